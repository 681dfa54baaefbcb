// The standard NAND algorithm: factory bad-block detection. The marks of every block of every
// active socket are read into a table of one byte per block (bit d: bad in DUT d + 1), by the
// algorithm itself or in the style the scheme asks for: pages and compare patterns that the
// scheme names (page check), or on-flash table pages that the scheme interprets (table).
#include "StdNand.h"

#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNandCycles.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kSrcFile[] = "StdNandBadBlock.cpp";

const u8 CMD_READ = 0x00;
const u8 CMD_READ_CONFIRM = 0x30;
const u8 CMD_READ_SPARE = 0x50;
const u8 CMD_PROGRAM_CONFIRM = 0x10;

const int PARAM_ODD_BYTE_FIRST = 8;
const u32 IDLE_BEFORE_DETECTION = 5000;
const u32 IDLE_AFTER_COMMAND = 10;
const int MAX_MARK_PAGES = 4;
const int SOCKET_ACTIVE = 1;

// Special mark pattern codes.
const u16 CODE_SKIP = 0;
const u16 CODE_END = 15;
const u16 CODE_LAST = 6;

const char kTableBlkAddSetLarge[] =
    "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n";
const char kTableBlkAddSetSmall[] =
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n";
const char kCheckBlkAddSetLarge[] =
    "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n";
const char kCheckBlkAddSetSmall[] =
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n";
const char kBusyWaitFailed[] = "BusyWait(m_read_timeout, READ, addr) != 0\n";

// The mark pages, worked out once for the device's flags and block size.
struct MarkPageCache {
    u32 flags = 0;
    u32 pagesPerBlock = 0;
    bool valid = false;
    bool known[MAX_MARK_PAGES] = {};
    int page[MAX_MARK_PAGES] = {};
    u32 used = 0; // the flags already given to a mark page
};
MarkPageCache g_markPages;

bool LargePage(const DEVPARMS* parms) { return (parms->DevFlags1 & FLAGS1_LARGE_PAGE) != 0; }

// What the scans below need besides the algorithm's public members.
struct Scan {
    StdNand& alg;
    FlashProgAPI* api;
    const DEVPARMS* parms;
};

// Every ending of a detection, early or not, leaves the compare registers at rest and tells
// the host that detection is over.
void DetectionRegistersRestore(const Scan& s)
{
    stdnand::CompareMaskSet(s.api, s.alg.m_BusCompMask);
    stdnand::CompareValueSet(s.api, 0xFFFF);
    s.api->BBDetectStateSet(true);
}

[[noreturn]] void DetectionRaise(const Scan& s, u16 line, const char* message)
{
    DetectionRegistersRestore(s);
    s.api->ExceptionRaise(ERR_SETTING, line, kSrcFile, message);
    std::abort(); // the host's error operation never returns
}

// Host memory for a scan, one 16-bit word per bus word of a page; a refusal ends the
// detection with the caller's text, after the buffers taken so far go back.
u16* ScanBuffer(const Scan& s, u16 line, const char* message, u16* taken[], int count)
{
    void* p = s.api->MemAlloc(s.alg.m_PageWords * sizeof(u16));
    if (!p) {
        for (int k = 0; k < count; ++k)
            s.api->MemFree(taken[k]);
        DetectionRaise(s, line, message);
    }
    return static_cast<u16*>(p);
}

// Reads one page of a scan into the chips' output register, from column 0. False when the
// set-up or the ready wait failed (the text names which).
bool ScanPageRead(const Scan& s, u32 block, const u32 dieBlock[StdNand::NUM_DUTS], u32 page, const char* largeSetUp,
                  const char* smallSetUp)
{
    StdNand& alg = s.alg;
    const int polls = static_cast<int>(alg.m_read_timeout);
    if (LargePage(s.parms)) {
        if (alg.BlkAddSet(CMD_READ, false, block, dieBlock, page, polls, false) != 0) {
            ose::dbgprintf("%s", largeSetUp);
            return false;
        }
        stdnand::Command(alg.m_nand_api_p, CMD_READ_CONFIRM);
        if (alg.BusyWait(polls, AlgorithmTypes::DEV_OP_READ, alg.DeviceAddrCompute(block, page), true) != 0) {
            ose::dbgprintf("%s", kBusyWaitFailed);
            return false;
        }
        stdnand::Command(alg.m_nand_api_p, CMD_READ);
        platform::IdleLoop(IDLE_AFTER_COMMAND);
        return true;
    }
    if (alg.BlkAddSet(CMD_READ, true, block, dieBlock, page, polls, false) != 0) {
        ose::dbgprintf("%s", smallSetUp);
        return false;
    }
    return true;
}

