// Drop tiles and pop-up tiles.

#include "ObjectKitFixture.h"

#include "objects/CPBTile.h"

namespace tile_test {

using namespace object_kit_test;

// Checks how drop tiles and pop-up tiles answer ball hits, coils and resets. The helpers build a
// tile from round numbers, hand it contacts straight through its static contact callback and step
// it with Update, so depths and times follow from the number of updates, each standing for 16 ms.
// Results are read from the tile's state, depth and collision flag and from the shared gEvents
// list, where a switch change appears as "switch 7 1". That list grows through a test, so it is
// cleared before a step whose events are to be counted alone.
class TileTest : public ObjectKitTest {
protected:
    // Drop depth 60, 10 a frame down and up, drop solenoid 30, re-arm lockout 100 ms.
    CPBTile* MakeTile(float minimumSpeed = 0, int direction = 0, int keepCollision = 0) {
        // The drop coil is told by the fifth parameter, not by its place in the solenoid list: the
        // bank test puts 31 first in that list, and it still raises the tiles.
        PBObjectDef d =
            Describe(PB_OBJECTTYPE_TILE, "Tile",
                     {60, 10, 10, minimumSpeed, 30, float(keepCollision), float(direction), 100}, 7, 30);
        d.solenoids[1] = 31; // the reset coil
        d.position = {0, 0, 100};
        return Make<CPBTile>(WithMesh(d, Box({-50, 0, 0}, {50, 20, 80})));
    }
    // Full height 50, 10 a frame, down solenoid 40, holding coil 41.
    CPBPopUpTile* MakePopUp(int direction = 0) {
        PBObjectDef d =
            Describe(PB_OBJECTTYPE_POPUP_TILE, "PopUp", {50, 10, 10, 0, 40, 0, float(direction)}, 7, 40);
        d.solenoids[1] = 41;
        return Make<CPBPopUpTile>(WithMesh(d, Box({-50, 0, 0}, {50, 20, 80})));
    }
    // The two classes have callbacks of their own. Whatever is not a CPBTile goes to the pop-up
    // callback, so pass nothing but these two kinds.
    static int Hit(CPBTableObject* tile, CPBBall* ball) {
        return Touch(dynamic_cast<CPBTile*>(tile) ? CPBTile::ContactCallback : CPBPopUpTile::ContactCallback,
                     tile, ball);
    }
    static int Enabled(CPBTableObject* o) { return o->GetActor()->mBoundingVolume->mEnabled; }
    // Updates before it looks, so the result is at least 1 even if the tile is already in that
    // state. After 100 updates it gives up with -1, which fails a comparison with an expected
    // count instead of hanging the test.
    int FramesUntil(CPBTile* tile, int32_t state) {
        for (int frame = 1; frame <= 100; ++frame) {
            tile->Update();
            if (tile->mState == state) return frame;
        }
        return -1;
    }
};

TEST_F(TileTest, ATileHitTwiceInOneFrameDropsOnce) {
    CPBTile* tile = MakeTile();
    ASSERT_NE(tile, nullptr);
    CPBBall* ball = BallAt({0, -100, 72}, {0, 30, 0});
    Hit(tile, ball);
    // The first hit has already moved the tile out of its up state, so this one must add neither a
    // switch event nor a sound.
    Hit(tile, ball);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 1"});
    EXPECT_EQ(CountSound(TableSoundId(17)), 1);
    EXPECT_EQ(tile->mState, kPBTileDropping);
    EXPECT_EQ(Enabled(tile), 0);
    // 60 deep at 10 a frame takes 6 updates, and the tile ends at height 100 - 60 = 40.
    EXPECT_EQ(FramesUntil(tile, kPBTileDown), 6);
    EXPECT_FLOAT_EQ(Position(tile).z, 40.0f);
    EXPECT_EQ(CountSound(TableSoundId(17)), 2); // the drop sound again at the bottom
}

TEST_F(TileTest, OnlyHitsFromItsDirectionAndAboveItsSpeedDropATile) {
    struct Case {
        int direction;
        float minimumSpeed;
        CVector3 velocity;
        bool drops;
    };
    // Direction 0 takes a ball from anywhere; 1 needs travel toward +y, 2 toward -y, 3 toward +x
    // and 4 toward -x. With direction 0 the minimum is held against the whole speed: (6, 8) is
    // exactly 10 and passes, (6, 7.9) is about 9.92 and fails. Otherwise just the part along the
    // direction counts, so (30, 9) fails for +y and (10, 30) passes for +x.
    const Case cases[] = {
        {0, 0, {0, -1, 0}, true},   {1, 0, {0, 5, 0}, true},      {1, 0, {0, -5, 0}, false},
        {2, 0, {0, -5, 0}, true},   {2, 0, {0, 5, 0}, false},     {3, 0, {5, 0, 0}, true},
        {3, 0, {-5, 0, 0}, false},  {4, 0, {-5, 0, 0}, true},     {4, 0, {5, 0, 0}, false},
        {0, 10, {6, 8, 0}, true},   {0, 10, {6, 7.9f, 0}, false}, {1, 10, {30, 9, 0}, false},
        {3, 10, {10, 30, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.direction << " " << c.minimumSpeed << " " << c.velocity.x << "," << c.velocity.y);
        Reload();
        CPBTile* tile = MakeTile(c.minimumSpeed, c.direction);
        Hit(tile, BallAt({0, -100, 72}, c.velocity));
        EXPECT_EQ(tile->mState, c.drops ? kPBTileDropping : kPBTileUp);
        EXPECT_EQ(gEvents.size(), c.drops ? 1u : 0u);
    }
}

TEST_F(TileTest, TheCoilsDropAndRaiseTheTileAndARaisedTileIgnoresHitsDuringItsLockout) {
    CPBTile* tile = MakeTile();
    CPBBall* ball = BallAt({0, -100, 72}, {0, 30, 0});
    // The object's own OnSolenoid takes the state first and the coil second, the reverse of
    // table->OnSolenoid in the bank test.
    tile->OnSolenoid(1, 30); // the drop coil
    EXPECT_EQ(tile->mState, kPBTileDropping);
    EXPECT_EQ(FramesUntil(tile, kPBTileDown), 6);
    tile->OnSolenoid(0, 31);
    EXPECT_EQ(tile->mState, kPBTileDown); // a release does nothing
    tile->OnSolenoid(1, 31);
    EXPECT_EQ(tile->mState, kPBTileRising);
    // The tile is solid again as soon as it starts to rise, not when it is up.
    EXPECT_EQ(Enabled(tile), 1);
    Hit(tile, ball); // within the 100 ms lockout
    EXPECT_EQ(tile->mState, kPBTileRising);
    for (int i = 0; i < 3; ++i) tile->Update();
    EXPECT_FLOAT_EQ(tile->mDepth, 30.0f);
    for (int i = 0; i < 4; ++i) tile->Update();                                 // 112 ms: the lockout is over
    EXPECT_EQ(gEvents, (std::vector<std::string>{"switch 7 1", "switch 7 0"})); // up after 6 frames
    tile->OnSolenoid(1, 30);
    tile->Update();
    tile->Update();
    // With no lockout running, the hit below counts. The tile is 20 deep here, and one rising
    // update brings it to 10.
    tile->mLockout = 0;
    tile->OnSolenoid(1, 31);
    tile->Update();
    gEvents.clear();
    Hit(tile, ball); // while rising: drops again from where it is
    EXPECT_EQ(tile->mState, kPBTileDropping);
    EXPECT_FLOAT_EQ(tile->mDepth, 10.0f);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 1"});
}

TEST_F(TileTest, AResetRaisesADownTileAtOnceUnlessTheOperatorMenuHoldsIt) {
    struct Case {
        int kind;
        int operatorMenu;
        bool resets;
    };
    // The operator menu holds off kinds 0 and 4, while 1, 2 and 5 raise the tile in spite of it.
    // Kind 3 does nothing even with the menu closed.
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {4, 1, false}, {4, 0, true},
                          {2, 1, true}, {1, 1, true},  {5, 1, true},  {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " operator " << c.operatorMenu);
        Reload();
        CPBTile* tile = MakeTile(0, 0, 1);
        tile->OnSolenoid(1, 30);
        FramesUntil(tile, kPBTileDown);
        EXPECT_EQ(Enabled(tile), 0); // kept until down
        gEvents.clear();
        gOperatorMode = c.operatorMenu;
        // No Update follows: state, collision and height must be right when Reset returns.
        tile->Reset(c.kind);
        EXPECT_EQ(tile->mState, c.resets ? kPBTileUp : kPBTileDown);
        EXPECT_EQ(Enabled(tile), c.resets ? 1 : 0);
        EXPECT_FLOAT_EQ(Position(tile).z, c.resets ? 100.0f : 40.0f);
        EXPECT_EQ(gEvents.size(), c.resets ? 1u : 0u);
    }
}

TEST_F(TileTest, ABankOfDropTilesIsResetWhenAllAreDown) {
    // Three tiles on reset coil 31 (switches 1, 2, 3); the machine fires the coil once every
    // switch of the bank is closed.
    CPBTile* tiles[3];
    for (int i = 0; i < 3; ++i) {
        PBObjectDef d = Describe(PB_OBJECTTYPE_TILE, "Tile", {60, 10, 10, 0, 30, 0, 0, 100}, i + 1, 31);
        d.position = {float(i) * 100.0f, 0, 100};
        tiles[i] = Make<CPBTile>(WithMesh(d, Box({-50, 0, 0}, {50, 20, 80})));
    }
    std::vector<int> closed(4, 0);
    // Reads the events in order, so the last state of a switch wins, then empties the list so that
    // none is read twice. Slot 0 of closed stays unused because the switches count from 1.
    auto machine = [&]() {
        for (const std::string& e : gEvents) {
            int n = 0, state = 0;
            if (std::sscanf(e.c_str(), "switch %d %d", &n, &state) == 2 && n >= 1 && n <= 3)
                closed[n] = state;
        }
        gEvents.clear();
        if (closed[1] && closed[2] && closed[3]) {
            table->OnSolenoid(31, 1);
            table->OnSolenoid(31, 0);
        }
    };
    CPBBall* ball = BallAt({0, -300, 72}); // away from the tiles: the hits are handed over
    for (int i = 0; i < 3; ++i) {
        Hit(tiles[i], ball);
        // Eight frames cover a full drop of 6. After the third hit they cover one frame until the
        // coil fires, as a switch closes at the hit and not at the bottom, and 6 more for the
        // first two tiles to rise.
        for (int frame = 0; frame < 8; ++frame) {
            field->Frame();
            machine();
        }
        EXPECT_EQ(tiles[i]->mState, i < 2 ? kPBTileDown : kPBTileUp) << i;
    }
    for (CPBTile* tile : tiles) {
        EXPECT_EQ(tile->mState, kPBTileUp);
        EXPECT_EQ(Enabled(tile), 1);
        EXPECT_FLOAT_EQ(Position(tile).z, 100.0f);
    }
    EXPECT_EQ(closed, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TileTest, AHitKicksTheBallUnlessTheMachineIsTilted) {
    for (int tilted : {0, 1}) {
        Reload();
        CPBTile* tile = MakeTile();
        tile->mPhysics.maxTransferVel = 12.0f;
        gTilted = tilted;
        Hit(tile, BallAt({0, -100, 72}, {0, 30, 0}));
        EXPECT_EQ(tile->mState, kPBTileDropping);
        // The push points against the ball's travel and is as long as maxTransferVel. A tilt takes
        // away the push but not the drop.
        EXPECT_TRUE(Near(tile->mPushVector, tilted ? CVector3{} : CVector3{0, -12, 0}, 1e-5f)) << tilted;
    }
}

TEST_F(TileTest, APopUpTileRisesOnItsHoldingCoilAndDropsWhenHitOrReleased) {
    CPBPopUpTile* tile = MakePopUp(1);
    ASSERT_NE(tile, nullptr);
    tile->Reset(2);
    EXPECT_EQ(tile->mState, kPBTileDown);
    EXPECT_EQ(Enabled(tile), 0);
    gEvents.clear();
    tile->OnSolenoid(1, 41);
    EXPECT_EQ(Enabled(tile), 1);
    // 50 high at 10 a frame takes 5 updates.
    for (int i = 0; i < 5; ++i) tile->Update();
    EXPECT_EQ(tile->mState, kPBTileUp);
    EXPECT_EQ(gEvents, std::vector<std::string>{"switch 7 0"});

    Hit(tile, BallAt({0, -100, 72}, {0, -10, 0})); // toward -y: not this tile's direction
    EXPECT_EQ(tile->mState, kPBTileUp);
    Hit(tile, BallAt({0, -100, 72}, {0, 10, 0}));
    EXPECT_EQ(tile->mState, kPBTileDropping);
    for (int i = 0; i < 5; ++i) tile->Update();
    EXPECT_EQ(tile->mState, kPBTileDown);

    // Within 250 ms of the hit the holding coil cannot raise it; later it can.
    tile->OnSolenoid(0, 41);
    tile->OnSolenoid(1, 41);
    EXPECT_EQ(tile->mState, kPBTileDown);
    // The 5 updates of the drop and these 11 make 16, or 256 ms since the hit, just past the wait.
    for (int i = 0; i < 11; ++i) tile->Update();
    tile->OnSolenoid(1, 41);
    EXPECT_EQ(tile->mState, kPBTileRising);
    for (int i = 0; i < 5; ++i) tile->Update();

    // The holding coil lets go, or the down solenoid fires: it lowers.
    tile->OnSolenoid(0, 41);
    EXPECT_EQ(tile->mState, kPBTileDropping);
    EXPECT_EQ(Enabled(tile), 0);
    for (int i = 0; i < 5; ++i) tile->Update();
    tile->OnSolenoid(1, 41);
    for (int i = 0; i < 5; ++i) tile->Update();
    // The holding coil is still on here, so the down solenoid has to win over it.
    tile->OnSolenoid(1, 40);
    EXPECT_EQ(tile->mState, kPBTileDropping);
}

} // namespace tile_test
