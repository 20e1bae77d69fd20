/*
 * Holds the table of function pointers through which the heads-up display asks for things outside
 * the table core, such as menus, challenges, tournaments and head-to-head matches. It starts out
 * filled with defaults: neutral answers for those features, the core's own player records and
 * goals, and English texts. Installing hooks replaces the table slot by slot, with a default
 * wherever none is given, so callers can call the hooks listed here without a null check.
 */
#include "table/TableHudLink.h"

#include "engine/Str.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <iterator>

namespace table_hud_link {

GUIControlBase* NoContainer() {
    return nullptr;
}
int Zero() {
    return 0;
}
uint64_t ZeroScore() {
    return 0;
}
float NoPoints(uint64_t) {
    return 0.0f;
}
void Nothing() {}
const char* EmptyName() {
    return "";
}
// The hook itself can be called, but its result is null, so callers must test the pointer before
// reading the time.
int32_t* NoTimer() {
    return nullptr;
}
// The table at play, as the table core keeps it: the player records and the current table's goals.
uint64_t PlayerScore(int player) {
    return CPBPlayerInfo::Instance()->GetScore(player);
}
uint64_t* PlayerScoreRecord(int player) {
    // The array is indexed directly below, so the player number is checked here. The pointer leads
    // to the live record: writing through it changes the player's score.
    if (player < 0 || player >= kPBPlayers) return nullptr;
    return &CPBPlayerInfo::Instance()->mPlayers[player].score;
}
int PlayerBallsLeft(int player) {
    return CPBPlayerInfo::Instance()->GetBallsLeft(player);
}
int CompleteGoal(int tableId, int goal) {
    // Without a current table no goal can be completed, and the answer is 0.
    return gCurrentTable ? gCurrentTable->CompleteGoal(tableId, goal) : 0;
}
int GoalsBlocked() {
    return gCurrentTable && gCurrentTable->GoalsBlocked() ? 1 : 0;
}
int NoPlayerValue(int) {
    return 0;
}
void NoDotFrame(uint8_t*, int, int, int) {}
void NoScoreHook(uint64_t) {}
const char* NoGoalText(int, int) {
    return "";
}
const char* EnglishGoalTitle(int number) {
    // One buffer serves all calls: the next title overwrites the last, so use or copy the text
    // before asking again. The longest int takes 11 characters, which makes 26 bytes with the
    // words and the terminator, so 32 is enough.
    static char title[32];
    StrPrintf(title, sizeof title, "Goal %d Complete", number);
    return title;
}
const char* EnglishStuckBallText(int message) {
    // The index is the message number. Text 0 is a format whose %d the caller fills with the
    // seconds left; texts 1 and 2 match the kinds of gStuckBallMessageKind and take no argument.
    constexpr const char* kTexts[] = {
        "Resetting ball position in %d seconds.",
        "The ball is not stuck. Cancelling Call Attendant request",
        "The ball is in the plunger lane. Cancelling Call Attendant request",
    };
    // The size is cast to int so that the comparison stays signed; a number outside the list gives
    // an empty text.
    return message >= 0 && message < int(std::size(kTexts)) ? kTexts[message] : "";
}

// The initialisers must follow the order in which the struct declares its members. A hook left out
// here would be null, and Take would then have nothing to fall back on.
constexpr PBHudLinkHooks kDefaults = {
    .hudContainer = NoContainer,
    .menuState = Zero,
    .pointerInput = Zero,
    .challengeTargetScore = ZeroScore,
    .challengePoints = NoPoints,
    .challengeMaxReached = Zero,
    .tournamentActive = Zero,
    .tournamentState = Zero,
    .drawTournamentTime = Nothing,
    .headToHeadState = Zero,
    .headToHeadOpponentName = EmptyName,
    .headToHeadOpponentScore = ZeroScore,
    .headToHeadMatchKind = Zero,
    .headToHeadMatchTimer = NoTimer,
    .headToHeadIndicator = Zero,
    .headToHeadDrawMatchTime = Nothing,
    .playerScore = PlayerScore,
    .playerScoreRecord = PlayerScoreRecord,
    .playerBallsLeft = PlayerBallsLeft,
    .playerCounter = NoPlayerValue,
    .playerCameraMode = Zero,
    .playerCameraIndex = Zero,
    .completeGoal = CompleteGoal,
    .goalsBlocked = GoalsBlocked,
    .convertLibraryDotFrame = NoDotFrame,
    .scoreHook = NoScoreHook,
    .goalText = NoGoalText,
    .goalTitle = EnglishGoalTitle,
    .stuckBallText = EnglishStuckBallText,
};

// Copied from a compile-time constant, so the hooks already work while other globals are being
// constructed.
PBHudLinkHooks gHooks = kDefaults;

// All three arguments must share one function pointer type, so pairing hooks of different
// signatures below fails to compile.
template <class F> void Take(F& slot, F given, F fallback) {
    slot = given ? given : fallback;
}

} // namespace table_hud_link

