// Scheme 287: typed partitions with boot headers, a persistence window, skip windows and a
// reserved pool.
#include "mpf/BBMgr_Mixed_MM2012.h"

#include "BBSchemeRegister.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "mpf/MM2012BootHeader.h"
#include "mpf/MM2012InfoPage.h"
#include "platform/ose.h"
#include "support/ImageContent.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Mixed_MM2012.cpp";

const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const u32 kAttributeEnd = 0xFFFFFFFF;
const u32 kSpareBytes = 64;
const u32 kLastBootBlock = 3;
const u32 kTagMask = 0x00FFFFFF;
const u32 kDefaultReserved = 16;

const char kNoMemory[] = "No Enough memory allocated\n";

struct TYPE_RANGE {
    u32 first, last; // top byte of the attribute
    BBMgr_Mixed_MM2012::PART_TYPE_E type;
};

const TYPE_RANGE kTypes[] = {
    {0x20, 0x2F, BBMgr_Mixed_MM2012::PART_BOOT},   {0x30, 0x30, BBMgr_Mixed_MM2012::PART_RAW},
    {0x40, 0x6F, BBMgr_Mixed_MM2012::PART_RSC},    {0x70, 0x9F, BBMgr_Mixed_MM2012::PART_RSC_AUX},
    {0xA0, 0xAF, BBMgr_Mixed_MM2012::PART_DSP},    {0xB0, 0xBF, BBMgr_Mixed_MM2012::PART_DSP_AUX},
};

void NameFormat(char* name, u32 size, const char* format, u32 n) { std::snprintf(name, size, format, static_cast<int>(n)); }

u32 PagesOf(u32 bytes, u32 pageBytes) { return bytes / pageBytes + (bytes % pageBytes != 0 ? 1 : 0); }

} // namespace

BadBlockMgr* BBMgr_Mixed_MM2012::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Mixed_MM2012(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Mixed_MM2012::PART_TYPE_E BBMgr_Mixed_MM2012::PartitionType(u32 attribute, u32* index)
{
    const u32 top = attribute >> 24;
    for (const TYPE_RANGE& t : kTypes) {
        if (top >= t.first && top <= t.last) {
            *index = top - t.first;
            return t.type;
        }
    }
    *index = 0;
    return PART_NONE;
}

BBMgr_Mixed_MM2012::BBMgr_Mixed_MM2012(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    m_BootCount = m_RawCount = m_RscCount = m_RscAuxCount = m_DspCount = m_DspAuxCount = 0;
    m_BootStart = m_BootStartPage = m_BootSize = m_BootPages = nullptr;
    m_RawStart = kNoBlock;
    m_RscStart = m_RscStartPage = m_RscSize = m_RscPages = m_RscEnd = m_RscTag = nullptr;
    m_RscAux_p = nullptr;
    m_DspStart = m_DspStartPage = m_DspSize = m_DspPages = m_DspEnd = nullptr;
    m_DspAuxStart = m_DspAuxStartPage = m_DspAuxSize = m_DspAuxPages = m_DspAuxEnd = nullptr;
    m_ReservedBlocks = kDefaultReserved;
    m_NextReservedBlock = m_dev_blocks;
    m_UpdateEcc = m_EccByteSwap = m_ForceFillFF = 0;
    m_BootHeaderVersion = 0;
    m_StartBootAddr = 0;
    m_ArmDspChecksum = nullptr;
    m_RscWindow = RSC_WINDOW;
    m_DspWindow = DSP_WINDOW;
    m_HeaderWords = MM2012BootHeader::WORDS;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_dwBlockMap[d] = nullptr;
        m_RawFirst[d] = m_RawLast[d] = kNoBlock;
        m_DspLastEnd[d] = kNoBlock;
        m_LastBlock[d] = m_dev_blocks - 1;
        m_InfoPage_p[d] = nullptr;
    }
    for (u32 b = 0; b < BOOT_COPIES; b++) {
        m_BootHeader_p[b] = nullptr;
        m_BootHeaderPage_p[b] = nullptr;
    }
    m_Owner_p = nullptr;
    m_bDroppedChecked = false;
}

