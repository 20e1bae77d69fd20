/*
 * Pins down the engine's own text routines: a printf-like formatter, number grouping, string and
 * byte helpers, a scaled random draw and a cursor-based tokenizer. Many results differ on purpose
 * from the C library, so the expected strings serve as the specification. The formatter cases run
 * through Fmt or call StrPrintf directly when the buffer size matters. The Parse functions take
 * the address of a text pointer and move it past what they consumed, so the tests check the rest
 * of the text as well as the value.
 */
#include "engine/Random.h"
#include "engine/Str.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Goes through StrPrintfV with a 256-byte buffer, so longer results would be cut. The returned
// std::string is a copy, which lets the tests compare with ==.
std::string Fmt(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    StrPrintfV(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// ---- Formatter ----

TEST(StrPrintf, CutsToSizeMinusOneAndTerminates) {
    // Filled without a terminator, so the one found later must have come from the formatter.
    char buf[4] = {'x', 'x', 'x', 'x'};
    // The result counts the characters stored. C's snprintf would answer 10 here, the length
    // before cutting, so the usual overflow test on its result does not carry over.
    EXPECT_EQ(StrPrintf(buf, 4, "%s", "0123456789"), 3);
    EXPECT_STREQ(buf, "012");
    EXPECT_EQ(StrPrintf(buf, 4, "abcdefghij"), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(StrPrintf(buf, 1, "abc"), 0);
    EXPECT_EQ(buf[0], 0);
    // Cut in the middle of padding and of a number.
    EXPECT_EQ(StrPrintf(buf, 4, "%10d", 5), 3);
    EXPECT_STREQ(buf, "   ");
    EXPECT_EQ(StrPrintf(buf, 4, "%d", 123456), 3);
    EXPECT_STREQ(buf, "123");
}

TEST(StrPrintf, NullOrEmptyFormatGivesEmptyString) {
    char buf[8] = "junk";
    EXPECT_EQ(StrPrintf(buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "");
    strcpy(buf, "junk");
    EXPECT_EQ(StrPrintf(buf, sizeof buf, "%s", ""), 0);
    EXPECT_STREQ(buf, "");
}

TEST(StrPrintf, ReturnsCharactersWritten) {
    char buf[64];
    EXPECT_EQ(StrPrintf(buf, sizeof buf, "Player %d", 12), 9);
    EXPECT_STREQ(buf, "Player 12");
}

struct IntCase {
    const char* format;
    int value;
    const char* expected;
};

// Zero under "%+d" gets no sign, where C prints "+0". A sign counts towards the width and goes
// before the zero padding: -42 in "%05d" is "-0042". With both width and precision, "%6.3d" first
// makes 007 and then pads with blanks to six.
TEST(StrPrintf, Integers) {
    const IntCase cases[] = {
        {"%5d", 42, "   42"},
        {"%-5d|", 42, "42   |"},
        {"%05d", -42, "-0042"},
        {"%+d", 0, "0"},
        {"%+d", 7, "+7"},
        {"%+d", -7, "-7"},
        {"%+ d", 7, " 7"}, // the last sign character wins
        {"%i", -123, "-123"},
        {"%d", INT_MIN, "-2147483648"},
        {"%d", INT_MAX, "2147483647"},
        {"%.4d", 42, "0042"},
        {"%.20d", 1, "000000000000001"}, // precision capped at 15
        {"%6.3d", 7, "   007"},
        {"%+05d", 42, "+0042"},
        {"%x", 0x1a2b, "1a2b"},
        {"%8x", 255, "      ff"},
        {"%08x", 255, "000000ff"},
        {"%-8x|", 255, "      ff|"}, // left-justify does not apply to x
        {"%x", -1, "ffffffff"},
        {"%3c|", 'A', "  A|"},
        {"%-3c|", 'A', "A  |"},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " " << c.value;
    }
}

struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

// "%g" drops trailing zeros and, unlike C, never switches to an exponent: 12345678 stays whole.
// Its precision counts all digits, so "%.4g" of 123.5 spends three before the point and has one
// left after it. Zero does get a plus sign here, unlike in "%+d".
TEST(StrPrintf, FloatingPoint) {
    const FloatCase cases[] = {
        {"%.2f", 1.5, "1.50"},
        {"%g", 2.5, "2.5"},
        {"%g", 3.0, "3"},
        {"%#g", 3.0, "3."},
        {"%G", 0.25, "0.25"},
        {"%f", 1.5, "1.500000"},
        {"%.0f", 2.75, "2"}, // truncates, never rounds
        {"%#.0f", 2.75, "2."},
        {"%.1f", 2.96, "2.9"},
        {"%f", -0.5, "-0.500000"},
        {"%+.1f", 0.0, "+0.0"},
        {"%+g", 1.0, "+1"},
        {"%8.2f", 3.25, "    3.25"},
        {"%-8.2f|", 3.25, "3.25    |"},
        {"%.2g", 123.5, "123"}, // the integer digits use up the precision
        {"%.4g", 123.5, "123.5"},
        {"%.40f", 0.5, "0.500000000000000000000000000000"}, // precision capped at 30
        {"%g", 12345678.0, "12345678"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " " << c.value;
    }
}

TEST(StrPrintf, HugeAndOddFloatsStayBounded) {
    // The integer part is capped at fifteen nines, which also bounds infinity; not-a-number prints
    // as zero. The output length therefore stays limited for any input.
    EXPECT_EQ(Fmt("%.0f", 1e30), "999999999999999");
    EXPECT_EQ(Fmt("%.1f", static_cast<double>(INFINITY)), "999999999999999.0");
    EXPECT_EQ(Fmt("%.1f", static_cast<double>(NAN)), "0.0");
}

TEST(StrPrintf, Strings) {
    // A null text argument is replaced rather than read.
    EXPECT_EQ(Fmt("%s", static_cast<const char*>(nullptr)), "(NULL)");
    EXPECT_EQ(Fmt("%.3s", "abcdef"), "abc");
    EXPECT_EQ(Fmt("[%6s]", "ab"), "[    ab]");
    EXPECT_EQ(Fmt("[%-6s]", "ab"), "[ab    ]");
    // A text argument holding "%" is copied, not interpreted.
    EXPECT_EQ(Fmt("%s", "100%d"), "100%d");
}

TEST(StrPrintf, PercentSequences) {
    EXPECT_EQ(Fmt("100%%"), "100%");
    EXPECT_EQ(Fmt("a% b"), "ab");
    // A blank right after "%" ends the sequence, so no argument is taken. After another flag it is
    // a sign flag instead, as in "%+ d" among the integer cases.
    EXPECT_EQ(Fmt("% d!"), "d!"); // "%" and a blank are consumed together
    // A lone "%" at the end is dropped without reading past the terminator.
    EXPECT_EQ(Fmt("end%"), "end");
    EXPECT_EQ(Fmt("%.d", 5), "5"); // "." without digits gives no precision
}

// The engine's formatter has no "u": it is consumed without an argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
TEST(StrPrintf, UnknownConversionTakesNoArgument) {
    // Since "%u" takes nothing, "%d" receives 7 and the 8 is left over.
    EXPECT_EQ(Fmt("%u%d", 7, 8), "7");
    // "l" is the unknown conversion here, and the "d" after it is ordinary text. Length modifiers
    // cannot be used with this formatter.
    EXPECT_EQ(Fmt("[%ld]", 5), "[d]");
}
#pragma GCC diagnostic pop

TEST(StrFormatThousands, GroupsOfThree) {
    struct {
        uint64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {100000, "100,000"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (auto& c : cases) {
        char buf[40];
        int n = StrFormatThousands(buf, 32, c.value);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(StrFormatThousands, LimitsAndSmallBuffers) {
    char buf[16] = "junk";
    // With a limit of 0 not even a terminator is written, so the old text remains.
    EXPECT_EQ(StrFormatThousands(buf, 0, 5), 0);
    EXPECT_STREQ(buf, "junk"); // nothing written
    // The limit counts characters without the terminator, so the buffer needs one byte more than
    // the limit; StrPrintf includes the terminator in its size. Cutting keeps the leading digits:
    // "1,234,567" becomes "1,2".
    EXPECT_EQ(StrFormatThousands(buf, 3, 1234567), 3);
    EXPECT_STREQ(buf, "1,2");
    EXPECT_EQ(StrFormatThousands(buf, 1, 1234), 1);
    EXPECT_STREQ(buf, "1");
}

TEST(StrFormatThousandsFloat, RoundsToOneDecimal) {
    char buf[32];
    // The result is the length of the integer part only: 1 for "3.0" and 5 for "1,234.6". Rounding
    // happens before the split, so 2.96 carries into the integer part, where "%.1f" of the
    // formatter would give 2.9.
    EXPECT_EQ(StrFormatThousandsFloat(buf, 20, 2.96f), 1);
    EXPECT_STREQ(buf, "3.0");
    EXPECT_EQ(StrFormatThousandsFloat(buf, 20, 1234.56f), 5);
    EXPECT_STREQ(buf, "1,234.6");
    StrFormatThousandsFloat(buf, 20, 0.04f);
    EXPECT_STREQ(buf, "0.0");
}

// ---- String helpers ----

TEST(StrHelpers, PrintableCharTable) {
    // The samples sit on the edges of each run of shown characters, and the hidden list holds
    // their neighbours, so a run that is off by one fails.
    const int shown[] = {0,   32,  65,  95,  97,  123, 125, 160, 161, 191, 196, 199, 207,
                         209, 214, 217, 220, 223, 228, 231, 239, 241, 246, 249, 252};
    const int hidden[] = {1,   31,  96,  124, 126, 127, 128, 159, 162, 190, 197, 198,
                          208, 215, 216, 221, 222, 229, 230, 240, 247, 248, 253, 255};
    for (int v : shown) EXPECT_EQ(PrintableCharTable[v], 1) << v;
    for (int v : hidden) EXPECT_EQ(PrintableCharTable[v], 0) << v;
    int count = 0;
    for (int i = 0; i < 256; ++i) count += PrintableCharTable[i];
    // Each term is the length of one run, such as 64 for 32 to 95 and 27 for 97 to 123. The total,
    // 145, catches entries that lie between the samples.
    EXPECT_EQ(count, 1 + 64 + 27 + 1 + 2 + 6 + 9 + 6 + 4 + 6 + 9 + 6 + 4);
}

TEST(StrHelpers, LengthEqualityAndCompare) {
    EXPECT_EQ(StrLength(nullptr), 0);
    EXPECT_EQ(StrLength("abc"), 3);
    // Two null pointers are equal; a null and a text are not.
    EXPECT_TRUE(StrEqual(nullptr, nullptr));
    EXPECT_FALSE(StrEqual("a", nullptr));
    EXPECT_FALSE(StrEqual(nullptr, "a"));
    EXPECT_TRUE(StrEqual("abc", "abc"));
    EXPECT_FALSE(StrEqual("abc", "ABC"));
    EXPECT_TRUE(StrEqualNoCase("abc", "ABC"));
    EXPECT_FALSE(StrEqualNoCase("abc", "ABCD"));
    EXPECT_TRUE(StrStartsWithNoCase("TableEnd = x", "tableend"));
    // An empty prefix matches, while a prefix longer than the text does not.
    EXPECT_TRUE(StrStartsWithNoCase("x", ""));
    EXPECT_FALSE(StrStartsWithNoCase("Tab", "Table"));

    EXPECT_EQ(StrCompare("abc", "abcd"), -1);
    EXPECT_EQ(StrCompare("abcd", "abc"), 1);
    EXPECT_EQ(StrCompare("abc", "abc"), 0);
    // As a signed byte 0xe9 is -23, below 'z' at 122, so accented letters sort before ASCII ones.
    // strcmp compares unsigned bytes and would order them the other way.
    EXPECT_EQ(StrCompare("a\xe9", "az"), -1); // bytes compare as signed values
    EXPECT_EQ(StrCompareNoCase("ABC", "abd"), -1);
    EXPECT_EQ(StrCompareNoCase("abc", "ABC"), 0);
}

TEST(StrHelpers, AppendAndExtension) {
    char buf[32] = "Table";
    // The source comes first and the destination second, the reverse of strcat. No size is passed,
    // so the caller must provide the room.
    StrAppend("End", buf);
    EXPECT_STREQ(buf, "TableEnd");

    char ext[8];
    // The last point decides; the one in the folder name is ignored.
    EXPECT_TRUE(StrGetExtension("dir.v2\\file.csv", ext, sizeof ext));
    EXPECT_STREQ(ext, "csv");
    EXPECT_FALSE(StrGetExtension("noext", ext, sizeof ext));
    EXPECT_FALSE(StrGetExtension("", ext, sizeof ext));
    // Cut to the buffer: seven characters and the terminator fill the eight bytes.
    EXPECT_TRUE(StrGetExtension("a.verylongextension", ext, sizeof ext));
    EXPECT_STREQ(ext, "verylon");
}

TEST(StrHelpers, ToUpperWithSharpS) {
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // \xdf escape. Sharp s becomes two letters, so the text grows from six characters to seven and
    // an in-place buffer needs spare room.
    char buf[32] = "stra\xdf"
                   "e";
    StrToUpper(buf);
    EXPECT_STREQ(buf, "STRASSE");

    char accents[8] = "\xe9\xff";
    StrToUpper(accents);
    EXPECT_STREQ(accents, "\xc9\xdf"); // 255 becomes 223 and stays so

    char trailing[32] = "\xdf"
                        "a  ";
    StrToUpper(trailing);
    EXPECT_STREQ(trailing, "SSA"); // the moved rest loses its trailing blanks
}

TEST(StrHelpers, Utf8ToLatin1) {
    char out[16];
    StrUtf8ToLatin1("caf\xc3\xa9", out);
    EXPECT_STREQ(out, "caf\xe9");
    // The whole three-byte sequence gives a single substitute byte, 0x81, not one per byte.
    StrUtf8ToLatin1("\xe2\x82\xac!", out); // euro sign
    EXPECT_STREQ(out, "\x81!");
    // The cent sign is code 162, which PrintableCharTable marks as hidden, so it gets the
    // substitute although Latin-1 has it.
    StrUtf8ToLatin1("\xc2\xa2", out); // cent sign: not showable
    EXPECT_STREQ(out, "\x81");
    StrUtf8ToLatin1("a\x80z", out); // stray continuation byte
    EXPECT_STREQ(out, "a\x81z");
    // An incomplete sequence at the end yields nothing, not even the substitute.
    StrUtf8ToLatin1("ab\xe2\x82", out); // cut short by the end
    EXPECT_STREQ(out, "ab");
    StrUtf8ToLatin1(nullptr, out);
    EXPECT_STREQ(out, "");

    std::string longText(2000, 'x');
    // There is no size argument. Output stops at 1280 characters, so a destination for text of
    // unknown length needs 1281 bytes.
    std::string dest(1400, '\0');
    StrUtf8ToLatin1(longText.c_str(), dest.data());
    EXPECT_EQ(std::strlen(dest.c_str()), 1280u);
}

TEST(StrHelpers, Hex) {
    char out[300];
    StrToHex("Az\xff", out);
    EXPECT_STREQ(out, "417aff");
    std::string longText(120, 'a');
    StrToHex(longText.c_str(), out);
    // 194 digits are 97 bytes: the rest of the 120-character text is dropped.
    EXPECT_EQ(std::strlen(out), 194u);

    // The leading zero byte shows that BufToHex goes by the given length and does not stop at a
    // zero as StrToHex does.
    const unsigned char bytes[] = {0x00, 0x10, 0xab, 0xff};
    BufToHex(bytes, out, 4, sizeof out);
    EXPECT_STREQ(out, "0010abff");
    BufToHex(bytes, out, 4, 6); // room for (6 - 2) / 2 = 2 bytes
    EXPECT_STREQ(out, "0010");
    BufToHex(bytes, out, 0, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(StrHelpers, BitReverseAndXor) {
    char s[4] = {'\x01', '\x80', '\x0f', 0};
    // Reversing works in place up to the terminator. A non-zero byte never turns into zero, so the
    // text keeps its length.
    StrBitReverse(s);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(s[2]), 0xf0);

    char x[8];
    // The key repeats, so index 2 uses 'a' again. A result of zero would end the text early, hence
    // the 1; at such places a second pass does not give back the original character.
    StrXorKey("abca", x, "ab");
    EXPECT_EQ(x[0], 1); // 'a' ^ 'a' = 0 is written as 1
    EXPECT_EQ(x[1], 1);
    EXPECT_EQ(x[2], 'c' ^ 'a');
    EXPECT_EQ(x[3], 'a' ^ 'b');
    EXPECT_EQ(x[4], 0);

    unsigned char plain[5] = {'a', 'b', 'c', 'd', 'e'};
    // One byte longer than the data, because BufXorKey adds a zero after it.
    unsigned char enc[6];
    unsigned char dec[6];
    EXPECT_EQ(BufXorKey(plain, enc, "ab", 5), 1);
    EXPECT_EQ(enc[0], 0);
    EXPECT_EQ(enc[5], 0);
    // The same key applied twice restores the data. Zeros are kept in the output, so its length
    // must be carried separately.
    BufXorKey(enc, dec, "ab", 5);
    EXPECT_EQ(std::memcmp(plain, dec, 5), 0);
    // A three-character key over three bytes is refused, and so is a length of 0. Callers need to
    // check the result before using the output.
    EXPECT_EQ(BufXorKey(plain, enc, "abc", 3), 0);
    EXPECT_EQ(BufXorKey(plain, enc, "ab", 0), 0);
    EXPECT_EQ(enc[0], 0);
}

TEST(StrHelpers, RandomBelowStaysInRange) {
    RandomSeed(12345);
    for (int i = 0; i < 2000; ++i) {
        int small = RandomBelow(6);
        EXPECT_GE(small, 0);
        EXPECT_LT(small, 6);
        int big = RandomBelow(1000000);
        EXPECT_GE(big, 0);
        EXPECT_LT(big, 1000000);
    }
    // One draw of the generator, scaled: trunc(r * n / 32768).
    RandomSeed(99);
    int r = RandomNext();
    // Seeding again repeats the sequence, so RandomBelow consumes the same draw that r holds. With
    // 32768 steps, a range of 1000000 is covered in jumps of about 30, not value by value.
    RandomSeed(99);
    EXPECT_EQ(RandomBelow(100), static_cast<int>(static_cast<float>(r) * 100.0f / 32768.0f));
}

// ---- Tokenizer ----

TEST(Parse, SkipsAndLines) {
    const char* text = "  \t\r\nabc";
    const char* c = text;
    // Line ends count as blanks. The result tells whether any text is left, not whether something
    // was skipped.
    EXPECT_TRUE(ParseSkipBlanks(&c));
    EXPECT_STREQ(c, "abc");
    c = "   ";
    EXPECT_FALSE(ParseSkipBlanks(&c));
    EXPECT_TRUE(ParseAtEnd(&c));

    c = "line one\r\n\r\nline two";
    // The empty line goes too: the cursor lands on the next line with content. On the last line
    // there is none, hence the false below.
    EXPECT_TRUE(ParseSkipLine(&c));
    EXPECT_STREQ(c, "line two");
    EXPECT_FALSE(ParseSkipLine(&c));

    c = "  // comment\r\n   // another\n  value";
    EXPECT_TRUE(ParseSkipBlanksAndComments(&c));
    EXPECT_STREQ(c, "value");

    c = " // x\n WP: 1 2 3";
    // The comment line is looked past for the test only; the cursor stays, so the caller can still
    // read the line from its start.
    EXPECT_TRUE(ParseIsWaypointLine(&c));
    EXPECT_STREQ(c, " // x\n WP: 1 2 3"); // does not move
    c = "WX: 1";
    EXPECT_FALSE(ParseIsWaypointLine(&c));
}

TEST(Parse, MatchAndPeek) {
    const char* c = "  TableEnd = x";
    const char* start = c;
    EXPECT_TRUE(ParsePeek(&c, "Table"));
    EXPECT_EQ(c, start);
    // Matches a prefix, not a whole word, so a caller who tries "Table" before "TableEnd" would
    // accept the wrong keyword. Leading blanks are skipped and case matters, as the failed "end"
    // shows.
    EXPECT_TRUE(ParseMatch(&c, "Table"));
    EXPECT_STREQ(c, "End = x");
    EXPECT_FALSE(ParseMatch(&c, "end"));
    EXPECT_STREQ(c, "End = x"); // unchanged on failure
    EXPECT_TRUE(ParseMatch(&c, ""));
    c = "   ";
    // Even an empty pattern fails once only blanks remain.
    EXPECT_FALSE(ParseMatch(&c, ""));
}

TEST(Parse, SkipTokenStopsAfter84Characters) {
    std::string text = "  " + std::string(100, 'x') + " y";
    const char* c = text.c_str();
    EXPECT_TRUE(ParseSkipToken(&c));
    // The limit includes the two leading blanks, so 82 of the 100 characters are skipped and the
    // next read starts inside the same token.
    EXPECT_EQ(c - text.c_str(), 84);
    c = "ab cd";
    EXPECT_TRUE(ParseSkipToken(&c));
    EXPECT_STREQ(c, " cd");
    c = "  ";
    EXPECT_FALSE(ParseSkipToken(&c));
}

TEST(Parse, IdentifiersNamesAndTokens) {
    char buf[32];
    const char* c = "  Dir\\file_1.txt-2+3 rest";
    // The three readers differ in the characters they accept: an identifier stops at "-", a name
    // takes "-" but stops at "+", and a signed name takes both.
    EXPECT_TRUE(ParseReadIdentifier(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "Dir\\file_1.txt");
    EXPECT_STREQ(c, "-2+3 rest");
    c = "  a-b+c";
    EXPECT_TRUE(ParseReadName(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "a-b");
    c = "  a-b+c";
    EXPECT_TRUE(ParseReadSignedName(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "a-b+c");
    c = "  =x";
    // The cursor does not pass the "=", so a loop that relies on the result alone would never
    // advance.
    EXPECT_TRUE(ParseReadIdentifier(&c, buf, sizeof buf)); // an empty run is still a success
    EXPECT_STREQ(buf, "");
    EXPECT_STREQ(c, "=x");
    c = "   ";
    EXPECT_FALSE(ParseReadIdentifier(&c, buf, sizeof buf));

    c = "\t{a,b}=c next";
    EXPECT_TRUE(ParseReadToken(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "{a,b}=c");
    EXPECT_STREQ(c, " next");

    char small[4];
    c = "abcdefgh tail";
    // Truncation is not reported: the result is true and the remaining characters are gone.
    EXPECT_TRUE(ParseReadToken(&c, small, sizeof small));
    EXPECT_STREQ(small, "abc"); // cut to the buffer, the whole token consumed
    EXPECT_STREQ(c, " tail");
}

TEST(Parse, LinesAndQuotes) {
    char buf[32];
    const char* c = "  first line\r\nsecond";
    EXPECT_TRUE(ParseReadLine(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "  first line");
    // The line end is left in place, so the next line is reached only after a skip. Leading blanks
    // are kept, unlike in the other readers.
    EXPECT_EQ(*c, '\r');

    c = "  \"a, b\" tail";
    EXPECT_TRUE(ParseReadQuoted(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "a, b");
    EXPECT_STREQ(c, " tail");
    c = "\"open";
    EXPECT_FALSE(ParseReadQuoted(&c, buf, sizeof buf));
    EXPECT_STREQ(c, "\"open");
    // The quote must be the first character after any blanks; a later one is not searched for.
    c = "x\"y\"";
    EXPECT_FALSE(ParseReadQuoted(&c, buf, sizeof buf));
    c = " 'it' ";
    EXPECT_TRUE(ParseReadSingleQuoted(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "it");
}

TEST(Parse, Braced) {
    char buf[32];
    const char* c = "{a{b}c}d";
    // Nesting is counted, so the inner pair stays in the result and the brace that returns the
    // depth to zero ends it. That closing brace is consumed.
    EXPECT_TRUE(ParseReadBraced(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "a{b}c");
    EXPECT_STREQ(c, "d");
    c = " {}";
    EXPECT_TRUE(ParseReadBraced(&c, buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    c = "{a{b}";
    // The depth never returns to zero, so the cursor goes back to the start.
    EXPECT_FALSE(ParseReadBraced(&c, buf, sizeof buf));
    EXPECT_STREQ(c, "{a{b}");
}

TEST(Parse, Integers) {
    struct {
        // Digits are optional: "-," and an empty text succeed with 0, so success does not prove
        // that a number was present. A plus may come before a minus, but "-+5" is refused.
        const char* text;
        bool ok;
        int value;
        const char* rest;
    } cases[] = {
        {"12a", true, 12, "a"},      {"a", false, 0, "a"},     {"-,", true, 0, ","},
        {"  +-42)", true, -42, ")"}, {"7>", true, 7, ">"},     {"-2147483648 x", true, INT_MIN, " x"},
        {"", true, 0, ""},           {"-+5", false, 0, "-+5"},
    };
    for (auto& k : cases) {
        const char* c = k.text;
        // A value no case expects, to show that a failed read leaves the output alone.
        int v = 999;
        EXPECT_EQ(ParseReadInt(&c, &v), k.ok) << k.text;
        if (k.ok) {
            EXPECT_EQ(v, k.value) << k.text;
        }
        else
            EXPECT_EQ(v, 999);
        EXPECT_STREQ(c, k.rest) << k.text;
    }
    // Below the range of a 32-bit int, so a narrower intermediate value would be noticed.
    const char* c = " -9000000000,";
    int64_t big = 0;
    EXPECT_TRUE(ParseReadInt64(&c, &big));
    EXPECT_EQ(big, -9000000000LL);
    EXPECT_STREQ(c, ",");
}

TEST(Parse, Floats) {
    const char* c = " -2.5,";
    float v = 0;
    EXPECT_TRUE(ParseReadFloat(&c, &v));
    EXPECT_FLOAT_EQ(v, -2.5f);
    EXPECT_STREQ(c, ",");
    c = "  +x";
    EXPECT_TRUE(ParseReadFloat(&c, &v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_STREQ(c, "x"); // after the sign characters
    c = "1.25e3";
    EXPECT_TRUE(ParseReadFloat(&c, &v));
    EXPECT_FLOAT_EQ(v, 1.25f); // no exponents
    EXPECT_STREQ(c, "e3");

    c = " 12 ";
    // ParseReadDecimal insists on a decimal point, which lets a caller tell 12 from 12.5; on
    // failure the cursor keeps even the leading blank.
    EXPECT_FALSE(ParseReadDecimal(&c, &v));
    EXPECT_STREQ(c, " 12 ");
    c = " 12.5 ";
    EXPECT_TRUE(ParseReadDecimal(&c, &v));
    EXPECT_FLOAT_EQ(v, 12.5f);
}

TEST(Parse, FloatList) {
    float values[kParseFloatListMax];
    int count = 0;
    const char* c = "{1 2.5 3}";
    EXPECT_TRUE(ParseReadFloatList(&c, values, &count));
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(values[1], 2.5f);
    // Unlike ParseReadBraced, this leaves the closing brace for the caller to consume.
    EXPECT_STREQ(c, "}");

    c = "  { 1 2.5 3 } tail";
    EXPECT_TRUE(ParseReadFloatList(&c, values, &count));
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(c, "} tail");

    // Only blanks on the same line may separate the numbers; commas, line breaks and comments are
    // refused. A failure leaves both the cursor and the count as they were.
    for (const char* bad : {"{1, 2, 3}", "{1 2\n 3}", "{1 2 // c\n}", "{1 2", "1 2}", "{1 x}"}) {
        c = bad;
        count = -1;
        EXPECT_FALSE(ParseReadFloatList(&c, values, &count)) << bad;
        EXPECT_EQ(c, bad);
        EXPECT_EQ(count, -1);
    }

    std::string list = "{";
    for (int i = 0; i < 31; ++i) list += " 1";
    std::string ok = list + "}";
    c = ok.c_str();
    EXPECT_TRUE(ParseReadFloatList(&c, values, &count));
    EXPECT_EQ(count, 31);
    // The 32nd number makes the whole list fail; it is not shortened to the 31 that are accepted.
    std::string tooMany = list + " 1}";
    c = tooMany.c_str();
    EXPECT_FALSE(ParseReadFloatList(&c, values, &count));
}

} // namespace
