#pragma once

// A line of text asked of the player on the screen on show, drawn by the game's own GUI: the
// screen's file holds the entry's controls, hidden until asked ("TextEntryPanel",
// "TextEntryPanelShade", "TextEntryPrompt", the text field "TextEntryTextBox", "TextEntryHint" and
// the buttons "TextEntryOkButton" and "TextEntryCancelButton", whose callbacks are "TextEntryOkCB"
// and "TextEntryCancelCB").
//
// Keys type into the field (Backspace takes the last character away); Return or OK hands the text
// on, Esc or Cancel closes the entry. A pad picks the characters: up and down change the last one
// through the letters, digits and "@._-", right adds a character, left takes the last one away,
// A hands the text on and B closes the entry. The menus take no keys or pad buttons while it is
// open, nor until the key or button that closed it is up.

// Called with the text typed (at most 255 characters), or with null when the player cancelled, at
// the step after the entry closed (TextEntry_Step).
using TextEntryDone = void (*)(const char* text);

// Opens the entry on the screen on show with the prompt; 0 (and nothing shown) when the screen
// has no entry. An entry open already is closed first, cancelled.
int TextEntry_Open(const char* prompt, TextEntryDone done);
// Whether an entry is open.
int TextEntry_IsOpen();
// Hands the text on (as Return does) or cancels (as Esc does).
void TextEntry_Submit();
void TextEntry_Cancel();
// One step of the pad's picking: the buttons that went down this step (a ControllerButtonMask).
void TextEntry_PadPressed(unsigned buttons);
// The per-update step: the caller of an entry just closed is told; while the entry is open the
// first pad's buttons are read.
void TextEntry_Step();
// Registers the buttons' callbacks.
void RegisterTextEntryCallbacks();
