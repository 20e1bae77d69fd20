/*
 * Turns a button's XML element into a live GUIButtonGeneric in two stages. The loading stage walks
 * the child elements, builds child controls on the spot, looks callbacks up by name and keeps the
 * other settings as keyed values. CreateControl then reads those values back, picks a constructor
 * and passes settings, callbacks and children to the new button. Between the stages the
 * specification owns the children, and its destructor deletes those that were not handed over.
 * Nested buttons run through the same two stages by way of BuildChild.
 */
#include "gui/GUIButtonSpecification.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIGraphicSpecification.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"

#include <cstring>

namespace {

// The result points into the given text, so it is valid only as long as that text. Only the front
// is trimmed; blanks at the end stay.
const char* SkipLeadingBlanks(const char* text) {
    while (*text == '\n' || *text == ' ' || *text == '\r' || *text == '\t') ++text;
    return text;
}

// A whole text that is a decimal integer (blanks around it allowed).
bool ReadWholeInt(const char* text, int* out) {
    // ParseReadInt advances the cursor past the number, so a second pointer is used and what
    // remains after it can be examined.
    const char* cursor = text;
    if (!ParseReadInt(&cursor, out)) return false;
    while (ParseIsBlank(*cursor)) ++cursor;
    // "12 " passes, while "12abc" fails because "a" is left over. On such a failure the number may
    // already have been written to out.
    return *cursor == '\0';
}

// Clamps the stored count to 0..MAX_NUM_ATTRIBUTES: -1 gives 0, and one above the maximum gives
// the maximum.
int AttributeCount(const XmlElement* e) {
    const int n = e->mAttributeCount;
    return n < 0 ? 0 : n > MAX_NUM_ATTRIBUTES ? MAX_NUM_ATTRIBUTES : n;
}

// A control made from a child element through a temporary *Specification object of the given class.
template <class Spec> GUIControlBase* BuildChild(const XmlElement* element) {
    Spec* spec = new Spec(element);
    if (!spec) return nullptr;
    // Load has to come before CreateControl, which reads the values that loading stored.
    spec->Load();
    // The control is made without a parent; the caller attaches it later and must cope with a null
    // result.
    GUIControlBase* control = spec->CreateControl(nullptr);
    // For a button this also deletes the children the specification still holds. Those handed over
    // have had their pointers cleared and survive.
    delete spec;
    return control;
}

} // namespace

// Every child pointer has to start out null: the destructor deletes all slots, and loading treats
// a non-null slot as occupied.
GUIButtonSpecification::GUIButtonSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mLabel(nullptr), mSlider(nullptr), mGraphics{},
      mNumGraphics(0), mAttachedButtons{}, mNumAttachedButtons(0), mNumAttachedLabels(0), mAttachedLabels{},
      mHandedOver(0), mAlignXGiven(0), mAlignYGiven(0), mDescription{} {}

GUIButtonSpecification::~GUIButtonSpecification() {
    // Children not handed over belong to the *Specification object; a handed-over one is no longer held.
    delete mLabel;
    delete mSlider;
    // The arrays are walked in full instead of up to their counts, since deleting a null slot does
    // nothing.
    for (GUIGraphic*& g : mGraphics) delete g;
    for (GUIButtonGeneric*& b : mAttachedButtons) delete b;
    for (GUITextLabel*& l : mAttachedLabels) delete l;
}

