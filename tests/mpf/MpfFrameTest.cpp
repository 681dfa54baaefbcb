// The relocating partition frame beyond its layouts (FrameLayoutRows.h): what schemes 234, 257
// and 284 (and 220 and 252) refuse at Initialize, their mark pattern, the table partition without room, the table
// pages handed out per socket, the search for tables at power up with its bad blocks and its
// mixed sets, the listings and the debug levels, the pre-programmed block, the image blocks a
// bad block in place keeps out, 257's on-chip ECC and 284's boot partitions and signature.
#include "FrameRig.h"

#include <cstring>
#include <map>

namespace mpf {
namespace {

const u32 N = NO_BLOCK;

std::string FileOf(u32 id)
{
    return id == 234   ? "BBMgr_MPF_MECC.cpp"
           : id == 257 ? "BBMgr_MPF_IECC.cpp"
           : id == 220 ? "BBMgr_GMPF_NFC_IMX35_BBT.cpp"
           : id == 252 ? "BBMgr_GMPF_NFC_IMX25_BBT.cpp"
                       : "BBMgr_MPF_DaVinci.cpp";
}

// --- Refusals at Initialize -------------------------------------------------------------------

struct FrameError {
    std::string what;
    u32 id;
    Settings settings;
    std::vector<std::string> removed;
    u8 width;                    // 0: this device
    u32 pageWords, spareWords, devBlocks;
    std::string message;
};

void PrintTo(const FrameError& c, std::ostream* os) { *os << '"' << c.what << '"'; }

std::vector<FrameError> FrameErrors()
{
    std::vector<FrameError> rows;
    for (u32 id : {234u, 257u, 284u}) {
        const std::string at = std::to_string(id) + " ";
        const Settings two = Parts16({{0, 99, 50}, {1000, 1023, 10}});
        rows.push_back({at + "missing Start", id, two, {"QMP Partition 1 Start"}, 0, 0, 0, 0,
                        "Missing parameter: QMP Partition 1 Start"});
        rows.push_back({at + "missing Length", id, two, {"QMP Partition 16 Length"}, 0, 0, 0, 0,
                        "Missing parameter: QMP Partition 16 Length"});
        rows.push_back({at + "End at the device size", id, Parts16({{0, 1024, 50}}), {}, 0, 0, 0, 0,
                        "Partition End Address exceeds device size."});
        rows.push_back({at + "End below Start", id, Parts16({{100, 99, 0}}), {}, 0, 0, 0, 0,
                        "Partition Start address exceeds end address."});
        rows.push_back({at + "Length above the size", id, Parts16({{0, 9, 11}}), {}, 0, 0, 0, 0,
                        "Partition length exceeds partition size."});
        rows.push_back({at + "a partition starting at the End of the one before", id,
                        Parts16({{0, 99, 50}, {99, 1023, 10}}), {}, 0, 0, 0, 0, "Partition overlap."});
        rows.push_back({at + "a used slot after an unused one", id, Parts16({{0, 99, 50}, {N, N, N}, {1000, 1023, 10}}),
                        {}, 0, 0, 0, 0, "Partition overlap."});
        rows.push_back({at + "no partition used", id, Parts16({}), {}, 0, 0, 0, 0,
                        "Unexpected setting for QMP Partition 1 Start"});
        rows.push_back({at + "a used partition without an End", id, Parts16({{0, N, 50}}), {}, 0, 0, 0, 0,
                        "Unexpected setting for QMP Partition 1 End"});
        rows.push_back({at + "mark offset on the pattern's end", id,
                        two + Settings{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, {}, 0, 0, 0, 0,
                        "Unexpected setting for Bad Block Marker Offset"});
        rows.push_back({at + "32-bit bus", id, two, {}, 32, 512, 16, 1024, "device data width specified nither 16 nor 8!?"});
    }
    // The main table is the device's last block: a table partition ending lower would put it
    // into that partition's own last image block.
    rows.push_back({"234 a table partition short of the device's end", 234, Parts16({{0, 99, 50}, {1000, 1022, 10}}), {},
                    0, 0, 0, 0, "Unexpected setting for QMP Partition 2 End"});
    rows.push_back({"234 a table page on 528-byte pages", 234, Parts16({{0, 99, 50}, {1000, 1023, 10}}), {}, 8, 512, 16,
                    1024, "The BB table page needs pages of 1056 bytes or more"});
    rows.push_back({"234 a table of more than 4096 blocks", 234, Parts16({{0, 99, 50}, {8000, 8191, 10}}), {}, 8, 2048, 64,
                    8192, "The BB table page holds at most 4096 blocks"});
    // 220 and 252, with their own texts and the controller's page.
    const Settings two = Parts16({{0, 99, 50}, {1000, 1023, 10}});
    for (u32 id : {220u, 252u}) {
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "missing Start", id, two, {"QMP Partition 2 Start"}, 0, 0, 0, 0,
                        "Missing parameter: QMP Partition 2 Start"});
        rows.push_back({at + "End at the device size", id, Parts16({{0, 1024, 50}}), {}, 0, 0, 0, 0,
                        "Partition End Address exceeds device size."});
        rows.push_back({at + "overlap", id, Parts16({{0, 99, 50}, {99, 1023, 10}}), {}, 0, 0, 0, 0, "Partition overlap."});
        rows.push_back({at + "Length above the size", id, Parts16({{0, 9, 11}}), {}, 0, 0, 0, 0,
                        id == 252 ? "Partition length exceeds part size." : "Partition length exceeds partition size."});
        // The table's block is the device's last: a table partition ending lower would write
        // End .. End - 3 in place and leave the device without its table.
        rows.push_back({at + "a table partition short of the device's end", id, Parts16({{0, 99, 50}, {1000, 1022, 10}}),
                        {}, 0, 0, 0, 0, "Unexpected setting for QMP Partition 2 End"});
        rows.push_back({at + "a table page on 528-byte pages", id, two, {}, 8, 512, 16, 1024,
                        "The BB table page needs pages of 2048 + 64 bytes (four 528-byte chunks)"});
    }
    rows.push_back({"220 a table of more than 8192 blocks", 220, Parts16({{0, 99, 50}, {16000, 16383, 10}}), {}, 8, 2048,
                    64, 16384, "The BB table page holds at most 8192 blocks"});
    rows.push_back({"252 a table of more than 4096 blocks", 252, Parts16({{0, 99, 50}, {8000, 8191, 10}}), {}, 8, 2048, 64,
                    8192, "The BB table page holds at most 4096 blocks"});
    rows.push_back({"220 32-bit bus", 220, two, {}, 32, 512, 16, 1024, "device data width specified nither 16 nor 8!?"});
    rows.push_back({"252 32-bit bus", 252, two, {}, 32, 512, 16, 1024, "device data width specified niether 16 nor 8!?"});
    rows.push_back({"252 mark offset on the pattern's end", 252, two + Settings{{"Bad Block Marker Offset", 63}}, {}, 0, 0,
                    0, 0, "Unexpected setting for Bad Block Marker Offset"});
    return rows;
}

struct FrameRefusal : Frame, ::testing::WithParamInterface<FrameError> {};

TEST_P(FrameRefusal, RefusedAtInitialize)
{
    const FrameError& c = GetParam();
    Apply(c.settings);
    for (const std::string& r : c.removed)
        host.RemoveSetting(r);
    scheme = Build(c.id, c.width ? Geometry(c.width, c.pageWords, c.spareWords, c.devBlocks) : Params());
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, FileOf(c.id)) << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    Done();
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameRefusal, ::testing::ValuesIn(FrameErrors()),
                         [](const ::testing::TestParamInfo<FrameError>& i) { return testcommon::TestName(i.param.what); });

