// The simulated host: the programmer's side of the host interface, as the module sees it.
// It keeps the job's settings, the event log, the sockets and their failures, the block
// selection, the host's memory and work space, the image and its storage stream, and a
// time-line of what the module did to supplies, pins and power. Everything it is asked is
// recorded so that tests can check what the module consulted and in which order.
#ifndef SIM_HOST_SIM_HOST_H
#define SIM_HOST_SIM_HOST_H

#include "AlgImagePaging.h"
#include "FlashProgAPI.h"
#include "core/HostBoardLink.h"
#include "host/HostError.h"
#include "host/HostMemory.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sim {

// Socket states as the host reports them; only 1 is given a meaning by the module.
enum SOCKET_STATE_E {
    SOCKET_EMPTY = 0,  // no chip, or not in this job
    SOCKET_ACTIVE = 1,
    SOCKET_FAILED = 2, // reported failed: out for the rest of the device cycle
    SOCKET_PAUSED = 4, // taken out for now by the module
};

// DUT index d (bit d of a DUT mask) is host socket 4 - d.
inline int SocketOfDut(int dut) { return 4 - dut; }
inline int DutOfSocket(int socket) { return 4 - socket; }

struct RaiseRecord {
    HostError error;
    u64 timeNs;
    std::string operation; // the host call that was running, empty outside one
};

struct SettingQuery {
    std::string name;
    bool numeric; // SFValueGet; false: SFDataGet
    bool found;
    u32 value;    // numeric and found only
};

struct EventLine {
    std::string text; // verbatim, trailing line feed included
    bool overLength;  // longer than the 85 characters a line may hold
    u64 timeNs;
    std::string operation; // the host call that was running, empty outside one
};

// One SocketFailReport, with its error address word decoded.
struct FailureReport {
    int op;        // DEV_OP_E
    u8 rawMask;    // as passed, engine bits 4-7 included
    u8 dutMask;    // bits 0-3: the DUTs it failed
    u32 address;   // the raw error address word
    u16 data;
    u32 block;     // address >> 12
    u32 page;      // address & 0xFFF (a word index or column may be added into it)
    u64 timeNs;
    std::string operation;
    bool socketsLeft; // what the host answered
    size_t eventLines; // event-log lines posted before it
};

enum TIMELINE_E {
    TL_SUPPLY_SET,       // a = supply 1..3, b = value, c = apply
    TL_SUPPLIES_APPLIED, // a, b, c = supplies 1, 2, 3 as committed
    TL_PIN_LEVEL,        // a = pin, b = level
    TL_PIN_DRIVER,       // a = pin, b = mode, c = enable
    TL_PIN_SETUP_BEGIN,  // a = count
    TL_POWER,            // a = on
    TL_BUS_DIRECTION,    // a = direction
    TL_BUS_TIMING,       // a = timing
    TL_BB_DETECT,        // a = done
    TL_DELAY,            // a = microseconds (low 32 bits)
};

struct TimelineEvent {
    u64 timeNs;
    TIMELINE_E kind;
    int a, b, c;
};

// One algorithm operation the host drove, with its virtual time.
struct OperationRecord {
    std::string name;
    int opCode;       // OperationGet word 0 during the call
    u64 startNs, endNs;
    int result;       // the operation's result; -1 when an error ended it
    bool raised;
    HostError error;  // when raised
    u64 polls;        // SysEvtPoll calls during it
    u64 durationNs() const { return endNs - startNs; }
};

// What an image window handed to Program, Verify or Read is backed by.
enum WINDOW_E {
    WINDOW_MEMORY, // the image in host memory
    WINDOW_STREAM, // streamed from storage (src_type 4): a scratch buffer of the whole range
    WINDOW_READ,   // writable memory that Read fills
};

struct CallResult {
    bool raised = false;
    int result = -1;
    HostError error;
};

