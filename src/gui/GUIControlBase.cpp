/*
 * Gives controls their default behaviour: a rectangle held as four absolute edges plus an offset
 * from the parent, plain setters, neutral answers for input and updating, a name search and an XML
 * dump. The panning motion runs from Render, where PanStep gets new angles from PanAnglesAt, turns
 * them into a place with PanPlace and moves the control through the virtual SetX and SetY;
 * PanMoveAt uses the same two helpers to foretell a step without taking it. Two free functions at
 * the end prepare bitmap quads.
 */
#include "gui/GUIControlBase.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/Str.h"
#include "platform/FrameTiming.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

const char kBaseUISource[] = "Libraries\\SourceCPP\\GUI_API\\Base_UI";

} // namespace

void* GUIControlBase::operator new(std::size_t size) noexcept {
    return ObjectHeap_New(size);
}

void GUIControlBase::operator delete(void* ptr) noexcept {
    if (ptr) ObjectHeap_Delete(ptr);
}

GUIControlBase::GUIControlBase(GUIControlBase* parent, int type)
    : mTextArrayId(0), mTextIndex(-1), mType(type), mVisible(1), mAlwaysVisible(0), mActive(1),
      mHighlighted(0), mFlags(0), mParent(parent), mAlignX(0), mAlignY(0), mAnchorX(1),
      mAnchorY(1), mEventRecord{}, mName{}, mLeft(0), mTop(0), mRight(0), mBottom(0), mOffsetX(0),
      mOffsetY(0), mPanWidth(0), mPanHeight(0), mPanRadius(1.0f), mPanDrift0(0), mPanDrift1(0), mPanAngle0(0),
      mPanAngle1(0), mPanBaseX(0), mPanBaseY(0), mIntData(0), mPanning(0), mPanSteppedUs(0) {}

// The copy keeps the source's parent pointer but is in no list of that parent; whoever takes it
// over has to set the parent. The panning base, angles and step time come along, so a copy of a
// panning control carries on from the same point.
GUIControlBase::GUIControlBase(const GUIControlBase& o)
    : mTextArrayId(o.mTextArrayId), mTextIndex(o.mTextIndex), mType(o.mType), mVisible(o.mVisible),
      mAlwaysVisible(o.mAlwaysVisible), mActive(o.mActive), mHighlighted(0), mFlags(0), mParent(o.mParent),
      mAlignX(o.mAlignX), mAlignY(o.mAlignY), mAnchorX(o.mAnchorX), mAnchorY(o.mAnchorY),
      mEventRecord(o.mEventRecord), mName{}, mLeft(o.mLeft), mTop(o.mTop), mRight(o.mRight),
      mBottom(o.mBottom), mOffsetX(o.mOffsetX), mOffsetY(o.mOffsetY), mPanWidth(o.mPanWidth),
      mPanHeight(o.mPanHeight), mPanRadius(o.mPanRadius), mPanDrift0(o.mPanDrift0), mPanDrift1(o.mPanDrift1),
      mPanAngle0(o.mPanAngle0), mPanAngle1(o.mPanAngle1), mPanBaseX(o.mPanBaseX), mPanBaseY(o.mPanBaseY),
      mIntData(0), mPanning(o.mPanning), mPanSteppedUs(o.mPanSteppedUs) {
    std::memcpy(mName, o.mName, sizeof mName);
    mName[kGUINameLength - 1] = '\0';
}