// Returns false only when the parser has not loaded or there is no element. A child that cannot be
// used is skipped, mostly with a log line, and the loop goes on, so true does not mean that every
// setting was accepted.
bool GUIButtonSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    GUIManager* manager = GUIManager::Instance();
    // A null child array counts as empty, whatever mChildCount says.
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        const char* key = GUISpec_ElementName(child);
        if (!key) {
            GUISpec_ConvertValue(this, child);
            continue;
        }
        const char* value = SkipLeadingBlanks(child->mText);

        if (std::strcmp(key, "GUITextLabel") == 0) {
            // With four labels A to D, A becomes mLabel, B and C are attached, and D is logged and
            // never built. If A fails to build, mLabel stays null and B takes its place.
            if (!mLabel) {
                mLabel = GUITextLabel_CreateFromElement(child);
            } else if (mNumAttachedLabels >= kMaxAttachedLabels) {
                DebugPrintf("mNumAttachedLabels >= MAX_ATTACHED_BUTTON_LABELS");
            } else if (GUITextLabel* label = GUITextLabel_CreateFromElement(child)) {
                mAttachedLabels[mNumAttachedLabels++] = label;
            }
        } else if (std::strcmp(key, "GUISlider") == 0) {
            // The new slider is built before the old one is deleted, so an element that yields no
            // slider leaves the earlier one in place.
            if (GUIControlBase* slider = BuildChild<GUISliderSpecification>(child)) {
                delete mSlider; // the last slider wins
                mSlider = static_cast<GUISlider*>(slider);
            }
        } else if (std::strcmp(key, "GUIGraphic") == 0) {
            // The limit is tested before the slot is looked at, because at four graphics the index
            // would lie past the array. The count grows only after a successful build, which keeps
            // the slots free of gaps.
            if (mNumGraphics >= kMaxGraphics) {
                DebugPrintf("mNumGraphics >= MAX_BUTTON_GRAPHICS");
            } else if (mGraphics[mNumGraphics]) {
                DebugPrintf("GUIButtonSpecification::mGraphics[mNumGraphics] already exists");
            } else if (GUIControlBase* graphic = BuildChild<GUIGraphicSpecification>(child)) {
                mGraphics[mNumGraphics++] = static_cast<GUIGraphic*>(graphic);
            }
        } else if (std::strcmp(key, "GUIButtonGeneric") == 0) {
            // The limit holds for each nesting level separately, as a nested button is read by a
            // specification of its own.
            if (mNumAttachedButtons >= kMaxAttachedButtons) {
                DebugPrintf("mNumAttachedButtons >= MAX_ATTACHED_BUTTONS");
            } else if (mAttachedButtons[mNumAttachedButtons]) {
                DebugPrintf("GUIButtonSpecification::mAttachedButtons[mNumAttachedButtons] already exists");
            } else if (GUIButtonGeneric* button = GUIButtonSpecification_CreateFromElement(child)) {
                mAttachedButtons[mNumAttachedButtons++] = button;
            }
        } else if (std::strcmp(key, "mAlignX") == 0) {
            // Records that the element was present. Without it CreateControl passes 0 for the X
            // alignment and, for Y, does not call SetAlignY at all.
            mAlignXGiven = 1;
            GUISpec_ConvertValue(this, child);
        } else if (std::strcmp(key, "mAlignY") == 0) {
            mAlignYGiven = 1;
            GUISpec_ConvertValue(this, child);
        } else if (std::strcmp(key, "mHotspotAlign") == 0) {
            char word[2 * XML_STRING_SIZE];
            // Upper-casing needs a writable copy, as the element is const. The length is capped at
            // XML_STRING_SIZE - 1, which leaves room for the terminator.
            size_t n = std::strlen(value);
            if (n > sizeof word / 2 - 1) n = sizeof word / 2 - 1;
            std::memcpy(word, value, n);
            word[n] = '\0';
            StrToUpper(word);
            static const struct {
                const char* word;
                int value;
            } kWords[] = {
                {"UPPER_LEFT", 1}, {"UPPER_RIGHT", 2}, {"LOWER_LEFT", 3}, {"LOWER_RIGHT", 4}, {"CENTER", 5}};
            // Only the table word's length is compared, so trailing blanks do no harm: "center "
            // becomes "CENTER " and gives 5. A word that matches no entry stores 0.
            int align = 0;
            for (const auto& w : kWords)
                if (std::strncmp(word, w.word, std::strlen(w.word)) == 0) {
                    align = w.value;
                    break;
                }
            SetInt(key, align);
        } else if (std::strcmp(key, "mPressCallback") == 0) {
            // An unregistered name only causes a log line. The callback then has no function, and
            // CreateControl skips its setter.
            mPressCallback = manager->FindPressCallback(value);
            if (!mPressCallback.IsSet()) DebugPrintf("Button Press Callback: %s not registered", value);
        } else if (std::strcmp(key, "mPressedCallbackWithPtr") == 0) {
            mPressedCallbackWithPtr = manager->FindCallbackWithPtr(value);
            if (!mPressedCallbackWithPtr.IsSet())
                DebugPrintf("Button Press Callback With Ptr: %s not registered", value);
        } else if (std::strcmp(key, "mReleasedCallbackWithPtr") == 0) {
            mReleasedCallbackWithPtr = manager->FindCallbackWithPtr(value);
            if (!mReleasedCallbackWithPtr.IsSet())
                DebugPrintf("Button Released Callback With Ptr: %s not registered", value);
        } else if (std::strcmp(key, "mDownCallback") == 0) {
            mDownCallback = manager->FindPressCallback(value);
            if (!mDownCallback.IsSet()) DebugPrintf("Button Down Callback: %s not registered", value);
        } else if (std::strcmp(key, "mReleaseCallback") == 0) {
            mReleaseCallback = manager->FindPressCallback(value);
            if (!mReleaseCallback.IsSet()) DebugPrintf("Button Release Callback: %s not registered", value);
        } else if (std::strcmp(key, "mDoubleClickCallback") == 0) {
            mDoubleClickCallback = manager->FindPressCallback(value);
            if (!mDoubleClickCallback.IsSet())
                DebugPrintf("Button Double Click Callback: %s not registered", value);
        } else if (std::strcmp(key, "mDescription") == 0) {
            const char* text = value;
            // The presence of an attribute selects the localised form; its name is not examined
            // here. For "12,3" the first read stops at the comma, the cursor steps over it, and
            // entry 3 of array 12 is fetched. A malformed pair or a missing entry gives an empty
            // description, not the raw numbers.
            if (AttributeCount(child) > 0) {
                // A localised text: "array,index".
                text = "";
                const char* cursor = value;
                int arrayId = 0, index = 0;
                if (ParseReadInt(&cursor, &arrayId) && *cursor == ',') {
                    ++cursor;
                    if (ParseReadInt(&cursor, &index))
                        if (const char* entry = GetStringArray(arrayId, index)) text = entry;
                }
            }
            size_t n = std::strlen(text);
            // Longer texts are cut to 255 bytes plus the terminator.
            if (n > size_t(kDescriptionSize - 1)) n = size_t(kDescriptionSize - 1);
            std::memcpy(mDescription, text, n);
            mDescription[n] = '\0';
            SetString(key, mDescription);
        } else if (std::strcmp(key, "mModelPressRSID") == 0 || std::strcmp(key, "mModelShellRSID") == 0 ||
                   std::strcmp(key, "mModelPulseTextureRSID") == 0) {
            int rsid = 0;
            // A plain number is stored directly; anything else is looked up as a name.
            if (ReadWholeInt(value, &rsid)) {
                SetInt(key, rsid);
                continue;
            }
            // A resource name, with an optional package offset.
            int offset = -1;
            // Only the first attribute is considered. Without an "offset" there, offset stays -1;
            // an offset that is not a whole integer drops the setting and moves on to the next
            // child.
            if (AttributeCount(child) > 0 && std::strcmp(child->mAttributes[0].mName, "offset") == 0 &&
                !ReadWholeInt(child->mAttributes[0].mValue, &offset))
                continue;
            const int tables[] = {kGUIEnumVendor, kGUIEnumDLC, kGUIEnumSound};
            // The first table that knows the name wins. A name found in none of them leaves the
            // key unset by this element.
            for (int table : tables)
                if (GUISpec_LookupEnumValue(GUIEnums_GetSlot(table), value, offset, &rsid)) {
                    SetInt(key, rsid);
                    break;
                }
        } else if (std::strcmp(key, "mModelPulseColorR") == 0 || std::strcmp(key, "mModelPulseColorG") == 0 ||
                   std::strcmp(key, "mModelPulseColorB") == 0 || std::strcmp(key, "mModelPulseColorA") == 0) {
            int colour = 0;
            const char* cursor = value;
            if (!ParseReadInt(&cursor, &colour)) colour = 0;
            SetInt(key, colour);
        } else {
            GUISpec_ConvertValue(this, child);
        }
    }
    return true;
}