class SimHost : public FlashProgAPI, public ImageStreamSource {
public:
    explicit SimHost(BoardHooks* board = nullptr);
    virtual ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // ---- The host interface (slot order) -------------------------------------------------
    void Supply1Set(u16 value, bool apply) override;
    void Supply2Set(u16 value, bool apply) override;
    void Supply3Set(u16 value, bool apply) override;
    void PinLevelSet(PIN_NAME_E pin, int level, int reserved1, int reserved2) override;
    int SysEvtPoll() override;
    void PinDriverSet(PIN_NAME_E pin, int mode, bool enable) override;
    void DelayUs(u32 us) override;
    void DelayMs(u32 ms) override;
    volatile void* IoAddr0Get() override;
    volatile void* GangSktAddrGet() override;
    volatile u16* IoAddr2Get() override;
    volatile u16* IoAddr3Get() override;
    const char* ParamStrGet(int id) override;
    int ParamValueGet(int id) override;
    volatile void* SingleSktAddrGet() override;
    void PinSetupBegin(int count) override;
    bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 data) override;
    bool SectorSelectedGet(int list, u32 sector) override;
    void SectorSelectSet(int list, u32 sector, bool selected) override;
    void BusTimingSet(int timing) override;
    void* MemAlloc(u32 size) override;
    void MemFree(void* p) override;
    bool SFValueGet(const char* name, u32* value) override;
    bool SFDataGet(const char* name, void** data) override;
    void EvtLogPost(const char* line) override;
    bool PinAvailable(PIN_NAME_E pin) override;
    [[noreturn]] void ExceptionRaise(u32 code, u16 line, const char* file, const char* message) override;
    void SocketStateSet(int state, int socket) override;
    const int* OperationGet() override;
    int SocketStateGet(int socket) override;
    u32 WorkSpaceGet(void** area) override;
    u32 ImageBufGet(u32 offset, u8** buf, u32 length) override;
    void BusDirectionSet(int direction) override;
    volatile void* RegAddrGet(int index) override;
    void BBDetectStateSet(bool done) override;
    void PowerStateSet(bool on) override;
    void SectorSelectCommit() override;
    int JobTypeGet() override;
    bool StorageStreamCtl(int mode, u64* a, u64* b, u64* c) override;

    // ---- The image stream, as the board's stream controller reads it ---------------------
    u64 StreamSize() const override;
    void StreamRead(u64 position, u8* dst, u32 length) override;

    // ---- Driving the algorithm -------------------------------------------------------------
    // Runs one algorithm operation as the host's call: an error the module raises ends the
    // call here, as it ends the call on the real host. The virtual time is recorded.
    CallResult Call(const std::string& name, const std::function<int()>& operation);
    const std::vector<OperationRecord>& Operations() const { return m_operations; }
    std::string OperationTimeReport() const;
    bool InCall() const { return m_inCall; }

    void SetBoard(BoardHooks* board) { m_board = board; }
    // Protocol violations are recorded only in strict mode (on by default).
    void SetStrict(bool on) { m_strict = on; }
    const std::vector<std::string>& Violations() const { return m_violations; }
    const std::vector<std::string>& Notes() const { return m_notes; }
    void ClearViolations() { m_violations.clear(); }

    // A new job: the selection returns to the job's, the work space is poisoned afresh, the
    // stream is positioned at the image's start and the host's image copies are dropped.
    void BeginJob();
    // A new set of chips: sockets in the job become active, the others empty; failures go.
    void BeginCycle();

    // ---- Settings ------------------------------------------------------------------------
    void SetValue(const std::string& name, u32 value);
    void SetText(const std::string& name, const std::string& text);
    void SetData(const std::string& name, const void* data, size_t length);
    void RemoveSetting(const std::string& name);
    const std::vector<SettingQuery>& SettingQueries() const { return m_queries; }
    bool WasQueried(const std::string& name) const;
    void ClearSettingQueries() { m_queries.clear(); }

    // ---- Event log and errors --------------------------------------------------------------
    const std::vector<EventLine>& EventLog() const { return m_events; }
    std::string EventText() const; // every line, in order
    bool EventLogHas(const std::string& fragment) const;
    void ClearEventLog() { m_events.clear(); }
    // Told of every line as it is posted, after it is recorded (an operator's console).
    void SetEventListener(std::function<void(const EventLine&)> listener) { m_eventListener = std::move(listener); }
    const std::vector<RaiseRecord>& Raises() const { return m_raises; }

    // ---- Memory ----------------------------------------------------------------------------
    HostMemory& Memory() { return m_memory; }
    const HostMemory& Memory() const { return m_memory; }
    void SetWorkSpaceSize(u32 bytes);
    u32 WorkSpaceSize() const { return m_workSize; }

    // ---- Sockets and failures --------------------------------------------------------------
    // The DUTs that hold a chip and take part in the job (bit d = DUT d, socket 4 - d).
    void SetDutsInJob(u8 dutMask) { m_dutsInJob = dutMask & 0x0F; }
    u8 DutsInJob() const { return m_dutsInJob; }
    u8 ActiveDutMask() const;
    int State(int socket) const;
    const std::vector<FailureReport>& Failures() const { return m_failures; }
    // The first report that failed this socket, or null.
    const FailureReport* FirstFailure(int socket) const;
    std::vector<FailureReport> FailuresOf(int socket) const;
    static std::string Describe(const FailureReport& r);
    // The DUT the single-socket port returns (DUT control bits 9..8), for read jobs.
    void SetReadDut(int dut);

    // ---- Block selection -------------------------------------------------------------------
    // The job's selection of a range (both lists start all selected, 1024 entries each).
    void SelectRange(int list, u32 first, u32 count, bool selected);
    void SetSelectionSize(u32 entries);
    // Changes take effect only at SectorSelectCommit (off: at once, the default).
    void SetSelectEffectiveAtCommit(bool on) { m_commitOnly = on; }
    u32 Commits() const { return m_commits; }
    u32 UncommittedChanges() const { return m_uncommitted; }

    // ---- Job description -------------------------------------------------------------------
    void SetOperation(int code) { m_opWords[0] = code; }
    int Operation() const { return m_opWords[0]; }
    void SetJobType(int type) { m_jobType = type; }
    void SetParamStr(int id, const std::string& text) { m_paramStr[id] = text; }
    void SetParamValue(int id, int value) { m_paramValue[id] = value; }
    void SetJobName(const std::string& name) { m_jobName = name; }
    void SetPinAvailable(int pin, bool available);

    // ---- Abort poll plan -------------------------------------------------------------------
    // The poll after n more polls answers "stop" (0: the next one); once raised the answer
    // stays until the running operation returns.
    void AbortAfterPolls(u64 n);
    void AbortNow() { m_abortRaised = true; }
    void ClearAbort();
    u64 Polls() const { return m_polls; }

    // ---- Image, windows and stream ---------------------------------------------------------
    // The image: pages of main bytes followed by their spare bytes. It is held padded with
    // 0xFF to whole blocks, so that every window covers whole blocks.
    void SetImage(std::vector<u8> bytes);
    u64 ImageSize() const { return m_imageSize; }         // as given
    const u8* ImageBytes() const { return m_image.data(); } // padded to ImageBlocks()
    u32 ImageBlocks() const;
    u64 PaddingBytes() const { return m_image.size() - m_imageSize; }
    void SetBlockBytes(u32 bytes); // default 64 pages of 2112 bytes
    u32 BlockBytes() const { return m_blockBytes; }
    // Windows of at most this many blocks (0, the default: one window for the whole range).
    void SetWindowBlocks(u32 blocks) { m_windowBlocks = blocks; }
    // One window over logical blocks [start, start + count). A memory window is cut to the
    // image; a stream window is poisoned unless poison is false (when the module will not
    // stream, it reads the window like any other); a read window is poisoned writable memory.
    ImagePageInfo Window(WINDOW_E kind, u32 startBlk, u32 numBlks, bool poison = true);
    // The windows that cover count blocks from block 0 (0: the image's blocks).
    std::vector<ImagePageInfo> Windows(WINDOW_E kind, u32 count = 0, bool poison = true);
    // The bytes of a window, beg_data_p to end_data_p.
    static std::vector<u8> WindowBytes(const ImagePageInfo& w);
    // The same, taking the buffer of a stream or read window that covers all of it (no copy);
    // the window is gone afterwards. Any other window's bytes are copied.
    std::vector<u8> TakeWindowBytes(const ImagePageInfo& w);
    // Buffers of stream and read windows are kept until the image changes or this call.
    void ReleaseWindows() { m_windowBufs.clear(); }
    // Fault: ImageBufGet delivers one byte fewer than it could.
    void SetImageBufShort(bool on) { m_imageShort = on; }
    u64 StreamPosition() const { return m_streamPos; }
    // Fault: the answer the position query gives in *a (1 when sound).
    void SetStreamQueryAnswer(u64 a) { m_streamQueryA = a; }
    void SetStreamSeekRefused(bool on) { m_seekRefused = on; }
    const std::vector<u64>& StreamReports() const { return m_streamReports; }
    // Image bytes the board has read through the stream since the job started, as merged
    // [start, end) ranges, and the total (a byte read twice counts twice).
    const std::vector<std::pair<u64, u64>>& StreamedRanges() const { return m_streamed; }
    u64 StreamedBytes() const { return m_streamedBytes; }

    // ---- Supplies, pins, power -------------------------------------------------------------
    const std::vector<TimelineEvent>& Timeline() const { return m_timeline; }
    static std::string Describe(const TimelineEvent& e);
    std::string TimelineText() const;
    u16 Supply(int n) const { return m_supplyApplied[n - 1]; }
    u16 SupplyPending(int n) const { return m_supplyPending[n - 1]; }
    bool PowerOn() const { return m_power; }
    int PinLevel(int pin) const; // -1 when never set
    int BusDirection() const { return m_busDirection; }
    int BusTiming() const { return m_busTiming; }
    bool BBDetectDone() const { return m_bbDetectDone; }
    // Unpaired BBDetectStateSet calls so far (a start without an end or an end without a start).
    u32 BBDetectUnpaired() const { return m_bbDetectUnpaired; }

