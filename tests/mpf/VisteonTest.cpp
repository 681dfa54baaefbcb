// Schemes 265 and 276 beyond their layout rows: the 256 partitions' settings they read, and
// 276's pages: a socket without a place for a block gets none of its pages, the UBI tail blocks
// it leaves out (erased ones with one line, one holding data failing that socket alone), the
// page range it answers, and its debug lines.
#include "LayoutTable.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"

namespace mpf {
namespace {

// Three partitions on a device of 32 blocks, the third one from the UBI area's start. DUT 0's
// bad blocks 25 and 26 leave logical blocks 28 and 29 without a place on it.
const Settings kUbi = Parts256({{0, 9, 8}, {10, 19, 8}, {20, 29, 10}}) + Settings{{"MTD1 Start block", 20}};
const BlockList kShortInUbi[4] = {{25, 26}, {}, {}, {}};

struct Visteon : MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS SmallDevice()
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(30);
        p.dev_blocks = 32;
        return p;
    }
    // An image of 30 blocks, erased but for the last byte of each block in `dataBlocks` and
    // every block below 28.
    void ImageSet(const std::vector<u32>& dataBlocks)
    {
        std::vector<u8> image(30u * 64 * 2112, 0xFF);
        for (u32 b = 0; b < 28; b++)
            image[(static_cast<size_t>(b) * 64 + 63) * 2112 + 2111] = static_cast<u8>(b);
        for (u32 b : dataBlocks)
            image[(static_cast<size_t>(b) * 64 + 63) * 2112 + 2111] = 0x00;
        host.SetImage(image);
    }
};

// Both read Start, End and Length of all 256 partitions, and no more.
TEST_F(Visteon, AllTheirPartitionsSettingsAreRead)
{
    for (u32 id : {265u, 276u}) {
        SCOPED_TRACE(id);
        const Settings s = Parts256({{0, 99, 90}, {100, 199, 90}, {200, 299, 90}});
        ASSERT_NE(Start(id, s), nullptr);
        for (const char* what : {" Start", " End", " Length"}) {
            EXPECT_TRUE(host.WasQueried(std::string("QMP Partition 256") + what));
            EXPECT_FALSE(host.WasQueried(std::string("QMP Partition 257") + what));
        }
        EXPECT_EQ(Selected(), Blocks({{0, 90}, {100, 90}, {200, 90}}));
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// The socket short in the UBI partition gets none of the pages of the blocks it has no place
// for; the others get every page, and the blocks every socket places go to all at once.
TEST_F(Visteon, PagesOfABlockWithoutAPlaceSkipThatSocketOnly)
{
    ASSERT_NE(Start(276, kUbi, SmallDevice()), nullptr);
    ImageSet({});
    ASSERT_FALSE(PowerUpReports(scheme, kShortInUbi));
    EXPECT_EQ(FailedDuts(), 0);
    host.SetOperation(3);
    WindowOpen();
    for (u32 b : {28u, 29u})
        for (u32 p : {0u, 63u}) {
            Page(b, p);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
            EXPECT_EQ(data[0], nullptr);
            for (int d = 1; d < 4; d++)
                EXPECT_EQ(data[d], ImagePage(b, p)) << d;
        }
    Page(27, 5);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(data[d], ImagePage(27, 5)) << d;
    EXPECT_EQ(FailedDuts(), 0);
}

// A block or page past the device's is refused, whatever the image holds.
TEST_F(Visteon, PagesPastTheBlockOrTheDeviceAreRefused)
{
    ASSERT_NE(Start(276, kUbi, SmallDevice()), nullptr);
    ImageSet({});
    ASSERT_FALSE(PowerUpReports(scheme, kShortInUbi));
    WindowOpen();
    for (const std::pair<u32, u32>& at : {std::make_pair(32u, 0u), std::make_pair(0u, 64u)}) {
        const sim::HostError e = bbm::RaisedBy([&] { Page(at.first, at.second); });
        EXPECT_EQ(e.code, 40u) << e.text;
        EXPECT_EQ(e.file, "BBMgr_Visteon_UBI.cpp") << e.text;
    }
}

// Before the first page of a program or verify, the UBI blocks a socket has no place for are
// looked at: erased ones are left out with one line, one holding data fails that socket alone
// with the skip's line. A read does not look.
struct TailDrop {
    std::string what;
    std::vector<u32> dataBlocks;
    int operation;
    u8 failed;
    std::vector<std::string> lines;
};

void PrintTo(const TailDrop& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

struct VisteonTailDrop : Visteon, ::testing::WithParamInterface<TailDrop> {};

TEST_P(VisteonTailDrop, ErasedBlocksLeftOutDataFailsTheSocket)
{
    const TailDrop& c = GetParam();
    ASSERT_NE(Start(276, kUbi, SmallDevice()), nullptr);
    ImageSet(c.dataBlocks);
    ASSERT_FALSE(PowerUpReports(scheme, kShortInUbi));
    host.ClearEventLog();
    host.SetOperation(c.operation);
    WindowOpen();
    Page(0, 0);
    u8 failed = 0;
    for (const sim::FailureReport& r : host.Failures()) {
        EXPECT_EQ(r.block, 29u);
        failed = static_cast<u8>(failed | r.dutMask);
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(SchemeLines(), c.lines);
    // Once per power up.
    host.ClearEventLog();
    Page(1, 0);
    EXPECT_TRUE(SchemeLines().empty());
}

const char kLeftOut[] = " erased image blocks left out: a UBI partition's good blocks end before them";

INSTANTIATE_TEST_SUITE_P(
    Visteon, VisteonTailDrop,
    ::testing::Values(TailDrop{"erased blocks left out with one line", {}, 3, 0, {std::string("2") + kLeftOut}},
                      TailDrop{"data in one fails that socket alone",
                               {29},
                               3,
                               0x1,
                               {"Skt4: too many bad blocks, no block left for logical block 29", std::string("1") + kLeftOut}},
                      TailDrop{"data found at verify", {29}, 5, 0x1,
                               {"Skt4: too many bad blocks, no block left for logical block 29", std::string("1") + kLeftOut}},
                      TailDrop{"a read does not look", {29}, 6, 0, {}}),
    [](const ::testing::TestParamInfo<TailDrop>& i) { return testcommon::TestName(i.param.what); });

// The debug lines of the selection (a line for each used partition below the last slot, the
// gaps of the first partition and of the first unused slot), the UBI area settings found,
// and each logical block left without a place in the UBI area.
TEST_F(Visteon, DebugLines)
{
    sim::DebugClear();
    ASSERT_NE(Start(276, kUbi + Settings{{"MTD3 Start block", 0x100}}, SmallDevice()), nullptr);
    const std::string t = sim::DebugText();
    EXPECT_NE(t.find("m_dwPad[3]=2\nPassCCCCC\nPassCCCCC\nPassCCCCC\nm_dwPad[0]=0\n"), std::string::npos) << t;
    EXPECT_NE(t.find("m_MTD1_StartBLK=14\nm_MTD3_StartBLK=100\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("m_MTD2_StartBLK"), std::string::npos) << t;
    sim::DebugClear();
    ImageSet({});
    ASSERT_FALSE(PowerUpReports(scheme, kShortInUbi));
    const std::string mapped = sim::DebugText();
    EXPECT_NE(mapped.find("m_dwBlockMap[3][1c]=ffffffff\nm_dwBlockMap[3][1d]=ffffffff\n"), std::string::npos)
        << mapped;
    sim::DebugClear();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_Visteon_UBI: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos)
        << sim::DebugText();
}

} // namespace
} // namespace mpf
