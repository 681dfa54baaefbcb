// The SG table schemes 227, 244, 272, 303, 309, 314 and 319: each logical block's place per
// socket, the table blocks, the host's selection and the sockets failed, from the bad-block
// lists and the settings; the table pages handed out; the table search of the read-back
// schemes; and what Initialize refuses.
#include "BbtRig.h"
#include "bbt/Bch1kPageLayout.h"
#include "TwoBitTablePage.h"
#include "bbt/SgBbtMgr.h"

#include <cstring>

namespace bbt {
namespace {

using mpf::Part;
using mpf::Parts16;
using mpf::Span;

// Sixteen partitions with their attributes, and "Hardware ECC" for the first generation.
Settings Sg(u32 id, const std::vector<Part>& parts, u32 hwEcc = 0)
{
    Settings s = id == 227 ? Settings{} : Parts16(parts);
    for (u32 n = 1; id != 227 && n <= 16; n++)
        s.push_back({"QMP Partition " + std::to_string(n) + " Attribute", 0});
    if (id == 227 || id == 244)
        s.push_back({"Hardware ECC", hwEcc});
    return s;
}

const std::vector<Part> kTwo = {{0, 9, 6}, {10, 19, 6}};

struct PlaceRow {
    const char* name;
    u32 id;
    std::vector<Part> parts;
    BlockList bad[4];
    std::vector<Place> places;
    u8 failed;
    std::vector<std::string> lines;
};
BBT_ROW_NAMED(PlaceRow)

struct SgPlaces : BbtRig, ::testing::WithParamInterface<PlaceRow> {};

TEST_P(SgPlaces, EachLogicalBlockGoesToItsPlace)
{
    const PlaceRow& r = GetParam();
    ASSERT_NE(Start(r.id, Sg(r.id, r.parts)), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, r.bad));
    ExpectPlaces(r.places);
    EXPECT_EQ(RejectedDuts(), r.failed);
    ExpectSchemeLinesHold(r.lines);
    const std::vector<std::string> lines = SchemeLines();
    if (r.lines.empty()) {
        for (const std::string& l : lines)
            EXPECT_EQ(l.rfind("ECC config for BBT", 0), 0u) << l;
    }
}

const u32 N = NO_BLOCK;

INSTANTIATE_TEST_SUITE_P(
    Rows, SgPlaces,
    ::testing::Values(
        PlaceRow{"272 partitions and table blocks",
                 272,
                 kTwo,
                 {{}, {3}, {12, 1023}, {1022, 1023}},
                 {{0, {0, 0, 0, 0}},
                  {3, {3, 4, 3, 3}},
                  {5, {5, 6, 5, 5}},
                  {11, {11, 11, 11, 11}},
                  {12, {12, 12, 13, 12}},
                  {1023, {1023, 1023, 1022, 1021}},
                  {1022, {1022, 1022, 1021, 1020}},
                  {20, {N, N, N, N}}},
                 0,
                 {}},
        // Size - Length bad blocks pass; one more fails the socket, and it is mapped all the same.
        PlaceRow{"303 a partition one block short",
                 303,
                 kTwo,
                 {{}, {2, 3, 4, 5}, {1, 2, 3, 4, 5}, {}},
                 {{0, {0, 0, 0, 0}}, {1, {1, 1, 6, 1}}, {5, {5, 9, 10, 5}}},
                 0x4,
                 {"Not enough blocks in partition 0 on DUT2 \n"}},
        // Logical blocks 1004 .. 1021 have no place: the device's last 20 blocks hold the skip's
        // room and the table.
        PlaceRow{"227 whole device",
                 227,
                 {},
                 {{}, {0x10}, {3, 1023}, {}},
                 {{0, {0, 0, 0, 0}},
                  {16, {16, 17, 17, 16}},
                  {1003, {1003, 1004, 1004, 1003}},
                  {1004, {N, N, N, N}},
                  {1021, {N, N, N, N}},
                  {1023, {1023, 1023, 1022, 1023}}},
                 0,
                 {}},
        PlaceRow{"244 partitions and table blocks",
                 244,
                 kTwo,
                 {{}, {3}, {}, {1023}},
                 {{3, {3, 4, 3, 3}}, {1023, {1023, 1023, 1023, 1022}}, {1022, {1022, 1022, 1022, 1021}}},
                 0,
                 {}},
        PlaceRow{"309 table block places, no table",
                 309,
                 kTwo,
                 {{}, {}, {1023}, {}},
                 {{1023, {1023, 1023, 1022, 1023}}, {1022, {1022, 1022, 1021, 1022}}},
                 0,
                 {}},
        PlaceRow{"314 partitions only",
                 314,
                 kTwo,
                 {{}, {3}, {}, {}},
                 {{3, {3, 4, 3, 3}}, {1023, {N, N, N, N}}, {1022, {N, N, N, N}}},
                 0,
                 {}},
        // An image block whose place is a table block fails its socket.
        PlaceRow{"272 an image block on a table block",
                 272,
                 {{0, 9, 6}, {1000, 1023, 22}},
                 {{}, {1005}, {}, {}},
                 {{1021, {1021, 1022, 1021, 1021}}, {1022, {1022, 1022, 1022, 1022}}},
                 0x2,
                 {"Skt3: BB table block 1022 also holds image block 1021"}},
        // Partition 1 = 0 .. 9: bad 3 and 9 leave runs of 3, 5 and 0 good blocks; bad 2 and 9
        // leave 3 .. 8; no bad block passes whatever the partition's length.
        PlaceRow{"319 bootloader runs",
                 319,
                 kTwo,
                 {{3, 9}, {2, 9}, {}, {}},
                 {{0, {0, 0, 0, 0}}},
                 0x1,
                 {"Bootloader partition don't have six contiguous good blocks!"}},
        PlaceRow{"319 short bootloader partition without bad blocks",
                 319,
                 {{0, 3, 2}, {10, 19, 6}},
                 {{}, {}, {12}, {}},
                 {{1, {1, 1, 1, 1}}},
                 0,
                 {}},
        PlaceRow{"319 three bad blocks in the table area",
                 319,
                 kTwo,
                 {{}, {1020, 1021, 1023}, {1021, 1022}, {}},
                 {{1023, {1023, 1022, 1023, 1023}}, {1022, {1022, 1019, 1020, 1022}}},
                 0x2,
                 {"Reject NAND as more than 2 blocks are bad among blocks 4092-4095, for BBT!"}}),
    RowTestName<PlaceRow>);

struct SelectRow {
    const char* name;
    u32 id;
    std::vector<Part> parts;
    std::vector<Span> selected;
};
BBT_ROW_NAMED(SelectRow)

struct SgSelection : BbtRig, ::testing::WithParamInterface<SelectRow> {};

TEST_P(SgSelection, TheHostSelectsThePartitionsImageBlocksAndTheTableBlocks)
{
    const SelectRow& r = GetParam();
    ASSERT_NE(Start(r.id, Sg(r.id, r.parts)), nullptr);
    EXPECT_EQ(Selected(), Blocks(r.selected));
}

INSTANTIATE_TEST_SUITE_P(Rows, SgSelection,
                         ::testing::Values(SelectRow{"272", 272, kTwo, {{0, 6}, {10, 6}, {1022, 2}}},
                                           SelectRow{"303 a gap below the first", 303, {{4, 9, 3}, {10, 19, 6}},
                                                     {{4, 3}, {10, 6}, {1022, 2}}},
                                           SelectRow{"244", 244, kTwo, {{0, 6}, {10, 6}, {1022, 2}}},
                                           SelectRow{"309", 309, kTwo, {{0, 6}, {10, 6}}},
                                           SelectRow{"314", 314, kTwo, {{0, 6}, {10, 6}}},
                                           SelectRow{"319", 319, kTwo, {{0, 6}, {10, 6}, {1022, 2}}},
                                           SelectRow{"227", 227, {}, {{0, 1024}}}),
                         RowTestName<SelectRow>);

// What the table blocks' pages are on each socket.
struct SgPages : BbtRig {
    // The image's last two blocks, as the window of a pass over the table blocks has them.
    bbm::ImageWindow w = bbm::ImageWindow(2 * BLOCK_BYTES, 1022 * BLOCK_BYTES);
};

TEST_F(SgPages, TablePagesPerSocketAndImageData)
{
    const BlockList bad[4] = {{}, {5}, {1023}, {}};
    struct {
        u32 id;
        u32 tablePages;
    } rows[] = {{272, 4}, {303, 2}, {227, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_NE(Start(r.id, Sg(r.id, kTwo, 1)), nullptr);
        PowerUpReports(scheme, bad);
        for (u32 block : {1023u, 1022u})
            for (u32 p = 0; p < r.tablePages + 1; p++) {
                const HandedPage h = Page(w, block, p);
                if (p == r.tablePages) {
                    EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_GANG);
                    EXPECT_EQ(h.Bytes(0), ImagePage(w, block, p));
                    continue;
                }
                EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
                const std::vector<u8> page = h.Bytes(1);
                if (p % 2 == 0) {
                    EXPECT_EQ(page[0], 0x42);
                    EXPECT_EQ(page[8], 1023 - block);
                    EXPECT_EQ(page[16], 1);
                } else {
                    EXPECT_EQ(page[1], 0xF3); // block 5 bad
                    EXPECT_EQ(h.Bytes(2)[255], 0x3F);
                }
                if (r.id == 227) { // "Hardware ECC" 1: no codes
                    EXPECT_EQ(std::vector<u8>(page.begin() + 2048, page.end()), std::vector<u8>(64, 0xFF));
                } else {
                    EXPECT_TRUE(Bch1kPageLayout::Intact(page.data()));
                }
            }
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// Image data where the table goes ends the program pass with error 41; erased bytes lose
// nothing.
TEST_F(SgPages, ImageDataUnderTheTableIsRefused)
{
    ASSERT_NE(Start(272, Sg(272, kTwo)), nullptr);
    const BlockList none[4];
    PowerUpReports(scheme, none);
    host.SetOperation(3);
    const sim::HostError e = RaisedBy([&] { Page(w, 1023, 0); });
    EXPECT_EQ(e.code, 41u);
    EXPECT_EQ(e.message, "Image block 1023 page 0 holds data where the bad-block table goes");
    std::fill(w.bytes.begin(), w.bytes.end(), 0xFF);
    EXPECT_EQ(Page(w, 1023, 0).mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
}

// Per table page index, the page each DUT reads (empty: erased).
typedef std::vector<std::vector<std::vector<u8>>> Pages;
const std::vector<u8> E;

// The read-back's table search on pages as the algorithm reads them: one 16-bit word per byte.
struct SgReadBack : BbtRig {
    std::vector<u16> Words(const std::vector<u8>& page) { return std::vector<u16>(page.begin(), page.end()); }

    std::vector<u8> Header()
    {
        std::vector<u8> p(PAGE_BYTES, 0xFF);
        const u8 h[] = {0x42, 0x42, 0x54, 0x00};
        std::memcpy(p.data(), h, 4);
        GenEccReConstruct(p.data());
        return p;
    }
    std::vector<u8> Table(const BlockList& bad) { return TwoBitTablePage(bad); }
    // Feeds the pages per index and DUT (an empty page: erased) and hands back the info.
    bool Search(const Pages& byIndex, std::vector<u8>* info)
    {
        scheme->NewDevicesNotify();
        scheme->BB_InitialHandleBBMark();
        for (size_t i = 0; i < byIndex.size(); i++) {
            std::vector<u16> w[4];
            u16* pages[4];
            for (int d = 0; d < 4; d++) {
                w[d] = byIndex[i][d].empty() ? std::vector<u16>(PAGE_BYTES, 0xFF) : Words(byIndex[i][d]);
                pages[d] = w[d].data();
            }
            int block = 0, page = 0;
            EXPECT_TRUE(scheme->BB_TableQueryPage(static_cast<int>(i), block, page));
            if (!scheme->BB_TableAnalyzeResult(static_cast<int>(i), pages))
                return false;
        }
        info->assign(1024, 0xAA);
        return scheme->BB_GetBadBlockInfo(info->data());
    }
};

TEST_F(SgReadBack, TablesComeFromTheFirstRecognisedCopy)
{
    ASSERT_NE(Start(272, Sg(272, kTwo)), nullptr);
    SetDutsInJob(0x0F);
    EXPECT_EQ(scheme->BB_QueryStyle(), 2);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 4);
    int block = 0, page = 0;
    EXPECT_TRUE(scheme->BB_TableQueryPage(2, block, page));
    EXPECT_EQ(block, 1022);
    EXPECT_EQ(page, 0);
    EXPECT_FALSE(scheme->BB_TableQueryPage(4, block, page));

    const std::vector<u8> h = Header(), damaged(PAGE_BYTES, 0x00);
    // DUT 0: BBT0 whole, listing 7 and its own block 1023 (ignored); DUT 1: BBT0's header damaged,
    // BBT1 whole; DUT 2: BBT0's table page fails its parity, BBT1 is taken; DUT 3: 1023 bad
    // (BBT0 and BBT1 in 1022 and 1021), its table read from 1022 names 1023 bad.
    std::vector<u8> bent = Table({9});
    bent[9 / 4] = 0xFF;
    const Pages pages = {
        {h, damaged, h, E},
        {Table({7, 1023}), E, bent, E},
        {h, h, h, h},
        {Table({8}), Table({5}), Table({9}), Table({1023, 12})},
    };
    std::vector<u8> info;
    ASSERT_TRUE(Search(pages, &info));
    EXPECT_EQ(info[7], 0x1);
    EXPECT_EQ(info[5], 0x2);
    EXPECT_EQ(info[9], 0x4);
    EXPECT_EQ(info[12], 0x8);
    EXPECT_EQ(info[1023], 0x8);
    EXPECT_EQ(info[8], 0x0);
    EXPECT_EQ(info[1022], 0x0);
    EXPECT_TRUE(host.Failures().empty());
    EXPECT_NE(host.EventText().find("Skt2: bad-block table in block 1023 fails its check code"), std::string::npos);

    // No table anywhere: the algorithm falls back; a socket without one among others fails.
    const Pages fresh = {{E, E, E, E}, {E, E, E, E}};
    EXPECT_FALSE(Search(fresh, &info));
    const Pages mixed = {{h, h, h, E}, {Table({}), Table({}), Table({}), E}, {E, E, E, E}, {E, E, E, E}};
    ASSERT_TRUE(Search(mixed, &info));
    EXPECT_NE(host.EventText().find("Fresh and Reprogram devices are mixed 1"), std::string::npos);
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x8);
    EXPECT_EQ(host.Failures()[0].address, 0x4242u);
}

TEST_F(SgReadBack, StmTablesTakeEveryEntryAfterAnySignature)
{
    ASSERT_NE(Start(319, Sg(319, kTwo)), nullptr);
    SetDutsInJob(0x0F);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 8);
    int block = 0, page = 0;
    EXPECT_TRUE(scheme->BB_TableQueryPage(6, block, page));
    EXPECT_EQ(block, 1020);
    EXPECT_EQ(page, 63);
    EXPECT_TRUE(scheme->BB_TableQueryPage(3, block, page));
    EXPECT_EQ(block, 1022);
    EXPECT_EQ(page, 0);
    EXPECT_FALSE(scheme->BB_TableQueryPage(8, block, page));

    std::vector<u8> primary(PAGE_BYTES, 0xFF), mirror(PAGE_BYTES, 0xFF);
    std::memcpy(primary.data(), "Bbt0", 4);
    std::memcpy(mirror.data(), "1tbB", 4);
    // DUT 0: primary at 1023 listing 1021 and 1023; DUT 1: only a mirror, one block lower.
    const Pages pages = {
        {primary, E, primary, primary},
        {Table({1021, 1023}), E, Table({4}), Table({6})},
        {E, mirror, E, E},
        {E, Table({1020}), E, E},
    };
    std::vector<u8> info;
    ASSERT_TRUE(Search(pages, &info));
    EXPECT_EQ(info[1021], 0x1);
    EXPECT_EQ(info[1023], 0x1);
    EXPECT_EQ(info[1020], 0x2);
    EXPECT_EQ(info[4], 0x4);
    EXPECT_EQ(info[6], 0x8);
    EXPECT_TRUE(host.Failures().empty());
}

struct Refusal {
    const char* name;
    u32 id;
    Settings settings;
    BadBlockMgr::BB_SCHEME_PARAMS (*params)(BbtRig&);
    u32 workSpace;
    u32 code;
    std::string message;
};
BBT_ROW_NAMED(Refusal)

BadBlockMgr::BB_SCHEME_PARAMS Plain(BbtRig& r) { return r.Params(); }
BadBlockMgr::BB_SCHEME_PARAMS SmallPages(BbtRig& r) { return r.Params(1024, 20, 512, 16); }
BadBlockMgr::BB_SCHEME_PARAMS TinyPages(BbtRig& r) { return r.Params(1024, 20, 128, 4); }

Settings Without(Settings s, const std::string& name)
{
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->first == name) {
            s.erase(it);
            break;
        }
    return s;
}

