// Scheme 279, the composite of the QMP v2.1 partitions (scheme 115) and a FlashFX Pro 4.1
// region (scheme 210) from the last partition on: the layout table's placement, selection,
// block maps and dropped sockets; the routing of pages, bad blocks and checks to the inner
// schemes; its refusals; the inner schemes' lifetime; and the host the FlashFX scheme sees.
#include "CompositeTable.h"

#include "core/DebugLog.h"
#include "ffx-mtk/BBMgr_Datalight_v41.h"

#include <set>

namespace mpf {
namespace {

const u32 BLOCK_BYTES = 2112 * 64;

struct Composite : MpfRig {
    // The three partitions of the table's rows, and what else a row needs.
    Settings Three(u32 offsetBlocks = 0) { return Parts21({{0, 4, 4}, {5, 9, 2}, {kFxStart, 1023, 7}}, offsetBlocks); }
    BadBlockMgr* StartThree(u32 imageBlocks = 1024) { return Start(279, Three(), Params(imageBlocks)); }

    // The two block-map blocks' pages as a program pass asks for them: through a window of
    // the host's over those two blocks.
    void MapWindowOpen(u32 firstMapBlock)
    {
        mapWindow.reset(new bbm::ImageWindow(2 * BLOCK_BYTES, firstMapBlock * BLOCK_BYTES));
        for (u8& b : mapWindow->bytes)
            b = 0xFF;
        window = mapWindow->info;
    }
    std::unique_ptr<bbm::ImageWindow> mapWindow;
};

struct CompositeRow : Composite, ::testing::WithParamInterface<CompositeCase> {};

TEST_P(CompositeRow, SelectionPlacesBlockMapsAndRejectedSockets)
{
    const CompositeCase& c = GetParam();
    host.BeginJob();
    host.SelectRange(1, 0, 1024, true);
    host.BeginCycle();
    ASSERT_NE(Start(279, c.settings, Params(c.imageBlocks)), nullptr);
    EXPECT_EQ(Selected(), Blocks(c.selected));
    host.ClearEventLog();
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_EQ(SchemeLines(), c.lines);
    EXPECT_EQ(FailedDuts(), c.rejected);

    const u32 walked = scheme->NumBlocksProgGet();
    const std::vector<u32> selected = Blocks(c.selected);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        const std::vector<u32> expected = CompositePlaces(c, d);
        std::set<u32> used;
        for (u32 l : selected) {
            ASSERT_LT(l, walked) << "a selected block the algorithm never walks";
            u32 phys[4] = {1, 2, 3, 4};
            scheme->BlockNumTranslate(l, phys);
            EXPECT_EQ(phys[d], expected[l]) << "logical " << l;
            if ((c.rejected & (1u << d)) || phys[d] == NO_BLOCK)
                continue;
            // A socket that holds the image holds each block once, never on a bad block.
            EXPECT_LT(phys[d], 1024u);
            EXPECT_TRUE(used.insert(phys[d]).second) << "physical " << phys[d] << " used twice";
            EXPECT_EQ(std::count(c.bad[d].begin(), c.bad[d].end(), phys[d]), 0) << "on bad block " << phys[d];
        }
    }

    // Page 0 of both block-map blocks: each socket's own map page with the signature.
    const u32 firstMap = walked - 2;
    MapWindowOpen(firstMap);
    for (u32 copy = 0; copy < 2; copy++) {
        Page(firstMap + copy, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            if (c.fx[d].copy0 == NO_BLOCK)
                continue;
            SCOPED_TRACE("DUT " + std::to_string(d) + " copy " + std::to_string(copy));
            ASSERT_NE(data[d], nullptr);
            EXPECT_EQ(std::vector<u8>(data[d], data[d] + 2112), MapPage(FxStartOf(c), copy, c.fx[d].entries));
        }
    }
    EXPECT_TRUE(host.Violations().empty()) << host.Violations().front();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Layouts, CompositeRow, ::testing::ValuesIn(CompositeCases()),
                         [](const ::testing::TestParamInfo<CompositeCase>& i) { return CompositeName(i.param); });

TEST_F(Composite, InitializeBuildsBothInnerSchemesAndSelectsTheBlockMaps)
{
    host.BeginJob();
    host.SelectRange(1, 0, 1024, true);
    host.ClearEventLog();
    const u32 pool = LM_Phapi::pPSCurPtrNum;
    const u32 commits = host.Commits();
    ASSERT_NE(StartThree(), nullptr);
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool + 3);
    const std::vector<std::string> lines = EventLines();
    const std::vector<std::string> first(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(first, (std::vector<std::string>{"Bad blocking scheme = Qualcomm V2.1 FlashFXPro 4", "m_FXstartBlock= #10 \n",
                                               "Bad blocking scheme = Qualcomm Multiple Partition v2.1",
                                               "Bad blocking scheme = Datalight FlashFX Pro 4.1"}));
    // The partitions commit once, the FlashFX scheme once for its block maps, the composite
    // once for the same two.
    EXPECT_EQ(host.Commits() - commits, 3u);
    EXPECT_TRUE(host.SectorSelectedGet(1, 1001));
    EXPECT_TRUE(host.SectorSelectedGet(1, 1002));
    EXPECT_FALSE(host.SectorSelectedGet(1, 991));
    EXPECT_FALSE(host.SectorSelectedGet(1, 992));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1003u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1003u);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
    for (int b : {0, 10, 17, 18})
        EXPECT_EQ(scheme->QueryExpOnChipECCState(b), 0);
}

