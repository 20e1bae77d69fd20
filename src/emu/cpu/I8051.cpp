#include "emu/cpu/I8051.h"

#include "emu/cpu/CpuInline.h"
#include "emu/cpu/CpuInstructions.h"

#include "engine/Log.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

I8051State I8051;
I8051Transmitter I8051Tx;
I8051MemoryInterface I8051Memory;
I8051StagedCallbacks I8051Staged;
EmuPageMap I8051CodePages;
EmuPageMap I8051DataPages;

// clang-format off
const uint8_t I8051CycleTable[256] = {
    12, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x00
    24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x10
    24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x20
    24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x30
    24, 24, 12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x40
    24, 24, 12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x50
    24, 24, 12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x60
    24, 24, 24, 24, 12, 24, 12, 12, 24, 24, 24, 24, 24, 24, 24, 24,  // 0x70
    24, 24, 24, 24, 48, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,  // 0x80
    24, 24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0x90
    24, 24, 12, 24, 48, 12, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xA0
    24, 24, 12, 12, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,  // 0xB0
    24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xC0
    24, 24, 12, 12, 12, 24, 12, 12, 24, 24, 24, 24, 24, 24, 24, 24,  // 0xD0
    24, 24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xE0
    24, 24, 24, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xF0
};
// clang-format on

