// nandprog: the programmer's host on this machine. It runs one whole job on the simulated
// programmer - the module loaded and handed the host interface, initialised, one set of chips
// powered up, taken through the operations asked for and powered down - and prints what an
// operator sees: the event log as it is posted, one line per populated socket, and the virtual
// time of each operation next to the least time the chips' data sheet allows for it.
//
// Exit status: 0 every populated socket passed; 1 some socket failed; 2 the job ended with an
// error raised by the module; 3 bad command line or input.
#include "BadBlockMgr.h"
#include "CommandLine.h"
#include "nand/ChipRandom.h"
#include "rig/JobRunner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nandprog::InputError;

const int EXIT_PASS = 0;
const int EXIT_SOCKET_FAILED = 1;
const int EXIT_MODULE_ERROR = 2;
const int EXIT_BAD_INPUT = 3;

const u64 kPageBytes = sim::nand::kPageBytes;
const u64 kDeviceBytes = sim::nand::kDeviceBytes;

int ListSchemes()
{
    std::vector<std::pair<long, std::string>> schemes;
    for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
        BadBlockMgr::BBQueryFunc query = BadBlockMgr::BBQ_Ptrs[i];
        void* id = nullptr;
        void* name = nullptr;
        if (!query || !query(BadBlockMgr::BB_QUERY_ID, &id) || !query(BadBlockMgr::BB_QUERY_NAME, &name))
            continue;
        schemes.emplace_back(static_cast<long>(reinterpret_cast<std::intptr_t>(id)),
                             name ? static_cast<const char*>(name) : "");
    }
    std::sort(schemes.begin(), schemes.end());
    for (const auto& s : schemes)
        std::printf("%3ld  %s\n", s.first, s.second.c_str());
    return EXIT_PASS;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The image as given: whole pages, no more than the device holds. Only ever read.
std::vector<u8> LoadImage(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        throw InputError("image " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw InputError("image " + path + ": not a regular file");
    const u64 size = static_cast<u64>(st.st_size);
    if (size == 0)
        throw InputError("image " + path + " is empty");
    if (size % kPageBytes)
        throw InputError("image " + path + " is " + std::to_string(size) + " bytes, not a whole number of " +
                         std::to_string(kPageBytes) + "-byte pages (" + std::to_string(size / kPageBytes) +
                         " pages and " + std::to_string(size % kPageBytes) + " bytes)");
    if (size > kDeviceBytes)
        throw InputError("image " + path + " is " + std::to_string(size) + " bytes, larger than the device (" +
                         std::to_string(kDeviceBytes) + " bytes)");
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes(size);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw InputError("image " + path + ": cannot be read");
    return bytes;
}

// A file is written under a temporary name and takes its own name only when complete.
void WriteFile(const std::string& path, const std::vector<u8>& bytes)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(part.c_str());
            throw InputError("cannot write " + part);
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0)
        throw InputError("cannot rename " + part + " to " + path + ": " + std::strerror(errno));
}

std::string ChipFile(const std::string& dir, int socket, const char* ext)
{
    return dir + "/socket" + std::to_string(socket) + ext;
}

void LoadChips(const nandprog::RunOptions& o, sim::SimRig& rig)
{
    if (!IsDirectory(o.chipsDir))
        throw InputError("--chips " + o.chipsDir + ": not a folder");
    for (int s = 1; s <= 4; ++s) {
        if (!o.socketUsed[s])
            continue;
        const std::string bin = ChipFile(o.chipsDir, s, ".bin");
        const std::string state = ChipFile(o.chipsDir, s, ".state");
        if (::access(bin.c_str(), R_OK) != 0 || ::access(state.c_str(), R_OK) != 0)
            throw InputError("--chips " + o.chipsDir + " holds no chip for socket " + std::to_string(s) +
                             " (socket" + std::to_string(s) + ".bin and .state)");
        try {
            rig.Chip(sim::DutOfSocket(s)).Load(bin, state);
        } catch (const sim::ChipError& e) {
            throw InputError("--chips " + o.chipsDir + ": " + e.what());
        }
    }
}

// The chip flips bits at places its seed chooses; the seed that puts the one flip of a
// one-byte range on the bit asked for.
u32 SeedForBit(u32 row, u32 bit)
{
    for (u32 seed = 1;; ++seed) {
        sim::ChipRandom rng((static_cast<u64>(seed) << 32) ^ row);
        if (rng.Below(8) == bit)
            return seed;
    }
}

void ApplyFaults(const nandprog::RunOptions& o, sim::SimRig& rig)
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
            const u32 seed = SeedForBit(f.block * sim::nand::kPagesPerBlock + f.page, f.bit);
            chip.AddFault(sim::FaultRule::ReadBitFlips(block, page, 1, false, seed).Within(f.byte, 1));
            break;
        }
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

std::string Ms(u64 ns)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    return text;
}

// One line per populated socket; the status that follows from them.
int ReportSockets(const nandprog::RunOptions& o, const sim::SimHost& host, const sim::JobResult& job)
{
    bool failed = false;
    const sim::StepRecord* failedResult = nullptr;
    for (const sim::StepRecord& s : job.steps) {
        if (s.run && !s.call.raised && s.call.result != 0 && !failedResult)
            failedResult = &s;
    }
    for (int s = 1; s <= 4; ++s) {
        if (!o.socketUsed[s])
            continue;
        const sim::FailureReport* f = host.FirstFailure(s);
        if (f) {
            const char* name = OperationName(f->op);
            std::printf("socket %d: FAIL %s block %u page %u\n", s,
                        name ? name : ("operation " + std::to_string(f->op)).c_str(), f->block, f->page);
            failed = true;
        } else if (job.Raised() || !job.loaded) {
            // An error ended the job: this socket did not go through it, so it has not passed.
            std::printf("socket %d: not finished (%s ended with an error)\n", s,
                        job.Raised() ? job.Error()->name.c_str() : "loading");
        } else if (failedResult) {
            std::printf("socket %d: FAIL %s result %d\n", s, failedResult->name.c_str(), failedResult->call.result);
            failed = true;
        } else {
            std::printf("socket %d: PASS\n", s);
        }
    }
    if (!job.loaded || job.Raised() || !job.destroyed)
        return EXIT_MODULE_ERROR;
    return failed ? EXIT_SOCKET_FAILED : EXIT_PASS;
}

