// Scheme 243: partition groups written in place, in pairs and with a skip.
#include "mpf/BBMgr_MBBS_MPF.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_MBBS_MPF.cpp";
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

const PARTITION_VARIANT kVariant = MbbsVariant("BBMgr_MBBS_MPF", kSrcFile, __LINE__);

const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_PER_SPARE_BYTE, 0, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

const char kBoundaryName[] = "ALG_MBBS: BBS %d partition";

} // namespace

BadBlockMgr* BBMgr_MBBS_MPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MBBS_MPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MBBS_MPF::BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_MBBS_MPF(BB_SCHEME_CTOR_ARGS, kVariant, kMarks) {}

BBMgr_MBBS_MPF::BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const PARTITION_MARKS& marks)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, variant, marks)
{
    m_BBSPartition[0] = 0;
    m_BBSPartition[1] = 1;
}

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() {}

void BBMgr_MBBS_MPF::PartitionSettingsRead()
{
    MbbsPartitionsRead();
    for (u32 b = 0; b < 2; b++) {
        BoundaryRead(b);
        m_api_p->SectorSelectCommit();
    }
}

void BBMgr_MBBS_MPF::MbbsPartitionsRead()
{
    const PARTITION_VARIANT& v = *m_variant_p;
    const char* file = v.file;
    const u32 devBlocks = m_dev_blocks;
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++) {
        char startName[48], lengthName[48], sizeName[48];
        std::snprintf(startName, sizeof startName, v.startName, static_cast<int>(i));
        std::snprintf(lengthName, sizeof lengthName, v.lengthName, static_cast<int>(i));
        std::snprintf(sizeName, sizeof sizeName, v.endName, static_cast<int>(i));
        u32 start = kNoBlock, length = kNoBlock, size = kNoBlock;
        const bool haveStart = m_api_p->SFValueGet(startName, &start);
        const bool haveLength = m_api_p->SFValueGet(lengthName, &length);
        const bool haveSize = m_api_p->SFValueGet(sizeName, &size);
        if (!(haveStart && haveLength && haveSize)) {
            m_dwPartitionStart[i] = m_dwPartitionEnd[i] = m_dwPartitionLength[i] = m_dwPartitionSize[i] = kNoBlock;
            continue;
        }
        if (size < length)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, file, "Partition size too small for data.");
        if (i > 0 && IsPartitionUsed(i - 1) &&
            static_cast<u64>(start) < static_cast<u64>(m_dwPartitionStart[i - 1]) + m_dwPartitionSize[i - 1])
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, file, "Partition overlap.");
        // A partition lies on the device; the gaps are measured from the partition below, so a
        // used one above an unused one would have its data deselected.
        if (start >= devBlocks || (i > 0 && !IsPartitionUsed(i - 1)))
            SettingRefuse(m_api_p, startName, __LINE__, file);
        if (static_cast<u64>(start) + size > devBlocks)
            SettingRefuse(m_api_p, sizeName, __LINE__, file);
        m_dwPartitionStart[i] = start;
        m_dwPartitionLength[i] = length;
        m_dwPartitionSize[i] = size;
        m_dwPartitionEnd[i] = start + size - 1;
    }
    PartitionRules::LayoutCheck(*this, v, Tables());
}

bool BBMgr_MBBS_MPF::BoundaryRead(u32 b)
{
    char name[40];
    std::snprintf(name, sizeof name, kBoundaryName, static_cast<int>(b));
    u32 value = m_BBSPartition[b];
    if (!m_api_p->SFValueGet(name, &value))
        return false;
    if (value >= MPF_MAX_PARTITIONS)
        SettingRefuse(m_api_p, name, __LINE__, m_variant_p->file);
    m_BBSPartition[b] = value;
    return true;
}

u32 BBMgr_MBBS_MPF::SkipGroupFirst() const
{
    // A second boundary below the first leaves the pair group empty; no partition belongs to
    // two groups.
    const u32 last = m_BBSPartition[1] > m_BBSPartition[0] ? m_BBSPartition[1] : m_BBSPartition[0];
    return last + 1;
}

