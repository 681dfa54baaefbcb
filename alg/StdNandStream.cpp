// The standard NAND algorithm: program and verify with the image streamed from the
// programmer's storage straight into the FPGA's stream page RAM. The processor never touches
// the image bytes of a gang page: it keeps the stream just far enough ahead of the engine,
// starts each page on the bytes the stream put there and collects results one page late. The
// host owns the stream; the pass asks where it stands, moves it when needed and tells the host
// how far it read.
#include "StdNand.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "StdNandPaging.h"
#include "platform/ose.h"

#include <stdint.h>

using namespace stdnand;

namespace {

const char kSrcFile[] = "StdNandStream.cpp";

const int STREAM_QUERY = 1;
const int STREAM_REPORT = 2;
const int STREAM_SEEK = 3;

const u32 UNIT_BYTES = 512;
const u32 MAX_UNITS_PER_LOAD = 64; // the load register's unit field holds 1..64
const u32 PRIMED_BYTES = 0x2000;   // what the host puts into a page-RAM half when it positions
const int OPERATION_VERIFY_BY_READ_COUNT = 13;
const u64 NO_POSITION = ~static_cast<u64>(0);

const char FILL_MISMATCH[] = "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS";

// How far the stream has filled the page RAM, how far the pages started so far reach, where
// the next page starts in the page RAM, and the 512-byte units this pass has loaded.
struct StreamBook {
    u64 fill;
    u64 need;
    u32 readAddr;
    u64 units;
};

// Keeps the stream at least as far as the pages asked for. A load takes at most 64 units.
void StreamLoadToNeed(NANDHardwareAPI* api, StreamBook& book)
{
    while (book.need > book.fill) {
        u64 units = (book.need - book.fill + UNIT_BYTES - 1) / UNIT_BYTES;
        if (units > MAX_UNITS_PER_LOAD)
            units = MAX_UNITS_PER_LOAD;
        api->SD_MassStorageWaitDone();
        api->SD_MassStorageLoad(static_cast<int>(units));
        book.fill += units * UNIT_BYTES;
        book.units += units;
    }
}

void PageRequest(StdNand& a, StreamBook& book)
{
    book.need += a.m_PageBytes;
    StreamLoadToNeed(a.m_nand_api_p, book);
}

void PageReadAdvance(StdNand& a, StreamBook& book, u32 pages)
{
    const u64 next = book.readAddr + static_cast<u64>(pages) * a.m_PageBytes;
    book.readAddr = static_cast<u32>(next % NANDHardwareAPI::TL_PAGE_RAM_SIZE);
}

// Every whole block leaves the stream exactly where its pages end.
void FillLevelCheck(const StreamBook& book)
{
    if (book.fill != book.need)
        ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, FILL_MISMATCH);
}

// A gang page must be the image's own page at its natural place: that is the page the stream
// delivers.
bool GangPageIsImagePage(const StdNand& a, const ImagePageInfo& info, const u8* data, u32 block, u32 page)
{
    const u64 windowOffset = (static_cast<u64>(info.offset_hi) << 32) | info.offset_lo;
    const u64 at = (static_cast<u64>(block) * a.m_PagesPerBlock + page) * a.m_PageBytes;
    if (!data || !info.beg_data_p || at < windowOffset)
        return false;
    const uintptr_t beg = reinterpret_cast<uintptr_t>(info.beg_data_p);
    const uintptr_t got = reinterpret_cast<uintptr_t>(data);
    return got >= beg && static_cast<u64>(got - beg) == at - windowOffset;
}

// The pass over one image range: what it does, its failure code and the stream bookkeeping.
struct StreamPass {
    AlgorithmTypes::DEV_OP_E op;
    AlgorithmTypes::OP_RESULT_E fail;
    const char* name;
    FlashProgAPI* host;
    int progPolls;
    bool first;   // a first pass goes on past refused failure reports and streams its whole range
    bool second;  // the engine's place for the next page, kept across blocks
    bool refused; // the host refused a failure report on a first pass: no socket is left
    StreamBook book;
};

