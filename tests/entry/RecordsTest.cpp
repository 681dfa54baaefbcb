// Records the module shares with the host and the loader: their bytes, sizes and offsets as
// the controller (a 32-bit big-endian PowerPC) lays them out, and the device's values.
#include "AlgoCreate.h"
#include "AlgImagePaging.h"
#include "LmAlgMain.h"
#include "core/SimCpu.h"
#include "platform/ose_lm.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

const bool kControllerLayout = sizeof(void*) == 4 && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

std::vector<u8> Bytes(const void* p, size_t n)
{
    const u8* b = static_cast<const u8*>(p);
    return std::vector<u8>(b, b + n);
}

// A = upper-case letter, a = lower-case, 9 = digit or a blank before one, x = hex digit; the
// rest must match as it stands.
bool Shaped(const std::string& text, const std::string& shape)
{
    if (text.size() != shape.size() || text.empty())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char t = text[i];
        bool ok;
        switch (shape[i]) {
        case 'A': ok = t >= 'A' && t <= 'Z'; break;
        case 'a': ok = t >= 'a' && t <= 'z'; break;
        case '9': ok = (t >= '0' && t <= '9') || t == ' '; break;
        case 'x': ok = (t >= '0' && t <= '9') || (t >= 'a' && t <= 'f') || (t >= 'A' && t <= 'F'); break;
        default: ok = t == shape[i]; break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void Put(std::vector<u8>& v, size_t at, u32 value, int width)
{
    for (int i = 0; i < width; ++i)
        v[at + i] = static_cast<u8>(value >> (8 * (width - 1 - i)));
}

TEST(DeviceRecords, ParametersReadAsTheHostExpects)
{
    // The host reads the record as bytes: build the controller's image field by field.
    std::vector<u8> expected(84, 0);
    struct {
        size_t at;
        int width;
        u32 value;
    } const fields[] = {
        {0, 4, 1},       {4, 4, _parms.adapter_model}, {8, 2, 0x6400}, {10, 2, 0x00EC}, {12, 2, 0x00F1},
        {14, 1, 8},      {16, 2, 2112},  {20, 4, 1024},   {24, 2, 48},     {26, 2, 330},
        {28, 2, 800},    {30, 2, 300},   {36, 4, 3000},   {40, 4, 750},    {44, 4, 3},
        {48, 4, 0x8000}, {52, 4, 1},     {56, 4, 0},      {60, 4, 0},
    };
    for (const auto& f : fields)
        Put(expected, f.at, f.value, f.width);
    ASSERT_EQ(sizeof(DEVPARMS), 84u);
    if (kControllerLayout) {
        EXPECT_EQ(Bytes(&_parms, sizeof _parms), expected);
    }
    // Field by field, whatever the machine.
    EXPECT_EQ(_parms.maker_id, 0x00EC);
    EXPECT_EQ(_parms.device_id, 0x00F1);
    EXPECT_EQ(_parms.bus_width, 8);
    EXPECT_EQ(_parms.num_sectors, 1024u);
    EXPECT_EQ(_parms.supply1, 330);
    EXPECT_EQ(_parms.supply2, 800);
    EXPECT_EQ(_parms.supply3, 300);
    EXPECT_EQ(_parms.ErasePolls, 3000u);
    EXPECT_EQ(_parms.ProgPolls, 750u);
    EXPECT_EQ(_parms.bb_mark_offset, 0x8000u);
    EXPECT_EQ(_parms.DevFlags1, 1u);
}

TEST(DeviceRecords, PinTableNamesTheConnectedPinsOnly)
{
    struct {
        int pin;
        u32 name, kind;
    } const connected[] = {
        {7, 0x0F, 1},  {8, 0xA7, 4},  {9, 0x100A0, 1}, {12, 0x01, 0x0A}, {37, 0x01, 0x0A}, {13, 0x03, 0x0B},
        {36, 0x03, 0x0B}, {16, 0xA4, 1}, {17, 0xA5, 1}, {18, 0xA6, 4},   {19, 0x0C, 1},    {29, 0x20, 4},
        {30, 0x21, 4}, {31, 0x22, 4}, {32, 0x23, 4},   {41, 0x24, 4},    {42, 0x25, 4},    {43, 0x26, 4},
        {44, 0x27, 4},
    };
    std::vector<bool> named(49, false);
    for (const auto& c : connected) {
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(_pins[c.pin - 1].pin_name, c.name);
        EXPECT_EQ(_pins[c.pin - 1].pin_type, c.kind);
        named[c.pin] = true;
    }
    for (int pin = 1; pin <= 48; ++pin) {
        if (named[pin])
            continue;
        SCOPED_TRACE(pin);
        EXPECT_EQ(_pins[pin - 1].pin_name, 0x1Fu);
        EXPECT_EQ(_pins[pin - 1].pin_type, 0u);
    }
}

TEST(DeviceRecords, SectorTableCoversEveryBlockWithItsSpareBytes)
{
    for (u32 i = 0; i < 1024; ++i) {
        ASSERT_EQ(_sects[i].start_addr, i * 0x21000u) << i;
        ASSERT_EQ(_sects[i].end_addr, (i + 1) * 0x21000u - 1) << i;
    }
    EXPECT_EQ(_sects[1023].end_addr, 0x083FFFFFu);
}

TEST(DeviceRecords, NandParameterSetOfTheDevice)
{
    const u32 words[] = {1024, 1024, 64, 20, 2048, 64, 2, 30, 500};
    const u32* got = &alg_params.dev_blocks;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(got[i], words[i]) << "word " << i;
    EXPECT_EQ(alg_params.we_pin, 0xA6);
    EXPECT_EQ(alg_params.oe_pin, 0xA7);
    EXPECT_EQ(alg_params.ale_pin, 0xA5);
    EXPECT_EQ(alg_params.cle_pin, 0xA4);
    EXPECT_EQ(alg_params.ce_pin, 8);
    EXPECT_EQ(alg_params.se_pin, 0xA9);
    EXPECT_EQ(alg_params.scheme_setting_name, nullptr);
    EXPECT_EQ(alg_params.sector_base, 0u);
    EXPECT_EQ(alg_params.engine_cfg, 0x20000u);
    if (kControllerLayout) {
        EXPECT_EQ(sizeof(StdNandParamsPins), 72u);
    }
}

TEST(SharedLayouts, ControllerSizesAndOffsets)
{
    EXPECT_EQ(sizeof(DEVPINS), 8u);
    EXPECT_EQ(sizeof(DEVSECTORS), 8u);
    EXPECT_EQ(sizeof(ose::LM_CONFIGURATION), 4164u);
    EXPECT_EQ(offsetof(ose::LM_CONFIGURATION, kind), 36u);
    EXPECT_EQ(offsetof(ose::LM_CONFIGURATION, text), 68u);
    EXPECT_EQ(sizeof(ose::LM_SIGNATURE), 1040u);
    EXPECT_EQ(offsetof(ose::LM_SIGNATURE, text), 40u);
    EXPECT_EQ(offsetof(ImagePageInfo, offset_hi) - offsetof(ImagePageInfo, offset_lo), 20u);
    if (!kControllerLayout)
        return;
    EXPECT_EQ(sizeof(ImagePageInfo), 48u);
    EXPECT_EQ(offsetof(ImagePageInfo, end_data_p), 4u);
    EXPECT_EQ(offsetof(ImagePageInfo, offset_lo), 8u);
    EXPECT_EQ(offsetof(ImagePageInfo, start_blk), 12u);
    EXPECT_EQ(offsetof(ImagePageInfo, num_blks), 16u);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_b0), 20u);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_h0), 22u);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_h1), 24u);
    EXPECT_EQ(offsetof(ImagePageInfo, aux_b2), 26u);
    EXPECT_EQ(offsetof(ImagePageInfo, offset_hi), 28u);
    EXPECT_EQ(offsetof(ImagePageInfo, src_type), 32u);
    EXPECT_EQ(offsetof(ImagePageInfo, stream_pos), 40u);
    EXPECT_EQ(sizeof(AlgPtrSig), 8u);
    EXPECT_EQ(offsetof(AlgPtrSig, alg_p), 4u);
    EXPECT_EQ(sizeof(AlgDestructSig), 4u);
}

