/*
 * Implements a toggle made of a box image, a mark drawn over it and a text label to its right.
 * Both value constructors lay it out through Init, and the position and size setters then move
 * box, mark and label together and update the control's bounds. The two loaded flags record which
 * images this object loaded itself, and only those are unloaded. HandleInput flips mChecked, which
 * Render reads to decide on the mark. WriteXML writes the settings as an element, and the
 * specification at the end builds a check box from such settings.
 */
#include "gui/GUICheckBox.h"

#include "engine/CResourceManager.h"
#include "engine/Str.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

namespace {

// The fields are set again after the assignment, so they match the source whatever the assignment
// does with them.
void CopyCheckBoxPoly(CScreenPoly& to, const CScreenPoly& from) {
    to = from;
    for (int i = 0; i < 4; ++i) to.mFullSource[i] = from.mFullSource[i];
    to.mDrawWidth = from.mDrawWidth;
    to.mDrawHeight = from.mDrawHeight;
    to.mAngle = from.mAngle;
}

// Keeps mDrawWidth and the quad's width equal. The alignment is reapplied with its own values, and
// only after the new width is stored.
void SetPolyWidth(CScreenPoly& p, float w) {
    p.mDrawWidth = p.mQuad.dstW = w;
    p.SetAlignment(p.mAlignH, p.mAlignV);
}

void SetPolyHeight(CScreenPoly& p, float h) {
    p.mDrawHeight = p.mQuad.dstH = h;
    p.SetAlignment(p.mAlignH, p.mAlignV);
}

void PlacePoly(CScreenPoly& p, float x, float y) {
    p.mPosX = x;
    p.mPosY = y;
    p.SetAlignment(p.mAlignH, p.mAlignV);
}

} // namespace

GUICheckBox::GUICheckBox(float x, const char* text, int font, float y, RSID boxRSID, RSID checkRSID,
                         GUIControlBase* parent)
    : GUIControlBase(parent, kGUICheckBox), mBoxRSID(0), mCheckRSID(0), mChecked(0), mLabel(nullptr),
      mBoxLoaded(0), mCheckLoaded(0), mPointerHeld(0) {
    // Zero sizes make Init use the box image's own size. The RSIDs were zeroed beforehand because
    // Init compares against them, so a non-zero RSID counts as a change and gets loaded.
    Init(x, text, font, y, 0.0f, 0.0f, boxRSID, checkRSID);
}

GUICheckBox::GUICheckBox(float x, const char* text, int font, float y, float width, float height,
                         RSID boxRSID, RSID checkRSID, GUIControlBase* parent)
    : GUIControlBase(parent, kGUICheckBox), mBoxRSID(0), mCheckRSID(0), mChecked(0), mLabel(nullptr),
      mBoxLoaded(0), mCheckLoaded(0), mPointerHeld(0) {
    Init(x, text, font, y, width, height, boxRSID, checkRSID);
}

// The copy starts with both loaded flags at zero: it has loaded nothing itself, so its destructor
// unloads nothing on the original's behalf.
GUICheckBox::GUICheckBox(const GUICheckBox& o)
    : GUIControlBase(o), mBoxRSID(o.mBoxRSID), mCheckRSID(o.mCheckRSID), mChecked(o.mChecked),
      mLabel(nullptr), mBoxLoaded(0), mCheckLoaded(0), mPointerHeld(0) {
    CopyCheckBoxPoly(mBoxPoly, o.mBoxPoly);
    CopyCheckBoxPoly(mCheckPoly, o.mCheckPoly);
    if (o.mLabel) {
        mLabel = new GUITextLabel(*o.mLabel);
        // A label that had the original as its parent must point to the copy instead; a label with
        // another parent is left as its copy constructor made it.
        if (mLabel && o.mLabel->mParent == &o) mLabel->mParent = this;
    }
}

GUICheckBox::~GUICheckBox() {
    delete mLabel;
    mLabel = nullptr;
    CResourceManager* rm = CResourceManager::Instance();
    // An image that was already loaded when LoadResources ran has its flag at zero and is left
    // alone for its other users.
    if (mBoxLoaded && mBoxRSID != 0) rm->UnloadResource(mBoxRSID);
    if (mCheckLoaded && mCheckRSID != 0) rm->UnloadResource(mCheckRSID);
}

RSID GUICheckBox::GetRSID() {
    return mBoxRSID;
}

int GUICheckBox::GetFont() {
    return mLabel ? mLabel->GetFont() : 0;
}

const char* GUICheckBox::GetText() {
    return mLabel ? mLabel->GetText() : nullptr;
}

