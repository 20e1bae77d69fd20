/*
 * Shows a bitmap as a screen quad and keeps three things in step: the control's rectangle, its
 * offset from the parent and the quad. The constructors that take a parent or a bitmap reset the
 * fields and then go through SetupBitmap; later changes of size or place pass through SetDrawSize
 * or the quad's position followed by SetAlignment. LoadResources alone claims ownership of a
 * bitmap, and SetupBitmap, SetRSID, assignment and the destructor release it on that basis. The
 * last function draws entries of a shared icon table inside running text.
 */
#include "gui/GUIGraphic.h"

#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Str.h"
#include "gui/GUIControlSpecification.h"

#include <cmath>

namespace {

// The GUI bitmap a graphic made with only a parent shows.
constexpr RSID kDefaultGraphicRSID = RSID(0x20EE0000);

} // namespace

// Entries start with no bitmap, and Render draws no quad for such an entry.
GUIGraphic InlineIconTable[kInlineIconCount];

// Must run before SetupBitmap, which compares the new id with mRSID and may unload the old one.
// The anchors hold the alignment plus one, so -1 pairs with 0.
void GUIGraphic::InitDefaults() {
    mRSID = 0;
    mOwnsBitmap = 0;
    mPointerOver = 0;
    mPointerDown = 0;
    mTint = 255;
    mAlignX = -1;
    mAlignY = -1;
    mAnchorX = 0;
    mAnchorY = 0;
}

GUIGraphic::GUIGraphic() : GUIControlBase(nullptr, kGUIGraphic) {
    InitDefaults();
}

GUIGraphic::GUIGraphic(GUIControlBase* parent) : GUIControlBase(parent, kGUIGraphic) {
    InitDefaults();
    SetupBitmap(kDefaultGraphicRSID, 0.0f, 0.0f, 0.0f, 0.0f);
}

GUIGraphic::GUIGraphic(RSID rsid, GUIControlBase* parent, float x, float y)
    : GUIControlBase(parent, kGUIGraphic) {
    InitDefaults();
    SetupBitmap(rsid, 0.0f, 0.0f, x, y);
}

GUIGraphic::GUIGraphic(RSID rsid, float width, float height, GUIControlBase* parent, float x, float y)
    : GUIControlBase(parent, kGUIGraphic) {
    InitDefaults();
    SetupBitmap(rsid, width, height, x, y);
}

GUIGraphic::GUIGraphic(RSID rsid, float srcU, float srcV, float srcW, float srcH, GUIControlBase* parent,
                       float x, float y)
    : GUIControlBase(parent, kGUIGraphic) {
    InitDefaults();
    SetupBitmap(rsid, srcW, srcH, x, y);
    // These lines must follow SetupBitmap, whose Init call sets up the quad for the bitmap.
    // mFullSource is set as well because SetScale and AnimateScaleFade measure from it: scale 1
    // then means srcW by srcH.
    mPoly.mQuad.srcU = mPoly.mFullSource[0] = srcU;
    mPoly.mQuad.srcV = mPoly.mFullSource[1] = srcV;
    mPoly.mQuad.srcW = mPoly.mFullSource[2] = srcW;
    mPoly.mQuad.srcH = mPoly.mFullSource[3] = srcH;
}

// mOwnsBitmap stays 0 from InitDefaults, so the original and its copy do not both unload the same
// bitmap.
GUIGraphic::GUIGraphic(const GUIGraphic& o) : GUIControlBase(o) {
    InitDefaults();
    mRSID = o.mRSID;
    mPoly = o.mPoly;
    for (int i = 0; i < 4; ++i) mPoly.mFullSource[i] = o.mPoly.mFullSource[i];
    mPoly.mDrawWidth = o.mPoly.mDrawWidth;
    mPoly.mDrawHeight = o.mPoly.mDrawHeight;
    mPoly.mAngle = 0.0f;
    mPointerOver = o.mPointerOver;
    mPointerDown = o.mPointerDown;
    mTint = o.mTint;
}

