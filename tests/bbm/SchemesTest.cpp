// The base schemes: None and None_IgnoreBB place block for block, Skip places each socket's
// image past its bad blocks, and no scheme hands out a block outside the device.
#include "BbmRig.h"

#include "BBMgr_None.h"
#include "BBMgr_None_IgnoreBB.h"
#include "BBMgr_Qualcomm.h"
#include "BBMgr_Skip.h"

#include <set>
#include <tuple>

namespace bbm {
namespace {

// Checks where the base schemes put each logical block on four sockets, and how many blocks they
// report to program and to read. Tests that need a powered-up device go through Ready, which
// builds a scheme by ID, initializes it and plays the bad-block reports into it; they then ask
// Translate for places and compare the failures and log lines the host recorded. The fixture owns
// the scheme and deletes it in TearDown, so a test that deletes it early must null the pointer.
// Messages number sockets against the DUT index: DUT 0 is Skt4, DUT 1 is Skt3.
struct Schemes : BbmRig {
    BadBlockMgr* scheme = nullptr;

    // The scheme goes before the rig is taken down, because a scheme can hold blocks of the host's
    // memory that its deletion gives back.
    void TearDown() override
    {
        if (scheme)
            scheme->DeleteObj();
        scheme = nullptr;
        BbmRig::TearDown();
    }

    // Deletes a scheme left by an earlier call, so a test may call this more than once. The lists
    // are indexed by DUT.
    BadBlockMgr* Ready(u32 id, const BlockList lists[4], BadBlockMgr::BB_SCHEME_PARAMS p)
    {
        if (scheme)
            scheme->DeleteObj();
        scheme = Build(id, p);
        scheme->Initialize();
        // Clears what building and initializing logged, so the log a test reads afterwards starts
        // with the power-up reports.
        host.ClearEventLog();
        PowerUpReports(scheme, lists);
        return scheme;
    }

    std::vector<u32> Translate(u32 logical)
    {
        // Four different starting values make an entry the scheme leaves unwritten show up as a
        // wrong block instead of passing by chance.
        u32 phys[4] = {1, 2, 3, 4};
        scheme->BlockNumTranslate(logical, phys);
        return std::vector<u32>(phys, phys + 4);
    }

