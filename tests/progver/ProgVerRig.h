// Program and verify on the whole simulated programmer: the module's algorithm initialised
// and powered up through the host, an image of a few blocks, factory bad blocks per chip,
// and the chips' contents read back directly to see where each image page landed.
#ifndef TESTS_PROGVER_PROG_VER_RIG_H
#define TESTS_PROGVER_PROG_VER_RIG_H

#include "core/CoreRig.h"
#include "nand/NandChip.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace progver {

const u16 FPGA_STANDARD = 0x0100; // gang cycles only: the host-driven path

// A whole job's test name for the FPGA version it runs with: the engine's or the host-driven path.
inline std::string PathName(const ::testing::TestParamInfo<u16>& i)
{
    return i.param == FPGA_STANDARD ? "HostDriven" : "Engine";
}
const u32 PAGE_BYTES = sim::nand::kPageBytes;
const u32 PAGES = sim::nand::kPagesPerBlock;
const u32 BLOCK_BYTES = PAGE_BYTES * PAGES;
const u32 SCHEME_NONE = 0;
const u32 SCHEME_SKIP = 1;
const u32 SCHEME_NONE_IGNORE_BB = 273;

struct Job {
    u16 fpga = 0xF117;
    u8 fpgaRevision = 1;
    u8 chips = 0x0F;                 // DUTs that hold a chip
    bool trace = false;              // the board records its NAND cycles
    u32 scheme = SCHEME_SKIP;
    u32 blocks = 3;                  // image blocks
    std::set<u32> bad[4];            // factory bad blocks per DUT
    std::map<std::string, u32> settings;
    std::function<void()> chipsSet; // runs on the built chips before the power up, if given
    // Edits every image MakeImage makes before the host takes it, if given: for a scheme that
    // reads pages of its own out of the image at Initialize.
    std::function<void(std::vector<u8>&)> imageEdit;
};

struct ProgVerRig : coretest::CoreRig {
    Job job;
    std::vector<u8> image;

    void SetUp() override {}

    // Builds the rig for the job, initialises and powers up; false (with a test failure) when
    // either raised.
    bool Start(const Job& j)
    {
        job = j;
        sim::RigOptions o;
        o.fpgaVersion = j.fpga;
        o.fpgaRevision = j.fpgaRevision;
        o.chips = j.chips;
        o.traceNand = j.trace;
        Build(o);
        StdNand::uLastExaminedBlock = 0; // as a fresh load of the module
        Host().SetValue("Bad block handling type", j.scheme);
        for (const auto& s : j.settings)
            Host().SetValue(s.first, s.second);
        for (int d = 0; d < 4; ++d)
            FactoryBad(d, std::vector<u32>(j.bad[d].begin(), j.bad[d].end()));
        if (j.chipsSet)
            j.chipsSet();
        return InitializeAndPowerUp();
    }

    // Zeros at the spare bytes given in pages 0 and 1 of DUT d's block, as the maker marked
    // it: for the schemes whose patterns look for a mark at more than spare byte 0.
    void MarkBlock(int d, u32 block, const std::vector<u32>& spareBytes)
    {
        std::vector<u8> page(PAGE_BYTES);
        for (u32 p = 0; p < 2; ++p) {
            rig->Chip(d).PeekPage(block * PAGES + p, page.data());
            for (u32 at : spareBytes)
                page[sim::nand::kMainBytes + at] = 0x00;
            rig->Chip(d).PokePage(block * PAGES + p, page.data());
        }
    }

    // Initialises, makes the image and powers up through the host's interface; false (with a
    // test failure) when either raised.
    bool InitializeAndPowerUp()
    {
        // The host holds the image from the job's start: a scheme may copy from it at
        // Initialize. It is made again once the algorithm knows where the marks go.
        if (!alg)
            Create();
        MakeImage();
        sim::CallResult r = Initialize();
        EXPECT_FALSE(r.raised) << r.error.text;
        if (r.raised)
            return false;
        MakeImage();
        r = Run("PowerUp", [this] {
            FlashAlg64::ToTWAlgorithm(alg)->PowerUp();
            return 0;
        });
        EXPECT_FALSE(r.raised) << r.error.text;
        return !r.raised;
    }

