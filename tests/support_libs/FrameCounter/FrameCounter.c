// Counts the frames a program presents: loaded into the program (LD_PRELOAD) by the soak and
// end-to-end tests, it wraps SDL's buffer swap and keeps, in the file that PB_FRAME_COUNTER names,
// the number of frames presented so far (8 bytes, native order), so that a watchdog outside the
// program sees whether frames are still being drawn. With PB_FRAME_MIN_MS set, it also holds the
// drawing to at most one frame in that many milliseconds (a slow machine's frame rate); the file
// that PB_FRAME_MIN_MS_FILE names, read at every frame, changes that number while the program
// runs (its text, a number of milliseconds; 0 lets the program draw at its own rate). With
// PB_FRAME_HOLDING_FILE set, a hold of a second or more writes its length (milliseconds, as text)
// into that file as it begins: a test knows that the program's present waits there.
// With PB_FRAME_GAP_FILE set, that file holds the longest time between two presented frames
// (microseconds, 8 bytes, native order) less the time the program's threads waited for a
// processor meanwhile (the longest such wait of any one thread, from the kernel's schedstat): how
// long the program itself held its frames back, not how long a busy machine kept it from running.
// The longest time as it was, wait included, follows it (8 bytes more). A test writes zeros to
// start afresh.
// With PB_STOP_AT set, the program stops itself (SIGSTOP), once, right after it writes a text that
// holds that text through stdio (a line of its log): a test holds it at that moment of its work,
// however busy the machine, and lets it go on with SIGCONT.

#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

// The time, nanoseconds, that a thread of this process has waited for a processor so far; -1 when
// the kernel does not tell.
static long long RunQueueWait(const char* tid) {
    char path[300];
    snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", tid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    long long run = 0, wait = -1;
    if (fscanf(f, "%lld %lld", &run, &wait) != 2) wait = -1;
    fclose(f);
    return wait;
}

// The longest wait for a processor of any one thread since the last call (nanoseconds).
static long long LongestRunQueueWait(void) {
    enum { kThreads = 256 };
    static long long tids[kThreads], waits[kThreads];
    static int count = 0;
    long long longest = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    long long seenTids[kThreads], seenWaits[kThreads];
    int seen = 0;
    for (struct dirent* e; (e = readdir(tasks)) && seen < kThreads;) {
        if (e->d_name[0] == '.') continue;
        const long long wait = RunQueueWait(e->d_name);
        if (wait < 0) continue;
        const long long tid = atoll(e->d_name);
        long long before = 0; // a thread new since the last call waited from its start
        for (int i = 0; i < count; ++i)
            if (tids[i] == tid) before = waits[i];
        if (wait - before > longest) longest = wait - before;
        seenTids[seen] = tid;
        seenWaits[seen++] = wait;
    }
    closedir(tasks);
    memcpy(tids, seenTids, sizeof(long long) * (size_t)seen);
    memcpy(waits, seenWaits, sizeof(long long) * (size_t)seen);
    count = seen;
    return longest;
}

// Keeps the longest gap between frames in PB_FRAME_GAP_FILE (see the top of the file).
static void RecordGap(void) {
    static int gapFd = -2;
    static long long previousNs = 0;
    if (gapFd == -2) {
        const char* path = getenv("PB_FRAME_GAP_FILE");
        gapFd = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
    }
    if (gapFd < 0) return;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const long long now = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    const long long waited = LongestRunQueueWait();
    if (previousNs) {
        const long long gap = now - previousNs;
        const uint64_t held = (uint64_t)((gap > waited ? gap - waited : 0) / 1000), whole = (uint64_t)(gap / 1000);
        uint64_t longest[2] = {0, 0};
        if (pread(gapFd, longest, sizeof longest, 0) < (ssize_t)sizeof longest[0]) longest[0] = longest[1] = 0;
        if (held > longest[0] || whole > longest[1]) {
            if (held > longest[0]) longest[0] = held;
            if (whole > longest[1]) longest[1] = whole;
            ssize_t ignored = pwrite(gapFd, longest, sizeof longest, 0);
            (void)ignored;
        }
    }
    previousNs = now;
}

void SDL_GL_SwapWindow(void* window) {
    static SwapFn real = 0;
    static int fd = -2;
    static uint64_t count = 0;
    if (!real) real = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    static long long minUs = -1, lastUs = 0;
    static int limitFd = -2;
    if (minUs < 0) {
        const char* ms = getenv("PB_FRAME_MIN_MS");
        minUs = ms ? atoll(ms) * 1000 : 0;
        const char* file = getenv("PB_FRAME_MIN_MS_FILE");
        limitFd = file ? open(file, O_RDONLY) : -1;
    }
    if (limitFd >= 0) {
        char text[24];
        const ssize_t n = pread(limitFd, text, sizeof text - 1, 0);
        if (n > 0) {
            text[n] = 0;
            minUs = atoll(text) * 1000;
        }
    }
    if (minUs > 0) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        const long long now = (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
        if (lastUs && now - lastUs < minUs) {
            const long long wait = minUs - (now - lastUs);
            const char* holding = getenv("PB_FRAME_HOLDING_FILE");
            if (holding && wait >= 1000000) {
                const int h = open(holding, O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (h >= 0) {
                    char text[24];
                    const int n = snprintf(text, sizeof text, "%lld\n", wait / 1000);
                    ssize_t ignored = write(h, text, (size_t)n);
                    (void)ignored;
                    close(h);
                }
            }
            // The whole time, whatever signal comes meanwhile (as a draw that waits on other
            // threads waits).
            struct timespec w = {(time_t)(wait / 1000000), (long)(wait % 1000000) * 1000};
            while (nanosleep(&w, &w) != 0 && errno == EINTR) {
            }
        }
        clock_gettime(CLOCK_MONOTONIC, &t);
        lastUs = (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
    }
    if (real) real(window);
    if (fd == -2) {
        const char* path = getenv("PB_FRAME_COUNTER");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    ++count;
    if (fd >= 0) {
        ssize_t ignored = pwrite(fd, &count, sizeof count, 0);
        (void)ignored;
    }
    RecordGap();
}

// PB_STOP_AT (see the top of the file).
static void StopAtText(const void* data, size_t size) {
    static int done = 0;
    static const char* text = (const char*)-1;
    if (done) return;
    if (text == (const char*)-1) text = getenv("PB_STOP_AT");
    if (!text || !*text || !data || !memmem(data, size, text, strlen(text))) return;
    done = 1;
    raise(SIGSTOP);
}

typedef size_t (*FwriteFn)(const void*, size_t, size_t, FILE*);
typedef int (*FputsFn)(const char*, FILE*);

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static FwriteFn real = 0;
    if (!real) real = (FwriteFn)dlsym(RTLD_NEXT, "fwrite");
    const size_t written = real(data, size, count, stream);
    StopAtText(data, size * count);
    return written;
}

int fputs(const char* text, FILE* stream) {
    static FputsFn real = 0;
    if (!real) real = (FputsFn)dlsym(RTLD_NEXT, "fputs");
    const int result = real(text, stream);
    if (text) StopAtText(text, strlen(text));
    return result;
}
