#include "rig/JobRunner.h"

#include "FlashAlg64.h"
#include "core/VirtualClock.h"
#include "rig/RigModule.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// The K9F1G08U0C's shortest write and read cycle.
const u64 kCycleNs = 25;

// Pages of the read windows that still hold the host's fill were not read, unless the chip
// holds those bytes itself: one more read of each such block into a window of another fill
// tells which. The page numbers of those not read, counted from the image's start.
std::vector<u32> UnreadPages(SimHost& host, AlgImagePaging* paging, const std::vector<ImagePageInfo>& list)
{
    const u8 fill = host.Memory().Poison();
    const u8 other = static_cast<u8>(~fill);
    const u32 pageBytes = nand::kPageBytes;
    const u32 pagesPerBlock = host.BlockBytes() / pageBytes;
    auto holds = [pageBytes](const u8* page, u8 value) {
        return std::all_of(page, page + pageBytes, [value](u8 b) { return b == value; });
    };
    std::vector<u32> candidates;
    for (const ImagePageInfo& w : list) {
        // Looked at where it lies: a window can be the whole device.
        const bool any = w.beg_data_p && w.end_data_p && w.end_data_p >= w.beg_data_p;
        const u64 size = any ? static_cast<u64>(w.end_data_p - w.beg_data_p) + 1 : 0;
        for (u32 p = 0; (p + 1) * static_cast<u64>(pageBytes) <= size; ++p)
            if (holds(w.beg_data_p + static_cast<size_t>(p) * pageBytes, fill))
                candidates.push_back(w.start_blk * pagesPerBlock + p);
    }
    std::vector<u32> unread;
    for (size_t i = 0; i < candidates.size();) {
        const u32 block = candidates[i] / pagesPerBlock;
        ImagePageInfo w = host.Window(WINDOW_READ, block, 1);
        std::memset(w.beg_data_p, other, host.BlockBytes());
        const CallResult r = host.Call("Read", [&] { return paging->Read(w); });
        for (; i < candidates.size() && candidates[i] / pagesPerBlock == block; ++i) {
            const u8* page = w.beg_data_p + static_cast<size_t>(candidates[i] % pagesPerBlock) * pageBytes;
            if (r.raised || holds(page, other))
                unread.push_back(candidates[i]);
        }
    }
    return unread;
}

} // namespace

bool JobResult::AnyResultFailed() const
{
    return std::any_of(steps.begin(), steps.end(),
                       [](const StepRecord& s) { return s.run && !s.call.raised && s.call.result != 0; });
}

const char* JobRunner::StepName(JobStep_E step)
{
    switch (step) {
    case JobStep_E::ERASE: return "Erase";
    case JobStep_E::BLANK_CHECK: return "BlankCheck";
    case JobStep_E::PROGRAM: return "Program";
    case JobStep_E::VERIFY: return "Verify";
    case JobStep_E::READ: return "Read";
    }
    return "?";
}

u64 JobRunner::DatasheetNs(const ChipCounters& work)
{
    const ChipTiming t = ChipTiming::Datasheet();
    const u64 cycles = work.commandCycles + work.addressCycles + work.dataInCycles + work.dataOutCycles;
    return work.reads * t.readNs + work.programs * t.programNs + work.erases * t.eraseNs + work.resets * t.resetNs +
           cycles * kCycleNs;
}

