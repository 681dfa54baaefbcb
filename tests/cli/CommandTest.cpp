// The commands besides run: help, the module's identification record and the settings a
// scheme asks for; and the forms the options take.
#include "CliRig.h"
#include "platform/ose_lm.h"

#include <cstring>

namespace {

using clitest::CliRig;
using clitest::Outcome;

using CommandTest = CliRig;

TEST_F(CommandTest, HelpListsTheCommandsAndEndsWithStatusZero)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 0) << args[0] << o.err;
        EXPECT_EQ(o.err, "");
        for (const char* text : {"\n  run ", "\n  settings ", "\n  schemes ", "--version", "exit status: 0 "})
            EXPECT_TRUE(o.Has(text)) << args[0] << ": " << text << "\n" << o.out;
    }
}

// Every option with its value, the defaults, each FPGA version with what it means and each
// fault's form; the help stands before everything else on the line, so nothing runs.
TEST_F(CommandTest, RunHelpGivesEveryOptionDefaultFpgaAndFault)
{
    const Outcome help = Run({"run", "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    for (const char* text :
         {"  --image FILE ", "  --no-oob ", "  --set NAME=VALUE ", "  --set-text NAME=TEXT ", "  --sockets LIST ",
          "  --ops LIST ", "  --bad S:B[,B...] ", "  --fault SPEC ", "  --fpga VER[:REV] ", "  --stream ",
          "  --chips DIR ", "  --dump DIR ", "  --read-out FILE ", "  --report FILE ", "  -h, --help ",
          "(default erase,blank-check,program,verify)", "(default 0xF117:1)", "(default 1234)",
          "0x0008-0x0FFF   standard FPGA", "0xF019 ", "0xF110, 0xF111  page engine from revision 3", "0xF116 ",
          "0xF112          Translane engine from revision 2", "0xF117          Translane engine",
          "S:program-fail:BLOCK:PAGE\n", "S:erase-fail:BLOCK\n", "S:bitflip:BLOCK:PAGE:BYTE:BIT\n", "S:missing\n",
          "S:wrong-id\n", "--opt=VALUE", "exit status: 0 "})
        EXPECT_TRUE(help.Has(text)) << text << "\n" << help.out;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"run", "-h"}, {"help", "run"}, {"run", "--image", "absent.bin", "--help"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, help.out) << args.back();
    }

    const Outcome settings = Run({"settings", "--help"});
    EXPECT_EQ(settings.status, 0) << settings.err;
    for (const char* text : {"  --set NAME=VALUE ", "  --set-text NAME=TEXT ", "  --fpga VER[:REV] ", "0xF117 "})
        EXPECT_TRUE(settings.Has(text)) << text << "\n" << settings.out;
    EXPECT_FALSE(settings.Has("--image")) << settings.out;
}

TEST_F(CommandTest, VersionPrintsTheModulesIdentificationRecord)
{
    const ose::LM_SIGNATURE& sig = algo_signature;
    const std::string record = std::string(sig.vendor, strnlen(sig.vendor, sizeof sig.vendor)) + "\n" +
                               std::string(sig.text, strnlen(sig.text, sizeof sig.text)) + "\n";
    for (const char* option : {"--version", "-V"}) {
        const Outcome o = Run({option});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, record) << option;
        EXPECT_TRUE(o.Has("Korvanta Corporation Algorithm\n")) << o.out;
        EXPECT_TRUE(o.Has("\nBuilddate=")) << o.out;
        EXPECT_TRUE(o.Has("\nSignature=")) << o.out;
    }
}

TEST_F(CommandTest, OptionValuesAfterAnEqualsSignAndSocketsWithCommas)
{
    Image("img.bin", 64);
    const Outcome o = Run({"run", "--image=img.bin", "--set=Bad block handling type=1", "--sockets=1,3", "--ops=program",
                           "--fault=3:missing"});
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_TRUE(o.Has("socket 1: PASS\nsocket 3: FAIL in PowerUp, id-check")) << o.out;
    EXPECT_FALSE(o.Has("socket 2:")) << o.out;
    EXPECT_FALSE(o.Has("socket 4:")) << o.out;
}

// The value of the row that names the setting, or "" when no row does.
std::string SettingRow(const Outcome& o, const std::string& name)
{
    for (const std::string& line : o.Lines()) {
        if (line.rfind("  " + name + "  ", 0) != 0)
            continue;
        const size_t value = line.find_first_not_of(' ', name.size() + 2);
        return value == std::string::npos ? "" : line.substr(value);
    }
    return "";
}

TEST_F(CommandTest, SettingsListWhatTheModuleAndTheSchemeAskForWithTheirValues)
{
    const Outcome o = Run({"settings", "--set", "Bad block handling type=1", "--set", "Verify Level=0x64", "--set",
                           "Verfy Level=3", "--set-text", "Note=abc"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.Has("settings asked for with Bad block handling type=1 (Skip Bad Blocks), in the order first asked:\n"))
        << o.out;
    EXPECT_EQ(SettingRow(o, "Bad block handling type"), "1") << o.out;
    EXPECT_EQ(SettingRow(o, "Verify Level"), "100") << o.out;
    // Asked by the algorithm at initialisation and at power down.
    EXPECT_EQ(SettingRow(o, "Check BB Marker In DataFile"), "not set: the module's default") << o.out;
    EXPECT_EQ(SettingRow(o, "Debug Messages in Eventlog"), "not set: the module's default") << o.out;
    EXPECT_TRUE(o.Has("setting \"Verfy Level\": never asked for\nsetting \"Note\": never asked for\n")) << o.out;
    EXPECT_FALSE(o.Has("stopped")) << o.out;
}

// A setting the scheme cannot do without is marked, and what the module asks after it is
// still heard; where the module stops for another reason, that is said.
TEST_F(CommandTest, SettingsMarkWhatTheSchemeRequires)
{
    const Outcome o = Run({"settings", "--set", "Bad block handling type=115"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(SettingRow(o, "QMP Max Partitions"), "not set: required") << o.out;
    EXPECT_TRUE(o.Has("the module stopped asking here: Initialize ended with error 553: Image Error: Number of "
                      "Partitions set to 0.\n"))
        << o.out;
}

} // namespace
