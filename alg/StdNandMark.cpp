// The standard NAND algorithm: the blocks a scheme declares bad get their mark on the device,
// factory bad blocks are filled with zeros or marked on every page, and the rule by which the
// page loops learn from a scheme's page data which sockets take part in a page.
#include "StdNand.h"
#include "StdNandBlockWalk.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstring>

namespace {

const char kSrcFile[] = "StdNandMark.cpp";

const u8 CMD_PROGRAM = 0x80;
const u8 CMD_PROGRAM_CONFIRM = 0x10;
const u8 CMD_ERASE = 0x60;
const u8 CMD_ERASE_CONFIRM = 0xD0;

const u32 COMMAND_IDLE_LOOPS = 10;
const u32 FILL_ERASE_IDLE_LOOPS = 100;
const int SOCKET_ACTIVE = 1;
const int ZERO_FILL_PAGES = 2;

const u32 LARGE_PAGE_MAIN_WORDS = 0x800;
// The mark of every page of a bad block: byte 5 of each 16-byte quarter of the spare area.
const u32 EVERY_PAGE_MARK_BYTES[] = {0x805, 0x815, 0x825, 0x835};

} // namespace

using stdnand_walk::CommandCycle;
using stdnand_walk::DieBlocks;
using stdnand_walk::DieCount;

void StdNand::WriteNewBadBlocks()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    ose::dbgprintf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
    if (ResetDevice() != 0)
        api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Unknown error calling ResetDie");
    if (!m_BlankPage_p)
        MemoryRefuse(api, "m_BlankPage_p", __LINE__, kSrcFile);

    // List 1: each DUT's count; list 2: each DUT's list of device blocks.
    const s32* counts = reinterpret_cast<const s32*>(m_MarkBadList1_p);
    u32* const* lists = reinterpret_cast<u32* const*>(m_MarkBadList2_p);
    // A mark page past the block would land in the next block.
    const u32 pages = m_MarkBadCount < m_PagesPerBlock ? m_MarkBadCount : m_PagesPerBlock;
    const u32 dies = DieCount(m_DevParms_p);
    const int polls = static_cast<int>(m_DevParms_p->ProgPolls);
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();

    for (int d = 0; d < NUM_DUTS && counts && lists; ++d) {
        if (!(active & (1u << d)) || !lists[d])
            continue;
        for (s32 k = 0; k < counts[d]; ++k) {
            // A socket that left the job meanwhile gets no further marks.
            if (!(theLM_Phapi.ActiveDUTMaskGet() & (1u << d)))
                break;
            const u32 blk = lists[d][k];
            if (blk == BadBlockMgr::BB_NO_BLOCK)
                continue; // no place on this socket
            if (blk >= m_DevBlocks) {
                // Never put on the bus: the socket fails alone and the others go on.
                if (!MisCompare(DEV_OP_PROGRAM, static_cast<u8>(1u << d), DeviceAddrCompute(blk, 0), 0))
                    break;
                continue;
            }
            // Bad at the factory in this socket: it carries its mark already.
            if (m_BadBlockInfoCopy_p && (m_BadBlockInfoCopy_p[blk] & (1u << d)))
                continue;
            ose::dbgprintf("DUT%d-%d, ", d, static_cast<int>(blk));
            u32 dieBlock[NUM_DUTS], dieOfDut[NUM_DUTS];
            BlockNumTranslate(blk, nullptr, dieBlock, dieOfDut);
            for (u32 e = 0; e < dies; ++e) {
                if (!CheckDieExist(e, dieOfDut) || !SwitchToDie(e, dieOfDut))
                    continue;
                for (u32 p = 0; p < pages; ++p) {
                    bool wasOn[NUM_DUTS];
                    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
                    DisableAllDutsExcept(d, wasOn);
                    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
                    if (BlkAddSet(CMD_PROGRAM, false, blk, dieBlock, p, polls, false) == 0) {
                        PageProgramGang(m_BlankPage_p, m_PageWords);
                        CommandCycle(m_nand_api_p, CMD_PROGRAM_CONFIRM);
                        platform::IdleLoop(COMMAND_IDLE_LOOPS);
                        BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(blk, p), true);
                    }
                    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
                    for (int n = 0; n < NUM_DUTS; ++n)
                        if (wasOn[n])
                            api->SocketStateSet(SOCKET_ACTIVE,
                                                static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(n + 1))));
                    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
                }
            }
        }
    }
    ose::dbgprintf("\n");
    if (ResetDevice() != 0)
        api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Unknown error calling ResetDie");
}

