// The rig of the table skips' table tests: the bad-block-table schemes' rig, with each
// logical block's expected places and the failure reports of a power up as rows give them.
#ifndef TESTS_SKIP_TABLE_SKIP_RIG_H
#define TESTS_SKIP_TABLE_SKIP_RIG_H

#include "bbt/BbtRig.h"

#include <ostream>
#include <vector>

namespace skiptest {

// Logical block -> physical block per DUT.
struct Place {
    u32 logical;
    u32 phys[4];
};

// A failure report's DUTs and data word (operation 6 and address 0 throughout).
struct Report {
    u8 dutMask;
    u16 data;
    bool operator==(const Report& o) const { return dutMask == o.dutMask && data == o.data; }
};
inline void PrintTo(const Report& r, std::ostream* os) { *os << "{mask " << int(r.dutMask) << ", data " << r.data << "}"; }

struct TableSkipRig : bbt::BbtRig {
    void ExpectPlaces(const std::vector<Place>& places)
    {
        for (const Place& p : places) {
            u32 phys[4];
            scheme->BlockNumTranslate(p.logical, phys);
            EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(p.phys, p.phys + 4)) << "logical " << p.logical;
        }
    }

    std::vector<Report> Reports() const
    {
        std::vector<Report> out;
        for (const sim::FailureReport& f : host.Failures()) {
            EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_READ);
            EXPECT_EQ(f.address, 0u);
            out.push_back({f.dutMask, f.data});
        }
        return out;
    }
};

} // namespace skiptest

#endif
