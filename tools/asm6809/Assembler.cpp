/*
 * Turns 6809 assembly source into bytes for addresses up to $FFFF, a symbol table and a listing,
 * in two passes over the same lines. AssembleFile first joins the source with its includes,
 * rewriting 6800 files as 6809 statements, then runs Assemble and maps each error back to its own
 * file and line. The first pass settles the symbols and the form and size of each statement; the
 * second, run only when the first found no error, emits the bytes and refuses a label or size that
 * changed. Expression values come from Parser, which reads the symbol map that Assembly fills.
 * Image cuts an address range out of the finished program.
 */
#include "Assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace asm6809 {

namespace asm6809_source {

// ---------------------------------------------------------------------------------------------
// The instruction set
// ---------------------------------------------------------------------------------------------

enum class Kind {
    Inherent,   // opcode alone
    Memory,     // immediate, direct, indexed and extended forms
    Branch,     // 8-bit relative
    LongBranch, // 16-bit relative
    Immediate,  // 8-bit immediate only (ORCC, ANDCC, CWAI)
    Transfer,   // register pair (TFR, EXG)
    Stack,      // register list (PSHS, PULS, PSHU, PULU)
    Lea,        // indexed only
};

// Marks a form the instruction lacks. It has to be negative because 0x00 is a real opcode, the
// direct form of NEG.
constexpr int kNone = -1;

// Opcodes above 0xFF carry their page prefix (0x10 or 0x11) in the high byte.
struct Op {
    const char* name;
    Kind kind;
    int code; // Inherent, Branch, LongBranch, Immediate, Transfer, Stack, Lea
    // Used by Kind::Memory alone, one opcode for each addressing form. The other kinds leave these
    // at kNone and use code, while Memory entries leave code at kNone.
    int imm = kNone, dir = kNone, idx = kNone, ext = kNone;
    // Decides between Word and Byte for the '#' form only: LDX #1 emits 8E 00 01, LDA #1 emits 86
    // 01. The store instructions leave it false because they have no immediate form.
    bool wide = false;      // a 16-bit immediate
    bool userStack = false; // PSHU, PULU: the list names S instead of U
};

// The initialiser fills Op by position, so a field added to Op or moved within it has to be
// matched here and in One.
Op Mem(const char* name, int imm, int dir, int idx, int ext, bool wide = false) {
    return Op{name, Kind::Memory, kNone, imm, dir, idx, ext, wide};
}
Op One(const char* name, Kind kind, int code, bool userStack = false) {
    return Op{name, kind, code, kNone, kNone, kNone, kNone, false, userStack};
}

// Built on the first call and shared by the later ones. FindOp hands out pointers into the vector,
// which stay valid because nothing changes it once it is built.
const std::vector<Op>& Ops() {
    static const std::vector<Op> ops = [] {
        std::vector<Op> v = {
            // Accumulator A, X and JSR (0x80 to 0xBF).
            Mem("SUBA", 0x80, 0x90, 0xA0, 0xB0),
            Mem("CMPA", 0x81, 0x91, 0xA1, 0xB1),
            Mem("SBCA", 0x82, 0x92, 0xA2, 0xB2),
            Mem("SUBD", 0x83, 0x93, 0xA3, 0xB3, true),
            Mem("ANDA", 0x84, 0x94, 0xA4, 0xB4),
            Mem("BITA", 0x85, 0x95, 0xA5, 0xB5),
            Mem("LDA", 0x86, 0x96, 0xA6, 0xB6),
            Mem("STA", kNone, 0x97, 0xA7, 0xB7),
            Mem("EORA", 0x88, 0x98, 0xA8, 0xB8),
            Mem("ADCA", 0x89, 0x99, 0xA9, 0xB9),
            Mem("ORA", 0x8A, 0x9A, 0xAA, 0xBA),
            Mem("ADDA", 0x8B, 0x9B, 0xAB, 0xBB),
            Mem("CMPX", 0x8C, 0x9C, 0xAC, 0xBC, true),
            Mem("JSR", kNone, 0x9D, 0xAD, 0xBD),
            Mem("LDX", 0x8E, 0x9E, 0xAE, 0xBE, true),
            Mem("STX", kNone, 0x9F, 0xAF, 0xBF),
            // Accumulator B, D and U (0xC0 to 0xFF).
            Mem("SUBB", 0xC0, 0xD0, 0xE0, 0xF0),
            Mem("CMPB", 0xC1, 0xD1, 0xE1, 0xF1),
            Mem("SBCB", 0xC2, 0xD2, 0xE2, 0xF2),
            Mem("ADDD", 0xC3, 0xD3, 0xE3, 0xF3, true),
            Mem("ANDB", 0xC4, 0xD4, 0xE4, 0xF4),
            Mem("BITB", 0xC5, 0xD5, 0xE5, 0xF5),
            Mem("LDB", 0xC6, 0xD6, 0xE6, 0xF6),
            Mem("STB", kNone, 0xD7, 0xE7, 0xF7),
            Mem("EORB", 0xC8, 0xD8, 0xE8, 0xF8),
            Mem("ADCB", 0xC9, 0xD9, 0xE9, 0xF9),
            Mem("ORB", 0xCA, 0xDA, 0xEA, 0xFA),
            Mem("ADDB", 0xCB, 0xDB, 0xEB, 0xFB),
            Mem("LDD", 0xCC, 0xDC, 0xEC, 0xFC, true),
            Mem("STD", kNone, 0xDD, 0xED, 0xFD),
            Mem("LDU", 0xCE, 0xDE, 0xEE, 0xFE, true),
            Mem("STU", kNone, 0xDF, 0xEF, 0xFF),
            // Page 2 and page 3.
            Mem("CMPD", 0x1083, 0x1093, 0x10A3, 0x10B3, true),
            Mem("CMPY", 0x108C, 0x109C, 0x10AC, 0x10BC, true),
            Mem("LDY", 0x108E, 0x109E, 0x10AE, 0x10BE, true),
            Mem("STY", kNone, 0x109F, 0x10AF, 0x10BF),
            Mem("LDS", 0x10CE, 0x10DE, 0x10EE, 0x10FE, true),
            Mem("STS", kNone, 0x10DF, 0x10EF, 0x10FF),
            Mem("CMPU", 0x1183, 0x1193, 0x11A3, 0x11B3, true),
            Mem("CMPS", 0x118C, 0x119C, 0x11AC, 0x11BC, true),
            // Read-modify-write on memory.
            Mem("NEG", kNone, 0x00, 0x60, 0x70),
            Mem("COM", kNone, 0x03, 0x63, 0x73),
            Mem("LSR", kNone, 0x04, 0x64, 0x74),
            Mem("ROR", kNone, 0x06, 0x66, 0x76),
            Mem("ASR", kNone, 0x07, 0x67, 0x77),
            Mem("ASL", kNone, 0x08, 0x68, 0x78),
            Mem("LSL", kNone, 0x08, 0x68, 0x78),
            Mem("ROL", kNone, 0x09, 0x69, 0x79),
            Mem("DEC", kNone, 0x0A, 0x6A, 0x7A),
            Mem("INC", kNone, 0x0C, 0x6C, 0x7C),
            Mem("TST", kNone, 0x0D, 0x6D, 0x7D),
            Mem("JMP", kNone, 0x0E, 0x6E, 0x7E),
            Mem("CLR", kNone, 0x0F, 0x6F, 0x7F),
            // Other forms.
            One("ORCC", Kind::Immediate, 0x1A),
            One("ANDCC", Kind::Immediate, 0x1C),
            One("CWAI", Kind::Immediate, 0x3C),
            One("EXG", Kind::Transfer, 0x1E),
            One("TFR", Kind::Transfer, 0x1F),
            One("PSHS", Kind::Stack, 0x34),
            One("PULS", Kind::Stack, 0x35),
            One("PSHU", Kind::Stack, 0x36, true),
            One("PULU", Kind::Stack, 0x37, true),
            One("LEAX", Kind::Lea, 0x30),
            One("LEAY", Kind::Lea, 0x31),
            One("LEAS", Kind::Lea, 0x32),
            One("LEAU", Kind::Lea, 0x33),
            One("BSR", Kind::Branch, 0x8D),
            One("LBRA", Kind::LongBranch, 0x16),
            One("LBSR", Kind::LongBranch, 0x17),
        };
        // Several names may share one opcode, as ASLA and LSLA do at 0x48; only the name has to be
        // unique, since FindOp takes the first match.
        const struct {
            const char* name;
            int code;
        } inherent[] = {{"NOP", 0x12},    {"SYNC", 0x13}, {"DAA", 0x19},  {"SEX", 0x1D},  {"RTS", 0x39},
                        {"ABX", 0x3A},    {"RTI", 0x3B},  {"MUL", 0x3D},  {"SWI", 0x3F},  {"SWI2", 0x103F},
                        {"SWI3", 0x113F}, {"NEGA", 0x40}, {"COMA", 0x43}, {"LSRA", 0x44}, {"RORA", 0x46},
                        {"ASRA", 0x47},   {"ASLA", 0x48}, {"LSLA", 0x48}, {"ROLA", 0x49}, {"DECA", 0x4A},
                        {"INCA", 0x4C},   {"TSTA", 0x4D}, {"CLRA", 0x4F}, {"NEGB", 0x50}, {"COMB", 0x53},
                        {"LSRB", 0x54},   {"RORB", 0x56}, {"ASRB", 0x57}, {"ASLB", 0x58}, {"LSLB", 0x58},
                        {"ROLB", 0x59},   {"DECB", 0x5A}, {"INCB", 0x5C}, {"TSTB", 0x5D}, {"CLRB", 0x5F}};
        for (const auto& i : inherent) v.push_back(One(i.name, Kind::Inherent, i.code));
        // The conditional branches, short (0x20 to 0x2F) and long (0x1021 to 0x102F).
        const struct {
            const char* name;
            // Null for BRA, because its long form does not follow the page 2 pattern: LBRA has the
            // one-byte opcode 0x16 and is listed with the other forms above.
            const char* longName;
            int code;
        } branches[] = {{"BRA", nullptr, 0x20}, {"BRN", "LBRN", 0x21}, {"BHI", "LBHI", 0x22},
                        {"BLS", "LBLS", 0x23},  {"BHS", "LBHS", 0x24}, {"BCC", "LBCC", 0x24},
                        {"BLO", "LBLO", 0x25},  {"BCS", "LBCS", 0x25}, {"BNE", "LBNE", 0x26},
                        {"BEQ", "LBEQ", 0x27},  {"BVC", "LBVC", 0x28}, {"BVS", "LBVS", 0x29},
                        {"BPL", "LBPL", 0x2A},  {"BMI", "LBMI", 0x2B}, {"BGE", "LBGE", 0x2C},
                        {"BLT", "LBLT", 0x2D},  {"BGT", "LBGT", 0x2E}, {"BLE", "LBLE", 0x2F}};
        for (const auto& b : branches) {
            v.push_back(One(b.name, Kind::Branch, b.code));
            // A long conditional branch is the short opcode on page 2: BEQ at 0x27 gives LBEQ at
            // 0x1027, which Opcode emits as 10 27.
            if (b.longName) v.push_back(One(b.longName, Kind::LongBranch, 0x1000 + b.code));
        }
        return v;
    }();
    return ops;
}

// The table holds upper-case names, so the caller has to pass upper case, as Split does for the
// operation. Null means no such instruction, which Line reports as an unknown operation.
const Op* FindOp(const std::string& upper) {
    for (const Op& op : Ops())
        if (upper == op.name) return &op;
    return nullptr;
}

// TFR/EXG register codes; -1 for another name.
int TransferCode(const std::string& upper) {
    // The 16-bit registers have codes below 8 and the 8-bit ones codes from 8 up. Instruction
    // relies on that border to refuse a pair of different sizes such as TFR A,X.
    static const struct {
        const char* name;
        int code;
    } kCodes[] = {{"D", 0},  {"X", 1}, {"Y", 2}, {"U", 3},   {"S", 4},
                  {"PC", 5}, {"A", 8}, {"B", 9}, {"CC", 10}, {"DP", 11}};
    for (const auto& c : kCodes)
        if (upper == c.name) return c.code;
    return -1;
}

// Indexed postbyte bits of a base register; -1 for another name.
int IndexBits(const std::string& upper) {
    // X has the bits 0x00, so callers must test for a negative result and not for zero. The bits
    // sit at positions 5 and 6, clear of the mode bits they are combined with.
    if (upper == "X") return 0x00;
    if (upper == "Y") return 0x20;
    if (upper == "U") return 0x40;
    if (upper == "S") return 0x60;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------------------------

std::string Upper(std::string s) {
    // The cast matters: toupper is undefined for a negative char, which a byte above 0x7F may be.
    // The other character tests here cast for the same reason.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// A leading '$' is not accepted because it begins a hexadecimal number. A leading '.' is, since
// the local labels of 6800 sources start with it.
bool SymbolStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
// Allowing '$' after the first character is what lets ScopeLocals append "$" and a number to a
// local label and still have a valid symbol.
bool SymbolChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// Splits at the commas outside parentheses, brackets and quotes.
std::vector<std::string> SplitTop(const std::string& s) {
    // There is at least one part, even for empty text. ",X" gives an empty part and "X", so an
    // indexed operand without an offset still counts as two parts.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            const size_t end = s.find('"', i + 1);
            // A string that is not closed takes the rest of the text, so its commas do not split
            // it. The code that reads the part then finds the missing quote.
            const size_t stop = end == std::string::npos ? s.size() : end + 1;
            current += s.substr(i, stop - i);
            i = stop - 1;
            continue;
        }
        // The character after an apostrophe is taken whatever it is, so the constant ',' does not
        // split the list. The closing apostrophe is optional, as in Primary.
        if (c == '\'' && i + 1 < s.size()) {
            current += s.substr(i, 2);
            ++i;
            if (i + 1 < s.size() && s[i + 1] == '\'') current += s[++i];
            continue;
        }
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.push_back(current);
    return parts;
}

// ---------------------------------------------------------------------------------------------
// Expressions
// ---------------------------------------------------------------------------------------------

struct Value {
    int32_t v = 0;
    bool known = true; // false: a symbol the first pass has not met yet
};

struct Symbol {
    int32_t value = 0;
    // An EQU that uses a symbol defined further down is stored as unknown by the first pass. It
    // becomes known when the second pass reaches its line and evaluates it again.
    bool known = false;
    // Counted from 1, so that 0 can mean not defined yet in Define's test for duplicates.
    int line = 0;
};

// A recursive descent with one method for each level of precedence, from the loosest, Or, through
// Xor, And, Shift, Sum, Product and Unary to Primary. Each leaves p just after what it used, so
// 2+3*4|1 becomes 14|1, which is 15. The text and the symbol map are held by reference and must
// outlive the parser.
class Parser {
public:
    Parser(const std::string& text, const std::map<std::string, Symbol>& symbols, int32_t here, int pass)
        : s(text), mSymbols(symbols), mHere(here), mPass(pass) {}

    // The whole text as one expression.
    bool Whole(Value* out) {
        if (!Or(out)) return false;
        Skip();
        // Or stops at the first character it cannot use without calling that an error. This test
        // is what refuses "1 2", where "2" is left over, instead of reading it as 1.
        if (p != s.size()) return Fail("unexpected '" + s.substr(p) + "' in the expression");
        return true;
    }

    std::string error;

private:
    // Keeps the first message, which is the one nearest the cause, and returns false so that a
    // method can return its result directly.
    bool Fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }
    void Skip() {
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    }
    bool Take(const char* token) {
        Skip();
        const size_t n = std::char_traits<char>::length(token);
        // compare clips the range at the end of the text, so a token longer than what is left
        // simply does not match.
        if (s.compare(p, n, token) != 0) return false;
        p += n;
        return true;
    }
    // Unknown is catching: the result is known only if both operands are. The number is still
    // computed, with 0 in place of each unknown symbol, and callers must look at known before they
    // rely on it.
    static Value Combine(Value a, Value b, int32_t v) { return Value{v, a.known && b.known}; }

    bool Or(Value* out) {
        if (!Xor(out)) return false;
        while (Skip(), p < s.size() && s[p] == '|') {
            ++p;
            Value r;
            if (!Xor(&r)) return false;
            *out = Combine(*out, r, out->v | r.v);
        }
        return true;
    }
    bool Xor(Value* out) {
        if (!And(out)) return false;
        while (Skip(), p < s.size() && s[p] == '^') {
            ++p;
            Value r;
            if (!And(&r)) return false;
            *out = Combine(*out, r, out->v ^ r.v);
        }
        return true;
    }
    bool And(Value* out) {
        if (!Shift(out)) return false;
        while (Skip(), p < s.size() && s[p] == '&') {
            ++p;
            Value r;
            if (!Shift(&r)) return false;
            *out = Combine(*out, r, out->v & r.v);
        }
        return true;
    }
    bool Shift(Value* out) {
        if (!Sum(out)) return false;
        for (;;) {
            const bool left = Take("<<");
            if (!left && !Take(">>")) return true;
            Value r;
            if (!Sum(&r)) return false;
            // The count is limited to 0 to 31 because a C++ shift outside that range is undefined
            // for 32 bits. A negative count shifts by nothing and one above 31 gives 0. The right
            // shift works on the unsigned value, so -1>>28 is 15 and not -1.
            const int32_t n = r.v < 0 ? 0 : (r.v > 31 ? 31 : r.v);
            const uint32_t u = static_cast<uint32_t>(out->v);
            *out = Combine(*out, r, left ? int32_t(r.v > 31 ? 0 : u << n) : int32_t(r.v > 31 ? 0 : u >> n));
        }
    }
    bool Sum(Value* out) {
        if (!Product(out)) return false;
        // The loop folds each new term into the result so far, which makes operators of one level
        // group from the left: 10-3-2 is 5. The comma expression skips blanks before each look at
        // the next operator.
        while (Skip(), p < s.size() && (s[p] == '+' || s[p] == '-')) {
            const char op = s[p++];
            Value r;
            if (!Product(&r)) return false;
            *out = Combine(*out, r, op == '+' ? out->v + r.v : out->v - r.v);
        }
        return true;
    }
    bool Product(Value* out) {
        if (!Unary(out)) return false;
        while (Skip(), p < s.size() && (s[p] == '*' || s[p] == '/' || s[p] == '%')) {
            const char op = s[p++];
            Value r;
            if (!Unary(&r)) return false;
            // In the first pass a divisor may be 0 only because its symbol has not been met. Such
            // a division gives an unknown 0 and parsing goes on; if the divisor is really zero,
            // the second pass knows both operands and reports it.
            if (op != '*' && r.v == 0) {
                if (r.known && out->known) return Fail("division by zero");
                *out = Combine(*out, r, 0);
                continue;
            }
            *out = Combine(*out, r, op == '*' ? out->v * r.v : (op == '/' ? out->v / r.v : out->v % r.v));
        }
        return true;
    }
    bool Unary(Value* out) {
        Skip();
        if (p < s.size() && (s[p] == '-' || s[p] == '+' || s[p] == '~')) {
            const char op = s[p++];
            // Calls itself, so signs can be stacked and bind tighter than any operator between two
            // operands: -~5 negates -6 and gives 6. The known flag of the operand passes through
            // unchanged.
            if (!Unary(out)) return false;
            if (op == '-') out->v = -out->v;
            if (op == '~') out->v = ~out->v;
            return true;
        }
        return Primary(out);
    }
    bool Digits(int base, Value* out) {
        const size_t start = p;
        int64_t v = 0;
        while (p < s.size()) {
            const char c = char(std::tolower(static_cast<unsigned char>(s[p])));
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            if (d < 0 || d >= base) break;
            v = v * base + d;
            // Tested after each digit, so v stays below 2^36 and cannot overflow its 64 bits.
            // Values up to $FFFFFFFF pass, and the upper half turns negative in the int32_t:
            // $FFFFFFFF is -1.
            if (v > 0xFFFFFFFFll) return Fail("the number is too large");
            ++p;
        }
        if (p == start) return Fail("a number without digits");
        // The loop ends at a digit that does not belong to the base, and this refuses it. Without
        // the test, 12AB would be read as 12 and %102 as binary 10, each with leftover text.
        if (p < s.size() && SymbolChar(s[p])) return Fail("a bad digit in a number");
        *out = Value{int32_t(uint32_t(v)), true};
        return true;
    }
    bool Primary(Value* out) {
        Skip();
        if (p >= s.size()) return Fail("an expression is missing");
        const char c = s[p];
        if (c == '(') {
            ++p;
            if (!Or(out)) return false;
            Skip();
            if (p >= s.size() || s[p] != ')') return Fail("a ')' is missing");
            ++p;
            return true;
        }
        // This point is reached only where an operand is due, so '*' is the address of the
        // statement here and a multiplication in Product. "**2" is that address times two.
        if (c == '*') {
            ++p;
            *out = Value{mHere, true};
            return true;
        }
        if (c == '$') return ++p, Digits(16, out);
        // The same holds for '%', a binary prefix here and the remainder in Product: 5%%11 is 5
        // modulo 3, which is 2.
        if (c == '%') return ++p, Digits(2, out);
        if (c == '@') return ++p, Digits(8, out);
        // Has to come before the decimal test, which would read the 0 alone and then refuse the x
        // as a bad digit.
        if (c == '0' && p + 1 < s.size() && (s[p + 1] == 'x' || s[p + 1] == 'X'))
            return p += 2, Digits(16, out);
        if (std::isdigit(static_cast<unsigned char>(c))) return Digits(10, out);
        if (c == '\'') {
            if (p + 1 >= s.size()) return Fail("a character constant without its character");
            *out = Value{static_cast<unsigned char>(s[p + 1]), true};
            p += 2;
            if (p < s.size() && s[p] == '\'') ++p;
            return true;
        }
        if (SymbolStart(c)) {
            const size_t start = p;
            while (p < s.size() && SymbolChar(s[p])) ++p;
            const std::string name = s.substr(start, p - start);
            const auto it = mSymbols.find(name);
            // Names are looked up as written, so symbols are case-sensitive although operations
            // and registers are not. The first pass takes a missing symbol as an unknown 0, which
            // lets a statement be sized before its target is defined; in the second pass it is an
            // error.
            if (it == mSymbols.end() || !it->second.known) {
                if (mPass == 2) return Fail("undefined symbol " + name);
                *out = Value{0, false};
                return true;
            }
            *out = Value{it->second.value, true};
            return true;
        }
        return Fail(std::string("unexpected '") + c + "' in the expression");
    }

    const std::string& s;
    size_t p = 0;
    const std::map<std::string, Symbol>& mSymbols;
    int32_t mHere;
    int mPass;
};

// ---------------------------------------------------------------------------------------------
// The two passes
// ---------------------------------------------------------------------------------------------

struct Statement {
    // The operation is stored in upper case; the label and the operand keep their case. Any of the
    // three may be empty.
    std::string label, op, operand;
};

// A label has to start in the first column, and a line that starts with a blank has none. "loop:
// lda #1 ; x" gives the label loop, the operation LDA and the operand #1. A remark after the
// operand needs its ';', because any other text there becomes part of the operand.
Statement Split(const std::string& text) {
    Statement st;
    if (text.empty() || text[0] == '*' || text[0] == ';') return st;
    size_t p = 0;
    if (!std::isspace(static_cast<unsigned char>(text[0]))) {
        while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p])) && text[p] != ':' &&
               text[p] != ';')
            ++p;
        st.label = text.substr(0, p);
        if (p < text.size() && text[p] == ':') ++p;
    }
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    if (p >= text.size() || text[p] == ';') return st;
    const size_t opStart = p;
    while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p])) && text[p] != ';') ++p;
    st.op = Upper(text.substr(opStart, p - opStart));
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    // The operand runs to a ';' outside quotes (FCC: after its closing delimiter).
    std::string operand;
    // The first character is the delimiter, whatever it is, so a ';' or a quote inside the text is
    // kept. The operand is returned with its delimiters and without trimming, since blanks between
    // them count as data. What follows the closing delimiter is dropped.
    if (st.op == "FCC" && p < text.size() && text[p] != ';') {
        const char delimiter = text[p];
        const size_t end = text.find(delimiter, p + 1);
        const size_t stop = end == std::string::npos ? text.size() : end + 1;
        st.operand = text.substr(p, stop - p);
        return st;
    }
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c == ';') break;
        // Strings and character constants are copied whole, by the same rules as in SplitTop, so
        // that a ';' inside them does not begin a comment.
        if (c == '"') {
            const size_t end = text.find('"', p + 1);
            const size_t stop = end == std::string::npos ? text.size() : end + 1;
            operand += text.substr(p, stop - p);
            p = stop - 1;
            continue;
        }
        if (c == '\'' && p + 1 < text.size()) {
            operand += text.substr(p, 2);
            ++p;
            if (p + 1 < text.size() && text[p + 1] == '\'') operand += text[++p];
            continue;
        }
        operand += c;
    }
    st.operand = Trim(operand);
    return st;
}

