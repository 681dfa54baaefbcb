// The controller-ECC sector codes, on the shared Hamming parity set and Reed-Solomon encoder.
#include "gmpf/GmpfSectorEcc.h"

#include "codes/HammingParity.h"
#include "codes/ReedSolomon.h"

void Compute512_MPC8313(const u8* data, u8* out, int offset)
{
    EccGen_S(data + offset, out);
}

void Compute512_Xil(const u8* data, u8* out, int offset)
{
    HammingParity h;
    h.Compute(data + offset, SECTOR_ECC_DATA_BYTES);
    const u32 v = h.O12() << 12 | h.E12();
    // The controller stores the code complemented over a sector of even parity, so that an
    // erased sector reads back with an erased code.
    const u8 mask = h.p ? 0x00 : 0xFF;
    out[0] = static_cast<u8>(v ^ mask);
    out[1] = static_cast<u8>((v >> 8) ^ mask);
    out[2] = static_cast<u8>((v >> 16) ^ mask);
}

void Compute512_ReedSolomon(const u8* data, u8* out)
{
    // The field, its generator and the encoder's tables are built once, on first use.
    static const ReedSolomonECC rs;
    rs.Encode(data, out);
}
