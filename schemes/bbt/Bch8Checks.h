// The 13 check bytes of the record pages' sector code: binary BCH over GF(2^13)
// (x^13 + x^4 + x^3 + x + 1), t = 8, over a 512-byte sector. The message takes bit 7 of byte 0
// as its highest coefficient and bit 0 of byte 511 as its lowest; the 104-bit remainder of
// M(x) x^104 by the generator is written highest coefficient first, most significant bit
// first. The shared BCH core divides; this library keeps the code's parameter record and its
// byte-wise encoding table, which its users hand around as they always have.
#ifndef BCH8_CHECKS_H
#define BCH8_CHECKS_H

#include "platform/types.h"

enum {
    BCH8_CHECK_BYTES = 13,
    BCH8_MESSAGE_BYTES = 512,
    BCH8_TABLE_ROWS = 256
};

// The code's parameters, as initialize_BCH fills them.
struct codeparams {
    u32 fieldDegree;      // 13
    u32 twoT;             // 16
    u32 checkBits;        // 104
    u32 generatorTerms;   // 17
    u32 t;                // 8
    u32 messageBits;      // 4096
    u32 codeBits;         // 4200
    u32 one;              // 1
    u32 codeBytes;        // 525
    u32 messageBytes;     // 512
    u32 checkBytes;       // 13
    u32 encCodeBytes;     // 525
    u32 encMessageBytes;  // 512
    u8 generator[16];     // the generator less x^104, most significant byte first; 13 used
    u32 tableRows;        // 256
    u32 tableRowBytes;    // 13
    u32 bitsPerStep;      // 8
    const u8* table_p;    // 256 rows of 13 bytes: row i = (i x^104) mod g(x)
    u32 fieldOrder;       // 8191
};

// Room for a decoder's parameters; nothing decodes, so nothing fills it.
struct decparams {
    u32 reserved;
};

// Fills the record; returns 0.
int initialize_BCH(codeparams* cp, decparams* dp);
// Only the encoder's fields (the same values); returns 0.
int build_bch_encoder(codeparams* cp);
void free_bch_encoder(codeparams* cp);
// Exactly 13 bytes at checks for the 512 bytes at data.
void bch_compute_checks(const codeparams* cp, const u8* data, u8* checks);

// GF(2^13): product, power (exponent modulo 8191) and alpha^i.
u32 gfmul_explicit(u32 a, u32 b);
u32 gfpow_explicit(u32 a, u32 e);
u32 alphapower_explicit(u32 i);
// The field is fixed: 0 for degree 13, -1 for any other; nothing is built.
int make_gf_tables(u32 m);
int make_gf_explicit(u32 m);
int build_gf(u32 m);
void free_gf_tables();

#endif
