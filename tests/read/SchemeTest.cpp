// The scheme's part in read and blank check: pages it gives no place are not read and nothing
// lands past the window; a scheme that writes pages of its own chooses, per block, the DUTs a
// blank check covers, through a window of its own that holds just the pages it may touch;
// sockets whose block has no place sit it out, on both paths.
#include "ReadRig.h"
#include "ReadScheme.h"

#include <cstring>

namespace {

using readtest::BLOCK_BYTES;
using readtest::FPGA_STANDARD;
using readtest::PAGE_BYTES;

const u16 kPaths[] = {0xF117, FPGA_STANDARD};

struct Scheme : readtest::ReadRig {
    void SetUp() override { readtest::Reset(); }
    void TearDown() override
    {
        readtest::ReadRig::TearDown();
        readtest::Reset();
    }
    bool StartScheme(u16 fpga, u32 blocks)
    {
        progver::Job j;
        j.fpga = fpga;
        j.scheme = readtest::kReadSchemeId;
        j.blocks = blocks;
        return StartSmall(j);
    }
    bool HostDriven() const { return job.fpga == FPGA_STANDARD; }
};

TEST_F(Scheme, ReadLeavesOutPagesWithoutAPlaceAndStopsAtTheWindowsEnd)
{
    ASSERT_TRUE(StartScheme(0xF117, 3));
    ASSERT_EQ(Program().result, 0);
    readtest::Script().readNone = {1};
    readtest::Script().readAtEnd = {2};
    const u64 reads = rig->Chip(1).Counters().reads;
    const int notifies = readtest::Notifies();

    Host().SetReadDut(1);
    ImagePageInfo w = Host().Window(sim::WINDOW_READ, 0, 3);
    const u8* bufferEnd = w.end_data_p;
    w.end_data_p -= 1000; // the window ends 1000 bytes before its buffer does
    sim::CallResult r = Run("Read", [this, w]() mutable { return alg->Read(w); });
    ASSERT_FALSE(r.raised) << r.error.text;
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(readtest::Notifies(), notifies + 1);
    EXPECT_EQ(rig->Chip(1).Counters().reads - reads, 64u + 1u) << "block 0, and page 0 of block 2";

    const u8 poison = Host().Memory().Poison();
    const u8* beg = w.beg_data_p;
    EXPECT_EQ(0, std::memcmp(beg, image.data(), BLOCK_BYTES));
    for (const u8* p = beg + BLOCK_BYTES; p < w.end_data_p - 99; ++p)
        ASSERT_EQ(*p, poison) << "byte " << (p - beg);
    EXPECT_EQ(0, std::memcmp(w.end_data_p - 99, ImagePage(2, 0), 100));
    for (const u8* p = w.end_data_p + 1; p <= bufferEnd; ++p)
        ASSERT_EQ(*p, poison) << "byte " << (p - w.end_data_p) << " past the window";
}

TEST_F(Scheme, StoppedReadIsNotNotified)
{
    ASSERT_TRUE(StartScheme(0xF117, 2));
    const int notifies = readtest::Notifies();
    Host().AbortAfterPolls(0);
    ImagePageInfo w;
    EXPECT_EQ(ReadDut(0, 0, 2, &w).result, 1);
    EXPECT_EQ(readtest::Notifies(), notifies);
}

struct ParticipationCase {
    const char* name;
    u32 block;
    u8 duts;      // DUTs given a page for the block
    int dut;      // where the programmed byte is
    bool fails;
};

TEST_F(Scheme, ASchemeWithPagesOfItsOwnChoosesTheDutsPerBlock)
{
    const ParticipationCase cases[] = {
        {"DUT given a page", 1, 0x3, 1, true},
        {"DUT paused for the block", 1, 0x3, 3, false},
        {"no DUT given a page", 1, 0x0, 0, false},
        {"every DUT given a page", 1, 0xF, 2, true},
    };
    for (u16 fpga : kPaths) {
        for (const ParticipationCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fpga == FPGA_STANDARD ? ", host-driven" : ", engine"));
            readtest::Reset();
            readtest::Script().disturb = true;
            readtest::Script().blankDuts[c.block] = c.duts;
            ASSERT_TRUE(StartScheme(fpga, 3));
            const size_t live = Host().Memory().LiveCount();
            PokeByte(c.dut, c.block, 9, 33, 0xEF);
            sim::CallResult r = BlankCheck();
            ASSERT_FALSE(r.raised) << r.error.text;
            EXPECT_EQ(r.result, 0);
            EXPECT_EQ(Host().Failures().size(), c.fails ? 1u : 0u);
            for (int d = 0; d < 4; ++d) {
                if (!(c.fails && d == c.dut)) {
                    EXPECT_EQ(Host().State(4 - d), sim::SOCKET_ACTIVE) << "DUT " << d << " back after the block";
                }
            }
            EXPECT_EQ(Host().Memory().LiveCount(), live);

            // Page 0 of each block, through a window that holds two pages and no more.
            ASSERT_EQ(readtest::Seen().size(), 3u);
            for (u32 b = 0; b < 3; ++b) {
                const readtest::SeenWindow& s = readtest::Seen()[b];
                EXPECT_EQ(s.block, b);
                EXPECT_EQ(s.page, 0u);
                EXPECT_EQ(s.startBlk, b);
                EXPECT_EQ(s.numBlks, 1u);
                EXPECT_EQ(s.offsetLo, b * BLOCK_BYTES);
                EXPECT_EQ(s.end - s.beg + 1, 2 * PAGE_BYTES);
            }
        }
    }
}

TEST_F(Scheme, SocketsWhoseBlockHasNoPlaceSitItOut)
{
    const u32 none = 0xFFFFFFFF;
    for (u16 fpga : kPaths) {
        SCOPED_TRACE(fpga == FPGA_STANDARD ? "host-driven" : "engine");
        readtest::Reset();
        // Logical block 0 of DUT 2 lives in block 5; logical block 1 has no place there, and
        // on DUT 3 it lies past the device.
        readtest::Script().translate[0] = {0, 0, 5, 0};
        readtest::Script().translate[1] = {1, 1, none, 5000};
        ASSERT_TRUE(StartScheme(fpga, 2));
        PokeByte(2, 0, 0, 0, 0x00); // a block of DUT 2 the check must not reach
        sim::CallResult r = BlankCheck();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(Host().Failures().size(), 1u);
        EXPECT_EQ(Host().Failures()[0].dutMask, 0x8);
        EXPECT_EQ(Host().Failures()[0].block, 1u);
        EXPECT_TRUE(EventHas("Skt1: logical block 1 maps to block 5000")) << Host().EventText();
        EXPECT_EQ(Host().State(2), sim::SOCKET_ACTIVE);
    }
}

} // namespace
