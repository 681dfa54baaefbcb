// The device binding: the one algorithm this module builds, and the processor's cache hook.
#ifndef ALGO_CREATE_H
#define ALGO_CREATE_H

#include "StdNandRecords.h"
#include "TWAlgorithm.h"

// The device's records: parameters, the package's pins (one entry per pin), the blocks (one
// entry per block) and the NAND algorithm's parameter set.
extern DEVPARMS _parms;
extern DEVPINS* const _pins;
extern DEVSECTORS* const _sects;
extern StdNandParamsPins alg_params;

// Builds the device's algorithm in the aligned-buffer pool; its TWAlgorithm part, or null.
TWAlgorithm* AlgoCreate();

// Writes back and invalidates the data-cache lines covering [address, address + length).
void _FLUSH_CACHE(const void* address, u32 length);

#endif
