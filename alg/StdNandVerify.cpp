// The standard NAND algorithm: verifying the host's image range against every socket still in
// the job, on the host-driven path (gang compare cycles, or per-DUT compares for per-socket
// pages) and on the engine path (the FPGA compares a page while the next one is loaded), with
// the error-bit allowances per page, block, chip and sector and the bit-error statistics.
#include "StdNand.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "StdNandPaging.h"
#include "platform/ose.h"

#include <cstdio>

using namespace stdnand;

namespace {

const char kSrcFile[] = "StdNandVerify.cpp";

const int OPERATION_PROGRAM_VERIFY = 10;
const int OPERATION_VERIFY_BY_READ_COUNT = 13;
// Limits from this value up count as no limit on the host-driven path. An all-ones allowance from
// the scheme, read as unsigned, lies above it too.
const u32 NO_LIMIT = 0x0FFFFFFF;
const int MAX_SECTOR_ROWS = 64; // rows of 512 bytes: room for pages of up to 32 KiB
const u32 TEXT_MAX = 200;

// The blocks the scheme places for a verify: those it reads when the host verifies by the
// read count, else those it programs.
u32 VerifiedBlocks(FlashProgAPI* host, BadBlockMgr* scheme)
{
    // A host without a current operation (null) falls back to the programmed count.
    const int* op = host->OperationGet();
    const bool byReadCount = op && op[0] == OPERATION_VERIFY_BY_READ_COUNT;
    return byReadCount ? scheme->NumBlocksReadGet() : scheme->NumBlocksProgGet();
}

// The end is exclusive. Both paths take it from here, so they stop at the same block.
u32 VerifyRangeEnd(FlashProgAPI* host, BadBlockMgr* scheme, const ImagePageInfo& info)
{
    return RangeEnd(info, VerifiedBlocks(host, scheme));
}

// The page allowance of a block: the scheme's (all ones = no limit) or the job's, the smaller.
u32 PageAllowance(BadBlockMgr* scheme, u32 block, u32 jobAllowance)
{
    // The cast makes a signed -1 the largest u32, so "no limit" loses to any job allowance: scheme
    // -1 and job 4 give 4, scheme 2 and job 4 give 2.
    const u32 own = static_cast<u32>(scheme->ErrorBitsAllowedPerPage(static_cast<int>(block)));
    return own < jobAllowance ? own : jobAllowance;
}

// An allowance that a page's bit errors exceed, in the event log.
void VerifyFailPost(FlashProgAPI* host, u32 block, u32 page, int socket, u32 bits, const char* allowance)
{
    char text[TEXT_MAX];
    // The socket argument is the number shown to the user, which callers derive as 4 minus the DUT
    // index. A text longer than the buffer is cut off by snprintf, not written past it.
    std::snprintf(text, sizeof text, "Verify blk %d page %d - fail Skt%d (%d bit-errors) - %s\n",
                  static_cast<int>(block), static_cast<int>(page), socket, static_cast<int>(bits), allowance);
    host->EvtLogPost(text);
}

} // namespace

// --- Verify ------------------------------------------------------------------------------------

int StdNand::Verify(ImagePageInfo& info)
{
    // The program said which erased blocks it left out; a verify only refuses data there.
    ImageTailCheck(info, VerifiedBlocks(m_FlashProgAPI_p, m_bb_mgr_p), false);
    SwitchToDie(0, nullptr);
    return ImageRangeRun(*this, m_DevParms_p, info, DEV_OP_VERIFY, &StdNand::Verify_Std, &StdNand::Verify_SM,
                         &StdNand::VerifyOTP, OP_RESULT_VERIFY_FAIL);
}

// --- Page read set-up ----------------------------------------------------------------------------

