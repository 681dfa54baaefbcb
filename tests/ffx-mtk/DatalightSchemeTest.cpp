// Schemes 76, 210 and 212 on this device (1024 blocks: a reserved area of 24 blocks, 1000-1023,
// and 1000 user blocks): for each set of per-socket bad blocks, where each socket's two
// block-map copies go, what its map says, where every logical block lands and which sockets
// are dropped with which lines; then the settings of the 4.1 schemes and the spare bytes they
// give the block-map pages, the refusals, and the image data that the block maps take the
// place of.
#include "mpf/MpfRig.h"

#include "ffx-mtk/BBMgr_Datalight_v3.h"
#include "ffx-mtk/BBMgr_Datalight_v41.h"
#include "ffx-mtk/BBMgr_Datalight_v41_OMAP.h"
#include "ffx-mtk/DatalightV3BmpPage.h"
#include "ffx-mtk/DclEccGenerate.h"

#include <map>
#include <set>

namespace ffx {
namespace {

using bbm::BlockList;
using bbm::NO_BLOCK;
using mpf::Settings;
typedef DatalightV3BmpPage Bmp;
typedef std::vector<u8> Bytes;
typedef std::map<u32, u32> Entries; // map index -> value, where it is not free

const u32 USERS = 1000; // logical user blocks; the block maps are logical 1000 and 1001
const u32 PAGE = 2112;
const u32 FREE = Bmp::MAP_FREE;
const u32 BAD = Bmp::MAP_BAD;
const u32 BMP = Bmp::MAP_BMP;
u32 R(u32 b) { return Bmp::MAP_REPLACES | b; }

// What one socket must end up with. When copy0 is NO_BLOCK the socket is dropped, and the other
// two members are not compared.
struct SocketWant {
    u32 copy0;                  // the block of block-map copy 0; copy 1 is the next one
    Entries entries;            // the map's entries that are not free
    std::map<u32, u32> replaced; // bad user block -> its replacement
};

// One row of the table: the bad blocks of the four sockets and the outcome for each. In rejected,
// bit d stands for socket d, so 0x02 is socket 1. The order of lines matters, as they are compared
// as a whole list.
struct MapCase {
    const char* what;
    BlockList bad[4];
    SocketWant want[4];
    u8 rejected;
    std::vector<std::string> lines; // the lines of the bad-block check and the block maps
};

// A map index counts down from the last block of the device: index k is block 1023 - k. The copies
// on 1023 and 1022 therefore fill entries 0 and 1, and copy 0 is the lower block of the pair.
const SocketWant kClean = {1022, {{0, BMP}, {1, BMP}}, {}};
const SocketWant kOut = {NO_BLOCK, {}, {}}; // a dropped socket: no block-map block

// Socket and index are both printed in hexadecimal, and the index is 1023 minus the block. Bad
// block 1001 has index 22 and reads "Index:16".
std::string RbaLine(int dut, u32 index)
{
    char t[60];
    std::snprintf(t, sizeof t, "RBA area bad blocks - Skt:%X Index:%X", dut, index);
    return t;
}

std::vector<MapCase> MapCases()
{
    const BlockList none;
    // Every other block of the top 23 reserved blocks bad: no two adjacent good ones.
    BlockList alternating;
    // This marks the twelve odd blocks 1001 to 1023 as bad. The good ones left, 1000, 1002 and so
    // on to 1022, never touch each other, so no pair is there for the two copies.
    for (u32 b = 1001; b <= 1023; b += 2)
        alternating.push_back(b);
    std::vector<std::string> alternatingLines;
    // The list of bad blocks rises, but the lines come in order of index, from the top of the
    // device down: 0 for block 1023, 2 for block 1021, and finally 22 for block 1001.
    for (u32 i = 0; i < alternating.size(); i++)
        alternatingLines.push_back(RbaLine(2, 2 * i));
    alternatingLines.push_back("No two adjacent good RBA blocks for the block map on DUT3 \n");
    BlockList users22, users23, many25;
    Entries full;
    std::map<u32, u32> fullRepl;
    full[0] = full[1] = BMP;
    // 24 reserved blocks less the two copies leave 22 replacements, the largest number that fits.
    // They are handed out downwards: bad block 10 goes to 1021 with map entry 2, and bad block 31
    // goes to 1000 with entry 23.
    for (u32 i = 0; i < 22; i++) {
        users22.push_back(10 + i);
        full[2 + i] = R(10 + i);
        fullRepl[10 + i] = 1021 - i;
    }
    // One more bad block needs a 23rd replacement, which the reserved area can't supply.
    users23 = users22;
    users23.push_back(40);
    // 25 bad blocks are one more than a list holds, so the two messages of that row give different
    // needs: 26 from the bad-block check and 24 from the block map.
    for (u32 i = 0; i < 25; i++)
        many25.push_back(100 + i);
    // The messages number sockets in different ways. "RBA area" lines count from 0, "DUT" lines
    // from 1, and the check's "Skt" lines run backwards, so socket 0 is Skt4 and socket 3 is Skt1.
    // In the row with 1021 and 1022 bad, block 1023 is good but has no good neighbour. Both copies
    // go to 1019 and 1020, and entry 0 stays free.
    return {
        {"no bad blocks", {none, none, none, none}, {kClean, kClean, kClean, kClean}, 0, {}},
        {"the last block bad: the copies move down one",
         {none, {1023}, none, none},
         {kClean, {1021, {{0, BAD}, {1, BMP}, {2, BMP}}, {}}, kClean, kClean},
         0,
         {RbaLine(1, 0)}},
        {"bad user blocks 5 and 9 take the blocks below the copies",
         {{5, 9}, none, none, none},
         {{1022, {{0, BMP}, {1, BMP}, {2, R(5)}, {3, R(9)}}, {{5, 1021}, {9, 1020}}}, kClean, kClean, kClean},
         0,
         {}},
        {"a bad reserved block below the copies is passed over",
         {none, none, {5, 1021}, none},
         {kClean, kClean, {1022, {{0, BMP}, {1, BMP}, {2, BAD}, {3, R(5)}}, {{5, 1020}}}, kClean},
         0,
         {RbaLine(2, 2)}},
        {"two bad blocks under the top: the copies go below them",
         {none, none, none, {1021, 1022}},
         {kClean, kClean, kClean, {1019, {{1, BAD}, {2, BAD}, {3, BMP}, {4, BMP}}, {}}},
         0,
         {RbaLine(3, 1), RbaLine(3, 2)}},
        {"22 bad user blocks fill the reserved area",
         {users22, none, none, none},
         {{1022, full, fullRepl}, kClean, kClean, kClean},
         0,
         {}},
        {"23 listed bad blocks leave no room: that socket alone is dropped",
         {none, users23, none, none},
         {kClean, kOut, kClean, kClean},
         0x02,
         {"Reserved block array too small, need:23 blocks on DUT2 \n"}},
        {"no two adjacent good reserved blocks: that socket alone is dropped",
         {none, none, alternating, none},
         {kClean, kClean, kOut, kClean},
         0x04,
         alternatingLines},
        {"more bad blocks than the reserved area: the check and the block map both drop it",
         {none, none, none, many25},
         {kClean, kClean, kClean, kOut},
         0x08,
         {"To many bad blocks on Skt1, need:26 blocks", "Reserved block array too small, need:24 blocks on DUT4 \n"}},
        {"block 0 bad: the check drops the socket, its map is built all the same",
         {{0}, none, none, none},
         {{1022, {{0, BMP}, {1, BMP}, {2, R(0)}}, {{0, 1021}}}, kClean, kClean, kClean},
         0x01,
         {"Block 0 is bad on Skt4"}},
        {"every socket its own bad blocks",
         {{999}, {1000, 1001, 7}, {1023, 1022, 3, 4}, {500, 501, 1010}},
         {{1022, {{0, BMP}, {1, BMP}, {2, R(999)}}, {{999, 1021}}},
          {1022, {{0, BMP}, {1, BMP}, {2, R(7)}, {22, BAD}, {23, BAD}}, {{7, 1021}}},
          {1020, {{0, BAD}, {1, BAD}, {2, BMP}, {3, BMP}, {4, R(3)}, {5, R(4)}}, {{3, 1019}, {4, 1018}}},
          {1022, {{0, BMP}, {1, BMP}, {2, R(500)}, {3, R(501)}, {13, BAD}}, {{500, 1021}, {501, 1020}}}},
         0,
         {RbaLine(1, 22), RbaLine(1, 23), RbaLine(2, 0), RbaLine(2, 1), RbaLine(3, 13)}},
    };
}

// The three schemes share the layout: each row runs on each of them.
const u32 kIds[] = {76, 210, 212};

struct Datalight : mpf::MpfRig {
    // The map a socket's block-map page carries.
    static std::vector<u32> MapOf(const u8* page)
    {
        std::vector<u32> out;
        // Entries start after the 32-byte header and are read low byte first, so this decoding
        // fits pages built for an 8-bit bus.
        for (u32 k = 0; k < Bmp::MapEntries(2048); k++) {
            const u8* p = page + 32 + 4 * k;
            // The top byte is widened before the shift because, promoted to a signed int, a value
            // of 0x80 or more would not fit after moving up 24 bits.
            out.push_back(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24));
        }
        return out;
    }
    static std::vector<u32> Expected(const Entries& e)
    {
        // Starting from a full map of free entries makes the comparison cover the entries that
        // must stay free, not just the listed ones.
        std::vector<u32> out(Bmp::MapEntries(2048), FREE);
        for (const auto& x : e)
            out[x.first] = x.second;
        return out;
    }
    // This device's page for the map, as the format builds it (main area and an erased spare).
    static Bytes PageOf(u32 copy, const Entries& e)
    {
        // The header values are this device's: 1000 user blocks, blocks of 0x20000 main bytes and
        // 24 reserved blocks.
        Bytes p(PAGE);
        const Bmp::Header h = {1000, 0x20000, 24};
        Bmp::PageBuild(p.data(), 2048, 64, 1, h, copy, Expected(e).data());
        return p;
    }
};

TEST_F(Datalight, BlockMapsAndPlaces)
{
    for (u32 id : kIds) {
        for (const MapCase& c : MapCases()) {
            SCOPED_TRACE(std::to_string(id) + ": " + c.what);
            host.BeginJob();
            host.BeginCycle();
            host.ClearEventLog();
            ASSERT_NE(Start(id, {}), nullptr);
            EXPECT_EQ(scheme->m_blk_bad_max, 24u);
            // Start writes lines of its own, so the log is emptied again and c.lines has to match
            // power-up alone.
            host.ClearEventLog();
            // False is expected in each row, even where a socket is dropped. A drop shows in the
            // lines and in FailedDuts instead.
            EXPECT_FALSE(PowerUpReports(scheme, c.bad));
            EXPECT_EQ(SchemeLines(), c.lines);
            EXPECT_EQ(FailedDuts(), c.rejected);
            host.SetOperation(3);
            WindowOpen();

            for (int d = 0; d < 4; d++) {
                SCOPED_TRACE("DUT " + std::to_string(d));
                const SocketWant& w = c.want[d];
                const std::vector<u32> map = Map(d);
                // Map(d) is indexed by logical block and gives the physical one, with NO_BLOCK
                // where there is none. The copies are logical 1000 and 1001, and the second must
                // sit directly above the first.
                EXPECT_EQ(map[USERS], w.copy0);
                EXPECT_EQ(map[USERS + 1], w.copy0 == NO_BLOCK ? NO_BLOCK : w.copy0 + 1);
                if (w.copy0 == NO_BLOCK) {
                    // A dropped socket takes nothing of the reserved area for the blocks it
                    // listed (a list holds 24).
                    for (size_t i = 0; i < c.bad[d].size() && i < 24; i++) {
                        const u32 b = c.bad[d][i];
                        if (b < USERS) {
                            EXPECT_EQ(map[b], NO_BLOCK) << "bad block " << b;
                        }
                    }
                    continue;
                }
                for (u32 copy = 0; copy < 2; copy++) {
                    Page(USERS + copy, 0);
                    // The page comes separately for each socket because their bad blocks, and with
                    // them their maps, differ.
                    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
                    EXPECT_EQ(MapOf(data[d]), Expected(w.entries)) << "copy " << copy;
                    // Schemes 210 and 212 put bytes of their own into the spare area, so the whole
                    // page is compared for scheme 76 alone. The other two are checked on their
                    // maps here and on their spare bytes in later tests.
                    if (id == 76) {
                        EXPECT_EQ(Bytes(data[d], data[d] + PAGE), PageOf(copy, w.entries)) << "copy " << copy;
                    }
                }
                // Every user block in place or replaced, nothing past the block maps, no block
                // used twice and none bad.
                std::set<u32> used = {w.copy0, w.copy0 + 1};
                const std::set<u32> bad(c.bad[d].begin(), c.bad[d].end());
                for (u32 l = 0; l < 1024; l++) {
                    if (l == USERS || l == USERS + 1)
                        continue;
                    // Logical blocks from 1002 up must have no place at all. Below 1000 a block
                    // stays where it is unless the row names a replacement.
                    u32 want = l < USERS ? l : NO_BLOCK;
                    if (w.replaced.count(l))
                        want = w.replaced.at(l);
                    ASSERT_EQ(map[l], want) << "logical " << l;
                    if (want == NO_BLOCK)
                        continue;
                    EXPECT_TRUE(used.insert(want).second) << "block " << want << " used twice";
                    EXPECT_EQ(bad.count(want), 0u) << "bad block " << want << " used";
                }
            }
            scheme->DeleteObj();
            scheme = nullptr;
        }
    }
}

TEST_F(Datalight, InitializeSelectsTheBlockMapBlocks)
{
    for (u32 id : kIds) {
        SCOPED_TRACE(id);
        host.BeginJob();
        host.ClearEventLog();
        // The host's job covers the image only; the block maps lie past it.
        host.SelectRange(1, 0, 1024, false);
        // With the earlier selection cleared, blocks 0 to 4 are the host's whole job. That 1000
        // and 1001 are selected afterwards is therefore the work of Initialize, and no change may
        // be left uncommitted.
        host.SelectRange(1, 0, 5, true);
        ASSERT_NE(Start(id, {}), nullptr);
        EXPECT_EQ(Selected(), (std::vector<u32>{0, 1, 2, 3, 4, 1000, 1001}));
        EXPECT_EQ(host.UncommittedChanges(), 0u);
        // 1000 user blocks of 64 pages with 2112 bytes each make 135168000 bytes. The block maps
        // are not counted as user data.
        EXPECT_TRUE(host.EventLogHas("Max user data size = 135168000 bytes"));
        // Programming covers the user blocks and both copies, 1000 + 2, while reading covers the
        // user blocks alone.
        EXPECT_EQ(scheme->NumBlocksProgGet(), 1002u);
        EXPECT_EQ(scheme->NumBlocksReadGet(), 1000u);
        // The block-map pages go with their spare area; reading back, the device's usual.
        EXPECT_EQ(scheme->NumWordsProgPerPageGet(999, 0), 2112u);
        EXPECT_EQ(scheme->NumWordsProgPerPageGet(1001, 5), 2112u);
        EXPECT_EQ(scheme->NumWordsReadPerPageGet(1001, 5), 2112u);
        EXPECT_FALSE(scheme->HasSpecialBBmark());
        EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(Datalight, PagesHandedOut)
{
    // Block 3 is bad on socket 0 only. The image page is still the same for the whole gang, and
    // the difference lies in the map, where logical 3 goes to 1021.
    const BlockList bad[4] = {{3}, {}, {}, {}};
    ASSERT_NE(Start(76, {}), nullptr);
    PowerUpReports(scheme, bad);
    std::vector<u8> image(5u * 64 * PAGE, 0x3C);
    host.SetImage(image);
    WindowOpen();
    host.SetOperation(3);
    Page(3, 7);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    // The sockets get the address of the image page itself, not of a copy.
    EXPECT_EQ(data[0], ImagePage(3, 7));
    EXPECT_EQ(data[3], ImagePage(3, 7));
    EXPECT_EQ(Map(0)[3], 1021u);
    // The block maps' other pages are erased, main and spare area.
    Page(1001, 63);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    ASSERT_NE(data[0], nullptr);
    EXPECT_EQ(Bytes(data[0], data[0] + PAGE), Bytes(PAGE, 0xFF));
    Page(1001, 0);
    // Page 0 holds the socket's map and is given per socket, unlike the erased pages after it.
    // Byte 14 is 0xFF in copy 1 and 0x00 in copy 0.
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(data[d][14], 0xFF) << "copy 1's flag";
    // No third copy.
    const sim::HostError e = bbm::RaisedBy([&] { Page(1002, 0); });
    bbm::ExpectError(e, 32, 1199, "BBMgr_Datalight_v3.cpp", "assert failed: bmp_copy<2 && bmp_copy>=0");
}

TEST_F(Datalight, SixteenBitBusPagesAndMarks)
{
    const BlockList none[4];
    // The last argument selects the 16-bit bus. Unlike on the 8-bit bus, the scheme then brings
    // its own list of bad-block marks.
    ASSERT_NE(Start(76, {}, Params(1024, 20, 1024, 32, 16)), nullptr);
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    const u16* marks = scheme->GetSpecialBBmark();
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(std::vector<u16>(marks, marks + 7), (std::vector<u16>{3, 0, 3, 0, 0, 0, 15}));
    PowerUpReports(scheme, none);
    WindowOpen();
    Page(USERS, 0);
    EXPECT_EQ(Bytes(data[0], data[0] + 8), (Bytes{0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7}));
    Bytes wide(PAGE);
    const Bmp::Header h = {1000, 0x20000, 24};
    // A word size of 2 makes PageBuild exchange the bytes of each pair, which is why the signature
    // above begins C0 DB and not DB C0.
    Bmp::PageBuild(wide.data(), 2048, 64, 2, h, 0, Expected(Entries{{0, BMP}, {1, BMP}}).data());
    EXPECT_EQ(Bytes(data[0], data[0] + PAGE), wide);
    scheme->DeleteObj();
    scheme = nullptr;
    // A refused allocation of the list leaves the scheme without one.
    host.Memory().FailAtCall(1);
    // The scheme must still start without the list, so whoever asks for the marks has to be ready
    // for a null pointer.
    ASSERT_NE(Start(76, {}, Params(1024, 20, 1024, 32, 16)), nullptr);
    EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
}

TEST_F(Datalight, LayoutsThatDoNotFitAreRefused)
{
    struct Refusal {
        const char* what;
        BadBlockMgr::BB_SCHEME_PARAMS params;
        u16 line; // 0: the source's own
        std::string message;
    };
    std::vector<Refusal> cases;
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    // The reserved sizes seen here agree with 3 blocks in 128, rounded down: 1024 blocks reserve
    // 24, 128 reserve 3, and 127 reserve only 2, too few for this layout.
    p.dev_blocks = 127;
    p.img_blocks = 127;
    cases.push_back({"127 blocks reserve only 2", p, 0, "FlashFX layout needs 128 blocks at least (a reserved area of 3), the device has 127"});
    p = Params(2048);
    cases.push_back({"an image larger than the device", p, 452, "Image blks exceed device blks"});
    // A 256-byte page has room for (256 - 32) / 4 = 56 entries, far short of the 192 blocks that a
    // device of 8192 reserves.
    p = Params(1024, 20, 256, 8);
    p.dev_blocks = 8192;
    p.img_blocks = 8192;
    cases.push_back({"256-byte pages map 56 blocks, 8192 blocks reserve 192", p, 0,
                     "FlashFX block map holds 56 reserved blocks on 256-byte pages, the device reserves 192"});
    p = Params(20);
    cases.push_back({"an image smaller than the reserved area", p, 0,
                     "FlashFX layout needs an image of 24 blocks at least, it covers 20"});
    for (u32 id : kIds) {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(std::to_string(id) + ": " + c.what);
            // The pool position is noted before the scheme is built. After the refusal DeleteObj
            // must bring it back to the same value.
            const u32 pool = LM_Phapi::pPSCurPtrNum;
            BadBlockMgr* s = Build(id, c.params);
            ASSERT_NE(s, nullptr);
            // Building the scheme succeeds even with a layout that does not fit; the refusal comes
            // from Initialize.
            const sim::HostError e = bbm::RaisedBy([&] { s->Initialize(); });
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.file, "BBMgr_Datalight_v3.cpp");
            if (c.line) {
                EXPECT_EQ(e.line, c.line);
            }
            EXPECT_EQ(e.message, c.message);
            s->DeleteObj();
            EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool);
        }
    }
    EXPECT_TRUE(host.Memory().Leaks().empty());
}

