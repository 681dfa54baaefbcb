// The UBI-aware partition schemes 250, 253, 260 and 282 on this device: for each partition
// header and per-socket bad blocks, the selection, where every logical block lands on each
// socket (image blocks, blank blocks, block 0), which sockets are dropped with which lines;
// then the headers refused, the erase-counter pages and the block-0 record each variant makes,
// the pages handed out, the image data the layout does not write, x16 devices and headers of
// random bytes.
#include "LayoutTable.h"

#include "codes/CodeTestData.h"
#include "common/UbiImage.h"
#include "mpf/BBMgr_HUMAXUBI.h"
#include "mpf/BBMgr_IP8855E_MICRON_UBI.h"
#include "mpf/BrcmBchEcc.h"
#include "mpf/ReflectedBch8.h"
#include "mpf/UbiEcHeader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace mpf {
namespace {

using bbm::RaisedBy;
using codetest::Hex;
using ubitest::BLOCK;
using ubitest::Bytes;
using ubitest::Entry;
using ubitest::PAGE;

// Names for the last field of Entry, so that a row in the tables below shows which kind of
// partition it describes.
const bool UBI = true, PLAIN = false;

// What a UBI block of the synthetic images holds in page 0: a UBI erase-counter header in the
// variant's byte order, with sequence number 0x0A0B0C0D.
Bytes EcHeaderOf(u32 id)
{
    Bytes h(64);
    const u8 seq[4] = {0x0A, 0x0B, 0x0C, 0x0D};
    // Only 250 gets the form with every 4-byte word reversed; 253, 260 and 282 get the big-endian
    // form that UBI itself defines.
    UbiEcHeaderWrite(h.data(), seq, id == 250 ? UBI_EC_WORDS_SWAPPED : UBI_EC_BIG_ENDIAN);
    return h;
}

// An image for the header: block 0 the header, with a page of its own for each UBI
// partition's erase-counter page at every `stride` bytes after the first page (260 and 282
// copy them); every image block of a partition seeded, a UBI one with an erase-counter header
// in page 0; the blocks in `erased` all 0xFF; `blocks` blocks in all, the rest 0xFF.
Bytes LayoutImage(u32 id, u32 count, const std::vector<Entry>& entries, u32 blocks, const std::set<u32>& erased = {},
                  u32 stride = PAGE, u32 pageBytes = PAGE)
{
    // 64 pages to a block throughout; only the page size varies, so that devices with other spare
    // sizes can be built as well.
    const u32 blockBytes = pageBytes * 64;
    Bytes image = ubitest::HeaderBlock(count, entries);
    // Brings the header block to one device block, whatever the page size: with pages larger than
    // PAGE the added bytes are 0xFF.
    image.resize(blockBytes, 0xFF);
    image.resize(static_cast<size_t>(blocks) * blockBytes, 0xFF);
    for (u32 i = 0; i < entries.size(); i++) {
        const Entry& e = entries[i];
        // Partition i's page starts at (i + 1) * stride, so partition 1's is at 2 * 2112 = 4224 by
        // default. The bound keeps the page inside block 0, where it cannot run into the first
        // image block.
        if (e.ubi && (i + 1) * stride + pageBytes <= blockBytes) {
            const Bytes page = ubitest::Seeded(pageBytes, 100 + i);
            std::copy(page.begin(), page.end(), image.begin() + (i + 1) * stride);
        }
        // Image block LStart + 1 is a partition's first, because image block 0 is the header. The
        // sum is made in 64 bits: an LStart of 0xFFFFFFFF gives 4294967296, which is past the
        // image, so the loop writes nothing instead of wrapping round to block 0 and overwriting
        // the header.
        for (u64 b = static_cast<u64>(e.lstart) + 1; b <= static_cast<u64>(e.lstart) + e.lsize && b < blocks; b++) {
            if (erased.count(b))
                continue;
            // The block number is the seed, so the content of a page tells which image block it
            // came from.
            const Bytes data = ubitest::Seeded(blockBytes, b);
            std::copy(data.begin(), data.end(), image.begin() + static_cast<size_t>(b) * blockBytes);
            for (u32 p = 0; p < 64; p++) // no bad-block mark in the image
                image[static_cast<size_t>(b) * blockBytes + p * pageBytes + pageBytes - 64] = 0xFF;
            if (e.ubi) {
                // This must follow the seeding, since it replaces the first 64 bytes of page 0. An
                // erased block skipped above gets no header and stays blank in every page.
                const Bytes h = EcHeaderOf(id);
                std::copy(h.begin(), h.end(), image.begin() + static_cast<size_t>(b) * blockBytes);
            }
        }
    }
    return image;
}

// The image's blocks: the header block, the partitions' image blocks and their blank blocks.
u32 LayoutBlocks(const std::vector<Entry>& entries)
{
    // Starts at 1 for the header block. A UBI partition with image blocks counts its whole PSize,
    // a plain one only its LSize, and a UBI entry with an LSize of 0 adds nothing. For
    // kPlainAndUbi that is 1 + 3 + 4 + (8 - 4) = 12 blocks, 0 to 11.
    u32 n = 1;
    for (const Entry& e : entries)
        n += e.lsize + (e.ubi && e.lsize ? e.psize - e.lsize : 0);
    return n;
}

struct UbiCase {
    const char* what; // starts with the scheme's ID and a colon
    u32 id;
    std::vector<Entry> entries;
    // Indexed by DUT, as are the places below. The expected lines number the sockets the other way
    // round: DUT 0 is SKT 4, DUT 2 is SKT 2 and DUT 3 is Skt1.
    BlockList bad[4];
    // Each span is a first block and a count: {1, 11} stands for blocks 1 to 11.
    std::vector<Span> selected;
    // Each segment is first logical block, count, first device block: {8, 4, 9} puts logical
    // blocks 8 to 11 on device blocks 9 to 12.
    std::vector<Seg> places[4]; // every other logical block has no place
    // Bit d set means DUT d is dropped: 0x0C is DUTs 2 and 3.
    u8 rejected;
    // The complete list in the order written, so an additional line fails the row too.
    std::vector<std::string> lines;
};

std::string UbiName(const UbiCase& c) { return testcommon::TestName(std::string("Id") + c.what); }
// GoogleTest finds this overload through the type's namespace and prints the row's text instead of
// its raw bytes.
void PrintTo(const UbiCase& c, std::ostream* os) { *os << '"' << c.what << '"'; }

// The fields are LStart, LSize, PStart, PSize and the kind. The plain partition takes image blocks
// 1 to 3 to device blocks 0 to 4; the UBI one takes image blocks 4 to 7 to device blocks 5 to 12
// and has 8 - 4 = 4 blank blocks.
const std::vector<Entry> kPlainAndUbi = {{0, 3, 0, 5, PLAIN}, {3, 4, 5, 8, UBI}};
// Without bad blocks the image blocks fill each partition from its start, and the blank blocks 8
// to 11 follow the UBI partition's image blocks on device blocks 9 to 12.
const std::vector<Seg> kPlainAndUbiPlaces = {{1, 3, 0}, {4, 4, 5}, {8, 4, 9}};

// Bad blocks shift only what follows them in the same partition. In the first row DUT 0 has 6 and
// 7 bad: image blocks 4 to 7 land on 5, 8, 9 and 10, blank blocks 8 and 9 on 11 and 12, and blank
// blocks 10 and 11 find the partition full. Losing blank blocks leaves the socket in use; only
// image blocks that do not fit drop it, as on DUT 2, where they reach block 13.
std::vector<UbiCase> Cases()
{
    // The socket with device block 500 bad, in a UBI partition of all 1024 blocks. Logical blocks
    // 3 to 500 sit on 2 to 499, and from 501 on logical and device numbers agree. That uses up the
    // partition at logical block 1023, so logical block 0, which holds the last blank block on the
    // other sockets, has no place here.
    std::vector<Seg> cut500 = {{1, 2, 0}, {3, 498, 2}, {501, 523, 501}};
    // Under 253 logical blocks 0 and 1 both map to device block 0, the first for the record and
    // the second for the plain partition's first image block. That is why block 1 has to be out of
    // the selection.
    return {
        {"250: a plain and a UBI partition, every socket its own bad blocks",
         250,
         kPlainAndUbi,
         {{6, 7}, {1}, {5, 6, 7, 8, 9}, {0}},
         {{1, 11}},
         // Two bad blocks in the UBI partition: the blank blocks that would pass its end have
         // no place. Five: the socket is dropped and its image blocks run past the end.
         {{{1, 3, 0}, {4, 1, 5}, {5, 3, 8}, {8, 2, 11}},
          {{1, 1, 0}, {2, 2, 2}, {4, 4, 5}, {8, 4, 9}},
          {{1, 3, 0}, {4, 4, 10}},
          {{1, 3, 1}, {4, 4, 5}, {8, 4, 9}}},
         0x0C,
         {"Block 0 is bad on Skt1", "Not enough blocks in partition 1 on SKT 2 \n"}},
        {"250: a UBI partition without spare blocks, one bad block drops the socket",
         250,
         {{0, 4, 10, 4, UBI}},
         {{12}, {}, {}, {}},
         {{1, 4}},
         {{{1, 2, 10}, {3, 2, 13}}, {{1, 4, 10}}, {{1, 4, 10}}, {{1, 4, 10}}},
         0x01,
         {"Not enough blocks in partition 0 on SKT 4 \n"}},
        {"250: an entry without image blocks between two, the later one counted",
         250,
         {{0, 2, 0, 2, PLAIN}, {0, 0, 2, 3, UBI}, {2, 2, 5, 4, UBI}},
         {{}, {}, {}, {}},
         {{1, 6}},
         {{{1, 2, 0}, {3, 2, 5}, {5, 2, 7}}, {{1, 2, 0}, {3, 2, 5}, {5, 2, 7}}, {{1, 2, 0}, {3, 2, 5}, {5, 2, 7}},
          {{1, 2, 0}, {3, 2, 5}, {5, 2, 7}}},
         0,
         {}},
        {"260: the plain and UBI partitions as 250",
         260,
         kPlainAndUbi,
         {{}, {}, {}, {}},
         {{1, 11}},
         {kPlainAndUbiPlaces, kPlainAndUbiPlaces, kPlainAndUbiPlaces, kPlainAndUbiPlaces},
         0,
         {}},
        {"282: the plain and UBI partitions as 250",
         282,
         kPlainAndUbi,
         {{}, {}, {}, {}},
         {{1, 11}},
         {kPlainAndUbiPlaces, kPlainAndUbiPlaces, kPlainAndUbiPlaces, kPlainAndUbiPlaces},
         0,
         {}},
        {"253: block 0 holds the record, block 1 out of the selection, the tail kept",
         253,
         {{0, 2, 0, 4, PLAIN}, {2, 3, 4, 6, UBI}},
         {{}, {5}, {}, {}},
         {{0, 1}, {2, 1022}},
         {{{0, 1, 0}, {1, 2, 0}, {3, 3, 4}, {6, 3, 7}},
          {{0, 1, 0}, {1, 2, 0}, {3, 1, 4}, {4, 4, 6}},
          {{0, 1, 0}, {1, 2, 0}, {3, 3, 4}, {6, 3, 7}},
          {{0, 1, 0}, {1, 2, 0}, {3, 3, 4}, {6, 3, 7}}},
         0,
         {}},
        {"282: blank blocks one past the logical blocks, the last one on logical block 0",
         282,
         {{0, 2, 0, 1024, UBI}},
         {{}, {500}, {}, {}},
         {{0, 1024}},
         {{{0, 1, 1023}, {1, 2, 0}, {3, 1021, 2}}, cut500, {{0, 1, 1023}, {1, 2, 0}, {3, 1021, 2}},
          {{0, 1, 1023}, {1, 2, 0}, {3, 1021, 2}}},
         0,
         {}},
        {"282: the cut partition below another leaves logical block 0 without a place",
         282,
         {{0, 10, 1014, 10, PLAIN}, {10, 2, 0, 1014, UBI}},
         {{}, {}, {}, {}},
         {{0, 1024}},
         {{{1, 10, 1014}, {11, 2, 0}, {13, 1011, 2}}, {{1, 10, 1014}, {11, 2, 0}, {13, 1011, 2}},
          {{1, 10, 1014}, {11, 2, 0}, {13, 1011, 2}}, {{1, 10, 1014}, {11, 2, 0}, {13, 1011, 2}}},
         0,
         {}},
    };
}

struct UbiRig : MpfRig {
    // Starts the scheme on an image of the header.
    BadBlockMgr* StartOn(u32 id, const Bytes& image, BadBlockMgr::BB_SCHEME_PARAMS params)
    {
        // The image has to be in the host before the scheme starts, because the partition header
        // is read from it during initialization.
        host.SetImage(image);
        return Start(id, {}, params);
    }
    // An unchecked downcast: use it only after one of the schemes 250, 253, 260 or 282 has been
    // started or built.
    BBMgr_HUMAXUBI* Ubi() { return static_cast<BBMgr_HUMAXUBI*>(scheme); }
};

struct UbiRow : UbiRig, ::testing::WithParamInterface<UbiCase> {};

TEST_P(UbiRow, SelectionPlacesAndRejectedSockets)
{
    const UbiCase& c = GetParam();
    host.BeginJob();
    // Everything is selected beforehand, so the blocks missing from Selected() afterwards are
    // those the scheme took out.
    host.SelectRange(1, 0, 1024, true);
    host.BeginCycle();
    // Blank blocks need no image data, so the image can stop at 40 blocks. The rows for 282 with
    // 1025 counted blocks would otherwise need a full-size image; their image blocks end at 2 and
    // 12, well inside the limit.
    const u32 blocks = std::min<u32>(LayoutBlocks(c.entries), 40);
    ASSERT_NE(StartOn(c.id, LayoutImage(c.id, static_cast<u32>(c.entries.size()), c.entries, blocks), Params()), nullptr);
    EXPECT_EQ(Selected(), MpfRig::Blocks(c.selected));
    // Drops what initialization logged, so that the lines compared below come from the power up
    // alone.
    host.ClearEventLog();
    // False is expected even in the rows that drop sockets; the dropped ones show in FailedDuts()
    // and not in this result.
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(FailedDuts(), c.rejected);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        // Every logical block starts without a place and all 1024 are compared, so a block that
        // gets a place the row does not list fails as well.
        std::vector<u32> want(1024, NO_BLOCK);
        for (const Seg& s : c.places[d])
            for (u32 k = 0; k < s.count; k++)
                want[s.logical + k] = s.physical + k;
        const std::vector<u32> map = Map(d);
        for (u32 l = 0; l < 1024; l++)
            ASSERT_EQ(map[l], want[l]) << "logical " << l;
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
    // The scheme has to be deleted before the leak check, or the memory it still holds would be
    // counted.
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Ubi, UbiRow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UbiCase>& i) { return UbiName(i.param); });

