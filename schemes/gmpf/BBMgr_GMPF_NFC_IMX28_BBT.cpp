// Scheme 281: the i.MX28 boot area with its DBBT and chip-ID page over sixteen partitions.
#include "gmpf/BBMgr_GMPF_NFC_IMX28_BBT.h"

#include "LM_Phapi.h"
#include "gmpf/Imx28Bch8.h"
#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Programs an i.MX28 boot area, whose DBBT pages differ from socket to socket, and reads such
// tables back from devices that have them. Initialize takes the settings, buffers and a DBBT
// template from the image; once the bad blocks are known, BadBlocksReadNotify maps the blocks and
// builds each socket's header and list page. PageDataGet then puts these pages in place of the
// image's, and its check of the FCB in block 0 page 0 sets the flag without which the chip-ID page
// is refused. The read-back methods gather header and list per socket in bit masks, which
// BB_GetBadBlockInfo judges at the end.
const char kSrcFile[] = "BBMgr_GMPF_NFC_IMX28_BBT.cpp";
const char kNoMemory[] = "Malloc is not successful.";
const u8 kDbbt[4] = {'D', 'B', 'B', 'T'};
// One value with two uses: a partition setting that is not filled in, and a map entry whose
// logical block has no place on the socket.
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;

// The record the partition base keeps: 281 reads, checks and selects its partitions itself,
// and a skipping partition's places stay inside it.
PARTITION_VARIANT Imx28Variant()
{
    PARTITION_VARIANT v = PartitionSkipVariant("BBMgr_GMPF_NFC_IMX28_BBT", "QMP Partition %d Start",
                                               "QMP Partition %d End", "QMP Partition %d Length",
                                               PARTITION_SHORT_DUT, kSrcFile, __LINE__);
    v.endRule = PARTITION_VARIANT::END_NOT_PAST_DEVICE;
    v.placesInPartition = true;
    return v;
}
const PARTITION_VARIANT kImx28 = Imx28Variant();

// The code bytes of the DBBT header page's last chunk that are checked against the template's
// expected last chunk: zeros but for the erased byte where the bad-block mark is read (page byte
// m_page_size), which the header, as page 0 of its block, must keep erased. On this device
// (2048 + 64-byte pages, x8) they are 92 2A BD .. 22 28 92.
const u32 kDbbtCheckedCode[6] = {0, 1, 2, 10, 11, 12};

const char kAssertEnd[] = "assert failed: endPart<m_dev_blocks";
const char kAssertStart[] = "assert failed: logBlock>=0";

bool IsDbbt(const u8* p)
{
    return std::memcmp(p, kDbbt, sizeof kDbbt) == 0;
}

} // namespace

BadBlockMgr* BBMgr_GMPF_NFC_IMX28_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_NFC_IMX28_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_NFC_IMX28_BBT::BBMgr_GMPF_NFC_IMX28_BBT(BB_SCHEME_CTOR_PARAMS)
    : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kImx28, MarksNone())
{
    m_dbg_level = 1;
    // With these starting values blocks 0..3 are FCB copies and blocks 4..7 DBBT copies:
    // PageDataGet treats what lies from m_fcb_copies up to m_fw_start_blk as DBBT blocks.
    m_fw_start_blk = 8;
    m_dbbt_create = 0;
    m_fcb_copies = 4;
    m_dbbt_copies = 4;
    m_dbbt_last_part = 0;
    m_dbbt_last_blk = 0;
    m_chipid_prog = 0;
    m_chipid_blk = 4096;
    // Erased bytes mean that there is no signature: ChipIdPagesBuild leaves the host's page as it
    // is when the first two bytes are 0xFF.
    std::memset(m_chipid_sig, 0xFF, sizeof m_chipid_sig);
    m_num_parts = 0;
    // Null tells Initialize that a buffer is still to be allocated and the destructor that there
    // is nothing to free.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_page_buf_p[d] = nullptr;
        m_dbbt_hdr_p[d] = nullptr;
        m_dbbt_list_p[d] = nullptr;
        m_dbbt_cnt[d] = 0;
    }
    m_dbbt_tmpl_p = nullptr;
    m_dbbt_bbinfo_p = nullptr;
    m_dbbt_seen = 0;
    m_dbbt_listed = 0;
    m_dbbt_rejected = 0;
    // Starts at -1 and goes up by one for each socket whose DBBT header is taken, so 0 already
    // means that one was found.
    m_dbbt_found = -1;
    programming = 0;
    once = 0;
    m_msg_buf[0] = '\0';
}

BBMgr_GMPF_NFC_IMX28_BBT::~BBMgr_GMPF_NFC_IMX28_BBT()
{
    const u32 freed = 0x40;
    // Takes the pointer by reference so that the member itself becomes null. A null member, as
    // after an Initialize that did not finish, is passed over.
    auto release = [this](u8*& p) {
        if (p)
            m_api_p->MemFree(p);
        p = nullptr;
    };
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        release(m_page_buf_p[d]);
        release(m_dbbt_hdr_p[d]);
        release(m_dbbt_list_p[d]);
    }
    release(m_dbbt_tmpl_p);
    release(m_dbbt_bbinfo_p);
    // The chunk encoder's tables are shared and static: none of them is freed here.
    ose::dbgprintf("IMX28 dtor %x\n", static_cast<unsigned>(freed));
}

void BBMgr_GMPF_NFC_IMX28_BBT::Post(u32 level, const char* format, ...)
{
    // Level 0 goes out whatever the setting; a higher level needs m_dbg_level to be at least as
    // high, so the starting value 1 lets levels 0 and 1 through.
    if (level > 0 && m_dbg_level < level)
        return;
    va_list args;
    va_start(args, format);
    // The text is built in the one buffer all traces share and is cut to its size, so m_msg_buf
    // must not be passed in as an argument of a trace.
    std::vsnprintf(m_msg_buf, sizeof m_msg_buf, format, args);
    va_end(args);
    MgrLogMsg(m_msg_buf, static_cast<int>(sizeof m_msg_buf));
}

void* BBMgr_GMPF_NFC_IMX28_BBT::MemGet(u32 bytes, u16 line)
{
    // The line handed in is the caller's, so that the exception names the place that asked for the
    // memory and not this helper.
    void* p = m_api_p->MemAlloc(bytes);
    if (!p)
        m_api_p->ExceptionRaise(ERR_SETTING, line, kSrcFile, kNoMemory);
    return p;
}