// Forms an operand can take; the first pass chooses one for each statement and the second keeps
// it.
enum Form : int {
    // Also stands for "no size asked for" in the forced variables, when the operand has neither
    // '<' nor '>'.
    kFormUnset = -1,
    kFormDirect = 0,
    kFormExtended,
    kFormOffsetNone,
    kFormOffset5,
    kFormOffset8,
    kFormOffset16,
};

// Holds the state of one assembly. mLines, mForms and mSizes run in parallel, one entry for each
// line, and carry the first pass's choices to the second together with mSymbols. An object serves
// a single Run, because mSymbols and mOut are not cleared at its start.
class Assembly {
public:
    explicit Assembly(const std::string& source) {
        std::istringstream in(source);
        std::string text;
        while (std::getline(in, text)) {
            // getline leaves the carriage return of a CR LF line end in place. It would otherwise
            // end up in the listing, and after the delimiter of an unfinished FCC.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            mLines.push_back(text);
        }
        mForms.assign(mLines.size(), kFormUnset);
        // -1 stays for lines that get no size, such as an EQU or a line in a part that is skipped.
        // Run therefore tests for a size above zero before using it.
        mSizes.assign(mLines.size(), -1);
    }

    Program Run() {
        for (mPass = 1; mPass <= 2; ++mPass) {
            // Both passes must start from the same state, or the second would compute other
            // addresses and report labels as moved.
            mHere = 0;
            mDp = 0;
            mEnded = false;
            mActive.clear();
            mElse.clear();
            // Every line is tried, so one run reports all the errors of a pass.
            for (mLine = 0; mLine < int(mLines.size()); ++mLine) {
                // A statement that fails in the second pass keeps the size the first gave it,
                // so the errors after it are not followed by moved labels.
                const int32_t before = mHere;
                // Comparing mHere with its old value avoids counting the size twice when Line
                // failed after it had already moved the counter. A three-byte statement that fails
                // at $1000 leaves the next one at $1003.
                if (!Line(mLines[size_t(mLine)]) && mPass == 2 && mHere == before &&
                    mSizes[size_t(mLine)] > 0)
                    mHere += mSizes[size_t(mLine)];
            }
            if (!mActive.empty()) {
                // The loop leaves mLine one past the end, so it is set back to make Error name the
                // last line.
                mLine = int(mLines.size()) - 1;
                Error("a condition without its ENDC");
            }
            // Symbols lost to a first-pass error would show up in the second pass as a string of
            // further errors, so it is not run.
            if (!mOut.errors.empty()) break;
        }
        for (const auto& [name, symbol] : mSymbols) mOut.symbols[name] = symbol.value;
        if (mOut.Ok()) {
            mList << "\nSymbols:\n";
            for (const auto& [name, symbol] : mSymbols) {
                char row[96];
                // The mask shows the low four digits of a value that may be negative or wider than
                // 16 bits: an EQU of -1 is printed as $FFFF. The symbols in the result keep the
                // full value.
                std::snprintf(row, sizeof row, "  %-24s $%04X\n", name.c_str(),
                              unsigned(symbol.value) & 0xFFFFu);
                mList << row;
            }
            mOut.listing = mList.str();
        }
        return mOut;
    }

private:
    // Returns false so that a failing step can return it directly. Looking at the last entry is
    // enough to find an earlier error of the same line, because each pass visits the lines in
    // order.
    bool Error(const std::string& message) {
        // One error per line; the second pass repeats none of the first's.
        if (mOut.errors.empty() || mOut.errors.back().line != mLine + 1)
            mOut.errors.push_back({mLine + 1, message, ""});
        return false;
    }

