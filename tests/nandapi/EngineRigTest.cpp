// The driver on the simulated programmer: page programs and compares through the engine on
// four chips, bit errors per DUT, the gang cycles the chips see, time-outs and the stream.
#include "RigBench.h"

#include "core/BoardMap.h"
#include "platform/bus.h"

#include "GuardedBuffer.h"

#include <vector>

namespace {

using nandtest::RigBench;
namespace map = sim::map;
using sim::nand::kPageBytes;

// Fills a page from a linear congruential generator started by the seed, taking bits 16 to 23 of
// the state as the next byte. The arithmetic wraps in u32, so a seed gives the same page on each
// run and a failing test can be repeated.
std::vector<u8> PageData(u32 seed)
{
    std::vector<u8> p(kPageBytes);
    u32 x = seed * 2654435761u + 1;
    for (u8& b : p) {
        x = x * 1103515245u + 12345u;
        b = static_cast<u8>(x >> 16);
    }
    return p;
}

// Reads the page straight from the simulated chip, not through the driver, so a fault in the
// driver's own read path cannot hide a wrong page.
std::vector<u8> Peek(sim::NandChip& chip, u32 row)
{
    std::vector<u8> p(kPageBytes);
    chip.PeekPage(row, p.data());
    return p;
}

// Gives the four DUTs different rows that cannot collide while page is below 192: page 5 is row
// 645 on DUT 1 and 837, 1029 and 1221 on the others. One row sent to all four would be noticed.
// The rows start at 640, so the second row address byte is needed too.
u32 RowOf(int dut, u32 page) { return (10 + 3 * dut) * 64 + page; }

class EngineRig : public RigBench {
protected:
    void Rows(u32 page, u32 rows[4])
    {
        for (int d = 0; d < 4; ++d)
            rows[d] = RowOf(d, page);
    }

    // One engine page program or compare from a buffer, waited for.
    u8 PageOp(bool program, const std::vector<u8>& data, u32 page, bool second)
    {
        u32 rows[4], set[5];
        Rows(page, rows);
        nandtest::AddressSet(rows, set);
        const u32 n = static_cast<u32>(data.size());
        // 0xEE is neither 0 nor a result the tests expect, so a call that ends before the result
        // is stored also fails the caller's comparison.
        u8 result = 0xEE;
        // Order matters: the page goes into the buffer chosen by second and the rows are set for
        // that same buffer before the operation starts, because the start call itself names just a
        // length and a buffer.
        sim::CallResult r = Run([&] {
            api->SM_SetSwitchMask(2, 1);
            api->CopyData2BRAM(data.data(), second, n);
            api->SM_SetNandAddr(set, second);
            if (program) {
                api->SM_DataWriteBuff8(n, second);
                result = api->SM_ProgData_GetResult();
            } else {
                api->SM_DataCompareBuff8(n, second, true);
                result = api->SM_VerData_GetResult();
            }
            api->SM_ResetSwitchMask();
        });
        // An ASSERT_ macro returns without a value and so cannot be used in a function that
        // returns u8. The error is reported here and the caller goes on.
        EXPECT_FALSE(r.raised) << r.error.text;
        return result;
    }
    u8 Program(const std::vector<u8>& data, u32 page, bool second) { return PageOp(true, data, page, second); }
    u8 Compare(const std::vector<u8>& data, u32 page, bool second) { return PageOp(false, data, page, second); }
};

struct Generation {
    u16 version;
    u8 revision;
};

const Generation kEngines[] = {{0xF111, 6}, {0xF111, 3}, {0xF116, 0}, {0xF117, 1}, {0xF112, 2}};

TEST_F(EngineRig, PagesProgramAndCompareOnFourChipsWithEachDutsOwnRow)
{
    for (const Generation& g : kEngines) {
        SCOPED_TRACE(testing::Message() << std::hex << g.version << " rev " << int(g.revision));
        Ready(g.version, g.revision);
        const std::vector<u8> a = PageData(1), b = PageData(2);
        // The two buffers in turn, as the algorithm alternates them.
        EXPECT_EQ(Program(a, 5, false), 0);
        EXPECT_EQ(Program(b, 6, true), 0);
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(Peek(rig->Chip(d), RowOf(d, 5)), a) << "DUT " << d + 1;
            EXPECT_EQ(Peek(rig->Chip(d), RowOf(d, 6)), b) << "DUT " << d + 1;
            // Each DUT was addressed at its own row.
            char line[48];
            // For DUT 1 the expected line is "EP r=0x285 c=0 n=2112", since row 645 is 0x285. The
            // mask 1 << d selects that DUT's view of the cycles.
            std::snprintf(line, sizeof line, "EP r=0x%X c=0 n=2112\n", RowOf(d, 5));
            EXPECT_NE(rig->CycleText(0, static_cast<u8>(1 << d)).find(line), std::string::npos) << "DUT " << d + 1;
        }
        // The compares use the opposite buffers from the programs. PageOp copies the data in again
        // each time, so the outcome must not depend on what a buffer held before.
        EXPECT_EQ(Compare(a, 5, true), 0);
        EXPECT_EQ(Compare(b, 6, false), 0);

        // A page that differs on DUT 3 only.
        std::vector<u8> bad = a;
        // Byte 700 lies in the main area and byte 2100 in the spare area behind the first 2048
        // bytes.
        bad[700] ^= 0x81;
        bad[2100] ^= 0x10;
        rig->Chip(2).PokePage(RowOf(2, 5), bad.data());
        // Chip index 2 is DUT 3, which is bit 2 of the result, hence 0x4. Both buffers must give
        // the same mask.
        EXPECT_EQ(Compare(a, 5, false), 0x4);
        EXPECT_EQ(Compare(a, 5, true), 0x4);
        // Page 6 still matches on all four chips, so the mismatch just reported must not carry
        // over into the next result.
        EXPECT_EQ(Compare(b, 6, false), 0);
        // GoogleTest evaluates the streamed message just when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(Board().Violations().empty()) << Board().Violations().front();
    }
}

