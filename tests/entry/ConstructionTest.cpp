// The standard NAND algorithm as its constructors leave it, their adapter checks, and its
// destruction before any initialisation.
#include "EntryRig.h"

#include "AdapterConfig.h"
#include "AlgoCreate.h"
#include "StdNand.h"

#include <cstring>

namespace {

using entrytest::Count;

struct ConstructionFixture : entrytest::EntryRig {
    DEVPARMS parms = _parms;
    StdNandParamsPins params = alg_params;

    StdNand* Standard() { return StdNand::CreateObj(&parms, _pins, _sects, &params, 1, 2, 3, 4, 5, false); }

    static void Destroy(StdNand* obj)
    {
        TWAlgorithm::AlgorithmDestruct(FlashAlg64::ToTWAlgorithm(obj));
    }
};

TEST_F(ConstructionFixture, DeviceAlgorithmStartsWithItsParameterSetAndDefaults)
{
    TWAlgorithm* alg = AlgoCreate();
    ASSERT_NE(alg, nullptr);
    StdNand* n = static_cast<StdNand*>(FlashAlg64::FromTWAlgorithm(alg));
    EXPECT_EQ(static_cast<void*>(n), static_cast<void*>(LM_Phapi::pPsElements[0]));
    EXPECT_EQ(PoolElements(), 1u);

    // Built here, later by initialisation, or not at all for this device.
    EXPECT_EQ(n->m_bb_mgr_p, nullptr);
    EXPECT_EQ(n->m_nand_api_p, nullptr);
    EXPECT_EQ(n->m_otp_info_p, nullptr);
    EXPECT_EQ(n->m_DieInfo_p, nullptr);
    EXPECT_EQ(n->m_PrimaryBadBlockInfo_p, nullptr);
    EXPECT_EQ(n->m_SecondaryBadBlockInfo_p, nullptr);
    EXPECT_EQ(n->m_BlankPage_p, nullptr);
    EXPECT_EQ(n->m_BadBlockInfoCopy_p, nullptr);
    EXPECT_EQ(n->m_pPageFreeStatus, nullptr);
    EXPECT_EQ(n->m_pBlockLastFreeSpaceBgnPage, nullptr);
    EXPECT_EQ(n->m_PreProgBlocks_p, nullptr);

    // The parameter set.
    EXPECT_EQ(n->m_DevBlocks, 1024u);
    EXPECT_EQ(n->m_ImgBlocks, 1024u);
    EXPECT_EQ(n->m_PagesPerBlock, 64u);
    EXPECT_EQ(n->m_BlkBadMax, 20u);
    EXPECT_EQ(n->m_MainWords, 2048u);
    EXPECT_EQ(n->m_SpareWords, 64u);
    EXPECT_EQ(n->m_AleStyle, 2u);
    EXPECT_EQ(n->m_read_timeout, 30u);
    EXPECT_EQ(n->m_reset_timeout, 500u);
    EXPECT_EQ(n->m_WePin, 0xA6);
    EXPECT_EQ(n->m_OePin, 0xA7);
    EXPECT_EQ(n->m_AlePin, 0xA5);
    EXPECT_EQ(n->m_ClePin, 0xA4);
    EXPECT_EQ(n->m_CePin, 8);
    EXPECT_EQ(n->m_pinSE, 0xA9);
    EXPECT_EQ(n->m_SchemeSettingName, nullptr);
    EXPECT_EQ(n->m_SectorBase, 0u);
    EXPECT_EQ(n->m_EngineWaitStates, 2u);
    EXPECT_EQ(n->m_DieAvailStart, 0u);
    EXPECT_EQ(n->m_DevAvailSize, 0u);
    EXPECT_EQ(n->m_DataWidth, 8);
    EXPECT_EQ(n->m_PageWords, 2112u);
    EXPECT_EQ(n->m_PageBytes, 2112u);

    // The mark word 0x8000 puts the mark on the first spare byte, low byte compared.
    EXPECT_EQ(n->m_BadBlkmarkOffset, 0u);
    EXPECT_EQ(n->m_BusCompMask, 0xFF00);
    EXPECT_TRUE(n->m_DirectPinAdapter) << "this device's pins need direct pin mode";

    EXPECT_EQ(n->m_VerifyLevelDivisor, 1);
    EXPECT_FALSE(n->m_bUse8BitBadBlockMarking);
    EXPECT_FALSE(n->m_bInitialized);
    EXPECT_FALSE(n->m_VerifyAfterProgramming);
    EXPECT_FALSE(n->m_ImageMarksChecked);
    EXPECT_FALSE(n->m_ResetBeforeProgram);
    EXPECT_FALSE(n->m_ResetBeforeRead);
    EXPECT_FALSE(n->m_ReadDone);
    EXPECT_FALSE(n->m_Fill00ToInitialBB);
    EXPECT_FALSE(n->m_NoSafetyIDCheck);
    EXPECT_EQ(n->m_BBSchemeID, 0u);
    EXPECT_EQ(n->m_BBMarkStyle, BadBlockMgr::BBMARK_DEFAULT);
    EXPECT_EQ(n->m_BBDetection, 0u);
    EXPECT_EQ(n->m_uSdelayBusyPoll, 0u);
    EXPECT_EQ(n->m_ExtraIDCount, 0u);
    EXPECT_EQ(n->m_PageErrorBitsAllowed, 0u);
    EXPECT_EQ(n->m_CurPageErrorBitsAllowed, 0u);
    EXPECT_EQ(n->m_ErrorBitsAllowedPerChip, 0x0FFFFFFFu);
    ASSERT_NE(n->m_MarkBadList1_p, nullptr);
    ASSERT_NE(n->m_MarkBadList2_p, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(n->m_MarkBadList1_p[i], 0u);
        EXPECT_EQ(n->m_MarkBadList2_p[i], 0u);
    }

    // Kind 5, flagged as living in the pool; the host sees the kind alone.
    EXPECT_EQ(alg->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(alg->APITypeGet(), PROG_API_TYPE_FLASH);
    FlashAlg* flash = n;
    EXPECT_EQ(flash->GetDevSectors(), _sects);
    EXPECT_EQ(n->GetDevSectorGroups(), nullptr);
    EXPECT_EQ(n->GetDevParms64(), nullptr);

    const std::string& debug = sim::DebugText();
    EXPECT_LT(debug.find("TWAlgorithm Constructed\n"), debug.find("StdNand CtorInit\n"));
    Destroy(n);
    EXPECT_EQ(PoolElements(), 0u);
}

TEST_F(ConstructionFixture, EveryFormStoresItsArgumentsAndSetsThePoolFlag)
{
    NAND_OTP_Info otp = {};
    NandDieInfo dies[2] = {};
    StdNand* a = StdNand::CreateObj(&parms, _pins, _sects, &params, &otp, 10, 11, 12, 13, 14, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_otp_info_p, &otp);
    EXPECT_EQ(a->m_DieInfo_p, nullptr);
    EXPECT_EQ(a->m_DieAvailStart, 10u);
    EXPECT_EQ(a->m_DieImgStart, 11u);
    EXPECT_EQ(a->m_DieAvailEnd, 12u);
    EXPECT_EQ(a->m_DieImgEnd, 13u);
    EXPECT_EQ(a->m_DevAvailSize, 14u);
    EXPECT_TRUE(a->m_bUse8BitBadBlockMarking);
    Destroy(a);

    StdNand* b = StdNand::CreateObj(&parms, _pins, _sects, &params, &otp, dies, 0, 0, 0, 0, 0, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_otp_info_p, &otp);
    EXPECT_EQ(b->m_DieInfo_p, dies);
    Destroy(b);

    DEVSECTORGROUPS* groups = reinterpret_cast<DEVSECTORGROUPS*>(&otp);
    DEVPARMS_64* parms64 = reinterpret_cast<DEVPARMS_64*>(dies);
    const u64 big = 0x123456789ull;
    StdNand* c = StdNand::CreateObj(&parms, _pins, groups, &params, nullptr, dies, parms64,
                                    AlgorithmTypes::ALGO_TYPE_9, big, big + 1, big + 2, big + 3, big + 4, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(FlashAlg64::ToTWAlgorithm(c)->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_9);
    FlashAlg* flash = c;
    EXPECT_EQ(flash->GetDevSectors(), nullptr);
    EXPECT_EQ(c->GetDevSectorGroups(), groups);
    EXPECT_EQ(c->GetDevParms64(), parms64);
    EXPECT_EQ(c->m_DieImgStart, big + 1);
    EXPECT_EQ(c->m_DevAvailSize, big + 4);
    Destroy(c);

    StdNandParams older = alg_params;
    StdNand* d = StdNand::CreateObj(&parms, _pins, _sects, &older, false);
    ASSERT_NE(d, nullptr);
    // No pins in the older set: the direct-pin adapter's pins.
    EXPECT_EQ(d->m_CePin, 8);
    EXPECT_EQ(d->m_WePin, 0xA6);
    EXPECT_EQ(d->m_OePin, 0xA7);
    EXPECT_EQ(d->m_AlePin, 0xA5);
    EXPECT_EQ(d->m_ClePin, 0xA4);
    EXPECT_EQ(d->m_pinSE, 0xA9);
    EXPECT_EQ(d->m_SchemeSettingName, nullptr);
    EXPECT_EQ(d->m_DieImgEnd, 0u);
    EXPECT_EQ(d->m_EngineWaitStates, 0u);
    EXPECT_EQ(d->m_DevBlocks, 1024u);
    Destroy(d);
    EXPECT_EQ(PoolElements(), 0u);
}

struct MarkCase {
    u8 busWidth;
    u32 markWord;
    bool use8BitMarks;
    u16 mask;
    u32 offset;
};

TEST_F(ConstructionFixture, BadBlockMarkDefaultsFollowTheMarkWordAndBusWidth)
{
    const MarkCase cases[] = {
        {8, 0x8000, false, 0xFF00, 0},
        {8, 0x8003, false, 0xFF00, 3},
        {8, 0x0000, false, 0xFF00, 5},
        {8, 0x0000, true, 0xFF00, 5},
        {16, 0x8002, false, 0x0000, 2},
        {16, 0x0000, true, 0x0000, 2},
        {16, 0x0000, false, 0x0000, 0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x" << int(c.busWidth) << " mark word 0x" << std::hex << c.markWord
                                        << " 8-bit marks " << c.use8BitMarks);
        parms.bus_width = c.busWidth;
        parms.bb_mark_offset = c.markWord;
        StdNand* n = StdNand::CreateObj(&parms, _pins, _sects, &params, 0, 0, 0, 0, 0, c.use8BitMarks);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->m_BusCompMask, c.mask);
        EXPECT_EQ(n->m_BadBlkmarkOffset, c.offset);
        EXPECT_EQ(n->m_PageBytes, 2112u * c.busWidth / 8);
        Destroy(n);
    }
}

TEST_F(ConstructionFixture, DeviceFlagsAndAdapterSetTheConstructionFlags)
{
    struct FlagCase {
        u32 flags2;
        u32 adapter;
        bool resetBeforeProgram, resetBeforeRead, directPins;
    } const cases[] = {
        {0x0, ADAPTER_TSOP48_NAND, false, false, true},
        {0x1, ADAPTER_Q731, true, false, true},
        {0x4, 1, false, true, false},
        {0x5, 0, true, true, false},
        {0x2, ADAPTER_TSOP48_NAND, false, false, true},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags2 0x" << std::hex << c.flags2 << " adapter " << std::dec << c.adapter);
        parms.DevFlags2 = c.flags2;
        parms.adapter_model = c.adapter;
        StdNand* n = Standard();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->m_ResetBeforeProgram, c.resetBeforeProgram);
        EXPECT_EQ(n->m_ResetBeforeRead, c.resetBeforeRead);
        EXPECT_EQ(n->m_DirectPinAdapter, c.directPins);
        Destroy(n);
    }
}

// The constructors run before any host is known: their errors are debug lines then, and
// reach a host only when one is registered with the services.
struct AdapterCase {
    const char* form;
    u32 adapter;
    PIN_NAME_E se;
    int line; // 0: no error
};

StdNand* Build(const char* form, DEVPARMS* parms, StdNandParamsPins* params)
{
    static NAND_OTP_Info otp = {};
    static NandDieInfo die = {};
    if (std::strcmp(form, "pins") == 0)
        return StdNand::CreateObj(parms, _pins, _sects, params, 0, 0, 0, 0, 0, false);
    if (std::strcmp(form, "otp") == 0)
        return StdNand::CreateObj(parms, _pins, _sects, params, &otp, 0, 0, 0, 0, 0, false);
    if (std::strcmp(form, "dies") == 0)
        return StdNand::CreateObj(parms, _pins, _sects, params, &otp, &die, 0, 0, 0, 0, 0, false);
    if (std::strcmp(form, "64") == 0)
        return StdNand::CreateObj(parms, _pins, nullptr, params, &otp, &die, nullptr, AlgorithmTypes::ALGO_TYPE_STDNAND,
                                  0, 0, 0, 0, 0, false);
    return StdNand::CreateObj(parms, _pins, _sects, static_cast<StdNandParams*>(params), false);
}

TEST_F(ConstructionFixture, AdapterChecksWithoutAHostWriteTheErrorLine)
{
    const AdapterCase cases[] = {
        {"pins", ADAPTER_Q731, 0x0C, 953},
        {"otp", ADAPTER_Q731, 0x0C, 1028},
        {"dies", ADAPTER_Q731, 0x0C, 1104},
        {"64", ADAPTER_Q731, 0x0C, 1182},
        {"pins", ADAPTER_Q731, 0xA9, 0},
        {"64", ADAPTER_Q731, 0xA9, 0},
        {"pins", ADAPTER_TSOP48_NAND, 0x0C, 0},
        {"dies", 1, 0x00, 0},
        {"older", 1, 0, 878},
        {"older", ADAPTER_TSOP48_NAND, 0, 0},
        {"older", ADAPTER_Q731, 0, 0},
    };
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form << " adapter " << c.adapter << " SE 0x" << std::hex << c.se);
        sim::DebugClear();
        parms.adapter_model = c.adapter;
        params.se_pin = c.se;
        StdNand* n = Build(c.form, &parms, &params);
        ASSERT_NE(n, nullptr);
        const std::string& debug = sim::DebugText();
        if (c.line == 0) {
            EXPECT_EQ(debug.find("Error at"), std::string::npos) << debug;
        } else {
            const char* text = c.line == 878 ? "Obsolete ctor used; please use Parameterset with Pins"
                                             : "m_pinSE must be A9 on adapter Q731";
            std::string expected = "Error at StdNand.cpp line " + std::to_string(c.line) + ": " + text + "\n";
            EXPECT_EQ(Count(debug, expected), 1u) << debug;
        }
        Destroy(n);
    }
    EXPECT_EQ(PoolElements(), 0u);
}

