// The test build compiles the .cpp files of a library or test program in batches, several files
// as one unit (cmake/Unity.cmake), so whatever one file leaves at file scope is seen by the files
// after it in its batch. Two files that both keep a helper `Clamp` stop compiling; worse, when the
// two take different arguments, a call in the second file may quietly pick the first file's
// helper. Which files share a batch shifts whenever a file is added, so this test holds every
// library and test program to the rules as a whole, the same on every run:
//  - a name local to a file (declared at the top of an unnamed namespace, or `static`, `const` or
//    `constexpr` at namespace scope) is declared by no other file of the same library;
//  - a file-local function is not named like a free function of a header that the library's
//    files include (the helper could take over calls meant for the header's function);
//  - a macro #defined in a .cpp file is #undef'd in that file;
//  - no `using namespace` at namespace scope in a .cpp file.
// Files listed in cmake/UnityOptOut.txt are compiled alone and are exempt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace unity_lint {

namespace fs = std::filesystem;

// One unit of C++ source as the parser sees it. String and character literals arrive as the fixed
// texts "" and '' with ident false, so nothing written inside a literal can pass for a name, a
// bracket or a semicolon. Keywords have ident true just like names; Parser::Keyword tells them
// apart later.
struct Token {
    std::string text;
    int line;
    bool ident;
};

// A #define and the place to report it at; parameters and replacement text are not kept.
struct Macro {
    std::string name;
    int line;
};

// What Lex takes out of one file. Preprocessor lines go to defines, undefs and includes and leave
// no tokens, so the parser sees the code of both branches of an #if and #else one after the other.
struct LexedFile {
    std::vector<Token> tokens;
    std::vector<Macro> defines;
    std::set<std::string> undefs;
    std::vector<std::string> includes; // the "..." includes
};

// The cast matters: passing a negative char, such as a byte of a UTF-8 sequence, to isalpha is
// undefined behaviour.
bool IdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads one preprocessor line (with its continuations) starting at '#'.
void LexDirective(const std::string& s, size_t& i, int& line, LexedFile& out) {
    // A backslash before the newline joins the next line to the directive and still counts the
    // line, so later tokens keep their right numbers. The loop stops on the newline that ends the
    // directive and leaves it to Lex, which counts it.
    std::string text;
    while (i < s.size() && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
            i += 2;
            ++line;
            text += ' ';
            continue;
        }
        text += s[i++];
    }
    // Dropping the '#' and reading by words lets `#  define X` work the same as `#define X`.
    std::istringstream in(text.substr(1));
    std::string directive, name;
    in >> directive;
    if (directive == "define" || directive == "undef") {
        in >> name;
        // A function-like macro is read as one word with its parameter list, so the name is cut at
        // the first character that can't belong to it: `LOCAL_B(x)` becomes `LOCAL_B`, the
        // spelling that the #undef uses.
        size_t end = 0;
        while (end < name.size() && IdentChar(name[end])) ++end;
        name = name.substr(0, end);
        if (directive == "define")
            out.defines.push_back({name, line});
        else
            out.undefs.insert(name);
    } else if (directive == "include") {
        // An include in angle brackets has no quote, so open and close are both npos and nothing
        // is recorded. System headers therefore play no part in the header check.
        const size_t open = text.find('"');
        const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close != std::string::npos) out.includes.push_back(text.substr(open + 1, close - open - 1));
    }
}

