/*
 * Carries diagnostic text to three outlets: a log file, a trace (standard output or an installed
 * sink) and the host's debugger output. Log lines pass through WriteLine, which folds repeats
 * under one mutex and leaves the size cap to PutLine. A separate table counts lines that recur
 * with the same format and key, and a flush writes those counts before the log closes. Failed
 * assertions are logged, then shown on a screen that is drawn and answered through replaceable
 * hooks. While Log_Hold's count is above zero, the trace and DebugLog drop their text.
 */
#include "engine/Log.h"

#include "engine/FileIO.h"
#include "engine/LogBounds.h"
#include "engine/Str.h"
#include "host/DebugOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

FILE* gLogStream = nullptr;
int gLogFd = -1;         // the log stream's descriptor, for DebugLog_SignalSafe
bool gLogOpened = false; // a log was opened in this process (it may be closed since)
AssertSwitches gSwitches = {0, 0};

constexpr int kVkEscape = 0x1B;
constexpr int kVkA = 'A';
constexpr int kVkB = 'B';
constexpr int kVkY = 'Y';
constexpr uint32_t kPadContinue = 0x4;
constexpr uint32_t kPadDisableThis = 0x2;
constexpr uint32_t kPadDisableAll = 0x200;
// Compared with the sum of the frame times. At the default 16 ms, 31 passes make 496 and the 32nd
// makes 512, so answers count from the 32nd pass on.
constexpr float kChoiceDelayMs = 500.0f;

// With this default, ShowAssertScreen returns kAssertContinue at once; its loop runs only after a
// hook that answers nonzero is installed.
int NoStyle() {
    return 0;
}
float DefaultLineHeight() {
    return 20.0f;
}
int DefaultLayout(float* width, float* bottom) {
    *width = 1280.0f;
    *bottom = 680.0f;
    return 1;
}
int AssertNotPaused() {
    return 0;
}
void AssertNoPauseRequest() {}
int PollNothing() {
    return 1;
}
float DefaultFrameTime() {
    return 16.0f;
}
int KeyboardUsable() {
    return 1;
}
int NoKeyDown(int) {
    return 0;
}
uint32_t NoPadButtons() {
    return 0;
}
void DrawNothing(const AssertScreenPage&) {}

const AssertScreenHooks kDefaultAssertHooks = {
    NoStyle,          DefaultLineHeight, DefaultLayout, AssertNotPaused, AssertNoPauseRequest, PollNothing,
    DefaultFrameTime, KeyboardUsable,    NoKeyDown,     NoPadButtons,    DrawNothing};
// No member is ever null, because Log_SetAssertScreenHooks fills gaps from the defaults; the
// assert screen calls them untested.
AssertScreenHooks gAssertHooks = kDefaultAssertHooks;

DebugOutputSink gTraceSink = nullptr;
void* gTraceUser = nullptr;
int gHeld = 0; // Log_Hold's count

// A sink replaces standard output rather than adding to it.
void Trace(const char* text) {
    if (gHeld > 0) return;
    if (gTraceSink) {
        gTraceSink(text, gTraceUser);
        return;
    }
    std::fputs(text, stdout);
}

// Leaves a terminated string whenever size is positive: a null format gives an empty one, and a
// size of 0 or less leaves the buffer untouched.
void FormatV(char* buffer, int size, const char* format, va_list args) {
    if (size <= 0) return;
    if (!format) {
        buffer[0] = 0;
        return;
    }
    StrPrintfV(buffer, size, format, args);
}

void Format(char* buffer, int size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    FormatV(buffer, size, format, ap);
    va_end(ap);
}

// The text formatted into size bytes (4096 at most), then the ending, to the trace.
void TraceV(int size, const char* ending, const char* format, va_list args) {
    // The two extra bytes leave room for an ending after a full-length text, so an ending may be
    // two characters at most.
    char buf[4096 + 2];
    FormatV(buf, size, format, args);
    std::strcat(buf, ending);
    Trace(buf);
}

// ---- The one way to the log file: repeats folded, a cap ----

// The writer's state: worker threads log too.
std::mutex gWriteMutex;
uint64_t gWritten = 0; // bytes in the log file
bool gFull = false;
std::string gLast; // the last line, and how often it came again since it was written
bool gHasLast = false;
uint64_t gRepeats = 0;
// Called by PutLine with gWriteMutex held, so it must not log: the mutex is not recursive.
int (*gEndTest)() = nullptr;

