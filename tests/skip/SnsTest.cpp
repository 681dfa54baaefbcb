// Scheme 269 "Skip SNS": the whole-device skip, the regions the SNS settings give (in
// main-area bytes of this device) and the pages they touch handed out with their sectors'
// spare bytes regenerated, blank pages and every other page the image's; the settings it
// needs and the pages it serves.
#include "BchLayoutPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Skip_SNS.h"

#include <set>

namespace skiptest {
namespace {

const u32 ID = 269;
const char kFile[] = "BBMgr_Skip_SNS.cpp";
const u32 OFF = NO_BLOCK;
const u32 PAGE_MAIN = 2048;             // main-area bytes (words) of a page
const u32 BLOCK_MAIN = PAGE_MAIN * 64;  // of a block

struct Region {
    u32 start, size;
};

// The eight regions: those given, the others off.
Settings SnsSettings(const std::vector<Region>& regions)
{
    Settings s;
    for (u32 i = 0; i < 8; i++) {
        const Region r = i < regions.size() ? regions[i] : Region{OFF, 0};
        const std::string n = "SNS Partition " + std::to_string(i + 1);
        s.push_back({n + " Start", r.start});
        s.push_back({n + " Size", r.size});
    }
    return s;
}

typedef std::pair<u32, u32> LogicalPage;

struct SnsCase {
    const char* name;
    std::vector<Region> regions;
    std::set<LogicalPage> regenerated; // of the four blocks' pages, the ones handed out anew
    std::vector<LogicalPage> blank;    // image pages erased
    BlockList bad[4];
};
void PrintTo(const SnsCase& c, std::ostream* os) { *os << c.name; }

struct SnsRegions : SkipRig, ::testing::WithParamInterface<SnsCase> {};

TEST_P(SnsRegions, RegeneratesThePagesItsRegionsTouch)
{
    const SnsCase& c = GetParam();
    ASSERT_NE(Start(ID, SnsSettings(c.regions)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1004u);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_TRUE(HostReports().empty());
    for (int d = 0; d < 4; d++) {
        const std::set<u32> bad(c.bad[d].begin(), c.bad[d].end());
        const std::vector<u32> places = Places(d);
        for (u32 l = 0; l < places.size(); l++)
            ASSERT_EQ(places[l], GoodBlock(bad, l)) << "DUT " << d << " logical " << l;
    }
    ImageSet(4, c.blank);
    for (u32 b = 0; b < 4; b++) {
        for (u32 p = 0; p < PAGES; p++) {
            SCOPED_TRACE("block " + std::to_string(b) + " page " + std::to_string(p));
            Page(b, p);
            ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
            const u8* image = WindowPage(b, p);
            if (!c.regenerated.count({b, p})) {
                ASSERT_EQ(data[0], image);
                continue;
            }
            ASSERT_NE(data[0], image);
            ASSERT_EQ(Bytes(data[0], data[0] + PAGE_BYTES), SnsPage(Bytes(image, image + PAGE_BYTES)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SkipSns, SnsRegions,
    ::testing::Values(
        SnsCase{"NoRegion", {}, {}, {}, {{}, {5}, {}, {}}},
        // 137,316 bytes: block 1, page 3, 100 bytes in; a page's size more ends on page 4.
        SnsCase{"TwoPagesOfBlock1", {{BLOCK_MAIN + 3 * PAGE_MAIN + 100, PAGE_MAIN}}, {{1, 3}, {1, 4}}, {}, {{}, {}, {1}, {}}},
        SnsCase{"SizeZeroIsOnePage", {{2 * BLOCK_MAIN, 0}}, {{2, 0}}, {}, {}},
        SnsCase{"TheLastPageOfABlockRunsIntoTheNext", {{BLOCK_MAIN + 63 * PAGE_MAIN, PAGE_MAIN}}, {{1, 63}, {2, 0}}, {}, {}},
        SnsCase{"OffByStartOrBySize", {{OFF, 100}, {0, PAGE_MAIN + 1}}, {}, {}, {}},
        // A page two regions touch is regenerated once, from the image; a blank page stays.
        SnsCase{"OverlappingRegionsAndABlankPage",
                {{0, PAGE_MAIN}, {PAGE_MAIN, 10}, {3 * BLOCK_MAIN + 5 * PAGE_MAIN, 1}},
                {{0, 0}, {0, 1}},
                {{3, 5}},
                {{}, {}, {}, {1, 2}}}),
    [](const ::testing::TestParamInfo<SnsCase>& i) { return std::string(i.param.name); });

// All sixteen settings are needed, also those of regions that are off.
TEST_F(SkipRig, SnsNeedsEachOfItsSettings)
{
    for (const char* missing : {"SNS Partition 1 Start", "SNS Partition 8 Size"}) {
        SCOPED_TRACE(missing);
        Apply(SnsSettings({}));
        host.RemoveSetting(missing);
        scheme = Build(ID, Params());
        ASSERT_NE(scheme, nullptr);
        const std::string m = missing;
        ExpectError(RaisedBy([&] { scheme->Initialize(); }), 553, m.find("Start") != std::string::npos ? 203 : 204,
                    kFile, ("Missing parameter: " + m).c_str());
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// Its pages are sectors of 1024 data and 32 spare bytes.
TEST_F(SkipRig, SnsRefusesPagesOfOtherSectors)
{
    Apply(SnsSettings({}));
    scheme = Build(ID, Params(1024, 20, 512, 16));
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "Skip SNS needs pages of 1024-byte sectors with 32 spare bytes each, not 512 + 16 bytes");
}

} // namespace
} // namespace skiptest
