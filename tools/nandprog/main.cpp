// A small demonstration until the command-line host arrives: the hardware and host services
// run against the simulated host on a bare controller bus, and the event log is printed.
#include "LM_Phapi.h"

#include "core/BoardMap.h"
#include "core/SimBus.h"
#include "host/SimHost.h"
#include "platform/bus.h"

#include <cstdio>
#include <exception>

int main()
{
    // Only what the services touch: the memory controller's chip selects and the FPGA's
    // host registers. The FPGA sits on chip select 3 with five wait states.
    sim::SimBus bus;
    sim::MemoryRegion memCtrl(0x20);
    sim::MemoryRegion hostRegs(sim::map::kHostRegsEnd - sim::map::kEngineBase);
    bus.Map(sim::map::kBR0, memCtrl.size(), &memCtrl, "memory controller");
    bus.Map(sim::map::kEngineBase, hostRegs.size(), &hostRegs, "host registers");
    sim::SetBus(&bus);
    platform::BusWrite32(sim::map::kBR3, 0xFA400001);
    platform::BusWrite32(sim::map::kOR3, 0xFFFF8F50);
    platform::BusWrite32(sim::map::kFpgaVersion, 0x0000F117);
    platform::BusWrite16(sim::map::kDutControl, 0xF000);

    sim::SimHost host;
    host.SetValue("Debug Messages in Eventlog", 1);
    try {
        LM_Phapi::LMRegisterAPI(&host);
        fc_printf("Controller board %d, FPGA wait states %d, FPGA version 0x%04X\n", theLM_Phapi.m_BoardType,
                  theLM_Phapi.m_DetectedWaitStates, theLM_Phapi.FPGAVerGet());
        theLM_Phapi.SetFPGAAccessWS(2);
        fc_printf("Wait states set to 2: OR3 = 0x%08X\n", platform::BusRead32(sim::map::kOR3));
        fc_printf("Active DUT mask 0x%X, socket mask 0x%X\n", ActiveDUTMaskGet(), ActiveSocketMaskGet());
        void* a = LM_Phapi::AlignedBufGet(100);
        void* b = LM_Phapi::AlignedBufGet(1);
        fc_printf("Pool: two elements %d bytes apart, %u in use\n",
                  static_cast<int>(static_cast<u8*>(b) - static_cast<u8*>(a)), LM_Phapi::pPSCurPtrNum);
        LM_Phapi::AlignedBufFree(b);
        LM_Phapi::AlignedBufFree(a);
        Post2EvtLog("A long operator message is cut into lines the event log can hold: "
                    "0123456789012345678901234567890123456789\nand a second line.");
        LM_Phapi::AlignedBufGet(20000); // more than the pool holds: the host ends the call
    } catch (const std::exception& e) {
        std::printf("host call ended: %s\n", e.what());
    }
    std::printf("--- event log ---\n%s", host.EventText().c_str());
    sim::SetBus(nullptr);
    return 0;
}
