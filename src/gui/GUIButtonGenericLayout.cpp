// The generic button as a small tree of controls: its label made from a text, the description,
// the graphics, attached buttons and attached labels, and the geometry that keeps the image quad
// and every child in step with the button's rectangle.

#include "gui/GUIButtonGeneric.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIGraphic.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <cstdarg>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Text and label
// ---------------------------------------------------------------------------------------------

void GUIButtonGeneric::MakeCentredLabel(const char* text, int font) {
    // The label gets the button's full size and is placed at its middle, so the rectangle must be
    // final. The text methods come here only while mLabel is null; the delete below serves any
    // other caller.
    const float w = mRight - mLeft, h = mBottom - mTop;
    GUITextLabel* label = new GUITextLabel(text, w, h, font, this, mLeft + w * 0.5f, mTop + h * 0.5f);
    if (!label) return;
    label->SetAlignX(0);
    label->SetAlignY(0);
    delete mLabel;
    mLabel = label;
}

void GUIButtonGeneric::SetText(const char* text) {
    // Null leaves the current text alone. An empty string is a real text here and makes a label if
    // there is none, unlike in SetTextAndFont.
    if (!text) return;
    if (mLabel)
        mLabel->SetText(text);
    else
        MakeCentredLabel(text, GuiPlatform::DefaultTextStyle());
}

void GUIButtonGeneric::SetTextAndFont(const char* text, int font) {
    if (!text) return;
    if (mLabel)
        mLabel->SetText(text, font);
    else if (text[0] != '\0')
        MakeCentredLabel(text, font);
}

void GUIButtonGeneric::SetTextf(const char* format, ...) {
    char buffer[GUITextLabel::kTextSize];
    va_list args;
    va_start(args, format);
    // A null format is treated as an empty text, and the buffer size passed along bounds what is
    // written.
    StrPrintfV(buffer, sizeof buffer, format ? format : "", args);
    va_end(args);
    if (mLabel)
        mLabel->SetText(buffer);
    else
        MakeCentredLabel(buffer, GuiPlatform::DefaultTextStyle());
}

int GUIButtonGeneric::GetFont() {
    return mLabel ? mLabel->GetFont() : 0;
}

const char* GUIButtonGeneric::GetText() {
    return mLabel ? mLabel->GetText() : nullptr;
}

void GUIButtonGeneric::SetFont(int font) {
    if (mLabel) mLabel->SetFont(font);
}

void GUIButtonGeneric::SetSelectedFont(int font) {
    if (mLabel) mLabel->SetSelectedFont(font);
}

