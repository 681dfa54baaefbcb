// Scheme "EMP File System for SDKR2A": the own-loop skip, with a block taken as bad when spare
// bytes 0, 1 and 5 carry a mark, and with the file system's MBBS block (0) and IFBS block (1)
// required good: a socket with either bad is failed.
#include "skip/BBMgr_OwnLoopSkip.h"

#include "support/SchemeSupport.h"

namespace {
const char kSrcFile[] = "BBMgr_EMP_SDKR2A.cpp";
const u32 PATTERN_ENTRIES = 9;
const u32 MBBS_BLOCK = 0;
const u32 IFBS_BLOCK = 1;
const OWN_LOOP_SKIP_VARIANT kVariant = {"BBMgr_EMP_SDKR2A", nullptr, true};
} // namespace

BadBlockMgr* BBMgr_EMP_SDKR2A::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_EMP_SDKR2A(BB_SCHEME_ARGS(p), 0);
}

BBMgr_EMP_SDKR2A::BBMgr_EMP_SDKR2A(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnLoopSkip(BB_SCHEME_CTOR_ARGS, kVariant) {}

void BBMgr_EMP_SDKR2A::Initialize()
{
    BadBlockMgr::Initialize();
    if (m_SpecialBBmark_p)
        return; // built once
    if (m_dev_word_size != 1 && m_dev_word_size != 2)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "device\tdata width specified niether 16\tnor\t8!?");
    // The low byte of spare units 0, 1 and 5, on either bus; the pattern ends at unit 6.
    static const u16 codes[] = {MARK_LOW_BYTE_AND, MARK_LOW_BYTE_AND, MARK_NOT_EXAMINED, MARK_NOT_EXAMINED,
                                MARK_NOT_EXAMINED, MARK_LOW_BYTE_AND, MARK_PATTERN_END};
    u16* pattern = MarkPatternAlloc(PATTERN_ENTRIES, __LINE__, kSrcFile);
    for (u32 i = 0; i < sizeof codes / sizeof codes[0]; i++)
        pattern[i] = codes[i];
    m_SpecialBBmark_p = pattern;
}

bool BBMgr_EMP_SDKR2A::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    // {operation, data, each time}
    static const SOCKET_REJECT kFileSystemBlock = {AlgorithmTypes::DEV_OP_READ, 0, false};
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        for (u32 i = 0; i < m_bb_listed[d]; i++) {
            const u32 b = m_bb_table_p[d][i].bad_blk;
            const char* format = b == MBBS_BLOCK   ? "\tMBBS block of DUT%d\tis bad\n"
                                 : b == IFBS_BLOCK ? "\tIFBS block of DUT%d\tis bad\n"
                                                   : nullptr;
            const int dut = static_cast<int>(SocketLabel(d, LABEL_DUT_NUMBER));
            if (format && !SocketReject(d, kFileSystemBlock, 0, format, dut))
                refused = true;
        }
    }
    return refused;
}

BB_SCHEME_REGISTER(146, "EMP File System for SDKR2A", BBMgr_EMP_SDKR2A, BBMgr_EMP_SDKR2A);
