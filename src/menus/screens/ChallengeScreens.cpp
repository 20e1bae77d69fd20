// The screens of challenge mode: the challenge screen with its buttons, season totals, total
// points and rank; the table list of the chosen challenge; the target-score screen before each
// table; and the result screen after each game. Each set-up reads the run, the records and the
// best runs afresh, so reopening a screen shows the current values.

#include "engine/LocalisedStrings.h"
#include "engine/Str.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/TableCatalogue.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/screens/Challenge.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"

#include <array>
#include <utility>

namespace challenge_screens {

// String arrays as GetStringArray numbers them. Most rows named below belong to array 30, while
// kTournamentPoints is a row of array 32, so the two must not be mixed.
constexpr int kChallengeStrings = 30;
constexpr int kTournamentText = 32;
enum : int {
    kRowTargetScore = 1,
    kRowPointsStep = 2,
    kRowTryAgain = 4,
    kRowCreditsLeft = 5,
    kRowChallengePoints = 6,
    kRowTableScore = 7,
    kRowFirstRank = 13,
    kRowFirstTitle = 21,
    kRowCurrentRank = 53,
    kRowFailedCredits = 55,
    kRowFailedOut = 56,
    kRowPassedCredits = 57,
    kRowPassed = 58,
    kRowCompletedCredits = 59,
    kRowCompleted = 60,
    kRowTotal = 61,
    kRowFailed = 62,
    kRowSuccess = 63,
    kRowSaveAndExit = 65,
    kRowNotPlayed = 66,
    kRowInProgress = 67,
    kRowNextUp = 68,
};
// Row 31 of kTournamentText, not of kChallengeStrings. It heads the points columns on both the
// challenge screen and the table list.
constexpr int kTournamentPoints = 31;
constexpr int kFontRow = 80, kFontNextUpPoints = 85, kFontHighlight = 86;
constexpr float kTitleLineSpacing = 0.65f;
constexpr int kGameModeChallenge = 5;

// Never returns null: a row with no text becomes an empty string. Callers rely on this, because
// they pass the result straight to StrPrintf, often as the format itself. The placeholders in such
// a row must therefore match the arguments given at the call.
const char* Text(int array, int row) {
    const char* text = GetStringArray(array, row);
    return text ? text : "";
}

const char* Challenge(int row) {
    return Text(kChallengeStrings, row);
}

// Searches one screen only and accepts a null screen, so a set-up can look up its controls without
// testing ui first. Anywhere asks the manager instead and needs no screen.
GUIControlBase* InScreen(GUIUserInterface* ui, int type, const char* name) {
    return ui ? ui->FindControl(type, name) : nullptr;
}

GUIControlBase* Anywhere(int type, const char* name) {
    return GUIManager::Instance()->FindControl(type, name);
}

// Gives null both when the name is not found and when the control is of another class. SetRelease
// and Show accept that null, so a layout may leave buttons out.
GUIButtonBase* Button(GUIUserInterface* ui, const char* name) {
    return dynamic_cast<GUIButtonBase*>(InScreen(ui, kGUIButton, name));
}

GUITextLabel* Label(GUIControlBase* control) {
    return dynamic_cast<GUITextLabel*>(control);
}

void SetText(GUIControlBase* control, const char* text) {
    if (control) control->SetText(text);
}

void Show(GUIControlBase* control, int on) {
    if (control) control->SetActiveAndVisible(on);
}

// The callback carries a null user pointer, so a handler learns nothing about which button was
// released. That is why each challenge needs a function of its own (see MakeHandlers).
void SetRelease(GUIButtonBase* button, GUIPressFunction function) {
    if (button) button->SetReleaseCallback(GUICallback(nullptr, function));
}

// Points grouped by thousands with one decimal; scores grouped.
struct Number {
    // The text is held by value, so Points(x).text lasts until the end of the full expression it
    // appears in. Pass it directly to a call as done here; a pointer kept past that statement
    // would dangle.
    char text[64];
};
Number Points(float points) {
    Number n{};
    // The buffer starts zeroed and the formatter is told it is one byte shorter, so the last byte
    // stays a terminator.
    StrFormatThousandsFloat(n.text, int(sizeof n.text) - 1, points);
    return n;
}
Number Score(uint64_t score) {
    Number n{};
    StrFormatThousands(n.text, int(sizeof n.text) - 1, score);
    return n;
}

// The challenge's title with its lines drawn close together.
void SetTitle(GUIControlBase* control) {
    // A title supplied by the challenge's data wins; otherwise the built-in row is 21 plus the
    // challenge index, so challenge 3 reads row 24.
    GUITextLabel* title = Label(control);
    if (!title) return;
    const char* own = Challenge_DataTitle(gChallengeRun.challenge);
    title->SetText(own ? own : Challenge(kRowFirstTitle + gChallengeRun.challenge));
    // Font_GetLineHeight takes no font, so the label's font style has to be set before the height
    // is read for the spacing.
    GuiPlatform::Font_SetStyle(title->GetFont());
    title->mLineSpacing = kTitleLineSpacing * float(GuiPlatform::Font_GetLineHeight());
}

// Gives the season buttons a release handler without any effect; they only display totals.
void Nothing(void*) {}
void Quit(void*) {
    ChallengeQuit();
}
void Back(void*) {
    CMenuManager::Instance()->BackToPrevMenu();
}
void StartAttempt(void*) {
    ChallengeStartAttempt();
}
void Retry(void*) {
    ChallengeRetryTable();
}
void Next(void*) {
    ChallengeNextTable();
}
void Finish(void*) {
    ChallengeFinish();
}

// The handlers of the challenge buttons: handler k selects challenge k.
template <int K> void Select(void*) {
    ChallengeSelect(K);
}
// Expands the indices 0, 1, 2 and so on into Select<0>, Select<1>, Select<2>, fixing each index at
// compile time, since a release callback gets no argument to tell the buttons apart.
template <int... K>
constexpr std::array<ChallengeHandler, sizeof...(K)> MakeHandlers(std::integer_sequence<int, K...>) {
    return {Select<K>...};
}
// Sized for the built-in challenges plus the largest number that data can add, so
// ChallengeMenu_Setup can index it with any k below kChallengeCount + Challenge_DataCount() as
// long as that count stays within kChallengeDataMax.
constexpr std::array<ChallengeHandler, kChallengeCount + kChallengeDataMax> kHandlers =
    MakeHandlers(std::make_integer_sequence<int, kChallengeCount + kChallengeDataMax>{});

} // namespace challenge_screens

