/*
 * Shows a box with the chosen text and a button that slides a panel of labels open and shut below
 * it. Setup builds these parts as children; the button's callback reaches Toggle, which only
 * changes the state, and each Update then moves mShownHeight one step and decides which labels
 * show. HandleInput turns a press on a shown label into mSelectedItem, from which Render draws the
 * text in the box. mOpenState and mShownHeight tie these together, so code that changes one must
 * keep the other in step. The specification class at the end reads the item texts from XML and
 * creates such a list from them.
 */
#include "gui/GUIDropDownList.h"

#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIRadioButtonList.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>

namespace {

// The line height is that of the current style, so asking for it leaves this font set as the
// current one.
int LineHeightOf(int font) {
    GuiPlatform::Font_SetStyle(font);
    return GuiPlatform::Font_GetLineHeight();
}

// The index of a child in a container's list, -1 when it is none.
int ChildIndex(const GUIContainer& c, const GUIControlBase* control) {
    for (size_t i = 0; i < c.mChildren.size(); ++i)
        if (c.mChildren[i] == control) return int(i);
    return -1;
}

} // namespace

GUIDropDownList::GUIDropDownList(float x, float y, int32_t boxGroup, float width, float height, int itemCount,
                                 int font, float labelInset, const char* const* items, GUIControlBase* parent)
    : GUIContainer(parent, kGUIDropDownList), mBoxGroupRSID(0), mBoxGraphic(nullptr), mListPanel(nullptr),
      mDropButton(nullptr), mScrollBar(nullptr), mItemLabels{}, mNumItems(0), mSelectedItem(-1),
      mOpenState(kClosed), mOpenHeight(0.0f), mShownHeight(0.0f) {
    Setup(x, y, boxGroup, width, height, itemCount, font, labelInset, items);
}

GUIDropDownList::GUIDropDownList(const GUIDropDownList& other)
    : GUIContainer(other), mBoxGroupRSID(other.mBoxGroupRSID), mBoxGraphic(nullptr), mListPanel(nullptr),
      mDropButton(nullptr), mScrollBar(nullptr), mItemLabels{}, mNumItems(other.mNumItems),
      mSelectedItem(other.mSelectedItem), mOpenState(other.mOpenState), mOpenHeight(other.mOpenHeight),
      mShownHeight(other.mShownHeight) {
    // The copy's parts are the copies of the source's, at the same places among the children.
    auto map = [&](GUIControlBase* part) -> GUIControlBase* {
        // Matching by place is only valid when both child lists have the same length; otherwise
        // every part of the copy stays null, which the other methods test for.
        const int i = ChildIndex(other, part);
        return i >= 0 && size_t(i) < mChildren.size() && mChildren.size() == other.mChildren.size()
                   ? mChildren[size_t(i)]
                   : nullptr;
    };
    mBoxGraphic = static_cast<GUIGraphic*>(map(other.mBoxGraphic));
    mListPanel = static_cast<GUIGraphic*>(map(other.mListPanel));
    mDropButton = static_cast<GUIButtonGeneric*>(map(other.mDropButton));
    mScrollBar = static_cast<GUISlider*>(map(other.mScrollBar));
    for (int i = 0; i < kMaxItems; ++i)
        mItemLabels[i] = static_cast<GUITextLabel*>(map(other.mItemLabels[i]));
    // The callback carries a list pointer, so the copy's button needs its own; one bound to the
    // source would open the source's panel.
    if (mDropButton) mDropButton->SetPressCallback(GUICallback(this, &GUIDropDownList::ToggleCallback));
}

GUIDropDownList::~GUIDropDownList() = default;

GUIControlBase* GUIDropDownList::Clone() {
    return new GUIDropDownList(*this);
}

// The group goes into the upper 16 bits and the entry into the lower ones: group 3, entry 2 gives
// 0x00030002. The unsigned cast keeps the shift well defined for large groups.
RSID GUIDropDownList::Picture(int entry) const {
    return RSID((uint32_t(mBoxGroupRSID) << 16) + uint32_t(entry));
}

