/*
 * Runs the turning head on a test playfield and checks its motor cam, faces, collisions, eye
 * paths, lamps, sounds and camera request. The fixture packs an archive with textures and a head
 * model, adds two eye traps and two eye-path collisions, then makes and resets the head. The tests
 * change inputs such as gPalsenorHead, EMUIO.Lamps or the traps' holding flag, call Update, and
 * read the result from the head, its actors and the recorded events. Update does the work frame by
 * frame, so an input has no effect on the checks until it has run.
 */
#include "BallAssets.h"
#include "ObjectsFixture.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBPalsenorHead.h"
#include "scene/CBoundingVolume.h"
#include "scene/CStaticActor.h"

#include <cstring>
#include <string>

namespace palsenor_head_test {

using namespace objects_test;

// An eye trap whose held ball the test decides.
class EyeTrap : public CPBTrapBase {
public:
    const char* GetClassName() const override { return "EyeTrap"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TRAP; }
    int Reset(int) override { return 1; }
    int Create(void*, PBPlacement, CVector3, CVector3, float, float, int, const PBBallStackDef&, int,
               CVector3, int, CVector3, int, int) override {
        return 1;
    }
    // Answers from the flag below, so a test can put a ball in an eye without moving one there.
    int IsHoldingBall() override { return holding; }
    int holding = 0;
};

// FaceTextureItem compares the upper 16 bits of a texture id with this to tell a lamp texture from
// the model's own.
constexpr RSID kTexturePackage = 3203;

// The head on the objects test playfield, with its face textures (package 3203) and a model of
// twelve materials, the eye traps and the eye-path collisions.
class CPBPalsenorHeadTest : public ObjectsTest {
protected:
    CPBPalsenorHeadTest() : renderer(kGpuBackendNull) {}

    void SetUp() override {
        ObjectsTest::SetUp();
        // The mesh hooks are installed before anything is loaded, so that the head model is read
        // through them.
        MeshModel_InstallResourceHooks();
        dir.Write("tex.bin", ball_assets::BitmapBytes());
        dir.Write("head.bin", ball_assets::MeshBytes(3202, 12));
        // Ids count up from 3202: the model's own texture, then package 3203 with 172 face
        // textures, then the model itself as 3204. The highest face texture checked is item 169,
        // which lies inside the package.
        std::string manifest = "first 3202\nentry 141 0 tex.bin\npackage\n";
        for (int i = 0; i < 172; ++i) manifest += "entry 141 0 tex.bin\n";
        manifest += "end\nentry 142 0 head.bin\n";
        ASSERT_TRUE(PackArchive(dir, "head.rez", manifest));
        ASSERT_NE(OpenResourceArchive(dir.File("head.rez").c_str()), nullptr);
        ASSERT_NE(LoadResource(3202), nullptr);
        ASSERT_TRUE(LoadResourceRange(kTexturePackage, kTexturePackage));

        // The traps and paths are in place before the head is made and reset, so they are there
        // whenever it looks for them.
        gCurrentTable = table;
        left = AddTrap("LeftEyeTrap");
        right = AddTrap("RightEyeTrap");
        leftPath =
            field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "LeftEyePathCol", Box({-10, 0, 0}, {0, 10, 10}));
        rightPath =
            field->MakeWithMesh(PB_OBJECTTYPE_COLLISION, "RightEyePathCol", Box({0, 0, 0}, {10, 10, 10}));

