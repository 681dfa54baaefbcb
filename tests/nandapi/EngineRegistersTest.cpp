// The engine's register contract: configuration, defaults, clear, the gang address cycle,
// page buffers and state-machine starts, results and time-outs, bit-error records and the
// mass-storage stream registers.
#include "RegisterBench.h"

#include "GuardedBuffer.h"

#include <cstring>

namespace {

using nandtest::Access;
using nandtest::RegisterBench;
namespace reg = nandtest::reg;
namespace map = sim::map;

// The structure is zeroed first, so fields not set here reach the driver as 0 rather than as stack
// contents. Only width and poll delay vary between cases. The other values reappear as literals
// further down, in the expected debug text and as the 2112 (0x840) in SM_XFER, so a change here
// must be made there too.
NAND_API_PARMS Parms(u32 width, u32 busyPoll)
{
    NAND_API_PARMS p;
    std::memset(&p, 0, sizeof p);
    p.PageSize = 2112;
    p.NumAddrBytes = 5;
    p.DataWidth = width;
    p.WaitStates = 2;
    p.TwoByteReadCmd = 1;
    p.uSdelayBusyPoll = busyPoll;
    return p;
}

// Each row pairs an engine version and revision with the values the driver must derive from them.
// The config word follows the width alone: 0x2315 for 8 bits, 0x2415 for 16. The second-buffer
// offset also depends on the revision, for example 0x1000 on 0xF116 but 0x4000 on 0xF111 revision
// 6, both 8 bits wide.
TEST_F(RegisterBench, InitNandParametersConfiguresTheEngineByWidthAndRevision)
{
    struct Case {
        u16 version;
        u8 revision;
        u32 width;
        u32 busyPoll;
        // Offsets are in units of the data width, so a 16-bit row holds half the byte distance:
        // 0x2400 becomes 0x1200 for halfRam, and 0x800 on revision 3 is the 0x1000 bytes that the
        // page buffer test finds at width 8.
        u32 config, secondOffset, halfRam, dataMask;
        bool busyWaitWritten;
        const char* debug;
    } cases[] = {
        {0xF111, 6, 8, 50, 0x2315, 0x4000, 0x2400, 0xFF, true, "*m_SM_BUSYWAIT_REG = #2400(clks at 48Mhz)\n"},
        {0xF116, 0, 8, 50, 0x2315, 0x1000, 0x2400, 0xFF, true, "*m_SM_BUSYWAIT_REG = #2400(clks at 48Mhz)\n"},
        {0xF111, 3, 16, 0, 0x2415, 0x800, 0x1200, 0xFFFF, false, "NandAPI params: PageSize=2112\tNumAddrBytes=5"
                                                                 "\tTwoByteReadCmd=1\tWaitStates=2\n"},
        {0xF111, 4, 16, 0, 0x2415, 0x1000, 0x1200, 0xFFFF, false, "PageSize=2112"},
        {0xF111, 5, 8, 50, 0x2315, 0x4000, 0x2400, 0xFF, false,
         "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #50!!!!!\n"},
        {0xF112, 2, 8, 50, 0x2315, 0x1000, 0x2400, 0xFF, false,
         "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #50!!!!!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " rev " << int(c.revision) << " x" << std::dec
                                        << c.width);
        Reset();
        InitQuiet(c.version, c.revision);
        // Cleared after the initialisation, so that the search below sees text from
        // SM_InitNandParameters alone.
        sim::DebugClear();
        NAND_API_PARMS p = Parms(c.width, c.busyPoll);
        ASSERT_FALSE(Run([&] { api->SM_InitNandParameters(&p); }).raised);
        EXPECT_EQ(engine.Peek32(reg::SM_CONFIG), c.config);
        EXPECT_EQ(engine.Peek32(reg::SM_XFER), 2112u);
        EXPECT_EQ(api->m_SecondBufOffset, c.secondOffset);
        EXPECT_EQ(api->m_HalfPageRam, c.halfRam);
        EXPECT_EQ(api->m_DataMask, c.dataMask);
        EXPECT_EQ(api->m_DataWidth, c.width);
        // With a delay of 50 the row expects either one write to the register or the warning in
        // the debug text. The 16-bit rows pass 0 and expect no write.
        EXPECT_EQ(WritesTo(reg::SM_BUSYWAIT).size(), c.busyWaitWritten ? 1u : 0u);
        if (c.busyWaitWritten) {
            // The register counts clocks at 48 MHz, so a delay of 50 microseconds becomes 50 * 48
            // = 2400, the number in the debug text as well.
            EXPECT_EQ(engine.Peek32(reg::SM_BUSYWAIT), c.busyPoll * 48);
        }
        // A substring search, because the driver may print other lines around the expected one.
        EXPECT_NE(sim::DebugText().find(c.debug), std::string::npos) << sim::DebugText();
    }
}

// A width other than 8 or 16, here 12, must raise, and so must a register whose read-back differs
// from what was written. The expected messages speak of SM_COUNT_REG and m_SM_START_ADDR_REG where
// this test uses SM_CONFIG and SM_XFER; they are matched exactly, so keep them as the driver
// spells them.
TEST_F(RegisterBench, InitNandParametersRefusesWidthsAndRegistersThatDoNotHold)
{
    struct Case {
        u32 width;
        BusAddr stuck; // a register that reads back 0, or 0
        const char* message;
    } cases[] = {
        {12, 0, "unsupported data width"},
        {8, reg::SM_CONFIG, "SM_COUNT_REG verify fail"},
        {8, reg::SM_XFER, "m_SM_START_ADDR_REG verify fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Reset();
        InitQuiet(0xF111, 6);
        BusAddr stuck = c.stuck;
        // A read hook that returns true supplies the value itself; returning false leaves the read
        // to the simulated memory. The address is captured by value, so the hook does not depend
        // on the loop variable.
        engine.readHook = [stuck](BusAddr a, u32, u32* v) {
            if (a != stuck)
                return false;
            *v = 0;
            return true;
        };
        NAND_API_PARMS p = Parms(c.width, 0);
        sim::CallResult r = Run([&] { api->SM_InitNandParameters(&p); });
        EXPECT_EQ(r.error.code, 32u);
        EXPECT_EQ(r.error.message, c.message);
    }
}

TEST_F(RegisterBench, SetFPGADefaultsZeroesTheEngineAndChecksEveryRegister)
{
    InitQuiet(0xF111, 5);
    const BusAddr regs[] = {reg::SM_CONFIG,      reg::SM_XFER,         reg::SM_DATA_MASK,
                            reg::SM_SWITCH_MASK, reg::SM_SWITCH_MASK2, reg::SM_PIN_ROUTE};
    // A nonzero start value is what gives the zero check below its meaning: a register the driver
    // skipped would still show 0x1234.
    for (BusAddr a : regs)
        engine.Poke32(a, 0x1234);
    // Bit 14 must go while bit 2 stays, which shows that the mode register is modified in place
    // and not simply overwritten with zero.
    engine.Poke16(map::kMode, 0x4004);
    ASSERT_FALSE(Run([&] { api->SetFPGADefaults(); }).raised);
    for (BusAddr a : regs)
        EXPECT_EQ(engine.Peek32(a), 0u);
    EXPECT_EQ(WritesTo(reg::SM_XFER).size(), 3u); // twice here, once by the clear
    // Per-DUT chip enables are supported: the extra pins are switched off.
    EXPECT_EQ(engine.Peek16(map::kMode), 0x0004);

    // A register that keeps a bit is a reset failure.
    engine.readHook = [](BusAddr a, u32, u32* v) {
        if (a != reg::SM_PIN_ROUTE)
            return false;
        *v = 0x100;
        return true;
    };
    // The write itself succeeds here; it is the read-back of 0x100 that makes the driver raise, so
    // the check has to read the registers again after zeroing them.
    sim::CallResult r = Run([&] { api->SetFPGADefaults(); });
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, "SetFPGADefaults: Register reset fail");
}

// The first half fixes the order of accesses for a successful clear, the second half the error for
// each result that does not come back clean. The log is filtered to three registers, so unrelated
// accesses in between do not disturb the indices.
TEST_F(RegisterBench, ClearResetsTheStateMachineAcrossOneTimerTickAndChecksItsResults)
{
    InitQuiet(0xF111, 6);
    // The reset is held until the timer has moved, even across its wrap.
    timer = 0xFFFE;
    // A bit left over from earlier work. It must survive into the reset write, 0x20 | 0x10000 =
    // 0x10020, and be gone once the final 0 is written.
    engine.Poke32(reg::SM_CTRL, 0x20);
    ASSERT_FALSE(Run([&] { api->SM_Clear(); }).raised);
    std::vector<Access> seq;
    for (const Access& x : log) {
        if (x.addr == reg::SM_CTRL || x.addr == reg::SM_XFER || x.addr == map::kTCN1)
            seq.push_back(x);
    }
    ASSERT_GE(seq.size(), 6u);
    EXPECT_EQ(seq[0].kind, 'R');
    EXPECT_EQ(seq[1].kind, 'W');
    EXPECT_EQ(seq[1].value, 0x10020u);
    EXPECT_EQ(seq[2].addr, map::kTCN1);
    EXPECT_EQ(seq[3].addr, map::kTCN1);
    // A wait that compared with "greater than the start value" would miss this step, since 0 is
    // below 0xFFFF; the driver has to test for a changed value.
    EXPECT_EQ(seq[3].value, 0u); // 0xFFFF -> 0 counts as a tick
    EXPECT_EQ(seq[4].addr, reg::SM_CTRL);
    EXPECT_EQ(seq[4].value, 0u);
    EXPECT_EQ(seq[5].addr, reg::SM_XFER);

    struct Case {
        BusAddr a;
        u32 value;
        const char* message;
    } cases[] = {
        {reg::SM_CTRL, 0x1, "Clear: SM busy fail"},
        {reg::SM_CTRL, 0x100, "Clear: SM reset failed"},
        {reg::SM_COMP_Q, 0x2, "Clear: Compare result reset failed"},
        {reg::SM_BITERR, 0x10, "Clear: BitError result reset failed"},
    };
    // The first two rows feed the same register and differ only in the bit: 0x1 in the low byte
    // counts as busy, 0x100 above it as a failed reset. The hook answers all reads of that
    // register, including the first one in SM_Clear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        engine.readHook = [c](BusAddr a, u32, u32* v) {
            if (a != c.a)
                return false;
            *v = c.value;
            return true;
        };
        sim::CallResult r = Run([&] { api->SM_Clear(); });
        EXPECT_EQ(r.error.code, 32u);
        EXPECT_EQ(r.error.message, c.message);
    }
    engine.readHook = nullptr;
}

