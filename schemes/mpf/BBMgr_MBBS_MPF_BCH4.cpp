// Scheme 249: boot and skip groups of the ALG_MBBS partitions with a versioned BCH-4 table.
#include "mpf/BBMgr_MBBS_MPF_BCH4.h"

#include "LM_Phapi.h"
#include "mpf/Bch4BitsM13.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_MBBS_MPF_BCH4.cpp";
const char kClass[] = "BBMgr_MBBS_MPF_BCH4";
const u32 kNoBlock = BadBlockMgr::BB_NO_BLOCK;
const int SELECTION_PROGRAM = 1;

const PARTITION_VARIANT kVariant = MbbsVariant(kClass, kSrcFile, __LINE__);
const PARTITION_MARKS kMarks = MarksNone();

const char kBoundary0[] = "ALG_MBBS: BBS 0 partition";
const char kUbootGroup[] = "MBBS BCH4: Blocks Group for U-Boot";
const char kInitVersion[] = "MBBS BCH4: BB-Table Init Version";
const char kLocation[] = "BB-Table location";
const char kReserved[] = "BB-Table reserved block number";
const char kTableWhy[] = "the bad-block table takes its place";

// The table bytes from the page's start, the signature and the version in the spare area.
const BBT_PLACEMENT kPlacement = {0, 0, MbbsBbtPage::SIGNATURE_AT, MbbsBbtPage::VERSION_AT, 0};

// The physical page: per sector its table bytes and their code, the spare bytes after the
// codes where the logical page has them.
const u32 kRunBytes = MbbsBbtPage::SECTOR_BYTES + MbbsBbtPage::CODE_BYTES;
const u32 kTailAt = MbbsBbtPage::SECTORS * kRunBytes;

} // namespace

// --- The table page -------------------------------------------------------------------------

const BBT_PLACEMENT& MbbsBbtPage::Placement()
{
    return kPlacement;
}

void MbbsBbtPage::CodeStore(u8* logical)
{
    for (u32 c = 0; c < SECTORS; c++)
        BCH_4bits_m13(logical + c * SECTOR_BYTES, logical + MAIN_BYTES + c * CODE_BYTES, SECTOR_BYTES, CODE_BYTES);
}

bool MbbsBbtPage::HasSignature(const u8* logical)
{
    const u8* at = logical + SIGNATURE_AT;
    return std::memcmp(at, BbtSignaturePage::SIGNATURE_MAIN, BbtSignaturePage::SIGNATURE_BYTES) == 0 ||
           std::memcmp(at, BbtSignaturePage::SIGNATURE_MIRROR, BbtSignaturePage::SIGNATURE_BYTES) == 0;
}

void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(const u8* src, u8* dst)
{
    if (!src || !dst)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "ConvertLogicPageToPhysicalPage() Parameter error");
    for (u32 c = 0; c < MbbsBbtPage::SECTORS; c++) {
        std::memcpy(dst + c * kRunBytes, src + c * MbbsBbtPage::SECTOR_BYTES, MbbsBbtPage::SECTOR_BYTES);
        std::memcpy(dst + c * kRunBytes + MbbsBbtPage::SECTOR_BYTES,
                    src + MbbsBbtPage::MAIN_BYTES + c * MbbsBbtPage::CODE_BYTES, MbbsBbtPage::CODE_BYTES);
    }
    std::memcpy(dst + kTailAt, src + kTailAt, MbbsBbtPage::PAGE_BYTES - kTailAt);
}

void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(const u8* src, u8* dst)
{
    if (!src || !dst)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "ConvertPhysicalPageToLogicPage() Parameter error");
    for (u32 c = 0; c < MbbsBbtPage::SECTORS; c++) {
        std::memcpy(dst + c * MbbsBbtPage::SECTOR_BYTES, src + c * kRunBytes, MbbsBbtPage::SECTOR_BYTES);
        std::memcpy(dst + MbbsBbtPage::MAIN_BYTES + c * MbbsBbtPage::CODE_BYTES,
                    src + c * kRunBytes + MbbsBbtPage::SECTOR_BYTES, MbbsBbtPage::CODE_BYTES);
    }
    std::memcpy(dst + kTailAt, src + kTailAt, MbbsBbtPage::PAGE_BYTES - kTailAt);
}

