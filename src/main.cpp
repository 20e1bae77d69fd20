// The program: the entry of the platform layer with every layer of the game wired into the
// application object and into the services the layers take from the platform.

#include "emu/core/EmuDebug.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuVoiceLayer.h"
#include "engine/SafeArea.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIManager.h"
#include "gui/GUITextField.h"
#include "gui/GuiPlatformServices.h"
#include "host/Window.h"
#include "menus/MenuIds.h"
#include "menus/MenuLayers.h"
#include "menus/ScreenRestTrace.h"
#include "menus/TableCheck.h"
#include "objects/BallPhysics.h"
#include "online/OnlineServices.h"
#include "online/WebClient.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/CrashHandlers.h"
#include "platform/DynamicLights.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "platform/GameLayers.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "platform/RendererApi.h"
#include "platform/RunLoop.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CCameraController.h"
#include "scene/CMultiViewCamera.h"
#include "scene/EnvMap.h"
#include "scene/HeadTrack.h"
#include "scene/ParticleSystemManager.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"
#include "scene/ScenePlatformHooks.h"
#include "table/TableHud.h"
#include "table/TableLayers.h"
#include "testmode/EmulationMenu.h"
#include "testmode/TestDebugViews.h"
#include "testmode/TestMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The style of the scene's overlay text: SceneSetHeadTrackTextStyle writes it and OverlayTextStyle
// hands it to the scene's hooks. 79 holds until the first write.
int32_t gHeadTrackTextStyle = 79;

// ---- The layers above the platform, as the application reaches them ----

class ProgramLayers : public MenuGameLayers {
public:
    // GUI framework.
    void GuiEnsureManager() override { GUIManager::Instance(); }
    int GuiQuitRequested() override { return GUIManager::Instance()->mQuitRequested ? 1 : 0; }
    void GuiSetQuitFlag() override { GUIManager::Instance()->mQuitRequested = 1; }
    int GuiTestModeOpen() override { return GUIManager::Instance()->TestModeOpen() ? 1 : 0; }
    void GuiSubscribeInput(IPublisher<SGUIEvent>* publisher) override {
        GUIManager::Instance()->Subscribe(publisher);
    }
    void GuiSetNextState(int state) override { GUIManager::Instance()->SetNextState(state); }
    int GuiUpdate() override {
        // Handed on at each GUI update, whether the key is held or up, and ahead of the manager's
        // own Update. Any nonzero key state counts as held.
        TestMode_PollOpenKey(Host_GetAsyncKeyState(kVkF1 + 9) != 0); // F10 opens the test mode
        return GUIManager::Instance()->Update();
    }
    int GuiRender() override {
        // The two trace calls must stay on either side of Render: CountPass later asks the same
        // trace whether the main menu is at rest. The result is kept in a local so that the
        // closing call runs before the return.
        ScreenRestTrace_GuiBegins();
        const int drawn = GUIManager::Instance()->Render();
        ScreenRestTrace_GuiDrawn();
        return drawn;
    }
    int GuiRenderTestMode() override { return GUIManager::Instance()->RenderTestMode(); }
    int TestCollisionPanel(CollisionDebug* out) override { return TestDebugViews_FlipperReadout(out); }
    void GuiRegisterEnumFileNames() override { GUIEnums_SetFileNames(); }

    // Online services.
    void OnlineCreateLeaderboard() override { Online_Install(); }
    void OnlineLogSettings() override { OnlineConfig_LogWhatIsWrong(); }
    void OnlineUpdateFrame() override { Online_UpdateFrame(); }
    void OnlineStepHeadToHead() override { Online_StepHeadToHead(); }
    void OnlineLogOut() override { Online_LogOut(); }
    void OnlineShutdown() override { Online_Shutdown(); }

