// The own-loop skip schemes whose only addition concerns pages (192, 23, 98, 138, 176, 186,
// 139): their placement is the plain skip scheme's, socket by socket; the MLC schemes leave
// fixed pages of the image's first block out, scheme 139 the erased pages of a program pass,
// and a read still gets every page.
#include "SkipRig.h"

#include "skip/BBMgr_OwnLoopSkip.h"

#include <cstring>
#include <set>
#include <typeinfo>

namespace skiptest {
namespace {

struct ShapeRow {
    const char* name;
    u32 id;
    const std::type_info* type;
};
BBT_ROW_NAMED(ShapeRow)

struct Shape : SkipRig, ::testing::WithParamInterface<ShapeRow> {};

// DUT 0 has no bad blocks, DUT 1 blocks 1, 2 and 5, DUT 2 the most a device may have, DUT 3 a
// bad block 0.
const BlockList kBad[4] = {{}, {1, 2, 5}, mpf::MpfRig::Blocks({{100, 10}, {1000, 10}}), {0, 1023}};

TEST_P(Shape, PlacesAsTheSkipSchemeDoes)
{
    const ShapeRow& r = GetParam();
    ASSERT_NE(Start(1, {}), nullptr);
    EXPECT_FALSE(PowerUpReports(scheme, kBad));
    std::vector<u32> skip[4];
    for (int d = 0; d < 4; d++)
        skip[d] = Places(d);
    scheme->DeleteObj();
    scheme = nullptr;
    const size_t before = host.Failures().size();
    host.ClearEventLog();

    ASSERT_NE(Start(r.id, {}), nullptr);
    EXPECT_TRUE(typeid(*scheme) == *r.type);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
    EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 0u);
    // Only DUT 3, for its block 0, by the base's check; the host then has sockets left.
    EXPECT_FALSE(PowerUpReports(scheme, kBad));
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Block 0 is bad on Skt1"});
    EXPECT_EQ(HostReports(before), (Reports{{6, 0x08, 0, 1}}));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1004u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1004u);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(Places(d), skip[d]) << "DUT " << d;
    ExpectPlaces({{0, {0, 0, 0, 1}}, {1, {1, 3, 1, 2}}, {2, {2, 4, 2, 3}}, {3, {3, 6, 3, 4}}, {99, {99, 102, 99, 100}},
                  {100, {100, 103, 110, 101}}, {1003, {1003, 1006, 1023, 1004}}});

    const std::string trace = sim::DebugText();
    scheme->DeleteObj();
    scheme = nullptr;
    const std::string dtor = std::string(strchr(r.name, '_') + 1) + ": dtor\nBadBlockMgr: dtor\n";
    EXPECT_NE(sim::DebugText().find(dtor, trace.size()), std::string::npos) << dtor;
}

INSTANTIATE_TEST_SUITE_P(OwnLoopSkip, Shape,
                         ::testing::Values(ShapeRow{"Id192_BBMgr_Skip_Monahans_ECC", 192, &typeid(BBMgr_Skip_Monahans_ECC)},
                                           ShapeRow{"Id23_BBMgr_Thales_Nav_Skip", 23, &typeid(BBMgr_Thales_Nav_Skip)},
                                           ShapeRow{"Id98_BBMgr_Skip_MLC", 98, &typeid(BBMgr_Skip_MLC)},
                                           ShapeRow{"Id138_BBMgr_Skip_MLC2", 138, &typeid(BBMgr_Skip_MLC2)},
                                           ShapeRow{"Id176_BBMgr_Skip_MLC4", 176, &typeid(BBMgr_Skip_MLC4)},
                                           ShapeRow{"Id186_BBMgr_Skip_MLC5", 186, &typeid(BBMgr_Skip_MLC5)},
                                           ShapeRow{"Id139_BBMgr_Skip_MLC3", 139, &typeid(BBMgr_Skip_MLC3)}),
                         bbt::RowName<ShapeRow>);

