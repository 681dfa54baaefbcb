// Block translation through the scheme and the dies, the address cycles each socket sees on
// the bus, the sockets that sit a block out or fail for a block past the device's end, and
// the ready wait with chips that never become ready.
#include "CoreRig.h"

#include <new>
#include <sstream>
#include <vector>

namespace {

using coretest::CoreRig;
using coretest::Count;

const u32 NO_BLOCK = 0xFFFFFFFF;

// A scheme whose physical blocks the test gives per socket.
struct TableScheme : BadBlockMgr {
    u32 table[4] = {0, 0, 0, 0};
    u32 count = 1024;
    int asked = 0;
    explicit TableScheme(FlashProgAPI* api) : BadBlockMgr(1024, 1024, 64, 20, 2048, 64, api, 8, 0, 0, 0, 0, 0, 0) {}
    void BlockNumTranslate(u32, u32* phys) override
    {
        ++asked;
        for (int d = 0; d < 4; ++d)
            phys[d] = table[d];
    }
    u32 NumBlocksProgGet() override { return count; }
    u32 NumBlocksReadGet() override { return count; }
};

// The address bytes DUT d received, in order, from the trace.
std::vector<int> AddressBytes(sim::SimRig& rig, int dut, size_t from = 0)
{
    std::vector<int> out;
    std::istringstream in(rig.CycleText(from, static_cast<u8>(1u << dut)));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("A ", 0) == 0)
            out.push_back(std::stoi(line.substr(2), nullptr, 16));
    return out;
}

std::string CyclesOf(sim::SimRig& rig, int dut, size_t from = 0)
{
    return rig.CycleText(from, static_cast<u8>(1u << dut));
}

// The chip's four cycles: column bits 0-7, 8-15 (0 here), row bits 0-7, 8-15.
std::vector<int> ChipLayout(u32 block, u32 page, bool noColumn)
{
    const u32 row = block * 64 + page;
    std::vector<int> v;
    if (!noColumn) {
        v.push_back(0);
        v.push_back(0);
    }
    v.push_back(row & 0xFF);
    v.push_back((row >> 8) & 0xFF);
    return v;
}

struct Address : CoreRig {
    alignas(8) unsigned char storage[sizeof(TableScheme)];
    TableScheme* scheme = nullptr;
    BadBlockMgr* own = nullptr;

    void SetUp() override
    {
        CoreRig::SetUp();
        Ready();
    }
    void TearDown() override
    {
        if (scheme) {
            alg->m_bb_mgr_p = own;
            scheme->~TableScheme();
            scheme = nullptr;
        }
        CoreRig::TearDown();
    }
    // The algorithm's scheme is put back before it is destroyed.
    void UseTableScheme()
    {
        own = alg->m_bb_mgr_p;
        scheme = ::new (storage) TableScheme(&Host());
        alg->m_bb_mgr_p = scheme;
    }

    int BlkAddSet(u8 cmd, u32 block, const u32 dieBlock[4], u32 page, bool noColumn = false)
    {
        return Run("BlkAddSet", [&] { return alg->BlkAddSet(cmd, false, block, dieBlock, page, 30, noColumn); }).result;
    }
};

TEST_F(Address, TranslationThroughTheSchemeAndTheDie)
{
    UseTableScheme();
    scheme->table[0] = 5;
    scheme->table[1] = 6;
    scheme->table[2] = NO_BLOCK;
    scheme->table[3] = 1030;
    u32 phys[4] = {0, 0, 0, 0}, dieBlock[4], die[4] = {9, 9, 9, 9};
    EXPECT_EQ(alg->BlockNumTranslate(3, phys, dieBlock, die), 1);
    const u32 want[4] = {5, 6, NO_BLOCK, 1030};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(phys[d], want[d]) << d;
        EXPECT_EQ(dieBlock[d], want[d]) << "a block in no die keeps its number, DUT " << d;
        EXPECT_EQ(die[d], 0u) << d;
    }
    EXPECT_EQ(scheme->asked, 1);

    // Without the physical array the scheme is not asked: the block itself, in every socket.
    EXPECT_EQ(alg->BlockNumTranslate(77, nullptr, dieBlock, nullptr), 1);
    EXPECT_EQ(scheme->asked, 1);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(dieBlock[d], 77u);

    // Past both of the scheme's counts the given physical blocks pass through.
    scheme->count = 10;
    u32 given[4] = {7, 8, 9, 10};
    alg->BlockNumTranslate(10, given, dieBlock, die);
    EXPECT_EQ(scheme->asked, 1);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(given[d], 7u + d);
        EXPECT_EQ(dieBlock[d], 7u + d);
    }
}

