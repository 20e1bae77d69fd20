// The extras' custom ball (a strip of three textures: previous, current, next; the choice is kept
// per table in the progress record) and the flyer screen's zoom.

#include "engine/CResourceManager.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserControlledGraphic.h"
#include "menus/CMenuManager.h"
#include "menus/CustomBalls.h"
#include "menus/MenuServices.h"
#include "menus/MenuSave.h"
#include "menus/screens/MainMenuScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/screens/TableMenuFamily.h"
#include "platform/SaveFiles.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

// Steps the custom ball choice round a ring of textures and resizes the flyer graphic. Begin does
// what both directions share: it refuses in tournament mode, stores the new index, loads the
// middle texture and passes it to the table. Previous and Next then load the two neighbours and
// release the texture that left the strip. This flag carries a change over to Extras_Back, which
// writes the progress only if it is set.
int32_t gBallChanged = 0;

namespace custom_ball {

constexpr const char* kGroup = "BallRender";
constexpr const char* kTournamentNotice = "Custom Textures unavailable in Tournament.";

// Ball textures have consecutive ids, so the index is a plain offset from the base.
RSID Texture(int index) {
    return RSID(uint32_t(kCustomBallTextureBase) + uint32_t(index));
}

RSID Load(int index) {
    const RSID rsid = Texture(index);
    CResourceManager::Instance()->LoadResource(rsid, kGroup);
    return rsid;
}

void Show(const char* graphic, RSID rsid) {
    if (GUIControlBase* control = FindGraphic(graphic)) control->SetRSID(rsid);
}

// A step of the strip; answers the new index, or -1 when the ball cannot change.
int Begin(int direction, int* last) {
    if (MenuServices().tournamentMode() != 0) {
        Menu_ShowMessage(kTournamentNotice);
        return -1;
    }
    uint8_t* options = Save_TableOptions(gCurrentTableId);
    const int count = CustomBall_Count();
    if (!options || count == 0) return -1;
    *last = count - 1;
    // A stored index above the last texture is brought back into range: with five textures and a
    // saved 9, stepping back gives 4 and stepping on gives 0.
    const int index = options[kTableOptionCustomBall];
    int next;
    if (direction < 0)
        next = index == 0 || index > *last ? *last : index - 1;
    else
        next = index >= *last ? 0 : index + 1;
    options[kTableOptionCustomBall] = uint8_t(next);
    // Only marks the record as changed; the write waits for Extras_Back, so quick stepping does
    // not save each time.
    gSaveDirty = 1;
    const RSID current = Load(next);
    if (gCurrentTable) gCurrentTable->UpdateBallVisuals(next);
    Show("CustomBallTexture", current);
    gBallChanged = 1;
    return next;
}

// A texture that left the strip is released, unless the strip still shows it (few textures).
void Release(RSID rsid, int index, int left, int right) {
    // With two textures both neighbours are the same one and the leaving texture is the current
    // one, so releasing it would take away a texture on display.
    if (rsid == 0 || rsid == Texture(index) || rsid == Texture(left) || rsid == Texture(right)) return;
    CResourceManager::Instance()->UnloadResource(rsid);
}

} // namespace custom_ball

void CustomBall_Previous() {
    using namespace custom_ball;
    int last = 0;
    const int index = Begin(-1, &last);
    if (index < 0) return;
    const int left = index == 0 ? last : index - 1;
    Show("CustomBallTextureLeft", Load(left));
    const int right = index >= last ? 0 : index + 1;
    const RSID rightRsid = Load(right);
    if (GUIControlBase* graphic = FindGraphic("CustomBallTextureRight")) {
        // Read before SetRSID replaces it: this is the texture that drops off the right end.
        const RSID leaving = graphic->GetRSID();
        graphic->SetRSID(rightRsid);
        Release(leaving, index, left, right);
    }
}

void CustomBall_Next() {
    using namespace custom_ball;
    int last = 0;
    const int index = Begin(1, &last);
    if (index < 0) return;
    const int right = index >= last ? 0 : index + 1;
    Show("CustomBallTextureRight", Load(right));
    const int left = index == 0 ? last : index - 1;
    Show("CustomBallTextureLeft", Load(left));
    ShowControl(FindGraphic("CustomBallTextureLeft"), 1);
    // Here the leaving texture is computed: after a step to index 3 the left is 2 and texture 1
    // has gone. At left 0 the ring wraps to the last.
    Release(Texture(left == 0 ? last : left - 1), index, left, right);
}

void CustomBall_ShowSaved() {
    if (!CustomBall_Offered()) return;
    const uint8_t* options = Save_TableOptions(gCurrentTableId);
    // Without a record for the table, texture 0 is shown.
    const int index = options ? options[kTableOptionCustomBall] : 0;
    custom_ball::Show("CustomBallTexture", custom_ball::Load(index));
}

void Extras_Back() {
    if (gBallChanged) {
        Save_WriteProgress();
        gBallChanged = 0;
    }
    // Releases the strip's textures together, since Load put them all in this group.
    UnloadWholeResourceGroup(custom_ball::kGroup);
    Menus()->BackToPrevMenu();
}

namespace flyer_zoom {

void Zoom(float direction) {
    // A control of another type fails the cast just like a missing one, and the second lookup is
    // tried.
    auto* flyer = dynamic_cast<GUIUserControlledGraphic*>(FindOnScreen(kGUIGraphic, "flyerGraphic"));
    if (!flyer) flyer = dynamic_cast<GUIUserControlledGraphic*>(FindOnScreen(0, "flyerGraphic"));
    if (!flyer) return;
    // Each call applies one step of the graphic's own deltas; a direction of -1 turns both
    // negative.
    flyer->ResizeWidth(direction * flyer->mDeltaWidth);
    flyer->ResizeHeight(direction * flyer->mDeltaHeight);
}

} // namespace flyer_zoom

void Flyer_ZoomIn() {
    flyer_zoom::Zoom(1.0f);
}

void Flyer_ZoomOut() {
    flyer_zoom::Zoom(-1.0f);
}