TEST_F(ConstructionFixture, AdapterCheckRaisesOnARegisteredHost)
{
    // Where the constructor's tail keeps its two lists, learnt from a sound object.
    StdNand* sound = Standard();
    ASSERT_NE(sound, nullptr);
    const u8* base = reinterpret_cast<const u8*>(sound);
    const size_t at1 = reinterpret_cast<const u8*>(&sound->m_MarkBadList1_p) - base;
    const size_t at2 = reinterpret_cast<const u8*>(&sound->m_MarkBadList2_p) - base;
    Destroy(sound);

    LM_Phapi::m_flashapi_p = &host;
    LM_Phapi::m_initialized = true;
    parms.adapter_model = ADAPTER_Q731;
    params.se_pin = 0x0C;
    try {
        Standard();
        FAIL() << "no error raised";
    } catch (const sim::HostError& e) {
        EXPECT_EQ(e.code, 552u);
        EXPECT_EQ(e.line, 953);
        EXPECT_EQ(e.file, "StdNand.cpp");
        EXPECT_EQ(e.message, "m_pinSE must be A9 on adapter Q731");
    }
    // The error ended the constructor after its tail ran: give back the lists it took.
    u32* lists[2];
    std::memcpy(&lists[0], LM_Phapi::pPsElements[0] + at1, sizeof lists[0]);
    std::memcpy(&lists[1], LM_Phapi::pPsElements[0] + at2, sizeof lists[1]);
    delete[] lists[0];
    delete[] lists[1];
}

