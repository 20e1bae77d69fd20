#pragma once

// The log's bounds (the mechanism is Log.cpp's): every line reaches the log through one way that
// folds repeats, counts what an emulated machine repeats, and stops at a cap.
//
// A line the same as the one before it is not written again: the count of its repeats follows as
// "... N times more" once another line comes or the log closes. The log holds at most
// kLogCapBytes: the line that would pass the bound is replaced by kLogFullLine and nothing more is
// written, but for the lines of the program's end (Log_SetEndTest), which still find room within
// the bound.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

constexpr unsigned kLogCapBytes = 512 * 1024;
constexpr const char kLogFullLine[] =
    "The log has reached its cap of 512 KiB: nothing more is written to it but the program's end";
// Of the cap, the room the end's lines keep, and what the ordinary lines fill (the line that says
// the log is full comes after them).
constexpr unsigned kLogEndRoomBytes = 4096;
constexpr unsigned kLogOrdinaryBytes = kLogCapBytes - kLogEndRoomBytes - (sizeof kLogFullLine - 1 + 2);

// Writes the text as one line of the log, its line ends dropped, as DebugLog writes one. 0 when no
// log is open (nothing written), else 1 (also while the log is held).
int Log_Line(const char* text);
// The program's sink for its trace and its debugger output: a line of the log while one is open,
// else the text to the standard error.
void Log_ToLogSink(const char* text, void* user);
// Asked once the log is full: nonzero while the program ends, whose lines (its cause, what it
// saved) the log still takes. Null: never.
void Log_SetEndTest(int (*ending)());

// The lines an emulated machine's program can repeat without end: a stray access (a read or a
// write where nothing answers, a write to its ROM, a register a chip does not have), a sound
// command, a line it toggles. Of each kind (the format, a string literal: its address is the kind)
// and key (the address, the register, the command) the first is written as FilePrintf writes it
// to the stream (standard output: the trace; standard error; null: the debugger output, as
// DebugTrace writes); the later ones are counted. Log_CountedFlush writes each count ("<the first
// line> ... N times more") where its first line went and starts afresh: the machine's start and
// stop call it, and so do the program's end and CloseLogFile. Beyond kLogCountedKeys kinds and keys
// a machine's lines are only counted, all together ("... N more lines at other addresses, past the
// first 256 written"). While the log is held nothing is written or counted. 1 when the line was
// written, else 0. On the main thread, where the emulation runs.
constexpr int kLogCountedKeys = 256;
int Log_Counted(FILE* stream, uint32_t key, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with a text written before the line that is no part of its kind (a time).
int Log_CountedV(FILE* stream, uint32_t key, const char* prefix, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
void Log_CountedFlush();