GUIControlBase* GUICheckBox::Clone() {
    return new GUICheckBox(*this);
}

int GUICheckBox::Init(float x, const char* text, int font, float y, float width, float height, RSID boxRSID,
                      RSID checkRSID) {
    CResourceManager* rm = CResourceManager::Instance();
    mChecked = 0;
    mAlignX = mAlignY = -1;
    mLeft = x;
    mTop = y;
    float bw = 0.0f, bh = 0.0f;
    if (boxRSID != mBoxRSID) {
        // The old image is released before mBoxRSID is overwritten, as its RSID is needed for the
        // unload.
        if (mBoxRSID != 0 && mBoxLoaded) rm->UnloadResource(mBoxRSID);
        mBoxRSID = boxRSID;
        mBoxLoaded = 0;
        // Loading comes before the poly is set up. Without an explicit size, the poly then
        // supplies the draw size that the rest of the layout uses.
        LoadResources();
        if (width != 0.0f && height != 0.0f) {
            mBoxPoly.InitSized(boxRSID, width, height, 0, 0, x, y);
            bw = width;
            bh = height;
        } else {
            mBoxPoly.Init(boxRSID, 0, 0, x, y);
            bw = mBoxPoly.mDrawWidth;
            bh = mBoxPoly.mDrawHeight;
        }
    }
    if (checkRSID != mCheckRSID) {
        if (mCheckRSID != 0 && mCheckLoaded) rm->UnloadResource(mCheckRSID);
        mCheckRSID = checkRSID;
        mCheckLoaded = 0;
        LoadResources();
        // The mark gets the box's size and position, so it covers the box exactly.
        mCheckPoly.InitSized(checkRSID, bw, bh, 0, 0, x, y);
    }
    if (!text) text = "";
    float lineHeight = 0.0f;
    // Font 0 means no font: the style is not touched and the line height stays 0.
    if (font != 0) {
        GuiPlatform::Font_SetStyle(font);
        lineHeight = float(GuiPlatform::Font_GetLineHeight());
    }
    // The label starts 1.25 box widths from the left, a gap of a quarter box. With x = 100 and bw
    // = 40, lx is 150. ly is the vertical middle of the box.
    const float lx = x + bw * 5.0f * 0.25f;
    const float ly = y + bh * 0.5f;
    if (mLabel) {
        mLabel->InitText(text, 0.0f, 0.0f, font, lx, ly);
        mLabel->mAlignY = -1; // InitText put the label's top at ly
    } else {
        mLabel = new GUITextLabel(text, font, this, lx, ly);
    }
    // Alignment 0 puts the label's middle on ly, the same centring that SetHeight works out by
    // hand.
    if (mLabel) mLabel->SetAlignY(0);
    mRight = lx + (mLabel ? mLabel->GetWidth() : 0.0f);
    // The taller of box and text line sets the bottom: a 40 high box beside a 50 high line ends at
    // y + 50.
    mBottom = y + (bh > lineHeight ? bh : lineHeight);
    return 1;
}

// Can be called repeatedly: an image that is already loaded is skipped and its flag stays as it
// was. A failed box load returns 0 before the mark is tried.
int GUICheckBox::LoadResources() {
    CResourceManager* rm = CResourceManager::Instance();
    char group[128];
    if (mBoxRSID != 0 && !rm->IsLoaded(mBoxRSID)) {
        StrPrintf(group, sizeof group, "CheckBox RSID:%d", int(mBoxRSID));
        if (!rm->LoadResource(mBoxRSID, group)) return 0;
        mBoxLoaded = 1;
    }
    if (mCheckRSID != 0 && !rm->IsLoaded(mCheckRSID)) {
        StrPrintf(group, sizeof group, "CheckBoxMark RSID:%d", int(mCheckRSID));
        if (!rm->LoadResource(mCheckRSID, group)) return 0;
        mCheckLoaded = 1;
    }
    return 1;
}

int GUICheckBox::SetRSID(RSID rsid) {
    CResourceManager* rm = CResourceManager::Instance();
    // A resource that is not an image is refused before anything changes.
    if (!rm->IsImageResource(rsid)) return 0;
    if (rsid == mBoxRSID) return 1;
    if (mBoxRSID != 0 && mBoxLoaded) rm->UnloadResource(mBoxRSID);
    mBoxRSID = rsid;
    mBoxLoaded = 0;
    LoadResources();
    // The new image takes over the old draw size, so the label and the bounds need no update.
    mBoxPoly.InitSized(rsid, mBoxPoly.mDrawWidth, mBoxPoly.mDrawHeight, 0, 0, mLeft, mTop);
    return 1;
}

