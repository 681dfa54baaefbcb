// Scheme 313 "NewSTO MP With BBT": the partitions' selection with end-aligned image data, each
// socket's maps (from the End down for a partition with an attribute), the sockets it drops
// (short partitions, a table block without a good block or on an image block's), the table page
// byte for byte with its sector codes, the pages it hands out, the pre-programmed blocks, the
// table search at power up with its mixed sets, and what it refuses.
#include "BbtRig.h"

#include "bbt/BBMgr_NewSTO.h"
#include "bbt/NewStoTablePage.h"

#include <map>

namespace bbt {
namespace {

using mpf::operator+;

const u32 ID = 313;
const u32 N = NO_BLOCK;
const u32 ATTR = 0; // any value but 0xFFFFFFFF puts the image data at the partition's end

typedef std::vector<u8> Bytes;

struct Slot {
    u32 start, end, length, attribute;
};

// Up to 16 partitions with their attributes and the version; the others unused.
Settings Layout(const std::vector<Slot>& slots, u32 version = 0x1A5)
{
    Settings s;
    for (u32 i = 0; i < 16; i++) {
        const Slot p = i < slots.size() ? slots[i] : Slot{N, N, N, N};
        const std::string n = "QMP Partition " + std::to_string(i + 1);
        s.push_back({n + " Start", p.start});
        s.push_back({n + " End", p.end});
        s.push_back({n + " Length", p.length});
        s.push_back({n + " Attribute", p.attribute});
    }
    s.push_back({"Version Number", version});
    return s;
}

// Partition 1 at 0-9 with six image blocks at its start, partition 2 at 10-1023 with 100 at
// its end (924-1023).
const Settings kLayout = Layout({{0, 9, 6, N}, {10, 1023, 100, ATTR}});

struct StoRig : BbtRig {
    BBMgr_NewSTO* Scheme() { return dynamic_cast<BBMgr_NewSTO*>(scheme); }

