#include "online/FriendsList.h"

#include "engine/Log.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIListRows.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/MenuPlatform.h"
#include "online/Leaderboard.h"
#include "online/OnlineMessages.h"
#include "online/RemoteSql.h"
#include "online/TextEntry.h"
#include "online/WebClient.h"
#include "table/CPBSaveData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const kFriendErrorNotLoggedIn = "Error: Not logged in";
const char* const kFriendErrorNotFound = "Error: Could Not Find User";
const char* const kFriendErrorTooMany = "Error: You cannot have more than 100 Lumenor friends.";
const char* const kFriendErrorUnreachable = "Error: Could not reach server.";

namespace friends_list {

int gFirstIndex = 0;

// The request that the callbacks and the worker tasks share; the main thread touches it only
// before queuing and after the request is done.
struct Pending {
    int64_t userId = 0;
    char* name = nullptr;
    const char* error = nullptr;
    char nameBuffer[64] = {};
} gPending;

int CompareFriendNames(const void* a, const void* b) {
    return std::strcmp(static_cast<const LeaderboardFriendEntry*>(a)->name,
                       static_cast<const LeaderboardFriendEntry*>(b)->name);
}

void SortByName() {
    std::qsort(LeaderboardFriends, size_t(LeaderboardFriendCount), sizeof(LeaderboardFriendEntry),
               CompareFriendNames);
}

GUILeftRightScroll* List() {
    return dynamic_cast<GUILeftRightScroll*>(GUIManager::Instance()->FindControlByName("FriendsList"));
}

// Runs a statement on "leaderboards" through the interface (the caller holds the service lock);
// -1 when it failed, else the number of rows (the result stays for reading).
int Query(CLumenorLeaderboardInterface* lb, const std::string& statement) {
    lb->ClearRequestStatus();
    if (statement.empty() || !lb->ConnectLeaderboards()) return -1;
    mySQLFreeResult();
    if (!mySQLQuery(statement.c_str())) return -1;
    mySQLParseResult();
    return mySQLRowCount;
}

// The own id, or 0 with the error set.
int64_t OwnId() {
    const int64_t own = Leaderboard_UserId();
    if (own == 0) gPending.error = kFriendErrorNotLoggedIn;
    return own;
}

void CommonAdd(CLumenorLeaderboardInterface* lb, int64_t own) {
    if (gPending.userId == 0) {
        gPending.error = kFriendErrorNotFound;
        return;
    }
    int count = -1;
    int64_t rows = -1;
    if (Query(lb, SqlStatement("SELECT COUNT(*) FROM friends WHERE userid=%lld AND marked=0;",
                               (long long)own)) > 0 &&
        mySQLGetFieldInRange(0, 0, 0, INT32_MAX, "the count of friends", &rows))
        count = int(rows);
    mySQLFreeResult();
    if (count >= 100) {
        gPending.error = kFriendErrorTooMany;
    } else if (count < 0) {
        gPending.error = kFriendErrorUnreachable;
    } else if (Query(lb,
                     SqlStatement(
                         "INSERT INTO friends (userid,friendid,marked) VALUES (%lld,%lld,0) ON DUPLICATE KEY "
                         "UPDATE marked=0;",
                         (long long)own, (long long)gPending.userId)) < 0) {
        // A friendship the service did not take is not reported as added.
        gPending.error = kFriendErrorUnreachable;
    }
    mySQLFreeResult();
}

void AddFriendByNameTask() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    const int64_t own = OwnId();
    if (!lb || own == 0 || !gPending.name) return;
    OnlineLock lock(Online_ServiceMutex());
    const std::string text = SqlEscape(gPending.name);
    const char* pattern = std::strchr(gPending.name, '@') ? "SELECT userid,name FROM users WHERE email='%s';"
                                                          : "SELECT userid,name FROM users WHERE name='%s';";
    gPending.userId = 0;
    if (Query(lb, SqlStatement(pattern, text.c_str())) > 0) {
        gPending.userId = mySQLGetFieldInt64(0, 0);
        if (const char* name = mySQLGetFieldString(0, 1)) std::snprintf(gPending.name, 256, "%s", name);
    }
    mySQLFreeResult();
    CommonAdd(lb, own);
    lb->ReleaseLeaderboards();
}

