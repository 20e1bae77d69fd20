// What the outside-library tables add to the frame, on a fixture playfield with the stand-in
// library: Ormsdale's playfield fade and texture swaps with solenoid 6, its fade-out command and
// its display ratio reset at shutdown; Cadwellin's start switches and goggles objects, its held
// balls and tracked ball; the music and ambient fades of a pause and a resume; the table's own
// looped hold sound.

#include "ExtLibraryFixture.h"
#include "support/tables/ReelTableFixture.h"

#include "boards/GSys3.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/CPBBall.h"
#include "objects/CPBKicker.h"
#include "platform/CSoundManager.h"
#include "platform/SoundFixture.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "tables/common/FrontEndValues.h"
#include "tables/nonrom/ExtLibraryTables.h"

#include <cstring>

namespace ext_table_features_test {

using ext_library_test::LibraryFolder;
using namespace reel_table_test;

// A sound manager whose music and ambient voices are records of the test.
struct VoicesOnly {
    VoicesOnly() {
        music.mVoice = &musicVoice;
        manager.mMusicStream = &music;
        manager.mAmbientOnStream = 0;
        manager.mAmbientVoice = &ambientVoice;
        manager.mVolumes[2] = 70;
        musicVoice.mVolume = ambientVoice.mVolume = 1.0f;
        TableSound_SetManager(&manager);
    }
    ~VoicesOnly() {
        TableSound_SetManager(nullptr);
        manager.mMusicStream = nullptr;
        manager.mAmbientVoice = nullptr;
    }
    CSoundManagerVolleyball manager;
    StreamRecord music = {};
    VoiceRecord musicVoice = {};
    VoiceRecord ambientVoice = {};
};

template <class Table> class ExtFeaturesTest : public ReelTableTest<Table> {
protected:
    void SetUp() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        EmuHW_ClearFromInitialized();
        ExtBridge_Reset();
        ReelTableTest<Table>::SetUp();
        this->table->mEmulated = 1;
    }
    void TearDown() override {
        ReelTableTest<Table>::TearDown();
        ExtDll_QuiesceSound();
        ExtDll_Unload();
        ExtBridge_Reset();
        EmuHW_ClearFromInitialized();
    }
    FakeHalvardState* Start(const char* library) {
        mFolder.Provide(library);
        FakeHalvardState* s = mFolder.State(library);
        EXPECT_EQ(this->table->StartLibrary(), 1);
        return s;
    }
    CPBUnique* Object(const char* name) { return this->MakeToy(name, nullptr); }
    static int Shown(const CPBTableObject* object) { return object->GetActor()->GetVisible()->IsVisible(); }

    LibraryFolder mFolder;
};

using OrmsdaleFeaturesTest = ExtFeaturesTest<CPBTableOrmsdale>;
using CadwellinFeaturesTest = ExtFeaturesTest<CPBTableCadwellin>;

TEST_F(OrmsdaleFeaturesTest, ThePlayfieldFadesWithSolenoid6AndTheDisplayRatioIsResetAtShutdown) {
    CPBUnique* playfield = Object("Playfield");
    CPBUnique* diverter = Object("Diverter");
    Object("RamSlider");
    field->Finish();
    FakeHalvardState* s = Start("HalvardRMD.dll");
    ASSERT_NE(s, nullptr);
    table->TakeObjects();
    for (int n = 18; n <= 21; ++n) EXPECT_EQ(Emu_GetSwitch(n), 1) << n;
    EXPECT_EQ(table->mDiverter, diverter);
    EXPECT_EQ(table->mPlayfieldActor, playfield->GetActor());

    // Solenoid 6 off: the level rises to full in three frames, every object lit by 1 - level.
    Frames(1);
    EXPECT_NEAR(diverter->GetActor()->mBlendWeightA, 0.66f, 1e-5f);
    EXPECT_NEAR(playfield->GetActor()->mBlendWeightA, 0.66f, 1e-5f);
    Frames(2);
    EXPECT_FLOAT_EQ(diverter->GetActor()->mBlendWeightA, 0.0f);
    EXPECT_EQ(table->mSwapShown, 0);
    // The library fires coil 5 (solenoid 6): the frame after, the level falls again.
    s->coilsEveryStep[5] = 1;
    Frames(1);
    EXPECT_FLOAT_EQ(diverter->GetActor()->mBlendWeightA, 0.0f);
    Frames(1);
    EXPECT_NEAR(diverter->GetActor()->mBlendWeightA, 0.34f, 1e-5f);
    EXPECT_EQ(table->mSwapShown, 1);

    // Command 136 fades the playing music channel out, once.
    const int32_t musicChannel = Emu_MusicChannel;
    Emu_MusicChannel = 2;
    Emu_SoundChannels[2].FadeHold = 0;
    EXPECT_EQ(table->FilterSoundCommand(135), 135);
    EXPECT_EQ(Emu_SoundChannels[2].FadeHold, 0);
    EXPECT_EQ(table->FilterSoundCommand(136), 136);
    EXPECT_EQ(Emu_SoundChannels[2].FadeHold, 1);
    Emu_SoundChannels[2].FadeHold = 0;
    Emu_MusicChannel = musicChannel;

    GSys3_DmdRatio = 7;
    EXPECT_EQ(table->Shutdown(), 1);
    EXPECT_EQ(GSys3_DmdRatio, 0);
    EXPECT_EQ(s->termCalls, 1);
}