bool BBMgr_MBBS_MPF::PartitionSkipped(u32 partition)
{
    return partition >= SkipGroupFirst();
}

bool BBMgr_MBBS_MPF::PartitionCheck(u32 dut, u32 partition, u32 bad)
{
    return PartitionRules::ShortCheck(*this, *m_variant_p, Tables(), dut, partition, bad);
}

void BBMgr_MBBS_MPF::Unmap(u32 dut, u32 partition)
{
    for (u32 b = m_dwPartitionStart[partition]; b <= m_dwPartitionEnd[partition] && b < m_dev_blocks; b++)
        m_BlockMap_p[dut][b] = kNoBlock;
}

bool BBMgr_MBBS_MPF::MapBlocks_Branch1(u32 dut, bool socketsLeft)
{
    return InPlaceGroupsCheck(dut, 0, m_BBSPartition[0], 0, socketsLeft);
}

bool BBMgr_MBBS_MPF::InPlaceGroupsCheck(u32 dut, u32 first, u32 last, u32 group, bool socketsLeft)
{
    bool ended = false;
    for (u32 i = first; i <= last && i < MPF_MAX_PARTITIONS; i++) {
        if (!IsPartitionUsed(i) || m_dwPartitionStart[i] > m_dwPartitionEnd[i])
            continue;
        if (ended) {
            Unmap(dut, i);
            continue;
        }
        // The shared walk has written the group's blocks in place; bad ones are left out.
        const u32 end = m_dwPartitionEnd[i];
        const u64 step = group ? group : m_dwPartitionSize[i];
        for (u64 b = m_dwPartitionStart[i]; b <= end && !ended; b += step) {
            const u32 from = static_cast<u32>(b), to = b + step - 1 < end ? static_cast<u32>(b + step - 1) : end;
            if (ListedBadBlocksCount(dut, from, to) != to - from + 1)
                continue;
            ended = true;
            if (!SocketReject(dut, REJECT_EACH, 0, m_variant_p->shortFormat, static_cast<int>(i),
                              static_cast<int>(SocketLabel(dut))))
                socketsLeft = false;
        }
    }
    return socketsLeft;
}

bool BBMgr_MBBS_MPF::MapBlocks_Branch2(u32 dut, bool socketsLeft)
{
    bool ended = false;
    for (u32 i = m_BBSPartition[0] + 1; i <= m_BBSPartition[1] && i < MPF_MAX_PARTITIONS; i++) {
        if (!IsPartitionUsed(i) || m_dwPartitionStart[i] > m_dwPartitionEnd[i])
            continue;
        if (ended) {
            Unmap(dut, i);
            continue;
        }
        const u32 end = m_dwPartitionEnd[i];
        u32 goodPairs = 0;
        for (u64 b = m_dwPartitionStart[i]; b <= end; b += 2) {
            // A partition of an odd size ends in a pair of one block.
            const u32 first = static_cast<u32>(b), second = b + 1 <= end ? first + 1 : first;
            if (ListedBadBlocksCount(dut, first, second)) {
                m_BlockMap_p[dut][first] = m_BlockMap_p[dut][second] = kNoBlock;
                continue;
            }
            goodPairs++;
        }
        if (goodPairs == 0) {
            ended = true;
            if (!SocketReject(dut, REJECT_EACH, 0, m_variant_p->shortFormat, static_cast<int>(i),
                              static_cast<int>(SocketLabel(dut))))
                socketsLeft = false;
        }
    }
    return socketsLeft;
}

void BBMgr_MBBS_MPF::MapBlocks()
{
    // The shared walk writes the first two groups in place and skips inside the third; the
    // groups' own rules follow.
    bool socketsLeft = PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            continue;
        socketsLeft = MapBlocks_Branch1(d, socketsLeft);
        socketsLeft = MapBlocks_Branch2(d, socketsLeft);
    }
    m_bMapReportRefused = !socketsLeft;
}

BB_SCHEME_REGISTER(243, "Multi bad block scheme multi partition style", BBMgr_MBBS_MPF, BBMgr_MBBS_MPF);
