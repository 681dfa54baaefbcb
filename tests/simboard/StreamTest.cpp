// The storage stream: the host's image reaches the stream page RAM without the processor,
// primed at every positioning and loaded in 512-byte units, and the engine programs from it.
#include "BoardBench.h"

namespace {

using namespace boardtest;

const u32 kBlock = nand::kBlockBytes;

struct StreamBench : Bench {
    StreamBench()
    {
        image = Pattern(21, 3 * kBlock);
        rig.Host().SetImage(image);
        rig.Host().BeginJob(); // positions the stream at 0
        ram = rig.Board().RamBytes(map::kTlPageRam, 0x4800);
    }
    void Load(u32 units)
    {
        const u32 v = BusRead32(SD_CTRL);
        BusWrite32(SD_CTRL, (v & ~(0x3Fu << 24)) | ((units - 1) << 24) | (1u << 17));
    }
    u64 WaitDone(u64 maxReads = 750002)
    {
        for (u64 i = 1; i <= maxReads; ++i) {
            if (!(BusRead32(SD_CTRL) & (1u << 10)))
                return i;
        }
        return maxReads + 1;
    }
    // True when the stream page RAM holds image bytes [from, from + n) from RAM offset at.
    bool RamHolds(u32 at, u64 from, u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            if (ram[(at + i) % 0x4800] != image[from + i])
                return false;
        }
        return true;
    }
    std::vector<u8> image;
    u8* ram;
};

TEST(Stream, PrimesAtEveryPositioningAndLoadsUnitsWithWrapAround)
{
    StreamBench b;
    // Whatever uses the page RAM between the positioning and the pass does not disturb the
    // priming: it arrives when the stream is armed.
    std::memset(b.ram, 0, 0x4800);
    // As the driver's seek: wrap mode, then the write address right behind the primed bytes.
    BusWrite32(SD_CTRL, BusRead32(SD_CTRL) | (1u << 23));
    BusWrite32(map::kStreamBramAddr, 0x2000 * 2);
    EXPECT_TRUE(b.RamHolds(0, 0, 0x2000));
    EXPECT_EQ(BusRead32(map::kStreamBramAddr), 0x4000u);

    u64 loaded = 0x2000;
    for (int i = 0; i < 6; ++i) {
        const u64 t0 = sim::NowNs();
        b.Load(5);
        const u32 ctrl = BusRead32(SD_CTRL);
        EXPECT_TRUE(ctrl & (1u << 10)) << "busy while it loads";
        EXPECT_FALSE(ctrl & (1u << 17)) << "the start bit is a strobe";
        EXPECT_LE(b.WaitDone(), 750002u);
        EXPECT_GE(sim::NowNs() - t0, 5u * 512 * b.rig.Board().Config().streamNsPerByte);
        EXPECT_TRUE(b.RamHolds(static_cast<u32>(loaded % 0x4800), loaded, 5 * 512)) << "load " << i;
        loaded += 5 * 512;
    }
    EXPECT_EQ(BusRead32(map::kStreamBramAddr), (loaded % 0x4800) * 2);
    EXPECT_EQ(b.rig.Board().StreamReadPosition(), loaded);
    // The host saw one run of image bytes, each once.
    ASSERT_EQ(b.rig.Host().StreamedRanges().size(), 1u);
    EXPECT_EQ(b.rig.Host().StreamedRanges()[0].first, 0u);
    EXPECT_EQ(b.rig.Host().StreamedRanges()[0].second, loaded);

    // The processor's window onto the same RAM.
    std::vector<u8> window(0x4800);
    platform::BusCopyFromRam(window.data(), map::kStorageWindow, 0x4800);
    EXPECT_EQ(std::memcmp(window.data(), b.ram, 0x4800), 0);

    // A seek primes from the new place.
    u64 a = 1, pos = kBlock, c = 0;
    ASSERT_TRUE(b.rig.Host().StorageStreamCtl(3, &a, &pos, &c));
    BusWrite32(map::kStreamBramAddr, 0x2000 * 2);
    EXPECT_TRUE(b.RamHolds(0, kBlock, 0x2000));
    EXPECT_EQ(b.rig.Board().StreamReadPosition(), kBlock + 0x2000);
    EXPECT_TRUE(b.rig.Board().Violations().empty());
}

TEST(Stream, EngineProgramsTheStreamedPage)
{
    StreamBench b;
    BusWrite32(map::kStreamBramAddr, 0x2000 * 2);
    b.EngineSetup();
    const u32 rows[4] = {Row(0, 0), Row(0, 0), Row(0, 0), Row(0, 0)};
    b.AddressSet(0, rows);
    BusWrite32(SM_BRAM_ADDR, 0);
    b.Start(0x100, nand::kPageBytes);
    b.PollCtrl(100001);
    const std::vector<u8> first(b.image.begin(), b.image.begin() + nand::kPageBytes);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(b.Peek(d, Row(0, 0)), first);
}

TEST(Stream, Faults)
{
    {
        StreamBench b;
        b.rig.Board().Faults().streamErrorBit = 12;
        BusWrite32(SD_CTRL, 1u << 23);
        b.Load(1);
        b.WaitDone();
        EXPECT_EQ(BusRead32(SD_CTRL) & (7u << 11), 1u << 12);
    }
    {
        StreamBench b;
        b.rig.Board().Faults().streamStuckBusy = true;
        b.Load(1);
        EXPECT_EQ(b.WaitDone(), 750003u);
    }
    {
        StreamBench b;
        b.rig.Board().Faults().streamAddrMismatch = true;
        BusWrite32(map::kStreamBramAddr, 0x2000 * 2);
        EXPECT_NE(BusRead32(map::kStreamBramAddr) & ~7u, 0x4000u);
    }
    {
        StreamBench b; // past the RAM's end without wrap mode
        BusWrite32(map::kStreamBramAddr, 0x4700 * 2);
        b.Load(1);
        EXPECT_EQ(b.rig.Board().Violations().size(), 1u);
    }
}

} // namespace

namespace {

TEST(Stream, PrimingLandsBeforeTheStorageWindowIsRead)
{
    StreamBench b;
    std::memset(b.ram, 0, 0x4800); // the self-test's clearing, say
    std::vector<u8> got(0x2000);
    platform::BusCopyFromRam(got.data(), map::kStorageWindow, 0x2000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), b.image.begin()));
    // Reads through the engine's own address do not bring it (the self-test reads there).
    u64 a = 1, pos = 2 * kBlock, c = 0;
    ASSERT_TRUE(b.rig.Host().StorageStreamCtl(3, &a, &pos, &c));
    std::memset(b.ram, 0, 0x4800);
    u32 word = 1;
    platform::BusCopyFromRam(&word, map::kTlPageRam, 4);
    EXPECT_EQ(word, 0u);
    BusWrite32(map::kStreamBramAddr, 0x2000 * 2);
    EXPECT_TRUE(b.RamHolds(0, 2 * kBlock, 0x2000));
}

} // namespace
