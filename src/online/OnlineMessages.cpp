/*
 * Shows the online messages and keeps requests tied to the screens that wait for them. A request
 * is put on the waiting list by ShowOnlineConnecting or OnlineScreen_Wait, and OnlineScreens_Step
 * abandons it once its screen is gone. The message overlay is shared: gConnecting names the
 * request it currently shows as connecting, and a message or another request that takes the
 * overlay over first gives up that one. Texts held by the service are fetched by GetMySQLMessage
 * and filled in by FormatServerText.
 */
#include "online/OnlineMessages.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/screens/GenericOverlay.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace online_messages {

// The request whose connecting state the overlay shows, and what its Back runs.
OnlineTicketPtr gConnecting;
void (*gOnBack)() = nullptr;

bool OverlayOpen() {
    return CMenuManager::Instance()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY;
}

// The player's Back on the connecting overlay: drops the request, tells the screen that began it,
// then returns to the previous menu.
void ConnectingBack(void* menuManager) {
    OnlineJobs_Abandon(gConnecting);
    gConnecting.reset();
    // The callback is copied and the shared state cleared before it runs, so whatever the callback
    // sets up there is not wiped afterwards.
    void (*onBack)() = gOnBack;
    gOnBack = nullptr;
    if (onBack) onBack();
    BackToMainMenuCB(menuManager);
}

// A request a screen waits for: the connecting overlay's (overlay), or a menu's.
struct Waiting {
    OnlineTicketPtr ticket;
    bool overlay = false;
    // Compared with the current menu only for a menu's request; an overlay's entry leaves them at
    // -1.
    int menus[2] = {-1, -1};
    bool shown = false; // its screen has been on show since the request began
};
std::vector<Waiting> gWaiting;

// True while an answer is still to come: the ticket exists and has been neither cancelled nor
// delivered.
bool Open(const OnlineTicketPtr& t) {
    return t && !t->cancelled && !t->delivered;
}

// Keeps one entry per ticket. Waiting again for the same ticket replaces its entry, which also
// sets shown back to false and so gives the new screen time to open.
void Wait(const Waiting& w) {
    for (Waiting& old : gWaiting)
        if (old.ticket == w.ticket) {
            old = w;
            return;
        }
    gWaiting.push_back(w);
}

// The connecting overlay's request gives way to another state: it is left.
void LeaveConnecting(const char* why) {
    if (!Open(gConnecting)) return;
    DebugLog("Online: %s: its screen was left (%s)", gConnecting->what.c_str(), why);
    OnlineJobs_Abandon(gConnecting);
}

} // namespace online_messages

// Reads one message in the current language into out and returns 1, or returns 0 and leaves out
// unwritten. With keepConnection set, it uses the connection the caller already has and leaves it
// selected.
int GetMySQLMessage(char* out, size_t size, int id, int keepConnection) {
    // Held until the function returns, as the connection and the result it reads are shared
    // globals.
    OnlineLock lock(Online_ServiceMutex());
    if (!keepConnection && !mySQLConnect("leaderboards")) {
        mySQLDisconnect();
        return 0;
    }
    mySQLFreeResult();
    char statement[256];
    SqlFormat(statement, sizeof statement,
              "SELECT message FROM messages WHERE id=%i AND platform='%s' AND language=%i", id, "mobile",
              int(gLanguageIndex));
    int found = 0;
    if (!mySQLQuery(statement)) {
        DebugTrace("mySQLQuery failed in GetMySQLMessage.\n");
    } else {
        mySQLParseResult();
        // The row and column counts are checked first, so an id without a message gives null
        // rather than a read of an absent field.
        const char* field = mySQLRowCount > 0 && mySQLColumnCount > 0 ? mySQLGetFieldString(0, 0) : nullptr;
        if (field && out && size) {
            // The text is copied, cut to size if need be, before the result that holds it is freed
            // below.
            std::snprintf(out, size, "%s", field);
            found = 1;
        }
    }
    mySQLFreeResult();
    if (!keepConnection) mySQLCurrentDb = -1;
    return found;
}

void BackToMainMenuCB(void* menuManager) {
    CMenuManager* menus = static_cast<CMenuManager*>(menuManager);
    if (menus) menus->BackToPrevMenu();
}

void OnlineOverlay_SetMessage(const char* title, const char* text, int backMode, int continueMode) {
    constexpr int kOnlineMessageFont = 80; // FONT_LARGE
    GenericOverlay_SetMessage(title, text, backMode, continueMode);
    GenericOverlay_SetMainTextFont(kOnlineMessageFont);
}

void OnlineMessage_Log(const char* text) {
    DebugLog("Online message: %s", text ? text : "");
}

void OnlineOverlay_Tell(const char* title, const char* text, int backMode, int continueMode) {
    OnlineMessage_Log(text);
    OnlineOverlay_SetMessage(title, text, backMode, continueMode);
}