void AddFriendByIdTask() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    const int64_t own = OwnId();
    if (!lb || own == 0) return;
    OnlineLock lock(Online_ServiceMutex());
    const long long id = gPending.userId;
    gPending.userId = 0;
    if (Query(lb, SqlStatement("SELECT userid,name FROM users WHERE userid='%lld';", id)) > 0) {
        gPending.userId = mySQLGetFieldInt64(0, 0);
        const char* name = mySQLGetFieldString(0, 1);
        std::snprintf(gPending.nameBuffer, sizeof gPending.nameBuffer, "%s", name ? name : "");
        gPending.name = gPending.nameBuffer;
    }
    mySQLFreeResult();
    CommonAdd(lb, own);
    lb->ReleaseLeaderboards();
}

void RemoveFriendTask() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    const int64_t own = OwnId();
    if (!lb || own == 0 || !gPending.name) return;
    OnlineLock lock(Online_ServiceMutex());
    int64_t id = 0;
    if (Query(lb, SqlStatement("SELECT userid FROM users WHERE name='%s';",
                               SqlEscape(gPending.name).c_str())) > 0)
        id = mySQLGetFieldInt64(0, 0);
    mySQLFreeResult();
    if (id == 0)
        gPending.error = kFriendErrorNotFound;
    else if (Query(lb, SqlStatement("UPDATE friends SET marked=1 WHERE userid=%lld AND friendid=%lld;",
                                    (long long)own, (long long)id)) < 0)
        gPending.error = kFriendErrorUnreachable;
    mySQLFreeResult();
    lb->ReleaseLeaderboards();
}

void LoadFriendsTask() {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    const int64_t own = OwnId();
    if (!lb || own == 0) return;
    OnlineLock lock(Online_ServiceMutex());
    const int first = LeaderboardFriendCount;
    const int rows = Query(
        lb, SqlStatement("SELECT friendid FROM friends WHERE userid=%lld AND marked=0;", (long long)own));
    int taken = 0;
    for (int i = 0; i < rows && first + i < kLeaderboardFriendMax; ++i, ++taken) {
        LeaderboardFriendEntry& e = LeaderboardFriends[first + i];
        e = {};
        e.userId = mySQLColumnCount > 0 ? mySQLGetFieldInt64(i, 0) : 0;
    }
    mySQLFreeResult();
    LeaderboardFriendCount = first + taken;
    lb->ReadUserNames(first, first + taken);
    lb->ReleaseLeaderboards();
}

// Queues a task and keeps the game drawing until it is done; 0 when the worker refused it.
int RunTask(CLumenorLeaderboardInterface::Task task) {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    gPending.error = nullptr;
    // A request of the worker's own (kept scores on their way) ends first.
    while (lb && !lb->IsRequestDone()) Online_WaitFrame();
    if (!lb || !lb->QueueTask(task)) return 0;
    while (!lb->IsRequestDone()) Online_WaitFrame();
    return 1;
}

int Outcome(const char* success) {
    if (gPending.error) {
        ShowOnlineMessage(gPending.error);
        gPending.error = nullptr;
        return 0;
    }
    ShowOnlineMessage(success);
    return 1;
}

// The text typed in the screen's text entry: an added friend's name or e-mail.
void AddTypedFriend(const char* typed) {
    if (!typed || !typed[0]) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s", typed);
    if (!AddFriendByName(text)) return;
    FriendsList_AddLocal(gPending.userId, text);
}

void AddFriendByInput(void*) {
    DebugLog("Add Friend CB");
    TextEntry_Open("Enter Lumenor User Name/Email", AddTypedFriend);
}

void AddFriendFromLeaderboard(void*) {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return;
    auto* list =
        dynamic_cast<GUILeftRightScroll*>(GUIManager::Instance()->FindControlByName("LeaderboardsList"));
    const int index = list ? list->mSelectedIndex : 0;
    if (index < 0 || index >= lb->GetEntryCount() || index >= kLeaderboardPageSize) return;
    const int64_t id = lb->mPage[index].userId;
    if (id == 0 || !AddFriendById(id)) return;
    FriendsList_AddLocal(gPending.userId, gPending.name ? gPending.name : "");
}

