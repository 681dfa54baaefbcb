// Where the module's developer traces (dbgprintf, dbgwrite) go in the simulation: kept in
// memory for tests, and echoed to standard error when NANDSIM_DEBUG is set.
#ifndef SIM_DEBUG_LOG_H
#define SIM_DEBUG_LOG_H

#include <string>

namespace sim {

// The traces since the last clear; the oldest half is dropped when it grows past a few MB.
const std::string& DebugText();
void DebugClear();
void DebugAppend(const char* text, size_t length);

} // namespace sim

#endif
