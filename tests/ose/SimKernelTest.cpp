/*
 * Runs small process entries on the simulated kernel and checks selection, peer death, time-outs,
 * kill and buffer ownership. The test itself acts as a process: it posts NumSig records to
 * processes started through the fixture and waits for their answers with ReceiveFrom, which also
 * ends when the peer dies or the time runs out. A buffer belongs to its allocator or receiver
 * until it is sent or freed, and the fixture compares the count of live buffers around each of its
 * tests. The echo selection is a shared global, so a test fills it before it starts the echo
 * process.
 */
#include "ose/SimKernel.h"

#include "core/DebugLog.h"
#include "platform/ose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using sim::SimKernel;

// Signal records as the processes below see them.
struct NumSig {
    // Has to stay the first member: SigNo takes the number from the first bytes of the buffer.
    ose::SIGSELECT sigNo;
    u32 value;
};

u32 SigNo(union SIGNAL* s)
{
    u32 n;
    std::memcpy(&n, s, sizeof n);
    return n;
}

// Sending gives the buffer away and nulls the caller's pointer, so the record must be filled
// before the send and not touched after it.
void Post(ose::PROCESS to, ose::SIGSELECT no, u32 value = 0)
{
    union SIGNAL* s = ose::alloc(sizeof(NumSig), no);
    reinterpret_cast<NumSig*>(s)->value = value;
    ose::send(&s, to);
    EXPECT_EQ(s, nullptr);
}

// Answers each signal to its sender with the same number and its own value + 1; the
// selection it uses is set by the test before the process starts waiting.
ose::SIGSELECT g_echoSel[8] = {0};
void EchoProcess()
{
    // There is no way out of this loop by itself; the process ends when Kill unwinds the blocked
    // receive.
    for (;;) {
        union SIGNAL* s = ose::receive(g_echoSel);
        // The sender is looked up through the buffer, so this has to come before the buffer is
        // freed.
        ose::PROCESS from = ose::sender(&s);
        union SIGNAL* r = ose::alloc(sizeof(NumSig), SigNo(s));
        reinterpret_cast<NumSig*>(r)->value = reinterpret_cast<NumSig*>(s)->value + 1;
        ose::free_buf(&s);
        ose::send(&r, from);
    }
}

// Holds one buffer of its own, then fails on the first signal it gets.
void ThrowingProcess()
{
    // Still held when the exception leaves the entry, so the fixture's leak check passes only if
    // the kernel takes back a dead process's buffers.
    union SIGNAL* held = ose::alloc(8, 99);
    (void)held;
    const ose::SIGSELECT any[] = {0};
    union SIGNAL* s = ose::receive(any);
    (void)s;
    throw std::runtime_error("error 37 while serving");
}

void ReturningProcess() {}

// Answers one signal, then stops itself.
void StoppingProcess()
{
    const ose::SIGSELECT any[] = {0};
    union SIGNAL* s = ose::receive(any);
    ose::PROCESS from = ose::sender(&s);
    // Returns the received buffer itself, so the answer keeps its number and nothing is left here
    // to free.
    ose::send(&s, from);
    ose::stop(ose::current_process());
}

struct KernelFixture : ::testing::Test {
    SimKernel& k = SimKernel::Get();
    std::vector<ose::PROCESS> started;
    size_t liveAtStart = 0;
    // A baseline instead of zero, so that buffers alive before the test are not counted against
    // it.
    void SetUp() override { liveAtStart = k.LiveBuffers(); }
    void TearDown() override
    {
        // Killing comes before the count because a blocked process still owns its queued signals.
        // The list may hold processes that have already died or been killed, so Kill has to accept
        // those too.
        for (ose::PROCESS p : started)
            k.Kill(p);
        EXPECT_EQ(k.LiveBuffers(), liveAtStart) << "signal buffers leaked";
    }
    ose::PROCESS Start(const char* name, void (*entry)())
    {
        ose::PROCESS p = k.CreateProcess(name, entry, 13);
        // Recorded at once, so TearDown ends the process even when a failed ASSERT leaves the test
        // early.
        started.push_back(p);
        return p;
    }
};

// A selection takes the first queued signal whose number it lists; the others stay queued
// in arrival order.
struct SelectCase {
    const char* name;
    std::vector<u32> queued;
    // Each selection is a count followed by that many signal numbers; a count of 0 takes any
    // signal.
    std::vector<std::vector<ose::SIGSELECT>> selections;
    std::vector<u32> taken;
};

