#pragma once

#include <cstdint>
#include <string>

class GUIUserInterface;
class GUITextField;

// The player's side of the account login: the login screen (menu 2), the e-mail login screen
// (menu 92), log-out, and the named callbacks of the login screens' files.

void RegisterOnlineMenuCallbacks();
int LoginMenu_Setup(int returning, GUIUserInterface* screen);
void LoginMenu_ShowPage(int page);
void LoginMenu_Close(int loggedIn);
int EnterLoginMenu_Setup(GUIUserInterface* screen);
// Hands the typed account to the leaderboard worker's login; the message overlay shows it
// connecting (Back abandons it) and, at a later LoginMenu_Step, its answer.
void EnterLoginMenu_Submit();
// Each frame: a login on its way is handed over once the worker is free and its answer shown
// once it came, or after the time limit that the service did not answer.
void LoginMenu_Step();
bool LoginMenu_Waiting();
void LoginMenu_CompleteLogin(int64_t userId);
void LoginMenu_LoginCompletedContinue();
// Logs out: the session ends on the service, and the session, the stored account id and the
// friends list are cleared here.
void LoginMenu_LogOut();

// A page of the service the player opens in a web browser (making an account, resetting the
// password): the browser is asked to open it, and the address is shown in a message and the
// page's path logged, so that a player without a browser can open it elsewhere.
void LoginMenu_ShowPageAddress(const char* what, const std::string& url);
// The message of a refused login that the service gave a number with: a wrong password (with a
// warning when one try is left before a wait), too many tries (the wait, and the address of the
// password reset) or a busy service (the online messages' words, with its seconds); empty for the
// other answers.
std::string LoginMenu_FailureText(int answer, int64_t number, const std::string& resetUrl);

void EnterLoginMenu_FieldFocused(GUITextField* field);
void EnterLoginMenu_FieldUnfocused(GUITextField* field);
void EnterLoginMenu_UpdateStatus();
void EnterLoginMenu_SwitchField();
void EnterLoginMenu_EnterPressed();

// The fixed English hints of the e-mail login.
extern const char* const kLoginNeedEmailAndPassword;
extern const char* const kLoginNeedEmail;
extern const char* const kLoginNeedPassword;
