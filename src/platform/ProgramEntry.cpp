#include "platform/ProgramEntry.h"

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/CLuaManager.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "engine/Random.h"
#include "engine/SafeArea.h"
#include "engine/SaveFolder.h"
#include "engine/Str.h"
#include "host/DebugOutput.h"
#include "host/DisplayConnection.h"
#include "host/FolderLock.h"
#include "host/Gpu.h"
#include "host/Http.h"
#include "host/OutsideWait.h"
#include "host/Process.h"
#include "host/Registry.h"
#include "host/Store.h"
#include "host/Window.h"
#include "platform/AudioVoices.h"
#include "platform/CInputInterface.h"
#include "platform/CPCApp.h"
#include "platform/CabinetSettings.h"
#include "platform/ControllerState.h"
#include "platform/CrashHandlers.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/GameVersion.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/MeshModel.h"
#include "platform/PlayerNotices.h"
#include "platform/ProgramEnd.h"
#include "platform/SaveFiles.h"
#include "platform/StartupGroups.h"
#include "platform/StoreAchievements.h"
#include "platform/TextureLoader.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

uint8_t gKeyDown[256] = {};
uint8_t gKeyDownPrev[256] = {};
int32_t gSkipWhatsNew = 0;
int32_t gForceXAudioDll = 0;
int32_t gCloudActive = 0;
HostWindow* gMainWindow = nullptr;
uint64_t* gPlayerIds = nullptr;
int32_t gPlayerIdCount = 0;

