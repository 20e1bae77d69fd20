// The in-game heads-up display: its score display, its buttons (camera, pause, launch, magnets,
// shifter) from its UI file, their placement and their visibility as play starts and stops.

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuTableAccess.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "platform/CInputInterface.h"
#include "platform/ControllerState.h"
#include "platform/KeyboardMouse.h"
#include "platform/ProgramEntry.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableHud.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace menu_hud {

constexpr RSID kTiltPicture = 8443, kTimesUpPicture = 8444;
constexpr RSID kLcdPicture = 8441;
constexpr RSID kButtonsFirst = 8464, kButtonsLast = 8476, kButtonsMarker = 8465;
constexpr RSID kReferencePicture = 8473;

bool IdIn(int id, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

RSID LcdPicture(int tableId) {
    return TableHud_SegmentPackage(tableId);
}

RSID DotPicture(int tableId) {
    return TableHud_DotPackage(tableId);
}

// The table's own HUD buttons.
void OwnButtons(int id, const char* out[3]) {
    out[0] = out[1] = out[2] = nullptr;
    if (IdIn(id, {12, 21, 23, 27, 32, 45, 50, 51, 59, 64, 79, 82, 85, 86, 89, 90, 91, 92, 93, 98, 99, 104, 105})) {
        out[0] = "LaunchButton";
    } else if (IdIn(id, {15, 62, 66, 94})) {
        out[0] = "rMagna";
    } else if (IdIn(id, {3, 107})) {
        out[0] = "lMagna";
        out[1] = "rMagna";
    } else if (id == 40) {
        out[0] = "shifter";
        out[1] = "lMagna";
        out[2] = "rMagna";
    } else if (IdIn(id, {72, 73})) {
        out[0] = "LaunchButton";
        out[1] = "lMagna";
    } else if (id == 80) {
        out[0] = "LaunchButton";
        out[1] = "rMagna";
    }
}

GUIControlBase* Button(GUIHeadsUpDisplay* hud, const char* name) {
    return hud ? hud->FindControl(kGUIButton, name) : nullptr;
}

// The HUD's first score display (an LCD or dot-matrix display control).
GUIControlBase* Display(GUIHeadsUpDisplay* hud) {
    if (!hud) return nullptr;
    for (GUIControlBase* child : hud->mChildren)
        if (child && (child->mType == kGUILCDDisplay || child->mType == kGUIDotDisplay)) return child;
    return nullptr;
}

void PictureSize(RSID rsid, float* w, float* h) {
    *w = *h = 0.0f;
    if (const auto* bitmap = static_cast<const BitmapHeader*>(LoadResource(rsid)))
        GuiPlatform::BitmapImageSize(bitmap, w, h);
}

} // namespace menu_hud

int CMenuManager::BuildHUD() {
    using namespace menu_hud;
    if (mHUD) return 1;
    gSpecialButtonPosition = Options_SpecialButtonPosition();
    GUIHeadsUpDisplay* hud = new GUIHeadsUpDisplay();
    mHUD = hud;
    CResourceManager* rm = CResourceManager::Instance();
    rm->LoadResource(kTiltPicture, "TILT HUD");
    rm->LoadResource(kTimesUpPicture, "TIMES UP HUD");
    CPBTable* table = gCurrentTable;
    if (hud && table) {
        const int kind = Table_HudDisplayKind(table);
        RSID picture = 0;
        const char* name = nullptr;
        if (kind == 1) {
            rm->LoadResource(kLcdPicture, "LCD HUD");
            picture = LcdPicture(gCurrentTableId);
            name = "LCD HUD";
        } else if (kind == 2) {
            picture = DotPicture(gCurrentTableId);
            rm->LoadResource(picture, "DOT MATRIX HUD");
            name = "DOT MATRIX HUD";
        }
        if (name)
            if (GUIControlBase* display = MenuPlatform().createHudDisplay(table, kind, picture)) {
                display->SetName(name);
                hud->AddChild(display);
            }
    }
    LoadHUDButtons(hud);
    if (hud) {
        GUIManager* gui = GUIManager::Instance();
        if (GUIUserInterface* top = gui->GetTopUI()) top->SetVisible(0);
        if (gui->mUICount < GUIManager::kMaxUIs && gui->PushUI(hud)) {
            mCurrentUI = hud;
        } else {
            // A HUD that no stack holds would be nobody's: it is not kept.
            DebugLog("The heads-up display cannot be shown: the GUI stack is full");
            delete hud;
            mHUD = nullptr;
        }
    }
    if (table) table->FindHudDisplays();
    return 1;
}

