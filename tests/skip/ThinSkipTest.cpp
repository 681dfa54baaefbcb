// The thin variants of the skip: 251 (the skip itself), 228 and 254 (logical block 0 in block
// 0; 254 lets block 0 be bad and erases through the scheme), 209 (block 0 selected alone), 242
// (one block more) and 290 (its own factory bad-block detection). Each row: settings and bad
// blocks per socket in; the count, reports, lines and places out.
#include "SkipRig.h"

#include "skip/BBMgr_Skip_MTK8636.h"
#include "skip/BBMgr_Skip_With_ReedSolomonECC.h"

namespace skiptest {
namespace {

const char kStart[] = "Required good block area: Start block";
const char kCount[] = "Required good block area: Number of blocks";

struct ThinRow {
    const char* name;
    u32 id;
    Settings settings;
    BlockList bad[4];
    u32 count; // NumBlocksProgGet, NumBlocksReadGet
    Reports reports;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
BBT_ROW_NAMED(ThinRow)

struct ThinSkip : SkipRig, ::testing::WithParamInterface<ThinRow> {};

TEST_P(ThinSkip, PlacesCountsAndChecks)
{
    const ThinRow& r = GetParam();
    ASSERT_NE(Start(r.id, r.settings), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), r.count);
    EXPECT_EQ(scheme->NumBlocksReadGet(), r.count);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    ExpectPlaces(r.places);
    EXPECT_EQ(HostReports(), r.reports);
    EXPECT_EQ(SchemeLines(), r.lines);
    EXPECT_EQ(scheme->NeedBBMStyleErase(), r.id == 254);
    // Every page is the image's own.
    ImageSet(2);
    Page(1, 9);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], WindowPage(1, 9));
}

const u32 LAST = 1023 << 12; // a report at logical block 1023

std::string NoRoom(int socket, u32 logical)
{
    return "Skt" + std::to_string(socket) + ": too many bad blocks, no block left for logical block " + std::to_string(logical);
}

INSTANTIATE_TEST_SUITE_P(
    Thin, ThinSkip,
    ::testing::Values(
        ThinRow{"Id251_AsTheSkip", 251, {}, {{}, {5}, {}, {0}}, 1004, {{6, 0x08, 0, 1}}, {"Block 0 is bad on Skt1"},
                {{4, {4, 4, 4, 5}}, {5, {5, 6, 5, 6}}, {1003, {1003, 1004, 1003, 1004}}}},
        ThinRow{"Id228_Block0InBlock0", 228, {}, {{}, {3, 4}, {}, {}}, 1004, {}, {},
                {{0, {0, 0, 0, 0}}, {1, {1, 1, 1, 1}}, {2, {2, 2, 2, 2}}, {3, {3, 5, 3, 3}}}},
        ThinRow{"Id228_Block0BadFailsTheSocket", 228, {}, {{}, {}, {0}, {}}, 1004, {{6, 0x04, 0, 1}}, {"Block 0 is bad on Skt2"},
                {{0, {0, 0, 0, 0}}}},
        ThinRow{"Id228_RequiredGoodArea", 228, {{kStart, 10}, {kCount, 5}}, {{12}, {}, {}, {}}, 1004, {{6, 0x01, 0, 1}},
                {"Bad block in Required good block area on Skt4"}, {}},
        ThinRow{"Id254_Block0InBlock0", 254, {}, {{}, {3, 4}, {}, {}}, 1004, {}, {},
                {{0, {0, 0, 0, 0}}, {1, {1, 1, 1, 1}}, {3, {3, 5, 3, 3}}}},
        // Block 0 may be bad: no failure, logical 0 still there and logical 1 on the second good block.
        ThinRow{"Id254_Block0BadIsKept", 254, {}, {{0}, {}, {}, {}}, 1004, {}, {}, {{0, {0, 0, 0, 0}}, {1, {2, 1, 1, 1}}}},
        ThinRow{"Id254_Block0PassedOverInTheRequiredGoodArea", 254, {{kStart, 0}, {kCount, 2}}, {{0}, {1}, {}, {}}, 1004,
                {{6, 0x02, 0, 1}}, {"Bad block in Required good block area on Skt3"}, {{1, {2, 2, 1, 1}}}},
        ThinRow{"Id254_TwentyOneBadBlocks", 254, {}, {{}, {}, {}, bbm::BbmRig::Range(0, 21)}, 1004, {{6, 0x08, 0, 1}},
                {"To many bad blocks on Skt1, need:22 blocks"}, {}},
        // No slack: a socket with a bad block has no place for the device's last block and
        // fails alone.
        ThinRow{"Id209_CountsTheWholeDevice", 209, {}, {{}, {5}, {}, {}}, 1024, {{6, 0x02, LAST, 1}}, {NoRoom(3, 1023)},
                {{0, {0, 0, 0, 0}}, {6, {6, 7, 6, 6}}, {1023, {1023, bbm::NO_BLOCK, 1023, 1023}}}},
        // One block more than the skip: the 1005th lands on block 1023 at most with 19 bad
        // blocks, and a socket with 20 fails alone.
        ThinRow{"Id242_OneBlockMore", 242, {}, {bbm::BbmRig::Range(1, 19), bbm::BbmRig::Range(1, 20), {}, {}}, 1005,
                {{6, 0x02, 1004u << 12, 1}}, {NoRoom(3, 1004)},
                {{1004, {1023, bbm::NO_BLOCK, 1004, 1004}}, {1003, {1022, 1023, 1003, 1003}}}}),
    bbt::RowName<ThinRow>);

