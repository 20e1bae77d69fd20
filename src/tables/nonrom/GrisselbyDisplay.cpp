// The score displays of Grisselby: the four players' scores as six seven-segment digits each on
// the table's own segment display, drawn by turns into the control's two images and shown on the
// backglass model; and the layout of the core's digit score heads-up display.

#include "tables/nonrom/Grisselby.h"

#include "emu/core/EmuHW.h"
#include "engine/CResourceManager.h"
#include "engine/SafeArea.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "table/CPBTableObject.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "tables/common/LcdScores.h"

namespace grisselby_display {

// The x of the six digit cells of the left and the right score.
constexpr int32_t kLeftX[6] = {10, 45, 80, 115, 150, 185};
// The right column is the left one moved by 402, with the same 35 between digits.
constexpr int32_t kRightX[6] = {412, 447, 482, 517, 552, 587};

// The score heads-up display per HUD size (small, medium, large).
struct HudSize {
    RSID panel;
    int16_t panelW, panelH, panelStep;
    uint16_t digitW, digitH;
    int16_t digitX[kScorePanelDigits]; // units first
};
// Digit positions run from right to left because the units come first. In the small size the units
// start at 95 and are 11 wide, so they end at 106 inside the 109 wide panel.
constexpr HudSize kHudSizes[3] = {
    {3661, 109, 23, 58, 11, 23, {95, 84, 74, 63, 53, 42, 32, 21, 11, 0}},
    {3662, 219, 46, 117, 21, 46, {190, 169, 148, 127, 106, 85, 64, 43, 22, 1}},
    {3663, 438, 92, 234, 42, 92, {380, 338, 296, 254, 212, 170, 128, 86, 44, 2}},
};

} // namespace grisselby_display

// Builds the cell lists first, then the display from them, then looks up the backglass material
// that it is drawn on.
void CPBTableGrisselby::CreateScoreDisplay() {
    using namespace grisselby;
    using namespace grisselby_display;
    // Dropping the previous display first lets this run again without leaking it or its package.
    ReleaseScoreDisplay();
    for (int i = 0; i < kDisplaySlots; ++i) mCellX[i] = mCellY[i] = mCellKind[i] = 0;
    // The 48 cells start as kind 2 and the digit groups below turn theirs into kind 1, so the gaps
    // between groups, such as cells 6 and 7, keep kind 2. Entries 48 to 63 stay 0.
    for (int c = 0; c < kDisplayCells; ++c) mCellKind[c] = 2;
    auto digits = [this](int first, const int32_t* x, int count, int32_t y) {
        for (int i = 0; i < count; ++i) {
            mCellKind[first + i] = 1;
            mCellX[first + i] = x[i];
            mCellY[first + i] = y;
        }
    };
    static const int32_t kMiddleLeft[2] = {234, 270};
    static const int32_t kMiddleRight[2] = {323, 357};
    digits(0, kLeftX, 6, 22);
    digits(8, kRightX, 6, 22);
    digits(16, kLeftX, 6, 99);
    digits(24, kRightX, 6, 99);
    digits(32, kMiddleLeft, 2, 99);
    digits(35, kMiddleRight, 2, 99);

    CResourceManager* resources = CResourceManager::Instance();
    resources->SetCurrentGroup("LCD HUD");
    // Remembers whether the load succeeded, so that the release unloads the package just in that
    // case.
    mDisplayLoaded = resources->LoadResource(kDisplayPackage) ? 1 : 0;
    mScoreDisplay = new GUIDuzerizLCDDisplay(kDisplayPackage, kDisplayCells, mCellX, mCellY, mCellKind, kDisplayPanel);
    mScoreDisplay->SetName("LCD HUD");
    mScoreDisplay->LoadResources();

    // Stays null when the object, its actor or its model is missing, and is passed on as null by
    // the refresh.
    mBackglassMaterial = nullptr;
    const CPBTableObject* backglass = FindObject("VisibleBackglass");
    if (backglass && backglass->GetActor() && backglass->mModel)
        mBackglassMaterial = MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(backglass->mModel), 0);
}

// Clears the flag and both pointers, so a second call finds nothing left to free.
void CPBTableGrisselby::ReleaseScoreDisplay() {
    if (mDisplayLoaded) {
        CResourceManager::Instance()->UnloadResource(grisselby::kDisplayPackage);
        mDisplayLoaded = 0;
    }
    delete mScoreDisplay;
    mScoreDisplay = nullptr;
    mBackglassMaterial = nullptr;
}

void CPBTableGrisselby::RefreshScoreDisplay() {
    LcdScores_Refresh(*this, mScoreDisplay, mBackglassMaterial);
}

int CPBTableGrisselby::LayoutScoreDisplay() {
    using namespace grisselby_display;
    // A class outside 0 to 2 is clamped, which keeps the index inside the three sizes.
    const int s = gDisplayClass < 0 ? 0 : (gDisplayClass > 2 ? 2 : gDisplayClass);
    const HudSize& size = kHudSizes[s];
    PBScoreLayout& layout = mScoreHud.mLayout;
    layout = {};
    layout.panelRsid = size.panel;
    layout.digitCount = kScorePanelDigits;
    layout.digitWidth = size.digitW;
    layout.digitHeight = size.digitH;
    for (int p = 0; p < kScorePanels; ++p) {
        PBScorePanelLayout& panel = layout.panels[p];
        panel.x = int16_t(gSafeArea.left);
        // Panels stack downwards from the safe area's top: in the large size panel 2 starts 2 *
        // 234 = 468 below it.
        panel.y = int16_t(gSafeArea.top + p * size.panelStep);
        panel.w = size.panelW;
        panel.h = size.panelH;
        for (int k = 0; k < kScorePanelDigits; ++k) panel.digitX[k] = size.digitX[k];
    }
    layout.ballX = 80;
    layout.ballY = 5;
    return 1;
}
