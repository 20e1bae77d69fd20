#pragma once

// The Brisvane toys: a rising figure that carries a linked part (Dancer) and a second rising part
// with its sounds (DancerLeg), a bell on a damped spring that balls set swinging and a coil kicks,
// whose angle the library reads as switch samples (Bell), a cannon that turns while its motor
// solenoid 32 is on and carries and fires a captured ball (Cannon), a flap that swaps its own
// collision with a linked object's (Diverter), a drain under the playfield that keeps the fifth
// ball and kicks it back on its solenoid (LowerDrain), and two pictures chosen by the machine's
// lamps (FireButton, Horns).

#include "objects/PBCallbackSets.h"

#include <cstdint>

int BrisvaneToys_Dancer(CPBUnique* toy);
int BrisvaneToys_DancerLeg(CPBUnique* toy);
int BrisvaneToys_Bell(CPBUnique* toy);
int BrisvaneToys_Cannon(CPBUnique* toy);
int BrisvaneToys_Diverter(CPBUnique* toy);
int BrisvaneToys_LowerDrain(CPBUnique* toy);
int BrisvaneToys_FireButton(CPBUnique* toy);
int BrisvaneToys_Horns(CPBUnique* toy);

// The sets the table registers, in the registry's order.
extern const PBCallbackSetEntry kBrisvaneToys[8];

// The 66 switch samples of the bell's last frame (tests).
constexpr int kBrisvaneBellSamples = 66;
const uint8_t* BrisvaneToys_BellSamples();
// The picture a FireButton or Horns toy shows now (-1 for another toy).
int BrisvaneToys_PictureIndex(const CPBUnique* toy);
// The package of a Brisvane resource for the table id the table was created for: the sound
// package (sounds 1) or the texture package (sounds 0).
uint16_t BrisvaneToys_Package(int tableId, int sounds);