    bool Eval(const std::string& text, Value* out) {
        // '*' is the address of the statement's first byte, even late in a list: FDB *,* at $2000
        // emits 20 00 twice.
        Parser parser(text, mSymbols, mStatementAddress, mPass);
        if (!parser.Whole(out)) return Error(parser.error);
        return true;
    }

    bool Define(const std::string& name, int32_t value, bool known) {
        // Reads the first character, so the name must not be empty. Line checks that before both
        // of its calls.
        if (!SymbolStart(name[0]) || !std::all_of(name.begin(), name.end(), SymbolChar))
            return Error("bad label " + name);
        Symbol& symbol = mSymbols[name];
        if (mPass == 1) {
            if (symbol.line != 0)
                return Error(name + " is defined twice (first on line " + std::to_string(symbol.line) + ")");
            symbol = Symbol{value, known, mLine + 1};
        } else {
            // A difference means that some statement before this one took another size than in the
            // first pass, so code that was sized with the old value would be wrong. A symbol still
            // unknown, an EQU with a forward reference, simply receives its value here.
            if (symbol.known && symbol.value != value) return Error(name + " moved between the passes");
            symbol.value = value;
            symbol.known = true;
        }
        return true;
    }

    // Bytes and words; a value out of range is an error in the second pass.
    bool Byte(Value v, std::vector<uint8_t>* out) {
        // The range joins the signed and the unsigned reading of a byte, so -1 and 255 both emit
        // FF. The first pass cannot check it, as a symbol not met yet counts as 0 there.
        if (mPass == 2 && (v.v < -128 || v.v > 255))
            return Error("the value " + std::to_string(v.v) + " does not fit a byte");
        out->push_back(uint8_t(v.v));
        return true;
    }
    bool Word(Value v, std::vector<uint8_t>* out) {
        if (mPass == 2 && (v.v < -32768 || v.v > 65535))
            return Error("the value " + std::to_string(v.v) + " does not fit 16 bits");
        // The high byte goes first, the order in which the 6809 reads 16-bit values.
        out->push_back(uint8_t(v.v >> 8));
        out->push_back(uint8_t(v.v));
        return true;
    }
    static void Opcode(int code, std::vector<uint8_t>* out) {
        if (code > 0xFF) out->push_back(uint8_t(code >> 8));
        out->push_back(uint8_t(code));
    }
    // Must agree with what Opcode emits, since Relative and Indexed count their offsets from the
    // end of the instruction with it.
    static int OpcodeSize(int code) { return code > 0xFF ? 2 : 1; }

