// Scheme 302 "MP BBT with 12BitECC" on the geometry it serves (1024 blocks of 64 pages of
// 2048 + 128 bytes): its refusals (this device's 2048 + 64-byte pages among them), the
// selection, each socket's skip map with the pair rule and replacement map, the sockets it
// drops, the table page byte for byte, the pages it hands out and the image data it cannot
// place, and its own mark scan.
#include "BbtRig.h"

#include "bbt/BBMgr_MP_BBT_with_12BitECC.h"
#include "bbt/BCH12.h"
#include "codes/CodeTestData.h"

#include <cstring>

namespace bbt {
namespace {

const char kFile[] = "BBMgr_MP_BBT_with_12BitECC.cpp";
// Settings are found by this exact text, and the refusals quote it, so its spelling and the
// closing colon are part of the key.
const char kCount[] = "MP BBT Totoal Partition:";
const u32 ID = 302;
const u32 N = NO_BLOCK;
// The rig's own PAGE_BYTES and BLOCK_BYTES are for pages of 2112 bytes. This scheme's pages are
// 2176 bytes with the spare area, so a block is 64 * 2176 = 139264 bytes, and the image offsets in
// this file have to use these two constants.
const u32 PAGE = 2176; // 2048 + 128
const u32 BLOCK = 64 * PAGE;
// Put in a record's Start. Parts still writes that partition's four settings, so the partition is
// absent by its value and not because a setting is missing.
const u32 ABSENT = 0xFFFFFFFF;

typedef std::vector<u8> Bytes;

struct Record {
    u32 start, end, length; // End exclusive; Start ABSENT: no partition
};

// The partition count and partitions 2 .. count - 1 (records 1 .. count - 2).
Settings Parts(u32 count, const std::vector<Record>& parts)
{
    // Partition 1 counts towards the total but has no settings, so record i describes partition i
    // + 2. With a count of 5 and three records the names run from "MP BBT Partition 2" to "MP BBT
    // Partition 4", and the list holds 1 + 3 * 4 = 13 settings.
    Settings s = {{kCount, count}};
    for (u32 i = 0; i < parts.size(); i++) {
        const std::string n = "MP BBT Partition " + std::to_string(i + 2);
        s.push_back({n + " Attribute", 0x1234});
        s.push_back({n + " Start", parts[i].start});
        s.push_back({n + " End", parts[i].end});
        s.push_back({n + " Length", parts[i].length});
    }
    return s;
}

// Partition 2 at blocks 0-4, partition 3 at 5-29 with 20 image blocks, partition 4 at 30-972.
const Settings kLayout = Parts(5, {{0, 5, 5}, {5, 30, 20}, {30, 973, 943}});

// Adds to the rig what the tests below share: the typed view of the scheme, through which they
// read its table pages and reserve count, and a start on the one geometry it accepts.
struct MpRig : BbtRig {
    // Gives null when the running scheme is of another class, so call it only after Begin has
    // returned a scheme.
    BBMgr_MP_BBT_with_12BitECC* Scheme() { return dynamic_cast<BBMgr_MP_BBT_with_12BitECC*>(scheme); }
    BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 blkBadMax = 20) { return Params(1024, blkBadMax, 2048, 128); }
    BadBlockMgr* Begin(const Settings& s, u32 blkBadMax = 20) { return Start(ID, s, Geometry(blkBadMax)); }
};

// --- Initialize ------------------------------------------------------------------------------

struct RefusalCase {
    // One row is one start that must fail. The fields from devBlocks to width describe the device,
    // and failAlloc is the number of the host allocation that fails, with 0 for none. The message
    // is compared whole, including a closing line break where there is one.
    const char* name;
    Settings settings;
    u32 devBlocks, pageWords, spareWords;
    u8 width;
    u64 failAlloc;
    u32 code;
    std::string message;
};

BBT_ROW_NAMED(RefusalCase)

struct MpRefusals : MpRig, ::testing::WithParamInterface<RefusalCase> {};

// Settings must be applied before the scheme is built, because Initialize is what reads and checks
// them. The error's file is compared too, which shows that the scheme itself raised it and not
// some other part of the host.
TEST_P(MpRefusals, InitializeRefuses)
{
    const RefusalCase& c = GetParam();
    Apply(c.settings);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(c.devBlocks, 20, c.pageWords, c.spareWords, c.width);
    // Written directly as well, so that the block count the scheme checks is the row's own.
    p.dev_blocks = c.devBlocks;
    const sim::HostError e = RaisedAtInitialize(ID, p, c.failAlloc);
    EXPECT_EQ(e.code, c.code) << e.text;
    EXPECT_EQ(e.file, kFile) << e.text;
    EXPECT_EQ(e.message, c.message);
}

// Each row departs from an accepted start in one respect. 1024 + 64 words on a 16-bit bus are
// still 2048 + 128 bytes, so only the width is wrong there. Partition 3 at 5 to 30 has room for 25
// blocks, so a length of 26 is refused. Partition 4 starting at 29 would overlap it, and an End of
// 1025 is one past the device. The last three rows fail the first, second and third allocation in
// turn, which fixes the order in which Initialize takes its memory: block map, table page,
// replacement table.
INSTANTIATE_TEST_SUITE_P(
    Mp, MpRefusals,
    ::testing::Values(
        RefusalCase{"ThisDevicesPages", kLayout, 1024, 2048, 64, 8, 0, 553, "Current only support 2048+128 8bit."},
        RefusalCase{"SixteenBitBus", kLayout, 1024, 1024, 64, 16, 0, 553, "Current only support 8 bit device."},
        RefusalCase{"MoreThan4096Blocks", kLayout, 4097, 2048, 128, 8, 0, 553,
                    "Unsupport dev_block.currently only support <= 4096: page buff should change in SW"},
        RefusalCase{"NoPartitionCount", {}, 1024, 2048, 128, 8, 0, 553, "Missing parameter: MP BBT Totoal Partition:"},
        RefusalCase{"ThreePartitions", Parts(3, {{0, 5, 5}}), 1024, 2048, 128, 8, 0, 553,
                    "Unexpected setting for MP BBT Totoal Partition:"},
        RefusalCase{"APartitionSettingMissing",
                    {{kCount, 5}},
                    1024,
                    2048,
                    128,
                    8,
                    0,
                    553,
                    "Missing parameter: MP BBT Partition 2 Attribute"},
        RefusalCase{"Partition3PastTheDevice", Parts(5, {{0, 5, 5}, {5, 1025, 20}, {ABSENT, 0, 0}}), 1024, 2048, 128, 8,
                    0, 553, "Unexpected setting for MP BBT Partition 3 End"},
        RefusalCase{"Partition3DataPastItsEnd", Parts(5, {{0, 5, 5}, {5, 30, 26}, {30, 973, 943}}), 1024, 2048, 128, 8,
                    0, 553, "Unexpected setting for MP BBT Partition 3 Length"},
        RefusalCase{"Partition4InsidePartition3", Parts(5, {{0, 5, 5}, {5, 30, 20}, {29, 973, 943}}), 1024, 2048, 128,
                    8, 0, 553, "Unexpected setting for MP BBT Partition 4 Start"},
        RefusalCase{"Partition4PastTheDevice", Parts(5, {{0, 5, 5}, {5, 30, 20}, {30, 1025, 943}}), 1024, 2048, 128, 8,
                    0, 553, "Unexpected setting for MP BBT Partition 4 End"},
        RefusalCase{"NoMemoryForAMap", kLayout, 1024, 2048, 128, 8, 1, 545, "No engoht memory for m_dwBlockMap\n"},
        RefusalCase{"NoMemoryForATablePage", kLayout, 1024, 2048, 128, 8, 2, 545,
                    "No engoht memory for m_bBBTPageBuff\n"},
        RefusalCase{"NoMemoryForAReplacementTable", kLayout, 1024, 2048, 128, 8, 3, 545,
                    "No engoht memory for m_BB_RP_Table\n"}),
    RowName<RefusalCase>);

// The reserve is a twentieth of the device, rounded down: 1024 / 20 gives 51, which leaves 1024 -
// 51 = 973 blocks to program and read. Partition 3 has image data in blocks 5 to 24 only, so 25 to
// 29 are left out of the selection. Blocks 1 and 2 were left out beforehand and must not show up
// in that list.
TEST_F(MpRig, ReserveCountsAndSelection)
{
    host.SelectRange(1, 1, 2, false); // the table blocks are selected again
    ASSERT_NE(Begin(kLayout), nullptr);
    EXPECT_EQ(Scheme()->m_dwReserveBlocks, 51u);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 973u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 973u);
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
    EXPECT_EQ(scheme->BB_MarkGetNumPages(0), 2);
    // Partition 3's blocks after its image data are not written.
    EXPECT_EQ(Deselected(), Blocks({{25, 5}}));