GUIGraphic& GUIGraphic::operator=(const GUIGraphic& o) {
    if (this == &o) return *this;
    // One graphic owns a loaded bitmap: the target keeps its ownership only of the bitmap it
    // loaded itself, and releases a bitmap it owned that it no longer shows.
    int owns = 0;
    // Decided while mRSID still names the old bitmap. An owner of bitmap A that is assigned a
    // graphic showing A stays owner; if the other shows B, A is unloaded and B is not owned.
    if (mOwnsBitmap && mRSID != 0) {
        if (mRSID == o.mRSID)
            owns = 1;
        else
            CResourceManager::Instance()->UnloadResource(mRSID);
    }
    GUIControlBase::operator=(o);
    mRSID = o.mRSID;
    mPoly = o.mPoly;
    for (int i = 0; i < 4; ++i) mPoly.mFullSource[i] = o.mPoly.mFullSource[i];
    mPoly.mDrawWidth = o.mPoly.mDrawWidth;
    mPoly.mDrawHeight = o.mPoly.mDrawHeight;
    mOwnsBitmap = owns;
    mPointerOver = o.mPointerOver;
    mPointerDown = o.mPointerDown;
    mTint = o.mTint;
    return *this;
}

GUIGraphic::~GUIGraphic() {
    if (mOwnsBitmap && mRSID != 0) CResourceManager::Instance()->UnloadResource(mRSID);
}

RSID GUIGraphic::GetRSID() {
    return mRSID;
}

GUIControlBase* GUIGraphic::Clone() {
    return new GUIGraphic(*this);
}

// Keeps the drawn size and the quad's destination size equal, then has the quad placed again for
// the new size. The rectangle is left alone: SetWidth and SetHeight move its edge themselves, and
// AnimateScaleFade relies on it staying put.
void GUIGraphic::SetDrawSize(float width, float height) {
    mPoly.mDrawWidth = width;
    mPoly.mQuad.dstW = width;
    mPoly.mDrawHeight = height;
    mPoly.mQuad.dstH = height;
    mPoly.SetAlignment(mPoly.mAlignH, mPoly.mAlignV);
}

void GUIGraphic::SetHeight(float height) {
    SetDrawSize(mPoly.mDrawWidth, height);
    mBottom = mTop + height;
}

void GUIGraphic::SetWidth(float width) {
    SetDrawSize(width, mPoly.mDrawHeight);
    mRight = mLeft + width;
}

// Keeps the width: a rectangle from 10 to 50 moved to 30 ends at 70, and with the parent's left
// edge at 20 the offset becomes 10. Both quad coordinates are taken from the rectangle, which also
// undoes a shift left by AnimateScaleFade.
void GUIGraphic::SetX(float x) {
    const float w = mRight - mLeft;
    mLeft = x;
    mRight = x + w;
    if (mParent) mOffsetX = x - mParent->mLeft;
    mPoly.mPosX = x;
    mPoly.mPosY = mTop;
    mPoly.SetAlignment(mPoly.mAlignH, mPoly.mAlignV);
}

void GUIGraphic::SetY(float y) {
    const float h = mBottom - mTop;
    mTop = y;
    mBottom = y + h;
    if (mParent) mOffsetY = y - mParent->mTop;
    mPoly.mPosX = mLeft;
    mPoly.mPosY = y;
    mPoly.SetAlignment(mPoly.mAlignH, mPoly.mAlignV);
}

// Moves both axes at once and, unlike SetX and SetY, leaves the stored parent offsets as they are.
void GUIGraphic::SetPosition(const CVector2& position) {
    const float w = mRight - mLeft;
    const float h = mBottom - mTop;
    mLeft = position.x;
    mTop = position.y;
    mRight = position.x + w;
    mBottom = position.y + h;
    mPoly.mPosX = position.x;
    mPoly.mPosY = position.y;
    mPoly.SetAlignment(mPoly.mAlignH, mPoly.mAlignV);
}

// Scales from the full source size, not the current one, so repeated calls do not add up: a source
// 200 wide at 0.5 is 100 wide however often it is set.
void GUIGraphic::SetScale(float scale) {
    SetDrawSize(mPoly.mFullSource[2] * scale, mPoly.mFullSource[3] * scale);
    mRight = mLeft + mPoly.mDrawWidth;
    mBottom = mTop + mPoly.mDrawHeight;
}

// The aligned point stays where it is in the formula and the rectangle moves around it. With mLeft
// 100 and a width of 40, going from -1 to 0 moves the left edge to 80, and going on to 1 moves it
// to 60. Values outside -1 to 1 are ignored.
void GUIGraphic::SetAlignX(int align) {
    if (align < -1 || align > 1 || align == mAlignX) return;
    if (mAlignX >= -1 && mAlignX <= 1) {
        const float w = mRight - mLeft;
        // Where the point named by the old alignment lies, then the left edge for the new one.
        const float point = mLeft + w * 0.5f * float(mAlignX + 1);
        SetX(point - w * 0.5f * float(align + 1));
    }
    mAlignX = align;
    mAnchorX = align + 1;
}

