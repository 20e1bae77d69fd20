/*
 * Formats, compares, converts and scans zero-terminated text. The formatter reads a format string
 * into one ConversionSpec at a time, turns the argument into digits or text, and sends sign,
 * zeros, body and padding through EmitField, which counts down the room left. The parse functions
 * share one convention: they take a pointer to the caller's cursor, and the ParseRead functions
 * move it only when they succeed, so that a failed read can be followed by another try at the same
 * place.
 */
#include "engine/Str.h"

#include "engine/Random.h"

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Formatter
// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kMaxIntDigits = 15;
constexpr int kMaxFloatPrecision = 30;
constexpr int kMaxWidth = 1 << 20;

void EmitChar(ConversionSpec& spec, char c) {
    // room does not count the closing zero, so StrPrintfV can write that zero wherever the output
    // stops.
    if (spec.room > 0) {
        *spec.out++ = c;
        --spec.room;
    }
}

void EmitRepeat(ConversionSpec& spec, char c, int count) {
    // The room test also ends the loop early when a huge width meets a full buffer.
    for (int i = 0; i < count && spec.room > 0; ++i) EmitChar(spec, c);
}

void EmitText(ConversionSpec& spec, const char* text, int len) {
    for (int i = 0; i < len && spec.room > 0; ++i) EmitChar(spec, text[i]);
}

// Writes sign, zeros and body as one field, padded with blanks to the width.
void EmitField(ConversionSpec& spec, char sign, int zeros, const char* body, int bodyLen, bool leftJustify) {
    int total = (sign ? 1 : 0) + zeros + bodyLen;
    // Width 8 with "-" and "42" gives a total of 3 and 5 blanks.
    int pad = spec.width > total ? spec.width - total : 0;
    if (!leftJustify) EmitRepeat(spec, ' ', pad);
    if (sign) EmitChar(spec, sign);
    EmitRepeat(spec, '0', zeros);
    EmitText(spec, body, bodyLen);
    if (leftJustify) EmitRepeat(spec, ' ', pad);
}

// Decimal digits of v (at most 15, the least significant kept) into out; returns their count.
int UnsignedDigits(uint64_t v, char* out) {
    char tmp[24];
    int n = 0;
    // Digits come out lowest first and are turned round below; the loop body runs once even for 0,
    // which gives "0".
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < kMaxIntDigits);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

void FormatSigned(ConversionSpec& spec, int32_t value) {
    char digits[24];
    char sign = 0;
    uint64_t magnitude;
    if (value < 0) {
        sign = '-';
        // Widened before the sign change, because -2147483648 has no positive counterpart in 32
        // bits.
        magnitude = static_cast<uint64_t>(-static_cast<int64_t>(value));
    } else {
        magnitude = static_cast<uint64_t>(value);
        // A "+" or " " flag is not shown for 0.
        if (value != 0) sign = spec.sign;
    }
    int n = UnsignedDigits(magnitude, digits);
    int zeros = 0;
    if (spec.precisionGiven) {
        int p = spec.precision > kMaxIntDigits ? kMaxIntDigits : spec.precision;
        if (p > n) zeros = p - n;
    }
    if (spec.zeroPad) {
        // The zeros go between sign and digits: "%05d" of -42 uses 3 places, adds 2 zeros and
        // gives "-0042".
        int used = (sign ? 1 : 0) + zeros + n;
        if (spec.width > used) zeros += spec.width - used;
    }
    EmitField(spec, sign, zeros, digits, n, spec.leftJustify != 0);
}

