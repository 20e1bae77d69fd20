#include "online/TextEntry.h"

#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "gui/GUITextField.h"
#include "gui/GUIUserInterface.h"
#include "platform/ControllerButtonMask.h"
#include "platform/ControllerState.h"
#include "platform/InputMoments.h"
#include "platform/ProgramEntry.h"

#include <cstdio>
#include <cstring>

namespace text_entry {

// The controls of the entry, by name; the text field last (it takes the focus).
const char* const kControls[] = {"TextEntryPanel",  "TextEntryPanelShade", "TextEntryPrompt",
                                 "TextEntryHint",   "TextEntryOkButton",   "TextEntryCancelButton",
                                 "TextEntryTextBox"};

// What a pad picks from, in order.
constexpr const char kPickable[] = "abcdefghijklmnopqrstuvwxyz0123456789@._-";

struct State {
    bool open = false;
    TextEntryDone done = nullptr;
    GUITextField* field = nullptr;
    int savedInputMode = 0;
    GUITextField* savedFocus = nullptr;
    unsigned padHeld = 0;
} gEntry;

// The input mode to give back to the menus once no key or pad button is held; -1: none.
int gPendingInputMode = -1;

bool AnythingHeld() {
    for (int vk = 1; vk < 256; ++vk)
        if (gKeyDown[vk]) return true;
    ControllerState pad{};
    return Pad_ReadXInput(&pad) && pad.mButtons != 0;
}

// An entry closed whose caller has not been told yet.
struct Finished {
    TextEntryDone done = nullptr;
    bool submitted = false;
    char text[GUITextField::kMaxTyped + 1] = "";
} gFinished;

void TellCaller() {
    if (!gFinished.done) return;
    const Finished finished = gFinished;
    gFinished = Finished{};
    finished.done(finished.submitted ? finished.text : nullptr);
}

// A control of the screen on show (the topmost that has it).
GUIControlBase* Named(const char* name) {
    GUIManager* gui = GUIManager::Instance();
    if (GUIUserInterface* top = gui->GetTopUI())
        if (GUIControlBase* c = top->FindControlByName(name)) return c;
    return gui->FindControlByName(name);
}

void Show(bool on) {
    for (const char* name : kControls)
        if (GUIControlBase* c = Named(name)) c->SetVisible(on ? 1 : 0);
}

// Closes the entry; the text when it was handed on, else null, goes to the caller's function.
void Close(bool submit) {
    if (!gEntry.open) return;
    char text[GUITextField::kMaxTyped + 1] = "";
    if (submit && gEntry.field) std::snprintf(text, sizeof text, "%s", gEntry.field->GetText());
    const TextEntryDone done = gEntry.done;
    if (gEntry.field) {
        gEntry.field->mEnterCallback = GUICallback();
        gEntry.field->mEscapeCallback = GUICallback();
        gEntry.field->SetHighlighted(0);
        gEntry.field->SetText("");
    }
    if (FocusedTextField == gEntry.field) FocusedTextField = gEntry.savedFocus;
    // The menus take the keys again once the key that closed the entry is up (else its release
    // would press the button that has the focus).
    gPendingInputMode = gEntry.savedInputMode;
    Show(false);
    gEntry = State{};
    // The caller's function runs at the next step, outside the key's handling (it may wait for
    // the service while the game keeps drawing).
    gFinished.done = done;
    gFinished.submitted = submit;
    std::memcpy(gFinished.text, text, sizeof text);
}

// The pad's step on the last character: through the pickable characters, forwards or back.
void Pick(int direction) {
    GUITextField* f = gEntry.field;
    if (!f) return;
    const size_t n = std::strlen(f->mText);
    if (n == 0) {
        f->HandleChar(kPickable[direction > 0 ? 0 : sizeof kPickable - 2]);
        return;
    }
    const char* at = std::strchr(kPickable, f->mText[n - 1]);
    const int count = int(sizeof kPickable - 1);
    int index = at && *at ? int(at - kPickable) : (direction > 0 ? -1 : 0);
    index = (index + direction + count) % count;
    f->HandleChar(8);
    f->HandleChar(kPickable[index]);
}

} // namespace text_entry

int TextEntry_Open(const char* prompt, TextEntryDone done) {
    using namespace text_entry;
    if (gEntry.open) Close(false);
    auto* field = dynamic_cast<GUITextField*>(Named("TextEntryTextBox"));
    if (!field) return 0;
    gEntry.open = true;
    gEntry.done = done;
    gEntry.field = field;
    gEntry.savedInputMode = gPendingInputMode >= 0 ? gPendingInputMode : gInputMode;
    gPendingInputMode = -1;
    gEntry.savedFocus = FocusedTextField;
    Show(true);
    if (GUIControlBase* label = Named("TextEntryPrompt")) label->SetText(prompt ? prompt : "");
    field->SetText("");
    field->mEnterCallback = GUICallback(nullptr, [](void*) { TextEntry_Submit(); });
    field->mEscapeCallback = GUICallback(nullptr, [](void*) { TextEntry_Cancel(); });
    // The keys type into the field alone: the menus take no keys or buttons meanwhile.
    FocusedTextField = field;
    field->SetHighlighted(1);
    gInputMode = 3;
    gEntry.padHeld = ~0u; // buttons held as the entry opens (the press that opened it) are not picks
    return 1;
}

int TextEntry_IsOpen() {
    return text_entry::gEntry.open ? 1 : 0;
}

void TextEntry_Submit() {
    text_entry::Close(true);
}

void TextEntry_Cancel() {
    text_entry::Close(false);
}

void TextEntry_PadPressed(unsigned buttons) {
    using namespace text_entry;
    if (!gEntry.open) return;
    if (buttons & BUTTON_UP) Pick(1);
    if (buttons & BUTTON_DOWN) Pick(-1);
    if ((buttons & BUTTON_RIGHT) && gEntry.field) {
        // The last character again (a whole character, whatever its length in UTF-8).
        const char* text = gEntry.field->mText;
        const size_t n = std::strlen(text);
        int length = 0;
        const uint32_t last = n ? StrUtf8Next(text + StrUtf8LastStart(text, n), &length) : uint32_t(kPickable[0]);
        gEntry.field->HandleChar(int(last));
    }
    if ((buttons & BUTTON_LEFT) && gEntry.field) gEntry.field->HandleChar(8);
    if (buttons & BUTTON_A)
        TextEntry_Submit();
    else if (buttons & BUTTON_B)
        TextEntry_Cancel();
}

void TextEntry_Step() {
    using namespace text_entry;
    if (gPendingInputMode >= 0 && !gEntry.open && !AnythingHeld()) {
        gInputMode = gPendingInputMode;
        gPendingInputMode = -1;
    }
    TellCaller();
    if (!gEntry.open) return;
    // A field that left the screen (the screen was closed) ends the entry.
    if (Named("TextEntryTextBox") != gEntry.field) {
        gEntry.field = nullptr;
        Close(false);
        return;
    }
    ControllerState pad{};
    const unsigned held = Pad_ReadXInput(&pad) ? unsigned(pad.mButtons) : 0u;
    // A press, or a held direction's repeat (the input's own, by the events' times).
    const unsigned pressed = (held & ~gEntry.padHeld) | (held & InputMoments_PadRepeats(0));
    gEntry.padHeld = held;
    if (pressed) TextEntry_PadPressed(pressed);
}

void RegisterTextEntryCallbacks() {
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("TextEntryOkCB", nullptr, [](void*) { TextEntry_Submit(); });
    gui->RegisterPressCallback("TextEntryCancelCB", nullptr, [](void*) { TextEntry_Cancel(); });
}
