// Whole jobs of the bad-block-table schemes on the simulated programmer: the job rig of the
// program and verify tests, what each chip must hold page for page, and the skip placement
// the tests work out on their own.
#ifndef TESTS_BBTJOB_BBT_JOB_RIG_H
#define TESTS_BBTJOB_BBT_JOB_RIG_H

#include "core/DebugLog.h"
#include "progver/ProgVerRig.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bbtjob {

using progver::PAGE_BYTES;
using progver::PAGES;

typedef std::vector<u8> Bytes;
// (physical block, page) -> the bytes the chip holds there; every other page is never
// programmed.
typedef std::map<std::pair<u32, u32>, Bytes> ChipPages;

struct BbtJobRig : progver::ProgVerRig {
    // A job of scheme `id` on `blocks` image blocks over the FPGA path `fpga`, each DUT with its
    // own bad blocks; the settings and chip preparations are the test's.
    static progver::Job JobOf(u32 id, u32 blocks, u16 fpga, const std::set<u32> (&bad)[4])
    {
        progver::Job j;
        j.fpga = fpga;
        j.scheme = id;
        j.blocks = blocks;
        for (int d = 0; d < 4; ++d)
            j.bad[d] = bad[d];
        return j;
    }

    Bytes Image(u32 block, u32 page) { return Bytes(ImagePage(block, page), ImagePage(block, page) + PAGE_BYTES); }

