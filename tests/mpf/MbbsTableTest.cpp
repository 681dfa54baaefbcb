// Scheme 249's table read back at power up and written again: which chips' tables are taken,
// where the bad blocks then come from, and the page each socket gets for both copies, byte for
// byte, with its version. The host memory the scheme takes and returns.
#include "LayoutTable.h"
#include "MbbsTablePage.h"
#include "mpf/BBMgr_MBBS_MPF_BCH4.h"

#include "common/RigHelpers.h"

#include <map>

namespace mpf {
namespace {

using Bytes = std::vector<u8>;

struct Found {
    int index; // the candidate it is read at: block 1023 - index
    Bytes page;
};

struct ReadBack {
    std::string what;
    u32 initVersion;
    std::map<int, Found> tables; // per DUT; the other chips read erased pages
    BlockList marks[4];          // the makers' marks, read when the tables are not taken
    bool fromTables;             // the tables replace the makers' marks
    std::set<u32> bad[4];        // what each socket's new table names bad
    u8 version[4];
};

void PrintTo(const ReadBack& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

Bytes Table(bool main, const std::set<u32>& bad, u8 version)
{
    return mbbstable::Expected(main, bad, version);
}

// A table whose code no longer matches: it is read all the same.
Bytes Damaged(Bytes page)
{
    page[512] ^= 0x01;
    return page;
}

std::vector<ReadBack> ReadBacks()
{
    return {
        {"fresh chips give the makers' marks and version 0xFF",
         0,
         {},
         {{9}, {}, {20, 21}, {}},
         false,
         {{9}, {}, {20, 21}, {}},
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a table on every chip gives its bad blocks and its version plus one",
         0,
         {{0, {0, Table(true, {9, 700}, 7)}},
          {1, {0, Table(true, {}, 0xFF)}},
          {2, {1, Table(false, {30}, 0x41)}},
          {3, {0, Damaged(Table(true, {11}, 0))}}},
         {{600}, {}, {}, {}},
         true,
         {{9, 700}, {}, {30}, {11}},
         {8, 0x00, 0x42, 1}},
        {"tables on two chips among fresh ones are joined with the makers' marks",
         0,
         {{0, {0, Table(true, {5}, 3)}}, {1, {2, Table(true, {6}, 9)}}},
         {{9}, {}, {20}, {}},
         false,
         {{5, 9}, {6}, {20}, {}},
         {4, 10, 0xFF, 0xFF}},
        {"an init version is written on fresh and programmed chips alike",
         5,
         {{0, {0, Table(true, {5}, 3)}}},
         {{}, {7}, {}, {}},
         false,
         {{5}, {7}, {}, {}},
         {5, 5, 5, 5}},
    };
}

struct MbbsReadBack : MpfRig, ::testing::WithParamInterface<ReadBack> {};

TEST_P(MbbsReadBack, TablesTakenAndWrittenAgain)
{
    const ReadBack& c = GetParam();
    host.SetImage(std::vector<u8>(64 * 2112, 0x5A));
    ASSERT_NE(Start(249, Mbbs249({{0, 8, 8}, {8, 100, 50}}, 4, 1023, 4,
                                 {{"MBBS BCH4: BB-Table Init Version", c.initVersion}})),
              nullptr);
    scheme->BB_InitialHandleBBMark();
    const int count = scheme->BB_TableGetNumPages();
    ASSERT_EQ(count, 4);
    const std::vector<u16> erased(2112, 0xFF);
    for (int index = 0; index < count; index++) {
        int block = -1, page = -1;
        ASSERT_TRUE(scheme->BB_TableQueryPage(index, block, page));
        EXPECT_EQ(block, 1023 - index);
        EXPECT_EQ(page, 0);
        // On x8 the algorithm hands over one 16-bit value per page byte.
        std::vector<std::vector<u16>> held(4, erased);
        u16* p[4];
        for (int d = 0; d < 4; d++) {
            const auto it = c.tables.find(d);
            if (it != c.tables.end() && it->second.index == index)
                held[d].assign(it->second.page.begin(), it->second.page.end());
            p[d] = held[d].data();
        }
        if (!scheme->BB_TableAnalyzeResult(index, p))
            break;
    }
    int block = -1, page = -1;
    EXPECT_FALSE(scheme->BB_TableQueryPage(count, block, page));

    std::vector<u8> info(1024, 0xEE);
    ASSERT_EQ(scheme->BB_GetBadBlockInfo(info.data()), c.fromTables);
    BlockList lists[4];
    for (int d = 0; d < 4; d++) {
        if (!c.fromTables) {
            lists[d] = c.marks[d];
            continue;
        }
        for (u32 b = 0; b < 1024; b++)
            if (info[b] & (1u << d))
                lists[d].push_back(b);
        EXPECT_EQ(std::set<u32>(lists[d].begin(), lists[d].end()), c.bad[d]) << "DUT " << d;
    }
    ASSERT_FALSE(PowerUpReports(scheme, lists));
    EXPECT_EQ(FailedDuts(), 0);

    WindowOpen();
    for (int copy = 0; copy < 2; copy++) {
        Page(1023 - copy, 0);
        ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            SCOPED_TRACE("DUT " + std::to_string(d) + " copy " + std::to_string(copy));
            ASSERT_NE(data[d], nullptr);
            const Bytes want = Table(copy == 0, c.bad[d], c.version[d]);
            EXPECT_TRUE(Bytes(data[d], data[d] + 2112) == want);
        }
        // The copies' other pages stay erased.
        Page(1023 - copy, 1);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(data[d], nullptr);
    }
    // The image goes around every bad block the new table names.
    for (int d = 0; d < 4; d++) {
        const std::vector<u32> map = Map(d);
        for (u32 l = 8; l < 58; l++)
            EXPECT_EQ(c.bad[d].count(map[l]), 0u) << "DUT " << d << " logical " << l << " on " << map[l];
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
}

INSTANTIATE_TEST_SUITE_P(Mbbs249, MbbsReadBack, ::testing::ValuesIn(ReadBacks()),
                         [](const ::testing::TestParamInfo<ReadBack>& i) { return testcommon::TestName(i.param.what); });

struct MbbsTable : MpfRig {};

TEST_F(MbbsTable, AllocationFailuresRefused)
{
    AllocationFailuresRefused(249, Mbbs249({{0, 8, 8}, {8, 100, 50}}, 4, 1023, 4));
}

// A chip's table page as read and the page converted to the logical order and back.
TEST_F(MbbsTable, PageOrderRoundTrip)
{
    ASSERT_NE(Start(249, Mbbs249({{0, 8, 8}}, 4, 1023, 4)), nullptr);
    auto* s = static_cast<BBMgr_MBBS_MPF_BCH4*>(scheme);
    Bytes physical(2112), logical(2112), back(2112);
    for (u32 i = 0; i < 2112; i++)
        physical[i] = static_cast<u8>(i * 7 + i / 256);
    s->ConvertPhysicalPageToLogicPage(physical.data(), logical.data());
    // Sector 2's first table byte and the first byte of its code.
    EXPECT_EQ(logical[1024], physical[1040]);
    EXPECT_EQ(logical[2048 + 16], physical[1040 + 512]);
    EXPECT_EQ(logical[2104], physical[2104]);
    s->ConvertLogicPageToPhysicalPage(logical.data(), back.data());
    EXPECT_TRUE(back == physical);
    const sim::HostError e = bbm::RaisedBy([&] { s->ConvertLogicPageToPhysicalPage(nullptr, back.data()); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "ConvertLogicPageToPhysicalPage() Parameter error");
}

// Image data a partition places in the device's last two logical blocks, which the tables
// take: erased, it is left out with one line; data there ends the first program or verify with
// error 41. A device of 64 blocks keeps the image small.
TEST_F(MbbsTable, ImageWhereTheTablesGo)
{
    const struct {
        const char* what;
        u32 block, page, byte; // a byte of image data; block 0: none there
        std::vector<std::string> lines;
        std::string error;
    } cases[] = {
        {"erased table blocks", 0, 0, 0,
         {"Warning: BBT reserved block 64 may be replaced with BBT information!\n",
          "Warning: BBT reserved block 63 may be replaced with BBT information!\n", kGoodStart249, kGoodEnd249,
          "2 erased image blocks left out: the bad-block table takes its place"},
         ""},
        {"data in the mirror's block", 62, 3, 7, {}, "Image block 62 holds data, but the bad-block table takes its place"},
        {"data in the main copy's last spare byte", 63, 63, 2111, {},
         "Image block 63 holds data, but the bad-block table takes its place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> image(static_cast<size_t>(64) * 64 * 2112, 0x5A);
        std::fill(image.begin() + static_cast<size_t>(62) * 64 * 2112, image.end(), 0xFF);
        if (c.block)
            image[(static_cast<size_t>(c.block) * 64 + c.page) * 2112 + c.byte] = 0x00;
        host.SetImage(image);
        host.ClearEventLog();
        BadBlockMgr::BB_SCHEME_PARAMS params = Params(64);
        params.dev_blocks = 64;
        ASSERT_NE(Start(249, Mbbs249({{0, 4, 4}, {4, 60, 60}}, 4, 63, 2), params), nullptr);
        const BlockList none[4];
        ASSERT_FALSE(PowerUpReports(scheme, none));
        host.SetOperation(3);
        WindowOpen();
        if (c.error.empty()) {
            Page(63, 0);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
            Page(5, 0);
            EXPECT_EQ(SchemeLines(), c.lines);
        } else {
            const sim::HostError e = bbm::RaisedBy([&] { Page(5, 0); });
            EXPECT_EQ(e.code, 41u) << e.text;
            EXPECT_EQ(e.message, c.error) << e.text;
        }
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

} // namespace
} // namespace mpf
