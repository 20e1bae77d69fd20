#include "tables/common/Sys11Pieces.h"

#include "table/CPBTableObject.h"

void Sys11Diverters::Find(CPBTable& table) {
    a = table.FindObject("DiverterA");
    b = table.FindObject("DiverterB");
}

int Sys11Diverters::Set(bool onA, bool onB) {
    if (!a || !b) return 0;
    a->OnSolenoid(onA ? 1 : 0, 21);
    b->OnSolenoid(onB ? 1 : 0, 22);
    return 1;
}
