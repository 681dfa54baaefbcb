// The page operation the simulated NAND engine is running: what it took at the start write,
// and how far it has got.
#ifndef SIM_BOARD_ENGINE_OP_H
#define SIM_BOARD_ENGINE_OP_H

#include "board/SimBoard.h"

#include <vector>

namespace sim {

struct SimBoard::EngineOp {
    enum Phase_E {
        SEND,        // command, address (and data) cycles on the bus
        WAIT_READY,  // R/B polled until every DUT is ready or the time-out
        VERIFY_SEND, // interleaved verify: the status read, then the read-back's command
        VERIFY_WAIT, // and address cycles; the read-back page on its way
        FINISH,      // the last data cycles; then the results appear
    };
    bool program = false;
    Phase_E phase = SEND;
    u64 dueNs = 0;
    u8 duts = 0;        // the DUTs that take part
    u8 failed = 0;      // bits 0-3: DUTs timed out or failed the program (SM_CTRL_REG bits 4-7)
    u8 waiting = 0;     // DUTs the R/B wait is still about
    u32 count = 0;      // bytes per DUT
    u32 cycles = 0;     // address cycles
    u8 addr[4][5] = {};
    bool twoByteRead = false;
    bool interleaved = false;
    u8 dataMask = 0xFF;
    std::vector<u8> data;
    // what the processor must not touch while it runs
    BusAddr bufAddr = 0;
    u32 bufLen = 0;
    BusAddr addrSetAddr = 0;
    // compare results
    u32 compQ = 0;
    u32 bitCount[4] = {0, 0, 0, 0};
    std::vector<u32> records;
};

} // namespace sim

#endif
