// Scheme 156: partitions of mixed bad-block styles, with bad-block map pages in the map
// partitions and the map read back at power up.
#include "mpf/BBMgr_MixedStyleMPF.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "platform/ose.h"
#include "support/ImageContent.h"
#include "support/PartitionRules.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_MixedStyleMPF.cpp";
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const u32 kLineMax = 200; // a text for MgrLogMsg, which cuts it into event-log lines
const int OPERATION_PROGRAM = 3;
const int OPERATION_PROGRAM_VERIFY = 10;
const int SELECTION_PROGRAM = 1;

const char kSignatureMain[] = "Bbt0";   // the copy in the device's last block
const char kSignatureMirror[] = "1tbB"; // every other copy

const char kEndPastDevice[] = "Partition End Address exceeds device size.";

// The sixteen partitions as the shared partition rules name them, for their layout check.
const PARTITION_VARIANT kMixedLayout = {
    "BBMgr_MixedStyleMPF",
    "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 1,
    nullptr, false,                 // all sixteen partitions
    nullptr,                        // no data offset
    PARTITION_VARIANT::END_ON_DEVICE,
    false,                          // Start and End are checked by the scheme
    false,                          // the partitions come in any order
    PARTITION_VARIANT::SELECT_WINDOWS,
    "",                             // a socket short of blocks has a line of the scheme's own
    kSrcFile, kSrcFile,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

u16 ActiveDuts() { return static_cast<u16>(ActiveDUTMaskGet() & 0xF); }

} // namespace

BadBlockMgr* BBMgr_MixedStyleMPF::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MixedStyleMPF(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MixedStyleMPF::BBMgr_MixedStyleMPF(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_ReedSolomon()
{
    // Pool memory is not cleared: everything tested later is set here.
    for (u32 i = 0; i < PARTITIONS_MAX; i++) {
        m_PartitionStart[i] = kNoBlock;
        m_PartitionEnd[i] = kNoBlock;
        m_PartitionLength[i] = 0;
        m_PartitionStyle[i] = STYLE_SKIP;
        m_PartitionMaxBB[i] = kNoBlock;
        m_PartitionDataStart[i] = kNoBlock;
        m_PartitionNoPadding[i] = false;
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_PageBuf_p[d] = nullptr;
        m_TablePageValid[d] = -1;
        m_TablePagesSeen[d] = 0;
    }
    m_SwapPageBuf_p = nullptr;
    m_BadBlockInfo_p = nullptr;
    m_BBTablepagesPerBlock = 0;
    m_BBTablepages = 0;
    m_BBMapBlock = kNoBlock;
    m_bbmarkmask = 0xFF00;
    m_bbmarkLocation = 0;
    m_bImageChecked = false;
    ose::dbgprintf("BBMgr_MixedStyleMPF: construct\n");
}

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF()
{
    ose::dbgprintf("BBMgr_MixedStyleMPF: dtor\n");
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_PageBuf_p[d])
            m_api_p->MemFree(m_PageBuf_p[d]);
        m_PageBuf_p[d] = nullptr;
    }
    if (m_BadBlockInfo_p)
        m_api_p->MemFree(m_BadBlockInfo_p);
    m_BadBlockInfo_p = nullptr;
    if (m_SwapPageBuf_p)
        m_api_p->MemFree(m_SwapPageBuf_p);
    m_SwapPageBuf_p = nullptr;
}

u32 BBMgr_MixedStyleMPF::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

u32 BBMgr_MixedStyleMPF::NumBlocksReadGet() { return NumBlocksProgGet(); }

bool BBMgr_MixedStyleMPF::IsPartitionUsed(u32 index)
{
    return index < PARTITIONS_MAX && m_PartitionStart[index] != kNoBlock && m_PartitionLength[index] != 0 &&
           m_PartitionLength[index] != kNoBlock;
}