// Turns source text into tokens in a single pass. Each branch of the loop consumes what it
// recognises and moves i past it; the order matters, since comments, raw strings and literal
// prefixes must be tried before the plain one-character token at the end takes their first
// character.
LexedFile Lex(const std::string& s) {
    LexedFile out;
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    // Starts on the opening quote and ends after the closing one. A backslash skips the character
    // after it, so `"a\"b"` does not end at the inner quote. With no closing quote, i runs to the
    // end of the text and the main loop stops.
    auto skipQuoted = [&](char quote) {
        for (++i; i < s.size() && s[i] != quote; ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '\n')
                ++line;
        }
        ++i;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        // Blanks leave lineStart as it is, so an indented '#' still opens a directive.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {
            LexDirective(s, i, line, out);
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i += 2;
            // The bound i + 1 < s.size() keeps the look at the next character inside the text when
            // a comment is never closed.
            while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        if (IdentStart(c)) {
            size_t end = i;
            while (end < s.size() && IdentChar(s[end])) ++end;
            std::string word = s.substr(i, end - i);
            // A raw string has to be found before ordinary literals, because backslashes and
            // quotes inside it have no special meaning and skipQuoted would stop at the wrong
            // place.
            const bool rawPrefix =
                word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (end < s.size() && s[end] == '"' && rawPrefix) {
                // R"delim( ... )delim"
                const size_t paren = s.find('(', end);
                // The closing mark is built from the delimiter between the quote and the
                // parenthesis: for `R"x(static int gC;)x"` it is `)x"`. A quote or a parenthesis
                // inside the text then does not end the string. If the mark is not found, the
                // string takes the rest of the file.
                const std::string close = ")" + s.substr(end + 1, paren - end - 1) + "\"";
                const size_t stop = s.find(close, paren);
                const size_t last = stop == std::string::npos ? s.size() : stop + close.size();
                // The newlines inside the string are counted here, since the main loop never
                // visits them.
                line += int(std::count(s.begin() + long(i), s.begin() + long(last), '\n'));
                i = last;
                out.tokens.push_back({"\"\"", line, false});
                continue;
            }
            if (end < s.size() && (s[end] == '"' || s[end] == '\'') &&
                (word == "u8" || word == "u" || word == "U" || word == "L")) {
                // The encoding prefix is dropped and makes no token, so `L"x"` reads like `"x"`
                // and the parser does not take the L for a name.
                i = end;
                continue; // the literal follows
            }
            out.tokens.push_back({word, line, true});
            i = end;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // A number is swallowed whole. The quote in `1'000` must not open a character literal,
            // the sign in `1e-5` belongs to the number, and a suffix or the `x` of `0x10` must not
            // become an identifier.
            size_t end = i + 1;
            while (end < s.size() &&
                   (IdentChar(s[end]) || s[end] == '.' || s[end] == '\'' ||
                    ((s[end] == '+' || s[end] == '-') &&
                     (s[end - 1] == 'e' || s[end - 1] == 'E' || s[end - 1] == 'p' || s[end - 1] == 'P'))))
                ++end;
            out.tokens.push_back({s.substr(i, end - i), line, false});
            i = end;
            continue;
        }
        if (c == '"' || c == '\'') {
            const int at = line;
            skipQuoted(c);
            out.tokens.push_back({c == '"' ? "\"\"" : "''", at, false});
            continue;
        }
        // `::` is one token so that a lone ':' keeps its own meaning: Parser::Name ends its scan
        // at ':' but reads a `::` before a name as a qualification.
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.tokens.push_back({"::", line, false});
            i += 2;
            continue;
        }
        // Other punctuation goes out one character at a time. `>>` therefore arrives as two '>'
        // tokens, which lets the parser close nested template arguments by plain counting.
        out.tokens.push_back({std::string(1, c), line, false});
        ++i;
    }
    return out;
}

// What a file declares at namespace scope.
struct Declared {
    // Qualified by the namespaces around it, as in `file_a::kOrg`, so that equal names in
    // different namespaces don't count as a clash.
    std::string name;
    int line;
    bool function;
};

// The result of Parser::Run. It holds copies of the names, so it stays valid after the tokens are
// gone.
struct ParsedFile {
    std::vector<Declared> local;         // names with no linkage beyond the file
    std::vector<Declared> freeFunctions; // functions of a named or the global namespace
    // `using namespace` at namespace scope: its line and the named namespace it stands in ("" for
    // the global or an unnamed namespace, which every file of a unit shares).
    std::vector<std::pair<int, std::string>> usingDirectives;
    std::set<std::string> namespaces; // the named namespaces the file opens
};

// Reads tokens as a list of declarations, without full C++ parsing. ParseBody repeats
// ParseDeclaration, which gathers the tokens of one declaration (its head) up to ';', '{' or '}'.
// A ';' hands the head to Name; a '{' hands it to OpenBrace, which enters namespaces but skips the
// bodies of functions and types. What stands inside those bodies is thus never recorded.
class Parser {
public:
    // Keeps a reference, not a copy: the token vector must live until Run has returned.
    explicit Parser(const std::vector<Token>& tokens) : mT(tokens) {}

    ParsedFile Run() {
        size_t i = 0;
        while (i < mT.size()) {
            // ParseBody returns on a '}' without consuming it. At the top level that brace matches
            // nothing, so Run steps over it; otherwise the loop would stay on the same token for
            // ever.
            ParseBody(i, false, "", "");
            if (i < mT.size()) ++i; // a stray '}'
        }
        return mOut;
    }

private:
    bool Is(size_t i, const char* text) const { return i < mT.size() && mT[i].text == text; }

    // Skips a balanced group that starts at i (an opening bracket); i ends after its closer.
    void SkipGroup(size_t& i) const {
        // One depth counter serves all three kinds of bracket, which is enough for code that
        // compiles. Angle brackets are left out because '<' may also be a comparison. If the group
        // is never closed, i ends at mT.size().
        int depth = 0;
        for (; i < mT.size(); ++i) {
            const std::string& t = mT[i].text;
            if (t == "(" || t == "[" || t == "{")
                ++depth;
            else if (t == ")" || t == "]" || t == "}") {
                if (--depth == 0) {
                    ++i;
                    return;
                }
            }
        }
    }

