// Scheme 269: the skip with BCH regeneration of the SN data's pages.
#include "skip/BBMgr_Skip_SNS.h"

#include "codes/Bch.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Skip_SNS.cpp";

const u16 LINE_MISSING_START = 203;
const u16 LINE_MISSING_SIZE = 204;

const u32 kOff = BadBlockMgr::BB_NO_BLOCK;

const char* const kStartNames[BBMgr_Skip_SNS::SN_REGIONS] = {
    "SNS Partition 1 Start", "SNS Partition 2 Start", "SNS Partition 3 Start", "SNS Partition 4 Start",
    "SNS Partition 5 Start", "SNS Partition 6 Start", "SNS Partition 7 Start", "SNS Partition 8 Start",
};
const char* const kSizeNames[BBMgr_Skip_SNS::SN_REGIONS] = {
    "SNS Partition 1 Size", "SNS Partition 2 Size", "SNS Partition 3 Size", "SNS Partition 4 Size",
    "SNS Partition 5 Size", "SNS Partition 6 Size", "SNS Partition 7 Size", "SNS Partition 8 Size",
};

// GF(2^14) with x^14 + x^10 + x^6 + x + 1, t = 12: degree 168, 21 parity bytes.
const BchCode_T kSnCode = {{14, 0x4443}, 12, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};

const BchEncoder& SnBch()
{
    static u64 table[BchTableWords(14 * 12)];
    static const BchEncoder encoder(kSnCode, table, sizeof table);
    return encoder;
}

} // namespace

BadBlockMgr* BBMgr_Skip_SNS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Skip_SNS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_Skip_SNS::BBMgr_Skip_SNS(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS)
{
    m_sn_page_p = nullptr;
    m_blank_page_p = nullptr;
    m_sectors = 0;
    for (u32 i = 0; i < SN_REGIONS; i++) {
        m_sn_start_str[i] = kStartNames[i];
        m_sn_size_str[i] = kSizeNames[i];
        m_sn_start[i] = kOff;
        m_sn_size[i] = 0;
        SnUpdateinfo[i].StartBlock = SnUpdateinfo[i].EndBlock = kOff;
        SnUpdateinfo[i].StartPage = SnUpdateinfo[i].EndPage = kOff;
        m_trace_first[i] = m_trace_last[i] = kOff;
    }
}

BBMgr_Skip_SNS::~BBMgr_Skip_SNS()
{
    ose::dbgprintf("BBMgr_Skip: dtor\n");
    u8** buffers[] = {&m_sn_page_p, &m_blank_page_p};
    for (u8** b : buffers) {
        if (*b)
            m_api_p->MemFree(*b);
        *b = nullptr;
    }
}

