#pragma once

#include <cstdint>

// Achievements and the interface language through the store platform (host/Store). Three
// achievements exist for each of the 100 tables: a high score, the standard goals and the wizard
// goals. Table code asks to unlock them when they are earned; when the player's statistics arrive
// from the store, every achievement that the progress save already earns is unlocked as well.

constexpr int kAchievementCount = 300;
constexpr int kAchievementTableIds = 120;

struct AchievementRow {
    int32_t id; // the row index
    char apiName[40];
    char displayName[128];
    char description[256];
    int32_t achieved;
    int32_t reserved;
};

class CSteamAchievements {
public:
    CSteamAchievements();
    ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    void OnUserStatsReceived(uint64_t gameId, int32_t result);
    void OnUserStatsStored(uint64_t gameId, int32_t result);
    void OnAchievementStored(uint64_t gameId);

    int mCallbacks[3] = {};
    uint64_t mGameId = 0;
    AchievementRow* mRows = nullptr;
    int32_t mCount = 0;
    int32_t mStatsReceived = 0;
};

extern CSteamAchievements* gAchievements;

// The achievement rows of a table id (high score, goals, wizard), -1 when it has none.
extern int16_t gAchievementMapHighScore[kAchievementTableIds];
extern int16_t gAchievementMapGoals[kAchievementTableIds];
extern int16_t gAchievementMapWizard[kAchievementTableIds];
// The 300 rows.
AchievementRow* Achievements_Table();

int Achievements_Create();
void Achievements_Destroy();
int Achievements_UnlockHighScore(int32_t tableId);
int Achievements_UnlockGoals(int32_t tableId);
int Achievements_UnlockWizard(int32_t tableId);
void Achievements_SyncFromSave();

// The interface language from the store's game language; the two-letter code stays unset ("")
// until a language matched.
int SelectLanguageFromStore();
extern char gLanguageCode[3];

// Set while the store's overlay is shown; a running game is paused when it opens.
extern int32_t gOverlayPaused;
void OnGameOverlayActivated(int32_t active);
