// Scheme 305 "Skip BBT With 7ByteECC": what Initialize refuses, the boot pages (where logical
// blocks 1 to 3 lie, with the seven-byte code) and the table pages (the socket's bad blocks)
// it hands out per socket, the socket it drops for a table too long, and the tables read back:
// the boot page's table block, the entries up to the last one the writer writes, and the
// refusal of a mixture of programmed and fresh chips.
#include "BbtRig.h"

#include "bbt/BBMgr_Skip_BBT_with_7ByteECC.h"
#include "SevenBytePages.h"

#include <cstring>
#include <map>

namespace bbt {
namespace {

const char kFile[] = "BBMgr_Skip_BBT_with_7ByteECC.cpp";
const u32 ID = 305;
const u32 N = NO_BLOCK;

using sevenbyte::BootPage;
using sevenbyte::TablePage;
typedef std::vector<u8> Bytes;

// Scheme() gives the read-back tests the concrete class, whose m_table_blk the base pointer does
// not offer. It yields null when another scheme is running.
struct SevenRig : BbtRig {
    BBMgr_SkipWithBBT7ByteECC* Scheme() { return dynamic_cast<BBMgr_SkipWithBBT7ByteECC*>(scheme); }
};

// --- Initialize ------------------------------------------------------------------------------

struct RefusalCase {
    // One geometry or allocation failure per row. failAlloc is 0 where the geometry alone must
    // cause the refusal and nonzero in the two memory rows.
    const char* name;
    u32 devBlocks, pageWords, spareWords;
    u8 width;
    u64 failAlloc;
    std::string message;
};

BBT_ROW_NAMED(RefusalCase)

struct SevenRefusals : SevenRig, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SevenRefusals, InitializeRefusesWith553)
{
    const RefusalCase& c = GetParam();
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(c.devBlocks, 20, c.pageWords, c.spareWords, c.width);
    // The device size is set explicitly because the ThreeBlocks row needs the device itself to
    // shrink; its message quotes the 3.
    p.dev_blocks = c.devBlocks;
    const sim::HostError e = RaisedAtInitialize(ID, p, c.failAlloc);
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, kFile) << e.text;
    // The text is compared exactly, down to the trailing newline, which is all that tells the two
    // memory refusals apart.
    EXPECT_EQ(e.message, c.message);
}

// The 16-bit row keeps the accepted page size in bytes, 1024 words of two bytes plus 32 words of
// spare, so only the bus width can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Seven, SevenRefusals,
    ::testing::Values(RefusalCase{"SixteenBitBus", 1024, 1024, 32, 16, 0, "Current only support 8 bit device."},
                      RefusalCase{"SpareOf128Bytes", 1024, 2048, 128, 8, 0, "Current only support 2048+64 8bit."},
                      RefusalCase{"SmallPages", 1024, 512, 16, 8, 0, "Current only support 2048+64 8bit."},
                      RefusalCase{"ThreeBlocks", 3, 2048, 64, 8, 0,
                                  "The boot and table blocks need 4 blocks, the device has 3"},
                      RefusalCase{"NoMemoryForTheTableInfo", 1024, 2048, 64, 8, 1, "Malloc is not successful."},
                      RefusalCase{"NoMemoryForAPage", 1024, 2048, 64, 8, 4, "Malloc is not successful.\n"}),
    RowName<RefusalCase>);

TEST_F(SevenRig, CountsAndStyle)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1024u);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    // One boot page plus one table page for each of the four sockets, which are the indices 0 to 4
    // that Scan walks through.
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 5);
}

// --- Pages -----------------------------------------------------------------------------------

struct PageCase {
    // The second number of a report is a socket mask, so 0x04 means DUT 2. blkBadMax is raised to
    // 600 in the rows whose lists are longer than the usual allowance of 20, so that the table's
    // own capacity decides.
    const char* name;
    BlockList bad[4];
    u32 blkBadMax;
    std::vector<std::pair<u32, u32>> pages; // (logical block, page) handed out per socket
    std::vector<std::pair<int, int>> reports;
    std::vector<std::string> lines;
};

BBT_ROW_NAMED(PageCase)

struct SevenPages : SevenRig, ::testing::WithParamInterface<PageCase> {};

