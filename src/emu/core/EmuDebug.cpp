/*
 * Draws the machine state held in EMUIO as an overlay and writes it to a numbered text file. The
 * matrix drawings share one grid, squares of 3s+3 placed 5s+5 apart, where s is the display size
 * class, and they fill their rectangles through Emu_DebugFillRect. Status text goes through
 * DrawLine instead, which selects the debug text style before each line. The dump opens
 * Emu_DumpFile, prints one section after another and closes it again.
 */
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Str.h"

#include <cstring>

// Indexed by the number of lit shade bits, 0 to 3; Emu_Init fills it.
uint32_t Dmd_DebugColours[4];
EmuInfoLineHistory Emu_InfoLines;
int Emu_DumpIndex = 0;
FILE* Emu_DumpFile = nullptr;
// Must point to at least 128 levels when set; with null no lamp levels are drawn.
const uint8_t* Emu_DebugLampLevels = nullptr;

namespace {

constexpr uint32_t kLitColour = 0xFF8000;
constexpr uint32_t kUnlitColour = 0x804000;
constexpr uint32_t kLevelColours[9] = {0x1E1E00, 0x3D1E00, 0x5B3D00, 0x7A5B00, 0x997A00,
                                       0xB79900, 0xD6B700, 0xF4F400, 0xFFFF00};
constexpr uint32_t kDotColours[4] = {0x000000, 0x874C26, 0xB46633, 0xE18040};

uint32_t LevelColour(int level) {
    // A level outside 0 to 8 shows white, which the table doesn't hold, so it stands out.
    return (level >= 0 && level <= 8) ? kLevelColours[level] : 0xFFFFFF;
}

float SizeClass() {
    return static_cast<float>(Emu_DisplaySizeClass());
}

void ScreenSize(float* w, float* h) {
    Emu_Platform().screenSize(w, h);
}

int BitCount3(uint8_t a, uint8_t b, uint8_t c, int bit) {
    // Each of the three shade bytes gives one bit per dot, and their sum is the brightness: bits
    // 1, 0 and 1 give 2.
    return ((a >> bit) & 1) + ((b >> bit) & 1) + ((c >> bit) & 1);
}

void DrawLine(float x, float y, const char* text) {
    const EmuPlatformHooks& p = Emu_Platform();
    p.selectDebugTextStyle();
    p.drawText(x, y, text);
}

// One dump line per byte, its bits numbered from the logical number of its first entry.
void DumpBits(FILE* f, const char* title, const uint8_t* bytes, int count, int (*fromMatrix)(int),
              int offset) {
    FilePrintf(f, "%s", title);
    for (int j = 0; j < count; ++j) {
        // Without a mapping the numbers run on from offset: with offset 1, column 1 starts at #9.
        const int first = fromMatrix ? fromMatrix(j * 8) : j * 8 + offset;
        int n[8];
        // A negative first number is repeated for all eight bits; counting up from it would reach
        // 0 and the numbers of other entries.
        for (int k = 0; k < 8; ++k) n[k] = first < 0 ? first : first + k;
        const int v = bytes[j];
        FilePrintf(
            f,
            "Col %02d = %02x (#%02d = %1d, #%02d = %1d, #%02d = %1d, #%02d = %1d, #%02d = %1d, #%02d = %1d, "
            "#%02d = %1d, #%02d = %1d)\n",
            j, v, n[0], v & 1, n[1], (v >> 1) & 1, n[2], (v >> 2) & 1, n[3], (v >> 3) & 1, n[4], (v >> 4) & 1,
            n[5], (v >> 5) & 1, n[6], (v >> 6) & 1, n[7], (v >> 7) & 1);
    }
    FilePrintf(f, "\n");
}

} // namespace

void Emu_DebugFillRect(float x, float y, uint32_t colour, float w, float h) {
    const EmuPlatformHooks& p = Emu_Platform();
    // The colour is 0xRRGGBB and the casts keep the low byte of each shift, so 0xFF8000 becomes
    // 255, 128, 0.
    p.setDrawColour(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                    static_cast<uint8_t>(colour));
    p.drawScreenRect(x, y, w, h);
}

