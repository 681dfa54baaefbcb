/*
 * Turns an image file into the 2112-byte pages a job programs, or builds an erased device for a
 * job that only reads. LoadImage settles the size before it allocates or reads anything, takes the
 * CRC over the file's own bytes, and then either keeps the pages as they are or adds spare bytes
 * to each. A UBI header check catches images whose size alone does not show that spare bytes are
 * absent.
 */
#include "Image.h"

#include "CommandLine.h"
#include "Files.h"
#include "codes/Crc.h"
#include "nand/NandChip.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace nandprog {

namespace {

const u64 kPageBytes = sim::nand::kPageBytes;
const u64 kMainBytes = sim::nand::kMainBytes;
const u64 kDeviceBytes = sim::nand::kDeviceBytes;
// The device's page count times the main bytes: the limit for a file without spare bytes.
const u64 kDeviceMainBytes = kDeviceBytes / kPageBytes * kMainBytes;

std::string Pages(u64 size, u64 page)
{
    // For 5000 bytes and 2112-byte pages this gives "(2 pages and 776 bytes)".
    return "(" + std::to_string(size / page) + " pages and " + std::to_string(size % page) + " bytes)";
}

u32 BigEndian32(const u8* p)
{
    // The casts come before the shifts because a u8 is promoted to int, where a top byte of 0x80
    // or more would not fit after shifting by 24.
    return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}

// A UBI image starts with the erase-counter header "UBI#"; that header says where the
// volume header "UBI!" follows. ubinize writes pages without spare bytes, but a raw dump of
// a UBI flash with its spare bytes starts the same way: there the volume header sits one
// page's spare bytes further on.
bool UbiWithoutSpare(const std::vector<u8>& b)
{
    const size_t kEcHeaderBytes = 64;
    if (b.size() < kEcHeaderBytes || std::memcmp(b.data(), "UBI#", 4) != 0)
        return false;
    const u64 vid = BigEndian32(&b[16]);
    // A volume header at 2048 would sit at 2048 / 2048 * 2112 + 0 = 2112 in a raw dump. An offset
    // inside the first page, such as 512, is the same in both layouts; nothing can then be told
    // apart, and the image counts as having no spare bytes.
    const u64 withSpare = vid / kMainBytes * kPageBytes + vid % kMainBytes;
    const bool spareSeen = withSpare != vid && withSpare + 4 <= b.size() && std::memcmp(&b[withSpare], "UBI!", 4) == 0;
    return !spareSeen;
}

} // namespace

u32 Crc32(const u8* bytes, size_t size)
{
    static const CrcParams_T kCrc32 = {32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true};
    static const CrcEngine crc(kCrc32);
    u32 reg = crc.Start();
    for (size_t at = 0; at < size;) {
        // Update is given a 32-bit count, so a large buffer goes in pieces of at most 1 GiB, with
        // the register carried from one to the next.
        const u32 n = static_cast<u32>(std::min<size_t>(size - at, 1u << 30));
        reg = crc.Update(reg, bytes + at, n);
        at += n;
    }
    return crc.Final(reg);
}

Image LoadImage(const std::string& path, bool noOob, bool crc)
{
    const std::string what = "image " + path;
    // No limit is set here, as the device's own limit is tested below with a clearer message.
    const u64 size = RegularFileSize(path, what, ~static_cast<u64>(0));
    // Zero is a multiple of any page size and would pass the tests below.
    if (size == 0)
        throw InputError(what + " is empty");
    const u64 page = noOob ? kMainBytes : kPageBytes;
    const u64 device = noOob ? kDeviceMainBytes : kDeviceBytes;
    if (size % page) {
        // 4096 bytes leave 1984 over with 2112-byte pages but make two whole 2048-byte pages, so
        // the message points to --no-oob.
        if (!noOob && size % kMainBytes == 0)
            throw InputError(what + " is " + std::to_string(size) + " bytes: whole " + std::to_string(kMainBytes) +
                             "-byte pages without spare bytes, not " + std::to_string(kPageBytes) +
                             "-byte pages with them (--no-oob gives each page 64 erased spare bytes)");
        throw InputError(what + " is " + std::to_string(size) + " bytes, not a whole number of " +
                         std::to_string(page) + "-byte pages " + Pages(size, page) + (noOob ? " (--no-oob)" : ""));
    }
    if (size > device)
        throw InputError(what + " is " + std::to_string(size) + " bytes, larger than the device (" +
                         std::to_string(device) + " bytes" + (noOob ? " without spare bytes" : "") + ")");

    Image image;
    image.name = path;
    image.fileBytes = size;
    std::vector<u8> file(size);
    std::ifstream in(path, std::ios::binary);
    // A file that has shrunk since its size was taken gives a short read and is refused.
    if (!in || !in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(size)))
        throw InputError(what + ": cannot be read");
    if (crc)
        image.crc32 = Crc32(file.data(), file.size());
    if (!noOob) {
        // Size cannot settle it: 67584 bytes are 32 pages of 2112 or 33 of 2048.
        if (UbiWithoutSpare(file))
            throw InputError(what + " starts with a UBI erase-counter header: a UBI image holds 2048-byte pages "
                                    "without spare bytes (use --no-oob)");
        image.bytes = std::move(file);
        return image;
    }
    image.spareAdded = true;
    image.bytes.reserve(size / kMainBytes * kPageBytes);
    for (u64 at = 0; at < size; at += kMainBytes) {
        image.bytes.insert(image.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + kMainBytes));
        // 0xFF is what erased NAND reads as. Two main pages, 4096 bytes, grow to 4224.
        image.bytes.insert(image.bytes.end(), kPageBytes - kMainBytes, 0xFF);
    }
    return image;
}

Image WholeDevice()
{
    Image image;
    // Spare bytes are included. The name stays empty and the size and CRC stay 0, as no file is
    // behind it.
    image.bytes.assign(kDeviceBytes, 0xFF);
    return image;
}

} // namespace nandprog
