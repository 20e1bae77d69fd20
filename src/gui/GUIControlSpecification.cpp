/*
 * Turns the elements of a parsed XML UI document into typed settings and nested controls. A load
 * walks an element's children: one without children goes through GUISpec_ConvertValue, which picks
 * a reader from the kind of its tag and stores the result, and one with children goes to the
 * control factory. The typed getters read the entries back and fill gaps from the default
 * functions near the end. Resource and font names resolve through file-wide enum slots, so the
 * file names must be set and GUIEnums_Open must succeed before a load that uses such names. The
 * front-end hooks, also file-wide, turn resource keywords into offsets.
 */
#include "gui/GUIControlSpecification.h"

#include "engine/KeyedFile.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIUserInterface.h"
#include "gui/GuiPlatformServices.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// Key kinds
// ---------------------------------------------------------------------------------------------

enum KeyKind {
    // The four layout kinds share ConvertLayoutValue: X positions and widths scale by the screen
    // width, Y positions and heights by the screen height.
    kKindXPosition,
    kKindWidth,
    kKindYPosition,
    kKindHeight,
    kKindOneButton,
    kKindButtonMask,
    kKindFont,
    kKindResource,
    kKindBoolean,
    kKindText,
    kKindAlignment,
    kKindHotSpot,
    kKindFrameCount,
    kKindOther,
};

// A key found in none of these lists becomes kKindOther and is typed by its text alone. mPanRadius
// is such a key, so its number is stored without screen scaling, while mPanWidth and mPanHeight
// are scaled.
const char* const kXPositionKeys[] = {
    "mX",          "mStart",          "mEnd",           "mTextX",
    "mLabelInset", "mLowRightArrowX", "mLowLeftArrowX", "mTextHltOffsetX",
    "mMinX",       "mMaxX",           "mDeltaX",        "mControllerGraphicOffsetX",
    "mOpenPosX",   "mClosePosX"};
const char* const kWidthKeys[] = {"mWidth",    "mTextWidth", "mPanWidth",
                                  "mMinWidth", "mMaxWidth",  "mDeltaWidth"};
// mScreenPos names no axis but is listed here, so it scales by the screen height.
const char* const kYPositionKeys[] = {
    "mY",    "mScreenPos", "mTextY",  "mLowRightArrowY",           "mLowLeftArrowY", "mTextHltOffsetY",
    "mMinY", "mMaxY",      "mDeltaY", "mControllerGraphicOffsetY", "mOpenPosY",      "mClosePosY"};
const char* const kHeightKeys[] = {"mHeight",    "mTextHeight", "mPanHeight",
                                   "mMinHeight", "mMaxHeight",  "mDeltaHeight"};
const char* const kOneButtonKeys[] = {"mIncButton", "mDecButton"};
const char* const kButtonMaskKeys[] = {"mControllerButton", "mControllerButtons", "mSkipButton"};
const char* const kFontKeys[] = {"mFont", "mSelectedFontRSID"};
// Both mBackgroundRSID and mBackroundRSID are accepted. Each is stored under the tag as written,
// so a reader has to ask for the spelling the UI file used.
const char* const kResourceKeys[] = {"mRSID",
                                     "mPressRSID",
                                     "mBackgroundRSID",
                                     "mBackroundRSID",
                                     "mPointerRSID",
                                     "mBarRSID",
                                     "mMarkerRSID",
                                     "mHoverRSID",
                                     "mCheckRSID",
                                     "mPressSoundRSID",
                                     "mReleaseSoundRSID",
                                     "mFrameRSID",
                                     "mLastPulseRSID",
                                     "mLastRSID",
                                     "mControllerGraphicRSID",
                                     "mControllerGraphicHltRSID",
                                     "mInactiveRSID",
                                     "mTextHltGraphicRSID",
                                     "mFocusChangeSoundRSID",
                                     "mFirstPulseRSID"};
const char* const kBooleanKeys[] = {
    "mVisible",     "mHorizontal",        "mWrapControls",      "mPanning",
    "mPulsing",     "mTextHltOnTop",      "mLoadTablePacks",    "mCenterListX",
    "mCenterListY", "mAlwaysVisible",     "mUseScreenClipping", "mIncrementalScrolling",
    "mIsOverlay",   "mAlwaysHighlighted", "mFitMarker",         "mUseTextHeightForEventBounds",
    "mLooping",     "mFreeform",          "mIgnoreHighlight",   "mIsShiftableFromAspectRatio"};
const char* const kTextKeys[] = {"mText", "mLabel"};
const char* const kAlignmentKeys[] = {"mAlignX", "mAlignY"};
const char* const kHotSpotKeys[] = {"mHotspotAlign"};
const char* const kFrameCountKeys[] = {"mNumFrames"};

