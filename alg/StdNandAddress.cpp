// The standard NAND algorithm: dies, logical-to-physical block translation, the sockets taken
// out of the job for a while and brought back, address cycles, resets, the ready wait and
// the check that image data does not carry a bad-block mark into a good block.
#include "StdNand.h"

#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNandCycles.h"
#include "platform/bus.h"
#include "platform/cpu.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSrcFile[] = "StdNandAddress.cpp";

const u8 CMD_READ = 0x00;
const u8 CMD_READ_CONFIRM = 0x30;
const u8 CMD_PROGRAM = 0x80;
const u8 CMD_ERASE = 0x60;
const u8 CMD_STATUS = 0x70;
const u8 CMD_RESET = 0xFF;

const int SOCKET_PAUSED = 4;
const int SOCKET_ACTIVE = 1;
const u8 ALL_DUTS = 0x0F;
const u32 MAX_ALE_STYLE = 7;
const u32 STATUS_IDLE_LOOPS = 10;
const int MAX_PATTERN_CODES = 256; // a mark pattern ends with code 15 well before this

} // namespace

// --- Block translation and dies -------------------------------------------------------------

int StdNand::BlockNumTranslate(u32 logical, u32* phys, u32* dieBlock, u32* die)
{
    const bool inRange =
        m_bb_mgr_p && (logical < m_bb_mgr_p->NumBlocksProgGet() || logical < m_bb_mgr_p->NumBlocksReadGet());
    u32 tmp[NUM_DUTS];
    for (int n = 0; n < NUM_DUTS; ++n) {
        tmp[n] = (phys && !inRange) ? phys[n] : logical;
        dieBlock[n] = tmp[n];
        if (phys)
            phys[n] = tmp[n];
        if (die)
            die[n] = 0;
    }
    if (phys && inRange)
        m_bb_mgr_p->BlockNumTranslate(logical, tmp);

    const u32 dies = m_DieInfo_p ? stdnand::DieCount(m_DevParms_p) : 0;
    const bool relative = (m_DevParms_p->DevFlags3 & FLAGS3_DIE_RELATIVE_BLOCKS) != 0;
    for (int n = 0; n < NUM_DUTS; ++n) {
        if (phys)
            phys[n] = tmp[n];
        // A block in no die's range (the scheme's "no block", or one past the device) keeps
        // its number, so that the address set-up can tell it from a block of the device.
        dieBlock[n] = tmp[n];
        for (u32 d = 0; d < dies; ++d) {
            const NandDieInfo& info = m_DieInfo_p[d];
            if (info.first_block <= tmp[n] && tmp[n] <= info.last_block) {
                if (die)
                    die[n] = d;
                dieBlock[n] = relative ? tmp[n] - info.first_block : tmp[n];
                break;
            }
        }
    }
    return 1;
}

bool StdNand::SwitchToDie(u32 die, u32* dieOfDut)
{
    const u32 dies = stdnand::DieCount(m_DevParms_p);
    if (dies == 1)
        return true;
    // No die of that number: no socket can be switched to it.
    if (die >= dies || !m_DieInfo_p)
        return false;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    u32 wanted = 0xFF;
    if (dieOfDut) {
        wanted = 0;
        for (int n = 0; n < NUM_DUTS; ++n)
            if (dieOfDut[n] == die)
                wanted |= 1u << n;
    }
    if (!SetDutsState(wanted))
        return false;
    m_CePin = static_cast<PIN_NAME_E>(m_DieInfo_p[die].ce_pin);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    // Identification compares against the die now selected.
    m_DevParms_p->device_id = static_cast<u16>(m_DieInfo_p[die].device_id);
    return true;
}

// --- Sockets taken out for a while ------------------------------------------------------------