GUIButtonBase* ChallengeButton_Bind(GUIUserInterface* ui, const char* buttonName, int k,
                                    ChallengeHandler handler) {
    using namespace challenge_screens;
    // A missing button ends the binding with null, and its points label is then left as it was.
    GUIButtonBase* button = Button(ui, buttonName);
    if (!button) return nullptr;
    const float points = ChallengeBestPoints(k);
    SetRelease(button, handler);
    Number status{};
    // A challenge whose tables are not all here cannot be played through: its button is dimmed,
    // cannot be pressed and says so, apart from the challenges that can be played.
    const bool playable = Challenge_Playable(k);
    button->SetActive(playable ? 1 : 0);
    if (auto* generic = dynamic_cast<GUIButtonGeneric*>(button)) generic->mAlpha = playable ? 1.0f : 0.45f;
    // The order of these tests decides the text: unplayable hides the other states, and a run in
    // progress hides the best points. "Not played" needs both zero points and a zero first score,
    // so a run that scored but earned no points still shows its points as a number.
    if (!playable)
        StrPrintf(status.text, int(sizeof status.text), "%s", "Needs tables not here");
    else if (Challenge_InProgress(k))
        StrPrintf(status.text, int(sizeof status.text), "%s", Challenge(kRowInProgress));
    else if (points == 0.0f && Challenge_BestRunScore(k, 0) == 0)
        StrPrintf(status.text, int(sizeof status.text), "%s", Challenge(kRowNotPlayed));
    else
        status = Points(points);
    // The status goes to a label named after the button, so a button "X" is paired with the label
    // "X_Points". The label is looked up through the manager, not in this screen alone.
    char labelName[64];
    StrPrintf(labelName, int(sizeof labelName), "%s_Points", buttonName);
    SetText(Anywhere(kGUITextLabel, labelName), status.text);
    return button;
}

