// 68000 core: state, CPU types, execute loop, reset, interrupts, exception entry, save image.
#include "emu/cpu/m68k/M68000.h"

#include <cstring>

#include "engine/Log.h"

// Holds the one live processor record and carries it through type selection, reset, exceptions,
// interrupts and the save image. M68K_Init builds the opcode tables on its first call, while
// M68K_SetCpuType points the record at the cycle columns of its type. Exception entry runs
// M68K_InitException, which switches to a supervisor stack, then pushes a frame on that stack and
// loads pc from the vector table. The cost lands in remainingCycles, or in intCycles for an
// interrupt. The active stack pointer lives in regs[15], so a change of S or M has to park it in
// its slot before the flags move.
M68KState M68K;
int32_t remainingCycles = 0;
int32_t initialCycles = 0;

namespace {

// The memory helpers call the M68KBus entries without a null test, so every entry needs a function
// from the start.
uint32_t DefaultRead(uint32_t) {
    return 0;
}
void DefaultWrite(uint32_t, uint32_t) {}

// The struct wraps the array because a function cannot return a bare array. The first index is the
// CPU column, the second the vector number.
struct ExceptionCycleData {
    uint8_t t[3][256];
};

constexpr ExceptionCycleData MakeExceptionCycles() {
    ExceptionCycleData d{};
    for (int v = 0; v < 256; ++v) {
        // Vectors not named below keep 4 cycles in all three columns. An illegal instruction
        // (vector 4), for example, costs 34, 38 or 20.
        uint8_t c0 = 4, c1 = 4, c2 = 4;
        if (v == 2 || v == 3)
            c0 = 50, c1 = 126, c2 = 50;
        else if (v == 4 || v == 10 || v == 11) // illegal, and the unimplemented lines 1010 and 1111
            c0 = 34, c1 = 38, c2 = 20;
        else if (v == 5)
            c0 = 38, c1 = 44, c2 = 38;
        else if (v == 6)
            c0 = 40, c1 = 44, c2 = 40;
        else if (v == 7)
            c0 = 34, c1 = 34, c2 = 20;
        else if (v == 8)
            c0 = 34, c1 = 38, c2 = 34;
        else if (v == 9)
            c0 = 34, c1 = 38, c2 = 25;
        else if (v == 15)
            c0 = 44, c1 = 44, c2 = 30;
        else if (v >= 24 && v <= 31)
            c0 = 44, c1 = 46, c2 = 30;
        else if (v >= 32 && v <= 47)
            c0 = 34, c1 = 38, c2 = 20;
        d.t[0][v] = c0;
        d.t[1][v] = c1;
        d.t[2][v] = c2;
    }
    return d;
}

constexpr ExceptionCycleData kExceptionCycles = MakeExceptionCycles();

// Keeps later M68K_Init calls from rebuilding the tables, which do not depend on the CPU type: all
// three cycle columns are filled at once.
bool gTablesBuilt = false;

// One row of the CPU-type table.
struct CpuTypeRow {
    uint32_t cpuType;
    uint32_t addressMask;
    uint32_t srMask;
    int column;
    int32_t adjBccByteNotTaken, adjBccWordNotTaken, adjDbccNotExpired, adjDbccExpired, adjSccTrue;
    uint32_t movemWordCostLog2, movemLongCostLog2, shiftBitCostLog2, resetCycles;
};

// Indexed by the selector of M68K_SetCpuType, while cpuType itself is one bit per type. The last
// two rows share column 2 and differ only in cpuType and address width. Costs given as log2 are
// shift counts: moving 4 long registers with MOVEM charges 4 << 3 = 32 cycles in the first row and
// 4 << 2 = 16 in the last. A negative adjustment gives cycles back, because charging subtracts it.
constexpr CpuTypeRow kCpuTypes[4] = {
    {1, 0xFFFFFF, 0xA71F, 0, -2, 2, -2, 2, 2, 2, 3, 1, 132},
    {2, 0xFFFFFF, 0xA71F, 1, -4, 0, 0, 6, 0, 2, 3, 1, 130},
    {4, 0xFFFFFF, 0xF71F, 2, -2, 0, 0, 4, 0, 2, 2, 0, 518},
    {8, 0xFFFFFFFF, 0xF71F, 2, -2, 0, 0, 4, 0, 2, 2, 0, 518},
};

// Cycle-table column of a CPU type value, -1 for an unknown one.
int ColumnOfCpuType(uint32_t cpuType) {
    switch (cpuType) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
    case 8:
        return 2;
    default:
        return -1;
    }
}

