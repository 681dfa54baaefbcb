/*
 * Provides a bad-block scheme that logs the calls it receives and gives back answers chosen by the
 * test. The script and the log are shared by the whole file instead of living in the scheme
 * object, so a test reaches them through Script() and Calls() without holding the scheme. The
 * scheme reads the script at each call, so a change made after initialisation still counts. Some
 * methods pass the call on to the skip scheme, others answer from the script alone, and the style,
 * mark, page and table queries leave no log entry. Reset() has to run between scenarios, or
 * answers and entries carry over.
 */
#include "RecordingScheme.h"

#include "BBSchemeRegister.h"

#include <cstdio>

namespace powertest {

namespace {
SchemeScript g_script;
std::vector<SchemeCall> g_calls;

// For calls logged without arguments: mask and block stay 0 and the table stays empty.
void Record(const std::string& name) { g_calls.push_back(SchemeCall{name, 0, 0, {}}); }
} // namespace

SchemeScript& Script() { return g_script; }
std::vector<SchemeCall>& Calls() { return g_calls; }

// Puts back the default answers, such as 2 for the blocks to mark, and drops the test's callbacks.
// Pointers handed out earlier into the script's vectors are invalid afterwards.
void Reset()
{
    g_script = SchemeScript();
    g_calls.clear();
}

std::string CallText()
{
    std::string out;
    for (const SchemeCall& c : g_calls) {
        out += c.name;
        if (c.name == "ReportBadBlock") {
            // Large enough for the longest text: a 16-bit mask and a 32-bit block give " 0xFFFF
            // 4294967295", 18 characters and the terminator.
            char args[32];
            std::snprintf(args, sizeof args, " 0x%X %u", c.mask, c.block);
            out += args;
        }
        out += '\n';
    }
    return out;
}

class RecordingScheme : public BBMgr_Skip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) RecordingScheme(BB_SCHEME_ARGS(params), 0);
    }

    RecordingScheme(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) {}

    void NewDevicesNotify() override
    {
        // Logged before the skip scheme runs, so the entry is there even if that call raises an
        // error.
        Record("NewDevicesNotify");
        BBMgr_Skip::NewDevicesNotify();
    }
    int ReportBadBlock(u16 dutMask, u32 block) override
    {
        g_calls.push_back(SchemeCall{"ReportBadBlock", dutMask, block, {}});
        // The skip scheme still learns of the block, but its own answer is dropped: a scripted 1
        // makes the caller see a refusal although the block was taken in.
        BBMgr_Skip::ReportBadBlock(dutMask, block);
        return g_script.reportBadBlockAnswer;
    }
    int ReportBackBadBlock(u8* bbInfo) override
    {
        // Copies the table, one byte per device block, so the entry keeps what was handed over
        // even if the caller changes its array later.
        g_calls.push_back(SchemeCall{"ReportBackBadBlock", 0, 0, std::vector<u8>(bbInfo, bbInfo + m_dev_blocks)});
        return 0;
    }
    void PostBadBlockInfo() override
    {
        Record("PostBadBlockInfo");
        BBMgr_Skip::PostBadBlockInfo();
    }
    bool BadBlocksReadNotify() override
    {
        Record("BadBlocksReadNotify");
        return BBMgr_Skip::BadBlocksReadNotify();
    }
    // The lists point straight into the script's vectors, so nothing is allocated and the clean-up
    // call only has to be logged. The vectors must stay unchanged while the caller uses them. With
    // blocks 40 and 41 scripted for DUT 1, counts[1] is 2 and the other DUTs get 0 and a null
    // list.
    int GetBlocksToMarkBad(int* counts, u32** lists, u8* /*markPage*/, int* pages) override
    {
        Record("GetBlocksToMarkBad");
        for (int d = 0; d < BB_MAX_DUTS; ++d) {
            counts[d] = static_cast<int>(g_script.markBad[d].size());
            lists[d] = g_script.markBad[d].empty() ? nullptr : g_script.markBad[d].data();
        }
        *pages = g_script.markPages;
        return g_script.markBadResult;
    }
    void CleanUpGetBlocksToMarkBad(int*, u32**) override { Record("CleanUpGetBlocksToMarkBad"); }
    // Also true for the scripted contradiction in which the scheme claims a mark and
    // GetSpecialBBmark() then returns null.
    bool HasSpecialBBmark() override { return !g_script.specialMark.empty() || g_script.specialMarkNull; }
    u16* GetSpecialBBmark() override { return g_script.specialMarkNull ? nullptr : g_script.specialMark.data(); }
    int BB_QueryStyle() override { return g_script.style; }
    int BB_InitialHandleBBMark() override
    {
        Record("BB_InitialHandleBBMark");
        return 1;
    }
    // Without a callback the page and both buffers stay as the caller passed them, and the answer
    // is still true.
    bool BB_MarkQueryPage(int j, int block, int& page, u16* compareData, u16* compareMask) override
    {
        if (g_script.checkQuery)
            g_script.checkQuery(j, block, page, compareData, compareMask);
        return true;
    }
    u16 BB_MarkAnalyzePageResult(int j, int block, u16* result) override
    {
        return g_script.checkAnalyze ? g_script.checkAnalyze(j, block, result) : 0xFF00;
    }
    int BB_MarkGetNumPages(int) override { return g_script.checkPages; }
    bool BB_TableQueryPage(int index, int& block, int& page) override
    {
        // With two table pages scripted, indexes 0 and 1 are answered; index 2 or a negative one
        // returns false and leaves block and page untouched.
        if (index < 0 || index >= static_cast<int>(g_script.tablePages.size()))
            return false;
        block = g_script.tablePages[index].first;
        page = g_script.tablePages[index].second;
        return true;
    }
    bool BB_TableAnalyzeResult(int index, u16** pages) override
    {
        return g_script.tableAnalyze ? g_script.tableAnalyze(index, pages) : false;
    }
    int BB_TableGetNumPages() override { return static_cast<int>(g_script.tablePages.size()); }
    bool BB_GetBadBlockInfo(u8* bbInfo) override
    {
        Record("BB_GetBadBlockInfo");
        return g_script.badBlockInfo ? g_script.badBlockInfo(bbInfo) : false;
    }
};

} // namespace powertest

namespace {
using powertest::RecordingScheme;
BB_SCHEME_REGISTER(powertest::kRecordingSchemeId, "Recording test scheme", RecordingScheme, RecordingScheme);
} // namespace