    // Scene.
    void SceneEnsureActorManager() override { CActorManager::GetInstance(); }
    void SceneInstallServices(IRenderState* state, IRenderingInterface* rendering, ILighting* lighting,
                              IFactory* factory) override {
        // The braces fill SceneServices by position, so the order here must stay that of its
        // fields. The pointers are passed on as they are; this class neither keeps nor frees them.
        Scene_SetServices(SceneServices{state, rendering, lighting, factory});
    }
    void SceneSetDefaultView(const DefaultViewSetup& v) override {
        SceneProjection& s = gSceneProjection;
        // The factors cross over: scaleB goes to the horizontal one and scaleA to the vertical
        // one, while the pairs below run width first, then height.
        s.horizontalFactor = v.scaleB;
        s.verticalFactor = v.scaleA;
        s.targetWidth = v.width;
        s.targetHeight = v.height;
        s.halfWidth = v.halfWidth;
        s.halfHeight = v.halfHeight;
        s.nearPlane = v.nearPlane;
        s.farPlane = v.farPlane;
        s.scaledWidth = v.extentX;
        s.scaledHeight = v.extentY;
    }
    int SceneCameraInitDefaults() override { return Camera_InitDefaults(); }
    void SceneSetOrthoSize(float width, float height) override {
        // These two values are also what OrthoExtents reports to the dynamic lights, so a change
        // here reaches them too.
        gSceneProjection.orthoWidth = width;
        gSceneProjection.orthoHeight = height;
    }
    void SceneGetOrthoSize(float* width, float* height) override {
        if (width) *width = gSceneProjection.orthoWidth;
        if (height) *height = gSceneProjection.orthoHeight;
    }
    void SceneUpdateMatrices() override { Camera_UpdateMatrices(); }
    // Copies the camera's bytes as they lie in memory: the eight floats must cover the whole of
    // gViewCamera, and SceneRestoreViewCamera expects a block that was filled here. A field added
    // to the camera needs a larger block on both sides.
    void SceneSaveViewCamera(float out[8]) override { std::memcpy(out, &gViewCamera, sizeof gViewCamera); }
    void SceneRestoreViewCamera(const float in[8]) override {
        std::memcpy(&gViewCamera, in, sizeof gViewCamera);
    }
    int SceneSetScreenProjection() override { return Camera_SetScreenProjection(1.0f, 1.0f, 1.0f, 50000.0f); }
    void SceneStepEnvironmentMaps() override {
        EnvMap_AdvanceFaces();
        EnvMap_SelectNextBall();
    }
    void SceneFaceTrackerStep() override {
        // With no step function set, the status of the last step stays as it was.
        if (gFaceTracker.step) gFaceTracker.trackerStatus = gFaceTracker.step();
    }
    void SceneApplyHeadTrackRecord(const float* r) override {
        // The record is a flat run of floats: 0 to 11 are the screen geometry, 14 to 22 hold three
        // values for each preset, and from 23 on comes one more value for each. Preset 1 thus
        // takes 17, 18, 19 and 24. There is room for three presets: a fourth would read its three
        // values from 23 to 25, where the single values lie. Entries 12 and 13 are not read here.
        HeadTrack_SetScreenGeometry(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]);
        for (int i = 0; i < kHeadTrackPresetCount; ++i)
            gHeadTrack.presets[i] = HeadTrackPreset{r[14 + 3 * i], r[15 + 3 * i], r[16 + 3 * i], r[23 + i]};
        gHeadTrack.presetIndex = 0;
        // Comes last, once the geometry, the presets and the chosen preset are all in place.
        HeadTrack_ComputeCalibration();
    }
    // The answer is 0 in one case alone: not enabled and suppressed. Enabled wins over suppressed.
    int SceneHeadTrackApplies() override { return gHeadTrack.enabled || !gHeadTrack.suppressed; }
    void SceneHeadTrackUpdate(int mode) override { HeadTrack_Update(mode); }
    void SceneHeadTrackDrawDebugText() override { HeadTrack_DrawDebugText(); }
    int SceneHeadTrackCalibrationValid() override { return HeadTrack_CalibrationFileValid(); }
    void SceneHeadTrackSetDefaultCalibration(int set) override { HeadTrack_SetDefaultCalibration(set); }
    void SceneSetHeadTrackTextStyle(int style) override { gHeadTrackTextStyle = style; }
    void SceneUpdateMultiViewCamera() override { CMultiViewCamera::GetInstance()->Update(); }
    void SceneUpdateActors() override {
        // The actors go first, so the volume manager's update comes after the actors' update of
        // the same step.
        CActorManager::GetInstance()->Update();
        CBoundingVolumeManager::GetInstance()->Update();
    }
    void SceneUpdateParticles() override { ParticleSystemManager::Instance()->Update(); }
    int SceneRenderActors() override {
        CActorManager::GetInstance()->RenderActors();
        // A fixed answer: it does not tell whether anything was drawn.
        return 1;
    }
    void SceneDrawParticles() override { ParticleSystemManager::Instance()->DrawAll(); }
    // The transition stepped is that of the first camera controller; the others are not asked.
    int SceneUpdateCutTransition() override { return GetCameraControllers()[0].UpdateCutTransition(); }

    // Emulation core.
    void EmuSetDefaultPalette() override { Dmd_SetDefaultPalette(); }
    void EmuDrawDebugMatrices() override { Emu_DrawDebugMatrices(); }

    // The test mode's overlay of the emulation switches.
    void TestDrawCoinDoorOverlay() override { CoinDoor_DrawOverlay(); }

    // The loaded table and its save data.
    void TableUpdate() override { TableLayer_Update(); }
    void TableStepBalls() override {
        // Asked anew at each step, so the balls stop and go on with the table's state without a
        // flag kept here.
        if (TableLayer_BallsMayMove()) StepAllBalls();
    }
    void TableRender() override { TableLayer_Render(); }
    void TableRenderExtra() override { TableLayer_RenderExtra(); }
    void TableDrawHud() override { TableLayer_DrawHud(); }
    void TableDebugDraw() override { TableLayer_DebugDraw(); }
    void TableSelectCameraSet() override { TableLayer_SelectCameraSet(); }
    int TableIsLastCameraView(float* w, float* h) override { return TableLayer_IsLastCameraView(w, h); }
    int TableHasEnvironmentObject() override { return TableLayer_HasEnvironmentObject(); }
    void TableSelectEnvironmentLighting() override { TableLayer_SelectEnvironmentLighting(); }
    int TablePlayState() override { return TableLayer_PlayState(); }
    int TableCameraMode() override { return TableLayer_CameraMode(); }
    // The image passed in is not used: the table layer's reset takes no argument.
    void SaveReset(uint8_t*) override { TableLayer_SaveReset(); }
    void SaveUpgrade() override { TableLayer_SaveUpgrade(); }
    int SaveImageAcceptable(const uint8_t* image) override { return TableLayer_SaveImageAcceptable(image); }
    void SaveUpdateWizardFlags(int tableId) override { TableLayer_SaveUpdateWizardFlags(tableId); }
    void SaveRefreshBestScores() override { TableLayer_SaveRefreshBestScores(); }
    void AudioSettingsApply() override { TableLayer_AudioSettingsApply(); }
    void LoadLightingSettings() override { TableLayer_LoadLightingSettings(); }
    void HighScoresLoadDefaults(int clear) override { TableLayer_HighScoresLoadDefaults(clear); }
    int HighScoresLoadTableDefinition(int table, uint64_t* first, uint64_t* fifth) override {
        return TableLayer_HighScoresLoadTableDefinition(table, first, fifth);
    }
    const uint32_t* KeyBindings() override { return TableLayer_KeyBindings(); }
    const uint32_t* PadBindings() override { return TableLayer_PadBindings(); }
    // The loaded table's lights and extra screens.
    int TableLighting() override { return TableHud_Lighting(); }
    BitmapHeader* TableThirdScreenImage() override { return TableHud_ThirdScreenImage(); }
    void TableThirdScreenRect(BitmapQuad* quad) override { TableHud_ThirdScreenRect(quad); }
    void TableDrawPriorityListB() override { TableHud_DrawPriorityListB(); }
};

