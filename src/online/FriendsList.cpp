/*
 * Keeps the player's friends in three places: the LeaderboardFriends array that the screen shows,
 * the save image, and the service's friends table. An add or remove builds a Request on the main
 * thread, a Work function runs its SQL on the online worker, and a Finish function back on the
 * main thread shows the outcome and updates array, rows and save. Refusals such as an unknown
 * account travel as flags in the Request with kOnlineAnswered; a different answer means failure
 * and skips the Finish function. Paging touches the local array alone.
 */
#include "online/FriendsList.h"

#include "engine/Log.h"
#include "engine/Str.h"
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
#include <memory>
#include <string>
#include <vector>

const char* const kFriendErrorNotLoggedIn = "Error: Not logged in";
// The number in this text repeats the limit tested in CommonAdd, so the two have to change
// together.
const char* const kFriendErrorTooMany = "Error: You cannot have more than 100 Lumenor friends.";
const char* const kFriendErrorRemoveSelf = "Cannot remove yourself from the friends list.";

// A null name is shown as empty, because adding a null pointer to a std::string is undefined.
std::string FriendsList_NotAnAccountText(const char* name) {
    return std::string("There is no account named \"") + (name ? name : "") + "\".";
}

std::string FriendsList_NotAFriendText(const char* name) {
    return std::string("\"") + (name ? name : "") + "\" is not on your friends list.";
}

