#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// What every online screen shares: a message text the service keeps in its database, a text
// shown in the generic message overlay with a Continue button, and the overlay callback that
// returns to the menu under the overlay.

// Copies message id of platform "mobile" in the current language into out (cut to size - 1
// bytes); 1 when found. With keepConnection the database already selected is used and left
// selected; otherwise "leaderboards" is selected for the read and deselected after it.
int GetMySQLMessage(char* out, size_t size, int id, int keepConnection);
// What an online screen tells the player when the service cannot be reached.
extern const char* const kOnlineUnavailable;
void ShowOnlineMessage(const char* text);
void BackToMainMenuCB(void* menuManager);

// A text of the service filled with values. The service's text is never used as a format: each
// conversion (%s, %d, %i, %u, %lld, %f and the like, with flags and width) takes the next value
// and writes it as the value's own type; "%%" is a percent sign; a conversion without a value
// stays as it stands.
struct ServerTextArg {
    ServerTextArg(const char* t) : text(t ? t : ""), isText(true) {}
    ServerTextArg(int64_t v) : number(v) {}
    ServerTextArg(int v) : number(v) {}
    const char* text = nullptr;
    int64_t number = 0;
    bool isText = false;
};
void FormatServerText(char* out, size_t size, const char* text, std::initializer_list<ServerTextArg> args);

// One whole application frame (update and render) while a screen waits for the service, so the
// game keeps drawing; without an application (tests) a short sleep.
void Online_WaitFrame();
