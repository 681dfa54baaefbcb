// The CRC of the block-0 record pages: 16 bits, polynomial x^16 + x^15 + x^2 + 1 (0x8005),
// register starting at 0x4F4E, bits taken most significant first, no final XOR (0x2771 over
// "123456789"). The pages store it least significant byte first.
#ifndef RECORD_CRC16_H
#define RECORD_CRC16_H

#include "platform/types.h"

u16 RecordCrc16(const u8* data, u32 len);

#endif
