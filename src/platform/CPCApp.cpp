/*
 * Brings up the platform services in a fixed order, hands them to the game layers and takes them
 * down again. App_Create makes the single object, whose constructor only sets the first state and
 * the heap; Init then does the real work and stops at the first step that fails. Around it stand
 * the functions that derive the display, HUD and view values from a size, the check for new
 * content, and a small phase profiler based on the processor's time stamp.
 */
#include "platform/CPCApp.h"

#include "engine/CResourceManager.h"
#include "engine/FileIO.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "engine/SafeArea.h"
#include "engine/SaveFolder.h"
#include "engine/Str.h"
#include "engine/Vector.h"
#include "platform/AudioVoices.h"
#include "platform/CPCFactory.h"
#include "platform/CPCLighting.h"
#include "platform/CPCRenderInterface.h"
#include "platform/CPCRenderState.h"
#include "platform/CSoundManager.h"
#include "platform/CloudSave.h"
#include "platform/ControllerState.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/GpuProfiler.h"
#include "platform/KeyValueFile.h"
#include "platform/ProgramEnd.h"
#include "platform/RendererApi.h"
#include "platform/ResourcePackages.h"
#include "platform/SaveFiles.h"
#include "platform/StartupGroups.h"
#include "platform/StoreAchievements.h"

#include <x86intrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

CPCApp* gApp = nullptr;
int32_t gDisplayClass = 0;
int32_t gPortrait = 0;
int32_t gLandscapeLayout = 1;
int32_t gLandscapeMenus = 1;
int32_t gWideScreen = 0;
int32_t gHudLayout = 2;
int32_t gNewContentAvailable = 0;

namespace {

// Set once by Init and not cleared again, so a second Init in the same process ends with 0 at step
// 11.
int gSaveLayerStarted = 0;

// Phase profiler: time-stamp ticks per 1/32 second, and the start of the phase.
uint32_t gProfileCalibration = 0;
// Only the low 32 bits of the counter are kept; ProfileEnd relies on unsigned subtraction to
// survive a wrap.
uint32_t gProfileStart = 0;

void CalibrateProfiler() {
    // The calibration is done once, as it costs a busy wait of 1/32 second.
    if (gProfileCalibration) return;
    const int64_t frequency = Platform_QueryPerformanceFrequency();
    const int64_t start = Platform_QueryPerformanceCounter();
    const uint64_t tsc = __rdtsc();
    while (Platform_QueryPerformanceCounter() - start < frequency / 32) {
    }
    // At 3.2 GHz this comes to 100,000,000 ticks, which fits 32 bits.
    gProfileCalibration = uint32_t(__rdtsc() - tsc);
    // Zero means not calibrated and would also be the divisor in ProfileEnd, so it is never stored
    // as a result.
    if (!gProfileCalibration) gProfileCalibration = 1;
}

int32_t ScreenWidth() {
    // The render target's size stands in while the screen size is still zero. Init asks for it at
    // step 3, before InitScreenSize has run.
    return gScreenSize[0] ? gScreenSize[0] : Renderer_GetTargetWidth();
}

int32_t ScreenHeight() {
    return gScreenSize[1] ? gScreenSize[1] : Renderer_GetTargetHeight();
}

} // namespace

CPCApp::CPCApp() {
    mCurrentState = mPreviousState = mNextState = -1;
    // The first ChangeState thus goes from -1 to 0.
    mNextState = 0;
    gDebugTextStyle = 76;
    mHeapManager = CPCHeapManager::GetInstance();
    // The heap manager is shared, not owned: the destructor leaves it alone.
    if (mHeapManager) mHeapManager->PushHeap(kHeapResource);
}

CPCApp::~CPCApp() {
    // The scene must let go of its service pointers before the objects behind them are deleted
    // below.
    GameLayers()->SceneInstallServices(nullptr, nullptr, nullptr, nullptr);
    CloseLogFile();
    Audio_Shutdown();
    delete mSoundManager;
    delete mLighting;
    delete mRenderState;
    delete mRenderInterface;
    // The models' shared pointer would otherwise still name the interface just deleted.
    CPCModel_SetRenderingInterface(nullptr);
    delete mFactory;
    while (RezArchive* archive = GetOpenArchives()) CloseResourceArchive(archive);
}

CPCApp* App_Create() {
    // Later calls return the same object.
    if (!gApp) gApp = new CPCApp();
    return gApp;
}

int CPCApp::ChangeState() {
    // Menus and GUI names are set up only on the first change, while the state is still -1.
    if (mCurrentState == -1) {
        GameLayers()->MenusCreate();
        GameLayers()->GuiRegisterEnumFileNames();
    }
    if (mNextState == 0 && mSoundManager) mSoundManager->Start(0);
    mCurrentState = mNextState;
    return 1;
}