// --- Initialize ------------------------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX28_BBT::Initialize()
{
    // The order of the steps matters: the settings come before the limits that test them, and the
    // limits before the buffers and the template, whose offsets and writes into a page rely on
    // them.
    FlashProgAPI* api = m_api_p;
    api->SFValueGet("Debug Messages in Eventlog", &m_dbg_level);
    api->SFValueGet("iMX FW Starting Block #", &m_fw_start_blk);
    api->SFValueGet("iMX DBBT Create?", &m_dbbt_create);
    api->SFValueGet("iMX FCB Copies", &m_fcb_copies);
    api->SFValueGet("iMX DBBT Copies (if enabled)", &m_dbbt_copies);
    api->SFValueGet("iMX DBBT last partition included in DBBT", &m_dbbt_last_part);
    api->SFValueGet("ChipID-Programming", &m_chipid_prog);
    api->SFValueGet("ChipID-Sector", &m_chipid_blk);
    m_dbbt_last_blk = 0;

    // Cleared again here so that a signature from an earlier call does not survive when the host
    // now offers none.
    std::memset(m_chipid_sig, 0xFF, sizeof m_chipid_sig);
    void* sig = nullptr;
    if (api->SFDataGet("SIGNATURE", &sig) && sig) {
        const u8* s = static_cast<const u8*>(sig);
        if (s[0] != 0xFF)
            Post(0, "BBMgr_CHIP_ID Signature found blk#: %d  %x %x %x...%x", static_cast<int>(m_chipid_blk), s[0], s[1],
                 s[2], s[30]);
        // The signature is copied, so later pages do not depend on the host's memory. The value 2
        // set below differs from 1 in the traces alone, as the tests of m_chipid_prog here just
        // tell zero from non-zero.
        std::memcpy(m_chipid_sig, s, sizeof m_chipid_sig);
        // The host's own copy: it stays the host's to release.
        if (m_chipid_prog != 0)
            m_chipid_prog = 2;
    }
    Post(0, "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d", __DATE__, __TIME__,
         static_cast<int>(m_fw_start_blk), static_cast<unsigned>(m_fcb_copies), static_cast<unsigned>(m_dbbt_copies),
         static_cast<unsigned>(m_dbbt_create), static_cast<int>(m_chipid_prog), static_cast<int>(m_chipid_blk),
         static_cast<int>(m_dbg_level));

    BadBlockMgr::Initialize();
    if (!m_PartitionTables_p)
        MemoryRefuse(api, "partition tables", __LINE__, kSrcFile);

    // Every page the scheme builds is a raw page of 512-byte chunks, each with its code,
    // behind the metadata; the FCB and its parity bytes fill the first 1036 bytes.
    const u32 chunks = m_mainarea_sz_bytes / CHUNK_BYTES;
    // A page of 2048 + 64 bytes has four chunks and needs 10 + 4 * 525 = 2110 of its 2112 bytes.
    // The last test keeps byte m_page_size inside the page buffer, because CreateDBBTPage writes
    // to it.
    if (m_mainarea_sz_bytes % CHUNK_BYTES != 0 || chunks < 2 ||
        METADATA_BYTES + CHUNK_STRIDE * chunks > m_page_sz_bytes || m_page_size >= m_page_sz_bytes)
        LayoutRefuse(__LINE__, kSrcFile,
                     "IMX28 BBT needs pages of two or more 512-byte chunks with room for 10 metadata bytes and 13 "
                     "code bytes a chunk");
    // Every bad block a socket may list goes into the list page's first chunk.
    if (m_dbbt_create != 0 && m_blk_bad_max + 1 > LIST_MAX_ENTRIES)
        LayoutRefuse(__LINE__, kSrcFile, "IMX28 BBT lists at most %u bad blocks in its DBBT page (%u allowed here)",
                     static_cast<unsigned>(LIST_MAX_ENTRIES), static_cast<unsigned>(m_blk_bad_max + 1));
    // Settings that name a block, a copy or a partition past what there is.
    if (m_dbbt_create != 0 && m_fcb_copies >= m_dev_blocks)
        SettingRefuse(api, "iMX FCB Copies", __LINE__, kSrcFile);
    // Partitions count from 1 in this setting and 0 means no limit, so PARTITIONS itself is still
    // allowed: it reads the last element of m_dwPartitionEnd further down.
    if (m_dbbt_last_part > PARTITIONS)
        SettingRefuse(api, "iMX DBBT last partition included in DBBT", __LINE__, kSrcFile);
    // The chip-ID page goes past the boot area, on the device: elsewhere it would never be
    // built, or be addressed off the device.
    if (m_chipid_prog != 0 && (m_chipid_blk >= m_dev_blocks || m_chipid_blk < m_fw_start_blk))
        SettingRefuse(api, "ChipID-Sector", __LINE__, kSrcFile);

    // A buffer from an earlier call is kept and not allocated again; the header and list pages go
    // back to erased bytes either way.
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_page_buf_p[d])
            m_page_buf_p[d] = static_cast<u8*>(MemGet(m_page_sz_bytes, __LINE__));
        if (!m_dbbt_hdr_p[d])
            m_dbbt_hdr_p[d] = static_cast<u8*>(MemGet(m_page_sz_bytes, __LINE__));
        if (!m_dbbt_list_p[d])
            m_dbbt_list_p[d] = static_cast<u8*>(MemGet(m_page_sz_bytes, __LINE__));
        std::memset(m_dbbt_hdr_p[d], 0xFF, m_page_sz_bytes);
        std::memset(m_dbbt_list_p[d], 0xFF, m_page_sz_bytes);
    }
    if (!m_dbbt_tmpl_p)
        m_dbbt_tmpl_p = static_cast<u8*>(MemGet(m_page_sz_bytes, __LINE__));
    // Zeros, not erased bytes: when the image's page is shorter than the device's, the rest of the
    // template stays zero, which is what DbbtLastChunkCode assumes of the last chunk.
    std::memset(m_dbbt_tmpl_p, 0, m_page_sz_bytes);
    if (m_dbbt_create != 0)
        TemplateLoad();
    // One byte for each block of the device, in which bit d says that the list of DUT d names the
    // block.
    if (!m_dbbt_bbinfo_p)
        m_dbbt_bbinfo_p = static_cast<u8*>(MemGet(m_dev_blocks, __LINE__));
    std::memset(m_dbbt_bbinfo_p, 0, m_dev_blocks);

    PartitionSettingsRead();
    // Has to follow PartitionSettingsRead, which fills in the End that is used as the limit here.
    if (m_dbbt_last_part != 0)
        m_dbbt_last_blk = m_dwPartitionEnd[m_dbbt_last_part - 1];
    SelectionSet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!m_BlockMap_p[d])
            m_BlockMap_p[d] = static_cast<u32*>(MemGet(m_dev_blocks * sizeof(u32), __LINE__));
    SpecialMarkBuild();
}

