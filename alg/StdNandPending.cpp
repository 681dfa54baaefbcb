// Operations of the standard NAND algorithm whose own source file is not written yet. Each
// raises error 33 (not supported) until its area's file takes it over; delete it here then.
#include "StdNand.h"

#include "NANDHardwareAPI.h"

#include <cstring>

namespace {
const char kSrcFile[] = "StdNandPending.cpp";
}

int StdNand::Program(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}

int StdNand::Verify(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}

int StdNand::Read(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}

AlgorithmTypes::OP_RESULT_E StdNand::ProgStatusCheck()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::GetProgResult(u32, u32*, u32)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}

int StdNand::EraseBlock(u32, u32*, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_ERASE_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::ProgramBlock_Std(ImagePageInfo&, u32, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::ProgramBlock_SM(ImagePageInfo&, u32, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::VerifyBlock_Std(ImagePageInfo&, u32, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_VERIFY_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::VerifyBlock_SM(ImagePageInfo&, u32, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_VERIFY_FAIL;
}

AlgorithmTypes::OP_RESULT_E StdNand::PreProgVeriBlocks()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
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
