/*
 * Runs OSE-style processes as threads that pass signal buffers around under one mutex and one
 * condition variable. Alloc registers a buffer in m_live, Send moves its ownership into the
 * target's queue, Receive hands it out, and FreeBuf or the owner's end deletes it. A waiting
 * thread sleeps on m_changed and looks at the shared state again after each wake-up, so a change
 * it could be waiting for has to be followed by a notify. Kill only sets a flag; the process
 * unwinds itself when it next receives, or out of Stop, and finishes in Run.
 */
#include "ose/SimKernel.h"

#include "core/DebugLog.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sim {

// Thrown inside a process's own kernel call to end it; only the entry wrapper catches it,
// and it is deliberately not a std::exception so that module code never mistakes it.
struct ProcessKilledUnwind {
};

struct SimKernel::Buffer {
    ose::PROCESS owner;
    ose::PROCESS sender;
    u32 size;
    // Whole units of max_align_t keep the bytes aligned for ordinary signal structs. The vector is
    // not resized after Alloc, so its data address can serve as the key in m_live.
    std::vector<std::max_align_t> storage;
    union SIGNAL* Signal() { return reinterpret_cast<union SIGNAL*>(storage.data()); }
};

struct SimKernel::Process {
    std::string name;
    ose::PROCESS pid = 0;
    void (*entry)() = nullptr;
    u32 priority = 0;
    bool created = false; // has a thread of the kernel's own
    bool alive = true;
    bool killed = false;
    bool stopped = false;
    // Stays set after a matching signal arrives until the process wakes and takes it, so
    // WaitBlocked looks at the queue as well.
    bool blocked = false;
    std::vector<ose::SIGSELECT> waitSel;
    std::string deathReason;
    std::deque<Buffer*> queue;
    std::thread thread;
};

namespace {

// The calling thread's Process record; a void pointer because that type is private to SimKernel
// and cannot be named here.
thread_local void* t_current = nullptr;

void Report(const std::string& text)
{
    DebugAppend(text.data(), text.size());
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace

SimKernel& SimKernel::Get()
{
    static SimKernel kernel;
    return kernel;
}

SimKernel::~SimKernel()
{
    // Kill takes m_lock itself and the mutex is not recursive, so the pids are collected first and
    // the lock is dropped before the loop.
    std::vector<ose::PROCESS> created;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& kv : m_procs)
            if (kv.second->created)
                created.push_back(kv.first);
    }
    for (ose::PROCESS pid : created)
        Kill(pid);
    std::lock_guard<std::mutex> lock(m_lock);
    // Created processes gave up their buffers in Run; what is left here belongs to threads the
    // kernel did not create.
    for (auto& kv : m_live)
        delete kv.second;
    m_live.clear();
}

SimKernel::Process* SimKernel::Find(ose::PROCESS pid)
{
    auto it = m_procs.find(pid);
    return it == m_procs.end() ? nullptr : it->second.get();
}

// The unused lock parameter makes the caller show that it holds m_lock. Run sets t_current for
// created processes, so only a foreign thread gets a new record here, once.
SimKernel::Process* SimKernel::CurrentLocked(std::unique_lock<std::mutex>&)
{
    if (t_current)
        return static_cast<Process*>(t_current);
    auto p = std::make_unique<Process>();
    p->pid = m_nextPid++;
    p->name = "thread-" + std::to_string(p->pid);
    Process* raw = p.get();
    m_procs[raw->pid] = std::move(p);
    t_current = raw;
    return raw;
}

ose::PROCESS SimKernel::Current()
{
    std::unique_lock<std::mutex> lock(m_lock);
    return CurrentLocked(lock)->pid;
}