TEST_F(EngineRig, BitErrorsOfTheLastCompareAreCountedPerDutAndSector)
{
    struct Case {
        u16 version;
        u8 revision;
        u32 structure;
    } cases[] = {{0xF116, 0, 1}, {0xF117, 1, 1}, {0xF116, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << std::dec << " structure " << c.structure);
        // The sector limit and structure are host settings, so they are handed to Ready with the
        // version instead of being changed on a running driver.
        Ready(c.version, c.revision, [&] {
            Host().SetValue("Error bits allowed per sector", 2);
            Host().SetValue("sector structure for error bits", c.structure);
        });
        const std::vector<u8> a = PageData(3);
        ASSERT_EQ(Program(a, 9, false), 0);
        // DUT 2: 3 bits in main sector 1 and one in the spare area; DUT 4: one bit in sector 3.
        std::vector<u8> two = a, four = a;
        // 0x07 flips three bits at byte 600, which is in sector 1 for both 512-byte and 528-byte
        // sectors. Byte 2060 is spare byte 12: row 0 when the spare area is split by 16, but row 3
        // when sectors are 528 bytes long, as 2060 / 528 is 3.
        two[600] ^= 0x07;
        two[2060] ^= 0x40;
        four[1600] ^= 0x01;
        rig->Chip(1).PokePage(RowOf(1, 9), two.data());
        rig->Chip(3).PokePage(RowOf(3, 9), four.data());
        // DUTs 2 and 4 differ, so bits 1 and 3 are set: 0x2 + 0x8 = 0xA. The allowed two bits per
        // sector do not turn DUT 4's single error into a pass here.
        EXPECT_EQ(Compare(a, 9, false), 0xA);

        // Rows are sectors and columns are DUTs. The array starts at zero because all 16 rows are
        // summed below, including those that the page has no sector for.
        u8 counts[16][4];
        std::memset(counts, 0, sizeof counts);
        u32 summary = 0;
        ASSERT_FALSE(Run([&] { summary = api->GetBitErrStatus(counts, 2048, 64); }).raised);
        EXPECT_EQ(summary, 0x01000400u); // byte n: the bits of DUT n+1
        // The totals over all rows catch a bit that is booked twice or in a row not checked by
        // name. They must agree with the summary: 3 + 1 = 4 for DUT 2 and 1 for DUT 4.
        int total[4] = {0, 0, 0, 0};
        for (int r = 0; r < 16; ++r)
            for (int d = 0; d < 4; ++d)
                total[d] += counts[r][d];
        EXPECT_EQ(total[0], 0);
        EXPECT_EQ(total[1], 4);
        EXPECT_EQ(total[2], 0);
        EXPECT_EQ(total[3], 1);
        // The structure changes just where the spare error is booked: with 1 it goes to row 0,
        // with 0 it falls into the last 528-byte sector, row 3. The two main-area errors stay in
        // rows 1 and 3.
        if (c.structure == 1) {
            EXPECT_EQ(counts[1][1], 3);  // bytes 512..1023
            EXPECT_EQ(counts[0][1], 1);  // spare bytes 0..15 share row 0
            EXPECT_EQ(counts[3][3], 1);
        } else {
            EXPECT_EQ(counts[1][1], 3);  // 528..1055
            EXPECT_EQ(counts[3][1], 1);  // 1584..2111
            EXPECT_EQ(counts[3][3], 1);
        }
    }
}

