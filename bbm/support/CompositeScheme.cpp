// Inner schemes of a composite scheme: building them by ID, and the host of a region's scheme.
#include "support/CompositeScheme.h"

#include "ErrorCodes.h"

#include <cstdio>
#include <cstdlib>

namespace {

const int PARAM_IMAGE_SIZE = 18; // the host's text parameter with the image's size in bytes
// Longest log line in characters, without the terminating zero, for which Build adds one more
// byte.
const int kLogLineMax = 85;

} // namespace

// The host pointer stays null until RegionSet, and the forwarding calls use it without a test, so
// RegionSet has to come first.
RegionHost::RegionHost() : m_host_p(nullptr), m_first_block(0), m_block_bytes(0)
{
    m_size_text[0] = '\0';
}

// Keeps the host's pointer, not a copy, so the host must outlive its use here. A later call moves
// this object to another region.
void RegionHost::RegionSet(FlashProgAPI* host, u32 firstBlock, u32 blockBytes)
{
    m_host_p = host;
    m_first_block = firstBlock;
    m_block_bytes = blockBytes;
}

// Operations with no region-dependent argument pass straight to the host. Only the image size, the
// image offset and the sector numbers are translated, so that an inner scheme can count from the
// start of its own region.
void RegionHost::Supply1Set(u16 value, bool apply) { m_host_p->Supply1Set(value, apply); }
void RegionHost::Supply2Set(u16 value, bool apply) { m_host_p->Supply2Set(value, apply); }
void RegionHost::Supply3Set(u16 value, bool apply) { m_host_p->Supply3Set(value, apply); }
void RegionHost::PinLevelSet(PIN_NAME_E pin, int level, int reserved1, int reserved2)
{
    m_host_p->PinLevelSet(pin, level, reserved1, reserved2);
}
int RegionHost::SysEvtPoll() { return m_host_p->SysEvtPoll(); }
void RegionHost::PinDriverSet(PIN_NAME_E pin, int mode, bool enable) { m_host_p->PinDriverSet(pin, mode, enable); }
void RegionHost::DelayUs(u32 us) { m_host_p->DelayUs(us); }
void RegionHost::DelayMs(u32 ms) { m_host_p->DelayMs(ms); }
volatile void* RegionHost::IoAddr0Get() { return m_host_p->IoAddr0Get(); }
volatile void* RegionHost::GangSktAddrGet() { return m_host_p->GangSktAddrGet(); }
volatile u16* RegionHost::IoAddr2Get() { return m_host_p->IoAddr2Get(); }
volatile u16* RegionHost::IoAddr3Get() { return m_host_p->IoAddr3Get(); }

// Returns the host's text as it is, except for the image size, which is reduced by RegionBytes().
// With 1048576 bytes before the region, "5242880" becomes "4194304". That result lies in
// m_size_text, so the next size query overwrites it and it must not outlive this object.
const char* RegionHost::ParamStrGet(int id)
{
    const char* text = m_host_p->ParamStrGet(id);
    if (id != PARAM_IMAGE_SIZE || !text)
        return text;
    // Read as decimal; text that does not start with a number counts as 0.
    const u64 size = std::strtoull(text, nullptr, 10);
    const u64 before = RegionBytes();
    // An image that ends before the region gives "0"; the plain unsigned subtraction would wrap to
    // an enormous size.
    std::snprintf(m_size_text, sizeof m_size_text, "%llu",
                  static_cast<unsigned long long>(size > before ? size - before : 0));
    return m_size_text;
}

int RegionHost::ParamValueGet(int id) { return m_host_p->ParamValueGet(id); }
volatile void* RegionHost::SingleSktAddrGet() { return m_host_p->SingleSktAddrGet(); }
void RegionHost::PinSetupBegin(int count) { m_host_p->PinSetupBegin(count); }
bool RegionHost::SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dutMask, u32 address, u16 data)
{
    return m_host_p->SocketFailReport(op, dutMask, address, data);
}
// The inner scheme's sector 3 is the host's sector 103 when the region starts at block 100.
// SectorSelectSet adds the same offset, so a selection that is set here is read back under the
// same number.
bool RegionHost::SectorSelectedGet(int list, u32 sector)
{
    return m_host_p->SectorSelectedGet(list, sector + m_first_block);
}
void RegionHost::SectorSelectSet(int list, u32 sector, bool selected)
{
    m_host_p->SectorSelectSet(list, sector + m_first_block, selected);
}
void RegionHost::BusTimingSet(int timing) { m_host_p->BusTimingSet(timing); }
void* RegionHost::MemAlloc(u32 size) { return m_host_p->MemAlloc(size); }
void RegionHost::MemFree(void* p) { m_host_p->MemFree(p); }
bool RegionHost::SFValueGet(const char* name, u32* value) { return m_host_p->SFValueGet(name, value); }
bool RegionHost::SFDataGet(const char* name, void** data) { return m_host_p->SFDataGet(name, data); }
void RegionHost::EvtLogPost(const char* line) { m_host_p->EvtLogPost(line); }
bool RegionHost::PinAvailable(PIN_NAME_E pin) { return m_host_p->PinAvailable(pin); }
void RegionHost::ExceptionRaise(u32 code, u16 line, const char* file, const char* message)
{
    m_host_p->ExceptionRaise(code, line, file, message);
    std::abort(); // not reached: the host's error operation ends the call
}
void RegionHost::SocketStateSet(int state, int socket) { m_host_p->SocketStateSet(state, socket); }
const int* RegionHost::OperationGet() { return m_host_p->OperationGet(); }
int RegionHost::SocketStateGet(int socket) { return m_host_p->SocketStateGet(socket); }
u32 RegionHost::WorkSpaceGet(void** area) { return m_host_p->WorkSpaceGet(area); }