namespace friends_list {

// The array index shown in the top row. ShowFriendsList resets it, ShowFriendsPage moves it, and a
// local add or remove refills the rows from it.
int gFirstIndex = 0;

// One request of the friends screen: the main thread fills it before the request, the worker
// writes what the service answered, the request's done (on the main thread again) reads it.
struct Request {
    int64_t own = 0;   // the player's account
    std::string typed; // the name or e-mail typed
    std::string name;  // the friend's name as the service keeps it
    // Carries the wanted account into AddByIdWork; otherwise it is 0 until the service's answer
    // fills it.
    int64_t userId = 0;
    bool notAnAccount = false;
    bool notAFriend = false; // the service holds no friendship with that account (Remove Friend)
    bool self = false;       // the name is the player's own account (Remove Friend)
    bool tooMany = false;
    std::vector<LeaderboardFriendEntry> loaded; // the reload's friends, with their names
};
using RequestPtr = std::shared_ptr<Request>;

// Plain byte order, so capitals come before small letters: "Zoe" sorts ahead of "adam".
int CompareFriendNames(const void* a, const void* b) {
    return std::strcmp(static_cast<const LeaderboardFriendEntry*>(a)->name,
                       static_cast<const LeaderboardFriendEntry*>(b)->name);
}

void SortByName() {
    std::qsort(LeaderboardFriends, size_t(LeaderboardFriendCount), sizeof(LeaderboardFriendEntry),
               CompareFriendNames);
}

// Null when there is no such control or it is of another type, so callers have to test it.
GUILeftRightScroll* List() {
    return dynamic_cast<GUILeftRightScroll*>(GUIManager::Instance()->FindControlByName("FriendsList"));
}

// Runs a statement on "leaderboards" through the interface (the service lock held, on the worker);
// -1 when it failed, else the number of rows (the result stays for reading).
int Query(CLumenorLeaderboardInterface& lb, const std::string& statement) {
    // The old status is cleared before anything can fail, so that it does not carry over into this
    // statement. An empty statement counts as a failure and is not sent.
    lb.ClearRequestStatus();
    if (statement.empty() || !lb.ConnectLeaderboards()) return -1;
    // Drops a result left by an earlier statement. The new one is left in the shared mySQL state,
    // so the caller reads what it needs and then frees it before the next Query.
    mySQLFreeResult();
    if (!mySQLQuery(statement.c_str())) return -1;
    mySQLParseResult();
    return mySQLRowCount;
}

// The friend's row of users (userid, name) read into the request; -1 without an answer.
int ReadFriendRow(CLumenorLeaderboardInterface& lb, Request& r, const std::string& statement) {
    const int rows = Query(lb, statement);
    if (rows > 0) {
        r.userId = mySQLGetFieldInt64(0, 0);
        const char* name = mySQLGetFieldString(0, 1);
        r.name = name ? name : "";
    }
    mySQLFreeResult();
    // No row and a row with id 0 both mean that there is no such account. A failed query (-1)
    // leaves the flag alone, so callers can tell a missing account from a missing answer.
    if (rows == 0 || (rows > 0 && r.userId == 0)) r.notAnAccount = true;
    return rows;
}

// The friendship written once the friend is known; the request's answer.
int CommonAdd(CLumenorLeaderboardInterface& lb, Request& r) {
    // A missing account is still a completed request: the flag tells FinishAdd what to say, and
    // nothing is written.
    if (r.notAnAccount) return kOnlineAnswered;
    int64_t count = -1;
    const int rows = Query(
        lb, SqlStatement("SELECT COUNT(*) FROM friends WHERE userid=%lld AND marked=0;", (long long)r.own));
    if (rows > 0 && !mySQLGetFieldInRange(0, 0, 0, INT32_MAX, "the count of friends", &count)) count = 0;
    mySQLFreeResult();
    if (rows < 0) return OnlineRequest_Failure();
    // Rows marked 1 are not counted, so removed friends free their places. With 99 friends the
    // insert goes ahead and makes 100; with 100 it is refused.
    if (count >= 100) {
        r.tooMany = true;
        return kOnlineAnswered;
    }
    // A friendship the service did not take is not reported as added.
    const int written =
        Query(lb, SqlStatement("INSERT INTO friends (userid,friendid,marked) VALUES (%lld,%lld,0) "
                               "ON DUPLICATE KEY UPDATE marked=0;",
                               (long long)r.own, (long long)r.userId));
    mySQLFreeResult();
    return written < 0 ? OnlineRequest_Failure() : kOnlineAnswered;
}

// An @ anywhere in the text selects the lookup by e-mail, otherwise it goes by name. The text is
// escaped before it is placed between the quotes, since a quote typed by the player would
// otherwise end the SQL string.
int AddByNameWork(CLumenorLeaderboardInterface& lb, Request& r) {
    const std::string text = SqlEscape(r.typed.c_str());
    const char* pattern = r.typed.find('@') != std::string::npos
                              ? "SELECT userid,name FROM users WHERE email='%s';"
                              : "SELECT userid,name FROM users WHERE name='%s';";
    const int found = ReadFriendRow(lb, r, SqlStatement(pattern, text.c_str()));
    const int answer = found < 0 ? OnlineRequest_Failure() : CommonAdd(lb, r);
    lb.ReleaseLeaderboards();
    return answer;
}

int AddByIdWork(CLumenorLeaderboardInterface& lb, Request& r) {
    const long long id = r.userId;
    // The wanted id is held in a local and the field cleared, so that afterwards userId holds only
    // what the service returned.
    r.userId = 0;
    const int found =
        ReadFriendRow(lb, r, SqlStatement("SELECT userid,name FROM users WHERE userid='%lld';", id));
    const int answer = found < 0 ? OnlineRequest_Failure() : CommonAdd(lb, r);
    lb.ReleaseLeaderboards();
    return answer;
}

// Whether the service lists the account among the player's friends; -1 without an answer.
int OnServiceList(CLumenorLeaderboardInterface& lb, const Request& r) {
    const int rows = Query(
        lb, SqlStatement("SELECT friendid FROM friends WHERE userid=%lld AND marked=0;", (long long)r.own));
    bool listed = false;
    // A failed query gives rows -1, so the loop does not run and the -1 is passed on below. The
    // search ends at the first match.
    for (int i = 0; i < rows && !listed; ++i)
        listed = mySQLColumnCount > 0 && mySQLGetFieldInt64(i, 0) == r.userId;
    mySQLFreeResult();
    return rows < 0 ? -1 : listed ? 1 : 0;
}

// The service is asked, whatever the list here holds (it may be behind the service's: a friend
// added on another computer): the account, whether it is a friend there, then the removal.
int RemoveWork(CLumenorLeaderboardInterface& lb, Request& r) {
    // The chain below stops at the first case that settles the request. Reaching its end with no
    // flag set and this value unchanged means the removal was written, which FinishRemove reports
    // as "Friend Removed".
    int answer = kOnlineAnswered;
    // Only the name column is searched here; unlike an add, a removal does not accept an e-mail.
    // The escaped temporary lives until the whole call ends, so its c_str stays valid while the
    // statement is built.
    const int rows = Query(
        lb, SqlStatement("SELECT userid FROM users WHERE name='%s';", SqlEscape(r.typed.c_str()).c_str()));
    if (rows > 0) r.userId = mySQLGetFieldInt64(0, 0);
    mySQLFreeResult();
    if (rows < 0) {
        answer = OnlineRequest_Failure();
    } else if (r.userId == 0) {
        r.notAnAccount = true;
    } else if (r.userId == r.own) {
        r.self = true;
    } else if (const int listed = OnServiceList(lb, r); listed < 0) {
        answer = OnlineRequest_Failure();
    } else if (listed == 0) {
        // Also an answered request: FinishRemove still drops a local entry of that name before it
        // tells the player.
        r.notAFriend = true;
    } else if (Query(lb, SqlStatement("UPDATE friends SET marked=1 WHERE userid=%lld AND friendid=%lld;",
                                      (long long)r.own, (long long)r.userId)) < 0) {
        answer = OnlineRequest_Failure();
    }
    mySQLFreeResult();
    lb.ReleaseLeaderboards();
    return answer;
}

int LoadWork(CLumenorLeaderboardInterface& lb, Request& r) {
    const int rows = Query(
        lb, SqlStatement("SELECT friendid FROM friends WHERE userid=%lld AND marked=0;", (long long)r.own));
    // Rows beyond kLeaderboardFriendMax are ignored, which keeps the loaded list within what the
    // local array can hold. A failed query gives -1 and adds nothing.
    for (int i = 0; i < rows && i < kLeaderboardFriendMax; ++i) {
        LeaderboardFriendEntry e{};
        e.userId = mySQLColumnCount > 0 ? mySQLGetFieldInt64(i, 0) : 0;
        r.loaded.push_back(e);
    }
    mySQLFreeResult();
    if (rows < 0) return OnlineRequest_Failure();
    // The friends table supplies ids only. The names are read in a second step into the same
    // entries, and without them the whole reload counts as failed, so no nameless friends reach
    // the list.
    const int named = lb.ReadUserNames(0, int(r.loaded.size()), r.loaded.data());
    lb.ReleaseLeaderboards();
    return named ? kOnlineAnswered : OnlineRequest_Failure();
}

// Hands a request to the online worker with the screen's connecting state (none for a request of
// the program's own, quiet); the finish runs on the main thread once the service answered.
void Start(const char* what, const RequestPtr& r, int (*work)(CLumenorLeaderboardInterface&, Request&),
           void (*finish)(Request&), bool quiet = false) {
    CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
    if (!lb) return;
    // Checked on the main thread before a job is queued, so an offline player is told at once and
    // no connecting state is shown.
    if (!lb->IsOnline()) {
        if (!quiet) ShowOnlineFailure(kOnlineOffline);
        return;
    }
    // Both lambdas hold the shared pointer, which keeps the Request alive until worker and finish
    // are done with it. They use it one after the other, so it has no lock.
    const OnlineTicketPtr ticket = OnlineJobs_Start(
        what,
        [r, work] {
            // Fetched again on the worker and not captured, because the interface may no longer be
            // there when the job runs.
            CLumenorLeaderboardInterface* lb = Leaderboard_Instance();
            return lb ? work(*lb, *r) : int(kOnlineUnreachable);
        },
        [r, finish, quiet](int answer) {
            // A transport failure ends here, so a finish function can rely on the service having
            // answered and needs to look only at the request's flags.
            if (answer != kOnlineAnswered) {
                if (!quiet) ShowOnlineFailure(answer);
                return;
            }
            finish(*r);
        });
    if (!quiet) ShowOnlineConnecting(what, ticket);
}

// A request of the player's own; null (and the player told) without an account logged in.
RequestPtr NewRequest() {
    auto r = std::make_shared<Request>();
    r->own = Leaderboard_UserId();
    if (r->own == 0) {
        ShowOnlineMessage(kFriendErrorNotLoggedIn);
        return nullptr;
    }
    return r;
}

void FinishAdd(Request& r) {
    if (r.notAnAccount) {
        // A request made by id has no typed text, so the name field is used in its place.
        ShowOnlineMessage(
            FriendsList_NotAnAccountText(r.typed.empty() ? r.name.c_str() : r.typed.c_str()).c_str());
        return;
    }
    if (r.tooMany) {
        ShowOnlineMessage(kFriendErrorTooMany);
        return;
    }
    ShowOnlineMessage("Friend Added");
    // The array is updated with the service's spelling of the name, not the typed text, which may
    // have been an e-mail. An entry already there under that name is left as it is.
    FriendsList_AddLocal(r.userId, r.name.c_str());
}

void FinishRemove(Request& r) {
    if (r.notAnAccount) {
        ShowOnlineMessage(FriendsList_NotAnAccountText(r.typed.c_str()).c_str());
        return;
    }
    if (r.self) {
        ShowOnlineMessage(kFriendErrorRemoveSelf);
        return;
    }
    // Not a friend on the service: none here either.
    FriendsList_RemoveLocal(r.typed.c_str());
    if (r.notAFriend) {
        ShowOnlineMessage(FriendsList_NotAFriendText(r.typed.c_str()).c_str());
        return;
    }
    ShowOnlineMessage("Friend Removed");
}

// The array has to be copied into the save image first, as saveProgress is handed no list of its
// own.
void Save() {
    FriendsList_StoreInSave();
    MenuPlatform().saveProgress();
}

void FinishLoad(Request& r) {
    // The list still belongs to the account the reload was asked for.
    if (Leaderboard_UserId() != r.own) return;
    // Entries are appended to those already in the array, up to its capacity, and then saved
    // together.
    for (const LeaderboardFriendEntry& e : r.loaded) {
        if (LeaderboardFriendCount >= kLeaderboardFriendMax) break;
        LeaderboardFriends[LeaderboardFriendCount++] = e;
    }
    Save();
}

// The text typed in the screen's text entry: an added friend's name or e-mail.
void AddTypedFriend(const char* typed) {
    if (!typed || !typed[0]) return;
    AddFriendByName(typed);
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
    // The selected row is used as an index into mPage, so it is held below both the entry count
    // and the page size. Without the list control, row 0 is taken.
    if (index < 0 || index >= lb->GetEntryCount() || index >= kLeaderboardPageSize) return;
    const int64_t id = lb->mPage[index].userId;
    // An id of 0 stands for no account and starts no request.
    if (id != 0) AddFriendById(id);
}

// The text typed in the screen's text entry: the name of a friend to remove. The service says
// whether it is one.
void RemoveTypedFriend(const char* text) {
    if (!text || !text[0]) return;
    RemoveFriendByName(text);
}

void RemoveFriendByInput(void*) {
    DebugLog("Rmv Friend CB");
    TextEntry_Open("Enter Remove Friends Name", RemoveTypedFriend);
}

// Turning forward lands on the first row and turning back on the last, so the selection continues
// in the direction the player was moving. Callers pass 0 for forward and -1 for back.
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

void RegisterFriendsCallbacks() {
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("AddFriendCB", nullptr, friends_list::AddFriendByInput);
    gui->RegisterPressCallback("AddFriendLBCB", nullptr, friends_list::AddFriendFromLeaderboard);
    gui->RegisterPressCallback("RmvFriendCB", nullptr, friends_list::RemoveFriendByInput);
    RegisterTextEntryCallbacks();
}

// The save is read into the array before sorting and filling, so the rows and their numbers follow
// the sorted order. The view always starts again from the first friend.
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
    // Can be zero or negative when first is at or past the end; one row is then still shown, with
    // "No Friends" and no number. As an example, with a page size of 10, 23 friends and first 20,
    // n is 3 and the rows are numbered 21 to 23.
    const int n = std::min(LeaderboardFriendCount - first, kFriendsPageSize);
    // Adds and removes finish later and may find the screen closed; the rows are then skipped
    // while the array and the save are still updated.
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

// Moves by whole pages and does not wrap round. With a page size of 10 and 23 friends, turning
// forward goes from 0 to 10 to 20; the next turn finds 20 + 10 >= 23, stays at 20 and selects the
// first row again. Turning back stops at 0.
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
    // Turning back on the first page changes nothing, so the rows are not refilled and only the
    // selection moves to the last row.
    if (first != old) FillFriendsList(first);
    if (list) friends_list::LayOut(list, up ? -1 : 0);
}