void BBMgr_GMPF_NFC_IMX28_BBT::TemplateLoad()
{
    // The template is the first page behind the FCB blocks. Four copies of 64 pages with 2112
    // bytes give 4 * 64 * 2112 = 540672. The product is formed in 64 bits, so that a large one is
    // seen below and counts as a failed read instead of wrapping to a wrong page.
    const u64 offset = static_cast<u64>(m_fcb_copies) * m_pages_per_blk * m_total_page_sz_bytes;
    const u32 bytes = m_total_page_sz_bytes < m_page_sz_bytes ? m_total_page_sz_bytes : m_page_sz_bytes;
    ose::dbgprintf("BBMgr_GMPF_NFC_IMX28_BBT::Initialize: loading %d bytes from offset %08X\n", static_cast<int>(bytes),
                   static_cast<unsigned>(offset));
    u8* got = m_dbbt_tmpl_p;
    const u32 n = offset > 0xFFFFFFFFu ? 0 : m_api_p->ImageBufGet(static_cast<u32>(offset), &got, bytes);
    if (n < bytes || !got)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "ImageBufGet failed");
    // The host may hand out its own memory instead: the template is always the scheme's copy.
    if (got != m_dbbt_tmpl_p)
        std::memcpy(m_dbbt_tmpl_p, got, bytes);
    // Just the fingerprint has to be right, since CreateDBBTPage computes the count, the page
    // count, the checksum and the chunk codes afresh for each socket.
    if (!IsDbbt(m_dbbt_tmpl_p + DBBT_FINGERPRINT_AT))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Image: DBBT signature incorrect");
}

void BBMgr_GMPF_NFC_IMX28_BBT::PartitionSettingsRead()
{
    FlashProgAPI* api = m_api_p;
    // The settings' names count from 1 and the arrays from 0: "QMP Partition 1 Start" goes to
    // element 0.
    for (u32 i = 0; i < PARTITIONS; i++) {
        char name[48];
        std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(i + 1));
        SFValueGetPrivate(name, &m_dwPartitionStart[i], __LINE__, kSrcFile);
        std::snprintf(name, sizeof name, "QMP Partition %d End", static_cast<int>(i + 1));
        SFValueGetPrivate(name, &m_dwPartitionEnd[i], __LINE__, kSrcFile);
        std::snprintf(name, sizeof name, "QMP Partition %d Length", static_cast<int>(i + 1));
        SFValueGetPrivate(name, &m_dwPartitionLength[i], __LINE__, kSrcFile);
        const u32 start = m_dwPartitionStart[i], end = m_dwPartitionEnd[i], length = m_dwPartitionLength[i];
        // With an End below its Start this unsigned value wraps round. It does no harm, because
        // that case raises its own exception before the size is compared with the length.
        m_dwPartitionSize[i] = end - start + 1;
        // An End that is not filled in marks the partition as unused, and the range checks would
        // mean nothing for it.
        if (end == kNoBlock)
            continue;
        if (end > m_dev_blocks) {
            Post(0, "Partition Table Error: Partition End Address exceeds device size %x  %d %d ",
                 static_cast<unsigned>(i), static_cast<int>(m_dev_blocks), static_cast<int>(end));
            api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Partition End Address exceeds device size.");
        }
        if (end < start) {
            Post(0, "Partition Table Error: Partition Start address exceeds end address %x  %d %d %d",
                 static_cast<unsigned>(i), static_cast<int>(m_dev_blocks), static_cast<int>(start),
                 static_cast<int>(end));
            api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Partition Start address exceeds end address.");
        }
        if (m_dwPartitionSize[i] < length) {
            Post(0, "Partition Table Error: Partition length exceeds partition size %x  %d %d %d",
                 static_cast<unsigned>(i), static_cast<int>(m_dev_blocks), static_cast<int>(start),
                 static_cast<int>(end));
            api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Partition length exceeds partition size.");
        }
        // The partitions have to ascend: after one that ends at block 99 the next may start at
        // 100. Looking at the neighbour is enough, as an End below its own Start has been refused
        // already.
        if (i > 0 && start <= m_dwPartitionEnd[i - 1])
            api->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Partition overlap.");
    }
    // Becomes one past the highest partition that has a Start, which is not the same as a count of
    // used ones; loops up to it therefore still ask IsPartitionUsed.
    m_num_parts = 0;
    for (u32 i = 0; i < PARTITIONS; i++)
        if (m_dwPartitionStart[i] != kNoBlock)
            m_num_parts = i + 1;
}

void BBMgr_GMPF_NFC_IMX28_BBT::SelectionSet()
{
    // The host's selection stands; only the chip-ID block is added to it.
    if (m_chipid_prog != 0) {
        m_api_p->SectorSelectSet(1, m_chipid_blk, true);
        Post(0, "iMX28 - Enabled CHIP_ID Block: %d", static_cast<int>(m_chipid_blk));
    }
    m_api_p->SectorSelectCommit();
}

void BBMgr_GMPF_NFC_IMX28_BBT::SpecialMarkBuild()
{
    // A pattern that is already there is kept, so a second Initialize neither allocates nor
    // changes it.
    if (m_SpecialBBmark_p)
        return;
    const u32 entries = 64;
    u32 valid = 0, offset = 0, masks = 0;
    m_api_p->SFValueGet("Special BB Mark Valid", &valid);
    m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
    m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
    // The last entry ends the pattern: a mark may go anywhere before it.
    if (valid && offset >= entries - 1)
        SettingRefuse(m_api_p, "Bad Block Marker Offset", __LINE__, kSrcFile);
    if (m_dev_word_size != 1 && m_dev_word_size != 2)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "device data width specified nither 16 nor 8!?");
    u16* p = static_cast<u16*>(MemGet(entries * sizeof(u16), __LINE__));
    m_SpecialBBmark_p = p;
    // Entries start as not examined, and the last one closes the pattern; the marks are then
    // written over single entries.
    for (u32 e = 0; e + 1 < entries; e++)
        p[e] = MARK_NOT_EXAMINED;
    p[entries - 1] = MARK_PATTERN_END;
    // On a x8 device with 2048-byte pages and a valid offset of 5, entries 0 and 5 are examined:
    // the setting adds a position and does not replace the usual one.
    if (m_dev_word_size == 1) {
        p[m_page_size == 512 ? 5 : 0] = MARK_LOW_BYTE_AND;
        if (valid)
            p[offset] = MARK_LOW_BYTE_AND;
        return;
    }
    const bool small = m_page_size == 256;
    p[0] = MARK_WORD_AND;
    if (small)
        p[5] = MARK_WORD_AND;
    // The mask setting counts only together with a valid offset; without one the words set above
    // stay as they are.
    if (!valid)
        return;
    p[offset] = MARK_WORD_AND;
    // The mask narrows all marks to one byte of the word, not just the one at the offset: 2 has
    // the high byte examined at entry 0, at the offset and, with 256-word pages, at entry 5. Any
    // other value keeps the whole-word test.
    if (masks == 1 || masks == 2) {
        const u16 code = masks == 1 ? MARK_LOW_BYTE_AND : MARK_HIGH_BYTE_AND;
        p[offset] = code;
        p[0] = code;
        if (small)
            p[5] = code;
    }
}

