/*
 * Combines a background image sized to the screen, the screen's own children and an overlay it
 * owns. Input and updates reach the overlay before the children, while drawing goes from the
 * background through the children to the overlay on top. Once an overlay is set, adding and
 * indexing children goes to it, so it must be in place before the controls of a UI file are added.
 */
#include "gui/GUIScreen.h"

#include "engine/CResourceManager.h"
#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "gui/GUIOverlay.h"
#include "gui/GUITextLabel.h"

#include <cstring>

GUIScreen::GUIScreen()
    : GUIUserInterface(nullptr), mOverlay(nullptr), mBackgroundLoaded(0), mActivationCallback() {
    mType = kGUIScreen;
}

GUIScreen::GUIScreen(RSID backgroundRSID, GUIOverlay* overlay) : GUIScreen() {
    mBackgroundRSID = backgroundRSID;
    LoadResources();
    // Cloned because the screen deletes its overlay; the caller keeps the one passed in.
    if (overlay) SetOverlay(static_cast<GUIOverlay*>(overlay->Clone()));
}

// mBackgroundLoaded starts at 0, so the copy uses the same image without ever unloading it on the
// source's behalf. The activation callback is not taken over.
GUIScreen::GUIScreen(const GUIScreen& other)
    : GUIUserInterface(other), mOverlay(nullptr), mBackgroundQuad(other.mBackgroundQuad),
      mBackgroundLoaded(0), mActivationCallback() {
    mType = other.mType;
    if (other.mOverlay) SetOverlay(static_cast<GUIOverlay*>(other.mOverlay->Clone()));
}

GUIScreen::~GUIScreen() {
    ReleaseBackground();
    delete mOverlay;
    mOverlay = nullptr;
}

// Must run while mBackgroundRSID still holds the old id. Only an image this screen loaded itself
// is unloaded, and clearing the flag makes a second call do nothing.
void GUIScreen::ReleaseBackground() {
    if (mBackgroundLoaded && mBackgroundRSID != 0)
        CResourceManager::Instance()->UnloadResource(mBackgroundRSID);
    mBackgroundLoaded = 0;
}

void GUIScreen::SetOverlay(GUIOverlay* overlay) {
    // Without this test, setting the present overlay again would delete the very object being
    // stored. Null is allowed and removes the overlay.
    if (overlay == mOverlay) return;
    delete mOverlay;
    mOverlay = overlay;
    if (mOverlay) mOverlay->SetParent(this);
}

GUIControlBase* GUIScreen::FindControlByName(const char* name) {
    if (GUIControlBase* found = GUIContainer::FindControlByName(name)) return found;
    return mOverlay ? mOverlay->FindControlByName(name) : nullptr;
}

GUIControlBase* GUIScreen::FindControl(int type, const char* name) {
    if (GUIControlBase* found = GUIContainer::FindControl(type, name)) return found;
    return mOverlay ? mOverlay->FindControl(type, name) : nullptr;
}

GUIControlBase* GUIScreen::Clone() {
    return new GUIScreen(*this);
}

void GUIScreen::SetX(float x) {
    // Measured before the base call changes mLeft. The overlay is not among the children, so it is
    // shifted here: moving the screen from 10 to 30 takes an overlay at 15 to 35.
    const float d = x - mLeft;
    GUIContainer::SetX(x);
    if (mOverlay) mOverlay->SetX(mOverlay->mLeft + d);
}

void GUIScreen::SetY(float y) {
    const float d = y - mTop;
    GUIContainer::SetY(y);
    if (mOverlay) mOverlay->SetY(mOverlay->mTop + d);
}

int GUIScreen::SetRSID(RSID rsid) {
    if (!CResourceManager::Instance()->IsImageResource(rsid)) return 0;
    if (rsid == mBackgroundRSID) return 1;
    ReleaseBackground();
    mBackgroundRSID = rsid;
    // The outcome of the load is not passed on: a 1 from this method means that the id was
    // accepted.
    LoadResources();
    return 1;
}

int GUIScreen::LoadResources() {
    if (mBackgroundRSID != 0) {
        CResourceManager* rm = CResourceManager::Instance();
        // An image that is already loaded is used without raising the flag, so ReleaseBackground
        // will not take it from whoever loaded it.
        if (!rm->IsLoaded(mBackgroundRSID)) {
            if (!rm->LoadResource(mBackgroundRSID)) return 0;
            mBackgroundLoaded = 1;
        }
        uint16_t w = 0, h = 0;
        GuiPlatform::ScreenSize(&w, &h);
        if (!mBackgroundQuad.InitSized(mBackgroundRSID, w, h, 0, 0, 0.0f, 0.0f)) return 0;
    }
    if (mOverlay) mOverlay->LoadResources();
    return 1;
}

int GUIScreen::HandleInput(SGUIEvent* event) {
    if (!mVisible || !mActive) return 1;
    // A 0 from the overlay keeps the event from the children. After any other result they get it
    // too, and theirs is the result returned.
    if (mOverlay && mOverlay->HandleInput(event) == 0) return 0;
    return GUIContainer::HandleInput(event);
}

void GUIScreen::RenderAlwaysVisible() {
    if (!mOverlay) return;
    if (mOverlay->mAlwaysVisible) mOverlay->Render();
    for (size_t i = 0; i < mOverlay->mChildren.size(); ++i) {
        // Drawn directly and in list order, so a marked child appears even when the overlay itself
        // is hidden.
        GUIControlBase* child = mOverlay->mChildren[i];
        if (child->mAlwaysVisible) child->Render();
    }
}

