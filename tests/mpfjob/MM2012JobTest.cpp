// Scheme 287 as whole jobs on four sockets with different bad blocks: three bootloaders, the
// persistence window, a skip window with its companion and a DSP instance with its companion,
// programmed and verified from an image of 14 blocks. Each chip must then hold the boot header
// and the bootloader one page down in every good bootloader block, the socket's information
// page in the last page of block 0 and the first page of its persistence window, the image
// blocks where the layout moved them, and nothing else.
#include "progver/ProgVerRig.h"

#include <cstring>
#include <map>

namespace mpfjob {
namespace {

using progver::PAGE_BYTES;
using progver::PAGES;

const u32 NONE = 0xFFFFFFFF;
const u32 IMAGE_BLOCKS = 14;

struct Part {
    u32 attribute, start, startPage, size;
};

// Bootloaders in blocks 1-3, the persistence window at 4 with room up to 9, a skip window at
// 10 with two blocks of data, a DSP instance at 13 with one.
const Part kParts[] = {{0x20000000, 1, 0, 10 * 2048},     {0x20000000, 2, 0, 10 * 2048},
                       {0x20000000, 3, 0, 4000},          {0x30000000, 4, 0, 3 * 64 * 2048},
                       {0x40000001, 10, 0, 2 * 64 * 2048}, {0x70000000, 60, 3, 4096},
                       {0xA0000000, 13, 0, 64 * 2048},     {0xB0000000, 200, 0, 2048}};
const u32 kBootPages[3] = {10, 10, 2};

struct Socket {
    std::set<u32> bad;
    std::map<u32, u32> moves; // logical block -> its place where not itself (NONE: left out)
    u32 rawFirst;
};

struct MmJob {
    const char* name;
    u16 fpga;
    u32 version; // "bootHeaderVersion"
    Socket sockets[4];
    u8 rejected;
};

void Put(std::vector<u8>& page, u32 at, const std::vector<u32>& words)
{
    for (u32 w : words)
        for (int i = 0; i < 4; i++)
            page[at++] = static_cast<u8>(w >> (8 * i));
}

class MmJobTest : public progver::ProgVerRig, public ::testing::WithParamInterface<MmJob> {
protected:
    // The image's layout blocks hold data; block 0, the persistence start, the rooms after
    // the persistence window and the skip partition, and each bootloader block's last page
    // are erased, as the layout wants them.
    void LayoutImage()
    {
        MakeImage();
        for (u32 b : {0u, 4u, 7u, 8u, 9u, 12u})
            std::memset(ImagePage(b, 0), 0xFF, progver::BLOCK_BYTES);
        for (u32 b = 1; b <= 3; b++)
            std::memset(ImagePage(b, PAGES - 1), 0xFF, PAGE_BYTES);
        ImageChanged();
    }

    std::vector<u8> Header(u32 b, u32 version)
    {
        static const u32 versions[3][12] = {
            {0x0104886C, 0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F20011F, 0x02F25F13, 0xC621, 0x759,
             0x10912A0A, 0x90005},
            {0x0104886C, 0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F300016, 0x03F27F13, 0x1C621, 0x7DF,
             0x10912A0A, 0x90005},
            {0x01080840, 0x200, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F200119, 0x02F24F22, 0xC621, 0x759,
             0x0A492189, 0x70004},
        };
        std::vector<u8> page(PAGE_BYTES, 0xFF);
        Put(page, 0, {0xA1ACED00, 0x80001000, kBootPages[b - 1], b, 1, 0x40900000, 0x12345678, 0xA1ACEDEF});
        Put(page, 32, std::vector<u32>(versions[version], versions[version] + 12));
        Put(page, 80, std::vector<u32>(108, 0));
        return page;
    }