// The die's blocks, never past the device: the table has one byte per device block.
void DieRange(const StdNand& alg, u32 die, u32* first, u32* end)
{
    const NandDieInfo& info = alg.m_DieInfo_p[die];
    *first = info.first_block;
    *end = info.last_block < alg.m_DevBlocks ? info.last_block + 1 : alg.m_DevBlocks;
}

// The safety ID check before a block: false when no socket is left.
bool SafetyIdCheck(const Scan& s, const char* format, u32 number, u32* marksFound)
{
    StdNand& alg = s.alg;
    if ((s.parms->DevFlags3 & FLAGS3_SKIP_ID_AFTER_MARK) && *marksFound != 0) {
        *marksFound = 0;
        return true;
    }
    if (alg.m_NoSafetyIDCheck)
        return true;
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(number));
    return alg.IDCheckNoDieSwitch(text);
}

// Table style: the scheme names the pages of its on-flash table and reads them itself.
void TableScan(const Scan& s)
{
    StdNand& alg = s.alg;
    BadBlockMgr* scheme = alg.m_bb_mgr_p;
    u16* pages[StdNand::NUM_DUTS] = {};
    for (int n = 0; n < StdNand::NUM_DUTS; ++n)
        pages[n] = ScanBuffer(s, __LINE__, "No enough memory allocated\n", pages, n);
    const u32 limit = alg.m_PagesPerBlock * alg.m_DevBlocks;
    const int count = scheme->BB_TableGetNumPages();
    for (int index = 0; count > 0 && static_cast<u32>(index) < limit && index < count; ++index) {
        int block = 0;
        int page = 0;
        scheme->BB_TableQueryPage(index, block, page);
        // A table page outside the device is never put on the bus.
        if (block < 0 || static_cast<u32>(block) >= alg.m_DevBlocks || page < 0 ||
            static_cast<u32>(page) >= alg.m_PagesPerBlock) {
            ose::dbgprintf("BBMARK_TABLE: block %d page %d is not on the device\n", block, page);
            break;
        }
        u32 dieBlock[StdNand::NUM_DUTS];
        u32 die[StdNand::NUM_DUTS];
        alg.BlockNumTranslate(static_cast<u32>(block), nullptr, dieBlock, die);
        alg.SwitchToDie(die[0], nullptr);
        if (!alg.m_NoSafetyIDCheck) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "StdNand::BadBlockMemUpdate() BBMARK_TABLE : ID read failed at pageindex=%d on socket(s): ",
                          index);
            if (!alg.IDCheckNoDieSwitch(text))
                break;
            alg.SwitchToDie(die[0], nullptr);
        }
        if (!ScanPageRead(s, static_cast<u32>(block), dieBlock, static_cast<u32>(page), kTableBlkAddSetLarge,
                          kTableBlkAddSetSmall))
            break;
        const u16 width = alg.m_DataWidth == 8 ? 0x00FF : 0xFFFF;
        for (u32 i = 0; i < alg.m_PageWords; ++i) {
            alg.m_nand_api_p->SetDataPins(0xFFFF, true);
            (void)platform::Rd(alg.m_nand_api_p->m_GangSkt_p);
            for (int n = 0; n < StdNand::NUM_DUTS; ++n)
                pages[n][i] = platform::Rd(alg.m_DutDataReg_p[n]) & width;
        }
        if (!scheme->BB_TableAnalyzeResult(index, pages))
            break;
    }
    for (u16* p : pages)
        s.api->MemFree(p);
}