bool StdNand::SetDutsState(u32 wanted)
{
    if (m_DevParms_p->DevFlags2 & FLAGS2_DATA_FF_BEFORE_SWITCH)
        platform::Wr(m_nand_api_p->m_GangSkt_p, static_cast<u16>(0xFF));
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();
    for (int n = 0; n < NUM_DUTS; ++n) {
        const u32 bit = 1u << n;
        const int socket = static_cast<int>(BadBlockMgr::SocketNumChange(n + 1));
        if (!(wanted & bit) && (active & bit)) {
            m_FlashProgAPI_p->SocketStateSet(SOCKET_PAUSED, socket);
            m_PausedDutMask |= bit;
            if (m_DirectPinAdapter)
                stdnand::ChipEnablePulse(m_nand_api_p, m_CePin);
        } else if (!(wanted & bit) && (m_PausedDutMask & bit)) {
            // Out for a block it had no place in, and now wanted out by the caller: the
            // caller brings it back.
            m_NoBlockDutMask &= ~bit;
        } else if ((wanted & bit) && !(active & bit) && (m_PausedDutMask & bit)) {
            m_PausedDutMask &= ~bit;
            m_NoBlockDutMask &= ~bit;
            // A socket the host failed meanwhile stays out.
            if (m_FlashProgAPI_p->SocketStateGet(socket) != SOCKET_PAUSED)
                continue;
            m_FlashProgAPI_p->SocketStateSet(SOCKET_ACTIVE, socket);
            if (m_DirectPinAdapter)
                m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
        }
    }
    return theLM_Phapi.ActiveDUTMaskGet() != 0;
}

void StdNand::DisableAllDutsExcept(int dut, bool wasOn[NUM_DUTS])
{
    for (int n = 0; n < NUM_DUTS; ++n) {
        wasOn[n] = false;
        const int socket = static_cast<int>(BadBlockMgr::SocketNumChange(n + 1));
        if (n != dut && m_FlashProgAPI_p->SocketStateGet(socket) == SOCKET_ACTIVE) {
            m_FlashProgAPI_p->SocketStateSet(SOCKET_PAUSED, socket);
            wasOn[n] = true;
        }
    }
}

// --- Address cycles ---------------------------------------------------------------------------

void StdNand::GenerateDevAddr(const u32 dieBlock[NUM_DUTS], u32 page, u32 set[5])
{
    if (m_AleStyle > MAX_ALE_STYLE)
        return;
    const int first = m_AleStyle <= 1 ? 1 : 2;
    for (int k = 0; k < 5; ++k)
        set[k] = 0;
    for (int n = 0; n < NUM_DUTS; ++n) {
        // A block outside the device never becomes a row: its socket must sit the page out.
        const u32 row = dieBlock[n] < m_DevBlocks ? dieBlock[n] * m_PagesPerBlock + page : 0;
        for (int k = 0; k < 3; ++k)
            set[first + k] |= ((row >> (8 * k)) & 0xFF) << (8 * n);
    }
}

// Sockets whose block lies outside the device never see its address. A "no block" from the
// scheme means the logical block has no place on that socket: it sits the block out, with
// no failure. Any other block past the device's end fails that socket alone. Returns false
// when a failure left no socket to go on with.
bool StdNand::BlocksOutsideDeviceSitOut(DEV_OP_E op, u32 block, const u32 dieBlock[NUM_DUTS], u32 page)
{
    const u32 address = DeviceAddrCompute(block, page);
    u16 active = theLM_Phapi.ActiveDUTMaskGet();

    // Sockets this check took out for an earlier block come back once their block is on
    // the device again; sockets the caller took out stay as they are.
    u32 back = 0;
    for (int n = 0; n < NUM_DUTS; ++n)
        if ((m_NoBlockDutMask & (1u << n)) && dieBlock[n] != BadBlockMgr::BB_NO_BLOCK)
            back |= 1u << n;
    const u32 stillOut = m_NoBlockDutMask & ~back;
    if (back & m_PausedDutMask) {
        SetDutsState(active | back);
        active = theLM_Phapi.ActiveDUTMaskGet();
    }
    m_NoBlockDutMask = stillOut;

    u8 noBlock = 0;
    u8 pastEnd = 0;
    for (int n = 0; n < NUM_DUTS; ++n) {
        if (!(active & (1u << n)))
            continue;
        if (dieBlock[n] == BadBlockMgr::BB_NO_BLOCK)
            noBlock = static_cast<u8>(noBlock | (1u << n));
        else if (dieBlock[n] >= m_DevBlocks)
            pastEnd = static_cast<u8>(pastEnd | (1u << n));
    }
    if (pastEnd) {
        for (int n = 0; n < NUM_DUTS; ++n) {
            if (!(pastEnd & (1u << n)))
                continue;
            char line[LM_Phapi::EVTLOG_LINE_MAX + 1];
            std::snprintf(line, sizeof line, "Skt%u: logical block %u maps to block %u, past the device's end",
                          static_cast<unsigned>(BadBlockMgr::SocketNumChange(n + 1)), static_cast<unsigned>(block),
                          static_cast<unsigned>(dieBlock[n]));
            m_FlashProgAPI_p->EvtLogPost(line);
        }
        if (!MisCompare(op, pastEnd, address, 0))
            return false;
    }
    if (noBlock) {
        SetDutsState(theLM_Phapi.ActiveDUTMaskGet() & ~noBlock);
        m_NoBlockDutMask = stillOut | noBlock;
    }
    return true;
}

