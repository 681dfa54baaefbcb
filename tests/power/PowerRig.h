// The standard NAND algorithm on the simulated programmer with the recording scheme selected:
// helpers to set a chip's bytes, to run the initialisation and the identification check as
// host calls, and to read what the host saw (factory bad blocks, power up and power down come
// with the core rig).
#ifndef TESTS_POWER_POWER_RIG_H
#define TESTS_POWER_POWER_RIG_H

#include "RecordingScheme.h"
#include "core/CoreRig.h"
#include "nand/NandChip.h"

#include <set>
#include <string>
#include <vector>

namespace powertest {

typedef std::vector<u32> Blocks;

struct PowerRig : coretest::CoreRig {
    void SetUp() override { Fresh(sim::RigOptions()); }

    void Fresh(const sim::RigOptions& options)
    {
        Build(options);
        Reset();
        Host().SetValue("Bad block handling type", kRecordingSchemeId);
    }

    // Sets one byte of a page of DUT d's chip, the rest of the page as it was.
    void PokeByte(int dut, u32 block, u32 page, u32 column, u8 value)
    {
        u8 bytes[sim::nand::kPageBytes];
        const u32 row = block * sim::nand::kPagesPerBlock + page;
        rig->Chip(dut).PeekPage(row, bytes);
        bytes[column] = value;
        rig->Chip(dut).PokePage(row, bytes);
    }

    sim::CallResult InitializeOk()
    {
        sim::CallResult r = Initialize();
        EXPECT_FALSE(r.raised) << r.error.code << " " << r.error.message;
        return r;
    }
    sim::CallResult IDCheck()
    {
        return Run("IDCheck", [this] { return alg->IDCheck(); });
    }

    std::vector<u8> Primary() const
    {
        return std::vector<u8>(alg->m_PrimaryBadBlockInfo_p, alg->m_PrimaryBadBlockInfo_p + alg->m_DevBlocks);
    }

    // The info array as it should be: bit d for each block of DUT d's list.
    static std::vector<u8> InfoOf(const Blocks perDut[4])
    {
        std::vector<u8> info(1024, 0);
        for (int d = 0; d < 4; ++d)
            for (u32 b : perDut[d])
                info[b] = static_cast<u8>(info[b] | (1u << d));
        return info;
    }

    size_t LinesWith(const std::string& fragment) const
    {
        size_t n = 0;
        for (const sim::EventLine& e : rig->Host().EventLog())
            if (e.text.find(fragment) != std::string::npos)
                ++n;
        return n;
    }
};

} // namespace powertest

#endif