int GUIScreen::Render() {
    if (!mVisible) {
        RenderAlwaysVisible();
        return 1;
    }
    // The background lies under everything the screen holds.
    if (mBackgroundQuad.mQuad.bitmap && mBackgroundQuad.Draw() != 0) return 0;
    RenderChildren();
    // A 0 means failure here, whereas the background's Draw reports success with 0.
    if (mOverlay && mOverlay->Render() == 0) return 0;
    return 1;
}

int GUIScreen::Update() {
    if (mVisible && mActive) {
        if (mOverlay && mOverlay->Update() == 0) return 0;
        // If the manager's stacks have changed by now, the screen's own children are left out of
        // this pass and the caller is told so with 2.
        if (GUIManager::Instance()->mStacksChanged) return 2;
        UpdateChildren();
        return 1;
    }
    if (mOverlay) {
        if (mOverlay->mAlwaysVisible) mOverlay->Update();
        for (size_t i = 0; i < mOverlay->mChildren.size(); ++i) {
            GUIControlBase* child = mOverlay->mChildren[i];
            if (child->mAlwaysVisible) child->Update();
        }
    }
    return 1;
}

int GUIScreen::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIScreen>", prefix)) return 0;
    char name[256];
    if (!GUIDump_ResourceName(mBackgroundRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mBackroundRSID>%s</mBackroundRSID>", prefix, name)) return 0;
    if (mOverlay) mOverlay->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUIScreen>", prefix);
}

// This method, GetChild and AddChild have to choose the same list, or an index below the count
// would not fit GetChild. Children added before the overlay was set stay in the screen's own list:
// still drawn, but not counted here.
int GUIScreen::GetChildCount() {
    return mOverlay ? mOverlay->GetChildCount() : GUIContainer::GetChildCount();
}

GUIControlBase* GUIScreen::GetChild(int index) {
    return mOverlay ? mOverlay->GetChild(index) : GUIContainer::GetChild(index);
}

GUIControlBase* GUIScreen::AddChild(GUIControlBase* control) {
    return mOverlay ? mOverlay->AddChild(control) : GUIContainer::AddChild(control);
}

int GUIScreen::Activate() {
    mActivationCallback.CallPress();
    return 1;
}

void GUIScreen::SetActivationCallback(GUICallback callback) {
    mActivationCallback = callback;
}

int GUIScreen::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    // The constructor parses and converts the file, so the enums need to be open only around this
    // line. If parsing fails, the method carries on with the spec as it is.
    GUIScreenSpecification spec(fileName, rsid);
    GUIEnums_Close();

    // The old overlay goes first: its controls may release a bitmap that the new background
    // shares.
    SetOverlay(spec.TakeOverlay());
    ReleaseBackground();
    mBackgroundRSID = spec.GetInt("mBackgroundRSID");
    // Comes after SetOverlay so that the new overlay's resources are loaded as well.
    LoadResources();
    for (GUIControlBase* c : spec.mCreatedControls)
        if (c) AddChild(c);
    spec.mControlsHandedOver = 1;
    spec.ApplyBaseSettings(this);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// GUIScreenSpecification
// ---------------------------------------------------------------------------------------------

GUIScreenSpecification::GUIScreenSpecification() : mOverlay(nullptr) {}

GUIScreenSpecification::GUIScreenSpecification(const XmlElement* element)
    : GUIControlSpecification(element), mOverlay(nullptr) {}

GUIScreenSpecification::GUIScreenSpecification(const char* fileName, RSID rsid) : mOverlay(nullptr) {
    if (ParseDocument(fileName, rsid)) LoadValueFromElement(&mParser.mRoot);
}

GUIScreenSpecification::~GUIScreenSpecification() {
    delete mOverlay;
    mOverlay = nullptr;
}

// Passes on ownership: with mOverlay cleared, the destructor has nothing to delete, and a second
// call gives null.
GUIOverlay* GUIScreenSpecification::TakeOverlay() {
    GUIOverlay* overlay = mOverlay;
    mOverlay = nullptr;
    return overlay;
}

bool GUIScreenSpecification::LoadValueFromElement(const XmlElement* element) {
    if (!mParser.mLoaded || !element) return false;
    const int count = element->mChildren ? element->mChildCount : 0;
    for (int i = 0; i < count; ++i) {
        const XmlElement* child = &element->mChildren[i];
        // Only ten characters are compared, so longer names starting with GUIOverlay match too. A
        // later overlay replaces an earlier one. It has no parent until SetOverlay gives it the
        // screen.
        if (std::strncmp(child->mName, "GUIOverlay", 10) == 0) {
            GUIOverlaySpecification overlaySpec(child);
            overlaySpec.Load();
            GUIControlBase* control = overlaySpec.CreateControl(nullptr);
            delete mOverlay;
            mOverlay = static_cast<GUIOverlay*>(control);
        } else if (child->mChildCount <= 0 || !child->mChildren) {
            // An element without children is a plain value, such as mBackgroundRSID. One with
            // children is tried as a control first and then as a container.
            GUISpec_ConvertValue(this, child);
        } else if (!CreateControlByName(child)) {
            CreateContainerByName(child);
        }
    }
    return true;
}

GUIControlBase* GUIScreenSpecification::CreateControl(GUIControlBase*) {
    GUIScreen* screen = new GUIScreen();
    if (!screen) return nullptr;
    screen->mBackgroundRSID = GetInt("mBackgroundRSID");
    screen->LoadResources();
    // Must precede the loop, as AddChild would otherwise put the controls into the screen's own
    // list.
    screen->SetOverlay(TakeOverlay());
    for (GUIControlBase* c : mCreatedControls)
        if (c) screen->AddChild(c);
    ApplyBaseSettings(screen);
    mControlsHandedOver = 1;
    return screen;
}
