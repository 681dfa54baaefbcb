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

    // Program, verify and power down pass; the DUTs `rejected` were failed at power up, and
    // every chip holds exactly what `expected` says for its DUT.
    void JobChipsExpect(u8 rejected, const std::function<ChipPages(int)>& expected)
    {
        ProgramVerifyPowerDown();
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(RejectedAtPowerUp(), rejected);
        for (int d = 0; d < 4; ++d)
            ExpectChip(d, expected(d));
        ExpectNoViolations();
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

    // The (n+1)-th block that is not bad.
    static u32 SkipPlace(const std::set<u32>& bad, u32 n)
    {
        for (u32 b = 0;; ++b)
            if (!bad.count(b) && n-- == 0)
                return b;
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
