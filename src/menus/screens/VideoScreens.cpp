/*
 * Builds the videos screens in code and runs them: the base class makes, draws and feeds the
 * controls, and the two derived screens supply what a tile and the back button do. The constructor
 * works in a fixed order, since the layout sets the scale and positions that the creating methods
 * read. Clicks come back through the callbacks and keys through HandleInput, and both end in
 * RunTileAction or OnBack. The tile array, the enabled flags and the current index are shared by
 * drawing and selection and have to agree.
 */
#include "menus/screens/VideoScreens.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/SafeArea.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/ScreenSupport.h"

namespace video_screens {

constexpr RSID kMainPackage = 0x213C, kPagePackage = 0x213F;
constexpr RSID kMainTilePicture = RSID(0x213C0000), kPageTilePictures = RSID(0x213F0000);
// Page headers and page tile pictures have consecutive ids: mode 0 takes header 0x21400001 and
// mode 1 takes 0x21400002, and tile i adds i to its base. The two main tiles share one picture.
constexpr RSID kMainHeader = RSID(0x21400000), kPageHeaders = RSID(0x21400001);
constexpr RSID kBackgroundPicture = 0x2121, kSmallPicture = 0x2142;
constexpr RSID kBackPicture = RSID(0x20EA0039), kBackPressedPicture = RSID(0x20EB0039);
constexpr RSID kClickSound = 0x20D7;
constexpr int kTileTextStyle = 90;
// Tile size in layout units, before mScale. DrawTileClipped uses the same 504 to turn units into
// picture pixels, so the two must change together.
constexpr float kTileWidth = 504.0f, kTileHeight = 320.0f;
constexpr uint32_t kSelectBit = 0x4, kLeftBit = 0x800, kRightBit = 0x1000, kUpBit = 0x2000, kDownBit = 0x4000;
constexpr uint32_t kBackBit = 0x2;

// The labels of the tiles: the two videos on the main screen, the two actions on a page.
const MenuText5 kTileTexts[4] = {
    {{"History\nOf Duzeriz", "History\nOf Duzeriz", "History\nOf Duzeriz", "History\nOf Duzeriz",
      "History\nOf Duzeriz"}},
    {{"The Flipper\nMasterclass", "The Flipper\nMasterclass", "The Flipper\nMasterclass", "The Flipper\nMasterclass",
      "The Flipper\nMasterclass"}},
    {{"View Trailer", "Voir la bande-annonce", "Guarda trailer", "Vorschau ansehen", "Ver tr\xE1iler"}},
    {{"Watch", "Regarder", "Guarda", "Ansehen", "Ver"}},
};

void OnBackClicked(void* screen) {
    if (screen) static_cast<GUIVideosScreenBase*>(screen)->OnBack();
}

// Finds the slot by comparing pointers. A control that is no tile gives mTileCount, here 2, which
// both RunTileAction versions ignore without a sound.
void OnTileClicked(void* screen, GUIControlBase* control) {
    auto* s = static_cast<GUIVideosScreenBase*>(screen);
    if (!s) return;
    int slot = s->mTileCount;
    for (int i = 0; i < GUIVideosScreenBase::kMaxTiles; ++i)
        if (s->mTiles[i] && s->mTiles[i] == control) slot = i;
    s->RunTileAction(slot);
}

void PlayClick() {
    const MenuPlatformHooks& platform = MenuPlatform();
    platform.playSoundResource(kClickSound, uint32_t(platform.effectsVolume()));
}

// Back through the history when its last entry is one of the two menus, else to the fallback.
void BackOr(int menuA, int menuB, int fallback) {
    CMenuManager* menus = Menus();
    // The entry is read before the count is tested, but it decides nothing unless the history
    // holds something.
    const int last = menus->LastHistoryEntry();
    if (menus->mHistoryCount > 0 && (last == menuA || last == menuB))
        menus->BackToPrevMenu();
    else
        menus->SetNextState(fallback);
}

} // namespace video_screens

