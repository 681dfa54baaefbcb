// The record pages' CRC-16 on the shared CRC engine.
#include "bbt/RecordCrc16.h"

#include "codes/Crc.h"

namespace {

const CrcParams_T kRecordCrc = {16, 0x8005, 0x4F4E, 0x0000, false, false};

const CrcEngine& Crc()
{
    static const CrcEngine engine(kRecordCrc);
    return engine;
}

} // namespace

u16 RecordCrc16(const u8* data, u32 len) { return static_cast<u16>(Crc().Compute(data, len)); }
