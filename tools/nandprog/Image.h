// The image a job programs, as the host holds it: pages of 2048 main and 64 spare bytes.
#ifndef NANDPROG_IMAGE_H
#define NANDPROG_IMAGE_H

#include "platform/types.h"

#include <string>
#include <vector>

namespace nandprog {

struct Image {
    std::string name;    // as given; empty for the whole-device stand-in of a read job
    u64 fileBytes = 0;   // the file's size
    u32 crc32 = 0;       // of the file's bytes, when asked for (the job report)
    bool spareAdded = false;
    std::vector<u8> bytes; // 2112-byte pages
};

// The image from a file: whole 2112-byte pages or, with noOob, whole 2048-byte pages that
// each get 64 erased spare bytes; no more than the device holds, and only ever read. The
// CRC-32 is taken only with crc: over a whole device it costs as much as a job's set-up.
Image LoadImage(const std::string& path, bool noOob, bool crc);

// A job that only reads reads the whole device: an erased image of its size stands for it.
Image WholeDevice();

// CRC-32 as zip and Ethernet compute it (reflected 0x04C11DB7, all ones in and out).
u32 Crc32(const u8* bytes, size_t size);

} // namespace nandprog

#endif