// The frame's tables fit a page of this device without a table: 234 keeping none, 257 and 284.
TEST_F(Frame, SmallPagesServeTheMembersWithoutATable)
{
    for (u32 id : {234u, 257u, 284u}) {
        SCOPED_TRACE(id);
        const Settings s = Parts16({{0, 99, 50}}) + Settings{{"BBT Enabled", 1}};
        ASSERT_NE(Start(id, s, Geometry(8, 512, 16)), nullptr);
        Done();
        Clear(s);
    }
}

// Every host allocation of Initialize may fail: each failure is the frame's own line, and what
// was taken before it goes back with the scheme.
TEST_F(Frame, AllocationFailuresRefused)
{
    for (u32 id : {234u, 257u, 284u, 220u, 252u}) {
        u64 allocations = 0;
        AllocationFailuresRefused(id, Three(), "Malloc is not successful.", &allocations);
        // 234, 220 and 252 take their four table pages and the detection's bytes besides the
        // maps and the pattern.
        EXPECT_EQ(allocations, id == 257 || id == 284 ? 5u : 10u) << id;
    }
}

// --- Mark pattern -----------------------------------------------------------------------------

struct FrameMarks {
    std::string what;
    Settings settings;
    u8 width;
    u32 pageWords, spareWords;
    std::map<u32, u16> marks; // the codes before the end, entry 63
};