// The text typed in the screen's text entry: the name of a friend to remove.
void RemoveTypedFriend(const char* text) {
    if (!text || !text[0]) return;
    int found = -1;
    for (int i = 0; i < LeaderboardFriendCount && found < 0; ++i)
        if (std::strcmp(LeaderboardFriends[i].name, text) == 0) found = i;
    if (found < 0) return;
    if (LeaderboardFriends[found].userId == Leaderboard_UserId()) {
        ShowOnlineMessage("Cannot remove yourself from the friends list.");
        return;
    }
    if (RemoveFriendByName(text)) FriendsList_RemoveLocal(text);
}

void RemoveFriendByInput(void*) {
    DebugLog("Rmv Friend CB");
    TextEntry_Open("Enter Remove Friends Name", RemoveTypedFriend);
}

void Save() {
    FriendsList_StoreInSave();
    MenuPlatform().saveProgress();
}

void LayOut(GUILeftRightScroll* list, int direction) {
    GUIList_LayoutAroundRow(list, direction >= 0 ? 0 : -1);
    const int n = int(list->mItems.size());
    if (n > 0) list->SetSelectedIndex(direction >= 0 ? 0 : n - 1);
}

void PageTurn(void*, int up) {
    ShowFriendsPage(up);
}

} // namespace friends_list

int FriendsList_FirstIndex() {
    return friends_list::gFirstIndex;
}

int64_t FriendsList_PendingUserId() {
    return friends_list::gPending.userId;
}

void RegisterFriendsCallbacks() {
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("AddFriendCB", nullptr, friends_list::AddFriendByInput);
    gui->RegisterPressCallback("AddFriendLBCB", nullptr, friends_list::AddFriendFromLeaderboard);
    gui->RegisterPressCallback("RmvFriendCB", nullptr, friends_list::RemoveFriendByInput);
    RegisterTextEntryCallbacks();
}

void ShowFriendsList() {
    FriendsList_LoadFromSave();
    if (GUILeftRightScroll* list = friends_list::List())
        list->mEndOfListCallback = GUICallback(nullptr, friends_list::PageTurn);
    if (LeaderboardFriendCount > 2) friends_list::SortByName();
    friends_list::gFirstIndex = 0;
    FillFriendsList(0);
}

void FillFriendsList(int first) {
    GUILeftRightScroll* list = friends_list::List();
    const int n = std::min(LeaderboardFriendCount - first, kFriendsPageSize);
    if (!list || !GUIList_Row(list, 0)) return;
    const int shown = std::max(n, 1);
    for (int i = 0; i < shown; ++i) {
        GUITextLabel* item = GUIList_Row(list, size_t(i));
        if (!item) continue;
        GUITextLabel* position = item->mNumAttachedLabels > 0 ? item->mAttachedLabels[0] : nullptr;
        if (n > 0) {
            item->SetText(LeaderboardFriends[first + i].name);
            if (position) position->SetTextf("%i", first + 1 + i);
        } else {
            item->SetText("No Friends");
            if (position) position->SetText("");
        }
    }
    GUIList_KeepRows(list, size_t(shown));
    list->LayoutItems();
}

void ShowFriendsPage(int up) {
    GUILeftRightScroll* list = friends_list::List();
    if (list) list->mEndOfListCallback = GUICallback(nullptr, friends_list::PageTurn);
    const int p = std::min(LeaderboardFriendCount, kFriendsPageSize);
    int& first = friends_list::gFirstIndex;
    const int old = first;
    if (up) {
        first = std::max(0, first - p);
    } else if (first + p >= LeaderboardFriendCount) {
        if (list) friends_list::LayOut(list, 0);
        return;
    } else {
        first += p;
    }
    if (first != old) FillFriendsList(first);
    if (list) friends_list::LayOut(list, up ? -1 : 0);
}

