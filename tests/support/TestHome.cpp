// The home of every test program (built into each one): before any test runs, HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME point into a folder of the program's own,
// removed when the program ends. Whatever a test writes through them (a save folder, the registry
// file, the online settings, a cache) stays there, and a test run leaves the player's own folders
// as they were, whatever the environment names and whichever tests forget to set one. Each test
// then runs in a fresh home inside that folder (TestHomeEachTest.cpp). A test that needs other
// folders sets them itself (EnvironmentScope puts them back). PB_TEST_HOME names the folder.

#include "TestHome.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_home {

void PointHomeInto(const std::string& folder) {
    for (const auto& [name, sub] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_DATA_HOME", "home/.local/share"},
          std::pair{"XDG_CONFIG_HOME", "home/.config"}, std::pair{"XDG_CACHE_HOME", "home/.cache"}}) {
        const std::string path = folder + "/" + sub;
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        setenv(name, path.c_str(), 1);
    }
}

namespace {

class Home {
public:
    Home() {
        // A test program started by one that made its home already (a death test's child run
        // afresh) keeps the environment it was given.
        if (const char* made = std::getenv("PB_TEST_HOME"); made && *made) return;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pbtest-home.XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        mFolder = pattern;
        mOwner = getpid();
        setenv("PB_TEST_HOME", mFolder.c_str(), 1);
        PointHomeInto(mFolder);
#ifdef PB_BINARY_DIR
        // The software renderer's compiled shaders stay shared by the test run's programs (and the
        // games they start) in the build folder, as they were in the player's cache before.
        setenv("MESA_SHADER_CACHE_DIR", PB_BINARY_DIR "/tests/mesa-shader-cache", 0);
#endif
    }
    // Only the process that made it removes it: a forked child ending before its parent leaves it.
    ~Home() {
        if (mFolder.empty() || getpid() != mOwner) return;
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    const std::string& Folder() const {
        return mFolder;
    }

private:
    std::string mFolder;
    pid_t mOwner = 0;
};

// Made before main, so before any test and any static object of the code under test that reads
// the environment.
__attribute__((init_priority(101))) Home gHome;

} // namespace

const std::string& ProgramFolder() {
    return gHome.Folder();
}

} // namespace test_home