    static std::vector<u8> Info(const std::map<u32, u32>& place, u32 rawFirst)
    {
        std::vector<u8> p(PAGE_BYTES, 0xFF);
        Put(p, 0, {place.at(13), 64, 64 * 2048, 0xC0DE});
        Put(p, 100, {200, 0, 1, 2048, 1, 1});
        Put(p, 400, {rawFirst, rawFirst + 2, 13 + 80, 1023});
        Put(p, 416, {1});
        Put(p, 420, {1, 60, 3, 4096, place.at(10), 0, 128, 2 * 64 * 2048});
        Put(p, 2044, {0xAA551234});
        return p;
    }
};

TEST_P(MmJobTest, ChipsHoldHeadersInformationPagesAndTheImage)
{
    const MmJob& mj = GetParam();
    job = progver::Job();
    job.fpga = mj.fpga;
    job.scheme = 287;
    job.blocks = IMAGE_BLOCKS;
    sim::RigOptions o;
    o.fpgaVersion = mj.fpga;
    Build(o);
    StdNand::uLastExaminedBlock = 0;
    Host().SetValue("Bad block handling type", 287);
    for (u32 i = 0; i < sizeof kParts / sizeof kParts[0]; i++) {
        const std::string n = "MM2012 Partition " + std::to_string(i + 1);
        Host().SetValue(n + " Attribute", kParts[i].attribute);
        Host().SetValue(n + " StartBlk", kParts[i].start);
        Host().SetValue(n + " StartPage", kParts[i].startPage);
        Host().SetValue(n + " SizeByte", kParts[i].size);
    }
    Host().SetValue("MM2012 Partition 9 Attribute", 0xFFFFFFFF);
    Host().SetValue("MON: Number of Reserved blocks", 16);
    Host().SetValue("ARMDSP Checksum 0 ", 0xC0DE);
    Host().SetValue("StartBootAddr", 0x80001000);
    Host().SetValue("bootHeaderVersion", mj.version);
    for (int d = 0; d < 4; ++d) {
        job.bad[d] = mj.sockets[d].bad;
        FactoryBad(d, std::vector<u32>(job.bad[d].begin(), job.bad[d].end()));
    }
    sim::CallResult r = Initialize();
    ASSERT_FALSE(r.raised) << r.error.text;
    LayoutImage();
    r = Run("PowerUp", [this] {
        FlashAlg64::ToTWAlgorithm(alg)->PowerUp();
        return 0;
    });
    ASSERT_FALSE(r.raised) << r.error.text;
    const std::vector<std::string> rejected = FailureList();
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(rejected, FailureList()) << "a socket failed after power up";
    u8 failed = 0;
    for (const auto& f : Host().Failures())
        failed = static_cast<u8>(failed | f.dutMask);
    EXPECT_EQ(failed, mj.rejected);
    EXPECT_TRUE(EventHas("Erased image pages left out where the MM2012 layout writes pages of its own"));

    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const Socket& s = mj.sockets[d];
        // What each block of the chip must hold: (logical block, how).
        enum HOW_E { IMAGE, INFO_LAST, INFO_FIRST, BOOT };
        std::map<u32, std::pair<u32, HOW_E>> holds;
        std::map<u32, u32> place;
        for (u32 l = 0; l < IMAGE_BLOCKS; l++) {
            const auto m = s.moves.find(l);
            place[l] = m == s.moves.end() ? l : m->second;
        }
        if (!(mj.rejected & (1u << d))) {
            for (u32 l = 0; l < IMAGE_BLOCKS; l++) {
                if (place[l] == NONE)
                    continue;
                const HOW_E how = l == 0 ? INFO_LAST : l <= 3 ? BOOT : l == 4 ? INFO_FIRST : IMAGE;
                ASSERT_TRUE(holds.insert({place[l], {l, how}}).second) << "block " << place[l] << " twice";
            }
        }
        const std::vector<u8> info = Info(place, s.rawFirst);
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const auto h = holds.find(b);
            for (u32 p = 0; p < PAGES; ++p) {
                const u32 row = b * PAGES + p;
                const std::vector<u8> got = ChipPage(d, b, p);
                if (h == holds.end()) {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(row)) << "block " << b << " page " << p;
                    continue;
                }
                const u32 l = h->second.first;
                switch (h->second.second) {
                case IMAGE:
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(l, p), PAGE_BYTES)) << "block " << b << " page " << p;
                    break;
                case INFO_LAST:
                case INFO_FIRST:
                    if (p == (h->second.second == INFO_LAST ? PAGES - 1 : 0))
                        ASSERT_EQ(got, info) << "information page in block " << b;
                    else
                        ASSERT_EQ(0, rig->Chip(d).ProgramCount(row)) << "block " << b << " page " << p;
                    break;
                case BOOT:
                    if (p == 0)
                        ASSERT_EQ(got, Header(l, mj.version)) << "header in block " << b;
                    else
                        ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(l, p - 1), PAGE_BYTES))
                            << "block " << b << " page " << p;
                    break;
                }
            }
        }
    }
    ExpectNoViolations();
}

// A bootloader copy and a block of the persistence window's room bad; the persistence window
// moved; a bad block in the skip window; all three bootloader blocks bad.
const Socket kBootCopyBad = {{2, 8}, {{2, NONE}, {8, NONE}}, 4};
const Socket kWindowMoved = {{5}, {{4, 6}, {5, 7}, {6, 8}, {7, NONE}, {8, NONE}}, 6};
const Socket kSkipped = {{11}, {{11, 12}, {12, NONE}}, 4};
const Socket kBadDevice = {{1, 2, 3}, {}, 4};

INSTANTIATE_TEST_SUITE_P(
    Jobs, MmJobTest,
    ::testing::Values(MmJob{"Engine", 0xF117, 0, {kBootCopyBad, kWindowMoved, kSkipped, kBadDevice}, 0x08},
                      MmJob{"HostDrivenVersion2", progver::FPGA_STANDARD, 2, {kSkipped, kBadDevice, kBootCopyBad, kWindowMoved}, 0x02},
                      MmJob{"Version1", 0xF117, 1, {kWindowMoved, kSkipped, kBadDevice, kBootCopyBad}, 0x04}),
    [](const ::testing::TestParamInfo<MmJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
