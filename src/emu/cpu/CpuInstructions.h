#pragma once

// A running count of the instructions every CPU core has executed, for the benchmarks that
// report host instructions per emulated instruction and the tests that hold a program to its
// machine's clock. Each core adds one per instruction it runs (interrupt entries are not
// counted); the program itself never reads it. Emulation runs on one thread.

#include <cstdint>

inline uint64_t EmuCpu_Instructions = 0;
