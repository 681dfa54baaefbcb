// nandprog: the programmer's host on this machine. It runs one whole job on the simulated
// programmer - the module loaded and handed the host interface, initialised, one set of chips
// powered up, taken through the operations asked for and powered down - and prints what an
// operator sees: the event log as it is posted, one line per populated socket, and the virtual
// time of each operation next to the least time the chips' data sheet allows for it.
//
// Exit status: 0 every populated socket passed; 1 some socket failed; 2 the job ended with an
// error raised by the module; 3 bad command line, input or output.
#include "CommandLine.h"
#include "Files.h"
#include "Image.h"
#include "Outcome.h"
#include "Report.h"
#include "Schemes.h"
#include "nand/ChipRandom.h"
#include "platform/ose_lm.h"
#include "rig/JobRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

using nandprog::InputError;
using nandprog::RunOptions;

const int EXIT_PASS = 0;
const int EXIT_SOCKET_FAILED = 1;
const int EXIT_MODULE_ERROR = 2;
const int EXIT_BAD_INPUT = 3;

int ListSchemes()
{
    for (const auto& s : nandprog::RegisteredSchemes())
        std::printf("%3ld  %s\n", s.first, s.second.c_str());
    return EXIT_PASS;
}

// The module's identification record, as the host's loader reads it.
int Version()
{
    const ose::LM_SIGNATURE& sig = algo_signature;
    // The precision limits the print to the field's size, because a text that fills its array has
    // no terminating zero.
    std::printf("%.*s\n", static_cast<int>(strnlen(sig.vendor, sizeof sig.vendor)), sig.vendor);
    std::printf("%.*s\n", static_cast<int>(strnlen(sig.text, sizeof sig.text)), sig.text);
    return EXIT_PASS;
}

// The chip flips bits at places its seed chooses; the seed that puts the one flip of a
// one-byte range on the bit asked for.
u32 SeedForBit(u32 row, u32 bit)
{
    // Seeds are tried from 1 upwards until the generator's first draw below 8 equals the wanted
    // bit, so bit must be 0 to 7 or the loop does not end. The row takes part in the start value,
    // so a seed found for one page need not suit another.
    for (u32 seed = 1;; ++seed) {
        sim::ChipRandom rng((static_cast<u64>(seed) << 32) ^ row);
        if (rng.Below(8) == bit)
            return seed;
    }
}

// Changes the rig's chips according to the options. It has to run after LoadChips and before the
// first look at the bad-block marks, so that marks added here count as present before the job.
void ApplyFaults(const RunOptions& o, sim::SimRig& rig)
{
    using nandprog::FaultKind_E;
    for (const auto& b : o.badBlocks) {
        sim::FactoryMark mark;
        mark.block = b.second;
        rig.Chip(sim::DutOfSocket(b.first)).AddFactoryBadBlock(mark);
    }
    for (const nandprog::FaultSpec& f : o.faults) {
        sim::NandChip& chip = rig.Chip(sim::DutOfSocket(f.socket));
        const s32 block = static_cast<s32>(f.block), page = static_cast<s32>(f.page);
        switch (f.kind) {
        case FaultKind_E::PROGRAM_FAIL: chip.AddFault(sim::FaultRule::ProgramFail(block, page)); break;
        case FaultKind_E::ERASE_FAIL: chip.AddFault(sim::FaultRule::EraseFail(block)); break;
        case FaultKind_E::BITFLIP: {
            // The row counts pages over the whole device: block 2 page 5 is 2 * kPagesPerBlock +
            // 5. Within narrows the rule to the single byte asked for, which leaves eight bits for
            // the seed to choose from.
            const u32 seed = SeedForBit(f.block * sim::nand::kPagesPerBlock + f.page, f.bit);
            chip.AddFault(sim::FaultRule::ReadBitFlips(block, page, 1, false, seed).Within(f.byte, 1));
            break;
        }
        // Just the rig changes. The options still count the socket as used, so Run goes on to
        // collect its marks.
        case FaultKind_E::MISSING: rig.RemoveChip(sim::DutOfSocket(f.socket)); break;
        case FaultKind_E::WRONG_ID: {
            // Another device of the maker: the device code no longer matches.
            const u8 id[] = {0xEC, 0xDA, 0x10, 0x95, 0x44};
            chip.SetId(id, sizeof id);
            break;
        }
        }
    }
}

