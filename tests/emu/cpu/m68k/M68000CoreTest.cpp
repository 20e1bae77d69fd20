// The 68000 core: execute loop, interrupts, reset, exception entry, registers and the save image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "M68000Ops2Test.h"
#include "support/CpuDigest.h"
#include "emu/cpu/m68k/M68000.h"

namespace m68000_core_test {

using m68k_test::kCode;
using m68k_test::kStack;
using m68k_test::kUserStack;
using m68k_test::M68KBench;

using M68000Core = M68KBench;

constexpr uint32_t kNop = 0x4E71;

TEST_F(M68000Core, ExecuteRunsWholeInstructionsForThirtyCycles) {
    for (uint32_t i = 0; i < 16; ++i) Put16(kCode + 2 * i, kNop);
    M68K.pc = kCode;
    EXPECT_EQ(M68K_Execute(), 32); // 8 NOPs of 4 cycles: the last one overshoots
    EXPECT_EQ(M68K.pc, kCode + 16);
    EXPECT_EQ(M68K.prevPc, M68K.pc);

    // A first instruction dearer than the budget still runs and is counted whole.
    Put16(kCode + 16, 0x4AFC); // ILLEGAL: 34 cycles
    EXPECT_EQ(M68K_Execute(), 34);
    EXPECT_EQ(M68K.pc, Vector(4));
}

TEST_F(M68000Core, StoppedProcessorReportsTheSliceWithoutCharging) {
    M68K.stopState = 1;
    M68K.intCycles = 44;
    M68K.pc = kCode;
    EXPECT_EQ(M68K_Execute(), 30);
    EXPECT_EQ(M68K.intCycles, 0u);
    EXPECT_EQ(remainingCycles, 0);
    EXPECT_EQ(M68K.pc, kCode);
}

TEST_F(M68000Core, Level7IsTakenOnEachRisingEdgeWhateverTheMask) {
    M68K.intMask = 0x700;
    M68K.pc = kCode;
    M68K_SetIrq(7);
    EXPECT_EQ(M68K.pc, Vector(31));
    EXPECT_EQ(M68K.intLevel, 0u);
    EXPECT_EQ(M68K.intCycles, 44u);
    EXPECT_EQ(M68K.regs[15], kStack - 6);
    EXPECT_EQ(Get32(kStack - 4), kCode);
    EXPECT_EQ(Get16(kStack - 6), 0x2700u);
    // The level was cleared by taking it, so the same level is a new edge.
    M68K_SetIrq(7);
    EXPECT_EQ(M68K.regs[15], kStack - 12);
    EXPECT_EQ(M68K.intCycles, 88u);
}

TEST_F(M68000Core, PendingLevelWaitsForTheMaskToDrop) {
    M68K.intMask = 0x300;
    M68K.pc = kCode;
    M68K_SetIrq(3);
    EXPECT_EQ(M68K.intLevel, 0x300u);
    EXPECT_EQ(M68K.pc, kCode);
    // ANDI #$F8FF,SR lowers the mask to 0: the pending level is taken within the instruction.
    Run({0x027C, 0xF8FF});
    EXPECT_EQ(M68K.pc, Vector(27));
    EXPECT_EQ(M68K.intMask, 0x300u);
    EXPECT_EQ(Get32(M68K.regs[15] + 2), kCode + 4); // the stacked pc follows the ANDI

    // Lowering the mask to the pending level itself takes nothing.
    M68K.intMask = 0x500;
    M68K_SetIrq(3);
    M68K.pc = kCode;
    Run({0x0A7C, 0x0600}); // EORI: mask 5 -> 3
    EXPECT_EQ(M68K.intMask, 0x300u);
    EXPECT_EQ(M68K.intLevel, 0x300u);
    EXPECT_EQ(M68K.pc, kCode + 4);

    // Level 0 only clears the pending level.
    M68K_SetIrq(0);
    EXPECT_EQ(M68K.intLevel, 0u);
}

TEST_F(M68000Core, InterruptCyclesAreChargedByTheSlice) {
    for (uint32_t i = 0; i < 16; ++i) Put16(kCode + 2 * i, kNop);
    for (uint32_t i = 0; i < 16; ++i) Put16(Vector(26) + 2 * i, kNop);
    M68K.pc = kCode;
    M68K_SetIrq(2); // taken between slices: charged at the start of the next
    EXPECT_EQ(M68K.intCycles, 44u);
    EXPECT_EQ(M68K_Execute(), 48); // 44 already spent, one NOP runs
    EXPECT_EQ(M68K.intCycles, 0u);
}

TEST_F(M68000Core, InterruptWithEmptyAutovectorUsesVector15) {
    Put32(26 * 4, 0);
    M68K.pc = kCode;
    M68K_SetIrq(2);
    EXPECT_EQ(M68K.pc, Vector(15));
}

TEST_F(M68000Core, FrameFormatFollowsTheCpuType) {
    M68K.pc = kCode;
    SelectCpu(1); // 68010: vector offset word first, 8 bytes
    M68K_SetIrq(4);
    EXPECT_EQ(M68K.regs[15], kStack - 8);
    EXPECT_EQ(Get16(kStack - 2), 28u * 4);
    EXPECT_EQ(Get32(kStack - 6), kCode);
    EXPECT_EQ(M68K.intCycles, 46u);
}

TEST_F(M68000Core, StopWaitsForAnInterrupt) {
    M68K.pc = kCode;
    Code(kCode, {0x4E72, 0x2000}); // STOP #$2000
    EXPECT_EQ(M68K_Execute(), 34); // the slice ends after the STOP's own 4 cycles
    EXPECT_EQ(M68K.stopState, 1u);
    EXPECT_EQ(M68K_Execute(), 30);
    EXPECT_EQ(M68K.pc, kCode + 4);
    M68K_SetIrq(1);
    EXPECT_EQ(M68K.stopState, 0u);
    EXPECT_EQ(M68K.pc, Vector(25));
    EXPECT_EQ(Get32(M68K.regs[15] + 2), kCode + 4);

    // A halted processor ignores interrupts.
    M68K.stopState = 2;
    M68K.pc = kCode;
    M68K_SetIrq(7);
    EXPECT_EQ(M68K.pc, kCode);
}

TEST_F(M68000Core, ResetKeepsTheUserStackAndLoadsTheVectors) {
    Put32(0, 0x7000);
    Put32(4, 0x1234);
    EnterUserMode();
    M68K.regs[15] = 0x5550;
    M68K.regs[3] = 77;
    M68K.intLevel = 0x200;
    M68K_Reset();
    EXPECT_EQ(M68K.spSlots[0], 0x5550u);
    EXPECT_EQ(M68K.regs[15], 0x7000u);
    EXPECT_EQ(M68K.pc, 0x1234u);
    EXPECT_EQ(M68K_GetSR() & 0xFF00, 0x2700u);
    EXPECT_EQ(M68K.regs[3], 77u);
    EXPECT_EQ(M68K.intLevel, 0x200u);
    EXPECT_EQ(M68K.runMode, 0u);
}

TEST_F(M68000Core, GetRegReportsStacksAndCpuType) {
    M68K.regs[15] = 0x8000;
    M68K.spSlots[0] = 0x4000;
    M68K.spSlots[6] = 0x9000;
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_USP), 0x4000u);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_ISP), 0x8000u);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_MSP), 0x9000u);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_SP), 0x8000u);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_CPU_TYPE), 1u);
    SelectCpu(2);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_CPU_TYPE), 3u);
    EXPECT_EQ(M68K_GetReg(M68K, 32), 0u);
    EXPECT_EQ(M68K_GetReg(M68K, -1), 0u);
    M68K_SetSR(0x0000);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_USP), 0x4000u);
    EXPECT_EQ(M68K_GetReg(M68K, M68K_REG_ISP), 0x8000u);
}

