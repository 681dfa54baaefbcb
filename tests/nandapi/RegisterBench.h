// A register bench for the engine driver: plain memory mapped where the board's registers,
// ports and RAMs are, that records every access in order. It has none of the board's
// behaviour (no engine, no chips): tests use it to check which registers the driver touches,
// in which order and with which values, and drive a register's read values with a hook.
#ifndef NANDTEST_REGISTER_BENCH_H
#define NANDTEST_REGISTER_BENCH_H

#include "DriverServices.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "core/BoardMap.h"
#include "core/DebugLog.h"
#include "core/SimBus.h"
#include "core/SimCpu.h"
#include "core/VirtualClock.h"
#include "host/SimHost.h"
#include "platform/bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nandtest {

struct Access {
    char kind; // 'R' read, 'W' write, 'I' copy into the region, 'O' copy out of it
    u32 width; // bytes of the access or the copy
    BusAddr addr;
    u32 value; // reads and writes
};

class RecordingRegion : public sim::BusRegion {
public:
    RecordingRegion(BusAddr base, u32 size, std::vector<Access>* log) : m_base(base), m_log(log), m_mem(size) {}

    // Returns true and sets *value to answer a read itself.
    std::function<bool(BusAddr addr, u32 width, u32* value)> readHook;
    bool logging = true;

    u8 Read8(u32 o) override { return static_cast<u8>(Read(o, 1)); }
    u16 Read16(u32 o) override { return static_cast<u16>(Read(o, 2)); }
    u32 Read32(u32 o) override { return Read(o, 4); }
    void Write8(u32 o, u8 v) override { Write(o, 1, v); }
    void Write16(u32 o, u16 v) override { Write(o, 2, v); }
    void Write32(u32 o, u32 v) override { Write(o, 4, v); }
    void CopyIn(u32 o, const void* src, u32 length) override
    {
        Log('I', length, o, 0);
        m_mem.CopyIn(o, src, length);
    }
    void CopyOut(void* dst, u32 o, u32 length) override
    {
        Log('O', length, o, 0);
        m_mem.CopyOut(dst, o, length);
    }

    // Direct access for the test, not recorded.
    u32 Peek32(BusAddr a) { return m_mem.Read32(a - m_base); }
    u16 Peek16(BusAddr a) { return m_mem.Read16(a - m_base); }
    u8 Peek8(BusAddr a) { return m_mem.Read8(a - m_base); }
    void Poke32(BusAddr a, u32 v) { m_mem.Write32(a - m_base, v); }
    void Poke16(BusAddr a, u16 v) { m_mem.Write16(a - m_base, v); }
    void Poke8(BusAddr a, u8 v) { m_mem.Write8(a - m_base, v); }
    BusAddr Base() const { return m_base; }
    u32 Size() { return m_mem.size(); }

private:
    u32 Read(u32 o, u32 width)
    {
        u32 v = 0;
        if (!(readHook && readHook(m_base + o, width, &v)))
            v = width == 1 ? m_mem.Read8(o) : width == 2 ? m_mem.Read16(o) : m_mem.Read32(o);
        Log('R', width, o, v);
        return v;
    }
    void Write(u32 o, u32 width, u32 v)
    {
        Log('W', width, o, v);
        if (width == 1)
            m_mem.Write8(o, static_cast<u8>(v));
        else if (width == 2)
            m_mem.Write16(o, static_cast<u16>(v));
        else
            m_mem.Write32(o, v);
    }
    void Log(char kind, u32 width, u32 o, u32 v)
    {
        if (logging && m_log)
            m_log->push_back(Access{kind, width, m_base + o, v});
    }

    BusAddr m_base;
    std::vector<Access>* m_log;
    sim::MemoryRegion m_mem;
};

