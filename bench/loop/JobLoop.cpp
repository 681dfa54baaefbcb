// The yardstick of bench/full_job.sh: the work of a whole job done by plain loops over memory,
// as fast as this machine does it without any simulation. The image file is read; then four
// chips' worth of pages are filled with 0xFF (erase), scanned for 0xFF (blank check), copied
// from the image (program) and compared with it (verify), page by page, the four chips side
// by side as the sockets work. Its wall time and peak memory are what a simulated job is
// measured against.
//
// Usage: job_loop IMAGE [CHIPS]; exit status 0 when every page came out as it should.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

const size_t kPageBytes = 2112;

bool Erased(const unsigned char* page)
{
    unsigned char all = 0xFF;
    for (size_t i = 0; i < kPageBytes; ++i)
        all &= page[i];
    return all == 0xFF;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: job_loop IMAGE [CHIPS]\n");
        return 3;
    }
    const int chips = argc > 2 ? std::atoi(argv[2]) : 4;
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::vector<unsigned char> image(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    if (!in || image.empty() || image.size() % kPageBytes || chips < 1 ||
        !in.read(reinterpret_cast<char*>(image.data()), size)) {
        std::fprintf(stderr, "job_loop: %s is not an image of whole pages\n", argv[1]);
        return 3;
    }
    const size_t pages = image.size() / kPageBytes;
    std::vector<std::unique_ptr<unsigned char[]>> chip;
    for (int c = 0; c < chips; ++c)
        chip.emplace_back(new unsigned char[image.size()]);

    size_t bad = 0;
    for (size_t p = 0; p < pages; ++p)
        for (int c = 0; c < chips; ++c)
            std::memset(&chip[c][p * kPageBytes], 0xFF, kPageBytes);
    for (size_t p = 0; p < pages; ++p)
        for (int c = 0; c < chips; ++c)
            bad += !Erased(&chip[c][p * kPageBytes]);
    for (size_t p = 0; p < pages; ++p)
        for (int c = 0; c < chips; ++c)
            std::memcpy(&chip[c][p * kPageBytes], &image[p * kPageBytes], kPageBytes);
    for (size_t p = 0; p < pages; ++p)
        for (int c = 0; c < chips; ++c)
            bad += std::memcmp(&chip[c][p * kPageBytes], &image[p * kPageBytes], kPageBytes) != 0;
    std::printf("%zu pages on %d chips: %zu wrong\n", pages, chips, bad);
    return bad ? 1 : 0;
}
