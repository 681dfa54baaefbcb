// The controller-ECC table writers 291, 289 and 304 beyond their layouts (the layout table's
// rows): each socket's table pages with the scheme's signature, version and sector codes on both
// bus widths, the pages the image keeps with "BBT Enabled" set, what they refuse at Initialize,
// the tables never read back, and their lines.
#include "GmpfTablePage.h"

#include "mpf/MpfRig.h"

#include <cstring>

namespace gmpf {
namespace {

using mpf::Part;
using mpf::Parts16;
using mpf::Settings;
using mpf::operator+;
typedef std::vector<u8> Bytes;

const u32 PAGE = 2112;

std::string ClassOf(u32 id)
{
    return id == 291 ? "BBMgr_GMPF_MPC8313_ECC_BBT" : id == 289 ? "BBMgr_GMPF_Xilinx_ECC_BBT" : "BBMgr_GMPF_BCH24_45_ECC_BBT";
}

// Two data partitions and the table partition at the end of a 64-block device, whose whole
// image stays small.
Settings Three64() { return Parts16({{0, 9, 5}, {10, 19, 5}, {60, 63, 2}}); }

struct NfcRig : mpf::MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS Geometry(u8 width, u32 pageWords, u32 spareWords, u32 devBlocks = 64)
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(devBlocks, 20, pageWords, spareWords, width);
        p.dev_blocks = devBlocks;
        return p;
    }
    void Image64(u8 fill = 0x5A)
    {
        host.SetImage(Bytes(static_cast<size_t>(64) * 64 * PAGE, fill));
        WindowOpen();
    }
    void Done()
    {
        scheme->DeleteObj();
        scheme = nullptr;
    }
    bool Posted(const std::string& line) const
    {
        for (const std::string& l : EventLines())
            if (l == line)
                return true;
        return false;
    }
    // DUT d's block of logical block l.
    u32 Place(int d, u32 l)
    {
        u32 phys[4] = {};
        scheme->BlockNumTranslate(l, phys);
        return phys[d];
    }
    void Clear(const Settings& s)
    {
        for (const auto& e : s)
            host.RemoveSetting(e.first);
    }
};

// The page on a 16-bit bus: the bytes of each word exchanged before the codes are computed.
Bytes Swapped16(u32 id, bool main, const std::vector<u32>& bad)
{
    Bytes p(PAGE, 0xFF);
    const u32 sig = id == 291 ? 523 : id == 289 ? 2056 : 2059;
    std::memcpy(&p[sig], gmpftable::Signature(main), 4);
    p[sig + 4] = 0x01;
    gmpftable::Mark(p, bad);
    for (u32 i = 0; i + 1 < PAGE; i += 2)
        std::swap(p[i], p[i + 1]);
    if (id == 291)
        gmpftable::Put(p, 518, gmpftable::Mpc8313(&p[0]));
    if (id == 289)
        for (u32 j = 0; j < 4; j++)
            gmpftable::Put(p, 2100 + 3 * j, gmpftable::Xilinx(&p[512 * j]));
    return p;
}

struct PageCase {
    std::string what;
    u32 id;
    u8 width;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << '"' << c.what << '"'; }

struct TablePages : NfcRig, ::testing::WithParamInterface<PageCase> {};

// Page 0 of the last two blocks: each active socket's table from its own list, the mirror's
// signature in the block before, the scheme's codes; a DUT out of the job keeps the image's
// page, and the other pages of the two blocks are the image's.
TEST_P(TablePages, EachSocketsTableWithItsCodes)
{
    const PageCase& c = GetParam();
    ASSERT_NE(Start(c.id, Three64(), c.width == 8 ? Geometry(8, 2048, 64) : Geometry(16, 1024, 32)), nullptr);
    SetDutsInJob(0x7);
    const mpf::BlockList bad[4] = {{}, {5, 7}, {3, 0x13, 60}, {}};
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
            const std::vector<u32> list(bad[d].begin(), bad[d].end());
            const Bytes want =
                c.width == 8 ? gmpftable::NfcPage(c.id, block == 63, list) : Swapped16(c.id, block == 63, list);
            EXPECT_EQ(Bytes(data[d], data[d] + PAGE), want);
        }
        EXPECT_TRUE(Posted("PageDataGet Blk:" + std::to_string(block) + " P:0 S:2112 BBT-enabled? 0"));
        const size_t codes = c.id == 291 ? 3 : c.id == 289 ? 12 : 0;
        EXPECT_EQ(testcommon::Count(host.EventText(), "ecc-tbl0Check "), codes);
        Page(block, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], ImagePage(block, 1));
    }
    Page(61, 0);
    EXPECT_EQ(data[0], ImagePage(61, 0));
}