BBMgr_Mixed_MM2012::~BBMgr_Mixed_MM2012()
{
    ose::dbgprintf("BBMgr_Mixed_MM2012: dtor\n");
    MemoryRelease();
}

void BBMgr_Mixed_MM2012::MemoryRelease()
{
    void** all[] = {reinterpret_cast<void**>(&m_BootStart),       reinterpret_cast<void**>(&m_BootStartPage),
                    reinterpret_cast<void**>(&m_BootSize),        reinterpret_cast<void**>(&m_BootPages),
                    reinterpret_cast<void**>(&m_RscStart),        reinterpret_cast<void**>(&m_RscStartPage),
                    reinterpret_cast<void**>(&m_RscSize),         reinterpret_cast<void**>(&m_RscPages),
                    reinterpret_cast<void**>(&m_RscEnd),          reinterpret_cast<void**>(&m_RscTag),
                    reinterpret_cast<void**>(&m_RscAux_p),        reinterpret_cast<void**>(&m_DspStart),
                    reinterpret_cast<void**>(&m_DspStartPage),    reinterpret_cast<void**>(&m_DspSize),
                    reinterpret_cast<void**>(&m_DspPages),        reinterpret_cast<void**>(&m_DspEnd),
                    reinterpret_cast<void**>(&m_DspAuxStart),     reinterpret_cast<void**>(&m_DspAuxStartPage),
                    reinterpret_cast<void**>(&m_DspAuxSize),      reinterpret_cast<void**>(&m_DspAuxPages),
                    reinterpret_cast<void**>(&m_DspAuxEnd),       reinterpret_cast<void**>(&m_ArmDspChecksum),
                    reinterpret_cast<void**>(&m_Owner_p)};
    for (void** p : all)
        Release(p);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        Release(reinterpret_cast<void**>(&m_dwBlockMap[d]));
        Release(reinterpret_cast<void**>(&m_InfoPage_p[d]));
    }
    for (u32 b = 0; b < BOOT_COPIES; b++) {
        Release(reinterpret_cast<void**>(&m_BootHeader_p[b]));
        Release(reinterpret_cast<void**>(&m_BootHeaderPage_p[b]));
    }
}

void BBMgr_Mixed_MM2012::Release(void** p)
{
    if (*p)
        m_api_p->MemFree(*p);
    *p = nullptr;
}

void* BBMgr_Mixed_MM2012::Alloc(u32 count, u32 size)
{
    // Room for one element at least: a type without partitions keeps a valid array.
    const u64 bytes = static_cast<u64>(count ? count : 1) * size;
    void* p = bytes <= 0xFFFFFFFFu ? m_api_p->MemAlloc(static_cast<u32>(bytes)) : nullptr;
    if (!p)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, kNoMemory);
    return p;
}

u32 BBMgr_Mixed_MM2012::NumBlocksProgGet()
{
    const u32 room = m_ReservedBlocks < m_dev_blocks ? m_dev_blocks - m_ReservedBlocks : 0;
    return m_img_blocks < room ? m_img_blocks : room;
}

