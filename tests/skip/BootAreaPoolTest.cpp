// Schemes 127 and 169 keep the image's blocks at their own numbers in the boot storage area
// (blocks 0 to 511 here) and replace each bad user block (0 to 479) by a good block counted
// down from the area's top. Rows: settings, the bad-block maximum and bad blocks per socket in;
// places, reports and lines out.
#include "SkipRig.h"

#include "skip/BBMgr_BootAreaPool.h"

#include <algorithm>
#include <set>

namespace skiptest {
namespace {

const char kAllowed[] = "# of Allowable Bad Blocks in Boot Area";

struct PoolRow {
    const char* name;
    u32 id;
    Settings settings;
    u32 badMax;
    BlockList bad[4];
    std::vector<Place> places;
    Reports reports;
    std::vector<std::string> lines;
};
BBT_ROW_NAMED(PoolRow)

struct Pool : SkipRig, ::testing::WithParamInterface<PoolRow> {};

TEST_P(Pool, ReplacementsFromTheAreasTop)
{
    const PoolRow& r = GetParam();
    ASSERT_NE(Start(r.id, r.settings, Params(1024, r.badMax)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 480u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 480u);
    EXPECT_EQ(Deselected(), mpf::MpfRig::Blocks({{480, 544}}));
    EXPECT_EQ(host.Commits(), 1u);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    EXPECT_EQ(HostReports(), r.reports);
    EXPECT_EQ(SchemeLines(), r.lines);
    ExpectPlaces(r.places);
    // A socket still in the job has every logical block in its own good block of the area.
    for (int d = 0; d < 4; d++) {
        bool failed = false;
        for (const Report& rep : r.reports)
            failed = failed || (rep.duts & (1 << d));
        const std::vector<u32> places = Places(d);
        if (failed)
            continue;
        std::set<u32> used;
        for (u32 l = 0; l < places.size(); l++) {
            const u32 b = places[l];
            ASSERT_LT(b, 512u) << "DUT " << d << " logical " << l;
            ASSERT_TRUE(used.insert(b).second) << "DUT " << d << " block " << b << " twice";
            ASSERT_EQ(std::count(r.bad[d].begin(), r.bad[d].end(), b), 0) << "DUT " << d << " bad block " << b;
        }
    }
}

// Every logical block in its own block, but those given.
std::vector<Place> Same(std::initializer_list<u32> blocks)
{
    std::vector<Place> out;
    for (u32 b : blocks)
        out.push_back({b, {b, b, b, b}});
    return out;
}

std::vector<Place> operator+(std::vector<Place> a, const std::vector<Place>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char kSkt[] = "Too many bad blocks in SKT";
const char kArea[] = "Too many bad blocks in Boot Storage Area of SKT";

INSTANTIATE_TEST_SUITE_P(
    SkipPools, Pool,
    ::testing::Values(
        PoolRow{"Id127_TopBlockBad", 127, {}, 20, {{}, {10, 20, 511}, {}, {}},
                Same({0, 11, 479}) + std::vector<Place>{{10, {10, 510, 10, 10}}, {20, {20, 509, 20, 20}}}, {}, {}},
        PoolRow{"Id127_LowerReserveBlockBad", 127, {}, 20, {{10, 20, 509}, {}, {}, {}},
                std::vector<Place>{{10, {511, 10, 10, 10}}, {20, {510, 20, 20, 20}}}, {}, {}},
        PoolRow{"Id169_UnusedReserveBlockBad", 169, {}, 20, {{}, {}, {10, 480}, {}},
                std::vector<Place>{{10, {10, 10, 511, 10}}}, {}, {}},
        PoolRow{"Id169_TwoInTheAreaAllowed", 169, {{kAllowed, 2}}, 20, {{5, 100, 600}, {}, {}, {}},
                std::vector<Place>{{5, {511, 5, 5, 5}}, {100, {510, 100, 100, 100}}}, {}, {}},
        PoolRow{"Id169_ThreeInTheAreaFail", 169, {{kAllowed, 2}}, 20, {{}, {5, 100, 200, 600}, {}, {}},
                std::vector<Place>{{200, {200, 509, 200, 200}}}, {{6, 0x02, 0, 1}},
                {std::string(kArea) + "3 (3 bad blks)"}},
        PoolRow{"Id127_SameFourAccepted", 127, {{kAllowed, 2}}, 20, {{}, {5, 100, 200, 600}, {}, {}},
                std::vector<Place>{{200, {200, 509, 200, 200}}}, {}, {}},
        PoolRow{"Id127_Block0BadByTheBase", 127, {}, 20, {{}, {}, {}, {0}}, std::vector<Place>{{0, {0, 0, 0, 511}}},
                {{6, 0x08, 0, 1}}, {"Block 0 is bad on Skt1"}},
        PoolRow{"Id127_ReserveExactlyUsed", 127, {}, 40, {mpf::MpfRig::Blocks({{1, 28}, {508, 4}}), {}, {}, {}},
                std::vector<Place>{{1, {507, 1, 1, 1}}, {28, {480, 28, 28, 28}}}, {}, {}},
        // More bad blocks than the reserve: the limit fails the socket, and its map is never
        // built into an error that would end the job for all.
        PoolRow{"Id127_33BadUserBlocksFailAlone", 127, {}, 40, {{}, mpf::MpfRig::Blocks({{1, 33}}), {}, {}},
                std::vector<Place>{{1, {1, NO_BLOCK, 1, 1}}, {479, {479, NO_BLOCK, 479, 479}}}, {{6, 0x02, 0, 1}},
                {std::string(kSkt) + "3 (33 bad blks)"}},
        // A limit above the reserve does not catch it: the empty reserve fails the socket alone.
        PoolRow{"Id169_ReserveRunsOutUnderTheLimit", 169, {{kAllowed, 40}}, 40,
                {{}, {}, mpf::MpfRig::Blocks({{1, 33}}), {}}, std::vector<Place>{{1, {1, 1, NO_BLOCK, 1}}},
                {{6, 0x04, 0, 1}}, {std::string(kArea) + "2 (33 bad blks)"}},
        PoolRow{"Id169_BadReserveBlocksEmptyIt", 169, {{kAllowed, 40}}, 40,
                {mpf::MpfRig::Blocks({{1, 30}, {509, 3}}), {}, {}, {}}, std::vector<Place>{{30, {NO_BLOCK, 30, 30, 30}}},
                {{6, 0x01, 0, 1}}, {std::string(kArea) + "4 (33 bad blks)"}}),
    bbt::RowName<PoolRow>);

TEST_F(SkipRig, BootAreaGeometries)
{
    // 512-word pages of 32 pages: an area of 1024 blocks, 32 of them the reserve.
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(1024, 20, 512, 16);
    p.pages_per_blk = 32;
    ASSERT_NE(Start(127, {}, p), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 992u);
    EXPECT_EQ(Deselected(), mpf::MpfRig::Blocks({{992, 32}}));
    const BlockList bad[4] = {{}, {3}, {}, {}};
    PowerUpReports(scheme, bad);
    ExpectPlaces({{3, {3, 1023, 3, 3}}});
    scheme->DeleteObj();
    scheme = nullptr;

    // A geometry the layout does not know, at construction.
    for (u32 id : {127u, 169u}) {
        const sim::HostError e = RaisedBy([&] { Build(id, Params(1024, 20, 1024, 32)); });
        EXPECT_EQ(e.code, 40u);
        EXPECT_EQ(e.file, "BBMgr_BootAreaPool.cpp");
        EXPECT_EQ(e.message, "Device with these parameters is not found in table");
    }
    // An area larger than the device.
    p.dev_blocks = 512;
    scheme = Build(169, p);
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "BBMgrPAN_No_Map_Config: a boot storage area of 1024 blocks needs a device of as many blocks");
}

// Image blocks from the reserve on are not programmed: erased ones are left out with a line,
// data there ends program and verify before anything is handed out.
TEST_F(SkipRig, BootAreaImagePastTheUserPart)
{
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(994, 20, 512, 16);
    p.pages_per_blk = 32;
    ASSERT_NE(Start(127, {}, p), nullptr);
    const u32 blockBytes = 32 * 528;
    std::vector<u8> image(static_cast<size_t>(994) * blockBytes, 0x5A);
    std::fill(image.begin() + static_cast<size_t>(992) * blockBytes, image.end(), static_cast<u8>(0xFF));
    host.SetImage(image);
    window = host.Window(sim::WINDOW_MEMORY, 0, 2);
    PowerUpReports(scheme, std::vector<BlockList>(4).data());
    host.SetOperation(3);
    Page(0, 0);
    EXPECT_EQ(data[0], window.beg_data_p);
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"2 erased image blocks left out: the boot storage area ends at block 991"});

    image[static_cast<size_t>(993) * blockBytes + 7] = 0;
    host.SetImage(image);
    window = host.Window(sim::WINDOW_MEMORY, 0, 2);
    PowerUpReports(scheme, std::vector<BlockList>(4).data());
    for (int op : {5, 10}) {
        host.SetOperation(op);
        const sim::HostError e = RaisedBy([&] { Page(0, 0); });
        EXPECT_EQ(e.code, 41u);
        EXPECT_EQ(e.message, "Image block 993 holds data, but the boot storage area ends at block 991");
    }
    // A read is not concerned.
    host.SetOperation(6);
    Page(0, 0);
    EXPECT_NE(data[0], nullptr);
}

} // namespace
} // namespace skiptest