// Scheme 210's spare bytes of the block-map pages, from the settings.
struct SpareCase {
    const char* what;
    Settings settings;
    // Later sectors get a code only where there is room. The default positions 12 and 8 are 4
    // bytes apart, enough for one 3-byte code, so sector 0 alone is covered. With 12 and 0 the gap
    // is 12 bytes and all four sectors fit.
    std::map<u32, u32> ecc; // spare byte -> sector whose three code bytes start there
    // Unless it is placed by a setting, the status byte goes just before the lower code position:
    // 7 for 8, 19 for 20. A code at 0 leaves no room before it, hence -1.
    int status;             // the status byte's position, or -1
    std::vector<std::string> lines;
};

TEST_F(Datalight, Fx41SpareBytes)
{
    const std::string twoCopies = "Two copies of ECC result stored from #";
    // 61 is the last usable position because 61 + 3 = 64, the size of the spare area; 62 is
    // ignored and 12 stays in force. The status position 0x10007 is not cut down to 7 but leaves
    // the byte out. Without header ECC the lines still announce positions, though nothing is
    // written there.
    const SpareCase cases[] = {
        {"defaults", {}, {{12, 0}, {8, 0}}, 7,
         {twoCopies + "12 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
        {"a first position past the spare area's last code is ignored", {{"ECC1 store from", 62}}, {{12, 0}, {8, 0}}, 7,
         {twoCopies + "12 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
        {"61 is the last position taken; the first copy's later codes would not fit",
         {{"ECC1 store from", 61}, {"ECC2 store from", 20}},
         {{61, 0}, {20, 0}, {23, 1}, {26, 2}, {29, 3}},
         19,
         {twoCopies + "61 and #20 of spare area, 0 based.",
          "Block Status is stored at #19th byte of spare area, 0 based. will be updated"}},
        {"second copy at 0: four sectors apart, no status byte",
         {{"ECC2 store from", 0}},
         {{12, 0}, {15, 1}, {18, 2}, {21, 3}, {0, 0}, {3, 1}, {6, 2}, {9, 3}},
         -1,
         {twoCopies + "12 and #0 of spare area, 0 based."}},
        {"hardware ECC: no code, the status byte at 3", {{"Hardware ECC", 1}}, {}, 3,
         {"HW ECC will be used for the header.",
          "Block Status is stored at #3th byte of spare area, 0 based. will be updated"}},
        {"hardware ECC with the status byte placed", {{"Hardware ECC", 1}, {"Block Status Position", 40}}, {}, 40,
         {"HW ECC will be used for the header.",
          "Block Status is stored at #40th byte of spare area, 0 based. will be updated"}},
        {"a status position past 16 bits writes none", {{"Block Status Position", 0x10007}}, {{12, 0}, {8, 0}}, -1,
         {twoCopies + "12 and #8 of spare area, 0 based."}},
        {"no header ECC: the spare area stays erased", {{"FlashFX: Header ECC", 0}}, {}, -1,
         {twoCopies + "12 and #8 of spare area, 0 based.",
          "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}},
    };
    // Sockets 0 and 2 get bad blocks so that their maps, and therefore their codes, differ from
    // those of the other two.
    const BlockList bad[4] = {{5}, {}, {1023}, {}};
    for (const SpareCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.BeginJob();
        host.ClearEventLog();
        // Settings outlive a job, so those of the previous row are removed before the next one
        // starts.
        for (const char* n : {"ECC1 store from", "ECC2 store from", "Hardware ECC", "Block Status Position",
                              "FlashFX: Header ECC"})
            host.RemoveSetting(n);
        ASSERT_NE(Start(210, c.settings), nullptr);
        std::vector<std::string> lines = SchemeLines();
        lines.erase(lines.begin()); // "Max user data size"
        EXPECT_EQ(lines, c.lines);
        PowerUpReports(scheme, bad);
        WindowOpen();
        for (int round = 0; round < 2; round++) { // every call gives the same bytes
            for (u32 copy = 0; copy < 2; copy++) {
                Page(USERS + copy, 0);
                ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
                for (int d = 0; d < 4; d++) {
                    SCOPED_TRACE("DUT " + std::to_string(d) + " copy " + std::to_string(copy));
                    Bytes want(64, 0xFF);
                    if (c.status >= 0)
                        want[c.status] = 0x0F;
                    // The code is worked out from the main area of the page just handed out, 512
                    // bytes per sector, so sector 3 starts at byte 1536. All 64 spare bytes are
                    // then compared, including those that must stay 0xFF.
                    for (const auto& e : c.ecc)
                        DclEccSectorBytes(data[d] + 512 * e.second, &want[e.first]);
                    EXPECT_EQ(Bytes(data[d] + 2048, data[d] + PAGE), want);
                }
            }
        }
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(Datalight, Fx41CodeRunsOverTheLittleEndianPageOnA16BitBus)
{
    const BlockList none[4];
    ASSERT_NE(Start(210, {}, Params(1024, 20, 1024, 32, 16)), nullptr);
    PowerUpReports(scheme, none);
    WindowOpen();
    Page(USERS, 0);
    // The page as the flash manager reads it: each pair of bytes exchanged back.
    Bytes le(data[0], data[0] + PAGE);
    // The exchange runs over the spare area too, because the codes are stored in the same
    // exchanged order. They are found at 12 and 8 only after swapping back.
    for (u32 i = 0; i < PAGE; i += 2)
        std::swap(le[i], le[i + 1]);
    u8 ecc[3];
    DclEccSectorBytes(le.data(), ecc);
    EXPECT_EQ(Bytes(le.begin() + 2048 + 12, le.begin() + 2048 + 15), Bytes(ecc, ecc + 3));
    EXPECT_EQ(Bytes(le.begin() + 2048 + 8, le.begin() + 2048 + 11), Bytes(ecc, ecc + 3));
    // The status byte lands where it was put, in the buffer's own order.
    EXPECT_EQ(data[0][2048 + 7], 0x0F);
}

TEST_F(Datalight, OmapSettingsSpareAndOnChipEcc)
{
    const struct {
        const char* what;
        Settings settings;
        u32 blocks; // "OMAP ECC Block Cnt" in force
        std::vector<std::string> lines;
    } cases[] = {
        {"defaults", {}, 4, {"OMAP ECC result store from #2 byte of spare area, 0 based.\n"}},
        {"a position behind which the codes fit", {{"ECC store from", 51}, {"OMAP ECC Block Cnt", 10}}, 10,
         {"OMAP ECC result store from #51 byte of spare area, 0 based.\n"}},
        {"60 leaves no room for the four codes", {{"ECC store from", 60}}, 4,
         {"WARNNING! The value 60 of [ECC store from] is invalid, max #51 allowed\n",
          "OMAP ECC result store from #2 byte of spare area, 0 based.\n"}},
    };
    const BlockList none[4];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.BeginJob();
        host.ClearEventLog();
        host.RemoveSetting("ECC store from");
        host.RemoveSetting("OMAP ECC Block Cnt");
        ASSERT_NE(Start(212, c.settings), nullptr);
        std::vector<std::string> lines = SchemeLines();
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines);
        // Blocks below the configured count answer 0 and those from the count on answer 15. With a
        // count of 10, block 9 gives 0 and block 10 gives 15, as does the block-map block 1001.
        EXPECT_EQ(scheme->QueryExpOnChipECCState(0), 0);
        EXPECT_EQ(scheme->QueryExpOnChipECCState(static_cast<int>(c.blocks) - 1), 0);
        EXPECT_EQ(scheme->QueryExpOnChipECCState(static_cast<int>(c.blocks)), 15);
        EXPECT_EQ(scheme->QueryExpOnChipECCState(1001), 15);
        PowerUpReports(scheme, none);
        WindowOpen();
        Page(USERS + 1, 0);
        // The expected bytes are the same in all rows: byte 3 is zero and the rest is erased. The
        // position in the settings changes the lines, but no code is written into the page there.
        Bytes want(64, 0xFF);
        want[3] = 0x00;
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(Bytes(data[d] + 2048, data[d] + PAGE), want);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// A device of 128 blocks reserves 3, 125-127: the user blocks are logical 0-124, the block maps
// logical 125 and 126, on blocks 126 and 127 of a socket without bad blocks.
struct DatalightSmall : Datalight {
    static const u32 BLOCK = 64 * PAGE;

    BadBlockMgr::BB_SCHEME_PARAMS Small()
    {
        // Image and device are both set to 128 blocks, so the image can reach the blocks that the
        // maps take.
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(128);
        p.dev_blocks = 128;
        return p;
    }
    void Image(u32 blocks, u32 dataBlocks)
    {
        // The first dataBlocks blocks carry a pattern and the rest stay erased. Image(128, 125)
        // thus fills the user blocks 0 to 124 and leaves 125 to 127 at 0xFF.
        image.assign(static_cast<size_t>(blocks) * BLOCK, 0xFF);
        for (size_t i = 0; i < static_cast<size_t>(dataBlocks) * BLOCK; i++)
            image[i] = static_cast<u8>(i * 13 + 1);
        host.SetImage(image);
    }
    void Poke(u32 block, u32 page, u32 byte)
    {
        // Byte counts over the whole page, so values from 2048 up land in the spare area.
        image[(static_cast<size_t>(block) * 64 + page) * PAGE + byte] = 0x7E;
        host.SetImage(image);
    }
    void Ready(u32 id)
    {
        const BlockList none[4];
        ASSERT_NE(Start(id, {}, Small()), nullptr);
        PowerUpReports(scheme, none);
        // Lines from the start and from power-up are dropped, leaving those that the page requests
        // write.
        host.ClearEventLog();
        WindowOpen();
    }
    void Drop()
    {
        scheme->DeleteObj();
        scheme = nullptr;
    }
    // Every page of both block-map blocks, as a program pass asks for them.
    void AllBlockMapPages()
    {
        for (u32 b = 125; b < 127; b++)
            for (u32 p = 0; p < 64; p++)
                Page(b, p);
    }

    std::vector<u8> image;
};

TEST_F(DatalightSmall, ErasedImageBlocksUnderTheBlockMapsAreLeftOutWithALine)
{
    for (u32 id : kIds) {
        SCOPED_TRACE(id);
        Image(128, 125);
        Ready(id);
        EXPECT_EQ(Map(0)[125], 126u);
        host.SetOperation(3);
        AllBlockMapPages();
        host.SetOperation(5);
        // The second pass, a verify, must add nothing: there is one line per copy, however many
        // pages are asked for and however often.
        AllBlockMapPages();
        EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Erased image block left out: block map copy 0 goes there",
                                                           "Erased image block left out: block map copy 1 goes there"}));
        Drop();
        // An image that ends before the block maps leaves nothing out.
        Image(100, 100);
        Ready(id);
        host.SetOperation(3);
        AllBlockMapPages();
        EXPECT_TRUE(SchemeLines().empty());
        Drop();
    }
}

TEST_F(DatalightSmall, ImageDataUnderTheBlockMapsEndsTheOperation)
{
    const struct {
        const char* what;
        u32 block, page, byte;
        std::string message;
    } cases[] = {
        {"a byte in copy 0's first page", 125, 0, 17, "Image holds data where block map copy 0 goes, page 0"},
        {"the last spare byte of copy 1's last page", 126, 63, 2111, "Image holds data where block map copy 1 goes, page 63"},
    };
    for (u32 id : kIds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(id) + ": " + c.what);
            // An image of 127 blocks ends with logical 126, so it covers both block maps, erased
            // apart from the one byte poked in next.
            Image(127, 125);
            Poke(c.block, c.page, c.byte);
            Ready(id);
            // A blank check or a read does not look.
            for (int op : {1, 6}) {
                host.SetOperation(op);
                AllBlockMapPages();
            }
            host.SetOperation(3);
            // The error comes at the page that holds the byte. In the second row that is the last
            // of the 128 pages requested.
            const sim::HostError e = bbm::RaisedBy([&] { AllBlockMapPages(); });
            EXPECT_EQ(e.code, 41u);
            EXPECT_EQ(e.file, "BBMgr_Datalight_v3.cpp");
            EXPECT_EQ(e.message, c.message);
            Drop();
        }
    }
}

} // namespace
} // namespace ffx
