#pragma once

// The files of the table benchmarks: a temporary folder of their own (removed at exit), files
// written into it and .rez archives packed there with rezpack and opened.

#include "engine/CResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace table_bench {

inline std::string gFolder;

inline void RemoveFolder() {
    if (!gFolder.empty()) std::system(("rm -rf '" + gFolder + "'").c_str());
}

// Makes the folder from the pattern's "XXXXXX" and works in it; false when that fails.
inline bool EnterFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    gFolder = pattern;
    std::atexit(RemoveFolder);
    return chdir(pattern.c_str()) == 0;
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = gFolder + "/" + name;
    const size_t slash = path.rfind('/');
    std::system(("mkdir -p '" + path.substr(0, slash) + "'").c_str());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline bool Pack(const std::string& name, const std::string& manifest) {
    WriteFile(name + ".manifest", manifest);
    const std::string command = std::string("\"") + PB_REZPACK + "\" pack '" + gFolder + "/" + name +
                                ".manifest' '" + gFolder + "/" + name + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 &&
           CResourceManager::Instance()->OpenRezFile((gFolder + "/" + name).c_str()) != nullptr;
}

// Runs the benchmarks the command line names, removes the folder and ends the process at once: the
// application object and its services live until the process ends.
[[noreturn]] inline void RunBenchmarksAndExit() {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveFolder();
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace table_bench
