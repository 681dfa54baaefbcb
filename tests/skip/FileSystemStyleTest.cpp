// Scheme 11 "File System style": each bad block replaced from the reserved area at the top,
// the map after the image's first 8 bytes of block 0 page 0, the area checks and the user data
// size, and the image bytes the map takes.
#include "SkipRig.h"

#include "skip/BBMgrFS.h"

namespace skiptest {
namespace {

using bbt::HandedPage;

const u32 ID = 11;
const u32 NONE = bbm::NO_BLOCK;
const char kFile[] = "BBMgrFS.cpp";

struct Pair {
    u32 bad, repl;
};

struct FsCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    std::vector<Pair> pairs[4]; // the map's pairs per DUT, in map order
    std::vector<std::string> lines;
    Reports reports;
};
void PrintTo(const FsCase& c, std::ostream* os) { *os << c.name; }

// n pairs of consecutive bad blocks and consecutive replacements.
std::vector<Pair> Pairs(u32 bad, u32 repl, u32 n)
{
    std::vector<Pair> out;
    for (u32 j = 0; j < n; j++)
        out.push_back({bad + j, repl + j});
    return out;
}

BlockList Join(BlockList a, const BlockList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct FsRig : SkipRig {};

struct FsMaps : SkipRig, ::testing::WithParamInterface<FsCase> {};

TEST_P(FsMaps, ReplacesEachBadBlockAndMapsItInBlock0)
{
    const FsCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1004u);
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(HostReports(), c.reports);

    bbm::ImageWindow w = Window();
    const HandedPage first = Page(w, 0, 0);
    EXPECT_EQ(first.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        std::map<u32, u32> replaced;
        std::vector<u8> want = ImagePage(w, 0, 0);
        std::fill(want.begin() + 8, want.end(), 0xFF);
        u32 at = 8;
        for (const Pair& p : c.pairs[d]) {
            replaced[p.bad] = p.repl;
            for (u32 v : {p.bad, p.repl}) {
                want[at++] = static_cast<u8>(v);
                want[at++] = static_cast<u8>(v >> 8);
            }
        }
        EXPECT_EQ(first.Bytes(d), want);
        // Every user block at its own number or on its replacement; nothing past the device.
        const std::vector<u32> map = Map(d);
        for (u32 l = 0; l < 1024; l++) {
            // A list past the most allowed is cut: its last blocks are not known as bad.
            const auto listedEnd = c.bad[d].begin() + std::min<size_t>(c.bad[d].size(), 20);
            const bool bad = std::count(c.bad[d].begin(), listedEnd, l) > 0;
            u32 expect = l < 1004 ? l : NONE;
            if (replaced.count(l))
                expect = replaced[l];
            else if (bad)
                expect = NONE;
            ASSERT_EQ(map[l], expect) << "logical " << l;
            ASSERT_TRUE(map[l] == NONE || map[l] < 1024) << "logical " << l;
        }
    }
    // Every other page is the image's, for all sockets; a read stores block 0 page 0 at its
    // own place.
    const HandedPage other = Page(w, 0, 1);
    EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(other.data[0], w.At(PAGE_BYTES));
    u8* read = nullptr;
    scheme->PageDataGetRead(0, 0, read, w.info);
    EXPECT_EQ(read, w.At(0));
}

const char kGoodStart[] = "Required good block area: Start block";
const char kGoodSize[] = "Required good block area: Number of blocks";

INSTANTIATE_TEST_SUITE_P(
    FileSystemStyle, FsMaps,
    ::testing::Values(
        FsCase{"NoBadBlocks", {}, {}, {}, {}, {}},
        // The RBA's own bad blocks get replacements like any other, taken over the bad ones.
        FsCase{"UserAndReservedBadBlocks", {}, {{}, {5, 1004, 1006}, {}, {}}, {{}, {{5, 1005}, {1004, 1007}, {1006, 1008}}, {}, {}}, {}, {}},
        FsCase{"TwentyUserBadBlocks", {}, {bbm::BbmRig::Range(100, 20), {}, {}, {}}, {Pairs(100, 1004, 20), {}, {}, {}}, {}, {}},
        // Ten user bad blocks take the RBA's ten good blocks: the RBA's own bad blocks have no
        // replacement left on the device and are not in the map.
        FsCase{"ReservedBadBlocksWithoutRoomAreNotMapped",
               {},
               {{}, {}, Join(bbm::BbmRig::Range(10, 10), bbm::BbmRig::Range(1004, 10)), {}},
               {{}, {}, Pairs(10, 1014, 10), {}},
               {},
               {}},
        FsCase{"Block0BadIsReportedTwice",
               {},
               {{}, {}, {}, {0, 9}},
               {{}, {}, {}, {{0, 1004}, {9, 1005}}},
               {"Block 0 is bad on Skt1", "Block 0 for map table is bad on DUT4."},
               {{6, 0x08, 0, 1}, {6, 0x08, 0, 0}}},
        FsCase{"TheRequiredGoodAreaSettingsDoNotCount", {{kGoodStart, 5}, {kGoodSize, 10}}, {{7}, {}, {}, {}},
               {{{7, 1004}}, {}, {}, {}}, {}, {}},
        FsCase{"TwentyOneBadBlocksFailTheSocket",
               {},
               {{}, bbm::BbmRig::Range(1, 21), {}, {}},
               {{}, Pairs(1, 1004, 20), {}, {}},
               {"To many bad blocks on Skt3, need:22 blocks"},
               {{6, 0x02, 0, 1}}}),
    [](const ::testing::TestParamInfo<FsCase>& i) { return std::string(i.param.name); });

TEST_F(FsRig, FileSystemStyleMapBytesAsTheTargetReadsThem)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{5, 1004, 1006}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    bbm::ImageWindow w = Window();
    const HandedPage first = Page(w, 0, 0);
    const std::vector<u8> page = first.Bytes(0);
    const std::vector<u8> image = ImagePage(w, 0, 0);
    EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 8), std::vector<u8>(image.begin(), image.begin() + 8));
    const std::vector<u8> map = {0x05, 0x00, 0xED, 0x03, 0xEC, 0x03, 0xEF, 0x03, 0xEE, 0x03, 0xF0, 0x03};
    EXPECT_EQ(std::vector<u8>(page.begin() + 8, page.begin() + 20), map);
    EXPECT_EQ(std::count(page.begin() + 20, page.end(), 0xFF), static_cast<long>(PAGE_BYTES - 20));
}