TEST_F(EngineRig, WithoutRecordsTheSummaryHoldsFourBitsPerDut)
{
    Ready(0xF111, 6);
    const std::vector<u8> a = PageData(4);
    ASSERT_EQ(Program(a, 1, true), 0);
    std::vector<u8> one = a;
    // 0x03 flips two bits on DUT 1, whose count sits in the lowest four bits of the summary, so
    // 0x2 is expected. With the byte layout of the test above, DUT 2 would start at bit 8 instead
    // of bit 4.
    one[5] ^= 0x03;
    rig->Chip(0).PokePage(RowOf(0, 1), one.data());
    EXPECT_EQ(Compare(a, 1, true), 0x1);
    u8 counts[16][4];
    std::memset(counts, 0, sizeof counts);
    u32 summary = 0;
    ASSERT_FALSE(Run([&] { summary = api->GetBitErrStatus(counts, 2048, 64); }).raised);
    EXPECT_EQ(summary, 0x2u);
    EXPECT_EQ(counts[0][0], 0); // no record area: nothing booked
}

TEST_F(EngineRig, StuckChipsAreReportedAsTimedOutDutsAndTheEngineRecovers)
{
    Ready(0xF111, 6);
    // Chips 0 and 2 each get a busy fault for one program operation, so DUTs 1 and 3 time out
    // while the other two finish normally.
    rig->Chip(0).AddFault(sim::FaultRule::StuckBusy(sim::ChipOp_E::PROGRAM).Times(1));
    rig->Chip(2).AddFault(sim::FaultRule::StuckBusy(sim::ChipOp_E::PROGRAM).Times(1));
    const std::vector<u8> a = PageData(5);
    sim::DebugClear();
    // The DUT mask 0x5 appears in both halves of the result, 0x55. The debug text is cleared just
    // before, so the time-out line found next must come from this program.
    EXPECT_EQ(Program(a, 2, false), 0x55);
    EXPECT_NE(sim::DebugText().find("ProgData_GetResult: DUT timeout, mask 0x5\n"), std::string::npos);
    // Once the chips are reset, the next page goes through on every DUT.
    ASSERT_FALSE(Run([&] {
        // With CLE high the byte is latched as a command, and 0xFF is the NAND reset command. CLE
        // has to go low again before address or data cycles follow.
        api->SetCLE(true);
        const u8 reset = 0xFF;
        api->DataWriteBuff8(&reset, 1);
        api->SetCLE(false);
    }).raised);
    EXPECT_EQ(Program(a, 3, true), 0);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(Peek(rig->Chip(d), RowOf(d, 3)), a) << d;

    // A compare result the engine cannot give is refused.
    Board().Faults().compQExtra = 0x100;
    u32 rows[4], set[5];
    Rows(3, rows);
    nandtest::AddressSet(rows, set);
    // The steps are written out because PageOp expects no error and would not hand the error back.
    // Page 3 holds the same data on all four chips, so the refusal comes from the extra bit 0x100
    // and not from a mismatch.
    sim::CallResult r = Run([&] {
        api->SM_SetSwitchMask(2, 1);
        api->SM_SetNandAddr(set, false);
        api->CopyData2BRAM(a.data(), false, kPageBytes);
        api->SM_DataCompareBuff8(kPageBytes, false, true);
        api->SM_VerData_GetResult();
    });
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, "VerData_GetResult: invalid SM_COMP_Q_REG");
    Board().Faults().compQExtra = 0;
}

