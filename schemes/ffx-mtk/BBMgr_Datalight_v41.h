// Scheme 210: the FlashFX Pro 3.0 layout for the 4.1 flash manager, whose block-map pages
// carry a block-status byte and two copies of the block-map code in their spare area. Also
// the inner FlashFX scheme of the composite schemes, which build it by its ID.
#ifndef BBMGR_DATALIGHT_V41_H
#define BBMGR_DATALIGHT_V41_H

#include "BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
public:
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgrDatalight_v41(BB_SCHEME_CTOR_PARAMS);

    virtual void Initialize();
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    virtual ~BBMgrDatalight_v41();

protected:
    u16 m_ecc1_pos;   // spare byte where the first code copy starts
    u16 m_ecc2_pos;   // spare byte where the second copy starts
    u16 m_status_pos; // spare byte of the block-status byte; at or past the spare area: none
    bool m_hw_ecc;     // the header's code is left to the hardware
    bool m_header_ecc; // write the status byte and the code at all

private:
    // A spare position setting, taken when a whole code fits behind it.
    void EccPositionRead(const char* name, u16* position);
    // The status byte and the codes of one block-map page, in place; the same every time.
    void HeaderSpareFill(u8* page);
};

#endif
