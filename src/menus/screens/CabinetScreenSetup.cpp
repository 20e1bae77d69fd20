// The cabinet's screen set-up (menu 123): one of the three windows (playfield, backglass,
// dot-matrix display) is chosen and moved or resized one pixel per press; the changes can be
// undone back to the opening of the menu, and saved as the cabinet's window rectangles. The
// cabinet's extra screens themselves are switched here: open by the displays (more than one),
// always or never, from the next start.

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/MenuServices.h"
#include "menus/screens/TableMenuFamily.h"
#include "platform/CabinetSettings.h"
#include "platform/Direct3DBase.h"
#include "platform/LumenorRenderer.h"
#include "platform/WindowPlacement.h"

#include <cstring>

int32_t gScreenSetupSelected = 0;

namespace cabinet_screen_setup {

constexpr const char* kButtons[3] = {"VantorPFButton", "VantorBGButton", "VantorDMDButton"};

float gUndo[3][4];

float (&Screens())[3][4] {
    return CabinetSettings::Instance()->mScreens;
}

void MoveWindows() {
    int32_t rects[12];
    for (int s = 0; s < 3; ++s)
        for (int v = 0; v < 4; ++v) rects[4 * s + v] = int32_t(Screens()[s][v]);
    MenuServices().moveGameWindows(rects);
}

// The "CabinetScreens" display setting and its label, with a word when it differs from the screens
// open now.
void ShowCabinetScreens() {
    const int64_t setting = LumenorRenderer::Instance()->DisplayStore().GetValue("CabinetScreens");
    const char* value = setting == kCabinetScreensOn ? "On" : setting == kCabinetScreensOff ? "Off" : "Auto";
    const bool wanted = CabinetScreensWanted(setting, Host_GetDisplayCount());
    auto* button = dynamic_cast<GUIButtonGeneric*>(FindOnScreen(kGUIButton, "CabinetScreensButton"));
    if (button)
        button->SetTextf("Cabinet Screens: %s%s", value,
                         wanted != (gCabinetScreens != 0) ? " (next start)" : "");
}

void ShowButtons() {
    for (int s = 0; s < 3; ++s) ScreenSetup_SetButtonState(kButtons[s], s == gScreenSetupSelected ? 1 : 0);
}

} // namespace cabinet_screen_setup

int ScreenSetup_Setup(GUIUserInterface*) {
    using namespace cabinet_screen_setup;
    gScreenSetupSelected = 0;
    ShowButtons();
    std::memcpy(gUndo, Screens(), sizeof gUndo);
    ShowCabinetScreens();
    return 1;
}

void ScreenSetup_SetButtonState(const char* name, int on) {
    auto* button = dynamic_cast<GUIButtonGeneric*>(FindOnScreen(kGUIButton, name));
    if (!button) return;
    GUIGraphic* off = button->GetGraphic(0);
    GUIGraphic* lit = button->GetGraphic(1);
    if (off) off->SetVisible(on ? 0 : 1);
    if (lit) lit->SetVisible(on ? 1 : 0);
}

void ScreenSetup_Select(int screen) {
    if (screen < 0 || screen > 2) return;
    gScreenSetupSelected = screen;
    cabinet_screen_setup::ShowButtons();
}

void ScreenSetup_Adjust(int dx, int dy, int dw, int dh) {
    using namespace cabinet_screen_setup;
    float* rect = Screens()[gScreenSetupSelected >= 0 && gScreenSetupSelected <= 2 ? gScreenSetupSelected : 0];
    rect[0] += float(dx);
    rect[1] += float(dy);
    rect[2] += float(dw);
    rect[3] += float(dh);
    MoveWindows();
}

void ScreenSetup_Undo() {
    using namespace cabinet_screen_setup;
    std::memcpy(Screens(), gUndo, sizeof gUndo);
    MoveWindows();
}

void ScreenSetup_Save() {
    CabinetSettings::Instance()->SaveWindows();
}

void ScreenSetup_CycleCabinetScreens() {
    KeyValueFile& store = LumenorRenderer::Instance()->DisplayStore();
    const int64_t setting = store.GetValue("CabinetScreens");
    store["CabinetScreens"] = setting == kCabinetScreensAuto ? kCabinetScreensOn
                              : setting == kCabinetScreensOn ? kCabinetScreensOff
                                                             : kCabinetScreensAuto;
    store.Save();
    cabinet_screen_setup::ShowCabinetScreens();
}