int GUIDropDownList::Setup(float x, float y, int32_t boxGroup, float width, float height, int itemCount,
                           int font, float labelInset, const char* const* items) {
    // The labels live in an array of 30: a larger count is cut to it.
    if (itemCount < 0) itemCount = 0;
    if (itemCount > kMaxItems) itemCount = kMaxItems;
    // The control's own rectangle covers the closed box only; the open panel hangs below it.
    mLeft = x;
    mTop = y;
    mRight = x + width;
    mBottom = y + height;
    mBoxGroupRSID = boxGroup;
    const int lh = LineHeightOf(font);
    for (int i = 0; i < itemCount; ++i) {
        // A given array must hold at least itemCount pointers; a null array gives every label a
        // null text.
        const char* text = items ? items[i] : nullptr;
        // Labels are stacked under the box, one line apart. With y 100, height 30, inset 4 and a
        // line height of 20, label 2 lies at 100 + 30 + 4 + 40 = 174. They start hidden because
        // the list starts closed.
        GUITextLabel* label =
            new GUITextLabel(text, font, this, x + labelInset, y + height + labelInset + float(i * lh));
        mItemLabels[i] = label;
        if (!label) continue;
        AddChild(label);
        label->SetVisible(0);
    }
    mNumItems = itemCount;
    mBoxGraphic = new GUIGraphic(Picture(0), width, height, this, x, y);
    AddChild(mBoxGraphic);
    // The button takes the right sixth of the box: for a width of 240 it starts at x + 200 and is
    // 40 wide.
    mDropButton =
        new GUIButtonGeneric(x + width * 5.0f / 6.0f, y, width / 6.0f, height, Picture(1), -1, "", 0, this);
    if (mDropButton) {
        AddChild(mDropButton);
        mDropButton->SetPressCallback(GUICallback(this, &GUIDropDownList::ToggleCallback));
    }
    // The open panel is five box heights tall, so a box of 30 opens to 150.
    mOpenHeight = height * 5.0f;
    mListPanel = new GUIGraphic(Picture(2), width, 1.0f, this, x, y + height);
    if (mListPanel) {
        AddChild(mListPanel);
        mListPanel->SetVisible(0);
    }
    // The bar exists only when the lines are taller than the open panel: with lines of 20 and a
    // panel of 150, ten items (200) need it and seven (140) do not. Update takes a null bar to
    // mean that no scrolling is needed.
    if (float(itemCount * lh) > mOpenHeight) {
        // Each end stays half the bar's width away from the panel's edge: at a width of 240 the
        // bar is 40 wide and inset by 20 at both ends.
        mScrollBar =
            new GUISlider(Picture(3), Picture(4), y + height + width / 12.0f,
                          y + height + mOpenHeight - width / 12.0f, 0, x + width * 5.0f / 6.0f, this);
        if (mScrollBar) {
            AddChild(mScrollBar);
            mScrollBar->SetWidth(width / 6.0f);
            mScrollBar->SetVisible(0);
            mScrollBar->SetValue(0.0f, 1);
            // This is the height of box, inset and lines together, divided by the number of items:
            // (30 + 4 + 200) / 10 = 23.4.
            mScrollBar->mChangeRate = (height + labelInset + float(itemCount * lh)) / float(itemCount);
        }
    }
    mSelectedItem = -1;
    mOpenState = kClosed;
    mShownHeight = 0.0f;
    return 1;
}

void GUIDropDownList::ToggleCallback(void* list) {
    if (list) static_cast<GUIDropDownList*>(list)->Toggle();
}

