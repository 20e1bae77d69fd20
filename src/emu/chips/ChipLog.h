#pragma once

// The chip log: one time-stamped line on the standard error stream for chip models that report
// misuse by the emulated program (a port read in the wrong direction, a missing callback, a bad
// register address).

// Writes "hh:mm:ss " (local time) and then the formatted message to the standard error stream.
// The caller ends the message with "\n". Returns 1.
int ChipLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
