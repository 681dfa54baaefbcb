// Schemes 173 and 270 beyond their layouts (the layout table's rows): the i.MX table page of
// each socket with its two Hamming codes (173 on the image's placeholder, 270 from erased bytes
// with its mirror), the placeholder required, 270's table blocks in the reserved area, the
// search for tables at power up (270's mirror alone too) with its debug-level rules, the
// listings and what the two refuse.
#include "GmpfTablePage.h"

#include "mpf/MpfRig.h"

#include <cstring>
#include <map>

namespace gmpf {
namespace {

using mpf::BlockList;
using mpf::Parts16;
using mpf::Settings;
using mpf::operator+;
typedef std::vector<u8> Bytes;

const u32 PAGE = 2112;
const u32 N = mpf::NO_BLOCK;

// 173: a data partition and the table partition at the end of a 64-block device.
Settings Two64() { return Parts16({{0, 9, 5}, {56, 63, 4}}); }
// 270: a data partition ending before the four reserved blocks.
Settings Data64() { return Parts16({{0, 9, 5}, {10, 59, 8}}); }

Bytes Placeholder()
{
    Bytes p(PAGE);
    u32 x = 17;
    for (u8& b : p)
        b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
    const u8 head[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
    std::memcpy(&p[0], head, sizeof head);
    return p;
}

struct Imx : mpf::MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 devBlocks = 64, u32 pageWords = 2048, u32 spareWords = 64, u8 width = 8)
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(devBlocks, 20, pageWords, spareWords, width);
        p.dev_blocks = devBlocks;
        return p;
    }
    // The image of the 64-block device, page 0 of its last block `last`.
    void Image(const Bytes& last, int operation = 3)
    {
        Bytes image(static_cast<size_t>(64) * 64 * PAGE, 0x5A);
        std::copy(last.begin(), last.end(), image.begin() + static_cast<size_t>(63) * 64 * PAGE);
        host.SetImage(image);
        WindowOpen();
        host.SetOperation(operation);
    }
    bool Posted(const std::string& line) const
    {
        for (const std::string& l : EventLines())
            if (l == line)
                return true;
        return false;
    }
    u32 Place(int d, u32 l)
    {
        u32 phys[4] = {};
        scheme->BlockNumTranslate(l, phys);
        return phys[d];
    }
    void Done()
    {
        scheme->DeleteObj();
        scheme = nullptr;
    }
    void Clear(const Settings& s)
    {
        for (const auto& e : s)
            host.RemoveSetting(e.first);
    }
    static std::vector<u16> Words(const Bytes& page) { return std::vector<u16>(page.begin(), page.end()); }
    // One detection on a 1024-block device: candidate c of DUT d reads pages.at({d, c}) or
    // erased bytes; the answers of each candidate.
    std::vector<bool> Search(const std::map<std::pair<int, int>, Bytes>& pages)
    {
        std::vector<bool> answers;
        scheme->BB_InitialHandleBBMark();
        for (int index = 0; index < scheme->BB_TableGetNumPages(); index++) {
            int block = -1, page = -1;
            EXPECT_TRUE(scheme->BB_TableQueryPage(index, block, page));
            std::vector<std::vector<u16>> held(4, std::vector<u16>(PAGE, 0xFF));
            u16* p[4];
            for (int d = 0; d < 4; d++) {
                const auto it = pages.find({d, index});
                if (it != pages.end())
                    held[d] = Words(it->second);
                p[d] = held[d].data();
            }
            const bool more = scheme->BB_TableAnalyzeResult(index, p);
            answers.push_back(more);
            if (!more)
                break;
        }
        return answers;
    }
    std::vector<u32> Info(int d)
    {
        std::vector<u8> info(1024, 0);
        EXPECT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
        std::vector<u32> bad;
        for (u32 b = 0; b < 1024; b++)
            if (info[b] & (1u << d))
                bad.push_back(b);
        return bad;
    }
};

// A main (or mirror) table page as 173 or 270 writes it, on erased bytes.
Bytes Table(bool main, const std::vector<u32>& bad) { return gmpftable::ImxPage(Bytes(PAGE, 0xFF), main, bad); }

// --- 173 --------------------------------------------------------------------------------------

