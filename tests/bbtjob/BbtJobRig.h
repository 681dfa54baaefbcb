// Whole jobs of the bad-block-table schemes on the simulated programmer: the job rig of the
// program and verify tests, what each chip must hold page for page, and the skip placement
// the tests work out on their own.
#ifndef TESTS_BBTJOB_BBT_JOB_RIG_H
#define TESTS_BBTJOB_BBT_JOB_RIG_H

#include "progver/ProgVerRig.h"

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
