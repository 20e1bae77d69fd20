#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IMemoryInterface;

// The remote SQL client: the online services send the text of each statement through
// WebPostRequest to the endpoint of one of six named databases of the web service, which answers
// with the result set as one text: the column count, ",", the row count, ",", then every field
// in row-major order as a double quote, the value, a double quote and a comma; in a value a
// backslash, a double quote, a new line and a carriage return are written \\, \", \n and \r (so
// no value can end its field early). A reply that begins with "error" reports a failed statement.
//
// All state is one global instance: a caller holds Online_ServiceMutex (WebClient.h) over its
// whole sequence (connect, free, query, parse, field reads, free).

constexpr int kSqlDatabaseCount = 6;
extern const char* const kSqlDatabaseNames[kSqlDatabaseCount];
extern const char* const kSqlDatabasePaths[kSqlDatabaseCount];

extern int32_t mySQLCurrentDb; // -1 while none is selected
extern int32_t mySQLColumnCount;
extern int32_t mySQLRowCount;

// The heap the field grid and string pool come from (the leaderboard interface's); without one
// a result has no grid and every field read answers 0 or null.
void RemoteSql_SetHeap(IMemoryInterface* heap);
IMemoryInterface* RemoteSql_Heap();

// Selects the database for the caller: the current request (OnlineRequests.h), or outside one the
// calling thread. Every query sequence selects its own database first.
int mySQLConnect(const char* databaseName);
// 1 when the statement was sent and its reply verified; 0 without a database selected by the
// same caller (a log line, and the request is told it was not sent: kOnlineNotSent), for a null
// statement, a failed request, an "error" reply or a reply that failed its check.
int mySQLQuery(const char* statement);
// Parses the reply into the counts and the grid. Counts that the reply's length cannot hold, or
// fields that break the grammar, give an empty result. Returns 1.
int mySQLParseResult();
int64_t mySQLGetFieldInt64(int row, int column);
// A number of a server row that the program computes with: 1 with the field's value in out when
// it lies in [low, high]; 0 with a log line naming what it is ("what") when it lies outside, out
// untouched. A field that is missing reads as 0, as mySQLGetFieldInt64 gives it.
int mySQLGetFieldInRange(int row, int column, int64_t low, int64_t high, const char* what, int64_t* out);
// A zero-terminated copy in the next of 16 pool slots (valid for the next 15 calls), cut to 311
// characters; null when out of range.
const char* mySQLGetFieldString(int row, int column);
int mySQLFreeResult();
int mySQLDisconnect();
int64_t mySQLParseInt64(const char* text);
int mySQLFindInReply(const char* text, int start);
void mySQLCopyReplyBytes(char* destination, int offset, int length);

// A text value for a statement: the characters that end or bend a quoted SQL text (quotes, the
// backslash, NUL, line ends and Ctrl-Z) are escaped with a backslash. The result goes between
// single quotes.
std::string SqlEscape(const char* text);
// Formats a statement from a fixed pattern and typed values (texts escaped by the caller) into
// out; 0 (and nothing sent) when it would not fit.
int SqlFormat(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same into a text of at most 1,023 characters; empty (never sent) when it would not fit.
template <typename... Args> std::string SqlStatement(const char* format, Args... args) {
    char buffer[1024];
    return SqlFormat(buffer, sizeof buffer, format, args...) ? std::string(buffer) : std::string();
}
