// What the program says of each socket and job: the failure line (step, operation, address
// and the module's own line), the settings the module never asked for, and the JSON report.
#include "CliRig.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using clitest::CliRig;
using clitest::Outcome;
using Json = nlohmann::json;

const std::string kSkip = "Bad block handling type=1";
const std::string kNone = "Bad block handling type=0";

std::string BadBlocks(u32 first, u32 count)
{
    std::string list;
    for (u32 b = first; b < first + count; ++b)
        list += (list.empty() ? "" : ",") + std::to_string(b);
    return list;
}

// Failures that used to read alike: each says where it came and the module's reason.
struct FailureLine {
    const char* what;
    std::vector<std::string> args;
    const char* line;
};

const FailureLine kFailureLines[] = {
    {"bad block 0 at power up", {"--set", kSkip, "--sockets", "12", "--bad", "2:0", "--ops", "program"},
     "socket 2: FAIL in PowerUp, read with no address; the module: Block 0 is bad on Skt2\n"},
    {"too many bad blocks", {"--set", kSkip, "--sockets", "12", "--bad", "2:" + BadBlocks(1, 21), "--ops", "program"},
     "socket 2: FAIL in PowerUp, read with no address; the module: To many bad blocks on Skt2, need:22 blocks\n"},
    {"marks changed at power down", {"--set", kNone, "--sockets", "13", "--bad", "3:900", "--ops", "erase"},
     "socket 3: FAIL in PowerDown, read with no address; the module: Inconsistent Bad Block Info: Block 900 was 0x2, "
     "now it's 0x0\n"},
    {"program status", {"--set", kSkip, "--sockets", "12", "--fault", "2:program-fail:0:9", "--ops", "program"},
     "socket 2: FAIL in Program, program at logical block 0 page 9\n"},
};

struct FailureLineTest : CliRig, ::testing::WithParamInterface<FailureLine> {};

