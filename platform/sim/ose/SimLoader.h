// The simulated OSE loader and the host's end of the module handshake. Loading checks the
// module's configuration record and starts every process of its static process table; the
// module's static initialisers have already run, at program start, since the module is
// linked into the program. Every wait on the module is bounded: a reply that cannot come
// (the module's process died, or it never answers) ends the wait with a reason.
#ifndef SIM_OSE_SIM_LOADER_H
#define SIM_OSE_SIM_LOADER_H

#include "ose/SimKernel.h"

#include <string>
#include <vector>

class ProgAPI;
class TWAlgorithm;

namespace sim {

class SimLoader {
public:
    // Host-side signal numbers of the handshake.
    static const ose::SIGSELECT ALG_PTR_SIG = 3;
    static const ose::SIGSELECT ALG_DESTRUCT_SIG = 4;
    static const u32 DEFAULT_TIMEOUT_MS = 60000;

    SimLoader() = default;
    SimLoader(const SimLoader&) = delete;
    SimLoader& operator=(const SimLoader&) = delete;
    ~SimLoader() { Unload(); }

    // False, with the reason, when the module's records are refused.
    bool Load(std::string* error = nullptr);
    // Ends the module's processes; their buffers go with them.
    void Unload();
    bool Loaded() const { return !m_procs.empty(); }

    // The module's main process name (from its configuration text) and its algorithm
    // process, the first of its static process table.
    const std::string& MainName() const { return m_mainName; }
    ose::PROCESS AlgProcess() const { return m_procs.empty() ? 0 : m_procs.front(); }

    // The host's side of the exchange, from the calling thread.
    void SendApiPtr(ProgAPI* api);
    void SendDestruct();
    // Waits for reply sigNo from the algorithm process; *ptr receives the pointer word of a
    // signal 3. On anything but WAIT_SIGNAL, *error says why.
    SimKernel::WAIT_RESULT_E WaitReply(ose::SIGSELECT sigNo, void** ptr, u32 timeoutMs, std::string* error);

    // Signal 3 and its reply: the algorithm's TWAlgorithm part, or null with the reason.
    TWAlgorithm* Handshake(ProgAPI* api, std::string* error, u32 timeoutMs = DEFAULT_TIMEOUT_MS);
    // Signal 4 and its reply.
    bool Destroy(std::string* error, u32 timeoutMs = DEFAULT_TIMEOUT_MS);

private:
    std::vector<ose::PROCESS> m_procs;
    std::string m_mainName;
};

} // namespace sim

#endif
