// A rig for the skip schemes: the table schemes' rig (settings, a power up's reports, the lines
// they post, host memory given back), with each DUT's place of every logical block a scheme
// programs, the host's failure reports as they were made, and a host image of a few blocks.
#ifndef TESTS_SKIP_SKIP_RIG_H
#define TESTS_SKIP_SKIP_RIG_H

#include "bbt/BbtRig.h"

#include "core/DebugLog.h"

#include <ostream>
#include <string>
#include <vector>

namespace skiptest {

using bbm::BlockList;
using bbm::NO_BLOCK;
using mpf::Place;
using mpf::Settings;
using testcommon::ExpectError;
using testcommon::RaisedBy;

const u32 PAGE_BYTES = bbt::PAGE_BYTES;
const u32 PAGES = bbt::PAGES;

// One failure report as the host took it.
struct Report {
    int op;
    u8 duts;
    u32 address;
    u16 data;
    bool operator==(const Report& o) const
    {
        return op == o.op && duts == o.duts && address == o.address && data == o.data;
    }
};
inline void PrintTo(const Report& r, std::ostream* os)
{
    *os << "{op " << r.op << ", DUTs 0x" << std::hex << int(r.duts) << ", address " << std::dec << r.address
        << ", data " << r.data << "}";
}
typedef std::vector<Report> Reports;

struct SkipRig : bbt::BbtRig {
    using bbt::BbtRig::Page;
    using mpf::MpfRig::Page;

    // The open window's pointer to image page (block, page).
    u8* WindowPage(u32 block, u32 page) const
    {
        return window.beg_data_p + ((static_cast<u64>(block) * PAGES + page) * PAGE_BYTES - window.offset_lo);
    }

    // DUT d's place of each logical block the scheme programs.
    std::vector<u32> Places(int d)
    {
        std::vector<u32> out;
        for (u32 l = 0; l < scheme->NumBlocksProgGet(); l++) {
            u32 phys[4] = {1, 2, 3, 4};
            scheme->BlockNumTranslate(l, phys);
            out.push_back(phys[d]);
        }
        return out;
    }

    // The reports from the from-th on.
    Reports HostReports(size_t from = 0) const
    {
        Reports out;
        for (size_t i = from; i < host.Failures().size(); i++) {
            const sim::FailureReport& r = host.Failures()[i];
            out.push_back({r.op, r.rawMask, r.address, r.data});
        }
        return out;
    }

    // A host image of `blocks` blocks of seeded bytes, with the pages listed (block, page)
    // erased; its window is opened.
    void ImageSet(u32 blocks, const std::vector<std::pair<u32, u32>>& erased = {})
    {
        std::vector<u8> bytes(static_cast<size_t>(blocks) * PAGES * PAGE_BYTES);
        u32 x = 0x2468ACE1u;
        for (u8& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<u8>(x >> 16);
        }
        for (const auto& e : erased)
            std::fill_n(bytes.begin() + (static_cast<size_t>(e.first) * PAGES + e.second) * PAGE_BYTES, PAGE_BYTES,
                        static_cast<u8>(0xFF));
        host.SetImage(bytes);
        WindowOpen();
    }
};

} // namespace skiptest

#endif
