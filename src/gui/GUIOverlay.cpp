/*
 * Builds, copies, draws and dumps a layer of child controls in which the sticky buttons refer to
 * the sticky pointer. The specification turns file elements into controls, the overlay adopts them
 * as children, and only then are the buttons linked, because the pointer may come after them in
 * the list. A copy has its links made anew. With several sticky pointers, the last one serves for
 * both linking and drawing.
 */
#include "gui/GUIOverlay.h"

#include "gui/GUIStickyButton.h"
#include "gui/StickyPointer.h"

// The type is tested before the cast because mPointerKind belongs to Pointer and can be read only
// once the control is known to be one. Null in gives null out.
StickyPointer* GUI_AsStickyPointer(GUIControlBase* control) {
    if (!control || control->mType != kGUIPointer) return nullptr;
    Pointer* pointer = static_cast<Pointer*>(control);
    return pointer->mPointerKind == 1 ? static_cast<StickyPointer*>(pointer) : nullptr;
}

GUIStickyButton* GUI_AsStickyButton(GUIControlBase* control) {
    if (!control || control->mType != kGUIButton) return nullptr;
    GUIButtonBase* button = static_cast<GUIButtonBase*>(control);
    return button->mHighlightKind == GUIButtonBase::kStickyKind ? static_cast<GUIStickyButton*>(button)
                                                                : nullptr;
}

StickyPointer* GUI_LastStickyPointer(GUIContainer* container) {
    StickyPointer* last = nullptr;
    for (GUIControlBase* child : container->mChildren)
        if (StickyPointer* p = GUI_AsStickyPointer(child)) last = p;
    return last;
}

void GUI_LinkStickyButtons(GUIContainer* container, StickyPointer* pointer) {
    for (GUIControlBase* child : container->mChildren)
        if (GUIStickyButton* b = GUI_AsStickyButton(child)) b->mStickyPointer = pointer;
}

// ---------------------------------------------------------------------------------------------
// GUIOverlay
// ---------------------------------------------------------------------------------------------

GUIOverlay::GUIOverlay() : GUIUserInterface(nullptr) {
    mOverlayFlags = 0;
    mType = kGUIOverlay;
}

GUIOverlay::GUIOverlay(const GUIOverlay& other) : GUIUserInterface(other) {
    mType = kGUIOverlay;
    // The copied buttons still name the source's pointer: give them the copy's (or none).
    GUI_LinkStickyButtons(this, GUI_LastStickyPointer(this));
}

GUIControlBase* GUIOverlay::Clone() {
    return new GUIOverlay(*this);
}

uint16_t GUIOverlay::GetOverlayFlags() {
    return mOverlayFlags;
}

int GUIOverlay::Activate() {
    return 1;
}

int GUIOverlay::DrawBackground() {
    return 1;
}

int GUIOverlay::Render() {
    if (!mVisible) return 1;
    int r = 1;
    StickyPointer* pointer = nullptr;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        GUIControlBase* child = mChildren[i];
        if (StickyPointer* p = GUI_AsStickyPointer(child)) {
            // Held back until the other children are drawn. Of two sticky pointers the later
            // replaces the earlier, which is then not drawn.
            pointer = p;
            continue;
        }
        r = child->Render();
        // A 2 ends the pass at once, so neither the later children nor the pointer are drawn.
        // Other results are overwritten by the next child.
        if (r == 2) return 2;
    }
    // The pointer is drawn above everything else.
    return pointer ? pointer->Render() : r;
}

int GUIOverlay::Update() {
    if (!mActive) return 1;
    return UpdateChildren();
}

int GUIOverlay::WriteXML(FILE* file, int indent) {
    // The prefix buffer has room for kGUIMaxDumpIndent + 2 characters, so a deeper indent is
    // refused before it is filled.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIOverlay>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    for (GUIControlBase* child : mChildren) child->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUIOverlay>", prefix);
}

int GUIOverlay::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    GUIOverlaySpecification spec;
    // A failed parse does not end the method: the overlay is set up from the values the spec holds
    // and the result is still 1.
    if (spec.ParseDocument(fileName, rsid)) spec.LoadValueFromElement(&spec.mParser.mRoot);
    GUIEnums_Close();

    const float width = spec.GetFloat("mWidth");
    const float height = spec.GetFloat("mHeight");
    const float x = spec.GetFloat("mX");
    const float y = spec.GetFloat("mY");
    mOverlayFlags = spec.mControllerButtons;
    // The file gives position and size, the control keeps edges: mX 10 and mWidth 200 become mLeft
    // 10 and mRight 210.
    mLeft = x;
    mTop = y;
    mRight = x + width;
    mBottom = y + height;

    StickyPointer* pointer = nullptr;
    for (GUIControlBase* c : spec.mCreatedControls) {
        if (!c) continue;
        AddChild(c);
        if (StickyPointer* p = GUI_AsStickyPointer(c)) pointer = p;
    }
    // Without a pointer in the file the links stay as they are, whereas the copy constructor
    // clears them.
    if (pointer)
        for (GUIControlBase* c : spec.mCreatedControls)
            if (GUIStickyButton* b = GUI_AsStickyButton(c)) b->mStickyPointer = pointer;
    // Records that the created controls now belong to the overlay and no longer to the spec, which
    // goes out of scope on return.
    spec.mControlsHandedOver = 1;
    spec.ApplyBaseSettings(this);
    return 1;
}

GUIControlBase* GUIOverlaySpecification::CreateControl(GUIControlBase* parent) {
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    GUIOverlay* overlay = new GUIOverlay();
    if (!overlay) return nullptr;
    overlay->SetParent(parent);
    // The order is left, right, top, bottom: x 10, y 20, width 200 and height 50 give 10, 210, 20,
    // 70.
    overlay->SetRect(GUIRect{x, x + width, y, y + height});
    overlay->mOverlayFlags = mControllerButtons;
    for (GUIControlBase* c : mCreatedControls)
        if (c) overlay->AddChild(c);
    // The overlay's sticky buttons follow its pointer, as when it builds itself from a file.
    if (StickyPointer* pointer = GUI_LastStickyPointer(overlay)) GUI_LinkStickyButtons(overlay, pointer);
    ApplyBaseSettings(overlay);
    mControlsHandedOver = 1;
    return overlay;
}
