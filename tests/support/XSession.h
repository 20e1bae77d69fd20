#pragma once

// The real program on a real X server, driven as a person drives it: a virtual X server (Xvfb) of
// the test's own on a free display number, the program started there from a copy of the demo data
// with no sound device, keys held and mouse buttons clicked through xdotool, the screen read back
// with ImageMagick's import, and the program's console, log and presented frames read as it runs.
// Header-only: the program's place comes from the including test's PB_BINARY_DIR, the
// frame-counting library's from its PB_TEST_LIBS_DIR. Every process started here is
// ended by the session when it goes.

#include "support/ChildWait.h"

#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace x_session {

using Clock = std::chrono::steady_clock;

inline void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Whether a program can be found on the PATH.
inline bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// In a child just forked: the child is killed when the test ends, however it ends (a crash, a
// SIGKILL at the test's time limit), so that no program or server outlives it.
inline void DieWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(122); // the test ended before the line above
}

// Starts a program with the given environment (null: the test's); its pid, or -1. The standard
// output goes to outFile when one is named, the standard error to errFile.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>* env = nullptr,
                   const std::string& outFile = "", const std::string& errFile = "", const std::string& dir = "") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (env) {
        for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    // The output files are made afresh before the program starts, so that what the caller reads
    // of them once this returns is the new program's: a program started again in the same folder
    // would otherwise show, for a moment, what the last one wrote there (its last screen at rest).
    auto output = [](const std::string& file) {
        return file.empty() ? -1 : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    };
    const int out = output(outFile), err = output(errFile);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) {
        if (out >= 0) close(out);
        if (err >= 0) close(err);
        return child < 0 ? -1 : child;
    }
    // The child.
    setpgid(0, 0); // its own group: nothing of it outlives the session
    DieWithParent(parent);
    child_wait::DefaultSignals();
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(120);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (env)
        execvpe(argv[0], argv.data(), envp.data());
    else
        execvp(argv[0], argv.data());
    _exit(121);
}

// Runs a program to its end; its exit code, or -1.
inline int Run(const std::vector<std::string>& args, const std::vector<std::string>* env = nullptr) {
    const pid_t pid = Spawn(args, env, "/dev/null", "/dev/null");
    if (pid < 0) return -1;
    const int code = child_wait::ExitCodeWithin(pid, 120);
    return code < 128 ? code : -1;
}

// Runs a program to its end and gives what it wrote on its standard output; empty when it failed.
inline std::string Output(const std::vector<std::string>& args,
                          const std::vector<std::string>* env = nullptr) {
    char name[] = "/tmp/pboutput.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "";
    close(fd);
    const pid_t pid = Spawn(args, env, name, "/dev/null");
    const int code = pid < 0 ? -1 : child_wait::ExitCodeWithin(pid, 120);
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    unlink(name);
    return code == 0 ? text.str() : "";
}

