/*
 * Prepares a headless process for a fuzz target and gives the targets their shared helpers.
 * libFuzzer calls LLVMFuzzerInitialize once before the first input; it moves the process into a
 * private folder, points the engine's directories there and only then runs the target's own
 * set-up. With --write-seeds it writes the seeds and exits instead of fuzzing. The folder's path,
 * gWorkFolder, is shared by the directory callback, the save paths and the clean-up. Targets name
 * their files relative to that folder, so they rely on the change of directory.
 */
#include "FuzzSupport.h"

#include "engine/CPCHeapManager.h"
#include "engine/Log.h"
#include "engine/Lz.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFormat.h"
#include "engine/SaveFolder.h"
#include "host/DebugOutput.h"
#include "host/Gpu.h"
#include "host/GpuNull.h"
#include "platform/Direct3DBase.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/TextureLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz_support {

std::string gWorkFolder;

void DiscardDebugOutput(const char*, void*) {}

char* WorkFolder(char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s/", gWorkFolder.c_str());
    return buffer;
}

// A private working folder, so that the loaders' files of parallel runs never meet.
void EnterWorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pbfuzz.XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, terminated copy of the pattern.
    // Failing here ends the process, as the targets would otherwise write their files into the
    // caller's folder.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()) || chdir(name.data()) != 0) {
        std::fprintf(stderr, "fuzz: no working folder\n");
        std::exit(1);
    }
    gWorkFolder = name.data();
    // Opening a file for writing does not create its folder, and the save file target writes below
    // "Dev/".
    mkdir("Dev", 0700);
}

void WriteSeeds(const char* folder) {
    FuzzSeeds seeds;
    FuzzTarget_Seeds(&seeds);
    // The result is ignored: a folder that exists already is fine, and one that could not be made
    // shows when the first seed fails to open.
    mkdir(folder, 0700);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(folder) + "/seed" + std::to_string(i);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f ||
            (!seeds[i].empty() && std::fwrite(seeds[i].data(), 1, seeds[i].size(), f) != seeds[i].size())) {
            std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
            std::exit(1);
        }
        std::fclose(f);
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), folder);
}

} // namespace fuzz_support

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The last argument 0 keeps a value the caller has already set, so a run can choose other
    // drivers; the folders below are set with 1 and always replaced.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const char* seedsFolder = nullptr;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "--write-seeds=", 14) == 0) seedsFolder = (*argv)[i] + 14;
    char cwd[4096];
    // Taken before the working folder is entered, so that a relative seed folder still means the
    // caller's: "out" given from /src becomes /src/out.
    const std::string caller = getcwd(cwd, sizeof cwd) ? cwd : ".";

    fuzz_support::EnterWorkFolder();
    // Settings, saves and the store live in the working folder, never in the user's own.
    setenv("HOME", fuzz_support::gWorkFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", fuzz_support::gWorkFolder.c_str(), 1);
    setenv("XDG_DATA_HOME", fuzz_support::gWorkFolder.c_str(), 1);
    KeyValueFile_SetDirectoryFn(fuzz_support::WorkFolder);
    SaveFolder_SetDirectoryFn(fuzz_support::WorkFolder);
    CPCHeapManager::GetInstance();
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    Host_SetDebugOutputSink(fuzz_support::DiscardDebugOutput, nullptr);
    Log_GetAssertSwitches()->allDisabled = 1;

    // Comes before the seeds, which may need it: the save file target writes its cloud seed
    // through the store that its set-up opens.
    FuzzTarget_Init();
    if (seedsFolder) {
        // The joined string is a temporary, but it lives until the whole call has returned, so its
        // pointer stays valid inside WriteSeeds.
        fuzz_support::WriteSeeds(seedsFolder[0] == '/' ? seedsFolder : (caller + "/" + seedsFolder).c_str());
        std::exit(0);
    }
    return 0;
}

// Steps out of the folder before deleting it. Errors are ignored, and the cleared name makes a
// second call do nothing.
void Fuzz_RemoveWorkFolder() {
    if (fuzz_support::gWorkFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(ignored), ignored);
    std::filesystem::remove_all(fuzz_support::gWorkFolder, ignored);
    fuzz_support::gWorkFolder.clear();
}

std::string Fuzz_SaveFilePath(const char* logicalName) {
    char hex[600];
    HexEncodeName(logicalName, hex);
    return fuzz_support::gWorkFolder + "/" + hex + ".dat";
}

