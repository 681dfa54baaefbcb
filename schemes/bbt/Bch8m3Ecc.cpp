// The selectable-strength table-page BCH as a thin layer on the shared BCH core: message
// bits least significant first within a byte, the remainder highest coefficient first, packed
// least significant bit first, then the zero fill to whole words.
#include "bbt/Bch8m3Ecc.h"

#include "ErrorCodes.h"
#include "codes/Bch.h"

#include <cstring>

const char kBch8m3UsageText[] =
    "Usage error: <max errors> can be 2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40\n";

namespace {

const char kSrcFile[] = "Bch8m3Ecc.cpp";

const GfField_T kFields[2] = {{13, 0x201B}, {14, 0x402B}};
const u32 kMaxMessageBits = 8192;

// The erased 512- and 524-byte chunks are the common case of a table page; their t = 8,
// GF(2^13) codes are known.
const u8 kErased512[13] = {0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6, 0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52};
const u8 kErased524[13] = {0x9C, 0xD3, 0xA4, 0xF7, 0x6B, 0xB6, 0xCD, 0xC8, 0x80, 0x0E, 0xC8, 0xFA, 0x47};

bool ModeValid(int mode) { return mode == 0 || mode == 1; }

// The one encoder, built for the last (mode, t) asked for.
const BchEncoder& Encoder(int t, int mode)
{
    static u64 table[BchTableWords(kBchMaxParityBits)];
    static BchEncoder encoder;
    static int builtT = 0, builtMode = -1;
    if (t != builtT || mode != builtMode) {
        const BchCode_T code = {kFields[mode], static_cast<u32>(t), BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
        encoder.Build(code, table, sizeof table);
        builtT = t;
        builtMode = mode;
    }
    return encoder;
}

bool AllErased(const u8* data, u32 bytes)
{
    for (u32 i = 0; i < bytes; i++)
        if (data[i] != 0xFF)
            return false;
    return true;
}

} // namespace

bool Bch8m3TValid(int t) { return t >= 2 && t <= 40 && t % 2 == 0; }

u32 Bch8m3EccBytes(int t, int mode)
{
    if (!Bch8m3TValid(t) || !ModeValid(mode))
        return 0;
    const u32 d = kFields[mode].m * static_cast<u32>(t);
    const u32 m = 16 * (d / 16 + 1);
    return 4 * (m / 32 + 1);
}

u32 Bch8m3GeneratorCoeff(int t, int mode, u32 i)
{
    if (!Bch8m3TValid(t) || !ModeValid(mode))
        return 0;
    return Encoder(t, mode).GeneratorCoeff(i);
}

void CalcBCH8m3ECC(FlashProgAPI* api, int t, int n, int mode, const u8* data, u8* ecc)
{
    if (!Bch8m3TValid(t) || !ModeValid(mode) || n < 0 || n % 8 != 0 || static_cast<u32>(n) > kMaxMessageBits)
        api->ExceptionRaise(ERR_ARGUMENT, __LINE__, kSrcFile, kBch8m3UsageText);
    const u32 bytes = static_cast<u32>(n) / 8;
    if (t == 8 && mode == 0 && (bytes == 512 || bytes == 524) && AllErased(data, bytes)) {
        std::memcpy(ecc, bytes == 512 ? kErased512 : kErased524, sizeof kErased512);
        return;
    }
    const BchEncoder& e = Encoder(t, mode);
    const u32 w = Bch8m3EccBytes(t, mode);
    std::memset(ecc, 0, w);
    e.Encode(data, bytes, ecc);
}