void FormatFloat(ConversionSpec& spec, double argument) {
    // The argument is narrowed to float, and digits are cut, not rounded: "%.1f" of 0.75 gives
    // "0.7". NaN prints as 0.
    float value = static_cast<float>(argument);
    // 15 integer digits, a point and 30 decimals need 46 characters at most.
    char text[64];
    int len = 0;
    char sign = 0;
    if (std::isnan(value)) value = 0.0f;
    if (value < 0.0f) {
        sign = '-';
        value = -value;
    } else {
        sign = spec.sign;
    }
    int precision = spec.precision > kMaxFloatPrecision ? kMaxFloatPrecision : spec.precision;

    // Integer part, truncated; at most 15 digits.
    float whole = std::trunc(value);
    float fraction = value - whole;
    uint64_t integer;
    // Larger values, infinity among them, print as fifteen nines with a zero fraction; this also
    // keeps the conversion to uint64_t in range.
    if (whole >= 999999999999999.0f) {
        integer = 999999999999999ull;
        fraction = 0.0f;
    } else {
        integer = static_cast<uint64_t>(whole);
    }
    if (std::isinf(value)) fraction = 0.0f;
    int intDigits = UnsignedDigits(integer, text);
    len = intDigits;

    if (spec.trim) {
        // For %g the precision counts the integer digits too, and decimals end once the fraction
        // is used up: "%.4g" of 12.5 has 2 digits left after "12" but writes just "12.5".
        precision -= intDigits;
        bool point = (fraction != 0.0f && precision >= 1) || spec.alternate;
        if (point) text[len++] = '.';
        for (int i = 0; i < precision && fraction != 0.0f; ++i) {
            fraction *= 10.0f;
            float digit = std::trunc(fraction);
            fraction -= digit;
            text[len++] = static_cast<char>('0' + static_cast<int>(digit));
        }
    } else {
        if (precision >= 1 || spec.alternate) text[len++] = '.';
        // Here the decimals are filled up with zeros: "%.3f" of 0.5 gives "0.500".
        for (int i = 0; i < precision; ++i) {
            fraction *= 10.0f;
            float digit = std::trunc(fraction);
            fraction -= digit;
            text[len++] = static_cast<char>('0' + static_cast<int>(digit));
        }
    }
    EmitField(spec, sign, 0, text, len, spec.leftJustify != 0);
}