TEST_F(EngineRig, APageThatEndsTheImageIsProgrammedWithoutReadingPastIt)
{
    Ready(0xF111, 6);
    const u32 n = kPageBytes - 3; // a page whose last word is short
    // The buffer ends at inaccessible memory. Its 2109 bytes are 527 whole words and one byte, so
    // fetching the last word whole would read three bytes too many and fault.
    nandtest::GuardedBuffer buf(n);
    ASSERT_NE(buf.data(), nullptr);
    const std::vector<u8> a = PageData(6);
    std::memcpy(buf.data(), a.data(), n);
    u32 rows[4], set[5];
    Rows(7, rows);
    nandtest::AddressSet(rows, set);
    u8 result = 0xEE;
    ASSERT_FALSE(Run([&] {
        api->SM_SetSwitchMask(2, 1);
        api->CopyData2BRAM(buf.data(), true, n);
        api->SM_SetNandAddr(set, true);
        api->SM_DataWriteBuff8(n, true);
        result = api->SM_ProgData_GetResult();
    }).raised);
    EXPECT_EQ(result, 0);
    // The three bytes that were not supplied must stay erased, 0xFF, on the chips. Leftovers from
    // the page buffer would show up here.
    std::vector<u8> expect(a.begin(), a.begin() + n);
    expect.resize(kPageBytes, 0xFF);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(Peek(rig->Chip(d), RowOf(d, 7)), expect) << d;
}

// The gang cycles: a page read set-up with each DUT's own row, then compare reads.
class GangRig : public RigBench {
protected:
    // Sends one command cycle to the DUTs. CLE is lowered again at once, so the cycles after it
    // are not taken as commands.
    void Command(u8 c)
    {
        api->SetCLE(true);
        api->DataWriteBuff8(&c, 1);
        api->SetCLE(false);
    }
    // Column 0, then each DUT's own row.
    void Address(const u32 rows[4])
    {
        // An AddrWriteSet call is one address cycle with a separate value per DUT. Row 651 of DUT
        // 1 is 0x28B and goes out as 0x8B, then 0x02; two row cycles cover rows up to 0xFFFF.
        const u16 zero[4] = {0, 0, 0, 0};
        api->AddrWriteSet(zero);
        api->AddrWriteSet(zero);
        u16 lo[4], hi[4];
        for (int d = 0; d < 4; ++d) {
            lo[d] = static_cast<u16>(rows[d] & 0xFF);
            hi[d] = static_cast<u16>(rows[d] >> 8);
        }
        api->AddrWriteSet(lo);
        api->AddrWriteSet(hi);
    }
    void ReadSetUp(const u32 rows[4])
    {
        Command(0x00);
        Address(rows);
        Command(0x30);
        platform::Wr(Host().IoAddr3Get(), 0xFF00); // compare the low byte only
    }
};

