// Socket failure recording and the small members the operations share: what the host and the
// services are told, when the caller goes on, the die test, the mark-page count, the
// streaming query, the bad-block table helpers and the on-chip ECC query.
#include "CoreRig.h"

#include <vector>

namespace {

using coretest::CoreRig;

struct Fail : CoreRig {
    void SetUp() override
    {
        CoreRig::SetUp();
        Ready();
    }
    bool MisCompare(u8 mask, u32 address = 0x5007, u16 data = 0x12)
    {
        bool r = false;
        Run("MisCompare", [&] {
            r = alg->MisCompare(AlgorithmTypes::DEV_OP_VERIFY, mask, address, data);
            return 0;
        });
        return r;
    }
};

// Whatever the mask carries above bit 3 (engine results repeat the DUT bits there), only
// DUT bits reach the host and the recorded status.
TEST_F(Fail, OnlyDutBitsAreRecordedAndReported)
{
    EXPECT_TRUE(MisCompare(0xA5));
    ASSERT_EQ(Host().Failures().size(), 1u);
    const sim::FailureReport& f = Host().Failures()[0];
    EXPECT_EQ(f.rawMask, 0x05);
    EXPECT_EQ(f.op, 5);
    EXPECT_EQ(f.address, 0x5007u);
    EXPECT_EQ(f.data, 0x12);
    for (int d = 0; d < 4; ++d) {
        const bool failed = (0x05 >> d) & 1;
        EXPECT_EQ(theLM_Phapi.m_SocketFailStatus[d].op,
                  failed ? AlgorithmTypes::DEV_OP_VERIFY : AlgorithmTypes::DEV_OP_NONE)
            << d;
        EXPECT_EQ(theLM_Phapi.m_SocketFailStatus[d].address, failed ? 0x5007u : 0u) << d;
    }

    // Engine bits alone name no socket: nothing is reported.
    EXPECT_FALSE(MisCompare(0xF0));
    EXPECT_EQ(Host().Failures().size(), 1u);
    EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
}

TEST_F(Fail, GoingOnDependsOnPausedSocketsAndWhatIsLeft)
{
    struct GoOnCase {
        const char* what;
        u32 keep;  // SetDutsState before the failure (0xFF: nothing paused)
        u8 mask;   // failing DUTs
        bool goOn;
        size_t reports;
    };
    const GoOnCase cases[] = {
        {"some left", 0xFF, 0x05, true, 1},
        {"none left, nothing paused", 0xFF, 0x0F, false, 1},
        {"none left but a paused socket comes back", 0x0D, 0x0D, true, 1},
        {"no failing socket, nothing paused", 0xFF, 0x00, false, 0},
        {"no failing socket, one paused", 0x0E, 0x00, true, 0},
    };
    for (const GoOnCase& c : cases) {
        SCOPED_TRACE(c.what);
        Build(coretest::TracedRig());
        Ready();
        ASSERT_TRUE(alg->SetDutsState(c.keep));
        EXPECT_EQ(MisCompare(c.mask), c.goOn);
        EXPECT_EQ(Host().Failures().size(), c.reports);
        alg->SetDutsState(0xFF);
    }
}

// Paused sockets come back; a socket the host failed meanwhile stays out.
TEST_F(Fail, PausedSocketsComeBackButNotFailedOnes)
{
    ASSERT_TRUE(alg->SetDutsState(0x1));
    EXPECT_EQ(alg->m_PausedDutMask, 0x0Eu);
    EXPECT_EQ(Host().ActiveDutMask(), 0x01);
    for (int d = 1; d < 4; ++d)
        EXPECT_EQ(Host().State(sim::SocketOfDut(d)), sim::SOCKET_PAUSED) << d;
    Host().SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, 0x08, 0, 0);

    ASSERT_TRUE(alg->SetDutsState(0xFF));
    EXPECT_EQ(alg->m_PausedDutMask, 0u);
    EXPECT_EQ(Host().ActiveDutMask(), 0x07);
    EXPECT_EQ(Host().State(sim::SocketOfDut(3)), sim::SOCKET_FAILED);
    EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];

    // With every socket out no operation can go on.
    Host().SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, 0x07, 0, 0);
    EXPECT_FALSE(alg->SetDutsState(0xFF));
}

TEST_F(Fail, DisableAllDutsExceptRemembersWhomItTookOut)
{
    Host().SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, 0x04, 0, 0);
    bool wasOn[4];
    alg->DisableAllDutsExcept(1, wasOn);
    EXPECT_EQ(Host().ActiveDutMask(), 0x02);
    const bool want[4] = {true, false, false, true};
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(wasOn[d], want[d]) << d;
}

