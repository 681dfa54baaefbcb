// The settings-defined partition-skip family beyond its layouts (LayoutTable.h): the settings
// each member refuses, its special mark pattern and when it is offered, 221's page counts,
// 153's blank pages, 259's on-chip ECC, the debug lines and the host memory every member
// takes and returns.
#include "LayoutTable.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"

#include <map>

namespace mpf {
namespace {

const u32 N = NO_BLOCK;

std::string FileOf(u32 id)
{
    static const std::map<u32, std::string> files = {
        {221, "BBMgr_HarmanMPF_V2.cpp"},  {190, "BBMgr_HarmanMPF.cpp"},
        {153, "BBMgr_SkipMPF_MLC.cpp"},   {217, "BBMgr_Skip_MPF_OMAP.cpp"},
        {154, "BBMgr_HumaxHDRMPF.cpp"},   {295, "BBMgr_Skip_With_3ByteSAMECC.cpp"},
        {259, "BBMgr_Skip_MixedECC.cpp"}, {311, "BBMgr_Skip_BCH4.cpp"},
        {105, "BBMgr_Marvell.cpp"},       {136, "BBMgr_InfinionMPF.cpp"},
        {283, "BBMgr_MarvellMPF.cpp"},    {231, "BBMgr_QualcommMPF.cpp"},
        {265, "BBMgr_Visteon.cpp"},       {276, "BBMgr_Visteon_UBI.cpp"},
        {261, "BBMgr_Skip_ECC_BL.cpp"},
    };
    return files.at(id);
}

// One partition on a member's own setting names.
Settings OnePart(u32 id, Part p = {0, 99, 90})
{
    return MemberParts(Member(id), {p});
}

std::string Name(u32 id, u32 partition, const char* what)
{
    return std::string(Member(id).prefix) + " Partition " + std::to_string(partition) + " " + what;
}

struct FamilyError {
    std::string what;
    u32 id;
    Settings settings;
    std::vector<std::string> removed; // taken out after the others are set
    u8 width;                         // 0: this device's 8
    u32 pageWords, spareWords;        // with width
    std::string message;
};

void PrintTo(const FamilyError& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

std::vector<FamilyError> FamilyErrors()
{
    std::vector<FamilyError> rows;
    const Settings valid = {{"Special BB Mark Valid", 1}};
    for (const FamilyMember& m : FamilyMembers()) {
        const u32 id = m.id;
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "missing Start", id, OnePart(id), {Name(id, 1, "Start")}, 0, 0, 0,
                        "Missing parameter: " + Name(id, 1, "Start")});
        rows.push_back({at + "missing End", id, OnePart(id), {Name(id, 7, "End")}, 0, 0, 0,
                        "Missing parameter: " + Name(id, 7, "End")});
        rows.push_back({at + "missing Length", id, OnePart(id), {Name(id, 16, "Length")}, 0, 0, 0,
                        "Missing parameter: " + Name(id, 16, "Length")});
        rows.push_back({at + "End at the device size", id, OnePart(id, {0, 1024, 90}), {}, 0, 0, 0,
                        "Partition End Address exceeds device size."});
        rows.push_back({at + "End of an unused partition past the device", id,
                        OnePart(id) + Settings{{Name(id, 2, "End"), 2000}}, {}, 0, 0, 0,
                        "Partition End Address exceeds device size."});
        // The gaps are measured from the partition below.
        rows.push_back({at + "used partition above an unused one", id, MemberParts(m, {{N, N, N}, {0, 99, 90}}), {},
                        0, 0, 0, "Unexpected setting for " + Name(id, 2, "Start")});
        rows.push_back({at + "a partition below the one before it", id, MemberParts(m, {{500, 599, 50}, {0, 99, 50}}),
                        {}, 0, 0, 0, "Unexpected setting for " + Name(id, 2, "Start")});
        // Layouts that would put two image blocks into one block, drop image data or place
        // nothing.
        rows.push_back({at + "partitions whose blocks meet", id, MemberParts(m, {{0, 99, 60}, {50, 149, 60}}), {}, 0,
                        0, 0, "Unexpected setting for " + Name(id, 2, "Start")});
        rows.push_back({at + "a Length above the partition's size", id, OnePart(id, {0, 9, 12}), {}, 0, 0, 0,
                        "Unexpected setting for " + Name(id, 1, "Length")});
        rows.push_back({at + "no partition used", id, MemberParts(m, {}), {}, 0, 0, 0,
                        "Unexpected setting for " + Name(id, 1, "Start")});
        if (m.partitions > 16)
            rows.push_back({at + "missing the last Length", id, OnePart(id), {Name(id, m.partitions, "Length")}, 0, 0,
                            0, "Missing parameter: " + Name(id, m.partitions, "Length")});
    }
    // The mark settings may name any position before the pattern's end.
    for (u32 id : {221u, 190u, 153u, 217u, 154u, 295u, 259u, 231u, 265u, 276u, 261u}) {
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "mark offset on the pattern's end", id,
                        OnePart(id) + valid + Settings{{"Bad Block Marker Offset", 63}}, {}, 0, 0, 0,
                        "Unexpected setting for Bad Block Marker Offset"});
        rows.push_back({at + "mark offset past the pattern", id,
                        OnePart(id) + valid + Settings{{"Bad Block Marker Offset", 0x10000}}, {}, 0, 0, 0,
                        "Unexpected setting for Bad Block Marker Offset"});
    }
    // A pattern's length is defined for some main areas only.
    for (u32 id : {217u, 154u, 295u, 259u, 265u}) {
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "main area of 1024 bytes", id, OnePart(id), {}, 8, 1024, 32, "Page Size is not supported"});
        rows.push_back({at + "main area of 8192 bytes", id, OnePart(id), {}, 16, 4096, 128, "Page Size is not supported"});
    }
    rows.push_back({"276 main area of 1024 bytes", 276, OnePart(276), {}, 8, 1024, 32, "Page Size is not supported"});
    for (u32 id : {221u, 190u, 153u, 217u, 154u, 295u, 259u, 105u, 136u, 283u, 231u, 265u, 276u})
        rows.push_back({std::to_string(id) + " 32-bit bus", id, OnePart(id), {}, 32, 512, 16,
                        "device data width specified niether 16 nor 8!?"});
    // Scheme 261's boot page is defined for this geometry only.
    for (const auto& g : {std::vector<u32>{16, 1024, 32}, std::vector<u32>{8, 512, 16}, std::vector<u32>{8, 4096, 128},
                          std::vector<u32>{32, 512, 16}})
        rows.push_back({"261 bus of " + std::to_string(g[0]) + " bits, main area of " + std::to_string(g[1]) + " words",
                        261, OnePart(261), {}, static_cast<u8>(g[0]), g[1], g[2],
                        "Skip ECC BL needs a x8 device with 2048-byte pages and 32 spare bytes or more"});
    // The page counts are read for the used partitions from the fifth on.
    std::vector<Part> six;
    for (u32 i = 0; i < 6; i++)
        six.push_back({10 * i, 10 * i + 9, 5});
    rows.push_back({"221 six partitions without the sixth's page count", 221,
                    Parts16(six) + Settings{{"QMP Partition 5 validpagecnt", 320}}, {}, 0, 0, 0,
                    "Missing parameter: QMP Partition 6 validpagecnt"});
    return rows;
}