// Index into spSlots for flagS (0 or 4) and flagM (0 or 2). M counts only in supervisor mode: S=4,
// M=2 gives 4 | (2 & 2) = 6, S=4, M=0 gives 4, and S=0 gives 0 whatever M is.
inline uint32_t StackSlot(uint32_t s, uint32_t m) {
    return s | ((s >> 1) & m);
}

// The 60 words of the save image, in their stored order.
void StateWords(M68KState& s, uint32_t* w[60]) {
    // Saving and loading both walk this list, so its order is the image format: moving, adding or
    // dropping an entry makes existing images load into the wrong fields. The entries must fill w
    // exactly, since both callers use all 60. The pointers refer into s and last only as long as
    // it does. The two cycle table pointers are left out because addresses mean nothing in a file.
    int i = 0;
    w[i++] = &s.cpuType;
    for (uint32_t& r : s.regs) w[i++] = &r;
    w[i++] = &s.prevPc;
    w[i++] = &s.pc;
    for (uint32_t& r : s.spSlots) w[i++] = &r;
    w[i++] = &s.vbr;
    w[i++] = &s.sfc;
    w[i++] = &s.dfc;
    w[i++] = &s.cacr;
    w[i++] = &s.caar;
    w[i++] = &s.ir;
    w[i++] = &s.traceT1;
    w[i++] = &s.traceT0;
    w[i++] = &s.flagS;
    w[i++] = &s.flagM;
    w[i++] = &s.flagX;
    w[i++] = &s.flagN;
    w[i++] = &s.flagNotZ;
    w[i++] = &s.flagV;
    w[i++] = &s.flagC;
    w[i++] = &s.intMask;
    w[i++] = &s.intLevel;
    w[i++] = &s.intCycles;
    w[i++] = &s.stopState;
    w[i++] = &s.prefetchAddr;
    w[i++] = &s.prefetchData;
    w[i++] = &s.addressMask;
    w[i++] = &s.srMask;
    w[i++] = &s.instrMode;
    w[i++] = &s.runMode;
    // The signed adjustments travel as their 32-bit patterns, so -2 is stored as 0xFFFFFFFE and
    // comes back as -2.
    w[i++] = reinterpret_cast<uint32_t*>(&s.adjBccByteNotTaken);
    w[i++] = reinterpret_cast<uint32_t*>(&s.adjBccWordNotTaken);
    w[i++] = reinterpret_cast<uint32_t*>(&s.adjDbccNotExpired);
    w[i++] = reinterpret_cast<uint32_t*>(&s.adjDbccExpired);
    w[i++] = reinterpret_cast<uint32_t*>(&s.adjSccTrue);
    w[i++] = &s.movemWordCostLog2;
    w[i++] = &s.movemLongCostLog2;
    w[i++] = &s.shiftBitCostLog2;
    w[i++] = &s.resetCycles;
}

void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Widening each byte before the shift matters for p[0]: a value of 0x80 or more shifted by 24 as a
// plain int would reach the sign bit.
uint32_t GetBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool InRange(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}

// The second static record that receives the raw bytes of a loaded image.
uint8_t gLoadImage[M68K_SAVE_IMAGE_SIZE];

} // namespace

const uint8_t (&M68KExceptionCycleTables)[3][256] = kExceptionCycles.t;
M68KBusCallbacks M68KBus = {DefaultRead,  DefaultRead,  DefaultRead, DefaultWrite,
                            DefaultWrite, DefaultWrite, DefaultRead, DefaultRead};
M68KHandler M68KDispatchTable[65536];
M68KPageTable M68KPages;
M68KPageTable M68KFetchPages;
uint8_t M68KCycleTables[3][65536];
uint8_t M68KSaveImage[M68K_SAVE_IMAGE_SIZE];

