/*
 * Watches the machine's dot picture and plays a video clip in its place. LoadFrames takes in one
 * reference picture per clip number and counts the dots of its check box; on each update
 * SelectClip counts the same boxes in the live picture, compares the references, and starts at
 * most one clip through the dot controller. Clips of certain kinds pass through a short queue, and
 * when nothing plays the score may be drawn instead. The current clip and its history are static,
 * so they are shared by all instances. Frames must be loaded before anything can match.
 */
#include "tables/wpc/HalvercrossClips.h"

#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "table/CPBDotController.h"
#include "table/DisplayPictures.h"
#include "table/TableLoadReason.h"
#include "table/TableSound.h"
#include "tables/common/RomTable.h"
#include "tables/common/WpcTable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>
#include <utility>

// -1 means that no clip has started yet. It equals the first history entry at that point, which
// keeps SelectClip from drawing the score before the first clip.
int32_t HalvercrossClips::gCurrentClip = -1;
// Newest first: entry 0 is the clip that ran before the current one.
int32_t HalvercrossClips::gClipHistory[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace halvercross_clips {

constexpr uint32_t kFramePackage = 0x1400;
constexpr uint32_t kSoundPackage = 0x1402;
constexpr uint32_t kGameOverSounds = 0x13FC;
constexpr int kGameOverClip = 40;
constexpr int kEndClip = 117;
// Applied in SelectClip, which cuts the queue from the back, so the newest entries are the ones
// lost.
constexpr int kMaxQueue = 5;
// PauseOnTexts renews this time while a text shows, so it sets how long the pause lasts after the
// text has gone.
constexpr int kTextHoldMs = 100;
constexpr uint16_t kText = 0x326;
constexpr int kWidth = 128, kHeight = 32;
constexpr const char kClipFolder[] = "Dev\\GrvnhDMDs\\%s";

// A row's position is both the clip number and the number of its reference frame. An empty name
// means that the frame is recognised but has no clip of its own; sound -1 means silent.
struct Named {
    const char* name;
    int16_t sound;
};
// The order must not change: Kind, Restart, the check boxes and SelectClip all name clips by
// position, for example 99 to 105 for the seven Swarm clips and 40 for the game over. Two rows may
// share a file or a sound, as 32 and 113 do.
constexpr Named kNamed[kHalvercrossClips] = {
    {"1.5x.mp4", 0},
    {"2.5x.mp4", 1},
    {"2x.mp4", 2},
    {"3.5x.mp4", 3},
    {"3x.mp4", 4},
    {"4x.mp4", 5},
    {"Accumulated.mp4", 7},
    {"Stelliths.mp4", 8},
    {"", -1},
    {"Aware.mp4", 9},
    {"BallSave.mp4", 10},
    {"", 11},
    {"BossStart.mp4", 13},
    {"BattleStart.mp4", 12},
    {"", -1},
    {"", -1},
    {"Continued.mp4", -1},
    {"CS-1.mp4", 14},
    {"CS-10.mp4", 15},
    {"CS-11.mp4", 16},
    {"CS-12.mp4", 17},
    {"CS-13.mp4", 18},
    {"CS-14.mp4", 19},
    {"CS-15.mp4", -1},
    {"CS-2.mp4", 20},
    {"CS-3.mp4", 21},
    {"CS-4.mp4", 22},
    {"CS-5.mp4", 23},
    {"CS-6.mp4", 24},
    {"CS-7.mp4", 25},
    {"CS-8.mp4", 26},
    {"CS-9.mp4", 27},
    {"Gantrel-Battle.mp4", 32},
    {"Gantrel-Jackpot.mp4", 34},
    {"", 35},
    {"Drain1.mp4", 36},
    {"Drain2.mp4", 37},
    {"ExtraBallLit.mp4", 38},
    {"ExtraBall.mp4", 39},
    {"Ferocious.mp4", 41},
    {"GameOver.mp4", 42},
    {"GameStart-Ball1.mp4", -1},
    {"GameStart-Ball2.mp4", -1},
    {"GameStart-Ball3.mp4", -1},
    {"GameStart-End.mp4", -1},
    {"GameStart-Start.mp4", -1},
    {"Leader-Battle.mp4", 43},
    {"Gantrel-Jackpot.mp4", 45},
    {"", 46},
    {"Lieutenant-Battle.mp4", 48},
    {"Gantrel-Jackpot.mp4", 47},
    {"LLL.mp4", 104},
    {"LML.mp4", 105},
    {"Lock1.mp4", 50},
    {"Lock2.mp4", 51},
    {"", 52},
    {"Mercy.mp4", 53},
    {"Millions.mp4", 54},
    {"Vexa-Battle.mp4", 56},
    {"Vexa-Jackpot.mp4", 57},
    {"MMM.mp4", 106},
    {"New1.mp4", 58},
    {"New2.mp4", 58},
    {"New3.mp4", 60},
    {"New4.mp4", 61},
    {"New5.mp4", 62},
    {"New6.mp4", 63},
    {"New7.mp4", 64},
    {"Next.mp4", 65},
    {"", -1},
    {"", -1},
    {"OneBall.mp4", 66},
    {"OpeningCrawl.mp4", -1},
    {"Plunge1.mp4", 83},
    {"Plunge2.mp4", 84},
    {"Plunge3.mp4", 85},
    {"Plunge4.mp4", 86},
    {"Plunge5.mp4", 87},
    {"Plunge6.mp4", 88},
    {"Plunge7.mp4", 89},
    {"Pod.mp4", 67},
    {"", -1},
    {"Kelvane-A.mp4", 68},
    {"Kelvane-R.mp4", 69},
    {"Kelvane-Z.mp4", 70},
    {"Kelvane.mp4", 71},
    {"Relock.mp4", 72},
    {"Replay.mp4", 73},
    {"Reset.mp4", 74},
    {"", 75},
    {"Selection1.mp4", 90},
    {"Selection2.mp4", 91},
    {"Selection3.mp4", 92},
    {"Selection4.mp4", 93},
    {"Selection5.mp4", 94},
    {"Selection6.mp4", 95},
    {"Selection7.mp4", 96},
    {"Special.mp4", 76},
    {"Starving.mp4", 77},
    {"Swarm1.mp4", 97},
    {"Swarm2.mp4", 98},
    {"Swarm3.mp4", 99},
    {"Swarm4.mp4", 100},
    {"Swarm5.mp4", 101},
    {"Swarm6.mp4", 102},
    {"Swarm7.mp4", 103},
    {"", -1},
    {"Murrow.mp4", 81},
    {"ZAR-A.mp4", 78},
    {"ZAR-R.mp4", 79},
    {"ZAR-Z.mp4", 80},
    {"Quorran.mp4", 82},
    {"", -1},
    {"Gantrel-Battle.mp4", 32},
    {"Leader-Battle.mp4", 43},
    {"Lieutenant-Battle.mp4", 48},
    {"Vexa-Battle.mp4", 56},
    {"", -1},
    {"GameOver2.mp4", 42},
    {"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1},
    {"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1},
};

constexpr bool In(int clip, std::initializer_list<int> list) {
    for (int n : list)
        if (n == clip) return true;
    return false;
}
constexpr bool Between(int clip, int first, int last) {
    return clip >= first && clip <= last;
}

// Sorts clips for the queue in SelectClip. A kind 1 clip queues behind another of kind 1, and kind
// 2 behind kind 2 only when something is waiting already; kinds 0 and 3 are never added. Kind 1
// also keeps the score away after the clip, apart from the exceptions listed there.
constexpr uint8_t Kind(int c) {
    if (Between(c, 41, 45)) return 0;
    if (In(c, {11, 14, 15, 34, 48, 56, 69, 70, 89})) return 3;
    if (In(c, {10, 12, 13, 46, 47, 55, 58, 59, 60, 72, 86, 88, 109}) || Between(c, 17, 33) || Between(c, 49, 52) ||
        Between(c, 90, 96) || Between(c, 113, 117) || Between(c, 119, 132))
        return 1;
    return 2;
}

// 0 means that the clip's sound is not started again when it was also the last one started;
// ClipSound reads it.
constexpr uint8_t Restart(int c) {
    return Between(c, 17, 33) || In(c, {47, 50, 51, 52, 59, 60}) || Between(c, 90, 96) ? 0 : 1;
}

// Joins the name table with the rules above at compile time. Only clips 0 to 5 get a hold: they
// can't be chosen again for 2000 ms after they start.
constexpr std::array<HalvercrossClipRow, kHalvercrossClips> BuildRows() {
    std::array<HalvercrossClipRow, kHalvercrossClips> rows{};
    for (int c = 0; c < kHalvercrossClips; ++c)
        rows[size_t(c)] = {kNamed[c].name, kNamed[c].sound, int16_t(c <= 5 ? 2000 : 0), Restart(c), Kind(c)};
    return rows;
}
constexpr std::array<HalvercrossClipRow, kHalvercrossClips> kRows = BuildRows();
// Stands in for any number outside the table, such as the -1 before the first clip: no name, no
// sound, and a kind that takes no part in the queue.
constexpr HalvercrossClipRow kNoClip = {"", -1, 0, 1, 0};
// Spot checks of the rules at compile time, so that a slip in the ranges above stops the build.
static_assert(kRows[117].kind == 1 && kRows[118].kind == 2 && kRows[41].kind == 0 && kRows[40].restart == 1);

// The check boxes and the frames each one serves: single frames, then runs (first, last).
struct BoxRow {
    HalvercrossRect rect;
    int frames[13];
    int frameCount;
    std::pair<int, int> runs[3];
    int runCount;
};
// Right and bottom edges are exclusive. The first row fills all 13 places of its frame list. A
// frame belongs to one box at most, since only one index is kept for it; those listed nowhere are
// compared dot by dot without a first check.
constexpr BoxRow kBoxes[kHalvercrossBoxes] = {
    {{0, 0, 128, 32}, {6, 7, 10, 12, 33, 47, 50, 53, 54, 55, 87, 88, 97}, 13, {{35, 38}, {41, 45}, {72, 79}}, 3},
    {{57, 0, 128, 24}, {86}, 1, {{0, 5}}, 1},
    {{0, 14, 50, 32}, {}, 0, {{17, 31}}, 1},
    {{0, 8, 128, 15}, {39, 51, 52, 56, 71}, 5, {{59, 67}}, 1},
    {{41, 0, 128, 32}, {}, 0, {{90, 96}}, 1},
    {{0, 0, 20, 25}, {9, 11, 34, 48, 83, 107}, 6, {{98, 105}}, 1},
    {{0, 27, 45, 30}, {16, 32, 46, 49, 58, 82, 84}, 7, {{113, 116}}, 1},
    {{56, 0, 120, 23}, {13, 40, 57, 68}, 4, {}, 0},
};

// The intensity (0 to 3) of dot (x, y) of a picture in the display's shade layout.
int Intensity(const uint8_t* picture, int x, int y) {
    // A row has 16 groups of 3 bytes, one byte for each plane, and each group covers 8 dots with
    // the lowest bit leftmost. Dot (10, 2) is in group 33, so it is bit 2 of bytes 99 to 101. The
    // intensity is the number of planes in which the bit is set.
    const size_t at = size_t(16 * y + x / 8) * 3;
    const int bit = x % 8;
    return ((picture[at] >> bit) & 1) + ((picture[at + 1] >> bit) & 1) + ((picture[at + 2] >> bit) & 1);
}

bool InRange(int clip, int first, int last) {
    return clip >= first && clip <= last;
}

} // namespace halvercross_clips

const HalvercrossClipRow& HalvercrossClip(int clip) {
    using namespace halvercross_clips;
    return clip >= 0 && clip < kHalvercrossClips ? kRows[size_t(clip)] : kNoClip;
}

// Keeps the pointer, not a copy, so the data must stay in memory as long as frames are compared.
// The old record is cleared first: a frame that fails to read is null and can't match.
int HalvercrossClips::SetFrame(int frame, const uint8_t* data, size_t size) {
    using namespace halvercross_clips;
    if (frame < 0 || frame >= kHalvercrossClips) return 0;
    mFrameRecords[frame] = nullptr;
    DisplayPictureRect r{};
    std::string reason;
    // The size is capped rather than cut to 32 bits, so a huge one can't turn into a small one.
    if (!DisplayPicture_Read(RomRsid(kFramePackage, uint32_t(frame)), data,
                             uint32_t(std::min<size_t>(size, UINT32_MAX)), uint32_t(kHalvercrossFrameRecord),
                             &r, &reason)) {
        TableLoad_SetReason("%s", reason.c_str());
        return 0;
    }
    mFrameRecords[frame] = data;
    mFrameRects[frame] = {r.x0, r.y0, r.x1, r.y1};
    return 1;
}

// Stops at the first frame that can't be read and returns 0. A missing resource goes to SetFrame
// as null data, so that the reason is recorded there like any other failure.
int HalvercrossClips::LoadFrames() {
    using namespace halvercross_clips;
    std::fill(std::begin(mFrameBox), std::end(mFrameBox), -1);
    for (int i = 0; i < kHalvercrossClips; ++i) {
        ResourceRecord* record = nullptr;
        const RSID rsid = RomRsid(kFramePackage, uint32_t(i));
        const auto* data = static_cast<const uint8_t*>(LoadResourceRaw(rsid));
        const bool loaded = data && LookupResource(rsid, &record) && record;
        if (!SetFrame(i, loaded ? data : nullptr, loaded ? record->unpackedSize : 0)) return 0;
    }
    // Only now, because a box needs the record and the rectangle of the frame it serves.
    AssignCheckBoxes();
    return 1;
}

void HalvercrossClips::AssignCheckBoxes() {
    using namespace halvercross_clips;
    std::fill(std::begin(mFrameBox), std::end(mFrameBox), -1);
    for (int b = 0; b < kHalvercrossBoxes; ++b) {
        const BoxRow& row = kBoxes[b];
        auto assign = [&](int f) { SetCheckBox(b, f, row.rect.x0, row.rect.y0, row.rect.x1, row.rect.y1); };
        for (int k = 0; k < row.frameCount; ++k) assign(row.frames[k]);
        for (int k = 0; k < row.runCount; ++k)
            for (int f = row.runs[k].first; f <= row.runs[k].second; ++f) assign(f);
    }
}

// Ties a frame to a box and counts the frame's dots there, plane by plane. The box must lie inside
// the frame's own rectangle: dots outside that are never compared, so counting them could reject a
// picture that matches. On a refusal the frame's earlier box, -1 after AssignCheckBoxes, stays.
int HalvercrossClips::SetCheckBox(int box, int frame, int x0, int y0, int x1, int y1) {
    using namespace halvercross_clips;
    if (box < 0 || box >= kHalvercrossBoxes || frame < 0 || frame >= kHalvercrossClips) return 0;
    const uint8_t* record = mFrameRecords[frame];
    const HalvercrossRect& r = mFrameRects[frame];
    if (!record || r.x0 > x0 || r.x1 < x1 || r.y0 > y0 || r.y1 < y1) {
        DebugTrace("Mistake in check sum calculation box for #%d\n", frame);
        return 0;
    }
    mBoxRects[box] = {x0, y0, x1, y1};
    mFrameBox[frame] = box;
    uint64_t* counts = mFrameCounts[frame];
    counts[0] = counts[1] = counts[2] = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t at = size_t(16 * y + x / 8) * 3;
            for (int plane = 0; plane < 3; ++plane) counts[plane] += (record[at + size_t(plane)] >> (x % 8)) & 1;
        }
    return 1;
}

// Counts the live picture once per update for all the boxes, so that most frames can be turned
// down by comparing two sums. It has to run before FrameMatches, which reads the result.
void HalvercrossClips::CountBoxDots() {
    using namespace halvercross_clips;
    std::memset(mBoxCounts, 0, sizeof mBoxCounts);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t at = size_t(16 * y + x / 8) * 3;
            for (int b = 0; b < kHalvercrossBoxes; ++b) {
                const HalvercrossRect& r = mBoxRects[b];
                if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) continue;
                for (int plane = 0; plane < 3; ++plane)
                    mBoxCounts[b][plane] += (EMUIO.DmdShades[at + size_t(plane)] >> (x % 8)) & 1;
            }
        }
}

