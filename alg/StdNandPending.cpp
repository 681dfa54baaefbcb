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

bool StdNand::IDCheckNoDieSwitch(char*)
{
    NotSupported(__LINE__, kSrcFile);
    return false;
}

void StdNand::SetUpPrePowerUp()
{
    NotSupported(__LINE__, kSrcFile);
}

void StdNand::SetUpPostPowerUp()
{
    NotSupported(__LINE__, kSrcFile);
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

void StdNand::PreProgVeriBlocksFlagRestore()
{
    NotSupported(__LINE__, kSrcFile);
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

int StdNand::GetRealBBMarkPage(int, int)
{
    NotSupported(__LINE__, kSrcFile);
    return 0;
}

void StdNand::PowerUp()
{
    NotSupported(__LINE__, kSrcFile);
}

void StdNand::PowerDown()
{
    NotSupported(__LINE__, kSrcFile);
}

int StdNand::IDCheck()
{
    NotSupported(__LINE__, kSrcFile);
    return 0;
}

int StdNand::BlankCheck()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_BLANK_FAIL;
}


// Stands in until power up is written: the engine takes its parameters at initialisation.
void StdNand::InitAPIParams(NAND_API_PARMS* p)
{
    std::memset(p, 0, sizeof *p);
    p->PageSize = m_MainWords + m_SpareWords;
    p->NumAddrBytes = m_AleStyle == 0 ? 3 : (m_AleStyle == 1 || m_AleStyle == 2 || m_AleStyle == 4) ? 4 : 5;
    p->DataWidth = m_DataWidth;
    p->WaitStates = m_EngineWaitStates;
    p->TwoByteReadCmd = (m_DevParms_p->DevFlags1 & 0x11) != 0;
    p->uSdelayBusyPoll = m_uSdelayBusyPoll;
    if (m_AleStyle > 7)
        m_FlashProgAPI_p->ExceptionRaise(552, __LINE__, kSrcFile, "m_AleStyle invalid");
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