void FormatHex(ConversionSpec& spec, uint32_t value) {
    char digits[8];
    char tmp[8];
    int n = 0;
    do {
        tmp[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    for (int i = 0; i < n; ++i) digits[i] = tmp[n - 1 - i];
    // Sign and left justification do not apply to hex; "%04x" of 31 gives "001f".
    int zeros = (spec.zeroPad && spec.width > n) ? spec.width - n : 0;
    EmitField(spec, 0, zeros, digits, n, false);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Returns the number of characters written, which unlike C's vsnprintf is never more than the
// buffer took. The loop ends as soon as the room is gone, so later conversions do not read their
// arguments.
int StrPrintfV(char* buffer, int size, const char* format, va_list args) {
    if (buffer == nullptr || size < 1) return 0;
    ConversionSpec spec;
    spec.out = buffer;
    spec.room = size - 1;
    if (format != nullptr) {
        const char* f = format;
        while (*f != 0 && spec.room > 0) {
            if (*f != '%') {
                EmitChar(spec, *f++);
                continue;
            }
            ++f;
            if (*f == 0) break;
            if (*f == '%') {
                EmitChar(spec, '%');
                ++f;
                continue;
            }
            // A blank directly after "%" drops both characters, so "100% sure" comes out as
            // "100sure"; as a flag a blank works only behind another flag.
            if (*f == ' ') {
                ++f;
                continue;
            }
            {
                // Each conversion starts from default flags, width and precision; only the output
                // position and the room carry over.
                ConversionSpec fresh;
                fresh.out = spec.out;
                fresh.room = spec.room;
                spec = fresh;
            }
            for (;; ++f) {
                if (*f == '#')
                    spec.alternate = 1;
                else if (*f == '+' || *f == ' ')
                    spec.sign = *f;
                else if (*f == '-')
                    spec.leftJustify = 1;
                else
                    break;
            }
            if (*f == '0') {
                spec.zeroPad = 1;
                ++f;
            }
            while (IsDigit(*f)) {
                // The limit is tested before the digit is added, so the value stays below
                // 10,485,760 and cannot overflow an int.
                if (spec.width < kMaxWidth) spec.width = spec.width * 10 + (*f - '0');
                ++f;
            }
            if (*f == '.') {
                ++f;
                // A "." without digits leaves the default precision in place, where C would take
                // 0.
                if (IsDigit(*f)) {
                    spec.precision = 0;
                    spec.precisionGiven = 1;
                    while (IsDigit(*f)) {
                        if (spec.precision < kMaxWidth) spec.precision = spec.precision * 10 + (*f - '0');
                        ++f;
                    }
                }
            }
            char conversion = *f;
            if (conversion == 0) break;
            ++f;
            switch (conversion) {
            case 'c': {
                spec.kind = ConversionSpec::kChar;
                char c = static_cast<char>(va_arg(args, int));
                EmitField(spec, 0, 0, &c, 1, spec.leftJustify != 0);
                break;
            }
            case 'd':
            case 'i':
                spec.kind = ConversionSpec::kSigned;
                FormatSigned(spec, va_arg(args, int32_t));
                break;
            case 'f':
                spec.kind = ConversionSpec::kFloat;
                spec.fixed = 1;
                FormatFloat(spec, va_arg(args, double));
                break;
            case 'g':
            case 'G':
                spec.kind = ConversionSpec::kFloat;
                spec.trim = 1;
                FormatFloat(spec, va_arg(args, double));
                break;
            case 's': {
                spec.kind = ConversionSpec::kString;
                const char* s = va_arg(args, const char*);
                if (s == nullptr) s = "(NULL)";
                // The precision limits the text: "%.3s" of "engine" gives "eng".
                int len = 0;
                while (s[len] != 0 && (!spec.precisionGiven || len < spec.precision)) ++len;
                EmitField(spec, 0, 0, s, len, spec.leftJustify != 0);
                break;
            }
            case 'x':
                spec.kind = ConversionSpec::kHex;
                FormatHex(spec, va_arg(args, uint32_t));
                break;
            default:
                // Unknown conversions take no argument and write nothing.
                break;
            }
        }
    }
    *spec.out = 0;
    return static_cast<int>(spec.out - buffer);
}

int StrPrintf(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = StrPrintfV(buffer, size, format, args);
    va_end(args);
    return n;
}

void StrAppendFormat(std::string& text, const char* format, ...) {
    // One call adds at most 1,023 characters; longer output is cut.
    char piece[1024];
    va_list args;
    va_start(args, format);
    StrPrintfV(piece, sizeof piece, format, args);
    va_end(args);
    text += piece;
}

// The buffer needs maxChars + 1 bytes, as the zero comes after the counted characters. Digits are
// taken from the highest power down, so a small maxChars keeps the front of the number: 1234567
// gives "1,234,567", and with maxChars 4 "1,23".
int StrFormatThousands(char* buffer, int maxChars, uint64_t value) {
    if (buffer == nullptr || maxChars < 1) return 0;
    static const uint64_t kPowers[20] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull,
                                         10000000000000000000ull};
    int written = 0;
    bool started = false;
    for (int p = 19; p >= 0 && written < maxChars; --p) {
        uint64_t digit = value / kPowers[p];
        value %= kPowers[p];
        // Leading zeros are skipped except in the last place, so 0 prints as "0".
        if (digit == 0 && !started && p != 0) continue;
        started = true;
        buffer[written++] = static_cast<char>('0' + digit);
        if (p != 0 && p % 3 == 0 && written < maxChars) buffer[written++] = ',';
    }
    buffer[written] = 0;
    return written;
}

int StrFormatThousandsFloat(char* buffer, int maxChars, float value) {
    if (buffer == nullptr || maxChars < 1) return 0;
    // Rounds to tenths: 1234.56 becomes 12346, printed as "1,234.6".
    double tenths = std::floor(static_cast<double>(value) * 10.0 + 0.5);
    if (!(tenths > 0.0)) tenths = 0.0; // negative values and NaN
    // The cap stays below 2 to the 64th, the limit of the conversion to uint64_t.
    if (tenths > 1.8e19) tenths = 1.8e19;
    uint64_t t = static_cast<uint64_t>(tenths);
    // The point, the digit and the zero come on top of maxChars, so buffer needs maxChars + 3
    // bytes; the result counts just the part before the point.
    int n = StrFormatThousands(buffer, maxChars, t / 10);
    buffer[n] = '.';
    buffer[n + 1] = static_cast<char>('0' + t % 10);
    buffer[n + 2] = 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// String helpers
// ---------------------------------------------------------------------------------------------

namespace {

constexpr uint8_t BuildPrintable(int v) {
    return (v == 0 || (v >= 32 && v <= 95) || (v >= 97 && v <= 123) || v == 125 || v == 160 || v == 161 ||
            (v >= 191 && v <= 196) || (v >= 199 && v <= 207) || (v >= 209 && v <= 214) ||
            (v >= 217 && v <= 220) || (v >= 223 && v <= 228) || (v >= 231 && v <= 239) ||
            (v >= 241 && v <= 246) || (v >= 249 && v <= 252))
               ? 1
               : 0;
}

// Filled while compiling, so PrintableCharTable below is a constant that start-up code elsewhere
// can already read.
struct PrintableTable {
    uint8_t v[256];
    constexpr PrintableTable() : v{} {
        for (int i = 0; i < 256; ++i) v[i] = BuildPrintable(i);
    }
};

constexpr PrintableTable kPrintable;

// Folds ASCII letters alone; bytes from 128 up compare as they are.
char FoldUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char kHexLower[] = "0123456789abcdef";

} // namespace

const uint8_t PrintableCharTable[256] = {
#define PB_ROW(b)                                                                                            \
    kPrintable.v[b + 0], kPrintable.v[b + 1], kPrintable.v[b + 2], kPrintable.v[b + 3], kPrintable.v[b + 4], \
        kPrintable.v[b + 5], kPrintable.v[b + 6], kPrintable.v[b + 7], kPrintable.v[b + 8],                  \
        kPrintable.v[b + 9], kPrintable.v[b + 10], kPrintable.v[b + 11], kPrintable.v[b + 12],               \
        kPrintable.v[b + 13], kPrintable.v[b + 14], kPrintable.v[b + 15]
    PB_ROW(0),   PB_ROW(16),  PB_ROW(32),  PB_ROW(48),  PB_ROW(64),  PB_ROW(80),  PB_ROW(96),  PB_ROW(112),
    PB_ROW(128), PB_ROW(144), PB_ROW(160), PB_ROW(176), PB_ROW(192), PB_ROW(208), PB_ROW(224), PB_ROW(240),
#undef PB_ROW
};

int StrLength(const char* s) {
    if (s == nullptr) return 0;
    int n = 0;
    while (s[n] != 0) ++n;
    return n;
}

void StrAppend(const char* source, char* destination) {
    // The source comes first and nothing limits the copy: destination must have room for both
    // texts and the zero.
    if (source == nullptr || destination == nullptr) return;
    char* d = destination + StrLength(destination);
    while (*source != 0) *d++ = *source++;
    *d = 0;
}

bool StrEqual(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

bool StrEqualNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    // Stops at the first difference or at the end of a; the last comparison is then true only when
    // both texts ended together.
    while (*a != 0 && FoldUpper(*a) == FoldUpper(*b)) {
        ++a;
        ++b;
    }
    return FoldUpper(*a) == FoldUpper(*b);
}

bool StrStartsWithNoCase(const char* text, const char* prefix) {
    if (prefix == nullptr || *prefix == 0) return true;
    if (text == nullptr) return false;
    while (*prefix != 0) {
        // A shorter text fails here, because its zero differs from the prefix character, so the
        // loop does not run past its end.
        if (FoldUpper(*text) != FoldUpper(*prefix)) return false;
        ++text;
        ++prefix;
    }
    return true;
}

namespace {
int CompareWith(const char* a, const char* b, bool fold) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    for (;; ++a, ++b) {
        // Signed bytes sort everything from 128 up before ASCII: 0xE9 counts as -23 and comes
        // before "a". Null sorts as the empty text.
        signed char ca = static_cast<signed char>(fold ? FoldUpper(*a) : *a);
        signed char cb = static_cast<signed char>(fold ? FoldUpper(*b) : *b);
        if (ca != cb) return ca > cb ? 1 : -1;
        if (ca == 0) return 0;
    }
}
} // namespace

int StrCompare(const char* a, const char* b) {
    return CompareWith(a, b, false);
}

int StrCompareNoCase(const char* a, const char* b) {
    return CompareWith(a, b, true);
}

void StrToUpper(char* s) {
    if (s == nullptr) return;
    unsigned char* p = reinterpret_cast<unsigned char*>(s);
    while (*p != 0) {
        unsigned char c = *p;
        if (c >= 'a' && c <= 'z') {
            *p++ = static_cast<unsigned char>(c - 32);
        } else if (c >= 224) {
            *p++ = static_cast<unsigned char>(c - 32);
        } else if (c == 223) {
            // The sharp s becomes "SS": the rest (at most 255 characters, trailing blanks dropped)
            // moves one place to the right.
            char rest[256];
            // Each sharp s can make the text one character longer, so the caller's buffer needs
            // that much spare room.
            int n = 0;
            const char* r = reinterpret_cast<const char*>(p + 1);
            while (r[n] != 0 && n < 255) {
                rest[n] = r[n];
                ++n;
            }
            while (n > 0 && IsBlankChar(rest[n - 1])) --n;
            p[0] = 'S';
            p[1] = 'S';
            std::memcpy(p + 2, rest, static_cast<size_t>(n));
            p[2 + n] = 0;
            p += 2;
        } else {
            ++p;
        }
    }
}

bool StrGetExtension(const char* path, char* destination, int destinationSize) {
    if (path == nullptr || *path == 0) return false;
    // The last dot of the whole path counts, folders included. "name." has an empty extension and
    // still returns true; a null destination just asks whether there is a dot.
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return false;
    if (destination != nullptr && destinationSize >= 1) {
        int n = 0;
        for (const char* s = dot + 1; *s != 0 && n < destinationSize - 1; ++s) destination[n++] = *s;
        destination[n] = 0;
    }
    return true;
}

// Decodes one character and gives its byte length. Bytes that form no valid sequence come back
// singly with length 1, so a caller that advances by the length moves on until the end, where the
// length is 0. ASCII takes the same path, as n stays 0. 0xC3 0xA9 gives 3 * 64 + 41 = 0xE9.
uint32_t StrUtf8Next(const char* text, int* length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (!p || !*p) {
        *length = 0;
        return 0;
    }
    const unsigned char lead = p[0];
    int n = 0;
    uint32_t c = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        c = lead & 0x07;
        least = 0x10000;
    }
    for (int i = 1; i < n; ++i) {
        // The closing zero fails this test as well, so a sequence cut off by the end is not read
        // past it.
        if ((p[i] & 0xC0) != 0x80) {
            n = 0;
            break;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    // least rejects overlong forms: 0xE0 0x80 0x80 decodes to 0, below 0x800.
    if (n == 0 || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *length = 1;
        return lead;
    }
    *length = n;
    return c;
}

int StrUtf8Encode(uint32_t c, char out[4]) {
    // Writes no closing zero and returns the byte count, 0 for surrogates and values above
    // 0x10FFFF. 0x20AC takes three bytes: 0xE2, 0x82, 0xAC.
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    if (c > 0x10FFFF) return 0;
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

size_t StrUtf8LastStart(const char* text, size_t n) {
    if (n == 0) return 0;
    // The characters from the start: a well-formed sequence ends where it ends, any other byte is
    // one character.
    size_t at = 0, last = 0;
    // For "a" followed by the two bytes of 0xE9, n 3 gives 1, the place where cutting removes the
    // whole last character.
    while (at < n) {
        int length = 0;
        StrUtf8Next(text + at, &length);
        if (length == 0) break;
        last = at;
        at += size_t(length);
    }
    return last;
}

void StrCopyUtf8(char* destination, size_t size, const char* source) {
    if (!destination || size == 0) return;
    size_t n = 0;
    for (const char* p = source ? source : ""; *p;) {
        int length = 0;
        StrUtf8Next(p, &length);
        // Stops before a character that would not fit whole: size 3 holds "a" but not a two-byte
        // character after it.
        if (n + size_t(length) > size - 1) break;
        std::memcpy(destination + n, p, size_t(length));
        n += size_t(length);
        p += length;
    }
    destination[n] = '\0';
}

void StrUtf8ToLatin1(const char* source, char* destination) {
    if (destination == nullptr) return;
    int written = 0;
    if (source != nullptr) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
        // Up to 1,280 characters and a zero are written, so destination needs 1,281 bytes for the
        // longest text.
        while (*s != 0 && written < 1280) {
            unsigned char lead = *s;
            int code;
            int length;
            if (lead < 0x80) {
                code = lead;
                length = 1;
            } else if ((lead & 0xE0) == 0xC0) {
                length = 2;
                // 0xC3 0xA9 gives 3 * 64 + 41 = 233; the two masks keep the result within 0 to
                // 255, the range of the table.
                code = (s[1] != 0) ? (lead & 3) * 64 + (s[1] & 63) : 0;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3;
                code = 129;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4;
                code = 129;
            } else if ((lead & 0xF8) == 0xF8) {
                length = 5;
                code = 129;
            } else {
                length = 1; // stray continuation byte
                code = 129;
            }
            bool cut = false;
            for (int i = 1; i < length; ++i) {
                if (s[i] == 0) {
                    cut = true;
                    break;
                }
            }
            // A sequence cut off by the end of the text is dropped; advancing by its length would
            // otherwise jump over the closing zero.
            if (cut) break;
            // Codes the table marks 0, and sequences of three or more bytes, are written as 129.
            destination[written++] = static_cast<char>(PrintableCharTable[code] ? code : 129);
            s += length;
        }
    }
    destination[written] = 0;
}

void StrToHex(const char* source, char* destination) {
    if (destination == nullptr) return;
    int n = 0;
    if (source != nullptr) {
        // At most 97 characters are converted, so destination needs up to 195 bytes.
        for (int i = 0; source[i] != 0 && i < 97; ++i) {
            unsigned char b = static_cast<unsigned char>(source[i]);
            destination[n++] = kHexLower[b >> 4];
            destination[n++] = kHexLower[b & 15];
        }
    }
    destination[n] = 0;
}

void BufToHex(const void* source, char* destination, int n, int destinationSize) {
    if (destination == nullptr || destinationSize < 1) return;
    // Whole bytes only, with room for the zero: a destinationSize of 10 gives 4 source bytes, 8
    // digits and the zero.
    int count = (destinationSize - 2) / 2;
    if (n < count) count = n;
    if (source == nullptr) count = 0;
    const unsigned char* s = static_cast<const unsigned char*>(source);
    int w = 0;
    for (int i = 0; i < count; ++i) {
        destination[w++] = kHexLower[s[i] >> 4];
        destination[w++] = kHexLower[s[i] & 15];
    }
    destination[w] = 0;
}

void StrBitReverse(char* s) {
    if (s == nullptr) return;
    for (; *s != 0; ++s) {
        unsigned b = static_cast<unsigned char>(*s);
        unsigned r = 0;
        // Bit i moves to 7 - i, so 0x01 becomes 0x80. A nonzero byte stays nonzero, which keeps
        // the text's length, and a second call restores the text.
        for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
        *s = static_cast<char>(r);
    }
}

void StrXorKey(const char* source, char* destination, const char* key) {
    if (destination == nullptr) return;
    int keyLen = StrLength(key);
    int i = 0;
    if (source != nullptr) {
        for (; source[i] != 0; ++i) {
            char c = keyLen > 0 ? static_cast<char>(source[i] ^ key[i % keyLen]) : source[i];
            // A zero would end the text early, so it is stored as 1.
            destination[i] = c == 0 ? 1 : c;
        }
    }
    destination[i] = 0;
}

// destination needs n + 1 bytes, since a zero follows the data. The result is the key position
// after the last byte: a 4-character key over 10 bytes ends at 2.
int BufXorKey(const void* source, void* destination, const char* key, int n) {
    if (destination == nullptr) return 0;
    unsigned char* d = static_cast<unsigned char*>(destination);
    if (n < 1 || source == nullptr) {
        d[0] = 0;
        return 0;
    }
    const unsigned char* s = static_cast<const unsigned char*>(source);
    int keyLen = StrLength(key);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        d[i] = keyLen > 0 ? static_cast<unsigned char>(s[i] ^ static_cast<unsigned char>(key[k])) : s[i];
        if (keyLen > 0) k = (k + 1) % keyLen;
    }
    d[n] = 0;
    return k;
}

int RandomBelow(int n) {
    int result;
    if (n <= RANDOM_MAX) {
        // The draw is scaled, not reduced by a remainder: a draw of 16384 with n 10 gives 16384 *
        // 10 / 32768 = 5.
        float r = static_cast<float>(RandomNext());
        result = static_cast<int>(r * static_cast<float>(n) / 32768.0f);
    } else {
        int r1 = RandomNext();
        int r2 = RandomNext();
        // Two draws are joined as the high and low 15 bits of one number, because a single one has
        // too few steps for a large n.
        float r = static_cast<float>(r1 * 32768 + r2);
        result = static_cast<int>(r * (1.0f / 1073741824.0f) * static_cast<float>(n));
    }
    // Single-precision rounding can reach n itself for large n; keep the result inside [0, n).
    if (n > 0 && result >= n) result = n - 1;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer
// ---------------------------------------------------------------------------------------------

namespace {

const char* SkipBlanksFrom(const char* p) {
    while (IsBlankChar(*p)) ++p;
    return p;
}

bool HasWordPrefix(const char* text, const char* word) {
    // A prefix test without a word boundary: "WP" also matches "WPX".
    while (*word != 0) {
        if (*text != *word) return false;
        ++text;
        ++word;
    }
    return true;
}

// Copies [begin, end) into the buffer, cut to bufSize - 1 characters.
void CopySpanBounded(const char* begin, const char* end, char* buffer, int bufSize) {
    // With a null buffer the readers skip text without storing it.
    if (buffer == nullptr || bufSize < 1) return;
    int n = 0;
    while (begin < end && n < bufSize - 1) buffer[n++] = *begin++;
    buffer[n] = 0;
}

bool IsIdentChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '\\';
}

bool ReadRun(const char** cursor, char* buffer, int bufSize, bool dash, bool plus) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    if (*p == 0) return false;
    const char* begin = p;
    while (IsIdentChar(*p) || (dash && *p == '-') || (plus && *p == '+')) ++p;
    CopySpanBounded(begin, p, buffer, bufSize);
    *cursor = p;
    // True means that text was left, not that the run has characters: at "," the buffer becomes
    // empty and the cursor stays there, so a loop over names has to check for progress.
    return true;
}

bool ReadQuotedWith(const char** cursor, char* buffer, int bufSize, char quote) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    if (*p != quote) return false;
    const char* begin = ++p;
    while (*p != 0 && *p != quote) ++p;
    // Without a closing quote nothing is consumed. There are no escape characters, so the quote
    // itself cannot occur in the text.
    if (*p == 0) return false;
    CopySpanBounded(begin, p, buffer, bufSize);
    *cursor = p + 1;
    return true;
}

bool IsIntTerminator(char c) {
    return c == 0 || IsBlankChar(c) || c == ',' || c == ')' || c == '>';
}

// Shared integer reader; accumulates in unsigned arithmetic so that overlong numbers wrap.
bool ReadInteger(const char** cursor, uint64_t* magnitude, bool* negative) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    *negative = false;
    if (*p == '+') ++p;
    if (*p == '-') {
        *negative = true;
        ++p;
    }
    uint64_t v = 0;
    bool anyDigit = false;
    // Reading stops at a terminator, so "," alone succeeds with 0 and so does the end of the text;
    // "12ab" gives 12 with the cursor on "a", and "ab" fails.
    while (!IsIntTerminator(*p)) {
        if (!IsDigit(*p)) {
            if (!anyDigit) return false;
            break;
        }
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        anyDigit = true;
        ++p;
    }
    *magnitude = v;
    *cursor = p;
    return true;
}

