// The 6809 context: register places, interrupt entries, stack and transfer operations and the
// state image. The instruction set is in M6809Execute.cpp.

#include "emu/cpu/M6809.h"

#include "emu/cpu/M6809Bus.h"

#include <cstring>

namespace {

// Place of each TFR/EXG register code: D X Y U S PC, two spare codes, A B CCR DP, four more
// spare codes.
constexpr uint8_t kTransferPlaces[16] = {
    M6809_PLACE_D,     M6809_PLACE_X,     M6809_PLACE_Y,     M6809_PLACE_U,
    M6809_PLACE_S,     M6809_PLACE_PC,    M6809_PLACE_SPARE, M6809_PLACE_SPARE,
    M6809_PLACE_A,     M6809_PLACE_B,     M6809_PLACE_CCR,   M6809_PLACE_DP,
    M6809_PLACE_SPARE, M6809_PLACE_SPARE, M6809_PLACE_SPARE, M6809_PLACE_SPARE,
};

constexpr uint8_t kIndexPlaces[4] = {M6809_PLACE_X, M6809_PLACE_Y, M6809_PLACE_U, M6809_PLACE_S};

// Pushes lower the stack pointer and then write; pulls read and then raise it. A 16-bit register
// goes low byte first, so it lies high byte first in memory. The stack pointer is S or U.
inline void PushByte(M6809Context* c, uint16_t& sp, uint8_t v) {
    sp = static_cast<uint16_t>(sp - 1);
    M6809Bus_Write8(c, sp, v);
}

inline void Push16(M6809Context* c, uint16_t& sp, uint16_t v) {
    PushByte(c, sp, static_cast<uint8_t>(v));
    PushByte(c, sp, static_cast<uint8_t>(v >> 8));
}

inline uint8_t PullByte(M6809Context* c, uint16_t& sp) {
    const uint16_t p = sp;
    const uint8_t v = M6809Bus_Read8(c, p);
    sp = static_cast<uint16_t>(p + 1);
    return v;
}

inline uint16_t Pull16(M6809Context* c, uint16_t& sp) {
    const uint16_t hi = PullByte(c, sp);
    return static_cast<uint16_t>((hi << 8) | PullByte(c, sp));
}

inline uint16_t ReadVector(M6809Context* c, uint16_t address) {
    const uint16_t hi = M6809Bus_Read8(c, address);
    return static_cast<uint16_t>((hi << 8) | M6809Bus_Read8(c, static_cast<uint16_t>(address + 1)));
}

// The postbyte bits from 7 down to 0: PC, the other stack pointer, Y, X, DP, B, A, CCR.
void PushRegisters(M6809Context* c, uint16_t& sp, uint16_t& other, uint8_t postbyte) {
    if (postbyte & 0x80) Push16(c, sp, c->PC());
    if (postbyte & 0x40) Push16(c, sp, other);
    if (postbyte & 0x20) Push16(c, sp, c->Y());
    if (postbyte & 0x10) Push16(c, sp, c->X());
    if (postbyte & 0x08) PushByte(c, sp, c->DP());
    if (postbyte & 0x04) PushByte(c, sp, c->B());
    if (postbyte & 0x02) PushByte(c, sp, c->A());
    if (postbyte & 0x01) PushByte(c, sp, c->CCR());
}

void PullRegisters(M6809Context* c, uint16_t& sp, uint16_t& other, uint8_t postbyte) {
    if (postbyte & 0x01) c->SetCCR(PullByte(c, sp));
    if (postbyte & 0x02) c->SetA(PullByte(c, sp));
    if (postbyte & 0x04) c->SetB(PullByte(c, sp));
    if (postbyte & 0x08) c->SetDP(PullByte(c, sp));
    if (postbyte & 0x10) c->SetX(Pull16(c, sp));
    if (postbyte & 0x20) c->SetY(Pull16(c, sp));
    if (postbyte & 0x40) other = Pull16(c, sp);
    if (postbyte & 0x80) c->SetPC(Pull16(c, sp));
}

// Register codes 0 to 5 are 16-bit, the others 8-bit; the first code of the postbyte decides.
inline bool Wide(uint8_t postbyte) {
    return (postbyte >> 4) <= 5;
}

constexpr int kSwap16[] = {0, 2, 6, 8, 10, 12, 14, 16, 20};

} // namespace