void GUIButtonSpecification::ApplyModelSettings(GUIButtonGeneric* button) {
    button->mModelPressRSID = GetInt("mModelPressRSID");
    button->mModelShellRSID = GetInt("mModelShellRSID");
    button->mModelPulseTextureRSID = GetInt("mModelPulseTextureRSID");
    // Clearing first leaves zero in every element except 0, 5 and 10. The casts keep the low byte,
    // so 255 is stored as -1, the same bits.
    std::memset(button->mModelPulseColor, 0, sizeof button->mModelPulseColor);
    button->mModelPulseColor[10] = int8_t(GetInt("mModelPulseColorB"));
    button->mModelPulseColor[5] = int8_t(GetInt("mModelPulseColorG"));
    button->mModelPulseColor[0] = int8_t(GetInt("mModelPulseColorR"));
}

// Each pointer is cleared once its child is passed on, so the destructor cannot delete it again.
// The children therefore go to the first button created.
void GUIButtonSpecification::HandOverChildren(GUIButtonGeneric* button, int font, bool takeLabels) {
    if (mLabel) {
        delete button->mLabel; // the label the text made is replaced
        button->mLabel = mLabel;
        mLabel = nullptr;
        mHandedOver = 1;
    } else if (font != 0 && mTextBuffer[0] != '\0') {
        // Reached only without a label element; both a font and a non-empty text are required.
        button->SetTextAndFont(mTextBuffer, font);
    }
    if (mSlider) {
        delete button->mSlider;
        button->mSlider = mSlider;
        mSlider = nullptr;
        mHandedOver = 1;
    }
    for (GUIGraphic*& g : mGraphics) {
        if (!g) continue;
        mHandedOver = 1;
        // A false result means the button did not take the graphic, so it is deleted here.
        // mHandedOver is set in either case.
        if (!button->AddGraphic(g)) delete g;
        g = nullptr;
    }
    for (GUIButtonGeneric*& b : mAttachedButtons) {
        if (!b) continue;
        mHandedOver = 1;
        if (!button->AddAttachedButton(b)) delete b;
        b = nullptr;
    }
    for (GUITextLabel*& l : mAttachedLabels) {
        if (!l) continue;
        mHandedOver = 1;
        // When takeLabels is false, AddAttachedLabel is not called and the labels are deleted.
        if (!takeLabels || !button->AddAttachedLabel(l)) delete l;
        l = nullptr;
    }
}

