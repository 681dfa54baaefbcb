// The UBI-aware partition schemes 250, 253, 260 and 282 as whole jobs on four sockets with
// different bad blocks, on real UBI images from mtd-utils: a UBIFS volume and a static volume,
// each in a UBI partition of its own with erased blocks behind it, and plain partitions before
// them, wrapped in the partition header. Each chip must then hold the image blocks where the
// skip rule puts them, an erase-counter page (and nothing else) in every block the image leaves
// empty and in every spare block of a UBI partition that fits in it, the variant's spare codes,
// scheme 253's record in block 0, and nothing else. The erase-counter headers on the chips are
// read as UBI reads them: magic, version, offsets, the image's sequence number and a CRC that
// the test's own CRC accepts, and they equal the headers ubinize wrote.
#include "progver/ProgVerRig.h"

#include "common/UbiImage.h"
#include "mpf/BrcmBchEcc.h"
#include "mpf/ReflectedBch8.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace mpfjob {
namespace {

using progver::PAGE_BYTES;
using progver::PAGES;
using ubitest::BLOCK;
using ubitest::Bytes;
using ubitest::Entry;

const u32 NONE = 0xFFFFFFFF;
const u32 SEQ_UBIFS = 0x1A2B3C4D;
const u32 SEQ_STATIC = 0x55667788;

// The two UBI images, made once: 13 eraseblocks of a UBIFS volume, 3 of a static one.
const Bytes& UbiImage(bool ubifs)
{
    static std::string error;
    static const Bytes images[2] = {ubitest::Ubinize(false, 5000, SEQ_STATIC, &error),
                                    ubitest::Ubinize(true, 0, SEQ_UBIFS, &error)};
    EXPECT_TRUE(error.empty()) << error;
    return images[ubifs ? 1 : 0];
}

struct Layout {
    std::vector<Entry> entries;
    std::vector<u32> ubifs; // per entry: 1 the UBIFS image, 2 the static one, 0 seeded plain data
    std::vector<u32> erased; // image blocks left erased
    u32 blocks;              // image blocks, the header's included
};

// 250, 260 and 282: a plain partition of two blocks of data and an erased one, the UBIFS
// volume with two erased blocks behind it, the static volume; one erased block after the
// blank blocks.
const Layout kLayout = {{{0, 3, 2, 6, false}, {3, 15, 8, 24, true}, {18, 3, 32, 8, true}}, {0, 1, 2}, {3}, 37};
// 253: the first partition lies under the record, a plain one of two blocks follows.
const Layout kLayout253 = {{{0, 1, 0, 2, false}, {1, 2, 2, 4, false}, {3, 15, 6, 24, true}, {18, 3, 30, 8, true}},
                           {0, 0, 1, 2},
                           {1},
                           37};

struct UbiJob {
    const char* name;
    u32 id;
    u16 fpga;
    std::set<u32> bad[4];
    u8 rejected;
};

void PrintTo(const UbiJob& j, std::ostream* os) { *os << j.name; }

class UbiJobTest : public progver::ProgVerRig, public ::testing::WithParamInterface<UbiJob> {
protected:
    const Layout& L() const { return GetParam().id == 253 ? kLayout253 : kLayout; }

    // The header block, the partitions' blocks and the erased rest. 250's image holds UBI's
    // words least significant byte first; 260 and 282 find each UBI partition's
    // erase-counter page in the header block.
    void MakeUbiImage()
    {
        const u32 id = GetParam().id;
        const Layout& l = L();
        image = ubitest::HeaderBlock(static_cast<u32>(l.entries.size()), l.entries);
        image.resize(static_cast<size_t>(l.blocks) * BLOCK, 0xFF);
        for (u32 i = 0; i < l.entries.size(); i++) {
            const Entry& e = l.entries[i];
            Bytes part;
            if (l.ubifs[i]) {
                const Bytes& raw = UbiImage(l.ubifs[i] == 1);
                part = ubitest::WithSpare(id == 250 ? ubitest::WordsSwapped(raw) : raw);
                if (id == 260 || id == 282)
                    std::copy(part.begin(), part.begin() + PAGE_BYTES, image.begin() + (i + 1) * PAGE_BYTES);
            } else {
                part = ubitest::Seeded(e.lsize * BLOCK, 77 + i);
                for (size_t p = 0; p < part.size(); p += PAGE_BYTES)
                    std::fill(part.begin() + p + 2048, part.begin() + p + PAGE_BYTES, 0xFF);
            }
            ASSERT_LE(part.size(), static_cast<size_t>(e.lsize) * BLOCK) << "partition " << i;
            std::copy(part.begin(), part.end(), image.begin() + static_cast<size_t>(e.lstart + 1) * BLOCK);
        }
        for (u32 b : l.erased)
            std::fill(image.begin() + static_cast<size_t>(b) * BLOCK, image.begin() + static_cast<size_t>(b + 1) * BLOCK,
                      0xFF);
        Host().SetImage(image);
    }

