// Schemes 21 and 54 place 1000 logical blocks (zone 0 of scheme 21: 1001) in each zone of 1024
// blocks, skipping bad blocks inside the zone; scheme 21 fails a socket with more than 22 bad
// blocks in a zone, scheme 54 one whose zone would spill into the next. Rows: the device's
// size, the bad-block maximum and bad blocks per socket in; count, places, reports and lines
// out.
#include "SkipRig.h"

#include "skip/BBMgr_ZoneSkip.h"

namespace skiptest {
namespace {

struct ZoneRow {
    const char* name;
    u32 id;
    u32 devBlocks;
    u32 badMax;
    BlockList bad[4];
    u32 count;
    std::vector<Place> places;
    Reports reports;
    std::vector<std::string> lines;
};
BBT_ROW_NAMED(ZoneRow)

struct Zones : SkipRig, ::testing::WithParamInterface<ZoneRow> {};

TEST_P(Zones, PlacesCountsAndZoneLimits)
{
    const ZoneRow& r = GetParam();
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(r.devBlocks, r.badMax);
    p.dev_blocks = r.devBlocks;
    ASSERT_NE(Start(r.id, {}, p), nullptr);
    EXPECT_EQ(dynamic_cast<BBMgr_ZoneSkip*>(scheme)->m_NumZones, r.devBlocks / 1024);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    EXPECT_EQ(HostReports(), r.reports);
    EXPECT_EQ(SchemeLines(), r.lines);
    EXPECT_EQ(scheme->NumBlocksProgGet(), r.count);
    EXPECT_EQ(scheme->NumBlocksReadGet(), r.count);
    EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 0u);
    ExpectPlaces(r.places);
    // Every logical block has its own place on each socket still in the job.
    for (int d = 0; d < 4; d++) {
        if (r.reports.size() && (r.reports[0].duts & (1 << d)))
            continue;
        const std::vector<u32> places = Places(d);
        for (size_t l = 1; l < places.size(); l++)
            ASSERT_LT(places[l - 1], places[l]) << "DUT " << d << " logical " << l;
        ASSERT_LT(places.back(), r.devBlocks);
    }
}

// Blocks [first, first + count).
BlockList Run(u32 first, u32 count) { return mpf::MpfRig::Blocks({{first, count}}); }

INSTANTIATE_TEST_SUITE_P(
    SkipZones, Zones,
    ::testing::Values(
        ZoneRow{"Id21_OneZoneIsThePlainSkip", 21, 1024, 20, {{}, {1, 2, 5}, Run(100, 20), {}}, 1001,
                {{0, {0, 0, 0, 0}}, {1, {1, 3, 1, 1}}, {3, {3, 6, 3, 3}}, {1000, {1000, 1003, 1020, 1000}}}, {}, {}},
        ZoneRow{"Id54_OneZone", 54, 1024, 20, {{}, {1, 2, 5}, {}, {}}, 1000, {{999, {999, 1002, 999, 999}}}, {}, {}},
        ZoneRow{"Id21_TwoZones", 21, 2048, 20, {{}, {5, 1030}, {}, {}}, 2001,
                {{1000, {1000, 1001, 1000, 1000}},
                 {1001, {1024, 1024, 1024, 1024}},
                 {1006, {1029, 1029, 1029, 1029}},
                 {1007, {1030, 1031, 1030, 1030}},
                 {2000, {2023, 2024, 2023, 2023}}},
                {}, {}},
        ZoneRow{"Id54_TwoZones", 54, 2048, 20, {{}, {5, 1030}, {}, {}}, 2000,
                {{999, {999, 1000, 999, 999}}, {1000, {1024, 1024, 1024, 1024}}, {1999, {2023, 2024, 2023, 2023}}}, {},
                {}},
        ZoneRow{"Id21_23BadBlocksInZone1Fail22Pass", 21, 2048, 50, {{}, Run(1, 22), Run(1100, 23), {}}, 2001,
                {{1000, {1000, 1022, 1000, 1000}}},
                {{6, 0x04, 0, 1}}, {"Too many bad blocks in DUT3 (Zone 1: 23 blks)"}},
        ZoneRow{"Id21_OnlyTheFirstZoneOverIsReported", 21, 2048, 60,
                {mpf::MpfRig::Blocks({{10, 23}, {1100, 23}}), {}, {}, {}}, 2001, {},
                {{6, 0x01, 0, 1}}, {"Too many bad blocks in DUT1 (Zone 0: 23 blks)"}},
        ZoneRow{"Id54_25BadBlocksSpillIntoTheNextZone", 54, 2048, 60, {Run(3, 25), {}, {}, Run(1, 24)}, 2000,
                {{999, {1024, 999, 999, 1023}}}, {{6, 0x01, 0, 1}}, {"Too many bad blocks in DUT1 (Zone 0: 25 blks)"}},
        ZoneRow{"Id21_ZoneLimitAfterTheBase", 21, 1024, 30, {{}, Run(50, 40), {}, {}}, 1001, {},
                {{6, 0x02, 0, 1}, {6, 0x02, 0, 1}},
                {"To many bad blocks on Skt3, need:32 blocks", "Too many bad blocks in DUT2 (Zone 0: 30 blks)"}},
        ZoneRow{"Id54_OwnLimitNotAfterTheBase", 54, 1024, 30, {{}, Run(50, 40), {}, {}}, 1000, {}, {{6, 0x02, 0, 1}},
                {"To many bad blocks on Skt3, need:32 blocks"}}),
    bbt::RowName<ZoneRow>);

TEST_F(SkipRig, ZoneSkipDeviceAndMarkOffset)
{
    // Fewer blocks than a zone.
    for (u32 id : {21u, 54u}) {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(1000);
        p.dev_blocks = 1000;
        scheme = Build(id, p);
        ASSERT_NE(scheme, nullptr);
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.file, "BBMgr_ZoneSkip.cpp");
        EXPECT_EQ(e.message, "Device does not contain the correct number of blocks for this method");
        scheme->DeleteObj();
        scheme = nullptr;
    }
    // "Bad Block Marker Offset" 1 moves scheme 21's mark to word 53 of 2048-word pages only.
    const struct {
        u32 id, value, pageWords, offset;
    } offsets[] = {{21, 1, 2048, 53}, {21, 2, 2048, 0}, {21, 0, 2048, 0}, {54, 1, 2048, 0}};
    for (const auto& o : offsets) {
        host.SetValue("Bad Block Marker Offset", o.value);
        scheme = Build(o.id, Params(1024, 20, o.pageWords));
        ASSERT_NE(scheme, nullptr);
        EXPECT_EQ(scheme->GetBadBlockMarkOffset(), o.offset) << o.id << " " << o.value;
        scheme->DeleteObj();
        scheme = nullptr;
    }
    host.SetValue("Bad Block Marker Offset", 1);
    const sim::HostError e = RaisedBy([&] { Build(21, Params(1024, 20, 1024, 32)); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "Invalid setting for \"BB Marker Offset\"");
}

} // namespace
} // namespace skiptest