void PrintTo(const FrameMarks& c, std::ostream* os) { *os << '"' << c.what << '"'; }

struct FramePattern : Frame, ::testing::WithParamInterface<FrameMarks> {};

TEST_P(FramePattern, CodesOfTheSixtyFourEntries)
{
    const FrameMarks& c = GetParam();
    ASSERT_NE(Start(234, Parts16({{0, 99, 50}}) + Settings{{"BBT Enabled", 1}} + c.settings,
                    Geometry(c.width, c.pageWords, c.spareWords)),
              nullptr);
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    const u16* pattern = scheme->GetSpecialBBmark();
    ASSERT_NE(pattern, nullptr);
    std::map<u32, u16> marks;
    for (u32 e = 0; e < 63; e++)
        if (pattern[e])
            marks[e] = pattern[e];
    EXPECT_EQ(pattern[63], 15);
    EXPECT_EQ(marks, c.marks);
}

const Settings kValid3 = {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}};

INSTANTIATE_TEST_SUITE_P(
    Frame, FramePattern,
    ::testing::Values(
        FrameMarks{"x8 large pages", {}, 8, 2048, 64, {{0, 3}}},
        FrameMarks{"x8 small pages, the sixth byte only", {}, 8, 512, 16, {{5, 3}}},
        FrameMarks{"x8 with the offset", kValid3, 8, 2048, 64, {{0, 3}, {3, 3}}},
        FrameMarks{"x8 offset not valid", {{"Bad Block Marker Offset", 3}}, 8, 2048, 64, {{0, 3}}},
        FrameMarks{"x16 large pages", {}, 16, 1024, 32, {{0, 1}}},
        FrameMarks{"x16 small pages", {}, 16, 256, 8, {{0, 1}, {5, 1}}},
        FrameMarks{"x16 with the offset", kValid3, 16, 1024, 32, {{0, 1}, {3, 1}}},
        FrameMarks{"x16 low byte", kValid3 + Settings{{"Bad Block Mark Masks", 1}}, 16, 256, 8, {{0, 3}, {3, 3}, {5, 3}}},
        FrameMarks{"x16 high byte", kValid3 + Settings{{"Bad Block Mark Masks", 2}}, 16, 1024, 32, {{0, 5}, {3, 5}}},
        FrameMarks{"x16 masks without the offset", {{"Bad Block Mark Masks", 2}}, 16, 1024, 32, {{0, 1}}}),
    [](const ::testing::TestParamInfo<FrameMarks>& i) { return testcommon::TestName(i.param.what); });

// --- Map checks that report more than a rejection ---------------------------------------------

// A table partition of one block cannot take both copies: every socket fails, its bad blocks
// in the partition as the report's address.
TEST_F(Frame, TablePartitionOfOneBlockFailsEverySocket)
{
    ASSERT_NE(Start(234, Parts16({{0, 99, 50}, {1023, 1023, 1}})), nullptr);
    host.ClearEventLog();
    const BlockList bad[4] = {{}, {1023}, {}, {}};
    EXPECT_TRUE(PowerUpReports(scheme, bad)); // no socket left
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Too many bad (0) blocks in partition 1 on DUT4",
                                                        "Not enough blocks in partition 1 on DUT3 \n",
                                                        "Too many bad (1) blocks in partition 1 on DUT3",
                                                        "Too many bad (0) blocks in partition 1 on DUT2",
                                                        "Too many bad (0) blocks in partition 1 on DUT1"}));
    std::vector<std::vector<u32>> reports;
    for (const sim::FailureReport& r : host.Failures())
        reports.push_back({static_cast<u32>(r.op), r.dutMask, r.address, r.data});
    EXPECT_EQ(reports, (std::vector<std::vector<u32>>{{6, 1, 0, 0x4444},
                                                       {6, 2, 0, 1},
                                                       {6, 2, 1, 0x4444},
                                                       {6, 4, 0, 0x4444},
                                                       {6, 8, 0, 0x4444}}));
}