int ChallengeMenu_Setup(GUIUserInterface* ui) {
    using namespace challenge_screens;
    if (!ui) return 0;
    // Opening this screen is what switches the game into challenge mode, so it has an effect
    // beyond drawing.
    gGameMode = kGameModeChallenge;
    // Three copies of the same header, rank and total labels, differing by name suffix. Whichever
    // of them exist get the same values, and absent ones are skipped.
    static const char* const kSets[3][3] = {
        {"Points", "CurrentRank", "TotalPoints"},
        {"Points1", "CurrentRank1", "TotalPoints1"},
        {"Points2", "CurrentRank2", "TotalPoints2"},
    };
    for (const auto& set : kSets) {
        SetText(Anywhere(kGUITextLabel, set[0]), Text(kTournamentText, kTournamentPoints));
        if (GUIControlBase* rank = Anywhere(kGUITextLabel, set[1])) {
            char text[64];
            // The rank name is read from row 13 plus the rank and then placed in the format of row
            // 53. Titles start at row 21, so only ranks 0 to 7 have rows here; a rank of 8 would
            // show the first challenge's title.
            StrPrintf(text, int(sizeof text), Challenge(kRowCurrentRank),
                      Challenge(kRowFirstRank + ChallengeRank()));
            rank->SetText(text);
        }
        if (GUIControlBase* total = Anywhere(kGUITextLabel, set[2]))
            total->SetText(Points(ChallengeTotalPoints()).text);
    }
    // Data challenges follow the built-in ones in a single index range, and k must select the
    // definition, the best points and the handler alike.
    for (int k = 0; k < kChallengeCount + Challenge_DataCount(); ++k)
        ChallengeButton_Bind(ui, Challenge_Definition(k)->buttonName, k, kHandlers[size_t(k)]);
    // Seasons count from 1, both in the button names and in ChallengeSeasonPoints. The total is
    // written to the first label attached to the button's own label.
    for (int season = 1; season <= kChallengeSeasons; ++season) {
        char name[64];
        StrPrintf(name, int(sizeof name), "Season%d_Challenges", season);
        GUIButtonBase* button = Button(ui, name);
        if (!button) continue;
        SetRelease(button, Nothing);
        GUITextLabel* label = button->mLabel;
        if (label && label->mNumAttachedLabels >= 1 && label->mAttachedLabels[0])
            label->mAttachedLabels[0]->SetText(Points(ChallengeSeasonPoints(season)).text);
    }
    SetRelease(Button(ui, "BackButton"), Quit);
    SetRelease(Button(ui, "BackButton_Key"), Quit); // the back key
    return 1;
}

