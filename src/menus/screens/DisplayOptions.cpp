// The display options: post-processing (at once), the display mode, the anti-aliasing level, the
// level of detail and the resolution (after a restart: they raise GraphicsChangedFlag, so that the
// commit shows the restart notice), the 30-frames lock and the immediate mode. The level of detail
// is the renderer's quality profile, which brings its anti-aliasing and resolution with it; those
// two can then be chosen apart (platform/RenderQuality.h).

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "platform/CPCApp.h"
#include "platform/CPCRenderState.h"
#include "platform/LumenorRenderer.h"
#include "platform/RenderQuality.h"
#include "platform/SaveFiles.h"

#include <algorithm>
#include <cstdio>

namespace display_options {

// The display bytes of the save data (the six bytes copied to "Settings.ini").
enum : uint32_t {
    kSaveAntiAlias = kSaveSettingsIni + 1,
    kSaveLowDetail = kSaveSettingsIni + 2,
    kSaveFrameLock = kSaveSettingsIni + 3,
    kSaveImmediateMode = kSaveSettingsIni + 5,
};
constexpr int kAntiAliasLevels = 7; // off, 2x, 4x, 6x, 8x, 10x, 12x

uint8_t& SaveByte(uint32_t offset) {
    return SaveBlock_Data()[offset];
}

void Label(const char* button, const char* prefix, const char* value) {
    if (GUIButtonGeneric* b = OptionButton(button)) b->SetTextf("%s%s", prefix, value);
}

void ToggleByte(uint32_t offset) {
    SaveByte(offset) = SaveByte(offset) ? 0 : 1;
}

int32_t gResolutionStep = 0; // stored by the resolution arrows; nothing reads it

void TogglePostProcessing(void*) {
    GameSettings.postProcessing = GameSettings.postProcessing == 0 ? 1 : 0;
    PostProcessButton_Refresh();
    if (gApp && gApp->mRenderState) gApp->mRenderState->SetHDREnabled(GameSettings.postProcessing);
    gOptionsChangedFlag = 1;
}

void DisplayMode(void*) {
    GameSettings.displayMode = (GameSettings.displayMode + 1) % 2;
    DisplayModeButton_Refresh();
    gGraphicsChangedFlag = 1;
}

// The levels the renderer draws (off, 4x, 8x), in turn.
void AntiAlias(void*) {
    const uint8_t level = SaveByte(kSaveAntiAlias);
    const uint8_t next = level < 2 ? 2 : level < 4 ? 4 : 0;
    SaveByte(kSaveAntiAlias) = next;
    RenderQuality_ChooseSamples(next == 0 ? 1 : next == 2 ? 4 : 8);
    AntiAliasButton_Refresh();
    gGraphicsChangedFlag = 1;
}

// The render scale one step smaller (step 1), larger (-1), or the next smaller, the smallest
// followed by the largest (0).
void StepResolution(int step) {
    const int32_t current = RenderQuality_Next().scalePercent;
    int i = 0;
    while (i + 1 < kRenderScaleCount && kRenderScales[i] > current) ++i;
    if (step == 0)
        i = (i + 1) % kRenderScaleCount;
    else
        i = std::clamp(i + step, 0, kRenderScaleCount - 1);
    RenderQuality_ChooseScale(kRenderScales[i]);
    DisplayResButton_Refresh();
    gGraphicsChangedFlag = 1;
}

void DisplayRes(void*) {
    StepResolution(0);
}

void DisplayResLeft(void*) {
    gResolutionStep = 0;
    StepResolution(1);
}

void DisplayResRight(void*) {
    gResolutionStep = 1;
    StepResolution(-1);
}

// The quality profile: its anti-aliasing and resolution come with it.
void LevelOfDetail(void*) {
    ToggleByte(kSaveLowDetail);
    RenderQuality_ChooseDetail(SaveByte(kSaveLowDetail) != 0);
    SaveByte(kSaveAntiAlias) = AntiAliasLevelOfSamples(RenderQuality_Next().samples);
    LODButton_Refresh();
    AntiAliasButton_Refresh();
    DisplayResButton_Refresh();
    gGraphicsChangedFlag = 1;
}

void LockFPS(void*) {
    ToggleByte(kSaveFrameLock);
    LockFPSButton_Refresh();
    gOptionsChangedFlag = 1; // kept when the options are left, as every other option
}

void ImmediateMode(void*) {
    ToggleByte(kSaveImmediateMode);
    ImmediateModeButton_Refresh();
    gOptionsChangedFlag = 1; // kept when the options are left, as every other option
}

} // namespace display_options

