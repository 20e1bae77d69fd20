// The credits rolls.

#include "menus/screens/Credits.h"

#include "engine/ResourceArchive.h"
#include "engine/Str.h"
#include "gui/GuiPlatformServices.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "platform/ControllerState.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"

#include <cstring>

namespace credits {

// Rolls a credits text up the screen: set-up loads the text resource, parses it in place into a
// fixed array of entries and measures the fonts and the screen. Step and Draw then share gRoll:
// Step moves the offset by one, and Draw places the entries from it and raises the ended flag once
// the end mark has passed the top. The next Step sees that flag, stops the roll and returns to the
// previous menu. The entries are raw pointers into the text buffer, so the two are always filled
// and cleared together.
constexpr RSID kCreditsFirst = 0x2051, kCreditsLast = 0x2056;
constexpr int kStyleName = 79, kStyleTitle = 80, kStyleCategory = 81;
constexpr int kSplitGap = 20; // pixels between the two columns of a SPLIT line and the centre
constexpr uint8_t kFastScrollButton = 8;

struct Roll {
    CreditsEntry entries[kCreditsEntries];
    // Resizing or reassigning this buffer invalidates each entry's text, so nothing may touch it
    // between parsing and Credits_Stop.
    std::vector<char> text; // the parsed text: the entries point into it
    int32_t offset;
    int32_t running;
    int32_t ended;
    int16_t lineHeight[3]; // styles 79, 80, 81
    // Lines at or above top and at or below bottom are invisible; the fade bands lie just inside
    // these two limits.
    int32_t fade, top, bottom;
};
Roll gRoll{};

// Cuts the text out in place: the closing quote becomes the terminator and the cursor moves behind
// it. On failure the cursor stays where it was.
bool ReadQuoted(char** cursor, const char** out) {
    char* p = *cursor;
    while (*p && ParseIsBlank(*p)) ++p;
    if (*p != '"') return false;
    char* start = ++p;
    while (*p && *p != '"') {
        // Byte 0x95 becomes a quote inside the text; the loop has then stepped past it, so it does
        // not end the string.
        if (uint8_t(*p) == 0x95) *p = '"';
        ++p;
    }
    if (*p != '"') return false;
    *p = 0;
    *cursor = p + 1;
    *out = start;
    return true;
}

// The cursor moves only on a match, so Parse can try one keyword after another at the same place.
bool Match(char** cursor, const char* word) {
    const char* c = *cursor;
    if (!ParseMatch(&c, word)) return false;
    *cursor = const_cast<char*>(c);
    return true;
}

int Parse(char* cursor) {
    if (!Match(&cursor, "CREDITS")) return 1;
    for (int n = 0; n < kCreditsEntries; ++n) {
        if (Match(&cursor, "END")) return 1;
        CreditsEntry& e = gRoll.entries[n];
        // Built aside and copied only when complete: after an error the slot stays zeroed, which
        // is kCreditsFree, the end mark for Credits_Draw.
        CreditsEntry read{};
        bool ok = true;
        if (Match(&cursor, "CATEGORY")) {
            read.type = kCreditsCategory;
            ok = ReadQuoted(&cursor, &read.text);
        } else if (Match(&cursor, "BREAK")) {
            read.type = kCreditsBreak;
        } else if (Match(&cursor, "TITLE")) {
            read.type = kCreditsTitle;
            ok = ReadQuoted(&cursor, &read.text);
        } else if (Match(&cursor, "NAME")) {
            read.type = kCreditsName;
            ok = ReadQuoted(&cursor, &read.text);
        } else if (Match(&cursor, "IMAGE")) {
            read.type = kCreditsImage;
            const char* c = cursor;
            ok = ParseReadInt(&c, &read.number);
            cursor = const_cast<char*>(c);
        } else if (Match(&cursor, "SPLIT")) {
            read.type = kCreditsSplit;
            ok = ReadQuoted(&cursor, &read.text) && ReadQuoted(&cursor, &read.second);
        } else if (Match(&cursor, "LIST")) {
            read.type = kCreditsList;
            ok = ReadQuoted(&cursor, &read.text);
        } else {
            return 0;
        }
        // An entry whose text failed is dropped: nothing is drawn without a text.
        if (!ok) return 0;
        e = read;
    }
    return 0;
}

int LineHeight(int style) {
    GuiPlatform::Font_SetStyle(style);
    return GuiPlatform::Font_GetLineHeight();
}

// For a height of 1080, fade is 108, top 178 and bottom 1080 - 108 - 125 = 847.
void Layout(int screenHeight) {
    gRoll.fade = int(float(screenHeight) * 0.1f);
    gRoll.top = gRoll.fade + 70;
    gRoll.bottom = screenHeight - gRoll.fade - 125;
}

int Setup(RSID rsid) {
    void* data = LoadResource(rsid);
    ResourceRecord* record = nullptr;
    if (!data || !LookupResource(rsid, &record) || !record) return 0;
    // The parse result is not used: entries read before an error still roll.
    Credits_ParseText(static_cast<const char*>(data), record->unpackedSize);
    gRoll.lineHeight[0] = int16_t(LineHeight(kStyleName));
    gRoll.lineHeight[1] = int16_t(LineHeight(kStyleTitle));
    gRoll.lineHeight[2] = int16_t(LineHeight(kStyleCategory));
    gRoll.offset = 0;
    gRoll.running = 1;
    gRoll.ended = 0;
    uint16_t width = 0, height = 0;
    GuiPlatform::ScreenSize(&width, &height);
    Layout(height);
    return 1;
}

// With fade 108, top 178 and bottom 847, a line at 793 is halfway through the lower band: (1 -
// 54/108) * 255 gives 127. Between the bands it stays 255.
uint8_t Alpha(int y) {
    const Roll& r = gRoll;
    // Screens under 10 pixels high give a fade of 0, which would be a divisor below.
    if (r.fade <= 0) return 255;
    float a = 255.0f;
    if (y >= r.bottom - r.fade && y < r.bottom)
        a = (1.0f - float(y - (r.bottom - r.fade)) / float(r.fade)) * 255.0f;
    else if (y > r.top && y < r.top + r.fade)
        a = float(y - r.top) / float(r.fade) * 255.0f;
    else if (y <= r.top || y >= r.bottom)
        a = 0.0f;
    return uint8_t(a < 0.0f ? 0.0f : a);
}

bool FlipperHeld() {
    const PBSaveImage* save = CPBSaveData::Image();
    for (int action = 0; action < 2; ++action)
        if (CPBTable::IsInputHeld(save->padBindings[action]) || CPBTable::IsInputHeld(save->keyBindings[action]))
            return true;
    return false;
}

} // namespace credits