// Unlike the copy constructor this also takes over mHighlighted and mFlags, and it leaves mName,
// so the target is still found under its own name.
GUIControlBase& GUIControlBase::operator=(const GUIControlBase& o) {
    if (this == &o) return *this;
    mType = o.mType;
    mVisible = o.mVisible;
    mAlwaysVisible = o.mAlwaysVisible;
    mActive = o.mActive;
    mHighlighted = o.mHighlighted;
    mFlags = o.mFlags;
    mParent = o.mParent;
    mAlignX = o.mAlignX;
    mAlignY = o.mAlignY;
    mAnchorX = o.mAnchorX;
    mAnchorY = o.mAnchorY;
    mEventRecord = o.mEventRecord;
    mLeft = o.mLeft;
    mTop = o.mTop;
    mRight = o.mRight;
    mBottom = o.mBottom;
    mOffsetX = o.mOffsetX;
    mOffsetY = o.mOffsetY;
    mPanning = o.mPanning;
    mPanWidth = o.mPanWidth;
    mPanHeight = o.mPanHeight;
    mPanRadius = o.mPanRadius;
    mPanDrift0 = o.mPanDrift0;
    mPanDrift1 = o.mPanDrift1;
    mPanAngle0 = o.mPanAngle0;
    mPanAngle1 = o.mPanAngle1;
    mPanBaseX = o.mPanBaseX;
    mPanBaseY = o.mPanBaseY;
    mPanSteppedUs = o.mPanSteppedUs;
    return *this;
}

GUIControlBase::~GUIControlBase() = default;

float GUIControlBase::GetWidth() {
    return mRight - mLeft;
}

float GUIControlBase::GetHeight() {
    return mBottom - mTop;
}

CVector2* GUIControlBase::GetPosition(CVector2* out) {
    out->x = mLeft;
    out->y = mTop;
    return out;
}

RSID GUIControlBase::GetRSID() {
    return 0;
}

int GUIControlBase::GetFont() {
    return 0;
}

const char* GUIControlBase::GetText() {
    return nullptr;
}

GUIRect* GUIControlBase::GetRect(GUIRect* out) {
    *out = {mLeft, mRight, mTop, mBottom};
    return out;
}

GUIControlBase* GUIControlBase::FindControlByName(const char* name) {
    return name && std::strcmp(mName, name) == 0 ? this : nullptr;
}

GUIControlBase* GUIControlBase::FindControl(int type, const char* name) {
    return mType == type && name && std::strcmp(mName, name) == 0 ? this : nullptr;
}

void GUIControlBase::Reserved10(int, int, int) {}

int GUIControlBase::IsContainer() {
    return 0;
}

void GUIControlBase::SetActive(int on) {
    mActive = on;
}

void GUIControlBase::SetActiveAndVisible(int on) {
    mActive = on;
    mVisible = on;
}

void GUIControlBase::SetRect(const GUIRect& rect) {
    mLeft = rect.left;
    mRight = rect.right;
    mTop = rect.top;
    mBottom = rect.bottom;
    if (mParent) {
        mOffsetX = mLeft - mParent->mLeft;
        mOffsetY = mTop - mParent->mTop;
    }
}

void GUIControlBase::SetSize(const CVector2& size) {
    mRight = mLeft + size.x;
    mBottom = mTop + size.y;
}

void GUIControlBase::SetFlags(uint32_t mask, int on) {
    if (on)
        mFlags |= mask;
    else
        mFlags &= ~mask;
}

void GUIControlBase::SetHeight(float height) {
    mBottom = mTop + height;
}

void GUIControlBase::SetX(float x) {
    // The width has to be read before mLeft changes, or the right edge would stay behind and the
    // control would be stretched instead of moved.
    const float w = GetWidth();
    mLeft = x;
    mRight = x + w;
    if (mParent) mOffsetX = x - mParent->mLeft;
}

void GUIControlBase::SetName(const char* name) {
    if (!name) return;
    std::strncpy(mName, name, kGUINameLength - 1);
    mName[kGUINameLength - 1] = '\0';
}

void GUIControlBase::SetPosition(const CVector2& position) {
    const float w = mRight - mLeft;
    const float h = mBottom - mTop;
    mLeft = position.x;
    mTop = position.y;
    mRight = position.x + w;
    mBottom = position.y + h;
}