// The float reader; sets *sawPoint when a "." followed the integer digits.
float ReadFloatAt(const char** p, bool* sawPoint) {
    // Knows no exponent: "1e5" reads as 1 and stops at "e". Without digits or a point the value is
    // 0 and the position moves just past blanks and signs.
    const char* s = SkipBlanksFrom(*p);
    bool negative = false;
    if (*s == '+') ++s;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    uint32_t integer = 0;
    while (IsDigit(*s)) integer = integer * 10u + static_cast<uint32_t>(*s++ - '0');
    float value = static_cast<float>(static_cast<int32_t>(integer));
    *sawPoint = false;
    if (*s == '.') {
        *sawPoint = true;
        ++s;
        float weight = 0.1f;
        while (IsDigit(*s)) {
            value += static_cast<float>(*s++ - '0') * weight;
            weight *= 0.1f;
        }
    }
    *p = s;
    return negative ? -value : value;
}

} // namespace

bool ParseIsBlank(char c) {
    return IsBlankChar(c);
}

bool ParseSkipBlanks(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    *cursor = SkipBlanksFrom(*cursor);
    return **cursor != 0;
}

bool ParseSkipLine(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    // All line breaks in a row are taken, so empty lines are skipped as well.
    const char* p = *cursor;
    while (*p != 0 && *p != '\r' && *p != '\n') ++p;
    while (*p == '\r' || *p == '\n') ++p;
    *cursor = p;
    return *p != 0;
}

