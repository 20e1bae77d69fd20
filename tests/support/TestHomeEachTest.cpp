// A fresh home for every test (built into each test program that runs GoogleTest): before the test
// (its fixture included) HOME and the XDG folders point into a folder of its own inside the
// program's home, and after it they point back at the program's home and the test's folder is
// removed. So a test finds no save file, registry file, online settings or cache that an earlier
// test left, in whatever order the tests run, and leaves none for a later one; the fixtures' own
// settings of these variables end with the test too.

#include "TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_home {
namespace {

class FreshHomeForEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        if (ProgramFolder().empty()) return;
        mFolder = ProgramFolder() + "/test-" + std::to_string(++mTests);
        PointHomeInto(mFolder);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        if (mFolder.empty()) return;
        PointHomeInto(ProgramFolder());
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
        mFolder.clear();
    }

    std::string mFolder;
    int mTests = 0;
};

// Registered as the tests are, before main (the listeners own it).
[[maybe_unused]] const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachTest);
    return true;
}();

} // namespace
} // namespace test_home