    // Declarations up to the '}' that closes the body (or the end); i ends on that '}'. path names
    // the enclosing named namespace, "" inside the global or an unnamed one.
    void ParseBody(size_t& i, bool local, const std::string& prefix, const std::string& path) {
        // mPath is put back on return, so after a nested namespace closes, the declarations that
        // follow are again placed in the outer one.
        const std::string saved = mPath;
        mPath = path;
        while (i < mT.size() && !Is(i, "}")) ParseDeclaration(i, local, prefix);
        mPath = saved;
    }

    // Reads one declaration starting at i. local is true inside an unnamed namespace, where names
    // count as file-local without `static` or `const`; prefix names the namespaces nested within
    // that unnamed one. The call takes at least one token unless it starts on a '}', so the loop
    // in ParseBody moves on.
    void ParseDeclaration(size_t& i, bool local, const std::string& prefix) {
        std::vector<Token> head;
        while (i < mT.size()) {
            const std::string& t = mT[i].text;
            if (t == ";") {
                ++i;
                Name(head, local, prefix);
                return;
            }
            // The brace stays in place for ParseBody, which ends on it.
            if (t == "}") { // the end of the enclosing body
                if (!head.empty()) Name(head, local, prefix);
                return;
            }
            if (t == "[" && Is(i + 1, "[")) { // an attribute
                SkipGroup(i);
                continue;
            }
            if (t == "(" || t == "[") {
                const size_t start = i;
                SkipGroup(i);
                head.push_back(mT[start]);
                // Just identifiers, '*' and '&' are kept from inside the brackets, enough for Name
                // to find gHook in `void (*gHook)()`. Commas, nested brackets and the '=' of a
                // default argument fall away, so `int F(int v = 4)` is not mistaken for a variable
                // with an initializer.
                for (size_t k = start + 1; k + 1 < i; ++k)
                    if (mT[k].text == "*" || mT[k].text == "&" || mT[k].ident) head.push_back(mT[k]);
                head.push_back(Token{t == "(" ? ")" : "]", mT[i - 1].line, false});
                continue;
            }
            // OpenBrace consumes the body and whatever belongs to the declaration after it, and
            // does the naming too, so nothing is left to do here.
            if (t == "{") {
                OpenBrace(i, head, local, prefix);
                return;
            }
            head.push_back(mT[i]);
            ++i;
        }
        if (!head.empty()) Name(head, local, prefix);
    }

