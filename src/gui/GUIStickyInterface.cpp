/*
 * Gathers a pointer, the buttons it can stick to and other controls under one parent with an
 * optional background image. Setup adds the pointer first, then the buttons, and works out the
 * box; AddChild keeps the links between pointer and buttons right for later additions. The
 * specification class parses an element into separate lists and owns those controls until
 * CreateControl or BuildFromSpecification hands them over. The background is unloaded only by the
 * interface that loaded it, which mOwnsBackground records.
 */
#include "gui/GUIStickyInterface.h"

#include "engine/CResourceManager.h"
#include "engine/Str.h"
#include "gui/GUIOverlay.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUITextLabel.h"
#include "gui/StickyPointer.h"

#include <cstring>

GUIStickyInterface::GUIStickyInterface(RSID backgroundRSID, float width, float height, float x, float y)
    : GUIUserInterface(nullptr), mOwnsBackground(0) {
    mType = kGUIStickyInterface;
    mLeft = x;
    mTop = y;
    if (backgroundRSID != 0) {
        mBackgroundRSID = backgroundRSID;
        // Called from a constructor, so this class's own version runs. It may set mOwnsBackground
        // and fills the bitmap that the size below can depend on.
        LoadResources();
    }
    if (width != 0.0f && height != 0.0f) {
        mRight = x + width;
        mBottom = y + height;
    } else if (mBackgroundBitmap) {
        mRight = x + mBackgroundBitmap->width;
        mBottom = y + mBackgroundBitmap->height;
    }
}

GUIStickyInterface::GUIStickyInterface(float x, float y, const ButtonList& buttons, StickyPointer* pointer,
                                       RSID backgroundRSID)
    : GUIUserInterface(nullptr), mOwnsBackground(0) {
    mType = kGUIStickyInterface;
    // With zero sizes Setup takes the box from the bitmap and the buttons' hot spots.
    Setup(x, y, 0.0f, 0.0f, buttons, pointer, backgroundRSID);
}

GUIStickyInterface::GUIStickyInterface(const GUIStickyInterface& other)
    : GUIUserInterface(other), mOwnsBackground(0) {
    // The copied buttons still name the source's pointer: give them the copy's (or none).
    GUI_LinkStickyButtons(this, GUI_LastStickyPointer(this));
}

GUIStickyInterface::~GUIStickyInterface() {
    ReleaseBackground();
}

// Must run before mBackgroundRSID is changed, since it unloads whatever that member names at the
// time. Clearing the flag makes a second call do nothing.
void GUIStickyInterface::ReleaseBackground() {
    if (mOwnsBackground && mBackgroundRSID != 0)
        CResourceManager::Instance()->UnloadResource(mBackgroundRSID);
    mOwnsBackground = 0;
}

GUIControlBase* GUIStickyInterface::Clone() {
    return new GUIStickyInterface(*this);
}

int GUIStickyInterface::Setup(float x, float y, float width, float height, const ButtonList& buttons,
                              StickyPointer* pointer, RSID backgroundRSID) {
    mLeft = x;
    mTop = y;
    // The pointer goes in before the buttons: on an empty interface it becomes child 0, which
    // RenderChildren draws last, and AddChild can then find it for each button.
    if (pointer) {
        pointer->SetParent(this);
        AddChild(pointer);
    }
    float maxX = 0.0f, maxY = 0.0f;
    for (GUIStickyButton* button : buttons) {
        if (!button) continue;
        button->SetParent(this);
        button->mStickyPointer = pointer;
        AddChild(button);
        CVector2 hot{};
        button->GetHotspot(&hot);
        // Hot spots are absolute positions, so they compare directly with mRight and mBottom
        // below. The maxima start at 0, so negative positions do not count.
        if (hot.x > maxX) maxX = hot.x;
        if (hot.y > maxY) maxY = hot.y;
    }
    if (backgroundRSID != mBackgroundRSID) {
        ReleaseBackground();
        mBackgroundRSID = backgroundRSID;
        LoadResources();
    }
    if (width != 0.0f && height != 0.0f) {
        mRight = x + width;
        mBottom = y + height;
    } else if (mBackgroundBitmap) {
        mRight = x + mBackgroundBitmap->width;
        mBottom = y + mBackgroundBitmap->height;
        // The box grows to reach the farthest hot spot: at x 0 with a bitmap 640 wide and a hot
        // spot at 700, mRight becomes 700.
        if (maxX > mRight) mRight = maxX;
        if (maxY > mBottom) mBottom = maxY;
    } else {
        mRight = maxX;
        mBottom = maxY;
    }
    return 1;
}