// --- Translation -------------------------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX28_BBT::BlockNumTranslate(u32 logical, u32* phys)
{
    // The maps have m_dev_blocks entries, so a higher number would be looked up past their end.
    if (logical > m_dev_blocks - 1)
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Wrong Block # Passed In");
    BlockMapsLookup(m_BlockMap_p, logical, phys);
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::NumBlocksProgGet()
{
    if (m_chipid_prog != 0 && m_chipid_blk >= m_dev_blocks)
        return m_chipid_blk + 1;
    return m_dev_blocks;
}

u32 BBMgr_GMPF_NFC_IMX28_BBT::NumBlocksReadGet()
{
    return NumBlocksProgGet();
}

bool BBMgr_GMPF_NFC_IMX28_BBT::PartitionKeeps(u32 j) const
{
    // The first partition leaves its blocks in place, and so does the second when DBBT pages are
    // made. MapBlocks and PlaceRequired both ask here, so that a bad block the map lets sit out is
    // not reported as an image block without a place.
    return j == 0 || (j == 1 && m_dbbt_create != 0);
}

bool BBMgr_GMPF_NFC_IMX28_BBT::PlaceRequired(u32 logical)
{
    // Blocks kept in place (the boot area, the partitions that keep their blocks, the blocks
    // outside every partition) sit out where they are bad by design; a skipping partition's
    // blocks must each find a place.
    for (u32 j = 0; j < m_num_parts; j++)
        if (IsPartitionUsed(j) && logical >= m_dwPartitionStart[j] && logical <= m_dwPartitionEnd[j])
            return !PartitionKeeps(j);
    return false;
}

// --- Power up ----------------------------------------------------------------------------------

bool BBMgr_GMPF_NFC_IMX28_BBT::BadBlocksReadNotify()
{
    // A true result of the base ends the step before any map is made. Otherwise the result is true
    // only when rejecting a socket left none to go on with.
    m_bUnplacedChecked = false;
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    // The maps come first because MapBlocks also clears once, which lets CreateDBBTPage trace its
    // first header again for each new set of devices.
    MapBlocks();
    CreateDBBTPage();
    if (m_dbg_level > 1) {
        const u16 active = ActiveDUTMaskGet();
        for (u32 d = BB_MAX_DUTS; d-- > 0;)
            if (active & (1u << d))
                for (u32 j = 0; j < m_num_parts; j++)
                    PrintPartitionTable(d, j);
        for (u32 d = BB_MAX_DUTS; d-- > 0;)
            PrintMappedBlocks(d);
    }
    return m_bMapReportRefused;
}

void BBMgr_GMPF_NFC_IMX28_BBT::MapBlocks()
{
    // Clearing programming makes each new set of devices pass the FCB check again before its
    // chip-ID page can go out.
    once = 0;
    programming = 0;
    m_bMapReportRefused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_BlockMap_p[d];
        if (!map)
            continue;
        // Blocks in place: a bad one sits its block out on this socket, as in the boot area.
        for (u32 b = 0; b < m_dev_blocks; b++)
            map[b] = ListedBadBlocksCount(d, b, b) ? kNoBlock : b;
        // All counters are cleared, as the loop below passes over unused partitions and would
        // leave their old values standing.
        for (u32 j = 0; j < PARTITIONS; j++)
            m_dwPartitionBadBlocks[d][j] = 0;
        for (u32 j = 0; j < m_num_parts; j++) {
            if (!IsPartitionUsed(j))
                continue;
            const u32 start = m_dwPartitionStart[j], end = m_dwPartitionEnd[j];
            const u32 bad = ListedBadBlocksCount(d, start, end);
            m_dwPartitionBadBlocks[d][j] = bad;
            // Signed 64-bit arithmetic, so that a length above the size gives a negative allowance
            // and not a huge one.
            const s64 size = static_cast<s64>(end) - static_cast<s64>(start) + 1;
            // The first two partitions need one good block. A later one needs its length: blocks
            // 100..199 with a length of 90 allow 100 - 90 = 10 bad blocks, and the eleventh
            // rejects the socket.
            const bool shortOfGood = j < 2 ? static_cast<s64>(bad) >= size
                                           : static_cast<s64>(bad) > size - static_cast<s64>(m_dwPartitionLength[j]);
            if (shortOfGood &&
                !SocketReject(d, REJECT_EACH, 0,
                              j < 2 ? "Not enough good blocks in partition %d on DUT%d \n"
                                    : "Not enough blocks in partition %d on DUT%d \n",
                              static_cast<int>(j), static_cast<int>(SocketNumChange(d + 1))))
                m_bMapReportRefused = true;
            if (end >= m_dev_blocks)
                ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, kAssertEnd);
            if (static_cast<s32>(start) < 0)
                ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, kAssertStart);
            // A partition that keeps its blocks is served by the in-place entries written above; a
            // skipping one has its range mapped anew.
            if (!PartitionKeeps(j)) {
                // Places stay inside the partition: past its End a block has none.
                SkipWalk(d, start, end, start, map, nullptr, end);
                continue;
            }
            const BB_TABLE_ENTRY* list = m_bb_table_p[d];
            for (u32 k = 0; list && k < m_bb_listed[d]; k++) {
                const u32 b = list[k].bad_blk;
                if (b >= start && b <= end)
                    Post(1, "BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d",
                         static_cast<int>(4 - d), static_cast<int>(j), static_cast<int>(k + 1), static_cast<int>(b),
                         static_cast<int>(b), static_cast<int>(end));
            }
        }
    }
}

// Counts the leading entries of the socket's list that belong in the DBBT. It stops at the first
// block past the limit, which relies on the list being in ascending order: 5, 40, 300 with a limit
// of 255 gives 2. The result is the length of a prefix, so CreateDBBTPage can copy entries 0 .. n
// - 1 directly. A socket without a list gives 0.
u32 BBMgr_GMPF_NFC_IMX28_BBT::DbbtEntries(u32 d)
{
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    u32 n = 0;
    while (list && n < m_bb_listed[d] && n < LIST_MAX_ENTRIES &&
           (m_dbbt_last_part == 0 || list[n].bad_blk <= m_dbbt_last_blk))
        n++;
    return n;
}