    // Lines posted to the event log other than the bad-block summary.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> out;
        // A line that begins with a space is left out as well as the summary itself; an empty line
        // would be kept.
        for (const std::string& l : EventLines())
            if (l.find(" bad blocks= ") == std::string::npos && l.compare(0, 1, " ") != 0)
                out.push_back(l);
        return out;
    }
};

typedef std::vector<u32> Phys;

// --- Skip ---------------------------------------------------------------------------------

struct SkipCase {
    const char* what;
    // One list of bad blocks per DUT, ascending.
    BlockList lists[4];
    std::vector<std::pair<u32, Phys>> checks;
    std::vector<std::string> notices;
    // Mask of the DUTs the scheme must reject, bit 0 for DUT 0.
    u8 rejected;
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << '"' << c.what << '"';
}

// A logical block n belongs on the good block with n good ones before it. With 2 and 6 bad the
// good blocks run 0, 1, 3, 4, 5, 7, so logical 5 lands on 7. In the last two cases the socket is
// over the limit of 20 and just 20 blocks are skipped: with 1000 to 1023 bad, logical 1003 is
// expected on 1023.
const SkipCase kSkipCases[] = {
    {"no bad blocks", {{}, {}, {}, {}}, {{0, {0, 0, 0, 0}}, {5, {5, 5, 5, 5}}, {1003, {1003, 1003, 1003, 1003}}}, {}, 0},
    {"DUT 0 blocks 2 and 6", {{2, 6}, {}, {}, {}}, {{1, {1, 1, 1, 1}}, {2, {3, 2, 2, 2}}, {5, {7, 5, 5, 5}}}, {}, 0},
    {"a run at the start", {{0, 1, 2}, {}, {}, {}}, {{0, {3, 0, 0, 0}}, {4, {7, 4, 4, 4}}}, {"Block 0 is bad on Skt4"},
     0x1},
    {"every socket different",
     {{}, BbmRig::Range(10, 20), {1023}, {500, 501, 700}},
     {{9, {9, 9, 9, 9}}, {10, {10, 30, 10, 10}}, {600, {600, 620, 600, 602}}, {1003, {1003, 1023, 1003, 1006}}},
     {},
     0},
    {"too many bad blocks", {{}, BbmRig::Range(100, 21), {}, {}}, {{99, {99, 99, 99, 99}}, {100, {100, 120, 100, 100}}},
     {"To many bad blocks on Skt3, need:22 blocks"}, 0x2},
    {"too many at the device end",
     {BbmRig::Range(1000, 24), {}, {}, {}},
     {{999, {999, 999, 999, 999}}, {1003, {1023, 1003, 1003, 1003}}},
     {"To many bad blocks on Skt4, need:22 blocks"},
     0x1},
};

// The schemes that place by the plain skip rule, each over every case: a scheme of the skip
// family that keeps the rule adds its ID here.
const u32 kSkipIds[] = {1, 6, 181};

// Three IDs combined with six cases give eighteen tests.
struct SkipRow : Schemes, ::testing::WithParamInterface<std::tuple<u32, SkipCase>> {};

TEST_P(SkipRow, PlacesEachSocketPastItsBadBlocks)
{
    const u32 id = std::get<0>(GetParam());
    const SkipCase& c = std::get<1>(GetParam());
    Ready(id, c.lists, Params());
    EXPECT_EQ(Notices(), c.notices);
    EXPECT_EQ(RejectedDuts(), c.rejected);
    for (const auto& check : c.checks)
        EXPECT_EQ(Translate(check.first), check.second) << "logical " << check.first;

    // Every logical block to program lands on a distinct good block of each socket, in order,
    // inside the device.
    ASSERT_EQ(scheme->NumBlocksProgGet(), 1004u);
    // The checks above sample a few blocks; this walks the full range on each DUT, including one
    // that was rejected.
    for (int d = 0; d < 4; d++) {
        // Only the entries the scheme has listed count as bad here. A socket over the limit
        // reports more than are skipped: with 100 to 120 bad, logical 100 is expected on 120,
        // which must therefore stay out of this set.
        std::set<u32> bad(c.lists[d].begin(), c.lists[d].begin() + scheme->m_bb_listed[d]);
        u32 last = 0;
        for (u32 l = 0; l < scheme->NumBlocksProgGet(); l++) {
            const u32 p = Translate(l)[d];
            ASSERT_LT(p, 1024u);
            ASSERT_EQ(bad.count(p), 0u) << "logical " << l << " on DUT " << d;
            // Logical 0 has no predecessor and may rightly land on block 0, which would not be
            // greater than the starting value of last. From there on, strictly rising places also
            // prove that no block is used twice.
            if (l > 0) {
                ASSERT_GT(p, last);
            }
            last = p;
        }
    }
    EXPECT_TRUE(host.Violations().empty());
}

// The ID goes into the test name because the same case names repeat for each ID.
INSTANTIATE_TEST_SUITE_P(Skip, SkipRow, ::testing::Combine(::testing::ValuesIn(kSkipIds), ::testing::ValuesIn(kSkipCases)),
                         [](const ::testing::TestParamInfo<std::tuple<u32, SkipCase>>& i) {
                             return testcommon::TestName("Id" + std::to_string(std::get<0>(i.param)) + " " +
                                                         std::get<1>(i.param).what);
                         });

TEST_F(Schemes, SkipCountsFromAStartBlock)
{
    const BlockList lists[4] = {{2, 6}, {}, {}, {}};
    Ready(1, lists, Params());
    // The cast reaches the form that takes a start block. It is unchecked and relies on ID 1
    // building a BBMgr_Skip.
    BBMgr_Skip* skip = static_cast<BBMgr_Skip*>(scheme);
    u32 phys[4];
    const struct {
        u32 logical, start, expected;
    } cases[] = {{5, 0, 7}, {5, 3, 5}, {6, 3, 7}, {1, 3, 1}, {2, 3, 2}, {3, 3, 3}, {5, 7, 5}};
    // Bad blocks below the start block are not counted, and a logical block below it stays where
    // it is, even on a bad block. With 2 and 6 bad and a start of 3, logical 5 stays on 5, 6 moves
    // to 7, and 2 stays on 2. With a start of 7, logical 5 stays on 5.
    for (const auto& c : cases) {
        skip->BlockNumTranslate(c.logical, phys, c.start);
        EXPECT_EQ(phys[0], c.expected) << c.logical << " from " << c.start;
        // The base class's form must give the same place for the same start block.
        scheme->BlockNumTranslate_Skip(c.logical, phys, c.start);
        EXPECT_EQ(phys[0], c.expected) << c.logical << " from " << c.start << " (base)";
    }
}

// A skip scheme of the lineage that counts from its own start block.
class StartAt3 : public BBMgr_Skip {
public:
    explicit StartAt3(const BB_SCHEME_PARAMS& p) : BBMgr_Skip(BB_SCHEME_ARGS(&p), 0) {}
    using BBMgr_Skip::BlockNumTranslate;
    // Ignores the start block passed in and counts from 3. Without the using declaration above,
    // this override would hide the two-argument form that the test calls.
    void BlockNumTranslate(u32 logical, u32* phys, u32 /*startBlock*/) override
    {
        BBMgr_Skip::BlockNumTranslate(logical, phys, 3);
    }
    u32 NumBlocksProgGet() override { return 10; }
};

// Proves that the two-argument translation goes through the virtual three-argument one. With block
// 2 bad, counting from 0 would put logical 5 on 6; the override makes it 5. The read count
// likewise follows the overridden program count of 10.
TEST_F(Schemes, OverridingTheSkipRuleChangesThePlainTranslation)
{
    StartAt3 s(Params());
    s.Initialize();
    s.NewDevicesNotify();
    // The first argument is a DUT mask, so block 2 is bad on DUT 0 alone.
    s.ReportBadBlock(0x1, 2);
    u32 phys[4];
    s.BlockNumTranslate(5, phys);
    EXPECT_EQ(phys[0], 5u); // block 2 lies below the start block
    EXPECT_EQ(s.NumBlocksReadGet(), 10u);
}

// The count is the smaller of the image's blocks and the device's blocks less the allowed bad
// ones: 1024 - 20 = 1004 caps a 1024-block image, while a 900-block image stays 900. The fields
// are set directly, so Initialize is not needed.
TEST_F(Schemes, SkipBlockCounts)
{
    const struct {
        u32 img, max, prog;
    } cases[] = {{1024, 20, 1004}, {900, 20, 900}, {1024, 0, 1024}, {1004, 20, 1004}};
    for (const auto& c : cases) {
        BBMgr_Skip s(BB_SCHEME_ARGS(&m_params), 0);
        s.m_img_blocks = c.img;
        s.m_blk_bad_max = c.max;
        s.m_dev_blocks = 1024;
        EXPECT_EQ(s.NumBlocksProgGet(), c.prog);
        EXPECT_EQ(s.NumBlocksReadGet(), c.prog);
    }
}

// Both forms of the skip rule: the scheme's own, and the base's that other schemes call.
struct SkipForm {
    const char* what;
    // Source line and file that the fatal error must name. Moving the raising statement in that
    // file means changing the number in the table below.
    u16 line;
    const char* file;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*translate)(BadBlockMgr* s, u32 logical, u32* phys);
};