void TimesMore(char* out, size_t size, uint64_t n) {
    std::snprintf(out, size, "... %llu %s more", static_cast<unsigned long long>(n),
                  n == 1 ? "time" : "times");
}

// Also discards a pending repeat count, so PutRepeats has to come first where that count should
// reach the log.
void ForgetLastLine() {
    gLast.clear();
    gHasLast = false;
    gRepeats = 0;
}

// This and the other helpers below that touch the writer's state expect gWriteMutex to be held and
// gLogStream to be open.
void WriteRaw(const char* text, size_t n) {
    std::fwrite(text, 1, n, gLogStream);
    std::fwrite("\r\n", 1, 2, gLogStream);
    // Written out line by line: a hang or a crash must not lose what was logged.
    std::fflush(gLogStream);
    // The line end counts too: a line of 10 characters takes 12 bytes of the cap.
    gWritten += n + 2;
}

// A line within the cap: once the next would pass the room of the ordinary lines, the log says it
// is full, and only the end's lines follow, while the whole cap has room for them.
void PutLine(const char* text, size_t n) {
    if (!gFull && gWritten + n + 2 <= kLogOrdinaryBytes) {
        WriteRaw(text, n);
        return;
    }
    // Set once per log, so the notice appears a single time and later short lines cannot slip into
    // the space that is left. The line that caused it still goes on to the test below.
    if (!gFull) {
        gFull = true;
        WriteRaw(kLogFullLine, sizeof kLogFullLine - 1);
    }
    if (gEndTest && gEndTest() && gWritten + n + 2 <= kLogCapBytes) WriteRaw(text, n);
}

// Writes what WriteLine has only counted. A line logged four times and then a different one gives
// the line, "... 3 times more", and the new line.
void PutRepeats() {
    if (gRepeats == 0) return;
    char line[64];
    TimesMore(line, sizeof line, gRepeats);
    gRepeats = 0;
    PutLine(line, std::strlen(line));
}

// One line to the open log (false when none is open).
bool WriteLine(const char* text, size_t n) {
    std::lock_guard<std::mutex> lock(gWriteMutex);
    if (!gLogStream) return false;
    // Length and bytes must both match, and only the line directly before is compared: A, B, A is
    // written in full.
    if (gHasLast && gLast.size() == n && std::memcmp(gLast.data(), text, n) == 0) {
        ++gRepeats;
        return true;
    }
    // The count belongs to the previous line, so it has to be written before the new one.
    PutRepeats();
    PutLine(text, n);
    gLast.assign(text, n);
    gHasLast = true;
    return true;
}

// ---- What an emulated machine repeats: once per kind and key, with a count ----

constexpr int kCountedSlots = 1024; // a hash of the kinds and keys, at most a quarter full
static_assert(kCountedSlots >= 4 * kLogCountedKeys && (kCountedSlots & (kCountedSlots - 1)) == 0);
constexpr size_t kCountedText = 256;

// A line is identified by the address of its format string and by the key, not by its text. The
// format must therefore be a lasting literal; a reused buffer would merge unrelated lines. Only
// the first text is kept, cut to 255 characters.
struct CountedLine {
    const char* kind;
    uint32_t key;
    FILE* stream;
    uint64_t more;
    char first[kCountedText];
};

// Touched by the emulation alone, on the main thread: no lock in the way of a program that makes a
// stray access with every instruction.
struct CountedLines {
    CountedLine lines[kLogCountedKeys];
    int count = 0;
    int16_t slots[kCountedSlots] = {}; // index + 1 of the line; 0 free
    // The lines beyond the kinds and keys kept, per stream (the trace, the debugger output, another).
    uint64_t others[3] = {};
    FILE* otherStream = nullptr;
};
CountedLines gCounted;

int StreamIndex(FILE* stream) {
    return stream == stdout ? 0 : stream == nullptr ? 1 : 2;
}

// Writes as FilePrintf (standard output: the trace; another stream as it is) or, for null, as
// DebugTrace does.
void WriteTo(FILE* stream, const char* text) {
    if (stream == stdout)
        Trace(text);
    else if (!stream)
        Host_OutputDebugString(text);
    else
        std::fputs(text, stream);
}

// Takes the upper half of the mixed value, because the low bits of a product depend only on the
// low bits of its factors. The mask brings the result into 0 to 1023, which works because the slot
// count is a power of two.
uint32_t CountedSlot(const char* kind, uint32_t key) {
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(kind)) * 0x9E3779B97F4A7C15ull) ^
                       ((uint64_t(key) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full);
    return uint32_t(h >> 32) & (kCountedSlots - 1);
}

} // namespace