    // The head is followed by '{' at i.
    void OpenBrace(size_t& i, std::vector<Token>& head, bool local, const std::string& prefix) {
        // The stripped copy decides what kind of construct this is, so an attribute or `template
        // <...>` in front does not hide the first keyword.
        std::vector<Token> h = Strip(head);
        if (!h.empty() && (h[0].text == "namespace" ||
                           (h[0].text == "inline" && h.size() > 1 && h[1].text == "namespace"))) {
            const size_t at = h[0].text == "inline" ? 2 : 1;
            ++i;
            // No name after `namespace`: from here down every declaration is file-local. The path
            // becomes "", since the names below are told apart by prefix instead.
            if (at >= h.size()) {
                ParseBody(i, true, prefix, "");
            } else {
                std::string name;
                for (size_t k = at; k < h.size(); ++k) name += h[k].text;
                // Inside `namespace a`, `namespace b {` gives the path a::b. `namespace a::b {`
                // gives the same, as the name's tokens are joined first. Within an unnamed
                // namespace the name goes into the prefix instead, so Helper in inner is recorded
                // as `inner::Helper`.
                const std::string path = local || mPath.empty() ? name : mPath + "::" + name;
                if (!local) mOut.namespaces.insert(path);
                ParseBody(i, local, local ? prefix + name + "::" : "", local ? "" : path);
            }
            // ParseBody stopped on the closing brace; step over it so the caller goes on with the
            // next declaration.
            if (i < mT.size()) ++i;
            return;
        }
        // An `extern "C"` block opens no scope, so its body is read with the surrounding local,
        // prefix and path unchanged. The language name can't be tested here because the lexer has
        // reduced the literal to \"\".
        if (h.size() == 2 && h[0].text == "extern" && h[1].text == "\"\"") {
            ++i;
            ParseBody(i, local, prefix, mPath);
            if (i < mT.size()) ++i;
            return;
        }
        size_t k = 0;
        if (k < h.size() && h[k].text == "typedef") ++k;
        if (k < h.size() &&
            (h[k].text == "struct" || h[k].text == "class" || h[k].text == "union" || h[k].text == "enum")) {
            const bool isEnum = h[k].text == "enum";
            ++k;
            bool scoped = false;
            if (isEnum && k < h.size() && (h[k].text == "class" || h[k].text == "struct")) {
                scoped = true;
                ++k;
            }
            // An unnamed type has no identifier here and records nothing. A type with a name
            // counts just inside an unnamed namespace.
            if (k < h.size() && h[k].ident && h[k].text != "final") {
                if (local) mOut.local.push_back({prefix + h[k].text, h[k].line, false});
            }
            const size_t bodyStart = i + 1;
            SkipGroup(i);
            // The names in an unscoped enum are visible in the enclosing scope and can clash like
            // variables. Those of an `enum class` need the type's name in front, so they are left
            // out.
            if (isEnum && !scoped && local) {
                // expectName is true at the start and after each comma at depth 0. In `{ kOff, kOn
                // = 2 }` this records kOff and kOn; in `kB = kA` the kA is passed over, because a
                // name has already been taken since the last comma. The depth keeps the commas of
                // a call such as `F(1, 2)` from counting.
                bool expectName = true;
                int depth = 0;
                for (size_t e = bodyStart; e + 1 < i; ++e) {
                    const std::string& t = mT[e].text;
                    if (t == "(" || t == "[" || t == "{") ++depth;
                    if (t == ")" || t == "]" || t == "}") --depth;
                    if (depth == 0 && expectName && mT[e].ident) {
                        mOut.local.push_back({prefix + t, mT[e].line, false});
                        expectName = false;
                    }
                    if (depth == 0 && t == ",") expectName = true;
                }
            }
            // Declarators after the body: `} gState;`
            std::vector<Token> rest{Token{"T", mT[i - 1].line, true}};
            // Collects what follows the type's body up to the ';', leaving out bracketed parts.
            // For `struct Rule { int a; } gRule{1};` rest becomes `T gRule`, where T stands in for
            // the type just read, and Name then finds gRule as in an ordinary variable
            // declaration.
            while (i < mT.size() && !Is(i, ";") && !Is(i, "}")) {
                if (Is(i, "(") || Is(i, "[") || Is(i, "{"))
                    SkipGroup(i);
                else
                    rest.push_back(mT[i++]);
            }
            if (Is(i, ";")) ++i;
            // Size 1 means the placeholder alone: the type declared no variable.
            if (rest.size() > 1) {
                if (h[0].text == "typedef")
                    rest.insert(rest.begin(), Token{"typedef", 0, true});
                else if (h[0].text == "static")
                    rest.insert(rest.begin(), Token{"static", 0, true});
                Name(rest, local, prefix);
            }
            return;
        }
        // A function body or a braced initializer.
        bool assigned = false, call = false;
        // A '(' before any '=' means a parameter list, so the brace opens a function body. In `int
        // gAfter = [] { return 1; }();` the '=' comes first, so the brace belongs to an
        // initializer.
        for (const Token& t : h) {
            if (t.text == "=") assigned = true;
            if (t.text == "(" && !assigned) call = true;
        }
        SkipGroup(i);
        // A function definition ends with its body and has no ';', so reading on to the next one
        // would swallow the declaration after it.
        if (!assigned && call) {
            Name(head, local, prefix, true);
            return;
        }
        // After an initializer's brace there may be more of the expression, such as the `()` that
        // calls a lambda; skip to the ';' that ends the declaration.
        while (i < mT.size() && !Is(i, ";") && !Is(i, "}")) {
            if (Is(i, "(") || Is(i, "[") || Is(i, "{"))
                SkipGroup(i);
            else
                ++i;
        }
        if (Is(i, ";")) ++i;
        Name(head, local, prefix);
    }

    // Drops attributes, alignas(), __attribute__(()) and leading template headers.
    std::vector<Token> Strip(const std::vector<Token>& head) const {
        std::vector<Token> out;
        for (size_t k = 0; k < head.size(); ++k) {
            const std::string& t = head[k].text;
            if ((t == "alignas" || t == "__attribute__" || t == "__declspec" || t == "decltype") &&
                k + 1 < head.size() && head[k + 1].text == "(") {
                int depth = 0;
                for (++k; k < head.size(); ++k) {
                    if (head[k].text == "(") ++depth;
                    if (head[k].text == ")" && --depth == 0) break;
                }
                // decltype(...) stands for a type, so one token takes its place. Keyword knows the
                // word, so it can't be picked as the declared name.
                if (t == "decltype")
                    out.push_back(Token{"decltype", head[k < head.size() ? k : 0].line, true});
                continue;
            }
            if (t == "[" && k + 1 < head.size() && head[k + 1].text == "[") {
                int depth = 0;
                for (; k < head.size(); ++k) {
                    if (head[k].text == "[") ++depth;
                    if (head[k].text == "]" && --depth == 0) break;
                }
                continue;
            }
            // Counting '<' and '>' finds the end of the parameter list, and `template <class T> T
            // Twice(T v)` goes on as `T Twice(T v)`. An explicit instantiation has no '<' after
            // the word, so it keeps `template` in front and Name turns it away.
            if (t == "template" && out.empty() && k + 1 < head.size() && head[k + 1].text == "<") {
                int depth = 0;
                for (++k; k < head.size(); ++k) {
                    if (head[k].text == "<") ++depth;
                    if (head[k].text == ">" && --depth == 0) break;
                }
                continue;
            }
            out.push_back(head[k]);
        }
        return out;
    }

