#pragma once

#include <cstdint>

// Why the program ends, and the way every cause takes to its end. The causes: the menus' Exit,
// the window's close (its close button, Alt+F4, the close message that a window manager or a
// desktop's log-out sends to any of the program's windows), SIGTERM, SIGINT, SIGHUP, and a lost
// display. The first request is the cause; later ones change nothing. Whatever the program is
// doing when it comes (a frame, a fade, a table's load, a message box, an online wait), it leaves
// that at its next step (the frame's next stage, the load's next step), saves what it owes,
// logs the cause once and ends: exit code 0 for an end that a player or the desktop asked for, 1
// for a lost display (ProgramEntry's end path).
//
// From the request on, the end writes what is owed (progress, a score at its initials, settings)
// before anything that can wait on the display, the renderer, audio or the network: no frame is
// drawn after the request, and an end asked for while the main thread waits on the display (a
// present that does not come back, an X server that has stopped) is run by the end's own thread
// (ProgramEnd_BeginEndThread), which saves without the display.
//
// The end is watched from the first request on, by its own steps: an end that goes on (a load
// giving way step by step, saving however slowly, closing the online session: the steps it marks)
// has the time it needs, up to kShutdownSeconds in all; one that makes no step for kEndStallSeconds
// is stalled (a display that does not answer, a lock never let go), and the watchdog ends the
// process with its line in the log (CrashHandlers.h): with exit code 1, or the end's own once what
// is owed was saved (what it cuts then comes after the save).
//
// A second SIGTERM, SIGINT or SIGHUP after a signal's request ends the process at once, as the
// uncaught signal does. SIGQUIT keeps its own meaning: it ends the process at once with a core.

enum ProgramEndCause : int {
    kEndNone = 0,
    kEndMenu,         // the menus' Exit
    kEndWindowClosed, // the window's close message
    kEndSigterm,
    kEndSigint,
    kEndSighup,
    kEndDisplayLost,
};

// An end that makes no progress for this long is stalled.
constexpr unsigned kEndStallSeconds = 5;

// Asks the program to end for the cause. Only the first request counts: 1 for it, 0 for a later
// one. It cuts the online requests under way and, once the program has installed its handlers
// (InstallCrashHandlers), starts the end's watchdog. Safe in a signal handler.
int ProgramEnd_Request(int cause);
// The cause of the end asked for (kEndNone while none was).
int ProgramEnd_Cause();
// Whether an end was asked for: from then on no frame is drawn and no update step runs; what is
// owed is saved next. Safe in a signal handler.
inline bool ProgramEnd_Asked() {
    return ProgramEnd_Cause() != kEndNone;
}
// The signal of a signal's cause (SIGTERM, SIGINT, SIGHUP), else 0.
int ProgramEnd_Signal();
// The cause's signal (0 for a cause that is no signal), and the cause of a signal (kEndNone for
// one that is no cause).
int ProgramEnd_SignalOfCause(int cause);
int ProgramEnd_CauseOfSignal(int signal);
// The line that names the cause in the log ("Quit requested by SIGTERM"); "" for kEndNone. A lost
// display's line carries its reason, which the end path gives.
const char* ProgramEnd_CauseText(int cause);
// The exit code of the end asked for: 1 for a lost display, else 0.
int ProgramEnd_ExitCode();
// A lost display's reason, for its line ("the connection to the X server :0 broke"), given before
// its request so that whichever thread runs the end logs it; "" until given.
void ProgramEnd_SetLostReason(const char* reason);
const char* ProgramEnd_LostReason();
// Logs the cause's line, once however often it is called (a lost display's with its reason: the
// one given, else the one set). A request's line is written when it is made (a lost display's
// waits for its reason).
void ProgramEnd_LogCause(const char* reason = nullptr);
// Writes the cause's line now, unless it was written: with system calls alone, to the open log (or
// appended to the closed log's file). Safe in a signal handler.
void ProgramEnd_LogCauseNow();
// The log started afresh (the start opens it a second time): a cause asked for before is written in
// it again.
void ProgramEnd_LogAfresh();
// The work goes on: the end's watchdog gives it kEndStallSeconds more. Safe in a signal handler.
void ProgramEnd_Progress();
uint32_t ProgramEnd_ProgressCount();
// A step of the end that may wait a while without a mark (saving to a slow disk, the online worker
// ending) runs while this lives: the watchdog takes it for progress (up to the end's whole time).
class ProgramEnd_Step {
public:
    ProgramEnd_Step();
    ~ProgramEnd_Step();
    ProgramEnd_Step(const ProgramEnd_Step&) = delete;
    ProgramEnd_Step& operator=(const ProgramEnd_Step&) = delete;
};
// Whether such a step runs. Safe in a signal handler.
int ProgramEnd_InStep();

