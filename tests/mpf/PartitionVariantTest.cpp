// A partition variant as a new scheme adds one: a record and a class of a few lines on the
// sixteen-partition base. The record alone decides how End is checked, how the blocks are
// selected, what the "Not enough blocks" line says and which file and lines its errors name.
#include "MpfRig.h"

#include "support/PartitionSkip.h"

#include "core/DebugLog.h"

namespace mpf {
namespace {

const char kFile[] = "BBMgr_TestVariant.cpp";

// End at the device's block count passes the settings and is caught by the map's assertion.
const PARTITION_VARIANT kTestVariant = {
    "BBMgr_TestVariant",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false, nullptr,
    PARTITION_VARIANT::END_NOT_PAST_DEVICE,
    false, false,
    PARTITION_VARIANT::SELECT_EXACT,
    "Short of blocks: partition %d, socket %d",
    kFile, kFile,
    {0, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18},
};

const PARTITION_MARKS kTestMarks = {
    PARTITION_MARKS::MARKS_ENTRIES, 64, false, true, {}, {}, PARTITION_MARKS::OFFER_ALWAYS, 0, 19,
};

class BBMgr_TestVariant : public PartitionSkipMgr {
public:
    BBMgr_TestVariant(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kTestVariant, kTestMarks) {}
};

struct Variant : MpfRig {
    BadBlockMgr* StartVariant(const Settings& s)
    {
        Apply(s);
        m_params = Params();
        scheme = new (BadBlockMgr::ALIGNED_BUF_POOL) BBMgr_TestVariant(BB_SCHEME_ARGS(&m_params), 0);
        scheme->Initialize();
        return scheme;
    }
};

TEST_F(Variant, TheRecordSelectsReportsAndNamesItsClass)
{
    host.BeginJob();
    host.SelectRange(1, 0, 1024, true);
    host.ClearEventLog();
    StartVariant(Parts16({{100, 109, 5}, {0, 9, 8}}));
    EXPECT_EQ(Selected(), Blocks({{0, 8}, {100, 5}}));
    const BlockList bad[4] = {{}, {}, {}, {101, 102, 103, 104, 105, 106}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Short of blocks: partition 0, socket 1"});
    EXPECT_EQ(FailedDuts(), 0x8);
    EXPECT_EQ(Map(3)[100], 100u);
    EXPECT_EQ(Map(3)[101], 107u);
    sim::DebugClear();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_TestVariant: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

TEST_F(Variant, EndAtTheDeviceCountPassesTheSettingsAndFailsTheMap)
{
    StartVariant(Parts16({{1000, 1024, 10}}));
    const BlockList none[4];
    bbm::ExpectError(bbm::RaisedBy([&] { PowerUpReports(scheme, none); }), 32, 17, kFile,
                     "assert failed: endPart<m_dev_blocks");
}

TEST_F(Variant, EndPastTheDeviceCountIsRefused)
{
    Apply(Parts16({{1000, 1025, 10}}));
    m_params = Params();
    scheme = new (BadBlockMgr::ALIGNED_BUF_POOL) BBMgr_TestVariant(BB_SCHEME_ARGS(&m_params), 0);
    bbm::ExpectError(bbm::RaisedBy([&] { scheme->Initialize(); }), 553, 14, kFile,
                     "Partition End Address exceeds device size.");
}

} // namespace
} // namespace mpf