// The wait for a tick needs an upper bound of its own. With a constant timer the call must still
// return without an error and must still release the reset, leaving SM_CTRL at 0. Logging is off
// because the polling would otherwise fill the log.
TEST_F(RegisterBench, ClearDoesNotHangOnAStoppedTimer)
{
    InitQuiet(0xF111, 6);
    immr.readHook = nullptr; // the timer reads 0 for ever
    immr.logging = false;
    ASSERT_FALSE(Run([&] { api->SM_Clear(); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SM_CTRL), 0u);
}

TEST_F(RegisterBench, AddressCycleGivesEachDutItsByteUnderALE)
{
    InitQuiet(0x0008, 0);
    ASSERT_FALSE(Run([&] { api->InitPins(8, 6, 5, 178, 177); }).raised);
    // A value that is neither 0 nor 0xFFFF, so that restoring the old enable mask can be told
    // apart from clearing or leaving it.
    engine.Poke16(map::kAddrEnable, 0x0003);
    log.clear();
    const u16 bytes[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_FALSE(Run([&] { api->AddrWriteSet(bytes); }).raised);
    std::vector<std::string> got;
    for (const Access& x : log) {
        char t[48];
        // Each access becomes kind, width in bytes, offset from the engine base and value, so "W4
        // 0 40000" is a 32-bit write of 0x40000 at offset 0. Comparing whole strings pins down
        // order, width and the absence of extra accesses together.
        std::snprintf(t, sizeof t, "%c%u %X %X", x.kind, x.width, x.addr - map::kEngineBase, x.value);
        got.push_back(t);
    }
    const std::vector<std::string> expect = {
        "W2 18 11", "W2 1A 22", "W2 1C 33", "W2 1E 44",  // per-DUT address bytes
        "R2 12 3",  "W2 12 FFFF",                       // enable them for this cycle
        "R4 0 0",   "W4 0 40000",                       // ALE high
        "W2 30 0",                                      // the cycle on the gang port
        "R4 0 40000", "W4 0 0",                         // ALE low
        "W2 12 3",                                      // enable register back
        "W2 18 0",  "W2 1A 0",  "W2 1C 0",  "W2 1E 0",
    };
    EXPECT_EQ(got, expect);
}

// However the driver fetches its source, one gang-port write per element must come out, in buffer
// order. The three byte runs cover alignment and a remainder of 7 % 4 = 3 bytes; the word runs use
// an even and an odd count.
TEST_F(RegisterBench, CommandAndDataCyclesGoToTheGangPortInBufferOrder)
{
    InitQuiet(0x0008, 0);
    ASSERT_FALSE(Run([&] { api->InitPins(8, 6, 5, 178, 177); }).raised);
    // Aligned and whole words, misaligned, and a length that is not whole words.
    alignas(4) const u8 data[9] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    const struct {
        const u8* p;
        u32 n;
    } runs[] = {{data, 8}, {data + 1, 4}, {data, 7}};
    for (const auto& run : runs) {
        log.clear();
        ASSERT_FALSE(Run([&] { api->DataWriteBuff8(run.p, run.n); }).raised);
        std::vector<u32> expect(run.p, run.p + run.n);
        EXPECT_EQ(WritesTo(map::kGangPort), expect);
    }
    const u16 words[5] = {0x1234, 0xABCD, 0x0001, 0xFFFF, 0x8000};
    for (u32 n : {4u, 5u}) {
        log.clear();
        ASSERT_FALSE(Run([&] { api->DataWriteBuff16(words, n); }).raised);
        EXPECT_EQ(WritesTo(map::kGangPort), std::vector<u32>(words, words + n));
    }

    log.clear();
    ASSERT_FALSE(Run([&] {
        api->SetCLE(true);
        api->DataWriteBuff8(data, 1);
        api->SetCLE(false);
    }).raised);
    // CLE is bit 17 of the pin control register, next to ALE at bit 18 in the address cycle test.
    // Exactly two writes are allowed, so the data byte in between must leave the pins alone.
    EXPECT_EQ(WritesTo(map::kPinControl), (std::vector<u32>{0x20000, 0}));
}

TEST_F(RegisterBench, PlainCompareOrsTheMismatchesAndHandsOnDutBitsOnly)
{
    InitQuiet(0x0008, 0);
    // The gang port answers per read: DUT 2, nothing, a value with stray upper bits.
    std::vector<u32> answers = {0x2, 0x0, 0xF0 | 0x8};
    size_t next = 0;
    // Each read of the gang port takes the next answer, and reads beyond the list return 0, so a
    // surplus read adds no mismatch to the result; the sequence check below is what would expose
    // it.
    engine.readHook = [&](BusAddr a, u32, u32* v) {
        if (a != map::kGangPort)
            return false;
        *v = next < answers.size() ? answers[next++] : 0;
        return true;
    };
    const u8 data[3] = {0xAA, 0x55, 0x00};
    u16 fail = 0;
    ASSERT_FALSE(Run([&] { fail = api->DataCompareBuff8(data, 3); }).raised);
    // 0x2 | 0x0 | 0xF8 = 0xFA, of which the low four bits, one per DUT, remain: 0xA. A mismatch
    // seen early must not be lost when a later byte matches.
    EXPECT_EQ(fail, 0xA);
    // Every byte went to the compare register before its read cycle.
    std::vector<std::string> seq;
    for (const Access& x : log) {
        if (x.addr == map::kCompare || x.addr == map::kGangPort)
            seq.push_back(std::string(1, x.kind) + (x.addr == map::kCompare ? "C" : "G"));
    }
    EXPECT_EQ(seq, (std::vector<std::string>{"WC", "RG", "WC", "RG", "WC", "RG"}));
    EXPECT_EQ(WritesTo(map::kCompare), (std::vector<u32>{0xAA, 0x55, 0x00}));
}

// Runs one scenario on five engine variants: fill both page buffers and both address sets, then
// start each kind of operation. The variants differ in where the second buffer lies and in how
// SM_XFER selects it: 0x30000840 is the 2112-byte count with 0x3 in the top nibble, 0x60000840 the
// same count with 0x6.
TEST_F(RegisterBench, PageBuffersAndAddressSetsByGeneration)
{
    struct Case {
        u16 version;
        u8 revision;
        BusAddr second;   // where the second buffer's data lands
        u32 xferSecond;   // SM_XFER for a second-buffer start of 2112 bytes
        bool bramAddr;    // SM_BRAM_ADDR is written (stream FPGA)
    } cases[] = {
        {0xF111, 3, map::kPageRam0 + 0x1000, 0x30000840, false},
        {0xF111, 6, map::kPageRam1, 0x60000840, false},
        {0xF116, 0, map::kPageRam0 + 0x1000, 0x30000840, false},
        {0xF112, 2, map::kTlPageRam + 0x2400, 0x30000840, true},
        {0xF117, 0, map::kTlPageRam + 0x2400, 0x30000840, true},
    };
    u8 page[2112];
    // The pattern repeats after 256 bytes and neighbours differ by 7, so a copy shifted by one
    // byte shows up at every sample.
    for (u32 i = 0; i < sizeof page; ++i)
        page[i] = static_cast<u8>(i * 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " rev " << int(c.revision));
        Reset();
        InitQuiet(c.version, c.revision);
        NAND_API_PARMS p = Parms(8, 0);
        ASSERT_FALSE(Run([&] { api->SM_InitNandParameters(&p); }).raised);
        const BusAddr first = c.version == 0xF112 || c.version == 0xF117 ? map::kTlPageRam : map::kPageRam0;
        const u32 set0[5] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0x11121314};
        const u32 set1[5] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
        log.clear();
        ASSERT_FALSE(Run([&] {
            api->CopyData2BRAM(page, false, sizeof page);
            // Starting one byte later gives the second buffer contents different from the first,
            // and also an unaligned source with a length of 2111, which is not a whole number of
            // words.
            api->CopyData2BRAM(page + 1, true, sizeof page - 1);
            api->SM_SetNandAddr(set0, false);
            api->SM_SetNandAddr(set1, true);
        }).raised);
        // Steps of 211 end at 2110, the last byte of the shorter second copy; page[i + 1] then
        // reads index 2111 and stays within the array.
        for (u32 i = 0; i < sizeof page; i += 211) {
            EXPECT_EQ(engine.Peek8(first + i), page[i]) << i;
            EXPECT_EQ(engine.Peek8(c.second + i), page[i + 1]) << i;
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(engine.Peek32(map::kAddrRam + 4 * i), set0[i]);
            // The second address set starts 32 bytes after the first, although five 32-bit entries
            // take up only 20.
            EXPECT_EQ(engine.Peek32(map::kAddrRam + 32 + 4 * i), set1[i]);
        }

        // Starts: transfer register, stream start address, then the start bit.
        struct Start {
            bool prog, second, form;
            u32 bit;
        } starts[] = {
            {true, false, true, 0x100}, {true, true, true, 0x100}, {false, true, true, 0x200}, {false, false, false, 0x400}};
        for (const Start& s : starts) {
            // Cleared before each start, so the bit compared below belongs to this start and not
            // to the one before.
            engine.Poke32(reg::SM_CTRL, 0);
            log.clear();
            ASSERT_FALSE(Run([&] {
                if (s.prog)
                    api->SM_DataWriteBuff8(2112, s.second);
                else
                    EXPECT_EQ(api->SM_DataCompareBuff8(2112, s.second, s.form), 0u);
            }).raised);
            EXPECT_EQ(WritesTo(reg::SM_XFER), std::vector<u32>{s.second ? c.xferSecond : 0x840u});
            if (c.bramAddr) {
                EXPECT_EQ(WritesTo(reg::SM_BRAM_ADDR), std::vector<u32>{s.second ? 0x2400u : 0u});
            } else {
                EXPECT_TRUE(WritesTo(reg::SM_BRAM_ADDR).empty());
            }
            EXPECT_EQ(engine.Peek32(reg::SM_CTRL), s.bit);
            // An ASSERT, because back() on an empty log would be undefined.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().addr, reg::SM_CTRL); // the start comes last
        }
    }
}