TEST_F(M68000Core, SetSrMasksBitsAndSwapsStacks) {
    M68K_SetSR(0xFFFF);
    EXPECT_EQ(M68K_GetSR(), 0xA71Fu);
    SelectCpu(3);
    M68K.regs[15] = 0x3000;
    M68K_SetSR(0x3000); // master stack
    EXPECT_EQ(M68K.spSlots[4], 0x3000u);
    EXPECT_EQ(M68K_GetSR(), 0x3000u);
}

TEST_F(M68000Core, ExceptionsStandingInForTheInstruction) {
    struct Case {
        uint32_t opcode;
        int cpu;
        uint32_t vector;
        int32_t cycles;
    };
    const Case cases[] = {
        // The unimplemented lines 1010 and 1111 take what an illegal instruction takes.
        {0x4AFC, 0, 4, 34},  {0x4AFC, 1, 4, 38},  {0x4AFC, 3, 4, 20},  {0xA000, 0, 10, 34},
        {0xA123, 1, 10, 38}, {0xF100, 0, 11, 34}, {0xFFFF, 1, 11, 38}, {0xF080, 3, 11, 20},
        {0x49C0, 3, 4, 20},  {0x0008, 0, 4, 34},
    };
    for (const Case& c : cases) {
        SetUp();
        SelectCpu(c.cpu);
        EnterUserMode();
        EXPECT_EQ(Run({c.opcode}), c.cycles) << std::hex << c.opcode;
        EXPECT_EQ(M68K.pc, Vector(c.vector)) << std::hex << c.opcode;
        const uint32_t frame = c.cpu == 0 ? 0 : 0; // pc sits 2 above the SR word in both formats
        EXPECT_EQ(Get32(M68K.regs[15] + 2 + frame), kCode) << std::hex << c.opcode;
        EXPECT_EQ(M68K.flagS, 4u);
    }
}

// ---------------------------------------------------------------------------------------------
// Save image
// ---------------------------------------------------------------------------------------------

