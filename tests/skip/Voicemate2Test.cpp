// Schemes 51 and 65 "Voicemate2": refused on this device; on a device of 2048 blocks of four
// pages (2440 for five language groups) their management pages, regions, language groups and
// rewritten address tables, the parity code's vectors, the work space and the image blocks
// that find no block.
#include "SkipRig.h"

#include "skip/BBMgr_Voicemate2.h"
#include "skip/BBMgr_Voicemate2_1.h"
#include "support/ByteOrder.h"

namespace skiptest {
namespace {

const char kCount[] = "Voicemate2 - language cnt";
const u32 PAGES4 = 4;
const u32 E = 2048 * PAGES4;       // an address's unit: a block's main bytes
const u32 B = PAGE_BYTES * PAGES4; // a block with its spare areas
typedef BBMgr_Voicemate2Layout Layout;

struct VmRig : SkipRig {
    // Scheme `id` on `blocks` device blocks of four pages, with an image of `imageBlocks`
    // blocks (each byte i * 7 + 3 of its own, the address tables erased, then the given
    // edits), built and initialised.
    Layout* StartOn(u32 id, u32 blocks, u32 imageBlocks, const std::function<void(std::vector<u8>&)>& edit = nullptr,
                    u32 count = 3)
    {
        host.SetBlockBytes(B);
        std::vector<u8> image(static_cast<size_t>(imageBlocks) * B);
        for (size_t i = 0; i < image.size(); i++)
            image[i] = static_cast<u8>(i * 7 + 3);
        const u32 base = id == 51 ? blocks - 1524 : blocks - 398 * count;
        std::vector<u32> tables = id == 51 ? std::vector<u32>{79} : std::vector<u32>{80, 84};
        for (u32 g = 0; g < count; g++)
            for (u32 k : {0u, 1u, 68u})
                tables.push_back(base + 398 * g + k);
        for (u32 t : tables)
            if (t < imageBlocks)
                std::fill(image.begin() + static_cast<size_t>(t) * B, image.begin() + static_cast<size_t>(t + 1) * B, 0xFF);
        if (edit)
            edit(image);
        host.SetImage(image);
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(blocks, 20);
        p.dev_blocks = blocks;
        p.pages_per_blk = PAGES4;
        scheme = Build(id, p);
        if (!scheme)
            return nullptr;
        scheme->Initialize();
        WindowOpen();
        return dynamic_cast<Layout*>(scheme);
    }

    static void PutAddress(std::vector<u8>& image, u32 block, u32 offset, u32 address)
    {
        PutBe32(&image[static_cast<size_t>(block) * B + offset], address);
    }

    // DUT d's page of logical block `block` as the scheme hands it out.
    std::vector<u8> Handed(u32 block, u32 page, int d)
    {
        Page(block, page);
        return std::vector<u8>(data[d], data[d] + PAGE_BYTES);
    }

    static u32 Entry(const std::vector<u8>& page, u32 k) { return GetBe32(&page[Layout::EntryAt(k)]); }

