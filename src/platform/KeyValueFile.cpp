/*
 * Keeps named 64-bit values in one in-memory map and converts it to and from the file's
 * hexadecimal text. Load empties the map and refills it from text that Host_ReadChecked judges
 * with WholeText; Save builds the text from the map and replaces the file. Both work out the path
 * afresh through a replaceable directory function, so a new one takes effect at the next Load or
 * Save. Changes made through the map stay in memory until Save runs, while SetUserID and
 * PlayerData_SetValue save at once. The PlayerData functions forward to the store of the current
 * LumenorRenderer instance.
 */
#include "platform/KeyValueFile.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "host/FileReplace.h"
#include "platform/LumenorRenderer.h"
#include "platform/PlayerNotices.h"
#include "platform/SaveFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

char* DefaultDirectory(char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    // One byte is held back from the read so that the separator still fits: of a 1024-byte buffer
    // the read gets 1023, so a terminated text has at most 1022 characters, the separator lands at
    // index 1022 and the new terminator at 1023.
    if (size < 2 || !Registry_ReadSavePath(buffer, static_cast<uint32_t>(size - 1))) {
        buffer[0] = 0;
        return buffer;
    }
    const size_t len = std::strlen(buffer);
    if (len > 0 && buffer[len - 1] != '\\' && buffer[len - 1] != '/') {
        buffer[len] = '\\';
        buffer[len + 1] = 0;
    }
    return buffer;
}

KeyValueDirectoryFn gDirectoryFn = DefaultDirectory;

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0; // anything else, lower-case digits included, reads as 0
}

const char kHex[] = "0123456789ABCDEF";

constexpr int kMaxKey = 1023;
constexpr int kMaxPath = 1023;
constexpr size_t kMaxFileSize = 16u << 20;

} // namespace

namespace key_value_file {

bool UpperHex(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Whether the text is whole, as the store writes it: upper-case digits only, and every entry
// complete (the key's bytes, "00", 16 digits, "00"). A cut file, or one filled with zeros, is not.
bool WholeText(const std::vector<uint8_t>& text) {
    // Empty text passes both loops and counts as whole, which gives an empty store.
    for (uint8_t c : text)
        if (!UpperHex(c)) return false;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // The key is read in pairs from the entry's start, so zeros that straddle two pairs do not
        // end it: "1001" is the bytes 10 and 01, and only an aligned "00" stops the loop.
        for (;;) {
            if (i + 2 > n) return false;
            const bool end = text[i] == '0' && text[i + 1] == '0';
            i += 2;
            if (end) break;
        }
        // The 16 value digits and the closing "00" must all remain. The length is tested first, so
        // offsets 16 and 17 stay inside the text.
        if (i + 18 > n || text[i + 16] != '0' || text[i + 17] != '0') return false;
        i += 18;
    }
    return true;
}

} // namespace key_value_file

bool KeyValueFile::KeyLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0;
    // Equal over the shorter length: the shorter key sorts first, and two equal keys answer false,
    // as std::map requires of its ordering.
    return a.size() < b.size();
}

std::string KeyValueFile::Path() const {
    char folder[1024];
    folder[0] = 0;
    gDirectoryFn(folder, sizeof folder);
    // Guarantees a terminator even if an installed directory function filled the buffer to its
    // end.
    folder[sizeof folder - 1] = 0;
    std::string path = std::string(folder) + mFileName;
    if (path.size() > static_cast<size_t>(kMaxPath)) path.resize(kMaxPath);
    return path;
}

void KeyValueFile::Load() {
    mEntries.clear();
    const std::string path = Path();
    char mapped[2048];
    if (!FileIO_MapPath(path.c_str(), mapped, sizeof mapped)) return;
    std::vector<uint8_t> bytes;
    std::string kept;
    const HostReadOutcome outcome =
        Host_ReadChecked(mapped, kMaxFileSize, key_value_file::WholeText, &bytes, nullptr, &kept);
    if (outcome == HostReadOutcome::kRestored) {
        DebugLog("Save File |%s| is damaged: kept as |%s|, its previous save restored", mapped, kept.c_str());
    } else if (outcome == HostReadOutcome::kRefused) {
        // No earlier save to go back to: what can be read of the damaged file is kept.
        DebugLog("Save File |%s| is damaged and has no previous save: read what could be read, kept as |%s|",
                 mapped, kept.c_str());
        PlayerNotice_Add(
            std::string("The save file ") + mapped +
            " was damaged. What could be read of it was kept; the rest starts afresh. The damaged "
            "file was kept as " +
            kept + ".");
    }
    // The loop does not rely on whole text, since a damaged file's bytes can arrive here too. An
    // entry is stored only when its 16th digit is read, so a cut one at the end is dropped.
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const size_t got = bytes.size();

    char key[kMaxKey + 1] = {};
    int k = 0;
    uint64_t v = 0;
    int d = 0;
    bool valueMode = false;
    size_t i = 0;
    while (i < got) {
        if (!valueMode) {
            if (p[i] == '0' && i + 1 < got && p[i + 1] == '0') {
                valueMode = true;
                d = 0;
                v = 0;
                i += 2;
                continue;
            }
            const char hi = p[i], lo = i + 1 < got ? p[i + 1] : 0;
            // Keys longer than the buffer are cut; the rest of their bytes are skipped.
            if (k < kMaxKey) key[k++] = static_cast<char>(Digit(hi) * 16 + Digit(lo));
            i += 2;
        } else {
            v = v * 16 + static_cast<uint64_t>(Digit(p[i]));
            ++d;
            ++i;
            if (d == 16) {
                // The buffer is zeroed after every entry and is one byte longer than the longest
                // key, so strnlen finds the key's end. A key that occurs twice keeps its later
                // value.
                mEntries[std::string(key, strnlen(key, sizeof key))] = static_cast<int64_t>(v);
                std::memset(key, 0, sizeof key);
                k = 0;
                v = 0;
                d = 0;
                // Steps over the closing "00" without checking it.
                i += 2;
                valueMode = false;
            }
        }
    }
}

