// The engine's printf knows only the conversions c d i f g G s x (with flags, width and
// precision). Any other conversion writes nothing and takes no argument, so every argument
// after it shifts by one, and a %s that then receives a number crashes. This test reads the
// sources and refuses a format literal handed to one of the engine's printers that uses
// anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the first conversion of a format the engine's printf does not know, or "".
std::string FirstUnknownConversion(const std::string& fmt) {
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        size_t start = i++;
        if (i >= fmt.size()) break;
        if (fmt[i] == '%' || fmt[i] == ' ') continue;
        while (i < fmt.size() && (fmt[i] == '#' || fmt[i] == '+' || fmt[i] == ' ' || fmt[i] == '-')) ++i;
        if (i < fmt.size() && fmt[i] == '0') ++i;
        while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
        }
        if (i >= fmt.size()) return fmt.substr(start);
        if (std::string("cdifgGsx").find(fmt[i]) == std::string::npos) return fmt.substr(start, i - start + 1);
    }
    return "";
}

// Joins adjacent string literals ("a" "b") and keeps their escaped text as written.
std::string JoinLiterals(const std::string& text) {
    static const std::regex lit(R"re("((?:[^"\\]|\\.)*)")re");
    std::string out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lit); it != std::sregex_iterator(); ++it)
        out += (*it)[1].str();
    return out;
}

} // namespace

TEST(LogFormat, UnknownConversionsAreFound) {
    EXPECT_EQ(FirstUnknownConversion("%d %s %5.2f %-8x %%u %c %G"), "");
    EXPECT_EQ(FirstUnknownConversion("value %u"), "%u");
    EXPECT_EQ(FirstUnknownConversion("%08lx"), "%08l");
    EXPECT_EQ(FirstUnknownConversion("%p"), "%p");
    EXPECT_EQ(FirstUnknownConversion("%X"), "%X");
}

TEST(LogFormat, EngineFormatsUseOnlyKnownConversions) {
    // The format is the first string literal of the call: the printers whose format comes
    // later take no string before it.
    static const std::regex call(
        R"re(\b(DebugLog|DebugTrace|DebugPrintf|StrPrintf|FilePrintf|ReportParseError)\s*\(([^;"]*?)((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    std::vector<std::string> problems;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PB_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            std::string bad = FirstUnknownConversion(JoinLiterals((*it)[3].str()));
            if (!bad.empty()) {
                size_t line = 1 + std::count(text.begin(), text.begin() + it->position(), '\n');
                problems.push_back(entry.path().string() + ":" + std::to_string(line) + ": " + bad);
            }
        }
    }
    std::string report;
    for (const auto& p : problems) report += p + "\n";
    EXPECT_TRUE(problems.empty()) << report;
}
