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

// A refused command line, input or output; main prints it and ends with status 3.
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
    std::string image; // empty: a job that only reads, over the whole device
    bool noOob = false;
    std::vector<std::pair<std::string, u32>> values;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<int, u32>> badBlocks; // socket, block
    std::string chipsDir;
    bool socketUsed[5] = {false, true, true, true, true};
    std::vector<sim::JobStep_E> steps;
    std::string readOut;
    std::string dumpDir;
    std::string reportFile;
    u16 fpgaVersion = 0xF117;
    u8 fpgaRevision = 1;
    bool stream = false;
    std::vector<FaultSpec> faults;

    // DUT bits of the populated sockets (socket S is DUT 4 - S).
    u8 DutMask() const;
};

enum class Command_E { HELP, VERSION, SCHEMES, SETTINGS, RUN };

struct CommandLine {
    Command_E command = Command_E::RUN;
    Command_E helpFor = Command_E::HELP; // HELP: which command's help
    RunOptions run;                      // RUN and SETTINGS
};

// args without the program name.
CommandLine Parse(const std::vector<std::string>& args);

// The text of nandprog --help, or of one command's --help.
std::string HelpText(Command_E command);
// The short form printed after a missing command.
const char* Usage();

// The operation names of --ops, in the order of sim::JobStep_E.
const char* OperationOption(sim::JobStep_E step);

} // namespace nandprog

#endif