    // 4096 blocks is the largest device accepted, one fewer than in the refusal row. The reserve
    // grows with it: 4096 / 20 gives 204, and 4096 - 204 = 3892.
    BadBlockMgr::BB_SCHEME_PARAMS big = Params(4096, 20, 2048, 128);
    big.dev_blocks = 4096;
    // The first scheme has to be given back here, because TearDown deletes only the one that
    // scheme points to at the end and then expects the host to have no memory outstanding.
    scheme->DeleteObj();
    ASSERT_NE(Start(ID, kLayout, big), nullptr);
    EXPECT_EQ(Scheme()->m_dwReserveBlocks, 204u);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 3892u);
}

// --- Maps -----------------------------------------------------------------------------------

struct MapCase {
    // One power up and what it must leave behind. The arrays are indexed by DUT, while the log
    // lines number sockets the other way round: DUT 0 is Skt4 and DUT 3 is Skt1.
    const char* name;
    Settings settings;
    // Passed on as the device's own bad-block limit. It does not set the scheme's reserve: the row
    // that raises it to 60 is still held to 51.
    u32 blkBadMax;
    BlockList bad[4];
    // A logical block and the physical block it lands on for each DUT, with N where the map has no
    // place for it.
    std::vector<Place> places;
    // The operation and the DUT mask of each failure report, in order. A dropped socket gives one
    // report with its own bit, such as 0x04 for DUT 2.
    std::vector<std::pair<int, int>> reports;
    std::vector<std::string> lines;
    // True only where no socket is left, which ends the whole job instead of dropping one socket.
    bool refused;
};

