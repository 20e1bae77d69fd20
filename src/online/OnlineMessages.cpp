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

namespace online_messages {

// The request whose connecting state the overlay shows, and what its Back runs.
OnlineTicketPtr gConnecting;
void (*gOnBack)() = nullptr;

bool OverlayOpen() {
    return CMenuManager::Instance()->mCurrentState == MENU_TYPE_GENERIC_OVERLAY;
}

void ConnectingBack(void* menuManager) {
    OnlineJobs_Abandon(gConnecting);
    gConnecting.reset();
    void (*onBack)() = gOnBack;
    gOnBack = nullptr;
    if (onBack) onBack();
    BackToMainMenuCB(menuManager);
}

} // namespace online_messages

int GetMySQLMessage(char* out, size_t size, int id, int keepConnection) {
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
        const char* field = mySQLRowCount > 0 && mySQLColumnCount > 0 ? mySQLGetFieldString(0, 0) : nullptr;
        if (field && out && size) {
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

void ShowOnlineMessage(const char* text) {
    online_messages::gConnecting.reset();
    online_messages::gOnBack = nullptr;
    DebugLog("Online message: %s", text ? text : "");
    OnlineOverlay_SetMessage("", text, 0, 3);
    GenericOverlay_SetCallbacks(nullptr, nullptr, CMenuManager::Instance(), BackToMainMenuCB);
    if (online_messages::OverlayOpen()) {
        GenericOverlay_ForceContinue("Continue");
        GenericOverlay_Refresh();
    }
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void ShowOnlineFailure(int answer) {
    ShowOnlineMessage(Online_FailureText(answer).c_str());
}

int ShowOnlineNotSetUp() {
    if (OnlineConfig_Get().Complete()) return 0;
    ShowOnlineFailure(kOnlineOffline);
    return 1;
}

void ShowOnlineConnecting(const char* title, const OnlineTicketPtr& ticket, void (*onBack)()) {
    OnlineOverlay_SetMessage(title ? title : "", kOnlineConnecting, 1, 0);
    GenericOverlay_SetCallbacks(CMenuManager::Instance(), online_messages::ConnectingBack, nullptr, nullptr);
    GenericOverlay_ForceBack("Back");
    online_messages::gConnecting = ticket;
    online_messages::gOnBack = onBack;
    if (online_messages::OverlayOpen()) GenericOverlay_Refresh();
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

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
        if (!*q || !std::strchr("diouxXeEfFgGcs", *q) || next == args.end()) {
            result.append(p, size_t((*q ? q + 1 : q) - p));
            p = *q ? q + 1 : q;
            continue;
        }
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
    std::snprintf(out, size, "%s", result.c_str());
}