// Works the other way round from SetX and SetY: the offset is given and the edges follow from the
// parent's current corner. With a parent at 100 and dx 20 the left edge lands at 120.
void GUIControlBase::SetOffsetFromParent(float dx, float dy) {
    if (!mParent) return;
    const float w = mRight - mLeft;
    const float h = mBottom - mTop;
    mLeft = mParent->mLeft + dx;
    mTop = mParent->mTop + dy;
    mRight = mLeft + w;
    mBottom = mTop + h;
    mOffsetX = dx;
    mOffsetY = dy;
}

void GUIControlBase::SetY(float y) {
    const float h = GetHeight();
    mTop = y;
    mBottom = y + h;
    if (mParent) mOffsetY = y - mParent->mTop;
}

void GUIControlBase::SetScale(float) {}

void GUIControlBase::SetVisible(int on) {
    mVisible = on;
}

void GUIControlBase::SetAlwaysVisible(int on) {
    mAlwaysVisible = on;
}

void GUIControlBase::SetWidth(float width) {
    mRight = mLeft + width;
}

// Null is ignored, so a control cannot be detached this way. The edges stay put and the offset is
// worked out against the new parent.
void GUIControlBase::SetParent(GUIControlBase* parent) {
    if (!parent) return;
    mParent = parent;
    mOffsetX = mLeft - parent->mLeft;
    mOffsetY = mTop - parent->mTop;
}

void GUIControlBase::SetHighlighted(int on) {
    mHighlighted = on;
}

void GUIControlBase::SetAlignX(int align) {
    mAlignX = align;
}

void GUIControlBase::SetAlignY(int align) {
    mAlignY = align;
}

int GUIControlBase::SetRSID(RSID) {
    return 1;
}

void GUIControlBase::SetFont(int) {}

void GUIControlBase::SetSelectedFont(int) {}

void GUIControlBase::SetText(const char*) {}

int GUIControlBase::HandleGUIEvent(const GUIMessage*, const void*) {
    return 3;
}

int GUIControlBase::LoadResources() {
    return 1;
}

int GUIControlBase::OnShow() {
    return 1;
}

int GUIControlBase::AdjustValue(int) {
    return 1;
}

int GUIControlBase::HandleInput(SGUIEvent*) {
    return 3;
}

int GUIControlBase::Render() {
    if (mPanning) return PanStep();
    return 1;
}

int GUIControlBase::Update() {
    return 1;
}

void GUIControlBase::OnHide() {}

void GUIControlBase::ResetState() {}

namespace {

// The wall time one drift step stands for (the drift rates are given per 60th of a second), and
// the most a step makes up for: a control drawn again after a long pause goes on from where it
// was instead of jumping.
constexpr double kPanStepUs = 1000000.0 / 60.0;
// A quarter of a second, which is 15 steps.
constexpr int64_t kPanLongestGapUs = 250000;

float WrapPanAngle(double angle) {
    constexpr double kTurn = 6.284;
    // fmod keeps the sign, so a negative drift gives angles between -6.284 and 0. Wrapping happens
    // in double, before the cast, and keeps the stored float small enough to stay precise.
    angle = std::fmod(angle, kTurn);
    return float(angle);
}

} // namespace

// The drift is in degrees per step: a rate of 2 over 50000 microseconds is 3 steps, so 6 degrees
// or about 0.105 radians are added. Each angle is read from its own field before its output is
// written, which lets PanStep pass the fields themselves as outputs.
void GUIControlBase::PanAnglesAt(int64_t nowUs, float* angle0, float* angle1) const {
    // The first step is one step. While the run loop holds the drift (it cannot be drawn smoothly)
    // the control stands still, and the time held is not made up.
    int64_t gap = mPanSteppedUs == 0 ? int64_t(kPanStepUs) : nowUs - mPanSteppedUs;
    if (RunLoop_DriftHeld()) gap = 0;
    gap = gap < 0 ? 0 : gap > kPanLongestGapUs ? kPanLongestGapUs : gap;
    const double steps = double(gap) / kPanStepUs;
    *angle0 = WrapPanAngle(double(mPanAngle0) + double(mPanDrift0) * 3.142 / 180.0 * steps);
    *angle1 = WrapPanAngle(double(mPanAngle1) + double(mPanDrift1) * 3.142 / 180.0 * steps);
}

