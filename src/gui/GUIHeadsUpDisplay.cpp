/*
 * Builds, fills, loads and deletes the display laid over the safe area during play. Controls come
 * in by two ways: BuildFromSpecification parses a document into an existing display, while the
 * specification's CreateControl makes a new one; both make the display the parent of the created
 * controls before adding them. The background is unloaded by the instance that loaded it, which
 * mBackgroundLoaded records between LoadResources and the destructor.
 */
#include "gui/GUIHeadsUpDisplay.h"

#include "engine/CResourceManager.h"
#include "engine/SafeArea.h"
#include "engine/Str.h"

#include <cstring>

void (*GUIHeadsUpDisplay::sOnDestroyed)() = nullptr;

GUIHeadsUpDisplay::GUIHeadsUpDisplay() : GUIUserInterface(nullptr), mBackgroundLoaded(0) {
    mLeft = float(gSafeArea.left);
    mTop = float(gSafeArea.top);
    mRight = float(gSafeArea.right);
    mBottom = float(gSafeArea.bottom);
    mType = kGUIHeadsUpDisplay;
    SetName("CurrTableHUD");
}

GUIHeadsUpDisplay::GUIHeadsUpDisplay(const GUIHeadsUpDisplay& other)
    : GUIUserInterface(other), mBackgroundLoaded(0) {
    mType = kGUIHeadsUpDisplay;
}

GUIHeadsUpDisplay::~GUIHeadsUpDisplay() {
    // Only the instance whose LoadResources brought the background in unloads it; a copy starts
    // with the flag at 0, so deleting it leaves the bitmap to its loader.
    if (mBackgroundLoaded && mBackgroundRSID != 0)
        CResourceManager::Instance()->UnloadResource(mBackgroundRSID);
    mBackgroundLoaded = 0;
    if (sOnDestroyed) sOnDestroyed();
}

GUIControlBase* GUIHeadsUpDisplay::Clone() {
    return new GUIHeadsUpDisplay(*this);
}

int GUIHeadsUpDisplay::LoadResources() {
    if (mBackgroundRSID != 0) {
        CResourceManager* rm = CResourceManager::Instance();
        // A background that is already loaded is used without setting the flag, and so is not
        // unloaded when this display goes.
        if (!rm->IsLoaded(mBackgroundRSID)) {
            char group[128];
            StrPrintf(group, sizeof group, "HUD Backround RSID:%d", int(mBackgroundRSID));
            if (!rm->LoadResource(mBackgroundRSID, group)) return 0;
            mBackgroundLoaded = 1;
        }
        mBackgroundBitmap = GuiPlatform::LoadBitmap(mBackgroundRSID);
    }
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->LoadResources();
    return 1;
}

int GUIHeadsUpDisplay::Render() {
    return RenderBackgroundAndChildren();
}

int GUIHeadsUpDisplay::Activate() {
    return ReloadOnActivate();
}

int GUIHeadsUpDisplay::WriteXML(FILE* file, int indent) {
    // The limit must be tested first: prefix has room for kGUIMaxDumpIndent characters and little
    // more.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIHeadsUpDisplay>", prefix)) return 0;
    for (GUIControlBase* child : mChildren) child->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUIHeadsUpDisplay>", prefix);
}

int GUIHeadsUpDisplay::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    GUIHUDSpecification spec;
    if (spec.ParseDocument(fileName, rsid)) spec.LoadValueFromElement(&spec.mParser.mRoot);
    GUIEnums_Close();
    for (GUIControlBase* c : spec.mCreatedControls) {
        if (!c) continue;
        c->SetParent(this);
        AddChild(c);
    }
    // From here the display holds the controls, not the specification.
    spec.mControlsHandedOver = 1;
    spec.ApplyBaseSettings(this);
    return 1;
}

GUIControlBase* GUIHUDSpecification::CreateControl(GUIControlBase*) {
    GUIHeadsUpDisplay* hud = new GUIHeadsUpDisplay();
    if (!hud) return nullptr;
    for (GUIControlBase* c : mCreatedControls) {
        if (!c) continue;
        c->SetParent(hud);
        hud->AddChild(c);
    }
    ApplyBaseSettings(hud);
    mControlsHandedOver = 1;
    return hud;
}