TEST_P(SevenPages, BootAndTablePagesPerSocket)
{
    const PageCase& c = GetParam();
    ASSERT_NE(Start(ID, {}, Params(1024, c.blkBadMax)), nullptr);
    host.ClearEventLog();
    // Power-up returns false even in the row that drops a socket: the loss shows in the failure
    // reports and the log, and the other sockets go on.
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(FailureReports(), c.reports);
    EXPECT_EQ(SchemeLines(), c.lines);
    bbm::ImageWindow w = Window(4);
    for (const auto& bp : c.pages) {
        const u32 block = bp.first, page = bp.second;
        SCOPED_TRACE("block " + std::to_string(block) + " page " + std::to_string(page));
        const HandedPage h = Page(w, block, page);
        const Bytes image = ImagePage(w, block, page);
        // Logical blocks 0 and 1 differ per socket on the pages tried, while blocks 2 and 3 differ
        // on page 0 only. So (1, 63) is per socket, but (2, 1) is one image page for the whole
        // gang.
        const bool changed = block < 2 || page == 0;
        EXPECT_EQ(h.mode, changed ? BadBlockMgr::DATA_MODE_PER_SOCKET : BadBlockMgr::DATA_MODE_GANG);
        for (int d = 0; d < 4; d++) {
            // A dropped socket's data is not compared. Looking at the first report is enough while
            // no row expects more than one.
            if (c.reports.size() && (c.reports[0].second & (1 << d)))
                continue;
            SCOPED_TRACE("DUT " + std::to_string(d));
            const Bytes want = block < 2   ? BootPage(image, c.bad[d], page)
                               : page == 0 ? TablePage(image, c.bad[d], block)
                                           : image;
            EXPECT_EQ(h.Bytes(d), want);
        }
    }
}

const BlockList kNone;
// Pages 7 and 8 of block 0 sit on either side of the point where bytes 514 to 516 stop being
// rewritten; (2, 1) is the page just after a table page.
const std::vector<std::pair<u32, u32>> kPages = {{0, 0}, {0, 7}, {0, 8}, {1, 0}, {1, 63}, {2, 0}, {2, 1}, {3, 0}};

BlockList Blocks(u32 first, u32 count) { return bbm::BbmRig::Range(first, count); }

// An entry takes two bytes, so 256 entries fill bytes 0 to 511 exactly and the 257th is the first
// at byte 528. The lists of 256 and 257 blocks test both sides of that step, and 513 is one more
// than the two halves hold.
INSTANTIATE_TEST_SUITE_P(
    Seven, SevenPages,
    ::testing::Values(
        PageCase{"NoBadBlocks", {kNone, kNone, kNone, kNone}, 20, kPages, {}, {}},
        PageCase{"EachSocketItsOwnPlacesAndTable", {{1}, {2, 3}, {4, 700}, {1, 2, 3, 5, 1023}}, 20, kPages, {}, {}},
        PageCase{"TheTableFillsItsFirstHalfThenGoesOnAt528",
                 {Blocks(300, 257), Blocks(4, 256), kNone, Blocks(600, 300)},
                 600,
                 {{2, 0}, {3, 0}},
                 {},
                 {}},
        PageCase{"ASocketWithMoreBadBlocksThanTheTableHoldsIsDropped",
                 {kNone, kNone, Blocks(400, 513), kNone},
                 600,
                 {{2, 0}},
                 {{6, 0x04}},
                 {"Skt2: 513 bad blocks, the bad block table holds 512"}}),
    RowName<PageCase>);

