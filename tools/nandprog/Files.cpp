/*
 * Tests every path a job reads or writes while nothing has run yet, then moves chips in and
 * results out. ChipInputs lists the chip files, CheckOutputs compares the outputs with such a
 * list, and LoadChips fills the rig; WriteWhole and DumpChips belong after the job. Refusals leave
 * as InputError, with a ChipError from the rig turned into one. Paths are compared by device and
 * inode where both exist, otherwise by resolved name, so a link or a second spelling does not hide
 * an input.
 */
#include "Files.h"

#include "nand/NandChip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace nandprog {

namespace {

namespace fs = std::filesystem;

// A chip's state file is a few lines per bad block, fault and run of program counts.
const u64 kStateBytesMax = 16u << 20;

// The path with links and dots resolved as far as it exists, without a trailing '/'.
std::string Canonical(const std::string& path)
{
    // weakly_canonical resolves the part that exists and tidies the rest by text, so outputs not
    // yet made can be compared too. If it fails, the path is only made absolute and normalised,
    // with its links left in.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        p = fs::absolute(path).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Links are resolved before the last name is dropped: for a link /work/a.bin to /data/a.bin this
// gives /data, the folder that really holds the file.
std::string FolderOf(const std::string& path) { return fs::path(Canonical(path)).parent_path().string(); }

// The folder as the operator named it, for messages.
std::string GivenFolder(const std::string& path)
{
    // The trailing '/' has to go first, since parent_path of "out/dump/" is "out/dump" itself, not
    // "out". A bare name such as "dump" has no parent and gives ".".
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const std::string parent = fs::path(p).parent_path().string();
    return parent.empty() ? "." : parent;
}

bool SameFile(const std::string& a, const std::string& b)
{
    // Device and inode also match two hard links to one file, which names alone would miss. When
    // either path is absent, only the resolved names can be compared.
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Canonical(a) == Canonical(b);
}

// The folder an output goes into must be there and writable.
void CheckFolder(const std::string& what, const std::string& folder)
{
    if (!IsDirectory(folder))
        throw InputError(what + ": " + folder + (Exists(folder) ? " is not a folder" : " does not exist"));
    // Making or renaming an entry in a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw InputError(what + ": " + folder + " is not writable");
}

// A file the job will write: nothing there, or a regular file that is not an input. The
// rename that puts it in place would replace a device node or a link's target as well.
void CheckTarget(const std::string& what, const std::string& path, const std::vector<std::string>& inputs)
{
    struct stat st;
    // The .part name is tested too, because the writers remove and create it on the way to the
    // final name.
    for (const std::string& file : {path, path + ".part"}) {
        if (::lstat(file.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            throw InputError(what + ": " + file + " is a folder");
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw InputError(what + ": " + file + " is not a regular file");
    }
    // lstat above looked at a link itself and let it pass; SameFile follows it, so an output that
    // links to an input is refused here.
    for (const std::string& in : inputs)
        if (SameFile(path, in))
            throw InputError(what + ": " + path + " is " + in + ", an input, which is only read");
}

void CheckFileOutput(const std::string& option, const std::string& path, const RunOptions& o,
                     const std::vector<std::string>& inputs)
{
    const std::string what = option + " " + path;
    CheckTarget(what, path, inputs);
    CheckFolder(what, GivenFolder(path));
    // Even a new file name is refused in the --chips folder, not just one that matches a chip
    // file.
    if (!o.chipsDir.empty() && FolderOf(path) == Canonical(o.chipsDir))
        throw InputError(what + " is in the --chips folder " + o.chipsDir + ", which is only read");
}

void Remove(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
        std::remove(f.c_str());
}

} // namespace

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

u64 RegularFileSize(const std::string& path, const std::string& what, u64 maxBytes)
{
    struct stat st;
    // stat only asks about the file and never opens it, so a FIFO is refused without waiting for a
    // writer.
    if (::stat(path.c_str(), &st) != 0)
        throw InputError(what + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw InputError(what + ": not a regular file");
    const u64 size = static_cast<u64>(st.st_size);
    if (size > maxBytes)
        throw InputError(what + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                         " it may hold");
    return size;
}

std::string ChipFile(const std::string& dir, int socket, const char* ext)
{
    return dir + "/socket" + std::to_string(socket) + ext;
}

std::vector<std::string> ChipInputs(const RunOptions& o)
{
    std::vector<std::string> files;
    if (o.chipsDir.empty())
        return files;
    const std::string what = "--chips " + o.chipsDir;
    if (!IsDirectory(o.chipsDir))
        throw InputError(what + ": not a folder");
    for (int s = 1; s <= 4; ++s) {
        if (!o.socketUsed[s])
            continue;
        const std::string bin = ChipFile(o.chipsDir, s, ".bin");
        const std::string state = ChipFile(o.chipsDir, s, ".state");
        const std::string name = "socket" + std::to_string(s);
        if (!Exists(bin))
            throw InputError(what + " holds no chip for socket " + std::to_string(s) + " (" + name + ".bin)");
        const u64 size = RegularFileSize(bin, what + ": " + name + ".bin", sim::nand::kDeviceBytes);
        // The limit in the call above has already refused a longer file; this catches a shorter
        // one.
        if (size != sim::nand::kDeviceBytes)
            throw InputError(what + ": " + name + ".bin is " + std::to_string(size) + " bytes, not a whole chip (" +
                             std::to_string(sim::nand::kDeviceBytes) + " bytes)");
        files.push_back(bin);
        if (Exists(state)) {
            RegularFileSize(state, what + ": " + name + ".state", kStateBytesMax);
            files.push_back(state);
        }
    }
    return files;
}

// Sizes and file kinds are tested in ChipInputs, not here, so that has to come first. Sockets
// count from 1 and are turned into DUT numbers for the rig: socket 1 is DUT 3.
void LoadChips(const RunOptions& o, sim::SimRig& rig)
{
    if (o.chipsDir.empty())
        return;
    for (int s = 1; s <= 4; ++s) {
        if (!o.socketUsed[s])
            continue;
        const std::string bin = ChipFile(o.chipsDir, s, ".bin");
        const std::string state = ChipFile(o.chipsDir, s, ".state");
        sim::NandChip& chip = rig.Chip(sim::DutOfSocket(s));
        try {
            if (Exists(state))
                chip.Load(bin, state);
            else
                // A dump without its state: a chip with no faults, every page that holds
                // anything programmed once.
                chip.LoadContents(bin);
        } catch (const sim::ChipError& e) {
            throw InputError("--chips " + o.chipsDir + ": " + e.what());
        }
    }
}

void CheckOutputs(const RunOptions& o, const std::vector<std::string>& inputs)
{
    struct Output {
        std::string option, path;
    };
    // Gathers each path the job will write under the option that asked for it, for the pairwise
    // comparison at the end.
    std::vector<Output> outputs;
    if (!o.readOut.empty())
        outputs.push_back({"--read-out", o.readOut});
    if (!o.reportFile.empty())
        outputs.push_back({"--report", o.reportFile});
    for (const Output& out : outputs)
        CheckFileOutput(out.option, out.path, o, inputs);

    if (!o.dumpDir.empty()) {
        const std::string what = "--dump " + o.dumpDir;
        if (Exists(o.dumpDir)) {
            if (!IsDirectory(o.dumpDir))
                throw InputError(what + ": not a folder");
            CheckFolder(what, o.dumpDir);
        } else {
            // DumpChips makes a missing folder with a single mkdir, so its parent must already be
            // there and writable.
            CheckFolder(what, GivenFolder(o.dumpDir));
        }
        // Resolving also works for a folder still to be made, so both comparisons below hold in
        // either case.
        const std::string dump = Canonical(o.dumpDir);
        if (!o.chipsDir.empty() && dump == Canonical(o.chipsDir))
            throw InputError(what + " is the --chips folder, which is only read");
        if (!o.image.empty() && dump == FolderOf(o.image))
            throw InputError(what + " is the folder of the image " + o.image + ", which is only read");
        for (int s = 1; s <= 4; ++s) {
            if (!o.socketUsed[s])
                continue;
            for (const char* ext : {".bin", ".state"}) {
                const std::string file = ChipFile(o.dumpDir, s, ext);
                // Only the target is tested for each file, as the folder they share has been
                // checked once above.
                CheckTarget(what, file, inputs);
                outputs.push_back({"--dump", file});
            }
        }
    }
    // Each pair is compared once. With --dump d and --report d/socket1.bin, socket 1 being
    // populated, the report and the dump name one file, and the job is refused.
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (SameFile(outputs[i].path, outputs[j].path))
                throw InputError(outputs[i].option + " " + outputs[i].path + " would be overwritten by " +
                                 outputs[j].option + " " + outputs[j].path);
}

namespace {

void WriteBytes(const std::string& option, const std::string& path, const char* bytes, size_t size)
{
    const std::string part = path + ".part";
    // A part file left from before is no one's; a link of that name is not written through.
    Remove({part});
    {
        // The inner block closes the stream before the rename. Until then an earlier file at the
        // final path is untouched.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes, static_cast<std::streamsize>(size));
        // Flushing pushes buffered bytes out now, so that a full disk shows in the stream's state
        // before it is tested.
        out.flush();
        if (!out) {
            // errno is kept first, since removing the part file may change it before the message
            // is built.
            const int e = errno;
            Remove({part});
            throw InputError(option + ": cannot write " + part + ": " + std::strerror(e));
        }
    }
    // The part file lies in the same folder as its target, so the rename stays within one folder
    // and replaces an old file in one step.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        const int e = errno;
        Remove({part});
        throw InputError(option + ": cannot rename " + part + " to " + path + ": " + std::strerror(e));
    }
}

} // namespace

void WriteWhole(const std::string& option, const std::string& path, const std::string& bytes)
{
    WriteBytes(option, path, bytes.data(), bytes.size());
}

void WriteWhole(const std::string& option, const std::string& path, const std::vector<u8>& bytes)
{
    WriteBytes(option, path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void DumpChips(const RunOptions& o, sim::SimRig& rig)
{
    // Makes one level only, which is why CheckOutputs asks for an existing parent.
    if (!IsDirectory(o.dumpDir) && ::mkdir(o.dumpDir.c_str(), 0777) != 0)
        throw InputError("--dump " + o.dumpDir + ": " + std::strerror(errno));
    for (int s = 1; s <= 4; ++s) {
        if (!o.socketUsed[s])
            continue;
        const std::string bin = ChipFile(o.dumpDir, s, ".bin");
        const std::string state = ChipFile(o.dumpDir, s, ".state");
        // Contents and state describe one chip, so both are saved under part names before either
        // is renamed. A failed Save therefore leaves that socket's earlier pair in place. Sockets
        // are finished one by one: a failure at socket 3 does not undo sockets 1 and 2.
        const std::vector<std::string> parts = {bin + ".part", state + ".part"};
        Remove(parts);
        try {
            rig.Chip(sim::DutOfSocket(s)).Save(parts[0], parts[1]);
        } catch (const sim::ChipError& e) {
            Remove(parts);
            throw InputError(std::string("--dump: ") + e.what());
        }
        for (const std::string& f : {bin, state}) {
            if (std::rename((f + ".part").c_str(), f.c_str()) != 0) {
                const int e = errno;
                Remove(parts);
                throw InputError("--dump: cannot rename " + f + ".part: " + std::strerror(e));
            }
        }
    }
}

} // namespace nandprog
