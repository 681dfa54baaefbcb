// Schemes 310 and 317 (emFile) and the thin skip variants 251, 228, 254, 209, 242 and 290 as
// whole jobs on four sockets with different bad blocks: each chip holds the image where the
// scheme's skip puts it (block 0 pinned for 228 and 254, block 0 alone for 209, the bad blocks
// found by 290's own marks), 310's block 0 with the storage layer's codes in its spare area,
// and nothing else; 254 erases only the blocks it places.
#include "bbtjob/BbtJobRig.h"
#include "skip/ExpectedPages.h"

namespace skiptest {
namespace {

using bbtjob::ChipPages;
using progver::PAGES;
using progver::PAGE_BYTES;

const u32 IMAGE_BLOCKS = 4;

// A block marked bad for scheme 290: byte `column` of page `page` reads 0x00.
struct MtkMark {
    u32 block, column, page;
};

struct ThinJob {
    const char* name;
    u32 id;
    u16 fpga;
    bool erase;
    std::set<u32> bad[4];              // the makers' marks (290: its own marks, below)
    std::vector<MtkMark> marks[4];     // 290 only
};
void PrintTo(const ThinJob& j, std::ostream* os) { *os << j.name; }

struct ThinSkipJob : bbtjob::BbtJobRig, ::testing::WithParamInterface<ThinJob> {
    std::set<u32> Bad(int d) const
    {
        const ThinJob& t = GetParam();
        if (t.id != 290)
            return t.bad[d];
        std::set<u32> s;
        for (const MtkMark& m : t.marks[d])
            s.insert(m.block);
        return s;
    }

    ChipPages Expected(int d)
    {
        const ThinJob& t = GetParam();
        const std::set<u32> bad = Bad(d);
        ChipPages chip;
        const u32 blocks = t.id == 209 ? 1 : IMAGE_BLOCKS; // 209 programs block 0 alone
        for (u32 l = 0; l < blocks; ++l) {
            const bool pinned = (t.id == 228 || t.id == 254) && l == 0;
            Holds(chip, pinned ? 0 : SkipPlace(bad, l), l);
        }
        if (t.id == 310)
            for (u32 p = 0; p < PAGES; ++p)
                chip[{SkipPlace(bad, 0), p}] = SeggerPage(ImagePage(0, p));
        for (const MtkMark& m : t.marks[d]) {
            Bytes page(PAGE_BYTES, 0xFF);
            page[m.column] = 0x00;
            chip[{m.block, m.page}] = page;
        }
        return chip;
    }
};

TEST_P(ThinSkipJob, ChipsHoldTheImageWhereTheSchemePutsIt)
{
    const ThinJob& t = GetParam();
    progver::Job j;
    j.fpga = t.fpga;
    j.scheme = t.id;
    j.blocks = IMAGE_BLOCKS;
    if (t.id != 290) {
        for (int d = 0; d < 4; ++d)
            j.bad[d] = t.bad[d];
    } else {
        // The scheme's own marks, read at the power up in place of the makers'. Its scan reads
        // every word of two pages of every block, so the job scans once: the power down does
        // not read the marks again.
        j.settings["bad block detection"] = 1;
        j.settings["Check BB Marker In DataFile"] = 0;
        j.chipsSet = [this, &t] {
            for (int d = 0; d < 4; ++d)
                for (const MtkMark& m : t.marks[d])
                    MarkAt(d, m.block, {m.column}, static_cast<u8>(1u << m.page));
        };
    }
    ASSERT_TRUE(Start(j));
    if (t.erase) {
        u64 before[4];
        for (int d = 0; d < 4; ++d)
            before[d] = rig->Chip(d).Counters().erases;
        ErasePass();
        ASSERT_FALSE(HasFatalFailure());
        // Through the scheme: the blocks it places, none of the bad ones.
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(rig->Chip(d).Counters().erases - before[d], 1004u) << "DUT " << d;
    }
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    for (int d = 0; d < 4; ++d)
        ExpectChip(d, Expected(d));
    ExpectNoViolations();
}

const std::set<u32> kNone, kOne = {1}, kTwo = {2, 5}, kTop = {3, 700, 1023};

INSTANTIATE_TEST_SUITE_P(
    Jobs, ThinSkipJob,
    ::testing::Values(
        ThinJob{"Id310_Engine", 310, 0xF117, false, {kNone, kOne, kTwo, kTop}, {}},
        ThinJob{"Id310_HostDriven", 310, progver::FPGA_STANDARD, false, {kTop, kNone, kOne, kTwo}, {}},
        ThinJob{"Id317_Engine", 317, 0xF117, false, {kNone, kOne, kTwo, kTop}, {}},
        ThinJob{"Id251_Engine", 251, 0xF117, false, {kNone, kOne, kTwo, kTop}, {}},
        ThinJob{"Id228_Engine", 228, 0xF117, false, {kNone, kOne, kTwo, kTop}, {}},
        ThinJob{"Id254_EngineWithErase", 254, 0xF117, true, {kNone, kOne, kTwo, kTop}, {}},
        ThinJob{"Id209_Engine", 209, 0xF117, false, {kNone, kOne, kTwo, {}}, {}},
        ThinJob{"Id242_Engine", 242, 0xF117, false, {kNone, kOne, kTwo, kTop}, {}},
        ThinJob{"Id290_Engine",
                290,
                0xF117,
                false,
                {},
                {{}, {{1, 1024, 0}}, {{2, 1025, 1}, {5, 1024, 1}}, {{3, 1024, 0}, {700, 1025, 0}}}}),
    [](const ::testing::TestParamInfo<ThinJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace skiptest
