// A rig for the bad-block-table schemes: the partition schemes' rig (settings, selection,
// each DUT's map and the lines and reports of a power up), with the pages a scheme hands out
// for a logical page of a small image window.
#ifndef TESTS_BBT_BBT_RIG_H
#define TESTS_BBT_BBT_RIG_H

#include "mpf/MpfRig.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bbt {

using bbm::BlockList;
using bbm::NO_BLOCK;
using mpf::Place;
using mpf::Settings;
using testcommon::RaisedBy;

const u32 PAGE_BYTES = 2112;
const u32 PAGES = 64;
const u32 BLOCK_BYTES = PAGE_BYTES * PAGES;

inline std::string Unexpected(const std::string& name) { return "Unexpected setting for " + name; }

// One page as the scheme hands it out: the mode and, per DUT, the bytes or nothing.
struct HandedPage {
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4];
    bool Null(int d) const { return data[d] == nullptr; }
    std::vector<u8> Bytes(int d, u32 n = PAGE_BYTES) const { return std::vector<u8>(data[d], data[d] + n); }
};

struct BbtRig : mpf::MpfRig {
    // The scheme gives back all the host memory it took.
    void TearDown() override
    {
        if (scheme) {
            scheme->DeleteObj();
            scheme = nullptr;
            EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
        }
        mpf::MpfRig::TearDown();
    }

    // The image window's first `blocks` blocks, its bytes i * 7 + 3.
    bbm::ImageWindow Window(u32 blocks = 2) { return bbm::ImageWindow(blocks * BLOCK_BYTES, 0); }

    HandedPage Page(bbm::ImageWindow& w, u32 block, u32 page)
    {
        HandedPage h;
        h.mode = BadBlockMgr::DATA_MODE_GANG;
        for (int d = 0; d < 4; d++)
            h.data[d] = reinterpret_cast<u8*>(0x1);
        scheme->PageDataGet(block, page, h.mode, h.data, w.info);
        return h;
    }

    // The scheme hands out each of these (block, page) pages of window w as the image's own,
    // in gang mode.
    void ExpectImagePages(bbm::ImageWindow& w, const std::vector<std::pair<u32, u32>>& pages)
    {
        for (const auto& at : pages) {
            const HandedPage h = Page(w, at.first, at.second);
            EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_GANG) << "block " << at.first << " page " << at.second;
            EXPECT_EQ(h.data[0], w.At(static_cast<u64>(at.first * PAGES + at.second) * PAGE_BYTES))
                << "block " << at.first << " page " << at.second;
        }
    }

    // The image's bytes of a logical page.
    static std::vector<u8> ImagePage(bbm::ImageWindow& w, u32 block, u32 page)
    {
        const u8* p = w.At(static_cast<u64>(block * PAGES + page) * PAGE_BYTES);
        return std::vector<u8>(p, p + PAGE_BYTES);
    }

    // Scheme `id` built under settings `s` on pages of `pageWords` + `spareWords` words, the
    // host's allocation number `failAlloc` failing when given: the error its Initialize raised.
    // What it took goes back with it, and the settings are taken away again.
    sim::HostError InitializeRefusal(u32 id, const Settings& s, u32 pageWords, u32 spareWords, u64 failAlloc = 0)
    {
        Apply(s);
        const sim::HostError e = RaisedAtInitialize(id, Params(1024, 20, pageWords, spareWords), failAlloc);
        if (!scheme)
            return e;
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
        for (const auto& setting : s)
            host.RemoveSetting(setting.first);
        return e;
    }

    // The failure reports so far, as (operation, DUT mask).
    std::vector<std::pair<int, int>> FailureReports() const
    {
        std::vector<std::pair<int, int>> out;
        for (const sim::FailureReport& r : host.Failures())
            out.push_back({r.op, r.dutMask});
        return out;
    }

    // The blocks that list 1 leaves out.
    std::vector<u32> Deselected() const
    {
        std::vector<u32> out;
        for (u32 b = 0; b < 1024; b++)
            if (!const_cast<sim::SimHost&>(host).SectorSelectedGet(1, b))
                out.push_back(b);
        return out;
    }
};

// Table rows are named, and print as their names.
#define BBT_ROW_NAMED(Row) \
    inline void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& i)
{
    return i.param.name;
}

// Rows named in free text ("272 a partition one block short") run as tests named by
// testcommon::TestName.
template <class Row>
std::string RowTestName(const ::testing::TestParamInfo<Row>& i)
{
    return testcommon::TestName(i.param.name);
}

} // namespace bbt

#endif
