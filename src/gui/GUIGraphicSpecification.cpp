/*
 * Builds a graphic control from the values of its element, then puts the settings common to the
 * controls on top.
 */
#include "gui/GUIGraphicSpecification.h"

#include "gui/GUIGraphic.h"

GUIControlBase* GUIGraphicSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const float scale = GetFloat("mScale");
    const float rotation = GetFloat("mRotation");

    GUIGraphic* graphic = new GUIGraphic(rsid, width, height, parent, x, y);
    if (!graphic) return nullptr;
    graphic->mPoly.mAngle = rotation;
    // A negative scale keeps the width and height given above; 0 still goes through SetScale.
    if (scale >= 0.0f) graphic->SetScale(scale);
    ApplyBaseSettings(graphic);
    return graphic;
}
