// The signature bad-block table page: one page (main and spare area) that holds two bits for
// every block of the device, with a four-byte signature and a version byte, left on the device
// for the target's boot software and file system. The main copy is page 0 of the device's last
// block ("Bbt0"), the mirror page 0 of the block before ("1tbB").
//
// Table byte t holds blocks 4t .. 4t + 3, two bits each from the low end (block 4t in bits
// 1..0, 4t + 3 in bits 7..6): 11 (erased) is good, 00 bad; a reader takes 01 and 10 as good
// too. Every other byte of a page a scheme builds is 0xFF. Where the table bytes, the signature
// and the version sit is the scheme's placement (BBT_PLACEMENT); its error-correcting code is
// the scheme's own, stored after the page is built.
//
// Every scheme that writes or reads such a page uses this one writer and reader.
#ifndef BBT_SIGNATURE_PAGE_H
#define BBT_SIGNATURE_PAGE_H

#include "BadBlockMgr.h"

// Where a scheme puts the fields in its page (page byte offsets).
struct BBT_PLACEMENT {
    // Table byte t sits at page byte t + sectorGap * (t / sectorBytes): contiguous with
    // sectorGap 0, or interleaved into sectors of sectorBytes table bytes, each followed by
    // sectorGap bytes of its own (512 and 16 in pages of 528-byte sectors).
    u32 sectorBytes;
    u32 sectorGap;
    u32 signatureAt;    // the four signature bytes
    u32 versionAt;      // the version byte
    u32 erasedChecked;  // bytes after the version that a reader requires to be 0xFF
};

class BbtSignaturePage {
public:
    enum COPY_E { COPY_MAIN, COPY_MIRROR };
    enum { SIGNATURE_BYTES = 4, VERSION = 0x01 };
    static constexpr u32 NO_BYTE = 0xFFFFFFFF; // a table byte with no place in the page

    static const u8 SIGNATURE_MAIN[SIGNATURE_BYTES];   // "Bbt0"
    static const u8 SIGNATURE_MIRROR[SIGNATURE_BYTES]; // "1tbB"

    // The page byte of table byte t; NO_BYTE when it lies at or past pageBytes.
    static u32 TableByteAt(const BBT_PLACEMENT& p, u32 t, u32 pageBytes);

    // The page of a copy before its code: every byte 0xFF, the copy's signature and the
    // version, then each listed bad block's field cleared. A block whose table byte has no
    // place in the page is not written.
    static void Build(const BBT_PLACEMENT& p, u8* page, u32 pageBytes, COPY_E copy,
                      const BadBlockMgr::BB_TABLE_ENTRY* list, u32 listed);
    // The copy's signature and the version, in a page otherwise left as it is.
    static void SignatureWrite(const BBT_PLACEMENT& p, u8* page, u32 pageBytes, COPY_E copy);
    // Clears the two bits of `block`; returns the page byte changed, or NO_BYTE.
    static u32 BadBlockMark(const BBT_PLACEMENT& p, u8* page, u32 pageBytes, u32 block);

    // Whether the page is a main copy: the main signature, the version and the erased bytes
    // the placement checks. A mirror is never taken for a table.
    static bool IsMain(const BBT_PLACEMENT& p, const u8* page, u32 pageBytes);
    // Whether the page is the copy `copy`: its signature, the version and the erased bytes.
    static bool IsCopy(const BBT_PLACEMENT& p, const u8* page, u32 pageBytes, COPY_E copy);
    // The first block at or after *block, below `blocks`, that the page marks bad (field 00),
    // into *block; false when there is none. Table bytes of 0xFF are passed over whole.
    static bool NextBadBlock(const BBT_PLACEMENT& p, const u8* page, u32 pageBytes, u32 blocks, u32* block);
};

#endif
