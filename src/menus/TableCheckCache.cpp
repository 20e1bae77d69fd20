/*
 * Keeps the answers of whole table loads and the SHA-256 digests of files in one object for the
 * process, with a tab-separated text file as its copy on disk. Lookups and stores reach it through
 * Current, which reads the file at first use and again when its path changes or a reread is asked
 * for. Keeping an answer rewrites the whole file, and digests learnt since the last write go out
 * with it. Each map has a deque of its keys beside it, and the two must change together, since the
 * deque decides both what is dropped and the order of the lines.
 */
#include "menus/TableCheckCache.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "host/Registry.h"
#include "menus/TableCheck.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace table_check_cache {

// The file's first line must equal this exactly or Read takes nothing from it, so a change of the
// line layout needs a change of this text too.
constexpr const char* kHeader = "silverdrome table checks 1";
// Enough for every table of a few data folders: the oldest go first.
constexpr size_t kMaxAnswers = 1024, kMaxDigests = 1024;

struct Answer {
    bool offered = false;
    std::string reason;
};

// The digest holds only while the file's present stamp equals the one stored with it.
struct Digest {
    std::string stamp, digest;
};

struct Cache {
    std::string path; // the file these came from
    bool read = false;
    bool unwritable = false; // said once
    std::map<std::string, Answer> answers;
    // Keys in the order they were first stored, the oldest in front; storing a key again does not
    // move it.
    std::deque<std::string> answerOrder;
    std::map<std::string, Digest> digests; // by the file's native path
    std::deque<std::string> digestOrder;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Two digits a byte, high half first: 0xa7 gives "a7", and the 32 bytes of a SHA-256 give the 64
// digits that Read insists on.
std::string Hex(const unsigned char* bytes, unsigned length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// A field of a line: no tab and no line end inside.
std::string Field(const std::string& text) {
    // Separators turn into spaces and are not restored on reading, so a path with a tab in it
    // comes back as another key and its file is digested again.
    std::string out = text;
    for (char& ch : out)
        if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
    return out;
}

template <class Map>
void Remember(Map& map, std::deque<std::string>& order, size_t max, const std::string& key,
              typename Map::mapped_type value) {
    if (map.find(key) == map.end()) order.push_back(key);
    map[key] = std::move(value);
    // Dropped by age of first storing, not by use: with a max of 1024, the 1025th new key pushes
    // out the first.
    while (order.size() > max) {
        map.erase(order.front());
        order.pop_front();
    }
}

// The file's lines into the cache; a file that does not read as ours leaves it empty.
void Read(Cache& cache) {
    cache.answers.clear();
    cache.answerOrder.clear();
    cache.digests.clear();
    cache.digestOrder.clear();
    // Set before the file is opened, so that a missing or refused file is not tried again at every
    // call.
    cache.read = true;
    if (cache.path.empty()) return;
    std::ifstream in(cache.path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) return;
    // Lines gather in a copy that replaces the cache only after the last one has read well; a
    // return from inside the loop leaves the cache empty, not half filled.
    Cache kept = cache;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // getline gives no field after a trailing tab, so an offered answer, written with an empty
        // reason, comes back as three fields: "A", the key and "1". That is why an answer may have
        // three or four.
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() == 4 && fields[0] == "D" && fields[3].size() == 64) {
            Remember(kept.digests, kept.digestOrder, kMaxDigests, fields[1], Digest{fields[2], fields[3]});
        } else if ((fields.size() == 3 || fields.size() == 4) && fields[0] == "A" && fields[1].size() == 64 &&
                   (fields[2] == "0" || fields[2] == "1")) {
            Remember(kept.answers, kept.answerOrder, kMaxAnswers, fields[1],
                     Answer{fields[2] == "1", fields.size() == 4 ? fields[3] : std::string()});
        } else {
            return; // not ours, or cut short: made again from what is checked now
        }
    }
    cache = std::move(kept);
}

// The path is asked for at every call, so a changed cache folder switches files. Reading again
// discards digests that no Write has put in the file yet.
Cache& Current() {
    Cache& cache = TheCache();
    const std::string path = TableCheckCache_Path();
    if (!cache.read || path != cache.path) {
        cache.path = path;
        Read(cache);
    }
    return cache;
}

