#include "engine/FileIO.h"

#include "engine/Log.h"
#include "engine/MemManager.h"
#include "host/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// ---- Paths ----

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::string();
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string MapPath(const char* path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || PathExists(p)) return p;

    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool searching = true; // once a component is missing, the rest is kept as written
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        if (slash == std::string::npos) slash = p.size();
        std::string comp = p.substr(pos, slash - pos);
        const bool last = slash == p.size();
        if (!comp.empty()) {
            std::string candidate = out + comp;
            if (searching && comp != "." && comp != ".." && !PathExists(candidate)) {
                std::string match = FindNoCase(out.empty() ? "." : out, comp);
                if (!match.empty())
                    candidate = out + match;
                else
                    searching = false;
            }
            out = candidate;
            if (!last) out += '/';
        } else if (!last && !out.empty() && out.back() != '/') {
            out += '/';
        }
        pos = slash + 1;
    }
    return out;
}

// ---- The worker that runs file reads and pending operations, one after the other ----

class FileWorker {
public:
    ~FileWorker() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }

    void Submit(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mStarted) {
                mStarted = true;
                try {
                    mThread = std::thread([this] { Run(); });
                    mRunning = true;
                } catch (...) {
                    mRunning = false;
                }
            }
            if (mRunning) {
                mTasks.push_back(std::move(task));
                ++mQueued;
            }
        }
        if (mRunning)
            mWake.notify_one();
        else
            task(); // no worker could be started: the read runs here and still completes
    }

    // Returns once every submitted task has run.
    void Drain() {
        std::unique_lock<std::mutex> lock(mMutex);
        mIdle.wait(lock, [this] { return mQueued == 0; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mStop || !mTasks.empty(); });
            if (mTasks.empty()) return;
            std::function<void()> task = std::move(mTasks.front());
            mTasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            if (--mQueued == 0) mIdle.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<std::function<void()>> mTasks;
    std::thread mThread;
    int mQueued = 0;
    bool mStarted = false;
    bool mRunning = false;
    bool mStop = false;
};

// The worker of this process. A child forked from the program (the tests' children) has none of its
// parent's threads, and the parent's worker's state (its thread, the waits on its conditions) is not
// the child's: the child starts a worker of its own and leaves the parent's alone, never ending it
// (its end would wait for a thread that is not there).
struct WorkerSlot {
    std::mutex mutex;
    FileWorker* worker = nullptr;
    pid_t pid = 0;
    ~WorkerSlot() {
        if (worker && pid == getpid()) delete worker;
    }
};

FileWorker& Worker() {
    static WorkerSlot slot;
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.worker || slot.pid != getpid()) {
        slot.worker = new FileWorker;
        slot.pid = getpid();
    }
    return *slot.worker;
}

// ---- Wait hooks ----

int NotPaused() {
    return 0;
}
void NoPauseRequest() {}
int Succeed() {
    return 1;
}
void NoTiming() {}

const FileWaitHooks kDefaultHooks = {NotPaused, NoPauseRequest, Succeed, Succeed, Succeed, NoTiming};
FileWaitHooks gWaitHooks = kDefaultHooks;

// ---- Pending operations ----

AsyncIORecord* gPool = nullptr;
AsyncIORecord* gFreeHead = nullptr;
AsyncIORecord* gFreeTail = nullptr;
AsyncIORecord* gPendingHead = nullptr;
AsyncIORecord* gPendingTail = nullptr;
int gPendingCount = 0;

void PushFree(AsyncIORecord* r) {
    // Freed records go to the back, so a completion callback that queues again does not get the
    // record it is still reading.
    r->next = nullptr;
    if (gFreeTail)
        gFreeTail->next = r;
    else
        gFreeHead = r;
    gFreeTail = r;
}

AsyncIORecord* PopFree() {
    AsyncIORecord* r = gFreeHead;
    if (r) {
        gFreeHead = r->next;
        if (!gFreeHead) gFreeTail = nullptr;
        r->next = nullptr;
    }
    return r;
}

void SetDone(AsyncIORecord* r, bool failed) {
    r->status[0] = failed ? 1 : 0;
    std::atomic_ref<uint8_t>(r->status[1]).store(1, std::memory_order_release);
}

bool IsDone(AsyncIORecord* r) {
    return std::atomic_ref<uint8_t>(r->status[1]).load(std::memory_order_acquire) != 0;
}

