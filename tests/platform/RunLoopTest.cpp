// The run loop's clock: the game advances in fixed steps of 16 ms, as many per drawn frame as the
// wall clock gives (at most four), so it plays at real speed on a slow renderer and on a fast
// display alike.

#include "RendererTestSupport.h"
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/FileIO.h"
#include "engine/RezFixture.h"
#include "engine/SaveFolder.h"
#include "gui/GUIControlBase.h"
#include "host/Pads.h"
#include "host/Window.h"
#include "platform/CInputInterface.h"
#include "platform/CPCApp.h"
#include "platform/ControllerState.h"
#include "platform/FramePacing.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/InputMoments.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"
#include "platform/SaveFiles.h"
#include "support/EnvironmentScope.h"
#include "support/PhysicsPlayfield.h"
#include "table/CPBSaveData.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

namespace run_loop_test {

// A clock of the test's own: the test moves it, and a sleep moves it on by the time asked.
int64_t gNowUs = 0;
std::vector<int64_t> gSleeps;
int64_t Now() {
    return gNowUs;
}
void Sleep(int64_t us) {
    gSleeps.push_back(us);
    gNowUs += us;
}

class UpdateStepsTest : public testing::Test {
protected:
    void SetUp() override {
        InitPerformanceCounter();
        const TimingClock clock{Now, Sleep, nullptr};
        FrameTiming_SetClock(&clock);
        ResetUpdateSteps();
        gNowUs = 5000000;
    }
    void TearDown() override {
        FrameTiming_SetClock(nullptr);
        ResetUpdateSteps();
    }
};

TEST_F(UpdateStepsTest, FramesRunTheStepsTheirTimeGives) {
    EXPECT_EQ(TakeUpdateSteps(), 1); // the first frame starts the clock
    const struct {
        int64_t frameUs;
        int steps;
        int64_t sleptUs;
    } cases[] = {
        {16000, 1, 0},   // 62.5 frames a second: one step each
        {33000, 2, 0},   // a 30 Hz frame: two steps, 1 ms left over
        {15000, 1, 0},   // the millisecond left over makes this one a whole step
        {7000, 1, 9000}, // a 144 Hz frame waits until its step is due
        {40000, 2, 0},   // 8 ms left over
        {100000, 4, 0},  // too slow to keep up: four steps; the whole steps beyond are dropped...
        {3000, 1, 1000}, // ... the 12 ms of a step left over are not
    };
    for (const auto& c : cases) {
        gSleeps.clear();
        gNowUs += c.frameUs;
        EXPECT_EQ(TakeUpdateSteps(), c.steps) << c.frameUs << " us";
        EXPECT_EQ(std::accumulate(gSleeps.begin(), gSleeps.end(), int64_t(0)), c.sleptUs)
            << c.frameUs << " us";
    }
}

TEST_F(UpdateStepsTest, TheTextureClockFollowsTheWallClock) {
    gLastPerfCount = 0;
    UpdateFrameTiming();
    EXPECT_EQ(gFrameClockMs, 16);
    gNowUs += 40000; // a slow frame
    UpdateFrameTiming();
    EXPECT_EQ(gFrameClockMs, 56);
    for (int i = 0; i < 3; ++i) {
        gNowUs += 500; // a loading wait spinning quickly: its half milliseconds add up
        UpdateFrameTiming();
    }
    EXPECT_EQ(gFrameClockMs, 57);
    // The step stays the fixed one that physics, emulation and sound are made for.
    EXPECT_EQ(gFrameTimeMs, 16);
}

// The layers of the program as far as the loop needs them: drawing moves the test's clock on by
// the time the test asks, and the quit flag is the test's.
class TimedLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override { return mQuit; }
    void GuiSetQuitFlag() override { mQuit = 1; }
    int GuiRender() override {
        gNowUs += mDrawUs;
        return 1;
    }
    int mQuit = 0;
    int64_t mDrawUs = 0;
};

struct Measure {
    bool started = false;
    int64_t firstUs = 0;
    int64_t firstSteps = 0;
    double wallMs = 0, gameMs = 0;
    int passes = 0;
};
Measure gMeasure;