TEST_F(Address, CyclesPerSocketFollowTheChipsRowAndColumnLayout)
{
    struct CycleCase {
        u32 dieBlock[4];
        u32 page;
        bool noColumn;
    };
    const CycleCase cases[] = {
        {{0, 0, 0, 0}, 0, false},
        {{1, 2, 3, 4}, 5, false},
        {{1023, 512, 255, 4}, 63, false}, // row 0xFFFF on DUT 1
        {{0x48, 0x49, 0x100, 0x3FF}, 0x34, true},
    };
    for (const CycleCase& c : cases) {
        rig->Trace().Clear();
        ASSERT_EQ(BlkAddSet(0x00, 100, c.dieBlock, c.page, c.noColumn), 0);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(AddressBytes(*rig, d), ChipLayout(c.dieBlock[d], c.page, c.noColumn))
                << "DUT " << d << " block " << c.dieBlock[d] << " page " << c.page;
    }
    EXPECT_TRUE(Host().Failures().empty());
    EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
}

TEST_F(Address, GeneratedEngineAddressSetHoldsEachSocketsRow)
{
    const u32 dieBlock[4] = {0x48, 0x12, 0x3FF, 0};
    u32 set[5] = {1, 1, 1, 1, 1};
    alg->GenerateDevAddr(dieBlock, 0x34, set);
    // Rows 0x1234, 0x04B4, 0xFFF4, 0x0034; DUT 1 in bits 0-7.
    EXPECT_EQ(set[0], 0u);
    EXPECT_EQ(set[1], 0u);
    EXPECT_EQ(set[2], 0x34F4B434u);
    EXPECT_EQ(set[3], 0x00FF0412u);
    EXPECT_EQ(set[4], 0u);
}

// A socket whose block has no place sits the block out: no address, no data, no failure;
// it comes back for the next block that it has.
TEST_F(Address, NoBlockSocketSitsOutAndComesBack)
{
    const u32 dieBlock[4] = {10, 11, NO_BLOCK, 13};
    ASSERT_EQ(BlkAddSet(0x80, 10, dieBlock, 2), 0);
    EXPECT_TRUE(Host().Failures().empty());
    EXPECT_EQ(CyclesOf(*rig, 2), "") << "DUT 2 took part";
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_PAUSED);
    for (int d : {0, 1, 3})
        EXPECT_EQ(AddressBytes(*rig, d), ChipLayout(dieBlock[d], 2, false)) << d;

    // Data cycles after the set-up do not reach it either.
    size_t from = rig->Trace().cycles.size();
    const u8 page[4] = {1, 2, 3, 4};
    alg->m_nand_api_p->DataWriteBuff8(page, 4);
    EXPECT_EQ(CyclesOf(*rig, 2, from), "");
    EXPECT_NE(CyclesOf(*rig, 0, from), "");

    // The next block it has brings it back.
    from = rig->Trace().cycles.size();
    const u32 next[4] = {20, 21, 22, 23};
    ASSERT_EQ(BlkAddSet(0x00, 20, next, 0), 0);
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_ACTIVE);
    EXPECT_EQ(AddressBytes(*rig, 2, from), ChipLayout(22, 0, false));
    EXPECT_EQ(alg->m_PausedDutMask, 0u);
    EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
}