// The performer of a queued operation: a positioned read on the stream's file, which leaves the
// stream's own position and buffer alone, so it cannot disturb reads of the main thread.
void Perform(AsyncIORecord* r) {
    if (!r->source || (!r->destination && r->count)) {
        SetDone(r, true);
        return;
    }
    const int fd = fileno(r->source);
    uint8_t* dst = static_cast<uint8_t*>(r->destination);
    uint64_t done = 0;
    bool failed = fd < 0;
    while (!failed && done < r->count) {
        const ssize_t got = pread(fd, dst + done, r->count - done, off_t(r->position) + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            failed = true;
        else
            done += uint64_t(got);
    }
    SetDone(r, failed);
}

// ---- Current text file ----

char gTextPath[1024];
const char* gTextBuffer = nullptr;
uint32_t gTextSize = 0;

// ---- File-id table ----

struct SysFileEntry {
    int fd;
    uint16_t id;
    bool writing;
    HostFileReplace replace; // writing: the temporary file that replaces the file on close
};

SysFileEntry gSysFiles[kSysFileMax];
int gSysFileCount = 0;
uint32_t gSysNextId = 0;
int gSysStarted = 0;

int FindSysFile(uint32_t id) {
    for (int i = 0; i < gSysFileCount; ++i)
        if (gSysFiles[i].id == id) return i;
    return -1;
}

} // namespace

// ---- Paths ----

int FileIO_MapPath(const char* path, char* out, size_t outSize) {
    if (!path || !out || outSize == 0) return 0;
    const std::string mapped = MapPath(path);
    if (mapped.size() + 1 > outSize) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, mapped.c_str(), mapped.size() + 1);
    return 1;
}

FILE* FileIO_OpenMapped(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(MapPath(path).c_str(), mode);
}

// ---- Streams ----

int FileOpen(const char* path, FILE** out, int write) {
    if (!WaitPendingIO()) return 0;
    errno = 0;
    FILE* f = path ? FileIO_OpenMapped(path, write ? "wb" : "rb") : nullptr;
    if (!f) {
        const int error = path ? errno : EINVAL;
        const int hresult = error > 0 ? int((uint32_t(error) & 0xFFFFu) | 0x80070000u) : error;
        DebugPrintf("CreatFile failed, returning %d %d", error, hresult);
        return 0;
    }
    if (out)
        *out = f;
    else
        std::fclose(f); // nobody could use or close it
    return 1;
}

int FileClose(FILE* stream) {
    if (!WaitPendingIO()) return 0;
    if (stream) std::fclose(stream);
    return 1;
}

int FileSeek(FILE* stream, uint32_t offset) {
    if (!stream) return 0;
    std::fseek(stream, long(offset), SEEK_SET);
    return 1;
}

int FileWrite(FILE* stream, const void* buffer, uint32_t n, uint32_t* written) {
    size_t count = 0;
    if (stream && buffer) count = std::fwrite(buffer, 1, n, stream);
    if (written) *written = uint32_t(count);
    return count > 0 ? 1 : 0;
}

int FileRead(FILE* stream, void* buffer, uint32_t n) {
    if (reinterpret_cast<uintptr_t>(buffer) < 65535) {
        DebugPrintf("problem");
        return n == 0 ? 1 : 0;
    }
    if (!stream) return 0;

    struct ReadTask {
        FILE* stream;
        void* buffer;
        uint32_t n;
        size_t count;
        std::atomic<int> busy;
    } task{stream, buffer, n, 0, {1}};
    ReadTask* t = &task;
    Worker().Submit([t] {
        t->count = std::fread(t->buffer, 1, t->n, t->stream);
        t->busy.store(0, std::memory_order_release);
    });

    // The task writes into the caller's buffer and into task: never leave before it is done.
    int ok = 1;
    while (task.busy.load(std::memory_order_acquire)) {
        if (ok && !FileIO_WaitStep()) ok = 0;
        std::this_thread::yield();
    }
    return ok && task.count == n ? 1 : 0;
}

int FileGetSize(FILE* stream, uint32_t* size) {
    if (!WaitPendingIO()) return 0;
    if (!stream) return 0;
    std::fseek(stream, 0, SEEK_END);
    const long pos = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    if (pos < 0 || uint64_t(pos) > 0xFFFFFFFFu) return 0;
    if (size) *size = uint32_t(pos);
    return 1;
}

int FileExists(const char* path) {
    return WaitPendingIO() ? 1 : 0;
}