// Page 0 of the last block: each socket's table on the image's placeholder; the other pages
// and blocks are the image's.
TEST_F(Imx, PlaceholderTablePerSocket)
{
    ASSERT_NE(Start(173, Two64(), Geometry()), nullptr);
    const BlockList bad[4] = {{}, {5}, {3, 7, 61}, {4}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const Bytes image = Placeholder();
    Image(image);
    host.ClearEventLog();
    Page(63, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE(d);
        ASSERT_NE(data[d], nullptr);
        EXPECT_EQ(Bytes(data[d], data[d] + PAGE),
                  gmpftable::ImxPage(image, true, std::vector<u32>(bad[d].begin(), bad[d].end())));
    }
    EXPECT_EQ(Bytes(data[0] + 512, data[0] + 523),
              (Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x01}));
    EXPECT_EQ(Bytes(data[0] + 523, data[0] + PAGE), Bytes(image.begin() + 523, image.end()));
    EXPECT_EQ(data[1][1], 0xF3);
    EXPECT_EQ(Bytes(data[1] + 518, data[1] + 521), (Bytes{0xFF, 0xFF, 0xFC}));
    EXPECT_TRUE(SchemeLines().empty()) << host.EventText();
    for (const auto& bp : std::vector<std::pair<u32, u32>>{{63, 1}, {62, 0}, {56, 0}, {0, 0}}) {
        Page(bp.first, bp.second);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], ImagePage(bp.first, bp.second));
    }
}

// The table partition keeps its blocks in place: an image block with data on a block bad on a
// socket fails that socket; the others go on.
TEST_F(Imx, ImageDataOnABadBlockKeptInPlace)
{
    ASSERT_NE(Start(173, Two64(), Geometry()), nullptr);
    const BlockList bad[4] = {{}, {}, {57}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(Place(2, 57), N);
    Image(Placeholder());
    host.ClearEventLog();
    Page(0, 0);
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Skt2: image block 57 holds data, but its block is bad"});
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x4);
}

// Without the placeholder the program pass ends with error 552; a blank check does not look.
TEST_F(Imx, PlaceholderRequired)
{
    ASSERT_NE(Start(173, Two64(), Geometry()), nullptr);
    const BlockList none[4];
    EXPECT_FALSE(PowerUpReports(scheme, none));
    Bytes page = Placeholder();
    page[5] = 0x00;
    Image(page);
    host.ClearEventLog();
    const sim::HostError e = bbm::RaisedBy([&] { Page(63, 0); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.file, "BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp");
    EXPECT_EQ(e.message, "Bbt0 Signature not found in image.bin");
    EXPECT_TRUE(Posted("BB-TABLE not found in image.bin - 0"));
    host.SetOperation(1);
    Page(63, 0);
    EXPECT_EQ(data[0], ImagePage(63, 0));
}

// The pre-programmed block: the main table's with its place on each socket, the main table
// moved down past a bad last block.
TEST_F(Imx, PreProgrammedTableBlock)
{
    ASSERT_NE(Start(173, Two64(), Geometry()), nullptr);
    const BlockList bad[4] = {{}, {63}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    host.ClearEventLog();
    EXPECT_EQ(scheme->GetNumBlocksPreProg(), 1u);
    u32 phys[4] = {};
    EXPECT_EQ(scheme->GetPreProgBlock(0, phys), 63u);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{63, 62, 63, 63}));
    EXPECT_TRUE(Posted("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 63 "));
}

// --- 270 --------------------------------------------------------------------------------------

// The table blocks: the first two good ones of the last four from the end, the socket failed
// with fewer.
TEST_F(Imx, Imx27TableBlocksInTheReservedArea)
{
    ASSERT_NE(Start(270, Parts16({{0, 99, 50}, {100, 1019, 100}})), nullptr);
    const BlockList bad[4] = {{}, {1023}, {1021, 1022, 1023}, {1020, 1022}};
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{
                                 "SKT:4 BBT[0] mapped 1023 --> 1023, BBT[1] mapped 1022 --> 1022\n",
                                 "SKT:3 BBT[0] mapped 1023 --> 1022, BBT[1] mapped 1022 --> 1021\n",
                                 "Too many bad (3) blocks in BBTs reserved blocks on DUT2",
                                 "SKT:1 BBT[0] mapped 1023 --> 1023, BBT[1] mapped 1022 --> 1021\n"}));
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x4);
    EXPECT_EQ(host.Failures()[0].address, 3u);
    EXPECT_EQ(host.Failures()[0].data, 0x5555u);
    EXPECT_EQ(Place(2, 1023), 1020u);
    EXPECT_EQ(Place(2, 1022), N);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1024u);
    EXPECT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    u32 phys[4] = {};
    host.ClearEventLog();
    EXPECT_EQ(scheme->GetPreProgBlock(1, phys), 1022u);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1022, 1021, N, 1021}));
    EXPECT_TRUE(Posted("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 1022 "));
    const std::vector<u32> selected = Selected();
    EXPECT_EQ(std::vector<u32>(selected.end() - 2, selected.end()), (std::vector<u32>{1022, 1023}));
}

