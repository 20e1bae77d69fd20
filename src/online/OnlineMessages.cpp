#include "online/OnlineMessages.h"

#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/screens/GenericOverlay.h"
#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>

const char* const kOnlineUnavailable = "Unable to establish a network connection.";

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

void ShowOnlineMessage(const char* text) {
    GenericOverlay_SetMessage("", text, 0, 3);
    GenericOverlay_SetCallbacks(nullptr, nullptr, CMenuManager::Instance(), BackToMainMenuCB);
    CMenuManager::Instance()->SetNextState(41);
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

void Online_WaitFrame() {
    if (MenuPlatform().hasApplication())
        MenuPlatform().runApplicationFrame();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
