#include "host/Registry.h"

#include "host/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct HostRegKey {
    std::string path;
};

namespace {

// One line of the store: a key ("K\t<key>") or a value ("V\t<key>\t<name>\t<type>\t<hex bytes>").
struct Entry {
    bool isKey;
    std::string key;
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
};

bool ValidName(const char* s) {
    if (!s) return false;
    for (; *s; ++s)
        if (*s == '\t' || *s == '\n' || *s == '\r') return false;
    return true;
}

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string StoreFile() {
    char folder[4096];
    if (!Host_RegStoreFolder(folder, sizeof folder)) return std::string();
    return std::string(folder) + "/registry.txt";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t tab = line.find('\t', pos);
        parts.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos) break;
        pos = tab + 1;
    }
    return parts;
}

// The entries of the store's text; false when a line does not parse (those lines are dropped).
bool Parse(const std::vector<uint8_t>& text, std::vector<Entry>* entries) {
    bool whole = true;
    std::string line;
    auto finishLine = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return; // a blank line is no fault
        const std::vector<std::string> parts = SplitTabs(line);
        bool ok = false;
        if (parts.size() == 2 && parts[0] == "K" && !parts[1].empty()) {
            entries->push_back(Entry{true, parts[1], std::string(), kRegNone, {}});
            ok = true;
        } else if (parts.size() == 5 && parts[0] == "V" && parts[3].size() <= 10 &&
                   parts[4].size() % 2 == 0) {
            Entry e{false, parts[1], parts[2], uint32_t(std::strtoul(parts[3].c_str(), nullptr, 10)), {}};
            ok = true;
            for (size_t i = 0; i < parts[4].size(); i += 2) {
                const int hi = HexValue(parts[4][i]), lo = HexValue(parts[4][i + 1]);
                if (hi < 0 || lo < 0) {
                    ok = false;
                    break;
                }
                e.data.push_back(uint8_t(hi * 16 + lo));
            }
            if (ok) entries->push_back(std::move(e));
        }
        if (!ok) whole = false;
        line.clear();
    };
    for (uint8_t c : text) {
        if (c == '\n')
            finishLine();
        else
            line += char(c);
    }
    if (!line.empty()) finishLine();
    return whole;
}

bool Save(const std::vector<Entry>& entries);

// Lines that do not parse are dropped. A store with such lines (cut, or overwritten) is kept aside
// and its previous generation read in its place when that one is whole.
std::vector<Entry> Load() {
    std::vector<Entry> entries;
    const std::string file = StoreFile();
    if (file.empty()) return entries;
    std::vector<uint8_t> text;
    const HostReadOutcome outcome = Host_ReadChecked(
        file.c_str(), 1u << 20,
        [](const std::vector<uint8_t>& bytes) {
            std::vector<Entry> ignored;
            return Parse(bytes, &ignored);
        },
        &text);
    Parse(text, &entries);
    // Without a whole previous generation, what could be read of the damaged store becomes the
    // store (the damaged one stays aside).
    if (outcome == HostReadOutcome::kRefused) Save(entries);
    return entries;
}

bool MakeStoreFolders(const std::string& folder) {
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        const std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Written beside the store and renamed over it, so the store is never left half written.
bool Save(const std::vector<Entry>& entries) {
    char folder[4096];
    if (!Host_RegStoreFolder(folder, sizeof folder) || !MakeStoreFolders(folder)) return false;
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const Entry& e : entries) {
        if (e.isKey) {
            text += "K\t" + e.key + "\n";
        } else {
            text += "V\t" + e.key + "\t" + e.name + "\t" + std::to_string(e.type) + "\t";
            for (uint8_t b : e.data) {
                text += kHex[b >> 4];
                text += kHex[b & 15];
            }
            text += "\n";
        }
    }
    return Host_ReplaceFile((std::string(folder) + "/registry.txt").c_str(), text.data(), text.size(),
                            0600) != 0;
}

Entry* FindValue(std::vector<Entry>& entries, const std::string& key, const char* name) {
    for (Entry& e : entries)
        if (!e.isKey && SameName(e.key, key.c_str()) && SameName(e.name, name)) return &e;
    return nullptr;
}

} // namespace

namespace {

// $<variable>/Silverdrome when the variable holds an absolute path, else $HOME/<underHome>/Silverdrome.
int UserFolder(const char* variable, const char* underHome, char* out, int size) {
    if (!out || size <= 0) return 0;
    std::string folder;
    const char* xdg = std::getenv(variable);
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        folder = std::string(xdg) + "/Silverdrome";
    else if (home && home[0])
        folder = std::string(home) + "/" + underHome + "/Silverdrome";
    else
        return 0;
    if (folder.size() + 1 > size_t(size)) return 0;
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return 1;
}

} // namespace

int Host_RegStoreFolder(char* out, int size) {
    return UserFolder("XDG_CONFIG_HOME", ".config", out, size);
}

int Host_UserDataFolder(char* out, int size) {
    return UserFolder("XDG_DATA_HOME", ".local/share", out, size);
}

int Host_UserCacheFolder(char* out, int size) {
    return UserFolder("XDG_CACHE_HOME", ".cache", out, size);
}

int Host_RegCreateKey(const char* keyPath, HostRegKey** out, int* created) {
    if (!keyPath || !keyPath[0] || !ValidName(keyPath) || !out) return 0;
    std::vector<Entry> entries = Load();
    bool exists = false;
    for (const Entry& e : entries)
        if (e.isKey && SameName(e.key, keyPath)) exists = true;
    if (!exists) {
        entries.push_back(Entry{true, keyPath, std::string(), kRegNone, {}});
        if (!Save(entries)) return 0;
    }
    if (created) *created = exists ? 0 : 1;
    *out = new HostRegKey{keyPath};
    return 1;
}

int Host_RegCloseKey(HostRegKey* key) {
    if (!key) return 0;
    delete key;
    return 1;
}

int Host_RegQueryValue(HostRegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size) {
    if (!key || !name) return 0;
    std::vector<Entry> entries = Load();
    const Entry* e = FindValue(entries, key->path, name);
    if (!e) return 0;
    if (type) *type = e->type;
    const uint32_t needed = uint32_t(e->data.size());
    if (!data) {
        if (size) *size = needed;
        return 1;
    }
    if (!size || *size < needed) {
        if (size) *size = needed;
        return 0;
    }
    if (needed) std::memcpy(data, e->data.data(), needed);
    *size = needed;
    return 1;
}

int Host_RegSetValue(HostRegKey* key, const char* name, uint32_t type, const void* data, uint32_t size) {
    if (!key || !ValidName(name) || (size && !data)) return 0;
    std::vector<Entry> entries = Load();
    Entry* e = FindValue(entries, key->path, name);
    if (!e) {
        entries.push_back(Entry{false, key->path, name, type, {}});
        e = &entries.back();
    }
    e->type = type;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    e->data.assign(bytes, bytes + size);
    return Save(entries) ? 1 : 0;
}

int Host_RegDeleteValue(HostRegKey* key, const char* name) {
    if (!key || !name) return 0;
    std::vector<Entry> entries = Load();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isKey && SameName(entries[i].key, key->path.c_str()) &&
            SameName(entries[i].name, name)) {
            entries.erase(entries.begin() + long(i));
            return Save(entries) ? 1 : 0;
        }
    }
    return 0;
}
