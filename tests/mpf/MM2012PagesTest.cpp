// The MM2012 boot header in its three versions and the partition-information page, byte by
// byte against the layout's tables.
#include "mpf/MM2012BootHeader.h"
#include "mpf/MM2012InfoPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

u32 Le32(const std::vector<u8>& s, u32 at)
{
    return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | static_cast<u32>(s[at + 3]) << 24;
}

std::vector<u32> Header(u32 version, u32 startBootAddr = 0x1000, u32 pages = 12, u32 startBlock = 1)
{
    std::vector<u32> w(MM2012BootHeader::WORDS, 0xDEADBEEF);
    EXPECT_TRUE(MM2012BootHeader::Build(w.data(), version, startBootAddr, pages, startBlock));
    return w;
}

TEST(MM2012BootHeader, WordsOfEachVersion)
{
    const std::vector<u32> first = {0xA1ACED00, 0x1000, 12, 1, 1, 0x40900000, 0x12345678, 0xA1ACEDEF};
    const std::vector<u32> versions[3] = {
        {0x0104886C, 0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F20011F, 0x02F25F13, 0xC621, 0x759, 0x10912A0A,
         0x90005},
        {0x0104886C, 0x700, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F300016, 0x03F27F13, 0x1C621, 0x7DF, 0x10912A0A,
         0x90005},
        {0x01080840, 0x200, 0x800000, 0x80, 0x12923252, 0xA0006, 0x1F200119, 0x02F24F22, 0xC621, 0x759, 0x0A492189,
         0x70004},
    };
    for (u32 v = 0; v < 3; v++) {
        SCOPED_TRACE("version " + std::to_string(v));
        const std::vector<u32> w = Header(v);
        EXPECT_EQ(std::vector<u32>(w.begin(), w.begin() + 8), first);
        EXPECT_EQ(std::vector<u32>(w.begin() + 8, w.begin() + 20), versions[v]);
        EXPECT_EQ(std::vector<u32>(w.begin() + 20, w.end()), std::vector<u32>(108, 0));
    }
    // Version 1 differs from version 0 in words 14-17 only, version 2 in 8, 9, 14, 15, 18, 19.
    const std::vector<u32> v0 = Header(0), v1 = Header(1), v2 = Header(2);
    std::vector<u32> differ1, differ2;
    for (u32 i = 0; i < 128; i++) {
        if (v0[i] != v1[i])
            differ1.push_back(i);
        if (v0[i] != v2[i])
            differ2.push_back(i);
    }
    EXPECT_EQ(differ1, (std::vector<u32>{14, 15, 16, 17}));
    EXPECT_EQ(differ2, (std::vector<u32>{8, 9, 14, 15, 18, 19}));
}

TEST(MM2012BootHeader, AnotherVersionIsRefused)
{
    std::vector<u32> w(MM2012BootHeader::WORDS, 0x5A5A5A5A);
    EXPECT_FALSE(MM2012BootHeader::Build(w.data(), 3, 0, 1, 1));
    EXPECT_FALSE(MM2012BootHeader::Build(w.data(), 0xFFFFFFFF, 0, 1, 1));
    EXPECT_EQ(w, std::vector<u32>(MM2012BootHeader::WORDS, 0x5A5A5A5A));
}

TEST(MM2012BootHeader, SerialisedLittleEndian)
{
    const std::vector<u32> w = Header(2, 0x00C0FFEE, 0x0102, 3);
    std::vector<u8> out(516, 0xA5);
    MM2012BootHeader::Serialise(w.data(), out.data());
    EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 16),
              (std::vector<u8>{0x00, 0xED, 0xAC, 0xA1, 0xEE, 0xFF, 0xC0, 0x00, 0x02, 0x01, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(std::vector<u8>(out.begin() + 32, out.begin() + 36), (std::vector<u8>{0x40, 0x08, 0x08, 0x01}));
    for (u32 i = 0; i < 128; i++)
        EXPECT_EQ(Le32(out, 4 * i), w[i]) << "word " << i;
    EXPECT_EQ(std::vector<u8>(out.begin() + 512, out.end()), std::vector<u8>(4, 0xA5));
}

TEST(MM2012InfoPage, RecordsAtTheirPlaces)
{
    std::vector<u8> page(2112 + 4, 0x11);
    MM2012InfoPage::Clear(page.data(), 2112);
    MM2012InfoPage::DspPut(page.data(), 0, 100, 300, 600000, 0xCAFEF00D);
    MM2012InfoPage::DspAuxPut(page.data(), 0, 181, 5, 10000);
    MM2012InfoPage::DspPut(page.data(), 1, 200, 64, 131072, 7);
    MM2012InfoPage::DspAuxPut(page.data(), 1, 281, 1, 2048);
    MM2012InfoPage::DspPut(page.data(), 2, 1, 2, 3, 4);    // past what the page holds
    MM2012InfoPage::DspAuxPut(page.data(), 2, 1, 2, 3);
    MM2012InfoPage::WindowPut(page.data(), 5, 7, 280, 1023);
    MM2012InfoPage::RscCountPut(page.data(), 2);
    MM2012InfoPage::RSC_RECORD r = {0x000001, 60, 2, 4096, 11, 0, 3, 6000};
    MM2012InfoPage::RscPut(page.data(), 0, r);
    r.tag = 0xABCDEF;
    r.start = 40;
    MM2012InfoPage::RscPut(page.data(), 1, r);
    MM2012InfoPage::RscPut(page.data(), 48, r); // past the last record

    std::vector<u8> want(2112, 0xFF);
    auto put = [&want](u32 at, std::vector<u32> words) {
        for (u32 w : words) {
            for (int i = 0; i < 4; i++)
                want[at++] = static_cast<u8>(w >> (8 * i));
        }
    };
    put(0, {100, 300, 600000, 0xCAFEF00D});
    put(100, {181, 0, 5, 10000, 1, 1});
    put(200, {200, 64, 131072, 7});
    put(300, {281, 0, 1, 2048, 1, 1});
    put(400, {5, 7, 280, 1023});
    put(416, {2});
    put(420, {1, 60, 2, 4096, 11, 0, 3, 6000});
    put(452, {0xABCDEF, 60, 2, 4096, 40, 0, 3, 6000});
    want[2044] = 0x34;
    want[2045] = 0x12;
    want[2046] = 0x55;
    want[2047] = 0xAA;
    EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 2112), want);
    EXPECT_EQ(std::vector<u8>(page.begin() + 2112, page.end()), std::vector<u8>(4, 0x11));
}

} // namespace