    // The chip of DUT d holds exactly `want`.
    void ExpectChip(int d, const ChipPages& want)
    {
        SCOPED_TRACE("DUT " + std::to_string(d));
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            for (u32 p = 0; p < PAGES; ++p) {
                const auto it = want.find({b, p});
                if (it == want.end()) {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                    continue;
                }
                const Bytes got = ChipPage(d, b, p);
                ASSERT_TRUE(got == it->second) << "block " << b << " page " << p << ": first difference at byte "
                                               << FirstDifference(got, it->second);
            }
        }
    }

    // Every page of image block l at physical block b.
    void Holds(ChipPages& chip, u32 b, u32 l)
    {
        for (u32 p = 0; p < PAGES; ++p)
            chip[{b, p}] = Image(l, p);
    }

    // Image blocks start .. start + count - 1 of a partition skipped on its own: each on the
    // next block from start on that is not bad.
    void HoldsSkipped(ChipPages& chip, const std::set<u32>& bad, u32 start, u32 count)
    {
        u32 b = start;
        for (u32 k = 0; k < count; ++k, ++b) {
            while (bad.count(b))
                ++b;
            Holds(chip, b, start + k);
        }
    }

    // Every chip holds exactly what `expected` says for its DUT, and the job ran clean.
    void ExpectChipsClean(const std::function<ChipPages(int)>& expected)
    {
        for (int d = 0; d < 4; ++d)
            ExpectChip(d, expected(d));
        ExpectNoViolations();
    }

    // Program and verify pass over `windows` (the host's image window and those of the blocks
    // it hands out past the image), the power down passes and no socket failed.
    void PassesOver(const std::vector<ImagePageInfo>& windows)
    {
        PassOver("Program", 3, windows);
        PassOver("Verify", 5, windows);
        const sim::CallResult r = PowerDown();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    }

    // Program, verify and power down pass, no socket failed, and every chip holds exactly what
    // `expected` says for its DUT.
    void JobPassesWithChips(const std::function<ChipPages(int)>& expected)
    {
        ProgramVerifyPowerDown();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
        ExpectChipsClean(expected);
    }

    // Program, verify and power down pass; the DUTs `rejected` were failed at power up, and
    // every chip holds exactly what `expected` says for its DUT.
    void JobChipsExpect(u8 rejected, const std::function<ChipPages(int)>& expected)
    {
        ProgramVerifyPowerDown();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(RejectedAtPowerUp(), rejected);
        ExpectChipsClean(expected);
    }

    // The same over the host's windows in turn (program, then verify), then power down.
    void WindowsJobChipsExpect(const std::vector<ImagePageInfo>& windows, u8 rejected,
                               const std::function<ChipPages(int)>& expected)
    {
        PassOver("Program", 3, windows);
        PassOver("Verify", 5, windows);
        const sim::CallResult r = PowerDown();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(RejectedAtPowerUp(), rejected);
        ExpectChipsClean(expected);
    }

    // A bad-block mark of a scheme's own: the bytes at `columns` of the pages in pageMask (bit
    // j: page j) of the block read 0x00, the rest of each page erased. The chip is not
    // programmed.
    void MarkAt(int d, u32 block, std::initializer_list<u32> columns, u8 pageMask = 0x3)
    {
        Bytes page(PAGE_BYTES, 0xFF);
        for (u32 c : columns)
            page[c] = 0x00;
        for (u32 p = 0; p < 8; ++p)
            if (pageMask & (1u << p))
                rig->Chip(d).PokePage(block * PAGES + p, page.data());
    }

    // Each bad block's first two pages as MarkAt leaves them (with the default page mask):
    // erased but for 0x00 at `columns`, as nothing programs them.
    void HoldsMarks(ChipPages& chip, const std::set<u32>& bad, std::initializer_list<u32> columns)
    {
        Bytes mark(PAGE_BYTES, 0xFF);
        for (u32 c : columns)
            mark[c] = 0x00;
        for (u32 b : bad)
            for (u32 p = 0; p < 2; ++p)
                chip[{b, p}] = mark;
    }

    // The (n+1)-th block from `start` on that is not bad.
    static u32 SkipPlaceFrom(const std::set<u32>& bad, u32 start, u32 n)
    {
        for (u32 b = start;; ++b)
            if (!bad.count(b) && n-- == 0)
                return b;
    }

    // The (n+1)-th block that is not bad.
    static u32 SkipPlace(const std::set<u32>& bad, u32 n) { return SkipPlaceFrom(bad, 0, n); }

    // The (n+1)-th block from the device's last one down that is not bad: the highest good
    // block, the next one below it, ...
    static u32 HighGood(const std::set<u32>& bad, u32 n)
    {
        for (u32 b = sim::nand::kBlocks - 1;; --b)
            if (!bad.count(b) && n-- == 0)
                return b;
    }

    // DUT d's chip marks `block` bad since the first job: the makers' mark, in no table.
    void MarkedBadSince(int d, u32 block)
    {
        sim::FactoryMark mark;
        mark.block = block;
        rig->Chip(d).AddFactoryBadBlock(mark);
    }

    // The first `pages` pages of DUT d's block read erased, as on a fresh chip; nothing is
    // programmed.
    void PokeErased(int d, u32 block, u32 pages = PAGES)
    {
        const Bytes erased(PAGE_BYTES, 0xFF);
        for (u32 p = 0; p < pages; ++p)
            rig->Chip(d).PokePage(block * PAGES + p, erased.data());
    }

    // The `bits` of block b's two-bit entry cleared in the table at chip page `page` of DUT d,
    // the page's codes left as they were.
    void TableEntryClear(int d, u32 page, u32 b, u8 bits = 0x3)
    {
        Bytes p(PAGE_BYTES);
        rig->Chip(d).PeekPage(page, p.data());
        p[b / 4] = static_cast<u8>(p[b / 4] & ~(bits << (2 * (b % 4))));
        rig->Chip(d).PokePage(page, p.data());
    }

    static size_t FirstDifference(const Bytes& a, const Bytes& b)
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return i;
        return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
    }

    // The job ran clean: the host, the board and every chip saw no protocol violation.
    void ExpectNoViolations()
    {
        EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
        EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
        for (int d = 0; d < 4; ++d)
            EXPECT_TRUE(rig->Chip(d).Violations().empty()) << d << ": " << rig->Chip(d).Violations()[0].text;
    }

    // The same chips in a new job, the module loaded afresh, with "bad block detection" set:
    // initialised, the image made again and `prepare` run on it, then powered up. The power
    // up's result.
    sim::CallResult SecondJobPowerUp(u32 detection, const std::function<void()>& prepare)
    {
        Destroy();
        ResetModule();
        LM_Phapi::LMRegisterAPI(&Host());
        Host().SetValue("bad block detection", detection);
        Host().ClearEventLog();
        sim::DebugClear();
        sim::CallResult r = Initialize();
        EXPECT_FALSE(r.raised) << r.error.text;
        MakeImage();
        if (prepare)
            prepare();
        return Run("PowerUp", [this] {
            FlashAlg64::ToTWAlgorithm(alg)->PowerUp();
            return 0;
        });
    }

    // The erase pass (operation 2) raises nothing and succeeds.
    void ErasePass()
    {
        Host().SetOperation(2);
        const sim::CallResult r = Run("Erase", [this] { return alg->Erase(); });
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
    }

    // Verify and power down raise nothing, verify succeeds and no socket failed.
    void VerifyPowerDownPass()
    {
        sim::CallResult r = Verify();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        r = PowerDown();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
    }

    // The power up's summary line of DUT d with these bad blocks.
    static std::string SummaryLine(int d, const std::set<u32>& bad)
    {
        char count[8];
        std::snprintf(count, sizeof count, "<%2d>", static_cast<int>(bad.size()));
        std::string line = "Skt" + std::to_string(4 - d) + " bad blocks= " + count;
        for (u32 b : bad)
            line += " " + std::to_string(b) + ",";
        return line;
    }

    // The power up logged DUT d's summary line with exactly these bad blocks.
    void ExpectSummary(int d, const std::set<u32>& bad)
    {
        EXPECT_TRUE(EventHas(SummaryLine(d, bad))) << SummaryLine(d, bad) << "\n" << Host().EventText();
    }

    // A second job on the chips the first left, DUT 0's block 600 marked bad since: its power up
    // takes each DUT's bad blocks `bad` from the tables, not the new mark, and the chips verify
    // as they are, each still holding what `expected` says.
    void SecondJobTakesTheTables(const std::set<u32> (&bad)[4], const std::function<ChipPages(int)>& expected)
    {
        MarkedBadSince(0, 600);
        const sim::CallResult r = SecondJobPowerUp(2, nullptr);
        ASSERT_FALSE(r.raised) << r.error.text;
        for (int d = 0; d < 4; ++d)
            ExpectSummary(d, bad[d]);
        EXPECT_TRUE(FailureList().empty()) << FailureList()[0];
        VerifyPowerDownPass();
        ExpectChipsClean(expected);
    }

    // The DUTs failed at power up, each for its bad blocks.
    u8 RejectedAtPowerUp() const
    {
        u8 m = 0;
        for (const sim::FailureReport& f : rig->Host().Failures()) {
            EXPECT_EQ(AlgorithmTypes::DEV_OP_READ, f.op);
            m = static_cast<u8>(m | f.dutMask);
        }
        return m;
    }
};

} // namespace bbtjob

#endif
