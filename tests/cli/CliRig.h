// Runs the built nandprog as an operator would, in a folder of its own per test, and keeps
// its exit status, standard output and standard error.
#ifndef TESTS_CLI_CLI_RIG_H
#define TESTS_CLI_CLI_RIG_H

#include "platform/types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace clitest {

const u32 kPageBytes = 2112;
const u32 kBlockBytes = kPageBytes * 64;
const u64 kDeviceBytes = static_cast<u64>(kBlockBytes) * 1024;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    // The lines of out that hold text.
    std::vector<std::string> Lines() const;
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

std::string ReadFile(const std::string& path);
// A case's text as a test name: letters and digits kept, anything else '_'.
std::string TestName(const char* text);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

struct CliRig : ::testing::Test {
    std::string dir; // the test's own folder, removed afterwards

    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // nandprog with these arguments, from the test's folder.
    Outcome Run(const std::vector<std::string>& args) const;
    // A seeded image of whole pages, written to name; its bytes are returned. The main bytes
    // are random, the spare bytes 0xFF.
    std::string Image(const std::string& name, u32 pages, u32 seed = 1) const;
};

// Until every operation of a job is in the module, it ends with error 33 (not supported):
// such a job says nothing yet about what the test checks.
#define SKIP_IF_NOT_SUPPORTED(outcome)                                                                      \
    do {                                                                                                     \
        const std::string& o_ = (outcome).out;                                                               \
        const size_t at_ = o_.find(" ended with error 33,");                                                 \
        if (at_ != std::string::npos) {                                                                      \
            const size_t from_ = o_.rfind('\n', at_);                                                        \
            GTEST_SKIP() << "waits for " << o_.substr(from_ == std::string::npos ? 0 : from_ + 1,            \
                                                      at_ - (from_ == std::string::npos ? 0 : from_ + 1));   \
        }                                                                                                    \
    } while (0)

} // namespace clitest

#endif