// InstallLayerServices hands out this object's address, so it must outlive the run loop; that is
// why it stands at namespace scope and not in a function.
ProgramLayers gLayers;

// ---- Services of the platform for the GUI, the scene and the emulation core ----

void GuiSetFill(uint8_t r, uint8_t g, uint8_t b) {
    App_SetFillColour(r, g, b);
}

void ScreenSizeHook(uint16_t* width, uint16_t* height) {
    // A caller that needs one side alone may pass null for the other. The same holds for the other
    // size hooks below.
    if (width) *width = gScreenSize[0];
    if (height) *height = gScreenSize[1];
}

int ScreenIsLandscape() {
    return gLandscapeLayout;
}

int DepthTestEnabled() {
    return LumenorRenderer::Instance()->mDepthTest;
}

void ApplyDepthTest(int on) {
    App_SetDepthTest(on);
}

void SetTextAlign(int32_t mode) {
    // The GUI and the scene both have this function as their hook, so there is one alignment
    // between them: what one layer sets stays for the other until it is set again.
    gTextAlign = mode;
}

int DrawText(int x, int y, const char* text) {
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it stands: "50%" stays "50%". A null text is drawn as an empty one.
    return Font_Printf(x, y, "%s", text ? text : "");
}

int DefaultTextStyle() {
    return gDebugTextStyle;
}

int GuiFontLineHeight() {
    return Font_GetLineHeight();
}

void GuiTextFillColour(uint8_t rgb[3]) {
    // A negative slot means that no style is selected; it must not reach Font_GetStyle. Without a
    // style the colour is white, 255 in each of the three bytes.
    const TextStyle* style = gTextStyleSlot >= 0 ? Font_GetStyle(gTextStyleSlot) : nullptr;
    for (int i = 0; i < 3; ++i) rgb[i] = style ? style->colours.fill[i] : 255;
}

int GuiFontSetScaledStyle(int styleId, float scale) {
    // The plain style is selected first because the scaled slot is looked up from the one then in
    // gTextStyleSlot. When no scaled slot can be had (a negative answer) the function returns 0
    // and the plain style stays selected, so text still comes out, unscaled.
    Font_SetStyle(styleId);
    const int32_t slot = Font_ScaledStyleSlot(gTextStyleSlot, scale);
    if (slot < 0) return 0;
    gTextStyleSlot = slot;
    return 1;
}

