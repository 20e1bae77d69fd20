/*
 * Draws a bar with a square marker on it and turns button presses and pointer positions into a
 * value from 0 to 100. mStart and mEnd are the bar's ends along the sliding axis and have to
 * follow the control's rectangle, so the position and size setters update them and then refit both
 * bitmaps through Layout. Input changes mValue and runs the change callback; Update then places
 * the marker, and Render draws bar, marker and label in that order. The specification class at the
 * end reads the same settings from XML, builds the slider and gives it the label.
 */
#include "gui/GUISlider.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <cmath>
#include <cstring>

namespace {

bool PointerInside(const GUIControlBase* c, const CVector2& p) {
    return c->mLeft < p.x && p.x < c->mRight && c->mTop < p.y && p.y < c->mBottom;
}

// Loads a bitmap for a slider unless someone holds it already; true when this call loaded it.
bool LoadOwned(RSID rsid, const char* groupFormat) {
    if (rsid == 0) return false;
    CResourceManager* rm = CResourceManager::Instance();
    // False means that this slider must not unload the bitmap: the id is zero, somebody else
    // loaded it first, or the load failed.
    if (rm->IsLoaded(rsid)) return false;
    char group[128];
    StrPrintf(group, sizeof group, groupFormat, int(rsid));
    return rm->LoadResource(rsid, group) != 0;
}

} // namespace

// The resource ids start at 0 so that SetBar and SetMarker, called through InitSlider, see a
// changed id and load the bitmaps.
GUISlider::GUISlider(RSID barRSID, RSID markerRSID, float start, float end, int horizontal,
                     float crossPosition, GUIControlBase* parent)
    : GUIControlBase(parent, kGUISlider), mLabel(nullptr), mChangeCallback(), mPointerX(0), mPointerY(0),
      mBarRSID(0), mMarkerRSID(0), mStart(0), mEnd(0), mMarkerPos(0), mMarkerQuad{}, mBarQuad{},
      mValue(50.0f), mChangeRate(3.5f), mHorizontal(0), mMarkerLoaded(0), mBarLoaded(0), mFitMarker(0) {
    InitSlider(barRSID, markerRSID, start, end, 50.0f, horizontal, crossPosition);
    mChangeRate = 3.5f;
}

// The copy uses the same bitmaps without owning them: its loaded flags are 0, so its destructor
// leaves them alone, and it needs them to stay loaded while it is drawn. The label, the callback
// and the fit mode are not carried over.
GUISlider::GUISlider(const GUISlider& o)
    : GUIControlBase(o), mLabel(nullptr), mChangeCallback(), mPointerX(0), mPointerY(0), mBarRSID(o.mBarRSID),
      mMarkerRSID(o.mMarkerRSID), mStart(o.mStart), mEnd(o.mEnd), mMarkerPos(o.mMarkerPos),
      mMarkerQuad(o.mMarkerQuad), mBarQuad(o.mBarQuad), mValue(o.mValue), mChangeRate(o.mChangeRate),
      mHorizontal(o.mHorizontal), mMarkerLoaded(0), mBarLoaded(0), mFitMarker(0) {}

GUISlider::~GUISlider() {
    CResourceManager* rm = CResourceManager::Instance();
    // Only bitmaps that this slider loaded itself are unloaded; others may still be using the
    // rest.
    if (mBarLoaded && mBarRSID != 0) rm->UnloadResource(mBarRSID);
    if (mMarkerLoaded && mMarkerRSID != 0) rm->UnloadResource(mMarkerRSID);
    delete mLabel;
    mLabel = nullptr;
}

RSID GUISlider::GetRSID() {
    return mBarRSID;
}

GUIControlBase* GUISlider::Clone() {
    return new GUISlider(*this);
}