// The device's blocks that are bad in some socket, die by die, each with its block number
// within its die; the walk selects each die as it reaches it.
class BadBlockWalk {
public:
    explicit BadBlockWalk(StdNand& alg) : m_alg(alg), m_dies(DieCount(alg.GetDevParms())) {}

    bool Next(u32* block, u32 dieBlock[StdNand::NUM_DUTS])
    {
        if (!m_alg.m_PrimaryBadBlockInfo_p)
            return false;
        for (;;) {
            while (m_inDie && m_block <= m_last) {
                const u32 b = m_block++;
                if (m_alg.m_PrimaryBadBlockInfo_p[b] == 0)
                    continue;
                *block = b;
                m_alg.BlockNumTranslate(b, nullptr, dieBlock, nullptr);
                return true;
            }
            if (m_die >= m_dies)
                return false;
            m_alg.SwitchToDie(m_die, nullptr);
            m_inDie = DieBlocks(m_alg.m_DieInfo_p, m_die, m_alg.m_DevBlocks, &m_block, &m_last);
            ++m_die;
        }
    }

private:
    StdNand& m_alg;
    const u32 m_dies;
    u32 m_die = 0;
    u32 m_block = 0;
    u32 m_last = 0;
    bool m_inDie = false;
};

void StdNand::FillBadBlock()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    u8* zero = static_cast<u8*>(HostMemAlloc(api, m_PageBytes, "the zero page", __LINE__, kSrcFile));
    std::memset(zero, 0x00, m_PageBytes);

    BadBlockWalk walk(*this);
    u32 b, dieBlock[NUM_DUTS];
    while (walk.Next(&b, dieBlock)) {
        if (m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros() == 1) {
            BlkAddSet(CMD_ERASE, false, b, dieBlock, 0, static_cast<int>(m_read_timeout), true);
            CommandCycle(m_nand_api_p, CMD_ERASE_CONFIRM);
            platform::IdleLoop(FILL_ERASE_IDLE_LOOPS);
        }
        for (int i = 0; i < NUM_DUTS; ++i) {
            if (!IsBlockBad(static_cast<u32>(i), b))
                continue;
            for (int page = 0; page < ZERO_FILL_PAGES; ++page) {
                PageProgramDut(i, b, dieBlock, page, zero, m_PageWords);
                m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
                m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
            }
        }
    }
    api->MemFree(zero);
}

void StdNand::MarkBadBlock()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    if (m_MainWords != LARGE_PAGE_MAIN_WORDS)
        api->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "MarkBadBlock() can only run with large page device!");
    u8* mark = static_cast<u8*>(HostMemAlloc(api, m_PageBytes, "the mark page", __LINE__, kSrcFile));
    std::memset(mark, 0xFF, m_PageBytes);
    for (u32 at : EVERY_PAGE_MARK_BYTES)
        if (at < m_PageBytes)
            mark[at] = 0x00;

    BadBlockWalk walk(*this);
    u32 b, dieBlock[NUM_DUTS];
    while (walk.Next(&b, dieBlock)) {
        for (int i = 0; i < NUM_DUTS; ++i) {
            if (!IsBlockBad(static_cast<u32>(i), b))
                continue;
            for (u32 p = 0; p < m_PagesPerBlock; ++p)
                PageProgramDut(i, b, dieBlock, static_cast<int>(p), mark, m_PageWords);
            m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
        }
    }
    api->MemFree(mark);
    ResetDevice();
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
}

u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const u8** data)
{
    if (mode == BadBlockMgr::DATA_MODE_GANG)
        return data[0] ? 0xFF : 0;
    int present = 0;
    for (int n = 0; n < NUM_DUTS; ++n)
        if (data[n])
            ++present;
    if (present == 0)
        return 0;
    if (present == NUM_DUTS)
        return 0xFF;
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();
    u16 m = active;
    for (int n = 0; n < NUM_DUTS; ++n)
        if ((active & (1u << n)) && !data[n])
            m = static_cast<u16>(m & ~(1u << n));
    return (m & 0xFF) == (active & 0xFF) ? 0xFF : static_cast<u8>(m);
}
