// The read-back scheme.
#include "skip/BBMgr_ReadBack.h"

#include "support/SchemeSupport.h"

#include <cstdio>

namespace {

const char kSrcFile[] = "BBMgr_ReadBack.cpp";
const char kReadBad[] = "BBM RB: Read Bad Blocks";
const char kMove[] = "BBM RB: Move Read Blocks";
const char kStart[] = "BBM RB: Read Chip Blocks From";
const char kTotal[] = "BBM RB: Total Read Blocks";
const char kMarkStyle[] = "BBM RB: BB Mark Style";
const char kMarkLocation[] = "BBM RB: BB Mark Location";
const u32 PATTERN_EXTRA = 10; // entries past the spare area's own
const char kBang[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"; // 58

u32 Smaller(u32 a, u32 b) { return a < b ? a : b; }

} // namespace

BadBlockMgr* BBMgr_ReadBack::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_ReadBack(BB_SCHEME_ARGS(p), 0);
}

BBMgr_ReadBack::BBMgr_ReadBack(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS)
{
    m_ReadBadBlocks = false;
    m_MoveReadBlocks = false;
    m_ChipStartBlock = 0;
    m_ReadBlockCount = Smaller(m_dev_blocks, m_img_blocks);
    m_DefaultMarkStyle = true;
    m_SpecialBBmark_p = nullptr;
}

BBMgr_ReadBack::~BBMgr_ReadBack()
{
    ose::dbgprintf("BBMgr_ReadBack: dtor\n");
    MarkPatternFree(&m_SpecialBBmark_p);
}

// The operator is told what the job will do; lines longer than the event log takes go as
// several, cut after their commas.
void BBMgr_ReadBack::Initialize()
{
    EventLinePost("BBMgr_ReadBack::Initialize()\n");
    EventLinePost("\n%s", kBang);
    EventLinePost("This BBM can only be used for 'Load Master' or 'Read Job'\n");
    EventLinePost("If you machine get dead while read or verify, Please ask Korvanta Algo Engineer\n");
    EventLinePost(
        "wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
    EventLinePost("\nAnd, it's prefered to close the 'partial download' feature\n");
    EventLinePost("%s\n\n", kBang);
    BadBlockMgr::Initialize();
    SettingsRead();
    PlanPost();
}

void BBMgr_ReadBack::SettingsRead()
{
    m_ReadBadBlocks = false;
    m_MoveReadBlocks = false;
    m_ChipStartBlock = 0;
    m_ReadBlockCount = Smaller(m_dev_blocks, m_img_blocks);
    m_DefaultMarkStyle = true;
    MarkPatternFree(&m_SpecialBBmark_p);

    u32 v = 0;
    if (m_api_p->SFValueGet(kReadBad, &v))
        m_ReadBadBlocks = v != 0;
    if (m_api_p->SFValueGet(kMove, &v))
        m_MoveReadBlocks = v != 0;
    if (m_api_p->SFValueGet(kStart, &v))
        m_ChipStartBlock = v < (m_MoveReadBlocks ? m_dev_blocks : m_ReadBlockCount) ? v : 0;
    // An absent total is put into range as an out-of-range one is: with a start block, the
    // whole default count would run past the device (moving) or past the image's blocks.
    if (!m_api_p->SFValueGet(kTotal, &v))
        v = 0;
    if (m_MoveReadBlocks) {
        const bool fits = v != 0 && v <= m_img_blocks && static_cast<u64>(v) + m_ChipStartBlock <= m_dev_blocks;
        m_ReadBlockCount = Smaller(fits ? v : m_dev_blocks - m_ChipStartBlock, m_img_blocks);
    } else {
        const bool fits = v != 0 && static_cast<u64>(v) + m_ChipStartBlock <= m_ReadBlockCount;
        m_ReadBlockCount = fits ? v : m_ReadBlockCount - m_ChipStartBlock;
    }

    u32 style = 0;
    if (m_api_p->SFValueGet(kMarkStyle, &style)) {
        m_DefaultMarkStyle = style == 0;
        if (style != 0) {
            u32 location = 0;
            if (!m_api_p->SFValueGet(kMarkLocation, &location))
                m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "'BBM RB: BB Mark Location' missed");
            if (location >= m_spare_sz)
                m_api_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, "'BBM RB: BB Mark Location' has bad value");
            u16* pattern = MarkPatternAlloc(m_spare_sz + PATTERN_EXTRA, __LINE__, kSrcFile);
            pattern[location] = static_cast<u16>(style);
            for (u32 i = location + 1; i <= m_spare_sz; i++)
                pattern[i] = MARK_PATTERN_END;
            m_SpecialBBmark_p = pattern;
            EventLinePost("BB mark located at #%dth of spare area, style is 0x%X\n", static_cast<int>(location),
                     static_cast<unsigned>(style));
        }
    }
}

