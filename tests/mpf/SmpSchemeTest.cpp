// What the SMP and mixed-style layouts add to the partition rules: the boot loader's copies
// in the boot partition and the work space and image they need, the two-partition layout's
// device size and 16-bit warning, and the classes each layout's destructor names.
#include "LayoutTable.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"

#include <cstring>

namespace mpf {
namespace {

const u32 kBlockBytes = 64 * 2112;

struct Smp : MpfRig {
    // An image of `blocks` blocks whose every page is told apart by its bytes.
    void ImageOf(u32 blocks)
    {
        std::vector<u8> image(static_cast<size_t>(blocks) * kBlockBytes);
        for (size_t i = 0; i < image.size(); i++)
            image[i] = static_cast<u8>(i / 2112 * 7 + i % 251);
        host.SetImage(image);
    }
};

// Every selected block of the boot partition, on every socket, takes image block 0's page;
// the blocks after it take their own. The copy is the one taken at Initialize.
TEST_F(Smp, TheBootPartitionTakesImageBlockZeroOnEverySocket)
{
    ImageOf(12);
    ASSERT_NE(Start(120, SmpBlocks({{0, 9, 5}, {10, 29, 10}})), nullptr);
    const std::vector<u8> block0(host.ImageBytes(), host.ImageBytes() + kBlockBytes);
    // A later change of the host's image does not reach the copies.
    std::vector<u8> image(host.ImageBytes(), host.ImageBytes() + 12 * kBlockBytes);
    for (u32 i = 0; i < kBlockBytes; i++)
        image[i] = static_cast<u8>(~image[i]);
    host.SetImage(image);
    WindowOpen();
    for (u32 block : {0u, 1u, 8u, 9u}) {
        for (u32 page : {0u, 17u, 63u}) {
            SCOPED_TRACE("block " + std::to_string(block) + " page " + std::to_string(page));
            Page(block, page);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
            for (int d = 0; d < 4; d++) {
                ASSERT_NE(data[d], nullptr);
                EXPECT_EQ(0, std::memcmp(data[d], block0.data() + page * 2112, 2112)) << "DUT " << d;
            }
        }
    }
    Page(10, 5);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(10, 5));
}

// Scheme 149 programs its boot partition from the image.
TEST_F(Smp, TheBootPartitionWithoutCopiesTakesTheImage)
{
    ImageOf(12);
    ASSERT_NE(Start(149, SmpBlocks({{0, 9, 5}, {10, 29, 10}})), nullptr);
    WindowOpen();
    Page(3, 7);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], ImagePage(3, 7));
}

// The copy needs a work space of a whole block, spare areas included, and an image that holds
// one; neither is ever read or written past.
TEST_F(Smp, TheBootCopyNeedsAWorkSpaceAndAnImageOfAWholeBlock)
{
    const Settings s = SmpBlocks({{0, 9, 5}});
    const struct {
        const char* what;
        u32 workSpace;
        u32 imageBytes;
        bool shortCopy;
        u32 code;
        const char* message;
    } cases[] = {
        {"a work space of a block", kBlockBytes, kBlockBytes, false, 0, nullptr},
        {"a work space one byte short", kBlockBytes - 1, kBlockBytes, false, 545,
         "Work Space not large enough, check Database !!!"},
        {"no work space", 0, kBlockBytes, false, 545, "Work Space not large enough, check Database !!!"},
        {"an image one byte short of a block", kBlockBytes, kBlockBytes - 1, false, 552, "ImageBufGet Failed"},
        {"a copy the host cuts short", kBlockBytes, kBlockBytes, true, 552, "ImageBufGet Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.SetWorkSpaceSize(c.workSpace);
        host.SetImage(std::vector<u8>(c.imageBytes, 0x3C));
        host.SetImageBufShort(c.shortCopy);
        Apply(s);
        scheme = Build(120, Params());
        ASSERT_NE(scheme, nullptr);
        if (c.code) {
            const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
            EXPECT_EQ(e.code, c.code) << e.text;
            EXPECT_EQ(e.file, "BBMgr_SkipMPF_OMAP.cpp");
            EXPECT_EQ(e.message, c.message);
        } else {
            scheme->Initialize();
        }
        host.SetImageBufShort(false);
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

// The mixed style needs its 8 boot blocks and a block of file system; on a 16-bit bus it
// warns and maps all the same.
TEST_F(Smp, TheMixedStyleNeedsMoreThanItsBootBlocks)
{
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    p.dev_blocks = 8;
    scheme = Build(203, p);
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.message, "Mixed style Multiple Partition needs more than 8 blocks, the device has 8");
}

TEST_F(Smp, TheMixedStyleWarnsOnASixteenBitBus)
{
    host.ClearEventLog();
    ASSERT_NE(Start(203, {{"Phoenix FileSystem Partition Length", 10}}, Params(1024, 20, 1024, 32, 16)), nullptr);
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Warning: Mixed style for 16bit device has not been "
                                                      "implemented yet. Only support remapping function under 16bit "
                                                      "mode.\n"});
    const BlockList bad[4] = {{}, {8}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(Map(1)[4], 9u);
}

// Each class names itself in its destructor's line, then its bases theirs.
TEST_F(Smp, DestructorsNameTheirClass)
{
    host.SetImage(std::vector<u8>(kBlockBytes, 0x5A));
    const struct {
        u32 id;
        Settings settings;
        const char* lines;
    } cases[] = {
        {66, SmpBlocks({{0, 99, 90}}), "BBMgr_SkipMPF: dtor\nBBMgr_Skip: dtor\n"},
        {215, SmpBlocks({{0, 99, 90}}), "BBMgr_SkipMPF_V21: dtor\nBBMgr_Skip: dtor\n"},
        {120, SmpBlocks({{0, 99, 90}}), "BBMgr_SkipMPF_OMAP: dtor\nBBMgr_Skip: dtor\n"},
        {149, SmpBlocks({{0, 99, 90}}), "BBMgr_SkipMPF_No_OMAP: dtor\nBBMgr_Skip: dtor\n"},
        {114, Parts16({{0, 99, 90}}), "BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
        {203, {}, "BBMgr_PhoenixSkipType: dtor\nBBMgr_Skip: dtor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sim::DebugClear();
        ASSERT_NE(Start(c.id, c.settings), nullptr);
        if (c.id == 203) {
            EXPECT_NE(sim::DebugText().find("BBMgr_PhoenixSkipType: construct\n"), std::string::npos);
        }
        sim::DebugClear();
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_NE(sim::DebugText().find(c.lines), std::string::npos) << sim::DebugText();
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
        for (const auto& e : c.settings)
            host.RemoveSetting(e.first);
    }
}

} // namespace
} // namespace mpf
