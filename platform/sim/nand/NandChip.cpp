// Placeholder bodies: the chip reads as erased and is always ready. The full model follows.
#include "nand/NandChip.h"

namespace sim {

class ChipArray {};

ChipTiming ChipTiming::Instant()
{
    ChipTiming t;
    t.readNs = t.programNs = t.eraseNs = t.resetNs = t.resetProgramNs = t.resetEraseNs = 0;
    return t;
}

FaultRule FaultRule::ProgramFail(s32 block, s32 page, FaultEffect_E effect)
{
    FaultRule r;
    r.kind = FaultKind_E::PROGRAM_FAIL;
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
FaultRule FaultRule::ReadBitFlips(s32 block, s32 page, u32 bits, bool transient, u32 seed)
{
    FaultRule r;
    r.kind = FaultKind_E::READ_BIT_FLIPS;
    r.op = ChipOp_E::READ;
    r.block = block;
    r.page = page;
    r.bits = bits;
    r.transient = transient;
    r.seed = seed;
    return r;
}

NandChip::NandChip() : m_id{0xEC, 0xF1, 0x00, 0x95, 0x40}
{
    for (u32 i = 0; i < nand::kPageBytes; i++)
        m_pageRegister[i] = 0xFF;
}
NandChip::~NandChip() = default;

void NandChip::SetPowered(bool on) { m_powered = on; }
void NandChip::SetPresent(bool present) { m_present = present; }
void NandChip::CommandCycle(u8) {}
void NandChip::AddressCycle(u8) {}
void NandChip::DataInCycle(u8) {}
u8 NandChip::DataOutCycle() { return 0xFF; }
void NandChip::DataIn(const u8*, u32) {}
void NandChip::DataOut(u8* dst, u32 count)
{
    for (u32 i = 0; i < count; i++)
        dst[i] = 0xFF;
}
bool NandChip::ReadyLine() { return true; }
u64 NandChip::ReadyAtNs() const { return 0; }
void NandChip::PageProgram(u32, u32, const u8*, u32) {}
void NandChip::PageRead(u32, u32) {}
void NandChip::BlockErase(u32) {}
u8 NandChip::StatusRead() { return 0xE0; }
void NandChip::SetTimingOverride(ChipOp_E, s32, s32, u64) {}
void NandChip::SetId(const u8* bytes, u32 count) { m_id.assign(bytes, bytes + count); }
void NandChip::AddFactoryBadBlock(const FactoryMark& mark) { m_factory.push_back(mark); }
std::vector<u32> NandChip::AddRandomFactoryBadBlocks(u32, u32, bool) { return {}; }
void NandChip::PeekPage(u32, u8* dst) const
{
    for (u32 i = 0; i < nand::kPageBytes; i++)
        dst[i] = 0xFF;
}
void NandChip::PokePage(u32, const u8*) {}
u8 NandChip::ProgramCount(u32) const { return 0; }
u32 NandChip::AllocatedBlocks() const { return 0; }
u64 NandChip::StorageBytes() const { return 0; }
void NandChip::SaveContents(const std::string&) const {}
void NandChip::LoadContents(const std::string&) {}
void NandChip::SaveState(const std::string&) const {}
void NandChip::LoadState(const std::string&) {}

} // namespace sim
