#pragma once

#include "host/DebugOutput.h"

#include <cstdint>
#include <cstdio>

// The engine's diagnostics: the log file, the debugger trace, small printers to standard output
// and to an open stream, parse-error reports and the assertion handler with its break screen.

// Writes one log line: the text and "\r\n" to the log stream, or the text alone to the debugger
// output while no log is open. Returns 0.
int DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Always to the debugger output, never to the log file. Returns 1.
int DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A reason something failed: one line, to the log file when one is open, else to the debugger
// output as DebugTrace writes it. Returns 1.
int DebugTraceReason(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Holds the log, the debugger output of the log's writers and the program's trace (nested: each
// Log_Hold(1) is undone by one Log_Hold(0)): what is written meanwhile goes nowhere. A table the
// check loads says nothing of its own: the check's answer says what failed.
void Log_Hold(int held);
// The program's trace (a screen opened, a button's callback missing, a picture that would not
// decode): texts for a developer, written as given. They go to standard output unless a sink takes
// them; the program sends them to its log, so that a player's terminal stays quiet.
void Log_SetTraceSink(DebugOutputSink sink, void* user);
// Formats into 4096 bytes and writes the text to the trace. Returns 0.
int TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 255 bytes and writes the text and "\n" to the trace. Returns 0.
int DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 255 bytes and writes the text to the stream (standard output: to the trace).
// Returns 1.
int FilePrintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes "<path>, line #<n>" for a position inside the current text file, then the message, to
// the trace. Returns 0.
int ReportParseError(const char* position, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The log stream. OpenLogFile opens the path for writing, truncating it, and makes it the log
// (a log already open is closed first); 0 when it cannot be opened.
int OpenLogFile(const char* path);
int CloseLogFile();
FILE* GetLogStream();
// Makes the stream the log; null forgets the log altogether, as if none had been opened.
void SetLogStream(FILE* stream);
// For a signal handler: writes the text and "\r\n" to the open log with plain write calls, with
// no formatting, lock or memory of its own. 1 when written, 0 when no log is open (or the log has
// no descriptor) or the write failed.
int DebugLog_SignalSafe(const char* text);
// 1 once OpenLogFile has opened a log in this process, even when it has been closed since.
int Log_WasOpened();

// The assertion handler: logs the message with its file and line and shows the break screen,
// unless assertions are switched off for the site (its own switch, or the site-less switch when
// siteSwitch is null) or altogether. Returns 0.
int AssertFailed(const char* file, int line, int* siteSwitch, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Choices of the break screen.
enum : int {
    kAssertContinue = 1,
    kAssertDisableThis = 2,
    kAssertDisableAll = 3,
};

// The modal break screen; returns 1 (continue), 2 (disable this) or 3 (disable all).
int ShowAssertScreen(const char* message, const char* file, int line);

// One text of the break screen page, at its place on screen 1.
struct AssertScreenText {
    float x;
    float y;
    const char* text;
};

// A page of the break screen as drawn in one frame: a quad over the whole screen in (128, 0, 0)
// and the texts in white.
struct AssertScreenPage {
    uint8_t red, green, blue;
    int textCount;
    AssertScreenText texts[9];
};

// What the break screen needs of the renderer, the input and the frame timing. Until they are
// installed the screen cannot select its text style and answers 1 at once without showing
// anything, so a failed assertion never stops a headless run.
struct AssertScreenHooks {
    int (*selectDebugStyle)(); // nonzero when the debug text style could be selected
    float (*lineHeight)();     // line height of that style
    int (*screenLayout)(float* screenWidth, float* bottomTextLine);
    int (*overlayPaused)(); // nonzero while the store overlay has paused the game
    void (*raisePauseRequest)();
    int (*inputPoll)();
    float (*frameTimeMs)();                         // time of the last frame in milliseconds
    int (*keyboardUsable)();                        // 0 while keys of an inactive window are to be ignored
    int (*keyDown)(int virtualKey);                 // asynchronous key state
    uint32_t (*padPressed)();                       // pressed-button mask of the merged input state
    void (*drawPage)(const AssertScreenPage& page); // one frame: begin, draw, end and present
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Log_SetAssertScreenHooks(const AssertScreenHooks* hooks);

// The assertion switches (process-wide; tests reset them).
struct AssertSwitches {
    int allDisabled;
    int siteLessDisabled;
};
AssertSwitches* Log_GetAssertSwitches();
