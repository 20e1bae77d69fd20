#pragma once

#include "online/OnlineRequests.h"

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
// Shows a text with one Continue button, which goes back to the menu under the overlay; an overlay
// open already (a request's connecting state) shows it in place. The text is logged. Called for the
// answer of one request while the overlay waits for another one, it is not shown (a log line
// says so): a screen is told only its own request's outcome.
void ShowOnlineMessage(const char* text);
// The message of a request's answer (OnlineRequests.h: what happened and what to do).
void ShowOnlineFailure(int answer);
// Without a service set up (online.cfg), shows where it is set up and answers 1; else 0.
int ShowOnlineNotSetUp();
// The overlay while a request is on its way: the title, the connecting text and a Back button
// (also the back key) that abandons the request, runs onBack when given and goes back to the
// menu under the overlay. Its answer replaces the overlay's text (ShowOnlineMessage). The request
// is the overlay's: when the overlay shows anything else (another request's connecting state,
// another message) or is closed, the request is left and abandoned (OnlineScreens_Step).
void ShowOnlineConnecting(const char* title, const OnlineTicketPtr& ticket, void (*onBack)() = nullptr);
// A request that a screen tells in a place of its own (a status line, its list): it belongs to
// that menu (or either of two), a message over the menu included; once the menu has shown and the
// player leaves it, the request is abandoned.
void OnlineScreen_Wait(const OnlineTicketPtr& ticket, int menu, int otherMenu = -1);
// Each frame: every request whose screen was left is abandoned (with a log line), so that nothing
// of it reaches a later request's screen.
void OnlineScreens_Step();
// Whether the connecting overlay waits for a request now.
bool OnlineMessages_Connecting();
void BackToMainMenuCB(void* menuManager);
// The generic overlay's title, text and buttons (GenericOverlay_SetMessage) with the text in the
// online messages' font: large enough, and light enough on the overlay's panel, to read at any
// window size.
void OnlineOverlay_SetMessage(const char* title, const char* text, int backMode, int continueMode);
// What a screen shows of a request's outcome (a message, a status line, a text changed in place)
// goes to the log here, in the same words on every online screen: "Online message: <text>". Each
// screen logs an outcome once, when it shows it.
void OnlineMessage_Log(const char* text);
// A request's outcome in the online overlay (OnlineOverlay_SetMessage), logged (OnlineMessage_Log).
void OnlineOverlay_Tell(const char* title, const char* text, int backMode, int continueMode);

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