BBT_ROW_NAMED(MapCase)

struct MpMaps : MpRig, ::testing::WithParamInterface<MapCase> {};

// The event log is cleared after the start, so the lines compared are those of the power up alone.
// Maps are checked for dropped sockets as well: they are still filled as far as blocks can be
// placed.
TEST_P(MpMaps, SkipAndReplacementMapsAndSockets)
{
    const MapCase& c = GetParam();
    ASSERT_NE(Begin(c.settings, c.blkBadMax), nullptr);
    host.ClearEventLog();
    EXPECT_EQ(PowerUpReports(scheme, c.bad), c.refused);
    EXPECT_EQ(FailureReports(), c.reports);
    EXPECT_EQ(SchemeLines(), c.lines);
    ExpectPlaces(c.places);
}

const BlockList kNone;
BlockList Blocks(u32 first, u32 count) { return bbm::BbmRig::Range(first, count); }
// Joins two runs of bad blocks for one DUT. The first list is taken by value, so appending to it
// leaves the caller's list as it was.
BlockList operator+(BlockList a, const BlockList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Below partition 4 bad blocks are skipped, and logical blocks 7 and 8, 9 and 10 and so on stay
// side by side. With physical block 8 bad, logical 7 cannot stay at 7, so the pair moves to 9 and
// 10. In partition 4 a bad block is replaced from the top of the reserve instead: 100 and 500 go
// to 1023 and 1022, and where 1023 is itself bad, 200 goes to 1022. Skips must not reach block 30:
// six bad blocks push logical 24 to 24 + 6 = 30, so it gets no place and the socket is dropped.
INSTANTIATE_TEST_SUITE_P(Mp, MpMaps,
                         ::testing::Values(MapCase{"NoBadBlocks",
                                                   kLayout,
                                                   20,
                                                   {kNone, kNone, kNone, kNone},
                                                   {{0, {0, 0, 0, 0}},
                                                    {7, {7, 7, 7, 7}},
                                                    {24, {24, 24, 24, 24}},
                                                    {30, {30, 30, 30, 30}},
                                                    {972, {972, 972, 972, 972}},
                                                    {973, {N, N, N, N}},
                                                    {5000, {N, N, N, N}}},
                                                   {},
                                                   {},
                                                   false},
                                           MapCase{"APairSplitByABadBlockMovesToTheNextTwoGoodBlocks",
                                                   kLayout,
                                                   20,
                                                   {{8}, {6}, {10, 15}, {12, 13}},
                                                   {{6, {6, 7, 6, 6}},
                                                    {7, {9, 8, 7, 7}},
                                                    {8, {10, 9, 8, 8}},
                                                    {9, {11, 10, 11, 9}},
                                                    {10, {12, 11, 12, 10}},
                                                    {11, {13, 12, 13, 14}},
                                                    {12, {14, 13, 14, 15}},
                                                    {13, {15, 14, 16, 16}},
                                                    {14, {16, 15, 17, 17}}},
                                                   {},
                                                   {},
                                                   false},
                                           MapCase{"Partition4BadBlocksTakeTheReserveFromTheTop",
                                                   kLayout,
                                                   20,
                                                   {{100, 500}, {1023, 200}, {972, 1022, 1021}, kNone},
                                                   {{100, {1023, 100, 100, 100}},
                                                    {500, {1022, 500, 500, 500}},
                                                    {200, {200, 1022, 200, 200}},
                                                    {972, {972, 972, 1023, 972}},
                                                    {101, {101, 101, 101, 101}}},
                                                   {},
                                                   {},
                                                   false},
                                           MapCase{"ABadBlockAmongBlocks0To2DropsTheSocket",
                                                   kLayout,
                                                   20,
                                                   {kNone, {2}, kNone, {1, 700}},
                                                   {{3, {3, 4, 3, 4}}},
                                                   {{6, 0x02}, {6, 0x08}},
                                                   {"Skt3: block 2 is bad, blocks 0 to 2 must be good",
                                                    "Skt1: block 1 is bad, blocks 0 to 2 must be good"},
                                                   false},
                                           MapCase{"MoreBadBlocksThanTheReserveDropTheSocket",
                                                   kLayout,
                                                   60,
                                                   {kNone, Blocks(100, 52), kNone, kNone},
                                                   {{100, {100, N, 100, 100}}, {99, {99, 99, 99, 99}}},
                                                   {{6, 0x02}},
                                                   {"Found too many bad blocks: 52, on DUT3, max allowed is 51 \n"},
                                                   false},
                                           MapCase{"Partition3OverItsLimitDropsTheSocket",
                                                   kLayout,
                                                   20,
                                                   {kNone, kNone, Blocks(6, 7), kNone},
                                                   {{4, {4, 4, 4, 4}}},
                                                   {{6, 0x04}},
                                                   {"Skt2: 7 bad blocks in partition 3, 6 allowed"},
                                                   false},
                                           MapCase{
                                               "ASkipIntoPartition4DropsTheSocketAlthoughWithinTheLimit",
                                               kLayout,
                                               20,
                                               {Blocks(6, 6), kNone, kNone, kNone},
                                               {{23, {29, 23, 23, 23}}, {24, {N, 24, 24, 24}}, {30, {30, 30, 30, 30}}},
                                               {{6, 0x01}},
                                               {"Skt4: too many bad blocks for partitions 1 to 3 below block 30"},
                                               false},
                                           MapCase{"BadBlocksOfPartition2PushPartition3TooFar",
                                                   kLayout,
                                                   20,
                                                   {kNone, kNone, kNone, BlockList{3, 4} + Blocks(20, 4)},
                                                   {{24, {24, 24, 24, N}}},
                                                   {{6, 0x08}},
                                                   {"Skt1: too many bad blocks for partitions 1 to 3 below block 30"},
                                                   false},
                                           MapCase{"EverySocketDroppedEndsTheJob",
                                                   kLayout,
                                                   20,
                                                   {{2}, {2}, {2}, {2}},
                                                   {},
                                                   {{6, 0x01}, {6, 0x02}, {6, 0x04}, {6, 0x08}},
                                                   {"Skt4: block 2 is bad, blocks 0 to 2 must be good",
                                                    "Skt3: block 2 is bad, blocks 0 to 2 must be good",
                                                    "Skt2: block 2 is bad, blocks 0 to 2 must be good",
                                                    "Skt1: block 2 is bad, blocks 0 to 2 must be good"},
                                                   true},
                                           MapCase{"WithoutPartition4NothingIsReplaced",
                                                   Parts(4, {{0, 5, 5}, {5, 30, 20}}),
                                                   20,
                                                   {{100}, kNone, kNone, kNone},
                                                   {{100, {N, N, N, N}}, {29, {29, 29, 29, 29}}},
                                                   {},
                                                   {},
                                                   false}),
                         RowName<MapCase>);

// --- The table page ---------------------------------------------------------------------------

TEST_F(MpRig, TheTablePageOfThePartsExample)
{
    // Partition 4 over the whole device; partition 3 absent.
    ASSERT_NE(Begin(Parts(5, {{ABSENT, 0, 0}, {ABSENT, 0, 0}, {0, 1024, 1024}})), nullptr);
    // DUT 0 has three bad blocks and DUT 1 has none, so one power up gives both a page with
    // replacements and a page that lists only free reserve blocks.
    const BlockList bad[4] = {{5, 9, 300}, kNone, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    const u8* page = Scheme()->m_bBBTPageBuff[0];
    // Entries take 8 bytes. The bad blocks come first in ascending order, each with the reserve
    // block that replaces it, counted down from 1023. The reserve blocks still free follow in the
    // same descending order.
    const Bytes head = codetest::Hex("00 00 05 00 00 00 FF 03 00 00 09 00 00 00 FE 03 00 00 2C 01 00 00 FD 03"
                                     " EE EE FE FF 00 00 FC 03");
    EXPECT_EQ(Bytes(page, page + head.size()), head);
    // Entry 51 starts at 50 * 8 = 400 and names block 1023 - 50 = 973, stored low byte first as CD
    // 03. The entries end at 51 * 8 = 408, and the rest up to byte 512 stays 0xFF.
    EXPECT_EQ(Bytes(page + 400, page + 408), codetest::Hex("EE EE FE FF 00 00 CD 03")) << "the 51st, block 973";
    for (u32 i = 408; i < 512; i++)
        ASSERT_EQ(page[i], 0xFF) << i;
    // These two bytes are the signature that the mark scan looks for in the table blocks. They lie
    // inside the first 518 bytes, so the code that follows covers them too.
    EXPECT_EQ(page[512], 0xBB);
    EXPECT_EQ(page[513], 0xBB);
    EXPECT_EQ(Bytes(page + 514, page + 518), Bytes(4, 0xFF));
    EXPECT_EQ(Bytes(page + 518, page + 538),
              codetest::Hex("64 88 2D FB 24 57 B6 F3 68 86 A0 BF 21 4D E1 FD 77 B4 E3 D0"));
    // Chunks 1 to 3 hold no entries: 518 bytes of 0xFF and their code.
    const Bytes ffCode = codetest::Hex("40 3E 2B 9B A1 82 43 E4 56 51 D5 8A CE 79 77 4F C0 0A 5A 60");
    // A chunk is 518 bytes of data and 20 of code, 538 in all. Four of them end at 4 * 538 = 2152,
    // which leaves the last 24 of the page's 2176 bytes at 0xFF.
    for (u32 c = 1; c < 4; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Bytes(page + 538 * c, page + 538 * c + 518), Bytes(518, 0xFF));
        EXPECT_EQ(Bytes(page + 538 * c + 518, page + 538 * c + 538), ffCode);
    }
    EXPECT_EQ(Bytes(page + 2152, page + PAGE), Bytes(24, 0xFF));
    // The socket without bad blocks lists the whole reserve as free.
    const u8* clean = Scheme()->m_bBBTPageBuff[1];
    EXPECT_EQ(Bytes(clean, clean + 8), codetest::Hex("EE EE FE FF 00 00 FF 03"));
    // Encoding the first 518 bytes again shows that the stored code matches this socket's own
    // entries, without a second fixed vector.
    Bytes chunk0(clean, clean + 518);
    u8 code[20];
    BCH12::Encode(chunk0.data(), code);
    EXPECT_EQ(Bytes(clean + 518, clean + 538), Bytes(code, code + 20));
}

// Page 0 of blocks 1 and 2 differs from socket to socket, so the scheme must switch the mode to
// per socket and hand out one buffer for each DUT. Their other pages have nothing to write, which
// it shows with gang mode and a null pointer. A block outside the table blocks gets the image's
// own bytes.
TEST_F(MpRig, TableBlocksCarryTheTablePageAndNothingElse)
{
    ASSERT_NE(Begin(kLayout), nullptr);
    const BlockList bad[4] = {kNone, {100}, kNone, kNone};
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    // Sized with this file's BLOCK, since the rig's Window counts in blocks of 2112-byte pages and
    // would put block 3 at the wrong offset.
    bbm::ImageWindow w(4 * BLOCK, 0);
    for (u32 b : {1u, 2u}) {
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[4] = {};
        scheme->PageDataGet(b, 0, mode, data, w.info);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(data[d], Scheme()->m_bBBTPageBuff[d]);
        // The mode and pointers still hold the answer for page 0, so this passes only if the
        // scheme resets both.
        scheme->PageDataGet(b, 1, mode, data, w.info);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], nullptr);
    }
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    scheme->PageDataGet(3, 5, mode, data, w.info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    // The offset counts spare bytes too: 3 * 139264 + 5 * 2176 = 428672.
    EXPECT_EQ(data[0], w.At(static_cast<u64>(3) * BLOCK + 5 * PAGE));
    EXPECT_EQ(Bytes(Scheme()->m_bBBTPageBuff[1], Scheme()->m_bBBTPageBuff[1] + 8),
              codetest::Hex("00 00 64 00 00 00 FF 03"));
}