int HalvercrossClips::FrameMatches(int frame) const {
    if (frame < 0 || frame >= kHalvercrossClips || !mFrameRecords[frame]) return 0;
    const int box = mFrameBox[frame];
    if (box >= 0 && box < kHalvercrossBoxes) {
        const uint64_t* own = mFrameCounts[frame];
        const uint64_t* live = mBoxCounts[box];
        // The sums over all three planes are compared, not plane by plane, because the same
        // intensity can come from different planes. Unequal sums prove a different picture; equal
        // ones prove nothing yet, so the dots decide.
        if (own[0] + own[1] + own[2] != live[0] + live[1] + live[2]) return 0;
    }
    return FrameDotsMatch(frame);
}

// Looks only inside the frame's rectangle, so changing parts of the display outside it, such as a
// score, don't prevent a match. The first differing dot ends the comparison.
int HalvercrossClips::FrameDotsMatch(int frame) const {
    using namespace halvercross_clips;
    if (frame < 0 || frame >= kHalvercrossClips || !mFrameRecords[frame]) return 0;
    const HalvercrossRect& r = mFrameRects[frame];
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            if (Intensity(EMUIO.DmdShades, x, y) != Intensity(mFrameRecords[frame], x, y)) return 0;
    return 1;
}

// Returns true when clips may be chosen. "FREE PLAY" counts only after a "1)" has been seen, and
// "Game Over" forgets that again. At 16 ms a frame the hold stands at 84 while the text shows;
// after it goes, the sixth call reaches 0 and returns true. While initials are entered the answer
// is false, and both memories are cleared.
bool HalvercrossClips::PauseOnTexts(int initials, int frameMs) {
    using namespace halvercross_clips;
    if (!initials) {
        if (CPBWpcTable::TextShows(kText, "1)")) mScoreListSeen = 1;
        if (mScoreListSeen && CPBWpcTable::TextShows(kText, "FREE PLAY")) mTextHold = kTextHoldMs;
        if (CPBWpcTable::TextShows(kText, "Game Over")) {
            mTextHold = kTextHoldMs;
            mScoreListSeen = 0;
        }
    } else {
        mTextHold = 0;
        mScoreListSeen = 0;
    }
    if (mTextHold > 0) mTextHold = std::max(0, mTextHold - frameMs);
    return !initials && mTextHold == 0;
}