// Writes the code of each chunk right behind its data. With four chunks the data start at 10, 535,
// 1060 and 1585 and the codes at 522, 1047, 1572 and 2097. The ten metadata bytes in front are not
// covered. A byte of a chunk that changes after this call no longer fits its code, so callers
// finish the page first.
void BBMgr_GMPF_NFC_IMX28_BBT::BCH_8bits_m13(u8* page)
{
    const u32 chunks = m_mainarea_sz_bytes / CHUNK_BYTES;
    for (u32 c = 0; c < chunks; c++) {
        u8* data = page + METADATA_BYTES + CHUNK_STRIDE * c;
        Imx28Bch8Chunk(data, data + CHUNK_BYTES, CHUNK_BYTES * c);
    }
}

// Builds the header page from the template and the list page from zeros for each socket, ready for
// PageDataGet to hand out. Each page follows the same order: fields, then codes, then the byte
// exchange for a 16-bit device.
void BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage()
{
    if (m_dbbt_create == 0)
        return;
    const std::clock_t began = std::clock();
    const u32 chunks = m_mainarea_sz_bytes / CHUNK_BYTES;
    // Offset of the last chunk's code: 10 + 3 * 525 + 512 = 2097 on a page with four chunks.
    const u32 lastCode = METADATA_BYTES + CHUNK_STRIDE * (chunks - 1) + CHUNK_BYTES;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* hdr = m_dbbt_hdr_p[d];
        u8* list = m_dbbt_list_p[d];
        if (!hdr || !list || !m_dbbt_tmpl_p)
            continue;
        const u32 n = DbbtEntries(d);
        std::memcpy(hdr, m_dbbt_tmpl_p, m_page_sz_bytes);
        if (!IsDbbt(hdr + DBBT_FINGERPRINT_AT))
            m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "DBBT->ECC Generation error!");
        PutLe32(hdr + DBBT_COUNT_AT, n);
        // The pages needed for n four-byte entries. The limit on n keeps the entries inside one
        // 512-byte chunk, so this comes to 1: for n = 100, 400 / 2048 is 0, plus 1.
        PutLe32(hdr + DBBT_PAGES_AT, 4 * n / 2048 + 1);
        // The count and page count have to be in place before the bytes are summed, and the
        // checksum before the codes are computed over it.
        ComputeCheckSum_IMX28(hdr, hdr + DBBT_CHECKSUM_AT, DBBT_FINGERPRINT_AT, DBBT_SUMMED_BYTES);
        BCH_8bits_m13(hdr);
        const u8* code = hdr + lastCode;
        u8 expected[CHUNK_ECC_BYTES];
        DbbtLastChunkCode(expected);
        // Traced for the first socket only; MapBlocks sets once back to zero.
        if (once == 0) {
            once = 1;
            Post(0, "DBBT Page:%d Added CRC: %2X %2X %2X %2X,  ECC: %2X%2X%2X%2X  %2X%2X%2X%2X  %2X%2X%2X%2X %2X ", 0,
                 hdr[10], hdr[11], hdr[12], hdr[13], code[0], code[1], code[2], code[3], code[4], code[5], code[6],
                 code[7], code[8], code[9], code[10], code[11], code[12]);
        }
        // A difference means that the template's last chunk holds something other than the bytes
        // DbbtLastChunkCode assumes, so the header would not match what is expected of it.
        for (u32 k = 0; k < sizeof kDbbtCheckedCode / sizeof kDbbtCheckedCode[0]; k++)
            if (code[kDbbtCheckedCode[k]] != expected[kDbbtCheckedCode[k]])
                m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "DBBT->ECC Signature error!");

        std::memset(list, 0, m_page_sz_bytes);
        // Byte 0 stays zero and the other nine metadata bytes are erased.
        std::memset(list + 1, 0xFF, METADATA_BYTES - 1);
        PutLe32(list + LIST_COUNT_AT, n);
        for (u32 i = 0; i < n; i++)
            PutLe32(list + LIST_ENTRIES_AT + 4 * i, m_bb_table_p[d][i].bad_blk);
        // Set before the codes are computed, because with 2048-byte pages this byte lies within
        // the data of the last chunk (1585..2096).
        list[m_page_size] = 0xFF;
        BCH_8bits_m13(list);
        // The exchange comes last: the codes are computed over the bytes in their 8-bit order and
        // move along with the data.
        if (m_dev_word_size == 2) {
            SwapEndianBuff(hdr, m_page_sz_bytes);
            SwapEndianBuff(list, m_page_sz_bytes);
        }
    }
    const std::clock_t took = std::clock() - began;
    ose::dbgprintf("BBMgr_GMPF_NFC_IMX28_BBT::CreateDBBTPage() took %04d ms\n",
                   static_cast<int>(took / (CLOCKS_PER_SEC / 1000)));
}

// Computes the code a header's last chunk must have, from a chunk of zeros with the mark byte
// erased. It passes the encoder the same third argument as BCH_8bits_m13 does for that chunk, as
// the two results are compared.
void BBMgr_GMPF_NFC_IMX28_BBT::DbbtLastChunkCode(u8* code)
{
    const u32 chunks = m_mainarea_sz_bytes / CHUNK_BYTES;
    const u32 first = METADATA_BYTES + CHUNK_STRIDE * (chunks - 1);
    u8 chunk[CHUNK_BYTES];
    std::memset(chunk, 0, sizeof chunk);
    // With four chunks the last starts at 1585, so page byte 2048 is byte 2048 - 1585 = 463 of the
    // chunk. If the mark byte falls outside the chunk, the chunk stays all zeros.
    if (m_page_size >= first && m_page_size < first + CHUNK_BYTES)
        chunk[m_page_size - first] = 0xFF;
    Imx28Bch8Chunk(chunk, code, CHUNK_BYTES * (chunks - 1));
}

// Stores the complement of the plain byte sum, low byte first: the bytes 1, 2 and 3 sum to 6 and
// give F9 FF FF FF. The range is cut at the end of the page. The result is written after the
// summing, so it may go into the same page.
void BBMgr_GMPF_NFC_IMX28_BBT::ComputeCheckSum_IMX28(const u8* page, u8* out, u32 first, u32 count)
{
    u32 sum = 0;
    for (u32 i = 0; i < count && first + i < m_page_sz_bytes; i++)
        sum += page[first + i];
    PutLe32(out, ~sum);
    Post(2, "CheckSum32 : %4x %2x %2x %2x %2x ", static_cast<unsigned>(count), out[0], out[1], out[2], out[3]);
    if (m_dbg_level <= 2)
        return;
    // Just a trace for debug level 3 and above: it prints the parity of whole groups of 16 bytes
    // and stores nothing.
    for (u32 i = 0; i + 16 <= count && first + i + 16 <= m_page_sz_bytes; i += 16) {
        u8 q[16];
        for (u32 k = 0; k < 16; k++)
            q[k] = FcbParity(page[first + i + k]);
        Post(3, "Partity : %4x %2x %2x %2x %2x  %2x %2x %2x %2x  %2x %2x %2x %2x  %2x %2x %2x %2x",
             static_cast<unsigned>(first + i), q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10],
             q[11], q[12], q[13], q[14], q[15]);
    }
}