bool ParseAtEnd(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return true;
    return *SkipBlanksFrom(*cursor) == 0;
}

bool ParseSkipBlanksAndComments(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = *cursor;
    for (;;) {
        p = SkipBlanksFrom(p);
        if (p[0] == '/' && p[1] == '/') {
            while (*p != 0 && *p != '\r' && *p != '\n') ++p;
            // A comment ends at its line break, so the next round takes that break as a blank and
            // may find another comment.
            continue;
        }
        break;
    }
    *cursor = p;
    return *p != 0;
}

bool ParseMatch(const char** cursor, const char* word) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    if (*p == 0) return false;
    if (word == nullptr) word = "";
    if (!HasWordPrefix(p, word)) return false;
    *cursor = p + std::strlen(word);
    return true;
}

bool ParsePeek(const char** cursor, const char* word) {
    if (cursor == nullptr) return false;
    // ParseMatch moves this copy, and the caller's cursor stays.
    const char* p = *cursor;
    return ParseMatch(&p, word);
}

bool ParseIsWaypointLine(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = *cursor;
    ParseSkipBlanksAndComments(&p);
    return HasWordPrefix(p, "WP:");
}

bool ParseSkipToken(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* start = *cursor;
    // The limit of 84 counts from the old cursor, leading blanks included; the rest of a longer
    // token is left for the next call.
    const char* p = SkipBlanksFrom(start);
    if (*p == 0) return false;
    while (*p != 0 && !IsBlankChar(*p) && p - start < 84) ++p;
    *cursor = p;
    return true;
}

