// A streamed program pass and the repeat verify pass after it, made with the engine driver's
// operations and the module's stream bookkeeping (load just far enough ahead for the next
// page, read the page at its place in the wrapping page RAM): the chips get exactly the
// image, every image byte passes through the stream once per pass, and the fill level meets
// the need at the end of every block.
#include "BoardBench.h"

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "host/HostError.h"

#include <memory>

namespace {

using namespace boardtest;

const u32 kPage = nand::kPageBytes;
const u32 kBlocks = 3;

struct StreamPass {
    explicit StreamPass(Bench& bench) : b(bench)
    {
        LM_Phapi::LMRegisterAPI(&b.rig.Host());
        theLM_Phapi.Initialize();
        drv.reset(new NANDHardwareAPI);
        drv->Initialize(&b.rig.Host(), true);
        drv->SetFPGADefaults();
        NAND_API_PARMS p = {kPage, 4, 8, 2, 1, {0, 0, 0}, 0};
        drv->SM_InitNandParameters(&p);
        drv->InitPins(8, 166, 167, 165, 164);
        drv->PinSet(8, PIN_LEVEL_LOW);
    }

    void LoadIfNeeded()
    {
        if (need <= fill)
            return;
        const int units = static_cast<int>((need - fill + 511) / 512);
        drv->SD_MassStorageWaitDone();
        drv->SD_MassStorageLoad(units);
        fill += static_cast<u64>(units) * 512;
        loadedUnits += static_cast<u64>(units);
    }

    // One pass over the image from stream position 0; returns the failing DUTs seen.
    u8 Pass(AlgorithmTypes::DEV_OP_E op, bool first)
    {
        u64 a = 0, pos = 0, c = 0;
        drv->SD_MassStorageWaitDone();
        b.rig.Host().StorageStreamCtl(1, &a, &pos, &c);
        if (pos != 0) {
            a = 1, pos = 0, c = 0;
            EXPECT_TRUE(b.rig.Host().StorageStreamCtl(3, &a, &pos, &c));
        }
        const u32 half = drv->TL_MassStorageGetCurrentBRAMBuffer() ? 0x2000 : 0;
        fill = 0x2000 + half;
        need = half;
        u32 bram = half;
        loadedUnits = 0;
        drv->SD_MassStorageWaitDone();
        drv->TL_MassStorageSetAddrWrapMode(1);
        drv->TL_MassStorageSetBRAMAddr(static_cast<u32>(fill));
        drv->SM_Clear();
        bool second = false;
        u8 failed = 0;
        for (u32 block = 0; block < kBlocks; ++block) {
            drv->SM_SetSwitchMask(2, 0);
            need += kPage;
            LoadIfNeeded();
            for (u32 page = 0; page < 64; ++page) {
                const u32 row = Row(block, page);
                const u32 set[5] = {0, 0, (row & 0xFF) * 0x01010101u, ((row >> 8) & 0xFF) * 0x01010101u, 0};
                drv->SM_SetNandAddr(set, second);
                failed |= drv->SM_VerData_GetResult();
                drv->SD_MassStorageWaitDone();
                drv->TL_StartOp(op, kPage, bram, true, first, second);
                if (page < 63) {
                    need += kPage;
                    LoadIfNeeded();
                }
                bram += kPage;
                second = !second;
            }
            failed |= drv->SM_VerData_GetResult();
            EXPECT_EQ(fill, need) << "block " << block;
            drv->SM_ResetSwitchMask();
        }
        drv->SD_MassStorageWaitDone();
        drv->TL_MassStorageSetAddrWrapMode(0);
        drv->SD_MassStorageSetNumPages(16);
        a = 1, pos = loadedUnits * 512, c = 0;
        b.rig.Host().StorageStreamCtl(2, &a, &pos, &c);
        return failed;
    }

    Bench& b;
    std::unique_ptr<NANDHardwareAPI> drv;
    u64 fill = 0, need = 0, loadedUnits = 0;
};

TEST(StreamPass, ProgramsTheImageThenVerifiesItOnTheRepeatPass)
{
    Bench b;
    const std::vector<u8> image = Pattern(5, kBlocks * nand::kBlockBytes);
    b.rig.Host().SetImage(image);
    b.rig.Host().BeginJob();
    try {
        StreamPass s(b);
        EXPECT_EQ(s.Pass(AlgorithmTypes::DEV_OP_PROGRAM, true), 0);
        EXPECT_EQ(s.loadedUnits * 512 + 0x2000, kBlocks * nand::kBlockBytes) << "the range, exactly";
        // One run over the range (the priming at the reported end waits for the next pass).
        const auto& runs = b.rig.Host().StreamedRanges();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].first, 0u);
        EXPECT_EQ(runs[0].second, kBlocks * nand::kBlockBytes);
        for (int d = 0; d < 4; ++d) {
            for (u32 r = 0; r < kBlocks * 64; r += 17) {
                const std::vector<u8> want(image.begin() + r * kPage, image.begin() + (r + 1) * kPage);
                EXPECT_EQ(b.Peek(d, r), want) << "DUT " << d + 1 << " row " << r;
            }
        }
        // DUT 3 loses a bit in block 1; the repeat pass finds it and only it.
        std::vector<u8> page = b.Peek(2, Row(1, 9));
        page[33] ^= 0x04;
        b.Poke(2, Row(1, 9), page);
        EXPECT_EQ(s.Pass(AlgorithmTypes::DEV_OP_VERIFY, false), 0x4);
    } catch (const sim::HostError& e) {
        FAIL() << e.text;
    }
    EXPECT_TRUE(b.rig.Board().Violations().empty()) << b.rig.Board().Violations()[0];
}

} // namespace