// Gives five parity bits over the eight data bits, p0 in bit 0 up to p4 in bit 4. For 0x01 the
// data bit enters p2, p3 and p4, so the result is 4 + 8 + 16 = 0x1C; for 0 it is 0.
u8 BBMgr_GMPF_NFC_IMX28_BBT::FcbParity(u8 d)
{
    auto bit = [d](int k) { return (d >> k) & 1; };
    const int p0 = bit(6) ^ bit(5) ^ bit(3) ^ bit(2);
    const int p1 = bit(7) ^ bit(5) ^ bit(4) ^ bit(2) ^ bit(1);
    const int p2 = bit(7) ^ bit(6) ^ bit(5) ^ bit(1) ^ bit(0);
    const int p3 = bit(7) ^ bit(4) ^ bit(3) ^ bit(0);
    const int p4 = bit(6) ^ bit(4) ^ bit(3) ^ bit(2) ^ bit(1) ^ bit(0);
    return static_cast<u8>(p0 | p1 << 1 | p2 << 2 | p3 << 3 | p4 << 4);
}

void BBMgr_GMPF_NFC_IMX28_BBT::SwapEndianBuff(u8* buffer, u32 n)
{
    // Whole pairs only: an odd last byte stays (a count of 0 would mean a whole page).
    if (n >= 2)
        BBMgr_SwapEndian(buffer, n & ~1u, nullptr, 16);
}

void BBMgr_GMPF_NFC_IMX28_BBT::Flexmemcpy(u8* dst, u8* src, u32 count, u8 width)
{
    // A width of 0 asks for the device's own: a word size of 2 gives 16.
    if (width == 0)
        width = static_cast<u8>(m_dev_word_size * 8);
    if (width != 8 && width != 16)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Flexmemcpy Error\n");
    BBTable_Flexmemcpy(dst, src, count, width);
}

void BBMgr_GMPF_NFC_IMX28_BBT::PrintPartitionTable(u32 d, u32 j)
{
    // The heading goes out with partition 0, so the caller has to begin there and count up.
    if (j == 0)
        Post(0, "Skt P StartB EndB Size BB");
    if (IsPartitionUsed(j))
        Post(0, "%3X %1X %4d %4d %4d %4d", static_cast<unsigned>(SocketNumChange(d + 1)), static_cast<unsigned>(j),
             static_cast<int>(m_dwPartitionStart[j]), static_cast<int>(m_dwPartitionEnd[j]),
             static_cast<int>(m_dwPartitionLength[j]), static_cast<int>(m_dwPartitionBadBlocks[d][j]));
}

void BBMgr_GMPF_NFC_IMX28_BBT::PrintMappedBlocks(u32 d)
{
    const BB_TABLE_ENTRY* list = m_bb_table_p[d];
    for (u32 k = 0; list && m_BlockMap_p[d] && k < m_bb_listed[d]; k++) {
        const u32 b = list[k].bad_blk;
        // A listed block past the device has no map entry; it is shown as not used instead of
        // being looked up.
        const u32 to = b < m_dev_blocks ? m_BlockMap_p[d][b] : kNoBlock;
        // A bad block kept in place sits out: nothing of the image goes there.
        if (to != b && to != kNoBlock)
            Post(0, "SKT:%d, Blocks mapped %d --> %d", static_cast<int>(SocketNumChange(d + 1)), static_cast<int>(b),
                 static_cast<int>(to));
        else
            Post(0, "SKT:%d, Blocks mapped %d --> Not used", static_cast<int>(SocketNumChange(d + 1)),
                 static_cast<int>(b));
    }
}

// --- Pages -------------------------------------------------------------------------------------

void BBMgr_GMPF_NFC_IMX28_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    // Takes the host's page first, then replaces it where the boot area or the chip-ID block needs
    // something else. The mode starts as one page for all sockets and changes to per-socket as
    // soon as their pointers may differ.
    UnplacedImageCheckOnce("a skipping partition's good blocks end before them");
    mode = DATA_MODE_GANG;
    // Without chip-ID programming the chip-ID setting names no block: it is an image block.
    if (block == m_chipid_blk && m_chipid_prog != 0) {
        // The host hands the chip-ID block over as one page of its own.
        if (ImageContent::ImagePassRunning(m_api_p)) {
            // The end pointer names the last byte, hence the 1 added: offsets 0 and 2111 make 2112
            // bytes. Missing or reversed pointers count as no bytes.
            const u64 bytes = info.beg_data_p && info.end_data_p >= info.beg_data_p
                                  ? static_cast<u64>(info.end_data_p - info.beg_data_p) + 1
                                  : 0;
            if (bytes > m_page_sz_bytes)
                ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: img_page_sz <= m_page_sz_bytes");
            if (info.num_blks != 1)
                ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: img_page_info.num_sectors == 1");
        }
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = info.beg_data_p;
    } else {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
    }

    if (block < m_fw_start_blk) {
        // FCB copies go out as the image has them, and just the first page of the first copy is
        // checked.
        if (block < m_fcb_copies) {
            if (block == 0 && page == 0)
                FcbCheck(block, page, data[0]);
        } else if (m_dbbt_create != 0 && (page == DBBT_HEADER_PAGE || page == DBBT_LIST_PAGE)) {
            // These two pages replace the image's in the DBBT blocks; the other pages there stay
            // the image's.
            mode = DATA_MODE_PER_SOCKET;
            for (u32 d = 0; d < BB_MAX_DUTS; d++)
                data[d] = page == DBBT_HEADER_PAGE ? m_dbbt_hdr_p[d] : m_dbbt_list_p[d];
        }
        // Has to follow the DBBT pages above, so that the null pointer of a socket whose boot
        // block is bad replaces its table page as well. The other sockets keep their data, which
        // is why the mode turns per-socket.
        for (u32 d = 0; d < BB_MAX_DUTS; d++) {
            if (!ListedBadBlocksCount(d, block, block))
                continue;
            mode = DATA_MODE_PER_SOCKET;
            data[d] = nullptr;
            if (page == 0)
                Post(1, "PageDataGet-Device bad block igored DUT %x block: %x", static_cast<unsigned>(4 - d),
                     static_cast<unsigned>(block));
        }
        return;
    }
    if (block != m_chipid_blk || page != 0 || m_chipid_prog == 0)
        return;
    // The flag is set when block 0 page 0 passes through FcbCheck, so that page has to be asked
    // for earlier in the same pass.
    if (programming == 0) {
        // The chip-ID page goes out only behind a boot area whose FCB passed: a pass without
        // that would leave it out.
        if (!ImageContent::ImagePassRunning(m_api_p))
            return;
        Post(0, "CHIP-ID - blk: %d not built: block 0 page 0 has not passed its FCB checksum",
             static_cast<int>(block));
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile,
                                "FCB checksum of block 0 page 0 not matched before the chip-ID page");
    }
    ChipIdPagesBuild(block, page, info);
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = m_page_buf_p[d];
}