void GUISlider::InitSlider(RSID barRSID, RSID markerRSID, float start, float end, float value, int horizontal,
                           float crossPosition) {
    mStart = start;
    mEnd = end;
    mValue = value;
    mHorizontal = horizontal;
    // The thickness across the sliding axis comes from the bar's image and stays 0 without one. A
    // horizontal slider from 100 to 300 at cross position 50 with an image 16 high covers 100 to
    // 300 by 50 to 66.
    float thicknessW = 0.0f, thicknessH = 0.0f;
    if (barRSID != 0) {
        if (BitmapHeader* bar = GuiPlatform::LoadBitmap(barRSID))
            GuiPlatform::BitmapImageSize(bar, &thicknessW, &thicknessH);
    }
    if (horizontal) {
        mLeft = start;
        mRight = end;
        mTop = crossPosition;
        mBottom = crossPosition + thicknessH;
    } else {
        mTop = start;
        mBottom = end;
        mLeft = crossPosition;
        mRight = crossPosition + thicknessW;
    }
    // The rectangle was written directly, not through SetX and SetY, so the offset to the parent
    // is brought up to date here.
    if (mParent) {
        mOffsetX = mLeft - mParent->mLeft;
        mOffsetY = mTop - mParent->mTop;
    }
    // The bitmaps come after the rectangle, because both are sized from it.
    SetBar(barRSID);
    SetMarker(markerRSID);
    ShowValue();
}

void GUISlider::SetBar(RSID rsid) {
    // An unchanged id skips the loading and only refits the quad, which is what Layout relies on.
    // The old bitmap has to be released before mBarRSID is overwritten, as its id is lost
    // afterwards.
    if (rsid != mBarRSID) {
        if (mBarLoaded && mBarRSID != 0) CResourceManager::Instance()->UnloadResource(mBarRSID);
        mBarRSID = rsid;
        mBarLoaded = LoadOwned(rsid, "GUISliderBar RSID:%d") ? 1 : 0;
        BitmapQuad_InitFromRSID(&mBarQuad, rsid);
    }
    // The bar is stretched over the whole control.
    BitmapQuad_SetDestination(&mBarQuad, mLeft, mTop, GetWidth(), GetHeight());
}

void GUISlider::SetMarker(RSID rsid) {
    if (rsid != mMarkerRSID) {
        if (mMarkerLoaded && mMarkerRSID != 0) CResourceManager::Instance()->UnloadResource(mMarkerRSID);
        mMarkerRSID = rsid;
        mMarkerLoaded = LoadOwned(rsid, "GUISliderMark RSID:%d") ? 1 : 0;
        BitmapQuad_InitFromRSID(&mMarkerQuad, rsid);
    }
    // With ends at 100 and 300, a value of 25 puts the marker's centre at 150. The marker is a
    // square as wide as the bar is thick, so at a thickness of 16 its left edge is at 142.
    mMarkerPos = mStart + (mEnd - mStart) * mValue / 100.0f;
    if (mHorizontal) {
        const float side = GetHeight();
        BitmapQuad_SetDestination(&mMarkerQuad, mMarkerPos - side * 0.5f, mTop, side, side);
    } else {
        const float side = GetWidth();
        BitmapQuad_SetDestination(&mMarkerQuad, mLeft, mMarkerPos - side * 0.5f, side, side);
    }
}

void GUISlider::Layout() {
    SetBar(mBarRSID);
    SetMarker(mMarkerRSID);
}

void GUISlider::SetX(float x) {
    GUIControlBase::SetX(x);
    // Only the sliding axis has ends to move; for a vertical slider mStart and mEnd are y
    // positions and stay as they are.
    if (mHorizontal) {
        mStart = mLeft;
        mEnd = mRight;
    }
    Layout();
}

void GUISlider::SetY(float y) {
    GUIControlBase::SetY(y);
    if (!mHorizontal) {
        mStart = mTop;
        mEnd = mBottom;
    }
    Layout();
}

void GUISlider::SetWidth(float width) {
    mRight = mLeft + width;
    if (mHorizontal) mEnd = mRight;
    Layout();
}

void GUISlider::SetHeight(float height) {
    mBottom = mTop + height;
    if (!mHorizontal) mEnd = mBottom;
    Layout();
}

