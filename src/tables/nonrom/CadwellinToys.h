#pragma once

// The Cadwellin toys: a movie screen that shows the library's LCD picture as one of the table's
// pre-rendered frames (MoviePlane), a captive ball and a lane of three captive balls kicked by
// their bumpers, a figure on a spring that balls and nudges shake (Vennet), the arm that the
// library's motor swings and that carries the Vennet and the table's light (VennetArm, encoder
// switches 71 and 72, home switch 73), and a second figure that nudges shake (Tobrick).

#include "objects/PBCallbackSets.h"
#include "objects/PBContact.h"

int CadwellinToys_MoviePlane(CPBUnique* toy);
int CadwellinToys_CaptiveBall(CPBUnique* toy);
int CadwellinToys_CaptiveMultiBall(CPBUnique* toy);
int CadwellinToys_CaptiveMultiBumper(CPBUnique* toy);
int CadwellinToys_Vennet(CPBUnique* toy);
int CadwellinToys_VennetArm(CPBUnique* toy);
int CadwellinToys_Tobrick(CPBUnique* toy);

// The three-ball lane's kick, with the bumper's contact.
int CadwellinToys_MultiKick(CPBUnique* lane, ContactRecord* contact);
// The frame the movie screen shows now (-1: none yet).
int CadwellinToys_MovieFrame(const CPBUnique* toy);

// The sets the table registers, in the registry's order.
extern const PBCallbackSetEntry kCadwellinToys[8];