u32 BBMgr_Mixed_MM2012::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_Mixed_MM2012::Initialize()
{
    BadBlockMgr::Initialize();
    MemoryRelease();
    m_HeaderWords = MM2012BootHeader::WORDS;
    m_BootCount = m_RawCount = m_RscCount = m_RscAuxCount = m_DspCount = m_DspAuxCount = 0;
    m_RscWindow = RSC_WINDOW;
    m_DspWindow = DSP_WINDOW;

    // First pass: the partitions of each type, up to the end of the list.
    char name[64];
    u32 counts[PART_TYPES] = {};
    u32 attribute;
    for (u32 i = 1; AttributeGet(i, &attribute, name, sizeof name); i++) {
        u32 index;
        const PART_TYPE_E type = PartitionType(attribute, &index);
        counts[type]++;
        // Three header buffers, and room in the information page for two DSP instances: more
        // would overlap the records after them.
        if ((type == PART_BOOT && counts[type] > BOOT_COPIES) || (type == PART_DSP && counts[type] > DSP_MAX))
            SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
    }
    m_BootCount = counts[PART_BOOT];
    m_RawCount = counts[PART_RAW];
    m_RscCount = counts[PART_RSC];
    m_RscAuxCount = counts[PART_RSC_AUX];
    m_DspCount = counts[PART_DSP];
    m_DspAuxCount = counts[PART_DSP_AUX];

    m_RscAux_p = static_cast<RSC_AUX_RECORD*>(Alloc(RSC_AUX_RECORDS, sizeof(RSC_AUX_RECORD)));
    // A skip window without a companion tells so with all ones in the information page.
    std::memset(m_RscAux_p, 0xFF, RSC_AUX_RECORDS * sizeof(RSC_AUX_RECORD));
    u32** arrays[] = {&m_BootStart, &m_BootStartPage, &m_BootSize, &m_BootPages};
    for (u32** a : arrays)
        *a = static_cast<u32*>(Alloc(m_BootCount, sizeof(u32)));
    u32** rsc[] = {&m_RscStart, &m_RscStartPage, &m_RscSize, &m_RscPages, &m_RscEnd, &m_RscTag};
    for (u32** a : rsc)
        *a = static_cast<u32*>(Alloc(m_RscCount, sizeof(u32)));
    u32** dsp[] = {&m_DspStart, &m_DspStartPage, &m_DspSize, &m_DspPages, &m_DspEnd, &m_ArmDspChecksum};
    for (u32** a : dsp)
        *a = static_cast<u32*>(Alloc(m_DspCount, sizeof(u32)));
    u32** aux[] = {&m_DspAuxStart, &m_DspAuxStartPage, &m_DspAuxSize, &m_DspAuxPages, &m_DspAuxEnd};
    for (u32** a : aux)
        *a = static_cast<u32*>(Alloc(m_DspAuxCount, sizeof(u32)));
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_dwBlockMap[d] = static_cast<u32*>(Alloc(m_dev_blocks, sizeof(u32)));
        for (u32 b = 0; b < m_dev_blocks; b++)
            m_dwBlockMap[d][b] = b;
        m_InfoPage_p[d] = static_cast<u8*>(Alloc(m_page_sz_bytes, 1));
        std::memset(m_InfoPage_p[d], 0xFF, m_page_sz_bytes);
    }
    for (u32 b = 0; b < BOOT_COPIES; b++) {
        m_BootHeader_p[b] = static_cast<u32*>(Alloc(m_HeaderWords, sizeof(u32)));
        m_BootHeaderPage_p[b] = static_cast<u8*>(Alloc(m_page_sz_bytes, 1));
        std::memset(m_BootHeaderPage_p[b], 0xFF, m_page_sz_bytes);
    }
    m_Owner_p = static_cast<u32*>(Alloc(m_dev_blocks, sizeof(u32)));

    // Second pass: each typed partition's values, in the slot its type index names.
    u64 seen[PART_TYPES] = {};
    for (u32 i = 1; AttributeGet(i, &attribute, name, sizeof name); i++)
        PartitionValuesRead(i, attribute, seen);

    if (m_spare_sz * m_dev_word_size != kSpareBytes)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Only Large page devices supportted by this BBM now");
    // The information page runs to byte 2047 and the boot header takes 512 bytes.
    if (m_mainarea_sz_bytes < MM2012InfoPage::PAGE_BYTES_MIN) {
        char text[100];
        std::snprintf(text, sizeof text, "BBM Mixed MM2012 needs pages of %d main bytes, the device has %d",
                      static_cast<int>(MM2012InfoPage::PAGE_BYTES_MIN), static_cast<int>(m_mainarea_sz_bytes));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }

    m_ReservedBlocks = kDefaultReserved;
    if (!m_api_p->SFValueGet("MON: Number of Reserved blocks", &m_ReservedBlocks))
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "Missed Special Feature 'MON: Number of Reserved blocks'");
    if (m_ReservedBlocks > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                "the value of 'MON: Number of Reserved blocks' is over range!");
    if (m_mainarea_sz_bytes <= static_cast<u64>(m_ReservedBlocks) * 4 + 4)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "No Enough space for the BB table\n");
    ose::dbgprintf("Number of Reserved blocks=#%d\n", static_cast<int>(m_ReservedBlocks));

    u32 value = 0;
    m_UpdateEcc = m_api_p->SFValueGet(m_spec_func_spare_area_type, &value) && value != 0;
    if (m_UpdateEcc)
        ose::dbgprintf("Need to Update ECC field\n");
    value = 0;
    m_EccByteSwap = m_api_p->SFValueGet("ECC Byte Swap Enable", &value) && value != 0;
    value = 0;
    m_ForceFillFF = m_api_p->SFValueGet("MON: Force filling FF to reserved bad block tables", &value) && value == 1;
    m_BootHeaderVersion = 0;
    m_api_p->SFValueGet("bootHeaderVersion", &m_BootHeaderVersion);
    m_StartBootAddr = 0;
    m_api_p->SFValueGet("StartBootAddr", &m_StartBootAddr);
    for (u32 j = 0; j < m_DspCount; j++) {
        // The setting's name ends in a blank.
        NameFormat(name, sizeof name, "ARMDSP Checksum %d ", j);
        SFValueGetPrivate(name, &m_ArmDspChecksum[j], __LINE__, kSrcFile);
    }
    m_NextReservedBlock = m_dev_blocks;
    m_api_p->SFValueGet("MON: Next Block of Reserved Area", &m_NextReservedBlock);

    for (u32 b = m_dev_blocks - m_ReservedBlocks; b < m_dev_blocks; b++)
        m_api_p->SectorSelectSet(1, b, false);
    m_api_p->SectorSelectCommit();
}