TEST_F(Fail, SmallMembers)
{
    EXPECT_EQ(alg->DeviceAddrCompute(0x3FF, 0x3F), 0x3FF03Fu);
    EXPECT_EQ(alg->DeviceAddrCompute(1, 0), 0x1000u);

    for (u16 s = 0; s <= 4; ++s)
        EXPECT_EQ(alg->GetSocketEnumFromWord(s), s);
    EXPECT_EQ(alg->GetSocketEnumFromWord(5), 0);
    EXPECT_EQ(alg->GetSocketEnumFromWord(0xFFFF), 0);

    void* out = &out;
    EXPECT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_IMAGE_PAGING, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(alg->IsSupported(static_cast<AlgorithmTypes::ALG_SUPPORT_QUERY_E>(1)));
    EXPECT_TRUE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL)) << "F117 streams";
    StdNand::bDisable_TL = true;
    EXPECT_FALSE(alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL));

    EXPECT_EQ(alg->QueryExpOnChipECCState(3), 0);
    alg->m_HardwareECC = true;
    EXPECT_EQ(alg->QueryExpOnChipECCState(3), 0x0F);

    EXPECT_EQ(Run("Protect", [this] { return alg->Protect(); }).result, 0);
    EXPECT_EQ(Run("VerifySecProt", [this] { return alg->VerifySecProt(); }).result, 0);
    EXPECT_EQ(Run("ReadSecProt", [this] { return alg->ReadSecProt(); }).result, 0);
}

TEST_F(Fail, StreamingQueryNeedsTheEngine)
{
    Create(); // a fresh object: no engine driver yet
    sim::CallResult r = Run("IsSupported", [this] { return alg->IsSupported(AlgorithmTypes::ALG_SUPPORT_TL) ? 1 : 0; });
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 552u);
    EXPECT_EQ(r.error.file, "StdNandFail.cpp");
    EXPECT_FALSE(r.error.hasMessage);
}

TEST_F(Fail, DieTestAndMarkPagesFollowTheDeviceFlags)
{
    struct FlagCase {
        u32 flags3;
        u32 dieOfDut[4];
        u32 die;
        bool exists;
        int markPages;
    };
    const FlagCase cases[] = {
        {0x000, {0, 0, 0, 0}, 1, true, 2},  // one die: every die "exists"
        {0x100, {0, 0, 0, 0}, 1, false, 2}, // two dies, nobody on die 1
        {0x100, {0, 1, 0, 0}, 1, true, 2},
        {0x160, {0, 0, 0, 0}, 0, true, 2},  // mark pages at 0x40 and 0x20
        {0x010, {0, 0, 0, 0}, 0, true, 1},
        {0x2070, {0, 0, 0, 0}, 0, true, 4},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.flags3);
        parms.DevFlags3 = c.flags3;
        u32 dies[4];
        std::copy(c.dieOfDut, c.dieOfDut + 4, dies);
        EXPECT_EQ(alg->CheckDieExist(c.die, dies), c.exists);
        EXPECT_TRUE(alg->CheckDieExist(c.die, nullptr));
        EXPECT_EQ(alg->GetBBMarkPages(0), c.markPages);
        EXPECT_EQ(alg->GetBBMarkPages(700), c.markPages);
    }
}

TEST_F(Fail, BadBlockTableHelpers)
{
    std::fill(alg->m_PrimaryBadBlockInfo_p, alg->m_PrimaryBadBlockInfo_p + 1024, 0);
    alg->m_PrimaryBadBlockInfo_p[7] = 0x05;
    alg->m_PrimaryBadBlockInfo_p[1023] = 0x08;
    EXPECT_TRUE(alg->IsBlockBad(0, 7));
    EXPECT_FALSE(alg->IsBlockBad(1, 7));
    EXPECT_TRUE(alg->IsBlockBad(2, 7));
    EXPECT_TRUE(alg->IsBlockBad(3, 1023));
    sim::CallResult r = Run("IsBlockBad", [this] { return alg->IsBlockBad(0, 1024) ? 1 : 0; });
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, "assert failed: nBlockNum<m_DevBlocks");

    // The scheme's blocks to mark count as bad in every socket still in the job; a listed
    // block past the device has no entry to set.
    u32 listA[] = {3, 9};
    u32 listC[] = {4, 2000};
    s32* counts = reinterpret_cast<s32*>(alg->m_MarkBadList1_p);
    u32** lists = reinterpret_cast<u32**>(alg->m_MarkBadList2_p);
    counts[0] = 2;
    lists[0] = listA;
    counts[2] = 2;
    lists[2] = listC;
    counts[3] = 1;
    lists[3] = listA; // DUT 3 is out of the job: nothing for it
    Host().SocketFailReport(AlgorithmTypes::DEV_OP_PROGRAM, 0x08, 0, 0);
    std::vector<u8> info(1024, 0);
    alg->AddNewBadBlocksToTable(info.data());
    EXPECT_EQ(info[3], 0x01);
    EXPECT_EQ(info[9], 0x01);
    EXPECT_EQ(info[4], 0x04);
    for (size_t b = 0; b < info.size(); ++b) {
        if (b != 3 && b != 9 && b != 4) {
            EXPECT_EQ(info[b], 0) << b;
        }
    }
    counts[0] = counts[2] = counts[3] = 0;
    lists[0] = lists[2] = lists[3] = nullptr;
}