void PostProcessButton_Refresh() {
    display_options::Label("PostProcessButton", OptionText(1, 63, "Post Processing: "),
                           OptionOnOff(GameSettings.postProcessing == 1));
}

void DisplayModeButton_Refresh() {
    display_options::Label("DisplayModeButton", OptionText(1, 85, "Display Mode: "),
                           GameSettings.displayMode == 1 ? OptionText(1, 86, "FullScreen")
                                                         : OptionText(1, 87, "Windowed"));
}

void DisplayModeButton_OpenOnWindow() {
    // A value other than 1 is windowed (an older file's 2 among them): it stays while the window is.
    LumenorRenderer* r = LumenorRenderer::Instance();
    if (r && r->MainWindow() && (GameSettings.displayMode == 1) != (r->IsFullscreen() != 0))
        GameSettings.displayMode = r->IsFullscreen() ? 1 : 0;
    DisplayModeButton_Refresh();
}

void AntiAliasButton_Refresh() {
    using namespace display_options;
    static const char* const kLevels[kAntiAliasLevels] = {"Off", "2x", "4x", "6x", "8x", "10x", "12x"};
    const int level = SaveByte(kSaveAntiAlias);
    const char* value = level == 0                 ? OptionText(1, 25, "Off")
                        : level < kAntiAliasLevels ? OptionText(35, level, kLevels[level])
                                                   : "";
    Label("AntiAliasButton", OptionText(1, 67, "Anti-Alias Mode: "), value);
}

void LODButton_Refresh() {
    using namespace display_options;
    OptionButton("LODButtonH");
    Label("LODButton", OptionText(1, 64, "Level Of Detail: "),
          SaveByte(kSaveLowDetail) == 0 ? "High" : "Low");
}

void DisplayResButton_Refresh() {
    int32_t w = 0, h = 0;
    LumenorRenderer* r = LumenorRenderer::Instance();
    RenderSizeOf(r->DisplayStore(), RenderQuality_Next().scalePercent, &w, &h, r->WindowWidth(),
                 r->WindowHeight());
    char value[32];
    std::snprintf(value, sizeof value, "%d x %d", int(w), int(h));
    display_options::Label("DisplayResButton", "Resolution: ", value);
}

void LockFPSButton_Refresh() {
    using namespace display_options;
    Label("LockFPSButton", OptionText(1, 65, "Lock To 30fps: "), OptionOnOff(SaveByte(kSaveFrameLock)));
}

void ImmediateModeButton_Refresh() {
    using namespace display_options;
    Label("ImmediateModeButton", OptionText(1, 66, "Immediate Mode: "),
          OptionOnOff(SaveByte(kSaveImmediateMode)));
}

void DisplayOptions_RegisterCallbacks() {
    using namespace display_options;
    GUIManager* gui = GUIManager::Instance();
    const struct {
        const char* name;
        GUIPressFunction function;
    } kPress[] = {
        {"OMPostProcessCB", TogglePostProcessing},
        {"OMDisplayModeCB", DisplayMode},
        {"OMAntiAliasCB", AntiAlias},
        {"OMDisplayResCB", DisplayRes},
        {"OMDisplayResLeftCB", DisplayResLeft},
        {"OMDisplayResRightCB", DisplayResRight},
        {"OMLODCB", LevelOfDetail},
        {"OMLockFPSCB", LockFPS},
        {"OMImmediateModeCB", ImmediateMode},
    };
    for (const auto& p : kPress) gui->RegisterPressCallback(p.name, nullptr, p.function);
}
