// Scheme 149: the SMP partitions of scheme 66, at most 16, with the first taken as a boot
// partition that keeps the host's selection over its whole extent. Only the blocks after the
// image data of the later partitions are deselected; every block outside the partitions keeps
// the host's selection and has no place on any socket. No special bad-block mark is offered.
#ifndef BBMGR_SKIPMPF_NO_OMAP_H
#define BBMGR_SKIPMPF_NO_OMAP_H

#include "skip/BBMgr_SkipMPF.h"

class BBMgr_SkipMPF_No_OMAP : public BBMgr_SkipMPF {
public:
    enum { SMP_BOOT_MAX_PARTITIONS = 16 };

    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

    BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_PARAMS);

    void Initialize() override;
    bool HasSpecialBBmark() override;
    u16* GetSpecialBBmark() override;

protected:
    BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_PARAMS, const PARTITION_VARIANT& variant);
};

#endif
