// Scheme 86: the sixteen partitions skipped in the XOR-remapped block order.
#include "mpf/BBMgr_BH200_Broadcom.h"

#include "support/SchemeSupport.h"

#include <algorithm>

namespace {

// Runs the partition skip in an XOR-remapped block order and turns the result back into physical
// block numbers. Initialize checks that the remapping is reversible on the device and allocates a
// list buffer per DUT. BadBlocksReadNotify fills these with remapped bad blocks, lends them to
// MapBlocks in place of the DUTs' own lists, then restores those lists and converts the maps.
// Remapped and Physical depend on m_dwStartOffset, which must be set before either is called.
const char kSrcFile[] = "BBMgr_BH200_Broadcom.cpp";

// Covers address bits 22 to 28, so the 4 MiB units inside each 512 MiB change places in reverse
// order while addresses within a unit keep theirs.
const u32 XOR_MASK = 0x1FC00000;

const PARTITION_VARIANT kVariant =
    PartitionSkipVariant("BBMgr_BH200_Broadcom", "QMP Partition %d Start", "QMP Partition %d End",
                         "QMP Partition %d Length", PARTITION_SHORT_DUT, kSrcFile, __LINE__);

const PARTITION_MARKS kMarks = MarksNone();

} // namespace

BadBlockMgr* BBMgr_BH200_Broadcom::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_BH200_Broadcom(BB_SCHEME_ARGS(p), 0);
}

BBMgr_BH200_Broadcom::BBMgr_BH200_Broadcom(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_RemapBadBlocks_p[d] = nullptr;
    m_RemapEntries = 0;
    m_dwStartOffset = 0;
}

BBMgr_BH200_Broadcom::~BBMgr_BH200_Broadcom()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_RemapBadBlocks_p[d])
            m_api_p->MemFree(m_RemapBadBlocks_p[d]);
        m_RemapBadBlocks_p[d] = nullptr;
    }
}

u32 BBMgr_BH200_Broadcom::StartOffsetFor() const
{
    // Widened to 64 bits first, as a 4 GiB device would wrap to 0 in 32 bits. After the XOR a 128
    // MiB device lies at 0x18000000 to 0x1FFFFFFF, and the offset brings it back down to 0.
    const u64 size = static_cast<u64>(m_page_size) * m_dev_word_size * m_pages_per_blk * m_dev_blocks;
    if (size <= 0x8000000)
        return 0x18000000;
    if (size <= 0x10000000)
        return 0x10000000;
    return 0;
}

u32 BBMgr_BH200_Broadcom::Remapped(u32 p) const
{
    const u32 B = m_page_size * m_dev_word_size * m_pages_per_blk;
    // With 1024 blocks of 128 KiB the offset is 0x18000000: block 0 gives 0x1FC00000 - 0x18000000
    // = 0x7C00000, which is block 992, and block 32 gives 960.
    return ((p * B ^ XOR_MASK) - m_dwStartOffset) / B;
}

u32 BBMgr_BH200_Broadcom::Physical(u32 r) const
{
    const u32 B = m_page_size * m_dev_word_size * m_pages_per_blk;
    // Undoes Remapped in the opposite order, offset first and XOR second: 992 becomes address
    // 0x1FC00000 and then block 0.
    return ((r * B + m_dwStartOffset) ^ XOR_MASK) / B;
}

void BBMgr_BH200_Broadcom::Initialize()
{
    BadBlockMgr::Initialize();
    PartitionSettingsRead();
    m_dwStartOffset = StartOffsetFor();
    ose::dbgprintf("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", m_dev_blocks, m_dwStartOffset);
    // The remapping works on 32-bit byte addresses and must carry every block of the device onto
    // a block of the device, and back: otherwise image blocks would be written off the device
    // or two of them into one block.
    const u64 B = static_cast<u64>(m_page_size) * m_dev_word_size * m_pages_per_blk;
    // The zero test also guards the divisions by the block size in Remapped and Physical, because
    // the loop does not start once fits is false.
    bool fits = B != 0 && B * m_dev_blocks <= 0x100000000ull;
    for (u32 p = 0; fits && p < m_dev_blocks; p++) {
        const u32 r = Remapped(p);
        fits = r < m_dev_blocks && Physical(r) == p;
    }
    if (!fits)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "XOR remapping needs a device of 128 MiB, 256 MiB or a power of two from 512 MiB "
                                "up to 4 GiB, in blocks of at most 4 MiB");
    SelectionSet();
    BlockMapsGet();
    // As many entries as the DUTs' own lists: the maximum, and one for an overflow.
    const u64 entries = static_cast<u64>(m_blk_bad_max) + 1;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_RemapBadBlocks_p[d] && entries <= m_RemapEntries)
            continue;
        if (m_RemapBadBlocks_p[d])
            m_api_p->MemFree(m_RemapBadBlocks_p[d]);
        m_RemapBadBlocks_p[d] = nullptr;
        // With the count at 0 the remaining DUTs are reallocated too, and an allocation that
        // raises leaves no old size behind for the next Initialize to rely on.
        m_RemapEntries = 0;
        if (entries * sizeof(BB_TABLE_ENTRY) > 0x7FFFFFFF)
            MemoryRefuse(m_api_p, "m_RemapBadBlocks_p", __LINE__, kSrcFile);
        m_RemapBadBlocks_p[d] = static_cast<BB_TABLE_ENTRY*>(HostMemAlloc(
            m_api_p, static_cast<u32>(entries * sizeof(BB_TABLE_ENTRY)), "m_RemapBadBlocks_p", __LINE__, kSrcFile));
    }
    m_RemapEntries = static_cast<u32>(entries);
}

bool BBMgr_BH200_Broadcom::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    m_dwStartOffset = StartOffsetFor();
    // The skip runs over the remapped lists in the remapped order: each DUT's list stands in
    // for its own while the maps are built.
    BB_TABLE_ENTRY* own[BB_MAX_DUTS];
    u32 listed[BB_MAX_DUTS];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        own[d] = m_bb_table_p[d];
        listed[d] = m_bb_listed[d];
        BB_TABLE_ENTRY* remap = m_RemapBadBlocks_p[d];
        // The DUT's pointer and count are saved before this skip, so the restoring loop below
        // holds for skipped DUTs as well.
        if (!remap || !own[d])
            continue;
        const u32 n = std::min(listed[d], m_RemapEntries);
        for (u32 k = 0; k < n; k++)
            remap[k] = BB_TABLE_ENTRY{Remapped(own[d][k].bad_blk), 0};
        // Remapping can turn the order round: in the 1024-block case bad blocks 5 and 40 become
        // 997 and 968.
        std::sort(remap, remap + n,
                  [](const BB_TABLE_ENTRY& a, const BB_TABLE_ENTRY& b) { return a.bad_blk < b.bad_blk; });
        m_bb_table_p[d] = remap;
        m_bb_listed[d] = n;
    }
    MapBlocks();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // The borrowed list is given back before anything else reads it, so m_bb_table_p again
        // holds physical block numbers.
        m_bb_table_p[d] = own[d];
        m_bb_listed[d] = listed[d];
        u32* map = m_BlockMap_p[d];
        for (u32 b = 0; map && b < m_dev_blocks; b++)
            if (map[b] != BB_NO_BLOCK)
                map[b] = Physical(map[b]);
    }
    return m_bMapReportRefused;
}

BB_SCHEME_REGISTER(86, "BroadCom XOR Remapping", BBMgr_BH200_Broadcom, BBMgr_BH200_Broadcom);
