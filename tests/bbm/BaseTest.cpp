// The scheme base: construction, Initialize, the bad-block lists and their checks, the
// summary, the support functions and the default page data.
#include "BbmRig.h"

#include "BBMgr_None_IgnoreBB.h"
#include "BBMgr_Skip.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bbm {
namespace {

// The least a scheme must define; everything else is the base's.
class PlainScheme : public BadBlockMgr {
public:
    // Tests build this scheme directly on the stack, so they can set its members before Initialize
    // runs; markOffset goes to the base unchanged.
    explicit PlainScheme(const BB_SCHEME_PARAMS& p, u32 markOffset = 0) : BadBlockMgr(BB_SCHEME_ARGS(&p), markOffset) {}
    void BlockNumTranslate(u32 logical, u32* phys) override
    {
        // Logical and physical numbers are the same on all four DUTs, so nothing a test sees comes
        // from a translation.
        for (int d = 0; d < 4; d++)
            phys[d] = logical;
    }
    u32 NumBlocksProgGet() override { return progBlocks; }
    u32 NumBlocksReadGet() override { return readBlocks; }
    // The answer depends on the block, so a test can tell that the base asked this override: block
    // 5 gives 105.
    int ErrorBitsAllowedPerPage(int block) override { return block + 100; }
    // Both counts are open to the tests because the page data check looks at the programming and
    // the reading count separately.
    u32 progBlocks = 1024;
    u32 readBlocks = 1024;
};

struct Base : BbmRig {
    std::vector<std::string> Summary(PlainScheme& s)
    {
        // The log is emptied first because Initialize and the checks can write to it too; what
        // remains is the summary alone.
        host.ClearEventLog();
        s.PostBadBlockInfo();
        return EventLines();
    }
};

TEST_F(Base, ConstructionDerivesTheByteSizes)
{
    const struct {
        u32 pageWords, spareWords;
        u8 width;
        // Sizes come in as bus words and are kept in bytes as well. At width 16, 1024 main words
        // and 32 spare words become 2048 and 64 bytes, 2112 together, while m_page_sz stays at
        // 1056 words.
        u32 mainBytes, spareBytes, pageBytes, wordSize;
    } cases[] = {
        {2048, 64, 8, 2048, 64, 2112, 1},
        {1024, 32, 16, 2048, 64, 2112, 2},
        {256, 8, 16, 512, 16, 528, 2},
    };
    for (const auto& c : cases) {
        PlainScheme s(Params(1000, 20, c.pageWords, c.spareWords, c.width), 7);
        EXPECT_EQ(s.m_mainarea_sz_bytes, c.mainBytes);
        EXPECT_EQ(s.m_spare_sz_bytes, c.spareBytes);
        EXPECT_EQ(s.m_page_sz_bytes, c.pageBytes);
        EXPECT_EQ(s.m_total_page_sz_bytes, c.pageBytes);
        EXPECT_EQ(s.m_dev_word_size, c.wordSize);
        EXPECT_EQ(s.m_page_sz, c.pageWords + c.spareWords);
        EXPECT_EQ(s.m_mainarea_sz, c.pageWords);
        EXPECT_EQ(s.m_img_blocks, 1000u);
        EXPECT_EQ(s.GetBadBlockMarkOffset(), 7u);
        EXPECT_EQ(s.m_incl_spare, 0u);
        EXPECT_FALSE(s.m_bbm_initialized);
        // The constructor provides no lists; they exist only after Initialize, which is why
        // reports made before it are refused.
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(s.m_bb_table_p[d], nullptr);
    }
}

TEST_F(Base, InitializeIncludesTheSpareAndRegistersTheScheme)
{
    PlainScheme s(Params());
    // Until Initialize runs, only the 2048 main words count. Afterwards the 64 spare words are
    // added, giving 2112.
    EXPECT_EQ(s.NumWordsProgPerPageGet(3, 0), 2048u);
    s.Initialize();
    EXPECT_EQ(s.NumWordsProgPerPageGet(3, 0), 2112u);
    EXPECT_EQ(s.NumWordsReadPerPageGet(3, 0), 2112u);
    EXPECT_TRUE(s.m_bbm_initialized);
    EXPECT_EQ(s.m_needed_good_blk_size, 0u);
    EXPECT_EQ(LM_Phapi::m_BBMgr_p, &s);
    EXPECT_NE(sim::DebugText().find("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n"),
              std::string::npos);
}

TEST_F(Base, TheRequiredGoodAreaMustFitTheDevice)
{
    // The area may end exactly at the device's last block: 1000 + 24 = 1024 passes, 1000 + 30 =
    // 1030 does not. A size of 0 means no area. The wrapping sums come to 1 and 4, so a plain
    // 32-bit comparison of start plus size would let them through.
    const struct {
        u32 start, size;
        bool refused;
    } cases[] = {{1000, 30, true},       {1000, 24, false}, {0, 1025, true}, {0, 0, false},
                 // Sums that wrap 32 bits to a block on the device.
                 {0xFFFFFFFF, 2, true}, {5, 0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        // Initialize reads both settings, so they must be in the host before it is called. The
        // cases share one host, so each case writes both again.
        host.SetValue("Required good block area: Start block", c.start);
        host.SetValue("Required good block area: Number of blocks", c.size);
        PlainScheme s(Params());
        if (c.refused) {
            ExpectError(RaisedBy([&] { s.Initialize(); }), 553, 545, "BadBlockMgr.cpp",
                        "NeededGoodBlock area exceeds device size.");
        } else {
            s.Initialize();
            EXPECT_EQ(s.m_needed_good_blk_start, c.start);
            EXPECT_EQ(s.m_needed_good_blk_size, c.size);
        }
    }
}

// The members every scheme reads stand in the record's order with nothing of the base's own
// between them (padding aside); the base's own members follow them.
TEST_F(Base, TheSchemesMembersStandInTheirOrderWithNothingBetween)
{
    PlainScheme s(Params());
    struct Member {
        const char* name;
        std::uintptr_t at;
        std::size_t size, align;
    };
// Records a member's name, address, size and alignment within the one object s, so positions can
// be compared without offsetof, which is not guaranteed for a class with virtual functions.
#define MEMBER(m) Member{#m, reinterpret_cast<std::uintptr_t>(&s.m), sizeof s.m, alignof(decltype(s.m))}
    const Member members[] = {
        MEMBER(m_dev_blocks),           MEMBER(m_img_blocks),          MEMBER(m_die_avail_start),
        MEMBER(m_die_img_start),        MEMBER(m_dev_avail_size),      MEMBER(m_die_avail_end),
        MEMBER(m_die_img_end),          MEMBER(m_pages_per_blk),       MEMBER(m_page_size),
        MEMBER(m_mainarea_sz),          MEMBER(m_spare_sz),            MEMBER(m_page_sz),
        MEMBER(m_mainarea_sz_bytes),    MEMBER(m_spare_sz_bytes),      MEMBER(m_total_page_sz_bytes),
        MEMBER(m_page_sz_bytes),        MEMBER(m_dev_word_size),       MEMBER(m_data_width),
        MEMBER(m_incl_spare),           MEMBER(m_blk_bad_max),         MEMBER(m_needed_good_blk_start),
        MEMBER(m_needed_good_blk_size), MEMBER(m_bbm_initialized),     MEMBER(m_api_p),
        MEMBER(m_bb_table_p),           MEMBER(m_bb_listed),           MEMBER(m_bb_found),
        MEMBER(m_bb_mark_offset),
    };
    const Member work = MEMBER(m_bb_work_p);
#undef MEMBER
    for (std::size_t i = 1; i < sizeof members / sizeof members[0]; i++) {
        const Member& before = members[i - 1];
        const Member& m = members[i];
        // The expected address is the end of the member before, rounded up to this member's
        // alignment. With an end of 0x1005 and an alignment of 4, (0x1005 + 3) / 4 * 4 gives
        // 0x1008. A member inserted between two listed ones moves the address past that unless it
        // fits into the padding.
        const std::uintptr_t end = before.at + before.size;
        EXPECT_EQ(m.at, (end + m.align - 1) / m.align * m.align) << m.name << " does not follow " << before.name;
    }
    // Only the side is checked here: the base's own members may be rearranged freely as long as
    // they stay behind the listed ones.
    EXPECT_GT(work.at, members[sizeof members / sizeof members[0] - 1].at);
}

TEST_F(Base, TheSpareAreaChoiceIsLogged)
{
    const struct {
        u32 value;
        const char* text;
    } cases[] = {{0, "unused"}, {1, "enabled"}, {2, "ecc"}, {3, "ecc linux"}, {4, "update ecc field"},
                 {5, "ecc imx31"}, {6, "unkonw option"}};
    // Value 6 lies past the named choices and still has to produce a log entry rather than an
    // error.
    for (const auto& c : cases) {
        host.ClearEventLog();
        host.SetValue("Spare area", c.value);
        PlainScheme s(Params());
        s.Initialize();
        EXPECT_EQ(EventLines(), std::vector<std::string>{std::string("Spare Area settings = ") + c.text});
    }
    // The host still holds the value of the last case, so it has to be removed before the silent
    // case can be tried: with no setting at all, nothing is logged.
    host.RemoveSetting("Spare area");
    host.ClearEventLog();
    PlainScheme s(Params());
    s.Initialize();
    EXPECT_TRUE(host.EventLog().empty());
}

TEST_F(Base, ListsHoldOneEntryMoreThanTheMaximumASchemeSetsBeforeInitialize)
{
    PlainScheme s(Params());
    // Initialize sizes the lists from this value, so it must be set first. A maximum of 5 gives
    // room for 6 entries. Of the 8 blocks reported, 10 to 15 are stored, the last at index 5,
    // while the found count goes on to 8.
    s.m_blk_bad_max = 5;
    s.Initialize();
    s.NewDevicesNotify();
    for (u32 b = 10; b < 18; b++)
        s.ReportBadBlock(0x1, b);
    EXPECT_EQ(s.m_bb_listed[0], 6u);
    EXPECT_EQ(s.m_bb_found[0], 8u);
    EXPECT_EQ(s.m_bb_table_p[0][5].bad_blk, 15u);
}

TEST_F(Base, AMaximumRaisedAfterInitializeNeverOverrunsTheLists)
{
    PlainScheme s(Params());
    s.m_blk_bad_max = 2;
    s.Initialize();
    // The room was fixed at 2 + 1 = 3 entries by Initialize. Reports must be held to that size and
    // not to the new maximum, or the fourth one would write past the end of the list.
    s.m_blk_bad_max = 50;
    s.NewDevicesNotify();
    for (u32 b = 10; b < 20; b++)
        s.ReportBadBlock(0xF, b);
    EXPECT_EQ(s.m_bb_listed[3], 3u);
    EXPECT_EQ(s.m_bb_found[3], 10u);
}

TEST_F(Base, ListsTooLargeForTheHeapAreRefused)
{
    PlainScheme s(Params());
    // One entry more than this maximum wraps to 0 in 32 bits, so a size computed that way would
    // look tiny. The request must be refused instead.
    s.m_blk_bad_max = 0xFFFFFFFF;
    const sim::HostError e = RaisedBy([&] { s.Initialize(); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "No enough memory for bad block list");
    // The failed Initialize leaves the scheme uninitialised, so a report is still turned away
    // instead of reaching lists that were never allocated.
    ExpectError(RaisedBy([&] { s.ReportBadBlock(1, 5); }), 32, 1243, "BadBlockMgr.cpp", "not intialized");
}

TEST_F(Base, ASummaryOfLongBlockNumbersStopsAtItsBufferEnd)
{
    PlainScheme s(Params());
    s.Initialize();
    s.NewDevicesNotify();
    // Twenty-one entries fill a list made for a maximum of 20. With ten digits an entry such as "
    // 1000000000," takes 12 characters, twice the 6 of a four-digit block, and that exhausts the
    // summary's text buffer. The numbers lie far beyond the device, and ReportBadBlock takes them
    // all the same.
    for (u32 i = 0; i < 21; i++)
        s.ReportBadBlock(0x1, 1000000000 + i);
    ExpectError(RaisedBy([&] { s.PostBadBlockInfo(); }), 32, 742, "BadBlockMgr.cpp",
                "assert failed: strlen(msg)+6 < buf_len");
}

TEST_F(Base, ReportsBeforeInitializeAreRefused)
{
    PlainScheme s(Params());
    // Both calls work on the lists, so Initialize has to come first. The refusal is an error
    // raised on the host, not a return value.
    ExpectError(RaisedBy([&] { s.ReportBadBlock(1, 5); }), 32, 1243, "BadBlockMgr.cpp", "not intialized");
    ExpectError(RaisedBy([&] { s.NewDevicesNotify(); }), 32, 684, "BadBlockMgr.cpp", "not intialized");
}

TEST_F(Base, AReportGoesToTheDutsOfItsMaskAndNewDevicesClearTheLists)
{
    PlainScheme s(Params());
    s.Initialize();
    s.NewDevicesNotify();
    // The mask has one bit per DUT: 0x5 is binary 0101, so DUTs 0 and 2 receive block 77 and DUT 1
    // stays empty.
    EXPECT_EQ(s.ReportBadBlock(0x5, 77), 0);
    EXPECT_EQ(s.m_bb_listed[0], 1u);
    EXPECT_EQ(s.m_bb_listed[1], 0u);
    EXPECT_EQ(s.m_bb_listed[2], 1u);
    EXPECT_EQ(s.m_bb_table_p[2][0].bad_blk, 77u);
    // A replacement is written in by hand so that the next NewDevicesNotify can be seen to wipe
    // whole entries and not just the counts. A stale replacement would otherwise carry over to the
    // next device.
    s.m_bb_table_p[2][0].repl_blk = 900;
    s.NewDevicesNotify();
    EXPECT_EQ(s.m_bb_listed[2], 0u);
    EXPECT_EQ(s.m_bb_found[0], 0u);
    EXPECT_EQ(s.m_bb_table_p[2][0].bad_blk, 0u);
    EXPECT_EQ(s.m_bb_table_p[2][0].repl_blk, 0u);
}

TEST_F(Base, TheBadBlockCheckRejectsSocketsOneByOne)
{
    struct Case {
        const char* what;
        // The lists are indexed by DUT, while the expected texts name sockets, which count the
        // other way: DUT 0 is Skt4 and DUT 3 is Skt1.
        BlockList lists[4];
        u32 areaStart, areaSize;
        std::vector<std::string> lines;
        u8 failedDuts;
        u32 listedAfter[4];
    };
    // With a maximum of 20, a DUT with 21 or 25 bad blocks is rejected with the same text, and its
    // list is cut back to 20. The area from 30 with 20 blocks covers 30 to 49, so 29 and 50 are
    // outside. A DUT is reported for its first finding only, block 0 before the area. In the last
    // case DUTs 0, 1 and 3 fail, giving the mask 0x1 + 0x2 + 0x8 = 0xB.
    const Case cases[] = {
        {"21 bad blocks on DUT 0", {Range(100, 21), {}, {}, {}}, 0, 0,
         {"To many bad blocks on Skt4, need:22 blocks"}, 0x1, {20, 0, 0, 0}},
        {"25 bad blocks on DUT 0", {Range(100, 25), {}, {}, {}}, 0, 0,
         {"To many bad blocks on Skt4, need:22 blocks"}, 0x1, {20, 0, 0, 0}},
        {"20 bad blocks are allowed", {Range(100, 20), {}, {}, {}}, 0, 0, {}, 0x0, {20, 0, 0, 0}},
        {"block 0 bad on DUT 3", {{}, {}, {}, {0, 9}}, 0, 0, {"Block 0 is bad on Skt1"}, 0x8, {0, 0, 0, 2}},
        {"required area", {{}, {40}, {}, {}}, 30, 20, {"Bad block in Required good block area on Skt3"}, 0x2,
         {0, 1, 0, 0}},
        {"first finding only", {{}, {}, {0, 40}, {}}, 30, 20, {"Block 0 is bad on Skt2"}, 0x4, {0, 0, 2, 0}},
        {"area of no blocks", {{30}, {}, {}, {}}, 30, 0, {}, 0x0, {1, 0, 0, 0}},
        {"just past the area", {{50}, {29}, {}, {}}, 30, 20, {}, 0x0, {1, 1, 0, 0}},
        {"several sockets", {{0}, Range(1, 22), {}, {31}}, 31, 1,
         {"Block 0 is bad on Skt4", "To many bad blocks on Skt3, need:22 blocks",
          "Bad block in Required good block area on Skt1"},
         0xB, {1, 20, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four DUTs are put back into the job, whatever the case before rejected.
        SetDutsInJob(0xF);
        host.SetValue("Required good block area: Start block", c.areaStart);
        host.SetValue("Required good block area: Number of blocks", c.areaSize);
        PlainScheme s(Params());
        s.Initialize();
        s.NewDevicesNotify();
        for (int d = 0; d < 4; d++)
            for (u32 b : c.lists[d])
                s.ReportBadBlock(static_cast<u16>(1u << d), b);
        // Cleared after Initialize and the reports, so the lines compared come from the check
        // alone.
        host.ClearEventLog();
        // False means the job goes on with the sockets that are left; it is returned even when
        // some DUTs were rejected.
        EXPECT_FALSE(s.BadBlocksReadNotify());
        EXPECT_EQ(EventLines(), c.lines);
        EXPECT_EQ(RejectedDuts(), c.failedDuts);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(s.m_bb_listed[d], c.listedAfter[d]) << "DUT " << d;
        EXPECT_TRUE(host.Violations().empty());
    }
}

TEST_F(Base, ARefusedRejectionIsPassedOn)
{
    // DUT 1 is the only one in the job, so rejecting it for its bad block 0 leaves the host no
    // socket to go on with. BadBlocksReadNotify has to hand that on as true.
    SetDutsInJob(0x2);
    PlainScheme s(Params());
    s.Initialize();
    s.NewDevicesNotify();
    s.ReportBadBlock(0x2, 0);
    EXPECT_TRUE(s.BadBlocksReadNotify());
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_FALSE(host.Failures()[0].socketsLeft);
}

TEST_F(Base, TheSummaryShowsEachSocket)
{
    SetDutsInJob(0xD); // DUT 1 (socket 3) is not in the job
    PlainScheme s(Params());
    s.Initialize();
    s.NewDevicesNotify();
    s.ReportBadBlock(0x1, 100);
    // The mask 0x3 also reaches DUT 1, which is not in the job. Reports are not filtered by the
    // job, so its block is kept and listed behind the disabled label.
    s.ReportBadBlock(0x3, 523);
    EXPECT_EQ(Summary(s), (std::vector<std::string>{"Skt4 bad blocks= < 2> 100, 523,", "Skt3 bad blocks= <disabled>  523,",
                                                    "Skt2 bad blocks= < 0>", "Skt1 bad blocks= < 0>"}));
}

TEST_F(Base, ASummaryOfManyBlocksIsCutAfterCommas)
{
    PlainScheme s(Params());
    s.Initialize();
    s.NewDevicesNotify();
    // The 24 reports exceed the 21 entries a list holds, so the count shows 24 while the numbers
    // shown stop at 1020.
    for (u32 b = 1000; b < 1024; b++)
        s.ReportBadBlock(0x1, b);
    std::vector<std::string> lines = Summary(s);
    // The text for DUT 0 is split in two, and the other three sockets take one entry each.
    ASSERT_EQ(lines.size(), 5u);
    std::string first = "Skt4 bad blocks= <24> found(only 21 listed)";
    u32 b = 1000;
    // The heading has 43 characters and a block such as " 1000," has 6, so seven of them bring the
    // first part to exactly 85, the log's limit. The other 14, from 1007 to 1020, take 84
    // characters and fit into one more part.
    while (first.size() + 6 <= 85)
        first += " " + std::to_string(b++) + ",";
    EXPECT_EQ(lines[0], first);
    std::string second;
    while (b <= 1020)
        second += " " + std::to_string(b++) + ",";
    EXPECT_EQ(lines[1], second);
    for (const sim::EventLine& e : host.EventLog())
        EXPECT_FALSE(e.overLength);
}

TEST_F(Base, LongTextsAreCutAfterTheLastCommaThatFits)
{
    PlainScheme s(Params());
    const struct {
        std::string text;
        int length;
        // A text of exactly 85 characters stays whole. At 86 the cut falls after the comma,
        // leaving 41 and 45; without a comma it falls at 85, leaving 15. The length argument caps
        // what is taken from the text, 10 of 100 characters, and an empty text still writes one
        // empty entry.
        std::vector<std::string> lines;
    } cases[] = {
        {std::string(85, 'a'), 200, {std::string(85, 'a')}},
        {std::string(40, 'a') + "," + std::string(45, 'b'), 200, {std::string(40, 'a') + ",", std::string(45, 'b')}},
        {std::string(100, 'c'), 200, {std::string(85, 'c'), std::string(15, 'c')}},
        {std::string(100, 'd'), 10, {std::string(10, 'd')}},
        {"", 10, {""}},
    };
    for (const auto& c : cases) {
        host.ClearEventLog();
        // The text is copied into writable storage, and the terminator is added by hand because
        // the string's iterators leave it out.
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back('\0');
        s.MgrLogMsg(text.data(), c.length);
        EXPECT_EQ(EventLines(), c.lines);
    }
}

TEST_F(Base, ARequiredSettingIsReadOrNamedAtTheCallersPosition)
{
    PlainScheme s(Params());
    host.SetValue("QMP Partition 1 Start", 12);
    u32 v = 0;
    EXPECT_TRUE(s.SFValueGetPrivate("QMP Partition 1 Start", &v, 77, "BBMgr_X.cpp"));
    EXPECT_EQ(v, 12u);
    // The position and file passed in must come back in the error, so a missing setting is blamed
    // on the scheme that asked for it and not on this helper.
    ExpectError(RaisedBy([&] { s.SFValueGetPrivate("QMP Partition 2 Start", &v, 321, "BBMgr_X.cpp"); }), 553, 321,
                "BBMgr_X.cpp", "Missing parameter: QMP Partition 2 Start");
}

TEST_F(Base, SocketLabelsCountDown)
{
    // Both numberings start at 1, and the label is 5 minus the number.
    EXPECT_EQ(BadBlockMgr::SocketNumChange(1), 4u);
    EXPECT_EQ(BadBlockMgr::SocketNumChange(4), 1u);
}

TEST_F(Base, TheImageSizeIsCheckedAgainstWhatTheSchemeCanPlace)
{
    struct Case {
        u32 imageSize, maxBytes, devAvail, dieAvailStart, dieAvailEnd, dieImgStart, dieImgEnd;
        u16 line;
        const char* message;
    };
    // An available device size of 0 selects the plain check against maxBytes, where an equal size
    // still passes. Otherwise the whole image is checked against the device first, then the die's
    // image against the die's room, then against maxBytes. So 600 bytes on a 500-byte device names
    // the device limit although maxBytes is only 100, and a 400-byte image with 200 bytes on the
    // die is measured by those 200.
    const Case cases[] = {
        {100, 100, 0, 0, 0, 0, 0, 0, nullptr},
        {101, 100, 0, 0, 0, 0, 0, 617,
         "User data image size exceeds maximum available size (101 bytes provided, 100 bytes max)"},
        {600, 100, 500, 0, 0, 0, 0, 627,
         "Whole user data image size exceeds whole maximum available size on the devic (600 bytes provided, 500 "
         "bytes max)"},
        {400, 1000, 500, 0, 200, 0, 300, 637,
         "User data image size for the Die exceeds maximum available size on the Die (300 bytes provided, 200 "
         "bytes max)"},
        {400, 100, 500, 0, 300, 0, 200, 647,
         "User data image size exceeds maximum available size on the Die for the requirement of the "
         "BadBlockScheme (200 bytes provided, 100 bytes max)"},
        {400, 1000, 500, 0, 300, 0, 200, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The image size reaches the check as decimal text from the host's parameter 18, while the
        // device and die limits come with the scheme's own parameters.
        host.SetParamStr(18, std::to_string(c.imageSize));
        BadBlockMgr::BB_SCHEME_PARAMS p = Params();
        p.dev_avail_size = c.devAvail;
        p.die_avail_start = c.dieAvailStart;
        p.die_avail_end = c.dieAvailEnd;
        p.die_img_start = c.dieImgStart;
        p.die_img_end = c.dieImgEnd;
        PlainScheme s(p);
        if (c.message)
            ExpectError(RaisedBy([&] { s.UserDataSizeCheck(c.maxBytes); }), 41, c.line, "BadBlockMgr.cpp", c.message);
        else
            EXPECT_EQ(s.UserDataSizeCheck(c.maxBytes), c.imageSize);
    }
}

TEST_F(Base, EndianSwapsCopiesAndRefusals)
{
    PlainScheme s(Params(1024, 20, 2, 2, 8)); // a 4-byte page
    const u8 in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Width 16 swaps pairs of bytes, width 32 reverses groups of four, and width 8 copies. A zero
    // in either argument stands for the device's own value.
    const struct {
        u8 width;
        u32 count;
        std::vector<u8> out;
    } cases[] = {
        {8, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {16, 8, {2, 1, 4, 3, 6, 5, 8, 7}},
        {32, 8, {4, 3, 2, 1, 8, 7, 6, 5}},
        {0, 0, {1, 2, 3, 4, 0, 0, 0, 0}},   // bus width 8, one page of 4 bytes
        {32, 0, {4, 3, 2, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The source is filled anew for each case because the call in place overwrites it. The
        // zeroed destination shows that bytes past the count are left alone.
        u8 src[8], dst[8] = {};
        std::memcpy(src, in, 8);
        s.BBMgr_SwapEndian(src, c.count, dst, c.width);
        EXPECT_EQ(std::vector<u8>(dst, dst + 8), c.out) << "width " << int(c.width);
        // A count of 0 touches only the first four bytes. In place, the source would keep 5 to 8
        // behind them, where the table expects the zeros of a fresh destination.
        if (c.count == 8) {
            s.BBMgr_SwapEndian(src, c.count, nullptr, c.width); // in place
            EXPECT_EQ(std::vector<u8>(src, src + 8), c.out);
        }
    }
    u8 buf[8] = {};
    // The count must be whole units of the width: 3 bytes are no multiple of 2, and 6 no multiple
    // of 4. The other two refusals are for a width that is not supported and a missing source.
    ExpectError(RaisedBy([&] { s.BBMgr_SwapEndian(buf, 3, buf, 16); }), 553, 1076, "BadBlockMgr.cpp",
                "wrong parameters A\n");
    ExpectError(RaisedBy([&] { s.BBMgr_SwapEndian(buf, 6, buf, 32); }), 553, 1089, "BadBlockMgr.cpp",
                "wrong parameters A\n");
    ExpectError(RaisedBy([&] { s.BBMgr_SwapEndian(buf, 4, buf, 12); }), 553, 1104, "BadBlockMgr.cpp",
                "wrong parameters 2\n");
    ExpectError(RaisedBy([&] { s.BBMgr_SwapEndian(nullptr, 4, nullptr, 8); }), 553, 1055, "BadBlockMgr.cpp",
                "wrong parameters 1\n");
}

TEST_F(Base, TableCopiesTakeWholeEntriesOrTheirSecondBytes)
{
    PlainScheme s(Params(1024, 20, 2, 1, 16)); // 3 words per page
    // Entries as the table scan hands them over: one value per bus word, in the machine's order.
    const u16 entries[3] = {0x0011, 0x2233, 0x4455};
    u8* src = reinterpret_cast<u8*>(const_cast<u16*>(entries));
    u8 dst[6] = {};
    // The count is in entries, not bytes: three 16-bit entries become three bytes, and 0x2233
    // leaves 0x33.
    s.BBTable_Flexmemcpy(dst, src, 3, 8);
    EXPECT_EQ(std::vector<u8>(dst, dst + 3), (std::vector<u8>{0x11, 0x33, 0x55})) << "the low-order bytes";
    std::memset(dst, 0, sizeof dst);
    s.BBTable_Flexmemcpy(dst, src, 0, 0); // bus width 16, a page's words
    // Compared with the source's own bytes, so the expectation holds in either byte order: 3 words
    // of 2 bytes, all 6 copied.
    EXPECT_EQ(std::vector<u8>(dst, dst + 6), std::vector<u8>(src, src + 6));
    ExpectError(RaisedBy([&] { s.BBTable_Flexmemcpy(dst, src, 3, 4); }), 553, 1217, "BadBlockMgr.cpp",
                "BBTable_Flexmemcpy Error\n");
}

TEST_F(Base, PageDataPointsIntoTheHostsWindow)
{
    PlainScheme s(Params(4, 20, 2048, 64));
    const u32 page = 2112;
    ImageWindow w(4 * 64 * page, 0);
    // Starts as the other mode, so the change to gang shows that PageDataGet sets it. Gang fits
    // because all four DUTs get the same page.
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    u8* data[4] = {};
    s.PageDataGet(0, 0, mode, data, w.info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(data[d], w.bytes.data());
    s.PageDataGet(2, 5, mode, data, w.info);
    // Block 2, page 5 is page 2 * 64 + 5 = 133 of the image, at byte 133 * 2112 = 280896.
    EXPECT_EQ(data[3], w.At((2 * 64 + 5) * u64(page)));
    // A page number equal to the pages per block is the next block's first page.
    s.PageDataGet(1, 64, mode, data, w.info);
    EXPECT_EQ(data[0], w.At(2 * 64 * u64(page)));

    u8* read = nullptr;
    s.PageDataGetRead(3, 63, read, w.info);
    // This is page 255, the image's last one, and it ends exactly at the end of the window.
    EXPECT_EQ(read, w.At((3 * 64 + 63) * u64(page)));
}

TEST_F(Base, PageDataOutsideTheImageOrTheWindowIsRefused)
{
    PlainScheme s(Params(4, 20, 2048, 64));
    const u32 page = 2112;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4];
    // An expected position of 0 marks a case that is accepted; 993 is the refusal for a page
    // outside the image, 1003 for one outside the window. Page 65 is refused although 64 passes as
    // the next block's first page. Block 3 is refused against counts of 2 and 2 but passes against
    // 2 and 3. A window starting at page 128 turns away block 1, page 63, which is page 127, and
    // accepts block 2, page 0.
    const struct {
        const char* what;
        u32 windowPages, windowOffsetPages, block, pageNo, progBlocks, readBlocks;
        int shortBy;
        u16 line;
    } cases[] = {
        {"past the image", 256, 0, 4, 0, 8, 8, 0, 993},
        {"page past the block", 256, 0, 0, 65, 8, 8, 0, 993},
        {"block past both counts", 256, 0, 3, 0, 2, 2, 0, 993},
        {"block past one count only", 256, 0, 3, 0, 2, 3, 0, 0},
        {"window one byte short", 256, 0, 3, 63, 8, 8, 1, 1003},
        {"page before the window", 128, 128, 1, 63, 8, 8, 0, 1003},
        {"first page of the window", 128, 128, 2, 0, 8, 8, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window holds only part of the image: the first argument is its size in bytes, the
        // second the image offset at which it starts.
        ImageWindow w(c.windowPages * page - c.shortBy, c.windowOffsetPages * page);
        s.progBlocks = c.progBlocks;
        s.readBlocks = c.readBlocks;
        if (c.line)
            ExpectError(RaisedBy([&] { s.PageDataGet(c.block, c.pageNo, mode, data, w.info); }), 40, c.line,
                        "BadBlockMgr.cpp", nullptr);
        else
            s.PageDataGet(c.block, c.pageNo, mode, data, w.info);
    }
}

TEST_F(Base, ReadingTakesTheBasesPageDataNotTheSchemes)
{
    BadBlockMgr* s = Build(273, Params(64));
    ASSERT_NE(s, nullptr);
    s->Initialize();
    const BlockList lists[4] = {{}, {}, {17}, {}};
    PowerUpReports(s, lists);
    ImageWindow w(64 * 64 * 2112, 0);
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4];
    s->PageDataGet(17, 1, mode, data, w.info);
    // This has to hold for the test to mean anything: when programming, the scheme gives DUT 2 no
    // data for its own bad block 17. The read below must still return that page, 17 * 64 + 1 =
    // 1089, worked out without regard to the bad-block lists.
    ASSERT_EQ(data[2], nullptr);
    u8* read = nullptr;
    s->PageDataGetRead(17, 1, read, w.info);
    EXPECT_EQ(read, w.At((17 * 64 + 1) * u64(2112)));
    s->DeleteObj();
}

TEST_F(Base, TheDefaultsAskForNothing)
{
    PlainScheme s(Params());
    int counts[4] = {};
    u32* lists[4] = {};
    // Filled with 9 so that a write would show: GetPreProgBlock answers 0xFFFFFFFF and leaves the
    // array as it was.
    u32 phys[4] = {9, 9, 9, 9};
    int page = 0;
    int block = 0;
    EXPECT_EQ(s.GetBlocksToMarkBad(counts, lists, nullptr, counts), 2);
    EXPECT_EQ(s.GetPreProgBlock(0, phys), 0xFFFFFFFFu);
    EXPECT_EQ(phys[0], 9u);
    EXPECT_EQ(s.BB_MarkAnalyzePageResult(0, 1, nullptr), 0xFF00);
    EXPECT_EQ(s.BB_InitialHandleBBMark(), 1);
    EXPECT_EQ(s.BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
    EXPECT_FALSE(s.BB_MarkQueryPage(0, 1, page, nullptr, nullptr));
    EXPECT_FALSE(s.BB_TableQueryPage(0, block, page));
    EXPECT_EQ(s.GetSpecialBBmark(), nullptr);
    EXPECT_EQ(s.ErrorBitsAllowedPerSector(5), 105) << "asks the object's own per-page allowance";
    EXPECT_EQ(s.TotallyErrorBitsAllowedInBlock(5), -1);
}

#if defined(__GNUC__)
// Where a virtual operation sits in the table: the Itanium form of a pointer to a virtual
// member holds its byte offset in the table plus one.
template <typename F>
long Slot(F f)
{
    static_assert(sizeof(f) == 2 * sizeof(void*), "Itanium pointer to member");
    std::uintptr_t raw[2];
    // C++ has no cast from a member pointer to an integer, so its two words are copied out. The
    // first holds the table offset plus one: on a 64-bit build 17 stands for offset 16, which is
    // slot 2.
    std::memcpy(raw, &f, sizeof raw);
    return static_cast<long>((raw[0] - 1) / sizeof(void*));
}

TEST_F(Base, TheOperationsKeepTheirOrder)
{
    // Callers built against this class find an operation by its slot, so a virtual function added
    // or moved within the list shifts those behind it and breaks them. The list has to match the
    // declaration order in the class.
    typedef BadBlockMgr B;
    const long slots[] = {
        Slot(&B::Initialize),
        Slot(&B::BlockNumTranslate),
        Slot(&B::NumBlocksProgGet),
        Slot(&B::NumBlocksReadGet),
        Slot(&B::NumWordsProgPerPageGet),
        Slot(&B::NumWordsReadPerPageGet),
        Slot(&B::PageDataGet),
        Slot(&B::PageDataGetRead),
        Slot(&B::ReportBadBlock),
        Slot(&B::ReportBackBadBlock),
        Slot(&B::NewDevicesNotify),
        Slot(&B::BadBlocksReadNotify),
        Slot(&B::NewImageDataNotify),
        Slot(&B::GetBadBlockMarkOffset),
        Slot(&B::PostBadBlockInfo),
        Slot(&B::GetBlocksToMarkBad),
        Slot(&B::CleanUpGetBlocksToMarkBad),
        Slot(&B::FillBadBlocksWithZeros),
        Slot(&B::EraseBadBlockBeforeFillWithZeros),
        Slot(&B::HasSpecialBBmark),
        Slot(&B::GetSpecialBBmark),
        Slot(&B::GetNumBlocksPreProg),
        Slot(&B::GetPreProgBlock),
        Slot(&B::BlockNumTranslate_Skip),
        Slot(&B::BBMgr_SwapEndian),
        Slot(&B::BBMDisturbBlankCheck),
        Slot(&B::BBTable_Flexmemcpy),
        Slot(&B::BB_QueryStyle),
        Slot(&B::BB_InitialHandleBBMark),
        Slot(&B::BB_MarkQueryPage),
        Slot(&B::BB_MarkAnalyzePageResult),
        Slot(&B::BB_MarkGetNumPages),
        Slot(&B::BB_TableQueryPage),
        Slot(&B::BB_TableAnalyzeResult),
        Slot(&B::BB_TableGetNumPages),
        Slot(&B::BB_GetBadBlockInfo),
        Slot(&B::GetPIValue),
        Slot(&B::QueryExpOnChipECCState),
        Slot(&B::NeedBBMStyleErase),
        Slot(&B::ErrorBitsAllowedPerPage),
        Slot(&B::ErrorBitsAllowedPerSector),
        Slot(&B::TotallyErrorBitsAllowedInBlock),
    };
    for (long i = 0; i < static_cast<long>(sizeof slots / sizeof slots[0]); i++)
        EXPECT_EQ(slots[i], i) << "operation " << i + 1;
    // The destructor comes last (two entries in this form); the skip scheme's own operation
    // follows it.
    void (BBMgr_Skip::*own)(u32, u32*, u32) = &BBMgr_Skip::BlockNumTranslate;
    // The 42 operations fill slots 0 to 41 and the destructor takes 42 and 43, which leaves 44.
    // The pointer's declared type picks the three-argument overload, not the inherited operation
    // in slot 1.
    EXPECT_EQ(Slot(own), 44);
}
#endif

TEST_F(Base, ObjectsReturnTheirPoolElement)
{
    // The count is compared with its earlier value and not with 0, because the pool is shared by
    // the whole process and may already hold other elements.
    const u32 before = LM_Phapi::pPSCurPtrNum;
    BadBlockMgr* s = Build(1, Params());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, before + 1);
    // Emptied so that the text searched below comes from this destruction alone; it shows the
    // scheme's destructor running before the base's.
    sim::DebugClear();
    s->DeleteObj();
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, before);
    EXPECT_NE(sim::DebugText().find("BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"), std::string::npos);

    s = Build(1, Params());
    delete s; // the deleting destructor gives the element back as well
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, before);
}

TEST_F(Base, AConstructorThatRaisesGivesItsElementBack)
{
    // This marker offset is refused for a page of 512 and 16 words, so the raise comes from inside
    // the constructor. No object exists then for a caller to delete, so the element must go back
    // while the error unwinds. Otherwise each refusal would use up one of the pool's 14 elements.
    host.SetValue("Bad Block Marker Offset", 1);
    const u32 before = LM_Phapi::pPSCurPtrNum;
    ExpectError(RaisedBy([&] { Build(0, Params(1024, 20, 512, 16)); }), 553, 108, "BBMgr_None.cpp",
                "Invalid setting for \"BB Marker Offset\"");
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, before);
}

TEST_F(Base, ListsAreFreedAndTheServicesForgetTheScheme)
{
    BadBlockMgr* s = Build(1, Params());
    s->Initialize();
    EXPECT_EQ(LM_Phapi::m_BBMgr_p, s);
    s->DeleteObj();
    // Initialize stored the scheme in a static pointer that outlives it, so destruction has to
    // clear it. Left set, it would point into a pool element already given back.
    EXPECT_EQ(LM_Phapi::m_BBMgr_p, nullptr);
}

} // namespace
} // namespace bbm