namespace {

// The log, once full, still takes the lines of the program's end.
int ProgramEnding() {
    return ProgramEnd_Cause() != kEndNone ? 1 : 0;
}

constexpr int kTokenMax = 255;
constexpr int kCommandLineMax = 4096;
constexpr int32_t kFriendFlags = 0x1C;

// ---- Hooks of the engine and the platform layers below the application ----

int OverlayPaused() {
    return gOverlayPaused;
}

void RaisePauseRequest() {
    if (gApp) gApp->PauseIfPlaying();
}

// The break screen's own loop reads the input (it runs no update steps).
int InputPoll() {
    return Input_Poll();
}

// A load's wait takes no input: the host keeps every event with its own time until the update
// steps after the load take them, one moment a step. Polled in the wait, a press or a release went
// into the input records there, and the step after it saw no change: a key let go while the table
// grid checked its tables (loading them, inside the GUI's update) never reached the grid.
int LeaveInputToTheSteps() {
    return 1;
}

int SelectDebugStyle() {
    return Font_SetStyle(gDebugTextStyle);
}

float LineHeight() {
    return float(Font_GetLineHeight());
}

int ScreenLayout(float* width, float* bottom) {
    if (width) *width = float(gScreenSize[0]);
    if (bottom) *bottom = float(gSafeArea.bottom);
    return 1;
}

float FrameTimeMs() {
    return float(gFrameTimeMs);
}

int KeyboardUsable() {
    return !GameSettings.ignoreInputWhenInactive || gWindowActive;
}

int KeyDown(int virtualKey) {
    return Host_GetAsyncKeyState(virtualKey) != 0;
}

uint32_t PadPressed() {
    return uint32_t(gMergedController.mButtons & gMergedController.mChanged);
}

void DrawAssertPage(const AssertScreenPage& page) {
    if (!BeginFrame(1)) return;
    SetDrawAlpha(255);
    SetDrawColour(page.red / 2, page.green / 2, page.blue / 2);
    DrawScreenRect(0.0f, 0.0f, float(gScreenSize[0]), float(gScreenSize[1]));
    SetDrawColour(128, 128, 128);
    gTextAlign = 0;
    for (int i = 0; i < page.textCount && i < 9; ++i)
        Font_Printf(int(page.texts[i].x), int(page.texts[i].y), "%s",
                    page.texts[i].text ? page.texts[i].text : "");
    EndFrame();
}

int LuaPoll() {
    return gApp ? gApp->PollInput() : Input_Poll();
}

void LuaRenderFrame() {
    if (gApp) gApp->Render();
}

uint32_t ButtonsDown() {
    return gMergedController.mButtons;
}

uint32_t ButtonsChanged() {
    return gMergedController.mChanged;
}

void DisplayResolution(int32_t* width, int32_t* height) {
    if (width) *width = GameSettings.backBufferWidth;
    if (height) *height = GameSettings.backBufferHeight;
}

// A window was closed (its close button, Alt+F4, a desktop's log-out): the program ends in its
// order from the run loop's next pass, as from the menu's Exit.
void RequestQuitHook() {
    ProgramEnd_Request(kEndWindowClosed);
}

// The display has gone (its server ended, the connection broke): no window or GPU call can work
// any more. The program ends from here, by its one end path, without one.
void EndAfterTheDisplayWasLost(const char* reason) {
    ProgramEnd_Finish(reason);
}

int32_t OverlayShownHook() {
    return gOverlayPaused;
}

int32_t TableStateHook(int32_t* playState, int32_t* cameraMode) {
    if (!gCurrentTable) return 0;
    if (playState) *playState = GameLayers()->TablePlayState();
    if (cameraMode) *cameraMode = GameLayers()->TableCameraMode();
    return 1;
}

const uint32_t* PadBindingsHook() {
    return GameLayers()->PadBindings();
}

const uint32_t* KeyBindingsHook() {
    return GameLayers()->KeyBindings();
}

void OnOverlay(void*, const StoreCallbackData* data) {
    OnGameOverlayActivated(data ? data->active : 0);
}

// The services the engine's waits, its break screen, its layout and its Lua debugger, the
// resource types, the input code and the window procedure need of the rest of the program.
void InstallPlatformHooks() {
    SaveFolder_SetDirectoryFn(GetSaveDirectory);
    KeyValueFile_SetDirectoryFn(GetSaveDirectory);
    Renderer_SetDisplayResolutionFn(DisplayResolution);
    WindowProc_SetQuitHook(RequestQuitHook);
    Host_SetDisplayLostHandler(EndAfterTheDisplayWasLost);
    ProgramEnd_SetWindowCheck(Host_CloseAsked);

    InstallFileWaitHooks();

    AssertScreenHooks assert{};
    assert.selectDebugStyle = SelectDebugStyle;
    assert.lineHeight = LineHeight;
    assert.screenLayout = ScreenLayout;
    assert.overlayPaused = OverlayPaused;
    assert.raisePauseRequest = RaisePauseRequest;
    assert.inputPoll = InputPoll;
    assert.frameTimeMs = FrameTimeMs;
    assert.keyboardUsable = KeyboardUsable;
    assert.keyDown = KeyDown;
    assert.padPressed = PadPressed;
    assert.drawPage = DrawAssertPage;
    Log_SetAssertScreenHooks(&assert);

    LuaDebugHooks lua{};
    lua.poll = LuaPoll;
    lua.renderFrame = LuaRenderFrame;
    lua.buttonsDown = ButtonsDown;
    lua.buttonsChanged = ButtonsChanged;
    Lua_SetDebugHooks(&lua);

    TextureLoader_InstallResourceHooks();
    MeshModel_InstallResourceHooks();

    InputHooks input{};
    // The cursor and the client size are the main window's: a click maps through the window's
    // own size onto the render target, whatever size the window has.
    input.mainWindow = [] { return gMainWindow; };
    input.overlayShown = OverlayShownHook;
    input.tableState = TableStateHook;
    input.padBindings = PadBindingsHook;
    input.keyBindings = KeyBindingsHook;
    Input_SetHooks(&input);
}

// The store, on a folder of its own inside the save folder.
int StartStore() {
    char dir[256];
    GetSaveDirectory(dir, sizeof dir);
    char folder[512];
    StrPrintf(folder, sizeof folder, "%sStore", dir);
    char mapped[1024];
    if (!FileIO_MapPath(folder, mapped, sizeof mapped)) return 0;
    if (!Store_Init(mapped)) return 0;
    Store_RegisterCallback(kStoreCallbackOverlayActivated, nullptr, OnOverlay);
    return 1;
}

// A crash report goes into the save folder.
void SetCrashDumpFolder() {
    char dir[256];
    GetSaveDirectory(dir, sizeof dir);
    char mapped[1024];
    CrashHandlers_SetDumpFolder(FileIO_MapPath(dir, mapped, sizeof mapped) ? mapped : nullptr);
}

int32_t gInitFailed = 0;

// The working folder is the data folder, and the log is written there.
void ReportLogNotWritable() {
    const int error = errno;
    char folder[1024];
    const char* here = getcwd(folder, sizeof folder) ? folder : ".";
    StartFailure_Report(
        "The game cannot write its log Log.txt in the folder it was started in, %s (%s). Start "
        "it in its data folder (the folder that holds PC11), and make sure that folder can be "
        "written.",
        here, std::strerror(error));
}

void ReportRegistryNotWritable() {
    const int error = errno;
    char folder[1024];
    if (!Host_RegStoreFolder(folder, sizeof folder)) {
        StartFailure_Report("The game cannot find a folder for its settings: set HOME (or XDG_CONFIG_HOME).");
        return;
    }
    StartFailure_Report("The game cannot write its settings file %s/registry.txt (%s). Make the folder "
                        "writable, or free some space on its disk.",
                        folder, std::strerror(error));
}

void BuildPlayerIds() {
    const int friends = Store_GetFriendCount(kFriendFlags);
    const int count = (friends > 0 ? friends : 0) + 1;
    gPlayerIds = new (std::nothrow) uint64_t[size_t(count)]();
    if (!gPlayerIds) {
        gPlayerIdCount = 0;
        return;
    }
    gPlayerIdCount = count;
    gPlayerIds[0] = Store_GetUserId();
    for (int i = 1; i < count; ++i) gPlayerIds[i] = Store_GetFriendByIndex(i - 1, kFriendFlags);
}

} // namespace