void FillState() {
    for (int i = 0; i < 16; ++i) M68K.regs[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
    M68K.pc = 0x00ABCDEF;
    M68K.prevPc = 0x00ABCDE0;
    M68K.spSlots[0] = 0x1111;
    M68K.spSlots[4] = 0x2222;
    M68K.vbr = 0x400;
    M68K.ir = 0x4E71;
    M68K.intLevel = 0x300;
    M68K.intCycles = 44;
    M68K_SetSR(0x2315);
}

TEST_F(M68000Core, SaveImageLayout) {
    FillState();
    M68K_SaveContext();
    auto word = [](int offset) {
        return M68KSaveImage[offset] | (M68KSaveImage[offset + 1] << 8) | (M68KSaveImage[offset + 2] << 16) |
               (static_cast<uint32_t>(M68KSaveImage[offset + 3]) << 24);
    };
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(4), M68K.regs[0]);
    EXPECT_EQ(word(64), M68K.regs[15]);
    EXPECT_EQ(word(68), 0x00ABCDE0u);
    EXPECT_EQ(word(72), 0x00ABCDEFu);
    EXPECT_EQ(word(76), 0x1111u);
    EXPECT_EQ(word(104), 0x400u);
    EXPECT_EQ(word(124), 0x4E71u);
    EXPECT_EQ(word(164), 0x300u);
    EXPECT_EQ(word(168), 0x300u);
    EXPECT_EQ(word(188), 0xFFFFFFu);
    EXPECT_EQ(word(204), static_cast<uint32_t>(-2));
    EXPECT_EQ(word(232), 1u);
    EXPECT_EQ(word(236), 132u);
    for (int i = 240; i < 272; ++i) EXPECT_EQ(M68KSaveImage[i], 0) << i;
    EXPECT_EQ(M68KSaveImage[272] | (M68KSaveImage[273] << 8), 0x2315);
    EXPECT_EQ(M68KSaveImage[274] | M68KSaveImage[275], 0);
    EXPECT_EQ(word(276), 0u);
    EXPECT_EQ(word(280), 0u);
}

TEST_F(M68000Core, SaveAndLoadGiveTheSameStateInBothByteOrders) {
    FillState();
    M68K.stopState = 1;
    M68K_SaveContext();
    const M68KState saved = M68K;
    uint8_t image[M68K_SAVE_IMAGE_SIZE + 4];
    std::memcpy(image, M68KSaveImage, M68K_SAVE_IMAGE_SIZE);

    // The same image as a machine of the other byte order writes it.
    uint8_t swapped[M68K_SAVE_IMAGE_SIZE + 4] = {};
    std::memcpy(swapped, image, M68K_SAVE_IMAGE_SIZE);
    for (int i = 0; i < 240; i += 4)
        for (int k = 0; k < 4; ++k) swapped[i + k] = image[i + 3 - k];
    swapped[272] = image[273];
    swapped[273] = image[272];
    for (int i = 276; i < 284; i += 4)
        for (int k = 0; k < 4; ++k) swapped[i + k] = image[i + 3 - k];

    for (int order = 0; order < 2; ++order) {
        std::memset(&M68K, 0, sizeof(M68K));
        M68K_SetCpuType(0);
        const uint8_t* cursor = order == 0 ? image : swapped;
        const uint8_t* start = cursor;
        ASSERT_EQ(M68K_LoadState(cursor, sizeof(image), order), 1);
        EXPECT_EQ(cursor, start + 284);
        EXPECT_EQ(std::memcmp(M68K.regs, saved.regs, sizeof(saved.regs)), 0);
        EXPECT_EQ(std::memcmp(M68K.spSlots, saved.spSlots, sizeof(saved.spSlots)), 0);
        EXPECT_EQ(M68K.pc, saved.pc);
        EXPECT_EQ(M68K.prevPc, saved.prevPc);
        EXPECT_EQ(M68K_GetSR(), 0x2315u);
        EXPECT_EQ(M68K.intLevel, 0x300u);
        EXPECT_EQ(M68K.intCycles, 44u);
        EXPECT_EQ(M68K.adjBccByteNotTaken, -2);
        EXPECT_EQ(M68K.resetCycles, 132u);
        EXPECT_EQ(M68K.stopState, 1u);
        EXPECT_EQ(M68K.cycleTable, M68KCycleTables[0]);
        // Reloaded stopped: the processor waits for an interrupt.
        EXPECT_EQ(M68K_Execute(), 30);
        EXPECT_EQ(M68K.pc, saved.pc);
    }
}

TEST_F(M68000Core, LoadRefusesShortOrOutOfRangeImages) {
    FillState();
    M68K_SaveContext();
    uint8_t good[M68K_SAVE_IMAGE_SIZE];
    std::memcpy(good, M68KSaveImage, sizeof(good));
    const M68KState before = M68K;

    const uint8_t* cursor = good;
    EXPECT_EQ(M68K_LoadState(cursor, 283, 0), 0);
    EXPECT_EQ(cursor, good);

    struct Bad {
        int offset;
        uint32_t value;
    };
    const Bad bad[] = {
        {0, 3},            // CPU type
        {188, 0x00FFFF},   // address mask
        {192, 0xFFFF},     // SR mask
        {232, 40},         // shift cost
        {224, 0xFFFFFFFF}, // MOVEM word cost
        {228, 33},         // MOVEM long cost
        {236, 0x80000000}, // reset cycles
        {204, 0x7FFFFFFF}, // branch adjustment
        {168, 0x800},      // pending level
    };
    for (const Bad& b : bad) {
        uint8_t image[M68K_SAVE_IMAGE_SIZE];
        std::memcpy(image, good, sizeof(image));
        for (int k = 0; k < 4; ++k) image[b.offset + k] = static_cast<uint8_t>(b.value >> (8 * k));
        cursor = image;
        M68K.regs[0] = 0xDEADBEEF;
        EXPECT_EQ(M68K_LoadState(cursor, sizeof(image), 0), 0) << b.offset;
        EXPECT_EQ(cursor, image);
        EXPECT_EQ(M68K.regs[0], 0xDEADBEEFu);
        EXPECT_EQ(M68K.shiftBitCostLog2, before.shiftBitCostLog2);
    }
}