// A failure of the page started last goes to the host. On a repeat pass a refusal ends the
// pass; on a first pass the stream still has to run through the whole range.
AlgorithmTypes::OP_RESULT_E PageFailReport(StdNand& a, StreamPass& pass, u8 failed, u32 block, u32 page,
                                           const char* trace)
{
    failed &= DUT_BITS;
    if (failed == 0)
        return AlgorithmTypes::OP_RESULT_OK;
    ose::dbgprintf(trace, static_cast<int>(block), static_cast<int>(page));
    if (pass.host->SocketFailReport(pass.op, failed, a.DeviceAddrCompute(block, page), 0))
        return AlgorithmTypes::OP_RESULT_OK;
    if (pass.first) {
        pass.refused = true;
        return AlgorithmTypes::OP_RESULT_OK;
    }
    return pass.fail;
}

// The engine's result for the page started last.
AlgorithmTypes::OP_RESULT_E PageResultCollect(StdNand& a, StreamPass& pass, u32 block, u32 page, const char* trace)
{
    u16 v = a.m_nand_api_p->SM_VerData_GetResult();
    if (v != 0 && pass.op == AlgorithmTypes::DEV_OP_VERIFY)
        v = a.ProcessVerifyBitFail(block, page, v, nullptr);
    return PageFailReport(a, pass, static_cast<u8>(v), block, page, trace);
}

// A page whose data each socket takes from its own buffer: the processor puts the bytes on the
// bus while the stream's copy of the page goes unused.
AlgorithmTypes::OP_RESULT_E PerSocketPageRun(StdNand& a, StreamPass& pass, u32 block, const u32* dieBlock, u32 page,
                                             u8* data[StdNand::NUM_DUTS], u32 words)
{
    NANDHardwareAPI* api = a.m_nand_api_p;
    AlgorithmTypes::OP_RESULT_E r = AlgorithmTypes::OP_RESULT_OK;
    const u8 duts = PageDutsPause(a, BadBlockMgr::DATA_MODE_PER_SOCKET, data);
    if (duts == 0)
        return r;
    api->SM_ResetSwitchMask();
    if (pass.op == AlgorithmTypes::DEV_OP_PROGRAM) {
        // The engine's result of the next page does not cover this one: the chips' status is
        // read at once.
        bool left = a.BlkAddSet(CMD_PROGRAM, false, block, dieBlock, page, pass.progPolls, false) == 0;
        if (left) {
            for (u32 i = 0; i < words; ++i)
                PerDutDataCycle(api, data, i, a.m_DataWidth);
            Command(api, CMD_PROGRAM_CONFIRM);
            platform::IdleLoop(SETTLE_LOOPS);
            left = a.ProcessorPageStatusCheck(block, page);
        }
        if (!left && pass.first)
            pass.refused = true;
        else if (!left)
            r = pass.fail;
    } else if (a.PageReadSetup(block, dieBlock, page, false, true) != 0) {
        r = AlgorithmTypes::OP_RESULT_SETUP_FAIL;
    } else {
        r = a.PageVerifySet(block, page, data, words);
    }
    api->SM_SetSwitchMask(2, 0);
    if (duts != 0x0F)
        a.SetDutsState(0xFF);
    return r;
}

