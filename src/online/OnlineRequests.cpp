/*
 * Runs the online requests off the main thread and brings their answers back to it.
 * OnlineJobs_Start puts one shared Job in the worker's queue and in the main thread's gPending
 * list; WorkerLoop takes it, Run does the work under the service lock and stores the answer in the
 * ticket, and the next OnlineJobs_Step finds that answer there and calls done. The two threads
 * meet in the ticket's atomics and the Worker's mutex, while gPending has no lock and belongs to
 * the main thread. The rest turns answers into the sentences the screens show.
 */
#include "online/OnlineRequests.h"

#include "engine/Log.h"
#include "host/Registry.h"
#include "online/WebClient.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

const char* const kOnlineConnecting = "Connecting to the online service...";

namespace online_requests {

using Clock = OnlineTicket::Clock;

// Set by OnlineRequestScope and read by the OnlineRequest_ functions, so code deep inside an
// exchange finds its ticket without being handed it. It is null on a thread with no scope open.
thread_local OnlineTicket* tCurrent = nullptr;

// Atomic because the worker reads it through TimeIsUp while the main thread may change it.
std::atomic<OnlineClock> gClock{nullptr};

// Starts at 1, since OnlineRequest_Serial uses 0 for "no request".
std::atomic<uint64_t> gNextSerial{1};

// The request whose done runs (main thread).
const OnlineTicket* gAnswering = nullptr;

// Set after gMainThread is written and tested before it is read, so a thread that sees true also
// sees the finished id.
std::atomic<bool> gMainThreadSet{false};
std::thread::id gMainThread;

// The time the main thread gives a request past its deadline before it says the service did not
// answer: the worker's own exchange ends at the deadline and answers in that time.
constexpr auto kGrace = std::chrono::milliseconds(250);

// Held by both the queue and gPending, so either side may let go first. Whichever drops the last
// reference destroys done and what it captured, which can be the worker when the request was
// abandoned.
struct Job {
    OnlineTicketPtr ticket;
    OnlineWork work;
    OnlineDone done;
};

// The worker's queue; the main thread alone keeps the list of jobs whose done is still to come.
// It lives as long as the process: a worker still waiting when the program ends is not joined by
// the exit handlers.
struct Worker {
    // Guards queue, stopping and running; it is not held while a request's work runs.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    std::thread thread;
    // Ends the loop only once the queue is empty; OnlineJobs_Start clears it, so a worker can be
    // started again after a shutdown.
    bool stopping = false;
    bool running = false; // a request taken from the queue is on its way
};
Worker* gWorkerOf = new Worker;
// 0 until the first call of TheWorker, which then adopts the Worker made above instead of making
// another.
pid_t gWorkerPid = 0;
std::vector<std::shared_ptr<Job>> gPending;

// The worker of this process: a child forked from the program (the tests' children) has none of
// its parent's threads, so it starts over with a worker and a list of its own.
Worker& TheWorker() {
    const pid_t pid = getpid();
    if (gWorkerPid != pid) {
        if (gWorkerPid != 0) {
            // The inherited Worker is not deleted: its std::thread may still count as joinable
            // although the child has no such thread, and destroying a joinable std::thread
            // terminates the process.
            gWorkerOf = new Worker;
            gPending.clear();
        }
        gWorkerPid = pid;
    }
    return *gWorkerOf;
}

// Runs on the worker. A request abandoned while it was queued skips its work and ends with
// kOnlineNoAnswer, which nobody is told because OnlineJobs_Step drops cancelled requests.
void Run(Job& job) {
    OnlineTicket& t = *job.ticket;
    int answer = kOnlineNoAnswer;
    if (!t.cancelled) {
        // Opened before the lock is sought, because OnlineRequest_LockService takes its deadline
        // and cancel flag from the current ticket. Being declared first, it also outlives the
        // lock.
        OnlineRequestScope scope(&t);
        std::unique_lock<std::recursive_mutex> lock(Online_ServiceMutex(), std::defer_lock);
        if (OnlineRequest_LockService(&lock))
            answer = job.work ? job.work() : OnlineRequest_Answer();
        else
            answer = OnlineRequest_Answer();
    }
    // What the work captured goes here, on the worker, when the request ends.
    job.work = nullptr;
    // Stored last: once the main thread reads anything but kOnlineWaiting, what the work wrote is
    // complete and done may use it. A work that returns 0 is turned into kOnlineAnswered, or its
    // request would look unfinished until it was overdue.
    t.answer = answer == kOnlineWaiting ? kOnlineAnswered : answer;
}

// Holds the mutex except while a job runs, so the main thread can queue more requests during a
// slow exchange.
void WorkerLoop(Worker* worker) {
    Worker& w = *worker;
    std::unique_lock<std::mutex> lock(w.mutex);
    while (true) {
        w.wake.wait(lock, [&w] { return w.stopping || !w.queue.empty(); });
        if (w.queue.empty()) break; // stopping, and nothing is left
        std::shared_ptr<Job> job = w.queue.front();
        w.queue.pop_front();
        // Set under the same lock as the pop, so OnlineJobs_Working does not see an empty queue
        // and an idle worker between the two.
        w.running = true;
        lock.unlock();
        Run(*job);
        // Let go before the mutex is taken again, so destructors of captured objects do not run
        // under it.
        job.reset();
        lock.lock();
        w.running = false;
    }
}

// The settings file's path as the messages show it, with the home directory shortened. With
// HOME=/home/ann, /home/ann/x/online.cfg becomes ~/x/online.cfg, but /home/annex/online.cfg stays
// whole because the character after the prefix is not a slash. A HOME of "/" is left alone by n >
// 1.
std::string ConfigPath() {
    std::string path = OnlineConfig_File();
    if (path.empty()) return "online.cfg";
    const char* home = std::getenv("HOME");
    const size_t n = home ? std::strlen(home) : 0;
    if (n > 1 && path.compare(0, n, home) == 0 && path[n] == '/') path = "~" + path.substr(n);
    return path;
}

// The message of online play that is not set up: where online.cfg goes, or what is wrong in it
// (the first few entries; the log names every one).
std::string OfflineText() {
    const OnlineConfig& config = OnlineConfig_Get();
    if (!config.fileFound)
        return "Online play is not set up on this computer. To play online, name a service in " +
               ConfigPath() +
               " as the README's \"Online services\" section shows (tools/onlineservice/service.py starts "
               "one "
               "here).";
    std::string text = "Online play is not set up: " + ConfigPath() + " needs mending.";
    // With five problems the message lists three and then points to Log.txt; with exactly three it
    // ends after the third.
    constexpr size_t kShown = 3;
    for (size_t i = 0; i < config.problems.size() && i < kShown; ++i) text += " " + config.problems[i] + ".";
    if (config.problems.size() > kShown) text += " Log.txt names the others.";
    if (config.problems.empty()) text += " Log.txt says what is wrong.";
    return text;
}

// The certificate file that could not be read, said with the message of a failure it may explain.
std::string FallbackNote() {
    const OnlineConfig& config = OnlineConfig_Get();
    return config.certificatesFallback.empty() ? "" : " (online.cfg: " + config.certificatesFallback + ".)";
}

// %g drops needless zeros: 10 gives "10 seconds", 2.5 gives "2.5 seconds", and only exactly 1
// gives the singular.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, s == 1.0 ? "%g second" : "%g seconds", s);
    return text;
}

} // namespace online_requests