// Returns the sound to start with a clip, or 0 for none. Clip 32 after 113 has the same sound and
// no restart, so the sound runs on; the other way round it starts again. A silent clip clears the
// memory, so the next sound starts in any case.
uint32_t HalvercrossClips::ClipSound(int clip) {
    using namespace halvercross_clips;
    const HalvercrossClipRow& row = HalvercrossClip(clip);
    if (row.sound < 0) {
        mClipSound = 0;
        return 0;
    }
    const uint32_t id = RomRsid(kSoundPackage, uint32_t(row.sound));
    if (id == mClipSound && !row.restart) return 0;
    mClipSound = id;
    return id;
}

// Loads the clip, starts its hold and records it. The listener hears of the clip before it is
// loaded.
void HalvercrossClips::StartClip(const HalvercrossClipLinks& links, int clip) {
    using namespace halvercross_clips;
    char path[256];
    std::snprintf(path, sizeof path, kClipFolder, HalvercrossClip(clip).name);
    const uint32_t sound = ClipSound(clip);
    if (links.clipStarting) links.clipStarting(links.context, clip);
    if (links.dots) links.dots->LoadClip(path, clip, sound);
    if (clip >= 0 && clip < kHalvercrossClips) mClipHold[clip] = HalvercrossClip(clip).holdMs;
    // Moves the history one place back and drops the oldest entry. Copying from the end is needed
    // because source and target overlap. The current clip must go into entry 0 before it is
    // replaced.
    std::copy_backward(std::begin(gClipHistory), std::end(gClipHistory) - 1, std::end(gClipHistory));
    gClipHistory[0] = gCurrentClip;
    gCurrentClip = clip;
}