// One block on one die, page by page, each started on the bytes the stream delivered. However
// the block ends, the stream passes over all of its pages.
AlgorithmTypes::OP_RESULT_E StreamedBlockRun(StdNand& a, StreamPass& pass, ImagePageInfo& info, u32 block,
                                             const u32* dieBlock, u32 spare)
{
    NANDHardwareAPI* api = a.m_nand_api_p;
    FlashProgAPI* host = pass.host;
    StreamBook& book = pass.book;
    const u32 blockStart = book.readAddr;

    (void)platform::Rd(api->m_GangSkt_p);
    api->SM_SetSwitchMask(2, 0);
    platform::Wr(host->IoAddr3Get(), a.m_BusCompMask);
    PageRequest(a, book);
    u32 requested = 1;

    AlgorithmTypes::OP_RESULT_E r = AlgorithmTypes::OP_RESULT_OK;
    if (!a.BlocksOutsideDeviceSitOut(pass.op, block, dieBlock, 0)) {
        if (pass.first)
            pass.refused = true;
        else
            r = pass.fail;
    }

    for (u32 page = 0; page < a.m_PagesPerBlock && r == AlgorithmTypes::OP_RESULT_OK; ++page) {
        const u32 n = a.m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
        if (n != a.m_PageWords) {
            ExcErrorMsg(ERR_SETTING, __LINE__, kSrcFile, "TL des not support  partial page yet\n");
            return pass.fail;
        }
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
        u8* data[StdNand::NUM_DUTS] = {};
        a.m_bb_mgr_p->PageDataGet(block, page, mode, data, info);
        if (mode == BadBlockMgr::DATA_MODE_GANG) {
            if (!GangPageIsImagePage(a, info, data[0], block, page)) {
                ose::dbgprintf("This special BBM might can't run with TL\n");
                ExcErrorMsg(ERR_SETTING, __LINE__, kSrcFile, "buf_p != data_pp[0]");
                return pass.fail;
            }
        } else if (mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
            // The scheme builds the page once more into a one-page window of the algorithm's
            // own, where a scheme that cannot work on a stream shows; the first pointers stay
            // the page's data.
            ImagePageInfo pseudo = {};
            a.CreatePseudoImagePageInfo(pseudo, static_cast<int>(block), static_cast<int>(page));
            BadBlockMgr::DATA_MODE_E mode2 = mode;
            u8* data2[StdNand::NUM_DUTS] = {};
            a.m_bb_mgr_p->PageDataGet(block, page, mode2, data2, pseudo);
            a.DestroyPseudoImagePageInfo(pseudo);
        } else {
            ExcErrorMsg(ERR_SETTING, __LINE__, kSrcFile, nullptr);
            return pass.fail;
        }

        u32 set[5];
        a.GenerateDevAddr(dieBlock, page, set);
        api->SM_SetNandAddr(set, pass.second);
        if (page > 0) {
            r = PageResultCollect(a, pass, block, page - 1, "Prog/Verify fail @ blk %d, page %d\n");
            if (r != AlgorithmTypes::OP_RESULT_OK)
                break; // no socket is left: nothing more is started
        }
        api->SD_MassStorageWaitDone();

        const u32 words = n > spare ? n - spare : 0;
        if (mode == BadBlockMgr::DATA_MODE_GANG)
            api->TL_StartOp(pass.op, words, book.readAddr, true, pass.first, pass.second);
        else
            r = PerSocketPageRun(a, pass, block, dieBlock, page, data, words);

        if (page + 1 < a.m_PagesPerBlock) {
            PageRequest(a, book);
            ++requested;
        }
        PageReadAdvance(a, book, 1);
        pass.second = !pass.second;
    }

    const u16 last = api->SM_VerData_GetResult();
    if (r == AlgorithmTypes::OP_RESULT_OK && last != 0) {
        u16 v = last;
        const u32 page = a.m_PagesPerBlock - 1;
        if (pass.op == AlgorithmTypes::DEV_OP_VERIFY)
            v = a.ProcessVerifyBitFail(block, page, v, nullptr);
        r = PageFailReport(a, pass, static_cast<u8>(v), block, page, "Final Prog/Verify fail @ blk %d, page %d\n");
    }

    // A block left early still passes through the stream, so that the next one starts on its
    // own bytes.
    for (; requested < a.m_PagesPerBlock; ++requested)
        PageRequest(a, book);
    book.readAddr = blockStart;
    PageReadAdvance(a, book, a.m_PagesPerBlock);
    FillLevelCheck(book);
    api->SM_ResetSwitchMask();
    return r;
}

// A block the host left out of the selection is still in the stream: its bytes are passed over
// unused.
void BlockPassOver(StdNand& a, StreamBook& book)
{
    for (u32 page = 0; page < a.m_PagesPerBlock; ++page)
        PageRequest(a, book);
    PageReadAdvance(a, book, a.m_PagesPerBlock);
    FillLevelCheck(book);
}

