/*
 * Keeps two rectangles in step with a button's box and uses them to catch and let go of a
 * StickyPointer. They are laid out around a hot spot, an offset from the top left corner or, when
 * unset, the middle of the box. Setters that change the box save the rectangles as distances from
 * its corners, let the base class act and put them back; the resizing ones also realign the hot
 * spot. The specification builds such a button from parsed keys, and WriteXML writes one out as an
 * element.
 */
#include "gui/GUIStickyButton.h"

#include "engine/Log.h"
#include "gui/GUIContainer.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "gui/StickyPointer.h"

namespace {

// Indexed by the alignment number less one, so the order must match the cases of SetHotspotAlign.
const char* const kStickyHotspotWords[] = {"UPPER_LEFT", "UPPER_RIGHT", "LOWER_LEFT", "LOWER_RIGHT",
                                           "CENTER"};

CVector2 Add(const CVector2& a, const CVector2& b) {
    return CVector2{a.x + b.x, a.y + b.y};
}
CVector2 Sub(const CVector2& a, const CVector2& b) {
    return CVector2{a.x - b.x, a.y - b.y};
}
CVector2 Scale(const CVector2& a, float f) {
    return CVector2{a.x * f, a.y * f};
}

} // namespace

GUIStickyButton::GUIStickyButton(float x, float y, RSID rsid, float stickPercentage, float releasePercentage,
                                 uint16_t controllerButtons, GUIControlBase* parent)
    : GUIButtonGeneric(x, y, rsid, 0, "", 0, parent) {
    InitSticky(controllerButtons, stickPercentage, releasePercentage);
}

GUIStickyButton::GUIStickyButton(float x, float y, float width, float height, RSID rsid,
                                 float stickPercentage, float releasePercentage, uint16_t controllerButtons,
                                 GUIControlBase* parent)
    : GUIButtonGeneric(x, y, width, height, rsid, 0, "", 0, parent) {
    InitSticky(controllerButtons, stickPercentage, releasePercentage);
}

// The copy still names the source's pointer, so whoever copies a set of buttons has to relink
// them, as the copy constructor of GUIStickyInterface does.
GUIStickyButton::GUIStickyButton(const GUIStickyButton& other)
    : GUIButtonGeneric(other), mStickMin(other.mStickMin), mStickMax(other.mStickMax),
      mReleaseMin(other.mReleaseMin), mReleaseMax(other.mReleaseMax), mHotspotX(other.mHotspotX),
      mHotspotY(other.mHotspotY), mStickyPointer(other.mStickyPointer) {}

void GUIStickyButton::InitSticky(uint16_t controllerButtons, float stickPercentage, float releasePercentage) {
    mControllerButtons = int16_t(controllerButtons);
    mHighlightKind = kStickyKind;
    // The hot spot must be unset before SetStickAreas runs below, because that call reads these
    // offsets through GetHotspot.
    mHotspotX = mHotspotY = -1;
    mStickyPointer = nullptr;
    mStickMin = mStickMax = mReleaseMin = mReleaseMax = CVector2{0.0f, 0.0f};
    SetStickAreas(stickPercentage, releasePercentage);
}

GUIControlBase* GUIStickyButton::Clone() {
    return new GUIStickyButton(*this);
}

// ---------------------------------------------------------------------------------------------
// Rectangles and the hot spot
// ---------------------------------------------------------------------------------------------

void GUIStickyButton::SetStickAreas(float stickPercentage, float releasePercentage) {
    // Works from the current box and hot spot. A 100 by 40 button at (10, 20) with percentages 1.3
    // and 1.6 has its centre at (60, 40), so the stick rectangle runs from (-5, 14) to (125, 66)
    // and the release rectangle from (-20, 8) to (140, 72).
    CVector2 hot{};
    GetHotspot(&hot);
    const CVector2 size{mRight - mLeft, mBottom - mTop};
    const CVector2 stick = Scale(size, stickPercentage);
    const CVector2 release = Scale(size, releasePercentage);
    mStickMin = Sub(hot, Scale(stick, 0.5f));
    mStickMax = Add(hot, Scale(stick, 0.5f));
    mReleaseMin = Sub(hot, Scale(release, 0.5f));
    mReleaseMax = Add(hot, Scale(release, 0.5f));
}

