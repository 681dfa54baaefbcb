// Scheme 298: v2.1 partitions with bad-block limit areas.
#include "mpf/BBMgr_QMP_v21_En_with_BB_Limitation.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_QMP_v21_En_with_BB_Limitation.cpp";

const PARTITION_VARIANT kQmpV21BBLimit = QualcommMPF21Variant(
    "BBMgr_QMP_v21_En_with_BB_Limitation", "Not enough blocks in partition %d on DUT%d \n", kSrcFile, __LINE__);

} // namespace

BadBlockMgr* BBMgr_QMP_v21_En_with_BB_Limitation::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_QMP_v21_En_with_BB_Limitation(BB_SCHEME_ARGS(p), 0);
}

BBMgr_QMP_v21_En_with_BB_Limitation::BBMgr_QMP_v21_En_with_BB_Limitation(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS, kQmpV21BBLimit)
{
    for (u32 i = 0; i < BBL_AREAS; i++) {
        m_BBLStart[i] = m_BBLEnd[i] = m_BBLMaxBB[i] = BB_NO_BLOCK;
        m_BBLSize[i] = 0;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            m_BBLBadBlocks[d][i] = 0;
    }
}

void BBMgr_QMP_v21_En_with_BB_Limitation::Initialize()
{
    BadBlockMgr::Initialize();
    LimitAreasRead();
    PartitionsInitialize();
}

void BBMgr_QMP_v21_En_with_BB_Limitation::LimitAreasRead()
{
    for (u32 i = 0; i < BBL_AREAS; i++) {
        char name[64];
        const unsigned number = i + 1;
        m_BBLStart[i] = m_BBLEnd[i] = m_BBLMaxBB[i] = BB_NO_BLOCK;
        std::snprintf(name, sizeof name, "BBL Partition %u Start", number);
        m_api_p->SFValueGet(name, &m_BBLStart[i]);
        std::snprintf(name, sizeof name, "BBL Partition %u End", number);
        m_api_p->SFValueGet(name, &m_BBLEnd[i]);
        std::snprintf(name, sizeof name, "BBL Partition %u Maximum Num of BB Allowed", number);
        m_api_p->SFValueGet(name, &m_BBLMaxBB[i]);
        m_BBLSize[i] = m_BBLEnd[i] - m_BBLStart[i] + 1;
        // An area only counts bad blocks: an End at the device's block count indexes nothing.
        if (m_BBLEnd[i] > m_dev_blocks && m_BBLEnd[i] != BB_NO_BLOCK)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "BBL Partition End Address exceeds device size.");
    }
}

bool BBMgr_QMP_v21_En_with_BB_Limitation::PartitionDutMapped(u32 dut)
{
    // The DUT's map is built again: so are its area counts.
    for (u32 i = 0; i < BBL_AREAS; i++)
        m_BBLBadBlocks[dut][i] = 0;
    return true;
}

bool BBMgr_QMP_v21_En_with_BB_Limitation::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    bool socketsLeft = true;
    // Area j is the limit of partition j while that partition is in use.
    if (partition < BBL_AREAS) {
        const u32 areaBad = ListedBadBlocksCount(dut, m_BBLStart[partition], m_BBLEnd[partition]);
        m_BBLBadBlocks[dut][partition] = areaBad;
        if (areaBad > m_BBLMaxBB[partition] &&
            !SocketReject(dut, REJECT_EACH, 0,
                          "Actual numbers of BB are over max number of BB allowed in the Special Area  %d on DUT%d \n",
                          static_cast<int>(partition + 1), static_cast<int>(SocketLabel(dut))))
            socketsLeft = false;
    }
    if (!BBMgr_QualcommMPF_21::PartitionCheck(dut, partition, bad))
        socketsLeft = false;
    return socketsLeft;
}

BB_SCHEME_REGISTER(298, "QMP v21 En with BB Limitation", BBMgr_QMP_v21_En_with_BB_Limitation,
                   BBMgr_QMP_v21_En_with_BB_Limitation);