// The package is loaded before the controls that show its pictures, and ComputeLayout runs before
// the creating methods because they use mScale and the positions. The derived constructor passes a
// mode of 0 or 1, so the header id stays within the two page headers.
GUIVideosScreenBase::GUIVideosScreenBase(int page, int mode) : mPage(page) {
    using namespace video_screens;
    mType = kGUIScreen;
    mPackage = page ? kPagePackage : kMainPackage;
    mHeaderRsid = page ? RSID(uint32_t(kPageHeaders) + uint32_t(mode)) : kMainHeader;
    CResourceManager::Instance()->LoadResource(mPackage, "NewMainVideosResources");
    ComputeLayout();
    CreateBackButton();
    CreateVideoTiles();
    CreateGraphics();
    mCurrentTile = mTiles[0];
    mCurrentIndex = 0;
}

// The screen owns these controls and frees them before it unloads their package. mCurrentTile only
// points into mTiles and is not deleted itself.
GUIVideosScreenBase::~GUIVideosScreenBase() {
    delete mHeader;
    delete mBackButton;
    delete mSmallPicture;
    delete mBackgroundPicture;
    for (GUIButtonGeneric*& tile : mTiles) {
        delete tile;
        tile = nullptr;
    }
    // While the program ends the packages stay: everything is released at once after the loop.
    if (!GUIManager::Instance()->mQuitRequested) CResourceManager::Instance()->UnloadResource(mPackage);
}

void GUIVideosScreenBase::ComputeLayout() {
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    const float W = float(w), H = float(h);
    const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
    // Layout units are 1/1536 of the height in landscape and of the width in portrait: a landscape
    // screen 1080 high gives a scale of about 0.703.
    const float s = landscape ? H / 1536.0f : W / 1536.0f;
    mScale = s;
    // Refreshes gSafeArea, whose centre is read on the next line and anchors every position below.
    Layout_ComputeSafeArea();
    const float cx = float(gSafeArea.centreX), cy = float(gSafeArea.centreY);
    if (landscape) {
        // Offsets are in units from the safe area's centre. At scale 1 the landscape tiles start
        // at -728 and -186; the first is 504 wide and ends at -224, which leaves 38 between them.
        mBackX = cx - 936 * s, mBackY = cy + 550 * s;
        mHeaderX = cx - 950 * s, mHeaderY = cy - 620 * s;
        mTileGap = 10 * s;
        mTileX[0] = cx - 728 * s, mTileY[0] = cy - 210 * s;
        mTileX[1] = cx - 186 * s, mTileY[1] = cy - 210 * s;
    } else {
        mBackX = cx - 720 * s, mBackY = cy + 850 * s;
        mHeaderX = cx - 516 * s, mHeaderY = cy - 960 * s;
        mTileGap = 60 * s;
        // A portrait page stacks its tiles, each centred by starting half of 504 to the left. The
        // first spans -478 to -158 and the second starts at -60, the tile gap. The main screen
        // keeps its tiles side by side.
        if (mPage) {
            mTileX[0] = cx - 252 * s, mTileY[0] = cy - 478 * s;
            mTileX[1] = cx - 252 * s, mTileY[1] = cy - mTileGap;
        } else {
            mTileX[0] = cx - 555 * s, mTileY[0] = cy - 478 * s;
            mTileX[1] = cx + 57 * s, mTileY[1] = cy - 478 * s;
        }
    }
    mSmallX = mBackX + 30 * s, mSmallY = mBackY - 30 * s;
    // The clip rectangle is the whole screen, so a tile is cut only where it runs over the
    // screen's edge.
    mClip[0] = 0, mClip[1] = 0, mClip[2] = W, mClip[3] = H;
}

void GUIVideosScreenBase::CreateBackButton() {
    using namespace video_screens;
    CResourceManager::Instance()->SetCurrentGroup("MainVideosButtons");
    mBackButton = new GUIButtonGeneric(mBackX, mBackY, kBackPicture, -1, "", 0, nullptr);
    if (!mBackButton) return;
    mBackButton->SetPressRSID(kBackPressedPicture);
    mBackButton->mReleaseSoundRSID = kClickSound;
    // The button keeps a plain pointer to this screen; that holds because the screen deletes the
    // button in its destructor.
    mBackButton->SetReleaseCallback(GUICallback(this, OnBackClicked));
    // The menus' back key leaves the screen as the button does.
    mBackButton->mControllerButtons = int16_t(kBackBit);
    mBackButton->SetWidth(223 * mScale);
    mBackButton->SetHeight(122 * mScale);
}

