// Halvercross's display clips on synthetic reference frames of ours: the record checks, the check
// boxes, recognition, the clip rules (holds, the queue, frame 117, empty-named frames, sounds that
// do not restart), the texts that pause the selection, the game-over clip and the score display.

#include "support/tables/HalvercrossFrames.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "host/DebugOutput.h"
#include "table/CPBDotController.h"
#include "table/TableSound.h"
#include "tables/common/RomTable.h"
#include "tables/wpc/HalvercrossClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace halvercross_clips_test {

// Runs a HalvercrossClips against made-up frames without a table: Select copies a frame's picture
// into the display memory and calls SelectClip, which compares it with the loaded records and may
// start a clip. The outcome is read from the dot controller, the static current clip and history,
// the recorded sounds and the count of starts. The clip statics, the emulator memory and this
// sound list outlive a test, so SetUp clears them before each one. Tests often write queue,
// history or controller fields directly to reach a state without playing up to it.
std::vector<RSID> gSounds;

using halvercross_frames::Record;

class HalvercrossClipsTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        std::memset(WpcAddressSpace, 0, sizeof WpcAddressSpace);
        HalvercrossClips::gCurrentClip = -1;
        std::fill(std::begin(HalvercrossClips::gClipHistory), std::end(HalvercrossClips::gClipHistory), -1);
        gSounds.clear();
        // The lambda captures nothing, so it records into the namespace's list rather than a
        // fixture member.
        TableSound_SetResourcePlayer([](RSID rsid, uint32_t) {
            gSounds.push_back(rsid);
            return 1;
        });
        links.dots = &dots;
        links.context = this;
        // The context pointer carries the fixture through the callback. A test that puts something
        // else in links.context must replace this callback too, because it casts without checking.
        links.clipStarting = [](void* self, int) { ++static_cast<HalvercrossClipsTest*>(self)->starts; };
    }
    // Without this the player would stay installed for whichever test runs next.
    void TearDown() override { TableSound_SetResourcePlayer(nullptr); }
    // All 133 frames as records of ours, with their check boxes.
    void LoadAll() {
        for (int f = 0; f < kHalvercrossClips; ++f) {
            // The records are kept in the fixture so that the pointers handed to SetFrame stay
            // good for the whole test body.
            records[size_t(f)] = Record(f);
            // A failed ASSERT returns from LoadAll only; the calling test still runs on.
            ASSERT_EQ(clips.SetFrame(f, records[size_t(f)].data(), records[size_t(f)].size()), 1) << f;
        }
        // -1 marks a frame without a check box, so only the boxes assigned on the next line are in
        // force.
        std::fill(std::begin(clips.mFrameBox), std::end(clips.mFrameBox), -1);
        clips.AssignCheckBoxes();
    }
    // The display shows frame f's picture (or nothing for -1).
    static void Show(int f) {
        // Clearing first is what makes Show(-1) a dark display. The picture is 32 rows of 48
        // bytes, 1536 in all.
        std::memset(EMUIO.DmdShades, 0, sizeof EMUIO.DmdShades);
        if (f >= 0) std::memcpy(EMUIO.DmdShades, Record(f).data(), 1536);
    }
    // The clip ends (the controller plays nothing).
    void Ended() {
        // Only the controller is set to idle. gCurrentClip keeps the finished clip, so the next
        // start can still move it into the history.
        dots.mClipPlaying = 0;
        dots.mClipId = -1;
    }
    // Time passes only through frameMs, so a test can step right up to a limit such as 1999 of
    // 2000 ms.
    void Select(int f, int frameMs = 16) {
        Show(f);
        clips.SelectClip(links, frameMs);
    }
    static void Text(const std::string& text) {
        // Padding to at least 20 characters makes the copy overwrite the whole field; a short or
        // empty text leaves nothing of the one before.
        const std::string padded = text + std::string(20, ' ');
        std::memcpy(&WpcAddressSpace[0x326], padded.data(), 20);
    }

    HalvercrossClips clips;
    CPBDotController dots;
    HalvercrossClipLinks links;
    std::vector<uint8_t> records[kHalvercrossClips];
    int starts = 0;
};

