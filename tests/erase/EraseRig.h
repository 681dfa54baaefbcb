// The standard NAND algorithm on the simulated programmer (instant chips) for the erase and
// preparation tests: factory bad blocks and page contents per socket, the host calls as the
// host makes them, and the preparation test scheme's script put back for every test.
#ifndef TESTS_ERASE_ERASE_RIG_H
#define TESTS_ERASE_ERASE_RIG_H

#include "PrepScheme.h"
#include "core/CoreRig.h"
#include "nand/NandChip.h"

#include <cstring>
#include <string>
#include <vector>

namespace erasetest {

typedef std::vector<u32> Blocks;
const u32 kPage = sim::nand::kPageBytes;
const u32 kBlockBytes = sim::nand::kBlockBytes;

struct EraseRig : coretest::CoreRig {
    void SetUp() override
    {
        Build(sim::RigOptions());
        Reset();
        StdNand::uLastExaminedBlock = 0; // as a fresh load of the module
        Host().SetValue("Bad block handling type", kPrepSchemeId);
    }

    void TearDown() override
    {
        CoreRig::TearDown();
        Reset();
    }

    sim::NandChip& Chip(int dut) { return rig->Chip(dut); }

    std::vector<u8> Page(int dut, u32 block, u32 page)
    {
        std::vector<u8> bytes(kPage);
        Chip(dut).PeekPage(block * 64 + page, bytes.data());
        return bytes;
    }

    // The main bytes of a page set to value, its spare bytes erased (no bad-block mark).
    void Fill(int dut, u32 block, u32 page, u8 value)
    {
        std::vector<u8> bytes(kPage, 0xFF);
        std::memset(bytes.data(), value, 2048);
        Chip(dut).PokePage(block * 64 + page, bytes.data());
    }

    static bool All(const std::vector<u8>& bytes, u8 value, size_t from = 0, size_t to = kPage)
    {
        for (size_t i = from; i < to; ++i)
            if (bytes[i] != value)
                return false;
        return true;
    }

    bool Erased(int dut, u32 block)
    {
        for (u32 p = 0; p < 64; ++p)
            if (!All(Page(dut, block, p), 0xFF))
                return false;
        return true;
    }

    // Pages of the block that were programmed since the last erase, summed over its pages.
    u32 Programs(int dut, u32 block)
    {
        u32 n = 0;
        for (u32 p = 0; p < 64; ++p)
            n += Chip(dut).ProgramCount(block * 64 + p);
        return n;
    }

    // An image of n blocks; every page's main bytes carry (block * 64 + page) & 0xFF, the
    // spare bytes 0xFF.
    void Image(u32 blocks)
    {
        std::vector<u8> bytes(static_cast<size_t>(blocks) * kBlockBytes, 0xFF);
        for (u32 b = 0; b < blocks; ++b)
            for (u32 p = 0; p < 64; ++p)
                std::memset(&bytes[(static_cast<size_t>(b) * 64 + p) * kPage], (b * 64 + p) & 0xFF, 2048);
        Host().SetImage(bytes);
    }
    static u8 ImageByte(u32 block, u32 page) { return static_cast<u8>((block * 64 + page) & 0xFF); }

    void Up()
    {
        sim::CallResult r = Initialize();
        ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
        r = PowerUp();
        ASSERT_FALSE(r.raised) << r.error.code << " " << r.error.message;
    }
    sim::CallResult Erase()
    {
        // As the host reaches it: through the flash interface of the TWAlgorithm part.
        return Run("Erase", [this] { return static_cast<FlashAlg*>(FlashAlg64::ToTWAlgorithm(alg))->Erase(); });
    }
    sim::CallResult Program(u32 blocks)
    {
        ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, 0, blocks);
        return Run("Program", [this, &w] { return alg->Program(w); });
    }
};

} // namespace erasetest

#endif
