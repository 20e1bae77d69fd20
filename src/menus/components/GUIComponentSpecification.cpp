/*
 * Turns the elements of a UI file into components, creationals and controls, and assembles a
 * screen from them. GUIComponentScreenSpecification offers each nested element to one maker after
 * another; a table entry found by element name creates a short-lived specification, which is
 * loaded, asked for its product and deleted. The products wait in the screen specification until
 * CreateControl or GUIComponentScreen::BuildFromSpecification takes them, and its destructor
 * deletes the rest. The lookup tables are shared by all specifications and filled from constant
 * defaults at the first lookup.
 */
#include "menus/components/GUIComponentSpecification.h"

#include "engine/Str.h"
#include "gui/GUIButtonSpecification.h"
#include "gui/GUIControlBase.h"
#include "menus/components/GUIBallSelectComponent.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUIGridComponent.h"
#include "menus/components/GUIInOrderComponents.h"
#include "menus/components/GUIJoystickCursorComponent.h"
#include "menus/components/GUILoadTableButtons.h"
#include "menus/components/GUIMouseSnapComponent.h"
#include "menus/components/GUIMyRatingButtonComponent.h"
#include "menus/components/GUIOpenCloseComponent.h"
#include "menus/components/GUISQLSelectComponent.h"
#include "menus/components/GUISelectionComponent.h"
#include "menus/components/GUISideScrollComponent.h"
#include "menus/components/GUISortingComponent.h"
#include "menus/components/GUITableGoalsButtonComponent.h"
#include "menus/components/GUITableInfoComponents.h"
#include "menus/components/GUITextListComponent.h"

#include <cstring>