TEST_F(ConstructionFixture, DestroyingAnUninitialisedObjectReleasesOnlyItselfAndItsLists)
{
    LM_Phapi::m_flashapi_p = &host;
    LM_Phapi::m_initialized = true;
    StdNand* n = Standard();
    ASSERT_NE(n, nullptr);
    n->FlashAlg64::ProgApiPtrSet(&host);
    u64 frees = host.Memory().NullFrees() + host.Memory().DoubleFrees() + host.Memory().ForeignFrees();
    Destroy(n);
    EXPECT_EQ(PoolElements(), 0u);
    EXPECT_EQ(host.Memory().Calls(), 0u);
    EXPECT_EQ(host.Memory().NullFrees() + host.Memory().DoubleFrees() + host.Memory().ForeignFrees(), frees);
    EXPECT_EQ(Count(sim::DebugText(), "StdNand dtor\n"), 1u);
}

TEST_F(ConstructionFixture, DestructionReturnsHostBuffersThroughTheHost)
{
    LM_Phapi::m_flashapi_p = &host;
    LM_Phapi::m_initialized = true;
    StdNand* n = Standard();
    ASSERT_NE(n, nullptr);
    n->FlashAlg64::ProgApiPtrSet(&host);
    n->m_PrimaryBadBlockInfo_p = static_cast<u8*>(host.MemAlloc(1024));
    n->m_SecondaryBadBlockInfo_p = static_cast<u8*>(host.MemAlloc(1024));
    n->m_BlankPage_p = static_cast<u8*>(host.MemAlloc(2112));
    n->m_pPageFreeStatus = static_cast<u8*>(host.MemAlloc(8192));
    n->m_pBlockLastFreeSpaceBgnPage = static_cast<u16*>(host.MemAlloc(2048));
    n->m_PreProgBlocks_p = static_cast<u8*>(host.MemAlloc(6));
    EXPECT_EQ(host.Memory().LiveCount(), 6u);
    Destroy(n);
    EXPECT_EQ(host.Memory().LiveCount(), 0u);
    EXPECT_EQ(host.Memory().DoubleFrees() + host.Memory().ForeignFrees(), 0u);
}

} // namespace