void InstallFileWaitHooks() {
    FileWaitHooks wait{};
    wait.overlayPaused = OverlayPaused;
    wait.raisePauseRequest = RaisePauseRequest;
    wait.inputPoll = LeaveInputToTheSteps;
    wait.audioUpdate = Audio_Update;
    wait.audioUpdateStreams = Audio_UpdateStreams;
    wait.updateFrameTiming = UpdateFrameTiming;
    FileIO_SetWaitHooks(&wait);
}

const char* FeatureLevelText(int32_t level) {
    switch (level) {
    case 0x9100:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_9_1)";
    case 0x9200:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_9_2)";
    case 0x9300:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_9_3)";
    case 0xA000:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_10_0)";
    case 0xA100:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_10_1)";
    case 0xB000:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_0)";
    case 0xB100:
        return "D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_1)";
    default:
        return "D3D Feature Level = %d (?)";
    }
}

int LowLevelKeyboardProc(uint32_t message, int32_t virtualKey, int32_t, uint32_t) {
    if (message != kMsgKeyDown && message != kMsgKeyUp) return 0;
    if (!gAppActive) return 0;
    return gWindowActive && (virtualKey == kVkLWin || virtualKey == kVkRWin) ? 1 : 0;
}

void AllowAccessibilityShortcutKeys(bool) {}

void ReadCommandLine(const char* line) {
    if (!line) return;
    const char* p = line;
    for (;;) {
        const char* end = std::strchr(p, ' ');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n <= size_t(kTokenMax)) {
            const std::string token(p, n);
            if (token == "fps")
                gShowFps = 1;
            else if (token == "skipwhatsnew")
                gSkipWhatsNew = 1;
            else if (token == "forcexaudiodll")
                gForceXAudioDll = 1;
            else if (token == "cloudactive")
                gCloudActive = 1;
        }
        if (!end) break;
        p = end + 1;
    }
}