void BBMgr_ReadBack::PlanPost()
{
    EventLinePost("\nAccording the default settings and/or the special feature settings, \n");
    EventLinePost("This BBM will work as below information: \n");
    if (m_ReadBadBlocks) {
        EventLinePost("As enabled to read the bad block, Please pay attention to the below settings:\n");
        EventLinePost("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
        EventLinePost("___2nd, Verify may have errors because of the error-bits;\n\n");
    }
    const int first = static_cast<int>(m_ChipStartBlock);
    const int last = static_cast<int>(m_ChipStartBlock + m_ReadBlockCount - 1);
    EventLinePost(
        "Only blocks #%dth ~ #%dth of the chip will be read and other location of the image file is meaningless\n", first,
        last);
    if (m_MoveReadBlocks)
        EventLinePost("#%dth ~ #%dth blocks of the chip will located from 0th ~ #%dth blocks of the image file.\n",
                      first, last, static_cast<int>(m_ReadBlockCount - 1));
    else
        EventLinePost("#%dth ~ #%dth blocks of the chip will located at the same location of the image file.\n",
                      first, last);
    EventLinePost(
        "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

u32 BBMgr_ReadBack::DutListing(u32 chipBlock)
{
    for (u32 d = 0; d < BB_MAX_DUTS; d++)
        if (ListedBadBlocksCount(d, chipBlock, chipBlock) != 0)
            return d;
    return BB_MAX_DUTS;
}

void BBMgr_ReadBack::BlockNumTranslate(u32 logical, u32* phys)
{
    const u32 chip = ChipBlock(logical);
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        phys[d] = chip;
        if (m_ReadBadBlocks || ListedBadBlocksCount(d, chip, chip) == 0)
            continue;
        // A socket sits its bad block out; none of its pages is read or written.
        phys[d] = BB_NO_BLOCK;
        ose::dbgprintf("BlockNumTranslate Bad block at dut #%d, block #%d\n", static_cast<int>(d),
                       static_cast<int>(chip));
    }
}

u32 BBMgr_ReadBack::NumBlocksProgGet()
{
    return m_MoveReadBlocks ? m_ReadBlockCount : Smaller(m_dev_blocks, m_img_blocks);
}

u32 BBMgr_ReadBack::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_ReadBack::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info)
{
    // The window's page, with the base's checks (error 40 outside the window or the image).
    BadBlockMgr::PageDataGetRead(block, page, data, info);
    if (m_MoveReadBlocks) {
        if (block >= m_ReadBlockCount) {
            if (page == 0)
                ose::dbgprintf("PageDataGetRead Block #%d over range B\n", static_cast<int>(block));
            data = nullptr;
        }
    } else if (block < m_ChipStartBlock || block - m_ChipStartBlock >= m_ReadBlockCount) {
        if (page == 0)
            ose::dbgprintf("PageDataGetRead Block #%d over range A\n", static_cast<int>(block));
        data = nullptr;
    }
    if (m_ReadBadBlocks || !data)
        return;
    const u32 chip = ChipBlock(block);
    const u32 dut = DutListing(chip);
    if (dut == BB_MAX_DUTS)
        return;
    if (page == 0)
        ose::dbgprintf("PageDataGetRead Bad block at dut #%d, block #%d\n", static_cast<int>(dut),
                       static_cast<int>(chip));
    data = nullptr;
}

void BBMgr_ReadBack::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    mode = DATA_MODE_GANG;
    u8* p = nullptr;
    PageDataGetRead(block, page, p, info);
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = p;
}

bool BBMgr_ReadBack::BadBlocksReadNotify() { return false; }

bool BBMgr_ReadBack::HasSpecialBBmark() { return !m_DefaultMarkStyle; }

u16* BBMgr_ReadBack::GetSpecialBBmark() { return m_SpecialBBmark_p; }

BB_SCHEME_REGISTER(140, "BBM_ReadBack", BBMgr_ReadBack, BBMgr_ReadBack);
