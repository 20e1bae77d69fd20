#pragma once

#include "gui/GUIScreen.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIGraphic;

// The videos area: the main videos screen (menu 87) with a tile for each of the two videos, and
// the page of one video (menus 89 and 90) with its two action tiles. Both screens are built in
// code, hold their controls in their own fields, and draw and feed them themselves. There is no
// video player on this platform: the tiles show still pictures and their actions do what the
// screens do without playing a clip.
class GUIVideosScreenBase : public GUIScreen {
public:
    static constexpr int kMaxTiles = 3;

    ~GUIVideosScreenBase() override;

    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE*, int) override { return 1; }
    int BuildFromSpecification(const char*, RSID) override { return 1; }

    int SelectNext();
    int SelectPrevious();
    // The action of the current tile.
    void PlaySelected();
    // The action of the tile in the slot (the tile count for a control that is no tile).
    virtual void RunTileAction(int slot) = 0;
    virtual void OnBack() = 0;
    // Draws a tile cut to the rectangle; a tile wholly outside is hidden and not drawn.
    void DrawTileClipped(GUIButtonGeneric* tile, float left, float top, float right, float bottom);

    GUIButtonGeneric* mBackButton = nullptr;
    GUIButtonGeneric* mTiles[kMaxTiles] = {};
    GUIButtonGeneric* mCurrentTile = nullptr;
    GUIGraphic* mHeader = nullptr;
    GUIGraphic* mBackgroundPicture = nullptr;
    GUIGraphic* mSmallPicture = nullptr;
    float mHeaderX = 0, mHeaderY = 0;
    float mBackX = 0, mBackY = 0;
    float mSmallX = 0, mSmallY = 0;
    float mTileX[2] = {}, mTileY[2] = {};
    float mClip[4] = {};
    RSID mHeaderRsid = 0;
    int32_t mTileCount = 0;
    float mTileGap = 0;
    int32_t mStripLength = 0;
    int32_t mCurrentIndex = 0;
    int32_t mEnabled[kMaxTiles] = {};
    float mScale = 1.0f;
    float mPictureWidth = 0, mPictureHeight = 0;
    RSID mPackage = 0;

protected:
    // page: the page of one video (menus 89 and 90), else the main videos screen.
    GUIVideosScreenBase(int page, int mode);

private:
    int32_t mPage = 0;

    void ComputeLayout();
    void CreateBackButton();
    void CreateVideoTiles();
    void CreateGraphics();
    int SlotOf(const GUIControlBase* control) const;
};

class GUIMainVideosScreen : public GUIVideosScreenBase {
public:
    GUIMainVideosScreen();
    GUIControlBase* Clone() override;
    void RunTileAction(int slot) override;
    void OnBack() override;
};

class GUIMainVideosSub1 : public GUIVideosScreenBase {
public:
    // Mode 0 the history video, 1 the tutorial video; any other value counts as 0.
    explicit GUIMainVideosSub1(int mode);
    GUIControlBase* Clone() override;
    void RunTileAction(int slot) override;
    void OnBack() override;

    int32_t mMode = 0;
};

// The chapter menu of the tutorial video (menu 88): the video listed last and the chapter picked
// last, kept for the whole run, and the chapter labels.
constexpr int kVideoChapterCount = 56;
constexpr int kVideoListedLast = -2;
struct VideoChapterState {
    int32_t videoNumber;
    int32_t chapterIndex; // 0 the template item, chapter n is index n
    uint8_t count;
    char labels[kVideoChapterCount][64];
};
extern VideoChapterState gVideoChapters;