int LoadTextFile(const char* path, char** out) {
    FILE* f = nullptr;
    if (!FileOpen(path, &f, 0)) return 0;
    uint32_t size = 0;
    if (!FileGetSize(f, &size) || size == 0xFFFFFFFFu) {
        std::fclose(f);
        return 0;
    }

    // File buffers come from the low end, long-lived objects grow from the high end.
    MemHeap* heap = MemManager_GetCurrentHeap();
    void* buffer = nullptr;
    int allocated = 0;
    if (heap) {
        const uint32_t mode = heap->allocMode;
        heap->allocMode = kMemAllocLow;
        allocated = MemManager_Alloc(&buffer, size_t(size) + 1);
        heap->allocMode = mode;
    }
    if (!allocated || !buffer) {
        std::fclose(f);
        return 0;
    }
    char* text = static_cast<char*>(buffer);
    if (!FileRead(f, text, size)) {
        std::fclose(f);
        MemManager_Free(text, 0);
        return 0;
    }
    if (!FileClose(f)) {
        std::fclose(f);
        MemManager_Free(text, 0);
        return 0;
    }
    text[size] = 0;
    std::snprintf(gTextPath, sizeof gTextPath, "%s", path);
    gTextBuffer = text;
    gTextSize = size;
    if (out) *out = text;
    return 1;
}

int FreeTextFile(char** buffer) {
    if (!buffer) return 0;
    if (!MemManager_Free(*buffer, 0)) return 0;
    if (*buffer == gTextBuffer) {
        gTextBuffer = nullptr;
        gTextSize = 0;
    }
    *buffer = nullptr;
    return 1;
}

CurrentTextFile FileIO_GetCurrentTextFile() {
    return CurrentTextFile{gTextPath, gTextBuffer, gTextSize};
}

// ---- Pending operations ----

int AsyncIO_InitPool() {
    if (gPool) return 1;
    void* block = nullptr;
    if (!MemManager_Alloc(&block, sizeof(AsyncIORecord) * kAsyncIORecordCount) || !block) return 0;
    std::memset(block, 0, sizeof(AsyncIORecord) * kAsyncIORecordCount);
    gPool = static_cast<AsyncIORecord*>(block);
    gFreeHead = gFreeTail = gPendingHead = gPendingTail = nullptr;
    gPendingCount = 0;
    for (int i = 0; i < kAsyncIORecordCount; ++i) PushFree(&gPool[i]);
    return 1;
}

int AsyncIO_FreePool() {
    if (!gPool) return 1;
    const int ok = WaitPendingIO();
    // Whatever a failed wait left behind must not be written after the pool is gone.
    Worker().Drain();
    MemManager_Free(gPool, 0);
    gPool = nullptr;
    gFreeHead = gFreeTail = gPendingHead = gPendingTail = nullptr;
    gPendingCount = 0;
    return ok;
}

int AsyncIO_Queue(FILE* source, void* destination, uint32_t position, uint32_t count,
                  AsyncIOCallback callback, void* user) {
    AsyncIORecord* r = PopFree();
    if (!r) return 0;
    r->source = source;
    r->destination = destination;
    r->position = position;
    r->count = count;
    std::memset(r->status, 0, sizeof r->status);
    r->callback = callback;
    r->user = user;
    r->next = nullptr;
    if (gPendingTail)
        gPendingTail->next = r;
    else
        gPendingHead = r;
    gPendingTail = r;
    ++gPendingCount;
    Worker().Submit([r] { Perform(r); });
    return 1;
}

int AsyncIO_Service() {
    AsyncIORecord* r = gPendingHead;
    if (!r || !IsDone(r)) return 1;
    gPendingHead = r->next;
    if (!gPendingHead) gPendingTail = nullptr;
    --gPendingCount;
    PushFree(r);
    if (r->callback && !r->callback(r)) return 0;
    return 1;
}

int AsyncIO_PendingCount() {
    return gPendingCount;
}

int WaitPendingIO() {
    while (gPendingHead) {
        if (!FileIO_WaitStep()) return 0;
        std::this_thread::yield();
    }
    return 1;
}

// ---- Wait step ----

void FileIO_SetWaitHooks(const FileWaitHooks* hooks) {
    if (!hooks) {
        gWaitHooks = kDefaultHooks;
        return;
    }
    gWaitHooks.overlayPaused = hooks->overlayPaused ? hooks->overlayPaused : kDefaultHooks.overlayPaused;
    gWaitHooks.raisePauseRequest =
        hooks->raisePauseRequest ? hooks->raisePauseRequest : kDefaultHooks.raisePauseRequest;
    gWaitHooks.inputPoll = hooks->inputPoll ? hooks->inputPoll : kDefaultHooks.inputPoll;
    gWaitHooks.audioUpdate = hooks->audioUpdate ? hooks->audioUpdate : kDefaultHooks.audioUpdate;
    gWaitHooks.audioUpdateStreams =
        hooks->audioUpdateStreams ? hooks->audioUpdateStreams : kDefaultHooks.audioUpdateStreams;
    gWaitHooks.updateFrameTiming =
        hooks->updateFrameTiming ? hooks->updateFrameTiming : kDefaultHooks.updateFrameTiming;
}

