// Scheme 267 "Skip Avaya": the selection of the partitions' image blocks and block 0, the
// whole-device skip, and page 0 of block 0 rebuilt per socket as the partition header with
// its BCH code; the settings it refuses.
#include "BchLayoutPages.h"
#include "SkipRig.h"

#include "skip/BBMgr_Skip_Avaya.h"
#include "support/ByteOrder.h"

namespace skiptest {
namespace {

using bbt::HandedPage;

const u32 ID = 267;
const char kFile[] = "BBMgr_Skip_Avaya.cpp";
const u32 BS = AVAYA_BLOCK_BYTES;
const u32 N = NO_BLOCK;

Settings AvayaSettings(const std::vector<AvayaPart>& parts)
{
    Settings s;
    for (u32 k = 0; k < parts.size(); k++) {
        const std::string n = "QMP Partition " + std::to_string(k + 1);
        s.push_back({n + " Start", parts[k].start});
        s.push_back({n + " End", parts[k].end});
        s.push_back({n + " Length", parts[k].length});
    }
    return s;
}

// Partitions of `size` blocks from `first` on, each with `length` image blocks.
std::vector<AvayaPart> Contiguous(u32 count, u32 first, u32 size, u32 length)
{
    std::vector<AvayaPart> p;
    for (u32 k = 0; k < count; k++)
        p.push_back({first + size * k, first + size * k + size - 1, length});
    return p;
}

// One header entry of one DUT as the row states it.
struct EntryCheck {
    int dut;
    u32 entry;
    AvayaEntry want;
};

struct AvayaCase {
    const char* name;
    std::vector<AvayaPart> parts;
    BlockList bad[4];
    std::vector<mpf::Span> selected;
    std::vector<EntryCheck> entries;
};
void PrintTo(const AvayaCase& c, std::ostream* os) { *os << c.name; }

struct AvayaLayout : SkipRig, ::testing::WithParamInterface<AvayaCase> {};

TEST_P(AvayaLayout, SelectsPlacesAndWritesEachSocketsHeader)
{
    const AvayaCase& c = GetParam();
    host.BeginJob();
    host.SelectRange(1, 0, 1024, true);
    host.ClearEventLog();
    const u32 commits = host.Commits();
    ASSERT_NE(Start(ID, AvayaSettings(c.parts)), nullptr);
    EXPECT_EQ(Selected(), Blocks(c.selected));
    // One commit per partition, then block 0's.
    EXPECT_EQ(host.Commits() - commits, 17u);
    EXPECT_FALSE(PowerUpReports(scheme, c.bad));
    EXPECT_TRUE(SchemeLines().empty()) << SchemeLines()[0];
    EXPECT_TRUE(HostReports().empty());

    for (int d = 0; d < 4; d++) {
        const std::set<u32> bad(c.bad[d].begin(), c.bad[d].end());
        const std::vector<u32> places = Places(d);
        for (u32 l = 0; l < places.size(); l++)
            ASSERT_EQ(places[l], GoodBlock(bad, l)) << "DUT " << d << " logical " << l;
    }

    ImageSet(2, {{0, 0}});
    Page(0, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    for (int d = 0; d < 4; d++) {
        SCOPED_TRACE("DUT " + std::to_string(d));
        ASSERT_NE(data[d], nullptr);
        const std::set<u32> bad(c.bad[d].begin(), c.bad[d].end());
        EXPECT_EQ(Bytes(data[d], data[d] + PAGE_BYTES), AvayaHeaderPage(AvayaEntries(c.parts, bad)));
    }
    for (const EntryCheck& e : c.entries) {
        const u8* at = data[e.dut] + 8 + 28 * e.entry;
        EXPECT_EQ(GetLe32(at), e.want.start) << "DUT " << e.dut << " entry " << e.entry;
        EXPECT_EQ(GetLe32(at + 4), e.want.length) << "DUT " << e.dut << " entry " << e.entry;
        EXPECT_EQ(GetLe32(at + 8), e.want.span) << "DUT " << e.dut << " entry " << e.entry;
    }
    // Every other page is the image's, for all sockets at once.
    for (const std::pair<u32, u32>& at : {std::make_pair(0u, 1u), std::make_pair(1u, 0u)}) {
        Page(at.first, at.second);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
        EXPECT_EQ(data[0], WindowPage(at.first, at.second));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SkipAvaya, AvayaLayout,
    ::testing::Values(
        AvayaCase{"OnePartitionAndBlock0Selected", {{10, 19, 5}}, {{}, {3}, {}, {}}, {{0, 1}, {10, 5}}, {}},
        // Without bad blocks entry 0 is partition 1's 10 blocks from block 10; a bad block in
        // it on one socket moves that socket's span and every later start by a block.
        AvayaCase{"NinePartitionsABadBlockMovesOneSocketsEntries",
                  Contiguous(9, 10, 10, 5),
                  {{}, {12}, {95}, {}},
                  {{0, 1}, {10, 5}, {20, 5}, {30, 5}, {40, 5}, {50, 5}, {60, 5}, {70, 5}, {80, 5}, {90, 5}},
                  {{0, 0, {10 * BS, 5 * BS, 10 * BS}},
                   {0, 1, {20 * BS, 5 * BS, 10 * BS}},
                   {1, 0, {10 * BS, 5 * BS, 11 * BS}},
                   {1, 1, {21 * BS, 5 * BS, 10 * BS}},
                   {1, 8, {91 * BS, 5 * BS, 10 * BS}},
                   {2, 8, {90 * BS, 5 * BS, 11 * BS}}}},
        AvayaCase{"AllSixteenPartitionsTheHeaderTakesNine",
                  Contiguous(16, 0, 64, 60),
                  {{}, {}, {63}, {5, 700}},
                  {{0, 60}, {64, 60}, {128, 60}, {192, 60}, {256, 60}, {320, 60}, {384, 60}, {448, 60}, {512, 60},
                   {576, 60}, {640, 60}, {704, 60}, {768, 60}, {832, 60}, {896, 60}, {960, 60}},
                  {{2, 0, {0, 60 * BS, 65 * BS}}, {2, 1, {65 * BS, 60 * BS, 64 * BS}}}},
        // Partitions 4 to 9 undefined: their entries start where partition 3 ends and hold
        // nothing; their End is never translated.
        AvayaCase{"ThreePartitionsTheRestOfTheHeaderEmpty",
                  Contiguous(3, 100, 50, 40),
                  {{}, {}, {}, {120}},
                  {{0, 1}, {100, 40}, {150, 40}, {200, 40}},
                  {{0, 3, {250 * BS, 0, 0}}, {0, 8, {250 * BS, 0, 0}}, {3, 8, {251 * BS, 0, 0}}}},
        AvayaCase{"NoPartitionNothingDeselected", {}, {{}, {}, {4}, {}}, {{0, 1024}}, {{0, 0, {0, 0, 0}}}}),
    [](const ::testing::TestParamInfo<AvayaCase>& i) { return std::string(i.param.name); });

struct AvayaRefusal {
    const char* name;
    std::vector<AvayaPart> parts;
    u32 pageWords; // 0: this device's 2048
    u32 code;
    u16 line; // 0: any
    const char* message; // null: none
    std::vector<std::string> lines;
};
void PrintTo(const AvayaRefusal& c, std::ostream* os) { *os << c.name; }

struct AvayaRefused : SkipRig, ::testing::WithParamInterface<AvayaRefusal> {};

TEST_P(AvayaRefused, AtInitialize)
{
    const AvayaRefusal& c = GetParam();
    Apply(AvayaSettings(c.parts));
    host.ClearEventLog();
    scheme = Build(ID, c.pageWords ? Params(1024, 20, c.pageWords, c.pageWords / 32) : Params());
    ASSERT_NE(scheme, nullptr);
    const sim::HostError e = RaisedBy([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, c.code) << e.text;
    if (c.line) {
        EXPECT_EQ(e.line, c.line);
    }
    EXPECT_EQ(e.file, kFile);
    EXPECT_EQ(e.hasMessage, c.message != nullptr) << e.text;
    if (c.message) {
        EXPECT_EQ(e.message, c.message);
    }
    EXPECT_EQ(SchemeLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    SkipAvaya, AvayaRefused,
    ::testing::Values(
        AvayaRefusal{"PartitionsNotContiguous",
                     {{0, 99, 10}, {101, 199, 10}},
                     0,
                     40,
                     425,
                     nullptr,
                     {"BBMgr_Skip_Avaya::Initialize===> Partition table check failed!",
                      "Partition 2 start 101 not contiguous with Parition 1 end 99\n"}},
        AvayaRefusal{"StartPastTheDevice", {{1024, 1030, 1}}, 0, 553, 0, "Unexpected setting for QMP Partition 1 Start", {}},
        AvayaRefusal{"EndPastTheDevice", {{1000, 1024, 5}}, 0, 553, 0, "Unexpected setting for QMP Partition 1 End", {}},
        AvayaRefusal{"EndBeforeStart", {{10, 5, 0}}, 0, 553, 0, "Unexpected setting for QMP Partition 1 End", {}},
        AvayaRefusal{"ImagePastTheDevice", {{1000, 1023, 25}}, 0, 553, 0, "Unexpected setting for QMP Partition 1 Length", {}},
        // Its data would go with the space after the partition below it.
        AvayaRefusal{"APartitionAboveAnUnusedOne",
                     {{N, N, 0}, {10, 19, 5}},
                     0,
                     553,
                     0,
                     "Unexpected setting for QMP Partition 2 Start",
                     {}},
        AvayaRefusal{"SmallPages", {{10, 19, 5}}, 512, 553, 0,
                     "Skip Avaya needs pages of 2048 main and 64 spare bytes on a device of at most 4 GB, not 512 + 16", {}}),
    [](const ::testing::TestParamInfo<AvayaRefusal>& i) { return std::string(i.param.name); });

// The header takes page 0 of block 0 whole: image data there is refused while programming,
// an erased page loses nothing.
TEST_F(SkipRig, AvayaRefusesImageDataWhereTheHeaderGoes)
{
    ASSERT_NE(Start(ID, AvayaSettings({{10, 19, 5}})), nullptr);
    const BlockList none[4];
    EXPECT_FALSE(PowerUpReports(scheme, none));
    host.SetOperation(3);
    ImageSet(2, {{0, 0}});
    Page(0, 0);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    ImageSet(2);
    const sim::HostError e = RaisedBy([&] { Page(0, 0); });
    EXPECT_EQ(e.code, 41u);
    EXPECT_EQ(e.message, "Image block 0 page 0 holds data where the partition header goes");
}

// A last partition to the device's last block: on a socket with bad blocks before it its End
// has no place, and that socket alone fails, as the skip fails it; the others get headers.
TEST_F(SkipRig, AvayaEndAtTheDeviceEndFailsASocketWithBadBlocks)
{
    ASSERT_NE(Start(ID, AvayaSettings({{10, 19, 5}, {20, 1023, 100}})), nullptr);
    host.ClearEventLog();
    const BlockList bad[4] = {{}, {}, {500}, {}};
    EXPECT_FALSE(PowerUpReports(scheme, bad));
    EXPECT_EQ(HostReports(), (Reports{{6, 0x4, 1023u << 12, 1}}));
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Skt2: too many bad blocks, no block left for logical block 1023"});
    ImageSet(2, {{0, 0}});
    Page(0, 0);
    EXPECT_EQ(Bytes(data[0], data[0] + PAGE_BYTES), AvayaHeaderPage(AvayaEntries({{10, 19, 5}, {20, 1023, 100}}, {})));
}

// Schemes 267 and 269 give back their buffers and name the skip in their destructor's line,
// as the skip's own destructor then does.
TEST_F(SkipRig, AvayaAndSnsNameTheSkipInTheirDestructors)
{
    Settings sns;
    for (u32 i = 1; i <= 8; i++) {
        sns.push_back({"SNS Partition " + std::to_string(i) + " Start", 0});
        sns.push_back({"SNS Partition " + std::to_string(i) + " Size", 1});
    }
    for (const auto& c : {std::make_pair(ID, Settings{}), std::make_pair(269u, sns)}) {
        SCOPED_TRACE(c.first);
        ASSERT_NE(Start(c.first, c.second), nullptr);
        sim::DebugClear();
        scheme->DeleteObj();
        scheme = nullptr;
        EXPECT_NE(sim::DebugText().find("BBMgr_Skip: dtor\nBBMgr_Skip: dtor\n"), std::string::npos) << sim::DebugText();
        EXPECT_TRUE(host.Memory().Leaks().empty()) << host.Memory().LeakReport();
    }
}

} // namespace
} // namespace skiptest
