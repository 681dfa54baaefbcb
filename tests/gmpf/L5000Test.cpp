// Scheme 117 "L5000 Multiple Partition style": the partitions' places and selection with the
// table block, each socket's table block among the last four, the signature and bad-block
// pages, the sockets failed for four bad blocks in a row, a short partition, no table block
// or an image block on the table's block, and the refusals.
#include "L5000Pages.h"
#include "bbt/BbtRig.h"
#include "codes/CodeTestData.h"

#include "gmpf/BBMgr_L5000_MPF_BBT.h"

namespace bbt {
namespace {

using codetest::Hex;

const char kFile[] = "BBMgr_L5000_MPF_BBT.cpp";
const u32 ID = 117;

Settings SmpParts(const std::vector<mpf::Part>& parts) { return mpf::Parts16(parts, "SMP"); }

// Start, End and Length of each partition, End included. Partition 1 has 100 blocks for 90 image
// blocks, so 10 may be bad; partition 2 has 920 for 900, so 20 may. End 1019 keeps the last four
// blocks, 1020 .. 1023, free for the table.
const std::vector<mpf::Part> kTwo = {{0, 99, 90}, {100, 1019, 900}};
// First block and count. A partition is selected by its Length, not up to its End, and block 1023
// stands for the table block on every socket, wherever the table really lands.
const std::vector<mpf::Span> kTwoSelected = {{0, 90}, {100, 900}, {1023, 1}};

// One power up over four sockets. Bit d of `rejected` and entry d of `bad` belong to DUT d, which
// the messages call SKT 4 - d: 0x02 goes with "SKT 3". A place pairs an image block with its
// device block on each DUT, or NO_BLOCK where it has none.
struct L5000Case {
    const char* name;
    std::vector<mpf::Part> parts;
    BlockList bad[4];
    std::vector<mpf::Span> selected;
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
BBT_ROW_NAMED(L5000Case)

struct L5000 : BbtRig, ::testing::WithParamInterface<L5000Case> {};

TEST_P(L5000, PlacesSelectionAndTablePages)
{
    const L5000Case& c = GetParam();
    ASSERT_NE(Start(ID, SmpParts(c.parts)), nullptr);
    EXPECT_EQ(Selected(), Blocks(c.selected));
    // The count covers the whole device, not just the selected blocks (90 + 900 + 1 for kTwo).
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    // Power up reports failure only when no socket is left; a single failed socket shows in
    // `rejected` alone.
    EXPECT_EQ(PowerUpReports(scheme, c.bad), c.rejected == 0x0F);
    ExpectPowerUpOutcome(c.lines, c.rejected, c.places);

    bbm::ImageWindow w(BLOCK_BYTES, 1023 * BLOCK_BYTES);
    const HandedPage sig = Page(w, 1023, 0);
    // The signature is the same on every socket, so one gang page serves all; the bad-block page
    // differs by socket and must go out per socket.
    EXPECT_EQ(sig.mode, BadBlockMgr::DATA_MODE_GANG);
    const HandedPage bb = Page(w, 1023, 1);
    EXPECT_EQ(bb.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        // Failed sockets are compared too: while another socket survives, a failed one's page
        // still lists its own bad blocks.
        SCOPED_TRACE("DUT " + std::to_string(d));
        EXPECT_EQ(sig.Bytes(d), l5000::SignaturePage());
        // With no socket left the pages are not built again.
        EXPECT_EQ(bb.Bytes(d), l5000::BadBlockPage(c.rejected == 0x0F ? BlockList{} : c.bad[d]));
    }
    // Pages 0 and 1 are the scheme's own; from page 2 on the table block keeps the image's data.
    ExpectImagePages(w, {{1023, 2}});
}

// Skips start afresh in each partition: with block 5 bad, image block 89 moves to 90, yet image
// block 100 stays at 100. In the short partition, bad blocks 3, 5 and 7 leave 0, 1, 2, 4, 6, 8 and
// 9, seven good blocks for a Length of 8, so image block 7 would land on 10, past End 9. An image
// block on 1022 fails only the socket whose 1023 is bad, since the other socket with the same
// shift has its table on 1023.
INSTANTIATE_TEST_SUITE_P(
    L5000Mpf, L5000,
    ::testing::Values(
        L5000Case{"NoBadBlocks", kTwo, {}, kTwoSelected, 0, {},
                  {{0, {0, 0, 0, 0}}, {999, {999, 999, 999, 999}}, {1023, {1023, 1023, 1023, 1023}},
                   {1021, {NO_BLOCK, NO_BLOCK, NO_BLOCK, NO_BLOCK}}}},
        // Three bad blocks in a row are no failure; the last block bad puts the table one lower.
        L5000Case{"BadBlocksSkippedAndTableMovedDown", kTwo, {{}, {5, 255, 256, 1023}, {100, 101, 102}, {99}},
                  kTwoSelected, 0, {},
                  {{5, {5, 6, 5, 5}}, {89, {89, 90, 89, 89}}, {100, {100, 100, 103, 100}},
                   {1023, {1023, 1022, 1023, 1023}}}},
        L5000Case{"FourInARowFailsItsSocket", kTwo, {{}, {}, {100, 101, 102, 103}, {}}, kTwoSelected, 0x04,
                  {"There are 4 bad blocks straight on SKT 2 \n"}, {{0, {0, 0, 0, 0}}}},
        L5000Case{"LastFourBadFailsItsSocket", kTwo, {{1020, 1021, 1022, 1023}, {1021, 1022, 1023}, {}, {}},
                  kTwoSelected, 0x01,
                  {"There are 4 bad blocks straight on SKT 4 \n",
                   "There is no block for the bad block table on SKT 4. \n"},
                  {{1023, {NO_BLOCK, 1020, 1023, 1023}}}},
        L5000Case{"PartitionShortFailsItsSocket", {{0, 9, 8}, {10, 1019, 900}}, {{}, {}, {3, 5, 7}, {}},
                  {{0, 8}, {10, 900}, {1023, 1}}, 0x04, {"Not enough blocks in partition 0 on SKT 2 \n"},
                  {{7, {7, 7, 10, 7}}}},
        // Image blocks up to 1019 in blocks 100 .. 1022: three bad blocks move the last onto
        // 1022, where the table goes when 1023 is bad.
        L5000Case{"ImageBlockOnTheTableBlockFailsItsSocket", {{0, 99, 90}, {100, 1022, 920}},
                  {{}, {500, 600, 700, 1023}, {500, 600, 700}, {}}, {{0, 90}, {100, 920}, {1023, 1}}, 0x02,
                  {"Image block 1019 takes the bad block table's block 1022 on SKT 3 \n"},
                  {{1019, {1019, 1022, 1022, 1019}}, {1023, {1023, 1022, 1023, 1023}}}},
        L5000Case{"AllSocketsFail", kTwo, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}, kTwoSelected,
                  0x0F,
                  {"There are 4 bad blocks straight on SKT 4 \n", "There are 4 bad blocks straight on SKT 3 \n",
                   "There are 4 bad blocks straight on SKT 2 \n", "There are 4 bad blocks straight on SKT 1 \n"},
                  {}}),
    RowName<L5000Case>);

// Fixed code bytes pin the helper's pages first, then the scheme's pages are held against the
// helper. The other tests compare with the helper only, so they rely on these vectors.
TEST_F(BbtRig, L5000PageVectors)
{
    const l5000::Bytes sig = l5000::SignaturePage();
    EXPECT_EQ(l5000::Bytes(sig.begin() + 512, sig.begin() + 519), Hex("9E 4B 78 80 5E 19 A0"));
    // Chunks 1 .. 3 hold nothing but 0xFF and so share one code; chunk 0 differs by byte 3 and the
    // signature at 28.
    for (u32 c = 1; c < 4; c++)
        EXPECT_EQ(l5000::Bytes(sig.begin() + 519 * c + 512, sig.begin() + 519 * c + 519), Hex("D7 EC 33 C6 69 53 80"));
    EXPECT_EQ(l5000::Bytes(sig.begin() + 2105, sig.end()), Hex("13 42 A4 88 A1 01 D0"));
    const l5000::Bytes empty = l5000::BadBlockPage(std::vector<u32>{});
    EXPECT_EQ(l5000::Bytes(empty.begin() + 2105, empty.end()), Hex("80 1E 86 EC 1F 84 90"));
    EXPECT_EQ(l5000::Bytes(empty.begin() + 512, empty.begin() + 519), Hex("D7 EC 33 C6 69 53 80"));
    // Block 255's status byte ends chunk 0's data, block 256's is chunk 1's first odd byte.
    const l5000::Bytes two = l5000::BadBlockPage(std::vector<u32>{255, 256});
    EXPECT_EQ(two[511], 0x3F);
    EXPECT_EQ(two[520], 0x3F);
    // Each block has two bytes and only the odd one changes: block 256 gives 519 * 1 + 2 * 0 + 1 =
    // 520.
    EXPECT_EQ(two[519], 0xFF);

    // The scheme's own pages.
    ASSERT_NE(Start(ID, SmpParts(kTwo)), nullptr);
    const BlockList bad[4] = {{255, 256}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const auto* s = dynamic_cast<BBMgr_L5000_MPF_BBT*>(scheme);
    ASSERT_NE(s, nullptr);
    // 2112 bytes are the whole page: four chunks of 519, 29 spare bytes and their 7 code bytes.
    EXPECT_EQ(l5000::Bytes(s->SignaturePage(), s->SignaturePage() + 2112), sig);
    EXPECT_EQ(l5000::Bytes(s->BadBlockPage(0), s->BadBlockPage(0) + 2112), two);
    EXPECT_EQ(l5000::Bytes(s->BadBlockPage(1), s->BadBlockPage(1) + 2112), empty);
}

// On x16 devices the pages stand with each byte pair exchanged.
TEST_F(BbtRig, L5000PagesOnX16)
{
    // Page and spare sizes count 16-bit words here, so 1024 + 32 words are the same 2112 bytes.
    ASSERT_NE(Start(ID, SmpParts(kTwo), Params(1024, 20, 1024, 32, 16)), nullptr);
    const BlockList bad[4] = {{}, {7}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const auto* s = dynamic_cast<BBMgr_L5000_MPF_BBT*>(scheme);
    ASSERT_NE(s, nullptr);
    // The exchange comes after the codes and runs over the whole page. Chunks are 519 bytes long,
    // so a pair can straddle two of them: byte 518, the end of chunk 0's code, trades places with
    // byte 519, chunk 1's first data byte.
    EXPECT_EQ(l5000::Bytes(s->SignaturePage(), s->SignaturePage() + 2112), l5000::Swapped(l5000::SignaturePage()));
    EXPECT_EQ(l5000::Bytes(s->BadBlockPage(1), s->BadBlockPage(1) + 2112),
              l5000::Swapped(l5000::BadBlockPage(std::vector<u32>{7})));
}

TEST_F(BbtRig, L5000Refusals)
{
    // Each row breaks one rule. A Length of 924 from block 100 puts the last image block on 1023,
    // the table's block, even with no bad blocks; End 99 and Start 99 share a block because End is
    // included.
    const struct {
        const char* name;
        Settings settings;
        u32 pageWords, spareWords;
        std::string message;
    } cases[] = {
        {"no settings", {}, 2048, 64, "Missing parameter: SMP Partition 1 Start"},
        {"end past the device", SmpParts({{0, 1025, 10}}), 2048, 64, "Partition End Address exceeds device size."},
        {"image block on the last block", SmpParts({{0, 99, 90}, {100, 1023, 924}}), 2048, 64,
         Unexpected("SMP Partition 2 Length")},
        {"partitions that meet", SmpParts({{0, 99, 90}, {99, 199, 90}}), 2048, 64, Unexpected("SMP Partition 2 Start")},
        {"small pages", SmpParts(kTwo), 512, 16,
         "L5000 Multiple Partition style needs pages of 2048 + 64 bytes, two or more per block, and 4 to 1024 blocks"},
        {"large pages", SmpParts(kTwo), 4096, 128,
         "L5000 Multiple Partition style needs pages of 2048 + 64 bytes, two or more per block, and 4 to 1024 blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::HostError e = InitializeRefusal(ID, c.settings, c.pageWords, c.spareWords);
        // Code and file are the same for every refusal, so the message alone tells which check
        // fired.
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        EXPECT_EQ(e.message, c.message);
    }
}

// The table pages take the place of the image's pages there: data under them ends the pass.
TEST_F(BbtRig, L5000ImageDataUnderTheTablePagesRefused)
{
    ASSERT_NE(Start(ID, SmpParts(kTwo)), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    host.SetOperation(3);
    bbm::ImageWindow w(BLOCK_BYTES, 1023 * BLOCK_BYTES);
    // A new window does not hold erased data, and under operation 3 that is enough to refuse the
    // page.
    const sim::HostError e = RaisedBy([&] { Page(w, 1023, 1); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "Image block 1023 page 1 holds data where the bad block page goes");
    // Erasing pages 0 and 1 lifts the refusal, and the scheme still hands out its signature page
    // after the error.
    std::fill(w.bytes.begin(), w.bytes.begin() + 2 * PAGE_BYTES, 0xFF);
    EXPECT_EQ(Page(w, 1023, 0).Bytes(0), l5000::SignaturePage());
}

TEST_F(BbtRig, L5000AllocationsRefused) { AllocationFailuresRefused(ID, SmpParts(kTwo)); }

} // namespace
} // namespace bbt
