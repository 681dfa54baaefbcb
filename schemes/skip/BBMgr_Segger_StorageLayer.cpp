// The emFile skip layout with the storage layer's sector codes in block 0.
#include "BBMgr_Segger_StorageLayer.h"

#include "codes/HammingParity.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_Segger_StorageLayer.cpp";
const SEGGER_SKIP_STYLE kStorageLayer = {"BBMgr_Segger_StorageLayer", 276, 284, kSrcFile, true};
const u32 SECTOR_BYTES = 256;
// Where each sector's code is first written in the spare area; a pair exchange then puts
// its bytes in their places.
const u8 kCodeAt[8] = {0x0D, 0x08, 0x1D, 0x18, 0x2D, 0x28, 0x3D, 0x38};
// The line parities of the low byte in the order of a big-endian word's byte addresses.
const int kLowLines[8] = {7, 6, 5, 4, 2, 3, 0, 1};

void PairSwap(u8* p)
{
    const u8 t = p[0];
    p[0] = p[1];
    p[1] = t;
}

} // namespace

u32 FS__ECC256_Calc(const u8* sector)
{
    HammingParity h;
    h.Compute(sector, SECTOR_BYTES);
    u32 columns = 0, high = 0, low = 0;
    for (int k = 5; k >= 0; k--)
        columns = (columns << 1) | h.CP(k);
    for (int i = 15; i >= 8; i--)
        high = (high << 1) | h.LP(i);
    for (int i : kLowLines)
        low = (low << 1) | h.LP(i);
    return ((~columns & 0x3F) << 18) | ((~high & 0xFF) << 8) | (~low & 0xFF);
}

void FS__ECC256_Store(u8* at, u32 ecc)
{
    at[0] = static_cast<u8>(ecc >> 8);
    at[1] = static_cast<u8>(ecc);
    at[2] = static_cast<u8>((ecc >> 16) | 0x03);
}

BadBlockMgr* BBMgr_Segger_StorageLayer::Construct(BB_SCHEME_PARAMS* params)
{
    return new (ALIGNED_BUF_POOL) BBMgr_Segger_StorageLayer(BB_SCHEME_ARGS(params), 0);
}

BBMgr_Segger_StorageLayer::BBMgr_Segger_StorageLayer(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SeggerSkip(BB_SCHEME_CTOR_ARGS, kStorageLayer)
{
}

int BBMgr_Segger_StorageLayer::CaculateEccAndStore(u8** data)
{
    u8* page = m_page_buf_p[0];
    std::memcpy(page, data[0], m_total_page_sz_bytes);
    u8* spare = page + m_mainarea_sz_bytes;
    for (u32 s = 0; s < m_mainarea_sz_bytes / SECTOR_BYTES; s++) {
        const u32 at = kCodeAt[s];
        FS__ECC256_Store(spare + at, FS__ECC256_Calc(data[0] + SECTOR_BYTES * s));
        u8* pairs = spare + (at % 2 ? at - 1 : at);
        PairSwap(pairs);
        PairSwap(pairs + 2);
    }
    for (int d = 0; d < BB_MAX_DUTS; d++)
        data[d] = page;
    return 0;
}

BB_SCHEME_REGISTER(310, "Skip with Segger StorageLayer", BBMgr_Segger_StorageLayer, BBMgr_Segger_StorageLayer);