TEST(LoadModuleRecords, ConfigurationRecordForTheLoader)
{
    const ose::LM_CONFIGURATION& c = lm_configuration;
    const std::string text =
        "OSE_LM_IDENTITY=0A1B2C3D\n"
        "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
        "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
        "OSE_LM_POOL_SIZE=0x8000\n"
        "OSE_LM_SUPERVISOR_MODE=YES\n"
        "OSE_LM_MAIN_NAME=0A1B2C3D\n"
        "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
        "OSE_LM_MAIN_PRIORITY=20\n";
    ASSERT_EQ(text.size(), 270u);
    std::vector<u8> head(68, 0);
    Put(head, 0, 0x2BAD4ADA, 4);
    Put(head, 4, 4096, 4);
    Put(head, 8, 270, 4);
    Put(head, 20, static_cast<u32>(reinterpret_cast<std::uintptr_t>(&lm_configuration)), 4);
    std::memcpy(&head[36], "OSE load module", 15);
    EXPECT_EQ(Bytes(&c, 68), head);
    EXPECT_EQ(std::string(c.text), text);
    for (size_t i = text.size(); i < sizeof c.text; ++i)
        ASSERT_EQ(c.text[i], '\0') << i;
}

TEST(LoadModuleRecords, IdentificationRecordForTheHostLoader)
{
    const ose::LM_SIGNATURE& s = algo_signature;
    EXPECT_STREQ(s.vendor, "Korvanta Corporation Algorithm");
    for (size_t i = std::strlen(s.vendor); i < sizeof s.vendor; ++i)
        ASSERT_EQ(s.vendor[i], '\0');
    std::string text(s.text);
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], "OS=OSE 4.3.1");
    EXPECT_EQ(lines[1].rfind("Compiler=", 0), 0u);
    EXPECT_GT(lines[1].size(), std::strlen("Compiler="));
    // "Mmm dd yyyy hh:mm:ss"
    EXPECT_EQ(lines[2].rfind("Builddate=", 0), 0u);
    EXPECT_TRUE(Shaped(lines[2].substr(10), "Aaa 99 9999 99:99:99")) << lines[2];
    EXPECT_EQ(lines[3].rfind("Signature=", 0), 0u);
    EXPECT_TRUE(Shaped(lines[3].substr(10), std::string(lines[3].size() - 10, 'x'))) << lines[3];
    for (size_t i = text.size(); i < sizeof s.text; ++i)
        ASSERT_EQ(s.text[i], '\0');
}

