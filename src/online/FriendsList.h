#pragma once

#include <cstdint>

// The player's friends: rows of the service's table friends, and a local list of up to 5,000
// entries (LeaderboardFriends) kept in the progress save. The friends screen shows the local
// list in pages of 100 in its list control "FriendsList"; adding and removing go to the service
// first and change the local list only when the service took the change.

constexpr int kFriendsPageSize = 100;

// The texts the friends requests answer with.
extern const char* const kFriendErrorNotLoggedIn;
extern const char* const kFriendErrorNotFound;
extern const char* const kFriendErrorTooMany;
extern const char* const kFriendErrorUnreachable;

void RegisterFriendsCallbacks();
void ShowFriendsList();
void ShowFriendsPage(int up);
void FillFriendsList(int firstIndex);
// The first entry of the page shown.
int FriendsList_FirstIndex();

// Runs one request on the leaderboard interface's worker and waits for it while the game keeps
// drawing; 1 on success, 0 on failure (the message already shown).
int AddFriendById(int64_t userId);
// text: the name or e-mail typed (at least 256 bytes); on success the name as the service stores it.
int AddFriendByName(char* text);
int RemoveFriendByName(const char* name);
// Appends the service's friends to the local list (which holds the player's own entry), has
// their names read and saves.
void SyncFriendsList();
// The user id of the last friend found by AddFriendById or AddFriendByName.
int64_t FriendsList_PendingUserId();

// The local list's changes: an entry added under its exact name (not twice), one removed.
// Both sort by name and save; 0 when nothing changed.
int FriendsList_AddLocal(int64_t userId, const char* name);
int FriendsList_RemoveLocal(const char* name);

// The list in the progress save block: written with the count, and read back from it.
void FriendsList_StoreInSave();
void FriendsList_LoadFromSave();
