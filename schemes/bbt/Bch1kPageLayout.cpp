// The 1 KB-sector BCH code as a thin layer on the shared binary BCH core: message bits least
// significant first within a byte, the remainder highest coefficient first, packed least
// significant bit first.
#include "bbt/Bch1kPageLayout.h"

#include "codes/Bch.h"

#include <cstring>

namespace {

const GfField_T kField = {14, 0x402B}; // x^14 + x^5 + x^3 + x + 1
const BchCode_T kT18 = {kField, 18, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};
const BchCode_T kT30 = {kField, 30, BCH_LSB_FIRST, BCH_HIGH_FIRST, BCH_LSB_FIRST};

const BchEncoder& T18()
{
    static u64 table[BchTableWords(Bch1kPageLayout::T18_PARITY_BITS)];
    static const BchEncoder e(kT18, table, sizeof table);
    return e;
}

const BchEncoder& T30()
{
    static u64 table[BchTableWords(Bch1kPageLayout::T30_PARITY_BITS)];
    static const BchEncoder e(kT30, table, sizeof table);
    return e;
}

} // namespace

void bch_encoder(u8* out, const u8* data, int select, int k, int n)
{
    const BchEncoder& e = select == 0 ? T18() : T30();
    if (!out || !data || k < 0 || k % 4 != 0 || n - k != static_cast<int>(e.ParityBits()) || !e.Ready())
        return;
    BchState s;
    e.Begin(s);
    // Eight bits to a byte, the first bit in bit 0: the core's least-significant-first order.
    const u32 bits = static_cast<u32>(k);
    for (u32 i = 0; i < bits; i += 8) {
        const u32 take = bits - i < 8 ? bits - i : 8;
        u8 byte = 0;
        for (u32 b = 0; b < take; b++)
            byte = static_cast<u8>(byte | (data[i + b] & 1u) << b);
        if (take == 8)
            e.Update(s, &byte, 1);
        else
            e.UpdateBits(s, &byte, take);
    }
    std::memmove(out, data, bits);
    const u32 parityBits = e.ParityBits();
    for (u32 j = 0; j < parityBits; j++)
        out[bits + j] = static_cast<u8>(e.RemainderCoeff(s, parityBits - 1 - j));
}

void Ecc_bch_1kIn_Out32Byte(u8* sector, u8* parity)
{
    T18().Encode(sector, Bch1kPageLayout::SECTOR_BYTES, parity);
}

void GenEccReConstruct(u8* page)
{
    const u32 sector = Bch1kPageLayout::SECTOR_BYTES, code = Bch1kPageLayout::PARITY_BYTES;
    u8 a[Bch1kPageLayout::PARITY_BYTES], b[Bch1kPageLayout::PARITY_BYTES];
    Ecc_bch_1kIn_Out32Byte(page, a);
    Ecc_bch_1kIn_Out32Byte(page + sector, b);
    std::memmove(page + sector + code, page + sector, sector);
    std::memcpy(page + sector, a, code);
    std::memcpy(page + 2 * sector + code, b, code);
}

bool Bch1kPageLayout::Intact(const u8* page)
{
    u8 parity[PARITY_BYTES];
    for (u32 s = 0; s < 2; s++) {
        const u8* sector = page + s * (SECTOR_BYTES + PARITY_BYTES);
        T18().Encode(sector, SECTOR_BYTES, parity);
        if (std::memcmp(parity, sector + SECTOR_BYTES, PARITY_BYTES) != 0)
            return false;
    }
    return true;
}

u32 Bch1kPageLayout::GeneratorCoeff(int select, u32 i)
{
    return (select == 0 ? T18() : T30()).GeneratorCoeff(i);
}