void AddFriendById(int64_t userId) {
    friends_list::RequestPtr r = friends_list::NewRequest();
    if (!r) return;
    // Fields have to be filled before Start, because the worker may read them as soon as the job
    // is queued.
    r->userId = userId;
    friends_list::Start("Add Friend", r, friends_list::AddByIdWork, friends_list::FinishAdd);
}

void AddFriendByName(const char* text) {
    friends_list::RequestPtr r = friends_list::NewRequest();
    if (!r) return;
    r->typed = text ? text : "";
    friends_list::Start("Add Friend", r, friends_list::AddByNameWork, friends_list::FinishAdd);
}

void RemoveFriendByName(const char* name) {
    friends_list::RequestPtr r = friends_list::NewRequest();
    if (!r) return;
    r->typed = name ? name : "";
    friends_list::Start("Remove Friend", r, friends_list::RemoveWork, friends_list::FinishRemove);
}

// Builds its request directly, since NewRequest would show the "not logged in" message. As a quiet
// request it shows neither connecting state nor failure.
void SyncFriendsList() {
    auto r = std::make_shared<friends_list::Request>();
    r->own = Leaderboard_UserId();
    if (r->own == 0) return;
    friends_list::Start("the friends list", r, friends_list::LoadWork, friends_list::FinishLoad, true);
}

