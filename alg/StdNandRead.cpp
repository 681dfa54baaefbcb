// The standard NAND algorithm: reading logical blocks into the host's image window through the
// single-socket port, and the device's one-time-programmable sectors (program, read, verify
// and blank check), which follow the image range of each operation on devices that have them.
#include "StdNand.h"

#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "StdNandPaging.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

using namespace stdnand;

namespace {

const char kSrcFile[] = "StdNandRead.cpp";

const u32 MAX_ALE_STYLE = 7;
const u32 OTP_FIRST_READ_DELAY_US = 50000;
const u32 OTP_SETTLE_MS = 5;
const u16 BLANK_WORD = 0xFFFF;

enum OtpOp_E { OTP_PROGRAM, OTP_READ, OTP_VERIFY, OTP_BLANK };

// The bytes of a page's address cycles for one DUT, column first, in the address-latch
// style's layout (styles 0 and 1 have one column cycle, the others two); the number of cycles.
int OtpAddressCycles(u32 style, u32 column, u32 row, u8 bytes[5])
{
    int k = 0;
    bytes[k++] = static_cast<u8>(column);
    if (style >= 2)
        bytes[k++] = static_cast<u8>(column >> 8);
    bytes[k++] = static_cast<u8>(row);
    bytes[k++] = static_cast<u8>(row >> 8);
    bytes[k++] = static_cast<u8>(row >> 16);
    return style == 0 ? 3 : (style == 1 || style == 2 || style == 4) ? 4 : 5;
}

// Bytes of the host's window from p to its last byte; 0 when p lies outside it.
u64 WindowBytesFrom(const ImagePageInfo& info, const u8* p)
{
    if (!p || !info.beg_data_p || !info.end_data_p || p < info.beg_data_p || p > info.end_data_p)
        return 0;
    return static_cast<u64>(info.end_data_p - p) + 1;
}

// One read of the single-socket port per word, stored at p: the low byte on a x8 bus, the
// 16-bit word in memory order on a x16 bus.
void SingleSocketReads(NANDHardwareAPI* api, u8* p, u32 words, u32 wordBytes)
{
    for (u32 k = 0; k < words; ++k, p += wordBytes) {
        const u16 v = platform::Rd(api->m_SingleSkt_p);
        if (wordBytes == 1)
            *p = static_cast<u8>(v);
        else
            std::memcpy(p, &v, sizeof v);
    }
}

const char* OtpTraceFormat(OtpOp_E op)
{
    switch (op) {
    case OTP_PROGRAM:
        return "StdNand::ProgramOTP() sector #%d\n";
    case OTP_READ:
        return "StdNand::ReadOTP() sector #%d\n";
    case OTP_VERIFY:
        return "StdNand_MT29FOTP::VerifyOTP() sector #%d\n";
    case OTP_BLANK:
        break;
    }
    return nullptr;
}

// The procedure every OTP operation shares: for each OTP sector the operation takes, on every
// die that holds its block, reset the die, switch the chips into their OTP area and address
// the sector; then the operation's own data cycles. No command leaves the OTP area: the
// caller's final reset does.
int OtpSectors(StdNand& a, FlashProgAPI* host, const DEVPARMS* parms, const DEVSECTORS* sects, OtpOp_E op,
               const ImagePageInfo* info)
{
    const NAND_OTP_Info* otp = a.m_otp_info_p;
    NANDHardwareAPI* api = a.m_nand_api_p;
    const u32 wb = a.m_DataWidth / 8;
    const int resetFail = op == OTP_PROGRAM ? StdNand::OP_RESULT_PROGRAM_FAIL : StdNand::OP_RESULT_READ_FAIL;
    const u32 dies = DieCount(parms);
    const u8 entryCmds = otp->num_entry_cmds < OTP_MAX_ENTRY_CMDS ? otp->num_entry_cmds : OTP_MAX_ENTRY_CMDS;
    char text[120];
    int r = StdNand::OP_RESULT_OK;

    for (s32 i = 0; i < otp->count && r == StdNand::OP_RESULT_OK; ++i) {
        const NAND_OTP_SECTOR& rec = otp->sectors_p[i];
        if (op == OTP_BLANK) {
            if (!host->SectorSelectedGet(1, rec.sector) && !a.m_ForceOTPBlankCheck)
                continue;
        } else if (rec.sector < info->start_blk || rec.sector - info->start_blk >= info->num_blks ||
                   !host->SectorSelectedGet(1, rec.sector)) {
            continue;
        }
        if (const char* format = OtpTraceFormat(op))
            ose::dbgprintf(format, static_cast<int>(i));

        // The device data must name a sector of the table and a page of the device: neither is
        // ever looked up or put on the bus past its end.
        const u32 numSectors = parms->num_sectors;
        const u32 row = rec.block * a.m_PagesPerBlock + (rec.page & 0xFFFF);
        if (!sects || rec.sector >= numSectors || (op != OTP_BLANK && info->start_blk >= numSectors) ||
            rec.block >= a.m_DevBlocks || row >= a.m_DevBlocks * a.m_PagesPerBlock ||
            sects[rec.sector].end_addr < sects[rec.sector].start_addr) {
            std::snprintf(text, sizeof text, "OTP sector #%d is not a sector of the device", static_cast<int>(i));
            host->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
        }
        const u32 len = sects[rec.sector].end_addr - sects[rec.sector].start_addr + 1;
        u8* p = nullptr;
        if (op != OTP_BLANK) {
            // The sector's data must lie wholly inside the host's window.
            const s64 at = (static_cast<s64>(sects[rec.sector].start_addr) -
                            static_cast<s64>(sects[info->start_blk].start_addr)) * wb;
            const u64 window = WindowBytesFrom(*info, info->beg_data_p);
            if (at < 0 || static_cast<u64>(at) + static_cast<u64>(len) * wb > window) {
                std::snprintf(text, sizeof text, "OTP sector #%d lies outside the image window", static_cast<int>(i));
                host->ExceptionRaise(ERR_BLOCK_RANGE, __LINE__, kSrcFile, text);
            }
            p = info->beg_data_p + at;
        }

        u32 dieBlock[StdNand::NUM_DUTS];
        u32 dieOfDut[StdNand::NUM_DUTS];
        a.BlockNumTranslate(rec.block, nullptr, dieBlock, dieOfDut);
        for (u32 die = 0; die < dies && r == StdNand::OP_RESULT_OK; ++die) {
            if (!a.CheckDieExist(die, dieOfDut) || !a.SwitchToDie(die, dieOfDut))
                continue;
            api->PinSet(a.m_CePin, PIN_LEVEL_LOW);
            if (a.ResetDie() != 0) {
                r = resetFail;
                break;
            }
            api->PinSet(a.m_CePin, PIN_LEVEL_LOW);
            if (op == OTP_READ && i == 0)
                host->DelayUs(OTP_FIRST_READ_DELAY_US);
            for (u8 k = 0; k < entryCmds; ++k)
                Command(api, otp->entry_cmds[k]);

            if (a.m_AleStyle <= MAX_ALE_STYLE) {
                Command(api, op == OTP_PROGRAM ? CMD_PROGRAM : CMD_READ);
                if (parms->DevFlags1 & FLAGS1_CE_TOGGLE_AFTER_CMD)
                    ChipEnablePulse(api, a.m_CePin);
                u8 bytes[StdNand::NUM_DUTS][5] = {};
                int cycles = 0;
                for (int n = 0; n < StdNand::NUM_DUTS; ++n)
                    cycles = OtpAddressCycles(a.m_AleStyle, rec.column,
                                              dieBlock[n] * a.m_PagesPerBlock + (rec.page & 0xFFFF), bytes[n]);
                const bool masked = (parms->DevFlags1 & FLAGS1_MASKED_ADDR_CYCLES) != 0;
                for (int k = 0; k < cycles; ++k) {
                    const u16 cycle[StdNand::NUM_DUTS] = {bytes[0][k], bytes[1][k], bytes[2][k], bytes[3][k]};
                    const u32 state = masked ? platform::InterruptsMask() : 0;
                    api->AddrWriteSet(cycle);
                    if (masked)
                        platform::InterruptsRestore(state);
                }
            }

            if (op == OTP_PROGRAM) {
                api->PinSet(a.m_CePin, PIN_LEVEL_LOW);
                if (wb == 1)
                    api->DataWriteBuff8(p, len);
                else
                    api->DataWriteBuff16(reinterpret_cast<const u16*>(p), len);
                if (otp->flags & OTP_FLAG_PROGRAM_CONFIRM)
                    Command(api, otp->program_confirm);
            } else if (otp->flags & OTP_FLAG_READ_CONFIRM) {
                Command(api, otp->read_confirm);
            }
            api->PinSet(a.m_CePin, PIN_LEVEL_LOW);
            host->DelayMs(OTP_SETTLE_MS);

            const u32 address = a.DeviceAddrCompute(dieBlock[0], rec.page) + rec.column;
            if (op == OTP_READ) {
                SingleSocketReads(api, p, len, wb);
            } else if (op == OTP_VERIFY) {
                CompareMaskSet(host, a.m_BusCompMask);
                for (u32 k = 0; k < len; ++k) {
                    u16 expected;
                    if (wb == 1)
                        expected = p[k];
                    else
                        std::memcpy(&expected, p + 2 * k, sizeof expected);
                    CompareValueSet(host, expected);
                    const u16 v = CompareRead(api);
                    if (v != 0 && !a.MisCompare(StdNand::DEV_OP_VERIFY, static_cast<u8>(v), address + k,
                                                platform::Rd(host->IoAddr2Get()))) {
                        r = StdNand::OP_RESULT_VERIFY_FAIL;
                        break;
                    }
                }
            } else if (op == OTP_BLANK) {
                CompareMaskSet(host, a.m_BusCompMask);
                CompareValueSet(host, BLANK_WORD);
                for (u32 k = 0; k < len; ++k) {
                    const u16 v = CompareRead(api);
                    if (v != 0 && !a.MisCompare(StdNand::DEV_OP_BLANKCHECK, static_cast<u8>(v), address + k, BLANK_WORD)) {
                        r = StdNand::OP_RESULT_BLANK_FAIL;
                        break;
                    }
                }
            }
        }
    }
    return r;
}

} // namespace