// The image holds a partition's Length blocks from its DataStart, except a padded style-2
// partition, whose image span is the whole partition with the data in its top blocks, where
// the data lands on the device.
u32 BBMgr_MixedStyleMPF::FindPartition(u32 block)
{
    for (u32 i = 0; i < PARTITIONS_MAX; i++) {
        if (!IsPartitionUsed(i))
            continue;
        u32 first = m_PartitionDataStart[i];
        if (m_PartitionStyle[i] == STYLE_MAP_SKIP && !m_PartitionNoPadding[i])
            first += m_PartitionEnd[i] - m_PartitionStart[i] + 1 - m_PartitionLength[i];
        if (block >= first && block - first < m_PartitionLength[i])
            return i;
    }
    return NO_PARTITION;
}

u32 BBMgr_MixedStyleMPF::DeviceBlockOf(u32 p, u32 block)
{
    if (m_PartitionStyle[p] != STYLE_MAP_SKIP)
        return block - m_PartitionDataStart[p] + m_PartitionStart[p];
    // The top Length blocks of the partition.
    const u32 top = m_PartitionEnd[p] - m_PartitionLength[p] + 1;
    u32 first = m_PartitionDataStart[p];
    if (!m_PartitionNoPadding[p])
        first += top - m_PartitionStart[p];
    return block - first + top;
}

u32 BBMgr_MixedStyleMPF::FirstMapPartition()
{
    for (u32 i = 0; i < PARTITIONS_MAX; i++)
        if (IsPartitionUsed(i) && (m_PartitionStyle[i] == STYLE_MAP_SKIP || m_PartitionStyle[i] == STYLE_MAP_NONE))
            return i;
    return NO_PARTITION;
}

// --- Initialize ----------------------------------------------------------------------------

void BBMgr_MixedStyleMPF::Initialize()
{
    ose::dbgprintf("*******StdNand was built at %s*******************\n", __DATE__ " " __TIME__);
    BadBlockMgr::Initialize();
    m_BBMapBlock = kNoBlock;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (!m_PageBuf_p[d])
            m_PageBuf_p[d] =
                static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the map page", __LINE__, kSrcFile));
    if (!m_SwapPageBuf_p)
        m_SwapPageBuf_p =
            static_cast<u8*>(HostMemAlloc(m_api_p, m_page_sz_bytes, "the exchanged page", __LINE__, kSrcFile));

    SettingsRead();
    PartitionsCheck();
    NoPaddingApply();
    PartitionsLog();

    // One copy of the map: four entries a byte, a page's main area holds four times its bytes.
    const u32 perPage = 4 * m_mainarea_sz_bytes;
    m_BBTablepagesPerBlock = perPage ? (m_dev_blocks + perPage - 1) / perPage : 0;
    const u32 map = FirstMapPartition();
    m_BBTablepages = map == NO_PARTITION ? 0 : m_BBTablepagesPerBlock * m_PartitionLength[map];
    if (map != NO_PARTITION)
        MapGeometryCheck();

    BlocksSelect();

    if (!m_BadBlockInfo_p) {
        m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
        if (!m_BadBlockInfo_p)
            m_api_p->ExceptionRaise(ERR_ASSERT, __LINE__, kSrcFile, "assert failed: m_BadBlockInfo_p");
    }
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);

    m_bbmarkmask = 0xFF00;
    char text[kLineMax];
    if (m_dev_word_size == 2) {
        std::snprintf(text, sizeof text,
                      "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping "
                      "function under 16bit mode.\n");
        MgrLogMsg(text, static_cast<int>(sizeof text));
    }
    ose::dbgprintf("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n", static_cast<int>(m_BBTablepagesPerBlock),
                   static_cast<int>(m_BBTablepages));
    // Where the mark lies in the spare area of the last section, in bus words.
    const int sections = static_cast<int>(m_page_sz_bytes / SECTION_BYTES);
    m_bbmarkLocation = m_dev_word_size ? (sections * SECTION_BYTES - 15 - static_cast<int>(m_page_size)) /
                                             static_cast<int>(m_dev_word_size)
                                       : 0;
    std::snprintf(text, sizeof text, "BB Mark Location = #%d, m_bbmarkmask = 0x%X\n", m_bbmarkLocation,
                  static_cast<unsigned>(m_bbmarkmask));
    MgrLogMsg(text, static_cast<int>(sizeof text));
}