    bool Line(const std::string& text);
    bool Conditional(const Statement& st);
    bool Directive(const Statement& st, std::vector<uint8_t>* bytes, bool* handled);
    bool Instruction(const Op& op, const std::string& operand, std::vector<uint8_t>* bytes);
    bool MemoryOperand(const Op& op, std::string operand, std::vector<uint8_t>* bytes);
    bool Indexed(int code, const std::string& inner, bool indirect, std::vector<uint8_t>* bytes);
    bool Relative(int code, bool wide, const std::string& operand, std::vector<uint8_t>* bytes);
    bool RegisterList(const Op& op, const std::string& operand, std::vector<uint8_t>* bytes);
    void List(const std::string& text, int32_t address, const std::vector<uint8_t>& bytes, bool value);

    std::vector<std::string> mLines;
    // With one form for each line, a statement can have only one operand whose size is chosen.
    // That suffices because MemoryOperand and Indexed each settle one form, and a statement passes
    // through only one of those choices.
    std::vector<int> mForms, mSizes;
    std::map<std::string, Symbol> mSymbols;
    Program mOut;
    std::ostringstream mList;
    int mPass = 1;
    int mLine = 0;
    // mHere is where the next byte goes and may change within a statement through ORG.
    // mStatementAddress keeps the value the statement began with, for '*', relative offsets and
    // the listing.
    int32_t mHere = 0, mStatementAddress = 0;
    int32_t mDp = 0;
    int32_t mReserve = 0; // bytes an RMB skips after the statement
    bool mEnded = false;
    std::vector<bool> mActive, mElse; // the open conditions: whether each holds, whether past its ELSE
};

