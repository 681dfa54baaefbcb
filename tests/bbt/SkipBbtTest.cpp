// Scheme 247 "Skip BBT": the skip placement, the selection below "Special partition end
// block", each socket's block map and the map pages handed out for logical block 0.
#include "BbtRig.h"

#include "bbt/BBMgr_Skip_BBT.h"

namespace bbt {
namespace {

const char kFile[] = "BBMgr_Skip_BBT.cpp";
const char kEnd[] = "Special partition end block";
const u32 ID = 247;
const u32 N = 1004; // logical blocks the map describes: 1024 less the 20 bad blocks allowed

// A place gives a logical block and its physical block on each of the four DUTs. rejected is a
// socket mask, and deselected lists the blocks taken out of the selection.
struct MapCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    std::vector<u32> deselected;
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
BBT_ROW_NAMED(MapCase)

struct Maps : BbtRig, ::testing::WithParamInterface<MapCase> {};

// The map page a socket's logical block 0 carries: its entries of logical blocks 0 .. N - 1
// less the socket's listed bad blocks, big-endian, then 0xFF.
std::vector<u8> ExpectedMapPage(const std::vector<u32>& map, u32 listed)
{
    std::vector<u8> page(PAGE_BYTES, 0xFF);
    // Each listed bad block costs one entry at the end: with 20 of them, entries 0 to 983 are
    // written. Adding on the left avoids an unsigned subtraction that could wrap.
    for (u32 e = 0; e + listed < N; e++) {
        // Entry 983 holding block 1003, or 0x03EB, puts 03 at byte 1966 and EB at byte 1967.
        page[2 * e] = static_cast<u8>(map[e] >> 8);
        page[2 * e + 1] = static_cast<u8>(map[e]);
    }
    return page;
}

TEST_P(Maps, SelectionPlacesAndMapPages)
{
    const MapCase& c = GetParam();
    ASSERT_NE(Start(ID, c.settings), nullptr);
    EXPECT_EQ(Deselected(), c.deselected);
    // The count does not follow the selection; it stays at 1004 even when the end block leaves a
    // single block selected.
    EXPECT_EQ(scheme->NumBlocksProgGet(), N);
    EXPECT_EQ(scheme->NumBlocksReadGet(), N);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    ExpectPowerUpOutcome(c.lines, c.rejected, c.places);

    bbm::ImageWindow w = Window();
    const HandedPage first = Page(w, 0, 0);
    EXPECT_EQ(first.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::vector<u32> map = Map(d);
        // The expected page is built from the scheme's own map, so the map is first checked to
        // rise strictly; the places in the row pin its actual values.
        for (u32 l = 1; l < N; l++)
            ASSERT_GT(map[l], map[l - 1]) << "the skip keeps the order, logical " << l;
        // A socket rejected for a bad block 0 is compared too and must still get its map page.
        EXPECT_EQ(first.Bytes(d), ExpectedMapPage(map, static_cast<u32>(std::min<size_t>(c.bad[d].size(), 20))));
    }
    // The map takes one page: the rest of block 0 is erased on every socket.
    for (u32 page : {1u, 63u}) {
        const HandedPage h = Page(w, 0, page);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(h.Bytes(d), std::vector<u8>(PAGE_BYTES, 0xFF)) << "page " << page << " DUT " << d;
    }
    const HandedPage other = Page(w, 1, 3);
    EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_GANG);
    // Page 3 of logical block 1 is image page 1 * 64 + 3 = 67, handed out unchanged.
    EXPECT_EQ(other.data[0], w.At(static_cast<u64>(67) * PAGE_BYTES));
}

const std::vector<u32> kNone;

// On DUT 1 with blocks 5 and 7 bad, logical 5 moves to 6 and logical 6 to 8. An end block of 100
// deselects 100 to 1023 but leaves the skip alone, so logical 1003 still has a place. An end of 0
// still keeps block 0, which carries the map.
INSTANTIATE_TEST_SUITE_P(
    SkipBbt, Maps,
    ::testing::Values(
        MapCase{"NoBadBlocks", {}, {}, kNone, 0, {}, {{0, {0, 0, 0, 0}}, {1003, {1003, 1003, 1003, 1003}}}},
        MapCase{"BadBlocks5And7", {}, {{}, {5, 7}, {}, {}}, kNone, 0, {},
                {{4, {4, 4, 4, 4}}, {5, {5, 6, 5, 5}}, {6, {6, 8, 6, 6}}, {1001, {1001, 1003, 1001, 1001}}}},
        MapCase{"Block0BadMovesTheMapToBlock1", {}, {{}, {}, {0}, {}}, kNone, 0x04, {"Block 0 is bad on Skt2"},
                {{0, {0, 0, 1, 0}}}},
        MapCase{"TwentyBadBlocks", {}, {{}, {}, {}, mpf::MpfRig::Blocks({{1, 20}})}, kNone, 0, {},
                {{1, {1, 1, 1, 21}}, {983, {983, 983, 983, 1003}}, {1003, {1003, 1003, 1003, 1023}}}},
        MapCase{"SpecialEnd100", {{kEnd, 100}}, {{}, {3}, {}, {}}, mpf::MpfRig::Blocks({{100, 924}}), 0, {},
                {{99, {99, 100, 99, 99}}, {1003, {1003, 1004, 1003, 1003}}}},
        MapCase{"SpecialEnd0KeepsBlock0", {{kEnd, 0}}, {}, mpf::MpfRig::Blocks({{1, 1023}}), 0, {}, {}},
        MapCase{"SpecialEndPastTheDevice", {{kEnd, 65535}}, {}, kNone, 0, {}, {}}),
    RowName<MapCase>);

TEST_F(BbtRig, SkipBbtRefusals)
{
    // 65535 is accepted in the rows above and 65536 is refused here. A 512-byte page holds 256
    // two-byte entries, too few for 1004. The two failAlloc values depend on the order in which
    // Initialize allocates, so a new allocation there can shift them.
    const struct {
        const char* name;
        Settings settings;
        u32 pageWords, spareWords;
        u64 failAlloc;
        std::string message;
    } cases[] = {
        {"end block past 16 bits", {{kEnd, 65536}}, 2048, 64, 0, Unexpected(kEnd)},
        {"a map longer than one page", {}, 512, 16, 0, "Skip BBT: a block map of 1004 entries does not fit one page (256 entries)"},
        {"no memory for a map", {}, 2048, 64, 3, "No enough memory for the block map"},
        {"no memory for a page", {}, 2048, 64, 8, "No enough memory for the map page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::HostError e = InitializeRefusal(ID, c.settings, c.pageWords, c.spareWords, c.failAlloc);
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        EXPECT_EQ(e.message, c.message);
    }
}

TEST_F(BbtRig, SkipBbtKeepsItsBuffersOverASecondInitialize)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    auto* s = dynamic_cast<BBMgr_Skip_BBT*>(scheme);
    ASSERT_NE(s, nullptr);
    u16* map = s->m_pMap[2];
    u8* page = s->m_pPageBuf[2];
    // Counted while the scheme is alive, so this is the number of live blocks. The same count
    // afterwards, with the same pointers, shows that the buffers were reused and nothing was
    // added.
    const size_t live = host.Memory().Leaks().size();
    scheme->Initialize();
    EXPECT_EQ(s->m_pMap[2], map);
    EXPECT_EQ(s->m_pPageBuf[2], page);
    EXPECT_EQ(host.Memory().Leaks().size(), live);
    // With no end block set, the limit is the device's 1024 blocks, so nothing is deselected.
    EXPECT_EQ(s->m_wSpecialEnd, 1024);
}

} // namespace
} // namespace bbt
