#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace nandprog {

namespace {

const u32 kBlocks = 1024;
const u32 kPages = 64;
const u32 kPageBytes = 2112;

// A number in decimal or 0x hex, nothing else around it, at most max.
bool Number(const std::string& text, u64 max, u64* value)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
    if (errno || *end != '\0' || v > max)
        return false;
    *value = v;
    return true;
}

u64 NumberOf(const std::string& text, u64 max, const std::string& what)
{
    u64 v = 0;
    if (!Number(text, max, &v))
        throw InputError(what + ": \"" + text + "\" is not a number from 0 to " + std::to_string(max));
    return v;
}

std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t to = text.find(at, from);
        parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos)
            return parts;
        from = to + 1;
    }
}

int SocketOf(const std::string& text, const std::string& option)
{
    if (text.size() != 1 || text[0] < '1' || text[0] > '4')
        throw InputError(option + ": socket \"" + text + "\" is not 1 to 4");
    return text[0] - '0';
}

void ParseBad(const std::string& spec, RunOptions& o)
{
    const size_t colon = spec.find(':');
    if (colon == std::string::npos || colon + 1 == spec.size())
        throw InputError("--bad " + spec + ": expected S:B[,B...]");
    const int socket = SocketOf(spec.substr(0, colon), "--bad " + spec);
    for (const std::string& b : Split(spec.substr(colon + 1), ','))
        o.badBlocks.emplace_back(socket, static_cast<u32>(NumberOf(b, kBlocks - 1, "--bad " + spec + ": block")));
}

void ParseFault(const std::string& spec, RunOptions& o)
{
    const std::vector<std::string> f = Split(spec, ':');
    const std::string what = "--fault " + spec;
    if (f.size() < 2)
        throw InputError(what + ": expected S:KIND[:...]");
    FaultSpec fault;
    fault.socket = SocketOf(f[0], what);
    struct Kind {
        const char* name;
        FaultKind_E kind;
        size_t fields; // after the kind
        const char* form;
    } const kinds[] = {
        {"program-fail", FaultKind_E::PROGRAM_FAIL, 2, "S:program-fail:BLOCK:PAGE"},
        {"erase-fail", FaultKind_E::ERASE_FAIL, 1, "S:erase-fail:BLOCK"},
        {"bitflip", FaultKind_E::BITFLIP, 4, "S:bitflip:BLOCK:PAGE:BYTE:BIT"},
        {"missing", FaultKind_E::MISSING, 0, "S:missing"},
        {"wrong-id", FaultKind_E::WRONG_ID, 0, "S:wrong-id"},
    };
    const Kind* k = nullptr;
    for (const Kind& c : kinds)
        if (f[1] == c.name)
            k = &c;
    if (!k)
        throw InputError(what + ": unknown fault \"" + f[1] +
                         "\" (program-fail, erase-fail, bitflip, missing, wrong-id)");
    if (f.size() != 2 + k->fields)
        throw InputError(what + ": expected " + k->form);
    fault.kind = k->kind;
    const u64 limits[] = {kBlocks - 1, kPages - 1, kPageBytes - 1, 7};
    const char* const names[] = {"block", "page", "byte", "bit"};
    u32* fields[] = {&fault.block, &fault.page, &fault.byte, &fault.bit};
    for (size_t i = 0; i < k->fields; ++i)
        *fields[i] = static_cast<u32>(NumberOf(f[2 + i], limits[i], what + ": " + names[i]));
    o.faults.push_back(fault);
}

void ParseOps(const std::string& list, RunOptions& o)
{
    o.steps.clear();
    struct Op {
        const char* name;
        sim::JobStep_E step;
    } const ops[] = {
        {"erase", sim::JobStep_E::ERASE},     {"blank-check", sim::JobStep_E::BLANK_CHECK},
        {"program", sim::JobStep_E::PROGRAM}, {"verify", sim::JobStep_E::VERIFY},
        {"read", sim::JobStep_E::READ},
    };
    for (const std::string& name : Split(list, ',')) {
        const Op* found = nullptr;
        for (const Op& op : ops)
            if (name == op.name)
                found = &op;
        if (!found)
            throw InputError("--ops " + list + ": unknown operation \"" + name +
                             "\" (erase, blank-check, program, verify, read)");
        o.steps.push_back(found->step);
    }
}

