#pragma once

#include "engine/CPCHeapManager.h"
#include "engine/CScriptSettingsDatabase.h"
#include "engine/ResourceArchive.h"

#include <cstdint>
#include <vector>

class GUIControlBase;

// The settings of one control read from one element of a UI file, and the controls built from
// the element's child control elements.
//
// UI file format: one XML document per UI whose top element is the UI, named after its class.
// A child element with children of its own is a control, named after its class; a child element
// without children is a setting whose tag is the key (an m-name) and whose text is the value. The
// key counts only when the closing tag repeats the opening tag exactly. Positions and sizes are
// written for a reference layout of 1920 x 1080 (landscape) or 1080 x 1920 (portrait) and are
// scaled to the screen when read; resource and font names go through the GUI enum tables, which
// are open only around a UI build (GUIEnums_Open ... GUIEnums_Close).
class GUIControlSpecification : public CScriptSettingsDatabase {
public:
    using ControlList = std::vector<GUIControlBase*, StlHeapAllocator<GUIControlBase*>>;

    GUIControlSpecification();
    // The database holds a copy of the element (its tag is the specification's name).
    explicit GUIControlSpecification(const XmlElement* element);
    // Parses the resource (rsid non-zero) or the file (extension "xml" only) and loads the
    // document's root. A file that cannot be read, or holds no element, leaves the specification
    // empty with a log line.
    GUIControlSpecification(const char* fileName, RSID rsid);
    ~GUIControlSpecification() override;

    const char* GetClassName() const override { return "GUISpecification"; }
    int GetClassId() const override { return -1; }

    // Settings go to GUISpec_ConvertValue, control elements to the factory. False when no
    // document is loaded.
    bool LoadValueFromElement(const XmlElement* element) override;
    // Finds the element named like the specification (the document's own top element first,
    // then depth first below it) and loads it; 0 when there is no document or no such element.
    virtual int Load();
    // Builds the control; each control class has its own.
    virtual GUIControlBase* CreateControl(GUIControlBase* parent) = 0;

    // Typed readers that answer a missing key with its default.
    using IDatabase::GetFloat;
    using IDatabase::GetInt;
    using IDatabase::GetString;
    int GetInt(const char* key) override;
    float GetFloat(const char* key) override;
    int GetBool(const char* key);
    // Copies the stored string (cut to outSize - 1 characters) and answers 1. A missing key
    // gives "" and 1 for mName and mText, "Bad Value" and 0 for any other key.
    int GetString(const char* key, char* out, int outSize);

    // The settings every control shares: name, visibility, activity, panning, always-visible, and
    // for a user interface its focus-change sound. A null control does nothing.
    void ApplyBaseSettings(GUIControlBase* control);

    // The factory. A leaf control element: 1 when built or skipped by the platform filter, 0 when
    // the name is not a leaf control's. A container or UI element: 1 when built, 0 when unknown.
    int CreateControlByName(const XmlElement* child);
    int CreateContainerByName(const XmlElement* child);
    // A scroll list's item element: the control built goes to items.
    void CreateListItemByName(const XmlElement* child, ControlList* items);

    // Parses a document into the embedded parser; false (with a log line) when there is none to
    // use. For derived constructors that load the root with their own loader.
    bool ParseDocument(const char* fileName, RSID rsid);
    // True while a document with a top element is loaded.
    bool HasDocument() const;

    char mNameBuffer[64];
    char mTextBuffer[DATABASE_STRING_LENGTH];
    uint16_t mControllerButtons;
    ControlList mCreatedControls;
    int32_t mControlsHandedOver;
    const XmlElement* mLoadedElement; // the element the first Load found
};

// Specification factory entries: the specification class of an element name. The classes of the
// front end install theirs with GUISpecFactory_InstallCreator.
using GUISpecCreator = GUIControlSpecification* (*)(const XmlElement* element);
// Installs the creator of a known element name; 0 for a name the factory does not know.
int GUISpecFactory_InstallCreator(const char* elementName, GUISpecCreator creator);

// The element's name: its tag when the closing tag repeats it, else null.
const char* GUISpec_ElementName(const XmlElement* element);
// The platform filter of control elements: false when the element is excluded here.
bool GUISpec_PassesPlatformFilter(const XmlElement* element);

// Converts one setting element into the specification; 1 when stored or the value is empty, 0
// when it cannot be read (nothing is stored then).
int GUISpec_ConvertValue(GUIControlSpecification* spec, const XmlElement* element);
int GUISpec_DefaultInt(const char* key);
int GUISpec_DefaultBool(const char* key);
float GUISpec_DefaultFloat(const char* key);
// The text as a decimal number, else its value in the table of the slot; with an offset of 0 or
// more the result becomes the package resource (result << 16) + offset.
bool GUISpec_LookupEnumValue(int slot, const char* text, int offset, int* out);
// The name of a localised text array (0 to 33); null for the others.
const char* GUISpec_TextArrayName(int arrayId);

// The GUI enum tables.
constexpr int ENUM_NAME_LENGTH = 64;
constexpr int ENUM_PATH_LENGTH = 128;
enum GUIEnumSlot : int {
    kGUIEnumVendor = 0,
    kGUIEnumDLC = 1,
    kGUIEnumSound = 2,
    kGUIEnumFont = 3,
    kGUIEnumSlotCount = 7, // three further slots are never opened
};
void GUIEnums_SetFileNames();
void GUIEnums_SetFontFileNames();
// Opens the downloadable-content, vendor and sound tables and the font table; 0 when any fails
// (the tables it opened are closed again).
int GUIEnums_Open();
int GUIEnums_Close();
// The keyed-file slot of a table (-1 while closed).
int GUIEnums_GetSlot(int table);

// What the resource keywords of UI files need of the front end: the logo index of a table id
// (all ones for none), the last played table id and a random latest-release table id.
struct GUISpecFrontEndHooks {
    uint32_t (*tableLogoIndex)(int tableId);
    int (*lastPlayedTableId)();
    int (*pickRandomTableId)();
};
// Installs hooks; null members keep their defaults (no logos). A null table restores them all.
void GUISpec_SetFrontEndHooks(const GUISpecFrontEndHooks* hooks);
