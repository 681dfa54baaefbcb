// Base of every bad-block handling scheme, and the registry that builds the scheme a job
// selects. The algorithm reaches a scheme only through the virtual operations below; the
// schemes, in turn, read the data members directly, so their order, names and meaning are
// fixed here once for all schemes.
#ifndef BAD_BLOCK_MGR_H
#define BAD_BLOCK_MGR_H

#include "FlashProgAPI.h"
#include "AlgImagePaging.h"

#include <cstdarg>
#include <cstddef>

class BadBlockMgr {
public:
    // What the algorithm fills in to build a scheme.
    struct BB_SCHEME_PARAMS {
        u32 dev_blocks;      // blocks per device
        u32 img_blocks;      // blocks covered by the data image
        u32 pages_per_blk;   // pages per block
        u32 blk_bad_max;     // most bad blocks a device may have
        u32 page_size;       // main area of a page, bus words
        u32 spare_sz;        // spare area of a page, bus words
        FlashProgAPI* api_p; // the host interface
        u8 data_width;       // bus width in bits, 8 or 16
        u32 die_avail_start; // bytes
        u32 die_img_start;   // bytes
        u32 die_avail_end;   // bytes
        u32 die_img_end;     // bytes
        u32 dev_avail_size;  // bytes; 0: the device is one area
    };

    // One entry of a DUT's bad-block list. The second word belongs to the scheme.
    struct BB_TABLE_ENTRY {
        u32 bad_blk;
        u32 repl_blk;
    };
    typedef BB_TABLE_ENTRY BadBlkTable;

    enum DATA_MODE_E {
        DATA_MODE_GANG = 0,      // one page buffer, written to all sockets at once
        DATA_MODE_PER_SOCKET = 1 // one page buffer per socket
    };

    enum BB_SUPPORT_QUERY_E { BB_QUERY_NAME = 0, BB_QUERY_ID = 1, BB_QUERY_FILE = 2, BB_QUERY_CTOR = 3 };

    enum ALIGNED_BUF_E { ALIGNED_BUF_POOL = 1 };

    enum BBMARK_STYLE_E { BBMARK_DEFAULT = 0, BBMARK_PAGECHECK = 1, BBMARK_TABLE = 2 };

    // The codes of a special bad-block mark pattern, one per spare-area unit (a byte on x8, a
    // word on x16): odd codes combine over the units by AND, even codes by OR.
    enum BBMARK_CODE_E {
        MARK_NOT_EXAMINED = 0,
        MARK_WORD_AND = 1,      // the whole bus word
        MARK_WORD_OR = 2,
        MARK_LOW_BYTE_AND = 3,  // the low-order byte (compare mask 0xFF00)
        MARK_LOW_BYTE_OR = 4,
        MARK_HIGH_BYTE_AND = 5, // the high-order byte (compare mask 0x00FF)
        MARK_HIGH_BYTE_OR = 6,
        MARK_PATTERN_END = 15   // ends the pattern
    };

    // A scheme unit's answer to the registry's questions, and a scheme's static Construct.
    typedef bool (*BBQueryFunc)(BB_SUPPORT_QUERY_E question, void** answer);
    typedef BadBlockMgr* (*BBSchemeCtor)(BB_SCHEME_PARAMS* params);

    enum { BB_MAX_SCHEMES = 256, BB_MAX_DUTS = 4 };
    static constexpr u32 BB_NO_BLOCK = 0xFFFFFFFF; // the logical block has no place on that DUT

    BadBlockMgr(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                u32 spare_sz, FlashProgAPI* api_p, u8 data_width, u32 die_avail_start, u32 die_img_start,
                u32 die_avail_end, u32 die_img_end, u32 dev_avail_size, u32 mark_offset);

    // Scheme objects live in the algorithm's aligned-buffer pool; a full pool is the pool's
    // error 31 on the host.
    static void* operator new(std::size_t size, ALIGNED_BUF_E tag);
    // Runs when a constructor raises an error: the element just taken goes back.
    static void operator delete(void* p, ALIGNED_BUF_E tag) noexcept;
    // A deleting destructor gives the element back to the pool, as DeleteObj does.
    static void operator delete(void* p) noexcept;

    // Destroys the object in place and returns its pool element (last in, first out).
    void DeleteObj();