// After every pass: game time (update steps) and frames against wall time from the first pass on,
// for 2 s.
void OnPass() {
    if (!gMeasure.started) {
        gMeasure = {true, gNowUs, gUpdateSteps, 0, 0, 0};
        return;
    }
    ++gMeasure.passes;
    gMeasure.wallMs = double(gNowUs - gMeasure.firstUs) / 1000.0;
    gMeasure.gameMs = double(gUpdateSteps - gMeasure.firstSteps) * kUpdateStepMs;
    if (gMeasure.wallMs >= 2000.0) gApp->RequestQuit();
}

int Ok() {
    return 1;
}
int Style(int32_t) {
    return 0;
}
int PrintFps(int, int, double) {
    return 1;
}

class RunLoopTest : public renderer_test::RendererFixture {
protected:
    // The runs keep the program's saves, in a save folder of the test's own. The frame-rate text
    // is off, as on a player's desktop: with it every pass draws.
    void SetUp() override {
        gShowFps = 0;
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", mDir.File("data").c_str(), 1);
        Registry_CloseAppKey();
    }
    void TearDown() override {
        ShowMouseCursor(); // the passes hide the cursor once the mouse has rested long enough
        Registry_CloseAppKey();
        RendererFixture::TearDown();
    }

    // The null device, frame ends that draw no text and the test's own clock (and CPU clock, where
    // given) for the run loop. False when the renderer did not start.
    bool StartOnTheTestsClock(int64_t (*cpu)() = nullptr) {
        Start(kGpuBackendNull);
        const FrameHooks hooks{Ok, Style, PrintFps, Ok, Ok, Ok, nullptr, nullptr};
        FrameTiming_SetHooks(&hooks);
        InitPerformanceCounter();
        const TimingClock clock{Now, Sleep, cpu};
        FrameTiming_SetClock(&clock);
        return mResult == kResultOk;
    }

    // Runs the application's loop as the program runs it, until the layers or a pass hook end it;
    // the messages the tests before left in the queue go first (a pass after a pump draws).
    static void RunApplication() {
        HostMessage leftover{};
        while (Host_PeekMessage(&leftover, 1)) {
        }
        CPCApp* app = new CPCApp();
        gApp = app;
        app->mRunning = 1;
        app->Run();
        app->mHeapManager->PopHeap();
        gApp = nullptr;
        delete app;
    }

    EnvironmentScope mEnvironment{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
};

TEST_F(RunLoopTest, GameTimeKeepsPaceWithTheWallClock) {
    ASSERT_TRUE(StartOnTheTestsClock());
    gNowUs = 5000000;
    TimedLayers layers;
    GameLayers_Set(&layers);
    RunLoop_SetPassHook(OnPass);
    // The headless window's display does not say its rate: the frames are held to 60 a second
    // where they could come sooner (the null device's swap does not wait).
    const struct {
        const char* what;
        int64_t drawUs;
        double framesPerSecond;
    } cases[] = {
        {"a software renderer drawing 30 frames a second", 30000, 33.3},
        {"frames drawn in 7 ms", 7000, 60.0},
    };
    for (const auto& c : cases) {
        layers.mQuit = 0;
        layers.mDrawUs = c.drawUs;
        gMeasure = {};
        ResetUpdateSteps();
        RunApplication();
        EXPECT_GE(gMeasure.wallMs, 2000.0) << c.what;
        EXPECT_NEAR(gMeasure.gameMs, gMeasure.wallMs, gMeasure.wallMs * 0.05) << c.what;
        EXPECT_NEAR(gMeasure.passes * 1000.0 / gMeasure.wallMs, c.framesPerSecond, 1.0) << c.what;
        EXPECT_FALSE(FramePacing_Active()) << c.what << ": the pacing ends with the loop";
    }
    RunLoop_SetPassHook(nullptr);
    GameLayers_Set(nullptr);
    FrameTiming_SetHooks(nullptr);
    FrameTiming_SetClock(nullptr);
    ResetUpdateSteps();
}

// A key goes down while a frame is drawn (the messages are pumped there): the first update step
// after it reads it as pressed, the other steps of that pass and the passes after do not. The
// input poll fills the key table from the host's key states, so the key is held there too.
int32_t gHeldKey = 0;
int32_t HeldKeyDown(int32_t vk) {
    return vk == gHeldKey ? 1 : 0;
}

class KeyLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override { return mQuit; }
    void GuiSetQuitFlag() override { mQuit = 1; }
    int GuiRender() override {
        ++mPass;
        if (mPass == 2) gKeyDown[kKey] = 1, gHeldKey = kKey;
        if (mPass == 4) gKeyDown[kKey] = 0, gHeldKey = 0;
        return 1;
    }
    void MenusUpdate() override {
        if (gKeyDown[kKey] && !gKeyDownPrev[kKey]) mPressedInPass.push_back(mPass);
    }
    static constexpr int kKey = 0x41;
    int mQuit = 0;
    int mPass = 0;
    std::vector<int> mPressedInPass;
};