// Compares the image's FCB with its stored checksum and then with its parity bytes. A checksum
// that does not match just returns and leaves programming at 0, so the refusal comes later, at the
// chip-ID page. Once the checksum matches, a wrong parity byte raises an exception at once.
void BBMgr_GMPF_NFC_IMX28_BBT::FcbCheck(u32 block, u32 page, const u8* bytes)
{
    if (!bytes)
        return;
    u8 sum[4];
    ComputeCheckSum_IMX28(bytes, sum, FCB_SUMMED_AT, FCB_AT + FCB_BYTES - FCB_SUMMED_AT);
    if (std::memcmp(sum, bytes + FCB_AT, sizeof sum) != 0)
        return;
    programming = 1;
    Post(0, "FCB  Blk:%d P:%d S:%x ChkSum32: %X%X%X%X recalculated & matched image.", static_cast<int>(block),
         static_cast<int>(page), static_cast<unsigned>(m_page_sz_bytes), sum[0], sum[1], sum[2], sum[3]);
    for (u32 i = 0; i < FCB_BYTES; i++) {
        // There is one parity byte for each FCB byte, at the same index in the area that starts at
        // FCB_PARITY_AT.
        const u8 want = FcbParity(bytes[FCB_AT + i]);
        const u8 stored = bytes[FCB_PARITY_AT + i];
        if (stored == want)
            continue;
        Post(0, "FCB  Blk:%d P:%d S:%x ECC: %X <-> %X does not match image!", static_cast<int>(block),
             static_cast<int>(page), static_cast<unsigned>(m_page_sz_bytes), stored, want);
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "FCB ECC error in Image!");
    }
    Post(0, "FCB  Blk:%d P:%d S:%x ECC-SED: recalculated & Verified with image.", static_cast<int>(block),
         static_cast<int>(page), static_cast<unsigned>(m_page_sz_bytes));
}

void BBMgr_GMPF_NFC_IMX28_BBT::ChipIdPagesBuild(u32 block, u32 page, const ImagePageInfo& info)
{
    // Makes each socket's page from the host's page and the signature. The order is fixed:
    // signature at byte 0, move behind the metadata, chunk codes, byte exchange.
    const u8* window = info.beg_data_p;
    Post(0, "CHIP-ID - blk: %d %d %x %x %x", static_cast<int>(block), static_cast<int>(m_chipid_prog),
         m_chipid_sig[0], m_chipid_sig[1], m_chipid_sig[2]);
    // The host's page, as far as its window holds one; erased past it.
    u64 have = 0;
    if (window && info.end_data_p >= window)
        have = static_cast<u64>(info.end_data_p - window) + 1;
    // A shorter window leaves erased bytes behind it, and a longer one is cut to the page buffer.
    const u32 copy = have < m_page_sz_bytes ? static_cast<u32>(have) : m_page_sz_bytes;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* p = m_page_buf_p[d];
        std::memset(p, 0xFF, m_page_sz_bytes);
        if (copy)
            std::memcpy(p, window, copy);
        // A socket that is not active keeps the plain copy of the host's page, without signature,
        // codes or byte exchange.
        if (!(active & (1u << d)))
            continue;
        // A signature that begins with two 0xFF bytes counts as absent, and the bytes of the
        // host's page are used in its place.
        if (!(m_chipid_sig[0] == 0xFF && m_chipid_sig[1] == 0xFF))
            std::memcpy(p, m_chipid_sig, SIGNATURE_BYTES);
        // When the signature bytes are all erased there is nothing to protect: the page is neither
        // moved nor given codes.
        bool erased = true;
        for (u32 i = 0; i < SIGNATURE_BYTES && erased; i++)
            erased = p[i] == 0xFF;
        if (!erased) {
            Post(0, "CHIP-ID - Blk:%d P:%d - Relocated to offset %d  %2X %2X %2X %2X", static_cast<int>(block),
                 static_cast<int>(page), METADATA_BYTES, p[0], p[1], p[2], p[3]);
            // The two ranges overlap when the signature is longer than the ten bytes it moves by,
            // hence memmove. The metadata bytes are erased afterwards, since they still hold the
            // signature's start.
            std::memmove(p + METADATA_BYTES, p, SIGNATURE_BYTES);
            std::memset(p, 0xFF, METADATA_BYTES);
            BCH_8bits_m13(p);
            once += 1;
            const u32 chunks = m_mainarea_sz_bytes / CHUNK_BYTES;
            const u8* c = p + METADATA_BYTES + CHUNK_STRIDE * (chunks - 1) + CHUNK_BYTES;
            Post(0, "CID B:%d P:%d d: %2X%2X%2X%2X %2X%2X%2X%2X  %2X%2X%2X%2X  crc: %2X%2X%2X%2X %2X%2X%2X%2X  "
                    "%2X%2X%2X%2X %2X ",
                 static_cast<int>(block), static_cast<int>(page), p[10], p[11], p[12], p[13], p[14], p[15], p[16],
                 p[17], p[18], p[19], p[20], p[21], c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                 c[11], c[12]);
        }
        if (m_dev_word_size == 2)
            SwapEndianBuff(p, m_page_sz_bytes);
    }
}

// --- DBBT read-back ----------------------------------------------------------------------------