TEST_F(OrmsdaleFeaturesTest, APauseFadesMusicAndAmbientOutAndTheFrameAfterAResumeFadesThemBack) {
    field->Finish();
    Start("HalvardRMD.dll");
    VoicesOnly voices;
    table->SetSoundActive(0);
    EXPECT_EQ(voices.musicVoice.mTargetVolume, 0.0f);
    EXPECT_NEAR(voices.musicVoice.mFadeStep, -1.0f / 15.0f, 1e-6f) << "over 500 ms";
    EXPECT_EQ(voices.ambientVoice.mTargetVolume, 0.0f);
    voices.musicVoice.mVolume = voices.ambientVoice.mVolume = 0.0f;
    table->SetSoundActive(1);
    EXPECT_EQ(voices.musicVoice.mTargetVolume, 0.0f) << "nothing until the next frame";
    Frames(1);
    EXPECT_FLOAT_EQ(voices.musicVoice.mTargetVolume, 0.7f);
    EXPECT_NEAR(voices.musicVoice.mFadeStep, 0.7f / 3.0f, 1e-6f) << "over 100 ms";
    EXPECT_FLOAT_EQ(voices.ambientVoice.mTargetVolume, 1.0f);
    voices.musicVoice.mTargetVolume = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(voices.musicVoice.mTargetVolume, 0.5f) << "once";
}

TEST_F(CadwellinFeaturesTest, StartSwitchesGogglesObjectsAndOnlyTheMusicFades) {
    const char* goggles[7] = {"PlayfieldVexo",         "VisibleMetal_PostsVexo", "VisibleMetal_Walls_BVexo",
                              "VisiblePlastic_05Vexo", "MoviePlane",             "VisibleVexogogglesVexo",
                              "VisibleVexogogglesGlass"};
    for (const char* name : goggles) Object(name);
    CPBUnique* kick = Object("RTBallKick");
    field->Finish();
    Start("HalvardCDW.dll");
    table->TakeObjects();
    for (int n = 15; n <= 20; ++n) EXPECT_EQ(Emu_GetSwitch(n), 1) << n;
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(table->mObjects9[i], nullptr) << goggles[i];
        EXPECT_EQ(Shown(table->mObjects9[i]), 0) << goggles[i];
    }
    EXPECT_EQ(table->mObjects9[CPBTableCadwellin::kRightKick], kick);
    EXPECT_EQ(table->mObjects9[CPBTableCadwellin::kLeftKick], nullptr);
    EXPECT_EQ(table->RenderExtra(), 1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Shown(table->mObjects9[i]), 0) << "hidden again after the pass";

    VoicesOnly voices;
    table->SetSoundActive(0);
    EXPECT_EQ(voices.musicVoice.mTargetVolume, 0.0f);
    EXPECT_EQ(voices.ambientVoice.mFadeStep, 0.0f);
    table->SetSoundActive(1);
    gGameStarted = 1; // the frame's own work runs while a ball is in play
    table->mGameState = kPBGameBallInPlay;
    Frames(1);
    EXPECT_FLOAT_EQ(voices.musicVoice.mTargetVolume, 0.7f);
    EXPECT_EQ(voices.ambientVoice.mFadeStep, 0.0f);

    // A start asked for from the title screen is handed on and cleared.
    gFrontEndValues.startRequest = 1;
    gFrontEndValues.startRequest2 = 0;
    table->StartNewGame(1);
    EXPECT_EQ(gFrontEndValues.startRequest, 0);
    EXPECT_EQ(gFrontEndValues.startRequest2, 1);
    gFrontEndValues.startRequest2 = 0;
}

