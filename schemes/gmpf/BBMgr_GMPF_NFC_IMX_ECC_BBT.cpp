// Scheme 173: the i.MX Hamming table page built on the image's placeholder.
#include "gmpf/BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include "support/ImageContent.h"
#include "support/SchemeSupport.h"

#include <cstring>

namespace {

const char kSrcFile[] = "BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp";

const PARTITION_VARIANT kVariant = MpfFrameVariant("BBMgr_GMPF_NFC_IMX_ECC_BBT", kSrcFile, __LINE__);

// The placeholder's first bytes: the signature, the version and an erased byte.
const u8 kPlaceholder[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};

} // namespace

BadBlockMgr* BBMgr_GMPF_NFC_IMX_ECC_BBT::Construct(BB_SCHEME_PARAMS* p)
{
    return new (ALIGNED_BUF_POOL) BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_ARGS(p), 0);
}

BBMgr_GMPF_NFC_IMX_ECC_BBT::BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_CTOR_PARAMS) : GmpfImxBbtMgr(BB_SCHEME_CTOR_ARGS, kVariant)
{
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::FrameSettingsRead()
{
    Post(0, "BBMgr_GMPF_NFC_IMX_ECC_BBT was built on %s %s", __DATE__, __TIME__);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::TablePageFitCheck()
{
    ImxTableFitCheck();
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::ReservedBlocksSelect()
{
    // The host programs the table block ahead of the image only while it is selected.
    m_api_p->SectorSelectSet(1, m_dev_blocks - 1, true);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info)
{
    UnplacedImageCheckOnce("bad blocks kept in place");
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_GANG;
    // A blank check or erase asks for erased bytes only.
    if (block != m_dev_blocks - 1 || page != 0 || !ImageContent::ImagePassRunning(m_api_p))
        return;
    const u8* image = data[0];
    if (!image || std::memcmp(image, kPlaceholder, sizeof kPlaceholder) != 0) {
        Post(0, "BB-TABLE not found in image.bin - %d", static_cast<int>(page));
        m_api_p->ExceptionRaise(ERR_DATA, __LINE__, kSrcFile, "Bbt0 Signature not found in image.bin");
    }
    mode = DATA_MODE_PER_SOCKET;
    for (u32 d = 0; d < BB_MAX_DUTS; d++) {
        u8* buf = m_TablePage_p[d];
        if (!buf)
            continue;
        std::memcpy(buf, image, m_page_sz_bytes);
        std::memset(buf, 0xFF, m_t);
        ImxTableFinish(d, buf, BbtSignaturePage::COPY_MAIN);
        data[d] = buf;
    }
}

BB_SCHEME_REGISTER(173, "Generic MPF NFC_IMX_ECC & BBT", BBMgr_GMPF_NFC_IMX_ECC_BBT, BBMgr_GMPF_NFC_IMX_ECC_BBT);
