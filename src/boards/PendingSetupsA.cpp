#include "boards/FamilySetups.h"

// Families whose boards are not built yet: no table id is theirs.
int Ravelmark_TableSetup(int) { return 0; }
int Sys6_TableSetup(int) { return 0; }
int Sys7_TableSetup(int) { return 0; }
int Sys9_TableSetup(int) { return 0; }
int Sys11_TableSetup(int) { return 0; }
int Mpu35_TableSetup(int) { return 0; }