void BBMgr_MixedStyleMPF::SettingsRead()
{
    char name[64];
    for (u32 i = 0; i < PARTITIONS_MAX; i++) {
        const int n = static_cast<int>(i + 1);
        u32 v;
        m_PartitionStart[i] = kNoBlock;
        std::snprintf(name, sizeof name, "QMP Partition %d Start", n);
        m_api_p->SFValueGet(name, &m_PartitionStart[i]);
        m_PartitionDataStart[i] = m_PartitionStart[i];
        m_PartitionEnd[i] = kNoBlock;
        std::snprintf(name, sizeof name, "QMP Partition %d End", n);
        m_api_p->SFValueGet(name, &m_PartitionEnd[i]);
        m_PartitionLength[i] = 0;
        std::snprintf(name, sizeof name, "QMP Partition %d Length", n);
        m_api_p->SFValueGet(name, &m_PartitionLength[i]);

        u32 attribute = 0;
        std::snprintf(name, sizeof name, "QMP Partition %d Attribute", n);
        const bool hasAttribute = m_api_p->SFValueGet(name, &attribute);

        // A Style setting counts only when it says "not supported"; otherwise the attribute's
        // low byte gives the style and its bit 7 the padding.
        m_PartitionNoPadding[i] = false;
        std::snprintf(name, sizeof name, "QMP Partition %d Style", n);
        if (m_api_p->SFValueGet(name, &v) && v == 0xFFFFFFFF) {
            m_PartitionStyle[i] = 0xFFFFFFFF;
        } else if (hasAttribute && (attribute & 0xFF) != 0xFF) {
            m_PartitionStyle[i] = attribute & 0x7F;
            m_PartitionNoPadding[i] = (attribute & 0x80) != 0;
        } else {
            m_PartitionStyle[i] = STYLE_SKIP;
        }

        // A maxBB setting counts only when it says "no limit"; otherwise the attribute's upper
        // half, or the style's default.
        const u32 span = m_PartitionEnd[i] - m_PartitionStart[i];
        std::snprintf(name, sizeof name, "QMP Partition %d maxBB", n);
        if (m_api_p->SFValueGet(name, &v) && v == 0xFFFFFFFF)
            m_PartitionMaxBB[i] = 0xFFFFFFFF;
        else if (hasAttribute && (attribute >> 16) != 0xFFFF)
            m_PartitionMaxBB[i] = attribute >> 16;
        else if (m_PartitionStyle[i] == STYLE_NONE)
            m_PartitionMaxBB[i] = span;
        else if (m_PartitionStyle[i] == STYLE_MAP_NONE)
            m_PartitionMaxBB[i] = span ? span - 1 : 0;
        else
            m_PartitionMaxBB[i] = span - m_PartitionLength[i] + 1;
    }
}

// Every used partition lies on the device, holds its Length blocks, and shares no block with
// another, and at least one is used: otherwise two image blocks would land in one block, a
// block off the device would be put on the bus, or nothing would be written and the job pass.
void BBMgr_MixedStyleMPF::PartitionsCheck()
{
    char name[64];
    u32 start[PARTITIONS_MAX];
    u32 size[PARTITIONS_MAX];
    for (u32 j = 0; j < PARTITIONS_MAX; j++) {
        start[j] = kNoBlock; // unused, as the partition rules see it
        size[j] = 0;
        if (!IsPartitionUsed(j))
            continue;
        const int n = static_cast<int>(j + 1);
        if (m_PartitionEnd[j] == kNoBlock) {
            std::snprintf(name, sizeof name, "Missing parameter: QMP Partition %d End", n);
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, name);
        }
        // End is the partition's last block: the block count itself is already off the device.
        if (m_PartitionEnd[j] >= m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kEndPastDevice);
        if (m_PartitionStart[j] > m_PartitionEnd[j]) {
            std::snprintf(name, sizeof name, "QMP Partition %d Start", n);
            SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
        }
        start[j] = m_PartitionStart[j];
        size[j] = m_PartitionEnd[j] - m_PartitionStart[j] + 1;
    }
    const PARTITION_TABLES tables = {start, m_PartitionEnd, m_PartitionLength, size, nullptr, {}, PARTITIONS_MAX};
    PartitionRules::LayoutCheck(*this, kMixedLayout, tables);
}