namespace gui_component_factory {

struct ComponentEntry {
    const char* name;
    GUIComponentSpecCreator create; // null while the component class is not built
};

// Creationals are kept apart from components because they run once, while a screen is being built,
// and do not stay with it.
struct CreationalEntry {
    const char* name;
    GUICreationalSpecCreator create;
};

// Gives each specification class a plain function of the same signature, so that a table can hold
// a pointer to it.
template <class Spec> GUICreationalSpecification* MakeCreational(const XmlElement* element) {
    return new Spec(element);
}

template <class Spec> GUIComponentSpecification* MakeComponent(const XmlElement* element) {
    return new Spec(element);
}

// A creator receives only the element, so the kind is fixed as a template argument; this lets one
// class serve several element names.
template <GUITableInfoComponentSpecification::Kind kKind>
GUIComponentSpecification* MakeTableInfo(const XmlElement* element) {
    return new GUITableInfoComponentSpecification(element, kKind);
}

using Info = GUITableInfoComponentSpecification;

// The component element names in the order they are tested.
const ComponentEntry kComponentDefaults[] = {
    {"GUIGridComponent", MakeComponent<GUIGridComponentSpecification>},
    {"GUISideScrollComponent", MakeComponent<GUISideScrollComponentSpecification>},
    {"GUISelectionComponent", MakeComponent<GUISelectionComponentSpecification>},
    {"GUIDisplayTableTextComponent", MakeTableInfo<Info::kText>},
    {"GUITableHOFScoreComponent", MakeTableInfo<Info::kHallOfFame>},
    {"GUITableTopScoreComponent", MakeTableInfo<Info::kTopScore>},
    {"GUIBallSelectComponent", MakeComponent<GUIBallSelectComponentSpecification>},
    {"GUIInOrderSelectionComponent", MakeComponent<GUIInOrderSelectionComponentSpecification>},
    {"GUITextListComponent", MakeComponent<GUITextListComponentSpecification>},
    {"GUITableGoalsButtonComponent", MakeComponent<GUITableGoalsButtonComponentSpecification>},
    {"GUISortingComponent", MakeComponent<GUISortingComponentSpecification>},
    {"GUIOpenCloseComponent", MakeComponent<GUIOpenCloseComponentSpecification>},
    {"GUIDisplayTableYearComponent", MakeTableInfo<Info::kYear>},
    {"GUIDisplayTableManufacturerComponent", MakeTableInfo<Info::kManufacturer>},
    {"GUIMyRatingButtonComponent", MakeComponent<GUIMyRatingButtonComponentSpecification>},
    {"GUISQLSelectComponent", MakeComponent<GUISQLSelectComponentSpecification>},
    {"GUIInOrderListComponent", MakeComponent<GUIInOrderListComponentSpecification>},
    {"GUITableNumSelectionComponent", MakeTableInfo<Info::kNumSelection>},
    {"GUIJoystickCursorComponent", MakeComponent<GUIJoystickCursorComponentSpecification>},
    {"GUIMouseSnapComponent", MakeComponent<GUIMouseSnapComponentSpecification>},
};
// Taken from the array itself, so a new row also enlarges the working table.
constexpr size_t kComponentCount = sizeof kComponentDefaults / sizeof kComponentDefaults[0];

const CreationalEntry kCreationalDefaults[] = {
    {"GUILoadTableButtons", MakeCreational<GUILoadTableButtonsSpecification>},
    {"GUICreateComponentScreenFromFile", MakeCreational<GUICreateComponentScreenFromFileSpecification>},
};
constexpr size_t kCreationalCount = sizeof kCreationalDefaults / sizeof kCreationalDefaults[0];

// Working copies: the install functions change these, and the defaults stay intact for
// GUIComponentFactory_Reset.
ComponentEntry gComponents[kComponentCount];
CreationalEntry gCreationals[kCreationalCount];
bool gInitialised = false;

void EnsureTables() {
    if (gInitialised) return;
    for (size_t i = 0; i < kComponentCount; ++i) gComponents[i] = kComponentDefaults[i];
    for (size_t i = 0; i < kCreationalCount; ++i) gCreationals[i] = kCreationalDefaults[i];
    gInitialised = true;
}

// Fills the tables before searching, so an install made before the first file is read is not
// overwritten later. Names must match exactly, including case.
template <class Entry, size_t N> Entry* Find(Entry (&table)[N], const char* name) {
    EnsureTables();
    if (!name) return nullptr;
    for (Entry& e : table)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// This is what tells an object from a plain value: an element with children describes an object,
// one without holds a value.
bool HasChildren(const XmlElement* e) {
    return e && e->mChildCount > 0 && e->mChildren;
}

// Cuts the count to the range from 0 to MAX_NUM_ATTRIBUTES, so that a negative or too large count
// is not used as it stands.
int AttributeCount(const XmlElement* e) {
    int n = e->mAttributeCount;
    if (n < 0) return 0;
    return n > MAX_NUM_ATTRIBUTES ? MAX_NUM_ATTRIBUTES : n;
}

GUIControlSpecification* MakeScreenSpecification(const XmlElement* element) {
    return new GUIComponentScreenSpecification(element);
}

} // namespace gui_component_factory

// Reads a number however the value was stored. A missing key, a null spec, an unknown type or text
// that is no number gives the fallback.
int GUISpec_ReadNumber(const GUIControlSpecification* spec, const char* key, int fallback) {
    const DatabaseValue* v = spec ? spec->Find(key) : nullptr;
    if (!v) return fallback;
    switch (v->type) {
    case kDatabaseChar:
        // The sign is kept: a byte of 255 reads as -1.
        return int(static_cast<int8_t>(v->payload[0]));
    case kDatabaseInt: {
        int32_t n = 0;
        // The payload is an array of bytes, so the number is copied out and not read through a
        // cast pointer.
        std::memcpy(&n, v->payload, sizeof n);
        return n;
    }
    case kDatabaseFloat: {
        float f = 0.0f;
        std::memcpy(&f, v->payload, sizeof f);
        // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
        return int(f);
    }
    case kDatabaseString: {
        const char* text = reinterpret_cast<const char*>(v->payload);
        // TRUE and FALSE are tested in any case before the text is parsed as a number, so a flag
        // may be written as a word or as digits.
        if (StrEqualNoCase(text, "TRUE")) return 1;
        if (StrEqualNoCase(text, "FALSE")) return 0;
        const char* cursor = text;
        int n = 0;
        return ParseReadInt(&cursor, &n) ? n : fallback;
    }
    default:
        return fallback;
    }
}

// Replaces the creator of a name already in the table; an unknown name changes nothing and gives
// 0. With a null creator the element is still recognised but produces no component.
int GUIComponentFactory_Install(const char* elementName, GUIComponentSpecCreator creator) {
    auto* e = gui_component_factory::Find(gui_component_factory::gComponents, elementName);
    if (!e) return 0;
    e->create = creator;
    return 1;
}

int GUICreationalFactory_Install(const char* elementName, GUICreationalSpecCreator creator) {
    auto* e = gui_component_factory::Find(gui_component_factory::gCreationals, elementName);
    if (!e) return 0;
    e->create = creator;
    return 1;
}

// Drops every installed creator, of components and creationals alike, by copying the defaults
// again.
void GUIComponentFactory_Reset() {
    gui_component_factory::gInitialised = false;
    gui_component_factory::EnsureTables();
}

// A nested screen is a control, so it is registered with the control factory and not in the tables
// above.
void GUIComponentScreen_InstallSpecification() {
    GUISpecFactory_InstallCreator("GUIComponentScreen", gui_component_factory::MakeScreenSpecification);
}

// ---------------------------------------------------------------------------------------------
// Component and creational element records
// ---------------------------------------------------------------------------------------------

bool GUIComponentSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        // An element with children goes to ProcessChildElement first and becomes a control only if
        // that refuses it. Its value is converted afterwards in either case.
        if (gui_component_factory::HasChildren(child) && !ProcessChildElement(child))
            CreateControlByName(child);
        GUISpec_ConvertValue(this, child);
    }
    return true;
}

