#pragma once

#include <cstdint>

// The repeat of a held key or pad button, one form for every menu that moves while a direction is
// held (the table grid, the lists, the controller select lists, the leaderboards, the test menus'
// lines): a press acts once, at once; held on, it acts again first after kHeldRepeatFirstMs, as a
// desktop's key repeat does, and then once every interval of the menu's own. Both spans are wall
// time (the timing clock), never drawn frames or update steps: a person's press of 50 to 150 ms is
// one step at any frame rate, and a hold repeats at the same pace however fast the program draws.
//
// The hold is followed through the bits the menu passes at each of its inputs. A menu that was not
// asked for a whole drawn frame or more (its screen was not on show, it lost the focus) may have
// missed the hold's end: the bits it passes then start a new hold, never one that is due to repeat.
// A menu that passes the bits it remembers of its earlier inputs keeps of them only those held now
// (GUIHeldRepeat_HeldNow): a key let go ends its hold.
constexpr int32_t kHeldRepeatFirstMs = 400;

// The buttons held at this update step, known while a pass of the GUI manager runs: the host's key
// state after the frame's events, as the step's input carries it. The input hub sends an input at
// every step while a button is held, so a step without one holds none. A menu that missed an input
// (another screen took it, an earlier pass ended early) would otherwise keep a key let go as held,
// and repeat it, or take its next press for the hold going on.
void GUIHeldRepeat_SetHeldNow(uint32_t bits);
void GUIHeldRepeat_ForgetHeldNow();
// 1 with the bits held now during a pass; 0 outside one (the bits a menu passes stand as they are).
int GUIHeldRepeat_HeldNow(uint32_t* bits);

class GUIHeldRepeat {
public:
    explicit GUIHeldRepeat(int32_t intervalMs) : mIntervalMs(intervalMs) {}

    // The bits held at this input and those among them newly pressed at it: 1 when the menu acts
    // now (a new press, or a hold whose repeat is due), else 0. No bits held ends the hold.
    int Step(uint32_t held, uint32_t pressed = 0);
    // The repeat alone, for a menu that sees presses by itself (it compares the held bits with
    // those of its last input): 1 when bits held since an earlier input are due to act again, and
    // 0 for bits that start a new hold.
    int RepeatDue(uint32_t held);
    // How long the current hold has lasted in milliseconds; 0 without one.
    int32_t HeldMs() const;
    // Forgets the hold: the bits next passed start a new one.
    void Reset();

    int32_t mIntervalMs; // between repeats after the first; 0 repeats at every input

private:
    enum Kind { kNothing, kNewHold, kDue, kHeld };
    Kind Follow(uint32_t held, uint32_t pressed);

    uint32_t mBits = 0;
    int64_t mStartUs = 0;
    int64_t mNextUs = 0;
    int64_t mFrame = -1; // the drawn frame of the last input
};
