// Scheme 149: SMP partitions with a boot partition programmed from the image.
#include "skip/BBMgr_SkipMPF_No_OMAP.h"

#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_SkipMPF_No_OMAP.cpp";

const u16 LINE_MISSING_COUNT = 221;
const u16 LINE_MISSING_START = 227;
const u16 LINE_MISSING_END = 228;
const u16 LINE_MISSING_LENGTH = 229;
const u16 LINE_END_PAST_DEVICE = 250;
const u16 LINE_ASSERT_END = 407;
const u16 LINE_ASSERT_START = 408;

// Only the tails above the boot partition deselected. The boot partition's tail stays
// selected, so a place never leaves its partition: it would take a block the next one holds.
const PARTITION_VARIANT kSkipMPFNoOMAP = BBMgr_SkipMPF::SmpVariant(
    "BBMgr_SkipMPF_No_OMAP", kSrcFile, PARTITION_VARIANT::SELECT_TAILS_ABOVE_FIRST, true,
    {LINE_MISSING_COUNT, 0, 0, 0, LINE_MISSING_START, LINE_MISSING_END, LINE_MISSING_LENGTH, LINE_END_PAST_DEVICE, 0,
     0, LINE_ASSERT_END, LINE_ASSERT_START});

} // namespace

BadBlockMgr* BBMgr_SkipMPF_No_OMAP::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_SkipMPF_No_OMAP(BB_SCHEME_ARGS(p), 0);
}

BBMgr_SkipMPF_No_OMAP::BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_ARGS, kSkipMPFNoOMAP)
{
}

BBMgr_SkipMPF_No_OMAP::BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant)
    : BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS, variant, SMP_BOOT_MAX_PARTITIONS)
{
}

void BBMgr_SkipMPF_No_OMAP::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionSettingsRead();
    SelectionSet();
    BlockMapsAlloc(m_BlockMap_p, __LINE__, kSrcFile);
}

bool BBMgr_SkipMPF_No_OMAP::HasSpecialBBmark()
{
    return false;
}

u16* BBMgr_SkipMPF_No_OMAP::GetSpecialBBmark()
{
    return nullptr;
}

BB_SCHEME_REGISTER(149, "Skip with Partition style", BBMgr_SkipMPF_No_OMAP, BBMgr_SkipMPF_No_OMAP);
