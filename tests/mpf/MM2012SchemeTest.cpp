// Scheme 287 on this device: a layout with every partition type, per-socket bad blocks in,
// each socket's places, persistence window, information page and rejections out; then the
// settings it refuses, the boot headers, the pages handed out and the image pages that the
// layout leaves no room for.
#include "MpfRig.h"

#include "mpf/BBMgr_Mixed_MM2012.h"
#include "mpf/MM2012BootHeader.h"

#include <map>
#include <set>

namespace mpf {
namespace {

const u32 ID = 287;
const u32 BLOCK_BYTES = 64 * 2112;

struct MmPart {
    u32 attribute, start, startPage, size;
};

// The partitions' settings numbered from 1, the list's end, the reserved pool and the DSP
// instances' checksums.
Settings MmSettings(const std::vector<MmPart>& parts, u32 reserved = 16, const std::vector<u32>& checksums = {0xC0DE})
{
    Settings s;
    for (u32 i = 0; i < parts.size(); i++) {
        const std::string n = "MM2012 Partition " + std::to_string(i + 1);
        s.push_back({n + " Attribute", parts[i].attribute});
        s.push_back({n + " StartBlk", parts[i].start});
        s.push_back({n + " StartPage", parts[i].startPage});
        s.push_back({n + " SizeByte", parts[i].size});
    }
    if (parts.size() < 256)
        s.push_back({"MM2012 Partition " + std::to_string(parts.size() + 1) + " Attribute", 0xFFFFFFFF});
    s.push_back({"MON: Number of Reserved blocks", reserved});
    for (u32 j = 0; j < checksums.size(); j++)
        s.push_back({"ARMDSP Checksum " + std::to_string(j) + " ", checksums[j]});
    return s;
}

// Three bootloaders in blocks 1-3, the persistence window at 4 (room up to 9), a skip window
// at 10 holding two blocks of data, its companion record, a DSP instance at 13 holding one
// block and its companion at 200.
std::vector<MmPart> BaseParts(u32 rscBytes = 2 * 64 * 2048, u32 dspBytes = 64 * 2048)
{
    return {{0x20000000, 1, 0, 10 * 2048}, {0x20000000, 2, 0, 10 * 2048}, {0x20000000, 3, 0, 4000},
            {0x30000000, 4, 0, 3 * 64 * 2048}, {0x40000001, 10, 0, rscBytes}, {0x70000000, 60, 3, 4096},
            {0xA0000000, 13, 0, dspBytes}, {0xB0000000, 200, 0, 2048}};
}

typedef std::map<u32, u32> Moves; // logical block -> its place, where it is not the block itself

struct MmCase {
    const char* what;
    std::vector<MmPart> parts;
    BlockList dataBlocks;  // image blocks holding data besides the layout's own
    BlockList bad[4];
    Moves moves[4];
    u32 rawFirst[4];
    u8 rejected;
    std::vector<std::string> lines;
};

const u32 N = NO_BLOCK;

std::vector<MmCase> Cases()
{
    const BlockList none;
    const std::vector<MmPart> base = BaseParts();
    return {
        {"no bad blocks", base, {}, {none, none, none, none}, {}, {4, 4, 4, 4}, 0, {}},
        {"a bootloader copy bad on one socket",
         base,
         {},
         {{2}, none, none, none},
         {{{2, N}}, {}, {}, {}},
         {4, 4, 4, 4},
         0,
         {}},
        {"bad blocks in the persistence window move it, once and twice",
         base,
         {},
         {{5}, {4, 5}, none, none},
         {{{4, 6}, {5, 7}, {6, 8}, {7, N}, {8, N}}, {{4, 6}, {5, 7}, {6, 8}, {7, N}, {8, N}}, {}, {}},
         {6, 6, 4, 4},
         0,
         {"DUT4: erased image blocks left out: 2 (their blocks bad or taken)",
          "DUT3: erased image blocks left out: 2 (their blocks bad or taken)"}},
        {"a bad block in the skip window pushes its blocks up; the erased one under the DSP window gives way",
         base,
         {},
         {none, none, {11}, none},
         {{}, {}, {{11, 12}, {12, N}}, {}},
         {4, 4, 4, 4},
         0,
         {"DUT2: erased image blocks left out: 1 (their blocks bad or taken)"}},
        {"a bad block in the DSP window pushes its blocks up; the erased block after it gives way",
         base,
         {},
         {none, {13}, none, none},
         {{}, [] {
              Moves m;
              for (u32 l = 13; l < 13 + 80; l++)
                  m[l] = l + 1;
              m[93] = N;
              return m;
          }(), {}, {}},
         {4, 4, 4, 4},
         0,
         {"DUT3: erased image blocks left out: 1 (their blocks bad or taken)"}},
        {"all three bootloader blocks bad drops the socket",
         base,
         {},
         {none, none, none, {1, 2, 3}},
         {},
         {4, 4, 4, 4},
         0x08,
         {"All three bootloader block are bad. Bad device \n"}},
        {"more bad blocks than the reserved pool drops the socket",
         base,
         {},
         {{20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}, none, none, none},
         {},
         {4, 4, 4, 4},
         0x01,
         {"Found too many bad blocks: 17, on DUT4, max allowed is 16 \n"}},
        {"the persistence window pushed into the skip window drops the socket alone",
         base,
         {},
         {none, {4, 5, 6, 7}, none, none},
         {},
         {4, 4, 4, 4},
         0x02,
         {"Too many bad blocks in RAW Persitence Partition\n"}},
        {"a skip partition with no room left drops the socket alone",
         [] {
             std::vector<MmPart> p = BaseParts(20 * 64 * 2048);
             p[6].start = 40; // the DSP instance after the longer skip window
             return p;
         }(),
         {},
         {none, none, {11, 12, 13, 14, 15, 16}, none},
         {},
         {4, 4, 4, 4},
         0x04,
         {"Too many bad blocks in RSC Partition\n"}},
        {"a DSP instance with no room left drops the socket alone",
         BaseParts(2 * 64 * 2048, 78 * 64 * 2048),
         {},
         {none, none, none, {20, 30, 40}},
         {},
         {4, 4, 4, 4},
         0x08,
         {"Too many bad blocks in ARM DSP instance 0 Partition\n"}},
        {"a bad block the layout keeps in place is left out when its image block is erased",
         base,
         {},
         {{8}, none, none, none},
         {{{8, N}}, {}, {}, {}},
         {4, 4, 4, 4},
         0,
         {"DUT4: erased image blocks left out: 1 (their blocks bad or taken)"}},
        {"a bad block the layout keeps in place drops the socket when its image block holds data",
         base,
         {8},
         {none, {8}, none, none},
         {},
         {4, 4, 4, 4},
         0x02,
         {"Bad block 8 holds image data and has no other place on DUT3"}},
        {"a moved persistence block onto an image block holding data drops the socket",
         base,
         {7},
         {none, none, {5}, none},
         {},
         {4, 4, 4, 4},
         0x04,
         {"Image blocks 5 and 7 would share block 7 on DUT2"}},
    };
}

// An image whose layout pages hold data: bootloader blocks 1-3 (their last page erased), the
// persistence blocks 5 and 6, the skip partition's blocks 10 and 11 and the DSP block 13.
// Block 0, the persistence start 4 and the rooms 7-9 and 12 are erased.
std::vector<u8> LayoutImage(const BlockList& extra, u32 blocks = 14)
{
    std::vector<u8> image(static_cast<size_t>(blocks) * BLOCK_BYTES, 0xFF);
    BlockList data = {1, 2, 3, 5, 6, 10, 11, 13};
    data.insert(data.end(), extra.begin(), extra.end());
    for (u32 b : data) {
        const u32 pages = b <= 3 ? 63 : 64;
        for (u32 i = 0; i < pages * 2112; i++)
            image[static_cast<size_t>(b) * BLOCK_BYTES + i] = static_cast<u8>(b * 31 + i * 7);
    }
    return image;
}

void Put(std::vector<u8>& page, u32 at, const std::vector<u32>& words)
{
    for (u32 w : words)
        for (int i = 0; i < 4; i++)
            page[at++] = static_cast<u8>(w >> (8 * i));
}

struct Mm : MpfRig {
    BBMgr_Mixed_MM2012* S() { return static_cast<BBMgr_Mixed_MM2012*>(scheme); }