struct ThinRig : SkipRig {};

TEST_F(ThinRig, Block0OnlySelectsBlock0AndLeavesTheLastBlockToTheHost)
{
    for (bool last : {true, false}) {
        SCOPED_TRACE(last);
        host.SectorSelectSet(1, 0, false);
        host.SectorSelectSet(1, 1023, last);
        host.SectorSelectSet(0, 5, false);
        ASSERT_NE(Start(209, {}), nullptr);
        std::vector<u32> selected = {0};
        if (last)
            selected.push_back(1023);
        EXPECT_EQ(Selected(), selected);
        EXPECT_FALSE(host.SectorSelectedGet(0, 5)) << "the erase list is the host's";
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(ThinRig, ReedSolomonKeepsItsSettingAndSwapsWholePairs)
{
    host.SetValue("BB: mark position", 0x0FFFFFFF);
    ASSERT_NE(Start(242, {}), nullptr);
    auto* s = dynamic_cast<BBMgr_Skip_With_ReedSolomonECC*>(scheme);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_bb_mark_pos, 0u);
    EXPECT_EQ(s->m_last_blk, 1004);
    EXPECT_EQ(s->m_bSetBBTable, 0);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    EXPECT_EQ(s->m_bSetBBTable, 1);
    u8 buf[5] = {1, 2, 3, 4, 5};
    s->SwapBuff(buf, 5);
    EXPECT_EQ(std::vector<u8>(buf, buf + 5), (std::vector<u8>{2, 1, 4, 3, 5}));
}

// Scheme 290 finds a block bad on a socket where byte 1024 or 1025 of its page 0 or 1 reads
// 0x00: the compare result word of that byte then lacks the socket's bit.
TEST_F(ThinRig, Mtk8636FindsItsBadBlocksByTheMiddleBytes)
{
    ASSERT_NE(Start(290, {}), nullptr);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
    EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
    EXPECT_EQ(scheme->BB_MarkGetNumPages(7), 2);
    std::vector<u16> compare(2112, 0xFFFF), mask(2112, 0);
    int page = -1;
    EXPECT_TRUE(scheme->BB_MarkQueryPage(1, 7, page, compare.data(), mask.data()));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(compare[1024], 0x0000);
    EXPECT_EQ(compare[1025], 0x0000);
    EXPECT_EQ(mask[1024], 0xFF00);
    EXPECT_EQ(mask[1025], 0xFF00);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 0xFFFF), 2110);

    // Block 7: byte 1024 of page 1 reads 0x00 on DUT 2 only; block 9: byte 1025 of page 0 on
    // DUTs 0 and 3.
    std::vector<u16> result(2112, 0x0F);
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 7, result.data()), 0);
    result[1024] = 0x0B;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(1, 7, result.data()), 0);
    result[1024] = 0x0F;
    result[1025] = 0x06;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 9, result.data()), 0);
    std::vector<u8> info(1024, 0xAA);
    EXPECT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    std::vector<u8> want(1024, 0);
    want[7] = 0x04;
    want[9] = 0x09;
    EXPECT_EQ(info, want);
    // A new detection starts from nothing.
    scheme->BB_InitialHandleBBMark();
    EXPECT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info, std::vector<u8>(1024, 0));
}

TEST_F(ThinRig, Mtk8636Refusals)
{
    const struct {
        const char* name;
        u32 pageWords, spareWords;
        u8 width;
        u16 line;
        const char* message;
    } cases[] = {
        {"512-byte pages", 512, 16, 8, 195, "Current only support 2048+64 8bit."},
        {"a 16-bit bus", 1024, 32, 16, 191, "Current only support 8 bit device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheme = Build(290, Params(1024, 20, c.pageWords, c.spareWords, c.width));
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        ExpectError(e, 553, c.line, "BBMgr_Skip_MTK8636.cpp", c.message);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

} // namespace
} // namespace skiptest