void BBMgr_MixedStyleMPF::NoPaddingApply()
{
    for (u32 j = 0; j < PARTITIONS_MAX; j++) {
        if (!IsPartitionUsed(j) || !m_PartitionNoPadding[j])
            continue;
        // The blocks of j without data are not in the image: what follows j moves down.
        const u32 unused = m_PartitionEnd[j] - m_PartitionStart[j] - m_PartitionLength[j] + 1;
        for (u32 k = 0; k < PARTITIONS_MAX; k++)
            if (IsPartitionUsed(k) && m_PartitionStart[k] > m_PartitionStart[j])
                m_PartitionDataStart[k] -= unused;
    }
}

void BBMgr_MixedStyleMPF::PartitionsLog()
{
    char text[kLineMax];
    for (u32 j = 0; j < PARTITIONS_MAX; j++) {
        if (!IsPartitionUsed(j))
            continue;
        std::snprintf(text, sizeof text,
                      "Partition#%d: start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) %sstyle = 0x%X, "
                      "maxBB = #%d [IN BLOCK]\n",
                      static_cast<int>(j), static_cast<unsigned>(m_PartitionStart[j]),
                      static_cast<unsigned>(m_PartitionEnd[j]), static_cast<unsigned>(m_PartitionLength[j]),
                      static_cast<int>(m_PartitionDataStart[j]), m_PartitionNoPadding[j] ? "NO PADDING " : "",
                      static_cast<unsigned>(m_PartitionStyle[j]), static_cast<int>(m_PartitionMaxBB[j]));
        MgrLogMsg(text, static_cast<int>(sizeof text));
    }
    std::snprintf(text, sizeof text,
                  "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n");
    MgrLogMsg(text, static_cast<int>(sizeof text));
}

// The blocks of no partition are not written; the map partitions' blocks always are.
void BBMgr_MixedStyleMPF::BlocksSelect()
{
    for (u32 b = 0; b < NumBlocksProgGet(); b++) {
        const u32 p = FindPartition(b);
        if (p == NO_PARTITION) {
            m_api_p->SectorSelectSet(SELECTION_PROGRAM, b, false);
            m_api_p->SectorSelectCommit();
        } else if (m_PartitionStyle[p] == STYLE_MAP_SKIP || m_PartitionStyle[p] == STYLE_MAP_NONE) {
            m_BBMapBlock = b;
            ose::dbgprintf("Found BBMAP block, setting program flag for block #%d\n", static_cast<int>(b));
            m_api_p->SectorSelectSet(SELECTION_PROGRAM, b, true);
            m_api_p->SectorSelectCommit();
        }
    }
}

