// Images for the UBI partition schemes: the partition header of the image's first block (a
// count, fifteen entries and fifteen flags, with room for erase-counter pages after its first
// page), pages of this device (2048 + 64 bytes) and real UBI images that the distribution's
// mtd-utils build (mkfs.ubifs for a small UBIFS volume, ubinize for the UBI image) with
// 128 KiB eraseblocks, 2048-byte pages and sub-pages, the VID header at 2048 and the data at
// 4096; each page of those gets 64 spare bytes of 0xFF.
#ifndef TESTS_COMMON_UBI_IMAGE_H
#define TESTS_COMMON_UBI_IMAGE_H

#include "platform/types.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ubitest {

typedef std::vector<u8> Bytes;

const u32 MAIN = 2048;
const u32 PAGE = 2112;
const u32 PAGES = 64;
const u32 BLOCK = PAGE * PAGES;
const u32 PEB = MAIN * PAGES; // an eraseblock of a UBI image without spare bytes

struct Entry {
    u32 lstart, lsize, pstart, psize;
    bool ubi;
};

// UBI's header CRC written out bit by bit, apart from the module's CRC engine: reflected,
// polynomial 0xEDB88320, the register from the caller (UBI starts it at 0xFFFFFFFF), no final
// XOR.
inline u32 UbiCrcBitSerial(u32 crc, const u8* p, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return crc;
}

inline void PutLe32(Bytes& b, size_t at, u32 v)
{
    for (u32 i = 0; i < 4; i++)
        b[at + i] = static_cast<u8>(v >> (8 * i));
}

// Image block 0 with the header: the count at byte 4, the entries at 512 and the flags at 752
// (1: UBI, 0: plain); 0xFF everywhere else. On x16 the entries' 16-bit pairs are exchanged.
inline Bytes HeaderBlock(u32 count, const std::vector<Entry>& entries, bool x16 = false)
{
    Bytes b(BLOCK, 0xFF);
    PutLe32(b, 4, count);
    for (u32 i = 0; i < 15; i++) {
        const Entry e = i < entries.size() ? entries[i] : Entry{0, 0, 0, 0, false};
        const u32 w[4] = {e.lstart, e.lsize, e.pstart, e.psize};
        for (u32 k = 0; k < 4; k++)
            PutLe32(b, 512 + 16 * i + 4 * k, w[k]);
        b[752 + i] = e.ubi ? 1 : 0;
    }
    if (x16)
        for (u32 i = 512; i < 752; i += 2)
            std::swap(b[i], b[i + 1]);
    return b;
}

// A UBI image of 2048-byte pages as pages of this device, each with 64 spare bytes of 0xFF.
inline Bytes WithSpare(const Bytes& raw)
{
    Bytes out;
    out.reserve(raw.size() / MAIN * PAGE);
    for (size_t p = 0; p < raw.size(); p += MAIN) {
        out.insert(out.end(), raw.begin() + p, raw.begin() + p + MAIN);
        out.insert(out.end(), PAGE - MAIN, 0xFF);
    }
    return out;
}

// Every 4-byte group reversed: what an image for a controller that stores 32-bit words least
// significant byte first holds.
inline Bytes WordsSwapped(Bytes b)
{
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        std::swap(b[i], b[i + 3]);
        std::swap(b[i + 1], b[i + 2]);
    }
    return b;
}

inline Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return Bytes(text.begin(), text.end());
}

// The mtd-utils program's path, or "" when it is not installed (scripts/install-deps.sh
// installs it).
inline std::string ToolPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "") + ":/usr/sbin:/sbin";
    std::stringstream s(dirs);
    std::string dir;
    while (std::getline(s, dir, ':')) {
        if (dir.empty())
            continue;
        const std::string p = dir + "/" + name;
        if (::access(p.c_str(), X_OK) == 0)
            return p;
    }
    return "";
}

// A folder of its own, removed with the object.
struct TempDir {
    std::string path;
    TempDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ubi-image-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()))
            path = name.data();
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

inline void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Seeded(u32 n, u32 seed)
{
    Bytes b(n);
    for (u8& x : b) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<u8>(seed >> 16);
    }
    return b;
}

// One UBI image (2048-byte pages, no spare) with one volume, as ubinize writes it with image
// sequence number seq: a dynamic UBIFS volume of a few small files from mkfs.ubifs, or a
// static volume of `staticBytes` seeded bytes. Empty, with `error` said, when a tool fails.
inline Bytes Ubinize(bool ubifs, u32 staticBytes, u32 seq, std::string* error)
{
    const std::string mkfs = ToolPath("mkfs.ubifs"), ubinize = ToolPath("ubinize");
    if (mkfs.empty() || ubinize.empty()) {
        *error = "mtd-utils (mkfs.ubifs, ubinize) not installed: bash scripts/install-deps.sh installs them";
        return Bytes();
    }
    TempDir dir;
    const std::string d = dir.path;
    std::string volume = d + "/volume.bin";
    std::string cmd;
    if (ubifs) {
        std::filesystem::create_directories(d + "/root/etc");
        WriteAll(d + "/root/etc/hostname", Bytes{'n', 'a', 'n', 'd', '\n'});
        WriteAll(d + "/root/data.bin", Seeded(6000, seq));
        cmd = "'" + mkfs + "' -m 2048 -e 126976 -c 20 -l 2 -r '" + d + "/root' -o '" + volume + "' >'" + d +
              "/log' 2>&1 && ";
    } else {
        WriteAll(volume, Seeded(staticBytes, seq));
    }
    std::ofstream ini(d + "/ubi.ini");
    ini << "[volume]\nmode=ubi\nimage=" << volume << "\nvol_id=0\nvol_type=" << (ubifs ? "dynamic" : "static")
        << "\nvol_name=" << (ubifs ? "rootfs" : "kernel") << "\n";
    ini.close();
    char seqText[16];
    std::snprintf(seqText, sizeof seqText, "%u", seq);
    cmd += "'" + ubinize + "' -o '" + d + "/ubi.img' -m 2048 -p 128KiB -s 2048 -O 2048 -Q " + seqText + " '" + d +
           "/ubi.ini' >>'" + d + "/log' 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        const Bytes log = ReadAll(d + "/log");
        *error = "mtd-utils failed: " + std::string(log.begin(), log.end());
        return Bytes();
    }
    return ReadAll(d + "/ubi.img");
}

} // namespace ubitest

#endif
