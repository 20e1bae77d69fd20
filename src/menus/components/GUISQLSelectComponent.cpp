/*
 * Update drives the work: it calls RunQuery until one call yields a text, puts that text in the
 * control and then sets mDone. RunQuery takes the text from gSQLSelectCache or queues QueryTask
 * and runs application frames until the request is done, so other code, this component's
 * destructor included, can run in the middle of it. Query and answer travel through global buffers
 * rather than the component, which may be gone by the time the answer arrives.
 */
#include "menus/components/GUISQLSelectComponent.h"

#include "engine/Str.h"
#include "gui/GUIControlBase.h"
#include "menus/MenuLeaderboard.h"
#include "menus/MenuPlatform.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"

std::map<std::string, std::string> gSQLSelectCache;
int32_t gSQLSelectCancelled = 0;
char gSQLQueryText[kSQLTextSize] = {};
char gSQLResultText[kSQLTextSize] = {};

namespace sql_select {

// The component whose query is waiting; cleared when that component goes during the wait.
GUISQLSelectComponent* gWaiting = nullptr;
// The interface the pending query went to.
IMenuLeaderboard* gQueryLeaderboard = nullptr;

// No size is passed, so each destination must hold kSQLTextSize characters; a null text becomes an
// empty one.
void Copy(char* out, const char* text) {
    StrPrintf(out, kSQLTextSize, "%s", text ? text : "");
}

} // namespace sql_select

GUISQLSelectComponent::~GUISQLSelectComponent() {
    // Tells a RunQuery still on the stack that its object is gone.
    if (sql_select::gWaiting == this) sql_select::gWaiting = nullptr;
    gSQLSelectCancelled = 1;
    if (mDone && mText) {
        char text[kSQLTextSize];
        sql_select::Copy(text, mText->GetText());
        // emplace keeps an entry already stored under this name, so the earlier text wins.
        gSQLSelectCache.emplace(mName, text);
    }
    // A control with a parent is left to that parent; only an unattached one is deleted here.
    if (mText && !mText->mParent) delete mText;
}

int GUISQLSelectComponent::Init(GUIComponentScreen* screen) {
    if (screen && mText && !mText->mParent) screen->AddChild(mText);
    return 1;
}

int GUISQLSelectComponent::Update(GUIComponentScreen*) {
    // mBusy stops a frame run inside RunQuery from starting a second query for this component.
    if (mDone || mBusy || !RunQuery()) return 1;
    char text[kSQLTextSize];
    sql_select::Copy(text, gSQLResultText);
    if (mText) mText->SetText(text);
    mDone = 1;
    return 1;
}

int GUISQLSelectComponent::RunQuery() {
    auto cached = gSQLSelectCache.find(mName);
    if (cached != gSQLSelectCache.end()) {
        sql_select::Copy(gSQLResultText, cached->second.c_str());
        // The entry serves one component; that one's destructor stores the text again.
        gSQLSelectCache.erase(cached);
        return 1;
    }
    mBusy = 1;
    const MenuPlatformHooks& platform = MenuPlatform();
    if (!platform.hasApplication()) return 0;
    if (IMenuLeaderboard* leaderboard = MenuLeaderboard()) {
        sql_select::Copy(gSQLQueryText, mSQLQuery);
        sql_select::gQueryLeaderboard = leaderboard;
        // With mBusy back at 0, a refused task is tried again at the next Update.
        if (!leaderboard->QueueTask(QueryTask)) {
            mBusy = 0;
            return 0;
        }
        sql_select::gWaiting = this;
        while (!leaderboard->IsRequestDone()) platform.runApplicationFrame();
        platform.printConsole("The activity indicator stays: hiding it is not implemented.\n");
        // The nested frames may have deleted this component.
        if (sql_select::gWaiting != this) {
            // Only globals may be touched from here on, as the members went with the object.
            gSQLSelectCancelled = 0;
            return 0;
        }
        sql_select::gWaiting = nullptr;
    }
    mBusy = 0;
    // The answer is dropped, but mDone is still 0, so the next Update asks again.
    if (gSQLSelectCancelled) {
        gSQLSelectCancelled = 0;
        return 0;
    }
    return 1;
}

void GUISQLSelectComponent::QueryTask() {
    char query[kSQLTextSize];
    sql_select::Copy(query, gSQLQueryText);
    IMenuLeaderboard* leaderboard = sql_select::gQueryLeaderboard;
    char field[kSQLTextSize] = {};
    const int answer = leaderboard ? leaderboard->SelectFirstField(query, field, kSQLTextSize)
                                   : IMenuLeaderboard::kNoConnection;
    if (answer == IMenuLeaderboard::kAnswered)
        sql_select::Copy(gSQLResultText, field);
    else if (answer == IMenuLeaderboard::kNoConnection)
        sql_select::Copy(gSQLResultText, kSQLNoConnectionText);
    else
        gSQLResultText[0] = '\0';
}

IGUIComponent* GUISQLSelectComponentSpecification::CreateComponent() {
    size_t at = mCreatedControls.size();
    for (size_t i = 0; i < mCreatedControls.size(); ++i)
        if (mCreatedControls[i]) {
            at = i;
            break;
        }
    // Leaving before the allocation means there is nothing to free. With controls {null, null,
    // label}, the loop stops at 2; with none set, it stays at the size.
    if (at == mCreatedControls.size()) return nullptr;
    auto* c = new GUISQLSelectComponent();
    Component_ReadName(this, c);
    char query[DATABASE_STRING_LENGTH] = {};
    Component_ReadString(this, "mSQLQuery", query, int(sizeof query));
    sql_select::Copy(c->mSQLQuery, query);
    c->mText = TakeControl(at);
    return c;
}