TEST_F(FsRig, FileSystemStyleInitializeTellsItsAreasAndTheRoomForUserData)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const std::vector<std::string> lines = EventLines();
    const std::vector<std::string> want = {"No image page get.\n", "m_usRBAStartNo=1004, m_usRBABlkAmount=20",
                                           "m_usUBAStartNo=0", "Max user data size = 135708672 bytes"};
    for (const std::string& l : want)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), l), 1) << l;
}

TEST_F(FsRig, FileSystemStyleRefusals)
{
    const struct {
        const char* name;
        u32 devBlocks, imgBlocks, badMax, pageWords;
        u64 failAlloc;
        u32 code;
        u16 line; // 0: any
        std::string message;
    } cases[] = {
        {"no memory for a map", 1024, 1024, 20, 2048, 1, 553, 150, "Allocation of FS map Failed."},
        {"no memory for page 0", 1024, 1024, 20, 2048, 2, 553, 164, "Allocation of FS map page 0 Failed."},
        {"an image larger than the device", 1024, 1025, 20, 2048, 0, 553, 192, "Image blks exceed device blks"},
        {"a device of no blocks", 0, 0, 0, 2048, 0, 553, 195, "UBA area exceeds device size."},
        // More blocks reserved than the device has: the RBA's start would wrap below block 0.
        {"an RBA larger than the device", 1024, 1024, 1025, 2048, 0, 553, 198, "RBA area exceeds device size."},
        {"an RBA from block 0", 1024, 1024, 1024, 2048, 0, 553, 202, "UBA start block is in RBA area."},
        {"a page too small for the map", 1024, 1024, 20, 16, 0, 553, 0,
         "File System style needs pages of 88 bytes for a map of 20 bad blocks (80 here) and at most 65536 blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(c.imgBlocks, c.badMax, c.pageWords, 64);
        p.dev_blocks = c.devBlocks;
        scheme = Build(ID, p);
        ASSERT_NE(scheme, nullptr);
        if (c.failAlloc)
            host.Memory().FailAtCall(c.failAlloc);
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, c.code) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        if (c.line) {
            EXPECT_EQ(e.line, c.line) << e.text;
        }
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

TEST_F(FsRig, FileSystemStyleImageLargerThanTheUserAreaIsError41)
{
    host.SetParamStr(18, "135708673");
    scheme = Build(ID, Params());
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "User data image size exceeds maximum available size (135708673 bytes provided, 135708672 bytes max)");
}

// The map takes block 0 page 0 from byte 8 on: the image must leave those bytes erased.
TEST_F(FsRig, FileSystemStyleImageBytesUnderTheMap)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList none[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, none));
    bbm::ImageWindow w = Window();
    std::fill(w.bytes.begin() + 8, w.bytes.begin() + PAGE_BYTES, 0xFF);
    host.SetOperation(3);
    const HandedPage erased = Page(w, 0, 0);
    EXPECT_EQ(erased.Bytes(2), ImagePage(w, 0, 0));
    w.bytes[PAGE_BYTES - 1] = 0x00; // the last spare byte
    const sim::HostError e = RaisedBy([&] { Page(w, 0, 0); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Image block 0 page 0 holds data where the bad block map goes");
    // A read or a blank check takes the page without asking what the image holds there.
    host.SetOperation(1);
    EXPECT_EQ(Page(w, 0, 0).mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
}

} // namespace
} // namespace skiptest