TEST_F(HalvercrossClipsTest, RecordsMustHoldTheirRectangleInsideTheDisplay) {
    struct Case {
        size_t size;
        HalvercrossRect rect;
        int accepted;
    };
    // The limits 128 and 32 are still accepted, 129 and 33 are not. A rectangle that runs
    // backwards, from 20 to 10, is refused, while the empty one at 5, 5 passes.
    const Case cases[] = {{kHalvercrossFrameRecord, {0, 0, 128, 32}, 1}, {kHalvercrossFrameRecord - 1, {0, 0, 128, 32}, 0},
                          {kHalvercrossFrameRecord, {0, 0, 129, 32}, 0}, {kHalvercrossFrameRecord, {0, 0, 128, 33}, 0},
                          {kHalvercrossFrameRecord, {-1, 0, 10, 10}, 0}, {kHalvercrossFrameRecord, {20, 0, 10, 10}, 0},
                          {kHalvercrossFrameRecord, {5, 5, 5, 5}, 1}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> r = Record(3, c.rect, c.size);
        EXPECT_EQ(clips.SetFrame(3, r.data(), r.size()), c.accepted) << c.size << " " << c.rect.x1 << " " << c.rect.y1;
        // The order of the cases matters: the first leaves a record in slot 3 and the second, one
        // byte short, must leave the slot null, so a refusal also drops the earlier record.
        EXPECT_EQ(clips.mFrameRecords[3] != nullptr, c.accepted == 1);
    }
    EXPECT_EQ(clips.SetFrame(3, nullptr, 0), 0);
    // Before any clip the current clip is -1: its row is that of no clip.
    for (int clip : {-1, 133}) {
        EXPECT_STREQ(HalvercrossClip(clip).name, "") << clip;
        EXPECT_EQ(HalvercrossClip(clip).sound, -1) << clip;
        EXPECT_EQ(HalvercrossClip(clip).kind, 0) << clip;
    }
    // Frames run from 0 to 132, so 133 is the first index past the end.
    EXPECT_EQ(clips.SetFrame(133, records[0].data(), 0), 0);
    EXPECT_EQ(clips.LoadFrames(), 0) << "no frame package";
}

TEST_F(HalvercrossClipsTest, ABoxOutsideItsFramesRectangleIsAMistakeAndTheFrameIsComparedWhole) {
    std::string log;
    // The sink writes into a local string, so it has to be removed before the test returns.
    Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &log);
    const std::vector<uint8_t> r = Record(40, {60, 0, 128, 20});
    ASSERT_EQ(clips.SetFrame(40, r.data(), r.size()), 1);
    clips.mFrameBox[40] = -1;
    // The box starts at 56, left of the rectangle's edge at 60. The slot was set to -1 just
    // before, so finding -1 afterwards shows that the refused box was not stored.
    EXPECT_EQ(clips.SetCheckBox(7, 40, 56, 0, 120, 23), 0);
    EXPECT_NE(log.find("Mistake in check sum calculation box for #40"), std::string::npos) << log;
    EXPECT_EQ(clips.mFrameBox[40], -1);
    Host_SetDebugOutputSink(nullptr, nullptr);
    Show(-1);
    EXPECT_EQ(clips.FrameMatches(40), 1) << "an empty rectangle part matches the dark display";
    EXPECT_EQ(clips.FrameMatches(41), 0) << "no record";
}

