// Scheme 214 on this device: for each set of per-socket bad blocks, where the two map blocks
// land, what each socket's map sector says, where every logical block goes, which sockets are
// dropped; then the refusals, the selection, the pages handed out and the image data that the
// map and reserve area leave no room for.
#include "MpfRig.h"

#include "mpf/BBMgr_TD_HIFFS.h"
#include "mpf/HiFFSMapSector.h"

#include <map>
#include <set>

namespace mpf {
namespace {

const u32 ID = 214;
const u32 MAP = HiFFSMapSector::ENTRY_MAP_BLOCK;
const u32 BAD = HiFFSMapSector::ENTRY_BAD;
const u32 FREE = HiFFSMapSector::ENTRY_FREE;
const u32 NONE = HiFFSMapSector::ENTRY_NONE;

typedef std::map<u32, u32> Entries; // entry index -> value, where it is not FREE

struct SocketWant {
    u32 map1, map2;                // physical blocks of m_MapLogBlk_1 and m_MapLogBlk_2
    Entries entries;               // the reserve entries that are not free
    std::map<u32, u32> replaced;   // bad logical block -> its replacement
};

struct HiffsCase {
    const char* what;
    u32 badMax;
    BlockList bad[4];
    SocketWant want[4];
    u8 rejected;
    std::vector<std::string> lines; // the scheme's lines after the bad-block check
};

const SocketWant kClean = {1003, 1002, {{0, MAP}, {1, MAP}}, {}};

std::vector<HiffsCase> Cases()
{
    const BlockList none;
    BlockList tooMany;
    for (u32 b = 10; b < 31; b++)
        tooMany.push_back(b);
    return {
        {"no bad blocks", 20, {none, none, none, none}, {kClean, kClean, kClean, kClean}, 0, {}},
        {"blocks 10 and 11 go to the top two blocks",
         20,
         {none, {10, 11}, none, none},
         {kClean, {1003, 1002, {{0, MAP}, {1, MAP}, {21, 10}, {20, 11}}, {{10, 1023}, {11, 1022}}}, kClean, kClean},
         0,
         {}},
        {"a bad last block is marked, block 10 takes the one below",
         20,
         {{10, 1023}, none, none, none},
         {{1003, 1002, {{0, MAP}, {1, MAP}, {21, BAD}, {20, 10}}, {{10, 1022}}}, kClean, kClean, kClean},
         0,
         {}},
        {"a bad first reserve block moves both map blocks up",
         20,
         {none, none, {1002}, none},
         {kClean, kClean, {1004, 1003, {{0, BAD}, {1, MAP}, {2, MAP}}, {}}, kClean},
         0,
         {}},
        {"runs of bad blocks at the top and below",
         20,
         {none, none, none, {10, 11, 12, 1022, 1023}},
         {kClean, kClean, kClean,
          {1003, 1002, {{0, MAP}, {1, MAP}, {21, BAD}, {20, BAD}, {19, 10}, {18, 11}, {17, 12}},
           {{10, 1021}, {11, 1020}, {12, 1019}}}},
         0,
         {}},
        {"a bad reserve block between two replacements is stepped over",
         20,
         {{10, 11, 12, 1021}, none, none, none},
         {{1003, 1002, {{0, MAP}, {1, MAP}, {21, 10}, {20, 11}, {19, BAD}, {18, 12}}, {{10, 1023}, {11, 1022}, {12, 1020}}},
          kClean, kClean, kClean},
         0,
         {}},
        {"every socket its own bad blocks",
         20,
         {{5}, {1002, 1003, 7}, {1023, 1022, 1021, 100}, {500, 501}},
         {{1003, 1002, {{0, MAP}, {1, MAP}, {21, 5}}, {{5, 1023}}},
          {1005, 1004, {{0, BAD}, {1, BAD}, {2, MAP}, {3, MAP}, {21, 7}}, {{7, 1023}}},
          {1003, 1002, {{0, MAP}, {1, MAP}, {21, BAD}, {20, BAD}, {19, BAD}, {18, 100}}, {{100, 1020}}},
          {1003, 1002, {{0, MAP}, {1, MAP}, {21, 500}, {20, 501}}, {{500, 1023}, {501, 1022}}}},
         0,
         {}},
        {"a socket with one bad block too many is dropped, the others go on",
         20,
         {none, tooMany, none, none},
         {kClean, {}, kClean, kClean},
         0x02,
         {"To many bad blocks on Skt3, need:22 blocks"}},
        {"block 0 bad drops the socket",
         20,
         {none, none, none, {0}},
         {kClean, kClean, kClean, {}},
         0x08,
         {"Block 0 is bad on Skt1"}},
        {"118 bad blocks allowed fill all 120 entries",
         118,
         {{5}, none, {904, 905}, none},
         {{905, 904, {{0, MAP}, {1, MAP}, {119, 5}}, {{5, 1023}}},
          {905, 904, {{0, MAP}, {1, MAP}}, {}},
          {907, 906, {{0, BAD}, {1, BAD}, {2, MAP}, {3, MAP}}, {}},
          {905, 904, {{0, MAP}, {1, MAP}}, {}}},
         0,
         {}},
    };
}

struct Hiffs : MpfRig {
    BBMgr_TD_HIFFS* Hiffs_() { return static_cast<BBMgr_TD_HIFFS*>(scheme); }

