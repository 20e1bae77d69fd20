// Letters typed through a key the keyboard layout lacks: an input tool (xdotool here, as on-screen
// keyboards do) binds the letter to a spare key, presses it and binds the key back. A program that
// reads its input a frame later must still find every letter in its text field, as the X programs
// that read at once do. The window layer runs on a virtual X server of the test's own, in a child
// process (the video driver is X11 there, not the tests' offscreen one), and reads its input only
// once the tool has typed everything and bound its keys back: the latest a busy frame reads it. The
// test binds the spare key itself and binds it back once the window layer's thread has taken its
// presses, as a prompt X program takes them (xdotool's own binding lasts a fixed few milliseconds,
// which a loaded machine's thread may miss). The X headers' short macros keep this file out of the
// unity batches (cmake/UnityOptOut.txt).

#include "support/TypingWindow.h"
#include "support/XSession.h"

#include "gui/GUITextField.h"
#include "host/Window.h"
#include "host/WindowKeyText.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Last: the X headers' short macros (None) would reach GoogleTest's names.
#include "support/XlibAtRunTime.h"

namespace window_key_text_test {

using namespace x_session;

using typing_window::Pump;

// A step of the typing: xdotool's arguments; with a key symbol, a spare key is bound to it while
// xdotool types (xdotool then finds the letter on the layout) and bound back to nothing once the
// window layer's thread has taken that many presses of it.
struct Step {
    std::vector<std::string> xdotool;
    unsigned long bound = 0;
    int presses = 1;
};

// The first key of the display bound to nothing (0 when there is none).
int SpareKey(const xlib_at_run_time::Xlib& x, Display* d) {
    int first = 0, last = -1;
    x.keycodes(d, &first, &last);
    for (int code = first; code <= last; ++code) {
        int per = 0;
        KeySym* syms = x.keyboardMapping(d, KeyCode(code), 1, &per);
        bool empty = true;
        for (int i = 0; syms && i < per; ++i) empty = empty && syms[i] == NoSymbol;
        if (syms) x.free(syms);
        if (empty) return code;
    }
    return 0;
}

// In the child: a window on the display, focused; the steps typed by xdotool while the window layer
// reads nothing; then its input read until the field holds the text (or half a minute passed). The
// field's text goes to the file; the exit code says how far it came.
int TypeIntoAWindowReadLate(const std::string& display, const std::vector<Step>& steps,
                            const std::string& text, const std::string& out) {
    // (The parent's video, when a test before this one started it, is the offscreen driver's.)
    Host_QuitVideo();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", display.c_str(), 1);
    if (!Host_InitVideo()) return 10;
    if (!HostKeyText_Running()) return 11;
    const xlib_at_run_time::Xlib& x = xlib_at_run_time::Lib();
    if (!x.Ready()) return 16;
    Display* keys = x.open(display.c_str());
    if (!keys) return 16;
    const int spare = SpareKey(x, keys);
    if (!spare) return 17;
    const HostWindowClass wc{"KeyTextClass", typing_window::Procedure, 0};
    Host_RegisterWindowClass(&wc);
    HostWindow* window =
        Host_CreateWindow("KeyTextClass", "keys", kStylePopup | kStyleVisible, 0, 0, 320, 240, nullptr, 0);
    if (!window) return 12;
    GUITextField field(nullptr);
    FocusedTextField = &field;
    auto* sdl = static_cast<SDL_Window*>(Host_GetNativeWindow(window));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    // The window takes the keyboard (once it is on the screen), then SDL's word that it has it.
    Pump();
    if (Run({"xdotool", "search", "--sync", "--name", "^keys$", "windowfocus", "--sync"}, &env) != 0)
        return 13;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (SDL_GetKeyboardFocus() != sdl && Clock::now() < deadline) {
        Pump();
        Sleep(10);
    }
    if (SDL_GetKeyboardFocus() != sdl) return 14;
    Pump();
    // Typed while nothing is read: every binding is undone before the window layer looks.
    for (const Step& step : steps) {
        const int before = HostKeyText_PressesTaken(uint32_t(spare));
        if (step.bound) {
            KeySym bound[2] = {KeySym(step.bound), KeySym(step.bound)};
            x.changeKeyboardMapping(keys, spare, 2, bound, 1);
            x.sync(keys, False);
        }
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), step.xdotool.begin(), step.xdotool.end());
        if (Run(command, &env) != 0) return 15;
        if (!step.bound) continue;
        const auto taken = Clock::now() + std::chrono::seconds(30);
        while (HostKeyText_PressesTaken(uint32_t(spare)) < before + step.presses && Clock::now() < taken)
            Sleep(5);
        KeySym nothing[2] = {NoSymbol, NoSymbol};
        x.changeKeyboardMapping(keys, spare, 2, nothing, 1);
        x.sync(keys, False);
    }
    x.close(keys);
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (field.GetText() != text && Clock::now() < until) {
        Pump();
        Sleep(10);
    }
    if (FILE* f = std::fopen(out.c_str(), "wb")) {
        std::fputs(field.GetText(), f);
        std::fclose(f);
    }
    FocusedTextField = nullptr;
    Host_DestroyWindow(window);
    Host_QuitVideo();
    return 0;
}

