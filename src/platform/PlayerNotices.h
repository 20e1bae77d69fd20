#pragma once

#include <string>

// What the player is told about the start and the save files, where the player looks:
//  - a failure that ends the start (a missing or damaged archive, a folder that cannot be
//    written, no OpenGL 4.5, another copy running) is said on the standard error and, when a
//    display is open, in a message box; the program then ends with exit code 1;
//  - a notice (a save file that was refused and set aside, a save folder that cannot be written,
//    a save that failed) waits for the front end, which shows it on its main menu once.
// Every text names the file or folder and says what to do; each also goes to the log.

// A notice for the main menu; one already waiting is not added again. A notice with a topic is
// added once a run: later ones of the same topic are dropped (the player knows already).
void PlayerNotice_Add(const std::string& text, const char* topic = nullptr);
bool PlayerNotice_Waiting();
// Takes the first waiting notice (they show one at a time); false when none waits.
bool PlayerNotice_Take(std::string* text);

// Reports a failure that ends the start. The first one reported is kept: what fails after it
// follows from it.
void StartFailure_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The failure reported, or null.
const char* StartFailure_Text();
// Tells the player about the failure (the log, the standard error, a message box when a display
// is open; a start that failed without a report of its own points at the log) and returns the
// program's exit code, 1. The box waits kStartFailureBoxSeconds for the player, then closes
// unanswered with a line in the log (within the start's end, which is cut after 30 seconds).
int StartFailure_Tell();
constexpr int kStartFailureBoxSeconds = 25;
// Forgets the failure and the notices (tests).
void PlayerNotices_Reset();
