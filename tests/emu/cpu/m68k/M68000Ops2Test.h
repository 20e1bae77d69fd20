// Test bench of the 68000 handler tests: a 1 MiB big-endian memory behind the bus callbacks, a
// log of every bus call, and one-instruction stepping through the dispatch table.
#pragma once

#include "emu/cpu/m68k/M68000.h"
#include "emu/cpu/m68k/M68000Ops2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace m68k_test {

enum BusKind {
    kR8,
    kR16,
    kR32,
    kW8,
    kW16,
    kW32,
    kF16,
    kF32,
};

struct BusCall {
    BusKind kind;
    uint32_t address;
    uint32_t value;
    bool operator==(const BusCall& o) const {
        return kind == o.kind && address == o.address && value == o.value;
    }
};

inline void PrintTo(const BusCall& c, std::ostream* os) {
    static const char* names[] = {"R8", "R16", "R32", "W8", "W16", "W32", "F16", "F32"};
    *os << names[c.kind] << "(0x" << std::hex << c.address << ", 0x" << c.value << ")" << std::dec;
}

// CCR bits.
constexpr uint32_t X = 0x10, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

constexpr uint32_t kMemSize = 0x100000;
constexpr uint32_t kCode = 0x40000; // where Run places its instruction
constexpr uint32_t kStack = 0x8000; // supervisor stack pointer
constexpr uint32_t kUserStack = 0x6000;

class M68KBench : public ::testing::Test {
public:
    static M68KBench* sBench;
    std::vector<uint8_t> mem = std::vector<uint8_t>(kMemSize, 0);
    std::vector<BusCall> log;
    bool logFetches = false;

    // Bytes outside the memory read as 0 and are dropped on writes; every call is logged.
    uint32_t Get8(uint32_t a) const { return a < kMemSize ? mem[a] : 0u; }
    void Put8(uint32_t a, uint32_t v) {
        if (a < kMemSize) mem[a] = static_cast<uint8_t>(v);
    }
    uint32_t Get16(uint32_t a) const { return (Get8(a) << 8) | Get8(a + 1); }
    uint32_t Get32(uint32_t a) const { return (Get16(a) << 16) | Get16(a + 2); }
    void Put16(uint32_t a, uint32_t v) {
        Put8(a, v >> 8);
        Put8(a + 1, v);
    }
    void Put32(uint32_t a, uint32_t v) {
        Put16(a, v >> 16);
        Put16(a + 2, v);
    }

    static uint32_t BusRead8(uint32_t a) { return sBench->Log(kR8, a, sBench->Get8(a)); }
    static uint32_t BusRead16(uint32_t a) { return sBench->Log(kR16, a, sBench->Get16(a)); }
    static uint32_t BusRead32(uint32_t a) { return sBench->Log(kR32, a, sBench->Get32(a)); }
    static void BusWrite8(uint32_t a, uint32_t v) {
        sBench->Log(kW8, a, v);
        sBench->Put8(a, v);
    }
    static void BusWrite16(uint32_t a, uint32_t v) {
        sBench->Log(kW16, a, v);
        sBench->Put16(a, v);
    }
    static void BusWrite32(uint32_t a, uint32_t v) {
        sBench->Log(kW32, a, v);
        sBench->Put32(a, v);
    }
    static uint32_t BusFetch16(uint32_t a) {
        const uint32_t v = sBench->Get16(a);
        if (sBench->logFetches) sBench->Log(kF16, a, v);
        return v;
    }
    static uint32_t BusFetch32(uint32_t a) {
        const uint32_t v = sBench->Get32(a);
        if (sBench->logFetches) sBench->Log(kF32, a, v);
        return v;
    }
    uint32_t Log(BusKind k, uint32_t a, uint32_t v) {
        log.push_back({k, a, v});
        return v;
    }

    // Memory accesses only (fetches excluded unless logFetches), of the kinds given.
    std::vector<BusCall> Calls(std::initializer_list<BusKind> kinds) const {
        std::vector<BusCall> out;
        for (const BusCall& c : log)
            for (BusKind k : kinds)
                if (c.kind == k) out.push_back(c);
        return out;
    }
    size_t Count(BusKind k) const { return Calls({k}).size(); }