void GUIGraphic::SetAlignY(int align) {
    if (align < -1 || align > 1 || align == mAlignY) return;
    if (mAlignY >= -1 && mAlignY <= 1) {
        const float h = mBottom - mTop;
        const float point = mTop + h * 0.5f * float(mAlignY + 1);
        SetY(point - h * 0.5f * float(align + 1));
    }
    mAlignY = align;
    mAnchorY = align + 1;
}

int GUIGraphic::SetupBitmap(RSID rsid, float width, float height, float x, float y) {
    mLeft = x;
    mTop = y;
    // The same id keeps the current load and its ownership; only a different id releases and
    // loads.
    if (rsid != mRSID) {
        if (mRSID != 0 && mOwnsBitmap) CResourceManager::Instance()->UnloadResource(mRSID);
        mRSID = rsid;
        mOwnsBitmap = 0;
        LoadResources();
    }
    if (mRSID == 0) {
        mRight = x + width;
        mBottom = y + height;
    } else if (width == 0.0f && height == 0.0f) {
        // Both sizes 0 mean the bitmap's own size; if the quad cannot be set up, the rectangle is
        // empty.
        const int ok = mPoly.Init(rsid, 0, 0, x, y);
        mRight = x + (ok ? mPoly.mDrawWidth : 0.0f);
        mBottom = y + (ok ? mPoly.mDrawHeight : 0.0f);
    } else {
        mPoly.Init(rsid, 0, 0, x, y);
        // A size of 0 in one direction keeps the bitmap's own: a 64 by 32 bitmap with width 128
        // and height 0 is drawn 128 by 32.
        if (width != 0.0f) SetDrawSize(width, mPoly.mDrawHeight);
        if (height != 0.0f) SetDrawSize(mPoly.mDrawWidth, height);
        mRight = x + mPoly.mDrawWidth;
        mBottom = y + mPoly.mDrawHeight;
    }
    if (mParent) {
        mOffsetX = x - mParent->mLeft;
        mOffsetY = y - mParent->mTop;
    }
    mPointerOver = 0;
    mPointerDown = 0;
    mTint = 255;
    return 1;
}

int GUIGraphic::SetRSID(RSID rsid) {
    CResourceManager* rm = CResourceManager::Instance();
    bool loadedPackage = false;
    // An id with nonzero upper 16 bits may need its package loaded before its type can be checked.
    // All checks come before the old bitmap is released, so a refusal leaves the graphic as it was
    // and drops a package loaded just for the check.
    if ((uint32_t(rsid) >> 16) != 0) {
        ResourceRecord* record = nullptr;
        if (!LookupResource(rsid, &record)) loadedPackage = LoadPackage(rsid) != 0;
    }
    if (rsid != 0 && !rm->IsImageResource(rsid)) {
        if (loadedPackage) UnloadPackage(rsid);
        return 0;
    }
    if (rsid == mRSID) return 1;
    if (mRSID != 0 && mOwnsBitmap) rm->UnloadResource(mRSID);
    mRSID = rsid;
    mOwnsBitmap = 0;
    // Id 0 removes the bitmap but keeps the rectangle; Render tests mRSID and draws no quad.
    if (rsid == 0) return 1;
    LoadResources();
    // The new bitmap is fitted to the size drawn so far: a graphic drawn at 200 by 100 stays so
    // when given a 64 by 64 bitmap. Only when both drawn sizes are practically zero does the
    // rectangle supply the size.
    const float dw = mPoly.mDrawWidth, dh = mPoly.mDrawHeight;
    if (std::fabs(dw) >= 0.0001f || std::fabs(dh) >= 0.0001f)
        mPoly.InitSized(rsid, dw, dh, 0, 0, mLeft, mTop);
    else
        mPoly.InitSized(rsid, mRight - mLeft, mBottom - mTop, 0, 0, mLeft, mTop);
    return 1;
}

int GUIGraphic::LoadResources() {
    if (mRSID == 0) return 1;
    CResourceManager* rm = CResourceManager::Instance();
    // A bitmap that is already loaded is used without claiming it, so this graphic will not unload
    // it.
    if (rm->IsLoaded(mRSID)) return 1;
    char group[128];
    StrPrintf(group, sizeof group, "GUIGraphic RSID:%d", mRSID);
    if (!rm->LoadResource(mRSID, group)) return 0;
    mOwnsBitmap = 1;
    return 1;
}