    // One detection: candidate i of DUT d reads pages.at({d, i}) or, without one, erased bytes.
    bool Search(const std::map<std::pair<int, int>, Bytes>& pages, u8* info)
    {
        scheme->BB_InitialHandleBBMark();
        const int count = scheme->BB_TableGetNumPages();
        EXPECT_EQ(count, 20);
        for (int index = 0; index < count; index++) {
            int block = -1, page = -1;
            EXPECT_TRUE(scheme->BB_TableQueryPage(index, block, page));
            EXPECT_EQ(block, 1023 - index);
            EXPECT_EQ(page, 0);
            std::vector<std::vector<u16>> held(4, std::vector<u16>(PAGE_BYTES, 0xFF));
            u16* p[4];
            for (int d = 0; d < 4; d++) {
                const auto it = pages.find({d, index});
                if (it != pages.end())
                    held[d] = std::vector<u16>(it->second.begin(), it->second.end());
                p[d] = held[d].data();
            }
            EXPECT_TRUE(scheme->BB_TableAnalyzeResult(index, p));
        }
        int block = 0, page = 0;
        EXPECT_FALSE(scheme->BB_TableQueryPage(count, block, page));
        return scheme->BB_GetBadBlockInfo(info);
    }
};

// --- Placement ------------------------------------------------------------------------------

BlockList Plus(BlockList a, const BlockList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PlaceCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    std::vector<Place> places;
    u8 failed;
    std::vector<std::string> lines;
};

BBT_ROW_NAMED(PlaceCase)

struct StoPlaces : StoRig, ::testing::WithParamInterface<PlaceCase> {};

TEST_P(StoPlaces, MapsAndRejections)
{
    const PlaceCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::vector<u32> map = Map(d);
        for (const Place& p : c.places)
            EXPECT_EQ(map[p.logical], p.phys[d]) << "logical " << p.logical;
    }
    EXPECT_EQ(RejectedDuts(), c.failed);
    EXPECT_EQ(SchemeLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Sto, StoPlaces,
    ::testing::Values(
        PlaceCase{"NoBadBlocks", kLayout, {}, {{0, {0, 0, 0, 0}}, {924, {924, 924, 924, 924}}, {1023, {1023, 1023, 1023, 1023}}},
                  0, {}},
        // From the End down: a bad last block moves every block one down, a run of bad blocks
        // is passed as a whole; the partition at its start skips upward.
        PlaceCase{"EndAlignedFromTheTopDown",
                  kLayout,
                  {{1023}, {1000, 1001, 1002}, {3}, {924, 1023}},
                  {{1023, {1022, 1023, 1023, 1022}},
                   {1022, {1021, 1022, 1022, 1021}},
                   {1003, {1002, 1003, 1003, 1002}},
                   {1002, {1001, 999, 1002, 1001}},
                   {924, {923, 921, 924, 922}},
                   {3, {3, 3, 4, 3}}},
                  0,
                  {}},
        PlaceCase{"AShortPartitionFailsItsSocket",
                  kLayout,
                  {{}, {}, {}, {1, 2, 3, 4, 5}},
                  {{1, {1, 1, 1, 6}}},
                  0x8,
                  {"Not enough blocks in partition 0 on SKT 1 \n"}},
        // The last partition's image data at its start: a bad block in it pushes the table
        // block off the device's end.
        PlaceCase{"ATableBlockWithoutAGoodBlockFailsItsSocket",
                  Layout({{0, 9, 6, N}, {10, 1023, 100, N}}),
                  {{500}, {}, {}, {}},
                  {{109, {109, 109, 109, 109}}, {1022, {1023, 1022, 1022, 1022}}, {1023, {N, 1023, 1023, 1023}}},
                  0x1,
                  {"Skt4: no good block left for BB table block 1023"}},
        // Partition 1's spare blocks all bad: its last image block lands on 1021, below the
        // tables, until a bad last block moves the mirror down onto it.
        PlaceCase{"AFullPartitionBelowTheTablesPasses",
                  Layout({{0, 1021, 1010, N}, {1022, 1023, 1, ATTR}}),
                  {{}, {}, bbm::BbmRig::Range(100, 12), {}},
                  {{1009, {1009, 1009, 1021, 1009}}, {1022, {1022, 1022, 1022, 1022}}},
                  0x0,
                  {}},
        PlaceCase{"ATableBlockOnAnImageBlocksPlaceFailsItsSocket",
                  Layout({{0, 1021, 1010, N}, {1022, 1023, 1, ATTR}}),
                  {{}, {}, Plus(bbm::BbmRig::Range(100, 12), {1023}), {}},
                  {{1009, {1009, 1009, 1021, 1009}}, {1022, {1022, 1022, 1021, 1022}}, {1023, {1023, 1023, 1022, 1023}}},
                  0x4,
                  {"Skt2: BB table block 1021 also holds image block 1009"}}),
    RowName<PlaceCase>);

struct SelectCase {
    const char* name;
    Settings settings;
    std::vector<mpf::Span> deselected;
};

BBT_ROW_NAMED(SelectCase)

struct StoSelection : StoRig, ::testing::WithParamInterface<SelectCase> {};

TEST_P(StoSelection, DeselectsAroundTheImageData)
{
    const SelectCase& c = GetParam();
    host.SelectRange(1, 1022, 2, false); // the table blocks are selected again
    ASSERT_NE(Start(ID, c.settings), nullptr);
    EXPECT_EQ(Deselected(), Blocks(c.deselected));
}

// Fifteen partitions of five image blocks in ten, then partition 16 at 900-1023.
Settings Sixteen(u32 attribute)
{
    std::vector<Slot> slots;
    for (u32 i = 0; i < 15; i++)
        slots.push_back({10 * i, 10 * i + 9, 5, N});
    slots.push_back({900, 1023, 100, attribute});
    return Layout(slots);
}

// The gaps of the fifteen, then up to partition 16's image data; the `tail` blocks after it
// but the two table blocks.
std::vector<mpf::Span> SixteenGaps(u32 last, u32 tail = 0)
{
    std::vector<mpf::Span> gaps;
    for (u32 i = 0; i < 14; i++)
        gaps.push_back({10 * i + 5, 5});
    gaps.push_back({145, last});
    if (tail)
        gaps.push_back({1024 - tail, tail - 2});
    return gaps;
}

INSTANTIATE_TEST_SUITE_P(
    Sto, StoSelection,
    ::testing::Values(SelectCase{"EndAlignedData", kLayout, {{6, 918}}},
                      SelectCase{"Partition16AtItsEnd", Sixteen(ATTR), SixteenGaps(779)},
                      // Without an attribute partition 16 holds 900-999; 1000-1021 go, the table
                      // blocks stay.
                      SelectCase{"Partition16AtItsStart", Sixteen(N), SixteenGaps(755, 24)}),
    RowName<SelectCase>);

// --- Table pages ----------------------------------------------------------------------------

TEST_F(StoRig, TablePagesByteForByte)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    BlockList lists[4] = {{2, 5}, {}, {7, 600, 1023}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    EXPECT_EQ(RejectedDuts(), 0);
    bbm::ImageWindow w(2 * BLOCK_BYTES, 1022 * BLOCK_BYTES);
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    for (u32 block : {1023u, 1022u}) {
        SCOPED_TRACE("block " + std::to_string(block));
        const HandedPage h = Page(w, block, 0);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(h.Bytes(d), newsto::Expected(block == 1023, lists[d], 0xA5)) << "DUT " << d;
        const Bytes first = h.Bytes(0);
        EXPECT_EQ(first[2048 + 8], block == 1023 ? 'B' : '1');
        EXPECT_EQ(first[2048 + 12], 0xA5);
        for (u32 page : {1u, 63u}) {
            const HandedPage later = Page(w, block, page);
            EXPECT_EQ(later.mode, BadBlockMgr::DATA_MODE_GANG);
            for (int d = 0; d < 4; d++)
                EXPECT_TRUE(later.Null(d)) << "page " << page;
        }
    }
    // A DUT out of the job keeps the image's page.
    SetDutsInJob(0x7);
    const HandedPage h = Page(w, 1023, 0);
    EXPECT_EQ(h.data[3], w.At(static_cast<u64>(1023) * BLOCK_BYTES));
}

// Bad blocks 0 and 5 (block 0 would fail its socket in the base's check, so the table is built
// straight from the list): the table bytes and sector 0's code.
TEST_F(StoRig, TheSectorCodesOfBlocks0And5)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    bbm::ImageWindow w(2 * BLOCK_BYTES, 1022 * BLOCK_BYTES);
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    for (const BlockList& bad : {BlockList{0, 5}, BlockList{0}}) {
        scheme->NewDevicesNotify();
        for (u32 b : bad)
            scheme->ReportBadBlock(0x1, b);
        Scheme()->CreateBBT();
        const Bytes page = Page(w, 1023, 0).Bytes(0);
        EXPECT_EQ(page, newsto::Expected(true, bad));
        EXPECT_EQ(page[0], 0xFE);
        EXPECT_EQ(page[1], bad.size() == 2 ? 0xFB : 0xFF);
        EXPECT_EQ(Bytes(page.begin() + 2050, page.begin() + 2053),
                  bad.size() == 2 ? (Bytes{0xFC, 0xFF, 0xCF}) : (Bytes{0xAA, 0xAA, 0xAA}));
        for (u32 k = 1; k < 4; k++)
            EXPECT_EQ(Bytes(page.begin() + 2050 + 16 * k, page.begin() + 2053 + 16 * k), (Bytes{0xFF, 0xFF, 0xFF}));
    }
}

TEST_F(StoRig, ImageDataInATableBlockEndsTheProgramPass)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    BlockList lists[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    bbm::ImageWindow w(2 * BLOCK_BYTES, 1022 * BLOCK_BYTES);
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    host.SetOperation(3);
    w.bytes[BLOCK_BYTES + 4 * PAGE_BYTES] = 0x12;
    const sim::HostError e = RaisedBy([&] { Page(w, 1023, 4); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "Image block 1023 page 4 holds data where the BB table block's erased pages goes");
    const sim::HostError past = RaisedBy([&] { Page(w, 1023, 64); });
    EXPECT_EQ(past.code, 40u) << past.text;
}

TEST_F(StoRig, PreProgramsTheMainThenTheMirrorTable)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    BlockList lists[4] = {{1023}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    EXPECT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    u32 phys[4] = {};
    EXPECT_EQ(scheme->GetPreProgBlock(0, phys), 1023u);
    EXPECT_EQ(phys[0], 1022u);
    EXPECT_EQ(phys[1], 1023u);
    EXPECT_EQ(scheme->GetPreProgBlock(1, phys), 1022u);
    EXPECT_EQ(phys[0], 1021u);
    EXPECT_EQ(scheme->GetPreProgBlock(2, phys), BadBlockMgr::NO_PRE_PROG_BLOCK);
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"PreProgram (BB-table) Block # 1023 ",
                                                       "PreProgram (BB-table) Block # 1022 "}));
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    ASSERT_NE(scheme->GetSpecialBBmark(), nullptr);
    EXPECT_EQ(scheme->GetSpecialBBmark()[0], BadBlockMgr::MARK_LOW_BYTE_AND);
}

