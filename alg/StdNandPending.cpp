// Operations of the standard NAND algorithm whose own source file is not written yet. Each
// raises error 33 (not supported) until its area's file takes it over; delete it here then.
#include "StdNand.h"

#include "LM_Phapi.h"

#include "NANDHardwareAPI.h"

#include <cstring>

namespace {
const char kSrcFile[] = "StdNandPending.cpp";
}

int StdNand::Read(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}

int StdNand::EraseBlock(u32, u32*, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_ERASE_FAIL;
}

// Every power up ends with this; until pre-programming is written it puts back the blocks
// that an earlier pre-programming took out of the program selection, as that code will.
void StdNand::PreProgVeriBlocksFlagRestore()
{
    if (!m_bb_mgr_p || !m_PreProgBlocks_p)
        return;
    const u32 count = m_bb_mgr_p->GetNumBlocksPreProg();
    for (u32 i = 0; i < count; ++i) {
        u32 phys[NUM_DUTS];
        const u32 blk = m_bb_mgr_p->GetPreProgBlock(i, phys);
        if (blk < m_ImgBlocks && m_PreProgBlocks_p[i] != 0) {
            m_FlashProgAPI_p->SectorSelectSet(1, blk, true);
            m_PreProgBlocks_p[i] = 0;
        }
    }
}

int StdNand::BlankCheckOTP()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_BLANK_FAIL;
}

int StdNand::ProgramOTP(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}

int StdNand::VerifyOTP(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_VERIFY_FAIL;
}

int StdNand::ReadOTP(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_READ_FAIL;
}

int StdNand::BlankCheck()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_BLANK_FAIL;
}


AlgorithmTypes::OP_RESULT_E StdNand::EraseFullDevice()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_ERASE_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::EraseUsingBBM()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_ERASE_FAIL;
}

// Until pre-programming is written, only schemes without pre-program blocks are served.
AlgorithmTypes::OP_RESULT_E StdNand::PreProgVeriBlocks()
{
    if (m_bb_mgr_p->GetNumBlocksPreProg() > 0)
        NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_OK;
}

void StdNand::WriteNewBadBlocks()
{
    NotSupported(__LINE__, kSrcFile);
}

void StdNand::FillBadBlock()
{
    NotSupported(__LINE__, kSrcFile);
}

void StdNand::MarkBadBlock()
{
    NotSupported(__LINE__, kSrcFile);
}

AlgorithmTypes::OP_RESULT_E StdNand::PV_TL(ImagePageInfo&, DEV_OP_E)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}

// Which sockets take part in a page, from the presence of the scheme's page buffers.
u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const u8** data)
{
    if (mode == BadBlockMgr::DATA_MODE_GANG)
        return data[0] ? 0xFF : 0;
    int present = 0;
    for (int n = 0; n < NUM_DUTS; ++n)
        present += data[n] ? 1 : 0;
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

u32 StdNand::uLastExaminedBlock = 0;

// Marks the block's all-0xFF pages in the free-page tables, once per block.
int StdNand::CheckBlockFreePages(ImagePageInfo& info, u32 block)
{
    u32& lastExamined = uLastExaminedBlock;
    if (lastExamined > block) {
        ++lastExamined;
        return 1;
    }
    lastExamined = block;
    if (!m_SkipFreePages && !m_SkipLastFreeSpace)
        return 1;
    // The tables hold the image's blocks only.
    if (block >= m_ImgBlocks || !m_pPageFreeStatus || !m_pBlockLastFreeSpaceBgnPage)
        return 1;
    const u32 wordBytes = m_DataWidth / 8;
    for (u32 p = 0; p < m_PagesPerBlock; ++p) {
        u32 w = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
        if (w > m_PageWords)
            w = m_PageWords;
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[NUM_DUTS] = {};
        m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
        if (mode != BadBlockMgr::DATA_MODE_GANG || !data[0])
            continue;
        const u16 bytes = static_cast<u16>(w * wordBytes);
        bool free = true;
        for (u32 i = 0; i < bytes && free; ++i)
            free = data[0][i] == 0xFF;
        if (free) {
            const u32 bit = block * m_PagesPerBlock + p;
            m_pPageFreeStatus[bit / 8] = static_cast<u8>(m_pPageFreeStatus[bit / 8] | (1u << (bit % 8)));
        }
    }
    if (m_SkipLastFreeSpace) {
        for (u32 p = m_PagesPerBlock; p-- > 0;) {
            const u32 bit = block * m_PagesPerBlock + p;
            if (!((m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1))
                break;
            m_pBlockLastFreeSpaceBgnPage[block] = static_cast<u16>(p);
        }
    }
    return 1;
}