TEST_F(M68000Core, LoadedCpuTypeChoosesItsCycleTables) {
    SelectCpu(1);
    M68K_SaveContext();
    SelectCpu(0);
    const uint8_t* cursor = M68KSaveImage;
    uint8_t image[M68K_SAVE_IMAGE_SIZE];
    std::memcpy(image, M68KSaveImage, sizeof(image));
    cursor = image;
    ASSERT_EQ(M68K_LoadState(cursor, sizeof(image), 0), 1);
    EXPECT_EQ(M68K.cpuType, 2u);
    EXPECT_EQ(M68K.cycleTable, M68KCycleTables[1]);
    EXPECT_EQ(M68K.exceptionCycleTable, M68KExceptionCycleTables[1]);
}

// Random machine states for the every-opcode test.
struct DigestRandom : CpuDigestRandom {
    // A long of the values at which flags change, an address inside the bench's memory, or any.
    uint32_t Edgy() {
        static const uint32_t kEdges[] = {0x00000000, 0x00000001, 0x0000007F, 0x00000080, 0x000000FF,
                                          0x00007FFF, 0x00008000, 0x0000FFFF, 0x7FFFFFFF, 0x80000000,
                                          0xFFFFFFFF, 0x00000099, 0x00FFFFFE, 0x0000001F};
        const uint32_t v = Next();
        switch (v & 3) {
        case 0:
            return kEdges[(v >> 2) % (sizeof(kEdges) / sizeof(kEdges[0]))];
        case 1:
            return Next() & 0xFFFFF;
        default:
            return (v << 8) ^ Next();
        }
    }
};

// A random state of the core: registers, stack slots, supervisor or user mode, condition codes,
// interrupt mask and pending level.
struct RandomState {
    uint32_t regs[16], slots[7], sp, ccr, supervisor, mask, level;

    explicit RandomState(DigestRandom& r) {
        for (uint32_t& reg : regs) reg = r.Edgy();
        for (uint32_t& s : slots) s = r.Next() & 0xFFFFE;
        sp = r.Next() & 0xFFFFE;
        ccr = r.Next();
        supervisor = r.Next() & 1;
        mask = (r.Next() & 7) << 8;
        level = (r.Next() & 7) << 8;
    }

    // Puts it into the core, with the program counter at `at`.
    void Apply(uint32_t at) const {
        std::memcpy(M68K.regs, regs, sizeof(regs));
        std::memcpy(M68K.spSlots, slots, sizeof(slots));
        M68K.regs[15] = sp;
        M68K.flagS = supervisor ? 4 : 0;
        M68K.flagM = 0;
        M68K.traceT0 = M68K.traceT1 = 0;
        M68K_SetCCR(ccr);
        M68K.intMask = mask;
        M68K.intLevel = level;
        M68K.intCycles = 0;
        M68K.stopState = 0;
        M68K.vbr = 0;
        M68K.pc = at;
    }
};

// The bytes one run wrote through the callbacks (writes) and the opcode word at `at`, compared
// between the two memories and put back from pristine in both.
::testing::AssertionResult SameWritesPutBack(std::vector<m68k_test::BusCall> writes, uint32_t at, uint32_t op,
                                             std::vector<uint8_t>& mem, std::vector<uint8_t>& other,
                                             const std::vector<uint8_t>& pristine) {
    writes.push_back({m68k_test::kW16, at, 0});
    for (const m68k_test::BusCall& c : writes)
        for (uint32_t b = 0; b < 4; b++) {
            const uint32_t a = c.address + b;
            if (a >= m68k_test::kMemSize) continue;
            if (mem[a] != other[a])
                return ::testing::AssertionFailure() << "opcode 0x" << std::hex << op << " at 0x" << a;
            mem[a] = other[a] = pristine[a];
        }
    return ::testing::AssertionSuccess();
}