const SkipForm kSkipForms[] = {
    {"BBMgr_Skip", 209, "BBMgr_Skip.cpp", [](BadBlockMgr* s, u32 l, u32* p) { s->BlockNumTranslate(l, p); }},
    {"BlockNumTranslate_Skip", 1164, "BadBlockMgr.cpp",
     [](BadBlockMgr* s, u32 l, u32* p) { s->BlockNumTranslate_Skip(l, p, 0); }},
};

void PrintTo(const SkipForm& f, std::ostream* os)
{
    *os << f.what;
}

struct SkipPastTheEnd : Schemes, ::testing::WithParamInterface<SkipForm> {};

// With 1010 to 1023 bad, DUT 0 has 1010 good blocks, 0 to 1009: logical 1009 still has a place and
// 1010 has none.
TEST_P(SkipPastTheEnd, AnInactiveSocketPastTheEndGetsNoBlockAndNoError)
{
    const SkipForm& f = GetParam();
    // DUT 0 is in the job during power-up so that its bad blocks are recorded; it leaves only
    // afterwards.
    SetDutsInJob(0xF);
    const BlockList lists[4] = {Range(1010, 14), {}, {}, {}};
    Ready(1, lists, Params());
    SetDutsInJob(0xE); // DUT 0 has left the job
    u32 phys[4];
    f.translate(scheme, 1010, phys);
    EXPECT_EQ(Phys(phys, phys + 4), (Phys{NO_BLOCK, 1010, 1010, 1010}));
    EXPECT_TRUE(host.Failures().empty());
    f.translate(scheme, 1009, phys);
    EXPECT_EQ(phys[0], 1009u);
}

