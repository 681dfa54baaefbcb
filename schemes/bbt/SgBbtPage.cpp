// The SG table pages and their 16-bit Hamming code on the shared parity set.
#include "bbt/SgBbtPage.h"

#include "bbt/Bch1kPageLayout.h"
#include "codes/HammingParity.h"
#include "support/ByteOrder.h"

#include <cstring>

void NAND_m_Ecc1Calculate(const u8* data, u16* out, u32 count)
{
    for (u32 w = 0; w < count / SgBbtPage::HAMMING_SPAN; w++) {
        HammingParity h;
        h.Compute(data + w * SgBbtPage::HAMMING_SPAN, SgBbtPage::HAMMING_SPAN);
        u32 code = h.CP(1) | h.CP(3) << 1 | h.CP(5) << 2;
        for (u32 j = 0; j < 8; j++)
            code |= h.LP(2 * static_cast<int>(j) + 1) << (3 + j);
        code |= h.CP(0) << 12 | h.CP(2) << 13;
        u32 check = 0;
        for (u32 b = 1; b <= 10; b++)
            check ^= (code >> b) & 1u;
        check ^= (code >> 13) & 1u;
        out[w] = static_cast<u16>(code | check << 15);
    }
}

SgBbtPage::SgBbtPage(u8* area, u32 pageBytes, u32 mainBytes, GENERATION_E generation)
    : m_area_p(area), m_pageBytes(pageBytes), m_mainBytes(mainBytes), m_generation(generation)
{
}

void SgBbtPage::Prepare()
{
    std::memset(m_area_p, 0xFF, PAGES_PER_SOCKET * m_pageBytes);
    const u32 h = HeaderBytes(m_generation);
    std::memset(Page(HEADER_PAGE_BBT0), 0x00, h);
    std::memset(Page(HEADER_PAGE_BBT1), 0x00, h);
}

void SgBbtPage::HeaderWrite(u8* page, u8 copy, u32 listed, u32 devBlocks)
{
    page[0] = 'B';
    page[1] = 'B';
    page[2] = 'T';
    std::memset(page + 3, 0x00, 9);
    page[8] = copy;
    PutLe32(page + 12, TableLength(m_generation, devBlocks));
    PutLe32(page + 16, listed);
}

void SgBbtPage::Fill(const BadBlockMgr::BB_TABLE_ENTRY* list, u32 listed, u32 devBlocks, bool hardwareEcc)
{
    HeaderWrite(Page(HEADER_PAGE_BBT0), 0, listed, devBlocks);
    HeaderWrite(Page(HEADER_PAGE_BBT1), 1, listed, devBlocks);
    u8* t0 = Page(TABLE_PAGE_BBT0);
    u8* t1 = Page(TABLE_PAGE_BBT1);
    for (u32 k = 0; list && k < listed; k++) {
        const u32 b = list[k].bad_blk;
        if (b / 4 >= m_mainBytes)
            continue;
        BadBlockMark(t0, b);
        t1[b / 4] = t0[b / 4];
    }
    for (u32 p = 0; p < PAGES_PER_SOCKET; p++) {
        if (m_generation == SG_GEN2)
            Bch1kPageLayout::Build(Page(p));
        else if (!hardwareEcc)
            HammingCodesStore(Page(p), m_mainBytes);
    }
}

void SgBbtPage::HammingCodesStore(u8* page, u32 mainBytes)
{
    u16 codes[2048 / HAMMING_SPAN];
    const u32 n = mainBytes < 2048 ? mainBytes : 2048;
    NAND_m_Ecc1Calculate(page, codes, n);
    for (u32 l = 0; l < n / HAMMING_SPAN; l++)
        PutLe16(page + mainBytes + 2 * l, codes[l]);
}

bool SgBbtPage::HeaderMarkFound(const u16* words)
{
    return words[0] == 'B' && words[1] == 'B' && words[2] == 'T' && words[3] == 0;
}
