// Scheme 160 beyond its layouts (LayoutTable.h): each socket's table page and where it goes
// (page 0 of the last used partition's image blocks only, never a read), the pages left to the
// image, what it refuses at Initialize, its mark pattern.
#include "FrameRig.h"
#include "codes/CodeTestData.h"
#include "NfcTablePage.h"

#include <cstring>

namespace mpf {
namespace {

Bytes Table(const std::vector<u32>& bad, bool wide = false) { return nfctable::LinTable(bad, wide); }

struct LinBbt : Frame {
    void Image(u32 blocks)
    {
        host.SetImage(Bytes(static_cast<size_t>(blocks) * 64 * PAGE, 0x5A));
        WindowOpen();
    }
};

TEST_F(LinBbt, TablePagesInTheLastPartitionOnly)
{
    // Partition 1 lies above partition 3, the last used one: its blocks keep the image.
    ASSERT_NE(Start(160, Parts16({{40, 49, 4}, {0, 9, 4}, {20, 29, 4}})), nullptr);
    const BlockList bad[4] = {{}, {5, 6, 7}, {10, 21}, {1023}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image(50);
    for (u32 block = 0; block < 50; block++) {
        SCOPED_TRACE(block);
        Page(block, 0);
        if (block < 20 || block > 23) {
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_EQ(data[0], ImagePage(block, 0));
            continue;
        }
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(Bytes(data[d], data[d] + PAGE), Table(std::vector<u32>(bad[d].begin(), bad[d].end()))) << d;
        // A read gives the image's page back; the other pages are the image's.
        u8* read = nullptr;
        scheme->PageDataGetRead(block, 0, read, window);
        EXPECT_EQ(read, ImagePage(block, 0));
        Page(block, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], ImagePage(block, 1));
    }
    Page(20, 0);
    EXPECT_EQ(Bytes(data[0] + 512, data[0] + 528), codetest::Hex("42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB"));
    EXPECT_EQ(data[1][1], 0x03);   // blocks 5, 6 and 7
    EXPECT_EQ(data[2][2], 0xCF);   // block 10
    EXPECT_EQ(data[3][255], 0x3F); // block 1023
    // A page past the device or its block is error 40.
    EXPECT_EQ(bbm::RaisedBy([&] { Page(1024, 0); }).code, 40u);
    EXPECT_EQ(bbm::RaisedBy([&] { Page(20, 64); }).code, 40u);
}

TEST_F(LinBbt, OnlyTheFirstPartitionUsedWritesNoTable)
{
    ASSERT_NE(Start(160, Parts16({{0, 9, 4}})), nullptr);
    const BlockList bad[4] = {{}, {5}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image(10);
    for (u32 block = 0; block < 4; block++) {
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], ImagePage(block, 0));
    }
    // A logical block outside every partition has no place on any socket.
    u32 phys[4] = {1, 2, 3, 4};
    scheme->BlockNumTranslate(500, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, NO_BLOCK));
    EXPECT_EQ(scheme->FillBadBlocksWithZeros(), 1);
}

TEST_F(LinBbt, SixteenBitTag)
{
    ASSERT_NE(Start(160, Parts16({{0, 9, 4}, {10, 19, 4}}), Geometry(16, 1024, 32)), nullptr);
    const BlockList bad[4] = {{}, {9}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image(20);
    Page(10, 0);
    EXPECT_EQ(Bytes(data[1], data[1] + PAGE), Table({9}, true));
}

TEST_F(LinBbt, MarkPattern)
{
    for (u8 width : {8, 16}) {
        SCOPED_TRACE(width);
        ASSERT_NE(Start(160, Parts16({{0, 9, 4}}), width == 8 ? Geometry(8, 2048, 64) : Geometry(16, 1024, 32)), nullptr);
        EXPECT_TRUE(scheme->HasSpecialBBmark());
        const u16* pattern = scheme->GetSpecialBBmark();
        std::map<u32, u16> marks;
        for (u32 e = 0; e < 64 && pattern[e] != 15; e++)
            if (pattern[e])
                marks[e] = pattern[e];
        EXPECT_EQ(marks, width == 8 ? (std::map<u32, u16>{{0, 3}, {53, 3}}) : (std::map<u32, u16>{{0, 1}, {5, 1}}));
        EXPECT_EQ(pattern[width == 8 ? 54 : 6], 15);
        Done();
    }
}

struct LinBbtError {
    std::string what;
    Settings settings;
    u32 devBlocks;
    u32 code;
    std::string message;
};

void PrintTo(const LinBbtError& c, std::ostream* os) { *os << '"' << c.what << '"'; }

struct LinBbtRefusal : LinBbt, ::testing::WithParamInterface<LinBbtError> {};

TEST_P(LinBbtRefusal, RefusedAtInitialize)
{
    const LinBbtError& c = GetParam();
    Apply(c.settings);
    host.RemoveSetting("QMP Partition 16 Length");
    if (c.message.rfind("Missing", 0) != 0)
        host.SetValue("QMP Partition 16 Length", NO_BLOCK);
    scheme = Build(160, Geometry(8, 2048, 64, c.devBlocks));
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, c.code) << e.text;
    EXPECT_EQ(e.file, "BBMgr_NFC_GMPF_LinBBT.cpp") << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    Done();
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(
    LinBbt, LinBbtRefusal,
    ::testing::Values(
        LinBbtError{"a missing setting", Parts16({{0, 9, 4}}), 1024, 553, "Missing parameter: QMP Partition 16 Length"},
        LinBbtError{"End past the device", Parts16({{0, 1025, 4}}), 1024, 553, "Partition End Address exceeds device size."},
        LinBbtError{"Start past the device", Parts16({{1025, 1030, 4}}), 1024, 553, "Partition End Address exceeds device size."},
        LinBbtError{"Length past the device", Parts16({{1000, 1023, 30}}), 1024, 553, "Partition Length is invalid value."},
        // Two bits a block in 512 bytes: a larger device's would run into the tag.
        LinBbtError{"a table on a device of 4096 blocks", Parts16({{0, 9, 4}, {10, 19, 4}}), 4096, 553,
                    "The BB table page holds at most 2048 blocks"}),
    [](const ::testing::TestParamInfo<LinBbtError>& i) { return testcommon::TestName(i.param.what); });

// Without a table a large device is served.
TEST_F(LinBbt, LargeDeviceWithoutATable)
{
    EXPECT_NE(Start(160, Parts16({{0, 9, 4}}), Geometry(8, 2048, 64, 4096)), nullptr);
}

} // namespace
} // namespace mpf