    void SetUp() override {
        sBench = this;
        M68KBus = {BusRead8, BusRead16, BusRead32, BusWrite8, BusWrite16, BusWrite32, BusFetch16, BusFetch32};
        M68K_Init();
        SelectCpu(0);
        for (uint32_t& r : M68K.regs) r = 0;
        for (uint32_t& s : M68K.spSlots) s = 0;
        M68K.flagS = 4;
        M68K.flagM = 0;
        M68K.traceT0 = M68K.traceT1 = 0;
        M68K.intMask = 0;
        M68K.intLevel = 0;
        M68K.intCycles = 0;
        M68K.stopState = 0;
        M68K.vbr = 0;
        M68K_SetCCR(0);
        M68K.regs[15] = kStack;
        M68K.spSlots[0] = kUserStack;
        M68K.pc = kCode;
        for (uint32_t v = 2; v < 64; ++v) Put32(v * 4, Vector(v));
    }
    void TearDown() override { sBench = nullptr; }

    // The handler address that vector v holds in the bench's vector table.
    static uint32_t Vector(uint32_t v) { return 0x50000 + v * 0x10; }

    void SelectCpu(int selector) { M68K_SetCpuType(selector); }

    // Enters user mode with A7 = the user stack (the supervisor stack pointer parked in slot 4).
    void EnterUserMode() { M68K_SetSR(M68K_GetSR() & ~0x2000u); }

    void Code(uint32_t address, std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) {
            Put16(address, w);
            address += 2;
        }
    }

    // Runs one instruction at pc as M68K_Execute does; returns the cycles it used (table entry
    // plus the handler's own charges).
    int32_t Step() {
        remainingCycles = 0;
        const uint32_t pc = M68K.pc;
        M68K.prevPc = pc;
        M68K.pc = pc + 2;
        M68K.ir = BusFetch16(pc & M68K.addressMask) & 0xFFFF;
        M68KDispatchTable[M68K.ir]();
        remainingCycles -= M68K.cycleTable[M68K.ir];
        return -remainingCycles;
    }

    // Places the words at kCode and runs one instruction there; the bus log starts empty.
    int32_t Run(std::initializer_list<uint32_t> words) {
        Code(kCode, words);
        M68K.pc = kCode;
        log.clear();
        return Step();
    }

    // A 68000 exception frame at A7: the status word, then the long program counter.
    void ExpectFrame(uint32_t sr, uint32_t pc) const {
        const uint32_t sp = M68K.regs[15];
        EXPECT_EQ(Get16(sp), sr) << "stacked SR";
        EXPECT_EQ(Get32(sp + 2), pc) << "stacked PC";
    }

    // Places the words at kCode and runs them as one instruction.
    int32_t Run(const std::vector<uint32_t>& words) {
        uint32_t a = kCode;
        for (uint32_t w : words) {
            Put16(a, w);
            a += 2;
        }
        M68K.pc = kCode;
        log.clear();
        return Step();
    }

    // One instruction on D0 and D1 with the condition codes given: a row of a family's table.
    struct RegCase {
        const char* name;
        std::vector<uint32_t> code;
        uint32_t d0, d1, ccrIn;
        uint32_t d0Out, ccrOut;
        int32_t cycles;
    };
    void RunRegCases(const std::vector<RegCase>& cases) {
        for (const RegCase& c : cases) {
            SCOPED_TRACE(c.name);
            SetUp();
            D(0) = c.d0;
            D(1) = c.d1;
            M68K_SetCCR(c.ccrIn);
            EXPECT_EQ(Run(c.code), c.cycles);
            EXPECT_EQ(D(0), c.d0Out);
            EXPECT_EQ(D(1), c.d1);
            EXPECT_EQ(Ccr(), c.ccrOut);
            EXPECT_EQ(M68K.pc, kCode + 2 * static_cast<uint32_t>(c.code.size()));
        }
    }

    uint32_t Ccr() const { return M68K_GetCCR(); }
    uint32_t& D(int n) { return M68K.regs[n]; }
    uint32_t& A(int n) { return M68K.regs[8 + n]; }
};

inline M68KBench* M68KBench::sBench = nullptr;

} // namespace m68k_test
