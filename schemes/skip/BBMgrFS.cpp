// The file system style: bad blocks replaced from a reserved area, with the map in block 0.
#include "BBMgrFS.h"

#include "support/ByteOrder.h"
#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "BBMgrFS.cpp";
const u16 LINE_MAP_ALLOC = 150;
const u16 LINE_PAGE0_ALLOC = 164;
const u16 LINE_IMAGE_BLOCKS = 192;
const u16 LINE_UBA_AREA = 195;
const u16 LINE_RBA_AREA = 198;
const u16 LINE_UBA_IN_RBA = 202;
const u32 UBA_START = 0;               // the user area always starts at block 0
const u32 MAX_BLOCK_NUMBERS = 0x10000; // the map's numbers are 16 bits
const int PARAM_ODD_BYTE_FIRST = 8;    // the host's parameter: the image's 16-bit words have their odd byte first

} // namespace

BadBlockMgr* BBMgrFS::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgrFS(BB_SCHEME_ARGS(params), 0);
}

BBMgrFS::BBMgrFS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    m_usRBAStartNo = 0;
    m_usRBABlkAmount = 0;
    m_map_page_bytes = 0;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        m_map_page_p[d] = nullptr;
        m_page0_p[d] = nullptr;
    }
}

BBMgrFS::~BBMgrFS()
{
    ose::dbgprintf("BBMgrFS: dtor\n");
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (m_map_page_p[d])
            m_api_p->MemFree(m_map_page_p[d]);
        if (m_page0_p[d])
            m_api_p->MemFree(m_page0_p[d]);
        m_map_page_p[d] = nullptr;
        m_page0_p[d] = nullptr;
    }
}

void BBMgrFS::Initialize()
{
    m_api_p->EvtLogPost("No image page get.\n");
    m_usRBABlkAmount = m_blk_bad_max;
    m_map_page_bytes = (m_page_size + m_spare_sz) * m_dev_word_size;
    BadBlockMgr::Initialize();

    for (int d = 0; d < BB_MAX_DUTS; d++) {
        if (!m_map_page_p[d]) {
            m_map_page_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_map_page_bytes));
            if (!m_map_page_p[d])
                m_api_p->ExceptionRaise(ERR_SETTING, LINE_MAP_ALLOC, kSrcFile, "Allocation of FS map Failed.");
            std::memset(m_map_page_p[d], 0xFF, m_map_page_bytes);
        }
        if (!m_page0_p[d]) {
            m_page0_p[d] = static_cast<u8*>(m_api_p->MemAlloc(m_map_page_bytes));
            if (!m_page0_p[d])
                m_api_p->ExceptionRaise(ERR_SETTING, LINE_PAGE0_ALLOC, kSrcFile, "Allocation of FS map page 0 Failed.");
            std::memset(m_page0_p[d], 0xFF, m_map_page_bytes);
        }
    }

    // The map sits in block 0: that block alone must be good, whatever the settings said.
    m_needed_good_blk_start = 0;
    m_needed_good_blk_size = 1;
    m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;

    char text[120];
    std::snprintf(text, sizeof text, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo),
                  static_cast<int>(m_usRBABlkAmount));
    m_api_p->EvtLogPost(text);
    std::snprintf(text, sizeof text, "m_usUBAStartNo=%d", static_cast<int>(UBA_START));
    m_api_p->EvtLogPost(text);

    if (m_img_blocks > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_IMAGE_BLOCKS, kSrcFile, "Image blks exceed device blks");
    if (UBA_START >= m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_UBA_AREA, kSrcFile, "UBA area exceeds device size.");
    // Summed in 64 bits: an area larger than the device must not wrap into a small one.
    if (m_usRBABlkAmount > m_dev_blocks || static_cast<u64>(m_usRBAStartNo) + m_usRBABlkAmount > m_dev_blocks)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_RBA_AREA, kSrcFile, "RBA area exceeds device size.");
    if (UBA_START >= m_usRBAStartNo)
        m_api_p->ExceptionRaise(ERR_SETTING, LINE_UBA_IN_RBA, kSrcFile, "UBA start block is in RBA area.");

    // The map lists every bad block a socket may have, by 16-bit block numbers, in one page.
    const u64 mapBytes = MAP_HEADER_BYTES + 4 * static_cast<u64>(m_usRBABlkAmount);
    if (mapBytes > m_map_page_bytes || m_dev_blocks > MAX_BLOCK_NUMBERS) {
        LayoutRefuse(__LINE__, kSrcFile,
                     "File System style needs pages of %u bytes for a map of %u bad blocks (%u here) and at most %u "
                     "blocks",
                     static_cast<unsigned>(mapBytes), static_cast<unsigned>(m_usRBABlkAmount),
                     static_cast<unsigned>(m_map_page_bytes), static_cast<unsigned>(MAX_BLOCK_NUMBERS));
    }

    // Spare bytes count: the image carries them.
    const u64 maxBytes =
        static_cast<u64>(m_map_page_bytes) * (m_dev_blocks - m_usRBABlkAmount) * m_pages_per_blk;
    const u32 maxData = maxBytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(maxBytes);
    std::snprintf(text, sizeof text, "Max user data size = %d bytes", static_cast<int>(maxData));
    m_api_p->EvtLogPost(text);
    UserDataSizeCheck(maxData);
}