// Adds two circles of the same radius around the base, so before the layout offset and the limits
// apply the control wanders up to twice mPanRadius from it on each axis.
void GUIControlBase::PanPlace(float angle0, float angle1, float w, float h, float* x, float* y) const {
    float ox = 0.0f, oy = 0.0f;
    GuiPlatform::GetLayoutOffset(&ox, &oy);
    *x = float(mPanBaseX + mPanRadius * std::sin(double(angle0)) + mPanRadius * std::sin(double(angle1)) - ox);
    *y = float(mPanBaseY + mPanRadius * std::cos(double(angle0)) + mPanRadius * std::cos(double(angle1)) - oy);
    // Keeps the bottom and right edges from falling short of the limits: with a limit of 1080, a
    // height of 1400 and y at -400 the bottom would be 1000, so y becomes -320. The negated test
    // also catches a NaN place.
    if (!(*y + h > mPanHeight)) *y = mPanHeight - h;
    if (!(*x + w > mPanWidth)) *x = mPanWidth - w;
}

float GUIControlBase::PanMoveAt(int64_t nowUs) const {
    if (!mPanning) return 0.0f;
    float a0 = 0.0f, a1 = 0.0f;
    PanAnglesAt(nowUs, &a0, &a1);
    const float m = PanSide();
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // The present place is worked out afresh rather than read from mLeft and mTop, so both ends go
    // through the same limits; a step that stays against a limit counts as no movement on that
    // axis.
    PanPlace(mPanAngle0, mPanAngle1, m, m, &x0, &y0);
    PanPlace(a0, a1, m, m, &x1, &y1);
    return std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
}

float GUIControlBase::PanSide() {
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    return 1.4f * float(sw > sh ? sw : sh);
}

int GUIControlBase::PanStep() {
    const float m = PanSide();
    // The size goes first because PanPlace measures the edges against the limits with it.
    SetWidth(m);
    SetHeight(m);

    const int64_t now = FrameTiming_NowUs();
    PanAnglesAt(now, &mPanAngle0, &mPanAngle1);
    // Stamped even while the drift is held, so the next gap starts here and the held time is
    // dropped.
    mPanSteppedUs = now;

    float x = 0.0f, y = 0.0f;
    PanPlace(mPanAngle0, mPanAngle1, GetWidth(), GetHeight(), &x, &y);
    // Going through the virtual setters lets a container carry its children along.
    SetX(x);
    SetY(y);
    return 1;
}

// Switching on takes the current corner as the base, so doing it again in mid-motion would make a
// drifted place the new centre. Switching off returns to that base and expects an earlier switch
// on. A negative width or height leaves both limits as they were.
void GUIControlBase::SetPanning(int on, float width, float height) {
    mPanning = on;
    if (on) {
        mPanBaseX = mLeft;
        mPanBaseY = mTop;
    } else {
        SetX(mPanBaseX);
        SetY(mPanBaseY);
    }
    if (width >= 0.0f && height >= 0.0f) {
        mPanWidth = width;
        mPanHeight = height;
    }
}

const char* GUIControlBase::SetTextFromArray(uint32_t arrayId, int index) {
    if (index < 0 || index >= GetStringArraySize(int(arrayId))) return nullptr;
    const char* entry = GetStringArray(int(arrayId), index);
    SetText(entry);
    // GetText tells whether the control holds text at all; the base version answers null, and then
    // mTextIndex becomes -1 to mark that no array entry is in use. The entry is returned either
    // way.
    if (GetText()) {
        mTextArrayId = arrayId;
        mTextIndex = index;
    } else {
        mTextIndex = -1;
    }
    return entry;
}