struct SgRefusals : BbtRig, ::testing::WithParamInterface<Refusal> {};

TEST_P(SgRefusals, InitializeRefuses)
{
    const Refusal& r = GetParam();
    if (r.workSpace)
        host.SetWorkSpaceSize(r.workSpace);
    const sim::HostError e = RaisedBy([&] { Start(r.id, r.settings, r.params(*this)); });
    EXPECT_EQ(e.code, r.code) << e.text;
    EXPECT_EQ(e.message, r.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SgRefusals,
    ::testing::Values(
        Refusal{"272 without partitions", 272, {}, Plain, 0, 553, "Missing parameter: QMP Partition 1 Start"},
        Refusal{"303 without an attribute", 303, Without(Sg(303, kTwo), "QMP Partition 2 Attribute"), Plain, 0, 553,
                "Missing parameter: QMP Partition 2 Attribute"},
        Refusal{"227 without Hardware ECC", 227, {}, Plain, 0, 553, "Missing parameter: Hardware ECC"},
        Refusal{"272 partition 1 unused", 272, Sg(272, {{NO_BLOCK, NO_BLOCK, NO_BLOCK}, {10, 19, 6}}), Plain, 0, 553,
                Unexpected("QMP Partition 2 Start")},
        Refusal{"319 overlapping partitions", 319, Sg(319, {{0, 9, 6}, {5, 19, 6}}), Plain, 0, 553,
                Unexpected("QMP Partition 2 Start")},
        Refusal{"244 backward partitions", 244, Sg(244, {{10, 19, 6}, {0, 9, 6}}), Plain, 0, 553,
                Unexpected("QMP Partition 2 Start")},
        Refusal{"309 End past the device", 309, Sg(309, {{0, 1025, 6}}), Plain, 0, 553,
                "Partition End Address exceeds device size."},
        Refusal{"272 pages of 512 words", 272, Sg(272, kTwo), SmallPages, 0, 553, "Not supported NAND GEOMETRY "},
        Refusal{"314 pages of 128 words", 314, Sg(314, kTwo), TinyPages, 0, 553,
                "Current only support BBT 1 page,Device block is 1024, page main area size is 128\n"},
        Refusal{"319 pages of 512 words", 319, Sg(319, kTwo), SmallPages, 0, 553,
                "The bad-block table pages need pages of 2048 + 64 bytes"},
        Refusal{"272 work space", 272, Sg(272, kTwo), Plain, 0x8000, 545,
                "Work Space not large enough, check Database !!!"},
        Refusal{"244 work space", 244, Sg(244, kTwo, 3), Plain, 0x8000, 545,
                "ECC config for BBT 3 \nWork Space not large enough, check Database !!!"},
        Refusal{"319 work space", 319, Sg(319, kTwo), Plain, 0x8400, 545,
                "Work Space not large enough, check Database !!!"}),
    RowTestName<Refusal>);

// End at the device's block count passes Initialize and fails the map's assertion.
TEST_F(SgRefusals, EndAtTheDeviceEndFailsTheAssertion)
{
    ASSERT_NE(Start(272, Sg(272, {{0, 1024, 6}})), nullptr);
    const BlockList none[4];
    const sim::HostError e = RaisedBy([&] { PowerUpReports(scheme, none); });
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.message, "assert failed: endPart<m_dev_blocks");
}

// Every allocation Initialize makes may fail, and what it took goes back with the scheme.
TEST_F(SgRefusals, AllocationsRefused)
{
    AllocationFailuresRefused(227, Sg(227, {}));
    AllocationFailuresRefused(244, Sg(244, kTwo));
}

} // namespace
} // namespace bbt
