// Scheme 116: the 16-partition layout that keeps only each partition's image blocks selected.
#include "BBMgr_GenericMPF.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_GenericMPF.cpp";
// The missing-setting errors and the map assertions name the class header.
const char kHdrFile[] = "BBMgr_GenericMPF.h";

const u16 LINE_MISSING_START = 179;
const u16 LINE_MISSING_END = 180;
const u16 LINE_MISSING_LENGTH = 181;
const u16 LINE_END_PAST_DEVICE = 186;
const u16 LINE_START_INVALID = 205;
const u16 LINE_LENGTH_INVALID = 207;
const u16 LINE_BUS_WIDTH = 253;
const u16 LINE_ASSERT_END = 414;
const u16 LINE_ASSERT_START = 415;

const PARTITION_VARIANT kGenericMPF = {
    "BBMgr_GenericMPF",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false,                 // all sixteen partitions
    nullptr,                        // no data offset
    PARTITION_VARIANT::END_ON_DEVICE,
    false,                          // Start and Length are checked when the blocks are selected
    false,                          // the partitions come in any order
    PARTITION_VARIANT::SELECT_EXACT,
    "Not enough blocks in partition %d on DUT%d \n",
    kSrcFile, kHdrFile,
    {0, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE,
     LINE_START_INVALID, LINE_LENGTH_INVALID, LINE_ASSERT_END, LINE_ASSERT_START},
};

// Marks in the first and the sixth spare unit, the pattern ending at its seventh entry of
// nine; offered only for small pages.
const PARTITION_MARKS kGenericMPFMarks = {
    PARTITION_MARKS::MARKS_FIXED, 9, false, false, {{0, 5}, 2, 6}, {{0, 5}, 2, 6},
    PARTITION_MARKS::OFFER_UP_TO_512_WORDS, 0, LINE_BUS_WIDTH,
};

} // namespace

BadBlockMgr* BBMgr_GenericMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GenericMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GenericMPF::BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kGenericMPF, kGenericMPFMarks)
{
}

BBMgr_GenericMPF::BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_MARKS& marks)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kGenericMPF, marks)
{
}

void BBMgr_GenericMPF::Initialize()
{
    BadBlockMgr::Initialize();
    char text[100];
    std::snprintf(text, sizeof text, "Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
    m_api_p->EvtLogPost(text);
    PartitionsInitialize();
}

BB_SCHEME_REGISTER(116, "Generic Multiple Partition", BBMgr_GenericMPF, BBMgr_GenericMPF);
