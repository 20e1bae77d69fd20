#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "gui/GuiPlatformServices.h"

#include <cstdint>

// The textured screen quad that GUI controls embed: a bitmap placed by an anchor point and an
// alignment (0 left or top, 1 centre, 2 right or bottom per axis), drawn through the platform's
// 2D layer, optionally rotated about the centre of its destination. A poly never owns its
// bitmap: the resource system does. Screens share their pictures (every menu's buttons), and one
// done with a picture may unload it, or load it afresh, while another still shows it: a poly
// draws its picture as the resource holds it at the time of drawing, never the memory it held
// when the poly took it.
class CScreenPoly : public CObject {
public:
    CScreenPoly() = default;
    CScreenPoly(const CScreenPoly& other) : CObject() { *this = other; }
    ~CScreenPoly() override = default;

    const char* GetClassName() const override { return "ScreenPoly"; }
    int GetClassId() const override { return 53; }

    // 0 when the quad was drawn; 1 when there is no bitmap or the renderer drew nothing.
    virtual int Draw();
    // Stores both alignments and places the destination's top-left corner by the anchor.
    virtual void SetAlignment(uint8_t alignH, uint8_t alignV);

    // Makes the bitmap of rsid the quad's bitmap, keeping place and size; 0 and no change when
    // it does not load.
    int SetBitmap(RSID rsid);
    // The same without the check; the bitmap, or null (the quad then has none).
    BitmapHeader* SetBitmapRaw(RSID rsid);
    // The whole bitmap at its own size anchored at (x, y); 0 (and only the bitmap cleared) when
    // the bitmap does not load.
    int Init(RSID rsid, uint8_t alignH, uint8_t alignV, float x, float y);
    int InitSized(RSID rsid, float width, float height, uint8_t alignH, uint8_t alignV, float x, float y);
    int InitFromGroup(int group, int index, float x, float y);
    int InitFromGroupSized(int group, int index, float x, float y, float width, float height);

    // Copies the bitmap, the anchor, both alignments and the quad; not the full source, the
    // drawn size or the angle.
    CScreenPoly& operator=(const CScreenPoly& other);

    BitmapHeader* mBitmap = nullptr;
    RSID mRSID = 0;                  // the resource of the bitmap; 0 for none
    const void* mResident = nullptr; // the resource's data when the bitmap was taken
    float mPosX = 0.0f, mPosY = 0.0f;
    uint8_t mAlignH = 0, mAlignV = 0;
    BitmapQuad mQuad{};
    float mFullSource[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // u, v, w, h shown at scale 1
    float mDrawWidth = 0.0f, mDrawHeight = 0.0f;
    float mReserved = 0.0f;
    float mAngle = 0.0f; // degrees
    float mExplicitWidth = 0.0f, mExplicitHeight = 0.0f;

private:
    // The bitmap of the resource, or none.
    void Take(RSID rsid, BitmapHeader* bitmap);
};