// The rest of a first pass's range goes through the stream all the same, each page copied into
// the window's first page, so that the host sees the whole range read once.
void RangeDrain(StdNand& a, StreamPass& pass, ImagePageInfo& info, u32 from, u64 to)
{
    ose::dbgprintf("StdNand::%s_TL() blk %d to %d - Calc CRC\n", pass.name, static_cast<int>(from),
                   static_cast<int>(to - 1));
    // The drain writes one page at the window's start; a window without room for it is not
    // written past.
    if (!info.beg_data_p || !info.end_data_p || info.end_data_p < info.beg_data_p ||
        static_cast<u64>(info.end_data_p - info.beg_data_p) + 1 < a.m_PageBytes) {
        ExcErrorMsg(ERR_DATA, __LINE__, kSrcFile, "Streamed window holds less than one page");
        return;
    }
    StreamBook& book = pass.book;
    for (u64 block = from; block < to; ++block) {
        PageRequest(a, book);
        for (u32 page = 0; page < a.m_PagesPerBlock; ++page) {
            if (page + 1 < a.m_PagesPerBlock)
                PageRequest(a, book);
            a.m_nand_api_p->TL_CopyBRAMBuffer(info.beg_data_p, a.m_PageBytes, book.readAddr, true);
            PageReadAdvance(a, book, 1);
        }
        FillLevelCheck(book);
    }
}

} // namespace

bool StdNand::TL_Seek(u64 position, int& fillLevel, int& requiredLevel, int&, u32& bramAddress)
{
    m_nand_api_p->SD_MassStorageWaitDone();
    u64 a = 0, b = 0, c = 0;
    m_FlashProgAPI_p->StorageStreamCtl(STREAM_QUERY, &a, &b, &c);
    if (a != 1)
        ExcErrorMsg(ERR_DATA, __LINE__, kSrcFile, nullptr);
    if (b != position) {
        ose::dbgprintf("StdNand::PV_TL: runnning Seek\n");
        a = 1;
        b = position;
        c = 0;
        if (!m_FlashProgAPI_p->StorageStreamCtl(STREAM_SEEK, &a, &b, &c))
            ExcErrorMsg(ERR_SEEK, __LINE__, kSrcFile, nullptr);
    }
    // The host primed the half the stream is in with its first bytes.
    const u32 half = m_nand_api_p->TL_MassStorageGetCurrentBRAMBuffer() ? PRIMED_BYTES : 0;
    fillLevel = static_cast<int>(PRIMED_BYTES + half);
    requiredLevel = static_cast<int>(half);
    bramAddress = half;
    m_nand_api_p->SD_MassStorageWaitDone();
    m_nand_api_p->TL_MassStorageSetAddrWrapMode(1);
    m_nand_api_p->TL_MassStorageSetBRAMAddr(static_cast<u32>(fillLevel));
    return true;
}