void GuiTextHalo(int on) {
    Font_SetHalo(on);
}

int GuiFontMeasureLine(const char* text, void* user, GuiInlineCodeHook hook) {
    // Measures in the style selected last, so the style must be set before the call. The user
    // pointer and the hook are passed on for codes within the text; a caller must give the same
    // ones when it draws, or the measured width may not fit what is drawn.
    return Font_MeasureLine(gTextStyleSlot, text ? text : "", user, hook);
}

int GuiFontDrawString(int x, int y, const char* text, int align, void* user, GuiInlineCodeHook hook) {
    // Turns the font's answer round: 0 from Font_DrawString becomes 1 here, and any other value
    // becomes 0.
    return Font_DrawString(gTextStyleSlot, x, y, text ? text : "", align, user, hook) == 0 ? 1 : 0;
}

void GuiSetDrawAlpha(uint8_t alpha) {
    SetDrawAlpha(alpha);
}

int GuiDrawAlpha() {
    return gDraw2D.alpha;
}

// The GUI's flat rectangles take its fill colour (outlines, highlights, text-field backs).
int GuiDrawScreenRect(float x, float y, float w, float h) {
    return DrawFillRect(x, y, w, h);
}

int PlaySound(RSID rsid, int volume) {
    // A negative volume is raised to 0 before the cast: as an unsigned number, -1 would be
    // 4294967295, the loudest value there is instead of silence.
    return PlaySoundResource(rsid, uint32_t(volume < 0 ? 0 : volume));
}

int EffectVolume() {
    // Entry 1 of the volumes is the effects' and entry 2 the music's (see EmuMusicVolume). While
    // the application or its sound manager does not exist yet, the answer is 100.
    return gApp && gApp->mSoundManager ? int(gApp->mSoundManager->mVolumes[1]) : 100;
}

void BitmapSize(const BitmapHeader* b, float* width, float* height) {
    // A null bitmap measures 0 by 0 rather than leaving the caller's variables unset.
    if (width) *width = b ? float(b->width) : 0.0f;
    if (height) *height = b ? float(b->height) : 0.0f;
}

void BitmapImageSize(const BitmapHeader* b, float* width, float* height) {
    // Reads the header's second pair of sizes, imageWidth and imageHeight, where BitmapSize reads
    // width and height; the two hooks cannot stand in for each other.
    if (width) *width = b ? float(b->imageWidth) : 0.0f;
    if (height) *height = b ? float(b->imageHeight) : 0.0f;
}

void TargetSize(uint16_t* width, uint16_t* height) {
    // The size of the renderer's target and not gScreenSize, which ScreenSizeHook reports. Each
    // side is narrowed to 16 bits, so it must stay below 65536.
    if (width) *width = uint16_t(Renderer_GetTargetWidth());
    if (height) *height = uint16_t(Renderer_GetTargetHeight());
}

int32_t FrameTimeMs() {
    return gFrameTimeMs;
}

void SetBlendMode(int32_t mode) {
    LumenorRenderer::Instance()->SetBlendMode(mode);
}

int FontMeasureLine(const char* text) {
    // The scene's measure has no hook for inline codes, unlike GuiFontMeasureLine. Both use the
    // slot selected last.
    return Font_MeasureLine(gTextStyleSlot, text ? text : "", nullptr, nullptr);
}

int FontLineHeight() {
    return Font_GetLineHeight();
}

void DrawRect(float x, float y, float w, float h) {
    // The GUI's rectangle hook goes to DrawFillRect and this one, for the scene and its actors, to
    // DrawScreenRect, though both hooks have the same name in their tables.
    DrawScreenRect(x, y, w, h);
}

void SetDrawColourHook(uint8_t r, uint8_t g, uint8_t b) {
    SetDrawColour(r, g, b);
}

// The emulator's debug blocks: each rectangle in the colour set before it (bytes, 255 full).
uint8_t gEmuRectColour[3] = {255, 255, 255};

void EmuSetRectColour(uint8_t r, uint8_t g, uint8_t b) {
    // The colour is only stored here, and EmuDrawRect passes it along with each rectangle. The
    // shared draw colour stays untouched, so setting a block's colour does not change the colour
    // that EmuTextColour gave the text.
    gEmuRectColour[0] = r;
    gEmuRectColour[1] = g;
    gEmuRectColour[2] = b;
}

void EmuDrawRect(float x, float y, float w, float h) {
    DrawColouredRect(x, y, w, h, gEmuRectColour[0], gEmuRectColour[1], gEmuRectColour[2]);
}

