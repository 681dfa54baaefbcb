// Scheme 270 "Generic MPF IMX27 BBT": the i.MX Hamming table layout of the i.MX27. Every used
// partition is a data partition; the device's last four blocks are reserved for the tables:
// each socket's main table ("Bbt0") goes to the first good block of them counted from the
// device's end (logical m_dev_blocks - 1), its mirror ("1tbB") to the second (logical
// m_dev_blocks - 2), page 0 of each built from erased bytes with the socket's bad blocks and
// codes, the other pages left unprogrammed. Both are programmed before the image. A device
// programmed before gives its bad blocks from its main table, or from its mirror alone.
#ifndef BBMGR_GMPF_NFC_IMX27_BBT_H
#define BBMGR_GMPF_NFC_IMX27_BBT_H

#include "gmpf/GmpfImxBbt.h"

class BBMgr_GMPF_NFC_IMX27_BBT : public GmpfImxBbtMgr {
public:
    enum { RESERVED_BLOCKS = 4, TABLE_BLOCKS = 2 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_GMPF_NFC_IMX27_BBT(BB_SCHEME_CTOR_PARAMS);

    u32 NumBlocksReadGet() override;
    // The image's page below the table blocks; page 0 of the two table blocks each socket's
    // table page, their other pages not programmed.
    void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
    void NewDevicesNotify() override;
    // The partitions' maps, then each socket's two table blocks in the reserved area.
    void MapBlocks() override;
    u32 GetNumBlocksPreProg() override;

protected:
    void FrameSettingsRead() override;
    void PartitionSettingsRead() override;
    void ReservedBlocksSelect() override;
    bool MirrorTaken() override { return true; }
    // On while an active socket has no table yet.
    bool CandidatesGoOn() override;
    bool MappedBlocksListed() override { return false; }

    // Fewer than two good blocks among the reserved ones: the blocks missing as the address.
    static const SOCKET_REJECT REJECT_TABLE_BLOCKS;
};

#endif