void JoinCommandLine(int argc, char** argv, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    std::string line;
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    const size_t n = line.size() < size_t(size - 1) ? line.size() : size_t(size - 1);
    std::memcpy(buffer, line.data(), n);
    buffer[n] = 0;
}

void LoadGameSettings() {
    DebugLog("Loading Vantor Settings");
    SettingsDat_Recover();
    if (!SettingsDat_IsValid()) {
        // The configuration tool writes "settings.dat"; without it the defaults are written.
        if (!Process_Run(kConfigToolProgram, nullptr, 0, nullptr)) SettingsDat_Write();
    }
    DebugLog("Loading game settings");
    SettingsDat_Read();
}

namespace {
// The end's own steps (below).
void RunTheEnd();
int EndThreadMayFinish();
void FinishTheProcess(int mainThread);
} // namespace

int ProgramStartUp(int argc, char** argv) {
    // Blocks of a frame's drawing that are freed again within the frame (the software
    // rasterizer's vertex arrays of each draw) stay in the heap: above these sizes the C
    // library would map and unmap them, or give the heap's top back, at every draw, paying
    // thousands of page faults a frame.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    static char commandLine[kCommandLineMax];
    JoinCommandLine(argc, argv, commandLine, sizeof commandLine);
    // Nothing of an earlier run in this process is told again.
    PlayerNotices_Reset();
    gInitFailed = 0;

    // 1 - 6. The log is the working folder's, and a copy that runs already owns it: it is opened
    // only once this copy holds the save folder, so that a second copy, refused, leaves the first
    // one's log as it was. Until then what is logged goes to the standard error, and the program's
    // trace is the log's from the start.
    gCloudActive = 0;
    RandomSeed(uint32_t(std::time(nullptr)));
    // The debugger output (a library that is not there, the store's answers, a table's notes to its
    // developer) is for whoever reads the log, not for the player's terminal: a line of the log
    // while the log is open; before it opens and after it closes, standard error as before.
    Host_SetDebugOutputSink(Log_ToLogSink, nullptr);
    Log_SetTraceSink(Log_ToLogSink, nullptr);
    Log_SetEndTest(ProgramEnding);
    gSkipWhatsNew = 1;
    gForceXAudioDll = 0;
    InstallCrashHandlers();
    InstallSignalCrashHandlers();
    // An end asked for during the start has the start's steps for its way: the start goes on to
    // the run loop's door, giving way where it can (a load's next step), and the end follows. A
    // step of the start may take seconds on a busy machine (the renderer's shaders), so each is a
    // step of the end under way; one that never comes back is cut at the end's whole time.
    const ProgramEnd_Step starting;
    if (!Registry_OpenAppKey()) {
        ReportRegistryNotWritable();
        return 0;
    }
    InstallPlatformHooks();
    SetCrashDumpFolder();
    // One running copy per save folder; what a killed save left is cleared away.
    if (!SaveDirectory_Claim()) return 0;
    if (!OpenLogFile("Log.txt")) {
        ReportLogNotWritable();
        return 0;
    }
    DebugLog("%s", kGameVersionText);
    DebugLog("Main Start");
    DebugLog("Error Handlers Set");
    // An end asked for before the log was open (while the display was opened) is in it from here.
    ProgramEnd_LogAfresh();
    SaveDirectory_LogClaim();
    // 7 - 9.
    LoadGameSettings();
    DebugLog("Load Window Information");
    CabinetSettings::Instance()->LoadWindows();
    // 10 - 12. The renderer and its windows. From here on an end asked for while the main thread
    // waits on the display (a stopped X server answers nothing) is run without it by the end's
    // thread: the log is open and the save folder held, and what is owed is saved as in the run.
    ProgramEnd_BeginEndThread(ProgramEndWork{RunTheEnd, EndThreadMayFinish, FinishTheProcess});
    DebugLog("Init Renderer");
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    HResult result = kResultFail;
    {
        // The display's opening (its outputs asked for, the windows made and shown, the device made
        // on them) waits on the window system at each step, and touches none of the game's state.
        const HostOutsideWait opening;
        result = renderer->Initialize(nullptr, kShowNormal, MainWindowProc, 96.0f);
    }
    if (result < 0) {
        DebugLog("Failed to Init Renderer.  Result = %d", result);
        if (*Host_VideoError())
            StartFailure_Report("The game cannot open a window: %s. Start it on a desktop.",
                                Host_VideoError());
        else
            StartFailure_Report(
                "The game needs OpenGL 4.5, which could not be started (%s). Install or update "
                "the graphics driver (Mesa's software renderer, libgl1-mesa-dri, also runs it).",
                *Gpu_LastStartFailure() ? Gpu_LastStartFailure() : "no reason given");
        CloseLogFile();
        return 0;
    }
    if (renderer->Device()) DebugLog(FeatureLevelText(renderer->FeatureLevel()), renderer->FeatureLevel());
    DebugLog("Getting windows");
    gMainWindow = renderer->MainWindow();
    // 13, 14.
    Host_SetKeyboardHook(LowLevelKeyboardProc);
    AllowAccessibilityShortcutKeys(false);
    // 15 - 18. The store.
    gCurrentTable = nullptr;
    DebugLog("Init Steam");
    if (!StartStore()) {
        DebugLog("Steam Init Failed!!!");
        Host_SetKeyboardHook(nullptr);
        AllowAccessibilityShortcutKeys(true);
        return 0;
    }
    SelectLanguageFromStore();
    BuildPlayerIds();
    DebugLog("Init Achievements");
    Achievements_Create();
    // 19 - 21.
    DebugLog("Init Heap");
    CPCHeapManager::GetInstance()->PushHeap(kHeapResource);
    ReadCommandLine(commandLine);
    DebugLog("Init Game");
    CPCApp* app = App_Create();
    if (app && !app->Init()) gInitFailed = 1;
    // 22 - 27.
    Input_RegisterControllerPublishers();
    GameLayers()->MenusCreate();
    ResetGameOptions();
    Font_SetStyle(gDebugTextStyle);
    CInputInterface::GetInstance();
    GameLayers()->GuiEnsureManager();
    CResourceManager::Instance();
    GameLayers()->SceneEnsureActorManager();
    ReadCommandLine(commandLine);
    // 28 - 30. The settings say how the window opens: a switch the player made meanwhile (Alt+Enter
    // while the start drew its first frames) stands.
    if (!renderer->ModeSwitched()) renderer->SetFullscreen(renderer->FullscreenSetting());
    CabinetSettings::Instance();
    if (!gCabinetLibrary.handle) LoadVendorLibrary();
    return 1;
}