        PBObjectDef d = Def(PB_OBJECTTYPE_PALSENOR_HEAD, "PalsenorHead");
        d.models[0] = 3204;
        d.modelCount = 1;
        d.drawPriority = 500;
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.modelCount = 4;
        // One collision mesh for each of the four faces; they appear as faceVolumes 0 to 3.
        for (int f = 0; f < 4; ++f) d.collision.models[f] = field->Mesh(Box({-50, 0, 0}, {50, 10, 100}));
        head = dynamic_cast<CPBPalsenorHead*>(field->Make(d));
        ASSERT_NE(head, nullptr);
        // Starts each test from a reset head, and clearing the events afterwards keeps those of
        // the setup out of the checks.
        head->Reset(2);
        gEvents.clear();
    }
    // The lamps are global and one test lights one, so they are cleared here. The mesh hooks and
    // models are dropped after the base TearDown, so that what it takes down can still use them.
    void TearDown() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        ObjectsTest::TearDown();
        Resource_SetTypeHooks(nullptr);
        MeshModel_ResetForTests();
        gGameStarted = 0;
    }

    // The trap goes into the table's object list; the fixture keeps a bare pointer and does not
    // delete it.
    EyeTrap* AddTrap(const char* name) {
        EyeTrap* trap = new EyeTrap();
        std::strcpy(trap->mName, name);
        table->mObjects[table->mObjectCount++] = trap;
        return trap;
    }
    float Turn() const { return head->GetActor()->GetTransform()->GetRotation()->y; }
    bool Active(CBoundingVolume* v) const { return v && v->mEnabled; }
    CBoundingVolume* PathOf(CPBTableObject* o) const { return o->GetActor()->mBoundingVolume; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) head->Update();
    }
    // The model has three materials for each of the four faces, so face 2, lamp 1 is material 7.
    // The result is the item number within the face texture package, or -1 while the material
    // shows a texture from elsewhere.
    int FaceTextureItem(int face, int lamp) const {
        const uint32_t rsid =
            MeshHeader_MaterialTextureId(static_cast<MeshHeader*>(head->mModel), 3 * face + lamp, 0);
        return (rsid >> 16) == kTexturePackage ? int(rsid & 0xFFFF) : -1;
    }

    // Declared first among these members, so it is constructed before the others and destroyed
    // after them.
    HeadlessRenderer renderer;
    TempDir dir;
    CPBPalsenorHead* head = nullptr;
    EyeTrap* left = nullptr;
    EyeTrap* right = nullptr;
    CPBTableObject* leftPath = nullptr;
    CPBTableObject* rightPath = nullptr;
};

TEST_F(CPBPalsenorHeadTest, TheHeadFollowsItsCamThroughTheTurningWindow) {
    EXPECT_STREQ(head->GetClassName(), "CPBPalsenorHead");
    EXPECT_EQ(head->GetObjectType(), 42);
    EXPECT_EQ(head->GetActor()->mDrawPriority, 500u);
    EXPECT_EQ(head->mSecondActor->mDrawPriority, 400u);
    gPalsenorHead.motorOn = 1;
    // 270 to 30 through 360 takes 67 frames; the head rests until then.
    Frames(66);
    // The cam moves 1.8 degrees a frame: 66 frames bring it from 270 to 28.8, just short of the
    // window at 30, and the next one to 30.6.
    EXPECT_FLOAT_EQ(Turn(), 0.0f);
    EXPECT_EQ(CountSound(RSID(3212 << 16)), 0);
    Frames(1);
    EXPECT_NEAR(gPalsenorHead.motorAngle, 30.6f, 1e-3f);
    EXPECT_EQ(CountSound(RSID(3212 << 16)), 1) << "the motor sound starts with the turn";
    Frames(33);
    EXPECT_NEAR(gPalsenorHead.motorAngle, 90.0f, 1e-3f);
    // The index is taken from the live angle instead of a fixed 60, because the summed steps may
    // end slightly below 90 and truncate to 59.
    EXPECT_FLOAT_EQ(Turn(), kPBHeadTurnCurve[int(gPalsenorHead.motorAngle - 30.0f)]);
    EXPECT_EQ(gPalsenorHead.face, 1);
    // During the next 67 frames it turns by 90 degrees and rests on face 1.
    Frames(34);
    // 34 more frames bring the cam to 151.2, past the end of the turn at 150.
    EXPECT_NEAR(Turn(), 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gPalsenorHead.headBase, 90.0f);
    EXPECT_EQ(head->motion, 1);
    EXPECT_EQ(CountSound(RSID(3212 << 16)), 1);
    EXPECT_TRUE(Active(head->faceVolumes[1]));
    EXPECT_FALSE(Active(head->faceVolumes[0]));
    EXPECT_TRUE(Happened("switch 67 1"));

    // Backwards the cam brings the head back along the curve to face 0.
    gPalsenorHead.reverse = 1;
    // 77 frames back from 151.2 end at 12.6, below the window, so the whole turn has been undone.
    Frames(67 + 10);
    EXPECT_EQ(head->motion, 0);
    EXPECT_NEAR(Turn(), 0.0f, 1e-3f);
    EXPECT_EQ(gPalsenorHead.face, 0);
    EXPECT_TRUE(Active(head->faceVolumes[0]));

    // Motor off: the head stands.
    gPalsenorHead.motorOn = 0;
    const float angle = gPalsenorHead.motorAngle;
    Frames(5);
    EXPECT_EQ(head->motion, 2);
    EXPECT_FLOAT_EQ(gPalsenorHead.motorAngle, angle);
}

