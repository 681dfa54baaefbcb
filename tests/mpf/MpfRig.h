// A rig for the partition schemes: partition settings in both numberings, the host's block
// selection and every DUT's map of the device read back after a power up's reports.
#ifndef TESTS_MPF_MPF_RIG_H
#define TESTS_MPF_MPF_RIG_H

#include "bbm/BbmRig.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace mpf {

using bbm::BlockList;
using bbm::NO_BLOCK;

typedef std::vector<std::pair<std::string, u32>> Settings;

struct Part {
    u32 start, end, length;
};

// Settings of `count` partitions numbered from 1, `parts` first and the others unused.
// `prefix` starts the names: "QMP", or "IMP" and "MMP" for the schemes that name them so.
inline Settings PartsN(const std::vector<Part>& parts, u32 count, const std::string& prefix = "QMP")
{
    Settings s;
    for (u32 i = 0; i < count; i++) {
        const Part p = i < parts.size() ? parts[i] : Part{NO_BLOCK, NO_BLOCK, NO_BLOCK};
        const std::string n = prefix + " Partition " + std::to_string(i + 1);
        s.push_back({n + " Start", p.start});
        s.push_back({n + " End", p.end});
        s.push_back({n + " Length", p.length});
    }
    return s;
}

// The sixteen partitions of most schemes, and the 256 of schemes 265 and 276.
inline Settings Parts16(const std::vector<Part>& parts, const std::string& prefix = "QMP")
{
    return PartsN(parts, 16, prefix);
}

inline Settings Parts256(const std::vector<Part>& parts)
{
    return PartsN(parts, 256);
}

// Settings of the v2.1 family: partitions numbered from 0, their count and the data offset
// in whole blocks of this device (2112 bytes x 64 pages).
inline Settings Parts21(const std::vector<Part>& parts, u32 offsetBlocks, u32 count = 0)
{
    Settings s;
    s.push_back({"QMP Max Partitions", count ? count : static_cast<u32>(parts.size())});
    s.push_back({"QMP Data Offset", offsetBlocks * 2112 * 64});
    for (u32 i = 0; i < parts.size(); i++) {
        const std::string n = "QMP Partition " + std::to_string(i);
        s.push_back({n + " Start", parts[i].start});
        s.push_back({n + " End", parts[i].end});
        s.push_back({n + " Length", parts[i].length});
    }
    return s;
}

// The bad-block limit area numbered `number` (from 1) of scheme 298.
inline Settings Limit(u32 number, u32 start, u32 end, u32 maxBad)
{
    const std::string n = "BBL Partition " + std::to_string(number);
    return {{n + " Start", start}, {n + " End", end}, {n + " Maximum Num of BB Allowed", maxBad}};
}

// Scheme 316's bad-block maximum of each partition, numbered from 0.
inline Settings Attributes(const std::vector<u32>& maxBad)
{
    Settings s;
    for (u32 i = 0; i < maxBad.size(); i++)
        s.push_back({"QMP Partition " + std::to_string(i) + " Attribute", maxBad[i]});
    return s;
}