struct Family : MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS ParamsFor(u8 width, u32 pageWords, u32 spareWords)
    {
        return width ? Params(1024, 20, pageWords, spareWords, width) : Params();
    }
    void Clear(const Settings& s)
    {
        for (const auto& e : s)
            host.RemoveSetting(e.first);
    }
};

struct FamilyRefusal : Family, ::testing::WithParamInterface<FamilyError> {};

TEST_P(FamilyRefusal, RefusedAtInitialize)
{
    const FamilyError& c = GetParam();
    Apply(c.settings);
    for (const std::string& r : c.removed)
        host.RemoveSetting(r);
    scheme = Build(c.id, ParamsFor(c.width, c.pageWords, c.spareWords));
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, FileOf(c.id)) << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Family, FamilyRefusal, ::testing::ValuesIn(FamilyErrors()),
                         [](const ::testing::TestParamInfo<FamilyError>& i) {
                             return testcommon::TestName("Id" + i.param.what);
                         });

struct FamilyMarks {
    std::string what;
    u32 id;
    Settings settings;
    u8 width;
    u32 pageWords, spareWords;
    bool offered;
    bool handedOut;           // GetSpecialBBmark gives the pattern
    std::map<u32, u16> marks; // the non-zero codes before the end
    u32 entries;              // the end (15) is the last of these
};

