#include "gui/GUITextField.h"

#include "GUITextLabelTestSupport.h"

#include <memory>
#include <string>

namespace gui_text_field_test {

std::string gLog;

void OnFocus(void*) {
    gLog += "F";
}
void OnFocusWithPtr(void*, GUIControlBase*) {
    gLog += "f";
}
void OnLostFocus(void*) {
    gLog += "L";
}
void OnChanged(void*) {
    gLog += "C";
}
void OnEnter(void*) {
    gLog += "E";
}
void OnTab(void*) {
    gLog += "T";
}

class GUITextFieldTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        gLog.clear();
        FocusedTextField = nullptr;
    }

    // A field of 200 x 30 at (100, 50) with every callback logging.
    std::unique_ptr<GUITextField> Make() {
        auto f = std::make_unique<GUITextField>(nullptr);
        EXPECT_EQ(f->InitField("", 100, 50, 200, 30, 0, 0), 1);
        f->mFocusCallback = GUICallback(nullptr, OnFocus);
        f->mFocusCallbackWithPtr = GUICallback(nullptr, OnFocusWithPtr);
        f->mLostFocusCallback = GUICallback(nullptr, OnLostFocus);
        f->mTextChangedCallback = GUICallback(nullptr, OnChanged);
        f->mEnterCallback = GUICallback(nullptr, OnEnter);
        f->mTabCallback = GUICallback(nullptr, OnTab);
        return f;
    }

    // The text the field drew last.
    std::string Shown(GUITextField& f) {
        gRec.texts.clear();
        EXPECT_EQ(f.Render(), 1);
        if (gRec.texts.empty()) return "(nothing)";
        const std::string& t = gRec.texts.back();
        return t.substr(t.find(':') + 1);
    }
};

TEST_F(GUITextFieldTest, TypingIntoAFocusedField) {
    auto f = Make();
    FocusedTextField = f.get();
    // What the window procedure does with each character message.
    for (char c : std::string("a%b")) FocusedTextField->HandleChar(c);
    EXPECT_STREQ(f->GetText(), "a%b"); // as typed: a login reads what the player typed
    EXPECT_EQ(Shown(*f), "a%b");       // drawn as text, not as a format
    EXPECT_EQ(gLog, "CCC");

    gLog.clear();
    f->HandleChar(9);
    f->HandleChar(13);
    f->HandleChar(7);
    f->HandleChar(27);
    EXPECT_EQ(gLog, "TE");
    EXPECT_STREQ(f->GetText(), "a%b");

    f->HandleChar(8);
    EXPECT_STREQ(f->GetText(), "a%");
    f->HandleChar(8);
    f->HandleChar(8);
    EXPECT_STREQ(f->GetText(), "");
    gLog.clear();
    f->HandleChar(8); // nothing to remove: no callback
    EXPECT_EQ(gLog, "");

    // Every character is kept as UTF-8 (what the window procedure hands on is its code point);
    // Backspace takes the whole last character away.
    for (int c : {0xFC, 0x3A9, 0x3055, 0x1F600}) f->HandleChar(c);
    EXPECT_STREQ(f->GetText(), "\xC3\xBC\xCE\xA9\xE3\x81\x95\xF0\x9F\x98\x80");
    f->HandleChar(8);
    EXPECT_STREQ(f->GetText(), "\xC3\xBC\xCE\xA9\xE3\x81\x95");
    f->HandleChar(8);
    f->HandleChar(8);
    EXPECT_STREQ(f->GetText(), "\xC3\xBC");
    f->HandleChar(0xD800); // no character (a surrogate): nothing
    EXPECT_STREQ(f->GetText(), "\xC3\xBC");
}