// Ends a process group started by Spawn: SIGTERM, then SIGKILL after a grace time.
inline void EndGroup(pid_t pid, int graceMs = 2000) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 50) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        Sleep(50);
    }
    kill(-pid, SIGKILL);
    child_wait::WaitForChild(pid, 60);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An RGB picture of the screen.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Empty() const { return rgb.empty(); }
    const uint8_t* At(uint32_t x, uint32_t y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

inline Picture ReadPng(const std::string& path) {
    Picture p;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
    p.width = image.width;
    p.height = image.height;
    return p;
}

// The number of distinct colours in a rectangle of the picture (the whole picture by default).
inline size_t Colours(const Picture& p, uint32_t x0 = 0, uint32_t y0 = 0, uint32_t x1 = ~0u, uint32_t y1 = ~0u) {
    std::set<uint32_t> colours;
    for (uint32_t y = y0; y < std::min(y1, p.height); ++y)
        for (uint32_t x = x0; x < std::min(x1, p.width); ++x) {
            const uint8_t* c = p.At(x, y);
            colours.insert(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16);
        }
    return colours.size();
}

// The share of pixels (0 to 1) of a rectangle that differ between two pictures of one size.
inline double Changed(const Picture& a, const Picture& b, uint32_t x0 = 0, uint32_t y0 = 0, uint32_t x1 = ~0u,
                      uint32_t y1 = ~0u) {
    if (a.width != b.width || a.height != b.height || a.Empty()) return 1.0;
    x1 = std::min(x1, a.width);
    y1 = std::min(y1, a.height);
    if (x1 <= x0 || y1 <= y0) return 0.0;
    size_t differ = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            if (std::memcmp(a.At(x, y), b.At(x, y), 3) != 0) ++differ;
    return double(differ) / double(size_t(x1 - x0) * (y1 - y0));
}

// A virtual X server of the session's own: the first free display number (-displayfd lets the
// server itself pick one that no other server holds), or PB_TEST_DISPLAY's number where a machine
// hands display numbers out to its users, or the number asked for (false when it is taken).
// Its keys do not repeat unless asked for (keyRepeat): a key the test sends is one press however
// long the server takes, on a loaded machine, to come from its press to its release.
class XServer {
public:
    // A start that fails (on a machine whose every core is busy, a server once gave no display
    // number within its half minute) is tried again, twice, each failure said with what the server
    // printed.
    bool Start(int width, int height, int display = -1, bool keyRepeat = false) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            std::string errors;
            if (StartOnce(width, height, display, keyRepeat, &errors)) return true;
            std::fprintf(stderr, "Xvfb did not start (try %d of 3): %s\n", attempt,
                         errors.empty() ? "it printed nothing" : errors.c_str());
        }
        return false;
    }
    ~XServer() { EndGroup(mPid); }
    const std::string& Display() const { return mDisplay; }
    // Stops the server (SIGSTOP: it takes connections and answers nothing, as a hung or remote
    // display does) or lets it go on.
    void Pause(bool paused) {
        if (mPid > 0) kill(-mPid, paused ? SIGSTOP : SIGCONT);
    }
    // Ends the server under its clients, as a crash (SIGKILL) or a session's end (SIGTERM) does,
    // and waits until it has gone.
    void Stop(int signal) {
        if (mPid <= 0) return;
        kill(-mPid, signal);
        child_wait::WaitForChild(mPid, 30);
        mPid = -1;
    }

private:
    bool StartOnce(int width, int height, int display, bool keyRepeat, std::string* errors) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // What the server prints goes to a file of its own, read back when the start fails.
        char errorsPath[] = "/tmp/pbxvfb.XXXXXX";
        const int errorsFd = mkstemp(errorsPath);
        auto readErrors = [&] {
            if (errorsFd < 0) return;
            std::ifstream in(errorsPath);
            std::stringstream text;
            text << in.rdbuf();
            *errors = text.str();
            if (errors->size() > 2000) *errors = errors->substr(errors->size() - 2000);
            close(errorsFd);
            unlink(errorsPath);
        };
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args = {
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
            "tcp",  "-noreset",   keyRepeat ? "r" : "-r"};
        if (const char* fixed = std::getenv("PB_TEST_DISPLAY"); fixed && *fixed)
            args.insert(args.begin() + 1, std::string(":") + fixed);
        else if (display >= 0)
            args.insert(args.begin() + 1, ":" + std::to_string(display));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        mPid = fork();
        if (mPid == 0) {
            setpgid(0, 0);
            DieWithParent(parent);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            if (errorsFd >= 0) dup2(errorsFd, 2);
            execvp("Xvfb", argv.data());
            _exit(121);
        }
        close(fds[1]);
        if (mPid < 0) {
            close(fds[0]);
            readErrors();
            return false;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        char c;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (Clock::now() < deadline) {
            const ssize_t n = read(fds[0], &c, 1);
            if (n == 1) {
                if (c == '\n') break;
                number += c;
            } else if (n == 0) {
                break;
            } else {
                Sleep(20);
            }
        }
        close(fds[0]);
        if (number.empty()) {
            EndGroup(mPid);
            mPid = -1;
            readErrors();
            return false;
        }
        readErrors();
        mDisplay = ":" + number;
        return true;
    }

    pid_t mPid = -1;
    std::string mDisplay;
};