int StdNand::PageReadSetup(u32 block, const u32* dieBlock, u32 page, bool maskInterrupts, bool repeatConfirm)
{
    // Returns 0 once the page can be read out and 1 when the address set-up or the busy wait
    // failed. Parts without the large-page flag are done after BlkAddSet alone; the others need a
    // confirm command, a busy wait and a return to data output.
    const u32 flags1 = m_DevParms_p->DevFlags1;
    const int polls = static_cast<int>(m_read_timeout);
    if ((flags1 & FLAGS1_LARGE_PAGE) == 0)
        return BlkAddSet(CMD_READ, true, block, dieBlock, page, polls, false) != 0 ? 1 : 0;

    // With masking asked for, interrupts stay off from the first address cycle through the
    // confirm, so nothing can run between the cycles of this one command sequence.
    const u32 state = maskInterrupts ? platform::InterruptsMask() : 0;
    const int set = BlkAddSet(CMD_READ, false, block, dieBlock, page, polls, false);
    if (set == 0)
        Command(m_nand_api_p, CMD_READ_CONFIRM);
    // Restored ahead of both the failure return and the busy wait: no exit leaves interrupts
    // masked, and the wait for the chips does not run with them off.
    if (maskInterrupts)
        platform::InterruptsRestore(state);
    if (set != 0)
        return 1;
    if (BusyWait(polls, DEV_OP_READ, DeviceAddrCompute(block, page), true) != 0)
        return 1;
    // Back to data output after the status polls.
    Command(m_nand_api_p, CMD_READ);
    // The second confirm goes out only if the caller asks for it and the part carries the flag.
    // Both block routines of this file ask for it.
    if (repeatConfirm && (flags1 & FLAGS1_MASK_PAGE_WRITE))
        Command(m_nand_api_p, CMD_READ_CONFIRM);
    platform::IdleLoop(SETTLE_LOOPS);
    return 0;
}

// --- Host-driven path ----------------------------------------------------------------------------

AlgorithmTypes::OP_RESULT_E StdNand::Verify_Std(ImagePageInfo& info)
{
    ose::dbgprintf("StdNand::Verify() blk %d to %d (same as paging end block)\n", static_cast<int>(info.start_blk),
                   static_cast<int>(info.start_blk + info.num_blks - 1));
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    // Read as signed, so only a finite positive chip allowance is refused here: 100 raises the
    // exception, while 0, 0x0FFFFFFF and 0xFFFFFFFF (-1) pass.
    const s32 chip = static_cast<s32>(m_ErrorBitsAllowedPerChip);
    if (chip > 0 && chip < static_cast<s32>(NO_LIMIT)) {
        ose::dbgprintf("Error bits allowed per chip needs to run with FPGA.\n");
        m_FlashProgAPI_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Error bits allowed per chip not supported on ZHI");
    }

    const u32 end = VerifyRangeEnd(m_FlashProgAPI_p, m_bb_mgr_p, info);
    OP_RESULT_E r = BlockLoop(*this, m_FlashProgAPI_p, m_DevParms_p, info, end, static_cast<u32>(m_SectorBase), false,
                              SWITCH_KEEP, &StdNand::VerifyBlock_Std, OP_RESULT_VERIFY_FAIL);
    // The reset runs however the loop ended, and its failure replaces whatever result the loop
    // gave.
    if (ResetDevice() != 0)
        r = OP_RESULT_VERIFY_FAIL;
    return r;
}

