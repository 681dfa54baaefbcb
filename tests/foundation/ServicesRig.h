// A small rig for the hardware and host services: the memory controller's chip selects and
// the host's FPGA registers as plain memory on a simulated bus, and a simulated host.
#ifndef FOUNDATION_SERVICES_RIG_H
#define FOUNDATION_SERVICES_RIG_H

#include "LM_Phapi.h"

#include "core/BoardMap.h"
#include "core/DebugLog.h"
#include "core/SimBus.h"
#include "core/SimCpu.h"
#include "core/VirtualClock.h"
#include "host/SimHost.h"
#include "platform/bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace foundation {

// Back to the state the module starts in: nothing registered, nothing initialised, the pool
// and the callback list empty.
inline void ResetServices()
{
    theLM_Phapi = LM_Phapi();
    LM_Phapi::m_initialized = false;
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_BBMgr_p = nullptr;
    LM_Phapi::pPSCurPtrNum = 0;
    LM_Phapi::nNumInitCB = 0;
}

// The error an action raised on the simulated host; fails the test when none was raised.
inline sim::HostError RaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const sim::HostError& e) {
        return e;
    }
    ADD_FAILURE() << "no error was raised";
    return sim::HostError();
}

struct ServicesRig : ::testing::Test {
    // Memory-controller register values of a board whose FPGA sits on chip select 3.
    static constexpr u32 kBoard1BR3 = 0xFA400001;
    static constexpr u32 kBoard1OR3 = 0xFFFF0F50; // wait states 5

    sim::SimBus bus;
    sim::MemoryRegion memCtrl{0x20};                                      // BR0 .. OR3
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

    void SetChipSelects(u32 br0, u32 or0, u32 br3, u32 or3)
    {
        platform::BusWrite32(sim::map::kBR0, br0);
        platform::BusWrite32(sim::map::kOR0, or0);
        platform::BusWrite32(sim::map::kBR3, br3);
        platform::BusWrite32(sim::map::kOR3, or3);
    }

    // Board 1 with the host registered and the services initialised.
    void RegisterOnBoard1()
    {
        SetChipSelects(0, 0, kBoard1BR3, kBoard1OR3);
        LM_Phapi::LMRegisterAPI(&host);
        ASSERT_TRUE(LM_Phapi::m_initialized);
    }

    static u16 Reg16(BusAddr a) { return platform::BusRead16(a); }
    static u32 Reg32(BusAddr a) { return platform::BusRead32(a); }
    static void SetReg16(BusAddr a, u16 v) { platform::BusWrite16(a, v); }
    static void SetReg32(BusAddr a, u32 v) { platform::BusWrite32(a, v); }
};

inline void ExpectError(const sim::HostError& e, u32 code, u16 line, const std::string& file,
                        const char* message)
{
    EXPECT_EQ(e.code, code);
    EXPECT_EQ(e.line, line);
    EXPECT_EQ(e.file, file);
    if (message) {
        EXPECT_TRUE(e.hasMessage);
        EXPECT_EQ(e.message, message);
    } else {
        EXPECT_FALSE(e.hasMessage) << e.message;
    }
}

} // namespace foundation

#endif