    // Words that may stand in a declaration but can't be the name it declares. Name relies on this
    // when it searches backwards for the last identifier.
    static bool Keyword(const std::string& t) {
        static const std::set<std::string> kWords = {
            "alignas",   "auto",     "bool",     "char",         "const",    "constexpr", "constinit",
            "decltype",  "double",   "explicit", "extern",       "float",    "inline",    "int",
            "long",      "noexcept", "operator", "return",       "short",    "signed",    "sizeof",
            "static",    "struct",   "class",    "thread_local", "unsigned", "void",      "volatile",
            "consteval", "enum",     "union",    "typename",     "template", "throw"};
        return kWords.count(t) != 0;
    }

    // Finds the name that a declaration head introduces and files it under local, freeFunctions or
    // usingDirectives, or drops it. It first notes the specifiers and where the declarator ends,
    // then picks the name token, then decides by linkage. A head it can't name is dropped
    // silently.
    void Name(const std::vector<Token>& raw, bool local, const std::string& prefix, bool body = false) {
        const std::vector<Token> h = Strip(raw);
        if (h.empty()) return;
        const std::string& first = h[0].text;
        if (first == "using") {
            // mPath is stored with the line because CheckTree has to know whether another file
            // opens the same namespace.
            if (h.size() > 1 && h[1].text == "namespace") {
                mOut.usingDirectives.push_back({h[0].line, mPath});
            } else if (h.size() > 2 && h[2].text == "=" && local) {
                mOut.local.push_back({prefix + h[1].text, h[1].line, false});
            }
            return;
        }
        if (first == "static_assert" || first == "friend" || first == "namespace" || first == "template")
            return;
        // Operators are told apart by their operand types and have no identifier to compare.
        for (const Token& t : h)
            if (t.text == "operator") return;
        const bool typedefs = first == "typedef";
        bool isStatic = false, isExtern = false, isInline = false, isConstexpr = false;
        // The first '(' outside template arguments, before any '='.
        size_t paren = h.size(), stop = h.size();
        // Depth inside template arguments. While it is above 0, brackets and '=' are ignored, so
        // the '(' in `std::function<void(int)> gF` does not make gF a function. The test angle > 0
        // before the decrement keeps the '>' of a trailing `->` from driving it below zero.
        int angle = 0;
        for (size_t k = 0; k < h.size(); ++k) {
            const std::string& t = h[k].text;
            if (t == "static") isStatic = true;
            if (t == "extern") isExtern = true;
            if (t == "inline") isInline = true;
            if (t == "constexpr") isConstexpr = true;
            if (t == "<") ++angle;
            if (t == ">" && angle > 0) --angle;
            if (angle > 0) continue;
            // The declarator ends here: '=' starts an initializer, '[' an array bound, ':' a
            // constructor's initializer list. What follows could hold other identifiers, which
            // must not be taken for the name.
            if (t == "=" || t == "[" || t == ":") {
                stop = k;
                break;
            }
            if (t == "(" && paren == h.size()) paren = k;
        }
        Declared d{"", 0, false};
        size_t at = h.size();
        if (paren < stop) {
            // A '*' or '&' right after the parenthesis means a pointer or reference to a function
            // or array, as in `void (*gHook)()`. The name is the first identifier inside, and
            // function stays false because gHook is a variable.
            if (paren + 1 < h.size() && (h[paren + 1].text == "*" || h[paren + 1].text == "&")) {
                for (size_t k = paren + 1; k < h.size() && at == h.size(); ++k)
                    if (h[k].ident && h[k].text != "const") at = k;
            } else if (paren > 0 && h[paren - 1].ident) {
                at = paren - 1;
                d.function = !typedefs;
            }
        } else {
            // With no parameter list the name is the last identifier before stop: in `unsigned
            // char gStack[64]` the scan starts at the '[' and finds gStack at once.
            for (size_t k = stop; k-- > 0;)
                if (h[k].ident && !Keyword(h[k].text)) {
                    at = k;
                    break;
                }
        }
        if (at >= h.size() || Keyword(h[at].text)) return;
        // `int Klass::Run()` defines something declared elsewhere, so it brings no new name into
        // the file's scope.
        if (at > 0 && h[at - 1].text == "::") return; // a member or a name of another namespace
        // In `Klass::~Klass()` the token before the name is '~', which the test for `::` doesn't
        // see.
        if (at > 0 && h[at - 1].text == "~") return;
        // Outside unnamed namespaces a name clashes only with the same name in the same namespace.
        d.name = prefix + (local || mPath.empty() ? "" : mPath + "::") + h[at].text;
        d.line = h[at].line;
        if (local) {
            mOut.local.push_back(d);
            return;
        }
        // A function that isn't static has external linkage here. Returning now also keeps a const
        // return type, as in `const int F()`, from reaching the test for const objects below.
        if (d.function && !isStatic) {
            if (!typedefs) mOut.freeFunctions.push_back(d);
            return;
        }
        // Needed before the const test: `extern const int kShared` is const and yet has external
        // linkage.
        if (isExtern || isInline || typedefs) return;
        // const at the top of the type: `const T x`, `T const x`, `const T* const x`, not `const T* x`.
        bool constObject = isConstexpr;
        if (!constObject && !d.function) {
            // from is the token after the last '*' or '&', so a const counts if it applies to the
            // object itself. In `const char* const kName` from is 3 and the const at 3 makes it
            // file-local; in `const char* gText` nothing follows the '*', so gText stays external.
            size_t from = 0;
            for (size_t k = 0; k < at; ++k)
                if (h[k].text == "*" || h[k].text == "&") from = k + 1;
            for (size_t k = from; k < at; ++k)
                if (h[k].text == "const") constObject = true;
            // The last declarator mark is '&': this is a reference, not a const object.
            for (size_t k = from; k < at; ++k)
                if (from > 0 && h[from - 1].text == "&") constObject = false;
        }
        if (isStatic || constObject) mOut.local.push_back(d);
    }