// Page-check style: for each block the scheme names pages with an expected value and a mask
// per word; the compare hardware gives one result word per position, one bit per DUT.
void PageCheckScan(const Scan& s)
{
    StdNand& alg = s.alg;
    BadBlockMgr* scheme = alg.m_bb_mgr_p;
    FlashProgAPI* api = s.api;
    u16* bufs[3] = {};
    bufs[0] = ScanBuffer(s, __LINE__, "NO enough memory for pcompdata\n", bufs, 0);
    bufs[1] = ScanBuffer(s, __LINE__, "NO enough memory for pcompmask\n", bufs, 1);
    bufs[2] = ScanBuffer(s, __LINE__, "NO enough memory for pcompresult\n", bufs, 2);
    u16* compData = bufs[0];
    u16* compMask = bufs[1];
    u16* compResult = bufs[2];

    bool going = true;
    u32 marksFound = 0;
    const u32 dies = stdnand::DieCount(s.parms);
    for (u32 die = 0; die < dies && going; ++die) {
        alg.SwitchToDie(die, nullptr);
        u32 first;
        u32 end;
        DieRange(alg, die, &first, &end);
        for (u32 b = first; b < end && going; ++b) {
            if (s.parms->DevFlags1 & FLAGS1_CE_PULSE_BEFORE_ID)
                stdnand::ChipEnablePulse(alg.m_nand_api_p, alg.m_CePin);
            if (!SafetyIdCheck(s,
                               "StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=%d on socket(s): ",
                               b, &marksFound)) {
                going = false;
                break;
            }
            u32 dieBlock[StdNand::NUM_DUTS];
            alg.BlockNumTranslate(b, nullptr, dieBlock, nullptr);
            for (int j = 0; static_cast<u32>(j) < alg.m_PagesPerBlock && j < scheme->BB_MarkGetNumPages(b); ++j) {
                // Words the scheme leaves alone are not compared.
                for (u32 k = 0; k < alg.m_PageWords; ++k) {
                    compData[k] = 0xFFFF;
                    compMask[k] = 0xFFFF;
                }
                int page = 0;
                scheme->BB_MarkQueryPage(j, static_cast<int>(b), page, compData, compMask);
                if (page < 0 || static_cast<u32>(page) >= alg.m_PagesPerBlock) {
                    ose::dbgprintf("BBMARK_PAGECHECK: page %d is not in block %d\n", page, static_cast<int>(b));
                    break;
                }
                if (!ScanPageRead(s, b, dieBlock, static_cast<u32>(page), kCheckBlkAddSetLarge, kCheckBlkAddSetSmall))
                    break;
                for (u32 k = 0; k < alg.m_PageWords; ++k) {
                    stdnand::CompareMaskSet(api, compMask[k]);
                    stdnand::CompareValueSet(api, compData[k]);
                    alg.m_nand_api_p->SetDataPins(0xFFFF, true);
                    compResult[k] = stdnand::CompareRead(alg.m_nand_api_p);
                }
                const u16 r = scheme->BB_MarkAnalyzePageResult(j, static_cast<int>(b), compResult);
                if (r & 0xFF)
                    ++marksFound;
                if ((r >> 8) & theLM_Phapi.ActiveDUTMaskGet() & stdnand::DUT_BITS) {
                    going = false;
                    break;
                }
            }
        }
    }
    alg.SetDutsState(0xFF);
    api->MemFree(compData);
    api->MemFree(compMask);
    api->MemFree(compResult);
}

} // namespace

// --- Detection --------------------------------------------------------------------------------

