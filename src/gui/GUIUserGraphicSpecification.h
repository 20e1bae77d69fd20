#pragma once

#include "gui/GUIGraphicSpecification.h"

// The element GUIUserControlledGraphic: mRSID, mWidth, mHeight, mX, mY and the limits mMinX,
// mMaxX, mDeltaX, mMinY, mMaxY, mDeltaY, mMinWidth, mMaxWidth, mDeltaWidth, mMinHeight, mMaxHeight,
// mDeltaHeight (scaled to the screen like the position and size).
class GUIUserGraphicSpecification : public GUIGraphicSpecification {
public:
    explicit GUIUserGraphicSpecification(const XmlElement* element) : GUIGraphicSpecification(element) {}

    const char* GetClassName() const override { return "GUIUserGraphicSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