// The scheme checks the image when the first page is asked for. Blocks with no place may be in the
// image as long as they are erased, and then one log line tells of them. A single byte other than
// 0xFF in such a block raises error 41 before anything is handed out.
TEST_F(MpRig, ImageDataTheLayoutCannotPlaceIsRefusedUnlessErased)
{
    // Partition 4 ends at 40: blocks 40 to 972 belong to no map.
    ASSERT_NE(Begin(Parts(5, {{0, 5, 5}, {5, 30, 20}, {30, 40, 10}})), nullptr);
    const BlockList bad[4];
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    // Data everywhere but in the table blocks 1 and 2 and in blocks 40 and 41.
    std::vector<u8> image(static_cast<size_t>(42) * BLOCK, 0x00);
    // Blocks 1 and 2 belong to the scheme's table, and 40 and 41 lie past the end of partition 4.
    // Everything else holds 0x00, so data in blocks that do have a place must not trip the check.
    for (u32 b : {1u, 2u, 40u, 41u})
        std::memset(&image[static_cast<size_t>(b) * BLOCK], 0xFF, BLOCK);
    host.SetBlockBytes(BLOCK);
    host.SetImage(image);
    host.SetOperation(3);
    WindowOpen();
    host.ClearEventLog();
    // Named with its class because BbtRig has a Page of its own, with other parameters, that hides
    // this one.
    mpf::MpfRig::Page(0, 0);
    EXPECT_EQ(EventLines(),
              std::vector<std::string>{"Erased image blocks left out: table blocks, or blocks of no partition"});

    // Each changed image needs the same steps in the same order: set it in the host, power up
    // again, open a new window, then ask for a page.
    image[static_cast<size_t>(41) * BLOCK + 7] = 0x12;
    host.SetImage(image);
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    WindowOpen();
    sim::HostError e = RaisedBy([&] { mpf::MpfRig::Page(0, 0); });
    EXPECT_EQ(e.code, 41u);
    // That the error code and the block are both 41 is chance. The table block below raises the
    // same code, and only the message names the block.
    EXPECT_EQ(e.message, "Image block 41 holds data, but no partition places it");

    // Block 41 is erased again first, so the second error can come only from the byte in page 9 of
    // block 2.
    image[static_cast<size_t>(41) * BLOCK + 7] = 0xFF;
    image[static_cast<size_t>(2) * BLOCK + 9 * PAGE] = 0x00;
    host.SetImage(image);
    ASSERT_FALSE(PowerUpReports(scheme, bad));
    WindowOpen();
    e = RaisedBy([&] { mpf::MpfRig::Page(0, 0); });
    EXPECT_EQ(e.code, 41u);
    EXPECT_EQ(e.message, "Image block 2 holds data, but it is a table block");
}