AlgorithmTypes::OP_RESULT_E StdNand::VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock)
{
    // Must be set before the first page of the block: both page compares and ProcessVerifyBitFail
    // read this member rather than take the allowance as an argument.
    m_CurPageErrorBitsAllowed = PageAllowance(m_bb_mgr_p, block, m_PageErrorBitsAllowed);
    // This path does not refill the per-DUT block remainders as VerifyBlock_SM does, so a finite
    // block allowance is refused instead of tracked.
    if (static_cast<u32>(m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(block))) < NO_LIMIT) {
        ose::dbgprintf("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n");
        m_FlashProgAPI_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile,
                                         "TotallyErrorBitsAllowedInBlock not supported on ZHI");
    }
    // With on-chip ECC active the chip may have put its own parity into the spare area, so those
    // words are left out of the compare.
    const u32 spare = QueryExpOnChipECCState(static_cast<int>(block)) != 0 ? m_SpareWords : 0;
    const bool mask = (m_DevParms_p->DevFlags3 & FLAGS3_MASK_READ_SETUP) != 0;
    // A socket whose block lies past the device fails the verify, before any read set-up.
    if (!BlocksOutsideDeviceSitOut(DEV_OP_VERIFY, block, dieBlock, 0))
        return OP_RESULT_VERIFY_FAIL;

    OP_RESULT_E r = OP_RESULT_OK;
    for (u32 page = 0; page < m_PagesPerBlock && r == OP_RESULT_OK; ++page) {
        PageData pg;
        if (PageDataTake(*this, info, block, page, pg) == 0)
            continue;
        // A page of 1056 words with 32 spare words left out is compared over 1024. A page no
        // longer than the spare area gives 0 instead of an unsigned wrap.
        const u32 words = pg.n > spare ? pg.n - spare : 0;
        if (PageReadSetup(block, dieBlock, page, mask, true) != 0)
            r = OP_RESULT_SETUP_FAIL;
        else if (pg.mode == BadBlockMgr::DATA_MODE_GANG)
            r = PageVerifyGang(block, page, pg.data[0], words);
        else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET)
            r = PageVerifySet(block, page, pg.data, words);
        // A mask other than 0x0F means that not all four DUTs took part in this page. The state is
        // set back before the next page, and also when this page failed.
        if (pg.duts != 0x0F)
            SetDutsState(0xFF);
    }
    if ((m_DevParms_p->DevFlags2 & FLAGS2_RESET_DIE_AFTER_VERIFY) && ResetDie() != 0)
        r = OP_RESULT_VERIFY_FAIL;
    return r;
}

AlgorithmTypes::OP_RESULT_E StdNand::PageVerifyGang(u32 block, u32 page, u8* data, u32 words)
{
    // With no allowance the compare yields just a mask of failing DUTs. With one, it also reports
    // a bit count and a position for each DUT, which feed the bookkeeping and the log.
    platform::Wr(m_FlashProgAPI_p->IoAddr3Get(), m_BusCompMask);
    const u32 allowed = m_CurPageErrorBitsAllowed;
    u32 first[NUM_DUTS] = {};
    u16 mask;
    if (allowed == 0) {
        mask = m_DataWidth == 16 ? m_nand_api_p->DataCompareBuff16(reinterpret_cast<const u16*>(data), words)
                                 : m_nand_api_p->DataCompareBuff8(data, words);
    } else {
        const int limit = static_cast<int>(allowed);
        mask = m_DataWidth == 16
                   ? m_nand_api_p->DataCompareBuff16(reinterpret_cast<const u16*>(data), words, limit, first)
                   : m_nand_api_p->DataCompareBuff8(data, words, limit, first);
        // Each word of first packs the bit errors into bits 31..24 and a position into bits 23..0:
        // 0x03000120 means 3 bit errors and position 288.
        int bits[NUM_DUTS];
        for (int d = 0; d < NUM_DUTS; ++d)
            bits[d] = static_cast<int>(first[d] >> 24);
        // Called for its bookkeeping: it draws down the remainders, updates the statistics and
        // logs. Which DUTs fail this page is decided by the mask of the compare itself. The 0
        // passed as fail mask has no effect when counts are given.
        ProcessVerifyBitFail(block, page, 0, bits);
    }
    mask &= 0x0F;
    if (mask == 0)
        return OP_RESULT_OK;

    OP_RESULT_E r = OP_RESULT_OK;
    const u16 expected = platform::Rd(m_FlashProgAPI_p->IoAddr2Get());
    // MisCompare returns false when no socket is left. Until then the failing sockets drop out and
    // the verify goes on with the others, so the page still counts as OK.
    if (!MisCompare(DEV_OP_VERIFY, static_cast<u8>(mask), DeviceAddrCompute(block, page), expected))
        r = OP_RESULT_VERIFY_FAIL;
    // Without an allowance the compare did not fill first, so there are no counts to log.
    if (allowed != 0) {
        for (int d = 0; d < NUM_DUTS; ++d) {
            if (!(mask & (1u << d)))
                continue;
            char text[TEXT_MAX];
            std::snprintf(text, sizeof text,
                          "Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d\n", d,
                          static_cast<int>(first[d] >> 24), static_cast<int>(first[d] & 0xFFFFFF),
                          static_cast<int>(block), static_cast<int>(page));
            m_FlashProgAPI_p->EvtLogPost(text);
        }
    }
    return r;
}

