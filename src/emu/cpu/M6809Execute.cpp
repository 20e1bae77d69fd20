// The 6809 instruction set: operand addressing, the three opcode pages and their cycle tables.
// One loop runs the instructions (M6809_RunUntil; M6809_Execute is a run of one): PC, the
// condition codes and the cycle count in host registers, the other registers as native fields
// of the context, memory through the page table (M6809Bus.h), and the bytes of the instructions
// that lie in one mapped page read straight from it, through a window that follows PC from one
// instruction to the next, opens again at the target of a jump and closes where an IRQ may have
// to be taken. The operand fetches store OperandByte and OperandWord as the state image shows
// them, but the instructions use the values they fetched. Each case of the dispatch charges its
// opcode's count as a constant; the undefined opcodes share one case, which takes theirs from the
// table.

#include "emu/cpu/M6809.h"

#include "emu/cpu/CcFlags.h"
#include "emu/cpu/CpuInline.h"
#include "emu/cpu/CpuInstructions.h"
#include "emu/cpu/M6809Bus.h"

// clang-format off
// Page 1. The prefixes 0x10 and 0x11 charge nothing of their own. The undefined opcodes take what
// an instruction of their place on the opcode map takes, so that a program of them runs at the
// machine's clock: 6 direct (0x01, which skips a byte, 0x02, 0x05, 0x0B), 6 indexed and 7
// extended as the read-modify-write instructions of their rows, 2 in the inherent rows 0x1_, 0x4_
// and 0x5_, 3 in the row 0x3_ (as ABX), and in the immediate rows what the load of their column
// takes (the stores 0x87, 0xC7 2, 0x8F, 0xCD, 0xCF 3).
constexpr uint8_t M6809CycleTable[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6, // 0
    0,  0,  2,  2,  2,  2,  5,  9,  2,  2,  3,  2,  3,  2,  8,  7, // 1
    3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3, // 2
    4,  4,  4,  4,  5,  5,  5,  5,  3,  5,  3,  6, 21, 11,  3, 19, // 3
    2,  2,  2,  7,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, // 4
    2,  2,  2,  7,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, // 5
    6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  3,  6, // 6
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  3,  7, // 7
    2,  2,  2,  4,  2,  2,  2,  2,  2,  2,  2,  2,  4,  7,  3,  3, // 8
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  6,  7,  5,  5, // 9
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  6,  7,  5,  5, // A
    5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  5,  7,  8,  6,  6, // B
    2,  2,  2,  4,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3, // C
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5, // D
    4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5, // E
    5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6, // F
};

namespace {
// The counts of the instructions of page 2 (behind 0x10): long branches, CMPD, CMPY, LDY, STY, LDS,
// STS; 0 where it has none (M6809Page2CycleTable).
constexpr uint8_t kPage2Own[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 1
    0,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5, // 2
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 3
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 4
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 5
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 6
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 7
    0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,  0,  5,  0,  4,  0, // 8
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  6,  6, // 9
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  6,  6, // A
    0,  0,  0,  8,  0,  0,  0,  0,  0,  0,  0,  0,  8,  0,  7,  7, // B
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  4,  0, // C
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  6, // D
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  6, // E
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  7,  7, // F
};

// The same for page 3 (behind 0x11): CMPU and CMPS.
constexpr uint8_t kPage3Own[256] = {
//  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 1
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 2
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 3
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 4
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 5
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 6
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 7
    0,  0,  0,  5,  0,  0,  0,  0,  0,  0,  0,  0,  5,  0,  0,  0, // 8
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  0,  0, // 9
    0,  0,  0,  7,  0,  0,  0,  0,  0,  0,  0,  0,  7,  0,  0,  0, // A
    0,  0,  0,  8,  0,  0,  0,  0,  0,  0,  0,  0,  8,  0,  0,  0, // B
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // C
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // D
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // E
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // F
};
// clang-format on

// A page behind a prefix: its own instructions' counts, and for an opcode that it leaves undefined
// what the page-1 opcode of that byte takes and a cycle for the prefix (a prefix after the prefix
// takes a cycle of its own).
struct CycleTable {
    uint8_t v[256];
};
constexpr CycleTable BehindPrefix(const uint8_t (&own)[256]) {
    CycleTable t{};
    for (int i = 0; i < 256; i++) {
        const int page1 = M6809CycleTable[i] != 0 ? M6809CycleTable[i] : 1;
        t.v[i] = static_cast<uint8_t>(own[i] != 0 ? own[i] : 1 + page1);
    }
    return t;
}
constexpr CycleTable kPage2 = BehindPrefix(kPage2Own);
constexpr CycleTable kPage3 = BehindPrefix(kPage3Own);

// Every instruction charges a cycle at least, the undefined ones included (the prefixes charge
// through the opcode behind them): the run's budget relies on it (SetBudget).
constexpr bool EveryOpcodeCharges() {
    for (int i = 0; i < 256; i++)
        if (kPage2.v[i] == 0 || kPage3.v[i] == 0 || (M6809CycleTable[i] == 0 && i != 0x10 && i != 0x11))
            return false;
    return true;
}
static_assert(EveryOpcodeCharges());
} // namespace

const uint8_t (&M6809Page2CycleTable)[256] = kPage2.v;
const uint8_t (&M6809Page3CycleTable)[256] = kPage3.v;

namespace {

// The helpers of the instruction loop are inlined into it (in optimised builds without
// sanitizers, see CpuInline.h), so that PC, the condition codes and the cycle count stay in host
// registers.
#define M6809_HOT PB_CPU_HOT inline
#define M6809_HOT_MEMBER PB_CPU_HOT

using Ctx = M6809Context;

// A direct operand's address: its page (DP) and its byte in the page, kept apart so that the
// page table is indexed by DP itself.
struct DirectAddress {
    uint32_t page;
    uint32_t lo;
    operator uint32_t() const { return (page << 8) | lo; }
};

// The running core: the context with PC, the condition codes and CycleCount held in host
// registers while instructions run. They go back to the context (Spill) before anything outside
// the core can look at it, a board callback or one of the context's own operations, and are
// taken again (Fill) after it, which may have changed them (an interrupt request, a pull).
struct Core {
    Ctx* ctx;
    // PC while the fetch window is closed; while it is open, the window's bias: ip - PC
    // (WindowPc).
    uintptr_t pc;
    uint32_t cc;
    // The budget of the run (RunUntil): its upper half the cycles it may still charge before it
    // looks at its bounds, once that falls below zero; CycleCount is base less that. Its lower
    // half counts down the instructions run since it was set (Charged).
    int64_t budget;
    uint32_t base;
    // The fetch window (OpenWindow): ip is PC's byte in its mapped page, good for an instruction
    // while it lies below end; a null end closes the window.
    const uint8_t* ip;
    const uint8_t* end;
    // The last undefined opcode met: its result, and the cycle count after it. The run's last
    // instruction was that one when the count is still there (every defined instruction charges
    // cycles), so that the result need not be kept by every instruction.
    uint32_t undefinedAt;
    uint32_t undefinedResult;

