// Schemes 220 and 252, the relocating partition frame with the controllers' Reed-Solomon
// table pages, beyond their layouts (FrameLayoutRows.h) and refusals (MpfFrameTest.cpp): the
// table pages handed out per socket with their parity (both byte orders), the search for
// tables at power up and the table block a table marks bad, 252's four table blocks without
// room, its mark pattern.
#include "FrameRig.h"
#include "NfcTablePage.h"
#include "codes/CodeTestData.h"

#include <cstring>
#include <map>

namespace mpf {
namespace {

// One detection on a 64-block device: candidate c of DUT d reads pages.at({d, c}) or erased
// bytes; every candidate is analysed.
struct Nfc : Frame {
    void SearchPages(const std::map<std::pair<int, int>, Bytes>& pages)
    {
        std::map<std::pair<int, int>, std::vector<u16>> words;
        for (const auto& p : pages)
            words[p.first] = Words(p.second);
        EXPECT_EQ(Search(words, PAGE, 64), (std::vector<bool>{true, true, true, true}));
    }
};

// --- Table pages ------------------------------------------------------------------------------

// 220: page 0 of the last two blocks is each socket's table with the parity of all four
// chunks; a DUT out of the job keeps the image's page, the other pages are the image's.
TEST_F(Nfc, Scheme220TablePagesPerSocket)
{
    ASSERT_NE(Start(220, Three64(), Small()), nullptr);
    SetDutsInJob(0x7);
    const BlockList bad[4] = {{}, {5}, {3, 60}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image64();
    for (u32 block : {63u, 62u}) {
        SCOPED_TRACE(block);
        host.ClearEventLog();
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        EXPECT_EQ(data[3], ImagePage(block, 0));
        for (int d = 0; d < 3; d++) {
            SCOPED_TRACE(d);
            ASSERT_NE(data[d], nullptr);
            EXPECT_EQ(Bytes(data[d], data[d] + PAGE),
                      nfctable::Expected(block == 63, std::vector<u32>(bad[d].begin(), bad[d].end())));
        }
        EXPECT_EQ(Bytes(data[0] + 512, data[0] + 528),
                  block == 63 ? codetest::Hex("42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB")
                              : codetest::Hex("31 74 62 42 01 FF FF C8 2B 8B C6 30 9A EB 9B 35"));
        EXPECT_EQ(Bytes(data[0] + 528, data[0] + PAGE), Bytes(PAGE - 528, 0xFF)) << "erased chunks code as erased";
        EXPECT_TRUE(Posted("ecc-SanityChk blk:" + std::to_string(block) +
                           (block == 63 ? "  C8 7C A1 AC F5 D9 62 B7 EB" : "  C8 2B 8B C6 30 9A EB 9B 35")));
        Page(block, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], ImagePage(block, 1));
    }
    // Bad block 5: table byte 1 = F3 and its own parity.
    Page(63, 0);
    EXPECT_EQ(data[1][1], 0xF3);
    EXPECT_EQ(Bytes(data[1] + 519, data[1] + 528), codetest::Hex("C3 E2 DF 9D 10 65 D1 FD FB"));
    // "BBT Enabled" not 0: the two blocks are the image's.
    Done();
    ASSERT_NE(Start(220, Three64() + Settings{{"BBT Enabled", 1}}, Small()), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    WindowOpen();
    Page(63, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(63, 0));
}

// On a 16-bit bus 220 codes the table's own bytes and then exchanges every word, unless the
// host says the image's words come odd byte first; 252 exchanges first and codes the bytes as
// stored. Either way the search reads its own page back.
TEST_F(Nfc, SixteenBitTablePages)
{
    const BlockList bad[4] = {{}, {9}, {}, {}};
    Bytes want = nfctable::Expected(true, {9});
    for (int odd : {0, 1}) {
        SCOPED_TRACE(odd);
        host.SetParamValue(8, odd);
        ASSERT_NE(Start(220, Three64(), Small(16)), nullptr);
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        Image64();
        Page(63, 0);
        Bytes got(data[1], data[1] + PAGE);
        if (!odd)
            for (u32 i = 0; i < PAGE; i += 2)
                std::swap(got[i], got[i + 1]);
        EXPECT_EQ(got, want);
        Done();
    }
    host.SetParamValue(8, 0);
    ASSERT_NE(Start(252, Three64(), Small(16)), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image64();
    Page(63, 0);
    const Bytes got(data[1], data[1] + PAGE);
    EXPECT_EQ(Bytes(got.begin() + 512, got.begin() + 519), codetest::Hex("62 42 30 74 FF 01 FF"));
    EXPECT_EQ(got[3], 0xF3); // table byte 2 (block 9) in the odd byte of word 1
    Bytes chunk(got.begin(), got.begin() + 528);
    u8 spare[16];
    calc_ecc(chunk.data(), spare);
    EXPECT_EQ(Bytes(got.begin() + 519, got.begin() + 528), Bytes(spare + 7, spare + 16));
    // The algorithm reads one 16-bit value per bus word, as it wrote them.
    std::vector<u16> words(PAGE / 2);
    std::memcpy(words.data(), got.data(), PAGE);
    scheme->BB_InitialHandleBBMark();
    std::vector<u16> erased(PAGE / 2, 0xFFFF);
    u16* pages[4] = {erased.data(), words.data(), erased.data(), erased.data()};
    EXPECT_TRUE(scheme->BB_TableAnalyzeResult(3, pages));
    std::vector<u8> info(64, 0xEE);
    ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info[9], 0x2);
}

// 252: page 0 of the last two blocks is the table with chunk 0's parity only on a device that
// small; a DUT out of the job gets erased bytes; the other pages of the two blocks are erased
// bytes, the two blocks below carry the image. The two table blocks, main first, are written
// ahead of the image.
TEST_F(Nfc, Scheme252TablePagesPerSocket)
{
    ASSERT_NE(Start(252, Three64(), Small()), nullptr);
    SetDutsInJob(0x7);
    const BlockList bad[4] = {{}, {5}, {3}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    ASSERT_EQ(scheme->GetNumBlocksPreProg(), 2u);
    for (u32 i = 0; i < 2; i++) {
        u32 phys[4] = {};
        EXPECT_EQ(scheme->GetPreProgBlock(i, phys), 63u - i);
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, 63u - i));
        EXPECT_NE(sim::DebugText().find("PreProgram (BB-table) Block # " + std::to_string(63 - i) + " "),
                  std::string::npos);
    }
    u32 past[4] = {7, 7, 7, 7};
    EXPECT_EQ(scheme->GetPreProgBlock(2, past), BadBlockMgr::NO_PRE_PROG_BLOCK);
    EXPECT_EQ(past[0], 7u);
    Image64();
    for (u32 block : {63u, 62u}) {
        SCOPED_TRACE(block);
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        ASSERT_NE(data[3], nullptr);
        EXPECT_EQ(Bytes(data[3], data[3] + PAGE), Bytes(PAGE, 0xFF));
        for (int d = 0; d < 3; d++)
            EXPECT_EQ(Bytes(data[d], data[d] + PAGE),
                      nfctable::Expected(block == 63, std::vector<u32>(bad[d].begin(), bad[d].end()), 1))
                << d;
        for (u32 page : {1u, 63u}) {
            Page(block, page);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
            ASSERT_NE(data[0], nullptr);
            EXPECT_EQ(Bytes(data[0], data[0] + PAGE), Bytes(PAGE, 0xFF));
        }
    }
    Page(61, 0);
    EXPECT_EQ(data[0], ImagePage(61, 0));
    // Its traces go to the debug print.
    EXPECT_NE(sim::DebugText().find("Added BB-TABLE in image.bin 62 0 31 74"), std::string::npos);
}

// A device of 4096 blocks: 252 codes chunk 1 too (table bytes 512..1023 at page bytes
// 528..1039), chunks 2 and 3 stay erased.
TEST_F(Nfc, Scheme252CodesTheSecondChunkOnLargeDevices)
{
    ASSERT_NE(Start(252, Parts16({{0, 9, 5}, {4090, 4095, 2}}), Geometry(8, 2048, 64, 4096)), nullptr);
    const BlockList bad[4] = {{2050}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    // A window over the last block alone: the image of so large a device stays out of memory.
    Bytes last(static_cast<size_t>(64) * PAGE, 0x5A);
    std::memset(&window, 0, sizeof window);
    window.beg_data_p = last.data();
    window.end_data_p = last.data() + last.size() - 1;
    window.offset_lo = 4095u * 64 * PAGE;
    window.start_blk = 4095;
    window.num_blks = 1;
    Page(4095, 0);
    const Bytes got(data[0], data[0] + PAGE);
    EXPECT_EQ(got[528], 0xCF);
    EXPECT_EQ(got, nfctable::Expected(true, {2050}, 2));
}

// --- 252's table blocks without room ----------------------------------------------------------

// A table block more than four blocks below its place, or a table partition of fewer than
// four blocks: the socket fails with the partition's bad blocks as the address.
TEST_F(Nfc, Scheme252TableBlocksWithoutRoomFailTheSocket)
{
    ASSERT_NE(Start(252, Parts16({{0, 99, 50}, {1010, 1023, 4}})), nullptr);
    host.ClearEventLog();
    const BlockList bad[4] = {{}, {}, {1019, 1020, 1021, 1022, 1023}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Too many bad (5) blocks in part 1 on DUT2"}));
    ASSERT_EQ(host.Failures().size(), 1u);
    const sim::FailureReport& r = host.Failures()[0];
    EXPECT_EQ(std::vector<u32>({static_cast<u32>(r.op), r.dutMask, r.address, r.data}),
              (std::vector<u32>{6, 4, 5, 0x4444}));
    EXPECT_EQ(Map(2)[1023], 1018u);
    Done();

    SetDutsInJob(0x0F);
    ASSERT_NE(Start(252, Parts16({{0, 99, 50}, {1021, 1023, 3}})), nullptr);
    EXPECT_EQ(Selected(), Blocks({{0, 50}, {1021, 3}})) << "nothing below the partition's Start";
    host.ClearEventLog();
    const BlockList none[4];
    EXPECT_TRUE(PowerUpReports(scheme, none)); // no socket left
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Too many bad (0) blocks in part 1 on DUT4",
                                                        "Too many bad (0) blocks in part 1 on DUT3",
                                                        "Too many bad (0) blocks in part 1 on DUT2",
                                                        "Too many bad (0) blocks in part 1 on DUT1"}));
}

// 252's pattern: the first unit and the offset's; on x16 the word at half the offset.
TEST_F(Nfc, Scheme252MarkPattern)
{
    const struct {
        u8 width;
        u32 pageWords, spareWords;
        Settings settings;
        std::map<u32, u16> marks;
    } cases[] = {
        {8, 2048, 64, {}, {{0, 3}}},
        {8, 2048, 64, {{"Bad Block Marker Offset", 3}}, {{0, 3}, {3, 3}}},
        {16, 1024, 32, {}, {{0, 1}}},
        {16, 1024, 32, {{"Bad Block Marker Offset", 6}}, {{0, 1}, {3, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.pageWords));
        host.RemoveSetting("Bad Block Marker Offset");
        BadBlockMgr::BB_SCHEME_PARAMS p = Geometry(c.width, c.pageWords, c.spareWords);
        Apply(Parts16({{0, 99, 50}, {1000, 1023, 10}}) + c.settings);
        scheme = Build(252, p);
        ASSERT_NE(scheme, nullptr);
        scheme->Initialize();
        EXPECT_TRUE(scheme->HasSpecialBBmark());
        const u16* pattern = scheme->GetSpecialBBmark();
        std::map<u32, u16> marks;
        for (u32 e = 0; e < 63; e++)
            if (pattern[e])
                marks[e] = pattern[e];
        EXPECT_EQ(pattern[63], 15);
        EXPECT_EQ(marks, c.marks);
        Done();
    }
}

// --- The table search ---------------------------------------------------------------------------

// A table read back gives its socket's bad blocks; a table that marks its own block bad:
// 220 at the default level leaves that block out of erase and program, from level 2 (and 252
// always) erases and programs it.
TEST_F(Nfc, SearchTakesTheTablesAndTheTableBlockMarkedBad)
{
    const struct {
        u32 id;
        Settings settings;
        bool selected;
        const char* line;
    } cases[] = {
        {220, {}, false, "BBmark found: s:3 b:63 i:3 ofst:0, Disabling Erase & Program for BBTABLE block."},
        {220, {{"Debug Messages in Eventlog", 0}}, false,
         "BBmark found: s:3 b:63 i:3 ofst:0, Disabling Erase & Program for BBTABLE block."},
        {220, {{"Debug Messages in Eventlog", 2}}, true,
         "BBmark found: s:3 b:63 i:3 ofst:0, Enabling Erase & Program for BBTABLE block."},
        {252, {}, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.selected));
        host.RemoveSetting("Debug Messages in Eventlog");
        ASSERT_NE(Start(c.id, Three64() + c.settings, Small()), nullptr);
        SetDutsInJob(0x6);
        host.ClearEventLog();
        sim::DebugClear();
        EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
        SearchPages({{{1, 3}, nfctable::Expected(true, {7, 30, 63})}, {{2, 1}, nfctable::Expected(true, {8})}});
        std::vector<u8> info(64, 0xEE);
        ASSERT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
        std::vector<u8> want(64, 0);
        want[7] = 0x2, want[30] = 0x2, want[8] = 0x4;
        EXPECT_EQ(info, want);
        EXPECT_EQ(host.SectorSelectedGet(1, 63), c.selected);
        EXPECT_EQ(host.SectorSelectedGet(0, 63), c.selected);
        if (c.line)
            EXPECT_TRUE(Posted(c.line)) << host.EventText();
        else
            EXPECT_NE(sim::DebugText().find("BBmark found: s:3 b:63 i:3, Enabling Erase & Program for BBTABLE block."),
                      std::string::npos)
                << sim::DebugText();
        Done();
    }
}

// A page with "Bbt0" but another version, or a byte after the version that is not erased, or
// the mirror's signature, is no table: no socket has one, and the makers' marks are used.
TEST_F(Nfc, PagesThatAreNoTable)
{
    for (u32 id : {220u, 252u}) {
        for (int variant = 0; variant < 3; variant++) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(variant));
            ASSERT_NE(Start(id, Three64(), Small()), nullptr);
            Bytes page = nfctable::Expected(variant != 2, {7});
            if (variant == 0)
                page[516] = 0x02;
            if (variant == 1)
                page[517] = 0x00;
            SearchPages({{{0, 3}, page}});
            std::vector<u8> info(64, 0xEE);
            EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
            Done();
        }
    }
}

} // namespace
} // namespace mpf