CVector2* GUIStickyButton::GetHotspot(CVector2* out) {
    // One offset of -1 is enough for the centre to serve on both axes. Set offsets count from the
    // top left corner, so they stay valid when the box moves.
    if (mHotspotX == -1 || mHotspotY == -1) {
        out->x = mLeft + (mRight - mLeft) * 0.5f;
        out->y = mTop + (mBottom - mTop) * 0.5f;
    } else {
        out->x = mLeft + float(mHotspotX);
        out->y = mTop + float(mHotspotY);
    }
    return out;
}

void GUIStickyButton::ReferenceSize(int* w, int* h, bool quadWheneverImage) {
    // The image's drawn size counts only for a button with a resource; with quadWheneverImage
    // false the bitmap must be present too. Otherwise the box size serves, cut to whole pixels
    // like the stored offsets.
    const bool useQuad = mRSID != 0 && (quadWheneverImage || mGraphicPoly.mQuad.bitmap);
    *w = int(useQuad ? mGraphicPoly.mDrawWidth : GetWidth());
    *h = int(useQuad ? mGraphicPoly.mDrawHeight : GetHeight());
}

void GUIStickyButton::SetHotspotAlign(int align, float stickPercentage, float releasePercentage) {
    // A 0 ends here as well. GetHotspotAlign answers 0 for a hot spot that fits no alignment, so
    // the resizing setters can pass its answer on and leave such a hot spot alone.
    if (align < 1 || align > 5) return;
    int w = 0, h = 0;
    ReferenceSize(&w, &h, false);
    switch (align) {
    case 1:
        mHotspotX = 0, mHotspotY = 0;
        break;
    case 2:
        mHotspotX = int16_t(w), mHotspotY = 0;
        break;
    case 3:
        mHotspotX = 0, mHotspotY = int16_t(h);
        break;
    case 4:
        mHotspotX = int16_t(w), mHotspotY = int16_t(h);
        break;
    default:
        // Halves round down, a width of 101 giving 50, which is the value GetHotspotAlign looks
        // for.
        mHotspotX = int16_t(w >> 1), mHotspotY = int16_t(h >> 1);
        break;
    }
    const CVector2 size{mRight - mLeft, mBottom - mTop};
    // The present sizes are read before the corners are overwritten below: with a percentage of 0
    // a rectangle 130 wide stays 130 wide and is only centred on the new hot spot.
    const CVector2 stick = stickPercentage != 0.0f ? Scale(size, stickPercentage) : Sub(mStickMax, mStickMin);
    const CVector2 release =
        releasePercentage != 0.0f ? Scale(size, releasePercentage) : Sub(mReleaseMax, mReleaseMin);
    const CVector2 hot{mLeft + float(mHotspotX), mTop + float(mHotspotY)};
    mStickMin = Sub(hot, Scale(stick, 0.5f));
    mStickMax = Add(hot, Scale(stick, 0.5f));
    mReleaseMin = Sub(hot, Scale(release, 0.5f));
    mReleaseMax = Add(hot, Scale(release, 0.5f));
}

int GUIStickyButton::GetHotspotAlign() {
    int w = 0, h = 0;
    ReferenceSize(&w, &h, true);
    // No alignment number is stored, so it is recognised by comparing the offsets with the
    // reference size. A hot spot on no corner and not in the centre gives 0.
    const int x = mHotspotX, y = mHotspotY;
    if (x == 0 && y == 0) return 1;
    if (x == w && y == h) return 4;
    if (x == w && y == 0) return 2;
    if (x == w) return 0;
    if (x == 0 && y == h) return 3;
    if (x == w / 2 && y == h / 2) return 5;
    // An unset hot spot counts as centred. After a resize it therefore holds real offsets, since
    // SetHotspotAlign is then called with 5.
    if (x == -1 && y == -1) return 5;
    return 0;
}