// --- Read ------------------------------------------------------------------------------------

int StdNand::Read(ImagePageInfo& info)
{
    const u32 wb = m_DataWidth / 8;
    const u32 end = RangeEnd(info, m_bb_mgr_p->NumBlocksReadGet());
    ose::dbgprintf("StdNand::Read()  blk %d to %d (paging end block is %d)\n", static_cast<int>(info.start_blk),
                   static_cast<int>(end - 1), static_cast<int>(info.start_blk + info.num_blks - 1));

    m_ReadDone = true;
    SwitchToDie(0, nullptr);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);

    const u32 dies = DieCount(m_DevParms_p);
    int r = OP_RESULT_OK;
    // The host's block selection is not consulted: a read takes the whole range.
    for (u32 block = info.start_blk; block < end && r == OP_RESULT_OK; ++block) {
        if (m_FlashProgAPI_p->SysEvtPoll() != 0) {
            r = OP_RESULT_STOPPED;
            break;
        }
        u32 phys[NUM_DUTS], dieBlock[NUM_DUTS], dieOfDut[NUM_DUTS];
        BlockNumTranslate(block, phys, dieBlock, dieOfDut);
        for (u32 die = 0; die < dies && r == OP_RESULT_OK; ++die) {
            if (!CheckDieExist(die, dieOfDut) || !SwitchToDie(die, dieOfDut))
                continue;
            for (u32 page = 0; page < m_PagesPerBlock && r == OP_RESULT_OK; ++page) {
                u32 n = m_bb_mgr_p->NumWordsReadPerPageGet(block, page);
                u8* p = nullptr;
                m_bb_mgr_p->PageDataGetRead(block, page, p, info);
                if (!p)
                    continue;
                // Nothing is stored past the host's window: a place outside it is not read.
                const u64 room = WindowBytesFrom(info, p) / wb;
                if (room == 0)
                    continue;
                if (room < n)
                    n = static_cast<u32>(room);
                m_FlashProgAPI_p->BusDirectionSet(1);
                const int set = PageReadSetup(block, dieBlock, page, false, true);
                m_FlashProgAPI_p->BusDirectionSet(2);
                if (set != 0) {
                    r = OP_RESULT_READ_FAIL;
                    break;
                }
                SingleSocketReads(m_nand_api_p, p, n, wb);
            }
        }
    }
    if (r == OP_RESULT_OK && m_otp_info_p)
        r = ReadOTP(info);

    m_FlashProgAPI_p->BusDirectionSet(1);
    if (ResetDevice() != 0)
        r = OP_RESULT_READ_FAIL;
    m_FlashProgAPI_p->BusDirectionSet(2);
    if (r == OP_RESULT_OK)
        m_bb_mgr_p->NewImageDataNotify();
    return r;
}

// --- The OTP sectors -------------------------------------------------------------------------

int StdNand::ProgramOTP(ImagePageInfo& info)
{
    return OtpSectors(*this, m_FlashProgAPI_p, m_DevParms_p, m_DevSectors_p, OTP_PROGRAM, &info);
}

int StdNand::ReadOTP(ImagePageInfo& info)
{
    return OtpSectors(*this, m_FlashProgAPI_p, m_DevParms_p, m_DevSectors_p, OTP_READ, &info);
}

int StdNand::VerifyOTP(ImagePageInfo& info)
{
    return OtpSectors(*this, m_FlashProgAPI_p, m_DevParms_p, m_DevSectors_p, OTP_VERIFY, &info);
}

int StdNand::BlankCheckOTP()
{
    ose::dbgprintf("StdNand::BlankCheckOTP()\n");
    const int r = OtpSectors(*this, m_FlashProgAPI_p, m_DevParms_p, m_DevSectors_p, OTP_BLANK, nullptr);
    ose::dbgprintf("StdNand::BlankCheck()  BlankCheck OTP pages finished\n");
    return r;
}