GUIControlBase* GUIComponentSpecification::FindControl(const char* name) {
    if (!name) return nullptr;
    for (GUIControlBase* c : mCreatedControls)
        if (c && std::strcmp(c->mName, name) == 0) return c;
    return nullptr;
}

// Passes a control to the caller, who then owns it. Type 0 accepts any control; a wrong type gives
// null and leaves the control where it was.
GUIControlBase* GUIComponentSpecification::TakeControl(size_t index, int type) {
    if (index >= mCreatedControls.size()) return nullptr;
    GUIControlBase* c = mCreatedControls[index];
    if (!c || (type != 0 && c->mType != type)) return nullptr;
    // The slot is emptied and not erased, so indexes collected earlier stay valid, as when
    // GUIBallSelectComponentSpecification takes two controls in a row.
    mCreatedControls[index] = nullptr;
    return c;
}

bool GUICreationalSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        // Unlike the component version, this makes no control from an element that
        // ProcessChildElement refuses.
        if (gui_component_factory::HasChildren(child)) ProcessChildElement(child);
        GUISpec_ConvertValue(this, child);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// GUIComponentScreenSpecification
// ---------------------------------------------------------------------------------------------

GUIComponentScreenSpecification::GUIComponentScreenSpecification(const char* fileName, RSID rsid) {
    const bool named = fileName && *fileName;
    // With neither a name nor a resource the description stays empty.
    if (!named && rsid == 0) return;
    if (rsid == 0) {
        const char* dot = std::strrchr(fileName, '.');
        // The test is exact: "menu.xml" passes, while "menu.XML" and "menu" are not read. A
        // resource id skips the test.
        if (!dot || std::strcmp(dot + 1, "xml") != 0) return;
    }
    // The values are read during construction, so users of this constructor make no Load call.
    if (ParseDocument(fileName, rsid)) LoadValueFromElement(&mParser.mRoot);
}

GUIComponentScreenSpecification::GUIComponentScreenSpecification(const XmlElement* element)
    : GUIControlSpecification(element) {}

GUIComponentScreenSpecification::~GUIComponentScreenSpecification() {
    // Whatever no screen took would be lost otherwise.
    DeleteUnclaimed();
}

// May run more than once, because each list is emptied and each pointer cleared;
// GUICreateComponentScreenFromFile::Create calls it before the destructor does. The selection
// component is only cleared, as it was deleted with the components.
void GUIComponentScreenSpecification::DeleteUnclaimed() {
    for (IGUIComponent* c : mComponents) delete c;
    mComponents.clear();
    for (IGUICreational* c : mCreationals) delete c;
    mCreationals.clear();
    delete mBackground;
    mBackground = nullptr;
    mSelectionComponent = nullptr;
}

bool GUIComponentScreenSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        if (!gui_component_factory::HasChildren(child)) {
            GUISpec_ConvertValue(this, child);
            continue;
        }
        // The order matters: each step claims an element by a non-zero answer, even when it made
        // nothing of it, and so keeps the later steps away. The background test comes before the
        // control step, which would otherwise be offered the same element.
        if (CreateComponentSpecByName(child)) continue;
        if (CreateCreationalSpecByName(child)) continue;
        if (ReadBackgroundElement(child)) continue;
        if (CreateControlByName(child)) continue;
        CreateContainerByName(child);
    }
    return true;
}

int GUIComponentScreenSpecification::CreateComponentSpecByName(const XmlElement* element) {
    const char* name = GUISpec_ElementName(element);
    auto* entry = gui_component_factory::Find(gui_component_factory::gComponents, name);
    if (!entry) return 0;
    GUIComponentSpecification* spec = entry->create ? entry->create(element) : nullptr;
    // A known name without a specification still counts as handled.
    if (!spec) return 1;
    // Load must come first, since CreateComponent works from the values and controls it reads.
    spec->Load();
    if (IGUIComponent* component = spec->CreateComponent()) {
        mComponents.push_back(component);
        // When a screen has several elements of this name, the last one that yields a component
        // becomes the selection component.
        if (std::strcmp(name, "GUISelectionComponent") == 0) mSelectionComponent = component;
    }
    delete spec;
    return 1;
}