// A text longer than the field scrolls: the end that was typed last (with the caret) shows, left
// in the box, and nothing is drawn past the box's right edge.
TEST_F(GUITextFieldTest, ALongTextStaysInsideItsField) {
    auto f = Make(); // 200 wide at x 100: 168 pixels of text, 10 a character
    FocusedTextField = f.get();
    f->SetHighlighted(1);
    std::string typed;
    for (int i = 0; i < 300; ++i) {
        const char c = char('a' + i % 26);
        f->HandleChar(c);
        if (typed.size() < 255) typed += c;
    }
    for (int frame = 0; frame < 70; ++frame) { // the caret blinks on and off
        gRec.texts.clear();
        ASSERT_EQ(f->Render(), 1);
        ASSERT_FALSE(gRec.texts.empty());
        const std::string& drawn = gRec.texts.back();
        EXPECT_EQ(drawn.substr(0, drawn.find(',')), "116") << "not at the box's left: " << drawn;
        EXPECT_EQ(gText.textAlign, GuiPlatform::kTextAlignLeft);
        std::string shown = drawn.substr(drawn.find(':') + 1);
        if (!shown.empty() && shown.back() == '|') shown.pop_back();
        EXPECT_LE(int(shown.size() + 1) * 10, 168) << "past the box: " << drawn;
        EXPECT_GE(shown.size(), 15u);
        EXPECT_EQ(typed.substr(typed.size() - shown.size()), shown) << "not the end typed last";
    }
    // A short text stays where the box's alignment puts it.
    f->SetText("short");
    EXPECT_EQ(Shown(*f).rfind("short", 0), 0u);
}

TEST_F(GUITextFieldTest, TypingStopsAt255Characters) {
    auto f = Make();
    f->SetText(std::string(254, 'x').c_str());
    gLog.clear();
    f->HandleChar('%');
    EXPECT_EQ(std::strlen(f->GetText()), 255u);
    f->HandleChar('y');
    EXPECT_EQ(std::strlen(f->GetText()), 255u);
    EXPECT_EQ(gLog, "C"); // the dropped character calls nothing
    // Texts of 1280 characters or more are ignored.
    f->SetText(std::string(1280, 'z').c_str());
    EXPECT_EQ(std::strlen(f->GetText()), 255u);
    f->SetText(nullptr);
    EXPECT_STREQ(f->GetText(), "");
}