void Emu_DebugDrawBits(float x, float y, const uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return;
    const float s = SizeClass();
    const float step = 5 * s + 5;
    // The backing ends flush with the last square, hence the 2s+2 taken off. For s = 1 and 8 bytes
    // the step is 10 and the width 76: the last square starts at 70 and is 6 wide.
    Emu_DebugFillRect(x, y, 0x000000, step * count - 2 * s - 2, 40 * (s + 1) - 2 * s - 2);
    for (int j = 0; j < count; ++j)
        for (int k = 0; k < 8; ++k)
            Emu_DebugFillRect(x + j * step, y + k * step, (bytes[j] >> k) & 1 ? kLitColour : kUnlitColour,
                              3 * s + 3, 3 * s + 3);
}

void Emu_DebugDrawGi(float x, float y) {
    const float s = SizeClass();
    for (int i = 0; i < EMU_GI_STRINGS; ++i)
        Emu_DebugFillRect(x + i * (4 * s + 4), y, LevelColour(EMUIO.GI[i]), 3 * s + 3, 3 * s + 3);
}

void Emu_DrawDebugMatrices() {
    if (Emu_DebugOptions.ShowMatrixes) {
        float w, h;
        ScreenSize(&w, &h);
        const float s = SizeClass();
        const float y = h - 40 * (s + 1);
        float x = w - 300 * (s + 1);
        Emu_DebugDrawBits(x, y, EMUIO.SystemSwitches, sizeof(EMUIO.SystemSwitches));
        // The advances are whole columns of 5s+5 plus a gap of 10: 4 columns here, then 12, 24 and
        // 8. A larger array in EMUIO needs a larger advance, or the next grid covers it.
        x += 20 * s + 30;
        Emu_DebugDrawBits(x, y, EMUIO.Switches, sizeof(EMUIO.Switches));
        x += 60 * s + 70;
        Emu_DebugDrawBits(x, y, EMUIO.Lamps, sizeof(EMUIO.Lamps));
        x += 120 * s + 130;
        Emu_DebugDrawBits(x, y, EMUIO.Solenoids, sizeof(EMUIO.Solenoids));
        x += 40 * s + 50;
        Emu_DebugDrawGi(x, y);
        x += 25 * s + 25;
        Emu_DebugFillRect(x, y, (EMUIO.HealthLED & 1) ? 0xFF0000 : 0x800000, 10, 10);
        Emu_DebugFillRect(x, y + 20, (EMUIO.HealthLED & 2) ? 0xFF0000 : 0x800000, 10, 10);
    }
    if (Emu_DebugOptions.ShowAuxDmd && EmuHW.DebugDrawExtra) EmuHW.DebugDrawExtra();
}

void Emu_DebugDrawDmd() {
    float x0, y0;
    Emu_Platform().overlayOrigin(&x0, &y0);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 128; ++c) {
            // A row is 16 groups of 8 dots, each group 3 neighbouring bytes, one per shade. The
            // dot at r = 2, c = 19 lies in group 34, bytes 102 to 104, bit 3; bit 0 is the
            // leftmost dot.
            const int g = 16 * r + c / 8;
            const uint8_t* p = &EMUIO.DmdShades[3 * g];
            Emu_DebugFillRect(x0 + 2 * c, y0 + 2 * r, kDotColours[BitCount3(p[0], p[1], p[2], c % 8)], 2, 2);
        }
}

void Dmd_DebugDrawDotChar(float x, float y, int character) {
    if (character < 0 || character >= EMU_DOT_CHARACTERS) return;
    const float s = SizeClass();
    const float step = 5 * s + 5;
    Emu_DebugFillRect(x, y, 0x000000, 25 * (s + 1) - 2 * s - 2, 35 * (s + 1) - 2 * s - 2);
    for (int col = 0; col < EMU_DOT_COLUMNS; ++col) {
        const uint8_t* d = EMUIO.DotCharacters[character][col];
        // Bit 0 is the bottom row: 6 - bit puts it at row 6 and bit 6 at the top.
        for (int bit = 0; bit < 7; ++bit)
            Emu_DebugFillRect(x + col * step, y + (6 - bit) * step,
                              Dmd_DebugColours[BitCount3(d[0], d[1], d[2], bit)], 3 * s + 3, 3 * s + 3);
    }
}

