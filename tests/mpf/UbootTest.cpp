// Scheme 184 beyond its layouts (LayoutTable.h): each socket's main and mirror table page,
// coded per sub-page and laid out in 528-byte chunks, worked out here from the layout, and the
// two blocks written ahead of the image; the blank pages after them; the sockets a bad block in the table area rejects; the mark check at
// bytes 512, 517 and 2048; image data under the table blocks; what it refuses at Initialize.
#include "FrameRig.h"
#include "codes/CodeTestData.h"
#include "NfcTablePage.h"

#include <cstring>

namespace mpf {
namespace {

// A window over the device's last three blocks alone, every byte `fill`: the image of the
// whole device stays out of memory.
struct Uboot : Frame {
    Bytes tail;
    void TailWindow(u8 fill)
    {
        tail.assign(static_cast<size_t>(3) * 64 * PAGE, fill);
        std::memset(&window, 0, sizeof window);
        window.beg_data_p = tail.data();
        window.end_data_p = tail.data() + tail.size() - 1;
        window.offset_lo = 1021u * 64 * PAGE;
        window.start_blk = 1021;
        window.num_blks = 3;
    }
};

TEST_F(Uboot, TablePagesPerSocket)
{
    ASSERT_NE(Start(184, Parts16({{0, 9, 4}})), nullptr);
    EXPECT_EQ(Selected(), Blocks({{0, 4}, {1022, 2}}));
    const BlockList bad[4] = {{}, {}, {5}, {3, 300}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    u32 phys[4];
    scheme->BlockNumTranslate(1023, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, 1023));
    scheme->BlockNumTranslate(1024, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, NO_BLOCK)) << "nothing past the device";
    // Both table blocks, main first, are written ahead of the image in their own places.
    ASSERT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    for (u32 i = 0; i < 2; i++) {
        EXPECT_EQ(scheme->GetPreProgBlock(i, phys), 1023u - i);
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, 1023u - i));
    }
    EXPECT_EQ(scheme->GetPreProgBlock(2, phys), BadBlockMgr::NO_PRE_PROG_BLOCK);
    TailWindow(0x5A);
    for (u32 block : {1023u, 1022u}) {
        SCOPED_TRACE(block);
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(Bytes(data[d], data[d] + PAGE), nfctable::UbootTable(block == 1023, std::vector<u32>(bad[d].begin(), bad[d].end())))
                << d;
        EXPECT_EQ(Bytes(data[0] + 512, data[0] + 528),
                  codetest::Hex(block == 1023 ? "42 62 74 30 00 FF FF ED 5F 9F 42 A8 C2 B8 94 41"
                                              : "31 74 62 42 00 FF FF ED 08 B5 28 6D 81 31 B8 9F"));
        EXPECT_EQ(Bytes(data[0] + 528, data[0] + PAGE), Bytes(PAGE - 528, 0xFF));
        EXPECT_EQ(data[2][1], 0xF3);
        EXPECT_EQ(data[1][1], 0xFF);
        for (u32 page : {1u, 63u}) {
            Page(block, page);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_EQ(Bytes(data[0], data[0] + PAGE), Bytes(PAGE, 0xFF));
        }
    }
    Page(1021, 0);
    EXPECT_EQ(data[0], tail.data());
}

