// The few places where the simulated host and the simulated board act on each other directly,
// beyond the registers both reach over the bus. The board implements BoardHooks; the host
// implements ImageStreamSource. Either side may be absent in a unit test.
#ifndef SIM_HOST_BOARD_LINK_H
#define SIM_HOST_BOARD_LINK_H

#include "platform/types.h"

namespace sim {

// Host -> board: what the host's operations do to the sockets' hardware.
class BoardHooks {
public:
    virtual ~BoardHooks() = default;
    virtual void SuppliesCommitted(u16 supply1, u16 supply2, u16 supply3) = 0;
    virtual void PowerRelaySet(bool on) = 0;
    virtual void PinLevelSet(int pin, int level) = 0;
    // The host has positioned its image stream at this byte (job start, seek, report): the
    // storage-stream controller primes its page RAM from there.
    virtual void StreamPositioned(u64 position) = 0;
};

// Board -> host: the image bytes behind the storage stream.
class ImageStreamSource {
public:
    virtual ~ImageStreamSource() = default;
    virtual u64 StreamSize() const = 0;
    // Copies up to length bytes from position; bytes past the image's end read as 0xFF.
    virtual void StreamRead(u64 position, u8* dst, u32 length) = 0;
};

} // namespace sim

#endif
