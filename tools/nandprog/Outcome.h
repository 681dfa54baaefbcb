// What became of each populated socket in a job, as the host knows it: the failure report
// the module made for it (the step it came in, the operation, the address and what the
// address names), the module's own event-log line about it, and its bad blocks.
#ifndef NANDPROG_OUTCOME_H
#define NANDPROG_OUTCOME_H

#include "CommandLine.h"
#include "rig/JobRunner.h"

#include <string>
#include <vector>

namespace nandprog {

enum class Result_E { PASS, FAIL, NOT_FINISHED };

struct SocketOutcome {
    int socket = 0;
    Result_E result = Result_E::PASS;
    // FAIL with a report: the first report that named the socket.
    const sim::FailureReport* failure = nullptr;
    std::string operation; // "program", ...
    std::string addressKind; // "logical block", "ID byte", "none"
    std::string address;     // "logical block 2 page 5", "the maker ID byte (expected 0xEC)", "no address"
    std::string reason;      // the module's line on it, or empty
    // FAIL without a report: the step whose result was not 0; NOT_FINISHED: the step an
    // error ended (or "loading").
    std::string step;
    int stepResult = 0;
    std::vector<u32> badBlocksBefore, badBlocksAfter; // blocks carrying a bad-block mark
};

// The blocks whose bad-block mark (column 2048 of page 0 or 1) is not erased.
std::vector<u32> MarkedBlocks(const sim::NandChip& chip);

// One outcome per populated socket; the bad blocks the caller fills in.
std::vector<SocketOutcome> SocketOutcomes(const RunOptions& o, const sim::SimHost& host, const sim::JobResult& job);

// "socket 3: FAIL in Program (program at logical block 2 page 6): <the module's line>"
std::string ConsoleLine(const SocketOutcome& s);

const char* ResultName(Result_E r);

// "0x00EC" for (0xEC, 4).
std::string Hex(u32 v, int digits);

} // namespace nandprog

#endif
