// Read through the scheme: each socket's blocks come back into the host's window as the image
// itself, the bad blocks skipped, the range cut to the scheme's blocks, nothing stored past the
// window, a stop honoured before any page is read.
#include "ReadRig.h"

#include "core/DebugLog.h"

#include <cstring>

namespace {

using readtest::BLOCK_BYTES;
using readtest::FPGA_STANDARD;
using readtest::PAGE_BYTES;

struct Read : readtest::ReadRig {
    progver::Job SkipJob(u16 fpga)
    {
        progver::Job j;
        j.fpga = fpga;
        j.blocks = 3;
        j.bad[0] = {1};
        j.bad[2] = {1, 2};
        return j;
    }
};

TEST_F(Read, ImageReadsBackPerSocketWithBadBlocksSkipped)
{
    for (u16 fpga : {static_cast<u16>(0xF117), FPGA_STANDARD}) {
        SCOPED_TRACE(fpga);
        ASSERT_TRUE(StartSmall(SkipJob(fpga)));
        ASSERT_EQ(Program().result, 0);
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(d);
            ImagePageInfo w;
            sim::CallResult r = ReadDut(d, 0, job.blocks, &w);
            ASSERT_FALSE(r.raised) << r.error.text;
            EXPECT_EQ(r.result, 0);
            EXPECT_TRUE(sim::SimHost::WindowBytes(w) == image);
        }
        EXPECT_TRUE(alg->m_ReadDone);
        for (const auto& f : Host().Failures())
            ADD_FAILURE() << sim::SimHost::Describe(f);
        EXPECT_TRUE(Host().Failures().empty());
        EXPECT_EQ(Host().BusDirection(), 2);
    }
}

TEST_F(Read, RangePastTheSchemesBlocksIsCut)
{
    ASSERT_TRUE(StartSmall(SkipJob(0xF117)));
    ASSERT_EQ(Program().result, 0);
    sim::DebugClear();
    ImagePageInfo w;
    ASSERT_EQ(ReadDut(2, 1, 4, &w).result, 0);
    EXPECT_NE(sim::DebugText().find("StdNand::Read()  blk 1 to 2 (paging end block is 4)\n"), std::string::npos);
    const std::vector<u8> got = sim::SimHost::WindowBytes(w);
    EXPECT_EQ(0, std::memcmp(got.data(), &image[BLOCK_BYTES], 2 * BLOCK_BYTES));
    for (size_t i = 2 * BLOCK_BYTES; i < got.size(); ++i)
        ASSERT_EQ(got[i], Host().Memory().Poison()) << "byte " << i << " past the scheme's blocks";
}

TEST_F(Read, StopBeforeTheFirstBlockReadsNoPageButResets)
{
    ASSERT_TRUE(StartSmall(SkipJob(0xF117)));
    const u64 reads = rig->Chip(0).Counters().reads;
    const u64 resets = rig->Chip(0).Counters().resets;
    Host().AbortAfterPolls(0);
    ImagePageInfo w;
    EXPECT_EQ(ReadDut(0, 0, job.blocks, &w).result, 1);
    EXPECT_EQ(rig->Chip(0).Counters().reads, reads);
    EXPECT_GT(rig->Chip(0).Counters().resets, resets);
    for (u8 b : sim::SimHost::WindowBytes(w))
        ASSERT_EQ(b, Host().Memory().Poison());
}

TEST_F(Read, NothingIsStoredPastTheWindowsEnd)
{
    ASSERT_TRUE(StartSmall(SkipJob(0xF117)));
    ASSERT_EQ(Program().result, 0);
    // A window that ends in the middle of page 1 of block 0, guard bytes behind it.
    const u32 length = PAGE_BYTES + PAGE_BYTES / 2;
    std::vector<u8> buf(length + 64, 0xA5);
    ImagePageInfo w;
    std::memset(&w, 0, sizeof w);
    w.beg_data_p = buf.data();
    w.end_data_p = buf.data() + length - 1;
    w.num_blks = 1;
    w.stream_pos = IMAGE_STREAM_POS_NONE;
    Host().SetReadDut(0);
    sim::CallResult r = Run("Read", [this, w]() mutable { return alg->Read(w); });
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 40u);
    EXPECT_EQ(0, std::memcmp(buf.data(), image.data(), PAGE_BYTES));
    for (size_t i = length; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], 0xA5) << "byte " << i << " past the window";
}

} // namespace
