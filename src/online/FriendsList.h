#pragma once

#include <cstdint>
#include <string>

// The player's friends: rows of the service's table friends, and a local list of up to 5,000
// entries (LeaderboardFriends) kept in the progress save. The friends screen shows the local
// list in pages of 100 in its list control "FriendsList"; adding and removing go to the service
// first and change the local list only when the service took the change.

constexpr int kFriendsPageSize = 100;

// The texts the friends requests answer with; the failures of the service itself are the online
// requests' (OnlineRequests.h).
extern const char* const kFriendErrorNotLoggedIn;
extern const char* const kFriendErrorTooMany;
extern const char* const kFriendErrorRemoveSelf;
// "There is no account named "<name>"." and ""<name>" is not on your friends list."
std::string FriendsList_NotAnAccountText(const char* name);
std::string FriendsList_NotAFriendText(const char* name);

void RegisterFriendsCallbacks();
void ShowFriendsList();
void ShowFriendsPage(int up);
void FillFriendsList(int firstIndex);
// The first entry of the page shown.
int FriendsList_FirstIndex();

// Each asks the service on the online worker, the message overlay connecting meanwhile (its Back
// abandons the request); the answer shows there once it came, and the local list follows the
// service: an added friend under the name the service keeps, a removed one gone (and one the
// service holds no friendship with, said so, gone from the local list too).
// text: the name or e-mail typed.
void AddFriendById(int64_t userId);
void AddFriendByName(const char* text);
void RemoveFriendByName(const char* name);
// Appends the service's friends to the local list (which holds the player's own entry), with their
// names, and saves; quietly, in the background.
void SyncFriendsList();

// The local list's changes: an entry added under its exact name (not twice), one removed.
// Both sort by name and save; 0 when nothing changed.
int FriendsList_AddLocal(int64_t userId, const char* name);
int FriendsList_RemoveLocal(const char* name);

// The list in the progress save block: written with the count, and read back from it.
void FriendsList_StoreInSave();
void FriendsList_LoadFromSave();
