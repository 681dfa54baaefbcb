// Schemes 243 and 249 beyond their layouts (LayoutTable.h): the settings and the pages they
// refuse.
#include "LayoutTable.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"

namespace mpf {
namespace {

struct MbbsError {
    std::string what;
    Settings settings;
    std::string message;
    u32 id = 243;
    u32 pageWords = 2048, spareWords = 64;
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

std::vector<MbbsError> Mbbs249Errors()
{
    const std::vector<MbbsPart> two = {{0, 8, 8}, {8, 20, 10}};
    const Settings good = Mbbs249(two, 4, 1023, 4);
    // The settings of a good layout with one of them changed, or dropped (kDrop).
    const u32 kDrop = 0xDEAD;
    const auto with = [&](const std::string& name, u32 value) {
        Settings s;
        for (const auto& e : good)
            if (e.first != name)
                s.push_back(e);
        if (value != kDrop)
            s.push_back({name, value});
        return s;
    };
    std::vector<MbbsError> rows = {
        {"no partition used", {}, "Unexpected setting for ALG_MBBS: Partition 0 Start"},
        {"no boundary", with("ALG_MBBS: BBS 0 partition", kDrop), "Missing parameter: ALG_MBBS: BBS 0 partition"},
        {"the boundary past the last partition", with("ALG_MBBS: BBS 0 partition", 16),
         "Unexpected setting for ALG_MBBS: BBS 0 partition"},
        {"no block group", with("MBBS BCH4: Blocks Group for U-Boot", kDrop),
         "Missing parameter: MBBS BCH4: Blocks Group for U-Boot"},
        {"a block group of 0", with("MBBS BCH4: Blocks Group for U-Boot", 0),
         "Unexpected setting for MBBS BCH4: Blocks Group for U-Boot"},
        {"a boot Length not a multiple of the group", with("MBBS BCH4: Blocks Group for U-Boot", 3),
         "U-Boot Size must be multiple of Blocks Group."},
        {"no init version", with("MBBS BCH4: BB-Table Init Version", kDrop),
         "Missing parameter: MBBS BCH4: BB-Table Init Version"},
        {"no table location", with("BB-Table location", kDrop), "Missing parameter: BB-Table location"},
        {"no reserved blocks", with("BB-Table reserved block number", kDrop),
         "Missing parameter: BB-Table reserved block number"},
        {"a table location past the device", with("BB-Table location", 1024),
         "BB-Table location or reserved block number error."},
        {"one reserved block", with("BB-Table reserved block number", 1),
         "BB-Table location or reserved block number error."},
        {"more reserved blocks than lie below the location", with("BB-Table location", 2),
         "BB-Table location or reserved block number error."},
        {"a must-be-good block past the device",
         good + Settings{{"Good Block 0 number", 3}, {"Good Block 1 number", 1024}},
         "Unexpected setting for Good Block 1 number"},
        {"a partition past the device", Mbbs249({{1000, 25, 10}}, 1, 1023, 2),
         "Unexpected setting for ALG_MBBS: Partition 0 Size"},
        {"pages of 512 main bytes", good, "This BBM only support large page device.", 249, 512, 16},
        {"pages of 2048 main and 32 spare bytes", good,
         "BBMgr_MBBS_MPF_BCH4 needs pages of 2048 main and 64 spare bytes, not 2048 + 32 bytes", 249, 2048, 32},
    };
    for (MbbsError& r : rows)
        r.id = 249;
    return rows;
}

struct MbbsRefusal : MpfRig, ::testing::WithParamInterface<MbbsError> {};

TEST_P(MbbsRefusal, RefusedAtInitialize)
{
    const MbbsError& c = GetParam();
    Apply(c.settings);
    scheme = Build(c.id, Params(1024, 20, c.pageWords, c.spareWords));
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, c.id == 243 ? "BBMgr_MBBS_MPF.cpp" : "BBMgr_MBBS_MPF_BCH4.cpp") << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

std::string MbbsErrorName(const ::testing::TestParamInfo<MbbsError>& i)
{
    return testcommon::TestName(std::string("Id") + std::to_string(i.param.id) + " " + i.param.what);
}

INSTANTIATE_TEST_SUITE_P(Mbbs, MbbsRefusal, ::testing::ValuesIn(MbbsErrors()), MbbsErrorName);
INSTANTIATE_TEST_SUITE_P(Mbbs249, MbbsRefusal, ::testing::ValuesIn(Mbbs249Errors()), MbbsErrorName);

} // namespace
} // namespace mpf
