// Saving and loading a chip: the raw dump of its array, and a small text file with everything
// else that is not volatile (factory bad blocks, faults and their progress, ID, program counts).
#include "nand/ChipArray.h"
#include "nand/NandChip.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace sim {

using namespace nand;

namespace {

const char* const kStateMagic = "nand-chip-state";
// ParseState accepts exactly this number, so a change to the entries' fields or their order needs
// a new one.
const int kStateVersion = 1;

// Closes the file on the way out of a scope, including when a ChipError is thrown. The constructor
// does not report a failed open, so users test f before the first read or write.
struct File {
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File()
    {
        if (f)
            std::fclose(f);
    }
    std::FILE* f;
};

// These four tables are indexed by the enums' numeric values when saving and searched by word when
// loading, so their order must follow the enums. The words themselves are the file format:
// renaming one makes older files unreadable.
const char* const kOpNames[] = {"read", "program", "erase", "reset"};
const char* const kKindNames[] = {"program-fail", "erase-fail", "stuck-busy", "read-bit-flips"};
const char* const kEffectNames[] = {"not-done", "partly-done", "extra-zeros"};
const char* const kEraseNames[] = {"clears-mark", "fails", "keeps-mark"};

// Gives the word's position, which the callers cast back to the enum, or -1 if the table lacks it.
// The table's length comes from its type, so a longer table needs no change here.
template <size_t N>
int NameIndex(const char* const (&names)[N], const std::string& word)
{
    for (size_t i = 0; i < N; i++)
        if (word == names[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Holds a parsed state file apart from the chip, so that a bad line found halfway leaves the chip
// as it was. The initial values stand for entries the file does not have; an ID left empty is
// replaced by the chip's current one.
struct NandChip::StateFile {
    bool present = true;
    bool wpStuckLow = false;
    u32 partialProgramLimit = 4;
    std::vector<u8> id;
    std::vector<FactoryMark> factory;
    std::vector<FaultRule> faults;
    std::vector<TimingOverride> timing;
    // Consecutive rows that share one nonzero program count. Rows in no run have a count of 0.
    struct Run {
        u32 row, length;
        u8 count;
    };
    std::vector<Run> counts;
};

// --- Contents ----------------------------------------------------------------------------------

void NandChip::SaveContents(const std::string& path) const
{
    File out(path, "wb");
    if (!out.f)
        throw ChipError("cannot create " + path);
    // Scratch space for blocks without memory, whose erased look has to be built; allocated blocks
    // are written straight from the array.
    std::vector<u8> image(kBlockBytes);
    for (u32 b = 0; b < kBlocks; b++) {
        const ChipArray::Block* blk = m_array->Find(b);
        const u8* data = blk ? blk->data : image.data();
        if (!blk)
            ErasedImage(b, image.data());
        if (std::fwrite(data, 1, kBlockBytes, out.f) != kBlockBytes)
            throw ChipError("cannot write " + path);
    }
    // Buffered data may fail to reach the disk as late as here. File's destructor ignores what
    // fclose returns, so without this flush a full disk would go unnoticed.
    if (std::fflush(out.f) != 0)
        throw ChipError("cannot write " + path);
}

// Blocks that read as erased (with their factory marks) take no memory after loading. A page
// that holds anything else counts as programmed once, unless a state file says otherwise.
void NandChip::LoadContents(const std::string& path) { m_array = ReadContents(path, m_factory); }

// Builds a separate array and leaves the chip's own alone, so a short or long file changes
// nothing. The marks are a parameter because Load compares against those of the state file, which
// the chip does not have yet at that point.
std::unique_ptr<ChipArray> NandChip::ReadContents(const std::string& path, const std::vector<FactoryMark>& marks) const
{
    File in(path, "rb");
    if (!in.f)
        throw ChipError("cannot open " + path);
    std::unique_ptr<ChipArray> loaded(new ChipArray);
    std::vector<u8> data(kBlockBytes);
    std::vector<u8> erased(kBlockBytes);
    for (u32 b = 0; b < kBlocks; b++) {
        if (std::fread(data.data(), 1, kBlockBytes, in.f) != kBlockBytes)
            throw ChipError(path + " is shorter than a whole chip (" + std::to_string(kDeviceBytes) + " bytes)");
        ErasedBlock(marks, b, erased.data());
        if (std::memcmp(data.data(), erased.data(), kBlockBytes) == 0)
            continue;
        // Allocate leaves the data uninitialised, so the copy must cover the whole block. The
        // comparison per page then yields 0 or 1 as the page's program count.
        ChipArray::Block& blk = loaded->Allocate(b);
        std::memcpy(blk.data, data.data(), kBlockBytes);
        for (u32 p = 0; p < kPagesPerBlock; p++)
            blk.programCounts[p] =
                std::memcmp(data.data() + p * kPageBytes, erased.data() + p * kPageBytes, kPageBytes) != 0;
    }
    // One more readable byte means the file is too long; the loop above has already used up
    // exactly a chip's worth.
    if (std::fgetc(in.f) != EOF)
        throw ChipError(path + " is longer than a whole chip (" + std::to_string(kDeviceBytes) + " bytes)");
    return loaded;
}

// --- State -------------------------------------------------------------------------------------

void NandChip::SaveState(const std::string& path) const
{
    // The text is complete in memory before the file is opened, since opening with "wb" empties an
    // existing file.
    std::ostringstream s;
    s << kStateMagic << " " << kStateVersion << "\n";
    s << "present " << (m_present ? 1 : 0) << "\n";
    s << "wp-stuck-low " << (m_wpStuckLow ? 1 : 0) << "\n";
    s << "partial-program-limit " << m_partialProgramLimit << "\n";
    s << "id";
    // The cast matters: a u8 sent to the stream directly would come out as a character, not as a
    // number.
    for (u8 b : m_id)
        s << " " << static_cast<unsigned>(b);
    s << "\n";
    for (const FactoryMark& m : m_factory)
        s << "factory " << m.block << " " << static_cast<unsigned>(m.pageMask) << " "
          << static_cast<unsigned>(m.value) << " " << kEraseNames[static_cast<int>(m.erase)] << " "
          << (m.cleared ? 1 : 0) << "\n";
    // The fields must stay in the order in which ParseState reads them. The last two are the
    // rule's progress, so a rule that has used up its firings stays used up after loading.
    for (const FaultRule& r : m_faults)
        s << "fault " << kKindNames[static_cast<int>(r.kind)] << " " << kOpNames[static_cast<int>(r.op)] << " "
          << r.block << " " << r.page << " " << r.nth << " " << r.times << " "
          << kEffectNames[static_cast<int>(r.effect)] << " " << r.bits << " " << (r.transient ? 1 : 0) << " "
          << r.seed << " " << r.column << " " << r.span << " " << r.matched << " " << r.fired << "\n";
    for (const TimingOverride& t : m_timingOverrides)
        s << "timing " << kOpNames[static_cast<int>(t.op)] << " " << t.block << " " << t.page << " " << t.ns << "\n";
    // Program counts as runs of equal counts over consecutive rows: a chip programmed once
    // throughout is one line.
    u32 runRow = 0, runLength = 0;
    u8 runCount = 0;
    // The loop goes one step past the last row with a count of 0, which closes a run reaching the
    // chip's end. Counts 1, 1, 1, 0, 2 on rows 0 to 4 with zeros after give "counts 0 3 1" and
    // "counts 4 1 2"; runs of 0 are not written.
    for (u32 row = 0; row <= kPages; row++) {
        u8 c = row < kPages ? ProgramCount(row) : 0;
        if (runLength && c == runCount) {
            runLength++;
            continue;
        }
        if (runLength && runCount)
            s << "counts " << runRow << " " << runLength << " " << static_cast<unsigned>(runCount) << "\n";
        runRow = row;
        runLength = 1;
        runCount = c;
    }
    // Lets ParseState tell a complete file from one that was cut off between two lines.
    s << "end\n";

    File out(path, "wb");
    const std::string text = s.str();
    if (!out.f || std::fwrite(text.data(), 1, text.size(), out.f) != text.size() || std::fflush(out.f) != 0)
        throw ChipError("cannot write " + path);
}

namespace {

// Reads one line field by field, and turns a missing, malformed or surplus field into a ChipError
// naming the file and line. It keeps a reference to the path, which must outlive it.
struct Parser {
    std::istringstream line;
    const std::string& path;
    int lineNo;
    Parser(const std::string& text, const std::string& p, int n) : line(text), path(p), lineNo(n) {}

    [[noreturn]] void Fail(const std::string& why) const
    {
        throw ChipError(path + " line " + std::to_string(lineNo) + ": " + why);
    }
    std::string Word()
    {
        std::string w;
        if (!(line >> w))
            Fail("missing field");
        return w;
    }
    long long Number(long long lo, long long hi)
    {
        std::string w = Word();
        char* end = nullptr;
        long long v = std::strtoll(w.c_str(), &end, 10);
        // The whole word must be a decimal number, so "12x" is refused, and both bounds are
        // allowed values.
        if (w.empty() || *end != '\0' || v < lo || v > hi)
            Fail("\"" + w + "\" is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    template <size_t N>
    int Name(const char* const (&names)[N])
    {
        std::string w = Word();
        int i = NameIndex(names, w);
        if (i < 0)
            Fail("unknown value \"" + w + "\"");
        return i;
    }
    void End()
    {
        std::string extra;
        if (line >> extra)
            Fail("unexpected \"" + extra + "\"");
    }
};

} // namespace

// Parsing finishes before the chip is touched, so an exception leaves the chip unchanged. The
// array's data stays, but its program counts are replaced by the file's.
void NandChip::LoadState(const std::string& path)
{
    StateFile st;
    ParseState(path, st);
    ApplyState(st);
}

void NandChip::ParseState(const std::string& path, StateFile& st) const
{
    File in(path, "rb");
    if (!in.f)
        throw ChipError("cannot open " + path);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), in.f)) > 0)
        text.append(chunk, n);

    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    bool ended = false;
    const long long u32Max = 0xFFFFFFFFll;
    while (!ended && std::getline(lines, raw)) {
        lineNo++;
        Parser p(raw, path, lineNo);
        std::string key;
        if (!(p.line >> key))
            continue;
        if (lineNo == 1) {
            if (key != kStateMagic)
                p.Fail("not a chip state file");
            if (p.Number(0, 1000) != kStateVersion)
                p.Fail("unsupported version");
        } else if (key == "present") {
            st.present = p.Number(0, 1) != 0;
        } else if (key == "wp-stuck-low") {
            st.wpStuckLow = p.Number(0, 1) != 0;
        } else if (key == "partial-program-limit") {
            st.partialProgramLimit = static_cast<u32>(p.Number(0, 255));
        } else if (key == "id") {
            std::string w;
            while (p.line >> w) {
                // A parser of its own for each byte gives it the same range check and error
                // message as other numbers.
                Parser q(w, path, lineNo);
                st.id.push_back(static_cast<u8>(q.Number(0, 255)));
            }
            if (st.id.empty() || st.id.size() > kMaxIdBytes)
                p.Fail("an ID has 1 to " + std::to_string(kMaxIdBytes) + " bytes");
        } else if (key == "factory") {
            FactoryMark m;
            m.block = static_cast<u32>(p.Number(0, kBlocks - 1));
            m.pageMask = static_cast<u8>(p.Number(0, 255));
            m.value = static_cast<u8>(p.Number(0, 255));
            m.erase = static_cast<FactoryErase_E>(p.Name(kEraseNames));
            m.cleared = p.Number(0, 1) != 0;
            st.factory.push_back(m);
        } else if (key == "fault") {
            FaultRule r;
            r.kind = static_cast<FaultKind_E>(p.Name(kKindNames));
            r.op = static_cast<ChipOp_E>(p.Name(kOpNames));
            // For faults and timings, -1 stands for any block or any page.
            r.block = static_cast<s32>(p.Number(-1, kBlocks - 1));
            r.page = static_cast<s32>(p.Number(-1, kPagesPerBlock - 1));
            r.nth = static_cast<u32>(p.Number(0, u32Max));
            r.times = static_cast<u32>(p.Number(0, u32Max));
            r.effect = static_cast<FaultEffect_E>(p.Name(kEffectNames));
            r.bits = static_cast<u32>(p.Number(0, u32Max));
            r.transient = p.Number(0, 1) != 0;
            r.seed = static_cast<u32>(p.Number(0, u32Max));
            r.column = static_cast<u32>(p.Number(0, kPageBytes - 1));
            r.span = static_cast<u32>(p.Number(0, kPageBytes));
            r.matched = static_cast<u32>(p.Number(0, u32Max));
            r.fired = static_cast<u32>(p.Number(0, u32Max));
            st.faults.push_back(r);
        } else if (key == "timing") {
            TimingOverride t;
            t.op = static_cast<ChipOp_E>(p.Name(kOpNames));
            t.block = static_cast<s32>(p.Number(-1, kBlocks - 1));
            t.page = static_cast<s32>(p.Number(-1, kPagesPerBlock - 1));
            t.ns = static_cast<u64>(p.Number(0, 0x7FFFFFFFFFFFFFFFll));
            st.timing.push_back(t);
        } else if (key == "counts") {
            StateFile::Run r;
            r.row = static_cast<u32>(p.Number(0, kPages - 1));
            // The upper bound depends on the row just read, so that a run cannot leave the chip:
            // from the second last row, at most 2.
            r.length = static_cast<u32>(p.Number(1, kPages - r.row));
            r.count = static_cast<u8>(p.Number(1, 255));
            st.counts.push_back(r);
        } else if (key == "end") {
            ended = true;
        } else {
            p.Fail("unknown entry \"" + key + "\"");
        }
        // Reached by every kind of entry, so surplus words on a line are an error.
        p.End();
    }
    if (lineNo == 0)
        throw ChipError(path + " is empty");
    if (!ended)
        throw ChipError(path + " is cut short (no end line)");
    if (st.id.empty())
        st.id = m_id;
}

// Overwrites the chip's settings with the parsed ones and cannot reject them; checking is
// ParseState's job. An operation still running is dropped by ClearVolatile without its effect on
// the array.
void NandChip::ApplyState(const StateFile& st)
{
    const Refresh refresh(*this);
    const bool was = m_present;
    m_present = st.present;
    if (m_socket && was != m_present)
        m_socket->ChipPresenceChanged();
    m_wpStuckLow = st.wpStuckLow;
    m_partialProgramLimit = st.partialProgramLimit;
    m_id = st.id;
    m_factory = st.factory;
    m_faults = st.faults;
    m_timingOverrides = st.timing;
    ClearVolatile();
    // The file lists nonzero counts only, so the old ones must go first or they would survive in
    // rows it leaves out.
    for (u32 b = 0; b < kBlocks; b++)
        if (ChipArray::Block* blk = m_array->Find(b))
            std::memset(blk->programCounts, 0, sizeof(blk->programCounts));
    for (const StateFile::Run& r : st.counts) {
        for (u32 row = r.row; row < r.row + r.length; row++) {
            // Called for its side effect of giving the block memory. A page programmed with
            // nothing but 0xFF looks erased, so its block may have none after loading, yet its
            // count still needs a place.
            PageForWrite(row);
            m_array->Find(row / kPagesPerBlock)->programCounts[row % kPagesPerBlock] = r.count;
        }
    }
}

void NandChip::Save(const std::string& contentsPath, const std::string& statePath) const
{
    SaveContents(contentsPath);
    SaveState(statePath);
}

// Nothing changes unless both files load: the contents are compared with the state's factory
// marks, so that blocks holding nothing but their marks stay without memory.
void NandChip::Load(const std::string& contentsPath, const std::string& statePath)
{
    StateFile st;
    // The state has to come first, as its marks decide which blocks read as erased. The new array
    // must be in place before ApplyState, which writes the counts into it.
    ParseState(statePath, st);
    std::unique_ptr<ChipArray> loaded = ReadContents(contentsPath, st.factory);
    m_array = std::move(loaded);
    ApplyState(st);
}

} // namespace sim