void GUIDropDownList::Toggle() {
    // A press during the movement reverses it without touching mShownHeight, so the panel turns
    // back from where it is: stopped at 60 of 150, it shrinks from 60.
    switch (mOpenState) {
    case kClosed:
        mShownHeight = 0.0f;
        if (mListPanel) {
            // The height is reset before the panel is shown, so no earlier height flashes up.
            mListPanel->SetHeight(0.0f);
            mListPanel->SetVisible(1);
        }
        if (mScrollBar) {
            mScrollBar->SetVisible(1);
            mScrollBar->SetLength(0.0f);
        }
        mOpenState = kOpening;
        break;
    case kOpening:
        mOpenState = kClosing;
        break;
    case kClosing:
        mOpenState = kOpening;
        break;
    default:
        // This is the fully open state. The height is set to the full value again, so that closing
        // starts from the current mOpenHeight.
        mShownHeight = mOpenHeight;
        if (mListPanel) mListPanel->SetHeight(mOpenHeight);
        mOpenState = kClosing;
        break;
    }
}

RSID GUIDropDownList::GetRSID() {
    return RSID(mBoxGroupRSID);
}

int GUIDropDownList::GetFont() {
    return mNumItems > 0 && mItemLabels[0] ? mItemLabels[0]->GetFont() : 0;
}

void GUIDropDownList::SetFont(int font) {
    for (int i = 0; i < mNumItems; ++i)
        if (mItemLabels[i]) mItemLabels[i]->SetFont(font);
}