int AddFriendById(int64_t userId) {
    friends_list::gPending.userId = userId;
    friends_list::gPending.name = nullptr;
    if (!friends_list::RunTask(friends_list::AddFriendByIdTask)) return 0;
    return friends_list::Outcome("Friend Added");
}

int AddFriendByName(char* text) {
    friends_list::gPending.userId = 0;
    friends_list::gPending.name = text;
    if (!friends_list::RunTask(friends_list::AddFriendByNameTask)) return 0;
    return friends_list::Outcome("Friend Added");
}

int RemoveFriendByName(const char* name) {
    static char text[256];
    std::snprintf(text, sizeof text, "%s", name ? name : "");
    friends_list::gPending.userId = 0;
    friends_list::gPending.name = text;
    if (!friends_list::RunTask(friends_list::RemoveFriendTask)) return 0;
    return friends_list::Outcome("Friend Removed");
}

void SyncFriendsList() {
    friends_list::gPending.name = nullptr;
    friends_list::RunTask(friends_list::LoadFriendsTask);
    friends_list::gPending.error = nullptr;
    friends_list::Save();
}

int FriendsList_AddLocal(int64_t userId, const char* name) {
    for (int i = 0; i < LeaderboardFriendCount; ++i)
        if (std::strcmp(LeaderboardFriends[i].name, name) == 0) return 0;
    if (LeaderboardFriendCount >= kLeaderboardFriendMax) return 0;
    LeaderboardFriendEntry& e = LeaderboardFriends[LeaderboardFriendCount];
    e = {};
    e.userId = userId;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    if (LeaderboardFriendCount++ > 2) friends_list::SortByName();
    FillFriendsList(friends_list::gFirstIndex);
    friends_list::Save();
    return 1;
}

int FriendsList_RemoveLocal(const char* name) {
    if (LeaderboardFriendCount >= kLeaderboardFriendMax) return 0;
    int found = -1;
    for (int i = 0; i < LeaderboardFriendCount && found < 0; ++i)
        if (std::strcmp(LeaderboardFriends[i].name, name) == 0) found = i;
    if (found < 0) return 0;
    std::memmove(&LeaderboardFriends[found], &LeaderboardFriends[found + 1],
                 sizeof(LeaderboardFriendEntry) * size_t(LeaderboardFriendCount - found - 1));
    --LeaderboardFriendCount;
    if (LeaderboardFriendCount > 2) friends_list::SortByName();
    FillFriendsList(friends_list::gFirstIndex);
    friends_list::Save();
    return 1;
}

void FriendsList_StoreInSave() {
    PBSaveImage* image = CPBSaveData::Image();
    if (!image) return;
    const int count = std::clamp(LeaderboardFriendCount, 0, kLeaderboardFriendMax);
    static_assert(sizeof image->perTableData == sizeof(LeaderboardFriendEntry) * kLeaderboardFriendMax);
    for (int i = 0; i < count; ++i) {
        uint8_t* at = image->perTableData + size_t(i) * sizeof(LeaderboardFriendEntry);
        const LeaderboardFriendEntry& e = LeaderboardFriends[i];
        std::memcpy(at, &e.userId, 8); // the block is little-endian, as is the host
        std::memset(at + 8, 0, 64);
        std::memcpy(at + 8, e.name, strnlen(e.name, 63));
        std::memcpy(at + 72, &e.score, 8);
    }
    image->word411432 = count;
}

void FriendsList_LoadFromSave() {
    const PBSaveImage* image = CPBSaveData::Image();
    if (!image) return;
    const int count = image->word411432;
    if (count < 0 || count > kLeaderboardFriendMax) {
        DebugLog("Friends list: the save holds a count of %d; the list is left as it is", count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* at = image->perTableData + size_t(i) * sizeof(LeaderboardFriendEntry);
        LeaderboardFriendEntry& e = LeaderboardFriends[i];
        std::memcpy(&e.userId, at, 8);
        std::memcpy(e.name, at + 8, 63);
        e.name[63] = '\0';
        std::memcpy(&e.score, at + 72, 8);
    }
    LeaderboardFriendCount = count;
}