// Each DUT is compared with its own buffer. The bit errors of the whole page are counted first
// and evaluated once: a DUT over its allowances fails once for the page, and its errors are
// booked against the block and chip remainders and the statistics once.
AlgorithmTypes::OP_RESULT_E StdNand::PageVerifySet(u32 block, u32 page, u8* data[NUM_DUTS], u32 words)
{
    platform::Wr(m_FlashProgAPI_p->IoAddr3Get(), m_BusCompMask);
    // On an 8-bit bus only the low byte of a word is data; the upper byte must not add to the
    // error count.
    const u16 bitsMask = m_DataWidth == 16 ? 0xFFFF : 0x00FF;
    const u32 allowed = m_CurPageErrorBitsAllowed;

    // Where each DUT first goes over what it may still have on this page; that word is the
    // one named in its failure.
    u32 limit[NUM_DUTS];
    // The smallest of the three remainders wins: page 4, block 2 and chip 10 give 2. A chip
    // remainder already below zero is taken as 0, because as unsigned it would look like a huge
    // allowance.
    for (int d = 0; d < NUM_DUTS; ++d) {
        u32 l = allowed < m_pdwErrorBitsAllowLeftInBlock[d] ? allowed : m_pdwErrorBitsAllowLeftInBlock[d];
        const s32 chip = m_pErrorBitsAllowLeftPerChip[d];
        if (chip < 0)
            l = 0;
        else if (static_cast<u32>(chip) < l)
            l = static_cast<u32>(chip);
        limit[d] = l;
    }
    int cnt[NUM_DUTS] = {};
    u32 at[NUM_DUTS] = {};
    bool over[NUM_DUTS] = {};

    // The mode is saved once and put back after every word, so that per-DUT compare is on only for
    // the single gang read that yields the mask of differing DUTs.
    const u16 modeReg = platform::Rd(m_nand_api_p->m_NandModeReg_p);
    for (u32 i = 0; i < words; ++i) {
        u16 expected[NUM_DUTS];
        PerDutWordsLoad(m_nand_api_p, data, i, m_DataWidth, expected);
        platform::Wr(m_nand_api_p->m_NandModeReg_p, static_cast<u16>(modeReg | NAND_MODE_PER_DUT_COMPARE));
        const u16 differs = platform::Rd(m_nand_api_p->m_GangSkt_p) & 0x0F;
        platform::Wr(m_nand_api_p->m_NandModeReg_p, modeReg);
        PerDutWordsClear(m_nand_api_p);
        if (differs == 0)
            continue;
        // Once a DUT is past the page allowance its failure is settled and counting stops. The
        // count can overshoot by the bits of one word: with 4 allowed and 4 counted, a word with 3
        // wrong bits ends at 7.
        for (int d = 0; d < NUM_DUTS; ++d) {
            if (!(differs & (1u << d)) || static_cast<u32>(cnt[d]) > allowed)
                continue;
            const u16 got = platform::Rd(m_DutDataReg_p[d]);
            cnt[d] += NANDHardwareAPI::BitCount(static_cast<u16>(expected[d] ^ got) & bitsMask);
            // The position follows each wrong word until the limit is crossed, then freezes. With
            // a page allowance of 4, a limit of 2 and single-bit errors at words 10, 20, 30 and
            // 40, the count reaches 3 at word 30, and 30 stays the position named.
            if (!over[d]) {
                at[d] = i;
                over[d] = static_cast<u32>(cnt[d]) > limit[d];
            }
        }
    }

    const u16 f = ProcessVerifyBitFail(block, page, 0, cnt) & 0x0F;
    if (f == 0)
        return OP_RESULT_OK;
    for (int d = 0; d < NUM_DUTS; ++d) {
        if (!(f & (1u << d)))
            continue;
        if (allowed != 0) {
            char text[TEXT_MAX];
            std::snprintf(text, sizeof text,
                          "Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d\n", d, cnt[d],
                          static_cast<int>(at[d]), static_cast<int>(block), static_cast<int>(page));
            m_FlashProgAPI_p->EvtLogPost(text);
        }
        // Each DUT is reported on its own because each has its own failing address. When no socket
        // is left, the remaining reports are dropped.
        if (!MisCompare(DEV_OP_VERIFY, static_cast<u8>(1u << d), DeviceAddrCompute(block, page) + at[d], 0))
            return OP_RESULT_VERIFY_FAIL;
    }
    return OP_RESULT_OK;
}

