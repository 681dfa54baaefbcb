// The standard NAND algorithm: initialisation. Caches the host's addresses, builds the NAND
// engine driver, reads the job's settings, builds the bad-block scheme the job selects and
// prepares the buffers the operations need. Everything an operation later decides from a
// setting is decided here.
#include "StdNand.h"

#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "platform/ose.h"

#include <cstdio>
#include <cstring>

namespace {

// Errors raised here name this file.
const char kSrcFile[] = "StdNandInit.cpp";

const u16 LINE_NO_PRIMARY_INFO = 1491;
const u16 LINE_NO_SECONDARY_INFO = 1500;
const u16 LINE_NANDAPI_INIT = 1512;
const u16 LINE_INIT_FAILED = 1671;
const u16 LINE_PAGE_BITS_14 = 1703;
const u16 LINE_PAGE_BITS_254 = 1708;
const u16 LINE_FILL00_JOB = 1739;
const u16 LINE_VERIFY_AFTER = 1781;
const u16 LINE_VERIFY_LEVEL = 1798;
const u16 LINE_NO_FREE_STATUS = 1838;
const u16 LINE_NO_LAST_FREE = 1842;
const u16 LINE_BBMARK_STYLE = 1875;
const u16 LINE_NO_DIE_INFO = 1922;

const char SF_BB_MAX[] = "BB: max allowed";
const char SF_BB_POSITION[] = "BB: mark position";
const char SF_BB_MASK[] = "BB: mark mask";
const char SF_CHECK_BBMARK[] = "Check BB Marker In DataFile";
const char SF_PAGE_BITS[] = "Error bits allowed in one page";
const char SF_CHIP_BITS[] = "Error bits allowed per chip";
const char SF_FORCE_OTP_BLANK[] = "Force OTP Blank Check";
const char SF_BB_TYPE[] = "Bad block handling type";
const char SF_FILL00[] = "Fill00 to Initial BB";
const char SF_VERIFY_AFTER[] = "Verify After Programming";
const char SF_VERIFY_LEVEL[] = "Verify Level";
const char SF_SKIP_FREE[] = "Skip Free Pages";
const char SF_SKIP_LAST_FREE[] = "Skip Last Free Space";
const char SF_BB_DETECTION[] = "bad block detection";
const char SF_NO_SAFETY_ID[] = "forcely close safety ID check";
const char SF_HARDWARE_ECC[] = "Hardware ECC";
const char SF_DISABLE_TL[] = "Disable Translane";
const char SF_EXTRA_IDS[] = "extra ID: check extra IDs";
const char SF_EXTRA_ID_VALUE[] = "extra ID: %dth ID value";

const u32 NO_CHIP_LIMIT = 0x0FFFFFFF;
const u32 MAX_PAGE_BITS_ENGINE = 14;
const u32 MAX_PAGE_BITS = 254;
const int PARAM_STR_JOB = 19;
const int JOB_PROGRAM = 1;
const int SMALL_PAGE_MAIN_WORDS = 1024;
const int BBMARK_PATTERN_CODES = 32; // codes before the end entry of the x16 small-page pattern

// When the device gives no die descriptions the whole device is one die. The module serves
// one device, so the description lives as long as the module.
NandDieInfo g_oneDie;

} // namespace

// The steps run in this order: each later step may rely on what an earlier one decided (the
// scheme is built from the bad-block limit, the style query needs the scheme, the streaming
// switch-off needs the free-page settings and the die count).
void StdNand::Initialize()
{
    ose::dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);

    BadBlockInfoAlloc();
    TWAlgorithm::Initialize();
    EngineCreate();
    BadBlockMarkSettingsRead();
    BusyPollDelaySet();
    EngineAndPinsSetUp();
    SchemeBuild();
    m_FlashProgAPI_p->ParamStrGet(PARAM_STR_JOB); // asked for, not used
    ErrorBitSettingsRead();
    JobSettingsRead();
    ReadRegistersSetUp();
    VerifySettingsRead();
    PageBuffersPrepare();
    BadBlockDetectionStyleSet();
    const u32 dies = DieInfoSetUp();
    SchemeBuffersPrepare();

    FlashProgAPI* api = m_FlashProgAPI_p;
    api->EvtLogPost("While an addressed error report, The address is formatted as:\n");
    api->EvtLogPost("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");

    SafetyAndECCSettingsRead();
    StreamingSwitchOff(dies);
    ExtraIDSettingsRead();
}