bool BBMgr_Mixed_MM2012::AttributeGet(u32 partition, u32* attribute, char* name, u32 size)
{
    if (partition > PARTITIONS_MAX)
        return false;
    NameFormat(name, size, "MM2012 Partition %d Attribute", partition);
    *attribute = kAttributeEnd;
    SFValueGetPrivate(name, attribute, __LINE__, kSrcFile);
    return *attribute != kAttributeEnd;
}

void BBMgr_Mixed_MM2012::PartitionValuesRead(u32 partition, u32 attribute, u64* seen)
{
    u32 index;
    const PART_TYPE_E type = PartitionType(attribute, &index);
    if (type == PART_NONE)
        return;
    char name[64];
    // The arrays of a type hold one slot per partition of that type, at the index its top
    // byte gives. An index past the array is refused: its values would land outside it. A
    // partition whose slot is taken already takes the lowest free one, so that no slot is
    // left without values. The persistence start and the companion records keep one value
    // per index; a later partition replaces it.
    const u32 slots[PART_TYPES] = {0, m_BootCount, 1, m_RscCount, RSC_AUX_RECORDS, m_DspCount, m_DspAuxCount};
    const bool keepsSlots = type != PART_RAW && type != PART_RSC_AUX;
    if (index >= slots[type]) {
        NameFormat(name, sizeof name, "MM2012 Partition %d Attribute", partition);
        SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
    }
    if (keepsSlots && ((seen[type] >> index) & 1)) {
        for (index = 0; index < slots[type] && ((seen[type] >> index) & 1); index++) {
        }
    }
    seen[type] |= static_cast<u64>(1) << index;

    u32 start = 0, startPage = 0, size = 0;
    NameFormat(name, sizeof name, "MM2012 Partition %d StartBlk", partition);
    SFValueGetPrivate(name, &start, __LINE__, kSrcFile);
    char startName[64];
    std::memcpy(startName, name, sizeof startName);
    NameFormat(name, sizeof name, "MM2012 Partition %d StartPage", partition);
    SFValueGetPrivate(name, &startPage, __LINE__, kSrcFile);
    NameFormat(name, sizeof name, "MM2012 Partition %d SizeByte", partition);
    SFValueGetPrivate(name, &size, __LINE__, kSrcFile);
    const u32 pages = PagesOf(size, m_mainarea_sz_bytes);
    const u32 end = start + PagesOf(pages, m_pages_per_blk);

    switch (type) {
    case PART_BOOT:
        if (start > m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Partition start block over the device size\n");
        m_BootStart[index] = start;
        m_BootStartPage[index] = startPage;
        m_BootSize[index] = size;
        m_BootPages[index] = pages;
        break;
    case PART_RAW:
        if (start > m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                    "Partition RAW start block over the device size\n");
        // The window's three blocks lie on the device.
        if (static_cast<u64>(start) + RAW_WINDOW > m_dev_blocks)
            SettingRefuse(m_api_p, startName, __LINE__, kSrcFile);
        m_RawStart = start;
        for (u32 d = 0; d < BB_MAX_DUTS; d++) {
            m_RawFirst[d] = start;
            m_RawLast[d] = start + RAW_WINDOW - 1;
        }
        break;
    case PART_RSC:
        if (start > m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile,
                                    "Partition RSC start block over the device size\n");
        m_RscStart[index] = start;
        m_RscStartPage[index] = startPage;
        m_RscSize[index] = size;
        m_RscPages[index] = pages;
        m_RscEnd[index] = end;
        m_RscTag[index] = attribute & kTagMask;
        break;
    case PART_RSC_AUX:
        m_RscAux_p[index].start = start;
        m_RscAux_p[index].startPage = startPage;
        m_RscAux_p[index].size = size;
        break;
    case PART_DSP:
    case PART_DSP_AUX:
        if (start > m_dev_blocks)
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Partition start block over the device size\n");
        (type == PART_DSP ? m_DspStart : m_DspAuxStart)[index] = start;
        (type == PART_DSP ? m_DspStartPage : m_DspAuxStartPage)[index] = startPage;
        (type == PART_DSP ? m_DspSize : m_DspAuxSize)[index] = size;
        (type == PART_DSP ? m_DspPages : m_DspAuxPages)[index] = pages;
        (type == PART_DSP ? m_DspEnd : m_DspAuxEnd)[index] = end;
        break;
    default:
        break;
    }
}

bool BBMgr_Mixed_MM2012::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    m_bDroppedChecked = false;
    bool refused = false;
    char text[100];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = list ? m_bb_listed[d] : 0;
        if (listed > m_ReservedBlocks) {
            std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                          static_cast<int>(listed), static_cast<int>(SocketNumChange(d + 1)),
                          static_cast<int>(m_ReservedBlocks));
            refused = !SocketReject(d, REJECT_EACH, 0, "%s", text) || refused;
            continue;
        }
        if (listed >= BOOT_COPIES && list[0].bad_blk == 1 && list[1].bad_blk == 2 && list[2].bad_blk == 3) {
            refused = !SocketReject(d, REJECT_EACH, 0, "All three bootloader block are bad. Bad device \n") || refused;
            continue;
        }
        std::memset(m_InfoPage_p[d], 0xFF, m_page_sz_bytes);
    }
    if (refused)
        return true;
    if (!MapBlocks())
        return true;

    for (u32 b = 0; b < BOOT_COPIES && b < m_BootCount; b++) {
        std::memset(m_BootHeaderPage_p[b], 0xFF, m_page_sz_bytes);
        if (!MM2012BootHeader::Build(m_BootHeader_p[b], m_BootHeaderVersion, m_StartBootAddr, m_BootPages[b],
                                     m_BootStart[b]))
            m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "Not valid bootloader header version \n");
        MM2012BootHeader::Serialise(m_BootHeader_p[b], m_BootHeaderPage_p[b]);
    }
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        InfoPageBuild(d);
    return false;
}

