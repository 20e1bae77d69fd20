#pragma once

// What the Alvin G dot-matrix tables share: the rest zone of the playfield (a ball in play inside
// it is weightless and quiet and counts as held), and the camera's choices around it.

#include "tables/common/RomTable.h"

class CPBBallBase;

// The ball's actor lies inside the rest zone.
bool AlvinG_InRestZone(const CPBBallBase* ball);
// Every ball in play rests in the zone or leaves it (BallToys_RestInZone).
void AlvinG_RestBalls(CPBTable& table);
// How the camera reads a ball slot: in play outside the zone free; trapping, captive or in the
// zone held; else out (kRomBall*).
int AlvinG_BallKind(const CPBBallBase* ball);
// 0 while a ball in play lies outside the zone or the player's multiball camera is on; else 1.
int AlvinG_CanResetCamera(CPBTable& table);
// Every object takes the reset, but at the end of a game (kind 4) the ball drains keep what they
// hold.
void AlvinG_ResetObjects(CPBTable& table, int kind);