TEST_F(Composite, BlocksWalkedFollowTheImageAndTheRegion)
{
    const struct {
        Settings settings;
        u32 image, walked;
    } cases[] = {
        {Three(), 40, 19},
        {Three(), 1024, 1003},
        {Parts21({{0, 447, 400}, {448, 895, 400}, {896, 1023, 125}}, 0), 1024, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        ASSERT_NE(Start(279, c.settings, Params(c.image)), nullptr);
        EXPECT_EQ(scheme->NumBlocksProgGet(), c.walked);
        EXPECT_EQ(scheme->NumBlocksReadGet(), c.walked);
        scheme->DeleteObj();
        scheme = nullptr;
        for (const auto& s : c.settings)
            host.RemoveSetting(s.first);
    }
}

TEST_F(Composite, PagesComeFromTheImageButTheBlockMapsFirstPage)
{
    ASSERT_NE(StartThree(), nullptr);
    const BlockList none[4];
    ASSERT_FALSE(PowerUpReports(scheme, none));
    MapWindowOpen(kFirstMap);
    for (u32 block : {kFirstMap, kFirstMap + 1}) {
        // Past its first page a block-map block holds the image's pages.
        Page(block, 1);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], mapWindow->At((static_cast<u64>(block) * 64 + 1) * 2112));
        Page(block, 0);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            ASSERT_NE(data[d], nullptr);
            EXPECT_EQ(std::vector<u8>(data[d] + 2048, data[d] + 2056),
                      std::vector<u8>(BBMgr_QualcommMPF_21_FX4::FX_SIGNATURE, BBMgr_QualcommMPF_21_FX4::FX_SIGNATURE + 8));
            // The block-map code of the 4.1 page stays beside the signature.
            u8 ecc[3];
            DclEccSectorBytes(data[d], ecc);
            EXPECT_EQ(std::vector<u8>(data[d] + 2056, data[d] + 2059), std::vector<u8>(ecc, ecc + 3));
            EXPECT_EQ(std::vector<u8>(data[d] + 2060, data[d] + 2063), std::vector<u8>(ecc, ecc + 3));
        }
    }
    // A FlashFX data block comes from the image.
    bbm::ImageWindow dataWindow(BLOCK_BYTES, 12 * BLOCK_BYTES);
    window = dataWindow.info;
    Page(12, 5);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(data[0], dataWindow.At((12u * 64 + 5) * 2112));

    // Past the blocks walked, or past a block's pages: error 40 without a text.
    for (const sim::HostError& e :
         {bbm::RaisedBy([&] { Page(kFirstMap + 2, 0); }), bbm::RaisedBy([&] { Page(kFirstMap, 64); })}) {
        EXPECT_EQ(e.code, 40u) << e.text;
        EXPECT_EQ(e.file, "BBMgr_QualcommMPF_21_FX4.cpp") << e.text;
        EXPECT_FALSE(e.hasMessage) << e.text;
    }
    u32 phys[4];
    const sim::HostError e = bbm::RaisedBy([&] { scheme->BlockNumTranslate(1024, phys); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "BlockNumTranslate() blk over range!");
}

TEST_F(Composite, ThePartitionsRefusalIsTheAnswerAndTheFlashFxMapIsNotBuilt)
{
    ASSERT_NE(StartThree(), nullptr);
    // Every socket short of good blocks in partition 0; one with a bad reserved block too.
    const BlockList bad[4] = {{1, 2}, {1, 2}, {1, 2}, {1, 2, 1023}};
    host.ClearEventLog();
    EXPECT_TRUE(PowerUpReports(scheme, bad));
    EXPECT_FALSE(host.EventLogHas(RbaLine(3, 0))) << host.EventText();
}