TEST_F(SevenRig, APageThatAlreadySaysTheSameIsTheImagesOwn)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList bad[4] = {kNone, {1}, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = Window(4);
    // DUT 0's places: logical 1 at 1 (row 64), 2 at 2, 3 at 3.
    u8* p = w.At(5 * PAGE_BYTES); // block 0, page 5
    // Bytes 514 to 516 hold the row of logical block 1, low byte first: block 1 times 64 pages is
    // 64, or 0x40. Bytes 517 and 518 hold the places of logical blocks 2 and 3.
    const u8 fields[5] = {0x40, 0x00, 0x00, 0x02, 0x03};
    std::memcpy(p + 514, fields, 5);
    const HandedPage h = Page(w, 0, 5);
    // The mode is still per socket because DUT 1 needs other fields; the sockets that agree with
    // the image share its page without a copy.
    EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(h.data[0], p) << "the image page itself";
    EXPECT_EQ(h.data[2], p);
    EXPECT_NE(h.data[1], p);
    // Block 2 times 64 pages is row 128, hence 0x80.
    EXPECT_EQ(h.Bytes(1)[514], 0x80) << "logical 1 at block 2 on DUT 1";
    // From page 8 on bytes 514 to 516 are the image's.
    const HandedPage late = Page(w, 0, 8);
    EXPECT_EQ(Bytes(late.data[1] + 514, late.data[1] + 517),
              Bytes(w.At(8 * PAGE_BYTES) + 514, w.At(8 * PAGE_BYTES) + 517));
}

// --- The tables read back --------------------------------------------------------------------

struct SevenReadBack : SevenRig {
    // DUT d's page as the table scan hands it: one u16 per byte.
    static std::vector<u16> Words(const Bytes& page) { return std::vector<u16>(page.begin(), page.end()); }
    // Backing store for the pointers Analyze hands over, so all four must be filled before each
    // call.
    std::vector<u16> pages[4];
    bool Analyze(int index)
    {
        u16* p[4] = {pages[0].data(), pages[1].data(), pages[2].data(), pages[3].data()};
        return scheme->BB_TableAnalyzeResult(index, p);
    }
    static std::map<u32, u8> Marked(const std::vector<u8>& info)
    {
        // Only nonzero entries are kept, each with its socket mask: bit d is set when DUT d lists
        // the block.
        std::map<u32, u8> out;
        for (u32 b = 0; b < info.size(); b++)
            if (info[b])
                out[b] = info[b];
        return out;
    }
    // A boot page naming table block `table`, or none.
    static Bytes Boot(bool signature, u32 table)
    {
        // The filler is neither erased nor zero, so a reader looking at a wrong offset does not
        // find a plausible blank.
        Bytes p(PAGE_BYTES, 0x5A);
        p[512] = signature ? 0xC9 : 0x00;
        p[517] = static_cast<u8>(table);
        return p;
    }
    // A table page with these entries from byte 0 (and on at 528), the rest 0xFF.
    static Bytes Table(const BlockList& entries, bool signature = true)
    {
        Bytes p(PAGE_BYTES, 0xFF);
        p[512] = signature ? 0xBB : 0x00;
        p[513] = 0xFF;
        u32 pos = 0;
        for (u32 b : entries) {
            // Entries are stored low byte first. The erased remainder reads as 0xFFFF, which is
            // past the device and so ends the list.
            p[pos] = static_cast<u8>(b);
            p[pos + 1] = static_cast<u8>(b >> 8);
            pos += 2;
            // Bytes 512 to 527 are no entries; the signature lies there. The 512th entry lands at
            // 528 + 2 * 255 = 1038.
            if (pos == 512)
                pos = 528;
        }
        return p;
    }
    // The whole scan: the boot pages, then each DUT's table page at its step.
    void Scan(const Bytes boot[4], const Bytes tables[4])
    {
        // This must come before the first page, since it clears what an earlier scan found. An
        // ASSERT that fails below leaves only Scan, and the calling test carries on.
        scheme->BB_InitialHandleBBMark();
        for (int d = 0; d < 4; d++)
            pages[d] = Words(boot[d]);
        ASSERT_TRUE(Analyze(0));
        for (int i = 1; i <= 4; i++) {
            int block = -1, page = -1;
            ASSERT_TRUE(scheme->BB_TableQueryPage(i, block, page));
            EXPECT_EQ(page, 0);
            // Step i belongs to DUT i - 1. The others get zeros, which lack the 0xBB signature, so
            // taking a table from the wrong step would lose it.
            for (int d = 0; d < 4; d++)
                pages[d] = Words(d == i - 1 ? tables[d] : Bytes(PAGE_BYTES, 0x00));
            ASSERT_TRUE(Analyze(i));
        }
    }
};