    // The information page DUT d must carry for the base layout.
    static std::vector<u8> InfoPage(const std::vector<u32>& map, u32 rawFirst)
    {
        std::vector<u8> p(2112, 0xFF);
        Put(p, 0, {map[13], 64, 64 * 2048, 0xC0DE});
        Put(p, 100, {map[200], 0, 1, 2048, 1, 1});
        Put(p, 400, {rawFirst, rawFirst + 2, 13 + 80, 1023});
        Put(p, 416, {1});
        Put(p, 420, {1, 60, 3, 4096, map[10], 0, 128, 2 * 64 * 2048});
        Put(p, 2044, {0xAA551234});
        return p;
    }
};

TEST_F(Mm, PlacesWindowsAndInformationPages)
{
    for (const MmCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        host.BeginJob();
        host.BeginCycle();
        host.ClearEventLog();
        host.SetImage(LayoutImage(c.dataBlocks));
        ASSERT_NE(Start(ID, MmSettings(c.parts)), nullptr);
        host.ClearEventLog();
        EXPECT_FALSE(PowerUpReports(scheme, c.bad));
        EXPECT_EQ(SchemeLines(), c.lines);
        EXPECT_EQ(FailedDuts(), c.rejected);
        BBMgr_Mixed_MM2012* s = S();
        for (int d = 0; d < 4; d++) {
            if (c.rejected & (1u << d))
                continue;
            SCOPED_TRACE("DUT " + std::to_string(d));
            const std::vector<u32> map = Map(d);
            for (u32 l = 0; l < 1008; l++) {
                const auto m = c.moves[d].find(l);
                ASSERT_EQ(map[l], m == c.moves[d].end() ? l : m->second) << "logical " << l;
            }
            EXPECT_EQ(s->m_RawFirst[d], c.rawFirst[d]);
            EXPECT_EQ(s->m_RawLast[d], c.rawFirst[d] + 2);
            if (c.parts.size() == BaseParts().size() && c.parts[4].size == BaseParts()[4].size &&
                c.parts[6].size == BaseParts()[6].size) {
                EXPECT_EQ(std::vector<u8>(s->m_InfoPage_p[d], s->m_InfoPage_p[d] + 2112), InfoPage(map, c.rawFirst[d]));
            }
        }
    }
}

TEST_F(Mm, InitializeReadsTheLayoutAndDeselectsThePool)
{
    host.SetValue("StartBootAddr", 0x80001000);
    ASSERT_NE(Start(ID, MmSettings(BaseParts())), nullptr);
    BBMgr_Mixed_MM2012* s = S();
    EXPECT_EQ(s->m_BootCount, 3u);
    EXPECT_EQ(s->m_RawCount, 1u);
    EXPECT_EQ(s->m_RscCount, 1u);
    EXPECT_EQ(s->m_RscAuxCount, 1u);
    EXPECT_EQ(s->m_DspCount, 1u);
    EXPECT_EQ(s->m_DspAuxCount, 1u);
    // Three partitions of the same type take its slots in turn.
    EXPECT_EQ(std::vector<u32>(s->m_BootStart, s->m_BootStart + 3), (std::vector<u32>{1, 2, 3}));
    EXPECT_EQ(std::vector<u32>(s->m_BootPages, s->m_BootPages + 3), (std::vector<u32>{10, 10, 2}));
    EXPECT_EQ(s->m_RscTag[0], 1u);
    EXPECT_EQ(s->m_RscPages[0], 128u);
    EXPECT_EQ(s->m_RscEnd[0], 12u);
    EXPECT_EQ(s->m_DspEnd[0], 14u);
    EXPECT_EQ(s->m_ArmDspChecksum[0], 0xC0DEu);
    EXPECT_TRUE(host.WasQueried("ARMDSP Checksum 0 "));
    EXPECT_FALSE(host.WasQueried("ARMDSP Checksum 1 "));
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1008u);
    EXPECT_EQ(scheme->NumBlocksReadGet(), 1008u);
    EXPECT_TRUE(scheme->BBMDisturbBlankCheck());
    EXPECT_EQ(Selected(), Blocks({{0, 1008}}));
    EXPECT_EQ(host.UncommittedChanges(), 0u);