    // The sector every socket's map block 2 carries, as its entries.
    static std::vector<u32> EntriesOf(const u8* sector)
    {
        std::vector<u32> out;
        for (u32 k = 0; k < HiFFSMapSector::ENTRIES; k++)
            out.push_back(HiFFSMapSector::EntryGet(sector, k));
        return out;
    }
    static std::vector<u32> Expected(u32 badMax, const Entries& e)
    {
        std::vector<u32> out(HiFFSMapSector::ENTRIES, NONE);
        for (u32 k = 0; k < badMax + 2; k++)
            out[k] = FREE;
        for (const auto& x : e)
            out[x.first] = x.second;
        return out;
    }
};

TEST_F(Hiffs, MapBlocksSectorsAndPlaces)
{
    for (const HiffsCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        host.BeginJob();
        host.BeginCycle();
        host.ClearEventLog();
        ASSERT_NE(Start(ID, {}, Params(1024, c.badMax)), nullptr);
        BBMgr_TD_HIFFS* s = Hiffs_();
        const u32 rs = 1024 - c.badMax - 2;
        EXPECT_EQ(s->m_ReservedStart, rs);
        EXPECT_EQ(s->m_MapLogBlk_1, rs + 1);
        EXPECT_EQ(s->m_MapLogBlk_2, rs);
        host.ClearEventLog();
        EXPECT_FALSE(PowerUpReports(scheme, c.bad));
        EXPECT_EQ(SchemeLines(), c.lines);
        EXPECT_EQ(FailedDuts(), c.rejected);

        for (int d = 0; d < 4; d++) {
            if (c.rejected & (1u << d))
                continue;
            SCOPED_TRACE("DUT " + std::to_string(d));
            const SocketWant& w = c.want[d];
            EXPECT_EQ(s->m_Map_PhyBlk_1[d], w.map1);
            EXPECT_EQ(s->m_Map_PhyBlk_2[d], w.map2);
            const u8* one = s->m_MapSector1_p[d];
            const u8* zero = s->m_MapSector0_p[d];
            EXPECT_EQ(EntriesOf(one), Expected(c.badMax, w.entries));
            // The two copies differ in the copy byte and, by one, in the checksum only.
            EXPECT_EQ(one[4], 1);
            EXPECT_EQ(zero[4], 0);
            EXPECT_EQ(std::vector<u8>(one + 5, one + 508), std::vector<u8>(zero + 5, zero + 508));
            const u32 sum1 = HiFFSMapSector::Checksum(one + 508, 4);
            EXPECT_EQ(sum1, HiFFSMapSector::Checksum(one, 508));
            EXPECT_EQ(HiFFSMapSector::Checksum(zero + 508, 4), sum1 - 1);
            for (u32 i = 512; i < 2112; i++)
                ASSERT_EQ(one[i], 0xFF) << "byte " << i;

            // Every block below the reserve area in place or replaced; the map blocks where
            // the sector says; no block used twice, none bad, none in the sector's map blocks.
            const std::vector<u32> map = Map(d);
            std::set<u32> used;
            const std::set<u32> bad(c.bad[d].begin(), c.bad[d].end());
            for (u32 l = 0; l < 1024; l++) {
                u32 want = l;
                if (l == rs)
                    want = w.map2;
                else if (l == rs + 1)
                    want = w.map1;
                else if (l >= rs)
                    want = NO_BLOCK;
                else if (w.replaced.count(l))
                    want = w.replaced.at(l);
                ASSERT_EQ(map[l], want) << "logical " << l;
                if (want == NO_BLOCK)
                    continue;
                EXPECT_TRUE(used.insert(want).second) << "block " << want << " used twice";
                EXPECT_EQ(bad.count(want), 0u) << "bad block " << want << " used";
            }
        }
    }
}

TEST_F(Hiffs, ReservedAreaLeftOutOfTheSelectionAndTheMapNoted)
{
    host.SelectRange(1, 1002, 2, false);
    ASSERT_NE(Start(ID, {}), nullptr);
    EXPECT_EQ(Selected(), Blocks({{0, 1004}}));
    EXPECT_EQ(host.UncommittedChanges(), 0u);
    // The note is longer than an event-log line; it is cut after its first comma.
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{
                                 "The two sectors(#1003,",
                                 " #1002) of sector table are reserved as 'BBM map blocks' and there should be "
                                 "empty in",
                                 " your data file\n"}));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1024u);
}

