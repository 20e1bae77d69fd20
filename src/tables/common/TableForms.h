#pragma once

// The override bodies that several table classes share, once each: a table class's override calls
// the form it takes and keeps only what is its own. The trivial forms (no effect, answer 1; or
// the CPBTable operation itself) need no body here.

#include <cstdint>

class CPBTableObject;

class CPBLampBase;
class CPBTable;

// The trough of exactly `positions` places (4 or 6), filled: the first trough switches of the
// definition become the places' switches whatever the definition's trough size. 1.
int TableForm_FillTrough(CPBTable* table, int positions);

// The ball forms of tables whose last `spare` balls belong to a toy and never enter play.
// ResetBalls: every other ball back to its start, out of play; then the table's FillTrough. 1.
int TableForm_ResetBallsSpare(CPBTable* table, int spare = 1);
int TableForm_CountBallsInPlaySpare(CPBTable* table, int spare = 1); // state not 0
int TableForm_CountActiveBallsSpare(CPBTable* table, int spare = 1); // state 1

// The current player's multiball-camera flag is 1 (a player index outside 0 to 3 reads player 0).
bool TableForm_MultiballCameraOn();

// 1 when no ball is in play (the table's CountBallsInPlay) and the current player's multiball
// camera flag is not 1.
int TableForm_CanResetCameraNoBallInPlay(CPBTable* table);
// The same with no active ball (the table's CountActiveBalls).
int TableForm_CanResetCameraNoActiveBall(CPBTable* table);
// The pop bumpers "PopBumperA" to "PopBumperC" and (unless left out) the slingshots
// "SlingShotLeft" and "SlingShotRight" kick (and sound) on a ball's contact by themselves rather
// than from the machine's solenoids; missing ones are skipped.
void TableForm_BumpersKickOnContact(CPBTable* table, bool slingshots = true);
// A collision object's mesh solid (1) or passable (0); nothing for another object or none.
void TableForm_SetWallSolid(CPBTableObject* wall, int solid);

// The trough of the definition's size (its first `switches` trough switches at most) holding the
// table's first `balls` balls in order, each tagged with its ball (index + 1), the switches
// applied after each; with `fifo` the ball that went in first leaves first (its tag stays at the
// first place). 1.
int TableForm_FillTroughTagged(CPBTable* table, int switches, int balls, bool fifo = false);

// The game of a rules-in-code table ends: no game, the game-running flag cleared, EndGame(0).
// Answers arg.
int TableForm_GameOverRules(CPBTable* table, int arg);

// The light level of a rules-in-code table: 0 while tilted; lamps by their mode (of lampGroup),
// flashers, GI strings and always-on lights full, unique lights by their state.
float TableForm_LightLevelRules(CPBTable* table, int kind, int index, int lampGroup = 0);

// The fading pause: a pause fades the sound-effect voice out over 500 ms, a resume sets
// *soundResumed; both then run the CPBTable operation, whose answer this is.
int TableForm_SetSoundActiveFading(CPBTable* table, int resume, int32_t* soundResumed);
// The class's frame half of it: after a resume the sound-effect voice fades back to the sound
// effects' volume over 100 ms and *soundResumed is cleared.
void TableForm_FadeSoundBack(int32_t* soundResumed);

// The two-voice fade: as the fading form, with a second voice faded beside the sound-effect
// voice: the ambient sound's (its stream's voice when the ambient plays as a stream), or with
// music set the music stream's voice while music plays, else the ambient voice. Its frame half
// fades that voice back to 100 % over 100 ms.
int TableForm_SetSoundActiveTwoVoices(CPBTable* table, int resume, int32_t* soundResumed, bool music = false);
void TableForm_FadeTwoVoicesBack(int32_t* soundResumed, bool music = false);

// A lamp of the table's lamp groups; null for a group or lamp out of range or missing.
CPBLampBase* TableForm_LampAt(CPBTable& table, int group, int lamp);
// The lamp (null: nothing) steady in `mode`: its value 1 for any mode but off, its blinking and
// timing cleared, the state applied.
void TableForm_SetLampState(CPBLampBase* lamp, int mode);
// The lamp (null: nothing) blinking from its on half: onMs lit, offMs dark, its value 1.
void TableForm_BlinkLamp(CPBLampBase* lamp, int onMs, int offMs);

// Every player's score 0 and no player's state saved.
void TableForm_ClearScores();

// Init, normalised: the CPBTable Init's answer as 1 or 0.
int TableForm_InitNormalised(CPBTable* table);

// The library's flipper buttons: (right held, left held, right beyond, left beyond) written
// straight into switch bits 72, 74, 76 and 78. 1.
int TableForm_SetFlipperButtonsLibrary(int rightHeld, int leftHeld, int rightBeyond, int leftBeyond);

// The light level of a rules-in-code table with its lamps in lamp group 0 and its flashers in
// lamp group 1: lamps and flashers by their mode (a missing one counts as lit, index -1 is lit),
// GI strings and always-on lights full, unique lights by their state. The tilt changes nothing.
float TableForm_LightLevelTwoGroups(CPBTable* table, int kind, int index);

// The light level of the kinds past the lamps and flashers: GI strings (2, 3) full, or dark while
// tilted when giTilts is set; always-on lights (4, 5, 6, 8) full; unique lights (7) by their
// state; 0 for any other kind.
float TableForm_LightLevelFixed(CPBTable* table, int kind, int index, bool giTilts = false);

// The light level of a ROM table whose transparent plastics fade (levels 0..1 of the two fades):
// lamps and flashers from the machine's bits as they stand (with the table's invert flags),
// "LightGI1" 1 - plastics[0], "LightGI2" plastics[1], "LightGI3" to "LightGI5" the I/O block's
// GI strings 2 to 4 (level 1 to 8 as 0 to 1, a dark string 0), unique lights by their state and
// always-on lights full; 0 for any other kind.
float TableForm_PlasticsLightLevel(CPBTable* table, int kind, int index, const float plastics[2]);
