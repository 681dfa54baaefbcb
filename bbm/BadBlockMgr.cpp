// The scheme base: construction, the common settings, the per-socket bad-block lists, the
// default operations and the scheme registry.
#include "BadBlockMgr.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "platform/ose.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char kSrcFile[] = "BadBlockMgr.cpp";
const int kLogLineMax = 85; // the host's event log takes lines of at most this many characters

// Source lines that the host sees with each error of this unit.
const u16 LINE_NULL_QUERY = 180;
const u16 LINE_MISSING_ID = 395;
const u16 LINE_UNSUPPORTED_ID = 404;
const u16 LINE_NO_NAME = 409;
const u16 LINE_NO_CTOR = 417;
const u16 LINE_GOOD_AREA = 545;
const u16 LINE_SIZE_WHOLE = 617;
const u16 LINE_SIZE_DEVICE = 627;
const u16 LINE_SIZE_DIE = 637;
const u16 LINE_SIZE_DIE_SCHEME = 647;
const u16 LINE_NEW_DEVICES_INIT = 684;
const u16 LINE_SUMMARY_SPACE = 742;
const u16 LINE_PAGE_RANGE = 993;
const u16 LINE_PAGE_WINDOW = 1003;
const u16 LINE_SWAP_BUFFERS = 1055;
const u16 LINE_SWAP_16 = 1076;
const u16 LINE_SWAP_32 = 1089;
const u16 LINE_SWAP_WIDTH = 1104;
const u16 LINE_SKIP_END = 1164;
const u16 LINE_FLEXMEMCPY = 1217;
const u16 LINE_REPORT_INIT = 1243;

u16 ActiveDuts() { return static_cast<u16>(ActiveDUTMaskGet() & 0xF); }

} // namespace

const char* BadBlockMgr::m_spec_func_RBA_start = "RBA area: Start block";
const char* BadBlockMgr::m_spec_func_RBA_size = "RBA area: Number of blocks";
const char* BadBlockMgr::m_spec_func_UBA_start = "UBA area: Start block";
const char* BadBlockMgr::m_spec_func_BB_type = "Bad block handling type";
const char* BadBlockMgr::m_spec_func_spare_area_type = "Spare area";
const char* BadBlockMgr::m_spec_func_needed_good_blk_start = "Required good block area: Start block";
const char* BadBlockMgr::m_spec_func_needed_good_blk_size = "Required good block area: Number of blocks";

// Constant-initialised: the scheme units register from their static initialisers, in
// whatever order the linker gives them, so nothing here may wait for a constructor.
BadBlockMgr::BBQueryFunc BadBlockMgr::BBQ_Ptrs[BB_MAX_SCHEMES] = {};
int BadBlockMgr::iNumBBQEntries = 0;

BadBlockMgr::BadBlockMgr(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                         u32 spare_sz, FlashProgAPI* api_p, u8 data_width, u32 die_avail_start,
                         u32 die_img_start, u32 die_avail_end, u32 die_img_end, u32 dev_avail_size,
                         u32 mark_offset)
{
    // Pool memory is not cleared: every member is set here.
    m_dev_blocks = dev_blocks;
    m_img_blocks = img_blocks;
    m_die_avail_start = die_avail_start;
    m_die_img_start = die_img_start;
    m_dev_avail_size = dev_avail_size;
    m_die_avail_end = die_avail_end;
    m_die_img_end = die_img_end;
    m_pages_per_blk = pages_per_blk;
    m_page_size = page_size;
    m_mainarea_sz = page_size;
    m_spare_sz = spare_sz;
    m_page_sz = page_size + spare_sz;
    m_data_width = data_width;
    m_mainarea_sz_bytes = (m_page_size * m_data_width) / 8;
    m_spare_sz_bytes = (m_spare_sz * m_data_width) / 8;
    m_total_page_sz_bytes = (m_data_width / 8) * (m_page_size + m_spare_sz);
    m_page_sz_bytes = m_total_page_sz_bytes;
    m_dev_word_size = m_data_width / 8;
    m_incl_spare = 0;
    m_blk_bad_max = blk_bad_max;
    m_needed_good_blk_start = 0;
    m_needed_good_blk_size = 0;
    m_bbm_initialized = false;
    m_api_p = api_p;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_bb_table_p[d] = nullptr;
        m_bb_listed[d] = 0;
        m_bb_found[d] = 0;
    }
    m_bb_mark_offset = mark_offset;
    m_bb_work_p = nullptr;
    m_bb_table_entries = 0;
    m_rejected_mask = 0;
}