INSTANTIATE_TEST_SUITE_P(Nfc, TablePages,
                         ::testing::Values(PageCase{"291 x8", 291, 8}, PageCase{"291 x16", 291, 16},
                                           PageCase{"289 x8", 289, 8}, PageCase{"289 x16", 289, 16},
                                           PageCase{"304 x8", 304, 8}, PageCase{"304 x16", 304, 16}),
                         [](const ::testing::TestParamInfo<PageCase>& i) { return testcommon::TestName(i.param.what); });

// The pages of a socket without bad blocks, byte by byte where the layout says.
TEST_F(NfcRig, TablePageBytesOfASocketWithoutBadBlocks)
{
    const struct {
        u32 id;
        u32 at;
        Bytes bytes;
    } cases[] = {
        {291, 512, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0x62, 0x74, 0x30, 0x01, 0xFF}},
        {289, 2056, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}},
        {289, 2100, Bytes(12, 0xFF)},
        {304, 2056, {0xFF, 0xFF, 0xFF, 0x42, 0x62, 0x74, 0x30, 0x01, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Start(c.id, Three64(), Geometry(8, 2048, 64)), nullptr);
        const mpf::BlockList none[4];
        EXPECT_FALSE(PowerUpReports(scheme, none));
        Image64();
        host.SetOperation(3);
        Page(63, 0);
        EXPECT_EQ(Bytes(data[0] + c.at, data[0] + c.at + c.bytes.size()), c.bytes);
        EXPECT_EQ(Bytes(data[0], data[0] + 512), Bytes(512, 0xFF));
        if (c.id == 304) {
            Bytes rest(data[0], data[0] + PAGE);
            for (u32 i = 2059; i < 2064; i++)
                rest[i] = 0xFF;
            EXPECT_EQ(rest, Bytes(PAGE, 0xFF)) << "no code bytes";
        }
        Done();
    }
}

// "BBT Enabled" set: page 0 of the last two blocks is the image's own, the line still posted;
// every partition skips as a data partition.
TEST_F(NfcRig, BbtEnabledLeavesThePagesToTheImage)
{
    for (u32 id : {291u, 289u, 304u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Start(id, Three64() + Settings{{"BBT Enabled", 1}}, Geometry(8, 2048, 64)), nullptr);
        const mpf::BlockList bad[4] = {{61}, {}, {}, {}};
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        Image64();
        host.SetOperation(3);
        host.ClearEventLog();
        for (u32 block : {63u, 62u}) {
            Page(block, 0);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
            EXPECT_EQ(data[0], ImagePage(block, 0));
            EXPECT_TRUE(Posted("PageDataGet Blk:" + std::to_string(block) + " P:0 S:2112 BBT-enabled? 1"));
        }
        EXPECT_EQ(Place(0, 60), 60u);
        EXPECT_EQ(Place(0, 61), 62u);
        Done();
        Clear({{"BBT Enabled", 1}});
    }
}

// A table is never taken from a device: the candidates are named, none is taken, the makers'
// marks decide; the two table blocks are programmed ahead of the others.
TEST_F(NfcRig, TablesAreNeverReadBack)
{
    for (u32 id : {291u, 289u, 304u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Start(id, Three64(), Geometry(8, 2048, 64)), nullptr);
        EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
        EXPECT_EQ(scheme->BB_TableGetNumPages(), 4);
        EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
        const Bytes table = gmpftable::NfcPage(id, true, {5});
        std::vector<u16> words(table.begin(), table.end());
        u16* p[4] = {words.data(), words.data(), words.data(), words.data()};
        EXPECT_FALSE(scheme->BB_TableAnalyzeResult(0, p));
        std::vector<u8> info(64, 0);
        EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
        EXPECT_EQ(scheme->GetNumBlocksPreProg(), 2u);
        Done();
    }
}

