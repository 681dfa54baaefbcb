// The image as the host serves it: ImageBufGet, windows, the storage stream; the job's
// parameters, the abort poll, supplies, pins and power, and the work space.
#include "core/HostBoardLink.h"
#include "core/VirtualClock.h"
#include "host/SimHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using sim::SimHost;

const u32 kSmallBlock = 256; // a small block keeps the images of these tests tiny

// The factor 7 repeats every 256 bytes, and the i >> 8 term adds one more per 256, so neighbouring
// blocks differ: byte 0 is 0 and byte 256 is (1792 + 1) & 0xFF = 1. Data served from the wrong
// block therefore fails the comparisons.
std::vector<u8> Pattern(size_t n)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<u8>(i * 7 + (i >> 8));
    return v;
}

// Writes each board call down as text in the order it arrives, so one vector comparison checks the
// calls, their arguments and their order, and also that no extra call was made.
struct BoardSpy : sim::BoardHooks {
    std::vector<std::string> calls;
    void SuppliesCommitted(u16 a, u16 b, u16 c) override
    {
        calls.push_back("supplies " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void PowerRelaySet(bool on) override { calls.push_back(on ? "relay on" : "relay off"); }
    void PinLevelSet(int pin, int level) override
    {
        calls.push_back("pin " + std::to_string(pin) + "=" + std::to_string(level));
    }
    void StreamPositioned(u64 position) override { calls.push_back("stream at " + std::to_string(position)); }
};

// GoogleTest builds a fresh fixture for each test, so faults, windows and stream positions set in
// one test do not reach the next.
struct ImageFixture : ::testing::Test {
    SimHost host;
    std::vector<u8> image = Pattern(1000); // 3 whole blocks of 256 and 232 bytes
    void SetUp() override
    {
        host.SetBlockBytes(kSmallBlock);
        host.SetImage(image);
    }
};

// A non-null pointer selects the copy form: the host fills the caller's buffer and returns how
// many bytes it wrote.
TEST_F(ImageFixture, ImageBufGetCopyFormAndBounds)
{
    // The last row guards against 32-bit overflow: 0xFFFFFFF0 + 0x20 wraps to 0x10, which a plain
    // offset + length check against 1000 would accept.
    struct Case {
        u32 offset, length;
        u32 expect;
    } cases[] = {
        {0, 256, 256},
        {900, 256, 100},  // short at the image's end: the caller sees fewer bytes
        {999, 1, 1},
        {1000, 1, 0},     // at the end
        {5000, 16, 0},    // far past it
        {10, 0, 0},
        {0xFFFFFFF0u, 0x20, 0},
    };
    for (const Case& c : cases) {
        // 300 bytes leaves room behind the longest case of 256, so the 0xEE marker at
        // dst[c.expect] can be read in every row.
        std::vector<u8> dst(300, 0xEE);
        u8* p = dst.data();
        EXPECT_EQ(host.ImageBufGet(c.offset, &p, c.length), c.expect) << c.offset;
        EXPECT_EQ(p, dst.data()) << "the caller's pointer keeps its value";
        for (u32 i = 0; i < c.expect; ++i)
            ASSERT_EQ(dst[i], image[c.offset + i]) << c.offset << "+" << i;
        EXPECT_EQ(dst[c.expect], 0xEE) << "nothing past the count";
    }
    EXPECT_EQ(std::string(host.ParamStrGet(18)), "1000"); // the image's size, not the padded one
}

// A null pointer selects the other form: the host supplies the memory and stores its address in
// the caller's pointer. The 300 bytes from offset 256 cross a block boundary, so the copy is not
// limited to one block.
TEST_F(ImageFixture, ImageBufGetHostMemoryFormIsAWritableCopy)
{
    u8* p = nullptr;
    ASSERT_EQ(host.ImageBufGet(256, &p, 300), 300u);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, image.data() + 256, 300), 0);
    p[0] ^= 0xFF; // the module may write it; the image stays as it was
    u8* q = nullptr;
    // Asking for the same offset again must give the original byte, which shows that the write
    // through p went to a separate copy.
    ASSERT_EQ(host.ImageBufGet(256, &q, 1), 1u);
    EXPECT_EQ(q[0], image[256]);
    u8* none = nullptr;
    // With nothing to deliver the pointer stays null, so a caller can test either the count or the
    // pointer.
    EXPECT_EQ(host.ImageBufGet(1000, &none, 10), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(host.ImageBufGet(0, nullptr, 10), 0u);
}

// When the destination lies in memory the host handed out, the host knows where that memory ends
// and cuts the copy there, whatever length was asked.
TEST_F(ImageFixture, ImageBufGetNeverWritesPastAHostBlock)
{
    u8* small = static_cast<u8*>(host.MemAlloc(100));
    // Starting 50 bytes into a 100-byte block leaves room for 50, so a request for 256 returns 50
    // and records a violation.
    u8* p = small + 50;
    EXPECT_EQ(host.ImageBufGet(0, &p, 256), 50u); // fewer than asked: the caller fails
    EXPECT_EQ(host.Violations().size(), 1u);
    void* ws = nullptr;
    // The work space is bounded in the same way: 64 bytes of room give a count of 64.
    host.SetWorkSpaceSize(64);
    ASSERT_EQ(host.WorkSpaceGet(&ws), 64u);
    p = static_cast<u8*>(ws);
    EXPECT_EQ(host.ImageBufGet(0, &p, 256), 64u);
    // The block is freed by its start address; p has been pointed elsewhere by now.
    host.MemFree(small);

    // The short-delivery fault.
    host.SetImageBufShort(true);
    std::vector<u8> dst(256);
    p = dst.data();
    // Buffer and image both have room for 256 here, so the missing byte comes from the fault
    // alone.
    EXPECT_EQ(host.ImageBufGet(0, &p, 256), 255u);
}

// 1000 bytes need four blocks of 256, which is 1024 bytes, so 24 bytes of padding are added at the
// end.
TEST_F(ImageFixture, WindowsCoverWholePaddedBlocks)
{
    EXPECT_EQ(host.ImageBlocks(), 4u);
    EXPECT_EQ(host.PaddingBytes(), 24u);
    // Four blocks in windows of at most three give one window of blocks 0 to 2 and a shorter one
    // with block 3, at byte offset 3 * 256 = 768.
    host.SetWindowBlocks(3);
    std::vector<ImagePageInfo> ws = host.Windows(sim::WINDOW_MEMORY);
    ASSERT_EQ(ws.size(), 2u);
    EXPECT_EQ(ws[0].start_blk, 0u);
    EXPECT_EQ(ws[0].num_blks, 3u);
    EXPECT_EQ(ws[1].start_blk, 3u);
    EXPECT_EQ(ws[1].num_blks, 1u);
    EXPECT_EQ(ws[1].offset_lo, 768u);
    // end_data_p points at the last byte, not one past it, so the length needs the + 1.
    EXPECT_EQ(ws[1].end_data_p - ws[1].beg_data_p + 1, 256);
    EXPECT_EQ(ws[1].stream_pos, IMAGE_STREAM_POS_NONE);
    // The last block holds image bytes 768 to 999, which are 232 bytes, and then 0xFF up to 256.
    const std::vector<u8> last = SimHost::WindowBytes(ws[1]);
    EXPECT_TRUE(std::equal(image.begin() + 768, image.end(), last.begin()));
    for (size_t i = 232; i < 256; ++i)
        ASSERT_EQ(last[i], 0xFF) << i;

    // A memory window never reaches past the image.
    ImagePageInfo w = host.Window(sim::WINDOW_MEMORY, 2, 10);
    // Ten blocks are asked from block 2, but only blocks 2 and 3 exist, so the count is cut to
    // two. A start behind the last block gives an empty window with a null pointer.
    EXPECT_EQ(w.num_blks, 2u);
    w = host.Window(sim::WINDOW_MEMORY, 9, 1);
    EXPECT_EQ(w.num_blks, 0u);
    EXPECT_EQ(w.beg_data_p, nullptr);
}

// The data of a stream window comes from storage, so its memory holds only poison; a module that
// reads the pointer by mistake gets bytes that are easy to recognise.
TEST_F(ImageFixture, StreamAndReadWindowsArePoisonedScratch)
{
    ImagePageInfo s = host.Window(sim::WINDOW_STREAM, 1, 2);
    EXPECT_EQ(s.src_type, IMAGE_SRC_STORAGE);
    // The stream position is a byte position: block 1 * 256 = 256.
    EXPECT_EQ(s.stream_pos, 256u);
    EXPECT_EQ(s.offset_lo, 256u);
    std::vector<u8> bytes = SimHost::WindowBytes(s);
    ASSERT_EQ(bytes.size(), 512u);
    for (u8 b : bytes)
        ASSERT_EQ(b, host.Memory().Poison());

    // Unpoisoned, a stream window holds the image for a module that reads it instead.
    bytes = SimHost::WindowBytes(host.Window(sim::WINDOW_STREAM, 1, 2, false));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin() + 256));

    // A read window may reach past the image (a read covers the device) and is writable.
    ImagePageInfo r = host.Window(sim::WINDOW_READ, 2, 8);
    // Eight blocks from block 2 go far past the four of the image, and the count is not cut as it
    // is for a memory window.
    EXPECT_EQ(r.num_blks, 8u);
    EXPECT_EQ(r.end_data_p - r.beg_data_p + 1, 8 * 256);
    // Writing the first and the last byte shows that the whole range is writable, and reading the
    // last one back confirms that end_data_p is inclusive.
    r.beg_data_p[0] = 0x12;
    r.end_data_p[0] = 0x34;
    EXPECT_EQ(SimHost::WindowBytes(r).back(), 0x34);
}

