// Scheme 140 reads a chosen range of chip blocks, in place or moved down to image block 0,
// leaves the pages of bad blocks out unless asked to read them, rejects no socket and puts
// every setting back into range. Rows: settings and bad blocks in; the counts, the pages a
// read (and a program) takes, the places and what the event log tells the operator out.
#include "SkipRig.h"

#include "skip/BBMgr_ReadBack.h"

namespace skiptest {
namespace {

// Runs the read-back scheme through a table of settings and compares its block counts, pages,
// places and operator texts with the expected range. Settings and geometry go in at Start, bad
// blocks at PowerUpReports, and only then are pages and places asked for. The later tests cover
// the optional bad block mark table with its refusals, and pages outside the image window. The
// setting names must match the scheme's own to the letter, since the host finds settings by name.
const char kReadBad[] = "BBM RB: Read Bad Blocks";
const char kMove[] = "BBM RB: Move Read Blocks";
const char kStart[] = "BBM RB: Read Chip Blocks From";
const char kTotal[] = "BBM RB: Total Read Blocks";
const char kStyle[] = "BBM RB: BB Mark Style";
const char kLocation[] = "BBM RB: BB Mark Location";

// One row. The block numbers in read and notRead are image blocks, while first and last are chip
// blocks; they differ by the start block when the range is moved, so with start 100 chip block 105
// is image block 5.
struct ReadRow {
    const char* name;
    Settings settings;
    // Passed as the block count of the geometry; one row sets 40 to cut a total of 50 down to the
    // image.
    u32 imgBlocks;
    BlockList bad[4];
    // When moving, this is the length of the range, such as 50; in place it stays the full 1024
    // even if only 50 blocks are read, because the image keeps the chip's layout.
    u32 count;                 // NumBlocksProgGet
    u32 first, last;           // the chip blocks read
    std::vector<u32> read;     // image blocks whose pages a read takes
    std::vector<u32> notRead;  // and those it leaves out
    std::vector<Place> places;
    std::vector<std::string> told; // texts the event log holds
};
BBT_ROW_NAMED(ReadRow)

struct ReadBack : SkipRig, ::testing::WithParamInterface<ReadRow> {
    // What the scheme posted, its lines joined as they were cut.
    std::string Posted() const
    {
        // A text may be cut over several event lines, so the lines are joined without a separator
        // before searching. The scheme's title line and the lines on single sockets are left out,
        // as they would break up a joined text.
        std::string all;
        for (const sim::EventLine& e : host.EventLog()) {
            // No single line may be longer than 85 characters, the title and socket lines
            // included.
            EXPECT_LE(e.text.size(), 85u) << e.text;
            if (e.text.rfind("Bad blocking scheme = ", 0) != 0 && e.text.rfind("Skt", 0) != 0)
                all += e.text;
        }
        return all;
    }