// Page 0 of the two table blocks per socket from erased bytes; their other pages unprogrammed.
TEST_F(Imx, Imx27TablePages)
{
    ASSERT_NE(Start(270, Data64(), Geometry()), nullptr);
    const BlockList bad[4] = {{}, {5, 7}, {3, 62}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image(Placeholder());
    for (u32 block : {63u, 62u}) {
        SCOPED_TRACE(block);
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            ASSERT_NE(data[d], nullptr);
            EXPECT_EQ(Bytes(data[d], data[d] + PAGE), Table(block == 63, std::vector<u32>(bad[d].begin(), bad[d].end())))
                << d;
        }
        Page(block, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], nullptr);
    }
    Page(0, 0);
    EXPECT_EQ(data[0], ImagePage(0, 0));
    // A socket without bad blocks: the page of a fresh device.
    Page(63, 0);
    Bytes want(PAGE, 0xFF);
    const Bytes fields = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x01};
    std::copy(fields.begin(), fields.end(), want.begin() + 512);
    EXPECT_EQ(Bytes(data[0], data[0] + PAGE), want);
}

// --- The search ------------------------------------------------------------------------------

// 173: DUT 1 carries a table in block 1021 marking blocks 7 and 300, DUT 2 none: the fresh
// device fails. The lines by level.
TEST_F(Imx, SearchTakesTheTableAndFailsTheFreshDevice)
{
    ASSERT_NE(Start(173, Parts16({{0, 99, 50}, {1020, 1023, 2}})), nullptr);
    SetDutsInJob(0x6);
    host.ClearEventLog();
    EXPECT_EQ(Search({{{1, 1}, Table(true, {7, 300})}}), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Info(1), (std::vector<u32>{7, 300}));
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#0 800",
                                                        "Fresh and Reprogram devices are mixed 1"}));
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_EQ(host.Failures()[0].dutMask, 0x4);
    EXPECT_EQ(host.Failures()[0].address, 0x4242u);
}

// A table that lists its own block: what happens to the main table block by debug level.
TEST_F(Imx, OwnBlockByDebugLevel)
{
    const struct {
        u32 level;
        bool selected;
        std::vector<std::string> lines;
    } cases[] = {
        {0, false, {}},
        {1, false, {"BBmark found: s:4 b:1023 i:3, Disabling Erase & Program for BBTABLE block."}},
        {2, true,
         {"BB-Signature found in device: 4  block: 1023  index: 3",
          "BBmark found: s:4 b:1023 i:3, Enabling Erase & Program for BBTABLE block."}},
    };
    for (u32 id : {173u, 270u})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(id) + " level " + std::to_string(c.level));
            ASSERT_NE(Start(id, (id == 173 ? Parts16({{0, 99, 50}, {1020, 1023, 2}}) : Parts16({{0, 99, 50}})) +
                                    Settings{{"Debug Messages in Eventlog", c.level}}),
                      nullptr);
            SetDutsInJob(0x1);
            host.SelectRange(0, 1023, 1, false);
            host.SelectRange(1, 1023, 1, false);
            host.ClearEventLog();
            Search({{{0, 3}, Table(true, {1023, 5})}});
            EXPECT_EQ(Info(0), (std::vector<u32>{5}));
            std::vector<std::string> lines = SchemeLines();
            lines.erase(lines.begin()); // the search's first line
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(host.SectorSelectedGet(0, 1023), c.selected);
            EXPECT_EQ(host.SectorSelectedGet(1, 1023), c.selected);
            Done();
            Clear({{"Debug Messages in Eventlog", 0}});
        }
}

