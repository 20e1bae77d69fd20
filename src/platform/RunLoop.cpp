#include "platform/RunLoop.h"

#include "engine/CLuaManager.h"
#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Log.h"
#include "host/Store.h"
#include "host/Window.h"
#include "platform/CInputInterface.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/CloudSave.h"
#include "platform/ControllerState.h"
#include "platform/CrashHandlers.h"
#include "platform/Direct3DBase.h"
#include "platform/DynamicLights.h"
#include "platform/FramePacing.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramEntry.h"
#include "platform/RenderQuality.h"
#include "platform/RenderFrame.h"
#include "platform/SaveFiles.h"
#include "platform/StartupGroups.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t gTableId = 0;
int32_t gPassParity = 0;
int64_t gUpdateSteps = 0;

namespace {

void (*gPassHook)() = nullptr;
int gFixedStepsPerPass = 0;

constexpr uint32_t kIdleCursorMs = 2500;

// The orthographic size of the second screen for this pass.
void SetSecondScreenOrthoSize() {
    IGameLayers* layers = GameLayers();
    if (!gCurrentTable) {
        layers->SceneSetOrthoSize(0.0f, 0.0f);
        return;
    }
    if (layers->MenusNextState() == 21) return; // keeps its previous value
    float w = 0.0f, h = 0.0f;
    layers->TableOrthoSize(gMultiScreen == 0 ? 1 : 2, &w, &h);
    layers->SceneSetOrthoSize(w, h);
}

// The standard output says when a frame drawn shows the menus' input taken before it (the presses
// and releases; see InputMoments): what the tests that play the program wait for before they look.
// Only a test that follows the screens there asks for it (PINBALL_SCREEN_TRACE=1, as for the
// screens' own trace); a player's terminal and log stay quiet.
void SayInputDrawn(int64_t taken) {
    static int64_t said = 0;
    if (taken == said) return;
    said = taken;
    static const bool echo = [] {
        const char* value = std::getenv("PINBALL_SCREEN_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    if (!echo) return;
    std::printf("Input drawn: %lld\n", static_cast<long long>(taken));
    std::fflush(stdout);
}

// A pass may leave the main screen's frame undrawn when that frame would show what the last one
// drawn showed: the menus at rest over their drifting background, which has moved less than an
// eighth of a drawn pixel since, so that the drift stays as smooth as the display shows it. Paced
// passes only (a test that scripts the passes draws every frame), without the cabinet's extra
// screens or the frame-rate text, and never the pass after one that pumped a window message.
constexpr float kQuietMovePixels = 0.125f;
bool gDrawNextPass = true;

// The idle menus' share of a core: a fifth. The drift alone asks for a frame only while the
// process has used no more than that share since the last frame drawn began (its CPU time, every
// thread's, over the wall time); the screens' own changes and the input ask for a frame as before,
// and the longest quiet time is a second then (CMenuManager::kLongestShareWaitUs).
constexpr int64_t kIdleShareDivisor = 5;
int64_t gFrameBeganUs = 0, gFrameBeganCpuUs = 0;

bool DriftOverShare(int64_t nowUs) {
    return (FrameTiming_CpuUs() - gFrameBeganCpuUs) * kIdleShareDivisor > nowUs - gFrameBeganUs;
}

// An idle menu is still or smooth, never a slide show. Its background drifts: drawn at the
// display's rate the drift is smooth, drawn a few times a second it jumps. Where a frame of the
// menus costs so much that frames at the display's rate would use more than the idle share of a
// core (a software renderer: 30 to 150 ms of a core a frame, against the 3.3 ms a fifth of a 60 Hz
// display's period allows), the background holds still (RunLoop_DriftHeld) and an idle menu draws
// only when something else changes; elsewhere (a graphics card's driver: a millisecond or two) it
// drifts at the display's rate. A frame's cost is the process's CPU time over it (every thread's,
// the software renderer's too), of the last kCostFrames frames the menus drew the median, so that
// a frame that loads a picture does not decide; once the drift is held it comes back below three
// quarters of that bound only. Until kCostFrames frames are known it holds still, and every pass
// draws.
namespace idle_drift {

constexpr int kCostFrames = 5;
struct State {
    int64_t costs[kCostFrames] = {};
    int count = 0, next = 0;
    bool held = true;
};
State gState;

bool Known() {
    return gState.count == kCostFrames;
}

void Measure(int64_t costUs) {
    State& s = gState;
    s.costs[s.next] = costUs;
    s.next = (s.next + 1) % kCostFrames;
    if (s.count < kCostFrames) ++s.count;
    if (!Known()) return;
    int64_t sorted[kCostFrames];
    std::copy(s.costs, s.costs + kCostFrames, sorted);
    std::nth_element(sorted, sorted + kCostFrames / 2, sorted + kCostFrames);
    const int64_t perSecond = sorted[kCostFrames / 2] * kIdleShareDivisor; // at one frame a period
    const int64_t period = FramePacing_Pacer().PeriodUs();
    s.held = s.held ? perSecond * 4 > period * 3 : perSecond > period;
}

} // namespace idle_drift

bool QuietPass() {
    if (!FramePacing_Active() || gCabinetScreens || gShowFps || gDrawNextPass || !idle_drift::Known())
        return false;
    // The layout's pixels to one drawn pixel.
    LumenorRenderer* r = LumenorRenderer::Instance();
    const float scale = r->PixelWidth() > 0 ? float(r->RenderWidth()) / float(r->PixelWidth()) : 1.0f;
    const int64_t now = FrameTiming_NowUs();
    return GameLayers()->MenusFrameWouldRepeat(now, kQuietMovePixels * scale, DriftOverShare(now));
}

void RunPass(CPCApp* app) {
    // An end was asked for: what is owed is saved next, before anything that can wait on the
    // display (ProgramEnd.h), so a pass draws and steps nothing more.
    if (ProgramEnd_Asked()) return;
    // Frames keep to the display's rate while the passes follow the wall clock.
    FramePacing_SetActive(gFixedStepsPerPass == 0);
    gPassParity ^= 1;
    const int64_t inputTaken = InputMoments_Taken();
    // The cabinet's extra screens (a desktop has none).
    if (gCabinetScreens && gPassParity == 1) {
        SetSecondScreenOrthoSize();
        RenderSecondScreen();
    }
    if (gCabinetScreens && gMultiScreen == 0) {
        GameLayers()->SceneSetOrthoSize(0.0f, 0.0f);
        RenderThirdScreen(0);
    }
    if (QuietPass()) {
        gDrawNextPass = EndQuietPass() != 0;
    } else {
        gDrawNextPass = false;
        gFrameBeganUs = FrameTiming_NowUs();
        gFrameBeganCpuUs = FrameTiming_CpuUs();
        const bool menus = gCurrentTable == nullptr;
        app->Render();
        if (menus && FramePacing_Active()) idle_drift::Measure(FrameTiming_CpuUs() - gFrameBeganCpuUs);
        SayInputDrawn(inputTaken);
    }
    // As many fixed update steps as the wall clock gives this frame. A step that asks to leave
    // the loop is the last. The input events come in while the frame's messages are pumped (in
    // drawing), each with its own time; each step reads the keys play holds as they were at the
    // time it stands for (UpdateStepTimeUs), so a press and release between two frames is held by
    // the steps within it, however few frames are drawn. Each step's copy of the key table is
    // taken after it, so the first step that sees a key down sees it pressed.
    const bool timed = gFixedStepsPerPass == 0;
    const int steps = timed ? TakeUpdateSteps() : gFixedStepsPerPass;
    const int64_t nowUs = FrameTiming_NowUs();
    const int64_t nowMs = int64_t(Host_GetTickCount64());
    for (int i = 0; i < steps && app->mRunning && !app->mLeaveLoop && !ProgramEnd_Asked(); ++i) {
        // On the host's clock, which the input events' times are on.
        const int64_t stepMs = nowMs - (nowUs - UpdateStepTimeUs(i)) / 1000;
        Input_SetStepTime(timed ? uint64_t(std::max<int64_t>(stepMs, 1)) : 0);
        app->UpdateFrame();
        std::memcpy(gKeyDownPrev, gKeyDown, sizeof gKeyDown);
        GameLayers()->OnlineStepHeadToHead();
        ++gUpdateSteps;
    }
    Input_SetStepTime(0);
    if (gPassHook) gPassHook();
}

// As the update step took it, as play reads its keys.
bool KeyIsDown(int32_t vk) {
    return gKeyDown[vk] != 0;
}

} // namespace

int RunLoop_DriftHeld() {
    return FramePacing_Active() && idle_drift::gState.held ? 1 : 0;
}

void RunLoop_ForgetFrameCosts() {
    idle_drift::gState = idle_drift::State{};
}

void RunLoop_SetPassHook(void (*hook)()) {
    gPassHook = hook;
}

void RunLoop_SetFixedSteps(int steps) {
    gFixedStepsPerPass = steps > 0 ? steps : 0;
}

void RunLoop_RunPass() {
    if (gApp) RunPass(gApp);
}

int HideIdleCursor() {
    if (Host_GetTickCount() - gLastMouseMoveTime >= kIdleCursorMs) {
        while (Host_ShowCursor(0) >= 0) {
        }
        gCursorVisible = 0;
    }
    return 1;
}

int CPCApp::Run() {
    IGameLayers* layers = GameLayers();
    if (!mRunning) {
        // Only after a failed Init: nothing would ever draw or take messages, so the program
        // ends instead of waiting, and nothing of the game is set up for it.
        DebugLog("Init failed: the program ends");
        return 1;
    }
    // Only the cabinet's extra screens draw the pictures of this package: a desktop without them
    // does not load its ten pictures at every start.
    if (gCabinetScreens) CResourceManager::Instance()->LoadResource(kExtraScreenPackage);
    layers->EmuSetDefaultPalette();
    ResetAppState();
    IFiniteStateMachine::Update();
    CInputInterface* input = CInputInterface::GetInstance();
    layers->GuiEnsureManager();
    if (input) layers->GuiSubscribeInput(&input->GuiPublisher());
    layers->GuiSetNextState(1);
    SetNextState(1);
    gCursorCallback = Cursor_ReadScaled;
    gPointerProvider = Pointer_PollMouse;
    layers->SaveReset(SaveBlock_Data());
    SaveGame_Read();
    CloudSave_Read();
    // The display options show the quality the renderer was made with.
    RenderQuality_StoreOptions(SaveBlock_Data(), gRenderQuality);
    layers->SaveUpgrade();
    layers->AudioSettingsApply();
    layers->LoadLightingSettings();
    if (!layers->MenusTableChosen()) gTableId = layers->SaveLastTableId();
    layers->HighScoresLoadDefaults(0);
    if (!layers->MenusTableChosen()) gTableId = layers->SaveLastTableId();
    if (input) input->mJoinMask = 0x0104;
    if (gKeyProviderIndex < 7) {
        ++gKeyProviderIndex;
        gKeyProviders[gKeyProviderIndex] = KeyProvider_ReadBindings;
    }

    for (;;) {
        // A.
        layers->GuiEnsureManager();
        if (layers->GuiQuitRequested()) break;
        mLeaveLoop = 0;
        if (!mRunning) break;
        // B.
        while (!mLeaveLoop) {
            RunPass(this);
            // Whatever asked the program to end (ProgramEnd.h), the loop ends at once: the pass under
            // way when it came drew and stepped nothing more from there.
            if (ProgramEnd_Asked() && mRunning) RequestQuit();
            if (!mRunning) break;
        }
    }
    // What is drawn after the loop (the way out) is not held to the display's rate.
    FramePacing_SetActive(false);

    // The program ends (ProgramEnd.h): its end path saves what is owed and takes it from here,
    // and the process's end lets go of what the run holds (a table's unload would draw, on a
    // display that may be gone).
    if (ProgramEnd_Cause() != kEndNone) return 1;
    // What changed since the last write (the last table played, the history seen, a goal of a
    // game left unfinished) is otherwise lost with the program: only the end of a game, the
    // options and a few screens write the progress.
    layers->SaveWhatIsOwed();
    if (gCurrentTable) {
        layers->TableUnloadAndDestroy();
        gCurrentTable = nullptr;
        PostFx_ResetColourParams();
    }
    CLuaManager::Instance();
    KeyedFile_CloseAll();
    UnloadStartupGroups();
    if (gCabinetScreens) CResourceManager::Instance()->UnloadResource(kExtraScreenPackage);
    return 1;
}

int CPCApp::UpdateFrame() {
    IGameLayers* layers = GameLayers();
    // 1. The input source: chosen in PollInput, once this step's poll has read the keys.
    // 2 - 4.
    HideIdleCursor();
    PollInput();
    Store_RunCallbacks();
    ProfileEnd("PreUpdate", 0);
    // 5.
    if (gCurrentTable) {
        layers->TableUpdate();
        layers->TableStepBalls();
        layers->SceneUpdateActors();
    }
    ProfileEnd("PhysicsUpdate", 0);
    layers->SceneUpdateParticles();
    ProfileEnd("ParticlesUpdate", 0);
    if (!layers->MenusGuiUpdateSkipped()) layers->GuiUpdate();
    layers->MenusUpdate();
    ProfileEnd("GUIUpdate", 0);
    if (mSoundManager) mSoundManager->Update();
    ProfileEnd("AudioUpdate", 0);
    PrepareInput();
    ProfileEnd("PostUpdate", 0);
    layers->OnlineUpdateFrame();
    ProfileEnd("LBUpdate", 1);
    return 0;
}

int CPCApp::PollInput() {
    IGameLayers* layers = GameLayers();
    layers->SceneUpdateMultiViewCamera();
    // The free camera of the camera menus.
    const int menu = layers->MenusCurrentState();
    const bool cameraMenu = menu == 66 || menu == 67 || menu == 68 || menu == 69 || menu == 72;
    if (gCurrentTable && cameraMenu && (!GameSettings.ignoreInputWhenInactive || gWindowActive)) {
        float x = gCameraControl.x, y = gCameraControl.y, z = gCameraControl.z, zoom = gCameraControl.zoom;
        const ControllerState& m = gMergedController;
        const float step = 0.01f;
        if (m.mLeftStick[0] < 0)
            x -= step;
        else if (m.mLeftStick[0] > 0)
            x += step;
        if (m.mLeftStick[1] > 0)
            y -= step; // y positive downwards
        else if (m.mLeftStick[1] < 0)
            y += step;
        if (m.mButtons & BUTTON_RT) z -= step;
        if (m.mButtons & BUTTON_LT) z += step;
        if (m.mRightStick[1] > 0)
            zoom -= step;
        else if (m.mRightStick[1] < 0)
            zoom += step;
        if (KeyIsDown(kVkLeft))
            x -= step;
        else if (KeyIsDown(kVkRight))
            x += step;
        if (KeyIsDown(kVkUp))
            y += step;
        else if (KeyIsDown(kVkDown))
            y -= step;
        if (KeyIsDown(kVkPrior))
            zoom -= step;
        else if (KeyIsDown(kVkNext))
            zoom += step;
        constexpr int32_t kVkOemPlus = 0xBB, kVkOemMinus = 0xBD;
        if (KeyIsDown(kVkOemPlus))
            z += step;
        else if (KeyIsDown(kVkOemMinus))
            z -= step;
        SetCameraControlAxes(x, y, z, zoom);
    }
    Input_UpdateControllers();
    Input_ChooseMenusDevice();
    IFiniteStateMachine::Update();
    if (CInputInterface* input = CInputInterface::GetInstance()) {
        input->PollPublishers(input, CInputInterface::ReceiveMessageThunk);
        input->ProcessMessages();
        input->mDeferToPending = 1;
    }
    return 1;
}

int CPCApp::PrepareInput() {
    if (CInputInterface* input = CInputInterface::GetInstance()) input->FlipEventQueues();
    return 1;
}