// --- Construction -----------------------------------------------------------------------------

BadBlockMgr* BBMgr_MBBS_MPF_BCH4::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_MBBS_MPF_BCH4(BB_SCHEME_ARGS(p), 0);
}

BBMgr_MBBS_MPF_BCH4::BBMgr_MBBS_MPF_BCH4(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MBBS_MPF(BB_SCHEME_CTOR_ARGS, kVariant, kMarks)
{
    m_UbootGroup = 1;
    m_BBTInitVersion = 0;
    m_BBTResetVersion = 0;
    m_BBTLocation = 0;
    m_BBTReserved = 0;
    m_MustBeGood_p = nullptr;
    m_BBTExist = 0xF0;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        m_BBTLogicPage_p[d] = nullptr;
        m_BBTPhysPage_p[d] = nullptr;
        m_BadBlockFlags_p[d] = nullptr;
    }
    m_TableOverImage = 0;
    m_bTableImageChecked = false;
}

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8** buffers[] = {&m_BBTLogicPage_p[d], &m_BBTPhysPage_p[d], &m_BadBlockFlags_p[d]};
        for (u8** b : buffers) {
            if (*b)
                m_api_p->MemFree(*b);
            *b = nullptr;
        }
    }
    if (m_MustBeGood_p)
        m_api_p->MemFree(m_MustBeGood_p);
    m_MustBeGood_p = nullptr;
}

// --- Initialize -------------------------------------------------------------------------------

void BBMgr_MBBS_MPF_BCH4::Initialize()
{
    BadBlockMgr::Initialize();
    if (m_mainarea_sz_bytes != MbbsBbtPage::MAIN_BYTES)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "This BBM only support large page device.");
    if (m_page_sz_bytes != MbbsBbtPage::PAGE_BYTES)
        LayoutRefuse(__LINE__, kSrcFile, "%s needs pages of %u main and %u spare bytes, not %u + %u bytes", kClass,
                     static_cast<unsigned>(MbbsBbtPage::MAIN_BYTES),
                     static_cast<unsigned>(MbbsBbtPage::PAGE_BYTES - MbbsBbtPage::MAIN_BYTES),
                     static_cast<unsigned>(m_mainarea_sz_bytes), static_cast<unsigned>(m_spare_sz_bytes));
    if (static_cast<u64>(m_mainarea_sz_bytes) * 4 < m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "BBTable format is wrong.");
    PartitionsInitialize();
    TableSettingsRead();
    TableBlocksSelect();
    BuffersGet();
    MustBeGoodRead();
}

