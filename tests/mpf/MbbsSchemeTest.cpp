// Scheme 243 beyond its layouts (LayoutTable.h): the settings it refuses, its groups' rules
// for boundaries out of order and partitions of an odd size, its mark pattern, the host
// memory it takes and returns.
#include "LayoutTable.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"

namespace mpf {
namespace {

const char kFile[] = "BBMgr_MBBS_MPF.cpp";

struct MbbsError {
    std::string what;
    Settings settings;
    std::string message;
};

void PrintTo(const MbbsError& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

std::vector<MbbsError> MbbsErrors()
{
    const Settings one = Mbbs({{0, 100, 90}});
    const Settings valid = {{"Special BB Mark Valid", 1}};
    return {
        {"a Length above the Size", Mbbs({{0, 5, 6}}), "Partition size too small for data."},
        {"a Start inside the partition before", Mbbs({{0, 100, 90}, {50, 50, 10}}), "Partition overlap."},
        {"a partition below the one before it", Mbbs({{500, 10, 5}, {0, 10, 5}}), "Partition overlap."},
        {"a Start past the device", Mbbs({{1024, 1, 1}}), "Unexpected setting for ALG_MBBS: Partition 0 Start"},
        {"a partition running past the device", Mbbs({{1000, 25, 10}}),
         "Unexpected setting for ALG_MBBS: Partition 0 Size"},
        {"a Size that wraps around", Mbbs({{10, 0xFFFFFFF0u, 10}}), "Unexpected setting for ALG_MBBS: Partition 0 Size"},
        // Partition 0 lacks its Size, so it is not used.
        {"a used partition above an unused one",
         Settings{{"ALG_MBBS: Partition 0 Start", 0}, {"ALG_MBBS: Partition 0 Length", 5}} +
             Settings{{"ALG_MBBS: Partition 1 Start", 10}, {"ALG_MBBS: Partition 1 Size", 10},
                      {"ALG_MBBS: Partition 1 Length", 5}},
         "Unexpected setting for ALG_MBBS: Partition 1 Start"},
        {"no partition used", {}, "Unexpected setting for ALG_MBBS: Partition 0 Start"},
        {"the first boundary past the last partition", one + Settings{{"ALG_MBBS: BBS 0 partition", 16}},
         "Unexpected setting for ALG_MBBS: BBS 0 partition"},
        {"the second boundary past the last partition", one + Settings{{"ALG_MBBS: BBS 1 partition", 16}},
         "Unexpected setting for ALG_MBBS: BBS 1 partition"},
        {"mark offset on the pattern's end", one + valid + Settings{{"Bad Block Marker Offset", 64}},
         "Unexpected setting for Bad Block Marker Offset"},
    };
}

struct MbbsRefusal : MpfRig, ::testing::WithParamInterface<MbbsError> {};

TEST_P(MbbsRefusal, RefusedAtInitialize)
{
    const MbbsError& c = GetParam();
    Apply(c.settings);
    scheme = Build(243, Params());
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, kFile) << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Mbbs, MbbsRefusal, ::testing::ValuesIn(MbbsErrors()),
                         [](const ::testing::TestParamInfo<MbbsError>& i) { return testcommon::TestName(i.param.what); });

} // namespace
} // namespace mpf
