// Scheme 300 "BBM GXO": the partitions' places, the substituted range written in place with
// each bad block on its substitute, the blocks after the table partition, each socket's table
// page on page 0 of the table partition's blocks, and the refusals.
#include "BbtRig.h"
#include "GxoPages.h"
#include "codes/CodeTestData.h"

#include "bbt/BBMgr_BBM_GXO.h"

#include <map>

namespace bbt {
namespace {

using codetest::Hex;

// Runs scheme 300 over partition layouts given as settings and checks the places, failure reports,
// log lines and table pages that follow from each socket's bad blocks. Layout or Sixteen describes
// the partitions, Gxo turns them into settings, and Start or InitializeRefusal hands those to the
// scheme. One parameterized test covers layouts that work, a table of cases covers settings that
// must be refused, and two short tests cover the page header and failed allocations. The
// parameterized test reads fixed block numbers, so its cases must keep the first three partitions
// of Layout.
const char kFile[] = "BBMgr_BBM_GXO.cpp";
const u32 ID = 300;
const u32 BM = 0x4D42, OS = 0x534F, OR = 0x524F;
const char kIncorrect[] = "Error : at least One of partition is incorrect\n";

// The end block belongs to the partition, and size is how many image blocks it must hold. The rest
// of the range is room for bad blocks: 27 to 40 is 14 blocks for a size of 10, so four may be bad.
struct GxoPart {
    u32 start, end, size, id;
};

// Writes four settings for each of the 16 slots, whatever the number of partitions given. Setting
// names count from 1, so parts[0] becomes "GXO Partition 1".
Settings Gxo(const std::vector<GxoPart>& parts)
{
    Settings s;
    for (u32 i = 0; i < 16; i++) {
        // Unused slots are still written, with NO_BLOCK for start, end and size; leaving them out
        // would make them missing parameters.
        const GxoPart p = i < parts.size() ? parts[i] : GxoPart{NO_BLOCK, NO_BLOCK, NO_BLOCK, 0};
        const std::string n = "GXO Partition " + std::to_string(i + 1);
        s.push_back({n + " Start", p.start});
        s.push_back({n + " End", p.end});
        s.push_back({n + " Size", p.size});
        s.push_back({n + " ID", p.id});
    }
    return s;
}

// A boot partition, the table partition, the two blocks that must be good at the start of
// the next, "OS", "OR" and the substitute area below block 340, then the rest.
std::vector<GxoPart> Layout(u32 subStart = 300, u32 subEnd = 339, u32 subSize = 0)
{
    // The last partition begins right after the substitute area, so the layout has no gap when a
    // case moves that area's end. A subSize above 0 puts image blocks into the area itself.
    return {{0, 24, 20, 0},        {25, 26, 2, BM},   {27, 40, 10, 0},           {41, 199, 150, OS},
            {200, 299, 90, OR},    {subStart, subEnd, subSize, 0}, {subEnd + 1, 1023, 600, 0}};
}

// The four fields of a host failure report that the cases compare; the operators let whole vectors
// be compared and printed.
struct Report {
    int op, mask;
    u32 address, data;
    bool operator==(const Report& o) const
    {
        return op == o.op && mask == o.mask && address == o.address && data == o.data;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Report& r)
{
    return os << "op" << r.op << " mask" << r.mask << " addr" << r.address << " data" << r.data;
}

struct GxoCase {
    const char* name;
    std::vector<GxoPart> parts;
    // Bad blocks by DUT, as are the two tables below.
    BlockList bad[4];
    std::vector<Report> reports;
    std::vector<std::string> lines;
    std::vector<Place> places;
    // In the cases below, 0x01 marks a bad block in the partitions from 41 to 299, which are
    // written in place, and 0x00 one elsewhere below 340.
    std::map<unsigned, u8> bbt[4];   // table entries other than good
    // A substitution is entered in both directions: block 100 on 300 gives 100 to 300 and 300 to
    // 100. A bad block in the substitute area has 0.
    std::map<unsigned, u16> sbt[4];  // substitute entries other than none
};
BBT_ROW_NAMED(GxoCase)

struct BbmGxo : BbtRig, ::testing::WithParamInterface<GxoCase> {};

TEST_P(BbmGxo, PlacesSubstitutesAndTablePages)
{
    const GxoCase& c = GetParam();
    ASSERT_NE(Start(ID, Gxo(c.parts)), nullptr);
    // The count spans the whole device, although the partitions' sizes add up to less, because
    // image blocks are addressed by their place on the device.
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(SchemeLines(), c.lines);
    std::vector<Report> reports;
    for (const sim::FailureReport& r : host.Failures())
        reports.push_back({r.op, r.dutMask, r.address, r.data});
    // Comparing the whole vectors also fixes the number and order of the reports.
    EXPECT_EQ(reports, c.reports);
    ExpectPlaces(c.places);
    // Every socket left in the job has its image blocks on blocks of their own.
    int failed = 0;
    for (const Report& r : reports)
        failed |= r.mask;
    // A socket that failed is left out, since its places need not be complete or distinct.
    for (int d = 0; d < 4; d++) {
        if (failed & (1 << d))
            continue;
        const std::vector<u32> map = Map(d);
        std::map<u32, u32> used;
        for (const u32 b : Selected()) {
            if (map[b] != NO_BLOCK) {
                // The insertion fails when an earlier logical block already took this physical
                // block; the message then names both.
                EXPECT_TRUE(used.emplace(map[b], b).second)
                    << "DUT " << d << ": logical " << b << " and " << used[map[b]] << " on block " << map[b];
            }
        }
    }

    // Thirty blocks are enough to reach block 27, the last one asked for below.
    bbm::ImageWindow w = Window(30);
    const auto* s = dynamic_cast<BBMgr_BBM_GXO*>(scheme);
    ASSERT_NE(s, nullptr);
    // Blocks 25 and 26 are the table partition. Page 0 of each carries the socket's own table, and
    // page 1 must have no data for any socket.
    for (u32 block : {25u, 26u}) {
        const HandedPage h = Page(w, block, 0);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            // First the scheme must hand out its own buffer, then that buffer's bytes must match a
            // page built from the case's expected entries.
            EXPECT_EQ(h.data[d], s->TablePage(d));
            EXPECT_EQ(h.Bytes(d), gxopages::TablePage(c.bbt[d], c.sbt[d])) << "DUT " << d;
        }
        const HandedPage rest = Page(w, block, 1);
        for (int d = 0; d < 4; d++)
            EXPECT_TRUE(rest.Null(d)) << "block " << block << " page 1 DUT " << d;
    }
    // An ordinary partition's page comes straight from the image, the same for all sockets, even
    // in the case where DUT 3 has logical 27 on block 28.
    const HandedPage image = Page(w, 27, 0);
    EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(image.data[0], w.At(static_cast<u64>(27 * PAGES) * PAGE_BYTES));
}

const u32 X = NO_BLOCK;

// In SubstituteNeverAnImageBlock the area from 300 holds two image blocks. With 301 bad, logical
// 301 moves to 302, so the substitute for 100 has to be 303. In SubstitutesStopAtTheTablesEnd the
// area runs to 400, but only 338 and 339 serve, so the third bad block gets no place and its
// socket fails. In PartitionShortFailsItsSocket, 30 to 34 are bad, which leaves 9 of 14 blocks for
// a size of 10.
INSTANTIATE_TEST_SUITE_P(
    BbmGxo, BbmGxo,
    ::testing::Values(
        GxoCase{"NoBadBlocks", Layout(), {}, {}, {}, {{41, {41, 41, 41, 41}}, {300, {300, 300, 300, 300}}, {999, {999, 999, 999, 999}}}, {}, {}},
        GxoCase{"Block100OnItsSubstitute", Layout(), {{}, {100}, {}, {}}, {}, {},
                {{100, {100, 300, 100, 100}}, {101, {101, 101, 101, 101}}},
                {{}, {{100, 0x01}}, {}, {}},
                {{}, {{100, 300}, {300, 100}}, {}, {}}},
        GxoCase{"BadSubstituteSkipped", Layout(), {{}, {}, {100, 300}, {}}, {}, {},
                {{100, {100, 100, 301, 100}}},
                {{}, {}, {{100, 0x01}, {300, 0x00}}, {}},
                {{}, {}, {{100, 301}, {301, 100}, {300, 0x0000}}, {}}},
        GxoCase{"SubstitutesInOrderNoSkip", Layout(), {{50, 250}, {}, {}, {}}, {}, {},
                {{50, {300, 50, 50, 50}}, {51, {51, 51, 51, 51}}, {250, {301, 250, 250, 250}}, {251, {251, 251, 251, 251}}},
                {{{50, 0x01}, {250, 0x01}}, {}, {}, {}},
                {{{50, 300}, {300, 50}, {250, 301}, {301, 250}}, {}, {}, {}}},
        GxoCase{"BlocksAfterTheTablePartitionBad", Layout(), {{28}, {}, {}, {27}}, {{6, 0x09, 0, 1}},
                {"4 socket at least one of blk 27 or 28 is bad!!!\n", "1 socket at least one of blk 27 or 28 is bad!!!\n"},
                {{27, {27, 27, 27, 28}}},
                {{{28, 0x00}}, {}, {}, {{27, 0x00}}}, {}},
        GxoCase{"SubstitutesRunOut", Layout(300, 302), {{}, {}, {60, 61, 62}, {}}, {{6, 0x04, 0xDEAD, 17}},
                {"Fetal error, unable find replacment for block: Dut 2 blk 62 => \n"},
                {{60, {60, 60, 300, 60}}, {61, {61, 61, 301, 61}}, {62, {62, 62, X, 62}}},
                {{}, {}, {{60, 0x01}, {61, 0x01}, {62, 0x01}}, {}},
                {{}, {}, {{60, 300}, {300, 60}, {61, 301}, {301, 61}}, {}}},
        GxoCase{"SubstitutesStopAtTheTablesEnd", Layout(338, 400), {{}, {60, 61, 62}, {}, {}}, {{6, 0x02, 0xDEAD, 17}},
                {"Fetal error, unable find replacment for block: Dut 1 blk 62 => \n"},
                {{60, {60, 338, 60, 60}}, {61, {61, 339, 61, 61}}, {62, {62, X, 62, 62}}},
                {{}, {{60, 0x01}, {61, 0x01}, {62, 0x01}}, {}, {}},
                {{}, {{60, 338}, {338, 60}, {61, 339}, {339, 61}}, {}, {}}},
        GxoCase{"SubstituteNeverAnImageBlock", Layout(300, 339, 2), {{}, {100, 301}, {}, {}}, {}, {},
                {{100, {100, 303, 100, 100}}, {300, {300, 300, 300, 300}}, {301, {301, 302, 301, 301}}},
                {{}, {{100, 0x01}, {301, 0x00}}, {}, {}},
                {{}, {{100, 303}, {303, 100}, {301, 0x0000}}, {}, {}}},
        GxoCase{"PartitionShortFailsItsSocket", Layout(), {mpf::MpfRig::Blocks({{30, 5}}), {}, {}, {}}, {{6, 0x01, 0, 1}},
                {"Not enough blocks in partition 2 on SKT 4 \n"}, {{29, {29, 29, 29, 29}}, {30, {35, 30, 30, 30}}},
                {{{30, 0x00}, {31, 0x00}, {32, 0x00}, {33, 0x00}, {34, 0x00}}, {}, {}, {}}, {}},
        GxoCase{"BadBlocksPastTheTablesSkipped", Layout(), {{}, {}, {}, {500, 1023}}, {}, {},
                {{499, {499, 499, 499, 499}}, {500, {500, 500, 500, 501}}}, {}, {}}),
    RowName<GxoCase>);

// Spells out the first 32 bytes of the page, so the header is also checked against fixed values
// and not just against the page the test helper builds.
TEST_F(BbtRig, BbmGxoHeaderOfASocketWithoutBadBlocks)
{
    ASSERT_NE(Start(ID, Gxo(Layout())), nullptr);
    const BlockList none[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, none));
    const u8* page = dynamic_cast<BBMgr_BBM_GXO*>(scheme)->TablePage(0);
    EXPECT_EQ(std::vector<u8>(page, page + 32), Hex("42 42 4D 00 20 00 00 00 74 01 00 00 54 01 32 00 04 01 3C 00 "
                                                     "AC 52 01 00 58 A5 02 00 2C 04 00 00"));
}

// Sixteen partitions of ten blocks, the IDs given by slot.
std::vector<GxoPart> Sixteen(std::map<u32, u32> ids)
{
    std::vector<GxoPart> parts;
    for (u32 i = 0; i < 16; i++)
        parts.push_back({10 * i, 10 * i + 9, 5, ids.count(i) ? ids[i] : 0});
    return parts;
}

TEST_F(BbtRig, BbmGxoRefusals)
{
    Settings noIds;
    // Drops the ID settings and keeps the rest, so the first slot's ID is the first one found
    // missing.
    for (const auto& e : Gxo(Layout()))
        if (e.first.find(" ID") == std::string::npos)
            noIds.push_back(e);
    std::vector<GxoPart> endPast = Layout();
    // The end block is inclusive, so 1024 is one past the last block, 1023.
    endPast.back().end = 1024;
    std::vector<GxoPart> noBm = Layout(), noOs = Layout(), subUnused = Layout();
    noBm[1].id = 0;
    noOs[3].id = 0;
    // Keeps the first five partitions, which makes OR the last one in use, followed by unused
    // slots. The case with OR in slot 15 has no following slot and expects a log line as well.
    subUnused.erase(subUnused.begin() + 5, subUnused.end());
    const struct {
        const char* name;
        Settings settings;
        u32 pageWords, spareWords;
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"no settings", {}, 2048, 64, "Missing parameter: GXO Partition 1 Start", {}},
        {"no IDs", noIds, 2048, 64, "Missing parameter: GXO Partition 1 ID", {}},
        {"end past the device", Gxo(endPast), 2048, 64, "Partition End Address exceeds device ID.", {}},
        {"no table partition", Gxo(noBm), 2048, 64, kIncorrect, {}},
        {"no OS partition", Gxo(noOs), 2048, 64, kIncorrect, {}},
        {"no partition after OR", Gxo(subUnused), 2048, 64, kIncorrect, {}},
        {"table partition last", Gxo(Sixteen({{15, BM}, {1, OS}, {2, OR}})), 2048, 64, kIncorrect, {}},
        {"OR last", Gxo(Sixteen({{0, BM}, {2, OS}, {15, OR}})), 2048, 64, kIncorrect, {"Please Add SBT area\n"}},
        {"small pages", Gxo(Layout()), 512, 16,
         "BBM GXO needs pages of at least 1536 main bytes in 512-byte sectors, 16 spare bytes each", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is compared exactly for each case, so lines of the previous one must go.
        host.ClearEventLog();
        const sim::HostError e = InitializeRefusal(ID, c.settings, c.pageWords, c.spareWords);
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(SchemeLines(), c.lines);
    }
}

// The same layout initializes in the tests above, so the settings themselves give no cause for a
// refusal here.
TEST_F(BbtRig, BbmGxoAllocationsRefused) { AllocationFailuresRefused(ID, Gxo(Layout())); }

} // namespace
} // namespace bbt
