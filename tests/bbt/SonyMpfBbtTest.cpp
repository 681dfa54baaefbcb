// Scheme 308 "SONY Multiple Partition style": the partitions' selection with the two table
// blocks selected again, each socket's maps and table locations (where the two blocks written
// ahead of the image go), the sockets it drops (short partitions, image blocks on a table
// block), each socket's main and mirror table pages byte for byte (x8, x16, a 4096-block
// device), the pages it hands out and skips, and what it refuses.
#include "BbtRig.h"

#include "bbt/BBMgr_SONY_MPF_BBT2.h"
#include "bbt/SonyTablePage.h"

#include <algorithm>

namespace bbt {
namespace {

using mpf::operator+;

const char kFile[] = "BBMgr_SONY_MPF_BBT2.cpp";
const u32 ID = 308;
const u32 N = NO_BLOCK;

typedef std::vector<u8> Bytes;

// Partition 1 at 0-9 with six image blocks, partition 2 at 10-1023 with 1000 (14 spare).
const Settings kLayout = mpf::Parts16({{0, 9, 6}, {10, 1023, 1000}});

Bytes ExpectedTable(bool main, const BlockList& bad, u32 devBlocks = 1024, u32 pageBytes = 2112, bool x16 = false)
{
    return sonytable::Expected(main, bad, devBlocks, pageBytes, x16);
}

struct SonyRig : BbtRig {
    BBMgr_SONY_MPF_BBT2* Scheme() { return dynamic_cast<BBMgr_SONY_MPF_BBT2*>(scheme); }

