// The standard NAND algorithm: construction in the aligned-buffer pool and destruction.
#include "StdNand.h"

#include "AdapterConfig.h"
#include "DeviceFlags.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "platform/ose.h"

#include <new>

namespace {

// Errors raised here name this file.
const char kSrcFile[] = "StdNand.cpp";

// Constructor lines, passed with their adapter-check errors.
const u16 LINE_CTOR_OBSOLETE = 878;
const u16 LINE_CTOR_PINS = 953;
const u16 LINE_CTOR_OTP = 1028;
const u16 LINE_CTOR_DIES = 1104;
const u16 LINE_CTOR_64 = 1182;

// The pins an adapter in direct pin mode wires to the NAND control signals.
const PIN_NAME_E DIRECT_WE_PIN = 0xA6;
const PIN_NAME_E DIRECT_OE_PIN = 0xA7;
const PIN_NAME_E DIRECT_ALE_PIN = 0xA5;
const PIN_NAME_E DIRECT_CLE_PIN = 0xA4;
const PIN_NAME_E DIRECT_SE_PIN = 0xA9;
const PIN_NAME_E OBSOLETE_CE_PIN = 8;

const u32 BBMARK_OFFSET_GIVEN = 0x8000;
const u32 BBMARK_OFFSET_FIELD = 0x7FFF;
const u32 NO_CHIP_LIMIT = 0x0FFFFFFF;
const int MARK_BAD_LIST_WORDS = 4;
// The second list holds the scheme's four list pointers: room for them at any pointer size.
const int MARK_BAD_POINTER_WORDS = static_cast<int>(MARK_BAD_LIST_WORDS * sizeof(void*) / sizeof(u32));

// A constructor runs before the host interface is known: the error reaches a host only if
// one is already registered with the services; otherwise it is a debug line.
void CtorError(FlashProgAPI* api, u32 code, u16 line, const char* message)
{
    if (api)
        api->ExceptionRaise(code, line, kSrcFile, message);
    LM_Phapi::ExceptionThrow(code, line, kSrcFile, message);
}

} // namespace

bool StdNand::bDisable_TL = false;

u16 StdNand::default_BBmark_16bitsmallpage[BBMARK_16BIT_SMALLPAGE_LEN] = {2, 0, 0, 0, 0, 0, 15};

void* StdNand::operator new(size_t, void* where) { return where; }

// --- Creation --------------------------------------------------------------------------------

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParams* params, bool use8BitBBMark)
{
    void* where = LM_Phapi::AlignedBufGet(sizeof(StdNand));
    return where ? new (where) StdNand(parms, pins, sects, params, use8BitBBMark) : nullptr;
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params,
                            u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize,
                            bool use8BitBBMark)
{
    void* where = LM_Phapi::AlignedBufGet(sizeof(StdNand));
    return where ? new (where) StdNand(parms, pins, sects, params, dieAvailStart, dieImgStart, dieAvailEnd, dieImgEnd,
                                       devAvailSize, use8BitBBMark)
                 : nullptr;
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd,
                            u32 devAvailSize, bool use8BitBBMark)
{
    void* where = LM_Phapi::AlignedBufGet(sizeof(StdNand));
    return where ? new (where) StdNand(parms, pins, sects, params, otp, dieAvailStart, dieImgStart, dieAvailEnd,
                                       dieImgEnd, devAvailSize, use8BitBBMark)
                 : nullptr;
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieAvailStart, u32 dieImgStart,
                            u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize, bool use8BitBBMark)
{
    void* where = LM_Phapi::AlignedBufGet(sizeof(StdNand));
    return where ? new (where) StdNand(parms, pins, sects, params, otp, dies, dieAvailStart, dieImgStart, dieAvailEnd,
                                       dieImgEnd, devAvailSize, use8BitBBMark)
                 : nullptr;
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                            u64 dieAvailStart, u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize,
                            bool use8BitBBMark)
{
    void* where = LM_Phapi::AlignedBufGet(sizeof(StdNand));
    return where ? new (where) StdNand(parms, pins, groups, params, otp, dies, parms64, type, dieAvailStart,
                                       dieImgStart, dieAvailEnd, dieImgEnd, devAvailSize, use8BitBBMark)
                 : nullptr;
}

// --- Constructors ----------------------------------------------------------------------------

