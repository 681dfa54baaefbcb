// Scheme 260: UBI partitions with the image's own erase-counter pages.
#include "mpf/BBMgr_H4XX_UBIFS.h"

#include "support/SchemeSupport.h"

namespace {

const BBMgr_HUMAXUBI::UBI_VARIANT kH4xxUbifs = {
    "BBMgr_H4XX_UBIFS",
    "BBMgr_H4XX_UBIFS: dtor\n",
    BBMgr_HUMAXUBI::EC_PAGE_COPIED,
    2112, // the header block's pages as a 2048 + 64-byte device holds them
    1,
    false,
    true,
    true,
    false,
    BBMgr_HUMAXUBI::PRINT_LAST_TEN,
    "0x%X ",
    "UBI Loading complite\n",
};

} // namespace

BadBlockMgr* BBMgr_H4XX_UBIFS::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_H4XX_UBIFS(BB_SCHEME_ARGS(p), 0);
}

BBMgr_H4XX_UBIFS::BBMgr_H4XX_UBIFS(BB_SCHEME_CTOR_PARAMS) : BBMgr_HUMAXUBI(BB_SCHEME_CTOR_ARGS, kH4xxUbifs) {}

BB_SCHEME_REGISTER(260, "H4XX UBIFS Style", BBMgr_H4XX_UBIFS, BBMgr_H4XX_UBIFS);