inline Settings operator+(Settings a, const Settings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// [first, first + count) as a list of blocks.
struct Span {
    u32 first, count;
};

// A logical block's place on each DUT.
struct Place {
    u32 logical;
    u32 phys[4];
};

struct MpfRig : bbm::BbmRig {
    BadBlockMgr* scheme = nullptr;

    void TearDown() override
    {
        if (scheme)
            scheme->DeleteObj();
        scheme = nullptr;
        bbm::BbmRig::TearDown();
    }

    void Apply(const Settings& s)
    {
        for (const auto& e : s)
            host.SetValue(e.first, e.second);
    }

    // Builds the scheme through the registry and initialises it, as the algorithm does.
    BadBlockMgr* Start(u32 id, const Settings& s, BadBlockMgr::BB_SCHEME_PARAMS params)
    {
        Apply(s);
        scheme = Build(id, params);
        if (scheme)
            scheme->Initialize();
        return scheme;
    }
    BadBlockMgr* Start(u32 id, const Settings& s) { return Start(id, s, Params()); }

    // Scheme `id` built with `params`, the host's allocation number `failAlloc` failing when
    // given: the error its Initialize raised. The scheme stays for the rig to take down.
    sim::HostError RaisedAtInitialize(u32 id, const BadBlockMgr::BB_SCHEME_PARAMS& params, u64 failAlloc = 0)
    {
        scheme = Build(id, params);
        if (!scheme) {
            ADD_FAILURE() << "scheme " << id << " not built";
            return sim::HostError();
        }
        if (failAlloc)
            host.Memory().FailAtCall(failAlloc);
        return testcommon::RaisedBy([&] { scheme->Initialize(); });
    }

    // The blocks that keep list 1 selected.
    std::vector<u32> Selected() const
    {
        std::vector<u32> out;
        for (u32 b = 0; b < 1024; b++)
            if (const_cast<sim::SimHost&>(host).SectorSelectedGet(1, b))
                out.push_back(b);
        return out;
    }

    static std::vector<u32> Blocks(const std::vector<Span>& runs)
    {
        std::vector<u32> out;
        for (const Span& r : runs)
            for (u32 i = 0; i < r.count; i++)
                out.push_back(r.first + i);
        return out;
    }

    // DUT d's physical block of every logical block of the device.
    std::vector<u32> Map(int d)
    {
        std::vector<u32> out;
        for (u32 l = 0; l < 1024; l++) {
            u32 phys[4] = {1, 2, 3, 4};
            scheme->BlockNumTranslate(l, phys);
            out.push_back(phys[d]);
        }
        return out;
    }

    // Each logical block listed stands at its place on every DUT.
    void ExpectPlaces(const std::vector<Place>& places)
    {
        for (const Place& p : places) {
            u32 phys[4] = {1, 2, 3, 4};
            scheme->BlockNumTranslate(p.logical, phys);
            EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(p.phys, p.phys + 4)) << "logical " << p.logical;
        }
    }

    // What a power up left: exactly these scheme lines, the DUTs `rejected` reported failed,
    // and each logical block listed at its place.
    void ExpectPowerUpOutcome(const std::vector<std::string>& lines, u8 rejected, const std::vector<Place>& places)
    {
        EXPECT_EQ(SchemeLines(), lines);
        EXPECT_EQ(FailedDuts(), rejected);
        ExpectPlaces(places);
    }

    // A line of " %d," entries only.
    static bool SummaryEntries(const std::string& t)
    {
        size_t i = 0;
        while (i < t.size()) {
            if (t[i] != ' ' || i + 1 >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i + 1])))
                return false;
            for (i++; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); i++) {
            }
            if (i >= t.size() || t[i] != ',')
                return false;
            i++;
        }
        return !t.empty();
    }

    // The relocating frame's listings after every power up: the partitions per socket and the
    // mapped bad blocks (its own tests look at them).
    static bool FrameListing(const std::string& t)
    {
        if (t == "Skt P StartB EndB Size BB" || (t.rfind("SKT:", 0) == 0 && t.find(", Blocks mapped ") != std::string::npos))
            return true;
        unsigned skt = 0, slot = 0;
        int start = 0, end = 0, length = 0, bad = 0;
        char more = 0;
        return t.size() >= 25 && std::sscanf(t.c_str(), "%3x %1x %4d %4d %4d %4d%c", &skt, &slot, &start, &end, &length,
                                             &bad, &more) == 6;
    }

    // The event-log lines after the registry's and the summary's own.
    std::vector<std::string> SchemeLines() const
    {
        std::vector<std::string> out;
        for (const sim::EventLine& e : host.EventLog()) {
            const std::string& t = e.text;
            if (t.rfind("Bad blocking scheme = ", 0) == 0 || t.find(" was built on ") != std::string::npos)
                continue;
            if (FrameListing(t))
                continue;
            // The bad-block summary, and its continuation lines of " %d," entries.
            if (t.rfind("Skt", 0) == 0 && t.find("bad blocks=") != std::string::npos)
                continue;
            if (SummaryEntries(t))
                continue;
            out.push_back(t);
        }
        return out;
    }

    // Each of `want` stands among the scheme's lines.
    void ExpectSchemeLinesHold(const std::vector<std::string>& want) const
    {
        const std::vector<std::string> lines = SchemeLines();
        for (const std::string& l : want)
            EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << l << "\n" << host.EventText();
    }

    // A program pass's questions for a page: a window over the host's whole image, and the
    // mode and pointers the scheme hands out for the page.
    ImagePageInfo window;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    u8* data[4] = {nullptr, nullptr, nullptr, nullptr};

    void WindowOpen() { window = host.Window(sim::WINDOW_MEMORY, 0, host.ImageBlocks()); }
    void Page(u32 block, u32 page)
    {
        for (int d = 0; d < 4; d++)
            data[d] = nullptr;
        mode = BadBlockMgr::DATA_MODE_GANG;
        scheme->PageDataGet(block, page, mode, data, window);
    }
    // Image page (block, page) of this device's 64 pages of 2112 bytes, as the host holds it.
    const u8* ImagePage(u32 block, u32 page) const
    {
        return host.ImageBytes() + (static_cast<size_t>(block) * 64 + page) * 2112;
    }

    // Every host allocation of scheme `id`'s Initialize may fail: each failure is error 553
    // naming what was being allocated (its message starting with `message`), and what was taken
    // before it goes back with the scheme. The allocations Initialize makes are counted into
    // *allocations when given.
    void AllocationFailuresRefused(u32 id, const Settings& s, const std::string& message = "No enough memory for ",
                                   u64* allocations = nullptr)
    {
        Apply(s);
        for (u64 n = 1;; n++) {
            SCOPED_TRACE(std::to_string(id) + ": allocation " + std::to_string(n));
            scheme = Build(id, Params());
            ASSERT_NE(scheme, nullptr);
            host.Memory().FailAtCall(n);
            bool raised = false;
            try {
                scheme->Initialize();
            } catch (const sim::HostError& e) {
                raised = true;
                EXPECT_EQ(e.code, 553u) << e.text;
                EXPECT_EQ(e.message.rfind(message, 0), 0u) << e.text;
            }
            host.Memory().ClearFaults();
            scheme->DeleteObj();
            scheme = nullptr;
            EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
            if (!raised) {
                if (allocations)
                    *allocations = n - 1;
                break;
            }
            ASSERT_LT(n, 20u);
        }
    }

    // The DUTs reported failed, as a mask.
    u8 FailedDuts() const
    {
        u8 m = 0;
        for (const sim::FailureReport& r : host.Failures()) {
            EXPECT_EQ(r.op, 6);
            EXPECT_EQ(r.address, 0u);
            EXPECT_EQ(r.data, 1u);
            m = static_cast<u8>(m | r.dutMask);
        }
        return m;
    }
};

} // namespace mpf

#endif