TEST_F(HalvercrossClipsTest, ThousandsAndTheScoreText) {
    struct Case {
        uint64_t value;
        int size;
        const char* text;
    };
    // Size counts the terminator: 1234567 in 6 bytes keeps five characters, "1,234", losing the
    // low digits instead of rounding. The largest 64-bit value needs 26 characters and a
    // terminator.
    const Case cases[] = {{0, 16, "0"},           {999, 16, "999"},          {1000, 16, "1,000"},
                          {1234567, 16, "1,234,567"}, {1000001, 16, "1,000,001"}, {1234567, 6, "1,234"},
                          {18446744073709551615ull, 32, "18,446,744,073,709,551,615"}};
    for (const Case& c : cases) {
        char buffer[32];
        // Filling with 'x' makes a missing terminator show up in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        HalvercrossClips::FormatThousands(buffer, c.size, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
    // Zero has two digits here, while FormatThousands gives a single "0".
    EXPECT_EQ(HalvercrossClips::ScoreText(0), "00");
    EXPECT_EQ(HalvercrossClips::ScoreText(1234567), "1,234,567");
    // The full text would be 19 characters; the first 15 hold twelve digits and three commas, so
    // the last group is lost.
    EXPECT_EQ(HalvercrossClips::ScoreText(999999999999999ull), "999,999,999,999") << "at most 15 characters";
}

TEST_F(HalvercrossClipsTest, ARecognisedFrameStartsItsClipOnceAndHoldsApply) {
    LoadAll();
    Select(6);
    EXPECT_EQ(dots.mClipId, 6);
    EXPECT_EQ(HalvercrossClips::gCurrentClip, 6);
    // A start pushes the previous current clip into the history: -1 on the first start, then 6
    // once clip 0 follows.
    EXPECT_EQ(HalvercrossClips::gClipHistory[0], -1);
    EXPECT_EQ(clips.mClipSound, RomRsid(0x1402, 7));
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), RomRsid(0x1402, 7)), 1);
    Select(6);
    EXPECT_EQ(starts, 1) << "recognised again while it plays";
    // Clips 0 to 5 are held 2000 ms after their start.
    Ended();
    Select(0);
    EXPECT_EQ(HalvercrossClips::gCurrentClip, 0);
    EXPECT_EQ(HalvercrossClips::gClipHistory[0], 6);
    Ended();
    // 1000 and 999 make 1999 ms, so the final 1 ms reaches the limit exactly. The 16 ms given to
    // the call that started the clip do not count toward it.
    Select(0, 1000);
    Select(0, 999);
    EXPECT_EQ(starts, 2) << "within 2000 ms";
    Select(0, 1);
    EXPECT_EQ(starts, 3) << "2000 ms after its start";
    // A clip sound that does not restart is not passed again while it was the last one.
    EXPECT_EQ(clips.ClipSound(17), RomRsid(0x1402, 14));
    EXPECT_EQ(clips.ClipSound(17), 0u);
    EXPECT_EQ(clips.mClipSound, RomRsid(0x1402, 14));
    EXPECT_EQ(clips.ClipSound(6), RomRsid(0x1402, 7));
    EXPECT_EQ(clips.ClipSound(6), RomRsid(0x1402, 7)) << "restarts";
    // A 0 is returned in two cases: for clip 17 repeated, where mClipSound keeps its value, and
    // here for a clip without a sound, where mClipSound is cleared.
    EXPECT_EQ(clips.ClipSound(8), 0u);
    EXPECT_EQ(clips.mClipSound, 0u);
}

TEST_F(HalvercrossClipsTest, Frame117EndsTheSelectionAndGoalFramesCallTheTable) {
    LoadAll();
    HalvercrossClips::gCurrentClip = 10; // a clip after which the score shows
    // With clip 10 current, a selection that went on would draw the score over the picture, so an
    // unchanged display shows that it stopped at frame 117.
    Select(117);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(0, std::memcmp(EMUIO.DmdShades, Record(117).data(), 1536)) << "no score display drawn";
    Select(20);
    EXPECT_EQ(dots.mClipId, 20);
    Ended();
    HalvercrossClips::gCurrentClip = 10;
    HalvercrossClips::gClipHistory[0] = 10;
    Show(-1);
    links.ball = 3;
    clips.SelectClip(links, 16);
    int lit = 0;
    // The display was dark before the call, so lit bytes from 27 * 48 on, rows 27 to 31, can only
    // have been drawn by it.
    for (size_t i = 27 * 48; i < 1536; ++i) lit += EMUIO.DmdShades[i] != 0;
    EXPECT_GT(lit, 0) << "the ball line at row 27";

    int goals[2] = {};
    // The context is now an int array, so the fixture's clipStarting, which would cast it to the
    // wrong type, is taken out as well.
    links.context = goals;
    links.clipStarting = nullptr;
    links.frame7 = [](void* g) { ++static_cast<int*>(g)[0]; };
    links.frame109 = [](void* g) { ++static_cast<int*>(g)[1]; };
    Ended();
    Select(7);
    Ended();
    Select(109);
    EXPECT_EQ(goals[0], 1);
    EXPECT_EQ(goals[1], 1);
}