// A block past the device is refused by the translation itself.
TEST_F(Frame, TranslationPastTheDeviceIsRefused)
{
    for (u32 id : {234u, 257u, 284u}) {
        ASSERT_NE(Start(id, Three()), nullptr);
        const BlockList none[4];
        EXPECT_FALSE(PowerUpReports(scheme, none));
        u32 phys[4];
        const sim::HostError e = bbm::RaisedBy([&] { scheme->BlockNumTranslate(1024, phys); });
        EXPECT_EQ(e.code, 552u);
        EXPECT_EQ(e.message, "Wrong Block # Passed In");
        Done();
    }
}

// --- Table pages ------------------------------------------------------------------------------

// Page 0 of the last two blocks: each socket's table from its own list, the code of each
// sector, the mirror's signature in the block before; a DUT out of the job keeps the image's
// page, and the other pages of the two blocks are the image's. (A device of 64 blocks.)
TEST_F(Frame, TablePagesPerSocket)
{
    ASSERT_NE(Start(234, Three64(), Small()), nullptr);
    SetDutsInJob(0x7);
    const BlockList bad[4] = {{}, {5, 7}, {3, 60}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image64();
    host.SetOperation(3);
    for (u32 block : {63u, 62u}) {
        SCOPED_TRACE(block);
        host.ClearEventLog();
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        EXPECT_EQ(data[3], ImagePage(block, 0)) << "a DUT out of the job keeps the image's page";
        for (int d = 0; d < 3; d++) {
            SCOPED_TRACE("DUT " + std::to_string(d));
            ASSERT_NE(data[d], nullptr);
            const Bytes got(data[d], data[d] + PAGE);
            const std::vector<u32> list(bad[d].begin(), bad[d].end());
            const Bytes want = frametable::Expected(block == 63, list);
            EXPECT_EQ(got, want);
        }
        // A socket without bad blocks.
        EXPECT_EQ(Bytes(data[0] + 512, data[0] + 523),
                  (block == 63 ? Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}
                               : Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_TRUE(Posted("PageDataGet Blk:" + std::to_string(block) + " P:0 S:2112 BBT-enabled? 0"));
        EXPECT_TRUE(Posted("Added BB-TABLE in image.bin " + std::to_string(block) + " 0 " +
                           (block == 63 ? "42 62" : "31 74")));
        Page(block, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], ImagePage(block, 1));
    }
    // Without the table partition the two blocks are image blocks like the others.
    Done();
    ASSERT_NE(Start(234, Three64() + Settings{{"BBT Enabled", 1}}, Small()), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    WindowOpen();
    Page(61, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(61, 0));
    Page(63, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(63, 0));
}

// On a 16-bit bus the page goes out with the bytes of every word exchanged, its codes over the
// exchanged bytes, and the search reads it back so.
TEST_F(Frame, SixteenBitTablePageRoundTrip)
{
    ASSERT_NE(Start(234, Three64(), Small(16)), nullptr);
    const BlockList bad[4] = {{}, {9}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image64();
    Page(63, 0);
    const Bytes got(data[1], data[1] + PAGE);
    EXPECT_EQ(Bytes(got.begin() + 512, got.begin() + 518), (Bytes{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01}));
    EXPECT_EQ(got[3], 0xF3); // table byte 2 (block 9) in the odd byte of word 1
    EXPECT_EQ(Bytes(got.begin() + 519, got.begin() + 523), frametable::Code(&got[0]));
    // The algorithm reads one 16-bit value per bus word, as it wrote them.
    std::vector<u16> words(PAGE / 2);
    std::memcpy(words.data(), got.data(), PAGE);
    const std::vector<bool> answers = Search({{{1, 3}, words}}, PAGE / 2, 64);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true}));
    std::vector<u8> info(64, 0xEE);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info[9], 0x2);
}