// The lengths cover each remainder modulo 4 and, with 3, a copy shorter than one word. The RAM is
// written in whole words, so the driver has to build the last one from the remaining bytes without
// reading beyond the source.
TEST_F(RegisterBench, PageCopyStopsAtTheEndOfTheCallersBuffer)
{
    InitQuiet(0xF111, 6);
    for (u32 n : {2112u, 2113u, 2114u, 2115u, 3u}) {
        SCOPED_TRACE(n);
        nandtest::GuardedBuffer buf(n);
        ASSERT_NE(buf.data(), nullptr);
        for (u32 i = 0; i < n; ++i)
            buf.data()[i] = static_cast<u8>(0x30 + i);
        // Clears past the end of the copy, since the previous length left data there. Zero differs
        // from the 0xFF filler, and n + 8 reaches beyond the rounded end, so the byte just after
        // it can be checked too.
        for (u32 i = 0; i < n + 8; ++i)
            engine.Poke8(map::kPageRam1 + i, 0x00);
        log.clear();
        ASSERT_FALSE(Run([&] { api->CopyData2BRAM(buf.data(), true, n); }).raised);
        for (u32 i = 0; i < n; ++i)
            ASSERT_EQ(engine.Peek8(map::kPageRam1 + i), static_cast<u8>(0x30 + i)) << i;
        // The tail's word is completed as erased flash; nothing beyond it is written.
        const u32 end = (n + 3) & ~3u;
        for (u32 i = n; i < end; ++i)
            EXPECT_EQ(engine.Peek8(map::kPageRam1 + i), 0xFF) << i;
        EXPECT_EQ(engine.Peek8(map::kPageRam1 + end), 0x00);
        // Whole words reach the RAM.
        u32 bytes = 0;
        // The Peek calls above leave no entries, so the log holds the driver's own accesses. Their
        // widths must add up to the rounded length exactly, which rules out writing a word twice.
        for (const Access& x : log) {
            EXPECT_EQ(x.kind, 'I');
            EXPECT_EQ(x.width % 4, 0u);
            bytes += x.width;
        }
        EXPECT_EQ(bytes, end);
    }
}

