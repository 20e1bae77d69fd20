/*
 * Draws one bitmap behind a group of child controls, and builds such a frame from its
 * specification element. The frame's position is an anchor point: Render works out the bitmap's
 * corner from it, using the alignment and the frame's own width and height. LoadResources records
 * in mBackgroundLoaded whether this frame did the loading, and SetRSID reads that flag before it
 * lets the old bitmap go.
 */
#include "gui/GUIFrame.h"

#include "engine/CResourceManager.h"
#include "gui/GUITextLabel.h"

GUIFrame::GUIFrame(float x, float y, float width, float height, RSID frameRSID, GUIControlBase* parent,
                   int alignX, int alignY)
    : GUIContainer(parent, 0), mFrameRSID(frameRSID), mFrameWidth(width), mFrameHeight(height),
      mBackgroundLoaded(0) {
    // The rectangle is stored unshifted whatever the alignment, because Render applies the
    // alignment to mLeft and mTop itself.
    mLeft = x;
    mTop = y;
    mRight = x + width;
    mBottom = y + height;
    mAlignX = alignX;
    mAlignY = alignY;
    mType = kGUIFrame;
    LoadResources();
}

GUIFrame::GUIFrame(const GUIFrame& other)
    : GUIContainer(other), mFrameRSID(other.mFrameRSID), mFrameWidth(other.mFrameWidth),
      mFrameHeight(other.mFrameHeight), mBackgroundLoaded(0) {}

GUIFrame::~GUIFrame() = default;

RSID GUIFrame::GetRSID() {
    return mFrameRSID;
}

GUIControlBase* GUIFrame::Clone() {
    return new GUIFrame(*this);
}

void GUIFrame::SetWidth(float width) {
    GUIControlBase::SetWidth(width);
    // Render sizes the bitmap from mFrameWidth, not from the rectangle, so both must change
    // together.
    mFrameWidth = width;
}

void GUIFrame::SetHeight(float height) {
    GUIControlBase::SetHeight(height);
    mFrameHeight = height;
}

int GUIFrame::SetRSID(RSID rsid) {
    if (rsid == mFrameRSID) return 1;
    // Only a bitmap that this frame loaded is released. The flag is cleared before LoadResources
    // runs, because that method can set it but never clears it.
    if (mBackgroundLoaded && mFrameRSID != 0) CResourceManager::Instance()->UnloadResource(mFrameRSID);
    mBackgroundLoaded = 0;
    mFrameRSID = rsid;
    return LoadResources();
}

int GUIFrame::HandleGUIEvent(const GUIMessage*, const void*) {
    return 1;
}

int GUIFrame::LoadResources() {
    if (mFrameRSID == 0) return 1;
    CResourceManager* rm = CResourceManager::Instance();
    if (!rm->IsLoaded(mFrameRSID)) {
        if (!rm->LoadResource(mFrameRSID)) return 0;
        // Reached only when this call did the loading; a bitmap found already loaded is not
        // claimed, so SetRSID will not unload it.
        mBackgroundLoaded = 1;
    }
    return 1;
}

int GUIFrame::Render() {
    if (mFrameRSID != 0) {
        BitmapHeader* bitmap = GuiPlatform::LoadBitmap(mFrameRSID);
        if (bitmap) {
            BitmapQuad quad{};
            quad.bitmap = bitmap;
            quad.srcU = 0.0f;
            quad.srcV = 0.0f;
            quad.srcW = bitmap->width;
            quad.srcH = bitmap->height;
            // With mLeft 100 and a width of 40, the bitmap starts at 100 for alignment -1, at 80
            // for 0 and at 60 for 1.
            quad.dstX = mLeft - float(mAlignX + 1) * mFrameWidth * 0.5f;
            quad.dstY = mTop - float(mAlignY + 1) * mFrameHeight * 0.5f;
            quad.dstW = mFrameWidth;
            quad.dstH = mFrameHeight;
            quad.flags = 0;
            GuiPlatform::DrawBitmapQuad(&quad);
        }
    }
    // A bitmap that could not be fetched is skipped without failing; the answer depends on the
    // children alone.
    return RenderChildren() != 0 ? 1 : 0;
}

int GUIFrame::Update() {
    return UpdateChildren() != 0 ? 1 : 0;
}

int GUIFrame::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUIFrame>", prefix)) return 0;
    if (!GUIControlBase::WriteXML(file, indent + 1)) return 0;
    if (!WriteDumpLine(file, "%s\t<mAlignX>%s</mAlignX>", prefix, GUIDump_AlignWord(mAlignX, false)))
        return 0;
    if (!WriteDumpLine(file, "%s\t<mAlignY>%s</mAlignY>", prefix, GUIDump_AlignWord(mAlignY, true))) return 0;
    char name[256];
    if (!GUIDump_ResourceName(mFrameRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mFrameRSID>%s</mFrameRSID>", prefix, name)) return 0;
    // A child's answer is ignored, so one that fails to write itself does not stop its siblings or
    // the closing tag.
    for (GUIControlBase* child : mChildren) child->WriteXML(file, indent + 1);
    return WriteDumpLine(file, "%s</GUIFrame>", prefix);
}

void GUIFrame::ClearSelection() {
    mSelected = nullptr;
    mHasSelection = 0;
}

void GUIFrame::SetSelection(GUIControlBase* control) {
    ClearSelection();
    for (GUIControlBase* child : mChildren) {
        // Only direct children can be selected; null or a control from elsewhere leaves the
        // selection cleared.
        if (child != control || !control) continue;
        mSelected = control;
        mHasSelection = 1;
        return;
    }
}

GUIControlBase* GUIFrameSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mFrameRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int alignX = GetInt("mAlignX");
    const int alignY = GetInt("mAlignY");
    GUIFrame* frame = new GUIFrame(x, y, width, height, rsid, parent, alignX, alignY);
    if (!frame) return nullptr;
    // Slots without a control are skipped. The hand-over flag is set only once the controls have
    // been added to the frame.
    for (GUIControlBase* c : mCreatedControls)
        if (c) frame->AddChild(c);
    ApplyBaseSettings(frame);
    mControlsHandedOver = 1;
    return frame;
}
