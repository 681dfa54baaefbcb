// The fault records' constructors and the bit-flip placement.
#include "nand/ChipRandom.h"
#include "nand/NandChip.h"

#include <vector>

namespace sim {

FaultRule FaultRule::ProgramFail(s32 block, s32 page, FaultEffect_E effect)
{
    FaultRule r;
    r.kind = FaultKind_E::PROGRAM_FAIL;
    r.op = ChipOp_E::PROGRAM;
    r.block = block;
    r.page = page;
    r.effect = effect;
    return r;
}

FaultRule FaultRule::EraseFail(s32 block, FaultEffect_E effect)
{
    FaultRule r;
    r.kind = FaultKind_E::ERASE_FAIL;
    r.op = ChipOp_E::ERASE;
    r.block = block;
    r.effect = effect;
    return r;
}

FaultRule FaultRule::StuckBusy(ChipOp_E op, s32 block, s32 page)
{
    FaultRule r;
    r.kind = FaultKind_E::STUCK_BUSY;
    r.op = op;
    r.block = block;
    r.page = page;
    return r;
}

// A transient rule is tied to reads and spoils the page register; otherwise it is tied to
// programs, and the flips stay in the array's copy of the page.
FaultRule FaultRule::ReadBitFlips(s32 block, s32 page, u32 bits, bool transient, u32 seed)
{
    FaultRule r;
    r.kind = FaultKind_E::READ_BIT_FLIPS;
    r.op = transient ? ChipOp_E::READ : ChipOp_E::PROGRAM;
    r.block = block;
    r.page = page;
    r.bits = bits;
    r.transient = transient;
    r.seed = seed;
    return r;
}

void FlipBits(u8* page, const FaultRule& rule, u32 row)
{
    if (rule.column >= nand::kPageBytes)
        return;
    u32 room = nand::kPageBytes - rule.column;
    // A span of 0, or one that would run past the page's end, means everything from the column to
    // the end.
    u32 length = rule.span == 0 || rule.span > room ? room : rule.span;
    u8* buffer = page + rule.column;
    u32 bits = rule.bits;
    u32 seed = rule.seed;
    u32 total = length * 8;
    // Asking for at least as many bits as the range holds inverts the whole range. It also keeps
    // the loop below finite, as that needs an untaken bit to draw.
    if (bits >= total) {
        for (u32 i = 0; i < length; i++)
            buffer[i] = static_cast<u8>(~buffer[i]);
        return;
    }
    ChipRandom rng((static_cast<u64>(seed) << 32) ^ row);
    std::vector<bool> taken(total, false);
    for (u32 n = 0; n < bits;) {
        u32 bit = static_cast<u32>(rng.Below(total));
        if (taken[bit])
            continue;
        // Without this a repeated draw would flip a bit back. Bit 13 is byte 1, mask 0x20.
        taken[bit] = true;
        buffer[bit / 8] ^= static_cast<u8>(1u << (bit % 8));
        n++;
    }
}

} // namespace sim
