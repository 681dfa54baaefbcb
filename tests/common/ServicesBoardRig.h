// A board for the hardware and host services: the memory controller's chip selects and the
// host's FPGA registers as plain memory on a simulated bus, and a simulated host, with the
// module's services put back before and after each test.
#ifndef TESTS_COMMON_SERVICES_BOARD_RIG_H
#define TESTS_COMMON_SERVICES_BOARD_RIG_H

#include "common/RigHelpers.h"

#include "core/BoardMap.h"
#include "core/DebugLog.h"
#include "core/SimBus.h"
#include "core/SimCpu.h"
#include "core/VirtualClock.h"
#include "host/SimHost.h"

#include <gtest/gtest.h>

namespace testcommon {

struct ServicesBoardRig : ::testing::Test {
    // Memory-controller register values of a board whose FPGA sits on chip select 3.
    static constexpr u32 kBoard1BR3 = 0xFA400001;
    static constexpr u32 kBoard1OR3 = 0xFFFF0F50; // wait states 5

    sim::SimBus bus;
    sim::MemoryRegion memCtrl{0x20}; // BR0 .. OR3
    sim::MemoryRegion hostRegs{sim::map::kHostRegsEnd - sim::map::kEngineBase};
    sim::SimHost host;

    void SetUp() override
    {
        sim::ResetClock();
        sim::ResetCpu();
        sim::DebugClear();
        bus.Map(sim::map::kBR0, memCtrl.size(), &memCtrl, "memory controller");
        bus.Map(sim::map::kEngineBase, hostRegs.size(), &hostRegs, "host registers");
        sim::SetBus(&bus);
        ResetServices();
    }

    void TearDown() override
    {
        ResetServices();
        sim::SetBus(nullptr);
    }
};

} // namespace testcommon

#endif
