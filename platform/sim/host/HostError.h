// The simulated host's form of the error operation: the module's ExceptionRaise becomes a C++
// throw of this record, caught where the host's call into the algorithm ends.
#ifndef SIM_HOST_ERROR_H
#define SIM_HOST_ERROR_H

#include "platform/types.h"

#include <exception>
#include <string>

namespace sim {

struct HostError : std::exception {
    u32 code = 0;
    u16 line = 0;
    std::string file;
    std::string message;     // empty when the module passed none
    bool hasMessage = false; // the module passed a message (it may be empty)
    std::string text;        // "error <code> at <file> line <line>: <message>"

    HostError() = default;
    HostError(u32 c, u16 l, const char* f, const char* m);
    const char* what() const noexcept override { return text.c_str(); }
};

} // namespace sim

#endif