// The level-marked lines of a table page: the added blocks and the first code at level 2, the
// second code and the closing line from level 1, none at 0.
TEST_F(Frame, TablePageLinesByDebugLevel)
{
    const struct {
        u32 level;
        size_t adding, code0, code1, added;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 4, 1}, {2, 2, 4, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(Start(234, Three64() + Settings{{"Debug Messages in Eventlog", c.level}}, Small()), nullptr);
        const BlockList bad[4] = {{}, {5, 7}, {}, {}};
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        Image64();
        host.ClearEventLog();
        Page(63, 0);
        const std::string text = host.EventText();
        EXPECT_EQ(testcommon::Count(text, "Dut: 3 Tbl:1: Adding B.Blk# "), c.adding) << text;
        EXPECT_EQ(testcommon::Count(text, "ecc-tbl0Check "), c.code0);
        EXPECT_EQ(testcommon::Count(text, "ecc-tbl1Check FF FF FF FF FF FF FF FF FF"), c.code1);
        EXPECT_EQ(testcommon::Count(text, "Added BB-TABLE in image.bin"), c.added);
        EXPECT_EQ(testcommon::Count(text, "PageDataGet Blk:63 P:0"), 1u);
        if (c.level >= 2) {
            EXPECT_TRUE(Posted("Dut: 3 Tbl:1: Adding B.Blk#    5 loc:   1 dat:f3  1"));
        }
        Done();
    }
}

// --- The table search at power up ------------------------------------------------------------

// DUT 1 carries a main table in block 1021 marking blocks 7 and 300, DUT 2 none: DUT 1's bad
// blocks come from the table, DUT 2 is failed as a fresh device among programmed ones.
TEST_F(Frame, SearchTakesTheTablesAndFailsTheFreshDevices)
{
    ASSERT_NE(Start(234, Three()), nullptr);
    SetDutsInJob(0x6);
    host.ClearEventLog();
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_EQ(Search({{{1, 1}, Words(MainTable({7, 300}))}}), (std::vector<bool>{true, true, true, true}));
    int block = 0, page = 0;
    EXPECT_FALSE(scheme->BB_TableQueryPage(4, block, page));
    EXPECT_FALSE(scheme->BB_TableAnalyzeResult(4, nullptr));
    std::vector<u8> info(1024, 0xEE);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    for (u32 b = 0; b < 1024; b++)
        EXPECT_EQ(info[b], b == 7 || b == 300 ? 0x2 : 0) << "block " << b;
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"BBMgr_MPF_MECC- Searching BB-tbl pageindex:#0 Blk#:3fc Psize:800",
                                                        "BB-Signature found in device: 3  block: 1021  index: 1",
                                                        "Fresh and Reprogram devices are mixed 1"}));
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x4);
    EXPECT_EQ(host.Failures()[0].op, 6);
    EXPECT_EQ(host.Failures()[0].address, 0x4242u);
    EXPECT_EQ(host.Failures()[0].data, 1u);
}

// What a search takes for a table, and what it answers.
TEST_F(Frame, SearchFindsOnlyMainTables)
{
    Bytes version2 = MainTable({7});
    version2[516] = 0x02;
    Bytes mirror = MainTable({7});
    std::memcpy(&mirror[512], "1tbB", 4);
    Bytes fields = MainTable({});
    fields[1] = 0x5A; // fields 10, 10, 01, 01: all good
    const struct {
        const char* what;
        Bytes page;
        bool found;
        std::vector<u32> bad;
    } cases[] = {
        {"no table", Bytes(PAGE, 0xFF), false, {}},
        {"version 2", version2, false, {}},
        {"a mirror", mirror, false, {}},
        {"fields 01 and 10 are good", fields, true, {}},
        {"blocks in both sectors", MainTable({0, 1019, 1023}), true, {0, 1019, 1023}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Start(234, Three()), nullptr);
        SetDutsInJob(0x1);
        Search({{{0, 2}, Words(c.page)}});
        std::vector<u8> info(1024, 0);
        EXPECT_EQ(scheme->BB_GetBadBlockInfo(info.data()), c.found);
        std::vector<u32> bad;
        for (u32 b = 0; b < 1024; b++)
            if (info[b])
                bad.push_back(b);
        EXPECT_EQ(bad, c.found ? c.bad : std::vector<u32>{});
        EXPECT_TRUE(host.Failures().empty());
        Done();
    }
    // A table that lists its own block: the block is taken as good, and erased and programmed.
    ASSERT_NE(Start(234, Three()), nullptr);
    SetDutsInJob(0x1);
    host.SelectRange(0, 1023, 1, false);
    host.SelectRange(1, 1023, 1, false);
    host.ClearEventLog();
    Search({{{0, 2}, Words(MainTable({1022, 5}))}});
    std::vector<u8> info(1024, 0);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info[5], 1);
    EXPECT_EQ(info[1022], 0);
    EXPECT_TRUE(Posted("BBmark found: s:4 b:1022 i:2, Enabling Erase & Program for BBTABLE block."));
    EXPECT_TRUE(host.SectorSelectedGet(0, 1023));
    EXPECT_TRUE(host.SectorSelectedGet(1, 1023));
    // 257 and 284 keep no table and search none.
    for (u32 id : {257u, 284u}) {
        Done();
        ASSERT_NE(Start(id, Three()), nullptr);
        EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
        EXPECT_EQ(scheme->BB_TableGetNumPages(), 0);
        std::vector<u16> page = Words(MainTable({5}));
        u16* p[4] = {page.data(), page.data(), page.data(), page.data()};
        EXPECT_FALSE(scheme->BB_TableAnalyzeResult(0, p));
        EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
    }
}

