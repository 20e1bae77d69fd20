#pragma once

// What every fuzz target shares: the set-up of a headless process (engine heaps, silent debugger
// output, a private working folder, the null GPU backend), writing inputs into files, packing
// them into .rez archives, and the seed corpus each target writes with our own writers.
//
// Each target defines FuzzTarget_Init (once per process, before anything else of the target),
// FuzzTarget_Seeds (the seed inputs) and LLVMFuzzerTestOneInput. Run a target with
// --write-seeds=FOLDER to write its seeds there and end; fuzz/run.sh does that for an empty
// corpus. In the test build the driver of fuzz/replay/ runs the seeds and the kept findings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;
using FuzzSeeds = std::vector<FuzzBytes>;

void FuzzTarget_Init();
void FuzzTarget_Seeds(FuzzSeeds* seeds);

// Removes the private working folder of the process (the replay driver does at its end).
void Fuzz_RemoveWorkFolder();

// Keeps a value the target read, so that the reads are not optimised away.
void Fuzz_Keep(uint64_t value);

// Text as bytes.
FuzzBytes Fuzz_Text(const std::string& text);

// Writes the bytes into a file of the working folder (created or replaced); reads a whole file
// (empty when it cannot be read).
void Fuzz_WriteFile(const char* path, const void* data, size_t size);
FuzzBytes Fuzz_ReadFile(const char* path);
// A file of the build's demo data, named from the build folder ("data/PC11/...",
// "data_stage/table_Estrovel/cameras.txt"); empty when the demo data was not made. Targets that
// take seeds or fixtures from it depend on the demo data target.
FuzzBytes Fuzz_DemoFile(const char* relative);
// The path of a save file by its logical name (the save folder is the working folder).
std::string Fuzz_SaveFilePath(const char* logicalName);

// The renderer on the null GPU backend, installed as the texture loader's slot table (made once;
// the texture targets read through it, so every byte the renderer reads is checked).
class LumenorRenderer;
LumenorRenderer* Fuzz_NullRenderer();
// Forgets the null backend's record of calls; targets that draw call it after every input, so
// that the record does not grow from run to run.
void Fuzz_ForgetGpuCalls();

// One resource of an archive made for a run.
struct FuzzRezEntry {
    uint16_t type;
    bool compress; // stored with the engine's LZ scheme
    FuzzBytes bytes;
};
// The bytes of a .rez archive holding the entries from global index `first` on.
FuzzBytes Fuzz_MakeRez(int32_t first, const std::vector<FuzzRezEntry>& entries);

// Resource tables with one archive open for the life of the object.
class FuzzArchive {
public:
    FuzzArchive(const char* path, const FuzzBytes& rez);
    ~FuzzArchive();
    FuzzArchive(const FuzzArchive&) = delete;
    FuzzArchive& operator=(const FuzzArchive&) = delete;
    bool Open() const { return mOpen; }

private:
    bool mOpen = false;
};