// The low byte of SM_CTRL decides the outcome. Zero means finished; a high nibble alone names the
// DUTs that timed out; a bit in the low nibble fails everything with 0xFF. For DUT time-outs the
// mask appears in both nibbles, joined by the compare bits: 0x80 with compare 0x1 gives 0x80 | 0x8
// | 0x1 = 0x89.
TEST_F(RegisterBench, ResultsWaitForTheStateMachineAndReportTimeoutsAsFailingDuts)
{
    struct Case {
        bool verify;
        u32 ctrl;   // what SM_CTRL reads for ever
        u32 compQ;
        u8 result;
        const char* debug; // null: none
        bool reset;
    } cases[] = {
        {false, 0x00, 0x0, 0x00, nullptr, false},
        {false, 0x20000, 0x0, 0x00, nullptr, false}, // only the low byte counts
        {false, 0x01, 0x0, 0xFF, "ProgData_GetResult: SM timeout\n", true},
        {false, 0x50, 0x0, 0x55, "ProgData_GetResult: DUT timeout, mask 0x5\n", true},
        {false, 0x02, 0x0, 0xFF, "ProgData_GetResult: unexpected failure \n", true},
        {true, 0x00, 0x6, 0x06, nullptr, false},
        {true, 0x00, 0x36, 0x06, nullptr, false}, // only DUT bits of the compare result
        {true, 0x80, 0x1, 0x89, "VerData_GetResult: DUT timeout, mask 0x8\n", true},
        {true, 0x01, 0x0, 0xFF, "VerData_GetResult: SM timeout\n", true},
        {true, 0x04, 0x0, 0xFF, "VerData_GetResult: unexpected failure \n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "verify " << c.verify << std::hex << " ctrl 0x" << c.ctrl);
        Reset();
        InitQuiet(0xF111, 6);
        // The time-out rows poll up to a million times, too much to keep in the log; the hook
        // counts the reads instead.
        engine.logging = false;
        u32 ctrlReads = 0;
        std::vector<u32> ctrlWrites;
        engine.readHook = [&](BusAddr a, u32, u32* v) {
            if (a == reg::SM_CTRL) {
                ++ctrlReads;
                *v = c.ctrl;
                return true;
            }
            if (a == reg::SM_COMP_Q) {
                *v = c.compQ;
                return true;
            }
            return false;
        };
        sim::DebugClear();
        u8 result = 0;
        ASSERT_FALSE(Run([&] { result = c.verify ? api->SM_VerData_GetResult() : api->SM_ProgData_GetResult(); }).raised);
        EXPECT_EQ(result, c.result);
        const u32 polls = c.verify ? 100001 : 1000001;
        // A finished machine is read once. Otherwise the full poll count applies, 100001 for
        // verify and 1000001 for program, plus two reads made by the reset that follows. Changing
        // a poll limit in the driver changes these numbers.
        EXPECT_EQ(ctrlReads, (c.ctrl & 0xFF) ? polls + (c.reset ? 2 : 0) : 1u);
        if (c.debug) {
            EXPECT_EQ(sim::DebugText(), c.debug);
        } else {
            EXPECT_EQ(sim::DebugText(), "");
        }
        // After a time-out the machine is reset: bit 16 set, then cleared.
        EXPECT_EQ(engine.Peek32(reg::SM_CTRL) & 0x10000, 0u);
    }
}

TEST_F(RegisterBench, InvalidCompareResultIsAnError)
{
    InitQuiet(0xF111, 6);
    // Bits above the low byte make the result invalid, whereas the 0x36 in the table above is
    // merely masked to 0x6. The raw value is printed before the error is raised, so it is not
    // lost.
    engine.Poke32(reg::SM_COMP_Q, 0x100);
    sim::DebugClear();
    sim::CallResult r = Run([&] { api->SM_VerData_GetResult(); });
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, "VerData_GetResult: invalid SM_COMP_Q_REG");
    EXPECT_EQ(sim::DebugText(), "VerData_GetResult: SM_COMP_Q_REG return 0x100\n");
}