// Key "A" with value 26 becomes "41", "00", "000000000000001A", "00". A negative value is written
// as its two's complement, so -1 is sixteen F digits, and Load's cast back to signed restores it.
std::string KeyValueFile::Text(const Map& entries) {
    std::string out;
    for (const auto& [key, value] : entries) {
        for (unsigned char b : key) {
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
        out += "00";
        const uint64_t u = static_cast<uint64_t>(value);
        for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 15]);
        out += "00";
    }
    return out;
}

int KeyValueFile::Save() {
    // Written beside the old file and renamed over it, so a crash never leaves half a store.
    const std::string path = Path();
    char mapped[2048];
    if (!FileIO_MapPath(path.c_str(), mapped, sizeof mapped)) return 0;
    const std::string out = Text(mEntries);
    if (Host_ReplaceFile(mapped, out.data(), out.size())) return 1;
    // Taken before the log and the report, which may change errno, and put back afterwards for the
    // caller.
    const int error = errno;
    DebugLog("Save File |%s| could not be written: %s", mapped, std::strerror(error));
    SaveFiles_ReportWriteFailure(mapped, error);
    errno = error;
    return 0;
}

int64_t KeyValueFile::GetValue(const char* key) const {
    // Uses find rather than the index operator, so asking for an absent key does not create an
    // entry that the next Save would write.
    auto it = mEntries.find(key ? key : "");
    return it == mEntries.end() ? 0 : it->second;
}

void KeyValueFile::SetUserID(const char* text) {
    if (!text) {
        mEntries.erase("userID");
    } else {
        // Leading blanks and a sign, then digits up to the first other character.
        const char* p = text;
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        // Gathered unsigned, where overflow wraps instead of being undefined, and negated as 0 -
        // v: "-5" stores -5 and "12ab" stores 12. Text without digits stores 0, which still
        // creates the entry.
        uint64_t v = 0;
        while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint64_t>(*p++ - '0');
        mEntries["userID"] = static_cast<int64_t>(negative ? 0 - v : v);
    }
    Save();
}

int64_t KeyValueFile::GetUserID(char* dst, int32_t dstSize) const {
    auto it = mEntries.find("userID");
    if (it == mEntries.end()) return 0;
    // Text too long for dst is cut and still terminated; the returned value is complete either
    // way.
    if (dst && dstSize > 0)
        std::snprintf(dst, static_cast<size_t>(dstSize), "%lld", static_cast<long long>(it->second));
    return it->second;
}

void KeyValueFile_SetDirectoryFn(KeyValueDirectoryFn fn) {
    // Null puts the default folder lookup back. Entries already loaded stay in memory, and the
    // next Save writes them to the new folder.
    gDirectoryFn = fn ? fn : DefaultDirectory;
}

void PlayerData_SetUserID(const char* text) {
    LumenorRenderer::Instance()->PlayerStore().SetUserID(text);
}

int64_t PlayerData_GetUserID(char* dst, int32_t dstSize) {
    return LumenorRenderer::Instance()->PlayerStore().GetUserID(dst, dstSize);
}

int64_t PlayerData_GetValue(const char* key) {
    return LumenorRenderer::Instance()->PlayerStore().GetValue(key);
}

void PlayerData_SetValue(const char* key, int64_t value) {
    KeyValueFile& store = LumenorRenderer::Instance()->PlayerStore();
    // A null key stands for the empty name. The whole file is rewritten on each call, so many
    // changes are cheaper made through the store with one Save.
    store[key ? key : ""] = value;
    store.Save();
}
