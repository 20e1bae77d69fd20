// The test programs' leak check at exit survives a thread-local block of a library opened at run
// time that starts 16 bytes into a page (see tests/support/SanitizerDefaults.cpp): this program,
// run again for one test that holds such a block until the end, ends cleanly.

#include "host/Process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace sanitizer_defaults_test {

constexpr const char kChildVariable[] = "PB_THREAD_BLOCK_CHILD";

// The small blocks taken to place the library's block, kept reachable.
std::vector<void*>* gKept = nullptr;

// In a thread of its own (whose first touch takes a new block): small blocks of the block's size
// are taken until the next would start 16 bytes into a page, then the library's block. The thread
// stays, blocked, when the block landed there: 1; else it ends: 0.
int PlaceBlockInAThread(char* (*address)()) {
    std::atomic<int> result{-1};
    std::thread thread([&] {
        for (int i = 0; i < 4096; ++i) {
            void* p = std::malloc(16);
            gKept->push_back(p);
            if ((reinterpret_cast<uintptr_t>(p) & 4095) == 4096 - 16) break;
        }
        const bool landed = (reinterpret_cast<uintptr_t>(address()) & 4095) == 16;
        result = landed ? 1 : 0;
        if (!landed) return;
        for (;;) pause(); // until the program ends
    });
    while (result.load() < 0) std::this_thread::yield();
    if (result.load() == 1) {
        thread.detach();
        return 1;
    }
    thread.join();
    return 0;
}

TEST(SanitizerDefaultsTest, TheLeakCheckAtExitSurvivesALibrarysThreadBlockAtAPageStart) {
    if (std::getenv(kChildVariable)) GTEST_SKIP() << "the run below";
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string variable = std::string(kChildVariable) + "=1";
    const char* args[] = {"-u",
                          "GTEST_SHARD_INDEX",
                          "-u",
                          "GTEST_TOTAL_SHARDS",
                          variable.c_str(),
                          self,
                          "--gtest_filter=SanitizerDefaultsChild.*",
                          "--gtest_brief=1"};
    int code = -1;
    ASSERT_EQ(Process_Run("env", args, 8, &code), 1);
    EXPECT_EQ(code, 0) << "the leak check at the end of the run failed";
}

// Only in the run above: holds a block at a page start until the program's end.
TEST(SanitizerDefaultsChild, HoldsALibrarysThreadBlockAtAPageStart) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by SanitizerDefaultsTest";
    void* lib = dlopen(PB_TEST_LIBS_DIR "/libThreadBlock.so", RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto address = reinterpret_cast<char* (*)()>(dlsym(lib, "thread_block_address"));
    ASSERT_NE(address, nullptr);
    gKept = new std::vector<void*>();
    gKept->reserve(1 << 18);
    int placed = 0;
    for (int attempt = 0; attempt < 64 && !placed; ++attempt) placed = PlaceBlockInAThread(address);
    ASSERT_EQ(placed, 1) << "no block landed at a page start";
}

} // namespace sanitizer_defaults_test
