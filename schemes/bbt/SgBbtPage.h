// The SG bad-block table: per socket two copies, BBT0 and BBT1, each a header page and a table
// page of two bits per block (11 good, 00 bad; block b at bits 2 (b mod 4) and 2 (b mod 4) + 1
// of byte b / 4), kept as four pages in the scheme's work space:
//   page 0 BBT0 header, 1 BBT0 table, 2 BBT1 header, 3 BBT1 table.
// Header page: "BBT", zeros, the copy number at byte 8, the table length (little-endian) at
// 12, the socket's bad-block count (little-endian) at 16, zeros up to the header area's end
// (31 bytes in the first generation, 64 in the second), 0xFF after it, spare included.
// First generation: a table length of 512 whatever the device, and, unless the controller
// computes them, a 16-bit Hamming code per 256 main bytes (NAND_m_Ecc1Calculate) at spare
// bytes 2l, 2l + 1 (low byte first). Second generation: the device's own table length, and
// each page laid out in two 1 KB BCH sectors (Bch1kPageLayout).
#ifndef BBT_SG_BBT_PAGE_H
#define BBT_SG_BBT_PAGE_H

#include "BadBlockMgr.h"

// The 16-bit code of each 256 bytes of data[0 .. count) into out[0 .. count / 256), not
// complemented: bit 0 C1, 1 C3, 2 C5, 3..10 L1 L3 .. L15, 11 0, 12 C0, 13 C2, 14 0, 15 the
// XOR of bits 1..10 and 13 (the Hamming parity set's names).
void NAND_m_Ecc1Calculate(const u8* data, u16* out, u32 count);

class SgBbtPage {
public:
    enum GENERATION_E {
        SG_GEN1, // schemes 227, 244
        SG_GEN2  // schemes 272, 303
    };
    enum {
        PAGES_PER_SOCKET = 4,
        HEADER_PAGE_BBT0 = 0,
        TABLE_PAGE_BBT0 = 1,
        HEADER_PAGE_BBT1 = 2,
        TABLE_PAGE_BBT1 = 3,
        HEADER_BYTES_GEN1 = 31,
        HEADER_BYTES_GEN2 = 64,
        GEN1_TABLE_LENGTH = 512,
        HAMMING_SPAN = 256,   // main bytes per code
        WORK_SPACE_MIN = 0x8400 // four sockets of four 2112-byte pages
    };

    // area: one socket's four pages of pageBytes each (main and spare area), mainBytes of them
    // main area.
    SgBbtPage(u8* area, u32 pageBytes, u32 mainBytes, GENERATION_E generation);

    u8* Page(u32 index) const { return m_area_p + index * m_pageBytes; }
    // Every byte 0xFF but the header areas of the two header pages, which are 00.
    void Prepare();
    // The headers and tables from the socket's bad-block list, then the pages' protection:
    // first generation the Hamming codes unless hardwareEcc, second the BCH layout. A block
    // past the table page's main area has no field and is left out.
    void Fill(const BadBlockMgr::BB_TABLE_ENTRY* list, u32 listed, u32 devBlocks, bool hardwareEcc);

    static u32 HeaderBytes(GENERATION_E g) { return g == SG_GEN1 ? u32(HEADER_BYTES_GEN1) : u32(HEADER_BYTES_GEN2); }
    // The table length the header states.
    static u32 TableLength(GENERATION_E g, u32 devBlocks)
    {
        return g == SG_GEN1 ? static_cast<u32>(GEN1_TABLE_LENGTH) : devBlocks * 2 / 8;
    }
    // Clears block b's two bits in a table page.
    static void BadBlockMark(u8* table, u32 block) { table[block / 4] &= static_cast<u8>(~(3u << (2 * (block % 4)))); }
    // Whether block b's field in a table of two bits per block reads 00.
    static bool FieldBad(u8 byte, u32 field) { return ((byte >> (2 * field)) & 3u) == 0; }
    // Whether a page read back as one 16-bit word per byte starts with the header's mark
    // "BBT" and a zero byte.
    static bool HeaderMarkFound(const u16* words);
    // The eight first-generation codes of a page's 2048-byte main area into spare bytes 0..15.
    static void HammingCodesStore(u8* page, u32 mainBytes);

private:
    void HeaderWrite(u8* page, u8 copy, u32 listed, u32 devBlocks);

    u8* m_area_p;
    u32 m_pageBytes;
    u32 m_mainBytes;
    GENERATION_E m_generation;
};

#endif