int CMenuManager::LoadHUDButtons(GUIHeadsUpDisplay* hud) {
    using namespace menu_hud;
    if (!hud) return 0;
    CResourceManager* rm = CResourceManager::Instance();
    if (!rm->IsLoaded(kButtonsMarker)) rm->LoadResourceRange(kButtonsFirst, kButtonsLast, "HUDButtonResources");
    // The buttons come from the HUD's UI file, once per display.
    if (!hud->FindControl(kGUIButton, "CameraButton")) {
        const RSID file = GuiPlatform::ScreenIsLandscape() ? kHudButtonsScreenRsid : kHudButtonsScreenRsid + 1;
        hud->BuildFromSpecification("", file);
    }
    MenuConsolePrintf("MENU_TYPE_PLAY_TABLE: %d\n", int(MENU_TYPE_PLAY_TABLE));
    const bool keep = (mCurrentState == MENU_TYPE_PLAY_TABLE || mCurrentState == MENU_TYPE_PAUSE) &&
                      mNextState == MENU_TYPE_PLAY_TABLE;
    if (!keep) HideHUDButtons();
    return 1;
}

int CMenuManager::SetHUDButtonsVisible(int visible) {
    using namespace menu_hud;
    if (!mHUD) return 0;
    const char* names[3];
    OwnButtons(gCurrentTableId, names);
    for (const char* name : names)
        if (GUIControlBase* b = Button(mHUD, name)) b->SetVisible(visible);
    return 1;
}

int CMenuManager::HideHUDButtons() {
    using namespace menu_hud;
    if (!mHUD) return 0;
    gHudOverlayFlag = 0;
    for (const char* name : {"CameraButton", "PauseButton", "LaunchButton"}) ShowControl(Button(mHUD, name), 0);
    mMagnetButtonA = mMagnetButtonB = nullptr;
    if (IdIn(gCurrentTableId, {3, 15, 40, 62, 66, 72, 73, 80, 94, 98, 107})) {
        mMagnetButtonA = Button(mHUD, "lMagna");
        mMagnetButtonB = Button(mHUD, "rMagna");
        ShowControl(mMagnetButtonA, 0);
        ShowControl(mMagnetButtonB, 0);
        ShowControl(Button(mHUD, "shifter"), 0);
    }
    return 1;
}

int CMenuManager::ShowHUDButtons() {
    using namespace menu_hud;
    if (!mHUD) return 0;
    gHudOverlayFlag = 1;
    ShowControl(Button(mHUD, "CameraButton"), 1);
    if (gControllerHighlightMode == 1) return 1;
    ShowControl(Button(mHUD, "PauseButton"), 1);
    gHudOverlayFlag = 0;
    ShowControl(Button(mHUD, "LaunchButton"), 0);
    mMagnetButtonA = mMagnetButtonB = nullptr;
    if (IdIn(gCurrentTableId, {3, 15, 40, 62, 66, 72, 73, 80, 94, 107})) {
        mMagnetButtonB = Button(mHUD, "rMagna");
        mMagnetButtonA = Button(mHUD, "lMagna");
        ShowControl(mMagnetButtonA, 1);
        ShowControl(mMagnetButtonB, 1);
        if (gCurrentTableId == 40) ShowControl(Button(mHUD, "shifter"), 1);
    } else if (IdIn(gCurrentTableId, {32, 45})) {
        mMagnetButtonB = Button(mHUD, "LaunchButton");
        mMagnetButtonA = nullptr;
    }
    return 1;
}

namespace menu_hud {

// Where the pointer was at the last look: on the desktop, and in the main window's client area.
struct PointerPlace {
    int32_t at[2] = {};
    bool known = false;
};
PointerPlace gOnDesktop, gInWindow;

// How the pointer's place that the reading gives moved since the last look: -1 when it cannot be
// read (or was not known before), 0 when it stayed put (a tremble of 2 pixels or less), 1 when it
// moved.
int Moved(int32_t (*read)(int32_t*, int32_t*), PointerPlace* place) {
    int32_t x = 0, y = 0;
    if (!read || !read(&x, &y)) return -1;
    const bool away = std::abs(x - place->at[0]) > 2 || std::abs(y - place->at[1]) > 2;
    const int answer = !place->known ? -1 : away ? 1 : 0;
    place->at[0] = x, place->at[1] = y;
    place->known = true;
    return answer;
}

// The pointer was used since the last look: it moved (more than a tremble) on the desktop and in
// the window alike, or a mouse button went down. The hand moves it in both; a window that moves or
// changes size under a resting pointer moves it in the window only, and one that carries the
// pointer along moves it on the desktop only (without a window manager, full screen keeps the
// pointer's place in the window): neither is the player's hand (each took the keys' heads-up
// display away, the score reels and the plunger gauge with it, until the next key). A press that
// the A button (a key or a pad) stands in for is no pointer.
bool PointerUsed() {
    const InputHooks& hooks = Input_GetHooks();
    const int onDesktop = Moved(hooks.desktopPointer, &gOnDesktop);
    const int inWindow = Moved(hooks.cursorPos, &gInWindow);
    const bool moved = onDesktop == 1 && inWindow != 0;
    const bool clicked = gPointerDown && !gPointerWasDown && !CInputInterface::GetInstance()->mPointerFromA;
    return moved || clicked;
}

} // namespace menu_hud

