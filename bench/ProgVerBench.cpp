// Wall time of programming and verifying a 1000-block image into four sockets on the
// simulated programmer, on the engine path (FPGA 0xF117) and on the host-driven path (a
// standard FPGA), each operation one host call through the algorithm.
#include "AlgoCreate.h"
#include "LM_Phapi.h"
#include "StdNand.h"
#include "rig/SimRig.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const u32 kBlocks = 1000;

// Holds one simulated programmer and the algorithm bound to it. The constructor carries the setup
// as far as power up and leaves the outcome in ok; Run must not be called unless ok is true.
struct Job {
    explicit Job(u16 fpga)
    {
        sim::RigOptions o;
        o.fpgaVersion = fpga;
        o.timing = sim::RigTiming_E::TYPICAL; // as in a job: the result polls wait for the chips
        rig.reset(new sim::SimRig(o));
        // These statics outlive a Job, and both benchmarks run in one process, so the second Job
        // must clear what the first left before it registers its own host.
        LM_Phapi::m_flashapi_p = nullptr;
        LM_Phapi::m_initialized = false;
        LM_Phapi::pPSCurPtrNum = 0;
        StdNand::uLastExaminedBlock = 0;
        LM_Phapi::LMRegisterAPI(&rig->Host());
        rig->Host().SetValue("Bad block handling type", 1);
        for (int d = 0; d < 4; ++d) {
            sim::FactoryMark m;
            // Chips 0 to 3 get blocks 3, 8, 13 and 18, so no two sockets share a bad block number.
            m.block = 3 + 5 * d;
            rig->Chip(d).AddFactoryBadBlock(m);
        }
        alg = StdNand::CreateObj(&parms, _pins, _sects, &params, 0, 0, 0, 0, 0, false);
        FlashAlg64::ToTWAlgorithm(alg)->ProgApiPtrSet(&rig->Host());
        ok = !rig->Host().Call("Initialize", [this] {
                         FlashAlg64::ToTWAlgorithm(alg)->Initialize();
                         return 0;
                     }).raised;
        std::vector<u8> image(static_cast<size_t>(kBlocks) * sim::nand::kBlockBytes);
        u32 x = 1;
        // One byte in four is filled from the top of a 32-bit generator that wraps; the rest stay
        // zero. The first x is 0x41C67EA6, so image[0] is 0x41.
        for (size_t i = 0; i < image.size(); i += 4) {
            x = x * 1103515245u + 12345u;
            image[i] = static_cast<u8>(x >> 24);
        }
        // The generator may have hit the bad-block mark position, where a value other than 0xFF
        // marks a block bad, so each page gets 0xFF there. The offset comes from alg, which must
        // exist by now.
        for (size_t p = 0; p < image.size(); p += sim::nand::kPageBytes)
            image[p + sim::nand::kMainBytes + alg->m_BadBlkmarkOffset] = 0xFF;
        rig->Host().SetImage(std::move(image));
        // Skipped when Initialize raised.
        ok = ok && !rig->Host().Call("PowerUp", [this] {
                        FlashAlg64::ToTWAlgorithm(alg)->PowerUp();
                        return 0;
                    }).raised;
    }
    // The body runs before the members are destroyed, so the algorithm goes while the host it
    // points to is still alive.
    ~Job()
    {
        if (alg)
            TWAlgorithm::AlgorithmDestruct(FlashAlg64::ToTWAlgorithm(alg));
    }
    int Run(bool program)
    {
        // The same numbers as DEV_OP_PROGRAM and DEV_OP_VERIFY.
        rig->Host().SetOperation(program ? 3 : 5);
        ImagePageInfo w = rig->Host().Window(sim::WINDOW_MEMORY, 0, kBlocks);
        sim::CallResult r = rig->Host().Call(program ? "Program" : "Verify", [this, &w, program] {
            return program ? alg->Program(w) : alg->Verify(w);
        });
        // A raised call becomes -1, so it can't pass for the success value 0.
        return r.raised ? -1 : r.result;
    }

    std::unique_ptr<sim::SimRig> rig;
    // CreateObj is given pointers to these copies, so writes through them don't reach the globals
    // or the next Job.
    DEVPARMS parms = _parms;
    StdNandParamsPins params = alg_params;
    StdNand* alg = nullptr;
    bool ok = false;
};

void ProgramAndVerify(benchmark::State& state, u16 fpga)
{
    // One job: the chips and the image are made outside the measurement.
    Job job(fpga);
    for (auto _ : state) {
        const int p = job.ok ? job.Run(true) : -1;
        // Verify runs only after a program that returned 0; otherwise v is -1 and the run is
        // reported as failed.
        const int v = p == 0 ? job.Run(false) : -1;
        if (p != 0 || v != 0 || !job.rig->Host().Failures().empty())
            state.SkipWithError("program or verify failed");
    }
    state.counters["blocks"] = kBlocks;
}

void BM_EngineProgramVerify1000Blocks(benchmark::State& state) { ProgramAndVerify(state, 0xF117); }
void BM_HostDrivenProgramVerify1000Blocks(benchmark::State& state) { ProgramAndVerify(state, 0x0100); }

// One iteration only, because the loop has no erase and a second pass would program pages already
// written.
BENCHMARK(BM_EngineProgramVerify1000Blocks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostDrivenProgramVerify1000Blocks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