TEST_P(FailureLineTest, SaysTheStepOperationAddressAndReason)
{
    Image("img.bin", 64);
    std::vector<std::string> args = {"run", "--image", "img.bin"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Outcome o = Run(args);
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_TRUE(o.Has(std::string("socket 1: PASS\n") + GetParam().line)) << o.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureLineTest, ::testing::ValuesIn(kFailureLines),
                         [](const ::testing::TestParamInfo<FailureLine>& info) {
                             return clitest::TestName(info.param.what);
                         });

// CRC-32 as zip computes it, bit by bit.
u32 Crc32(const std::string& bytes)
{
    u32 crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string Hex(u32 v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

using ReportTest = CliRig;

TEST_F(ReportTest, HoldsImageSchemeSettingsFpgaSocketsAndStepTimes)
{
    const std::string image = Image("img.bin", 64, 3);
    const Outcome o = Run({"run", "--image", "img.bin", "--set", kSkip, "--set", "Verify Level=100", "--set",
                           "Verfy Level=2", "--set-text", "Note=abc", "--fpga", "0xF116:2", "--bad", "1:3,7", "--bad",
                           "2:0", "--fault", "4:program-fail:0:5", "--ops", "erase,program,verify", "--report",
                           "job.json"});
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    // The settings that had no effect are named on the console as well.
    EXPECT_TRUE(o.Has("setting \"Verfy Level\": the module never asked for it, so it had no effect")) << o.out;
    EXPECT_TRUE(o.Has("setting \"Note\": the module never asked for it")) << o.out;
    EXPECT_FALSE(o.Has("setting \"Verify Level\"")) << o.out;

    const Json r = Json::parse(clitest::ReadFile(Path("job.json")));
    EXPECT_EQ(r["image"], Json({{"name", "img.bin"},
                                {"size", image.size()},
                                {"crc32", Hex(Crc32(image))},
                                {"spareBytes", "in the image"}}));
    EXPECT_EQ(r["scheme"], Json({{"id", 1}, {"name", "Skip Bad Blocks"}}));
    EXPECT_EQ(r["settings"], Json({{"Bad block handling type", 1}, {"Verify Level", 100}, {"Verfy Level", 2}}));
    EXPECT_EQ(r["textSettings"], Json({{"Note", "abc"}}));
    EXPECT_EQ(r["settingsNeverAsked"], Json({"Verfy Level", "Note"}));
    EXPECT_EQ(r["fpga"], Json({{"version", "0xF116"}, {"revision", 2}}));
    EXPECT_EQ(r["operations"], Json({"erase", "program", "verify"}));
    EXPECT_EQ(r["status"], 1);
    EXPECT_TRUE(r["error"].is_null());
    EXPECT_TRUE(r["readOut"].is_null());

    const Json& sockets = r["sockets"];
    ASSERT_EQ(sockets.size(), 4u) << r.dump(2);
    const char* const results[] = {"PASS", "FAIL", "PASS", "FAIL"};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(sockets[s]["socket"], s + 1);
        EXPECT_EQ(sockets[s]["result"], results[s]) << s + 1;
        EXPECT_EQ(sockets[s]["badBlocksAfter"], sockets[s]["badBlocks"]) << s + 1;
    }
    EXPECT_TRUE(sockets[0]["failure"].is_null());
    EXPECT_EQ(sockets[0]["badBlocks"], Json({3, 7}));
    EXPECT_EQ(sockets[1]["badBlocks"], Json({0}));
    EXPECT_EQ(sockets[2]["badBlocks"], Json::array());
    EXPECT_EQ(sockets[1]["failure"], Json({{"step", "PowerUp"},
                                           {"operation", "read"},
                                           {"operationCode", 6},
                                           {"address", {{"word", "0x00000000"}, {"names", "none"}, {"text", "no address"}}},
                                           {"data", "0x0001"},
                                           {"reason", "Block 0 is bad on Skt2"}}));
    const Json& program = sockets[3]["failure"];
    EXPECT_EQ(program["step"], "Program");
    EXPECT_EQ(program["operation"], "program");
    EXPECT_EQ(program["operationCode"], 3);
    EXPECT_EQ(program["address"], Json({{"word", "0x00000005"},
                                        {"names", "logical block"},
                                        {"block", 0},
                                        {"page", 5},
                                        {"text", "logical block 0 page 5"}}));
    EXPECT_TRUE(program["reason"].is_null());

    std::vector<std::string> names;
    for (const Json& step : r["steps"]) {
        names.push_back(step["name"]);
        EXPECT_TRUE(step["run"].get<bool>()) << step;
        EXPECT_GE(step["virtualTimeNs"].get<u64>(), step["datasheetMinimumNs"].get<u64>()) << step;
        if (step["name"] != "Initialize") {
            EXPECT_GT(step["datasheetMinimumNs"].get<u64>(), 0u) << step;
        }
        // On the engine path the engine moves the pages of program and verify.
        const bool engine = step["name"] == "Program" || step["name"] == "Verify";
        EXPECT_EQ(step["processorDriven"].get<bool>(), !engine && step["name"] != "Initialize") << step;
    }
    EXPECT_EQ(names, std::vector<std::string>({"Initialize", "PowerUp", "Erase", "Program", "Verify", "PowerDown"}));
}

// A job the module ended: where and why, and sockets that did not finish. Initialisation
// stopped early, so no setting is said to be unasked.
TEST_F(ReportTest, SaysWhereAndWhyTheModuleEndedTheJob)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image", "img.bin", "--sockets", "2", "--set", "Verfy Level=2", "--report", "job.json"});
    EXPECT_EQ(o.status, 2) << o.out << o.err;
    EXPECT_FALSE(o.Has("never asked")) << o.out;
    const Json r = Json::parse(clitest::ReadFile(Path("job.json")));
    EXPECT_EQ(r["status"], 2);
    const Json& e = r["error"];
    EXPECT_EQ(e["step"], "Initialize");
    EXPECT_EQ(e["code"], 553);
    EXPECT_EQ(e["message"], "Missing parameter: Bad block handling type");
    EXPECT_TRUE(e["line"].get<int>() > 0 && !e["file"].get<std::string>().empty()) << e;
    EXPECT_TRUE(r["scheme"].is_null());
    EXPECT_EQ(r["settingsNeverAsked"], Json::array());
    ASSERT_EQ(r["sockets"].size(), 1u);
    EXPECT_EQ(r["sockets"][0]["socket"], 2);
    EXPECT_EQ(r["sockets"][0]["result"], "NOT FINISHED");
    EXPECT_EQ(r["sockets"][0]["failure"], Json({{"step", "Initialize"}}));
    ASSERT_EQ(r["steps"].size(), 1u);
    EXPECT_TRUE(r["steps"][0]["result"].is_null());
}

} // namespace