TEST_F(GangRig, CompareReadsFindTheDutThatDiffersAndCountItsBits)
{
    for (const Generation g : {Generation{0x0008, 0}, Generation{0xF117, 1}}) {
        SCOPED_TRACE(testing::Message() << std::hex << g.version);
        Ready(g.version, g.revision);
        const std::vector<u8> a = PageData(7);
        u32 rows[4];
        for (int d = 0; d < 4; ++d) {
            rows[d] = RowOf(d, 11);
            std::vector<u8> p = a;
            // With a limit of two bits, byte 10 uses up the allowance and the third bit at byte 20
            // exceeds it. Counting stops there, so the eight bits at byte 30 must not appear in
            // the result.
            if (d == 2) {
                p[10] ^= 0x30; // 2 bits
                p[20] ^= 0x01; // a third
                p[30] ^= 0xFF; // not counted any more
            }
            rig->Chip(d).PokePage(rows[d], p.data());
        }
        u16 plain = 0, counted = 0;
        // Starting from 1 shows that the driver itself writes 0 for the DUTs that match.
        u32 first[4] = {1, 1, 1, 1};
        ASSERT_FALSE(Run([&] {
            // The read is set up again before the second compare, because the first one has
            // already clocked the whole page out of the chips.
            ReadSetUp(rows);
            plain = api->DataCompareBuff8(a.data(), kPageBytes);
            ReadSetUp(rows);
            counted = api->DataCompareBuff8(a.data(), kPageBytes, 2, first);
        }).raised);
        EXPECT_EQ(plain, 0x4);
        EXPECT_EQ(counted, 0x4);
        // The low part holds the byte offset and the top byte the bit count: 20 | 3 << 24 is
        // 0x03000014.
        EXPECT_EQ(first[2], 20u | 3u << 24);
        EXPECT_EQ(first[0], 0u);
        EXPECT_EQ(first[1], 0u);
        EXPECT_EQ(first[3], 0u);

        // What each chip saw: the read command, two column cycles, its own row, the confirm,
        // then one read cycle per byte.
        for (int d = 0; d < 4; ++d) {
            char head[64];
            std::snprintf(head, sizeof head, "C 00\nA 00\nA 00\nA %02X\nA %02X\nC 30\n", rows[d] & 0xFF, rows[d] >> 8);
            const std::string text = rig->CycleText(0, static_cast<u8>(1 << d));
            EXPECT_EQ(text.compare(0, std::strlen(head), head), 0) << "DUT " << d + 1 << "\n" << text.substr(0, 80);
            char byte0[32];
            // The first data cycle must follow the confirm directly and carry byte 0 of the page.
            // DUT 3 passes too, as its first changed byte is 10.
            std::snprintf(byte0, sizeof byte0, "C 30\nR %02X m=", a[0]);
            EXPECT_NE(text.find(byte0), std::string::npos) << "DUT " << d + 1;
        }
        EXPECT_TRUE(Board().Violations().empty()) << Board().Violations().front();
    }
}

TEST_F(GangRig, DataCyclesProgramEveryDutWithTheSameBytes)
{
    Ready(0x0008, 0);
    const u8 data[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x12, 0x34};
    u32 rows[4];
    for (int d = 0; d < 4; ++d)
        rows[d] = RowOf(d, 20);
    ASSERT_FALSE(Run([&] {
        Command(0x80);
        Address(rows);
        api->DataWriteBuff8(data, 4);     // whole words
        api->DataWriteBuff8(data + 4, 2); // a short tail
        Command(0x10);
    }).raised);
    for (int d = 0; d < 4; ++d) {
        const std::vector<u8> p = Peek(rig->Chip(d), rows[d]);
        EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 6), std::vector<u8>(data, data + 6)) << d;
        // Byte 6 stays erased, so the two-byte tail was not padded to a whole word. The exact
        // comparison of the cycle text below also rules out extra cycles.
        EXPECT_EQ(p[6], 0xFF);
        const std::string text = rig->CycleText(0, static_cast<u8>(1 << d));
        char expect[96];
        std::snprintf(expect, sizeof expect, "C 80\nA 00\nA 00\nA %02X\nA %02X\nW DE\nW AD\nW BE\nW EF\nW 12\nW 34\nC 10\n",
                      rows[d] & 0xFF, rows[d] >> 8);
        EXPECT_EQ(text, expect) << "DUT " << d + 1;
    }
}

