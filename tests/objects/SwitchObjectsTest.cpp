// Every switch-carrying playfield object meets a real ball on a lane: its switch closes while the
// ball is at it and opens again (drop targets stay down with their switch closed; the pop-up tile
// reports closed at the hit and again once fully down).

#include "ObjectKitFixture.h"

namespace switch_objects_test {

using namespace object_kit_test;

class SwitchObjectsTest : public ObjectKitTest {};

TEST_F(SwitchObjectsTest, EachObjectClosesAndOpensItsSwitchWithARollingBall) {
    struct Case {
        int type;
        const char* name;
        std::vector<float> vars;
        std::vector<std::string> events;
        bool pulses; // the object also pulses its matrix switch for 100 ms
    };
    const std::vector<std::string> closeOpen = {"switch 7 1", "switch 7 0"};
    const Case cases[] = {
        {PB_OBJECTTYPE_OPTO, "Opto", {}, closeOpen, true},
        {PB_OBJECTTYPE_PROXIMITY, "Proximity", {}, closeOpen, true},
        {PB_OBJECTTYPE_TARGET, "Target", {0, 100}, closeOpen, true},
        {PB_OBJECTTYPE_TILE, "Tile", {60, 10, 10, 0, -1, 0, 0, 0}, {"switch 7 1"}, false},
        {PB_OBJECTTYPE_POPUP_TILE,
         "PopUpTile",
         {60, 10, 10, 0, -1, 0, 0},
         {"switch 7 1", "switch 7 1"},
         false},
        {PB_OBJECTTYPE_KICKBACK, "KickBack", {}, closeOpen, true},
        {PB_OBJECTTYPE_BUMPER, "Bumper", {0}, closeOpen, false},
        {PB_OBJECTTYPE_POPBUMPER, "PopBumper", {20, 5, 0}, closeOpen, true},
        {PB_OBJECTTYPE_SLINGSHOT, "Slingshot", {1}, closeOpen, true},
        {PB_OBJECTTYPE_GATE, "Gate", {80, -0.05f, 0.9f, 20}, closeOpen, false},
        {PB_OBJECTTYPE_TRAPPED_BUMPER, "TrappedBumper", {1}, closeOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        table->mEmulated = 1;
        PBObjectDef d = Def(c.type, c.name);
        for (size_t i = 0; i < c.vars.size(); ++i) d.params[i] = c.vars[i];
        d.switchNumber = 7;
        CPBTableObject* object = nullptr;
        RollInto(d, 20.0f, &object);
        ASSERT_NE(object, nullptr);
        gEvents.clear();
        Frames(200);
        EXPECT_EQ(gEvents, c.events);
        EXPECT_EQ(Pulsed(7, 100), c.pulses);
    }
}

TEST_F(SwitchObjectsTest, ASpinnerPulsesItsSwitchOncePerTurn) {
    table->mEmulated = 1;
    // Switch angle 180 from rest, closed for one frame per pass; no spring and light damping.
    CPBTableObject* spinner = nullptr;
    RollInto(Describe(PB_OBJECTTYPE_SPINNER, "Spinner", {0, 0.98f, 180, 1}), 40.0f, &spinner);
    ASSERT_NE(spinner, nullptr);
    Frames(300);
    const int closes = Count("switch 7 1");
    EXPECT_GE(closes, 3);
    // Every pass closes the switch for one frame and opens it in the next one that still moves.
    EXPECT_GE(Count("switch 7 0"), closes - 1);
    for (size_t i = 1; i < gEvents.size(); ++i) EXPECT_NE(gEvents[i], gEvents[i - 1]) << i;
}

} // namespace switch_objects_test