// A bad block among the last four rejects its socket (its DUT index in the line); the others
// go on.
TEST_F(Uboot, BadBlockInTheTableAreaRejectsTheSocket)
{
    ASSERT_NE(Start(184, Parts16({{0, 9, 4}})), nullptr);
    host.ClearEventLog();
    const BlockList bad[4] = {{}, {1020, 1023}, {1019}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Device failed due to bad block in table area: skt:1 blkNum:1020"}));
    ASSERT_EQ(host.Failures().size(), 1u);
    const sim::FailureReport& r = host.Failures()[0];
    EXPECT_EQ(std::vector<u32>({static_cast<u32>(r.op), r.dutMask, r.address, r.data}), (std::vector<u32>{7, 2, 0, 0}));
}

// The mark check: page 0 of each block, bytes 512, 517 and 2048 compared with 0xFF; a block is
// bad on a DUT only where all three differ.
TEST_F(Uboot, MarkCheckAtThreeBytes)
{
    ASSERT_NE(Start(184, Parts16({{0, 9, 4}})), nullptr);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
    EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
    EXPECT_EQ(scheme->BB_MarkGetNumPages(7), 1);
    std::vector<u16> cd(PAGE, 0xFFFF), cm(PAGE, 0xFFFF);
    int page = -1;
    EXPECT_TRUE(scheme->BB_MarkQueryPage(0, 7, page, cd.data(), cm.data()));
    EXPECT_EQ(page, 0);
    for (u32 i = 0; i < PAGE; i++) {
        EXPECT_EQ(cd[i], 0x00FF) << i;
        EXPECT_EQ(cm[i], i == 512 || i == 517 || i == 2048 ? 0x0000 : 0x00FF) << i;
    }
    std::vector<u16> result(PAGE, 0);
    result[512] = 0x7, result[517] = 0x5, result[2048] = 0xD; // DUTs 0 and 2 differ at all three
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 7, result.data()), 0);
    result[512] = 0x8, result[517] = 0x8, result[2048] = 0x0; // programmed data at two bytes only
    scheme->BB_MarkAnalyzePageResult(0, 8, result.data());
    std::vector<u8> info(1024, 0xEE);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    std::vector<u8> want(1024, 0);
    want[7] = 0x5;
    EXPECT_EQ(info, want);
}

// A partition over the table blocks: its image data there would be lost under the tables,
// so only erased bytes may stand there.
TEST_F(Uboot, ImageDataUnderTheTableBlocks)
{
    for (u8 fill : {0xFF, 0x5A}) {
        SCOPED_TRACE(fill);
        ASSERT_NE(Start(184, Parts16({{1000, 1023, 24}})), nullptr);
        const BlockList none[4];
        EXPECT_FALSE(PowerUpReports(scheme, none));
        TailWindow(fill);
        host.SetOperation(3);
        if (fill == 0xFF) {
            Page(1023, 0);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        } else {
            const sim::HostError e = bbm::RaisedBy([&] { Page(1023, 0); });
            EXPECT_EQ(e.code, 41u) << e.text;
            EXPECT_EQ(e.message, "Image block 1023 page 0 holds data where the BB table goes") << e.text;
        }
        Done();
    }
}

struct UbootError {
    std::string what;
    u8 width;
    u32 pageWords, spareWords, devBlocks;
    std::string file, message;
};

void PrintTo(const UbootError& c, std::ostream* os) { *os << '"' << c.what << '"'; }

struct UbootRefusal : Uboot, ::testing::WithParamInterface<UbootError> {};

TEST_P(UbootRefusal, RefusedAtInitialize)
{
    const UbootError& c = GetParam();
    Apply(Parts16({{0, 9, 4}}));
    scheme = Build(184, Geometry(c.width, c.pageWords, c.spareWords, c.devBlocks));
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, c.file) << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    Done();
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(
    Uboot, UbootRefusal,
    ::testing::Values(
        UbootError{"a 16-bit bus", 16, 1024, 32, 1024, "BBMgr_MPF_Uboot.cpp",
                   "The U-Boot table page needs 2048 + 64-byte pages on an 8-bit bus"},
        UbootError{"528-byte pages", 8, 512, 16, 1024, "BBMgr_MPF_Uboot.cpp",
                   "The U-Boot table page needs 2048 + 64-byte pages on an 8-bit bus"},
        UbootError{"4096 + 128-byte pages", 8, 4096, 128, 1024, "BBMgr_MPF_Uboot.cpp",
                   "The U-Boot table page needs 2048 + 64-byte pages on an 8-bit bus"},
        // The text stands where the file's name would.
        UbootError{"a table larger than a page", 8, 2048, 64, 16384,
                   "Bad block manager does not support creating tables larger than 1 page.", ""}),
    [](const ::testing::TestParamInfo<UbootError>& i) { return testcommon::TestName(i.param.what); });

} // namespace
} // namespace mpf