// ---- Headers refused ------------------------------------------------------------------------------

struct RefusedCase {
    const char* what;
    u32 id;
    // Written to the header as it stands, apart from the size of `entries`, so a row can claim 0
    // or 16 partitions while giving one entry.
    u32 count;
    std::vector<Entry> entries;
    // Can be smaller than the entries need, which is how a row puts image blocks past the end of
    // the image.
    u32 imageBlocks;
    u32 imgBlocksParam; // the scheme's logical blocks
    // Added to 2048 data bytes for the page size, so it changes the block size and the image's
    // page offsets too.
    u32 spareWords;
    u32 code;
    // Tells which class refused: the checks all four schemes share report kUbiFile, the one on the
    // record's block reports 253's own file.
    const char* file;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << '"' << c.what << '"'; }

const char kUbiFile[] = "BBMgr_HUMAXUBI.cpp";

// Image block numbers in the messages are LStart + 1 onwards. In the gap row LStart 4 gives blocks
// 5 to 6, while the two partitions hold 2 + 2 image blocks and so may use only 1 to 4. An LStart
// of 0xFFFFFFFF wraps to block 0, the header's own.
std::vector<RefusedCase> RefusedCases()
{
    // The two assert rows have 20 logical blocks. With LSize 2 and PSize 30 the blank blocks run
    // from 3 to 30, so their end is out of range; with LSize 19 the image blocks take 1 to 19 and
    // the start itself, 20, is out. For 253, device block 0 is refused to a UBI partition and to
    // any later one, while a plain first partition may begin there, as other tables here show.
    return {
        {"250: a count of 0 with entries following", 250, 0, {{0, 2, 0, 4, UBI}}, 8, 1024, 64, 553, kUbiFile,
         "Image Error: Number of Partitions set to 0."},
        {"260: a count of 0", 260, 0, {}, 2, 1024, 64, 553, kUbiFile, "Image Error: Number of Partitions set to 0."},
        {"253: a count of 16", 253, 16, {{0, 2, 0, 4, UBI}}, 8, 1024, 64, 552, kUbiFile,
         "Image partition header: 16 partitions, at most 15"},
        {"250: an LSize above its PSize", 250, 1, {{0, 5, 0, 4, UBI}}, 8, 1024, 64, 552, kUbiFile,
         "Image partition header: partition 0 holds 5 image blocks in 4 blocks"},
        {"282: image blocks past the image", 282, 1, {{0, 5, 0, 8, PLAIN}}, 4, 1024, 64, 552, kUbiFile,
         "Image partition header: partition 0's image blocks 1 to 5 lie past the image's 4 blocks"},
        {"260: blocks past the device", 260, 2, {{0, 2, 0, 2, PLAIN}, {2, 2, 1020, 8, UBI}}, 8, 1024, 64, 552, kUbiFile,
         "Image partition header: partition 1's blocks 1020 to 1027 lie past the device's 1024 blocks"},
        {"282: two partitions sharing device blocks", 282, 2, {{0, 2, 0, 10, PLAIN}, {2, 2, 5, 10, UBI}}, 8, 1024, 64,
         552, kUbiFile, "Image partition header: partitions 0 and 1 share device blocks"},
        {"250: two partitions sharing image blocks", 250, 2, {{0, 3, 0, 5, PLAIN}, {2, 2, 5, 5, PLAIN}}, 8, 1024, 64,
         552, kUbiFile, "Image partition header: partitions 0 and 1 share image blocks"},
        {"250: a gap between two partitions' image blocks", 250, 2, {{0, 2, 0, 5, PLAIN}, {4, 2, 5, 5, PLAIN}}, 8, 1024,
         64, 552, kUbiFile, "Image partition header: partition 1's image blocks 5 to 6 lie outside blocks 1 to 4"},
        {"250: an LStart that wraps", 250, 1, {{0xFFFFFFFF, 2, 0, 5, PLAIN}}, 8, 1024, 64, 552, kUbiFile,
         "Image partition header: partition 0's image blocks 0 to 1 lie outside blocks 1 to 2"},
        {"253: a UBI partition on the record's block", 253, 1, {{0, 2, 0, 5, UBI}}, 8, 1024, 64, 552,
         "BBMgr_IP8855E_MICRON_UBI.cpp",
         "Image partition header: partition 0 begins at device block 0, which holds the block-0 record"},
        {"253: a later plain partition on the record's block", 253, 2, {{0, 2, 4, 5, PLAIN}, {2, 2, 0, 4, PLAIN}}, 8,
         1024, 64, 552, "BBMgr_IP8855E_MICRON_UBI.cpp",
         "Image partition header: partition 1 begins at device block 0, which holds the block-0 record"},
        {"250: blank blocks past the logical blocks", 250, 1, {{0, 2, 0, 30, UBI}}, 4, 20, 64, 32, kUbiFile,
         "assert failed: dwEnd < m_img_blocks"},
        {"260: no logical block left for the blank blocks", 260, 1, {{0, 19, 0, 19, UBI}}, 20, 20, 64, 32, kUbiFile,
         "assert failed: dwSt < m_img_blocks"},
        {"250: spare bytes too few for the BCH-4 codes", 250, 1, {{0, 2, 0, 4, UBI}}, 4, 1024, 48, 553, kUbiFile,
         "The erase-counter pages' codes need 64 spare bytes per page, the device has 48"},
        {"253: spare bytes too few for the BCH-8 codes", 253, 1, {{0, 2, 4, 4, UBI}}, 4, 1024, 60, 553, kUbiFile,
         "The erase-counter pages' codes need 64 spare bytes per page, the device has 60"},
    };
}