TEST_F(Hiffs, LayoutsThatDoNotFitAreRefused)
{
    const struct {
        const char* what;
        BadBlockMgr::BB_SCHEME_PARAMS params;
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"119 bad blocks allowed", Params(1024, 119), "Too many bad block allowed",
         {"ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #119\n"}},
        {"500 bad blocks allowed", Params(1024, 500), "Too many bad block allowed",
         {"ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #500\n"}},
        {"fewer blocks than the reserve area", Params(21, 20), "The HiFFS reserve area needs 22 blocks, the layout has 21",
         {}},
        {"pages smaller than the sector", Params(1024, 20, 256, 8), "The HiFFS map sector needs pages of 512 bytes, the device has 256",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearEventLog();
        const u32 pool = LM_Phapi::pPSCurPtrNum;
        BadBlockMgr* s = Build(ID, c.params);
        ASSERT_NE(s, nullptr);
        const sim::HostError e = bbm::RaisedBy([&] { s->Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.file, "BBMgr_TD_HIFFS.cpp");
        EXPECT_EQ(e.message, c.message);
        std::vector<std::string> lines = EventLines();
        lines.erase(lines.begin()); // the registry's own
        EXPECT_EQ(lines, c.lines);
        s->DeleteObj();
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool);
    }
    EXPECT_TRUE(host.Memory().Leaks().empty());
}

// A device of 64 blocks with 4 bad blocks allowed: the reserve area is blocks 58-63, the map
// blocks logical 58 and 59, and logical 60-63 have their place in the reserve area.
struct HiffsSmall : Hiffs {
    static const u32 BLOCK = 64 * 2112;

    BadBlockMgr::BB_SCHEME_PARAMS Small()
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(64, 4);
        p.dev_blocks = 64;
        return p;
    }
    // An image of `blocks` blocks with data up to block `dataBlocks`, erased after it.
    void Image(u32 blocks, u32 dataBlocks)
    {
        image.assign(static_cast<size_t>(blocks) * BLOCK, 0xFF);
        for (size_t i = 0; i < static_cast<size_t>(dataBlocks) * BLOCK; i++)
            image[i] = static_cast<u8>(i * 13 + 1);
        host.SetImage(image);
    }
    void Poke(u32 block, u32 page, u32 byte)
    {
        image[(static_cast<size_t>(block) * 64 + page) * 2112 + byte] = 0x7E;
        host.SetImage(image);
    }
    void Ready(const BlockList bad[4])
    {
        ASSERT_NE(Start(ID, {}, Small()), nullptr);
        PowerUpReports(scheme, bad);
        host.ClearEventLog();
        WindowOpen();
    }

    std::vector<u8> image;
};

TEST_F(HiffsSmall, PagesHandedOut)
{
    const BlockList bad[4] = {{}, {3}, {}, {58}};
    Image(64, 58);
    Ready(bad);
    BBMgr_TD_HIFFS* s = Hiffs_();
    ASSERT_EQ(s->m_MapLogBlk_2, 58u);
    ASSERT_EQ(s->m_MapLogBlk_1, 59u);
    EXPECT_EQ(Selected(), Blocks({{0, 60}, {64, 960}}));
    host.SetOperation(3);

    Page(3, 7);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(3, 7));
    EXPECT_EQ(Map(1)[3], 63u);
    for (u32 b : {58u, 59u}) {
        Page(b, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(data[d], b == 58 ? s->m_MapSector1_p[d] : s->m_MapSector0_p[d]);
        // The rest of a map block is not written.
        Page(b, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], nullptr);
    }
    EXPECT_EQ(Map(3)[58], 59u);
    EXPECT_EQ(Map(3)[59], 60u);
    // Only the erased image blocks 58-63 were left out, with one line.
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"6 erased image blocks left out: the HiFFS map and reserve area take their place"});
}

TEST_F(HiffsSmall, ImageDataWhereTheMapAndReserveAreaLieEndsTheOperation)
{
    const BlockList none[4];
    const struct {
        const char* what;
        u32 blocks, block, page, byte;
    } cases[] = {
        {"a byte in map block 59", 64, 59, 5, 100},
        {"the last spare byte of map block 58's first page", 64, 58, 0, 2111},
        {"a byte in block 61 of the reserve area", 64, 61, 63, 0},
        {"an image ending in block 60", 61, 60, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image(c.blocks, 58);
        Poke(c.block, c.page, c.byte);
        Ready(none);
        host.SetOperation(3);
        const sim::HostError e = bbm::RaisedBy([&] { Page(0, 0); });
        EXPECT_EQ(e.code, 41u);
        EXPECT_EQ(e.file, "BBMgr_TD_HIFFS.cpp");
        EXPECT_EQ(e.message, "Image block " + std::to_string(c.block) +
                                 " holds data, but the HiFFS map and reserve area from block 58 take its place");
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(HiffsSmall, OnlyProgramAndVerifyLookAtTheImage)
{
    const BlockList none[4];
    Image(64, 58);
    Poke(60, 0, 0);
    Ready(none);
    // A blank check or a read does not look; the image's end before the map area holds nothing.
    for (int op : {1, 6}) {
        host.SetOperation(op);
        Page(5, 0);
    }
    scheme->DeleteObj();
    scheme = nullptr;
    Image(40, 40);
    Ready(none);
    host.SetOperation(5);
    Page(5, 0);
    EXPECT_TRUE(SchemeLines().empty());
}

} // namespace
} // namespace mpf