// The motor is off, so the angle set by hand is what Update sees. The cases run in order on one
// head and depend on it: 150 keeps face 1 because 100 set it before. At 290 the face is already 3
// although the switch is open.
TEST_F(CPBPalsenorHeadTest, BetweenFacesTheSwitchOpensAndTheFaceStays) {
    struct Case {
        float turn;
        int face;
        int switchClosed;
    };
    for (const Case& c : {Case{60.0f, 0, 0}, Case{100.0f, 1, 1}, Case{150.0f, 1, 0}, Case{200.0f, 2, 1},
                          Case{290.0f, 3, 0}, Case{330.0f, 3, 0}, Case{350.0f, 0, 1}}) {
        SCOPED_TRACE(c.turn);
        gEvents.clear();
        CVector3 rotation = {0.0f, c.turn, 0.0f};
        head->SetRotation(&rotation);
        head->Update();
        EXPECT_EQ(gPalsenorHead.face, c.face);
        EXPECT_TRUE(Happened("switch 67 " + std::to_string(c.switchClosed)));
        for (int f = 0; f < 4; ++f) EXPECT_EQ(Active(head->faceVolumes[f]), f == c.face);
    }
    CVector3 wrapped = {0.0f, 370.0f, 0.0f};
    head->SetRotation(&wrapped);
    // SetRotation writes the folded angle back into the caller's vector: 370 - 360 = 10.
    EXPECT_FLOAT_EQ(wrapped.y, 10.0f);
}

TEST_F(CPBPalsenorHeadTest, TheEyesOpenOneAfterTheOther) {
    CVector3 faceOne = {0.0f, 100.0f, 0.0f};
    head->SetRotation(&faceOne);
    head->Update();
    // Set by hand to open the left path: 0 stands for the left eye, 1 for the right and -1 for
    // none.
    head->eyeState = 0; // the left eye path opens first
    head->Update();
    EXPECT_TRUE(Active(PathOf(leftPath)));
    EXPECT_FALSE(Active(PathOf(rightPath)));

    left->holding = 1;
    // A ball in the left eye makes Update close that path and fall back to -1. The right path
    // opens after UpdateEyeState has picked 1 and the next Update has applied it.
    head->Update();
    EXPECT_EQ(head->eyeState, -1);
    EXPECT_FALSE(Active(PathOf(leftPath)));
    head->UpdateEyeState();
    EXPECT_EQ(head->eyeState, 1);
    head->Update();
    EXPECT_FALSE(Active(PathOf(leftPath)));
    EXPECT_TRUE(Active(PathOf(rightPath)));

    right->holding = 1;
    // With both eyes holding a ball there is no eye left to open, so the state stays -1 and both
    // paths are closed.
    head->UpdateEyeState();
    head->Update();
    EXPECT_EQ(head->eyeState, -1);
    EXPECT_FALSE(Active(PathOf(leftPath)));
    EXPECT_FALSE(Active(PathOf(rightPath)));

    // Only face 1 has eyes.
    CVector3 faceTwo = {0.0f, 200.0f, 0.0f};
    head->SetRotation(&faceTwo);
    head->Update();
    // 5 is no eye; it is a mark that shows whether UpdateEyeState writes the state on a face
    // without eyes.
    head->eyeState = 5;
    head->UpdateEyeState();
    EXPECT_EQ(head->eyeState, 5);
}