// Answers 0 only when no log is open. While output is held it answers 1, so that Log_ToLogSink
// does not send the dropped text to standard error instead.
int Log_Line(const char* text) {
    if (gHeld > 0) return 1;
    if (!text) text = "";
    // Trailing line ends are left out because WriteRaw adds its own.
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    return WriteLine(text, n) ? 1 : 0;
}

void Log_ToLogSink(const char* text, void*) {
    if (!text) return;
    if (!Log_Line(text)) std::fputs(text, stderr);
}

// Takes the lock because PutLine reads the pointer under it. With null, nothing more is written
// once the log is full.
void Log_SetEndTest(int (*ending)()) {
    std::lock_guard<std::mutex> lock(gWriteMutex);
    gEndTest = ending;
}

// Answers 1 when the line was written and 0 when it was counted or dropped. The stream is not part
// of the identity: a repeat sent to another stream is counted with the first one's.
int Log_CountedV(FILE* stream, uint32_t key, const char* prefix, const char* format, va_list args) {
    if (gHeld > 0 || !format) return 0;
    uint32_t slot = CountedSlot(format, key);
    // Linear probing, wrapping at the end of the table. It always reaches a free slot, since the
    // table is never more than a quarter full.
    for (; gCounted.slots[slot] != 0; slot = (slot + 1) & (kCountedSlots - 1)) {
        CountedLine& line = gCounted.lines[gCounted.slots[slot] - 1];
        if (line.kind == format && line.key == key) {
            ++line.more;
            return 0;
        }
    }
    // Tested after the search, so lines already known go on being counted individually when the
    // table is full.
    if (gCounted.count == kLogCountedKeys) {
        const int index = StreamIndex(stream);
        ++gCounted.others[index];
        if (index == 2) gCounted.otherStream = stream;
        return 0;
    }
    CountedLine& line = gCounted.lines[gCounted.count++];
    // The count has just been raised, so it equals the new line's index plus 1, the form the slots
    // hold.
    gCounted.slots[slot] = int16_t(gCounted.count);
    line.kind = format;
    line.key = key;
    line.stream = stream;
    line.more = 0;
    const int head = prefix ? std::snprintf(line.first, sizeof line.first, "%s", prefix) : 0;
    // snprintf answers the length it wanted, not what fitted. A prefix of 300 characters gives 255
    // here, leaving one byte, in which FormatV can only put the terminator.
    const size_t at = head > 0 ? std::min(size_t(head), sizeof line.first - 1) : 0;
    FormatV(line.first + at, int(sizeof line.first - at), format, args);
    WriteTo(stream, line.first);
    return 1;
}

int Log_Counted(FILE* stream, uint32_t key, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int written = Log_CountedV(stream, key, nullptr, format, ap);
    va_end(ap);
    return written;
}

// Writes the counts and empties the table, so that each line is written out again at its next
// occurrence. While output is held it returns first, and the counts are kept for a later flush.
void Log_CountedFlush() {
    if (gHeld > 0) return;
    std::vector<std::pair<FILE*, std::string>> counts;
    {
        char more[128];
        for (int i = 0; i < gCounted.count; ++i) {
            const CountedLine& line = gCounted.lines[i];
            if (line.more == 0) continue;
            std::string text = line.first;
            // The line end is moved behind the count: "stray read\n" seen four times becomes
            // "stray read ... 3 times more\n".
            const bool ended = !text.empty() && text.back() == '\n';
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            TimesMore(more, sizeof more, line.more);
            counts.emplace_back(line.stream, text + " " + more + (ended ? "\n" : ""));
        }
        FILE* const streams[3] = {stdout, nullptr, gCounted.otherStream};
        for (int s = 0; s < 3; ++s) {
            if (gCounted.others[s] == 0) continue;
            std::snprintf(more, sizeof more,
                          "... %llu more lines at other addresses, past the first %d written\n",
                          static_cast<unsigned long long>(gCounted.others[s]), kLogCountedKeys);
            counts.emplace_back(streams[s], more);
        }
        gCounted.count = 0;
        std::memset(gCounted.slots, 0, sizeof gCounted.slots);
        std::memset(gCounted.others, 0, sizeof gCounted.others);
        gCounted.otherStream = nullptr;
    }
    // Written only after the table is reset, so a sink that counts a line of its own finds a
    // consistent, empty table.
    for (const auto& [stream, text] : counts) WriteTo(stream, text.c_str());
}

