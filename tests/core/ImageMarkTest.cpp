// Image pages that would write a bad-block mark into a good block are refused: the mark
// byte of the spare area, or a special mark pattern, checked in each buffer of the page.
#include "CoreRig.h"

#include <vector>

namespace {

using coretest::CoreRig;

const u32 PAGE = 2112;
const u16 END = 15;

struct ImageMark : CoreRig {
    std::vector<std::vector<u8>> bufs;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};

    void SetUp() override
    {
        CoreRig::SetUp();
        ASSERT_FALSE(Initialize().raised);
        bufs.assign(4, std::vector<u8>(PAGE, 0xFF));
        Host().ClearEventLog();
    }
    void Gang(int spareByte, u8 value)
    {
        if (spareByte >= 0)
            bufs[3][2048 + spareByte] = value;
        for (int i = 0; i < 4; ++i)
            data[i] = bufs[3].data();
    }
    sim::CallResult Check(u32 words, BadBlockMgr::DATA_MODE_E mode, const u16* pattern = nullptr)
    {
        return Run("Program", [&] {
            alg->CheckImageBadBlkmark(words, data, mode, 17, 1, pattern);
            return 0;
        });
    }
};

TEST_F(ImageMark, MarkByteOfAnX8Page)
{
    struct ByteCase {
        const char* what;
        int spareByte; // -1: untouched
        u8 value;
        u32 words;
        bool refused;
    };
    const ByteCase cases[] = {
        {"erased mark", 0, 0xFF, PAGE, false},
        {"zero mark", 0, 0x00, PAGE, true},
        {"other spare bytes do not matter", 1, 0x00, PAGE, false},
        {"a main-area page carries no mark", 0, 0x00, 2048, false},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Gang(c.spareByte, c.value);
        sim::CallResult r = Check(c.words, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(r.raised, c.refused);
        if (!c.refused) {
            EXPECT_TRUE(Host().EventLog().empty());
            continue;
        }
        EXPECT_EQ(r.error.code, 553u);
        EXPECT_EQ(r.error.message, "m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, "
                                   "m_BadBlkmarkOffset = 0\n");
        EXPECT_TRUE(Host().EventLogHas("Datafile has invalid bad block mark: blk=17, page=1\n"));
        EXPECT_TRUE(Host().EventLogHas("m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0"));
        for (const sim::EventLine& e : Host().EventLog())
            EXPECT_FALSE(e.overLength) << e.text;
    }
}

TEST_F(ImageMark, NothingIsCheckedOnceTheMarksWereChecked)
{
    Gang(0, 0x00);
    alg->m_ImageMarksChecked = true;
    EXPECT_FALSE(Check(PAGE, BadBlockMgr::DATA_MODE_GANG).raised);
}

// Per-socket data: each buffer is examined, null ones passed over, the socket named.
TEST_F(ImageMark, PerSocketBuffersAreEachChecked)
{
    bufs[2][2048] = 0x00;
    data[2] = bufs[2].data();
    const u16 pattern[] = {2, END};
    sim::CallResult r = Check(PAGE, BadBlockMgr::DATA_MODE_PER_SOCKET, pattern);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.message, "Datafile has invalid bad block mark: blk=17, page=1 skt=2 BBmark != NULL i =  0\n");
    EXPECT_TRUE(Host().EventLogHas("skt=2 BBmark != NULL"));

    // Without the bad buffer the others pass.
    data[2] = nullptr;
    data[0] = bufs[0].data();
    EXPECT_FALSE(Check(PAGE, BadBlockMgr::DATA_MODE_PER_SOCKET, pattern).raised);
}

TEST_F(ImageMark, SpecialPatternCodes)
{
    struct PatternCase {
        const char* what;
        std::vector<u16> pattern;
        std::vector<std::pair<int, u8>> bytes; // spare byte, value
        bool refused;
        int index; // code index named in the message
    };
    const PatternCase cases[] = {
        {"AND code, erased", {2, END}, {}, false, 0},
        {"AND code, marked", {2, END}, {{0, 0x00}}, true, 0},
        {"AND codes, the second marked", {0, 2, 4, END}, {{2, 0x12}}, true, 2},
        {"OR code passing decides at once", {1, 2, END}, {{1, 0x00}}, false, 0},
        {"OR codes all failing", {1, 3, END}, {{0, 0x00}, {1, 0x00}}, true, 2},
        {"a pattern that starts with the end", {END}, {}, true, 0},
        {"codes of 0 test nothing", {0, 0, 6, END}, {{0, 0}, {1, 0}}, false, 0},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Gang(-1, 0);
        for (auto& b : c.bytes)
            bufs[3][2048 + b.first] = b.second;
        sim::CallResult r = Check(PAGE, BadBlockMgr::DATA_MODE_GANG, c.pattern.data());
        EXPECT_EQ(r.raised, c.refused);
        if (c.refused) {
            EXPECT_EQ(r.error.code, 553u);
            EXPECT_EQ(r.error.message, "Datafile has invalid bad block mark: blk=17, page=1 BBmark != NULL i =  " +
                                           std::to_string(c.index) + "\n");
        }
    }
}

// A pattern longer than the page as the scheme gives it reads nothing past the buffer: the
// bytes that are not written stay erased.
TEST_F(ImageMark, PatternPastTheBufferReadsNothingBeyondIt)
{
    std::vector<u8> shortPage(2050, 0xFF);
    for (int i = 0; i < 4; ++i)
        data[i] = shortPage.data();
    const u16 pattern[] = {0, 0, 0, 0, 2, 2, END}; // positions 4 and 5 lie past the two spare bytes
    EXPECT_FALSE(Check(2050, BadBlockMgr::DATA_MODE_GANG, pattern).raised);
    alg->m_BadBlkmarkOffset = 40;
    EXPECT_FALSE(Check(2050, BadBlockMgr::DATA_MODE_GANG).raised);
}

} // namespace
