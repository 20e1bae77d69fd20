// The portrait form of the menus' UI files (tools/portraitui): a menu that fits the portrait width
// keeps its sizes and is centred; a wide one is stacked, titles over the left part over the right
// part, within the portrait layout; a heads-up display keeps its buttons by the nearest edges; a
// file that is no UI file is refused with the reason; and every screen of the demo data has a
// portrait form whose controls stand on the portrait screen.

#include "PortraitLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace portrait_layout_test {

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

// The places of the named controls (mName, then mX, mY, mWidth, mHeight of the same element).
std::map<std::string, Box> Boxes(const std::string& text) {
    std::map<std::string, Box> out;
    static const std::regex name(R"(<mName>([^<]*)</mName>)"), value(R"(<m(X|Y|Width|Height)>([-0-9.]+)</m)");
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, name))
            current = m[1];
        else if (!current.empty() && std::regex_search(line, m, value)) {
            Box& b = out[current];
            const float v = std::stof(m[2]);
            (m[1] == "X" ? b.x : m[1] == "Y" ? b.y : m[1] == "Width" ? b.w : b.h) = v;
        }
    }
    return out;
}

std::string Portrait(const std::string& landscape) {
    std::string out, error;
    EXPECT_TRUE(PortraitLayout(landscape, &out, &error)) << error;
    return out;
}

std::string Control(const char* tag, const char* name, float x, float y, float w, float h,
                    const std::string& inner = "") {
    std::ostringstream s;
    s << "\t<" << tag << ">\n\t\t<mName>" << name << "</mName>\n\t\t<mX>" << x << "</mX>\n\t\t<mY>" << y
      << "</mY>\n\t\t<mWidth>" << w << "</mWidth>\n\t\t<mHeight>" << h << "</mHeight>\n"
      << inner << "\t</" << tag << ">\n";
    return s.str();
}

std::string Screen(const std::string& controls) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a screen\n     of two lines "
           "-->\n<GUIComponentScreen>\n"
           "\t<mName>Screen</mName>\n\t<mX>0</mX>\n\t<mY>0</mY>\n\t<mWidth>1920</mWidth>\n\t<mHeight>1080</"
           "mHeight>\n" +
           controls + "</GUIComponentScreen>\n";
}

TEST(PortraitLayoutTest, ANarrowMenuKeepsItsSizesAndStandsCentred) {
    const std::string landscape = Screen(
        Control("GUIGraphic", "Panel", 660, 300, 600, 660) +
        Control("GUIControllerInterface", "List", 700, 320, 520, 640,
                Control("GUIHighlightButton", "Play", 720, 340, 480, 80) +
                    "\t\t<mText>Play a Table</mText>\n\t\t<mReleaseCallback>PlayCB</mReleaseCallback>\n"));
    const std::string portrait = Portrait(landscape);
    const auto b = Boxes(portrait);
    EXPECT_FLOAT_EQ(b.at("Screen").w, 1080);
    EXPECT_FLOAT_EQ(b.at("Screen").h, 1920);
    // The panel 600 x 660 centred: across at 240, down at (1920 - 660) / 2.
    EXPECT_FLOAT_EQ(b.at("Panel").x, 240);
    EXPECT_FLOAT_EQ(b.at("Panel").y, 630);
    EXPECT_FLOAT_EQ(b.at("Panel").w, 600);
    EXPECT_FLOAT_EQ(b.at("Panel").h, 660);
    // Everything moved by the same step: the list and its button keep their places on the panel.
    EXPECT_FLOAT_EQ(b.at("List").x - b.at("Panel").x, 40);
    EXPECT_FLOAT_EQ(b.at("Play").y - b.at("Panel").y, 40);
    EXPECT_FLOAT_EQ(b.at("Play").w, 480);
    // What is no place or size stays as written, comments and callbacks too.
    for (const char* kept : {"<!-- a screen\n     of two lines -->", "<mText>Play a Table</mText>",
                             "<mReleaseCallback>PlayCB</mReleaseCallback>", "<?xml version=\"1.0\""})
        EXPECT_NE(portrait.find(kept), std::string::npos) << kept;
}

TEST(PortraitLayoutTest, AWideMenuStandsTitleOverLeftOverRightWithinTheScreen) {
    // A title band, a wide two-column button list (taken button by button) and a back button.
    std::string columns;
    for (int i = 0; i < 4; ++i) {
        columns +=
            Control("GUIButtonGeneric", ("Left" + std::to_string(i)).c_str(), 120, 210 + 72 * i, 820, 64);
        columns +=
            Control("GUIButtonGeneric", ("Right" + std::to_string(i)).c_str(), 980, 210 + 72 * i, 820, 64);
    }
    const std::string landscape =
        Screen(Control("GUITextLabel", "Title", 360, 60, 1200, 60) +
               Control("GUIControllerInterface", "Buttons", 100, 200, 1720, 300, columns) +
               Control("GUIButtonGeneric", "Back", 80, 960, 420, 80));
    const auto b = Boxes(Portrait(landscape));
    for (const auto& [name, box] : b) {
        EXPECT_GE(box.x, 0) << name;
        EXPECT_LE(box.x + box.w, 1080.01f) << name;
        EXPECT_GE(box.y, 0) << name;
        EXPECT_LE(box.y + box.h, 1920.01f) << name;
    }
    // The buttons keep their size (they fit the portrait width) and their order down each column;
    // the left column (with the back button under it) stands over the right one.
    EXPECT_FLOAT_EQ(b.at("Left0").w, 820);
    EXPECT_FLOAT_EQ(b.at("Left1").y - b.at("Left0").y, 72);
    EXPECT_LT(b.at("Title").y + b.at("Title").h, b.at("Left0").y);
    EXPECT_LT(b.at("Left3").y + b.at("Left3").h, b.at("Back").y);
    EXPECT_LT(b.at("Back").y + b.at("Back").h, b.at("Right0").y);
    // The list taken apart covers its buttons now.
    EXPECT_FLOAT_EQ(b.at("Buttons").y, b.at("Left0").y);
    EXPECT_FLOAT_EQ(b.at("Buttons").y + b.at("Buttons").h, b.at("Right3").y + b.at("Right3").h);
}