GUIControlBase* GUIStickyInterface::AddChild(GUIControlBase* control) {
    if (!control) return nullptr;
    // The control joins the list before the linking, which works on this interface's children. A
    // null control is refused above and adds nothing.
    mChildren.push_back(control);
    control->SetParent(this);
    if (StickyPointer* pointer = GUI_AsStickyPointer(control)) {
        GUI_LinkStickyButtons(this, pointer);
    } else if (GUIStickyButton* button = GUI_AsStickyButton(control)) {
        button->mStickyPointer = GUI_LastStickyPointer(this);
    }
    return control;
}

int GUIStickyInterface::RenderChildren() {
    if (mChildren.empty()) return 1;
    for (size_t i = 1; i < mChildren.size(); ++i) {
        const int r = mChildren[i]->Render();
        // A child that does not answer 1 stops the drawing, and child 0 is then not drawn in this
        // pass either.
        if (r != 1) return r;
    }
    return mChildren[0]->Render();
}

int GUIStickyInterface::Render() {
    return RenderBackgroundAndChildren();
}

int GUIStickyInterface::Activate() {
    return ReloadOnActivate();
}

int GUIStickyInterface::LoadResources() {
    if (mBackgroundRSID != 0) {
        CResourceManager* rm = CResourceManager::Instance();
        // A resource that is already loaded belongs to someone else, so the flag is set only after
        // a load made here. A repeated call finds it loaded and leaves the flag as it was.
        if (!rm->IsLoaded(mBackgroundRSID)) {
            char group[128];
            StrPrintf(group, sizeof group, "GUIStickyIF Backround RSID:%d", int(mBackgroundRSID));
            if (!rm->LoadResource(mBackgroundRSID, group)) return 0;
            mOwnsBackground = 1;
        }
        mBackgroundBitmap = GuiPlatform::LoadBitmap(mBackgroundRSID);
    }
    int answer = 1;
    // A failing child does not stop the others from loading; it only turns the answer to 0.
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (!mChildren[i]->LoadResources()) answer = 0;
    return answer;
}

int GUIStickyInterface::SetRSID(RSID rsid) {
    if (!CResourceManager::Instance()->IsImageResource(rsid)) return 0;
    if (rsid != mBackgroundRSID) {
        // The old background is released while mBackgroundRSID still names it; after the
        // assignment the wrong resource would be unloaded.
        ReleaseBackground();
        mBackgroundRSID = rsid;
        LoadResources();
    }
    return 1;
}

int GUIStickyInterface::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIStickyInterface>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    if (mBackgroundRSID != 0) {
        char name[256];
        if (!GUIDump_ResourceName(mBackgroundRSID, name, sizeof name)) return 0;
        if (!WriteDumpLine(file, "%s\t<mBackroundRSID>%s</mBackroundRSID>", prefix, name)) return 0;
    }
    for (GUIControlBase* child : mChildren) child->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUIStickyInterface>", prefix);
}

int GUIStickyInterface::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    // The constructor parses the file at once, so the enums have to be open around this line and
    // can be closed right after it.
    GUIStickyInterfaceSpec spec(fileName, rsid);
    GUIEnums_Close();
    const RSID background = spec.GetInt("mBackroundRSID");
    const float width = spec.GetFloat("mWidth");
    const float height = spec.GetFloat("mHeight");
    const float x = spec.GetFloat("mX");
    const float y = spec.GetFloat("mY");
    Setup(x, y, width, height, spec.mButtons, spec.mPointer, background);
    for (GUIControlBase* c : spec.mOtherControls)
        if (c) AddChild(c);
    spec.ApplyBaseSettings(this);
    // Set once this interface has the controls; otherwise the destructor of spec would delete them
    // on return.
    spec.mHandedOver = 1;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// GUIStickyInterfaceSpec
