// The module loaded in the simulated kernel, driven from the host's side of signals 3 and 4.
#include "EntryRig.h"

#include "AlgoCreate.h"
#include "FlashAlg64.h"
#include "LmAlgMain.h"
#include "ose/SimLoader.h"
#include "platform/ose_lm.h"

#include <vector>

namespace {

using entrytest::Count;
using sim::SimKernel;
using sim::SimLoader;

struct HandshakeFixture : entrytest::EntryRig {
    SimLoader loader;
    SimKernel& kernel = SimKernel::Get();

    void TearDown() override
    {
        loader.Unload();
        EXPECT_EQ(kernel.LiveBuffers(), liveSignals) << "signal buffers leaked";
        EntryRig::TearDown();
    }

    void Load()
    {
        std::string error;
        ASSERT_TRUE(loader.Load(&error)) << error;
    }

    // Signal numbers queued for the host, in arrival order; they are taken and freed.
    std::vector<u32> TakeReplies()
    {
        std::vector<u32> got;
        const ose::SIGSELECT any[] = {0};
        ose::PROCESS self = ose::current_process();
        while (kernel.QueuedSignals(self) > 0) {
            SimKernel::WAIT_RESULT_E why;
            union SIGNAL* s = kernel.ReceiveFrom(any, loader.AlgProcess(), 60000, &why);
            if (!s)
                break;
            got.push_back(s->sigNo);
            EXPECT_EQ(ose::sender(&s), loader.AlgProcess());
            ose::free_buf(&s);
        }
        return got;
    }
};

TEST_F(HandshakeFixture, HostGetsTheAlgorithmCallsThroughItAndDestroysIt)
{
    Load();
    EXPECT_EQ(loader.MainName(), "0A1B2C3D");
    ASSERT_TRUE(kernel.WaitBlocked(loader.AlgProcess(), 60000));
    // Built at start, before any host call: the object is the pool's first element.
    EXPECT_EQ(PoolElements(), 1u);
    EXPECT_NE(sim::DebugText().find("StdNand CtorInit\n"), std::string::npos);
    EXPECT_NE(sim::DebugText().find("TWAlgorithm Constructed\n"), std::string::npos);

    std::string error;
    TWAlgorithm* alg = loader.Handshake(&host, &error);
    ASSERT_NE(alg, nullptr) << error;

    // The reply names the TWAlgorithm part, not the object's start.
    FlashAlg64* obj = FlashAlg64::FromTWAlgorithm(alg);
    EXPECT_EQ(static_cast<void*>(obj), static_cast<void*>(LM_Phapi::pPsElements[0]));
    EXPECT_NE(static_cast<void*>(alg), static_cast<void*>(obj));
    EXPECT_EQ(reinterpret_cast<u8*>(alg) - reinterpret_cast<u8*>(obj), 8);

    // The host interface went to the services, which found the board.
    EXPECT_EQ(LM_Phapi::m_flashapi_p, static_cast<FlashProgAPI*>(&host));
    EXPECT_TRUE(LM_Phapi::m_initialized);
    EXPECT_EQ(theLM_Phapi.m_BoardType, +LM_Phapi::BOARD_FPGA_ON_CS3);
    EXPECT_EQ(theLM_Phapi.m_DetectedWaitStates, 2);

    EXPECT_EQ(alg->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(alg->APITypeGet(), PROG_API_TYPE_FLASH);
    EXPECT_EQ(alg->GetDevParms(), &_parms);
    EXPECT_EQ(alg->GetDevPins(), _pins);
    FlashAlg* flash = obj;
    EXPECT_EQ(flash->GetNumSectors(), 1024u);
    EXPECT_EQ(flash->GetDevSectors()[1023].end_addr, 0x083FFFFFu);
    void* out = &out;
    EXPECT_TRUE(static_cast<AlgImagePaging*>(obj)->AlgImagePaging::IsSupported(AlgorithmTypes::ALG_SUPPORT_IMAGE_PAGING, &out));
    EXPECT_EQ(out, nullptr);

    // Two destroy requests: one destruction, two answers.
    ASSERT_TRUE(loader.Destroy(&error)) << error;
    EXPECT_EQ(PoolElements(), 0u);
    ASSERT_TRUE(loader.Destroy(&error)) << error;
    const std::string& debug = sim::DebugText();
    EXPECT_EQ(Count(debug, "StdNand dtor\n"), 1u);
    EXPECT_EQ(Count(debug, "TWAlg Destruct: manual delete from LM_Phapi buffer\n"), 1u);
    EXPECT_EQ(Count(debug, "LmAlgInit():  Received ptr to ProgAPI\n"), 1u);
    EXPECT_EQ(Count(debug, "LmAlgInit():  Sent ptr to TWAlgorithm.\n"), 1u);
    EXPECT_EQ(host.Memory().LiveCount(), 0u);
    // The module frees each request after answering it.
    ASSERT_TRUE(kernel.WaitBlocked(loader.AlgProcess(), 60000));
    EXPECT_EQ(kernel.LiveBuffers(), liveSignals);
}

// What the host receives after each signal it sends, by the order it sends them.
struct ExchangeCase {
    const char* name;
    bool buildFails;
    std::vector<u32> sent;
    std::vector<std::vector<u32>> repliesAfter; // one list per signal sent
    size_t unknownTraces;
    u32 poolAtEnd;
};

TEST_F(HandshakeFixture, SignalOrderCases)
{
    const ExchangeCase cases[] = {
        {"destroy before the handshake waits for it", false, {4, 3}, {{}, {3, 4}}, 0, 0},
        {"failed build answers destroy at once and drops signal 3", true, {4, 3, 4}, {{4}, {}, {4}}, 1, 14},
        {"a second signal 3 is dropped", false, {3, 3, 4}, {{3}, {}, {4}}, 1, 0},
        {"signals of other numbers are dropped", false, {3, 7, 4, 4}, {{3}, {}, {4}, {4}}, 1, 0},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetModule();
        sim::DebugClear();
        if (c.buildFails) {
            // A full pool refuses the algorithm object.
            for (u32 i = 0; i < LM_Phapi::POOL_MAX_ELEMENTS; ++i)
                LM_Phapi::AlignedBufGet(1);
        }
        Load();
        for (size_t i = 0; i < c.sent.size(); ++i) {
            if (c.sent[i] == 3) {
                loader.SendApiPtr(&host);
            } else {
                union SIGNAL* s = ose::alloc(sizeof(AlgDestructSig), c.sent[i]);
                ose::send(&s, loader.AlgProcess());
            }
            ASSERT_TRUE(kernel.WaitBlocked(loader.AlgProcess(), 60000)) << kernel.DeathReason(loader.AlgProcess());
            EXPECT_EQ(TakeReplies(), c.repliesAfter[i]) << "after signal " << i;
        }
        EXPECT_EQ(Count(sim::DebugText(), "LmAlgInit(): Received unknown signal\n"), c.unknownTraces);
        EXPECT_EQ(Count(sim::DebugText(), "LmAlgInit():  Unable to create algorithm.\n"), c.buildFails ? 1u : 0u);
        EXPECT_EQ(PoolElements(), c.poolAtEnd);
        loader.Unload();
        EXPECT_EQ(kernel.LiveBuffers(), liveSignals);
    }
}

TEST_F(HandshakeFixture, ErrorDuringHandshakeIsReportedAndTheHostIsNotLeftWaiting)
{
    BoardWithFpga(false); // the services cannot tell the board: error 37
    Load();
    std::string error;
    EXPECT_EQ(loader.Handshake(&host, &error), nullptr);
    EXPECT_NE(error.find("module process died"), std::string::npos) << error;
    EXPECT_NE(error.find("37"), std::string::npos) << error;
    EXPECT_FALSE(kernel.IsAlive(loader.AlgProcess()));
    ASSERT_EQ(host.Raises().size(), 1u);
    EXPECT_EQ(host.Raises()[0].error.code, 37u);
    EXPECT_EQ(host.Raises()[0].error.message, "unable to determine Controller Board type");
    // A later destroy request finds nobody and says so.
    EXPECT_FALSE(loader.Destroy(&error));
    EXPECT_NE(error.find("module process died"), std::string::npos) << error;
}

TEST_F(HandshakeFixture, LoaderRefusesARecordWithoutTheMagic)
{
    u8 saved = lm_configuration.magic[0];
    lm_configuration.magic[0] ^= 0xFF;
    std::string error;
    EXPECT_FALSE(loader.Load(&error));
    EXPECT_NE(error.find("bad magic"), std::string::npos) << error;
    EXPECT_FALSE(loader.Loaded());
    lm_configuration.magic[0] = saved;
}

} // namespace
