/*
 * Turns statement text into HTTP posts and the posted reply into a grid of fields that callers
 * read by row and column. A database selection is tagged with the caller that made it, and a query
 * goes out only if that tag still matches. The parser unescapes the values into one string and
 * keeps offsets into it, and the field readers copy from there. Selection, counts, grid and reply
 * are shared globals, so the order is connect, query, parse, read, free, and freeing also drops
 * the reply.
 */
#include "online/RemoteSql.h"

#include "engine/Log.h"
#include "online/AsyncTask.h"
#include "online/OnlineRequests.h"
#include "online/WebClient.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// The position of a name here is also the index of its endpoint in kSqlDatabasePaths, so both
// arrays must keep the same order: "LMCloud" is 5 and posts to "/cloud/cmd_ss.php".
const char* const kSqlDatabaseNames[kSqlDatabaseCount] = {
    "leaderboards", "TournamentsDebug", "Tournaments_PSN", "Tournaments", "ZideTest", "LMCloud"};
const char* const kSqlDatabasePaths[kSqlDatabaseCount] = {"/verify/post_lb_ss.php", "/verify/post_td_s.php",
                                                          "/verify/post_tp_s.php",  "/verify/post_tpc_ss.php",
                                                          "/verify/post_zide.php",  "/cloud/cmd_ss.php"};

int32_t mySQLCurrentDb = -1;
int32_t mySQLColumnCount = 0;
int32_t mySQLRowCount = 0;

namespace remote_sql {

// The place of one unescaped value in gValues; length leaves out the NUL stored after it.
struct Field {
    uint32_t offset;
    int32_t length;
};

constexpr int kPoolSize = 97344;
constexpr int kSlotSize = 312;
// Slots are handed out below this offset only: 4992 / 312 gives 16, the last one starting at 4680.
constexpr int kPoolWrap = 4992;

IMemoryInterface* gHeap = nullptr;

// Who selected the database in use: the serial number of the request that selected it, or outside
// a request the mark of the thread. A statement is sent only on a selection of its own caller's:
// a selection left by another request (ended, abandoned or still running) is never used.
uint64_t gSelectedBy = 0;
std::atomic<uint64_t> gNextThreadMark{1};

// The thread's mark is drawn once, on its first call outside a request, and stays the same
// afterwards. Its top bit keeps it apart from request serials below 2^63 and from the 0 that means
// nothing is selected.
uint64_t Caller() {
    if (const uint64_t serial = OnlineRequest_Serial()) return serial;
    thread_local const uint64_t mark = (uint64_t(1) << 63) | gNextThreadMark.fetch_add(1);
    return mark;
}
Field* gGrid = nullptr;
char* gPool = nullptr;
int gPoolOffset = 0;
// The values of the parsed result, unescaped, each followed by a NUL; the grid points into it.
std::string gValues;

bool InRange(int row, int column) {
    return gGrid && row >= 0 && row < mySQLRowCount && column >= 0 && column < mySQLColumnCount;
}

// Leaves the counts and gPoolOffset alone, so callers reset those themselves. It must run while
// gHeap is still the heap that supplied the blocks.
void ReleaseResult() {
    if (gHeap) {
        gHeap->Release(gGrid);
        gHeap->Release(gPool);
    }
    gGrid = nullptr;
    gPool = nullptr;
    gValues.clear();
}

// A value of the result, cut to size - 1 characters, zero-terminated.
void CopyValue(char* destination, const Field& f, int size) {
    // One byte is kept for the terminator, so size must be at least 1: a value of 400 characters
    // in a 312-byte slot is cut to 311.
    const size_t n = std::min(size_t(f.length < 0 ? 0 : f.length), size_t(size - 1));
    if (size_t(f.offset) + n > gValues.size()) {
        destination[0] = '\0';
        return;
    }
    std::memcpy(destination, gValues.data() + f.offset, n);
    destination[n] = '\0';
}

} // namespace remote_sql