// Holds nest: two holds need two releases. A release too many is ignored, so the count cannot go
// negative and swallow the next hold.
void Log_Hold(int held) {
    gHeld += held ? 1 : -1;
    if (gHeld < 0) gHeld = 0;
}

int DebugLog(const char* format, ...) {
    if (gHeld > 0) return 0;
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    FormatV(buf, sizeof buf, format, ap);
    va_end(ap);
    // WriteLine has let go of the mutex by now, so a debugger-output sink that leads back to
    // Log_Line can take it.
    if (!WriteLine(buf, std::strlen(buf))) Host_OutputDebugString(buf);
    return 0;
}

int DebugTrace(const char* format, ...) {
    if (gHeld > 0) return 1;
    char buf[8191];
    va_list ap;
    va_start(ap, format);
    FormatV(buf, sizeof buf, format, ap);
    va_end(ap);
    Host_OutputDebugString(buf);
    return 1;
}

int DebugTraceReason(const char* format, ...) {
    if (gHeld > 0) return 1;
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    FormatV(buf, sizeof buf, format, ap);
    va_end(ap);
    // One line: in the log when one is open (the program's debugger output goes there too), else to
    // the debugger output.
    if (!gLogStream) {
        Host_OutputDebugString(buf);
        return 1;
    }
    size_t n = std::strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = '\0';
    // Passed as an argument, not as the format, so that percent signs in the finished text are not
    // interpreted a second time.
    DebugLog("%s", buf);
    return 1;
}

void Log_SetTraceSink(DebugOutputSink sink, void* user) {
    gTraceSink = sink;
    gTraceUser = user;
}

int TracePrintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    TraceV(4096, "", format, ap);
    va_end(ap);
    return 0;
}

// Cuts the text to 254 characters and adds the line end, whereas TracePrintf allows 4095 and adds
// none.
int DebugPrintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    TraceV(255, "\n", format, ap);
    va_end(ap);
    return 0;
}

// Standard output goes through the trace, so the sink and Log_Hold apply to it; other streams are
// written directly even while output is held. A null stream drops the text.
int FilePrintf(FILE* stream, const char* format, ...) {
    char buf[255];
    va_list ap;
    va_start(ap, format);
    FormatV(buf, sizeof buf, format, ap);
    va_end(ap);
    if (stream == stdout)
        Trace(buf);
    else if (stream)
        std::fputs(buf, stream);
    return 1;
}

int ReportParseError(const char* position, const char* format, ...) {
    const CurrentTextFile text = FileIO_GetCurrentTextFile();
    int line = 1;
    if (text.buffer && position > text.buffer) {
        // Only the text itself is counted, so a position from another buffer cannot run past it.
        const char* end = text.buffer + text.size;
        for (const char* p = text.buffer; p < position && p < end && *p; ++p)
            if (*p == '\n') ++line;
    }
    char head[1100];
    Format(head, sizeof head, "%s, line #%i\n", text.path ? text.path : "", line);
    Trace(head);

    char buf[255 + 1];
    va_list ap;
    va_start(ap, format);
    // The size of 255 in a buffer of 256 leaves room for the line end appended below.
    FormatV(buf, 255, format, ap);
    va_end(ap);
    std::strcat(buf, "\n");
    Trace(buf);
    return 0;
}

int OpenLogFile(const char* path) {
    // Called before the lock is taken, because CloseLogFile takes the same mutex itself.
    CloseLogFile();
    std::lock_guard<std::mutex> lock(gWriteMutex);
    gLogStream = FileIO_OpenMapped(path, "wb");
    gLogFd = gLogStream ? fileno(gLogStream) : -1;
    // Only ever set here: a failed open does not erase the fact that an earlier log was opened.
    if (gLogStream) gLogOpened = true;
    gWritten = 0;
    gFull = false;
    ForgetLastLine();
    return gLogStream ? 1 : 0;
}

// The flush has to run before the lock, since its output may come back through a sink into
// Log_Line, which locks the same mutex.
int CloseLogFile() {
    // The counts of a machine that was not stopped, and of the last line's repeats, end the log.
    if (gLogStream) Log_CountedFlush();
    std::lock_guard<std::mutex> lock(gWriteMutex);
    // Cleared before fclose, so that DebugLog_SignalSafe does not write to a descriptor that is
    // closed or already given to another file.
    gLogFd = -1;
    if (!gLogStream) return 1;
    PutRepeats();
    ForgetLastLine();
    std::fclose(gLogStream);
    gLogStream = nullptr;
    return 1;
}