void BBMgr_Mixed_MM2012::WindowMap(u32 start, u32 size, u32 end, u32 instance, bool dsp, bool* refused)
{
    if (start >= m_dev_blocks) {
        if (!dsp)
            ose::dbgprintf("Not Flash RSC data!!!!\n");
        return;
    }
    u32 phys[BB_MAX_DUTS];
    for (u32 l = start; l < start + size && l < m_dev_blocks; l++) {
        SkipRuleApply(l, phys, start);
        // A block the skip pushes off the device has no place; only the partition's own
        // blocks must fit the window (below).
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            m_dwBlockMap[d][l] = phys[d] < m_dev_blocks ? phys[d] : kNoBlock;
    }
    SkipRuleApply(end, phys, start);
    const u16 active = ActiveDUTMaskGet();
    char text[100];
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (phys[d] < start + size || !(active & (1u << d)) || SocketRejected(d))
            continue;
        if (dsp) {
            std::snprintf(text, sizeof text, "Too many bad blocks in ARM DSP instance %d Partition\n",
                          static_cast<int>(instance));
        } else {
            ose::dbgprintf("m_dwRSCEndBlk[%d] = %d, m_dwBlockMap[socket] = %d\n", static_cast<int>(instance),
                           static_cast<int>(end), static_cast<int>(phys[d]));
            std::snprintf(text, sizeof text, "Too many bad blocks in RSC Partition\n");
        }
        *refused = !SocketReject(d, REJECT_EACH, 0, "%s", text) || *refused;
    }
}