float GUIStickyButton::GetStickAreaRatio() {
    const float w = GetWidth(), h = GetHeight();
    if (w == 0.0f || h == 0.0f) return 0.0f;
    // The mean of the two axes. A 130 by 52 rectangle on a 100 by 40 button gives 1.3; widening
    // the button to 200 keeps the side margins of 15, so 230/200 and 52/40 average to 1.225.
    const float r = ((mStickMax.x - mStickMin.x) / w + (mStickMax.y - mStickMin.y) / h) / 2.0f;
    return r < 0.0f ? 0.0f : r;
}

float GUIStickyButton::GetReleaseAreaRatio() {
    const float w = GetWidth(), h = GetHeight();
    if (w == 0.0f || h == 0.0f) return 0.0f;
    const float r = ((mReleaseMax.x - mReleaseMin.x) / w + (mReleaseMax.y - mReleaseMin.y) / h) / 2.0f;
    return r < 0.0f ? 0.0f : r;
}

GUIStickyButton::Deltas GUIStickyButton::TakeDeltas() const {
    const CVector2 topLeft{mLeft, mTop}, bottomRight{mRight, mBottom};
    // Minimum corners are measured from the top left and maximum corners from the bottom right, so
    // a resize keeps the margins in pixels rather than the percentages.
    return Deltas{Sub(mStickMin, topLeft), Sub(mStickMax, bottomRight), Sub(mReleaseMin, topLeft),
                  Sub(mReleaseMax, bottomRight)};
}

void GUIStickyButton::ApplyDeltas(const Deltas& d) {
    const CVector2 topLeft{mLeft, mTop}, bottomRight{mRight, mBottom};
    mStickMin = Add(topLeft, d.stickMin);
    mStickMax = Add(bottomRight, d.stickMax);
    mReleaseMin = Add(topLeft, d.releaseMin);
    mReleaseMax = Add(bottomRight, d.releaseMax);
}

void GUIStickyButton::SetRect(const GUIRect& rect) {
    // Alignment and deltas are both taken before the base class changes the box, because the old
    // size identifies the alignment: an offset of 100 means the right edge only while the width is
    // 100. SetHotspotAlign with zeros then keeps the new rectangle sizes and centres them on the
    // moved hot spot. SetSize, SetHeight and SetWidth keep the same order.
    const int align = GetHotspotAlign();
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetRectEx(rect, 1);
    ApplyDeltas(d);
    SetHotspotAlign(align, 0.0f, 0.0f);
}

void GUIStickyButton::SetSize(const CVector2& size) {
    const int align = GetHotspotAlign();
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetSize(size);
    ApplyDeltas(d);
    SetHotspotAlign(align, 0.0f, 0.0f);
}

void GUIStickyButton::SetHeight(float height) {
    const int align = GetHotspotAlign();
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetHeight(height);
    ApplyDeltas(d);
    SetHotspotAlign(align, 0.0f, 0.0f);
}

void GUIStickyButton::SetWidth(float width) {
    const int align = GetHotspotAlign();
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetWidth(width);
    ApplyDeltas(d);
    SetHotspotAlign(align, 0.0f, 0.0f);
}

void GUIStickyButton::SetX(float x) {
    // A move changes neither the size nor the offsets from the corner, so no realigning is needed,
    // only the absolute rectangles have to follow.
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetX(x);
    ApplyDeltas(d);
}

void GUIStickyButton::SetY(float y) {
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetY(y);
    ApplyDeltas(d);
}

void GUIStickyButton::SetAlignX(int align) {
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetAlignX(align);
    ApplyDeltas(d);
}