    // --- Named answers of the operations ------------------------------------------------
    // GetBlocksToMarkBad: what the algorithm does with the blocks the scheme lists.
    enum MARK_BAD_E {
        MARK_BAD_WRITE = 0, // the blocks count as bad from power up, and their marks are written
        MARK_BAD_COUNT = 1, // the blocks count as bad from power up; no mark is written
        MARK_BAD_NONE = 2   // no blocks to mark
    };
    // BB_MarkAnalyzePageResult: low byte the DUTs on which the block is bad, high byte the
    // DUTs whose examination of the block ends. The default ends it on every DUT.
    static constexpr u16 PAGE_CHECK_ALL_DONE = 0xFF00;
    // GetPreProgBlock: no block to pre-program at that index.
    static constexpr u32 NO_PRE_PROG_BLOCK = 0xFFFFFFFF;
    // ErrorBitsAllowedPerPage, ...PerSector, TotallyErrorBitsAllowedInBlock: no limit of the
    // scheme's own (the job's settings alone count).
    static constexpr int NO_ERROR_BIT_LIMIT = -1;

    // --- The operations, in their fixed order ---------------------------------------------
    // The algorithm calls a scheme in this order: Initialize once after construction (and
    // NewImageDataNotify); at every power up NewDevicesNotify, ReportBadBlock for each bad
    // block in ascending order, ReportBackBadBlock, PostBadBlockInfo, BadBlocksReadNotify and
    // GetBlocksToMarkBad; then per block and page the translation, count and page-data
    // operations; CleanUpGetBlocksToMarkBad at power down; the destructor last. "Default" is
    // what the base does for a scheme that does not override the operation.