void RemoteSql_SetHeap(IMemoryInterface* heap) {
    OnlineLock lock(Online_ServiceMutex());
    if (remote_sql::gHeap != heap) {
        // The old blocks go back to the heap they came from, so this has to happen before gHeap is
        // replaced. Setting the same heap again keeps the current result.
        remote_sql::ReleaseResult();
        mySQLColumnCount = mySQLRowCount = 0;
    }
    remote_sql::gHeap = heap;
}

IMemoryInterface* RemoteSql_Heap() {
    return remote_sql::gHeap;
}

int mySQLConnect(const char* databaseName) {
    // The old selection is cleared before the lookup, so a null or unknown name leaves nothing
    // selected rather than the previous database.
    mySQLCurrentDb = -1;
    remote_sql::gSelectedBy = 0;
    if (!databaseName) return 0;
    for (int i = 0; i < kSqlDatabaseCount; ++i)
        if (std::strcmp(databaseName, kSqlDatabaseNames[i]) == 0) {
            mySQLCurrentDb = i;
            remote_sql::gSelectedBy = remote_sql::Caller();
            return 1;
        }
    return 0;
}

int mySQLQuery(const char* statement) {
    // A statement without a database of its own caller's is refused here (the request is told it
    // was not sent): it is never sent elsewhere, and its failure is never taken for an answer.
    if (mySQLCurrentDb < 0 || mySQLCurrentDb >= kSqlDatabaseCount) {
        DebugPrintf("dbIndex:%i, used as array index! Ending SQLQuery...", mySQLCurrentDb);
        OnlineRequest_NoteFailure(kOnlineNotSent);
        return 0;
    }
    // The range check above comes first because the index is used for the name in this log line.
    // It also catches callers that set mySQLCurrentDb to -1 directly, which leaves gSelectedBy
    // unchanged.
    if (remote_sql::gSelectedBy != remote_sql::Caller()) {
        DebugLog("mySQLQuery: the database %s was selected by another request; the statement is not sent",
                 kSqlDatabaseNames[mySQLCurrentDb]);
        OnlineRequest_NoteFailure(kOnlineNotSent);
        return 0;
    }
    if (!statement) {
        DebugPrintf("query is null! Ending SQLQuery...");
        OnlineRequest_NoteFailure(kOnlineNotSent);
        return 0;
    }
    if (!WebPostRequest(OnlineConfig_Url(kSqlDatabasePaths[mySQLCurrentDb]).c_str(), statement)) return 0;
    // A post that went through is not enough: the reply must also have reached the verified state,
    // the same state mySQLParseResult demands.
    return gWebReply.state == kWebReplyVerified ? 1 : 0;
}