bool ParseReadIdentifier(const char** cursor, char* buffer, int bufSize) {
    return ReadRun(cursor, buffer, bufSize, false, false);
}

bool ParseReadName(const char** cursor, char* buffer, int bufSize) {
    return ReadRun(cursor, buffer, bufSize, true, false);
}

bool ParseReadSignedName(const char** cursor, char* buffer, int bufSize) {
    return ReadRun(cursor, buffer, bufSize, true, true);
}

bool ParseReadToken(const char** cursor, char* buffer, int bufSize) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    if (*p == 0) return false;
    const char* begin = p;
    while (*p != 0 && !IsBlankChar(*p)) ++p;
    CopySpanBounded(begin, p, buffer, bufSize);
    *cursor = p;
    return true;
}

bool ParseReadLine(const char** cursor, char* buffer, int bufSize) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = *cursor;
    if (*p == 0) {
        // At the end the buffer is emptied, so no line from an earlier call stays in it.
        CopySpanBounded(p, p, buffer, bufSize);
        return false;
    }
    // The cursor stops on the line break, not behind it. An empty line gives an empty text and
    // true without moving, so ParseSkipLine is needed to reach the next line.
    const char* begin = p;
    while (*p != 0 && *p != '\r' && *p != '\n') ++p;
    CopySpanBounded(begin, p, buffer, bufSize);
    *cursor = p;
    return true;
}

