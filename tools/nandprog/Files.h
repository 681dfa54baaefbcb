// What nandprog reads and writes besides the console: plain files of a sane size in, and
// outputs that are checked before the job, never overwrite an input and are written whole
// under a temporary name or not at all.
#ifndef NANDPROG_FILES_H
#define NANDPROG_FILES_H

#include "CommandLine.h"
#include "rig/SimRig.h"

#include <string>
#include <vector>

namespace nandprog {

// Anything there, a dangling link included.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// The size of a regular file of at most maxBytes. Anything else - missing, a folder, a
// FIFO, a device, a link to one, or larger - is refused with `what` in the line.
u64 RegularFileSize(const std::string& path, const std::string& what, u64 maxBytes);

std::string ChipFile(const std::string& dir, int socket, const char* ext);

// The files --chips holds for the populated sockets: socketS.bin, whole and plain, and
// socketS.state where present, plain and of a sane size.
std::vector<std::string> ChipInputs(const RunOptions& o);
// Those chips into the rig.
void LoadChips(const RunOptions& o, sim::SimRig& rig);

// Every output of the job checked against the inputs, each other and the file system:
// refused before anything runs rather than found after the job.
void CheckOutputs(const RunOptions& o, const std::vector<std::string>& inputs);

// The file written under path.part and renamed; on any failure nothing is left.
void WriteWhole(const std::string& option, const std::string& path, const std::string& bytes);
void WriteWhole(const std::string& option, const std::string& path, const std::vector<u8>& bytes);

// The chips of the populated sockets saved to --dump, the folder made when missing.
void DumpChips(const RunOptions& o, sim::SimRig& rig);

} // namespace nandprog

#endif
