// Scheme 129: the generic multiple-partition layout with the controller's mark pattern.
#include "mpf/BBMgr_NFC_ECC_Multiple_Parition.h"

#include "support/SchemeSupport.h"

namespace {

// The generic layout's bus-width refusal, raised where it raises its own.
const u16 LINE_BUS_WIDTH = 253;

// 64 codes: marks at spare units 0 and 53 ended at 54 on x8, at words 0 and 5 ended at 6 on x16.
const PARTITION_MARKS kMarks =
    MarksFixed(64, {{0, 53}, 2, 54}, {{0, 5}, 2, 6}, PARTITION_MARKS::OFFER_ALWAYS, LINE_BUS_WIDTH);

} // namespace

BadBlockMgr* BBMgr_NFC_ECC_Multiple_Parition::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_ARGS(p), 0);
}

BBMgr_NFC_ECC_Multiple_Parition::BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS, kMarks)
{
}

int BBMgr_NFC_ECC_Multiple_Parition::FillBadBlocksWithZeros()
{
    return 1;
}

BB_SCHEME_REGISTER(129, "NFC MPF", BBMgr_NFC_ECC_Multiple_Parition, BBMgr_NFC_ECC_Multiple_Parition);
