// A bad-block scheme for the erase and preparation tests, registered under an ID no job of
// the module uses. It places blocks as the skip scheme does; the test scripts the blocks it
// wants pre-programmed, the pages it builds itself, the blocks it wants marked bad, the
// zero filling and the erase style, and reads back which pages were asked for, in order.
#ifndef TESTS_ERASE_PREP_SCHEME_H
#define TESTS_ERASE_PREP_SCHEME_H

#include "platform/types.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace erasetest {

const u32 kPrepSchemeId = 60010;
const u32 kNoBlock = 0xFFFFFFFF;

struct PreProgBlock {
    u32 logical;
    u32 phys[4];
};

struct PrepScript {
    std::vector<PreProgBlock> preProg;
    // Blocks whose pages the scheme builds itself: main bytes of ownByte(block), spare 0xFF.
    std::set<u32> ownBlocks;
    // Translation overrides: logical block -> physical block per DUT.
    std::map<u32, std::vector<u32>> translate;
    bool bbmStyleErase = false;

    int markBadResult = 2;
    std::vector<u32> markBad[4];
    int markPages = 0;
    u8 markByte = 0x00; // written at the page's first spare byte of the mark page

    int fillZeros = 0;
    int eraseBeforeFill = 0;
};

inline u8 OwnByte(u32 block) { return static_cast<u8>(0xA0 | (block & 0x0F)); }

PrepScript& Script();
// (block, page) of every PageDataGet, in order.
std::vector<std::pair<u32, u32>>& PageAsks();
void Reset();

} // namespace erasetest

#endif
