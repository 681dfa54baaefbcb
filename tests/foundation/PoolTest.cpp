// The aligned-buffer pool: a last-in first-out stack of elements in one static buffer.
#include "ServicesRig.h"

#include <cstdint>
#include <cstring>

namespace foundation {
namespace {

const u32 G = LM_Phapi::POOL_GRANULE;

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Where the first element of an empty pool starts.
u8* PoolStart()
{
    std::uintptr_t b = Addr(LM_Phapi::PsHeapBuff);
    return LM_Phapi::PsHeapBuff + (((b + G - 1) & ~static_cast<std::uintptr_t>(G - 1)) - b);
}

u32 Room() { return static_cast<u32>(LM_Phapi::PsHeapBuff + LM_Phapi::POOL_SIZE - PoolStart()); }

struct Pool : ServicesRig {
    void SetUp() override
    {
        ServicesRig::SetUp();
        RegisterOnBoard1();
    }
};

TEST_F(Pool, GranuleKeepsWordsAndPointersAligned)
{
    EXPECT_EQ(G & (G - 1), 0u);
    EXPECT_GE(G, 4u);
    EXPECT_GE(G, alignof(void*));
    EXPECT_EQ(G, sizeof(void*) > 4 ? 8u : 4u);
}

TEST_F(Pool, SizesRoundUpToTheGranule)
{
    struct Case {
        u32 size;
        u32 footprint; // distance to the next element
    } cases[] = {
        {0, G},  // a size of 0 counts as 1
        {1, G},
        {G - 1, G},
        {G, G},
        {G + 1, 2 * G},
        {3 * G - 1, 3 * G},
        {100, (100 + G - 1) / G * G},
    };
    for (const Case& c : cases) {
        u8* a = static_cast<u8*>(LM_Phapi::AlignedBufGet(c.size));
        u8* b = static_cast<u8*>(LM_Phapi::AlignedBufGet(1));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, PoolStart()) << c.size;
        EXPECT_EQ(static_cast<u32>(b - a), c.footprint) << c.size;
        EXPECT_EQ(Addr(b) % G, 0u) << c.size;
        LM_Phapi::AlignedBufFree(b);
        LM_Phapi::AlignedBufFree(a);
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u);
    }
}

TEST_F(Pool, FourteenElementsFitAndTheFifteenthIsRefused)
{
    u8* prev = nullptr;
    for (u32 i = 0; i < LM_Phapi::POOL_MAX_ELEMENTS; ++i) {
        u8* p = static_cast<u8*>(LM_Phapi::AlignedBufGet(16));
        ASSERT_NE(p, nullptr) << i;
        if (prev) {
            EXPECT_EQ(p, prev + 16);
        }
        prev = p;
    }
    sim::HostError e = RaisedBy([] { LM_Phapi::AlignedBufGet(1); });
    ExpectError(e, 31, 136, "LM_Phapi.cpp", "too many elements allocated");
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, LM_Phapi::POOL_MAX_ELEMENTS);
    // The refusal changed nothing: the top element is still the one handed out last.
    LM_Phapi::AlignedBufFree(prev);
    EXPECT_EQ(LM_Phapi::AlignedBufGet(16), prev);
}

TEST_F(Pool, RequestEndingAtTheBufferEndFitsAndOneGranuleMoreDoesNot)
{
    u8* a = static_cast<u8*>(LM_Phapi::AlignedBufGet(G));
    const u32 left = Room() - G;
    // Too big by one granule: refused, with the size asked for in the message.
    sim::HostError e = RaisedBy([&] { LM_Phapi::AlignedBufGet(left + 1); });
    ExpectError(e, 31, 153, "LM_Phapi.cpp", ("unable to alloc " + std::to_string(left + 1) + " bytes").c_str());
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 1u);

    u8* b = static_cast<u8*>(LM_Phapi::AlignedBufGet(left));
    ASSERT_EQ(b, a + G);
    std::memset(b, 0x5A, left); // the whole element is the caller's
    EXPECT_EQ(b + left, LM_Phapi::PsHeapBuff + LM_Phapi::POOL_SIZE);
    // A full buffer refuses even the smallest request.
    ExpectError(RaisedBy([] { LM_Phapi::AlignedBufGet(0); }), 31, 153, "LM_Phapi.cpp", "unable to alloc 0 bytes");
}

TEST_F(Pool, HugeRequestsAreRefusedRatherThanWrapping)
{
    const u32 sizes[] = {0xFFFFFFFFu, 0xFFFFFFFFu - G + 2, 0x80000000u, LM_Phapi::POOL_SIZE + 1};
    for (u32 s : sizes) {
        sim::HostError e = RaisedBy([&] { LM_Phapi::AlignedBufGet(s); });
        EXPECT_EQ(e.code, 31u) << s;
        EXPECT_EQ(e.line, 153) << s;
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u) << s;
    }
    EXPECT_EQ(LM_Phapi::AlignedBufGet(1), PoolStart());
}

TEST_F(Pool, ReleaseIsLastInFirstOut)
{
    u8* a = static_cast<u8*>(LM_Phapi::AlignedBufGet(40));
    u8* b = static_cast<u8*>(LM_Phapi::AlignedBufGet(8));
    u8* c = static_cast<u8*>(LM_Phapi::AlignedBufGet(24));
    // The pointer is not examined: any release drops the most recent element.
    LM_Phapi::AlignedBufFree(a);
    u8* c2 = static_cast<u8*>(LM_Phapi::AlignedBufGet(4));
    EXPECT_EQ(c2, c);
    LM_Phapi::AlignedBufFree(c2);
    LM_Phapi::AlignedBufFree(b);
    EXPECT_EQ(LM_Phapi::AlignedBufGet(1), b);
    LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::AlignedBufFree(nullptr);
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u);
    // More releases than elements leave the pool empty, not wrapped.
    LM_Phapi::AlignedBufFree(nullptr);
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u);
    EXPECT_EQ(LM_Phapi::AlignedBufGet(1), a);
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 1u);
}

TEST(PoolWithoutHost, RefusalWritesTheDebugLineAndReturnsNull)
{
    sim::DebugClear();
    ResetServices();
    for (u32 i = 0; i < LM_Phapi::POOL_MAX_ELEMENTS; ++i)
        ASSERT_NE(LM_Phapi::AlignedBufGet(8), nullptr);
    EXPECT_EQ(LM_Phapi::AlignedBufGet(8), nullptr);
    EXPECT_NE(sim::DebugText().find("Error at LM_Phapi.cpp line 136: too many elements allocated\n"), std::string::npos);
    ResetServices();
    EXPECT_EQ(LM_Phapi::AlignedBufGet(LM_Phapi::POOL_SIZE + 1), nullptr);
    EXPECT_NE(sim::DebugText().find("Error at LM_Phapi.cpp line 153: unable to alloc 14337 bytes\n"), std::string::npos);
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, 0u);
    ResetServices();
}

} // namespace
} // namespace foundation