    M6809_HOT_MEMBER explicit Core(Ctx* context)
        : ctx(context), pc(context->R.PC), cc(context->R.CCR), budget(0), base(context->CycleCount),
          ip(nullptr), end(nullptr), undefinedAt(0), undefinedResult(0) {}

    M6809_HOT_MEMBER uint32_t Count() const { return base - static_cast<uint32_t>(budget >> 32); }
    // The instructions run since the budget was set.
    M6809_HOT_MEMBER uint32_t Run() const { return UINT32_MAX - static_cast<uint32_t>(budget); }
    // The budget: cycles before the bounds are looked at, instructions not yet counted.
    M6809_HOT_MEMBER void SetBudget(int32_t cycles, uint32_t count) {
        base = count + static_cast<uint32_t>(cycles);
        budget = static_cast<int64_t>((uint64_t{static_cast<uint32_t>(cycles)} << 32) | UINT32_MAX);
    }
    // PC where the window is open.
    M6809_HOT_MEMBER uint32_t WindowPc() const {
        return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(ip) - pc);
    }
    // Charges an instruction and its cycles (Charged); true when the run must look at its bounds.
    M6809_HOT_MEMBER bool Charge(uint64_t charged) {
        budget -= static_cast<int64_t>(charged);
        return budget < 0;
    }
    // The run looks at its bounds after the instruction, the count then being count.
    M6809_HOT_MEMBER void CountFrom(uint32_t count) {
        base = count - 1;
        budget = static_cast<int64_t>((uint64_t{UINT32_MAX} << 32) | (static_cast<uint64_t>(budget) & UINT32_MAX));
    }
    M6809_HOT_MEMBER Ctx* operator->() const { return ctx; }
    M6809_HOT_MEMBER void Spill() const {
        ctx->R.PC = static_cast<uint16_t>(end != nullptr ? WindowPc() : pc);
        ctx->R.CCR = static_cast<uint8_t>(cc);
        ctx->CycleCount = Count();
    }
    // After a context operation: PC, CC and the count as it left them, the window closed.
    M6809_HOT_MEMBER void Fill() {
        pc = ctx->R.PC;
        end = nullptr;
        Refill();
    }
    // After a board callback, which leaves PC as it is and raises no interrupt (the board
    // requests interrupts between instructions only). A window stays open while its page still
    // shows the same memory; else it serves what is left of the instruction, PC following it,
    // and the next instruction opens it again (TakeIrqAndStep).
    M6809_HOT_MEMBER void AfterCallback() {
        if (end != nullptr && ctx->Pages.Read[WindowPc() >> 8] + 0xFB != end) [[unlikely]]
            end = ip;
        Refill();
    }
    M6809_HOT_MEMBER void Refill() {
        cc = ctx->R.CCR;
        // A count the outside changed: the run looks at it after the instruction.
        if (ctx->CycleCount != Count()) [[unlikely]]
            CountFrom(ctx->CycleCount);
        undefinedResult = 0;
    }
    // An undefined opcode charging cycles: result is what M6809_Execute answers for it.
    M6809_HOT_MEMBER void Undefined(uint32_t result, uint32_t cycles) {
        undefinedAt = Count() + cycles;
        undefinedResult = result;
    }
    // The result of the run's last instruction.
    M6809_HOT_MEMBER uint32_t LastResult() const { return Count() == undefinedAt ? undefinedResult : 0; }

    // Memory through the page table (as M6809Bus.h does it), at an address below 0x10000; the
    // callbacks see the context as it stands.
    M6809_HOT_MEMBER uint8_t Read8(uint32_t a) {
        const uint8_t* p = ctx->Pages.Read[a >> 8];
        if (p != nullptr) [[likely]]
            return p[a & 0xFF];
        Spill();
        const uint8_t v = ctx->Read8(static_cast<uint16_t>(a));
        AfterCallback();
        return v;
    }
    M6809_HOT_MEMBER uint8_t Read8(DirectAddress a) {
        const uint8_t* p = ctx->Pages.Read[a.page];
        if (p != nullptr) [[likely]]
            return p[a.lo];
        Spill();
        const uint8_t v = ctx->Read8(static_cast<uint16_t>(a));
        AfterCallback();
        return v;
    }
    M6809_HOT_MEMBER void Write8(DirectAddress a, uint8_t v) {
        uint8_t* p = ctx->Pages.Write[a.page];
        if (p != nullptr) [[likely]] {
            p[a.lo] = v;
            return;
        }
        Spill();
        ctx->Write8(static_cast<uint16_t>(a), v);
        AfterCallback();
    }
    M6809_HOT_MEMBER uint16_t Read16(uint32_t a) {
        uint16_t v;
        if (M6809Bus_TryRead16(ctx, static_cast<uint16_t>(a), &v)) [[likely]]
            return v;
        Spill();
        v = ctx->Read16(static_cast<uint16_t>(a));
        AfterCallback();
        return v;
    }
    M6809_HOT_MEMBER void Write8(uint32_t a, uint8_t v) {
        uint8_t* p = ctx->Pages.Write[a >> 8];
        if (p != nullptr) [[likely]] {
            p[a & 0xFF] = v;
            return;
        }
        Spill();
        ctx->Write8(static_cast<uint16_t>(a), v);
        AfterCallback();
    }
    M6809_HOT_MEMBER void Write16(uint32_t a, uint16_t v) {
        if (M6809Bus_TryWrite16(ctx, static_cast<uint16_t>(a), v)) [[likely]]
            return;
        Spill();
        ctx->Write16(static_cast<uint16_t>(a), v);
        AfterCallback();
    }
    // One of the context's own operations (interrupt entry, stack, transfer) on the context.
    template <typename Op> M6809_HOT_MEMBER void OnContext(Op op) {
        Spill();
        op(ctx);
        Fill();
    }
};

constexpr uint8_t CC_C = M6809_CC_C;
constexpr uint8_t CC_V = M6809_CC_V;
constexpr uint8_t CC_Z = M6809_CC_Z;
constexpr uint8_t CC_N = M6809_CC_N;
constexpr uint8_t CC_I = M6809_CC_I;
constexpr uint8_t CC_H = M6809_CC_H;
constexpr uint8_t CC_E = M6809_CC_E;

// ---- Registers ----

M6809_HOT uint8_t& RegA(Core& c) {
    return c->Regs[M6809_PLACE_A];
}
M6809_HOT uint8_t& RegB(Core& c) {
    return c->Regs[M6809_PLACE_B];
}
M6809_HOT uint16_t& RegX(Core& c) {
    return c->R.Index[0];
}
M6809_HOT uint16_t& RegY(Core& c) {
    return c->R.Index[1];
}
M6809_HOT uint16_t& RegU(Core& c) {
    return c->R.Index[2];
}
M6809_HOT uint16_t& RegS(Core& c) {
    return c->R.Index[3];
}