// The per-block bad-block records of the two detections, built once for the module's life.
void StdNand::BadBlockInfoAlloc()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    if (!m_PrimaryBadBlockInfo_p) {
        m_PrimaryBadBlockInfo_p = static_cast<u8*>(api->MemAlloc(m_DevBlocks));
        if (!m_PrimaryBadBlockInfo_p)
            api->ExceptionRaise(ERR_SETTING, LINE_NO_PRIMARY_INFO, kSrcFile, "No enough memory m_PrimaryBadBlockInfo_p");
    }
    if (!m_SecondaryBadBlockInfo_p) {
        m_SecondaryBadBlockInfo_p = static_cast<u8*>(api->MemAlloc(m_DevBlocks));
        if (!m_SecondaryBadBlockInfo_p)
            api->ExceptionRaise(ERR_SETTING, LINE_NO_SECONDARY_INFO, kSrcFile,
                                "No enough memory m_SecondaryBadBlockInfo_p");
    }
}

// The engine driver is built once; its detection runs on every initialisation.
void StdNand::EngineCreate()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    if (!m_nand_api_p)
        m_nand_api_p = NANDHardwareAPI::CreateObj();
    if (!m_nand_api_p)
        MemoryRefuse(api, "m_nand_api_p", __LINE__, kSrcFile);
    if (m_nand_api_p->Initialize(api, m_DirectPinAdapter) != 0)
        api->ExceptionRaise(ERR_DATA, LINE_NANDAPI_INIT, kSrcFile, "NandAPI initialize failed");
}

// The bad-block limit, the mark's position and its compare mask; on x16 small-page devices the
// position and mask are written into the special mark pattern as well.
void StdNand::BadBlockMarkSettingsRead()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    u32 value = 0;

    if (api->SFValueGet(SF_BB_MAX, &value) && value < m_DevBlocks)
        m_BlkBadMax = value;

    const bool smallPage16 = m_DataWidth == 16 && m_MainWords < static_cast<u32>(SMALL_PAGE_MAIN_WORDS);
    if (api->SFValueGet(SF_BB_POSITION, &value) && value < m_SpareWords) {
        // The x16 small-page pattern has one code per spare word up to its end entry.
        if (smallPage16 && value >= static_cast<u32>(BBMARK_PATTERN_CODES))
            SettingRefuse(api, SF_BB_POSITION, __LINE__, kSrcFile);
        m_BadBlkmarkOffset = value;
        if (smallPage16) {
            for (int i = 0; i < BBMARK_PATTERN_CODES; ++i)
                default_BBmark_16bitsmallpage[i] = 0;
            default_BBmark_16bitsmallpage[BBMARK_PATTERN_CODES] = 15;
            default_BBmark_16bitsmallpage[value] = 2;
        }
    }

    m_BBMarkCompMask = m_BusCompMask;
    if (api->SFValueGet(SF_BB_MASK, &value) && value != 0xFFFF && m_DataWidth > 8 && !m_bUse8BitBadBlockMarking) {
        m_BBMarkCompMask = static_cast<u16>(value);
        if (smallPage16) {
            // Each code keeps its combining rule and takes the bytes the mask leaves compared.
            int andCode = 0;
            int orCode = 0;
            if (value == 0) {
                andCode = 2;
                orCode = 1;
            } else if (value == 0xFF00) {
                andCode = 4;
                orCode = 3;
            } else if (value == 0x00FF) {
                andCode = 6;
                orCode = 5;
            }
            for (int i = 0; andCode && i < BBMARK_PATTERN_CODES; ++i) {
                u16& code = default_BBmark_16bitsmallpage[i];
                if (code == 2 || code == 4 || code == 6)
                    code = static_cast<u16>(andCode);
                else if (code == 1 || code == 3 || code == 5)
                    code = static_cast<u16>(orCode);
            }
        }
    }
    ose::dbgprintf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", static_cast<int>(m_BlkBadMax),
                   static_cast<int>(m_BadBlkmarkOffset), static_cast<unsigned>(m_BBMarkCompMask));
}