// False means an error was reported for the line. The order of the steps matters: conditions come
// before the skip test, EQU before labels, and the size check before any byte is stored.
bool Assembly::Line(const std::string& text) {
    if (mEnded) {
        if (mPass == 2) List(text, -1, {}, false);
        return true;
    }
    const Statement st = Split(text);
    mStatementAddress = mHere;
    mReserve = 0;
    // Done even inside a part that is skipped, because the conditions nested there must still be
    // counted for each ENDC to close the right one.
    if (Conditional(st)) {
        if (mPass == 2) List(text, -1, {}, false);
        return true;
    }
    if (!mActive.empty() && !mActive.back()) return true;
    // Handled before ordinary labels because its label takes the value of the expression and not
    // the current address. An unknown value is allowed in the first pass and stored as such.
    if (st.op == "EQU" || st.op == "=") {
        if (st.label.empty()) return Error("EQU needs a label");
        Value v;
        if (!Eval(st.operand, &v) || !Define(st.label, v.v, v.known)) return false;
        if (mPass == 2) List(text, v.v, {}, true);
        return true;
    }
    // The label takes the address from before the operation runs. On an RMB line it names the
    // first reserved byte, and on an ORG line it keeps the address from before the move.
    if (!st.label.empty() && !Define(st.label, mHere, true)) return false;
    std::vector<uint8_t> bytes;
    if (!st.op.empty()) {
        bool handled = false;
        if (!Directive(st, &bytes, &handled)) return false;
        if (!handled) {
            const Op* op = FindOp(st.op);
            if (!op) return Error("unknown operation " + st.op);
            if (!Instruction(*op, st.operand, &bytes)) return false;
        }
    }
    // Both passes must agree on the statement's size.
    if (mPass == 1) {
        mSizes[size_t(mLine)] = int(bytes.size());
    } else if (mSizes[size_t(mLine)] != int(bytes.size())) {
        return Error("the statement changed its size between the passes");
    }
    if (mPass == 2) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int32_t a = mHere + int32_t(i);
            if (a > 0xFFFF) return Error("the code runs past $FFFF");
            // Catches blocks placed over each other by ORG. Bytes reserved with RMB are not marked
            // as written, so later code may fill them.
            if (mOut.written[size_t(a)]) {
                char at[8];
                std::snprintf(at, sizeof at, "%04X", unsigned(a));
                return Error(std::string("the byte at $") + at + " is written twice");
            }
            mOut.memory[size_t(a)] = bytes[i];
            mOut.written[size_t(a)] = 1;
            // low is the lowest address written and high is one past the last, which gives the
            // range in the half-open form that Image takes.
            mOut.low = std::min<uint32_t>(mOut.low, uint32_t(a));
            mOut.high = std::max<uint32_t>(mOut.high, uint32_t(a) + 1);
        }
        // A statement without an address of its own (SETDP, END, a comment) lists none.
        const bool addressed = !st.label.empty() || !bytes.empty() || st.op == "ORG" || st.op == "RMB";
        // ORG lists the address it moved to; the other addressed statements list the one they
        // started at.
        List(text, addressed ? (st.op == "ORG" ? mHere : mStatementAddress) : -1, bytes, false);
    }
    // The bytes and an RMB's reserve are added last, so everything above sees the counter before
    // the statement. It may reach $10000 exactly, after a byte at $FFFF, but the next byte would
    // then be refused.
    mHere += int32_t(bytes.size()) + mReserve;
    if (mHere > 0x10000) return Error("the code runs past $FFFF");
    return true;
}

// IFEQ, IFNE, IFGT, IFGE, IFLT and IFLE value (the value against 0), ELSE and ENDC: the lines
// between them are assembled only while every condition around them holds. true when the statement
// is one of them (its error, if any, reported).
bool Assembly::Conditional(const Statement& st) {
    static const char* const kTests[] = {"IFEQ", "IFNE", "IFGT", "IFGE", "IFLT", "IFLE"};
    const bool outerActive = mActive.empty() || mActive.back();
    for (int k = 0; k < 6; ++k) {
        if (st.op != kTests[k]) continue;
        // The operand is not evaluated here, since its symbols may not exist in a part that is
        // left out. The entry is pushed all the same, so that the matching ELSE and ENDC find it.
        if (!outerActive) {
            mActive.push_back(false);
            mElse.push_back(false);
            return true;
        }
        Value v;
        bool holds = false;
        if (Eval(st.operand, &v)) {
            // Both passes have to choose the same lines. A condition on a symbol defined later
            // would be decided with 0 in the first pass and with the real value in the second.
            if (!v.known) Error(st.op + " needs a value known where it stands");
            const int32_t x = v.v;
            // In the order of kTests, so that k selects the result.
            const bool results[6] = {x == 0, x != 0, x > 0, x >= 0, x < 0, x <= 0};
            holds = v.known && results[k];
        }
        // Pushed as false even after an error, so the ELSE and ENDC that follow still have their
        // condition and cause no further errors.
        mActive.push_back(holds);
        mElse.push_back(false);
        return true;
    }
    if (st.op == "ELSE" || st.op == "ENDC") {
        if (mActive.empty()) {
            Error(st.op + " without a condition");
            return true;
        }
        if (st.op == "ENDC") {
            mActive.pop_back();
            mElse.pop_back();
            return true;
        }
        if (mElse.back()) {
            Error("a second ELSE for one condition");
            return true;
        }
        mElse.back() = true;
        // (A condition inside one that does not hold holds in neither part.)
        const bool parentActive = mActive.size() < 2 || mActive[mActive.size() - 2];
        // The part after ELSE holds only if the first did not and the condition around it holds.
        // Without the second test, the ELSE of a condition nested in a skipped part would switch
        // assembly back on.
        mActive.back() = parentActive && !mActive.back();
        return true;
    }
    return false;
}

// There are three outcomes: false for a reported error, true with handled set for a finished
// directive, and true with handled cleared for a name that is none, which Line then looks up as an
// instruction.
bool Assembly::Directive(const Statement& st, std::vector<uint8_t>* bytes, bool* handled) {
    *handled = true;
    const std::string& op = st.op;
    if (op == "ORG" || op == "RMB" || op == "SETDP") {
        Value v;
        if (!Eval(st.operand, &v)) return false;
        // Each of these changes addresses or the choice of forms for the lines after it, so a
        // value that only the second pass knows would come too late.
        if (!v.known) return Error(op + " needs a value known where it stands");
        if (op == "ORG") {
            if (v.v < 0 || v.v > 0xFFFF) return Error("ORG outside $0000-$FFFF");
            mHere = v.v;
        } else if (op == "RMB") {
            if (v.v < 0 || mHere + v.v > 0x10000) return Error("RMB out of range");
            // Only noted here. Line adds it after listing, so the listing shows where the reserved
            // space begins.
            mReserve = v.v;
        } else {
            if (v.v < 0 || v.v > 0xFF) return Error("SETDP takes a page 0-255");
            // Emits nothing. It tells MemoryOperand which page it may address with the direct
            // form; the program itself has to load the DP register with the same page.
            mDp = v.v;
        }
        return true;
    }
    if (op == "END") {
        mEnded = true;
        return true;
    }
    if (op == "FCB" || op == "FDB") {
        if (st.operand.empty()) return Error(op + " needs values");
        for (const std::string& raw : SplitTop(st.operand)) {
            const std::string item = Trim(raw);
            // Only FCB takes strings, and they can be mixed with values: FCB "AB",0 emits 41 42
            // 00. In FDB a quoted text goes to Eval, which refuses the quote.
            if (op == "FCB" && item.size() >= 2 && item.front() == '"' && item.back() == '"') {
                for (size_t i = 1; i + 1 < item.size(); ++i) bytes->push_back(uint8_t(item[i]));
                continue;
            }
            Value v;
            if (!Eval(item, &v)) return false;
            if (!(op == "FCB" ? Byte(v, bytes) : Word(v, bytes))) return false;
        }
        return true;
    }
    if (op == "FCC") {
        const std::string& s = st.operand;
        // The length test keeps a single character from passing as both delimiters. /AB/ emits 41
        // 42, and two delimiters with nothing between them emit no byte.
        if (s.size() < 2 || s.back() != s.front())
            return Error("FCC needs a text between two equal delimiters");
        for (size_t i = 1; i + 1 < s.size(); ++i) bytes->push_back(uint8_t(s[i]));
        return true;
    }
    *handled = false;
    return true;
}

