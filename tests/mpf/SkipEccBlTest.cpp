// Scheme 261's boot page: page 0 of logical block 0 rebuilt for each socket from the image's
// main area, bytes 8 to 39 naming (low byte) where that socket's logical blocks 1 to 32 lie,
// and the SmartMedia code of each 256 bytes in the spare area as ecc2, ecc1, ecc3 at 4q.
// Every other page is the image's, the same for all sockets.
#include "EccBlBootPage.h"
#include "MpfRig.h"

#include <cstring>

namespace mpf {
namespace {

const u32 ID = 261;
const u32 MAIN = 2048, SPARE = 64, PAGE = MAIN + SPARE;

struct BootCase {
    const char* name;
    std::vector<Part> parts;
    u32 badMax;
    BlockList bad[4];
    std::vector<u8> bytes[4]; // bytes 8 .. 39 of each socket's boot page
    u8 rejected;
};

// n bytes counting up from `first` (wrapping at 256).
std::vector<u8> Up(u32 first, u32 n)
{
    std::vector<u8> b;
    for (u32 i = 0; i < n; i++)
        b.push_back(static_cast<u8>(first + i));
    return b;
}

// The runs one after another, then 0xFF up to the 32 bytes.
std::vector<u8> Map32(std::initializer_list<std::vector<u8>> runs)
{
    std::vector<u8> b;
    for (const std::vector<u8>& r : runs)
        b.insert(b.end(), r.begin(), r.end());
    b.resize(32, 0xFF);
    return b;
}

const std::vector<u8> kUp = Up(1, 32);
const std::vector<u8> kNoPlace10(10, 0xFF);

class BootPage : public MpfRig, public ::testing::WithParamInterface<BootCase> {};

TEST_P(BootPage, NamesEachSocketsBlocksAndCodesItsQuarters)
{
    const BootCase& c = GetParam();
    ASSERT_NE(Start(ID, Parts16(c.parts), Params(1024, c.badMax)), nullptr);
    // Page 0 all 0xFF but quarter 2, page 1 distinct bytes.
    std::vector<u8> image(2u * 64 * PAGE, 0xFF);
    for (u32 i = 512; i < 768; i++)
        image[i] = static_cast<u8>(i * 13);
    for (u32 i = PAGE; i < 2 * PAGE; i++)
        image[i] = static_cast<u8>(i * 7 + 1);
    host.SetImage(image);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(FailedDuts(), c.rejected);

    WindowOpen();
    Page(0, 0);
    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        ASSERT_NE(data[d], nullptr);
        const u8* got = data[d];
        const std::vector<u8> want = EccBlBootPage(image.data(), c.bytes[d]);
        EXPECT_EQ(std::vector<u8>(got + 8, got + 40), c.bytes[d]);
        EXPECT_EQ(std::vector<u8>(got, got + PAGE), want);
        // Quarters 1 and 3 to 7 are all 0xFF: their codes are too.
        for (u32 q : {1u, 3u, 7u})
            EXPECT_EQ(std::vector<u8>(got + MAIN + 4 * q, got + MAIN + 4 * q + 4), std::vector<u8>(4, 0xFF));
    }
    // Any other page: the image's, for every socket at once.
    Page(0, 1);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(0, 1));
    Page(1, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(1, 0));
}

const BlockList none;

INSTANTIATE_TEST_SUITE_P(
    Rows, BootPage,
    ::testing::Values(
        BootCase{"NoBadBlocksCountUp", {{0, 99, 90}}, 20, {none, none, none, none}, {kUp, kUp, kUp, kUp}, 0},
        // A bad block 5 moves logical blocks 5 to 32 up by one.
        BootCase{"ABadBlockShiftsTheBlocksAfterIt",
                 {{0, 99, 90}},
                 20,
                 {none, {5}, {1, 2}, {40}},
                 {kUp, Map32({Up(1, 4), Up(6, 28)}), Up(3, 32), kUp},
                 0},
        // Logical blocks outside every partition have no place: 0xFF. The first partition's
        // spare room is placed too.
        BootCase{"BlocksOutsideThePartitionsReadFF",
                 {{0, 9, 8}, {20, 29, 5}},
                 20,
                 {none, {3}, none, none},
                 {Map32({Up(1, 9), kNoPlace10, Up(20, 10)}), Map32({Up(1, 2), Up(4, 7), kNoPlace10, Up(20, 10)}),
                  Map32({Up(1, 9), kNoPlace10, Up(20, 10)}), Map32({Up(1, 9), kNoPlace10, Up(20, 10)})},
                 0},
        // Blocks from 256 on show their low byte.
        BootCase{"BlocksPast255ShowTheirLowByte",
                 {{0, 1023, 700}},
                 300,
                 {bbm::BbmRig::Range(1, 240), none, none, none},
                 {Up(241, 32), kUp, kUp, kUp},
                 0},
        // A socket short of good blocks in a partition is failed and still gets its page.
        BootCase{"AFailedSocketStillGetsItsPage",
                 {{0, 9, 8}},
                 20,
                 {none, none, {2, 4, 6}, none},
                 {Map32({Up(1, 9)}), Map32({Up(1, 9)}), Map32({{1, 3, 5}, Up(7, 6)}), Map32({Up(1, 9)})},
                 0x4}),
    [](const ::testing::TestParamInfo<BootCase>& i) { return std::string(i.param.name); });

// The block map and the codes take bytes 8 to 39 and the spare area of the image's page: in a
// program or verify the image must leave them erased.
TEST_F(MpfRig, SkipEccBlImageBytesUnderTheBootPage)
{
    const struct {
        u32 at; // the image byte of page 0 that holds data
        const char* message;
    } cases[] = {
        {8, "Image block 0 page 0 holds data where the block map goes"},
        {39, "Image block 0 page 0 holds data where the block map goes"},
        {MAIN, "Image block 0 page 0 holds data where the SmartMedia code goes"},
        {PAGE - 1, "Image block 0 page 0 holds data where the SmartMedia code goes"},
    };
    ASSERT_NE(Start(ID, Parts16({{0, 99, 90}})), nullptr);
    const BlockList bad[4];
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<u8> image(64u * PAGE, 0x5A);
        std::fill(image.begin() + 8, image.begin() + 40, 0xFF);
        std::fill(image.begin() + MAIN, image.begin() + PAGE, 0xFF);
        host.SetImage(image);
        WindowOpen();
        host.SetOperation(3);
        Page(0, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        image[c.at] = 0x00;
        host.SetImage(image);
        WindowOpen();
        const sim::HostError e = bbm::RaisedBy([&] { Page(0, 0); });
        EXPECT_EQ(e.code, 41u) << e.text;
        EXPECT_EQ(e.file, "BBMgr_Skip_ECC_BL.cpp");
        EXPECT_EQ(e.message, c.message);
        // A blank check or a read takes the page without asking what the image holds there.
        host.SetOperation(1);
        Page(0, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    }
}

} // namespace
} // namespace mpf