// --- The mark scan --------------------------------------------------------------------------

TEST_F(MpRig, TheMarkScanComparesByte512AndTheTableSignature)
{
    ASSERT_NE(Begin(kLayout), nullptr);
    // The arrays start with values the scheme must replace: data is compared only where the mask
    // has clear bits, and 0x1234 would show up in a mask word that was not written.
    std::vector<u16> data(PAGE, 0xFFFF), mask(PAGE, 0x1234);
    int page = -1;
    ASSERT_TRUE(scheme->BB_MarkQueryPage(1, 7, page, data.data(), mask.data()));
    EXPECT_EQ(page, 1);
    // An ordinary block is compared with 0x00 at byte 512, and the mask leaves just the low byte
    // of that word in the comparison. A DUT that matches therefore has a bad block, and one that
    // differs has a good one.
    EXPECT_EQ(data[512], 0x0000);
    EXPECT_EQ(mask[512], 0xFF00);
    EXPECT_EQ(mask[513], 0xFFFF);
    EXPECT_EQ(mask[0], 0xFFFF);
    // Page 0 of a table block is compared with the signature instead, so the sense turns round: a
    // match on both bytes is what the scheme wants, and a difference means that the DUT has no
    // table.
    ASSERT_TRUE(scheme->BB_MarkQueryPage(0, 2, page, data.data(), mask.data()));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(std::vector<u16>(data.begin() + 512, data.begin() + 514), (std::vector<u16>{0x00BB, 0x00BB}));
    EXPECT_EQ(std::vector<u16>(mask.begin() + 512, mask.begin() + 514), (std::vector<u16>{0xFF00, 0xFF00}));

    // Result bit d: DUT d's byte differed. DUT 0 and 2 read 0x00 at byte 512 of block 7.
    scheme->BB_InitialHandleBBMark();
    std::vector<u16> result(PAGE, 0);
    // 0x0A is binary 1010: DUTs 1 and 3 differed from 0x00 and are good, DUTs 0 and 2 matched and
    // are bad. Block 7 must then read back as 0101, which is 0x05.
    result[512] = 0x0A;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(1, 7, result.data()), 0);
    // Block 1 page 0 with its signature everywhere, block 2 page 0 without it on DUT 3.
    result[512] = 0x0F;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(1, 1, result.data()), 0);
    result[512] = 0;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 1, result.data()), 0);
    // Filled with 0xEE so that the zero expected for block 1 has to be written by the scheme.
    std::vector<u8> info(1024, 0xEE);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info[7], 0x05);
    EXPECT_EQ(info[1], 0x00);
    // Only the second signature byte differs, and only on DUT 3, which is enough to count its
    // table as missing.
    result[513] = 0x08;
    EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 2, result.data()), 0);
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data())) << "one DUT without the table: none is taken";
    // Starting a new scan forgets both the missing table and the marks: the call succeeds again
    // and block 7 reads as good on every DUT.
    scheme->BB_InitialHandleBBMark();
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info[7], 0x00);
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(nullptr));
}

} // namespace
} // namespace bbt