void Dmd_DebugDrawDotChars() {
    float w, h;
    ScreenSize(&w, &h);
    const float s = SizeClass();
    const float y = h - 40 * (s + 1);
    // Character 2 stands leftmost and 0 rightmost. Each start lies 25s+35 past the one before:
    // five columns and a gap of 10.
    Dmd_DebugDrawDotChar(260, y, 2);
    Dmd_DebugDrawDotChar(295 + 25 * s, y, 1);
    Dmd_DebugDrawDotChar(330 + 50 * s, y, 0);
}

void Emu_DebugDrawLampLevels() {
    if (!Emu_DebugLampLevels) return;
    float w, h;
    ScreenSize(&w, &h);
    const float s = SizeClass();
    const float x = w - 300 * (s + 1);
    // Puts the row 10(s+1) above the top of the grids from Emu_DrawDebugMatrices.
    const float y = h - 50 * (s + 1);
    for (int i = 0; i < 128; ++i)
        Emu_DebugFillRect(x + i * (5 * s + 5), y, LevelColour(Emu_DebugLampLevels[i]), 3 * s + 3, 3 * s + 3);
}

void Emu_DrawInfoText(float x, float y) {
    char text[31] = {0};
    if (EmuHW.GetStatusText) EmuHW.GetStatusText(text, sizeof(text));
    // Ends the text even if the family's function filled the whole buffer.
    text[30] = '\0';
    const size_t len = std::strlen(text);
    if (len == 0) return;

    EmuInfoLineHistory& h = Emu_InfoLines;
    // Count serves as an index below, so a value outside 0 to 10 restarts the history.
    if (h.Count < 0 || h.Count > 10) h.Count = 0;
    if (h.Count == 0 || std::strncmp(h.Lines[h.Count - 1], text, len) != 0) {
        if (h.Count == 10) {
            // Drops the oldest of ten lines by moving the other nine up, which frees slot 9 for
            // the new text.
            std::memmove(h.Lines[0], h.Lines[1], sizeof(h.Lines[0]) * 9);
            h.Count = 9;
        }
        std::memcpy(h.Lines[h.Count], text, sizeof(text));
        ++h.Count;
    }
    const float lineHeight = Emu_Platform().lineHeight();
    for (int i = 0; i < h.Count; ++i) DrawLine(x, y + i * lineHeight, h.Lines[i]);
}

// Joins high and low into one signed 64-bit number and writes it with commas. The digits are
// gathered from the right and reversed at the end: 1234567 is stored as 765,432,1 and comes out as
// 1,234,567. The longest result has 19 digits, 6 commas and a sign, so text needs 27 bytes with
// the terminator.
void Emu_FormatThousands(char* text, uint32_t high, uint32_t low) {
    if (!text) return;
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    // Digits from the right, in an unsigned magnitude (the most negative value has no positive).
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char reversed[EMU_THOUSANDS_TEXT_SIZE];
    int n = 0;
    int digits = 0;
    do {
        // The comma is set before a further digit, not after the third one, so 123 gets no leading
        // comma.
        if (digits > 0 && digits % 3 == 0) reversed[n++] = ',';
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0) reversed[n++] = '-';
    for (int i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
    text[n] = '\0';
}

void Emu_DrawGameStatus(float x, float y) {
    const float h = Emu_Platform().lineHeight();
    char line[128];
    char score[EMU_THOUSANDS_TEXT_SIZE];
    char initials[5];
    float ly = y;
    auto emit = [&](const char* text) {
        DrawLine(x, ly, text);
        ly += h;
    };

    if (EMUIO.CurrentPlayer == 0)
        emit("* Game Over *");
    else {
        StrPrintf(line, sizeof(line), "* Player #%01d is up *", EMUIO.CurrentPlayer);
        emit(line);
    }
    for (int p = 0; p < 4; ++p) {
        Emu_FormatThousands(score, EMUIO.PlayerScores[p].High, EMUIO.PlayerScores[p].Low);
        StrPrintf(line, sizeof(line), "Player %01d: %s : Ball %01d", p + 1, score, EMUIO.PlayerBall[p]);
        emit(line);
    }
    emit("");
    // The four bytes are copied so that a terminator can follow them for the %s below.
    std::memcpy(initials, EMUIO.ChampionInitials, 4);
    initials[4] = '\0';
    Emu_FormatThousands(score, EMUIO.ChampionScore.High, EMUIO.ChampionScore.Low);
    StrPrintf(line, sizeof(line), "G. Champ: %s %s", initials, score);
    emit(line);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(initials, EMUIO.HighScoreInitials[i], 4);
        initials[4] = '\0';
        Emu_FormatThousands(score, EMUIO.HighScores[i].High, EMUIO.HighScores[i].Low);
        StrPrintf(line, sizeof(line), "Hiscore %01d: %s %s", i + 1, initials, score);
        emit(line);
    }
    emit("");
    StrPrintf(line, sizeof(line), "# Players %01d", EmuHW.GetNumPlayers ? EmuHW.GetNumPlayers() : 0);
    emit(line);
    StrPrintf(line, sizeof(line), "Max Balls %01d", EmuHW.GetMaxBalls ? EmuHW.GetMaxBalls() : 0);
    emit(line);
}

