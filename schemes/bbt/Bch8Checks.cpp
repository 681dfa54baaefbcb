// The record pages' BCH-8 on the shared BCH core.
#include "bbt/Bch8Checks.h"

#include "codes/Bch.h"

namespace {

// Answers the encoding calls from one fixed BCH encoder, built on first use. The parameter record
// and the byte-wise table are derived from that same encoder, so they agree with the checks it
// computes. bch_compute_checks ignores the record it is given, and the field functions work
// directly on the polynomial.
const u32 kFieldPoly = 0x201B;
const BchCode_T kBch8 = {{13, kFieldPoly}, 8, BCH_MSB_FIRST, BCH_HIGH_FIRST, BCH_MSB_FIRST};
const u32 kCheckBits = 13 * 8;

const BchEncoder& Bch8()
{
    static u64 table[BchTableWords(kCheckBits)];
    static const BchEncoder encoder(kBch8, table, sizeof table);
    return encoder;
}

// Row i is the remainder of the one-byte message i: (i x^104) mod g(x).
struct Bch8Rows {
    u8 row[BCH8_TABLE_ROWS][BCH8_CHECK_BYTES];
    Bch8Rows()
    {
        for (u32 i = 0; i < BCH8_TABLE_ROWS; i++) {
            const u8 byte = static_cast<u8>(i);
            // Row 0 comes out all zero, because a zero message has a zero remainder.
            Bch8().Encode(&byte, 1, row[i]);
        }
    }
};

const Bch8Rows& Rows()
{
    // Static, so the 256 encodings run once and the table_p handed out in records stays valid.
    static const Bch8Rows rows;
    return rows;
}

} // namespace

int build_bch_encoder(codeparams* cp)
{
    if (!cp)
        return -1;
    const BchEncoder& e = Bch8();
    cp->fieldDegree = 13;
    cp->twoT = 16;
    cp->checkBits = kCheckBits;
    cp->generatorTerms = 17;
    cp->t = 8;
    cp->messageBits = 8 * BCH8_MESSAGE_BYTES;
    cp->codeBits = 8 * BCH8_MESSAGE_BYTES + kCheckBits;
    cp->one = 1;
    cp->codeBytes = BCH8_MESSAGE_BYTES + BCH8_CHECK_BYTES;
    cp->messageBytes = BCH8_MESSAGE_BYTES;
    cp->checkBytes = BCH8_CHECK_BYTES;
    cp->encCodeBytes = BCH8_MESSAGE_BYTES + BCH8_CHECK_BYTES;
    cp->encMessageBytes = BCH8_MESSAGE_BYTES;
    // Cleared because the loop below only ORs bits in. Coefficient 103 goes to 0x80 of byte 0,
    // coefficient 0 to 0x01 of byte 12, and bytes 13 to 15 stay 0.
    for (u32 k = 0; k < sizeof cp->generator; k++)
        cp->generator[k] = 0;
    // The generator's coefficients below x^104, x^103 as bit 7 of byte 0.
    for (u32 i = 0; i < kCheckBits; i++)
        if (e.GeneratorCoeff(i))
            cp->generator[(kCheckBits - 1 - i) / 8] |= static_cast<u8>(0x80u >> ((kCheckBits - 1 - i) % 8));
    cp->tableRows = BCH8_TABLE_ROWS;
    cp->tableRowBytes = BCH8_CHECK_BYTES;
    cp->bitsPerStep = 8;
    cp->table_p = &Rows().row[0][0];
    cp->fieldOrder = (1u << 13) - 1;
    return 0;
}

int initialize_BCH(codeparams* cp, decparams* /*dp*/)
{
    return build_bch_encoder(cp) == 0 ? 0 : -1;
}

// A record owns nothing: its table pointer refers to the shared static rows.
void free_bch_encoder(codeparams* /*cp*/) {}

void bch_compute_checks(const codeparams* /*cp*/, const u8* data, u8* checks)
{
    // The code is fixed; the record only says so.
    Bch8().Encode(data, BCH8_MESSAGE_BYTES, checks);
}

u32 gfmul_explicit(u32 a, u32 b) { return GfMultiply(a & 0x1FFF, b & 0x1FFF, kFieldPoly); }

u32 gfpow_explicit(u32 a, u32 e)
{
    // Nonzero field elements satisfy a^8191 = 1, so the exponent can be reduced first.
    e %= (1u << 13) - 1;
    u32 r = 1;
    // Square and multiply: for e = 5, binary 101, the result takes in a and a^4.
    for (u32 base = a & 0x1FFF; e; e >>= 1, base = GfMultiply(base, base, kFieldPoly))
        if (e & 1)
            r = GfMultiply(r, base, kFieldPoly);
    return r;
}

u32 alphapower_explicit(u32 i) { return GfPower(i % ((1u << 13) - 1), kFieldPoly); }

int make_gf_tables(u32 m) { return m == 13 ? 0 : -1; }
int make_gf_explicit(u32 m) { return m == 13 ? 0 : -1; }
int build_gf(u32 m) { return m == 13 ? 0 : -1; }
void free_gf_tables() {}