TEST_F(SkipRig, ShapeCountsAndTheDeviceEnd)
{
    // The image's own size when it is the smaller; the three-argument form from a start block.
    ASSERT_NE(Start(23, {}, Params(3)), nullptr);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 3u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 3u);
    scheme->DeleteObj();
    scheme = nullptr;

    // A place past the device fails that socket alone; a socket out of the job sits it out.
    ASSERT_NE(Start(192, {}), nullptr);
    SetDutsInJob(0x07);
    const BlockList top = mpf::MpfRig::Blocks({{1004, 20}});
    const BlockList bad[4] = {{}, top, top, top};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    auto* shape = dynamic_cast<BBMgr_OwnLoopSkip*>(scheme);
    ASSERT_NE(shape, nullptr);
    u32 phys[4];
    shape->BlockNumTranslate(1003, phys, 0);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1003, 1003, 1003, 1003}));
    shape->BlockNumTranslate(1010, phys, 0);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{1010, NO_BLOCK, NO_BLOCK, NO_BLOCK}));
    EXPECT_EQ(SchemeLines(), (std::vector<std::string>{"Skt3: too many bad blocks, no block left for logical block 1010",
                                                        "Skt2: too many bad blocks, no block left for logical block 1010"}));
    EXPECT_EQ(HostReports(), (Reports{{6, 0x02, 1010u << 12, 1}, {6, 0x04, 1010u << 12, 1}}));
}

// The pages a scheme leaves out of one program (or program-and-verify) pass: (block, page).
typedef std::set<std::pair<u32, u32>> PageSet;

PageSet BlockZero(std::initializer_list<u32> pages)
{
    PageSet s;
    for (u32 p : pages)
        s.insert({0, p});
    return s;
}

struct PagesRow {
    const char* name;
    u32 id;
    int operation;
    PageSet empty;
};
BBT_ROW_NAMED(PagesRow)

struct Pages : SkipRig, ::testing::WithParamInterface<PagesRow> {};

// Erased image pages: those the MLC layouts leave out of block 0, and two of block 1. Page 8
// of block 1 is erased but for one byte.
const std::vector<std::pair<u32, u32>> kErased = {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7},
                                                  {0, 8}, {0, 9}, {1, 7}, {1, 8}, {1, 63}};

TEST_P(Pages, LeftOutOfThePassAndStillRead)
{
    const PagesRow& r = GetParam();
    ASSERT_NE(Start(r.id, {}, Params(2)), nullptr);
    ImageSet(2, kErased);
    std::vector<u8> image(host.ImageBytes(), host.ImageBytes() + 2 * PAGES * PAGE_BYTES);
    image[(static_cast<size_t>(1) * PAGES + 8) * PAGE_BYTES + 2100] = 0xFE;
    host.SetImage(image);
    WindowOpen();
    PowerUpReports(scheme, std::vector<BlockList>(4).data());
    host.SetOperation(r.operation);
    sim::DebugClear();

    PageSet empty;
    for (u32 b = 0; b < 2; b++) {
        for (u32 p = 0; p < PAGES; p++) {
            Page(b, p);
            EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
            if (!data[0]) {
                for (int d = 1; d < 4; d++)
                    EXPECT_EQ(data[d], nullptr);
                empty.insert({b, p});
                continue;
            }
            for (int d = 0; d < 4; d++)
                EXPECT_EQ(data[d], WindowPage(b, p));
        }
    }
    EXPECT_EQ(empty, r.empty);
    std::string lines;
    for (const auto& e : r.empty)
        if (r.id == 139)
            lines += "Page Skip on Blk = " + std::to_string(e.first) + ", Page = " + std::to_string(e.second) + "\n";
    EXPECT_EQ(sim::DebugText(), lines);

    // A read takes every page, those left out of programming included.
    host.SetOperation(6);
    for (u32 b = 0; b < 2; b++) {
        for (u32 p = 0; p < PAGES; p++) {
            u8* at = nullptr;
            scheme->PageDataGetRead(b, p, at, window);
            EXPECT_EQ(at, WindowPage(b, p)) << b << "/" << p;
        }
    }
}

