/*
 * Checks byte order, block copies, faults and virtual time of the simulated bus through the
 * platform access functions. The fixture maps 256 bytes of RAM at 0xFA810000 and installs its bus
 * globally, after resetting the clock and CPU that tests share.
 */
#include "core/SimBus.h"
#include "core/SimCpu.h"
#include "core/VirtualClock.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct BusFixture : ::testing::Test {
    sim::SimBus bus;
    sim::MemoryRegion ram{0x100};
    void SetUp() override
    {
        sim::ResetClock();
        sim::ResetCpu();
        bus.Map(0xFA810000, ram.size(), &ram, "ram");
        sim::SetBus(&bus);
    }
    // The bus is a member and dies with the fixture, so the global pointer must not outlive it.
    void TearDown() override { sim::SetBus(nullptr); }
};

TEST_F(BusFixture, MixedWidthAccessesSeeBigEndianBytes)
{
    platform::BusWrite32(0xFA810000, 0x11223344);
    EXPECT_EQ(platform::BusRead16(0xFA810000), 0x1122);
    EXPECT_EQ(platform::BusRead16(0xFA810002), 0x3344);
    EXPECT_EQ(platform::BusRead8(0xFA810003), 0x44);
    volatile u16* p = platform::BusPtr<u16>(0xFA810002);
    platform::Wr(p, 0xBEEF);
    EXPECT_EQ(platform::BusRead32(0xFA810000), 0x1122BEEFu);
}

TEST_F(BusFixture, BlockCopiesMoveBytesInMemoryOrder)
{
    const u8 src[5] = {1, 2, 3, 4, 5};
    platform::BusCopyToRam(0xFA810010, src, sizeof src);
    EXPECT_EQ(platform::BusRead32(0xFA810010), 0x01020304u);
    u8 back[5] = {};
    platform::BusCopyFromRam(back, 0xFA810010, sizeof back);
    EXPECT_EQ(0, memcmp(src, back, sizeof src));
}

TEST_F(BusFixture, UnmappedAndStraddlingAccessesAreFaults)
{
    EXPECT_THROW(platform::BusRead16(0xFA800000), sim::SimFault);
    // The RAM ends at 0xFA8100FF, so four bytes from 0xFA8100FE run two past it.
    EXPECT_THROW(platform::BusRead32(0xFA8100FE), sim::SimFault);
    u8 buf[8];
    EXPECT_THROW(platform::BusCopyFromRam(buf, 0xFA8100FC, sizeof buf), sim::SimFault);
}

TEST_F(BusFixture, AccessesAndIdleLoopsAdvanceVirtualTime)
{
    ram.accessCostNs = 100;
    platform::BusRead8(0xFA810000);
    platform::IdleLoop(10);
    EXPECT_EQ(sim::NowNs(), 100u + 10 * sim::Cpu().idleNsPerIteration);
    // Starts just below the 32-bit limit: 0xFFFFFFF0 + 1000 wraps to 984.
    sim::ResetClock(0xFFFFFFF0u);
    ose::delay(1);
    EXPECT_EQ(ose::clock(), static_cast<u32>(0xFFFFFFF0u + 1000u));
}

} // namespace
