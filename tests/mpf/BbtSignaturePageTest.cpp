// The signature bad-block table page against bytes worked out by hand: the two-bit fields of
// the bad blocks, the contiguous and the sector placement, the signatures and the version; the
// reader's signature test and its decoding; and the four-byte sector code of the "MPF MECC"
// page with its three vectors.
#include "mpf/BbtSignaturePage.h"
#include "mpf/ComputeECC_V1.h"

#include "common/RigHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

typedef std::vector<u8> Bytes;

const u32 PAGE = 2112;
const BBT_PLACEMENT kSectors = {512, 16, 512, 516, 1}; // the "MPF MECC" page
const BBT_PLACEMENT kContiguous = {0, 0, 2059, 2063, 0};

Bytes Page(const BBT_PLACEMENT& p, BbtSignaturePage::COPY_E copy, const std::vector<u32>& bad, u32 bytes = PAGE)
{
    std::vector<BadBlockMgr::BB_TABLE_ENTRY> list;
    for (u32 b : bad)
        list.push_back({b, 0});
    Bytes page(bytes + 8, 0xA5); // a guard past the page
    BbtSignaturePage::Build(p, page.data(), bytes, copy, list.data(), static_cast<u32>(list.size()));
    return page;
}

struct FieldRow {
    std::string what;
    BBT_PLACEMENT placement;
    std::vector<u32> bad;
    std::vector<std::pair<u32, u8>> bytes; // page bytes other than 0xFF, signature and version aside
};

void PrintTo(const FieldRow& r, std::ostream* os) { *os << '"' << r.what << '"'; }

struct Fields : ::testing::TestWithParam<FieldRow> {};

TEST_P(Fields, OnlyTheBadBlocksFieldsAreCleared)
{
    const FieldRow& r = GetParam();
    const Bytes page = Page(r.placement, BbtSignaturePage::COPY_MAIN, r.bad);
    for (u32 i = 0; i < PAGE; i++) {
        if (i >= r.placement.signatureAt && i <= r.placement.versionAt)
            continue;
        u8 want = 0xFF;
        for (const auto& b : r.bytes)
            if (b.first == i)
                want = b.second;
        EXPECT_EQ(page[i], want) << "page byte " << i;
    }
    for (u32 i = PAGE; i < page.size(); i++)
        EXPECT_EQ(page[i], 0xA5) << "written past the page at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    TablePage, Fields,
    ::testing::Values(FieldRow{"no bad blocks", kSectors, {}, {}},
                      FieldRow{"blocks 5 and 7", kSectors, {5, 7}, {{1, 0x33}}},
                      FieldRow{"block 4 alone", kSectors, {4}, {{1, 0xFC}}},
                      FieldRow{"block 0 and the device's last block", kSectors, {0, 1023}, {{0, 0xFC}, {255, 0x3F}}},
                      FieldRow{"table byte 511 stays in sector 0", kSectors, {2047}, {{511, 0x3F}}},
                      FieldRow{"table byte 512 opens sector 1", kSectors, {2048, 2051}, {{528, 0x3C}}},
                      FieldRow{"a block past the page is not written", kSectors, {8190, 100000}, {{2047 + 3 * 16, 0xCF}}},
                      FieldRow{"contiguous placement", kContiguous, {2048}, {{512, 0xFC}}}),
    [](const ::testing::TestParamInfo<FieldRow>& i) { return testcommon::TestName(i.param.what); });