// The environment of a tool run on the server: the test's, with the server's display.
inline std::vector<std::string> OnDisplay(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    return env;
}

// What a tool run on the server's display printed; empty when it failed.
inline std::string OutputOn(const std::string& display, const std::vector<std::string>& args) {
    const std::vector<std::string> env = OnDisplay(display);
    return Output(args, &env);
}

// Where a window stands on the screen and its size, from what `xwininfo -id` printed of it (its
// drawing area, without a window manager's frame); not Found() when it printed none.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool Found() const { return width > 0; }
    bool operator==(const WindowPlace&) const = default;
};
inline WindowPlace PlaceInWindowInfo(const std::string& info) {
    WindowPlace at;
    const struct {
        const char* label;
        int* value;
    } kFields[] = {{"Absolute upper-left X:", &at.x},
                   {"Absolute upper-left Y:", &at.y},
                   {"Width:", &at.width},
                   {"Height:", &at.height}};
    for (const auto& field : kFields) {
        const size_t found = info.find(field.label);
        if (found == std::string::npos ||
            std::sscanf(info.c_str() + found + std::strlen(field.label), "%d", field.value) != 1)
            return WindowPlace{};
    }
    return at;
}

// A window manager on the server (openbox), as on a desktop: it frames each window with a title
// bar and borders and places a new window by its frame. Its settings and caches go to a folder of
// the test's own.
class WindowManager {
public:
    bool Start(const XServer& server, const std::string& home) {
        mDisplay = server.Display();
        std::vector<std::string> env = OnDisplay(mDisplay);
        std::erase_if(
            env, [](const std::string& e) { return e.rfind("HOME=", 0) == 0 || e.rfind("XDG_", 0) == 0; });
        env.push_back("HOME=" + home);
        std::filesystem::create_directories(home);
        mPid = Spawn({"openbox", "--sm-disable"}, &env, "/dev/null", "/dev/null");
        if (mPid <= 0) return false;
        // It manages the screen once it has named its check window on the root window.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        const std::vector<std::string> tool = OnDisplay(mDisplay);
        while (Clock::now() < deadline) {
            if (Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &tool).find("window id") !=
                std::string::npos)
                return true;
            Sleep(100);
        }
        return false;
    }
    ~WindowManager() { EndGroup(mPid); }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

// Whether a window manager can be started (scripts/setup.sh --test installs one).
inline bool WindowManagerInstalled() {
    return OnPath("openbox") && OnPath("xprop");
}

// The program on the server, in a folder of its own with the demo data, and the tools that drive it.
class Player {
public:
    Player(const XServer& server, const std::string& folder) : mDisplay(server.Display()), mFolder(folder) {}
    ~Player() { EndGroup(mPid); }

