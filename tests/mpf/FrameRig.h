// The fixture of the relocating partition frame's tests: its geometries, an image of a
// 64-block device, the lines posted, and one table search with the candidate pages given.
#ifndef TESTS_MPF_FRAME_RIG_H
#define TESTS_MPF_FRAME_RIG_H

#include "LayoutTable.h"

#include "FrameTablePage.h"

#include <map>
#include <utility>

namespace mpf {

typedef std::vector<u8> Bytes;

const u32 PAGE = 2112;

// Two data partitions and the table partition at the device's end.
inline Settings Three() { return Parts16({{0, 9, 5}, {10, 19, 5}, {1020, 1023, 2}}); }
// The same on a device of 64 blocks, whose whole image stays small.
inline Settings Three64() { return Parts16({{0, 9, 5}, {10, 19, 5}, {60, 63, 2}}); }

struct Frame : MpfRig {
    BadBlockMgr::BB_SCHEME_PARAMS Geometry(u8 width, u32 pageWords, u32 spareWords, u32 devBlocks = 1024)
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = Params(devBlocks, 20, pageWords, spareWords, width);
        p.dev_blocks = devBlocks;
        return p;
    }
    void Clear(const Settings& s)
    {
        for (const auto& e : s)
            host.RemoveSetting(e.first);
    }
    BadBlockMgr::BB_SCHEME_PARAMS Small(u8 width = 8) { return width == 8 ? Geometry(8, 2048, 64, 64) : Geometry(16, 1024, 32, 64); }
    // The whole image of a 64-block device, every byte `fill`.
    void Image64(u8 fill = 0x5A)
    {
        host.SetImage(Bytes(static_cast<size_t>(64) * 64 * PAGE, fill));
        WindowOpen();
    }
    void Done()
    {
        scheme->DeleteObj();
        scheme = nullptr;
    }
    // The lines posted since the last ClearEventLog, all of them.
    std::vector<std::string> Lines() const { return EventLines(); }
    bool Posted(const std::string& line) const
    {
        for (const std::string& l : EventLines())
            if (l == line)
                return true;
        return false;
    }
    // A candidate page as the algorithm hands it over on x8: one 16-bit value per page byte.
    static std::vector<u16> Words(const Bytes& page)
    {
        return std::vector<u16>(page.begin(), page.end());
    }
    // A main table page of this device in the frame's placement, the blocks given bad.
    static Bytes MainTable(const std::vector<u32>& bad) { return frametable::Expected(true, bad); }
    // One detection: candidate c of DUT d reads pages.at({d, c}) or, without one, erased bytes.
    std::vector<bool> Search(const std::map<std::pair<int, int>, std::vector<u16>>& pages, u16 pageWords = PAGE,
                             u32 devBlocks = 1024)
    {
        std::vector<bool> answers;
        scheme->BB_InitialHandleBBMark();
        const int count = scheme->BB_TableGetNumPages();
        std::vector<u16> erased(pageWords, 0xFF);
        for (int index = 0; index < count; index++) {
            int block = -1, page = -1;
            EXPECT_TRUE(scheme->BB_TableQueryPage(index, block, page));
            EXPECT_EQ(block, static_cast<int>(devBlocks - 4) + index);
            EXPECT_EQ(page, 0);
            std::vector<std::vector<u16>> held(4, erased);
            u16* p[4];
            for (int d = 0; d < 4; d++) {
                const auto it = pages.find({d, index});
                if (it != pages.end())
                    held[d] = it->second;
                p[d] = held[d].data();
            }
            answers.push_back(scheme->BB_TableAnalyzeResult(index, p));
        }
        return answers;
    }
};

} // namespace mpf

#endif
