#pragma once

#include "gui/CScreenPoly.h"
#include "gui/GUIControlBase.h"

// A control that shows one bitmap resource as a screen quad. It keeps its bitmap loaded while it
// needs it (releasing it only when it loaded it itself), moves its quad with its rectangle,
// reports whether the pointer is over it and offers a shrink-and-darken animation step. The quad
// keeps its top-left corner at the rectangle's top-left corner (the quad's own alignment stays 0).
class GUIGraphic : public GUIControlBase {
public:
    // No parent, no bitmap, empty rectangle.
    GUIGraphic();
    // Under the parent with the fixed default GUI bitmap at its own size at (0, 0).
    explicit GUIGraphic(GUIControlBase* parent);
    // The bitmap at its own size, its top-left corner at (x, y).
    GUIGraphic(RSID rsid, GUIControlBase* parent, float x, float y);
    // The bitmap at the given size (0 keeps the bitmap's own size in that direction).
    GUIGraphic(RSID rsid, float width, float height, GUIControlBase* parent, float x, float y);
    // Only the sub-rectangle (srcU, srcV, srcW, srcH) of the bitmap, at its own pixel size.
    GUIGraphic(RSID rsid, float srcU, float srcV, float srcW, float srcH, GUIControlBase* parent, float x,
               float y);
    // The copy never owns the bitmap; its angle is 0 and its alignment left/top.
    GUIGraphic(const GUIGraphic& other);
    // Copies the control and the quad; the target keeps its angle. The target owns the bitmap only
    // when it loaded that same bitmap itself; a bitmap it owned and no longer shows is released.
    GUIGraphic& operator=(const GUIGraphic& other);
    ~GUIGraphic() override;

    RSID GetRSID() override;
    GUIControlBase* Clone() override;
    void SetHeight(float height) override;
    void SetX(float x) override;
    void SetPosition(const CVector2& position) override;
    void SetY(float y) override;
    void SetScale(float scale) override;
    void SetWidth(float width) override;
    void SetAlignX(int align) override;
    void SetAlignY(int align) override;
    // 0 for a resource that is not an image (the old bitmap stays).
    int SetRSID(RSID rsid) override;
    int LoadResources() override;
    // Records whether the pointer is over the graphic; never consumes input (answers 3).
    int HandleInput(SGUIEvent* event) override;
    // 0 when the quad of a graphic with a bitmap was not drawn.
    int Render() override;
    int WriteXML(FILE* file, int indent) override;

    virtual void SetCentreX(float x);
    virtual void SetCentreY(float y);

    int SetupBitmap(RSID rsid, float width, float height, float x, float y);
    // One step of the shrink-and-darken animation, t from 0 (normal) to 1 (shrunk to 90 %,
    // darkened and inactive).
    int AnimateScaleFade(float t);

    RSID mRSID;
    CScreenPoly mPoly;
    int32_t mOwnsBitmap;
    int32_t mPointerOver;
    int32_t mPointerDown;
    int32_t mTint;

private:
    void InitDefaults();
    // Destination size = drawn size = (width, height), quad re-placed.
    void SetDrawSize(float width, float height);
};

// The graphics that texts draw inline where they carry an icon code "{n}".
constexpr int kInlineIconCount = 20;
extern GUIGraphic InlineIconTable[kInlineIconCount];
// The text renderer's inline-code hook: draws icon n at the pen and advances the pen past it. An
// index outside the table draws nothing and leaves the pen.
int InlineIconCallback(void* user, int n, int* penX, int* penY);
