// The address sanitizer's run-time defaults of every test program (built into each one; the
// ASAN_OPTIONS of the environment are read after them and win).
//
// intercept_tls_get_addr=0. The sanitizer runtime of our compiler (GCC 12) records, for the leak
// check, each thread-local block that a library opened at run time gets through __tls_get_addr
// (Mesa's software GL and the LLVM it loads, opened by SDL). It finds the block's extent by a guess
// from old glibc versions: a block that starts 16 bytes into a page is taken to follow a header
// holding its start and size. glibc writes no such header, so when a block lands there the guess
// reads the heap's own chunk header; the leak check at exit then scans a wild range, and its
// tracer dies ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error") after
// every test has passed. Without the interception the leak check still scans the heap, every
// thread's stack and static TLS and every module's globals; it only leaves out those blocks, which
// belong to the GL libraries and hold nothing of ours.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PB_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PB_TEST_ASAN 1
#endif

#ifdef PB_TEST_ASAN
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

// The software GL driver stays loaded to the end. The leak check runs last at exit; by then SDL has
// closed the GL driver that EGL or GLX opened (Mesa's swrast_dri.so), the driver's code and globals
// are gone, and a block it still holds from one of its globals looks lost, allocated in an
// "<unknown module>" that no suppression can name. Opened once more here and never unloaded
// (RTLD_NODELETE), the driver stays mapped and the check finds the block held. Where the driver is
// missing, nothing is opened.
#if defined(PB_TEST_ASAN) && defined(PB_SOFTWARE_GL_DRIVER)
#include <dlfcn.h>

namespace sanitizer_defaults {
[[maybe_unused]] const bool kGlDriverKept = dlopen(PB_SOFTWARE_GL_DRIVER, RTLD_LAZY | RTLD_NODELETE) != nullptr;
}
#endif

#undef PB_TEST_ASAN
