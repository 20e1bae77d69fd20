#pragma once

// The few kinds of line every test menu is made of. Each takes a small description: the text
// format, how to read and write the value it edits (usually lambdas over a global or an engine
// object) and its limits. A line re-reads its value each time it formats, so it never shows a
// stale copy, and it never writes a value outside its limits.

#include "testmode/TestMenu.h"

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>

// How a number or a choice behaves at its ends.
enum class TestRange {
    kClamp, // stops at the end
    kWrap,  // goes round to the other end
    kJump,  // a step past one end lands on the other end (a float too, where kWrap goes round)
};

// The value a format's conversion takes: int for "%d", double for "%f".
template <typename T> auto TestFormatArg(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return double(value);
    else
        return int(value);
}

// A number: right adds the step, left subtracts it (or the stepper decides), accept sets the
// reset value when there is one (or acts). A clamped number stays in [min, max]; a wrapped integer
// goes from max to min and back, a wrapped float stays in [min, max) (an angle in [0, 360)); a
// jumping number that steps past one end lands on the other.
template <typename T> class TestNumberLine : public GUITestModeItem {
public:
    struct Spec {
        const char* format; // one conversion for the value, e.g. "Mipmap bias: %.2f"
        std::function<T()> get;
        std::function<void(T)> set;
        T step = T(1);
        T min = T(0);
        T max = T(0);
        TestRange range = TestRange::kClamp;
        bool resettable = false; // accept sets reset
        T reset = T(0);
        // Irregular steps: the value after one step (direction +1 or -1), before the limits.
        std::function<T(T value, int direction)> stepper = nullptr;
        // The number shown in place of the value.
        std::function<T(T value)> shown = nullptr;
        // Accept does this too (after the reset, when there is one): restart, take a default;
        // answers the line's answer.
        std::function<int()> accept = nullptr;
        bool refresh = false; // a step changes what other lines show
    };

    TestNumberLine(GUIControlBase* menu, Spec spec) : GUITestModeItem(menu, ""), mSpec(std::move(spec)) {}

    int AdjustValue(int action) override {
        T value = mSpec.get();
        int answer = 1;
        if (action == kTestRight || action == kTestLeft) {
            const int direction = action == kTestRight ? 1 : -1;
            if (mSpec.stepper) {
                value = Limit(mSpec.stepper(value, direction));
            } else if constexpr (std::is_floating_point_v<T>) {
                value = Limit(T(direction > 0 ? value + mSpec.step : value - mSpec.step));
            } else {
                // Stepped wide, so a value read from a file at the type's end cannot overflow; an
                // integer that wraps lands on the other end.
                const int64_t next = int64_t(value) + direction * int64_t(mSpec.step);
                const bool clamp = mSpec.range == TestRange::kClamp;
                value = next > int64_t(mSpec.max)   ? (clamp ? mSpec.max : mSpec.min)
                        : next < int64_t(mSpec.min) ? (clamp ? mSpec.min : mSpec.max)
                                                    : T(next);
            }
            mSpec.set(value);
            value = mSpec.get(); // what the edited object took
            if (mSpec.refresh) RequestRefresh();
        } else if (action == kTestAccept) {
            if (mSpec.resettable) mSpec.set(mSpec.reset);
            if (mSpec.accept) answer = mSpec.accept();
            value = mSpec.get();
        }
        Printf(mSpec.format, TestFormatArg(mSpec.shown ? mSpec.shown(value) : value));
        return answer;
    }

    T Limit(T value) const {
        if (mSpec.range == TestRange::kClamp)
            return value < mSpec.min ? mSpec.min : value > mSpec.max ? mSpec.max : value;
        if (mSpec.range == TestRange::kJump)
            return value > mSpec.max ? mSpec.min : value < mSpec.min ? mSpec.max : value;
        if constexpr (std::is_floating_point_v<T>) {
            const T span = mSpec.max - mSpec.min;
            if (!(span > T(0)) || !std::isfinite(value)) return mSpec.min;
            while (value >= mSpec.max) value -= span;
            while (value < mSpec.min) value += span;
            return value;
        } else {
            return value > mSpec.max ? mSpec.min : value < mSpec.min ? mSpec.max : value;
        }
    }

    Spec mSpec;
};

