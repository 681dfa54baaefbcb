// Scheme 238 "MTK Android Nand Writer 6516": the skip placement with the re-mark block in the
// device's last block, its marker, erased and list pages, the mark position setting and the
// sockets whose last image block would take the re-mark block.
#include "BbtRig.h"

#include "bbt/BBMgr_MTK6516.h"

#include <cstring>

namespace bbt {
namespace {

const char kFile[] = "BBMgr_MTK6516.cpp";
const char kPos[] = "BB: mark position";
const u32 ID = 238;
const char kMark[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

struct RemarkCase {
    const char* name;
    u32 imgBlocks;
    BlockList bad[4];
    u32 remark; // the re-mark block's logical number
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
BBT_ROW_NAMED(RemarkCase)

struct Remarks : BbtRig, ::testing::WithParamInterface<RemarkCase> {};

// The list page of a socket: its listed bad blocks as big-endian u32, then zeros.
std::vector<u8> ListPage(const BlockList& bad)
{
    std::vector<u8> page(PAGE_BYTES, 0x00);
    for (size_t i = 0; i < bad.size() && i < 20; i++)
        for (int k = 0; k < 4; k++)
            page[4 * i + k] = static_cast<u8>(bad[i] >> (24 - 8 * k));
    return page;
}

TEST_P(Remarks, PlacesRemarkBlockAndListPages)
{
    const RemarkCase& c = GetParam();
    host.SelectRange(1, 0, 1024, false);
    ASSERT_NE(Start(ID, {}, Params(c.imgBlocks)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), c.remark + 1);
    EXPECT_EQ(scheme->NumBlocksReadGet(), c.remark + 1);
    EXPECT_EQ(Selected(), std::vector<u32>{c.remark}) << "the re-mark block is selected";
    EXPECT_TRUE(scheme->NeedBBMStyleErase());

    bbm::ImageWindow w(BLOCK_BYTES * (c.remark + 1), 0);
    const bool inImage = c.remark < c.imgBlocks;
    // Before the bad blocks are known the list page is the image's.
    if (inImage) {
        EXPECT_EQ(Page(w, c.remark, 63).data[1], w.At((static_cast<u64>(c.remark) * PAGES + 63) * PAGE_BYTES));
    }

    EXPECT_EQ(PowerUpReports(scheme, c.bad), false);
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(FailedDuts(), c.rejected);
    u32 phys[4];
    scheme->BlockNumTranslate(c.remark, phys);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, 1023)) << "the last block, bad or not";
    ExpectPlaces(c.places);

    if (!inImage) {
        // The image's own range check comes first for every block: a re-mark block past an
        // image shorter than the device's room (never so on this device, whose image spans it)
        // is out of range.
        EXPECT_EQ(RaisedBy([&] { Page(w, c.remark, 63); }).code, 40u);
        return;
    }
    const HandedPage list = Page(w, c.remark, 63);
    EXPECT_EQ(list.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(list.Bytes(d), ListPage(c.bad[d])) << "DUT " << d;
}

INSTANTIATE_TEST_SUITE_P(
    Mtk6516, Remarks,
    ::testing::Values(
        RemarkCase{"NoBadBlocks", 1024, {}, 1004, 0, {}, {{1003, {1003, 1003, 1003, 1003}}}},
        RemarkCase{"BadBlocks12And700", 1024, {{}, {12, 700}, {}, {}}, 1004, 0, {},
                   {{11, {11, 11, 11, 11}}, {12, {12, 13, 12, 12}}, {698, {698, 699, 698, 698}},
                    {699, {699, 701, 699, 699}}, {1003, {1003, 1005, 1003, 1003}}}},
        RemarkCase{"LastBlockBad", 1024, {{}, {}, {1023}, {}}, 1004, 0, {}, {{1003, {1003, 1003, 1003, 1003}}}},
        RemarkCase{"NineteenBadBlocksAndTheLast", 1024, {mpf::MpfRig::Blocks({{1, 19}}), {}, {}, {}}, 1004, 0, {},
                   {{1003, {1022, 1003, 1003, 1003}}}},
        RemarkCase{"TwentyBadBlocksCarryTheLastImageBlockIntoTheRemarkBlock",
                   1024,
                   {{}, {}, {}, mpf::MpfRig::Blocks({{1, 20}})},
                   1004,
                   0x08,
                   {"Skt1: image block 1003 would take the re-mark block 1023"},
                   {{1002, {1002, 1002, 1002, 1022}}}},
        RemarkCase{"SmallImage", 10, {{}, mpf::MpfRig::Blocks({{1, 20}}), {}, {}}, 10, 0, {},
                   {{9, {9, 29, 9, 9}}}}),
    RowName<RemarkCase>);

struct MarkerCase {
    const char* name;
    bool set;
    u32 position;
    u8 width;
    u32 zeroAt; // page byte of the marker page's zero
};
BBT_ROW_NAMED(MarkerCase)

struct Markers : BbtRig, ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Markers, MarkerAndErasedPagesAreTheSchemesOwn)
{
    const MarkerCase& c = GetParam();
    const u32 words = c.width == 16 ? 1024 : 2048, spare = c.width == 16 ? 32 : 64;
    ASSERT_NE(Start(ID, c.set ? Settings{{kPos, c.position}} : Settings{}, Params(1024, 20, words, spare, c.width)),
              nullptr);
    const BlockList none[4];
    PowerUpReports(scheme, none);
    bbm::ImageWindow w(BLOCK_BYTES * 1005, 0);
    const std::vector<u8> image = w.bytes;