int GUIButtonGeneric::SetDescription(const char* text) {
    // The length is tested before the old text is cleared, so a refusal keeps it. 255 characters
    // fit with the terminator, 256 do not. Null clears the description and counts as success.
    if (text && std::strlen(text) >= size_t(kDescriptionSize)) {
        DebugPrintf("text length >= MAX_BTN_DESCRIPT_LENGTH");
        return 0;
    }
    mDescription[0] = '\0';
    if (text) std::strcpy(mDescription, text);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------

int GUIButtonGeneric::AddGraphic(GUIGraphic* graphic) {
    // On 0 the button has not taken the graphic, so the caller still has to delete it. A null
    // graphic is accepted and uses up a slot, for which GetGraphic then answers null.
    if (mNumGraphics >= kMaxGraphics) {
        DebugPrintf("mNumGraphics >= MAX_BUTTON_GRAPHICS");
        return 0;
    }
    mGraphics[mNumGraphics++] = graphic;
    if (graphic) graphic->SetParent(this);
    return 1;
}

GUIGraphic* GUIButtonGeneric::GetGraphic(int index) {
    if (index < 0 || index >= mNumGraphics || index >= kMaxGraphics) return nullptr;
    return mGraphics[index];
}

int GUIButtonGeneric::AddAttachedButton(GUIButtonGeneric* button) {
    // The count is tested before it is used as an index; swapping the two conditions would read
    // past the end of a full list.
    if (!button || mNumAttachedButtons >= kMaxAttachedButtons || mAttachedButtons[mNumAttachedButtons])
        return 0;
    mAttachedButtons[mNumAttachedButtons++] = button;
    button->SetParent(this);
    return 1;
}

int GUIButtonGeneric::AddAttachedLabel(GUITextLabel* label) {
    if (!label) return 0;
    if (mNumAttachedLabels >= kMaxAttachedLabels) {
        DebugPrintf("mNumAttachedLabels >= MAX_ATTACHED_BUTTON_LABELS");
        return 0;
    }
    mAttachedLabels[mNumAttachedLabels++] = label;
    label->SetParent(this);
    return 1;
}

void GUIButtonGeneric::SetHighlighted(int on) {
    mHighlighted = on;
    if (mLabel) mLabel->SetHighlighted(on);
    for (GUIGraphic* g : mGraphics)
        if (g) g->SetHighlighted(on);
    for (GUIButtonGeneric* b : mAttachedButtons)
        if (b) b->SetHighlighted(on);
    for (GUITextLabel* l : mAttachedLabels)
        if (l) l->SetHighlighted(on);
}

GUIControlBase* GUIButtonGeneric::FindControl(int type, const char* name) {
    // The order settles which control wins when several match: the button itself, its slider, the
    // main label, then attached labels. Types other than label and button are looked up among the
    // graphics.
    if (GUIControlBase::FindControl(type, name)) return this;
    if (mSlider && mSlider->FindControl(type, name)) return mSlider;
    if (type == kGUITextLabel) {
        if (mLabel && mLabel->FindControl(type, name)) return mLabel;
        for (GUITextLabel* l : mAttachedLabels)
            if (l && l->FindControl(type, name)) return l;
        return nullptr;
    }
    if (type == kGUIButton) {
        for (GUIButtonGeneric* b : mAttachedButtons)
            if (b && b->FindControl(type, name)) return b;
        return nullptr;
    }
    for (GUIGraphic* g : mGraphics)
        if (g && g->FindControl(type, name)) return g;
    return nullptr;
}

float GUIButtonGeneric::GetWidth() {
    // Without an image the visible extent is the rectangle joined with the label. A rectangle from
    // 100 to 200 and a label from 80 to 230 give 150; with an image the answer would be 100.
    if (mLabel && mRSID == 0) {
        const float l = mLabel->mLeft < mLeft ? mLabel->mLeft : mLeft;
        const float r = mLabel->mRight > mRight ? mLabel->mRight : mRight;
        return r - l;
    }
    return mRight - mLeft;
}

float GUIButtonGeneric::GetHeight() {
    if (mLabel && mRSID == 0) {
        const float t = mLabel->mTop < mTop ? mLabel->mTop : mTop;
        const float b = mLabel->mBottom > mBottom ? mLabel->mBottom : mBottom;
        return b - t;
    }
    return mBottom - mTop;
}

// ---------------------------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------------------------

namespace {

template <class Fn> void ForEachChild(GUIButtonGeneric* b, Fn fn) {
    if (b->mLabel) fn(static_cast<GUIControlBase*>(b->mLabel));
    for (GUIGraphic* g : b->mGraphics)
        if (g) fn(static_cast<GUIControlBase*>(g));
    for (GUIButtonGeneric* a : b->mAttachedButtons)
        if (a) fn(static_cast<GUIControlBase*>(a));
    for (GUITextLabel* l : b->mAttachedLabels)
        if (l) fn(static_cast<GUIControlBase*>(l));
}

} // namespace

void GUIButtonGeneric::SetX(float x) {
    // The shift is taken before mLeft changes. With left 100, right 300 and x = 150 it is 50, so
    // the right edge becomes 350 and a child at 110 goes to 160.
    const float dx = x - mLeft;
    mLeft = x;
    mRight += dx;
    if (mParent) mOffsetX = x - mParent->mLeft;
    RemakeQuad();
    // The children move last: an attached button works out mOffsetX from this button's mLeft, so
    // with the new edge in place its offset stays the same (110 - 100 before, 160 - 150 after).
    ForEachChild(this, [dx](GUIControlBase* c) { c->SetX(c->mLeft + dx); });
}

void GUIButtonGeneric::SetY(float y) {
    const float dy = y - mTop;
    mTop = y;
    mBottom += dy;
    if (mParent) mOffsetY = y - mParent->mTop;
    RemakeQuad();
    ForEachChild(this, [dy](GUIControlBase* c) { c->SetY(c->mTop + dy); });
}

void GUIButtonGeneric::SetRectEx(const GUIRect& rect, int moveChildren) {
    const float dx = rect.left - mLeft;
    const float dy = rect.top - mTop;
    mLeft = rect.left;
    mRight = rect.right;
    mTop = rect.top;
    mBottom = rect.bottom;
    if (mParent) {
        mOffsetX = mLeft - mParent->mLeft;
        mOffsetY = mTop - mParent->mTop;
    }
    // Without moveChildren only the rectangle and the offsets change; the image quad and the
    // children stay where they were.
    if (!moveChildren) return;
    RemakeQuad();
    ForEachChild(this, [dx, dy](GUIControlBase* c) {
        GUIRect r{};
        c->GUIControlBase::GetRect(&r);
        // Children follow the shift of the top left corner and keep their size, even when the
        // button itself is resized.
        c->SetRect(GUIRect{r.left + dx, r.right + dx, r.top + dy, r.bottom + dy});
    });
}

void GUIButtonGeneric::SetRect(const GUIRect& rect) {
    SetRectEx(rect, 1);
}

void GUIButtonGeneric::MoveTo(const CVector2& point) {
    const float dx = point.x - mLeft;
    const float dy = point.y - mTop;
    mLeft += dx;
    mRight += dx;
    mTop += dy;
    mBottom += dy;
    // The overlay quad moves along with the main one, so a hover image stays on top of its button.
    for (CScreenPoly* p : {&mGraphicPoly, &mHoverPoly}) {
        p->mPosX = point.x;
        p->mPosY = point.y;
        p->mQuad.dstX = point.x;
        p->mQuad.dstY = point.y;
    }
    ForEachChild(this, [dx, dy](GUIControlBase* c) {
        CVector2 at{};
        c->GetPosition(&at);
        c->SetPosition(CVector2{at.x + dx, at.y + dy});
    });
}

void GUIButtonGeneric::MoveCentreTo(const CVector2& point) {
    // A centre x of 320 and a width of 200 give a left edge of 220. For a button without an image,
    // a wider label counts in that width.
    MoveTo(CVector2{point.x - GetWidth() * 0.5f, point.y - GetHeight() * 0.5f});
}

// ---------------------------------------------------------------------------------------------
// Resizing
// ---------------------------------------------------------------------------------------------

void GUIButtonGeneric::SetWidth(float width) {
    // Measured before the edge moves. Children grow by the same amount, not in proportion: going
    // from 200 to 260 takes a label of 180 to 240. The left edge stays fixed.
    const float dw = width - GetWidth();
    mRight = mLeft + width;
    RemakeQuad();
    if (mLabel) mLabel->SetWidth(mLabel->GetWidth() + dw);
    for (GUIGraphic* g : mGraphics)
        if (g) g->SetWidth(g->GetWidth() + dw);
}

void GUIButtonGeneric::SetHeight(float height) {
    const float dh = height - GetHeight();
    mBottom = mTop + height;
    RemakeQuad();
    if (mLabel) mLabel->SetHeight(mLabel->GetHeight() + dh);
    for (GUIGraphic* g : mGraphics)
        if (g) g->SetHeight(g->GetHeight() + dh);
}

void GUIButtonGeneric::SetSize(const CVector2& size) {
    mRight = mLeft + size.x;
    mBottom = mTop + size.y;
    if (mRSID != 0) {
        CScreenPoly& p = mGraphicPoly;
        // With an image present GetWidth is just the rectangle's width, so the quad matches the
        // edges set above.
        p.mDrawWidth = p.mQuad.dstW = GetWidth();
        p.SetAlignment(p.mAlignH, p.mAlignV);
        p.mDrawHeight = p.mQuad.dstH = GetHeight();
        p.SetAlignment(p.mAlignH, p.mAlignV);
    }
    if (mLabel) mLabel->SetRect(GUIRect{mLeft, mRight, mTop, mBottom});
}

void GUIButtonGeneric::SetScale(float scale) {
    GUIButtonBase::SetScale(scale);
    if (mHoverOverlayMode != 0) {
        CScreenPoly& p = mHoverPoly;
        // Scales from the source size, not the current one, so repeated calls do not add up: a
        // source width of 64 at scale 2 is 128 each time.
        p.mDrawWidth = p.mQuad.dstW = p.mFullSource[2] * scale;
        p.mDrawHeight = p.mQuad.dstH = p.mFullSource[3] * scale;
        p.SetAlignment(p.mAlignH, p.mAlignV);
    }
}

// ---------------------------------------------------------------------------------------------
// Alignment
// ---------------------------------------------------------------------------------------------

void GUIButtonGeneric::SetAlignX(int align) {
    if (align < -1 || align > 1 || align == mAlignX) return;
    if (mAlignX >= -1 && mAlignX <= 1) {
        const float w = GetWidth();
        // Moves the rectangle so that its anchor point stays put. With left 100 and width 200,
        // going from -1 to 0 gives 100 + 0 - 100 = 0: the old left edge at 100 is now the centre.
        // mAlignX must keep the old value until this is done.
        SetX(mLeft + w * 0.5f * float(mAlignX + 1) - w * 0.5f * float(align + 1));
    }
    mAlignX = align;
    mAnchorX = align + 1;
    RemakeQuad();
    if (mLabel) mLabel->SetRect(GUIRect{mLeft, mRight, mTop, mBottom});
}

void GUIButtonGeneric::SetAlignY(int align) {
    if (align < -1 || align > 1 || align == mAlignY) return;
    // An old alignment outside -1 to 1 names no anchor to hold, so the rectangle stays. Otherwise
    // top 50 and height 40, going from 1 to -1, give 50 + 40 - 0 = 90: the old bottom edge becomes
    // the top.
    if (mAlignY >= -1 && mAlignY <= 1) {
        const float h = GetHeight();
        SetY(mTop + h * 0.5f * float(mAlignY + 1) - h * 0.5f * float(align + 1));
    }
    mAlignY = align;
    mAnchorY = align + 1;
    RemakeQuad();
    if (mLabel) mLabel->SetRect(GUIRect{mLeft, mRight, mTop, mBottom});
}