KeyLayers* gKeyLayers = nullptr;
void QuitAfterFivePasses() {
    if (gKeyLayers->mPass >= 5) gApp->RequestQuit();
}

TEST_F(RunLoopTest, AKeyPressedDuringAFrameIsSeenByOneStep) {
    Start(kGpuBackendNull);
    ASSERT_EQ(mResult, kResultOk);
    const FrameHooks hooks{Ok, Style, PrintFps, Ok, Ok, Ok, nullptr, nullptr};
    FrameTiming_SetHooks(&hooks);
    InputHooks inputHooks{};
    inputHooks.keyDown = HeldKeyDown;
    Input_SetHooks(&inputHooks);
    KeyLayers layers;
    gKeyLayers = &layers;
    GameLayers_Set(&layers);
    RunLoop_SetPassHook(QuitAfterFivePasses);
    RunLoop_SetFixedSteps(3);
    RunApplication();
    EXPECT_EQ(layers.mPressedInPass, std::vector<int>{2});
    RunLoop_SetFixedSteps(0);
    RunLoop_SetPassHook(nullptr);
    GameLayers_Set(nullptr);
    FrameTiming_SetHooks(nullptr);
    gKeyDown[KeyLayers::kKey] = gKeyDownPrev[KeyLayers::kKey] = 0;
    gKeyLayers = nullptr;
    Input_SetHooks(nullptr);
}

// A bound key pressed and released within one frame (at a low frame rate) reaches the menus in two
// steps: its press in the first step after the frame's messages were gathered, its release in the
// next. The step of the press makes the keyboard the menus' device, so that the press itself
// reaches the menus from the keyboard, not just its release.
class ShortPressLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override { return mQuit; }
    void GuiSetQuitFlag() override { mQuit = 1; }
    void MenusUpdate() override {
        if (InputMoments_Down(kVkReturn))
            mDevices.push_back(CInputInterface::GetInstance()->mActiveController);
    }
    int GuiRender() override {
        if (++mPass == 2) {
            // Down and up before the frame's messages are gathered.
            for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e{};
                e.type = type;
                e.key.keysym.scancode = SDL_SCANCODE_RETURN;
                SDL_PushEvent(&e);
            }
        }
        return 1;
    }
    uint32_t mBindings[20] = {};
    int mQuit = 0;
    int mPass = 0;
    std::vector<int32_t> mDevices; // the menus' device in each step that saw the key down
};

ShortPressLayers* gShortPressLayers = nullptr;
void QuitAfterThreePasses() {
    if (gShortPressLayers->mPass >= 3) gApp->RequestQuit();
}

TEST_F(RunLoopTest, AKeyPressedAndLetGoWithinAFrameMakesTheKeyboardTheMenusDeviceInItsStep) {
    Start(kGpuBackendNull);
    ASSERT_EQ(mResult, kResultOk);
    const FrameHooks hooks{Ok, Style, PrintFps, Ok, Ok, Ok, nullptr, nullptr};
    FrameTiming_SetHooks(&hooks);
    ShortPressLayers layers;
    layers.mBindings[13] = kVkReturn; // start
    gShortPressLayers = &layers;
    InputHooks inputHooks{};
    inputHooks.keyBindings = [] { return static_cast<const uint32_t*>(gShortPressLayers->mBindings); };
    Input_SetHooks(&inputHooks);
    GameLayers_Set(&layers);
    RunLoop_SetPassHook(QuitAfterThreePasses);
    RunLoop_SetFixedSteps(3);
    CInputInterface::GetInstance()->mActiveController = kSlotPad0; // the pad was used last
    const int32_t wasActive = gAppActive;
    gAppActive = 1;
    RunApplication();
    EXPECT_EQ(layers.mDevices, std::vector<int32_t>{kSlotKeyboard});
    gAppActive = wasActive;
    CInputInterface::GetInstance()->mActiveController = -1;
    RunLoop_SetFixedSteps(0);
    RunLoop_SetPassHook(nullptr);
    GameLayers_Set(nullptr);
    FrameTiming_SetHooks(nullptr);
    Input_SetHooks(nullptr);
    InputMoments_Reset();
    gKeyDown[kVkReturn] = gKeyDownPrev[kVkReturn] = 0;
    gShortPressLayers = nullptr;
}