// With an image of 40 blocks the block maps are logical 17 and 18, inside the image: the
// image's first pages there, at blocks 17 and 18 of the image and not at the region's own 7
// and 8, are left out with a line when erased and end a program pass when they hold data.
TEST_F(Composite, TheImageUnderTheBlockMapsIsLookedAtWhereTheRegionStands)
{
    std::vector<u8> image(40 * BLOCK_BYTES);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = static_cast<u8>(i * 13 + 1);
    for (u32 b : {17u, 18u})
        std::memset(&image[b * BLOCK_BYTES], 0xFF, 2112);
    host.SetImage(image);
    ASSERT_NE(StartThree(40), nullptr);
    const BlockList none[4];
    ASSERT_FALSE(PowerUpReports(scheme, none));
    host.SetOperation(3);
    WindowOpen();
    host.ClearEventLog();
    Page(17, 0);
    Page(18, 0);
    EXPECT_EQ(EventLines(), (std::vector<std::string>{"Erased image block left out: block map copy 0 goes there",
                                                      "Erased image block left out: block map copy 1 goes there"}));
    image[18 * BLOCK_BYTES + 100] = 0x00;
    host.SetImage(image);
    WindowOpen();
    const sim::HostError e = bbm::RaisedBy([&] { Page(18, 0); });
    EXPECT_EQ(e.code, 41u) << e.text;
    EXPECT_EQ(e.message, "Image holds data where block map copy 1 goes, page 0") << e.text;
}

// The inner schemes go with the composite, the partitions first, whatever ended the job.
TEST_F(Composite, TheInnerSchemesAreDeletedWithIt)
{
    const struct {
        const char* what;
        Settings settings;
        u32 image;
        bool initializeRaises;
        const char* inner; // the last inner scheme's destructor line; null: none was built
    } cases[] = {
        {"a job", Three(), 1024, false, "BBMgrDatalight_v41 Destruct()\n"},
        {"the FlashFX layout refused", Three(), 20, true, "BBMgrDatalight_v41 Destruct()\n"},
        {"the partitions refused", Three() + Settings{{"QMP Data Offset", 5}}, 1024, true,
         "BBMgrDatalight_v41 Destruct()\n"},
        {"a page the composite does not serve", Three(), 1024, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const u32 pool = LM_Phapi::pPSCurPtrNum;
        Apply(c.settings);
        const bool smallPage = c.inner == nullptr;
        scheme = Build(279, smallPage ? Params(c.image, 20, 512, 16) : Params(c.image));
        ASSERT_NE(scheme, nullptr);
        bool raised = false;
        try {
            scheme->Initialize();
        } catch (const sim::HostError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.initializeRaises);
        if (!c.inner) {
            // Without its inner schemes it places nothing, whatever it is asked.
            const BlockList bad[4] = {{5}, {}, {900}, {}};
            EXPECT_FALSE(PowerUpReports(scheme, bad));
            u32 phys[4] = {1, 2, 3, 4};
            scheme->BlockNumTranslate(5, phys);
            EXPECT_EQ(std::vector<u32>(phys, phys + 4), std::vector<u32>(4, NO_BLOCK));
        }
        sim::DebugClear();
        scheme->DeleteObj();
        scheme = nullptr;
        const std::string text = sim::DebugText();
        const size_t composite = text.find("BBMgr_QualcommMPF_21_FX4: dtor\n");
        const size_t qmp = text.find("BBMgr_QualcommMPF_21: dtor\n");
        ASSERT_NE(composite, std::string::npos) << text;
        if (c.inner) {
            EXPECT_LT(composite, qmp) << text;
            EXPECT_LT(qmp, text.find(c.inner)) << text;
        } else {
            EXPECT_EQ(qmp, std::string::npos) << text;
        }
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool);
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
        for (const auto& s : c.settings)
            host.RemoveSetting(s.first);
    }
}

struct RefusalCase {
    const char* what;
    Settings settings;
    std::vector<std::string> removed;
    u32 image;
    u32 pageWords;
    const char* file;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << '"' << c.what << '"'; }