void SetRendererColour(float r, float g, float b) {
    Renderer_SetColourRGB(r, g, b);
}

int32_t OverlayTextStyle() {
    return gHeadTrackTextStyle;
}

int16_t KeyState(int32_t vk) {
    return Host_GetAsyncKeyState(vk);
}

void OrthoExtents(float* width, float* height) {
    if (width) *width = gSceneProjection.orthoWidth;
    if (height) *height = gSceneProjection.orthoHeight;
}

int HeadTrackCorners(float corners[4][3]) {
    // With no head-tracking mode the corners are left unwritten, so a caller must look at the
    // answer before it reads them.
    if (!gHeadTrack.mode) return 0;
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = gDisplayGeometry.S[i].x;
        corners[i][1] = gDisplayGeometry.S[i].y;
        corners[i][2] = gDisplayGeometry.S[i].z;
    }
    return 1;
}

int EmuFrameTime() {
    return gFrameTimeMs;
}

int EmuLocalTime(std::tm* out) {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills the caller's own structure, where localtime would return one shared by the
    // whole process that a call on another thread could overwrite. A null out or a failed
    // conversion gives 0.
    return out && localtime_r(&now, out) ? 1 : 0;
}

int EmuEffectsVolume() {
    return EffectVolume();
}

int EmuMusicVolume() {
    return gApp && gApp->mSoundManager ? int(gApp->mSoundManager->mVolumes[2]) : 100;
}

int EmuDisplayClass() {
    return gDisplayClass;
}

void EmuScreenSize(float* width, float* height) {
    if (width) *width = float(gScreenSize[0]);
    if (height) *height = float(gScreenSize[1]);
}

void EmuSelectDebugStyle() {
    // The selected style is shared with the GUI and the scene, which set it through the same
    // Font_SetStyle. It is not put back afterwards, so each layer has to select its own style
    // before it draws.
    Font_SetStyle(gDebugTextStyle);
}

float EmuLineHeight() {
    return float(Font_GetLineHeight());
}

void EmuTextColour(uint8_t r, uint8_t g, uint8_t b) {
    SetDrawColour(r, g, b);
}

void EmuDrawText(float x, float y, const char* text) {
    // The casts cut towards zero: text asked for at 10.9 is drawn at 10.
    Font_Printf(int(x), int(y), "%s", text ? text : "");
}

int HandleChar(uint32_t character) {
    // 0 tells the window procedure that no text field had the focus and the character was not
    // taken.
    if (!FocusedTextField) return 0;
    FocusedTextField->HandleChar(int(character));
    return 1;
}

// The emulated sound board's voices are the platform's.
class VoiceLayer : public IEmuVoiceLayer {
public:
    int AllocVoice(VoiceRecord** out) override { return Audio_AllocVoice(out); }
    int FreeVoice(VoiceRecord** handle) override { return Audio_FreeVoice(handle); }
    int DestroyVoice(VoiceRecord* voice) override { return Audio_DestroyVoice(voice); }
    int PlayOnVoice(VoiceRecord* voice, uint32_t rsid) override {
        return Audio_PlayOnVoice(voice, RSID(rsid));
    }
    int PlayOnVoiceFrom(VoiceRecord* voice, uint32_t rsid, float seconds) override {
        return Audio_PlayOnVoiceFrom(voice, RSID(rsid), seconds);
    }
    int FadeVolume(VoiceRecord* voice, int percent, int durationMs) override {
        return Audio_FadeVolume(voice, percent, durationMs);
    }
    void SetVolumes(VoiceRecord* v, float gain) override {
        if (!v) return;
        // The current volume, both channels and the fade's target all get the same gain, and the
        // step goes to zero: a fade under way ends here instead of pulling the volume on to its
        // old target.
        v->mVolume = v->mChannelVolumes[0] = v->mChannelVolumes[1] = v->mTargetVolume = gain;
        v->mFadeStep = 0.0f;
        // A voice that is not playing, or has no source voice, only has the values noted in its
        // record. The 2 is the number of channel volumes set above and must match them.
        if (v->mPlaying && v->mSourceVoice) Host_AudioVoiceSetVolumes(v->mSourceVoice, 2, v->mChannelVolumes);
    }
    // The queries from here on accept a null voice and answer 0 for it, so the sound board may ask
    // about a voice it no longer holds.
    int IsInUse(VoiceRecord* v) override { return v && v->mInUse ? 1 : 0; }
    int IsPlaying(VoiceRecord* v) override { return v && v->mPlaying ? 1 : 0; }
    int IsAutoFree(VoiceRecord* v) override { return v && v->mAutoFree ? 1 : 0; }
    float CurrentVolume(VoiceRecord* v) override { return v ? v->mVolume : 0.0f; }
    float TargetVolume(VoiceRecord* v) override { return v ? v->mTargetVolume : 0.0f; }
    void SetRepeatCount(VoiceRecord* v, int count) override {
        if (v) v->mRepeatCount = count;
    }
    void SetEndCallback(VoiceRecord* v, EmuVoiceCallback callback) override {
        if (v) v->mOnFinished = callback;
    }
    void SetProgress(VoiceRecord* v, float fraction, EmuVoiceCallback callback) override {
        if (!v) return;
        // The mark and its callback belong together and are replaced as a pair. They are separate
        // from the mEvent fields that ClearPositionWatch resets.
        v->mPositionMark = fraction;
        v->mOnPosition = callback;
    }
    void ClearPositionWatch(VoiceRecord* v, int argument) override {
        if (!v) return;
        // Puts the whole group of mEvent fields back to the start, so that nothing counted for an
        // earlier watch carries over to the next. The argument is stored in the same call. The
        // mark and callback of SetProgress stay in force.
        v->mEventPosition = 0;
        v->mOnEvent = nullptr;
        v->mEventLastSeen = v->mEventCounted = 0;
        v->mEventTime = 0.0f;
        v->mEventPositionKnown = v->mEventDone = 0;
        v->mEventArgument = argument;
    }
    uint32_t SamplesPlayed(VoiceRecord* v) override { return v ? v->mSamplesPlayed : 0; }
    // A voice without a sound has the rate 0: check for it before dividing SamplesPlayed by the
    // rate to get seconds.
    uint32_t SampleRate(VoiceRecord* v) override { return v && v->mSound ? v->mSound->sampleRate : 0; }
    uint32_t SoundRsid(VoiceRecord* v) override { return v ? v->mRsid : 0; }
};