int FileIO_WaitStep() {
    if (gWaitHooks.overlayPaused())
        gWaitHooks.raisePauseRequest();
    else if (!gWaitHooks.inputPoll())
        return 0;
    if (!AsyncIO_Service()) return 0;
    if (!gWaitHooks.audioUpdate()) return 0;
    if (!gWaitHooks.audioUpdateStreams()) return 0;
    gWaitHooks.updateFrameTiming();
    return 1;
}

// ---- File-id table ----

void SysFile_SetStarted(int started) {
    gSysStarted = started;
}

int SysFile_Open(const char* path, int mode, uint32_t* id) {
    if (!gSysStarted || !path || !id || gSysFileCount >= kSysFileMax) return 0;
    if (mode != 0 && mode != 1) return 0;

    SysFileEntry entry{};
    const std::string mapped = MapPath(path);
    if (mode == 0) {
        entry.fd = open(mapped.c_str(), O_RDONLY | O_CLOEXEC);
        if (entry.fd < 0) return 0;
    } else {
        // A save is written beside the old file and renamed over it on close, so a crash while
        // saving never loses the previous save.
        if (!Host_ReplaceBegin(&entry.replace, mapped.c_str())) return 0;
        entry.fd = entry.replace.fd;
        entry.writing = true;
    }
    entry.id = uint16_t(gSysNextId);
    gSysFiles[gSysFileCount++] = std::move(entry);
    *id = gSysNextId;

    uint32_t next = (gSysNextId + 1) & 0xFFFFu;
    while (FindSysFile(next) >= 0) next = (next + 1) & 0xFFFFu;
    gSysNextId = next;
    return 1;
}

int SysFile_Close(uint32_t id) {
    const int slot = FindSysFile(id);
    if (slot < 0) return 0;
    SysFileEntry& e = gSysFiles[slot];
    int ok = 1;
    if (e.writing) {
        // Synced, renamed over the old file, the folder synced; a failed save keeps the old file.
        ok = Host_ReplaceCommit(&e.replace);
    } else if (close(e.fd) != 0) {
        return 0; // the entry stays
    }
    --gSysFileCount;
    if (slot != gSysFileCount) gSysFiles[slot] = std::move(gSysFiles[gSysFileCount]);
    gSysFiles[gSysFileCount] = SysFileEntry{};
    return ok;
}

int SysFile_Read(uint32_t id, void* buffer, uint32_t n, uint32_t* read) {
    const int slot = FindSysFile(id);
    if (read) *read = 0;
    if (slot < 0 || !buffer) return 0;
    ssize_t got;
    do got = ::read(gSysFiles[slot].fd, buffer, n);
    while (got < 0 && errno == EINTR);
    if (got < 0) return 0;
    if (read) *read = uint32_t(got);
    return got > 0 ? 1 : 0;
}

int SysFile_Write(uint32_t id, const void* buffer, uint32_t n, uint32_t* written) {
    const int slot = FindSysFile(id);
    if (written) *written = 0;
    if (slot < 0 || !buffer) return 0;
    SysFileEntry& e = gSysFiles[slot];
    ssize_t put;
    do put = ::write(e.fd, buffer, n);
    while (put < 0 && errno == EINTR);
    // A save cut short must not replace the previous one when the file is closed.
    if (e.writing && (put < 0 || uint32_t(put) != n)) {
        e.replace.failed = true;
        if (!e.replace.error) e.replace.error = put < 0 ? errno : ENOSPC;
    }
    if (put < 0) return 0;
    if (written) *written = uint32_t(put);
    return put > 0 ? 1 : 0;
}

int SysFile_GetHandle(uint32_t id, SysFileHandle* out) {
    const int slot = FindSysFile(id);
    if (out) *out = slot < 0 ? kSysFileNoHandle : gSysFiles[slot].fd;
    return slot < 0 ? 0 : 1;
}

int SysFile_FindSlot(uint32_t id, uint16_t* slot) {
    const int s = FindSysFile(id);
    if (slot) *slot = s < 0 ? 0xFFFF : uint16_t(s);
    return s < 0 ? 0 : 1;
}

int SysFile_Count() {
    return gSysFileCount;
}

int SysFile_WriteWhole(const char* path, const void* data, uint32_t size) {
    uint32_t id = 0;
    if ((size && !data) || !SysFile_Open(path, 1, &id)) return 0;
    uint32_t written = size;
    // A short write marks the entry failed, so the close below drops the temporary file.
    if (size) SysFile_Write(id, data, size, &written);
    const int closed = SysFile_Close(id);
    return closed && written == size ? 1 : 0;
}
