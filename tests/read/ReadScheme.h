// A bad-block scheme for the read and blank-check tests, registered under an ID no job of the
// module uses. It places blocks as the skip scheme does; the test scripts whether it writes
// pages of its own (and so takes part in the blank check), which DUTs get page 0 of a block
// in the blank check, translation overrides, and which pages a read leaves out or puts near
// the window's end; it records the windows the blank check showed it and its notifications.
#ifndef TESTS_READ_READ_SCHEME_H
#define TESTS_READ_READ_SCHEME_H

#include "AlgImagePaging.h"

#include <map>
#include <set>
#include <vector>

namespace readtest {

const u32 kReadSchemeId = 60011;

struct ReadScript {
    bool disturb = false;
    // Blank check, page 0 of a block: the DUTs (bit d) that get a page; blocks not listed get
    // the image's page for all.
    std::map<u32, u8> blankDuts;
    std::map<u32, std::vector<u32>> translate;
    std::set<u32> readNone;      // read: no place for any page of these blocks
    std::set<u32> readAtEnd;     // read: page 0 placed 100 bytes before the window's end, others none
};

struct SeenWindow {
    u32 block, page;
    const u8* beg;
    const u8* end;
    u32 startBlk, offsetLo, numBlks;
};

ReadScript& Script();
std::vector<SeenWindow>& Seen();
int& Notifies();
void Reset();

} // namespace readtest

#endif
