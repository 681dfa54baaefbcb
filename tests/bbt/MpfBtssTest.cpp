// Scheme 237 "Skip MPF BTSS": the partitions' places and selection with block 0, each
// socket's list and status pages on block 0's first four pages, and the refusals.
#include "BbtRig.h"
#include "RecordPages.h"
#include "codes/CodeTestData.h"

#include "bbt/BBMgr_Skip_MPF_BTSS.h"

namespace bbt {
namespace {

using codetest::Hex;

const char kFile[] = "BBMgr_Skip_MPF_BTSS.cpp";
const u32 ID = 237;

// The partitions' settings with an attribute each.
Settings BtssParts(const std::vector<mpf::Part>& parts)
{
    Settings s = mpf::Parts16(parts);
    for (u32 i = 0; i < 16; i++)
        s.push_back({"QMP Partition " + std::to_string(i + 1) + " Attribute", i});
    return s;
}

const std::vector<mpf::Part> kTwo = {{0, 99, 90}, {100, 1023, 900}};

struct BtssCase {
    const char* name;
    std::vector<mpf::Part> parts;
    BlockList bad[4];
    std::vector<mpf::Span> selected;
    u8 rejected;
    std::vector<std::string> lines;
    std::vector<Place> places;
};
BBT_ROW_NAMED(BtssCase)

struct Btss : BbtRig, ::testing::WithParamInterface<BtssCase> {};

TEST_P(Btss, PlacesSelectionAndRecordPages)
{
    const BtssCase& c = GetParam();
    ASSERT_NE(Start(ID, BtssParts(c.parts)), nullptr);
    EXPECT_EQ(Selected(), Blocks(c.selected));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    ExpectPowerUpOutcome(c.lines, c.rejected, c.places);

    bbm::ImageWindow w = Window();
    for (u32 page = 0; page < 4; page++) {
        const HandedPage h = Page(w, 0, page);
        EXPECT_EQ(h.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
        for (int d = 0; d < 4; d++) {
            SCOPED_TRACE("page " + std::to_string(page) + " DUT " + std::to_string(d));
            // The list as the base keeps it: at most 20 blocks.
            const std::vector<u32> list(c.bad[d].begin(), c.bad[d].begin() + std::min<size_t>(c.bad[d].size(), 20));
            EXPECT_EQ(h.Bytes(d), page < 3 ? recordpages::ListPage(list)
                                           : recordpages::StatusPage(static_cast<unsigned>(list.size())));
        }
    }
    ExpectImagePages(w, {{0, 4}, {0, 63}, {1, 0}, {1, 2}});
}

const std::vector<mpf::Span> kTwoSelected = {{0, 90}, {100, 900}};

INSTANTIATE_TEST_SUITE_P(
    MpfBtss, Btss,
    ::testing::Values(
        BtssCase{"NoBadBlocks", kTwo, {}, kTwoSelected, 0, {}, {{0, {0, 0, 0, 0}}, {999, {999, 999, 999, 999}}}},
        BtssCase{"BadBlocksSkippedPerPartition", kTwo, {{}, {5, 1023}, {100, 101, 102}, {99}}, kTwoSelected, 0, {},
                 {{5, {5, 6, 5, 5}}, {89, {89, 90, 89, 89}}, {100, {100, 100, 103, 100}}, {999, {999, 999, 1002, 999}}}},
        BtssCase{"PartitionShortFailsItsSocket", {{0, 9, 8}, {10, 1023, 900}}, {{}, {}, {3, 4, 5}, {}},
                 {{0, 8}, {10, 900}}, 0x04, {"Not enough blocks in partition 0 on DUT2 \n"}, {{7, {7, 7, 10, 7}}}},
        BtssCase{"Block0BadFailsItsSocket", kTwo, {{}, {}, {}, {0, 7}}, kTwoSelected, 0x08, {"Block 0 is bad on Skt1"},
                 {{1, {1, 1, 1, 2}}}},
        BtssCase{"Block0SelectedWithoutImageBlocks", {{0, 9, 0}, {500, 599, 50}}, {}, {{0, 1}, {500, 50}}, 0, {},
                 {{0, {0, 0, 0, 0}}, {549, {549, 549, 549, 549}}, {100, {NO_BLOCK, NO_BLOCK, NO_BLOCK, NO_BLOCK}}}},
        BtssCase{"PartitionsInAnyOrder", {{500, 1023, 100}, {0, 499, 10}}, {{501}, {}, {}, {}}, {{0, 10}, {500, 100}},
                 0, {}, {{500, {500, 500, 500, 500}}, {501, {502, 501, 501, 501}}}},
        BtssCase{"TwentyBadBlocks", kTwo, {{}, {}, mpf::MpfRig::Blocks({{100, 20}}), {}}, kTwoSelected, 0, {},
                 {{100, {100, 100, 120, 100}}}}),
    RowName<BtssCase>);

TEST_F(BbtRig, MpfBtssRecordVectors)
{
    ASSERT_NE(Start(ID, BtssParts(kTwo)), nullptr);
    const BlockList bad[4] = {{}, {5, 1023}, {}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    const auto* s = dynamic_cast<BBMgr_MPF_BTTS*>(scheme);
    ASSERT_NE(s, nullptr);
    const u8* empty = s->ListPage(0);
    EXPECT_EQ(std::vector<u8>(empty, empty + 9), Hex("BA DD B1 0C 00 00 34 F7 FF"));
    const u8* two = s->ListPage(1);
    EXPECT_EQ(std::vector<u8>(two, two + 13), Hex("BA DD B1 0C 00 02 00 05 03 FF 0D 27 FF"));
    const u8* status = s->StatusPage(0);
    EXPECT_EQ(std::vector<u8>(status, status + 17), Hex("53 54 41 54 00 00 00 01 00 01 00 00 00 00 00 00 FF"));
    EXPECT_EQ(std::vector<u8>(status + 2020, status + 2022), Hex("B8 1F"));
    // Each sector's checks, and the byte after them erased.
    EXPECT_EQ(status[2048 + 17], 0xFF);
    EXPECT_EQ(status[2048 + 3], 0xFF);
}

TEST_F(BbtRig, MpfBtssRefusals)
{
    const struct {
        const char* name;
        Settings settings;
        u32 pageWords, spareWords, workSpace;
        u32 code;
        std::string message;
    } cases[] = {
        {"no settings", {}, 2048, 64, 0x4200, 553, "Missing parameter: QMP Partition 1 Start"},
        {"no attribute", mpf::Parts16(kTwo), 2048, 64, 0x4200, 553, "Missing parameter: QMP Partition 1 Attribute"},
        {"end past the device", BtssParts({{0, 1024, 10}}), 2048, 64, 0x4200, 553,
         "Partition End Address exceeds device size."},
        {"no partition at block 0", BtssParts({{1, 99, 90}}), 2048, 64, 0x4200, 553,
         Unexpected("QMP Partition 1 Start")},
        {"start off the device", BtssParts({{0, 99, 90}, {1100, 1000, 1}}), 2048, 64, 0x4200, 553,
         "Partition Start Address is invalid value."},
        {"length off the device", BtssParts({{0, 99, 90}, {1000, 1023, 30}}), 2048, 64, 0x4200, 553,
         "Partition Length is invalid value."},
        {"partitions that meet", BtssParts({{0, 99, 90}, {99, 199, 90}}), 2048, 64, 0x4200, 553,
         Unexpected("QMP Partition 2 Start")},
        {"small pages", BtssParts(kTwo), 512, 16, 0x4200, 553,
         "Skip MPF BTSS needs pages of 2048 main and at least 60 spare bytes, 4 or more per block"},
        {"work space too small", BtssParts(kTwo), 2048, 64, 0x41FF, 545,
         "Work Space not large enough, check Database !!!"},
        {"no work space", BtssParts(kTwo), 2048, 64, 0, 545, "Work Space not large enough, check Database !!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.SetWorkSpaceSize(c.workSpace);
        const sim::HostError e = InitializeRefusal(ID, c.settings, c.pageWords, c.spareWords);
        EXPECT_EQ(e.code, c.code) << e.text;
        EXPECT_EQ(e.file, kFile) << e.text;
        EXPECT_EQ(e.message, c.message);
    }
}

TEST_F(BbtRig, MpfBtssMapAllocationsRefused) { AllocationFailuresRefused(ID, BtssParts(kTwo)); }

} // namespace
} // namespace bbt
