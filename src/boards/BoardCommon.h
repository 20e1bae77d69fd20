#pragma once

// Helpers that several board families share (prefix Board). Each family's setup or Init places
// the ones it uses into EmuHW.

#include <cstdint>

// One ROM piece of a board: the image that the table loaded (Data, with its DataSize in bytes)
// and the size the board's layout takes for the piece (Size, set by the family's setup; 0 when
// the table's ROM set has no such piece).
struct BoardRomPiece {
    const uint8_t* Data;
    uint32_t DataSize;
    uint32_t Size;
};

// Where a board family's ROM adapter reads a table's game in its machine's memory (addresses of
// the CPU's address space). A game program of ours for the board keeps its game there, as the
// table's own ROM does; 0 marks a place the adapter does not read (but the scores, which a board
// may keep from address 0). The forms below are those of the System 11 and WPC-era boards when
// left 0: packed BCD scores, four high scores, the player as an index 0..3, whole bytes.
struct BoardGamePlaces {
    uint16_t Scores = 0;            // player 1's score; each next player's ScoreStride further on
    uint8_t ScoreBytes = 0;         // in ScoreForm (packed BCD: the last byte the two lowest digits)
    uint8_t ScoreStride = 0;        // bytes from one player's score to the next (0: ScoreBytes)
    uint8_t ScoreInTens = 0;        // 1: a score is kept in tens (the display adds a fixed 0)
    uint16_t PlayerIndex = 0;       // the current player: an index 0..3, any other value no game ...
    uint8_t PlayerFromOne = 0;      // ... or (1) the player's number 1..4, 0 no game
    uint16_t Ball = 0;              // the current player's ball (the low four bits); 0: not kept
    uint16_t Players = 0;           // players in the game ...
    uint8_t PlayersAsStored = 0;    // ... as the count itself (1) or as the count - 1 (0)
    uint16_t MaxBalls = 0;          // balls per game; 0: not kept
    uint16_t HighScores = 0;        // the high scores (HighScoreCount of HighScoreDigits), the highest
                                    // first, HighScoreStride apart ...
    uint8_t HighScoreStride = 0;    // (0: the bytes of a high score)
    uint16_t HighScoreInitials = 0; // ... and their initials, three characters each, InitialsStride apart
    uint8_t InitialsStride = 0;     // (0: 3)
    // The grand champion's slot that the machine fills with high score 1 (0: none, or a grand
    // champion of its own that the game does not keep): score and initials.
    uint16_t Champion = 0;
    uint16_t ChampionInitials = 0;
    // Initials in the display's character code (0 blank, 1..10 "0".."9", 11..36 "A".."Z"), not ASCII.
    uint8_t InitialsCode = 0;
    uint8_t ChampionInitialsCode = 0;
    // The forms of the scores (kBoardScore*). The high scores the machine keeps at HighScores:
    // 1 to 4 (0: four), or 5, the grand champion's first among them (then Champion is 0); the
    // digits of each (0: as many as ScoreBytes bytes hold).
    uint8_t ScoreForm = 0;
    uint8_t HighScoreForm = 0;
    uint8_t HighScoreCount = 0;
    uint8_t HighScoreDigits = 0;
    // The player, the ball and the players fill their bytes or one nibble (kBoardPlace*).
    uint8_t PlayerPart = 0;
    uint8_t BallPart = 0;
    uint8_t PlayersPart = 0;
    // A byte whose GameOverMask bits are set while no game runs (0: none).
    uint16_t GameOver = 0;
    uint8_t GameOverMask = 0;
    // The adapter reads the player only while a game runs (the flipper relay on), or only a
    // player byte that names one: after the game the machine's last player stays in EMUIO.
    uint8_t PlayerKeptAfterGame = 0;

    // The places of the 6502 boards (System 80, System 3, Alvin G) besides:
    uint16_t ScoreAt[4] = {}; // each player's score where they do not follow one another
                              // (when ScoreAt[1] is not 0; Scores is then ScoreAt[0])
    uint8_t ScoreDigits = 0;  // digits a score's place holds (0: two a ScoreBytes byte)
    // (HighScoreInitials 0: the machine keeps no initials.)
    uint8_t HighScoreInTens = 0; // 1: a high score is kept in tens (as ScoreInTens for the scores)
    uint8_t InitialsNibbles = 0; // 1: each character in two bytes of four bits (the high first)
    uint8_t BallAscii = 0;       // 1: the ball as an ASCII digit
};

// Score forms of BoardGamePlaces: their digits in their bytes. Each program of ours takes the
// forms of its boards: the 6800 one the first three, the 6502 one all but kBoardScoreDigitsHigh.
enum : uint8_t {
    kBoardScoreBcd = 0,            // packed BCD, the most significant byte first
    kBoardScoreDigitsHigh = 1,     // a digit a byte in the high nibble (the low one set), the units first
    kBoardScoreDigitsLow = 2,      // a digit a byte in the low nibble, the most significant first
    kBoardScoreBcdLowFirst = 3,    // packed BCD, the lowest digits first
    kBoardScoreText = 4,           // ASCII digits, the most significant first
    kBoardScoreDigitsLowFirst = 5, // a digit a byte in the low nibble, the units first (the high bits kept)
};
// The parts of a byte that a place fills.
enum : uint8_t { kBoardPlaceByte = 0, kBoardPlaceLowNibble = 1, kBoardPlaceHighNibble = 2 };

// 1 when the piece can be copied: no data at all, or DataSize equal to Size. Otherwise logs
// "<family> ROM piece <index>: <DataSize> bytes, expected <Size>" and answers 0.
int Board_CheckRomPiece(const char* family, int index, const BoardRomPiece& piece);

// The sample name of a sound command: "S%04X_C%d" with the command and the channel of its row in
// the command table, or -999 when no table is loaded. text must hold 32 bytes.
void Board_FormatSampleName(int command, char* text);

// Start button on matrix switch 3: mode 0 opens it, 1 closes it, 2 closes it for ms
// milliseconds (Emu_PulseSwitch); other modes do nothing.
void Board_SetStartButton(int mode, int ms);

// Bit 6 of the first system-switch byte (the up/down state of the coin door's buttons): 0 or 1.
int Board_GetUpDownState();

// Diagnostic-switch pulses on a PIA's CA1 and CB1, in two passes: first with the switch states,
// then with both lines low. CA1 follows system-switch bit 7 (set: high), CB1 the complement of
// bit 6. The PIA takes an edge as its control register selects, sets the line's flag and updates
// its IRQ. Most boards wire them to PIA 2.
void Board_PulseDiagnosticLines(uint8_t chip);
void Board_PulseDiagnosticSwitches();

// Plays a sound command as the 6800-generation boards do: follows the duplicate-of links to the
// root command, passes it through EmuHW.FilterSoundCommand when set (a negative answer plays
// nothing) and plays it on its row's channel (-999 without a table) at volume 31.
void Board_PlaySoundCommand(int command);

// A memory read that answers 0.
int Board_ReadZero(int address);

// Bit 0 of EMUIO's health LED byte follows bit 0 of level.
void Board_SetHealthLed(int level);
