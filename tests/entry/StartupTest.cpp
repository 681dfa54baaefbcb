// The module's static initialisers run before its process: the services exist and the
// schemes are registered by the time the loader could start lm_alg_main. What they left is
// recorded before the first test runs, since tests change both afterwards.
#include "BadBlockMgr.h"
#include "LM_Phapi.h"

#include <gtest/gtest.h>

namespace {

struct StartState {
    int waitStates = -1;
    int boardType = -1;
    int failOp = -1;
    int schemes = -1;
    bool none = false;
    bool skip = false;
    const char* noneName = nullptr;
    const char* skipName = nullptr;
};

StartState g_start;

class RecordStart : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_start.waitStates = theLM_Phapi.m_DetectedWaitStates;
        g_start.boardType = theLM_Phapi.m_BoardType;
        g_start.failOp = theLM_Phapi.m_SocketFailStatus[0].op;
        g_start.schemes = BadBlockMgr::iNumBBQEntries;
        BadBlockMgr::BBQueryFunc q = nullptr;
        g_start.none = BadBlockMgr::GetBBSchemeCallBack(0, &q) && BadBlockMgr::BBSchemeGetName(q, &g_start.noneName);
        g_start.skip = BadBlockMgr::GetBBSchemeCallBack(1, &q) && BadBlockMgr::BBSchemeGetName(q, &g_start.skipName);
    }
};

const ::testing::Environment* const g_recorder = ::testing::AddGlobalTestEnvironment(new RecordStart);

TEST(ModuleStart, ServicesExistBeforeTheModuleRuns)
{
    EXPECT_EQ(g_start.waitStates, 8);
    EXPECT_EQ(g_start.boardType, LM_Phapi::BOARD_UNKNOWN + 0);
    EXPECT_EQ(g_start.failOp, AlgorithmTypes::DEV_OP_NONE);
}

TEST(ModuleStart, SchemeRegistrationsRanAtStart)
{
    EXPECT_GT(g_start.schemes, 1);
    ASSERT_TRUE(g_start.none);
    ASSERT_TRUE(g_start.skip);
    EXPECT_STREQ(g_start.noneName, "None");
    EXPECT_STREQ(g_start.skipName, "Skip Bad Blocks");
}

} // namespace