// Puts a message with a Continue button on the overlay. Called while a request's answer is being
// handled, it yields to a different request that is still connecting; called outside of one, it
// abandons the request on show.
void ShowOnlineMessage(const char* text) {
    using namespace online_messages;
    // The answer of one request is never shown over the connecting state of another.
    const OnlineTicket* answering = OnlineRequest_Answering();
    if (answering && Open(gConnecting) && gConnecting.get() != answering) {
        DebugLog("Online: %s: its answer is not shown: the screen waits for %s", answering->what.c_str(),
                 gConnecting->what.c_str());
        return;
    }
    // When the message is the connecting request's own answer the two are equal and nothing is
    // abandoned. Otherwise an open request can remain here only if no answer is being handled.
    if (gConnecting.get() != answering) LeaveConnecting("a message took its place");
    online_messages::gConnecting.reset();
    online_messages::gOnBack = nullptr;
    OnlineOverlay_Tell("", text, 0, 3);
    GenericOverlay_SetCallbacks(nullptr, nullptr, CMenuManager::Instance(), BackToMainMenuCB);
    // An overlay already on show is changed in place, from its connecting state with Back to a
    // message with Continue.
    if (online_messages::OverlayOpen()) {
        GenericOverlay_ForceContinue("Continue");
        GenericOverlay_Refresh();
    }
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void ShowOnlineFailure(int answer) {
    ShowOnlineMessage(Online_FailureText(answer).c_str());
}

// A guard for the start of online actions: returns 0 when the configuration is complete, or shows
// the offline message and returns 1 so that the caller can stop.
int ShowOnlineNotSetUp() {
    if (OnlineConfig_Get().Complete()) return 0;
    ShowOnlineFailure(kOnlineOffline);
    return 1;
}

// Shows the connecting state for ticket, with a Back that abandons it and then runs onBack. A null
// ticket still shows the overlay, but nothing is put on the waiting list.
void ShowOnlineConnecting(const char* title, const OnlineTicketPtr& ticket, void (*onBack)()) {
    // Must come before gConnecting is replaced below, as LeaveConnecting acts on the old value.
    // Showing the same ticket again abandons nothing.
    if (online_messages::gConnecting != ticket)
        online_messages::LeaveConnecting("another request took its place");
    if (ticket) {
        online_messages::Waiting w;
        w.ticket = ticket;
        w.overlay = true;
        online_messages::Wait(w);
    }
    OnlineOverlay_SetMessage(title ? title : "", kOnlineConnecting, 1, 0);
    GenericOverlay_SetCallbacks(CMenuManager::Instance(), online_messages::ConnectingBack, nullptr, nullptr);
    GenericOverlay_ForceBack("Back");
    online_messages::gConnecting = ticket;
    online_messages::gOnBack = onBack;
    if (online_messages::OverlayOpen()) GenericOverlay_Refresh();
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void OnlineScreen_Wait(const OnlineTicketPtr& ticket, int menu, int otherMenu) {
    if (!ticket) return;
    online_messages::Waiting w;
    w.ticket = ticket;
    w.menus[0] = menu;
    w.menus[1] = otherMenu;
    online_messages::Wait(w);
}

bool OnlineMessages_Connecting() {
    return online_messages::Open(online_messages::gConnecting);
}

// Meant to run repeatedly: drops the entries whose request has ended and abandons those whose
// screen the player has left.
void OnlineScreens_Step() {
    using namespace online_messages;
    const int current = CMenuManager::Instance()->mCurrentState;
    std::vector<Waiting> list;
    // The list is taken out first and the survivors put back, so an entry added to gWaiting during
    // the loop cannot upset the walk.
    list.swap(gWaiting);
    for (Waiting& w : list) {
        if (!Open(w.ticket)) continue;
        // The overlay's request while the overlay shows it; a menu's while the menu shows (or a
        // message over it). A screen opens a frame or more after its request began.
        const bool replaced = w.overlay && gConnecting != w.ticket;
        const bool here = w.overlay ? current == MENU_TYPE_GENERIC_OVERLAY && !replaced
                                    : current == w.menus[0] || current == w.menus[1] ||
                                          current == MENU_TYPE_GENERIC_OVERLAY;
        if (here) w.shown = true;
        // Not being on show counts as leaving only after the screen was seen once. A request begun
        // before its menu opens is kept while shown is false, marked when the menu appears, and
        // abandoned when a different menu follows.
        if (replaced || (!here && w.shown)) {
            DebugLog("Online: %s: its screen was left; the request is abandoned", w.ticket->what.c_str());
            OnlineJobs_Abandon(w.ticket);
            continue;
        }
        gWaiting.push_back(w);
    }
}

// Fills a format text that comes from the service without handing it to printf, so its conversions
// cannot read arguments that are not there. Each argument's own type decides how it is written;
// flags, width and precision are skipped. "Rank %05d, %s" with 7 and "high" gives "Rank 7, high".
void FormatServerText(char* out, size_t size, const char* text, std::initializer_list<ServerTextArg> args) {
    if (!out || !size) return;
    std::string result;
    const ServerTextArg* next = args.begin();
    for (const char* p = text ? text : ""; *p;) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        if (p[1] == '%') {
            result += '%';
            p += 2;
            continue;
        }
        // A conversion: flags, width, precision, length and its letter.
        const char* q = p + 1;
        while (*q && std::strchr("-+ #0", *q)) ++q;
        while (*q >= '0' && *q <= '9') ++q;
        if (*q == '.') {
            ++q;
            while (*q >= '0' && *q <= '9') ++q;
        }
        while (*q && std::strchr("hlLqjzt", *q)) ++q;
        // The end of the text is tested first because strchr also finds the terminating zero. A
        // conversion that is cut short, has another letter or finds no argument left is copied as
        // it stands: "%d of %d" with only 3 gives "3 of %d".
        if (!*q || !std::strchr("diouxXeEfFgGcs", *q) || next == args.end()) {
            result.append(p, size_t((*q ? q + 1 : q) - p));
            p = *q ? q + 1 : q;
            continue;
        }
        // Ample for a 64-bit number, which takes at most 20 characters and the terminator.
        char value[64];
        if (next->isText)
            result += next->text;
        else {
            std::snprintf(value, sizeof value, "%lld", (long long)next->number);
            result += value;
        }
        ++next;
        p = q + 1;
    }
    // The finished text goes through "%s", so percent signs in it are not read again; it is cut to
    // size - 1 characters and ends in a zero.
    std::snprintf(out, size, "%s", result.c_str());
}