FuzzBytes Fuzz_ReadFile(const char* path) {
    FuzzBytes out;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

// Accesses to a volatile may not be dropped, so the value has to be computed. The unsigned sum may
// wrap without harm.
void Fuzz_Keep(uint64_t value) {
    static volatile uint64_t kept;
    kept = kept + value;
}

FuzzBytes Fuzz_DemoFile(const char* relative) {
    return Fuzz_ReadFile((std::string(PB_BINARY_DIR) + "/" + relative).c_str());
}

FuzzBytes Fuzz_Text(const std::string& text) {
    return FuzzBytes(text.begin(), text.end());
}

// Opening with "wb" empties the file first, so nothing of a longer earlier input stays behind a
// shorter one. With size 0 the data pointer is not used and may be null.
void Fuzz_WriteFile(const char* path, const void* data, size_t size) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The settings file, the backend and the screen rectangles are all in place before the renderer is
// made and initialised. A failed start ends the process, so later calls never get a half-started
// renderer.
LumenorRenderer* Fuzz_NullRenderer() {
    static LumenorRenderer* renderer = nullptr;
    if (renderer) return renderer;
    static const float kRects[3][4] = {{0, 0, 64, 64}, {0, 0, 48, 32}, {0, 0, 32, 16}};
    KeyValueFile settings("dx11_settings.dat");
    settings["BackBufferW"] = 600;
    settings["BackBufferH"] = 600;
    settings["MSAAS"] = 1;
    settings["MultiScreen"] = 1;
    settings.Save();
    Gpu_SetBackend(kGpuBackendNull);
    Direct3DBase_SetScreenRects(kRects);
    renderer = new LumenorRenderer;
    LumenorRenderer::SetCurrent(renderer);
    if (renderer->Initialize(nullptr, kShowNormal, MainWindowProc, 96.0f) != kResultOk) {
        std::fprintf(stderr, "fuzz: the null renderer did not start\n");
        std::exit(1);
    }
    return renderer;
}

void Fuzz_ForgetGpuCalls() {
    GpuNull_ClearCalls();
}

// Lays out the stored bytes, then the directory padded with zeros to a multiple of 2048, then the
// trailer. Two plain entries of 100 and 50 bytes get offsets 0 and 100, and the directory starts
// at 150.
FuzzBytes Fuzz_MakeRez(int32_t first, const std::vector<FuzzRezEntry>& entries) {
    FuzzBytes file;
    std::vector<RezDirEntry> directory;
    for (const FuzzRezEntry& e : entries) {
        RezDirEntry d{};
        d.offset = uint32_t(file.size());
        d.unpackedSize = uint32_t(e.bytes.size());
        d.type = e.type;
        if (e.compress) {
            // Sized for the worst case first, then cut to what the packer wrote; storedSize must
            // be that final size, while unpackedSize keeps the original one.
            FuzzBytes packed(LzCompressBound(uint32_t(e.bytes.size())));
            packed.resize(
                LzCompress(e.bytes.data(), uint32_t(e.bytes.size()), packed.data(), uint32_t(packed.size())));
            file.insert(file.end(), packed.begin(), packed.end());
            d.storedSize = uint32_t(packed.size());
            d.flags = kRezFlagCompressed;
        } else {
            file.insert(file.end(), e.bytes.begin(), e.bytes.end());
            d.storedSize = uint32_t(e.bytes.size());
        }
        directory.push_back(d);
    }
    const size_t dirBytes = size_t(RoundUpTo2048(uint64_t(directory.size()) * kRezEntrySize));
    const size_t dirAt = file.size();
    file.resize(dirAt + dirBytes + kRezTrailerSize, 0);
    for (size_t i = 0; i < directory.size(); ++i)
        RezDirEntry_Write(directory[i], &file[dirAt + i * kRezEntrySize]);
    RezHeader h{};
    h.firstIndex = first;
    h.count = int32_t(directory.size());
    RezHeader_Write(h, &file[dirAt + dirBytes]);
    return file;
}

// The tables are set up even when the archive is then refused, so the destructor can free them in
// either case; callers check Open first.
FuzzArchive::FuzzArchive(const char* path, const FuzzBytes& rez) {
    Fuzz_WriteFile(path, rez.data(), rez.size());
    InitResourceTables();
    mOpen = OpenResourceArchive(path) != nullptr;
}

FuzzArchive::~FuzzArchive() {
    FreeResourceTables();
}