void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E /*tag*/)
{
    void* p = LM_Phapi::AlignedBufGet(static_cast<u32>(size));
    // The pool raises on the host when it is full; without a host it can only answer null,
    // and no object may be built there.
    if (!p)
        throw std::bad_alloc();
    return p;
}

void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E /*tag*/) noexcept
{
    if (p)
        LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::operator delete(void* p) noexcept
{
    if (p)
        LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::DeleteObj()
{
    this->~BadBlockMgr();
    LM_Phapi::AlignedBufFree(this);
}

BadBlockMgr::~BadBlockMgr()
{
    ose::dbgprintf("BadBlockMgr: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bb_table_p[d]) {
            delete[] m_bb_table_p[d];
            m_bb_table_p[d] = nullptr;
        }
    }
    if (m_bb_work_p) {
        delete[] m_bb_work_p;
        m_bb_work_p = nullptr;
    }
    if (LM_Phapi::m_BBMgr_p == this)
        LM_Phapi::m_BBMgr_p = nullptr;
}

void BadBlockMgr::Initialize()
{
    m_api_p->SFValueGet(m_spec_func_needed_good_blk_start, &m_needed_good_blk_start);
    m_api_p->SFValueGet(m_spec_func_needed_good_blk_size, &m_needed_good_blk_size);
    // Summed wide: a sum that wraps 32 bits lies past the device all the same.
    if (static_cast<u64>(m_needed_good_blk_start) + m_needed_good_blk_size > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_GOOD_AREA, kSrcFile, "NeededGoodBlock area exceeds device size.");

    m_incl_spare = 1;

    u32 spare = 0;
    if (m_api_p->SFValueGet(m_spec_func_spare_area_type, &spare)) {
        static const char* const options[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};
        const char* option = spare < sizeof options / sizeof options[0] ? options[spare] : "unkonw option";
        char line[kLogLineMax + 1];
        std::snprintf(line, sizeof line, "Spare Area settings = %s", option);
        m_api_p->EvtLogPost(line);
        ose::dbgprintf("Please note spare area will normally programmed even set as DISABLED unless BBM has other "
                       "handling\n");
    }
    ose::dbgprintf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

    // One entry more than the maximum, so that an overflow shows as a full list.
    const u64 entries = static_cast<u64>(m_blk_bad_max) + 1;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bb_table_p[d]) {
            delete[] m_bb_table_p[d];
            m_bb_table_p[d] = nullptr;
        }
        if (entries * sizeof(BB_TABLE_ENTRY) <= 0x7FFFFFFF)
            m_bb_table_p[d] = new (std::nothrow) BB_TABLE_ENTRY[static_cast<std::size_t>(entries)];
        if (!m_bb_table_p[d]) {
            m_bb_table_entries = 0;
            MemoryRefuse(m_api_p, "bad block list", __LINE__, kSrcFile);
        }
        std::memset(m_bb_table_p[d], 0, static_cast<std::size_t>(entries) * sizeof(BB_TABLE_ENTRY));
        m_bb_listed[d] = 0;
    }
    m_bb_table_entries = static_cast<u32>(entries);
    m_bbm_initialized = true;

    if (!LM_Phapi::m_initialized)
        theLM_Phapi.Initialize();
    LM_Phapi::m_BBMgr_p = this;
}

