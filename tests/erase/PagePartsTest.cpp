// Which sockets take part in a page, from the presence of the scheme's page buffers; and the
// one-page image description built for scheme pages while the image streams.
#include "EraseRig.h"

#include <cstring>

namespace {

using erasetest::EraseRig;

// One call of CheckDutlife: which buffers are given, which DUTs are still active, and the mask it
// must return.
struct DutlifeCase {
    const char* name;
    BadBlockMgr::DATA_MODE_E mode;
    u8 present;   // bit n: data[n] is given
    u8 active;    // DUTs active in the job
    // 0xFF when every active DUT takes part, which sets bits beyond the four DUTs too; otherwise
    // just the bits of the DUTs that have a buffer, or 0x00 for none.
    u8 expected;
};

class Dutlife : public EraseRig, public ::testing::WithParamInterface<DutlifeCase> {};

TEST_P(Dutlife, NamesTheSocketsThatTakePart)
{
    const DutlifeCase c = GetParam();
    Up();
    // Pausing comes after Up(), so all four sockets go through the power-up and only the call
    // under test sees the reduced set.
    for (int d = 0; d < 4; ++d)
        if (!(c.active & (1u << d)))
            Host().SocketStateSet(sim::SOCKET_PAUSED, sim::SocketOfDut(d));
    static const u8 page[4] = {};
    // Every given entry points at the same page, so the cases differ only in which pointers are
    // null.
    const u8* data[4];
    for (int d = 0; d < 4; ++d)
        data[d] = (c.present & (1u << d)) ? page : nullptr;
    EXPECT_EQ(alg->CheckDutlife(c.mode, data), c.expected);
}

const BadBlockMgr::DATA_MODE_E kGang = BadBlockMgr::DATA_MODE_GANG;
const BadBlockMgr::DATA_MODE_E kPerSocket = BadBlockMgr::DATA_MODE_PER_SOCKET;

// In gang mode entry 0 alone decides: present 0xE gives buffers 1 to 3 and still yields 0x00. Per
// socket, the buffers are weighed against the active DUTs: present 0x5 yields 0x05 with four
// active, but 0xFF once only DUTs 0 and 2 are left, since nobody active lacks a buffer.
INSTANTIATE_TEST_SUITE_P(
    Pages, Dutlife,
    ::testing::Values(DutlifeCase{"gang_with_buffer", kGang, 0x1, 0xF, 0xFF},
                      DutlifeCase{"gang_without_buffer", kGang, 0xE, 0xF, 0x00},
                      DutlifeCase{"per_socket_none", kPerSocket, 0x0, 0xF, 0x00},
                      DutlifeCase{"per_socket_all", kPerSocket, 0xF, 0x5, 0xFF},
                      DutlifeCase{"per_socket_two_of_four", kPerSocket, 0x5, 0xF, 0x05},
                      DutlifeCase{"per_socket_the_two_left", kPerSocket, 0x5, 0x5, 0xFF},
                      DutlifeCase{"per_socket_one_of_the_two_left", kPerSocket, 0x1, 0x5, 0x01}),
    [](const ::testing::TestParamInfo<DutlifeCase>& i) { return std::string(i.param.name); });

// --- The one-page image description ----------------------------------------------------------

struct PseudoPage : EraseRig {
    sim::CallResult Create(ImagePageInfo& info, int block, int page)
    {
        return Run("Create", [&] { return alg->CreatePseudoImagePageInfo(info, block, page); });
    }
    // Runs through the rig so that a refusal comes back in the result; the 0 only gives the lambda
    // a value to return.
    sim::CallResult Destroy(ImagePageInfo& info)
    {
        return Run("Destroy", [&] {
            alg->DestroyPseudoImagePageInfo(info);
            return 0;
        });
    }
};

TEST_F(PseudoPage, DescribesOnePageOfMarkerBytes)
{
    Up();
    ImagePageInfo info;
    // A non-zero pattern beforehand, so a field that Create leaves unset cannot pass as an
    // expected 0.
    std::memset(&info, 0x5C, sizeof info);
    ASSERT_EQ(Create(info, 1000, 63).result, 1);
    // The page's byte offset in the image with spare bytes counted: page 64063 * 2112 = 135301056,
    // so the high half is 0 here.
    const u64 offset = 2112ull * (1000 * 64 + 63);
    EXPECT_EQ(info.offset_lo, static_cast<u32>(offset));
    EXPECT_EQ(info.offset_hi, static_cast<u32>(offset >> 32));
    EXPECT_EQ(info.stream_pos, offset);
    EXPECT_EQ(info.start_blk, 1000u);
    EXPECT_EQ(info.num_blks, 1u);
    EXPECT_EQ(info.src_type, 1u);
    EXPECT_EQ(info.aux_b0, 0);
    EXPECT_EQ(info.aux_b1, 1);
    EXPECT_EQ(info.aux_h0, 1);
    EXPECT_EQ(info.aux_h1, 1);
    EXPECT_EQ(info.aux_b2, 0);
    ASSERT_NE(info.beg_data_p, nullptr);
    // The end pointer is inclusive: it names the last byte, not the one after it.
    EXPECT_EQ(info.end_data_p, info.beg_data_p + 2111);
    EXPECT_TRUE(All(std::vector<u8>(info.beg_data_p, info.beg_data_p + 2112), 0xDE));
    // A scheme that fills the page leaves no marker behind; the page goes back to the host.
    std::memset(info.beg_data_p, 0x00, 2112);
    const size_t live = Host().Memory().LiveCount();
    EXPECT_FALSE(Destroy(info).raised);
    EXPECT_EQ(info.beg_data_p, nullptr);
    EXPECT_EQ(info.end_data_p, nullptr);
    EXPECT_EQ(Host().Memory().LiveCount(), live - 1);
}

struct UnfilledCase {
    const char* name;
    u32 leading;  // marker bytes left at the page's start
    u32 trailing; // and at its end
    bool raised;
    const char* message;
};

class PseudoPageUnfilled : public PseudoPage, public ::testing::WithParamInterface<UnfilledCase> {};

TEST_P(PseudoPageUnfilled, MarkerLeftAtAnEndIsRefused)
{
    const UnfilledCase c = GetParam();
    Up();
    ImagePageInfo info = {};
    ASSERT_EQ(Create(info, 3, 0).result, 1);
    // Zeroes all but the two ends: 8 leading and 0 trailing clears bytes 8 to 2111. The two counts
    // together must not exceed 2112, or the unsigned length wraps.
    std::memset(info.beg_data_p + c.leading, 0x00, 2112 - c.leading - c.trailing);
    // Counted while the page is still held, so the drop by one below is that page, even when
    // Destroy raises.
    const size_t live = Host().Memory().LiveCount();
    sim::CallResult r = Destroy(info);
    ASSERT_EQ(r.raised, c.raised);
    if (c.raised) {
        EXPECT_EQ(r.error.code, 552u);
        EXPECT_EQ(r.error.message, c.message);
    }
    EXPECT_EQ(Host().Memory().LiveCount(), live - 1) << "released either way";
}

// Seven marker bytes left at an end are tolerated, eight are refused. With both ends unfilled the
// error is the one for the leading end.
INSTANTIATE_TEST_SUITE_P(
    Ends, PseudoPageUnfilled,
    ::testing::Values(UnfilledCase{"seven_leading", 7, 0, false, ""},
                      UnfilledCase{"eight_leading", 8, 0, true, "TL not compatible with this BBM\n"},
                      UnfilledCase{"seven_trailing", 0, 7, false, ""},
                      UnfilledCase{"eight_trailing", 0, 8, true, ""},
                      UnfilledCase{"both", 8, 8, true, "TL not compatible with this BBM\n"}),
    [](const ::testing::TestParamInfo<UnfilledCase>& i) { return std::string(i.param.name); });

TEST_F(PseudoPage, NoPageBufferIsAnAssertion)
{
    Up();
    // Set after Up(), so the power-up's own allocations succeed and the failure hits the page
    // buffer in Create.
    Host().Memory().FailAtCall(1);
    ImagePageInfo info = {};
    sim::CallResult r = Create(info, 0, 0);
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error.code, 32u);
    EXPECT_EQ(r.error.message, "assert failed: impi.beg_data_p != NULL");
}

} // namespace
