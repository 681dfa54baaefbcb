/*
 * Turns a script that a test fills in into the answers of a registered bad-block scheme. The
 * script and the log of page requests are shared by the whole file, so they outlive a scheme
 * object until Reset puts both back to their initial state. A page request is logged first and
 * then served from the scheme's own buffer or by the skip scheme.
 */
#include "PrepScheme.h"

#include "BBSchemeRegister.h"
#include "common/PlacedSkip.h"

#include <cstring>

namespace erasetest {

namespace {
PrepScript g_script;
std::vector<std::pair<u32, u32>> g_asks;
} // namespace

PrepScript& Script() { return g_script; }
std::vector<std::pair<u32, u32>>& PageAsks() { return g_asks; }

void Reset()
{
    g_script = PrepScript();
    g_asks.clear();
}

class PrepScheme : public testcommon::PlacedSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) PrepScheme(BB_SCHEME_ARGS(params), 0);
    }

    PrepScheme(BB_SCHEME_CTOR_PARAMS) : PlacedSkip(BB_SCHEME_CTOR_ARGS, g_script.translate) {}

    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override
    {
        g_asks.push_back(std::make_pair(block, page));
        if (!g_script.ownBlocks.count(block)) {
            BBMgr_Skip::PageDataGet(block, page, mode, data, info);
            return;
        }
        std::memset(m_own, OwnByte(block), sizeof m_own);
        // The fill before this covers the spare bytes too, so they are set back to 0xFF
        // afterwards. Block 0x13 gives main bytes of 0xA3.
        std::memset(m_own + 2048, 0xFF, sizeof m_own - 2048);
        mode = DATA_MODE_GANG;
        // The four sockets share one buffer, which the next own page overwrites.
        for (int d = 0; d < 4; ++d)
            data[d] = m_own;
    }

    int GetBlocksToMarkBad(int* counts, u32** lists, u8* markPage, int* pages) override
    {
        for (int d = 0; d < BB_MAX_DUTS; ++d) {
            counts[d] = static_cast<int>(g_script.markBad[d].size());
            lists[d] = g_script.markBad[d].empty() ? nullptr : g_script.markBad[d].data();
        }
        // Result 2, the default, leaves the mark page untouched.
        if (g_script.markBadResult != 2)
            markPage[2048] = g_script.markByte;
        *pages = g_script.markPages;
        return g_script.markBadResult;
    }
    int FillBadBlocksWithZeros() override { return g_script.fillZeros; }
    int EraseBadBlockBeforeFillWithZeros() override { return g_script.eraseBeforeFill; }
    u32 GetNumBlocksPreProg() override { return static_cast<u32>(g_script.preProg.size()); }
    u32 GetPreProgBlock(u32 index, u32* phys) override
    {
        // Past the end of the list, phys stays unwritten.
        if (index >= g_script.preProg.size())
            return 0xFFFFFFFF;
        for (int d = 0; d < 4; ++d)
            phys[d] = g_script.preProg[index].phys[d];
        return g_script.preProg[index].logical;
    }
    bool NeedBBMStyleErase() override { return g_script.bbmStyleErase; }

private:
    u8 m_own[2112];
};

} // namespace erasetest

namespace {
using erasetest::PrepScheme;
BB_SCHEME_REGISTER(erasetest::kPrepSchemeId, "Preparation test scheme", PrepScheme, PrepScheme);
} // namespace