// A map copy must fit one block, and one page's sections must hold its share of the entries.
void BBMgr_MixedStyleMPF::MapGeometryCheck()
{
    char text[kLineMax];
    const u32 sections = m_page_sz_bytes / SECTION_BYTES;
    const u32 perPage = 4 * m_mainarea_sz_bytes;
    const u32 entries = perPage < m_dev_blocks ? perPage : m_dev_blocks;
    const u32 needed = (entries + SECTION_ENTRIES - 1) / SECTION_ENTRIES;
    if (sections == 0 || sections < needed) {
        std::snprintf(text, sizeof text,
                      "The bad block map needs pages of %d sections of 528 bytes, the device's pages hold %d",
                      static_cast<int>(needed ? needed : 1), static_cast<int>(sections));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    if (m_BBTablepagesPerBlock > m_pages_per_blk || m_BBTablepagesPerBlock > 64) {
        std::snprintf(text, sizeof text, "The bad block map needs %d pages per copy, a block has %d",
                      static_cast<int>(m_BBTablepagesPerBlock), static_cast<int>(m_pages_per_blk));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
}

// --- Translation -----------------------------------------------------------------------------

// While programming, logical block 0 and the map block change places, so that the map is
// written first. Both must be walked in this pass for that to be sound: both selected and the
// map block inside the image (a pass that stops before the map block would leave image
// block 0 unwritten). Otherwise each block keeps its own place, which is always right.
bool BBMgr_MixedStyleMPF::ExchangeApplies(u32 block)
{
    if (m_BBMapBlock == kNoBlock || m_BBMapBlock == 0 || (block != 0 && block != m_BBMapBlock))
        return false;
    const int* op = m_api_p->OperationGet();
    if (!op || (op[0] != OPERATION_PROGRAM && op[0] != OPERATION_PROGRAM_VERIFY))
        return false;
    if (!m_api_p->SectorSelectedGet(SELECTION_PROGRAM, 0) ||
        !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, m_BBMapBlock))
        return false;
    const u64 mapOffset = static_cast<u64>(m_BBMapBlock) * m_pages_per_blk * m_page_sz_bytes;
    return ImageContent::ImageSizeGet(m_api_p) > mapOffset;
}

void BBMgr_MixedStyleMPF::BlockNumTranslate(u32 logical, u32* phys)
{
    if (ExchangeApplies(logical))
        logical = logical == 0 ? m_BBMapBlock : 0;
    const u32 p = FindPartition(logical);
    if (p == NO_PARTITION)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    const u32 d = DeviceBlockOf(p, logical);
    switch (m_PartitionStyle[p]) {
    case STYLE_NONE:
    case STYLE_MAP_NONE:
        for (u32 n = 0; n < BB_MAX_DUTS; n++)
            phys[n] = d;
        return;
    case STYLE_SKIP:
        BlockNumTranslate_Skip(d, phys, m_PartitionStart[p]);
        PartitionBoundsCheck(logical, phys, m_PartitionStart[p], m_PartitionEnd[p]);
        return;
    case STYLE_MAP_SKIP:
        Skip_Rev(d, phys, m_PartitionEnd[p]);
        PartitionBoundsCheck(logical, phys, m_PartitionStart[p], m_PartitionEnd[p]);
        return;
    default:
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    }
}

// A skip never takes a neighbouring partition's block: a DUT whose bad blocks push the block
// out of its partition has been failed at power up, and sits the block out.
void BBMgr_MixedStyleMPF::PartitionBoundsCheck(u32 logical, u32* phys, u32 start, u32 end)
{
    for (u32 n = 0; n < BB_MAX_DUTS; n++)
        if (phys[n] != kNoBlock && (phys[n] < start || phys[n] > end))
            phys[n] = kNoBlock;
    SkipPastEndCheck(logical, phys, __LINE__, kSrcFile);
}

void BBMgr_MixedStyleMPF::Skip_Rev(u32 block, u32* phys, u32 end)
{
    for (u32 n = 0; n < BB_MAX_DUTS; n++) {
        u32 c = block;
        u32 hi = end;
        for (;;) {
            const u32 j = c <= hi ? ListedBadBlocksCount(n, c, hi) : 0;
            if (j == 0)
                break;
            if (j > c) {
                c = kNoBlock; // below block 0: no place on the device
                break;
            }
            hi = c - 1;
            c -= j;
        }
        phys[n] = c;
    }
    SkipPastEndCheck(block, phys, __LINE__, kSrcFile);
}

// --- Pages ------------------------------------------------------------------------------------

bool BBMgr_MixedStyleMPF::IsMapPageByte(u32 i)
{
    const u32 s = i / SECTION_BYTES;
    const u32 o = i % SECTION_BYTES;
    if (s >= m_page_sz_bytes / SECTION_BYTES)
        return false;
    if (o < SECTION_DATA_BYTES || o >= PARITY_AT)
        return true;
    if (s == 0)
        return o >= SIGNATURE_AT;
    return s == 1 && o == SECTION_DATA_BYTES;
}

void BBMgr_MixedStyleMPF::MapPageBuild(u32 dut, u32 deviceBlock, u32 page, const u8* image)
{
    u8* buf = m_PageBuf_p[dut];
    std::memcpy(buf, image, m_page_sz_bytes);
    BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
    std::memcpy(buf + SIGNATURE_AT, deviceBlock == m_dev_blocks - 1 ? kSignatureMain : kSignatureMirror,
                SIGNATURE_BYTES);
    const u32 sections = m_page_sz_bytes / SECTION_BYTES;
    const BB_TABLE_ENTRY* list = m_bb_table_p[dut];
    const u32 listed = list ? m_bb_listed[dut] : 0;
    for (u32 s = 0; s < sections; s++) {
        u8* section = buf + s * SECTION_BYTES;
        std::memset(section, 0xFF, SECTION_DATA_BYTES);
        if (s == 1)
            section[SECTION_DATA_BYTES] = 0x01;
        const u64 first = static_cast<u64>(page) * 4 * m_mainarea_sz_bytes + static_cast<u64>(s) * SECTION_ENTRIES;
        if (first <= m_dev_blocks) {
            for (u32 k = 0; k < listed; k++) {
                const u32 bad = list[k].bad_blk;
                if (bad < first || bad - first >= SECTION_ENTRIES)
                    continue;
                const u32 e = static_cast<u32>(bad - first);
                section[e / 4] = static_cast<u8>(section[e / 4] & ~(3u << (2 * (e % 4))));
            }
        }
        m_ReedSolomon.Encode(section, section + PARITY_AT);
    }
    BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
}

void BBMgr_MixedStyleMPF::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (!m_bImageChecked && ImageContent::ImagePassRunning(m_api_p)) {
        MapPagesImageCheck();
        m_bImageChecked = true;
    }
    u32 b = block;
    if (ExchangeApplies(block)) {
        if (page >= m_pages_per_blk)
            m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
        b = block == 0 ? m_BBMapBlock : 0;
        // The other block's page, from the image itself: the host's window holds this block's.
        const u64 offset = (static_cast<u64>(b) * m_pages_per_blk + page) * m_page_sz_bytes;
        const u64 size = ImageContent::ImageSizeGet(m_api_p);
        const u32 held =
            offset >= size ? 0 : (size - offset < m_page_sz_bytes ? static_cast<u32>(size - offset) : m_page_sz_bytes);
        u8* buf = m_SwapPageBuf_p;
        // The host's image offsets are 32 bits.
        const u32 got = held && offset <= 0xFFFFFFFFu ? m_api_p->ImageBufGet(static_cast<u32>(offset), &buf, held) : 0;
        if (got < held || buf != m_SwapPageBuf_p) {
            char text[80];
            std::snprintf(text, sizeof text, "Image block %d page %d is not available", static_cast<int>(b),
                          static_cast<int>(page));
            m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, text);
        }
        // What the image does not hold of its last page is erased, as in the host's windows.
        std::memset(m_SwapPageBuf_p + held, 0xFF, m_page_sz_bytes - held);
        mode = DATA_MODE_GANG;
        for (u32 n = 0; n < BB_MAX_DUTS; n++)
            data[n] = m_SwapPageBuf_p;
    } else {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
    }

    const u32 p = FindPartition(b);
    if (p == NO_PARTITION)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    const u32 d = DeviceBlockOf(p, b);
    const u32 style = m_PartitionStyle[p];
    if (style == STYLE_NONE || style == STYLE_MAP_NONE) {
        // The block stays unprogrammed where it is bad.
        for (u32 n = 0; n < BB_MAX_DUTS; n++) {
            if (ListedBadBlocksCount(n, d, d) != 0) {
                mode = DATA_MODE_PER_SOCKET;
                data[n] = nullptr;
            }
        }
    }
    if ((style == STYLE_MAP_SKIP || style == STYLE_MAP_NONE) && page < m_BBTablepagesPerBlock) {
        mode = DATA_MODE_PER_SOCKET;
        for (u32 n = 0; n < BB_MAX_DUTS; n++) {
            if (!data[n])
                continue;
            MapPageBuild(n, d, page, data[n]);
            data[n] = m_PageBuf_p[n];
        }
    }
}