TEST_F(ImageFixture, StorageStreamModes)
{
    BoardSpy spy;
    host.SetBoard(&spy);
    host.BeginJob(); // the stream starts at the image's start
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0], "stream at 0");

    // The rows run in order on one host, and each starts at the position the row before it left.
    // The padded end, 1024, is still a valid place; 1025 is refused, leaves the position at 1024
    // and primes nothing.
    struct Case {
        const char* name;
        int mode;
        u64 b;
        bool result;
        u64 aAfter, bAfter; // mode 1 answers
        u64 position;       // the stream's position afterwards
        bool primes;
    } cases[] = {
        {"query", 1, 0, true, 1, 0, 0, false},
        {"seek", 3, 512, true, 1, 512, 512, true},
        {"query after seek", 1, 0, true, 1, 512, 512, false},
        {"seek to the padded end", 3, 1024, true, 1, 1024, 1024, true},
        {"seek past the image", 3, 1025, false, 1, 1025, 1024, false},
        {"report", 2, 768, true, 1, 768, 768, true},
        {"no such mode", 4, 0, false, 1, 0, 768, false},
    };
    for (const Case& c : cases) {
        // A query starts with a at 0, so the 1 expected afterwards must have been written by the
        // host. The other modes pass 1 in.
        u64 a = c.mode == 1 ? 0 : 1, b = c.b, cc = 0;
        const size_t before = spy.calls.size();
        EXPECT_EQ(host.StorageStreamCtl(c.mode, &a, &b, &cc), c.result) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ(a, c.aAfter) << c.name;
            EXPECT_EQ(b, c.bAfter) << c.name;
        }
        EXPECT_EQ(host.StreamPosition(), c.position) << c.name;
        // The number of board calls is compared before and after, so a query or a refused request
        // that primed the stream would fail here.
        EXPECT_EQ(spy.calls.size(), before + (c.primes ? 1 : 0)) << c.name;
        if (c.primes) {
            EXPECT_EQ(spy.calls.back(), "stream at " + std::to_string(c.position)) << c.name;
        }
    }
    // Only the mode 2 row enters the report list; seeks move the position without being listed.
    ASSERT_EQ(host.StreamReports().size(), 1u);
    EXPECT_EQ(host.StreamReports()[0], 768u);

    // The faults: a wrong query answer, a refused seek.
    host.SetStreamQueryAnswer(0);
    u64 a = 0, b = 0, c = 0;
    host.StorageStreamCtl(1, &a, &b, &c);
    EXPECT_EQ(a, 0u);
    host.SetStreamSeekRefused(true);
    a = 1, b = 0;
    // Position 0 is within the image, so the refusal comes from the fault and not from the range
    // check.
    EXPECT_FALSE(host.StorageStreamCtl(3, &a, &b, &c));
    EXPECT_FALSE(host.StorageStreamCtl(1, nullptr, &b, &c));
}

