#include "host/Store.h"

#include "host/FileReplace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kFolderMax = 1024;
constexpr size_t kApiNameMax = 127;
constexpr int kMaxCallbacks = 64;

struct Registration {
    int32_t id;
    void* context;
    StoreCallbackFn function;
};

struct Pending {
    int32_t id;
    StoreCallbackData data;
    std::string name;
};

struct StoreState {
    bool running = false;
    std::string folder; // with a trailing "/"
    std::string language = "english";
    uint64_t user = 1;
    std::vector<uint64_t> friends;
    std::set<std::string> achieved;
    std::set<std::string> unstored; // set since the last store
    Registration callbacks[kMaxCallbacks] = {};
    std::deque<Pending> pending;
    std::string attribute;
};

StoreState& State() {
    static StoreState state;
    return state;
}

bool PlainStoreName(const char* name) {
    if (!name || !*name || name[0] == '.' || std::strlen(name) > 200) return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool ValidApiName(const char* name) {
    return name && *name && std::strlen(name) <= kApiNameMax && !std::strchr(name, '\n') &&
           !std::strchr(name, '\r');
}

// Creates the folder and every missing parent.
bool MakeFolders(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        if ((path[i] == '/' || i + 1 == path.size()) && partial != "/") {
            if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Writes the bytes beside the file and renames them over it.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeFolders(path.substr(0, slash + 1))) return false;
    return Host_ReplaceFile(path.c_str(), data, size) != 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return lines;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += char(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

uint64_t ParseId(const std::string& text) {
    return std::strtoull(text.c_str(), nullptr, 10);
}

void ReadSettings(StoreState& s) {
    for (const std::string& line : ReadLines(s.folder + "store.txt")) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
        if (key == "language" && !value.empty())
            s.language = value;
        else if (key == "user")
            s.user = ParseId(value);
        else if (key == "friend")
            s.friends.push_back(ParseId(value));
    }
}

void Queue(int32_t id, int32_t result, int32_t active, const std::string& name) {
    Pending p{id, StoreCallbackData{Store_GetAppId(), result, active, nullptr}, name};
    State().pending.push_back(p);
}

} // namespace

int Store_Init(const char* folder) {
    StoreState& s = State();
    if (s.running || !folder || !*folder || std::strlen(folder) >= kFolderMax) return 0;
    s = StoreState{};
    s.folder = folder;
    if (s.folder.back() != '/') s.folder += '/';
    ReadSettings(s);
    for (const std::string& line : ReadLines(s.folder + "achievements.txt"))
        if (ValidApiName(line.c_str())) s.achieved.insert(line);
    s.running = true;
    return 1;
}

void Store_Shutdown() {
    State() = StoreState{};
}

int Store_IsRunning() {
    return State().running ? 1 : 0;
}

uint32_t Store_GetAppId() {
    return kStoreAppId;
}

int Store_IsLoggedOn() {
    return Store_IsRunning();
}

uint64_t Store_GetUserId() {
    return State().running ? State().user : 0;
}

int Store_GetFriendCount(int32_t) {
    return State().running ? int(State().friends.size()) : 0;
}

uint64_t Store_GetFriendByIndex(int32_t index, int32_t) {
    const StoreState& s = State();
    if (!s.running || index < 0 || size_t(index) >= s.friends.size()) return 0;
    return s.friends[size_t(index)];
}

const char* Store_GetCurrentGameLanguage() {
    return State().language.c_str();
}

int Store_RegisterCallback(int32_t callbackId, void* context, StoreCallbackFn function) {
    if (!function) return 0;
    for (int i = 0; i < kMaxCallbacks; ++i) {
        Registration& r = State().callbacks[i];
        if (!r.function) {
            r = Registration{callbackId, context, function};
            return i + 1;
        }
    }
    return 0;
}

void Store_UnregisterCallback(int handle) {
    if (handle >= 1 && handle <= kMaxCallbacks) State().callbacks[handle - 1] = Registration{};
}

void Store_RunCallbacks() {
    StoreState& s = State();
    // Results queued by a callback wait for the next run.
    std::deque<Pending> batch;
    batch.swap(s.pending);
    for (Pending& p : batch) {
        p.data.achievement = p.name.empty() ? nullptr : p.name.c_str();
        for (const Registration& r : s.callbacks)
            if (r.function && r.id == p.id) r.function(r.context, &p.data);
    }
}

void Store_NotifyOverlay(int active) {
    if (State().running) Queue(kStoreCallbackOverlayActivated, 0, active ? 1 : 0, std::string());
}

int Store_RequestCurrentStats() {
    if (!State().running) return 0;
    Queue(kStoreCallbackUserStatsReceived, kStoreResultOk, 0, std::string());
    return 1;
}

int Store_GetAchievement(const char* apiName, int* achieved) {
    if (!State().running || !ValidApiName(apiName)) return 0;
    if (achieved) *achieved = State().achieved.count(apiName) ? 1 : 0;
    return 1;
}

int Store_SetAchievement(const char* apiName) {
    StoreState& s = State();
    if (!s.running || !ValidApiName(apiName)) return 0;
    if (s.achieved.insert(apiName).second) s.unstored.insert(apiName);
    return 1;
}

int Store_ClearAchievement(const char* apiName) {
    StoreState& s = State();
    if (!s.running || !ValidApiName(apiName)) return 0;
    s.achieved.erase(apiName);
    s.unstored.erase(apiName);
    return 1;
}

int Store_StoreStats() {
    StoreState& s = State();
    if (!s.running) return 0;
    std::string text;
    for (const std::string& name : s.achieved) text += name + "\n";
    const bool ok = WriteFileAtomic(s.folder + "achievements.txt", text.data(), text.size());
    Queue(kStoreCallbackUserStatsStored, ok ? kStoreResultOk : kStoreResultFail, 0, std::string());
    if (ok) {
        for (const std::string& name : s.unstored)
            Queue(kStoreCallbackAchievementStored, kStoreResultOk, 0, name);
        s.unstored.clear();
    }
    return 1;
}

const char* Store_GetAchievementDisplayAttribute(const char* apiName, const char* key) {
    StoreState& s = State();
    s.attribute.clear();
    if (s.running && ValidApiName(apiName) && key && std::strcmp(key, "name") == 0) s.attribute = apiName;
    return s.attribute.c_str();
}

int Store_FileWrite(const char* name, const void* data, int32_t size) {
    StoreState& s = State();
    if (!s.running || !PlainStoreName(name) || size < 0 || (size > 0 && !data)) return 0;
    return WriteFileAtomic(s.folder + "remote/" + name, data, size_t(size)) ? 1 : 0;
}

int32_t Store_FileRead(const char* name, void* data, int32_t size) {
    StoreState& s = State();
    if (!s.running || !PlainStoreName(name) || size <= 0 || !data) return 0;
    FILE* f = std::fopen((s.folder + "remote/" + name).c_str(), "rb");
    if (!f) return 0;
    const size_t n = std::fread(data, 1, size_t(size), f);
    std::fclose(f);
    return int32_t(n);
}

int Store_FileExists(const char* name) {
    StoreState& s = State();
    if (!s.running || !PlainStoreName(name)) return 0;
    struct stat st;
    return stat((s.folder + "remote/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}