TEST(TablePage, SignatureAndVersionOfEachCopy)
{
    const Bytes main = Page(kSectors, BbtSignaturePage::COPY_MAIN, {});
    EXPECT_EQ(Bytes(main.begin() + 512, main.begin() + 523),
              (Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    const Bytes mirror = Page(kSectors, BbtSignaturePage::COPY_MIRROR, {});
    EXPECT_EQ(Bytes(mirror.begin() + 512, mirror.begin() + 517), (Bytes{0x31, 0x74, 0x62, 0x42, 0x01}));
    // A placement with the version before the signature.
    const BBT_PLACEMENT versionFirst = {0, 0, 523, 522, 0};
    const Bytes v = Page(versionFirst, BbtSignaturePage::COPY_MAIN, {});
    EXPECT_EQ(Bytes(v.begin() + 522, v.begin() + 527), (Bytes{0x01, 0x42, 0x62, 0x74, 0x30}));
    EXPECT_TRUE(BbtSignaturePage::IsMain(versionFirst, v.data(), PAGE));
}

struct ReadRow {
    std::string what;
    std::vector<std::pair<u32, u8>> poke; // page bytes set after the main page is built
    bool main;
};

void PrintTo(const ReadRow& r, std::ostream* os) { *os << '"' << r.what << '"'; }

struct Recognised : ::testing::TestWithParam<ReadRow> {};

TEST_P(Recognised, OnlyAMainSignatureWithItsVersionIsATable)
{
    Bytes page = Page(kSectors, BbtSignaturePage::COPY_MAIN, {9});
    for (const auto& p : GetParam().poke)
        page[p.first] = p.second;
    EXPECT_EQ(BbtSignaturePage::IsMain(kSectors, page.data(), PAGE), GetParam().main);
}

INSTANTIATE_TEST_SUITE_P(TablePage, Recognised,
                         ::testing::Values(ReadRow{"as written", {}, true},
                                           ReadRow{"version 2", {{516, 0x02}}, false},
                                           ReadRow{"a byte after the version", {{517, 0x00}}, false},
                                           ReadRow{"a byte further on", {{518, 0x00}}, true},
                                           ReadRow{"the mirror's signature", {{512, '1'}, {513, 't'}, {514, 'b'}, {515, 'B'}}, false},
                                           ReadRow{"one signature byte off", {{515, 0x31}}, false}),
                         [](const ::testing::TestParamInfo<ReadRow>& i) { return testcommon::TestName(i.param.what); });

std::vector<u32> BadBlocksRead(const BBT_PLACEMENT& p, const Bytes& page, u32 blocks, u32 bytes = PAGE)
{
    std::vector<u32> out;
    for (u32 k = 0; BbtSignaturePage::NextBadBlock(p, page.data(), bytes, blocks, &k); k++)
        out.push_back(k);
    return out;
}

TEST(TablePage, ReaderTakesOnlyZeroFieldsAsBad)
{
    const std::vector<u32> bad = {1, 5, 7, 300, 1023, 2048, 4095};
    Bytes page = Page(kSectors, BbtSignaturePage::COPY_MAIN, bad);
    EXPECT_EQ(BadBlocksRead(kSectors, page, 4096), bad);
    // Fields of 01 and 10 are good: blocks 8 and 9.
    page[2] = 0xF9;
    EXPECT_EQ(BadBlocksRead(kSectors, page, 4096), bad);
    // The blocks the reader is told to look at, no more.
    EXPECT_EQ(BadBlocksRead(kSectors, page, 1024), (std::vector<u32>{1, 5, 7, 300, 1023}));
    EXPECT_EQ(BadBlocksRead(kSectors, page, 6), (std::vector<u32>{1, 5}));
    // A page too short for a table byte ends the reading there.
    EXPECT_EQ(BadBlocksRead(kSectors, page, 4096, 512), (std::vector<u32>{1, 5, 7, 300, 1023}));
}

Bytes Code(const Bytes& data, int offset = 0)
{
    Bytes out(4, 0);
    ComputeECC_V1(data.data(), out.data(), offset);
    return out;
}

TEST(ComputeECC_V1, Vectors)
{
    EXPECT_EQ(Code(Bytes(512, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    Bytes first(512, 0x00);
    first[0] = 0x01;
    EXPECT_EQ(Code(first), (Bytes{0xFF, 0xFF, 0xF0, 0x00}));
    Bytes second(512, 0xFF);
    second[1] = 0xF3;
    EXPECT_EQ(Code(second), (Bytes{0xFF, 0xFE, 0xFF, 0xFE}));
    // From an offset: the bytes before it do not count.
    Bytes shifted(528 + 512, 0x5A);
    std::copy(second.begin(), second.end(), shifted.begin() + 528);
    EXPECT_EQ(Code(shifted, 528), (Bytes{0xFF, 0xFE, 0xFF, 0xFE}));
}

} // namespace