// Two dies of 512 blocks: the block within the die and the die each socket's block is on.
TEST_F(CoreRig, TwoDiesSplitBlocksAndSwitchTheChipEnable)
{
    NandDieInfo dies[2] = {{0xF1, 8, 0, 511, {}}, {0xDA, 9, 512, 1023, {}}};
    struct DieCase {
        u32 flags3;
        u32 phys[4];
        u32 dieBlock[4];
        u32 die[4];
    };
    const DieCase cases[] = {
        {0x1100, {700, 3, 512, 1023}, {188, 3, 0, 511}, {1, 0, 1, 1}},
        {0x0100, {700, 3, 512, 1023}, {700, 3, 512, 1023}, {1, 0, 1, 1}},
        {0x1100, {0xFFFFFFFF, 1024, 511, 0}, {0xFFFFFFFF, 1024, 511, 0}, {0, 0, 0, 0}},
    };
    for (const DieCase& c : cases) {
        SCOPED_TRACE(c.flags3);
        Build(coretest::TracedRig());
        parms = _parms;
        parms.DevFlags3 = c.flags3;
        alg = StdNand::CreateObj(&parms, _pins, _sects, &params, nullptr, dies, 0, 0, 0, 0, 0, false);
        ASSERT_NE(alg, nullptr);
        FlashAlg64::ToTWAlgorithm(alg)->ProgApiPtrSet(&Host());
        sim::CallResult r = Initialize();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_TRUE(Host().EventLogHas("Disable TL as Multi-Dies not supported yet"));

        // Past both of the scheme's counts the blocks pass through to the die split.
        u32 phys[4], dieBlock[4], die[4];
        std::copy(c.phys, c.phys + 4, phys);
        alg->BlockNumTranslate(0xFFFFFFFF, phys, dieBlock, die);
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(dieBlock[d], c.dieBlock[d]) << d;
            EXPECT_EQ(die[d], c.die[d]) << d;
        }
    }

    // Switching to die 1 keeps only the sockets on it, and identification expects its ID.
    rig->PowerSockets();
    u32 dieOfDut[4] = {0, 1, 0, 1};
    EXPECT_TRUE(Run("SwitchToDie", [&] { return alg->SwitchToDie(1, dieOfDut) ? 1 : 0; }).result);
    EXPECT_EQ(alg->m_CePin, 9u);
    EXPECT_EQ(parms.device_id, 0xDA);
    EXPECT_EQ(Host().ActiveDutMask(), 0x0A);
    EXPECT_EQ(Host().PinLevel(9), 0);
    EXPECT_FALSE(alg->SwitchToDie(2, nullptr)) << "no third die";
    EXPECT_TRUE(alg->SwitchToDie(0, nullptr));
    EXPECT_EQ(Host().ActiveDutMask(), 0x0F);
    EXPECT_EQ(parms.device_id, 0xF1);
}

TEST_F(CoreRig, OneDieSwitchChangesNothing)
{
    ASSERT_FALSE(Initialize().raised);
    const size_t events = Host().Timeline().size();
    u32 dieOfDut[4] = {1, 1, 1, 1};
    EXPECT_TRUE(alg->SwitchToDie(0, dieOfDut));
    EXPECT_EQ(Host().Timeline().size(), events);
    EXPECT_EQ(Host().ActiveDutMask(), 0x0F);
    EXPECT_EQ(alg->m_CePin, 8u);
}

} // namespace

namespace {

// The gang data cycles of a page reach every active socket, byte by byte in memory order.
TEST_F(Fail, PageProgramGangWritesEachByteToEverySocket)
{
    u8 page[3] = {0x5A, 0x00, 0xC3};
    alg->PageProgramGang(page, 3);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(rig->CycleText(0, static_cast<u8>(1u << d)), "W 5A\nW 00\nW C3\n") << d;
}

} // namespace