    // Starts the program: its own home and data folders, no sound device, software OpenGL. The
    // extra environment comes last. A launcher (a program and its arguments, "setpriv ...") starts
    // the program when one is given; `program` is another build's program (the test build's when
    // empty).
    bool Start(const std::vector<std::string>& extraEnv = {}, const std::vector<std::string>& args = {},
               const std::vector<std::string>& launcher = {}, const std::string& program = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // The test's headless drivers and sanitizer options are not the player's.
            if (entry.rfind("SDL_", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
                entry.rfind("XDG_", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0 ||
                entry.rfind("PULSE_", 0) == 0 || entry.rfind("AUDIODEV=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        for (const std::string& e :
             {"DISPLAY=" + mDisplay, "HOME=" + mFolder + "/home", "XDG_CONFIG_HOME=" + mFolder + "/config",
              "XDG_DATA_HOME=" + mFolder + "/data", "XDG_RUNTIME_DIR=" + mFolder + "/run",
              // No sound device: no sound server to reach, whatever the machine has.
              "PULSE_SERVER=unix:" + mFolder + "/no-sound-server", std::string("AUDIODEV=/dev/null/none"),
              std::string("LIBGL_ALWAYS_SOFTWARE=1"),
              // The frames it presents are counted by a small library loaded into it (Frames).
              "LD_PRELOAD=" + std::string(PB_TEST_LIBS_DIR) + "/libFrameCounter.so",
              "PB_FRAME_COUNTER=" + Counter(),
              // The same library holds the drawing to a slower rate when the test asks (HoldFrameRate),
              // and says when a long hold begins (HoldNextPresent).
              "PB_FRAME_MIN_MS_FILE=" + FrameLimit(), "PB_FRAME_HOLDING_FILE=" + Holding(),
              // The application object lives until the process ends; the program's exit code is the
              // check. The counting library is not built first in the sanitizers' order.
              std::string("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"),
              // The screens it opens, on its standard output too (Menu).
              std::string("PINBALL_SCREEN_TRACE=1")})
            env.push_back(e);
        // The extras replace what stands above under the same name.
        for (const std::string& e : extraEnv) {
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
            env.push_back(e);
        }
        mTraceOnConsole = std::find(env.begin(), env.end(), "PINBALL_SCREEN_TRACE=1") != env.end();
        std::filesystem::create_directories(mFolder + "/run");
        WriteFile(FrameLimit(), "");
        WriteFile(Holding(), "");
        WriteFile(Counter(), ""); // no frames yet: not the last program's count
        std::vector<std::string> argv = launcher;
        argv.push_back(program.empty() ? std::string(PB_BINARY_DIR) + "/pinball" : program);
        for (const std::string& a : args) argv.push_back(a);
        mPid = Spawn(argv, &env, mFolder + "/stdout.txt", mFolder + "/stderr.txt", mFolder);
        return mPid > 0;
    }

    // Whether the program still runs; its exit code once it ended (-1 while it runs, 128 + signal).
    bool Running() {
        if (mPid <= 0) return false;
        int status = 0;
        const pid_t r = waitpid(mPid, &status, WNOHANG);
        if (r == 0) return true;
        if (r == mPid) mExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        mPid = -1;
        return false;
    }
    int ExitCode() const { return mExit; }
    pid_t Pid() const { return mPid; }
    // Waits for the program to end; false when it still runs after the time.
    bool WaitForExit(int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Running())
            if (Clock::now() > deadline) return false;
            else Sleep(100);
        return true;
    }

    // Waits until the program has stopped itself (SIGSTOP, PB_STOP_AT); false when it has not
    // within the seconds or has ended.
    bool WaitForSelfStop(int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline && Running()) {
            const std::string stat = ReadFile("/proc/" + std::to_string(mPid) + "/stat");
            const size_t paren = stat.rfind(')');
            if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'T') return true;
            Sleep(10);
        }
        return false;
    }

    // From now on the program draws at most one frame in that many milliseconds (a slow machine's
    // frame rate); 0 lets it draw at its own rate again.
    void HoldFrameRate(int minMs) const { WriteFile(FrameLimit(), std::to_string(minMs)); }
    // The program's next present waits that long (seconds; a draw that blocks, as a software
    // renderer's under a heavy load or a display that answers late does): true once it waits there,
    // false when it did not come to it within the time.
    bool HoldNextPresent(int seconds, int withinSeconds = 120) {
        WriteFile(Holding(), "");
        HoldFrameRate(seconds * 1000);
        const auto deadline = Clock::now() + std::chrono::seconds(withinSeconds);
        while (std::atoi(ReadFile(Holding()).c_str()) < seconds * 1000 / 2) {
            if (Clock::now() > deadline || !Running()) return false;
            Sleep(10);
        }
        return true;
    }

