// Scheme 26: settings-defined partitions, skipped per partition.
#include "BBMgr_QualcommMPF.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF.cpp";

// Source lines that the host sees with each error of this unit.
const u16 LINE_MISSING_START = 244;
const u16 LINE_MISSING_END = 245;
const u16 LINE_MISSING_LENGTH = 246;
const u16 LINE_END_PAST_DEVICE = 251;
const u16 LINE_PAGE_SIZE = 328;
const u16 LINE_BUS_WIDTH = 382;
const u16 LINE_ASSERT_END = 577;
const u16 LINE_ASSERT_START = 578;

const PARTITION_VARIANT kQualcommMPF = {
    "BBMgr_QualcommMPF",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false,                 // all sixteen partitions
    nullptr,                        // no data offset
    PARTITION_VARIANT::END_ON_DEVICE,
    true,                           // cut at the device's end
    true,                           // used partitions from the first, without an unused one between
    PARTITION_VARIANT::SELECT_GAPS,
    "Not enough blocks in partition %d on SKT %d \n",
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0, 0,
     LINE_ASSERT_END, LINE_ASSERT_START},
};

// One code per spare byte, for main areas of 512 to 8192 bytes, with the mark settings.
const PARTITION_MARKS kQualcommMPFMarks = {
    PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, true, true, {}, {}, PARTITION_MARKS::OFFER_ALWAYS,
    LINE_PAGE_SIZE, LINE_BUS_WIDTH,
};

} // namespace

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kQualcommMPF, kQualcommMPFMarks)
{
}

BB_SCHEME_REGISTER(26, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF, BBMgr_QualcommMPF);