void BBMgr_Skip_SNS::Initialize()
{
    BadBlockMgr::Initialize();
    // The page is cut into sectors of 1024 data and 32 spare bytes, one after the other.
    const u32 mainBytes = m_mainarea_sz_bytes;
    if (mainBytes == 0 || mainBytes % SN_SECTOR_DATA != 0 ||
        m_spare_sz_bytes != SN_SECTOR_SPARE * (mainBytes / SN_SECTOR_DATA)) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "Skip SNS needs pages of 1024-byte sectors with 32 spare bytes each, not %u + %u bytes",
                      static_cast<unsigned>(mainBytes), static_cast<unsigned>(m_spare_sz_bytes));
        m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
    m_sectors = mainBytes / SN_SECTOR_DATA;

    const u32 words = m_page_size;           // main-area words of a page
    const u32 blockWords = words * m_pages_per_blk;
    for (u32 i = 0; i < SN_REGIONS; i++) {
        SFValueGetPrivate(m_sn_start_str[i], &m_sn_start[i], LINE_MISSING_START, kSrcFile);
        SFValueGetPrivate(m_sn_size_str[i], &m_sn_size[i], LINE_MISSING_SIZE, kSrcFile);
        const u32 start = m_sn_start[i], size = m_sn_size[i];
        SN_UPDATE_INFO& r = SnUpdateinfo[i];
        r.StartBlock = start / blockWords;
        r.StartPage = (start - r.StartBlock * blockWords) / words;
        r.EndBlock = r.StartBlock + size / blockWords;
        r.EndPage = r.StartPage + (size % blockWords) / words;
        while (r.EndPage >= m_pages_per_blk) {
            r.EndPage -= m_pages_per_blk;
            r.EndBlock += 1;
        }
        m_trace_first[i] = m_trace_last[i] = kOff;
        if (start == kOff) {
            r.StartBlock = r.EndBlock = r.StartPage = r.EndPage = kOff;
        } else {
            m_trace_first[i] = r.StartBlock;
            m_trace_last[i] = r.EndBlock;
        }
        // More than a page of main-area data is no SN data.
        if (size > words)
            r.StartBlock = r.EndBlock = r.StartPage = r.EndPage = kOff;
        ose::dbgprintf("SnUpdateinfo[%d].StartBlock = %X\n", static_cast<int>(i), static_cast<unsigned>(r.StartBlock));
        ose::dbgprintf("SnUpdateinfo[%d].EndBlock = %X\n", static_cast<int>(i), static_cast<unsigned>(r.EndBlock));
        ose::dbgprintf("SnUpdateinfo[%d].StartPage = %X\n", static_cast<int>(i), static_cast<unsigned>(r.StartPage));
        ose::dbgprintf("SnUpdateinfo[%d].EndPage = %X\n", static_cast<int>(i), static_cast<unsigned>(r.EndPage));
    }
    for (u32 i = 0; i < SN_REGIONS; i++) {
        if (m_trace_first[i] == kOff)
            continue;
        for (u64 b = m_trace_first[i]; b <= m_trace_last[i]; b++)
            ose::dbgprintf("PROGRAM_SECTOR_OP = %x\n", static_cast<unsigned>(b));
    }

    u8** buffers[] = {&m_sn_page_p, &m_blank_page_p};
    for (u8** b : buffers) {
        if (*b)
            continue;
        *b = static_cast<u8*>(HostMemAlloc(m_api_p, m_total_page_sz_bytes, "the SN data page", __LINE__, kSrcFile));
        std::memset(*b, 0xFF, m_total_page_sz_bytes);
    }
}

bool BBMgr_Skip_SNS::RegionCovers(u32 block, u32 page) const
{
    for (u32 i = 0; i < SN_REGIONS; i++) {
        const SN_UPDATE_INFO& r = SnUpdateinfo[i];
        if (r.StartBlock == kOff || block < r.StartBlock || block > r.EndBlock)
            continue;
        if (block == r.StartBlock && page < r.StartPage)
            continue;
        if (block == r.EndBlock && page > r.EndPage)
            continue;
        return true;
    }
    return false;
}

void BBMgr_Skip_SNS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    mode = DATA_MODE_GANG;
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (!data[0] || !m_sn_page_p || !m_blank_page_p || !RegionCovers(block, page))
        return;
    const u32 bytes = m_total_page_sz_bytes;
    if (std::memcmp(data[0], m_blank_page_p, bytes) == 0) {
        // A blank page stays blank: no code is written over erased data.
        for (u32 i = 0; i < SN_REGIONS; i++)
            if (SnUpdateinfo[i].StartBlock != kOff && SnUpdateinfo[i].StartBlock == SnUpdateinfo[i].EndBlock &&
                SnUpdateinfo[i].StartBlock == block) {
                ose::dbgprintf("SN Data is blank : block = %d, page = %d\n", static_cast<int>(block),
                               static_cast<int>(page));
                break;
            }
        return;
    }
    ose::dbgprintf("update ECC : block = %d, page = %d\n", static_cast<int>(block), static_cast<int>(page));
    std::memcpy(m_sn_page_p, data[0], bytes);
    SetSpareAreaValues(m_sn_page_p, m_sectors);
    data[0] = m_sn_page_p;
}

void BBMgr_Skip_SNS::SetSpareAreaValues(u8* page, u32 sectors)
{
    for (u32 s = 0; s < sectors; s++) {
        u8* sector = page + s * SN_SECTOR_BYTES;
        std::memset(sector + SN_SECTOR_DATA, 0xFF, SN_SECTOR_SPARE);
        iGenBch(sector, sector + SN_SECTOR_DATA);
    }
}

void BBMgr_Skip_SNS::iGenBch(const u8* data1024, u8* spare32)
{
    const BchEncoder& bch = SnBch();
    if (!bch.Ready())
        return;
    BchState state;
    bch.Begin(state);
    bch.Update(state, data1024, SN_SECTOR_DATA);
    bch.Update(state, spare32, SN_MESSAGE_SPARE);
    bch.Finish(state, spare32 + SN_MESSAGE_SPARE);
}

BB_SCHEME_REGISTER(269, "Skip SNS", BBMgr_Skip_SNS, BBMgr_Skip_SNS);
