// The BCH codes of the partition-table skip (183), the Avaya header (267) and the SNS
// regeneration (269), each through its scheme's own function: 183's against the vectors its
// layout gives, all three against a plain bit-serial division worked out here from each
// code's definition (field, t, bit order of message and parity).
#include "codes/CodeTestData.h"
#include "codes/PlainBch.h"
#include "BchLayoutPages.h"
#include "skip/BBMgr_Skip_Avaya.h"
#include "skip/BBMgr_Skip_Partition_Table.h"
#include "skip/BBMgr_Skip_SNS.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace codetest;

const std::vector<int>& Generator13()
{
    static const std::vector<int> g = PlainGenerator(13, 0x201B, 8);
    return g;
}

Bytes SchemeTableEcc(const Bytes& message)
{
    Bytes ecc(13, 0xEE);
    BBMgr_Skip_Partition_Table::Ecc_13B_BCH(message.data(), ecc.data(), static_cast<u32>(message.size()));
    return ecc;
}

TEST(SkipBchCodes, PartitionTableCodeGivesItsVectors)
{
    EXPECT_EQ(SchemeTableEcc(Fill(515, 0x00)), Fill(13, 0x00));
    EXPECT_EQ(SchemeTableEcc(Fill(515, 0xFF)), Hex("c5 27 b4 b1 ff f9 d5 aa 7b f6 f9 83 43"));
    Bytes counting(515);
    for (u32 k = 0; k < 512; k++)
        counting[k] = static_cast<u8>(k);
    counting[512] = 1, counting[513] = 2, counting[514] = 3;
    EXPECT_EQ(SchemeTableEcc(counting), Hex("f7 d1 c5 32 5c be ba 17 3b ed 49 6f 77"));
    for (u32 seed : {1u, 2u, 3u})
        EXPECT_EQ(SchemeTableEcc(Random(515, seed)), skiptest::TableEcc(Random(515, seed))) << "seed " << seed;
    // A message of another length is not this code's: nothing is written.
    EXPECT_EQ(SchemeTableEcc(Fill(512, 0x12)), Fill(13, 0xEE));
}

// 267: the 512 bytes most significant bit first, the parity highest degree first, most
// significant bit first.
TEST(SkipBchCodes, AvayaHeaderCodeIsTheDivisionItsDefinitionGives)
{
    for (const Bytes& sector : {Fill(512, 0xFF), Fill(512, 0x00), Random(512, 7), Random(512, 8)}) {
        Bytes parity(13, 0xEE);
        BBMgr_Skip_Avaya::bch_ecc(sector.data(), 512, parity.data(), 13, 8);
        EXPECT_EQ(parity, PlainPack(PlainRemainder(Generator13(), PlainBits(sector, true)), true, true));
    }
    Bytes parity(13, 0xEE);
    BBMgr_Skip_Avaya::bch_ecc(Random(512, 9).data(), 512, parity.data(), 14, 8);
    EXPECT_EQ(parity, Fill(13, 0xEE)) << "only the code of m 13 and t 8 is served";
}

// 269: the 1024 data bytes and spare bytes 0-8, least significant bit first, the parity
// highest degree first into bytes least significant bit first, at spare bytes 9-29.
TEST(SkipBchCodes, SnsCodeIsTheDivisionItsDefinitionGives)
{
    static const std::vector<int> g = PlainGenerator(14, 0x4443, 12);
    ASSERT_EQ(g.size(), 169u);
    for (u32 seed : {0u, 11u, 12u}) {
        Bytes data = seed ? Random(1024, seed) : Fill(1024, 0x00);
        Bytes spare(32, 0xFF);
        spare[0] = static_cast<u8>(seed); // the message takes what spare bytes 0-8 hold
        BBMgr_Skip_SNS::iGenBch(data.data(), spare.data());
        Bytes message = data;
        message.insert(message.end(), spare.begin(), spare.begin() + 9);
        const Bytes parity = PlainPack(PlainRemainder(g, PlainBits(message, false)), true, false);
        EXPECT_EQ(Bytes(spare.begin() + 9, spare.begin() + 30), parity) << "seed " << seed;
        EXPECT_EQ(spare[30], 0xFF);
        EXPECT_EQ(spare[31], 0xFF);
    }
}

} // namespace
