// The table pages' BCH-4 code on the shared binary BCH core, most significant bit first
// throughout.
#include "Bch4BitsM13.h"

#include "codes/Bch.h"

namespace {

const BchCode_T kBch4M13 = {{13, 0x2E91}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};

const BchEncoder& Encoder()
{
    static u64 table[BchTableWords(13 * 4)];
    static const BchEncoder e(kBch4M13, table, sizeof table);
    return e;
}

} // namespace

void BCH_4bits_m13(const u8* data, u8* parity, u32 data_bytes, u32 parity_bytes)
{
    if (!parity)
        return;
    u8 code[BCH4_M13_PARITY_BYTES] = {};
    if (data)
        Encoder().Encode(data, data_bytes, code);
    for (u32 i = 0; i < parity_bytes; i++)
        parity[i] = i < BCH4_M13_PARITY_BYTES ? code[i] : 0;
}