// Reads that touch are joined into one range: 0 to 100 and 100 to 200 become (0, 200). The read at
// 950 leaves a gap and so starts a second range.
TEST_F(ImageFixture, StreamReadsServeThePaddedImageAndAreAccounted)
{
    host.BeginJob();
    std::vector<u8> buf(300, 0);
    host.StreamRead(0, buf.data(), 100);
    host.StreamRead(100, buf.data() + 100, 100);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 200, image.begin()));
    // Bytes 950 to 999 are image data and fill buf[0] to buf[49]; from buf[50] on there is only
    // 0xFF, even past the padded end at 1024.
    host.StreamRead(950, buf.data(), 100); // past the image: 0xFF
    EXPECT_EQ(buf[49], image[999]);
    EXPECT_EQ(buf[50], 0xFF);
    EXPECT_EQ(host.StreamSize(), 1024u);
    ASSERT_EQ(host.StreamedRanges().size(), 2u);
    EXPECT_EQ(host.StreamedRanges()[0], std::make_pair(u64(0), u64(200)));
    // The second number is one past the last byte, and bytes served behind the image count too, so
    // the total is 200 + 100 = 300.
    EXPECT_EQ(host.StreamedRanges()[1], std::make_pair(u64(950), u64(1050)));
    EXPECT_EQ(host.StreamedBytes(), 300u);
    // A new job starts the accounting from zero.
    host.BeginJob();
    EXPECT_EQ(host.StreamedBytes(), 0u);
}