    // Once, after construction. Default: the common settings, the four lists.
    virtual void Initialize();
    // Per logical block below NumBlocksProgGet (or NumBlocksReadGet when reading): phys[d] is
    // the block of DUT d; BB_NO_BLOCK: the DUT sits the block out; any other block at or past
    // the device fails that DUT. Every scheme supplies it.
    virtual void BlockNumTranslate(u32 logical, u32* phys) = 0;
    // The logical blocks every block loop walks (initialise, erase, blank check, program,
    // verify). Every scheme supplies it.
    virtual u32 NumBlocksProgGet() = 0;
    // The logical blocks read, and verified by read count (host operation 13).
    virtual u32 NumBlocksReadGet() = 0;
    // Per page in program, verify and the free-page check: the words to write; 0 skips the
    // page. Default: the main area, and the spare area once Initialize has run.
    virtual u32 NumWordsProgPerPageGet(u32 block, u32 page);
    // Per page in read. Default: the object's NumWordsProgPerPageGet.
    virtual u32 NumWordsReadPerPageGet(u32 block, u32 page) { return NumWordsProgPerPageGet(block, page); }
    // Per page in program, verify, blank check and the free-page check: the page's bytes in
    // data[0..3] (DATA_MODE_GANG: data[0] alone counts; a null pointer skips the page on that
    // DUT, or on all in gang mode). Default: the image's page of the logical block, gang.
    virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
    // Per page in read: where the page read goes; null: not read. Default: the base's (not the
    // object's) PageDataGet, first pointer.
    virtual void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info);
    // Per bad block after power up (ascending) and after marking; bit d of dutMask = DUT d.
    // Default: the block joins the DUTs' lists (counted in m_bb_found in any case); returns 0.
    virtual int ReportBadBlock(u16 dutMask, u32 block);
    // After the reports, with the one-byte-per-block info. Default: nothing, 0.
    virtual int ReportBackBadBlock(u8* /*bbInfo*/) { return 0; }
    // Before the reports of a new set of chips. Default: the lists emptied.
    virtual void NewDevicesNotify();
    // After the reports: true when the host refused a socket failure (no socket left), which
    // the algorithm raises as error 553. Default: the per-DUT limits (too many bad blocks,
    // block 0, the required good area) fail their sockets. Schemes call it first.
    virtual bool BadBlocksReadNotify();
    // After Initialize and at the start of a read. Default: nothing.
    virtual void NewImageDataNotify() {}
    // After construction: a mark offset in place of the algorithm's own; 0 keeps it.
    virtual u32 GetBadBlockMarkOffset() { return m_bb_mark_offset; }
    // Before BadBlocksReadNotify. Default: each socket's summary line.
    virtual void PostBadBlockInfo();
    // After power up: per-DUT counts and lists of blocks to treat as bad, the mark page and
    // its page count; the result is a MARK_BAD_E. Default: MARK_BAD_NONE.
    virtual int GetBlocksToMarkBad(int* /*counts*/, u32** /*lists*/, u8* /*markPage*/, int* /*pages*/)
    {
        return MARK_BAD_NONE;
    }
    // At power down, with the lists GetBlocksToMarkBad gave. Default: nothing.
    virtual void CleanUpGetBlocksToMarkBad(int* /*counts*/, u32** /*lists*/) {}
    // At programming: 1 has the bad blocks filled with zeros. Default: 0.
    virtual int FillBadBlocksWithZeros() { return 0; }
    // When filling: 1 erases a bad block before it is filled. Default: 0.
    virtual int EraseBadBlockBeforeFillWithZeros() { return 0; }
    // Bad-block detection and the image's mark check: true when GetSpecialBBmark names the
    // mark's spare units. Default: false.
    virtual bool HasSpecialBBmark() { return false; }
    // The special mark pattern (BBMARK_CODE_E codes ended by MARK_PATTERN_END). Default: null.
    virtual u16* GetSpecialBBmark() { return nullptr; }
    // Initialise and pre-programming: blocks written and verified before the image. Default: 0.
    virtual u32 GetNumBlocksPreProg() { return 0; }
    // The index-th block to pre-program: its logical block, with its four physical blocks in
    // phys. Default: NO_PRE_PROG_BLOCK, phys untouched.
    virtual u32 GetPreProgBlock(u32 /*index*/, u32* /*phys*/) { return NO_PRE_PROG_BLOCK; }
    // Schemes only: the skip rule for all four DUTs counted from startBlock. An active DUT
    // whose result lies past the device fails alone (error 40 only when no socket is left);
    // an inactive one gets no block.
    virtual void BlockNumTranslate_Skip(u32 logical, u32* phys, u32 startBlock);
    // Schemes only: copies, or swaps 16- or 32-bit groups of, count bytes (0: a page) of src
    // into dst (null: in place); width 0 is the bus width.
    virtual void BBMgr_SwapEndian(u8* src, u32 count, u8* dst, u8 width);
    // Initialise and blank check: true when the scheme's own pages are on the chips, so the
    // blank check takes each page from PageDataGet. Default: false.
    virtual bool BBMDisturbBlankCheck() { return false; }
    // Schemes only: count 16-bit entries (0: a page's words) copied whole (width 16) or by
    // their second byte (width 8); width 0 is the bus width.
    virtual void BBTable_Flexmemcpy(u8* dst, u8* src, u32 count, u8 width);
    // Initialise, when "bad block detection" is not 0: the BBMARK_STYLE_E of the detection.
    // Default: BBMARK_DEFAULT (the makers' marks).
    virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }
    // At the start of every detection; the result is not used. Default: 1.
    virtual int BB_InitialHandleBBMark() { return 1; }
    // BBMARK_PAGECHECK: the j-th page of a block to examine, with the compare data and mask
    // (set bits ignored) of each main-area unit. Default: false, none.
    virtual bool BB_MarkQueryPage(int /*j*/, int /*block*/, int& /*page*/, u16* /*compareData*/, u16* /*compareMask*/)
    {
        return false;
    }
    // BBMARK_PAGECHECK: the compare result of that page (bit n of each unit's word: DUT n
    // differed) in, the DUTs bad (low byte) and done (high byte) out. Default:
    // PAGE_CHECK_ALL_DONE.
    virtual u16 BB_MarkAnalyzePageResult(int /*j*/, int /*block*/, u16* /*result*/) { return PAGE_CHECK_ALL_DONE; }
    // BBMARK_PAGECHECK: pages examined per block. Default: 0.
    virtual int BB_MarkGetNumPages(int /*block*/) { return 0; }
    // BBMARK_TABLE: the index-th table page (physical block and page, untranslated) read from
    // every DUT. Default: false, none.
    virtual bool BB_TableQueryPage(int /*index*/, int& /*block*/, int& /*page*/) { return false; }
    // BBMARK_TABLE: the four DUTs' copies of that page, one u16 per bus word; false ends the
    // table scan. Default: false.
    virtual bool BB_TableAnalyzeResult(int /*index*/, u16** /*pages*/) { return false; }
    // BBMARK_TABLE: the number of table pages. Default: 0.
    virtual int BB_TableGetNumPages() { return 0; }
    // After a page-check or table scan: true when the scheme filled the one-byte-per-block
    // info (bit n: bad in DUT n) and the makers' marks are not read. Default: false.
    virtual bool BB_GetBadBlockInfo(u8* /*bbInfo*/) { return false; }
    // Not called by the algorithm. Default: 0.
    virtual int GetPIValue(u32* /*value*/, u32 /*index*/) { return 0; }
    // Per block in program and the streamed pass: the DUTs whose on-chip ECC is to be on for
    // the block; 0: off. Default: 0.
    virtual int QueryExpOnChipECCState(int /*block*/) { return 0; }
    // Erase: true erases block by block through the translation instead of the whole
    // device. Default: false.
    virtual bool NeedBBMStyleErase() { return false; }
    // Verify and the streamed pass: the bit errors a page of the block may have (the smaller
    // of this and the job's allowance counts). Default: NO_ERROR_BIT_LIMIT.
    virtual int ErrorBitsAllowedPerPage(int /*block*/) { return NO_ERROR_BIT_LIMIT; }
    // Not called by the algorithm. Default: the object's ErrorBitsAllowedPerPage.
    virtual int ErrorBitsAllowedPerSector(int block) { return ErrorBitsAllowedPerPage(block); }
    // Verify and the streamed pass: the bit errors the whole block may have. Default:
    // NO_ERROR_BIT_LIMIT.
    virtual int TotallyErrorBitsAllowedInBlock(int /*block*/) { return NO_ERROR_BIT_LIMIT; }
    // Through DeleteObj, in the reverse order of construction: the debug line "BadBlockMgr:
    // dtor", the lists freed. A scheme's destructor writes its own line and frees what it took.
    virtual ~BadBlockMgr();

    // --- Support for the schemes --------------------------------------------------------
    // A required number setting; its absence raises error 553 at the caller's position.
    bool SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file);
    // DUT index + 1 to the socket label printed in messages.
    static u32 SocketNumChange(u32 n) { return 5 - n; }
    // Posts a text to the event log in lines of at most 85 characters, cut after commas.
    void MgrLogMsg(char* text, int length);
    // Checks the image size against what the scheme can place; returns the image size.
    u32 UserDataSizeCheck(u32 maxBytes);

    // --- Registry -----------------------------------------------------------------------
    static int AddBBScheme(BBQueryFunc query);
    static int GetAllBBSchemes();
    static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, char* settingName);
    static bool GetBBSchemeCallBack(int id, BBQueryFunc* found);
    static bool BBSchemeGetName(BBQueryFunc query, const char** name);
    static bool BBSchemeContruct(BBQueryFunc query, BB_SCHEME_PARAMS* params, BadBlockMgr** scheme);

    static BBQueryFunc BBQ_Ptrs[BB_MAX_SCHEMES];
    static int iNumBBQEntries;

    // Setting names shared by the schemes.
    static const char* m_spec_func_RBA_start;
    static const char* m_spec_func_RBA_size;
    static const char* m_spec_func_UBA_start;
    static const char* m_spec_func_BB_type;
    static const char* m_spec_func_spare_area_type;
    static const char* m_spec_func_needed_good_blk_start;
    static const char* m_spec_func_needed_good_blk_size;

    // --- Data that every scheme reads directly ------------------------------------------
    u32 m_dev_blocks;
    u32 m_img_blocks;
    u32 m_die_avail_start;
    u32 m_die_img_start;
    u32 m_dev_avail_size;
    u32 m_die_avail_end;
    u32 m_die_img_end;
    u32 m_pages_per_blk;
    u32 m_page_size; // main-area words per page
    u32 m_mainarea_sz;
    u32 m_spare_sz;
    u32 m_page_sz; // main plus spare words
    u32 m_mainarea_sz_bytes;
    u32 m_spare_sz_bytes;
    u32 m_total_page_sz_bytes;
    u32 m_page_sz_bytes; // stride of a page in the image
    u32 m_dev_word_size; // bytes per bus word
    u32 m_data_width;    // bits
    u32 m_incl_spare;    // set by Initialize: page word counts include the spare area
    u32 m_blk_bad_max;   // a scheme may change it before BadBlockMgr::Initialize sizes the lists
    u32 m_needed_good_blk_start;
    u32 m_needed_good_blk_size;
    bool m_bbm_initialized;
    FlashProgAPI* m_api_p;
    BB_TABLE_ENTRY* m_bb_table_p[BB_MAX_DUTS];
    u32 m_bb_listed[BB_MAX_DUTS];
    u32 m_bb_found[BB_MAX_DUTS];
    u32 m_bb_mark_offset;        // 0: the algorithm keeps its own mark offset
    BB_TABLE_ENTRY* m_bb_work_p; // a scheme's scratch list (new[]); the base frees it

    // --- Support for the schemes (bbm/support/SchemeSupport.cpp) --------------------------
    // The pieces many families share; a scheme's file includes support/SchemeSupport.h.
    // Logical blocks that the skip walk places two by two, each pair on two neighbouring good
    // blocks: a pair of blocks that holds a bad block is left out whole.
    struct SKIP_PAIRS {
        u32 first, last; // logical blocks, an even number of them
    };