namespace {

I8051State& S = I8051;

constexpr uint8_t kSfrAddress[SFR_COUNT] = {
    I8051_ADDR_P0,   I8051_ADDR_SP,   I8051_ADDR_DPL, I8051_ADDR_DPH, I8051_ADDR_PCON, I8051_ADDR_TCON,
    I8051_ADDR_TMOD, I8051_ADDR_TL0,  I8051_ADDR_TL1, I8051_ADDR_TH0, I8051_ADDR_TH1,  I8051_ADDR_P1,
    I8051_ADDR_SCON, I8051_ADDR_SBUF, I8051_ADDR_P2,  I8051_ADDR_IE,  I8051_ADDR_P3,   I8051_ADDR_IP,
    I8051_ADDR_PSW,  I8051_ADDR_ACC,  I8051_ADDR_B};

// SFR address (0x80-0xFF, less 0x80) -> register index, -1 where there is no register.
struct SfrIndexTable {
    int8_t index[128];
    constexpr SfrIndexTable() : index() {
        for (int i = 0; i < 128; ++i) index[i] = -1;
        for (int i = 0; i < SFR_COUNT; ++i) index[kSfrAddress[i] - 0x80] = static_cast<int8_t>(i);
    }
};
constexpr SfrIndexTable kSfrIndex;

constexpr int PortOf(int sfr) {
    switch (sfr) {
    case SFR_P0:
        return 0;
    case SFR_P1:
        return 1;
    case SFR_P2:
        return 2;
    case SFR_P3:
        return 3;
    default:
        return -1;
    }
}

inline void UpdateParity() {
    uint8_t psw = static_cast<uint8_t>(S.Sfr[SFR_PSW] & ~I8051_PSW_P);
    if (__builtin_parity(S.Sfr[SFR_ACC])) psw |= I8051_PSW_P;
    S.Sfr[SFR_PSW] = psw;
}

inline uint8_t& Reg(int n) {
    return S.Ram[(S.Sfr[SFR_PSW] & (I8051_PSW_RS0 | I8051_PSW_RS1)) + n];
}

// The transmitter's timing by serial mode: counted from instruction clocks (12 clocks a unit)
// in modes 0 and 2, from timer 1 overflows in modes 1 and 3.
void StartTransmit(uint8_t value) {
    I8051Transmitter& t = I8051Tx;
    t.Byte = value;
    t.Busy = 1;
    t.Remainder = 0;
    const bool smod = (S.Sfr[SFR_PCON] & 0x80) != 0;
    switch (S.Sfr[SFR_SCON] >> 6) {
    case 0: // shift register: the frame in 10 units
        t.TimerBaud = 0;
        t.BitTimes = 10;
        break;
    case 1: // 10 bits at the timer 1 rate
        t.TimerBaud = 1;
        t.BitTimes = 10;
        break;
    case 2: // 11 bits of 64 clocks (32 with SMOD), in 12-clock units
        t.TimerBaud = 0;
        t.BitTimes = smod ? 30 : 59;
        break;
    default: // 11 bits at the timer 1 rate
        t.TimerBaud = 1;
        t.BitTimes = 11;
        break;
    }
}

uint8_t RamRead(uint8_t address);
void RamWrite(uint8_t address, uint8_t value);

inline uint8_t ReadDirect(uint8_t address) {
    return address < 0x80 ? S.Ram[address] : I8051_ReadSfr(address);
}

inline void WriteDirect(uint8_t address, uint8_t value) {
    if (address < 0x80)
        S.Ram[address] = value;
    else
        I8051_WriteSfr(address, value);
}

uint8_t RamRead(uint8_t address) {
    return ReadDirect(address);
}
void RamWrite(uint8_t address, uint8_t value) {
    WriteDirect(address, value);
}

inline void PushStack(uint8_t v) {
    S.Sfr[SFR_SP] = static_cast<uint8_t>(S.Sfr[SFR_SP] + 1);
    RamWrite(S.Sfr[SFR_SP], v);
}

inline void PushPC() {
    PushStack(static_cast<uint8_t>(S.PC));
    PushStack(static_cast<uint8_t>(S.PC >> 8));
}

// The 21-bit address of external data.
inline uint32_t ExternalAddress(uint16_t address) {
    uint32_t a = address;
    if (S.AddressMapper) a = S.AddressMapper(a, 0xFFFF);
    return (0x10000 + a) & 0x1FFFFF;
}

// Timers 0 and 1 for c clocks.
inline bool RunTimer(int which, uint32_t c) {
    const uint8_t tmod = static_cast<uint8_t>(S.Sfr[SFR_TMOD] >> (which * 4));
    const uint8_t tf = which ? I8051_TCON_TF1 : I8051_TCON_TF0;
    const uint8_t ie = which ? I8051_TCON_IE1 : I8051_TCON_IE0;
    uint8_t& tl = S.Sfr[which ? SFR_TL1 : SFR_TL0];
    uint8_t& th = S.Sfr[which ? SFR_TH1 : SFR_TH0];
    const uint32_t n = c / 12;
    bool overflow = false;
    switch (tmod & 3) {
    case 0:
    case 1: {
        uint32_t v = (uint32_t(th) << 8) | tl;
        if (v + n > 0xFFFF) {
            S.Sfr[SFR_TCON] |= tf;
            overflow = true;
            c -= (0xFFFF - v) * 12;
            v = 0;
        }
        if (c != 0) {
            const bool gate = (tmod & 0x08) != 0;
            const bool counter = (tmod & 0x04) != 0;
            if ((gate && (S.Sfr[SFR_TCON] & ie)) || (!gate && !counter)) v += c / 12;
        }
        th = static_cast<uint8_t>(v >> 8);
        tl = static_cast<uint8_t>(v);
        break;
    }
    case 2:
        if (tl + n <= 0xFF) {
            tl = static_cast<uint8_t>(tl + n);
        } else {
            S.Sfr[SFR_TCON] |= tf;
            overflow = true;
            tl = static_cast<uint8_t>(th - tl - 1);
        }
        break;
    default:
        break;
    }
    return overflow;
}

void RunTransmitter(uint32_t clocks, bool timer1Overflow) {
    I8051Transmitter& t = I8051Tx;
    if (t.BitTimes > 0) {
        if (t.TimerBaud == 0) {
            uint32_t r = t.Remainder + clocks;
            while (r >= 12 && t.BitTimes > 0) {
                r -= 12;
                --t.BitTimes;
            }
            t.Remainder = t.BitTimes == 0 ? 0 : static_cast<uint8_t>(r);
        } else if (timer1Overflow) {
            const uint8_t perBit = (S.Sfr[SFR_PCON] & 0x80) ? 16 : 32;
            if (++t.Remainder >= perBit) {
                t.Remainder = 0;
                --t.BitTimes;
            }
        }
    }
    if (t.BitTimes == 0) {
        t.Busy = 0;
        t.Remainder = 0;
        if (S.SerialTransmit) S.SerialTransmit(t.Byte);
        S.Sfr[SFR_SCON] |= I8051_SCON_TI;
    }
}

// The address of MOVX with @Ri: P2's latch and the register.
inline uint16_t PageAddress(uint8_t op) {
    return static_cast<uint16_t>((S.Sfr[SFR_P2] << 8) | Reg(op & 1));
}

// ---- The instruction loop ----
// The loop keeps PC in a host register, as a pointer into a window of the mapped code pages
// around it (the instructions that lie in the window whole run from it with no further check),
// and reads the register bank, the internal RAM and the plain special function registers
// straight from the register file. Each opcode has its own copy of the instruction on the
// window, with its operands, its clocks and the dispatch of the next opcode made for it. An
// instruction off the window (unmapped code, or the end of the window) runs out of line through
// the callbacks. I8051.PC is brought up to date before anything outside the loop can look at
// it: a board callback or the service of a special function register with an effect (a port,
// SBUF, PSW's writes with the register bank and the parity, IE and IP with their hold-off, the
// timers, TCON, TMOD, SCON and PCON). The parity bit of PSW follows A when PSW is read.
//
// Timers and interrupts run by events. While no timer can overflow and the transmitter is idle,
// the timers that count are owed the machine cycles run since they were last brought up to date
// (the loop counts down the cycles left before the first overflow, the timers' room), and are
// brought up to date before anything outside the loop or a timer register is touched; the
// instruction that reaches an overflow, and every instruction while a timer counts in another
// way (gated or counting pins) or a byte is sent, steps them one instruction at a time as the
// chip does. The interrupt check after an instruction runs only while a request flag is set
// with the interrupts enabled, or after anything that may have changed them (a write of TCON,
// SCON, IE or IP, a callback, a timer's step, RETI). One count of clocks runs down to the
// nearest of these events and the end of the budget.

// Special function registers whose reads or writes are plain bytes of the register file: their
// index, or -1 where the access takes I8051_ReadSfr or I8051_WriteSfr. PSW is read with its
// parity bit made up to date (see RunCore), A written as a plain byte with it left behind.
struct RunSfrTables {
    int8_t read[128];
    int8_t write[128];
    constexpr RunSfrTables() : read(), write() {
        for (int i = 0; i < 128; ++i) read[i] = write[i] = -1;
        for (int i = 0; i < SFR_COUNT; ++i) {
            const int a = kSfrAddress[i] - 0x80;
            if (PortOf(i) >= 0) continue;
            const bool timer = i == SFR_TL0 || i == SFR_TL1 || i == SFR_TH0 || i == SFR_TH1;
            if (!timer && i != SFR_PSW) read[a] = static_cast<int8_t>(i);
            if (!timer && i != SFR_SBUF && i != SFR_PSW && i != SFR_IE && i != SFR_IP && i != SFR_TCON &&
                i != SFR_TMOD && i != SFR_SCON && i != SFR_PCON)
                write[a] = static_cast<int8_t>(i);
        }
    }
};
constexpr RunSfrTables kRunSfr;

// PSW's parity bit for each value of A.
struct RunParityTable {
    uint8_t p[256];
    constexpr RunParityTable() : p() {
        for (int v = 0; v < 256; ++v) {
            int bits = 0;
            for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
            p[v] = (bits & 1) ? I8051_PSW_P : 0;
        }
    }
};
constexpr RunParityTable kRunParity;

// PSW with its parity bit for A.
inline uint8_t RunPswWithParity() {
    return static_cast<uint8_t>((S.Sfr[SFR_PSW] & ~I8051_PSW_P) | kRunParity.p[S.Sfr[SFR_ACC]]);
}

// A new value of A. On the window's fast path (Lazy) the parity bit waits for the next read of
// PSW; elsewhere it follows A at once.
template <bool Lazy> inline void RunSetAcc(uint8_t v) {
    S.Sfr[SFR_ACC] = v;
    if (!Lazy) S.Sfr[SFR_PSW] = RunPswWithParity();
}

inline void RunSetCarry(bool on) {
    S.Sfr[SFR_PSW] = static_cast<uint8_t>((S.Sfr[SFR_PSW] & ~I8051_PSW_CY) | (on ? I8051_PSW_CY : 0));
}

inline bool RunCarry() {
    return (S.Sfr[SFR_PSW] & I8051_PSW_CY) != 0;
}

// A, CY, AC, OV (and P as RunSetAcc sets it) after ADD, ADDC (c the carry in) and SUBB (c the
// borrow in), from the result's bits: CY is its bit 8, AC the carry (or borrow) into bit 4 and OV
// a sign that the operands' signs do not give.
template <bool Lazy> inline void RunAdd(uint8_t m, unsigned c) {
    const unsigned a = S.Sfr[SFR_ACC];
    const unsigned sum = a + m + c;
    const unsigned flags = ((sum >> 1) & I8051_PSW_CY) | (((a ^ m ^ sum) << 2) & I8051_PSW_AC) |
                           ((((a ^ sum) & (m ^ sum)) >> 5) & I8051_PSW_OV);
    S.Sfr[SFR_PSW] =
        static_cast<uint8_t>((S.Sfr[SFR_PSW] & ~(I8051_PSW_CY | I8051_PSW_AC | I8051_PSW_OV)) | flags);
    RunSetAcc<Lazy>(static_cast<uint8_t>(sum));
}

template <bool Lazy> inline void RunSubb(uint8_t m) {
    const unsigned a = S.Sfr[SFR_ACC];
    const unsigned diff = a - m - (RunCarry() ? 1u : 0u);
    const unsigned flags = ((diff >> 1) & I8051_PSW_CY) | (((a ^ m ^ diff) << 2) & I8051_PSW_AC) |
                           ((((a ^ m) & (a ^ diff)) >> 5) & I8051_PSW_OV);
    S.Sfr[SFR_PSW] =
        static_cast<uint8_t>((S.Sfr[SFR_PSW] & ~(I8051_PSW_CY | I8051_PSW_AC | I8051_PSW_OV)) | flags);
    RunSetAcc<Lazy>(static_cast<uint8_t>(diff));
}

inline uint8_t RunBitAddress(uint8_t bit) {
    return bit < 0x80 ? static_cast<uint8_t>(0x20 + (bit >> 3)) : static_cast<uint8_t>(bit & 0xF8);
}

inline uint16_t RunDptr() {
    return static_cast<uint16_t>((S.Sfr[SFR_DPH] << 8) | S.Sfr[SFR_DPL]);
}

// Timers and the transmitter for the clocks of the previous instruction.
void RunDevices() {
    bool timer1Overflow = false;
    if (S.Sfr[SFR_TCON] & I8051_TCON_TR0) RunTimer(0, S.LastClocks);
    if (S.Sfr[SFR_TCON] & I8051_TCON_TR1) timer1Overflow = RunTimer(1, S.LastClocks);
    if (I8051Tx.Busy) RunTransmitter(S.LastClocks, timer1Overflow);
}

// The timers' room: the machine cycles the running timers can count one instruction at a time,
// each by the cycles of its instruction, before one of them overflows; kRunNoTimer when none
// counts, -1 when they must be stepped at every instruction (a byte being sent, a timer gated or
// counting its pin in its 13- or 16-bit mode).
constexpr int kRunNoTimer = 1 << 30;

int RunTimerRoom() {
    if (I8051Tx.Busy) return -1;
    const uint8_t tcon = S.Sfr[SFR_TCON];
    int room = kRunNoTimer;
    for (int which = 0; which < 2; ++which) {
        if (!(tcon & (which ? I8051_TCON_TR1 : I8051_TCON_TR0))) continue;
        const uint8_t tmod = static_cast<uint8_t>(S.Sfr[SFR_TMOD] >> (which * 4));
        const uint8_t tl = S.Sfr[which ? SFR_TL1 : SFR_TL0];
        const uint8_t th = S.Sfr[which ? SFR_TH1 : SFR_TH0];
        switch (tmod & 3) {
        case 2:
            room = std::min(room, 0xFF - tl);
            break;
        case 3:
            break;
        default:
            if (tmod & 0x0C) return -1;
            room = std::min(room, 0xFFFF - ((th << 8) | tl));
            break;
        }
    }
    return room;
}

// The machine cycles the counting timers are owed, within their room.
void RunSyncTimers(int cycles) {
    const uint8_t tcon = S.Sfr[SFR_TCON];
    for (int which = 0; which < 2; ++which) {
        if (!(tcon & (which ? I8051_TCON_TR1 : I8051_TCON_TR0))) continue;
        const uint8_t tmod = static_cast<uint8_t>(S.Sfr[SFR_TMOD] >> (which * 4));
        uint8_t& tl = S.Sfr[which ? SFR_TL1 : SFR_TL0];
        uint8_t& th = S.Sfr[which ? SFR_TH1 : SFR_TH0];
        if ((tmod & 3) == 2) {
            tl = static_cast<uint8_t>(tl + cycles);
        } else if ((tmod & 3) != 3) {
            const unsigned v = ((th << 8) | tl) + static_cast<unsigned>(cycles);
            th = static_cast<uint8_t>(v >> 8);
            tl = static_cast<uint8_t>(v);
        }
    }
}

} // namespace

