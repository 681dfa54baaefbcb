// The job report: what ran, on what, and what became of each socket, as JSON for the tools
// that keep a production record.
#ifndef NANDPROG_REPORT_H
#define NANDPROG_REPORT_H

#include "CommandLine.h"
#include "Image.h"
#include "Outcome.h"

#include <string>
#include <vector>

namespace nandprog {

struct JobFacts {
    const RunOptions& options;
    const Image& image;
    const sim::JobResult& job;
    const std::vector<SocketOutcome>& sockets;
    const std::vector<std::string>& settingsNeverAsked;
    bool readOutWritten;
    int status;
};

std::string JobReport(const JobFacts& facts);

} // namespace nandprog

#endif