M6809_HOT void SetFlags(Core& c, uint8_t mask, unsigned flags) {
    c.cc = (c.cc & ~uint32_t{mask}) | flags;
}

static_assert(CC_N == 0x08 && CC_Z == 0x04 && CC_V == 0x02 && CC_C == 0x01, "the flags of CcFlags.h");

M6809_HOT unsigned NZ8(uint8_t r) {
    return kCcFlags.nz[r];
}
M6809_HOT unsigned NZ16(uint16_t r) {
    return (r == 0 ? CC_Z : 0) | ((r >> 12) & CC_N);
}

M6809_HOT unsigned Carry(const Core& c) {
    return c.cc & CC_C;
}

// ---- The instruction stream: a read at PC, then PC moves past it ----
//
// W: the instruction runs with a fetch window, the longest instruction (5 bytes) from PC lying in
// one mapped page, and its operand bytes come from c.ip, which moves past them with PC; else each
// byte goes through Read8. A window taken before the instruction stays good: every operand byte
// of an instruction is fetched before its first data access, which alone could make the board
// change its pages (BSR, which reads its offset after its push, reads it through Read8). It stays
// open for the instructions that follow in the same page, until a jump or a callback (Fill)
// closes it.

// Opens the window at PC where it can be; false, the window closed, where it cannot.
M6809_HOT bool OpenWindow(Core& c) {
    const uint8_t* p = c->Pages.Read[c.pc >> 8];
    const uint32_t i = c.pc & 0xFF;
    if (p == nullptr || i > 0xFA) [[unlikely]] {
        c.end = nullptr;
        return false;
    }
    c.ip = p + i;
    c.end = p + 0xFB;
    c.pc = reinterpret_cast<uintptr_t>(c.ip) - c.pc;
    return true;
}

// PC (the address past what the instruction has fetched so far).
template <bool W> M6809_HOT uint32_t Pc(const Core& c) {
    if constexpr (W) return c.WindowPc();
    return c.pc;
}

// PC to an address that need not follow the instruction, with the window there where it can be.
M6809_HOT void Jump(Core& c, uint32_t target) {
    c.pc = target;
    OpenWindow(c);
}

// The same with the window closed, so that the next instruction looks at a pending IRQ first.
M6809_HOT void JumpClosed(Core& c, uint32_t target) {
    c.pc = target;
    c.end = nullptr;
}

// The window closed, PC where it stands.
template <bool W> M6809_HOT void CloseWindow(Core& c) {
    if constexpr (W) JumpClosed(c, c.WindowPc());
}

// PC past a byte that is not read.
template <bool W> M6809_HOT void SkipByte(Core& c) {
    if constexpr (W) {
        c.ip++;
    } else {
        c.pc = static_cast<uint16_t>(c.pc + 1);
    }
}

template <bool W> M6809_HOT uint8_t Imm8(Core& c) {
    if constexpr (W) return *c.ip++;
    const uint16_t pc = static_cast<uint16_t>(c.pc);
    const uint8_t v = c.Read8(pc);
    c.pc = static_cast<uint16_t>(pc + 1);
    return v;
}

template <bool W> M6809_HOT DirectAddress FetchDirect(Core& c) {
    const uint8_t b = Imm8<W>(c);
    c->R.OperandByte = b;
    return {c->R.DP, b};
}

// The word (one Read16) at PC, PC left as it is: the target of JMP and LBRA.
template <bool W> M6809_HOT uint16_t InstructionWord(Core& c) {
    if constexpr (W) return static_cast<uint16_t>((c.ip[0] << 8) | c.ip[1]);
    return c.Read16(static_cast<uint16_t>(c.pc));
}

// Two byte reads, high byte first.
template <bool W> M6809_HOT uint16_t FetchWord(Core& c) {
    if constexpr (W) {
        const uint16_t w = static_cast<uint16_t>((c.ip[0] << 8) | c.ip[1]);
        c.ip += 2;
        c->R.OperandWord = w;
        return w;
    }
    const uint16_t pc = static_cast<uint16_t>(c.pc);
    const uint8_t* p = c->Pages.Read[pc >> 8];
    uint16_t w;
    if (p != nullptr && (pc & 0xFF) != 0xFF) [[likely]] {
        w = static_cast<uint16_t>((p[pc & 0xFF] << 8) | p[(pc & 0xFF) + 1]);
    } else {
        const uint16_t hi = c.Read8(pc);
        w = static_cast<uint16_t>((hi << 8) | c.Read8(static_cast<uint16_t>(pc + 1)));
    }
    c->R.OperandWord = w;
    c.pc = static_cast<uint16_t>(pc + 2);
    return w;
}

M6809_HOT void PushS8(Core& c, uint8_t v) {
    const uint16_t s = static_cast<uint16_t>(RegS(c) - 1);
    RegS(c) = s;
    c.Write8(s, v);
}

M6809_HOT void PushS16(Core& c, uint16_t v) {
    PushS8(c, static_cast<uint8_t>(v));
    PushS8(c, static_cast<uint8_t>(v >> 8));
}

M6809_HOT uint8_t PullS8(Core& c) {
    const uint16_t s = RegS(c);
    const uint8_t v = c.Read8(s);
    RegS(c) = static_cast<uint16_t>(s + 1);
    return v;
}

M6809_HOT uint16_t PullS16(Core& c) {
    const uint16_t hi = PullS8(c);
    return static_cast<uint16_t>((hi << 8) | PullS8(c));
}

// An instruction charged with its cycles: the cycles in the upper half, one instruction in the
// lower (Core::budget).
constexpr uint64_t Charged(uint32_t cycles) {
    return (uint64_t{cycles} << 32) | 1;
}
// Extra cycles charged to an instruction.
constexpr uint64_t Extra(uint32_t cycles) {
    return uint64_t{cycles} << 32;
}
constexpr uint32_t ChargedCycles(uint64_t charged) {
    return static_cast<uint32_t>(charged >> 32);
}

// The cycle tables as charges (Charged), each case's a constant.
struct ChargeTable {
    uint64_t v[256];
};
constexpr ChargeTable Charges(const uint8_t (&cycles)[256]) {
    ChargeTable t{};
    for (int i = 0; i < 256; i++) t.v[i] = Charged(cycles[i]);
    return t;
}
constexpr ChargeTable kCharges1 = Charges(M6809CycleTable);
constexpr ChargeTable kCharges2 = Charges(kPage2.v);
constexpr ChargeTable kCharges3 = Charges(kPage3.v);

