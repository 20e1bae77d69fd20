#pragma once

// The cores' helpers are forced inline into their instruction loops, so that the registers, the
// program counter and the cycle count stay in host registers. Only an optimised build without
// sanitizers forces it: forced into the large loops of a sanitized build (GCC names its
// sanitizers with __SANITIZE_*__, clang through __has_feature) it takes the compiler many minutes
// or hours, and a build without optimisation would keep a copy of every case in each caller.
// PB_CPU_HOT marks such a helper (a function: put it before `inline`; a member: alone).

#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PB_CPU_FORCE_INLINE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                                   \
    __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define PB_CPU_FORCE_INLINE 0
#else
#define PB_CPU_FORCE_INLINE 1
#endif
#else
#define PB_CPU_FORCE_INLINE 1
#endif

#if PB_CPU_FORCE_INLINE
#define PB_CPU_HOT __attribute__((always_inline))
#else
#define PB_CPU_HOT
#endif