// The list is taken by array reference so that N comes from its declaration; a plain pointer would
// not compile. The comparison is exact, including letter case.
template <size_t N> bool InList(const char* key, const char* const (&list)[N]) {
    for (const char* k : list)
        if (std::strcmp(key, k) == 0) return true;
    return false;
}

// No key stands in two lists, so the order of the tests does not matter now. A key added to two
// lists would take the kind tested first.
KeyKind KindOfKey(const char* key) {
    if (InList(key, kXPositionKeys)) return kKindXPosition;
    if (InList(key, kWidthKeys)) return kKindWidth;
    if (InList(key, kYPositionKeys)) return kKindYPosition;
    if (InList(key, kHeightKeys)) return kKindHeight;
    if (InList(key, kOneButtonKeys)) return kKindOneButton;
    if (InList(key, kButtonMaskKeys)) return kKindButtonMask;
    if (InList(key, kFontKeys)) return kKindFont;
    if (InList(key, kResourceKeys)) return kKindResource;
    if (InList(key, kBooleanKeys)) return kKindBoolean;
    if (InList(key, kTextKeys)) return kKindText;
    if (InList(key, kAlignmentKeys)) return kKindAlignment;
    if (InList(key, kHotSpotKeys)) return kKindHotSpot;
    if (InList(key, kFrameCountKeys)) return kKindFrameCount;
    return kKindOther;
}

// ---------------------------------------------------------------------------------------------
// Value readers
// ---------------------------------------------------------------------------------------------

int ControlAttributeCount(const XmlElement* e) {
    // The clamp gives every loop over mAttributes an index below MAX_NUM_ATTRIBUTES, whatever
    // count the element carries.
    int n = e->mAttributeCount;
    if (n < 0) return 0;
    return n > MAX_NUM_ATTRIBUTES ? MAX_NUM_ATTRIBUTES : n;
}

