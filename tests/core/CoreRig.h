// The standard NAND algorithm on the whole simulated programmer: the board with its engine
// and four chips, the host, and the algorithm built from this module's device records (a copy
// each test may change), with the host calls and chip set-up most tests need. The module's
// process-wide state is put back between tests.
#ifndef TESTS_CORE_CORE_RIG_H
#define TESTS_CORE_CORE_RIG_H

#include "AlgoCreate.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "common/RigHelpers.h"
#include "core/DebugLog.h"
#include "nand/NandChip.h"
#include "platform/bus.h"
#include "rig/SimRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

using testcommon::Count;

inline sim::RigOptions TracedRig()
{
    sim::RigOptions o;
    o.traceNand = true;
    return o;
}

struct CoreRig : ::testing::Test {
    std::unique_ptr<sim::SimRig> rig;
    DEVPARMS parms = _parms;
    StdNandParamsPins params = alg_params;
    StdNand* alg = nullptr;

    void SetUp() override { Build(TracedRig()); }

    void TearDown() override
    {
        Destroy();
        rig.reset();
        ResetModule();
    }

    void Build(const sim::RigOptions& options)
    {
        Destroy();
        rig.reset();
        ResetModule();
        rig.reset(new sim::SimRig(options));
        sim::DebugClear();
        LM_Phapi::LMRegisterAPI(&Host());
        Host().SetValue("Bad block handling type", 0);
    }

    sim::SimHost& Host() { return rig->Host(); }

    // The algorithm as the device binding builds it, with the test's copies of the records.
    StdNand* Create()
    {
        Destroy();
        alg = StdNand::CreateObj(&parms, _pins, _sects, &params, 0, 0, 0, 0, 0, false);
        if (alg)
            FlashAlg64::ToTWAlgorithm(alg)->ProgApiPtrSet(&Host());
        return alg;
    }

    void Destroy()
    {
        if (alg)
            TWAlgorithm::AlgorithmDestruct(FlashAlg64::ToTWAlgorithm(alg));
        alg = nullptr;
    }

    // Runs f as one host call; an error the module raises ends it there.
    sim::CallResult Run(const std::string& name, const std::function<int()>& f) { return Host().Call(name, f); }

    sim::CallResult Initialize()
    {
        if (!alg)
            Create();
        return Run("Initialize", [this] {
            FlashAlg64::ToTWAlgorithm(alg)->Initialize();
            return 0;
        });
    }

    // Initialised, chips powered, reset and selected, the trace cleared.
    void Ready()
    {
        sim::CallResult r = Initialize();
        ASSERT_FALSE(r.raised) << r.error.message;
        rig->PowerSockets();
        ASSERT_EQ(Run("ResetDevice", [this] { return alg->ResetDevice(); }).result, 0);
        // As the operations do after their reset: the chips selected.
        alg->m_nand_api_p->PinSet(alg->m_CePin, PIN_LEVEL_LOW);
        rig->Trace().Clear();
    }

    sim::CallResult PowerUp()
    {
        return Run("PowerUp", [this] {
            alg->PowerUp();
            return 0;
        });
    }
    sim::CallResult PowerDown()
    {
        return Run("PowerDown", [this] {
            alg->PowerDown();
            return 0;
        });
    }

    // The factory marks of DUT d: 0x00 at column 2048 of pages 0 and 1.
    void FactoryBad(int dut, const std::vector<u32>& blocks)
    {
        for (u32 b : blocks) {
            sim::FactoryMark m;
            m.block = b;
            rig->Chip(dut).AddFactoryBadBlock(m);
        }
    }

    // The DUT masks of the host's failure reports with this operation.
    u8 FailedWith(int op) const
    {
        u8 mask = 0;
        for (const sim::FailureReport& f : rig->Host().Failures())
            if (f.op == op)
                mask = static_cast<u8>(mask | f.dutMask);
        return mask;
    }

    // One command cycle on every active socket.
    void Command(u8 command)
    {
        alg->m_nand_api_p->SetCLE(true);
        platform::Wr(alg->m_nand_api_p->m_GangSkt_p, static_cast<u16>(command));
        alg->m_nand_api_p->SetCLE(false);
    }

    static void ResetModule()
    {
        testcommon::ModuleLoadReset();
        StdNand::bDisable_TL = false;
    }
};

} // namespace coretest

#endif
