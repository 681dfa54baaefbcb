/*
 * Builds a private folder for each test, runs nandprog there through the shell and hands back what
 * it printed and how it ended. SetUp must have filled dir before Run, Image or Path is used, since
 * their file names hang off it. Run sends both output streams to files in that folder and reads
 * them back once the command has ended, so a second Run overwrites the first one's files but not
 * its Outcome.
 */
#include "CliRig.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace clitest {

namespace {

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and reopens it, and an empty argument becomes '' and so still counts as one.
std::string Quoted(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

std::vector<std::string> Outcome::Lines() const
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestName(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void CliRig::SetUp()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nandprog-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated buffer.
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name.data();
}

void CliRig::TearDown()
{
    std::error_code ignored;
    // dir is still empty when mkdtemp failed in SetUp.
    if (!dir.empty())
        std::filesystem::remove_all(dir, ignored);
}

Outcome CliRig::Run(const std::vector<std::string>& args) const
{
    std::string cmd = "cd " + Quoted(dir) + " && ";
#ifdef NANDALG_EMULATOR
    cmd += NANDALG_EMULATOR " ";
#endif
    cmd += Quoted(std::string(NANDALG_BINARY_DIR) + "/nandprog");
    for (const std::string& a : args)
        cmd += " " + Quoted(a);
    cmd += " >" + Quoted(Path("stdout.txt")) + " 2>" + Quoted(Path("stderr.txt"));
    Outcome o;
    const int rc = std::system(cmd.c_str());
    // A shell that could not be started or did not exit normally gives -1, which no exit status
    // equals.
    o.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = ReadFile(Path("stdout.txt"));
    o.err = ReadFile(Path("stderr.txt"));
    return o;
}

std::string CliRig::Image(const std::string& name, u32 pages, u32 seed) const
{
    std::string bytes(static_cast<size_t>(pages) * kPageBytes, '\0');
    // Xorshift never leaves a zero state; the + 1 lets seed 0 start at 1.
    u32 x = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The spare bytes stay erased, as in an image without ECC: no bad-block mark in it.
        bytes[i] = i % kPageBytes < 2048 ? static_cast<char>(x >> 24) : '\xFF';
    }
    WriteFile(Path(name), bytes);
    return bytes;
}

} // namespace clitest
