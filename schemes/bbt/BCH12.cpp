// The BCH-12 table-page code on the shared BCH core.
#include "bbt/BCH12.h"

#include "codes/Bch.h"

namespace {

const BchCode_T kBch12 = {{13, 0x201B}, 12, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};

const BchEncoder& Bch12()
{
    static u64 table[BchTableWords(BCH12::PARITY_BITS)];
    static const BchEncoder encoder(kBch12, table, sizeof table);
    return encoder;
}

} // namespace

void BCH12::Encode(const u8* data, u8* code) { Bch12().Encode(data, MESSAGE_BYTES, code); }

u32 BCH12::GeneratorCoeff(u32 i) { return Bch12().GeneratorCoeff(i); }
