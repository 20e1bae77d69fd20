#pragma once

// The benchmarks that run the whole program do so on a copy of the packed demo data (the build's
// data folder) in a temporary folder of their own, which becomes the working folder: the
// program's home, configuration and save folders lie inside it, and the video, sound and OpenGL
// drivers are the headless ones unless the caller's environment names others.

#include "TableBenchFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace table_bench {

// False, with a line saying so, when the demo data holds no `needed` file (the target demo_data
// was not built) or the folder cannot be made.
inline bool EnterDemoFolder(const char* prefix, const char* needed) {
    const std::filesystem::path data = std::filesystem::current_path() / "data";
    if (!std::filesystem::exists(data / needed)) {
        std::fprintf(stderr, "%s: no demo data in %s (build the target demo_data)\n", prefix, data.c_str());
        return false;
    }
    if (!EnterFolder(prefix)) return false;
    std::filesystem::copy(data, gFolder, std::filesystem::copy_options::recursive);
    setenv("HOME", (gFolder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gFolder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (gFolder + "/share").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}

} // namespace table_bench