// --- Bit-error evaluation ----------------------------------------------------------------------

u16 StdNand::ProcessVerifyBitFail(u32 block, u32 page, u16 failMask, int* bits)
{
    // Weighs one page's bit errors against the allowances and returns the fail mask. Without bits,
    // the counts come from the engine and only DUTs already failed in failMask are weighed; with
    // bits, the caller's counts decide alone. In failMask, bits 0..3 are the DUTs' mismatches and
    // bits 4..7 their time-outs. Each call books its errors, so it must run once per page.
    u8 sectors[MAX_SECTOR_ROWS][NUM_DUTS] = {};
    const u32 mainBytes = (m_MainWords * m_DataWidth) / 8;
    const u32 spareBytes = (m_SpareWords * m_DataWidth) / 8;
    const bool records = m_nand_api_p->HasBitErrRecords();

    int count[NUM_DUTS] = {};
    u16 evaluate = 0;
    if (!bits) {
        // If the engine counted no bit errors at all, its verdict stands unchanged and nothing is
        // booked.
        const u32 total = m_nand_api_p->GetBitErrStatus(sectors, static_cast<u16>(mainBytes), static_cast<u16>(spareBytes));
        if (total == 0)
            return failMask;
        for (int d = 0; d < NUM_DUTS; ++d) {
            // The counts are packed one byte per DUT with records and four bits per DUT without:
            // 0x00050200 and 0x0520 both mean 2 errors on DUT 1 and 5 on DUT 2.
            count[d] = static_cast<int>(records ? (total >> (8 * d)) & 0xFF : (total >> (4 * d)) & 0xF);
            // A DUT that timed out stays failed without being weighed against the allowances.
            if ((failMask & (1u << d)) && !(failMask & (1u << (d + 4))))
                evaluate = static_cast<u16>(evaluate | (1u << d));
        }
    } else {
        failMask = 0;
        for (int d = 0; d < NUM_DUTS; ++d) {
            count[d] = bits[d];
            if (bits[d] > 0)
                evaluate = static_cast<u16>(evaluate | (1u << d));
        }
    }

    char text[TEXT_MAX];
    for (int d = 0; d < NUM_DUTS; ++d) {
        if (!(evaluate & (1u << d)))
            continue;
        const u32 c = static_cast<u32>(count[d]);
        // Sockets are numbered against the DUT index: DUT 0 is shown as Skt4 and DUT 3 as Skt1.
        const int k = 4 - d;
        u32& blockLeft = m_pdwErrorBitsAllowLeftInBlock[d];
        s32& chipLeft = m_pErrorBitsAllowLeftPerChip[d];
        // All three tests use the remainders as they stood before this page. With 3 left in the
        // block, a page with 3 errors passes and leaves 0; the next page with a single error then
        // fails.
        const bool pageOk = c <= m_CurPageErrorBitsAllowed;
        const bool blockOk = c <= blockLeft;
        const bool chipOk = static_cast<s32>(c) <= chipLeft;
        if (pageOk && blockOk && chipOk) {
            failMask = static_cast<u16>(failMask & ~(1u << d));
            ose::dbgprintf("Verify blk %d page %d - pass Skt%d (%d bit-errors)\n", static_cast<int>(block),
                           static_cast<int>(page), k, static_cast<int>(c));
        } else {
            failMask = static_cast<u16>(failMask | (1u << d));
            char tail[64];
            if (!pageOk) {
                std::snprintf(tail, sizeof tail, "PageErrorBitsAllowed %d", static_cast<int>(m_CurPageErrorBitsAllowed));
                VerifyFailPost(m_FlashProgAPI_p, block, page, k, c, tail);
            }
            if (!blockOk) {
                std::snprintf(tail, sizeof tail, "m_pdwErrorBitsAllowLeftInBlock left #%d", static_cast<int>(blockLeft));
                VerifyFailPost(m_FlashProgAPI_p, block, page, k, c, tail);
            }
            if (!chipOk) {
                std::snprintf(tail, sizeof tail, "m_pErrorBitsAllowLeftPerChip left #%d", static_cast<int>(chipLeft));
                VerifyFailPost(m_FlashProgAPI_p, block, page, k, c, tail);
            }
        }
        // Errors are booked whether the page passed or failed. The block remainder is unsigned and
        // stops at 0, since a wrap would turn an exhausted allowance into an enormous one.
        if (blockLeft >= c) {
            blockLeft -= c;
        } else {
            std::snprintf(text, sizeof text,
                          "Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors left allowed in this "
                          "block)\n",
                          static_cast<int>(block), static_cast<int>(page), k, static_cast<int>(c),
                          static_cast<int>(blockLeft));
            m_FlashProgAPI_p->EvtLogPost(text);
            blockLeft = 0;
        }
        // Unlike the block remainder, this one may go below zero: 2 left and 5 errors give -3,
        // after which every weighed page of that DUT fails. Subtracting as unsigned avoids signed
        // overflow.
        chipLeft = static_cast<s32>(static_cast<u32>(chipLeft) - c);
        // The statistics hold pages with 1 to 4 bit errors, indexed from 0. The range test also
        // keeps the index inside those four rows.
        if (c >= 1 && c <= 4)
            ++m_BitErrorPages[c - 1][d];
    }

    // A separate criterion that can fail a DUT the allowances above let pass. When the caller
    // supplied the counts, the sector table is still all zeros, so nothing fails here.
    const u32 perSector = m_nand_api_p->m_ErrBitsAllowedPerSector;
    if (records && perSector > 0) {
        // Only main-area sectors are checked: 2048 bytes give 4 rows. The cap keeps the loop
        // inside the table.
        u32 rows = mainBytes / 512;
        if (rows > MAX_SECTOR_ROWS)
            rows = MAX_SECTOR_ROWS;
        for (int d = 0; d < NUM_DUTS; ++d) {
            for (u32 r = 0; r < rows; ++r) {
                if (sectors[r][d] <= perSector)
                    continue;
                failMask = static_cast<u16>(failMask | (1u << d));
                std::snprintf(text, sizeof text,
                              "Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- ErrBitsAllowedPerSector "
                              "%d\n",
                              static_cast<int>(block), static_cast<int>(page), static_cast<int>(r), 4 - d,
                              static_cast<int>(sectors[r][d]), static_cast<int>(perSector));
                m_FlashProgAPI_p->EvtLogPost(text);
                // One sector over the limit fails the DUT, so the rest are not looked at and the
                // log gets one line per DUT.
                break;
            }
        }
    }
    return failMask;
}