uint8_t I8051_ReadSfr(uint8_t address) {
    if (address < 0x80) return 0xFF;
    const int i = kSfrIndex.index[address - 0x80];
    if (i < 0) return 0xFF;
    const int port = PortOf(i);
    if (port >= 0 && !S.ReadLatch && I8051Memory.ReadPort) return I8051Memory.ReadPort(port);
    return S.Sfr[i];
}

void I8051_WriteSfr(uint8_t address, uint8_t value) {
    if (address < 0x80) return;
    const int i = kSfrIndex.index[address - 0x80];
    if (i < 0) return;
    if (i == SFR_SBUF) {
        StartTransmit(value);
        return;
    }
    S.Sfr[i] = value;
    switch (i) {
    case SFR_ACC:
    case SFR_PSW:
        UpdateParity();
        break;
    case SFR_IE:
    case SFR_IP:
        S.HoldOff = 1;
        break;
    default: {
        const int port = PortOf(i);
        if (port >= 0 && I8051Memory.WritePort) I8051Memory.WritePort(port, value);
        break;
    }
    }
}

void I8051_Reset() {
    S.PPC = S.PC = 0;
    S.ServiceVector = S.ServicePriority = S.ReadLatch = 0;
    S.LastClocks = S.Int0Line = S.Int1Line = 0;
    S.ChosenVector = 0;
    S.ChosenPriority = S.HoldOff = 0;
    std::memset(S.Sfr, 0, sizeof S.Sfr);
    S.UnusedSlot = nullptr;
    S.CpuType = I8051_CPU_TYPE;
    S.SerialTransmit = I8051Staged.SerialTransmit;
    S.SecondCallback = I8051Staged.SecondCallback;
    S.AddressMapper = I8051Staged.AddressMapper;
    I8051Staged = {};
    S.RamRead = RamRead;
    S.RamWrite = RamWrite;
    I8051Tx = {};
    std::memset(S.Ram, 0xFF, sizeof S.Ram);
    S.PC = 0;
    I8051_WriteSfr(I8051_ADDR_SP, 7);
    for (uint8_t a : {I8051_ADDR_PSW, I8051_ADDR_DPH, I8051_ADDR_DPL, I8051_ADDR_ACC, I8051_ADDR_B,
                      I8051_ADDR_IP, I8051_ADDR_IE, I8051_ADDR_SCON, I8051_ADDR_TCON, I8051_ADDR_TMOD,
                      I8051_ADDR_TH1, I8051_ADDR_TH0, I8051_ADDR_TL1, I8051_ADDR_TL0})
        I8051_WriteSfr(a, 0);
    for (uint8_t a : {I8051_ADDR_P3, I8051_ADDR_P2, I8051_ADDR_P1, I8051_ADDR_P0}) I8051_WriteSfr(a, 0xFF);
    S.ServiceVector = 0xFF;
    S.ServicePriority = 0;
    S.HoldOff = 0;
}

int I8051_CheckInterrupts() {
    if (S.HoldOff || !(S.Sfr[SFR_IE] & 0x80)) return 0;
    const uint8_t tcon = S.Sfr[SFR_TCON];
    const uint8_t ie = S.Sfr[SFR_IE];
    const uint8_t ip = S.Sfr[SFR_IP];
    const bool serial = (ie & 0x10) && (S.Sfr[SFR_SCON] & (I8051_SCON_RI | I8051_SCON_TI));
    const uint8_t requests = I8051_TCON_IE0 | I8051_TCON_TF0 | I8051_TCON_IE1 | I8051_TCON_TF1;
    if (!(tcon & requests) && !serial) return 0;
    if (S.ServiceVector != 0xFF && S.ServicePriority) return 0;

    struct Source {
        bool flag;
        uint8_t vector;
        uint8_t bit; // enable bit in IE, priority bit in IP
        uint8_t tconFlag;
    };
    const Source sources[5] = {
        {(tcon & I8051_TCON_IE0) != 0, 3, 0x01, I8051_TCON_IE0},
        {(tcon & I8051_TCON_TF0) != 0, 11, 0x02, I8051_TCON_TF0},
        {(tcon & I8051_TCON_IE1) != 0, 19, 0x04, I8051_TCON_IE1},
        {(tcon & I8051_TCON_TF1) != 0, 27, 0x08, I8051_TCON_TF1},
        {(S.Sfr[SFR_SCON] & (I8051_SCON_RI | I8051_SCON_TI)) != 0, 35, 0x10, 0},
    };
    S.ChosenVector = 0;
    S.ChosenPriority = 0;
    const Source* chosen = nullptr;
    for (const Source& src : sources) {
        if (!src.flag || !(ie & src.bit)) continue;
        const bool high = (ip & src.bit) != 0;
        if (!chosen || high) {
            chosen = &src;
            S.ChosenVector = src.vector;
            S.ChosenPriority = high ? 1 : 0;
            if (high) break;
        }
    }
    if (!chosen) return 0;
    if (S.ServiceVector != 0xFF && S.ChosenPriority == 0) return 0;
    PushPC();
    S.PC = chosen->vector;
    S.ServiceVector = chosen->vector;
    S.ServicePriority = static_cast<uint8_t>(S.ChosenPriority);
    S.Sfr[SFR_TCON] &= static_cast<uint8_t>(~chosen->tconFlag);
    S.ChosenVector = 0;
    S.ChosenPriority = 0;
    return 24;
}

namespace {
constexpr uint8_t kRequestFlags = I8051_TCON_IE0 | I8051_TCON_TF0 | I8051_TCON_IE1 | I8051_TCON_TF1;
} // namespace

// An operand byte: from the code window when the whole instruction lies in it, else through the
// board's callback.
#define I8051_ARG() RunArgument<W>(c, w)
// Rn of the current bank.
#define I8051_R(n) c.regs[n]
#define I8051_A S.Sfr[SFR_ACC]
#define I8051_RD(address) RunRead(c, (address))
#define I8051_WR(address, value) RunWrite<W>(c, (address), (value))
#define I8051_REL(rel) RunJumpBy(c, static_cast<int8_t>(rel))

// clang-format off
// The helpers of the instruction loop are inlined into it (in optimised builds without
// sanitizers, see CpuInline.h), so that PC, the code window and the count of clocks to the next
// event stay in host registers, and each opcode's copy of the instruction keeps only its own case.
#define I8051_HOT PB_CPU_HOT

