#pragma once

#include <cstdint>

// The store platform's services as the game uses them, kept offline in a folder of its own (the
// application gives one inside the save folder): the player's and the friends' ids, the game
// language, achievements with their statistics, result callbacks delivered by Store_RunCallbacks
// on the caller's thread, and the per-user remote files of the cloud copy.
//
// The folder holds:
//   "store.txt"         optional settings, one "key value" per line: "language NAME",
//                       "user ID", "friend ID" (repeatable); unknown keys are ignored
//   "achievements.txt"  the API names of the unlocked achievements, one a line
//   "remote/NAME"       the remote files
// Files are replaced through a temporary file, so a crash never leaves one half written.
// Everything runs on the main thread.

// Callback ids, as the SDK numbers them.
enum : int32_t {
    kStoreCallbackOverlayActivated = 331,
    kStoreCallbackUserStatsReceived = 1101,
    kStoreCallbackUserStatsStored = 1102,
    kStoreCallbackAchievementStored = 1103,
};

// Results of the statistics callbacks.
enum : int32_t {
    kStoreResultOk = 1,
    kStoreResultFail = 2,
};

// What a callback receives.
struct StoreCallbackData {
    uint64_t gameId;
    int32_t result;          // statistics callbacks
    int32_t active;          // overlay callback
    const char* achievement; // achievement callback: its API name
};
using StoreCallbackFn = void (*)(void* context, const StoreCallbackData* data);

// The application id of this program in the store (the low half of the game id).
constexpr uint32_t kStoreAppId = 480;

// Starts the store on the folder (created when first written). 0 when the folder is missing or
// does not fit, or the store runs already.
int Store_Init(const char* folder);
void Store_Shutdown();
int Store_IsRunning();

uint32_t Store_GetAppId();
// 1 while the store runs (the offline user is always logged on).
int Store_IsLoggedOn();
uint64_t Store_GetUserId();
// The friends listed in "store.txt"; the flags are accepted and not looked at.
int Store_GetFriendCount(int32_t flags);
// 0 for an index outside the list.
uint64_t Store_GetFriendByIndex(int32_t index, int32_t flags);
// The game language ("english" unless "store.txt" names another).
const char* Store_GetCurrentGameLanguage();

// Registers a callback for an id; returns a handle above 0, or 0 when the table is full.
int Store_RegisterCallback(int32_t callbackId, void* context, StoreCallbackFn function);
void Store_UnregisterCallback(int handle);
// Delivers the queued results to the callbacks registered for them, in the order queued.
void Store_RunCallbacks();
// Queues an overlay notification (the offline store has no overlay of its own; tests use it).
void Store_NotifyOverlay(int active);

// Statistics and achievements. The request queues a statistics-received result; reads answer 0
// for an API name that is empty or too long.
int Store_RequestCurrentStats();
int Store_GetAchievement(const char* apiName, int* achieved);
int Store_SetAchievement(const char* apiName);
int Store_ClearAchievement(const char* apiName);
// Writes the achievements; queues a statistics-stored result and one achievement-stored result
// for each achievement set since the last store.
int Store_StoreStats();
// "name" gives the API name, "desc" an empty text; other keys an empty text.
const char* Store_GetAchievementDisplayAttribute(const char* apiName, const char* key);

// Remote files. A name is a plain file name (letters, digits, "_", "-", "."; not starting with
// "."); others are refused.
int Store_FileWrite(const char* name, const void* data, int32_t size);
// The bytes read (at most size), 0 when the file is missing or refused.
int32_t Store_FileRead(const char* name, void* data, int32_t size);
int Store_FileExists(const char* name);
