// The seven-byte BCH-4 code on the shared BCH core.
#include "bbt/SevenByteEcc.h"

#include "codes/Bch.h"

namespace {

const BchCode_T kBch4 = {{13, 0x201B}, 4, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};

// The table and the encoder are built on the first call and shared afterwards; the table is
// declared first because the encoder's constructor takes it.
const BchEncoder& Bch4()
{
    static u64 table[BchTableWords(13 * 4)];
    static const BchEncoder encoder(kBch4, table, sizeof table);
    return encoder;
}

} // namespace

int SevenByteEcc(const u8* data, int len, u8* code)
{
    // Refused before the cast, which would turn a negative length into a huge one.
    if (len < 0 || len > SEVEN_BYTE_ECC_MAX_BYTES)
        return -1;
    Bch4().Encode(data, static_cast<u32>(len), code);
    return 0;
}