int StdNand::BlkAddSet(u8 command, bool wait, u32 block, const u32 dieBlock[NUM_DUTS], u32 page, int polls,
                       bool noColumn)
{
    const u32 address = DeviceAddrCompute(block, page);
    // Verify and blank check take their sockets past the device out before their read set-up,
    // with their own operation; what is left here is met by the command itself.
    const DEV_OP_E op = command == CMD_PROGRAM ? DEV_OP_PROGRAM : command == CMD_ERASE ? DEV_OP_ERASE : DEV_OP_READ;
    if (!BlocksOutsideDeviceSitOut(op, block, dieBlock, page))
        return 1;
    if (BusyWait(polls, DEV_OP_READ, address, true) != 0)
        return 1;

    const u32 flags1 = m_DevParms_p->DevFlags1;
    const u32 flags2 = m_DevParms_p->DevFlags2;
    if (((flags2 & FLAGS2_RESET_BEFORE_PROGRAM) && command == CMD_PROGRAM) ||
        ((flags2 & FLAGS2_RESET_BEFORE_READ) && (command == CMD_READ || command == CMD_READ_CONFIRM))) {
        if (ChipReset() != 0)
            return 1;
    }

    u8 bytes[NUM_DUTS][5] = {};
    int cycles = 0;
    int firstRow = 0;
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();
    for (int n = 0; n < NUM_DUTS; ++n) {
        // A socket out of the job takes no part in the cycle; its register byte is left 0.
        const u32 row = (active & (1u << n)) && dieBlock[n] < m_DevBlocks ? dieBlock[n] * m_PagesPerBlock + page : 0;
        cycles = stdnand::AddressCycles(m_AleStyle, 0, row, bytes[n], &firstRow);
    }

    stdnand::Command(m_nand_api_p, command);
    if (flags1 & FLAGS1_CE_TOGGLE_AFTER_CMD)
        stdnand::ChipEnablePulse(m_nand_api_p, m_CePin);
    stdnand::AddressCyclesWrite(m_nand_api_p, bytes, noColumn ? firstRow : 0, cycles,
                                (flags1 & FLAGS1_MASKED_ADDR_CYCLES) != 0);

    if (wait) {
        if (BusyWait(polls, DEV_OP_READ, address, true) != 0)
            return 1;
        stdnand::Command(m_nand_api_p, command);
    }
    return 0;
}

// --- Resets -----------------------------------------------------------------------------------

// The reset command on the chips, after a chip-enable pulse, and the wait for them; 0 once
// every socket is ready.
int StdNand::ChipReset()
{
    stdnand::ChipEnablePulse(m_nand_api_p, m_CePin);
    stdnand::Command(m_nand_api_p, CMD_RESET);
    return BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0, true);
}

int StdNand::ResetDie()
{
    if (ChipReset() != 0)
        return 1;
    // A read of page 0 of block 0 leaves the chips in read mode.
    const u32 block0[NUM_DUTS] = {0, 0, 0, 0};
    int result = BlkAddSet(CMD_READ, true, 0, block0, 0, static_cast<int>(m_read_timeout), false) != 0 ? 1 : 0;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    return result;
}

int StdNand::ResetDevice()
{
    int result = 0;
    const u32 dies = stdnand::DieCount(m_DevParms_p);
    for (u32 d = 0; d < dies && result == 0; ++d) {
        SwitchToDie(d, nullptr);
        result |= ResetDie();
    }
    SwitchToDie(0, nullptr);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_HIGH);
    return result;
}

// --- Ready wait -------------------------------------------------------------------------------

int StdNand::BusyWait(int polls, DEV_OP_E op, u32 address, bool record)
{
    // Each read of the gang port then names the DUTs whose status lacks the ready bit.
    platform::Wr(m_FlashProgAPI_p->IoAddr2Get(), m_ReadyBit);
    platform::Wr(m_FlashProgAPI_p->IoAddr3Get(), static_cast<u16>(~m_ReadyBit));
    stdnand::Command(m_nand_api_p, CMD_STATUS);
    if (polls <= 0)
        return 0;
    const bool repeatStatus = (m_DevParms_p->DevFlags3 & FLAGS3_STATUS_CMD_EACH_POLL) != 0;
    u16 busy = 0;
    for (int i = 0; i < polls; ++i) {
        if (i > 0) {
            platform::IdleLoop(STATUS_IDLE_LOOPS);
            if (repeatStatus)
                stdnand::Command(m_nand_api_p, CMD_STATUS);
        }
        busy = platform::Rd(m_nand_api_p->m_GangSkt_p) & ALL_DUTS;
        if (busy == 0)
            return 0;
    }
    if (!record)
        return 0;
    return MisCompare(op, static_cast<u8>(busy), address, 0) ? 0 : 1;
}

