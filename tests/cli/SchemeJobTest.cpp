// The table schemes, the settings-defined partition-skip family and the other skip and
// partition-skip schemes run as an operator runs them: with their required settings a small
// job on four sockets passes on every socket the scheme keeps; without them the job ends at
// Initialize with the scheme's error in one line. A layout that writes a page of its own over
// the image's takes an image that leaves those bytes erased, and ends the job with its error
// when they hold data.
#include "CliRig.h"
#include "common/RigHelpers.h"

#include <fstream>

namespace {

using clitest::CliRig;
using clitest::Outcome;

struct SchemeJob {
    std::string what;
    std::vector<std::string> sets; // --set values after the scheme's ID
    int status;
    std::vector<std::string> lines; // each stands in the output
    std::vector<std::string> bad = {"2:2", "3:1,3"}; // --bad values
    std::vector<u32> erased = {};                   // image pages made all 0xFF
};

struct SchemeJobTest : CliRig, ::testing::WithParamInterface<SchemeJob> {};

TEST_P(SchemeJobTest, RunsOrEndsWithTheSchemesLine)
{
    const SchemeJob& c = GetParam();
    std::string image = Image("img.bin", 4 * 64, 3);
    for (u32 p : c.erased)
        image.replace(static_cast<size_t>(p) * clitest::kPageBytes, clitest::kPageBytes, clitest::kPageBytes, '\xFF');
    clitest::WriteFile(Path("img.bin"), image);
    std::vector<std::string> args = {"run", "--image", "img.bin", "--ops", "program,verify"};
    for (const std::string& b : c.bad)
        args.insert(args.end(), {"--bad", b});
    for (const std::string& s : c.sets)
        args.insert(args.end(), {"--set", s});
    const Outcome o = Run(args);
    SKIP_IF_NOT_SUPPORTED(o);
    EXPECT_EQ(o.status, c.status) << o.out;
    for (const std::string& line : c.lines)
        EXPECT_TRUE(o.Has(line)) << "no \"" << line << "\" in\n" << o.out;
    if (c.status == 2) {
        EXPECT_EQ(testcommon::Count(o.out, " ended with error "), 1u) << o.out;
    }
}

const char kPass[] = "socket 1: PASS\nsocket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n";

// One v2.1 partition over blocks 0-9 holding the image's four blocks, then `more`.
std::vector<std::string> V21(u32 id, const std::vector<std::string>& more = {})
{
    std::vector<std::string> sets = {"Bad block handling type=" + std::to_string(id), "QMP Max Partitions=1",
                                     "QMP Data Offset=0", "QMP Partition 0 Start=0", "QMP Partition 0 End=9",
                                     "QMP Partition 0 Length=4"};
    sets.insert(sets.end(), more.begin(), more.end());
    return sets;
}

std::vector<std::string> V21Missing(const char* file, const char* setting)
{
    return {"Initialize ended with error 553, line ", std::string(" of ") + file + ": Missing parameter: " + setting + "\n"};
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One SMP partition of blocks 0 to 9 (pages 0 to 639) holding the image's 4 blocks.
const std::vector<std::string> kSmpOne = {"SMP Partition Number=1", "SMP Partition 1 Start=0",
                                          "SMP Partition 1 End=639", "SMP Partition 1 Length=256"};
// A boot partition of blocks 0 and 1, then blocks 2 to 9 holding image blocks 2 and 3.
const std::vector<std::string> kSmpBoot = {
    "SMP Partition Number=2",      "SMP Partition 1 Start=0",  "SMP Partition 1 End=127",
    "SMP Partition 1 Length=64",   "SMP Partition 2 Start=128", "SMP Partition 2 End=639",
    "SMP Partition 2 Length=128"};

// The family's sixteen partitions (or `count`): the image's four blocks in the first, the
// others unused.
std::vector<std::string> FamilySets(u32 id, const std::string& prefix, u32 count = 16)
{
    std::vector<std::string> sets = {"Bad block handling type=" + std::to_string(id)};
    for (u32 n = 1; n <= count; n++) {
        const std::string p = prefix + " Partition " + std::to_string(n);
        const bool used = n == 1;
        sets.push_back(p + " Start=" + (used ? "0" : "4294967295"));
        sets.push_back(p + " End=" + (used ? "9" : "4294967295"));
        sets.push_back(p + " Length=" + (used ? "4" : "4294967295"));
    }
    return sets;
}

// Scheme 276's 256 partitions: image blocks 0 and 1 below the UBI area, 2 and 3 in a partition
// of their own from its start on.
std::vector<std::string> Ubi276()
{
    std::vector<std::string> sets = {"Bad block handling type=276", "MTD1 Start block=2"};
    for (u32 n = 1; n <= 256; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        const u32 start = n == 1 ? 0 : n == 2 ? 2 : 0xFFFFFFFF;
        const u32 end = n == 1 ? 1 : n == 2 ? 3 : 0xFFFFFFFF;
        const u32 length = n <= 2 ? 2 : 0xFFFFFFFF;
        sets.push_back(p + " Start=" + std::to_string(start));
        sets.push_back(p + " End=" + std::to_string(end));
        sets.push_back(p + " Length=" + std::to_string(length));
    }
    return sets;
}

// Scheme 237: the family's partitions with an attribute each.
std::vector<std::string> Btss()
{
    std::vector<std::string> sets = FamilySets(237, "QMP");
    for (u32 n = 1; n <= 16; n++)
        sets.push_back("QMP Partition " + std::to_string(n) + " Attribute=0");
    return sets;
}

// Scheme 300: the table in block 0, blocks 1 and 2 after it, image block 3 in "OS" (3 .. 19),
// "OR" over 20 .. 29 and the substitute area 30 .. 39; without the "OS" tag when `os` is false.
std::vector<std::string> Gxo(bool os = true)
{
    std::vector<std::string> sets = {"Bad block handling type=300"};
    const u32 parts[5][4] = {{0, 0, 1, 0x4D42}, {1, 2, 2, 0}, {3, 19, 1, os ? 0x534Fu : 0u}, {20, 29, 0, 0x524F},
                             {30, 39, 0, 0}};
    const char* fields[4] = {" Start=", " End=", " Size=", " ID="};
    for (u32 n = 1; n <= 16; n++)
        for (u32 k = 0; k < 4; k++)
            sets.push_back("GXO Partition " + std::to_string(n) + fields[k] +
                           (n <= 5 ? std::to_string(parts[n - 1][k]) : k == 3 ? "0" : "4294967295"));
    return sets;
}

// Pages [first, first + count) of the image.
std::vector<u32> Pages(u32 first, u32 count)
{
    std::vector<u32> pages;
    for (u32 p = first; p < first + count; p++)
        pages.push_back(p);
    return pages;
}

// Scheme 267 with these partition settings.
std::vector<std::string> Avaya(const std::vector<std::string>& sets)
{
    return Joined({"Bad block handling type=267"}, sets);
}

// Scheme 269 with these regions, the others off.
std::vector<std::string> Sns(const std::vector<std::string>& sets)
{
    std::vector<std::string> all = {"Bad block handling type=269"};
    for (u32 i = 1; i <= 8; i++) {
        const std::string n = "SNS Partition " + std::to_string(i);
        bool given = false;
        for (const std::string& s : sets)
            given = given || s.rfind(n + " ", 0) == 0;
        if (!given) {
            all.push_back(n + " Start=4294967295");
            all.push_back(n + " Size=0");
        }
    }
    return Joined(all, sets);
}

// The relocating frame's partitions: the image's four blocks in the first, the table partition
// (a data partition for 257 and 284) at the device's end, then `more`.
std::vector<std::string> FrameSets(u32 id, const std::vector<std::string>& more = {})
{
    std::vector<std::string> sets = {"Bad block handling type=" + std::to_string(id)};
    const u32 parts[2][3] = {{0, 9, 4}, {1020, 1023, 2}};
    for (u32 n = 1; n <= 16; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        for (u32 k = 0; k < 3; k++)
            sets.push_back(p + (k == 0 ? " Start=" : k == 1 ? " End=" : " Length=") +
                           (n <= 2 ? std::to_string(parts[n - 1][k]) : "4294967295"));
    }
    return Joined(sets, more);
}

// Scheme 313's partitions: the image's four blocks in the first, the second's two image blocks
// at its end (the table blocks, 1022 and 1023), the version, then `more`. `last` ends the second.
std::vector<std::string> StoSets(const std::vector<std::string>& more = {}, u32 last = 1023)
{
    std::vector<std::string> sets = {"Bad block handling type=313", "Version Number=2"};
    const u32 parts[2][4] = {{0, 9, 4, 4294967295u}, {10, last, 2, 1}};
    const char* names[4] = {" Start=", " End=", " Length=", " Attribute="};
    for (u32 n = 1; n <= 16; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        for (u32 k = 0; k < 4; k++)
            sets.push_back(p + names[k] + (n <= 2 ? std::to_string(parts[n - 1][k]) : "4294967295"));
    }
    return Joined(sets, more);
}

// Scheme 270's partitions: one, ending before the four blocks its tables take.
std::vector<std::string> Parts270()
{
    std::vector<std::string> sets;
    for (u32 n = 1; n <= 16; n++) {
        const std::string p = "QMP Partition " + std::to_string(n);
        sets.push_back(p + " Start=" + (n == 1 ? "0" : "4294967295"));
        sets.push_back(p + " End=" + (n == 1 ? "9" : "4294967295"));
        sets.push_back(p + " Length=" + (n == 1 ? "4" : "4294967295"));
    }
    return sets;
}

// Scheme 249: boot partition 0-3 in groups of two blocks, skip partition 4-9, the table copies
// within the four blocks from 1023 down; the partitions alone without `table`.
std::vector<std::string> Mbbs249Sets(bool table = true, const std::vector<std::string>& more = {})
{
    std::vector<std::string> sets = {"Bad block handling type=249",    "ALG_MBBS: Partition 0 Start=0",
                                     "ALG_MBBS: Partition 0 Size=4",   "ALG_MBBS: Partition 0 Length=2",
                                     "ALG_MBBS: Partition 1 Start=4",  "ALG_MBBS: Partition 1 Size=6",
                                     "ALG_MBBS: Partition 1 Length=2"};
    if (table)
        sets = Joined(sets, {"ALG_MBBS: BBS 0 partition=0", "MBBS BCH4: Blocks Group for U-Boot=2",
                             "MBBS BCH4: BB-Table Init Version=0", "BB-Table location=1023",
                             "BB-Table reserved block number=4"});
    return Joined(sets, more);
}

std::vector<SchemeJob> SchemeJobs()
{
    std::vector<SchemeJob> jobs = {
        SchemeJob{"286 with its reserved blocks", {"Bad block handling type=286", "MON: Number of Reserved blocks=4"}, 0,
                  {kPass}},
        SchemeJob{"286 without them",
                  {"Bad block handling type=286"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_Reserve_BBT.cpp: Missed Special Feature 'MON: Number of Reserved blocks'\n"}},
        SchemeJob{"247", {"Bad block handling type=247"}, 0, {kPass}},
        SchemeJob{"247 with an end block past 16 bits",
                  {"Bad block handling type=247", "Special partition end block=70000"},
                  2,
                  {"of BBMgr_Skip_BBT.cpp: Unexpected setting for Special partition end block\n"}},
        SchemeJob{"238", {"Bad block handling type=238"}, 0, {kPass}},
        SchemeJob{"305", {"Bad block handling type=305"}, 0, {kPass}},
        // 302 serves 2048 + 128-byte pages only: on this device it always ends at Initialize.
        SchemeJob{"302",
                  {"Bad block handling type=302", "MP BBT Totoal Partition:=5"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_MP_BBT_with_12BitECC.cpp: Current only support 2048+128 8bit.\n"}},
        SchemeJob{"298", V21(298), 0, {kPass}},
        SchemeJob{"298 with a limit area socket 3 is over",
                  V21(298, {"BBL Partition 1 Start=0", "BBL Partition 1 End=9", "BBL Partition 1 Maximum Num of BB Allowed=1"}),
                  1,
                  {"socket 1: PASS\nsocket 2: PASS\nsocket 3: FAIL in PowerUp", "socket 4: PASS\n"}},
        SchemeJob{"298 without its partitions",
                  {"Bad block handling type=298"},
                  2,
                  V21Missing("BBMgr_QMP_v21_En_with_BB_Limitation.cpp", "QMP Max Partitions")},
        SchemeJob{"306", V21(306), 0, {kPass, "QMP Partition 0 Length = 0x4\n"}},
        SchemeJob{"306 without its partitions",
                  {"Bad block handling type=306"},
                  2,
                  V21Missing("BBMgr_QualcommMultiFormat_21.cpp", "QMP Max Partitions")},
        SchemeJob{"316", V21(316, {"QMP Partition 0 Attribute=2"}), 0, {kPass}},
        SchemeJob{"316 with a maximum socket 3 is over",
                  V21(316, {"QMP Partition 0 Attribute=1"}),
                  1,
                  {"socket 1: PASS\nsocket 2: PASS\nsocket 3: FAIL in PowerUp", "socket 4: PASS\n",
                   "Not enough blocks in partition 0 on Skt3"}},
        SchemeJob{"316 without its maximum", V21(316), 2,
                  V21Missing("BBMgr_QualcommMPF_21_MaxBB.cpp", "QMP Partition 0 Attribute")},
        // Boot code block 0 with reserve 1, tokens block 2 with reserve 3: the image's reserve
        // blocks are not programmed.
        SchemeJob{"93",
                  {"Bad block handling type=93", "PMP: BootCode Parition MaxBB=1", "PMP: Tokens Parition MaxBB=1",
                   "PMP: Tokens Parition Physical Block starts=2", "PMP: OS Image Parition Physical Block starts=4"},
                  0,
                  {kPass}},
        SchemeJob{"93 without its partitions",
                  {"Bad block handling type=93"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_Palm_MultiPartition.cpp: Missed Special Feature 'PMP: BootCode Parition MaxBB'\n"}},
        // The EFS layouts' settings are optional: by default the image's four blocks are code.
        SchemeJob{"56", {"Bad block handling type=56"}, 0, {kPass}},
        SchemeJob{"56 with its EFS device start below the image's",
                  {"Bad block handling type=56", "EFS: Image Start block=1000", "EFS: Device Start block=999"},
                  2,
                  {"Initialize ended with error 553, line 129 of BBMgr_QualcommEFS.cpp: Device FS start is less than "
                   "the Image FS start.\n"}},
        SchemeJob{"43", {"Bad block handling type=43"}, 0, {kPass}},
        SchemeJob{"43 with a small code region and padding",
                  {"Bad block handling type=43", "EFS: Boot/Code Partition Size=2", "EFS: Device Start block=4",
                   "EFS: Image Start block=3"},
                  0,
                  {kPass}},
        SchemeJob{"43 with its EFS device start below the image's",
                  {"Bad block handling type=43", "EFS: Image Start block=1000", "EFS: Device Start block=999"},
                  2,
                  {"Initialize ended with error 553, line 129 of BBMgr_QualcommEFS.cpp: Device FS start is less than "
                   "the Image FS start.\n"}},
        // Partition 0 holds the image's four blocks from block 0.
        SchemeJob{"213",
                  {"Bad block handling type=213", "Partition 0 Physical Start=0", "Partition 0 Data Size=524288"},
                  0,
                  {kPass, "Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#4\n"}},
        SchemeJob{"213 without its partitions",
                  {"Bad block handling type=213"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_MTK_MTD_MP.cpp: Missing parameter: Partition 0 Physical Start\n"}},
        SchemeJob{"182", V21(182), 0, {kPass}},
        SchemeJob{"182 without its partitions",
                  {"Bad block handling type=182"},
                  2,
                  V21Missing("BBMgr_NC_L300_04.cpp", "QMP Max Partitions")},
        SchemeJob{"192", {"Bad block handling type=192"}, 0, {kPass}},
        SchemeJob{"23", {"Bad block handling type=23"}, 0, {kPass}},
        SchemeJob{"98", {"Bad block handling type=98"}, 2,
                  {"Program ended with error 41, line ",
                   " of BBMgr_OwnLoopSkip.cpp: Image block 0 page 2 holds data, but the scheme leaves that page empty\n"}},
        SchemeJob{"98 with its pages erased", {"Bad block handling type=98"}, 0, {kPass}, {"2:2", "3:1,3"}, {2, 3, 4, 5}},
        SchemeJob{"138 with its pages erased",
                  {"Bad block handling type=138"},
                  0,
                  {kPass},
                  {"2:2", "3:1,3"},
                  {4, 5, 6, 7, 8, 9}},
        SchemeJob{"139", {"Bad block handling type=139"}, 0, {kPass}},
        SchemeJob{"176", {"Bad block handling type=176"}, 2, {" of BBMgr_OwnLoopSkip.cpp: Image block 0 page 4 holds data"}},
        SchemeJob{"186", {"Bad block handling type=186"}, 2, {" of BBMgr_OwnLoopSkip.cpp: Image block 0 page 4 holds data"}},
        SchemeJob{"88", {"Bad block handling type=88"}, 0, {kPass}, {"2:12", "3:10,30"}},
        SchemeJob{"88 with a bad block it needs good",
                  {"Bad block handling type=88"},
                  1,
                  {"socket 1: PASS\n", "socket 2: PASS\n", "socket 4: PASS\n",
                   "socket 3: FAIL in PowerUp, read at logical block 1, page field 2048 (page and word index); the module: "
                   "Bad block in Required good block area on Skt3\n"},
                  {"3:1,30"}},
        SchemeJob{"94 with its area",
                  {"Bad block handling type=94", "Required good block area: Start block=0",
                   "Required good block area: Number of blocks=1"},
                  0,
                  {kPass}},
        SchemeJob{"94 without its area",
                  {"Bad block handling type=94"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_Skip_RGB.cpp: Missed Special Feature 'Required good block area: Start block'\n"}},
        SchemeJob{"107 with its area", {"Bad block handling type=107", "Blocks of Private Area=4"}, 0, {kPass}},
        SchemeJob{"107 without its area",
                  {"Bad block handling type=107"},
                  2,
                  {" of BBMgr_Skip_PRA.cpp: Missed Special Feature 'Blocks of Private Area'\n"}},
        SchemeJob{"107 with an area past the device",
                  {"Bad block handling type=107", "Blocks of Private Area=1005"},
                  2,
                  {" of BBMgr_Skip_PRA.cpp: the value of 'Blocks of Private Area' is over range!\n"}},
        SchemeJob{"60 with its offset", {"Bad block handling type=60", "Bad Block Marker Offset=2"}, 0, {kPass}, {}},
        SchemeJob{"60 without its offset",
                  {"Bad block handling type=60"},
                  2,
                  {" of BBMgr_Skip_BBMark.cpp: Missing parameter: Bad Block Marker Offset\n"}},
        SchemeJob{"60 with an offset past its pattern",
                  {"Bad block handling type=60", "Bad Block Marker Offset=31"},
                  2,
                  {" of BBMgr_Skip_BBMark.cpp: Unexpected setting for Bad Block Marker Offset\n"}},
        SchemeJob{"150", {"Bad block handling type=150"}, 0, {kPass}, {}},
        SchemeJob{"146", {"Bad block handling type=146"}, 0, {kPass}, {}},
        // None of the table skips needs a setting.
        SchemeJob{"53", {"Bad block handling type=53"}, 0, {kPass}},
        SchemeJob{"72 with an offset", {"Bad block handling type=72", "device blocks offset=2"}, 0, {kPass}},
        SchemeJob{"72 with an offset that leaves no room",
                  {"Bad block handling type=72", "device blocks offset=1003"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_MODE5.cpp: Unexpected setting for device blocks offset\n"}},
        SchemeJob{"11 with the map's bytes erased", {"Bad block handling type=11"}, 0, {kPass}, {"2:2", "3:1,3"}, {0}},
        SchemeJob{"11 with data where the map goes",
                  {"Bad block handling type=11"},
                  2,
                  {"Program ended with error 41, line ",
                   " of BBMgrFS.cpp: Image block 0 page 0 holds data where the bad block map goes\n"}},
        SchemeJob{"39 with page 15 erased", {"Bad block handling type=39"}, 0, {kPass}, {"2:2", "3:1,3"}, {15}},
        SchemeJob{"39 with data on page 15",
                  {"Bad block handling type=39"},
                  2,
                  {" of BBMgr_Skip_PalmOne.cpp: Image block 0 page 15 holds data where the bad block record goes\n"}},
        SchemeJob{"166 with page 63 erased", {"Bad block handling type=166"}, 0, {kPass}, {"2:2", "3:1,3"}, {63}},
        SchemeJob{"21", {"Bad block handling type=21"}, 0, {kPass}},
        SchemeJob{"21 with its mark offset on a page it fits",
                  {"Bad block handling type=21", "Bad Block Marker Offset=1"}, 0, {kPass}, {}},
        SchemeJob{"54", {"Bad block handling type=54"}, 0, {kPass}},
        SchemeJob{"127", {"Bad block handling type=127"}, 0, {kPass}},
        SchemeJob{"169", {"Bad block handling type=169"}, 0, {kPass}},
        SchemeJob{"169 with one bad block allowed",
                  {"Bad block handling type=169", "# of Allowable Bad Blocks in Boot Area=1"},
                  1,
                  {"socket 1: PASS\nsocket 2: PASS\n", "socket 4: PASS\n",
                   "socket 3: FAIL in PowerUp, read with no address; the module: Too many bad blocks in Boot Storage "
                   "Area of SKT3 (2 bad blks)\n"}},
        SchemeJob{"140", {"Bad block handling type=140"}, 0, {kPass}},
        SchemeJob{"140 moving a range", {"Bad block handling type=140", "BBM RB: Move Read Blocks=1",
                                         "BBM RB: Read Chip Blocks From=500", "BBM RB: Total Read Blocks=4"},
                  0, {kPass}},
        SchemeJob{"140 with a mark style but no place for it",
                  {"Bad block handling type=140", "BBM RB: BB Mark Style=3"},
                  2,
                  {" of BBMgr_ReadBack.cpp: 'BBM RB: BB Mark Location' missed\n"}},
        SchemeJob{"66 with its partitions", Joined({"Bad block handling type=66"}, kSmpOne), 0, {kPass}},
        SchemeJob{"66 without them",
                  {"Bad block handling type=66"},
                  2,
                  {"Initialize ended with error 553, line 271 of BBMgr_SkipMPF.cpp: Missing parameter: SMP Partition "
                   "Number\n"}},
        SchemeJob{"215 with its partitions and a special range",
                  Joined({"Bad block handling type=215", "SWP: Special Range Start Block=0",
                          "SWP: Special Range End Block=3"},
                         kSmpOne),
                  0,
                  {kPass}},
        SchemeJob{"215 with a special range of an odd number of blocks",
                  Joined({"Bad block handling type=215", "SWP: Special Range End Block=599"}, kSmpOne),
                  2,
                  {"Initialize ended with error 553, line 202 of BBMgr_SkipMPF_V21.cpp: The special Range must have "
                   "even number of blocks!\n"}},
        SchemeJob{"120 with a boot partition", Joined({"Bad block handling type=120"}, kSmpBoot), 0, {kPass}},
        SchemeJob{"120 without a partition",
                  {"Bad block handling type=120", "SMP Partition Number=0"},
                  2,
                  {"of BBMgr_SkipMPF_OMAP.cpp: Unexpected setting for SMP Partition Number\n"}},
        SchemeJob{"149 with a boot partition", Joined({"Bad block handling type=149"}, kSmpBoot), 0, {kPass}},
        SchemeJob{"149 without its partitions",
                  {"Bad block handling type=149"},
                  2,
                  {"Initialize ended with error 553, line 221 of BBMgr_SkipMPF_No_OMAP.cpp: Missing parameter: SMP "
                   "Partition Number\n"}},
        SchemeJob{"114 with its partitions", FamilySets(114, "QMP"), 0, {kPass}},
        SchemeJob{"114 without them",
                  {"Bad block handling type=114"},
                  2,
                  {"Initialize ended with error 553, line 179 of BBMgr_GenericMPF.h: Missing parameter: QMP Partition 1 "
                   "Start\n"}},
        // 219's page check reads main-area byte 0 of pages 0 and 1: the factory marks in the spare
        // area are not its marks, and an image that writes those bytes reads back as bad blocks
        // when the chips are looked at again at power down, so they stay erased here.
        SchemeJob{"219 with bad block detection",
                  Joined({"bad block detection=1"}, FamilySets(219, "QMP")),
                  0,
                  {kPass},
                  {},
                  {0, 1, 64, 65, 128, 129, 192, 193}},
        // 276: the image's last two blocks in a partition of their own from the UBI area's start,
        // without spare blocks. Socket 1's bad block 3 leaves image block 3 no place there: with
        // data it fails that socket alone; erased, it is left out and every socket passes.
        SchemeJob{"276 a UBI block with data and no place fails its socket",
                  Ubi276(),
                  1,
                  {"socket 1: FAIL", "socket 2: PASS\nsocket 3: PASS\nsocket 4: PASS\n"},
                  {"1:3"}},
        SchemeJob{"276 an erased UBI block without a place is left out",
                  Ubi276(),
                  0,
                  {kPass, "1 erased image blocks left out: a UBI partition's good blocks end before them\n"},
                  {"1:3"},
                  Pages(192, 64)},
        // 129's pattern takes a block as bad only with marks at spare bytes 0 and 53 both.
        SchemeJob{"129 with its partitions", FamilySets(129, "QMP"), 0, {kPass}, {}},
        SchemeJob{"129 without them",
                  {"Bad block handling type=129"},
                  2,
                  {"Initialize ended with error 553, line 179 of BBMgr_GenericMPF.h: Missing parameter: QMP Partition 1 "
                   "Start\n"}},
        // Block 0 in place, blocks 1 and 2 as a pair, block 3 skipped past the bad ones.
        SchemeJob{"243 with three groups",
                  {"Bad block handling type=243", "ALG_MBBS: Partition 0 Start=0", "ALG_MBBS: Partition 0 Size=1",
                   "ALG_MBBS: Partition 0 Length=1", "ALG_MBBS: Partition 1 Start=1", "ALG_MBBS: Partition 1 Size=2",
                   "ALG_MBBS: Partition 1 Length=2", "ALG_MBBS: Partition 2 Start=3", "ALG_MBBS: Partition 2 Size=5",
                   "ALG_MBBS: Partition 2 Length=1"},
                  0,
                  {kPass},
                  {"2:4", "3:3,5"}},
        SchemeJob{"243 without partitions",
                  {"Bad block handling type=243"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_MBBS_MPF.cpp: Unexpected setting for ALG_MBBS: Partition 0 Start\n"}},
        SchemeJob{"203", {"Bad block handling type=203"}, 0, {kPass}},
        SchemeJob{"203 with a small file system",
                  {"Bad block handling type=203", "Phoenix FileSystem Partition Length=10"},
                  0,
                  {kPass}},
        SchemeJob{"203 with a file system longer than its partition",
                  {"Bad block handling type=203", "Phoenix FileSystem Partition Length=1017"},
                  2,
                  {"of BBMgr_PhoenixSkipType.cpp: Unexpected setting for Phoenix FileSystem Partition Length\n"}},
        // The header takes page 0 of block 0: an image that leaves it erased.
        SchemeJob{"267 with its partitions", Avaya({"QMP Partition 1 Start=1", "QMP Partition 1 End=9",
                                                   "QMP Partition 1 Length=3"}), 0, {kPass}, {"2:2", "3:1,3"}, {0}},
        SchemeJob{"267 with data where the header goes",
                  Avaya({"QMP Partition 1 Start=1", "QMP Partition 1 End=9", "QMP Partition 1 Length=3"}),
                  2,
                  {"Program ended with error 41, line ",
                   " of BBMgr_Skip_Avaya.cpp: Image block 0 page 0 holds data where the partition header goes\n"}},
        SchemeJob{"267 with partitions that do not follow each other",
                  Avaya({"QMP Partition 1 Start=1", "QMP Partition 1 End=9", "QMP Partition 1 Length=3",
                         "QMP Partition 2 Start=11", "QMP Partition 2 End=19", "QMP Partition 2 Length=1"}),
                  2,
                  {"Partition 2 start 11 not contiguous with Parition 1 end 9\n",
                   "Initialize ended with error 40, line 425 of BBMgr_Skip_Avaya.cpp"}},
        SchemeJob{"269 with its regions", Sns({"SNS Partition 1 Start=137316", "SNS Partition 1 Size=2048"}), 0, {kPass}},
        SchemeJob{"269 without them",
                  {"Bad block handling type=269"},
                  2,
                  {"Initialize ended with error 553, line 203 of BBMgr_Skip_SNS.cpp: Missing parameter: SNS Partition 1 "
                   "Start\n"}},
        // The block-0 records take pages 0 to 3 of block 0: an image that leaves them erased.
        // The table block is the device's last, past the image.
        SchemeJob{"117 with its partitions", FamilySets(117, "SMP"), 0, {kPass}},
        SchemeJob{"117 without its partitions",
                  {"Bad block handling type=117"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_L5000_MPF_BBT.cpp: Missing parameter: SMP Partition 1 Start\n"}},
        // Without the DBBT no template page is needed: the boot area goes out as the image has it,
        // its bad blocks sitting out.
        SchemeJob{"281 with its partitions", FamilySets(281, "QMP"), 0, {kPass}},
        SchemeJob{"281 without its partitions",
                  {"Bad block handling type=281"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_GMPF_NFC_IMX28_BBT.cpp: Missing parameter: QMP Partition 1 Start\n"}},
        SchemeJob{"237 with its partitions", Btss(), 0, {kPass}, {"2:2", "3:1,3"}, {0, 1, 2, 3}},
        SchemeJob{"237 with data where the records go",
                  Btss(),
                  2,
                  {"Program ended with error 41, line ",
                   " of BBMgr_Skip_MPF_BTSS.cpp: Image block 0 page 0 holds data where the bad block list goes\n"}},
        SchemeJob{"237 without its partitions",
                  {"Bad block handling type=237"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_Skip_MPF_BTSS.cpp: Missing parameter: QMP Partition 1 Start\n"}},
        // The table takes block 0, which leaves the image's block 0 erased.
        SchemeJob{"300 with its partitions", Gxo(), 0, {kPass}, {"2:20", "3:11,13"}, Pages(0, 64)},
        SchemeJob{"300 with data where the table goes",
                  Gxo(),
                  2,
                  {"Program ended with error 41, line ",
                   " of BBMgr_BBM_GXO.cpp: Image block 0 page 0 holds data where the bad block table goes\n"}},
        SchemeJob{"300 without an OS partition",
                  Gxo(false),
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_BBM_GXO.cpp: Error : at least One of partition is incorrect\n"}},
        SchemeJob{"300 without its partitions",
                  {"Bad block handling type=300"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_BBM_GXO.cpp: Missing parameter: GXO Partition 1 Start\n"}},
        SchemeJob{"183 on this device",
                  {"Bad block handling type=183"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_Skip_Partition_Table.cpp: Skip in Partitions with Table needs pages of at least 4096 main "
                   "and 128 spare bytes and 112 blocks, not 2048 + 64 bytes and 1024 blocks\n"}},
        // Scheme 16's target marks bad blocks at spare byte 2: on chips without such marks it
        // passes, and a chip whose makers' marks it does not read fails its verify there.
        SchemeJob{"16", {"Bad block handling type=16"}, 0, {kPass}, {}},
        SchemeJob{"16 on chips with the makers' marks",
                  {"Bad block handling type=16"},
                  1,
                  {"socket 1: PASS\n", "socket 2: FAIL in Verify", "socket 3: FAIL in Verify", "socket 4: PASS\n"}},
        SchemeJob{"310", {"Bad block handling type=310"}, 0, {kPass}},
        SchemeJob{"317", {"Bad block handling type=317"}, 0, {kPass}},
        SchemeJob{"251", {"Bad block handling type=251"}, 0, {kPass}},
        SchemeJob{"228", {"Bad block handling type=228"}, 0, {kPass}},
        SchemeJob{"254", {"Bad block handling type=254"}, 0, {kPass}},
        SchemeJob{"209", {"Bad block handling type=209"}, 0, {kPass}},
        SchemeJob{"242", {"Bad block handling type=242"}, 0, {kPass}},
        // Scheme 84's mark is spare bytes 0 and 53 together: chips without it pass.
        SchemeJob{"84", {"Bad block handling type=84"}, 0, {kPass}, {}},
        SchemeJob{"290", {"Bad block handling type=290"}, 0, {kPass}},
        // The Voicemate2 layouts need a larger device: refused here, saying what they need.
        SchemeJob{"51 on this device",
                  {"Bad block handling type=51"},
                  2,
                  {"Initialize ended with error 553, line ",
                   " of BBMgr_Voicemate2.cpp: Voicemate2 needs a device of at least 2037 blocks (1024 here) and pages of "
                   "336 bytes (2112 here)\n"}},
        SchemeJob{"65 on this device",
                  {"Bad block handling type=65", "Voicemate2 - language cnt=4"},
                  2,
                  {" of BBMgr_Voicemate2_1.cpp: Voicemate2 needs a device of at least 2041 blocks (1024 here)"}},
        SchemeJob{"65 without its language count",
                  {"Bad block handling type=65"},
                  2,
                  {" of BBMgr_Voicemate2_1.cpp: Missing parameter: Voicemate2 - language cnt\n"}},
        SchemeJob{"290 with its own marks read", {"Bad block handling type=290", "bad block detection=1"}, 0, {kPass}, {}},
    };
    // 234's main and mirror table blocks go ahead of the image, which does not reach them.
    jobs.push_back(SchemeJob{"234 with its partitions", FrameSets(234), 0,
                             {kPass, "PreProgram (BB-table) Block # 1023 ", "Added BB-TABLE in image.bin 1023 0 42 62",
                              "PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "}});
    jobs.push_back(SchemeJob{"234 with the main table block bad on socket 2",
                             FrameSets(234),
                             1,
                             {"socket 1: PASS\n", "socket 3: PASS\n", "socket 4: PASS\n",
                              "socket 2: FAIL in PowerUp, read with no address; the module: Skt2: BB table block 1022 also "
                              "holds image block 1022\n"},
                             {"2:1023", "3:1,3"}});
    jobs.push_back(SchemeJob{"249 with its partitions and table", Mbbs249Sets(), 0,
                             {kPass, "PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "}});
    jobs.push_back(SchemeJob{"249 without its settings",
                             {"Bad block handling type=249"},
                             2,
                             {"Initialize ended with error 553, line ",
                              " of BBMgr_MBBS_MPF_BCH4.cpp: Unexpected setting for ALG_MBBS: Partition 0 Start\n"}});
    jobs.push_back(SchemeJob{"249 without its table settings",
                             Mbbs249Sets(false),
                             2,
                             {"Initialize ended with error 553, line ",
                              " of BBMgr_MBBS_MPF_BCH4.cpp: Missing parameter: ALG_MBBS: BBS 0 partition\n"}});
    jobs.push_back(SchemeJob{"257 with its partitions", FrameSets(257), 0, {kPass}});
    jobs.push_back(SchemeJob{"313 with its partitions", StoSets(), 0,
                             {kPass, "PreProgram (BB-table) Block # 1023 ", "PreProgram (BB-table) Block # 1022 "}});
    jobs.push_back(SchemeJob{"313 with its tables", StoSets({"bad block detection=2"}), 0,
                             {kPass, "Use BBMARK_DEFAULT BB mark style As error met\n"}});
    jobs.push_back(SchemeJob{"313 without its partitions",
                             {"Bad block handling type=313"},
                             2,
                             {"Initialize ended with error 553, line ",
                              " of BBMgr_NewSTO.cpp: Missing parameter: QMP Partition 1 Start\n"}});
    jobs.push_back(SchemeJob{"313 with the table blocks outside the partitions",
                             StoSets({}, 1021),
                             2,
                             {"Initialize ended with error 553, line ",
                              " of BBMgr_NewSTO.cpp: The BB table blocks 1022 and 1023 lie outside every partition\n"}});
    // Block 1 at the Kernel Block: the image's first pages need not carry the boot signature.
    jobs.push_back(SchemeJob{"284 with its partitions", FrameSets(284, {"Kernel Block #=1"}), 0, {kPass}});
    jobs.push_back(SchemeJob{"284 without the boot signature",
                             FrameSets(284),
                             2,
                             {"Program ended with error 552, line ", " of BBMgr_MPF_DaVinci.cpp: Signature missing in image.\n"}});
    // The controller-ECC table writers: the image does not reach the table blocks. 291, 289
    // and 304 program theirs ahead of it; 318's table pages are the image's own, which it
    // does not hand out here.
    for (u32 id : {291u, 289u, 304u})
        jobs.push_back(SchemeJob{std::to_string(id) + " with its partitions", FrameSets(id), 0,
                                 {kPass, "PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "}});
    jobs.push_back(SchemeJob{"318 with its partitions", FrameSets(318), 0, {kPass}});
    // Scheme 173 needs its placeholder table page in the image's last block, which a small
    // image does not reach.
    jobs.push_back(SchemeJob{"173 with its partitions",
                             FrameSets(173),
                             2,
                             {"BB-TABLE not found in image.bin - 0\n", "Program ended with error 552, line ",
                              " of BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp: Bbt0 Signature not found in image.bin\n"}});
    jobs.push_back(SchemeJob{"270 with its partitions", Joined({"Bad block handling type=270"}, Parts270()), 0,
                             {kPass, "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 1022 "}});
    jobs.push_back(SchemeJob{"220 with its partitions", FrameSets(220), 0,
                             {kPass, "PreProgram (BB-table) Block # 1023 ", "ecc-SanityChk blk:1023  C8 7C A1 AC F5 D9 62 B7 EB",
                              "PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "}});
    // 252's two table-page blocks go ahead of the image, which does not reach them.
    jobs.push_back(SchemeJob{"252 with its partitions", FrameSets(252), 0,
                             {kPass, "PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "}});
    // Its pattern wants the mark at spare bytes 0 and 53: the chips' marks at byte 0 alone
    // leave every block good.
    jobs.push_back(SchemeJob{"160 with its partitions", FrameSets(160), 0, {kPass}, {}});
    // 184 finds its bad blocks where bytes 512, 517 and 2048 all hold a mark.
    // Its two table blocks go ahead of the image, which does not reach them.
    jobs.push_back(SchemeJob{"184 with its partitions", FrameSets(184), 0,
                             {kPass, "PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "},
                             {}});
    for (const auto& f : {std::make_pair(234, "BBMgr_MPF_MECC.cpp"), std::make_pair(257, "BBMgr_MPF_IECC.cpp"),
                          std::make_pair(284, "BBMgr_MPF_DaVinci.cpp"),
                          std::make_pair(291, "BBMgr_GMPF_MPC8313_ECC_BBT.cpp"),
                          std::make_pair(289, "BBMgr_GMPF_Xilinx_ECC_BBT.cpp"),
                          std::make_pair(304, "BBMgr_GMPF_BCH24_45_ECC_BBT.cpp"),
                          std::make_pair(318, "BBMgr_MPF_DaVinci_BBT.cpp"),
                          std::make_pair(173, "BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp"),
                          std::make_pair(270, "BBMgr_GMPF_NFC_IMX27_BBT.cpp"),
                          std::make_pair(220, "BBMgr_GMPF_NFC_IMX35_BBT.cpp"),
                          std::make_pair(252, "BBMgr_GMPF_NFC_IMX25_BBT.cpp"),
                          std::make_pair(160, "BBMgr_NFC_GMPF_LinBBT.cpp"), std::make_pair(184, "BBMgr_GenericMPF.h")})
        jobs.push_back(SchemeJob{std::to_string(f.first) + " without its partitions",
                                 {"Bad block handling type=" + std::to_string(f.first)},
                                 2,
                                 {"Initialize ended with error 553, line ",
                                  std::string(" of ") + f.second + ": Missing parameter: QMP Partition 1 Start\n"}});
    const struct {
        u32 id;
        const char* prefix;
        const char* file;
        u32 partitions = 16;
    } family[] = {
        {221, "QMP", "BBMgr_HarmanMPF_V2.cpp"},  {190, "QMP", "BBMgr_HarmanMPF.cpp"},
        {153, "QMP", "BBMgr_SkipMPF_MLC.cpp"},   {217, "QMP", "BBMgr_Skip_MPF_OMAP.cpp"},
        {154, "QMP", "BBMgr_HumaxHDRMPF.cpp"},   {295, "QMP", "BBMgr_Skip_With_3ByteSAMECC.cpp"},
        {259, "QMP", "BBMgr_Skip_MixedECC.cpp"}, {311, "QMP", "BBMgr_Skip_BCH4.cpp"},
        {105, "QMP", "BBMgr_Marvell.cpp"},       {136, "IMP", "BBMgr_InfinionMPF.cpp"},
        {283, "MMP", "BBMgr_MarvellMPF.cpp"},    {231, "QMP", "BBMgr_QualcommMPF.cpp"},
        {86, "QMP", "BBMgr_BH200_Broadcom.cpp"}, {219, "QMP", "BBMgr_QualcommMPF.cpp"},
        {308, "QMP", "BBMgr_SONY_MPF_BBT2.cpp"},
        {265, "QMP", "BBMgr_Visteon.cpp", 256},  {276, "QMP", "BBMgr_Visteon_UBI.cpp", 256},
        {261, "QMP", "BBMgr_Skip_ECC_BL.cpp"},
    };
    for (const auto& f : family) {
        const std::string id = std::to_string(f.id);
        jobs.push_back(
            SchemeJob{id + " with its partitions", FamilySets(f.id, f.prefix, f.partitions), 0, {kPass}});
        // 261's boot page replaces the image's page 0, and its first code stands where the
        // chip's bad-block mark is read.
        if (f.id == 261) {
            jobs.back().sets.push_back("Check BB Marker In DataFile=0");
            jobs.back().erased = {0};
        }
        // Their patterns take a block as bad only where every one of its positions holds
        // the mark, which a mark at spare byte 0 alone does not.
        if (f.id == 105 || f.id == 136)
            jobs.back().bad = {};
        // 308's tables go ahead of the image, which does not reach them.
        if (f.id == 308)
            jobs.back().lines.insert(jobs.back().lines.end(),
                                     {"PreProgVeriBlocks() LogicBlock 1023, ", "PreProgVeriBlocks() LogicBlock 1022, "});
        jobs.push_back(SchemeJob{id + " without them",
                                 {"Bad block handling type=" + id},
                                 2,
                                 {"Initialize ended with error 553, line ",
                                  std::string(" of ") + f.file + ": Missing parameter: " + f.prefix +
                                      " Partition 1 Start\n"}});
    }
    return jobs;
}

// Scheme 234's tables as an operator meets them: a first job dumps its chips; on them a second
// job ("bad block detection" 2) takes each socket's bad blocks from its table - a block added to
// socket 1's table is skipped as the chip's own bad blocks are - and a chip whose table page is
// gone fails as a fresh device among programmed ones.
struct FrameTableRun : CliRig {
    // One byte of a dumped chip.
    void Poke(const std::string& chip, u64 offset, const std::string& bytes)
    {
        std::fstream f(Path(chip), std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f.good()) << chip;
        f.seekp(static_cast<std::streamoff>(offset));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(f.good()) << chip;
    }
};

TEST_F(FrameTableRun, ASecondJobOnTheDumpedChipsTakesTheTables)
{
    const std::string image = Image("img.bin", 4 * 64, 3);
    std::vector<std::string> first = {"run", "--image", "img.bin", "--sockets", "12", "--bad", "2:3", "--dump", "one"};
    for (const std::string& s : FrameSets(234, {"bad block detection=2"}))
        first.insert(first.end(), {"--set", s});
    const Outcome a = Run(first);
    SKIP_IF_NOT_SUPPORTED(a);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_TRUE(a.Has("Use BBMARK_DEFAULT BB mark style As error met\n")) << a.out;

    const u64 table = static_cast<u64>(1023) * clitest::kBlockBytes;
    // Socket 1's table: blocks 0 to 3 good but 1 (field 2 of table byte 0).
    Poke("one/socket1.bin", table, "\xF3");
    // Socket 2's table page erased, as on a chip never programmed.
    Poke("one/socket2.bin", table, std::string(clitest::kPageBytes, '\xFF'));

    std::vector<std::string> second = {"run",      "--image",  "img.bin", "--sockets", "12", "--chips", "one",
                                       "--dump",   "two",      "--ops",   "erase,program,verify"};
    for (const std::string& s : FrameSets(234, {"bad block detection=2"}))
        second.insert(second.end(), {"--set", s});
    const Outcome b = Run(second);
    EXPECT_EQ(b.status, 1) << b.out;
    for (const char* line : {"BB-Signature found in device: 1  block: 1023  index: 3\n", "Skt1 bad blocks= < 1> 1,\n",
                             "Fresh and Reprogram devices are mixed 3\n", "socket 1: PASS\n",
                             "socket 2: FAIL in PowerUp, read at logical block 4, page field 578 "})
        EXPECT_TRUE(b.Has(line)) << line << "\n" << b.out;
    // Image block 1 moved to block 2 on socket 1, and its new table names block 1.
    const std::string chip = clitest::ReadFile(Path("two/socket1.bin"));
    ASSERT_EQ(chip.size(), clitest::kDeviceBytes);
    EXPECT_TRUE(chip.compare(2 * clitest::kBlockBytes, clitest::kPageBytes, image, 1 * clitest::kBlockBytes,
                             clitest::kPageBytes) == 0);
    EXPECT_EQ(static_cast<u8>(chip[table]), 0xF3);
    EXPECT_EQ(chip.substr(table + 512, 5), std::string("Bbt0\x01"));
}

// Scheme 313's tables the same way: on the dumped chips of a first job a second job takes socket
// 1's bad blocks from its table (a block added to it, its lower bit cleared, is skipped), and a
// chip whose two table pages are gone fails as a fresh device among programmed ones.
struct StoTableRun : FrameTableRun {};

TEST_F(StoTableRun, ASecondJobOnTheDumpedChipsTakesTheTables)
{
    const std::string image = Image("img.bin", 4 * 64, 3);
    std::vector<std::string> first = {"run", "--image", "img.bin", "--sockets", "12", "--bad", "2:3", "--dump", "one"};
    for (const std::string& s : StoSets({"bad block detection=2"}))
        first.insert(first.end(), {"--set", s});
    const Outcome a = Run(first);
    SKIP_IF_NOT_SUPPORTED(a);
    ASSERT_EQ(a.status, 0) << a.out;

    const u64 main = static_cast<u64>(1023) * clitest::kBlockBytes;
    const u64 mirror = static_cast<u64>(1022) * clitest::kBlockBytes;
    EXPECT_EQ(clitest::ReadFile(Path("one/socket2.bin")).substr(main + 2048 + 8, 5), std::string("Bbt0\x02"));
    EXPECT_EQ(clitest::ReadFile(Path("one/socket2.bin")).substr(mirror + 2048 + 8, 5), std::string("1tbB\x02"));
    // Socket 1's table: block 1 bad (the lower bit of its pair, bit 2 of table byte 0).
    Poke("one/socket1.bin", main, "\xFB");
    // Socket 2's table pages erased, as on a chip never programmed.
    Poke("one/socket2.bin", main, std::string(clitest::kPageBytes, '\xFF'));
    Poke("one/socket2.bin", mirror, std::string(clitest::kPageBytes, '\xFF'));

    std::vector<std::string> second = {"run",    "--image", "img.bin", "--sockets", "12", "--chips", "one",
                                       "--dump", "two",     "--ops",   "erase,program,verify"};
    for (const std::string& s : StoSets({"bad block detection=2"}))
        second.insert(second.end(), {"--set", s});
    const Outcome b = Run(second);
    EXPECT_EQ(b.status, 1) << b.out;
    for (const char* line : {"Skt1 bad blocks= < 1> 1,\n", "Fresh and Reprogram devices are mixed 1\n",
                             "socket 1: PASS\n", "socket 2: FAIL in PowerUp"})
        EXPECT_TRUE(b.Has(line)) << line << "\n" << b.out;
    // Image block 1 moved to block 2 on socket 1, and its new table names block 1.
    const std::string chip = clitest::ReadFile(Path("two/socket1.bin"));
    ASSERT_EQ(chip.size(), clitest::kDeviceBytes);
    EXPECT_TRUE(chip.compare(2 * clitest::kBlockBytes, clitest::kPageBytes, image, 1 * clitest::kBlockBytes,
                             clitest::kPageBytes) == 0);
    EXPECT_EQ(static_cast<u8>(chip[main]), 0xFB);
    EXPECT_EQ(chip.substr(main + 2048 + 8, 4), std::string("Bbt0"));
}

// Scheme 249's tables as an operator meets them: a first job leaves version 0xFF in each
// socket's table copies; a second job on the dumped chips reads them back, takes socket 1's
// bad block from its table and writes version 0x00.
TEST_F(FrameTableRun, Mbbs249SecondJobOnTheDumpedChipsRaisesTheVersion)
{
    Image("img.bin", 4 * 64, 3);
    std::vector<std::string> first = {"run", "--image", "img.bin", "--sockets", "12", "--bad", "1:5", "--dump", "one"};
    for (const std::string& s : Mbbs249Sets(true, {"bad block detection=2"}))
        first.insert(first.end(), {"--set", s});
    const Outcome a = Run(first);
    SKIP_IF_NOT_SUPPORTED(a);
    ASSERT_EQ(a.status, 0) << a.out;
    const u64 table = static_cast<u64>(1023) * clitest::kBlockBytes;
    for (const char* chip : {"one/socket1.bin", "one/socket2.bin"}) {
        const std::string c = clitest::ReadFile(Path(chip));
        ASSERT_EQ(c.size(), clitest::kDeviceBytes) << chip;
        EXPECT_EQ(c.substr(table + 2104, 5), std::string("Bbt0\xFF")) << chip;
        EXPECT_EQ(c.substr(table - clitest::kBlockBytes + 2104, 5), std::string("1tbB\xFF")) << chip;
    }
    EXPECT_EQ(static_cast<u8>(clitest::ReadFile(Path("one/socket1.bin"))[table + 1]), 0xF3);

    std::vector<std::string> second = {"run",    "--image", "img.bin", "--sockets", "12", "--chips", "one",
                                       "--dump", "two",     "--ops",   "erase,program,verify"};
    for (const std::string& s : Mbbs249Sets(true, {"bad block detection=2"}))
        second.insert(second.end(), {"--set", s});
    const Outcome b = Run(second);
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_TRUE(b.Has("Skt1 bad blocks= < 1> 5,\n")) << b.out;
    EXPECT_FALSE(b.Has("Use BBMARK_DEFAULT BB mark style As error met\n")) << b.out;
    for (const char* chip : {"two/socket1.bin", "two/socket2.bin"}) {
        const std::string c = clitest::ReadFile(Path(chip));
        ASSERT_EQ(c.size(), clitest::kDeviceBytes) << chip;
        EXPECT_EQ(c.substr(table + 2104, 5), std::string("Bbt0\x00", 5)) << chip;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeJobTest, ::testing::ValuesIn(SchemeJobs()),
                         [](const ::testing::TestParamInfo<SchemeJob>& i) { return clitest::TestName(i.param.what.c_str()); });

} // namespace