    const BlockList none[4];
    PowerUpReports(scheme, none);
    const std::vector<u32> words(s->m_BootHeader_p[2], s->m_BootHeader_p[2] + 20);
    EXPECT_EQ(words, (std::vector<u32>{0xA1ACED00, 0x80001000, 2, 3, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C,
                                       0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F20011F, 0x02F25F13, 0xC621,
                                       0x759, 0x10912A0A, 0x90005}));
    const u8* page = s->m_BootHeaderPage_p[0];
    EXPECT_EQ(std::vector<u8>(page, page + 16),
              (std::vector<u8>{0x00, 0xED, 0xAC, 0xA1, 0x00, 0x10, 0x00, 0x80, 10, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(std::vector<u8>(page + 512, page + 2112), std::vector<u8>(1600, 0xFF));
}

TEST_F(Mm, HeaderVersions)
{
    for (u32 v : {1u, 2u}) {
        host.SetValue("bootHeaderVersion", v);
        ASSERT_NE(Start(ID, MmSettings(BaseParts())), nullptr);
        const BlockList none[4];
        PowerUpReports(scheme, none);
        std::vector<u32> want(128);
        ASSERT_TRUE(MM2012BootHeader::Build(want.data(), v, 0, 10, 1));
        EXPECT_EQ(std::vector<u32>(S()->m_BootHeader_p[0], S()->m_BootHeader_p[0] + 128), want);
        scheme->DeleteObj();
        scheme = nullptr;
    }
    host.SetValue("bootHeaderVersion", 3);
    ASSERT_NE(Start(ID, MmSettings(BaseParts())), nullptr);
    const BlockList none[4];
    const sim::HostError e = bbm::RaisedBy([&] { PowerUpReports(scheme, none); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "Not valid bootloader header version \n");
}

struct RefusedCase {
    const char* what;
    Settings settings;
    std::vector<std::string> removed;
    BadBlockMgr::BB_SCHEME_PARAMS params;
    std::string message;
};

TEST_F(Mm, RefusedSettings)
{
    std::vector<MmPart> fourBoot = BaseParts();
    fourBoot.insert(fourBoot.begin(), MmPart{0x21000000, 1, 0, 100});
    std::vector<MmPart> threeDsp = BaseParts();
    threeDsp.push_back({0xA1000000, 300, 0, 100});
    threeDsp.push_back({0xA2000000, 400, 0, 100});
    std::vector<MmPart> bootPast = BaseParts();
    bootPast[0].attribute = 0x23000000;
    std::vector<MmPart> auxPast = BaseParts();
    auxPast[7].attribute = 0xB1000000;
    std::vector<MmPart> bootOff = BaseParts();
    bootOff[1].start = 1025;
    std::vector<MmPart> rawOff = BaseParts();
    rawOff[3].start = 1025;
    std::vector<MmPart> rawEnd = BaseParts();
    rawEnd[3].start = 1022;
    std::vector<MmPart> rscOff = BaseParts();
    rscOff[4].start = 2000;
    std::vector<MmPart> dspOff = BaseParts();
    dspOff[6].start = 1025;
    const Settings base = MmSettings(BaseParts());
    const RefusedCase cases[] = {
        {"no settings", {}, {}, Params(), "Missing parameter: MM2012 Partition 1 Attribute"},
        {"the list without its end", base, {"MM2012 Partition 9 Attribute"}, Params(),
         "Missing parameter: MM2012 Partition 9 Attribute"},
        {"a typed partition without its size", base, {"MM2012 Partition 5 SizeByte"}, Params(),
         "Missing parameter: MM2012 Partition 5 SizeByte"},
        {"a fourth bootloader", MmSettings(fourBoot), {}, Params(), "Unexpected setting for MM2012 Partition 4 Attribute"},
        {"a third DSP instance", MmSettings(threeDsp, 16, {1, 2, 3}), {}, Params(),
         "Unexpected setting for MM2012 Partition 10 Attribute"},
        {"a bootloader type past the three", MmSettings(bootPast), {}, Params(),
         "Unexpected setting for MM2012 Partition 1 Attribute"},
        {"a DSP companion type past the one", MmSettings(auxPast), {}, Params(),
         "Unexpected setting for MM2012 Partition 8 Attribute"},
        {"a bootloader past the device", MmSettings(bootOff), {}, Params(), "Partition start block over the device size\n"},
        {"the persistence window past the device", MmSettings(rawOff), {}, Params(),
         "Partition RAW start block over the device size\n"},
        {"the persistence window running off the device", MmSettings(rawEnd), {}, Params(),
         "Unexpected setting for MM2012 Partition 4 StartBlk"},
        {"a skip window past the device", MmSettings(rscOff), {}, Params(), "Partition RSC start block over the device size\n"},
        {"a DSP instance past the device", MmSettings(dspOff), {}, Params(), "Partition start block over the device size\n"},
        {"spare areas of 16 bytes", base, {}, Params(1024, 20, 512, 16), "Only Large page devices supportted by this BBM now"},
        {"pages of 512 main bytes", base, {}, Params(1024, 20, 512, 64), "BBM Mixed MM2012 needs pages of 2048 main bytes, the device has 512"},
        {"no reserved pool setting", base, {"MON: Number of Reserved blocks"}, Params(),
         "Missed Special Feature 'MON: Number of Reserved blocks'"},
        {"a pool larger than the device", MmSettings(BaseParts(), 1025), {}, Params(),
         "the value of 'MON: Number of Reserved blocks' is over range!"},
        {"a pool whose table does not fit the page", MmSettings(BaseParts(), 511), {}, Params(), "No Enough space for the BB table\n"},
        {"a DSP instance without its checksum", base, {"ARMDSP Checksum 0 "}, Params(),
         "Missing parameter: ARMDSP Checksum 0 "},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.BeginJob();
        for (const char* n : {"MM2012 Partition 1 Attribute", "MON: Number of Reserved blocks"})
            host.RemoveSetting(n);
        Apply(c.settings);
        for (const std::string& r : c.removed)
            host.RemoveSetting(r);
        const u32 pool = LM_Phapi::pPSCurPtrNum;
        BadBlockMgr* s = Build(ID, c.params);
        ASSERT_NE(s, nullptr);
        const sim::HostError e = bbm::RaisedBy([&] { s->Initialize(); });
        EXPECT_EQ(e.code, 553u);
        EXPECT_EQ(e.file, "BBMgr_Mixed_MM2012.cpp");
        EXPECT_EQ(e.message, c.message);
        s->DeleteObj();
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, pool);
        for (const auto& x : c.settings)
            host.RemoveSetting(x.first);
    }
    EXPECT_TRUE(host.Memory().Leaks().empty());
}

struct MmPages : Mm {
    void Ready(const std::vector<u8>& image, const BlockList bad[4])
    {
        host.SetImage(image);
        ASSERT_NE(Start(ID, MmSettings(BaseParts())), nullptr);
        PowerUpReports(scheme, bad);
        host.ClearEventLog();
        WindowOpen();
    }
};

TEST_F(MmPages, PagesHandedOut)
{
    const BlockList bad[4] = {{2}, {5}, {}, {}};
    Ready(LayoutImage({}), bad);
    BBMgr_Mixed_MM2012* s = S();
    host.SetOperation(3);
    const struct {
        u32 block, page;
        BadBlockMgr::DATA_MODE_E mode;
        std::vector<const u8*> data;
    } cases[] = {
        {0, 0, BadBlockMgr::DATA_MODE_GANG, {nullptr}},
        {0, 62, BadBlockMgr::DATA_MODE_GANG, {nullptr}},
        {0, 63, BadBlockMgr::DATA_MODE_PER_SOCKET,
         {s->m_InfoPage_p[0], s->m_InfoPage_p[1], s->m_InfoPage_p[2], s->m_InfoPage_p[3]}},
        {1, 0, BadBlockMgr::DATA_MODE_PER_SOCKET,
         {s->m_BootHeaderPage_p[0], s->m_BootHeaderPage_p[0], s->m_BootHeaderPage_p[0], s->m_BootHeaderPage_p[0]}},
        {2, 0, BadBlockMgr::DATA_MODE_PER_SOCKET,
         {nullptr, s->m_BootHeaderPage_p[1], s->m_BootHeaderPage_p[1], s->m_BootHeaderPage_p[1]}},
        {2, 9, BadBlockMgr::DATA_MODE_PER_SOCKET, {nullptr, ImagePage(2, 8), ImagePage(2, 8), ImagePage(2, 8)}},
        {3, 63, BadBlockMgr::DATA_MODE_PER_SOCKET, {ImagePage(3, 62), ImagePage(3, 62), ImagePage(3, 62), ImagePage(3, 62)}},
        {4, 0, BadBlockMgr::DATA_MODE_PER_SOCKET,
         {s->m_InfoPage_p[0], s->m_InfoPage_p[1], s->m_InfoPage_p[2], s->m_InfoPage_p[3]}},
        {4, 1, BadBlockMgr::DATA_MODE_GANG, {nullptr}},
        {5, 3, BadBlockMgr::DATA_MODE_GANG, {ImagePage(5, 3)}},
        {11, 63, BadBlockMgr::DATA_MODE_GANG, {ImagePage(11, 63)}},
        {13, 0, BadBlockMgr::DATA_MODE_GANG, {ImagePage(13, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.block) + " page " + std::to_string(c.page));
        Page(c.block, c.page);
        EXPECT_EQ(mode, c.mode);
        for (size_t d = 0; d < c.data.size(); d++)
            EXPECT_EQ(data[d], c.data[d]) << "DUT " << d;
    }
    // The layout's own pages took the places of erased image pages only: one line.
    EXPECT_EQ(SchemeLines(), std::vector<std::string>{"Erased image pages left out where the MM2012 layout writes pages of its own"});
    for (u32 page : {64u, 100u})
        EXPECT_EQ(bbm::RaisedBy([&] { Page(5, page); }).code, 40u);
    EXPECT_EQ(bbm::RaisedBy([&] { Page(1008, 0); }).code, 40u);
}

TEST_F(MmPages, ImageDataOnPagesTheLayoutWritesEndsTheOperation)
{
    const BlockList none[4];
    const struct {
        u32 block, page;
    } cases[] = {{0, 7}, {0, 63}, {2, 63}, {4, 0}, {4, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.block) + " page " + std::to_string(c.page));
        std::vector<u8> image = LayoutImage({});
        image[(static_cast<size_t>(c.block) * 64 + c.page) * 2112 + 2111] = 0;
        Ready(image, none);
        // A blank check asks for pages without looking at the image.
        host.SetOperation(1);
        Page(6, 0);
        host.SetOperation(10);
        const sim::HostError e = bbm::RaisedBy([&] { Page(6, 0); });
        EXPECT_EQ(e.code, 41u);
        EXPECT_EQ(e.message, "Image block " + std::to_string(c.block) + " page " + std::to_string(c.page) +
                                 " holds data that the MM2012 layout does not write");
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

} // namespace
} // namespace mpf
