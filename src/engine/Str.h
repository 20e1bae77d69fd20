#pragma once

// The engine's byte-string helpers: plain string operations, the engine's own printf engine with
// its thousands-separator number formatters, and the cursor-based tokenizer of the text files.
// Strings are zero-terminated Latin-1 byte strings.

#include <cstdarg>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// Formatter
// ---------------------------------------------------------------------------------------------

// One parsed conversion of the formatter.
struct ConversionSpec {
    enum Kind : int32_t { kNone = 0, kChar = 1, kSigned = 2, kFloat = 3, kString = 4, kHex = 5 };
    int32_t kind = kNone;
    int32_t alternate = 0;   // '#'
    char sign = 0;           // 0, '+' or ' '
    int32_t zeroPad = 0;     // '0'
    int32_t leftJustify = 0; // '-'
    int32_t width = 0;
    int32_t precision = 6;
    int32_t precisionGiven = 0;
    int32_t trim = 0;    // g and G
    int32_t fixed = 0;   // f
    char* out = nullptr; // output cursor
    int32_t room = 0;    // characters that may still be written (the terminating zero excluded)
};

// Writes at most size - 1 characters and always a terminating zero (for size >= 1); longer
// output is cut. Returns the number of characters written. Conversions: c d i f g G s x, with the
// flags # + blank - 0, width and precision; no length modifiers.
int StrPrintfV(char* buffer, int size, const char* format, va_list args);
int StrPrintf(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats one piece of at most 1023 characters and appends it to text (the writers of text files).
void StrAppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Decimal digits with "," between groups of three; at most maxChars characters, then a zero.
int StrFormatThousands(char* buffer, int maxChars, uint64_t value);
// The value rounded to one decimal: integer part with separators, ".", the decimal digit.
// Returns the number of characters of the integer part.
int StrFormatThousandsFloat(char* buffer, int maxChars, float value);

// ---------------------------------------------------------------------------------------------
// String helpers
// ---------------------------------------------------------------------------------------------

// 1 for a byte value the engine's text output can show, else 0.
extern const uint8_t PrintableCharTable[256];

int StrLength(const char* s);
void StrAppend(const char* source, char* destination);
bool StrEqual(const char* a, const char* b);
bool StrEqualNoCase(const char* a, const char* b);
bool StrStartsWithNoCase(const char* text, const char* prefix);
int StrCompare(const char* a, const char* b);       // 1, 0 or -1
int StrCompareNoCase(const char* a, const char* b); // 1, 0 or -1
// In place; a byte 223 becomes "SS", so the buffer must hold one more byte per such letter.
void StrToUpper(char* s);
// Copies at most destinationSize - 1 characters of the extension and a zero.
bool StrGetExtension(const char* path, char* destination, int destinationSize);
// The destination holds at most 1,280 characters and the zero.
void StrUtf8ToLatin1(const char* source, char* destination);

// UTF-8, the text of names and of what a player types.
// The character that starts at text (a well-formed sequence of 2 to 4 bytes, or a single byte
// taken as it is); its length in *length (0 at the end of the text).
uint32_t StrUtf8Next(const char* text, int* length);
// Writes the character as UTF-8 (1 to 4 bytes, no zero); answers the length, 0 for a value that
// is no character (a surrogate or past U+10FFFF).
int StrUtf8Encode(uint32_t character, char out[4]);
// The start of the last character of the first n bytes of text (n when n is 0).
size_t StrUtf8LastStart(const char* text, size_t n);
// Copies at most size - 1 bytes and a zero, never cutting a character in two.
void StrCopyUtf8(char* destination, size_t size, const char* source);
void StrToHex(const char* source, char* destination);
void BufToHex(const void* source, char* destination, int n, int destinationSize);
void StrBitReverse(char* s);
void StrXorKey(const char* source, char* destination, const char* key);
int BufXorKey(const void* source, void* destination, const char* key, int n);

// Integer in [0, n) from the engine's 15-bit generator.
int RandomBelow(int n);

// ---------------------------------------------------------------------------------------------
// Tokenizer. Every reader takes the cursor by address, advances it past what it consumed and
// leaves it unchanged when it fails, unless said otherwise. Blanks are space, TAB, CR and LF.
// Readers that copy into a buffer take its size and store at most bufSize - 1 characters and a
// zero; a longer run is still consumed whole.
// ---------------------------------------------------------------------------------------------

constexpr int kParseFloatListMax = 32;

bool ParseIsBlank(char c);
bool ParseSkipBlanks(const char** cursor);
bool ParseSkipLine(const char** cursor);
bool ParseAtEnd(const char** cursor);
bool ParseSkipBlanksAndComments(const char** cursor);
bool ParseMatch(const char** cursor, const char* word);
bool ParsePeek(const char** cursor, const char* word);
bool ParseIsWaypointLine(const char** cursor);
bool ParseSkipToken(const char** cursor);
bool ParseReadIdentifier(const char** cursor, char* buffer, int bufSize);
bool ParseReadName(const char** cursor, char* buffer, int bufSize);
bool ParseReadSignedName(const char** cursor, char* buffer, int bufSize);
bool ParseReadToken(const char** cursor, char* buffer, int bufSize);
bool ParseReadLine(const char** cursor, char* buffer, int bufSize);
bool ParseReadQuoted(const char** cursor, char* buffer, int bufSize);
bool ParseReadSingleQuoted(const char** cursor, char* buffer, int bufSize);
bool ParseReadBraced(const char** cursor, char* buffer, int bufSize);
bool ParseReadInt(const char** cursor, int* out);
bool ParseReadInt64(const char** cursor, int64_t* out);
bool ParseReadFloat(const char** cursor, float* out);
bool ParseReadDecimal(const char** cursor, float* out);
// values: an array of kParseFloatListMax floats.
bool ParseReadFloatList(const char** cursor, float* values, int* count);