int ChallengeHS_Setup(GUIUserInterface* ui) {
    using namespace challenge_screens;
    GUIButtonBase* continueButton = Button(ui, "ContinueButton");
    SetTitle(Anywhere(kGUITextLabel, "ScoreTitle"));

    auto* list = dynamic_cast<GUIComponentScreen*>(InScreen(ui, kGUIComponentScreen, "ChallengeTableList"));
    // The master label serves as the first row and as the pattern for the others. Without it or
    // the list no rows are built and the total stays 0.
    GUITextLabel* master = list ? Label(list->FindControl(kGUITextLabel, "TableMasterLabel")) : nullptr;
    float total = 0.0f;
    if (list && master) {
        float y = master->mTop;
        for (int i = 0; i < gChallengeRun.tableCount && i < kChallengeSlots; ++i) {
            GUITextLabel* row = master;
            if (i > 0) {
                // By now the master already holds the first table's values, so a copied row starts
                // with them. The code below therefore sets texts and fonts in both branches
                // instead of relying on defaults.
                row = new GUITextLabel(*master);
                if (!row) break;
                list->AddChild(row);
                // Each row is placed one row height under the last: with a master top of 100 and a
                // height of 20, the rows sit at 100, 120 and 140.
                y += row->GetHeight();
                row->SetY(y);
            }
            const int tableId = gChallengeRun.tables[i];
            const float points = ChallengePoints(tableId, gChallengeRun.scores[i]);
            char pointsText[32] = "";
            // Zero points leave the column blank, whether the table is still to come or was played
            // without earning any.
            if (points != 0.0f) StrPrintf(pointsText, int(sizeof pointsText), "%.1f", double(points));
            total += points;
            GUITextLabel* title = row->mNumAttachedLabels >= 1 ? row->mAttachedLabels[0] : nullptr;
            GUITextLabel* value = row->mNumAttachedLabels >= 2 ? row->mAttachedLabels[1] : nullptr;
            if (title) title->SetText(GetTableTitle(tableId));
            if (value) value->SetText(pointsText);
            // The table at the run's position is the next one to play, so its points text is
            // replaced with the "next up" text. Its points were added to the total above all the
            // same.
            if (i == gChallengeRun.position) {
                if (title) title->SetFont(kFontHighlight);
                if (value) {
                    value->SetFont(kFontNextUpPoints);
                    value->SetText(Challenge(kRowNextUp));
                }
            } else {
                if (title) title->SetFont(kFontRow);
                if (value) value->SetFont(kFontRow);
            }
            Show(title, 1);
            Show(value, 1);
        }
    }

    SetText(Anywhere(kGUITextLabel, "PointsHeader"), Text(kTournamentText, kTournamentPoints));
    GUIControlBase* totalLabel = Anywhere(kGUITextLabel, "TotalLabel");
    if (totalLabel) {
        char text[128];
        StrPrintf(text, int(sizeof text), Challenge(kRowTotal), Points(total).text);
        totalLabel->SetText(text);
    }
    GUIButtonBase* back = Button(ui, "BackButton");
    // With a table loaded, Back has to quit the challenge; without one it simply returns to the
    // previous menu.
    SetRelease(back, gCurrentTable ? Quit : Back);
    // A position equal to the table count means that the run is over: no row was marked as next,
    // the total is highlighted instead, and Continue becomes the only way out.
    if (gChallengeRun.position == gChallengeRun.tableCount) {
        if (totalLabel) totalLabel->SetFont(kFontHighlight);
        Show(back, 0);
        SetRelease(continueButton, Quit);
    }
    // A table that cannot be played leaves the player nowhere to go on to: the screen says why (and
    // Continue stays on it, ChallengeHSContinue).
    char notice[kTableReasonMax] = {};
    // The notice starts empty and is written to the label in either case, so a message from an
    // earlier visit does not linger.
    Challenge_NextTableUnplayable(notice, int(sizeof notice));
    SetText(Anywhere(kGUITextLabel, "ChallengeNotice"), notice);
    // Comes after the rows have been added and filled, so the component is initialised with the
    // complete list.
    if (list)
        if (IGUIComponent* component = list->FindComponent("ChallengeTablesList")) component->Init(list);
    return 1;
}

int ChallengeTarget_Setup(GUIUserInterface* ui) {
    using namespace challenge_screens;
    if (!ui) return 0;
    SetTitle(Anywhere(kGUITextLabel, "Title"));
    char text[256];
    // Target and step are taken for gCurrentTableId, the table loaded now, and not from the run's
    // table list. The table must be set before this screen opens.
    if (GUIControlBase* target = InScreen(ui, kGUITextLabel, "TargetScore")) {
        StrPrintf(text, int(sizeof text), Challenge(kRowTargetScore),
                  Score(ChallengeTargetScore(gCurrentTableId)).text);
        target->SetText(text);
    }
    if (GUIControlBase* step = InScreen(ui, kGUITextLabel, "IncPointsScore")) {
        StrPrintf(text, int(sizeof text), Challenge(kRowPointsStep),
                  Score(ChallengePointsStep(gCurrentTableId)).text);
        step->SetText(text);
    }
    CMenuManager::Instance()->SetupTableLogo();
    if (GUIButtonBase* start = Button(ui, "ContinueButton")) {
        SetRelease(start, StartAttempt);
        start->mPressSoundRSID = 0;
    }
    if (GUIControlBase* credits = InScreen(ui, kGUITextLabel, "RetryLabel")) {
        StrPrintf(text, int(sizeof text), Challenge(kRowCreditsLeft), gChallengeRun.credits);
        credits->SetText(text);
    }
    return 1;
}