TEST_P(SkipPastTheEnd, AnActiveSocketPastTheEndFailsAlone)
{
    const SkipForm& f = GetParam();
    SetDutsInJob(0xF);
    const BlockList lists[4] = {{}, Range(1010, 14), {}, {}};
    Ready(1, lists, Params());
    // Ready leaves the bad-block summary in the log, and the comparison below expects the
    // failure's line alone.
    host.ClearEventLog();
    u32 phys[4];
    f.translate(scheme, 1011, phys);
    EXPECT_EQ(Phys(phys, phys + 4), (Phys{1011, NO_BLOCK, 1011, 1011}));
    EXPECT_EQ(EventLines(), std::vector<std::string>{"Skt3: too many bad blocks, no block left for logical block 1011"});
    ASSERT_EQ(host.Failures().size(), 1u);
    const sim::FailureReport& r = host.Failures()[0];
    EXPECT_EQ(r.op, AlgorithmTypes::DEV_OP_READ);
    EXPECT_EQ(r.rawMask, 0x2);
    EXPECT_EQ(r.block, 1011u);
    // DUTs 0, 2 and 3 can go on, so the call returns normally instead of raising an error.
    EXPECT_TRUE(r.socketsLeft);
    // The socket is out: later blocks give it no block, without further reports.
    f.translate(scheme, 1012, phys);
    EXPECT_EQ(Phys(phys, phys + 4), (Phys{1012, NO_BLOCK, 1012, 1012}));
    EXPECT_EQ(host.Failures().size(), 1u);
    EXPECT_TRUE(host.Violations().empty());
}

// DUT 2 is the only socket in the job, so losing it raises error 40. The failure is still recorded
// once, with no sockets left.
TEST_P(SkipPastTheEnd, PastTheEndWithNoSocketLeftEndsTheOperation)
{
    const SkipForm& f = GetParam();
    SetDutsInJob(0x4);
    const BlockList lists[4] = {{}, {}, Range(1010, 14), {}};
    Ready(1, lists, Params());
    u32 phys[4];
    ExpectError(RaisedBy([&] { f.translate(scheme, 1010, phys); }), 40, f.line, f.file, nullptr);
    ASSERT_EQ(host.Failures().size(), 1u);
    EXPECT_FALSE(host.Failures()[0].socketsLeft);
}

INSTANTIATE_TEST_SUITE_P(Forms, SkipPastTheEnd, ::testing::ValuesIn(kSkipForms),
                         [](const ::testing::TestParamInfo<SkipForm>& i) { return std::string(i.param.what); });