// Every opcode word, from random states (registers, condition codes, supervisor or user mode, a
// pending interrupt level, random memory and extension words, the 68000 and the 68020), runs one
// instruction as the handler tests step it and then one slice of M68K_Execute. Each line of
// 4,096 opcodes folds the registers, the status register, the stack slots, the cycles and every
// bus access (fetches included) into one digest (taken again when the lines 1010 and 1111 took the
// illegal instruction's cycles).
TEST_F(M68000Core, EveryOpcodeFromRandomStatesMatchesItsDigest) {
    // clang-format off
    const uint32_t kDigests[16] = {
        0x759673BB, 0xB0D38029, 0xE9F67FE6, 0x52A3F209, 0x333CAE57, 0x487F6A44, 0x2736914F, 0xC76D7D5D,
        0x34C725BA, 0x72B756F2, 0x936D9D2F, 0x346B0998, 0xB94AA5F6, 0x8B39D77F, 0x0DA38EE7, 0x3294F619,
    };
    // clang-format on
    constexpr uint32_t kStates = 2;
    std::vector<uint8_t> pristine(m68k_test::kMemSize);
    DigestRandom fill{12345};
    for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
    mem = pristine;
    logFetches = true;
    auto foldState = [](uint32_t h) {
        for (uint32_t r : M68K.regs) h = CpuDigest_Fold(h, r);
        for (uint32_t s : M68K.spSlots) h = CpuDigest_Fold(h, s);
        h = CpuDigest_Fold(h, M68K.pc);
        h = CpuDigest_Fold(h, M68K.prevPc);
        h = CpuDigest_Fold(h, M68K_GetSR());
        h = CpuDigest_Fold(h, M68K.flagX ^ (M68K.flagN << 3) ^ (M68K.flagV << 6) ^ (M68K.flagC << 9));
        h = CpuDigest_Fold(h, M68K.intLevel | (M68K.stopState << 16));
        return CpuDigest_Fold(h, M68K.intCycles);
    };
    auto foldLog = [this](uint32_t h) {
        for (const m68k_test::BusCall& c : log) {
            h = CpuDigest_Fold(h, static_cast<uint32_t>(c.kind));
            h = CpuDigest_Fold(h, c.address);
            h = CpuDigest_Fold(h, c.value);
        }
        return h;
    };
    // Puts back the bytes the run wrote.
    auto restore = [this, &pristine]() {
        for (const m68k_test::BusCall& c : log) {
            const uint32_t n = c.kind == m68k_test::kW8    ? 1
                               : c.kind == m68k_test::kW16 ? 2
                               : c.kind == m68k_test::kW32 ? 4
                                                           : 0;
            for (uint32_t i = 0; i < n; i++)
                if (c.address + i < m68k_test::kMemSize) mem[c.address + i] = pristine[c.address + i];
        }
        log.clear();
    };
    uint32_t got[16];
    for (uint32_t line = 0; line < 16; line++) {
        uint32_t h = 2166136261u;
        for (uint32_t low = 0; low < 0x1000; low++) {
            const uint32_t op = (line << 12) | low;
            for (uint32_t state = 0; state < kStates; state++) {
                DigestRandom r{op * 2654435761u + state * 40503u + 1};
                SelectCpu(state == 0 ? 0 : 3);
                for (uint32_t& reg : M68K.regs) reg = r.Edgy();
                for (uint32_t& s : M68K.spSlots) s = r.Next() & 0xFFFFE;
                M68K.regs[15] = r.Next() & 0xFFFFE;
                M68K.traceT0 = M68K.traceT1 = 0;
                M68K.flagS = (r.Next() & 1) ? 4 : 0;
                M68K.flagM = 0;
                M68K_SetCCR(r.Next());
                M68K.intMask = (r.Next() & 7) << 8;
                M68K.intLevel = (r.Next() & 7) << 8;
                M68K.intCycles = 0;
                M68K.stopState = 0;
                M68K.vbr = 0;
                const uint32_t at = (r.Next() & 0xEFFF0) | 0x10000 | (state << 1);
                M68K.pc = at;
                Put16(at, op);
                log.clear();
                const int32_t cycles = Step();
                h = foldLog(foldState(CpuDigest_Fold(h, static_cast<uint32_t>(cycles))));
                log.clear();
                if (M68K.stopState == 0) {
                    const int32_t used = M68K_Execute();
                    h = foldLog(foldState(CpuDigest_Fold(h, static_cast<uint32_t>(used))));
                }
                restore();
                mem[at] = pristine[at];
                mem[at + 1] = pristine[at + 1];
            }
        }
        got[line] = h;
    }
    const std::string table = CpuDigest_Table(got, 16);
    for (uint32_t line = 0; line < 16; line++)
        EXPECT_EQ(got[line], kDigests[line]) << "opcodes 0x" << std::hex << (line << 12) << "-0x"
                                             << ((line << 12) | 0xFFF) << "; all lines now:\n"
                                             << table;
}

