#pragma once

#include "gui/GUIControlSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <vector>

class GUIControlBase;

// The element record of one component element of a component screen's UI file. Each component
// class has one derived from it; it lives only while its component is made.
//
// CreateComponent convention: read "mName" into the component's name, read the other keys with
// the GUI framework's defaults, then take the controls the component needs from the created
// control list in element order, setting each taken entry to null (the element record no longer
// deletes it). When the list lacks what the component needs (count or control type), answer null:
// nothing is added to the screen. The controls taken are not yet children of any screen; a
// component usually hands them to its screen in Init.
class GUIComponentSpecification : public GUIControlSpecification {
public:
    explicit GUIComponentSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIComponentSpecification"; }
    // Child elements with children go to ProcessChildElement and, when it answers 0, to the leaf
    // control factory; every child then to the value conversion. 0 without a parsed document.
    bool LoadValueFromElement(const XmlElement* element) override;
    // A component is never a control.
    GUIControlBase* CreateControl(GUIControlBase*) override { return nullptr; }

    virtual int ProcessChildElement(const XmlElement*) { return 0; }
    virtual IGUIComponent* CreateComponent() = 0;

    // The created control of exactly that name; null when none.
    GUIControlBase* FindControl(const char* name);
    // Takes the control out of the created-control list (the entry becomes null); null when the
    // entry is missing or not of the type (type 0: any type).
    GUIControlBase* TakeControl(size_t index, int type = 0);
};

// The same shape for creational elements.
class GUICreationalSpecification : public GUIControlSpecification {
public:
    explicit GUICreationalSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUICreationalSpecification"; }
    // Like the component's, except that a child with children goes only to ProcessChildElement.
    bool LoadValueFromElement(const XmlElement* element) override;
    GUIControlBase* CreateControl(GUIControlBase*) override { return nullptr; }

    virtual int ProcessChildElement(const XmlElement* element) = 0;
    virtual IGUICreational* CreateCreational() = 0;
};

// The element record of a whole component screen: its keys, its components and creational
// objects in element order, its background control and its selection component.
class GUIComponentScreenSpecification : public GUIControlSpecification {
public:
    using ComponentList = std::vector<IGUIComponent*>;
    using CreationalList = std::vector<IGUICreational*>;

    // Reads the document of the resource (rsid non-zero) or of the file (extension "xml"); with
    // neither nothing is read.
    GUIComponentScreenSpecification(const char* fileName, RSID rsid);
    // From an element of another description; the values come from Load.
    explicit GUIComponentScreenSpecification(const XmlElement* element);
    // Deletes what no screen took (components, creational objects, the background control).
    ~GUIComponentScreenSpecification() override;

    const char* GetClassName() const override { return "GUIComponentScreenSpecification"; }
    bool LoadValueFromElement(const XmlElement* element) override;
    // Builds a new screen from the element record (the parent is not used).
    GUIControlBase* CreateControl(GUIControlBase* parent) override;

    // The component factory; 1 for a known element name (also when nothing could be made).
    int CreateComponentSpecByName(const XmlElement* element);
    // The creational factory; 1 for a known element name.
    int CreateCreationalSpecByName(const XmlElement* element);
    // A child whose first attribute is "background" becomes the background control; 1 then.
    int ReadBackgroundElement(const XmlElement* element);

    // The controller action of "mControllerAction": 0 gives 1, 1 gives 0, 2 gives 2, else 0.
    int ControllerAction();

    // Deletes the components, creational objects and background control not handed over.
    void DeleteUnclaimed();

    ComponentList mComponents;
    CreationalList mCreationals;
    GUIControlBase* mBackground = nullptr;
    IGUIComponent* mSelectionComponent = nullptr;
};

// A number or flag of an element record whatever type its text gave it ("1", "1.0", "TRUE"):
// reading a stored value with the reader of another type is an error of the database, so
// values whose keys the GUI's conversion does not type are read through this. A missing key,
// or a text that is no number or flag, answers the fallback.
int GUISpec_ReadNumber(const GUIControlSpecification* spec, const char* key, int fallback);

// The factories of component and creational element names. The element names are fixed; each
// component class installs the creator of its element record (the creator answers a new
// element record made from the element, or null).
using GUIComponentSpecCreator = GUIComponentSpecification* (*)(const XmlElement* element);
using GUICreationalSpecCreator = GUICreationalSpecification* (*)(const XmlElement* element);
// 0 for a name that is not a component (creational) element name.
int GUIComponentFactory_Install(const char* elementName, GUIComponentSpecCreator creator);
int GUICreationalFactory_Install(const char* elementName, GUICreationalSpecCreator creator);
// Restores the built-in creators (tests).
void GUIComponentFactory_Reset();
// Installs the component screen into the GUI framework's container factory (element
// "GUIComponentScreen"); called once at start-up.
void GUIComponentScreen_InstallSpecification();

// The creational element GUICreateComponentScreenFromFile: builds a nested component screen
// from another UI file ("mFileName", at most 63 characters) into the screen being built.
class GUICreateComponentScreenFromFile : public IGUICreational {
public:
    int Create(GUIContainer* parent) override;
    char mFileName[64] = {};
};

class GUICreateComponentScreenFromFileSpecification : public GUICreationalSpecification {
public:
    using GUICreationalSpecification::GUICreationalSpecification;
    const char* GetClassName() const override { return "GUICreateComponentScreenFromFileSpecification"; }
    int ProcessChildElement(const XmlElement*) override { return 1; }
    IGUICreational* CreateCreational() override;
};