bool BadBlockMgr::SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file)
{
    if (!m_api_p->SFValueGet(name, value)) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "Missing parameter: %s", name);
        m_api_p->ExceptionRaise(ERR_SETTING, line, file, msg);
    }
    return true;
}

void BadBlockMgr::MgrLogMsg(char* text, int length)
{
    char line[kLogLineMax + 1];
    if (!text)
        return;
    if (length <= 0) {
        m_api_p->EvtLogPost(text);
        return;
    }
    u32 n = 0;
    while (n < static_cast<u32>(length) && text[n])
        n++;
    u32 pos = 0;
    while (n - pos > static_cast<u32>(kLogLineMax)) {
        // Up to and including the last comma among the next 85 characters; a text without one
        // is cut at 85.
        u32 cut = kLogLineMax;
        for (u32 i = kLogLineMax; i > 0; i--) {
            if (text[pos + i - 1] == ',') {
                cut = i;
                break;
            }
        }
        std::memcpy(line, text + pos, cut);
        line[cut] = '\0';
        m_api_p->EvtLogPost(line);
        pos += cut;
    }
    std::memcpy(line, text + pos, n - pos);
    line[n - pos] = '\0';
    m_api_p->EvtLogPost(line);
}

u32 BadBlockMgr::UserDataSizeCheck(u32 maxBytes)
{
    const char* sizeText = m_api_p->ParamStrGet(18);
    const u32 imageSize = sizeText ? static_cast<u32>(std::strtoul(sizeText, nullptr, 10)) : 0;
    char msg[200];
    const char* fmt = "%s (%d bytes provided, %d bytes max)";
    if (m_dev_avail_size == 0) {
        if (imageSize > maxBytes) {
            std::snprintf(msg, sizeof msg, fmt, "User data image size exceeds maximum available size",
                          static_cast<int>(imageSize), static_cast<int>(maxBytes));
            m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, LINE_SIZE_WHOLE, kSrcFile, msg);
        }
        return imageSize;
    }
    if (imageSize > m_dev_avail_size) {
        std::snprintf(msg, sizeof msg, fmt, "Whole user data image size exceeds whole maximum available size on the devic",
                      static_cast<int>(imageSize), static_cast<int>(m_dev_avail_size));
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, LINE_SIZE_DEVICE, kSrcFile, msg);
    }
    const u32 dieImage = m_die_img_end - m_die_img_start;
    const u32 dieAvail = m_die_avail_end - m_die_avail_start;
    if (dieImage > dieAvail) {
        std::snprintf(msg, sizeof msg, fmt, "User data image size for the Die exceeds maximum available size on the Die",
                      static_cast<int>(dieImage), static_cast<int>(dieAvail));
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, LINE_SIZE_DIE, kSrcFile, msg);
    }
    // What the scheme can place bounds the die's part of the image.
    if (dieImage > maxBytes) {
        std::snprintf(msg, sizeof msg, fmt,
                      "User data image size exceeds maximum available size on the Die for the requirement of the "
                      "BadBlockScheme",
                      static_cast<int>(dieImage), static_cast<int>(maxBytes));
        m_api_p->ExceptionRaise(ERR_IMAGE_SIZE, LINE_SIZE_DIE_SCHEME, kSrcFile, msg);
    }
    return imageSize;
}

u32 BadBlockMgr::NumWordsProgPerPageGet(u32 /*block*/, u32 /*page*/)
{
    return m_page_size + (m_incl_spare == 1 ? m_spare_sz : 0);
}