// --- Engine path ---------------------------------------------------------------------------------

namespace {

// In a program-and-verify operation with "Verify After Programming" the engine compared each
// page it programmed; the separate verify is left with the pages it did not program: those
// the processor wrote per socket and those left out as free.
bool ComparedWhileProgramming(const StdNand& a, FlashProgAPI* host)
{
    const int* op = host->OperationGet();
    return a.m_VerifyAfterProgramming && op && op[0] == OPERATION_PROGRAM_VERIFY;
}

u32 VerifyPagesPerBlock(const StdNand& a)
{
    // "Verify Level" verifies the first pages of every block only.
    const u32 divisor = a.m_VerifyLevelDivisor != 0 ? a.m_VerifyLevelDivisor : 1;
    // With 64 pages per block and a divisor of 4, pages 0 to 15 are verified.
    return a.m_PagesPerBlock / divisor;
}

// The engine's compare of the page started last: its failing DUTs, weighed against the
// allowances, leave the job. False when none is left.
bool EngineCompareCollect(StdNand& a, u32 block, u32 page, u32 shownPage)
{
    // The byte carries mismatches in its low four bits and time-outs in the high four.
    // ProcessVerifyBitFail needs both halves; just the low half goes on to MisCompare.
    const u8 v = a.m_nand_api_p->SM_VerData_GetResult();
    if (v == 0)
        return true;
    const u16 f = a.ProcessVerifyBitFail(block, page, v, nullptr) & 0x0F;
    if (f == 0)
        return true;
    // The trace shows the page the caller had reached, while the failure address below is built
    // from the page that was compared.
    ose::dbgprintf("Verify fail, blk %d, page %d\n", static_cast<int>(block), static_cast<int>(shownPage));
    const u16 expected = platform::Rd(a.m_nand_api_p->m_CompareReg_p);
    return a.MisCompare(AlgorithmTypes::DEV_OP_VERIFY, static_cast<u8>(f), a.DeviceAddrCompute(block, page), expected);
}

} // namespace