// Between the steps of a long piece of work on the main thread (a table's load, the start's
// archives): whether the program is to end. It also asks the window system, without taking its
// messages, whether a window was closed or the display has gone (the program then ends from
// here), so that such work gives way at its next step rather than at its end. Marks progress.
int ProgramEnd_Noticed();
// The window system's question for ProgramEnd_Noticed: 1 when a close of a window waits (null:
// none is asked).
void ProgramEnd_SetWindowCheck(int (*closeAsked)());
// The question set now (null: none), so that work that must not meet the window system (a table
// check's load on a scratch table, which has no window) can leave it out for a while.
using ProgramEndWindowCheck = int (*)();
ProgramEndWindowCheck ProgramEnd_WindowCheck();

// ---- Who runs the end ----
// The game's state (the table, the menus, the progress block, the heaps' stack) is the main
// thread's, except while the main thread waits on something outside the program that may not come
// back (a HostOutsideWait: a frame's present, the window system's news). An end asked for while
// the main thread works is run by the main thread at its next step. An end asked for while it waits
// so (or once it steps into such a wait) is run by the end's thread, which takes the state
// meanwhile: it runs the work's end (the cause logged, what is owed saved, what needs no display
// shut down). As the end's last line is written it looks whether the main thread is still inside
// that wait (ProgramEnd_EndsWithoutTheMainThread): if so, it says so in the log and ends the
// process itself when the display needs nothing more (finishHere: the display gone, or no
// full-screen mode to give back). Otherwise (the wait came back, as the window system's news and a
// present do on a display that answers), or when the display still needs it, the main thread, back
// from its wait, finds the end run and ends the process (finish, which leaves the display as it
// found it).
struct ProgramEndWork {
    void (*end)();                  // the end up to the process's end; no window or GPU call
    int (*finishHere)();            // 1 when the end's thread may end the process itself
    void (*finish)(int mainThread); // ends the process (on the main thread or not); does not return
};
// On the main thread, once the work's end can run (the log open, the save folder held; the start
// then opens the display): the main thread holds the state from here, the end's thread starts and
// the host's outside waits let it go. Once a process.
void ProgramEnd_BeginEndThread(const ProgramEndWork& work);
// The main thread is to run the end: 1 when it does (it asked first, now or before: a start that
// failed keeps its end for the main thread), 0 when the end's thread ran it.
int ProgramEnd_Claim();
// Whether the main thread is inside a wait outside the program, not back for the game's state.
// Safe in a signal handler.
int ProgramEnd_MainThreadAway();
// On the end's thread, once it has run the end up to the log's last line: 1 when the main thread is
// still inside the wait it let the game go for ("The main thread waits on the display: the program
// ends without it" in the log, once): the end's thread ends the process where the display allows it.
// 0 when the main thread is back (it ends the process itself), and on any other thread. Decided
// once.
int ProgramEnd_EndsWithoutTheMainThread();
// On the main thread: the game's state is the main thread's again (the end path, begun inside an
// outside wait when the display was lost there). When the end's thread ran the end meanwhile, the
// process ends here (the work's finish). Nothing before ProgramEnd_BeginEndThread.
void ProgramEnd_HoldGame();
// What is owed is saved (the end's first step is through): a cut of the watchdog after it keeps
// the end's exit code. ProgramEnd_OwedSaved is safe in a signal handler.
void ProgramEnd_MarkOwedSaved();
int ProgramEnd_OwedSaved();

// Forgets the request (tests): no cause, the watchdog disarmed, online requests allowed again.
void ProgramEnd_Reset();