// The delay before the engine polls ready/busy, from the device's busy-time class.
void StdNand::BusyPollDelaySet()
{
    const u32 pollShift = (m_DevParms_p->DevFlags2 >> 8) & 0xF;
    m_uSdelayBusyPoll = pollShift == 0 ? 0 : 50 * (1u << pollShift) - 50;
    ose::dbgprintf("m_uSdelayBusyPoll = #%d(uS)\n", static_cast<int>(m_uSdelayBusyPoll));
}

// The job's bad-block scheme, built once and told about the image; without one the
// algorithm cannot go on.
void StdNand::SchemeBuild()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    BadBlockMgr::GetAllBBSchemes();
    if (!m_bb_mgr_p) {
        BadBlockMgr::BB_SCHEME_PARAMS params;
        params.dev_blocks = m_DevBlocks;
        params.img_blocks = m_ImgBlocks;
        params.pages_per_blk = m_PagesPerBlock;
        params.blk_bad_max = m_BlkBadMax;
        params.page_size = m_MainWords;
        params.spare_sz = m_SpareWords;
        params.api_p = api;
        params.data_width = m_DevParms_p->bus_width;
        params.die_avail_start = static_cast<u32>(m_DieAvailStart);
        params.die_img_start = static_cast<u32>(m_DieImgStart);
        params.die_avail_end = static_cast<u32>(m_DieAvailEnd);
        params.die_img_end = static_cast<u32>(m_DieImgEnd);
        params.dev_avail_size = static_cast<u32>(m_DevAvailSize);
        m_bb_mgr_p = BadBlockMgr::Construct(&params, const_cast<char*>(m_SchemeSettingName));
        if (m_bb_mgr_p) {
            const u32 offset = m_bb_mgr_p->GetBadBlockMarkOffset();
            if (offset != 0)
                m_BadBlkmarkOffset = offset & 0xFF;
            m_bb_mgr_p->Initialize();
            m_bb_mgr_p->NewImageDataNotify();
            m_bInitialized = true;
        }
    }
    if (!m_bInitialized)
        api->ExceptionRaise(ERR_SETTING, LINE_INIT_FAILED, kSrcFile, "Initialization failed");
}

// The image mark check and the bit errors a page and a chip may have; the page allowance is
// held to what the fitted engine can count.
void StdNand::ErrorBitSettingsRead()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    char text[200];
    u32 value = 0;

    m_CheckBBMarkInDataFile = true;
    if (api->SFValueGet(SF_CHECK_BBMARK, &value) && value == 0)
        m_CheckBBMarkInDataFile = false;

    m_PageErrorBitsAllowed = m_CurPageErrorBitsAllowed = 0;
    if (api->SFValueGet(SF_PAGE_BITS, &value)) {
        m_PageErrorBitsAllowed = m_CurPageErrorBitsAllowed = value;
        std::snprintf(text, sizeof text, "Error bits allowed in one page=#%d", static_cast<int>(value));
        api->EvtLogPost(text);
    }
    m_ErrorBitsAllowedPerChip = NO_CHIP_LIMIT;
    if (api->SFValueGet(SF_CHIP_BITS, &value) && value != 0) {
        m_ErrorBitsAllowedPerChip = value;
        std::snprintf(text, sizeof text, "Error bits allowed per chip=#%d", static_cast<int>(value));
        api->EvtLogPost(text);
    }
    const u16 fpga = m_nand_api_p->m_FPGAVersion;
    if (m_CurPageErrorBitsAllowed > MAX_PAGE_BITS_ENGINE && fpga != 0xF116 && fpga != 0xF117)
        api->ExceptionRaise(ERR_SETTING, LINE_PAGE_BITS_14, kSrcFile, "Error bits allowed per page exceeds maximum of 14");
    if (m_CurPageErrorBitsAllowed > MAX_PAGE_BITS) {
        if (m_nand_api_p->m_ErrBitsAllowedPerSector != 0)
            api->EvtLogPost("We don't check SF <Error bits allowed in one page>");
        else
            api->ExceptionRaise(ERR_SETTING, LINE_PAGE_BITS_254, kSrcFile,
                                "Error bits allowed per page exceeds maximum of 254");
    }
}