// The older parameter set names no pins: it works only on a direct-pin adapter, whose pins
// are fixed.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParams* params, bool use8BitBBMark)
    : FlashAlg64(parms, pins, sects, ALGO_TYPE_STDNAND)
{
    ParamsMemberSetUp(params, use8BitBBMark);
    m_CePin = OBSOLETE_CE_PIN;
    m_SchemeSettingName = nullptr;
    CtorInit();
    if (m_DirectPinAdapter) {
        m_WePin = DIRECT_WE_PIN;
        m_OePin = DIRECT_OE_PIN;
        m_AlePin = DIRECT_ALE_PIN;
        m_ClePin = DIRECT_CLE_PIN;
        m_pinSE = DIRECT_SE_PIN;
    } else {
        CtorError(m_FlashProgAPI_p, ERR_DATA, LINE_CTOR_OBSOLETE, "Obsolete ctor used; please use Parameterset with Pins");
    }
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params, u32 dieAvailStart,
                 u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize, bool use8BitBBMark)
    : FlashAlg64(parms, pins, sects, ALGO_TYPE_STDNAND)
{
    PinsCtor(params, nullptr, nullptr, dieAvailStart, dieImgStart, dieAvailEnd, dieImgEnd, devAvailSize,
             use8BitBBMark, LINE_CTOR_PINS);
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params, NAND_OTP_Info* otp,
                 u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize,
                 bool use8BitBBMark)
    : FlashAlg64(parms, pins, sects, ALGO_TYPE_STDNAND)
{
    PinsCtor(params, otp, nullptr, dieAvailStart, dieImgStart, dieAvailEnd, dieImgEnd, devAvailSize,
             use8BitBBMark, LINE_CTOR_OTP);
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params, NAND_OTP_Info* otp,
                 NandDieInfo* dies, u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd,
                 u32 devAvailSize, bool use8BitBBMark)
    : FlashAlg64(parms, pins, sects, ALGO_TYPE_STDNAND)
{
    PinsCtor(params, otp, dies, dieAvailStart, dieImgStart, dieAvailEnd, dieImgEnd, devAvailSize,
             use8BitBBMark, LINE_CTOR_DIES);
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieAvailStart,
                 u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize, bool use8BitBBMark)
    : FlashAlg64(parms, pins, groups, parms64, type)
{
    PinsCtor(params, otp, dies, dieAvailStart, dieImgStart, dieAvailEnd, dieImgEnd, devAvailSize,
             use8BitBBMark, LINE_CTOR_64);
}

// The members both parameter sets give, the same for every constructor.
void StdNand::ParamsMemberSetUp(const StdNandParams* params, bool use8BitBBMark)
{
    m_AleStyle = params->ale_style;
    m_DevBlocks = params->dev_blocks;
    m_ImgBlocks = params->img_blocks;
    m_BlkBadMax = params->blk_bad_max;
    m_PagesPerBlock = params->pages_per_blk;
    m_MainWords = params->main_words;
    m_SpareWords = params->spare_words;
    m_read_timeout = params->read_timeout;
    m_reset_timeout = params->reset_timeout;
    m_DataWidth = m_DevParms_p->bus_width;
    m_VerifyLevelDivisor = 1;
    m_bUse8BitBadBlockMarking = use8BitBBMark;
}

// The body of every constructor that takes the parameter set with pins; line names the
// constructor in its adapter-check error.
void StdNand::PinsCtor(StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, u64 dieAvailStart,
                       u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize, bool use8BitBBMark,
                       u16 line)
{
    PinsMemberSetUp(params, otp, dies, dieAvailStart, dieImgStart, dieAvailEnd, dieImgEnd, devAvailSize,
                    use8BitBBMark);
    CtorInit();
    AdapterCheck(line);
}

void StdNand::PinsMemberSetUp(StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, u64 dieAvailStart,
                              u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize, bool use8BitBBMark)
{
    m_otp_info_p = otp;
    m_DieInfo_p = dies;
    ParamsMemberSetUp(params, use8BitBBMark);
    m_DieAvailStart = dieAvailStart;
    m_DieImgStart = dieImgStart;
    m_DevAvailSize = devAvailSize;
    m_DieAvailEnd = dieAvailEnd;
    m_DieImgEnd = dieImgEnd;
    m_SectorBase = params->sector_base;
    m_EngineWaitStates = (params->engine_cfg >> 16) & 0xFF;
    m_WePin = params->we_pin;
    m_OePin = params->oe_pin;
    m_AlePin = params->ale_pin;
    m_ClePin = params->cle_pin;
    m_CePin = params->ce_pin;
    m_pinSE = params->se_pin;
    m_SchemeSettingName = params->scheme_setting_name;
    m_DirectPinAdapter = false;
    m_bInitialized = false;
    m_VerifyAfterProgramming = false;
    m_ImageMarksChecked = false;
}

void StdNand::AdapterCheck(u16 line)
{
    if (m_DevParms_p->adapter_model == ADAPTER_Q731 && m_pinSE != DIRECT_SE_PIN)
        CtorError(m_FlashProgAPI_p, ERR_DATA, line, "m_pinSE must be A9 on adapter Q731");
}