std::vector<RefusalCase> Refusals()
{
    const char* fx4 = "BBMgr_QualcommMPF_21_FX4.cpp";
    const Settings three = Parts21({{0, 4, 4}, {5, 9, 2}, {kFxStart, 1023, 7}}, 0);
    return {
        {"pages of 512 main bytes", three, {}, 1024, 512, fx4, "Only 2048 page devices supportted by this BBM now"},
        {"no partition count", three, {"QMP Max Partitions"}, 1024, 2048, fx4, "Missing parameter: QMP Max Partitions"},
        {"no partitions", three + Settings{{"QMP Max Partitions", 0}}, {}, 1024, 2048, fx4,
         "Image Error: Number of Partitions set to 0."},
        {"no Start of the last partition", three, {"QMP Partition 2 Start"}, 1024, 2048, fx4,
         "Missing parameter: QMP Partition 2 Start"},
        {"the last partition unused", three + Settings{{"QMP Partition 2 Start", NO_BLOCK}}, {}, 1024, 2048, fx4,
         "Unexpected setting for QMP Partition 2 Start"},
        {"no data offset", three, {"QMP Data Offset"}, 1024, 2048, fx4, "Missing parameter: QMP Data Offset"},
        {"a data offset of part of a block", three + Settings{{"QMP Data Offset", 135169}}, {}, 1024, 2048,
         "BBMgr_QualcommMPF_21.cpp", "This algorithm only supports data beginning at a block offset."},
        {"a FlashFX region of 124 blocks", Parts21({{0, 899, 800}, {900, 1023, 100}}, 0), {}, 1024, 2048,
         "BBMgr_Datalight_v3.cpp", "FlashFX layout needs 128 blocks at least (a reserved area of 3), the device has 124"},
        {"an image that ends inside the region's reserve", three, {}, 20, 2048, "BBMgr_Datalight_v3.cpp",
         "FlashFX layout needs an image of 23 blocks at least, it covers 10"},
    };
}

struct CompositeRefusal : Composite, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CompositeRefusal, RefusedAtInitialize)
{
    const RefusalCase& c = GetParam();
    Apply(c.settings);
    for (const std::string& r : c.removed)
        host.RemoveSetting(r);
    host.ClearEventLog();
    const u32 pool = LM_Phapi::pPSCurPtrNum;
    scheme = Build(279, Params(c.image, 20, c.pageWords, c.pageWords / 32));
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = bbm::RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << e.text;
    EXPECT_EQ(e.file, c.file) << e.text;
    EXPECT_EQ(e.message, c.message) << e.text;
    // The page size is refused before any inner scheme is built.
    if (c.pageWords != 2048) {
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool + 1);
        EXPECT_EQ(EventLines(), std::vector<std::string>{"Bad blocking scheme = Qualcomm V2.1 FlashFXPro 4"});
    }
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool);
    EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
}

INSTANTIATE_TEST_SUITE_P(Refusals, CompositeRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) {
                             return testcommon::TestName(std::string("Id279 ") + i.param.what);
                         });

TEST_F(Composite, AnyRegisteredSchemeIsBuiltByItsId)
{
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    host.ClearEventLog();
    BadBlockMgr* fx = BBMgr_QualcommMPF_21_FX4::Construct(&p, 210);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(typeid(*fx) == typeid(BBMgrDatalight_v41));
    EXPECT_EQ(EventLines(), std::vector<std::string>{"Bad blocking scheme = Datalight FlashFX Pro 4.1"});
    fx->DeleteObj();
    const sim::HostError e = bbm::RaisedBy([&] { BBMgr_QualcommMPF_21_FX4::Construct(&p, 2); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.file, "BBMgr_QualcommMPF_21_FX4.cpp");
    EXPECT_EQ(e.message, "Unsupported  ID=0x 2");
}

// The host a region's scheme sees: its blocks and its part of the image from the region's
// first block on, everything else as the host has it.
TEST_F(Composite, TheRegionsHostMovesBlocksAndImageBytesToTheRegion)
{
    std::vector<u8> image(40 * BLOCK_BYTES);
    for (size_t i = 0; i < image.size(); i++)
        image[i] = static_cast<u8>(i / BLOCK_BYTES);
    host.SetImage(image);
    host.BeginJob();
    host.SelectRange(1, 0, 1024, true);
    RegionHost region;
    region.RegionSet(&host, 10, BLOCK_BYTES);
    EXPECT_EQ(region.FirstBlock(), 10u);
    region.SectorSelectSet(1, 3, false);
    region.SectorSelectCommit();
    EXPECT_FALSE(host.SectorSelectedGet(1, 13));
    EXPECT_TRUE(host.SectorSelectedGet(1, 3));
    EXPECT_FALSE(region.SectorSelectedGet(1, 3));
    u8 buf[4] = {0, 0, 0, 0};
    u8* p = buf;
    EXPECT_EQ(region.ImageBufGet(2 * BLOCK_BYTES, &p, 4), 4u);
    EXPECT_EQ(buf[0], 12);
    EXPECT_EQ(std::string(region.ParamStrGet(18)), std::to_string(30u * BLOCK_BYTES));
    region.RegionSet(&host, 50, BLOCK_BYTES);
    EXPECT_EQ(std::string(region.ParamStrGet(18)), "0");
    region.EvtLogPost("through");
    EXPECT_TRUE(host.EventLogHas("through"));
    u32 v = 0;
    host.SetValue("QMP Data Offset", 7);
    EXPECT_TRUE(region.SFValueGet("QMP Data Offset", &v));
    EXPECT_EQ(v, 7u);
}

} // namespace
} // namespace mpf
