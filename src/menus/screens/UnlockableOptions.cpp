// The options a table unlocks once all ten of its goals are done: the custom ball (1 to 6), tilt
// off and mirror mode, kept per table id in the save data's table option records. The
// unlockables screen (menu 32) changes them; the control settings and the in-table options show
// them too, and while a table's options are locked send a press to the locked-options notice.

#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/CustomBalls.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "objects/PBObjectGlobals.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

namespace unlockable_options {

constexpr int kFirstBall = 1, kLastBall = 6;

PBTableOptionRecord* Record() {
    return CPBSaveData::TableOptions(gCurrentTableId);
}

void Label(GUIButtonGeneric* button, const char* title, const char* value) {
    if (!button) return;
    char text[1280];
    StrPrintf(text, int(sizeof text), "%s: %s", title, value);
    button->SetText(text);
}

const char* CustomBallTitle() {
    return OptionText(16, 5, "Custom Ball");
}
const char* TiltTitle() {
    return OptionText(16, 3, "Tilt");
}
const char* MirrorTitle() {
    return OptionText(16, 26, "Mirror Mode");
}
const char* Locked() {
    return OptionText(24, 7, "LOCKED");
}

void LabelCustomBall(const PBTableOptionRecord& record) {
    if (GUIButtonGeneric* button = OptionButtonCache.customBall) {
        char text[1280];
        StrPrintf(text, int(sizeof text), "%s: %d", CustomBallTitle(), int(record.customBall));
        button->SetText(text);
    }
}

void LabelTilt(const PBTableOptionRecord& record) {
    Label(OptionButtonCache.tilt, TiltTitle(), OptionOnOff(record.tiltOff == 0));
}

void LabelMirror(const PBTableOptionRecord& record) {
    Label(OptionButtonCache.mirror, MirrorTitle(), OptionOnOff(record.mirror != 0));
}

void Divert(GUIButtonGeneric* button) {
    if (button) button->SetReleaseCallback(GUICallback(nullptr, RequestLockedOptionsNotice));
}

// The locked custom ball button takes the tilt button's look: its label aligned left where the
// tilt button's label stands, its arrows hidden, the tilt button's images. A label as wide as its
// button would put the text on the button's frame: the text keeps a margin of a third of the
// label's height from the label's left edge.
void LockedCustomBallLook() {
    GUIButtonGeneric* ball = OptionButtonCache.customBall;
    GUIButtonGeneric* tilt = OptionButtonCache.tilt;
    if (!ball) return;
    if (ball->mLabel) {
        ball->mLabel->SetAlignX(-1);
        if (tilt && tilt->mLabel) ball->mLabel->SetX(tilt->mLabel->mLeft + tilt->mLabel->GetHeight() / 3.0f);
    }
    for (int i = 0; i < ball->mNumAttachedButtons && i < 2; ++i)
        if (ball->mAttachedButtons[i]) ball->mAttachedButtons[i]->SetActiveAndVisible(0);
    if (tilt) {
        ball->SetRSID(tilt->GetRSID());
        ball->SetPressRSID(tilt->GetPressRSID());
    }
}

void StepCustomBall(int delta) {
    PBTableOptionRecord* record = Record();
    if (!record) return;
    int ball = int(record->customBall) + delta;
    if (ball < kFirstBall) ball = kFirstBall;
    if (ball > kLastBall) ball = kLastBall;
    record->customBall = uint8_t(ball);
    if (OptionButtonCache.customBall) {
        LabelCustomBall(*record);
        gOptionsChangedFlag = 1;
    }
}

void CustomBallLeft(void*) {
    StepCustomBall(-1);
}

void CustomBallRight(void*) {
    StepCustomBall(1);
}

void ToggleTiltDisabled(void*) {
    PBTableOptionRecord* record = Record();
    if (!record) return;
    record->tiltOff = record->tiltOff ? 0 : 1;
    // Turning tilt off takes effect at once; turning it on again waits for the next game.
    if (gCurrentTable && record->tiltOff) gCurrentTable->mTiltDisabled = 1;
    // The forms whose set-up writes the tilt's state into its button (the unlockables and the
    // in-table options) show the new one: the way back from the notice below shows the screen as
    // it was left, without its set-up, and the label kept telling the old state.
    const int menu = CMenuManager::Instance()->mCurrentState;
    if (menu == MENU_TYPE_UNLOCKABLES || menu == MENU_TYPE_HELP_AND_OPTIONS)
        Label(OptionButton("TiltButton"), TiltTitle(), OptionOnOff(record->tiltOff == 0));
    GUIControlBase* graphic = OptionGraphic("TiltDisabledGraphic");
    if (!graphic) return;
    SetCheckImage(graphic, record->tiltOff != 0);
    gOptionsChangedFlag = 1;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_TILT_SETTINGS);
}

