// Operations of the standard NAND algorithm whose own source file is not written yet. Each
// raises error 33 (not supported) until its area's file takes it over; delete it here then.
#include "StdNand.h"

#include "LM_Phapi.h"

#include "NANDHardwareAPI.h"

#include <cstring>

namespace {
const char kSrcFile[] = "StdNandPending.cpp";
}

AlgorithmTypes::OP_RESULT_E StdNand::PV_TL(ImagePageInfo&, DEV_OP_E)
{
    NotSupported(__LINE__, kSrcFile);
    return OP_RESULT_PROGRAM_FAIL;
}