// Chooses the encoder by the kind of the table entry. Bytes are only collected here; Line stores
// them once the size has been checked, so a statement that fails leaves no part of itself in
// memory.
bool Assembly::Instruction(const Op& op, const std::string& operand, std::vector<uint8_t>* bytes) {
    switch (op.kind) {
    case Kind::Inherent:
        if (!operand.empty()) return Error(std::string(op.name) + " takes no operand");
        Opcode(op.code, bytes);
        return true;
    case Kind::Immediate: {
        if (operand.empty() || operand[0] != '#')
            return Error(std::string(op.name) + " takes an immediate operand");
        Value v;
        if (!Eval(operand.substr(1), &v)) return false;
        Opcode(op.code, bytes);
        return Byte(v, bytes);
    }
    case Kind::Branch:
    case Kind::LongBranch:
        return Relative(op.code, op.kind == Kind::LongBranch, operand, bytes);
    case Kind::Transfer: {
        const std::vector<std::string> regs = SplitTop(operand);
        if (regs.size() != 2) return Error(std::string(op.name) + " takes two registers");
        const int a = TransferCode(Upper(Trim(regs[0]))), b = TransferCode(Upper(Trim(regs[1])));
        if (a < 0 || b < 0) return Error("unknown register in " + operand);
        // Exactly one code below 8 means a 16-bit register paired with an 8-bit one.
        if ((a < 8) != (b < 8)) return Error("registers of different sizes: " + operand);
        Opcode(op.code, bytes);
        // The first register goes in the high half and the second in the low half: TFR A,B has the
        // codes 8 and 9 and emits 1F 89.
        bytes->push_back(uint8_t(a << 4 | b));
        return true;
    }
    case Kind::Stack:
        return RegisterList(op, operand, bytes);
    case Kind::Lea: {
        const bool indirect = !operand.empty() && operand.front() == '[';
        if (indirect) {
            if (operand.back() != ']') return Error("a ']' is missing");
            return Indexed(op.code, operand.substr(1, operand.size() - 2), true, bytes);
        }
        // A plain address has no comma and would give one part, so LEAX $1000 is refused here.
        // LEAX ,X passes because its empty offset counts as a part.
        if (SplitTop(operand).size() != 2) return Error(std::string(op.name) + " takes an indexed operand");
        return Indexed(op.code, operand, false, bytes);
    }
    case Kind::Memory:
        return MemoryOperand(op, operand, bytes);
    }
    return Error("unknown operation");
}

// The forms are told apart by the first character and then by the number of commas: '#' is
// immediate, '[' indirect, two parts indexed and one part an address. The operand is a copy
// because a '<' or '>' is cut from it.
bool Assembly::MemoryOperand(const Op& op, std::string operand, std::vector<uint8_t>* bytes) {
    if (operand.empty()) return Error(std::string(op.name) + " needs an operand");
    if (operand[0] == '#') {
        if (op.imm == kNone) return Error(std::string(op.name) + " has no immediate form");
        Value v;
        if (!Eval(operand.substr(1), &v)) return false;
        Opcode(op.imm, bytes);
        return op.wide ? Word(v, bytes) : Byte(v, bytes);
    }
    if (operand[0] == '[') {
        if (operand.back() != ']') return Error("a ']' is missing");
        return Indexed(op.idx, operand.substr(1, operand.size() - 2), true, bytes);
    }
    if (SplitTop(operand).size() == 2) return Indexed(op.idx, operand, false, bytes);
    if (SplitTop(operand).size() > 2) return Error("too many commas in " + operand);

    // An address: direct when it lies in the page SETDP names (or with '<'), else extended.
    int forced = kFormUnset;
    if (operand[0] == '<') forced = kFormDirect;
    if (operand[0] == '>') forced = kFormExtended;
    if (forced != kFormUnset) operand = operand.substr(1);
    Value v;
    if (!Eval(operand, &v)) return false;
    int& form = mForms[size_t(mLine)];
    // The first pass decides, and the second keeps the decision even if a shorter form has become
    // possible. With page 0, LDA $40 emits 96 40 and LDA $1234 emits B6 12 34. A symbol not met
    // yet gets the extended form, which can hold any address.
    if (mPass == 1 || form == kFormUnset) {
        if (forced != kFormUnset)
            form = forced;
        else
            form = v.known && op.dir != kNone && ((v.v >> 8) & 0xFF) == mDp && v.v >= 0 && v.v <= 0xFFFF
                       ? kFormDirect
                       : kFormExtended;
    }
    if (form == kFormDirect) {
        if (op.dir == kNone) return Error(std::string(op.name) + " has no direct form");
        if (mPass == 2 && ((v.v >> 8) & 0xFF) != mDp && forced == kFormUnset)
            return Error("the address left the direct page between the passes");
        Opcode(op.dir, bytes);
        // Only the low byte is emitted; the processor takes the high byte from DP. A forced '<'
        // skips the page test above, so the source answers for the page.
        bytes->push_back(uint8_t(v.v));
        return true;
    }
    Opcode(op.ext, bytes);
    return Word(v, bytes);
}

// inner comes without its brackets. One part is an address and allowed only as indirect; two parts
// are an offset and a register. The result is the opcode, a postbyte that encodes the mode and,
// for some modes, one or two offset bytes.
bool Assembly::Indexed(int code, const std::string& inner, bool indirect, std::vector<uint8_t>* bytes) {
    if (code == kNone) return Error("no indexed form");
    const std::vector<std::string> parts = SplitTop(inner);
    if (parts.size() == 1) {
        // [address]: extended indirect.
        if (!indirect) return Error("an indexed operand needs a register");
        Value v;
        if (!Eval(Trim(parts[0]), &v)) return false;
        Opcode(code, bytes);
        // This postbyte says that a 16-bit address follows: LDA [$1234] emits A6 9F 12 34.
        bytes->push_back(0x9F);
        return Word(v, bytes);
    }
    if (parts.size() != 2) return Error("too many commas in an indexed operand");
    std::string left = Trim(parts[0]);
    std::string reg = Upper(Trim(parts[1]));
    // Bit 4 of the postbyte marks an indirect operand and is combined with each mode that allows
    // it.
    const uint8_t ind = indirect ? 0x10 : 0x00;

    // Auto increment and decrement.
    int pre = 0, post = 0;
    while (!reg.empty() && reg.front() == '-') ++pre, reg.erase(0, 1);
    while (!reg.empty() && reg.back() == '+') ++post, reg.pop_back();
    reg = Trim(reg);
    if (pre || post) {
        const int bits = IndexBits(reg);
        if (bits < 0) return Error("auto increment and decrement take X, Y, U or S");
        if (!left.empty()) return Error("no offset with auto increment or decrement");
        if (pre > 2 || post > 2 || (pre && post)) return Error("bad auto increment or decrement");
        // The 6809 has the indirect form for steps of two only.
        if (indirect && (pre == 1 || post == 1))
            return Error("no indirect form of a single increment or decrement");
        // The last case needs no test, since the checks above leave only a decrement by two. ,X+
        // gives 80, and ,--Y gives 83 with the bits of Y, which is A3.
        const uint8_t mode = post == 1 ? 0x80 : post == 2 ? 0x81 : pre == 1 ? 0x82 : 0x83;
        Opcode(code, bytes);
        bytes->push_back(uint8_t(mode | bits | ind));
        return true;
    }

    const bool pc = reg == "PC" || reg == "PCR";
    const int bits = IndexBits(reg);
    // IndexBits gives -1 for PC and PCR as well, so they have to be recognised first.
    if (!pc && bits < 0) return Error("unknown index register " + reg);

    // Accumulator offsets.
    const std::string acc = Upper(left);
    // The accumulators win over symbols of the same name: B,Y is the offset in register B,
    // postbyte A5. With PC or PCR there is no accumulator form, so the name is then taken as a
    // symbol.
    if (!pc && (acc == "A" || acc == "B" || acc == "D")) {
        const uint8_t mode = acc == "A" ? 0x86 : acc == "B" ? 0x85 : 0x8B;
        Opcode(code, bytes);
        bytes->push_back(uint8_t(mode | bits | ind));
        return true;
    }

    int forced = kFormUnset;
    if (!left.empty() && left[0] == '<') forced = kFormOffset8;
    if (!left.empty() && left[0] == '>') forced = kFormOffset16;
    if (forced != kFormUnset) left = Trim(left.substr(1));
    // An empty offset counts as a known 0, which selects the form without offset bytes below.
    Value v{0, true};
    if (!left.empty() && !Eval(left, &v)) return false;
    if (left.empty() && pc) return Error("a PC-relative operand needs an offset");

    int& form = mForms[size_t(mLine)];
    const int opSize = OpcodeSize(code);
    if (pc) {
        // PCR names an address, PC an offset. The offset counts from the end of the instruction.
        auto offset = [&](int size) {
            // size is the number of offset bytes, and the 1 is the postbyte. For LEAX $1010,PCR at
            // $1000 the instruction ends at $1003 with a short offset, so it emits 30 8C 0D.
            return reg == "PCR" ? v.v - (mStatementAddress + opSize + 1 + size) : v.v;
        };
        if (mPass == 1 || form == kFormUnset) {
            if (forced != kFormUnset)
                form = forced;
            else
                form = v.known && offset(1) >= -128 && offset(1) <= 127 ? kFormOffset8 : kFormOffset16;
        }
        Opcode(code, bytes);
        if (form == kFormOffset8) {
            bytes->push_back(uint8_t(0x8C | ind));
            const int32_t o = offset(1);
            if (mPass == 2 && (o < -128 || o > 127))
                return Error("the PC-relative offset does not fit 8 bits");
            bytes->push_back(uint8_t(o));
            return true;
        }
        bytes->push_back(uint8_t(0x8D | ind));
        // The long form is one byte longer than the short one, so the distance is computed again
        // from its own end.
        return Word(Value{offset(2), v.known}, bytes);
    }

    // Takes the shortest form that fits a known value and 16 bits for an unknown one: STA 5,X
    // emits A7 05 and STA 20,X emits A7 88 14. The 5-bit form is closed to indirect operands,
    // because its offset occupies bit 4, so [5,X] uses 8 bits and gives 98 05.
    if (mPass == 1 || form == kFormUnset) {
        if (forced != kFormUnset)
            form = forced;
        else if (left.empty() || (v.known && v.v == 0))
            form = kFormOffsetNone;
        else if (v.known && !indirect && v.v >= -16 && v.v <= 15)
            form = kFormOffset5;
        else if (v.known && v.v >= -128 && v.v <= 127)
            form = kFormOffset8;
        else
            form = kFormOffset16;
    }
    Opcode(code, bytes);
    switch (form) {
    case kFormOffsetNone:
        if (mPass == 2 && v.v != 0) return Error("the offset changed between the passes");
        bytes->push_back(uint8_t(0x84 | bits | ind));
        return true;
    case kFormOffset5:
        if (mPass == 2 && (v.v < -16 || v.v > 15)) return Error("the offset changed between the passes");
        // The offset is stored in the postbyte itself as five bits of two's complement: -1,X gives
        // 1F and -1,Y gives 3F.
        bytes->push_back(uint8_t(bits | (v.v & 0x1F)));
        return true;
    case kFormOffset8:
        if (mPass == 2 && (v.v < -128 || v.v > 127)) return Error("the offset does not fit 8 bits");
        bytes->push_back(uint8_t(0x88 | bits | ind));
        bytes->push_back(uint8_t(v.v));
        return true;
    default:
        bytes->push_back(uint8_t(0x89 | bits | ind));
        return Word(v, bytes);
    }
}

