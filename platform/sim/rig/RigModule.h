// The module loaded into a rig: the loader starts its processes and makes the signal-3
// handshake with the rig's host; destruction sends signal 4 and ends the processes.
#ifndef SIM_RIG_RIG_MODULE_H
#define SIM_RIG_RIG_MODULE_H

#include "ose/SimLoader.h"
#include "rig/SimRig.h"

#include <string>

class TWAlgorithm;

namespace sim {

class RigModule {
public:
    explicit RigModule(SimRig& rig) : m_rig(rig) {}
    ~RigModule();
    RigModule(const RigModule&) = delete;
    RigModule& operator=(const RigModule&) = delete;

    // The algorithm, or null with the reason.
    TWAlgorithm* Load(std::string* error);
    // Signal 4 and its reply, then the processes end.
    bool Unload(std::string* error);
    SimLoader& Loader() { return m_loader; }

private:
    SimRig& m_rig;
    SimLoader m_loader;
    bool m_loaded = false;
};

} // namespace sim

#endif