void Online_SetClock(OnlineClock clock) {
    online_requests::gClock = clock;
}

OnlineTicket::Clock::time_point Online_Now() {
    // Loaded once into a local, so a clock reset to null between the test and the call is not
    // called.
    const OnlineClock clock = online_requests::gClock;
    return clock ? clock() : OnlineTicket::Clock::now();
}

bool OnlineTicket::TimeIsUp() const {
    return Online_Now() >= deadline;
}

// With a 10 second limit, TimeIsUp turns true at 10.0 s and this at 10.25 s. In between the worker
// can still deliver its own, more exact answer.
bool OnlineTicket::Overdue() const {
    return Online_Now() >= deadline + online_requests::kGrace;
}

double Online_TimeLimitSeconds() {
    const double s = OnlineConfig_Get().timeoutSeconds;
    // A limit of zero or less would make each request late at its start, so 10 seconds stand in
    // for it.
    return s > 0 ? s : 10.0;
}

OnlineTicketPtr OnlineTicket_New(const char* what) {
    auto t = std::make_shared<OnlineTicket>();
    t->serial = online_requests::gNextSerial.fetch_add(1);
    t->what = what ? what : "";
    t->limitSeconds = Online_TimeLimitSeconds();
    t->start = Online_Now();
    // Counted from the making of the ticket, so time spent queued behind other requests or waiting
    // for the service lock uses up the same limit.
    t->deadline = t->start + std::chrono::duration_cast<OnlineTicket::Clock::duration>(
                                 std::chrono::duration<double>(t->limitSeconds));
    DebugLog("Online: %s asks the service (time limit %g s)", t->what.c_str(), t->limitSeconds);
    return t;
}

