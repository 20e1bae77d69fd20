#pragma once

#include "gui/GUIControlSpecification.h"

class GUIGraphic;

// The element GUIGraphic: mRSID, mWidth, mHeight, mX, mY, mScale (when not negative the size
// becomes the bitmap's own size times it) and mRotation (degrees).
class GUIGraphicSpecification : public GUIControlSpecification {
public:
    GUIGraphicSpecification() = default;
    explicit GUIGraphicSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIGraphicSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