// --- Table search ---------------------------------------------------------------------------

TEST_F(StoRig, TheTablesGiveTheBadBlocks)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    // DUT 0's mirror at block 1023 names block 7 bad; pairs 00 (8) and 01 (9) are good.
    Bytes mirror = newsto::Expected(false, {7});
    mirror[2] = static_cast<u8>(mirror[2] & 0xF0);
    mirror[2] = static_cast<u8>(mirror[2] | 0x04);
    const std::map<std::pair<int, int>, Bytes> pages = {{{0, 0}, mirror},
                                                        {{1, 1}, newsto::Expected(true, {600})},
                                                        {{2, 0}, newsto::Expected(true, {})},
                                                        {{3, 5}, newsto::Expected(false, {1, 1023})}};
    std::vector<u8> info(1024, 0xEE);
    EXPECT_TRUE(Search(pages, info.data()));
    std::vector<u8> expected(1024, 0);
    expected[7] = 0x1;
    expected[600] = 0x2;
    expected[1] = 0x8;
    expected[1023] = 0x8;
    EXPECT_EQ(info, expected);
    EXPECT_TRUE(host.Failures().empty());
}

TEST_F(StoRig, ASocketWithoutATableAmongSocketsWithOneFails)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    std::vector<u8> info(1024, 0);
    EXPECT_TRUE(Search({{{1, 2}, newsto::Expected(true, {9})}}, info.data()));
    EXPECT_EQ(info[9], 0x2);
    ASSERT_EQ(host.Failures().size(), 3u);
    for (const sim::FailureReport& f : host.Failures()) {
        EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_READ);
        EXPECT_EQ(f.address, 0x4242u);
        EXPECT_EQ(f.data, 1u);
        EXPECT_NE(f.dutMask, 0x2);
    }
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>(3, "Fresh and Reprogram devices are mixed 2")));
}

