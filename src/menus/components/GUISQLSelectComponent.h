#pragma once

#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>
#include <map>
#include <string>

class GUIControlBase;

constexpr int kSQLTextSize = 1024;

// Fills a text control with the answer to the SQL query of its UI file ("mSQLQuery"): the first
// field of the first row, from the web service's database through the leaderboard interface's
// worker thread, once per component; the program keeps drawing frames while the query runs. The
// query is the UI file's text as it stands (nothing is formatted into it). When the component
// goes, the text it showed is remembered under its name and the next component of that name
// shows it without asking again (once). Without a connection the control shows "no connection".
class GUISQLSelectComponent : public GUINamedComponent {
public:
    ~GUISQLSelectComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent*) override { return 1; }

    // 1 when gSQLResultText holds the text to show.
    int RunQuery();
    // The worker's part: runs gSQLQueryText and leaves the answer in gSQLResultText.
    static void QueryTask();

    GUIControlBase* mText = nullptr;
    char mSQLQuery[kSQLTextSize] = {};
    int32_t mDone = 0;
    int32_t mBusy = 0;
};

// The text shown when the query cannot reach the database.
constexpr const char* kSQLNoConnectionText = "no connection";

// Shared by all SQL select components: the remembered texts by component name, the flag that a
// component went since the last query ended, the query being run and the last answer.
extern std::map<std::string, std::string> gSQLSelectCache;
extern int32_t gSQLSelectCancelled;
extern char gSQLQueryText[kSQLTextSize];
extern char gSQLResultText[kSQLTextSize];

class GUISQLSelectComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUISQLSelectComponentSpecification"; }
    // Null when the element holds no control.
    IGUIComponent* CreateComponent() override;
};