int Credits_ParseText(const char* text, uint32_t size) {
    using namespace credits;
    std::memset(gRoll.entries, 0, sizeof gRoll.entries);
    gRoll.text.assign(text, text + size);
    // Parsing stops at a zero byte, which the resource need not contain. The data pointer is taken
    // after this call because push_back may move the buffer.
    gRoll.text.push_back(0);
    return Parse(gRoll.text.data());
}

// The texts behind these entries last until the next Credits_ParseText or Credits_Stop.
const CreditsEntry* Credits_Entries() {
    return credits::gRoll.entries;
}

int32_t Credits_ScrollOffset() {
    return credits::gRoll.offset;
}

int Credits_Setup(GUIUserInterface*) {
    return credits::Setup(credits::kCreditsFirst);
}

int TableCredits_Setup(GUIUserInterface*, int credits) {
    if (credits < 1 || credits > 5) return 0;
    // 1 to 5 select 0x2052 to 0x2056. The parameter does not hide the namespace, since a name
    // before :: is looked up among namespaces and types only.
    return credits::Setup(credits::kCreditsFirst + RSID(credits));
}

int Credits_IsRunning() {
    return credits::gRoll.running;
}

// Only the fade limits change; the offset is kept, so the roll goes on from where it was.
int Credits_Relayout(int screenHeight) {
    credits::Layout(screenHeight);
    return 1;
}

int Credits_Update() {
    Credits_Step();
    return 1;
}

void Credits_Step() {
    using namespace credits;
    ++gRoll.offset;
    if (!gRoll.ended) return;
    // Clears the ended flag, so the menu goes back once.
    Credits_Stop();
    GuiPlatform::SetDrawAlpha(255);
    CMenuManager::Instance()->BackToPrevMenu();
}

void Credits_Stop() {
    using namespace credits;
    gRoll.ended = 0;
    gRoll.running = 0;
    std::memset(gRoll.entries, 0, sizeof gRoll.entries);
    gRoll.text.clear();
    // Releases the whole range, so Stop need not know which roll was set up.
    for (RSID rsid = kCreditsFirst; rsid <= kCreditsLast; ++rsid) UnloadResource(rsid);
}

int Credits_Draw() {
    using namespace credits;
    uint16_t width = 0, height = 0;
    GuiPlatform::ScreenSize(&width, &height);
    const int centre = width / 2;
    // These add up per drawn frame: 20 and 4, on top of the one pixel from Credits_Step.
    if (gControllers[0].mButtons & kFastScrollButton) gRoll.offset += 20;
    if (FlipperHeld()) gRoll.offset += 4;
    // The first line starts at the lower screen edge and enters as the offset grows.
    int cursor = height;
    for (const CreditsEntry& e : gRoll.entries) {
        const int y = cursor - gRoll.offset;
        GuiPlatform::SetDrawAlpha(Alpha(y));
        int style = kStyleName, advance = gRoll.lineHeight[0];
        bool drawn = true;
        switch (e.type) {
        case kCreditsFree:
            // Free entries take no height, so they sit right behind the last line. With ten
            // 40-pixel names on a 1080 screen that is 1480, and the roll ends at offset 1481.
            if (y < 0) gRoll.ended = 1;
            drawn = false;
            advance = 0;
            break;
        case kCreditsCategory:
            style = kStyleCategory;
            advance = gRoll.lineHeight[2];
            break;
        case kCreditsTitle:
            style = kStyleTitle;
            advance = gRoll.lineHeight[1];
            break;
        case kCreditsBreak:
            drawn = false;
            // Draws nothing but keeps the name line height as a gap.
            break;
        case kCreditsImage:
            drawn = false;
            advance = 0;
            break;
        default:
            break;
        }
        // Leaves before anything else is drawn; the flag stays set until Credits_Step handles it.
        if (gRoll.ended) break;
        if (drawn) {
            GuiPlatform::Font_SetStyle(style);
            int ok;
            if (e.type == kCreditsSplit) {
                ok = GuiPlatform::Font_DrawString(centre - kSplitGap, y, e.text, GuiPlatform::kTextAlignRight, nullptr, nullptr) &&
                     GuiPlatform::Font_DrawString(centre + kSplitGap, y, e.second, GuiPlatform::kTextAlignLeft, nullptr, nullptr);
            } else {
                ok = GuiPlatform::Font_DrawString(centre, y, e.text, GuiPlatform::kTextAlignCentre, nullptr, nullptr);
            }
            if (!ok) break;
        }
        cursor += advance;
    }
    GuiPlatform::SetDrawAlpha(255);
    return 1;
}