// The page tables change nothing but the path of an access: from random states, one instruction
// stepped and one slice of M68K_Execute end in the same registers, status, cycles and memory
// whether the bench's memory goes through the callbacks or through the tables, with two of every
// three pages mapped (so that instructions, operands and the stack cross between the two) and
// reads above the 24 bits on the 68020.
TEST_F(M68000Core, MappedPagesGiveTheSameResultsAsTheCallbacks) {
    std::vector<uint8_t> pristine(m68k_test::kMemSize);
    DigestRandom fill{777};
    for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
    std::vector<uint8_t> viaCallbacks = pristine;
    mem = pristine;
    struct Outcome {
        uint32_t regs[16], spSlots[7], pc, sr, stop, cycles, used;
    };
    auto mapPages = [this](bool on) {
        EmuPages_Clear(&M68KPages);
        EmuPages_Clear(&M68KFetchPages);
        if (!on) return;
        for (uint32_t page = 0; page < m68k_test::kMemSize / M68KPageTable::kPageSize; page++) {
            if (page % 3 == 2) continue;
            const uint32_t at = page * M68KPageTable::kPageSize;
            EmuPages_MapRam(&M68KPages, at, M68KPageTable::kPageSize, mem.data() + at);
            if (page % 3 == 0)
                EmuPages_MapRead(&M68KFetchPages, at, M68KPageTable::kPageSize, mem.data() + at);
        }
    };
    int compared = 0;
    for (uint32_t i = 0; i < 0x2000; i++) {
        const uint32_t op = (i << 3) | (i & 7);
        DigestRandom r{i * 97u + 5};
        const RandomState start(r);
        const uint32_t at = (r.Next() & 0xEFFFE) | 0x10000;
        Outcome out[2];
        std::vector<m68k_test::BusCall> writes;
        for (int mapped = 0; mapped < 2; mapped++) {
            if (mapped == 0) std::swap(mem, viaCallbacks);
            mapPages(mapped == 1);
            SelectCpu((i & 8) ? 3 : 0);
            start.Apply(at);
            Put16(at, op);
            log.clear();
            Outcome& o = out[mapped];
            o.cycles = static_cast<uint32_t>(Step());
            o.used = M68K.stopState == 0 ? static_cast<uint32_t>(M68K_Execute()) : 0;
            std::memcpy(o.regs, M68K.regs, sizeof(o.regs));
            std::memcpy(o.spSlots, M68K.spSlots, sizeof(o.spSlots));
            o.pc = M68K.pc;
            o.sr = M68K_GetSR();
            o.stop = M68K.stopState;
            if (mapped == 0) {
                writes = Calls({m68k_test::kW8, m68k_test::kW16, m68k_test::kW32});
                std::swap(mem, viaCallbacks);
            }
        }
        mapPages(false);
        ASSERT_EQ(std::memcmp(&out[0], &out[1], sizeof(Outcome)), 0) << "opcode 0x" << std::hex << op;
        // The bytes the run wrote, compared and put back in both memories.
        ASSERT_TRUE(SameWritesPutBack(writes, at, op, mem, viaCallbacks, pristine));
        // A byte written through a page but not through the callbacks shows here.
        if ((i & 255) == 255) {
            ASSERT_EQ(std::memcmp(mem.data(), viaCallbacks.data(), mem.size()), 0);
        }
        compared++;
    }
    EXPECT_EQ(compared, 0x2000);
}

// The execute loop runs the common instructions itself when the instruction stream comes from a
// mapped page, and hands the rest to the handlers: from a random state for every opcode word, one
// slice with the whole memory mapped for fetches ends in the same registers, raw condition codes,
// status, cycles and memory as the same slice with nothing mapped (every instruction through its
// handler and the callbacks). The operands are in mapped pages, in two of every three pages (an
// operand read from an unmapped page hands the instruction to its handler, a write goes to the
// callback), or in none, by turns; every CPU type, taken by a hash of the opcode so that every
// form meets each type's cycle table.
TEST_F(M68000Core, RunLoopGivesTheSameResultsAsTheHandlers) {
    std::vector<uint8_t> pristine(m68k_test::kMemSize);
    DigestRandom fill{4242};
    for (uint8_t& b : pristine) b = static_cast<uint8_t>(fill.Next());
    std::vector<uint8_t> viaHandlers = pristine;
    mem = pristine;
    struct Outcome {
        uint32_t regs[16], spSlots[7], pc, prevPc, sr, flags[5], level, stop, used, intCycles;
    };
    // Only the bench's memory is ever mapped: unmapping it empties the tables.
    auto unmap = []() {
        EmuPages_Unmap(&M68KPages, 0, m68k_test::kMemSize);
        EmuPages_Unmap(&M68KFetchPages, 0, m68k_test::kMemSize);
    };
    auto mapPages = [this, &unmap](uint32_t operands) {
        unmap();
        for (uint32_t page = 0; page < m68k_test::kMemSize / M68KPageTable::kPageSize; page++) {
            const uint32_t at = page * M68KPageTable::kPageSize;
            EmuPages_MapRead(&M68KFetchPages, at, M68KPageTable::kPageSize, mem.data() + at);
            if (operands == 0 || (operands == 1 && page % 3 != 2))
                EmuPages_MapRam(&M68KPages, at, M68KPageTable::kPageSize, mem.data() + at);
        }
    };
    for (uint32_t op = 0; op < 0x10000; op++) {
        DigestRandom r{op * 2246822519u + 11};
        const RandomState start(r);
        // Now and then near the end of a page, where an instruction may not fit.
        const uint32_t at = (op & 0x1F) == 0x1F ? ((r.Next() & 0xEF000) | 0x10FF4 | ((r.Next() & 3) << 1))
                                                : ((r.Next() & 0xEFFFE) | 0x10000);
        Outcome out[2];
        std::vector<m68k_test::BusCall> writes;
        for (int mapped = 0; mapped < 2; mapped++) {
            if (mapped == 0) {
                std::swap(mem, viaHandlers);
                unmap();
            } else
                mapPages(op % 3);
            SelectCpu(static_cast<int>((op * 2654435761u) >> 30));
            start.Apply(at);
            Put16(at, op);
            log.clear();
            Outcome& o = out[mapped];
            o.used = static_cast<uint32_t>(M68K_Execute());
            std::memcpy(o.regs, M68K.regs, sizeof(o.regs));
            std::memcpy(o.spSlots, M68K.spSlots, sizeof(o.spSlots));
            o.pc = M68K.pc;
            o.prevPc = M68K.prevPc;
            o.sr = M68K_GetSR();
            o.flags[0] = M68K.flagX;
            o.flags[1] = M68K.flagN;
            o.flags[2] = M68K.flagNotZ;
            o.flags[3] = M68K.flagV;
            o.flags[4] = M68K.flagC;
            o.level = M68K.intLevel;
            o.stop = M68K.stopState;
            o.intCycles = M68K.intCycles;
            if (mapped == 0) {
                writes = Calls({m68k_test::kW8, m68k_test::kW16, m68k_test::kW32});
                std::swap(mem, viaHandlers);
            }
        }
        unmap();
        if (std::memcmp(&out[0], &out[1], sizeof(Outcome)) != 0) {
            const uint32_t* a = reinterpret_cast<const uint32_t*>(&out[0]);
            const uint32_t* b = reinterpret_cast<const uint32_t*>(&out[1]);
            std::string diff;
            for (size_t w = 0; w < sizeof(Outcome) / 4; w++)
                if (a[w] != b[w]) diff += " word " + std::to_string(w) + ": " + std::to_string(a[w]) + " / " +
                                          std::to_string(b[w]);
            FAIL() << "opcode 0x" << std::hex << op << " at 0x" << at << std::dec << ":" << diff;
        }
        ASSERT_TRUE(SameWritesPutBack(writes, at, op, mem, viaHandlers, pristine));
        if ((op & 1023) == 1023) {
            ASSERT_EQ(std::memcmp(mem.data(), viaHandlers.data(), mem.size()), 0) << "by opcode 0x" << std::hex << op;
        }
    }
}

