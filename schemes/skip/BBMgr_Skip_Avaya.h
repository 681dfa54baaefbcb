// Scheme 267: the plain skip from block 0; up to 16 partitions given by the QMP settings decide
// which image blocks the job programs (each partition's image blocks and block 0). Page 0 of
// logical block 0 becomes, for each socket, the partition header: magic 0xB005F1AD and nine
// named entries with the physical start, image length and span, in bytes, of partitions 1 to
// 9 as that socket's bad blocks place them, every number little-endian; its spare area holds
// the BCH code (GF(2^13), t = 8) of each 512-byte quarter of the page.
#ifndef BBMGR_SKIP_AVAYA_H
#define BBMGR_SKIP_AVAYA_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_Avaya : public BBMgr_Skip {
public:
    enum {
        AVAYA_PARTITIONS = 16,
        HEAD_ENTRIES = 9,        // the header describes partitions 1 to 9
        HEAD_BYTES = 428,        // one socket's header
        HEAD_ENTRY_AT = 8,       // entry j at 8 + 28 j: start, image length, span, name
        HEAD_ENTRY_BYTES = 28,
        HEAD_NAME_BYTES = 16,
        HEAD_BUF_BYTES = 1812,   // the four headers, and room the buffer keeps after them
        PAGE_BUF_EXTRA = 100,    // room each page buffer keeps past the page
        SECTOR_BYTES = 512,      // a quarter of the header page's main area
        SECTOR_SPARE = 16,       // and of its spare area
        PARITY_AT = 3,           // the parity's place in a spare quarter
        PARITY_BYTES = 13
    };
    static const u32 HEAD_MAGIC = 0xB005F1AD;

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_Skip_Avaya(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    bool BadBlocksReadNotify() override;
    ~BBMgr_Skip_Avaya() override;

    // The four sockets' headers from the bad blocks of the last power up. Returns 0.
    int GenerateHead();
    // The parity of `length` bytes in 13 bytes: BCH over GF(2^13) with x^13 + x^4 + x^3 + x + 1,
    // t = 8, the message and the parity most significant bit first. The code of m 13 and t 8 is
    // the one served; any other leaves parity as it is.
    static void bch_ecc(const u8* data, int length, u8* parity, int m, int t);

protected:
    bool IsPartitionUsed(u32 partition) const;

    u32 m_dwPartitionStart[AVAYA_PARTITIONS];
    u32 m_dwPartitionEnd[AVAYA_PARTITIONS];
    u32 m_dwPartitionLength[AVAYA_PARTITIONS];
    u8* m_head_page_p[BB_MAX_DUTS];
    u32 m_blocksize; // main-area bytes of a block
    u32 m_dwPartitionGap[AVAYA_PARTITIONS];
    u8* m_head_buf_p;
    u32 m_dwPartitionSize[AVAYA_PARTITIONS]; // End - Start + 1, as the partition rules take it
};

#endif