// The previous ticket is kept and put back by the destructor, so scopes can nest on one thread but
// must end in reverse order.
OnlineRequestScope::OnlineRequestScope(OnlineTicket* ticket) : mPrevious(online_requests::tCurrent) {
    online_requests::tCurrent = ticket;
}

OnlineRequestScope::~OnlineRequestScope() {
    online_requests::tCurrent = mPrevious;
}

OnlineTicket* OnlineRequest_Current() {
    return online_requests::tCurrent;
}

void OnlineRequest_NoteFailure(int answer) {
    OnlineTicket* t = online_requests::tCurrent;
    if (!t || answer == kOnlineAnswered || answer == kOnlineWaiting) return;
    int expected = kOnlineAnswered;
    // Stores only while the field still holds kOnlineAnswered, which here means "no failure yet".
    // If kOnlineUnreachable was noted first, a later kOnlineNoAnswer changes nothing, and the
    // cause is told rather than its consequence.
    t->failure.compare_exchange_strong(expected, answer);
}

int OnlineRequest_Answer() {
    OnlineTicket* t = online_requests::tCurrent;
    return t ? t->failure.load() : kOnlineAnswered;
}

int OnlineRequest_Failure() {
    const int answer = OnlineRequest_Answer();
    if (answer != kOnlineAnswered && answer != kOnlineWaiting) return answer;
    OnlineTicket* t = online_requests::tCurrent;
    DebugLog("Online: %s failed without a failure of the service; refused here",
             t ? t->what.c_str() : "a request");
    // Noted as well as returned, so a later OnlineRequest_Answer on this ticket agrees with it.
    OnlineRequest_NoteFailure(kOnlineNotSent);
    return kOnlineNotSent;
}

uint64_t OnlineRequest_Serial() {
    OnlineTicket* t = online_requests::tCurrent;
    return t ? t->serial : 0;
}