protected:
    enum BLOCK_ORDER_E { BLOCKS_ASCENDING, BLOCKS_DESCENDING };

    // Selects (or deselects) in list 1 the blocks [from, to) that lie on the device, one
    // block at a time in the order given; returns how many. The caller commits.
    u32 BlockRangeSelect(u32 from, u32 to, BLOCK_ORDER_E order = BLOCKS_ASCENDING);
    u32 BlockRangeDeselect(u32 from, u32 to, BLOCK_ORDER_E order = BLOCKS_ASCENDING);

    // Per-DUT maps of m_dev_blocks entries, indexed by logical block, from host memory, each
    // entry "no block"; maps already there are kept. Error 553 "No enough memory for <what>".
    void BlockMapsAlloc(u32** maps, u16 line, const char* file, const char* what = "m_BlockMap_p");
    void BlockMapClear(u32* map); // every entry "no block"
    void BlockMapsFree(u32** maps);
    // maps[d][logical] for every DUT; "no block" past the maps or without one.
    void BlockMapsLookup(u32* const* maps, u32 logical, u32* phys);
    // GetPreProgBlock of a scheme whose tables take the device's last `count` logical blocks
    // and are written ahead of the image, which need not reach them: the index-th of those
    // blocks from the device's last one down, with its places from BlockNumTranslate; past
    // them NO_PRE_PROG_BLOCK, phys untouched.
    u32 LastBlocksPreProg(u32 index, u32 count, u32* phys);

    // The logical blocks a skip over the whole device places: the image's, at most the
    // device's less the bad blocks a device may have.
    u32 SkipBlocksCount() const;
    // The DUT's listed bad blocks in [first, last], compared unsigned.
    u32 ListedBadBlocksCount(u32 dut, u32 first, u32 last);
    // The skip walk: logical blocks first .. last go, in order, onto the blocks at or after
    // physStart that the DUT does not list as bad (in pairs where `pairs` says so). A place
    // past placeLast, or at or past the device end, is "no block"; logical blocks at or past
    // the device are not written, and nothing is written without a map. Returns how many of
    // the blocks physStart .. physStart + (last - first) the walk passed over: the bad ones,
    // and the good halves of the pairs left out.
    u32 SkipWalk(u32 dut, u32 first, u32 last, u32 physStart, u32* map, const SKIP_PAIRS* pairs = nullptr,
                 u32 placeLast = BB_NO_BLOCK);

    // A special mark pattern of `entries` codes from host memory, each "not examined" but the
    // last, which ends it. Error 553 "No enough memory for special bad block mark".
    u16* MarkPatternAlloc(u32 entries, u16 line, const char* file);
    void MarkPatternFree(u16** pattern);
    // The mark code of the bus: the low byte on x8, the word on x16; any other width is error
    // 553 "device data width specified niether 16 nor 8!?" at the caller's line.
    u16 MarkCodeForBus(u16 line, const char* file);

    // The optional setting "Bad Block Marker Offset" as the schemes that move the mark read
    // it: the value `value` asks for the mark offset `offset`, which needs pages of
    // `pageWords` main-area words (error 553 'Invalid setting for "BB Marker Offset"' at the
    // caller's line on others). Any other value, or none, leaves the offset alone.
    void MarkOffsetSettingApply(u32 value, u32 offset, u32 pageWords, u16 line, const char* file);

    // How a scheme fails a socket: the report to the host (operation and data word) and
    // whether a socket already failed is left alone. A Part's own checks report every time
    // (REJECT_EACH: a socket can be reported once per partition); the checks the project adds
    // report a socket only once (REJECT_ONCE).
    struct SOCKET_REJECT {
        AlgorithmTypes::DEV_OP_E op;
        u16 data;
        bool once;
    };
    static const SOCKET_REJECT REJECT_EACH; // DEV_OP_READ, data 1
    static const SOCKET_REJECT REJECT_ONCE; // DEV_OP_READ, data 1, a socket once
    // How a message numbers DUT d: 4 - d (most of them), d + 1, or d itself.
    enum SOCKET_LABEL_E { LABEL_SOCKET, LABEL_DUT_NUMBER, LABEL_DUT_INDEX };
    static u32 SocketLabel(u32 dut, SOCKET_LABEL_E style = LABEL_SOCKET);
    // Posts the line formed from `format` (cut after its commas when longer than the event
    // log takes), records the DUT as rejected and reports it with the address given. Returns
    // false when the host refused the report (no socket left): the caller passes that on.
    bool SocketReject(u32 dut, const SOCKET_REJECT& how, u32 address, const char* format, ...);
    // Posts the line formed from `format`, cut after its commas when longer than the event log
    // takes.
    void EventLinePost(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void EventLineVPost(const char* format, va_list args);
    // Error 553 with the message formed from `format`, at the caller's line: a layout that
    // cannot fit the device, saying what it needs. Does not return.
    void LayoutRefuse(u16 line, const char* file, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The base's check of BadBlocksReadNotify (too many bad blocks, block 0, the required good
    // area); with block0MustBeGood false a bad block 0 is passed over, in the required good
    // area too. True when the host refused a report.
    bool BadBlocksCheck(bool block0MustBeGood);
    // Whether DUT d has been failed by a scheme check since the devices were last new.
    bool SocketRejected(u32 dut) const { return (m_rejected_mask >> dut) & 1u; }

    friend class PartitionRules;

    // The skip rule without its end check: phys[d] becomes the (logical - startBlock)-th block
    // at or after startBlock that DUT d does not list as bad.
    void SkipRuleApply(u32 logical, u32* phys, u32 startBlock);
    // The same for one DUT, from the value `value`: the result of counting the DUT's bad
    // blocks from startBlock on, without the end check.
    u32 SkipRuleOne(u32 dut, u32 value, u32 startBlock);
    // For a translation that ran past the device on some DUTs: an inactive DUT gets "no
    // block"; an active one is failed alone (event log and failure report) and gets "no
    // block". Error 40 at the caller's line only when no socket is left to go on with.
    void SkipPastEndCheck(u32 logical, u32* phys, u16 line, const char* file);

private:
    u32 RangeSelectionSet(u32 from, u32 to, bool selected, BLOCK_ORDER_E order);

    u32 m_bb_table_entries; // entries allocated per list, whatever m_blk_bad_max says later
    u8 m_rejected_mask;     // DUTs this scheme failed since the last NewDevicesNotify
};

// The thirteen construction values of a BB_SCHEME_PARAMS record, in the constructor's order;
// every scheme's Construct passes them on, followed by its mark offset.
#define BB_SCHEME_ARGS(p)                                                                                 \
    (p)->dev_blocks, (p)->img_blocks, (p)->pages_per_blk, (p)->blk_bad_max, (p)->page_size, (p)->spare_sz, \
        (p)->api_p, (p)->data_width, (p)->die_avail_start, (p)->die_img_start, (p)->die_avail_end,         \
        (p)->die_img_end, (p)->dev_avail_size

// A scheme constructor's fourteen parameters (the record's thirteen values and the mark
// offset), and the same names passed on to the base class's constructor.
#define BB_SCHEME_CTOR_PARAMS                                                                              \
    u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,         \
        FlashProgAPI* api_p, u8 data_width, u32 die_avail_start, u32 die_img_start, u32 die_avail_end,       \
        u32 die_img_end, u32 dev_avail_size, u32 mark_offset
#define BB_SCHEME_CTOR_ARGS                                                                                 \
    dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, api_p, data_width,               \
        die_avail_start, die_img_start, die_avail_end, die_img_end, dev_avail_size, mark_offset

// The registry's question answered for one scheme unit (see BBSchemeRegister.h).
bool BBSchemeQueryAnswer(BadBlockMgr::BB_SUPPORT_QUERY_E question, void** answer, const char* name,
                         const char* file, int id, BadBlockMgr::BBSchemeCtor ctor);

#endif