bool BBMgr_Mixed_MM2012::MapBlocks()
{
    bool refused = false;
    const u16 active = ActiveDUTMaskGet();
    m_api_p->SectorSelectSet(1, 0, true);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u32* map = m_dwBlockMap[d];
        for (u32 b = 0; b < m_dev_blocks; b++)
            map[b] = b;
        for (u32 i = 0; i < m_bb_listed[d]; i++)
            if (m_bb_table_p[d][i].bad_blk <= kLastBootBlock)
                map[m_bb_table_p[d][i].bad_blk] = kNoBlock;
    }

    // The persistence window moves past each bad block in it; it must stay below the first
    // skip window (or on the device).
    if (m_RawCount) {
        const u32 limit = m_RscCount ? m_RscStart[0] : m_dev_blocks;
        for (u32 d = 0; d < BB_MAX_DUTS; d++) {
            m_RawFirst[d] = m_RawStart;
            m_RawLast[d] = m_RawStart + RAW_WINDOW - 1;
            for (u32 i = 0; i < m_bb_listed[d]; i++) {
                const u32 a = m_bb_table_p[d][i].bad_blk;
                if (a >= m_RawFirst[d] && a <= m_RawLast[d]) {
                    m_RawFirst[d] = a + 1;
                    m_RawLast[d] = a + RAW_WINDOW;
                }
            }
            if (m_RawLast[d] >= limit) {
                ose::dbgprintf("m_endRaw[socket]=%d,m_dwRSCStartBlk[0]=%d", static_cast<int>(m_RawLast[d]),
                               static_cast<int>(limit));
                if ((active & (1u << d)) && !SocketRejected(d))
                    refused = !SocketReject(d, REJECT_EACH, 0, "Too many bad blocks in RAW Persitence Partition\n") || refused;
                continue;
            }
            for (u32 k = 0; k < RAW_WINDOW; k++)
                m_dwBlockMap[d][m_RawStart + k] = m_RawFirst[d] + k;
        }
        // The window's first block carries the information page.
        m_api_p->SectorSelectSet(1, m_RawStart, true);
    }

    for (u32 j = 0; j < m_RscCount; j++)
        WindowMap(m_RscStart[j], m_RscWindow, m_RscEnd[j], j, false, &refused);
    for (u32 j = 0; j < m_DspCount; j++)
        WindowMap(m_DspStart[j], m_DspWindow, m_DspEnd[j], j, true, &refused);
    m_api_p->SectorSelectCommit();
    if (refused)
        return false;

    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if ((active & (1u << d)) && !SocketRejected(d) && !MapConflictsResolve(d, image))
            return false;
    return true;
}

bool BBMgr_Mixed_MM2012::HoldsData(u32 logical, ImageContent& image)
{
    // Block 0, the bootloader blocks and the persistence window's first block carry pages of
    // the scheme's own.
    if (logical <= kLastBootBlock || (m_RawCount && logical == m_RawStart))
        return true;
    return image.BlockHoldsData(logical);
}