TEST_F(KernelFixture, ReceiveTakesFirstQueuedMatchAndKeepsTheRestInOrder)
{
    // In the third case the queue is 9, 7, 5, 7. The list {5, 7} takes 7 first, because arrival
    // order decides and not the order in the list, then 5; "any" then takes 9 and the last 7
    // remains.
    const SelectCase cases[] = {
        {"any takes arrival order", {5, 3, 7}, {{0}, {0}, {0}}, {5, 3, 7}},
        {"one number skips others", {4, 3, 4}, {{1, 3}, {0}, {0}}, {3, 4, 4}},
        {"list matches earliest of its numbers", {9, 7, 5, 7}, {{2, 5, 7}, {2, 5, 7}, {0}, {1, 7}}, {7, 5, 9, 7}},
        {"same number twice keeps order", {3, 3}, {{1, 3}, {1, 3}}, {3, 3}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ose::PROCESS self = ose::current_process();
        for (size_t i = 0; i < c.queued.size(); ++i)
            Post(self, c.queued[i], static_cast<u32>(i));
        std::vector<u32> order;
        for (const auto& sel : c.selections) {
            union SIGNAL* s = ose::receive(sel.data());
            order.push_back(SigNo(s));
            EXPECT_EQ(ose::sender(&s), self);
            ose::free_buf(&s);
            EXPECT_EQ(s, nullptr);
        }
        EXPECT_EQ(order, c.taken);
        EXPECT_EQ(k.QueuedSignals(self), 0u);
    }
}

TEST_F(KernelFixture, ProcessSeesSenderAndRepliesReachTheHost)
{
    g_echoSel[0] = 0;
    ose::PROCESS echo = Start("echo", EchoProcess);
    // Cleared after the start, so the log holds just the post and the answer, in that order.
    k.ClearSendLog();
    Post(echo, 12, 41);
    const ose::SIGSELECT sel[] = {1, 12};
    SimKernel::WAIT_RESULT_E why;
    union SIGNAL* r = k.ReceiveFrom(sel, echo, 60000, &why);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(why, SimKernel::WAIT_SIGNAL);
    EXPECT_EQ(reinterpret_cast<NumSig*>(r)->value, 42u);
    EXPECT_EQ(ose::sender(&r), echo);
    ose::free_buf(&r);
    auto log = k.SendLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].to, echo);
    EXPECT_EQ(log[1].from, echo);
    EXPECT_EQ(log[1].sigNo, 12u);
}

TEST_F(KernelFixture, NonMatchingSignalWaitsUntilTheProcessSelectsIt)
{
    g_echoSel[0] = 1;
    g_echoSel[1] = 3;
    ose::PROCESS echo = Start("echo3", EchoProcess);
    Post(echo, 4);
    // Once the echo is blocked again it has passed over signal 4, so the count below shows a
    // refused signal and not one still to be looked at.
    ASSERT_TRUE(k.WaitBlocked(echo, 60000));
    EXPECT_EQ(k.QueuedSignals(echo), 1u);
    EXPECT_EQ(k.QueuedSignals(ose::current_process()), 0u);
    Post(echo, 3, 7);
    const ose::SIGSELECT sel[] = {0};
    SimKernel::WAIT_RESULT_E why;
    union SIGNAL* r = k.ReceiveFrom(sel, echo, 60000, &why);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SigNo(r), 3u);
    ose::free_buf(&r);
    EXPECT_EQ(k.QueuedSignals(echo), 1u); // signal 4 is still there
}

TEST_F(KernelFixture, ErrorInAProcessIsReportedAndTheWaitingPeerIsTold)
{
    sim::DebugClear();
    ose::PROCESS p = Start("thrower", ThrowingProcess);
    Post(p, 1);
    const ose::SIGSELECT sel[] = {0};
    // Preset to a value that would be wrong here, so the check proves that ReceiveFrom wrote the
    // result.
    SimKernel::WAIT_RESULT_E why = SimKernel::WAIT_SIGNAL;
    union SIGNAL* r = k.ReceiveFrom(sel, p, 60000, &why);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(why, SimKernel::WAIT_PEER_DIED);
    EXPECT_FALSE(k.IsAlive(p));
    EXPECT_EQ(k.DeathReason(p), "error 37 while serving");
    EXPECT_NE(sim::DebugText().find("process thrower died: error 37 while serving"), std::string::npos);
    // Its buffers went with it; a signal sent to it now is taken back by the kernel.
    Post(p, 2);
    EXPECT_EQ(k.QueuedSignals(p), 0u);
}