struct RefusedRow : UbiRig, ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRow, InitializeEndsWithTheError)
{
    const RefusedCase& c = GetParam();
    const u32 pageBytes = 2048 + c.spareWords;
    host.SetBlockBytes(pageBytes * 64);
    // The stride is the device's real page size, so a page of 2048 + 48 bytes keeps its
    // erase-counter copies on page boundaries.
    host.SetImage(LayoutImage(c.id, c.count, c.entries, c.imageBlocks, {}, pageBytes, pageBytes));
    BadBlockMgr::BB_SCHEME_PARAMS p = Params(c.imgBlocksParam, 20, 2048, c.spareWords);
    // Built without being initialized, so that the error from Initialize can be caught while the
    // scheme is still there to be deleted.
    scheme = Build(c.id, p);
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, c.code) << e.text;
    EXPECT_EQ(e.file, c.file) << e.text;
    EXPECT_EQ(e.message, c.message);
    scheme->DeleteObj();
    scheme = nullptr;
    // An Initialize that stops halfway must leave nothing behind that DeleteObj does not free.
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Ubi, RefusedRow, ::testing::ValuesIn(RefusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) {
                             return testcommon::TestName(std::string("Id") + i.param.what);
                         });

struct UbiPages : UbiRig {};

TEST_F(UbiPages, AHeaderTheImageCutsShortIsNotUsed)
{
    Bytes image = LayoutImage(250, 1, {{0, 2, 0, 4, UBI}}, 1);
    // The entry table begins at byte 512, so 600 bytes leave 600 - 512 = 88 of its 240. The count
    // at byte 4 is still whole, which lets the read get as far as the table.
    image.resize(600);
    host.SetImage(image);
    scheme = Build(250, Params());
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.file, kUbiFile);
    EXPECT_EQ(e.message, "The partition header's entry table is not in the image (88 of 240 bytes at byte 512)");
    // A host that hands out a byte fewer than the image holds.
    host.SetImage(LayoutImage(250, 1, {{0, 2, 0, 4, UBI}}, 4));
    host.SetImageBufShort(true);
    // The same scheme object is initialized again after its first failure. The count is the first
    // thing to come up short, so the message names it and not the table.
    EXPECT_EQ(RaisedBy([&] { scheme->Initialize(); }).message,
              "The partition header's count is not in the image (3 of 4 bytes at byte 4)");
}