AlgorithmTypes::OP_RESULT_E StdNand::PV_TL(ImagePageInfo& info, DEV_OP_E op)
{
    StreamPass pass = {};
    pass.op = op;
    pass.host = m_FlashProgAPI_p;
    pass.progPolls = static_cast<int>(m_DevParms_p->ProgPolls);
    switch (op) {
    case DEV_OP_PROGRAM:
        pass.fail = OP_RESULT_PROGRAM_FAIL;
        pass.name = "Program";
        break;
    case DEV_OP_VERIFY:
        pass.fail = OP_RESULT_VERIFY_FAIL;
        pass.name = "Verify ";
        break;
    case DEV_OP_BLANKCHECK:
        pass.fail = OP_RESULT_VERIFY_FAIL;
        pass.name = "Blank  ";
        break;
    default:
        ExcErrorMsg(ERR_ASSERT, __LINE__, kSrcFile, nullptr);
        return OP_RESULT_PROGRAM_FAIL;
    }

    const int* hostOp = m_FlashProgAPI_p->OperationGet();
    const bool byReadCount = hostOp && hostOp[0] == OPERATION_VERIFY_BY_READ_COUNT;
    const u32 end = RangeEnd(info, byReadCount ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet());
    const u64 rangeEnd = static_cast<u64>(info.start_blk) + info.num_blks;
    ose::dbgprintf("StdNand::PV_TL runs blk %d to %d (paging end block is %d)\n", static_cast<int>(info.start_blk),
                   static_cast<int>(end) - 1, static_cast<int>(rangeEnd - 1));

    const u64 position = info.stream_pos != NO_POSITION
                             ? info.stream_pos
                             : (static_cast<u64>(info.offset_hi) << 32) | info.offset_lo;
    pass.first = position != m_TLStreamPos;
    int fill = 0, need = 0, unused = 0;
    u32 bram = 0;
    TL_Seek(position, fill, need, unused, bram);
    pass.book.fill = static_cast<u64>(fill);
    pass.book.need = static_cast<u64>(need);
    pass.book.readAddr = bram;

    OP_RESULT_E r = ResetDevice() != 0 ? OP_RESULT_PROGRAM_FAIL : OP_RESULT_OK;
    m_nand_api_p->PinSet(m_CePin, PIN_LEVEL_LOW);
    if (m_FlashProgAPI_p->SysEvtPoll() != 0)
        r = OP_RESULT_STOPPED;
    if (info.start_blk < end)
        ose::dbgprintf("StdNand::%s_TL() blk %d to %d\n", pass.name, static_cast<int>(info.start_blk),
                       static_cast<int>(end) - 1);
    m_nand_api_p->SM_Clear();

    const u32 dies = DieCount(m_DevParms_p);
    u32 block = info.start_blk;
    for (; block < end && r == OP_RESULT_OK; ++block) {
        if (m_FlashProgAPI_p->SysEvtPoll() != 0) {
            r = OP_RESULT_STOPPED;
            break;
        }
        if (!m_FlashProgAPI_p->SectorSelectedGet(1, block)) {
            BlockPassOver(*this, pass.book);
            continue;
        }
        u32 spare = 0;
        if (op == DEV_OP_VERIFY) {
            (void)platform::Rd(m_nand_api_p->m_GangSkt_p);
            const u32 own = static_cast<u32>(m_bb_mgr_p->ErrorBitsAllowedPerPage(static_cast<int>(block)));
            m_CurPageErrorBitsAllowed = own < m_PageErrorBitsAllowed ? own : m_PageErrorBitsAllowed;
            const u32 blockAllowance =
                static_cast<u32>(m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(block)));
            for (int d = 0; d < NUM_DUTS; ++d)
                m_pdwErrorBitsAllowLeftInBlock[d] = blockAllowance;
            if (QueryExpOnChipECCState(static_cast<int>(block)) != 0)
                spare = m_SpareWords;
        }
        u32 phys[NUM_DUTS], dieBlock[NUM_DUTS], dieOfDut[NUM_DUTS];
        BlockNumTranslate(block, phys, dieBlock, dieOfDut);
        for (u32 die = 0; die < dies && r == OP_RESULT_OK; ++die) {
            if (CheckDieExist(die, dieOfDut) && SwitchToDie(die, dieOfDut))
                r = StreamedBlockRun(*this, pass, info, block, dieBlock, spare);
        }
    }

    if (pass.first && block < rangeEnd)
        RangeDrain(*this, pass, info, block, rangeEnd);

    m_nand_api_p->SD_MassStorageWaitDone();
    m_nand_api_p->TL_MassStorageSetAddrWrapMode(0);
    m_nand_api_p->SD_MassStorageSetNumPages(16);
    m_nand_api_p->SM_ResetSwitchMask();

    m_TLStreamPos = position;
    if (pass.book.units != 0) {
        u64 a = 1, b = position + pass.book.units * UNIT_BYTES, c = 0;
        m_FlashProgAPI_p->StorageStreamCtl(STREAM_REPORT, &a, &b, &c);
    }

    // A first pass ran on after the host refused a report: the operation still failed.
    if (r == OP_RESULT_OK && pass.refused)
        r = pass.fail;
    return ProgramFinish(r);
}
