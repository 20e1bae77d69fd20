/*
 * Gives each test a new playfield whose table writes down what objects tell it. SetUp installs
 * recorders for sounds and vibrations, and the objects' calls then end up in two global lists:
 * gSounds for sounds, gEvents for vibrations and table calls as text. Tests read the lists through
 * CountSound, Happened and Count, which compare whole entries, so the text formats here are part
 * of what tests rely on. Both lists are emptied before and after each test.
 */
#pragma once

// The objects tests' fixture: a generated playfield, and recorders for the sounds, the pad
// vibrations and the switches the objects report.

#include "support/PhysicsPlayfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace objects_test {

using namespace physics_playfield;

struct Played {
    RSID rsid;
    uint32_t percent;
};
inline std::vector<Played> gSounds;
inline std::vector<std::string> gEvents;

inline int RecordSound(RSID rsid, uint32_t percent) {
    gSounds.push_back({rsid, percent});
    return 1;
}
inline int RecordVibration(int ms, float left, float right) {
    char b[96];
    // Three decimals make the text predictable: 100, 0.5 and 1 give "vibrate 100 0.500 1.000".
    std::snprintf(b, sizeof b, "vibrate %d %.3f %.3f", ms, double(left), double(right));
    gEvents.emplace_back(b);
    return 1;
}

// The table sound of an index (package 151).
inline RSID TableSoundId(int index) {
    return kTableSoundBase + RSID(index);
}
inline int CountSound(RSID rsid) {
    int n = 0;
    for (const Played& p : gSounds) n += p.rsid == rsid ? 1 : 0;
    return n;
}

// A table that records what the objects tell it.
class RecordingTable : public CPBTable {
public:
    // The overrides do not call CPBTable, so its own handling of these events does not run.
    RecordingTable() : CPBTable(0) {}
    int SetSwitch(int n, int closed) override { return Event("switch %d %d", n, closed); }
    int SetDedicatedSwitch(int n, int closed) override { return Event("dedicated %d %d", n, closed); }
    int SetCabinetButton(int n, int state) override { return Event("cabinet %d %d", n, state); }
    int OnBallDrained(CPBBallBase* ball) override {
        // A null ball is recorded as state -1.
        return Event("drained state=%d", ball ? ball->mState : -1);
    }
    int OnPlungerExit() override { return Event("plunger exit"); }
    int OnPlungerRelease(CPBBallBase*) override { return Event("plunger release"); }
    int SelectDefaultCamera(int mode, int argument) override { return Event("camera %d", mode); }
    int SetCameraMode(int mode) override { return Event("camera mode %d", mode); }
    int IsMultiballCameraActive() override { return multiballCamera; }

    // The answer of IsMultiballCameraActive, for a test to set.
    int multiballCamera = 0;

private:
    // The attribute counts the hidden this as argument 1, so the format is 2 and the values start
    // at 3.
    int Event(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char b[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(b, sizeof b, format, args);
        va_end(args);
        gEvents.emplace_back(b);
        return 1;
    }
};

// The playfield with a recording table in place of the plain one.
class ObjectsTest : public testing::Test {
protected:
    void SetUp() override {
        gSounds.clear();
        gEvents.clear();
        field = std::make_unique<Playfield>([]() -> CPBTable* { return new RecordingTable(); });
        // The unchecked cast holds because the factory above makes a RecordingTable; the pointer
        // is only borrowed from field.
        table = static_cast<RecordingTable*>(field->table);
        TableSound_SetResourcePlayer(RecordSound);
        gPlayerVibrate = RecordVibration;
        RandomSeed(1);
        gGameStarted = 1;
    }
    void TearDown() override {
        // Destroyed while the recorders are still installed; the lists are cleared last, which
        // also removes anything recorded during destruction.
        field.reset();
        TableSound_SetResourcePlayer(nullptr);
        gPlayerVibrate = nullptr;
        gGameStarted = 0;
        gTilted = 0;
        gSounds.clear();
        gEvents.clear();
    }

    bool Happened(const std::string& event) const {
        for (const std::string& e : gEvents)
            if (e == event) return true;
        return false;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : gEvents) n += e == event ? 1 : 0;
        return n;
    }

    std::unique_ptr<Playfield> field;
    RecordingTable* table = nullptr;
};

// Compares axis by axis with the limit included, so a tolerance of 0 asks for equal values; a NaN
// fails.
inline ::testing::AssertionResult Near(const CVector3& a, const CVector3& b, float tolerance) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within "
                                         << tolerance << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace objects_test