void GiveSettings(const RunOptions& o, sim::SimHost& host)
{
    host.SetStrict(false);
    for (const auto& v : o.values)
        host.SetValue(v.first, v.second);
    for (const auto& t : o.texts)
        host.SetText(t.first, t.second);
}

// The settings given that the module never asked for, each name once.
std::vector<std::string> NeverAsked(const RunOptions& o, const std::function<bool(const std::string&)>& asked)
{
    // Keeps the order given, numeric settings before texts. A name given both ways, or twice, is
    // reported once. The test is passed in because Run asks the host, while ListSettings looks in
    // its own table.
    std::vector<std::string> names;
    for (const auto& v : o.values)
        names.push_back(v.first);
    for (const auto& t : o.texts)
        names.push_back(t.first);
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (!asked(n) && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    return out;
}

std::string Ms(u64 ns)
{
    // 1234567 ns gives "1.235 ms". The largest 64-bit value needs 21 characters, so the buffer has
    // room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    return text;
}

void PrintTimes(const sim::JobResult& job)
{
    for (const sim::StepRecord& s : job.steps) {
        if (!s.run) {
            std::printf("%s: not run\n", s.name.c_str());
            continue;
        }
        std::printf("%s: %s virtual time, data-sheet minimum %s%s\n", s.name.c_str(), Ms(s.timeNs).c_str(),
                    Ms(s.minimumNs).c_str(), s.ProcessorDriven() ? " (processor-driven)" : "");
    }
}

void PrintError(const sim::JobResult& job)
{
    if (!job.loaded)
        std::printf("the module could not be loaded: %s\n", job.loadError.c_str());
    if (const sim::StepRecord* e = job.Error())
        std::printf("%s ended with error %u, line %u of %s: %s\n", e->name.c_str(), e->call.error.code,
                    e->call.error.line, e->call.error.file.c_str(),
                    e->call.error.hasMessage ? e->call.error.message.c_str() : "(no message)");
    // Checked apart from the step error, since both can happen in one job. A module that was not
    // loaded has no algorithm to destroy, so nothing is said then.
    if (job.loaded && !job.destroyed)
        std::printf("the module did not destroy the algorithm: %s\n", job.destroyError.c_str());
}

// The read-out holds 0xFF where the read did not read: said once per run of such pages.
void ReportUnread(const std::string& path, const std::vector<u32>& pages)
{
    const u32 perBlock = sim::nand::kPagesPerBlock;
    // Joins neighbouring page numbers into one line, which relies on the list being in ascending
    // order. For pages 3, 4, 5 and 9, the first pass moves j to the 5 and prints 3 to 5, and the
    // second prints 9 to 9. An empty list prints nothing.
    for (size_t i = 0; i < pages.size();) {
        size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        std::printf("--read-out %s: block %u page %u to block %u page %u were not read; they hold 0xFF\n",
                    path.c_str(), pages[i] / perBlock, pages[i] % perBlock, pages[j] / perBlock, pages[j] % perBlock);
        i = j + 1;
    }
}

void PrintImage(const nandprog::Image& image)
{
    const u64 pages = image.bytes.size() / sim::nand::kPageBytes;
    if (image.name.empty()) {
        std::printf("no image: the read covers the whole device (%u blocks)\n", sim::nand::kBlocks);
        return;
    }
    if (image.spareAdded)
        std::printf("image: %llu pages of %u bytes, each given %u erased spare bytes (0xFF)\n",
                    static_cast<unsigned long long>(pages), sim::nand::kMainBytes,
                    sim::nand::kPageBytes - sim::nand::kMainBytes);
    // The outer remainder turns a full block's worth into 0 when the image ends on a block
    // boundary. With 64 pages to a block, 130 pages would leave 62 to fill, and 128 would leave
    // none.
    const u64 spare = (sim::nand::kPagesPerBlock - pages % sim::nand::kPagesPerBlock) % sim::nand::kPagesPerBlock;
    if (spare)
        std::printf("image: %llu pages; the last block is filled up with %llu erased pages (0xFF)\n",
                    static_cast<unsigned long long>(pages), static_cast<unsigned long long>(spare));
}

// Shared by Run and ListSettings; the latter replaces the timing afterwards.
sim::RigOptions RigFor(const RunOptions& o)
{
    sim::RigOptions ro;
    ro.chips = o.DutMask();
    ro.fpgaVersion = o.fpgaVersion;
    ro.fpgaRevision = o.fpgaRevision;
    ro.timing = sim::RigTiming_E::TYPICAL;
    return ro;
}

// Runs one job from input files to report and returns status 0, 1 or 2. An exception that leaves
// this function makes main return 3 instead, whatever status the job had earned, so a write that
// throws at the end hides the job's own result.
int Run(const RunOptions& o)
{
    nandprog::Image image = o.image.empty() ? nandprog::WholeDevice() : nandprog::LoadImage(o.image, o.noOob, !o.reportFile.empty());
    // The image path joins the chip inputs so that CheckOutputs sees both. The check comes before
    // the rig is built, so anything it throws ends the program before a step has run.
    std::vector<std::string> inputs = nandprog::ChipInputs(o);
    if (!o.image.empty())
        inputs.push_back(o.image);
    nandprog::CheckOutputs(o, inputs);
    sim::SimRig rig(RigFor(o));
    nandprog::LoadChips(o, rig);
    ApplyFaults(o, rig);
    // Taken after the chips are loaded and the faults applied, and before the job can add marks of
    // its own. Sockets are numbered 1 to 4, so element 0 stays unused.
    std::vector<u32> before[5];
    for (int s = 1; s <= 4; ++s)
        if (o.socketUsed[s])
            before[s] = nandprog::MarkedBlocks(rig.Chip(sim::DutOfSocket(s)));

    sim::SimHost& host = rig.Host();
    GiveSettings(o, host);
    // Must come before the next statement, which moves the bytes out of the image. After that,
    // just its other fields, such as name, size and CRC, may be used, and the report needs no more
    // than those.
    PrintImage(image);
    host.SetImage(std::move(image.bytes));
    std::fflush(stdout);
    host.SetEventListener([](const sim::EventLine& line) {
        std::fputs(line.text.c_str(), stdout);
        // Adds a line end just where the posted text has none, so that lines neither run together
        // nor gain blank ones between them.
        if (line.text.empty() || line.text.back() != '\n')
            std::fputc('\n', stdout);
    });
    sim::JobSpec spec;
    spec.steps = o.steps;
    spec.stream = o.stream;
    sim::JobRunner runner(rig);
    const sim::JobResult job = runner.Run(spec);
    host.SetEventListener(nullptr);

    PrintError(job);
    std::vector<nandprog::SocketOutcome> sockets = nandprog::SocketOutcomes(o, host, job);
    bool failed = false;
    for (nandprog::SocketOutcome& s : sockets) {
        std::printf("%s\n", nandprog::ConsoleLine(s).c_str());
        failed = failed || s.result == nandprog::Result_E::FAIL;
        // Both lists have to be in place before JobReport reads the outcomes. The second one is
        // read from the chips now, so it includes marks the job has set.
        s.badBlocksBefore = before[s.socket];
        s.badBlocksAfter = nandprog::MarkedBlocks(rig.Chip(sim::DutOfSocket(s.socket)));
    }
    // A module error outranks a failed socket: if a step raised an error and socket 2 also failed,
    // the status is 2 and not 1. A module that did not destroy its algorithm gives 2 even when the
    // sockets passed.
    const int status = !job.loaded || job.Raised() || !job.destroyed ? EXIT_MODULE_ERROR
                       : failed                                      ? EXIT_SOCKET_FAILED
                                                                     : EXIT_PASS;
    PrintTimes(job);
    if (o.stream)
        std::printf("image bytes streamed from storage: %llu\n", static_cast<unsigned long long>(host.StreamedBytes()));
    // What the module never asked for had no effect: most often a misspelt name. Only a job
    // whose initialisation ran through has asked for everything it reads.
    std::vector<std::string> neverAsked;
    if (!job.steps.empty() && job.steps[0].run && !job.steps[0].call.raised)
        neverAsked = NeverAsked(o, [&host](const std::string& n) { return host.WasQueried(n); });
    for (const std::string& n : neverAsked)
        std::printf("setting \"%s\": the module never asked for it, so it had no effect (nandprog settings lists "
                    "what it asks for)\n",
                    n.c_str());
    std::fflush(stdout);

    bool readOutWritten = false;
    if (!o.readOut.empty()) {
        // A read that raised an error part way does not count, and a socket must have been read as
        // well. Otherwise no file is written and a line says so.
        const bool readDone = std::any_of(job.steps.begin(), job.steps.end(), [](const sim::StepRecord& s) {
            return s.name == "Read" && s.run && !s.call.raised;
        });
        if (readDone && job.readSocket) {
            nandprog::WriteWhole("--read-out", o.readOut, job.readBack);
            readOutWritten = true;
            ReportUnread(o.readOut, job.unreadPages);
        } else {
            std::printf("--read-out %s not written: no read ran to its end\n", o.readOut.c_str());
        }
    }
    if (!o.dumpDir.empty())
        nandprog::DumpChips(o, rig);
    // Written last, because it records whether the read-out was written. The facts hold references
    // to locals of this function, which is enough since JobReport returns finished text.
    if (!o.reportFile.empty())
        nandprog::WriteWhole("--report", o.reportFile,
                             nandprog::JobReport({o, image, job, sockets, neverAsked, readOutWritten, status}));
    return status;
}

// ---- settings -------------------------------------------------------------------------------

const char* const kMissing = "Missing parameter: ";

// A small job on one socket with fresh chips and one erased block, run until the module
// stops asking: a setting it cannot do without stops it with "Missing parameter: NAME", and
// is then given 0 so that the next run hears what it asks after it.
int ListSettings(const RunOptions& given)
{
    // Grows by one name per repeated run. If the module needs A and then B, the first run stops at
    // A, the second has A as 0 and stops at B, and the third gets past both. The queries are
    // replaced on each run, so the table shows those of the last one.
    std::vector<std::string> required;
    std::vector<sim::SettingQuery> queries;
    std::string stoppedBy;
    const int kMaxRuns = 64;
    for (int run = 0; run < kMaxRuns; ++run) {
        // Options, rig and host are made anew for each run, so nothing but the required names
        // carries over from the run before.
        RunOptions o = given;
        for (int s = 1; s <= 4; ++s)
            o.socketUsed[s] = s == 1;
        sim::RigOptions ro = RigFor(o);
        ro.timing = sim::RigTiming_E::INSTANT;
        sim::SimRig rig(ro);
        sim::SimHost& host = rig.Host();
        GiveSettings(o, host);
        for (const std::string& r : required)
            host.SetValue(r, 0);
        host.SetImage(std::vector<u8>(sim::nand::kBlockBytes, 0xFF));
        sim::JobSpec spec;
        spec.steps = {sim::JobStep_E::ERASE, sim::JobStep_E::BLANK_CHECK, sim::JobStep_E::PROGRAM,
                      sim::JobStep_E::VERIFY};
        sim::JobRunner runner(rig);
        const sim::JobResult job = runner.Run(spec);
        queries = host.SettingQueries();
        stoppedBy.clear();
        const sim::StepRecord* e = job.Error();
        if (!job.loaded) {
            stoppedBy = "the module could not be loaded: " + job.loadError;
            break;
        }
        if (!e)
            break;
        const std::string& message = e->call.error.message;
        // The rfind call from position 0 tests whether the message starts with the prefix; what
        // follows is the setting's name. Any other message gives an empty name and ends the search
        // below.
        const std::string name = message.rfind(kMissing, 0) == 0 ? message.substr(std::strlen(kMissing)) : "";
        // A name that already had a value and is still reported missing would come back on each
        // further run, so the search stops there and shows the error.
        bool known = std::find(required.begin(), required.end(), name) != required.end();
        for (const auto& v : given.values)
            known = known || v.first == name;
        if (name.empty() || known) {
            stoppedBy = e->name + " ended with error " + std::to_string(e->call.error.code) + ": " +
                        (e->call.error.hasMessage ? message : "(no message)");
            break;
        }
        required.push_back(name);
    }

    std::string scheme = std::string("no ") + nandprog::kSchemeSetting;
    for (const auto& v : given.values)
        if (v.first == nandprog::kSchemeSetting) {
            const std::string name = nandprog::SchemeName(v.second);
            scheme = v.first + "=" + std::to_string(v.second) + " (" + (name.empty() ? "no such scheme" : name) + ")";
        }
    std::printf("settings asked for with %s, in the order first asked:\n", scheme.c_str());
    std::vector<std::pair<std::string, std::string>> rows;
    size_t width = 0;
    for (const sim::SettingQuery& q : queries) {
        // A setting may be asked for many times; the first query makes its row and fixes its place
        // in the list.
        if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == q.name; }))
            continue;
        std::string value;
        // A value counts as given just when its type matches the query: a number supplied for a
        // setting that is asked for as a text is shown as not set.
        for (const auto& v : given.values)
            if (q.numeric && v.first == q.name)
                value = std::to_string(v.second);
        // The quotes keep an empty text that was given apart from one that was not, as an empty
        // value means "not set" below.
        for (const auto& t : given.texts)
            if (!q.numeric && t.first == q.name)
                value = "\"" + t.second + "\"";
        if (value.empty())
            value = std::find(required.begin(), required.end(), q.name) != required.end()
                        ? "not set: required"
                        : q.numeric ? "not set: the module's default" : "not set: the module's default (a text)";
        rows.emplace_back(q.name, value);
        width = std::max(width, q.name.size());
    }
    for (const auto& r : rows)
        std::printf("  %-*s  %s\n", static_cast<int>(width), r.first.c_str(), r.second.c_str());
    if (!stoppedBy.empty())
        std::printf("the module stopped asking here: %s\n", stoppedBy.c_str());
    // Searches the printed rows because the host of the last run was destroyed with its loop pass.
    for (const std::string& n : NeverAsked(given, [&rows](const std::string& name) {
             return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == name; });
         }))
        std::printf("setting \"%s\": never asked for\n", n.c_str());
    return EXIT_PASS;
}

