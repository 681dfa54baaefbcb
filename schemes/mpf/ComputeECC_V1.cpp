// The four-byte sector code of the "MPF MECC" table page, on the shared Hamming parity set.
#include "mpf/ComputeECC_V1.h"

#include "codes/HammingParity.h"

void ComputeECC_V1(const u8* data, u8* out, int offset)
{
    HammingParity h;
    h.Compute(data + offset, ECC_V1_DATA_BYTES);
    const u32 odd = ~h.O12() & 0xFFFF;
    const u32 even = ~h.E12() & 0xFFFF;
    out[0] = static_cast<u8>(odd >> 8);
    out[1] = static_cast<u8>(odd);
    out[2] = static_cast<u8>(even >> 8);
    out[3] = static_cast<u8>(even);
}
