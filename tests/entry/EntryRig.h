// A small rig for the module's entry: the simulated host, a memory controller that names
// the board (the FPGA on chip select 3, or no FPGA at all), and the module's process-wide
// state put back between tests, since every test of a run shares one module.
#ifndef TESTS_ENTRY_ENTRY_RIG_H
#define TESTS_ENTRY_ENTRY_RIG_H

#include "LM_Phapi.h"
#include "common/RigHelpers.h"
#include "core/DebugLog.h"
#include "core/SimBus.h"
#include "core/SimCpu.h"
#include "host/SimHost.h"
#include "ose/SimKernel.h"

#include <gtest/gtest.h>

#include <string>

namespace entrytest {

using testcommon::Count;

struct EntryRig : ::testing::Test {
    static const BusAddr kImmrBase = 0xFA200000;
    sim::SimBus bus;
    sim::MemoryRegion memCtrl{0x200};
    sim::SimHost host;
    size_t liveSignals = 0;

    void SetUp() override
    {
        ResetModule();
        sim::ResetCpu();
        sim::DebugClear();
        BoardWithFpga(true);
        bus.Map(kImmrBase, memCtrl.size(), &memCtrl, "memory controller");
        sim::SetBus(&bus);
        liveSignals = sim::SimKernel::Get().LiveBuffers();
    }

    void TearDown() override
    {
        sim::SetBus(nullptr);
        ResetModule();
    }

    // BR3 decodes the FPGA's window (board type 1, two wait states), or nothing does.
    void BoardWithFpga(bool present)
    {
        memCtrl.Write32(0x100, 0xFE000001);                   // BR0: boot flash
        memCtrl.Write32(0x118, present ? 0xFA400001 : 0xF0000001); // BR3
        memCtrl.Write32(0x11C, 0xFFFF0020);                   // OR3: wait states 2
    }

    static void ResetModule() { testcommon::ModuleLoadReset(); }

    static u32 PoolElements() { return LM_Phapi::pPSCurPtrNum; }
};

} // namespace entrytest

#endif