// The indexed postbyte at PC and what follows it: the effective address; the selected register
// changes where the mode says so and the mode's extra cycles go to cycles.
template <bool W> M6809_HOT uint16_t IndexedInline(Core& c, uint64_t& cycles) {
    const uint8_t pb = Imm8<W>(c);
    uint16_t& reg = c->R.Index[(pb >> 5) & 3];
    const uint16_t r = reg;
    auto at = [](int v) { return static_cast<uint16_t>(v); };
    auto s8 = [](uint8_t v) { return static_cast<int>(static_cast<int8_t>(v)); };
    if (!(pb & 0x80)) {
        // 5-bit offset, -16 to 15.
        return at(r + (static_cast<int>(pb & 0x1F) ^ 0x10) - 0x10);
    }
    if ((pb & 0x1F) == 0x00) [[likely]] { // ,R+ (the mode of the copy loops) before the others
        reg = at(r + 1);
        cycles += Extra(2);
        return r;
    }
    switch (pb & 0x1F) {
    case 0x01:
        reg = at(r + 2);
        cycles += Extra(3);
        return r;
    case 0x02:
        reg = at(r - 1);
        cycles += Extra(2);
        return at(r - 1);
    case 0x03:
        reg = at(r - 2);
        cycles += Extra(3);
        return at(r - 2);
    case 0x04:
        return r;
    case 0x05:
        cycles += Extra(1);
        return at(r + s8(RegB(c)));
    case 0x06:
        cycles += Extra(1);
        return at(r + s8(RegA(c)));
    case 0x08:
        cycles += Extra(1);
        return at(r + s8(Imm8<W>(c)));
    case 0x09: {
        const uint16_t w = FetchWord<W>(c);
        cycles += Extra(4);
        return at(r + w);
    }
    case 0x0B:
        cycles += Extra(4);
        return at(r + c->R.D);
    case 0x0C: {
        const int off = s8(Imm8<W>(c));
        cycles += Extra(1);
        return at(Pc<W>(c) + off);
    }
    case 0x0D: {
        const uint16_t w = FetchWord<W>(c);
        cycles += Extra(5);
        return at(Pc<W>(c) + w);
    }
    case 0x11:
        reg = at(r + 2);
        cycles += Extra(3);
        return c.Read16(r);
    case 0x13:
        reg = at(r - 2);
        cycles += Extra(3);
        return c.Read16(at(r - 2));
    case 0x14:
        return c.Read16(r);
    case 0x15:
        cycles += Extra(1);
        return c.Read16(at(r + s8(RegB(c))));
    case 0x16:
        cycles += Extra(1);
        return c.Read16(at(r + s8(RegA(c))));
    case 0x18: {
        const int off = s8(Imm8<W>(c));
        cycles += Extra(1);
        return c.Read16(at(r + off));
    }
    case 0x19: {
        const uint16_t w = FetchWord<W>(c);
        cycles += Extra(4);
        return c.Read16(at(r + w));
    }
    case 0x1B:
        cycles += Extra(4);
        return c.Read16(at(r + c->R.D));
    case 0x1C: {
        const int off = s8(Imm8<W>(c));
        cycles += Extra(1);
        return c.Read16(at(Pc<W>(c) + off));
    }
    case 0x1D: {
        const uint16_t w = FetchWord<W>(c);
        cycles += Extra(5);
        return c.Read16(at(Pc<W>(c) + w));
    }
    case 0x1F: {
        const uint16_t w = FetchWord<W>(c);
        cycles += Extra(5);
        return c.Read16(w);
    }
    default:
        // Undefined modes: the postbyte itself, register bits cleared (bits 5 to 7 set again when
        // bit 4 is), is a signed offset. No bytes follow and nothing else happens.
        return at(r + s8(static_cast<uint8_t>((pb & 0x9F) | ((pb & 0x10) ? 0xE0 : 0))));
    }
}

// ---- Arithmetic routines; each sets the condition codes of its operation. ----

M6809_HOT void SetNZ8(Core& c, uint8_t v) {
    SetFlags(c, CC_N | CC_Z | CC_V, NZ8(v));
}
M6809_HOT void SetNZ16(Core& c, uint16_t v) {
    SetFlags(c, CC_N | CC_Z | CC_V, NZ16(v));
}

// N and Z of an 8-bit addition and subtraction by its result, H, V and C by its carries, from the
// shared tables (CcFlags.h).
M6809_HOT uint8_t Add8(Core& c, uint32_t a, uint32_t b, uint32_t carry) {
    const uint32_t r = a + b + carry;
    const uint32_t carries = a ^ b ^ r;
    SetFlags(c, CC_H | CC_N | CC_Z | CC_V | CC_C,
             kCcFlags.nz[r & 0xFF] | kCcFlags.hvc[CcFlags_CarryIndex(carries)]);
    return static_cast<uint8_t>(r);
}

// H is left as it was.
M6809_HOT uint8_t Sub8(Core& c, uint32_t a, uint32_t b, uint32_t carry) {
    const uint32_t r = (a - b - carry) & 0x1FF;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C,
             kCcFlags.nz[r & 0xFF] | (kCcFlags.hvc[CcFlags_CarryIndex(a ^ b ^ r)] & (CC_V | CC_C)));
    return static_cast<uint8_t>(r);
}

M6809_HOT uint16_t Sub16(Core& c, uint16_t a, uint16_t b) {
    const uint32_t r = (uint32_t{a} - b) & 0x1FFFF;
    const unsigned v = (((a ^ b) & (a ^ r)) >> 14) & CC_V;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ16(static_cast<uint16_t>(r)) | v | (r >> 16));
    return static_cast<uint16_t>(r);
}

M6809_HOT uint16_t Add16(Core& c, uint16_t a, uint16_t m) {
    const uint32_t r = uint32_t{a} + m;
    const unsigned v = ((~(a ^ m) & (a ^ r)) >> 14) & CC_V;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ16(static_cast<uint16_t>(r)) | v | ((r >> 16) & 1));
    return static_cast<uint16_t>(r);
}

M6809_HOT uint8_t Neg8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>(0 - v);
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, kCcFlags.inc[r] | (r != 0 ? CC_C : 0));
    return r;
}

M6809_HOT uint8_t Com8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>(~v);
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | CC_C);
    return r;
}

// The right shifts leave V as it was.
M6809_HOT uint8_t Lsr8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>(v >> 1);
    SetFlags(c, CC_N | CC_Z | CC_C, NZ8(r) | (v & 1));
    return r;
}

M6809_HOT uint8_t Ror8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>((v >> 1) | (Carry(c) << 7));
    SetFlags(c, CC_N | CC_Z | CC_C, NZ8(r) | (v & 1));
    return r;
}

M6809_HOT uint8_t Asr8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>((v >> 1) | (v & 0x80));
    SetFlags(c, CC_N | CC_Z | CC_C, NZ8(r) | (v & 1));
    return r;
}

