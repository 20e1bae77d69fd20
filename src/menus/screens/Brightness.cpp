// Room and bulb brightness: two percentages that pick a point inside the ranges the current
// table's lighting definition gives, handed to the post-processing as parameters 1 and 2. Each
// table keeps its pair in the lighting block ("%sLighting.dat"), stored when the player leaves
// through "OMBackCB".

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"
#include "engine/LocalisedStrings.h"
#include "menus/screens/OptionScreens.h"
#include "menus/screens/OptionsMenu.h"
#include "menus/screens/ScreenSupport.h"
#include "platform/PostFx.h"
#include "table/TableGlobals.h"

#include <algorithm>

namespace brightness {

// Written as they stand in every build (these are not the localised arrays).
const char* const kRoomTexts[5] = {"Room Brightness", "Luminosit ambiante", "Camera luminosit",
                                   "Zimmer-Helligkeit", "Sala brillo"};
const char* const kBulbTexts[5] = {"Bulb Brightness", "Luminosit Ampoule", "Lampadina luminosit",
                                   "Birne-Helligkeit", "Bombilla Brillo"};

int Language() {
    return gLanguageIndex >= 0 && gLanguageIndex <= 4 ? gLanguageIndex : 0;
}

void LabelIn(const char* buttonName, const char* labelName, const char* text) {
    GUIButtonGeneric* button = OptionButton(buttonName);
    if (!button) return;
    if (GUIControlBase* label = button->FindControl(kGUITextLabel, labelName)) label->SetText(text);
}

// The point at percent inside a range, whichever order its ends were stored in.
float Point(float a, float b, int32_t percent) {
    const float low = std::min(a, b), high = std::max(a, b);
    return low + (high - low) * float(percent) * 0.01f;
}

int32_t Clamp(int32_t value) {
    return std::clamp(value, 0, 100);
}

void SliderChanged(const char* name, int32_t& setting) {
    auto* slider = dynamic_cast<GUISlider*>(FindOnScreen(kGUISlider, name));
    if (!slider) return;
    const float value = slider->mValue;
    setting = value >= 100.0f ? 100 : value > 0.0f ? int32_t(value) : 0;
    Brightness_Apply();
    gOptionsChangedFlag = 1;
}

void RoomSliderChanged(void*) {
    SliderChanged("EnvAmbientSlider", RoomBrightness());
}

void BulbSliderChanged(void*) {
    SliderChanged("EnvBrightSlider", BulbBrightness());
}

void RoomUp(void*) {
    RoomBrightness() = Clamp(RoomBrightness() + 1);
    Brightness_Apply();
    gOptionsChangedFlag = 1;
}

void RoomDown(void*) {
    RoomBrightness() = Clamp(RoomBrightness() - 1);
    Brightness_Apply();
    gOptionsChangedFlag = 1;
}

} // namespace brightness

int32_t& RoomBrightness() {
    return gDisplayBrightnessSetting[0];
}

int32_t& BulbBrightness() {
    return gDisplayBrightnessSetting[1];
}

void Brightness_SetTableRange(float sourceLow0, float source0, float sourceHigh0, float brightLow0,
                              float bright0, float brightHigh0) {
    DisplayBrightness_Setup(source0, bright0, sourceLow0, brightLow0, sourceHigh0, brightHigh0);
    Brightness_Apply();
}

void Brightness_Apply() {
    using namespace brightness;
    LabelIn("EnvAmbientButton", "ENVLabel", kRoomTexts[Language()]);
    LabelIn("EnvBrightButton", "BrightLabel", kBulbTexts[Language()]);
    const PBDisplayBrightness& b = gDisplayBrightness;
    PostFx_SetParam(1, Point(b.sourceLow, b.sourceHigh, RoomBrightness()));
    PostFx_SetParam(2, Point(b.brightLow, b.brightHigh, BulbBrightness()));
}

void Brightness_RegisterCallbacks() {
    using namespace brightness;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("EnvAmbientSliderChangeCB", nullptr, RoomSliderChanged);
    gui->RegisterPressCallback("EnvBrightSliderChangeCB", nullptr, BulbSliderChanged);
    gui->RegisterPressCallback("OMAmbientLeftCB", nullptr, RoomUp);
    gui->RegisterPressCallback("OMAmbientRightCB", nullptr, RoomDown);
}
