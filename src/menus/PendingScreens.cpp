// Stand-ins for the routines of front-end screens that are not built yet: each does nothing and
// answers like a screen without content. A screen that is built defines its routine in its own
// file and deletes its line here.

#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"

int Extras_Refresh() { return 1; }
