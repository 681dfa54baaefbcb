// A small rig for the hardware and host services: the memory controller's chip selects and
// the host's FPGA registers as plain memory on a simulated bus, and a simulated host.
#ifndef FOUNDATION_SERVICES_RIG_H
#define FOUNDATION_SERVICES_RIG_H

#include "LM_Phapi.h"
#include "common/ServicesBoardRig.h"

#include "core/BoardMap.h"
#include "host/SimHost.h"
#include "platform/bus.h"

namespace foundation {

using testcommon::ExpectError;
using testcommon::RaisedBy;
using testcommon::ResetServices;

struct ServicesRig : testcommon::ServicesBoardRig {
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

} // namespace foundation

#endif