void BBMgr_MixedStyleMPF::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGetRead(block, page, data, info);
}

void BBMgr_MixedStyleMPF::MapPagesImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    const u32 swap = m_dev_word_size == 2 ? 1 : 0; // image bytes of a 16-bit device come in swapped pairs
    bool leftOut = false;
    char text[100];
    for (u32 b = 0; b < NumBlocksProgGet(); b++) {
        const u32 p = FindPartition(b);
        if (p == NO_PARTITION || (m_PartitionStyle[p] != STYLE_MAP_SKIP && m_PartitionStyle[p] != STYLE_MAP_NONE))
            continue;
        if (!image.InImage(b) || !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, b))
            continue;
        for (u32 page = 0; page < m_BBTablepagesPerBlock && page < m_pages_per_blk; page++) {
            u32 held = 0;
            const u8* bytes = image.PageRead(b, page, &held);
            bool data = bytes == nullptr;
            for (u32 i = 0; bytes && i < held && !data; i++)
                data = IsMapPageByte(i ^ swap) && bytes[i] != 0xFF;
            if (data) {
                std::snprintf(text, sizeof text, "Image block %d page %d holds data where the bad block map page goes",
                              static_cast<int>(b), static_cast<int>(page));
                m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
            }
            if (held)
                leftOut = true;
        }
    }
    if (leftOut)
        m_api_p->EvtLogPost("Erased image bytes left out where the bad block map pages go");
}