// The left shifts: V = old bit 7 xor old bit 6.
M6809_HOT uint8_t Asl8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>(v << 1);
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | (((v ^ (v << 1)) >> 6) & CC_V) | (v >> 7));
    return r;
}

M6809_HOT uint8_t Rol8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>((v << 1) | Carry(c));
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | (((v ^ (v << 1)) >> 6) & CC_V) | (v >> 7));
    return r;
}

M6809_HOT uint8_t Dec8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>(v - 1);
    SetFlags(c, CC_N | CC_Z | CC_V, kCcFlags.dec[r]);
    return r;
}

M6809_HOT uint8_t Inc8(Core& c, uint8_t v) {
    const uint8_t r = static_cast<uint8_t>(v + 1);
    SetFlags(c, CC_N | CC_Z | CC_V, kCcFlags.inc[r]);
    return r;
}

M6809_HOT uint8_t Tst8(Core& c, uint8_t v) {
    SetNZ8(c, v);
    return v;
}

M6809_HOT uint8_t Clr8(Core& c, uint8_t) {
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, CC_Z);
    return 0;
}

// Add 0x06 for the low digit, then 0x60 when C is set or the value so far is 0xA0 or more.
// C is set by a sum above 0xFF and otherwise kept; V = N xor C.
M6809_HOT uint8_t DecimalAdjust(Core& c, uint8_t a) {
    unsigned v = a;
    if ((c.cc & CC_H) || (a & 0x0F) > 9) v += 0x06;
    if ((c.cc & CC_C) || v >= 0xA0) v += 0x60;
    const unsigned carry = v > 0xFF ? 1u : Carry(c);
    const uint8_t r = static_cast<uint8_t>(v);
    const unsigned n = (r & 0x80) ? 1u : 0u;
    SetFlags(c, CC_N | CC_Z | CC_V | CC_C, NZ8(r) | carry | ((n ^ carry) << 1));
    return r;
}

// True when the opcodes first to last share one cycle count (the cases of a group set it once).
constexpr bool SameCycles(const uint8_t* table, int first, int last) {
    for (int op = first; op <= last; op++)
        if (table[op] != table[first]) return false;
    return true;
}

M6809_HOT bool BranchTaken(uint32_t op, uint32_t cc) {
    return (kCcBranches.taken[op & 0x0F] & (1u << (cc & 0x0F))) != 0;
}

// A taken short branch, PC past the opcode: its offset byte, then PC to the target.
template <bool W> M6809_HOT void ShortBranch(Core& c) {
    if constexpr (W) {
        // Within the window's part of the page the window goes on from the target; else it opens
        // there again.
        const int32_t off = static_cast<int8_t>(c.ip[0]);
        const uint8_t* target = c.ip + 1 + off;
        const uintptr_t fromEnd = reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(c.end);
        if (fromEnd + 0xFB < 0xFB)
            c.ip = target;
        else
            Jump(c, (c.WindowPc() + 1 + static_cast<uint32_t>(off)) & 0xFFFF);
    } else {
        const uint8_t off = Imm8<W>(c);
        Jump(c, static_cast<uint16_t>(c.pc + static_cast<int8_t>(off)));
    }
}

// clang-format off
// The operand forms. Each case sets cyc, the opcode's count from the page's table CYCLES (a
// constant in each case), and IDX forms the indexed address, adding its extra cycles.
// The five forms of a read-modify-write instruction: direct, on A, on B, indexed, extended.
#define RMW(lo, fn)                                                                                        \
    case 0x00 + lo: { cyc = CYCLES[0x00 + lo]; const DirectAddress a = FetchDirect<W>(c); c.Write8(a, fn(c, c.Read8(a))); } break; \
    case 0x40 + lo: cyc = CYCLES[0x40 + lo]; RegA(c) = fn(c, RegA(c)); break;                                                       \
    case 0x50 + lo: cyc = CYCLES[0x50 + lo]; RegB(c) = fn(c, RegB(c)); break;                                                       \
    case 0x60 + lo: { cyc = CYCLES[0x60 + lo]; const uint16_t a = IDX; c.Write8(a, fn(c, c.Read8(a))); } break; \
    case 0x70 + lo: { cyc = CYCLES[0x70 + lo]; const uint16_t a = FetchWord<W>(c); c.Write8(a, fn(c, c.Read8(a))); } break;

// The four operand forms: immediate, direct, indexed, extended.
#define ALU8(base, body)                                                                                   \
    case base:        { cyc = CYCLES[base]; const uint8_t m = Imm8<W>(c); body; } break;                                          \
    case base + 0x10: { cyc = CYCLES[base + 0x10]; const uint8_t m = c.Read8(FetchDirect<W>(c)); body; } break;                \
    case base + 0x20: { cyc = CYCLES[base + 0x20]; const uint8_t m = c.Read8(IDX); body; } break;                           \
    case base + 0x30: { cyc = CYCLES[base + 0x30]; const uint8_t m = c.Read8(FetchWord<W>(c)); body; } break;

#define ALU16(base, body)                                                                                  \
    case base:        { cyc = CYCLES[base]; const uint16_t m = FetchWord<W>(c); body; } break;                                    \
    case base + 0x10: { cyc = CYCLES[base + 0x10]; const uint16_t m = c.Read16(FetchDirect<W>(c)); body; } break;              \
    case base + 0x20: { cyc = CYCLES[base + 0x20]; const uint16_t m = c.Read16(IDX); body; } break;                         \
    case base + 0x30: { cyc = CYCLES[base + 0x30]; const uint16_t m = c.Read16(FetchWord<W>(c)); body; } break;

// A store takes its register's value before the address is formed; an 8-bit store sets N Z by that
// value, a 16-bit one by the register after. The indexed form of a store of X, Y, U or S forms its
// address in place: an auto-increment of the stored register must come after its value is taken.
#define STORE8(base, reg)                                                                                  \
    case base + 0x10: { cyc = CYCLES[base + 0x10]; const uint8_t v = reg; c.Write8(FetchDirect<W>(c), v); SetNZ8(c, v); } break; \
    case base + 0x20: { cyc = CYCLES[base + 0x20]; const uint8_t v = reg; c.Write8(IDX, v); SetNZ8(c, v); } break;        \
    case base + 0x30: { cyc = CYCLES[base + 0x30]; const uint8_t v = reg; c.Write8(FetchWord<W>(c), v); SetNZ8(c, v); } break;

#define STORE16(base, reg, indexed)                                                                        \
    case base + 0x10: { cyc = CYCLES[base + 0x10]; const uint16_t v = reg; c.Write16(FetchDirect<W>(c), v); SetNZ16(c, reg); } break; \
    case base + 0x20: { cyc = CYCLES[base + 0x20]; const uint16_t v = reg; c.Write16(indexed, v); SetNZ16(c, reg); } break; \
    case base + 0x30: { cyc = CYCLES[base + 0x30]; const uint16_t v = reg; c.Write16(FetchWord<W>(c), v); SetNZ16(c, reg); } break;