bool BBMgr_Mixed_MM2012::MapConflictsResolve(u32 d, ImageContent& image)
{
    u32* map = m_dwBlockMap[d];
    const u32 walked = NumBlocksProgGet();
    const u32 socket = SocketNumChange(d + 1);
    char text[100];
    u32 leftOut = 0;
    // A bad block that the layout keeps in place cannot take image data.
    for (u32 i = 0; i < m_bb_listed[d]; i++) {
        const u32 b = m_bb_table_p[d][i].bad_blk;
        if (b >= walked || map[b] != b || !m_api_p->SectorSelectedGet(1, b))
            continue;
        if (HoldsData(b, image)) {
            std::snprintf(text, sizeof text, "Bad block %d holds image data and has no other place on DUT%d",
                          static_cast<int>(b), static_cast<int>(socket));
            return SocketReject(d, REJECT_EACH, 0, "%s", text);
        }
        map[b] = kNoBlock;
        leftOut++;
    }
    // A block that the windows moved may land where another image block stays: only one of
    // them may hold data, and the erased one is left out.
    for (u32 b = 0; b < m_dev_blocks; b++)
        m_Owner_p[b] = kNoBlock;
    for (u32 l = 0; l < walked; l++) {
        const u32 p = map[l];
        if (p >= m_dev_blocks || !m_api_p->SectorSelectedGet(1, l))
            continue;
        const u32 o = m_Owner_p[p];
        if (o == kNoBlock) {
            m_Owner_p[p] = l;
            continue;
        }
        const bool dataHere = HoldsData(l, image);
        const bool dataThere = HoldsData(o, image);
        if (dataHere && dataThere) {
            std::snprintf(text, sizeof text, "Image blocks %d and %d would share block %d on DUT%d",
                          static_cast<int>(o), static_cast<int>(l), static_cast<int>(p), static_cast<int>(socket));
            return SocketReject(d, REJECT_EACH, 0, "%s", text);
        }
        if (dataHere) {
            map[o] = kNoBlock;
            m_Owner_p[p] = l;
        } else {
            map[l] = kNoBlock;
        }
        leftOut++;
    }
    if (leftOut) {
        std::snprintf(text, sizeof text, "DUT%d: erased image blocks left out: %d (their blocks bad or taken)",
                      static_cast<int>(socket), static_cast<int>(leftOut));
        m_api_p->EvtLogPost(text);
    }
    return true;
}

u32 BBMgr_Mixed_MM2012::PlaceOf(u32 d, u32 logical)
{
    return logical < m_dev_blocks ? m_dwBlockMap[d][logical] : kNoBlock;
}

void BBMgr_Mixed_MM2012::InfoPageBuild(u32 d)
{
    u8* page = m_InfoPage_p[d];
    MM2012InfoPage::Clear(page, m_page_sz_bytes);
    for (u32 j = 0; j < m_DspCount; j++) {
        MM2012InfoPage::DspPut(page, j, PlaceOf(d, m_DspStart[j]), m_DspPages[j], m_DspSize[j], m_ArmDspChecksum[j]);
        // An instance without a companion leaves the companion's record all ones.
        if (j < m_DspAuxCount)
            MM2012InfoPage::DspAuxPut(page, j, PlaceOf(d, m_DspAuxStart[j]), m_DspAuxPages[j], m_DspAuxSize[j]);
    }
    m_DspLastEnd[d] = m_DspCount ? m_DspStart[m_DspCount - 1] + m_DspWindow : kNoBlock;
    m_LastBlock[d] = m_dev_blocks - 1;
    MM2012InfoPage::WindowPut(page, m_RawCount ? m_RawFirst[d] : kNoBlock, m_RawCount ? m_RawLast[d] : kNoBlock,
                              m_DspLastEnd[d], m_LastBlock[d]);
    MM2012InfoPage::RscCountPut(page, m_RscCount);
    for (u32 j = 0; j < m_RscCount; j++) {
        const MM2012InfoPage::RSC_RECORD r = {m_RscTag[j],         m_RscAux_p[j].start, m_RscAux_p[j].startPage,
                                              m_RscAux_p[j].size,  PlaceOf(d, m_RscStart[j]),
                                              m_RscStartPage[j],   m_RscPages[j],       m_RscSize[j]};
        MM2012InfoPage::RscPut(page, j, r);
    }
}