u32 BBMgrFS::NumBlocksProgGet()
{
    const u32 users = m_dev_blocks - m_usRBABlkAmount;
    return m_img_blocks < users ? m_img_blocks : users;
}

u32 BBMgrFS::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgrFS::BlockNumTranslate(u32 logical, u32* phys)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        // The RBA holds replacements only: past the user area no logical block has a place.
        phys[d] = logical < m_usRBAStartNo ? logical : BB_NO_BLOCK;
        for (u32 i = 0; m_bb_table_p[d] && i < m_bb_listed[d]; i++) {
            if (m_bb_table_p[d][i].bad_blk == logical) {
                phys[d] = m_bb_table_p[d][i].repl_blk;
                break;
            }
        }
    }
}

bool BBMgrFS::BadBlocksReadNotify()
{
    if (BadBlockMgr::BadBlocksReadNotify())
        return true;
    return BMPBufferGenerate();
}

bool BBMgrFS::BMPBufferGenerate()
{
    // This report's data word is 0, unlike the base check's.
    static const SOCKET_REJECT kMapBlockBad = {AlgorithmTypes::DEV_OP_READ, 0, false};
    const bool highFirst = m_dev_word_size == 2 && m_api_p->ParamValueGet(PARAM_ODD_BYTE_FIRST) == 0;
    bool refused = false;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        BB_TABLE_ENTRY* list = m_bb_table_p[d];
        const u32 listed = m_bb_listed[d]; // at most m_blk_bad_max after the base check
        for (u32 j = 0; j < listed; j++) {
            if (list[j].bad_blk == 0) {
                if (!SocketReject(d, kMapBlockBad, 0, "Block 0 for map table is bad on DUT%d.",
                                  static_cast<int>(SocketLabel(d, LABEL_DUT_NUMBER))))
                    refused = true;
                break;
            }
        }

        // Replacements upward from the RBA's start in list order, over its bad blocks. A bad
        // block of the user area always finds one (the RBA holds as many blocks as a socket
        // may have bad ones); a bad block of the RBA itself may not, and then has none.
        u16 c = 0;
        for (u32 j = 0; j < listed; j++) {
            const u32 e = m_usRBAStartNo + j;
            for (u32 i = 0; i < listed; i++)
                if (e + c == list[i].bad_blk)
                    c++;
            const u64 repl = static_cast<u64>(e) + c;
            list[j].repl_blk = repl < m_dev_blocks ? static_cast<u32>(repl) : BB_NO_BLOCK;
        }

        // The pairs in list order; the RBA's bad blocks without a replacement come last and
        // are not listed.
        u8* map = m_map_page_p[d];
        std::memset(map + MAP_HEADER_BYTES, 0xFF, m_map_page_bytes - MAP_HEADER_BYTES);
        u8* at = map + MAP_HEADER_BYTES;
        for (u32 j = 0; j < listed && list[j].repl_blk != BB_NO_BLOCK; j++) {
            const u32 values[2] = {list[j].bad_blk, list[j].repl_blk};
            for (u32 v : values) {
                if (highFirst)
                    PutBe16(at, v);
                else
                    PutLe16(at, v);
                at += 2;
            }
        }
    }
    return refused;
}

void BBMgrFS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (block != 0 || page != 0) {
        mode = DATA_MODE_GANG;
        return;
    }
    ImageContent::OverwrittenBytesCheck(m_api_p, data[0] + MAP_HEADER_BYTES, m_map_page_bytes - MAP_HEADER_BYTES, 0,
                                        0, "the bad block map", __LINE__, kSrcFile);
    // The image's first 8 bytes stay; the map follows them.
    mode = DATA_MODE_PER_SOCKET;
    for (int d = 0; d < BB_MAX_DUTS; d++) {
        std::memcpy(m_page0_p[d], data[d], m_map_page_bytes);
        std::memcpy(m_page0_p[d] + MAP_HEADER_BYTES, m_map_page_p[d] + MAP_HEADER_BYTES,
                    m_map_page_bytes - MAP_HEADER_BYTES);
        data[d] = m_page0_p[d];
    }
}

BB_SCHEME_REGISTER(11, "File System style", BBMgrFS, BBMgrFS);