// The whole file written again: beside it first, then renamed over it.
void Write(Cache& cache) {
    if (cache.path.empty()) return;
    std::string text = std::string(kHeader) + "\n";
    // Written oldest first, so that Read stores them in the same order and the dropping by age
    // goes on across runs.
    for (const std::string& key : cache.digestOrder) {
        const Digest& d = cache.digests[key];
        text += "D\t" + Field(key) + "\t" + Field(d.stamp) + "\t" + d.digest + "\n";
    }
    for (const std::string& key : cache.answerOrder) {
        const Answer& a = cache.answers[key];
        text += "A\t" + key + "\t" + (a.offered ? "1" : "0") + "\t" + Field(a.reason) + "\n";
    }
    const size_t slash = cache.path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : cache.path.substr(0, slash);
    std::string made;
    bool ok = true;
    // Makes each missing folder from the top down: "/a/b" gives "/a" at 2 and "/a/b" at 4.
    // Starting at 1 passes over the leading slash, which would give an empty name.
    for (size_t at = 1; ok && at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        made = folder.substr(0, at);
        ok = mkdir(made.c_str(), 0755) == 0 || errno == EEXIST;
    }
    // In the same folder, because rename cannot move a file between file systems; the process id
    // keeps two running programs off each other's temporary file.
    const std::string temp = cache.path + ".tmp-" + std::to_string(getpid());
    int error = 0;
    if (ok) {
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok = fd >= 0;
        size_t done = 0;
        // write may take fewer bytes than it was given, so the loop goes on from where it stopped.
        while (ok && done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0)
                ok = false;
            else
                done += size_t(n);
        }
        // Taken before close and unlink, which may set errno themselves.
        if (!ok) error = errno;
        if (fd >= 0 && close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && rename(temp.c_str(), cache.path.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) unlink(temp.c_str());
    } else {
        error = errno;
    }
    if (!ok && !cache.unwritable) {
        cache.unwritable = true;
        DebugLog(
            "The table check's cache %s cannot be written (%s): the tables' packages are checked again at "
            "every start",
            cache.path.c_str(), std::strerror(error));
    }
}

} // namespace table_check_cache

std::string TableCheckCache_Path() {
    char folder[1024];
    if (!Host_UserCacheFolder(folder, int(sizeof folder))) return std::string();
    return std::string(folder) + "/table-checks.txt";
}

std::string TableCheckCache_TextDigest(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr)) return std::string();
    return table_check_cache::Hex(digest, length);
}

std::string TableCheckCache_FileDigest(const char* path) {
    using namespace table_check_cache;
    char mapped[1024];
    if (!path || !FileIO_MapPath(path, mapped, sizeof mapped)) return std::string();
    // Taken before the bytes are read: if the file is replaced meanwhile, the digest is stored
    // under the old stamp and the next call reads the file again.
    const std::string stamp = TableCheck_FileStamp(path);
    if (stamp.empty()) return std::string();
    Cache& cache = Current();
    const auto known = cache.digests.find(mapped);
    if (known != cache.digests.end() && known->second.stamp == stamp) return known->second.digest;
    FILE* f = std::fopen(mapped, "rb");
    if (!f) return std::string();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    std::vector<unsigned char> piece(1 << 20);
    size_t n;
    while (ok && (n = std::fread(piece.data(), 1, piece.size(), f)) > 0)
        ok = EVP_DigestUpdate(context, piece.data(), n);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    ok = ok && !std::ferror(f);
    std::fclose(f);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    ok = ok && EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (!ok) return std::string();
    const std::string hex = Hex(digest, length);
    Remember(cache.digests, cache.digestOrder, kMaxDigests, mapped, Digest{stamp, hex});
    // Written with the next answer: a digest alone changes no answer.
    return hex;
}

bool TableCheckCache_Find(const std::string& key, bool* offered, std::string* reason) {
    using namespace table_check_cache;
    Cache& cache = Current();
    const auto it = cache.answers.find(key);
    if (it == cache.answers.end()) return false;
    if (offered) *offered = it->second.offered;
    if (reason) *reason = it->second.reason;
    return true;
}

// The key must be 64 characters long without tabs, as TableCheckCache_TextDigest makes it: it is
// written as it stands, and one answer line with a key of another length makes Read refuse the
// whole file.
void TableCheckCache_Keep(const std::string& key, bool offered, const std::string& reason) {
    using namespace table_check_cache;
    Cache& cache = Current();
    Remember(cache.answers, cache.answerOrder, kMaxAnswers, key,
             Answer{offered, offered ? std::string() : reason});
    Write(cache);
}

void TableCheckCache_Reread() {
    table_check_cache::TheCache().read = false;
}

void TableCheckCache_Clear() {
    using namespace table_check_cache;
    Cache& cache = TheCache();
    // Also resets the unwritable flag, so a later failed write is logged again.
    cache = Cache{};
    const std::string path = TableCheckCache_Path();
    if (!path.empty()) unlink(path.c_str());
    // With the path and the read flag set, Current takes the empty cache as up to date.
    cache.path = path;
    cache.read = true;
}