void ProgramShutDown() {
    // The online worker ends while everything it uses still stands.
    GameLayers()->OnlineShutdown();
    if (gCabinetLibrary.handle) FreeVendorLibrary();
    Store_Shutdown();
    if (gAchievements) Achievements_Destroy();
    if (Registry_GetAppKey()) Registry_CloseAppKey();
    // The counts of what a machine still running repeated come before the log's last line.
    Log_CountedFlush();
    // Run by the end's thread: whether the main thread's wait on the display is still not over.
    ProgramEnd_EndsWithoutTheMainThread();
    DebugLog("Main End");
    CloseLogFile();
    delete[] gPlayerIds;
    gPlayerIds = nullptr;
    gPlayerIdCount = 0;
    Host_SetKeyboardHook(nullptr);
    AllowAccessibilityShortcutKeys(true);
}

namespace {

// A failed start ends within kShutdownSeconds of its message, its box closed or not: the box
// waits that long for the player (a box nobody closes kept the program for ever), and from its close
// on the process ends within seconds.
int TellStartFailureAndEnd() {
    ShutdownWatchdog_Arm(kShutdownSeconds);
    const int code = StartFailure_Tell();
    ShutdownWatchdog_Arm(kShutdownSeconds);
    return code;
}

} // namespace

namespace {

enum : int { kEndNotBegun, kEndBegun, kEndDone };
std::atomic<int> gEndStage{kEndNotBegun};
// The display has gone: no window or GPU call is made any more.
std::atomic<bool> gDisplayGone{false};

// The process's end with the end's exit code, once the end path is through: the window system is
// left as the program found it (the desktop's video mode after full screen), on the main thread,
// unless the display has gone or the caller is not the main thread, and nothing else runs (the exit
// handlers would take down, object by object, what the process's end frees at once).
[[noreturn]] void EndTheProcess(bool leaveTheVideo) {
    gEndStage = kEndDone;
    if (leaveTheVideo && !gDisplayGone.load()) Host_EndVideo();
    std::fflush(nullptr);
    _exit(ProgramEnd_ExitCode());
}

// The end up to the process's end, on the thread that holds the game's state (ProgramEnd.h): the
// cause in the log, then what is owed (progress, a score at its initials, the machine's memory)
// before anything that can wait on the network, then the rest (the online session, the store, the
// log); no window or GPU call.
void RunTheEnd() {
    gEndStage = kEndBegun;
    ProgramEnd_LogCause();
    {
        const ProgramEnd_Step saving;
        GameLayers()->SaveWhatIsOwed();
    }
    ProgramEnd_MarkOwedSaved();
    {
        const ProgramEnd_Step closing; // the online session, the store, the log
        ProgramShutDown();
    }
    // The save folder is free for the next start at once, its lock's file gone with a clean end.
    Host_ReleaseFolder();
    if (ProgramEnd_Cause() == kEndDisplayLost)
        std::fprintf(stderr, "The Silverdrome: the display was lost (%s); the game has saved and ended.\n",
                     ProgramEnd_LostReason());
}

// The end's thread ran the end: it ends the process itself unless the display has something left
// to give back (a full-screen mode, which the main thread gives back once its wait is over).
int EndThreadMayFinish() {
    return gDisplayGone.load() || !gMainWindow || !LumenorRenderer::Instance()->IsFullscreen() ? 1 : 0;
}

void FinishTheProcess(int mainThread) {
    EndTheProcess(mainThread != 0);
}

} // namespace