void PrintTo(const FamilyMarks& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

std::vector<FamilyMarks> FamilyMarkRows()
{
    const Settings valid = {{"Special BB Mark Valid", 1}};
    const Settings x16Masks2 = valid + Settings{{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 2}};
    std::vector<FamilyMarks> rows;
    // The 64 codes the mark settings fill, whatever the page.
    for (u32 id : {221u, 190u, 153u}) {
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "this device", id, OnePart(id), 8, 2048, 64, true, true, {{0, 3}}, 64});
        rows.push_back({at + "this device, a valid offset", id,
                        OnePart(id) + valid + Settings{{"Bad Block Marker Offset", 62}}, 8, 2048, 64, true, true,
                        {{0, 3}, {62, 3}}, 64});
        rows.push_back({at + "an offset without the valid flag", id, OnePart(id) + Settings{{"Bad Block Marker Offset", 7}},
                        8, 2048, 64, true, true, {{0, 3}}, 64});
        rows.push_back({at + "x8 small page", id, OnePart(id), 8, 512, 16, true, true, {{0, 3}, {5, 3}}, 64});
        rows.push_back({at + "x16, mask 2, offset 2", id, OnePart(id) + x16Masks2, 16, 1024, 32, true, true,
                        {{0, 5}, {2, 5}}, 64});
        rows.push_back({at + "x16 small page, mask 1", id,
                        OnePart(id) + valid + Settings{{"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 1}}, 16,
                        256, 8, true, true, {{0, 3}, {3, 3}, {5, 3}}, 64});
    }
    // A length by the main area.
    rows.push_back({"217 this device", 217, OnePart(217), 8, 2048, 64, true, true, {{0, 3}}, 64});
    rows.push_back({"217 x8 small page", 217, OnePart(217), 8, 512, 16, true, true, {{0, 3}, {5, 3}}, 16});
    rows.push_back({"217 x8 4096-byte page", 217, OnePart(217), 8, 4096, 128, true, true, {{0, 3}}, 224});
    rows.push_back({"217 x16 2048-byte page, mask 2", 217, OnePart(217) + x16Masks2, 16, 1024, 32, true, true,
                    {{0, 5}, {2, 5}}, 64});
    // One code per spare byte.
    for (u32 id : {154u, 295u, 265u}) {
        const std::string at = std::to_string(id) + " ";
        rows.push_back({at + "this device", id, OnePart(id), 8, 2048, 64, true, true, {{0, 3}}, 64});
        rows.push_back({at + "x8 small page", id, OnePart(id), 8, 512, 16, true, true, {{0, 3}, {5, 3}}, 16});
        rows.push_back({at + "x8 4096-byte page, a valid offset", id,
                        OnePart(id) + valid + Settings{{"Bad Block Marker Offset", 100}}, 8, 4096, 128, true, true,
                        {{0, 3}, {100, 3}}, 128});
        rows.push_back({at + "x16 2048-byte page", id, OnePart(id), 16, 1024, 32, true, true, {{0, 1}}, 64});
    }
    // Built, not offered, and not handed out.
    rows.push_back({"259 this device", 259, OnePart(259), 8, 2048, 64, false, false, {}, 0});
    rows.push_back({"311 this device", 311, OnePart(311), 8, 2048, 64, false, false, {}, 0});
    rows.push_back({"261 this device", 261, OnePart(261), 8, 2048, 64, false, false, {}, 0});
    rows.push_back({"311 x16 small page", 311, OnePart(311), 16, 256, 8, false, false, {}, 0});
    // Fixed codes, no mark settings read.
    rows.push_back({"105 this device", 105, OnePart(105) + valid + Settings{{"Bad Block Marker Offset", 3}}, 8, 2048, 64,
                    true, true, {{0, 3}, {5, 3}}, 7});
    rows.push_back({"105 x16", 105, OnePart(105), 16, 1024, 32, true, true, {{0, 1}, {5, 1}}, 7});
    rows.push_back({"136 this device", 136, OnePart(136), 8, 2048, 64, true, true, {{0, 3}, {52, 3}, {53, 3}}, 55});
    rows.push_back({"136 x8 small page: built, not offered", 136, OnePart(136), 8, 512, 16, false, true,
                    {{0, 3}, {52, 3}, {53, 3}}, 55});
    rows.push_back({"136 x16", 136, OnePart(136), 16, 1024, 32, true, true, {{0, 1}, {26, 1}, {27, 1}}, 29});
    rows.push_back({"136 x16 512-word page: built, not offered", 136, OnePart(136), 16, 512, 16, false, true,
                    {{0, 1}, {26, 1}, {27, 1}}, 29});
    rows.push_back({"283 this device", 283, OnePart(283) + valid + Settings{{"Bad Block Marker Offset", 3}}, 8, 2048, 64,
                    true, true, {{0, 3}, {90, 3}}, 225});
    rows.push_back({"283 x16", 283, OnePart(283), 16, 1024, 32, true, true, {{0, 1}, {45, 1}}, 113});
    // Scheme 26's pattern.
    rows.push_back({"231 this device", 231, OnePart(231), 8, 2048, 64, true, true, {{0, 3}}, 64});
    rows.push_back({"231 x8 8192-byte page", 231, OnePart(231), 8, 8192, 256, true, true, {{0, 3}}, 256});
    rows.push_back({"276 this device", 276, OnePart(276), 8, 2048, 64, true, true, {{0, 3}}, 64});
    rows.push_back({"276 x8 8192-byte page, a valid offset", 276,
                    OnePart(276) + valid + Settings{{"Bad Block Marker Offset", 200}}, 8, 8192, 256, true, true,
                    {{0, 3}, {200, 3}}, 256});
    return rows;
}

struct FamilyPattern : Family, ::testing::WithParamInterface<FamilyMarks> {};

TEST_P(FamilyPattern, CodesAndWhenOffered)
{
    const FamilyMarks& c = GetParam();
    ASSERT_NE(Start(c.id, c.settings, Params(1024, 20, c.pageWords, c.spareWords, c.width)), nullptr);
    EXPECT_EQ(scheme->HasSpecialBBmark(), c.offered);
    const u16* pattern = scheme->GetSpecialBBmark();
    if (!c.handedOut) {
        EXPECT_EQ(pattern, nullptr);
        return;
    }
    ASSERT_NE(pattern, nullptr);
    std::map<u32, u16> marks;
    u32 e = 0;
    for (; e < 300 && pattern[e] != 15; e++)
        if (pattern[e])
            marks[e] = pattern[e];
    EXPECT_EQ(e + 1, c.entries);
    EXPECT_EQ(marks, c.marks);
}

INSTANTIATE_TEST_SUITE_P(Family, FamilyPattern, ::testing::ValuesIn(FamilyMarkRows()),
                         [](const ::testing::TestParamInfo<FamilyMarks>& i) {
                             return testcommon::TestName("Id" + i.param.what);
                         });

// A second Initialize keeps the pattern of the first, whatever the mark settings say by then.
TEST_F(Family, ASecondInitializeKeepsThePattern)
{
    for (u32 id : {221u, 217u, 154u, 105u, 283u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Start(id, OnePart(id)), nullptr);
        const u16* first = scheme->GetSpecialBBmark();
        ASSERT_NE(first, nullptr);
        const std::vector<u16> before(first, first + 7);
        const Settings later = {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 4}};
        Apply(later);
        scheme->Initialize();
        EXPECT_EQ(scheme->GetSpecialBBmark(), first);
        EXPECT_EQ(std::vector<u16>(first, first + 7), before);
        scheme->DeleteObj();
        scheme = nullptr;
        Clear(later);
        Clear(OnePart(id));
    }
}