// Play's held keys at 3 drawn frames a second: each frame takes 333 ms of the run loop's clock and
// the host's (which the input events' times are on), both the test's, so each pass runs four
// update steps (the most a frame runs; the time beyond is dropped) that share its 333 ms. The left
// flipper's key (left Shift) or the pad's left trigger goes down and up at the times the test gives,
// and every update step reads the left flipper as held as it was at the time the step stands for:
// a 300 ms tap that falls between two frames is held by the three steps inside it and moves a
// flipper of a table; a 50 ms tap between two steps is held by the step after its press; a tap
// over a frame's end is held by the steps on both sides.
struct TimedKey {
    int64_t ms; // since the first frame's start
    bool down;
};
// Pass 0 runs one step at 333 ms; passes 1 to 4 end at 667, 1000, 1333 and 1667 ms, their steps
// standing for 84 ms each up to the whole 16 ms steps of the time gone by: pass 2's at 737, 821,
// 905 and 989 ms, pass 3's at 1073, 1157, 1241 and 1325 ms.
const TimedKey kTaps[] = {
    {680, true},  {980, false},  // between the frames at 667 and 1000 ms
    {1100, true}, {1150, false}, // between the steps at 1073 and 1157 ms
    {1300, true}, {1400, false}, // over the frame's end at 1333 ms
};

int64_t gTapStartUs = 0;
uint64_t HostNowMs() {
    return uint64_t(gNowUs / 1000);
}

// A pad at rest in slot 0, its own events aside.
int ReadRestingPad(uint32_t slot, HostPadSdlSnapshot* out, void*) {
    std::memset(out, 0, sizeof *out);
    return slot == 0 ? 1 : 0;
}

class TapLayers final : public IGameLayers {
public:
    explicit TapLayers(bool pad) : mPad(pad) {}
    // The run reads the progress block, which holds the bindings: the default ones.
    void LoadLightingSettings() override { CPBSaveData::ResetBindings(); }
    int GuiQuitRequested() override { return mQuit; }
    void GuiSetQuitFlag() override { mQuit = 1; }
    // Drawing takes the frame's time; the keys that went down or up in it wait for the pump that
    // ends the frame.
    int GuiRender() override {
        gNowUs += 333333;
        for (; mNext < std::size(kTaps) && gTapStartUs + kTaps[mNext].ms * 1000 <= gNowUs; ++mNext) {
            SDL_Event e{};
            e.common.timestamp = uint32_t((gTapStartUs / 1000) + kTaps[mNext].ms);
            if (mPad) {
                e.type = SDL_CONTROLLERAXISMOTION;
                e.caxis.which = 0;
                e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
                e.caxis.value = kTaps[mNext].down ? 32767 : 0;
            } else {
                e.type = kTaps[mNext].down ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
            }
            EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, 0, 0), 1);
        }
        mSteps.push_back(' ');
        return 1;
    }
    // The table's own frame drives its flippers from what it reads as held.
    void TableUpdate() override {
        gCurrentTable->Update();
        mSteps.push_back(gCurrentTable->IsLeftFlipperHeld(nullptr) ? 'D' : '-');
        CPBFlipperBase* flipper = gCurrentTable->mFlippers[0];
        mRaised.push_back(flipper ? flipper->mRaiseFraction : -1.0f);
    }
    bool mPad;
    int mQuit = 0;
    size_t mNext = 0;
    std::string mSteps;         // the flipper as each step saw it held, a space for each frame
    std::vector<float> mRaised; // how far the flipper stood raised after each step
};

int gTapPasses = 0;
void QuitAfterFivePassesOfTaps() {
    if (++gTapPasses >= 5) gApp->RequestQuit();
}

