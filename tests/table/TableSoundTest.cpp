// Table sounds through a sound manager of the test's own: scaled and impact sounds, the two
// callback channels and the sequence player.

#include "TableFixture.h"

#include "platform/CSoundManager.h"
#include "platform/SoundFixture.h"
#include "table/TableSound.h"

namespace table_sound_test {

// Checks which sound is started, how loud, and whose finish function runs when. Impact and scaled
// sounds go to RecordPlay, which notes resource and percent instead of playing. Sounds with a
// callback and sequences go through a real sound manager, where the tests look at its effect and
// ambient voices and call End to report that a sound is over. The table sound functions keep their
// state outside the fixture, so SetUp installs manager and player and then resets, and TearDown
// removes both before the manager is deleted.
std::vector<std::pair<RSID, uint32_t>> gPlayed;
int RecordPlay(RSID rsid, uint32_t percent) {
    gPlayed.emplace_back(rsid, percent);
    return 1;
}

std::vector<int> gFinished;
// Each context holds its own index, so gFinished lists which finishes ran and in what order.
int gContexts[4] = {0, 1, 2, 3};
int Finish(void* context) {
    gFinished.push_back(*static_cast<int*>(context));
    // A value unlike the usual 1, so the test can tell that TableSound_FireDone passes on the
    // finish function's own answer.
    return 7;
}

class TableSoundTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        std::vector<SoundSpec> sounds(14);
        for (SoundSpec& s : sounds) s.samples = SoundRamp(400);
        PackSounds(sounds);
        mManager = new CSoundManagerVolleyball;
        mManager->Start(0);
        // The volume setting the expected percents are scaled by: half strength gives 80 * 0.5 =
        // 40.
        mManager->mVolumes[1] = 80;
        TableSound_SetManager(mManager);
        TableSound_SetResourcePlayer(RecordPlay);
        TableSound_Reset();
        gPlayed.clear();
        gFinished.clear();
    }
    void TearDown() override {
        TableSound_SetResourcePlayer(nullptr);
        // The pointer is withdrawn first, so that the table sound code doesn't keep a manager that
        // is about to be deleted.
        TableSound_SetManager(nullptr);
        mManager->Release();
        delete mManager;
        SoundFixture::TearDown();
    }
    // The end of the sound on a voice, as the sound manager's update reports it.
    static void End(VoiceRecord* voice) {
        // Calling a null function pointer would crash the test program. The ASSERT leaves just
        // this helper, so the calling test runs on after a failure.
        ASSERT_NE(voice->mOnFinished, nullptr);
        voice->mOnFinished(0);
    }

    CSoundManager* mManager = nullptr;
};

TEST_F(TableSoundTest, ImpactVolumeFollowsTheSpeed) {
    struct Case {
        PBSoundDef sound;
        float speed;
        RSID rsid; // 0: nothing plays
        uint32_t percent;
    };
    // The two sound numbers are mostly equal, which fixes the sound picked. Speed counts by its
    // size, so -100 gives the same 40 as 100. The 1 in the fourth case gives the full 80 even at
    // 51. The reversed pair 31, 30 falls back to the base resource itself, and a unique sound uses
    // 105 as the resource without adding the base.
    const Case cases[] = {
        {{kPBSoundGeneric, 26, 26, 0, 0}, 100.0f, kTableSoundBase + 26, 40},
        {{kPBSoundGeneric, 26, 26, 0, 0}, -100.0f, kTableSoundBase + 26, 40},
        {{kPBSoundGeneric, 26, 26, 0, 0}, 40.0f, 0, 0},
        {{kPBSoundGeneric, 26, 26, 1, 0}, 51.0f, kTableSoundBase + 26, 80},
        {{kPBSoundGeneric, 37, 37, 0, 0}, 80.0f, kTableSoundBase + 37, 48},
        {{kPBSoundGeneric, 37, 37, 0, 0}, 120.0f, kTableSoundBase + 37, 80},
        {{kPBSoundGeneric, 31, 30, 0, 0}, 150.0f, kTableSoundBase, 80},
        {{kPBSoundUnique, 105, 105, 0, 0}, 150.0f, 105, 80},
        {{kPBSoundIgnore, 26, 26, 0, 0}, 150.0f, 0, 0},
        {{kPBSoundNone, 26, 26, 0, 0}, 150.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sound.kind) << " " << c.sound.first << " at " << c.speed);
        gPlayed.clear();
        // The answer is 1 even when nothing plays, so it doesn't tell a caller whether a sound was
        // started.
        EXPECT_EQ(TableSound_PlayImpact(&c.sound, c.speed), 1);
        if (c.rsid == 0) {
            EXPECT_TRUE(gPlayed.empty());
        } else {
            ASSERT_EQ(gPlayed.size(), 1u);
            EXPECT_EQ(gPlayed[0].first, c.rsid);
            EXPECT_EQ(gPlayed[0].second, c.percent);
        }
    }
    gPlayed.clear();
    TableSound_PlayScaled(5, 0.5f);
    EXPECT_EQ(gPlayed, (std::vector<std::pair<RSID, uint32_t>>{{kTableSoundBase + 5, 40}}));
}