TEST_F(RegisterBench, SwitchMasksHandThePinsToTheEngineAndBack)
{
    InitQuiet(0xF112, 2);
    NAND_API_PARMS p = Parms(8, 0);
    ASSERT_FALSE(Run([&] {
        api->InitPins(8, 6, 5, 188, 189);
        api->SM_InitNandParameters(&p);
    }).raised);
    // Starts with a different setting in the top two bits, 01, so the expected 10 (0x80000000)
    // proves that the field is replaced and not merely ORed, which would give 0xC0000000.
    engine.Poke32(reg::SD_CTRL, 0x40000000);
    ASSERT_FALSE(Run([&] { api->SM_SetSwitchMask(2, 1); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SM_DATA_MASK), 0xFFu);
    EXPECT_EQ(engine.Peek32(reg::SM_SWITCH_MASK), 0x30000000u);
    EXPECT_EQ(engine.Peek32(reg::SM_SWITCH_MASK2), 3u);
    EXPECT_EQ(engine.Peek32(reg::SM_CTRL) & 0x20000, 0x20000u);
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0x80000000u);
    ASSERT_FALSE(Run([&] { api->SM_ResetSwitchMask(); }).raised);
    for (BusAddr a : {reg::SM_DATA_MASK, reg::SM_SWITCH_MASK, reg::SM_SWITCH_MASK2})
        EXPECT_EQ(engine.Peek32(a), 0u);
    EXPECT_EQ(engine.Peek32(reg::SM_CTRL) & 0x20000, 0u);
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0u);

    ASSERT_FALSE(Run([&] { api->SM_SetInterleavedVerify(true); }).raised);
    // Interleaved verify is bit 5 of the config word: 0x2315 | 0x20 = 0x2335. Switching it off
    // must bring back the 8-bit value that SM_InitNandParameters wrote, so that call has to come
    // first.
    EXPECT_EQ(engine.Peek32(reg::SM_CONFIG), 0x2335u);
    ASSERT_FALSE(Run([&] { api->SM_SetInterleavedVerify(false); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SM_CONFIG), 0x2315u);

    // The two selectors refuse different values: 1 is an error for the RAM multiplexer but is not
    // among the refused inputs of TL_DataInputSel below.
    for (int bad : {1, 3, -1}) {
        sim::CallResult r = Run([&] { api->TL_SetBRAM_Mux(bad); });
        EXPECT_EQ(r.error.code, 32u);
        EXPECT_EQ(r.error.message, "assert failed: false");
    }
    for (int bad : {2, 3, -1}) {
        sim::CallResult r = Run([&] { api->TL_DataInputSel(bad); });
        EXPECT_EQ(r.error.code, 32u);
        EXPECT_EQ(r.error.message, "assert failed: false");
    }
}

