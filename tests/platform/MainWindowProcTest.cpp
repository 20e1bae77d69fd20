#include "RendererTestSupport.h"

#include "platform/ControllerState.h"
#include "platform/KeyboardMouse.h"
#include "support/ChildWait.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>
#include <set>

namespace main_window_proc_test {

using renderer_test::DebugText;
using renderer_test::RendererFixture;

int gQuitRequests = 0;
void CountQuit() {
    ++gQuitRequests;
}
uint32_t gLastChar = 0;
int TakeChar(uint32_t c) {
    gLastChar = c;
    return 1;
}

intptr_t Pack(int x, int y) {
    return static_cast<intptr_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

class MainWindowProcTest : public RendererFixture {
protected:
    void SetUp() override {
        Start(kGpuBackendNull);
        ASSERT_EQ(mResult, kResultOk);
        gQuitRequests = 0;
        WindowProc_SetQuitHook(CountQuit);
        WindowProc_SetCharHook(TakeChar);
        Pump();
    }
    void TearDown() override {
        // The key states are the host's, kept for the tests after this one: every key still held
        // is let go, and the polls take the changes.
        if (mRenderer && mRenderer->MainWindow()) {
            while (!mHeld.empty()) Key(mRenderer->MainWindow(), *mHeld.begin(), false, 0);
            Pump();
            for (int i = 0; i < 4; ++i) Host_NextKeyStates();
        }
        WindowProc_SetQuitHook(nullptr);
        WindowProc_SetCharHook(nullptr);
        RendererFixture::TearDown();
    }
    // Drains the queue the way a main-screen frame end does; counts quit messages.
    int Pump() {
        int quits = 0;
        HostMessage m{};
        while (Host_PeekMessage(&m, 1)) {
            if (m.message == kMsgQuit) ++quits;
            Host_TranslateMessage(&m);
            Host_DispatchMessage(&m);
        }
        return quits;
    }
    void Key(HostWindow* w, SDL_Scancode sc, bool down, uint16_t mod) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(w)));
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        if (down)
            mHeld.insert(sc);
        else
            mHeld.erase(sc);
    }
    void Click(HostWindow* w, int x, int y) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(w)));
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }
    void Type(HostWindow* w, const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Host_GetNativeWindow(w)));
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        SDL_PushEvent(&e);
    }
    int64_t Stored(const char* key) {
        KeyValueFile f("dx11_settings.dat");
        f.Load();
        return f.GetValue(key);
    }

    std::set<SDL_Scancode> mHeld; // keys pushed down and not yet up
};