int StdNand::BadBlockMemUpdate(u8* info)
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    const DEVPARMS* parms = m_DevParms_p;
    const bool large = LargePage(parms);
    const bool markIsZero = (parms->DevFlags3 & FLAGS3_MARK_IS_ZERO) != 0;
    const Scan scan{*this, api, parms};
    int result = 0;

    const bool oddFirst = api->ParamValueGet(PARAM_ODD_BYTE_FIRST) != 0;
    api->BBDetectStateSet(false);
    platform::IdleLoop(IDLE_BEFORE_DETECTION);
    bool defaultScan = true;
    if (ResetDevice() != 0) {
        result = 1;
        defaultScan = false;
    }

    if (result == 0) {
        m_bb_mgr_p->BB_InitialHandleBBMark();
        if (m_BBDetection != 0) {
            m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
            if (m_BBMarkStyle == BadBlockMgr::BBMARK_TABLE)
                TableScan(scan);
            else if (m_BBMarkStyle == BadBlockMgr::BBMARK_PAGECHECK)
                PageCheckScan(scan);
        }
        if (m_BBMarkStyle != BadBlockMgr::BBMARK_DEFAULT) {
            if ((theLM_Phapi.ActiveDUTMaskGet() & stdnand::DUT_BITS) == 0) {
                ose::dbgprintf("No active sockets left!\n");
                result = 1;
                defaultScan = false;
            } else if (m_bb_mgr_p->BB_GetBadBlockInfo(info)) {
                ose::dbgprintf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
                // Only DUT bits go on to the reports.
                for (u32 b = 0; b < m_DevBlocks; ++b)
                    info[b] &= stdnand::DUT_BITS;
                defaultScan = false;
            } else if (m_BBDetection > 1) {
                api->EvtLogPost("Use BBMARK_DEFAULT BB mark style As error met\n");
                if (ResetDevice() != 0) {
                    result = 1;
                    defaultScan = false;
                }
            } else {
                api->EvtLogPost("BB mark style As error met\n");
                MisCompare(DEV_OP_BBDETECT, static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet() & stdnand::DUT_BITS), 0,
                           0);
                result = 1;
                defaultScan = false;
            }
        }
    }

    if (defaultScan) {
        // The scheme's own pattern, else the x16 small-page pattern, else one read of the mark.
        const u16* pattern = m_bb_mgr_p->HasSpecialBBmark() ? m_bb_mgr_p->GetSpecialBBmark() : nullptr;
        const bool special = pattern != nullptr;
        if (!pattern && m_DataWidth == 16 && m_MainWords < 1024)
            pattern = default_BBmark_16bitsmallpage;
        u16 markMask = m_BBMarkCompMask;
        if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking)
            markMask = oddFirst ? 0xFF00 : 0x00FF;
        const u32 column = (special ? 0 : m_BadBlkmarkOffset) + (large ? m_MainWords : 0);
        const u16 readWidth = m_DataWidth == 8 ? 0x00FF : 0xFFFF;
        u32 marksFound = 0;

        m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
        const u32 dies = stdnand::DieCount(parms);
        for (u32 die = 0; die < dies && result == 0; ++die) {
            SwitchToDie(die, nullptr);
            u32 first;
            u32 end;
            DieRange(*this, die, &first, &end);
            for (u32 b = first; b < end; ++b) {
                if (!SafetyIdCheck(scan, "StdNand::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ", b,
                                   &marksFound)) {
                    result = 1;
                    break;
                }
                u32 dieBlock[NUM_DUTS];
                BlockNumTranslate(b, nullptr, dieBlock, nullptr);
                const int markPages = GetBBMarkPages(static_cast<int>(b));
                u8 marks = 0;
                bool stop = false;
                for (int j = 0; j < markPages; ++j) {
                    const u32 page = static_cast<u32>(GetRealBBMarkPage(static_cast<int>(b), j));
                    if (parms->DevFlags2 & FLAGS2_RESET_BEFORE_MARK_READ) {
                        if (ChipReset() != 0) {
                            stop = true;
                            break;
                        }
                    }
                    stdnand::Command(m_nand_api_p, large ? CMD_READ : CMD_READ_SPARE);
                    if (parms->DevFlags1 & FLAGS1_CE_PULSE_AFTER_CMD)
                        stdnand::ChipEnablePulse(m_nand_api_p, m_CePin);
                    u8 bytes[NUM_DUTS][5] = {};
                    int cycles = 0;
                    for (int n = 0; n < NUM_DUTS; ++n)
                        cycles = stdnand::AddressCycles(m_AleStyle, column, dieBlock[n] * m_PagesPerBlock + page,
                                                        bytes[n]);
                    stdnand::AddressCyclesWrite(m_nand_api_p, bytes, 0, cycles,
                                                (parms->DevFlags1 & FLAGS1_MASKED_ADDR_CYCLES) != 0);
                    if (large)
                        stdnand::Command(m_nand_api_p, CMD_READ_CONFIRM);
                    if (BusyWait(static_cast<int>(m_read_timeout), DEV_OP_READ,
                                 DeviceAddrCompute(dieBlock[0], page) + column, true) != 0) {
                        // The marks found so far count; the detection fails.
                        result = 1;
                        break;
                    }
                    platform::IdleLoop(IDLE_AFTER_COMMAND);
                    if (large) {
                        stdnand::Command(m_nand_api_p, CMD_READ);
                        if (parms->DevFlags1 & FLAGS1_CONFIRM_AGAIN)
                            stdnand::Command(m_nand_api_p, CMD_READ_CONFIRM);
                    } else {
                        stdnand::Command(m_nand_api_p, CMD_READ_SPARE);
                    }

                    stdnand::CompareMaskSet(api, m_BusCompMask);
                    const u16 kept = stdnand::CompareMaskGet(api);
                    stdnand::CompareMaskSet(api, markMask);
                    stdnand::CompareValueSet(api, markIsZero ? 0x0000 : 0xFFFF);
                    m_nand_api_p->SetDataPins(0xFFFF, true);
                    u16 cmp = pattern ? SpecialBBmarkCompare(pattern) : stdnand::CompareRead(m_nand_api_p);
                    if (markIsZero)
                        cmp = static_cast<u16>(theLM_Phapi.ActiveDUTMaskGet() & ~cmp & stdnand::DUT_BITS);
                    stdnand::CompareMaskSet(api, kept);
                    if (cmp != 0) {
                        ++marksFound;
                        for (int n = 0; n < NUM_DUTS; ++n) {
                            if (!(cmp & (1u << n)))
                                continue;
                            const u16 v = platform::Rd(m_DutDataReg_p[n]) & readWidth;
                            if (v != 0)
                                ose::dbgprintf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n",
                                               static_cast<unsigned>(v), static_cast<int>(b), static_cast<int>(page),
                                               n + 1);
                        }
                        marks = static_cast<u8>(marks | cmp);
                    }
                }
                if (stop) {
                    result = 1;
                    break;
                }
                if (m_Fill00ToInitialBB && marks != 0) {
                    u8* zeros = static_cast<u8*>(api->MemAlloc(m_PageBytes));
                    if (!zeros)
                        DetectionRaise(scan, __LINE__, "No enough memory for the zero page");
                    std::memset(zeros, 0, m_PageBytes);
                    for (int n = 0; n < NUM_DUTS; ++n) {
                        if (!(marks & (1u << n)))
                            continue;
                        for (int j = 0; j < markPages; ++j)
                            PageProgramDut(n, b, dieBlock, GetRealBBMarkPage(static_cast<int>(b), j), zeros, m_PageWords);
                    }
                    api->MemFree(zeros);
                }
                info[b] = marks;
                // With no socket left nothing more can be read.
                if (result != 0 || (theLM_Phapi.ActiveDUTMaskGet() & stdnand::DUT_BITS) == 0)
                    break;
            }
            SetDutsState(0xFF);
        }
    }

    if (ResetDevice() != 0)
        result = 1;
    DetectionRegistersRestore(scan);
    return result;
}