// Sets the engine up, lets BlockLoop run VerifyBlock_SM over the range and takes the set-up down
// again. Once the range is known not to be empty, every way out passes the switch-mask reset and
// the final device reset.
AlgorithmTypes::OP_RESULT_E StdNand::Verify_SM(ImagePageInfo& info)
{
    const u32 pages = VerifyPagesPerBlock(*this);
    const u32 end = VerifyRangeEnd(m_FlashProgAPI_p, m_bb_mgr_p, info);
    ose::dbgprintf("StdNand::Verify_SM() blk %d to %d (paging end block is %d)\n", static_cast<int>(info.start_blk),
                   static_cast<int>(end - 1), static_cast<int>(info.start_blk + info.num_blks - 1));
    if (pages < m_PagesPerBlock)
        ose::dbgprintf("StdNand::Verify_SM() - Verifying %d device pages per device block\n", static_cast<int>(pages));
    // An empty range succeeds before any chip has been reset or selected.
    if (end <= info.start_blk)
        return OP_RESULT_OK;
    // Just a trace: the block loop still runs, because per-socket pages and pages left out as free
    // were not compared during programming.
    if (ComparedWhileProgramming(*this, m_FlashProgAPI_p))
        ose::dbgprintf("%s - Skip separate Verify\n", "Verify After Programming");

    OP_RESULT_E r = ResetDevice() != 0 ? OP_RESULT_PROGRAM_FAIL : OP_RESULT_OK;
    // A stop request takes precedence over a failed reset, and either one keeps the block loop
    // from starting.
    if (m_FlashProgAPI_p->SysEvtPoll() != 0)
        r = OP_RESULT_STOPPED;
    (void)platform::Rd(m_nand_api_p->m_GangSkt_p);
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    m_nand_api_p->SM_Clear();
    m_nand_api_p->SM_SetSwitchMask(2, 1);
    platform::Wr(m_FlashProgAPI_p->IoAddr3Get(), m_BusCompMask);

    if (r == OP_RESULT_OK)
        r = BlockLoop(*this, m_FlashProgAPI_p, m_DevParms_p, info, end, 0, false, SWITCH_RESET_SET,
                      &StdNand::VerifyBlock_SM, OP_RESULT_VERIFY_FAIL);
    m_nand_api_p->SM_ResetSwitchMask();
    if (ResetDevice() != 0)
        r = OP_RESULT_VERIFY_FAIL;
    return r;
}