void GUIControlBase::MakeDumpPrefix(char* out, int indent) {
    int n = 0;
    out[n++] = '\n';
    for (int i = 0; i < indent && i < kGUIMaxDumpIndent; ++i) out[n++] = '\t';
    out[n] = '\0';
}

int GUIControlBase::WriteDumpLine(FILE* file, const char* format, ...) {
    if (!file) return 0;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = StrPrintfV(line, sizeof line, format, args);
    va_end(args);
    return n > 0 && std::fwrite(line, 1, size_t(n), file) == size_t(n);
}

int GUIControlBase::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);

    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const int W = sw, H = sh;
    const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
    // Half of what the screen has beyond the layout size, taken off before scaling. On a 2560 by
    // 1440 landscape screen cx is 320, so a left edge at 960 is written as 640 * 1920 / 2560 =
    // 480.
    const int cx = landscape ? (W - 1920) / 2 : (W - 1080) / 2;
    const int cy = landscape ? (H - 1080) / 2 : (H - 1920) / 2;
    const float fw = W > 0 ? float(W) : 1.0f;
    const float fh = H > 0 ? float(H) : 1.0f;

    if (mName[0] != '\0' && !WriteDumpLine(file, "%s<mName>%s</mName>", prefix, mName)) return 0;
    if (!WriteDumpLine(file, "%s<mX>%.2f</mX>", prefix, double((mLeft - float(cx)) * 1920.0f / fw))) return 0;
    if (!WriteDumpLine(file, "%s<mY>%.2f</mY>", prefix, double((mTop - float(cy)) * 1080.0f / fh))) return 0;
    if (!WriteDumpLine(file, "%s<mWidth>%.2f</mWidth>", prefix, double(GetWidth() * 1920.0f / fw))) return 0;
    if (!WriteDumpLine(file, "%s<mHeight>%.2f</mHeight>", prefix, double(GetHeight() * 1080.0f / fh)))
        return 0;
    return 1;
}

int BitmapQuad_InitFromRSID(BitmapQuad* quad, RSID rsid) {
    static int sQuadSwitch = 0;
    static int sBitmapSwitch = 0;
    if (!quad) {
        AssertFailed(kBaseUISource, 30, &sQuadSwitch, "Assert(poly != NULL) failed");
        return 0;
    }
    // Resource 0 counts as success but leaves no bitmap, so BitmapQuad_SetDestination answers 0
    // for such a quad.
    if (rsid == 0) {
        *quad = {};
        return 1;
    }
    quad->bitmap = GuiPlatform::LoadBitmap(rsid);
    if (!quad->bitmap) {
        AssertFailed(kBaseUISource, 38, &sBitmapSwitch, "Assert(poly->bitmap != NULL) failed");
        return 0;
    }
    float w = 0.0f, h = 0.0f;
    GuiPlatform::BitmapSize(quad->bitmap, &w, &h);
    quad->srcU = quad->srcV = 0.0f;
    quad->srcW = w;
    quad->srcH = h;
    quad->dstX = quad->dstY = 0.0f;
    quad->dstW = w;
    quad->dstH = h;
    quad->flags = 0;
    return 1;
}

// Leaves the source rectangle alone, so after BitmapQuad_InitFromRSID the whole bitmap is scaled
// to the new size.
int BitmapQuad_SetDestination(BitmapQuad* quad, float x, float y, float width, float height) {
    static int sSwitch = 0;
    if (!quad || !quad->bitmap) {
        AssertFailed(kBaseUISource, 55, &sSwitch, "Assert(poly != NULL && poly->bitmap != NULL) failed");
        return 0;
    }
    quad->dstX = x;
    quad->dstY = y;
    quad->dstW = width;
    quad->dstH = height;
    return 1;
}