// --- Power up -------------------------------------------------------------------------------

bool BBMgr_MixedStyleMPF::BadBlocksReadNotify()
{
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    if (refused)
        return refused;
    m_bImageChecked = false;
    // The limit a partition's settings give, reported as a detection failure.
    static const SOCKET_REJECT kOverLimit = {AlgorithmTypes::DEV_OP_BBDETECT, 1, false};
    static const SOCKET_REJECT kNoRoom = {AlgorithmTypes::DEV_OP_BBDETECT, 1, true};
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32 count[PARTITIONS_MAX] = {};
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = list ? m_bb_listed[d] : 0;
        for (u32 k = 0; k < listed; k++) {
            const u32 b = list[k].bad_blk;
            for (u32 j = 0; j < PARTITIONS_MAX; j++) {
                if (IsPartitionUsed(j) && m_PartitionStart[j] <= b && b <= m_PartitionEnd[j]) {
                    count[j]++;
                    break;
                }
            }
        }
        for (u32 j = 0; j < PARTITIONS_MAX; j++) {
            if (!IsPartitionUsed(j) || count[j] <= m_PartitionMaxBB[j])
                continue;
            if (!SocketReject(d, kOverLimit, 0,
                              "There are too many bad blocks(%d) in partition#%d on DUT%d, only #%d BB allowed\n",
                              static_cast<int>(count[j]), static_cast<int>(j),
                              static_cast<int>(SocketLabel(d, LABEL_DUT_INDEX)), static_cast<int>(m_PartitionMaxBB[j])))
                return true;
        }
        // A skip needs a good block in its partition for every image block.
        for (u32 j = 0; j < PARTITIONS_MAX; j++) {
            if (!IsPartitionUsed(j) || (m_PartitionStyle[j] != STYLE_SKIP && m_PartitionStyle[j] != STYLE_MAP_SKIP))
                continue;
            const u32 spare = m_PartitionEnd[j] - m_PartitionStart[j] + 1 - m_PartitionLength[j];
            if (count[j] <= spare)
                continue;
            if (!SocketReject(d, kNoRoom, 0,
                              "DUT%d: %d bad blocks in partition#%d leave too few blocks for its %d blocks of data",
                              static_cast<int>(SocketLabel(d, LABEL_DUT_INDEX)), static_cast<int>(count[j]),
                              static_cast<int>(j), static_cast<int>(m_PartitionLength[j])))
                return true;
        }
    }
    return false;
}

bool BBMgr_MixedStyleMPF::BBMDisturbBlankCheck()
{
    // Bad blocks inside the programmed area stay where they are: the blank check asks which
    // pages are written on which socket.
    for (u32 i = 0; i < PARTITIONS_MAX; i++)
        if (IsPartitionUsed(i) && (m_PartitionStyle[i] == STYLE_NONE || m_PartitionStyle[i] == STYLE_MAP_NONE))
            return true;
    return false;
}

int BBMgr_MixedStyleMPF::BB_QueryStyle() { return FirstMapPartition() == NO_PARTITION ? BBMARK_DEFAULT : BBMARK_TABLE; }

int BBMgr_MixedStyleMPF::BB_TableGetNumPages() { return static_cast<int>(m_BBTablepages); }

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_TablePageValid[d] = -1;
        m_TablePagesSeen[d] = 0;
    }
    if (m_BadBlockInfo_p)
        std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
    return 1;
}