// The lock must be passed in unowned, as std::unique_lock throws when it is locked twice.
bool OnlineRequest_LockService(std::unique_lock<std::recursive_mutex>* lock) {
    OnlineTicket* t = online_requests::tCurrent;
    if (!t) {
        // Outside a request there is no deadline to keep, so this waits as long as it takes.
        lock->lock();
        return true;
    }
    // Tried again every few milliseconds, so that an abandoned request stops waiting at once.
    while (!t->cancelled && !t->TimeIsUp()) {
        if (lock->try_lock()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    OnlineRequest_NoteFailure(kOnlineNoAnswer);
    return false;
}

// To be called on the main thread, since gPending is changed here without a lock. A done may call
// it during OnlineJobs_Step.
OnlineTicketPtr OnlineJobs_Start(const char* what, OnlineWork work, OnlineDone done) {
    using namespace online_requests;
    auto job = std::make_shared<Job>();
    job->ticket = OnlineTicket_New(what);
    job->work = std::move(work);
    job->done = std::move(done);
    Worker& w = TheWorker();
    gPending.push_back(job);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.stopping = false;
        // The thread is made at the first request, and again after OnlineJobs_Shutdown has joined
        // the old one. It starts by waiting for the mutex held here, so it finds the job already
        // queued.
        if (!w.thread.joinable()) w.thread = std::thread(WorkerLoop, &w);
        w.queue.push_back(job);
    }
    w.wake.notify_one();
    return job->ticket;
}

void OnlineJobs_Abandon(const OnlineTicketPtr& ticket) {
    // The exchange makes a second call do nothing, log line included. Only the flag is set here:
    // Run, the lock wait and OnlineJobs_Step each act on it when they next look.
    if (!ticket || ticket->cancelled.exchange(true)) return;
    // One left at its time limit is told as such elsewhere.
    if (ticket->answer == kOnlineWaiting && !ticket->TimeIsUp())
        DebugLog("Online: %s was left before the service answered", ticket->what.c_str());
}

void OnlineJobs_Step() {
    using namespace online_requests;
    // Called for its effect in a forked child, where it empties the parent's gPending before the
    // list is taken.
    TheWorker();
    // A done may start requests of its own: the list is taken first.
    std::vector<std::shared_ptr<Job>> list;
    list.swap(gPending);
    std::vector<std::shared_ptr<Job>> keep;
    for (std::shared_ptr<Job>& job : list) {
        OnlineTicket& t = *job->ticket;
        // Read once into a local, so the worker answering in the meantime cannot change the
        // decision halfway through.
        int answer = t.answer;
        // Looked at as each job's turn comes, so a done that abandons a later request in this same
        // list still keeps that one's done from running.
        if (t.cancelled) continue;
        if (answer == kOnlineWaiting) {
            if (!t.Overdue()) {
                keep.push_back(job);
                continue;
            }
            // Also stops OnlineRequest_LockService from waiting any longer if the worker is still
            // there.
            t.cancelled = true; // its exchange stops; what it still finds is dropped
            answer = kOnlineNoAnswer;
        }
        if (answer != kOnlineAnswered)
            DebugLog("Online: %s: %s", t.what.c_str(), Online_FailureText(answer).c_str());
        t.delivered = true;
        gAnswering = &t;
        if (job->done) job->done(answer);
        gAnswering = nullptr;
    }
    // The older requests go in front of those a done has just started, so the list keeps the order
    // in which they were made.
    keep.insert(keep.end(), gPending.begin(), gPending.end());
    gPending.swap(keep);
}

const OnlineTicket* OnlineRequest_Answering() {
    return online_requests::gAnswering;
}

// An abandoned request still counts until the next OnlineJobs_Step drops it.
bool OnlineJobs_Pending() {
    online_requests::TheWorker();
    return !online_requests::gPending.empty();
}

bool OnlineJobs_Working() {
    online_requests::Worker& w = online_requests::TheWorker();
    std::lock_guard<std::mutex> lock(w.mutex);
    // Abandoned jobs count too until the worker has taken them off the queue, so this can be true
    // when OnlineJobs_Pending is false.
    return w.running || !w.queue.empty();
}

void OnlineJobs_Finish() {
    while (OnlineJobs_Pending()) {
        OnlineJobs_Step();
        // Sleeps only when something is left, giving the worker time without spinning.
        if (OnlineJobs_Pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void OnlineJobs_Shutdown() {
    using namespace online_requests;
    Worker& w = TheWorker();
    for (const std::shared_ptr<Job>& job : gPending) job->ticket->cancelled = true;
    // With the list emptied, no done runs for these requests, even if OnlineJobs_Step is called
    // again.
    gPending.clear();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        for (const std::shared_ptr<Job>& job : w.queue) job->ticket->cancelled = true;
        // Changed under the mutex, so the worker cannot test its wait condition, miss the change
        // and then sleep through the notify.
        w.stopping = true;
    }
    w.wake.notify_one();
    // Waits for work already running to return; the cancel flags set above are what shorten that
    // wait.
    if (w.thread.joinable()) w.thread.join();
}

void Online_SetMainThread() {
    online_requests::gMainThread = std::this_thread::get_id();
    online_requests::gMainThreadSet = true;
}

// Answers false on every thread until Online_SetMainThread has been called.
bool Online_OnMainThread() {
    return online_requests::gMainThreadSet && std::this_thread::get_id() == online_requests::gMainThread;
}

// Minutes are rounded up, so the player is not sent back too early: 120 gives (120 + 59) / 60 = 2
// minutes and 121 gives 3. Below that seconds are named, so 119 stays "119 seconds", and 0 is
// raised to "1 second".
std::string Online_BusyText(int64_t seconds) {
    const std::string host = OnlineConfig_Host();
    const std::string service = host.empty() ? "The online service" : "The online service at " + host;
    char when[64] = "in a moment";
    if (seconds >= 120)
        std::snprintf(when, sizeof when, "in %lld minutes", (long long)((seconds + 59) / 60));
    else if (seconds >= 0)
        std::snprintf(when, sizeof when, "in %lld second%s", (long long)std::max<int64_t>(seconds, 1),
                      seconds > 1 ? "s" : "");
    return service + " is busy: try again " + when + ".";
}

// Written without a closing full stop, because Online_FailureText continues the sentence with a
// stop, a colon or a comma. Waiting, answered and unknown values give an empty string.
std::string Online_FailureHeadline(int answer) {
    using namespace online_requests;
    const std::string host = OnlineConfig_Host();
    const std::string service = host.empty() ? "The online service" : "The online service at " + host;
    switch (answer) {
    case kOnlineOffline:
        return "Online play is not set up";
    case kOnlineUnreachable:
        return service + " could not be reached";
    case kOnlineConnectionRefused:
        return service + " refused the connection";
    case kOnlineCut:
        return service + " closed the connection before its answer was whole";
    case kOnlineNoAnswer:
        return service + " did not answer within " + Seconds(Online_TimeLimitSeconds());
    case kOnlineRefused:
        return service + " refused the request";
    case kOnlineUnreadable:
        return service + " answered in a way that could not be read";
    case kOnlineUntrusted:
        return service + " showed a certificate that this computer does not trust";
    case kOnlineOtherName:
        return service + " showed a certificate made for another name";
    case kOnlineServiceFailed:
        return service + " failed: it answered with an error of its own";
    case kOnlineNotSent:
        return "The request was refused here before it reached the online service";
    case kOnlineBusy:
        return service + " is busy";
    default:
        return {};
    }
}

// Online_UpdateFrame recognises a failure already on screen by comparing its text with this
// function's result for each kind. The wording must therefore come out the same on every call
// under the same settings; a time or a counter in it would break that match.
std::string Online_FailureText(int answer) {
    using namespace online_requests;
    const std::string said = Online_FailureHeadline(answer);
    const std::string readme = "the README's \"Online services\" section";
    switch (answer) {
    case kOnlineOffline:
        // Replaces the headline altogether, since the advice depends on whether the file is absent
        // or has wrong entries.
        return OfflineText();
    case kOnlineUnreachable:
        return said + ". Check that this computer is online and that ServiceAddress in " + ConfigPath() +
               " names the service (" + readme + " tells how).";
    case kOnlineConnectionRefused:
        return said +
               ": nothing takes connections at that address. It may be stopped or restarting: try again in "
               "a moment; if it goes on, check that it runs and that ServiceAddress in " +
               ConfigPath() + " names its port (" + readme + ").";
    case kOnlineCut:
        return said + ". It may be restarting: try again in a moment.";
    case kOnlineNoAnswer:
        return said + ". It may be busy or stopped: try again later, or check it as " + readme + " tells.";
    case kOnlineRefused:
        return said +
               ": log in again (Login on the main menu). If it goes on refusing after a new login, tell "
               "whoever runs the service.";
    case kOnlineUnreadable:
        return said + ". Check that ServiceAddress in " + ConfigPath() +
               " names the online service and that its CipherKey and CipherIv are the service's own (" +
               readme + ").";
    case kOnlineUntrusted:
        return said +
               ". If the service makes its own certificate (one a group runs for friends), put a copy of "
               "the host's certificate file in TrustedCertificates in " +
               ConfigPath() + "; else check that ServiceAddress names the service (" + readme + ")." +
               FallbackNote();
    case kOnlineOtherName:
        return said + ". ServiceAddress in " + ConfigPath() +
               " must name the host as the host's certificate does (its public name), or the host needs a "
               "certificate for this name (" +
               readme + ").";
    case kOnlineServiceFailed:
        return said + ". Try again later; if it goes on failing, tell whoever runs the service (its log says "
                      "what failed).";
    case kOnlineNotSent:
        return said + ", by a check of the game's own (Log.txt says which). Try again; if it goes on, please "
                      "report it.";
    case kOnlineBusy:
        // A negative count means that no waiting time is known, which gives "in a moment".
        return Online_BusyText(-1);
    default:
        return {};
    }
}