int GUIComponentScreenSpecification::CreateCreationalSpecByName(const XmlElement* element) {
    auto* entry =
        gui_component_factory::Find(gui_component_factory::gCreationals, GUISpec_ElementName(element));
    if (!entry) return 0;
    GUICreationalSpecification* spec = entry->create ? entry->create(element) : nullptr;
    if (!spec) return 1;
    spec->Load();
    // Only collected here; it runs once there is a screen to add to.
    if (IGUICreational* creational = spec->CreateCreational()) mCreationals.push_back(creational);
    delete spec;
    return 1;
}

int GUIComponentScreenSpecification::ReadBackgroundElement(const XmlElement* element) {
    // The first attribute's name alone decides; its value and the element's own name are not
    // looked at.
    if (!element || gui_component_factory::AttributeCount(element) < 1 ||
        std::strcmp(element->mAttributes[0].mName, "background") != 0)
        return 0;
    // A background is read as a button whatever its element is called.
    GUIButtonSpecification* spec = new GUIButtonSpecification(element);
    if (!spec) return 1;
    spec->Load();
    GUIControlBase* control = spec->CreateControl(nullptr);
    delete spec;
    if (control) {
        // A description holds one background; a second replaces the first.
        delete mBackground;
        mBackground = control;
    }
    return 1;
}

// The file counts differently from the screen: its 0 becomes the screen's 1 (release) and its 1
// becomes 0 (press), while 2 stays 2. Any other number gives 0, and a missing key takes the
// default from the enum tables.
int GUIComponentScreenSpecification::ControllerAction() {
    switch (GUISpec_ReadNumber(this, "mControllerAction", GUISpec_DefaultInt("mControllerAction"))) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// Moves everything gathered into a new screen, so call it once per description. The parent
// argument is ignored; the caller adds the screen where it belongs.
GUIControlBase* GUIComponentScreenSpecification::CreateControl(GUIControlBase*) {
    GUIComponentScreen* screen = new GUIComponentScreen(RSID(GetInt("mBackgroundRSID")));
    if (!screen) {
        DeleteUnclaimed();
        return nullptr;
    }
    const float y = GetFloat("mY"), x = GetFloat("mX");
    screen->SetWidth(GetFloat("mWidth"));
    screen->SetHeight(GetFloat("mHeight"));
    screen->SetPosition(CVector2{x, y});
    screen->mSelectionComponent = mSelectionComponent;
    screen->mControllerAction = ControllerAction();
    // The creationals add to the screen before the description's own controls do, and before it
    // has its components.
    for (IGUICreational* creational : mCreationals) {
        creational->Create(screen);
        delete creational;
    }
    mCreationals.clear();
    screen->mBackground = mBackground;
    mBackground = nullptr;
    screen->mComponents = std::move(mComponents);
    // Emptied for certain, so that DeleteUnclaimed cannot delete components the screen now owns.
    mComponents.clear();
    mSelectionComponent = nullptr;
    for (GUIControlBase* c : mCreatedControls)
        if (c) screen->AddChild(c);
    screen->mIsOverlay = GUISpec_ReadNumber(this, "mIsOverlay", 0) != 0;
    screen->mDoNotClip = GUISpec_ReadNumber(this, "mDoNotClip", 0) != 0;
    screen->mShiftable = GUISpec_ReadNumber(this, "mIsShiftableFromAspectRatio", 0) != 0;
    ApplyBaseSettings(screen);
    // From here the created controls belong to the screen and no longer to this description.
    mControlsHandedOver = 1;
    return screen;
}

// ---------------------------------------------------------------------------------------------
// GUICreateComponentScreenFromFile
// ---------------------------------------------------------------------------------------------

int GUICreateComponentScreenFromFile::Create(GUIContainer* parent) {
    // Builds a whole screen from its own file, including any creationals that file names, before
    // the parent sees it.
    GUIComponentScreenSpecification spec(mFileName, 0);
    GUIControlBase* screen = spec.CreateControl(nullptr);
    spec.DeleteUnclaimed();
    if (!screen) return 0;
    // Without a parent nobody would own the new screen, so it is deleted again.
    if (!parent) {
        delete screen;
        return 0;
    }
    parent->AddChild(screen);
    return 1;
}

IGUICreational* GUICreateComponentScreenFromFileSpecification::CreateCreational() {
    auto* creational = new GUICreateComponentScreenFromFile();
    char name[DATABASE_STRING_LENGTH];
    // The name is passed as an argument of "%s", so a percent sign in it is plain text, and the
    // size limits what is written. A missing key leaves mFileName as constructed.
    if (ReadString("mFileName", name))
        StrPrintf(creational->mFileName, int(sizeof creational->mFileName), "%s", name);
    return creational;
}
