/*
 * Hands the streaming tests chosen pages in unusual forms and leaves the rest to the skip scheme.
 * A test fills the shared script before the job starts: the constructor passes the translation on
 * once, while the page sets are looked up again at each call.
 */
#include "StreamScheme.h"

#include "BBSchemeRegister.h"
#include "common/PlacedSkip.h"

#include <cstring>

namespace streamtest {

namespace {
StreamScript g_script;
u32 g_pseudoAsks = 0;
} // namespace

StreamScript& Script() { return g_script; }
u32 PseudoAsks() { return g_pseudoAsks; }
void Reset()
{
    g_script = StreamScript();
    g_pseudoAsks = 0;
}

class StreamScheme : public testcommon::PlacedSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) StreamScheme(BB_SCHEME_ARGS(params), 0);
    }
    StreamScheme(BB_SCHEME_CTOR_PARAMS) : PlacedSkip(BB_SCHEME_CTOR_ARGS, g_script.translate) {}

    u32 NumWordsProgPerPageGet(u32 block, u32 page) override
    {
        const u32 n = BBMgr_Skip::NumWordsProgPerPageGet(block, page);
        // Half the words make a partial page, which a streamed program refuses with error 553.
        return g_script.halfPages.count(std::make_pair(block, page)) ? n / 2 : n;
    }

    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override
    {
        const std::pair<u32, u32> at(block, page);
        if (g_script.ownGang.count(at)) {
            std::memset(m_own[0], 0x5A, sizeof m_own[0]);
            mode = DATA_MODE_GANG;
            // One buffer outside the window serves all four sockets, so the streamed program finds
            // a foreign pointer and raises 553.
            for (int d = 0; d < 4; ++d)
                data[d] = m_own[0];
            return;
        }
        if (!g_script.perSocket.count(at)) {
            BBMgr_Skip::PageDataGet(block, page, mode, data, info);
            return;
        }
        mode = DATA_MODE_PER_SOCKET;
        if (info.src_type == IMAGE_SRC_BUILT) {
            // The one-page window: the page is built into it.
            ++g_pseudoAsks;
            // end_data_p points at the last byte itself, hence the + 1.
            std::memset(info.beg_data_p, SocketByte(0), info.end_data_p - info.beg_data_p + 1);
        }
        for (int d = 0; d < 4; ++d) {
            std::memset(m_own[d], SocketByte(d), 2048);
            // The 64 spare bytes stay erased: DUT 2 gets 2048 bytes of 0x32, then 64 of 0xFF.
            std::memset(m_own[d] + 2048, 0xFF, sizeof m_own[d] - 2048);
            data[d] = m_own[d];
        }
    }

private:
    u8 m_own[4][2112];
};

} // namespace streamtest

namespace {
using streamtest::StreamScheme;
BB_SCHEME_REGISTER(streamtest::kStreamSchemeId, "Streaming test scheme", StreamScheme, StreamScheme);
} // namespace
