/*
 * Turns an XML element describing a scroll list into a live list control. Reading comes first:
 * LoadValueFromElement sorts the child elements into list items, the scroll callback, plain values
 * and other controls. CreateControl then fetches the plain values by name, picks the list class
 * from the element's name and passes the items and controls on. mControlsHandedOver records that
 * step and decides whether the destructor still deletes the items.
 */
#include "gui/GUIScrollListSpec.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIControllerSelectList.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUILeftRightScrollTriple.h"
#include "gui/GUILeftRightSwipe.h"
#include "gui/GUIManager.h"
#include "gui/GUISelectableList.h"

#include <cstring>

namespace {

const char* const kListNames[] = {"GUILeftRightScroll", "GUISelectableList", "GUILeftRightScrollTriple",
                                  "GUIControllerSelectList", "GUILeftRightSwipe"};

// The word as a prefix of the name, after leading blanks.
bool StartsWithWord(const char* name, const char* word) {
    while (*name == ' ' || *name == '\t') ++name;
    // Only the prefix is compared, so a child named mListExtra would be taken for mList as well.
    return std::strncmp(name, word, std::strlen(word)) == 0;
}

} // namespace

// The match is exact, unlike StartsWithWord: a name with a leading blank is not a list name.
bool GUIScrollListSpec_IsListName(const char* name) {
    if (!name) return false;
    for (const char* n : kListNames)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

GUIScrollListSpec::GUIScrollListSpec(const char* fileName, RSID rsid) : GUIControlSpecification() {
    // mName must be set here because CreateControl picks the list class by it. mSourceElement
    // points into this object's own parser, so it must not be used after the specification is
    // gone.
    if (ParseDocument(fileName, rsid)) {
        mName = mParser.mRoot.mName;
        mSourceElement = &mParser.mRoot;
        LoadValueFromElement(&mParser.mRoot);
    }
}

GUIScrollListSpec::GUIScrollListSpec(const XmlElement* element) : GUIControlSpecification(element) {}

GUIScrollListSpec::~GUIScrollListSpec() {
    // Until CreateControl has run, nobody else answers for the items. Afterwards the list works
    // with these same pointers, and deleting them here would leave it with dangling ones.
    if (!mControlsHandedOver)
        for (GUIControlBase* c : mListItems) delete c;
    mListItems.clear();
}

bool GUIScrollListSpec::LoadValueFromElement(const XmlElement* element) {
    if (!element || !mParser.mLoaded || !GUIScrollListSpec_IsListName(element->mName) ||
        element->mChildCount <= 0 || !element->mChildren)
        return false;
    for (int i = 0; i < element->mChildCount; ++i) {
        const XmlElement* child = &element->mChildren[i];
        const bool leaf = child->mChildCount <= 0 || !child->mChildren;
        if (StartsWithWord(child->mName, "mList")) {
            // An mList without children ends in this branch too and adds nothing, instead of being
            // read as a plain value further down.
            for (int k = 0; !leaf && k < child->mChildCount; ++k)
                CreateListItemByName(&child->mChildren[k], &mListItems);
        } else if (StartsWithWord(child->mName, "mScrollCallback")) {
            mScrollCallback = GUIManager::Instance()->FindScrollCallback(child->mText);
            // An unknown name is only logged. The callback stays unset, and CreateControl then
            // leaves the list's own callback as it is.
            if (!mScrollCallback.IsSet())
                DebugPrintf("Scroll List Callback: %s not registered", child->mText);
        } else if (leaf) {
            GUISpec_ConvertValue(this, child);
        } else if (!CreateControlByName(child)) {
            // Reached only when CreateControlByName did not take the element, so containers are
            // tried last.
            CreateContainerByName(child);
        }
    }
    return true;
}

GUIControlBase* GUIScrollListSpec::CreateControl(GUIControlBase* parent) {
    // The key has the same spelling that GUISelectableList::WriteXML writes. Changing it in one
    // place alone would lose the background of a dumped list.
    const RSID background = GetInt("mBackroundRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int wrap = GetBool("mWrapControls");
    const int centerX = GetBool("mCenterListX");
    const int centerY = GetBool("mCenterListY");
    const float moveRate = GetFloat("mMoveRate");
    const int freeform = GetBool("mFreeform");
    const int ignoreHighlight = GetBool("mIgnoreHighlight");

    const char* name = mName.c_str();
    GUILeftRightScroll* list = nullptr;
    GUILeftRightScrollTriple* triple = nullptr;
    if (std::strcmp(name, "GUILeftRightScroll") == 0) {
        list = new GUILeftRightScroll();
    } else if (std::strcmp(name, "GUISelectableList") == 0) {
        GUISelectableList* s = new GUISelectableList();
        if (s) {
            s->mUseScreenClipping = GetBool("mUseScreenClipping");
            s->mIncrementalScrolling = GetBool("mIncrementalScrolling");
            s->mClipRect[0] = s->mLeft;
            s->mClipRect[1] = s->mTop;
            s->mClipRect[2] = s->mRight;
            s->mClipRect[3] = s->mBottom;
        }
        list = s;
    } else if (std::strcmp(name, "GUILeftRightScrollTriple") == 0) {
        triple = new GUILeftRightScrollTriple();
        list = triple;
    } else if (std::strcmp(name, "GUIControllerSelectList") == 0) {
        GUIControllerSelectList* c = new GUIControllerSelectList();
        if (c) {
            c->mTextHltOffsetX = GetFloat("mTextHltOffsetX");
            c->mTextHltOffsetY = GetFloat("mTextHltOffsetY");
            const RSID highlight = GetInt("mTextHltGraphicRSID");
            if (highlight != 0) c->SetHighlightGraphic(highlight);
            c->mTextHltOnTop = GetBool("mTextHltOnTop");
            c->mVerticleButtonSeperation = GetInt("mVerticleButtonSeperation");
            c->LayoutItems();
        }
        list = c;
    } else if (std::strcmp(name, "GUILeftRightSwipe") == 0) {
        list = new GUILeftRightSwipe();
    }
    // Nothing has been handed over yet, so the items stay with the specification and its
    // destructor deletes them.
    if (!list) return nullptr;

    // LayoutItems reads mCenterListX, so the flags are stored before the setup call that passes in
    // the items.
    list->mCenterListX = centerX;
    list->mCenterListY = centerY;
    // Null entries do not count: a triple list given five entries, two of them null, counts 3 and
    // takes the plain SetupList path.
    size_t itemCount = 0;
    for (GUIControlBase* item : mListItems)
        if (item) ++itemCount;
    if (triple && itemCount >= 4) {
        // A triple list fills its three slots, or its moves would have nothing to slide.
        triple->SetupTriple(x, y, width, height, mListItems, background);
        triple->mFreeform = freeform;
        triple->mIgnoreHighlight = ignoreHighlight;
    } else {
        list->SetupList(x, y, width, height, mListItems, freeform, ignoreHighlight, background);
    }
    if (parent) list->SetParent(parent);
    if (mScrollCallback.IsSet()) list->mScrollCallback = mScrollCallback;
    for (GUIControlBase* c : mCreatedControls) {
        if (!c) continue;
        c->SetParent(list);
        list->AddChild(c);
    }
    // Zero stands for "not given" here and for the move rate, so the list keeps the value its
    // constructor chose.
    if (wrap != 0) list->mWrapControls = wrap;
    if (moveRate != 0.0f) list->mMoveRate = moveRate;
    ApplyBaseSettings(list);
    mControlsHandedOver = 1;
    return list;
}