TEST_F(KernelFixture, ReturningEntryCountsAsDeath)
{
    ose::PROCESS p = Start("returns", ReturningProcess);
    const ose::SIGSELECT sel[] = {0};
    SimKernel::WAIT_RESULT_E why;
    EXPECT_EQ(k.ReceiveFrom(sel, p, 60000, &why), nullptr);
    EXPECT_EQ(why, SimKernel::WAIT_PEER_DIED);
    EXPECT_EQ(k.DeathReason(p), "process entry returned");
}

TEST_F(KernelFixture, WaitForASilentPeerEndsAtItsTimeOut)
{
    g_echoSel[0] = 1;
    g_echoSel[1] = 3;
    ose::PROCESS echo = Start("silent", EchoProcess);
    Post(echo, 5); // never selected: no reply comes
    const ose::SIGSELECT sel[] = {0};
    SimKernel::WAIT_RESULT_E why;
    // Signal 5 stays queued and the echo stays blocked, so only the time-out can end this wait;
    // unlike a dead peer, the process must still be alive afterwards.
    EXPECT_EQ(k.ReceiveFrom(sel, echo, 20, &why), nullptr);
    EXPECT_EQ(why, SimKernel::WAIT_TIMEOUT);
    EXPECT_TRUE(k.IsAlive(echo));
}

TEST_F(KernelFixture, KillUnwindsABlockedReceiveAndFreesWhatTheProcessHeld)
{
    g_echoSel[0] = 1;
    g_echoSel[1] = 3;
    ose::PROCESS echo = Start("killed", EchoProcess);
    Post(echo, 8);
    Post(echo, 9);
    ASSERT_TRUE(k.WaitBlocked(echo, 60000));
    // Signals 8 and 9 are both queued and unselected, which makes two live buffers that the kill
    // has to release.
    EXPECT_EQ(k.LiveBuffers(), liveAtStart + 2);
    k.Kill(echo);
    EXPECT_FALSE(k.IsAlive(echo));
    // An empty reason tells a kill from a death by exception or by a returning entry.
    EXPECT_EQ(k.DeathReason(echo), "");
    EXPECT_EQ(k.LiveBuffers(), liveAtStart);
}

TEST_F(KernelFixture, StoppedProcessTakesNoMoreSignalsUntilKilled)
{
    ose::PROCESS p = Start("stopper", StoppingProcess);
    Post(p, 6);
    const ose::SIGSELECT sel[] = {0};
    SimKernel::WAIT_RESULT_E why;
    union SIGNAL* r = k.ReceiveFrom(sel, p, 60000, &why);
    ASSERT_NE(r, nullptr);
    ose::free_buf(&r);
    ASSERT_TRUE(k.WaitBlocked(p, 60000));
    Post(p, 7);
    EXPECT_TRUE(k.WaitBlocked(p, 60000));
    // A stopped process still counts as alive, so signal 7 waits in its queue, whereas a signal to
    // a dead process is taken back.
    EXPECT_EQ(k.QueuedSignals(p), 1u);
    EXPECT_TRUE(k.IsAlive(p));
    k.Kill(p);
    EXPECT_FALSE(k.IsAlive(p));
    EXPECT_EQ(k.DeathReason(p), "");
}

TEST_F(KernelFixture, MisusedBuffersAreRefused)
{
    union SIGNAL* s = ose::alloc(4, 1);
    // free_buf nulls the pointer it is given, so a second pointer is needed to try freeing the
    // same buffer twice.
    union SIGNAL* copy = s;
    ose::free_buf(&s);
    EXPECT_THROW(ose::free_buf(&copy), std::logic_error);
    union SIGNAL* none = nullptr;
    EXPECT_THROW(ose::send(&none, ose::current_process()), std::logic_error);
}

TEST(OseClock, DelayAdvancesTheTickClockWithoutSleeping)
{
    u32 before = ose::clock();
    ose::delay(10);
    // A delay of 10 moves the clock by 10 * 1000; the unsigned difference stays right even if the
    // clock wraps in between.
    EXPECT_EQ(ose::clock() - before, 10000u);
}

} // namespace
