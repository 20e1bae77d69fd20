#pragma once

// The WPC layer of the ROM-table frame (RomTable.h): the machine's display text in its RAM, the
// display-state detector read from it, and the override forms the WPC classes share. A class
// names its forms in its profile and overrides only what is its own.
//
//   constexpr WpcTableProfile kProfile = {.rom = {...}, .textAddress = 0x386,
//                                         .forms = kWpcLaunchTimer | kWpcTwoVoiceFade};
//
// The detector (ShowsState) compares the text at textAddress with the standard texts of each
// kind (a table may give its own); the first group of WPC tables follows it only while a game is
// started (kWpcFollowInGame, the default), the second group always (kWpcFollowAlways).
// Alphanumeric machines keep their tilt and initials texts at 0x385 and their game-over word at
// 0x386 (.textAddress = 0x385, .gameOverTextAddress = 0x386).

#include "boards/SoundEventScript.h"
#include "tables/common/RomTable.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class CPBBall;

// The override forms (bits of WpcTableProfile::forms).
enum : uint16_t {
    // LaunchBall: mLaunchTimer = 300 updates, then the core's launch; the detector takes no tilt
    // text while the timer runs.
    kWpcLaunchTimer = 1,
    // OnBallDrained: the trough records no ball (the second group of WPC tables).
    kWpcUntaggedDrain = 2,
    // SetSoundActive: a pause fades the ambient and the sound-effect voices out over 500 ms; the
    // update after a resume fades them back over 100 ms.
    kWpcTwoVoiceFade = 4,
    // SetSoundActive: the same with the sound-effect voice alone.
    kWpcEffectVoiceFade = 8,
    // CanResetCamera: no active ball and the current player's multiball camera not 1 (the camera
    // hold timer is not looked at).
    kWpcCameraResetWithoutHold = 16,
    // UpdateLightLevels: the lamp pass covers lamps 0 to 127 with one rate both ways (lamps 47 to
    // 51 at once); the flashers and the GI as the core has them.
    kWpcLampLevels128 = 32,
    // FillTrough: the trough of the definition's size holds exactly the table's first three
    // balls, each tagged with its ball.
    kWpcTaggedTrough = 64,
    // OnPlungerExit: the table's default camera first, then the core's.
    kWpcPlungerCamera = 128,
};

// Head-tracking presets that several WPC tables share.
inline constexpr PBHeadTrackPreset kWpcSharedHeadTracking[4] = {{{-128, -2650, 2500}, {-128, -1976, 767}},
                                                                {{-128, -2673, 3500}, {-128, -1509, 767}},
                                                                {{-128, -2397, 4500}, {-128, -1141, 767}},
                                                                {{-128, -2386, 1500}, {-128, -2660, 767}}};

// The presets of the tables whose camera sits on the middle of the table (x 21).
inline constexpr PBHeadTrackPreset kWpcMiddleHeadTracking[4] = {{{21, -2707, 3500}, {21, -168, 767}},
                                                                {{21, -2871, 4500}, {21, -98, 767}},
                                                                {{21, -2789, 5500}, {21, -44, 767}},
                                                                {{21, -2248, 2500}, {21, -272, 767}}};

// When the detector follows the machine.
enum : uint8_t {
    kWpcFollowInGame = 0, // tilt, game over and initials only while a game is started
    kWpcFollowAlways = 1, // also in attract mode
};

// A machine that starts every game with its fourth ball held in a trap of the playfield and its
// other three in the trough: the trap's object name and the place the ball is put at.
struct WpcTrapBall {
    const char* trap;
    CVector3 start;
};

// Texts of the three states (a null text ends a list; at most four each).
struct WpcStateTexts {
    const char* texts[3][4];
};
extern const WpcStateTexts kWpcStandardTexts;

struct WpcTableProfile {
    RomTableProfile rom = {};
    uint16_t textAddress = 0;             // the display text; 0: 0x326
    uint16_t gameOverTextAddress = 0;     // the game-over text; 0: textAddress
    uint16_t forms = 0;                   // kWpc*
    uint8_t follow = kWpcFollowInGame;    // kWpcFollow*
    const WpcStateTexts* texts = nullptr; // null: kWpcStandardTexts
    // The trap-ball form (null: none): ResetBalls with 0 does nothing, otherwise the first three
    // balls go back to the trough and the fourth into the trap; ResetObjects of kinds 2 and 5 do
    // the same (without marking the ball for the next game start); CanResetCamera counts no ball the trap
    // holds; the table core puts the ball back at a game start through the module link (ballInTrap while
    // mTrapBallPlaced is set).
    const WpcTrapBall* trapBall = nullptr;
    // The rows of trapBall (0: one): row i holds ball 3 + i.
    uint8_t trapBallCount = 0;
};

class CPBWpcTable : public CPBRomTable {
public:
    explicit CPBWpcTable(const WpcTableProfile& profile);

    int ShowsState(int kind) override;
    // The first text of the kind (ShowText).
    int StateShow(int kind, RomStateShow* show) const override;
    // The show of a text of the kind: the text at its address (the game over's own where the
    // machine keeps one), after `holdUpdates` (a class's guard of the follower) and, for a tilt,
    // the launch timer (kWpcLaunchTimer). 1.
    int ShowText(int kind, const char* text, RomStateShow* show, int holdUpdates = 0) const;
    bool TiltGuardAllows() override { return mLaunchTimer <= 0; }
    int SetSoundActive(int resume) override;
    int LaunchBall(CPBBallBase* ball) override;
    int CanResetCamera() override;
    int UpdateLightLevels() override;
    int FillTrough() override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnPlungerExit() override;
    int ResetBalls(int value) override;
    int ResetObjects(int kind) override;

