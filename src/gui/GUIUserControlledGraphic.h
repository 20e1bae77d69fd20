#pragma once

#include "gui/GUIGraphic.h"

// A graphic that the user moves and resizes within limits: held controller buttons move it step
// by step and zoom it, and the pointer drags it. Clones and dumps are those of a plain graphic.
class GUIUserControlledGraphic : public GUIGraphic {
public:
    GUIUserControlledGraphic(RSID rsid, float width, float height, GUIControlBase* parent, float x, float y);
    ~GUIUserControlledGraphic() override;

    // Moves by held buttons (0x1000 left, 0x800 right, 0x4000 up, 0x2000 down), zooms (0x40 out,
    // 0x80 in) and follows a pointer dragging inside it. Never consumes input (3).
    int HandleInput(SGUIEvent* event) override;

    // One zoom step; 0 when the size was already at its limit in the direction of delta.
    int ResizeWidth(float delta);
    int ResizeHeight(float delta);

    float mMinX, mMaxX, mDeltaX;
    float mMinY, mMaxY, mDeltaY;
    float mMinWidth, mMaxWidth, mDeltaWidth;
    float mMinHeight, mMaxHeight, mDeltaHeight;
    int32_t mDragStart;
    float mLastPointerX, mLastPointerY;

private:
    void MoveX(float d);
    void MoveY(float d);
};
