// The process-wide services around one driver in a test: registered afresh on a host, and
// released with the driver, whatever the test left behind.
#ifndef NANDTEST_DRIVER_SERVICES_H
#define NANDTEST_DRIVER_SERVICES_H

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "host/HostError.h"

namespace nandtest {

// An empty pool and the services initialised on this host.
inline void RegisterServices(FlashProgAPI* host)
{
    LM_Phapi::pPSCurPtrNum = 0;
    LM_Phapi::m_initialized = false;
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::LMRegisterAPI(host);
}

// Deletes the driver (restoring the defaults may raise; the test has ended by then) and
// leaves the services without a host.
inline void ReleaseServices(NANDHardwareAPI*& api)
{
    if (api) {
        try {
            NANDHardwareAPI::DeleteObj(api);
        } catch (const sim::HostError&) {
        }
        api = nullptr;
    }
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
}

} // namespace nandtest

#endif