// The text the field holds once xdotool pressed the keys on a window of a display of the test's own
// that reads its input late; empty (with a failure) when the child did not come through.
std::string TypedIntoAWindow(const std::vector<Step>& steps, const std::string& text) {
    XServer server;
    if (!server.Start(640, 480)) {
        ADD_FAILURE() << "Xvfb did not start";
        return {};
    }
    char folder[] = "/tmp/pb-keytext-XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string out = std::string(folder) + "/typed.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) _exit(TypeIntoAWindowReadLate(server.Display(), steps, text, out));
    int status = 0;
    EXPECT_TRUE(child_wait::WaitForChild(child, 120, &status)) << "the child did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string typed = ReadFile(out);
    std::remove(out.c_str());
    rmdir(folder);
    return typed;
}

TEST(WindowKeyText, LettersOfAKeyBoundForAMomentReachTheFieldWhenReadLate) {
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool missing: run scripts/setup.sh";
    // Letters of the US layout, one it lacks (ü), and two of a script it has none of.
    const std::string text = "J\xC3\xBCrgen 5 \xE6\x97\xA5\xE6\x9C\xAC";
    EXPECT_EQ(TypedIntoAWindow({{{"type", "--delay", "30", "J"}},
                                {{"type", "\xC3\xBC"}, 0xFC},
                                {{"type", "--delay", "30", "rgen 5 "}},
                                {{"type", "\xE6\x97\xA5"}, 0x10065E5},
                                {{"type", "\xE6\x9C\xAC"}, 0x100672C}},
                               text),
              text)
        << "the field holds what was typed, every letter once";
}

// With Caps Lock on, a letter is a capital and Shift makes it small again, as the desktop types it,
// for the letters of the layout (SDL's text) and for a letter the layout lacks (a key bound for a
// moment): a name or a password is typed as on any other program. Caps Lock is put back off.
TEST(WindowKeyText, WithCapsLockOnShiftTypesTheSmallLetter) {
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool missing: run scripts/setup.sh";
    const std::string text = "Aa\xC3\x9C\xC3\xBC"; // "AaÜü"
    EXPECT_EQ(TypedIntoAWindow({{{"key", "Caps_Lock"}},
                                {{"key", "--delay", "30", "a", "shift+a"}},
                                {{"key", "--delay", "30", "udiaeresis", "shift+udiaeresis"}, 0xFC, 2},
                                {{"key", "Caps_Lock"}}},
                               text),
              text);
}

// The symbol of a press by Shift and Caps Lock: a letter key ("a" and "A"), a key an input tool bound
// to one letter for a moment ("ü" on both), a digit key ("1" and "!").
TEST(WindowKeyText, ShiftAndCapsLockChooseTheSymbolAsTheDesktopDoes) {
    constexpr unsigned long a = 0x61, A = 0x41, u = 0xFC, U = 0xDC, one = 0x31, bang = 0x21;
    const struct {
        unsigned long first, second, lower, upper;
        bool shift, capsLock;
        unsigned long typed;
    } cases[] = {
        {a, A, a, A, false, false, a},
        {a, A, a, A, true, false, A},
        {a, A, a, A, false, true, A},
        {a, A, a, A, true, true, a},
        {u, u, u, U, false, false, u},
        {u, u, u, U, true, false, u},
        {u, u, u, U, false, true, U},
        {u, u, u, U, true, true, u},
        {one, bang, one, one, true, false, bang},
        {one, bang, one, one, false, true, one},
        {one, bang, one, one, true, true, bang},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostKeyText_Choose(c.first, c.second, c.lower, c.upper, c.shift, c.capsLock), c.typed)
            << std::hex << c.first << " shift " << c.shift << " caps lock " << c.capsLock;
}

// The key symbols that stand for one letter: Latin-1 and Unicode's; none for the others.
TEST(WindowKeyText, KeySymbolsOfOneLetter) {
    const struct {
        unsigned long keysym;
        uint32_t codePoint;
    } cases[] = {{0x61, 'a'},    {0x20, ' '},    {0xFC, 0xFC},  {0x10065E5, 0x65E5}, {0x10003A9, 0x3A9},
                 {0xFF08, 0},    {0xFE51, 0},    {0x7D9, 0},    {0x1F, 0},           {0x7F, 0},
                 {0x100D800, 0}, {0x1110000, 0}, {0x1000080, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HostKeyText_CodePoint(c.keysym), c.codePoint) << std::hex << c.keysym;
}

} // namespace window_key_text_test