void BBMgr_MBBS_MPF_BCH4::PartitionSettingsRead()
{
    MbbsPartitionsRead();
    for (u32 i = 0; i < MPF_MAX_PARTITIONS; i++)
        if (IsPartitionUsed(i))
            ose::dbgprintf("Partition %d Start 0x%X Length 0x%X Size 0x%X\n", static_cast<int>(i),
                           static_cast<unsigned>(m_dwPartitionStart[i]), static_cast<unsigned>(m_dwPartitionLength[i]),
                           static_cast<unsigned>(m_dwPartitionSize[i]));
    if (!BoundaryRead(0)) {
        u32 value = 0;
        SFValueGetPrivate(kBoundary0, &value, __LINE__, kSrcFile);
    }
    // Two groups only: the skip group follows the boot group.
    m_BBSPartition[1] = m_BBSPartition[0];
    const u32 boot = m_BBSPartition[0];
    ose::dbgprintf("BBS %d End block 0x%X\n", 0, static_cast<unsigned>(m_dwPartitionEnd[boot]));

    SFValueGetPrivate(kUbootGroup, &m_UbootGroup, __LINE__, kSrcFile);
    if (m_UbootGroup == 0)
        SettingRefuse(m_api_p, kUbootGroup, __LINE__, kSrcFile);
    if (IsPartitionUsed(boot) && m_dwPartitionLength[boot] % m_UbootGroup != 0)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "U-Boot Size must be multiple of Blocks Group.");
    SFValueGetPrivate(kInitVersion, &m_BBTInitVersion, __LINE__, kSrcFile);
    m_BBTResetVersion = m_BBTInitVersion != 0 ? 1 : 0;
    ose::dbgprintf("MBBS BCH4: Blocks Group for U-Boot %d\n", static_cast<int>(m_UbootGroup));
    ose::dbgprintf("MBBS BCH4: BB-Table Init Version %d\n", static_cast<int>(m_BBTInitVersion));
    ose::dbgprintf("MBBS BCH4: Reset BB-Table Version %d\n", static_cast<int>(m_BBTResetVersion));
}

void BBMgr_MBBS_MPF_BCH4::TableSettingsRead()
{
    SFValueGetPrivate(kLocation, &m_BBTLocation, __LINE__, kSrcFile);
    SFValueGetPrivate(kReserved, &m_BBTReserved, __LINE__, kSrcFile);
    ose::dbgprintf("BB-Table location %d\n", static_cast<int>(m_BBTLocation));
    ose::dbgprintf("BB-Table reserved block number %d\n", static_cast<int>(m_BBTReserved));
    if (m_BBTLocation >= m_dev_blocks || static_cast<u64>(m_BBTLocation) + 1 < m_BBTReserved || m_BBTReserved < 2)
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "BB-Table location or reserved block number error.");
}

void BBMgr_MBBS_MPF_BCH4::TableBlocksSelect()
{
    m_TableOverImage = 0;
    for (u32 j = 0; j < 2; j++) {
        const u32 block = m_dev_blocks - 1 - j;
        // What a partition selected here is image data the table takes the place of.
        if (m_api_p->SectorSelectedGet(SELECTION_PROGRAM, block)) {
            m_TableOverImage = static_cast<u8>(m_TableOverImage | (1u << j));
            EventLinePost("Warning: BBT reserved block %d may be replaced with BBT information!\n",
                          static_cast<int>(m_dev_blocks - j));
        }
        m_api_p->SectorSelectSet(SELECTION_PROGRAM, block, true);
    }
    m_api_p->SectorSelectCommit();
}

void* BBMgr_MBBS_MPF_BCH4::MemGet(u32 bytes, const char* what, u16 line)
{
    return HostMemAlloc(m_api_p, bytes, what, line, kSrcFile);
}

void BBMgr_MBBS_MPF_BCH4::BuffersGet()
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BBTLogicPage_p[d])
            m_BBTLogicPage_p[d] = static_cast<u8*>(MemGet(m_page_sz_bytes, "m_BBTLogicPage_p", __LINE__));
        if (!m_BBTPhysPage_p[d])
            m_BBTPhysPage_p[d] = static_cast<u8*>(MemGet(m_page_sz_bytes, "m_BBTPhysPage_p", __LINE__));
        if (!m_BadBlockFlags_p[d])
            m_BadBlockFlags_p[d] = static_cast<u8*>(MemGet(m_dev_blocks, "m_BadBlockFlags_p", __LINE__));
        std::memset(m_BBTLogicPage_p[d], 0xFF, m_page_sz_bytes);
        std::memset(m_BBTPhysPage_p[d], 0xFF, m_page_sz_bytes);
    }
    if (!m_MustBeGood_p)
        m_MustBeGood_p = static_cast<u8*>(MemGet(m_dev_blocks, "m_MustBeGood_p", __LINE__));
}

