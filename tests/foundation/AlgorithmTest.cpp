// The algorithm interfaces: default operations, the host handshake, power, the casts between
// the parts the host holds, and destruction.
#include "FlashAlg64.h"
#include "ServicesRig.h"

#include <cstddef>
#include <functional>
#include <new>
#include <string>

namespace foundation {
namespace {

int g_destroyed = 0;

DEVPARMS MakeParms()
{
    DEVPARMS p = DEVPARMS();
    p.num_sectors = 1024;
    p.supply1 = 330;
    p.supply2 = 800;
    p.supply3 = 300;
    return p;
}

// An algorithm in the shape of the module's own: paging part first, kind and pool flag as
// given, optionally holding a pool element of its own as the real one holds its driver.
class PagingAlg : public FlashAlg64 {
public:
    PagingAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, ALGO_TYPE_E kind, bool inPool = false,
              bool holdsElement = false)
        : FlashAlg64(parms, pins, sects, kind), m_element_p(nullptr)
    {
        if (inPool)
            m_AlgoType |= ALGO_TYPE_IN_POOL;
        if (holdsElement)
            m_element_p = LM_Phapi::AlignedBufGet(64);
    }
    PagingAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64)
        : FlashAlg64(parms, pins, groups, parms64, ALGO_TYPE_STDNAND), m_element_p(nullptr)
    {
    }
    ~PagingAlg() override
    {
        if (m_element_p)
            LM_Phapi::AlignedBufFree(m_element_p);
        ++g_destroyed;
    }
    ALGO_TYPE_E AlgoTypeGet() override { return static_cast<ALGO_TYPE_E>(m_AlgoType & ALGO_TYPE_KIND_MASK); }

    u32 TypeWord() const { return m_AlgoType; }
    ProgAPI* Api() const { return m_ProgAPI_p; }
    FlashProgAPI* FlashApi() const { return m_FlashProgAPI_p; }
    volatile void* HostAddr(int i) const { return m_HostAddr[i]; }

private:
    void* m_element_p;
};

class PlainFlash : public FlashAlg {
public:
    PlainFlash(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects) : FlashAlg(parms, pins, sects) {}
    u32 TypeWord() const { return m_AlgoType; }
};

class PlainTW : public TWAlgorithm {
public:
    using TWAlgorithm::TWAlgorithm;
    u32 TypeWord() const { return m_AlgoType; }
    ProgAPI* Api() const { return m_ProgAPI_p; }
    volatile void* HostAddr(int i) const { return m_HostAddr[i]; }
};

struct Algorithms : ServicesRig {
    DEVPARMS parms = MakeParms();
    DEVPINS pins[2] = {{0x1F, 0}, {0x0F, 1}};
    DEVSECTORS sects[3] = {{0, 0x20FFF}, {0x21000, 0x41FFF}, {0x42000, 0x62FFF}};

    void SetUp() override
    {
        ServicesRig::SetUp();
        SetChipSelects(0, 0, kBoard1BR3, kBoard1OR3);
        g_destroyed = 0;
    }
};

struct DefaultCase {
    const char* name;
    std::function<void()> call;
    u16 line;
    const char* file;
};

void ExpectDefaults(const std::vector<DefaultCase>& cases)
{
    for (const DefaultCase& c : cases) {
        sim::HostError e = RaisedBy(c.call);
        EXPECT_EQ(e.code, 33u) << c.name;
        EXPECT_EQ(e.line, c.line) << c.name;
        EXPECT_EQ(e.file, c.file) << c.name;
        EXPECT_FALSE(e.hasMessage) << c.name;
    }
}