const PageSet kMlc2Empty = BlockZero({4, 5, 6, 7, 8, 9});

INSTANTIATE_TEST_SUITE_P(
    OwnLoopSkip, Pages,
    ::testing::Values(PagesRow{"Id98_Pages2To5", 98, 3, BlockZero({2, 3, 4, 5})},
                      PagesRow{"Id98_VerifyAlike", 98, 5, BlockZero({2, 3, 4, 5})},
                      PagesRow{"Id138_Pages4To9", 138, 3, kMlc2Empty},
                      PagesRow{"Id176_AsMlc2", 176, 10, kMlc2Empty},
                      PagesRow{"Id186_AsMlc2", 186, 5, kMlc2Empty},
                      PagesRow{"Id139_ProgramLeavesErasedPagesOut", 139, 3,
                               {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {1, 7}, {1, 63}}},
                      PagesRow{"Id139_ProgramAndVerifyTakesThemAll", 139, 10, {}},
                      PagesRow{"Id139_VerifyTakesThemAll", 139, 5, {}},
                      PagesRow{"Id192_EveryPage", 192, 3, {}},
                      PagesRow{"Id23_EveryPage", 23, 3, {}}),
    bbt::RowName<PagesRow>);

// Image data on a page the MLC layout leaves empty would be lost: a program or verify pass
// refuses it before the first page of block 0 is handed out; a read takes it as it is.
TEST_F(SkipRig, MlcRefusesImageDataOnItsEmptyPages)
{
    const struct {
        u32 id;
        u32 page; // the one page of the layout's set that holds data
    } cases[] = {{98, 5}, {138, 9}, {176, 4}, {186, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Start(c.id, {}, Params(2)), nullptr);
        std::vector<std::pair<u32, u32>> erased;
        for (u32 p = 2; p < 10; p++)
            if (p != c.page)
                erased.push_back({0, p});
        ImageSet(2, erased);
        PowerUpReports(scheme, std::vector<BlockList>(4).data());
        for (int op : {3, 5, 10, 13}) {
            host.SetOperation(op);
            const sim::HostError e = RaisedBy([&] { Page(0, 0); });
            EXPECT_EQ(e.code, 41u) << e.text;
            EXPECT_EQ(e.file, "BBMgr_OwnLoopSkip.cpp");
            EXPECT_EQ(e.message, "Image block 0 page " + std::to_string(c.page) +
                                     " holds data, but the scheme leaves that page empty");
        }
        // Other blocks and a read are not concerned.
        Page(1, 0);
        EXPECT_NE(data[0], nullptr);
        host.SetOperation(6);
        u8* at = nullptr;
        scheme->PageDataGetRead(0, c.page, at, window);
        EXPECT_NE(at, nullptr);
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

TEST_F(SkipRig, MlcChecksTheImageOncePerPowerUp)
{
    ASSERT_NE(Start(98, {}, Params(2)), nullptr);
    ImageSet(2, {{0, 2}, {0, 3}, {0, 4}, {0, 5}});
    PowerUpReports(scheme, std::vector<BlockList>(4).data());
    host.SetOperation(3);
    Page(0, 0);
    Page(0, 2);
    EXPECT_EQ(data[0], nullptr);
    // The check ran: an image changed behind the scheme is looked at after the next power up.
    std::vector<u8> image(host.ImageBytes(), host.ImageBytes() + 2 * PAGES * PAGE_BYTES);
    image[3 * PAGE_BYTES + 17] = 0;
    host.SetImage(image);
    WindowOpen();
    Page(0, 1);
    PowerUpReports(scheme, std::vector<BlockList>(4).data());
    EXPECT_EQ(RaisedBy([&] { Page(0, 1); }).code, 41u);
}

} // namespace
} // namespace skiptest
