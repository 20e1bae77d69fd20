#pragma once

// The display clips of table 90 (Halvercross): the machine's dot-matrix picture is never shown.
// Each frame it is compared with 133 reference frames (a package of the table, one record each:
// a 128 x 32 picture in the display's shade layout, the rectangle compared dot by dot, and the
// check box whose dot counts must agree first); a recognised frame starts the video clip of the
// same number on the table's dot controller with its sound, unless the rules of the clip table
// (a hold after a start, classes that wait in a queue of at most five, clips that never interrupt)
// say otherwise. While no clip plays the controller shows the current player's score in large
// digits and the ball number. Two recognised frames are goals of the table (its hooks).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class CPBDotController;

struct HalvercrossClipRow {
    const char* name; // the clip's file; empty for a clip without a video of its own
    int16_t sound;    // the clip sound's index, -1 for none
    int16_t holdMs;   // not started again within this time of its start
    uint8_t restart;  // its sound starts again even while it is the clip sound started last
    uint8_t kind;     // the clip's class: 0, 1, 2 or 3
};

constexpr int kHalvercrossClips = 133;
constexpr int kHalvercrossBoxes = 8;
// A reference frame's record: the picture, its compared rectangle (four 32-bit ints at 6144) and
// room for the three plane counts (at 6160).
constexpr size_t kHalvercrossFrameRecord = 6184;

// The row of a clip; a number outside the table (no clip yet) answers a row with no name, no
// sound and class 0.
const HalvercrossClipRow& HalvercrossClip(int clip);

// What the table gives a selection step.
struct HalvercrossClipLinks {
    CPBDotController* dots = nullptr;
    int controllerState = 0; // the companion controller's state word (0 without one)
    int standUpPhase = 0;    // the stand-up controller's phase word (0 without one)
    uint64_t score = 0;      // the current player's score
    int ball = 0;            // the current player's ball number of the machine
    void* context = nullptr;
    void (*frame7)(void* context) = nullptr;                   // reference frame 7 recognised
    void (*frame109)(void* context) = nullptr;                 // reference frame 109 recognised
    void (*clipStarting)(void* context, int clip) = nullptr;   // the companion's clip-start hook
};

struct HalvercrossRect {
    int32_t x0, y0, x1, y1;
};

class HalvercrossClips {
public:
    // Program-wide: the clip started last and the nine before it (newest first); -1 for none.
    static int32_t gCurrentClip;
    static int32_t gClipHistory[9];

    // The 133 records from the table's frame package; 0 (with a log line) when one is missing or
    // refused. Then the check boxes.
    int LoadFrames();
    // One record (null: it did not load), read by the display pictures' reader (DisplayPictures.h):
    // refused (0, the load's reason) when missing, shorter than a record or when its rectangle lies
    // outside the 128 x 32 display.
    int SetFrame(int frame, const uint8_t* data, size_t size);
    void AssignCheckBoxes();
    // Box b with that rectangle for frame f and the frame's plane counts inside it; 0 (with the
    // log line of a mistaken box) when the box does not lie inside the frame's rectangle.
    int SetCheckBox(int box, int frame, int x0, int y0, int x1, int y1);
    void CountBoxDots();
    // The live display shows the frame: the dot counts of its box first, then every dot of its
    // rectangle.
    int FrameMatches(int frame) const;
    int FrameDotsMatch(int frame) const;

    // The texts that pause the selection (the display text at 0x326, the initials flag): true
    // when the selection may run in this frame.
    bool PauseOnTexts(int initials, int frameMs);
    // One frame of recognition and selection, then the controller's update and the score display.
    void SelectClip(const HalvercrossClipLinks& links, int frameMs);
    // Clip 40 with one of the five game-over sounds; the selection stops until clips are enabled.
    void PlayGameOverClip(CPBDotController* dots);
    void StartClip(const HalvercrossClipLinks& links, int clip);
    // The clip sound to pass for a clip (0: none), and the one started last updated.
    uint32_t ClipSound(int clip);

    // 1234567 as "1,234,567" (at most size - 1 characters).
    static void FormatThousands(char* buffer, int size, uint64_t value);
    // The score as the display shows it: "00" for 0.
    static std::string ScoreText(uint64_t score);
    // The score and "Ball n" drawn on the controller's display.
    static void DrawScore(CPBDotController* dots, uint64_t score, int ball);

    void ResetGame();

    int32_t mClipsEnabled = 1;
    int32_t mCandidateClip = -1;
    int32_t mClipHold[kHalvercrossClips] = {};
    std::deque<int32_t> mClipQueue;
    uint32_t mClipSound = 0;
    int32_t mTextHold = 0; // ms
    int32_t mScoreListSeen = 0;
    const uint8_t* mFrameRecords[kHalvercrossClips] = {};
    HalvercrossRect mFrameRects[kHalvercrossClips] = {};
    uint64_t mFrameCounts[kHalvercrossClips][3] = {};
    int32_t mFrameBox[kHalvercrossClips] = {};
    HalvercrossRect mBoxRects[kHalvercrossBoxes] = {};
    uint64_t mBoxCounts[kHalvercrossBoxes][3] = {};
};
