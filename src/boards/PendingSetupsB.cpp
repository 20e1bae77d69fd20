#include "boards/FamilySetups.h"

// Families whose boards are not built yet: no table id is theirs.
int Corvexa_TableSetup(int) { return 0; }