// One operation as the host calls it: the job's codes set for the call, and the chips' work
// counted, for as many host calls as calls() makes.
StepRecord JobRunner::Step(const std::string& name, int opCode, int jobType, const std::function<int()>& calls)
{
    SimHost& host = m_rig.Host();
    StepRecord rec;
    rec.name = name;
    rec.opCode = opCode;
    rec.jobType = jobType;
    rec.run = true;
    host.SetOperation(opCode);
    host.SetJobType(jobType);
    ChipCounters before[4];
    for (int d = 0; d < 4; ++d)
        before[d] = m_rig.Chip(d).Counters();
    const EngineCounters engine = m_rig.Board().Counters();
    const u64 start = NowNs();
    rec.call.result = calls();
    rec.timeNs = NowNs() - start;
    const EngineCounters& now = m_rig.Board().Counters();
    rec.enginePages = now.programs + now.compares - engine.programs - engine.compares;
    const u8 duts = host.DutsInJob();
    for (int d = 0; d < 4; ++d)
        if (duts & (1u << d))
            rec.minimumNs = std::max(rec.minimumNs, DatasheetNs(m_rig.Chip(d).Counters() - before[d]));
    return rec;
}

void JobRunner::Operation(JobStep_E step, const JobSpec& spec, FlashAlg64* alg, JobResult& out)
{
    SimHost& host = m_rig.Host();
    FlashAlg* flash = alg;
    AlgImagePaging* paging = alg;
    const std::string name = StepName(step);
    const bool both = std::count(spec.steps.begin(), spec.steps.end(), JobStep_E::PROGRAM) &&
                      std::count(spec.steps.begin(), spec.steps.end(), JobStep_E::VERIFY);
    StepRecord* rec = nullptr;
    // Each window is a host call of its own; the first error or failing result ends the step.
    auto windows = [&](std::vector<ImagePageInfo> list, bool stopOnResult) {
        return [&host, &rec, &name, paging, step, list, stopOnResult]() mutable {
            int last = 0;
            for (ImagePageInfo& w : list) {
                CallResult r = host.Call(name, [&] {
                    if (step == JobStep_E::PROGRAM)
                        return paging->Program(w);
                    if (step == JobStep_E::VERIFY)
                        return paging->Verify(w);
                    return paging->Read(w);
                });
                if (r.raised) {
                    rec->call = r;
                    return -1;
                }
                last = r.result;
                if (stopOnResult && r.result != 0)
                    break;
            }
            return last;
        };
    };
    auto single = [&](const std::function<int()>& f) {
        return [&host, &rec, &name, f]() {
            CallResult r = host.Call(name, f);
            if (r.raised)
                rec->call = r;
            return r.result;
        };
    };

    out.steps.push_back(StepRecord());
    rec = &out.steps.back();
    const WINDOW_E kind = spec.stream ? WINDOW_STREAM : WINDOW_MEMORY;
    StepRecord done;
    switch (step) {
    case JobStep_E::ERASE:
        done = Step(name, OP_ERASE, m_jobType, single([flash] { return flash->Erase(); }));
        break;
    case JobStep_E::BLANK_CHECK:
        done = Step(name, OP_BLANK_CHECK, m_jobType, single([flash] { return flash->BlankCheck(); }));
        break;
    case JobStep_E::PROGRAM:
        // The image is in memory behind a stream window too, so that a module that does
        // not stream still programs the image and not the window's scratch bytes.
        done = Step(name, both ? OP_PROGRAM_VERIFY : OP_PROGRAM, m_jobType,
                    windows(host.Windows(kind, 0, false), true));
        break;
    case JobStep_E::VERIFY:
        done = Step(name, both ? OP_PROGRAM_VERIFY : OP_VERIFY, m_jobType,
                    windows(host.Windows(kind, 0, false), true));
        break;
    case JobStep_E::READ: {
        // A read job reads one socket, the first still active; the others sit it out.
        int socket = 0;
        for (int s = 1; s <= 4 && !socket; ++s)
            if (host.State(s) == SOCKET_ACTIVE)
                socket = s;
        std::vector<int> paused;
        for (int s = socket + 1; s <= 4; ++s) {
            if (host.State(s) == SOCKET_ACTIVE) {
                host.SocketStateSet(SOCKET_PAUSED, s);
                paused.push_back(s);
            }
        }
        host.SetReadDut(DutOfSocket(socket));
        std::vector<ImagePageInfo> list = host.Windows(WINDOW_READ);
        done = Step(name, OP_READ, JOB_READ, windows(list, true));
        std::vector<u32> unread;
        if (!rec->call.raised)
            unread = UnreadPages(host, paging, list);
        for (int s : paused)
            host.SocketStateSet(SOCKET_ACTIVE, s);
        out.readSocket = socket;
        // One window's buffer becomes the result as it is; several are put together.
        out.readBack.clear();
        for (const ImagePageInfo& w : list) {
            std::vector<u8> bytes = host.TakeWindowBytes(w);
            if (out.readBack.empty())
                out.readBack = std::move(bytes);
            else
                out.readBack.insert(out.readBack.end(), bytes.begin(), bytes.end());
        }
        out.readBack.resize(std::min<u64>(out.readBack.size(), host.ImageSize()));
        // The host's fill never stands in for what was not read: those pages hold 0xFF.
        out.unreadPages.clear();
        for (u32 p : unread) {
            const u64 at = static_cast<u64>(p) * nand::kPageBytes;
            if (at >= out.readBack.size())
                continue;
            std::fill(out.readBack.begin() + static_cast<std::ptrdiff_t>(at),
                      out.readBack.begin() + static_cast<std::ptrdiff_t>(std::min<u64>(at + nand::kPageBytes, out.readBack.size())),
                      0xFF);
            out.unreadPages.push_back(p);
        }
        break;
    }
    }
    // A step's windows (a stream window holds a copy of the image) end with it.
    host.ReleaseWindows();
    const CallResult raised = rec->call;
    *rec = done;
    if (raised.raised)
        rec->call = raised;
}