// A write that the loop sends to a device callback raises an interrupt there: the frame holds the
// address after the instruction and the flags of the moved value, as when the handler runs it.
TEST_F(M68000Core, InterruptRaisedByAWriteCallbackInTheRunLoop) {
    constexpr uint32_t kDevice = 0x30000;
    // MOVE.W D1,(A0); MOVEQ #1,D2; NOP...
    Code(kCode, {0x3081, 0x7401, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71});
    M68KBus.Write16 = [](uint32_t a, uint32_t v) {
        BusWrite16(a, v);
        if (a == kDevice) M68K_SetIrq(3);
    };
    struct Outcome {
        uint32_t pc, a7, pushedPc, pushedSr, d2, used;
    };
    Outcome out[2];
    for (int mapped = 0; mapped < 2; mapped++) {
        EmuPages_Clear(&M68KFetchPages);
        if (mapped == 1) EmuPages_MapRead(&M68KFetchPages, kCode, M68KPageTable::kPageSize, mem.data() + kCode);
        M68K.regs[15] = kStack;
        M68K.intMask = 0;
        M68K.intLevel = 0;
        M68K.intCycles = 0;
        M68K.regs[8] = kDevice;
        M68K.regs[1] = 0x8000;
        M68K.regs[2] = 0;
        M68K_SetCCR(0);
        M68K.pc = kCode;
        out[mapped].used = static_cast<uint32_t>(M68K_Execute());
        out[mapped].pc = M68K.pc;
        out[mapped].a7 = M68K.regs[15];
        out[mapped].pushedPc = Get32(kStack - 4);
        out[mapped].pushedSr = Get16(kStack - 6);
        out[mapped].d2 = M68K.regs[2];
    }
    EmuPages_Clear(&M68KFetchPages);
    EXPECT_EQ(out[1].pushedPc, kCode + 2u);
    EXPECT_EQ(out[1].pushedSr & 0x1F, m68k_test::N);
    EXPECT_EQ(out[1].a7, kStack - 6);
    EXPECT_EQ(std::memcmp(&out[0], &out[1], sizeof(Outcome)), 0);
}

// A word or long that crosses from a mapped page into the next goes to the callbacks whole; one
// inside the page never reaches them.
TEST_F(M68000Core, AccessCrossingAPageTakesTheCallback) {
    constexpr uint32_t kPage = 0x30000;
    EmuPages_MapRam(&M68KPages, kPage, M68KPageTable::kPageSize, mem.data() + kPage);
    Put32(kPage + 0xFFC, 0x11223344);
    Put32(kPage + 0x1000, 0x55667788);
    A(0) = kPage + 0xFFE;
    Run({0x2010}); // MOVE.L (A0),D0: crosses
    EXPECT_EQ(D(0), 0x33445566u);
    EXPECT_EQ(log, (std::vector<m68k_test::BusCall>{{m68k_test::kR32, kPage + 0xFFE, 0x33445566}}));
    A(0) = kPage + 0xFFC;
    Run({0x2010}); // inside
    EXPECT_EQ(D(0), 0x11223344u);
    EXPECT_TRUE(log.empty());
    A(0) = kPage + 0xFFF;
    D(1) = 0xABCD;
    Run({0x3081 | (0 << 9)}); // MOVE.W D1,(A0): crosses
    EXPECT_EQ(log, (std::vector<m68k_test::BusCall>{{m68k_test::kW16, kPage + 0xFFF, 0xABCD}}));
    EmuPages_Clear(&M68KPages);
}