    // Refers to the caller's tokens; see the constructor.
    const std::vector<Token>& mT;
    ParsedFile mOut;
    // The named namespace being read, such as `a::b`, or "" in the global or an unnamed one.
    // ParseBody sets and restores it.
    std::string mPath;
};

// For code that needs the declarations alone. The lexed file lives until Run has returned, as
// Parser requires.
ParsedFile Parse(const std::string& text) {
    const LexedFile lexed = Lex(text);
    return Parser(lexed.tokens).Run();
}

std::string ReadFile(const fs::path& path) {
    // Read in binary so the text arrives byte for byte; the lexer treats '\r' as a blank. A file
    // that can't be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The unity target a source belongs to, as the build groups them: one library per folder of
// src/, one test program per folder of tests/, one program per folder of tools/.
std::string UnityGroup(const std::string& rel) {
    // The path is relative to the root with '/' separators. Examples: src/host/Process.cpp belongs
    // to src/host, and src/a/b/x.cpp to src/a. A file directly in src/ gives "", which CheckTree
    // takes as belonging to no group.
    const size_t slash = rel.find('/');
    if (slash == std::string::npos) return "";
    const std::string top = rel.substr(0, slash);
    const size_t second = rel.find('/', slash + 1);
    if (top == "src" || top == "tools") return second == std::string::npos ? "" : rel.substr(0, second);
    if (top == "tests") {
        if (second != std::string::npos && rel.substr(slash + 1, second - slash - 1) == "support")
            return "tests/support";
        // Each folder under support_libs is a group of its own, so two of these libraries may use
        // the same file-local name.
        if (second != std::string::npos && rel.substr(slash + 1, second - slash - 1) == "support_libs") {
            const size_t third = rel.find('/', second + 1);
            return third == std::string::npos ? "" : rel.substr(0, third);
        }
        return rel.substr(0, rel.rfind('/'));
    }
    return "";
}

// One path per line, with '#' starting a comment and blanks trimmed at both ends. Entries are
// compared as exact text with the path relative to the root, so they need the form
// src/folder/File.cpp. If the list is missing, ReadFile gives "" and no file is exempt.
std::set<std::string> OptedOut(const fs::path& root) {
    std::set<std::string> out;
    std::istringstream in(ReadFile(root / "cmake" / "UnityOptOut.txt"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        size_t begin = 0;
        while (begin < line.size() && std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
        if (begin < line.size()) out.insert(line.substr(begin));
    }
    return out;
}

// A source or header with both views of it: lexed for macros and includes, parsed for
// declarations.
struct SourceInfo {
    std::string rel;
    LexedFile lexed;
    ParsedFile parsed;
};

// Every problem of the tree, one line each.
std::vector<std::string> CheckTree(const fs::path& root) {
    // Works in two passes. The first reads the whole tree into headers and groups; the second
    // checks one group at a time. They can't be merged, because includes are resolved by looking
    // them up in the finished headers map.
    const std::set<std::string> optOut = OptedOut(root);
    std::map<std::string, SourceInfo> headers; // by path relative to the root
    std::map<std::string, std::vector<SourceInfo>> groups;
    for (const char* top : {"src", "tests", "tools"}) {
        // The directory iterator throws on a missing folder, so a tree without one of the three is
        // passed over here.
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            // generic_string gives '/' on every platform, which UnityGroup, the opt-out list and
            // the keys of headers depend on.
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (ext == ".h") {
                SourceInfo info{rel, Lex(ReadFile(entry.path())), {}};
                // The parser reads the tokens from info itself, so this comes after info is built
                // and before it is moved into the map.
                info.parsed = Parser(info.lexed.tokens).Run();
                headers[rel] = std::move(info);
            } else if (ext == ".cpp" && !optOut.count(rel)) {
                const std::string group = UnityGroup(rel);
                if (group.empty()) continue;
                SourceInfo info{rel, Lex(ReadFile(entry.path())), {}};
                info.parsed = Parser(info.lexed.tokens).Run();
                groups[group].push_back(std::move(info));
            }
        }
    }
    // Includes resolve against the including file's folder, src/ and tests/.
    auto resolve = [&](const std::string& from, const std::string& include) -> std::string {
        const std::string dir = from.substr(0, from.rfind('/') + 1);
        // The including file's own folder comes first, as for a quoted include in the compiler.
        // lexically_normal folds `..`, so a path like src/a/../b/X.h matches the key src/b/X.h. A
        // header outside the three folders gives "".
        for (const std::string& base : {dir, std::string("src/"), std::string("tests/")}) {
            const std::string candidate = fs::path(base + include).lexically_normal().generic_string();
            if (headers.count(candidate)) return candidate;
        }
        return "";
    };

    std::vector<std::string> problems;
    for (const auto& [group, files] : groups) {
        // Headers reached from the group's files.
        std::set<std::string> reached;
        std::vector<std::string> pending;
        for (const SourceInfo& f : files)
            for (const std::string& inc : f.lexed.includes) pending.push_back(resolve(f.rel, inc));
        // Follows includes of includes with a work list. insert().second is false for a header
        // already reached, which ends cycles and repeats; the empty string marks an include that
        // wasn't resolved. Since resolve returns existing keys, headers[h] adds no entry.
        while (!pending.empty()) {
            const std::string h = pending.back();
            pending.pop_back();
            if (h.empty() || !reached.insert(h).second) continue;
            for (const std::string& inc : headers[h].lexed.includes) pending.push_back(resolve(h, inc));
        }
        // Bare name to place, taking in a header's static functions as well as its free ones. The
        // namespace is cut off, so `a::Run` is stored as `Run`: an unqualified call could mean
        // either function. For a name without ':' rfind gives npos, and npos + 1 is 0, which keeps
        // the whole name.
        std::map<std::string, std::string> headerFunctions;
        for (const std::string& h : reached)
            for (const auto* list : {&headers[h].parsed.freeFunctions, &headers[h].parsed.local})
                for (const Declared& d : *list)
                    if (d.function)
                        headerFunctions.emplace(d.name.substr(d.name.rfind(':') + 1),
                                                h + ":" + std::to_string(d.line));

        // emplace keeps the first place seen, so a third file with the same name is also reported
        // against the first. Directory order is unspecified, so which file counts as first may
        // differ between machines, but the clash is found either way.
        std::map<std::string, std::string> firstOwner; // name -> "file:line"
        for (const SourceInfo& f : files) {
            std::set<std::string> seen;
            for (const Declared& d : f.parsed.local) {
                // This also covers a prototype followed by its definition, and a name declared in
                // both branches of an #if.
                if (!seen.insert(d.name).second) continue; // overloads within one file are fine
                const std::string where = f.rel + ":" + std::to_string(d.line);
                const auto [it, fresh] = firstOwner.emplace(d.name, where);
                if (!fresh)
                    problems.push_back(where + ": file-local name '" + d.name + "' is also declared at " +
                                       it->second + " (same unity target " + group + ")");
                // Compared by bare name like headerFunctions, so a static `file_a::Step` is
                // reported when a reached header declares any free function Step.
                const auto header = headerFunctions.find(d.name.substr(d.name.rfind(':') + 1));
                if (d.function && header != headerFunctions.end())
                    problems.push_back(where + ": file-local function '" + d.name +
                                       "' is named like the free function at " + header->second);
            }
            for (const Macro& m : f.lexed.defines)
                if (!f.lexed.undefs.count(m.name))
                    problems.push_back(f.rel + ":" + std::to_string(m.line) + ": macro '" + m.name +
                                       "' is not #undef'd at the end of the file");
            for (const auto& [line, path] : f.parsed.usingDirectives) {
                // Inside a namespace of this file's own it stays in the file.
                bool shared = path.empty();
                // A directive inside `namespace a` reaches another file of the batch if that file
                // opens `a` as well. One at global scope, or in an unnamed namespace, has an empty
                // path and is shared from the start.
                for (const SourceInfo& other : files)
                    if (&other != &f && other.parsed.namespaces.count(path)) shared = true;
                if (shared)
                    problems.push_back(
                        f.rel + ":" + std::to_string(line) +
                        ": 'using namespace' at namespace scope reaches the files after this one");
            }
        }
    }
    return problems;
}

// Lets the tests compare plain strings; the added `()` shows whether the parser took the name for
// a function.
std::vector<std::string> LocalNames(const std::string& text) {
    std::vector<std::string> out;
    for (const Declared& d : Parse(text).local) out.push_back(d.name + (d.function ? "()" : ""));
    return out;
}

// Names are expected in the order of declaration, with an enum's own name ahead of its
// enumerators. A new kind of declaration in Parser::Name or OpenBrace should get its case here,
// both for what it must find and for what it must leave alone.
TEST(UnityBuild, FileLocalNamesAreFound) {
    const struct {
        const char* code;
        std::vector<std::string> names;
    } cases[] = {
        {"namespace {\nint Clamp(int v) { return v; }\nconstexpr int kSize = 4;\n}", {"Clamp()", "kSize"}},
        {"namespace {\nstruct Entry { int a; };\nenum Mode { kOff, kOn = 2 };\nusing Map = int;\n}",
         {"Entry", "Mode", "kOff", "kOn", "Map"}},
        {"namespace {\nvoid (*gHook)() = nullptr;\nalignas(16) unsigned char gStack[64];\n}",
         {"gHook", "gStack"}},
        {"namespace {\nstd::map<int, std::string> gNames = {{1, \"a\"}};\nint gX{3};\n}", {"gNames", "gX"}},
        {"namespace {\ntemplate <class T> T Twice(T v) { return v + v; }\n}", {"Twice()"}},
        {"namespace {\nnamespace inner {\nint Helper();\n}\n}", {"inner::Helper()"}},
        {"static int Count(const char* s) { return 0; }\nstatic int gCounter = 0;", {"Count()", "gCounter"}},
        {"constexpr int kLimit = 3;\nconst char* const kName = \"x\";\nconst float kScale = 2;",
         {"kLimit", "kName", "kScale"}},
        // In a named namespace a name meets only the same namespace's names.
        {"namespace file_a {\nconstexpr int kOrg = 1;\nstatic void Step() {}\nint Shared();\n}",
         {"file_a::kOrg", "file_a::Step()"}},
        // Not local: external names, members, types of named namespaces, operators.
        {"int Api(int);\nconst char* gText = \"x\";\nextern const int kShared;\nint Klass::Run() { return 1; "
         "}\n"
         "const Foo& Klass::Get() const { return f; }\nnamespace ns { struct S {}; int F(); }\n"
         "bool operator==(const A&, const A&);\nstruct Outer { static int sCount; };",
         {}},
        {"namespace {\nusing testing::HasSubstr;\nstatic_assert(sizeof(int) == 4, \"x\");\n"
         "bool operator<(const A& a, const A& b) { return a.v < b.v; }\n}",
         {}},
        {"namespace {\nstruct Rule { int a; } gRule{1};\nint gAfter = [] { return 1; }();\n}",
         {"Rule", "gRule", "gAfter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LocalNames(c.code), c.names);
    }
}

TEST(UnityBuild, MacrosUsingDirectivesAndFreeFunctionsAreFound) {
    const std::string code = "#define LOCAL_A 1\n#define LOCAL_B(x) (x)\n"
                             "using namespace std;\nnamespace a {\nusing namespace b;\nint Run(int);\n}\n"
                             "void Go() { using namespace c; }\n#undef LOCAL_B\n";
    const LexedFile lexed = Lex(code);
    ASSERT_EQ(lexed.defines.size(), 2u);
    EXPECT_EQ(lexed.undefs, std::set<std::string>{"LOCAL_B"});
    const ParsedFile parsed = Parser(lexed.tokens).Run();
    const std::vector<std::pair<int, std::string>> directives = {{3, ""}, {5, "a"}};
    EXPECT_EQ(parsed.usingDirectives, directives) << "inside a function it stays there";
    EXPECT_EQ(parsed.namespaces, std::set<std::string>{"a"});
    ASSERT_EQ(parsed.freeFunctions.size(), 2u);
    EXPECT_EQ(parsed.freeFunctions[0].name, "a::Run");
    EXPECT_EQ(parsed.freeFunctions[1].name, "Go");
}

// The two pointers s and t are not const themselves, so they aren't file-local, and gE is the one
// name left. Its '{' sits in a character literal; read as a real brace it would send the parser
// looking for a closing one.
TEST(UnityBuild, LiteralsAndCommentsHideTheirContents) {
    EXPECT_EQ(
        LocalNames("// static int gA = 0;\n/* static int gB; */\nconst char* s = R\"x(static int gC;)x\";\n"
                   "const char* t = \"static int gD;\";\nstatic int gE = '{';"),
        std::vector<std::string>{"gE"});
}

TEST(UnityBuild, SourcesFollowTheUnityRules) {
    // Reads the source tree when the test runs, so a change to a source file shows up without this
    // test being rebuilt.
    const std::vector<std::string> problems = CheckTree(PB_SOURCE_DIR);
    // Gathers all problems into one message, so a single run shows everything there is to mend.
    std::string report;
    for (const std::string& p : problems) report += p + "\n";
    EXPECT_TRUE(problems.empty())
        << report
        << "Give file-local helpers names of their own (or keep them in a namespace named after the "
           "file), #undef macros at the end of the file and keep `using namespace` inside functions; "
           "see cmake/Unity.cmake.";
}

} // namespace unity_lint
