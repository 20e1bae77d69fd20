#pragma once

// Starting the built program headless in a folder of a test's own: the demo data copied there,
// the program run with the test's environment (its own home, configuration and data folders
// "home", "config" and "data", the offscreen video and dummy audio drivers, software OpenGL, the
// screens it opens on its standard output) and
// awaited, optionally sent a signal while it runs. Header-only: the
// program's place comes from the including test's PB_BINARY_DIR.

#include "platform/KeyValueFile.h"
#include "support/ChildWait.h"

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace program_runner {

// The renderer's display settings as the program stores them.
inline std::string DisplaySettings(const std::vector<std::pair<std::string, int64_t>>& entries) {
    return KeyValueFile::Text(KeyValueFile::Map(entries.begin(), entries.end()));
}

// The end of a test that ran the program in the folder: removed when the test passed, kept and
// named on the output when it failed.
inline void RemoveFolderUnlessFailed(const std::string& folder, bool failed) {
    std::error_code ignored;
    if (!failed)
        std::filesystem::remove_all(folder, ignored);
    else
        std::printf("The program's folder and output: %s\n", folder.c_str());
}

// Copies the demo data the build packed beside the program into the folder; false when the
// data has not been built.
inline bool CopyDemoData(const std::string& folder) {
    const std::filesystem::path data = std::filesystem::path(PB_BINARY_DIR) / "data";
    if (!std::filesystem::exists(data / "PC11" / "Resource" / "TableDefines.rez")) return false;
    std::filesystem::copy(data, folder, std::filesystem::copy_options::recursive);
    // A log left there by a run of the program by hand is no part of the data.
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(folder) / "Log.txt", ignored);
    return true;
}

// A signal to send to the running program once a file exists (it has set itself up by then);
// when it was sent goes to *sentAt.
struct SignalWhen {
    int signal = 0;
    std::string file;
    std::chrono::steady_clock::time_point* sentAt = nullptr;
};

// Runs the program in the folder; its exit code (128 + the signal when a signal ended it), -1
// when it did not end in time, -2 when it could not be started. The standard output goes to
// stdoutFile when one is named, the standard error to stderrFile.
inline int RunProgram(const std::string& folder, const std::vector<std::string>& extraEnv,
                      const std::vector<std::string>& args = {}, const std::string& stdoutFile = "",
                      SignalWhen send = {}, const std::string& stderrFile = "") {
    const std::string program = std::string(PB_BINARY_DIR) + "/pinball";
    if (access(program.c_str(), X_OK) != 0) return -2;
    // The environment of the test, then the program's own settings, then the test's extras.
    std::map<std::string, std::string> values;
    auto put = [&](const std::string& entry) {
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) values[entry.substr(0, eq)] = entry.substr(eq + 1);
    };
    for (char** e = environ; *e; ++e) put(*e);
    for (const std::string& e :
         {"HOME=" + folder + "/home", "XDG_CONFIG_HOME=" + folder + "/config",
          "XDG_DATA_HOME=" + folder + "/data", std::string("SDL_VIDEODRIVER=offscreen"),
          std::string("SDL_AUDIODRIVER=dummy"), std::string("LIBGL_ALWAYS_SOFTWARE=1"),
          // The application object lives until the process ends.
          std::string("ASAN_OPTIONS=detect_leaks=0"),
          // The screens it opens, on its standard output too.
          std::string("PINBALL_SCREEN_TRACE=1")})
        put(e);
    for (const std::string& e : extraEnv) put(e);
    std::vector<std::string> env;
    for (const auto& [name, value] : values) env.push_back(name + "=" + value);
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    for (std::string& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) return -2;
    if (child == 0) {
        child_wait::DefaultSignals();
        if (chdir(folder.c_str()) != 0) _exit(120);
        for (const auto& [file, target] : {std::pair{&stdoutFile, 1}, std::pair{&stderrFile, 2}}) {
            if (file->empty()) continue;
            const int fd = open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, target) < 0) _exit(122);
            close(fd);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(121);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (send.signal && std::filesystem::exists(send.file)) {
            kill(child, send.signal);
            if (send.sentAt) *send.sentAt = std::chrono::steady_clock::now();
            send.signal = 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace program_runner
