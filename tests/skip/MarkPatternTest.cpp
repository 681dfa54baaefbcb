// Schemes 60, 150 and 146 name their bad-block mark as a pattern of spare-unit codes; 146 also
// fails a socket whose MBBS block (0) or IFBS block (1) is bad. The settings and bus widths
// every own-loop skip scheme refuses are rows of one table.
#include "SkipRig.h"

#include "skip/BBMgr_OwnLoopSkip.h"

namespace skiptest {
namespace {

const char kOffset[] = "Bad Block Marker Offset";
const char kMasks[] = "Bad Block Mark Masks";

// Parameters of this device, or of a 16-bit one of 1024 + 32 words a page.
BadBlockMgr::BB_SCHEME_PARAMS Geometry(SkipRig& rig, u8 width)
{
    return width == 16 ? rig.Params(1024, 20, 1024, 32, 16) : rig.Params(1024, 20, 2048, 64, width);
}

struct PatternRow {
    const char* name;
    u32 id;
    Settings settings;
    u8 width;
    std::vector<u16> pattern; // up to the end code
};
BBT_ROW_NAMED(PatternRow)

struct Pattern : SkipRig, ::testing::WithParamInterface<PatternRow> {};

TEST_P(Pattern, CodesPerSpareUnit)
{
    const PatternRow& r = GetParam();
    ASSERT_NE(Start(r.id, r.settings, Geometry(*this, r.width)), nullptr);
    EXPECT_TRUE(scheme->HasSpecialBBmark());
    const u16* p = scheme->GetSpecialBBmark();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<u16>(p, p + r.pattern.size()), r.pattern);
    EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 0u);

    // Built once: a second Initialize keeps it, settings changed or not.
    host.SetValue(kOffset, 7);
    scheme->Initialize();
    EXPECT_EQ(scheme->GetSpecialBBmark(), p);
    EXPECT_EQ(std::vector<u16>(p, p + r.pattern.size()), r.pattern);
}

// A pattern of `entries` codes: `code` at the units given, the end code last.
std::vector<u16> Codes(u32 entries, u16 code, std::initializer_list<u32> at)
{
    std::vector<u16> v(entries, 0);
    for (u32 i : at)
        v[i] = code;
    v[entries - 1] = 15;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    SkipMarks, Pattern,
    ::testing::Values(PatternRow{"Id60_X8Offset2", 60, {{kOffset, 2}}, 8, Codes(32, 3, {0, 2, 5})},
                      PatternRow{"Id60_X8Offset5", 60, {{kOffset, 5}}, 8, Codes(32, 3, {0, 5})},
                      PatternRow{"Id60_X8Offset0", 60, {{kOffset, 0}}, 8, Codes(32, 3, {0, 5})},
                      PatternRow{"Id60_X8MaskChangesNothing", 60, {{kOffset, 2}, {kMasks, 2}}, 8, Codes(32, 3, {0, 2, 5})},
                      PatternRow{"Id60_X8LastOffset30", 60, {{kOffset, 30}}, 8, Codes(32, 3, {0, 5, 30})},
                      PatternRow{"Id60_X16Mask2Offset3", 60, {{kOffset, 3}, {kMasks, 2}}, 16, Codes(32, 5, {0, 5})},
                      PatternRow{"Id60_X16WholeWordOffset7", 60, {{kOffset, 7}}, 16, Codes(32, 1, {0, 5, 7})},
                      PatternRow{"Id60_X16Mask1Offset12", 60, {{kOffset, 12}, {kMasks, 1}}, 16, Codes(32, 3, {0, 5, 12})},
                      PatternRow{"Id150_X8Byte5", 150, {}, 8, Codes(64, 3, {5})},
                      PatternRow{"Id146_X8", 146, {}, 8, {3, 3, 0, 0, 0, 3, 15}},
                      PatternRow{"Id146_X16", 146, {}, 16, {3, 3, 0, 0, 0, 3, 15}}),
    bbt::RowName<PatternRow>);