void M68K_Init() {
    // Emptied on every call, not just the first, so page mappings made earlier are lost and the
    // board has to map again.
    EmuPages_Clear(&M68KPages);
    EmuPages_Clear(&M68KFetchPages);
    if (!gTablesBuilt) {
        M68K_BuildOpcodeTable();
        M68K_BuildRunTable();
        gTablesBuilt = true;
    }
    // A core that was never given a CPU type runs as the plain 68000 rather than without tables.
    if (M68K.cycleTable == nullptr) M68K_SetCpuType(0);
}

void M68K_SetCpuType(int selector) {
    // An unknown selector leaves the current type fully in place.
    if (selector < 0 || selector > 3) return;
    const CpuTypeRow& r = kCpuTypes[selector];
    M68K.cpuType = r.cpuType;
    M68K.addressMask = r.addressMask;
    M68K.srMask = r.srMask;
    // These point into static arrays, so the type may be chosen before M68K_BuildOpcodeTable has
    // filled them.
    M68K.cycleTable = M68KCycleTables[r.column];
    M68K.exceptionCycleTable = M68KExceptionCycleTables[r.column];
    M68K.adjBccByteNotTaken = r.adjBccByteNotTaken;
    M68K.adjBccWordNotTaken = r.adjBccWordNotTaken;
    M68K.adjDbccNotExpired = r.adjDbccNotExpired;
    M68K.adjDbccExpired = r.adjDbccExpired;
    M68K.adjSccTrue = r.adjSccTrue;
    M68K.movemWordCostLog2 = r.movemWordCostLog2;
    M68K.movemLongCostLog2 = r.movemLongCostLog2;
    M68K.shiftBitCostLog2 = r.shiftBitCostLog2;
    M68K.resetCycles = r.resetCycles;
}

uint32_t M68K_GetSR() {
    const M68KState& s = M68K;
    // flagS and flagM sit 11 bits below their SR places: S=4 becomes 0x2000 and M=2 becomes
    // 0x1000. Supervisor mode with mask 7 and clear condition codes therefore reads as 0x2700.
    return s.traceT1 | s.traceT0 | ((s.flagS | s.flagM) << 11) | s.intMask | M68K_GetCCR();
}

void M68K_SetSR(uint32_t value) {
    // Bits the CPU type lacks are dropped first. With srMask 0xA71F neither T0 nor M can become
    // set, so slot 6 stays out of use there.
    const uint32_t v = value & M68K.srMask;
    M68K.traceT1 = v & 0x8000;
    M68K.traceT0 = v & 0x4000;
    M68K.intMask = v & 0x700;
    M68K_SetCCR(v);
    // A7 is parked under the old S and M, before the next lines change them; afterwards it would
    // land in the new mode's slot and overwrite that stack pointer. When the mode stays the same,
    // the same value is stored and read back.
    M68K.spSlots[StackSlot(M68K.flagS, M68K.flagM)] = M68K.regs[15];
    M68K.flagS = (v >> 11) & 4;
    M68K.flagM = (v >> 11) & 2;
    M68K.regs[15] = M68K.spSlots[StackSlot(M68K.flagS, M68K.flagM)];
}

bool M68K_TestCond(uint32_t cc) {
    // Maps a run-time condition number to the compile-time versions. The mask leaves 0 to 15, so
    // the default branch is condition 15 alone.
    switch (cc & 15) {
    case 0:
        return M68K_Cond<0>();
    case 1:
        return M68K_Cond<1>();
    case 2:
        return M68K_Cond<2>();
    case 3:
        return M68K_Cond<3>();
    case 4:
        return M68K_Cond<4>();
    case 5:
        return M68K_Cond<5>();
    case 6:
        return M68K_Cond<6>();
    case 7:
        return M68K_Cond<7>();
    case 8:
        return M68K_Cond<8>();
    case 9:
        return M68K_Cond<9>();
    case 10:
        return M68K_Cond<10>();
    case 11:
        return M68K_Cond<11>();
    case 12:
        return M68K_Cond<12>();
    case 13:
        return M68K_Cond<13>();
    case 14:
        return M68K_Cond<14>();
    default:
        return M68K_Cond<15>();
    }
}

