// Scheme 86: the block numbers of the XOR remapping and its start offset by device size, the
// devices it cannot remap onto themselves, and a power up whose bad-block check fails.
// Placement, selection and rejections are rows of the layout table.
#include "MpfRig.h"

#include "common/RigHelpers.h"
#include "core/DebugLog.h"
#include "mpf/BBMgr_BH200_Broadcom.h"

namespace mpf {
namespace {

struct XorRemap : MpfRig {
    BBMgr_BH200_Broadcom* Xor() { return dynamic_cast<BBMgr_BH200_Broadcom*>(scheme); }
};

const Settings kOne = Parts16({{0, 63, 60}});

// This device: physical 0, 5 and 1000 are remapped 992, 997 and 8, each group of 32 blocks
// in reverse order, and back.
TEST_F(XorRemap, ThisDevicesNumbersAndOffset)
{
    sim::DebugClear();
    ASSERT_NE(Start(86, kOne), nullptr);
    ASSERT_NE(Xor(), nullptr);
    EXPECT_NE(sim::DebugText().find("m_dev_blocks = 1024, m_dwStartOffset = 0x18000000\n"), std::string::npos)
        << sim::DebugText();
    const struct {
        u32 physical, remapped;
    } cases[] = {{0, 992}, {5, 997}, {1000, 8}, {993, 1}, {31, 1023}, {32, 960}, {1023, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(Xor()->Remapped(c.physical), c.remapped) << c.physical;
        EXPECT_EQ(Xor()->Physical(c.remapped), c.physical) << c.remapped;
    }
    for (u32 p = 0; p < 1024; p++)
        EXPECT_EQ(Xor()->Remapped(p), p ^ 0x3E0u) << p;
}

// The offset by device size, each device remapped onto itself; devices the remapping would
// carry off themselves are refused at Initialize.
TEST_F(XorRemap, OffsetByDeviceSizeAndDevicesRefused)
{
    const struct {
        const char* what;
        u32 blocks, pageWords, spareWords;
        const char* offsetLine; // null: refused
    } cases[] = {
        {"128 MiB", 1024, 2048, 64, "m_dwStartOffset = 0x18000000\n"},
        {"256 MiB", 2048, 2048, 64, "m_dwStartOffset = 0x10000000\n"},
        {"512 MiB", 4096, 2048, 64, "m_dwStartOffset = 0x   0\n"},
        {"64 MiB", 512, 2048, 64, nullptr},
        {"384 MiB", 3072, 2048, 64, nullptr},
        {"16 MiB of small pages", 1024, 512, 16, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(c.blocks, 20, c.pageWords, c.spareWords);
        p.dev_blocks = c.blocks;
        Apply(kOne);
        scheme = Build(86, p);
        ASSERT_NE(scheme, nullptr);
        sim::DebugClear();
        try {
            scheme->Initialize();
            ASSERT_NE(c.offsetLine, nullptr) << "not refused";
            EXPECT_NE(sim::DebugText().find(c.offsetLine), std::string::npos) << sim::DebugText();
            for (u32 b = 0; b < c.blocks; b++) {
                const u32 r = Xor()->Remapped(b);
                ASSERT_LT(r, c.blocks) << b;
                ASSERT_EQ(Xor()->Physical(r), b) << b;
            }
        } catch (const sim::HostError& e) {
            EXPECT_EQ(c.offsetLine, nullptr) << e.text;
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.message.rfind("XOR remapping needs a device of 128 MiB, 256 MiB", 0), 0u) << e.text;
        }
        scheme->DeleteObj();
        scheme = nullptr;
    }
}

// Missing partition settings and an End past the device are refused as for the family; each
// host allocation (maps, remapped lists) may fail and is refused.
TEST_F(XorRemap, RefusedSettingsAndAllocations)
{
    const struct {
        const char* what;
        Settings settings;
        std::string removed;
        std::string message;
    } cases[] = {
        {"missing Start", kOne, "QMP Partition 1 Start", "Missing parameter: QMP Partition 1 Start"},
        {"missing Length", kOne, "QMP Partition 16 Length", "Missing parameter: QMP Partition 16 Length"},
        {"End at the device size", Parts16({{0, 1024, 60}}), "", "Partition End Address exceeds device size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.settings);
        if (!c.removed.empty())
            host.RemoveSetting(c.removed);
        scheme = Build(86, Params());
        try {
            scheme->Initialize();
            ADD_FAILURE() << "not refused";
        } catch (const sim::HostError& e) {
            EXPECT_EQ(e.code, 553u);
            EXPECT_EQ(e.message, c.message) << e.text;
        }
        scheme->DeleteObj();
        scheme = nullptr;
        for (const auto& s : c.settings)
            host.RemoveSetting(s.first);
    }
    AllocationFailuresRefused(86, kOne);
}

// A power up whose own check refuses (every socket over its list's maximum) is passed back
// at once: no socket is failed for a partition and no map is built.
TEST_F(XorRemap, AFailedBadBlockCheckIsPassedBack)
{
    ASSERT_NE(Start(86, kOne, Params(1024, 2)), nullptr);
    const BlockList many[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    host.ClearEventLog();
    EXPECT_TRUE(PowerUpReports(scheme, many));
    for (const std::string& line : SchemeLines())
        EXPECT_EQ(line.find("Not enough blocks"), std::string::npos) << line;
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(Map(d), std::vector<u32>(1024, NO_BLOCK)) << d;
}

// The debug lines name the class when it goes, and no mark pattern is offered.
TEST_F(XorRemap, NoPatternAndItsDebugLines)
{
    ASSERT_NE(Start(86, kOne), nullptr);
    EXPECT_FALSE(scheme->HasSpecialBBmark());
    EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
    sim::DebugClear();
    scheme->DeleteObj();
    scheme = nullptr;
    EXPECT_NE(sim::DebugText().find("BBMgr_BH200_Broadcom: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos)
        << sim::DebugText();
}

} // namespace
} // namespace mpf
