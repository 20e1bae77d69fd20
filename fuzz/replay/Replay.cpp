// The driver of a fuzz target in the test build, in place of libFuzzer: sets the target up as
// libFuzzer does, then runs every seed the target makes and every input kept in the folder named
// on the command line (findings, once mended), each in a block of its own size so that a read
// past its end is seen. A sanitizer report, a crash or a hang (the test's time limit) fails it.
//
// usage: fuzz_replay_NAME [FOLDER]

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz_replay {

// The files of the folder, by name (none when there is no such folder).
std::vector<std::string> KeptInputs(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

void Run(const FuzzBytes& input) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[input.empty() ? 1 : input.size()]);
    std::copy(input.begin(), input.end(), block.get());
    LLVMFuzzerTestOneInput(block.get(), input.size());
}

} // namespace fuzz_replay

int main(int argc, char** argv) {
    std::error_code error;
    const std::string folder = argc > 1 ? std::filesystem::absolute(argv[1], error).string() : std::string();
    LLVMFuzzerInitialize(&argc, &argv); // enters the target's own working folder

    FuzzSeeds seeds;
    FuzzTarget_Seeds(&seeds);
    if (seeds.empty()) {
        std::fprintf(stderr, "replay: the target made no seeds\n");
        return 1;
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::fprintf(stderr, "replay: seed %zu (%zu bytes)\n", i, seeds[i].size());
        fuzz_replay::Run(seeds[i]);
    }
    const std::vector<std::string> kept = fuzz_replay::KeptInputs(folder);
    for (const std::string& path : kept) {
        std::fprintf(stderr, "replay: %s\n", path.c_str());
        fuzz_replay::Run(Fuzz_ReadFile(path.c_str()));
    }
    std::printf("replay: %zu seeds and %zu kept inputs ran\n", seeds.size(), kept.size());
    Fuzz_RemoveWorkFolder();
    return 0;
}