uint32_t M68K_InitException() {
    // Taken before anything changes, since the frame must hold the interrupted mode, trace bits
    // and mask.
    const uint32_t sr = M68K_GetSR();
    M68K.traceT1 = 0;
    M68K.traceT0 = 0;
    M68K.spSlots[StackSlot(M68K.flagS, M68K.flagM)] = M68K.regs[15];
    M68K.flagS = 4;
    // M is kept, so the exception uses slot 6 when the master bit is set and slot 4 otherwise.
    // From supervisor mode this reloads the value just parked and A7 does not move.
    M68K.regs[15] = M68K.spSlots[4 | M68K.flagM];
    return sr;
}

void M68K_PushExceptionFrame(uint32_t pc, uint32_t sr, uint32_t vector) {
    // Pushed first so that it ends up above pc, with sr at the lowest address. The frame is 6
    // bytes for cpuType 1 and 8 bytes for the others; vector 8 gives the word 0x0020.
    if (M68K.cpuType != 1) M68K_Push16(vector << 2);
    M68K_Push32(pc);
    M68K_Push16(sr);
}

namespace {

// Exception standing in for the instruction: the instruction costs the vector's cycles only.
void InsteadOfInstruction(uint32_t vector) {
    const uint32_t sr = M68K_InitException();
    // Saves the address of the instruction itself, not the next one, so a handler that returns
    // without changing the frame runs it again.
    M68K_PushExceptionFrame(M68K.prevPc, sr, vector);
    M68K.pc = M68K_ReadMem<4>((M68K.vbr + vector * 4) & M68K.addressMask);
    // The execute loop still subtracts the opcode's table entry afterwards, so it is credited here
    // to cancel out. With an entry of 20 and a vector cost of 34, this adds -14, the loop takes
    // 20, and the total is 34.
    remainingCycles += static_cast<int32_t>(M68K.cycleTable[M68K.ir]) -
                       static_cast<int32_t>(M68K.exceptionCycleTable[vector]);
}

} // namespace

void M68K_ExceptionIllegal() {
    InsteadOfInstruction(4);
}
void M68K_ExceptionPrivilege() {
    InsteadOfInstruction(8);
}
void M68K_ExceptionLine1010() {
    InsteadOfInstruction(10);
}
void M68K_ExceptionLine1111() {
    InsteadOfInstruction(11);
}

void M68K_ExceptionChk() {
    const uint32_t sr = M68K_InitException();
    M68K_PushExceptionFrame(M68K.pc, sr, 6);
    M68K.pc = M68K_ReadMem<4>((M68K.vbr + 24) & M68K.addressMask);
    // No credit for the opcode here: the instruction did run, and its own cycles are charged as
    // well.
    remainingCycles -= M68K.exceptionCycleTable[6];
}

void M68K_OpIllegal() {
    M68K_ExceptionIllegal();
}

void M68K_TakeInterrupt(int level) {
    if (level < 1 || level > 7) return;
    // An interrupt ends STOP. If the halt bit is still set, nothing is taken and intLevel stays
    // pending.
    M68K.stopState &= ~1u;
    if (M68K.stopState != 0) return;
    // Level 4, for example, uses vector 28, read at vbr + 112.
    const uint32_t vector = 24 + static_cast<uint32_t>(level);
    const uint32_t sr = M68K_InitException();
    // Raised only after M68K_InitException has captured the SR, so the frame carries the old mask
    // and restoring it lowers the mask again.
    M68K.intMask = static_cast<uint32_t>(level) << 8;
    uint32_t newPc = M68K_ReadMem<4>((M68K.vbr + vector * 4) & M68K.addressMask);
    // An empty vector entry falls back to vector 15 (15 * 4 = 60). The frame and the cycle charge
    // still use the original vector.
    if (newPc == 0) newPc = M68K_ReadMem<4>((M68K.vbr + 60) & M68K.addressMask);
    M68K_PushExceptionFrame(M68K.pc, sr, vector);
    M68K.pc = newPc;
    // Collected apart from remainingCycles because an interrupt can be raised between slices, when
    // there is no running budget to charge.
    M68K.intCycles += M68K.exceptionCycleTable[vector];
    // The request is used up by being taken; a device that still needs service has to raise its
    // level again through M68K_SetIrq.
    M68K.intLevel = 0;
}