// Replaces the whole set rather than merging: a hook missing from the new set returns to its
// default, not to the one installed before. A new hook needs its line here as well as in
// kDefaults, or a given function is never taken over.
void PBHudLink_SetHooks(const PBHudLinkHooks* hooks) {
    using namespace table_hud_link;
    if (!hooks) {
        gHooks = kDefaults;
        return;
    }
    const PBHudLinkHooks& d = kDefaults;
    PBHudLinkHooks& h = gHooks;
    Take(h.hudContainer, hooks->hudContainer, d.hudContainer);
    Take(h.menuState, hooks->menuState, d.menuState);
    Take(h.pointerInput, hooks->pointerInput, d.pointerInput);
    Take(h.challengeTargetScore, hooks->challengeTargetScore, d.challengeTargetScore);
    Take(h.challengePoints, hooks->challengePoints, d.challengePoints);
    Take(h.challengeMaxReached, hooks->challengeMaxReached, d.challengeMaxReached);
    Take(h.tournamentActive, hooks->tournamentActive, d.tournamentActive);
    Take(h.tournamentState, hooks->tournamentState, d.tournamentState);
    Take(h.drawTournamentTime, hooks->drawTournamentTime, d.drawTournamentTime);
    Take(h.headToHeadState, hooks->headToHeadState, d.headToHeadState);
    Take(h.headToHeadOpponentName, hooks->headToHeadOpponentName, d.headToHeadOpponentName);
    Take(h.headToHeadOpponentScore, hooks->headToHeadOpponentScore, d.headToHeadOpponentScore);
    Take(h.headToHeadMatchKind, hooks->headToHeadMatchKind, d.headToHeadMatchKind);
    Take(h.headToHeadMatchTimer, hooks->headToHeadMatchTimer, d.headToHeadMatchTimer);
    Take(h.headToHeadIndicator, hooks->headToHeadIndicator, d.headToHeadIndicator);
    Take(h.headToHeadDrawMatchTime, hooks->headToHeadDrawMatchTime, d.headToHeadDrawMatchTime);
    Take(h.playerScore, hooks->playerScore, d.playerScore);
    Take(h.playerScoreRecord, hooks->playerScoreRecord, d.playerScoreRecord);
    Take(h.playerBallsLeft, hooks->playerBallsLeft, d.playerBallsLeft);
    Take(h.playerCounter, hooks->playerCounter, d.playerCounter);
    Take(h.playerCameraMode, hooks->playerCameraMode, d.playerCameraMode);
    Take(h.playerCameraIndex, hooks->playerCameraIndex, d.playerCameraIndex);
    Take(h.completeGoal, hooks->completeGoal, d.completeGoal);
    Take(h.goalsBlocked, hooks->goalsBlocked, d.goalsBlocked);
    Take(h.convertLibraryDotFrame, hooks->convertLibraryDotFrame, d.convertLibraryDotFrame);
    Take(h.scoreHook, hooks->scoreHook, d.scoreHook);
    Take(h.goalText, hooks->goalText, d.goalText);
    Take(h.goalTitle, hooks->goalTitle, d.goalTitle);
    Take(h.stuckBallText, hooks->stuckBallText, d.stuckBallText);
}

// Changes this one slot and keeps the others. A later PBHudLink_SetHooks overwrites it, so call
// this after that one; null restores the default that does nothing.
void PBHudLink_SetScoreHook(void (*hook)(uint64_t points)) {
    table_hud_link::gHooks.scoreHook = hook ? hook : table_hud_link::kDefaults.scoreHook;
}

// The reference is to the live table, so a caller that keeps it sees hooks installed later.
const PBHudLinkHooks& PBHudLink() {
    return table_hud_link::gHooks;
}