#define LOAD16(base, reg) ALU16(base, reg = m; SetNZ16(c, m))

// A short branch: its offset read only when it is taken.
#define BRANCH(op)                                                                                         \
    case op:                                                                                               \
        cyc = CYCLES[op];                                                                                  \
        if (BranchTaken(op, c.cc)) ShortBranch<W>(c); else SkipByte<W>(c);                                 \
        break;

#define ACC_OPS(base, reg)                                                                                 \
    ALU8(base + 0x0, reg = Sub8(c, reg, m, 0))                                                             \
    ALU8(base + 0x1, Sub8(c, reg, m, 0))                                                                   \
    ALU8(base + 0x2, reg = Sub8(c, reg, m, Carry(c)))                                                      \
    ALU8(base + 0x4, { const uint8_t r = reg & m; reg = r; SetNZ8(c, r); })                                \
    ALU8(base + 0x5, SetNZ8(c, reg & m))                                                                   \
    ALU8(base + 0x6, reg = m; SetNZ8(c, m))                                                                \
    STORE8(base + 0x7, reg)                                                                                \
    ALU8(base + 0x8, { const uint8_t r = reg ^ m; reg = r; SetNZ8(c, r); })                                \
    ALU8(base + 0x9, reg = Add8(c, reg, m, Carry(c)))                                                      \
    ALU8(base + 0xA, { const uint8_t r = reg | m; reg = r; SetNZ8(c, r); })                                \
    ALU8(base + 0xB, reg = Add8(c, reg, m, 0))
// clang-format on

#define IDX IndexedInline<false>(c, cyc)
#define CYCLES kCharges2.v
// Page 2: long branches and the Y and S forms. Returns 0x10 for an undefined opcode. Out of the
// main loop, on the context as it stands.
[[gnu::noinline]] uint8_t ExecutePage2(Ctx* ctx, uint8_t op, uint64_t& cyc) {
    constexpr bool W = false;
    Core c(ctx);
    const uint8_t result = [&]() -> uint8_t {
        switch (op) {
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:
        case 0x25:
        case 0x26:
        case 0x27:
        case 0x28:
        case 0x29:
        case 0x2A:
        case 0x2B:
        case 0x2C:
        case 0x2D:
        case 0x2E:
        case 0x2F: {
            static_assert(SameCycles(kPage2.v, 0x21, 0x2F));
            cyc = CYCLES[0x2F];
            const uint16_t pc = c.pc;
            if (BranchTaken(op, c.cc))
                c.pc = static_cast<uint16_t>(pc + 2 + c.Read16(pc));
            else
                c.pc = static_cast<uint16_t>(pc + 2);
            return 0;
        }
            ALU16(0x83, Sub16(c, c->R.D, m))
            ALU16(0x8C, Sub16(c, RegY(c), m))
            LOAD16(0x8E, RegY(c))
            STORE16(0x8F, RegY(c), IDX)
            LOAD16(0xCE, RegS(c))
            STORE16(0xCF, RegS(c), IDX)
        default:
            return 0x10;
        }
        return 0;
    }();
    c.Spill();
    return result;
}

// Page 3: CMPU and CMPS. Returns 0x11 for an undefined opcode.
#undef CYCLES
#define CYCLES kCharges3.v
[[gnu::noinline]] uint8_t ExecutePage3(Ctx* ctx, uint8_t op, uint64_t& cyc) {
    constexpr bool W = false;
    Core c(ctx);
    const uint8_t result = [&]() -> uint8_t {
        switch (op) {
            ALU16(0x83, Sub16(c, RegU(c), m))
            ALU16(0x8C, Sub16(c, RegS(c), m))
        default:
            return 0x11;
        }
        return 0;
    }();
    c.Spill();
    return result;
}

#undef IDX
#undef CYCLES

// The indexed address where the instruction has no fetch window: formed on the context as it
// stands, out of line, with the mode's extra cycles.
struct IndexedResult {
    uint16_t address;
    uint64_t extra;
};
[[gnu::noinline]] IndexedResult IndexedSlow(Ctx* ctx) {
    Core c(ctx);
    uint64_t extra = 0;
    const uint16_t a = IndexedInline<false>(c, extra);
    c.Spill();
    return {a, extra};
}

template <bool W> M6809_HOT uint16_t Indexed(Core& c, uint64_t& cyc) {
    if constexpr (W) return IndexedInline<true>(c, cyc);
    c.Spill();
    const IndexedResult r = IndexedSlow(c.ctx);
    c.Fill();
    cyc += r.extra;
    return r.address;
}

#define IDX Indexed<W>(c, cyc)
#define CYCLES kCharges1.v