void GUICheckBox::SetCheckRSID(RSID rsid) {
    if (rsid == mCheckRSID) return;
    CResourceManager* rm = CResourceManager::Instance();
    if (mCheckRSID != 0 && mCheckLoaded) rm->UnloadResource(mCheckRSID);
    mCheckRSID = rsid;
    mCheckLoaded = 0;
    LoadResources();
    mCheckPoly.InitSized(rsid, mBoxPoly.mDrawWidth, mBoxPoly.mDrawHeight, 0, 0, mLeft, mTop);
}

void GUICheckBox::SetX(float x) {
    // The shift is taken before mLeft changes. Moving from 100 to 130 shifts a label at 150 to
    // 180, so its gap to the box is kept.
    const float dx = x - mLeft;
    if (mLabel) mLabel->SetX(mLabel->mLeft + dx);
    mRight += dx;
    mLeft = x;
    PlacePoly(mBoxPoly, mLeft, mTop);
    PlacePoly(mCheckPoly, mLeft, mTop);
}

void GUICheckBox::SetY(float y) {
    const float dy = y - mTop;
    if (mLabel) mLabel->SetY(mLabel->mTop + dy);
    mBottom += dy;
    mTop = y;
    PlacePoly(mBoxPoly, mLeft, mTop);
    PlacePoly(mCheckPoly, mLeft, mTop);
}

void GUICheckBox::SetWidth(float width) {
    const float current = GetWidth();
    // A check box without width has nothing to scale: the box keeps its width.
    const float factor = current != 0.0f ? width / current : 1.0f;
    // Only the box and the mark are scaled. The label keeps its width and moves: when the box
    // grows from 40 to 80, the label's start goes from 50 to 100 right of mLeft.
    const float bw = mBoxPoly.mDrawWidth * factor;
    SetPolyWidth(mBoxPoly, bw);
    SetPolyWidth(mCheckPoly, bw);
    if (mLabel) {
        mLabel->SetX(mLeft + 1.25f * bw);
        mRight = mLeft + 1.25f * bw + mLabel->GetWidth();
    } else {
        mRight = mLeft + bw;
    }
}

void GUICheckBox::SetHeight(float height) {
    const float current = GetHeight();
    const float factor = current != 0.0f ? height / current : 1.0f;
    const float bh = mBoxPoly.mDrawHeight * factor;
    SetPolyHeight(mBoxPoly, bh);
    SetPolyHeight(mCheckPoly, bh);
    if (mLabel) {
        const float lh = mLabel->GetHeight();
        // Centres the label on the box: with bh = 60 and lh = 20 its top lies 20 below mTop. A
        // label taller than the box starts above mTop.
        mLabel->SetY(mTop + 0.5f * bh - 0.5f * lh);
        mBottom = mTop + (bh > lh ? bh : lh);
    } else {
        mBottom = mTop + bh;
    }
}

void GUICheckBox::SetFont(int font) {
    if (mLabel) mLabel->SetFont(font);
}

void GUICheckBox::SetText(const char* text) {
    if (mLabel) mLabel->SetText(text, 0);
}

int GUICheckBox::OnShow() {
    mVisible = 1;
    return 1;
}

void GUICheckBox::OnHide() {
    mVisible = 0;
}

// Returns 1 when hidden, 2 when the press toggled the box and 3 when the event was not used.
int GUICheckBox::HandleInput(SGUIEvent* event) {
    if (!mVisible) return 1;
    if (!event) return 3;
    const bool down = event->mPointerState[0] != 0;
    // A press is new when the event says so or the pointer was up at the last input; the frames
    // in which the pointer stays down do not toggle again.
    const bool newPress = event->mButtonsPressed != 0 || (down && !mPointerHeld);
    // Updated before the early return and for presses outside the box too, so a pointer held down
    // and dragged onto the box does not toggle it by itself.
    mPointerHeld = down ? 1 : 0;
    if (!newPress) return 3;
    const float bx = mBoxPoly.mPosX, by = mBoxPoly.mPosY;
    const float bw = mBoxPoly.mDrawWidth, bh = mBoxPoly.mDrawHeight;
    const CVector2& p = event->mPointerPos[0];
    // Only the box reacts, not the label. The comparisons are strict, so the edges do not count
    // and a box of zero size cannot be hit.
    if (bx < p.x && p.x < bx + bw && by < p.y && p.y < by + bh) {
        mChecked = mChecked == 0 ? 1 : 0;
        return 2;
    }
    return 3;
}

