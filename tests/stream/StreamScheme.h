// A bad-block scheme for the streaming tests, registered under an ID no job of the module
// uses. It places blocks as the skip scheme does; the test names the pages it hands out from
// its own gang buffer and the pages it builds per socket.
#ifndef TESTS_STREAM_STREAM_SCHEME_H
#define TESTS_STREAM_STREAM_SCHEME_H

#include "platform/types.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace streamtest {

const u32 kStreamSchemeId = 60020;

struct StreamScript {
    std::set<std::pair<u32, u32>> ownGang;   // (block, page) handed out from the scheme's own buffer
    std::set<std::pair<u32, u32>> perSocket; // (block, page) built per socket
    std::map<u32, std::vector<u32>> translate; // logical block -> physical block per DUT
    std::set<std::pair<u32, u32>> halfPages;   // (block, page) of half a page's words
};

// The main bytes a per-socket page carries on DUT d; its spare bytes are 0xFF.
inline u8 SocketByte(int d) { return static_cast<u8>(0x30 + d); }

StreamScript& Script();
// Pages the scheme was asked for with a one-page window of its own.
u32 PseudoAsks();
void Reset();

} // namespace streamtest

#endif
