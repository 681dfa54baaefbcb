// Scheme 279 as whole jobs on four sockets with different bad blocks, over the composite
// table's layouts: initialise, power up, program, verify and power down, then every chip read
// back. The image holds the partitions' blocks and the FlashFX region's data blocks (logical
// 0-16); the two block-map blocks (logical 1001 and 1002) lie past it, and the host hands them
// out in a window of their own. Each image block stands where the table says, both block-map
// blocks carry the socket's map page with the signature in their first page and the window's
// pages after it, and nothing else is programmed.
#include "mpf/CompositeTable.h"
#include "progver/ProgVerRig.h"

#include <cstring>
#include <map>

namespace mpfjob {
namespace {

using progver::BLOCK_BYTES;
using progver::PAGE_BYTES;
using progver::PAGES;
typedef std::vector<u8> Bytes;

const u32 IMAGE_BLOCKS = 17;

struct CompositeJob : progver::ProgVerRig, ::testing::WithParamInterface<mpf::CompositeCase> {
    // The block-map blocks as the host holds them: the first pages erased (the block maps go
    // there), the others data of their own.
    Bytes mapBlocks;

    void MapBlocksMake()
    {
        mapBlocks.assign(2 * BLOCK_BYTES, 0);
        for (size_t i = 0; i < mapBlocks.size(); i++)
            mapBlocks[i] = static_cast<u8>(i * 29 + 7);
        for (u32 j = 0; j < 2; j++) {
            std::memset(&mapBlocks[j * BLOCK_BYTES], 0xFF, PAGE_BYTES);
            // The bad-block mark of every page reads good.
            for (u32 p = 0; p < PAGES; p++)
                mapBlocks[j * BLOCK_BYTES + p * PAGE_BYTES + 2048 + alg->m_BadBlkmarkOffset] = 0xFF;
        }
    }

    const u8* MapBlockPage(u32 copy, u32 page) const { return &mapBlocks[copy * BLOCK_BYTES + page * PAGE_BYTES]; }

    std::vector<ImagePageInfo> Windows()
    {
        return {Host().Window(sim::WINDOW_MEMORY, 0, IMAGE_BLOCKS), BlocksWindow(mapBlocks, mpf::kFirstMap)};
    }

    u8 FailedDuts() const
    {
        u8 m = 0;
        for (const sim::FailureReport& f : rig->Host().Failures())
            m = static_cast<u8>(m | f.dutMask);
        return m;
    }
};

TEST_P(CompositeJob, ChipsHoldThePartitionsTheRegionAndItsBlockMaps)
{
    const mpf::CompositeCase& c = GetParam();
    progver::Job j;
    j.scheme = 279;
    j.blocks = IMAGE_BLOCKS;
    for (int d = 0; d < 4; ++d)
        j.bad[d].insert(c.bad[d].begin(), c.bad[d].end());
    for (const auto& s : c.settings)
        j.settings[s.first] = s.second;
    ASSERT_TRUE(Start(j));
    for (const std::string& line : c.lines)
        EXPECT_TRUE(EventHas(line)) << "no line \"" << line << "\" in\n" << Host().EventText();
    EXPECT_EQ(c.rejected, FailedDuts());
    const std::vector<std::string> rejected = FailureList();

    MapBlocksMake();
    PassOver("Program", 3, Windows());
    PassOver("Verify", 5, Windows());
    const sim::CallResult r = PowerDown();
    ASSERT_FALSE(r.raised) << r.error.text;
    if (HasFatalFailure())
        return;
    EXPECT_EQ(rejected, FailureList()) << "a socket failed after power up";

    const std::vector<u32> selected = mpf::MpfRig::Blocks(c.selected);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        std::map<u32, u32> holds; // physical block -> logical block
        if (!(c.rejected & (1u << d))) {
            const std::vector<u32> places = mpf::CompositePlaces(c, d);
            for (u32 l : selected)
                if (places[l] != mpf::NO_BLOCK)
                    holds[places[l]] = l;
        }
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const auto it = holds.find(b);
            for (u32 p = 0; p < PAGES; ++p) {
                if (it == holds.end()) {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                    continue;
                }
                ASSERT_EQ(1, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                const Bytes got = ChipPage(d, b, p);
                const u32 copy = it->second - mpf::kFirstMap;
                if (copy >= 2) {
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(it->second, p), PAGE_BYTES))
                        << "block " << b << " page " << p << " holds not logical block " << it->second;
                } else if (p == 0) {
                    ASSERT_EQ(got, mpf::MapPage(mpf::kFxStart, copy, c.fx[d].entries)) << "block-map block " << b;
                } else {
                    ASSERT_EQ(0, std::memcmp(got.data(), MapBlockPage(copy, p), PAGE_BYTES))
                        << "block-map block " << b << " page " << p;
                }
            }
        }
    }
    ExpectNoViolations();
}

std::vector<mpf::CompositeCase> JobRows()
{
    // The rows whose FlashFX region starts at block 10: the image's 17 blocks hold their
    // partitions and region data.
    std::vector<mpf::CompositeCase> rows;
    for (const mpf::CompositeCase& c : mpf::CompositeCases())
        if (mpf::FxStartOf(c) == mpf::kFxStart)
            rows.push_back(c);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CompositeJob, ::testing::ValuesIn(JobRows()),
                         [](const ::testing::TestParamInfo<mpf::CompositeCase>& i) {
                             return mpf::CompositeName(i.param);
                         });

} // namespace
} // namespace mpfjob