void App_SetDisplayClass(int32_t width, int32_t height) {
    int32_t side;
    // A square screen counts as landscape.
    if (width < height) {
        gPortrait = 1;
        side = width;
    } else {
        gPortrait = 0;
        side = height;
    }
    // 1920x1080 and 1080x1920 both give class 2, 1280x720 gives 1 and 800x600 gives 0.
    gDisplayClass = side >= 1080 ? 2 : side >= 720 ? 1 : 0;
    gLandscapeLayout = gLandscapeMenus = gPortrait ? 0 : 1;
}

void App_SetHudLayout(int32_t width, int32_t height) {
    const int32_t longSide = std::max(width, height), shortSide = std::min(width, height);
    // The limit lies just above 4:3: 1024x768 (1.333) gives layout 2, 1920x1080 (1.78) gives 12
    // and 1080x1920 gives 13. A zero short side counts as not wide and avoids the division.
    gWideScreen = shortSide > 0 && float(longSide) / float(shortSide) > 1.34f ? 1 : 0;
    gHudLayout = (gWideScreen ? 12 : 2) + (height > width ? 1 : 0);
}

DefaultViewSetup App_DefaultView(float w, float h) {
    const float r = std::min(w, h) / std::max(w, h);
    // This test accepts only 16:9 and sets the same flag as App_SetHudLayout. Init calls that one
    // later, so its looser answer is the one that remains.
    gWideScreen = std::fabs(0.5625f - r) < 0.0001f ? 1 : 0;
    const float fourThirds = 1.3333334f;
    float a, b;
    if (w > h) {
        a = fourThirds;
        b = r * fourThirds;
    } else {
        a = r * fourThirds;
        b = fourThirds;
    }
    DefaultViewSetup v{};
    v.scaleA = a;
    v.scaleB = b;
    v.originX = v.originY = 0.0f;
    v.width = w;
    v.height = h;
    v.halfWidth = w / 2;
    v.halfHeight = h / 2;
    v.nearPlane = 1.0f;
    v.farPlane = 50000.0f;
    // Both extents come to 4/3 of the shorter side. For 1920x1080, r is 0.5625, a is 1.3333 and b
    // is 0.75, so 1920 * 0.75 and 1080 * 1.3333 both give 1440.
    v.extentX = w * b;
    v.extentY = h * a;
    return v;
}

int App_CheckContentVersion() {
    // The old value must be read before the new one overwrites it further down.
    const int64_t old = PlayerData_GetValue("update");
    CResourceManager* manager = CResourceManager::Instance();
    manager->LoadResource(kContentVersionRsid);
    const char* data = static_cast<const char*>(LoadResource(kContentVersionRsid));
    // The resource's text is not zero-terminated: read the number from a bounded copy.
    char text[32] = {};
    ResourceRecord* record = nullptr;
    if (data && LookupResource(kContentVersionRsid, &record) && record) {
        // At most 31 bytes are copied, so the zero-filled buffer keeps its terminator.
        const uint32_t n =
            record->unpackedSize < sizeof text - 1 ? record->unpackedSize : uint32_t(sizeof text - 1);
        std::memcpy(text, data, n);
    }
    int number = 0;
    const char* cursor = text;
    // Every way out from here on unloads the resource. This one keeps the stored value and makes
    // Init fail.
    if (!data || !ParseReadInt(&cursor, &number)) {
        manager->UnloadResource(kContentVersionRsid);
        return 0;
    }
    manager->UnloadResource(kContentVersionRsid);
    PlayerData_SetValue("update", number);
    // A stored 0 counts as new content whatever the number; otherwise it must have grown, so 5
    // then 6 sets the flag and 6 then 6 does not.
    gNewContentAvailable = (old == 0 || number > old) ? 1 : 0;
    return 1;
}