int GUICheckBox::Render() {
    if (!mVisible) return 1;
    // Draw reports failure with a non-zero value, which ends rendering with 0. The box goes first
    // so that the mark lies on top.
    if (mBoxRSID != 0 && mBoxPoly.Draw() != 0) return 0;
    if (mChecked) {
        if (mCheckRSID != 0) {
            if (mCheckPoly.Draw() != 0) return 0;
        } else if (mLabel) {
            // Without a mark image an "X" is printed in the label's font, centred in the box. With
            // mTop = 200, bh = 40 and lh = 24 the text's top is at 208.
            GuiPlatform::Font_SetStyle(mLabel->GetFont());
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignCentre);
            const float lh = float(GuiPlatform::Font_GetLineHeight());
            const float bw = mBoxPoly.mDrawWidth, bh = mBoxPoly.mDrawHeight;
            GuiPlatform::Font_Printf(int(mLeft + bw * 0.5f), int(mTop + bh * 0.5f - lh * 0.5f), "X");
        }
    }
    return mLabel ? mLabel->Render() : 1;
}

int GUICheckBox::WriteXML(FILE* file, int indent) {
    // The prefix buffer is sized for this maximum, so a deeper indent must be turned away before
    // MakeDumpPrefix fills it.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUICheckBox>", prefix)) return 0;

    // Positions and sizes in the reference layout, as a check box element gives them; the box is
    // written under the key the element reads it from.
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
    // On a landscape screen 960 wide the factor is 2, so a left edge of 100 is written as 200.00.
    // A screen size of zero gives factor 1 and avoids the division.
    const float fx = sw > 0 ? (landscape ? 1920.0f : 1080.0f) / float(sw) : 1.0f;
    const float fy = sh > 0 ? (landscape ? 1080.0f : 1920.0f) / float(sh) : 1.0f;
    if (!WriteDumpLine(file, "%s\t<mX>%.2f</mX>", prefix, GUIDump_Decimal(mLeft * fx, 2))) return 0;
    if (!WriteDumpLine(file, "%s\t<mY>%.2f</mY>", prefix, GUIDump_Decimal(mTop * fy, 2))) return 0;
    // The box's size is written, not the control's, because CreateControl passes mWidth and
    // mHeight on as the box size.
    if (!WriteDumpLine(file, "%s\t<mWidth>%.2f</mWidth>", prefix,
                       GUIDump_Decimal(mBoxPoly.mDrawWidth * fx, 2)))
        return 0;
    if (!WriteDumpLine(file, "%s\t<mHeight>%.2f</mHeight>", prefix,
                       GUIDump_Decimal(mBoxPoly.mDrawHeight * fy, 2)))
        return 0;

    char name[512];
    if (!GUIDump_ResourceName(mBoxRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mRSID>%s</mRSID>", prefix, name)) return 0;
    if (!GUIDump_ResourceName(mCheckRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mCheckRSID>%s</mCheckRSID>", prefix, name)) return 0;
    if (mLabel) {
        if (!GUIDump_FontName(mLabel->GetFont(), name, sizeof name)) return 0;
        if (!WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name)) return 0;
        // A text from a string array is written as its array id and index, not as the words shown;
        // a negative mTextIndex marks plain text.
        if (mTextIndex >= 0) {
            const char* arrayName = GUISpec_TextArrayName(int(mTextArrayId));
            if (!WriteDumpLine(file, "%s\t<mText arrayName=\"%s\">%d,%d</mText>", prefix,
                               arrayName ? arrayName : "", int(mTextArrayId), mTextIndex))
                return 0;
        } else if (!WriteDumpLine(file, "%s\t<mText>%s</mText>", prefix, mLabel->GetText())) {
            return 0;
        }
    }
    return WriteDumpLine(file, "%s</GUICheckBox>", prefix);
}

// ---------------------------------------------------------------------------------------------
// GUICheckBoxSpecification
// ---------------------------------------------------------------------------------------------

GUIControlBase* GUICheckBoxSpecification::CreateControl(GUIControlBase* parent) {
    const RSID box = GetInt("mRSID");
    const RSID check = GetInt("mCheckRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    // If either size is zero, Init takes the box image's own size.
    GUICheckBox* box_ = new GUICheckBox(x, mTextBuffer, font, y, width, height, box, check, parent);
    if (!box_) return nullptr;
    // Applied after construction, because Init sets the position, alignment and checked state
    // itself.
    ApplyBaseSettings(box_);
    return box_;
}