    // The display text at the address begins with the literal (its bytes, no terminating zero).
    static int TextShows(uint16_t address, const char* literal);
    // The table's display text (at its text address) begins with the literal, or with any of them.
    int Shows(const char* literal) const { return TextShows(mWpc.textAddress, literal); }
    int ShowsAny(std::initializer_list<const char*> literals) const;
    // Two texts in turn at the address (0: the table's text address): while the counter is not 1
    // it becomes 1 when the first shows (else 0); at 1 the second answers true (the counter back
    // to 0), and a text that is neither ends the wait.
    bool TextsInTurn(int32_t& counter, const char* first, const char* second, uint16_t address = 0) const;
    // The standard detector at 0x326 and at 0x386 (kinds 0 tilt, 1 game over, 2 initials; any
    // other kind 0). Also named CPBTableVelmour::IsDisplayTextShowing (the one at 0x386).
    static int IsDisplayTextShowing(int kind);
    static int IsDisplayTextShowing386(int kind);
    // Sound command 0xFF stops the music channel (its ducking given back) and becomes 0; any other
    // command is answered as it is.
    static int FilterMusicStop(int command);
    // The command a sound channel plays; 0 while it is stopped (and for a channel outside 0..11).
    static int ChannelCommand(int channel);
    // The machine's status text (Wpc_GetStatusText, `size` characters, at most 63) from character
    // `skip` on, read as a display total (RomTable_DisplayTotal).
    static uint64_t StatusTotal(int size, int skip = 0);
    // A light level that follows a general-illumination string: it moves toward the string's
    // level (0 to 8, times 0.125) by 0.34 an update without passing it, and every object of the
    // table takes 1 - level as its actor's first float.
    void FollowGiLight(float* level, int string);
    // Every object of the table takes 1 - level as its actor's first float.
    void ApplyLightLevel(float level);
    // A light level that follows a lamp or a coil of the machine: up by 0.5 an update while it is
    // lit, down by 0.1 while it is not, within 0..1; the objects of group 0 take it every update.
    void FollowGroupLight(float* level, bool lit);
    // A goal whose window a sound call opened and that needs two texts in turn: in each update of
    // the window it is counted down; the first text starts the second stage with a fresh window of
    // `stageWindow` updates, the second text then records the goal; a window that runs out in the
    // second stage ends it.
    void TwoTextGoal(int goal, int32_t& stage, const char* first, const char* second, int stageWindow = 120);

    // The trap-ball form: the fourth ball put in play at the profile's place, silent against
    // other balls for 2000 ms, and handed to the trap, which holds it (PlaceBallInTrap). Nothing
    // (a log line) without a fourth ball or the trap object. 1.
    int PlaceTrapBall();
    // The ball the form's trap holds; null for none.
    CPBBall* TrapBallHeld() const;
    // CountBallsInPlay less the ball the form's trap holds.
    int BallsInPlayBesideTrap();

    WpcTableProfile mWpc;
    int32_t mLaunchTimer = 0; // updates
    int32_t mSoundResumed = 0;
    // The trap-ball form: set by the class's Init and by ResetBalls; a game start then puts the
    // ball back into the trap and clears it.
    int32_t mTrapBallPlaced = 0;

protected:
    // The trap-ball form's refill: the first three balls out of play and into the trough, the
    // fourth into the trap.
    void RefillTroughAndTrap();
    void LayerFrame() override;
};

// The alphanumeric machines' display (two rows of sixteen positions, Emu_AlphaMatches; the
// System 11 machines show the same segment words): the segment word of a character of their font
// (the digits, the letters, the apostrophe and the dash; 0 for a blank and any other character),
// and a row of segment words from a text, `columns` positions (cut or filled with
// blanks), a comma joined to the position before it.
uint16_t WpcAlpha_Segments(char c);
void WpcAlpha_AddRow(std::vector<uint16_t>& line, const char* text, int columns = 16);

// The auxiliary output of the later WPC boards drives solenoids 37 to 44: the written byte's low
// four bits are added to solenoids 37 to 40, its high four bits to solenoids 41 to 44.
void WpcAux_AddSolenoids(int value);

// The timed replies of a sound board that is not emulated (CSoundEventScript): each step's byte
// goes to the machine as the board's reply (WpcSnd_QueueReply). The table creates it in its Init,
// starts it with every command it passes on and resets it at every new game; it goes with the
// table.
class WpcReplyScript {
public:
    WpcReplyScript() = default;
    ~WpcReplyScript() { Destroy(); }
    WpcReplyScript(const WpcReplyScript&) = delete;
    WpcReplyScript& operator=(const WpcReplyScript&) = delete;

    // The script of these steps (keys below 4096), its key index built; its bytes go to the
    // machine through `reply` (null: the WPC sound board's reply queue). 1.
    int Create(const SoundEventStep* steps, int count, SoundEventAction reply = nullptr);
    // Stops its running steps and frees it.
    void Destroy();
    void Reset();
    void Start(int key);
    // The common sound-command filter of the tables with a script: 0xFF stops the music channel
    // and becomes 0 (CPBWpcTable::FilterMusicStop); the command then starts its replies. The
    // command to play.
    int Filter(int command);
    CSoundEventScript* Get() const { return mScript.get(); }

private:
    std::unique_ptr<CSoundEventScript> mScript;
    std::unique_ptr<int32_t[]> mIndex;
};

// The replies of the sound board that tables 68 and 107 share: per command, the bytes it sends
// back and when (0x200 and 0x100 close a key's list: the music keys run again from their first
// step).
inline constexpr int kWpcShakerBoardReplySteps = 64;
extern const SoundEventStep kWpcShakerBoardReplies[kWpcShakerBoardReplySteps];