void GUIVideosScreenBase::CreateVideoTiles() {
    using namespace video_screens;
    const float s = mScale;
    CResourceManager::Instance()->SetCurrentGroup("MainVideosButtons");
    // Two of the three slots are filled. The third keeps a null tile and a zero enabled flag, and
    // that flag is what stops SelectNext from reaching it.
    mTileCount = 2;
    // Six tiles with their gaps: at scale 1 in landscape (504 + 10) * 6 = 3084.
    mStripLength = int32_t((kTileWidth * s + mTileGap) * 6.0f);
    const RSID firstPicture = mPage ? kPageTilePictures : kMainTilePicture;
    // The first picture's size stands for both tiles when they are drawn, so the two page pictures
    // need equal dimensions.
    if (const BitmapHeader* picture = GuiPlatform::LoadBitmap(firstPicture))
        GuiPlatform::BitmapImageSize(picture, &mPictureWidth, &mPictureHeight);
    for (int i = 0; i < mTileCount; ++i) {
        // On a page both tiles are enabled; on the main screen only the first is. Render dims a
        // tile whose flag is 0, and the key selection doesn't move onto it.
        mEnabled[i] = mPage || i != 1 ? 1 : 0;
        float x = mTileX[i];
        const float y = mTileY[i];
        // Wraps a position that lies past the strip, or whose tile would cross its end. With a
        // strip of 3084, x 3100 becomes 16, and x 2800, whose tile would end at 3304, becomes
        // -284.
        if (mStripLength > 0 && x > float(mStripLength))
            x = float(int32_t(x) % mStripLength);
        else if (x + kTileWidth * s > float(mStripLength))
            x -= float(mStripLength);
        auto* tile = new GUIButtonGeneric(x, y, kTileWidth * s, kTileHeight * s, 0, -1, "", 0, nullptr);
        mTiles[i] = tile;
        if (!tile) continue;
        // This callback also receives the control, so one handler can serve all the tiles.
        tile->SetReleasedCallbackWithPtr(GUICallback(this, OnTileClicked));
        auto* label = new GUITextLabel(MenuText(kTileTexts[(mPage ? 2 : 0) + i]), kTileTextStyle, nullptr,
                                       x + tile->GetWidth() / 2, y + tile->GetHeight() / 2);
        if (label) {
            label->mLineSpacing = 40.0f;
            label->SetAlignY(0);
            label->SetWidth(kTileWidth * s);
            label->SetAlignX(0);
            label->SetParent(tile);
            // A label the button already holds is freed before its pointer is overwritten; from
            // here on the tile holds the new one.
            delete tile->mLabel;
            tile->mLabel = label;
        }
        const RSID picture = mPage ? RSID(uint32_t(kPageTilePictures) + uint32_t(i)) : kMainTilePicture;
        auto* graphic = new GUIGraphic(picture, kTileWidth * s, kTileHeight * s, tile, x, y);
        // A refused graphic has no holder, as the screen keeps no pointer to it, so it is deleted
        // here.
        if (graphic && !tile->AddGraphic(graphic)) {
            DebugPrintf("mNumGraphics >= MAX_BUTTON_GRAPHICS");
            delete graphic;
        }
    }
    mCurrentTile = mTiles[0];
    mCurrentIndex = 0;
}

void GUIVideosScreenBase::CreateGraphics() {
    using namespace video_screens;
    uint16_t w = 0, h = 0;
    GuiPlatform::ScreenSize(&w, &h);
    const float W = float(w), H = float(h), s = mScale;
    CResourceManager::Instance()->SetCurrentGroup("MainVideosGraphics");
    mHeader = new GUIGraphic(mHeaderRsid, 1015 * s, 362 * s, nullptr, mHeaderX, mHeaderY);
    mSmallPicture = new GUIGraphic(kSmallPicture, 156 * s, 167 * s, nullptr, mSmallX, mSmallY);
    // The background is a tenth larger than the screen, so there is picture to spare while it
    // pans. In portrait the width follows from the height: H 2048 gives 2252.8 high and about 3413
    // wide.
    const float bw = W > H ? 1.1f * W : 1.1f * H / 0.66f;
    mBackgroundPicture = new GUIGraphic(kBackgroundPicture, bw, 1.1f * H, nullptr, -4.0f, -9.0f);
    if (mBackgroundPicture) {
        mBackgroundPicture->mPanDrift0 = 0.8f;
        mBackgroundPicture->mPanDrift1 = 0.3f;
        mBackgroundPicture->mPanRadius = 40.0f;
        mBackgroundPicture->SetPanning(1, W, H);
    }
    // The current group is state of the shared resource manager, so the name used for this screen
    // is not left set.
    CResourceManager::Instance()->SetCurrentGroup("Unnamed");
}

