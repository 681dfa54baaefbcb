// nandprog's command line, read into one record. Anything malformed is refused with one line
// that names the problem; nothing is run then.
#ifndef NANDPROG_COMMAND_LINE_H
#define NANDPROG_COMMAND_LINE_H

#include "platform/types.h"
#include "rig/JobRunner.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nandprog {

// A refused command line or input; main prints it and ends with status 3.
struct InputError : std::runtime_error {
    explicit InputError(const std::string& what) : std::runtime_error(what) {}
};

enum class FaultKind_E { PROGRAM_FAIL, ERASE_FAIL, BITFLIP, MISSING, WRONG_ID };

struct FaultSpec {
    int socket = 0;
    FaultKind_E kind = FaultKind_E::MISSING;
    u32 block = 0, page = 0, byte = 0, bit = 0;
};

struct RunOptions {
    std::string image;
    std::vector<std::pair<std::string, u32>> values;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<int, u32>> badBlocks; // socket, block
    std::string chipsDir;
    bool socketUsed[5] = {false, true, true, true, true};
    std::vector<sim::JobStep_E> steps;
    std::string readOut;
    std::string dumpDir;
    u16 fpgaVersion = 0xF117;
    u8 fpgaRevision = 1;
    bool stream = false;
    std::vector<FaultSpec> faults;

    // DUT bits of the populated sockets (socket S is DUT 4 - S).
    u8 DutMask() const;
};

enum class Command_E { SCHEMES, RUN };

struct CommandLine {
    Command_E command = Command_E::RUN;
    RunOptions run;
};

// args without the program name.
CommandLine Parse(const std::vector<std::string>& args);

const char* Usage();

} // namespace nandprog

#endif