u16 StdNand::SpecialBBmarkCompare(const u16* pattern)
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    const u16 kept = stdnand::CompareMaskGet(api);
    u32 flagType = 0;
    const bool inverted = api->SFValueGet("Bad Block Flag Type", &flagType) && flagType != 0;
    if (inverted) {
        u32 flag = 0;
        if (!api->SFValueGet("Special BB flag", &flag))
            api->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Cannot find Special BB mark");
        stdnand::CompareValueSet(api, static_cast<u16>(flag));
    }

    // One code per spare word: a pattern never reads past the spare area.
    u16 result = 0;
    bool started = false;
    for (u32 i = 0; i < m_SpareWords && pattern[i] != CODE_END; ++i) {
        const u16 code = pattern[i];
        if (code == CODE_SKIP || code > CODE_LAST) {
            (void)platform::Rd(m_nand_api_p->m_GangSkt_p);
            continue;
        }
        const u16 mask = code <= 2 ? 0x0000 : code <= 4 ? 0xFF00 : 0x00FF;
        stdnand::CompareMaskSet(api, mask);
        u16 r = stdnand::CompareRead(m_nand_api_p);
        if (inverted)
            r = static_cast<u16>(~r & stdnand::DUT_BITS);
        const bool andCode = (code & 1) != 0;
        if (!started) {
            started = true;
            result = r;
            if (andCode && result == 0) {
                stdnand::CompareMaskSet(api, kept);
                return 0;
            }
            continue;
        }
        result = andCode ? static_cast<u16>(result & r) : static_cast<u16>(result | r);
        if (andCode && result == 0)
            break;
    }
    if (inverted) {
        u16 active = 0;
        for (int n = 0; n < NUM_DUTS; ++n)
            if (api->SocketStateGet(static_cast<int>(BadBlockMgr::SocketNumChange(n + 1))) == SOCKET_ACTIVE)
                active = static_cast<u16>(active | (1u << n));
        result &= active;
    }
    stdnand::CompareMaskSet(api, kept);
    stdnand::CompareValueSet(api, 0xFFFF);
    return result;
}