// Handed out by address like gLayers, and for the same reason kept for the whole run.
VoiceLayer gVoiceLayer;

int BitmapTextureHandle(void* bitmap) {
    // The hook carries the bitmap as a bare pointer, so the cast holds only when a BitmapHeader
    // was passed in. 0 stands for no bitmap.
    return bitmap ? static_cast<BitmapHeader*>(bitmap)->textureHandle : 0;
}

void InstallLayerServices() {
    // Called once by main, when the display is open and before ProgramMain, so the layers find
    // their services in place from their first step on.
    GameLayers_Set(&gLayers);
    WindowProc_SetCharHook(HandleChar);

    // The empty braces make a hook that is not assigned below null, here and in the tables that
    // follow. A hook added to one of these structures therefore stays null until it gets a line
    // here.
    GuiPlatformHooks gui{};
    gui.bitmapSize = BitmapSize;
    gui.bitmapImageSize = BitmapImageSize;
    gui.drawBitmapQuad = DrawBitmapQuad;
    gui.drawBitmapQuadRotated = DrawBitmapQuadRotated;
    gui.setFillColour = GuiSetFill;
    gui.screenSize = ScreenSizeHook;
    gui.screenIsLandscape = ScreenIsLandscape;
    gui.layoutOffset = GetLayoutOffset;
    gui.depthTestEnabled = DepthTestEnabled;
    gui.applyDepthTest = ApplyDepthTest;
    gui.fontSetStyle = Font_SetStyle;
    gui.fontSetScaledStyle = GuiFontSetScaledStyle;
    gui.setTextAlign = SetTextAlign;
    gui.fontDrawText = DrawText;
    gui.defaultTextStyle = DefaultTextStyle;
    gui.playSoundResource = PlaySound;
    gui.effectVolume = EffectVolume;
    gui.fontLineHeight = GuiFontLineHeight;
    gui.textHalo = GuiTextHalo;
    gui.textFillColour = GuiTextFillColour;
    gui.fontMeasureLine = GuiFontMeasureLine;
    gui.fontDrawString = GuiFontDrawString;
    gui.setDrawAlpha = GuiSetDrawAlpha;
    gui.drawAlpha = GuiDrawAlpha;
    gui.drawScreenRect = GuiDrawScreenRect;
    GuiPlatform_SetHooks(&gui);

    ScenePlatformHooks scene{};
    scene.setViewMatrix = Renderer_SetViewMatrix;
    scene.setProjectionMatrix = Renderer_SetProjectionMatrix;
    scene.targetSize = TargetSize;
    scene.frameTimeMs = FrameTimeMs;
    scene.setBlendMode = SetBlendMode;
    scene.fontSetStyle = Font_SetStyle;
    scene.setTextAlign = SetTextAlign;
    scene.fontDrawText = DrawText;
    scene.fontMeasureLine = FontMeasureLine;
    scene.fontLineHeight = FontLineHeight;
    scene.drawScreenRect = DrawRect;
    scene.setFillColour = GuiSetFill;
    scene.setDrawColour = SetDrawColourHook;
    scene.setRendererColour = SetRendererColour;
    scene.overlayTextStyle = OverlayTextStyle;
    scene.defaultTextStyle = DefaultTextStyle;
    scene.keyState = KeyState;
    ScenePlatform_SetHooks(&scene);

    // The renderer's calls that the actors draw through; the renderer keeps no actor draw mode.
    SceneRendererHooks renderer{};
    // The address of the live variable, not its value: the actors read the current frame's scale
    // through it without another call.
    renderer.frameTimeScale = &gFrameScale;
    renderer.getDiffuseLightingSet = GetDiffuseLightingSet;
    renderer.setDiffuseLightingSet = SetDiffuseLightingSet;
    renderer.textureOfBitmap = BitmapTextureHandle;
    renderer.resetDrawColour = ResetDrawColour;
    renderer.setWorldMatrix = SetWorldMatrix;
    renderer.updateMeshTextureAnimation = UpdateMeshTextureAnimation;
    renderer.drawMeshHierarchy = DrawMeshHierarchy;
    Scene_SetRendererHooks(&renderer);

    DynamicLightHooks lights{};
    lights.orthoExtents = OrthoExtents;
    lights.headTrackCorners = HeadTrackCorners;
    DynamicLights_SetHooks(&lights);

    EmuPlatformHooks emu{};
    emu.frameTimeMs = EmuFrameTime;
    emu.localTime = EmuLocalTime;
    emu.soundEffectsVolume = EmuEffectsVolume;
    emu.musicVolume = EmuMusicVolume;
    emu.displaySizeClass = EmuDisplayClass;
    emu.screenSize = EmuScreenSize;
    // This hook colours the rectangles alone; the emulator's text colour has its own hook,
    // setTextColour, below.
    emu.setDrawColour = EmuSetRectColour;
    emu.drawScreenRect = EmuDrawRect;
    emu.selectDebugTextStyle = EmuSelectDebugStyle;
    emu.lineHeight = EmuLineHeight;
    emu.setTextColour = EmuTextColour;
    emu.drawText = EmuDrawText;
    Emu_SetPlatformHooks(&emu);
    Emu_SetVoiceLayer(&gVoiceLayer);

    // The test mode's menus and its root list.
    TestMode_Install();
}