// One instruction: answers its charge (Charged), whose cycles are added to CycleCount; an
// undefined opcode is marked in the core (Core::Undefined). The callers count it in
// EmuCpu_Instructions.
template <bool W> M6809_HOT uint64_t RunInstruction(Core& c) {
    const uint8_t op = Imm8<W>(c);
    uint64_t cyc;
    switch (op) {
        RMW(0x0, Neg8)
        RMW(0x3, Com8)
        RMW(0x4, Lsr8)
        RMW(0x6, Ror8)
        RMW(0x7, Asr8)
        RMW(0x8, Asl8)
        RMW(0x9, Rol8)
        RMW(0xA, Dec8)
        RMW(0xC, Inc8)
    case 0x0D:
        cyc = CYCLES[0x0D];
        Tst8(c, c.Read8(FetchDirect<W>(c)));
        break;
    case 0x4D:
        cyc = CYCLES[0x4D];
        Tst8(c, RegA(c));
        break;
    case 0x5D:
        cyc = CYCLES[0x5D];
        Tst8(c, RegB(c));
        break;
    case 0x6D:
        cyc = CYCLES[0x6D];
        Tst8(c, c.Read8(IDX));
        break;
    case 0x7D:
        cyc = CYCLES[0x7D];
        Tst8(c, c.Read8(FetchWord<W>(c)));
        break;
    case 0x0F:
        cyc = CYCLES[0x0F];
        c.Write8(FetchDirect<W>(c), Clr8(c, 0));
        break;
    case 0x4F:
        cyc = CYCLES[0x4F];
        RegA(c) = Clr8(c, 0);
        break;
    case 0x5F:
        cyc = CYCLES[0x5F];
        RegB(c) = Clr8(c, 0);
        break;
    case 0x6F:
        cyc = CYCLES[0x6F];
        c.Write8(IDX, Clr8(c, 0));
        break;
    case 0x7F:
        cyc = CYCLES[0x7F];
        {
            const uint16_t ea = FetchWord<W>(c);
            c.Write8(ea, Clr8(c, 0));
            break;
        }
    case 0x0E:
        cyc = CYCLES[0x0E];
        Jump(c, FetchDirect<W>(c));
        break;
    case 0x6E:
        cyc = CYCLES[0x6E];
        Jump(c, IDX);
        break;
    case 0x7E:
        cyc = CYCLES[0x7E];
        Jump(c, InstructionWord<W>(c));
        break; // one word read, no OperandWord

    case 0x01:
        cyc = CYCLES[0x01];
        SkipByte<W>(c);
        break; // skips a byte unread
    case 0x10:
        cyc = CYCLES[0x10];
        {
            const uint8_t op2 = Imm8<W>(c);
            uint64_t cyc2 = kCharges2.v[op2];
            c.Spill();
            const uint8_t r = ExecutePage2(c.ctx, op2, cyc2);
            c.Fill();
            if (r != 0) c.Undefined(r, ChargedCycles(cyc2));
            cyc = cyc2;
            break;
        }
    case 0x11:
        cyc = CYCLES[0x11];
        {
            const uint8_t op2 = Imm8<W>(c);
            uint64_t cyc3 = kCharges3.v[op2];
            c.Spill();
            const uint8_t r = ExecutePage3(c.ctx, op2, cyc3);
            c.Fill();
            if (r != 0) c.Undefined(r, ChargedCycles(cyc3));
            cyc = cyc3;
            break;
        }
    case 0x12:
        cyc = CYCLES[0x12];
        break; // NOP
    case 0x13:
        cyc = CYCLES[0x13];
        break; // SYNC: the CPU does not wait
    case 0x16:
        cyc = CYCLES[0x16];
        { // LBRA
            const uint16_t pc = static_cast<uint16_t>(Pc<W>(c));
            Jump(c, static_cast<uint16_t>(pc + 2 + InstructionWord<W>(c)));
            break;
        }
    case 0x17:
        cyc = CYCLES[0x17];
        { // LBSR
            const uint16_t off = FetchWord<W>(c);
            const uint32_t back = Pc<W>(c); // before the push, whose callbacks close the window
            PushS16(c, static_cast<uint16_t>(back));
            Jump(c, static_cast<uint16_t>(back + off));
            break;
        }
    case 0x19:
        cyc = CYCLES[0x19];
        RegA(c) = DecimalAdjust(c, RegA(c));
        break;
    case 0x1A:
        cyc = CYCLES[0x1A];
        {
            const uint8_t m = Imm8<W>(c);
            c.cc = static_cast<uint8_t>(c.cc | m);
            break;
        }
    case 0x1C:
        cyc = CYCLES[0x1C];
        {
            const uint8_t m = Imm8<W>(c);
            c.cc = static_cast<uint8_t>(c.cc & m);
            CloseWindow<W>(c); // a pending IRQ may now be taken
            break;
        }
    case 0x1D:
        cyc = CYCLES[0x1D]; // SEX
        RegA(c) = (RegB(c) & 0x80) ? 0xFF : 0x00;
        SetNZ16(c, c->R.D);
        break;
    case 0x1E:
        cyc = CYCLES[0x1E];
        {
            const uint8_t pb = Imm8<W>(c);
            c.OnContext([pb](Ctx* x) { M6809_Exg(x, pb); });
        }
        break;
    case 0x1F:
        cyc = CYCLES[0x1F];
        {
            const uint8_t pb = Imm8<W>(c);
            c.OnContext([pb](Ctx* x) { M6809_Tfr(x, pb); });
        }
        break;

        BRANCH(0x20)
        BRANCH(0x21)
        BRANCH(0x22)
        BRANCH(0x23)
        BRANCH(0x24)
        BRANCH(0x25)
        BRANCH(0x26)
        BRANCH(0x27)
        BRANCH(0x28)
        BRANCH(0x29)
        BRANCH(0x2A)
        BRANCH(0x2B)
        BRANCH(0x2C)
        BRANCH(0x2D)
        BRANCH(0x2E)
        BRANCH(0x2F)

    // LEA: the instruction's own write comes after any auto-increment of the register.
    case 0x30:
        cyc = CYCLES[0x30];
        {
            const uint16_t ea = IDX;
            RegX(c) = ea;
            SetFlags(c, CC_Z, ea == 0 ? CC_Z : 0);
            break;
        }
    case 0x31:
        cyc = CYCLES[0x31];
        {
            const uint16_t ea = IDX;
            RegY(c) = ea;
            SetFlags(c, CC_Z, ea == 0 ? CC_Z : 0);
            break;
        }
    case 0x32:
        cyc = CYCLES[0x32];
        RegS(c) = IDX;
        break;
    case 0x33:
        cyc = CYCLES[0x33];
        RegU(c) = IDX;
        break;
    case 0x34:
        cyc = CYCLES[0x34];
        {
            const uint8_t pb = Imm8<W>(c);
            c.OnContext([pb](Ctx* x) { M6809_PushS(x, pb); });
        }
        break;
    case 0x35:
        cyc = CYCLES[0x35];
        {
            const uint8_t pb = Imm8<W>(c);
            c.OnContext([pb](Ctx* x) { M6809_PullS(x, pb); });
        }
        break;
    case 0x36:
        cyc = CYCLES[0x36];
        {
            const uint8_t pb = Imm8<W>(c);
            c.OnContext([pb](Ctx* x) { M6809_PushU(x, pb); });
        }
        break;
    case 0x37:
        cyc = CYCLES[0x37];
        {
            const uint8_t pb = Imm8<W>(c);
            c.OnContext([pb](Ctx* x) { M6809_PullU(x, pb); });
        }
        break;
    case 0x39:
        cyc = CYCLES[0x39];
        Jump(c, PullS16(c));
        break; // RTS
    case 0x3A:
        cyc = CYCLES[0x3A];
        RegX(c) = static_cast<uint16_t>(RegX(c) + RegB(c));
        break; // ABX
    case 0x3B:
        cyc = CYCLES[0x3B];
        { // RTI
            const uint8_t cc = PullS8(c);
            c.cc = cc;
            if (cc & CC_E) {
                RegA(c) = PullS8(c);
                RegB(c) = PullS8(c);
                c->R.DP = PullS8(c);
                RegX(c) = PullS16(c);
                RegY(c) = PullS16(c);
                RegU(c) = PullS16(c);
            }
            JumpClosed(c, PullS16(c)); // CC may have cleared I
            break;
        }
    case 0x3C:
        cyc = CYCLES[0x3C];
        {
            const uint8_t m = Imm8<W>(c);
            c.cc = static_cast<uint8_t>((c.cc & m) | CC_E);
            CloseWindow<W>(c); // a pending IRQ may now be taken
            break;           // CWAI: no wait
        }
    case 0x3D:
        cyc = CYCLES[0x3D];
        { // MUL
            const uint16_t d = static_cast<uint16_t>(RegA(c) * RegB(c));
            c->R.D = d;
            SetFlags(c, CC_Z | CC_C, (d == 0 ? CC_Z : 0) | ((d >> 7) & CC_C));
            break;
        }
    case 0x3F:
        cyc = CYCLES[0x3F];
        c.OnContext(M6809_Irq);
        break; // SWI: the IRQ entry, through the IRQ vector

        ACC_OPS(0x80, RegA(c))
        ACC_OPS(0xC0, RegB(c))
        ALU16(0x83, c->R.D = Sub16(c, c->R.D, m))
        ALU16(0xC3, c->R.D = Add16(c, c->R.D, m))
        ALU16(0x8C, Sub16(c, RegX(c), m))
        LOAD16(0xCC, c->R.D)
        LOAD16(0x8E, RegX(c))
        LOAD16(0xCE, RegU(c))
        STORE16(0xCD, c->R.D, IDX)
        STORE16(0x8F, RegX(c), IDX)
        STORE16(0xCF, RegU(c), IDX)
    case 0x8D:
        cyc = CYCLES[0x8D];
        { // BSR: past the offset byte, push, then read the offset
            const uint16_t at = static_cast<uint16_t>(Pc<W>(c));
            SkipByte<W>(c);
            const uint32_t back = Pc<W>(c);
            PushS16(c, static_cast<uint16_t>(back));
            Jump(c, static_cast<uint16_t>(back + static_cast<int8_t>(c.Read8(at))));
            break;
        }
    case 0x9D:
        cyc = CYCLES[0x9D];
        {
            const uint16_t ea = FetchDirect<W>(c);
            PushS16(c, static_cast<uint16_t>(Pc<W>(c)));
            Jump(c, ea);
            break;
        }
    case 0xAD:
        cyc = CYCLES[0xAD];
        {
            const uint16_t ea = IDX;
            PushS16(c, static_cast<uint16_t>(Pc<W>(c)));
            Jump(c, ea);
        }
        break;
    case 0xBD:
        cyc = CYCLES[0xBD];
        {
            const uint16_t ea = FetchWord<W>(c);
            PushS16(c, static_cast<uint16_t>(Pc<W>(c)));
            Jump(c, ea);
            break;
        }

    default: // an undefined page-1 opcode: its count, nothing else
        cyc = CYCLES[op];
        c.Undefined(1, M6809CycleTable[op]);
        break;
    }
    return cyc;
}

} // namespace