    // The frames the program has presented so far.
    uint64_t Frames() const {
        const std::string bytes = ReadFile(Counter());
        uint64_t n = 0;
        if (bytes.size() >= sizeof n) std::memcpy(&n, bytes.data(), sizeof n);
        return n;
    }
    // Waits for a span of game time. The game follows the wall clock but steps at most 64 ms a
    // frame: on a slow or loaded machine, at a few frames a second, it runs slower than the clock,
    // and the wait lasts until the program has presented the frames that the span takes too.
    // (A program that stops drawing ends the wait after two minutes more.)
    void WaitGameTime(int ms) {
        const uint64_t until = Frames() + uint64_t(ms / 64 + 2);
        Sleep(ms);
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Frames() < until && Clock::now() < deadline && Running()) Sleep(20);
    }
    // A key held down for a span of game time (the plunger pulled as far as the span pulls it).
    void Hold(const std::string& name, int gameMs) {
        KeyDown(name);
        WaitGameTime(gameMs);
        KeyUp(name);
    }

    std::string Console() const { return ReadFile(mFolder + "/stdout.txt"); }
    std::string Log() const { return ReadFile(mFolder + "/Log.txt"); }

    // The menu on show, as the program's console last named it ("Menu: N"; its log when the
    // console was kept quiet), or -1.
    int Menu() const {
        const std::string text = mTraceOnConsole ? Console() : Log();
        const size_t at = text.rfind("Menu: ");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
    }
    bool WaitForMenu(int menu, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (Menu() == menu) return true;
            if (!Running()) return false;
            Sleep(200);
        }
        return false;
    }

    // The presses and releases of keys and mouse buttons that the program has taken and drawn, as
    // its console last said ("Input drawn: N", said when the test follows the screens there, as it
    // does unless it starts the program with PINBALL_SCREEN_TRACE=0); 0 before it said any.
    int64_t InputDrawn() const {
        const std::string text = Console();
        const size_t at = text.rfind("Input drawn: ");
        return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + 13);
    }

    // The screens' rest, as the program says it (menus/ScreenRestTrace.h): "Screen drawn: N" once
    // a frame has gone out that shows menu N whole, with no change of menu asked for or under way,
    // drawn as the frame before it (its opening, glides and fades over), said again whenever the
    // screen comes to rest after a change or with more of the input drawn; "Screen changed" once
    // it is no longer so. Where in the console it said that the menu it named last (or the given
    // one) is at rest now, with every press and release the test sent drawn (and said so at
    // `since` or later); npos when it has not (yet).
    size_t RestAt(const std::string& text, int menu = -1, size_t since = 0) const {
        const size_t changed = text.rfind("Screen changed\n");
        const size_t named = text.rfind("Menu: ");
        if (named == std::string::npos) return std::string::npos;
        const int shown = std::atoi(text.c_str() + named + 6);
        if (menu >= 0 && shown != menu) return std::string::npos;
        size_t from = std::max(named, since);
        if (mInputSent > 0) {
            size_t drawn = std::string::npos;
            for (size_t at = text.find("Input drawn: "); at != std::string::npos; at = text.find("Input drawn: ", at + 1))
                if (std::atoll(text.c_str() + at + 13) >= mInputSent) {
                    drawn = at;
                    break;
                }
            if (drawn == std::string::npos) return std::string::npos;
            from = std::max(from, drawn);
        }
        const size_t rest = text.find("Screen drawn: " + std::to_string(shown) + "\n", std::max(from, changed == std::string::npos ? 0 : changed));
        return rest;
    }
    // Waits until the program says that the screen of the menu named last (or the given one) is
    // drawn at rest with every press and release sent drawn (RestAt); false when it has not within
    // the seconds or has ended.
    bool WaitForRest(int menu = -1, int seconds = 120) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (RestAt(Console(), menu) == std::string::npos) {
            if (Clock::now() > deadline || !Running()) return false;
            Sleep(20);
        }
        return true;
    }
    // Waits until the program says it has drawn every press and release the test sent, and its
    // screen is at rest after them (a highlight's fade, a list's glide over); false when it has
    // not within the seconds.
    bool WaitForInputDrawn(int seconds = 120) { return WaitForRest(-1, seconds); }
    // Something the test does that the program does not count as a press (the pointer moved, a
    // turn of the wheel), done on a screen at rest, and the screen at rest after it: the program
    // takes such input as no rest (menus/ScreenRestTrace.h), so once it has said the screen was at
    // rest before, the frame that draws the input says "Screen changed" and a rest follows. A rest
    // said before the input reached the program (its word can follow the test's move by a step)
    // comes before that change and is not taken. False when it is not so within the seconds.
    template <typename Act>
    bool AtRestAfter(Act act, int seconds = 120) {
        if (!WaitForRest(-1, seconds)) return false;
        const size_t since = Console().size();
        act();
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const std::string text = Console();
            const size_t changed = text.find("Screen changed\n", since);
            if (changed != std::string::npos && RestAt(text, -1, changed) != std::string::npos) return true;
            if (Clock::now() > deadline || !Running()) return false;
            Sleep(20);
        }
    }
    // Waits for the program to present that many frames more (spans of play; a screen's drawing is
    // awaited with WaitForMenuDrawn or ScreenOf, not by frames).
    bool WaitFrames(int frames, int seconds = 120) {
        const uint64_t until = Frames() + uint64_t(frames);
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Frames() < until) {
            if (Clock::now() > deadline || !Running()) return false;
            Sleep(20);
        }
        return true;
    }
    // Whether the menu on show is the given one within the seconds, drawn whole and at rest
    // (WaitForRest).
    bool WaitForMenuDrawn(int menu, int seconds) { return WaitForMenu(menu, seconds) && WaitForRest(menu, seconds); }
    // A picture of the screen of the menu (-1: the one named last) as the program drew it whole
    // and at rest, with every press and release sent drawn (and with its console from `since` on
    // holding that rest, when given): taken once the program has said so and two more frames have
    // gone out to the X server. Empty when the screen did not come within the seconds, or was left
    // before the picture was taken.
    Picture ScreenOf(int menu, const std::string& name, int seconds = 120, size_t since = 0) {
        if (menu >= 0 && !WaitForMenu(menu, seconds)) return Picture{};
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        size_t rest;
        while ((rest = RestAt(Console(), menu, since)) == std::string::npos) {
            if (Clock::now() > deadline || !Running()) return Picture{};
            Sleep(20);
        }
        WaitFrames(2, seconds);
        Picture shot = Screenshot(name);
        if (Console().find("Menu: ", rest) != std::string::npos) return Picture{};
        return shot;
    }
    // The pointer moved to a point of the program's window, and its screen at rest after it (a
    // highlight under the pointer faded in or out); false when it is not within the seconds. The
    // point must be another than where the pointer stands, inside the window.
    bool Hover(int x, int y, int seconds = 120) {
        return AtRestAfter([&] { MoveMouse(x, y); }, seconds);
    }
    // The wheel turned one notch under the pointer (down or up), and the screen at rest after it
    // (a list's glide over); false when it is not within the seconds. The screen under the pointer
    // must take the wheel.
    bool Wheel(bool down, int seconds = 120) {
        return AtRestAfter([&] { Tool({"click", down ? "5" : "4"}); }, seconds);
    }
    // A key pressed as a person presses it, and the program's word that its press and release are
    // drawn: what a screenshot taken now shows is their effect.
    bool Press(const std::string& name, int holdMs = 100) {
        Key(name, holdMs);
        return WaitForInputDrawn();
    }
    // Keys tapped one after the other by one run of xdotool, gapMs apart, each let go as soon as it
    // went down (however slowly xdotool runs on a loaded machine, no tap lasts long enough to
    // repeat), then the program's word that all of them are drawn.
    bool Taps(const std::vector<std::string>& names, int gapMs) {
        std::vector<std::string> args = {"key", "--delay", std::to_string(gapMs)};
        args.insert(args.end(), names.begin(), names.end());
        Sending(2 * int64_t(names.size()));
        Tool(args);
        return WaitForInputDrawn();
    }

    // xdotool on the server.
    int Tool(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        const std::vector<std::string> env = OnDisplay(mDisplay);
        return Run(args, &env);
    }
    // Where the client area of the program's visible window named `title` stands on the screen, as
    // the X server has it (its drawing area, without a window manager's frame), and its size when
    // asked for; false while the program shows no such window.
    bool ClientPlace(const std::string& title, int* x, int* y, int* width = nullptr,
                     int* height = nullptr) const {
        const std::vector<std::string> env = OnDisplay(mDisplay);
        std::stringstream ids(
            Output({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &env));
        for (std::string id; std::getline(ids, id);) {
            const WindowPlace place = PlaceInWindowInfo(Output({"xwininfo", "-id", id}, &env));
            if (!place.Found()) continue;
            *x = place.x;
            *y = place.y;
            if (width) *width = place.width;
            if (height) *height = place.height;
            return true;
        }
        return false;
    }
    // A key held as a person holds it (100 ms), by its X key name ("Return", "Down", "shift"). One
    // xdotool run presses and releases it: the hold is not lengthened by the start of a second run
    // (a tenth of a second or more on a loaded machine, long enough for a held key to repeat).
    // Every key and mouse button sent is counted (its press and its release), for WaitForInputDrawn.
    void Key(const std::string& name, int holdMs = 100) {
        char hold[32];
        std::snprintf(hold, sizeof hold, "%.3f", holdMs / 1000.0);
        Sending(2);
        Tool({"keydown", name, "sleep", hold, "keyup", name});
    }
    void KeyDown(const std::string& name) {
        Sending(1);
        Tool({"keydown", name});
    }
    void KeyUp(const std::string& name) {
        Sending(1);
        Tool({"keyup", name});
    }
    // Text typed as a person types it, once the program says it has drawn at least its letters'
    // presses and releases (a capital's Shift comes on top).
    bool Type(const std::string& text) {
        const int64_t before = InputDrawn();
        Tool({"type", "--delay", "80", text});
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (InputDrawn() < before + 2 * int64_t(text.size())) {
            if (Clock::now() > deadline || !Running()) return false;
            Sleep(20);
        }
        Sending(0);
        return true;
    }
    void MoveMouse(int x, int y) const { Tool({"mousemove", std::to_string(x), std::to_string(y)}); }
    // A click of the left button at a point of the screen, the button held 100 ms.
    void Click(int x, int y) {
        MoveMouse(x, y);
        Sleep(150);
        Sending(2);
        Tool({"mousedown", "1"});
        Sleep(100);
        Tool({"mouseup", "1"});
    }

    // The whole screen as it is now.
    Picture Screenshot(const std::string& name) {
        const std::string path = mFolder + "/shots/" + name + ".png";
        std::filesystem::create_directories(mFolder + "/shots");
        const std::vector<std::string> env = OnDisplay(mDisplay);
        if (Run({"import", "-window", "root", "png:" + path}, &env) != 0) return Picture{};
        mShots.push_back(path);
        return ReadPng(path);
    }
    const std::vector<std::string>& Shots() const { return mShots; }
    const std::string& Folder() const { return mFolder; }

private:
    // Counts input about to be sent on top of what the program has drawn already (it counts the keys
    // that a tool typed too).
    void Sending(int64_t events) { mInputSent = std::max(mInputSent, InputDrawn()) + events; }
    std::string Counter() const { return mFolder + "/frames.bin"; }
    std::string FrameLimit() const { return mFolder + "/frame_min_ms.txt"; }
    std::string Holding() const { return mFolder + "/frame_holding.txt"; }

    std::string mDisplay, mFolder;
    pid_t mPid = -1;
    int mExit = -1;
    bool mTraceOnConsole = true;
    int64_t mInputSent = 0; // presses and releases of keys and mouse buttons sent to the program
    std::vector<std::string> mShots;
};

// Whether the tools the session needs are installed (scripts/setup.sh installs them).
inline bool ToolsInstalled() {
    return OnPath("Xvfb") && OnPath("xdotool") && OnPath("import");
}

} // namespace x_session