bool ParseReadQuoted(const char** cursor, char* buffer, int bufSize) {
    return ReadQuotedWith(cursor, buffer, bufSize, '"');
}

bool ParseReadSingleQuoted(const char** cursor, char* buffer, int bufSize) {
    return ReadQuotedWith(cursor, buffer, bufSize, '\'');
}

bool ParseReadBraced(const char** cursor, char* buffer, int bufSize) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    if (*p != '{') return false;
    const char* begin = ++p;
    // depth counts nested braces: "{a{b}c}" gives "a{b}c", and the cursor ends behind the outer
    // "}".
    int depth = 1;
    for (; *p != 0; ++p) {
        if (*p == '{') {
            ++depth;
        } else if (*p == '}' && --depth == 0) {
            break;
        }
    }
    if (*p == 0) return false;
    CopySpanBounded(begin, p, buffer, bufSize);
    *cursor = p + 1;
    return true;
}

bool ParseReadInt(const char** cursor, int* out) {
    uint64_t magnitude;
    bool negative;
    if (!ReadInteger(cursor, &magnitude, &negative)) return false;
    // Keeps the low 32 bits; negating as unsigned lets "-2147483648" come out exactly, without
    // signed overflow.
    uint32_t v = static_cast<uint32_t>(magnitude);
    if (negative) v = 0u - v;
    if (out != nullptr) *out = static_cast<int>(v);
    return true;
}