// The OTP blank check, the scheme ID the erase looks at, and zero filling of factory bad
// blocks, which only a program job may ask for.
void StdNand::JobSettingsRead()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    char text[200];
    u32 value = 0;

    m_ForceOTPBlankCheck = false;
    if (api->SFValueGet(SF_FORCE_OTP_BLANK, &value))
        m_ForceOTPBlankCheck = value != 0;
    if (m_ForceOTPBlankCheck)
        ose::dbgprintf("Force OTP Blank Check Enabled \n");

    m_BBSchemeID = 1;
    if (api->SFValueGet(SF_BB_TYPE, &value)) {
        m_BBSchemeID = value;
        if (value == 0)
            ose::dbgprintf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");
    }

    m_Fill00ToInitialBB = false;
    if (api->SFValueGet(SF_FILL00, &value) && value != 0) {
        if (api->JobTypeGet() != JOB_PROGRAM) {
            std::snprintf(text, sizeof text, "\"%s\" can only be used in Program Job", SF_FILL00);
            api->ExceptionRaise(ERR_SETTING, LINE_FILL00_JOB, kSrcFile, text);
        }
        m_Fill00ToInitialBB = true;
        ose::dbgprintf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
    }
}

// Where each socket's read byte shows, and which status bit means ready.
void StdNand::ReadRegistersSetUp()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    for (int n = 0; n < NUM_DUTS; ++n)
        m_DutDataReg_p[n] = static_cast<volatile u16*>(api->RegAddrGet(13 + n));

    m_ReadyBit = 0x40;
    if (m_DevParms_p->DevFlags1 & FLAGS1_READY_BIT_GIVEN) {
        m_ReadyBit = static_cast<u16>(1u << ((m_DevParms_p->DevFlags1 >> 20) & 0x7));
        ose::dbgprintf("Ready Bit status is 0x%X\n", static_cast<unsigned>(m_ReadyBit));
    }
}

// Whether programming verifies, and how many of the pages a verify compares.
void StdNand::VerifySettingsRead()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    char text[200];
    u32 value = 0;

    if (api->SFValueGet(SF_VERIFY_AFTER, &value)) {
        std::snprintf(text, sizeof text, "%s=%d", SF_VERIFY_AFTER, static_cast<int>(value));
        api->EvtLogPost(text);
        if (value > 1)
            SettingRefuse(api, SF_VERIFY_AFTER, LINE_VERIFY_AFTER, kSrcFile);
        m_VerifyAfterProgramming = value == 1;
    }

    m_VerifyLevelDivisor = 1;
    if (api->SFValueGet(SF_VERIFY_LEVEL, &value)) {
        std::snprintf(text, sizeof text, "%s=%d", SF_VERIFY_LEVEL, static_cast<int>(value));
        api->EvtLogPost(text);
        switch (value) {
        case 10: m_VerifyLevelDivisor = 10; break;
        case 25: m_VerifyLevelDivisor = 4; break;
        case 50: m_VerifyLevelDivisor = 2; break;
        case 100: m_VerifyLevelDivisor = 1; break;
        default:
            SettingRefuse(api, SF_VERIFY_LEVEL, LINE_VERIFY_LEVEL, kSrcFile);
        }
    }
}

// The blank page, and the free-page records when the job skips free pages.
void StdNand::PageBuffersPrepare()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    u32 value = 0;

    // The blank page is made afresh on every run; the one of an earlier run goes back first.
    if (m_BlankPage_p) {
        api->MemFree(m_BlankPage_p);
        m_BlankPage_p = nullptr;
    }
    m_BlankPage_p = static_cast<u8*>(HostMemAlloc(api, m_PageBytes, "m_BlankPage_p", __LINE__, kSrcFile));
    std::memset(m_BlankPage_p, 0xFF, m_PageBytes);

    m_SkipFreePages = api->SFValueGet(SF_SKIP_FREE, &value) && value != 0;
    m_SkipLastFreeSpace = api->SFValueGet(SF_SKIP_LAST_FREE, &value) && value != 0;
    if (!m_SkipFreePages && !m_SkipLastFreeSpace)
        return;
    if (m_SkipFreePages)
        ose::dbgprintf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
    if (m_SkipLastFreeSpace)
        ose::dbgprintf("Within a block, The last Free spaces which all pages are filled with all 0xFF will "
                       "skip programming\n");
    // One bit per image page, rounded up to whole bytes.
    const u32 statusBytes = (m_ImgBlocks * m_PagesPerBlock + 7) / 8;
    if (!m_pPageFreeStatus) {
        m_pPageFreeStatus = static_cast<u8*>(api->MemAlloc(statusBytes));
        if (!m_pPageFreeStatus)
            api->ExceptionRaise(ERR_SETTING, LINE_NO_FREE_STATUS, kSrcFile, "No enough space for m_pPageFreeStatus");
    }
    if (!m_pBlockLastFreeSpaceBgnPage) {
        m_pBlockLastFreeSpaceBgnPage = static_cast<u16*>(api->MemAlloc(m_ImgBlocks * 2));
        if (!m_pBlockLastFreeSpaceBgnPage)
            api->ExceptionRaise(ERR_SETTING, LINE_NO_LAST_FREE, kSrcFile,
                                "No enough space for m_pBlockLastFreeSpaceBgnPage");
    }
    std::memset(m_pPageFreeStatus, 0, statusBytes);
    for (u32 b = 0; b < m_ImgBlocks; ++b)
        m_pBlockLastFreeSpaceBgnPage[b] = 0xFFFF;
}