// ---- Erase-counter pages, the block-0 record and the pages handed out -----------------------------------

// Every 4-byte group reversed.
Bytes Swapped(Bytes b)
{
    // A tail shorter than 4 bytes stays as it is. Applying the function twice gives the input
    // back, so it serves both to swap and to undo.
    for (size_t i = 0; i + 4 <= b.size(); i += 4)
        std::reverse(b.begin() + i, b.begin() + i + 4);
    return b;
}

// Worked out bit by bit from a start value of 0xFFFFFFFF, as the UBI headers use it, so the
// expected CRC does not come from the scheme's own result.
u32 CrcBitSerial(const u8* p, u32 n) { return ubitest::UbiCrcBitSerial(0xFFFFFFFF, p, n); }

const std::vector<Entry> kTwo = {{0, 2, 0, 2, PLAIN}, {2, 3, 2, 6, UBI}};

// Four different bytes, unlike the 0A 0B 0C 0D that EcHeaderOf writes, so both the source block
// and the byte order can be seen in the result.
const Bytes kSeq = {0x11, 0x22, 0x33, 0x44};

// 250: every 4-byte group reversed, bytes 24-27 copied from the partition's first block, the
// CRC over the big-endian form stored least significant byte first, BCH-4 codes.
TEST_F(UbiPages, ErasureCounterPageWordsSwapped250)
{
    Bytes image = LayoutImage(250, 2, kTwo, 10);
    // Block 3 is LStart 2 + 1, the UBI partition's first image block. Blocks 4 and 5 keep the
    // other sequence number, so a value taken from either of them would fail.
    std::copy(kSeq.begin(), kSeq.end(), image.begin() + 3 * BLOCK + 24);
    ASSERT_NE(StartOn(250, image, Params()), nullptr);
    EXPECT_EQ(Ubi()->m_ECPage_p[0], nullptr) << "a plain partition has none";
    const Bytes page(Ubi()->m_ECPage_p[1], Ubi()->m_ECPage_p[1] + PAGE);
    // The image's blocks are already word-swapped, so the sequence number appears as it stands
    // there and is not reversed again. The two offsets before it are 0x800 = 2048 and 0x1000 =
    // 4096, the second and third page.
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 28), Hex("23 49 42 55 00 00 00 01 00 00 00 00 00 00 00 00 "
                                                          "00 08 00 00 00 10 00 00 11 22 33 44"));
    EXPECT_EQ(Bytes(page.begin() + 28, page.begin() + 60), Bytes(32, 0));
    // The CRC covers bytes 0 to 59 in UBI's own order, so the swap has to be undone before it is
    // computed.
    const Bytes be = Swapped(Bytes(page.begin(), page.begin() + 64));
    const u32 crc = CrcBitSerial(be.data(), 60);
    EXPECT_EQ(Bytes(page.begin() + 60, page.begin() + 64),
              (Bytes{static_cast<u8>(crc), static_cast<u8>(crc >> 8), static_cast<u8>(crc >> 16), static_cast<u8>(crc >> 24)}));
    EXPECT_EQ(Bytes(page.begin() + 64, page.begin() + 2048), Bytes(1984, 0xFF));
    Bytes spare(64, 0xFF);
    BrcmBchSpareCodes(page.data(), 2048, spare.data(), 64);
    EXPECT_EQ(Bytes(page.begin() + 2048, page.end()), spare);
    for (u32 s = 0; s < 4; s++)
        EXPECT_EQ(Bytes(spare.begin() + 16 * s, spare.begin() + 16 * s + 9), Bytes(9, 0xFF)) << "sector " << s;
}