int GUIDropDownList::SetRSID(RSID rsid) {
    // Either a bare group id or a full picture id can be given; for the latter the upper half is
    // the key to look up.
    const uint32_t high = uint32_t(rsid) >> 16;
    const RSID key = high != 0 ? RSID(high) : rsid;
    ResourceRecord* record = nullptr;
    // All checks come before the first change, so a refused resource leaves the old pictures in
    // place.
    if (!LookupResource(key, &record) || !record || record->type != 19 || !record->data) return 0;
    if (*static_cast<const uint32_t*>(record->data) != 5) return 0;
    mBoxGroupRSID = rsid;
    if (mBoxGraphic) mBoxGraphic->SetRSID(Picture(0));
    if (mDropButton) mDropButton->SetRSID(Picture(1));
    if (mListPanel) mListPanel->SetRSID(Picture(2));
    if (mScrollBar) {
        mScrollBar->SetRSID(Picture(3));
        mScrollBar->SetMarker(Picture(4));
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

void GUIDropDownList::SetX(float x) {
    // The parts move by whole units while the list's own edges take the exact value: from 10 to
    // 12.7 the edges move 2.7 and the parts 2.
    const float d = float(int(x - mLeft));
    // The right edge must move first, since the distance is taken from the old mLeft.
    mRight += x - mLeft;
    mLeft = x;
    if (mParent) mOffsetX = x - mParent->mLeft;
    GUIControlBase* parts[] = {mBoxGraphic, mListPanel, mDropButton, mScrollBar};
    for (GUIControlBase* p : parts)
        if (p) p->SetX(p->mLeft + d);
    for (int i = 0; i < mNumItems; ++i)
        if (mItemLabels[i]) mItemLabels[i]->SetX(mItemLabels[i]->mLeft + d);
}

void GUIDropDownList::SetY(float y) {
    // Parts are shifted from where they are rather than laid out again, so labels that Update has
    // scrolled keep their places relative to the panel.
    const float d = float(int(y - mTop));
    mBottom += y - mTop;
    mTop = y;
    if (mParent) mOffsetY = y - mParent->mTop;
    GUIControlBase* parts[] = {mBoxGraphic, mListPanel, mDropButton, mScrollBar};
    for (GUIControlBase* p : parts)
        if (p) p->SetY(p->mTop + d);
    for (int i = 0; i < mNumItems; ++i)
        if (mItemLabels[i]) mItemLabels[i]->SetY(mItemLabels[i]->mTop + d);
}

void GUIDropDownList::SetWidth(float width) {
    // The same five sixths as in Setup, so that button and bar stay at the right end of the new
    // width.
    const float bx = mLeft + width * 5.0f / 6.0f;
    mRight = mLeft + width;
    if (mBoxGraphic) mBoxGraphic->SetWidth(width);
    if (mListPanel) mListPanel->SetWidth(width);
    GUIControlBase* right[] = {mDropButton, mScrollBar};
    for (GUIControlBase* p : right) {
        if (!p) continue;
        p->SetX(bx);
        p->SetWidth(width / 6.0f);
    }
    for (int i = 0; i < mNumItems; ++i)
        if (mItemLabels[i]) mItemLabels[i]->SetWidth(width);
}

void GUIDropDownList::SetHeight(float height) {
    mOpenHeight = height * 5.0f;
    mBottom = mTop + height;
    if (mBoxGraphic) mBoxGraphic->SetHeight(height);
    if (mListPanel) mListPanel->SetY(mBottom);
    if (mDropButton) mDropButton->SetHeight(height);
    if (mScrollBar) mScrollBar->SetY(mBottom + GetWidth() / 12.0f);
    // Going back to opening lets Update settle on the new height. A box grown from 30 to 40 has
    // its panel slide on from 150 to 200; one cut to 20 has it clamped to 100 at the next Update.
    if (mOpenState == kOpen) mOpenState = kOpening;
}

// ---------------------------------------------------------------------------------------------
// Update, drawing, input
// ---------------------------------------------------------------------------------------------

int GUIDropDownList::Update() {
    // A thirtieth of the full height per call makes the movement last about thirty updates
    // whatever the size; it depends on calls, not on time.
    const float step = mOpenHeight / 30.0f;
    UpdateChildren();
    if (mOpenState == kOpening) {
        mShownHeight += step;
        if (mShownHeight >= mOpenHeight) {
            mShownHeight = mOpenHeight;
            mOpenState = kOpen;
        }
        if (mListPanel) mListPanel->SetHeight(mShownHeight);
        // The bar's width stands for the two half-width gaps at its ends: at 150 shown and a width
        // of 40 the bar is 110 long.
        if (mScrollBar) mScrollBar->SetLength(mShownHeight - mScrollBar->GetWidth());
    } else if (mOpenState == kClosing) {
        mShownHeight -= step;
        if (mShownHeight <= 0.0f) {
            mShownHeight = 0.0f;
            mOpenState = kClosed;
            if (mListPanel) mListPanel->SetVisible(0);
            if (mScrollBar) mScrollBar->SetVisible(0);
        }
        if (mListPanel) mListPanel->SetHeight(mShownHeight);
        if (mScrollBar) mScrollBar->SetLength(mShownHeight - mScrollBar->GetWidth());
    }
    // With the panel hidden there is nothing to arrange, so the labels are left alone.
    if (!mListPanel || !mListPanel->mVisible) return 1;
    if (mScrollBar) {
        const float p = mScrollBar->mValue;
        const int lh = mItemLabels[0] ? LineHeightOf(mItemLabels[0]->GetFont()) : 0;
        int y = int(mListPanel->mTop);
        // The bar's value is a percentage of the part that does not fit. Ten lines of 20 in a
        // panel of 150 leave 50 over, so a value of 50 makes the first visible offset 25.
        const int first = int(float(mNumItems * lh - int(mShownHeight)) * (p / 100.0f));
        for (int i = 0; i < mNumItems; ++i) {
            GUITextLabel* label = mItemLabels[i];
            if (!label) continue;
            const int top = i * lh;
            // Only whole lines show. At offset 25 with 150 shown, label 1 (20 to 40) is cut at the
            // top and label 8 (160 to 180) at the bottom, which leaves labels 2 to 7.
            if (float(top) < float(first) || float(top + lh) > float(first) + mShownHeight) {
                label->SetVisible(0);
            } else {
                label->SetVisible(1);
                // Shown labels are packed from the panel's top; y advances only for them, so a
                // hidden first line leaves no gap.
                label->SetY(float(y));
                y += lh;
            }
        }
    } else if (mOpenState != kOpen) {
        // Without a bar the labels keep their places and appear as the panel's edge passes them:
        // under a panel top of 130, a label whose bottom is at 154 is still hidden at a shown
        // height of 20 and visible at 25.
        const float panelBottom = float(int(mListPanel->mTop)) + mShownHeight;
        for (int i = 0; i < mNumItems; ++i)
            if (mItemLabels[i]) mItemLabels[i]->SetVisible(panelBottom > mItemLabels[i]->mBottom ? 1 : 0);
    }
    return 1;
}

int GUIDropDownList::Render() {
    // Kept so that each rectangle below can put the alpha back, and the children are drawn with
    // the caller's value.
    const int previousAlpha = GuiPlatform::DrawAlpha();
    if (mSelectedItem >= 0) {
        // A chosen index without a label fails before anything is drawn; -1 means no choice and
        // skips this block.
        if (mSelectedItem >= mNumItems || !mItemLabels[mSelectedItem]) return 0;
        GUITextLabel* label = mItemLabels[mSelectedItem];
        GuiPlatform::Font_SetStyle(label->GetFont());
        GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
        const int lh = GuiPlatform::Font_GetLineHeight();
        const int boxHeight = mBoxGraphic ? int(mBoxGraphic->GetHeight()) : 0;
        const char* text = label->GetText();
        GuiPlatform::Font_Printf(int(label->mLeft), int(mTop) + boxHeight / 2 - lh / 2, "%s",
                                 text ? text : "");
        if (label->mVisible) {
            GuiPlatform::SetDrawAlpha(128);
            GuiPlatform::SetFillColour(0, 255, 255);
            GuiPlatform::DrawScreenRect(label->mLeft, label->mTop, label->GetWidth(), label->GetHeight());
            GuiPlatform::SetDrawAlpha(uint8_t(previousAlpha));
        }
    }
    for (int i = 0; i < mNumItems; ++i) {
        GUITextLabel* label = mItemLabels[i];
        // The chosen item is skipped because it has a mark of its own above.
        if (!label || !label->mPointerOver || i == mSelectedItem) continue;
        GuiPlatform::SetDrawAlpha(128);
        GuiPlatform::SetFillColour(0, 255, 0);
        GuiPlatform::DrawScreenRect(label->mLeft, label->mTop, label->GetWidth(), label->GetHeight());
        GuiPlatform::SetDrawAlpha(uint8_t(previousAlpha));
    }
    RenderChildren();
    return 1;
}

int GUIDropDownList::HandleInput(SGUIEvent* event) {
    // The children go first, so the labels' pointer states already reflect this event when they
    // are read below. Choosing an item does not close the panel; that takes another Toggle.
    const int r = GUIContainer::HandleInput(event);
    if (r == 0) return 0;
    // Only a label shown in the open panel can be chosen: a press where a hidden label lies
    // under a closed list selects nothing.
    if (mOpenState != kClosed)
        for (int i = 0; i < mNumItems; ++i)
            if (mItemLabels[i] && mItemLabels[i]->mVisible && mItemLabels[i]->mPointerDown) mSelectedItem = i;
    return 3;
}

void GUIDropDownList::SetSelection(GUIControlBase* control) {
    // The old highlight is cleared whatever is passed. A null or a control that is not one of the
    // labels leaves nothing selected but keeps mSelectedItem, and so the text in the box;
    // ClearSelection resets that too.
    mHasSelection = 0;
    if (mSelected) {
        mSelected->SetHighlighted(0);
        mSelected = nullptr;
    }
    for (int i = 0; control && i < mNumItems; ++i) {
        if (mItemLabels[i] != control) continue;
        mSelectedItem = i;
        mHasSelection = 1;
        mSelected = control;
        control->SetHighlighted(1);
        return;
    }
}

void GUIDropDownList::ClearSelection() {
    mSelectedItem = -1;
    mHasSelection = 0;
    if (mSelected) mSelected->SetHighlighted(0);
    mSelected = nullptr;
}

int GUIDropDownList::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIDropDownList>", prefix)) return 0;
    if (!GUIControlBase::WriteXML(file, indent + 1)) return 0;
    char name[256];
    if (!GUIDump_ResourceName(RSID(mBoxGroupRSID), name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mBoxGroupRSID>%s</mBoxGroupRSID>", prefix, name)) return 0;
    if (mNumItems > 0 && mItemLabels[0]) {
        // The inset in reference units, less the centring offset of the base dump's mX.
        uint16_t sw = 0, sh = 0;
        GuiPlatform::ScreenSize(&sw, &sh);
        const int W = sw;
        const int cx = GuiPlatform::ScreenIsLandscape() ? (W - 1920) / 2 : (W - 1080) / 2;
        // A screen width of zero is replaced by one to keep the division defined.
        const float inset = (mItemLabels[0]->mLeft - mLeft) * 1920.0f / float(W > 0 ? W : 1) - float(cx);
        if (!WriteDumpLine(file, "%s\t<mLabelInset>%.2f</mLabelInset>", prefix, GUIDump_Decimal(inset, 2)))
            return 0;
        if (!GUIDump_FontName(mItemLabels[0]->GetFont(), name, sizeof name)) return 0;
        if (!WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name)) return 0;
    }
    if (!WriteDumpLine(file, "%s\t<mNumItems>%d</mNumItems>", prefix, mNumItems)) return 0;
    if (mNumItems != 0) {
        if (!WriteDumpLine(file, "%s\t<mItemList>", prefix)) return 0;
        for (int i = 0; i < mNumItems; ++i) {
            GUITextLabel* label = mItemLabels[i];
            if (!label) continue;
            int ok;
            // A label taken from a text array is written as array and index instead of its present
            // text, so the dump keeps the reference.
            if (label->mTextIndex >= 0) {
                const char* arrayName = GUISpec_TextArrayName(int(label->mTextArrayId));
                ok = WriteDumpLine(file, "%s\t\t<label arrayName=\"%s\">%d,%d</label>", prefix,
                                   arrayName ? arrayName : "", int(label->mTextArrayId), label->mTextIndex);
            } else {
                const char* text = label->GetText();
                ok = WriteDumpLine(file, "%s\t\t<label>%s</label>", prefix, text ? text : "");
            }
            if (!ok) return 0;
        }
        if (!WriteDumpLine(file, "%s\t</mItemList>", prefix)) return 0;
    }
    return WriteDumpLine(file, "%s</GUIDropDownList>", prefix);
}

// ---------------------------------------------------------------------------------------------
// GUIDropDownListSpecification
// ---------------------------------------------------------------------------------------------

GUIDropDownListSpecification::GUIDropDownListSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mItems{} {}

GUIDropDownListSpecification::~GUIDropDownListSpecification() {
    // CreateControl only passes these texts on, so they remain this object's to free.
    for (char*& item : mItems) {
        if (item) ObjectHeap_Delete(item);
        item = nullptr;
    }
}

bool GUIDropDownListSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        if (std::strcmp(child->mName, "mItemList") == 0) {
            const int items = child->mChildren ? child->mChildCount : 0;
            int stored = 0;
            // A stated count that disagrees with the elements found makes the whole item list be
            // skipped: 4 stated and 5 present stores nothing. A missing or zero count accepts any
            // number.
            if (ReadInt("mNumItems", &stored) && stored != 0 && stored != items) continue;
            // Storing starts at the first free slot, so a second item list is appended to the
            // first. Elements without a text use no slot, which keeps the filled ones together.
            int n = 0;
            while (n < GUIDropDownList::kMaxItems && mItems[n]) ++n;
            for (int k = 0; k < items && n < GUIDropDownList::kMaxItems; ++k)
                if (char* text = GUIList_ReadItemText(&child->mChildren[k])) mItems[n++] = text;
        } else if (GUIList_ElementTextEmpty(child)) {
            return true;
        } else {
            GUISpec_ConvertValue(this, child);
        }
    }
    return true;
}

GUIControlBase* GUIDropDownListSpecification::CreateControl(GUIControlBase* parent) {
    const int group = GetInt("mBoxGroupRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    const float inset = GetFloat("mLabelInset");
    // The count comes from the XML value, not from the texts stored. Slots without a text reach
    // their labels as null, and Setup cuts the count to the same limit up to which the slots are
    // filled.
    const int count = GetInt("mNumItems");
    GUIDropDownList* list =
        new GUIDropDownList(x, y, group, width, height, count, font, inset, mItems, parent);
    if (!list) return nullptr;
    ApplyBaseSettings(list);
    return list;
}