// Answers 1 when the friend was added, 0 when the name is already listed or the array is full; in
// those cases neither rows nor save are touched.
int FriendsList_AddLocal(int64_t userId, const char* name) {
    for (int i = 0; i < LeaderboardFriendCount; ++i)
        if (std::strcmp(LeaderboardFriends[i].name, name) == 0) return 0;
    if (LeaderboardFriendCount >= kLeaderboardFriendMax) return 0;
    LeaderboardFriendEntry& e = LeaderboardFriends[LeaderboardFriendCount];
    e = {};
    e.userId = userId;
    StrCopyUtf8(e.name, sizeof e.name, name);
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
    // Closes the gap so the entries stay contiguous. With 5 friends and found 1, the 3 entries
    // after it move down; for the last entry the size is 0 and nothing moves.
    std::memmove(&LeaderboardFriends[found], &LeaderboardFriends[found + 1],
                 sizeof(LeaderboardFriendEntry) * size_t(LeaderboardFriendCount - found - 1));
    --LeaderboardFriendCount;
    if (LeaderboardFriendCount > 2) friends_list::SortByName();
    FillFriendsList(friends_list::gFirstIndex);
    friends_list::Save();
    return 1;
}

// Writes each entry by fixed offsets: account id at 0, name in 64 bytes from 8, score at 72.
// FriendsList_LoadFromSave reads the same offsets, so both have to change together. Without a save
// image nothing happens.
void FriendsList_StoreInSave() {
    PBSaveImage* image = CPBSaveData::Image();
    if (!image) return;
    const int count = std::clamp(LeaderboardFriendCount, 0, kLeaderboardFriendMax);
    static_assert(sizeof image->perTableData == sizeof(LeaderboardFriendEntry) * kLeaderboardFriendMax);
    for (int i = 0; i < count; ++i) {
        uint8_t* at = image->perTableData + size_t(i) * sizeof(LeaderboardFriendEntry);
        const LeaderboardFriendEntry& e = LeaderboardFriends[i];
        std::memcpy(at, &e.userId, 8); // the block is little-endian, as is the host
        // The name field is zeroed first and at most 63 bytes are copied, so it always ends in a
        // zero and holds no remains of a longer name. "Ann" leaves 61 zero bytes.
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
    // The count comes from stored data and bounds the loop below, so a value outside the array's
    // range is refused before an entry is touched. A count of 0 is valid and empties the list.
    if (count < 0 || count > kLeaderboardFriendMax) {
        DebugLog("Friends list: the save holds a count of %d; the list is left as it is", count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* at = image->perTableData + size_t(i) * sizeof(LeaderboardFriendEntry);
        LeaderboardFriendEntry& e = LeaderboardFriends[i];
        std::memcpy(&e.userId, at, 8);
        std::memcpy(e.name, at + 8, 63);
        // Only 63 bytes are copied, so the terminator is set here and does not depend on what the
        // save holds.
        e.name[63] = '\0';
        std::memcpy(&e.score, at + 72, 8);
    }
    LeaderboardFriendCount = count;
}