TEST_F(GangRig, ChipEnableInDirectModeReachesOnlyTheActiveDuts)
{
    Ready(0xF111, 6);
    ASSERT_FALSE(Run([&] {
        // Chip enable goes high before the mask changes and low afterwards, so DUTs 2 and 4 are
        // not left enabled from before. The mask 0x5 selects DUTs 1 and 3.
        api->PinSet(nandtest::kPinCE, PIN_LEVEL_HIGH);
        theLM_Phapi.SetGangSktMode(0x5);
        api->PinSet(nandtest::kPinCE, PIN_LEVEL_LOW);
    }).raised);
    EXPECT_EQ(Board().TakingPart(), 0x5);
    ASSERT_FALSE(Run([&] { Command(0xFF); }).raised);
    EXPECT_EQ(rig->CycleText(0, 0x1), "C FF\n");
    EXPECT_EQ(rig->CycleText(0, 0x2), "");
    ASSERT_FALSE(Run([&] { api->PinSet(nandtest::kPinCE, PIN_LEVEL_HIGH); }).raised);
    EXPECT_EQ(Board().TakingPart(), 0);
}

// The stream FPGA: the storage stream fills the page RAM; the processor reads it back and the
// engine programs a page from it.
TEST_F(EngineRig, StreamedPagesReachThePageRamAndTheChips)
{
    Ready(0xF117, 1);
    std::vector<u8> image(0x8000);
    // i * 13 repeats every 256 bytes, so without the i >> 9 term all 512-byte units would be equal
    // and a unit loaded to the wrong place would go unnoticed.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<u8>(i * 13 + (i >> 9));
    Host().SetImage(image);
    Host().BeginJob(); // the stream primes the page RAM from the image's start

    std::vector<u8> got(kPageBytes);
    ASSERT_FALSE(Run([&] { api->TL_CopyBRAMBuffer(got.data(), kPageBytes, 0, true); }).raised);
    EXPECT_EQ(got, std::vector<u8>(image.begin(), image.begin() + kPageBytes));

    // Load past the page RAM's end with wrap mode: 0x2000 .. 0x4800 and on from 0.
    const u32 units = (0x4800 - 0x2000) / 512 + 4;
    // 0x2800 / 512 is 20 units up to the end, and 4 more make 24; the last 2048 bytes land at 0 to
    // 0x7FF. The first wait lets the priming load finish before the address and wrap mode change.
    ASSERT_FALSE(Run([&] {
        api->SD_MassStorageWaitDone();
        api->TL_MassStorageSetAddrWrapMode(1);
        api->TL_MassStorageSetBRAMAddr(0x2000);
        api->SD_MassStorageLoad(static_cast<int>(units));
        api->SD_MassStorageWaitDone();
    }).raised);
    // The page starts at 0x4700: 256 bytes fit before the end and the other 1856 come from 0 to
    // 0x73F, inside the part loaded after the wrap.
    const u32 at = 0x4800 - 0x100; // a page that wraps in the page RAM
    ASSERT_FALSE(Run([&] { api->TL_CopyBRAMBuffer(got.data(), kPageBytes, at, false); }).raised);
    EXPECT_EQ(got, std::vector<u8>(image.begin() + at, image.begin() + at + kPageBytes));

    u32 rows[4], set[5];
    for (int d = 0; d < 4; ++d)
        rows[d] = RowOf(d, 30);
    nandtest::AddressSet(rows, set);
    u8 result = 0xEE, compare = 0xEE;
    ASSERT_FALSE(Run([&] {
        // No CopyData2BRAM here: both operations take the page from the page RAM at the wrapping
        // offset. The rows are set once for each buffer selection, before the operation that uses
        // it.
        api->SM_SetSwitchMask(2, 0);
        api->SM_SetNandAddr(set, false);
        api->TL_StartOp(AlgorithmTypes::DEV_OP_PROGRAM, kPageBytes, at, true, true, false);
        result = api->SM_ProgData_GetResult();
        api->SM_SetNandAddr(set, true);
        api->TL_StartOp(AlgorithmTypes::DEV_OP_VERIFY, kPageBytes, at, true, false, true);
        compare = api->SM_VerData_GetResult();
        api->TL_Reset();
    }).raised);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(compare, 0);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(Peek(rig->Chip(d), rows[d]), std::vector<u8>(image.begin() + at, image.begin() + at + kPageBytes));
    EXPECT_TRUE(Board().Violations().empty()) << Board().Violations().front();
}

} // namespace