void ProgramEnd_Finish(const char* reason) {
    if (reason) {
        gDisplayGone = true;
        ProgramEnd_SetLostReason(reason);
        ProgramEnd_Request(kEndDisplayLost);
    } else {
        ProgramEnd_Request(kEndMenu); // the menus' Exit, unless another cause came first
    }
    if (gEndStage.load() == kEndDone) {
        // The display went while the end path left the window system: all that was owed is done.
        std::fflush(nullptr);
        _exit(ProgramEnd_ExitCode());
    }
    // The display lost inside a wait on it: the main thread takes the game's state back, and finds
    // the end run there when the end's thread ran it meanwhile.
    ProgramEnd_HoldGame();
    if (ProgramEnd_Claim()) RunTheEnd();
    EndTheProcess(true);
}

int ProgramMain(int argc, char** argv) {
    // A start that failed, or whose game did not start, keeps its end for the main thread: its
    // state is not whole, and the end's thread leaves it alone.
    if (!ProgramStartUp(argc, argv)) {
        ProgramEnd_Claim();
        return TellStartFailureAndEnd();
    }
    if (gInitFailed) ProgramEnd_Claim();
    // Asked to end while it started, the start gave way (its archives left unloaded): the program
    // ends in its order, as from the run.
    if (ProgramEnd_Cause() == kEndNone && gApp) gApp->Run();
    if (gInitFailed && ProgramEnd_Cause() == kEndNone) {
        ShutdownWatchdog_Arm(kShutdownSeconds);
        ProgramShutDown();
        return TellStartFailureAndEnd();
    }
    // However the run ended (the menus' Exit, a closed window, a signal), the one end path.
    ProgramEnd_Finish(nullptr);
}