// DUT 0 skips 2 and 6, so logical 9 goes to 11; DUT 3 skips only block 9 and puts it on 10. The
// destructor trace shows that the class is built on BBMgr_Skip.
TEST_F(Schemes, QualcommBehavesAsSkip)
{
    const BlockList lists[4] = {{2, 6}, {}, {}, {9}};
    Ready(6, lists, Params(900));
    EXPECT_EQ(Translate(5), (Phys{7, 5, 5, 5}));
    EXPECT_EQ(Translate(9), (Phys{11, 9, 9, 10}));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 900u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 900u);
    // Empties the trace so that the destructor lines searched for below come from this deletion.
    sim::DebugClear();
    scheme->DeleteObj();
    // Keeps TearDown from deleting the scheme a second time.
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"), std::string::npos);
}

// --- None and None_IgnoreBB ---------------------------------------------------------------

TEST_F(Schemes, NonePlacesBlockForBlockAndRejectsNoSocket)
{
    // DUT 0 has 25 bad blocks, more than the skip schemes accept, and must still be kept.
    const BlockList lists[4] = {Range(100, 25), {0}, {5}, {}};
    Ready(0, lists, Params());
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(host.Failures().empty());
    EXPECT_TRUE(host.EventLogHas("Skt4 bad blocks= <25> found(only 21 listed)"));
    // Blocks 0, 5, 100 and 124 are each bad on one of the sockets, and still keep their own number
    // there.
    for (u32 l : {0u, 5u, 100u, 124u, 1023u})
        EXPECT_EQ(Translate(l), (Phys{l, l, l, l}));
    // An image longer than the device: the blocks past its end have no place.
    EXPECT_EQ(Translate(1024), (Phys{NO_BLOCK, NO_BLOCK, NO_BLOCK, NO_BLOCK}));
    EXPECT_EQ(Translate(1029), (Phys{NO_BLOCK, NO_BLOCK, NO_BLOCK, NO_BLOCK}));
}

// The program count stops at the device's 1024 blocks, but the read count keeps the image's full
// length: 1030 blocks give 1024 and 1030. The skip schemes differ in reporting one count for both.
TEST_F(Schemes, NoneBlockCountsFollowTheImage)
{
    for (u32 id : {0u, 273u}) {
        const struct {
            u32 img, prog, read;
        } cases[] = {{1000, 1000, 1000}, {1030, 1024, 1030}};
        for (const auto& c : cases) {
            BadBlockMgr* s = Build(id, Params(c.img));
            EXPECT_EQ(s->NumBlocksProgGet(), c.prog);
            EXPECT_EQ(s->NumBlocksReadGet(), c.read);
            s->DeleteObj();
        }
    }
}