// ---- Tests: the program closes its window after a number of passes ----

long gPassesLeft = -1;
// While set, the count waits for the main menu. It is cleared the first time the menu is at rest,
// so leaving the menu later does not stop the count.
bool gCountFromMainMenu = false;
// Null when no picture is wanted. It is the environment's own string and not a copy, so
// PINBALL_SCREENSHOT must not be changed while the program runs.
const char* gScreenshotPath = nullptr;

// The main screen's last frame as a file: "PBSHOT", width and height (32-bit), then the pixels
// (four bytes each, top row first).
void WriteScreenshot(const char* path) {
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    GpuSwapChain* chain = renderer->MainSwapChain();
    GpuContext* context = renderer->Context();
    GpuTexture2D* buffer = nullptr;
    // Without a swap chain, a context or a back buffer there is nothing to read, and no file is
    // written. GetBuffer hands out a reference, which the Release below gives back.
    if (!chain || !context || chain->GetBuffer(0, &buffer) != kGpuOk || !buffer) return;
    const uint32_t w = uint32_t(renderer->SwapChainWidth()), h = uint32_t(renderer->SwapChainHeight());
    // The widening to size_t comes before the multiplication, so that the product is not cut to 32
    // bits. A screen of 1920 by 1080 takes 8294400 bytes.
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    // A failure of an earlier draw may still be pending in the driver's error flag: a second
    // read reports this one alone.
    bool read = context->ReadTexture(buffer, 0, pixels.data(), w * 4) == kGpuOk;
    if (!read) read = context->ReadTexture(buffer, 0, pixels.data(), w * 4) == kGpuOk;
    // Released before the result is looked at, so a failed read gives the reference back too.
    buffer->Release();
    // Opened only after a good read: "wb" empties an existing file, and a failed read must not
    // cost the earlier picture.
    FILE* f = read ? std::fopen(path, "wb") : nullptr;
    if (!f) return;
    // The header is 6 + 4 + 4 = 14 bytes, so the pixels begin at offset 14. The two sizes are
    // written in the machine's own byte order.
    std::fwrite("PBSHOT", 1, 6, f);
    std::fwrite(&w, 4, 1, f);
    std::fwrite(&h, 4, 1, f);
    std::fwrite(pixels.data(), 1, pixels.size(), f);
    std::fclose(f);
}