int ChallengeScore_Setup(GUIUserInterface* ui) {
    using namespace challenge_screens;
    GUIButtonBase* retry = Button(ui, "RetryButton");
    GUIButtonBase* next = Button(ui, "ContinueButton");
    GUIControlBase* creditsLabel = InScreen(ui, kGUITextLabel, "RetryLabel");
    GUIControlBase* message = InScreen(ui, kGUITextLabel, "ScoreMessage");
    GUIControlBase* tableScore = InScreen(ui, kGUITextLabel, "ChallengeTableScore");
    GUIControlBase* challengeScore = InScreen(ui, kGUITextLabel, "ChallengeScore");
    GUIControlBase* passFail = InScreen(ui, kGUITextLabel, "PassFailLabel");
    GUIControlBase* tokens = InScreen(ui, kGUITextLabel, "TokensEarned");

    // Storing the result comes first because the texts and buttons below depend on it. Credits are
    // read after it, so they show whatever the call left in the run.
    const ChallengeResult result = Challenge_StoreResult();
    const int credits = gChallengeRun.credits;
    // Default roles of the two buttons; the branches below override them for a last table and for
    // a failed game.
    SetRelease(retry, Retry);
    SetRelease(next, Next);
    char text[GUITextLabel::kTextSize];
    if (creditsLabel) {
        StrPrintf(text, int(sizeof text), Challenge(kRowCreditsLeft), credits);
        creditsLabel->SetText(text);
    }
    if (credits <= 0) Show(retry, 0);
    StrPrintf(text, int(sizeof text), Challenge(kRowTableScore), Score(result.score).text);
    SetText(tableScore, text);
    StrPrintf(text, int(sizeof text), Challenge(kRowChallengePoints), Points(result.points).text);
    SetText(challengeScore, text);

    int row;
    if (result.passed) {
        SetText(passFail, Challenge(kRowSuccess));
        if (tokens) {
            tokens->SetText("Tokens Earned: ");
            Show(tokens, 1);
        }
        if (result.last) SetRelease(next, Finish);
        // Picks one of four messages. Passing a table that is not the last with 2 credits gives
        // row 57, with none row 58; on the last table the rows are 59 and 60.
        row = result.last ? (credits > 0 ? kRowCompletedCredits : kRowCompleted)
                          : (credits > 0 ? kRowPassedCredits : kRowPassed);
        Show(retry, credits > 0 ? 1 : 0);
    } else {
        SetText(passFail, Challenge(kRowFailed));
        Show(tokens, 0);
        if (credits > 0) {
            row = kRowFailedCredits;
            // With credits left after a failure the buttons swap roles: Continue becomes "try
            // again", and the retry button becomes "save and exit". Text and handler have to
            // change together.
            if (next) {
                SetRelease(next, Retry);
                next->SetText(Challenge(kRowTryAgain));
            }
            if (retry) {
                retry->SetText(Challenge(kRowSaveAndExit));
                SetRelease(retry, Quit);
            }
        } else {
            row = kRowFailedOut;
            // Out of credits, Continue can only quit; the retry button was already hidden above.
            SetRelease(next, Quit);
            Challenge_EndFailedRun();
        }
    }
    // Uses the local copy of the credits, so ending the failed run cannot alter the number shown.
    // Rows without a placeholder ignore the extra argument.
    StrPrintf(text, int(sizeof text), Challenge(row), credits);
    SetText(message, text);
    // Saved last, so that the stored result and, after a final failure, the ended run are both
    // part of what is written.
    ChallengeSaveProgress();
    return 1;
}