// 270 takes a mirror where a socket has no main table, stops once every socket has a table;
// 173 takes no mirror.
TEST_F(Imx, MirrorsAndTheEndOfTheSearch)
{
    ASSERT_NE(Start(270, Parts16({{0, 99, 50}})), nullptr);
    SetDutsInJob(0x3);
    // DUT 0: its mirror in 1021, its main table in 1022; DUT 1: its mirror alone in 1022.
    EXPECT_EQ(Search({{{0, 1}, Table(false, {7})}, {{0, 2}, Table(true, {7, 8})}, {{1, 2}, Table(false, {9})}}),
              (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Info(0), (std::vector<u32>{7, 8}));
    EXPECT_EQ(Info(1), (std::vector<u32>{9}));
    EXPECT_TRUE(host.Failures().empty());
    Done();
    ASSERT_NE(Start(173, Parts16({{0, 99, 50}, {1020, 1023, 2}})), nullptr);
    SetDutsInJob(0x1);
    Search({{{0, 2}, Table(false, {9})}});
    std::vector<u8> info(1024, 0);
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
}

// The listings after the maps only while the debug level is not 0 (absent: 0); 270 lists the
// partitions only.
TEST_F(Imx, ListingsByDebugLevel)
{
    for (u32 id : {173u, 270u})
        for (u32 level : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(id) + " level " + std::to_string(level));
            Settings s = id == 173 ? Two64() : Data64();
            if (level)
                s = s + Settings{{"Debug Messages in Eventlog", level}};
            ASSERT_NE(Start(id, s, Geometry()), nullptr);
            host.ClearEventLog();
            const BlockList bad[4] = {{3}, {}, {}, {}};
            EXPECT_FALSE(PowerUpReports(scheme, bad));
            EXPECT_EQ(Posted("Skt P StartB EndB Size BB"), level != 0);
            EXPECT_EQ(Posted("SKT:4, Blocks mapped 3 --> 4"), level != 0 && id == 173);
            Done();
            Clear({{"Debug Messages in Eventlog", 0}});
        }
}

// The debug level belongs to each scheme object: a second one in the same module starts at 0,
// whatever the first read.
TEST_F(Imx, DebugLevelPerSchemeObject)
{
    ASSERT_NE(Start(173, Two64() + Settings{{"Debug Messages in Eventlog", 2}}, Geometry()), nullptr);
    const BlockList bad[4] = {{3}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    BadBlockMgr* first = scheme;
    scheme = nullptr;
    host.RemoveSetting("Debug Messages in Eventlog");
    ASSERT_NE(Start(270, Data64(), Geometry()), nullptr);
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_FALSE(Posted("Skt P StartB EndB Size BB"));
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(first, bad));
    EXPECT_TRUE(Posted("Skt P StartB EndB Size BB"));
    first->DeleteObj();
}

// --- Refusals ---------------------------------------------------------------------------------

struct Refusal {
    std::string what;
    u32 id;
    Settings settings;
    u32 devBlocks, pageWords, spareWords;
    std::string message;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << '"' << c.what << '"'; }

struct ImxRefusal : Imx, ::testing::WithParamInterface<Refusal> {};

TEST_P(ImxRefusal, RefusedAtInitialize)
{
    const Refusal& c = GetParam();
    Apply(c.settings);
    const sim::HostError e = RaisedAtInitialize(c.id, Geometry(c.devBlocks, c.pageWords, c.spareWords));
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, c.id == 173 ? "BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp" : "BBMgr_GMPF_NFC_IMX27_BBT.cpp") << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    Done();
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

std::vector<Refusal> Refusals()
{
    std::vector<Refusal> rows;
    for (u32 id : {173u, 270u}) {
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "without its partitions", id, {}, 1024, 2048, 64, "Missing parameter: QMP Partition 1 Start"});
        rows.push_back({at + "Length above the size", id, Parts16({{0, 9, 11}, {1020, 1023, 2}}), 1024, 2048, 64,
                        "Partition length exceeds partition size."});
        rows.push_back({at + "End at the device size", id, Parts16({{0, 1024, 5}}), 1024, 2048, 64,
                        "Partition End Address exceeds device size."});
        rows.push_back({at + "a partition starting at the End of the one before", id, Parts16({{0, 99, 5}, {99, 200, 5}}),
                        1024, 2048, 64, "Partition overlap."});
        rows.push_back({at + "more blocks than small pages' tables hold", id,
                        id == 173 ? Parts16({{0, 99, 5}, {1020, 1023, 2}}) : Parts16({{0, 99, 5}}), 1024, 512, 16,
                        "The BB table page holds at most 512 blocks in pages of 512 bytes or more"});
    }
    rows.push_back({"270 the last partition reaching into the reserved blocks", 270, Parts16({{0, 99, 5}, {100, 1020, 5}}),
                    1024, 2048, 64, "There are no enough blocks for BBTs."});
    rows.push_back({"173 a table partition short of the device's end", 173, Parts16({{0, 99, 5}, {1000, 1022, 2}}), 1024,
                    2048, 64, "Unexpected setting for QMP Partition 2 End"});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Imx, ImxRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return testcommon::TestName(i.param.what); });

// The last partition may end just before the reserved blocks.
TEST_F(Imx, Imx27PartitionsUpToTheReservedArea)
{
    ASSERT_NE(Start(270, Parts16({{0, 99, 5}, {100, 1019, 5}})), nullptr);
}

} // namespace
} // namespace gmpf