// Runs one page deep in overlap: page 1 is placed while page 0 is compared, then the result of
// page 0 is collected and the compare of page 1 started. The last compare is collected after the
// loop.
AlgorithmTypes::OP_RESULT_E StdNand::VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock)
{
    m_CurPageErrorBitsAllowed = PageAllowance(m_bb_mgr_p, block, m_PageErrorBitsAllowed);
    const u32 blockAllowance = static_cast<u32>(m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(block)));
    // The block remainder starts afresh for every DUT here, whereas the chip remainder carries on
    // from block to block.
    for (int d = 0; d < NUM_DUTS; ++d)
        m_pdwErrorBitsAllowLeftInBlock[d] = blockAllowance;
    const u32 spare = QueryExpOnChipECCState(static_cast<int>(block)) != 0 ? m_SpareWords : 0;
    const u32 pages = VerifyPagesPerBlock(*this);
    const bool compared = ComparedWhileProgramming(*this, m_FlashProgAPI_p);

    // Picks which of the engine's two places the next page uses. It flips after each page that was
    // placed, so a new page does not land on the one still being compared; skipped pages leave it
    // alone.
    bool second = false;
    bool running = false; // a compare is started and not yet collected
    u32 last = 0;         // the page of that compare
    OP_RESULT_E r = OP_RESULT_OK;
    for (u32 page = 0; page < pages && r == OP_RESULT_OK; ++page) {
        PageData pg;
        if (PageDataTake(*this, info, block, page, pg) == 0)
            continue;
        // Skipping leaves a started compare pending. If page 3 is running and pages 4 and 5 are
        // skipped, placing page 6 collects the result of page 3, which is why last is kept instead
        // of using page - 1.
        if (compared && pg.mode == BadBlockMgr::DATA_MODE_GANG && !PageSkippedAsFree(*this, block, page)) {
            if (pg.duts != 0x0F)
                SetDutsState(0xFF);
            continue;
        }
        const u32 words = pg.n > spare ? pg.n - spare : 0;

        // Placing comes before collecting so that the load overlaps the running compare. The
        // pending result is collected even if placing failed, so its errors are still booked.
        const bool placed = EnginePagePlace(*this, DEV_OP_VERIFY, block, dieBlock, page, pg, second);
        bool go = placed;
        if (running) {
            // The result belongs to the page compared last, which the failure names.
            running = false;
            if (!EngineCompareCollect(*this, block, last, page))
                go = false;
        }
        if (!go) {
            // No socket is left: nothing more is started.
            r = OP_RESULT_VERIFY_FAIL;
        } else if (pg.mode == BadBlockMgr::DATA_MODE_GANG) {
            m_nand_api_p->SM_DataCompareBuff8(words, second, true);
            running = true;
            last = page;
        } else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
            // The processor does this compare itself, so the switch mask is released for its bus
            // cycles and then set back to the values Verify_SM chose. The engine is idle here, as
            // any pending compare was collected above.
            m_nand_api_p->SM_ResetSwitchMask();
            if (PageReadSetup(block, dieBlock, page, false, true) != 0)
                r = OP_RESULT_SETUP_FAIL;
            else
                r = PageVerifySet(block, page, pg.data, words);
            m_nand_api_p->SM_SetSwitchMask(2, 1);
        }
        second = !second;
        if (pg.duts != 0x0F)
            SetDutsState(0xFF);
    }
    // The last compare started has no following page to collect it; without this step its failures
    // would go unreported.
    if (running && !EngineCompareCollect(*this, block, last, pages))
        r = OP_RESULT_VERIFY_FAIL;
    return r;
}