int CPCApp::Init() {
    // 1. The services.
    gDisplayClass = 2;
    // These two may come back null, so later users of mRenderState test it first.
    mRenderState = new (std::nothrow) CPCRenderState();
    mLighting = new (std::nothrow) CPCLighting();
    mSoundManager = new CSoundManagerVolleyball();
    mFactory = new CPCFactory();
    GameLayers()->OnlineCreateLeaderboard();
    // 2.
    if (mRenderState) mRenderState->Init();
    // 3. Display class by the shorter side of the screen.
    App_SetDisplayClass(ScreenWidth(), ScreenHeight());
    // 4, 5. The log starts afresh here.
    if (!AsyncIO_InitPool()) return 0;
    // Any log already open is closed first, so that the file opened next is the one in use.
    CloseLogFile();
    if (!OpenLogFile("Log.txt")) return 0;
    SaveDirectory_LogClaim();
    ProgramEnd_LogAfresh();
    GameLayers()->OnlineLogSettings();
    // 6 - 9.
    if (!InitResourceTables()) return 0;
    Input_Init();
    ClearControllerFlags();
    if (!Audio_Init()) return 0;
    if (!InitScreenSize()) return 0;
    // 10. Language: the store's, unless the settings name one.
    SelectLanguageFromStore();
    // -1 means that no language was chosen. An index outside the slots is ignored as well, and the
    // store's language stays.
    if (GameSettings.languageIndex != -1 && GameSettings.languageIndex >= 0 &&
        GameSettings.languageIndex < kLanguageSlots)
        gLanguageIndex = GameSettings.languageIndex;
    // 11. The save-file layer.
    if (gSaveLayerStarted) return 0;
    SetSavePath("");
    gSaveLayerStarted = 1;
    SysFile_SetStarted(1);
    SetSavePath(kProgressLogicalName);
    // 12.
    if (!Font_InitBuffer() || !InitTrigTables() || !InitPerformanceCounter()) return 0;
    // 13.
    if (!OpenRequiredPackage("TableDefines.rez") || !LoadResources()) return 0;
    // 14. The progress save and its cloud copy.
    GameLayers()->SaveReset(SaveBlock_Data());
    // The block is reset first and the read's result is not tested, so a failed read does not stop
    // Init.
    ReadSaveFileOrBackup(SaveBlock_Data(), kSaveBlockSize);
    CloudSave_Read();
    // 15 - 17.
    if (!Layout_ComputeSafeArea()) return 0;
    GameLayers()->SceneSetDefaultView(App_DefaultView(float(ScreenWidth()), float(ScreenHeight())));
    if (!GameLayers()->SceneCameraInitDefaults()) return 0;
    // 18, 19.
    mRenderInterface = new (std::nothrow) CPCRenderInterface(mRenderState);
    // From here on CPCModel::Draw goes through this interface instead of drawing directly.
    CPCModel_SetRenderingInterface(mRenderInterface);
    // The scene makes its actors' models through the factory and draws them through these.
    GameLayers()->SceneInstallServices(mRenderState, mRenderInterface, mLighting, mFactory);
    // The HUD follows the render target's size, while the view above follows the screen's.
    App_SetHudLayout(Renderer_GetTargetWidth(), Renderer_GetTargetHeight());
    // 20.
    GameLayers()->OnlineInitLeaderboard();
    // 21.
    if (!App_CheckContentVersion()) return 0;
    // 22. Two blank frames.
    for (int i = 0; i < 2; ++i) {
        BeginFrame(1);
        EndFrame();
    }
    // 23, 24.
    if (StartGameLayers()) mRunning = 1;
    // A failed StartGameLayers does not fail Init: the answer is still 1, and mRunning staying 0
    // is the sign of it.
    return 1;
}

int CPCApp::LoadResources() {
    return LoadResourcePackages(&RegisterTextStyles);
}

int CPCApp::RequestQuit() {
    GameLayers()->GuiEnsureManager();
    GameLayers()->GuiSetQuitFlag();
    // Quitting is recorded three times, in the GUI, here and in the menus; the object itself is
    // not destroyed by the request.
    mRunning = 0;
    GameLayers()->MenusSetQuitting();
    return 1;
}

void CPCApp::PauseIfPlaying() {
    GameLayers()->MenusPauseIfPlaying();
}

void CPCApp::PlayerData_ClearUserID() {
    PlayerData_SetUserID(nullptr);
}

void CPCApp::ProfileBegin() {
    if (!gProfilerOn) return;
    // Calibrating before the time stamp is taken keeps the busy wait out of the measured phase.
    CalibrateProfiler();
    gProfileStart = uint32_t(__rdtsc());
}

void CPCApp::ProfileEnd(const char* label, int lineEnd) {
    if (!gProfilerOn) return;
    CalibrateProfiler();
    // The printed figure is in units of 1/32 second: with a calibration of 100,000,000, a phase of
    // 50,000,000 ticks prints 0.5. At that rate a phase longer than about 1.3 seconds wraps and
    // reads too short.
    const uint32_t now = uint32_t(__rdtsc());
    DebugLog("%s: %f ", label ? label : "",
             double(uint32_t(now - gProfileStart)) / double(gProfileCalibration));
    if (lineEnd) DebugLog("\r\n");
}

void App_SetFillColour(uint8_t red, uint8_t green, uint8_t blue) {
    // Does nothing until the application and its render state exist, so layers may call it early.
    if (gApp && gApp->mRenderState) gApp->mRenderState->SetFillColour(red, green, blue);
}

void App_SetDepthTest(int on) {
    if (!gApp || !gApp->mRenderState) return;
    if (on)
        gApp->mRenderState->EnableDepthTest();
    else
        gApp->mRenderState->DisableDepthTest();
}

int CPCApp::ClearControllerFlags() {
    // Clears bits 0x2 and 0x4 of each record and keeps the other flags.
    for (ControllerState& c : gControllers) c.mFlags &= ~0x6u;
    return 1;
}
