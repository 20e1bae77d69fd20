#pragma once

// Challenge mode: a run of tables played one after the other for a combined score.

// Leaves a challenge (or a game quit to the main menu): back to the normal game mode, the run
// state cleared, the table's game restarted and the player taken back to the menus.
void ChallengeQuit();