// Bad-block detection by the scheme's own marks instead of the factory marks; the scheme says
// which kind of mark it reads.
void StdNand::BadBlockDetectionStyleSet()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    u32 value = 0;

    m_BBMarkStyle = BadBlockMgr::BBMARK_DEFAULT;
    m_BBDetection = 0;
    if (!api->SFValueGet(SF_BB_DETECTION, &value))
        return;
    m_BBDetection = value;
    if (value == 0)
        return;
    const int style = m_bb_mgr_p->BB_QueryStyle();
    m_BBMarkStyle = static_cast<BadBlockMgr::BBMARK_STYLE_E>(style);
    Post2EvtLog("WARNNING! Use BBM specified BB mark style, this should normally only be for "
                "RE-PROGRAMMING!\n");
    api->EvtLogPost("Please NOT insert programmed chips and blank chips together!\n");
    switch (style) {
    case BadBlockMgr::BBMARK_DEFAULT:
        api->EvtLogPost("BBM Use BBMARK_DEFAULT BB mark style\n");
        if (m_DevParms_p->DevFlags3 & FLAGS3_BBMARK_00_MEANS_BAD)
            api->EvtLogPost("value 0x00 of BB mark means bad block, otherwise good block\n");
        break;
    case BadBlockMgr::BBMARK_PAGECHECK:
        api->EvtLogPost("BBM Use BBMARK_PAGECHECK BB mark style\n");
        break;
    case BadBlockMgr::BBMARK_TABLE:
        api->EvtLogPost("BBM Use BBMARK_TABLE BB mark style\n");
        break;
    default:
        api->ExceptionRaise(ERR_SETTING, LINE_BBMARK_STYLE, kSrcFile, "Error: Unknown BB MARK STYLE");
    }
}

// The die description (the whole device as one die when the device gives none); returns the
// number of dies.
u32 StdNand::DieInfoSetUp()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    const u32 dies = ((m_DevParms_p->DevFlags3 >> FLAGS3_DIES_SHIFT) & 0xF) + 1;
    if (!m_DieInfo_p) {
        if (dies > 1)
            api->ExceptionRaise(ERR_SETTING, LINE_NO_DIE_INFO, kSrcFile, "Error: No die info while die numbers > 1");
        std::memset(&g_oneDie, 0, sizeof g_oneDie);
        g_oneDie.device_id = m_DevParms_p->device_id;
        g_oneDie.ce_pin = m_CePin;
        g_oneDie.first_block = 0;
        g_oneDie.last_block = m_DevBlocks - 1;
        m_DieInfo_p = &g_oneDie;
    }

    ose::dbgprintf("bad block detection is #%d\n", static_cast<int>(m_BBDetection));
    ose::dbgprintf("StdNand::Initialize DieNumber = #%d\n", static_cast<int>(dies));
    if (m_DevParms_p->DevFlags3 & FLAGS3_DIE_RELATIVE_BLOCKS)
        ose::dbgprintf("SUBTRACT_STARTBLK for die block translate = true\n");
    if (m_DevParms_p->DevFlags3 & FLAGS3_ZHII_STD_MODE)
        ose::dbgprintf("Force ZHII to use std mode\n");
    if (m_PageBytes % 4 != 0)
        ose::dbgprintf("Warnning, pagesize = #%dB not 4bytes aligned!\n", static_cast<int>(m_PageBytes));
    return dies;
}