    // The handed-out page 0 of a table block of DUT d, over a window of the device's last
    // two blocks (erased).
    Bytes TablePage(u32 block, int d, u32 pageBytes = PAGE_BYTES, u32 devBlocks = 1024)
    {
        bbm::ImageWindow w(2 * 64 * pageBytes, (devBlocks - 2) * 64 * pageBytes);
        std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
        HandedPage h = Page(w, block, 0);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        return h.Null(d) ? Bytes() : h.Bytes(d, pageBytes);
    }
};

// --- Placement ------------------------------------------------------------------------------

struct Place {
    u32 logical;
    u32 phys[4];
};

struct PlaceCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    u32 main[4], mirror[4];   // each DUT's table locations
    std::vector<Place> places;
    u8 failed;                // DUTs failed by the scheme
    std::vector<std::string> lines;
};

BBT_ROW_NAMED(PlaceCase)

struct SonyPlaces : SonyRig, ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SonyPlaces, MapsTableLocationsAndRejections)
{
    const PlaceCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    // The main table, then the mirror, are written ahead of the image.
    ASSERT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    u32 preMain[4], preMirror[4], past[4] = {7, 7, 7, 7};
    EXPECT_EQ(scheme->GetPreProgBlock(0, preMain), 1023u);
    EXPECT_EQ(scheme->GetPreProgBlock(1, preMirror), 1022u);
    EXPECT_EQ(scheme->GetPreProgBlock(2, past), BadBlockMgr::NO_PRE_PROG_BLOCK);
    EXPECT_EQ(past[0], 7u);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        EXPECT_EQ(Scheme()->m_location_main[d], c.main[d]);
        EXPECT_EQ(Scheme()->m_location_mirror[d], c.mirror[d]);
        EXPECT_EQ(preMain[d], c.main[d]);
        EXPECT_EQ(preMirror[d], c.mirror[d]);
        const std::vector<u32> map = Map(d);
        EXPECT_EQ(map[1023], c.main[d]);
        EXPECT_EQ(map[1022], c.mirror[d]);
        for (const Place& p : c.places)
            EXPECT_EQ(map[p.logical], p.phys[d]) << "logical " << p.logical;
    }
    EXPECT_EQ(RejectedDuts(), c.failed);
    EXPECT_EQ(SchemeLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Sony, SonyPlaces,
    ::testing::Values(
        PlaceCase{"NoBadBlocks", kLayout, {}, {1023, 1023, 1023, 1023}, {1022, 1022, 1022, 1022},
                  {{0, {0, 0, 0, 0}}, {10, {10, 10, 10, 10}}, {1009, {1009, 1009, 1009, 1009}}}, 0, {}},
        PlaceCase{"TablesBelowTheBadBlocksAtTheEnd",
                  kLayout,
                  {{5, 1023}, {1021, 1023}, {1022, 1023}, {1020, 1021, 1022, 1023}},
                  {1022, 1022, 1021, 1019},
                  {1021, 1020, 1020, 1018},
                  {{5, {6, 5, 5, 5}}, {9, {10, 9, 9, 9}}, {10, {10, 10, 10, 10}}, {1009, {1009, 1009, 1009, 1009}}},
                  0,
                  {}},
        PlaceCase{"APartitionSkipsItsBadBlocks",
                  kLayout,
                  {{10, 11, 12}, {}, {500}, {}},
                  {1023, 1023, 1023, 1023},
                  {1022, 1022, 1022, 1022},
                  {{10, {13, 10, 10, 10}}, {499, {502, 499, 499, 499}}, {500, {503, 500, 501, 500}}},
                  0,
                  {}},
        // Fourteen bad blocks fill partition 2's spare blocks: its last image blocks go to the
        // table blocks.
        PlaceCase{"AnImageBlockOnTheMainTableFailsItsSocket",
                  kLayout,
                  {{}, bbm::BbmRig::Range(500, 14), {}, {}},
                  {1023, 1023, 1023, 1023},
                  {1022, 1022, 1022, 1022},
                  {{1008, {1008, 1022, 1008, 1008}}, {1009, {1009, 1023, 1009, 1009}}},
                  0x2,
                  {"Skt3: BB table block 1022 also holds image block 1008"}},
        PlaceCase{"AnImageBlockOnTheMirrorFailsItsSocket",
                  kLayout,
                  {{}, {}, bbm::BbmRig::Range(500, 13), {}},
                  {1023, 1023, 1023, 1023},
                  {1022, 1022, 1022, 1022},
                  {{1009, {1009, 1009, 1022, 1009}}},
                  0x4,
                  {"Skt2: BB table block 1022 also holds image block 1009"}},
        PlaceCase{"AShortPartitionFailsItsSocket",
                  kLayout,
                  {{}, {}, {}, {1, 2, 3, 4, 5}},
                  {1023, 1023, 1023, 1023},
                  {1022, 1022, 1022, 1022},
                  {{0, {0, 0, 0, 0}}, {1, {1, 1, 1, 6}}},
                  0x8,
                  {"Not enough blocks in partition 0 on SKT 1 \n"}}),
    RowName<PlaceCase>);

// On a device of eight blocks with every block but 0 bad, the main table takes block 0 and the
// mirror has none: the socket fails.
TEST_F(SonyRig, NoGoodBlockLeftForATableFailsItsSocket)
{
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(8);
    p.dev_blocks = 8;
    ASSERT_NE(Start(ID, mpf::Parts16({{0, 0, 1}}), p), nullptr);
    BlockList lists[4] = {bbm::BbmRig::Range(1, 7), {}, {}, {5}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    EXPECT_EQ(Scheme()->m_location_main[0], 0u);
    EXPECT_EQ(Scheme()->m_location_mirror[0], N);
    EXPECT_EQ(Scheme()->m_location_main[3], 7u);
    EXPECT_EQ(Scheme()->m_location_mirror[3], 6u);
    EXPECT_EQ(RejectedDuts(), 0x1);
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Skt4: no good blocks left for the BB tables"}));
}

// The partitions' gaps are deselected as in the family; the two table blocks are selected
// again after them.
TEST_F(SonyRig, SelectionKeepsTheTableBlocks)
{
    ASSERT_NE(Start(ID, mpf::Parts16({{0, 9, 6}, {100, 499, 300}})), nullptr);
    EXPECT_EQ(Deselected(), Blocks({{6, 94}, {400, 622}}));
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    const u16* marks = scheme->GetSpecialBBmark();
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks[0], BadBlockMgr::MARK_LOW_BYTE_AND);
    EXPECT_EQ(marks[63], BadBlockMgr::MARK_PATTERN_END);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_EQ(Scheme()->m_main_bbt_block, 1023u);
    EXPECT_EQ(Scheme()->m_mirror_bbt_block, 1022u);
}