int GUISlider::SetRSID(RSID rsid) {
    // Anything but an image is refused before the current bar is touched.
    if (!CResourceManager::Instance()->IsImageResource(rsid)) return 0;
    SetBar(rsid);
    return 1;
}

// These three do nothing, because a slider has no text of its own: the percentage belongs to
// mLabel and is written by ShowValue.
void GUISlider::SetFont(int) {}

void GUISlider::SetSelectedFont(int) {}

void GUISlider::SetText(const char*) {}

void GUISlider::SetChangeCallback(const GUICallback& callback) {
    if (&callback != &mChangeCallback) mChangeCallback = callback;
}

void GUISlider::SetFitMarker(int on) {
    mFitMarker = on;
}

int GUISlider::Focus() {
    SetHighlighted(1);
    return 1;
}

void GUISlider::SetLabel(GUITextLabel* label) {
    // The slider owns its label. Without this test, setting the same label again would delete it
    // and then keep the dead pointer. Passing null removes the label.
    if (label == mLabel) return;
    delete mLabel;
    mLabel = label;
    ShowValue();
}

void GUISlider::ShowValue() {
    if (!mLabel) return;
    char text[32];
    // InitSlider stores its value without limiting it, and converting a float outside the range of
    // int is undefined, so the number is bounded first. The conversion drops the fraction: 52.5
    // shows as 52%.
    const float v = mValue > 1.0e6f ? 1.0e6f : mValue < -1.0e6f ? -1.0e6f : mValue;
    StrPrintf(text, sizeof text, "%i%%", int(v));
    mLabel->SetText(text);
}

void GUISlider::SetValue(float value, int notify) {
    if (value > 100.0f) value = 100.0f;
    if (value < 0.0f) value = 0.0f;
    mValue = value;
    // The value is stored before the callback so that the callback can read it. The label is
    // refreshed last and so also shows a change made by the callback.
    if (notify) mChangeCallback.CallPress();
    ShowValue();
}

// The callback runs at each press, even when the value already stands at 100. With a step of 3.5,
// a value of 98 goes to 101.5 and is cut to 100.
void GUISlider::Increase() {
    if (!mActive) return;
    mValue += mChangeRate;
    if (mValue > 100.0f) mValue = 100.0f;
    mChangeCallback.CallPress();
    ShowValue();
}

void GUISlider::Decrease() {
    if (!mActive) return;
    mValue -= mChangeRate;
    if (mValue < 0.0f) mValue = 0.0f;
    mChangeCallback.CallPress();
    ShowValue();
}

// Turns the stored pointer position into a percentage and rounds it to the nearest step. With ends
// at 100 and 300 and a pointer at 171, the position is 71 of 200, or 35.5 percent; with a step of
// 3.5 that is nearest to 10 steps, so the value becomes 35.
void GUISlider::SetValueFromPointer() {
    float p = (mHorizontal ? mPointerX : mPointerY) - mStart;
    float length = mEnd - mStart;
    // A fitted marker stays within the bar, so its centre travels a shorter way: with a marker of
    // 20 on a bar from 100 to 300, it runs from 110 to 290.
    if (mFitMarker) {
        const float marker = mMarkerQuad.dstW;
        length -= marker;
        p -= marker * 0.5f;
    }
    // A slider without length has no position to read: it stands at 0.
    float percent = length != 0.0f ? p / length * 100.0f : 0.0f;
    // Written as a negated comparison so that a result that is not a number also becomes 0.
    if (!(percent >= 0.0f)) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    float snapped = percent;
    // A step of zero or less turns the rounding off, which also avoids dividing by zero. The
    // rounding can overshoot: 100 percent at 3.5 gives 29 steps, or 101.5.
    if (mChangeRate > 0.0f) snapped = std::floor(percent / mChangeRate + 0.5f) * mChangeRate;
    // A grid point past either end stands for that end, so a pointer held in the end zone
    // changes the value (and calls back) once.
    if (snapped > 100.0f) snapped = 100.0f;
    if (snapped < 0.0f) snapped = 0.0f;
    if (snapped != mValue) SetValue(snapped, 1);
}

