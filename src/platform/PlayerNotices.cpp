#include "platform/PlayerNotices.h"

#include "engine/Log.h"
#include "host/FolderLock.h"
#include "host/Window.h"
#include "platform/CrashHandlers.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramEntry.h"

#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// The start's box closes on its own before the end's watchdog would cut the start short.
static_assert(kStartFailureBoxSeconds < int(kShutdownSeconds));

namespace player_notices {

constexpr const char* kProgramTitle = "The Silverdrome";

std::vector<std::string>& Waiting() {
    static std::vector<std::string> notices;
    return notices;
}

std::set<std::string>& Topics() {
    static std::set<std::string> told;
    return told;
}

std::string& Failure() {
    static std::string text;
    return text;
}

// A line of a start that fails: to the log once it is open (after what names it there), and to
// the standard error, where the start's lines go before the log opens.
void TellEarly(const char* inTheLog, const char* line) {
    if (GetLogStream()) DebugLog("%s%s", inTheLog, line);
    std::fprintf(stderr, "%s: %s\n", kProgramTitle, line);
    std::fflush(stderr);
}

} // namespace player_notices

void PlayerNotice_Add(const std::string& text, const char* topic) {
    std::vector<std::string>& waiting = player_notices::Waiting();
    for (const std::string& w : waiting)
        if (w == text) return;
    if (topic && !player_notices::Topics().insert(topic).second) return;
    DebugLog("Notice: %s", text.c_str());
    waiting.push_back(text);
}

bool PlayerNotice_Waiting() {
    return !player_notices::Waiting().empty();
}

bool PlayerNotice_Take(std::string* text) {
    std::vector<std::string>& waiting = player_notices::Waiting();
    if (waiting.empty()) return false;
    if (text) *text = waiting.front();
    waiting.erase(waiting.begin());
    return true;
}

void StartFailure_Report(const char* format, ...) {
    std::string& failure = player_notices::Failure();
    if (!failure.empty() || !format) return;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    failure = text;
}

const char* StartFailure_Text() {
    const std::string& failure = player_notices::Failure();
    return failure.empty() ? nullptr : failure.c_str();
}

int StartFailure_Tell() {
    std::string text = player_notices::Failure();
    if (text.empty()) {
        char folder[1024];
        const char* here = getcwd(folder, sizeof folder) ? folder : ".";
        text = std::string("The program could not start. Its log, Log.txt in ") + here + ", says why.";
    }
    player_notices::TellEarly("Start failed: ", text.c_str());
    // The program ends: the save folder is let go before the box shows (the box's own process
    // would hold it until it closes), and a request to quit ends it at once, even while the box
    // waits for the player.
    Host_UnlockFolder();
    QuitSignals_Default();
    // A request to end that came while the start was failing is not kept waiting by the box: a
    // signal's ends the program at once, as it would have, and a closed window shows no box.
    if (const int quit = ProgramEnd_Signal()) std::raise(quit);
    if (ProgramEnd_Cause() != kEndNone) return 1;
    // The box waits for the player a while, then the program ends as it would once it is closed
    // (its end's watchdog, which cuts an end that hangs, never has to).
    if (Host_ShowErrorBox(gMainWindow, player_notices::kProgramTitle, text.c_str(),
                          kStartFailureBoxSeconds) == 2) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "The message was not answered within %d seconds: it was closed and the program ends",
                      kStartFailureBoxSeconds);
        player_notices::TellEarly("", line);
    }
    return 1;
}

void PlayerNotices_Reset() {
    player_notices::Waiting().clear();
    player_notices::Topics().clear();
    player_notices::Failure().clear();
}
