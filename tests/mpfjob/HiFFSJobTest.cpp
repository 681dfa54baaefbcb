// Scheme 214 as whole jobs on four sockets with different bad blocks: a small image programmed
// and verified, then every chip read back. The image blocks stand where they belong or on
// their replacement, both map blocks carry the socket's map sector in their first page (with
// nothing else written there), and no other page of the chip is programmed.
#include "mpf/HiFFSMapSector.h"
#include "progver/ProgVerRig.h"

#include <cstring>
#include <map>

namespace mpfjob {
namespace {

using progver::PAGE_BYTES;
using progver::PAGES;

const u32 MAP = HiFFSMapSector::ENTRY_MAP_BLOCK;
const u32 BAD = HiFFSMapSector::ENTRY_BAD;

struct Socket {
    std::set<u32> bad;
    std::map<u32, u32> places;   // logical image block -> physical block
    u32 map2, map1;              // the blocks holding the copy with copy byte 1 and 0
    std::map<u32, u32> entries;  // the map entries that are not free
};

struct HiffsJob {
    const char* name;
    u16 fpga;
    u32 badMax; // the "BB: max allowed" setting; 0 for the device's 20
    Socket sockets[4];
};

class HiffsJobTest : public progver::ProgVerRig, public ::testing::WithParamInterface<HiffsJob> {};

TEST_P(HiffsJobTest, ChipsHoldTheImageAndTheMapSectors)
{
    const HiffsJob& hj = GetParam();
    const u32 badMax = hj.badMax ? hj.badMax : 20;
    progver::Job j;
    j.fpga = hj.fpga;
    j.scheme = 214;
    j.blocks = 3;
    if (hj.badMax)
        j.settings["BB: max allowed"] = hj.badMax;
    for (int d = 0; d < 4; ++d)
        j.bad[d] = hj.sockets[d].bad;
    ASSERT_TRUE(Start(j));

    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];

    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const Socket& s = hj.sockets[d];
        std::vector<u32> entries(badMax + 2, HiFFSMapSector::ENTRY_FREE);
        for (const auto& e : s.entries)
            entries[e.first] = e.second;
        std::map<u32, std::vector<u8>> firstPages; // block -> its programmed first page
        for (u32 copy = 0; copy < 2; ++copy) {
            std::vector<u8> page(PAGE_BYTES, 0xFF);
            HiFFSMapSector::Write(page.data(), copy, 0, entries.data(), static_cast<u32>(entries.size()));
            firstPages[copy ? s.map2 : s.map1] = page;
        }
        std::map<u32, u32> holds;
        for (const auto& p : s.places)
            holds[p.second] = p.first;
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            for (u32 p = 0; p < PAGES; ++p) {
                const std::vector<u8> got = ChipPage(d, b, p);
                if (holds.count(b)) {
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(holds[b], p), PAGE_BYTES))
                        << "block " << b << " page " << p << " holds not logical block " << holds[b];
                } else if (firstPages.count(b) && p == 0) {
                    ASSERT_EQ(got, firstPages[b]) << "map block " << b;
                } else {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                }
            }
        }
    }
    ExpectNoViolations();
}

// Four sockets: none bad; block 1 replaced; block 2 replaced below a bad last block; the first
// reserve block bad, moving both map blocks up.
const Socket kClean = {{}, {{0, 0}, {1, 1}, {2, 2}}, 1002, 1003, {{0, MAP}, {1, MAP}}};
const Socket kOneReplaced = {{1}, {{0, 0}, {1, 1023}, {2, 2}}, 1002, 1003, {{0, MAP}, {1, MAP}, {21, 1}}};
const Socket kBelowBadLast = {{2, 1023}, {{0, 0}, {1, 1}, {2, 1022}}, 1002, 1003,
                              {{0, MAP}, {1, MAP}, {21, BAD}, {20, 2}}};
const Socket kMapMoved = {{1002}, {{0, 0}, {1, 1}, {2, 2}}, 1003, 1004, {{0, BAD}, {1, MAP}, {2, MAP}}};
// With "BB: max allowed" 4 the reserve area is blocks 1018-1023.
const Socket kSmallReserve = {{1, 1018}, {{0, 0}, {1, 1023}, {2, 2}}, 1019, 1020,
                              {{0, BAD}, {1, MAP}, {2, MAP}, {5, 1}}};
const Socket kSmallClean = {{}, {{0, 0}, {1, 1}, {2, 2}}, 1018, 1019, {{0, MAP}, {1, MAP}}};

INSTANTIATE_TEST_SUITE_P(
    Jobs, HiffsJobTest,
    ::testing::Values(HiffsJob{"Engine", 0xF117, 0, {kClean, kOneReplaced, kBelowBadLast, kMapMoved}},
                      HiffsJob{"HostDriven", progver::FPGA_STANDARD, 0, {kMapMoved, kBelowBadLast, kOneReplaced, kClean}},
                      HiffsJob{"FourBadBlocksAllowed", 0xF117, 4, {kSmallClean, kSmallReserve, kSmallClean, kSmallReserve}}),
    [](const ::testing::TestParamInfo<HiffsJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