TEST_F(HalvercrossClipsTest, ClassOneClipsQueueAndTheQueueKeepsFive) {
    LoadAll();
    Select(17); // class 1
    ASSERT_EQ(HalvercrossClips::gCurrentClip, 17);
    Select(41); // class 0 never enters the queue
    EXPECT_TRUE(clips.mClipQueue.empty());
    Ended();
    Select(17);
    ASSERT_EQ(HalvercrossClips::gCurrentClip, 17);
    // A queue whose first entry is the current clip keeps it and is cut to five.
    clips.mClipQueue = {17, 18, 19, 20, 21, 22};
    Select(24);
    EXPECT_EQ(clips.mClipQueue.size(), 5u);
    EXPECT_EQ(clips.mClipQueue.front(), 17);
    // Otherwise the first entry is taken off and started.
    clips.mClipQueue = {18, 19};
    // Frame 25 is queued behind the others in the same call: {18, 19} gives up 18, which starts,
    // and ends as {19, 25}.
    Select(25);
    EXPECT_EQ(HalvercrossClips::gCurrentClip, 18);
    EXPECT_EQ(clips.mClipQueue, (std::deque<int32_t>{19, 25}));
    EXPECT_LE(clips.mClipQueue.size(), 5u);
}

TEST_F(HalvercrossClipsTest, AnEmptyNamedFrameRestartsTheCurrentClipOnlyForTheController) {
    LoadAll();
    Select(6);
    Ended();
    HalvercrossClips::gCurrentClip = 6;
    links.controllerState = 1;
    Select(8);
    EXPECT_EQ(starts, 1) << "controller below 2";
    links.controllerState = 2;
    // Frame 8 is on the display but clip 6 is what starts, so clip 6 follows itself and also
    // enters the history.
    Select(8);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(dots.mClipId, 6) << "the current clip again";
    EXPECT_EQ(HalvercrossClips::gClipHistory[0], 6);
}

TEST_F(HalvercrossClipsTest, TextsPauseTheSelection) {
    struct Step {
        int initials;
        const char* text;
        bool runs;
    };
    // The call that sees "FREE PLAY" counts toward the pause: with the five blank calls after it
    // 96 ms have passed, and the sixth blank reaches 112 ms and runs. After the step with initials
    // set, the next blank text runs at once.
    const Step steps[] = {
        {0, "FREE PLAY", true},  // no "1)" seen
        {0, "1) AAA", true},     {0, "FREE PLAY", false}, {0, "", false},   {0, "", false},
        {0, "", false},          {0, "", false},          {0, "", false},   {0, "", true}, // 100 ms at 16
        {0, "Game Over", false}, {0, "FREE PLAY", false}, {1, "Game Over", false},
        {0, "", true},
    };
    int n = 0;
    for (const Step& s : steps) {
        Text(s.text);
        EXPECT_EQ(clips.PauseOnTexts(s.initials, 16), s.runs) << n++ << " " << s.text;
    }
}

TEST_F(HalvercrossClipsTest, TheGameOverClipStopsTheSelectionUntilClipsReturn) {
    LoadAll();
    Select(6);
    clips.mClipQueue = {17};
    clips.PlayGameOverClip(&dots);
    EXPECT_EQ(dots.mClipId, 40);
    EXPECT_EQ(HalvercrossClips::gCurrentClip, 40);
    // Clip 6 was current, yet it is not pushed into the history as a start through SelectClip
    // would do.
    EXPECT_EQ(HalvercrossClips::gClipHistory[0], -1) << "the history stays";
    EXPECT_TRUE(clips.mClipQueue.empty());
    EXPECT_EQ(clips.mClipsEnabled, 0);
    ASSERT_FALSE(gSounds.empty());
    // The sound is one of five, so only the range can be checked.
    EXPECT_GE(gSounds.back(), RomRsid(0x13FC, 0));
    EXPECT_LE(gSounds.back(), RomRsid(0x13FC, 4));
    Ended();
    // The controller is idle and frame 7 has a record, so only mClipsEnabled holds the selection
    // back until ResetGame.
    Select(7);
    EXPECT_EQ(starts, 1) << "no selection while clips are off";
    clips.ResetGame();
    Select(7);
    EXPECT_EQ(starts, 2);
}

} // namespace halvercross_clips_test