int GUIGraphic::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    const int px = int(event->mPointerPos[0].x);
    const int py = int(event->mPointerPos[0].y);
    const int x0 = int(mLeft), y0 = int(mTop), x1 = int(mRight), y1 = int(mBottom);
    // The edges themselves do not count: for a rectangle from 10 to 50, pointer positions 11 to 49
    // are inside. A press is recorded only while the pointer is over the graphic.
    if (x0 < px && px < x1 && y0 < py && py < y1) {
        mPointerOver = 1;
        mPointerDown = event->mPointerState[0] != 0;
    } else {
        mPointerOver = 0;
        mPointerDown = 0;
    }
    return 3;
}

int GUIGraphic::Render() {
    if (!mVisible) return 1;
    if (mPanning) GUIControlBase::Render();
    // Clamped so that an mTint outside 0 to 255 cannot wrap round in the 8-bit colour.
    const uint8_t tint = uint8_t(mTint < 0 ? 0 : mTint > 255 ? 255 : mTint);
    GuiPlatform::SetFillColour(tint, tint, tint);
    int answer = 1;
    // Draw answers 0 on success, the reverse of this method's answer.
    if (mRSID != 0 && mPoly.Draw() != 0) answer = 0;
    // Back to white, so that what is drawn next is not darkened by this tint.
    GuiPlatform::SetFillColour(255, 255, 255);
    return answer;
}

int GUIGraphic::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIGraphic>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);

    // The resource's symbolic name from the enum tables that are open.
    char name[512] = {};
    bool named = false;
    const int tables[] = {kGUIEnumVendor, kGUIEnumDLC, kGUIEnumSound};
    // The first table that knows the id wins; a lookup answer of 0 means found. An id without a
    // name ends the dump with 0.
    for (int table : tables) {
        if (KeyedFile_GetNameByValue(mRSID, GUIEnums_GetSlot(table), name, sizeof name) == 0) {
            named = true;
            break;
        }
    }
    if (!named) return 0;
    if (!WriteDumpLine(file, "%s\t<mRSID>%s</mRSID>", prefix, name)) return 0;
    return WriteDumpLine(file, "%s</GUIGraphic>", prefix);
}

void GUIGraphic::SetCentreX(float x) {
    SetX(x - (mRight - mLeft) * 0.5f);
}

void GUIGraphic::SetCentreY(float y) {
    SetY(y - (mBottom - mTop) * 0.5f);
}

// Works from the unchanged rectangle, so steps do not build on each other and hit testing keeps
// the full size. At t 0.5, k is 0.95 and the tint 255 - 47 = 208; a graphic 200 wide is drawn 190
// wide, 5 in from the left. mActive changes only at the two ends.
int GUIGraphic::AnimateScaleFade(float t) {
    const float w = mRight - mLeft;
    const float h = mBottom - mTop;
    const float fw = mPoly.mFullSource[2], fh = mPoly.mFullSource[3];
    const float sx = fw != 0.0f ? w / fw : 1.0f;
    const float sy = fh != 0.0f ? h / fh : 1.0f;
    float k;
    if (t >= 1.0f) {
        k = 0.9f;
        mTint = 160;
        mActive = 0;
    } else if (t <= 0.0f) {
        k = 1.0f;
        mTint = 255;
        mActive = 1;
    } else {
        k = 1.0f - 0.1f * t;
        mTint = 255 - int(t * 95.0f);
    }
    // With no bitmap size to scale by, the rectangle itself is the full size.
    SetDrawSize(fw != 0.0f ? fw * sx * k : w * k, fh != 0.0f ? fh * sy * k : h * k);
    // Centres the shrunken quad in the rectangle. This follows SetDrawSize, which places the quad
    // from the earlier position.
    mPoly.mPosX = mLeft + w * (1.0f - k) * 0.5f;
    mPoly.mPosY = mTop + h * (1.0f - k) * 0.5f;
    mPoly.mQuad.dstX = mPoly.mPosX;
    mPoly.mQuad.dstY = mPoly.mPosY;
    return 1;
}

// An icon's own mLeft and mTop serve as its offset from the pen. With mLeft 2, width 16 and the
// pen at 100, it is drawn at 102 and the pen moves on to 118; penY is only read.
int InlineIconCallback(void*, int n, int* penX, int* penY) {
    if (n < 0 || n >= kInlineIconCount || !penX || !penY) return 1;
    GUIGraphic& icon = InlineIconTable[n];
    const float x0 = icon.mLeft, y0 = icon.mTop;
    icon.SetX(float(*penX) + x0);
    icon.SetY(float(*penY) + y0);
    icon.Render();
    // The offsets are put back because the table entry is shared; otherwise the next use would add
    // the pen position a second time.
    icon.SetX(x0);
    icon.SetY(y0);
    *penX += int(icon.GetWidth() + x0);
    return 1;
}