TEST_F(CPBPalsenorHeadTest, FaceLampsFollowTheMachineWithATwoUpdateHold) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FaceTextureItem(k, 1), -1) << "the model's own textures at first";
    // Lamp 30 is bit 6 of byte 3.
    EMUIO.Lamps[30 / 8] |= uint8_t(1u << (30 % 8)); // lamp 29 + 1
    head->Update();
    EXPECT_EQ(head->faceLampLit[1], 1);
    // A lit lamp changes the material on all four faces at once: items 151, 157, 163 and 169 for
    // faces 0 to 3. The unlit texture is the item just before, 150 for face 0.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FaceTextureItem(k, 1), 149 + 6 * k + 2);
    EXPECT_EQ(FaceTextureItem(0, 0), -1);
    EMUIO.Lamps[30 / 8] = 0;
    // The lamp goes dark in the machine before this update, but the head shows it lit until the
    // second one, which bridges a short gap in the signal.
    head->Update();
    EXPECT_EQ(head->faceLampLit[1], 1) << "held for one more update";
    head->Update();
    EXPECT_EQ(head->faceLampLit[1], 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FaceTextureItem(k, 1), 148 + 6 * k + 2);
}

TEST_F(CPBPalsenorHeadTest, SolenoidsResetsAndTheHeadCamera) {
    // A default solenoid sound is set so that its count of 0 means something. Solenoids 8, 15 and
    // 16 play the head's own sound when they switch on; 9 and the three switch-offs add none.
    head->mSolenoidSound = {kPBSoundUnique, TableSoundId(40), TableSoundId(40), 1, 0};
    for (int solenoid : {8, 15, 16, 9}) head->OnSolenoid(1, solenoid);
    for (int solenoid : {8, 15, 16}) head->OnSolenoid(0, solenoid);
    EXPECT_EQ(CountSound(RSID(151 << 16) + 16), 3);
    EXPECT_EQ(CountSound(TableSoundId(40)), 0) << "no default solenoid handling";

    // Kinds 0 and 5 only stop the motor and clear the module's register.
    gPalsenorHead.motorOn = 1;
    // Cleared so that the reset's 0xFFFFFFFF can be seen, and the head is turned so that Reset(5)
    // can be seen to leave it there. Reset(1) then takes the head, cam, face and eyes back to the
    // start.
    gPalsenorHead.serialShift = 0;
    CVector3 faceOne = {0.0f, 100.0f, 0.0f};
    head->SetRotation(&faceOne);
    head->Update();
    head->Reset(5);
    EXPECT_EQ(gPalsenorHead.motorOn, 0);
    EXPECT_EQ(gPalsenorHead.serialShift, 0xFFFFFFFFu);
    EXPECT_NE(Turn(), 0.0f);
    head->Reset(1);
    EXPECT_FLOAT_EQ(Turn(), 0.0f);
    EXPECT_FLOAT_EQ(gPalsenorHead.motorAngle, 270.0f);
    EXPECT_EQ(gPalsenorHead.face, 0);
    EXPECT_EQ(head->eyeState, -1);
    EXPECT_TRUE(Active(head->faceVolumes[0]));
    EXPECT_FALSE(Active(head->faceVolumes[1]));

    // A turning head asks for its camera while a ball is in play.
    field->AddBall({0.0f, 0.0f, 100.0f});
    gPalsenorHead.motorOn = 1;
    gEvents.clear();
    // One update with the motor on is enough for the request, although the cam is still outside
    // the turning window.
    head->Update();
    EXPECT_TRUE(Happened("camera 12"));
    // When the table is already in camera mode 12 the request is not repeated.
    table->mCameraMode = 12;
    gEvents.clear();
    head->Update();
    EXPECT_FALSE(Happened("camera 12"));
}

} // namespace palsenor_head_test
