#pragma once

// The check the page-table tests of the boards share: a CPU's table against its board's handlers.

#include "emu/core/EmuPages.h"

#include <gtest/gtest.h>

#include <cstdint>

// Every byte of a mapped page reads as the handler reads it, and a byte written through a mapped
// write page (other than the discard page) is what the handler reads back. Answers the pages
// mapped for reading. Cpu: any context with a 16-bit page table (Pages).
template <typename Cpu> int ExpectPagesMatchHandlers(const Cpu& cpu, uint8_t (*read)(uint16_t)) {
    int mapped = 0;
    for (uint32_t page = 0; page < 256; ++page) {
        const uint8_t* r = cpu.Pages.Read[page];
        if (r != nullptr) {
            ++mapped;
            for (uint32_t i = 0; i < 256; ++i)
                EXPECT_EQ(r[i], read(static_cast<uint16_t>(page * 256 + i)))
                    << std::hex << "read of 0x" << page * 256 + i;
        }
        uint8_t* w = cpu.Pages.Write[page];
        if (w == nullptr || w == EmuPageMap::Discard) continue;
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t old = w[i];
            w[i] = static_cast<uint8_t>(old ^ 0x5A);
            const uint8_t back = read(static_cast<uint16_t>(page * 256 + i));
            w[i] = old;
            EXPECT_EQ(back, old ^ 0x5A) << std::hex << "write to 0x" << page * 256 + i;
        }
    }
    return mapped;
}
