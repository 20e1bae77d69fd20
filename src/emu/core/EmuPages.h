#pragma once

// Page tables: a CPU core's direct view of the plain memory of its address space. The address
// space is cut into pages; each page has a read entry and a write entry, each either the memory
// that the page's bytes lie in or null. A core reads and writes a page with an entry straight
// from and to that memory, and calls its board's callback only for a page without one: the pages
// that map devices, registers or anything whose access has an effect beyond the byte. A banked
// window switches by changing its entries (EmuPages_MapRead again), never by copying memory.
//
// The board owns the contents: it maps its RAM and ROM at init, and again wherever it changes
// what a page shows (a bank switch, a display window) and after every load of a state image
// (a loaded CPU context comes with an empty table). A mapped page must give what the board's
// callback would give for the same access; a table left empty sends every access through the
// callbacks, exactly as before the table existed, so tests that log the callbacks keep working.
//
// A ROM page is mapped for reading only; its writes go either to the callback (when a write to
// ROM has an effect) or to the discard page (EmuPages_DiscardWrites), which swallows them.
// An access of more than one byte that crosses a page boundary takes the callback unless both
// pages are mapped; the cores check that themselves.

#include <cstdint>

template <unsigned AddressBits, unsigned PageBits> struct EmuPageTable {
    static constexpr unsigned kPageBits = PageBits;
    static constexpr uint32_t kPageSize = 1u << PageBits;
    static constexpr uint32_t kPageMask = kPageSize - 1;
    static constexpr uint32_t kPages = 1u << (AddressBits - PageBits);
    static constexpr uint32_t kAddressMask = (1u << AddressBits) - 1;

    const uint8_t* Read[kPages];  // the memory of each page for reads, or null: the read callback
    uint8_t* Write[kPages];       // the memory of each page for writes, or null: the write callback

    // The written bytes of pages that drop their writes; never read.
    static inline uint8_t Discard[kPageSize];

    // The byte at address through the table; false when the page has no read entry.
    bool TryRead(uint32_t address, uint8_t* out) const {
        const uint8_t* p = Read[(address & kAddressMask) >> PageBits];
        if (p == nullptr) return false;
        *out = p[address & kPageMask];
        return true;
    }
};

// The 64 KiB space of the 8-bit CPUs in 256 pages of 256 bytes.
using EmuPageMap = EmuPageTable<16, 8>;

// Every page back to its callbacks.
template <unsigned A, unsigned P> void EmuPages_Clear(EmuPageTable<A, P>* t) {
    for (uint32_t i = 0; i < t->kPages; ++i) {
        t->Read[i] = nullptr;
        t->Write[i] = nullptr;
    }
}

// The pages of [first, first + size) read from memory (memory[0] is the byte at first); null
// memory sends them back to the read callback. first and size are multiples of the page size.
template <unsigned A, unsigned P>
void EmuPages_MapRead(EmuPageTable<A, P>* t, uint32_t first, uint32_t size, const uint8_t* memory) {
    for (uint32_t off = 0; off < size; off += t->kPageSize)
        t->Read[((first + off) & t->kAddressMask) >> P] = memory ? memory + off : nullptr;
}

// The pages of [first, first + size) write to memory; null sends them back to the write callback.
template <unsigned A, unsigned P>
void EmuPages_MapWrite(EmuPageTable<A, P>* t, uint32_t first, uint32_t size, uint8_t* memory) {
    for (uint32_t off = 0; off < size; off += t->kPageSize)
        t->Write[((first + off) & t->kAddressMask) >> P] = memory ? memory + off : nullptr;
}

// RAM: the pages read and write memory.
template <unsigned A, unsigned P>
void EmuPages_MapRam(EmuPageTable<A, P>* t, uint32_t first, uint32_t size, uint8_t* memory) {
    EmuPages_MapRead(t, first, size, memory);
    EmuPages_MapWrite(t, first, size, memory);
}

// The writes of the pages of [first, first + size) are dropped without a callback.
template <unsigned A, unsigned P> void EmuPages_DiscardWrites(EmuPageTable<A, P>* t, uint32_t first, uint32_t size) {
    for (uint32_t off = 0; off < size; off += t->kPageSize)
        t->Write[((first + off) & t->kAddressMask) >> P] = EmuPageTable<A, P>::Discard;
}

// The pages of [first, first + size) back to the callbacks, for reads and writes.
template <unsigned A, unsigned P> void EmuPages_Unmap(EmuPageTable<A, P>* t, uint32_t first, uint32_t size) {
    EmuPages_MapRead(t, first, size, nullptr);
    EmuPages_MapWrite(t, first, size, nullptr);
}