void ToggleMirrorMode(void*) {
    PBTableOptionRecord* record = Record();
    if (!record) return;
    record->mirror = record->mirror ? 0 : 1;
    gMirroredView = record->mirror; // the mirror setting in force
    // The button of the screen on show, looked up: the unlockables, opened over the other option
    // screens that have the mirror too, cache their own buttons and take them along when they close.
    if (GUIButtonGeneric* button = OptionButton("MirrorButton")) {
        Label(button, MirrorTitle(), OptionOnOff(record->mirror != 0));
        gOptionsChangedFlag = 1;
    }
}

} // namespace unlockable_options

void UnlockableButtons_Refresh(int locked, int inTable) {
    using namespace unlockable_options;
    const PBTableOptionRecord* record = Record();
    if (!record) return;
    GUIControlBase* tiltGraphic = OptionGraphic("TiltDisabledGraphic");
    if (locked) {
        Label(OptionButtonCache.customBall, CustomBallTitle(), Locked());
        LockedCustomBallLook();
        Divert(OptionButtonCache.customBall);
        if (inTable) Label(OptionButtonCache.tilt, TiltTitle(), Locked());
        SetCheckImage(tiltGraphic, 0);
        Divert(OptionButtonCache.tilt);
        Label(OptionButtonCache.mirror, MirrorTitle(), Locked());
        Divert(OptionButtonCache.mirror);
        return;
    }
    LabelCustomBall(*record);
    if (inTable) LabelTilt(*record);
    SetCheckImage(tiltGraphic, record->tiltOff != 0);
    LabelMirror(*record);
}

GUIButtonGeneric* CustomBallOption(GUIButtonGeneric* button) {
    if (!button || CustomBall_Offered()) return button;
    button->SetActiveAndVisible(0);
    for (int i = 0; i < button->mNumAttachedButtons && i < GUIButtonGeneric::kMaxAttachedButtons; ++i)
        if (button->mAttachedButtons[i]) button->mAttachedButtons[i]->SetActiveAndVisible(0);
    return nullptr;
}

int UnlockablesMenu_Setup(GUIUserInterface*) {
    using namespace unlockable_options;
    OptionButtonCache.customBall = CustomBallOption(OptionButton("CustomBallButton"));
    OptionButtonCache.tilt = OptionButton("TiltButton");
    OptionButtonCache.mirror = OptionButton("MirrorButton");
    const PBTableOptionRecord* record = Record();
    if (!record || !OptionButtonCache.tilt || !OptionButtonCache.mirror) return 1;
    LabelCustomBall(*record);
    LabelTilt(*record);
    LabelMirror(*record);
    SetCheckImage(OptionGraphic("TiltDisabledGraphic"), record->tiltOff != 0);
    gOptionsChangedFlag = 0;
    return 1;
}

void UnlockableOptions_RegisterCallbacks() {
    using namespace unlockable_options;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("UMCustomBallLeft", nullptr, CustomBallLeft);
    gui->RegisterPressCallback("UMCustomBallRight", nullptr, CustomBallRight);
    gui->RegisterPressCallback("UMTiltCB", nullptr, ToggleTiltDisabled);
    gui->RegisterPressCallback("UMMirrorCB", nullptr, ToggleMirrorMode);
}