struct Refusal {
    std::string what;
    u32 id;
    Settings settings;
    u8 width;
    u32 pageWords, spareWords, devBlocks;
    std::string message;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << '"' << c.what << '"'; }

struct NfcRefusal : NfcRig, ::testing::WithParamInterface<Refusal> {};

TEST_P(NfcRefusal, RefusedAtInitialize)
{
    const Refusal& c = GetParam();
    Apply(c.settings);
    const sim::HostError e = RaisedAtInitialize(c.id, Geometry(c.width, c.pageWords, c.spareWords, c.devBlocks));
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, ClassOf(c.id) + ".cpp") << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    Done();
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

std::vector<Refusal> Refusals()
{
    const std::string large = "The BB table page needs pages of 2048 + 64 bytes and at most 8192 blocks";
    std::vector<Refusal> rows;
    for (u32 id : {291u, 289u, 304u}) {
        const std::string at = std::to_string(id) + " ";
        Settings missing = Three64();
        missing.erase(missing.begin());
        rows.push_back({at + "without its partitions", id, {}, 8, 2048, 64, 64, "Missing parameter: QMP Partition 1 Start"});
        rows.push_back({at + "Length above the size", id, Parts16({{0, 9, 11}, {60, 63, 2}}), 8, 2048, 64, 64,
                        "Partition length exceeds partition size."});
        rows.push_back({at + "a table partition short of the device's end", id, Parts16({{0, 9, 5}, {50, 62, 2}}), 8, 2048,
                        64, 64, "Unexpected setting for QMP Partition 2 End"});
    }
    rows.push_back({"291 more than 2048 blocks", 291, Parts16({{0, 9, 5}, {4000, 4095, 2}}), 8, 2048, 64, 4096,
                    "The BB table page needs pages of 528 bytes or more and at most 2048 blocks"});
    rows.push_back({"289 528-byte pages", 289, Three64(), 8, 512, 16, 64, large});
    rows.push_back({"304 528-byte pages", 304, Three64(), 8, 512, 16, 64, large});
    rows.push_back({"289 4096-byte pages", 289, Three64(), 8, 4096, 128, 64, large});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Nfc, NfcRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return testcommon::TestName(i.param.what); });

// Scheme 291 on a 528-byte page: the whole layout of its small page, sector 0 the only one.
TEST_F(NfcRig, Mpc8313OnSmallPages)
{
    ASSERT_NE(Start(291, Three64(), Geometry(8, 512, 16)), nullptr);
    const mpf::BlockList bad[4] = {{}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    host.SetImage(Bytes(static_cast<size_t>(64) * 64 * 528, 0x5A));
    WindowOpen();
    host.SetOperation(3);
    Page(63, 0);
    ASSERT_NE(data[0], nullptr);
    Bytes want(528, 0xFF);
    std::memcpy(&want[523], "Bbt0", 4);
    want[527] = 0x01;
    EXPECT_EQ(Bytes(data[0], data[0] + 528), want);
}

// The build line of each, the listing of mapped blocks with the blocks that do not move.
TEST_F(NfcRig, BuildLineAndListing)
{
    for (u32 id : {291u, 289u, 304u}) {
        SCOPED_TRACE(id);
        host.ClearEventLog();
        ASSERT_NE(Start(id, Three64() + Settings{{"Debug Messages in Eventlog", 0}}, Geometry(8, 2048, 64)), nullptr);
        bool built = false;
        for (const std::string& l : EventLines())
            built = built || (l.rfind(ClassOf(id) + " was built on ", 0) == 0 &&
                              l.find("    Bbt-P?:0 dbg:0") == l.size() - 18);
        EXPECT_TRUE(built) << host.EventText();
        host.ClearEventLog();
        const mpf::BlockList bad[4] = {{3, 61}, {}, {}, {}};
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        EXPECT_TRUE(Posted("SKT:4, Blocks mapped 3 --> 4"));
        EXPECT_TRUE(Posted("SKT:4, Blocks mapped 61 --> Not used"));
        Image64();
        host.SetOperation(3);
        host.ClearEventLog();
        Page(63, 0);
        EXPECT_EQ(testcommon::Count(host.EventText(), "ecc-tbl0Check"), 0u) << "level 0";
        Done();
        Clear({{"Debug Messages in Eventlog", 0}});
    }
}

} // namespace
} // namespace gmpf
