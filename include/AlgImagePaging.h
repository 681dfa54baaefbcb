// The interface through which the host hands an image range to program, verify and read.
#ifndef ALG_IMAGE_PAGING_H
#define ALG_IMAGE_PAGING_H

#include "AlgorithmTypes.h"

#include <cstddef>

// The host's description of the image range of one Program, Verify or Read call. On the
// controller it is 48 bytes, big-endian, with 4-byte pointers.
struct ImagePageInfo {
    u8* beg_data_p;  // first byte of the image window in memory
    u8* end_data_p;  // last valid byte of the window, inclusive
    u32 offset_lo;   // low word of the image byte offset held at beg_data_p
    u32 start_blk;   // first logical block of the call
    u32 num_blks;    // number of logical blocks
    u8 aux_b0;       // host fields, not read by the algorithm
    u8 aux_b1;
    u16 aux_h0;
    u16 aux_h1;
    u8 aux_b2;
    u8 unused1;
    u32 offset_hi;   // high word of the image byte offset
    u32 src_type;    // 4: streamed from the programmer's storage; 1: built by the algorithm
    u32 unused2;
    u64 stream_pos;  // storage stream position; all ones: use the byte offset
};

static const u32 IMAGE_SRC_BUILT = 1;
static const u32 IMAGE_SRC_STORAGE = 4;
static const u64 IMAGE_STREAM_POS_NONE = ~static_cast<u64>(0);

#if defined(__powerpc__) && !defined(__powerpc64__)
static_assert(sizeof(ImagePageInfo) == 48, "ImagePageInfo is 48 bytes on the controller");
static_assert(offsetof(ImagePageInfo, end_data_p) == 4, "ImagePageInfo layout");
#endif
static_assert(offsetof(ImagePageInfo, aux_h1) - offsetof(ImagePageInfo, offset_lo) == 16, "ImagePageInfo layout");
static_assert(offsetof(ImagePageInfo, offset_hi) - offsetof(ImagePageInfo, offset_lo) == 20, "ImagePageInfo layout");
static_assert(offsetof(ImagePageInfo, stream_pos) - offsetof(ImagePageInfo, offset_lo) == 32, "ImagePageInfo layout");

class AlgImagePaging : public AlgorithmTypes {
public:
    virtual ~AlgImagePaging() = default;
    virtual int Program(ImagePageInfo& info) = 0;
    virtual int Verify(ImagePageInfo& info) = 0;
    virtual int VerifySecProt() = 0;
    virtual int Read(ImagePageInfo& info) = 0;
    // Image paging is the only thing the base supports.
    virtual bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out = nullptr)
    {
        if (out)
            *out = nullptr;
        return query == ALG_SUPPORT_IMAGE_PAGING;
    }
};

#endif
