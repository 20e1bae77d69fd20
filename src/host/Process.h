#pragma once

// Starting other programs. A program is started by itself, never through a shell: it is named
// by a path or by a plain name looked up on PATH, and each argument reaches it exactly as given,
// so nothing in an argument (blanks, quotes, ";", "$") is ever interpreted.

// Starts the program with the arguments (args may be null when argCount is 0) and waits for it.
// 1 when it ran, with its exit status in exitCode (when not null; 128 + n when signal n ended
// it); 0 when it could not be started.
int Process_Run(const char* program, const char* const* args, int argCount, int* exitCode);
// Starts the program and returns at once; it is reaped when it ends. 1 when started, else 0.
int Process_Start(const char* program, const char* const* args, int argCount);
// The user's text editor: $VISUAL, else $EDITOR, else "xdg-open".
const char* Process_UserEditor();