private:
    void Violation(const std::string& text);
    void Note(const std::string& text);
    void Record(TIMELINE_E kind, int a, int b = 0, int c = 0);
    void SupplySet(int n, u16 value, bool apply);
    void SocketsChanged();
    bool SelectionIndexOk(int list, u32 sector, const char* what);
    void StreamPrime(u64 position);
    void Pad();

    BoardHooks* m_board;
    bool m_strict = true;
    std::vector<std::string> m_violations;
    std::vector<std::string> m_notes;

    // settings
    std::map<std::string, u32> m_values;
    std::map<std::string, std::vector<u8>> m_data;
    std::vector<SettingQuery> m_queries;

    std::vector<EventLine> m_events;
    std::function<void(const EventLine&)> m_eventListener;
    std::vector<RaiseRecord> m_raises;

    HostMemory m_memory;
    std::unique_ptr<u8[]> m_work;
    u32 m_workSize = 16u << 20;
    std::vector<std::unique_ptr<u8[]>> m_imageCopies; // ImageBufGet's host-memory form

    // sockets
    u8 m_dutsInJob = 0x0F;
    int m_state[5] = {0, SOCKET_ACTIVE, SOCKET_ACTIVE, SOCKET_ACTIVE, SOCKET_ACTIVE};
    std::vector<FailureReport> m_failures;
    int m_firstFailure[5] = {-1, -1, -1, -1, -1}; // index into m_failures
    int m_readDut = -1;

    // selection
    u32 m_selSize = 1024;
    std::vector<bool> m_jobSel[2];
    std::vector<bool> m_liveSel[2];
    std::vector<bool> m_pendingSel[2];
    bool m_commitOnly = false;
    u32 m_commits = 0;
    u32 m_uncommitted = 0;

    // job
    int m_opWords[4] = {0, 0, 0, 0};
    int m_opWordsCopy[4] = {0, 0, 0, 0};
    int m_jobType = 1;
    std::string m_jobName = "simjob";
    std::map<int, std::string> m_paramStr;
    std::map<int, int> m_paramValue;
    std::string m_paramText;
    std::set<int> m_pinsAvailable;

    // abort
    u64 m_polls = 0;
    u64 m_opPolls = 0;
    bool m_abortArmed = false;
    u64 m_abortAt = 0;
    bool m_abortRaised = false;

    // image and stream
    std::vector<u8> m_image; // padded
    u64 m_imageSize = 0;
    u32 m_blockBytes = 64 * 2112;
    u32 m_windowBlocks = 0;
    std::vector<std::vector<u8>> m_windowBufs;
    bool m_imageShort = false;
    u64 m_streamPos = 0;
    u64 m_streamQueryA = 1;
    bool m_seekRefused = false;
    std::vector<u64> m_streamReports;
    std::vector<std::pair<u64, u64>> m_streamed;
    u64 m_streamedBytes = 0;

    // supplies, pins, power
    std::vector<TimelineEvent> m_timeline;
    u16 m_supplyPending[3] = {0, 0, 0};
    u16 m_supplyApplied[3] = {0, 0, 0};
    bool m_power = false;
    std::map<int, int> m_pins;
    int m_busDirection = 0;
    int m_busTiming = 0;
    bool m_bbDetectDone = true;
    u32 m_bbDetectUnpaired = 0;

    // operations
    bool m_inCall = false;
    std::string m_callName;
    std::vector<OperationRecord> m_operations;
};

} // namespace sim

#endif