TEST_F(GUITextFieldTest, SecureFieldsShowOnlyTheirMask) {
    auto f = Make();
    f->mSecure = 1;
    f->SetPromptText("Password");
    EXPECT_EQ(Shown(*f), "Password"); // the prompt is no secret
    for (char c : std::string("p%ss")) f->HandleChar(c);
    EXPECT_EQ(Shown(*f), "****");
    EXPECT_STREQ(f->GetText(), "p%ss");

    // A copy keeps the mask but not the secret.
    std::unique_ptr<GUITextField> copy(static_cast<GUITextField*>(f->Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetText(), "");
    EXPECT_EQ(copy->mSecure, 1);
    EXPECT_STREQ(copy->GetPromptText(), "Password");
    EXPECT_FALSE(copy->mEnterCallback.IsSet());

    // A plain field's copy keeps its text.
    auto plain = Make();
    plain->SetText("name");
    std::unique_ptr<GUITextField> plainCopy(static_cast<GUITextField*>(plain->Clone()));
    EXPECT_STREQ(plainCopy->GetText(), "name");
}

TEST_F(GUITextFieldTest, FocusByPointer) {
    auto f = Make();
    SGUIEvent inside = PointerEvent(150, 60, 1, 0x8000);
    EXPECT_EQ(f->HandleInput(&inside), 2);
    EXPECT_EQ(gLog, "Ff");
    EXPECT_EQ(f->mHighlighted, 1);
    EXPECT_EQ(f->HandleInput(&inside), 3); // a second press inside changes nothing
    EXPECT_EQ(gLog, "Ff");
    SGUIEvent edge = PointerEvent(100, 60, 1);
    f->HandleInput(&edge); // the edge is outside
    EXPECT_EQ(gLog, "FfL");
    EXPECT_EQ(f->mHighlighted, 0);
    SGUIEvent move = PointerEvent(150, 60, 0);
    EXPECT_EQ(f->HandleInput(&move), 3); // no press, no focus
    EXPECT_EQ(f->Select(), 1);
    EXPECT_EQ(f->mHighlighted, 1);

    // The caret shows for 31 frames and hides for 31 while focused.
    f->SetPromptText("Name");
    int shown = 0;
    for (int frame = 0; frame < 62; ++frame) shown += Shown(*f) == "Name|" ? 1 : 0;
    EXPECT_EQ(shown, 31);
}

TEST_F(GUITextFieldTest, DeletingTheFocusedFieldLeavesNoPointerBehind) {
    auto f = Make();
    f->Focus();
    FocusedTextField = f.get();
    gLog.clear();
    f.reset();
    EXPECT_EQ(FocusedTextField, nullptr);
    EXPECT_EQ(gLog, "L");
}

TEST_F(GUITextFieldTest, BoxAndTextPlacement) {
    auto f = Make();
    f->SetText("abc");
    Shown(*f);
    // The half-transparent black box is drawn 16 pixels right of the field, then white again.
    EXPECT_EQ(gText.rects, (std::vector<float>{116, 50, 200, 30}));
    EXPECT_EQ(gText.alphas, (std::vector<int>{128, 255}));
    EXPECT_EQ(gRec.fill[0], 255);
    // A field made in code is centred both ways until told otherwise.
    EXPECT_EQ(gRec.texts.back(), "216,65:abc");
    EXPECT_EQ(gText.textAlign, 2);

    f->SetAlignX(-1);
    f->SetAlignY(-1);
    EXPECT_FLOAT_EQ(f->mLeft, 100); // the box stays
    Shown(*f);
    EXPECT_EQ(gRec.texts.back(), "116,50:abc");
    EXPECT_EQ(gText.textAlign, 0);
    f->SetAlignX(1);
    f->SetAlignY(1);
    Shown(*f);
    EXPECT_EQ(gRec.texts.back(), "316,80:abc");
    f->SetX(500);
    EXPECT_FLOAT_EQ(f->mLeft, 100);
    EXPECT_EQ(f->WriteXML(nullptr, 0), 0);

    // Height 0 is one line of the font.
    GUITextField line(nullptr);
    EXPECT_EQ(line.InitField("x", 0, 0, 100, 0, 0, 0), 1);
    EXPECT_FLOAT_EQ(line.GetHeight(), 20);
    EXPECT_EQ(line.InitField(std::string(1280, 'x').c_str(), 0, 0, 100, 0, 0, 0), 0);
    EXPECT_STREQ(line.GetText(), "");
}

TEST_F(GUITextFieldTest, FromTheUIFile) {
    TempDir dir;
    dir.Enter();
    WriteEnumTables(dir, "", "", "", "FONT_BIG, 5\n");
    ASSERT_EQ(GUIEnums_Open(), 1);
    dir.Write("ui.xml",
              "<GUIScreen><GUITextField><mName>Login</mName><mX>10</mX><mY>20</mY>"
              "<mWidth>300</mWidth><mFont>FONT_BIG</mFont><mSecure>1</mSecure><mAlignX>CENTER</mAlignX>"
              "<mText>abc</mText>"
              "<GUITextField><mText>nested</mText></GUITextField>"
              "</GUITextField></GUIScreen>");
    TestUISpecification spec("ui.xml", 0);
    ASSERT_EQ(spec.mCreatedControls.size(), 1u);
    auto* f = dynamic_cast<GUITextField*>(spec.mCreatedControls[0]);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->mName, "Login");
    EXPECT_EQ(f->mType, 34);
    EXPECT_EQ(f->GetFont(), 5);
    EXPECT_EQ(f->mSecure, 1);
    EXPECT_EQ(f->mAlignX, 0);
    EXPECT_FLOAT_EQ(f->mLeft, 10); // the alignment places the text, not the box
    EXPECT_FLOAT_EQ(f->GetHeight(), 40);
    EXPECT_STREQ(f->GetText(), "abc");
}

} // namespace gui_text_field_test
