// Scheme 84 "Skip with DPS": the skip below the DPS blocks, the DPS blocks on the highest good
// blocks, the DPS page's block numbers counted past each socket's bad blocks with its sector
// codes made again, the mark pattern and the refusals.
#include "ExpectedPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Skip_DPS.h"

namespace skiptest {
namespace {

const u32 ID = 84;
const char kFile[] = "BBMgr_Skip_DPS.cpp";
typedef BBMgr_Skip_DPS Dps;

struct DpsPlaceRow {
    const char* name;
    BlockList bad[4];
    std::vector<Place> places;
};
BBT_ROW_NAMED(DpsPlaceRow)

struct DpsPlaces : SkipRig, ::testing::WithParamInterface<DpsPlaceRow> {};

TEST_P(DpsPlaces, SkipBelowAndTheHighestGoodBlocksAbove)
{
    const DpsPlaceRow& r = GetParam();
    ASSERT_NE(Start(ID, {}), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1000u);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    ExpectPlaces(r.places);
    EXPECT_TRUE(host.Failures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    SkipWithDps, DpsPlaces,
    ::testing::Values(
        DpsPlaceRow{"NoBadBlocks", {}, {{0, {0, 0, 0, 0}}, {999, {999, 999, 999, 999}}, {1000, {1020, 1020, 1020, 1020}},
                                        {1003, {1023, 1023, 1023, 1023}}, {1004, {bbm::NO_BLOCK, bbm::NO_BLOCK, bbm::NO_BLOCK, bbm::NO_BLOCK}}}},
        DpsPlaceRow{"TopBlockBad", {{}, {1023}, {}, {}}, {{1003, {1023, 1022, 1023, 1023}}, {1002, {1022, 1021, 1022, 1022}},
                                                          {1000, {1020, 1019, 1020, 1020}}}},
        DpsPlaceRow{"TwoOfTheTopBad", {{}, {}, {1021, 1023}, {}}, {{1003, {1023, 1023, 1022, 1023}}, {1002, {1022, 1022, 1020, 1022}},
                                                                   {1001, {1021, 1021, 1019, 1021}}}},
        DpsPlaceRow{"BadBlocksBelow", {{}, {}, {}, {5}}, {{5, {5, 5, 5, 6}}, {999, {999, 999, 999, 1000}}, {1000, {1020, 1020, 1020, 1020}}}},
        // Twenty bad blocks below: the skip ends just under the DPS blocks.
        DpsPlaceRow{"TwentyBadBlocksBelow", {bbm::BbmRig::Range(980, 20), {}, {}, {}},
                    {{999, {1019, 999, 999, 999}}, {1000, {1020, 1020, 1020, 1020}}}}),
    bbt::RowName<DpsPlaceRow>);

// A DPS page's fields in and out: the block number at 52, the count at 68, the 16 entries.
struct DpsFields {
    u32 forward;
    u32 count;
    u32 entries[16];
};

struct DpsPageRow {
    const char* name;
    BlockList bad;
    DpsFields in, out;
};
BBT_ROW_NAMED(DpsPageRow)

struct DpsPages : SkipRig, ::testing::WithParamInterface<DpsPageRow> {};

TEST_P(DpsPages, BlockNumbersCountedPastTheBadBlocks)
{
    const DpsPageRow& r = GetParam();
    // Four image blocks from 1000 on: the DPS blocks, their page 0 carrying the fields.
    std::vector<u8> bytes(static_cast<size_t>(4) * PAGES * PAGE_BYTES);
    u32 x = 99;
    for (u8& b : bytes)
        b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
    Le32(bytes, 52, r.in.forward);
    Le32(bytes, 68, r.in.count);
    for (u32 j = 0; j < 16; j++)
        Le32(bytes, DpsEntryAt(j), r.in.entries[j]);
    bbm::ImageWindow w(static_cast<u32>(bytes.size()), 1000 * PAGES * PAGE_BYTES);
    w.bytes = bytes;
    w.info.beg_data_p = w.bytes.data();
    w.info.end_data_p = w.bytes.data() + w.bytes.size() - 1;

    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{}, r.bad, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    const bbt::HandedPage h = Page(w, 1000, 0);
    EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    const std::vector<u8> got = h.Bytes(1);
    EXPECT_EQ(GetLe32At(got, 52), r.out.forward);
    EXPECT_EQ(GetLe32At(got, 68), r.out.count);
    for (u32 j = 0; j < 16; j++)
        EXPECT_EQ(GetLe32At(got, DpsEntryAt(j)), r.out.entries[j]) << "entry " << j;
    // Nothing else changes but the sectors' codes, each the code of its 512 data bytes.
    std::vector<u8> want(bytes.begin(), bytes.begin() + PAGE_BYTES);
    Le32(want, 52, r.out.forward);
    Le32(want, 68, r.out.count);
    for (u32 j = 0; j < 16; j++)
        Le32(want, DpsEntryAt(j), r.out.entries[j]);
    for (u32 s = 0; s < 4; s++) {
        const u32 code = DpsSectorCode(&want[528 * s]);
        for (u32 i = 0; i < 3; i++)
            want[528 * s + 518 + i] = static_cast<u8>(code >> (8 * i));
    }
    EXPECT_EQ(got, want);
    // The other DPS pages and the other blocks' pages are the image's; a read takes the image.
    EXPECT_EQ(Page(w, 1001, 1).mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(Page(w, 1001, 1).data[0], w.At(static_cast<u64>(1001 * PAGES + 1) * PAGE_BYTES));
    u8* read = nullptr;
    scheme->PageDataGetRead(1000, 0, read, w.info);
    EXPECT_EQ(read, w.At(static_cast<u64>(1000) * PAGES * PAGE_BYTES));
}

const u32 kRising[16] = {10, 20, 40, 100, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 1023};

INSTANTIATE_TEST_SUITE_P(
    SkipWithDps, DpsPages,
    ::testing::Values(
        // Only the count and the codes can change.
        DpsPageRow{"NoBadBlocks", {}, {100, 7, {}}, {100, 0, {}}},
        DpsPageRow{"NoBadBlocksRising", {}, {100, 7, {10, 20, 40, 100, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 1023}},
                   {100, 0, {10, 20, 40, 100, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 1023}}},
        // Each entry of the run passes the bad blocks at or below it as it grows; entry 14 is
        // never counted, entry 15 counts down past the top block.
        DpsPageRow{"CountedPastTheBadBlocks", {5, 30, 31, 200, 1023}, {30, 0, {10, 20, 40, 100, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 1023}},
                   {33, 5, {11, 21, 43, 103, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 310, 1022}}},
        // Entry 1 is not above entry 0: the run is entry 0 alone.
        DpsPageRow{"RunOfOne", {5, 30}, {4, 0, {40, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 1000}},
                   {4, 2, {42, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 1000}}},
        DpsPageRow{"RunEndsAtEntry3", {0, 1}, {0, 0, {1, 2, 3, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2}},
                   {2, 2, {3, 4, 5, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2}}}),
    bbt::RowName<DpsPageRow>);

struct DpsRig : SkipRig {};

TEST_F(DpsRig, SectorCodeVectors)
{
    std::vector<u16> words(256, 0);
    EXPECT_EQ(Dps::make_ecc_256word(words.data()), 0xFFFFFFu);
    words[0] = 0x0001;
    EXPECT_EQ(Dps::make_ecc_256word(words.data()), 0xAAAAAAu);
    words[0] = 0;
    words[255] = 0x8000; // byte 511
    EXPECT_EQ(Dps::make_ecc_256word(words.data()), 0x555555u);
}

TEST_F(DpsRig, MarkPatternOnBothBusWidths)
{
    const struct {
        u32 pageWords, spareWords;
        u8 width;
        u16 code;
    } cases[] = {{2048, 64, 8, BadBlockMgr::MARK_LOW_BYTE_AND}, {1024, 32, 16, BadBlockMgr::MARK_WORD_AND}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NE(Start(ID, {}, Params(1024, 20, c.pageWords, c.spareWords, c.width)), nullptr);
        ASSERT_TRUE(scheme->HasSpecialBBmark());
        const u16* p = scheme->GetSpecialBBmark();
        for (u32 i = 0; i < 54; i++)
            EXPECT_EQ(p[i], i == 0 || i == 53 ? c.code : static_cast<u16>(BadBlockMgr::MARK_NOT_EXAMINED)) << i;
        EXPECT_EQ(p[54], BadBlockMgr::MARK_PATTERN_END);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(DpsRig, Refusals)
{
    const struct {
        const char* name;
        u32 pageWords, spareWords;
        u8 width;
        u64 failAlloc;
        u16 line; // 0: any
        std::string message;
    } cases[] = {
        {"a 32-bit bus", 512, 16, 32, 0, 173, "device data width specified niether 16 nor 8!?"},
        {"no memory for a page", 2048, 64, 8, 2, 184, "Allocation of DPS Failed."},
        {"no memory for the pattern", 2048, 64, 8, 1, 0, "No enough memory for special bad block mark"},
        {"512-byte pages", 512, 16, 8, 0, 0, "Skip with DPS needs pages of 2112 bytes (528 here) and more than 4 blocks to place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::HostError e = RaisedAtInitialize(ID, Params(1024, 20, c.pageWords, c.spareWords, c.width), c.failAlloc);
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, kFile);
        if (c.line) {
            EXPECT_EQ(e.line, c.line);
        }
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

} // namespace
} // namespace skiptest
