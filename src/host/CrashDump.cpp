/*
 * Builds the report as a run of small writes to one file descriptor, formatting numbers in stack
 * buffers. The steps in CrashDump_Write are chained on ok, so the first failed write skips the
 * text after it, yet the descriptor is still closed. CrashDump_Prepare has to run beforehand,
 * because the first backtrace call may load a library and allocate.
 */
#include "host/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxFrames = 64;

bool WriteAll(int fd, const char* text, size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, text, n);
        if (done <= 0) return false;
        text += done;
        n -= size_t(done);
    }
    return true;
}

bool WriteText(int fd, const char* text) {
    return WriteAll(fd, text, std::strlen(text));
}

// Decimal text of a value, without the allocator.
bool WriteDecimal(int fd, long long value) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating as unsigned also works for the lowest long long, which has no positive counterpart.
    // For -12, v is 12, digits collects "21-" and the reversal gives "-12".
    unsigned long long v =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 22);
    if (negative) digits[n++] = '-';
    char out[24];
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return WriteAll(fd, out, size_t(n));
}

bool WriteHex(int fd, uintptr_t value) {
    static const char kHex[] = "0123456789abcdef";
    char out[2 + 2 * sizeof value];
    out[0] = '0';
    out[1] = 'x';
    // Highest four bits first: with 8-byte pointers the shift runs from 60 down to 0, so leading
    // zeros stay and the text is always 18 characters.
    for (size_t i = 0; i < 2 * sizeof value; ++i)
        out[2 + i] = kHex[(value >> (4 * (2 * sizeof value - 1 - i))) & 15];
    return WriteAll(fd, out, sizeof out);
}

} // namespace

void CrashDump_Prepare() {
    void* frames[2];
    backtrace(frames, 2);
}

int CrashDump_Write(const char* path, const char* reason, const CrashInfo* info) {
    if (!path || !*path) return 0;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    bool ok = WriteText(fd, "Crash report\n");
    ok = ok && WriteText(fd, "Reason: ") && WriteText(fd, reason ? reason : "(none)") && WriteText(fd, "\n");
    ok = ok && WriteText(fd, "Process: ") && WriteDecimal(fd, getpid()) && WriteText(fd, "\n");
    if (info) {
        ok = ok && WriteText(fd, "Signal: ") && WriteDecimal(fd, info->signal) && WriteText(fd, " code ") &&
             WriteDecimal(fd, info->code) && WriteText(fd, "\n");
        ok = ok && WriteText(fd, "Address: ") && WriteHex(fd, reinterpret_cast<uintptr_t>(info->address)) &&
             WriteText(fd, "\n");
    }
    ok = ok && WriteText(fd, "Backtrace:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Writes straight to the descriptor without malloc; it returns nothing, so a failure here
    // leaves ok unchanged.
    if (ok && count > 0) backtrace_symbols_fd(frames, count, fd);
    if (close(fd) != 0) ok = false;
    return ok ? 1 : 0;
}
