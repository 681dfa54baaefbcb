// Scheme 284: frame partitions with the two boot partitions kept in place.
#include "mpf/BBMgr_MPF_DaVinci.h"

#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

namespace {

const char kSrcFile[] = "BBMgr_MPF_DaVinci.cpp";

const PARTITION_VARIANT kVariant = MpfFrameVariant("BBMgr_MPF_DaVinci", kSrcFile, __LINE__);
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

// The boot ROM's signature in bytes 1..3 of block 1's first page.
const u8 kBootSignature[3] = {0xED, 0xAC, 0xA1};
const u32 SIGNATURE_BLOCK = 1;

} // namespace

BadBlockMgr* BBMgr_MPF_DaVinci::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MPF_DaVinci(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MPF_DaVinci::BBMgr_MPF_DaVinci(BB_SCHEME_CTOR_PARAMS)
    : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, kVariant, kMarks, FRAME_NO_TABLES)
{
    m_KernelBlock = KERNEL_BLOCK_DEFAULT;
}

void BBMgr_MPF_DaVinci::FrameSettingsRead()
{
    m_KernelBlock = KERNEL_BLOCK_DEFAULT;
    m_api_p->SFValueGet("Kernel Block #", &m_KernelBlock);
    DebugLevelRead();
    Post(0, "BBMgr_MPF_DaVinci was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
         static_cast<int>(m_KernelBlock), static_cast<int>(m_DebugLevel));
}

bool BBMgr_MPF_DaVinci::PartitionInPlace(u32 slot)
{
    return slot < BOOT_PARTITIONS;
}

bool BBMgr_MPF_DaVinci::InBootPartition(u32 block)
{
    for (u32 j = 0; j < BOOT_PARTITIONS; j++)
        if (IsPartitionUsed(j) && block >= m_dwPartitionStart[j] && block <= m_dwPartitionEnd[j])
            return true;
    return false;
}

bool BBMgr_MPF_DaVinci::PlaceRequired(u32 logical)
{
    return !InBootPartition(logical);
}

bool BBMgr_MPF_DaVinci::InPlaceCheck(u32 dut, u32 slot, u32 bad)
{
    const u32 start = m_dwPartitionStart[slot], end = m_dwPartitionEnd[slot];
    const BB_TABLE_ENTRY* list = m_bb_table_p[dut];
    for (u32 k = 0; list && k < m_bb_listed[dut]; k++) {
        const u32 b = list[k].bad_blk;
        if (b >= start && b <= end)
            Post(2, "BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d",
                 static_cast<int>(SocketLabel(dut)), static_cast<int>(slot), static_cast<int>(k + 1), static_cast<int>(b),
                 static_cast<int>(b), static_cast<int>(end));
    }
    if (bad < m_dwPartitionSize[slot])
        return true;
    return SocketReject(dut, REJECT_EACH, 0, "Not enough good blocks in partition %d on DUT%d \n", static_cast<int>(slot),
                        static_cast<int>(SocketLabel(dut)));
}

void BBMgr_MPF_DaVinci::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    MpfFrameMgr::PageDataGet(block, page, mode, data, info);
    // Only the image's own page is looked at: a blank check hands erased bytes.
    const u8* image = data[0];
    if (block == SIGNATURE_BLOCK && page == 0 && block < m_KernelBlock && image && ImageContent::ImagePassRunning(m_api_p)) {
        // A zero byte, or one byte of the signature, is taken as the signature's.
        if (image[1] && image[2] && image[3] && image[1] != kBootSignature[0] && image[2] != kBootSignature[1] &&
            image[3] != kBootSignature[2]) {
            Post(0, "Image does not have proper Signature- %2X %2X %2X %2X!", image[1], image[2], image[3], image[4]);
            m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Signature missing in image.");
        }
    }
    if (!InBootPartition(block))
        return;
    // The boot blocks stay where the boot code looks for them: a bad one is not programmed on
    // the DUT that has it.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!ListedBadBlocksCount(d, block, block))
            continue;
        mode = DATA_MODE_PER_SOCKET;
        data[d] = nullptr;
        if (page == 0)
            Post(1, "Device bad block igored DUT %x block#: %x", static_cast<unsigned>(SocketLabel(d)),
                 static_cast<unsigned>(block));
    }
}

bool BBMgr_MPF_DaVinci::BBMDisturbBlankCheck()
{
    return true;
}

void BBMgr_MPF_DaVinci::MappedBlockPrint(u32 d, u32 block, u32 place)
{
    if (place != block && place != BB_NO_BLOCK)
        Post(0, "SKT:%d, Blocks mapped %d --> %d", static_cast<int>(SocketLabel(d)), static_cast<int>(block),
             static_cast<int>(place));
    else
        Post(2, "SKT:%d, Blocks mapped %d --> Not used", static_cast<int>(SocketLabel(d)), static_cast<int>(block));
}

BB_SCHEME_REGISTER(284, "MPF - Davinci", BBMgr_MPF_DaVinci, BBMgr_MPF_DaVinci);