// The search's lines by debug level: the first candidate's from level 1 (and every
// candidate's, once more, from level 3), the pages read from level 2, a table found from 1.
TEST_F(Frame, SearchLinesByDebugLevel)
{
    const struct {
        u32 level;
        size_t searching, hello, found;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 1, 4, 1}, {3, 5, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(Start(234, Three() + Settings{{"Debug Messages in Eventlog", c.level}}), nullptr);
        SetDutsInJob(0x1);
        host.ClearEventLog();
        Search({{{0, 3}, Words(MainTable({5}))}});
        const std::string text = host.EventText();
        EXPECT_EQ(testcommon::Count(text, "BBMgr_MPF_MECC- Searching BB-tbl"), c.searching) << text;
        EXPECT_EQ(testcommon::Count(text, "BBMgr_MPF_MECC- Hello=>Dut:0 Page:"), c.hello) << text;
        EXPECT_EQ(testcommon::Count(text, "BB-Signature found in device: 4  block: 1023  index: 3"), c.found) << text;
        if (c.level >= 2) {
            EXPECT_TRUE(Posted("BBMgr_MPF_MECC- Hello=>Dut:0 Page:3ff indx:3 p_size:800 A_dut:1 dut:0,42 62"));
        }
        Done();
    }
}

// --- Listings, the pre-programmed block and the debug level ----------------------------------

TEST_F(Frame, ListingsAfterEveryPowerUp)
{
    ASSERT_NE(Start(234, Three() + Settings{{"Debug Messages in Eventlog", 0}}), nullptr);
    SetDutsInJob(0x3);
    host.ClearEventLog();
    const BlockList bad[4] = {{3}, {1021}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    std::vector<std::string> listing;
    for (const std::string& l : Lines())
        if (MpfRig::FrameListing(l))
            listing.push_back(l);
    EXPECT_EQ(listing, (std::vector<std::string>{"Skt P StartB EndB Size BB", "  3 0    0    9    5    0",
                                                  "  3 1   10   19    5    0", "  3 2 1020 1023    2    1",
                                                  "Skt P StartB EndB Size BB", "  4 0    0    9    5    1",
                                                  "  4 1   10   19    5    0", "  4 2 1020 1023    2    0",
                                                  "SKT:3, Blocks mapped 1021 --> 1021", "SKT:4, Blocks mapped 3 --> 4"}));
    // The pre-programmed blocks: the main table's, then the mirror's, with their places on
    // each socket.
    EXPECT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    u32 phys[4] = {};
    EXPECT_EQ(scheme->GetPreProgBlock(0, phys), 1023u);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1023, 1023, 1023, 1023}));
    EXPECT_TRUE(Posted("PreProgram (BB-table) Block # 1023 "));
    EXPECT_EQ(scheme->GetPreProgBlock(1, phys), 1022u);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1022, 1022, 1022, 1022}));
    EXPECT_TRUE(Posted("PreProgram (BB-table) Block # 1022 "));
    for (u32 id : {257u, 284u}) {
        Done();
        ASSERT_NE(Start(id, Three()), nullptr);
        EXPECT_EQ(scheme->GetNumBlocksPreProg(), 0u);
    }
}