TEST_F(SevenReadBack, EachSocketsTableIsReadFromTheBlockItsBootPageNames)
{
    ASSERT_NE(Start(ID, {}, Params(1024, 600)), nullptr);
    int block = -1, page = -1;
    ASSERT_TRUE(scheme->BB_TableQueryPage(0, block, page));
    EXPECT_EQ(block, 0);
    EXPECT_FALSE(scheme->BB_TableQueryPage(5, block, page));
    // DUT 1's boot page has no signature, so the 7 in it must be ignored and block 2 used instead.
    const Bytes boot[4] = {Boot(true, 3), Boot(false, 7), Boot(true, 2), Boot(true, 4)};
    const Bytes tables[4] = {Table({5, 9}), Table({}), Table(Range(100, 512)), Table({1023, 1024, 7})};
    Scan(boot, tables);
    EXPECT_EQ(std::vector<u16>(Scheme()->m_table_blk, Scheme()->m_table_blk + 4), (std::vector<u16>{3, 2, 2, 4}));
    // The 0xEE fill shows that every entry is written: one left alone would turn up in Marked as
    // an extra block.
    std::vector<u8> info(1024, 0xEE);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    // DUT 3's list ends at 1024, the first number past the device, so the 7 after it is not
    // marked.
    std::map<u32, u8> want = {{5, 0x01}, {9, 0x01}, {1023, 0x08}};
    for (u32 b : Range(100, 512))
        want[b] = 0x04;
    EXPECT_EQ(Marked(info), want) << "all 512 entries, the last at bytes 1038 and 1039; past the device ends the list";
}

TEST_F(SevenReadBack, TablesOnSomeSocketsOnlyEndTheJobNoneLeaveItToTheMarks)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const Bytes boot[4] = {Boot(true, 2), Boot(true, 2), Boot(true, 2), Boot(true, 2)};
    // No socket has a signature, so the call returns false and raises nothing.
    const Bytes none[4] = {Table({}, false), Table({}, false), Table({}, false), Table({}, false)};
    Scan(boot, none);
    std::vector<u8> info(1024, 0);
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));

    // Only DUT 1 lacks a table, and that mixture is what raises the error.
    const Bytes some[4] = {Table({5}), Table({}, false), Table({6}), Table({7})};
    Scan(boot, some);
    host.ClearEventLog();
    const sim::HostError e = RaisedBy([&] { scheme->BB_GetBadBlockInfo(info.data()); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Can not put new device and programmed device together!\n");
    EXPECT_TRUE(host.EventLogHas("Can not put new device and programmed device together!\n"));

    // A socket out of the job is not asked; a new scan forgets what the last one found.
    SetDutsInJob(0x0D);
    const Bytes three[4] = {Table({8}), Table({}, false), Table({9}), Table({10})};
    Scan(boot, three);
    std::vector<u8> fresh(1024, 0);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(fresh.data()));
    // Blocks 5, 6 and 7 of the scan before would show up here if they had survived it.
    EXPECT_EQ(Marked(fresh), (std::map<u32, u8>{{8, 0x01}, {9, 0x04}, {10, 0x08}}));
}

TEST_F(SevenReadBack, TheWriterAndTheReaderAgree)
{
    ASSERT_NE(Start(ID, {}, Params(1024, 600)), nullptr);
    // DUT 1 fills the table to its last entry and also lists 5 and 9, which DUT 0 has too.
    const BlockList bad[4] = {{5, 9}, Range(1, 512), kNone, {1023}};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = Window(4);
    // The image's table page as the layout wants it: entries erased, the signature there.
    for (u32 i = 0; i < 1040; i++)
        w.At(2 * BLOCK_BYTES)[i] = i == 512 ? 0xBB : 0xFF;
    const HandedPage table = Page(w, 2, 0);
    Bytes boots[4], tables[4];
    for (int d = 0; d < 4; d++) {
        // The named block does not steer the data here, because Scan hands each table over by step
        // and not by block number.
        boots[d] = Boot(true, 2);
        tables[d] = table.Bytes(d);
    }
    Scan(boots, tables);
    std::vector<u8> info(1024, 0);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    std::map<u32, u8> want = {{5, 0x01}, {9, 0x01}, {1023, 0x08}};
    for (u32 b : Range(1, 512))
        want[b] = static_cast<u8>(want[b] | 0x02);
    EXPECT_EQ(Marked(info), want);
}

} // namespace
} // namespace bbt
