// The standard NAND algorithm: socket failure recording and the small members the device
// operations share (the failure address word, the die test, the streaming query, the erase
// and protection entry points, bad-block helpers, the on-chip ECC query).
#include "StdNand.h"

#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "platform/cpu.h"
#include "platform/ose.h"

namespace {

const char kSrcFile[] = "StdNandFail.cpp";

const u8 DUT_BITS = 0x0F;
const u32 FLAGS3_BBMARK_PAGE_BITS[] = {FLAGS3_MARK_PAGE_0, FLAGS3_MARK_PAGE_LAST_BUT_ONE, FLAGS3_MARK_PAGE_LAST,
                                      FLAGS3_MARK_PAGE_1};
const int DEFAULT_BBMARK_PAGES = 2;

} // namespace

// Every operation that finds misbehaving sockets reports them here: the failure is recorded
// with the services, handed to the host (which keeps those sockets out of the rest of the
// job) and the caller learns whether anything is left to go on with.
bool StdNand::MisCompare(DEV_OP_E op, u8 mask, u32 address, u16 data)
{
    // Engine results carry copies of the DUT bits above bit 3; only bits 0-3 name sockets,
    // and the host is never handed anything else.
    mask &= DUT_BITS;
    if (mask == 0)
        return m_PausedDutMask != 0;
    theLM_Phapi.SocketFailStatusSet(op, mask, address);
    bool left = m_FlashProgAPI_p->SocketFailReport(op, mask, address, data);
    // Paused sockets come back after the narrowed section, so the operation goes on.
    if (m_PausedDutMask != 0)
        return true;
    return left;
}

u32 StdNand::DeviceAddrCompute(u32 block, u32 page) { return page | block << 12; }

bool StdNand::CheckDieExist(u32 die, u32* dieOfDut)
{
    if ((m_DevParms_p->DevFlags3 & FLAGS3_DIES_FIELD) == 0 || !dieOfDut)
        return true;
    for (int n = 0; n < NUM_DUTS; ++n)
        if (dieOfDut[n] == die)
            return true;
    return false;
}

bool StdNand::IsSupported(ALG_SUPPORT_QUERY_E query, void** out)
{
    if (out)
        *out = nullptr;
    switch (query) {
    case ALG_SUPPORT_IMAGE_PAGING:
        return true;
    case ALG_SUPPORT_TL:
        if (!m_nand_api_p)
            m_FlashProgAPI_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, nullptr);
        return m_nand_api_p->IsTLSupported() && !bDisable_TL;
    default:
        return false;
    }
}

int StdNand::Erase()
{
    SwitchToDie(0, nullptr);
    if ((m_DevParms_p->DevFlags3 & FLAGS3_ERASE_USING_BBM) || (m_bb_mgr_p && m_bb_mgr_p->NeedBBMStyleErase()))
        return EraseUsingBBM();
    return EraseFullDevice();
}

int StdNand::Protect()
{
    ose::dbgprintf("StdNand::Protect()\n");
    SwitchToDie(0, nullptr);
    return 0;
}

int StdNand::VerifySecProt()
{
    SwitchToDie(0, nullptr);
    return 0;
}

int StdNand::ReadSecProt()
{
    SwitchToDie(0, nullptr);
    return 0;
}

int StdNand::GetBBMarkPages(int)
{
    // One mark page per flag set; without any flag the first two pages carry the mark.
    int n = 0;
    for (u32 bit : FLAGS3_BBMARK_PAGE_BITS)
        if (m_DevParms_p->DevFlags3 & bit)
            ++n;
    return n ? n : DEFAULT_BBMARK_PAGES;
}

bool StdNand::IsBlockBad(u32 dut, u32 block)
{
    if (block >= m_DevBlocks)
        m_FlashProgAPI_p->ExceptionRaise(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: nBlockNum<m_DevBlocks");
    if (!m_PrimaryBadBlockInfo_p || dut >= NUM_DUTS)
        return false;
    return (m_PrimaryBadBlockInfo_p[block] >> dut) & 1;
}

// The blocks the scheme wants marked bad count as bad from power-up on, in every socket that
// is still in the job.
void StdNand::AddNewBadBlocksToTable(u8* bbInfo)
{
    // List 1: the count of each DUT; list 2: each DUT's list of device blocks.
    const s32* counts = reinterpret_cast<const s32*>(m_MarkBadList1_p);
    u32* const* lists = reinterpret_cast<u32* const*>(m_MarkBadList2_p);
    if (!bbInfo || !counts || !lists)
        return;
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();
    for (int d = 0; d < NUM_DUTS; ++d) {
        if (!(active & (1u << d)) || !lists[d])
            continue;
        for (s32 i = 0; i < counts[d]; ++i) {
            const u32 b = lists[d][i];
            // A scheme's block past the device has no entry in the table.
            if (b < m_DevBlocks)
                bbInfo[b] = static_cast<u8>(bbInfo[b] | (1u << d));
        }
    }
}

u8 StdNand::QueryExpOnChipECCState(int block)
{
    u8 state = m_bb_mgr_p ? static_cast<u8>(m_bb_mgr_p->QueryExpOnChipECCState(block)) : 0;
    if (m_HardwareECC)
        state |= 0x0F;
    return state;
}

int StdNand::GetSocketEnumFromWord(u16 socket) { return socket <= 4 ? socket : 0; }

void StdNand::PageProgramGang(u8* data, u32 words)
{
    if (m_DataWidth == 8) {
        const bool mask = (m_DevParms_p->DevFlags1 & FLAGS1_MASK_PAGE_WRITE) != 0;
        const u32 state = mask ? platform::InterruptsMask() : 0;
        m_nand_api_p->DataWriteBuff8(data, words);
        if (mask)
            platform::InterruptsRestore(state);
    } else {
        m_nand_api_p->DataWriteBuff16(reinterpret_cast<const u16*>(data), words);
    }
}