void StdNand::CtorInit()
{
    ose::dbgprintf("StdNand CtorInit\n");
    m_AlgoType |= ALGO_TYPE_IN_POOL;

    m_BBSchemeID = 0;
    m_Fill00ToInitialBB = false;
    m_pPageFreeStatus = nullptr;
    m_pBlockLastFreeSpaceBgnPage = nullptr;
    m_BBMarkStyle = BadBlockMgr::BBMARK_DEFAULT;
    m_BBDetection = 0;
    m_PreProgBlocks_p = nullptr;
    m_NoSafetyIDCheck = false;
    m_uSdelayBusyPoll = 0;
    m_ExtraIDCount = 0;
    m_ReadDone = false;
    m_BadBlockInfoCopy_p = nullptr;
    m_PrimaryBadBlockInfo_p = nullptr;
    m_SecondaryBadBlockInfo_p = nullptr;
    m_PageErrorBitsAllowed = 0;
    m_CurPageErrorBitsAllowed = 0;
    m_ErrorBitsAllowedPerChip = NO_CHIP_LIMIT;

    // Where the bad-block mark sits, unless the device record says so itself.
    u32 mark = m_DevParms_p->bb_mark_offset;
    if (mark & BBMARK_OFFSET_GIVEN) {
        m_BusCompMask = m_DataWidth == 8 ? 0xFF00 : 0;
        m_BadBlkmarkOffset = mark & BBMARK_OFFSET_FIELD;
    } else if (m_DataWidth == 8) {
        m_BusCompMask = 0xFF00;
        m_BadBlkmarkOffset = 5;
    } else if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking) {
        m_BusCompMask = 0;
        m_BadBlkmarkOffset = 2;
    } else {
        m_BusCompMask = 0;
        m_BadBlkmarkOffset = 0;
    }

    m_ResetBeforeProgram = (m_DevParms_p->DevFlags2 & FLAGS2_RESET_BEFORE_PROGRAM) != 0;
    m_ResetBeforeRead = (m_DevParms_p->DevFlags2 & FLAGS2_RESET_BEFORE_READ) != 0;

    m_DirectPinAdapter = AdapterInList(m_DevParms_p->adapter_model, DIRECT_PIN_ADAPTERS, NUM_DIRECT_PIN_ADAPTERS);

    m_MarkBadList1_p = new (std::nothrow) u32[MARK_BAD_LIST_WORDS]();
    if (!m_MarkBadList1_p)
        CtorError(m_FlashProgAPI_p, ERR_SETTING, __LINE__, "No enough memory for m_MarkBadList1_p");
    m_MarkBadList2_p = new (std::nothrow) u32[MARK_BAD_POINTER_WORDS]();
    if (!m_MarkBadList2_p)
        CtorError(m_FlashProgAPI_p, ERR_SETTING, __LINE__, "No enough memory for m_MarkBadList2_p");

    m_PageWords = m_MainWords + m_SpareWords;
    m_PageBytes = m_PageWords * (m_DataWidth / 8);
}

// --- Destruction -----------------------------------------------------------------------------

StdNand::~StdNand()
{
    ose::dbgprintf("StdNand dtor\n");
    // The driver and the scheme each give back their pool element.
    if (m_nand_api_p) {
        NANDHardwareAPI::DeleteObj(m_nand_api_p);
        m_nand_api_p = nullptr;
    }
    if (m_bb_mgr_p) {
        m_bb_mgr_p->DeleteObj();
        m_bb_mgr_p = nullptr;
    }
    u8** hostBuffers[] = {&m_PrimaryBadBlockInfo_p, &m_SecondaryBadBlockInfo_p, &m_BlankPage_p, &m_pPageFreeStatus,
                          &m_PreProgBlocks_p};
    for (u8** p : hostBuffers) {
        if (*p && m_FlashProgAPI_p)
            m_FlashProgAPI_p->MemFree(*p);
        *p = nullptr;
    }
    if (m_pBlockLastFreeSpaceBgnPage && m_FlashProgAPI_p)
        m_FlashProgAPI_p->MemFree(m_pBlockLastFreeSpaceBgnPage);
    m_pBlockLastFreeSpaceBgnPage = nullptr;
    delete[] m_MarkBadList1_p;
    m_MarkBadList1_p = nullptr;
    delete[] m_MarkBadList2_p;
    m_MarkBadList2_p = nullptr;
    // Power down releases the factory copy; an algorithm destroyed before it must too.
    delete[] m_BadBlockInfoCopy_p;
    m_BadBlockInfoCopy_p = nullptr;
    m_otp_info_p = nullptr;
}

AlgorithmTypes::ALGO_TYPE_E StdNand::AlgoTypeGet()
{
    // The pool flag in the type word is not part of the kind.
    return static_cast<ALGO_TYPE_E>(m_AlgoType & ALGO_TYPE_KIND_MASK);
}