void GUIStickyButton::SetAlignY(int align) {
    const Deltas d = TakeDeltas();
    GUIButtonGeneric::SetAlignY(align);
    ApplyDeltas(d);
}

// ---------------------------------------------------------------------------------------------
// The pointer
// ---------------------------------------------------------------------------------------------

int GUIStickyButton::Update() {
    if (!mActive || !mStickyPointer) return 1;
    CVector2 p{};
    mStickyPointer->GetPosition(&p);
    if (mStickyPointer->mStuck) {
        // Between the two rectangles nothing changes, so the pointer does not flicker at an edge:
        // with a stick area ending at x 125 and a release area ending at 140, a pointer at 130
        // stays stuck if it was stuck and free if it was free. A pointer exactly on the release
        // edge also stays.
        if (p.x < mReleaseMin.x || p.y < mReleaseMin.y || p.x > mReleaseMax.x || p.y > mReleaseMax.y)
            mStickyPointer->ReleaseFrom(this);
    } else if (mStickMin.x < p.x && p.x < mStickMax.x && mStickMin.y < p.y && p.y < mStickMax.y) {
        mStickyPointer->StickTo(this);
        // The parent's type has to be tested before the cast, as a button may sit in another kind
        // of parent or in none.
        if (mParent && mParent->mType == kGUIStickyInterface)
            static_cast<GUIContainer*>(mParent)->SetSelection(this);
    }
    return 1;
}