// A panel that does not clip its list, whose last button stands below and left of the panel (in
// the keys' path with the others): the button comes along onto the portrait screen.
TEST(PortraitLayoutTest, AButtonStandingOutsideItsPanelStaysOnTheScreen) {
    const std::string list = Control("GUIButtonGeneric", "Goal", 510, 220, 900, 80) +
                             Control("GUIButtonGeneric", "Back", 80, 940, 480, 80);
    const std::string landscape =
        Screen(Control("GUIComponentScreen", "Panel", 460, 200, 1000, 700,
                       Control("GUIControllerInterface", "List", 510, 220, 900, 500, list)));
    const auto b = Boxes(Portrait(landscape));
    for (const char* name : {"Goal", "Back"}) {
        EXPECT_GE(b.at(name).x, 0) << name;
        EXPECT_LE(b.at(name).x + b.at(name).w, 1080.01f) << name;
    }
    EXPECT_LT(b.at("Back").x, b.at("Goal").x) << "Back no longer stands left of the goals";
    EXPECT_GT(b.at("Back").y, b.at("Goal").y + b.at("Goal").h);
}

// A key's button kept off the screen inside a panel (it is not drawn) takes no room: the panel
// moves as the narrow menu it is, and the button stays off the screen.
TEST(PortraitLayoutTest, AButtonKeptOffTheScreenTakesNoRoomInItsPanel) {
    const std::string landscape =
        Screen(Control("GUIComponentScreen", "Panel", 660, 300, 600, 660,
                       Control("GUIButtonGeneric", "Play", 720, 340, 480, 80) +
                           Control("GUIButtonGeneric", "HiddenKey", -400, 340, 200, 80)));
    const auto b = Boxes(Portrait(landscape));
    EXPECT_FLOAT_EQ(b.at("Panel").x, 240);
    EXPECT_FLOAT_EQ(b.at("Panel").y, 630);
    EXPECT_FLOAT_EQ(b.at("Panel").w, 600);
    EXPECT_FLOAT_EQ(b.at("Play").x - b.at("Panel").x, 60);
    EXPECT_LE(b.at("HiddenKey").x + b.at("HiddenKey").w, 0) << "the hidden key's button came onto the screen";
}

TEST(PortraitLayoutTest, TheHeadsUpButtonsKeepTheirDistanceFromTheNearestEdges) {
    const std::string landscape = "<GUIHeadsUpDisplay>\n\t<mName>Hud</mName>\n" +
                                  Control("GUIButtonGeneric", "Pause", 80, 250, 96, 96) +
                                  Control("GUIButtonGeneric", "Camera", 1700, 250, 176, 56) +
                                  Control("GUIButtonGeneric", "Launch", 1780, 900, 96, 96) +
                                  "</GUIHeadsUpDisplay>\n";
    const auto b = Boxes(Portrait(landscape));
    const struct {
        const char* name;
        float x, y;
    } cases[] = {{"Pause", 80, 250}, {"Camera", 1080 - 220, 250}, {"Launch", 1080 - 140, 1920 - 180}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(b.at(c.name).x, c.x) << c.name;
        EXPECT_FLOAT_EQ(b.at(c.name).y, c.y) << c.name;
    }
    EXPECT_FLOAT_EQ(b.at("Camera").w, 176);
}

TEST(PortraitLayoutTest, AFileThatIsNoUiFileIsRefusedWithTheReason) {
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a closing tag that does not match", "<GUIScreen>\n\t<GUIGraphic>\n\t</GUIButton>\n</GUIScreen>\n",
         "GUIGraphic closes as GUIButton"},
        {"a value closed by another key", "<GUIScreen>\n\t<mX>1</mY>\n</GUIScreen>\n", "mX closes as mY"},
        {"an element left open", "<GUIScreen>\n\t<GUIGraphic>\n\t\t<mX>1</mX>\n", "left open"},
        {"no element at all", "<!-- nothing -->\n", "left open"},
    };
    for (const auto& c : cases) {
        std::string out, error;
        EXPECT_FALSE(PortraitLayout(c.text, &out, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// Every screen of the menus' archive: its portrait form places every control that stood on the
// landscape screen on the portrait screen (a control's corner; templates placed off the screen
// stay off it).
TEST(PortraitLayoutTest, EveryMenuScreenOfTheDemoDataHasAPortraitFormOnTheScreen) {
    const std::filesystem::path folder =
        std::filesystem::path(PB_SOURCE_DIR) / "data/Resource/GUI2MenuDefinesVantor2";
    int screens = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto before = Boxes(text.str());
        const auto after = Boxes(Portrait(text.str()));
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, box] : after) {
            const Box& was = before.at(name);
            if (was.x < 0 || was.y < 0 || was.x >= 1920 || was.y >= 1080) continue;
            EXPECT_TRUE(box.x >= 0 && box.x < 1080 && box.y >= 0 && box.y < 1920)
                << name << " at " << box.x << ", " << box.y;
            EXPECT_LE(box.w, std::max(was.w, 1080.0f)) << name;
        }
        ++screens;
    }
    EXPECT_GT(screens, 0);
}

} // namespace portrait_layout_test