void CMenuManager::FollowInputDevice() {
    const int32_t before = gControllerHighlightMode;
    bool pressed = (gControllers[kSlotPad0].mButtons & gControllers[kSlotPad0].mChanged) != 0;
    for (int key = 0; key < 256 && !pressed; ++key) pressed = gKeyDown[key] && !gKeyDownPrev[key];
    if (menu_hud::PointerUsed())
        gControllerHighlightMode = 0;
    else if (pressed)
        gControllerHighlightMode = 1;
    if (gControllerHighlightMode != before && mCurrentState == MENU_TYPE_PLAY_TABLE && mHUD) {
        HideHUDButtons();
        ShowHUDButtons();
    }
}

int CMenuManager::LayoutHUDButtons() {
    using namespace menu_hud;
    if (!mHUD) return 0;
    const int id = gCurrentTableId;
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    int right = sw, bottom = sh;
    GuiPlatform::GetViewportEdges(&right, &bottom);
    const float k = GuiPlatform::ScreenIsLandscape() ? 3.0f : 1.0f;
    const float m = float(int(sw) - right);
    const float top = float(int(sh) - bottom); // the centred viewport's top edge

    RSID picture = kReferencePicture;
    switch (id) {
    case 32:
        picture = 3165;
        break;
    case 45:
        picture = 3741;
        break;
    case 80:
        picture = 4791;
        break;
    case 82:
        picture = 4866;
        break;
    case 66:
        picture = RSID((4379u << 16) + ((EMUIO.Lamps[8] & 0x40) ? 52u : 51u));
        break;
    default:
        break;
    }
    float pw = 0.0f, ph = 0.0f;
    PictureSize(picture, &pw, &ph);

    GUIControlBase* launch = Button(mHUD, "LaunchButton");
    GUIControlBase* right_ = Button(mHUD, "rMagna");
    GUIControlBase* reference = launch ? launch : right_;
    float low, high;
    if (reference) {
        low = reference->GetWidth() + top + k * m;
        high = float(sh) - reference->GetHeight();
    } else {
        low = pw + top + k * m;
        high = float(sh) - ph;
    }
    if (id == 80 && right_) high -= right_->GetHeight() + 10.0f;
    if (IdIn(id, {40, 62, 64, 86, 98})) high -= ph;
    const float y = low + (high - low) * gSpecialButtonPosition;

    auto setY = [this](const char* name, float value) {
        if (GUIControlBase* b = Button(mHUD, name)) b->SetY(value);
    };
    if (IdIn(id, {3, 107})) {
        setY("lMagna", y);
        setY("rMagna", y);
    } else if (IdIn(id, {62, 66, 94, 15})) {
        setY("rMagna", y);
    } else if (IdIn(id, {12, 21, 23, 27, 32, 45, 50, 51, 59, 64, 82, 86, 90, 98})) {
        setY("LaunchButton", y);
    } else if (id == 40) {
        setY("shifter", y);
        setY("lMagna", y + ph);
        setY("rMagna", y);
    } else if (IdIn(id, {72, 73})) {
        setY("LaunchButton", y);
        setY("rMagna", y);
        setY("lMagna", y);
    } else if (id == 80 && right_) {
        setY("LaunchButton", y + right_->GetHeight() + 10.0f);
        setY("rMagna", y);
        if (launch) right_->SetX(launch->mLeft + launch->GetWidth() / 2.0f - right_->GetWidth() / 2.0f + 2.0f);
    }
    return 1;
}

int CMenuManager::IsHUDDisplayVisible() {
    if (GUIManager::Instance()->mNextState == 1 || !mHUD || !gCurrentTable) return 0;
    if (!Table_HudDisplayFlag(gCurrentTable)) return Table_OtherDisplayFlag(gCurrentTable);
    GUIControlBase* display = menu_hud::Display(mHUD);
    return display ? display->mVisible : 0;
}

int CMenuManager::HideHUDDisplay() {
    if (GUIControlBase* display = menu_hud::Display(mHUD)) display->SetActiveAndVisible(0);
    return gCurrentTable ? gCurrentTable->Disable() : 1;
}

int CMenuManager::ShowHUDDisplay() {
    if (GUIControlBase* display = menu_hud::Display(mHUD)) display->SetActiveAndVisible(1);
    return gCurrentTable ? gCurrentTable->Enable() : 1;
}
