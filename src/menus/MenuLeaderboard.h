#pragma once

// What the front end uses of the leaderboard interface: its worker thread, which runs one
// request at a time while the main thread polls for its end, and its remote SQL client on the
// database "leaderboards". The online services install their interface; until they do, the
// front end runs a stand-in with a worker thread of its own and no SQL client, so every query
// ends without a connection and the program goes on.
class IMenuLeaderboard {
public:
    using Task = void (*)();

    // Hands a function to the worker thread, which runs it once; 0 when a request is still
    // pending or the function is null.
    virtual int QueueTask(Task task) = 0;
    // True once the worker has finished the pending request (and while there is none).
    virtual int IsRequestDone() = 0;

    // Answers of SelectFirstField.
    enum : int { kAnswered = 1, kEmptyAnswer = 0, kNoConnection = -1 };
    // Worker side: selects the database "leaderboards", sends the statement and copies the first
    // field of the first row of the answer into out (cut to outSize - 1 bytes, always ended).
    virtual int SelectFirstField(const char* statement, char* out, int outSize) = 0;

protected:
    ~IMenuLeaderboard() = default;
};

// The installed interface; null while the application has none.
IMenuLeaderboard* MenuLeaderboard();
// Installs an interface (null: none).
void MenuLeaderboard_Set(IMenuLeaderboard* leaderboard);
// The stand-in: its worker thread starts on first use and ends with the program.
IMenuLeaderboard* MenuLeaderboard_StandIn();