TEST_F(TableSoundTest, EachFinishRunsOnce) {
    EXPECT_EQ(TableSound_PlayWithCallback(kFirst, &gContexts[1], Finish), 1);
    EXPECT_EQ(mManager->mEffectVoice->mRsid, uint32_t(kFirst));
    EXPECT_EQ(TableSound_PlayWithCallback(kFirst + 1, &gContexts[2], Finish), 1);
    EXPECT_EQ(gFinished, std::vector<int>{1}) << "the first one's finish runs when the second starts";
    EXPECT_EQ(mManager->mEffectVoice->mRsid, uint32_t(kFirst + 1));

    // The second channel replaces the voice's sound; the first channel's finish stays pending.
    TableSound_PlayOnSecondChannel(kFirst + 2, &gContexts[3], Finish);
    EXPECT_EQ(gFinished, std::vector<int>{1});
    // The voice now carries the second channel's sound, so its end runs finish 3. Finish 2 of the
    // replaced sound waits until TableSound_FireDone runs it, which makes the order 1, 3, 2.
    End(mManager->mEffectVoice);
    EXPECT_EQ(gFinished, (std::vector<int>{1, 3}));
    EXPECT_EQ(TableSound_FireDone(), 7);
    EXPECT_EQ(gFinished, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(TableSound_OnReelSoundDone(0), 1) << "nothing pending";
}

TEST_F(TableSoundTest, SequencesRepeatTheirLastSound) {
    // One sound is no sequence and is refused with 0.
    EXPECT_EQ(TableSound_PlaySequence(1, kFirst), 0);
    ASSERT_EQ(TableSound_PlaySequence(3, kFirst, kFirst + 1, kFirst + 2), 1);
    VoiceRecord* ambient = mManager->mAmbientVoice;
    EXPECT_EQ(ambient->mRsid, uint32_t(kFirst));
    End(ambient);
    EXPECT_EQ(ambient->mRsid, uint32_t(kFirst + 1));
    End(ambient);
    EXPECT_EQ(ambient->mRsid, uint32_t(kFirst + 2));
    // The last sound has no finish function to move the sequence on; it stays on the voice and
    // repeats there.
    EXPECT_EQ(ambient->mRepeatCount, 0);
    EXPECT_EQ(ambient->mOnFinished, nullptr);

    // Twelve sounds are passed but ten are kept: nine ends lead from kFirst to kFirst + 9, and the
    // last two never play.
    ASSERT_EQ(TableSound_PlaySequence(12, kFirst, kFirst + 1, kFirst + 2, kFirst + 3, kFirst + 4, kFirst + 5,
                                      kFirst + 6, kFirst + 7, kFirst + 8, kFirst + 9, kFirst + 10, kFirst + 11),
              1);
    for (int i = 1; i < 10; ++i) {
        End(ambient);
        EXPECT_EQ(ambient->mRsid, uint32_t(kFirst + i));
    }
    // Called directly, as End insists on a finish function being set on the voice. The answer 0
    // and the unchanged resource show that no eleventh sound starts.
    EXPECT_EQ(TableSound_OnSequenceStepDone(0), 0) << "after the tenth sound the sequence ends";
    EXPECT_EQ(ambient->mRsid, uint32_t(kFirst + 9));
}

} // namespace table_sound_test
