// The load module's entry: the algorithm process and its handshake with the host.
//
// The host sends signal 3 carrying its interface and receives signal 3 carrying the
// algorithm's TWAlgorithm part; signal 4 asks for the algorithm to be destroyed and is
// always answered with signal 4. The receiver of a signal frees its buffer.
#ifndef LM_ALG_MAIN_H
#define LM_ALG_MAIN_H

#include "TWAlgorithm.h"
#include "platform/ose.h"

const ose::SIGSELECT ALG_PTR_SIG = 3;
const ose::SIGSELECT ALG_DESTRUCT_SIG = 4;

struct AlgPtrSig {
    ose::SIGSELECT sigNo;
    union {
        ProgAPI* api_p;     // the host's request
        TWAlgorithm* alg_p; // the module's reply
    };
};

struct AlgDestructSig {
    ose::SIGSELECT sigNo;
};

union SIGNAL {
    ose::SIGSELECT sigNo;
    AlgPtrSig algPtr;
    AlgDestructSig algDestruct;
};

// The algorithm process's entry.
void lm_alg_main();
// Builds the algorithm, performs the handshake and serves signal 4; never returns.
void LmAlgInit();

#endif
