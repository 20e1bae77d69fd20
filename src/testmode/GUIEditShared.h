#pragma once

// What the GUI editors of the test mode share: the names they show, the steps of their position
// and size lines, the searches through the GUI's image resources, the outlines they draw about
// the edited UI and control, and the XML save of an edited UI.

#include "engine/ResourceArchive.h"
#include "testmode/TestMenu.h"

#include <cstdint>
#include <functional>
#include <string>

class GUIContainer;
class GUIControlBase;

// The base of the control editor and the UI editors: a test menu drawn over the UI it edits, with
// a yellow outline about the UI and a green one about the safe area; the UI gets every pad event
// before the menu's lines, so its controls can be tried while they are edited.
class GUIEditMenu : public TestMenu {
public:
    int HandleInput(SGUIEvent* event) override;
    int Render() override;

protected:
    // The UI drawn under the lines and given the input; null for none.
    virtual GUIContainer* ShownUI() = 0;
    // Outlines drawn between the UI's and the safe area's.
    virtual void DrawOutlines() {}
};

// The test mode's names of the GUI control types by type number (0 to 35); "Unset" outside.
const char* ControlTypeName(int type);
// "LEFT", "CENTER", "RIGHT" (or "TOP", "CENTER", "BOTTOM" when vertical) for -1, 0, 1.
const char* GUIEdit_AlignName(int align, bool vertical);

// The resource ids in which the editors look for image resources.
constexpr RSID kGUIImageFirst = 8441, kGUIImageLast = 8526;

// Steps of the position and size lines, by the triggers held now: 3 (6 with the left trigger,
// else 1 with the right); the size fraction 0.015 (0.04, else 0.005).
float GUIEdit_PositionStep();
float GUIEdit_SizeFraction();
// A position stepped by delta: above max it starts again at 0, below 0 it goes to max.
float GUIEdit_WrapPosition(float value, float delta, float max);
// A size grown (direction 1) or shrunk (-1) by its fraction, kept within 0 to max.
float GUIEdit_ScaleSize(float value, int direction, float fraction, float max);
// An alignment -1, 0, 1 stepped by direction, going round.
int GUIEdit_StepAlign(int align, int direction);

// Steps from start through the ring first..last (direction 1 up, -1 down; a candidate past one
// end goes on from the other) until test accepts a candidate; answers it, or start when none is
// accepted. A start outside the ring is stepped toward it; the search ends after one full pass
// over the ring either way.
RSID GUIEdit_RingSearch(RSID start, RSID first, RSID last, int direction,
                        const std::function<bool(RSID)>& test);
// The next (direction 1) or previous (-1) image resource of the GUI image range from current:
// when current lies in the range, the ids after (before) it going round, current last; else the
// whole range from its start (end). 0 when the range holds no image.
RSID GUIEdit_NextImage(RSID current, int direction);
bool GUIEdit_IsImage(RSID rsid);
// The first image of the range; 0 when there is none.
RSID GUIEdit_FirstImage();
// The lowest id of the range that is a loaded package of exactly count resources; 0 for none.
RSID GUIEdit_FindPackage(int count);

// Outline of a rectangle in the current fill colour: the left and top bars inside it, the right
// and bottom bars outside.
void DrawThickRectOutline(float left, float right, float top, float bottom, float width, float height,
                          float thickness);
// Outline of a control's rectangle in a colour, at the current draw alpha.
void GUIEdit_OutlineControl(GUIControlBase* control, uint8_t red, uint8_t green, uint8_t blue);
// Outline of the safe area in green.
void GUIEdit_OutlineSafeArea();

// Remembers the fill colour and puts it back when it goes.
class GUIEditFillColour {
public:
    GUIEditFillColour();
    ~GUIEditFillColour();

private:
    int32_t mRed = 255, mGreen = 255, mBlue = 255;
};

// The UI's XML as the file holds it; false (with a log line) when the writer stopped part-way,
// for example at a resource the enum tables have no name for.
bool GUIEdit_WriteXML(GUIControlBase* ui, std::string& bytes);