TEST_F(Algorithms, FlashAlg64DefaultsRaiseThirtyThreeWithTheirLines)
{
    PagingAlg alg(&parms, pins, sects, AlgorithmTypes::ALGO_TYPE_STDNAND);
    TWAlgorithm* tw = FlashAlg64::ToTWAlgorithm(&alg);
    tw->ProgApiPtrSet(&host); // as the host does, through the part it holds
    // The flash operations as the host reaches them from the part it holds, and the paging ones
    // from the object's start.
    FlashAlg* fa = static_cast<FlashAlg*>(tw);
    AlgImagePaging* paging = &alg;
    ImagePageInfo info = ImagePageInfo();
    const char* F64 = "include/FlashAlg64";
    const char* F = "include/FlashAlg";
    ExpectDefaults({
        {"PowerUp", [&] { tw->PowerUp(); }, 27, F64},
        {"PowerDown", [&] { tw->PowerDown(); }, 33, F64},
        {"IDCheck", [&] { fa->IDCheck(); }, 39, F64},
        {"BlankCheck", [&] { fa->BlankCheck(); }, 46, F64},
        {"Erase", [&] { fa->Erase(); }, 53, F64},
        {"Program(info)", [&] { paging->Program(info); }, 60, F64},
        {"Protect", [&] { fa->Protect(); }, 67, F64},
        {"Verify(info)", [&] { paging->Verify(info); }, 74, F64},
        {"Read(info)", [&] { paging->Read(info); }, 81, F64},
        {"VerifySecProt", [&] { paging->VerifySecProt(); }, 90, F64},
        {"ReadSecProt", [&] { alg.ReadSecProt(); }, 96, F64},
        {"EraseBlock", [&] { fa->EraseBlock(1); }, 108, F64},
        {"ProgramBlock", [&] { fa->ProgramBlock(1); }, 116, F64},
        {"ProtectBlock", [&] { fa->ProtectBlock(1); }, 124, F64},
        {"Function1", [&] { fa->Function1(nullptr, 0); }, 133, F64},
        {"Function2", [&] { fa->Function2(nullptr, 0); }, 142, F64},
        {"Function3", [&] { fa->Function3(nullptr, 0); }, 151, F64},
        {"Op1", [&] { fa->Op1(nullptr, 0); }, 160, F64},
        {"Op2", [&] { fa->Op2(nullptr, 0); }, 169, F64},
        {"Op3", [&] { fa->Op3(nullptr, 0); }, 178, F64},
        // The argument-less forms keep the flash interface's own defaults.
        {"Program()", [&] { fa->Program(); }, 61, F},
        {"Verify()", [&] { fa->Verify(); }, 75, F},
        {"Read()", [&] { fa->Read(); }, 82, F},
        {"Program() on the object", [&] { alg.Program(); }, 61, F},
    });
}

TEST_F(Algorithms, FlashAlgDefaultsRaiseThirtyThreeWithTheirLines)
{
    PlainFlash alg(&parms, pins, sects);
    alg.ProgApiPtrSet(&host);
    const char* F = "include/FlashAlg";
    ExpectDefaults({
        {"PowerUp", [&] { alg.PowerUp(); }, 28, F},
        {"PowerDown", [&] { alg.PowerDown(); }, 34, F},
        {"IDCheck", [&] { alg.IDCheck(); }, 40, F},
        {"BlankCheck", [&] { alg.BlankCheck(); }, 47, F},
        {"Erase", [&] { alg.Erase(); }, 54, F},
        {"Program", [&] { alg.Program(); }, 61, F},
        {"Protect", [&] { alg.Protect(); }, 68, F},
        {"Verify", [&] { alg.Verify(); }, 75, F},
        {"Read", [&] { alg.Read(); }, 82, F},
        {"EraseBlock", [&] { alg.EraseBlock(0); }, 90, F},
        {"ProgramBlock", [&] { alg.ProgramBlock(0); }, 98, F},
        {"ProtectBlock", [&] { alg.ProtectBlock(0); }, 106, F},
        {"Function1", [&] { alg.Function1(nullptr, 1); }, 115, F},
        {"Function2", [&] { alg.Function2(nullptr, 1); }, 124, F},
        {"Function3", [&] { alg.Function3(nullptr, 1); }, 133, F},
        {"Op1", [&] { alg.Op1(nullptr, 1); }, 142, F},
        {"Op2", [&] { alg.Op2(nullptr, 1); }, 151, F},
        {"Op3", [&] { alg.Op3(nullptr, 1); }, 160, F},
    });
    EXPECT_EQ(host.Raises().size(), 18u);
}