// One commit after each partition (sixteen, or 256); scheme 105 commits nothing.
TEST_F(Family, SelectionCommitsAndBlocksWalked)
{
    for (const FamilyMember& m : FamilyMembers()) {
        SCOPED_TRACE(m.id);
        const u32 before = host.Commits();
        ASSERT_NE(Start(m.id, OnePart(m.id), Params(900)), nullptr);
        EXPECT_EQ(host.Commits() - before, m.keepsTail ? 0u : m.partitions);
        EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
        EXPECT_EQ(scheme->NumBlocksReadGet(), 1024u);
        scheme->DeleteObj();
        scheme = nullptr;
        Clear(OnePart(m.id));
    }
}

// Every host allocation may fail: each failure is error 553 naming what was being allocated,
// and what was taken before it goes back with the scheme.
TEST_F(Family, EachFailedHostAllocationIsRefused)
{
    for (const FamilyMember& m : FamilyMembers()) {
        AllocationFailuresRefused(m.id, OnePart(m.id));
        Clear(OnePart(m.id));
    }
}

// Each member names its own class when it goes; 231 adds its lines around scheme 26's.
TEST_F(Family, DebugLinesNameTheClass)
{
    const struct {
        u32 id;
        std::string lines;
    } cases[] = {
        {221, "BBMgr_HarmanMPF_V2: dtor\nBBMgr_Qualcomm: dtor\n"},
        {190, "BBMgr_HarmanMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
        {153, "BBMgr_SkipMPF_MLC: dtor\nBBMgr_Qualcomm: dtor\n"},
        {217, "BBMgr_Skip_MPF_OMAP: dtor\nBBMgr_Qualcomm: dtor\n"},
        {154, "BBMgr_HumaxHDRMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
        {295, "BBMgr_Skip_With_3ByteSAMECC: dtor\nBBMgr_Qualcomm: dtor\n"},
        {259, "BBMgr_Skip_MixedECC: dtor\nBBMgr_Qualcomm: dtor\n"},
        {311, "BBMgr_Skip_BCH4: dtor\nBBMgr_Qualcomm: dtor\n"},
        {105, "BBMgr_Marvell: dtor\nBBMgr_Qualcomm: dtor\n"},
        {136, "BBMgr_InfinionMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
        {283, "MarvellMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
        {231, "BBMgr_QMP_BRCM_ECC Destruct()\nBBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
        {265, "BBMgr_Visteon: dtor\nBBMgr_Qualcomm: dtor\n"},
        {276, "BBMgr_Visteon_UBI: dtor\nBBMgr_Qualcomm: dtor\n"},
        {261, "BBMgr_Skip_ECC_BL: dtor\nBBMgr_Qualcomm: dtor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sim::DebugClear();
        ASSERT_NE(Start(c.id, OnePart(c.id)), nullptr);
        if (c.id == 231) {
            const std::string t = sim::DebugText();
            const size_t built = t.find("BBMgr_QMP_BRCM_ECC construct\n");
            const size_t init = t.find("BBMgr_QMP_BRCM_ECC Initialize()\n");
            EXPECT_NE(built, std::string::npos) << t;
            EXPECT_NE(init, std::string::npos) << t;
            EXPECT_LT(built, init) << t;
        }
        sim::DebugClear();
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_NE(sim::DebugText().find(c.lines), std::string::npos) << sim::DebugText();
        Clear(OnePart(c.id));
    }
}

// Scheme 221: in the last image block of a partition from the fifth on, the pages past its
// page count are handed out as none on every DUT; reading is not affected.
struct PageCount {
    const char* what;
    u32 count5;          // "QMP Partition 5 validpagecnt"
    u32 block;           // a logical block
    std::vector<u32> dropped; // its pages handed out as none
};

void PrintTo(const PageCount& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

struct PageCountRow : Family, ::testing::WithParamInterface<PageCount> {};

std::vector<u32> From(u32 first)
{
    std::vector<u32> p;
    for (u32 i = first; i < 64; i++)
        p.push_back(i);
    return p;
}

TEST_P(PageCountRow, PagesPastTheCountAreNotProgrammed)
{
    const PageCount& c = GetParam();
    // Partition 5 holds three image blocks from block 40, partition 6 two from block 50.
    const Settings s = Parts16({{0, 9, 5}, {10, 19, 5}, {20, 29, 5}, {30, 39, 5}, {40, 49, 3}, {50, 59, 2}}) +
                       Settings{{"QMP Partition 5 validpagecnt", c.count5}, {"QMP Partition 6 validpagecnt", 100}};
    ASSERT_NE(Start(221, s, Params(64)), nullptr);
    std::vector<u8> image(64u * 64 * 2112);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = static_cast<u8>(i * 7 + i / 2112);
    host.SetImage(image);
    WindowOpen();
    std::vector<u32> dropped;
    for (u32 p = 0; p < 64; p++) {
        Page(c.block, p);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        if (!data[0]) {
            dropped.push_back(p);
            for (int d = 1; d < 4; d++)
                EXPECT_EQ(data[d], nullptr);
        } else {
            EXPECT_EQ(data[0], ImagePage(c.block, p));
        }
        u8* read = nullptr;
        scheme->PageDataGetRead(c.block, p, read, window);
        EXPECT_EQ(read, ImagePage(c.block, p));
    }
    EXPECT_EQ(dropped, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Family, PageCountRow,
    ::testing::Values(PageCount{"a count of 130 keeps pages 0 to 2 of the third block", 130, 42, From(3)},
                      PageCount{"a count below the blocks before the last wraps: every page", 100, 42, {}},
                      PageCount{"a whole count keeps every page", 192, 42, {}},
                      PageCount{"a count of 128 keeps page 0", 128, 42, From(1)},
                      PageCount{"the blocks before the last keep every page", 130, 41, {}},
                      PageCount{"the sixth partition's own count of 100 keeps pages 0 to 36 of its second block", 130, 51, From(37)},
                      PageCount{"the first four partitions never drop a page", 0, 4, {}}),
    [](const ::testing::TestParamInfo<PageCount>& i) { return testcommon::TestName(i.param.what); });

TEST_F(Family, PageCountsAreReadForThePartitionsFromTheFifthOn)
{
    const Settings s = Parts16({{0, 9, 5}, {10, 19, 5}, {20, 29, 5}, {30, 39, 5}, {40, 49, 3}, {50, 59, 2}}) +
                       Settings{{"QMP Partition 5 validpagecnt", 130}, {"QMP Partition 6 validpagecnt", 100}};
    ASSERT_NE(Start(221, s), nullptr);
    for (u32 n = 1; n <= 16; n++) {
        const std::string name = "QMP Partition " + std::to_string(n) + " validpagecnt";
        EXPECT_EQ(host.WasQueried(name), n == 5 || n == 6) << name;
    }
    scheme->DeleteObj();
    scheme = nullptr;
    Clear(s);
    // Four partitions or fewer: none read.
    ASSERT_NE(Start(221, Parts16({{0, 9, 5}, {10, 19, 5}, {20, 29, 5}, {30, 39, 5}})), nullptr);
}

// A partition without image blocks has no last block: its page count never reaches the last
// image block of the partition below it.
TEST_F(Family, APartitionWithoutImageBlocksDropsNoPage)
{
    const Settings s = Parts16({{0, 9, 10}, {10, 19, 10}, {20, 29, 10}, {30, 39, 10}, {40, 49, 0}}) +
                       Settings{{"QMP Partition 5 validpagecnt", 0xFFFFFFC0u}};
    ASSERT_NE(Start(221, s, Params(48)), nullptr);
    host.SetImage(std::vector<u8>(48u * 64 * 2112, 0x5A));
    WindowOpen();
    for (u32 p = 0; p < 64; p++) {
        Page(39, p);
        EXPECT_EQ(data[0], ImagePage(39, p)) << "page " << p;
    }
}

// Scheme 153: a page of all 0xFF image bytes is left out while programming, and only then.
TEST_F(Family, BlankPagesAreNotProgrammed)
{
    ASSERT_NE(Start(153, OnePart(153), Params(4)), nullptr);
    std::vector<u8> image(4 * 64 * 2112, 0xFF);
    image[(1 * 64 + 7) * 2112 + 2111] = 0xFE; // the last spare byte of block 1 page 7
    host.SetImage(image);
    WindowOpen();
    const struct {
        int operation;
        u32 block, page;
        bool handedOut;
    } cases[] = {
        {3, 1, 6, false}, {3, 1, 7, true},  {5, 1, 6, true}, {10, 1, 6, true},
        {6, 1, 6, true},  {3, 0, 0, false}, {3, 3, 63, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("operation " + std::to_string(c.operation) + " block " + std::to_string(c.block) + " page " +
                     std::to_string(c.page));
        host.SetOperation(c.operation);
        sim::DebugClear();
        Page(c.block, c.page);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        for (int d = 0; d < 4; d++)
            EXPECT_EQ(data[d], c.handedOut ? ImagePage(c.block, c.page) : nullptr);
        const std::string line =
            "Page Skip on Blk = " + std::to_string(c.block) + ", Page = " + std::to_string(c.page) + "\n";
        EXPECT_EQ(sim::DebugText().find(line) != std::string::npos, !c.handedOut) << sim::DebugText();
    }
}

// Scheme 105 keeps the blocks after the sixteenth partition's image data selected: those past
// its End, and those a socket's bad blocks push past the device's end, have no place. Erased
// ones are left out with one line; data past the End ends the operation, data pushed out
// fails only the sockets it was pushed out of. A device of 48 blocks keeps the image small.
struct Unplaced105 {
    std::string what;
    u32 end;                     // the sixteenth partition's End: blocks 30 to `end`, image data in 30-34
    BlockList bad[4];
    u32 imageBlocks;
    std::vector<u32> dataBlocks; // blocks that hold a byte of data
    int operation;
    std::string error;           // the message of error 41; "" when none
    u8 failed;                   // DUTs failed, each with the skip's line for block 47
    std::vector<std::string> lines;
};

void PrintTo(const Unplaced105& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

std::vector<Unplaced105> Unplaced105Rows()
{
    // DUT 3 lists 31 and 33 bad: with End 47 its logical 46 and 47 find no block.
    const std::string left = " erased image blocks left out: outside the partitions or past their good blocks";
    const std::string outside = " holds data, but it lies outside every partition";
    return {
        {"erased blocks past the End", 39, {}, 42, {}, 3, "", 0, {"2" + left}},
        {"data past the End", 39, {}, 42, {41}, 3, "Image block 41" + outside, 0, {}},
        {"data past the End, verify", 39, {{}, {}, {}, {31, 33}}, 42, {40}, 5, "Image block 40" + outside,
         0, {}},
        {"erased blocks pushed past the device", 47, {{}, {}, {}, {31, 33}}, 48, {}, 3, "", 0,
         {"2" + left}},
        {"data pushed past the device on one socket", 47, {{}, {}, {}, {31, 33}}, 48, {47}, 10, "", 0x8,
         {"Skt1: too many bad blocks, no block left for logical block 47", "1" + left}},
        {"data in the spare blocks every socket places", 47, {{}, {}, {}, {31, 33}}, 48, {44}, 3, "", 0,
         {"2" + left}},
        {"an image that ends in the partitions' image data", 39, {}, 34, {33}, 3, "", 0, {}},
        {"a read does not look", 39, {}, 42, {41}, 6, "", 0, {}},
    };
}

struct Family105Unplaced : Family, ::testing::WithParamInterface<Unplaced105> {};

TEST_P(Family105Unplaced, LeftOutWithALineOrRefused)
{
    const Unplaced105& c = GetParam();
    std::vector<Part> parts;
    for (u32 i = 0; i < 15; i++)
        parts.push_back({2 * i, 2 * i + 1, 1});
    parts.push_back({30, c.end, 5});
    BadBlockMgr::BB_SCHEME_PARAMS params = Params(c.imageBlocks);
    params.dev_blocks = 48;
    ASSERT_NE(Start(105, Parts16(parts), params), nullptr);
    std::vector<u8> image(static_cast<size_t>(c.imageBlocks) * 64 * 2112, 0xFF);
    for (u32 b : c.dataBlocks)
        image[(static_cast<size_t>(b) * 64 + 63) * 2112 + 2111] = 0x00; // the block's last byte
    host.SetImage(image);
    ASSERT_FALSE(PowerUpReports(scheme, c.bad));
    host.ClearEventLog();
    WindowOpen();
    host.SetOperation(c.operation);
    if (!c.error.empty()) {
        const sim::HostError e = bbm::RaisedBy([&] { Page(0, 0); });
        EXPECT_EQ(e.code, 41u) << e.text;
        EXPECT_EQ(e.file, "BBMgr_Marvell.cpp");
        EXPECT_EQ(e.message, c.error);
    } else {
        Page(0, 0);
    }
    u8 failed = 0;
    for (const sim::FailureReport& r : host.Failures()) {
        EXPECT_EQ(r.block, 47u);
        failed = static_cast<u8>(failed | r.dutMask);
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(SchemeLines(), c.lines);
    // Once per power up.
    host.ClearEventLog();
    if (c.error.empty()) {
        Page(1, 0);
        EXPECT_TRUE(SchemeLines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Family, Family105Unplaced, ::testing::ValuesIn(Unplaced105Rows()),
                         [](const ::testing::TestParamInfo<Unplaced105>& i) { return testcommon::TestName(i.param.what); });

// Scheme 259: on-chip ECC on every DUT from the second partition's start on.
TEST_F(Family, OnChipEccFromTheSecondPartition)
{
    ASSERT_NE(Start(259, Parts16({{0, 99, 90}, {200, 299, 90}})), nullptr);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(0), 0);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(199), 0);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(200), 15);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(1023), 15);
    scheme->DeleteObj();
    scheme = nullptr;
    Clear(Parts16({{0, 99, 90}, {200, 299, 90}}));
    ASSERT_NE(Start(259, OnePart(259)), nullptr);
    EXPECT_EQ(scheme->QueryExpOnChipECCState(1023), 0);
}

} // namespace
} // namespace mpf
