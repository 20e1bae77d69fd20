// Counts the frames a program presents: loaded into the program (LD_PRELOAD) by the soak and
// end-to-end tests, it wraps SDL's buffer swap and keeps, in the file that PB_FRAME_COUNTER names,
// the number of frames presented so far (8 bytes, native order), so that a watchdog outside the
// program sees whether frames are still being drawn. With PB_FRAME_MIN_MS set, it also holds the
// drawing to at most one frame in that many milliseconds (a slow machine's frame rate); the file
// that PB_FRAME_MIN_MS_FILE names, read at every frame, changes that number while the program
// runs (its text, a number of milliseconds; 0 lets the program draw at its own rate).

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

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
            const struct timespec w = {(time_t)(wait / 1000000), (long)(wait % 1000000) * 1000};
            nanosleep(&w, 0);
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
}