ose::PROCESS SimKernel::CreateProcess(const std::string& name, void (*entry)(), u32 priority)
{
    std::unique_lock<std::mutex> lock(m_lock);
    auto p = std::make_unique<Process>();
    p->pid = m_nextPid++;
    p->name = name;
    p->entry = entry;
    p->priority = priority;
    p->created = true;
    Process* raw = p.get();
    m_procs[raw->pid] = std::move(p);
    // The record is already in m_procs and m_lock is still held, so a kernel call made early by
    // entry waits until the thread member has been assigned.
    raw->thread = std::thread([this, raw] { Run(raw); });
    return raw->pid;
}

void SimKernel::Run(Process* p)
{
    t_current = p;
    std::string reason;
    try {
        p->entry();
        reason = "process entry returned";
    } catch (const ProcessKilledUnwind&) {
    } catch (const std::exception& e) {
        reason = e.what();
        // An empty reason stands for a killed process and suppresses the report, so an exception
        // without text needs a substitute.
        if (reason.empty())
            reason = "exception";
    } catch (...) {
        reason = "unknown exception";
    }
    // Unwinding out of a kernel call has released that call's lock, so it can be taken again here.
    std::unique_lock<std::mutex> lock(m_lock);
    p->alive = false;
    p->blocked = false;
    p->deathReason = reason;
    ReleaseOwnedLocked(p);
    // Reported before the waiters wake, so that a peer told of the death finds the report.
    if (!reason.empty())
        Report("SimKernel: process " + p->name + " died: " + reason + "\n");
    m_changed.notify_all();
    lock.unlock();
}

// A process that ends takes its buffers with it, queued or held, as OSE does.
void SimKernel::ReleaseOwnedLocked(Process* p)
{
    // Queued buffers are in m_live too, with this process as owner since Send, so the loop below
    // deletes them and the queue only drops its pointers.
    p->queue.clear();
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it->second->owner == p->pid) {
            delete it->second;
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
}

SimKernel::Buffer* SimKernel::HeaderOf(union SIGNAL* sig)
{
    auto it = m_live.find(sig);
    if (it == m_live.end())
        throw std::logic_error("SimKernel: not a live signal buffer");
    return it->second;
}

union SIGNAL* SimKernel::Alloc(u32 size, ose::SIGSELECT sigNo)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Process* p = CurrentLocked(lock);
    auto* b = new Buffer;
    b->owner = p->pid;
    b->sender = p->pid;
    b->size = size;
    size_t bytes = size < sizeof(ose::SIGSELECT) ? sizeof(ose::SIGSELECT) : size;
    // Rounds up to whole units: with a 16-byte unit, 20 bytes give (20 + 15) / 16 = 2 units. The
    // minimum above leaves room for the signal number even when size is 0.
    b->storage.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t());
    std::memcpy(b->storage.data(), &sigNo, sizeof sigNo);
    m_live[b->Signal()] = b;
    return b->Signal();
}

void SimKernel::Send(union SIGNAL** sig, ose::PROCESS to)
{
    if (!sig || !*sig)
        throw std::logic_error("SimKernel: send of a null signal");
    std::unique_lock<std::mutex> lock(m_lock);
    Process* p = CurrentLocked(lock);
    Buffer* b = HeaderOf(*sig);
    if (b->owner != p->pid)
        throw std::logic_error("SimKernel: send of a signal the process does not own");
    ose::SIGSELECT sigNo;
    std::memcpy(&sigNo, b->storage.data(), sizeof sigNo);
    // Logged before the target is looked up, so signals to dead or unknown processes appear in the
    // log too.
    m_sendLog.push_back(SendRecord{p->pid, to, sigNo});
    b->sender = p->pid;
    *sig = nullptr;
    Process* target = Find(to);
    if (!target || !target->alive) {
        // Nobody will ever receive it: the kernel takes it back.
        m_live.erase(b->Signal());
        delete b;
        // The buffer is gone and the message needs only the local sigNo, so the lock is not held
        // while writing.
        lock.unlock();
        Report("SimKernel: signal " + std::to_string(sigNo) + " sent to a process that is not alive\n");
        return;
    }
    b->owner = to;
    target->queue.push_back(b);
    m_changed.notify_all();
}