TEST_F(RunLoopTest, AFlipperTapBetweenTwoFramesAtThreeFramesASecondIsHeldByTheStepsWithinIt) {
    ASSERT_TRUE(StartOnTheTestsClock());
    Host_SetClock(HostNowMs);
    const HostPadSource pad{ReadRestingPad, nullptr, nullptr};
    Host_PadSetSource(&pad);
    const int32_t wasCabinet = gCabinetScreens, wasActive = gAppActive;
    gCabinetScreens = 0;
    gAppActive = 1;
    for (const bool fromPad : {false, true}) {
        SCOPED_TRACE(fromPad ? "the pad's left trigger" : "left Shift");
        gNowUs = gTapStartUs = 5000000;
        Host_FlushMessages(); // nothing left down by the runs before
        InputMoments_Reset();
        ResetUpdateSteps();
        // A table with a left flipper (rising 45 degrees at 10 a step), played with the default
        // bindings.
        physics_playfield::Playfield field;
        ASSERT_NE(field.MakeFlipper("Left", {0.0f, 0.0f, 0.0f}, -90.0f, 45.0f, 20.0f, 10.0f, true, 0),
                  nullptr);
        gCurrentTable = field.table;
        TapLayers layers(fromPad);
        GameLayers_Set(&layers);
        gTapPasses = 0;
        RunLoop_SetPassHook(QuitAfterFivePassesOfTaps);
        RunApplication();
        EXPECT_EQ(layers.mSteps, " - ---- DDD- -D-D ----") << "a space for each frame drawn";
        // The 300 ms tap raised the flipper two thirds of its stroke, and the frame drawn after it
        // shows it still off its rest.
        ASSERT_EQ(layers.mRaised.size(), 17u);
        EXPECT_NEAR(*std::max_element(layers.mRaised.begin() + 5, layers.mRaised.begin() + 9), 2.0f / 3.0f,
                    0.01f);
        EXPECT_GT(layers.mRaised[8], 0.3f);
        gCurrentTable = nullptr;
        GameLayers_Set(nullptr);
    }
    gCabinetScreens = wasCabinet;
    gAppActive = wasActive;
    RunLoop_SetPassHook(nullptr);
    FrameTiming_SetHooks(nullptr);
    FrameTiming_SetClock(nullptr);
    Host_PadSetSource(nullptr);
    Host_SetClock(nullptr);
    Host_FlushMessages();
    InputMoments_Reset();
    ResetUpdateSteps();
    gKeyDown[kVkLShift] = gKeyDownPrev[kVkLShift] = 0;
}

// The extra screens' pictures are loaded for the run only when the cabinet's extra screens are on;
// a desktop has none. The layers count the resource manager's loads of the package right after
// the run's start (earlier tests may have left one behind) and end the run before its first pass.
size_t ExtraScreenPackageLoads() {
    size_t n = 0;
    for (const auto& e : CResourceManager::Instance()->Singles())
        if (e.rsid == kExtraScreenPackage) ++n;
    return n;
}

class PackageLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override { return 1; }
    void EmuSetDefaultPalette() override {
        mLoadsAtStart = ExtraScreenPackageLoads();
        WaitPendingIO(); // the load's reads end before the run's end unloads it
    }
    size_t mLoadsAtStart = 0;
};

TEST_F(RunLoopTest, TheExtraScreensPicturesAreLoadedOnlyForTheCabinetsScreens) {
    Start(kGpuBackendNull);
    ASSERT_EQ(mResult, kResultOk);
    ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
    ASSERT_EQ(InitResourceTables(), 1);
    mDir.Write("pictures", "the extra screens' pictures");
    ASSERT_TRUE(PackArchive(mDir, "extra.rez",
                            "first " + std::to_string(kExtraScreenPackage) + "\npackage\n entry 1 0 pictures\nend\n"));
    CResourceManager* rm = CResourceManager::Instance();
    const int32_t wasCabinet = gCabinetScreens;
    for (int32_t cabinet : {0, 1}) {
        gCabinetScreens = cabinet;
        PackageLayers layers;
        GameLayers_Set(&layers);
        CPCApp* app = new CPCApp();
        gApp = app;
        ASSERT_TRUE(rm->OpenRezFile(mDir.File("extra.rez").c_str()));
        const size_t before = ExtraScreenPackageLoads();
        app->mRunning = 1;
        app->Run();
        EXPECT_EQ(layers.mLoadsAtStart, before + (cabinet == 1 ? 1 : 0)) << "cabinet screens " << cabinet;
        EXPECT_EQ(ExtraScreenPackageLoads(), before) << "cabinet screens " << cabinet;
        rm->CloseRezFile(mDir.File("extra.rez").c_str());
        app->mHeapManager->PopHeap();
        gApp = nullptr;
        delete app;
        GameLayers_Set(nullptr);
    }
    gCabinetScreens = wasCabinet;
    FreeResourceTables();
    CPCHeapManager::GetInstance()->PopHeap();
}

