#pragma once

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "platform/FrameTiming.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIComponentScreen;
class GUIControlSpecification;
class GUIControlBase;
class GUINamedComponent;

// Helpers that several components share.

// Two floats count as equal when the larger magnitude is 0 or their difference relative to it
// is below the tolerance (0.000001 tests for zero or an unchanged value, 0.01 for the same row
// or column).
bool FloatNearlyEqual(float a, float b, float tolerance);

// Reads "mName" of the control record into the component (a missing name is the empty text).
void Component_ReadName(GUIControlSpecification* spec, GUINamedComponent* component);
// A string key of the control record into a buffer; a missing key gives what GetString gives
// ("" for mName and mText, "Bad Value" for others).
void Component_ReadString(GUIControlSpecification* spec, const char* key, char* out, int outSize);
// An int or float key; the fallback when the key is missing.
int Component_ReadInt(GUIControlSpecification* spec, const char* key, int fallback);
float Component_ReadFloat(GUIControlSpecification* spec, const char* key, float fallback);

// The control as a GUIButtonGeneric (a control of type 19 built as one); null otherwise.
GUIButtonGeneric* Component_AsButton(GUIControlBase* control);
// The place of the control among the screen's children; -1 when it is not one of them.
int Component_ChildIndex(const GUIComponentScreen* screen, const GUIControlBase* control);
// Loads the resource afresh: unloaded first when it is loaded.
void Component_ReloadResource(RSID rsid);
// Loads the resource unless it is loaded already; true when this call loaded it. A picture that
// another screen loaded is that screen's: it still draws it, so only what this call loaded may be
// unloaded again by its caller.
bool Component_LoadResource(RSID rsid);
// The centre of the control's rectangle.
CVector2 Component_Centre(const GUIControlBase* control);
// Moves a control by (dx, dy): a button with its attachments, a label with its sub-labels, any
// other control by its position.
void Component_MoveBy(GUIControlBase* control, float dx, float dy);

// A point of the layout (back-buffer pixels, where the controls and the pointer positions of the
// GUI events live) to client pixels of the main window and back, through the letterbox that
// shows the back buffer inside the window. 0 when the window or back-buffer size is unknown
// (the point is left as it is).
int Component_LayoutToClient(int32_t* x, int32_t* y);
int Component_ClientToLayout(float* x, float* y);
// Places the system cursor on the layout point (cx, cy) and answers that point. The pointer reads
// the cursor back through the window's scaling, so it can report it a pixel or two of the layout
// off. A failing call leaves the cursor where it is.
CVector2 Component_SnapCursor(int32_t cx, int32_t cy);