TEST_F(StoRig, NoTableAnywhereLeavesTheMakersMarks)
{
    ASSERT_NE(Start(ID, kLayout), nullptr);
    Bytes noSignature = newsto::Expected(true, {9});
    noSignature[2048 + 8] = 'X';
    std::vector<u8> info(1024, 0);
    EXPECT_FALSE(Search({{{0, 0}, noSignature}}, info.data()));
    EXPECT_TRUE(host.Failures().empty());
    EXPECT_FALSE(scheme->BB_TableAnalyzeResult(20, nullptr));
}

// --- Refusals -------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Settings settings;
    std::vector<std::string> removed;
    u32 devBlocks, pageWords, spareWords;
    u8 width;
    u64 failAlloc;
    u32 code;
    std::string message;
};

BBT_ROW_NAMED(RefusalCase)

struct StoRefusals : StoRig, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StoRefusals, InitializeRefuses)
{
    const RefusalCase& c = GetParam();
    Apply(c.settings);
    for (const std::string& r : c.removed)
        host.RemoveSetting(r);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(1024, 20, c.pageWords, c.spareWords, c.width);
    p.dev_blocks = c.devBlocks;
    const sim::HostError e = RaisedAtInitialize(ID, p, c.failAlloc);
    EXPECT_EQ(e.code, c.code) << e.text;
    EXPECT_EQ(e.file, "BBMgr_NewSTO.cpp") << e.text;
    EXPECT_EQ(e.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sto, StoRefusals,
    ::testing::Values(
        RefusalCase{"WithoutPartitions", {}, {}, 1024, 2048, 64, 8, 0, 553, "Missing parameter: QMP Partition 1 Start"},
        RefusalCase{"WithoutAnAttribute", kLayout, {"QMP Partition 2 Attribute"}, 1024, 2048, 64, 8, 0, 553,
                    "Missing parameter: QMP Partition 2 Attribute"},
        RefusalCase{"WithoutTheVersion", kLayout, {"Version Number"}, 1024, 2048, 64, 8, 0, 553,
                    "Missing parameter: Version Number"},
        RefusalCase{"EndPastTheDevice", Layout({{0, 1024, 6, N}}), {}, 1024, 2048, 64, 8, 0, 553,
                    "Partition End Address exceeds device size."},
        RefusalCase{"TableBlocksOutsideThePartitions", Layout({{0, 1021, 6, N}}), {}, 1024, 2048, 64, 8, 0, 553,
                    "The BB table blocks 1022 and 1023 lie outside every partition"},
        RefusalCase{"SixteenBitBus", kLayout, {}, 1024, 1024, 32, 16, 0, 553, "16 bit width is not supported!"},
        RefusalCase{"AnotherPageSize", kLayout, {}, 1024, 1024, 32, 8, 0, 553, "Page Size is not supported"},
        RefusalCase{"MoreBlocksThanTheTableHolds", kLayout, {}, 4096, 512, 16, 8, 0, 553,
                    "NewSTO MP With BBT needs 2 to 2048 blocks and 13 spare bytes, not 4096 blocks and 16 spare bytes"},
        RefusalCase{"AMarkOffsetPastThePattern",
                    kLayout + Settings{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, {}, 1024, 2048,
                    64, 8, 0, 553, "Unexpected setting for Bad Block Marker Offset"}),
    RowName<RefusalCase>);

// Every host allocation of Initialize may fail: the bad-block info array is the assertion, the
// others "No Enough memory allocated", the pattern the shared refusal; what was taken goes back.
TEST_F(StoRig, FailedAllocationsAreRefused)
{
    Apply(kLayout);
    for (u64 n = 1;; n++) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        scheme = Build(ID, Params());
        ASSERT_NE(scheme, nullptr);
        host.Memory().FailAtCall(n);
        bool raised = false;
        try {
            scheme->Initialize();
        } catch (const sim::HostError& e) {
            raised = true;
            const bool known = e.message == "assert failed: m_BadBlockInfo_p" ||
                               e.message == "No Enough memory allocated\n" ||
                               e.message.rfind("No enough memory for ", 0) == 0;
            EXPECT_TRUE(known) << e.text;
        }
        host.Memory().ClearFaults();
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
        if (!raised)
            break;
        ASSERT_LT(n, 20u);
    }
}

} // namespace
} // namespace bbt