// --- Table pages ----------------------------------------------------------------------------

struct TableCase {
    const char* name;
    BlockList bad;
    u32 devBlocks;
    u8 width;
    std::vector<std::pair<u32, u8>> bytes; // single page bytes worth checking by themselves
};

BBT_ROW_NAMED(TableCase)

struct SonyTables : SonyRig, ::testing::WithParamInterface<TableCase> {};

TEST_P(SonyTables, EachSocketsPagesByteForByte)
{
    const TableCase& c = GetParam();
    const bool x16 = c.width == 16;
    BadBlockMgr::BB_SCHEME_PARAMS p = x16 ? Params(1024, 20, 1024, 32, 16) : Params(c.devBlocks);
    p.dev_blocks = c.devBlocks;
    const u32 last = c.devBlocks - 1;
    ASSERT_NE(Start(ID, mpf::Parts16({{0, 9, 6}, {10, last, last - 30}}), p), nullptr);
    BlockList lists[4] = {c.bad, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    EXPECT_EQ(host.Failures().size(), 0u);
    const Bytes main = TablePage(last, 0, PAGE_BYTES, c.devBlocks);
    const Bytes mirror = TablePage(last - 1, 0, PAGE_BYTES, c.devBlocks);
    EXPECT_EQ(main, ExpectedTable(true, c.bad, c.devBlocks, PAGE_BYTES, x16));
    EXPECT_EQ(mirror, ExpectedTable(false, c.bad, c.devBlocks, PAGE_BYTES, x16));
    for (const auto& b : c.bytes) {
        EXPECT_EQ(main[b.first], b.second) << "byte " << b.first;
        EXPECT_EQ(mirror[b.first], b.second) << "byte " << b.first;
    }
    EXPECT_EQ(main[x16 ? 522 : 523], 'B');
    EXPECT_EQ(mirror[x16 ? 522 : 523], '1');
    // A socket without bad blocks has the erased table and its erased code.
    EXPECT_EQ(TablePage(last, 1, PAGE_BYTES, c.devBlocks), ExpectedTable(true, {}, c.devBlocks, PAGE_BYTES, x16));
}

INSTANTIATE_TEST_SUITE_P(
    Sony, SonyTables,
    ::testing::Values(
        TableCase{"Blocks5And1023", {5, 1023}, 1024, 8, {{1, 0xF3}, {255, 0x3F}, {256, 0xFF}, {511, 0xFF}, {522, 0x01}}},
        TableCase{"NoBadBlocksKeepsAnErasedCode", {}, 1024, 8, {{512, 0xFF}, {521, 0xFF}}},
        // The page reaches the 16-bit bus with each pair of bytes exchanged.
        TableCase{"SixteenBitBus", {5}, 1024, 16, {{523, 0x01}, {0, 0xF3}}},
        TableCase{"Block2050InTheSecondChunk", {2050}, 4096, 8, {{540, 0xCF}, {0, 0xFF}}}),
    RowName<TableCase>);

// Page 0 of each table block is the socket's own page; every later page is skipped on every
// socket; other blocks are the image's.
TEST_F(SonyRig, TableBlocksHandOutOnlyTheirFirstPage)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    BlockList lists[4] = {{7}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    bbm::ImageWindow w(2 * BLOCK_BYTES, 1022 * BLOCK_BYTES);
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    for (u32 block : {1022u, 1023u}) {
        const HandedPage first = Page(w, block, 0);
        EXPECT_EQ(first.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(first.data[d], block == 1023 ? Scheme()->m_main_bbt_page[d] : Scheme()->m_mirror_bbt_page[d]);
        for (u32 page : {1u, 63u}) {
            const HandedPage later = Page(w, block, page);
            EXPECT_EQ(later.mode, BadBlockMgr::DATA_MODE_GANG);
            for (int d = 0; d < 4; d++)
                EXPECT_TRUE(later.Null(d)) << block << " page " << page;
        }
    }
    bbm::ImageWindow image = Window(2);
    const HandedPage plain = Page(image, 1, 3);
    EXPECT_EQ(plain.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(plain.Bytes(0), ImagePage(image, 1, 3));
}

// Image data where the tables go would be lost: a program pass ends with error 41.
TEST_F(SonyRig, ImageDataInATableBlockEndsTheProgramPass)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    BlockList lists[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    bbm::ImageWindow w(2 * BLOCK_BYTES, 1022 * BLOCK_BYTES);
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    host.SetOperation(3);
    Page(w, 1023, 0);
    Page(w, 1022, 5);
    w.bytes[BLOCK_BYTES + 5 * PAGE_BYTES + 9] = 0x00;
    const sim::HostError e = RaisedBy([&] { Page(w, 1023, 5); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "Image block 1023 page 5 holds data where the BB table block's erased pages goes");
    w.bytes[9] = 0x00;
    const sim::HostError first = RaisedBy([&] { Page(w, 1022, 0); });
    EXPECT_EQ(first.message, "Image block 1022 page 0 holds data where the BB table page goes");
}

// --- Refusals -------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Settings settings;
    u32 devBlocks, pageWords, spareWords;
    u64 failAlloc;
    std::string message;
};

BBT_ROW_NAMED(RefusalCase)

struct SonyRefusals : SonyRig, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SonyRefusals, InitializeRefuses)
{
    const RefusalCase& c = GetParam();
    Apply(c.settings);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(1024, 20, c.pageWords, c.spareWords);
    p.dev_blocks = c.devBlocks;
    scheme = Build(ID, p);
    ASSERT_NE(scheme, nullptr);
    if (c.failAlloc)
        host.Memory().FailAtCall(c.failAlloc);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sony, SonyRefusals,
    ::testing::Values(
        RefusalCase{"WithoutPartitions", {}, 1024, 2048, 64, 0, "Missing parameter: QMP Partition 1 Start"},
        RefusalCase{"EndPastTheDevice", mpf::Parts16({{0, 1024, 6}}), 1024, 2048, 64, 0,
                    "Partition End Address exceeds device size."},
        RefusalCase{"ImageBlocksOnTheTableBlocks", mpf::Parts16({{0, 9, 6}, {10, 1023, 1013}}), 1024, 2048, 64, 0,
                    "Unexpected setting for QMP Partition 2 Length"},
        RefusalCase{"AMarkOffsetPastThePattern",
                    kLayout + Settings{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, 1024, 2048, 64,
                    0, "Unexpected setting for Bad Block Marker Offset"},
        RefusalCase{"MoreThan6144Blocks", kLayout, 8192, 2048, 64, 0,
                    "SONY Multiple Partition style needs pages of at least 1620 bytes and 2 to 6144 blocks, not 2112 "
                    "bytes and 8192 blocks"},
        RefusalCase{"PagesTooSmallForTheTable", kLayout, 1024, 512, 16, 0,
                    "SONY Multiple Partition style needs pages of at least 540 bytes and 2 to 6144 blocks, not 528 "
                    "bytes and 1024 blocks"}),
    RowName<RefusalCase>);

TEST_F(SonyRig, TablePagesFromTheArrayAllocatorAndFailedAllocationsRefused)
{
    // The pages come from the array allocator; the host's memory holds the maps and the pattern.
    AllocationFailuresRefused(ID, kLayout);
}

} // namespace
} // namespace bbt