void BBMgr_Mixed_MM2012::BlockNumTranslate(u32 logical, u32* phys)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = m_dwBlockMap[d] ? PlaceOf(d, logical) : kNoBlock;
}

bool BBMgr_Mixed_MM2012::InImageWindow(u32 block)
{
    if (m_RscCount && block >= m_RscStart[0] && block - m_RscStart[0] <= m_RscWindow)
        return true;
    for (u32 j = 0; j < m_DspCount; j++)
        if (block >= m_DspStart[j] && block - m_DspStart[j] <= m_DspWindow)
            return true;
    return false;
}

BBMgr_Mixed_MM2012::PAGE_SOURCE_E BBMgr_Mixed_MM2012::PageSource(u32 block, u32 page)
{
    // The first skip window and the DSP windows take the image's pages whatever else they
    // cover.
    if (InImageWindow(block))
        return SOURCE_IMAGE;
    if (block == 0)
        return page == m_pages_per_blk - 1 ? SOURCE_INFO : SOURCE_NONE;
    if (block <= kLastBootBlock)
        return SOURCE_BOOT;
    if (m_RawCount && block == m_RawStart)
        return page == 0 ? SOURCE_INFO : SOURCE_NONE;
    return SOURCE_IMAGE;
}

void BBMgr_Mixed_MM2012::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, nullptr);
    if (!m_bDroppedChecked && ImageContent::ImagePassRunning(m_api_p)) {
        DroppedImageCheck();
        m_bDroppedChecked = true;
    }
    const PAGE_SOURCE_E source = PageSource(block, page);
    // A bootloader block's page p carries the image's page p - 1, after the header.
    BadBlockMgr::PageDataGet(block, source == SOURCE_BOOT && page > 0 ? page - 1 : page, mode, data, info);
    switch (source) {
    case SOURCE_IMAGE:
        return;
    case SOURCE_NONE:
        mode = DATA_MODE_GANG;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = nullptr;
        return;
    case SOURCE_INFO:
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = m_InfoPage_p[d];
        return;
    case SOURCE_BOOT:
        mode = DATA_MODE_PER_SOCKET;
        for (u32 d = 0; d < BB_MAX_DUTS; d++) {
            // Block b carries bootloader b - 1's header; a block without a bootloader none.
            if (page == 0)
                data[d] = block - 1 < m_BootCount ? m_BootHeaderPage_p[block - 1] : nullptr;
            if (PlaceOf(d, block) == kNoBlock)
                data[d] = nullptr;
        }
        return;
    }
}

void BBMgr_Mixed_MM2012::DroppedImageCheck()
{
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    const u32 walked = NumBlocksProgGet();
    const u32 blocks[] = {0, 1, 2, 3, m_RawCount ? m_RawStart : kNoBlock};
    bool leftOut = false;
    char text[100];
    for (u32 b : blocks) {
        if (b >= walked || !image.InImage(b) || !m_api_p->SectorSelectedGet(1, b))
            continue;
        for (u32 p = 0; p < m_pages_per_blk; p++) {
            // Which of the image's pages find no page of their own.
            const PAGE_SOURCE_E source = PageSource(b, p);
            const bool dropped =
                source == SOURCE_NONE || source == SOURCE_INFO || (source == SOURCE_BOOT && p == m_pages_per_blk - 1);
            if (!dropped)
                continue;
            if (image.PagesHoldData(b, p, 1)) {
                std::snprintf(text, sizeof text, "Image block %d page %d holds data that the MM2012 layout does not write",
                              static_cast<int>(b), static_cast<int>(p));
                m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, __LINE__, kSrcFile, text);
            }
            leftOut = true;
        }
    }
    if (leftOut)
        m_api_p->EvtLogPost("Erased image pages left out where the MM2012 layout writes pages of its own");
}

BB_SCHEME_REGISTER(287, "BBM Mixed MM2012", BBMgr_Mixed_MM2012, BBMgr_Mixed_MM2012);