// ---------------------------------------------------------------------------------------------

GUIStickyInterfaceSpec::GUIStickyInterfaceSpec() : mHandedOver(0), mPointer(nullptr) {}

// Only stores the element; parsing is a separate step, unlike in the file constructor below.
GUIStickyInterfaceSpec::GUIStickyInterfaceSpec(const XmlElement* element)
    : GUIControlSpecification(element), mHandedOver(0), mPointer(nullptr) {}

GUIStickyInterfaceSpec::GUIStickyInterfaceSpec(const char* fileName, RSID rsid) : GUIStickyInterfaceSpec() {
    if (ParseDocument(fileName, rsid)) LoadValueFromElement(&mParser.mRoot);
}

GUIStickyInterfaceSpec::~GUIStickyInterfaceSpec() {
    // Until the hand-over the controls belong to the specification, so an abandoned one frees them
    // here.
    if (!mHandedOver) {
        for (GUIStickyButton* b : mButtons) delete b;
        delete mPointer;
        for (GUIControlBase* c : mOtherControls) delete c;
    }
    mButtons.clear();
    mOtherControls.clear();
    mPointer = nullptr;
}

bool GUIStickyInterfaceSpec::LoadValueFromElement(const XmlElement* element) {
    if (!element || std::strcmp(element->mName, "GUIStickyInterface") != 0 || element->mChildCount <= 0 ||
        !element->mChildren)
        return false;
    for (int i = 0; i < element->mChildCount; ++i) {
        const XmlElement* child = &element->mChildren[i];
        // A leaf has no child elements and is read as a value, even when it is named like a
        // pointer or a button.
        const bool leaf = child->mChildCount <= 0 || !child->mChildren;
        if (!leaf && std::strcmp(child->mName, "StickyPointer") == 0) {
            GUIStickyPointerSpecification spec(child);
            spec.Load();
            GUIControlBase* control = spec.CreateControl(nullptr);
            if (control) {
                delete mPointer; // a later pointer replaces an earlier one
                mPointer = static_cast<StickyPointer*>(control);
            }
        } else if (!leaf && std::strcmp(child->mName, "GUIStickyButton") == 0) {
            GUIStickyButtonSpecification spec(child);
            spec.Load();
            if (GUIControlBase* control = spec.CreateControl(nullptr))
                mButtons.push_back(static_cast<GUIStickyButton*>(control));
        } else if (leaf) {
            GUISpec_ConvertValue(this, child);
        } else {
            // Newly created controls are appended to mCreatedControls, so the old size marks where
            // they begin. They are moved to mOtherControls and cut off the first list without
            // being deleted, which leaves each with one owner.
            const size_t before = mCreatedControls.size();
            if (!CreateControlByName(child)) CreateContainerByName(child);
            // The other controls are kept apart from the buttons and the pointer.
            for (size_t k = before; k < mCreatedControls.size(); ++k)
                mOtherControls.push_back(mCreatedControls[k]);
            mCreatedControls.resize(before);
        }
    }
    return true;
}

GUIControlBase* GUIStickyInterfaceSpec::CreateControl(GUIControlBase*) {
    const RSID background = GetInt("mBackroundRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    GUIStickyInterface* ui = new GUIStickyInterface(x, y, mButtons, mPointer, background);
    if (!ui) return nullptr;
    for (GUIControlBase* c : mOtherControls)
        if (c) ui->AddChild(c);
    // Here width and height can be given singly, each replacing the size the constructor worked
    // out, while Setup takes explicit sizes only as a pair.
    if (width != 0.0f) ui->SetWidth(width);
    if (height != 0.0f) ui->SetHeight(height);
    ApplyBaseSettings(ui);
    // The lists still hold the pointers after this, so a second call would put the same controls
    // into another interface.
    mHandedOver = 1;
    return ui;
}