GUIControlBase* GUIButtonSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int font = GetInt("mFont");
    const RSID pressRSID = GetInt("mPressRSID");
    const RSID hoverRSID = GetInt("mHoverRSID");
    const RSID pressSound = GetInt("mPressSoundRSID");
    const RSID releaseSound = GetInt("mReleaseSoundRSID");
    const float offsetX = GetFloat("mControllerGraphicOffsetX");
    const float offsetY = GetFloat("mControllerGraphicOffsetY");
    const int intData = GetInt("mIntData");
    const int requireHover = GetInt("mRequireHoverForButtonInput");
    const int align = mAlignXGiven ? GetInt("mAlignX") : 0;

    // Both sizes must be non-zero for the sized constructor; a width of 100 with height 0 falls
    // back to the unsized one.
    GUIButtonGeneric* button =
        width != 0.0f && height != 0.0f
            ? new GUIButtonGeneric(x, y, width, height, rsid, align, mTextBuffer, font, parent)
            : new GUIButtonGeneric(x, y, rsid, align, mTextBuffer, font, parent);
    if (!button) return nullptr;

    if (mAlignYGiven) button->SetAlignY(GetInt("mAlignY"));
    button->mAlpha = GetFloat("mAlpha");
    button->mIntData = intData;
    button->mUseTextHeightForEventBounds = GetInt("mUseTextHeightForEventBounds");
    // Zero counts as not given here and in the tests below, so the button keeps what its
    // constructor set.
    if (pressRSID != 0) button->SetPressRSID(pressRSID);
    if (hoverRSID != 0) button->SetHoverRSID(hoverRSID, 0);

    if (mPressCallback.IsSet()) button->SetPressCallback(mPressCallback);
    if (mPressedCallbackWithPtr.IsSet()) button->SetPressedCallbackWithPtr(mPressedCallbackWithPtr);
    if (mReleasedCallbackWithPtr.IsSet()) button->SetReleasedCallbackWithPtr(mReleasedCallbackWithPtr);
    if (mDownCallback.IsSet()) button->SetDownCallback(mDownCallback);
    if (mReleaseCallback.IsSet()) button->SetReleaseCallback(mReleaseCallback);
    // Copied even when empty, unlike the callbacks above.
    button->mDoubleClickCallback = mDoubleClickCallback;

    if (requireHover != 0) button->mRequireHoverForButtonInput = requireHover;
    if (pressSound != 0) button->mPressSoundRSID = pressSound;
    if (releaseSound != 0) button->mReleaseSoundRSID = releaseSound;
    if (mControllerButtons != 0) button->mControllerButtons = int16_t(mControllerButtons);
    // One non-zero offset is enough to write both, so 12 and 0 also sets the Y offset to 0.
    if (offsetX != 0.0f || offsetY != 0.0f) {
        button->mControllerGraphicOffsetX = offsetX;
        button->mControllerGraphicOffsetY = offsetY;
    }

    // Must follow construction, since a label element replaces the label made from the text there.
    HandOverChildren(button, font, true);
    if (mDescription[0] != '\0') button->SetDescription(mDescription);
    ApplyBaseSettings(button);
    ApplyModelSettings(button);
    return button;
}

// The cast holds because this class's CreateControl makes a GUIButtonGeneric or returns null. The
// caller owns the result.
GUIButtonGeneric* GUIButtonSpecification_CreateFromElement(const XmlElement* element) {
    return static_cast<GUIButtonGeneric*>(BuildChild<GUIButtonSpecification>(element));
}
