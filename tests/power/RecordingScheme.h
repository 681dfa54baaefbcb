// A bad-block scheme for the power tests, registered under an ID no job of the module uses.
// It places blocks as the skip scheme does and rejects sockets as the scheme base does, and
// records every call that power up and power down make of it, with its arguments, in order.
// What it answers (detection style, mark pattern, table and page-check pages, blocks to
// mark) is scripted by the test.
#ifndef TESTS_POWER_RECORDING_SCHEME_H
#define TESTS_POWER_RECORDING_SCHEME_H

#include "BBMgr_Skip.h"

#include <functional>
#include <string>
#include <vector>

namespace powertest {

const u32 kRecordingSchemeId = 60001;

struct SchemeCall {
    std::string name;
    u16 mask = 0;           // ReportBadBlock
    u32 block = 0;          // ReportBadBlock
    std::vector<u8> info;   // ReportBackBadBlock: the table as handed over
};

struct SchemeScript {
    int style = BadBlockMgr::BBMARK_DEFAULT;
    std::vector<u16> specialMark; // empty: the scheme has none
    bool specialMarkNull = false; // says it has one but hands out none

    int markBadResult = 2;
    std::vector<u32> markBad[4]; // per DUT index
    int markPages = 0;

    int reportBadBlockAnswer = 0;

    // Table style.
    std::vector<std::pair<int, int>> tablePages; // block, page per index
    std::function<bool(int, u16**)> tableAnalyze;
    // Page-check style.
    int checkPages = 0;
    std::function<void(int, int, int&, u16*, u16*)> checkQuery;
    std::function<u16(int, int, u16*)> checkAnalyze;
    // Both: the table the scheme supplies at the end (null: false).
    std::function<bool(u8*)> badBlockInfo;
};

// The script the next scheme built follows, and the calls of every scheme built since the
// last Reset.
SchemeScript& Script();
std::vector<SchemeCall>& Calls();
void Reset();

// The calls' names only, one per line ("ReportBadBlock 0x2 17" for the reports).
std::string CallText();

} // namespace powertest

#endif