TEST_F(MainWindowProcTest, SizeAndMoveAreStoredWhileWindowed) {
    HostWindow* main = mRenderer->MainWindow();
    Host_SendMessage(main, kMsgSize, 0, Pack(70, 80));
    EXPECT_EQ(mRenderer->WindowWidth(), 70);
    EXPECT_EQ(Stored("WindowW"), 70);
    EXPECT_EQ(Stored("WindowH"), 80);
    // A minimised window: no rebuild, but the zero size is stored.
    Host_SendMessage(main, kMsgSize, 1, 0);
    EXPECT_EQ(mRenderer->WindowWidth(), 70);
    EXPECT_EQ(Stored("WindowW"), 0);
    Host_MoveWindow(main, 5, 6, 66, 64, 1);
    EXPECT_EQ(Stored("WindowX"), 5);
    EXPECT_EQ(Stored("WindowY"), 6);
    EXPECT_EQ(mRenderer->WindowWidth(), 66);
    // In full screen nothing is stored.
    mRenderer->SetFullscreen(1);
    Host_SendMessage(main, kMsgSize, 0, Pack(90, 91));
    Host_MoveWindow(main, 7, 8, 64, 64, 1);
    EXPECT_EQ(Stored("WindowW"), 66);
    EXPECT_EQ(Stored("WindowX"), 5);
    // The client area cannot be dragged below 800 x 600.
    HostMinMaxInfo info{};
    Host_SendMessage(main, kMsgGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(info.minTrackWidth, 800);
    EXPECT_EQ(info.minTrackHeight, 600);
}

// A window only moved keeps its whole place: a start takes a place back only with its size.
TEST_F(MainWindowProcTest, AMoveAloneKeepsTheWholePlace) {
    HostWindow* main = mRenderer->MainWindow();
    HostRect client{};
    ASSERT_TRUE(Host_GetClientRect(main, &client));
    ASSERT_EQ(Stored("WindowW"), 0);
    Host_MoveWindowClient(main, 40, 30, client.right, client.bottom);
    EXPECT_EQ(Stored("WindowX"), 40);
    EXPECT_EQ(Stored("WindowY"), 30);
    EXPECT_EQ(Stored("WindowW"), client.right);
    EXPECT_EQ(Stored("WindowH"), client.bottom);
}

// Alt+Enter switches between full screen and a window, unless one of its keys is bound to play; no
// key ends the program: Shift (the left flipper) held with Esc (pause) once destroyed the window
// and quit, the game lost.
uint32_t gPlayBindings[kControlActions] = {};

TEST_F(MainWindowProcTest, AltEnterTogglesFullScreenAndNoKeyChordQuits) {
    HostWindow* main = mRenderer->MainWindow();
    Key(main, SDL_SCANCODE_RETURN, true, 0); // Enter alone: nothing
    Key(main, SDL_SCANCODE_RETURN, false, 0);
    Pump();
    EXPECT_EQ(mRenderer->IsFullscreen(), 0);
    auto altEnter = [&] {
        Key(main, SDL_SCANCODE_LALT, true, KMOD_LALT);
        Key(main, SDL_SCANCODE_RETURN, true, KMOD_LALT);
        Key(main, SDL_SCANCODE_RETURN, true, KMOD_LALT); // the window system's repeat: nothing
        Key(main, SDL_SCANCODE_RETURN, false, KMOD_LALT);
        Key(main, SDL_SCANCODE_F4, true, KMOD_LALT); // Alt+F4 does nothing
        Key(main, SDL_SCANCODE_F4, false, KMOD_LALT);
        Key(main, SDL_SCANCODE_LALT, false, 0);
        Pump();
    };
    for (int round = 1; round <= 2; ++round) {
        altEnter();
        EXPECT_EQ(mRenderer->IsFullscreen(), round == 1 ? 1 : 0);
    }
    // The left Alt plays the left flipper: Alt+Enter is no chord of the program's.
    std::memset(gPlayBindings, 0, sizeof gPlayBindings);
    gPlayBindings[0] = kVkLMenu;
    InputHooks hooks{};
    hooks.keyBindings = [] { return static_cast<const uint32_t*>(gPlayBindings); };
    Input_SetHooks(&hooks);
    altEnter();
    EXPECT_EQ(mRenderer->IsFullscreen(), 0);
    Input_SetHooks(nullptr);
    EXPECT_TRUE(Host_IsWindow(main));

    mRenderer->SetFullscreen(1);
    for (const SDL_Scancode held :
         {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}) {
        const uint16_t mod = held == SDL_SCANCODE_LALT    ? KMOD_LALT
                             : held == SDL_SCANCODE_LCTRL ? KMOD_LCTRL
                                                          : KMOD_SHIFT;
        Key(main, held, true, mod);
        Key(main, SDL_SCANCODE_ESCAPE, true, mod);
        Key(main, SDL_SCANCODE_ESCAPE, false, mod);
        Key(main, held, false, 0);
        EXPECT_EQ(Pump(), 0);
    }
    EXPECT_TRUE(Host_IsWindow(main));
    EXPECT_EQ(mRenderer->IsFullscreen(), 1);
    EXPECT_EQ(gQuitRequests, 0);
    mRenderer->SetFullscreen(0);
}

TEST_F(MainWindowProcTest, CharactersMouseAndPaint) {
    HostWindow* main = mRenderer->MainWindow();
    Type(main, "z");
    Pump();
    EXPECT_EQ(gLastChar, 'z');
    Host_SendMessage(main, kMsgMouseMove, 0, Pack(3, 4));
    gCursorVisible = 0;
    const uint32_t before = gLastMouseMoveTime = 0;
    Host_SendMessage(main, kMsgMouseMove, 0, Pack(3, 4)); // the same position: nothing
    EXPECT_EQ(gCursorVisible, 0);
    EXPECT_EQ(gLastMouseMoveTime, before);
    Host_SendMessage(main, kMsgMouseMove, 0, Pack(5, 4));
    EXPECT_EQ(gCursorVisible, 1);
    EXPECT_EQ(gLastMousePos, Pack(5, 4));
    // The wheel's turns are gathered for the pointer provider: one notch away from the player
    // scrolls toward the start of a list.
    Pointer_TakeWheel();
    Host_SendMessage(main, kMsgMouseWheel, uintptr_t(uint32_t(120) << 16), 0);
    EXPECT_FLOAT_EQ(Pointer_TakeWheel(), -1.0f);
    EXPECT_FLOAT_EQ(Pointer_TakeWheel(), 0.0f);
    Host_SendMessage(main, kMsgActivate, 1, 0);
    Host_SendMessage(main, kMsgActivateApp, 1, 0);
    EXPECT_EQ(gWindowActive, 1);
    EXPECT_EQ(gAppActive, 1);
    GpuNull_ClearCalls();
    Host_SendMessage(main, kMsgPaint, 0, 0);
    EXPECT_NE(std::find(GpuNull_Calls().begin(), GpuNull_Calls().end(),
                        "Present " + GpuNull_Name(mRenderer->MainSwapChain()) + " 1 0"),
              GpuNull_Calls().end());
    EXPECT_EQ(Host_SendMessage(main, kMsgSysCommand, kSysCmdScreenSave, 0), 0);
}

// Closing the window from the desktop asks the program to quit, as its menu does: it then shuts
// down in its order (saves, the online end, the watchdog). Before, the close ended the process on
// the spot, skipping all of that.
TEST_F(MainWindowProcTest, ClosingTheWindowAsksTheProgramToQuit) {
    // In a child, whose own code says that it went on after the close.
    constexpr int kWentOn = 7;
    EXPECT_EQ(child_wait::RunInChild(
                  [this] {
                      Host_SendMessage(mRenderer->MainWindow(), kMsgClose, 0, 0);
                      Host_SendMessage(mRenderer->MainWindow(), kMsgSysCommand, kSysCmdClose, 0);
                      // The window goes with the program.
                      _exit(gQuitRequests == 2 && Host_IsWindow(mRenderer->MainWindow()) ? kWentOn : 3);
                  },
                  60),
              kWentOn);
}

TEST_F(MainWindowProcTest, TheTextEntryBox) {
    OpenInputBox("Name", "");
    HostWindow* box = InputBoxWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(InputBoxClosed(), 0);
    HostRect cr{};
    Host_GetClientRect(box, &cr);
    const int by = (cr.bottom - 77) / 2 + 53;
    Click(box, 10, 35); // the edit field
    Type(box, "abcdef");
    Click(box, cr.right / 2 - 70, by + 5); // "Ok"
    EXPECT_GE(Pump(), 1);
    EXPECT_EQ(InputBoxClosed(), 1);
    EXPECT_EQ(InputBoxWindow(), nullptr);
    char dst[8] = "zzzzzzz";
    EXPECT_EQ(GetInputBoxText(dst, 4), 4);
    EXPECT_EQ(std::string(dst, 7), "abcdzzz");
    EXPECT_EQ(GetInputBoxText(dst, 100), 4);

    // "Cancel" after typing leaves the text empty; so does the close button.
    OpenInputBox("Mail", "x@y");
    box = InputBoxWindow();
    Click(box, 10, 35);
    Type(box, "typed");
    Click(box, cr.right / 2 + 30, by + 5);
    Pump();
    EXPECT_EQ(InputBoxClosed(), 1);
    EXPECT_EQ(GetInputBoxText(dst, 8), 0);
    OpenInputBox("Pass", "secret");
    Host_SendMessage(InputBoxWindow(), kMsgSysCommand, kSysCmdClose, 0);
    EXPECT_EQ(InputBoxClosed(), 1);
    EXPECT_EQ(GetInputBoxText(dst, 8), 0);
}

} // namespace main_window_proc_test