// 253: as UBI defines it, the BCH-8 codes at spare bytes 12-63.
TEST_F(UbiPages, ErasureCounterPageBigEndian253)
{
    // The plain partition starts at device block 4, leaving block 0 to the record.
    Bytes image = LayoutImage(253, 2, {{0, 2, 4, 2, PLAIN}, {2, 3, 8, 6, UBI}}, 10);
    std::copy(kSeq.begin(), kSeq.end(), image.begin() + 3 * BLOCK + 24);
    ASSERT_NE(StartOn(253, image, Params()), nullptr);
    const Bytes page(Ubi()->m_ECPage_p[1], Ubi()->m_ECPage_p[1] + PAGE);
    Bytes want = Hex("55 42 49 23 01 00 00 00 00 00 00 00 00 00 00 00 00 00 08 00 00 00 10 00 11 22 33 44");
    want.resize(60, 0);
    const u32 crc = CrcBitSerial(want.data(), 60);
    // Most significant byte first, the reverse of 250's order.
    for (int k = 3; k >= 0; k--)
        want.push_back(static_cast<u8>(crc >> (8 * k)));
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 64), want);
    EXPECT_EQ(Bytes(page.begin() + 64, page.begin() + 2048), Bytes(1984, 0xFF));
    Bytes spare(64, 0xFF);
    ReflectedBch8SpareCodes(page.data(), 2048, spare.data(), 64);
    EXPECT_EQ(Bytes(page.begin() + 2048, page.end()), spare);
    // Four codes of 13 bytes fill spare bytes 12 to 63, so the bad-block mark and the rest of the
    // first 12 bytes stay erased.
    EXPECT_EQ(Bytes(spare.begin(), spare.begin() + 12), Bytes(12, 0xFF));
}

// 260 and 282 copy the page of partition i at (i + 1) x 2112, or (i + 1) x the page's bytes:
// pages of 2048 + 128 bytes tell the two apart.
struct CopiedPage : UbiRig, ::testing::WithParamInterface<u32> {};

TEST_P(CopiedPage, ErasureCounterPageFromTheHeaderBlock)
{
    const u32 id = GetParam();
    const u32 big = 2048 + 128;
    host.SetBlockBytes(big * 64);
    // Partition 1's page is at 2 * 2112 = 4224 for 260 and at 2 * 2176 = 4352 for 282. With 64
    // spare bytes the two offsets would be equal and the test could not tell the variants apart.
    const u32 stride = id == 260 ? PAGE : big;
    const Bytes image = LayoutImage(id, 2, kTwo, 10, {}, stride, big);
    ASSERT_NE(StartOn(id, image, Params(1024, 20, 2048, 128)), nullptr);
    EXPECT_EQ(Bytes(Ubi()->m_ECPage_p[1], Ubi()->m_ECPage_p[1] + big),
              Bytes(image.begin() + 2 * stride, image.begin() + 2 * stride + big));
}

