// The engine driver on the whole simulated programmer: the board with its FPGA generation,
// four chips and the host, with the services registered on that host.
#ifndef NANDTEST_RIG_BENCH_H
#define NANDTEST_RIG_BENCH_H

#include "DriverServices.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "core/BoardMap.h"
#include "core/DebugLog.h"
#include "nand/NandChip.h"
#include "rig/SimRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace nandtest {

// The device's pins: the adapter wires the strobes for direct pin mode.
const int kPinCE = 8, kPinWE = 0xA6, kPinOE = 0xA7, kPinALE = 0xA5, kPinCLE = 0xA4;

class RigBench : public ::testing::Test {
protected:
    std::unique_ptr<sim::SimRig> rig;
    NANDHardwareAPI* api = nullptr;

    void SetUp() override { sim::DebugClear(); }
    void TearDown() override { Drop(); }

    // A fresh programmer with this FPGA, the services registered on its host.
    void Make(u16 version, u8 revision, bool traceNand = false)
    {
        Drop();
        sim::RigOptions o;
        o.fpgaVersion = version;
        o.fpgaRevision = revision;
        o.traceNand = traceNand;
        rig.reset(new sim::SimRig(o));
        RegisterServices(&rig->Host());
        sim::DebugClear();
    }

    void Drop()
    {
        ReleaseServices(api);
        rig.reset();
    }

    sim::SimHost& Host() { return rig->Host(); }
    sim::SimBoard& Board() { return rig->Board(); }

    sim::CallResult Init(bool direct = true)
    {
        if (!api)
            api = NANDHardwareAPI::CreateObj();
        return Host().Call("Initialize", [&] { return api->Initialize(&Host(), direct); });
    }

    sim::CallResult Run(const std::function<void()>& f)
    {
        return Host().Call("op", [&] {
            f();
            return 0;
        });
    }

    // Initialised, configured for the device's 2112-byte pages and pins, sockets powered,
    // every DUT active and its chip enable low.
    void Ready(u16 version, u8 revision, const std::function<void()>& beforeInit = nullptr)
    {
        Make(version, revision, true);
        if (beforeInit)
            beforeInit();
        rig->PowerSockets();
        sim::CallResult r = Init(true);
        ASSERT_FALSE(r.raised) << r.error.text;
        r = Run([&] {
            if (api->SpeedUpInstalled()) {
                NAND_API_PARMS p;
                std::memset(&p, 0, sizeof p);
                p.PageSize = 2112;
                p.NumAddrBytes = 4;
                p.DataWidth = 8;
                p.TwoByteReadCmd = 1;
                api->SetFPGADefaults();
                api->SM_InitNandParameters(&p);
            }
            api->InitPins(kPinCE, kPinWE, kPinOE, kPinALE, kPinCLE);
            theLM_Phapi.SetGangSktMode(0xF);
            api->PinSet(kPinCE, PIN_LEVEL_LOW);
        });
        ASSERT_FALSE(r.raised) << r.error.text;
        rig->Trace().Clear();
    }
};

// The engine's address set for a page: no column, then the row, DUT d's byte in bits 8d.
inline void AddressSet(const u32 rows[4], u32 set[5])
{
    set[0] = set[1] = set[4] = 0;
    set[2] = set[3] = 0;
    for (int d = 0; d < 4; ++d) {
        set[2] |= (rows[d] & 0xFF) << (8 * d);
        set[3] |= ((rows[d] >> 8) & 0xFF) << (8 * d);
    }
}

} // namespace nandtest

#endif
