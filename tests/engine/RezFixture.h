#pragma once

// Helpers for tests that build resource archives with rezpack's writer and watch the log.

#include "engine/CResourceManager.h"
#include "engine/RezWriter.h"
#include "host/DebugOutput.h"
#include "support/ChildWait.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

// Runs rezpack with the given arguments in the current folder; returns its exit code and its
// standard output and error in *output.
inline int RunRezpack(const std::string& args, std::string* output = nullptr) {
    const std::string outFile = "rezpack.out";
    const std::string command = std::string("\"") + PB_REZPACK + "\" " + args + " >" + outFile + " 2>&1";
    const int code = child_wait::RunShell(command, 300);
    if (output) {
        output->clear();
        if (FILE* f = std::fopen(outFile.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) output->append(buf, n);
            std::fclose(f);
        }
    }
    std::remove(outFile.c_str());
    return code >= 0 && code < 128 ? code : -1;
}

// Writes the manifest next to the archive and packs it as rezpack does, in this process (rezpack's
// own tests run the program); true when it packed.
inline bool PackArchive(const TempDir& dir, const std::string& archive, const std::string& manifest) {
    const std::string manifestName = archive + ".manifest";
    dir.Write(manifestName, manifest);
    return RezWriter_PackManifest(dir.File(manifestName), dir.File(archive));
}

// Collects the debugger output (where the log goes while no log file is open).
class LogCapture {
public:
    LogCapture() {
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mText);
    }
    ~LogCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& Text() const { return mText; }
    void Clear() { mText.clear(); }

private:
    std::string mText;
};

// Unloads every resource the resource manager holds, the single ones first, then the ranges; stops
// early when an unload makes no progress.
inline void UnloadAllResources() {
    CResourceManager* rm = CResourceManager::Instance();
    while (!rm->Singles().empty()) {
        const size_t before = rm->Singles().size();
        rm->UnloadResource(rm->Singles().front().rsid);
        if (rm->Singles().size() == before) break;
    }
    while (!rm->Ranges().empty()) {
        const size_t before = rm->Ranges().size();
        rm->UnloadResourceRange(rm->Ranges().front().first, rm->Ranges().front().last);
        if (rm->Ranges().size() == before) break;
    }
}