// Adds the same RegionBytes() that ParamStrGet takes off the size, so the inner scheme's offset 0
// is the first image byte of its region.
u32 RegionHost::ImageBufGet(u32 offset, u8** buf, u32 length)
{
    // Held in 64 bits so that the test below can see a sum past the limit. Cut to 32 bits,
    // 0x100100000 would become 0x100000 and fetch data from another region; instead the call
    // returns 0 and leaves *buf alone.
    const u64 at = RegionBytes() + offset;
    // The host's image offsets are 32 bits: nothing lies past them.
    if (at > 0xFFFFFFFFu)
        return 0;
    return m_host_p->ImageBufGet(static_cast<u32>(at), buf, length);
}

void RegionHost::BusDirectionSet(int direction) { m_host_p->BusDirectionSet(direction); }
volatile void* RegionHost::RegAddrGet(int index) { return m_host_p->RegAddrGet(index); }
void RegionHost::BBDetectStateSet(bool done) { m_host_p->BBDetectStateSet(done); }
void RegionHost::PowerStateSet(bool on) { m_host_p->PowerStateSet(on); }
void RegionHost::SectorSelectCommit() { m_host_p->SectorSelectCommit(); }
int RegionHost::JobTypeGet() { return m_host_p->JobTypeGet(); }
bool RegionHost::StorageStreamCtl(int mode, u64* a, u64* b, u64* c) { return m_host_p->StorageStreamCtl(mode, a, b, c); }

// Goes from the ID to the scheme's query function, from that to its name for the log, and then to
// the object built from params. Each failure is raised through the host in params, and that call
// must not return: the following steps use query and name without testing them again. The caller
// receives the pointer and can give the scheme back through Delete.
BadBlockMgr* CompositeScheme::Build(BadBlockMgr::BB_SCHEME_PARAMS* params, int id, const char* file)
{
    FlashProgAPI* api = params->api_p;
    BadBlockMgr::BBQueryFunc query = nullptr;
    if (!BadBlockMgr::GetBBSchemeCallBack(id, &query)) {
        char text[64];
        std::snprintf(text, sizeof text, "%s ID=0x%2X", "Unsupported ", static_cast<unsigned>(id));
        api->ExceptionRaise(ERR_SETTING, __LINE__, file, text);
    }
    const char* name = nullptr;
    if (!BadBlockMgr::BBSchemeGetName(query, &name))
        api->ExceptionRaise(ERR_SETTING, __LINE__, file, "Error, BBM not contructed");
    char line[kLogLineMax + 1];
    // The fixed text takes 22 characters, so a name longer than 63 is cut. The line is posted
    // before construction, so the log names the scheme even if building it fails.
    std::snprintf(line, sizeof line, "Bad blocking scheme = %s", name);
    api->EvtLogPost(line);
    BadBlockMgr* scheme = nullptr;
    // A null object counts as a failure even when the call reports success.
    if (!BadBlockMgr::BBSchemeContruct(query, params, &scheme) || !scheme)
        api->ExceptionRaise(ERR_SETTING, __LINE__, file, "Error, BBM not contructed");
    return scheme;
}

// Collects the set-up values of an existing scheme so that another can be built from them. The
// result is a copy, so changing its fields leaves s as it was, though the host pointer in it is
// shared.
BadBlockMgr::BB_SCHEME_PARAMS CompositeScheme::ParamsOf(const BadBlockMgr& s)
{
    // Filled by position: the order must follow the declaration of BB_SCHEME_PARAMS, as two
    // swapped values of one type would compile unnoticed. The data width is narrowed to 8 bits.
    BadBlockMgr::BB_SCHEME_PARAMS p = {s.m_dev_blocks,     s.m_img_blocks,      s.m_pages_per_blk,
                                       s.m_blk_bad_max,    s.m_page_size,       s.m_spare_sz,
                                       s.m_api_p,          static_cast<u8>(s.m_data_width),
                                       s.m_die_avail_start, s.m_die_img_start, s.m_die_avail_end,
                                       s.m_die_img_end,    s.m_dev_avail_size};
    return p;
}

// Takes the address of the caller's pointer so that it can clear it: a second call, or one for a
// scheme that was never built, then does nothing. The object is ended through its own DeleteObj,
// not by a delete here.
void CompositeScheme::Delete(BadBlockMgr** scheme)
{
    if (*scheme) {
        (*scheme)->DeleteObj();
        *scheme = nullptr;
    }
}