TEST_F(Algorithms, DefaultsWithoutAHostWriteTheDebugLineAndReturnTheirResults)
{
    PagingAlg alg(&parms, pins, sects, AlgorithmTypes::ALGO_TYPE_STDNAND);
    ImagePageInfo info = ImagePageInfo();
    struct Case {
        std::function<int()> call;
        int result;
        const char* debug;
    } cases[] = {
        {[&] { return alg.IDCheck(); }, 0, "Error at include/FlashAlg64 line 39\n"},
        {[&] { return alg.BlankCheck(); }, 2, "Error at include/FlashAlg64 line 46\n"},
        {[&] { return alg.Program(info); }, 2, "Error at include/FlashAlg64 line 60\n"},
        {[&] { return alg.Read(); }, 2, "Error at include/FlashAlg line 82\n"},
        {[&] { return alg.Op3(nullptr, 0); }, 0, "Error at include/FlashAlg64 line 178\n"},
    };
    for (const Case& c : cases) {
        sim::DebugClear();
        EXPECT_EQ(c.call(), c.result) << c.debug;
        EXPECT_EQ(sim::DebugText(), c.debug);
    }
    alg.PowerUp();
    EXPECT_TRUE(host.Raises().empty());
}

TEST_F(Algorithms, IsSupportedAnswersImagePagingOnlyAndClearsTheOutput)
{
    PagingAlg alg(&parms, pins, sects, AlgorithmTypes::ALGO_TYPE_STDNAND);
    AlgImagePaging* paging = &alg;
    struct Case {
        int query;
        bool supported;
    } cases[] = {{0, true}, {1, false}, {2, false}, {7, false}};
    for (const Case& c : cases) {
        int dummy = 0;
        void* out = &dummy;
        EXPECT_EQ(paging->IsSupported(static_cast<AlgorithmTypes::ALG_SUPPORT_QUERY_E>(c.query), &out), c.supported)
            << c.query;
        EXPECT_EQ(out, nullptr) << c.query;
    }
    EXPECT_TRUE(paging->IsSupported(AlgorithmTypes::ALG_SUPPORT_IMAGE_PAGING));
}