struct EmpRow {
    const char* name;
    u8 duts;
    BlockList bad[4];
    Reports reports;
    std::vector<std::string> lines;
    bool refused;
};
BBT_ROW_NAMED(EmpRow)

struct EmpBlocks : SkipRig, ::testing::WithParamInterface<EmpRow> {};

TEST_P(EmpBlocks, MbbsAndIfbsMustBeGood)
{
    const EmpRow& r = GetParam();
    ASSERT_NE(Start(146, {}), nullptr);
    SetDutsInJob(r.duts);
    EXPECT_EQ(PowerUpReports(scheme, r.bad), r.refused);
    EXPECT_EQ(HostReports(), r.reports);
    EXPECT_EQ(SchemeLines(), r.lines);
}

INSTANTIATE_TEST_SUITE_P(
    SkipMarks, EmpBlocks,
    ::testing::Values(
        EmpRow{"Block1FailsBlock7DoesNot", 0x0F, {{}, {1, 7}, {7}, {}}, {{6, 0x02, 0, 0}}, {"\tIFBS block of DUT2\tis bad\n"},
               false},
        EmpRow{"Block0ReportedTwice", 0x0F, {{0}, {}, {}, {}}, {{6, 0x01, 0, 1}, {6, 0x01, 0, 0}},
               {"Block 0 is bad on Skt4", "\tMBBS block of DUT1\tis bad\n"}, false},
        EmpRow{"BothBlocks", 0x0F, {{}, {}, {}, {0, 1}}, {{6, 0x08, 0, 1}, {6, 0x08, 0, 0}, {6, 0x08, 0, 0}},
               {"Block 0 is bad on Skt1", "\tMBBS block of DUT4\tis bad\n", "\tIFBS block of DUT4\tis bad\n"}, false},
        EmpRow{"LastSocketRefused", 0x04, {{}, {}, {1}, {}}, {{6, 0x04, 0, 0}}, {"\tIFBS block of DUT3\tis bad\n"}, true},
        EmpRow{"BaseRefusalFirst", 0x01, {mpf::MpfRig::Blocks({{0, 21}}), {}, {}, {}}, {{6, 0x01, 0, 1}},
               {"To many bad blocks on Skt4, need:22 blocks"}, true}),
    bbt::RowName<EmpRow>);

struct RefusalRow {
    const char* name;
    u32 id;
    Settings settings;
    u8 width;
    u32 spareWords; // 0: the geometry's own
    u64 failAlloc;  // the host's n-th allocation fails
    u32 code;
    const char* file;
    std::string message;
};
BBT_ROW_NAMED(RefusalRow)

struct Refusal : SkipRig, ::testing::WithParamInterface<RefusalRow> {};

TEST_P(Refusal, AtInitializeWithItsMessage)
{
    const RefusalRow& r = GetParam();
    Apply(r.settings);
    BadBlockMgr::BB_SCHEME_PARAMS p = Geometry(*this, r.width);
    if (r.spareWords)
        p.spare_sz = r.spareWords;
    scheme = Build(r.id, p);
    ASSERT_NE(scheme, nullptr);
    if (r.failAlloc)
        host.Memory().FailAtCall(r.failAlloc);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, r.code) << e.text;
    EXPECT_EQ(e.file, r.file) << e.text;
    EXPECT_EQ(e.message, r.message);
}

const char kRgbFile[] = "BBMgr_Skip_RGB.cpp";
const char kPraFile[] = "BBMgr_Skip_PRA.cpp";
const char kMarkFile[] = "BBMgr_Skip_BBMark.cpp";
const std::string kLargeOnly = "Only Large page devices supportted by this BBM now";
const std::string kWidth = "device data width specified niether 16 nor 8!?";
const char kStart[] = "Required good block area: Start block";
const char kCount[] = "Required good block area: Number of blocks";