void M68K_SetIrq(int level) {
    if (level < 0 || level > 7) return;
    const uint32_t old = M68K.intLevel;
    M68K.intLevel = static_cast<uint32_t>(level) << 8;
    // A change to level 7 ignores the mask. Other requests need a level above it: level 4 (0x400)
    // passes mask 0x300 but waits at mask 0x400, where intLevel keeps it pending. Level 0 never
    // passes and so just withdraws a request.
    if (old != 0x700 && M68K.intLevel == 0x700)
        M68K_TakeInterrupt(7);
    else if (M68K.intLevel > M68K.intMask)
        M68K_TakeInterrupt(level);
}

void M68K_Reset() {
    // Parks A7 under the old mode, so a user stack pointer survives the reset in slot 0. The other
    // registers, the condition codes and intLevel are not touched either.
    M68K.spSlots[StackSlot(M68K.flagS, M68K.flagM)] = M68K.regs[15];
    M68K.stopState = 0;
    M68K.runMode = 1;
    M68K.traceT1 = 0;
    M68K.traceT0 = 0;
    M68K.intMask = 0x700;
    M68K.vbr = 0;
    remainingCycles = 0;
    M68K.intCycles = 0; // an interrupt taken before the reset charges nothing after it
    M68K.flagS = 4;
    M68K.flagM = 0;
    M68K.regs[15] = M68K.spSlots[4];
    // The initial stack pointer and pc come through the instruction-stream path, so M68KFetchPages
    // or the fetch callbacks must already reach addresses 0 to 7.
    M68K.regs[15] = M68K_FetchAt<4>(0);
    M68K.pc = M68K_FetchAt<4>(4);
    M68K.runMode = 0;
}

