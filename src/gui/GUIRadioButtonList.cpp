/*
 * Lays out a titled group of check boxes in rows and columns and keeps at most one of them
 * selected. The specification collects the item texts from XML and passes them to the list, whose
 * Setup makes a box for each. The boxes are children of the list, but the title is held apart, so
 * moving, drawing, copying and deleting must handle it separately. Size changes scale the boxes
 * and then place them again.
 */
#include "gui/GUIRadioButtonList.h"

#include "engine/CResourceManager.h"
#include "engine/LocalisedStrings.h"
#include "engine/MemManager.h"
#include "engine/Str.h"
#include "gui/GUICheckBox.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// Item texts of the list elements
// ---------------------------------------------------------------------------------------------

bool GUIList_ElementTextEmpty(const XmlElement* element) {
    const char* p = element->mText;
    while (*p == '\n' || *p == ' ' || *p == '\r' || *p == '\t') ++p;
    return *p == '\0';
}

// With attributes the text is a reference: "12,5" asks for array 12, index 5. Only the presence of
// an attribute counts; its value is not read here. A malformed or unknown reference yields an
// empty copy and not null, so the item keeps its place. The copy must be freed with
// ObjectHeap_Delete.
char* GUIList_ReadItemText(const XmlElement* element) {
    const char* text = element->mText;
    if (element->mAttributeCount > 0) {
        // "array,index" of the localised texts; anything else is an empty text.
        text = "";
        const char* cursor = element->mText;
        int array = 0, index = 0;
        if (ParseReadInt(&cursor, &array)) {
            while (*cursor == ' ') ++cursor;
            if (*cursor == ',') {
                ++cursor;
                if (ParseReadInt(&cursor, &index)) {
                    const char* entry = GetStringArray(array, index);
                    if (entry) text = entry;
                }
            }
        }
    }
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(ObjectHeap_New(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// GUIRadioButtonList
// ---------------------------------------------------------------------------------------------

GUIRadioButtonList::GUIRadioButtonList(float x, float y, const char* text, const char* const* items, int font,
                                       RSID boxRSID, RSID checkRSID, GUIControlBase* parent)
    : GUIContainer(parent, kGUIRadioButtonList), mTitleLabel(nullptr) {
    Setup(x, y, text, items, font, boxRSID, checkRSID);
}

GUIRadioButtonList::GUIRadioButtonList(const GUIRadioButtonList& other)
    : GUIContainer(other), mTitleLabel(nullptr) {
    // The title is not among the children, so it needs its own copy, with this list and not the
    // source as its parent.
    if (other.mTitleLabel) {
        mTitleLabel = new GUITextLabel(*other.mTitleLabel);
        if (mTitleLabel) mTitleLabel->mParent = this;
    }
}

GUIRadioButtonList::~GUIRadioButtonList() {
    delete mTitleLabel;
    mTitleLabel = nullptr;
}

int GUIRadioButtonList::Setup(float x, float y, const char* text, const char* const* items, int font,
                              RSID boxRSID, RSID checkRSID) {
    mAlignX = mAlignY = -1;
    mLeft = x;
    mTop = y;
    if (text && text[0] != '\0') mTitleLabel = new GUITextLabel(text, font, this, x, y);
    int lineHeight = 0;
    if (font != 0) {
        GuiPlatform::Font_SetStyle(font);
        lineHeight = GuiPlatform::Font_GetLineHeight();
    }
    // A line height of 30 gives a row of 40, so with y at 100 the first box stands at 140, with or
    // without a title. Font 0 gives 0, and the first box then starts at y itself.
    float row = float(lineHeight) * 4.0f / 3.0f;
    const float firstY = y + row;
    float cx = x, cy = firstY, cw = 0.0f;
    uint16_t screenW = 0, screenH = 0;
    GuiPlatform::ScreenSize(&screenW, &screenH);
    for (int i = 0; items && i < kMaxItems && items[i]; ++i) {
        GUICheckBox* box = new GUICheckBox(cx, items[i], font, cy, boxRSID, checkRSID, this);
        if (!box) break;
        AddChild(box);
        if (box->GetWidth() > cw) cw = box->GetWidth();
        // Only the first box can enlarge the row. If it is 48 high, a row of 40 becomes 48 and the
        // second box goes from 180 to 188; firstY keeps its value.
        if (i == 0 && box->GetHeight() > row) row = box->GetHeight();
        cy += row;
        // A new column opens when the next box's top would lie below the screen, and only if there
        // is a next item, so that no empty column counts towards the list's extent. It is set off
        // by the widest box of the column just filled.
        if (cy > float(screenH) && i + 1 < kMaxItems && items[i + 1]) {
            cx += cw;
            cy = firstY;
            cw = 0.0f;
        }
    }
    mRight = cx + cw;
    // Several columns make the list reach down to the screen's bottom; with one, cy already stands
    // a row below the last box's top.
    mBottom = cx != x ? float(screenH) : cy;
    if (mParent) {
        mOffsetX = mLeft - mParent->mLeft;
        mOffsetY = mTop - mParent->mTop;
    }
    return 1;
}

RSID GUIRadioButtonList::GetRSID() {
    return mChildren.empty() ? 0 : mChildren[0]->GetRSID();
}

int GUIRadioButtonList::GetFont() {
    return mTitleLabel ? mTitleLabel->GetFont() : 0;
}

const char* GUIRadioButtonList::GetText() {
    return mTitleLabel ? mTitleLabel->GetText() : nullptr;
}

void GUIRadioButtonList::SetText(const char* text) {
    if (mTitleLabel) mTitleLabel->SetText(text);
}

GUIControlBase* GUIRadioButtonList::Clone() {
    return new GUIRadioButtonList(*this);
}

int GUIRadioButtonList::SetRSID(RSID rsid) {
    if (!CResourceManager::Instance()->IsImageResource(rsid)) return 0;
    for (GUIControlBase* box : mChildren) box->SetRSID(rsid);
    return 1;
}

void GUIRadioButtonList::SetCheckRSID(RSID rsid) {
    for (GUIControlBase* box : mChildren)
        if (box->mType == kGUICheckBox) static_cast<GUICheckBox*>(box)->SetCheckRSID(rsid);
}

void GUIRadioButtonList::SetFont(int font) {
    if (mTitleLabel) mTitleLabel->SetFont(font);
    for (GUIControlBase* box : mChildren) box->SetFont(font);
    // Setting the present height scales by 1; the point is the Relayout at its end, as a new font
    // may change the size of the title or the boxes.
    SetHeight(GetHeight());
}

// The first box's height sets the step for all: 40 gives 50. With mTop 100 and a title 30 high the
// tops are 130, 180 and so on; once the next would pass mBottom, a new column starts at 130. The
// list's own edges are not changed, so callers must set them first.
void GUIRadioButtonList::Relayout() {
    if (mChildren.empty()) return;
    const float titleHeight = mTitleLabel ? mTitleLabel->GetHeight() : 0.0f;
    const float step = mChildren[0]->GetHeight() * 5.0f * 0.25f;
    float cx = mLeft, cy = mTop + titleHeight, cw = 0.0f;
    for (GUIControlBase* box : mChildren) {
        box->SetX(cx);
        box->SetY(cy);
        if (box->GetWidth() > cw) cw = box->GetWidth();
        cy += step;
        if (cy > mBottom) {
            cy = mTop + titleHeight;
            cx += cw;
            cw = 0.0f;
        }
    }
}

void GUIRadioButtonList::SetWidth(float width) {
    const float current = GetWidth();
    // All boxes share one ratio: going from 200 to 300, a box 80 wide becomes 120. A current width
    // of zero has no ratio, so 1 avoids the division.
    const float f = current != 0.0f ? width / current : 1.0f;
    mRight = mLeft + width;
    for (GUIControlBase* box : mChildren) box->SetWidth(box->GetWidth() * f);
    Relayout();
}

void GUIRadioButtonList::SetHeight(float height) {
    const float current = GetHeight();
    const float f = current != 0.0f ? height / current : 1.0f;
    mBottom = mTop + height;
    for (GUIControlBase* box : mChildren) {
        const float h = box->GetHeight();
        float nh = h * f;
        // If scaling leaves the height as it was, the box still changes by one unit in the wanted
        // direction: 0 with a factor of 2 becomes 1. A factor of exactly 1 adds nothing.
        if (nh == h) {
            if (f > 1.0f) nh = h + 1.0f;
            if (f < 1.0f) nh = h - 1.0f;
        }
        box->SetHeight(nh);
    }
    Relayout();
}

void GUIRadioButtonList::SetX(float x) {
    // Must be taken before mLeft changes. Boxes move by whole units, the list's edges by the full
    // distance: for a move of 10.7 the boxes shift by 10. SetY works alike.
    const float d = float(int(x - mLeft));
    mRight += x - mLeft;
    mLeft = x;
    if (mParent) mOffsetX = x - mParent->mLeft;
    if (mTitleLabel) mTitleLabel->SetX(x);
    for (GUIControlBase* box : mChildren) box->SetX(box->mLeft + d);
}

void GUIRadioButtonList::SetY(float y) {
    const float d = float(int(y - mTop));
    mBottom += y - mTop;
    mTop = y;
    if (mParent) mOffsetY = y - mParent->mTop;
    if (mTitleLabel) mTitleLabel->SetY(y);
    for (GUIControlBase* box : mChildren) box->SetY(box->mTop + d);
}

// Null, or a control that is not a check box of this list, leaves nothing selected, since
// mHasSelection is raised only on a match. The old selection loses its highlight first, so
// choosing the same box again still ends with it highlighted.
void GUIRadioButtonList::SetSelection(GUIControlBase* control) {
    mHasSelection = 0;
    if (mSelected) {
        mSelected->SetHighlighted(0);
        mSelected = nullptr;
    }
    for (GUIControlBase* child : mChildren) {
        if (child->mType != kGUICheckBox) continue;
        GUICheckBox* box = static_cast<GUICheckBox*>(child);
        if (control && child == control) {
            mSelected = child;
            child->SetHighlighted(1);
            box->mChecked = 1;
            mHasSelection = 1;
        } else {
            box->mChecked = 0;
        }
    }
}

void GUIRadioButtonList::ClearSelection() {
    if (mSelected) mSelected->SetHighlighted(0);
    mSelected = nullptr;
    mHasSelection = 0;
    for (GUIControlBase* child : mChildren)
        if (child->mType == kGUICheckBox) static_cast<GUICheckBox*>(child)->mChecked = 0;
}

// A 2 from a box means it becomes the selection, and the boxes after it do not see the event. A 0
// also stops the round but leaves the selection alone. Otherwise the last box's result is
// returned, or 3 for an empty list.
int GUIRadioButtonList::HandleInput(SGUIEvent* event) {
    int r = 3;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        GUIControlBase* box = mChildren[i];
        r = box->HandleInput(event);
        if (r == 2) {
            SetSelection(box);
            return 2;
        }
        if (r == 0) return 0;
    }
    return r;
}

int GUIRadioButtonList::Render() {
    if (mTitleLabel) mTitleLabel->Render();
    return RenderChildren();
}

int GUIRadioButtonList::WriteXML(FILE* file, int indent) {
    if (mChildren.empty() || indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIRadioButtonList>", prefix)) return 0;
    if (!GUIControlBase::WriteXML(file, indent + 1)) return 0;
    // The first box stands for all in the dump, as the list keeps no image ids of its own. A 0
    // from here on leaves the lines already written in the file.
    GUICheckBox* first =
        mChildren[0]->mType == kGUICheckBox ? static_cast<GUICheckBox*>(mChildren[0]) : nullptr;
    char name[256];
    if (!first || !GUIDump_ResourceName(first->mBoxRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mBoxRSID>%s</mBoxRSID>", prefix, name)) return 0;
    if (!GUIDump_ResourceName(first->mCheckRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mCheckRSID>%s</mCheckRSID>", prefix, name)) return 0;
    if (!mTitleLabel || !GUIDump_FontName(mTitleLabel->GetFont(), name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mFont>%s</mFont>", prefix, name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mItemList>", prefix)) return 0;
    for (GUIControlBase* box : mChildren) {
        int ok;
        // An index of 0 or more marks a localised text. It is written with an attribute because
        // that is how GUIList_ReadItemText tells a reference from plain text.
        if (box->mTextIndex >= 0) {
            const char* arrayName = GUISpec_TextArrayName(int(box->mTextArrayId));
            ok = WriteDumpLine(file, "%s\t\t<label arrayName=\"%s\">%d,%d</label>", prefix,
                               arrayName ? arrayName : "", int(box->mTextArrayId), box->mTextIndex);
        } else {
            const char* text = box->GetText();
            ok = WriteDumpLine(file, "%s\t\t<label>%s</label>", prefix, text ? text : "");
        }
        if (!ok) return 0;
    }
    if (!WriteDumpLine(file, "%s\t</mItemList>", prefix)) return 0;
    return WriteDumpLine(file, "%s</GUIRadioButtonList>", prefix);
}

// ---------------------------------------------------------------------------------------------
// GUIRadioButtonListSpecification
// ---------------------------------------------------------------------------------------------

GUIRadioButtonListSpecification::GUIRadioButtonListSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mItems{} {}

GUIRadioButtonListSpecification::~GUIRadioButtonListSpecification() {
    for (char*& item : mItems) {
        if (item) ObjectHeap_Delete(item);
        item = nullptr;
    }
}

bool GUIRadioButtonListSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        if (std::strcmp(child->mName, "mItemList") == 0) {
            // Starts at the first free entry, so a second mItemList adds to the first. Stopping at
            // 30 keeps the last of the 31 entries null as the end mark: with 28 texts present, 2
            // of 5 new ones are taken. A failed copy uses up no entry, since a null gap would end
            // the list early.
            int n = 0;
            while (n < GUIRadioButtonList::kMaxItems && mItems[n]) ++n;
            const int items = child->mChildren ? child->mChildCount : 0;
            for (int k = 0; k < items && n < GUIRadioButtonList::kMaxItems; ++k)
                if (char* text = GUIList_ReadItemText(&child->mChildren[k])) mItems[n++] = text;
        } else if (GUIList_ElementTextEmpty(child)) {
            // An empty value ends the reading, so later elements are not converted. mItemList is
            // tested before this because its content lies in its children and its own text may be
            // blank.
            return false;
        } else {
            GUISpec_ConvertValue(this, child);
        }
    }
    return true;
}

GUIControlBase* GUIRadioButtonListSpecification::CreateControl(GUIControlBase* parent) {
    const RSID box = GetInt("mBoxRSID");
    const RSID check = GetInt("mCheckRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    GUIRadioButtonList* list = new GUIRadioButtonList(x, y, mTextBuffer, mItems, font, box, check, parent);
    if (!list) return nullptr;
    // Both sizes must be given for either to count; otherwise the list keeps the extent that Setup
    // worked out.
    if (width != 0.0f && height != 0.0f) {
        list->SetWidth(width);
        list->SetHeight(height);
    }
    ApplyBaseSettings(list);
    return list;
}