TEST_F(Algorithms, ThePartTheHostHoldsConvertsBackToTheSameObject)
{
    PagingAlg alg(&parms, pins, sects, AlgorithmTypes::ALGO_TYPE_STDNAND);
    TWAlgorithm* tw = FlashAlg64::ToTWAlgorithm(&alg);
    const u8* start = reinterpret_cast<const u8*>(&alg);
    const u8* part = reinterpret_cast<const u8*>(tw);
    // The paging interface is at the object's start; the part the host holds lies after it.
    EXPECT_EQ(reinterpret_cast<const u8*>(static_cast<AlgImagePaging*>(&alg)), start);
    EXPECT_GE(part, start + sizeof(void*));
    EXPECT_LT(part, start + sizeof(PagingAlg));
    EXPECT_EQ(FlashAlg64::FromTWAlgorithm(tw), &alg);
    EXPECT_EQ(FlashAlg64::FromTWAlgorithm(nullptr), nullptr);
    EXPECT_EQ(FlashAlg64::ToTWAlgorithm(nullptr), nullptr);
    // Virtual calls through the held part reach the object's own operations.
    EXPECT_EQ(tw->AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(tw->GetDevParms(), &parms);
}

TEST_F(Algorithms, HandshakeRegistersAFlashHostOnly)
{
    PlainTW generic(&parms, pins);
    generic.ProgApiPtrSet(&host);
    EXPECT_EQ(generic.Api(), &host);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);

    PagingAlg alg(&parms, pins, sects, AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(alg.Api(), nullptr);
    EXPECT_EQ(alg.FlashApi(), nullptr);
    FlashAlg64::ToTWAlgorithm(&alg)->ProgApiPtrSet(&host);
    EXPECT_EQ(alg.Api(), &host);
    EXPECT_EQ(alg.FlashApi(), &host);
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
    EXPECT_TRUE(LM_Phapi::m_initialized);
}

TEST_F(Algorithms, ConstructionKindsAndInitialisation)
{
    sim::DebugClear();
    PlainTW tw(&parms, pins);
    EXPECT_EQ(sim::DebugText(), "TWAlgorithm Constructed\n");
    EXPECT_EQ(tw.TypeWord(), 1u);
    EXPECT_EQ(tw.APITypeGet(), PROG_API_TYPE_GENERIC);
    PlainTW typed(&parms, pins, AlgorithmTypes::ALGO_TYPE_9, PROG_API_TYPE_FLASH);
    EXPECT_EQ(typed.AlgoTypeGet(), AlgorithmTypes::ALGO_TYPE_9);
    EXPECT_EQ(typed.APITypeGet(), PROG_API_TYPE_FLASH);
    PlainFlash flash(&parms, pins, sects);
    EXPECT_EQ(flash.TypeWord(), 2u);
    EXPECT_EQ(flash.APITypeGet(), PROG_API_TYPE_FLASH);

    // Without a host Initialize does nothing; with one it fills the addresses in order.
    sim::DebugClear();
    tw.Initialize();
    EXPECT_EQ(tw.HostAddr(0), nullptr);
    EXPECT_EQ(sim::DebugText(), "");
    tw.ProgApiPtrSet(&host);
    tw.Initialize();
    const BusAddr expect[8] = {sim::map::kIoWindow, sim::map::kGangPort, sim::map::kIoWindow, sim::map::kGangPort,
                               sim::map::kIoWindow, sim::map::kGangPort, sim::map::kCompare, sim::map::kCompareMask};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(platform::BusAddrOf(tw.HostAddr(i)), expect[i]) << i;
    EXPECT_EQ(sim::DebugText(), "TWAlgorithm Initialized\n");
}

TEST_F(Algorithms, PowerSwitchesTheThreeSupplies)
{
    PlainTW tw(&parms, pins);
    tw.PowerUp(); // no host yet: nothing to switch
    tw.ProgApiPtrSet(&host);
    tw.PowerUp();
    EXPECT_EQ(host.Supply(1), 330);
    EXPECT_EQ(host.Supply(2), 800);
    EXPECT_EQ(host.Supply(3), 300);
    tw.PowerDown();
    EXPECT_EQ(host.Supply(1), 0);
    EXPECT_EQ(host.Supply(2), 0);
    EXPECT_EQ(host.Supply(3), 0);
}

TEST_F(Algorithms, GettersReturnTheRecords)
{
    PagingAlg alg(&parms, pins, sects, AlgorithmTypes::ALGO_TYPE_STDNAND);
    EXPECT_EQ(alg.GetDevParms(), &parms);
    EXPECT_EQ(alg.GetDevPins(), pins);
    EXPECT_EQ(alg.GetDevSectors(), sects);
    // The count comes from the device parameters, not from the three-entry table.
    EXPECT_EQ(alg.GetNumSectors(), 1024u);
    EXPECT_EQ(alg.GetDevSectorGroups(), nullptr);
    EXPECT_EQ(alg.GetDevParms64(), nullptr);

    alignas(8) u8 groups[8], parms64[8];
    PagingAlg wide(&parms, pins, reinterpret_cast<DEVSECTORGROUPS*>(groups), reinterpret_cast<DEVPARMS_64*>(parms64));
    EXPECT_EQ(wide.GetDevSectors(), nullptr);
    EXPECT_EQ(static_cast<void*>(wide.GetDevSectorGroups()), groups);
    EXPECT_EQ(static_cast<void*>(wide.GetDevParms64()), parms64);
}

TEST_F(Algorithms, DestructFreesAPoolObjectInPlace)
{
    for (auto kind : {AlgorithmTypes::ALGO_TYPE_STDNAND, AlgorithmTypes::ALGO_TYPE_8, AlgorithmTypes::ALGO_TYPE_9}) {
        g_destroyed = 0;
        sim::DebugClear();
        void* mem = LM_Phapi::AlignedBufGet(sizeof(PagingAlg));
        PagingAlg* alg = new (mem) PagingAlg(&parms, pins, sects, kind, true, true);
        ASSERT_EQ(LM_Phapi::pPSCurPtrNum, 2u);
        TWAlgorithm* tw = FlashAlg64::ToTWAlgorithm(alg);
        EXPECT_EQ(tw->AlgoTypeGet(), kind); // although bit 31 of the type word is set
        EXPECT_NE(alg->TypeWord() & TWAlgorithm::ALGO_TYPE_IN_POOL, 0u);
        const u64 hostCalls = host.Memory().Calls();

        TWAlgorithm::AlgorithmDestruct(tw);
        EXPECT_EQ(g_destroyed, 1) << kind;
        // The destructor released its own element; the destruction exactly one more.
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u) << kind;
        EXPECT_EQ(host.Memory().Calls(), hostCalls);
        EXPECT_NE(sim::DebugText().find("TWAlg Destruct: manual delete from LM_Phapi buffer\n"), std::string::npos);
        EXPECT_EQ(LM_Phapi::AlignedBufGet(4), mem);
        LM_Phapi::AlignedBufFree(mem);
    }
}

