// The display options: post-processing (at once), the display mode and the anti-aliasing level
// (after a restart: they raise GraphicsChangedFlag, so that the commit shows the restart notice),
// the level of detail, the 30-frames lock, the immediate mode and the resolution step.

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "platform/CPCApp.h"
#include "platform/CPCRenderState.h"
#include "platform/SaveFiles.h"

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

void AntiAlias(void*) {
    SaveByte(kSaveAntiAlias) = uint8_t((SaveByte(kSaveAntiAlias) + 1) % kAntiAliasLevels);
    AntiAliasButton_Refresh();
    gGraphicsChangedFlag = 1;
}

void DisplayRes(void*) {
    gGraphicsChangedFlag = 1;
}

void DisplayResLeft(void*) {
    gResolutionStep = 0;
    gGraphicsChangedFlag = 1;
}

void DisplayResRight(void*) {
    gResolutionStep = 1;
    gGraphicsChangedFlag = 1;
}

void LevelOfDetail(void*) {
    ToggleByte(kSaveLowDetail);
    LODButton_Refresh();
    gOptionsChangedFlag = 1; // kept when the options are left, as every other option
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
