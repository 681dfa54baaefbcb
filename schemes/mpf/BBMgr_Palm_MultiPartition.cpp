// Scheme 93: boot code, tokens and OS image partitions with two reserve areas.
#include "mpf/BBMgr_Palm_MultiPartition.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_Palm_MultiPartition.cpp";

const char kBootMaxName[] = "PMP: BootCode Parition MaxBB";
const char kTokensMaxName[] = "PMP: Tokens Parition MaxBB";
const char kTokensStartName[] = "PMP: Tokens Parition Physical Block starts";
const char kOsStartName[] = "PMP: OS Image Parition Physical Block starts";

} // namespace

BadBlockMgr* BBMgr_PalmMP::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_PalmMP(BB_SCHEME_ARGS(p), 0);
}

BBMgr_PalmMP::BBMgr_PalmMP(BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_dwBootCodeMaxBB(0), m_dwTokensMaxBB(0), m_dwTokensPhyStartBlock(0),
      m_dwOSImagePhyStartBlock(0)
{
    ose::dbgprintf("BBMgr_PalmMP: contruct\n");
}

BBMgr_PalmMP::~BBMgr_PalmMP() { ose::dbgprintf("BBMgr_PalmMP: dtor\n"); }

void BBMgr_PalmMP::SettingRead(const char* name, const char* missing, u32* value)
{
    if (!m_api_p->SFValueGet(name, value))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, missing);
}

void BBMgr_PalmMP::Initialize()
{
    BadBlockMgr::Initialize();
    SettingRead(kBootMaxName, "Missed Special Feature 'PMP: BootCode Parition MaxBB'", &m_dwBootCodeMaxBB);
    SettingRead(kTokensMaxName, "Missed Special Feature 'PMP: Tokens Parition MaxBB'", &m_dwTokensMaxBB);
    SettingRead(kTokensStartName, "Missed PMP: Tokens Parition Physical Block starts'", &m_dwTokensPhyStartBlock);
    SettingRead(kOsStartName, "Missed PMP: OS Image Parition Physical Block starts'", &m_dwOSImagePhyStartBlock);

    if (m_dwBootCodeMaxBB > m_dwTokensPhyStartBlock)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
    // Compared as numbers: an OS start at or below the tokens start leaves the tokens no room.
    if (m_dwOSImagePhyStartBlock <= m_dwTokensPhyStartBlock ||
        m_dwTokensMaxBB >= m_dwOSImagePhyStartBlock - m_dwTokensPhyStartBlock)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
    // The OS image needs a block of its own on the device.
    if (m_dwOSImagePhyStartBlock >= m_dev_blocks)
        SettingRefuse(m_api_p, kOsStartName, __LINE__, kSrcFile);

    BlockRangeDeselect(m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB, m_dwTokensPhyStartBlock);
    BlockRangeDeselect(m_dwOSImagePhyStartBlock - m_dwTokensMaxBB, m_dwOSImagePhyStartBlock);
    m_api_p->SectorSelectCommit();

    ose::dbgprintf("BBMgr_PalmMP::Initialize ()\n");
    ose::dbgprintf("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n", static_cast<int>(m_dwBootCodeMaxBB),
                   static_cast<int>(m_dwTokensMaxBB), static_cast<int>(m_dwTokensPhyStartBlock),
                   static_cast<int>(m_dwOSImagePhyStartBlock));
}

bool BBMgr_PalmMP::InReserve(u32 block) const
{
    return (block >= m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB && block < m_dwTokensPhyStartBlock) ||
           (block >= m_dwOSImagePhyStartBlock - m_dwTokensMaxBB && block < m_dwOSImagePhyStartBlock);
}

void BBMgr_PalmMP::BlockNumTranslate(u32 logical, u32* phys)
{
    if (InReserve(logical)) {
        // A reserve block goes, on every DUT, to the last block that no DUT lists as bad.
        u32 top = m_dev_blocks;
        while (top > 0) {
            const u32 b = top - 1;
            bool bad = false;
            for (u32 d = 0; d < BB_MAX_DUTS && !bad; d++)
                bad = ListedBadBlocksCount(d, b, b) != 0;
            if (!bad)
                break;
            top--;
        }
        if (top == 0 || top - 1 < NumBlocksProgGet())
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                    "Too many BadBlocks ERROR: Please use another chip to load!");
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            phys[d] = top - 1;
        return;
    }
    u32 start = 0;
    if (logical >= m_dwOSImagePhyStartBlock)
        start = m_dwOSImagePhyStartBlock;
    else if (logical >= m_dwTokensPhyStartBlock)
        start = m_dwTokensPhyStartBlock;
    SkipRuleApply(logical, phys, start);
    // Pushed past the device on a DUT: that socket fails alone.
    SkipPastEndCheck(logical, phys, __LINE__, kSrcFile);
}

u32 BBMgr_PalmMP::NumBlocksProgGet()
{
    const u64 room = static_cast<u64>(m_dev_blocks) + m_dwTokensMaxBB + m_dwBootCodeMaxBB;
    const u64 n = room > m_blk_bad_max ? room - m_blk_bad_max : 0;
    return n < m_img_blocks ? static_cast<u32>(n) : m_img_blocks;
}

u32 BBMgr_PalmMP::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_PalmMP::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    bool result = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u32 listed = m_bb_table_p[d] ? m_bb_listed[d] : 0;
        bool accepted = true;
        if (listed > m_blk_bad_max) {
            accepted = SocketReject(d, REJECT_EACH, 0, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                                    static_cast<int>(listed), static_cast<int>(SocketLabel(d)),
                                    static_cast<int>(m_blk_bad_max));
        } else {
            const u32 boot = ListedBadBlocksCount(d, 0, m_dwTokensPhyStartBlock);
            const u32 tokens = ListedBadBlocksCount(d, m_dwTokensPhyStartBlock + 1, m_dwOSImagePhyStartBlock);
            if (boot > m_dwBootCodeMaxBB)
                accepted = SocketReject(d, REJECT_EACH, 0,
                                        "There are too many bad blocks#%d in bootcode partition on DUT%d \n",
                                        static_cast<int>(boot), static_cast<int>(d));
            else if (tokens > m_dwTokensMaxBB)
                accepted = SocketReject(d, REJECT_EACH, 0,
                                        "There are too many bad blocks#%d in tokens partition on DUT%d \n",
                                        static_cast<int>(tokens), static_cast<int>(d));
        }
        if (!accepted)
            result = true;
    }
    return result;
}

BB_SCHEME_REGISTER(93, "Palm MultiPartition", BBMgr_Palm_MultiPartition, BBMgr_PalmMP);
