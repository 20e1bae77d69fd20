// Counts the frames a program presents: loaded into the program (LD_PRELOAD) by the soak and
// end-to-end tests, it wraps SDL's buffer swap and keeps, in the file that PB_FRAME_COUNTER names,
// the number of frames presented so far (8 bytes, native order), so that a watchdog outside the
// program sees whether frames are still being drawn.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

void SDL_GL_SwapWindow(void* window) {
    static SwapFn real = 0;
    static int fd = -2;
    static uint64_t count = 0;
    if (!real) real = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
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
