#pragma once

// The 6809 core's memory access: a mapped page of the context's page table is read or written
// directly, any other address through the board's callbacks. A 16-bit access takes the page only
// when both its bytes lie in it, else the 16-bit callback, as before the table existed. Used by
// the core's own files only: the instruction loop wraps the callbacks of the Try forms with
// handing its registers to the context and back (M6809Execute.cpp), the context's own operations
// call them as they are.

#include "emu/cpu/CpuInline.h"
#include "emu/cpu/M6809.h"

// Inlined into the instruction loop in optimised builds without sanitizers (see CpuInline.h).
#define M6809_BUS PB_CPU_HOT inline

// The access through the page table; false, nothing done, when it needs the callback.
M6809_BUS bool M6809Bus_TryRead8(const M6809Context* c, uint16_t a, uint8_t* v) {
    const uint8_t* p = c->Pages.Read[uint32_t{a} >> 8];
    if (p == nullptr) [[unlikely]]
        return false;
    *v = p[a & 0xFF];
    return true;
}

// High byte at the address.
M6809_BUS bool M6809Bus_TryRead16(const M6809Context* c, uint16_t a, uint16_t* v) {
    const uint8_t* p = c->Pages.Read[uint32_t{a} >> 8];
    const unsigned i = a & 0xFF;
    if (p == nullptr || i == 0xFF) [[unlikely]]
        return false;
    *v = static_cast<uint16_t>((p[i] << 8) | p[i + 1]);
    return true;
}

M6809_BUS bool M6809Bus_TryWrite8(const M6809Context* c, uint16_t a, uint8_t v) {
    uint8_t* p = c->Pages.Write[uint32_t{a} >> 8];
    if (p == nullptr) [[unlikely]]
        return false;
    p[a & 0xFF] = v;
    return true;
}

M6809_BUS bool M6809Bus_TryWrite16(const M6809Context* c, uint16_t a, uint16_t v) {
    uint8_t* p = c->Pages.Write[uint32_t{a} >> 8];
    const unsigned i = a & 0xFF;
    if (p == nullptr || i == 0xFF) [[unlikely]]
        return false;
    p[i] = static_cast<uint8_t>(v >> 8);
    p[i + 1] = static_cast<uint8_t>(v);
    return true;
}

M6809_BUS uint8_t M6809Bus_Read8(M6809Context* c, uint16_t a) {
    uint8_t v;
    return M6809Bus_TryRead8(c, a, &v) ? v : c->Read8(a);
}

M6809_BUS void M6809Bus_Write8(M6809Context* c, uint16_t a, uint8_t v) {
    if (!M6809Bus_TryWrite8(c, a, v)) c->Write8(a, v);
}

#undef M6809_BUS