// Engine register addresses as the board places them.
namespace reg {
const BusAddr D = sim::map::kEngineBase;
const BusAddr SM_CTRL = D + 0x80;
const BusAddr SM_CONFIG = D + 0x84;
const BusAddr SM_XFER = D + 0x88;
const BusAddr SM_COMP_Q = D + 0x8C;
const BusAddr SM_DATA_MASK = D + 0x90;
const BusAddr SM_SWITCH_MASK = D + 0x94;
const BusAddr SM_SWITCH_MASK2 = D + 0x98;
const BusAddr SM_PIN_ROUTE = D + 0xA0;
const BusAddr SM_BITERR = D + 0xA4;
const BusAddr SM_EXT_PIN = D + 0xA8;
const BusAddr SM_BUSYWAIT = D + 0xAC;
const BusAddr SM_BRAM_ADDR = D + 0xB0;
const BusAddr SD_CTRL = 0xFA800218;
const BusAddr SD_COUNT_A = 0xFA800228;
const BusAddr SD_COUNT_B = 0xFA800240;
const BusAddr SD_BRAM_ADDR = D + 0x250;
} // namespace reg

// The host, the services and one driver on the register bench.
class RegisterBench : public ::testing::Test {
protected:
    std::vector<Access> log;
    sim::SimBus bus;
    RecordingRegion immr{sim::map::kImmrBase, 0x1000, &log};
    RecordingRegion engine{sim::map::kEngineBase, 0x30000, &log};
    std::unique_ptr<sim::SimHost> host;
    NANDHardwareAPI* api = nullptr;
    u16 timer = 0;

    void SetUp() override
    {
        sim::ResetClock();
        sim::ResetCpu();
        sim::DebugClear();
        log.clear();
        timer = 0;
        host.reset(new sim::SimHost());
        bus.Map(immr.Base(), immr.Size(), &immr, "immr");
        bus.Map(engine.Base(), engine.Size(), &engine, "engine");
        sim::SetBus(&bus);
        // The FPGA on chip select 3 with 3 wait states; every DUT active.
        immr.Poke32(sim::map::kBR3, 0xFA400001);
        immr.Poke32(sim::map::kOR3, 0xFFFF0F30);
        engine.Poke16(sim::map::kDutControl, 0xF000);
        // The controller's timer runs: every read sees it one count further.
        immr.readHook = [this](BusAddr a, u32, u32* v) {
            if (a != sim::map::kTCN1)
                return false;
            *v = ++timer;
            return true;
        };
        RegisterServices(host.get());
    }

    void TearDown() override
    {
        engine.readHook = nullptr;
        ReleaseServices(api);
        sim::SetBus(nullptr);
        bus.UnmapAll();
    }

    // A fresh bench inside one test, for tables of cases.
    void Reset()
    {
        TearDown();
        SetUp();
    }

    void SetVersion(u16 version, u8 revision)
    {
        engine.Poke32(sim::map::kFpgaVersion, static_cast<u32>(revision) << 24 | version);
    }

    // Creates the driver and runs Initialize as a host call.
    sim::CallResult Init(u16 version, u8 revision, bool direct = false)
    {
        SetVersion(version, revision);
        if (!api)
            api = NANDHardwareAPI::CreateObj();
        return host->Call("Initialize", [&] { return api->Initialize(host.get(), direct); });
    }

    // Initialised without error; the access log then starts empty.
    void InitQuiet(u16 version, u8 revision, bool direct = false)
    {
        sim::CallResult r = Init(version, revision, direct);
        ASSERT_FALSE(r.raised) << r.error.text;
        log.clear();
    }

    sim::CallResult Run(const std::function<void()>& f)
    {
        return host->Call("op", [&] {
            f();
            return 0;
        });
    }

    std::vector<Access> AccessesTo(BusAddr a) const
    {
        std::vector<Access> out;
        for (const Access& x : log) {
            if (x.addr == a && (x.kind == 'R' || x.kind == 'W'))
                out.push_back(x);
        }
        return out;
    }

    std::vector<u32> WritesTo(BusAddr a) const
    {
        std::vector<u32> out;
        for (const Access& x : log) {
            if (x.addr == a && x.kind == 'W')
                out.push_back(x.value);
        }
        return out;
    }
};

} // namespace nandtest

#endif