void M6809_Init(M6809Context* ctx) {
    std::memcpy(ctx->IndexRegs, kIndexPlaces, sizeof(kIndexPlaces));
    std::memcpy(ctx->TransferRegs, kTransferPlaces, sizeof(kTransferPlaces));
}

void M6809_Irq(M6809Context* c) {
    if (c->CCR() & M6809_CC_I) {
        c->SetIrqPending(1);
        return;
    }
    c->SetCCR(c->CCR() | M6809_CC_E);
    PushRegisters(c, c->R.Index[3], c->R.Index[2], 0xFF);
    c->SetCCR(c->CCR() | M6809_CC_I);
    c->SetPC(ReadVector(c, M6809_VECTOR_IRQ));
    c->SetIrqPending(0);
}

void M6809_Firq(M6809Context* c) {
    if (c->CCR() & M6809_CC_F) return;
    c->SetCCR(c->CCR() & ~M6809_CC_E);
    PushRegisters(c, c->R.Index[3], c->R.Index[2], 0x81);
    c->SetCCR(c->CCR() | M6809_CC_F | M6809_CC_I);
    c->SetPC(ReadVector(c, M6809_VECTOR_FIRQ));
}

void M6809_PushS(M6809Context* c, uint8_t postbyte) {
    PushRegisters(c, c->R.Index[3], c->R.Index[2], postbyte);
}
void M6809_PullS(M6809Context* c, uint8_t postbyte) {
    PullRegisters(c, c->R.Index[3], c->R.Index[2], postbyte);
}
void M6809_PushU(M6809Context* c, uint8_t postbyte) {
    PushRegisters(c, c->R.Index[2], c->R.Index[3], postbyte);
}
void M6809_PullU(M6809Context* c, uint8_t postbyte) {
    PullRegisters(c, c->R.Index[2], c->R.Index[3], postbyte);
}

void M6809_Tfr(M6809Context* c, uint8_t postbyte) {
    int p1 = c->TransferRegs[postbyte >> 4];
    int p2 = c->TransferRegs[postbyte & 0x0F];
    if (Wide(postbyte))
        c->Set16(p2, c->Get16(p1));
    else
        c->Set8(p2, c->Get8(p1));
}

// Both values are read before either is written; where the places overlap the write at the
// first register's place, done last, wins.
void M6809_Exg(M6809Context* c, uint8_t postbyte) {
    int p1 = c->TransferRegs[postbyte >> 4];
    int p2 = c->TransferRegs[postbyte & 0x0F];
    if (Wide(postbyte)) {
        uint16_t v1 = c->Get16(p1), v2 = c->Get16(p2);
        c->Set16(p2, v1);
        c->Set16(p1, v2);
    } else {
        uint8_t v1 = c->Get8(p1), v2 = c->Get8(p2);
        c->Set8(p2, v1);
        c->Set8(p1, v2);
    }
}

void M6809_SwapState(uint8_t* image) {
    for (int offset : kSwap16) {
        uint8_t t = image[offset];
        image[offset] = image[offset + 1];
        image[offset + 1] = t;
    }
    uint8_t t = image[24];
    image[24] = image[27];
    image[27] = t;
    t = image[25];
    image[25] = image[26];
    image[26] = t;
}

void M6809_SaveState(const M6809Context* ctx, uint8_t* out, bool byteSwapped) {
    std::memset(out, 0, M6809_STATE_SIZE);
    // The register area already holds its 16-bit fields low byte first, as the image does.
    std::memcpy(out, ctx->Regs, M6809_REGISTER_AREA_SIZE);
    for (int i = 0; i < 4; i++) out[24 + i] = static_cast<uint8_t>(ctx->CycleCount >> (8 * i));
    if (byteSwapped) M6809_SwapState(out);
}

int M6809_LoadState(const uint8_t** cursor, const uint8_t* end, M6809Context* ctx, bool byteSwapped) {
    const uint8_t* p = *cursor;
    if (end < p || end - p < M6809_STATE_SIZE) return 0;
    uint8_t image[M6809_STATE_SIZE];
    std::memcpy(image, p, M6809_STATE_SIZE);
    if (byteSwapped) M6809_SwapState(image);
    std::memcpy(ctx->Regs, image, M6809_REGISTER_AREA_SIZE);
    ctx->CycleCount = uint32_t{image[24]} | (uint32_t{image[25]} << 8) | (uint32_t{image[26]} << 16) |
                      (uint32_t{image[27]} << 24);
    M6809_Init(ctx);
    *cursor = p + M6809_STATE_SIZE;
    return 1;
}
