/*
 * Builds a fixed column of ball lines around two globals, the debug-text switch gTestShowBallInfo
 * and BallMoveSpeed. The ball count is read once in the constructor and fixes the layout: three
 * general lines, one line per ball, the speed line, then one location line per ball.
 * OnSelectionChanged relies on that order to decide when the camera may fly.
 */
#include "testmode/BallInfoMenu.h"

#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "testmode/TestModeState.h"
#include "testmode/TestLines.h"

#include <cfloat>

float BallMoveSpeed = 1.0f;

namespace ball_info_menu {

// A line of a ball slot: "n Location: NA" once the slot is empty, else the text it had.
class BallLine : public GUITestModeItem {
public:
    BallLine(GUIControlBase* menu, int ball) : GUITestModeItem(menu, "BallLocation: 0,0,0"), mBall(ball) {}
    int AdjustValue(int) override {
        // Checked against the live table each time, since it may hold fewer balls than when the
        // menu was built. The index test comes before the slot is fetched.
        if (!gCurrentTable || mBall >= gCurrentTable->mBallCount || !GetTableBall(mBall))
            Printf("%d Location: NA", mBall);
        return 1;
    }
    int mBall;
};

int TableBalls() {
    if (!gCurrentTable) return 0;
    const int n = gCurrentTable->mBallCount;
    // Clamps to 0 to 8, so a count of -1 gives 0 and 12 gives 8.
    return n < 0 ? 0 : n > CBallInfoMenu::kMaxBalls ? CBallInfoMenu::kMaxBalls : n;
}

} // namespace ball_info_menu

CBallInfoMenu::CBallInfoMenu() {
    using namespace ball_info_menu;
    mBalls = TableBalls();
    // A line that only shows text: its action does nothing and returns 1.
    auto fixed = [](const char* text) { return TestActionLine::Spec{text, [] { return 1; }}; };
    Add<TestActionLine>(fixed("Frame:"));
    Add<TestActionLine>(fixed("SubFrame:"));
    TestToggleLine::Spec info;
    info.format = "ShowBallInfo: %s";
    info.get = [] { return gTestShowBallInfo; };
    info.set = [](int on) { gTestShowBallInfo = on; };
    info.keys = TestToggleLine::kEitherSwitches;
    info.acceptSwitches = false;
    Add<TestToggleLine>(info);
    for (int i = 0; i < mBalls; ++i) Add<TestActionLine>(fixed("0 Col:"));
    // Three general lines and the ball lines come first: with 2 balls the speed line is 5 and the
    // location lines are 6 and 7.
    mSpeedLine = 3 + mBalls;
    TestFloatLine::Spec speed;
    speed.format = "Location MoveSpeed: %.2f";
    speed.get = [] { return BallMoveSpeed; };
    speed.set = [](float s) { BallMoveSpeed = s; };
    // The range is left fully open because the stepper below applies its own limits.
    speed.min = -FLT_MAX;
    speed.max = FLT_MAX;
    // Hundredths below 0.1, tenths above; between 0.01 and 100.
    speed.stepper = [](float s, int direction) {
        if (direction > 0) {
            s = s < 0.1f ? s + 0.01f : s + 0.1f;
            return s > 100.0f ? 100.0f : s;
        }
        if (s <= 0.1f) {
            s -= 0.01f;
            return s < 0.01f ? 0.01f : s;
        }
        // A tenth step down stops at 0.1, so 0.15 goes to 0.1 and not 0.05; hundredths take over
        // from there.
        s -= 0.1f;
        return s < 0.1f ? 0.1f : s;
    };
    speed.resettable = true;
    speed.reset = 1.0f;
    // Shown a hundredth high, as the tool always has.
    speed.shown = [](float s) { return s + 0.01f; };
    Add<TestFloatLine>(speed);
    for (int i = 0; i < mBalls; ++i) Add<BallLine>(i);
    // Has to follow the last Add to reach all lines. The cast is unchecked, so everything added
    // here must be a GUITestModeItem.
    for (GUIControlBase* line : mChildren) static_cast<GUITestModeItem*>(line)->mLive = 1;
    Finish();
}

int CBallInfoMenu::OnSelectionChanged(int direction) {
    // Flight is on for the lines after the speed line, or throughout when there are no balls.
    gTestCameraFlyEnabled = mBalls == 0 || mSelectedIndex > mSpeedLine ? 1 : 0;
    return TestMenu::OnSelectionChanged(direction);
}