// A MOVE from mapped memory to a page without memory writes through the callback once, with its
// source register stepped once (also when the destination's address is formed from the stepped
// register), the flags of the moved value and the cycles of the handler's run.
TEST_F(M68000Core, MoveToAPageWithoutMemoryStepsItsSourceOnce) {
    constexpr uint32_t kRam = 0x20000, kDevice = 0x30000;
    struct Case {
        const char* name;
        uint32_t opcode, displacement;
        uint32_t a0, a1;
        m68k_test::BusCall write;
        uint32_t a0Out;
        uint32_t ccr;
    };
    const Case cases[] = {
        {"MOVE.L (A0)+,(A1)", 0x2298, 0, kRam, kDevice, {m68k_test::kW32, kDevice, 0x81234567}, kRam + 4,
         m68k_test::N},
        {"MOVE.W -(A0),(A1)", 0x32A0, 0, kRam + 8, kDevice + 2, {m68k_test::kW16, kDevice + 2, 0x0000}, kRam + 6,
         m68k_test::Z},
        {"MOVE.B (A0)+,-16(A0)", 0x1158, 0xFFF0, kDevice + 0x1000, 0, {m68k_test::kW8, kDevice + 0xFF1, 0x5A},
         kDevice + 0x1001, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Outcome {
            uint32_t regs[16], pc, sr, used;
        };
        Outcome out[2];
        std::vector<m68k_test::BusCall> writes[2];
        for (int mapped = 0; mapped < 2; mapped++) {
            SetUp();
            EmuPages_Clear(&M68KPages);
            EmuPages_Clear(&M68KFetchPages);
            // Operands in RAM pages on both sides of the device page; the code fetched from its
            // page in the second run only.
            EmuPages_MapRam(&M68KPages, kRam, M68KPageTable::kPageSize, mem.data() + kRam);
            EmuPages_MapRam(&M68KPages, kDevice + 0x1000, M68KPageTable::kPageSize, mem.data() + kDevice + 0x1000);
            if (mapped == 1) EmuPages_MapRead(&M68KFetchPages, kCode, M68KPageTable::kPageSize, mem.data() + kCode);
            Put32(kRam, 0x81234567);
            Put32(kRam + 4, 0);
            Put32(kDevice + 0x1000, 0x5A000000);
            Code(kCode, {c.opcode, c.displacement, kNop, kNop, kNop, kNop, kNop, kNop});
            if (c.displacement == 0) Code(kCode, {c.opcode, kNop, kNop, kNop, kNop, kNop, kNop});
            A(0) = c.a0;
            A(1) = c.a1;
            M68K_SetCCR(m68k_test::V | m68k_test::C);
            log.clear();
            Outcome& o = out[mapped];
            o.used = static_cast<uint32_t>(M68K_Execute());
            std::memcpy(o.regs, M68K.regs, sizeof(o.regs));
            o.pc = M68K.pc;
            o.sr = M68K_GetSR();
            writes[mapped] = Calls({m68k_test::kW8, m68k_test::kW16, m68k_test::kW32});
        }
        EmuPages_Clear(&M68KPages);
        EmuPages_Clear(&M68KFetchPages);
        EXPECT_EQ(writes[1], (std::vector<m68k_test::BusCall>{c.write}));
        EXPECT_EQ(A(0), c.a0Out);
        EXPECT_EQ(M68K_GetCCR(), c.ccr);
        EXPECT_EQ(writes[0], writes[1]);
        EXPECT_EQ(std::memcmp(&out[0], &out[1], sizeof(Outcome)), 0);
    }
}

// The execute loop keeps the page its instructions come from from one slice to the next, but a
// slice always reads what the fetch table maps now: a page switched to other memory, or emptied,
// between two slices is read from its new memory or through the fetch callback.
TEST_F(M68000Core, SliceReadsThePageTheFetchTableMapsNow) {
    std::vector<uint8_t> bank(M68KPageTable::kPageSize, 0);
    Code(kCode, {0x7001, kNop, kNop, kNop, kNop, kNop, kNop, kNop, kNop}); // MOVEQ #1,D0; NOPs
    const uint32_t at = kCode & M68KPageTable::kPageMask;
    const uint16_t other[] = {0x7002, kNop, kNop, kNop, kNop, kNop, kNop, kNop, kNop}; // MOVEQ #2,D0; NOPs
    for (uint32_t i = 0; i < 9; i++) {
        bank[at + 2 * i] = static_cast<uint8_t>(other[i] >> 8);
        bank[at + 2 * i + 1] = static_cast<uint8_t>(other[i]);
    }
    const uint32_t page = kCode & ~M68KPageTable::kPageMask;
    struct Step {
        const char* name;
        const uint8_t* memory; // the fetch page's memory, null for the callback
        uint32_t d0;
    };
    const Step steps[] = {
        {"the bench's memory", mem.data() + page, 1},
        {"the same page again", mem.data() + page, 1},
        {"switched to the bank", bank.data(), 2},
        {"emptied", nullptr, 1},
        {"the bank again", bank.data(), 2},
    };
    logFetches = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EmuPages_MapRead(&M68KFetchPages, page, M68KPageTable::kPageSize, s.memory);
        D(0) = 0;
        M68K.pc = kCode;
        log.clear();
        EXPECT_EQ(M68K_Execute(), 32);
        EXPECT_EQ(D(0), s.d0);
        EXPECT_EQ(M68K.pc, kCode + 16);
        EXPECT_EQ(Count(m68k_test::kF16) != 0, s.memory == nullptr);
    }
    EmuPages_Clear(&M68KFetchPages);
}

} // namespace m68000_core_test