void ParseSockets(const std::string& list, RunOptions& o)
{
    if (list.empty())
        throw InputError("--sockets: no socket given");
    for (int s = 1; s <= 4; ++s)
        o.socketUsed[s] = false;
    for (char c : list) {
        if (c < '1' || c > '4')
            throw InputError("--sockets " + list + ": socket \"" + std::string(1, c) + "\" is not 1 to 4");
        o.socketUsed[c - '0'] = true;
    }
}

void ParseFpga(const std::string& spec, RunOptions& o)
{
    const size_t colon = spec.find(':');
    o.fpgaVersion = static_cast<u16>(NumberOf(spec.substr(0, colon), 0xFFFF, "--fpga " + spec + ": version"));
    if (colon != std::string::npos)
        o.fpgaRevision = static_cast<u8>(NumberOf(spec.substr(colon + 1), 0xFF, "--fpga " + spec + ": revision"));
}

// NAME=VALUE; the name is everything before the last '=' for numbers, the first for texts.
std::pair<std::string, std::string> Setting(const std::string& spec, const std::string& option, bool text)
{
    const size_t eq = text ? spec.find('=') : spec.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw InputError(option + " " + spec + ": expected NAME=" + (text ? "TEXT" : "VALUE"));
    return {spec.substr(0, eq), spec.substr(eq + 1)};
}

} // namespace

u8 RunOptions::DutMask() const
{
    u8 m = 0;
    for (int s = 1; s <= 4; ++s)
        if (socketUsed[s])
            m |= static_cast<u8>(1u << (4 - s));
    return m;
}

const char* Usage()
{
    return "usage: nandprog schemes\n"
           "       nandprog run --image FILE [--set NAME=VALUE]... [--set-text NAME=TEXT]...\n"
           "                    [--bad S:B[,B...]]... [--chips DIR] [--sockets LIST] [--ops LIST]\n"
           "                    [--read-out FILE] [--dump DIR] [--fpga VER[:REV]] [--stream]\n"
           "                    [--fault SPEC]...\n";
}

CommandLine Parse(const std::vector<std::string>& args)
{
    CommandLine cl;
    if (args.empty())
        throw InputError("no command given (schemes or run)");
    if (args[0] == "schemes") {
        if (args.size() > 1)
            throw InputError("schemes takes no options: \"" + args[1] + "\"");
        cl.command = Command_E::SCHEMES;
        return cl;
    }
    if (args[0] != "run")
        throw InputError("unknown command \"" + args[0] + "\" (schemes or run)");
    RunOptions& o = cl.run;
    ParseOps("erase,blank-check,program,verify", o);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--stream") {
            o.stream = true;
            continue;
        }
        static const char* const withValue[] = {"--image", "--set", "--set-text", "--bad", "--chips", "--sockets",
                                                "--ops", "--read-out", "--dump", "--fpga", "--fault"};
        bool known = false;
        for (const char* w : withValue)
            known = known || a == w;
        if (!known)
            throw InputError("unknown option \"" + a + "\"");
        if (i + 1 >= args.size())
            throw InputError(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--image") {
            o.image = v;
        } else if (a == "--set") {
            auto s = Setting(v, a, false);
            o.values.emplace_back(s.first, static_cast<u32>(NumberOf(s.second, 0xFFFFFFFFu, a + " " + s.first)));
        } else if (a == "--set-text") {
            o.texts.push_back(Setting(v, a, true));
        } else if (a == "--bad") {
            ParseBad(v, o);
        } else if (a == "--chips") {
            o.chipsDir = v;
        } else if (a == "--sockets") {
            ParseSockets(v, o);
        } else if (a == "--ops") {
            ParseOps(v, o);
        } else if (a == "--read-out") {
            o.readOut = v;
        } else if (a == "--dump") {
            o.dumpDir = v;
        } else if (a == "--fpga") {
            ParseFpga(v, o);
        } else if (a == "--fault") {
            ParseFault(v, o);
        }
    }
    if (o.image.empty())
        throw InputError("run needs --image FILE");
    bool reads = false;
    for (sim::JobStep_E s : o.steps)
        reads = reads || s == sim::JobStep_E::READ;
    if (!o.readOut.empty() && !reads)
        throw InputError("--read-out needs read in --ops");
    for (const auto& b : o.badBlocks)
        if (!o.socketUsed[b.first])
            throw InputError("--bad: socket " + std::to_string(b.first) + " is not populated (--sockets)");
    for (const FaultSpec& f : o.faults)
        if (!o.socketUsed[f.socket])
            throw InputError("--fault: socket " + std::to_string(f.socket) + " is not populated (--sockets)");
    return cl;
}

} // namespace nandprog
