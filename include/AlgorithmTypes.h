// Enumerations shared by the algorithm classes, the host interface and the schemes.
#ifndef ALGORITHM_TYPES_H
#define ALGORITHM_TYPES_H

#include "platform/types.h"

// Kind of host interface an algorithm expects.
enum PROG_API_TYPE_E {
    PROG_API_TYPE_GENERIC = 1, // ProgAPI
    PROG_API_TYPE_FLASH = 2    // FlashProgAPI
};

class AlgorithmTypes {
public:
    // The kind sits in the low bits of a type word whose other bits carry flags, so the
    // enumeration spans the whole word.
    enum ALGO_TYPE_E : u32 {
        ALGO_TYPE_TW = 1,
        ALGO_TYPE_FLASH = 2,
        ALGO_TYPE_3 = 3,
        ALGO_TYPE_4 = 4,
        ALGO_TYPE_STDNAND = 5,
        ALGO_TYPE_6 = 6,
        ALGO_TYPE_8 = 8,
        ALGO_TYPE_9 = 9
    };

    // The operation named in failure reports and busy waits.
    enum DEV_OP_E {
        DEV_OP_IDCHECK = 0,
        DEV_OP_BLANKCHECK = 1,
        DEV_OP_ERASE = 2,
        DEV_OP_PROGRAM = 3,
        DEV_OP_VERIFY = 5,
        DEV_OP_READ = 6, // also the bad-block re-read at power down
        DEV_OP_BBDETECT = 7,
        DEV_OP_NONE = 23
    };

    enum ALG_SUPPORT_QUERY_E {
        ALG_SUPPORT_IMAGE_PAGING = 0,
        ALG_SUPPORT_TL = 2 // streaming from the programmer's storage
    };

    // An 8-bit oscillator frequency code.
    enum OSC_FREQ_E { OSC_FREQ_MAX = 0xFF };

    enum OP_RESULT_E {
        OP_RESULT_OK = 0,
        OP_RESULT_STOPPED = 1,
        OP_RESULT_SETUP_FAIL = 2,
        OP_RESULT_BLANK_FAIL = 3,
        OP_RESULT_PROGRAM_FAIL = 6,
        OP_RESULT_ERASE_FAIL = 10,
        OP_RESULT_VERIFY_FAIL = 11,
        OP_RESULT_READ_FAIL = 12
    };
};

#endif
