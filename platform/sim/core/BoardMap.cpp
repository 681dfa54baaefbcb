/*
 * Turns a register index into a bus address by a fixed switch, without state or bus access.
 */
#include "core/BoardMap.h"

namespace sim {
namespace map {

BusAddr RegisterAddress(int index)
{
    switch (index) {
    // These u16 registers lie two bytes apart: index 2 gives 0xFA800018 + 4 = 0xFA80001C.
    case 0: case 1: case 2: case 3: return kDutAddr0 + 2 * static_cast<BusAddr>(index);
    case 4: return kPinControl;
    case 5: return kMode;
    case 6: return kDutControl;
    case 7: return kAddrEnable;
    case 8: return kPinConfig;
    case 9: return kPinConfig2;
    case 12: return kFpgaVersion;
    case 13: case 14: case 15: case 16: return kDutData0 + 2 * static_cast<BusAddr>(index - 13);
    case 21: return kPinSelect;
    case 26: return kNandMode;
    default: return 0;
    }
}

} // namespace map
} // namespace sim
