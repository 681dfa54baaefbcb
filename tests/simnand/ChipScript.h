// A compact notation for chip cycle sequences in tests, so that a protocol case is one line:
//   Cxx  command cycle        Axx  address cycle      Wxx  data-in cycle
//   R    data-out cycle, any  Rxx  data-out cycle, expecting xx
//   P<row>,<col>  the four address cycles of a page address (decimal)
//   E<row>        the two row cycles of an erase (decimal)
//   T<ns>         advance virtual time      B / Y  expect R/B busy / ready
#ifndef TESTS_SIMNAND_CHIP_SCRIPT_H
#define TESTS_SIMNAND_CHIP_SCRIPT_H

#include "core/VirtualClock.h"
#include "nand/NandChip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace chiptest {

inline u32 Row(u32 block, u32 page) { return block * sim::nand::kPagesPerBlock + page; }

// Runs the script; a failed expectation names the step.
inline void RunScript(sim::NandChip& chip, const std::string& script)
{
    std::istringstream in(script);
    std::string tok;
    int step = 0;
    while (in >> tok) {
        step++;
        SCOPED_TRACE("step " + std::to_string(step) + " \"" + tok + "\" of \"" + script + "\"");
        char op = tok[0];
        std::string arg = tok.substr(1);
        unsigned long v = arg.empty() ? 0 : std::strtoul(arg.c_str(), nullptr, op == 'P' || op == 'E' || op == 'T' ? 10 : 16);
        switch (op) {
        case 'C':
            chip.CommandCycle(static_cast<u8>(v));
            break;
        case 'A':
            chip.AddressCycle(static_cast<u8>(v));
            break;
        case 'W':
            chip.DataInCycle(static_cast<u8>(v));
            break;
        case 'R': {
            u8 got = chip.DataOutCycle();
            if (!arg.empty()) {
                EXPECT_EQ(static_cast<unsigned>(got), v);
            }
            break;
        }
        case 'P': {
            u32 row = static_cast<u32>(v);
            u32 col = static_cast<u32>(std::strtoul(arg.substr(arg.find(',') + 1).c_str(), nullptr, 10));
            chip.AddressCycle(static_cast<u8>(col));
            chip.AddressCycle(static_cast<u8>(col >> 8));
            chip.AddressCycle(static_cast<u8>(row));
            chip.AddressCycle(static_cast<u8>(row >> 8));
            break;
        }
        case 'E':
            chip.AddressCycle(static_cast<u8>(v));
            chip.AddressCycle(static_cast<u8>(v >> 8));
            break;
        case 'T':
            sim::AdvanceNs(v);
            break;
        case 'B':
            EXPECT_FALSE(chip.ReadyLine());
            break;
        case 'Y':
            EXPECT_TRUE(chip.ReadyLine());
            break;
        default:
            ADD_FAILURE() << "bad script token " << tok;
        }
    }
}

// A case's description as a test name.
inline std::string CaseName(const char* text)
{
    std::string s;
    bool gap = false;
    for (const char* p = text; *p; p++) {
        char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            if (gap && !s.empty())
                s += '_';
            s += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return s;
}

inline std::string Violations(const sim::NandChip& chip)
{
    std::string s;
    for (const sim::ChipViolation& v : chip.Violations())
        s += v.text + "; ";
    return s;
}

} // namespace chiptest

#endif