INSTANTIATE_TEST_SUITE_P(Ubi, CopiedPage, ::testing::Values(260u, 282u),
                         [](const ::testing::TestParamInfo<u32>& i) { return "Id" + std::to_string(i.param); });

TEST_F(UbiPages, RecordOfEachSocket)
{
    // Entry 1 at block 8 and entry 2 at block 20; a socket with bad blocks 3 and 5 has them
    // at (8 + 2) x 64 and (20 + 2) x 64.
    const std::vector<Entry> e = {{0, 1, 0, 4, PLAIN}, {1, 2, 8, 4, UBI}, {3, 2, 20, 4, UBI}};
    // Image block 1 is erased because 253 gives it no place. Data there would raise error 41 at
    // the first page asked for in the program pass below.
    ASSERT_NE(StartOn(253, LayoutImage(253, 3, e, 10, {1}), Params()), nullptr);
    const BlockList bad[4] = {{3, 5}, {}, {9}, {21, 22}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    // Start pages, least significant byte first. Only bad blocks below an entry's start move it:
    // on DUT 0 that is 10 * 64 = 0x280 and 22 * 64 = 0x580. On DUT 2 block 9 lies above 8 but
    // below 20, giving 0x200 and 21 * 64 = 0x540. On DUT 3 blocks 21 and 22 lie above both starts
    // and change nothing.
    const char* starts[4] = {"80 02 00 00 80 05 00 00", "00 02 00 00 00 05 00 00", "00 02 00 00 40 05 00 00",
                             "00 02 00 00 00 05 00 00"};
    auto* s = static_cast<BBMgr_IP8855E_MICRON_UBI*>(scheme);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE(d);
        const Bytes rec(s->m_Record_p[d], s->m_Record_p[d] + PAGE);
        EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 24),
                  Hex("53 34 35 33 1F 0B 0E 0E 0F 0E 00 00 33 00 00 00 05 03 03 01 40 40 01 01"));
        EXPECT_EQ(Bytes(rec.begin() + 24, rec.begin() + 32), Hex(starts[d]));
        EXPECT_EQ(Bytes(rec.begin() + 32, rec.begin() + 48), Bytes(16, 0xFF));
        EXPECT_EQ(Bytes(rec.begin() + 48, rec.begin() + 52), Hex("00 04 00 00"));
        EXPECT_EQ(Bytes(rec.begin() + 52, rec.begin() + 2048), Bytes(1996, 0xFF));
        Bytes spare(64, 0xFF);
        ReflectedBch8SpareCodes(rec.data(), 2048, spare.data(), 64);
        EXPECT_EQ(Bytes(rec.begin() + 2048, rec.end()), spare);
    }
    // Page 0 of block 0 is each socket's record; its other pages stay erased.
    WindowOpen();
    host.SetOperation(3);
    Page(0, 0);
    // The records differ with the bad blocks, so one page for all sockets would not do.
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(data[d], s->m_Record_p[d]);
    Page(0, 1);
    EXPECT_EQ(data[0], nullptr);
    u32 phys[4];
    scheme->BlockNumTranslate(0, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{0, 0, 0, 0}));
}

// What the page questions of a program pass get: `image` the image's page, `ec` the
// partition's erase-counter page, `none` nothing; per socket where the sockets differ.
enum Got { IMAGE, EC, NONE };

struct PagesCase {
    u32 id;
    // One entry means a single page for all sockets in gang mode; four entries are given by DUT
    // and expect per-socket mode.
    std::vector<std::pair<std::pair<u32, u32>, std::vector<Got>>> pages; // (block, page) -> one or four
};

