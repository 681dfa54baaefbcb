// Scheme 316: v2.1 partitions with a bad-block maximum each.
#include "mpf/BBMgr_QualcommMPF_21_MaxBB.h"

#include "LM_Phapi.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <new>

namespace {

const char kSrcFile[] = "BBMgr_QualcommMPF_21_MaxBB.cpp";

const PARTITION_VARIANT kQualcommMPF21MaxBB = QualcommMPF21Variant(
    "BBMgr_QualcommMPF_21_MaxBB", "Not enough blocks in partition %d on Skt%d \n", kSrcFile, __LINE__);

} // namespace

BadBlockMgr* BBMgr_QualcommMPF_21_MaxBB::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QualcommMPF_21_MaxBB(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QualcommMPF_21_MaxBB::BBMgr_QualcommMPF_21_MaxBB(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS, kQualcommMPF21MaxBB)
{
    m_PartitionAttribute_p = nullptr;
}

BBMgr_QualcommMPF_21_MaxBB::~BBMgr_QualcommMPF_21_MaxBB()
{
    delete[] m_PartitionAttribute_p;
}

void BBMgr_QualcommMPF_21_MaxBB::PartitionTablesAlloc(u32 n)
{
    BBMgr_QualcommMPF_21::PartitionTablesAlloc(n);
    delete[] m_PartitionAttribute_p;
    m_PartitionAttribute_p = new (std::nothrow) u32[n ? n : 1];
    if (!m_PartitionAttribute_p)
        MemoryRefuse(m_api_p, "partition attribute table", __LINE__, kSrcFile);
    for (u32 i = 0; i < n; i++)
        m_PartitionAttribute_p[i] = 0;
}

void BBMgr_QualcommMPF_21_MaxBB::PartitionSettingsRead(u32 partition, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", number);
    SFValueGetPrivate(name, &m_PartitionAttribute_p[partition], __LINE__, kSrcFile);
}

bool BBMgr_QualcommMPF_21_MaxBB::PartitionDutMapped(u32 dut)
{
    return (ActiveDUTMaskGet() >> dut) & 1;
}

bool BBMgr_QualcommMPF_21_MaxBB::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    // One line for a socket over its maximum, short of good blocks, or both.
    if (bad > m_PartitionAttribute_p[partition])
        return SocketReject(dut, REJECT_EACH, 0, m_variant_p->shortFormat, static_cast<int>(partition),
                            static_cast<int>(SocketLabel(dut)));
    return BBMgr_QualcommMPF_21::PartitionCheck(dut, partition, bad);
}

BB_SCHEME_REGISTER(316, "QMP v2.1 with Max Bad Blocks", BBMgr_QualcommMPF_21_MaxBB, BBMgr_QualcommMPF_21_MaxBB);