void CountPass() {
    // A negative count means that there is nothing to count, either from the start or since the
    // close was posted.
    if (gPassesLeft < 0) return;
    // Counted from the main menu drawn whole and at rest on: how long the start and the menu's
    // opening take depends on the machine's load.
    if (gCountFromMainMenu) {
        // The pass that first finds the menu at rest goes on below and is counted itself: with N =
        // 1 the window is closed in that very pass.
        if (ScreenRestTrace_MenuAtRest() != MENU_TYPE_MAIN_MENU) return;
        gCountFromMainMenu = false;
    }
    // With N = 3 the count goes 3, 2, 1, 0 over three passes, and the picture and the close both
    // fall in the third. The picture comes first, while the window and its swap chain are still
    // there.
    if (gPassesLeft > 0) --gPassesLeft;
    if (gPassesLeft == 0 && gScreenshotPath) WriteScreenshot(gScreenshotPath);
    // Without a main window the count stays at 0, so the next pass tries again and writes the
    // picture anew.
    if (gPassesLeft == 0 && gMainWindow) {
        // Closing the window ends the program as a player's close would.
        Host_PostMessage(gMainWindow, kMsgClose, 0, 0);
        // The message is only posted, and further passes may run before it is handled; -1 keeps
        // them from posting another.
        gPassesLeft = -1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // The program started again to show a failed start's message box, and nothing else.
    if (Host_IsErrorBoxCall(argc, argv)) return Host_ErrorBoxMain(argc, argv);
    // "--check-tables [table ...]": what the tables of the data folder need and have, then exit.
    if (argc >= 2 && std::strcmp(argv[1], "--check-tables") == 0) return TableCheck_Main(argc - 2, argv + 2);
    // A request to end (SIGTERM, SIGINT, SIGHUP) from here on is noted, and logged once the log is
    // open: opening the display may take seconds, and the signal's default would end the program
    // unseen.
    InstallQuitHandlers();
    // The game shows a window: without a display it says so and ends, before it takes anything of
    // the machine (the lock of a running copy, the log). A video driver named in SDL_VIDEODRIVER
    // is asked for on purpose ("offscreen" runs it headless, as the tests do); such a machine has
    // no sound either.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set. One of the two is enough to go on.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || !*driver) {
            std::fprintf(stderr,
                         "The game needs a display to show its window, and neither DISPLAY nor "
                         "WAYLAND_DISPLAY is set. Start it on a desktop (SDL_VIDEODRIVER=offscreen runs it "
                         "without a window).\n");
            return 1;
        }
        // The last argument 0 keeps a value that is already there, so a sound driver named by the
        // user wins over "dummy". This line is reached only without a display and with a video
        // driver named.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // A display named but not there (no server at DISPLAY, no compositor at WAYLAND_DISPLAY) is
    // as good as none: said before anything of the machine is taken, rather than a game that
    // runs unseen.
    if (!Host_InitVideo()) {
        std::fprintf(
            stderr,
            "The game cannot open a window: %s. Start it on a desktop (SDL_VIDEODRIVER=offscreen runs it "
            "without a window).\n",
            Host_VideoError());
        return 1;
    }
    // Stands after the checks that may end the program, and before the pass hook and ProgramMain.
    InstallLayerServices();
    // PINBALL_CLOSE_AFTER_PASSES=N closes the main window after N passes (headless tests),
    // PINBALL_CLOSE_AFTER_MAIN_MENU=N after N passes from the main menu drawn at rest on, and
    // PINBALL_SCREENSHOT=FILE then writes the last frame of the main screen to FILE.
    gScreenshotPath = std::getenv("PINBALL_SCREENSHOT");
    // Both variables are read in this order, so when both hold a valid number the second one
    // decides: its N replaces the first, and the count waits for the main menu.
    for (const char* name : {"PINBALL_CLOSE_AFTER_PASSES", "PINBALL_CLOSE_AFTER_MAIN_MENU"}) {
        const char* passes = std::getenv(name);
        if (!passes) continue;
        char* end = nullptr;
        const long n = std::strtol(passes, &end, 10);
        // end equal to passes means that no digits were found. Such a value, 0 and negative
        // numbers are ignored; text after the digits is not, so "5x" counts as 5.
        if (end != passes && n > 0) {
            gPassesLeft = n;
            gCountFromMainMenu = std::strcmp(name, "PINBALL_CLOSE_AFTER_MAIN_MENU") == 0;
            // The trace is asked to follow the screens only when the count depends on it.
            if (gCountFromMainMenu) ScreenRestTrace_Follow();
            // Installed only for a valid count, so an ordinary run has no pass hook from here.
            // PINBALL_SCREENSHOT alone therefore writes nothing.
            RunLoop_SetPassHook(CountPass);
        }
    }
    return ProgramMain(argc, argv);
}
