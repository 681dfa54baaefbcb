#include "ReadScheme.h"

#include "BBSchemeRegister.h"
#include "common/PlacedSkip.h"

namespace readtest {

namespace {
ReadScript g_script;
std::vector<SeenWindow> g_seen;
int g_notifies = 0;
} // namespace

ReadScript& Script() { return g_script; }
std::vector<SeenWindow>& Seen() { return g_seen; }
int& Notifies() { return g_notifies; }

void Reset()
{
    g_script = ReadScript();
    g_seen.clear();
    g_notifies = 0;
}

class ReadScheme : public testcommon::PlacedSkip {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params)
    {
        return new (ALIGNED_BUF_POOL) ReadScheme(BB_SCHEME_ARGS(params), 0);
    }

    ReadScheme(BB_SCHEME_CTOR_PARAMS) : PlacedSkip(BB_SCHEME_CTOR_ARGS, g_script.translate) {}

    bool BBMDisturbBlankCheck() override { return g_script.disturb; }

    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override
    {
        g_seen.push_back(SeenWindow{block, page, info.beg_data_p, info.end_data_p, info.start_blk, info.offset_lo,
                                    info.num_blks});
        auto it = g_script.blankDuts.find(block);
        if (it == g_script.blankDuts.end()) {
            BBMgr_Skip::PageDataGet(block, page, mode, data, info);
            return;
        }
        mode = DATA_MODE_PER_SOCKET;
        for (int d = 0; d < 4; ++d)
            data[d] = (it->second & (1u << d)) ? info.beg_data_p : nullptr;
    }

    void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override
    {
        if (g_script.readNone.count(block)) {
            data = nullptr;
            return;
        }
        if (g_script.readAtEnd.count(block)) {
            data = page == 0 ? info.end_data_p - 99 : nullptr;
            return;
        }
        BBMgr_Skip::PageDataGetRead(block, page, data, info);
    }

    void NewImageDataNotify() override { ++g_notifies; }
};

} // namespace readtest

namespace {
using readtest::ReadScheme;
BB_SCHEME_REGISTER(readtest::kReadSchemeId, "Read test scheme", ReadScheme, ReadScheme);
} // namespace
