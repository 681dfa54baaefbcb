// Scheme 183 "Skip in Partitions with Table" on a geometry its layout fits (4096 blocks of 64
// pages of 4096 + 128 bytes): the pair skip over partition 0, the table partition and the free
// region, the loss and usable counts, the table pages each socket gets with their codes, and
// what it refuses, this device among them.
#include "BchLayoutPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Skip_Partition_Table.h"
#include "support/ByteOrder.h"

namespace skiptest {
namespace {

using bbt::HandedPage;

const u32 ID = 183;
const char kFile[] = "BBMgr_Skip_Partition_Table.cpp";
const u32 BLOCKS = 4096;
const u32 MAIN = 4096, SPARE = 128, TABLE_PAGE = MAIN + SPARE;
// The defaults: table partition from 64, 3776 long, data from 112, 208 free blocks.
const u32 T = 64, D = 112, F = 208;

// The place of logical block l on a socket with these bad blocks: the pairs run from `first`
// two by two, a pair with a bad block left out, and l takes its half of the (l - first) / 2-th
// good pair; a place past the device is none.
u32 PairPlace(const std::set<u32>& bad, u32 first, u32 l)
{
    u32 pair = first, good = 0;
    for (;; pair += 2) {
        if (pair >= BLOCKS)
            return NO_BLOCK;
        if (bad.count(pair) || bad.count(pair + 1))
            continue;
        if (good++ == (l - first) / 2)
            break;
    }
    const u32 b = pair + (l - first) % 2;
    return b < BLOCKS ? b : NO_BLOCK;
}

struct PairTableRig : SkipRig {
    u32 pagesPerBlock = 64;

