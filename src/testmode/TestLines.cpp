/*
 * Applies actions to the lines of the test menus. Typically AdjustValue reads the value through
 * the spec's functions, changes and stores it when the action asks for that, then formats the text
 * from the result, so one call both edits and redraws. Its return value is the line's answer,
 * which a spec's own accept, act or apply can decide.
 */
#include "testmode/TestLines.h"

#include "engine/FileIO.h"
#include "engine/Log.h"

// ---- Choice ----

TestChoiceLine::TestChoiceLine(GUIControlBase* menu, Spec spec)
    : GUITestModeItem(menu, spec.text), mSpec(std::move(spec)) {}

// With three entries and first 0, a stored 7 gives 2 and a stored -4 gives 0. The stored value
// itself is left alone.
int TestChoiceLine::CheckedIndex() const {
    const int last = mSpec.count() - 1;
    if (last < mSpec.first) return mSpec.first < 0 ? mSpec.first : -1;
    const int index = mSpec.get();
    return index < mSpec.first ? mSpec.first : index > last ? last : index;
}

int TestChoiceLine::AdjustValue(int action) {
    if (mSpec.available && !mSpec.available()) return 0;
    const int last = mSpec.count() - 1;
    if (last < mSpec.first && mSpec.first >= 0) {
        Printf(mSpec.format, mSpec.none); // nothing to choose from
        return 1;
    }
    // Keeps top from falling below first, so a list whose only choice is a negative first stays on
    // it.
    const int top = last < mSpec.first ? mSpec.first : last;
    int index = CheckedIndex();
    if (action == kTestRight || action == kTestLeft) {
        index += action == kTestRight ? 1 : -1;
        // With three entries, first -1 and kWrap, right from 2 goes to -1 and left from -1 goes to
        // 2.
        if (index > top) index = mSpec.range == TestRange::kWrap ? mSpec.first : top;
        if (index < mSpec.first) index = mSpec.range == TestRange::kWrap ? top : mSpec.first;
    }
    // A stale index (the list shrank since it was stored) is shown inside the list and written
    // back by the first action on the line; showing changes nothing.
    if (action != kTestShow && index != mSpec.get()) mSpec.set(index);
    int answer = 1;
    // Runs after set, so accept finds the new index already stored.
    if (action == kTestAccept && mSpec.accept) answer = mSpec.accept(index);
    const char* name = mSpec.name(index);
    Printf(mSpec.format, name ? name : mSpec.none);
    return answer;
}

// ---- Toggle ----

TestToggleLine::TestToggleLine(GUIControlBase* menu, Spec spec)
    : GUITestModeItem(menu, ""), mSpec(std::move(spec)) {}

// An accept function takes precedence over acceptSwitches: it gets the state as 0 or 1, and
// nothing is switched here.
int TestToggleLine::AdjustValue(int action) {
    int on = mSpec.get() ? 1 : 0;
    int answer = 1;
    if (action == kTestRight || action == kTestLeft) {
        if (mSpec.keys == kEitherSwitches)
            on = !on;
        else
            on = action == kTestRight;
        mSpec.set(on);
    } else if (action == kTestAccept && mSpec.accept) {
        answer = mSpec.accept(on);
    } else if (action == kTestAccept && mSpec.acceptSwitches) {
        on = !on;
        mSpec.set(on);
    }
    Printf(mSpec.format, on ? mSpec.on : mSpec.off);
    return answer;
}

// ---- Action ----

TestActionLine::TestActionLine(GUIControlBase* menu, Spec spec)
    : GUITestModeItem(menu, spec.text), mSpec(std::move(spec)) {}

// The action runs before show, so the text can tell its result; accept on a line without act still
// answers 1.
int TestActionLine::AdjustValue(int action) {
    int answer = 1;
    if (action == kTestAccept && mSpec.act) {
        answer = mSpec.act();
        if (mSpec.refresh) RequestRefresh();
    }
    if (mSpec.show) mSpec.show(*this);
    return answer;
}

// ---- Custom ----

TestCustomLine::TestCustomLine(GUIControlBase* menu, Spec spec)
    : GUITestModeItem(menu, spec.text), mSpec(std::move(spec)) {}

// apply is called without a test and must be set, since an empty std::function throws; show may be
// empty.
int TestCustomLine::AdjustValue(int action) {
    const int answer = mSpec.apply(action);
    if (answer && mSpec.show) mSpec.show(*this);
    return answer;
}

// ---- Sub-menu ----

TestSubMenuLine::TestSubMenuLine(GUIControlBase* menu, const char* text, int eventId, int32_t data0,
                                 int32_t data1)
    : GUITestModeItem(menu, text), mEventId(eventId), mData{data0, data1} {}

int TestSubMenuLine::AdjustValue(int action) {
    if (action == kTestAccept) TestMode_SendMenuEvent(mEventId, mData[0], mData[1]);
    return 1;
}

// ---- File ----

TestFileLine::TestFileLine(GUIControlBase* menu, Spec spec)
    : GUITestModeItem(menu, spec.label), mSpec(std::move(spec)) {}

int TestFileLine::AdjustValue(int action) {
    if (action == kTestAccept) {
        std::string bytes;
        const char* path = mSpec.path();
        // When write answers false the && stops there and the file is not touched.
        mResult =
            mSpec.write(bytes) && SysFile_WriteWhole(path, bytes.data(), uint32_t(bytes.size())) ? 1 : 0;
        if (!mResult) DebugLog("Test mode: \"%s\" not written; the old file is kept", path ? path : "");
    }
    if (mResult < 0)
        Printf("%s", mSpec.label);
    else if (mResult)
        Printf("%s: saved %s", mSpec.label, mSpec.path());
    else
        Printf("%s: FAILED, %s not written", mSpec.label, mSpec.path());
    // Only accept saves; the adjust buttons are declined.
    return action == kTestAccept ? 1 : 0;
}
