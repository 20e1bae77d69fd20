#pragma once

#include "online/OnlineRequests.h"

#include <cstdint>

class GUIControlBase;
class GUITextLabel;

// The tournament list (menu 100): up to four rows with the title, start and end of the tournaments
// in the service's own schema, three tabs (active, all, upcoming), scrolling inside the rows' box
// and the choice of a row. The rows are asked of the service on each tab press, on the online
// worker; meanwhile, and when the list is empty or the service did not answer, a line in the box
// says so and no row shows.

constexpr int kTournamentListRows = 4;

struct TournamentListRow {
    int32_t id = 0;
    char title[128] = {};
    char tables[512] = {};
    char start[32] = {};
    char end[32] = {};
    int32_t timeLimit = 0;
};

// The screen's state; it lives for the whole run (the selection and the rows survive a reopened
// screen). It holds no control of the screen: those go with the screen and are looked up in the
// screen on show.
struct TournamentListState {
    TournamentListRow data[5];
    int rowCount = 0;
    const char* rowLabel = nullptr; // the label format of the tab shown last (null: no rows)
    int32_t runningShown = 0;       // the rows shown are the running tournaments
    int selectedRow = 0;
    int64_t selectedId = 0;
    int laidOut = 0;
    float sliderValue = 0.0f;
    int32_t selectedTables[10] = {};
    // The request on its way, if any.
    OnlineTicketPtr ticket;
};
extern TournamentListState gTournamentList;

// Registers the screen's callbacks (each time the menu is entered); answers the last
// registration's result.
int RegisterVeskTournamentCallbacks();
// The screen has opened: the rows are laid out afresh and the active tournaments asked for; without
// a service the box says so. A screen returned to shows the rows it showed before without asking
// the service again.
void TournamentList_Open(int returning);
// Each frame: a request whose screen was left (abandoned by OnlineScreens_Step) is forgotten.
void TournamentList_Step();
// What the list's status line shows now (connecting, empty, a request's failure); "" when hidden.
const char* TournamentList_Status();

int LayOutTournamentList();
void ShowActiveTournaments();
void ShowAllTournaments();
void ShowUpcomingTournaments();
void ScrollTournamentListUp();
void ScrollTournamentListDown();
void ScrollTournamentListBySlider();
void ShowTournamentDetails(GUIControlBase* pressed);
// Reads 6 to 10 comma-separated table ids into the selected tables; false when fewer than six.
bool ParseSelectedTournamentTables(const char* text);
void JoinSelectedTournament();
