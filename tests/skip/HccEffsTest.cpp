// Scheme 166 "Skip HCC EFFS": the plain skip with the list page in the last page of the first
// block, its CRC and bit-position code with their vectors.
#include "ExpectedPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Skip_HCC_EFFS.h"

namespace skiptest {
namespace {

using bbt::HandedPage;

const u32 ID = 166;
const char kFile[] = "BBMgr_Skip_HCC_EFFS.cpp";
typedef BBMgr_Skip_HCC_EFFS Hcc;

struct HccCase {
    const char* name;
    u8 duts; // in the job
    BlockList bad[4];
    bool refused;
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
void PrintTo(const HccCase& c, std::ostream* os) { *os << c.name; }

struct HccLists : SkipRig, ::testing::WithParamInterface<HccCase> {};

TEST_P(HccLists, SkipsAndListsEachSocketsBadBlocks)
{
    const HccCase& c = GetParam();
    SetDutsInJob(c.duts);
    ASSERT_NE(Start(ID, {}), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(PowerUpReports(scheme, c.bad), c.refused);
    ExpectPowerUpOutcome(c.lines, c.rejected, c.places);
    // The list pages are built even when no socket is left.
    bbm::ImageWindow w = Window();
    const HandedPage list = Page(w, 0, 63);
    EXPECT_EQ(list.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        EXPECT_EQ(list.Bytes(d), ListPage(Listed(c.bad[d]))) << "DUT " << d;
    }
    ExpectImagePages(w, {{0, 0}, {0, 62}, {1, 63}});
}

INSTANTIATE_TEST_SUITE_P(
    SkipHccEffs, HccLists,
    ::testing::Values(
        HccCase{"NoBadBlocks", 0x0F, {}, false, 0, {}, {{0, {0, 0, 0, 0}}, {1003, {1003, 1003, 1003, 1003}}}},
        HccCase{"BadBlocks5And300", 0x0F, {{5, 300}, {}, {1}, {}}, false, 0, {}, {{4, {4, 4, 5, 4}}, {5, {6, 5, 6, 5}}, {299, {301, 299, 300, 299}}}},
        HccCase{"TwentyBadBlocks", 0x0F, {{}, bbm::BbmRig::Range(1004, 20), {}, {}}, false, 0, {}, {{1003, {1003, 1003, 1003, 1003}}}},
        HccCase{"TwentyOneBadBlocksFailTheSocket", 0x0F, {{}, {}, bbm::BbmRig::Range(2, 21), {}}, false, 0x04,
                {"To many bad blocks on Skt2, need:22 blocks"}, {}},
        HccCase{"NoSocketLeft", 0x01, {{0, 3}, {}, {}, {}}, true, 0x01, {"Block 0 is bad on Skt4"}, {}}),
    [](const ::testing::TestParamInfo<HccCase>& i) { return std::string(i.param.name); });

struct HccRig : SkipRig {};

TEST_F(HccRig, TheListPagesBytesAsTheTargetReadsThem)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList lists[4] = {{}, {5, 300}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, lists));
    bbm::ImageWindow w = Window();
    const HandedPage h = Page(w, 0, 63);
    const std::vector<u8> none = h.Bytes(0), two = h.Bytes(1);
    EXPECT_EQ(std::vector<u8>(none.begin(), none.begin() + 16),
              (std::vector<u8>{0x42, 0x23, 0x1A, 0xBB, 0x7C, 0x8C, 0x68, 0x81, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<u8>(none.begin() + 2048, none.begin() + 2060),
              (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF, 0xD9, 0xFF, 0x26, 0x00, 0x53, 0x74, 0x98, 0x78}));
    EXPECT_EQ(std::vector<u8>(two.begin(), two.begin() + 14),
              (std::vector<u8>{0x42, 0x23, 0x1A, 0xBB, 0xE4, 0xF6, 0xDF, 0x55, 0x02, 0x00, 0x05, 0x00, 0x2C, 0x01}));
    EXPECT_EQ(std::vector<u8>(two.begin() + 2052, two.begin() + 2056), (std::vector<u8>{0x66, 0x00, 0x66, 0x00}));
    EXPECT_EQ(std::count(two.begin() + 2060, two.end(), 0xFF), 52);
}

TEST_F(HccRig, CrcAndCodeVectors)
{
    u8 out[4];
    const u8 abc[3] = {'a', 'b', 'c'};
    Hcc::CalculateECC_Page63_CRC32(out, abc, 3);
    EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{0x44, 0x46, 0x79, 0x03}));
    Hcc::CalculateECC_Page63_CRC32(out, nullptr, 3);
    EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{0x01, 0x00, 0x00, 0x00}));
    Hcc::CalculateECC_Page63_CRC32(out, abc, 0);
    EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{0x01, 0x00, 0x00, 0x00}));
    u32 crc = 1;
    for (u8 b : abc)
        crc = Hcc::CRC32Helper(crc, b);
    EXPECT_EQ(crc, 0x03794644u);

    // One bit set: bit k gives (k + 1) x 0xFFFF; bits in a partial last word do not count.
    const struct {
        std::vector<u8> data;
        u32 code;
    } codes[] = {
        {{0x01, 0x00, 0x00, 0x00}, 0x0000FFFF},
        {{0x00, 0x00, 0x00, 0x80}, 0x001FFFE0},
        {{0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00}, 0x001FFFE0 ^ 0x0020FFDF},
        {{0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 0x00000000},
    };
    for (const auto& c : codes) {
        Hcc::CalculateECC_SpareArea(out, c.data.data(), static_cast<u32>(c.data.size()));
        EXPECT_EQ(u32(out[0]) | u32(out[1]) << 8 | u32(out[2]) << 16 | u32(out[3]) << 24, c.code);
    }
    // A whole page of pseudo-random bytes against the bit-by-bit sum.
    std::vector<u8> page(2048);
    u32 x = 12345;
    for (u8& b : page)
        b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
    Hcc::CalculateECC_SpareArea(out, page.data(), 2048);
    EXPECT_EQ(u32(out[0]) | u32(out[1]) << 8 | u32(out[2]) << 16 | u32(out[3]) << 24, PositionCode(page, 2048));
}

TEST_F(HccRig, ImageDataUnderTheListPageEndsTheProgramWithError41)
{
    ASSERT_NE(Start(ID, {}), nullptr);
    const BlockList none[4] = {};
    EXPECT_FALSE(PowerUpReports(scheme, none));
    bbm::ImageWindow w = Window();
    const size_t at = static_cast<size_t>(63) * PAGE_BYTES;
    std::fill(w.bytes.begin() + at, w.bytes.begin() + at + PAGE_BYTES, 0xFF);
    host.SetOperation(3);
    EXPECT_EQ(Page(w, 0, 63).Bytes(3), ListPage({}));
    w.bytes[at] = 0x00;
    const sim::HostError e = RaisedBy([&] { Page(w, 0, 63); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Image block 0 page 63 holds data where the bad block list page goes");
}

TEST_F(HccRig, OtherPageSizesAreRefused)
{
    scheme = Build(ID, Params(1024, 20, 512, 16));
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.message, "Skip HCC EFFS needs pages of 2048 main and 12 spare bytes (512 and 16 here), at most 1019 bad "
                         "blocks and 65536 blocks");
}

} // namespace
} // namespace skiptest
