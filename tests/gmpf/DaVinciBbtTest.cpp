// Scheme 318 beyond its layouts: the table pages taken from the image's own with each socket's
// bad blocks cleared and the Reed-Solomon code of every sector, the pages the image keeps with
// "BBT Enabled" set, the listings from level 1 only, and what it refuses.
#include "GmpfTablePage.h"

#include "mpf/MpfRig.h"

#include <cstring>

namespace gmpf {
namespace {

using mpf::Parts16;
using mpf::Settings;
using mpf::operator+;
typedef std::vector<u8> Bytes;

const u32 PAGE = 2112;

Settings Three64() { return Parts16({{0, 9, 5}, {10, 19, 5}, {60, 63, 2}}); }

struct DaVinci : mpf::MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 pageWords = 2048, u32 spareWords = 64, u8 width = 8)
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(64, 20, pageWords, spareWords, width);
        p.dev_blocks = 64;
        return p;
    }
    // The image of the 64-block device: every byte `fill`, page 0 of the table blocks `table`.
    void Image(u8 fill, const Bytes& table)
    {
        Bytes image(static_cast<size_t>(64) * 64 * PAGE, fill);
        for (u32 block : {62u, 63u})
            std::copy(table.begin(), table.end(), image.begin() + static_cast<size_t>(block) * 64 * PAGE);
        host.SetImage(image);
        WindowOpen();
        host.SetOperation(3);
    }
    bool Posted(const std::string& line) const
    {
        for (const std::string& l : EventLines())
            if (l == line)
                return true;
        return false;
    }
};

Bytes Patterned()
{
    Bytes p(PAGE);
    u32 x = 5;
    for (u8& b : p)
        b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
    std::memcpy(&p[2048 + 11], "Bbt0", 4);
    return p;
}

// Each active socket's page: the image's page with its bad blocks' fields cleared and every
// sector's code recomputed; a DUT out of the job keeps the image's page.
TEST_F(DaVinci, TablePagesFromTheImage)
{
    ASSERT_NE(Start(318, Three64(), Geometry()), nullptr);
    SetDutsInJob(0x7);
    const mpf::BlockList bad[4] = {{}, {1}, {3, 0x13, 60}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const Bytes image = Patterned();
    Image(0x5A, image);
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
                      gmpftable::DaVinciPage(image, std::vector<u32>(bad[d].begin(), bad[d].end())));
        }
        // Bad block 1 (block 0 bad drops the socket): only sector 0's code differs from that of
        // a socket without bad blocks.
        EXPECT_NE(Bytes(data[1] + 2054, data[1] + 2064), Bytes(data[0] + 2054, data[0] + 2064));
        EXPECT_EQ(Bytes(data[1] + 2070, data[1] + PAGE), Bytes(data[0] + 2070, data[0] + PAGE));
        EXPECT_EQ(data[1][0], static_cast<u8>(image[0] & 0xF3));
        EXPECT_TRUE(Posted("PageDataGet Blk:" + std::to_string(block) + " P:0 S:2112 BBT-enabled? 0"));
        EXPECT_EQ(testcommon::Count(host.EventText(), "ecc-tbl0 Check Dut: "), 12u);
    }
}

// An erased table page on a socket without bad blocks: every sector's code is that of 512
// bytes 0xFF.
TEST_F(DaVinci, ErasedPagesGetTheErasedSectorsCode)
{
    ASSERT_NE(Start(318, Three64(), Geometry()), nullptr);
    const mpf::BlockList none[4];
    EXPECT_FALSE(PowerUpReports(scheme, none));
    Image(0xFF, Bytes(PAGE, 0xFF));
    host.ClearEventLog();
    Page(63, 0);
    const Bytes code = {0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14};
    for (u32 j = 0; j < 4; j++)
        EXPECT_EQ(Bytes(data[0] + 2054 + 16 * j, data[0] + 2064 + 16 * j), code) << j;
    EXPECT_TRUE(Posted("ecc-tbl0 Check Dut: 0 Row: 0  3F 27 56 F5 29 D8 61 D9 9D 14"));
}

// "BBT Enabled" set: the image's page unchanged, codes included; the line still posted.
TEST_F(DaVinci, BbtEnabledProgramsTheImagesPage)
{
    ASSERT_NE(Start(318, Three64() + Settings{{"BBT Enabled", 1}}, Geometry()), nullptr);
    const mpf::BlockList bad[4] = {{5}, {}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    Image(0x5A, Patterned());
    host.ClearEventLog();
    Page(63, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(63, 0));
    EXPECT_TRUE(Posted("PageDataGet Blk:63 P:0 S:2112 BBT-enabled? 1"));
}

// The listings after the bad-block report from level 1 only; the build line always.
TEST_F(DaVinci, ListingsFromLevelOne)
{
    const struct {
        u32 level;
        bool listed;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        host.ClearEventLog();
        ASSERT_NE(Start(318, Three64() + Settings{{"Debug Messages in Eventlog", c.level}}, Geometry()), nullptr);
        bool built = false;
        for (const std::string& l : EventLines())
            built = built || l.rfind("BBMgr_MPF_DaVinci_BBT was built on ", 0) == 0;
        EXPECT_TRUE(built);
        const mpf::BlockList bad[4] = {{3, 61}, {}, {}, {}};
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        EXPECT_EQ(Posted("Skt P StartB EndB Size BB"), c.listed);
        EXPECT_EQ(Posted("SKT:4, Blocks mapped 3 --> 4"), c.listed);
        EXPECT_EQ(Posted("SKT:4, Blocks mapped 61 --> Not used"), c.listed);
        EXPECT_EQ(scheme->GetNumBlocksPreProg(), 0u);
        std::vector<u8> info(64, 0);
        EXPECT_FALSE(scheme->BB_GetBadBlockInfo(info.data()));
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

TEST_F(DaVinci, OtherPagesRefused)
{
    Apply(Three64());
    const sim::HostError e = RaisedAtInitialize(318, Geometry(512, 16));
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.file, "BBMgr_MPF_DaVinci_BBT.cpp");
    EXPECT_EQ(e.message, "The BB table page needs pages of 2048 + 64 bytes and at most 8192 blocks");
}

} // namespace
} // namespace gmpf