int BBMgr_GMPF_NFC_IMX28_BBT::BB_InitialHandleBBMark()
{
    // Forgets what an earlier search gathered. It has to run before the pages of new devices are
    // analysed, or the masks and block bits of the previous ones would count for them.
    m_dbbt_found = -1;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        m_dbbt_cnt[d] = 0;
    m_dbbt_seen = 0;
    m_dbbt_listed = 0;
    m_dbbt_rejected = 0;
    if (m_dbbt_bbinfo_p)
        std::memset(m_dbbt_bbinfo_p, 0, m_dev_blocks);
    return 1;
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_TableQueryPage(int index, int& block, int& page)
{
    // An index outside the range ends the query with false and leaves block and page untouched.
    if (index < 0 || index >= TABLE_PAGES)
        return false;
    page = index % 5;
    block = 4 + index / 4;
    Post(3, "TableQuery  pI, bchkI, pchkI  %d %d %d", index, block, page);
    return true;
}

// Takes one page read from the sockets and moves each socket on by itself. The first page with the
// fingerprint gives the count, and a later page that starts with the same count is taken as the
// list. A header cannot serve as its own list, since the two are alternatives for one page. A bit
// in m_dbbt_rejected stops the search for that socket alone.
bool BBMgr_GMPF_NFC_IMX28_BBT::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (index == 0)
        Post(1, "Searching DBBT pageindex:#%d MaxBlk#:%d Psize:%X", index, static_cast<int>(TABLE_PAGES),
             static_cast<unsigned>(m_page_size));
    if (index < 10)
        Post(3, "Searching DBBT pageindex:#%d MaxBlk#:%x Psize:%X", index, static_cast<unsigned>(m_dev_blocks),
             static_cast<unsigned>(m_page_size));
    if (index < 0 || index >= TABLE_PAGES || !pages)
        return false;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u8 bit = static_cast<u8>(1u << d);
        u8* buf = m_page_buf_p[d];
        if (!(active & bit) || !pages[d] || !buf)
            continue;
        Flexmemcpy(buf, reinterpret_cast<u8*>(pages[d]), m_page_size + m_spare_sz, 0);
        BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
        Post(2, "Dut:%d Indx:%d, p_size:%x Active_dut:%x dut:%x, Adr:%x data: %x %x %x %x", static_cast<int>(4 - d),
             index, static_cast<unsigned>(m_page_size), static_cast<unsigned>(active), static_cast<unsigned>(d),
             static_cast<unsigned>(DBBT_FINGERPRINT_AT), buf[14], buf[15], buf[16], buf[17]);
        if (m_dbbt_rejected & bit)
            continue;
        if (!(m_dbbt_seen & bit)) {
            if (!IsDbbt(buf + DBBT_FINGERPRINT_AT))
                continue;
            // The count is kept to recognise the list page by, and the limit on it also keeps the
            // later entry reads inside the page.
            const u32 count = GetLe32(buf + DBBT_COUNT_AT);
            // A count whose entries cannot stand in a list page is not a DBBT of this writer.
            if (count > LIST_MAX_ENTRIES) {
                m_dbbt_rejected |= bit;
                continue;
            }
            if (index < 5)
                Post(1, "DBBT-Signature found-      Dut:%d  indx:%d  Adr: %x BB Countt: %x", static_cast<int>(4 - d),
                     index, static_cast<unsigned>(DBBT_FINGERPRINT_AT), static_cast<unsigned>(count));
            m_dbbt_cnt[d] = count;
            m_dbbt_seen |= bit;
            // Counts the sockets with a header; BB_GetBadBlockInfo needs just the difference from
            // -1.
            m_dbbt_found++;
        } else if (!(m_dbbt_listed & bit) && GetLe32(buf + LIST_COUNT_AT) == m_dbbt_cnt[d]) {
            DbbtListTake(d, index, buf);
        }
    }
    return true;
}

// Checks all entries before it marks any block, so a refused list leaves nothing behind: with
// entries 5 and 9000 on a device of 4096 blocks, block 5 is not marked either. The caller has
// already limited the count.
bool BBMgr_GMPF_NFC_IMX28_BBT::DbbtListTake(u32 d, int index, const u8* page)
{
    const u8 bit = static_cast<u8>(1u << d);
    const u32 count = m_dbbt_cnt[d];
    // A block past the device is no entry of this device's table: the socket counts as one
    // without a DBBT.
    for (u32 i = 0; i < count; i++)
        if (GetLe32(page + LIST_ENTRIES_AT + 4 * i) >= m_dev_blocks) {
            m_dbbt_rejected |= bit;
            return false;
        }
    m_dbbt_listed |= bit;
    Post(0, "DBBT-Table found in Dut: %d  indx: %d  BB Count: %x", static_cast<int>(4 - d), index,
         static_cast<unsigned>(count));
    Post(2, "Searching DBBT table-      Dut %d  indx: %d  count: %x adr:0x0 BB Count: %x %x %x %x",
         static_cast<int>(4 - d), index, static_cast<unsigned>(count), page[14], page[15], page[16], page[17]);
    for (u32 i = 0; i < count; i++) {
        const u32 b = GetLe32(page + LIST_ENTRIES_AT + 4 * i);
        // The bits of the sockets share the block's byte: a block listed for DUTs 0 and 2 ends up
        // as 0x05.
        m_dbbt_bbinfo_p[b] = static_cast<u8>(m_dbbt_bbinfo_p[b] | bit);
        Post(2, "  Tables here: DUT:  %x %x BB-cnt %d   BB-Blk#: %d %d", static_cast<unsigned>(4 - d),
             static_cast<unsigned>(bit), static_cast<int>(i), static_cast<int>(b), static_cast<int>(count));
    }
    return true;
}

bool BBMgr_GMPF_NFC_IMX28_BBT::BB_GetBadBlockInfo(u8* info)
{
    // Without a header from any socket there is nothing to give, and false is returned with the
    // caller's array untouched.
    if (!info || m_dbbt_found == -1 || !m_dbbt_bbinfo_p)
        return false;
    // A DBBT that lists the blocks up to a partition's End only says nothing of the blocks
    // past it: taken alone it would have their bad blocks erased and programmed. The marks
    // give every bad block instead.
    if (m_dbbt_last_part != 0 && m_dbbt_last_blk < m_dev_blocks - 1) {
        Post(0, "DBBT lists blocks up to %d only: the bad blocks come from the marks",
             static_cast<int>(m_dbbt_last_blk));
        return false;
    }
    // At least one socket has given a header by now, so an active socket without a complete table
    // is a different kind of device and is rejected.
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u8 bit = static_cast<u8>(1u << d);
        // A socket whose header and list were not both taken has no bad blocks to give.
        if (!(active & bit) || ((m_dbbt_seen & bit) && (m_dbbt_listed & bit) && !(m_dbbt_rejected & bit)))
            continue;
        SocketReject(d, REJECT_EACH, 0x4242, "Fresh and Reprogram devices are mixed  skt:%x badDUT:%x %x",
                     static_cast<unsigned>(4 - d), static_cast<unsigned>(bit), static_cast<unsigned>(m_dbbt_found));
    }
    // The caller's array has to hold m_dev_blocks bytes, one for each block, with the sockets'
    // bits as DbbtListTake set them.
    std::memcpy(info, m_dbbt_bbinfo_p, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(281, "Generic MPF NFC IMX28 BBT", BBMgr_GMPF_NFC_IMX28_BBT, BBMgr_GMPF_NFC_IMX28_BBT);
