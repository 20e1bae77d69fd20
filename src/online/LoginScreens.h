#pragma once

#include <cstdint>

class GUIUserInterface;
class GUITextField;

// The player's side of the account login: the login screen (menu 2), the e-mail login screen
// (menu 92), log-out, and the named callbacks of the login screens' files.

void RegisterOnlineMenuCallbacks();
int LoginMenu_Setup(int returning, GUIUserInterface* screen);
void LoginMenu_ShowPage(int page);
void LoginMenu_Close(int loggedIn);
int EnterLoginMenu_Setup(GUIUserInterface* screen);
void EnterLoginMenu_Submit();
void LoginMenu_CompleteLogin(int64_t userId);
void LoginMenu_LoginCompletedContinue();
// Logs out: the session ends on the service, and the session, the stored account id and the
// friends list are cleared here.
void LoginMenu_LogOut();

void EnterLoginMenu_FieldFocused(GUITextField* field);
void EnterLoginMenu_FieldUnfocused(GUITextField* field);
void EnterLoginMenu_UpdateStatus();
void EnterLoginMenu_SwitchField();
void EnterLoginMenu_EnterPressed();

// The fixed English hints of the e-mail login.
extern const char* const kLoginNeedEmailAndPassword;
extern const char* const kLoginNeedEmail;
extern const char* const kLoginNeedPassword;
