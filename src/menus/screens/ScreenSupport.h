#pragma once

#include "menus/screens/MenuText.h"

#include <cstdint>
#include <string>

class CMenuManager;
class GUIButtonBase;
class GUIButtonGeneric;
class GUIComponentScreen;
class GUIControlBase;
class GUIGraphic;
class GUITextLabel;

// Helpers that the front-end screens share: the menu manager, texts by interface language and
// control look-ups that tolerate a missing control.

CMenuManager* Menus();
// Requests a menu: the change happens at the menu manager's next update.
void RequestMenu(int menu);

// A control of the screen on show: the menu manager's current screen first, then the screens on
// the GUI manager's stack (from the bottom). Type 0 looks by name alone. Null when missing.
GUIControlBase* FindOnScreen(int type, const char* name);
// The same, by name or by type and name; null when missing or of another class.
GUIControlBase* FindNamed(const char* name);
GUIButtonGeneric* FindButton(const char* name);
GUITextLabel* FindLabel(const char* name);
GUIGraphic* FindGraphic(const char* name);
GUIComponentScreen* FindComponentScreen(const char* name);

// Shows (1) or hides (0) a control, activity and visibility together; a null control is skipped.
void ShowControl(GUIControlBase* control, int on);
// Puts the keys' focus on the button, in whatever holds it there (a controller menu, a component
// screen's highlight): a screen that opens on another button than its first, or comes back to the
// button the player left; a null button, or one where no focus goes, is skipped.
void FocusOnButton(GUIControlBase* button);
// The button the keys' focus stands on in a screen (nested menus and screens included); null when
// it shows none.
GUIButtonBase* FocusedButton(GUIControlBase* screen);
// A button of a screen as the player knows it again when the screen is made anew: its name and
// the value it carries ("Name@96", a grid's table) or else which of the screen's buttons of that
// name it is ("Name#0"); and the button of a screen that answers to such a name (null when none
// does).
std::string ButtonIdentity(GUIControlBase* screen, GUIButtonBase* button);
GUIButtonBase* ButtonByIdentity(GUIControlBase* screen, const char* identity);
// Sets the text of a control when there is one.
void SetControlText(GUIControlBase* control, const char* text);
// Closes up the columns of every controller menu of a screen over the buttons it hides (a button
// a table or a set-up leaves out leaves no hole); a null screen is skipped.
void CloseUpMenuColumns(GUIControlBase* screen);

// Releases every entry the resource manager keeps under a group (its UnloadGroup takes one entry
// per call).
void UnloadWholeResourceGroup(const char* group);

// Copies of a list's template button, made on the OBJECT heap; null when none can be made.
GUIButtonGeneric* CopyTemplateButton(GUIButtonGeneric* templ);

// Stacks the list's children into a column under its first child and numbers them (the first 0,
// child k the value k - 1, so that each copy after the template carries its place in the list
// counted from 0), then starts the list's selection component (when it has one) on the list.
void StackListButtons(GUIComponentScreen* list, const char* selectionComponent);