    // The open window's image page of this four-page geometry.
    u8* ImageAt(u32 block, u32 page) const { return window.beg_data_p + static_cast<size_t>(block) * B + page * PAGE_BYTES; }
};

TEST_F(VmRig, ParityCodeVectors)
{
    const u8 four[4] = {0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(Layout::tools_calculate_ecc(four, 4), 0x0015000Au);
    std::vector<u8> bytes(128, 0);
    bytes[0] = 0x01;
    EXPECT_EQ(Layout::tools_calculate_ecc(bytes.data(), 128), 0x00151555u);
    std::fill(bytes.begin(), bytes.end(), 0xFF);
    EXPECT_EQ(Layout::tools_calculate_ecc(bytes.data(), 128), 0u);
}

// The mend: the layout does not fit this device, and says what it needs.
TEST_F(VmRig, RefusedOnThisDeviceAndForABadLanguageCount)
{
    const struct {
        const char* name;
        u32 id;
        bool count; // "Voicemate2 - language cnt" given
        u32 value;
        std::string message;
    } cases[] = {
        {"51", 51, false, 0, "Voicemate2 needs a device of at least 2037 blocks (1024 here) and pages of 336 bytes (2112 here)"},
        {"65 with four groups", 65, true, 4, "Voicemate2 needs a device of at least 2041 blocks (1024 here) and pages of 336 bytes (2112 here)"},
        {"65 with three groups", 65, true, 3, "Parameter out of range: Voicemate2 - language cnt "},
        {"65 with six groups", 65, true, 6, "Parameter out of range: Voicemate2 - language cnt "},
        {"65 without its count", 65, false, 0, "Missing parameter: Voicemate2 - language cnt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.count)
            host.SetValue(kCount, c.value);
        else
            host.RemoveSetting(kCount);
        scheme = Build(c.id, Params());
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u) << e.text;
        EXPECT_EQ(e.message, c.message);
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(VmRig, ASmallWorkSpaceIsError545)
{
    host.SetWorkSpaceSize(99 * B);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(2048, 20);
    p.dev_blocks = 2048;
    p.pages_per_blk = PAGES4;
    scheme = Build(51, p);
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    ExpectError(e, 545, e.line, "BBMgr_Voicemate2.cpp", "Work Space not large enough, check Database !!!");
}

// Scheme 51 on 2048 blocks: groups at 524, 922, 1320, the tail from 1718.
struct Vm51Row {
    const char* name;
    BlockList bad;              // DUT 1's
    std::vector<std::pair<u32, u32>> entries; // entry -> block
    std::vector<std::pair<u32, u32>> places;  // logical -> DUT 1's block
};
BBT_ROW_NAMED(Vm51Row)

struct Vm51 : VmRig, ::testing::WithParamInterface<Vm51Row> {};

TEST_P(Vm51, ManagementPageAndPlaces)
{
    const Vm51Row& r = GetParam();
    ASSERT_NE(StartOn(51, 2048, 70), nullptr);
    const BlockList lists[4] = {{}, r.bad, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    const std::vector<u8> page = Handed(0, 0, 1);
    EXPECT_EQ(std::string(page.begin(), page.begin() + 10), "Voicemate2");
    for (const auto& e : r.entries)
        EXPECT_EQ(Entry(page, e.first), e.second * E) << "entry " << e.first;
    for (size_t i = 0; i < r.bad.size(); i++)
        EXPECT_EQ(Entry(page, 200 + static_cast<u32>(i)), r.bad[i] * E);
    EXPECT_EQ(GetBe32(&page[256 + 4 * r.bad.size()]), 0xFFFFFFFFu);
    // Each code covers its 128 bytes as they stood with the code's bytes erased.
    for (u32 half = 0; half < 2; half++) {
        std::vector<u8> covered(page.begin() + 128 * half, page.begin() + 128 * half + 128);
        std::fill(covered.begin() + 124, covered.end(), 0xFF);
        EXPECT_EQ(GetBe32(&page[124 + 128 * half]), Layout::tools_calculate_ecc(covered.data(), 128)) << half;
    }
    EXPECT_EQ(Handed(65, 0, 1), page) << "block 65's page 0 carries it too";
    for (const auto& p : r.places) {
        u32 phys[4];
        scheme->BlockNumTranslate(p.first, phys);
        EXPECT_EQ(phys[1], p.second) << "logical " << p.first;
    }
}

const u32 NB = bbm::NO_BLOCK;

INSTANTIATE_TEST_SUITE_P(
    Voicemate2, Vm51,
    ::testing::Values(
        // Every region at its nominal blocks.
        Vm51Row{"NoBadBlocks", {},
                {{0, 1}, {1, 65}, {2, 65}, {3, 67}, {4, 67}, {14, 77}, {15, 79}, {16, 79}, {17, 82}, {18, 82}, {19, 193},
                 {20, 193}, {21, 449}, {22, 449}, {23, 513}, {24, 1718}, {25, 2048}, {100, 524}, {101, 526}, {102, 592},
                 {103, 592}, {104, 593}, {105, 922}, {106, 922}, {111, 1320}, {112, 1320}, {113, 1322}, {117, 1718}},
                {{0, 0}, {64, 64}, {65, 65}, {66, 66}, {78, 78}, {79, 79}, {81, 81}, {82, NB}, {191, NB}, {192, 192},
                 {193, 193}, {512, 512}, {523, 523}, {524, 524}, {528, 528}, {592, 592}, {921, 921}, {1718, 1718}, {2047, 2047}}},
        Vm51Row{"Block65Bad", {65}, {{2, 66}, {3, 68}, {4, 68}, {5, 70}, {16, 80}},
                {{65, 66}, {66, 67}, {67, 68}, {79, 80}, {81, 82}}},
        Vm51Row{"Blocks65And66Bad", {65, 66}, {{2, 67}, {3, 69}}, {{65, 67}, {66, 68}}},
        // Three bad blocks among 1-60: logical 61 lands on 64, 62-64 find no room.
        Vm51Row{"ClampedAt64", {3, 20, 40}, {{0, 1}}, {{60, 63}, {61, 64}, {62, NB}, {64, NB}, {65, 65}}},
        // Bad blocks in group 0: region A past them, the data area and the 330 area skip.
        Vm51Row{"GroupBadBlocks", {525, 600}, {{100, 526}, {101, 528}, {103, 592}, {104, 593}},
                {{524, 526}, {525, 527}, {526, 528}, {528, 530}, {591, NB}, {592, 592}, {600, 601}, {921, NB}}},
        Vm51Row{"TailSkips", {1800}, {{24, 1718}}, {{1799, 1799}, {1800, 1801}, {2046, 2047}}}),
    bbt::RowName<Vm51Row>);

// Scheme 65 with four groups on 2048 blocks (base 456) and five on 2440 (base 450).
TEST_F(VmRig, Scheme65EntriesAndPlaces)
{
    const struct {
        u32 count, blocks;
        BlockList bad;
        std::vector<std::pair<u32, u32>> entries;
        std::vector<std::pair<u32, u32>> places;
    } cases[] = {
        {4, 2048, {}, {{0, 1}, {1, 65}, {2, 65}, {3, 66}, {4, 68}, {15, 78}, {16, 80}, {17, 80}, {18, 84}, {19, 84}, {20, 88}, {21, 88},
                       {22, 129}, {23, 129}, {24, 385}, {25, 385}, {26, 449}, {100, 456}, {118, 1650}},
         {{65, 65}, {66, 66}, {79, 79}, {80, 80}, {87, 87}, {88, NB}, {127, NB}, {128, 128}, {455, 455}, {456, 456}, {2047, 2047}}},
        {5, 2440, {65, 81}, {{2, 66}, {3, 67}, {4, 69}, {17, 82}, {19, 86}, {100, 450}, {124, 2042}},
         {{65, 66}, {66, 67}, {80, 82}, {84, 86}, {449, 449}, {450, 450}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        host.SetValue(kCount, c.count);
        host.SetWorkSpaceSize((20 + 30 * c.count) * B);
        ASSERT_NE(StartOn(65, c.blocks, 2, nullptr, c.count), nullptr);
        const BlockList lists[4] = {c.bad, {}, {}, {}};
        EXPECT_FALSE(PowerUpReports(scheme, lists));
        const std::vector<u8> page = Handed(0, 0, 0);
        for (const auto& e : c.entries)
            EXPECT_EQ(Entry(page, e.first), e.second * E) << "entry " << e.first;
        for (const auto& p : c.places) {
            u32 phys[4];
            scheme->BlockNumTranslate(p.first, phys);
            EXPECT_EQ(phys[0], p.second) << "logical " << p.first;
        }
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// Group 0's block 0 (image block 524) holds addresses: one into the data area (block 530),
// none (0xFFFFFFFF), one into the 330 area (block 700); block 79 one into the three-block
// region's last block (81). DUT 2 has bad blocks 528 and 79.
TEST_F(VmRig, AddressTablesRewrittenPerSocket)
{
    ASSERT_NE(StartOn(51, 2048, 930,
                      [](std::vector<u8>& image) {
                          PutAddress(image, 524, 0, 530 * E + 16);
                          PutAddress(image, 524, 8, 700 * E + 4);
                          PutAddress(image, 524, B - 4, 524 * E); // the spare bytes are walked too
                          PutAddress(image, 79, 12, 81 * E + 100);
                      }),
              nullptr);
    const BlockList lists[4] = {{}, {}, {79, 528}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    // DUT 2: region A at 524 (good), B at 526; 530 is c = 6 -> 531; 700 -> 700 (no bad block in
    // 592..700); the three-block region at 80, so its last block is 82.
    const std::vector<u8> table2 = Handed(524, 0, 2), codes2 = Handed(526, 0, 2);
    EXPECT_EQ(GetBe32(&table2[0]), 531 * E + 16);
    EXPECT_EQ(GetBe32(&codes2[0]), Layout::tools_calculate_ecc(&table2[0], 4));
    EXPECT_EQ(GetBe32(&table2[4]), 0xFFFFFFFFu);
    EXPECT_EQ(GetBe32(&table2[8]), 700 * E + 4);
    EXPECT_EQ(Handed(526, 0, 2)[8], Handed(526, 0, 0)[8]) << "an address that does not move keeps its code bytes";
    EXPECT_EQ(Handed(524, 0, 0), Handed(524, 0, 3)) << "DUTs without bad blocks keep the image";
    const std::vector<u8> region2 = Handed(79, 0, 2), regionCodes2 = Handed(80, 0, 2);
    EXPECT_EQ(GetBe32(&region2[12]), 82 * E + 100);
    EXPECT_EQ(GetBe32(&regionCodes2[12]), Layout::tools_calculate_ecc(&region2[12], 4));
    EXPECT_EQ(GetBe32(&Handed(79, 0, 0)[12]), 81 * E + 100);
    // The pristine copy is kept: a power up without bad blocks gives the image back.
    const BlockList none[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, none));
    EXPECT_EQ(GetBe32(&Handed(524, 0, 2)[0]), 530 * E + 16);
}

TEST_F(VmRig, AnAddressPastTheDeviceIsError552)
{
    ASSERT_NE(StartOn(51, 2048, 1000, [](std::vector<u8>& image) { PutAddress(image, 922 + 68, 40, 2048 * E); }), nullptr);
    const BlockList none[4] = {};
    const sim::HostError e = RaisedBy([&] { PowerUpReports(scheme, none); });
    EXPECT_EQ(e.code, 552u) << e.text;
    EXPECT_EQ(e.message, "Voicemate2: the address table of image block 990 holds 0x01000000, past the device");
}

// Image blocks the layout finds no block for: a clamped one with data fails its socket alone,
// one of the blocks 82-191 with data ends the pass, erased ones are left out with a line.
TEST_F(VmRig, ImageBlocksWithoutABlock)
{
    auto erase = [](std::vector<u8>& image, u32 first, u32 last) {
        std::fill(image.begin() + static_cast<size_t>(first) * B, image.begin() + static_cast<size_t>(last + 1) * B, 0xFF);
    };
    // Blocks 0 and 65's pages 0 are the management pages'; 82-191 erased.
    auto prepare = [&](std::vector<u8>& image) {
        erase(image, 82, 191);
        std::fill(image.begin(), image.begin() + PAGE_BYTES, 0xFF);
        std::fill(image.begin() + static_cast<size_t>(65) * B, image.begin() + static_cast<size_t>(65) * B + PAGE_BYTES, 0xFF);
    };
    ASSERT_NE(StartOn(51, 2048, 200, prepare), nullptr);
    const BlockList lists[4] = {{}, {3, 20, 40}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    host.ClearEventLog();
    host.SetOperation(3);
    Page(1, 0);
    EXPECT_EQ(HostReports(), (Reports{{6, 0x02, 62u << 12, 1}}));
    const std::vector<std::string> lines = SchemeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Skt3: its Voicemate2 region has no block left for logical block 62");
    EXPECT_EQ(lines[1], "110 erased image blocks left out: the Voicemate2 layout has no block for them");
    scheme->DeleteObj();
    scheme = nullptr;

    ASSERT_NE(StartOn(51, 2048, 200,
                      [&](std::vector<u8>& image) {
                          prepare(image);
                          image[static_cast<size_t>(100) * B + 7] = 0x00;
                      }),
              nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    host.SetOperation(3);
    const sim::HostError e = RaisedBy([&] { Page(1, 0); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "Image block 100 holds data, but the Voicemate2 layout gives it no block");
}

TEST_F(VmRig, PagesHandedOut)
{
    ASSERT_NE(StartOn(51, 2048, 530,
                      [](std::vector<u8>& image) {
                          std::fill(image.begin() + static_cast<size_t>(82) * B, image.begin() + static_cast<size_t>(192) * B, 0xFF);
                      }),
              nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, std::vector<BlockList>(4).data()));
    Page(0, 1);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImageAt(0, 1));
    Page(524, 3); // a copied block: per socket, the copy's page
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_NE(data[0], data[1]);
    EXPECT_EQ(std::vector<u8>(data[1], data[1] + PAGE_BYTES), std::vector<u8>(ImageAt(524, 3), ImageAt(524, 3) + PAGE_BYTES));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 2048u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 2048u);
    EXPECT_TRUE(host.SectorSelectedGet(1, 65));
    // The management page takes page 0 of blocks 0 and 65: image data there is not dropped.
    host.SetOperation(3);
    const sim::HostError e = RaisedBy([&] { Page(65, 0); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "Image block 65 page 0 holds data where the management page goes");
}

} // namespace
} // namespace skiptest
