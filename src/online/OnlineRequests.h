#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The requests the online screens make of the service. No request runs on the main thread: a
// screen hands its work to a worker (the online worker here, or the leaderboard interface's own),
// shows that it is connecting and looks at the request once a frame. Every request has one time
// limit for all its exchanges (online.cfg's TimeoutSeconds), and the player may leave the screen at
// any time: the request is then abandoned, its exchange stopped and its result dropped.

// What became of a request.
enum OnlineAnswer : int {
    kOnlineWaiting = 0,           // still on its way
    kOnlineAnswered = 1,          // the service answered (what it said is the request's own business)
    kOnlineUnreachable = 2,       // no connection: no route, a host that does not answer, a name that
                                  // does not resolve, a certificate that is not trusted
    kOnlineNoAnswer = 3,          // connected, but no whole answer within the time limit
    kOnlineRefused = 4,           // the service refused the request (HTTP 401 or 403, no session it knows
                                  // or one that has expired): the player logs in again
    kOnlineUnreadable = 5,        // what came back cannot be read: no TLS or HTTP reply, or an answer that
                                  // failed its check (the cipher settings differ)
    kOnlineOffline = 6,           // no service is set up (online.cfg missing, or an entry of it wrong)
    kOnlineServiceFailed = 7,     // the service answered with an error of its own (HTTP 5xx, or its
                                  // "error: ..." reply to a statement)
    kOnlineNotSent = 8,           // refused here before it reached the service: a fault of the program's
                                  // own (a statement without its database, a result not the request's),
                                  // said in the log
    kOnlineConnectionRefused = 9, // the host refused the connection: nothing takes connections at
                                  // the address's port (the service stopped, or another port)
    kOnlineCut = 10,              // the service closed the connection before its answer was whole (at
                                  // once, during the TLS handshake, or in the middle of the answer): it
                                  // may be restarting
    kOnlineBusy = 11,             // the service is busy: it did not take the request in time, or the
                                  // player's share of its work is spent for a while; try again later
    kOnlineUntrusted = 12,        // the service's certificate is not trusted here (not the one named in
                                  // TrustedCertificates, nor vouched for by the system's)
    kOnlineOtherName = 13,        // the service's certificate is trusted but made for another host name
};
// The first and last failures of the list above (for a walk over every kind).
constexpr int kOnlineFirstFailure = kOnlineUnreachable;
constexpr int kOnlineLastFailure = kOnlineOtherName;

// One request's state, shared by the screen that made it and the worker that runs it. Its serial
// number is its identity from the screen to the worker and back: what a worker selects or reads
// for a request carries it, and nothing of one request is taken for another's.
struct OnlineTicket {
    using Clock = std::chrono::steady_clock;
    uint64_t serial = 0; // unique in the process, never 0
    std::string what;    // for log lines ("Add Friend", "the tournament list")
    Clock::time_point start, deadline;
    double limitSeconds = 0;
    std::atomic<bool> cancelled{false};
    std::atomic<int> answer{kOnlineWaiting};   // set by the worker when the work is over
    std::atomic<int> failure{kOnlineAnswered}; // the first failure an exchange met
    std::atomic<bool> delivered{false};        // its answer reached its screen (or was dropped)

    bool TimeIsUp() const;
    // Past its time limit and the moment its worker has to answer in after it (its exchange ends at
    // the deadline): a screen then says the service did not answer, whatever the worker still does.
    bool Overdue() const;
};
using OnlineTicketPtr = std::shared_ptr<OnlineTicket>;

// The clock of the requests' time limits: the system's monotonic clock, or one of the tests' own
// (null gives the system's back). Every time limit of a request is counted on it: its deadline, the
// main thread's step and its exchanges with the service.
using OnlineClock = OnlineTicket::Clock::time_point (*)();
void Online_SetClock(OnlineClock clock);
OnlineTicket::Clock::time_point Online_Now();

// A ticket whose time limit starts now: online.cfg's TimeoutSeconds.
OnlineTicketPtr OnlineTicket_New(const char* what);
// The time limit of the requests, in seconds.
double Online_TimeLimitSeconds();

// On a worker: the ticket of the request the thread runs (for the web client's exchanges, which
// keep to its deadline, stop when it is abandoned and note their failures on it).
class OnlineRequestScope {
public:
    explicit OnlineRequestScope(OnlineTicket* ticket);
    ~OnlineRequestScope();
    OnlineRequestScope(const OnlineRequestScope&) = delete;
    OnlineRequestScope& operator=(const OnlineRequestScope&) = delete;

private:
    OnlineTicket* mPrevious;
};
OnlineTicket* OnlineRequest_Current();
// Notes a failure on the current request (the first one stays).
void OnlineRequest_NoteFailure(int answer);
// The answer of the current request so far: its first failure, else answered.
int OnlineRequest_Answer();
// The answer of a current request whose work failed: its first failure; when no exchange noted one
// (a step of the program's own failed), kOnlineNotSent with a log line. Never kOnlineAnswered: a
// failed request is never told as a success.
int OnlineRequest_Failure();
// The serial number of the current request (0 outside a request).
uint64_t OnlineRequest_Serial();
// Takes the service lock for the current request, waiting at most until its deadline (and not
// when it is abandoned); false when it could not be had in time (the failure is noted).
bool OnlineRequest_LockService(std::unique_lock<std::recursive_mutex>* lock);

// ---- The online worker: one thread, requests in the order they were made ----

// Work on the worker (the service lock held): answers an OnlineAnswer, normally
// OnlineRequest_Answer() or its own finding. Done on the main thread at a later frame's step with
// the answer, unless the request was abandoned; a request whose time is up answers kOnlineNoAnswer
// there even while its work still runs.
using OnlineWork = std::function<int()>;
using OnlineDone = std::function<void(int answer)>;
OnlineTicketPtr OnlineJobs_Start(const char* what, OnlineWork work, OnlineDone done = nullptr);
// The request is no longer wanted: its done never runs, its exchange stops.
void OnlineJobs_Abandon(const OnlineTicketPtr& ticket);
// The main thread's step (each frame): the done of every request that ended or ran out of time.
void OnlineJobs_Step();
// The request whose done runs now (on the main thread, inside OnlineJobs_Step); null otherwise.
const OnlineTicket* OnlineRequest_Answering();
// Whether a request is pending (started and its done not yet run or dropped).
bool OnlineJobs_Pending();
// Whether the worker has a request to run or runs one now (its answer not yet set).
bool OnlineJobs_Working();
// Runs the step until no request is pending (tests).
void OnlineJobs_Finish();
// The program's end: every request abandoned, the worker ended.
void OnlineJobs_Shutdown();

// The thread that runs the menus: a request made there is logged ("on the main thread"), as it
// would stop the frames.
void Online_SetMainThread();
bool Online_OnMainThread();

// ---- What the screens say ----

// The message for an answer that is not kOnlineAnswered, with what to do about it: the settings
// file, the stand-in of the README's "Online services" section. Empty for kOnlineAnswered. Every
// screen tells a failure in these words: the same kind of answer reads the same everywhere.
std::string Online_FailureText(int answer);
// What happened, without what to do: the first words of Online_FailureText ("The online service at
// <host> did not answer within 3 seconds"), for a line that tells it in passing. Empty for
// kOnlineAnswered.
std::string Online_FailureHeadline(int answer);
// The words of kOnlineBusy when the service named the seconds after which to try again (a login's
// answer); without them (negative), "in a moment".
std::string Online_BusyText(int64_t seconds);
// The text shown while a request is on its way.
extern const char* const kOnlineConnecting;
