// The partition schemes' settings: refused values with their errors, the special bad-block
// mark patterns, the alias IDs, the block counts and the host memory they take and return.
#include "LayoutTable.h"

#include "common/RigHelpers.h"

#include "BBMgr_GenericMPF.h"
#include "BBMgr_QualcommEFS.h"
#include "BBMgr_QualcommMPF.h"
#include "BBMgr_QualcommMPF_21.h"
#include "mpf/BBMgr_NFC_ECC_Multiple_Parition.h"
#include "skip/BBMgr_XLoader_Skip.h"

#include <map>
#include <typeinfo>

namespace mpf {
namespace {

// In a partition row N stands for a field without a value: {N, N, N} is an unused partition, and
// {0, N, 10} is a used one without an end.
const u32 N = NO_BLOCK;

// A setting whose value would index past a table, a buffer or the device.
std::string Unexpected(const std::string& name)
{
    // `name` must be the exact setting name, since the whole message is compared. Where two
    // partitions clash, the rows expect the Start of the higher-numbered one to be named, even if
    // its blocks lie lower on the device.
    return "Unexpected setting for " + name;
}

// One refused configuration and the error it must raise. The settings are applied first and the
// removed names taken out afterwards, so a row can start from a valid set and lack a single entry.
struct ErrorCase {
    // Begins with the scheme ID and becomes part of the test's name, so two rows must not share a
    // text.
    const char* what;
    u32 id;
    Settings settings;
    // Names only; the value a setting had does not matter here.
    std::vector<std::string> removed; // settings taken out after the others are set
    // A row that gives a width must give pageWords too, as the two are used together and pageWords
    // is ignored while the width is 0.
    u8 width;                         // bus width; 0: this device's 8
    u32 pageWords;                    // 0: this device's 2048
    // The host's error number; the rows below all expect 553, the number for a refused setting.
    u32 code;
    u16 line; // 0: any line (errors this scheme adds)
    // The source file that raises the error. Schemes that share settings may still differ here,
    // and scheme 116 raises its missing settings from the header but its range errors from the
    // .cpp file.
    const char* file;
    std::string message;
};

// Builds the rows from a few valid base sets, each row changing or removing what it is about.
// `base + Settings{...}` relies on the right-hand value taking effect over one of the same name on
// the left. To add a refusal, start from a set the scheme accepts, or an earlier check may raise a
// different error.
std::vector<ErrorCase> InitializeErrors()
{
    // The valid base for the schemes that number partitions 1 to 16: blocks 0 to 99 with 90 image
    // blocks, which leaves 10 spare. Entries exist for the unused partitions as well, so removing
    // "QMP Partition 16 Length" has an effect.
    const Settings one16 = Parts16({{0, 99, 90}});
    // The same partition in the v2.1 numbering, which starts at 0 and adds a partition count and a
    // data offset. The offset is in bytes and must be a whole number of blocks of 64 * 2112 =
    // 135168 bytes, so 135169 is refused for one byte too many, and 1025 blocks for lying past the
    // device.
    const Settings one21 = Parts21({{0, 99, 90}}, 0);
    const char* mpf = "BBMgr_QualcommMPF.cpp";
    const char* mpf21 = "BBMgr_QualcommMPF_21.cpp";
    const char* gmpf = "BBMgr_GenericMPF.cpp";
    const char* efs = "BBMgr_QualcommEFS.cpp";
    const char* bbl = "BBMgr_QMP_v21_En_with_BB_Limitation.cpp";
    const char* multi = "BBMgr_QualcommMultiFormat_21.cpp";
    const char* maxbb = "BBMgr_QualcommMPF_21_MaxBB.cpp";
    const char* l300 = "BBMgr_NC_L300_04.cpp";
    // SmpBlocks takes blocks, while SmpPages takes pages, 64 to a block. Page 65536 is therefore
    // the first page of block 1024, one past the last block of the device.
    const Settings twoSmp = SmpBlocks({{0, 99, 90}, {100, 199, 90}});
    const char* smp = "BBMgr_SkipMPF.cpp";
    const char* v21 = "BBMgr_SkipMPF_V21.cpp";
    const char* omap = "BBMgr_SkipMPF_OMAP.cpp";
    const char* noOmap = "BBMgr_SkipMPF_No_OMAP.cpp";
    // Some values are chosen for 32-bit arithmetic. For 116 a Start of 10 plus a Length of
    // 0xFFFFFFF8 wraps to 2, which would look as if it fitted the device. For 66 a Length of
    // 0xFFFFFFFF pages plus 63 for rounding up wraps to 62, which is 0 blocks. The mark positions
    // refused at "the pattern's end" are those that reach entry 63, where the end code of a
    // 64-entry pattern stands.
    return {
        // 26
        {"26 missing End", 26, one16, {"QMP Partition 3 End"}, 0, 0, 553, 245, mpf,
         "Missing parameter: QMP Partition 3 End"},
        {"26 missing Start", 26, one16, {"QMP Partition 1 Start"}, 0, 0, 553, 244, mpf,
         "Missing parameter: QMP Partition 1 Start"},
        {"26 missing Length", 26, one16, {"QMP Partition 16 Length"}, 0, 0, 553, 246, mpf,
         "Missing parameter: QMP Partition 16 Length"},
        {"26 End at the device size", 26, Parts16({{0, 1024, 90}}), {}, 0, 0, 553, 251, mpf,
         "Partition End Address exceeds device size."},
        {"26 End of an unused partition past the device", 26, one16 + Settings{{"QMP Partition 2 End", 2000}}, {}, 0, 0,
         553, 251, mpf, "Partition End Address exceeds device size."},
        {"26 main area of 1024 bytes", 26, one16, {}, 8, 1024, 553, 328, mpf, "Page Size is not supported"},
        {"26 32-bit bus", 26, one16, {}, 32, 512, 553, 382, mpf, "device data width specified niether 16 nor 8!?"},
        {"26 used Start past the device", 26, Parts16({{1024, 1023, 0}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 1 Start")},
        {"26 used partition above an unused one", 26, Parts16({{N, N, N}, {0, 99, 90}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 2 Start")},
        // Two image blocks in one block, image data dropped, or nothing placed at all.
        {"26 partitions whose blocks meet", 26, Parts16({{0, 99, 60}, {50, 149, 60}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 2 Start")},
        {"26 partitions sharing one block", 26, Parts16({{0, 99, 60}, {99, 149, 40}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 2 Start")},
        {"26 an empty partition inside another", 26, Parts16({{0, 99, 60}, {50, 59, 0}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 2 Start")},
        {"26 a partition below the one before it", 26, Parts16({{100, 199, 50}, {0, 99, 50}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 2 Start")},
        {"26 a Length above the partition's size", 26, Parts16({{0, 9, 12}}), {}, 0, 0, 553, 0, mpf,
         Unexpected("QMP Partition 1 Length")},
        {"26 a Length above the size of a partition ending before its start", 26, Parts16({{0, 99, 50}, {300, 200, 1}}),
         {}, 0, 0, 553, 0, mpf, Unexpected("QMP Partition 2 Length")},
        {"26 no used partition", 26, Parts16({}), {}, 0, 0, 553, 0, mpf, Unexpected("QMP Partition 1 Start")},
        {"26 mark offset on the pattern's end", 26,
         one16 + Settings{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, {}, 0, 0, 553, 0, mpf,
         Unexpected("Bad Block Marker Offset")},
        {"26 mark offset past the pattern", 26,
         one16 + Settings{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 0x10000}}, {}, 0, 0, 553, 0, mpf,
         Unexpected("Bad Block Marker Offset")},
        // 115
        {"115 missing count", 115, one21, {"QMP Max Partitions"}, 0, 0, 553, 210, mpf21,
         "Missing parameter: QMP Max Partitions"},
        {"115 no partitions", 115, one21 + Settings{{"QMP Max Partitions", 0}}, {}, 0, 0, 553, 212, mpf21,
         "Image Error: Number of Partitions set to 0."},
        {"115 missing offset", 115, one21, {"QMP Data Offset"}, 0, 0, 553, 214, mpf21,
         "Missing parameter: QMP Data Offset"},
        {"115 offset not a whole block", 115, one21 + Settings{{"QMP Data Offset", 135169}}, {}, 0, 0, 553, 229, mpf21,
         "This algorithm only supports data beginning at a block offset."},
        {"115 missing Start", 115, one21, {"QMP Partition 0 Start"}, 0, 0, 553, 242, mpf21,
         "Missing parameter: QMP Partition 0 Start"},
        {"115 missing End", 115, one21, {"QMP Partition 0 End"}, 0, 0, 553, 245, mpf21,
         "Missing parameter: QMP Partition 0 End"},
        {"115 missing Length", 115, one21, {"QMP Partition 0 Length"}, 0, 0, 553, 248, mpf21,
         "Missing parameter: QMP Partition 0 Length"},
        {"115 End at the device size", 115, Parts21({{0, 1024, 90}}, 0), {}, 0, 0, 553, 253, mpf21,
         "Partition End Address exceeds device size."},
        {"115 32-bit bus", 115, one21, {}, 32, 512, 553, 392, mpf21,
         "device data width specified niether 16 nor 8!?"},
        {"115 more partitions than blocks", 115, one21 + Settings{{"QMP Max Partitions", 1025}}, {}, 0, 0, 553, 0,
         mpf21, Unexpected("QMP Max Partitions")},
        {"115 offset past the device", 115, one21 + Settings{{"QMP Data Offset", 1025u * 135168u}}, {}, 0, 0, 553, 0,
         mpf21, Unexpected("QMP Data Offset")},
        {"115 used Start past the device", 115, Parts21({{1024, 1023, 0}}, 0), {}, 0, 0, 553, 0, mpf21,
         Unexpected("QMP Partition 0 Start")},
        {"115 mark position on the pattern's end", 115, one21 + Settings{{"BB Mark position", 63}}, {}, 0, 0, 553, 0,
         mpf21, Unexpected("BB Mark position")},
        {"115 mark position on the x16 pattern's end", 115, one21 + Settings{{"BB Mark position", 126}}, {}, 16, 1024,
         553, 0, mpf21, Unexpected("BB Mark position")},
        {"115 partitions whose blocks meet", 115, Parts21({{0, 99, 60}, {50, 149, 60}}, 1), {}, 0, 0, 553, 0, mpf21,
         Unexpected("QMP Partition 1 Start")},
        {"115 a Length above the partition's size", 115, Parts21({{0, 9, 11}}, 0), {}, 0, 0, 553, 0, mpf21,
         Unexpected("QMP Partition 0 Length")},
        {"115 no used partition", 115, Parts21({{N, N, 5}}, 0), {}, 0, 0, 553, 0, mpf21,
         Unexpected("QMP Partition 0 Start")},
        // 298, 306, 316, 182: the v2.1 settings, each in its own file
        {"298 End at the device size", 298, Parts21({{0, 1024, 90}}, 0), {}, 0, 0, 553, 0, bbl,
         "Partition End Address exceeds device size."},
        {"298 a limit area's End past the device", 298, one21 + Limit(2, 0, 1025, 3), {}, 0, 0, 553, 0, bbl,
         "BBL Partition End Address exceeds device size."},
        {"298 missing count", 298, one21, {"QMP Max Partitions"}, 0, 0, 553, 0, bbl,
         "Missing parameter: QMP Max Partitions"},
        {"298 more partitions than blocks", 298, one21 + Settings{{"QMP Max Partitions", 1025}}, {}, 0, 0, 553, 0, bbl,
         Unexpected("QMP Max Partitions")},
        {"298 offset past the device", 298, one21 + Settings{{"QMP Data Offset", 1025u * 135168u}}, {}, 0, 0, 553, 0,
         bbl, Unexpected("QMP Data Offset")},
        {"298 mark position on the pattern's end", 298, one21 + Settings{{"BB Mark position", 63}}, {}, 0, 0, 553, 0,
         bbl, Unexpected("BB Mark position")},
        {"298 32-bit bus", 298, one21, {}, 32, 512, 553, 0, bbl, "device data width specified niether 16 nor 8!?"},
        {"306 End at the device size", 306, Parts21({{0, 1024, 90}}, 0), {}, 0, 0, 553, 0, multi,
         "Partition End Address exceeds device size."},
        {"306 no partitions", 306, one21 + Settings{{"QMP Max Partitions", 0}}, {}, 0, 0, 553, 0, multi,
         "Image Error: Number of Partitions set to 0."},
        {"306 offset not a whole block", 306, one21 + Settings{{"QMP Data Offset", 135169}}, {}, 0, 0, 553, 0, multi,
         "This algorithm only supports data beginning at a block offset."},
        {"306 more partitions than blocks", 306, one21 + Settings{{"QMP Max Partitions", 1025}}, {}, 0, 0, 553, 0,
         multi, Unexpected("QMP Max Partitions")},
        {"306 mark position past the pattern", 306, one21 + Settings{{"BB Mark position", 1000}}, {}, 0, 0, 553, 0,
         multi, Unexpected("BB Mark position")},
        {"316 missing Attribute", 316, one21 + Attributes({5}), {"QMP Partition 0 Attribute"}, 0, 0, 553, 0, maxbb,
         "Missing parameter: QMP Partition 0 Attribute"},
        {"316 End at the device size", 316, Parts21({{0, 1024, 90}}, 0) + Attributes({5}), {}, 0, 0, 553, 0, maxbb,
         "Partition End Address exceeds device size."},
        {"316 offset past the device", 316, one21 + Attributes({5}) + Settings{{"QMP Data Offset", 1025u * 135168u}},
         {}, 0, 0, 553, 0, maxbb, Unexpected("QMP Data Offset")},
        {"316 mark position on the x16 pattern's end", 316, one21 + Attributes({5}) + Settings{{"BB Mark position", 126}},
         {}, 16, 1024, 553, 0, maxbb, Unexpected("BB Mark position")},
        {"182 End at the device size", 182, Parts21({{0, 9, 10}, {10, 1024, 90}}, 0), {}, 0, 0, 553, 0, l300,
         "Partition End Address exceeds device size."},
        {"182 a Length above partition 0's size", 182, Parts21({{0, 9, 11}}, 0), {}, 0, 0, 553, 0, l300,
         Unexpected("QMP Partition 0 Length")},
        {"182 more partitions than blocks", 182, one21 + Settings{{"QMP Max Partitions", 1025}}, {}, 0, 0, 553, 0, l300,
         Unexpected("QMP Max Partitions")},
        {"182 mark word on the x16 pattern's end", 182, one21 + Settings{{"BB Mark position", 63}}, {}, 16, 1024, 553,
         0, l300, Unexpected("BB Mark position")},
        // 116
        {"116 missing Start", 116, one16, {"QMP Partition 16 Start"}, 0, 0, 553, 179, "BBMgr_GenericMPF.h",
         "Missing parameter: QMP Partition 16 Start"},
        {"116 missing End", 116, one16, {"QMP Partition 2 End"}, 0, 0, 553, 180, "BBMgr_GenericMPF.h",
         "Missing parameter: QMP Partition 2 End"},
        {"116 missing Length", 116, one16, {"QMP Partition 1 Length"}, 0, 0, 553, 181, "BBMgr_GenericMPF.h",
         "Missing parameter: QMP Partition 1 Length"},
        {"116 End at the device size", 116, Parts16({{0, 1024, 90}}), {}, 0, 0, 553, 186, gmpf,
         "Partition End Address exceeds device size."},
        {"116 Start past the device", 116, Parts16({{1025, 1023, 0}}), {}, 0, 0, 553, 205, gmpf,
         "Partition Start Address is invalid value."},
        {"116 Start negative", 116, Parts16({{0x80000000, 1023, 0}}), {}, 0, 0, 553, 205, gmpf,
         "Partition Start Address is invalid value."},
        {"116 data one block past the device", 116, Parts16({{1000, 1023, 25}}), {}, 0, 0, 553, 207, gmpf,
         "Partition Length is invalid value."},
        {"116 a Length that wraps the sum", 116, Parts16({{10, 99, 0xFFFFFFF8}}), {}, 0, 0, 553, 207, gmpf,
         "Partition Length is invalid value."},
        {"116 partitions whose blocks meet, in any order", 116, Parts16({{50, 149, 60}, {0, 99, 60}}), {}, 0, 0, 553, 0,
         gmpf, Unexpected("QMP Partition 2 Start")},
        {"116 a Length above the partition's size", 116, Parts16({{0, 9, 12}}), {}, 0, 0, 553, 0, gmpf,
         Unexpected("QMP Partition 1 Length")},
        {"116 no used partition", 116, Parts16({}), {}, 0, 0, 553, 0, gmpf, Unexpected("QMP Partition 1 Start")},
        {"116 32-bit bus", 116, one16, {}, 32, 512, 553, 253, gmpf, "device data width specified niether 16 nor 8!?"},
        // 129: scheme 116's settings and refusals.
        {"129 missing Start", 129, one16, {"QMP Partition 16 Start"}, 0, 0, 553, 179, "BBMgr_GenericMPF.h",
         "Missing parameter: QMP Partition 16 Start"},
        {"129 data one block past the device", 129, Parts16({{1000, 1023, 25}}), {}, 0, 0, 553, 207, gmpf,
         "Partition Length is invalid value."},
        {"129 32-bit bus", 129, one16, {}, 32, 512, 553, 253, gmpf, "device data width specified niether 16 nor 8!?"},
        // 9
        {"9 image FS start above the device FS start", 9,
         {{"EFS: Image Start block", 1000}, {"EFS: Device Start block", 999}}, {}, 0, 0, 553, 129, efs,
         "Device FS start is less than the Image FS start."},
        {"9 device FS start past the device", 9, {{"EFS: Device Start block", 1024}}, {}, 0, 0, 553, 0, efs,
         Unexpected("EFS: Device Start block")},
        {"9 code region past the EFS device start", 9,
         {{"EFS: Boot/Code Partition Size", 951}, {"EFS: Device Start block", 950}, {"EFS: Image Start block", 900}}, {},
         0, 0, 553, 0, efs, Unexpected("EFS: Boot/Code Partition Size")},
        {"9 code region larger than the device", 9, {{"EFS: Boot/Code Partition Size", 1025}}, {}, 0, 0, 553, 0, efs,
         Unexpected("EFS: Boot/Code Partition Size")},
        // 56 and 43: scheme 9's settings and checks
        {"56 image FS start above the device FS start", 56,
         {{"EFS: Image Start block", 1000}, {"EFS: Device Start block", 999}}, {}, 0, 0, 553, 129, efs,
         "Device FS start is less than the Image FS start."},
        {"43 image FS start above the device FS start", 43,
         {{"EFS: Image Start block", 1000}, {"EFS: Device Start block", 999}}, {}, 0, 0, 553, 129, efs,
         "Device FS start is less than the Image FS start."},
        {"43 code region past the EFS device start", 43,
         {{"EFS: Boot/Code Partition Size", 951}, {"EFS: Device Start block", 950}, {"EFS: Image Start block", 900}}, {},
         0, 0, 553, 0, efs, Unexpected("EFS: Boot/Code Partition Size")},
        // 66
        {"66 missing count", 66, twoSmp, {"SMP Partition Number"}, 0, 0, 553, 271, smp,
         "Missing parameter: SMP Partition Number"},
        {"66 missing Start", 66, twoSmp, {"SMP Partition 2 Start"}, 0, 0, 553, 277, smp,
         "Missing parameter: SMP Partition 2 Start"},
        {"66 missing End", 66, twoSmp, {"SMP Partition 1 End"}, 0, 0, 553, 278, smp,
         "Missing parameter: SMP Partition 1 End"},
        {"66 missing Length", 66, twoSmp, {"SMP Partition 2 Length"}, 0, 0, 553, 279, smp,
         "Missing parameter: SMP Partition 2 Length"},
        {"66 End in the block at the device size", 66, SmpPages({{0, 65536, 64}}), {}, 0, 0, 553, 300, smp,
         "Partition End Address exceeds device size."},
        {"66 32-bit bus", 66, twoSmp, {}, 32, 512, 553, 447, smp, "device data width specified niether 16 nor 8!?"},
        {"66 more partitions than it holds", 66, twoSmp + Settings{{"SMP Partition Number", 29}}, {}, 0, 0, 553, 0, smp,
         Unexpected("SMP Partition Number")},
        {"66 partitions out of order", 66, SmpBlocks({{100, 199, 10}, {0, 99, 10}}), {}, 0, 0, 553, 0, smp,
         Unexpected("SMP Partition 2 Start")},
        {"66 partitions sharing a block", 66, SmpBlocks({{0, 99, 10}, {99, 199, 10}}), {}, 0, 0, 553, 0, smp,
         Unexpected("SMP Partition 2 Start")},
        {"66 no partitions", 66, SmpPages({}), {}, 0, 0, 553, 0, smp, Unexpected("SMP Partition Number")},
        {"66 Start past its End", 66, SmpPages({{640, 639, 64}}), {}, 0, 0, 553, 0, smp,
         Unexpected("SMP Partition 1 Length")},
        {"66 image data past the device", 66, SmpBlocks({{1000, 1023, 25}}), {}, 0, 0, 553, 0, smp,
         Unexpected("SMP Partition 1 Length")},
        {"66 a Length of pages that would wrap when rounded up", 66, SmpPages({{0, 6399, 0xFFFFFFFF}}), {}, 0, 0, 553,
         0, smp, Unexpected("SMP Partition 1 Length")},
        {"66 mark offset on the pattern's end", 66,
         twoSmp + Settings{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, {}, 0, 0, 553, 0, smp,
         Unexpected("Bad Block Marker Offset")},
        // 215
        {"215 special range of an odd number of blocks", 215, twoSmp + SpecialRange(10, 18), {}, 0, 0, 553, 202, v21,
         "The special Range must have even number of blocks!"},
        {"215 special range ending before it starts", 215, twoSmp + SpecialRange(20, 10), {}, 0, 0, 553, 202, v21,
         "The special Range must have even number of blocks!"},
        {"215 missing count", 215, twoSmp, {"SMP Partition Number"}, 0, 0, 553, 297, v21,
         "Missing parameter: SMP Partition Number"},
        {"215 missing Start", 215, twoSmp, {"SMP Partition 1 Start"}, 0, 0, 553, 303, v21,
         "Missing parameter: SMP Partition 1 Start"},
        {"215 missing End", 215, twoSmp, {"SMP Partition 2 End"}, 0, 0, 553, 304, v21,
         "Missing parameter: SMP Partition 2 End"},
        {"215 missing Length", 215, twoSmp, {"SMP Partition 1 Length"}, 0, 0, 553, 305, v21,
         "Missing parameter: SMP Partition 1 Length"},
        {"215 End in the block at the device size", 215, SmpBlocks({{0, 1024, 90}}), {}, 0, 0, 553, 326, v21,
         "Partition End Address exceeds device size."},
        {"215 32-bit bus", 215, twoSmp, {}, 32, 512, 553, 473, v21, "device data width specified niether 16 nor 8!?"},
        // 120
        {"120 no partitions", 120, SmpPages({}), {}, 0, 0, 553, 0, omap, Unexpected("SMP Partition Number")},
        {"120 more than 16 partitions", 120, twoSmp + Settings{{"SMP Partition Number", 17}}, {}, 0, 0, 553, 0, omap,
         Unexpected("SMP Partition Number")},
        {"120 missing count", 120, twoSmp, {"SMP Partition Number"}, 0, 0, 553, 225, omap,
         "Missing parameter: SMP Partition Number"},
        {"120 missing Start", 120, twoSmp, {"SMP Partition 2 Start"}, 0, 0, 553, 231, omap,
         "Missing parameter: SMP Partition 2 Start"},
        {"120 missing End", 120, twoSmp, {"SMP Partition 1 End"}, 0, 0, 553, 232, omap,
         "Missing parameter: SMP Partition 1 End"},
        {"120 missing Length", 120, twoSmp, {"SMP Partition 2 Length"}, 0, 0, 553, 233, omap,
         "Missing parameter: SMP Partition 2 Length"},
        {"120 End in the block at the device size", 120, SmpBlocks({{0, 1024, 90}}), {}, 0, 0, 553, 254, omap,
         "Partition End Address exceeds device size."},
        {"120 partitions sharing a block", 120, SmpBlocks({{0, 9, 5}, {9, 99, 10}}), {}, 0, 0, 553, 0, omap,
         Unexpected("SMP Partition 2 Start")},
        // 149
        {"149 missing count", 149, twoSmp, {"SMP Partition Number"}, 0, 0, 553, 221, noOmap,
         "Missing parameter: SMP Partition Number"},
        {"149 missing Start", 149, twoSmp, {"SMP Partition 1 Start"}, 0, 0, 553, 227, noOmap,
         "Missing parameter: SMP Partition 1 Start"},
        {"149 missing End", 149, twoSmp, {"SMP Partition 2 End"}, 0, 0, 553, 228, noOmap,
         "Missing parameter: SMP Partition 2 End"},
        {"149 missing Length", 149, twoSmp, {"SMP Partition 1 Length"}, 0, 0, 553, 229, noOmap,
         "Missing parameter: SMP Partition 1 Length"},
        {"149 End in the block at the device size", 149, SmpBlocks({{0, 1024, 90}}), {}, 0, 0, 553, 250, noOmap,
         "Partition End Address exceeds device size."},
        {"149 more than 16 partitions", 149, twoSmp + Settings{{"SMP Partition Number", 17}}, {}, 0, 0, 553, 0, noOmap,
         Unexpected("SMP Partition Number")},
        // 203
        {"203 file system longer than its partition", 203, {{"Phoenix FileSystem Partition Length", 1017}}, {}, 0, 0,
         553, 0, "BBMgr_PhoenixSkipType.cpp", Unexpected("Phoenix FileSystem Partition Length")},
    };
}

// Uses EXPECT throughout, so one run shows each part that differs, with the error's full text
// beside it.
void ExpectRaised(const sim::HostError& e, const ErrorCase& c)
{
    EXPECT_EQ(e.code, c.code) << e.text;
    // A zero means the row does not pin the place, so such an error may move within its file
    // without touching the table.
    if (c.line) {
        EXPECT_EQ(e.line, c.line) << e.text;
    }
    EXPECT_EQ(e.file, c.file) << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
}

// One partition of 100 blocks with 90 image blocks in the numbering of scheme `id`, with what
// else the scheme requires.
Settings OnePartition(u32 id)
{
    // An ID without a case of its own gets the sixteen-partition settings. A scheme that reads
    // other names must be added here, or the tests that loop over IDs would start it with settings
    // it does not know.
    switch (id) {
    // These start without any setting, falling back on their own defaults.
    case 9: case 56: case 43: case 203: return {};
    case 115: case 182: case 298: case 306: return Parts21({{0, 99, 90}}, 0);
    // Scheme 316 also needs an attribute for its partition and refuses to initialize without it.
    case 316: return Parts21({{0, 99, 90}}, 0) + Attributes({5});
    // The SMP names are shared, so one set serves these four schemes.
    case 66: case 120: case 149: case 215: return SmpBlocks({{0, 99, 90}});
    default: return Parts16({{0, 99, 90}});
    }
}

// Adds to the rig what the loops below need: parameters for another page geometry, and a way to
// take settings out again. The trailing underscore keeps the name apart from the type `Settings`,
// which the members use.
struct Settings_ : MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS ParamsFor(u8 width, u32 pageWords)
    {
        // Width 0 selects this device's own geometry, whatever pageWords says.
        if (!width)
            return Params();
        // The spare area is one thirty-second of the main area, counted in words of the bus width:
        // 2048 gives 64, 1024 gives 32 and 512 gives 16.
        return Params(1024, 20, pageWords, pageWords / 32, width);
    }
    // Settings stay in the host until they are removed, so a loop that starts several schemes must
    // clear one scheme's set before the next, or leftovers would change what the next one reads.
    // Only the names in `s` matter, not its values.
    void Clear(const Settings& s)
    {
        for (const auto& e : s)
            host.RemoveSetting(e.first);
    }
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

// Each refused setting on its own, named after its case (Id26_missing_End, ...).
struct RefusedSetting : Settings_, ::testing::WithParamInterface<ErrorCase> {};

// Building must succeed and Initialize must raise the row's error. The object is then deleted,
// which has to work on a scheme that was only partly initialized.
TEST_P(RefusedSetting, RefusedAtInitialize)
{
    const ErrorCase& c = GetParam();
    Apply(c.settings);
    // Must come after Apply, which would otherwise put the removed settings back.
    for (const std::string& r : c.removed)
        host.RemoveSetting(r);
    scheme = Build(c.id, ParamsFor(c.width, c.pageWords));
    ASSERT_NE(scheme, nullptr);
    // Only Initialize runs inside RaisedBy, so an error from the construction would not be taken
    // for the expected one.
    ExpectRaised(bbm::RaisedBy([&] { scheme->Initialize(); }), c);
    // Deleted before the leak check, as memory the scheme still holds would be reported there.
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

// The table is expanded into separate tests, so a row that fails does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Settings, RefusedSetting, ::testing::ValuesIn(InitializeErrors()),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) {
                             // The "Id" in front makes the name start with a letter, where the
                             // row's text starts with the scheme's number. Names must also stay
                             // distinct once TestName has converted them, as GoogleTest does not
                             // accept duplicates.
                             return testcommon::TestName(std::string("Id") + i.param.what);
                         });

// A used partition without an end is found when the maps are built.
TEST_F(Settings_, APartitionWithoutAnEndFailsTheMapAssertion)
{
    // The End of N passes Initialize, although 1024 is refused there as past the device. The check
    // that catches it sits in the map building.
    const struct {
        u32 id;
        Settings settings;
        u16 line;
        const char* file;
    } cases[] = {
        {26, Parts16({{0, N, 10}}), 577, "BBMgr_QualcommMPF.cpp"},
        {115, Parts21({{0, N, 10}}, 0), 591, "BBMgr_QualcommMPF_21.cpp"},
        {116, Parts16({{0, N, 10}}), 414, "BBMgr_GenericMPF.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Start has to succeed here; the error belongs to power-up.
        ASSERT_NE(Start(c.id, c.settings), nullptr);
        const BlockList none[4];
        // This is error 32, an assertion, and not the 553 of a refused setting. Its text is the
        // asserted condition itself.
        bbm::ExpectError(bbm::RaisedBy([&] { PowerUpReports(scheme, none); }), 32, c.line, c.file,
                         "assert failed: endPart<m_dev_blocks");
        scheme->DeleteObj();
        scheme = nullptr;
        // 26 and 116 read the same setting names, so each round removes its set.
        Clear(c.settings);
    }
}

// Only the partitions the count names are read, numbered from 0.
TEST_F(Settings_, TheV21CountNamesThePartitionsRead)
{
    // Two partitions are written to the host but the last argument sets the count to 1, so
    // partition 1's settings exist and could be read by mistake.
    const Settings s = Parts21({{0, 99, 90}, {100, 199, 90}}, 0, 1);
    ASSERT_NE(Start(115, s), nullptr);
    for (const char* name : {"QMP Partition 0 Start", "QMP Partition 0 End", "QMP Partition 0 Length"})
        EXPECT_TRUE(host.WasQueried(name)) << name;
    // A query alone would fail this, even if the scheme then ignored the value.
    for (const char* name : {"QMP Partition 1 Start", "QMP Partition 1 End", "QMP Partition 1 Length"})
        EXPECT_FALSE(host.WasQueried(name)) << name;
    // Blocks 0 to 89 hold partition 0's image; blocks 100 to 189 of the uncounted partition stay
    // out.
    EXPECT_EQ(Selected(), Blocks({{0, 90}}));
}

// One geometry with its settings and the pattern it must give. A pattern is an array of codes
// indexed by position in the spare area: 0 means nothing to check at that position, and 15 ends
// the array.
struct MarkCase {
    const char* what;
    u32 id;
    Settings settings;
    u8 width;
    // Both are counted in words of the bus width, so 1024 and 32 on a 16-bit bus describe the same
    // page as 2048 and 64 on an 8-bit one.
    u32 pageWords, spareWords;
    // What HasSpecialBBmark must return. It is separate from the pattern, since scheme 116 builds
    // one on this device and still answers false.
    bool has;
    std::map<u32, u16> marks; // the non-zero codes before the end
    // So 64 entries put the end at index 63, 55 at index 54 and 7 at index 6. This also bounds how
    // far a reader may go into the array.
    u32 entries;              // the end (15) is the last of these
};

TEST_F(Settings_, SpecialMarkPatterns)
{
    const Settings one16 = Parts16({{0, 99, 90}});
    const Settings one21 = Parts21({{0, 99, 90}}, 0);
    // Without this flag scheme 26 ignores "Bad Block Marker Offset": an offset of 7 alone leaves
    // just the mark at position 0.
    const Settings valid = {{"Special BB Mark Valid", 1}};
    // Scheme 215 reads the same settings, so its row below uses this set as well.
    const Settings oneSmp = OnePartition(66);
    // On a 16-bit bus 115 and 298 take the mark position in bytes and halve it, so 6 gives entry 3
    // and 125 gives entry 62. Scheme 182 takes it in words, so 6 stays 6 and 62 stays 62. For 26
    // and 66 the mask setting picks the code on that bus: 1 gives 3, 2 gives 5, and the unlisted
    // value 7 falls back to 1.
    const MarkCase cases[] = {
        {"26 this device", 26, one16, 8, 2048, 64, true, {{0, 3}}, 64},
        {"26 this device, a valid offset", 26, one16 + valid + Settings{{"Bad Block Marker Offset", 5}}, 8, 2048, 64,
         true, {{0, 3}, {5, 3}}, 64},
        {"26 an offset without the valid flag", 26, one16 + Settings{{"Bad Block Marker Offset", 7}}, 8, 2048, 64, true,
         {{0, 3}}, 64},
        {"26 x8 small page", 26, one16, 8, 512, 16, true, {{0, 3}, {5, 3}}, 16},
        {"26 x16 large page", 26, one16, 16, 1024, 32, true, {{0, 1}}, 64},
        {"26 x16, mask 1", 26, one16 + valid + Settings{{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 1}},
         16, 1024, 32, true, {{0, 3}, {2, 3}}, 64},
        {"26 x16, mask 2", 26, one16 + valid + Settings{{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 2}},
         16, 1024, 32, true, {{0, 5}, {2, 5}}, 64},
        {"26 x16, other mask", 26, one16 + valid + Settings{{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 7}},
         16, 1024, 32, true, {{0, 1}, {2, 1}}, 64},
        {"26 x16 small page, mask 2", 26,
         one16 + valid + Settings{{"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 2}}, 16, 256, 8, true,
         {{0, 5}, {3, 5}, {5, 5}}, 16},
        {"115 this device", 115, one21, 8, 2048, 64, true, {{0, 3}}, 64},
        {"115 this device, position 5", 115, one21 + Settings{{"BB Mark position", 5}}, 8, 2048, 64, true,
         {{0, 3}, {5, 3}}, 64},
        {"115 x8 small page", 115, one21, 8, 512, 16, true, {{5, 3}}, 64},
        {"115 x8 small page, position 0", 115, one21 + Settings{{"BB Mark position", 0}}, 8, 512, 16, true,
         {{0, 3}, {5, 3}}, 64},
        {"115 x16, byte position 6", 115, one21 + Settings{{"BB Mark position", 6}}, 16, 1024, 32, true,
         {{0, 1}, {3, 1}}, 64},
        {"115 x16, last byte position", 115, one21 + Settings{{"BB Mark position", 125}}, 16, 1024, 32, true,
         {{0, 1}, {62, 1}}, 64},
        {"298 x16, byte position 6", 298, one21 + Settings{{"BB Mark position", 6}}, 16, 1024, 32, true,
         {{0, 1}, {3, 1}}, 64},
        {"182 this device, position 5", 182, one21 + Settings{{"BB Mark position", 5}}, 8, 2048, 64, true,
         {{0, 3}, {5, 3}}, 64},
        {"182 x16, word position 6", 182, one21 + Settings{{"BB Mark position", 6}}, 16, 1024, 32, true,
         {{0, 1}, {6, 1}}, 64},
        {"182 x16, last word position", 182, one21 + Settings{{"BB Mark position", 62}}, 16, 1024, 32, true,
         {{0, 1}, {62, 1}}, 64},
        {"116 this device: built, not offered", 116, one16, 8, 2048, 64, false, {{0, 3}, {5, 3}}, 7},
        {"116 x8 small page", 116, one16, 8, 512, 16, true, {{0, 3}, {5, 3}}, 7},
        {"116 x16 small page", 116, one16, 16, 256, 8, true, {{0, 1}, {5, 1}}, 7},
        // 129: the controller's marks, offered on every page size.
        {"129 this device", 129, one16, 8, 2048, 64, true, {{0, 3}, {53, 3}}, 55},
        {"129 x8 small page", 129, one16, 8, 512, 16, true, {{0, 3}, {53, 3}}, 55},
        {"129 x16", 129, one16, 16, 1024, 32, true, {{0, 1}, {5, 1}}, 7},
        {"66 this device", 66, oneSmp, 8, 2048, 64, true, {{0, 3}}, 64},
        {"66 this device, a valid offset", 66, oneSmp + valid + Settings{{"Bad Block Marker Offset", 9}}, 8, 2048, 64,
         true, {{0, 3}, {9, 3}}, 64},
        {"66 x8 small page: 64 entries still", 66, oneSmp, 8, 512, 16, true, {{0, 3}, {5, 3}}, 64},
        {"66 x16, mask 2", 66, oneSmp + valid + Settings{{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 2}},
         16, 1024, 32, true, {{0, 5}, {2, 5}}, 64},
        {"215 this device", 215, oneSmp, 8, 2048, 64, true, {{0, 3}}, 64},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The image size and bad-block maximum stay the same in each row; only the page geometry
        // changes.
        ASSERT_NE(Start(c.id, c.settings, Params(1024, 20, c.pageWords, c.spareWords, c.width)), nullptr);
        EXPECT_EQ(scheme->HasSpecialBBmark(), c.has);
        const u16* pattern = scheme->GetSpecialBBmark();
        // Must stop the test when null, because the loop below reads through the pointer.
        ASSERT_NE(pattern, nullptr);
        std::map<u32, u16> marks;
        u32 e = 0;
        // Stops on the end code and leaves `e` at its index. The bound of 200 ends the loop for a
        // pattern without an end code; the entry count would then be 201 and match no row.
        for (; e < 200 && pattern[e] != 15; e++)
            if (pattern[e])
                marks[e] = pattern[e];
        // `e` is the index of the end code, so the count that includes it is one more.
        EXPECT_EQ(e + 1, c.entries);
        // Compares positions and codes together, so an extra mark fails as surely as one that is
        // absent.
        EXPECT_EQ(marks, c.marks);
        scheme->DeleteObj();
        scheme = nullptr;
        // A mark offset left in the host would add a mark to the next row's pattern.
        Clear(c.settings);
    }
}

// 129 has the algorithm fill its bad blocks with zeros, 116 does not; each of 129's host
// allocations (maps, pattern) may fail and is refused.
TEST_F(Settings_, NfcZeroFillAndAllocations)
{
    // Both schemes read the same sixteen-partition settings, so the fill flag is compared on one
    // layout.
    const Settings s = Parts16({{0, 99, 90}});
    for (u32 id : {116u, 129u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Start(id, s), nullptr);
        // Compared as a number: 1 for 129 and 0 for 116.
        EXPECT_EQ(scheme->FillBadBlocksWithZeros(), id == 129 ? 1 : 0);
        scheme->DeleteObj();
        scheme = nullptr;
    }
    // The set is removed, then handed to AllocationFailuresRefused as an argument, so that call
    // does not lean on what the loop left behind.
    Clear(s);
    AllocationFailuresRefused(129, s);
}

TEST_F(Settings_, LayoutsWithoutASpecialMark)
{
    // One block of image, 64 pages of 2112 bytes, for the layouts that copy the first block.
    host.SetImage(std::vector<u8>(64 * 2112, 0x5A));
    for (u32 id : {9u, 56u, 43u, 120u, 149u, 203u}) {
        SCOPED_TRACE(id);
        const Settings s = OnePartition(id);
        ASSERT_NE(Start(id, s), nullptr);
        // Here the flag and the pointer agree. That does not hold for every scheme, as 116 returns
        // a pattern while its flag is false, so the two are checked apart.
        EXPECT_FALSE(scheme->HasSpecialBBmark());
        EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
        scheme->DeleteObj();
        scheme = nullptr;
        Clear(s);
    }
}

// A later Initialize keeps the pattern it has, whatever the mark settings say by then.
TEST_F(Settings_, ASecondInitializeKeepsThePattern)
{
    // These are the schemes that build a pattern, including 116, which does not offer its own on
    // this device.
    for (u32 id : {26u, 115u, 116u, 182u, 298u, 306u, 316u, 66u, 215u}) {
        SCOPED_TRACE(id);
        const Settings s = OnePartition(id);
        ASSERT_NE(Start(id, s), nullptr);
        const u16* first = scheme->GetSpecialBBmark();
        // Seven entries, because scheme 116's pattern is no longer than that. Copying them keeps
        // the old contents even if the scheme were to rewrite the same array.
        const std::vector<u16> before(first, first + 7);
        // Sets the names of both families at once, since some schemes read the flag and offset and
        // others the position. Position 4 falls within the seven entries copied above and is
        // unmarked until now, so a rebuilt pattern would differ there.
        Apply({{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 4}, {"BB Mark position", 4}});
        scheme->Initialize();
        // The same address shows that the array was not replaced by a new one.
        EXPECT_EQ(scheme->GetSpecialBBmark(), first);
        EXPECT_EQ(std::vector<u16>(first, first + 7), before);
        const BlockList none[4];
        // Power-up after the second Initialize shows that the maps can still be built; without bad
        // blocks logical 5 must stay at 5.
        EXPECT_FALSE(PowerUpReports(scheme, none));
        EXPECT_EQ(Map(0)[5], 5u);
        scheme->DeleteObj();
        scheme = nullptr;
        // A second Initialize that allocated again without returning the first memory would show
        // here.
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
        Clear(s);
        // The next ID builds its first pattern from the host's settings, so the mark settings must
        // be gone by then.
        Clear({{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 4}, {"BB Mark position", 4}});
    }
}

TEST_F(Settings_, BlocksWalked)
{
    // Two rules show in the rows. The partition schemes walk all 1024 blocks even for an image of
    // 900. Scheme 9 walks the image, but no more than 1024 - 20 = 1004 blocks, so 900 stays 900
    // and 1024 becomes 1004. Scheme 203 follows the image size in both of its rows.
    const struct {
        u32 id;
        u32 imgBlocks;
        u32 walked;
    } cases[] = {
        {26, 1024, 1024}, {26, 900, 1024}, {115, 900, 1024}, {116, 900, 1024}, {9, 1024, 1004}, {9, 900, 900}, {56, 1024, 1004}, {43, 1024, 1004},
        {66, 900, 1024},  {215, 900, 1024}, {120, 900, 1024}, {149, 900, 1024}, {114, 900, 1024}, {203, 1024, 1024},
        {203, 900, 900},
    };
    host.SetImage(std::vector<u8>(64 * 2112, 0x5A));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " image " + std::to_string(c.imgBlocks));
        const Settings s = OnePartition(c.id);
        // Only the image size is varied; the other parameters keep the rig's defaults.
        ASSERT_NE(Start(c.id, s, Params(c.imgBlocks)), nullptr);
        EXPECT_EQ(scheme->NumBlocksProgGet(), c.walked);
        // Reading must cover the same number of blocks as programming, or a verify would stop
        // short or run past the data.
        EXPECT_EQ(scheme->NumBlocksReadGet(), c.walked);
        scheme->DeleteObj();
        scheme = nullptr;
        Clear(s);
    }
}

// Every host allocation of a scheme may fail: each failure is error 553 naming what was being
// allocated, and what was taken before it goes back with the scheme.
TEST_F(Settings_, EachFailedHostAllocationIsRefused)
{
    // Set once for the whole loop, since the image does not depend on the scheme.
    host.SetImage(std::vector<u8>(64 * 2112, 0x5A));
    // Scheme 129 is not in this list because NfcZeroFillAndAllocations puts it through the same
    // helper.
    for (u32 id : {26u, 115u, 116u, 9u, 56u, 43u, 182u, 298u, 306u, 316u, 66u, 215u, 120u, 149u, 203u}) {
        const Settings s = OnePartition(id);
        AllocationFailuresRefused(id, s);
        // Takes out the settings used by this ID, so the next one, which may read the same names,
        // starts from a clean host.
        Clear(s);
    }
}

// Each alias ID builds its class, names itself, and lays the image out as its class does.
TEST_F(Settings_, AliasesBuildTheirClass)
{
    // A base ID must stand above its aliases: its own row stores the layout that the later rows
    // are compared with. An alias placed first would be compared with the empty entry that
    // `layouts[c.base]` creates, and fail.
    const struct {
        u32 id;
        const char* name;
        // The exact class expected. 114 and 129 share the layout of 116 but have classes of their
        // own.
        const std::type_info* type;
        u32 base;
    } cases[] = {
        {26, "Qualcomm Multiple Partition style", &typeid(BBMgr_QualcommMPF), 26},
        {167, "Harman Multiple Partition V2.1", &typeid(BBMgr_QualcommMPF), 26},
        {256, "Harman Multiple Partition V3 Qoros", &typeid(BBMgr_QualcommMPF), 26},
        {292, "Harman Multiple Partition v4", &typeid(BBMgr_QualcommMPF), 26},
        {294, "Harman Multiple Partition v4.1", &typeid(BBMgr_QualcommMPF), 26},
        {296, "MP with MX6 BCH ECC", &typeid(BBMgr_QualcommMPF), 26},
        {115, "Qualcomm Multiple Partition v2.1", &typeid(BBMgr_QualcommMPF_21), 115},
        {266, "QMP v2.1 Enhance", &typeid(BBMgr_QualcommMPF_21), 115},
        {293, "QMP with Partial OOB Region", &typeid(BBMgr_QualcommMPF_21), 115},
        {9, "Qualcomm MSM6100 EFS style", &typeid(BBMgr_QualcommEFS), 9},
        {116, "Generic Multiple Partition", &typeid(BBMgr_GenericMPF), 116},
        {114, "X-Loader Skip", &typeid(BBMgr_XLoader_Skip), 116},
        {129, "NFC MPF", &typeid(BBMgr_NFC_ECC_Multiple_Parition), 116},
    };
    // DUT 0 has two bad blocks within the first partition, so its image shifts twice: skipping 3
    // and 40, logical 3 goes to 4 and logical 39 to 41. DUT 2 shifts once, and DUTs 1 and 3 show
    // the layout without a shift.
    const BlockList bad[4] = {{3, 40}, {}, {7}, {}};
    std::map<u32, std::vector<std::vector<u32>>> layouts; // per base ID: selection, then four maps
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Chosen by the base and not by the ID, so an alias gets exactly the settings its base
        // had. Otherwise a difference in layout could come from the settings.
        const Settings s = c.base == 115 ? Parts21({{0, 49, 40}, {60, 99, 30}}, 1)
                           : c.base == 9 ? Settings{{"EFS: Boot/Code Partition Size", 50}}
                                         : Parts16({{0, 49, 40}, {60, 99, 30}});
        // Starts a new job with all 1024 blocks selected. Schemes take blocks out of the
        // selection, and those left out by the previous row would otherwise count against this
        // one.
        host.BeginJob();
        host.SelectRange(1, 0, 1024, true);
        // Needed for the name check below, which takes the first line in the log to be this
        // scheme's.
        host.ClearEventLog();
        ASSERT_NE(Start(c.id, s), nullptr);
        // typeid of the object gives its dynamic type, and == accepts no derived class, so an ID
        // that built a subclass would fail here.
        EXPECT_TRUE(typeid(*scheme) == *c.type);
        // Ends the test on an empty log, where front() must not be called.
        ASSERT_FALSE(host.EventLog().empty());
        EXPECT_EQ(host.EventLog().front().text, std::string("Bad blocking scheme = ") + c.name);
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        // Entry 0 is the selection and entries 1 to 4 are the maps of DUT 0 to 3, so one
        // comparison covers both what is selected and where it goes.
        std::vector<std::vector<u32>> layout = {Selected()};
        for (int d = 0; d < 4; d++)
            layout.push_back(Map(d));
        // The base row records its layout and compares nothing; the checks on the type and name
        // above apply to it all the same.
        if (c.id == c.base)
            layouts[c.base] = layout;
        else
            EXPECT_TRUE(layouts[c.base] == layout) << "ID " << c.id << " lays out otherwise than " << c.base;
        scheme->DeleteObj();
        scheme = nullptr;
        // Rows with the same base use the same setting names, and a new base must not find the old
        // ones.
        Clear(s);
    }
}

} // namespace
} // namespace mpf