// A float written as an optional sign, digits and an optional fraction (at least one digit).
bool ReadFloatValue(const char* text, float* out) {
    // p only checks the shape of the text; the number itself is read again from the start through
    // cursor. A lone sign or a point without a digit is refused here. What follows the number is
    // not checked.
    const char* p = text;
    while (ParseIsBlank(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    const bool digitFirst = *p >= '0' && *p <= '9';
    const bool pointThenDigit = *p == '.' && p[1] >= '0' && p[1] <= '9';
    if (!digitFirst && !pointThenDigit) return false;
    const char* cursor = text;
    return ParseReadFloat(&cursor, out);
}

// A whole text that is a decimal integer (blanks around it allowed).
bool ReadControlWholeInt(const char* text, int* out) {
    const char* cursor = text;
    if (!ParseReadInt(&cursor, out)) return false;
    while (ParseIsBlank(*cursor)) ++cursor;
    // The rest must be blank, so "12" and "12 " pass while "12abc" fails. On failure out may
    // already hold the leading number, so a caller must replace it or give up.
    return *cursor == '\0';
}

// Copies a value into an upper-cased buffer (twice the room: a sharp s becomes two letters).
void UpperCopy(const char* text, char* out, size_t outSize) {
    // With a buffer of 2 * XML_STRING_SIZE this keeps up to XML_STRING_SIZE - 1 characters and
    // cuts the rest. outSize must be at least 2, because the subtraction is unsigned and would
    // wrap.
    const size_t room = outSize / 2 - 1;
    size_t n = std::strlen(text);
    if (n > room) n = room;
    std::memcpy(out, text, n);
    out[n] = '\0';
    StrToUpper(out);
}

// setToScreenWidth / setToScreenHeight: "TRUE" (amount 0), "%p" (screen x (p - 100) / 100 plus
// the element's value) or a plain number (the amount).
bool ReadScreenAttribute(const char* attr, float value, float screen, float* amount) {
    // The element's own number is dropped in this case: the caller adds the amount 0 to the screen
    // size and stores exactly that size.
    if (StrEqualNoCase(attr, "TRUE")) {
        *amount = 0.0f;
        return true;
    }
    // The caller adds the full screen size afterwards, which is why 100 is subtracted here. "%50"
    // with an element value of 10 on a screen 1920 wide gives 1920 * (50 - 100) / 100 + 10 = -950,
    // and the stored result is 1920 - 950 = 970.
    if (attr[0] == '%') {
        float p = 0.0f;
        if (!ReadFloatValue(attr + 1, &p)) return false;
        *amount = screen * (p - 100.0f) / 100.0f + value;
        return true;
    }
    float n = 0.0f;
    if (!ReadFloatValue(attr, &n)) return false;
    *amount = n;
    return true;
}

int ConvertLayoutValue(GUIControlSpecification* spec, const char* key, const XmlElement* e, const char* text,
                       KeyKind kind) {
    float value = 0.0f;
    // The element's text must be a number even when an attribute such as setToScreenWidth="TRUE"
    // will replace it; otherwise nothing is stored.
    if (!ReadFloatValue(text, &value)) return 0;

    uint16_t sw = 0, sh = 0;
    // The screen is asked at each conversion and only the result is kept, so a later change of
    // size or orientation does not alter settings already stored.
    GuiPlatform::ScreenSize(&sw, &sh);
    const float W = sw, H = sh;
    const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
    // On a landscape screen of 1280 x 720, an mX of 960 becomes 960 * 1280 / 1920 = 640 and an mY
    // of 540 becomes 540 * 720 / 1080 = 360.
    const float refW = landscape ? 1920.0f : 1080.0f;
    const float refH = landscape ? 1080.0f : 1920.0f;

    bool noScale = false, haveWidth = false, haveHeight = false;
    float widthAmount = 0.0f, heightAmount = 0.0f;
    // Attributes may come in any order, so they are all gathered before one is chosen. If a screen
    // attribute cannot be read, its flag stays false and the value falls back to noScale or normal
    // scaling.
    for (int i = 0; i < ControlAttributeCount(e); ++i) {
        const XmlAttribute& a = e->mAttributes[i];
        if (std::strcmp(a.mName, "noScale") == 0) {
            if (StrEqualNoCase(a.mValue, "TRUE")) noScale = true;
        } else if (std::strcmp(a.mName, "setToScreenWidth") == 0) {
            haveWidth = ReadScreenAttribute(a.mValue, value, W, &widthAmount);
        } else if (std::strcmp(a.mName, "setToScreenHeight") == 0) {
            haveHeight = ReadScreenAttribute(a.mValue, value, H, &heightAmount);
        }
        // noOffset is accepted and changes nothing.
    }

    float stored;
    // The attribute for the key's own axis wins, then the one for the other axis, then noScale,
    // and scaling comes last. Thus noScale has no effect beside a readable screen attribute.
    if (kind == kKindXPosition || kind == kKindWidth) {
        if (haveWidth)
            stored = W + widthAmount;
        else if (haveHeight)
            stored = H + heightAmount;
        else if (noScale)
            stored = value;
        else
            stored = value * W / refW;
    } else {
        // Same precedence with the axes swapped. An mHeight that carries only
        // setToScreenWidth="TRUE" becomes the screen width, which allows square controls.
        if (haveHeight)
            stored = H + heightAmount;
        else if (haveWidth)
            stored = W + widthAmount;
        else if (noScale)
            stored = value;
        else
            stored = value * H / refH;
    }
    spec->SetFloat(key, stored);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Front-end hooks
// ---------------------------------------------------------------------------------------------

uint32_t DefaultTableLogoIndex(int) {
    // All ones turns into -1 when ReadResourceOffset converts it to int, and
    // GUISpec_LookupEnumValue takes a negative offset as no offset. The keyword then yields the
    // plain table value.
    return 0xFFFFFFFFu;
}
int DefaultLastPlayedTableId() {
    return 0;
}
int DefaultPickRandomTableId() {
    return 11;
}

const GUISpecFrontEndHooks kFrontEndDefaults = {DefaultTableLogoIndex, DefaultLastPlayedTableId,
                                                DefaultPickRandomTableId};
// Its members are never null: they start as the defaults and GUISpec_SetFrontEndHooks skips null
// ones. ReadResourceOffset therefore calls them without a check.
GUISpecFrontEndHooks gFrontEnd = kFrontEndDefaults;

// The resource offset named by an "offset" attribute; false when it cannot be read.
bool ReadResourceOffset(const char* text, int* offset) {
    // Keywords match with exact letter case and are tested before the number.
    if (std::strcmp(text, "RSID_RECENTLY_PLAYED") == 0) {
        *offset = int(gFrontEnd.tableLogoIndex(gFrontEnd.lastPlayedTableId()));
        return true;
    }
    if (std::strcmp(text, "RSID_LATEST_RELEASE") == 0) {
        *offset = int(gFrontEnd.tableLogoIndex(gFrontEnd.pickRandomTableId()));
        return true;
    }
    if (std::strcmp(text, "RSID_WTC") == 0) {
        *offset = int(gFrontEnd.tableLogoIndex(80));
        return true;
    }
    // Any other text has to be a whole integer. A misspelt keyword fails here, and the resource
    // setting is then not stored at all.
    return ReadControlWholeInt(text, offset);
}

// ---------------------------------------------------------------------------------------------
// Enum tables
// ---------------------------------------------------------------------------------------------

char gGUIEnumName[ENUM_NAME_LENGTH];
char gGUIEnumPath[ENUM_PATH_LENGTH];
char gFontEnumName[ENUM_NAME_LENGTH];
char gFontEnumPath[ENUM_PATH_LENGTH];
// -1 marks a closed table. The list needs one entry per slot: a missing one would start as 0,
// which GUIEnums_Close would take for an open slot.
int gEnumSlots[kGUIEnumSlotCount] = {-1, -1, -1, -1, -1, -1, -1};

void SetEnumNames(const char* name, const char* path, char* nameBuffer, char* pathBuffer, const char* kind) {
    // Both lengths are checked before either copy, so a refused pair leaves the earlier name and
    // path together. The test is >= because the terminator needs a place: 63 characters fit in 64.
    if (std::strlen(name) >= size_t(ENUM_NAME_LENGTH)) {
        DebugPrintf("%s Enum file name too long, increase ENUM_NAME_LENGTH from %d", kind, ENUM_NAME_LENGTH);
        return;
    }
    if (std::strlen(path) >= size_t(ENUM_PATH_LENGTH)) {
        DebugPrintf("%s Enum file path too long, increase ENUM_PATH_LENGTH from %d", kind, ENUM_PATH_LENGTH);
        return;
    }
    std::strcpy(nameBuffer, name);
    std::strcpy(pathBuffer, path);
}

// The position is the array id, from 0 for "languageStrings" to 33 for "ProHelpStrings". Inserting
// a name in the middle would shift the ids after it.
const char* const kTextArrayNames[34] = {
    "languageStrings",
    "MenuStrings",
    "TableNames",
    "inAppPurchaseStrings",
    "howToPlayText",
    "fileStrings",
    "checkSpaceStrings",
    "memoryCardStrings",
    "buttonStrings",
    "leaderboardStrings",
    "profileStrings",
    "generalGameStrings",
    "quitText",
    "numPlayersOptionsStrings",
    "creditsStrings",
    "audioOptionsStrings",
    "gameOptionsStrings",
    "bonusBallStrings",
    "tableMenuStrings",
    "mainMenuStrings",
    "tournamentStrings",
    "tournamentStandingsStrings",
    "saveFileStrings",
    "LeaderBoardsStrings",
    "scoreGoalsString",
    "missionText",
    "flyerStrings",
    "ControllerText",
    "PrivacyPolicyStrings",
    "EULAStrings",
    "ChallengeStrings",
    "OnlineStrings",
    "TournamentText",
    "ProHelpStrings",
};

// Copies a text into the specification's text buffer; "%%" stands for one "%". The text itself
// is never used as a format.
void CopyUIText(char* out, int outSize, const char* text) {
    int n = 0;
    // One place is held back for the terminator, so outSize must be at least 1; longer text is
    // cut.
    for (const char* p = text; *p && n < outSize - 1; ++p) {
        // Stepping over the first sign leaves the second to be copied: "50%% off" becomes "50%
        // off". A single sign is copied as it is.
        if (p[0] == '%' && p[1] == '%') ++p;
        out[n++] = *p;
    }
    out[n] = '\0';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GUIControlSpecification
// ---------------------------------------------------------------------------------------------

GUIControlSpecification::GUIControlSpecification()
    : mNameBuffer{}, mTextBuffer{}, mControllerButtons(0), mControlsHandedOver(0), mLoadedElement(nullptr) {}

// The body converts no settings; a call to Load does that.
GUIControlSpecification::GUIControlSpecification(const XmlElement* element)
    : CScriptSettingsDatabase(element), mNameBuffer{}, mTextBuffer{}, mControllerButtons(0),
      mControlsHandedOver(0), mLoadedElement(nullptr) {}

GUIControlSpecification::GUIControlSpecification(const char* fileName, RSID rsid)
    : GUIControlSpecification() {
    // A virtual call made during construction cannot reach a derived override, and the qualified
    // name makes that plain.
    if (ParseDocument(fileName, rsid)) GUIControlSpecification::LoadValueFromElement(&mParser.mRoot);
}

GUIControlSpecification::~GUIControlSpecification() {
    // The specification owns the controls it created until mControlsHandedOver is set. Whoever
    // takes them over must set it, or they are deleted here while still in use.
    if (!mControlsHandedOver)
        for (GUIControlBase* c : mCreatedControls) delete c;
    mCreatedControls.clear();
}

// Loading can succeed and still give no element to use, so the two cases are tested and logged
// apart. A resource id is logged in halves: 0x00050003 appears as 5:3.
bool GUIControlSpecification::ParseDocument(const char* fileName, RSID rsid) {
    if (!mParser.Load(fileName, rsid)) {
        if (rsid != 0)
            DebugLog("GUI: UI resource %d:%d cannot be read", rsid >> 16, rsid & 0xFFFF);
        else
            DebugLog("GUI: %s is not a UI file", fileName ? fileName : "(no name)");
        return false;
    }
    if (!HasDocument()) {
        if (rsid != 0)
            DebugLog("GUI: UI resource %d:%d holds no element", rsid >> 16, rsid & 0xFFFF);
        else
            DebugLog("GUI: UI file %s holds no element", fileName ? fileName : "(no name)");
        return false;
    }
    return true;
}

bool GUIControlSpecification::HasDocument() const {
    // A parsed document whose root has an empty tag counts as no document.
    return mParser.mLoaded && mParser.mRoot.mName[0] != '\0';
}

// The results of the single children are ignored, so one unreadable setting or unknown control
// does not stop its siblings. True means only that the walk took place.
bool GUIControlSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        // Having children is the only thing that tells a control from a setting; a control element
        // without any would be read as a setting. The leaf factory is tried first, and the
        // container factory only when it does not know the name.
        if (child->mChildCount <= 0 || !child->mChildren)
            GUISpec_ConvertValue(this, child);
        else if (!CreateControlByName(child))
            CreateContainerByName(child);
    }
    return true;
}

int GUIControlSpecification::Load() {
    if (!mParser.mLoaded) return 0;
    // The search runs once. Later calls convert the remembered element again, and the pointer
    // refers into mParser's tree, so it must not outlive that document.
    if (!mLoadedElement) {
        // The specification's own element comes before any nested element of the same name.
        XmlElement* root = &mParser.mRoot;
        const char* name = mName.c_str();
        // The root matches by its tag or by the value of an attribute called "name".
        bool rootMatches = std::strcmp(root->mName, name) == 0;
        for (int i = 0; i < ControlAttributeCount(root) && !rootMatches; ++i)
            rootMatches = std::strcmp(root->mAttributes[i].mName, "name") == 0 &&
                          std::strcmp(root->mAttributes[i].mValue, name) == 0;
        mLoadedElement = rootMatches ? root : mParser.FindElement(root, name);
        // The pointer stays null after a failed search, so the next Load searches again.
        if (!mLoadedElement) return 0;
    }
    return LoadValueFromElement(mLoadedElement) ? 1 : 0;
}

int GUIControlSpecification::GetInt(const char* key) {
    int v = 0;
    // When no stored value can be read, the answer depends on the key: mSelectTime gives 2000 and
    // mAlignX gives -1.
    return ReadInt(key, &v) ? v : GUISpec_DefaultInt(key);
}

float GUIControlSpecification::GetFloat(const char* key) {
    float v = 0.0f;
    return ReadFloat(key, &v) ? v : GUISpec_DefaultFloat(key);
}

int GUIControlSpecification::GetBool(const char* key) {
    int v = 0;
    // Any non-zero number reads as 1. The fallback is 1 for keys that GUISpec_DefaultBool does not
    // list, so a control without mVisible is visible.
    return ReadInt(key, &v) ? (v != 0) : GUISpec_DefaultBool(key);
}

int GUIControlSpecification::GetString(const char* key, char* out, int outSize) {
    if (!out || outSize <= 0) return 0;
    char value[DATABASE_STRING_LENGTH];
    int found = 1;
    if (!ReadString(key, value)) {
        // These two may be left out of a UI file, so their absence counts as an empty value that
        // was found.
        const bool empty = std::strcmp(key, "mName") == 0 || std::strcmp(key, "mText") == 0;
        std::strcpy(value, empty ? "" : "Bad Value");
        found = empty ? 1 : 0;
    }
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    std::strncpy(out, value, size_t(outSize) - 1);
    out[outSize - 1] = '\0';
    return found;
}

void GUIControlSpecification::ApplyBaseSettings(GUIControlBase* control) {
    if (!control) return;
    // A missing mName still answers 1, so SetName is then called with an empty string.
    if (GetString("mName", mNameBuffer, sizeof mNameBuffer)) control->SetName(mNameBuffer);
    control->SetVisible(GetBool("mVisible"));
    control->SetActive(GetBool("mActive"));

    const int panning = GetBool("mPanning");
    const float radius = GetFloat("mPanRadius");
    // A non-zero radius is enough by itself: SetPanning then receives 0 as its flag, and the
    // radius and drifts are still set. With neither, the control keeps the pan values it already
    // has.
    if (panning || radius != 0.0f) {
        control->SetPanning(panning, GetFloat("mPanWidth"), GetFloat("mPanHeight"));
        control->mPanRadius = radius;
        control->mPanDrift1 = GetFloat("mPanDrift1");
        control->mPanDrift0 = GetFloat("mPanDrift0");
    }
    control->SetAlwaysVisible(GetBool("mAlwaysVisible"));

    // The type is tested first and the cast confirms the class, so a control that fails either
    // test is left alone.
    if (GUIIsUserInterfaceType(control->mType)) {
        if (auto* ui = dynamic_cast<GUIUserInterface*>(control))
            ui->mFocusChangeSoundRSID = GetInt("mFocusChangeSoundRSID");
    }
}

// ---------------------------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------------------------

const char* GUISpec_ElementName(const XmlElement* element) {
    if (!element || element->mName[0] == '\0') return nullptr;
    // An element opened as mX and closed as mY has no name, so GUISpec_ConvertValue refuses its
    // value.
    return std::strcmp(element->mName, element->mCloseName) == 0 ? element->mName : nullptr;
}

int GUISpec_ConvertValue(GUIControlSpecification* spec, const XmlElement* element) {
    if (!spec || !element) return 0;
    const char* text = element->mText;
    while (*text == '\n' || *text == ' ' || *text == '\r' || *text == '\t') ++text;
    // Empty text is accepted before the tag is checked, so even an element with unequal tags
    // answers 1 here. Nothing is stored, and an earlier value or the default stays in force.
    if (*text == '\0') return 1;
    const char* key = GUISpec_ElementName(element);
    if (!key) return 0;

    const KeyKind kind = KindOfKey(key);
    switch (kind) {
    case kKindXPosition:
    case kKindWidth:
    case kKindYPosition:
    case kKindHeight:
        return ConvertLayoutValue(spec, key, element, text, kind);

    case kKindOneButton: {
        char name[2 * XML_STRING_SIZE];
        UpperCopy(text, name, sizeof name);
        uint16_t mask = 0;
        GuiPlatform::ParseButtonName(name, &mask);
        // The mask is sign-extended: 0x8000 is stored as -32768. A reader has to narrow the number
        // to 16 bits to get the mask back.
        spec->SetInt(key, int(int16_t(mask)));
        return 1;
    }

    case kKindButtonMask: {
        char name[2 * XML_STRING_SIZE];
        UpperCopy(text, name, sizeof name);
        // The result goes into the specification's single mControllerButtons field and not under
        // the key. All the button mask keys share that field, so they cannot be read back
        // separately.
        GuiPlatform::ParseButtonName(name, &spec->mControllerButtons);
        return 1;
    }

    case kKindFont: {
        int font = 0;
        // A plain number is taken as the font id; other text is looked up in the font table, which
        // must be open by then. Results below 1 count as not found.
        if (!ReadControlWholeInt(text, &font))
            font = KeyedFile_GetValueById(text, GUIEnums_GetSlot(kGUIEnumFont));
        if (font < 1) return 0;
        spec->SetInt(key, font);
        return 1;
    }

    case kKindResource: {
        int offset = -1;
        // Only the first attribute is looked at. An "offset" placed after another attribute is
        // ignored, and the value is stored without one.
        if (ControlAttributeCount(element) > 0 && std::strcmp(element->mAttributes[0].mName, "offset") == 0) {
            if (!ReadResourceOffset(element->mAttributes[0].mValue, &offset)) return 0;
        }
        const int tables[] = {kGUIEnumVendor, kGUIEnumDLC, kGUIEnumSound};
        // The first table that knows the name wins, so a name held by both the vendor and the DLC
        // table resolves to the vendor's. A plain number needs no table and is settled in the
        // first pass.
        for (int table : tables) {
            int rsid = 0;
            if (GUISpec_LookupEnumValue(GUIEnums_GetSlot(table), text, offset, &rsid)) {
                spec->SetInt(key, rsid);
                return 1;
            }
        }
        return 0;
    }

    case kKindBoolean: {
        char word[2 * XML_STRING_SIZE];
        UpperCopy(text, word, sizeof word);
        // Only the word FALSE, in any letter case, gives 0. Other text, including "0" and "no",
        // gives 1.
        spec->SetInt(key, std::strcmp(word, "FALSE") == 0 ? 0 : 1);
        return 1;
    }

    case kKindText: {
        const char* value = text;
        // Any attribute, whatever its name, makes the text a reference: "3,12" asks for entry 12
        // of array 3. A malformed reference or a missing entry stores an empty string and still
        // answers 1.
        if (ControlAttributeCount(element) > 0) {
            // A reference into the localised text arrays: "array,index".
            value = "";
            const char* cursor = text;
            int arrayId = 0, index = 0;
            if (ParseReadInt(&cursor, &arrayId) && *cursor == ',') {
                ++cursor;
                if (ParseReadInt(&cursor, &index)) {
                    const char* entry = GetStringArray(arrayId, index);
                    if (entry) value = entry;
                }
            }
        }
        spec->SetString(key, value);
        // The database entry keeps "%%" as written, while the buffer holds the reduced form. mText
        // and mLabel share this buffer, so it holds whichever was converted last.
        CopyUIText(spec->mTextBuffer, sizeof spec->mTextBuffer, value);
        return 1;
    }

    case kKindAlignment: {
        char word[2 * XML_STRING_SIZE];
        UpperCopy(text, word, sizeof word);
        // Both axes use one list, and the word is not checked against the axis: TOP on mAlignX
        // stores -1 just as LEFT does.
        static const struct {
            const char* word;
            int value;
        } kWords[] = {{"CENTER", 0}, {"LEFT", -1}, {"TOP", -1}, {"RIGHT", 1}, {"BOTTOM", 1}};
        for (const auto& w : kWords) {
            // The cursor starts afresh for each word because ParseMatch takes its address and may
            // move it.
            const char* cursor = word;
            if (ParseMatch(&cursor, w.word)) {
                spec->SetInt(key, w.value);
                return 1;
            }
        }
        return 0;
    }

    case kKindHotSpot: {
        char word[2 * XML_STRING_SIZE];
        UpperCopy(text, word, sizeof word);
        // The values start at 1, so the default of 0 for a missing mHotspotAlign differs from each
        // of these words.
        static const struct {
            const char* word;
            int value;
        } kWords[] = {
            {"UPPER_LEFT", 1}, {"UPPER_RIGHT", 2}, {"LOWER_LEFT", 3}, {"LOWER_RIGHT", 4}, {"CENTER", 5}};
        for (const auto& w : kWords) {
            const char* cursor = word;
            if (ParseMatch(&cursor, w.word)) {
                spec->SetInt(key, w.value);
                return 1;
            }
        }
        return 0;
    }

    case kKindFrameCount: {
        int n = 0;
        const char* cursor = text;
        // A leading integer is enough; the text after it is not examined. Zero and negative counts
        // are stored as they are.
        if (!ParseReadInt(&cursor, &n)) return 0;
        spec->SetInt(key, n);
        return 1;
    }

    case kKindOther:
        break;
    }

    float f = 0.0f;
    const char* cursor = text;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    // For an unlisted key the text decides the type. Text that begins like a number goes to the
    // decimal reader first and is stored as a float; as the remainder is not checked, a string
    // setting that starts with a digit may end up as a number.
    const bool startsNumeric = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
    if (startsNumeric && ParseReadDecimal(&cursor, &f)) {
        spec->SetFloat(key, f);
        return 1;
    }
    int n = 0;
    // The failed decimal read may have moved the cursor, so the integer attempt starts again from
    // the beginning.
    cursor = text;
    if (ParseReadInt(&cursor, &n)) {
        spec->SetInt(key, n);
        return 1;
    }
    // The string is the last resort, so an unlisted key with a valid tag is never refused.
    spec->SetString(key, text);
    return 1;
}

bool GUISpec_LookupEnumValue(int slot, const char* text, int offset, int* out) {
    if (!text) return false;
    int value = 0;
    if (!ReadControlWholeInt(text, &value)) value = KeyedFile_GetValueById(text, slot);
    // Values below 1 count as not found, whether they were written as a number or came from the
    // table.
    if (value < 1) return false;
    if (offset >= 0) {
        // Value 5 with offset 3 gives (5 << 16) + 3 = 327683. The sum is unsigned because a large
        // value would overflow a signed shift.
        const int32_t rsid = int32_t((uint32_t(value) << 16) + uint32_t(offset));
        if (out) *out = rsid;
        // A value of 32768 sets the sign bit, so the result is negative and refused. out has been
        // written by then, so a caller must not use it after false.
        return rsid > 0;
    }
    if (out) *out = value;
    return true;
}

int GUISpec_DefaultInt(const char* key) {
    if (!key) return 0;
    // -1 is also what LEFT and TOP convert to, so a control without alignment settings is treated
    // as left and top aligned.
    if (std::strcmp(key, "mAlignX") == 0 || std::strcmp(key, "mAlignY") == 0) return -1;
    if (std::strcmp(key, "mSelectTime") == 0) return 2000;
    if (std::strcmp(key, "mNumFrames") == 0) return 10;
    return 0;
}

int GUISpec_DefaultBool(const char* key) {
    // Only flags that are off by default are listed; an unknown or null key gives 1. A new flag
    // that should start off has to be added here.
    static const char* const kFalseKeys[] = {"mPanning",
                                             "mPulsing",
                                             "mTextHltOnTop",
                                             "mSecure",
                                             "mAlwaysVisible",
                                             "mUseScreenClipping",
                                             "mAlwaysHighlighted",
                                             "mIgnoreReleaseOnPress",
                                             "mIgnorePulseOnRelease",
                                             "mIgnoreMouse",
                                             "mUseTextHeightForEventBounds",
                                             "mIsOverlay",
                                             "mLoadTablePacks",
                                             "Left-Right",
                                             "mLooping",
                                             "mDoNotClip",
                                             "mFreeform",
                                             "mIgnoreHighlight",
                                             "mIsShiftableFromAspectRatio",
                                             "mShouldDoMobileScroll"};
    if (!key) return 1;
    return InList(key, kFalseKeys) ? 0 : 1;
}

float GUISpec_DefaultFloat(const char* key) {
    if (!key) return 0.0f;
    if (std::strcmp(key, "mMoveRate") == 0) return 1.0f;
    if (std::strcmp(key, "mStickAreaPercentage") == 0) return 1.3f;
    if (std::strcmp(key, "mReleaseAreaPercentage") == 0) return 1.6f;
    if (std::strcmp(key, "mScale") == 0) return -1.0f;
    if (std::strcmp(key, "mAlpha") == 0) return 1.0f;
    // ApplyBaseSettings relies on this zero: a missing mPanRadius must read as 0, or controls
    // without pan settings would be given some.
    return 0.0f;
}

const char* GUISpec_TextArrayName(int arrayId) {
    if (arrayId < 0 || arrayId >= int(sizeof kTextArrayNames / sizeof kTextArrayNames[0])) return nullptr;
    return kTextArrayNames[arrayId];
}

void GUISpec_SetFrontEndHooks(const GUISpecFrontEndHooks* hooks) {
    if (!hooks) {
        gFrontEnd = kFrontEndDefaults;
        return;
    }
    // A null member leaves the hook now in place, which may come from an earlier call. Only a null
    // table brings the defaults back.
    if (hooks->tableLogoIndex) gFrontEnd.tableLogoIndex = hooks->tableLogoIndex;
    if (hooks->lastPlayedTableId) gFrontEnd.lastPlayedTableId = hooks->lastPlayedTableId;
    if (hooks->pickRandomTableId) gFrontEnd.pickRandomTableId = hooks->pickRandomTableId;
}

// ---------------------------------------------------------------------------------------------
// Enum tables
// ---------------------------------------------------------------------------------------------

void GUIEnums_SetFileNames() {
    // GUIEnums_Open uses this path for the DLC, vendor and sound tables, so this call has to come
    // before it.
    SetEnumNames("GUI_Enums.csv", "PC11/Resource/Tables/", gGUIEnumName, gGUIEnumPath, "GUI");
}

void GUIEnums_SetFontFileNames() {
    // Both the name and the path are used by GUIEnums_Open for the font table.
    SetEnumNames("Font_UTF8_Enums.csv", "PC11/Resource/Tables/", gFontEnumName, gFontEnumPath, "FONT");
}

int GUIEnums_Open() {
    // Each slot is stored as soon as it is opened, so that GUIEnums_Close can release the ones
    // already open when a later table fails. Calls must be paired with GUIEnums_Close, because a
    // slot is overwritten without closing what it held.
    gEnumSlots[kGUIEnumDLC] = KeyedFile_Open("GUI2_DLC_Enums.csv", gGUIEnumPath);
    if (gEnumSlots[kGUIEnumDLC] < 0) {
        GUIEnums_Close();
        return 0;
    }
    gEnumSlots[kGUIEnumVendor] = KeyedFile_Open("GUI2_Vantor_Enums.csv", gGUIEnumPath);
    gEnumSlots[kGUIEnumSound] = KeyedFile_Open("GUI2_SND_Enums.csv", gGUIEnumPath);
    // Both tables are attempted before either is tested, so the one that did open is closed along
    // with the DLC table.
    if (gEnumSlots[kGUIEnumVendor] < 0 || gEnumSlots[kGUIEnumSound] < 0) {
        GUIEnums_Close();
        return 0;
    }
    gEnumSlots[kGUIEnumFont] = KeyedFile_Open(gFontEnumName, gFontEnumPath);
    if (gEnumSlots[kGUIEnumFont] < 0) {
        GUIEnums_Close();
        return 0;
    }
    return 1;
}

int GUIEnums_Close() {
    const int order[] = {kGUIEnumVendor, kGUIEnumSound, kGUIEnumDLC, kGUIEnumFont};
    // Closed slots are skipped, so closing twice, or after a partly failed open, does no harm.
    for (int table : order)
        if (gEnumSlots[table] >= 0) KeyedFile_CloseSlot(gEnumSlots[table]);
    for (int& slot : gEnumSlots) slot = -1;
    return 1;
}

int GUIEnums_GetSlot(int table) {
    // A table number out of range gives the same -1 as a closed table.
    if (table < 0 || table >= kGUIEnumSlotCount) return -1;
    return gEnumSlots[table];
}
