// Scheme 281 "Generic MPF NFC IMX28 BBT": the partitions' places per socket (kept in place,
// bad blocks sitting out, or skipped inside the partition), the sockets failed short of good
// blocks, the boot area's pages (the FCB check, each socket's DBBT header and list pages, bad
// blocks left out), the chip-ID page, the DBBT read back at power up, and the refusals.
#include "bbt/BbtRig.h"

#include "Imx28Pages.h"
#include "gmpf/BBMgr_GMPF_NFC_IMX28_BBT.h"

#include <cstring>

namespace bbt {
namespace {

const char kFile[] = "BBMgr_GMPF_NFC_IMX28_BBT.cpp";
const u32 ID = 281;
typedef std::vector<u8> Bytes;
using mpf::operator+;

using imx28::ChunkCodes;
using imx28::ListPage;
using imx28::Parity;
using imx28::PutLe32;

// The image's DBBT template: metadata, "DBBT" and a version, zeros behind them but for the
// erased byte where the bad-block mark is read (the main area's size in bus words).
Bytes Template(u32 markAt = 2048)
{
    Bytes t(PAGE_BYTES, 0x00);
    t[markAt] = 0xFF;
    for (u32 i = 0; i < 10; i++)
        t[i] = static_cast<u8>(0xF0 + i);
    const u8 head[8] = {'D', 'B', 'B', 'T', 0x01, 0x00, 0x00, 0x00};
    std::memcpy(&t[14], head, sizeof head);
    for (u32 i = 2110; i < 2112; i++)
        t[i] = 0x5A; // past the chunks: kept as the template has it
    return t;
}

Bytes HeaderPage(u32 count, u32 markAt = 2048) { return imx28::HeaderPage(Template(markAt), count); }

// The bytes of each 16-bit pair exchanged, as the pages stand on x16 devices.
Bytes Swapped(Bytes p)
{
    for (size_t i = 0; i + 1 < p.size(); i += 2)
        std::swap(p[i], p[i + 1]);
    return p;
}

// Block 0 page 0 of an image whose FCB passes its checksum and parity check.
Bytes FcbPage()
{
    Bytes p(PAGE_BYTES);
    for (u32 i = 0; i < PAGE_BYTES; i++)
        p[i] = static_cast<u8>(i * 29 + 7);
    imx28::FcbSeal(p);
    return p;
}

// Three partitions: 0 .. 9 (kept), 10 .. 19 (kept when the DBBT is built), 20 .. 39.
const std::vector<mpf::Part> kThree = {{0, 9, 8}, {10, 19, 8}, {20, 39, 10}};

Settings Imx(const std::vector<mpf::Part>& parts, const Settings& extra = {})
{
    return mpf::Parts16(parts) + extra;
}

struct Place {
    u32 logical;
    u32 phys[4];
};

struct Imx28Case {
    const char* name;
    Settings extra;
    BlockList bad[4];
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
BBT_ROW_NAMED(Imx28Case)

struct Imx28 : BbtRig {
    // A small image with the DBBT template in page 0 of block 4, set before Initialize.
    void TemplateImage(const Bytes& tmpl = Template())
    {
        std::vector<u8> image(8 * BLOCK_BYTES, 0xFF);
        std::copy(tmpl.begin(), tmpl.end(), image.begin() + 4 * BLOCK_BYTES);
        host.SetImage(image);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const std::string& t : SchemeLines())
            if (t.rfind("BBMgr_IMX28_BBT built on ", 0) != 0 && t.rfind("DBBT Page:", 0) != 0)
                out.push_back(t);
        return out;
    }
    BBMgr_GMPF_NFC_IMX28_BBT* Mgr() { return dynamic_cast<BBMgr_GMPF_NFC_IMX28_BBT*>(scheme); }
    bool EventHas(const std::string& s) const { return host.EventLogHas(s); }
};

struct Imx28Places : Imx28, ::testing::WithParamInterface<Imx28Case> {};

TEST_P(Imx28Places, PlacesRejectionsAndLines)
{
    const Imx28Case& c = GetParam();
    TemplateImage();
    ASSERT_NE(Start(ID, Imx(kThree, c.extra)), nullptr);
    // The host's selection stands.
    EXPECT_EQ(Selected().size(), 1024u);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(FailedDuts(), c.rejected);
    for (const Place& p : c.places) {
        u32 phys[4];
        scheme->BlockNumTranslate(p.logical, phys);
        EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(p.phys, p.phys + 4)) << "logical " << p.logical;
    }
}

const Settings kDbbt = {{"iMX DBBT Create?", 1}};

INSTANTIATE_TEST_SUITE_P(
    Imx28Mpf, Imx28Places,
    ::testing::Values(
        Imx28Case{"NoBadBlocks", {}, {}, 0, {}, {{0, {0, 0, 0, 0}}, {25, {25, 25, 25, 25}}, {500, {500, 500, 500, 500}}}},
        // Partition 1 keeps its blocks: a bad one sits out. Partition 2 skips without a DBBT,
        // and its last logical block finds no place inside it. Blocks outside every partition
        // stay in place, a bad one sitting out.
        Imx28Case{"KeptSkippedAndOutside",
                  {},
                  {{5}, {12}, {22}, {600}},
                  0,
                  {"BB found & ignored for Skt: 4 P: 0 i:1 LogB:    5 Map2:    5 EndP:    9"},
                  {{5, {NO_BLOCK, 5, 5, 5}},
                   {6, {6, 6, 6, 6}},
                   {12, {12, 13, 12, 12}},
                   {19, {19, NO_BLOCK, 19, 19}},
                   {22, {22, 22, 23, 22}},
                   {39, {39, 39, NO_BLOCK, 39}},
                   {600, {600, 600, 600, NO_BLOCK}},
                   {601, {601, 601, 601, 601}}}},
        // With the DBBT built, partition 2 keeps its blocks too.
        Imx28Case{"DbbtKeepsTheSecondPartition",
                  kDbbt,
                  {{}, {12}, {}, {}},
                  0,
                  {"BB found & ignored for Skt: 3 P: 1 i:1 LogB:   12 Map2:   12 EndP:   19"},
                  {{12, {12, NO_BLOCK, 12, 12}}, {13, {13, 13, 13, 13}}}},
        // Partitions 1 and 2 fail a socket only without a good block left; the others as soon
        // as their Length does not fit.
        Imx28Case{"ShortPartitionsFailTheirSockets",
                  {{"QMP Partition 1 Start", 2}, {"QMP Partition 1 End", 3}, {"QMP Partition 1 Length", 2}},
                  {{2, 3}, {10, 11, 12, 13, 14, 15, 16, 17, 18}, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, {}},
                  0x05,
                  {"Not enough good blocks in partition 0 on DUT4 \n",
                   "BB found & ignored for Skt: 4 P: 0 i:1 LogB:    2 Map2:    2 EndP:    3",
                   "BB found & ignored for Skt: 4 P: 0 i:2 LogB:    3 Map2:    3 EndP:    3",
                   "Not enough blocks in partition 2 on DUT2 \n"},
                  {{2, {NO_BLOCK, 2, 2, 2}}, {19, {19, NO_BLOCK, 19, 19}}, {10, {10, 19, 10, 10}}}}),
    RowName<Imx28Case>);

// The "DBBT Page" line carries the codes: the row names its start only.
TEST_F(Imx28, DbbtLineShowsTheHeadersChecksumAndLastCode)
{
    TemplateImage();
    ASSERT_NE(Start(ID, Imx(kThree, kDbbt)), nullptr);
    host.ClearEventLog();
    const BlockList bad[4] = {{}, {12}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const Bytes h = HeaderPage(0);
    char want[100];
    std::snprintf(want, sizeof want,
                  "DBBT Page:0 Added CRC: %2X %2X %2X %2X,  ECC: %2X%2X%2X%2X  %2X%2X%2X%2X  %2X%2X%2X%2X %2X ", h[10],
                  h[11], h[12], h[13], h[2097], h[2098], h[2099], h[2100], h[2101], h[2102], h[2103], h[2104], h[2105],
                  h[2106], h[2107], h[2108], h[2109]);
    EXPECT_TRUE(EventHas(want)) << host.EventText();
}

// The header's last chunk is checked against the template it must come from: zeros but for
// the erased mark byte. Any other template stops the power up.
TEST_F(Imx28, DbbtSelfCheck)
{
    u8 code[13];
    TemplateImage();
    ASSERT_NE(Start(ID, Imx(kThree, kDbbt)), nullptr);
    Mgr()->DbbtLastChunkCode(code);
    EXPECT_EQ(Bytes(code, code + 3), (Bytes{0x92, 0x2A, 0xBD}));
    EXPECT_EQ(Bytes(code + 10, code + 13), (Bytes{0x22, 0x28, 0x92}));
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    scheme->DeleteObj();
    scheme = nullptr;

    Bytes other = Template();
    other[2000] = 0x01;
    TemplateImage(other);
    ASSERT_NE(Start(ID, Imx(kThree, kDbbt)), nullptr);
    const sim::HostError e = RaisedBy([&] { PowerUpReports(scheme, std::vector<BlockList>(4).data()); });
    EXPECT_EQ(e.code, 552u) << e.text;
    EXPECT_EQ(e.message, "DBBT->ECC Signature error!");
}

// Each socket's header and list page: its count, its entries ascending, the checksum and the
// chunk codes; with a last partition named, only the bad blocks up to its End.
TEST_F(Imx28, DbbtPagesPerSocket)
{
    const struct {
        const char* name;
        Settings extra;
        BlockList bad[4];
        BlockList listed[4];
    } cases[] = {
        {"all listed", kDbbt, {{}, {5, 12, 300}, {7}, {1, 2, 3, 4, 999}}, {{}, {5, 12, 300}, {7}, {1, 2, 3, 4, 999}}},
        {"up to partition 2's End",
         kDbbt + Settings{{"iMX DBBT last partition included in DBBT", 2}},
         {{}, {5, 12, 300}, {25}, {19, 20}},
         {{}, {5, 12}, {}, {19}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateImage();
        ASSERT_NE(Start(ID, Imx(kThree, c.extra)), nullptr);
        EXPECT_FALSE(PowerUpReports(scheme, c.bad));
        for (int d = 0; d < 4; d++) {
            SCOPED_TRACE("DUT " + std::to_string(d));
            const u8* h = Mgr()->DbbtHeaderPage(d);
            const u8* l = Mgr()->DbbtListPage(d);
            EXPECT_EQ(Bytes(h, h + PAGE_BYTES), HeaderPage(static_cast<u32>(c.listed[d].size())));
            EXPECT_EQ(Bytes(l, l + PAGE_BYTES), ListPage(c.listed[d]));
        }
        scheme->DeleteObj();
        scheme = nullptr;
        host.RemoveSetting("iMX DBBT last partition included in DBBT");
    }
}

// On x16 devices the pages stand with each byte pair exchanged.
TEST_F(Imx28, DbbtPagesOnX16)
{
    // The mark byte lies in chunk 1 here: the last chunk is all zeros.
    TemplateImage(Template(1024));
    ASSERT_NE(Start(ID, Imx(kThree, kDbbt), Params(1024, 20, 1024, 32, 16)), nullptr);
    const BlockList bad[4] = {{}, {7, 300}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const u8* h = Mgr()->DbbtHeaderPage(1);
    const u8* l = Mgr()->DbbtListPage(1);
    EXPECT_EQ(Bytes(h, h + PAGE_BYTES), Swapped(HeaderPage(2, 1024)));
    EXPECT_EQ(Bytes(l, l + PAGE_BYTES), Swapped(ListPage({7, 300}, 1024)));
}

// The boot area: block 0 page 0 checked, the DBBT blocks' pages 0 and 4 per socket, the other
// pages the image's, and a block bad on a socket not sent to it.
TEST_F(Imx28, BootAreaPages)
{
    TemplateImage();
    ASSERT_NE(Start(ID, Imx(kThree, kDbbt)), nullptr);
    const BlockList bad[4] = {{}, {5}, {}, {6, 12}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    host.SetOperation(3);
    bbm::ImageWindow w = Window(9);
    const Bytes fcb = FcbPage();
    std::copy(fcb.begin(), fcb.end(), w.bytes.begin());
    host.ClearEventLog();
    const HandedPage p0 = Page(w, 0, 0);
    EXPECT_EQ(p0.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(p0.Bytes(0), fcb);
    EXPECT_EQ(Mgr()->programming, 1u);
    EXPECT_TRUE(EventHas("FCB  Blk:0 P:0 S:840 ECC-SED: recalculated & Verified with image.")) << host.EventText();

    for (u32 b : {4u, 5u, 6u, 7u}) {
        SCOPED_TRACE("block " + std::to_string(b));
        const HandedPage hdr = Page(w, b, 0);
        const HandedPage mid = Page(w, b, 1);
        const HandedPage list = Page(w, b, 4);
        EXPECT_EQ(hdr.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            SCOPED_TRACE("DUT " + std::to_string(d));
            if (bad[d].size() && std::count(bad[d].begin(), bad[d].end(), b)) {
                EXPECT_TRUE(hdr.Null(d) && mid.Null(d) && list.Null(d));
                continue;
            }
            EXPECT_EQ(hdr.Bytes(d), HeaderPage(static_cast<u32>(bad[d].size())));
            EXPECT_EQ(list.Bytes(d), ListPage(bad[d]));
            EXPECT_EQ(mid.Bytes(d), ImagePage(w, b, 1));
        }
    }
    EXPECT_TRUE(EventHas("PageDataGet-Device bad block igored DUT 3 block: 5")) << host.EventText();
    // Past the boot area every socket takes the image's page.
    EXPECT_EQ(Page(w, 8, 0).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST_F(Imx28, FcbChecks)
{
    ASSERT_NE(Start(ID, Imx(kThree)), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    host.SetOperation(3);
    bbm::ImageWindow w = Window(1);
    // A checksum that does not match passes without a word, and the pass is no FCB pass.
    Bytes fcb = FcbPage();
    fcb[20] ^= 0x10;
    std::copy(fcb.begin(), fcb.end(), w.bytes.begin());
    host.ClearEventLog();
    Page(w, 0, 0);
    EXPECT_EQ(Mgr()->programming, 0u);
    EXPECT_TRUE(Lines().empty());
    // A parity byte that differs ends the pass.
    fcb = FcbPage();
    fcb[524 + 100] ^= 0x01;
    std::copy(fcb.begin(), fcb.end(), w.bytes.begin());
    const sim::HostError e = RaisedBy([&] { Page(w, 0, 0); });
    EXPECT_EQ(e.code, 552u) << e.text;
    EXPECT_EQ(e.message, "FCB ECC error in Image!");
    char line[100];
    std::snprintf(line, sizeof line, "FCB  Blk:0 P:0 S:840 ECC: %X <-> %X does not match image!", fcb[624],
                  Parity(fcb[112]));
    EXPECT_TRUE(EventHas(line)) << host.EventText();
}

// The chip-ID page per socket from the host's one-page window.
TEST_F(Imx28, ChipIdPage)
{
    Bytes sig(32);
    for (u32 i = 0; i < 32; i++)
        sig[i] = static_cast<u8>(0x40 + i);
    const Bytes ffSig(32, 0xFF);
    Bytes hostPage(PAGE_BYTES);
    for (u32 i = 0; i < PAGE_BYTES; i++)
        hostPage[i] = static_cast<u8>(i * 5 + 1);
    Bytes erasedHead = hostPage;
    std::fill(erasedHead.begin(), erasedHead.begin() + 32, 0xFF);
    // The page as it must land: bytes 0..31 moved to 10..41, 0..9 erased, the chunk codes.
    auto built = [](Bytes p, const Bytes& head) {
        std::copy(head.begin(), head.end(), p.begin() + 10);
        std::fill(p.begin(), p.begin() + 10, 0xFF);
        ChunkCodes(p);
        return p;
    };
    const struct {
        const char* name;
        Bytes signature;
        Bytes page;
        Bytes want;
    } cases[] = {
        {"signature", sig, hostPage, built(hostPage, sig)},
        {"no signature: the host's bytes", ffSig, hostPage, built(hostPage, Bytes(hostPage.begin(), hostPage.begin() + 32))},
        {"nothing to move: as supplied", ffSig, erasedHead, erasedHead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.SetData("SIGNATURE", c.signature.data(), c.signature.size());
        const size_t live = host.Memory().LiveCount();
        ASSERT_NE(Start(ID, Imx(kThree, {{"ChipID-Programming", 1}, {"ChipID-Sector", 1000}})), nullptr);
        EXPECT_TRUE(host.SectorSelectedGet(1, 1000));
        EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
        host.SetOperation(3);
        bbm::ImageWindow w = Window(1);
        const Bytes fcb = FcbPage();
        std::copy(fcb.begin(), fcb.end(), w.bytes.begin());
        Page(w, 0, 0);
        bbm::ImageWindow cw(PAGE_BYTES, 1000 * BLOCK_BYTES);
        std::copy(c.page.begin(), c.page.end(), cw.bytes.begin());
        cw.info.start_blk = 1000;
        cw.info.num_blks = 1;
        const HandedPage p = Page(cw, 1000, 0);
        EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(p.Bytes(d), c.want) << "DUT " << d;
        // The block's other pages take the host's page as it is.
        EXPECT_EQ(Page(cw, 1000, 1).Bytes(0), c.page);
        scheme->DeleteObj();
        scheme = nullptr;
        // The host's copy of the signature stays the host's: only it is left.
        EXPECT_EQ(host.Memory().LiveCount(), live + 1);
        host.RemoveSetting("SIGNATURE");
    }
}

// Mends around the chip-ID page: never left out silently, never on a block off the device, and
// the host's window for it one page of one block.
TEST_F(Imx28, ChipIdPageRefusals)
{
    ASSERT_NE(Start(ID, Imx(kThree, {{"ChipID-Programming", 1}, {"ChipID-Sector", 1000}})), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    bbm::ImageWindow cw(PAGE_BYTES, 1000 * BLOCK_BYTES);
    cw.info.num_blks = 1;
    // A blank check asks too: no FCB has passed, and nothing is raised.
    host.SetOperation(4);
    EXPECT_EQ(Page(cw, 1000, 0).data[0], cw.bytes.data());
    host.SetOperation(3);
    sim::HostError e = RaisedBy([&] { Page(cw, 1000, 0); });
    EXPECT_EQ(e.code, 552u) << e.text;
    EXPECT_EQ(e.message, "FCB checksum of block 0 page 0 not matched before the chip-ID page");
    EXPECT_TRUE(EventHas("CHIP-ID - blk: 1000 not built: block 0 page 0 has not passed its FCB checksum"));

    bbm::ImageWindow two(2 * PAGE_BYTES, 1000 * BLOCK_BYTES);
    two.info.num_blks = 1;
    e = RaisedBy([&] { Page(two, 1000, 0); });
    EXPECT_EQ(e.code, 32u) << e.text;
    EXPECT_EQ(e.message, "assert failed: img_page_sz <= m_page_sz_bytes");
    cw.info.num_blks = 2;
    e = RaisedBy([&] { Page(cw, 1000, 0); });
    EXPECT_EQ(e.code, 32u) << e.text;
    EXPECT_EQ(e.message, "assert failed: img_page_info.num_sectors == 1");
}

// The DBBT read back: the candidate pages named, a socket's header and list taken over, and
// the sockets without a usable DBBT failed as fresh devices among programmed ones.
struct Imx28ReadBack : Imx28 {
    std::vector<u16> words[4];
    u16* pages[4];

    void Feed(int index, const std::vector<Bytes>& perDut)
    {
        for (int d = 0; d < 4; d++) {
            words[d].assign(perDut[d].begin(), perDut[d].end());
            pages[d] = words[d].data();
        }
        EXPECT_TRUE(scheme->BB_TableAnalyzeResult(index, pages));
    }
    void SetUp() override
    {
        Imx28::SetUp();
        ASSERT_NE(Start(ID, Imx(kThree)), nullptr);
        EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
        EXPECT_EQ(scheme->BB_TableGetNumPages(), 25);
        scheme->BB_InitialHandleBBMark();
    }
};

TEST_F(Imx28ReadBack, PagesNamed)
{
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < 26; i++) {
        int block = -1, page = -1;
        if (scheme->BB_TableQueryPage(i, block, page))
            got.push_back({block, page});
    }
    const std::vector<std::pair<int, int>> want = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 4}, {5, 0}, {5, 1},
                                                   {5, 2}, {6, 3}, {6, 4}, {6, 0}, {6, 1}, {7, 2}, {7, 3},
                                                   {7, 4}, {7, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {9, 0},
                                                   {9, 1}, {9, 2}, {9, 3}, {10, 4}};
    EXPECT_EQ(got, want);
}

TEST_F(Imx28ReadBack, HeadersAndListsTakenOver)
{
    const Bytes erased(PAGE_BYTES, 0xFF);
    // DUT 0: three bad blocks; DUT 1: none; DUT 2: an entry past the device; DUT 3: fresh.
    Bytes pastDevice = ListPage({7, 1024});
    Feed(0, {HeaderPage(3), HeaderPage(0), HeaderPage(2), erased});
    Feed(1, {erased, erased, erased, erased});
    Feed(4, {ListPage({5, 300, 1023}), ListPage({}), pastDevice, erased});
    Feed(9, {ListPage({6}), erased, erased, erased}); // a later list is not taken again
    std::vector<u8> info(1024, 0);
    EXPECT_TRUE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_EQ(info[5], 0x01);
    EXPECT_EQ(info[300], 0x01);
    EXPECT_EQ(info[1023], 0x01);
    EXPECT_EQ(info[6], 0x00);
    EXPECT_EQ(info[7], 0x00);
    EXPECT_EQ(std::count(info.begin(), info.end(), 0), 1021);
    EXPECT_EQ(FailureReports(), (std::vector<std::pair<int, int>>{{6, 0x04}, {6, 0x08}}));
    for (const sim::FailureReport& r : host.Failures()) {
        EXPECT_EQ(r.address, 0x4242u);
        EXPECT_EQ(r.data, 1u);
    }
    EXPECT_TRUE(EventHas("Fresh and Reprogram devices are mixed  skt:2 badDUT:4 2")) << host.EventText();
    EXPECT_TRUE(EventHas("Fresh and Reprogram devices are mixed  skt:1 badDUT:8 2")) << host.EventText();
    EXPECT_TRUE(EventHas("DBBT-Table found in Dut: 4  indx: 4  BB Count: 3")) << host.EventText();
}

TEST_F(Imx28ReadBack, NoDbbtAnywhereFallsBackToTheMarks)
{
    const Bytes erased(PAGE_BYTES, 0xFF);
    Bytes huge = HeaderPage(0);
    PutLe32(huge, 22, 127); // more entries than a list page holds
    for (int i = 0; i < 25; i++)
        Feed(i, {erased, huge, erased, erased});
    std::vector<u8> info(1024, 0);
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
    EXPECT_FALSE(scheme->BB_GetBadBlockInfo(nullptr));
    EXPECT_TRUE(host.Failures().empty());
}

TEST_F(Imx28, Refusals)
{
    const struct {
        const char* name;
        Settings settings;
        u32 pageWords, spareWords;
        std::string message;
        bool withTemplate;
    } cases[] = {
        {"no settings", {}, 2048, 64, "Missing parameter: QMP Partition 1 Start", true},
        {"end past the device", Imx({{0, 1025, 10}}), 2048, 64, "Partition End Address exceeds device size.", true},
        {"end before start", Imx({{0, 9, 8}, {30, 20, 1}}), 2048, 64, "Partition Start address exceeds end address.",
         true},
        {"length past the size", Imx({{0, 9, 11}}), 2048, 64, "Partition length exceeds partition size.", true},
        {"overlap", Imx({{0, 9, 8}, {9, 19, 1}}), 2048, 64, "Partition overlap.", true},
        {"a used partition behind an unused one", Imx({{0, 9, 8}, {NO_BLOCK, NO_BLOCK, NO_BLOCK}, {20, 29, 1}}), 2048,
         64, "Partition overlap.", true},
        {"no template", Imx(kThree, kDbbt), 2048, 64, "ImageBufGet failed", false},
        {"template without its signature", Imx(kThree, kDbbt + Settings{{"iMX FCB Copies", 3}}), 2048, 64,
         "Image: DBBT signature incorrect", true},
        {"chip-ID block off the device", Imx(kThree, {{"ChipID-Programming", 1}}), 2048, 64,
         Unexpected("ChipID-Sector"), true},
        {"chip-ID block in the boot area", Imx(kThree, {{"ChipID-Programming", 1}, {"ChipID-Sector", 7}}), 2048, 64,
         Unexpected("ChipID-Sector"), true},
        {"last partition past the table", Imx(kThree, {{"iMX DBBT last partition included in DBBT", 17}}), 2048, 64,
         Unexpected("iMX DBBT last partition included in DBBT"), true},
        {"small pages", Imx(kThree), 512, 16,
         "IMX28 BBT needs pages of two or more 512-byte chunks with room for 10 metadata bytes and 13 code bytes a "
         "chunk",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withTemplate)
            TemplateImage();
        else
            host.SetImage({});
        const sim::HostError e = InitializeRefusal(ID, c.settings, c.pageWords, c.spareWords);
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        EXPECT_EQ(e.message, c.message);
    }
}

TEST_F(Imx28, PartitionEndAtTheDeviceAndBlocksPastItAreErrors)
{
    ASSERT_NE(Start(ID, Imx({{0, 9, 8}, {10, 1024, 8}})), nullptr);
    sim::HostError e = RaisedBy([&] { PowerUpReports(scheme, std::vector<BlockList>(4).data()); });
    EXPECT_EQ(e.code, 32u) << e.text;
    EXPECT_EQ(e.message, "assert failed: endPart<m_dev_blocks");
    e = RaisedBy([&] {
        u32 phys[4];
        scheme->BlockNumTranslate(1024, phys);
    });
    EXPECT_EQ(e.code, 552u) << e.text;
    EXPECT_EQ(e.message, "Wrong Block # Passed In");
}

TEST_F(Imx28, AllocationsRefused)
{
    TemplateImage();
    AllocationFailuresRefused(ID, Imx(kThree, kDbbt), "Malloc is not successful.");
}

} // namespace
} // namespace bbt