void BadBlockMgr::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    mode = DATA_MODE_GANG;
    const u64 n = static_cast<u64>(block) * m_pages_per_blk + page;
    const u64 off = n * m_page_sz_bytes;
    const u64 imageBytes = static_cast<u64>(m_img_blocks) * m_pages_per_blk * m_page_sz_bytes;
    if (off >= imageBytes)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, LINE_PAGE_RANGE, kSrcFile, nullptr);
    if ((block > NumBlocksProgGet() && block > NumBlocksReadGet()) || page > m_pages_per_blk)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, LINE_PAGE_RANGE, kSrcFile, nullptr);

    // The page must lie inside the host's window on both sides: a page before the window's
    // start would otherwise wrap to a pointer in front of it.
    u8* beg = info.beg_data_p;
    u8* end = info.end_data_p;
    const u32 rel = static_cast<u32>(off) - info.offset_lo;
    const u64 windowBytes = (beg && end >= beg) ? static_cast<u64>(end - beg) + 1 : 0;
    if (static_cast<u64>(rel) + m_page_sz_bytes > windowBytes)
        m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, LINE_PAGE_WINDOW, kSrcFile, nullptr);
    u8* p = beg + rel;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = p;
}

void BadBlockMgr::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    DATA_MODE_E mode;
    u8* pages[BB_MAX_DUTS];
    BadBlockMgr::PageDataGet(block, page, mode, pages, info);
    data = pages[0];
}

int BadBlockMgr::ReportBadBlock(u16 dutMask, u32 block)
{
    if (!m_bbm_initialized)
        m_api_p->ExceptionRaise(ERR_ASSERT, LINE_REPORT_INIT, kSrcFile, "not intialized");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!(dutMask & (1u << d)))
            continue;
        if (m_bb_listed[d] <= m_blk_bad_max && m_bb_listed[d] < m_bb_table_entries) {
            m_bb_table_p[d][m_bb_listed[d]].bad_blk = block;
            m_bb_listed[d]++;
        }
        m_bb_found[d]++;
    }
    return 0;
}

void BadBlockMgr::NewDevicesNotify()
{
    if (!m_bbm_initialized)
        m_api_p->ExceptionRaise(ERR_ASSERT, LINE_NEW_DEVICES_INIT, kSrcFile, "not intialized");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_bb_table_p[d])
            std::memset(m_bb_table_p[d], 0, m_bb_table_entries * sizeof(BB_TABLE_ENTRY));
        m_bb_listed[d] = 0;
        m_bb_found[d] = 0;
    }
    m_rejected_mask = 0;
}

bool BadBlockMgr::BadBlocksReadNotify() { return BadBlocksCheck(true); }

bool BadBlockMgr::BadBlocksCheck(bool block0MustBeGood)
{
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        const int socket = static_cast<int>(SocketLabel(d));
        bool answered = true; // false: the host refused a report
        if (m_bb_listed[d] > m_blk_bad_max) {
            const int need = static_cast<int>(m_bb_listed[d] + 1);
            m_bb_listed[d] = m_blk_bad_max;
            answered = SocketReject(d, REJECT_EACH, 0, "To many bad blocks on Skt%d, need:%d blocks", socket, need);
        } else {
            // The first listed block that is block 0 or in the required good area.
            const char* format = nullptr;
            for (u32 i = 0; i < m_bb_listed[d] && !format; i++) {
                const u32 b = m_bb_table_p[d][i].bad_blk;
                if (b == 0 && !block0MustBeGood)
                    continue;
                if (b == 0)
                    format = "Block 0 is bad on Skt%d";
                else if (b >= m_needed_good_blk_start && b - m_needed_good_blk_start < m_needed_good_blk_size)
                    format = "Bad block in Required good block area on Skt%d";
            }
            if (format)
                answered = SocketReject(d, REJECT_EACH, 0, format, socket);
        }
        if (!answered)
            refused = true;
    }
    return refused;
}