int Emu_DumpIO() {
    // Raised before the file is opened, so a failed dump uses up its number too.
    ++Emu_DumpIndex;
    char name[160];
    StrPrintf(name, sizeof(name), "%s.dumpio_%04d.txt", EmuHW.ShortName, Emu_DumpIndex);
    // Stays set while Emu_DumpSoundChannels runs, which is given no file.
    Emu_DumpFile = FileIO_OpenMapped(name, "w");
    if (!Emu_DumpFile) {
        DebugTrace("Failed to create %s dump file!\n", name);
        return -1;
    }
    FILE* f = Emu_DumpFile;
    FilePrintf(f, "EMUIO Data\n\n");
    FilePrintf(f, "HealthLED = %d\n\n", EMUIO.HealthLED);
    DumpBits(f, "Lamp Matrix\n", EMUIO.Lamps, sizeof(EMUIO.Lamps), Emu_LampFromMatrix, 0);
    DumpBits(f, "Solenoids\n", EMUIO.Solenoids, sizeof(EMUIO.Solenoids), Emu_SolenoidFromMatrix, 0);
    DumpBits(f, "Solenoids - Previous State\n", EMUIO.PrevSolenoids, sizeof(EMUIO.PrevSolenoids),
             Emu_SolenoidFromMatrix, 0);
    DumpBits(f, "Switch Matrix\n", EMUIO.Switches, sizeof(EMUIO.Switches), Emu_SwitchFromMatrix, 0);
    DumpBits(f, "System Switch Matrix\n", EMUIO.SystemSwitches, sizeof(EMUIO.SystemSwitches), nullptr, 1);

    FilePrintf(f, "DMD Data\n");
    FilePrintf(f, "static UINT8 dmd_shade[%d][0x200] = \n{\n", 3);
    for (int s = 0; s < 3; ++s) {
        FilePrintf(f, "\t// Shade %d\n\t{\n", s);
        for (int line = 0; line < 16; ++line) {
            for (int i = 0; i < 32; ++i)
                FilePrintf(f, "\t\t0x%02x,", EMUIO.DmdShades[s + 3 * (line * 32 + i)]);
            FilePrintf(f, "\n");
        }
        FilePrintf(f, "\t},\n");
    }
    FilePrintf(f, "};\n");

    FilePrintf(f, "GI Lamps\n");
    for (int i = 0; i < EMU_GI_STRINGS; ++i) FilePrintf(f, "Col %02d = %02x\n", i, EMUIO.GI[i]);
    FilePrintf(f, "\n");

    FilePrintf(f, "Alpha Data\n");
    for (int r = 0; r < EMU_ALPHA_ROWS; ++r) {
        FilePrintf(f, "Row %02d\n", r);
        for (int p = 0; p < EMU_ALPHA_POSITIONS; ++p) FilePrintf(f, "0x%04x,", EMUIO.AlphaSegments[p][r]);
        FilePrintf(f, "\n");
    }
    FilePrintf(f, "\n");

    FilePrintf(f, "Sound Command History\n");
    // Capped so that a larger count doesn't read past the history array.
    const int count = Emu_SoundHistory.Count < EMU_SOUND_HISTORY ? Emu_SoundHistory.Count : EMU_SOUND_HISTORY;
    for (int i = 0; i < count; ++i)
        FilePrintf(f, "Sound Call #%02d = %03x\n", i + 1, static_cast<int>(Emu_SoundHistory.Commands[i]));
    FilePrintf(f, "\n");

    FilePrintf(f, "Sound Channel Data\n");
    Emu_DumpSoundChannels();
    std::fclose(f);
    Emu_DumpFile = nullptr;
    return 0;
}
