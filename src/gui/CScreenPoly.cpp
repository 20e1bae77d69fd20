/*
 * Places a bitmap on the screen and keeps it current between draws. A bitmap that loads is
 * recorded by Take together with its resource id and the address of the resource's data. Draw
 * compares that address with the present one and loads the bitmap again when they differ. The Init
 * functions also fill the quad, then let SetAlignment derive its top-left corner from the anchor
 * and the size.
 */
#include "gui/CScreenPoly.h"

namespace {

// The data of the resource as it is loaded now; null when it is not loaded (or is no resource).
const void* Resident(RSID rsid) {
    ResourceRecord* record = nullptr;
    return rsid != 0 && LookupResource(rsid, &record) && record ? record->data : nullptr;
}

} // namespace

// Called with the result of LoadBitmap, so mResident notes the data's address after that load. A
// null bitmap clears the id too, and Draw then stops trying to load it.
void CScreenPoly::Take(RSID rsid, BitmapHeader* bitmap) {
    mBitmap = bitmap;
    mQuad.bitmap = bitmap;
    mRSID = bitmap ? rsid : 0;
    mResident = bitmap ? Resident(rsid) : nullptr;
}

int CScreenPoly::Draw() {
    if (mRSID != 0 && Resident(mRSID) != mResident) Take(mRSID, GuiPlatform::LoadBitmap(mRSID));
    if (!mQuad.bitmap) return 1;
    const int drawn = mAngle == 0.0f ? GuiPlatform::DrawBitmapQuad(&mQuad)
                                     : GuiPlatform::DrawBitmapQuadRotated(&mQuad, mAngle);
    return drawn ? 0 : 1;
}

void CScreenPoly::SetAlignment(uint8_t alignH, uint8_t alignV) {
    mAlignH = alignH;
    mAlignV = alignV;
    // With the anchor at 500 and a width of 200, alignment 0, 1 or 2 puts the left edge at 500,
    // 400 or 300.
    mQuad.dstX = mPosX - mQuad.dstW * 0.5f * alignH;
    mQuad.dstY = mPosY - mQuad.dstH * 0.5f * alignV;
}

int CScreenPoly::SetBitmap(RSID rsid) {
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(rsid);
    if (!bitmap) return 0;
    Take(rsid, bitmap);
    return 1;
}

BitmapHeader* CScreenPoly::SetBitmapRaw(RSID rsid) {
    Take(rsid, GuiPlatform::LoadBitmap(rsid));
    return mBitmap;
}

int CScreenPoly::Init(RSID rsid, uint8_t alignH, uint8_t alignV, float x, float y) {
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(rsid);
    Take(rsid, bitmap); // without one, never draw a bitmap the poly no longer names
    if (!bitmap) return 0;
    float w = 0.0f, h = 0.0f;
    GuiPlatform::BitmapImageSize(bitmap, &w, &h);
    mFullSource[0] = 0.0f;
    mFullSource[1] = 0.0f;
    mFullSource[2] = w;
    mFullSource[3] = h;
    mDrawWidth = w;
    mDrawHeight = h;
    mQuad = {bitmap, 0.0f, 0.0f, w, h, x, y, w, h, 0};
    mPosX = x;
    mPosY = y;
    mReserved = 0.0f;
    // Comes last because it reads the anchor and the quad's size and replaces the top-left corner
    // set above.
    SetAlignment(alignH, alignV);
    return 1;
}

int CScreenPoly::InitSized(RSID rsid, float width, float height, uint8_t alignH, uint8_t alignV, float x,
                           float y) {
    BitmapHeader* bitmap = GuiPlatform::LoadBitmap(rsid);
    Take(rsid, bitmap);
    if (!bitmap) return 0;
    float w = 0.0f, h = 0.0f;
    GuiPlatform::BitmapImageSize(bitmap, &w, &h);
    mFullSource[0] = 0.0f;
    mFullSource[1] = 0.0f;
    mFullSource[2] = w;
    mFullSource[3] = h;
    mDrawWidth = width;
    mDrawHeight = height;
    mExplicitWidth = width;
    mExplicitHeight = height;
    mQuad = {bitmap, 0.0f, 0.0f, w, h, x, y, width, height, 0};
    mPosX = x;
    mPosY = y;
    mReserved = 0.0f;
    SetAlignment(alignH, alignV);
    return 1;
}

int CScreenPoly::InitFromGroup(int group, int index, float x, float y) {
    // Group 3 and index 5 give 0x30005. The index must lie in 0 to 65535, or it alters the group's
    // half of the id.
    const RSID rsid = RSID((uint32_t(group) << 16) + uint32_t(index));
    return Init(rsid, 0, 0, x, y);
}

int CScreenPoly::InitFromGroupSized(int group, int index, float x, float y, float width, float height) {
    const RSID rsid = RSID((uint32_t(group) << 16) + uint32_t(index));
    return InitSized(rsid, width, height, 0, 0, x, y);
}

CScreenPoly& CScreenPoly::operator=(const CScreenPoly& other) {
    if (this == &other) return *this;
    mBitmap = other.mBitmap;
    mRSID = other.mRSID;
    // With the noted address copied as well, the copy detects a reload just as the original does.
    mResident = other.mResident;
    mPosX = other.mPosX;
    mPosY = other.mPosY;
    mAlignH = other.mAlignH;
    mAlignV = other.mAlignV;
    mQuad = other.mQuad;
    return *this;
}
