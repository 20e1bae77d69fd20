#pragma once

// Creates the application's leaderboard interface (once) and installs the online services into
// the seams the front end and the table core wait on: the front end's leaderboard worker and SQL
// reads, challenge points, the table core's score post and tournament game, and the menus'
// tournament and leaderboard services. Without a configured service everything stays offline:
// the leaderboard screens say there is no connection and play goes on.
void Online_Install();
// The per-frame leaderboard phase of the application.
void Online_UpdateFrame();