TEST(LoadModuleRecords, StaticProcessTableHoldsTheAlgorithmProcess)
{
    const ose::LM_PROC_ENTRY& p = lm_static_procs[0];
    EXPECT_STREQ(p.name, "lm_alg_main");
    EXPECT_EQ(p.entry, &lm_alg_main);
    EXPECT_EQ(p.stackSize, 4000u);
    EXPECT_EQ(p.priority, 13u);
    EXPECT_EQ(p.type, ose::LM_PROC_PRIORITISED);
    EXPECT_STREQ(p.block, "default");
    EXPECT_EQ(lm_static_procs[1].name, nullptr);
}

struct FlushCase {
    u32 pvr;
    u32 offset; // from a 64-byte boundary
    u32 length;
    u64 lines;
};

TEST(CacheFlush, LinesCoverTheRangeForTheCoresLineSize)
{
    alignas(64) static u8 buffer[512];
    const FlushCase cases[] = {
        {0x00500000, 0, 64, 4},   // MPC8xx: 16-byte lines
        {0x00500001, 8, 16, 2},   // straddles a line
        {0x00200000, 15, 1, 1},
        {0x00500000, 0, 0, 0},
        {0x00500000, 4, 200, 13}, // a pass of four and a rest
        {0x80810000, 0, 64, 2},   // other cores: 32-byte lines
        {0x80810000, 8, 60, 3},
        {0x00510000, 0, 33, 2},   // only 0x0050 and 0x0020 have 16-byte lines
    };
    for (const FlushCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pvr 0x" << std::hex << c.pvr << " +" << c.offset << " len " << std::dec << c.length);
        sim::ResetCpu();
        sim::Cpu().pvr = c.pvr;
        _FLUSH_CACHE(buffer + c.offset, c.length);
        EXPECT_EQ(sim::Cpu().cacheLineFlushes, c.lines);
    }
}

} // namespace