void GUISlider::SetLength(float length) {
    mEnd = mStart + length;
    if (mHorizontal)
        SetWidth(length);
    else
        SetHeight(length);
}

void GUISlider::SetHorizontal(int on) {
    if (on == mHorizontal) return;
    mHorizontal = on;
    if (mBarRSID != 0) {
        const float w = GetWidth();
        const float h = GetHeight();
        SetWidth(h);
        SetHeight(w);
    }
}

// Answers 2 when a press gave the slider focus or a button moved it, and 3 otherwise. The event
// that gives focus does not change the value; the pointer sets it from the next event on, while it
// is still pressed inside.
int GUISlider::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    int answer = 3;
    bool pressedInside = false, pressedOutside = false;
    bool stored = false;
    for (int i = 0; i < 4; ++i) {
        const bool inside = PointerInside(this, event->mPointerPos[i]);
        // Of the four pointers, the first one found inside supplies the position; later ones do
        // not overwrite it.
        if (inside && !stored) {
            mPointerX = event->mPointerPos[i].x;
            mPointerY = event->mPointerPos[i].y;
            stored = true;
        }
        if (event->mPointerState[i] != 0) {
            if (inside)
                pressedInside = true;
            else
                pressedOutside = true;
        }
    }
    if (!mHighlighted) {
        if (pressedInside) {
            Focus();
            answer = 2;
        }
    } else {
        // A press outside wins over one inside, so a second finger elsewhere takes the focus away.
        if (pressedOutside)
            SetHighlighted(0);
        else if (pressedInside)
            SetValueFromPointer();
        answer = 3;
    }

    // The buttons work without focus. On a vertical slider down increases the value, because
    // mStart is the top end.
    const uint32_t increaseBit = mHorizontal ? BUTTON_RIGHT : BUTTON_DOWN;
    const uint32_t decreaseBit = mHorizontal ? BUTTON_LEFT : BUTTON_UP;
    if (event->mButtonsPressed & increaseBit) {
        Increase();
        return 2;
    }
    if (event->mButtonsPressed & decreaseBit) {
        Decrease();
        return 2;
    }
    return answer;
}

int GUISlider::Update() {
    const float length = mEnd - mStart;
    const float m = mMarkerQuad.dstW;
    const float h = mMarkerQuad.dstH;
    if (mFitMarker)
        mMarkerPos = mStart + m * 0.5f + (length - m) * mValue / 100.0f;
    else
        mMarkerPos = mStart + mValue * length / 100.0f;
    if (mHorizontal) {
        const float side = mBarQuad.dstH;
        // Across the bar the marker is centred on it. The offsets use the size from the previous
        // placement, while the new size is the bar's thickness.
        BitmapQuad_SetDestination(&mMarkerQuad, mMarkerPos - m * 0.5f, mTop - h * 0.5f + side * 0.5f, side,
                                  side);
    } else {
        const float side = mBarQuad.dstW;
        BitmapQuad_SetDestination(&mMarkerQuad, mLeft - m * 0.5f + side * 0.5f, mMarkerPos - h * 0.5f, side,
                                  side);
    }
    if (mLabel) mLabel->Update();
    return 1;
}

int GUISlider::Render() {
    if (!mVisible) return 1;
    // An id of 0 means that there is nothing to draw and is no failure; an id whose bitmap is
    // absent or cannot be drawn ends the call with 0, before anything above it is drawn.
    if (mBarRSID != 0 && (!mBarQuad.bitmap || !GuiPlatform::DrawBitmapQuad(&mBarQuad))) return 0;
    if (mMarkerRSID != 0 && (!mMarkerQuad.bitmap || !GuiPlatform::DrawBitmapQuad(&mMarkerQuad))) return 0;
    if (mLabel) mLabel->Render();
    return 1;
}