// Text written straight to this stream bypasses the folding of repeats and is not counted towards
// the cap.
FILE* GetLogStream() {
    return gLogStream;
}

// Replaces the stream without closing the old one or writing its pending repeats. Unlike
// CloseLogFile, a null stream here also makes Log_WasOpened answer 0.
void SetLogStream(FILE* stream) {
    std::lock_guard<std::mutex> lock(gWriteMutex);
    gLogStream = stream;
    gLogFd = stream ? fileno(stream) : -1;
    gLogOpened = stream != nullptr;
    // Starts the cap from what the file already holds; ftell answers -1 on a stream without a
    // position, such as a pipe, and that counts as 0.
    const long at = stream ? std::ftell(stream) : 0;
    gWritten = at > 0 ? uint64_t(at) : 0;
    gFull = false;
    ForgetLastLine();
}

int Log_WasOpened() {
    return gLogOpened ? 1 : 0;
}

// Uses only the descriptor and a stack buffer, with no lock, formatting or stdio: a signal may
// arrive while its own thread holds gWriteMutex, and waiting for it would never end.
int DebugLog_SignalSafe(const char* text) {
    if (gLogFd < 0) return 0;
    // DebugLog flushes every line, so these bytes follow the last one on the disk. The line and
    // its end go in one write where they fit the buffer: another thread's line, written between
    // the two, would split this one.
    auto writeAll = [](const char* part, size_t left) {
        while (left > 0) {
            const ssize_t n = write(gLogFd, part, left);
            // An interrupted write has written nothing and is tried again; a short write continues
            // with the rest.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            part += n;
            left -= size_t(n);
        }
        return true;
    };
    if (!text) text = "";
    const size_t length = std::strlen(text);
    char line[1024];
    // Texts of up to 1022 characters fit the buffer together with the line end; longer ones take
    // the two separate writes.
    if (length + 2 > sizeof line) return writeAll(text, length) && writeAll("\r\n", 2) ? 1 : 0;
    std::memcpy(line, text, length);
    std::memcpy(line + length, "\r\n", 2);
    return writeAll(line, length + 2) ? 1 : 0;
}

// Always answers 0. An assertion without a site switch shares siteLessDisabled with all others of
// that kind, so disabling one of them silences them all.
int AssertFailed(const char* file, int line, int* siteSwitch, const char* format, ...) {
    char message[640];
    va_list ap;
    va_start(ap, format);
    FormatV(message, sizeof message, format, ap);
    va_end(ap);

    if (gSwitches.allDisabled) return 0;
    if (siteSwitch ? *siteSwitch : gSwitches.siteLessDisabled) return 0;

    DebugLog("Error: %s, FILE - %s, LINE - %d\r\n", message, file, line);
    const int choice = ShowAssertScreen(message, file, line);
    int& target = siteSwitch ? *siteSwitch : gSwitches.siteLessDisabled;
    // Disabling everything is not recorded here; ShowAssertScreen has already set allDisabled,
    // which is tested first next time.
    target = choice == kAssertDisableThis ? 1 : 0;
    return 0;
}