// Menus whose every frame would repeat the last one drawn: a pass leaves its frame undrawn, but the
// pass after one that pumped a window message draws (what the message changed is not in the
// screens' controls: the window's picture after an expose, say).
class QuietLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override { return mQuit; }
    void GuiSetQuitFlag() override { mQuit = 1; }
    int GuiRender() override {
        mDrawnIn.push_back(mPass);
        return 1;
    }
    bool MenusFrameWouldRepeat(int64_t, float, bool) override { return true; }
    int mQuit = 0;
    int mPass = 0;
    std::vector<int> mDrawnIn;
};

QuietLayers* gQuietLayers = nullptr;
void MessageInSeventhPass() {
    ++gQuietLayers->mPass;
    if (gQuietLayers->mPass == 7) Host_PostMessage(nullptr, 0x8000, 0, 0); // pumped by pass 7
    if (gQuietLayers->mPass >= 11) gApp->RequestQuit();
}

TEST_F(RunLoopTest, APassAfterOneThatPumpedAWindowMessageDrawsItsFrame) {
    ASSERT_TRUE(StartOnTheTestsClock());
    gNowUs = 5000000;
    const int32_t wasCabinet = gCabinetScreens;
    gCabinetScreens = 0; // the cabinet's extra screens draw every pass
    QuietLayers layers;
    gQuietLayers = &layers;
    GameLayers_Set(&layers);
    RunLoop_SetPassHook(MessageInSeventhPass);
    RunLoop_ForgetFrameCosts();
    RunApplication();
    // Pass numbers count from 0 (the hook runs after each pass). Passes 0 to 4 draw, as long as what
    // a frame costs is not known yet; passes 5 to 7 and 9 on leave their frames undrawn.
    EXPECT_EQ(layers.mDrawnIn, (std::vector<int>{0, 1, 2, 3, 4, 8}))
        << "the pass after the one that pumped the message";
    gCabinetScreens = wasCabinet;
    RunLoop_SetPassHook(nullptr);
    GameLayers_Set(nullptr);
    FrameTiming_SetHooks(nullptr);
    FrameTiming_SetClock(nullptr);
    ResetUpdateSteps();
}

// An idle menu is still or smooth. Menus whose frame only their background's drift would change
// (a panning control behind them, as the menus have), each frame drawn at a cost of the process's
// CPU time: where frames at the display's rate (60 a second: the headless display does not say)
// would cost more than a fifth of a core, as a software renderer's 30 ms would, the background
// holds still once the first frames' cost is known, and nothing more is drawn; where they would
// not, as a graphics card's 1 ms would not, the drift is drawn at the display's rate. Either way
// the idle menu keeps within its share of a core.
int64_t gCpuUs = 0;
int64_t Cpu() {
    return gCpuUs;
}

class DriftingBackground final : public GUIControlBase {
public:
    DriftingBackground() : GUIControlBase(nullptr, kGUIGraphic) {
        SetRect({0, 0, 100, 100});
        SetPanning(1, 0, 0);
        mPanRadius = 1000; // drifts several drawn pixels a period
        mPanDrift0 = 0.8f;
        mPanDrift1 = 0.3f;
    }
    GUIControlBase* Clone() override { return new DriftingBackground(*this); }
};

class DriftLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override { return mQuit; }
    void GuiSetQuitFlag() override { mQuit = 1; }
    int GuiRender() override {
        mBackground.Render();
        mDrawn.push_back({gNowUs, mBackground.mLeft, mBackground.mTop});
        gCpuUs += mCostUs;
        return 1;
    }
    bool MenusFrameWouldRepeat(int64_t nowUs, float panTolerance, bool driftOverShare) override {
        return driftOverShare || mBackground.PanMoveAt(nowUs) < panTolerance;
    }
    struct Drawn {
        int64_t us;
        float x, y;
    };
    int mQuit = 0;
    int64_t mCostUs = 0;
    DriftingBackground mBackground;
    std::vector<Drawn> mDrawn;
};

