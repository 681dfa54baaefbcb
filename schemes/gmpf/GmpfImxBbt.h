// The i.MX Hamming table layouts on the relocating partition frame: the older i.MX NAND flash
// controllers keep a signature bad-block table page whose table bytes fill page bytes
// 0 .. t - 1 (t = the main area's bus words / 4: 512 on this device), followed by the signature
// ("Bbt0", or "1tbB" for a mirror), the version 0x01 and 0xFF at t .. t + 5, the controller's
// code of page bytes 0..511 (make_ecc_512byte) at t + 6 .. t + 8 and that of the signature's
// first three bytes (make_ecc_3byte) at t + 9, t + 10, both low byte first. The tables are
// found again at power up in the device's last four blocks.
//
// The debug level starts at 0 and is read again from "Debug Messages in Eventlog" before the
// maps are built, after them and for every candidate page, keeping its value when the setting
// is absent; the listings after the maps appear only while it is not 0. A table that lists its
// own block bad changes what is erased and programmed by level: at 1 the main table block is
// left out of erase and program, from 2 on it is erased and programmed, at 0 nothing changes.
#ifndef GMPF_IMX_BBT_H
#define GMPF_IMX_BBT_H

#include "mpf/MpfFrame.h"

class GmpfImxBbtMgr : public MpfFrameMgr {
public:
    enum { CODE_512_AT = 6, CODE_3_AT = 9, SIGNATURE_FIELD = 6 }; // offsets from t

    GmpfImxBbtMgr(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant);

    void MapBlocks() override;
    // The table block(s), programmed before the image: logical m_dev_blocks - 1 - index.
    u32 GetPreProgBlock(u32 index, u32* phys) override;
    bool BB_TableAnalyzeResult(int index, u16** pages) override;

protected:
    const BBT_PLACEMENT& TablePlacement() override;
    void OwnTableBlockMarked(u32 dut, u32 block, int index, u32 offset) override;
    void MapsList() override;
    // "Debug Messages in Eventlog" again, the level kept when the setting is absent.
    void DebugReread();
    // The table page of DUT d's buffer, its start already in place: the signature of `copy`,
    // the version and 0xFF, the DUT's bad blocks, the device's byte order, the two codes.
    void ImxTableFinish(u32 dut, u8* page, BbtSignaturePage::COPY_E copy);
    // A device whose blocks do not fit the table bytes before the signature is refused.
    void ImxTableFitCheck();
    // Whether a candidate page may be a mirror, taken while DUT d has no table yet.
    virtual bool MirrorTaken() { return false; }
    // BB_TableAnalyzeResult's answer after a candidate. Default: true, go on.
    virtual bool CandidatesGoOn() { return true; }
    // Whether the listings after the maps include the mapped blocks.
    virtual bool MappedBlocksListed() { return true; }

    u32 m_t; // the page byte of the signature, m_page_size / 4
    BBT_PLACEMENT m_placement;
};

#endif