bool BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& block, int& page)
{
    const u32 map = FirstMapPartition();
    if (index < 0 || static_cast<u32>(index) >= m_BBTablepages || m_BBTablepagesPerBlock == 0 || map == NO_PARTITION)
        return false;
    const u32 i = static_cast<u32>(index);
    const u32 copy = i / m_BBTablepagesPerBlock;
    page = static_cast<int>(i % m_BBTablepagesPerBlock);
    if (m_PartitionStyle[map] == STYLE_MAP_NONE)
        block = static_cast<int>(m_PartitionStart[map] + copy);
    else
        block = static_cast<int>(m_PartitionEnd[map] - m_BBTablepages / m_BBTablepagesPerBlock + 1 + copy);
    ose::dbgprintf("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n", block, page);
    return true;
}

// The signature is written in the first section only; the parity in every section that holds
// entries.
bool BBMgr_MixedStyleMPF::MapPageValid(const u8* buf, u32 pageInCopy)
{
    if (std::memcmp(buf + SIGNATURE_AT, kSignatureMain, SIGNATURE_BYTES) != 0 &&
        std::memcmp(buf + SIGNATURE_AT, kSignatureMirror, SIGNATURE_BYTES) != 0) {
        ose::dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
        return false;
    }
    const u32 sections = m_page_sz_bytes / SECTION_BYTES;
    const u64 first = static_cast<u64>(pageInCopy) * 4 * m_mainarea_sz_bytes;
    for (u32 s = 0; s < sections && first + static_cast<u64>(s) * SECTION_ENTRIES <= m_dev_blocks; s++) {
        const u8* section = buf + s * SECTION_BYTES;
        if (!m_ReedSolomon.Check(section, section + PARITY_AT)) {
            ose::dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
            return false;
        }
    }
    return true;
}

bool BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, u16** pages)
{
    if (index < 0 || static_cast<u32>(index) >= m_BBTablepages || m_BBTablepagesPerBlock == 0 || !m_BadBlockInfo_p)
        return false;
    const u32 P = static_cast<u32>(index) % m_BBTablepagesPerBlock;
    const u32 sections = m_page_sz_bytes / SECTION_BYTES;
    const u64 first = static_cast<u64>(P) * 4 * m_mainarea_sz_bytes;
    const u16 active = ActiveDuts();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!(active & (1u << d)) || !pages[d])
            continue;
        u8* buf = m_PageBuf_p[d];
        std::memset(buf, 0xFF, m_page_sz_bytes);
        BBTable_Flexmemcpy(buf, reinterpret_cast<u8*>(pages[d]), 0, 0);
        BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
        // A page with a wrong signature or parity says nothing: none of its entries count.
        if (!MapPageValid(buf, P))
            continue;
        for (u32 s = 0; s < sections && first + static_cast<u64>(s) * SECTION_ENTRIES <= m_dev_blocks; s++) {
            const u8* section = buf + s * SECTION_BYTES;
            const u64 base = first + static_cast<u64>(s) * SECTION_ENTRIES;
            for (u32 k = 0; k < SECTION_DATA_BYTES; k++) {
                if (section[k] == 0xFF)
                    continue;
                for (u32 pair = 0; pair < 4; pair++) {
                    const u64 blk = base + 4 * k + pair;
                    if (((section[k] >> (2 * pair)) & 3) != 3 && blk < m_dev_blocks)
                        m_BadBlockInfo_p[blk] = static_cast<u8>(m_BadBlockInfo_p[blk] | (1u << d));
                }
            }
        }
        // The map is complete once every page of a copy has been read valid in some copy.
        m_TablePagesSeen[d] |= static_cast<u64>(1) << P;
        int valid = -1;
        while (valid + 1 < 64 && (m_TablePagesSeen[d] >> (valid + 1)) & 1)
            valid++;
        m_TablePageValid[d] = valid;
    }
    return true;
}

bool BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(u8* info)
{
    if (!info || !m_BadBlockInfo_p || m_BBTablepagesPerBlock == 0)
        return false;
    const u16 active = ActiveDuts();
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if ((active & (1u << d)) && m_TablePageValid[d] < static_cast<int>(m_BBTablepagesPerBlock) - 1)
            return false;
    std::memcpy(info, m_BadBlockInfo_p, m_dev_blocks);
    return true;
}

BB_SCHEME_REGISTER(156, "Mixed style Multiple Partition", BBMgr_MixedStyleMPF, BBMgr_MixedStyleMPF);