// Started by the table itself, not by a recognised picture. Switching the clips off keeps
// SelectClip from replacing it. The history is not moved on and the listener isn't called, unlike
// in StartClip. One of five further sounds, chosen at random, plays along with the clip's own.
void HalvercrossClips::PlayGameOverClip(CPBDotController* dots) {
    using namespace halvercross_clips;
    mClipsEnabled = 0;
    mClipQueue.clear();
    char path[256];
    std::snprintf(path, sizeof path, kClipFolder, HalvercrossClip(kGameOverClip).name);
    const uint32_t sound = ClipSound(kGameOverClip);
    if (dots) dots->LoadClip(path, kGameOverClip, sound);
    gCurrentClip = kGameOverClip;
    DebugTrace("DMD = %d\n", kGameOverClip);
    TableSound_PlayResource(RomRsid(kGameOverSounds, uint32_t(RandomNext() % 5)),
                            uint32_t(TableSound_EffectsVolume()));
}

// Goes through the frames in number order and stops at the first that leads to a clip, so a lower
// number wins when several match. With the clips switched off the loop passes over all frames, but
// the dot controller still runs and the score can still be drawn.
void HalvercrossClips::SelectClip(const HalvercrossClipLinks& links, int frameMs) {
    using namespace halvercross_clips;
    CPBDotController* dots = links.dots;
    if (!dots) return;
    CountBoxDots();
    auto kind = [](int clip) { return int(HalvercrossClip(clip).kind); };
    for (int i = 0; i < kHalvercrossClips; ++i) {
        if ((dots->mClipPlaying && dots->mClipId == i) || !mClipsEnabled) continue;
        int c = mCandidateClip = i;
        if (mClipHold[c] > 0) mClipHold[c] = std::max(0, mClipHold[c] - frameMs);
        const int s = links.standUpPhase;
        // The cheap tests come first and the picture last. A clip that is still loaded is not
        // chosen again, even when it has finished.
        if (dots->mClipId == c || mClipHold[c] != 0 || !FrameMatches(i)) continue;
        // Called on recognition, ahead of the queue rules, so these count even when their clip
        // isn't started.
        if (i == 7 && links.frame7) links.frame7(links.context);
        if (i == 109 && links.frame109) links.frame109(links.context);
        if (c == kGameOverClip) mClipQueue.clear();
        // This frame ends the whole call: the dot controller isn't updated and no score is drawn.
        if (c == kEndClip) return;
        const int cur = gCurrentClip;
        // From here on c may stop being the matched frame. With clip 10 current and 12 matched,
        // both of kind 1, 12 joins the queue even when nothing is playing.
        if ((dots->mClipPlaying || s > 0 || (kind(cur) == 1 && kind(c) >= 1)) && cur != c) {
            if (kind(cur) == 1 && kind(c) == 1) mClipQueue.push_back(c);
            // A kind 2 clip only lines up behind others, and not directly behind itself, so a
            // picture that stays on the display isn't added again and again.
            if (kind(cur) == 2 && kind(c) == 2 && !mClipQueue.empty() && mClipQueue.back() != c && c != cur)
                mClipQueue.push_back(c);
        }
        // The oldest waiting clip goes first: with 46 waiting and 12 just added, c becomes 46 and
        // 12 stays. In an otherwise empty queue 12 is taken straight out again. A front entry
        // equal to the current clip is left where it is, and c keeps the matched number.
        if (!mClipQueue.empty()) {
            if (mClipQueue.front() != cur) {
                c = mClipQueue.front();
                mClipQueue.pop_front();
            }
            while (mClipQueue.size() > size_t(kMaxQueue)) mClipQueue.pop_back();
        }
        if (c == cur && InRange(c, 99, 105)) continue;
        // A playing clip gives way at once to a different one, unless the stand-up sequence is
        // past step 0.
        if (dots->mClipPlaying && (dots->mClipId == c || c == cur || s > 0)) continue;
        // A frame without a clip repeats the current one, but only in controller state 2 or above
        // and with nothing playing.
        if (!HalvercrossClip(c).name[0]) {
            if (links.controllerState < 2 || dots->mClipPlaying) continue;
            c = cur;
            // In the Swarm range it returns to an earlier clip instead: with 101 current and 100
            // before it, 100 plays. If the one before was from outside the range, the one before
            // that is taken.
            if (InRange(cur, 99, 105)) c = InRange(gClipHistory[0], 99, 105) ? gClipHistory[0] : gClipHistory[1];
        }
        // Tested again because c may have changed; an entry without a name starts nothing and the
        // search goes on.
        if (HalvercrossClip(c).name[0]) {
            StartClip(links, c);
            break;
        }
    }
    // Comes before the score, so a clip that ends in this update already makes room for it.
    dots->Update();
    const int cur = gCurrentClip;
    // Clips after which the score shows in any case. Several of them, such as 10 and 33, are of
    // kind 1 and would otherwise be shut out by the next test.
    const bool scoreClip = In(cur, {10, 11, 33, 54, 55, 57, 78, 79, 80, 86, 87, 88, 108, 109, 110});
    if (!dots->mClipPlaying && ((cur != gClipHistory[0] && kind(cur) != 1) || scoreClip))
        DrawScore(dots, links.score, links.ball);
}