// ---- Job parameters, abort, supplies and pins, work space ----------------------------------

TEST(HostJob, ParametersAndOperationWords)
{
    SimHost host;
    host.SetImage(std::vector<u8>(4224, 0xFF));
    EXPECT_STREQ(host.ParamStrGet(18), "4224");
    EXPECT_STREQ(host.ParamStrGet(19), "simjob");
    // A text parameter without a value answers null, not an empty string.
    EXPECT_EQ(host.ParamStrGet(7), nullptr);
    // A value set explicitly takes the place of the one derived from the image size.
    host.SetParamStr(18, "12");
    EXPECT_STREQ(host.ParamStrGet(18), "12");
    EXPECT_EQ(host.ParamValueGet(8), 0);
    host.SetParamValue(8, 1);
    EXPECT_EQ(host.ParamValueGet(8), 1);
    EXPECT_EQ(host.JobTypeGet(), 1);
    host.SetJobType(2);
    EXPECT_EQ(host.JobTypeGet(), 2);
    host.SetOperation(10);
    // The operation is handed out as a pointer to int words; the first word is the operation code.
    const int* op = host.OperationGet();
    EXPECT_EQ(op[0], 10);
    EXPECT_TRUE(host.PinAvailable(0xA9));
    EXPECT_FALSE(host.PinAvailable(0xAA));
    host.SetPinAvailable(0xA9, false);
    EXPECT_FALSE(host.PinAvailable(0xA9));
}