TEST_F(Schemes, TheMarkerOffsetSetting)
{
    const struct {
        u32 id;
        bool set;
        u32 value;
        u32 pageWords;
        u32 offset;
        // Line the refusal must come from; 0 means that the scheme must build.
        u16 line;
        const char* file;
    } cases[] = {
        {0, false, 0, 2048, 0, 0, nullptr},   {0, true, 1, 2048, 48, 0, nullptr},
        {0, true, 2, 2048, 0, 0, nullptr},    {0, true, 1, 512, 0, 108, "BBMgr_None.cpp"},
        {273, true, 1, 2048, 48, 0, nullptr}, {273, true, 1, 4096, 0, 140, "BBMgr_None_IgnoreBB.cpp"},
        {273, true, 0, 512, 0, 0, nullptr},   {1, true, 1, 2048, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The setting is removed when a case does without it, or the value of the previous case
        // would carry over.
        if (c.set)
            host.SetValue("Bad Block Marker Offset", c.value);
        else
            host.RemoveSetting("Bad Block Marker Offset");
        if (c.line) {
            // The refusal comes while the scheme is being built, so there is no object to delete
            // before the next case.
            ExpectError(RaisedBy([&] { Build(c.id, Params(1024, 20, c.pageWords, c.pageWords / 32)); }), 553, c.line,
                        c.file, "Invalid setting for \"BB Marker Offset\"");
            continue;
        }
        BadBlockMgr* s = Build(c.id, Params(1024, 20, c.pageWords, c.pageWords / 32));
        EXPECT_EQ(s->GetBadBlockMarkOffset(), c.offset) << c.id << " " << c.value;
        s->DeleteObj();
    }
}

TEST_F(Schemes, IgnoreBBDropsABadBlocksPagesOnItsSocketOnly)
{
    const BlockList lists[4] = {{}, {0}, {17}, {}};
    // Block 0 is bad on DUT 1, yet it keeps its place there and causes no failure; block 17 is bad
    // on DUT 2 and loses its place.
    Ready(273, lists, Params(64));
    EXPECT_TRUE(host.Failures().empty());
    // The bad block has no place on DUT 2; reading it there no longer reads block 0.
    EXPECT_EQ(Translate(17), (Phys{17, 17, NO_BLOCK, 17}));
    EXPECT_EQ(Translate(16), (Phys{16, 16, 16, 16}));
    EXPECT_EQ(Translate(0), (Phys{0, 0, 0, 0}));

    // Room for 64 blocks of 64 pages, 2112 bytes a page, so page 0 of block 17 starts at 17 * 64 *
    // 2112.
    ImageWindow w(64 * 64 * 2112, 0);
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4];
    sim::DebugClear();
    scheme->PageDataGet(17, 0, mode, data, w.info);
    // One socket gets no data while the others do, so they cannot share one pointer in gang mode.
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(data[2], nullptr);
    for (int d : {0, 1, 3})
        EXPECT_EQ(data[d], w.At(17 * 64 * u64(2112)));
    EXPECT_NE(sim::DebugText().find("   Drop Block 17, Skt 2\n"), std::string::npos);
    // The drop is traced for page 0 of the block only; page 1 is dropped as well, but silently.
    sim::DebugClear();
    scheme->PageDataGet(17, 1, mode, data, w.info);
    EXPECT_EQ(data[2], nullptr);
    EXPECT_EQ(sim::DebugText().find("Drop Block"), std::string::npos);

    // Block 0 is programmed on every socket, bad or not.
    scheme->PageDataGet(0, 3, mode, data, w.info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(data[d], w.At(3 * u64(2112)));
}

// A second power-up must rebuild the maps: block 5 gets its place back on DUT 0 and block 6 loses
// its place on DUT 3. The 1030-block image also reaches past the device, where no socket has a
// place.
TEST_F(Schemes, IgnoreBBMapsFollowEachPowerUpAndTheDevicesEnd)
{
    const BlockList first[4] = {{5}, {}, {}, {}};
    Ready(273, first, Params(1030));
    EXPECT_EQ(Translate(5)[0], NO_BLOCK);
    const BlockList second[4] = {{}, {}, {}, {6}};
    host.ClearEventLog();
    PowerUpReports(scheme, second);
    EXPECT_EQ(Translate(5), (Phys{5, 5, 5, 5}));
    EXPECT_EQ(Translate(6), (Phys{6, 6, 6, NO_BLOCK}));
    EXPECT_EQ(Translate(1023), (Phys{1023, 1023, 1023, 1023}));
    EXPECT_EQ(Translate(1024), (Phys{NO_BLOCK, NO_BLOCK, NO_BLOCK, NO_BLOCK}));
}

TEST_F(Schemes, IgnoreBBNeedsItsMapsAndGivesThemBack)
{
    const u64 live = host.Memory().LiveCount();
    BadBlockMgr* s = Build(273, Params());
    s->Initialize();
    // One allocation for each of the four sockets' maps.
    EXPECT_EQ(host.Memory().LiveCount(), live + 4);
    s->DeleteObj();
    EXPECT_EQ(host.Memory().LiveCount(), live);

    s = Build(273, Params());
    // Refuses an allocation part way through, so Initialize fails while holding earlier maps;
    // deleting the scheme must still give those back.
    host.Memory().FailAtCall(3);
    const sim::HostError e = RaisedBy([&] { s->Initialize(); });
    // Lifts the fault before the checks and the deletion.
    host.Memory().ClearFaults();
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.file, "BBMgr_None_IgnoreBB.cpp");
    EXPECT_EQ(e.message, "No enough memory for m_BlockMap_p");
    s->DeleteObj();
    EXPECT_EQ(host.Memory().LiveCount(), live);
}

} // namespace
} // namespace bbm