    // The page (block, 0) a read and a program take, through a window over that block alone.
    u8* PageOf(u32 block)
    {
        // The window begins at this block, so its page 0 is the first byte of w.bytes.
        bbm::ImageWindow w(PAGES * PAGE_BYTES, block * PAGES * PAGE_BYTES);
        // Neither null nor a window address, so a call that forgets to set the pointer cannot pass
        // for a page left out or a page found.
        u8* read = reinterpret_cast<u8*>(0x1);
        scheme->PageDataGetRead(block, 0, read, w.info);
        // Starts as the other mode, so the check for GANG passes only if the scheme sets it.
        BadBlockMgr::DATA_MODE_E m = BadBlockMgr::DATA_MODE_PER_SOCKET;
        u8* pages[4] = {nullptr, nullptr, nullptr, nullptr};
        scheme->PageDataGet(block, 0, m, pages, w.info);
        EXPECT_EQ(m, BadBlockMgr::DATA_MODE_GANG);
        // Programming must take the same page as reading, for all four DUTs, including null where
        // the block is left out.
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(pages[d], read) << "block " << block << " DUT " << d;
        if (read && read != w.bytes.data())
            ADD_FAILURE() << "block " << block << " is not the window's page";
        // Null means the block's page is left out, which is what the notRead lists expect.
        return read;
    }
};

TEST_P(ReadBack, RangesPagesAndPlaces)
{
    const ReadRow& r = GetParam();
    ASSERT_NE(Start(140, r.settings, Params(r.imgBlocks)), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    // No socket is rejected whatever its list holds, not even for a bad block 0 or 30 bad blocks.
    EXPECT_TRUE(HostReports().empty());
    EXPECT_EQ(scheme->NumBlocksProgGet(), r.count);
    EXPECT_EQ(scheme->NumBlocksReadGet(), r.count);
    const std::string posted = Posted();
    // The text gives chip blocks even when the range is moved, so first and last are used without
    // subtracting the start.
    const std::string range = "Only blocks #" + std::to_string(r.first) + "th ~ #" + std::to_string(r.last) +
                              "th of the chip will be read and other location of the image file is meaningless\n";
    EXPECT_NE(posted.find(range), std::string::npos) << range << "\n" << posted;
    for (const std::string& t : r.told)
        EXPECT_NE(posted.find(t), std::string::npos) << t << "\n" << posted;
    for (u32 b : r.read)
        EXPECT_NE(PageOf(b), nullptr) << "block " << b;
    for (u32 b : r.notRead)
        EXPECT_EQ(PageOf(b), nullptr) << "block " << b;
    ExpectPlaces(r.places);
    // No row sets a mark style, and without one there is no special mark.
    EXPECT_FALSE(scheme->HasSpecialBBmark());
}

const std::string kSame = "blocks of the chip will located at the same location of the image file.\n";
const std::string kWarned = "As enabled to read the bad block, Please pay attention to the below settings:\n";

// The rows put start and total out of range in turn. A start at or past the device becomes 0: 2000
// with total 10 reads 0 to 9. A total that is 0, missing or too long is cut to what is left:
// moving from 24 gives 1024 - 24 = 1000 blocks, and in place 1000 with total 50 ends at 1023.
INSTANTIATE_TEST_SUITE_P(
    SkipReadBack, ReadBack,
    ::testing::Values(
        // 30 bad blocks on socket 2 (21 listed) and a bad block 0: nobody is rejected.
        ReadRow{"NoSettings", {}, 1024, {{}, {7}, mpf::MpfRig::Blocks({{100, 30}}), {0}}, 1024, 0, 1023,
                {1, 6, 8, 121, 129, 1023}, {0, 7, 100, 120},
                {{7, {7, NO_BLOCK, 7, 7}}, {0, {0, 0, 0, NO_BLOCK}}, {125, {125, 125, 125, 125}}},
                {"#0th ~ #1023th " + kSame, "BBMgr_ReadBack::Initialize()\n",
                 "This BBM can only be used for 'Load Master' or 'Read Job'\n",
                 "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over "
                 "range!\n"}},
        ReadRow{"Moving100Total50", {{kMove, 1}, {kStart, 100}, {kTotal, 50}}, 1024, {{}, {}, {105}, {}}, 50, 100, 149,
                {0, 4, 6, 49}, {5, 50},
                {{5, {105, 105, NO_BLOCK, 105}}, {0, {100, 100, 100, 100}}, {49, {149, 149, 149, 149}}},
                {"#100th ~ #149th blocks of the chip will located from 0th ~ #49th blocks of the image file.\n"}},
        ReadRow{"InPlace100Total50", {{kStart, 100}, {kTotal, 50}}, 1024, {}, 1024, 100, 149, {100, 149}, {0, 99, 150},
                {{120, {120, 120, 120, 120}}}, {"#100th ~ #149th " + kSame}},
        ReadRow{"InPlaceStartPastTheDevice", {{kStart, 2000}, {kTotal, 10}}, 1024, {}, 1024, 0, 9, {0, 9}, {10}, {}, {}},
        ReadRow{"MovingTotal0", {{kMove, 1}, {kStart, 24}, {kTotal, 0}}, 1024, {}, 1000, 24, 1023, {0, 999}, {},
                {{999, {1023, 1023, 1023, 1023}}}, {}},
        // Without a total the count is put into range as an out-of-range total is.
        ReadRow{"MovingStartWithoutTotal", {{kMove, 1}, {kStart, 100}}, 1024, {}, 924, 100, 1023, {923}, {},
                {{923, {1023, 1023, 1023, 1023}}},
                {"#100th ~ #1023th blocks of the chip will located from 0th ~ #923th blocks of the image file.\n"}},
        ReadRow{"InPlaceStartWithoutTotal", {{kStart, 100}}, 1024, {}, 1024, 100, 1023, {100, 1023}, {99}, {}, {}},
        ReadRow{"MovingTotalPastTheImage", {{kMove, 1}, {kStart, 10}, {kTotal, 50}}, 40, {}, 40, 10, 49, {39}, {},
                {{39, {49, 49, 49, 49}}}, {}},
        ReadRow{"InPlaceTotalPastTheDevice", {{kStart, 1000}, {kTotal, 50}}, 1024, {}, 1024, 1000, 1023, {1000, 1023},
                {999}, {}, {}},
        ReadRow{"MovingStartPastTheDevice", {{kMove, 1}, {kStart, 1024}, {kTotal, 8}}, 1024, {}, 8, 0, 7, {7}, {8}, {},
                {}},
        ReadRow{"ReadBadBlocks", {{kReadBad, 1}}, 1024, {{}, {7}, {}, {0}}, 1024, 0, 1023, {0, 7}, {},
                {{7, {7, 7, 7, 7}}, {0, {0, 0, 0, 0}}},
                {kWarned, "___2nd, Verify may have errors because of the error-bits;\n\n"}}),
    bbt::RowName<ReadRow>);

// Covers the mark table made from style and location, its rebuilding, and the three ways
// Initialize refuses it.
TEST_F(SkipRig, ReadBackMarkStyle)
{
    ASSERT_NE(Start(140, {{kStyle, 4}, {kLocation, 5}}), nullptr);
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    const u16* p = scheme->GetSpecialBBmark();
    ASSERT_NE(p, nullptr);
    // The expected table has 65 entries: 0 before the location, the style at it and 15 after it.
    // With location 5 and style 4, entries 0 to 4 are 0, entry 5 is 4 and entries 6 to 64 are 15.
    std::vector<u16> want(65, 15);
    for (int i = 0; i < 5; i++)
        want[i] = 0;
    want[5] = 4;
    EXPECT_EQ(std::vector<u16>(p, p + 65), want);
    bool told = false;
    for (const sim::EventLine& e : host.EventLog())
        told = told || e.text == "BB mark located at #5th of spare area, style is 0x4\n";
    EXPECT_TRUE(told);
    // A second Initialize builds it again, without keeping the first.
    scheme->Initialize();
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    scheme->DeleteObj();
    scheme = nullptr;
    // A table left over from the first Initialize would be counted as a leak here.
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();

    const struct {
        Settings settings;
        // Nonzero makes that allocation fail; 0 lets them all succeed.
        u64 failAlloc;
        const char* message;
    } refusals[] = {
        {{{kStyle, 1}}, 0, "'BBM RB: BB Mark Location' missed"},
        {{{kStyle, 1}, {kLocation, 64}}, 0, "'BBM RB: BB Mark Location' has bad value"},
        {{{kStyle, 1}, {kLocation, 3}}, 1, "No enough memory for special bad block mark"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.message);
        // The host keeps its settings between schemes, so the location 5 set above would otherwise
        // hide the missing one in the first row.
        host.RemoveSetting(kLocation);
        Apply(c.settings);
        scheme = Build(140, Params());
        ASSERT_NE(scheme, nullptr);
        // Set only after Build, so the object itself exists and the failure strikes inside
        // Initialize.
        if (c.failAlloc)
            host.Memory().FailAtCall(c.failAlloc);
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.file, "BBMgr_ReadBack.cpp");
        EXPECT_EQ(e.message, c.message);
        // A refused scheme must still be deletable, and without a leak, also when its table was
        // never allocated.
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

TEST_F(SkipRig, ReadBackPageOutsideTheWindow)
{
    ASSERT_NE(Start(140, {}), nullptr);
    // The window holds block 10 alone, so the next block and the page just before it are both
    // outside.
    bbm::ImageWindow w(PAGES * PAGE_BYTES, 10 * PAGES * PAGE_BYTES);
    u8* p = nullptr;
    EXPECT_EQ(RaisedBy([&] { scheme->PageDataGetRead(11, 0, p, w.info); }).code, 40u);
    // Block 9 page 63 ends exactly where the window begins, which tests the lower edge.
    EXPECT_EQ(RaisedBy([&] { scheme->PageDataGetRead(9, 63, p, w.info); }).code, 40u);
    // The last page of the block is still inside, so the upper edge is not cut one page short.
    scheme->PageDataGetRead(10, 63, p, w.info);
    EXPECT_EQ(p, w.At(static_cast<u64>(10 * PAGES + 63) * PAGE_BYTES));
}

} // namespace
} // namespace skiptest