TEST(HostJob, AbortPlanStaysRaisedUntilTheOperationReturns)
{
    SimHost host;
    std::vector<int> answers;
    // With 2, the first two polls answer 0 and each later poll of this operation answers 1, so
    // code that polls again while it winds down still sees the abort.
    host.AbortAfterPolls(2);
    sim::CallResult r = host.Call("Program", [&] {
        for (int i = 0; i < 5; ++i)
            answers.push_back(host.SysEvtPoll());
        return 1;
    });
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(host.Operations().back().polls, 5u);
    // The next operation starts clear: the plan fired once.
    host.Call("PowerDown", [&] { return host.SysEvtPoll(); });
    EXPECT_EQ(host.Operations().back().result, 0);
    // Raised outside an operation, the abort takes effect at the next poll and lasts until it is
    // cleared.
    host.AbortNow();
    EXPECT_EQ(host.SysEvtPoll(), 1);
    host.ClearAbort();
    EXPECT_EQ(host.SysEvtPoll(), 0);
}

TEST(HostJob, SuppliesPinsAndPowerGoToTheBoardAndTheTimeline)
{
    BoardSpy spy;
    SimHost host(&spy);
    sim::ResetClock();
    // The second argument says whether to apply. With false the value is only stored, so the board
    // sees a single change of all three supplies and no steps in between.
    host.Supply1Set(330, false);
    host.Supply3Set(300, false);
    EXPECT_EQ(host.Supply(1), 0); // stored, not applied
    sim::AdvanceNs(1000);
    host.Supply2Set(800, true);   // applies all three
    host.PinLevelSet(12, 1, 0, 0);
    host.PowerStateSet(true);
    host.DelayMs(10);
    host.PowerStateSet(false);
    host.Supply1Set(0, false);
    host.Supply2Set(0, false);
    host.Supply3Set(0, true);
    // Six supply calls reach the board as two commits, one for each call that passed true.
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"supplies 330 800 300", "pin 12=1", "relay on", "relay off",
                                                   "supplies 0 0 0"}));
    EXPECT_EQ(host.Supply(1), 0);
    EXPECT_EQ(host.PinLevel(12), 1);
    // A pin that was never set reads -1, which keeps it apart from a pin set to 0.
    EXPECT_EQ(host.PinLevel(0xA9), -1);
    // The clock is virtual: 1000 ns from the advance plus 10 ms, or 10,000,000 ns, from the delay.
    EXPECT_EQ(sim::NowNs(), 10001000u);

    const std::vector<sim::TimelineEvent>& t = host.Timeline();
    ASSERT_GE(t.size(), 7u);
    // The three stores come first in the timeline, then the commit as an entry of its own, stamped
    // with the time of the call that applied it.
    EXPECT_EQ(t[2].kind, sim::TL_SUPPLY_SET);
    EXPECT_EQ(t[3].kind, sim::TL_SUPPLIES_APPLIED);
    EXPECT_EQ(t[3].timeNs, 1000u);
    EXPECT_EQ(t[3].a, 330);
    EXPECT_EQ(t[3].c, 300);
    EXPECT_NE(host.TimelineText().find("power on"), std::string::npos);

    // The detection state pairs up; an end without a start is flagged.
    host.BBDetectStateSet(false);
    host.BBDetectStateSet(true);
    EXPECT_EQ(host.BBDetectUnpaired(), 0u);
    host.BBDetectStateSet(true);
    EXPECT_EQ(host.BBDetectUnpaired(), 1u);
}

TEST(HostJob, WorkSpaceIsOneAreaPoisonedAtJobStart)
{
    SimHost host;
    host.SetWorkSpaceSize(0x8400);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(host.WorkSpaceGet(&a), 0x8400u);
    ASSERT_EQ(host.WorkSpaceGet(&b), 0x8400u);
    EXPECT_EQ(a, b);
    u8* p = static_cast<u8*>(a);
    EXPECT_EQ(p[0x83FF], host.Memory().Poison());
    // Clearing one byte first makes the check meaningful: only a new poisoning at job start can
    // bring the poison value back.
    p[0] = 0;
    host.BeginJob();
    EXPECT_EQ(p[0], host.Memory().Poison());
    // Without a work space the size is 0 and the caller's pointer is overwritten with null, so an
    // old address cannot be used by accident.
    host.SetWorkSpaceSize(0);
    EXPECT_EQ(host.WorkSpaceGet(&a), 0u);
    EXPECT_EQ(a, nullptr);
}

} // namespace