// sel[0] is the count of numbers that follow, and 0 accepts any signal: {2, 5, 7} accepts 5 and 7.
bool SimKernel::Matches(const ose::SIGSELECT* sel, ose::SIGSELECT sigNo)
{
    if (sel[0] == 0)
        return true;
    for (u32 i = 1; i <= sel[0]; ++i)
        if (sel[i] == sigNo)
            return true;
    return false;
}

// The oldest queued match wins, whatever the order in sel: with 7 then 5 queued, {2, 5, 7} yields
// 7. A stopped process matches nothing, so its signals stay queued.
std::deque<SimKernel::Buffer*>::iterator SimKernel::FindMatch(Process* p, const ose::SIGSELECT* sel)
{
    if (p->stopped)
        return p->queue.end();
    for (auto it = p->queue.begin(); it != p->queue.end(); ++it) {
        ose::SIGSELECT sigNo;
        std::memcpy(&sigNo, (*it)->storage.data(), sizeof sigNo);
        if (Matches(sel, sigNo))
            return it;
    }
    return p->queue.end();
}

// The buffer leaves the queue but stays in m_live, owned by the receiver until it is freed or sent
// on.
union SIGNAL* SimKernel::TakeLocked(Process* p, std::deque<Buffer*>::iterator it)
{
    Buffer* b = *it;
    p->queue.erase(it);
    p->blocked = false;
    return b->Signal();
}

void SimKernel::CheckKilledLocked(Process* p)
{
    if (p->killed)
        throw ProcessKilledUnwind();
}

union SIGNAL* SimKernel::Receive(const ose::SIGSELECT* sel)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Process* p = CurrentLocked(lock);
    // Copies the count and its numbers, three words for {2, 5, 7}, because WaitBlocked reads the
    // selection from another thread.
    p->waitSel.assign(sel, sel + 1 + sel[0]);
    for (;;) {
        CheckKilledLocked(p);
        auto it = FindMatch(p, p->waitSel.data());
        if (it != p->queue.end())
            return TakeLocked(p, it);
        // Notifies only on the change to blocked. Doing so on every pass would let two waiting
        // processes wake each other without end.
        if (!p->blocked) {
            p->blocked = true;
            m_changed.notify_all();
        }
        m_changed.wait(lock);
    }
}

// The queue is checked before the peer's life, so a signal sent just before the peer died is still
// delivered. The match goes by number alone; peer decides only when waiting has become pointless.
union SIGNAL* SimKernel::ReceiveFrom(const ose::SIGSELECT* sel, ose::PROCESS peer, u32 timeoutMs, WAIT_RESULT_E* why)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_lock);
    Process* p = CurrentLocked(lock);
    p->waitSel.assign(sel, sel + 1 + sel[0]);
    WAIT_RESULT_E result = WAIT_TIMEOUT;
    union SIGNAL* got = nullptr;
    for (;;) {
        CheckKilledLocked(p);
        auto it = FindMatch(p, p->waitSel.data());
        if (it != p->queue.end()) {
            got = TakeLocked(p, it);
            result = WAIT_SIGNAL;
            break;
        }
        Process* other = Find(peer);
        if (!other || !other->alive) {
            result = WAIT_PEER_DIED;
            break;
        }
        if (!p->blocked) {
            p->blocked = true;
            m_changed.notify_all();
        }
        // A signal may have arrived just as the time ran out, so the queue gets one last look
        // before WAIT_TIMEOUT stands.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            it = FindMatch(p, p->waitSel.data());
            if (it != p->queue.end()) {
                got = TakeLocked(p, it);
                result = WAIT_SIGNAL;
            }
            break;
        }
    }
    p->blocked = false;
    if (why)
        *why = result;
    return got;
}

bool SimKernel::WaitBlocked(ose::PROCESS pid, u32 timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        Process* p = Find(pid);
        if (!p || !p->alive)
            return false;
        if (p->blocked && FindMatch(p, p->waitSel.data()) == p->queue.end())
            return true;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
}

