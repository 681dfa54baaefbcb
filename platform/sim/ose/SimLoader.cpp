/*
 * Checks the linked module's configuration record, starts its static processes on the simulated
 * kernel and plays the host's part in the signal exchange. Load has to succeed first, because the
 * first process it starts is the one that both sends and waits address. Each request is a buffer
 * given away with send, and each reply is a buffer the host then owns and frees in WaitReply.
 * Unload kills the processes whether or not Destroy was called.
 */
#include "ose/SimLoader.h"

#include "platform/ose_lm.h"

#include <cstring>

namespace sim {

namespace {

// The host's view of the handshake signals: the number, then (signal 3) one pointer.
struct HostPtrSig {
    // Has to come first: the kernel writes and reads the signal number in the buffer's first word.
    ose::SIGSELECT sigNo;
    void* p;
};

struct HostDestructSig {
    ose::SIGSELECT sigNo;
};

// Looks for a line starting with key and '='. In "A=1\nB=22", key B matches at 4 with end 8, so
// the value is the 2 characters from 6, "22". A missing key and an empty value both give an empty
// string.
std::string TextValue(const char* text, size_t length, const std::string& key)
{
    std::string all(text, length);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        if (all.compare(at, key.size() + 1, key + "=") == 0)
            return all.substr(at + key.size() + 1, end - at - key.size() - 1);
        at = end + 1;
    }
    return std::string();
}

} // namespace

bool SimLoader::Load(std::string* error)
{
    auto refuse = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (Loaded())
        return refuse("module already loaded");
    const ose::LM_CONFIGURATION& conf = lm_configuration;
    if (ose::BigEndianWord(conf.magic) != ose::LM_CONFIG_MAGIC)
        return refuse("configuration record: bad magic");
    u32 area = ose::BigEndianWord(conf.textAreaSize);
    u32 length = ose::BigEndianWord(conf.textLength);
    // The length has to stay below the area's size, which leaves a byte for the terminating null.
    if (area != sizeof conf.text || length >= area || std::strlen(conf.text) != length)
        return refuse("configuration record: bad text length");
    m_mainName = TextValue(conf.text, length, "OSE_LM_MAIN_NAME");
    if (m_mainName.empty())
        return refuse("configuration record: no main process name");
    // The whole table, which ends at a null name, is checked before anything starts, so a refusal
    // here leaves no process running.
    for (const ose::LM_PROC_ENTRY* e = lm_static_procs; e->name; ++e) {
        if (!e->entry)
            return refuse(std::string("static process ") + e->name + " has no entry");
    }
    // Table order is kept, since AlgProcess takes the first entry.
    for (const ose::LM_PROC_ENTRY* e = lm_static_procs; e->name; ++e)
        m_procs.push_back(SimKernel::Get().CreateProcess(e->name, e->entry, e->priority));
    if (m_procs.empty())
        return refuse("static process table is empty");
    return true;
}

void SimLoader::Unload()
{
    // Kill joins each thread, so no module process is still running when the list is cleared.
    for (ose::PROCESS pid : m_procs)
        SimKernel::Get().Kill(pid);
    m_procs.clear();
}

void SimLoader::SendApiPtr(ProgAPI* api)
{
    union SIGNAL* sig = ose::alloc(sizeof(HostPtrSig), ALG_PTR_SIG);
    reinterpret_cast<HostPtrSig*>(sig)->p = api;
    ose::send(&sig, AlgProcess());
}

void SimLoader::SendDestruct()
{
    union SIGNAL* sig = ose::alloc(sizeof(HostDestructSig), ALG_DESTRUCT_SIG);
    ose::send(&sig, AlgProcess());
}

// With nothing loaded AlgProcess is 0, a pid the kernel does not hand out first or look up, so the
// wait ends at once as WAIT_PEER_DIED.
SimKernel::WAIT_RESULT_E SimLoader::WaitReply(ose::SIGSELECT sigNo, void** ptr, u32 timeoutMs, std::string* error)
{
    const ose::SIGSELECT sel[] = {1, sigNo};
    SimKernel::WAIT_RESULT_E why = SimKernel::WAIT_TIMEOUT;
    union SIGNAL* sig = SimKernel::Get().ReceiveFrom(sel, AlgProcess(), timeoutMs, &why);
    if (sig) {
        // The pointer has to be copied out before free_buf deletes the buffer that holds it.
        if (ptr && sigNo == ALG_PTR_SIG)
            *ptr = reinterpret_cast<HostPtrSig*>(sig)->p;
        ose::free_buf(&sig);
        return SimKernel::WAIT_SIGNAL;
    }
    if (error) {
        if (why == SimKernel::WAIT_PEER_DIED) {
            std::string reason = SimKernel::Get().DeathReason(AlgProcess());
            *error = "module process died" + (reason.empty() ? std::string() : ": " + reason);
        } else {
            *error = "no reply to signal " + std::to_string(sigNo);
        }
    }
    return why;
}

// The reply's word is cast straight from void*, so the module has to send the address of its
// TWAlgorithm part, not of the whole object.
TWAlgorithm* SimLoader::Handshake(ProgAPI* api, std::string* error, u32 timeoutMs)
{
    SendApiPtr(api);
    void* alg = nullptr;
    if (WaitReply(ALG_PTR_SIG, &alg, timeoutMs, error) != SimKernel::WAIT_SIGNAL)
        return nullptr;
    return static_cast<TWAlgorithm*>(alg);
}

// Success means only that the module answered; its processes live on until Unload.
bool SimLoader::Destroy(std::string* error, u32 timeoutMs)
{
    SendDestruct();
    return WaitReply(ALG_DESTRUCT_SIG, nullptr, timeoutMs, error) == SimKernel::WAIT_SIGNAL;
}

} // namespace sim