using TestIntLine = TestNumberLine<int32_t>;
using TestFloatLine = TestNumberLine<float>;

// One of a list of named choices whose number may change while the menu is open (light sets,
// objects, volumes). Right and left move the index; a stored index beyond the list is pulled
// back inside before it is used or shown (and written back by an action other than showing).
// With first = -1 the index -1 is a choice too ("All").
class TestChoiceLine : public GUITestModeItem {
public:
    struct Spec {
        const char* format; // one "%s" for the chosen name, e.g. "Light Set: %s"
        std::function<int()> get;
        std::function<void(int)> set;
        std::function<int()> count;
        std::function<const char*(int index)> name;
        TestRange range = TestRange::kWrap;
        int first = 0;
        const char* none = "none"; // shown while the list is empty
        // While it answers false (no table loaded) the line answers 0 and changes nothing.
        std::function<bool()> available = nullptr;
        // Accept: acts on the chosen index (load it, apply it); answers the line's answer.
        std::function<int(int index)> accept = nullptr;
        const char* text = ""; // shown until the line first formats
    };

    TestChoiceLine(GUIControlBase* menu, Spec spec);
    int AdjustValue(int action) override;
    // The stored index pulled inside the current list; first - 1 when the list is empty.
    int CheckedIndex() const;

    Spec mSpec;
};

// An on/off switch. By default right switches on, left off and accept switches it over; a line
// whose adjust buttons switch either way sets kEitherSwitches.
class TestToggleLine : public GUITestModeItem {
public:
    enum Keys { kRightOnLeftOff, kEitherSwitches };
    struct Spec {
        const char* format; // one "%s" for the state, e.g. "Flipper Info: %s"
        std::function<int()> get;
        std::function<void(int)> set;
        const char* on = "On";
        const char* off = "Off";
        Keys keys = kRightOnLeftOff;
        bool acceptSwitches = true;
        // Accept acts on the state (restart, apply, open what it chose) in place of switching;
        // answers the line's answer.
        std::function<int(int on)> accept = nullptr;
    };

    TestToggleLine(GUIControlBase* menu, Spec spec);
    int AdjustValue(int action) override;

    Spec mSpec;
};

// A line that acts on accept (reset, load, apply). Its text is fixed unless it has a show step.
class TestActionLine : public GUITestModeItem {
public:
    struct Spec {
        const char* text;
        std::function<int()> act; // the line's answer
        std::function<void(GUITestModeItem& line)> show = nullptr;
        bool refresh = false; // the action changes other lines' values
    };

    TestActionLine(GUIControlBase* menu, Spec spec);
    int AdjustValue(int action) override;

    Spec mSpec;
};

// A line with rules of its own: apply gets every action (0 included) and answers the line's
// answer; show then writes the text, unless apply answered 0 (the text stays as it was).
class TestCustomLine : public GUITestModeItem {
public:
    struct Spec {
        const char* text; // shown until the first show
        std::function<int(int action)> apply;
        std::function<void(GUITestModeItem& line)> show;
    };

    TestCustomLine(GUIControlBase* menu, Spec spec);
    int AdjustValue(int action) override;

    Spec mSpec;
};

// A line that opens another test menu on accept; its text never changes.
class TestSubMenuLine : public GUITestModeItem {
public:
    TestSubMenuLine(GUIControlBase* menu, const char* text, int eventId, int32_t data0 = 0,
                    int32_t data1 = 0);
    int AdjustValue(int action) override;

    int32_t mEventId;
    int32_t mData[2];
};

// A line that writes a file on accept: write composes the file's bytes, which go to a temporary
// file renamed over the old one. The line then shows whether the file was written; after a
// failure the old file is still there. The line declines every action but accept (answers 0).
class TestFileLine : public GUITestModeItem {
public:
    struct Spec {
        const char* label;                             // "Save Path"
        std::function<const char*()> path;             // the file written (read at each save)
        std::function<bool(std::string& bytes)> write; // false abandons the save
    };

    TestFileLine(GUIControlBase* menu, Spec spec);
    int AdjustValue(int action) override;

    Spec mSpec;
    int32_t mResult = -1; // -1 not saved yet, 0 failed, 1 written
};