// What the scheme needs of the algorithm before the job: a note when it disturbs the blank
// check, and the record of the blocks it has pre-programmed.
void StdNand::SchemeBuffersPrepare()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    if (m_bb_mgr_p->BBMDisturbBlankCheck())
        ose::dbgprintf("BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die "
                       "supportted!\n");

    const u32 preProg = m_bb_mgr_p->GetNumBlocksPreProg();
    if (preProg == 0)
        return;
    if (m_PreProgBlocks_p) {
        api->MemFree(m_PreProgBlocks_p);
        m_PreProgBlocks_p = nullptr;
    }
    m_PreProgBlocks_p = static_cast<u8*>(HostMemAlloc(api, preProg + 5, "m_PreProgBlocks_p", __LINE__, kSrcFile));
    std::memset(m_PreProgBlocks_p, 0, preProg + 5);
    ose::dbgprintf("#%d blocks needs to be pre-programmed!\n", static_cast<int>(preProg));
}

// The identification's safety check switch and the chips' own ECC.
void StdNand::SafetyAndECCSettingsRead()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    u32 value = 0;

    m_NoSafetyIDCheck = api->SFValueGet(SF_NO_SAFETY_ID, &value) && value != 0;
    if (m_NoSafetyIDCheck)
        Post2EvtLog("safety ID check(what is designed to make sure the chip is properly working while detect BB) "
                    "had been forcely closed, NOT recommend!\n");

    m_HardwareECC = api->SFValueGet(SF_HARDWARE_ECC, &value) && value == 1;
}

// Streaming from storage cannot skip free pages, use the chips' ECC or switch dies; each reason
// switches it off for the module's life, with its line.
void StdNand::StreamingSwitchOff(u32 dies)
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    u32 value = 0;

    if (m_SkipFreePages || m_SkipLastFreeSpace) {
        bDisable_TL = true;
        api->EvtLogPost("Disable TL as Skip Free Pages enabled.\n");
    }
    const u32 progBlocks = m_bb_mgr_p->NumBlocksProgGet();
    for (u32 b = 0; b < progBlocks; ++b) {
        if (api->SectorSelectedGet(1, static_cast<u32>(b + m_SectorBase)) && QueryExpOnChipECCState(static_cast<int>(b))) {
            bDisable_TL = true;
            api->EvtLogPost("Disable TL as On-Chip ECC enabled.\n");
            break;
        }
    }
    if (dies > 1) {
        bDisable_TL = true;
        api->EvtLogPost("Disable TL as Multi-Dies not supported yet\n");
    }
    if (api->SFValueGet(SF_DISABLE_TL, &value) && value != 0) {
        bDisable_TL = true;
        api->EvtLogPost("Disable TL as special feature disabled it\n");
    }
    if (IsSupported(ALG_SUPPORT_TL)) {
        api->EvtLogPost("WARNNING: Translane can't fully support checking BB mark within data file\n");
        api->EvtLogPost("Translane can be disabled via speical feature [Disable Translane]\n");
    }
}

// The extra ID bytes the identification checks; an ID the job does not give is expected erased.
void StdNand::ExtraIDSettingsRead()
{
    FlashProgAPI* api = m_FlashProgAPI_p;
    char text[200];
    u32 value = 0;

    m_ExtraIDCount = 0;
    if (!api->SFValueGet(SF_EXTRA_IDS, &value))
        return;
    if (value >= 1 && value <= static_cast<u32>(MAX_EXTRA_IDS))
        m_ExtraIDCount = value;
    int len = std::snprintf(text, sizeof text, "check #%d extra IDs: ", static_cast<int>(m_ExtraIDCount));
    for (u32 i = 1; i <= m_ExtraIDCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, SF_EXTRA_ID_VALUE, static_cast<int>(i));
        m_ExtraID[i - 1] = 0xFFFF;
        if (api->SFValueGet(name, &value))
            m_ExtraID[i - 1] = static_cast<u16>(value);
        len += std::snprintf(text + len, sizeof text - len, "_0x%X", static_cast<unsigned>(m_ExtraID[i - 1]));
    }
    if (m_ExtraIDCount > 0)
        Post2EvtLog(text);
}