// A socket the caller paused for the page stays paused whatever its block, and the caller
// brings it back.
TEST_F(Address, CallersPauseIsLeftAlone)
{
    const u32 first[4] = {1, 2, NO_BLOCK, 4};
    ASSERT_EQ(BlkAddSet(0x00, 1, first, 0), 0);
    ASSERT_TRUE(alg->SetDutsState(0x0E)); // DUT 0 out for this page
    const u32 next[4] = {5, 6, 7, 8};
    ASSERT_EQ(BlkAddSet(0x00, 5, next, 0), 0);
    EXPECT_EQ(Host().State(sim::SocketOfDut(0)), sim::SOCKET_PAUSED);
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_ACTIVE);
    ASSERT_TRUE(alg->SetDutsState(0xFF));
    EXPECT_EQ(Host().State(sim::SocketOfDut(0)), sim::SOCKET_ACTIVE);

    // Out for a block it had no place in, then wanted out by the caller for the next one:
    // it stays out until the caller brings it back.
    ASSERT_EQ(BlkAddSet(0x00, 1, first, 0), 0);
    ASSERT_TRUE(alg->SetDutsState(0x0F & ~0x04));
    ASSERT_EQ(BlkAddSet(0x00, 5, next, 0), 0);
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_PAUSED);
    ASSERT_TRUE(alg->SetDutsState(0xFF));
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_ACTIVE);

    // Two sockets out for a block: one coming back leaves the other out.
    const u32 two[4] = {1, NO_BLOCK, NO_BLOCK, 4};
    ASSERT_EQ(BlkAddSet(0x00, 1, two, 0), 0);
    const u32 one[4] = {1, 2, NO_BLOCK, 4};
    ASSERT_EQ(BlkAddSet(0x00, 2, one, 0), 0);
    EXPECT_EQ(Host().State(sim::SocketOfDut(1)), sim::SOCKET_ACTIVE);
    EXPECT_EQ(Host().State(sim::SocketOfDut(2)), sim::SOCKET_PAUSED);
    ASSERT_EQ(BlkAddSet(0x00, 5, next, 0), 0);
    EXPECT_EQ(Host().ActiveDutMask(), 0x0F);
    EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
}

// Any other block past the device's end fails that socket alone, with the operation and the
// error address word, and the others go on.
TEST_F(Address, BlockPastTheEndFailsThatSocketOnly)
{
    struct PastEndCase {
        u8 command;
        int op;
    };
    for (const PastEndCase& c : {PastEndCase{0x80, 3}, PastEndCase{0x60, 2}, PastEndCase{0x00, 6}}) {
        SCOPED_TRACE(c.command);
        Build(coretest::TracedRig());
        Ready();
        const u32 dieBlock[4] = {30, 1024, 32, 33};
        ASSERT_EQ(BlkAddSet(c.command, 30, dieBlock, 7), 0);
        ASSERT_EQ(Host().Failures().size(), 1u);
        const sim::FailureReport& f = Host().Failures()[0];
        EXPECT_EQ(f.op, c.op);
        EXPECT_EQ(f.rawMask, 0x02);
        EXPECT_EQ(f.address, (30u << 12) | 7u);
        EXPECT_EQ(Host().State(sim::SocketOfDut(1)), sim::SOCKET_FAILED);
        EXPECT_TRUE(Host().EventLogHas("Skt3: logical block 30 maps to block 1024, past the device's end"))
            << Host().EventText();
        EXPECT_EQ(CyclesOf(*rig, 1), "");
        for (int d : {0, 2, 3})
            EXPECT_EQ(AddressBytes(*rig, d), ChipLayout(dieBlock[d], 7, false)) << d;
    }
}

TEST_F(Address, EverySocketPastTheEndStopsTheSetUp)
{
    const u32 dieBlock[4] = {1024, 5000, 0x7FFFFFFF, 1025};
    EXPECT_EQ(BlkAddSet(0x80, 3, dieBlock, 0), 1);
    ASSERT_EQ(Host().Failures().size(), 1u);
    EXPECT_EQ(Host().Failures()[0].rawMask, 0x0F);
    EXPECT_FALSE(Host().Failures()[0].socketsLeft);
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(AddressBytes(*rig, d).empty()) << d;
}

// The whole chain: the scheme's physical blocks, split by die, put on the bus per socket.
TEST_F(Address, SchemeBlocksReachTheBusPerSocket)
{
    UseTableScheme();
    scheme->table[0] = 100;
    scheme->table[1] = NO_BLOCK;
    scheme->table[2] = 1024;
    scheme->table[3] = 3;
    u32 phys[4], dieBlock[4], die[4];
    alg->BlockNumTranslate(9, phys, dieBlock, die);
    ASSERT_EQ(BlkAddSet(0x80, 9, dieBlock, 1), 0);
    EXPECT_EQ(AddressBytes(*rig, 0), ChipLayout(100, 1, false));
    EXPECT_EQ(AddressBytes(*rig, 3), ChipLayout(3, 1, false));
    EXPECT_TRUE(AddressBytes(*rig, 1).empty());
    EXPECT_TRUE(AddressBytes(*rig, 2).empty());
    ASSERT_EQ(Host().Failures().size(), 1u) << "only the past-the-end socket fails";
    EXPECT_EQ(Host().Failures()[0].dutMask, 0x04);
    EXPECT_EQ(Host().Failures()[0].address, (9u << 12) | 1u);
}