// Addresses wrap at 0x4800, so 0x4804 becomes 4. At width 16 the count and the RAM address are in
// words while the stream counters stay in bytes: 0x4808 wraps to 8 and is written as 4, and 1056
// words give a stream count of 2112. The second buffer adds 0x20000000 to SM_XFER here.
TEST_F(RegisterBench, StreamPageStartsTakeTheirRamAddressModuloThePageRam)
{
    struct Case {
        u32 width;
        AlgorithmTypes::DEV_OP_E op;
        u32 count, bram;
        bool form, setCount, second;
        u32 xfer, bramReg, ctrl, sdCount; // sdCount 0: not written
    } cases[] = {
        {8, AlgorithmTypes::DEV_OP_PROGRAM, 2112, 0x4804, true, true, false, 2112, 4, 0x100, 2112},
        {8, AlgorithmTypes::DEV_OP_VERIFY, 2048, 0x2400, true, false, true, 0x20000800, 0x2400, 0x200, 0},
        {8, AlgorithmTypes::DEV_OP_BLANKCHECK, 2112, 0, false, false, false, 2112, 0, 0x400, 0},
        {8, AlgorithmTypes::DEV_OP_READ, 2112, 0, true, false, false, 2112, 0, 0, 0},
        {16, AlgorithmTypes::DEV_OP_PROGRAM, 1056, 0x4808, true, true, true, 0x20000420, 4, 0x100, 2112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " bram 0x" << std::hex << c.bram);
        Reset();
        InitQuiet(0xF117, 3);
        NAND_API_PARMS p = Parms(c.width, 0);
        ASSERT_FALSE(Run([&] { api->SM_InitNandParameters(&p); }).raised);
        engine.Poke32(reg::SM_CTRL, 0);
        log.clear();
        ASSERT_FALSE(Run([&] { api->TL_StartOp(c.op, c.count, c.bram, c.form, c.setCount, c.second); }).raised);
        EXPECT_EQ(engine.Peek32(reg::SM_XFER), c.xfer);
        EXPECT_EQ(engine.Peek32(reg::SM_BRAM_ADDR), c.bramReg);
        EXPECT_EQ(engine.Peek32(reg::SM_CTRL), c.ctrl);
        EXPECT_EQ(WritesTo(reg::SD_COUNT_A), c.sdCount ? std::vector<u32>{c.sdCount} : std::vector<u32>{});
        EXPECT_EQ(WritesTo(reg::SD_COUNT_B), c.sdCount ? std::vector<u32>{c.sdCount} : std::vector<u32>{});
    }
    // Bit 0 marks a running state machine; a start must then raise instead of overwriting the
    // operation in progress.
    engine.Poke32(reg::SM_CTRL, 1);
    sim::CallResult r = Run([&] { api->TL_StartOp(AlgorithmTypes::DEV_OP_PROGRAM, 2112, 0, true, true, false); });
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, "TL_StartOp: SM is busy!");
}