int StdNand::GetRealBBMarkPage(int /*block*/, int j)
{
    const u32 flags = m_DevParms_p->DevFlags3 & FLAGS3_MARK_PAGES;
    if (flags == 0)
        return j;
    MarkPageCache& c = g_markPages;
    if (!c.valid || c.flags != flags || c.pagesPerBlock != m_PagesPerBlock) {
        c = MarkPageCache();
        c.flags = flags;
        c.pagesPerBlock = m_PagesPerBlock;
        c.valid = true;
    }
    if (j >= 0 && j < MAX_MARK_PAGES) {
        if (c.known[j])
            return c.page[j];
        const u32 order[MAX_MARK_PAGES] = {FLAGS3_MARK_PAGE_0, FLAGS3_MARK_PAGE_1, FLAGS3_MARK_PAGE_LAST_BUT_ONE,
                                           FLAGS3_MARK_PAGE_LAST};
        const int pages[MAX_MARK_PAGES] = {0, 1, static_cast<int>(m_PagesPerBlock) - 2,
                                           static_cast<int>(m_PagesPerBlock) - 1};
        for (int k = j; k < MAX_MARK_PAGES; ++k) {
            if ((flags & order[k]) && !(c.used & order[k])) {
                c.used |= order[k];
                c.known[j] = true;
                c.page[j] = pages[k];
                return pages[k];
            }
        }
    }
    ose::dbgprintf("GetRealBBMarkPage non right condition met!\n");
    return j;
}

// --- One page on one DUT -----------------------------------------------------------------------

int StdNand::PageProgramDut(int dut, u32 block, const u32 dieBlock[NUM_DUTS], int page, const u8* data, u32 words)
{
    const int polls = static_cast<int>(m_DevParms_p->ProgPolls);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    bool wasOn[NUM_DUTS];
    DisableAllDutsExcept(dut, wasOn);
    stdnand::ChipEnablePulse(m_nand_api_p, m_CePin);

    int result = 0;
    if (BlkAddSet(0x80, false, block, dieBlock, static_cast<u32>(page), polls, false) != 0) {
        result = 2;
    } else if (m_FlashProgAPI_p->SysEvtPoll() != 0) {
        result = 1;
    } else {
        PageProgramGang(const_cast<u8*>(data), words);
        stdnand::Command(m_nand_api_p, CMD_PROGRAM_CONFIRM);
        platform::IdleLoop(IDLE_AFTER_COMMAND);
        // The zero fill of a bad block: neither a time-out nor the status matters.
        BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(block, static_cast<u32>(page)), false);
    }

    for (int n = 0; n < NUM_DUTS; ++n)
        if (wasOn[n])
            m_FlashProgAPI_p->SocketStateSet(SOCKET_ACTIVE, static_cast<int>(BadBlockMgr::SocketNumChange(n + 1)));
    stdnand::ChipEnablePulse(m_nand_api_p, m_CePin);
    return result;
}

void StdNand::GetDutsValue(u16 out[NUM_DUTS])
{
    for (int n = 0; n < NUM_DUTS; ++n)
        out[n] = platform::Rd(m_DutDataReg_p[n]);
}