// The build lines, each with its member's own setting; "Debug Messages in Eventlog" absent is 1.
TEST_F(Frame, BuildLines)
{
    const struct {
        u32 id;
        Settings more;
        std::string tail;
    } cases[] = {
        {234, {}, "    Bbt-P?:0 dbg:1"},
        {234, {{"BBT Enabled", 7}, {"Debug Messages in Eventlog", 3}}, "    Bbt-P?:1 dbg:3"},
        {257, {}, "  Int. ECC Block# :0 dbg:1"},
        {257, {{"Internal ECC Starting Block #", 100}}, "  Int. ECC Block# :100 dbg:1"},
        {284, {}, "    Bbt-P?:50 dbg:1"},
        {284, {{"Kernel Block #", 9}, {"Debug Messages in Eventlog", 0}}, "    Bbt-P?:9 dbg:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        host.ClearEventLog();
        ASSERT_NE(Start(c.id, Three() + c.more), nullptr);
        const std::string name = c.id == 234 ? "BBMgr_MPF_MECC" : c.id == 257 ? "BBMgr_MPF_IECC" : "BBMgr_MPF_DaVinci";
        bool found = false;
        for (const std::string& l : Lines())
            found = found || (l.rfind(name + " was built on ", 0) == 0 && l.size() > c.tail.size() &&
                              l.compare(l.size() - c.tail.size(), c.tail.size(), c.tail) == 0);
        EXPECT_TRUE(found) << host.EventText();
        Done();
        Clear(c.more);
    }
}

// --- Image blocks a bad block in place keeps out ---------------------------------------------

// A device of 64 blocks with the table partition at 56-63 keeps the image small. A bad block
// among the partition's image blocks takes no image data: erased, it is left out with a line;
// with data, its socket fails. A mirror that would go to a bad block fails its socket at power
// up.
TEST_F(Frame, ImageBlocksOnBadBlocksKeptInPlace)
{
    const struct {
        const char* what;
        BlockList bad[4];
        bool data;
        u8 failed;
        std::vector<std::string> lines;
    } cases[] = {
        {"erased", {{}, {61}, {}, {}}, false, 0, {"1 erased image blocks left out: bad blocks kept in place"}},
        {"with data", {{}, {61}, {}, {}}, true, 0x2, {"Skt3: image block 61 holds data, but its block is bad"}},
        {"the mirror on a bad block", {{}, {}, {62}, {}}, false, 0x4, {"Skt2: BB mirror table block 62 is bad"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Start(234, Parts16({{0, 9, 5}, {56, 63, 4}}), Geometry(8, 2048, 64, 64)), nullptr);
        Bytes image(static_cast<size_t>(64) * 64 * PAGE, 0xFF);
        if (c.data)
            image[(static_cast<size_t>(61) * 64 + 10) * PAGE + 7] = 0x00;
        host.SetImage(image);
        host.ClearEventLog();
        PowerUpReports(scheme, c.bad);
        WindowOpen();
        host.SetOperation(10);
        Page(0, 0);
        EXPECT_EQ(SchemeLines(), c.lines);
        u8 failed = 0;
        for (const sim::FailureReport& r : host.Failures())
            failed = static_cast<u8>(failed | r.dutMask);
        EXPECT_EQ(failed, c.failed);
        Done();
        SetDutsInJob(0x0F);
    }
}

// --- 257 --------------------------------------------------------------------------------------

TEST_F(Frame, OnChipEccFromTheStartingBlock)
{
    const struct {
        Settings more;
        std::vector<std::pair<int, int>> states; // block, answer
    } cases[] = {
        {{}, {{0, 15}, {1023, 15}}},
        {{{"Internal ECC Starting Block #", 100}}, {{0, 0}, {99, 0}, {100, 15}, {1023, 15}}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Start(257, Three() + c.more), nullptr);
        for (const auto& s : c.states)
            EXPECT_EQ(scheme->QueryExpOnChipECCState(s.first), s.second) << "block " << s.first;
        Done();
        Clear(c.more);
    }
}

// --- 284 --------------------------------------------------------------------------------------

// Block 1 page 0 must carry the boot signature while it lies below the Kernel Block: a page
// whose bytes 1-3 are all set and none of them the signature's is refused; programs and
// verifies look, a blank check does not.
TEST_F(Frame, BootSignature)
{
    const struct {
        const char* what;
        Bytes head; // bytes 0..4
        Settings more;
        int operation;
        bool refused;
    } cases[] = {
        {"the signature", {0x00, 0xED, 0xAC, 0xA1, 0x00}, {}, 3, false},
        {"another signature", {0x00, 0x11, 0x22, 0x33, 0x44}, {}, 3, true},
        {"another signature, verify", {0x00, 0x11, 0x22, 0x33, 0x44}, {}, 5, true},
        {"a zero byte", {0x00, 0x00, 0x22, 0x33, 0x44}, {}, 3, false},
        {"one byte of the signature", {0x00, 0xED, 0x22, 0x33, 0x44}, {}, 3, false},
        {"block 1 at the Kernel Block", {0x00, 0x11, 0x22, 0x33, 0x44}, {{"Kernel Block #", 1}}, 3, false},
        {"a blank check", {0x00, 0x11, 0x22, 0x33, 0x44}, {}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Start(284, Parts16({{1, 3, 3}, {4, 6, 3}, {7, 19, 8}}) + c.more, Params(4)), nullptr);
        Bytes image(static_cast<size_t>(4) * 64 * PAGE, 0x5A);
        std::copy(c.head.begin(), c.head.end(), image.begin() + 64 * PAGE);
        host.SetImage(image);
        const BlockList none[4];
        PowerUpReports(scheme, none);
        WindowOpen();
        host.SetOperation(c.operation);
        host.ClearEventLog();
        if (c.refused) {
            const sim::HostError e = bbm::RaisedBy([&] { Page(1, 0); });
            EXPECT_EQ(e.code, 552u);
            EXPECT_EQ(e.file, "BBMgr_MPF_DaVinci.cpp");
            EXPECT_EQ(e.message, "Signature missing in image.");
            EXPECT_TRUE(Posted("Image does not have proper Signature- 11 22 33 44!"));
        } else {
            Page(1, 0);
            EXPECT_EQ(data[0], ImagePage(1, 0));
        }
        Done();
        Clear(c.more);
    }
}

// A boot block bad on a DUT is not programmed there (and said so from level 1 on its first
// page); a bad block of a data partition below the Kernel Block skips like any other and keeps
// its data.
TEST_F(Frame, BootBlocksBadOnADut)
{
    ASSERT_NE(Start(284, Parts16({{1, 3, 3}, {4, 6, 3}, {7, 19, 8}}), Params(20)), nullptr);
    host.SetImage(Bytes(static_cast<size_t>(20) * 64 * PAGE, 0x5A));
    const BlockList bad[4] = {{2}, {}, {8}, {5}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(Map(0)[2], N);
    EXPECT_EQ(Map(3)[5], N);
    EXPECT_EQ(Map(2)[8], 9u);
    WindowOpen();
    host.SetOperation(3);
    host.ClearEventLog();
    Page(2, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(std::vector<const u8*>(data, data + 4),
              (std::vector<const u8*>{nullptr, ImagePage(2, 0), ImagePage(2, 0), ImagePage(2, 0)}));
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Device bad block igored DUT 4 block#: 2"});
    host.ClearEventLog();
    Page(2, 5);
    EXPECT_EQ(data[0], nullptr);
    EXPECT_TRUE(SchemeLines().empty());
    Page(8, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(8, 0));
    EXPECT_TRUE(scheme->BBMDisturbBlankCheck());
    // The listing names a moved block from level 0, one kept in place from level 2.
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    std::vector<std::string> mapped;
    for (const std::string& l : Lines())
        if (l.rfind("SKT:", 0) == 0)
            mapped.push_back(l);
    EXPECT_EQ(mapped, (std::vector<std::string>{"SKT:2, Blocks mapped 8 --> 9"}));
    Done();
    ASSERT_NE(Start(284, Parts16({{1, 3, 3}, {4, 6, 3}, {7, 19, 8}}) + Settings{{"Debug Messages in Eventlog", 2}}), nullptr);
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_TRUE(Posted("SKT:4, Blocks mapped 2 --> Not used"));
    EXPECT_TRUE(Posted("BB found & ignored for Skt: 4 P: 0 i:1 LogB:    2 Map2:    2 EndP:    3"));
    EXPECT_TRUE(Posted("BB found & ignored for Skt: 1 P: 1 i:1 LogB:    5 Map2:    5 EndP:    6"));
}

} // namespace
} // namespace mpf
