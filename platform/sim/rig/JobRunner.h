// A whole programming job on a rig, driven as the programmer's host drives it: the module is
// loaded and handed the host interface, initialised, and then one set of chips is powered up,
// taken through the operations asked for and powered down; last the algorithm is destroyed.
// Every call into the algorithm is one host call (SimHost::Call): an error the module raises
// ends that call, the operations after it are not run, and power down still is.
#ifndef SIM_RIG_JOB_RUNNER_H
#define SIM_RIG_JOB_RUNNER_H

#include "host/SimHost.h"
#include "nand/NandChip.h"
#include "rig/SimRig.h"

#include <functional>
#include <string>
#include <vector>

class FlashAlg64;

namespace sim {

// The operations a job may run between power up and power down.
enum class JobStep_E { ERASE, BLANK_CHECK, PROGRAM, VERIFY, READ };

struct JobSpec {
    std::vector<JobStep_E> steps; // in order
    // Program and verify windows present the image as a storage stream (src_type 4).
    bool stream = false;
};

// One call into the algorithm.
struct StepRecord {
    std::string name;  // "Initialize", "PowerUp", "Erase", "BlankCheck", "Program", ...
    int opCode = 0;    // OperationGet word 0 during the call
    int jobType = 0;   // JobTypeGet during the call
    bool run = false;  // false: not called (an earlier error, or no socket left)
    CallResult call;   // the last window's result, or the first that was not 0
    u64 timeNs = 0;    // virtual time of the call (all windows)
    // The least time the busiest chip needs for what it was asked to do in the call: its
    // array reads, programs, erases and resets at their data-sheet times, and every bus
    // cycle at the shortest cycle time. The sockets work in parallel, so this is a bound no
    // host can beat.
    u64 minimumNs = 0;
    // Page programs and compares the NAND engine ran in the call.
    u64 enginePages = 0;
    // The processor made every cycle of the chips' work: its bus accesses, not the chips, set
    // the pace of all but the chips' long waits (an erase), and the minimum is a bound it
    // cannot come near.
    bool ProcessorDriven() const { return enginePages == 0 && minimumNs > 0; }
};

struct JobResult {
    bool loaded = false;
    std::string loadError; // why the module could not be loaded or did not answer
    std::vector<StepRecord> steps;
    int errorStep = -1;    // index of the first step an error ended, -1 when none did
    bool destroyed = false;
    std::string destroyError;
    // Read: the bytes read back from the read socket, as many as the image holds.
    std::vector<u8> readBack;
    int readSocket = 0;    // 0: no read ran
    // Pages of the image (numbered from its start, in order) that the read did not read,
    // for example past the blocks the scheme reads; they hold 0xFF in readBack.
    std::vector<u32> unreadPages;

    bool Raised() const { return errorStep >= 0; }
    const StepRecord* Error() const { return Raised() ? &steps[static_cast<size_t>(errorStep)] : nullptr; }
    // Any operation that returned other than 0.
    bool AnyResultFailed() const;
};

class JobRunner {
public:
    // Host operation codes (OperationGet word 0) for each call.
    enum OP_CODE_E {
        OP_BLANK_CHECK = 1,
        OP_ERASE = 2,
        OP_PROGRAM = 3,
        OP_VERIFY = 5,
        OP_READ = 6,
        OP_PROGRAM_VERIFY = 10, // program and verify in one flow
        OP_POWER_UP = 20,
        OP_POWER_DOWN = 22,
        OP_INITIALIZE = 24,
    };
    enum JOB_TYPE_E { JOB_PROGRAM = 1, JOB_READ = 2 };

    explicit JobRunner(SimRig& rig) : m_rig(rig) {}
    JobResult Run(const JobSpec& spec);

    static const char* StepName(JobStep_E step);
    // The least time the counted chip work takes at data-sheet timings.
    static u64 DatasheetNs(const ChipCounters& work);

private:
    StepRecord Step(const std::string& name, int opCode, int jobType, const std::function<int()>& call);
    void Operation(JobStep_E step, const JobSpec& spec, ::FlashAlg64* alg, JobResult& out);

    SimRig& m_rig;
    int m_jobType = JOB_PROGRAM;
};

} // namespace sim

#endif
