#pragma once

#include <cstdint>

// The tournament set-up screens (menus 55 to 62): hosting a tournament (its type, goal, penalty,
// tables, skill level, qualifying and bracket rounds with their durations, privacy), picking its
// tables, finding or joining one and starting its rounds. The settings stay in the running
// program; nothing is sent to the service from these screens.

struct TournamentSetupSettings {
    static constexpr int kMaxTables = 18;

    int32_t mType = 0;       // 0 best score, select tables; 1 best score, run tables; 2 the bracket kind
    int32_t mGoalType = 1;   // 1..4
    int32_t mGoalRepeat = 1; // goal type 1 is shown for one more press before it advances
    int32_t mPenalty = 0;    // 0..5
    int32_t mNumTables = 4;  // 1..10; 9 or 18 for type 2
    int32_t mSkillLevel = 1; // 0..3
    int32_t mQualify = 1;
    int32_t mBracketRound = 1;  // forced on while there is no qualifying round
    int32_t mNumQualifiers = 4; // 2, 4, 8, 16, 32, 64
    int32_t mQualifyTime = 24;  // 1..49; 49 until full
    int32_t mBracketTime = 8;   // 1..48
    int32_t mPrivacy = 0;       // 0 open, 1 private, 2 friends
    int32_t mAddedTableCount = 0;
    int32_t mAddedTables[kMaxTables + 1] = {}; // entries 1..mAddedTableCount
    int32_t mLobbyReady = 0;
    int32_t mPlayRequested = 0;
};
extern TournamentSetupSettings gTournamentSetup;

void RegisterTournamentSetupCallbacks();

// The option buttons' texts from the settings (each when its button exists).
void TournamentSetup_RefreshButton(const char* name);
void AddTournamentTable();
void PlayTournamentRound();
void TournamentSetupBack();
// The table id whose picture is the selected item of a scroll list of table pictures; 0 when
// the list is missing or its item matches no table.
int TournamentSetup_SelectedTable(const char* scrollName);