void BBMgr_MBBS_MPF_BCH4::MustBeGoodRead()
{
    std::memset(m_MustBeGood_p, 0, m_dev_blocks);
    EventLinePost("Good block information start");
    for (u32 i = 0;; i++) {
        char name[40];
        std::snprintf(name, sizeof name, "Good Block %u number", static_cast<unsigned>(i));
        u32 block = 0;
        if (!m_api_p->SFValueGet(name, &block))
            break;
        if (block >= m_dev_blocks)
            SettingRefuse(m_api_p, name, __LINE__, kSrcFile);
        m_MustBeGood_p[block] = 1;
        if (i < 20)
            EventLinePost("%d. block %d must be good", static_cast<int>(i), static_cast<int>(block));
        else if (i == 20)
            EventLinePost("Only 20 items listed");
    }
    EventLinePost("Good block information end");
}

// --- Power up ---------------------------------------------------------------------------------

int BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark()
{
    m_BBTExist = 0xF0u | (~static_cast<u32>(ActiveDUTMaskGet()) & 0xFu);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (m_BBTLogicPage_p[d])
            std::memset(m_BBTLogicPage_p[d], 0xFF, m_page_sz_bytes);
        if (m_BBTPhysPage_p[d])
            std::memset(m_BBTPhysPage_p[d], 0xFF, m_page_sz_bytes);
    }
    ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark\n");
    ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark m_BBTExist 0x%X\n", static_cast<unsigned>(m_BBTExist));
    return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableGetNumPages()
{
    return static_cast<int>(m_BBTReserved);
}

bool BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& block, int& page)
{
    if (index < 0 || static_cast<u32>(index) >= m_BBTReserved || static_cast<u32>(index) > m_BBTLocation)
        return false;
    ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage pageindex %d\n", index);
    block = static_cast<int>(m_BBTLocation - static_cast<u32>(index));
    page = 0;
    return true;
}

bool BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int /*index*/, u16** pages)
{
    for (u32 d = 0; pages && d < BB_MAX_DUTS; d++) {
        u8* phys = m_BBTPhysPage_p[d];
        u8* logic = m_BBTLogicPage_p[d];
        if ((m_BBTExist & (1u << d)) || !pages[d] || !phys || !logic)
            continue;
        BBTable_Flexmemcpy(phys, reinterpret_cast<u8*>(pages[d]), 0, 0);
        BBMgr_SwapEndian(phys, m_page_sz_bytes, nullptr, 0);
        ConvertPhysicalPageToLogicPage(phys, logic);
        if (MbbsBbtPage::HasSignature(logic)) {
            m_BBTExist |= 1u << d;
            ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult dut %d BB-Table found\n", static_cast<int>(d));
        }
    }
    return (m_BBTExist & 0xFu) != 0xFu;
}

bool BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(u8* info)
{
    ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo m_BBTExist 0x%X\n", static_cast<unsigned>(m_BBTExist));
    if ((m_BBTExist & 0xFu) != 0xFu || !info)
        return false;
    std::memset(info, 0, m_dev_blocks);
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const u8* logic = m_BBTLogicPage_p[d];
        if (!(active & (1u << d)) || !logic)
            continue;
        for (u32 b = 0; BbtSignaturePage::NextBadBlock(kPlacement, logic, m_page_sz_bytes, m_dev_blocks, &b); b++)
            info[b] = static_cast<u8>(info[b] | (1u << d));
    }
    return true;
}

