// A rig for the scheme framework: a simulated host registered with the hardware services on a
// board whose memory controller and host registers are plain memory, and helpers that build
// schemes for this device (1024 blocks of 64 pages of 2048 + 64 bytes, 20 bad blocks at most)
// and play a power up's bad-block reports into them.
#ifndef TESTS_BBM_RIG_H
#define TESTS_BBM_RIG_H

#include "BadBlockMgr.h"
#include "LM_Phapi.h"

#include "common/ServicesBoardRig.h"
#include "core/BoardMap.h"
#include "host/SimHost.h"
#include "platform/bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bbm {

typedef std::vector<u32> BlockList;
static const u32 NO_BLOCK = BadBlockMgr::BB_NO_BLOCK;

using testcommon::ExpectError;
using testcommon::RaisedBy;

struct BbmRig : testcommon::ServicesBoardRig {
    void SetUp() override
    {
        ServicesBoardRig::SetUp();
        // The FPGA on chip select 3: a board the services recognise.
        platform::BusWrite32(sim::map::kBR3, kBoard1BR3);
        platform::BusWrite32(sim::map::kOR3, kBoard1OR3);
        LM_Phapi::LMRegisterAPI(&host);
        ASSERT_TRUE(LM_Phapi::m_initialized);
        SetDutsInJob(0x0F);
    }

    // The DUTs that hold chips in this job; they are active from now on.
    void SetDutsInJob(u8 mask)
    {
        host.SetDutsInJob(mask);
        host.BeginCycle();
    }

    BadBlockMgr::BB_SCHEME_PARAMS Params(u32 imgBlocks = 1024, u32 blkBadMax = 20, u32 pageWords = 2048,
                                         u32 spareWords = 64, u8 width = 8)
    {
        BadBlockMgr::BB_SCHEME_PARAMS p = {1024, imgBlocks, 64, blkBadMax, pageWords, spareWords, &host, width,
                                           0, 0, 0, 0, 0};
        return p;
    }

    // The scheme the job selects, built through the registry as the algorithm builds it.
    BadBlockMgr* Build(u32 id, BadBlockMgr::BB_SCHEME_PARAMS params)
    {
        host.SetValue("Bad block handling type", id);
        m_params = params;
        return BadBlockMgr::Construct(&m_params, nullptr);
    }

    // A power up's reports: new devices, every bad block in ascending order with the DUTs it
    // is bad in, the back report, the summary and the check. Returns the check's result.
    static bool PowerUpReports(BadBlockMgr* s, const BlockList lists[4])
    {
        std::vector<std::pair<u32, u16>> reports;
        for (int d = 0; d < 4; d++)
            for (u32 b : lists[d])
                reports.push_back({b, static_cast<u16>(1u << d)});
        std::sort(reports.begin(), reports.end());
        s->NewDevicesNotify();
        for (size_t i = 0; i < reports.size();) {
            u16 mask = 0;
            const u32 b = reports[i].first;
            for (; i < reports.size() && reports[i].first == b; i++)
                mask = static_cast<u16>(mask | reports[i].second);
            s->ReportBadBlock(mask, b);
        }
        s->ReportBackBadBlock(nullptr);
        s->PostBadBlockInfo();
        return s->BadBlocksReadNotify();
    }

    static BlockList Range(u32 first, u32 count)
    {
        BlockList l;
        for (u32 i = 0; i < count; i++)
            l.push_back(first + i);
        return l;
    }

    // The DUTs that the failure reports so far rejected for their bad blocks; each report must
    // be a rejection of one socket (operation 6, address 0, data 1).
    u8 RejectedDuts() const
    {
        u8 failed = 0;
        for (const sim::FailureReport& r : host.Failures()) {
            EXPECT_EQ(r.op, AlgorithmTypes::DEV_OP_READ);
            EXPECT_EQ(r.address, 0u);
            EXPECT_EQ(r.data, 1u);
            EXPECT_EQ(r.rawMask & (r.rawMask - 1), 0) << "one socket per report";
            failed = static_cast<u8>(failed | r.dutMask);
        }
        return failed;
    }

    std::vector<std::string> EventLines() const
    {
        std::vector<std::string> out;
        for (const sim::EventLine& e : host.EventLog())
            out.push_back(e.text);
        return out;
    }

    BadBlockMgr::BB_SCHEME_PARAMS m_params;
};

// An image window over a buffer, as the host hands one to Program, Verify and Read.
struct ImageWindow {
    std::vector<u8> bytes;
    ImagePageInfo info;

    ImageWindow(u32 size, u32 imageOffset)
        : bytes(size)
    {
        for (u32 i = 0; i < size; i++)
            bytes[i] = static_cast<u8>(i * 7 + 3);
        info = ImagePageInfo();
        info.beg_data_p = bytes.data();
        info.end_data_p = bytes.data() + size - 1;
        info.offset_lo = imageOffset;
        info.stream_pos = ~static_cast<u64>(0);
    }
    // The window's pointer to image byte x.
    u8* At(u64 x) { return bytes.data() + (x - info.offset_lo); }
};

} // namespace bbm

#endif