    // The n-th block from `from` on that DUT d does not have bad, counted from 0.
    u32 Good(int d, u32 from, u32 n) const
    {
        for (u32 b = from;; b++)
            if (!GetParam().bad[d].count(b) && n-- == 0)
                return b;
    }

    static u32 Le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
    static u32 Be32(const u8* p) { return static_cast<u32>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

    // The erase-counter page a UBI partition's empty blocks get on this scheme.
    Bytes EcPage(u32 partition) const
    {
        const u32 id = GetParam().id;
        const Layout& l = L();
        const size_t first = static_cast<size_t>(l.entries[partition].lstart + 1) * BLOCK;
        Bytes page(PAGE_BYTES, 0xFF);
        if (id == 260 || id == 282) {
            std::copy(image.begin() + first, image.begin() + first + PAGE_BYTES, page.begin());
            return page;
        }
        // What ubinize wrote, in the image's byte order: the scheme writes it again.
        std::copy(image.begin() + first, image.begin() + first + 64, page.begin());
        if (id == 250)
            BrcmBchSpareCodes(page.data(), 2048, page.data() + 2048, 64);
        else
            ReflectedBch8SpareCodes(page.data(), 2048, page.data() + 2048, 64);
        return page;
    }

    // Page 0 of block 0 on DUT d for 253: the record with the second and third partitions'
    // starts moved up by the bad blocks below them.
    Bytes Record(int d) const
    {
        const u8 head[24] = {0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E, 0x0F, 0x0E, 0x00, 0x00,
                             0x33, 0x00, 0x00, 0x00, 0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01};
        Bytes page(PAGE_BYTES, 0xFF);
        std::copy(head, head + 24, page.begin());
        for (u32 k = 0; k < 2; k++) {
            const u32 start = L().entries[k + 1].pstart;
            const u32 below = static_cast<u32>(std::count_if(GetParam().bad[d].begin(), GetParam().bad[d].end(),
                                                             [start](u32 b) { return b < start; }));
            ubitest::PutLe32(page, 24 + 4 * k, (start + below) * 64);
        }
        ubitest::PutLe32(page, 48, 0x400);
        ReflectedBch8SpareCodes(page.data(), 2048, page.data() + 2048, 64);
        return page;
    }

    // The header on the chip as UBI reads it.
    void ExpectUbiHeader(const std::vector<u8>& got, u32 seq)
    {
        Bytes h(got.begin(), got.begin() + 64);
        if (GetParam().id == 250)
            h = ubitest::WordsSwapped(h);
        EXPECT_EQ(Be32(&h[0]), 0x55424923u) << "magic";
        EXPECT_EQ(h[4], 1) << "version";
        EXPECT_EQ(Be32(&h[16]), 2048u) << "VID header offset";
        EXPECT_EQ(Be32(&h[20]), 4096u) << "data offset";
        EXPECT_EQ(Be32(&h[24]), seq) << "image sequence number";
        EXPECT_EQ(Be32(&h[60]), ubitest::UbiCrcBitSerial(0xFFFFFFFF, h.data(), 60)) << "header CRC";
    }
};

TEST_P(UbiJobTest, ChipsHoldImageBlocksErasureCounterPagesAndCodes)
{
    const UbiJob& j = GetParam();
    ASSERT_FALSE(UbiImage(true).empty());
    job = progver::Job();
    job.fpga = j.fpga;
    job.scheme = j.id;
    job.blocks = L().blocks;
    sim::RigOptions o;
    o.fpgaVersion = j.fpga;
    Build(o);
    StdNand::uLastExaminedBlock = 0;
    Host().SetValue("Bad block handling type", j.id);
    for (int d = 0; d < 4; ++d) {
        job.bad[d] = j.bad[d];
        FactoryBad(d, std::vector<u32>(j.bad[d].begin(), j.bad[d].end()));
    }
    // The header is read at Initialize: the image is there first.
    MakeUbiImage();
    sim::CallResult r = Initialize();
    ASSERT_FALSE(r.raised) << r.error.text;
    r = PowerUp();
    ASSERT_FALSE(r.raised) << r.error.text;
    ProgramVerifyPowerDown();
    if (HasFatalFailure())
        return;
    u8 failed = 0;
    for (const auto& f : Host().Failures())
        failed = static_cast<u8>(failed | f.dutMask);
    EXPECT_EQ(failed, j.rejected);
    EXPECT_TRUE(EventHas(std::string(j.id == 253 ? "2" : "1") +
                         " erased image blocks left out: the partition header places no image data there"));

    const Layout& l = L();
    const u32 seqs[3] = {0, SEQ_UBIFS, SEQ_STATIC};
    for (int d = 0; d < 4; ++d) {
        if (j.rejected & (1u << d))
            continue;
        SCOPED_TRACE("DUT " + std::to_string(d));
        // What each block of the chip must hold: (logical block, what), per the layout.
        enum WHAT_E { IMAGE, EC, RECORD };
        std::map<u32, std::pair<u32, WHAT_E>> holds;
        std::map<u32, u32> ecOf; // the block's UBI partition
        auto put = [&](u32 phys, u32 logical, WHAT_E what) {
            ASSERT_TRUE(holds.insert({phys, {logical, what}}).second) << "block " << phys << " twice";
        };
        if (j.id == 253)
            put(0, 0, RECORD);
        u32 blank = 1;
        for (const Entry& e : l.entries)
            blank += e.lsize;
        for (u32 i = 0; i < l.entries.size(); i++) {
            const Entry& e = l.entries[i];
            for (u32 k = 0; k < e.lsize; k++) {
                const u32 logical = e.lstart + 1 + k;
                // 253's first image block lies under the record and is left out.
                if (j.id == 253 && logical == 1)
                    continue;
                // A block with an erased page 0: the erased blocks behind a UBI volume's.
                const u8* first = ImagePage(logical, 0);
                const bool erased = std::all_of(first, first + PAGE_BYTES, [](u8 v) { return v == 0xFF; });
                const u32 phys = Good(d, e.pstart, k);
                put(phys, logical, e.ubi && erased && j.id != 282 ? EC : IMAGE);
                ecOf[phys] = i;
            }
            if (!e.ubi)
                continue;
            for (u32 k = 0; k < e.psize - e.lsize; k++, blank++) {
                const u32 phys = Good(d, e.pstart, e.lsize + k);
                if (phys < e.pstart + e.psize) {
                    put(phys, blank, EC);
                    ecOf[phys] = i;
                }
            }
        }
        for (u32 b = 0; b < sim::nand::kBlocks; ++b) {
            const auto h = holds.find(b);
            for (u32 p = 0; p < PAGES; ++p) {
                const std::vector<u8> got = ChipPage(d, b, p);
                const u32 row = b * PAGES + p;
                if (h == holds.end() || (h->second.second != IMAGE && p != 0)) {
                    ASSERT_EQ(0, rig->Chip(d).ProgramCount(row)) << "block " << b << " page " << p;
                    continue;
                }
                const u32 logical = h->second.first;
                switch (h->second.second) {
                case IMAGE:
                    ASSERT_EQ(0, std::memcmp(got.data(), ImagePage(logical, p), PAGE_BYTES))
                        << "block " << b << " page " << p << " (logical " << logical << ")";
                    break;
                case EC:
                    ASSERT_EQ(got, EcPage(ecOf[b])) << "erase-counter page in block " << b;
                    ExpectUbiHeader(got, seqs[l.ubifs[ecOf[b]]]);
                    break;
                case RECORD:
                    ASSERT_EQ(got, Record(d)) << "record";
                    break;
                }
            }
        }
    }
    ExpectNoViolations();
}

// Bad blocks in every partition on three sockets; the fourth has one more bad block in the
// static volume's partition than it has spare blocks and is dropped at power up.
std::set<u32> Dropped(u32 first) { return {first, first + 1, first + 2, first + 3, first + 4, first + 5}; }

INSTANTIATE_TEST_SUITE_P(
    Jobs, UbiJobTest,
    ::testing::Values(UbiJob{"Humax250", 250, 0xF117, {{}, {9, 33}, {3, 20, 21, 30}, Dropped(33)}, 0x08},
                      UbiJob{"Ip8855e253HostDriven", 253, progver::FPGA_STANDARD, {{9, 33}, {}, Dropped(31), {3, 20, 21, 30}}, 0x04},
                      UbiJob{"H4xx260", 260, 0xF117, {{3, 20, 21, 30}, Dropped(33), {}, {9, 33}}, 0x02},
                      UbiJob{"Ubifs282", 282, 0xF117, {Dropped(33), {3, 20, 21, 30}, {9, 33}, {}}, 0x01}),
    [](const ::testing::TestParamInfo<UbiJob>& i) { return std::string(i.param.name); });

} // namespace
} // namespace mpfjob