bool Assembly::Relative(int code, bool wide, const std::string& operand, std::vector<uint8_t>* bytes) {
    Value v;
    if (!Eval(operand, &v)) return false;
    // The processor adds the offset to the address of the next instruction, so the whole length is
    // subtracted. BRA * is two bytes long and emits 20 FE, an offset of -2.
    const int size = OpcodeSize(code) + (wide ? 2 : 1);
    const int32_t offset = v.v - (mStatementAddress + size);
    Opcode(code, bytes);
    // The mask lets a long branch wrap around the 64K space. LBRA $0010 at $FFF0 ends at $FFF3 and
    // emits the offset $001D; unmasked, the difference of -65507 would be refused by Word.
    if (wide) return Word(Value{offset & 0xFFFF, v.known}, bytes);
    if (mPass == 2 && (offset < -128 || offset > 127))
        return Error("the branch target is " + std::to_string(offset) + " bytes away, beyond a short branch");
    bytes->push_back(uint8_t(offset));
    return true;
}

// The list becomes a mask with one bit for each register, so the order written does not matter and
// a repeated name changes nothing. PSHS A,B,X emits 34 16. An empty list is an error, because
// SplitTop returns one empty name for it.
bool Assembly::RegisterList(const Op& op, const std::string& operand, std::vector<uint8_t>* bytes) {
    Opcode(op.code, bytes);
    // With '#' the mask is given as a number and no register names are checked.
    if (!operand.empty() && operand[0] == '#') {
        Value v;
        if (!Eval(operand.substr(1), &v)) return false;
        return Byte(v, bytes);
    }
    uint8_t mask = 0;
    for (const std::string& raw : SplitTop(operand)) {
        const std::string r = Upper(Trim(raw));
        uint8_t bit = 0;
        if (r == "CC") bit = 0x01;
        if (r == "A") bit = 0x02;
        if (r == "B") bit = 0x04;
        if (r == "D") bit = 0x06;
        if (r == "DP") bit = 0x08;
        if (r == "X") bit = 0x10;
        if (r == "Y") bit = 0x20;
        // The same bit means U for the S stack and S for the U stack. The stack's own pointer
        // matches nothing and is refused below.
        if (r == (op.userStack ? "S" : "U")) bit = 0x40;
        if (r == "PC") bit = 0x80;
        if (!bit) return Error("register " + r + " cannot be in the list of " + op.name);
        mask |= bit;
    }
    bytes->push_back(mask);
    return true;
}

void Assembly::List(const std::string& text, int32_t address, const std::vector<uint8_t>& bytes, bool value) {
    char head[48];
    std::string hex;
    // The first row holds up to five bytes, ten digits in a column of eleven. The others follow on
    // rows of their own so that the source text stays aligned.
    size_t shown = std::min<size_t>(bytes.size(), 5);
    for (size_t i = 0; i < shown; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        hex += b;
    }
    if (address < 0)
        std::snprintf(head, sizeof head, "%5d        ", mLine + 1);
    else
        std::snprintf(head, sizeof head, "%5d %c%04X  ", mLine + 1, value ? '=' : ' ',
                      unsigned(address) & 0xFFFFu);
    char row[24];
    std::snprintf(row, sizeof row, "%-11s", hex.c_str());
    // The source text goes on the first row only.
    mList << head << row << " " << text << "\n";
    // Long data: the rest, five bytes a row.
    for (size_t i = shown; i < bytes.size(); i += 5) {
        std::string more;
        for (size_t k = i; k < bytes.size() && k < i + 5; ++k) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", bytes[k]);
            more += b;
        }
        // Each further row shows its own address: twelve bytes at $2000 give rows at $2000, $2005
        // and $200A.
        std::snprintf(head, sizeof head, "       %04X  ", unsigned(address + int32_t(i)) & 0xFFFFu);
        mList << head << more << "\n";
    }
}

} // namespace asm6809_source

// An empty file in a diagnostic means the main source, so the caller's name is put in its place.
// Each error becomes one line in the form file:line: message.
std::string Program::ErrorText(const std::string& name) const {
    std::string text;
    for (const Diagnostic& d : errors)
        text += (d.file.empty() ? name : d.file) + ":" + std::to_string(d.line) + ": " + d.message + "\n";
    return text;
}

// Takes text whose includes are already expanded; an INCLUDE left in it is reported as an unknown
// operation. Line numbers in errors and in the listing count from 1 in this text.
Program Assemble(const std::string& source) {
    asm6809_source::Assembly assembly(source);
    return assembly.Run();
}