TEST_F(Algorithms, DestructDeletesAHeapObjectAndLeavesOtherKindsAlone)
{
    struct Case {
        AlgorithmTypes::ALGO_TYPE_E kind;
        bool destroyed;
    } cases[] = {
        {AlgorithmTypes::ALGO_TYPE_STDNAND, true}, {AlgorithmTypes::ALGO_TYPE_6, true},
        {AlgorithmTypes::ALGO_TYPE_9, true},       {AlgorithmTypes::ALGO_TYPE_TW, false},
        {AlgorithmTypes::ALGO_TYPE_FLASH, false},  {AlgorithmTypes::ALGO_TYPE_3, false},
        {AlgorithmTypes::ALGO_TYPE_4, false},
    };
    for (const Case& c : cases) {
        g_destroyed = 0;
        sim::DebugClear();
        PagingAlg* alg = new PagingAlg(&parms, pins, sects, c.kind);
        TWAlgorithm::AlgorithmDestruct(FlashAlg64::ToTWAlgorithm(alg));
        EXPECT_EQ(g_destroyed, c.destroyed ? 1 : 0) << c.kind;
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u);
        EXPECT_EQ(sim::DebugText().find("manual delete"), std::string::npos);
        if (!c.destroyed)
            delete alg;
    }
    TWAlgorithm::AlgorithmDestruct(nullptr);
}

TEST(ImagePageInfoLayout, FieldsSitWhereTheHostPutsThem)
{
    const size_t p = sizeof(void*);
    EXPECT_EQ(offsetof(ImagePageInfo, beg_data_p), 0u);
    EXPECT_EQ(offsetof(ImagePageInfo, end_data_p), p);
    EXPECT_EQ(offsetof(ImagePageInfo, offset_lo), 2 * p);
    EXPECT_EQ(offsetof(ImagePageInfo, start_blk), 2 * p + 4);
    EXPECT_EQ(offsetof(ImagePageInfo, num_blks), 2 * p + 8);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_b0), 2 * p + 12);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_b1), 2 * p + 13);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_h0), 2 * p + 14);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_h1), 2 * p + 16);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_b2), 2 * p + 18);
    EXPECT_EQ(offsetof(ImagePageInfo, offset_hi), 2 * p + 20);
    EXPECT_EQ(offsetof(ImagePageInfo, src_type), 2 * p + 24);
    EXPECT_EQ(offsetof(ImagePageInfo, stream_pos), 2 * p + 32);
    if (p == 4) {
        EXPECT_EQ(sizeof(ImagePageInfo), 48u);
    }
}

TEST(DeviceRecordLayout, ParametersAreEightyFourBytesWithTheirFieldsInPlace)
{
    EXPECT_EQ(sizeof(DEVPARMS), 84u);
    struct Case {
        size_t offset, expect;
    } cases[] = {
        {offsetof(DEVPARMS, adapter_model), 4}, {offsetof(DEVPARMS, maker_id), 10},
        {offsetof(DEVPARMS, device_id), 12},    {offsetof(DEVPARMS, bus_width), 14},
        {offsetof(DEVPARMS, page_size), 16},    {offsetof(DEVPARMS, num_sectors), 20},
        {offsetof(DEVPARMS, num_pins), 24},     {offsetof(DEVPARMS, supply1), 26},
        {offsetof(DEVPARMS, supply2), 28},      {offsetof(DEVPARMS, supply3), 30},
        {offsetof(DEVPARMS, ErasePolls), 36},   {offsetof(DEVPARMS, ProgPolls), 40},
        {offsetof(DEVPARMS, bb_mark_offset), 48}, {offsetof(DEVPARMS, DevFlags1), 52},
        {offsetof(DEVPARMS, DevFlags2), 56},    {offsetof(DEVPARMS, DevFlags3), 60},
        {offsetof(DEVPARMS, reserved5), 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.offset, c.expect);
    EXPECT_EQ(sizeof(DEVPINS), 8u);
    EXPECT_EQ(sizeof(DEVSECTORS), 8u);
}

} // namespace
} // namespace foundation