uint32_t M68K_GetReg(const M68KState& s, int index) {
    if (index >= 0 && index < 16) return s.regs[index];
    // Composed from s rather than by M68K_GetSR, which reads the live core, so that a saved or
    // copied record can be queried too.
    auto composedSR = [&s]() {
        const uint32_t ccr = ((s.flagX >> 4) & 0x10) | ((s.flagN >> 4) & 0x08) |
                             (s.flagNotZ == 0 ? 0x04u : 0u) | ((s.flagV >> 6) & 0x02) |
                             ((s.flagC >> 8) & 0x01);
        return s.traceT1 | s.traceT0 | ((s.flagS | s.flagM) << 11) | s.intMask | ccr;
    };
    switch (index) {
    case M68K_REG_PC:
        return s.pc;
    case M68K_REG_SR:
        return composedSR();
    case M68K_REG_SP:
        return s.regs[15];
    case M68K_REG_USP:
        // The slot of the active mode is out of date while regs[15] is in use, so each stack
        // pointer comes from regs[15] when its mode is current and from its slot otherwise.
        return s.flagS == 0 ? s.regs[15] : s.spSlots[0];
    case M68K_REG_ISP:
        return (s.flagS != 0 && s.flagM == 0) ? s.regs[15] : s.spSlots[4];
    case M68K_REG_MSP:
        return (s.flagS != 0 && s.flagM != 0) ? s.regs[15] : s.spSlots[6];
    case M68K_REG_SFC:
        return s.sfc;
    case M68K_REG_DFC:
        return s.dfc;
    case M68K_REG_VBR:
        return s.vbr;
    case M68K_REG_CACR:
        return s.cacr;
    case M68K_REG_CAAR:
        return s.caar;
    case M68K_REG_PREF_ADDR:
        return s.prefetchAddr;
    case M68K_REG_PREF_DATA:
        return s.prefetchData;
    case M68K_REG_PPC:
        return s.prevPc;
    case M68K_REG_IR:
        return s.ir;
    case M68K_REG_CPU_TYPE:
        // Reports the type as 1 to 4, one above the selector of M68K_SetCpuType, and 0 when no
        // type is set.
        switch (s.cpuType) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 4:
            return 3;
        case 8:
            return 4;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void M68K_SaveContext() {
    // Clears the reserved and padding bytes too, so equal states give identical images.
    std::memset(M68KSaveImage, 0, sizeof(M68KSaveImage));
    uint32_t* words[60];
    StateWords(M68K, words);
    for (int i = 0; i < 60; ++i) PutLE32(M68KSaveImage + 4 * i, *words[i]);
    const uint32_t sr = M68K_GetSR();
    M68KSaveImage[272] = static_cast<uint8_t>(sr);
    M68KSaveImage[273] = static_cast<uint8_t>(sr >> 8);
    // The two stop bits are also written as separate 0 or 1 words, and loading rebuilds stopState
    // from these.
    PutLE32(M68KSaveImage + 276, (M68K.stopState & 1) ? 1u : 0u);
    PutLE32(M68KSaveImage + 280, (M68K.stopState & 2) ? 1u : 0u);
}

int M68K_LoadState(const uint8_t*& cursor, size_t available, int32_t byteSwapped) {
    if (cursor == nullptr || available < M68K_SAVE_IMAGE_SIZE) {
        DebugTrace("M68K_LoadState: the state image is too short (%d of %d bytes)\n",
                   static_cast<int>(cursor ? available : 0), static_cast<int>(M68K_SAVE_IMAGE_SIZE));
        return 0;
    }
    std::memset(gLoadImage, 0, sizeof(gLoadImage));
    std::memcpy(gLoadImage, cursor, M68K_SAVE_IMAGE_SIZE);

    // Field by field, in the byte order the image was written in.
    auto word = [byteSwapped](const uint8_t* p) { return byteSwapped ? GetBE32(p) : GetLE32(p); };
    // Decoding goes into a copy, so a refused image leaves the live core as it was. The copy also
    // supplies the table pointers until they are replaced below.
    M68KState s = M68K;
    uint32_t* words[60];
    StateWords(s, words);
    for (int i = 0; i < 60; ++i) *words[i] = word(gLoadImage + 4 * i);
    const uint32_t sr =
        byteSwapped ? ((gLoadImage[272] << 8) | gLoadImage[273]) : (gLoadImage[272] | (gLoadImage[273] << 8));
    const uint32_t stopped = word(gLoadImage + 276);
    const uint32_t halted = word(gLoadImage + 280);

    // An image whose words cannot come from this core is refused rather than used.
    const int column = ColumnOfCpuType(s.cpuType);
    // The log2 values serve as shift counts and intLevel >> 8 becomes an interrupt level, so wild
    // values would upset cycle counts or interrupt handling long after the load. The -1 of an
    // unknown type must be caught before column is used as an index.
    const bool valid = column >= 0 && (s.addressMask == 0xFFFFFFu || s.addressMask == 0xFFFFFFFFu) &&
                       (s.srMask == 0xA71Fu || s.srMask == 0xF71Fu) && s.shiftBitCostLog2 <= 3 &&
                       s.movemWordCostLog2 <= 3 && s.movemLongCostLog2 <= 3 && s.resetCycles <= 1024 &&
                       s.intCycles <= 1024 && (s.intLevel & ~0x700u) == 0 &&
                       InRange(s.adjBccByteNotTaken, -64, 64) && InRange(s.adjBccWordNotTaken, -64, 64) &&
                       InRange(s.adjDbccNotExpired, -64, 64) && InRange(s.adjDbccExpired, -64, 64) &&
                       InRange(s.adjSccTrue, -64, 64);
    if (!valid) {
        DebugTrace("M68K_LoadState: the state image holds values out of range; not loaded\n");
        return 0;
    }

    // The cycle tables follow the CPU type of the image, so that cycles and frames agree.
    s.cycleTable = M68KCycleTables[column];
    s.exceptionCycleTable = M68KExceptionCycleTables[column];

    // The SR of the image, without swapping stacks: A7 and the slots are taken as saved.
    const uint32_t v = sr & s.srMask;
    s.traceT1 = v & 0x8000;
    s.traceT0 = v & 0x4000;
    s.intMask = v & 0x700;
    s.flagX = (v & 0x10) << 4;
    s.flagN = (v & 0x08) << 4;
    s.flagNotZ = (v & 0x04) ? 0u : 1u;
    s.flagV = (v & 0x02) << 6;
    s.flagC = (v & 0x01) << 8;
    s.flagS = (v >> 11) & 4;
    s.flagM = (v >> 11) & 2;
    // STOP wins if the image has both flags set.
    s.stopState = stopped != 0 ? 1u : (halted != 0 ? 2u : 0u);

    M68K = s;
    // Keeps the bytes as they were read, still in the byte order of their writer.
    std::memcpy(M68KSaveImage, gLoadImage, sizeof(M68KSaveImage));
    cursor += M68K_SAVE_IMAGE_SIZE;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Dispatch and cycle tables from the opcode table
// ---------------------------------------------------------------------------------------------

namespace {

// A later row overwrites an earlier one for the same opcode, so the row order decides overlaps.
inline void WriteRow(const M68KOpcodeEntry& row, uint32_t opcode) {
    M68KDispatchTable[opcode] = row.Handler;
    M68KCycleTables[0][opcode] = row.Cycles[0];
    M68KCycleTables[1][opcode] = row.Cycles[1];
    M68KCycleTables[2][opcode] = row.Cycles[2];
}

inline bool IsEndRow(const M68KOpcodeEntry& row) {
    // The closing row has to be recognised in the first group: its zero Mask and Match would fit
    // every opcode and fill the dispatch table with null handlers.
    return row.Handler == nullptr && row.Mask == 0;
}

} // namespace

void M68K_BuildOpcodeTable() {
    for (uint32_t p = 0; p < 65536; ++p) {
        // Every opcode starts as illegal at 0 cycles, so those no row claims still have a callable
        // handler, and the exception alone sets their cost.
        M68KDispatchTable[p] = M68K_OpIllegal;
        M68KCycleTables[0][p] = 0;
        M68KCycleTables[1][p] = 0;
        M68KCycleTables[2][p] = 0;
    }
    const M68KOpcodeEntry* row = M68KOpcodeTable;

    // Irregular masks: every opcode is tested.
    for (; row->Mask != 0xFF00 && !IsEndRow(*row); ++row)
        for (uint32_t p = 0; p < 65536; ++p)
            if ((p & row->Mask) == row->Match) WriteRow(*row, p);
    // All loops advance the same row pointer and each stops at the first foreign mask. The table
    // must keep its group order: a row out of place would match none of the later loops, and the
    // rows from there on would be skipped.
    for (; row->Mask == 0xFF00; ++row)
        for (uint32_t i = 0; i < 256; ++i) WriteRow(*row, row->Match | i);
    for (; row->Mask == 0xF1F8; ++row)
        for (uint32_t r = 0; r < 8; ++r)
            for (uint32_t y = 0; y < 8; ++y) {
                const uint32_t p = row->Match | (r << 9) | y;
                WriteRow(*row, p);
                // Shifts and rotates of a data register by an immediate count: the count's cycles
                // are in the 68000 and 68010 entries.
                if ((p & 0xF000) == 0xE000 && (p & 0x20) == 0) {
                    // A count field of 0 means 8. Opcode 0xE648 has r = 3 and gains 2 * 3 = 6
                    // cycles, while r = 0 gains 16. Column 2 keeps the row's value whatever the
                    // count.
                    const uint32_t count = r == 0 ? 8 : r;
                    M68KCycleTables[0][p] = static_cast<uint8_t>(row->Cycles[0] + 2 * count);
                    M68KCycleTables[1][p] = static_cast<uint8_t>(row->Cycles[1] + 2 * count);
                }
            }
    for (; row->Mask == 0xFFF0; ++row)
        for (uint32_t i = 0; i < 16; ++i) WriteRow(*row, row->Match | i);
    for (; row->Mask == 0xF1FF; ++row)
        for (uint32_t i = 0; i < 8; ++i) WriteRow(*row, row->Match | (i << 9));
    for (; row->Mask == 0xFFF8; ++row)
        for (uint32_t i = 0; i < 8; ++i) WriteRow(*row, row->Match | i);
    // The closing row's zero Mask ends this loop.
    for (; row->Mask == 0xFFFF; ++row) WriteRow(*row, row->Match);
}
