// The simulated OSE kernel: every process is a thread with its own signal queue. Signal
// buffers carry a hidden header (owner, sender, size) in front of the bytes the application
// sees; the kernel reads only the first word, the signal number.
//
// A thread that calls the kernel without having been created by it (the test's or the
// host's own thread) becomes a process on its first call. An exception that escapes a
// process's entry is caught there: the process is marked dead, the error is kept and
// written to the debug log, and every process waiting for it with ReceiveFrom is woken.
#ifndef SIM_OSE_SIM_KERNEL_H
#define SIM_OSE_SIM_KERNEL_H

#include "platform/ose.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class SimKernel {
public:
    static SimKernel& Get();
    ~SimKernel();

    // Starts entry on a thread of its own as a new process.
    ose::PROCESS CreateProcess(const std::string& name, void (*entry)(), u32 priority);
    // The calling thread as a process (made one if it is not yet).
    ose::PROCESS Current();

    // The kernel calls behind the platform's ose:: functions.
    union SIGNAL* Alloc(u32 size, ose::SIGSELECT sigNo);
    void Send(union SIGNAL** sig, ose::PROCESS to);
    union SIGNAL* Receive(const ose::SIGSELECT* sel);
    ose::PROCESS Sender(union SIGNAL** sig);
    void FreeBuf(union SIGNAL** sig);
    void Stop(ose::PROCESS pid);

    // A receive for the side that waits on a peer: returns a matching signal, or null when
    // the peer is dead and nothing matching is queued, or when timeoutMs passed.
    enum WAIT_RESULT_E { WAIT_SIGNAL, WAIT_TIMEOUT, WAIT_PEER_DIED };
    union SIGNAL* ReceiveFrom(const ose::SIGSELECT* sel, ose::PROCESS peer, u32 timeoutMs, WAIT_RESULT_E* why);

    // True once pid waits in a receive that nothing queued matches (within timeoutMs).
    bool WaitBlocked(ose::PROCESS pid, u32 timeoutMs);

    // Ends a created process: a blocked receive unwinds, and the thread is joined. A
    // process that is running module code is waited for until it next calls the kernel.
    void Kill(ose::PROCESS pid);

    bool IsAlive(ose::PROCESS pid);
    // What ended the process with an error; empty while it lives or when it was killed.
    std::string DeathReason(ose::PROCESS pid);
    std::string Name(ose::PROCESS pid);
    size_t QueuedSignals(ose::PROCESS pid);

    // Signal buffers allocated and not yet freed, over every process.
    size_t LiveBuffers();

    struct SendRecord {
        ose::PROCESS from;
        ose::PROCESS to;
        ose::SIGSELECT sigNo;
    };
    std::vector<SendRecord> SendLog();
    void ClearSendLog();

private:
    struct Buffer;
    struct Process;

    SimKernel() = default;
    Process* CurrentLocked(std::unique_lock<std::mutex>& lock);
    Process* Find(ose::PROCESS pid);
    Buffer* HeaderOf(union SIGNAL* sig);
    void Run(Process* p);
    void ReleaseOwnedLocked(Process* p);
    static bool Matches(const ose::SIGSELECT* sel, ose::SIGSELECT sigNo);
    std::deque<Buffer*>::iterator FindMatch(Process* p, const ose::SIGSELECT* sel);
    union SIGNAL* TakeLocked(Process* p, std::deque<Buffer*>::iterator it);
    void CheckKilledLocked(Process* p);

    std::mutex m_lock;
    std::condition_variable m_changed; // any queue, life or block state changed
    std::map<ose::PROCESS, std::unique_ptr<Process>> m_procs;
    std::map<const void*, Buffer*> m_live;
    std::vector<SendRecord> m_sendLog;
    ose::PROCESS m_nextPid = 0x10001;
};

} // namespace sim

#endif