// --- Bad-block marks in the image ---------------------------------------------------------------

void StdNand::CheckImageBadBlkmark(u32 words, u8* data[NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block,
                                   u32 page, const u16* pattern)
{
    if (m_ImageMarksChecked || words <= m_MainWords)
        return;
    const u32 wordBytes = m_DataWidth / 8;
    const u32 spare = m_MainWords * wordBytes;
    const u32 length = words * wordBytes; // nothing past the page as the scheme gives it is read
    const int firstBuf = mode == BadBlockMgr::DATA_MODE_GANG ? NUM_DUTS - 1 : 0;
    char text[200];

    for (int b = firstBuf; b < NUM_DUTS; ++b) {
        const u8* buf = data[b];
        if (!buf)
            continue;
        // Bytes past the page as the scheme gives it are not written: they stay erased.
        auto byteAt = [buf, length](u32 at) -> u8 { return at < length ? buf[at] : 0xFF; };
        bool good = false;
        if (pattern) {
            bool metAnd = false;
            int i = 0;
            u32 p = spare;
            for (;; ++i, p += wordBytes) {
                const u16 code = pattern[i];
                if (code == 15 || i >= MAX_PATTERN_CODES) {
                    good = metAnd;
                    break;
                }
                bool pass;
                if (code == 1 || code == 2)
                    pass = byteAt(p) == 0xFF && (wordBytes == 1 || byteAt(p + 1) == 0xFF);
                else if (code == 3 || code == 4)
                    pass = byteAt(wordBytes == 2 ? p + 1 : p) == 0xFF;
                else if (code == 5 || code == 6)
                    pass = byteAt(p) == 0xFF;
                else
                    continue;
                if (code & 1) {
                    if (pass) {
                        good = true;
                        break;
                    }
                } else {
                    metAnd = true;
                    if (!pass) {
                        good = false;
                        break;
                    }
                }
            }
            if (good)
                continue;
            if (mode == BadBlockMgr::DATA_MODE_GANG)
                std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%u, page=%u BBmark != NULL i =  %d\n",
                              static_cast<unsigned>(block), static_cast<unsigned>(page), i);
            else
                std::snprintf(text, sizeof text,
                              "Datafile has invalid bad block mark: blk=%u, page=%u skt=%d BBmark != NULL i =  %d\n",
                              static_cast<unsigned>(block), static_cast<unsigned>(page), b, i);
            m_FlashProgAPI_p->EvtLogPost(text);
            m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
        }

        u32 adjusted = 0;
        if (m_DataWidth == 8) {
            good = byteAt(spare + m_BadBlkmarkOffset) == 0xFF;
        } else if (m_bUse8BitBadBlockMarking) {
            adjusted = 2 * m_BadBlkmarkOffset + (m_FlashProgAPI_p->ParamValueGet(8) != 0 ? 1 : 0);
            good = byteAt(spare + adjusted) == 0xFF;
        } else {
            // The bus word as it goes out of memory.
            const u32 at = spare + 2 * m_BadBlkmarkOffset;
            const u8 bytes[2] = {byteAt(at), byteAt(at + 1)};
            u16 word;
            std::memcpy(&word, bytes, sizeof word);
            good = static_cast<u16>(word | m_BBMarkCompMask) == 0xFFFF;
        }
        if (good)
            continue;
        std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%u, page=%u\n",
                      static_cast<unsigned>(block), static_cast<unsigned>(page));
        m_FlashProgAPI_p->EvtLogPost(text);
        std::snprintf(text, sizeof text,
                      "m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %u, m_BadBlkmarkOffset = %u\n",
                      m_DataWidth, m_bUse8BitBadBlockMarking ? 1 : 0, static_cast<unsigned>(adjusted),
                      static_cast<unsigned>(m_BadBlkmarkOffset));
        Post2EvtLog(text); // longer than one event-log line
        m_FlashProgAPI_p->ExceptionRaise(ERR_SETTING, __LINE__, kSrcFile, text);
    }
}
