#pragma once

// Why the last table load stopped, for the player: one clause that says what is wrong and what to
// do ("its definition has no object \"Trap_Teleport\", which its table class's start needs: add
// ..."), set where the load stops. The load clears it when it starts; the table check and the
// front end show it ("<Title> cannot be played: <reason>."). Empty when no reason was given. The
// load itself logs no reason: whoever ran it logs the line once.

// The longest line the check, the front end and the log keep (a longer one would lose its end).
constexpr int kTableReasonMax = 1024;

void TableLoad_ClearReason();
void TableLoad_SetReason(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* TableLoad_Reason();
// A reason that passes with the moment (the machine short of memory, the display): the load may
// pass at another time, so nothing keeps it as the table's answer. TableLoad_ReasonPasses tells
// the last reason set apart (false after TableLoad_SetReason and TableLoad_ClearReason).
void TableLoad_SetPassingReason(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool TableLoad_ReasonPasses();

// An object block of the definition that the load did not make on the table (its Object row names
// no kind the program makes, or it has none): TableLoad_SetObjectReason then says that the kind is
// the fault. Forgotten with the reason (TableLoad_ClearReason).
void TableLoad_NoteObjectNotMade(const char* name);

// The reason for an object of the definition that the class's start needs by name: missing
// (found false; a block of that name that the load did not make is told as such), or there
// but of a kind that makes no actor.
void TableLoad_SetObjectReason(const char* name, bool found);
