// Scheme 306: v2.1 partitions with flagged Lengths.
#include "mpf/BBMgr_QualcommMultiFormat_21.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_QualcommMultiFormat_21.cpp";

const PARTITION_VARIANT kQualcommMultiFormat21 = QualcommMPF21Variant(
    "BBMgr_QualcommMultiFormat_21", "Not enough blocks in partition %d on DUT%d \n", kSrcFile, __LINE__);

const u32 LENGTH_FLAG = 0x80000000; // not part of the Length

} // namespace

BadBlockMgr* BBMgr_QualcommMultiFormat_21::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMultiFormat_21(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMultiFormat_21::BBMgr_QualcommMultiFormat_21(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS, kQualcommMultiFormat21)
{
}

void BBMgr_QualcommMultiFormat_21::PartitionCountRead(u32 count)
{
    char text[64];
    std::snprintf(text, sizeof text, "m_num_partitions = %d\n", static_cast<int>(count));
    m_api_p->EvtLogPost(text);
}

void BBMgr_QualcommMultiFormat_21::PartitionDataOffsetRead(u32 words)
{
    char text[64];
    std::snprintf(text, sizeof text, "m_data_offset = %d\n", static_cast<int>(words));
    m_api_p->EvtLogPost(text);
}

void BBMgr_QualcommMultiFormat_21::PartitionSettingsRead(u32 partition, int number)
{
    // The flag is cleared before the Length is checked against the device or selected.
    m_PartitionLength_p[partition] &= ~LENGTH_FLAG;
    char text[64];
    std::snprintf(text, sizeof text, "QMP Partition %d Length = 0x%x\n", number,
                  static_cast<unsigned>(m_PartitionLength_p[partition]));
    m_api_p->EvtLogPost(text);
}

BB_SCHEME_REGISTER(306, "Qualcomm Multi PartFormat 2.1", BBMgr_QualcommMultiFormat_21, BBMgr_QualcommMultiFormat_21);