    // Distinct bytes on every page; the bad-block mark byte of every page is 0xFF, as an
    // image for a good block carries it.
    void MakeImage()
    {
        image.assign(static_cast<size_t>(job.blocks) * BLOCK_BYTES, 0);
        u32 x = 0x12345678u + job.blocks;
        for (auto& b : image) {
            x = x * 1103515245u + 12345u;
            b = static_cast<u8>(x >> 16);
        }
        const u32 mark = sim::nand::kMainBytes + alg->m_BadBlkmarkOffset;
        for (size_t p = 0; p < image.size() / PAGE_BYTES; ++p)
            image[p * PAGE_BYTES + mark] = 0xFF;
        if (job.imageEdit)
            job.imageEdit(image);
        Host().SetImage(image);
    }

    u8* ImagePage(u32 block, u32 page) { return &image[(static_cast<size_t>(block) * PAGES + page) * PAGE_BYTES]; }
    void ImageChanged() { Host().SetImage(image); }

    sim::CallResult Program(int operation = 3)
    {
        Host().SetOperation(operation);
        ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, 0, job.blocks);
        return Run("Program", [this, w]() mutable { return alg->Program(w); });
    }

    sim::CallResult Verify(int operation = 5)
    {
        Host().SetOperation(operation);
        ImagePageInfo w = Host().Window(sim::WINDOW_MEMORY, 0, job.blocks);
        return Run("Verify", [this, w]() mutable { return alg->Verify(w); });
    }

    // A window of its own over `bytes`, standing for the image blocks from startBlk on, as
    // the host hands out blocks a scheme places past the image (its table or map blocks).
    static ImagePageInfo BlocksWindow(std::vector<u8>& bytes, u32 startBlk)
    {
        ImagePageInfo w;
        std::memset(&w, 0, sizeof w);
        w.beg_data_p = bytes.data();
        w.end_data_p = bytes.data() + bytes.size() - 1;
        w.offset_lo = startBlk * BLOCK_BYTES;
        w.start_blk = startBlk;
        w.num_blks = static_cast<u32>(bytes.size() / BLOCK_BYTES);
        w.stream_pos = IMAGE_STREAM_POS_NONE;
        return w;
    }

    // Program (operation 3) or verify (5) over each window in turn, each call passing.
    void PassOver(const char* name, int operation, const std::vector<ImagePageInfo>& windows)
    {
        Host().SetOperation(operation);
        for (ImagePageInfo w : windows) {
            const sim::CallResult r = Run(name, [this, &w, operation] {
                return operation == 3 ? alg->Program(w) : alg->Verify(w);
            });
            ASSERT_FALSE(r.raised) << r.error.text;
            EXPECT_EQ(0, r.result) << name;
        }
    }

    // Reads logical blocks [start, start + count) of DUT d into a fresh, poisoned window.
    sim::CallResult ReadDut(int d, u32 start, u32 count, ImagePageInfo* window)
    {
        Host().SetOperation(6);
        Host().SetReadDut(d);
        *window = Host().Window(sim::WINDOW_READ, start, count);
        ImagePageInfo w = *window;
        return Run("Read", [this, w]() mutable { return alg->Read(w); });
    }

    // Where the scheme places logical block l on DUT d (0xFFFFFFFF: nowhere).
    u32 Placed(int d, u32 l) const
    {
        if (job.scheme != SCHEME_SKIP)
            return l;
        u32 b = 0;
        for (u32 n = 0;; ++b) {
            if (b >= sim::nand::kBlocks)
                return 0xFFFFFFFF;
            if (job.bad[d].count(b))
                continue;
            if (n++ == l)
                return b;
        }
    }

    std::vector<u8> ChipPage(int d, u32 block, u32 page)
    {
        std::vector<u8> bytes(PAGE_BYTES);
        rig->Chip(d).PeekPage(block * PAGES + page, bytes.data());
        return bytes;
    }

    // Every image page on every DUT in dutMask, byte for byte where the scheme says.
    void ExpectLanded(u8 dutMask = 0x0F)
    {
        for (int d = 0; d < 4; ++d) {
            if (!(dutMask & job.chips & (1 << d)))
                continue;
            for (u32 l = 0; l < job.blocks; ++l) {
                const u32 b = Placed(d, l);
                ASSERT_LT(b, sim::nand::kBlocks);
                for (u32 p = 0; p < PAGES; ++p) {
                    const std::vector<u8> got = ChipPage(d, b, p);
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(l, p), PAGE_BYTES))
                        << "DUT " << d << " logical block " << l << " (block " << b << ") page " << p;
                }
            }
        }
    }

    // DUT d holds, at every block of `places` (logical image block -> physical block), that
    // image block page for page, and no page programmed anywhere else.
    void ExpectOnlyPlaced(int d, const std::map<u32, u32>& places)
    {
        SCOPED_TRACE("DUT " + std::to_string(d));
        std::map<u32, u32> holds;
        for (const auto& p : places)
            holds[p.second] = p.first;
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const auto it = holds.find(b);
            for (u32 p = 0; p < PAGES; ++p) {
                if (it == holds.end()) {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(b * PAGES + p)) << "block " << b << " page " << p;
                    continue;
                }
                const std::vector<u8> got = ChipPage(d, b, p);
                ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(it->second, p), PAGE_BYTES))
                    << "block " << b << " page " << p << " holds not logical block " << it->second;
            }
        }
    }

    // Bits flipped on every read of a page, at seeded places within [column, column + span).
    void FlipBits(int d, u32 block, u32 page, u32 bits, u32 column = 16, u32 span = 64)
    {
        rig->Chip(d).AddFault(sim::FaultRule::ReadBitFlips(block, page, bits, true, 7).Within(column, span));
    }

    // Where a read of the page differs from what the chip holds: (column, bits) in column order.
    std::vector<std::pair<u32, int>> Flipped(int d, u32 block, u32 page)
    {
        std::vector<u8> held = ChipPage(d, block, page), read(PAGE_BYTES);
        rig->Chip(d).PageRead(block * PAGES + page, 0);
        rig->Chip(d).DataOut(read.data(), PAGE_BYTES);
        std::vector<std::pair<u32, int>> out;
        for (u32 i = 0; i < PAGE_BYTES; ++i)
            if (u8 x = static_cast<u8>(held[i] ^ read[i]))
                out.emplace_back(i, __builtin_popcount(x));
        return out;
    }

    // The byte at which the running count of a page's flips first exceeds allowed.
    u32 ByteOverAllowance(int d, u32 block, u32 page, int allowed)
    {
        int count = 0;
        for (const auto& f : Flipped(d, block, page))
            if ((count += f.second) > allowed)
                return f.first;
        return 0xFFFFFFFF;
    }

    // Failures the host was told about, as (op, socket, block, page) per failed DUT.
    std::vector<std::string> FailureList() const
    {
        std::vector<std::string> out;
        for (const auto& f : rig->Host().Failures())
            for (int d = 0; d < 4; ++d)
                if (f.dutMask & (1 << d))
                    out.push_back("op" + std::to_string(f.op) + " skt" + std::to_string(4 - d) + " blk" +
                                  std::to_string(f.block) + " pg" + std::to_string(f.page));
        return out;
    }

    bool EventHas(const std::string& s) const { return rig->Host().EventLogHas(s); }

    // Program, verify and power down, each raising nothing and the first two succeeding.
    void ProgramVerifyPowerDown()
    {
        sim::CallResult r = Program();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        r = Verify();
        ASSERT_FALSE(r.raised) << r.error.text;
        EXPECT_EQ(0, r.result);
        r = PowerDown();
        ASSERT_FALSE(r.raised) << r.error.text;
    }

    // The host, the board and every chip saw nothing the module should not have done.
    void ExpectNoViolations()
    {
        EXPECT_TRUE(Host().Violations().empty()) << Host().Violations()[0];
        EXPECT_TRUE(rig->Board().Violations().empty()) << rig->Board().Violations()[0];
        for (int d = 0; d < 4; ++d)
            EXPECT_TRUE(rig->Chip(d).Violations().empty()) << d << ": " << rig->Chip(d).Violations()[0].text;
    }
};

} // namespace progver

#endif