TEST_F(CadwellinFeaturesTest, HeldAndTrackedBallsLeaveOutTheSpareBallsAndTheKickers) {
    PBObjectDef d = Def(PB_OBJECTTYPE_KICKER, "RTBallKick");
    auto* kicker = dynamic_cast<CPBKicker*>(field->Make(d));
    ASSERT_NE(kicker, nullptr);
    for (int i = 0; i < 6; ++i) MakeBall();
    field->Finish();
    table->TakeObjects();
    ASSERT_EQ(table->mObjects9[CPBTableCadwellin::kRightKick], kicker);
    CPBBallBase** balls = table->mBalls;
    auto states = [&](std::vector<int> s) {
        for (int i = 0; i < 6; ++i) balls[i]->mState = s[size_t(i)];
    };

    states({3, 2, 3, 3, 1, 3});
    EXPECT_EQ(table->CountHeldBalls(), 2);
    EXPECT_EQ(table->CountBallsInPlay(), 2);
    EXPECT_EQ(table->CountActiveBalls(), 0);

    struct Case {
        std::vector<int> states;
        int heldByKicker; // ball index the kicker holds, -1 none
        int tracked;
    } cases[] = {
        {{1, 0, 1, 1, 1, 1}, -1, 0},  // spare balls in play do not count
        {{1, 1, 0, 0, 0, 0}, -1, -1}, // two in play
        {{0, 3, 0, 0, 0, 0}, -1, 1},  // a held ball outside the kickers is followed
        {{3, 0, 0, 0, 0, 0}, 0, -2},  // the kicker's ball is not; one ball held
        {{1, 0, 0, 0, 0, 0}, -1, 0},  // remembered ...
        {{3, 3, 0, 0, 0, 0}, 0, 0},   // ... and kept while two balls are held
    };
    for (const Case& c : cases) {
        states(c.states);
        kicker->mHeldCount = 0;
        if (c.heldByKicker >= 0) {
            kicker->mHeld[0] = static_cast<CPBBall*>(balls[c.heldByKicker]);
            kicker->mHeldCount = 1;
            // the second held ball sits in the kicker too in the last case
            if (c.states[1] == 3 && c.states[0] == 3) {
                kicker->mHeld[1] = static_cast<CPBBall*>(balls[1]);
                kicker->mHeldCount = 2;
            }
        }
        EXPECT_EQ(table->GetTrackedBall(), c.tracked);
    }
    kicker->mHeldCount = 0;
    table->mForcedTrackedBall = 1;
    EXPECT_EQ(table->GetTrackedBall(), 1);
    table->mForcedTrackedBall = -1;
}

// The hold sound from the table's sound package: package 5737 with 24 sounds, Ormsdale's item 23.
class ExtHoldSoundTest : public SoundFixture {};

TEST_F(ExtHoldSoundTest, TheTableLoopsItsOwnHoldSoundSilently) {
    SoundSpec sound;
    sound.samples = SoundRamp(400);
    mDir.Write("hold.bin", SoundBytes(sound));
    std::string manifest = "first 5737\npackage\n";
    for (int i = 0; i < 24; ++i) manifest += "entry 143 0 hold.bin\n";
    manifest += "end\n";
    ASSERT_TRUE(PackArchive(mDir, "sounds.rez", manifest));
    mArchive = OpenResourceArchive(mDir.File("sounds.rez").c_str());
    ASSERT_NE(mArchive, nullptr);
    const RSID hold = (RSID(5737) << 16) | 23;
    ASSERT_EQ(LoadPackage(5737), 1);
    ASSERT_NE(LoadResource(hold), nullptr);

    ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
    CPBTableOrmsdale* table = new CPBTableOrmsdale(103);
    EXPECT_EQ(table->StartFlipperHoldSound(), 1);
    ASSERT_NE(table->mFlipperHoldVoice, nullptr);
    EXPECT_EQ(table->mFlipperHoldVoice->mRsid, hold);
    EXPECT_EQ(table->mFlipperHoldVoice->mRepeatCount, 0) << "for ever";
    EXPECT_EQ(table->mFlipperHoldVoice->mChannelVolumes[0], 0.0f);
    VoiceRecord* voice = table->mFlipperHoldVoice;
    EXPECT_EQ(table->StartFlipperHoldSound(), 1);
    EXPECT_EQ(table->mFlipperHoldVoice, voice) << "started once";
    delete table;
    CPCHeapManager::GetInstance()->PopHeap();
}

} // namespace ext_table_features_test