// Splits off the last three digits and formats the rest by calling itself: 1234567 gives "1,234"
// and then "1,234,567". Lower groups keep their zeros, so 1005 becomes "1,005". Text longer than
// the buffer is cut and still terminated.
void HalvercrossClips::FormatThousands(char* buffer, int size, uint64_t value) {
    if (!buffer || size <= 0) return;
    if (value < 1000) {
        std::snprintf(buffer, size_t(size), "%d", int(value));
        return;
    }
    // The higher groups go into a buffer of their own, never into the one being written.
    char high[32];
    FormatThousands(high, sizeof high, value / 1000);
    char group[4];
    std::snprintf(group, sizeof group, "%03d", int(value % 1000));
    const std::string text = std::string(high) + ',' + group;
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

// A score of zero is shown as two digits, as the machine does at the start of a game. The 16 bytes
// hold up to 999,999,999,999 with its commas.
std::string HalvercrossClips::ScoreText(uint64_t score) {
    if (score == 0) return "00";
    char text[16];
    FormatThousands(text, sizeof text, score);
    return text;
}

void HalvercrossClips::DrawScore(CPBDotController* dots, uint64_t score, int ball) {
    if (!dots) return;
    const std::string text = ScoreText(score);
    dots->mFillShades = 0;
    dots->mLargeFontOn = 1;
    // Centred on the 128 dots: a text 60 wide starts at x 34. The large font must be on before the
    // width is taken, and it goes off again afterwards so that the ball line is drawn without it.
    dots->DrawText(text.c_str(), (128 - dots->GetTextWidth(text.c_str())) / 2, 0);
    dots->mLargeFontOn = 0;
    char line[8];
    // The clamp keeps the number to one digit, so the line fits its eight bytes.
    std::snprintf(line, sizeof line, "Ball %1d", std::clamp(ball, 0, 9));
    dots->DrawText(line, 10, 27);
}

// Lets clips be chosen again after a game-over clip and drops what was waiting or held. The
// current clip, the history and the last sound are not reset, so the next clip is still judged
// against them.
void HalvercrossClips::ResetGame() {
    mClipsEnabled = 1;
    mTextHold = 0;
    mScoreListSeen = 0;
    mClipQueue.clear();
    std::fill(std::begin(mClipHold), std::end(mClipHold), 0);
}