bool ParseReadInt64(const char** cursor, int64_t* out) {
    uint64_t magnitude;
    bool negative;
    if (!ReadInteger(cursor, &magnitude, &negative)) return false;
    if (negative) magnitude = 0u - magnitude;
    if (out != nullptr) *out = static_cast<int64_t>(magnitude);
    return true;
}

bool ParseReadFloat(const char** cursor, float* out) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    bool sawPoint;
    float v = ReadFloatAt(cursor, &sawPoint);
    if (out != nullptr) *out = v;
    return true;
}

bool ParseReadDecimal(const char** cursor, float* out) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    // Reads on a copy, so "5" without a point fails and ParseReadInt can take it from the same
    // place; "5." is accepted.
    const char* p = *cursor;
    bool sawPoint;
    float v = ReadFloatAt(&p, &sawPoint);
    if (!sawPoint) return false;
    if (out != nullptr) *out = v;
    *cursor = p;
    return true;
}

// Reads "{1 2.5 3}" into three values. Values read before a failure are already in the array, but
// count and cursor change only on success.
bool ParseReadFloatList(const char** cursor, float* values, int* count) {
    if (cursor == nullptr || *cursor == nullptr) return false;
    const char* p = SkipBlanksFrom(*cursor);
    if (*p != '{') return false;
    ++p;
    int n = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        // Every value stands on the line of the "{": a comment, a line break or the end fails.
        if (*p == 0 || *p == '\r' || *p == '\n' || (p[0] == '/' && p[1] == '/')) return false;
        if (*p == '}') break;
        // The list holds at most kParseFloatListMax - 1 values; one more fails the whole list.
        if (n >= kParseFloatListMax - 1) return false;
        const char* before = p;
        bool sawPoint;
        float v = ReadFloatAt(&p, &sawPoint);
        // Values are parted by blanks; a comma moves nothing and ends up here.
        if (p == before) return false; // neither a number nor a separator
        if (values != nullptr) values[n] = v;
        ++n;
    }
    // The cursor stays on the "}", unlike in ParseReadBraced, which steps behind it.
    if (count != nullptr) *count = n;
    *cursor = p;
    return true;
}