int GUIStickyButton::WriteXML(FILE* file, int indent) {
    const int align = GetHotspotAlign();
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIStickyButton>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    char name[256];
    if (mRSID != 0 && GUIDump_ResourceName(mRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mRSID>%s</mRSID>", prefix, name);
    if (mPressRSID != 0 && GUIDump_ResourceName(mPressRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mPressRSID>%s</mPressRSID>", prefix, name);
    // Fixed words, whatever alignment the button was made with: CreateControl works the alignment
    // into the position it hands to the constructor.
    WriteDumpLine(file, "%s\t<mAlignX>LEFT</mAlignX>", prefix);
    WriteDumpLine(file, "%s\t<mAlignY>Top</mAlignY>", prefix);
    if (mLabel) {
        if (GUIDump_FontName(mLabel->GetFont(), name, sizeof name))
            WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name);
        if (mTextIndex >= 0) {
            const char* arrayName = GUISpec_TextArrayName(int(mTextArrayId));
            WriteDumpLine(file, "%s\t<mLabel arrayName=\"%s\">%d,%d</mLabel>", prefix,
                          arrayName ? arrayName : "", int(mTextArrayId), mTextIndex);
        } else {
            const char* text = mLabel->GetText();
            WriteDumpLine(file, "%s\t<mLabel>%s</mLabel>", prefix, text ? text : "");
        }
    }
    // Alignment 0 has no word and would index before the table, so the element is left out.
    if (align != 0)
        WriteDumpLine(file, "%s\t<mHotspotAlign>%s</mHotspotAlign>", prefix, kStickyHotspotWords[align - 1]);
    WriteDumpLine(file, "%s\t<mStickAreaPercentage>%.2f</mStickAreaPercentage>", prefix,
                  GUIDump_Decimal(GetStickAreaRatio(), 2));
    WriteDumpLine(file, "%s\t<mReleaseAreaPercentage>%.2f</mReleaseAreaPercentage>", prefix,
                  GUIDump_Decimal(GetReleaseAreaRatio(), 2));
    GUIManager* manager = GUIManager::Instance();
    // A callback can only be written under the name the manager finds for it; without one the
    // element is left out.
    if (mPressCallback.IsSet())
        if (const char* n = manager->FindPressCallbackName(
                mPressCallback.mObject, reinterpret_cast<GUIPressFunction>(mPressCallback.mFunction)))
            WriteDumpLine(file, "%s\t<mPressCallback>%s</mPressCallback>", prefix, n);
    if (mReleaseCallback.IsSet())
        if (const char* n = manager->FindPressCallbackName(
                mReleaseCallback.mObject, reinterpret_cast<GUIPressFunction>(mReleaseCallback.mFunction)))
            WriteDumpLine(file, "%s\t<mReleaseCallback>%s</mReleaseCallback>", prefix, n);
    if (mPressSoundRSID != 0 && GUIDump_ResourceName(mPressSoundRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mPressSoundRSID>%s</mPressSoundRSID>", prefix, name);
    if (mReleaseSoundRSID != 0 && GUIDump_ResourceName(mReleaseSoundRSID, name, sizeof name))
        WriteDumpLine(file, "%s\t<mReleaseSoundRSID>%s</mReleaseSoundRSID>", prefix, name);
    WriteDumpLine(file, "%s</GUIStickyButton>", prefix);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// GUIStickyButtonSpecification
// ---------------------------------------------------------------------------------------------

GUIControlBase* GUIStickyButtonSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    const RSID pressRSID = GetInt("mPressRSID");
    const RSID pressSound = GetInt("mPressSoundRSID");
    const RSID releaseSound = GetInt("mReleaseSoundRSID");
    const float stick = GetFloat("mStickAreaPercentage");
    const float release = GetFloat("mReleaseAreaPercentage");
    const int hotspotAlign = GetInt("mHotspotAlign");
    const int alignX = mAlignXGiven ? GetInt("mAlignX") : 0;
    const int alignY = mAlignYGiven ? GetInt("mAlignY") : 0;

    GUIStickyButton* button = nullptr;
    // Both sizes are needed here; if either is 0, the bitmap supplies both.
    if (width != 0.0f && height != 0.0f) {
        // The alignment counts half widths: with x at 200 and a width of 100, alignment 0 leaves
        // the left edge at 200, 1 puts it at 150 and 2 at 100.
        const float bx = x - float(alignX) * width * 0.5f;
        const float by = y - float(alignY) * height * 0.5f;
        button = new GUIStickyButton(bx, by, width, height, rsid, stick, release, mControllerButtons, parent);
    } else {
        // The size and the anchor shift come from the bitmap: without it there is no button.
        const BitmapHeader* bitmap = rsid != 0 ? GuiPlatform::LoadBitmap(rsid) : nullptr;
        if (!bitmap) {
            DebugPrintf("Sticky Button: bitmap %d not found", int(rsid));
            return nullptr;
        }
        const int bw = int(bitmap->width);
        const int bh = int(bitmap->height);
        const float bx = x - float((bw * alignX) / 2);
        const float by = y - float((bh * alignY) / 2);
        button = new GUIStickyButton(bx, by, rsid, stick, release, mControllerButtons, parent);
    }
    if (!button) return nullptr;

    // The constructor has already centred the hot spot, so 0 needs no call.
    if (hotspotAlign != 0) button->SetHotspotAlign(hotspotAlign, stick, release);
    if (pressRSID != 0) button->SetPressRSID(pressRSID);
    if (mPressCallback.IsSet()) button->SetPressCallback(mPressCallback);
    if (mReleaseCallback.IsSet()) button->SetReleaseCallback(mReleaseCallback);
    if (pressSound != 0) button->mPressSoundRSID = pressSound;
    if (releaseSound != 0) button->mReleaseSoundRSID = releaseSound;
    if (mControllerButtons != 0) button->mControllerButtons = int16_t(mControllerButtons);

    // A sticky button takes no slider and no attached buttons or labels.
    delete mSlider;
    mSlider = nullptr;
    for (GUIButtonGeneric*& b : mAttachedButtons) {
        delete b;
        b = nullptr;
    }
    HandOverChildren(button, font, false);

    if (mDescription[0] != '\0') button->SetDescription(mDescription);
    ApplyBaseSettings(button);
    return button;
}
