#pragma once

// The condition-code tables the 6800 and 6809 cores share: both keep N, Z, V and C in bits 3, 2,
// 1 and 0 of their condition codes, and number their branch conditions alike.

#include <cstdint>

// By a byte result: its N and Z, and the N, Z and V of an increment and a decrement that gave it.
// arith: N Z V C of an 8-bit addition or subtraction, indexed by its 9-bit result with the carry
// (or borrow) into bit 7 above it (CcFlags_ArithIndex): V is that carry xor the one out of bit 7,
// C the one out.
struct CcFlagTables {
    uint8_t nz[256];
    uint8_t inc[256];
    uint8_t dec[256];
    uint8_t arith[1024];
};

constexpr CcFlagTables CcFlags_Make() {
    constexpr uint8_t V = 0x02, Z = 0x04, N = 0x08;
    CcFlagTables t{};
    for (int r = 0; r < 256; r++) {
        t.nz[r] = static_cast<uint8_t>((r == 0 ? Z : 0) | ((r & 0x80) ? N : 0));
        t.inc[r] = static_cast<uint8_t>(t.nz[r] | (r == 0x80 ? V : 0));
        t.dec[r] = static_cast<uint8_t>(t.nz[r] | (r == 0x7F ? V : 0));
    }
    for (uint32_t i = 0; i < 1024; i++) {
        const uint32_t r = i & 0x1FF, out = r >> 8, in7 = i >> 9;
        t.arith[i] = static_cast<uint8_t>(t.nz[r & 0xFF] | out | ((in7 ^ out) << 1));
    }
    return t;
}

inline constexpr CcFlagTables kCcFlags = CcFlags_Make();

// The index into kCcFlags.arith of the 9-bit result r of an addition or subtraction whose carries
// (or borrows) into each bit are carries: the operands xor the result, bit 7 of it going above r.
constexpr uint32_t CcFlags_ArithIndex(uint32_t r, uint32_t carries) {
    return r | ((carries & 0x80) << 2);
}

// Bit i of entry (op & 15) tells whether the branch of opcode op is taken for the condition codes
// whose N, Z, V and C bits give i. The conditions come in pairs, the odd one the opposite of the
// even one: BRA BRN, BHI BLS, BCC BCS, BNE BEQ, BVC BVS, BPL BMI, BGE BLT, BGT BLE (the 6800 has
// no BRN: its opcode 0x21 is no branch).
struct CcBranchTable {
    uint16_t taken[16];
};

constexpr CcBranchTable CcBranches_Make() {
    CcBranchTable t{};
    for (int cond = 0; cond < 16; cond++) {
        for (int i = 0; i < 16; i++) {
            const bool C = i & 1, V = i & 2, Z = i & 4, N = i & 8;
            const bool even[8] = {true, !C && !Z, !C, !Z, !V, !N, N == V, !Z && N == V};
            if (even[cond >> 1] != static_cast<bool>(cond & 1))
                t.taken[cond] |= static_cast<uint16_t>(1u << i);
        }
    }
    return t;
}

inline constexpr CcBranchTable kCcBranches = CcBranches_Make();
