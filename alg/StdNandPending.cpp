// Operations of the standard NAND algorithm whose own source file is not written yet. Each
// raises error 33 (not supported) until its area's file takes it over; delete it here then.
#include "StdNand.h"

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

int StdNand::VerifySecProt()
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}

int StdNand::Read(ImagePageInfo&)
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}

bool StdNand::IsSupported(ALG_SUPPORT_QUERY_E, void**)
{
    NotSupported(__LINE__, kSrcFile);
    return false;
}

int StdNand::ReadSecProt()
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

int StdNand::BlockNumTranslate(u32, u32*, u32*, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return 0;
}

bool StdNand::MisCompare(DEV_OP_E, u8, u32, u16)
{
    NotSupported(__LINE__, kSrcFile);
    return false;
}

bool StdNand::CheckDieExist(u32, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return false;
}

bool StdNand::SwitchToDie(u32, u32*)
{
    NotSupported(__LINE__, kSrcFile);
    return false;
}

int StdNand::GetBBMarkPages(int)
{
    NotSupported(__LINE__, kSrcFile);
    return 0;
}

int StdNand::GetRealBBMarkPage(int, int)
{
    NotSupported(__LINE__, kSrcFile);
    return 0;
}

void StdNand::Initialize()
{
    NotSupported(__LINE__, kSrcFile);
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

int StdNand::Erase()
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_ERASE_FAIL;
}

int StdNand::Protect()
{
    NotSupported(__LINE__, kSrcFile);
    return 2;
}