void BadBlockMgr::PostBadBlockInfo()
{
    u32 mostListed = 0;
    for (int d = 0; d < BB_MAX_DUTS; d++)
        if (m_bb_listed[d] > mostListed)
            mostListed = m_bb_listed[d];
    const u32 bufLen = 60 + 8 * mostListed;
    char* msg = new (std::nothrow) char[bufLen];
    if (!msg)
        MemoryRefuse(m_api_p, "bad block summary", __LINE__, kSrcFile);
    const u16 active = ActiveDuts();
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        int len = std::snprintf(msg, bufLen, "Skt%d bad blocks= ", static_cast<int>(SocketNumChange(d + 1)));
        if (!(active & (1u << d))) {
            len += std::snprintf(msg + len, bufLen - len, "<disabled> ");
        } else {
            len += std::snprintf(msg + len, bufLen - len, "<%2d>", static_cast<int>(m_bb_found[d]));
            if (m_bb_found[d] > m_bb_listed[d])
                len += std::snprintf(msg + len, bufLen - len, " found(only %2d listed)", static_cast<int>(m_bb_listed[d]));
        }
        for (u32 i = 0; i < m_bb_listed[d]; i++) {
            if (!(std::strlen(msg) + 6 < bufLen)) {
                delete[] msg;
                ExcErrorMsg(ERR_ASSERT, LINE_SUMMARY_SPACE, kSrcFile, "assert failed: strlen(msg)+6 < buf_len");
                return; // only without a host to tell
            }
            // Bounded: a block number of more than four digits is cut rather than overrun.
            const int room = static_cast<int>(bufLen) - len;
            const int wrote = std::snprintf(msg + len, room, " %d,", static_cast<int>(m_bb_table_p[d][i].bad_blk));
            len += wrote < room ? wrote : room - 1;
        }
        MgrLogMsg(msg, static_cast<int>(bufLen));
    }
    delete[] msg;
}

void BadBlockMgr::SkipRuleApply(u32 logical, u32* phys, u32 startBlock)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        phys[d] = SkipRuleOne(d, logical, startBlock);
}

u32 BadBlockMgr::SkipRuleOne(u32 dut, u32 value, u32 startBlock)
{
    // Each pass counts the bad blocks in the stretch just added, until a stretch has none.
    u32 lo = startBlock;
    u32 k;
    do {
        const u32 e = value;
        k = 0;
        for (u32 i = 0; i < m_bb_listed[dut]; i++) {
            const u32 b = m_bb_table_p[dut][i].bad_blk;
            if (lo <= b && b <= e)
                k++;
        }
        if (k > BB_NO_BLOCK - e)
            return BB_NO_BLOCK; // past any device; the end check sorts it out
        value = e + k;
        lo = e + 1;
    } while (k != 0);
    return value;
}

void BadBlockMgr::BlockNumTranslate_Skip(u32 logical, u32* phys, u32 startBlock)
{
    SkipRuleApply(logical, phys, startBlock);
    SkipPastEndCheck(logical, phys, LINE_SKIP_END, kSrcFile);
}

void BadBlockMgr::SkipPastEndCheck(u32 logical, u32* phys, u16 line, const char* file)
{
    const u16 active = ActiveDuts();
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        if (phys[d] < m_dev_blocks)
            continue;
        phys[d] = BB_NO_BLOCK;
        if (!(active & (1u << d)))
            continue;
        // This socket's bad blocks leave no room for the block: it fails alone.
        if (!SocketReject(d, REJECT_ONCE, logical << 12, "Skt%d: too many bad blocks, no block left for logical block %d",
                          static_cast<int>(SocketLabel(d)), static_cast<int>(logical)))
            m_api_p->ExceptionRaise(ERR_BLOCK_RANGE, line, file, nullptr);
    }
}