int GUISlider::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUISlider>", prefix)) return 0;
    if (!GUIDump_WriteLayout(file, indent + 1, mName, mLeft, mTop, GetWidth(), GetHeight())) return 0;
    if (!WriteDumpLine(file, "%s\t<mHorizontal>%s</mHorizontal>", prefix, mHorizontal ? "TRUE" : "FALSE"))
        return 0;
    char name[512];
    if (!GUIDump_ResourceName(mBarRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mBarRSID>%s</mBarRSID>", prefix, name)) return 0;
    if (!GUIDump_ResourceName(mMarkerRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mMarkerRSID>%s</mMarkerRSID>", prefix, name)) return 0;
    return WriteDumpLine(file, "%s</GUISlider>", prefix);
}

// ---------------------------------------------------------------------------------------------
// GUISliderSpecification
// ---------------------------------------------------------------------------------------------

GUISliderSpecification::GUISliderSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mChangeCallback(), mLabel(nullptr), mLabelHandedOver(0) {}

GUISliderSpecification::~GUISliderSpecification() {
    // The label belongs to the specification until CreateControl gives it to a slider.
    if (!mLabelHandedOver) delete mLabel;
    mLabel = nullptr;
}

bool GUISliderSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    // An element without children is accepted here: the loop does not run and the answer is still
    // true.
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        const char* name = GUISpec_ElementName(child);
        if (name && std::strcmp(name, "mChangeCallback") == 0) {
            // Blanks and line breaks before the callback's name are skipped so that the name may
            // stand on its own line in the XML; trailing ones are kept and would spoil the match.
            const char* value = child->mText;
            while (*value == ' ' || *value == '\t' || *value == '\r' || *value == '\n') ++value;
            mChangeCallback = GUIManager::Instance()->FindPressCallback(value);
            if (!mChangeCallback.IsSet()) DebugPrintf("Button Change Callback: %s not registered", value);
        } else if (name && std::strcmp(name, "GUITextLabel") == 0) {
            GUITextLabel* label = GUITextLabel_CreateFromElement(child);
            // A label that could not be created leaves an earlier one in place.
            if (label) {
                delete mLabel; // a later label replaces an earlier one
                mLabel = label;
            }
        } else {
            GUISpec_ConvertValue(this, child);
        }
    }
    return true;
}

GUIControlBase* GUISliderSpecification::CreateControl(GUIControlBase* parent) {
    const RSID bar = GetInt("mBarRSID");
    const RSID marker = GetInt("mMarkerRSID");
    const int horizontal = GetInt("mHorizontal");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    float start = GetFloat("mStart");
    float end = GetFloat("mEnd");
    float screenPos = GetFloat("mScreenPos");
    const float changeRate = GetFloat("mChangeRate");
    const int fitMarker = GetBool("mFitMarker");

    // Two zeros mean that no ends were given, so they are taken from the rectangle: a horizontal
    // slider with x 40 and width 200 runs from 40 to 240, with y as its cross position.
    if (start == 0.0f && end == 0.0f) {
        if (horizontal && width != 0.0f) {
            start = x;
            end = x + width;
            screenPos = y;
        } else if (!horizontal && height != 0.0f) {
            start = y;
            end = y + height;
            screenPos = x;
        }
    }

    GUISlider* slider = new GUISlider(bar, marker, start, end, horizontal, screenPos, parent);
    if (!slider) return nullptr;
    // A full size replaces the thickness taken from the bar's image and also settles the length:
    // with mStart at 40, mEnd at 300 and a width of 200, a horizontal slider ends at 240.
    if (width != 0.0f && height != 0.0f) {
        slider->SetWidth(width);
        slider->SetHeight(height);
        slider->mEnd = slider->mStart + (horizontal ? width : height);
    }
    slider->SetFitMarker(fitMarker);
    // Zero counts as not given and keeps the constructor's step of 3.5.
    if (changeRate != 0.0f) slider->mChangeRate = changeRate;
    if (mChangeCallback.IsSet()) slider->SetChangeCallback(mChangeCallback);
    if (mLabel) {
        // The slider deletes the label from now on, so the pointer is cleared here and the flag
        // set; otherwise both destructors would delete it.
        slider->SetLabel(mLabel);
        mLabelHandedOver = 1;
        mLabel = nullptr;
    }
    ApplyBaseSettings(slider);
    return slider;
}
