#pragma once

#include <cstdint>

// The chip log: one time-stamped line on the standard error stream for chip models that report
// misuse by the emulated program (a port read in the wrong direction, a missing callback, a bad
// register address).

// Writes "hh:mm:ss " (local time) and then the formatted message to the standard error stream,
// once per message (its format) and key (the chip, its register) with a count (Log_Counted). The
// caller ends the message with "\n". Returns 1.
int ChipLog(uint32_t key, const char* format, ...) __attribute__((format(printf, 2, 3)));
