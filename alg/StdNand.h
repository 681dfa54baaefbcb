// The standard NAND algorithm: drives raw NAND devices through the FPGA's NAND engine and
// places the image through the bad-block scheme the job selects.
//
// The object lives in the aligned-buffer pool from module start to the host's destroy
// request. Its members are named as the debug traces and the schemes know them; their order
// is fixed. Each area of the algorithm is written in its own source file (StdNand<Area>.cpp).
#ifndef STD_NAND_H
#define STD_NAND_H

#include "BadBlockMgr.h"
#include "FlashAlg64.h"
#include "StdNandRecords.h"

class NANDHardwareAPI;
struct NAND_API_PARMS;

class StdNand : public FlashAlg64 {
public:
    static const int NUM_DUTS = 4;
    static const int MAX_EXTRA_IDS = 10;
    static const int BBMARK_16BIT_SMALLPAGE_LEN = 33;

    // --- Construction (StdNand.cpp) -------------------------------------------------------
    // Each form builds the object in the aligned-buffer pool; null when the pool refuses.
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParams* params, bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params,
                              u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize,
                              bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params,
                              NAND_OTP_Info* otp, u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd,
                              u32 devAvailSize, bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params,
                              NAND_OTP_Info* otp, NandDieInfo* dies, u32 dieAvailStart, u32 dieImgStart,
                              u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize, bool use8BitBBMark);
    static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                              NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                              u64 dieAvailStart, u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize,
                              bool use8BitBBMark);

    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParams* params, bool use8BitBBMark);
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params, u32 dieAvailStart,
            u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize, bool use8BitBBMark);
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params, NAND_OTP_Info* otp,
            u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize, bool use8BitBBMark);
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, StdNandParamsPins* params, NAND_OTP_Info* otp,
            NandDieInfo* dies, u32 dieAvailStart, u32 dieImgStart, u32 dieAvailEnd, u32 dieImgEnd, u32 devAvailSize,
            bool use8BitBBMark);
    StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params, NAND_OTP_Info* otp,
            NandDieInfo* dies, DEVPARMS_64* parms64, ALGO_TYPE_E type, u64 dieAvailStart, u64 dieImgStart,
            u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize, bool use8BitBBMark);
    ~StdNand() override;

    // The object is placed, never allocated: it lives in the aligned-buffer pool.
    static void* operator new(size_t size, void* where);

    // --- Image interface ------------------------------------------------------------------
    int Program(ImagePageInfo& info) override;       // StdNandProgram.cpp
    int Verify(ImagePageInfo& info) override;        // StdNandVerify.cpp
    int VerifySecProt() override;                    // StdNandFail.cpp
    int Read(ImagePageInfo& info) override;          // StdNandRead.cpp
    bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out = nullptr) override; // StdNandFail.cpp
    int ReadSecProt() override;                      // StdNandFail.cpp
    using FlashAlg64::Program;
    using FlashAlg64::Verify;
    using FlashAlg64::Read;
    using FlashAlg64::EraseBlock;

    // --- Operations added to the image interface's table, in this order --------------------
    virtual bool IDCheckNoDieSwitch(char* text);     // StdNandPower.cpp
    virtual void SetUpPrePowerUp();                  // StdNandPower.cpp
    virtual void SetUpPostPowerUp();                 // StdNandPower.cpp
    virtual OP_RESULT_E ProgStatusCheck();           // StdNandProgram.cpp
    virtual OP_RESULT_E GetProgResult(u32 block, u32* dieBlock, u32 page); // StdNandProgram.cpp
    virtual int EraseBlock(u32 logical, u32* dieBlock, u32* phys);         // StdNandErase.cpp
    virtual OP_RESULT_E ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock); // StdNandProgram.cpp
    virtual OP_RESULT_E ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock);  // StdNandProgram.cpp
    virtual OP_RESULT_E VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock);  // StdNandVerify.cpp
    virtual OP_RESULT_E VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock);   // StdNandVerify.cpp
    virtual OP_RESULT_E PreProgVeriBlocks();         // StdNandErase.cpp
    virtual void PreProgVeriBlocksFlagRestore();     // StdNandErase.cpp
    virtual int BlankCheckOTP();                     // StdNandRead.cpp
    virtual int ProgramOTP(ImagePageInfo& info);     // StdNandRead.cpp
    virtual int VerifyOTP(ImagePageInfo& info);      // StdNandRead.cpp
    virtual int ReadOTP(ImagePageInfo& info);        // StdNandRead.cpp
    virtual int BlockNumTranslate(u32 logical, u32* phys, u32* dieBlock, u32* die); // StdNandAddress.cpp
    virtual bool MisCompare(DEV_OP_E op, u8 mask, u32 address, u16 data);         // StdNandFail.cpp
    virtual bool CheckDieExist(u32 die, u32* dieOfDut);                           // StdNandFail.cpp
    virtual bool SwitchToDie(u32 die, u32* dieOfDut);                             // StdNandAddress.cpp
    virtual int GetBBMarkPages(int block);                                        // StdNandFail.cpp
    virtual int GetRealBBMarkPage(int block, int j);                              // StdNandBadBlock.cpp

    // --- Operations the host reaches through the TWAlgorithm part ------------------------
    void Initialize() override;                      // StdNandInit.cpp
    ALGO_TYPE_E AlgoTypeGet() override;              // StdNand.cpp
    void PowerUp() override;                         // StdNandPower.cpp
    void PowerDown() override;                       // StdNandPower.cpp
    int IDCheck() override;                          // StdNandPower.cpp
    int BlankCheck() override;                       // StdNandBlank.cpp
    int Erase() override;                            // StdNandFail.cpp
    int Protect() override;                          // StdNandFail.cpp

    // --- Dies, block translation, address cycles and ready wait (StdNandAddress.cpp) -------
    bool SetDutsState(u32 wanted);
    void DisableAllDutsExcept(int dut, bool wasOn[NUM_DUTS]);
    void GenerateDevAddr(const u32 dieBlock[NUM_DUTS], u32 page, u32 set[5]);
    int BlkAddSet(u8 command, bool wait, u32 block, const u32 dieBlock[NUM_DUTS], u32 page, int polls, bool noColumn);
    int ChipReset();
    int ResetDie();
    int ResetDevice();
    int BusyWait(int polls, DEV_OP_E op, u32 address, bool record);
    void CheckImageBadBlkmark(u32 words, u8* data[NUM_DUTS], BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page,
                              const u16* pattern);
    // Takes the sockets whose block lies outside the device out of an address set-up, failing
    // those past its end with the operation that met them; false when a failure left no
    // socket.
    bool BlocksOutsideDeviceSitOut(DEV_OP_E op, u32 block, const u32 dieBlock[NUM_DUTS], u32 page);

    // --- Power up, identification and power down (StdNandPower.cpp) ----------------------
    void InitAPIParams(NAND_API_PARMS* p);
    void EngineAndPinsSetUp();
    bool IDCheckLoop(int tries);

    // --- Factory bad-block detection (StdNandBadBlock.cpp) -------------------------------
    int BadBlockMemUpdate(u8* info);
    u16 SpecialBBmarkCompare(const u16* pattern);
    int PageProgramDut(int dut, u32 block, const u32 dieBlock[NUM_DUTS], int page, const u8* data, u32 words);
    void GetDutsValue(u16 out[NUM_DUTS]);

    // --- Erase and pre-programming (StdNandErase.cpp) ------------------------------------
    OP_RESULT_E EraseFullDevice();
    OP_RESULT_E EraseUsingBBM();
    int CheckBlockFreePages(ImagePageInfo& info, u32 block);
    int CreatePseudoImagePageInfo(ImagePageInfo& info, int block, int page);
    void DestroyPseudoImagePageInfo(ImagePageInfo& info);

    // --- Bad-block marking and zero filling (StdNandMark.cpp) ----------------------------
    void WriteNewBadBlocks();
    void FillBadBlock();
    void MarkBadBlock();
    u8 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const u8** data);

    // --- Program (StdNandProgram.cpp) -----------------------------------------------------
    OP_RESULT_E Program_Std(ImagePageInfo& info);
    OP_RESULT_E Program_SM(ImagePageInfo& info);
    OP_RESULT_E ProgramFinish(OP_RESULT_E r);
    // The selected image blocks of the range past the scheme's count of placed blocks: left
    // out (with one event-log line when post is set) when they hold only 0xFF, error 41 when
    // any holds data.
    void ImageTailCheck(ImagePageInfo& info, u32 placed, bool post);
    // The status of a page the processor has just programmed, read from the chips at once and
    // booked at that page; false when a failure left no socket.
    bool ProcessorPageStatusCheck(u32 block, u32 page);

    // --- Verify and error-bit allowances (StdNandVerify.cpp) -----------------------------
    OP_RESULT_E Verify_Std(ImagePageInfo& info);
    OP_RESULT_E Verify_SM(ImagePageInfo& info);
    OP_RESULT_E PageVerifyGang(u32 block, u32 page, u8* data, u32 words);
    OP_RESULT_E PageVerifySet(u32 block, u32 page, u8* data[NUM_DUTS], u32 words);
    u16 ProcessVerifyBitFail(u32 block, u32 page, u16 failMask, int* bits);
    // Puts a page into the chips' registers and the chips back to data output; 0 on success.
    int PageReadSetup(u32 block, const u32* dieBlock, u32 page, bool maskInterrupts, bool repeatConfirm);

    // --- Blank check (StdNandBlank.cpp) ---------------------------------------------------
    OP_RESULT_E BlankCheck_Std();
    OP_RESULT_E BlankCheck_SM();

    // --- Direct-from-storage streaming (StdNandStream.cpp) -------------------------------
    OP_RESULT_E PV_TL(ImagePageInfo& info, DEV_OP_E op);
    bool TL_Seek(u64 position, int& fillLevel, int& requiredLevel, int& units, u32& bramAddress);

    // --- Socket failure recording and small members (StdNandFail.cpp) --------------------
    u32 DeviceAddrCompute(u32 block, u32 page);
    bool IsBlockBad(u32 dut, u32 block);
    void AddNewBadBlocksToTable(u8* bbInfo);
    u8 QueryExpOnChipECCState(int block);
    int GetSocketEnumFromWord(u16 socket);
    void PageProgramGang(u8* data, u32 words);

    // Streaming is switched off for the rest of the module's life once this is set.
    static bool bDisable_TL;
    // The block whose free pages were examined last; 0 at load, never reset, so that each
    // block is examined once for the module's lifetime.
    static u32 uLastExaminedBlock;
    // The special bad-block mark pattern of x16 small-page devices.
    static u16 default_BBmark_16bitsmallpage[BBMARK_16BIT_SMALLPAGE_LEN];

    // --- Members, in this order; each starts out cleared ------------------------------------
    BadBlockMgr* m_bb_mgr_p{};
    NANDHardwareAPI* m_nand_api_p{};
    u32 m_AleStyle{};
    u32 m_DevBlocks{};
    u32 m_ImgBlocks{};
    u32 m_BlkBadMax{};
    u64 m_DieAvailStart{};
    u64 m_DieImgStart{};
    u64 m_DevAvailSize{};
    u64 m_DieAvailEnd{};
    u64 m_DieImgEnd{};
    u64 m_SectorBase{};
    u64 m_TLStreamPos{};
    NAND_OTP_Info* m_otp_info_p{};
    u32 m_PagesPerBlock{};
    u32 m_MainWords{};
    u32 m_SpareWords{};
    u32 m_PageWords{};
    u32 m_PageBytes{};
    u32 m_read_timeout{};
    u32 m_reset_timeout{};
    u32 m_EngineWaitStates{};
    u32 m_PageErrorBitsAllowed{};
    u32 m_CurPageErrorBitsAllowed{};
    u32 m_pdwErrorBitsAllowLeftInBlock[NUM_DUTS]{};
    u32 m_ErrorBitsAllowedPerChip{};
    s32 m_pErrorBitsAllowLeftPerChip[NUM_DUTS]{};
    u32 m_BitErrorPages[4][NUM_DUTS]{}; // [bit errors - 1][DUT]
    PIN_NAME_E m_CePin{};
    PIN_NAME_E m_WePin{};
    PIN_NAME_E m_OePin{};
    PIN_NAME_E m_AlePin{};
    PIN_NAME_E m_ClePin{};
    PIN_NAME_E m_pinSE{};
    const char* m_SchemeSettingName{};
    u16 m_BusCompMask{};
    u16 m_ReadyBit{};
    u8 m_DataWidth{};
    u32 m_BadBlkmarkOffset{};
    u16 m_BBMarkCompMask{};
    u8 m_VerifyLevelDivisor{};
    bool m_bUse8BitBadBlockMarking{};
    bool m_DirectPinAdapter{};
    bool m_CheckBBMarkInDataFile{};
    bool m_bInitialized{};
    bool m_VerifyAfterProgramming{};
    bool m_ResetBeforeProgram{};
    bool m_ResetBeforeRead{};
    bool m_ForceOTPBlankCheck{};
    bool m_ReadDone{};
    bool m_ImageMarksChecked{};
    u8* m_PrimaryBadBlockInfo_p{};
    u8* m_SecondaryBadBlockInfo_p{};
    volatile u16* m_DutDataReg_p[NUM_DUTS]{};
    u32 m_MarkBadResult{};
    u32* m_MarkBadList1_p{};
    u32* m_MarkBadList2_p{};
    u8* m_BlankPage_p{};
    u32 m_MarkBadCount{};
    u8* m_BadBlockInfoCopy_p{};
    u32 m_PausedDutMask{};
    NandDieInfo* m_DieInfo_p{};
    u8 m_PowerUpFlags{};
    u32 m_BBSchemeID{};
    bool m_Fill00ToInitialBB{};
    u8* m_pPageFreeStatus{};
    u16* m_pBlockLastFreeSpaceBgnPage{};
    bool m_SkipFreePages{};
    bool m_SkipLastFreeSpace{};
    u32 m_uSdelayBusyPoll{};
    BadBlockMgr::BBMARK_STYLE_E m_BBMarkStyle{};
    u32 m_BBDetection{};
    u8* m_PreProgBlocks_p{};
    bool m_HardwareECC{};
    bool m_NoSafetyIDCheck{};
    u32 m_ExtraIDCount{};
    u16 m_ExtraID[MAX_EXTRA_IDS]{};
    u32 m_NoBlockDutMask{}; // DUTs taken out because their block has no place on them
    // The page whose program status is still to be collected: the status is read one page
    // late, and a failure is booked at the page that failed.
    bool m_ProgPending{};
    u32 m_ProgPendingAddr{};

protected:
    // The tail every constructor runs after its members are set.
    void CtorInit();

private:
    // --- The steps of Initialize, in the order it runs them (StdNandInit.cpp) --------------
    void BadBlockInfoAlloc();
    void EngineCreate();
    void BadBlockMarkSettingsRead();
    void BusyPollDelaySet();
    void SchemeBuild();
    void ErrorBitSettingsRead();
    void JobSettingsRead();
    void ReadRegistersSetUp();
    void VerifySettingsRead();
    void PageBuffersPrepare();
    void BadBlockDetectionStyleSet();
    u32 DieInfoSetUp();
    void SchemeBuffersPrepare();
    void SafetyAndECCSettingsRead();
    void StreamingSwitchOff(u32 dies);
    void ExtraIDSettingsRead();

    void ParamsMemberSetUp(const StdNandParams* params, bool use8BitBBMark);
    void PinsCtor(StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, u64 dieAvailStart,
                  u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize, bool use8BitBBMark, u16 line);
    void PinsMemberSetUp(StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, u64 dieAvailStart,
                         u64 dieImgStart, u64 dieAvailEnd, u64 dieImgEnd, u64 devAvailSize, bool use8BitBBMark);
    void AdapterCheck(u16 line);
};

#endif
