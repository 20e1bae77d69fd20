#pragma once

// Creates the application's leaderboard interface (once) and installs the online services into
// the seams the front end and the table core wait on: the front end's leaderboard worker and SQL
// reads, challenge points, the table core's score post and tournament game, and the menus'
// tournament and leaderboard services. Without a configured service everything stays offline:
// the leaderboard screens say there is no connection and play goes on.
void Online_Install();
// Ends the leaderboard interface (its worker first) at the program's orderly end, before the exit
// handlers run; without it the interface is left to the process's end, never destroyed then.
void Online_Shutdown();
// The per-frame leaderboard phase of the application; a session the service no longer knows
// logs the player out here (the stored account id is only a cache of the session's).
void Online_UpdateFrame();
// The front end's log-out: the session ends on the service and is forgotten here. When the
// service did not confirm the end, the player is told (kLogOutUnconfirmed) once the menus rest.
void Online_LogOut();
extern const char* const kLogOutUnconfirmed;
// The head-to-head mode's part of each update pass: its callbacks registered, its network started
// once the player is in the head-to-head menu, the queue looked at and scores exchanged in a match.
void Online_StepHeadToHead();