int GUIVideosScreenBase::Update() {
    if (!mActive) return 1;
    return GUIScreen::Update();
}

// Draws from back to front. The current tile comes after the others so that it lies over them, and
// at full alpha; the alpha is put back to 255 after each tile so that a dimmed one doesn't affect
// what follows.
int GUIVideosScreenBase::Render() {
    if (!mVisible) {
        RenderAlwaysVisible();
        return 1;
    }
    if (mBackgroundPicture) mBackgroundPicture->Render();
    for (int i = 0; i < kMaxTiles; ++i) {
        GUIButtonGeneric* tile = mTiles[i];
        if (!tile || tile == mCurrentTile) continue;
        if (!mEnabled[i]) GuiPlatform::SetDrawAlpha(128);
        DrawTileClipped(tile, mClip[0], mClip[1], mClip[2], mClip[3]);
        GuiPlatform::SetDrawAlpha(255);
    }
    if (mCurrentTile) {
        DrawTileClipped(mCurrentTile, mClip[0], mClip[1], mClip[2], mClip[3]);
        GuiPlatform::SetDrawAlpha(255);
    }
    if (mHeader) mHeader->Render();
    if (mBackButton) mBackButton->Render();
    if (mSmallPicture) mSmallPicture->Render();
    return 1;
}

// Cuts by shrinking the drawn size and moving the source region by the same amount in picture
// pixels. At scale 1 with a picture 1008 wide the ratio is 2: a tile at x -100 against a left edge
// of 0 is drawn 404 wide from source x 200, with 808 source pixels. The ratio also serves the
// height, so pictures need the proportions 504 to 320.
void GUIVideosScreenBase::DrawTileClipped(GUIButtonGeneric* tile, float left, float top, float right, float bottom) {
    if (!tile) return;
    const float l = float(int32_t(left)), t = float(int32_t(top)), r = float(int32_t(right)),
                b = float(int32_t(bottom));
    const float w = tile->GetWidth(), h = tile->GetHeight();
    const float x = tile->mLeft, y = tile->mTop;
    // The comparisons are strict: a tile that only touches an edge counts as outside. Visibility
    // is decided anew at each call, so a hidden tile returns once it overlaps again.
    if (!(x < r && y < b && l < x + w && t < y + h)) {
        tile->SetVisible(0);
        return;
    }
    tile->SetVisible(1);
    const float ratio = mPictureWidth / 504.0f;
    // Keeps the divisions below from dividing by a zero scale.
    const float s = mScale > 0 ? mScale : 1.0f;
    float srcX = 0, srcY = 0, srcW = mPictureWidth, srcH = mPictureHeight;
    float dstW = w, dstH = h, cutX = x, cutY = y;
    if (l - x > 0) {
        const float d = l - x;
        dstW -= d, srcX += d / s * ratio, srcW -= d / s * ratio, cutX = l;
    }
    if (x + w - r > 0) {
        const float d = x + w - r;
        dstW -= d, srcW -= d / s * ratio;
    }
    if (t - y > 0) {
        const float d = t - y;
        dstH -= d, srcY += d / s * ratio, srcH -= d / s * ratio, cutY = t;
    }
    if (y + h - b > 0) {
        const float d = y + h - b;
        dstH -= d, srcH -= d / s * ratio;
    }
    tile->SetGraphicRegion(CVector2{srcX, srcY}, CVector2{srcW, srcH}, dstW, dstH);
    tile->SetPosition(CVector2{cutX, cutY});
    tile->Render();
    // Puts back the full region and position, as input and the next frame read the tile's own
    // place and size; otherwise the cuts would add up.
    tile->SetGraphicRegion(CVector2{0, 0}, CVector2{mPictureWidth, mPictureHeight}, w, h);
    tile->SetPosition(CVector2{x, y});
}