int Main(int argc, char** argv)
{
    const nandprog::CommandLine cl = nandprog::Parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (cl.command) {
    case nandprog::Command_E::HELP: std::fputs(nandprog::HelpText(cl.helpFor).c_str(), stdout); return EXIT_PASS;
    case nandprog::Command_E::VERSION: return Version();
    case nandprog::Command_E::SCHEMES: return ListSchemes();
    case nandprog::Command_E::SETTINGS: return ListSettings(cl.run);
    case nandprog::Command_E::RUN: break;
    }
    return Run(cl.run);
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever goes wrong ends with one line, never with an abort.
    std::string text;
    // Handlers are tried in order, so the specific types must stand before std::exception, from
    // which bad_alloc derives. Each one just sets the text, and the printing is done once below.
    try {
        return Main(argc, argv);
    } catch (const InputError& e) {
        text = e.what();
    } catch (const std::bad_alloc&) {
        text = "out of memory";
    } catch (const std::exception& e) {
        text = std::string("unexpected error: ") + e.what();
    } catch (...) {
        text = "unexpected error";
    }
    // Pushes out what the job has printed so far, so that it comes ahead of the error line when
    // both streams go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "nandprog: %s\n", text.c_str());
    if (argc < 2)
        std::fputs(nandprog::Usage(), stderr);
    return EXIT_BAD_INPUT;
}
