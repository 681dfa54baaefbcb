#include "Outcome.h"

#include "nand/NandChip.h"

#include <cctype>
#include <cstdio>

namespace nandprog {

namespace {

const char* OperationName(int op)
{
    switch (op) {
    case 0: return "id-check";
    case 1: return "blank-check";
    case 2: return "erase";
    case 3: return "program";
    case 5: return "verify";
    case 6: return "read";
    case 7: return "bad-block-detection";
    }
    return nullptr;
}

// The sockets a line names (bit S for socket S), as the module's lines name them: "Skt3",
// "Skt 3", "socket 3", "socket(s): 2, 3, ".
unsigned SocketsNamed(const std::string& line)
{
    std::string low;
    for (char c : line)
        low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    unsigned named = 0;
    for (const char* word : {"skt", "socket"}) {
        for (size_t at = low.find(word); at != std::string::npos; at = low.find(word, at + 1)) {
            size_t i = at + std::string(word).size();
            if (low.compare(i, 3, "(s)") == 0)
                i += 3;
            while (i < low.size() && (low[i] == ' ' || low[i] == ':' || low[i] == '#'))
                ++i;
            // A list of single digits 1 to 4, separated by commas and blanks.
            while (i < low.size() && low[i] >= '1' && low[i] <= '4' &&
                   (i + 1 == low.size() || !std::isdigit(static_cast<unsigned char>(low[i + 1])))) {
                named |= 1u << (low[i] - '0');
                ++i;
                while (i < low.size() && (low[i] == ',' || low[i] == ' '))
                    ++i;
            }
        }
    }
    return named;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// The module's line about this socket's failure, from the lines of the same step: the last
// that names the socket since the step's previous failure report, else the first after the
// report (some lines sum up the sockets a check failed); failing both, the last line since
// the previous report that names no socket at all, with how many such lines there were.
std::string ReasonLine(const sim::SimHost& host, const sim::FailureReport& f, int socket)
{
    const std::vector<sim::EventLine>& lines = host.EventLog();
    const std::vector<sim::FailureReport>& reports = host.Failures();
    const size_t k = static_cast<size_t>(&f - reports.data());
    size_t from = 0;
    for (size_t j = k; j-- > 0;)
        if (reports[j].operation == f.operation) {
            from = reports[j].eventLines;
            break;
        }
    const sim::EventLine* before = nullptr;
    const sim::EventLine* after = nullptr;
    const sim::EventLine* unnamed = nullptr;
    size_t unnamedLines = 0;
    for (size_t i = from; i < lines.size() && !after; ++i) {
        if (lines[i].operation != f.operation)
            continue;
        const unsigned named = SocketsNamed(lines[i].text);
        if (named & (1u << socket)) {
            if (i < f.eventLines)
                before = &lines[i];
            else if (!before)
                after = &lines[i];
        } else if (named == 0 && i < f.eventLines) {
            unnamed = &lines[i];
            ++unnamedLines;
        }
    }
    if (before || after)
        return Trimmed((before ? before : after)->text);
    if (!unnamed)
        return std::string();
    return Trimmed(unnamed->text) + (unnamedLines > 1 ? " (the last of " + std::to_string(unnamedLines) + " lines)" : "");
}

// What the error address word of a report names. Reports of the identification carry the ID
// byte; the bad-block detection, and the checks of a socket's bad blocks at power up and
// down, carry none; every other report names a logical block and page.
void DescribeAddress(const sim::FailureReport& f, SocketOutcome& s)
{
    const std::string step = f.operation;
    if (f.op == 0) {
        const u32 kExtraId = 0xED00;
        s.addressKind = "ID byte";
        const std::string expected = Hex(f.data, 2) + " expected";
        if (f.address == 0)
            s.address = "ID byte 1 (the maker code, " + expected + ")";
        else if (f.address == 1)
            s.address = "ID byte 2 (the device code, " + expected + ")";
        else if (f.address >= kExtraId && f.address < kExtraId + 0x100)
            s.address = "ID byte " + std::to_string(f.address - kExtraId + 3) + " (" + expected + ")";
        else
            s.address = "ID address " + Hex(f.address, 1) + " (" + expected + ")";
        return;
    }
    if (f.op == 7 || (f.address == 0 && f.op == 6 && (step == "PowerUp" || step == "PowerDown"))) {
        s.addressKind = "none";
        s.address = "no address";
        return;
    }
    s.addressKind = "logical block";
    s.address = "logical block " + std::to_string(f.block) +
                (f.page < sim::nand::kPagesPerBlock ? " page " + std::to_string(f.page)
                                                    : ", page field " + std::to_string(f.page) +
                                                          " (page and word index)");
}

} // namespace

std::string Hex(u32 v, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

const char* ResultName(Result_E r)
{
    switch (r) {
    case Result_E::PASS: return "PASS";
    case Result_E::FAIL: return "FAIL";
    case Result_E::NOT_FINISHED: return "NOT FINISHED";
    }
    return "?";
}

std::vector<u32> MarkedBlocks(const sim::NandChip& chip)
{
    std::vector<u32> marked;
    std::vector<u8> page(sim::nand::kPageBytes);
    for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
        for (u32 p = 0; p < 2; ++p) {
            chip.PeekPage(b * sim::nand::kPagesPerBlock + p, page.data());
            if (page[sim::nand::kMainBytes] != 0xFF) {
                marked.push_back(b);
                break;
            }
        }
    }
    return marked;
}

std::vector<SocketOutcome> SocketOutcomes(const RunOptions& o, const sim::SimHost& host, const sim::JobResult& job)
{
    const sim::StepRecord* failedResult = nullptr;
    for (const sim::StepRecord& s : job.steps)
        if (s.run && !s.call.raised && s.call.result != 0 && !failedResult)
            failedResult = &s;
    std::vector<SocketOutcome> out;
    for (int socket = 1; socket <= 4; ++socket) {
        if (!o.socketUsed[socket])
            continue;
        SocketOutcome s;
        s.socket = socket;
        if (const sim::FailureReport* f = host.FirstFailure(socket)) {
            s.result = Result_E::FAIL;
            s.failure = f;
            s.step = f->operation;
            const char* name = OperationName(f->op);
            s.operation = name ? name : "operation " + std::to_string(f->op);
            DescribeAddress(*f, s);
            s.reason = ReasonLine(host, *f, socket);
        } else if (job.Raised() || !job.loaded) {
            // An error ended the job: this socket did not go through it, so it has not passed.
            s.result = Result_E::NOT_FINISHED;
            s.step = job.Raised() ? job.Error()->name : "loading";
        } else if (failedResult) {
            s.result = Result_E::FAIL;
            s.step = failedResult->name;
            s.stepResult = failedResult->call.result;
        }
        out.push_back(s);
    }
    return out;
}

std::string ConsoleLine(const SocketOutcome& s)
{
    const std::string head = "socket " + std::to_string(s.socket) + ": ";
    switch (s.result) {
    case Result_E::PASS: return head + "PASS";
    case Result_E::NOT_FINISHED: return head + "not finished (" + s.step + " ended with an error)";
    case Result_E::FAIL: break;
    }
    if (!s.failure)
        return head + "FAIL in " + s.step + ", result " + std::to_string(s.stepResult);
    std::string line = head + "FAIL in " + s.step + ", " + s.operation +
                       (s.addressKind == "none" ? " with no address" : " at " + s.address);
    if (!s.reason.empty())
        line += "; the module: " + s.reason;
    return line;
}

} // namespace nandprog