    std::vector<u8> marker(PAGE_BYTES, 0xFF);
    std::memcpy(marker.data(), kMark, 41);
    if (c.width == 16)
        for (u32 i = 0; i < 42; i += 2)
            std::swap(marker[i], marker[i + 1]);
    marker[c.zeroAt] = 0x00;
    const u8* first = nullptr;
    for (u32 page = 0; page < 63; page++) {
        SCOPED_TRACE(page);
        const HandedPage h = Page(w, 1004, page);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_GANG);
        const bool isMarker = page == 0 || page == 1 || page == 60 || page == 62;
        EXPECT_EQ(h.Bytes(0), isMarker ? marker : std::vector<u8>(PAGE_BYTES, 0xFF));
        if (isMarker && !first)
            first = h.data[0];
        if (isMarker) {
            EXPECT_EQ(h.data[0], first) << "one marker page for every socket";
        }
        EXPECT_EQ(h.data[3], h.data[0]);
    }
    EXPECT_TRUE(w.bytes == image) << "the image is not written";
    EXPECT_EQ(Page(w, 1003, 0).data[0], w.At(static_cast<u64>(1003) * BLOCK_BYTES));
}

INSTANTIATE_TEST_SUITE_P(Mtk6516, Markers,
                         ::testing::Values(MarkerCase{"DefaultPosition", false, 0, 8, 2096},
                                           MarkerCase{"UnsetValue", true, 0x0FFFFFFF, 8, 2096},
                                           MarkerCase{"Position10", true, 10, 8, 2068},
                                           MarkerCase{"LastSpareByteOfThePage", true, 31, 8, 2110},
                                           MarkerCase{"X16PairsSwapped", false, 0, 16, 2096}),
                         RowName<MarkerCase>);

TEST_F(BbtRig, Mtk6516Refusals)
{
    for (u32 pos : {32u, 0x10000000u}) {
        SCOPED_TRACE(pos);
        host.SetValue(kPos, pos);
        scheme = Build(ID, Params());
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.file, kFile);
        EXPECT_EQ(e.message, Unexpected(kPos));
        scheme->DeleteObj();
        scheme = nullptr;
    }
    host.RemoveSetting(kPos);
    for (u64 call : {1u, 4u, 5u, 6u}) {
        SCOPED_TRACE(call);
        scheme = Build(ID, Params());
        host.Memory().FailAtCall(call);
        const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.message.rfind("No enough memory for the ", 0), 0u) << e.message;
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

} // namespace
} // namespace bbt