// Gives the process that last sent the buffer, or the one that allocated it if it was never sent.
// Ownership is not checked.
ose::PROCESS SimKernel::Sender(union SIGNAL** sig)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return HeaderOf(*sig)->sender;
}

void SimKernel::FreeBuf(union SIGNAL** sig)
{
    if (!sig || !*sig)
        throw std::logic_error("SimKernel: free_buf of a null signal");
    std::unique_lock<std::mutex> lock(m_lock);
    Process* p = CurrentLocked(lock);
    Buffer* b = HeaderOf(*sig);
    if (b->owner != p->pid)
        throw std::logic_error("SimKernel: free_buf of a signal the process does not own");
    m_live.erase(b->Signal());
    delete b;
    *sig = nullptr;
}

// Stopping another process does not suspend its thread: it runs on until a receive, where
// FindMatch no longer gives it anything.
void SimKernel::Stop(ose::PROCESS pid)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Process* self = CurrentLocked(lock);
    Process* p = Find(pid);
    if (!p)
        return;
    p->stopped = true;
    std::string text = "SimKernel: process " + p->name + " stopped\n";
    DebugAppend(text.data(), text.size());
    m_changed.notify_all();
    if (p == self) {
        // A stopped process stays where it is until it is killed.
        p->blocked = true;
        m_changed.notify_all();
        // Other notifications do not end this wait; only the killed flag does, and the unwind then
        // leads back to Run.
        m_changed.wait(lock, [p] { return p->killed; });
        throw ProcessKilledUnwind();
    }
}

void SimKernel::Kill(ose::PROCESS pid)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Process* p = Find(pid);
    if (!p || !p->created)
        return;
    p->killed = true;
    m_changed.notify_all();
    // Run needs m_lock to finish, so joining with it held would deadlock. A process that kills
    // itself skips the join and unwinds at its next receive.
    lock.unlock();
    if (p->thread.joinable() && p->thread.get_id() != std::this_thread::get_id())
        p->thread.join();
}

// Only Run clears alive, so a stopped process still counts as alive, and so does a foreign thread
// that has already ended.
bool SimKernel::IsAlive(ose::PROCESS pid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Process* p = Find(pid);
    return p && p->alive;
}

std::string SimKernel::DeathReason(ose::PROCESS pid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Process* p = Find(pid);
    return p ? p->deathReason : std::string();
}

std::string SimKernel::Name(ose::PROCESS pid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Process* p = Find(pid);
    return p ? p->name : std::string();
}

// Counts signals not yet received; those a process has taken and still holds show up only in
// LiveBuffers.
size_t SimKernel::QueuedSignals(ose::PROCESS pid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Process* p = Find(pid);
    return p ? p->queue.size() : 0;
}

size_t SimKernel::LiveBuffers()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_live.size();
}

std::vector<SimKernel::SendRecord> SimKernel::SendLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sendLog;
}

void SimKernel::ClearSendLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sendLog.clear();
}

} // namespace sim

namespace ose {

// These take no process argument for the caller: the kernel identifies it by the calling thread.
union SIGNAL* alloc(u32 size, SIGSELECT sigNo) { return sim::SimKernel::Get().Alloc(size, sigNo); }
void send(union SIGNAL** sig, PROCESS to) { sim::SimKernel::Get().Send(sig, to); }
union SIGNAL* receive(const SIGSELECT* sel) { return sim::SimKernel::Get().Receive(sel); }
PROCESS sender(union SIGNAL** sig) { return sim::SimKernel::Get().Sender(sig); }
void free_buf(union SIGNAL** sig) { sim::SimKernel::Get().FreeBuf(sig); }
PROCESS current_process() { return sim::SimKernel::Get().Current(); }
void stop(PROCESS pid) { sim::SimKernel::Get().Stop(pid); }

} // namespace ose
