/*
 * Turns the argument list of the nandprog command into a CommandLine and builds the program's help
 * texts. Parse picks the command from the first argument, fills the RunOptions with default
 * operations, then lets ParseOptions look up each further argument in kOptions and call that row's
 * apply function. The same table feeds OptionHelp, so parsing and help stay in step. Small helpers
 * check numbers, sockets, lists and NAME=VALUE pairs as they are read, and bad input leaves by way
 * of a thrown InputError. Checks that involve more than one option wait until all options have
 * been applied, because options may come in any order.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>

namespace nandprog {

namespace {

// The geometry that bounds block, page and byte numbers on the command line; the highest accepted
// value is one less than each. The help texts repeat some of these figures by hand (2112-byte
// pages, byte 0-2111), so a change here has to be carried over there.
const u32 kBlocks = 1024;
const u32 kPages = 64;
const u32 kPageBytes = 2112;

// A number in decimal or 0x hex: digits only, no blank or sign anywhere, at most max.
bool Number(const std::string& text, u64 max, u64* value)
{
    // The size test leaves a bare "0x" to the decimal branch, where the 'x' is refused as a
    // non-digit.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t from = hex ? 2 : 0;
    // True just for an empty text, since a hex text has at least one character after its prefix.
    if (text.size() == from)
        return false;
    u64 v = 0;
    for (size_t i = from; i < text.size(); ++i) {
        // The character functions of cctype are undefined for negative values, which a plain char
        // above 0x7F can have.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (hex ? !std::isxdigit(c) : !std::isdigit(c))
            return false;
        const u64 digit = std::isdigit(c) ? c - '0' : static_cast<u64>(std::tolower(c) - 'a' + 10);
        const u64 base = hex ? 16 : 10;
        // Tests the limit before v grows, so the u64 cannot wrap even when max is large. The first
        // half keeps max - digit from going below zero. With max 1023, "1023" reaches v = 102 and
        // digit 3: (1023 - 3) / 10 is 102, so it passes. "1024" has digit 4: (1023 - 4) / 10 is
        // 101, and 102 is over it.
        if (digit > max || v > (max - digit) / base)
            return false;
        v = v * base + digit;
    }
    *value = v;
    return true;
}

// Number with a thrown error in place of false. The text in `what` opens the message, so a block
// of 2000 in --bad 1:2000 gives: --bad 1:2000: block: "2000" is not a number from 0 to 1023.
// Callers that narrow the result rely on max fitting their type.
u64 NumberOf(const std::string& text, u64 max, const std::string& what)
{
    u64 v = 0;
    if (!Number(text, max, &v))
        throw InputError(what + ": \"" + text + "\" is not a number from 0 to " + std::to_string(max));
    return v;
}

// Keeps empty parts and returns at least one part: "" gives one empty string, "5," gives "5" and
// "", and "1,,2" has an empty middle. Callers therefore have to refuse or skip empty parts
// themselves.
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

// Takes exactly one character, so "01" and "12" are refused. The result is 1 to 4, which lets
// Parse use it as an index into socketUsed.
int SocketOf(const std::string& text, const std::string& option)
{
    if (text.size() != 1 || text[0] < '1' || text[0] > '4')
        throw InputError(option + ": socket \"" + text + "\" is not 1 to 4");
    return text[0] - '0';
}

// "1:5,7" appends the pairs (1, 5) and (1, 7). Repeated --bad options add to the list, and
// duplicates are kept. A stray comma as in "1:5," leaves an empty block, which NumberOf refuses.
void ParseBad(RunOptions& o, const std::string& spec)
{
    const size_t colon = spec.find(':');
    if (colon == std::string::npos || colon + 1 == spec.size())
        throw InputError("--bad " + spec + ": expected S:B[,B...]");
    const int socket = SocketOf(spec.substr(0, colon), "--bad " + spec);
    for (const std::string& b : Split(spec.substr(colon + 1), ','))
        o.badBlocks.emplace_back(socket, static_cast<u32>(NumberOf(b, kBlocks - 1, "--bad " + spec + ": block")));
}

// One kind of fault: its name on the command line, how many numbers follow it, and the two texts
// shown under --fault in the help.
struct FaultForm {
    const char* name;
    FaultKind_E kind;
    size_t fields; // after the kind
    const char* form;
    const char* help;
};

// The field count of a row has to match the parts after the kind in its form text, because
// ParseFault checks the count and shows the form when it is wrong. The names also stand in
// ParseFault's "unknown fault" message, which is written by hand.
const FaultForm kFaults[] = {
    {"program-fail", FaultKind_E::PROGRAM_FAIL, 2, "S:program-fail:BLOCK:PAGE", "every program of that page fails"},
    {"erase-fail", FaultKind_E::ERASE_FAIL, 1, "S:erase-fail:BLOCK", "every erase of that block fails"},
    {"bitflip", FaultKind_E::BITFLIP, 4, "S:bitflip:BLOCK:PAGE:BYTE:BIT",
     "reads of the page flip bit BIT (0-7) of byte BYTE (0-2111)"},
    {"missing", FaultKind_E::MISSING, 0, "S:missing", "the socket holds no chip"},
    {"wrong-id", FaultKind_E::WRONG_ID, 0, "S:wrong-id", "the chip answers with another device's ID"},
};

// Splits the whole text at ':' and lets the kind decide how many parts must follow.
// "2:bitflip:5:3:100:7" has six parts, the socket and kind plus four fields: block 5, page 3, byte
// 100, bit 7.
void ParseFault(RunOptions& o, const std::string& spec)
{
    const std::vector<std::string> f = Split(spec, ':');
    const std::string what = "--fault " + spec;
    if (f.size() < 2)
        throw InputError(what + ": expected S:KIND[:...]");
    FaultSpec fault;
    fault.socket = SocketOf(f[0], what);
    const FaultForm* k = nullptr;
    for (const FaultForm& c : kFaults)
        if (f[1] == c.name)
            k = &c;
    if (!k)
        throw InputError(what + ": unknown fault \"" + f[1] +
                         "\" (program-fail, erase-fail, bitflip, missing, wrong-id)");
    // An exact match, so surplus fields are refused as well as absent ones. It also guarantees
    // that f[2 + i] exists in the loop below.
    if (f.size() != 2 + k->fields)
        throw InputError(what + ": expected " + k->form);
    fault.kind = k->kind;
    // The three arrays run in parallel, in the order block, page, byte, bit. A kind with fewer
    // fields uses the leading entries: erase-fail takes the block alone, program-fail the block
    // and page. A kind needing another order or more than four fields would not fit this loop.
    const u64 limits[] = {kBlocks - 1, kPages - 1, kPageBytes - 1, 7};
    const char* const names[] = {"block", "page", "byte", "bit"};
    u32* fields[] = {&fault.block, &fault.page, &fault.byte, &fault.bit};
    // Fields that the kind does not take keep the values a new FaultSpec starts with.
    for (size_t i = 0; i < k->fields; ++i)
        *fields[i] = static_cast<u32>(NumberOf(f[2 + i], limits[i], what + ": " + names[i]));
    o.faults.push_back(fault);
}

// The operations --ops accepts. Their spelling comes from OperationOption, so a new step needs an
// entry here, a case there and a mention in the error text of ParseOps.
const sim::JobStep_E kSteps[] = {sim::JobStep_E::ERASE, sim::JobStep_E::BLANK_CHECK, sim::JobStep_E::PROGRAM,
                                 sim::JobStep_E::VERIFY, sim::JobStep_E::READ};
// Goes through ParseOps like user input, so its names must be ones that OperationOption returns;
// otherwise Parse would throw for every run and settings command.
const char* const kDefaultOps = "erase,blank-check,program,verify";

void ParseOps(RunOptions& o, const std::string& list)
{
    // Drops the defaults that Parse put in, and any earlier --ops, so the last list given replaces
    // the others instead of adding to them.
    o.steps.clear();
    // Order and repeats are kept, so "erase,erase" gives two steps. An empty list yields one empty
    // name and is refused, which means the steps are never empty after a normal return.
    for (const std::string& name : Split(list, ',')) {
        const sim::JobStep_E* found = nullptr;
        for (const sim::JobStep_E& step : kSteps)
            if (name == OperationOption(step))
                found = &step;
        if (!found)
            throw InputError("--ops " + list + ": unknown operation \"" + name +
                             "\" (erase, blank-check, program, verify, read)");
        o.steps.push_back(*found);
    }
}

// "134" or "1,3,4".
void ParseSockets(RunOptions& o, const std::string& list)
{
    if (list.empty())
        throw InputError("--sockets: no socket given");
    // The list replaces the set of populated sockets rather than adding to it. Indexes follow the
    // socket numbers, so entry 0 is not touched.
    for (int s = 1; s <= 4; ++s)
        o.socketUsed[s] = false;
    for (const std::string& part : Split(list, ',')) {
        if (part.empty())
            throw InputError("--sockets " + list + ": an empty entry");
        // Each character is a socket of its own, which is why "134", "1,3,4" and "13,4" all mean
        // the same. Naming a socket twice changes nothing.
        for (char c : part) {
            if (c < '1' || c > '4')
                throw InputError("--sockets " + list + ": socket \"" + std::string(1, c) + "\" is not 1 to 4");
            o.socketUsed[c - '0'] = true;
        }
    }
}

void ParseFpga(RunOptions& o, const std::string& spec)
{
    const size_t colon = spec.find(':');
    // Without a colon substr(0, npos) takes the whole text, and the revision stays as it was. With
    // one, both halves must be numbers, so "0xF117:" is refused for its empty revision. The limits
    // 0xFFFF and 0xFF make the casts lossless.
    o.fpgaVersion = static_cast<u16>(NumberOf(spec.substr(0, colon), 0xFFFF, "--fpga " + spec + ": version"));
    if (colon != std::string::npos)
        o.fpgaRevision = static_cast<u8>(NumberOf(spec.substr(colon + 1), 0xFF, "--fpga " + spec + ": revision"));
}

// NAME=VALUE; the name is everything before the last '=' for numbers, the first for texts.
std::pair<std::string, std::string> Setting(const std::string& spec, const std::string& option, bool text)
{
    // A number cannot contain '=', so the last one must be the separator and the name may hold
    // others: "a=b=3" is "a=b" with 3. A text may contain '=', so there the first one separates:
    // "a=b=c" is "a" with "b=c".
    const size_t eq = text ? spec.find('=') : spec.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw InputError(option + " " + spec + ": expected NAME=" + (text ? "TEXT" : "VALUE"));
    return {spec.substr(0, eq), spec.substr(eq + 1)};
}

void ParseSet(RunOptions& o, const std::string& v)
{
    // Pairs are appended in command-line order, and a name given twice stays in the list twice.
    const auto s = Setting(v, "--set", false);
    o.values.emplace_back(s.first, static_cast<u32>(NumberOf(s.second, 0xFFFFFFFFu, "--set " + s.first)));
}

// A path option: an empty name is no path at all.
std::string PathOf(const std::string& option, const std::string& v)
{
    if (v.empty())
        throw InputError(option + ": an empty name");
    return v;
}

// Every option, its value's form and its help; the order is the help's.
struct OptionSpec {
    const char* name;
    const char* value; // null: a switch
    bool settings;     // taken by `settings` as well as `run`
    const char* help;
    // Called once per occurrence of the option, with an empty string for a switch. It is a plain
    // function pointer, so a lambda in the table cannot capture anything.
    void (*apply)(RunOptions& o, const std::string& v);
};

// ParseOptions and OptionHelp both walk this table, so a new row is accepted and documented at
// once. Line breaks inside a help text are indented later by HelpEntry and should not carry blanks
// of their own.
const OptionSpec kOptions[] = {
    {"--image", "FILE", false,
     "the image: pages of 2048 main and 64 spare bytes (2112 bytes\n"
     "a page, as nanddump -o writes them), at most the device's\n"
     "size; a job that only reads needs none: it reads the device",
     [](RunOptions& o, const std::string& v) { o.image = PathOf("--image", v); }},
    {"--no-oob", nullptr, false,
     "the image holds 2048-byte pages without spare bytes (as\n"
     "nandwrite without -o and ubinize take them): each page gets\n"
     "64 erased spare bytes (0xFF)",
     [](RunOptions& o, const std::string&) { o.noOob = true; }},
    {"--set", "NAME=VALUE", true,
     "a numeric setting, decimal or 0x hex, such as\n"
     "\"Bad block handling type=1\" (nandprog schemes lists the\n"
     "types, nandprog settings the names a scheme asks for)",
     ParseSet},
    {"--set-text", "NAME=TEXT", true, "a text setting",
     [](RunOptions& o, const std::string& v) { o.texts.push_back(Setting(v, "--set-text", true)); }},
    {"--sockets", "LIST", false, "the populated sockets, such as 13 or 1,3 (default 1234)", ParseSockets},
    {"--ops", "LIST", false,
     "the operations in order, from erase, blank-check, program,\n"
     "verify and read (default erase,blank-check,program,verify);\n"
     "a read reads the first socket still in the job",
     ParseOps},
    {"--bad", "S:B[,B...]", false, "factory bad blocks B of socket S", ParseBad},
    {"--fault", "SPEC", false, "a fault of socket S's chip (its own blocks and pages):", ParseFault},
    {"--fpga", "VER[:REV]", true, "the FPGA's version and revision (default 0xF117:1):", ParseFpga},
    {"--stream", nullptr, false,
     "program and verify take the image from the storage stream\n"
     "(an FPGA with Translane: 0xF117, or 0xF112 from revision 2)",
     [](RunOptions& o, const std::string&) { o.stream = true; }},
    {"--chips", "DIR", false,
     "the chips from a dump: socketS.bin (the whole chip in\n"
     "2112-byte pages) and, where present, socketS.state (its bad\n"
     "blocks, faults and program counts)",
     [](RunOptions& o, const std::string& v) { o.chipsDir = PathOf("--chips", v); }},
    {"--dump", "DIR", false, "saves the chips after the job as socketS.bin and .state",
     [](RunOptions& o, const std::string& v) { o.dumpDir = PathOf("--dump", v); }},
    {"--read-out", "FILE", false, "writes what the read read, in 2112-byte pages (needs read\nin --ops)",
     [](RunOptions& o, const std::string& v) { o.readOut = PathOf("--read-out", v); }},
    {"--report", "FILE", false, "writes a job report in JSON",
     [](RunOptions& o, const std::string& v) { o.reportFile = PathOf("--report", v); }},
};

const char* const kFpgaHelp =
    "0x0008-0x0FFF   standard FPGA: the host drives every bus cycle\n"
    "0xF019          x16 TSOP FPGA: host-driven bus cycles\n"
    "0xF110, 0xF111  page engine from revision 3; revision 4 adds a\n"
    "                second page buffer, 5 per-socket chip enables,\n"
    "                6 the busy-wait delay\n"
    "0xF116          page engine, with bit-error records\n"
    "0xF112          Translane engine from revision 2: streams\n"
    "0xF117          Translane engine that streams, with bit-error\n"
    "                records\n";

const char* const kStatusHelp =
    "exit status: 0 every populated socket passed, 1 a socket failed, 2 the module raised an\n"
    "error, 3 a bad command line, input or output\n";

// The first line gets no indent because the caller has already moved to the column; the later ones
// start with a line break and `column` blanks.
std::string Indented(const char* text, size_t column)
{
    std::string out;
    for (const std::string& line : Split(text, '\n'))
        out += (out.empty() ? "" : "\n" + std::string(column, ' ')) + line;
    return out;
}

const size_t kHelpColumn = 24;

// "  --name VALUE          help", the help's lines under each other.
std::string HelpEntry(const std::string& name, const char* help)
{
    std::string head = "  " + name;
    // A short name is padded to the help column, while one that reaches it puts the help on the
    // next line. "  --set-text NAME=TEXT" is 22 characters long and gets two blanks; from 24 on
    // there would be no gap left.
    if (head.size() < kHelpColumn)
        head.resize(kHelpColumn, ' ');
    else
        head += "\n" + std::string(kHelpColumn, ' ');
    return head + Indented(help, kHelpColumn) + "\n";
}

std::string OptionHelp(bool settingsOnly)
{
    // Two columns deeper than the option help, so the fault forms and FPGA versions read as
    // sub-entries.
    const std::string sub(kHelpColumn + 2, ' ');
    std::string out;
    for (const OptionSpec& opt : kOptions) {
        if (settingsOnly && !opt.settings)
            continue;
        // A switch has a null value form, which must not reach the std::string constructor.
        out += HelpEntry(std::string(opt.name) + (opt.value ? std::string(" ") + opt.value : ""), opt.help);
        // The extra lists hang on the option's name, so renaming --fault or --fpga in the table
        // has to be followed here or its list vanishes from the help.
        if (std::string(opt.name) == "--fault") {
            for (const FaultForm& f : kFaults)
                out += sub + f.form + "\n" + sub + "    " + f.help + "\n";
        } else if (std::string(opt.name) == "--fpga") {
            // The text ends in a line break, so Split returns an empty last part that is skipped
            // here.
            for (const std::string& line : Split(kFpgaHelp, '\n'))
                if (!line.empty())
                    out += sub + line + "\n";
        }
    }
    return out + HelpEntry("-h, --help", "this text");
}

// Matches the full name, without abbreviations. The pointer leads into the constant table and
// stays valid; null means no such option.
const OptionSpec* FindOption(const std::string& name)
{
    for (const OptionSpec& opt : kOptions)
        if (name == opt.name)
            return &opt;
    return nullptr;
}

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }

// The options of run or settings, --opt VALUE or --opt=VALUE.
void ParseOptions(const std::vector<std::string>& args, bool settings, RunOptions& o)
{
    const char* const command = settings ? "settings" : "run";
    // Starts after the command word. Options take effect from left to right as they are met.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Looks for '=' just in arguments that begin with "--", and takes the first one.
        // "--set=Bad block handling type=1" thus splits into "--set" and "Bad block handling
        // type=1", which Setting splits again.
        const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, eq);
        const OptionSpec* opt = FindOption(name);
        // An option that exists but belongs to run alone is reported as unknown under settings, in
        // line with that command's help.
        if (!opt || (settings && !opt->settings))
            throw InputError("unknown option \"" + name + "\" (nandprog " + command + " --help lists them)");
        std::string value;
        if (!opt->value) {
            // Tests for the '=' itself, so "--stream=" is refused even though nothing follows it.
            if (eq != std::string::npos)
                throw InputError(name + " takes no value");
        } else if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Advances i so that the value is not read as an option in the next round. It is taken
            // as it stands, even if it begins with "--".
            value = args[++i];
        } else {
            throw InputError(name + " needs a value");
        }
        opt->apply(o, value);
    }
}

} // namespace

// The command-line word for a step. ParseOps compares user input against it, so changing a word
// here changes what --ops accepts.
const char* OperationOption(sim::JobStep_E step)
{
    switch (step) {
    case sim::JobStep_E::ERASE: return "erase";
    case sim::JobStep_E::BLANK_CHECK: return "blank-check";
    case sim::JobStep_E::PROGRAM: return "program";
    case sim::JobStep_E::VERIFY: return "verify";
    case sim::JobStep_E::READ: return "read";
    }
    return "?";
}

// One bit per populated socket, in reverse order: socket 1 is bit 3 and socket 4 is bit 0. Sockets
// 1 and 3 give 8 + 2 = 0x0A.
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
    return "usage: nandprog run [--image FILE] [OPTION]...   one job on the simulated programmer\n"
           "       nandprog settings --set \"Bad block handling type=ID\" [OPTION]...\n"
           "       nandprog schemes | --version | --help\n";
}

// Commands without a page of their own, HELP among them, get the general text. The default branch
// wraps its literal in std::string because kStatusHelp is a pointer, and two C strings cannot be
// joined with +.
std::string HelpText(Command_E command)
{
    switch (command) {
    case Command_E::RUN:
        return "usage: nandprog run [--image FILE] [OPTION]...\n"
               "\n"
               "Runs one job on the simulated programmer: the module is loaded and initialised with\n"
               "the settings, the chips of the populated sockets are powered up, taken through the\n"
               "operations and powered down. It prints the event log as the module posts it, one line\n"
               "per populated socket (PASS, or the step, operation and address that failed it and the\n"
               "module's own line on it), the virtual time of each step against the least time the\n"
               "chips' data sheet allows, and every --set the module never asked for.\n"
               "\n"
               "Options (--opt VALUE or --opt=VALUE):\n" +
               OptionHelp(false) +
               "\n"
               "No output may overwrite an input; every output is checked before the job runs and is\n"
               "written whole or not at all.\n"
               "\n" +
               kStatusHelp;
    case Command_E::SETTINGS:
        return "usage: nandprog settings --set \"Bad block handling type=ID\" [OPTION]...\n"
               "\n"
               "Runs a small job (one socket, one erased block) and lists every setting the module\n"
               "and the scheme asked for, in the order first asked, with the value each would take:\n"
               "the value given, or \"not set\" when the module's own default applies; \"required\"\n"
               "marks a setting without which the module stops.\n"
               "\n"
               "Options (--opt VALUE or --opt=VALUE):\n" +
               OptionHelp(true);
    default:
        return std::string(
                   "usage: nandprog COMMAND [OPTION]...\n"
                   "\n"
                   "The command-line host of the simulated programmer: it runs the NAND programming\n"
                   "module for the K9F1G08U0C on simulated sockets, chips and FPGA.\n"
                   "\n"
                   "Commands:\n"
                   "  run          one job: erase, blank-check, program, verify or read an image\n"
                   "               (nandprog run --help lists its options)\n"
                   "  settings     the settings the module and a scheme ask for (nandprog settings --help)\n"
                   "  schemes      the registered bad-block handling schemes, by ID\n"
                   "  help [CMD]   this text, or a command's\n"
                   "  -V, --version  the module's identification record\n"
                   "\n") +
               kStatusHelp;
    }
}

CommandLine Parse(const std::vector<std::string>& args)
{
    CommandLine cl;
    if (args.empty())
        throw InputError("no command given (run, settings, schemes or --help)");
    const std::string& command = args[0];
    if (IsHelp(command)) {
        cl.command = Command_E::HELP;
        // Only run and settings have their own page. A bare "help" leaves helpFor at its initial
        // value.
        if (args.size() > 1 && (args[1] == "run" || args[1] == "settings"))
            cl.helpFor = args[1] == "run" ? Command_E::RUN : Command_E::SETTINGS;
        else if (args.size() > 1)
            throw InputError("no help on \"" + args[1] + "\" (run or settings)");
        return cl;
    }
    if (command == "--version" || command == "-V" || command == "schemes") {
        if (args.size() > 1)
            throw InputError(command + " takes no options: \"" + args[1] + "\"");
        cl.command = command == "schemes" ? Command_E::SCHEMES : Command_E::VERSION;
        return cl;
    }
    if (command != "run" && command != "settings")
        throw InputError("unknown command \"" + command + "\" (run, settings, schemes or --help)");
    const bool settings = command == "settings";
    // Looks for a help request before parsing options, so it is answered even when other arguments
    // are wrong. The word "help" is left out here, unlike in IsHelp, so that it can still serve as
    // an option's value.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            cl.command = Command_E::HELP;
            cl.helpFor = settings ? Command_E::SETTINGS : Command_E::RUN;
            return cl;
        }
    }
    cl.command = settings ? Command_E::SETTINGS : Command_E::RUN;
    RunOptions& o = cl.run;
    // Must come before ParseOptions, whose --ops then replaces these defaults.
    ParseOps(o, kDefaultOps);
    ParseOptions(args, settings, o);
    // The checks below concern options that settings does not accept.
    if (settings)
        return cl;

    // all_of is also true for an empty list, but ParseOps never leaves one.
    const bool onlyReads = std::all_of(o.steps.begin(), o.steps.end(),
                                       [](sim::JobStep_E s) { return s == sim::JobStep_E::READ; });
    if (o.image.empty() && !onlyReads)
        throw InputError("run needs --image FILE (a job that only reads does without: it reads the whole device)");
    // Reached without an image only when the job just reads, as with "--ops read --no-oob".
    if (o.image.empty() && o.noOob)
        throw InputError("--no-oob needs --image FILE");
    const bool reads = std::count(o.steps.begin(), o.steps.end(), sim::JobStep_E::READ) > 0;
    if (!o.readOut.empty() && !reads)
        throw InputError("--read-out needs read in --ops");
    // Done here and not in ParseBad because --sockets may follow --bad: "--bad 3:5 --sockets 12"
    // is found out only once both are known. The faults below wait for the same reason.
    for (const auto& b : o.badBlocks)
        if (!o.socketUsed[b.first])
            throw InputError("--bad: socket " + std::to_string(b.first) + " is not populated (--sockets)");
    for (const FaultSpec& f : o.faults)
        if (!o.socketUsed[f.socket])
            throw InputError("--fault: socket " + std::to_string(f.socket) + " is not populated (--sockets)");
    return cl;
}

} // namespace nandprog
