// Read and blank check on the whole simulated programmer: the program-and-verify rig, with the
// image's block count as the device binding's image size (so that a blank check covers only
// the image's blocks), reads of one socket at a time into a fresh window, and the blank check.
#ifndef TESTS_READ_READ_RIG_H
#define TESTS_READ_READ_RIG_H

#include "progver/ProgVerRig.h"

#include <string>
#include <vector>

namespace readtest {

using progver::BLOCK_BYTES;
using progver::FPGA_STANDARD;
using progver::PAGE_BYTES;
using progver::PAGES;

struct ReadRig : progver::ProgVerRig {
    bool StartSmall(const progver::Job& j)
    {
        params.img_blocks = j.blocks;
        return Start(j);
    }

    sim::CallResult BlankCheck()
    {
        Host().SetOperation(1);
        return Run("BlankCheck", [this] { return alg->BlankCheck(); });
    }

    // One byte of a chip's page changed behind the algorithm's back.
    void PokeByte(int d, u32 block, u32 page, u32 column, u8 value)
    {
        std::vector<u8> bytes = ChipPage(d, block, page);
        bytes[column] = value;
        rig->Chip(d).PokePage(block * PAGES + page, bytes.data());
    }
};

} // namespace readtest

#endif