// Blocks, running its own frame loop through the hooks until a choice is made.
int ShowAssertScreen(const char* message, const char* file, int line) {
    if (gSwitches.allDisabled) return kAssertDisableAll;
    if (!gAssertHooks.selectDebugStyle()) return kAssertContinue;
    const float h = gAssertHooks.lineHeight();

    char fileText[640], lineText[640];
    Format(fileText, sizeof fileText, "File: %s", file);
    Format(lineText, sizeof lineText, "Line: %d", line);
    char quitText[64], continueText[64], disableThisText[64], disableAllText[64];
    Format(quitText, sizeof quitText, "ESC - Force Quit");
    Format(continueText, sizeof continueText, "%s - Continue", "A");
    Format(disableThisText, sizeof disableThisText, "%s - Disable this breakpoint", "B");
    Format(disableAllText, sizeof disableAllText, "%s - Disable ALL breakpoints", "Y");
    static const char kBuildDate[] = __DATE__;

    float elapsedMs = 0.0f;
    // 0 stands for no answer yet, so the kAssert choices must be nonzero or the loop would not
    // end.
    int choice = 0;
    for (;;) {
        if (gAssertHooks.overlayPaused())
            gAssertHooks.raisePauseRequest();
        else
            gAssertHooks.inputPoll();

        // A key still held from before the assertion must not answer the screen.
        elapsedMs += gAssertHooks.frameTimeMs();
        if (elapsedMs > kChoiceDelayMs) {
            if (gAssertHooks.keyboardUsable()) {
                if (gAssertHooks.keyDown(kVkA)) choice = kAssertContinue;
                if (gAssertHooks.keyDown(kVkB)) choice = kAssertDisableThis;
                if (gAssertHooks.keyDown(kVkY)) choice = kAssertDisableAll;
                // Ends the process at once, without destructors, atexit handlers or stdio
                // flushing. The log loses nothing by it, as each line is flushed when written.
                if (gAssertHooks.keyDown(kVkEscape)) std::_Exit(0);
            }
            // Later tests overwrite earlier ones, so with several inputs in one frame the pad
            // beats the keyboard, and disabling all beats disabling one, which beats continuing.
            const uint32_t pad = gAssertHooks.padPressed();
            if (pad & kPadContinue) choice = kAssertContinue;
            if (pad & kPadDisableThis) choice = kAssertDisableThis;
            if (pad & kPadDisableAll) choice = kAssertDisableAll;
        }

        float width = 0.0f, bottom = 0.0f;
        gAssertHooks.screenLayout(&width, &bottom);
        // The page points at the local text buffers, so drawPage must not keep it after returning.
        // The fourth value is the number of lines and has to change with them. With a bottom of
        // 680 and a line height of 20, the four choices stand at 620, 640, 660 and 680.
        AssertScreenPage page = {128,
                                 0,
                                 0,
                                 9,
                                 {{120.0f, 130.0f, message},
                                  {120.0f, 155.0f, fileText},
                                  {120.0f, 180.0f, lineText},
                                  {120.0f, bottom - 3.0f * h, quitText},
                                  {120.0f, bottom - 2.0f * h, continueText},
                                  {120.0f, bottom - h, disableThisText},
                                  {120.0f, bottom, disableAllText},
                                  {width - 400.0f, bottom - h, "Build Date:"},
                                  {width - 400.0f, bottom, kBuildDate}}};
        gAssertHooks.drawPage(page);
        if (choice) break;
    }
    if (choice == kAssertDisableAll) gSwitches.allDisabled = 1;
    return choice;
}

// Null restores all the defaults. Otherwise the whole set is replaced: a null member goes back to
// its default and does not keep the hook installed earlier.
void Log_SetAssertScreenHooks(const AssertScreenHooks* hooks) {
    if (!hooks) {
        gAssertHooks = kDefaultAssertHooks;
        return;
    }
    gAssertHooks.selectDebugStyle =
        hooks->selectDebugStyle ? hooks->selectDebugStyle : kDefaultAssertHooks.selectDebugStyle;
    gAssertHooks.lineHeight = hooks->lineHeight ? hooks->lineHeight : kDefaultAssertHooks.lineHeight;
    gAssertHooks.screenLayout = hooks->screenLayout ? hooks->screenLayout : kDefaultAssertHooks.screenLayout;
    gAssertHooks.overlayPaused =
        hooks->overlayPaused ? hooks->overlayPaused : kDefaultAssertHooks.overlayPaused;
    gAssertHooks.raisePauseRequest =
        hooks->raisePauseRequest ? hooks->raisePauseRequest : kDefaultAssertHooks.raisePauseRequest;
    gAssertHooks.inputPoll = hooks->inputPoll ? hooks->inputPoll : kDefaultAssertHooks.inputPoll;
    gAssertHooks.frameTimeMs = hooks->frameTimeMs ? hooks->frameTimeMs : kDefaultAssertHooks.frameTimeMs;
    gAssertHooks.keyboardUsable =
        hooks->keyboardUsable ? hooks->keyboardUsable : kDefaultAssertHooks.keyboardUsable;
    gAssertHooks.keyDown = hooks->keyDown ? hooks->keyDown : kDefaultAssertHooks.keyDown;
    gAssertHooks.padPressed = hooks->padPressed ? hooks->padPressed : kDefaultAssertHooks.padPressed;
    gAssertHooks.drawPage = hooks->drawPage ? hooks->drawPage : kDefaultAssertHooks.drawPage;
}

// Points at the live switches, so a change made through it takes effect at the next assertion.
AssertSwitches* Log_GetAssertSwitches() {
    return &gSwitches;
}