// The controls see the event first, then the keys are read. Returns 2 when a key was used and 1
// otherwise; up and down are used up without moving the selection.
int GUIVideosScreenBase::HandleInput(SGUIEvent* event) {
    using namespace video_screens;
    if (!event || !mVisible || !mActive || event->mSwipeDir == 3 || event->mSwipeDir == 4) return 1;
    if (mBackButton) mBackButton->HandleInput(event);
    for (GUIButtonGeneric* tile : mTiles)
        if (tile) tile->HandleInput(event);
    const uint32_t pressed = event->mButtonsPressed;
    if (pressed & kRightBit) {
        SelectNext();
        return 2;
    }
    if (pressed & kLeftBit) {
        SelectPrevious();
        return 2;
    }
    if (pressed & (kDownBit | kUpBit)) return 2;
    if (event->mButtonsReleased & kSelectBit) {
        PlaySelected();
        return 2;
    }
    return 1;
}

// Stays put at a disabled neighbour instead of skipping over it. On the main screen the selection
// therefore remains on tile 0; on a page it goes from 0 to 1 and stops there. The result is 1
// whether it moved or not.
int GUIVideosScreenBase::SelectNext() {
    if (mCurrentIndex + 1 < kMaxTiles && mEnabled[mCurrentIndex + 1]) ++mCurrentIndex;
    mCurrentTile = mTiles[mCurrentIndex];
    return 1;
}

int GUIVideosScreenBase::SelectPrevious() {
    if (mCurrentIndex > 0 && mEnabled[mCurrentIndex - 1]) --mCurrentIndex;
    mCurrentTile = mTiles[mCurrentIndex];
    return 1;
}

void GUIVideosScreenBase::PlaySelected() {
    RunTileAction(mCurrentIndex);
}

// ---------------------------------------------------------------------------------------------
// The two screens
// ---------------------------------------------------------------------------------------------

GUIMainVideosScreen::GUIMainVideosScreen() : GUIVideosScreenBase(0, 0) {}

GUIControlBase* GUIMainVideosScreen::Clone() {
    // A copy would share the controls this screen owns; a fresh screen is built instead.
    return new GUIMainVideosScreen();
}

void GUIMainVideosScreen::RunTileAction(int slot) {
    if (slot == 0)
        RequestMenu(MENU_TYPE_VIDEOS_SUB_A);
    else if (slot == 1)
        RequestMenu(MENU_TYPE_VIDEOS_SUB_B);
    else
        return;
    video_screens::PlayClick();
}

void GUIMainVideosScreen::OnBack() {
    video_screens::BackOr(MENU_TYPE_OPTIONS, MENU_TYPE_MAIN_MENU, MENU_TYPE_MAIN_MENU);
}

// The mode is checked twice because the base is constructed before mMode exists. Mode 5, for
// example, counts as 0 and takes header 0x21400001.
GUIMainVideosSub1::GUIMainVideosSub1(int mode)
    : GUIVideosScreenBase(1, mode == 0 || mode == 1 ? mode : 0), mMode(mode == 0 || mode == 1 ? mode : 0) {}

GUIControlBase* GUIMainVideosSub1::Clone() {
    return new GUIMainVideosSub1(mMode);
}

// Slot 1 passes both tests and only clicks; a slot that is neither 0 nor 1 returns in silence.
void GUIMainVideosSub1::RunTileAction(int slot) {
    if (slot == 0) {
        // No clip player exists here: the trailer is announced on the debugger output only.
        DebugTrace("StartWatchTrailer\n");
    } else if (slot != 1) {
        return;
    }
    video_screens::PlayClick();
}

// Both ways lead to the videos screen: back through the history if it was the last entry, else by
// a direct request.
void GUIMainVideosSub1::OnBack() {
    video_screens::BackOr(MENU_TYPE_VIDEOS, MENU_TYPE_VIDEOS, MENU_TYPE_VIDEOS);
}

GUIUserInterface* CreateMainVideosScreen() {
    return new GUIMainVideosScreen();
}

GUIUserInterface* CreateMainVideosSub1(int mode) {
    return new GUIMainVideosSub1(mode);
}