void ReportTimes(const sim::JobResult& job)
{
    for (const sim::StepRecord& s : job.steps) {
        if (!s.run) {
            std::printf("%s: not run\n", s.name.c_str());
            continue;
        }
        std::printf("%s: %s virtual time, data-sheet minimum %s\n", s.name.c_str(), Ms(s.timeNs).c_str(),
                    Ms(s.minimumNs).c_str());
    }
}

void Dump(const nandprog::RunOptions& o, sim::SimRig& rig)
{
    for (int s = 1; s <= 4; ++s) {
        if (!o.socketUsed[s])
            continue;
        const std::string bin = ChipFile(o.dumpDir, s, ".bin");
        const std::string state = ChipFile(o.dumpDir, s, ".state");
        try {
            rig.Chip(sim::DutOfSocket(s)).Save(bin + ".part", state + ".part");
        } catch (const sim::ChipError& e) {
            // Nothing half-written stays behind.
            std::remove((bin + ".part").c_str());
            std::remove((state + ".part").c_str());
            throw InputError(std::string("--dump: ") + e.what());
        }
        for (const std::string& f : {bin, state})
            if (std::rename((f + ".part").c_str(), f.c_str()) != 0)
                throw InputError("--dump: cannot rename " + f + ".part: " + std::strerror(errno));
    }
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int Run(const nandprog::RunOptions& o)
{
    std::vector<u8> image = LoadImage(o.image);
    if (!o.readOut.empty() && SameFile(o.readOut, o.image))
        throw InputError("--read-out " + o.readOut + " is the image itself, which is only read");
    if (!o.dumpDir.empty()) {
        if (!IsDirectory(o.dumpDir) && ::mkdir(o.dumpDir.c_str(), 0777) != 0)
            throw InputError("--dump " + o.dumpDir + ": " + std::strerror(errno));
        if (::access(o.dumpDir.c_str(), W_OK) != 0)
            throw InputError("--dump " + o.dumpDir + ": not writable");
    }

    sim::RigOptions ro;
    ro.chips = o.DutMask();
    ro.fpgaVersion = o.fpgaVersion;
    ro.fpgaRevision = o.fpgaRevision;
    ro.timing = sim::RigTiming_E::TYPICAL;
    sim::SimRig rig(ro);
    if (!o.chipsDir.empty())
        LoadChips(o, rig);
    ApplyFaults(o, rig);

    sim::SimHost& host = rig.Host();
    host.SetStrict(false);
    for (const auto& v : o.values)
        host.SetValue(v.first, v.second);
    for (const auto& t : o.texts)
        host.SetText(t.first, t.second);
    const u64 pages = image.size() / kPageBytes;
    const u64 spare = (sim::nand::kPagesPerBlock - pages % sim::nand::kPagesPerBlock) % sim::nand::kPagesPerBlock;
    host.SetImage(std::move(image));
    if (spare)
        std::printf("image: %llu pages; the last block is filled up with %llu erased pages (0xFF)\n",
                    static_cast<unsigned long long>(pages), static_cast<unsigned long long>(spare));
    std::fflush(stdout);
    host.SetEventListener([](const sim::EventLine& line) {
        std::fputs(line.text.c_str(), stdout);
        if (line.text.empty() || line.text.back() != '\n')
            std::fputc('\n', stdout);
    });

    sim::JobSpec spec;
    spec.steps = o.steps;
    spec.stream = o.stream;
    sim::JobRunner runner(rig);
    const sim::JobResult job = runner.Run(spec);
    host.SetEventListener(nullptr);

    if (!job.loaded)
        std::printf("the module could not be loaded: %s\n", job.loadError.c_str());
    if (const sim::StepRecord* e = job.Error())
        std::printf("%s ended with error %u, line %u of %s: %s\n", e->name.c_str(), e->call.error.code,
                    e->call.error.line, e->call.error.file.c_str(),
                    e->call.error.hasMessage ? e->call.error.message.c_str() : "(no message)");
    if (job.loaded && !job.destroyed)
        std::printf("the module did not destroy the algorithm: %s\n", job.destroyError.c_str());
    const int status = ReportSockets(o, host, job);
    ReportTimes(job);
    if (o.stream)
        std::printf("image bytes streamed from storage: %llu\n", static_cast<unsigned long long>(host.StreamedBytes()));
    std::fflush(stdout);

    if (!o.readOut.empty()) {
        const bool readDone = std::any_of(job.steps.begin(), job.steps.end(), [](const sim::StepRecord& s) {
            return s.name == "Read" && s.run && !s.call.raised;
        });
        if (readDone && job.readSocket)
            WriteFile(o.readOut, job.readBack);
        else
            std::printf("--read-out %s not written: no read ran to its end\n", o.readOut.c_str());
    }
    if (!o.dumpDir.empty())
        Dump(o, rig);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const nandprog::CommandLine cl = nandprog::Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (cl.command == nandprog::Command_E::SCHEMES)
            return ListSchemes();
        return Run(cl.run);
    } catch (const InputError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "nandprog: %s\n", e.what());
        if (argc < 2)
            std::fputs(nandprog::Usage(), stderr);
        return EXIT_BAD_INPUT;
    }
}