namespace asm6809_source {

// Where a line of the expanded source came from.
struct Origin {
    std::string file; // empty: the source itself
    int line = 0;
};

// Binary mode passes the bytes on as they are, and Expand removes the carriage returns. On failure
// the caller's text is left as it was.
bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// ---- 6800 sources ----
// A file included with INCLUDE6800 is 6800 source in the crasm dialect: each of its statements
// becomes the 6809 statements that do the same to the registers, the flags and memory. The 6800
// mnemonics that the 6809 lacks are rewritten (LDAA is LDA, INX is LEAX 1,X, TAB is TFR A,B with
// TSTB for the flags, ABA adds B through the stack...); TST also clears C, as on the 6800; SEI and
// CLI mask and unmask both interrupts (the 6809's IRQ and FIRQ); crasm's CODE starts a new scope
// for the local labels (those starting with '.'), DB and DW are FCB and FDB, "* =" is ORG and CPU
// is left out. Its own includes are 6800 source too.

// The 6809 lines of a 6800 mnemonic that the 6809 spells otherwise ("%" stands for the operand);
// null: the mnemonic is the 6809's own.
const char* const* Rewrite6800(const std::string& upper) {
    static const struct {
        const char* name;
        // Unused places are null because the initialiser leaves them out, and the first null ends
        // the list for From6800.
        const char* lines[3];
    } kRewrites[] = {
        {"LDAA", {"LDA %"}},
        {"LDAB", {"LDB %"}},
        {"STAA", {"STA %"}},
        {"STAB", {"STB %"}},
        {"ORAA", {"ORA %"}},
        {"ORAB", {"ORB %"}},
        {"CPX", {"CMPX %"}},
        {"INX", {"LEAX 1,X"}},
        {"DEX", {"LEAX -1,X"}},
        {"INS", {"LEAS 1,S"}},
        {"DES", {"LEAS -1,S"}},
        {"TSX", {"TFR S,X"}},
        {"TXS", {"TFR X,S"}},
        {"PSHA", {"PSHS A"}},
        {"PSHB", {"PSHS B"}},
        {"PULA", {"PULS A"}},
        {"PULB", {"PULS B"}},
        {"TAB", {"TFR A,B", "TSTB"}},
        {"TBA", {"TFR B,A", "TSTA"}},
        {"ABA", {"PSHS B", "ADDA ,S+"}},
        {"SBA", {"PSHS B", "SUBA ,S+"}},
        {"CBA", {"PSHS B", "CMPA ,S+"}},
        {"TAP", {"TFR A,CC"}},
        {"TPA", {"TFR CC,A"}},
        {"SEI", {"ORCC #$50"}},
        {"CLI", {"ANDCC #$AF"}},
        {"SEC", {"ORCC #$01"}},
        {"CLC", {"ANDCC #$FE"}},
        {"SEV", {"ORCC #$02"}},
        {"CLV", {"ANDCC #$FD"}},
        {"TST", {"TST %", "ANDCC #$FE"}},
        {"TSTA", {"TSTA", "ANDCC #$FE"}},
        {"TSTB", {"TSTB", "ANDCC #$FE"}},
        {"DB", {"FCB %"}},
        {"DW", {"FDB %"}},
    };
    for (const auto& r : kRewrites)
        if (upper == r.name) return r.lines;
    return nullptr;
}

// The text with each local label (a symbol starting with '.', outside quotes) given its scope.
std::string ScopeLocals(const std::string& text, int scope) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A character constant is copied with its character, so the one for '.' is not taken for
        // the start of a label.
        if (c == '\'' && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        // The character before must not belong to a symbol, so a dot inside a name such as a.b is
        // left alone. One after it must, so a dot standing by itself is kept too.
        const bool starts = c == '.' && (i == 0 || !SymbolChar(text[i - 1])) && i + 1 < text.size() &&
                            SymbolChar(text[i + 1]);
        if (!starts) {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && SymbolChar(text[end])) ++end;
        // In scope 2 the label .loop becomes .loop$2, so the same local name can be used again
        // after the next CODE.
        out += text.substr(i, end - i) + "$" + std::to_string(scope);
        i = end - 1;
    }
    return out;
}

// The 6809 lines of a 6800 statement (none for a comment, CODE or CPU).
std::vector<std::string> From6800(const std::string& line, int* scope) {
    const std::string trimmed = Trim(line);
    // Tested before Split, which would take a line with '*' in the first column for a comment.
    if (trimmed.size() > 1 && trimmed[0] == '*' && Trim(trimmed.substr(1))[0] == '=')
        return {"        ORG " + Trim(Trim(trimmed.substr(1)).substr(1))};
    Statement st = Split(line);
    // Counted before the label is given its scope, so a local label on the CODE line already
    // belongs to the new one.
    if (st.op == "CODE") ++*scope;
    // crasm's IF a=b, a>b, a<b or a: the 6809 source's test of the difference.
    if (st.op == "IF") {
        static const struct {
            char sign;
            const char* test;
        } kSigns[] = {{'=', "IFEQ"}, {'>', "IFGT"}, {'<', "IFLT"}};
        std::string test = "IFNE";
        for (const auto& k : kSigns) {
            const size_t at = st.operand.find(k.sign);
            if (at == std::string::npos) continue;
            test = k.test;
            // Comparing two values becomes comparing their difference with 0: IF a>b turns into
            // IFGT (a)-(b). The parentheses keep looser operators inside each side together. An
            // operand without any of the three signs keeps IFNE, true for a value other than zero.
            st.operand = "(" + st.operand.substr(0, at) + ")-(" + st.operand.substr(at + 1) + ")";
            break;
        }
        st.op = test;
    }
    const std::string label = ScopeLocals(st.label, *scope);
    // The line is returned even when its label is empty, so comments and CPU leave an empty line
    // in the expanded text.
    if (st.op.empty() || st.op == "CODE" || st.op == "CPU") return {label};
    const std::string operand = ScopeLocals(st.operand, *scope);
    const char* const* rewrite = Rewrite6800(st.op);
    // The blank after the label matters when there is none: it keeps the operation out of the
    // first column, where Split would take it for a label.
    if (!rewrite) return {label + " " + st.op + " " + operand};
    std::vector<std::string> lines;
    for (int k = 0; k < 3 && rewrite[k]; ++k) {
        std::string text = rewrite[k];
        const size_t at = text.find('%');
        // One replacement is enough, and the operand is not searched again, so a binary number in
        // it keeps its own '%'.
        if (at != std::string::npos) text.replace(at, 1, operand);
        // Only the first line carries the label; on every line it would be defined twice.
        lines.push_back((k == 0 ? label : std::string()) + " " + text);
    }
    return lines;
}

// The lines of a file with its includes in their place (a 6800 file's lines as the 6809's); an
// include that fails is an error of its line and stays out.
// `scope` counts the CODE scopes of all the 6800 files.
void Expand(const std::string& text, const std::string& path, const std::string& shown, int depth, bool m6800,
            int* scope, std::string* out, std::vector<Origin>* origins, std::vector<Diagnostic>* errors) {
    const size_t slash = path.find_last_of('/');
    // Included names are relative to the folder of the file that includes them, not to that of the
    // main source. A path without a slash gives an empty folder.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const Statement st = Split(line);
        // Conditions are not evaluated yet at this stage, so an INCLUDE inside a part that will be
        // skipped is still read, and its file must exist.
        if (st.op != "INCLUDE" && st.op != "INCLUDE6800") {
            for (const std::string& statement :
                 m6800 ? From6800(line, scope) : std::vector<std::string>{line}) {
                *out += statement + "\n";
                // One origin for each line of output, without exception. AssembleFile uses the
                // line number of an error as an index into this list.
                origins->push_back({shown, number});
            }
            continue;
        }
        std::string name = st.operand;
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        std::string included;
        // The main source has depth 0, so includes can be nested eight deep. The limit also stops
        // a file that includes itself.
        if (name.empty() || depth >= 8) {
            errors->push_back(
                {number, name.empty() ? "INCLUDE needs a file name" : "includes nested too deep", shown});
        } else if (!ReadText(folder + name, &included)) {
            errors->push_back({number, name + " cannot be read", shown});
        } else {
            // Once inside a 6800 file, a plain INCLUDE keeps the translation on. The scope counter
            // is passed by pointer, so a CODE in one file never reuses the number of a CODE in
            // another.
            Expand(included, folder + name, name, depth + 1, m6800 || st.op == "INCLUDE6800", scope, out,
                   origins, errors);
        }
    }
}

} // namespace asm6809_source

Program AssembleFile(const std::string& path) {
    using namespace asm6809_source;
    std::string text, expanded;
    Program failed;
    if (!ReadText(path, &text)) {
        failed.errors.push_back({0, "the source cannot be read", ""});
        return failed;
    }
    std::vector<Origin> origins;
    int scope = 0;
    Expand(text, path, "", 0, false, &scope, &expanded, &origins, &failed.errors);
    // Returns before assembling, because the symbols of a file that could not be included would
    // each be reported as undefined.
    if (!failed.errors.empty()) return failed;
    Program program = Assemble(expanded);
    // Each error names the file and line it stands on.
    for (Diagnostic& d : program.errors)
        if (d.line >= 1 && size_t(d.line) <= origins.size()) {
            // The origins count from 0 and the lines from 1. Only the errors are mapped back; the
            // listing keeps the numbering of the expanded text.
            const Origin& o = origins[size_t(d.line - 1)];
            d.file = o.file;
            d.line = o.line;
        }
    return program;
}

// Copies the addresses from from up to, but not including, to. Bytes that the program did not
// write take the fill value, so gaps left by ORG and RMB do not show up as zeros from memory.
std::vector<uint8_t> Image(const Program& program, uint32_t from, uint32_t to, uint32_t size, uint8_t fill) {
    if (to > 0x10000) to = 0x10000;
    // Without this the unsigned subtraction below would wrap. A reversed range becomes an empty
    // one, and the image is then nothing but fill.
    if (from > to) from = to;
    const uint32_t length = to - from;
    if (size < length) size = length;
    std::vector<uint8_t> image(size, fill);
    // The range is placed at the end of the image and the padding goes in front. With from $F800,
    // to $10000 and a size of 4096, the 2048 bytes start at offset 2048.
    const uint32_t base = size - length;
    for (uint32_t a = from; a < to; ++a)
        if (program.written[a]) image[base + (a - from)] = program.memory[a];
    return image;
}

} // namespace asm6809