JobResult JobRunner::Run(const JobSpec& spec)
{
    JobResult out;
    SimHost& host = m_rig.Host();
    RigModule module(m_rig);
    TWAlgorithm* tw = module.Load(&out.loadError);
    if (!tw)
        return out;
    out.loaded = true;
    // The host holds the TWAlgorithm part; the image interface is at the object's start.
    FlashAlg64* alg = FlashAlg64::FromTWAlgorithm(tw);

    auto simple = [&](const std::string& name, int opCode, const std::function<void()>& f) {
        StepRecord* slot = nullptr;
        out.steps.push_back(StepRecord());
        slot = &out.steps.back();
        CallResult call;
        StepRecord rec = Step(name, opCode, m_jobType, [&] {
            call = host.Call(name, [&] {
                f();
                return 0;
            });
            return call.result;
        });
        rec.call = call;
        *slot = rec;
        if (call.raised && out.errorStep < 0)
            out.errorStep = static_cast<int>(out.steps.size() - 1);
        return !call.raised;
    };

    // A job that only reads is a read job throughout; any other is a program job, whose
    // read step alone is run as a read.
    m_jobType = std::all_of(spec.steps.begin(), spec.steps.end(), [](JobStep_E s) { return s == JobStep_E::READ; }) &&
                        !spec.steps.empty()
                    ? JOB_READ
                    : JOB_PROGRAM;
    host.BeginJob();
    host.BeginCycle();
    if (simple("Initialize", OP_INITIALIZE, [tw] { tw->Initialize(); })) {
        simple("PowerUp", OP_POWER_UP, [tw] { tw->PowerUp(); });
        for (JobStep_E step : spec.steps) {
            // After an error, or once every socket has failed, the set of chips is done.
            if (out.Raised() || host.ActiveDutMask() == 0) {
                StepRecord skipped;
                skipped.name = StepName(step);
                out.steps.push_back(skipped);
                continue;
            }
            Operation(step, spec, alg, out);
            if (out.steps.back().call.raised && out.errorStep < 0)
                out.errorStep = static_cast<int>(out.steps.size() - 1);
        }
        // Power comes off whatever happened before.
        simple("PowerDown", OP_POWER_DOWN, [tw] { tw->PowerDown(); });
    }
    out.destroyed = module.Unload(&out.destroyError);
    host.ReleaseWindows();
    return out;
}

} // namespace sim
