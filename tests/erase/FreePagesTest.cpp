// The free-page tables of the free-page skip settings, filled block by block from the image
// as the program paths reach each block, once per block for the module's lifetime.
#include "EraseRig.h"

namespace {

using erasetest::EraseRig;

struct FreePages : EraseRig {
    void SetUp() override
    {
        EraseRig::SetUp();
        // Blocks 3 and 5: pages 40 to 63 all 0xFF; block 6: pages 40 to 62, its last not.
        std::vector<u8> bytes(static_cast<size_t>(8) * erasetest::kBlockBytes, 0x00);
        auto freePages = [&bytes](u32 block, u32 from, u32 to) {
            for (u32 p = from; p <= to; ++p)
                std::memset(&bytes[(static_cast<size_t>(block) * 64 + p) * erasetest::kPage], 0xFF, erasetest::kPage);
        };
        freePages(3, 40, 63);
        freePages(5, 40, 63);
        freePages(6, 40, 62);
        Host().SetImage(bytes);
        Host().SetValue("Skip Last Free Space", 1);
        Up();
    }

    bool FreeBit(u32 block, u32 page) const
    {
        const u32 bit = block * 64 + page;
        return (alg->m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1;
    }
    u32 FreeBits(u32 block) const
    {
        u32 n = 0;
        for (u32 p = 0; p < 64; ++p)
            n += FreeBit(block, p) ? 1 : 0;
        return n;
    }
};

TEST_F(FreePages, BlockBelowTheLastExaminedIsPassedOver)
{
    ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, 0, 8);
    sim::CallResult r = Run("CheckBlockFreePages", [this, &w] {
        for (u32 b : {5u, 3u, 6u})
            alg->CheckBlockFreePages(w, b);
        return 0;
    });
    ASSERT_FALSE(r.raised) << r.error.message;

    EXPECT_EQ(FreeBits(5), 24u);
    EXPECT_TRUE(FreeBit(5, 40));
    EXPECT_FALSE(FreeBit(5, 39));
    EXPECT_EQ(alg->m_pBlockLastFreeSpaceBgnPage[5], 40);
    // Block 3 came after 5: nothing examined, and the last examined block moved on to 6.
    EXPECT_EQ(FreeBits(3), 0u);
    EXPECT_EQ(alg->m_pBlockLastFreeSpaceBgnPage[3], 0xFFFF);
    EXPECT_EQ(StdNand::uLastExaminedBlock, 6u);
    // Block 6 was examined; its last page is not free, so it has no trailing run.
    EXPECT_EQ(FreeBits(6), 23u);
    EXPECT_EQ(alg->m_pBlockLastFreeSpaceBgnPage[6], 0xFFFF);
}

TEST_F(FreePages, BlockPastTheImagesTablesIsNotExamined)
{
    ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, 0, 8);
    const u32 past = alg->m_ImgBlocks;
    erasetest::PageAsks().clear();
    sim::CallResult r = Run("CheckBlockFreePages", [this, &w, past] { return alg->CheckBlockFreePages(w, past); });
    ASSERT_FALSE(r.raised) << r.error.message;
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(erasetest::PageAsks().empty()) << "no page of it was asked for";
}

} // namespace