    BadBlockMgr::BB_SCHEME_PARAMS TableParams()
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(BLOCKS, 200, MAIN, SPARE);
        p.dev_blocks = BLOCKS;
        p.pages_per_blk = pagesPerBlock;
        return p;
    }
    BadBlockMgr* StartTable(const Settings& s = {})
    {
        host.SetSelectionSize(BLOCKS);
        host.BeginJob();
        host.SelectRange(1, 0, BLOCKS, true);
        return Start(ID, s, TableParams());
    }
    u32 Place(int d, u32 l)
    {
        u32 phys[4] = {1, 2, 3, 4};
        scheme->BlockNumTranslate(l, phys);
        return phys[d];
    }
    bbm::ImageWindow TableWindow(u32 blocks)
    {
        return bbm::ImageWindow(blocks * pagesPerBlock * TABLE_PAGE, 0);
    }
    static Bytes ImageOf(bbm::ImageWindow& w, u32 block, u32 page, u32 pages = 64)
    {
        const u8* p = w.At((static_cast<u64>(block) * pages + page) * TABLE_PAGE);
        return Bytes(p, p + TABLE_PAGE);
    }
};

struct PairCase {
    const char* name;
    Settings settings;
    BlockList bad[4];
    u8 rejected;
    std::vector<std::string> lines;
    u32 loss[4];
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

struct PairSkip : PairTableRig, ::testing::WithParamInterface<PairCase> {};

TEST_P(PairSkip, PlacesPairsAndCountsTheLoss)
{
    const PairCase& c = GetParam();
    host.ClearEventLog();
    ASSERT_NE(StartTable(c.settings), nullptr);
    u32 tableStart = T, free = F;
    for (const auto& s : c.settings) {
        if (s.first == "SPWT:Table Partition Start Block")
            tableStart = s.second;
        if (s.first == "SPWT:Free Block Numer")
            free = s.second;
    }
    // Partition 0 is mapped but not programmed.
    for (u32 b = 0; b < BLOCKS; b++)
        ASSERT_EQ(host.SectorSelectedGet(1, b), b >= tableStart) << "block " << b;
    EXPECT_EQ(scheme->NumBlocksProgGet(), BLOCKS - free);
    EXPECT_EQ(PowerUpReports(scheme, c.bad), false);
    EXPECT_EQ(FailedDuts(), c.rejected);
    std::vector<std::string> lines;
    for (const std::string& l : SchemeLines())
        if (l.rfind("Partition ", 0) != 0) // the two lines on the partitions
            lines.push_back(l);
    EXPECT_EQ(lines, c.lines);

    bbm::ImageWindow w = TableWindow(tableStart + 1);
    const HandedPage table = Page(w, tableStart, 0);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::set<u32> bad(c.bad[d].begin(), c.bad[d].end());
        for (u32 l = 0; l < BLOCKS; l++) {
            const u32 first = l < tableStart ? 0 : tableStart;
            u32 want = PairPlace(bad, first, l);
            // The free region's pairs end at the first that runs past the device.
            if (l >= BLOCKS - free && (c.rejected & (1u << d)))
                want = NO_BLOCK;
            ASSERT_EQ(Place(d, l), want) << "logical " << l;
        }
        EXPECT_EQ(GetLe32(table.data[d] + 3288), c.loss[d]);
        EXPECT_EQ(GetLe32(table.data[d] + 3284), BLOCKS - tableStart - c.loss[d]);
    }
}

const char kShort[] = "Not enough blocks in partition 1 on DUT%d \n";
std::string ShortLine(int socket)
{
    char text[80];
    std::snprintf(text, sizeof text, kShort, socket);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    SkipPartitionTable, PairSkip,
    ::testing::Values(
        PairCase{"NoBadBlocks", {}, {}, 0, {}, {0, 0, 0, 0}},
        // Bad blocks 12 and 13 are one pair, left out with both its entries; 12 and 15 two.
        PairCase{"PairsInPartition0", {}, {{12, 13, 40}, {12, 15}, {}, {}}, 0, {}, {0, 0, 0, 0}},
        // 200 and 201 are one even pair (2 blocks lost), 201 and 202 two (4).
        PairCase{"PairsInTheTablePartition", {}, {{200, 201}, {201, 202}, {64, 3887, 3888}, {4095}}, 0, {}, {2, 4, 6, 2}},
        // Two free blocks and a table partition to them: one bad pair fits, two do not.
        PairCase{"ASocketShortOfPairs",
                 {{"SPWT:Free Block Numer", 2}, {"SPWT:Table Partition Block Number", 4030}},
                 {{}, {}, {1000}, {1000, 2000}},
                 0x8,
                 {ShortLine(1)},
                 {0, 0, 2, 4}}),
    [](const ::testing::TestParamInfo<PairCase>& i) { return std::string(i.param.name); });

// The fields of a table page: per socket, its pairs' places, its counts and each sector's
// code over the sector and its first three spare bytes; every other byte the image's.
TEST_F(PairTableRig, TablePagesRecordEachSocketsPairs)
{
    ASSERT_NE(StartTable(), nullptr);
    const BlockList bad[4] = {{}, {64, 500}, {113, 200, 201}, {3000}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = TableWindow(T + 9);
    const u32 block = T + 3, evenPage = 6;
    for (u32 page : {evenPage, evenPage + 1}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const HandedPage h = Page(w, block, page);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        const Bytes image = ImageOf(w, block, page);
        // Table pair 1, page pair 3: the data partition's blocks from D + 16 (32 + 3).
        const u32 dataFirst = D + 16 * (1 * 32 + 3);
        for (int d = 0; d < 4; d++) {
            SCOPED_TRACE("DUT " + std::to_string(d));
            const std::set<u32> set(bad[d].begin(), bad[d].end());
            Bytes want = image;
            auto entry = [&](u32 at, u32 logical) {
                const u32 place = PairPlace(set, logical < T ? 0 : T, logical);
                PutLe(want, at, place & 0xFFFF);
            };
            std::vector<u32> sectors;
            if (page % 2 == 0) {
                for (u32 n = 0; n < 24; n++)
                    entry(12 + 4 * n, 64 + 2 * n);
                for (u32 n = 0; n < 8; n++)
                    entry(1208 + 4 * n, dataFirst + 2 * n);
                entry(1804, block & ~1u);
                u32 loss = 0;
                for (u32 b : bad[d])
                    loss += b >= T ? 2 : 0;
                if (d == 2)
                    loss -= 2; // 200 and 201 are one pair
                PutLe(want, 3284, BLOCKS - T - loss);
                PutLe(want, 3288, loss);
                sectors = {0, 2, 3, 6};
            } else {
                for (u32 n = 0; n < 8; n++)
                    entry(16 + 4 * n, dataFirst + 2 * n);
                sectors = {0};
            }
            for (u32 s : sectors) {
                Bytes message(want.begin() + 512 * s, want.begin() + 512 * (s + 1));
                message.insert(message.end(), want.begin() + MAIN + 16 * s, want.begin() + MAIN + 16 * s + 3);
                const Bytes ecc = TableEcc(message);
                std::copy(ecc.begin(), ecc.end(), want.begin() + MAIN + 16 * s + 3);
            }
            EXPECT_EQ(h.Bytes(d, TABLE_PAGE), want);
        }
        // Reading takes the image position, no field put in.
        u8* read = nullptr;
        scheme->PageDataGetRead(block, page, read, w.info);
        EXPECT_EQ(read, w.At((static_cast<u64>(block) * 64 + page) * TABLE_PAGE));
    }
    // Blocks outside the table blocks are the image's, for all sockets at once.
    for (u32 b : {T - 1, T + 8}) {
        const HandedPage h = Page(w, b, 0);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(h.data[0], w.At(static_cast<u64>(b) * 64 * TABLE_PAGE));
    }
}

// With 128 pages a block, the last table pair is rebuilt on pages 0 to 87 only, page 86 its
// free list with every sector coded.
TEST_F(PairTableRig, TheLastTablePairCarriesTheFreeList)
{
    pagesPerBlock = 128;
    ASSERT_NE(StartTable(), nullptr);
    const BlockList bad[4] = {{}, {}, {3900}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    bbm::ImageWindow w = TableWindow(T + 8);
    const HandedPage freeList = Page(w, T + 6, 86);
    ASSERT_EQ(freeList.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    const Bytes image = ImageOf(w, T + 6, 86, 128);
    for (int d : {0, 2}) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::set<u32> set(bad[d].begin(), bad[d].end());
        const u32 pairs = d == 2 ? 103 : 104;
        EXPECT_EQ(GetLe32(freeList.data[d] + 2256), pairs);
        for (u32 n = 0; n < pairs; n++)
            EXPECT_EQ(GetLe32(freeList.data[d] + 2260 + 4 * n), PairPlace(set, T, BLOCKS - F + 2 * n)) << n;
        // The list ends where the image's bytes go on.
        const u32 end = 2260 + 4 * pairs;
        EXPECT_TRUE(std::equal(freeList.data[d] + end, freeList.data[d] + end + 64, image.begin() + end));
        for (u32 s = 0; s < 8; s++) {
            Bytes message(freeList.data[d] + 512 * s, freeList.data[d] + 512 * (s + 1));
            message.insert(message.end(), freeList.data[d] + MAIN + 16 * s, freeList.data[d] + MAIN + 16 * s + 3);
            EXPECT_EQ(Bytes(freeList.data[d] + MAIN + 16 * s + 3, freeList.data[d] + MAIN + 16 * s + 16), TableEcc(message))
                << "sector " << s;
        }
    }
    EXPECT_EQ(Page(w, T + 6, 87).mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (u32 page : {88u, 127u}) {
        const HandedPage h = Page(w, T + 7, page);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(h.data[0], w.At((static_cast<u64>(T + 7) * 128 + page) * TABLE_PAGE));
    }
}

// The fields take image bytes that must be erased while programming.
TEST_F(PairTableRig, ImageDataUnderAFieldIsRefused)
{
    ASSERT_NE(StartTable(), nullptr);
    const BlockList none[4];
    EXPECT_FALSE(PowerUpReports(scheme, none));
    host.SetOperation(3);
    bbm::ImageWindow w = TableWindow(T + 1);
    const sim::HostError e = RaisedBy([&] { Page(w, T, 0); });
    EXPECT_EQ(e.code, 41u);
    EXPECT_EQ(e.message, "Image block 64 page 0 holds data where the pair table goes");
}

struct TableRefusal {
    const char* name;
    u32 blocks, mainBytes, spareBytes;
    Settings settings;
    std::string message;
};
void PrintTo(const TableRefusal& c, std::ostream* os) { *os << c.name; }

struct TableRefused : PairTableRig, ::testing::WithParamInterface<TableRefusal> {};

TEST_P(TableRefused, AtInitialize)
{
    const TableRefusal& c = GetParam();
    Apply(c.settings);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(c.blocks, 20, c.mainBytes, c.spareBytes);
    p.dev_blocks = c.blocks;
    host.SetSelectionSize(c.blocks);
    scheme = Build(ID, p);
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    SkipPartitionTable, TableRefused,
    ::testing::Values(
        TableRefusal{"ThisDevice", 1024, 2048, 64, {},
                     "Skip in Partitions with Table needs pages of at least 4096 main and 128 spare bytes and 112 "
                     "blocks, not 2048 + 64 bytes and 1024 blocks"},
        TableRefusal{"TheDefaultsOnAThousandBlocks", 1024, 4096, 128, {},
                     "Unexpected setting for SPWT:Table Partition Block Number"},
        TableRefusal{"DataEntriesPastTheDevice", BLOCKS, 4096, 128, {{"SPWT:Data Partition Start Block", 2100}},
                     "Unexpected setting for SPWT:Data Partition Start Block"},
        TableRefusal{"AFreeListLongerThanThePage", BLOCKS, 4096, 128, {{"SPWT:Free Block Numer", 1000}},
                     "Unexpected setting for SPWT:Free Block Numer"},
        TableRefusal{"TableBlocksInTheFreeRegion", BLOCKS, 4096, 128,
                     {{"SPWT:Table Partition Start Block", 3881}, {"SPWT:Table Partition Block Number", 0}},
                     "Unexpected setting for SPWT:Table Partition Start Block"}),
    [](const ::testing::TestParamInfo<TableRefusal>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skiptest