// --- Ready wait ---------------------------------------------------------------------------

TEST_F(Address, BusyWaitWithoutPollsOnlySendsTheStatusCommand)
{
    EXPECT_EQ(Run("BusyWait", [this] { return alg->BusyWait(0, AlgorithmTypes::DEV_OP_READ, 5, true); }).result, 0);
    EXPECT_EQ(rig->CycleText(), "C 70\n");
}

struct StuckCase {
    const char* what;
    u8 stuck; // DUTs whose chip never becomes ready
    sim::ChipOp_E op;
    int expectResult;
};

// A chip that stays busy is recorded for its socket and leaves the job; the others go on.
// With every chip stuck the caller is told to stop.
TEST_F(Address, StuckBusyChipsAreRecordedAndTheOthersGoOn)
{
    const StuckCase cases[] = {
        {"reset, one socket", 0x04, sim::ChipOp_E::RESET, 0},
        {"reset, every socket", 0x0F, sim::ChipOp_E::RESET, 1},
        {"read, one socket", 0x01, sim::ChipOp_E::READ, 0},
        {"read, every socket", 0x0F, sim::ChipOp_E::READ, 1},
    };
    for (const StuckCase& c : cases) {
        SCOPED_TRACE(c.what);
        Build(coretest::TracedRig());
        Ready();
        for (int d = 0; d < 4; ++d)
            if (c.stuck & (1 << d))
                rig->Chip(d).AddFault(sim::FaultRule::StuckBusy(c.op));
        u32 address = 0;
        int result;
        if (c.op == sim::ChipOp_E::RESET) {
            result = Run("ResetDevice", [this] { return alg->ResetDevice(); }).result;
        } else {
            const u32 dieBlock[4] = {12, 12, 12, 12};
            address = (12u << 12) | 3;
            ASSERT_EQ(BlkAddSet(0x00, 12, dieBlock, 3), 0);
            Command(0x30);
            result = Run("BusyWait", [&] { return alg->BusyWait(30, AlgorithmTypes::DEV_OP_READ, address, true); }).result;
        }
        EXPECT_EQ(result, c.expectResult);
        ASSERT_EQ(Host().Failures().size(), 1u);
        const sim::FailureReport& f = Host().Failures()[0];
        EXPECT_EQ(f.op, 6);
        EXPECT_EQ(f.rawMask, c.stuck);
        EXPECT_EQ(f.address, address);
        EXPECT_EQ(f.socketsLeft, c.stuck != 0x0F);
        for (int d = 0; d < 4; ++d) {
            const bool stuck = c.stuck & (1 << d);
            EXPECT_EQ(Host().State(sim::SocketOfDut(d)), stuck ? sim::SOCKET_FAILED : sim::SOCKET_ACTIVE) << d;
            LM_Phapi::SOCKET_FAIL_STATUS s = theLM_Phapi.m_SocketFailStatus[d];
            EXPECT_EQ(s.op, stuck ? AlgorithmTypes::DEV_OP_READ : AlgorithmTypes::DEV_OP_NONE) << d;
        }
        if (c.op == sim::ChipOp_E::RESET && c.stuck != 0x0F) {
            // The others went on to the read that ends the reset.
            EXPECT_NE(CyclesOf(*rig, 0).find("C 00\nA 00"), std::string::npos) << CyclesOf(*rig, 0);
        }
    }
}

TEST_F(Address, UnrecordedTimeOutIsIgnored)
{
    rig->Chip(1).AddFault(sim::FaultRule::StuckBusy(sim::ChipOp_E::RESET));
    Command(0xFF);
    EXPECT_EQ(Run("BusyWait", [this] { return alg->BusyWait(5, AlgorithmTypes::DEV_OP_ERASE, 1, false); }).result, 0);
    EXPECT_TRUE(Host().Failures().empty());
    // Five status reads, with the status command only before the first.
    EXPECT_EQ(Count(rig->CycleText(0, 0x2), "R "), 5u);
    EXPECT_EQ(Count(rig->CycleText(0, 0x2), "C 70"), 1u);
}

} // namespace