// Each failure path also returns 1, so callers learn of a dropped result from the counts. These
// are zeroed first and set only after the last field has been read.
int mySQLParseResult() {
    remote_sql::ReleaseResult();
    mySQLColumnCount = mySQLRowCount = 0;
    remote_sql::gPoolOffset = 0;
    if (gWebReply.state != kWebReplyVerified) return 1;
    const int c1 = mySQLFindInReply(",", 0);
    const int c2 = c1 >= 0 ? mySQLFindInReply(",", c1 + 1) : -1;
    // A first comma at position 0 means the column count is missing, so it is refused along with a
    // reply that lacks either comma.
    if (c1 <= 0 || c2 < 0) return 1;
    const int64_t columns = mySQLParseInt64(std::string(gWebReply.text, 0, size_t(c1)).c_str());
    // The piece cut out ends with the second comma, where the number parser stops. For "12,3," c1
    // is 2 and c2 is 4, which gives "3," and so 3.
    const int64_t rows =
        mySQLParseInt64(std::string(gWebReply.text, size_t(c1) + 1, size_t(c2 - c1)).c_str());
    // Every field takes at least four characters of the reply ("" and a comma, and the next
    // quote or the end): counts the reply cannot hold are refused before anything is sized.
    const int64_t room = int64_t(gWebReply.length) / 3 + 1;
    // (An empty result may name any number of columns.)
    if (columns < 0 || rows < 0 || (rows > 0 && (columns > room || rows > room || columns * rows > room))) {
        char counts[64];
        std::snprintf(counts, sizeof counts, "%lld x %lld", (long long)columns, (long long)rows);
        DebugLog("mySQLParseResult: counts %s do not fit the reply; result dropped", counts);
        return 1;
    }
    const int64_t fields = columns * rows;
    if (remote_sql::gHeap) {
        remote_sql::gGrid = static_cast<remote_sql::Field*>(
            remote_sql::gHeap->Allocate(size_t(fields * sizeof(remote_sql::Field))));
        remote_sql::gPool = static_cast<char*>(remote_sql::gHeap->Allocate(remote_sql::kPoolSize));
    }
    // Reached without a heap or when either allocation fails; the release returns the block that
    // did succeed.
    if (!remote_sql::gGrid || !remote_sql::gPool) {
        remote_sql::ReleaseResult();
        return 1;
    }
    if (fields > 0) {
        // Each field is a double quote, the value with its backslash escapes (\\, \", \n, \r), a
        // double quote and a comma; the values are read back into a text of their own.
        const std::string& reply = gWebReply.text;
        const size_t end = std::min(reply.size(), size_t(gWebReply.length));
        size_t at = size_t(c2) + 1;
        if (at >= end || reply[at] != '"') {
            DebugLog("mySQLParseResult: the reply has counts but no fields; result dropped");
            remote_sql::ReleaseResult();
            return 1;
        }
        ++at;
        for (int64_t f = 0; f < fields; ++f) {
            // An offset is stored instead of a pointer because gValues can move in memory as later
            // fields are appended.
            const uint32_t offset = uint32_t(remote_sql::gValues.size());
            bool closed = false;
            for (; at < end; ++at) {
                char c = reply[at];
                if (c == '"') {
                    // An unescaped quote ends the value, and the field counts as closed only if a
                    // comma follows within the reply.
                    closed = at + 1 < end && reply[at + 1] == ',';
                    break;
                }
                // The character after a backslash is consumed here, so an escaped quote never
                // reaches the end test above. Apart from n and r it stands for itself.
                if (c == '\\' && at + 1 < end) {
                    c = reply[++at];
                    if (c == 'n')
                        c = '\n';
                    else if (c == 'r')
                        c = '\r';
                }
                remote_sql::gValues += c;
            }
            if (!closed) {
                DebugLog("mySQLParseResult: the reply ends inside field %d; result dropped", int(f));
                remote_sql::ReleaseResult();
                return 1;
            }
            // The reply 2,1,"a","bc", gives the entries {0, 1} and {2, 2}: the second value starts
            // at 2 because "a" and its NUL take the first two bytes.
            remote_sql::gGrid[f] = {offset, int32_t(remote_sql::gValues.size() - offset)};
            remote_sql::gValues += '\0';
            at += 2; // the closing quote and comma
            // The opening quote is required only when another field is due; text after the last
            // field is not examined.
            if (f + 1 < fields) {
                if (at >= end || reply[at] != '"') {
                    DebugLog("mySQLParseResult: field %d does not begin with a quote; result dropped",
                             int(f + 1));
                    remote_sql::ReleaseResult();
                    return 1;
                }
                ++at;
            }
        }
    }
    // Set last because InRange relies on the counts: once they are nonzero, each grid entry they
    // cover has been filled.
    mySQLColumnCount = int32_t(columns);
    mySQLRowCount = int32_t(rows);
    return 1;
}

// Returns 0 for a position outside the result and for text that does not start with a number, so a
// stored 0 cannot be told apart from either.
int64_t mySQLGetFieldInt64(int row, int column) {
    if (!remote_sql::InRange(row, column)) return 0;
    // Row-major order: with 6 columns, row 2 and column 1 is entry 13.
    const remote_sql::Field& f = remote_sql::gGrid[row * mySQLColumnCount + column];
    char text[1024];
    remote_sql::CopyValue(text, f, int(sizeof text));
    return mySQLParseInt64(text);
}