int64_t gDriftStartUs = 0;
void QuitAfterThreeSeconds() {
    if (gNowUs - gDriftStartUs >= 3000000) gApp->RequestQuit();
}

TEST_F(RunLoopTest, AnIdleMenuIsStillOrSmoothWithinItsShareOfACore) {
    ASSERT_TRUE(StartOnTheTestsClock(Cpu));
    const int32_t wasCabinet = gCabinetScreens;
    gCabinetScreens = 0;
    const struct {
        const char* what;
        int64_t costUs;
        bool smooth;
    } cases[] = {
        {"a software renderer's frames of 30 ms", 30000, false},
        {"a graphics card's frames of 1 ms", 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gNowUs = gDriftStartUs = 5000000;
        gCpuUs = 0;
        ResetUpdateSteps();
        RunLoop_ForgetFrameCosts();
        DriftLayers layers;
        layers.mCostUs = c.costUs;
        GameLayers_Set(&layers);
        RunLoop_SetPassHook(QuitAfterThreeSeconds);
        RunApplication();
        // The first frames, which tell what a frame costs, show the background still.
        ASSERT_GE(layers.mDrawn.size(), 5u);
        for (size_t i = 1; i < 5; ++i) {
            EXPECT_EQ(layers.mDrawn[i].x, layers.mDrawn[0].x) << "frame " << i;
            EXPECT_EQ(layers.mDrawn[i].y, layers.mDrawn[0].y) << "frame " << i;
        }
        if (c.smooth) {
            // From then on every period draws, the background a little further each time.
            EXPECT_GE(layers.mDrawn.size(), 175u);
            for (size_t i = 6; i < layers.mDrawn.size(); ++i) {
                const auto& a = layers.mDrawn[i - 1];
                const auto& b = layers.mDrawn[i];
                EXPECT_LE(b.us - a.us, 17000) << "frame " << i;
                EXPECT_GT(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)), 0.0f) << "frame " << i;
            }
        } else {
            EXPECT_EQ(layers.mDrawn.size(), 5u) << "nothing but the frames that told the cost";
        }
        const double cores = double(gCpuUs) / double(gNowUs - gDriftStartUs);
        EXPECT_LT(cores, 0.21);
    }
    gCabinetScreens = wasCabinet;
    RunLoop_SetPassHook(nullptr);
    GameLayers_Set(nullptr);
    FrameTiming_SetHooks(nullptr);
    FrameTiming_SetClock(nullptr);
    ResetUpdateSteps();
    RunLoop_ForgetFrameCosts();
}

// The layers of a short session: its first look at the quit flag changes a byte of the progress
// block (as a goal or the table chosen does) when the test asks, and quits.
class ChangingLayers final : public IGameLayers {
public:
    int GuiQuitRequested() override {
        if (mChange) {
            SaveBlock_Data()[kOffset] = 0x5A;
            gSaveDirty = 1;
        }
        return 1;
    }
    static constexpr uint32_t kOffset = 4096;
    bool mChange = false;
};

TEST_F(RunLoopTest, ProgressChangedSinceTheLastWriteReachesTheDiskWhenTheProgramEnds) {
    Start(kGpuBackendNull);
    ASSERT_EQ(mResult, kResultOk);
    char path[kSavePathMax + 1];
    GetSaveGamePath(path, sizeof path);
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "a change" : "no change");
        ChangingLayers layers;
        layers.mChange = change;
        GameLayers_Set(&layers);
        RunApplication();
        std::ifstream in(path, std::ios::binary);
        if (!change) {
            // Nothing changed: nothing is written.
            EXPECT_FALSE(in.is_open());
        } else {
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ASSERT_EQ(bytes.size(), size_t(kSaveBlockSize));
            EXPECT_EQ(uint8_t(bytes[ChangingLayers::kOffset]), 0x5A);
            EXPECT_EQ(gSaveDirty, 0);
        }
        GameLayers_Set(nullptr);
    }
}

} // namespace run_loop_test
