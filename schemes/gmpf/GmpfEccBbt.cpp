// The controller-ECC table writers on the relocating partition frame.
#include "gmpf/GmpfEccBbt.h"

#include "gmpf/GmpfSectorEcc.h"
#include "support/SchemeSupport.h"

namespace {

// Puts each sector's controller code into finished table pages and settles, for the layouts built
// on it, whether the device keeps a table partition. FrameSettingsRead takes that choice from the
// settings, and TableKept and PageDataGet then follow the stored flag. Placement and size limits
// come from the layout record handed to the constructor, which is kept by pointer and so has to
// outlive the object.
const PARTITION_MARKS kMarks =
    MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, MpfFrameMgr::MARK_ENTRIES, PARTITION_MARKS::OFFER_ALWAYS, __LINE__);

} // namespace

GmpfEccBbtMgr::GmpfEccBbtMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant, const GMPF_ECC_BBT_LAYOUT& layout)
    : MpfFrameMgr(BB_SCHEME_CTOR_ARGS, variant, kMarks, FRAME_TABLES_WRITTEN)
{
    m_BBTEnabled = 0;
    m_layout_p = &layout;
}

void GmpfEccBbtMgr::FrameSettingsRead()
{
    // Without the setting the scheme keeps its table partition; any other value than 0 keeps
    // none.
    u32 value = 0;
    m_BBTEnabled = m_api_p->SFValueGet("BBT Enabled", &value) && value != 0 ? 1 : 0;
    DebugLevelRead();
    Post(0, "%s was built on %s %s    Bbt-P?:%d dbg:%d", m_variant_p->className, __DATE__, __TIME__,
         static_cast<int>(m_BBTEnabled), static_cast<int>(m_DebugLevel));
}

bool GmpfEccBbtMgr::TableKept()
{
    return m_BBTEnabled == 0;
}

const BBT_PLACEMENT& GmpfEccBbtMgr::TablePlacement()
{
    return m_layout_p->placement;
}

void GmpfEccBbtMgr::TablePageFitCheck()
{
    const GMPF_ECC_BBT_LAYOUT& l = *m_layout_p;
    // A mainBytes of 0 switches off only the main-area comparison; the page size and the block
    // count are still tested.
    if ((l.mainBytes && m_mainarea_sz_bytes != l.mainBytes) || m_page_sz_bytes < l.minPageBytes ||
        m_dev_blocks > l.maxBlocks)
        m_api_p->ExceptionRaise(ERR_SETTING, l.line, m_variant_p->file, l.tooSmall);
}

void GmpfEccBbtMgr::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    MpfFrameMgr::PageDataGet(block, page, mode, data, info);
    // Adding 2 to block, instead of taking 2 from the device size, avoids an unsigned wrap; with
    // 1024 blocks the line appears for blocks 1022 and 1023.
    if (m_BBTEnabled && block + 2 >= m_dev_blocks && page == 0)
        Post(0, "PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", static_cast<int>(block), static_cast<int>(page),
             static_cast<int>(m_page_sz_bytes), static_cast<unsigned>(m_BBTEnabled));
}

void GmpfEccBbtMgr::MappedBlockPrint(u32 d, u32 block, u32 place)
{
    if (place == block || place == BB_NO_BLOCK)
        Post(0, "SKT:%d, Blocks mapped %d --> Not used", static_cast<int>(SocketLabel(d)), static_cast<int>(block));
    else
        Post(0, "SKT:%d, Blocks mapped %d --> %d", static_cast<int>(SocketLabel(d)), static_cast<int>(block),
             static_cast<int>(place));
}

void GmpfEccBbtMgr::SectorCodesStore(u8* page, void (*code)(const u8*, u8*, int), u32 codeAt, u32 stride, u32 sectors)
{
    const u32 all = m_page_sz_bytes / SECTOR_ECC_DATA_BYTES;
    // The division drops the spare remainder: a page of 2112 bytes gives 4 sectors. A larger
    // sectors argument is cut to that count.
    const u32 n = sectors && sectors < all ? sectors : all;
    for (u32 j = 0; j < n; j++) {
        u8* c = page + codeAt + stride * j;
        // Stops before a code would run over the end of the page buffer.
        if (codeAt + stride * j + SECTOR_HAMMING_BYTES > m_page_sz_bytes)
            break;
        code(page, c, static_cast<int>(SECTOR_ECC_DATA_BYTES * j));
        Post(1, "ecc-tbl0Check %X %X %X %X   %X %X %X", page[0], page[1], page[2], page[3], c[0], c[1], c[2]);
    }
}
