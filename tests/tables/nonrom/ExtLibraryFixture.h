#pragma once

// The stand-in outside machine library under the names the tables load: a folder of links to the
// test library, which the host's library layer opens instead of the program's folder, and the
// library's state block for the tests to script and read.

#include "engine/RezFixture.h"
#include "host/DynLib.h"
#include "support_libs/HalvardFake/FakeHalvardState.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/ExtDll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ext_library_test {

class LibraryFolder {
public:
    LibraryFolder() { DynLib_SetFolder(mDir.Path().c_str()); }
    ~LibraryFolder() {
        if (mState) DynLib_Close(mState);
        DynLib_SetFolder(nullptr);
    }
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;

    // Makes lib<name>.so a link to the test library lib<source>.so.
    // A trailing ".dll" of the name is dropped, as the library layer drops it.
    void Provide(const char* name, const char* source = "HalvardFake") {
        std::string base = name;
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
        std::filesystem::create_symlink(std::string(PB_TEST_LIBS_DIR) + "/lib" + source + ".so",
                                        mDir.File("lib" + base + ".so"));
    }
    // The stand-in's state block, cleared (the library is opened once more for it).
    FakeHalvardState* State(const char* name) {
        if (!mState) mState = DynLib_Open(name);
        if (!mState) return nullptr;
        auto reset = reinterpret_cast<FakeHalvardResetFn>(DynLib_Symbol(mState, "fake_halvard_reset"));
        auto state = reinterpret_cast<FakeHalvardStateFn>(DynLib_Symbol(mState, "fake_halvard_state"));
        if (!reset || !state) return nullptr;
        reset();
        return state();
    }
    DynLib* Handle() const { return mState; }
    const std::string& Path() const { return mDir.Path(); }

private:
    TempDir mDir;
    DynLib* mState = nullptr;
};

} // namespace ext_library_test