void BBMgr_MBBS_MPF_BCH4::TableBadBlocksJoin()
{
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* flags = m_BadBlockFlags_p[d];
        const u8* logic = m_BBTLogicPage_p[d];
        if (!(active & (1u << d)) || !(m_BBTExist & (1u << d)) || !flags || !logic || !m_bb_table_p[d])
            continue;
        // A block that went bad since the table was written is in the list only, one the
        // table names bad may carry no mark: the socket is placed around both.
        std::memset(flags, 0, m_dev_blocks);
        for (u32 k = 0; k < m_bb_listed[d]; k++)
            if (m_bb_table_p[d][k].bad_blk < m_dev_blocks)
                flags[m_bb_table_p[d][k].bad_blk] = 1;
        for (u32 b = 0; BbtSignaturePage::NextBadBlock(kPlacement, logic, m_page_sz_bytes, m_dev_blocks, &b); b++)
            flags[b] = 1;
        m_bb_listed[d] = 0;
        m_bb_found[d] = 0;
        for (u32 b = 0; b < m_dev_blocks; b++)
            if (flags[b])
                BadBlockMgr::ReportBadBlock(static_cast<u16>(1u << d), b);
    }
}

bool BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify()
{
    m_bUnplacedChecked = false;
    m_bTableImageChecked = false;
    TableBadBlocksJoin();
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const BB_TABLE_ENTRY* list = m_bb_table_p[d];
        if (!(active & (1u << d)) || !list || SocketRejected(d))
            continue;
        for (u32 k = 0; k < m_bb_listed[d]; k++) {
            const u32 b = list[k].bad_blk;
            if (b >= m_dev_blocks || !m_MustBeGood_p[b])
                continue;
            if (!SocketReject(d, REJECT_EACH, 0, "Dut %d found bad block at %d", static_cast<int>(d),
                              static_cast<int>(b)))
                return true;
            break;
        }
    }
    // The other sockets go on: they are placed and get their tables.
    MapBlocks();
    CreateBBT();
    return m_bMapReportRefused;
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks()
{
    bool socketsLeft = PartitionRules::Map(*this, *m_variant_p, Tables(), 0, m_BlockMap_p, this);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_BlockMap_p[d])
            continue;
        socketsLeft = InPlaceGroupsCheck(d, 0, m_BBSPartition[0], m_UbootGroup, socketsLeft);
        socketsLeft = TableBlocksMap(d, socketsLeft);
    }
    m_bMapReportRefused = !socketsLeft;
}

bool BBMgr_MBBS_MPF_BCH4::TableBlocksMap(u32 d, bool socketsLeft)
{
    u32* map = m_BlockMap_p[d];
    const u32 last = m_dev_blocks - 1;
    map[last] = map[last - 1] = kNoBlock;
    u32 copies = 0;
    for (u32 i = 0; i < m_BBTReserved && copies < 2; i++) {
        const u32 b = m_BBTLocation - i;
        if (ListedBadBlocksCount(d, b, b) == 0)
            map[last - copies++] = b;
    }
    if (!(ActiveDUTMaskGet() & (1u << d)) || SocketRejected(d))
        return socketsLeft;
    if (copies == 0)
        return SocketReject(d, REJECT_EACH, 0, "Not enough blocks to store BBTable on SKT %d \n",
                            static_cast<int>(SocketLabel(d))) &&
               socketsLeft;
    // A table copy never goes where an image block is programmed.
    for (u32 j = 0; j < copies; j++) {
        const u32 table = map[last - j];
        for (u32 l = 0; l + 1 < last; l++) {
            if (map[l] != table || !m_api_p->SectorSelectedGet(SELECTION_PROGRAM, l))
                continue;
            return SocketReject(d, REJECT_ONCE, 0, "Skt%d: BB table block %d also holds image block %d",
                                static_cast<int>(SocketLabel(d)), static_cast<int>(table), static_cast<int>(l)) &&
                   socketsLeft;
        }
    }
    return socketsLeft;
}

