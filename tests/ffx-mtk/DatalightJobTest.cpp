// Schemes 76, 210 and 212 as whole jobs on four sockets with different bad blocks: a small
// image and the two block-map blocks (logical 1000 and 1001, which the host hands out in a
// window of their own) programmed and verified, then every chip read back. The image blocks
// stand where they belong or on their replacement, both block-map blocks carry the socket's
// page in their first page and erased pages after it, and no other page is programmed.
#include "progver/ProgVerRig.h"

#include "ffx-mtk/DatalightV3BmpPage.h"
#include "ffx-mtk/DclEccGenerate.h"

#include <cstring>
#include <map>

namespace ffx {
namespace {

using progver::BLOCK_BYTES;
using progver::PAGE_BYTES;
using progver::PAGES;
typedef DatalightV3BmpPage Bmp;
typedef std::vector<u8> Bytes;

const u32 USERS = 1000;
const u32 IMAGE_BLOCKS = 3;

struct Socket {
    std::set<u32> bad;
    std::map<u32, u32> places;       // logical image block -> physical block
    u32 copy0;                       // block-map copy 0's block, copy 1 above it; 0: dropped
    std::map<u32, u32> entries;      // the map entries that are not free
};

struct FxJob {
    const char* name;
    u32 id;
    u16 fpga;
    Socket sockets[4];
};

void PrintTo(const FxJob& j, std::ostream* os) { *os << j.name; }

class DatalightJob : public progver::ProgVerRig, public ::testing::WithParamInterface<FxJob> {
protected:
    // The block-map blocks as the host's image holds them: erased.
    Bytes mapBlocks = Bytes(2 * BLOCK_BYTES, 0xFF);

    std::vector<ImagePageInfo> Windows()
    {
        return {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS), BlocksWindow(mapBlocks, USERS)};
    }

    // The socket's block-map page of copy `copy` as the scheme must write it.
    Bytes MapPage(u32 id, u32 copy, const std::map<u32, u32>& entries)
    {
        std::vector<u32> map(Bmp::MapEntries(2048), Bmp::MAP_FREE);
        for (const auto& e : entries)
            map[e.first] = e.second;
        Bytes p(PAGE_BYTES);
        const Bmp::Header h = {1000, 0x20000, 24};
        Bmp::PageBuild(p.data(), 2048, 64, 1, h, copy, map.data());
        u8* spare = p.data() + 2048;
        if (id == 210) {
            spare[7] = 0x0F;
            DclEccSectorBytes(p.data(), spare + 8);
            DclEccSectorBytes(p.data(), spare + 12);
        } else if (id == 212) {
            spare[3] = 0x00;
        }
        return p;
    }
};

TEST_P(DatalightJob, ChipsHoldTheImageAndTheBlockMaps)
{
    const FxJob& fj = GetParam();
    progver::Job j;
    j.fpga = fj.fpga;
    j.scheme = fj.id;
    j.blocks = IMAGE_BLOCKS;
    for (int d = 0; d < 4; ++d)
        j.bad[d] = fj.sockets[d].bad;
    ASSERT_TRUE(Start(j));
    u8 dropped = 0;
    for (int d = 0; d < 4; ++d)
        if (!fj.sockets[d].copy0)
            dropped = static_cast<u8>(dropped | (1u << d));
    const std::vector<std::string> rejections = FailureList();
    ASSERT_EQ(static_cast<size_t>(__builtin_popcount(dropped)), rejections.size()) << Host().EventText();

    PassOver("Program", 3, Windows());
    PassOver("Verify", 5, Windows());
    const sim::CallResult r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    if (HasFatalFailure())
        return;
    // Nothing failed after power up.
    EXPECT_EQ(rejections, FailureList());

    const Bytes erased(PAGE_BYTES, 0xFF);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const Socket& s = fj.sockets[d];
        std::map<u32, u32> holds;
        if (s.copy0)
            for (const auto& p : s.places)
                holds[p.second] = p.first;
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const bool mapBlock = s.copy0 && (b == s.copy0 || b == s.copy0 + 1);
            for (u32 p = 0; p < PAGES; ++p) {
                const Bytes got = ChipPage(d, b, p);
                if (holds.count(b)) {
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(holds[b], p), PAGE_BYTES))
                        << "block " << b << " page " << p << " holds not logical block " << holds[b];
                } else if (mapBlock) {
                    ASSERT_EQ(got, p == 0 ? MapPage(fj.id, b - s.copy0, s.entries) : erased)
                        << "block-map block " << b << " page " << p;
                    ASSERT_EQ(1, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                } else {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                }
            }
        }
    }
    ExpectNoViolations();
}

const u32 BMP = Bmp::MAP_BMP;
const u32 BAD = Bmp::MAP_BAD;
u32 R(u32 b) { return Bmp::MAP_REPLACES | b; }

// No bad blocks; block 1 replaced; the last block bad, moving the copies down; block 2 replaced
// below a bad reserved block; no two adjacent good reserved blocks (dropped).
const Socket kClean = {{}, {{0, 0}, {1, 1}, {2, 2}}, 1022, {{0, BMP}, {1, BMP}}};
const Socket kOneReplaced = {{1}, {{0, 0}, {1, 1021}, {2, 2}}, 1022, {{0, BMP}, {1, BMP}, {2, R(1)}}};
const Socket kLastBad = {{1023}, {{0, 0}, {1, 1}, {2, 2}}, 1021, {{0, BAD}, {1, BMP}, {2, BMP}}};
const Socket kBelowBad = {{2, 1021}, {{0, 0}, {1, 1}, {2, 1020}}, 1022, {{0, BMP}, {1, BMP}, {2, BAD}, {3, R(2)}}};
const Socket kNoPair = {{1001, 1003, 1005, 1007, 1009, 1011, 1013, 1015, 1017, 1019, 1021, 1023}, {}, 0, {}};

INSTANTIATE_TEST_SUITE_P(
    Jobs, DatalightJob,
    ::testing::Values(FxJob{"Id76_Engine", 76, 0xF117, {kClean, kOneReplaced, kLastBad, kBelowBad}},
                      FxJob{"Id76_HostDriven", 76, progver::FPGA_STANDARD, {kBelowBad, kLastBad, kOneReplaced, kClean}},
                      FxJob{"Id76_OneSocketWithoutAPairOfGoodReservedBlocks", 76, 0xF117,
                            {kOneReplaced, kNoPair, kClean, kLastBad}},
                      FxJob{"Id210_Engine", 210, 0xF117, {kClean, kOneReplaced, kLastBad, kBelowBad}},
                      FxJob{"Id212_Engine", 212, 0xF117, {kBelowBad, kClean, kLastBad, kOneReplaced}}),
    [](const ::testing::TestParamInfo<FxJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace ffx