namespace {

// The code window: the mapped code pages around PC that lie one after the other in the board's
// memory, at most this many on either side of PC's page.
constexpr uint32_t kRunWindowPages = 4;

// ip of the opcode of the last instruction that jumped (see RunCore), kept in memory for PPC.
uintptr_t gRunAt;

// The loop's registers and the state of its events. One count, ev, runs down by the clocks of
// each instruction to the next event: the end of the budget, the instruction whose clocks would
// reach a timer's overflow, or the interrupt check after an instruction. It holds the clocks to
// the event less one, so that it turns negative at the event. The budget's clocks (left) stand
// as they were when ev was last set (evStart); the timers' room in clocks (12 for each machine
// cycle the timers can count before one of them overflows, and 12 more) is over + ev at any
// time.
//
// Where neither the room nor the interrupt check can come before the last instruction of the
// budget, ev counts the budget alone (pure): at its end the loop takes up the next budget by
// itself when the room has not run out and the next budget cannot reach it either.
//
// On the window's fast path the parity bit of PSW is left behind when A changes and made up when
// PSW is read or anything outside the loop may look at it. That holds while the bit agrees with A
// as it does on the chip; where the run finds it otherwise (a loaded state, a register set by
// hand), the instructions run one at a time with the bit kept as they go (loose), until an
// instruction sets A or PSW and the two agree again.
struct RunCore {
    // The instruction as the address of its opcode in the code window, and the bytes of it read
    // so far: ip + n - base is PC (modulo 0x10000). A jump moves ip to the target, n to 0, and
    // leaves the address of its opcode in gRunAt. An instruction whose opcode lies at ip, from
    // ipStart up to ipEnd, lies in the window whole. Without a window base is 0 and ipEnd 0; a
    // jump below the window sets ipEnd to 0.
    uintptr_t ip;
    uint32_t n;
    uint8_t* regs; // R0 of the register bank in the internal RAM
    uintptr_t ipEnd;
    uintptr_t base;
    uintptr_t ipStart;
    int ev;
    const uint16_t* more;    // the budgets not yet begun
    const uint16_t* pureEnd; // the end of the budgets while pure, else more
    const uint16_t* end;
    int evStart;
    uint32_t lastClocks; // clocks of the previous instruction
    int left;            // while pure, ev
    int over;            // the timers' room in clocks less ev
    int room12Start;     // the room when the timers were last brought up to date
    bool pure;
    bool check;      // the interrupt check runs after this instruction
    bool devicesDue; // the timers and the transmitter step before the next instruction runs
    bool loose;      // the parity bit disagrees with A
};

// The timers' room in clocks, as RunCore keeps it: 0 when they step at every instruction.
int RunRoomClocks() {
    const int room = RunTimerRoom();
    return room >= kRunNoTimer ? kRunNoTimer : 12 * room + 12;
}

// The budget as it stands now.
I8051_HOT inline void RunSettle(RunCore& c) {
    if (c.pure)
        c.left = c.ev + 1;
    else
        c.left -= c.evStart - c.ev;
    c.evStart = c.ev;
}

// ev from the budget, the room and the interrupt check (settled first).
I8051_HOT inline void RunArm(RunCore& c) {
    const int room = c.over + c.ev;
    c.pure = !c.check && c.left <= room;
    c.ev = (c.check ? 1 : std::min(c.left, room)) - 1;
    c.evStart = c.ev;
    c.over = room - c.ev;
    c.pureEnd = c.pure ? c.end : c.more;
}

I8051_HOT inline uint32_t RunPc(const RunCore& c) {
    return static_cast<uint16_t>(c.ip + c.n - c.base);
}

// PSW as an instruction reads it.
I8051_HOT inline uint8_t RunPsw(const RunCore& c) {
    return c.loose ? S.Sfr[SFR_PSW] : RunPswWithParity();
}

// Whether the parity bit disagrees with A; while it does, the window stays shut.
I8051_HOT inline void RunCheckParity(RunCore& c) {
    c.loose = ((S.Sfr[SFR_PSW] ^ kRunParity.p[S.Sfr[SFR_ACC]]) & I8051_PSW_P) != 0;
    if (c.loose) c.ipEnd = 0;
}

// A jump of the instruction at ip.
I8051_HOT inline void RunJumpTo(RunCore& c, uint32_t target) {
    gRunAt = c.ip;
    c.ip = c.base + target;
    c.n = 0;
    if (c.ip < c.ipStart) c.ipEnd = 0;
}

I8051_HOT inline void RunJumpBy(RunCore& c, int8_t offset) {
    gRunAt = c.ip;
    c.ip += c.n + static_cast<uintptr_t>(static_cast<intptr_t>(offset));
    c.n = 0;
    if (c.ip < c.ipStart) c.ipEnd = 0;
}

// Brings PC, PPC (the opcode at ppc), the parity bit and the timers up to date before anything
// outside the loop looks at them, and takes up what it may have changed.
I8051_HOT inline void RunSpillAt(RunCore& c, uintptr_t ppc) {
    RunSettle(c);
    S.PC = static_cast<uint16_t>(RunPc(c));
    S.PPC = static_cast<uint16_t>(ppc - c.base);
    S.LastClocks = c.lastClocks;
    if (!c.loose) S.Sfr[SFR_PSW] = RunPswWithParity();
    const int room = c.over + c.ev;
    if (room != c.room12Start) {
        RunSyncTimers((c.room12Start - room) / 12);
        c.room12Start = room;
    }
}

// Within an instruction, before it jumps: its opcode is at ip.
I8051_HOT inline void RunSpill(RunCore& c) {
    RunSpillAt(c, c.ip);
}

// After the core's own service (the interrupt check) the code pages stand; after a board
// callback they may have moved, and the window opens again at the next instruction.
I8051_HOT inline void RunFill(RunCore& c, bool callback = true) {
    c.regs = S.Ram + (S.Sfr[SFR_PSW] & (I8051_PSW_RS0 | I8051_PSW_RS1));
    c.room12Start = RunRoomClocks();
    c.over = c.room12Start - c.ev;
    c.check = true;
    RunArm(c);
    if (callback) c.ipEnd = 0;
    RunCheckParity(c);
}

// RETI: the interrupt check after this instruction.
I8051_HOT inline void RunForceCheck(RunCore& c) {
    RunSettle(c);
    c.check = true;
    RunArm(c);
}

// The window around the page of pc: none when that page is not mapped.
struct RunWindow {
    uintptr_t base; // base + a is the address of the code byte at a, for a in the window
    uint32_t start;
    uint32_t size;
};

RunWindow RunFindWindow(uint32_t pc) {
    const uint32_t page = pc >> 8;
    const uint8_t* const* read = I8051CodePages.Read;
    const uint8_t* p = read[page];
    if (p == nullptr) return {0, 0, 0};
    uint32_t first = page;
    uint32_t last = page;
    while (first > 0 && page - first < kRunWindowPages && read[first - 1] == p - (page - first + 1) * 256) --first;
    while (last < 255 && last - page < kRunWindowPages && read[last + 1] == p + (last + 1 - page) * 256) ++last;
    return {reinterpret_cast<uintptr_t>(p) - (uintptr_t{page} << 8), first << 8, (last - first + 1) << 8};
}

// Opens the window around PC (between instructions: n is 0); answers whether the instruction at
// PC lies in it.
I8051_HOT inline bool RunOpenWindow(RunCore& c) {
    const uint32_t pc = RunPc(c);
    const RunWindow w = RunFindWindow(pc);
    c.base = w.base;
    c.ip = w.base + pc;
    if (w.base == 0) {
        c.ipStart = c.ipEnd = 0;
        return false;
    }
    c.ipStart = w.base + w.start;
    c.ipEnd = c.ipStart + w.size - 2;
    return c.ip >= c.ipStart && c.ip < c.ipEnd;
}

template <bool W> I8051_HOT inline uint8_t RunArgument(RunCore& c, bool inWindow) {
    const uint8_t v =
        W || inWindow ? *reinterpret_cast<const uint8_t*>(c.ip + c.n) : I8051Memory.ReadArgument(RunPc(c));
    ++c.n;
    return v;
}

I8051_HOT inline uint8_t RunRead(RunCore& c, uint8_t address) {
    if (address < 0x80) return S.Ram[address];
    const int i = kRunSfr.read[address - 0x80];
    if (i >= 0) return S.Sfr[i];
    if (address == I8051_ADDR_PSW) return RunPsw(c);
    RunSpill(c);
    const uint8_t v = I8051_ReadSfr(address);
    RunFill(c);
    return v;
}

template <bool Lazy> I8051_HOT inline void RunWrite(RunCore& c, uint8_t address, uint8_t value) {
    if (address < 0x80) {
        S.Ram[address] = value;
        return;
    }
    const int i = kRunSfr.write[address - 0x80];
    if (i >= 0) {
        if (i == SFR_ACC)
            RunSetAcc<Lazy>(value);
        else
            S.Sfr[i] = value;
        return;
    }
    RunSpill(c);
    I8051_WriteSfr(address, value);
    RunFill(c);
}

I8051_HOT inline bool RunReadBit(RunCore& c, uint8_t bit) {
    return (RunRead(c, RunBitAddress(bit)) >> (bit & 7)) & 1;
}

template <bool Lazy> I8051_HOT inline void RunWriteBit(RunCore& c, uint8_t bit, bool on) {
    const uint8_t address = RunBitAddress(bit);
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    const uint8_t v = RunRead(c, address);
    RunWrite<Lazy>(c, address, on ? static_cast<uint8_t>(v | mask) : static_cast<uint8_t>(v & ~mask));
}

template <bool Lazy> I8051_HOT inline void RunPush(RunCore& c, uint8_t v) {
    S.Sfr[SFR_SP] = static_cast<uint8_t>(S.Sfr[SFR_SP] + 1);
    RunWrite<Lazy>(c, S.Sfr[SFR_SP], v);
}

I8051_HOT inline uint8_t RunPull(RunCore& c) {
    const uint8_t v = RunRead(c, S.Sfr[SFR_SP]);
    S.Sfr[SFR_SP] = static_cast<uint8_t>(S.Sfr[SFR_SP] - 1);
    return v;
}

// MOVC's read of code memory.
I8051_HOT inline uint8_t RunReadCode(RunCore& c, uint16_t address) {
    if (const uint8_t* page = I8051CodePages.Read[address >> 8]) return page[address & 0xFF];
    RunSpill(c);
    const uint8_t v = I8051Memory.ReadMemory(address);
    RunFill(c);
    return v;
}

// MOVX's reads and writes of external data; an address mapper takes every access.
I8051_HOT inline uint8_t RunReadExternal(RunCore& c, uint16_t address) {
    if (!S.AddressMapper)
        if (const uint8_t* page = I8051DataPages.Read[address >> 8]) return page[address & 0xFF];
    RunSpill(c);
    const uint8_t v = I8051Memory.ReadMemory(ExternalAddress(address));
    RunFill(c);
    return v;
}

I8051_HOT inline void RunWriteExternal(RunCore& c, uint16_t address, uint8_t value) {
    if (!S.AddressMapper)
        if (uint8_t* page = I8051DataPages.Write[address >> 8]) {
            page[address & 0xFF] = value;
            return;
        }
    RunSpill(c);
    I8051Memory.WriteMemory(ExternalAddress(address), value);
    RunFill(c);
}

// One instruction after its opcode: its operands from the window (W or w: the instruction lies in
// the window), else through the board's callback.
template <bool W> I8051_HOT inline void RunOpcode(RunCore& c, uint32_t op, bool w) {
        switch (op) {
        case 0x00: break; // NOP
        case 0xA5: break; // reserved
        case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xA1: case 0xC1: case 0xE1: { // AJMP
            const uint8_t lo = I8051_ARG();
            RunJumpTo(c, (RunPc(c) & 0xF800) | ((op & 0xE0) << 3) | lo);
            break;
        }
        case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xB1: case 0xD1: case 0xF1: { // ACALL
            const uint8_t lo = I8051_ARG();
            RunPush<W>(c, static_cast<uint8_t>(RunPc(c)));
            RunPush<W>(c, static_cast<uint8_t>(RunPc(c) >> 8));
            RunJumpTo(c, (RunPc(c) & 0xF800) | ((op & 0xE0) << 3) | lo);
            break;
        }
        case 0x02: { // LJMP
            const uint8_t hi = I8051_ARG();
            const uint8_t lo = I8051_ARG();
            RunJumpTo(c, (hi << 8) | lo);
            break;
        }
        case 0x12: { // LCALL
            const uint8_t hi = I8051_ARG();
            const uint8_t lo = I8051_ARG();
            RunPush<W>(c, static_cast<uint8_t>(RunPc(c)));
            RunPush<W>(c, static_cast<uint8_t>(RunPc(c) >> 8));
            RunJumpTo(c, (hi << 8) | lo);
            break;
        }
        case 0x22: case 0x32: { // RET, RETI
            const uint8_t hi = RunPull(c);
            const uint8_t lo = RunPull(c);
            RunJumpTo(c, (hi << 8) | lo);
            if (op == 0x32) {
                S.ServiceVector = 0xFF;
                S.ServicePriority = 0;
                S.HoldOff = 1;
                RunForceCheck(c);
            }
            break;
        }
        case 0x73: RunJumpTo(c, static_cast<uint16_t>(RunDptr() + I8051_A)); break; // JMP @A+DPTR
        case 0x80: { const uint8_t r = I8051_ARG(); I8051_REL(r); break; } // SJMP
        case 0x40: { const uint8_t r = I8051_ARG(); if (RunCarry()) I8051_REL(r); break; }  // JC
        case 0x50: { const uint8_t r = I8051_ARG(); if (!RunCarry()) I8051_REL(r); break; } // JNC
        case 0x60: { const uint8_t r = I8051_ARG(); if (I8051_A == 0) I8051_REL(r); break; } // JZ
        case 0x70: { const uint8_t r = I8051_ARG(); if (I8051_A != 0) I8051_REL(r); break; } // JNZ
        case 0x10: { // JBC
            const uint8_t b = I8051_ARG();
            const uint8_t r = I8051_ARG();
            S.ReadLatch = 1;
            if (RunReadBit(c, b)) {
                RunWriteBit<W>(c, b, false);
                I8051_REL(r);
            }
            S.ReadLatch = 0;
            break;
        }
        case 0x20: { const uint8_t b = I8051_ARG(); const uint8_t r = I8051_ARG(); if (RunReadBit(c, b)) I8051_REL(r); break; }  // JB
        case 0x30: { const uint8_t b = I8051_ARG(); const uint8_t r = I8051_ARG(); if (!RunReadBit(c, b)) I8051_REL(r); break; } // JNB
        case 0xB4: case 0xB5: case 0xB6: case 0xB7:
        case 0xB8: case 0xB9: case 0xBA: case 0xBB: case 0xBC: case 0xBD: case 0xBE: case 0xBF: { // CJNE
            uint8_t left;
            uint8_t right;
            if (op == 0xB4) {
                left = I8051_A;
                right = I8051_ARG();
            } else if (op == 0xB5) {
                left = I8051_A;
                const uint8_t a = I8051_ARG();
                right = I8051_RD(a);
            } else if (op < 0xB8) {
                left = I8051_RD(I8051_R(op & 1));
                right = I8051_ARG();
            } else {
                left = I8051_R(op & 7);
                right = I8051_ARG();
            }
            const uint8_t r = I8051_ARG();
            RunSetCarry(left < right);
            if (left != right) I8051_REL(r);
            break;
        }
        case 0xD5: { // DJNZ direct
            const uint8_t a = I8051_ARG();
            const uint8_t r = I8051_ARG();
            S.ReadLatch = 1;
            const uint8_t v = static_cast<uint8_t>(I8051_RD(a) - 1);
            I8051_WR(a, v);
            S.ReadLatch = 0;
            if (v != 0) I8051_REL(r);
            break;
        }
        case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: { // DJNZ Rn
            const uint8_t r = I8051_ARG();
            if (--I8051_R(op & 7) != 0) I8051_REL(r);
            break;
        }

        // Increments and decrements
        case 0x04: RunSetAcc<W>(static_cast<uint8_t>(I8051_A + 1)); break;
        case 0x14: RunSetAcc<W>(static_cast<uint8_t>(I8051_A - 1)); break;
        case 0x05: case 0x15: {
            const uint8_t a = I8051_ARG();
            S.ReadLatch = 1;
            I8051_WR(a, static_cast<uint8_t>(I8051_RD(a) + (op == 0x05 ? 1 : -1)));
            S.ReadLatch = 0;
            break;
        }
        case 0x06: case 0x07: { const uint8_t a = I8051_R(op & 1); I8051_WR(a, static_cast<uint8_t>(I8051_RD(a) + 1)); break; }
        case 0x16: case 0x17: { const uint8_t a = I8051_R(op & 1); I8051_WR(a, static_cast<uint8_t>(I8051_RD(a) - 1)); break; }
        case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F: ++I8051_R(op & 7); break;
        case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F: --I8051_R(op & 7); break;
        case 0xA3: { // INC DPTR
            const uint16_t d = static_cast<uint16_t>(RunDptr() + 1);
            S.Sfr[SFR_DPL] = static_cast<uint8_t>(d);
            S.Sfr[SFR_DPH] = static_cast<uint8_t>(d >> 8);
            break;
        }

        // Rotates and accumulator operations
        case 0x03: RunSetAcc<W>(static_cast<uint8_t>((I8051_A >> 1) | (I8051_A << 7))); break; // RR
        case 0x23: RunSetAcc<W>(static_cast<uint8_t>((I8051_A << 1) | (I8051_A >> 7))); break; // RL
        case 0x13: { // RRC
            const uint8_t a = I8051_A;
            const uint8_t in = RunCarry() ? 0x80 : 0;
            RunSetCarry(a & 1);
            RunSetAcc<W>(static_cast<uint8_t>((a >> 1) | in));
            break;
        }
        case 0x33: { // RLC
            const uint8_t a = I8051_A;
            const uint8_t in = RunCarry() ? 1 : 0;
            RunSetCarry((a & 0x80) != 0);
            RunSetAcc<W>(static_cast<uint8_t>((a << 1) | in));
            break;
        }
        case 0xC4: RunSetAcc<W>(static_cast<uint8_t>((I8051_A << 4) | (I8051_A >> 4))); break; // SWAP
        case 0xE4: RunSetAcc<W>(0); break;                                                   // CLR A
        case 0xF4: RunSetAcc<W>(static_cast<uint8_t>(~I8051_A)); break;                      // CPL A
        case 0xD4: { // DA A
            unsigned v = I8051_A;
            if ((S.Sfr[SFR_PSW] & I8051_PSW_AC) || (v & 0x0F) > 9) v += 0x06;
            if (RunCarry() || (v >> 4) > 9) v += 0x60;
            RunSetAcc<W>(static_cast<uint8_t>(v));
            if (v > 0x99) RunSetCarry(true);
            break;
        }
        case 0xA4: { // MUL AB: OV when the product does not fit in A, as on the chip
            const unsigned p = unsigned(I8051_A) * S.Sfr[SFR_B];
            S.Sfr[SFR_B] = static_cast<uint8_t>(p >> 8);
            RunSetAcc<W>(static_cast<uint8_t>(p));
            S.Sfr[SFR_PSW] = static_cast<uint8_t>((S.Sfr[SFR_PSW] & ~(I8051_PSW_CY | I8051_PSW_OV)) |
                                                  (p > 0xFF ? I8051_PSW_OV : 0));
            break;
        }
        case 0x84: { // DIV AB
            const uint8_t b = S.Sfr[SFR_B];
            if (b == 0) {
                S.Sfr[SFR_PSW] = static_cast<uint8_t>((S.Sfr[SFR_PSW] & ~I8051_PSW_CY) | I8051_PSW_OV);
            } else {
                const uint8_t a = I8051_A;
                RunSetAcc<W>(static_cast<uint8_t>(a / b));
                S.Sfr[SFR_B] = static_cast<uint8_t>(a % b);
                S.Sfr[SFR_PSW] &= static_cast<uint8_t>(~(I8051_PSW_CY | I8051_PSW_OV));
            }
            break;
        }

        // Arithmetic
        case 0x24: RunAdd<W>(I8051_ARG(), 0); break;
        case 0x25: { const uint8_t a = I8051_ARG(); RunAdd<W>(I8051_RD(a), 0); break; }
        case 0x26: case 0x27: RunAdd<W>(I8051_RD(I8051_R(op & 1)), 0); break;
        case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F: RunAdd<W>(I8051_R(op & 7), 0); break;
        case 0x34: { const uint8_t v = I8051_ARG(); RunAdd<W>(v, RunCarry() ? 1 : 0); break; }
        case 0x35: { const uint8_t a = I8051_ARG(); const uint8_t v = I8051_RD(a); RunAdd<W>(v, RunCarry() ? 1 : 0); break; }
        case 0x36: case 0x37: { const uint8_t v = I8051_RD(I8051_R(op & 1)); RunAdd<W>(v, RunCarry() ? 1 : 0); break; }
        case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: RunAdd<W>(I8051_R(op & 7), RunCarry() ? 1 : 0); break;
        case 0x94: RunSubb<W>(I8051_ARG()); break;
        case 0x95: { const uint8_t a = I8051_ARG(); RunSubb<W>(I8051_RD(a)); break; }
        case 0x96: case 0x97: RunSubb<W>(I8051_RD(I8051_R(op & 1))); break;
        case 0x98: case 0x99: case 0x9A: case 0x9B: case 0x9C: case 0x9D: case 0x9E: case 0x9F: RunSubb<W>(I8051_R(op & 7)); break;

        // Logic with a direct destination: ORL 0x42/0x43, ANL 0x52/0x53, XRL 0x62/0x63
        case 0x42: case 0x43: case 0x52: case 0x53: case 0x62: case 0x63: {
            const uint8_t a = I8051_ARG();
            const uint8_t m8 = (op & 1) ? I8051_ARG() : I8051_A;
            S.ReadLatch = 1;
            uint8_t v = I8051_RD(a);
            v = op < 0x50 ? (v | m8) : op < 0x60 ? (v & m8) : (v ^ m8);
            I8051_WR(a, v);
            S.ReadLatch = 0;
            break;
        }
        // Logic into A
        case 0x44: RunSetAcc<W>(I8051_A | I8051_ARG()); break;
        case 0x54: RunSetAcc<W>(I8051_A & I8051_ARG()); break;
        case 0x64: RunSetAcc<W>(I8051_A ^ I8051_ARG()); break;
        case 0x45: { const uint8_t a = I8051_ARG(); const uint8_t v = I8051_RD(a); RunSetAcc<W>(I8051_A | v); break; }
        case 0x55: { const uint8_t a = I8051_ARG(); const uint8_t v = I8051_RD(a); RunSetAcc<W>(I8051_A & v); break; }
        case 0x65: { const uint8_t a = I8051_ARG(); const uint8_t v = I8051_RD(a); RunSetAcc<W>(I8051_A ^ v); break; }
        case 0x46: case 0x47: { const uint8_t v = I8051_RD(I8051_R(op & 1)); RunSetAcc<W>(I8051_A | v); break; }
        case 0x56: case 0x57: { const uint8_t v = I8051_RD(I8051_R(op & 1)); RunSetAcc<W>(I8051_A & v); break; }
        case 0x66: case 0x67: { const uint8_t v = I8051_RD(I8051_R(op & 1)); RunSetAcc<W>(I8051_A ^ v); break; }
        case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F: RunSetAcc<W>(I8051_A | I8051_R(op & 7)); break;
        case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E: case 0x5F: RunSetAcc<W>(I8051_A & I8051_R(op & 7)); break;
        case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: case 0x6D: case 0x6E: case 0x6F: RunSetAcc<W>(I8051_A ^ I8051_R(op & 7)); break;

        // Boolean operations
        case 0x72: { const uint8_t b = I8051_ARG(); RunSetCarry(RunCarry() || RunReadBit(c, b)); break; }  // ORL C,bit
        case 0x82: { const uint8_t b = I8051_ARG(); RunSetCarry(RunCarry() && RunReadBit(c, b)); break; }  // ANL C,bit
        case 0xA0: { const uint8_t b = I8051_ARG(); RunSetCarry(RunCarry() || !RunReadBit(c, b)); break; } // ORL C,/bit
        case 0xB0: { const uint8_t b = I8051_ARG(); RunSetCarry(RunCarry() && !RunReadBit(c, b)); break; } // ANL C,/bit
        case 0xA2: { const uint8_t b = I8051_ARG(); RunSetCarry(RunReadBit(c, b)); break; }                // MOV C,bit
        case 0x92: case 0xB2: case 0xC2: case 0xD2: { // MOV bit,C  CPL bit  CLR bit  SETB bit
            const uint8_t b = I8051_ARG();
            S.ReadLatch = 1;
            const bool v = op == 0x92 ? RunCarry() : op == 0xB2 ? !RunReadBit(c, b) : op == 0xD2;
            RunWriteBit<W>(c, b, v);
            S.ReadLatch = 0;
            break;
        }
        case 0xB3: RunSetCarry(!RunCarry()); break; // CPL C
        case 0xC3: RunSetCarry(false); break;       // CLR C
        case 0xD3: RunSetCarry(true); break;        // SETB C

        // Moves
        case 0x74: RunSetAcc<W>(I8051_ARG()); break;
        case 0x75: { const uint8_t a = I8051_ARG(); const uint8_t v = I8051_ARG(); I8051_WR(a, v); break; }
        case 0x76: case 0x77: { const uint8_t v = I8051_ARG(); I8051_WR(I8051_R(op & 1), v); break; }
        case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F: I8051_R(op & 7) = I8051_ARG(); break;
        case 0x85: { const uint8_t src = I8051_ARG(); const uint8_t dst = I8051_ARG(); I8051_WR(dst, I8051_RD(src)); break; }
        case 0x86: case 0x87: { const uint8_t a = I8051_ARG(); I8051_WR(a, I8051_RD(I8051_R(op & 1))); break; }
        case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C: case 0x8D: case 0x8E: case 0x8F: {
            const uint8_t a = I8051_ARG();
            I8051_WR(a, I8051_R(op & 7));
            break;
        }
        case 0x90: { // MOV DPTR,#data16
            const uint8_t hi = I8051_ARG();
            const uint8_t lo = I8051_ARG();
            S.Sfr[SFR_DPH] = hi;
            S.Sfr[SFR_DPL] = lo;
            break;
        }
        case 0xA6: case 0xA7: { const uint8_t a = I8051_ARG(); const uint8_t v = I8051_RD(a); I8051_WR(I8051_R(op & 1), v); break; }
        case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xAC: case 0xAD: case 0xAE: case 0xAF: {
            const uint8_t a = I8051_ARG();
            const uint8_t v = I8051_RD(a);
            I8051_R(op & 7) = v;
            break;
        }
        case 0xE5: { const uint8_t a = I8051_ARG(); RunSetAcc<W>(I8051_RD(a)); break; }
        case 0xE6: case 0xE7: RunSetAcc<W>(I8051_RD(I8051_R(op & 1))); break;
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xED: case 0xEE: case 0xEF: RunSetAcc<W>(I8051_R(op & 7)); break;
        case 0xF5: { const uint8_t a = I8051_ARG(); I8051_WR(a, I8051_A); break; }
        case 0xF6: case 0xF7: I8051_WR(I8051_R(op & 1), I8051_A); break;
        case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: case 0xFE: case 0xFF: I8051_R(op & 7) = I8051_A; break;
        case 0xC0: { const uint8_t a = I8051_ARG(); RunPush<W>(c, I8051_RD(a)); break; }   // PUSH
        case 0xD0: { const uint8_t a = I8051_ARG(); I8051_WR(a, RunPull(c)); break; } // POP
        case 0xC5: { // XCH A,direct
            const uint8_t a = I8051_ARG();
            const uint8_t v = I8051_RD(a);
            I8051_WR(a, I8051_A);
            RunSetAcc<W>(v);
            break;
        }
        case 0xC6: case 0xC7: { // XCH A,@Ri
            const uint8_t a = I8051_R(op & 1);
            const uint8_t v = I8051_RD(a);
            I8051_WR(a, I8051_A);
            RunSetAcc<W>(v);
            break;
        }
        case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF: { // XCH A,Rn
            const uint8_t v = I8051_R(op & 7);
            I8051_R(op & 7) = I8051_A;
            RunSetAcc<W>(v);
            break;
        }
        case 0xD6: case 0xD7: { // XCHD A,@Ri
            const uint8_t a = I8051_R(op & 1);
            const uint8_t v = I8051_RD(a);
            const uint8_t acc = I8051_A;
            I8051_WR(a, static_cast<uint8_t>((v & 0xF0) | (acc & 0x0F)));
            RunSetAcc<W>(static_cast<uint8_t>((acc & 0xF0) | (v & 0x0F)));
            break;
        }

        // Code and external data. MOVC addresses wrap at 16 bits, as on the chip.
        case 0x83: RunSetAcc<W>(RunReadCode(c, static_cast<uint16_t>(RunPc(c) + I8051_A))); break;         // MOVC A,@A+PC
        case 0x93: RunSetAcc<W>(RunReadCode(c, static_cast<uint16_t>(RunDptr() + I8051_A))); break;  // MOVC A,@A+DPTR
        case 0xE0: RunSetAcc<W>(RunReadExternal(c, RunDptr())); break;                               // MOVX A,@DPTR
        case 0xF0: RunWriteExternal(c, RunDptr(), I8051_A); break;                                // MOVX @DPTR,A
        // MOVX with @Ri: P2's latch drives the high address byte, as on the chip.
        case 0xE2: case 0xE3: RunSetAcc<W>(RunReadExternal(c, PageAddress(op))); break;
        case 0xF2: case 0xF3: RunWriteExternal(c, PageAddress(op), I8051_A); break;
        default: break;
        }
}

// One instruction off the window's fast path, in the order the chip takes it: the opcode (from
// the window or through the board's callback), the timers' and the transmitter's step when it
// is due, then the instruction, with the parity bit kept as it goes. Answers the opcode.
[[gnu::noinline]] uint32_t RunStep(RunCore* core) {
    RunCore& c = *core;
    c.n = 0;
    if (!c.loose) S.Sfr[SFR_PSW] = RunPswWithParity();
    const bool w = RunOpenWindow(c);
    uint32_t op;
    if (w) {
        op = *reinterpret_cast<const uint8_t*>(c.ip);
    } else {
        S.PC = static_cast<uint16_t>(RunPc(c));
        op = I8051Memory.ReadOpcode(RunPc(c));
    }
    gRunAt = c.ip;
    if (c.devicesDue) {
        c.devicesDue = false;
        RunSpill(c);
        RunDevices();
        RunFill(c);
    }
    c.n = 1;
    RunOpcode<false>(c, op, w);
    c.ip += c.n;
    c.n = 0;
    RunCheckParity(c);
    return op;
}

// The next budget of a batch at the end of one, where the room stands after this one and the
// next one cannot reach it before its last instruction: answers whether it was taken up.
I8051_HOT inline bool RunNextBudget(RunCore& c) {
    if (c.more == c.pureEnd) return false;
    // The room less the budget and one more: negative where the budget would reach the room.
    const int budget = *c.more;
    const int spare = c.over + c.ev - 1 - budget;
    if (spare < 0) return false;
    ++c.more;
    c.over = spare + 2;
    c.ev = budget - 1;
    return true;
}

// One instruction on the window's fast path: the opcode at ip, the whole instruction in the
// window.
template <uint32_t Op> I8051_HOT inline void RunFast(RunCore& c) {
    c.n = 1;
    RunOpcode<true>(c, Op, true);
}

// Every opcode, as a list of its two hex digits.
#define I8051_ROW(X, h)                                                                                 \
    X(h, 0) X(h, 1) X(h, 2) X(h, 3) X(h, 4) X(h, 5) X(h, 6) X(h, 7) X(h, 8) X(h, 9) X(h, A) X(h, B)      \
        X(h, C) X(h, D) X(h, E) X(h, F)
#define I8051_EVERY_OPCODE(X)                                                                           \
    I8051_ROW(X, 0) I8051_ROW(X, 1) I8051_ROW(X, 2) I8051_ROW(X, 3) I8051_ROW(X, 4) I8051_ROW(X, 5)      \
        I8051_ROW(X, 6) I8051_ROW(X, 7) I8051_ROW(X, 8) I8051_ROW(X, 9) I8051_ROW(X, A) I8051_ROW(X, B)  \
            I8051_ROW(X, C) I8051_ROW(X, D) I8051_ROW(X, E) I8051_ROW(X, F)
#define I8051_LABEL(h, l) &&op##h##l,
// An opcode's instruction on the fast path, and what follows it: where its clocks run ev out, the
// next budget or an event; then the next instruction, from the window when it lies there whole.
#define I8051_FAST(h, l)                                                                                \
    op##h##l : RunFast<0x##h##l>(c);                                                                    \
    ++instructions;                                                                                     \
    c.ev -= I8051CycleTable[0x##h##l];                                                                  \
    if (c.ev < 0 && !RunNextBudget(c)) {                                                                \
        op = 0x##h##l;                                                                                  \
        goto event;                                                                                     \
    }                                                                                                   \
    c.lastClocks = I8051CycleTable[0x##h##l];                                                           \
    c.ip += c.n;                                                                                        \
    if (c.ip >= c.ipEnd) goto offWindow;                                                                \
    goto* kFast[*reinterpret_cast<const uint8_t*>(c.ip)];

// Runs the budget first and then each of the count budgets at more in turn, as that many calls
// of I8051_Execute would; answers the clocks the last one used.
int RunBudgets(int first, const uint16_t* more, int count) {
    static const void* const kFast[256] = {I8051_EVERY_OPCODE(I8051_LABEL)};
    uint64_t instructions = 0;
    uint32_t op;
    RunCore c;
    c.ip = S.PC;
    c.n = 0;
    c.regs = S.Ram + (S.Sfr[SFR_PSW] & (I8051_PSW_RS0 | I8051_PSW_RS1));
    c.base = c.ipStart = c.ipEnd = 0;
    gRunAt = c.ip;
    c.more = more;
    c.end = more + count;
    c.lastClocks = S.LastClocks / 12 * 12;
    c.left = first;
    c.ev = c.evStart = 0;
    c.room12Start = RunRoomClocks();
    c.check = true;
    c.pure = false;
    // The timers count the clocks of the previous instruction before the first one runs: within
    // their room they are owed them, else they take their step.
    int firstRoom = c.room12Start - static_cast<int>(c.lastClocks);
    c.devicesDue = firstRoom <= 0;
    if (c.devicesDue) firstRoom += static_cast<int>(c.lastClocks);
    c.over = firstRoom;
    RunArm(c);
    RunCheckParity(c);

next:
    if (c.ip < c.ipEnd) goto* kFast[*reinterpret_cast<const uint8_t*>(c.ip)];
offWindow:
    // Off the window: it opens again where the code is mapped, else the instruction runs through
    // the callbacks; a step of the timers waits for the next opcode.
    c.n = 0;
    if (!c.devicesDue && !c.loose && RunOpenWindow(c)) goto next;
    {
        RunCore step = c;
        op = RunStep(&step);
        c = step;
    }
    ++instructions;
    c.ev -= I8051CycleTable[op];
    if (c.ev >= 0 || RunNextBudget(c)) {
        c.lastClocks = I8051CycleTable[op];
        goto next;
    }
    goto event;

    I8051_EVERY_OPCODE(I8051_FAST)

event: {
    // ip past the instruction, and the address of its opcode in gRunAt where it did not jump.
    if (c.n != 0) {
        gRunAt = c.ip;
        c.ip += c.n;
        c.n = 0;
    }
    const uint32_t clocks = I8051CycleTable[op];
    c.lastClocks = clocks;

    // An event: the budget, the room and the interrupt check as they stood before this
    // instruction's clocks.
    c.ev += static_cast<int>(clocks);
    RunSettle(c);
    c.pure = false;
    c.pureEnd = c.more;
    if (c.check) {
        const bool requested =
            ((S.Sfr[SFR_TCON] & kRequestFlags) | (S.Sfr[SFR_SCON] & (I8051_SCON_RI | I8051_SCON_TI))) &&
            (S.Sfr[SFR_IE] & 0x80);
        if (requested && !S.HoldOff) {
            RunSpillAt(c, gRunAt);
            c.left -= I8051_CheckInterrupts();
            c.ip = c.base + S.PC;
            if (c.ip < c.ipStart) c.ipEnd = 0;
            RunFill(c, false);
        }
        S.HoldOff = 0;
        // Nothing but a request left standing, or an event that sets check again, can lead to
        // an interrupt.
        c.check = ((S.Sfr[SFR_TCON] & kRequestFlags) | (S.Sfr[SFR_SCON] & (I8051_SCON_RI | I8051_SCON_TI))) &&
                  (S.Sfr[SFR_IE] & 0x80);
    }
    c.left -= static_cast<int>(clocks);
    if (c.left <= 0) {
        if (c.more == c.end) goto done;
        c.left = *c.more++;
    }
    // The timers count this instruction's clocks before the next one runs.
    int room = c.over + c.ev - static_cast<int>(clocks);
    if (room <= 0) {
        room += static_cast<int>(clocks);
        c.devicesDue = true;
        c.ipEnd = 0;
    }
    c.over = room - c.ev;
    RunArm(c);
    goto next;
}

done:
    RunSpillAt(c, gRunAt);
    EmuCpu_Instructions += instructions;
    I8051Memory.CycleBudget = c.left;
    return (count ? c.end[-1] : first) - c.left;
}

#undef I8051_FAST
#undef I8051_LABEL
#undef I8051_EVERY_OPCODE
#undef I8051_ROW

} // namespace

int I8051_Execute(int budget) {
    return RunBudgets(budget, nullptr, 0);
}

int I8051_ExecuteEach(const uint16_t* budgets, int count) {
    return count > 0 ? RunBudgets(budgets[0], budgets + 1, count - 1) : 0;
}
// clang-format on

#undef I8051_HOT
#undef I8051_ARG
#undef I8051_R
#undef I8051_A
#undef I8051_RD
#undef I8051_WR
#undef I8051_REL

uint32_t I8051_GetReg(int index) {
    switch (index) {
    case 0:
        return S.PC;
    case 1:
        return S.Sfr[SFR_SP];
    case 2:
        return S.Sfr[SFR_PSW];
    case 3:
        return S.Sfr[SFR_ACC];
    case 4:
        return 0;
    case 5:
        return S.Sfr[SFR_DPH];
    case 6:
        return S.Sfr[SFR_DPL];
    case 7:
        return S.Sfr[SFR_IE];
    case 16:
        return (S.Sfr[SFR_PSW] >> 3) & 3;
    case 17:
        return S.PPC;
    case 255:
        return S.Sfr[SFR_B];
    default:
        if (index >= 8 && index <= 15) return Reg(index - 8);
        return 0;
    }
}

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p, bool swapped) {
    return swapped ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p, bool swapped) {
    if (swapped) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

void I8051_SaveState(uint8_t* out) {
    std::memset(out, 0, I8051_STATE_SIZE + I8051_TX_STATE_SIZE);
    Put16(out + 0, S.PPC);
    Put16(out + 2, S.PC);
    Put16(out + 4, S.CpuType);
    out[6] = S.ServiceVector;
    out[7] = S.ServicePriority;
    out[8] = S.ReadLatch;
    Put32(out + 12, S.LastClocks);
    Put32(out + 16, S.Int0Line);
    Put32(out + 20, S.Int1Line);
    out[24] = S.ChosenVector;
    Put32(out + 28, S.ChosenPriority);
    Put32(out + 32, S.HoldOff);
    std::memcpy(out + 36, S.Sfr, SFR_COUNT);
    std::memcpy(out + 57, S.Ram, sizeof S.Ram);
    // 313-315 padding and the six callback slots at 316-339 stay zero.
    uint8_t* tx = out + I8051_STATE_SIZE;
    tx[0] = I8051Tx.TimerBaud;
    tx[1] = I8051Tx.Busy;
    tx[2] = I8051Tx.Byte;
    tx[3] = I8051Tx.BitTimes;
    tx[4] = I8051Tx.Remainder;
}

int I8051_LoadState(const uint8_t** cursor, const uint8_t* end, bool byteSwapped) {
    const uint8_t* p = *cursor;
    const int size = I8051_STATE_SIZE + I8051_TX_STATE_SIZE;
    if (end - p < size) {
        DebugLog("8051 state image is short: %d bytes, %d needed", static_cast<int>(end - p), size);
        return 0;
    }
    const uint16_t cpuType = Get16(p + 4, byteSwapped);
    if (cpuType != I8051_CPU_TYPE) {
        DebugLog("8051 state image refused: CPU type %d", static_cast<int>(cpuType));
        return 0;
    }
    S.PPC = Get16(p + 0, byteSwapped);
    S.PC = Get16(p + 2, byteSwapped);
    S.CpuType = cpuType;
    S.ServiceVector = p[6];
    S.ServicePriority = p[7];
    S.ReadLatch = p[8];
    S.LastClocks = Get32(p + 12, byteSwapped);
    S.Int0Line = Get32(p + 16, byteSwapped);
    S.Int1Line = Get32(p + 20, byteSwapped);
    S.ChosenVector = p[24];
    S.ChosenPriority = Get32(p + 28, byteSwapped);
    S.HoldOff = Get32(p + 32, byteSwapped);
    std::memcpy(S.Sfr, p + 36, SFR_COUNT);
    std::memcpy(S.Ram, p + 57, sizeof S.Ram);
    const uint8_t* tx = p + I8051_STATE_SIZE;
    I8051Tx.TimerBaud = tx[0];
    I8051Tx.Busy = tx[1];
    I8051Tx.Byte = tx[2];
    I8051Tx.BitTimes = tx[3];
    I8051Tx.Remainder = tx[4];
    *cursor = p + size;
    return 1;
}