void BBMgr_MBBS_MPF_BCH4::CreateBBT()
{
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* logic = m_BBTLogicPage_p[d];
        if (!logic)
            continue;
        logic[MbbsBbtPage::VERSION_AT] = static_cast<u8>(logic[MbbsBbtPage::VERSION_AT] + 1);
        ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d BB-Table version %d\n", static_cast<int>(d),
                       static_cast<int>(logic[MbbsBbtPage::VERSION_AT]));
        if (!(active & (1u << d)) || !(m_BBTExist & (1u << d))) {
            std::memset(logic, 0xFF, m_page_sz_bytes);
            ose::dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d Update BB-Table\n", static_cast<int>(d));
        }
        // A table read keeps its fields; the bad blocks listed now (the table's and the
        // detected ones) are cleared in it as in a new one.
        for (u32 k = 0; m_bb_table_p[d] && k < m_bb_listed[d]; k++)
            BbtSignaturePage::BadBlockMark(kPlacement, logic, MbbsBbtPage::MAIN_BYTES, m_bb_table_p[d][k].bad_blk);
        if (m_BBTResetVersion)
            logic[MbbsBbtPage::VERSION_AT] = static_cast<u8>(m_BBTInitVersion);
    }
}

u32 BBMgr_MBBS_MPF_BCH4::GetPreProgBlock(u32 index, u32* phys)
{
    return LastBlocksPreProg(index, 2, phys);
}

// --- Pages ------------------------------------------------------------------------------------

void BBMgr_MBBS_MPF_BCH4::TableBlocksImageCheckOnce()
{
    if (m_bTableImageChecked || !ImageContent::ImagePassRunning(m_api_p))
        return;
    m_bTableImageChecked = true;
    if (!m_TableOverImage)
        return;
    ImageContent image(m_api_p, m_page_sz_bytes, m_pages_per_blk, kSrcFile);
    for (u32 j = 0; j < 2; j++)
        if (m_TableOverImage & (1u << j))
            image.LeftOutCheck(m_dev_blocks - 1 - j, kTableWhy, __LINE__);
    image.LeftOutPost(kTableWhy);
}

void BBMgr_MBBS_MPF_BCH4::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    TableBlocksImageCheckOnce();
    u32 phys[BB_MAX_DUTS];
    BlockNumTranslate(block, phys);
    if (block + 2 < m_dev_blocks) {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            if (phys[d] == kNoBlock)
                mode = DATA_MODE_PER_SOCKET;
        if (mode != DATA_MODE_PER_SOCKET)
            return;
        u8* const image = data[0];
        for (u32 d = 0; d < BB_MAX_DUTS; d++)
            data[d] = phys[d] == kNoBlock ? nullptr : image;
        return;
    }
    // The table blocks: page 0 is each socket's table, the other pages stay erased.
    mode = DATA_MODE_GANG;
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        data[d] = nullptr;
    if (page != 0 || block >= m_dev_blocks)
        return;
    mode = DATA_MODE_PER_SOCKET;
    const BbtSignaturePage::COPY_E copy =
        block == m_dev_blocks - 1 ? BbtSignaturePage::COPY_MAIN : BbtSignaturePage::COPY_MIRROR;
    const u8* magic = copy == BbtSignaturePage::COPY_MAIN ? BbtSignaturePage::SIGNATURE_MAIN
                                                          : BbtSignaturePage::SIGNATURE_MIRROR;
    const u16 active = ActiveDUTMaskGet();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* logic = m_BBTLogicPage_p[d];
        u8* buf = m_BBTPhysPage_p[d];
        if (!(active & (1u << d)) || phys[d] == kNoBlock || !logic || !buf)
            continue;
        std::memcpy(logic + MbbsBbtPage::SIGNATURE_AT, magic, BbtSignaturePage::SIGNATURE_BYTES);
        MbbsBbtPage::CodeStore(logic);
        ConvertLogicPageToPhysicalPage(logic, buf);
        // The page reaches a 16-bit device in the device's byte order.
        if (m_dev_word_size == 2)
            BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 16);
        data[d] = buf;
    }
}

BB_SCHEME_REGISTER(249, "Multi bad block scheme multi partition style", BBMgr_MBBS_MPF_BCH4, BBMgr_MBBS_MPF_BCH4);