// The steps build on each other's register value, so their order matters. The page count is stored
// less one in bits 24 to 27: 16 pages give 0x0F000000 and one page gives 0. Each expected value
// also shows that the other fields keep their contents, such as 0x80000000 through all steps up to
// the reset.
TEST_F(RegisterBench, StreamControlRegisterFields)
{
    InitQuiet(0xF117, 3);
    engine.Poke32(reg::SD_CTRL, 0x80004000);
    ASSERT_FALSE(Run([&] { api->SD_MassStorageLoad(16); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0x8F024000u);
    ASSERT_FALSE(Run([&] { api->SD_MassStorageSetNumPages(1); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0x80024000u);
    ASSERT_FALSE(Run([&] { api->SD_MassStorageLoad(false); }).raised);
    // Takes out 0x4000 and leaves the rest, after which the buffer query below answers false.
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0x80020000u);
    ASSERT_FALSE(Run([&] { api->TL_MassStorageSetAddrWrapMode(1); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0x80820000u);
    bool half = true;
    ASSERT_FALSE(Run([&] { half = api->TL_MassStorageGetCurrentBRAMBuffer(); }).raised);
    EXPECT_FALSE(half);
    ASSERT_FALSE(Run([&] { api->SD_MassStorageLoad(true); }).raised);
    ASSERT_FALSE(Run([&] { half = api->TL_MassStorageGetCurrentBRAMBuffer(); }).raised);
    EXPECT_TRUE(half);
    ASSERT_FALSE(Run([&] { api->TL_Reset(); }).raised);
    EXPECT_EQ(engine.Peek32(reg::SD_CTRL), 0x0F024000u); // wrap off, mux off, 16 pages

    // 0x400 is the busy flag. Loading while it is set raises 553, and without a message, unlike
    // the errors of code 32 in the other tests.
    engine.Poke32(reg::SD_CTRL, 0x400);
    sim::CallResult r = Run([&] { api->SD_MassStorageLoad(4); });
    EXPECT_EQ(r.error.code, 553u);
    EXPECT_FALSE(r.error.hasMessage);
}

// Busy (0x400) is polled, while 0x800, 0x1000 and 0x2000 are errors once busy has gone; 0x4000 is
// no error. The row with 750001 busy reads marks the limit: the next read is the last one allowed
// and still succeeds.
TEST_F(RegisterBench, StreamWaitGivesUpAfterItsPollsAndReportsErrorFlags)
{
    InitQuiet(0xF117, 3);
    engine.logging = false;
    struct Case {
        u32 value;
        u32 busyReads; // reads that see busy before the value
        bool error;
    } cases[] = {
        {0x0, 0, false}, {0x0, 750001, false}, {0x400, ~0u, true}, {0x800, 3, true}, {0x1000, 0, true},
        {0x2000, 0, true}, {0x4000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << std::dec << " after " << c.busyReads);
        u32 reads = 0;
        engine.readHook = [&](BusAddr a, u32, u32* v) {
            if (a != reg::SD_CTRL)
                return false;
            *v = reads++ < c.busyReads ? 0x400 : c.value;
            return true;
        };
        sim::CallResult r = Run([&] { api->SD_MassStorageWaitDone(); });
        EXPECT_EQ(r.raised, c.error);
        if (c.error) {
            EXPECT_EQ(r.error.code, 553u);
        }
        // The row that stays busy needs its own number, because ~0u + 1 would wrap to 0.
        EXPECT_EQ(reads, c.busyReads == ~0u ? 750002u : c.busyReads + 1);
    }
}

TEST_F(RegisterBench, StreamRamAddressIsWrittenDoubledAndWatched)
{
    InitQuiet(0xF117, 3);
    ASSERT_FALSE(Run([&] { api->TL_MassStorageSetBRAMAddr(0x2000); }).raised);
    EXPECT_EQ(WritesTo(reg::SD_BRAM_ADDR), std::vector<u32>{0x4000});
    // One write followed by 10000 read-backs. SD_CTRL is read once before the write and ten more
    // times while the address is watched.
    EXPECT_EQ(AccessesTo(reg::SD_BRAM_ADDR).size(), 10001u);
    EXPECT_EQ(AccessesTo(reg::SD_CTRL).size(), 11u);

    struct Case {
        BusAddr a;
        u32 from; // the read index from which the register shows the value
        u32 value;
        const char* message;
    } cases[] = {
        {reg::SD_CTRL, 0, 0x400, "SM_BUSY\n"},
        {reg::SD_CTRL, 4, 0x400, "SM_BUSY: i=003\n"},
        {reg::SD_BRAM_ADDR, 7, 0x4010, "i=007\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        u32 reads = 0;
        engine.readHook = [&](BusAddr a, u32, u32* v) {
            // The index advances only for the register under test, because the address comparison
            // comes first. For SD_CTRL, read 0 is the check before the write, so a busy flag from
            // read 4 on is reported as i=003; the address register has no such earlier read, and
            // read 7 is i=007.
            if (a != c.a || reads++ < c.from)
                return false;
            *v = c.value;
            return true;
        };
        sim::CallResult r = Run([&] { api->TL_MassStorageSetBRAMAddr(0x2000); });
        EXPECT_EQ(r.error.code, 553u);
        EXPECT_EQ(r.error.message, c.message);
    }
    // The low three bits of the read-back do not count.
    engine.readHook = [](BusAddr a, u32, u32* v) {
        if (a != reg::SD_BRAM_ADDR)
            return false;
        *v = 0x4007;
        return true;
    };
    EXPECT_FALSE(Run([&] { api->TL_MassStorageSetBRAMAddr(0x2000); }).raised);
}

TEST_F(RegisterBench, StreamRamCopyWrapsAtTheEndOfThePageRam)
{
    InitQuiet(0xF117, 3);
    // Mixing in the high byte makes the 256-byte blocks differ, so data taken from the wrong block
    // does not pass by chance.
    for (u32 i = 0; i < 0x4800; ++i)
        engine.Poke8(map::kStorageWindow + i, static_cast<u8>(i ^ (i >> 8)));
    u8 out[24];
    std::memset(out, 0xEE, sizeof out);
    // The address lies one full RAM length too high and reduces to 0x47F8, eight bytes before the
    // end. The first eight bytes therefore come from the top of the RAM and the other eight from
    // offset 0.
    ASSERT_FALSE(Run([&] { api->TL_CopyBRAMBuffer(out, 16, 0x47F8 + 0x4800, true); }).raised);
    for (u32 i = 0; i < 16; ++i) {
        const u32 a = (0x47F8 + i) % 0x4800;
        EXPECT_EQ(out[i], static_cast<u8>(a ^ (a >> 8))) << i;
    }
    // The 0xEE filler just behind the 16 requested bytes must be untouched.
    EXPECT_EQ(out[16], 0xEE);
    EXPECT_EQ(WritesTo(reg::SD_COUNT_A), std::vector<u32>{16});
    EXPECT_EQ(WritesTo(reg::SD_COUNT_B), std::vector<u32>{16});

    // Length and address must both be multiples of four; each call breaks one of the two rules, so
    // the message shows which check fired.
    sim::CallResult r = Run([&] { api->TL_CopyBRAMBuffer(out, 6, 0, false); });
    EXPECT_EQ(r.error.message, "assert failed: (nBytes%4)==0");
    r = Run([&] { api->TL_CopyBRAMBuffer(out, 8, 2, false); });
    EXPECT_EQ(r.error.message, "assert failed: (byte_addr%4)==0");
}

} // namespace