INSTANTIATE_TEST_SUITE_P(
    OwnLoopSkip, Refusal,
    ::testing::Values(
        RefusalRow{"Id88_SmallPage", 88, {}, 8, 16, 0, 553, "BBMgr_Skip_Inventec.cpp", kLargeOnly},
        RefusalRow{"Id94_SmallPage", 94, {{kStart, 0}, {kCount, 4}}, 8, 16, 0, 553, kRgbFile, kLargeOnly},
        RefusalRow{"Id107_SmallPage", 107, {{"Blocks of Private Area", 4}}, 8, 16, 0, 553, kPraFile, kLargeOnly},
        RefusalRow{"Id94_NoStart", 94, {{kCount, 4}}, 8, 0, 0, 553, kRgbFile,
                   "Missed Special Feature 'Required good block area: Start block'"},
        RefusalRow{"Id94_NoCount", 94, {{kStart, 100}}, 8, 0, 0, 553, kRgbFile,
                   "Missed Special Feature 'Required good block area: Number of blocks'"},
        RefusalRow{"Id94_AreaPastTheDevice", 94, {{kStart, 1000}, {kCount, 25}}, 8, 0, 0, 553, "BadBlockMgr.cpp",
                   "NeededGoodBlock area exceeds device size."},
        RefusalRow{"Id94_AreaWrappingPast32Bits", 94, {{kStart, 0xFFFFFFF0u}, {kCount, 0x20}}, 8, 0, 0, 553,
                   "BadBlockMgr.cpp", "NeededGoodBlock area exceeds device size."},
        RefusalRow{"Id107_NoArea", 107, {}, 8, 0, 0, 553, kPraFile, "Missed Special Feature 'Blocks of Private Area'"},
        RefusalRow{"Id107_Area1005", 107, {{"Blocks of Private Area", 1005}}, 8, 0, 0, 553, kPraFile,
                   "the value of 'Blocks of Private Area' is over range!"},
        RefusalRow{"Id60_NoOffset", 60, {}, 8, 0, 0, 553, kMarkFile, "Missing parameter: Bad Block Marker Offset"},
        RefusalRow{"Id60_OffsetOnTheEndCode", 60, {{kOffset, 31}}, 8, 0, 0, 553, kMarkFile,
                   "Unexpected setting for Bad Block Marker Offset"},
        RefusalRow{"Id60_OffsetPastThePattern", 60, {{kOffset, 0x10000}}, 8, 0, 0, 553, kMarkFile,
                   "Unexpected setting for Bad Block Marker Offset"},
        RefusalRow{"Id60_X16MaskWithoutCode", 60, {{kOffset, 2}, {kMasks, 3}}, 16, 0, 0, 553, kMarkFile,
                   "Unexpected setting for Bad Block Mark Masks"},
        RefusalRow{"Id60_Bus32", 60, {{kOffset, 2}}, 32, 0, 0, 553, kMarkFile, kWidth},
        RefusalRow{"Id60_NoPatternMemory", 60, {{kOffset, 2}}, 8, 0, 1, 553, "BBMgr_Skip_BBMark.cpp",
                   "No enough memory for special bad block mark"},
        RefusalRow{"Id150_Bus16", 150, {}, 16, 0, 0, 553, "BBMgr_Magellan_Nav_Skip.cpp",
                   "Magellan Navigation large blocks: the bad block mark is defined for 8-bit devices only"},
        RefusalRow{"Id150_Bus32", 150, {}, 32, 0, 0, 553, "BBMgr_Magellan_Nav_Skip.cpp", kWidth},
        RefusalRow{"Id150_NoPatternMemory", 150, {}, 8, 0, 1, 553, "BBMgr_Magellan_Nav_Skip.cpp",
                   "No enough memory for special bad block mark"},
        RefusalRow{"Id146_Bus32", 146, {}, 32, 0, 0, 553, "BBMgr_EMP_SDKR2A.cpp",
                   "device\tdata width specified niether 16\tnor\t8!?"}),
    bbt::RowName<RefusalRow>);

} // namespace
} // namespace skiptest