void BadBlockMgr::BBMgr_SwapEndian(u8* src, u32 count, u8* dst, u8 width)
{
    if (!dst)
        dst = src;
    if (!dst)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_SWAP_BUFFERS, kSrcFile, "wrong parameters 1\n");
    if (!src)
        src = dst;
    if (width == 0)
        width = static_cast<u8>(m_dev_word_size * 8);
    if (count == 0)
        count = m_page_sz_bytes;
    switch (width) {
    case 8:
        if (dst != src)
            std::memmove(dst, src, count);
        break;
    case 16:
        if (count % 2)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_SWAP_16, kSrcFile, "wrong parameters A\n");
        for (u32 i = 0; i < count; i += 2) {
            const u8 a = src[i], b = src[i + 1];
            dst[i] = b;
            dst[i + 1] = a;
        }
        break;
    case 32:
        if (count % 4)
            m_api_p->ExceptionRaise(ERR_SETTING, LINE_SWAP_32, kSrcFile, "wrong parameters A\n");
        for (u32 i = 0; i < count; i += 4) {
            const u8 a = src[i], b = src[i + 1], c = src[i + 2], e = src[i + 3];
            dst[i] = e;
            dst[i + 1] = c;
            dst[i + 2] = b;
            dst[i + 3] = a;
        }
        break;
    default:
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_SWAP_WIDTH, kSrcFile, "wrong parameters 2\n");
    }
}

void BadBlockMgr::BBTable_Flexmemcpy(u8* dst, u8* src, u32 count, u8 width)
{
    if (width == 0)
        width = static_cast<u8>(m_dev_word_size * 8);
    if (count == 0)
        count = m_page_size + m_spare_sz;
    if (width == 16) {
        std::memmove(dst, src, static_cast<std::size_t>(count) * 2);
    } else if (width == 8) {
        // The low-order byte of each entry's value, which the controller keeps second in
        // memory; on a little-endian machine it comes first.
        for (u32 i = 0; i < count; i++) {
            u16 entry;
            std::memcpy(&entry, src + 2 * i, sizeof entry);
            dst[i] = static_cast<u8>(entry & 0xFF);
        }
    } else {
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_FLEXMEMCPY, kSrcFile, "BBTable_Flexmemcpy Error\n");
    }
}

// --- Registry ----------------------------------------------------------------------------

bool BBSchemeQueryAnswer(BadBlockMgr::BB_SUPPORT_QUERY_E question, void** answer, const char* name,
                         const char* file, int id, BadBlockMgr::BBSchemeCtor ctor)
{
    switch (question) {
    case BadBlockMgr::BB_QUERY_NAME:
        *answer = const_cast<char*>(name);
        return true;
    case BadBlockMgr::BB_QUERY_ID:
        *answer = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
        return true;
    case BadBlockMgr::BB_QUERY_FILE:
        *answer = const_cast<char*>(file);
        return true;
    case BadBlockMgr::BB_QUERY_CTOR:
        *answer = reinterpret_cast<void*>(ctor);
        return true;
    }
    return false;
}

int BadBlockMgr::AddBBScheme(BBQueryFunc query)
{
    if (iNumBBQEntries >= BB_MAX_SCHEMES) {
        ose::dbgprintf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
        return -1;
    }
    BBQ_Ptrs[iNumBBQEntries++] = query;
    return iNumBBQEntries;
}

namespace {

// The scheme's unique ID, when it answers the question.
bool QueryId(BadBlockMgr::BBQueryFunc query, u32* id)
{
    void* answer = nullptr;
    if (!query || !query(BadBlockMgr::BB_QUERY_ID, &answer))
        return false;
    *id = static_cast<u32>(reinterpret_cast<std::uintptr_t>(answer));
    return true;
}

} // namespace

int BadBlockMgr::GetAllBBSchemes()
{
    const int kBufLen = 2048;
    char buf[kBufLen];
    int len = std::snprintf(buf, kBufLen, "Registered Bad Blocking schemes are:\n");
    for (int i = 0; i < iNumBBQEntries; i++) {
        BBQueryFunc query = BBQ_Ptrs[i];
        if (!query) {
            ExcErrorMsg(ERR_ASSERT, LINE_NULL_QUERY, kSrcFile, "assert failed: fpQuery!=NULL");
            continue; // only without a host to tell
        }
        void* name = nullptr;
        void* id = nullptr;
        void* file = nullptr;
        void* ctor = nullptr;
        const bool ok = query(BB_QUERY_NAME, &name) && query(BB_QUERY_ID, &id) && query(BB_QUERY_FILE, &file) &&
                        query(BB_QUERY_CTOR, &ctor);
        int n;
        if (ok)
            n = std::snprintf(buf + len, kBufLen - len, "    %-30s\tID=0x%2X  FileName=%-20s\n",
                              name ? static_cast<const char*>(name) : "",
                              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(id)),
                              file ? static_cast<const char*>(file) : "");
        else
            n = std::snprintf(buf + len, kBufLen - len, "Error querying BadBlocking Scheme\n");
        len += n < kBufLen - len ? n : kBufLen - len - 1;
        if (len >= 1024) {
            ose::dbgwrite(buf, len);
            len = 0;
            buf[0] = '\0';
        }
    }
    if (len > 0)
        ose::dbgwrite(buf, len);
    return iNumBBQEntries;
}

BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, char* settingName)
{
    if (!params || !params->api_p)
        return nullptr;
    FlashProgAPI* api = params->api_p;
    char name[100];
    std::strncpy(name, settingName ? settingName : m_spec_func_BB_type, sizeof name - 1);
    name[sizeof name - 1] = '\0';

    char msg[160];
    u32 id = 0;
    if (!api->SFValueGet(name, &id)) {
        std::snprintf(msg, sizeof msg, "Missing parameter: %s", name);
        api->ExceptionRaise(ERR_SETTING, LINE_MISSING_ID, kSrcFile, msg);
    }
    BBQueryFunc query = nullptr;
    for (int i = 0; i < iNumBBQEntries && !query; i++) {
        u32 schemeId;
        if (QueryId(BBQ_Ptrs[i], &schemeId) && schemeId == id)
            query = BBQ_Ptrs[i];
    }
    if (!query) {
        char unsupported[120];
        std::snprintf(unsupported, sizeof unsupported, "Unsupported %s", name);
        std::snprintf(msg, sizeof msg, "%s ID=0x%2X", unsupported, static_cast<unsigned>(id));
        api->ExceptionRaise(ERR_SETTING, LINE_UNSUPPORTED_ID, kSrcFile, msg);
    }
    const char* schemeName = nullptr;
    if (!BBSchemeGetName(query, &schemeName))
        api->ExceptionRaise(ERR_SETTING, LINE_NO_NAME, kSrcFile, "Error querying BadBlocking Scheme");
    char line[kLogLineMax + 1];
    std::snprintf(line, sizeof line, "Bad blocking scheme = %s", schemeName);
    api->EvtLogPost(line);

    void* ctor = nullptr;
    if (!query(BB_QUERY_CTOR, &ctor) || !ctor)
        api->ExceptionRaise(ERR_SETTING, LINE_NO_CTOR, kSrcFile, "Error constructing BadBlocking Scheme");
    return reinterpret_cast<BBSchemeCtor>(ctor)(params);
}

bool BadBlockMgr::GetBBSchemeCallBack(int id, BBQueryFunc* found)
{
    *found = nullptr;
    for (int i = 0; i < iNumBBQEntries; i++) {
        u32 schemeId;
        if (QueryId(BBQ_Ptrs[i], &schemeId) && schemeId == static_cast<u32>(id)) {
            *found = BBQ_Ptrs[i];
            return true;
        }
    }
    return false;
}

bool BadBlockMgr::BBSchemeGetName(BBQueryFunc query, const char** name)
{
    *name = nullptr;
    void* answer = nullptr;
    if (!query || !query(BB_QUERY_NAME, &answer))
        return false;
    *name = static_cast<const char*>(answer);
    return *name != nullptr;
}

bool BadBlockMgr::BBSchemeContruct(BBQueryFunc query, BB_SCHEME_PARAMS* params, BadBlockMgr** scheme)
{
    void* ctor = nullptr;
    if (!query || !query(BB_QUERY_CTOR, &ctor))
        return false;
    if (!ctor)
        return false;
    *scheme = reinterpret_cast<BBSchemeCtor>(ctor)(params);
    return true;
}