int mySQLGetFieldInRange(int row, int column, int64_t low, int64_t high, const char* what, int64_t* out) {
    const int64_t value = mySQLGetFieldInt64(row, column);
    // Both limits are accepted values. Callers that pass the int32_t limits can then narrow the
    // result without changing it.
    if (value < low || value > high) {
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%lld, outside %lld to %lld", (long long)value, (long long)low,
                      (long long)high);
        DebugLog("A row of the service is refused: %s is %s", what ? what : "a number", numbers);
        return 0;
    }
    // With a null out the call is a pure range check.
    if (out) *out = value;
    return 1;
}

// The pointer leads into gPool, so it ends with the result as well as with slot reuse; text needed
// after mySQLFreeResult must be copied first, as ReadTab does.
const char* mySQLGetFieldString(int row, int column) {
    if (!remote_sql::InRange(row, column) || !remote_sql::gPool) return nullptr;
    const remote_sql::Field& f = remote_sql::gGrid[row * mySQLColumnCount + column];
    char* slot = remote_sql::gPool + remote_sql::gPoolOffset;
    remote_sql::CopyValue(slot, f, remote_sql::kSlotSize);
    remote_sql::gPoolOffset += remote_sql::kSlotSize;
    if (remote_sql::gPoolOffset >= remote_sql::kPoolWrap) remote_sql::gPoolOffset = 0;
    return slot;
}

// Releases the reply too, so calling it between mySQLQuery and mySQLParseResult loses the answer.
// The selected database is kept, which lets callers free before or after connecting.
int mySQLFreeResult() {
    mySQLColumnCount = mySQLRowCount = 0;
    remote_sql::ReleaseResult();
    remote_sql::gPoolOffset = 0;
    WebReply_Release(gWebReply);
    return 1;
}

// Drops the selection and the reply but not the parsed result: the fields stay readable until the
// next parse, free or change of heap.
int mySQLDisconnect() {
    mySQLCurrentDb = -1;
    remote_sql::gSelectedBy = 0;
    WebReply_Release(gWebReply);
    return 1;
}

// Skips no leading spaces and stops at the first character that is not a digit; text without
// digits gives 0.
int64_t mySQLParseInt64(const char* text) {
    if (!text) return 0;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    if (*text == '+') {
        negative = false;
        ++text;
    }
    // Accumulating unsigned makes overlong input wrap instead of overflowing a signed type. It
    // also lets "-9223372036854775808" come out exactly, since 2^63 negated modulo 2^64 is the
    // same bit pattern.
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + uint64_t(*text - '0');
    return int64_t(negative ? 0 - value : value);
}

int mySQLFindInReply(const char* text, int start) {
    // A start equal to the length gives -1, so the parser can search from just past a comma that
    // ends the reply.
    if (!text || start < 0 || start >= gWebReply.length) return -1;
    const size_t at = gWebReply.text.find(text, size_t(start));
    return at == std::string::npos || at >= size_t(gWebReply.length) ? -1 : int(at);
}

// The destination needs length + 1 bytes, because the terminator comes on top of the bytes copied.
// A bad offset or length yields an empty string.
void mySQLCopyReplyBytes(char* destination, int offset, int length) {
    if (!destination) return;
    if (length < 1 || offset < 0 || size_t(offset) >= gWebReply.text.size()) {
        destination[0] = '\0';
        return;
    }
    const size_t n = std::min(size_t(length), gWebReply.text.size() - size_t(offset));
    std::memcpy(destination, gWebReply.text.data() + offset, n);
    destination[n] = '\0';
}

// Works byte by byte, so UTF-8 sequences pass through unchanged; it's becomes it\'s, and null
// gives an empty text.
std::string SqlEscape(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '\'':
            out += "\\'";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1a':
            out += "\\Z";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

int SqlFormat(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs without its terminator, so n equal to size
    // is already too long: 1024 bytes of buffer hold at most 1023 characters.
    if (n < 0 || size_t(n) >= size) {
        DebugLog("SqlFormat: a statement of %d bytes does not fit %d; not sent", n, int(size));
        // The cut text is wiped so that a caller who ignores the 0 does not hold half a statement;
        // with size 0 there is no byte to write.
        if (size) out[0] = '\0';
        return 0;
    }
    return 1;
}
