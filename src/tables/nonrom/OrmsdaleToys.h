#pragma once

// The Ormsdale toys: the Kestrin slider, a target that the library's motor carries between its
// rest position and its end position (hit switch 1, end switches 71 and 72, encoder switch 37),
// and the ram slider, which reports a touching ball on switch 34 and on solenoid 12 runs out to
// its end and back, kicking the ball that last touched it.

#include "objects/PBCallbackSets.h"

#include <cstdint>

int OrmsdaleToys_KestrinSlider(CPBUnique* toy);
int OrmsdaleToys_RamSlider(CPBUnique* toy);

// The sets the table registers.
extern const PBCallbackSetEntry kOrmsdaleToys[2];

// The encoder counter shared by the sliders (tests).
extern int32_t gOrmsdaleEncoder;