TEST_F(UbiPages, PagesHandedOut)
{
    // Image blocks 1-2 plain (2 erased), 3-5 UBI (3 with data, 4 erased, 5 with data in page
    // 0 only), blank blocks 6-8. Socket 2 (DUT 1) has blocks 4 and 5 bad: its blank block 7
    // and 8 have no place.
    const std::vector<Entry> e = {{0, 2, 0, 3, PLAIN}, {2, 3, 3, 6, UBI}};
    // One image serves both schemes: 250 reads the headers in the UBI blocks, and 282 finds its
    // erase-counter page in block 0, where LayoutImage puts it for every UBI partition.
    Bytes image = LayoutImage(250, 2, e, 9, {2, 4});
    const std::vector<PagesCase> cases = {
        {250,
         {{{2, 0}, {IMAGE}},
          {{3, 0}, {IMAGE}},
          {{4, 0}, {EC}},
          {{4, 1}, {NONE}},
          {{4, 63}, {NONE}},
          {{5, 0}, {IMAGE}},
          {{5, 1}, {IMAGE}},
          {{6, 0}, {EC}},
          {{6, 1}, {NONE}},
          {{7, 0}, {EC, NONE, EC, EC}},
          {{8, 0}, {EC, NONE, EC, EC}}}},
        {282,
         {{{3, 0}, {IMAGE}},
          {{4, 0}, {IMAGE}},
          {{4, 1}, {IMAGE}},
          {{6, 0}, {EC}},
          {{6, 5}, {NONE}},
          {{7, 0}, {EC, NONE, EC, EC}}}},
    };
    for (const PagesCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Block 5 holds data in page 0 only.
        std::fill(image.begin() + 5 * BLOCK + PAGE, image.begin() + 6 * BLOCK, 0xFF);
        ASSERT_NE(StartOn(c.id, image, Params()), nullptr);
        // The UBI partition is device blocks 3 to 8. With 4 and 5 bad, DUT 1 has image blocks 3 to
        // 5 on 3, 6 and 7 and blank block 6 on 8, which leaves nothing for 7 and 8.
        const BlockList bad[4] = {{}, {4, 5}, {}, {}};
        EXPECT_FALSE(PowerUpReports(scheme, bad));
        WindowOpen();
        host.SetOperation(3);
        // One page is shared by all sockets and blank blocks of the partition, so the check below
        // can compare addresses.
        const u8* ec = Ubi()->m_ECPage_p[1];
        for (const auto& q : c.pages) {
            const u32 b = q.first.first, p = q.first.second;
            SCOPED_TRACE(testing::Message() << "block " << b << " page " << p);
            Page(b, p);
            const std::vector<Got>& g = q.second;
            EXPECT_EQ(mode, g.size() == 1 ? BadBlockMgr::DATA_MODE_GANG : BadBlockMgr::DATA_MODE_PER_SOCKET);
            for (u32 d = 0; d < g.size(); d++) {
                // 250 gives an image block with an erased page 0 only the erase-counter page,
                // where 282 hands out the block as the image has it. An erased page after a
                // written page 0, as in block 5, is still handed out from the image.
                const u8* want = g[d] == IMAGE ? ImagePage(b, p) : g[d] == EC ? ec : nullptr;
                if (g[d] == IMAGE)
                    EXPECT_EQ(0, std::memcmp(data[d], want, PAGE)) << "DUT " << d;
                else
                    EXPECT_EQ(data[d], want) << "DUT " << d;
            }
        }
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// ---- Image data the layout does not write ---------------------------------------------------------

struct UnwrittenCase {
    const char* what;
    u32 id;
    std::vector<Entry> entries;
    u32 imageBlocks;
    std::set<u32> erased;
    // Page numbers count within the block; the block may be one listed in `erased`, which gives
    // data behind an erased page 0.
    std::vector<std::pair<u32, u32>> dataAt; // (block, page) given data after the layout is made
    const char* error;                       // 41's message, or null
    std::vector<std::string> lines;
};

void PrintTo(const UnwrittenCase& c, std::ostream* os) { *os << '"' << c.what << '"'; }

std::vector<UnwrittenCase> UnwrittenCases()
{
    // Image blocks 1 to 4 have data and 5 and 6 are the UBI partition's blank blocks, so anything
    // from block 7 on has no place. An image of 10 blocks leaves 7, 8 and 9 over, the 3 in the
    // first row's line.
    const std::vector<Entry> e = {{0, 2, 0, 3, PLAIN}, {2, 2, 3, 4, UBI}};
    return {
        {"250: erased blocks after the blank blocks are left out with a line", 250, e, 10, {}, {}, nullptr,
         {"3 erased image blocks left out: the partition header places no image data there"}},
        {"250: data in a blank block", 250, e, 8, {}, {{6, 3}}, "Image block 6 holds data, but the partition header places no image data there",
         {}},
        {"282: data after the blank blocks", 282, e, 9, {}, {{8, 0}},
         "Image block 8 holds data, but the partition header places no image data there", {}},
        {"260: a UBI block with an erased page 0 and data after it", 260, e, 7, {4}, {{4, 9}},
         "Image block 4 holds data after an erased page 0: UBI partition 1 gets only its erase-counter page there", {}},
        {"282: a UBI block with an erased page 0 is written as it is", 282, e, 7, {4}, {{4, 9}}, nullptr, {}},
        {"253: block 1 of a plain first partition holds data", 253, {{0, 2, 0, 3, PLAIN}, {2, 2, 3, 4, UBI}}, 7, {},
         {}, "Image block 1 holds data, but the partition header places no image data there", {}},
        {"253: an erased block 1 is left out with a line", 253, {{0, 2, 0, 3, PLAIN}, {2, 2, 3, 4, UBI}}, 7, {1}, {},
         nullptr, {"1 erased image blocks left out: the partition header places no image data there"}},
    };
}

struct UnwrittenRow : UbiRig, ::testing::WithParamInterface<UnwrittenCase> {};

TEST_P(UnwrittenRow, LeftOutOrRefused)
{
    const UnwrittenCase& c = GetParam();
    Bytes image = LayoutImage(c.id, static_cast<u32>(c.entries.size()), c.entries, c.imageBlocks, c.erased);
    // Byte 100 lies behind the 64-byte erase-counter header and within the page's data bytes, so
    // page 0 can be marked without damaging a header.
    for (const auto& at : c.dataAt)
        image[static_cast<size_t>(at.first) * BLOCK + at.second * PAGE + 100] = 0x5A;
    ASSERT_NE(StartOn(c.id, image, Params()), nullptr);
    const BlockList none[4];
    EXPECT_FALSE(PowerUpReports(scheme, none));
    WindowOpen();
    // A blank check or a read looks at nothing.
    host.SetOperation(1);
    host.ClearEventLog();
    Page(1, 0);
    EXPECT_TRUE(SchemeLines().empty());
    host.SetOperation(3);
    if (c.error) {
        // The whole image is checked at the first page of a program pass, so asking for block 1
        // raises the error even when the data in question lies in block 8.
        const sim::HostError e = RaisedBy([&] { Page(1, 0); });
        EXPECT_EQ(e.code, 41u) << e.text;
        EXPECT_EQ(e.message, c.error);
        return;
    }
    Page(1, 0);
    EXPECT_EQ(SchemeLines(), c.lines);
    Page(1, 1);
    EXPECT_EQ(SchemeLines(), c.lines) << "once per power up";
}

INSTANTIATE_TEST_SUITE_P(Ubi, UnwrittenRow, ::testing::ValuesIn(UnwrittenCases()),
                         [](const ::testing::TestParamInfo<UnwrittenCase>& i) {
                             return testcommon::TestName(std::string("Id") + i.param.what);
                         });

// ---- x16 devices ------------------------------------------------------------------------------------

TEST_F(UbiPages, X16ReadsTheEntriesPairSwappedAndSwapsTheErasureCounterPage)
{
    const std::vector<Entry> e = {{0, 2, 0, 2, PLAIN}, {2, 3, 2, 6, UBI}};
    Bytes x8 = LayoutImage(250, 2, e, 10);
    ASSERT_NE(StartOn(250, x8, Params()), nullptr);
    // A copy, since the page belongs to the scheme that is deleted next.
    const Bytes page8(Ubi()->m_ECPage_p[1], Ubi()->m_ECPage_p[1] + PAGE);
    scheme->DeleteObj();
    scheme = nullptr;

    Bytes x16 = x8;
    const Bytes header = ubitest::HeaderBlock(2, e, true);
    // The first 1024 bytes take in the count at byte 4 and the entry table, bytes 512 to 751. The
    // rest of the image stays as in the x8 run.
    std::copy(header.begin(), header.begin() + 1024, x16.begin());
    // Sizes are in words here: (1024 + 32) * 2 = 2112 bytes, the same page as on the x8 device.
    ASSERT_NE(StartOn(250, x16, Params(1024, 20, 1024, 32, 16)), nullptr);
    EXPECT_EQ(Ubi()->m_num_partitions, 2u);
    EXPECT_EQ(Ubi()->m_Partition[1].LStart, 2u);
    EXPECT_EQ(Ubi()->m_Partition[1].PSize, 6u);
    Bytes page16(Ubi()->m_ECPage_p[1], Ubi()->m_ECPage_p[1] + PAGE);
    // Swapping each byte pair back must give the x8 page exactly, codes in the spare area
    // included.
    for (u32 i = 0; i < PAGE; i += 2)
        std::swap(page16[i], page16[i + 1]);
    EXPECT_EQ(page16, page8);
}

// ---- Headers of random bytes --------------------------------------------------------------------

// Whatever the header says, Initialize ends with an error or builds a layout in which no two
// logical blocks share a block on a socket that keeps the image and no block lies off the
// device.
TEST_F(UbiPages, RandomHeadersEndInAnErrorOrASoundLayout)
{
    // A fixed seed, so a round that fails comes back when the test is run again.
    u32 x = 12345;
    auto next = [&x](u32 n) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after few steps, so the lowest 8 are dropped
        // before the remainder is taken.
        return (x >> 8) % n;
    };
    u32 built = 0, refused = 0;
    for (u32 id : {250u, 253u, 260u, 282u}) {
        for (u32 round = 0; round < 60; round++) {
            SCOPED_TRACE(testing::Message() << id << " round " << round);
            std::vector<Entry> entries;
            const u32 n = 1 + next(4);
            u32 l = 0, p = next(3);
            for (u32 i = 0; i < n; i++) {
                // A braced list is evaluated from left to right, so the order of the two draws is
                // fixed.
                Entry en{l, next(5), p, 0, next(2) == 1};
                // PSize is at least LSize, so no header is refused on that ground and more of them
                // reach the layout.
                en.psize = en.lsize + next(4);
                if (next(8) == 0)
                    en.pstart = next(40); // now and then anywhere
                if (next(10) == 0)
                    en.lstart = next(12);
                // Counts on from the running total even when this entry's LStart was replaced, so
                // one stray value does not shift the entries after it.
                l += en.lsize;
                p = en.pstart + en.psize + next(2);
                entries.push_back(en);
            }
            // One round in ten claims a count of 0 to 19 whatever the entries are. The image has
            // 12 to 51 blocks and can be too short for the partitions.
            host.SetImage(LayoutImage(id, next(10) == 0 ? next(20) : n, entries, 12 + next(40)));
            host.BeginJob();
            // Selected anew in each round, because the scheme of the round before has taken blocks
            // out.
            host.SelectRange(1, 0, 1024, true);
            host.BeginCycle();
            scheme = Build(id, Params());
            bool raised = false;
            try {
                // Only the host's own error counts as a refusal; any other exception ends the test
                // as a failure.
                scheme->Initialize();
            } catch (const sim::HostError&) {
                raised = true;
            }
            if (raised) {
                refused++;
                scheme->DeleteObj();
                scheme = nullptr;
                continue;
            }
            built++;
            BlockList bad[4];
            // Up to two bad blocks from 1 to 40. Block 0 is left out because a bad block 0 drops
            // the socket, which would then not be checked.
            for (int d = 0; d < 4; d++)
                for (u32 k = next(3); k > 0; k--)
                    bad[d].push_back(1 + next(40));
            for (int d = 0; d < 4; d++) {
                // Two draws can give the same block, so the lists are sorted and made unique.
                std::sort(bad[d].begin(), bad[d].end());
                bad[d].erase(std::unique(bad[d].begin(), bad[d].end()), bad[d].end());
            }
            EXPECT_FALSE(PowerUpReports(scheme, bad));
            const u8 failed = FailedDuts();
            for (int d = 0; d < 4; d++) {
                // On a dropped socket image blocks may run past their partition's end into the
                // next one, so the rules below do not hold there.
                if (failed & (1u << d))
                    continue;
                std::set<u32> used;
                const std::vector<u32> map = Map(d);
                for (u32 b = 0; b < 1024; b++) {
                    // Blocks out of the selection are not written and may share a place: under 253
                    // logical block 1 can map to block 0 beside the record.
                    if (map[b] == NO_BLOCK || !host.SectorSelectedGet(1, b))
                        continue;
                    ASSERT_LT(map[b], 1024u);
                    // The insertion reports false when an earlier logical block of this socket
                    // already took the device block.
                    ASSERT_TRUE(used.insert(map[b]).second) << "DUT " << d << " block " << map[b] << " twice";
                    ASSERT_EQ(std::count(bad[d].begin(), bad[d].end(), map[b]), 0) << "bad block " << map[b];
                }
            }
            scheme->DeleteObj();
            scheme = nullptr;
        }
    }
    // Of the 240 headers more than 5 must go each way, so the test cannot pass by refusing nearly
    // everything or by accepting it.
    EXPECT_GT(built, 5u);
    EXPECT_GT(refused, 5u);
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

} // namespace
} // namespace mpf