uint16_t M6809_FetchDirect(M6809Context* ctx) {
    Core c(ctx);
    const uint16_t a = static_cast<uint16_t>(FetchDirect<false>(c));
    c.Spill();
    return a;
}

uint16_t M6809_FetchWord(M6809Context* ctx) {
    Core c(ctx);
    const uint16_t w = FetchWord<false>(c);
    c.Spill();
    return w;
}

uint16_t M6809_IndexedAddress(M6809Context* ctx, uint8_t* cycles) {
    Core c(ctx);
    uint64_t extra = Extra(*cycles);
    const uint16_t a = IndexedInline<false>(c, extra);
    c.Spill();
    *cycles = static_cast<uint8_t>(ChargedCycles(extra));
    return a;
}

namespace {

// Takes a pending IRQ when I is clear, then runs one instruction: its cycles. The IRQ is looked
// at only where the window is closed: at the start of a run, after every context operation
// (which alone may raise the request, or clear I from the stack), and after ANDCC, CWAI and RTI,
// the instructions that may clear I themselves. Other jumps open the window at their target, and
// a board callback leaves it open: neither changes I or raises a request.
M6809_HOT uint64_t TakeIrqAndStep(Core& c) {
    if (reinterpret_cast<uintptr_t>(c.ip) >= reinterpret_cast<uintptr_t>(c.end)) [[unlikely]] {
        if (c.end != nullptr) { // run out at the end of its page
            c.pc = c.WindowPc();
            c.end = nullptr;
        }
        if (c->R.IrqPending != 0 && !(c.cc & CC_I)) [[unlikely]]
            c.OnContext(M6809_Irq);
        if (!OpenWindow(c)) return RunInstruction<false>(c);
    }
    return RunInstruction<true>(c);
}

// The budget of cycles before the run next looks at its bounds: the cycles left until the count
// passes threshold, and no more than one per instruction left beyond the next, so that the run
// looks at them by the last instruction it may run at the latest (every instruction charges a
// cycle at least: EveryOpcodeCharges).
M6809_HOT void SetBudget(Core& c, uint32_t count, uint32_t threshold, uint32_t callsLeft) {
    if (callsLeft == 1) { // a single step
        c.SetBudget(0, count);
        return;
    }
    uint32_t room = threshold - count;
    if (callsLeft - 1 < room) room = callsLeft - 1;
    if (room > INT32_MAX) room = INT32_MAX;
    c.SetBudget(static_cast<int32_t>(room), count);
}

} // namespace

// One instruction, as a run of one would take it, without the run's budget: the boards that
// alternate two CPUs an instruction at a time take this step for every instruction.
uint8_t M6809_Execute(M6809Context* ctx, uint8_t* cycles) {
    Core c(ctx);
    const uint64_t charged = TakeIrqAndStep(c);
    c.base += ChargedCycles(charged);
    c.Spill();
    EmuCpu_Instructions += 1;
    if (cycles != nullptr) *cycles = static_cast<uint8_t>(ChargedCycles(charged));
    return static_cast<uint8_t>(c.LastResult());
}

int M6809_RunUntil(M6809Context* ctx, uint32_t threshold, uint32_t maxCalls, uint8_t* lastResult,
                   uint8_t* lastCycles) {
    if (maxCalls == 0) return 0;
    Core c(ctx);
    // A count already past threshold still runs one instruction.
    SetBudget(c, c.Count(), c.Count() > threshold ? c.Count() : threshold, maxCalls);
    uint32_t run = 0; // the instructions before the budget was last set
    uint64_t charged;
    int reached;
    for (;;) {
        charged = TakeIrqAndStep(c);
        if (c.Charge(charged)) [[unlikely]] {
            run += c.Run();
            const uint32_t count = c.Count();
            if (run == maxCalls) {
                reached = count > threshold;
                break;
            }
            if (count > threshold) {
                reached = 1;
                break;
            }
            SetBudget(c, count, threshold, maxCalls - run);
        }
    }
    c.Spill();
    EmuCpu_Instructions += run;
    if (lastResult != nullptr) *lastResult = static_cast<uint8_t>(c.LastResult());
    if (lastCycles != nullptr) *lastCycles = static_cast<uint8_t>(ChargedCycles(charged));
    return reached;
}

#undef IDX
#undef CYCLES
#undef M6809_HOT
#undef M6809_HOT_MEMBER
#undef RMW
#undef ALU8
#undef ALU16
#undef STORE8
#undef STORE16
#undef LOAD16
#undef ACC_OPS
#undef BRANCH
