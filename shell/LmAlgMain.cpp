// The load module's records for the loader, its static process table, and the algorithm
// process: build the algorithm, trade interfaces with the host, then serve destroy requests.
#include "LmAlgMain.h"

#include "AlgoCreate.h"
#include "platform/ose_lm.h"

#include <cstdint>

// The module's identity and the build tool come from the build; these are the defaults.
#ifndef NANDALG_LM_IDENTITY
#define NANDALG_LM_IDENTITY "0A1B2C3D"
#endif
#ifndef NANDALG_BUILD_TOOL
#define NANDALG_BUILD_TOOL "gcc " __VERSION__
#endif
// The release tooling writes the real signature value over this one.
#ifndef NANDALG_LM_SIGNATURE
#define NANDALG_LM_SIGNATURE "00000000"
#endif

static_assert(sizeof(NANDALG_LM_IDENTITY) == 9, "the module identity is eight characters");

namespace {

#define LM_CONFIG_TEXT                                                    \
    "OSE_LM_IDENTITY=" NANDALG_LM_IDENTITY "\n"                          \
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"      \
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"            \
    "OSE_LM_POOL_SIZE=0x8000\n"                                          \
    "OSE_LM_SUPERVISOR_MODE=YES\n"                                       \
    "OSE_LM_MAIN_NAME=" NANDALG_LM_IDENTITY "\n"                         \
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"                                    \
    "OSE_LM_MAIN_PRIORITY=20\n"

const u32 kConfigTextLength = sizeof(LM_CONFIG_TEXT) - 1;
static_assert(kConfigTextLength < ose::LM_CONFIG_TEXT_AREA, "configuration text fits its area");

constexpr u8 Byte(u32 v, int shift) { return static_cast<u8>(v >> shift); }

const u32 LM_ALG_MAIN_STACK = 4000;
const u32 LM_ALG_MAIN_PRIORITY = 13;

} // namespace

ose::LM_CONFIGURATION lm_configuration __attribute__((section("lm_conf"), used)) = {
    {Byte(ose::LM_CONFIG_MAGIC, 24), Byte(ose::LM_CONFIG_MAGIC, 16), Byte(ose::LM_CONFIG_MAGIC, 8),
     Byte(ose::LM_CONFIG_MAGIC, 0)},
    {Byte(ose::LM_CONFIG_TEXT_AREA, 24), Byte(ose::LM_CONFIG_TEXT_AREA, 16), Byte(ose::LM_CONFIG_TEXT_AREA, 8),
     Byte(ose::LM_CONFIG_TEXT_AREA, 0)},
    {Byte(kConfigTextLength, 24), Byte(kConfigTextLength, 16), Byte(kConfigTextLength, 8), Byte(kConfigTextLength, 0)},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0},
    "OSE load module",
    LM_CONFIG_TEXT,
};

namespace {
// The loader relocates the record's own address; set it once the record's place is known
// (its low 32 bits where addresses are wider).
const bool s_lmConfigSelf = (ose::BigEndianWordSet(lm_configuration.self, static_cast<u32>(reinterpret_cast<std::uintptr_t>(&lm_configuration))), true);
} // namespace

const ose::LM_SIGNATURE algo_signature __attribute__((section("lm_sig"), used)) = {
    "Korvanta Corporation Algorithm",
    "OS=OSE 4.3.1\n"
    "Compiler=" NANDALG_BUILD_TOOL "\n"
    "Builddate=" __DATE__ " " __TIME__ "\n"
    "Signature=" NANDALG_LM_SIGNATURE,
};

const ose::LM_PROC_ENTRY lm_static_procs[] = {
    {"lm_alg_main", lm_alg_main, LM_ALG_MAIN_STACK, LM_ALG_MAIN_PRIORITY, ose::LM_PROC_PRIORITISED, "default"},
    {nullptr, nullptr, 0, 0, ose::LM_PROC_PRIORITISED, nullptr},
};

void lm_alg_main() { LmAlgInit(); }

void LmAlgInit()
{
    static const ose::SIGSELECT selAlgPtr[] = {1, ALG_PTR_SIG};
    static const ose::SIGSELECT selAny[] = {0};

    TWAlgorithm* alg = AlgoCreate();
    if (!alg) {
        ose::dbgprintf("LmAlgInit():  Unable to create algorithm.\n");
    } else {
        // Signal 3 alone: anything else the host sent first waits in the queue.
        union SIGNAL* request = ose::receive(selAlgPtr);
        ose::dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
        alg->ProgApiPtrSet(request->algPtr.api_p);
        union SIGNAL* reply = ose::alloc(sizeof(AlgPtrSig), ALG_PTR_SIG);
        reply->algPtr.alg_p = alg;
        ose::send(&reply, ose::sender(&request));
        ose::dbgprintf("LmAlgInit():  Sent ptr to TWAlgorithm.\n");
        ose::free_buf(&request);
    }

    for (;;) {
        union SIGNAL* sig = ose::receive(selAny);
        if (sig->sigNo == ALG_DESTRUCT_SIG) {
            if (alg) {
                TWAlgorithm::AlgorithmDestruct(alg);
                alg = nullptr;
            }
            union SIGNAL* reply = ose::alloc(sizeof(AlgDestructSig), ALG_DESTRUCT_SIG);
            ose::send(&reply, ose::sender(&sig));
        } else {
            ose::dbgprintf("LmAlgInit(): Received unknown signal\n");
        }
        ose::free_buf(&sig);
    }
}
