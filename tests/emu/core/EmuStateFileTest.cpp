/*
 * Checks saving and loading of machine states by building images byte by byte and comparing what
 * the loader makes of them. Pattern fills a block, KeptBy cuts it down to what a version carries,
 * Section lays that out at the version's offsets and Image wraps it in tags, machine id and board
 * RAM. Tests of refused images first call SetRunningMachine, which fills the global machine with
 * known values, and afterwards ExpectMachineUnchanged, which compares against the copy it took.
 * The board callbacks work on globals in this namespace, so SetUp resets the ones the tests alter.
 */
#include "EmuFixture.h"

#include "emu/cpu/M6809.h"
#include "engine/ResourceArchive.h"
#include "support/TempDir.h"

#include <filesystem>

namespace emu_state_file_test {

// A board whose own section is 64 bytes of RAM, read in two halves (so a short section leaves it
// half loaded).
uint8_t gBoardRam[64];
// Nonzero makes SaveBoard report failure without writing a byte, which stands for a save that
// breaks off in the board section.
int gBoardSaveFails = 0;
int gBoardLoads = 0;
int SaveBoard(FILE* f) {
    return gBoardSaveFails ? 0 : EmuState_Write(f, gBoardRam, sizeof(gBoardRam));
}
int LoadBoard(EmuStateCursor* c, int version) {
    // Counted before the first read, so an attempt that fails halfway is counted too.
    ++gBoardLoads;
    if (!EmuState_Read(c, gBoardRam, 32)) return 0;
    return EmuState_Read(c, gBoardRam + 32, 32);
}

// The WPC fields the legacy reader fills.
uint8_t gWpcControl, gWpcResult;
uint32_t gWpcTick;
uint8_t gWpcMemory[0x10000];
M6809Context gWpcCpu;
int gWpcVersion = -1;
uint8_t gWpcRest[4];
int LoadWpc(EmuStateCursor* c, int version) {
    gWpcVersion = version;
    // Because these are zeroed here, a test that later finds 0xC1 and 0xC2 in them proves that the
    // loader stores both bytes after this callback has run.
    gWpcControl = gWpcResult = 0; // the board reader clears its state first
    return EmuState_Read(c, gWpcRest, sizeof(gWpcRest));
}

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p);
    b.insert(b.end(), s, s + n);
}
void PutText(Bytes& b, const char* t) {
    Put(b, t, std::strlen(t));
}
// Both byte orders are spelled out instead of copying the integer, so the result does not depend
// on the host. 0x0106 becomes 06 01 natively and 01 06 when swapped.
void PutU16(Bytes& b, uint16_t v, bool swapped) {
    const uint8_t le[2] = {uint8_t(v), uint8_t(v >> 8)};
    const uint8_t be[2] = {uint8_t(v >> 8), uint8_t(v)};
    Put(b, swapped ? be : le, 2);
}
uint32_t Swap32(uint32_t v) {
    return __builtin_bswap32(v);
}

// Older layouts of the EMUIO section, by version (offsets within the section).
struct OldLayout {
    int size, lamps, lampBytes, sol, prev, sw, swBytes, sys, sysBytes, dmd, gi, ps, pb, cp, close, open,
        timers, alpha, alphaKind, dot;
};
// Returns null for versions 9 and 10, which use the current EmuIOBlock as it is. Callers take null
// as "copy the whole block", so a new older layout needs its own case here.
const OldLayout* LayoutFor(int v) {
    static const OldLayout v01 = {2256, 4,    8,    12,   20,   28,   8,  36, 2, 38,
                                  1574, 1640, 1672, 1676, 1680, 1936, 64, -1, 0, -1};
    // The tail can be checked by adding up: 64 open timers from 1936 end at 2192, 16 positions of
    // 4 bytes end at 2256, and 640 dot bytes end at the size, 2896.
    static const OldLayout v2 = {2896, 1,    10,   11,   19,   27,   8,  35,   4,   39,
                                 1575, 1640, 1672, 1676, 1680, 1936, 64, 2192, 'a', 2256};
    static const OldLayout v3 = {3028, 1,    10,   11,   19,   27,   10, 37,   4,   41,
                                 1577, 1644, 1676, 1680, 1684, 2004, 80, 2324, 'a', 2388};
    static const OldLayout v45 = {3060, 1,    10,   11,   19,   27,   10, 37,   4,   41,
                                  1577, 1644, 1676, 1680, 1684, 2004, 80, 2324, 'b', 2420};
    static const OldLayout v6 = {3216, 1,    12,   13,   21,   29,   12, 41,   4,   45,
                                 1581, 1648, 1680, 1684, 1688, 2072, 96, 2456, 'c', 2576};
    // Same offsets as version 6 with 656 more bytes at the end, which Section leaves as filler and
    // KeptBy expects to be dropped.
    static const OldLayout v7 = {3872, 1,    12,   13,   21,   29,   12, 41,   4,   45,
                                 1581, 1648, 1680, 1684, 1688, 2072, 96, 2456, 'c', 2576};
    // The shades now take 6144 bytes (45 to 6189), which moves everything behind them by 4608.
    // KeptBy still counts on the first 1536 only.
    static const OldLayout v8 = {8480, 1,    12,   13,   21,   29,   12, 41,   4,   45,
                                 6189, 6256, 6288, 6292, 6296, 6680, 96, 7064, 'c', 7184};
    switch (v) {
    case 0:
    case 1:
        return &v01;
    case 2:
        return &v2;
    case 3:
        return &v3;
    case 4:
    case 5:
        return &v45;
    case 6:
        return &v6;
    case 7:
        return &v7;
    case 8:
        return &v8;
    default:
        return nullptr;
    }
}

// A block in which every byte differs from its neighbours.
EmuIOBlock Pattern() {
    EmuIOBlock io;
    uint8_t* b = reinterpret_cast<uint8_t*>(&io);
    // The i >> 8 term keeps the pattern from repeating every 256 bytes: byte 0 is 3 and byte 256
    // is 4, so data shifted by a whole 256 bytes is noticed as well.
    for (size_t i = 0; i < sizeof(io); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3 + (i >> 8));
    return io;
}

// What a version carries of a block: the rest stays 0 after loading.
EmuIOBlock KeptBy(const EmuIOBlock& full, int version) {
    const OldLayout* l = LayoutFor(version);
    if (!l) return full;
    EmuIOBlock io{};
    io.HealthLED = full.HealthLED;
    std::memcpy(io.Lamps, full.Lamps, l->lampBytes);
    std::memcpy(io.Solenoids, full.Solenoids, 8);
    std::memcpy(io.PrevSolenoids, full.PrevSolenoids, 8);
    std::memcpy(io.Switches, full.Switches, l->swBytes);
    std::memcpy(io.SystemSwitches, full.SystemSwitches, l->sysBytes);
    // 1536 bytes for all the older layouts, version 8 included, so the remaining shades are
    // expected to be 0.
    std::memcpy(io.DmdShades, full.DmdShades, 1536);
    std::memcpy(io.GI, full.GI, 5);
    std::memcpy(io.PlayerScores, full.PlayerScores, 32);
    std::memcpy(io.PlayerBall, full.PlayerBall, 4);
    io.CurrentPlayer = full.CurrentPlayer;
    std::memcpy(io.SwitchCloseTimer, full.SwitchCloseTimer, 4 * l->timers);
    std::memcpy(io.SwitchOpenTimer, full.SwitchOpenTimer, 4 * l->timers);
    // For kind 'b' only two of the three stored words per position are kept, so the third is
    // expected to be 0 although Section writes it.
    const int positions = l->alphaKind == 'c' ? 20 : (l->alphaKind ? 16 : 0);
    const int rows = l->alphaKind == 'c' ? 3 : 2;
    for (int p = 0; p < positions; ++p)
        for (int r = 0; r < rows; ++r) io.AlphaSegments[p][r] = full.AlphaSegments[p][r];
    if (l->dot >= 0) std::memcpy(io.DotCharacters, full.DotCharacters, 640);
    return io;
}

// Reverses the bytes inside each multi-byte number and leaves byte arrays alone. High and Low are
// swapped each on its own and keep their places, so a High of 2 becomes 0x02000000 and is still
// first. Applying it twice gives the block back.
void SwapBlock(EmuIOBlock& io) {
    for (EmuScore* s :
         {&io.HighScores[0], &io.HighScores[1], &io.HighScores[2], &io.HighScores[3], &io.ChampionScore,
          &io.PlayerScores[0], &io.PlayerScores[1], &io.PlayerScores[2], &io.PlayerScores[3]}) {
        s->High = Swap32(s->High);
        s->Low = Swap32(s->Low);
    }
    for (int32_t* t : {io.SwitchCloseTimer, io.SwitchOpenTimer})
        for (int i = 0; i < 96; ++i) t[i] = static_cast<int32_t>(Swap32(static_cast<uint32_t>(t[i])));
    for (int32_t* t : {io.SystemSwitchCloseTimer, io.SystemSwitchOpenTimer})
        for (int i = 0; i < 32; ++i) t[i] = static_cast<int32_t>(Swap32(static_cast<uint32_t>(t[i])));
    for (auto& p : io.AlphaSegments)
        for (uint16_t& w : p) w = __builtin_bswap16(w);
}

// The EMUIO section of a version, written in the image's byte order.
Bytes Section(const EmuIOBlock& native, int version, bool swapped) {
    EmuIOBlock io = native;
    // Swapping is done on the copy before the fields are picked out, so the copies below can move
    // raw bytes without caring about the byte order.
    if (swapped) SwapBlock(io);
    const OldLayout* l = LayoutFor(version);
    if (!l) {
        Bytes b;
        Put(b, &io, sizeof(io));
        return b;
    }
    Bytes b(l->size, 0xCD); // bytes the reader does not take
    b[0] = io.HealthLED;
    // Here the LED takes four bytes, with the lamps starting at 4. The value sits in byte 0
    // natively and in byte 3 when swapped, and the other three must be 0 instead of filler to form
    // the same number.
    if (version <= 1) {
        b[1] = b[2] = b[3] = 0;
        if (swapped) std::swap(b[0], b[3]);
    }
    std::memcpy(&b[l->lamps], io.Lamps, l->lampBytes);
    std::memcpy(&b[l->sol], io.Solenoids, 8);
    std::memcpy(&b[l->prev], io.PrevSolenoids, 8);
    std::memcpy(&b[l->sw], io.Switches, l->swBytes);
    std::memcpy(&b[l->sys], io.SystemSwitches, l->sysBytes);
    std::memcpy(&b[l->dmd], io.DmdShades, 1536);
    std::memcpy(&b[l->gi], io.GI, 5);
    std::memcpy(&b[l->ps], io.PlayerScores, 32);
    std::memcpy(&b[l->pb], io.PlayerBall, 4);
    b[l->cp] = io.CurrentPlayer;
    std::memcpy(&b[l->close], io.SwitchCloseTimer, 4 * l->timers);
    std::memcpy(&b[l->open], io.SwitchOpenTimer, 4 * l->timers);
    if (l->alphaKind) {
        // The stride is two bytes per stored word. In version 6, position 19 and row 2 land at
        // 2456 + 6 * 19 + 4 = 2574, the last word before the dot characters at 2576.
        const int stride = l->alphaKind == 'a' ? 4 : 6;
        const int positions = l->alphaKind == 'c' ? 20 : 16;
        const int rows = l->alphaKind == 'a' ? 2 : 3;
        for (int p = 0; p < positions; ++p)
            for (int r = 0; r < rows; ++r)
                std::memcpy(&b[l->alpha + stride * p + 2 * r], &io.AlphaSegments[p][r], 2);
    }
    if (l->dot >= 0) std::memcpy(&b[l->dot], io.DotCharacters, 640);
    return b;
}

// A whole image: header, CSID section, HWID section with the board's RAM, end tag.
Bytes Image(const EmuIOBlock& io, int version, bool swapped, uint16_t machine, uint8_t reserved,
            const uint8_t* board) {
    Bytes b;
    // The header tag itself tells the byte order: its two halves trade places in a swapped image.
    // The other tags read the same in both orders.
    PutText(b, swapped ? "PINEMU" : "EMUPIN");
    PutU16(b, static_cast<uint16_t>(version), swapped);
    PutText(b, "CSID");
    PutU16(b, machine, swapped);
    const Bytes section = Section(io, version, swapped);
    b.insert(b.end(), section.begin(), section.end());
    // Versions 0 and 1 carry the reserved byte as byte 4 of a 16-byte record, later ones as a
    // single byte.
    if (version <= 1) {
        uint8_t record[16] = {};
        record[4] = reserved;
        Put(b, record, 16);
    } else {
        b.push_back(reserved);
    }
    PutText(b, "HWID");
    Put(b, board, 64);
    PutText(b, "ENDEMU");
    return b;
}

// The block as a machine of the short name saves it: its reserved bytes name the machine.
EmuIOBlock Named(EmuIOBlock io, const char* machine) {
    // Clearing comes first because the name is copied without its terminating zero. Bytes left
    // from Pattern would otherwise run on behind it. The name must fit in the tag after the 4-byte
    // mark.
    std::memset(io.Reserved, 0, kEmuStateMachineTagSize);
    std::memcpy(io.Reserved, kEmuStateMachineMark, 4);
    std::memcpy(io.Reserved + 4, machine, std::strlen(machine));
    return io;
}

Bytes ReadFile(const std::string& path) {
    Bytes b;
    // A file that cannot be opened gives the same empty result as an empty one, so tests that care
    // about the difference ask the file system.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) b.insert(b.end(), buf, buf + n);
        std::fclose(f);
    }
    return b;
}

void WriteFile(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Opening with "wb" has already created or emptied the file, so no write is needed for an
    // empty image, whose data pointer may be null.
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Fixture with a machine whose state goes to machine.emu in a temporary folder and whose board
// section is handled by SaveBoard and LoadBoard.
class EmuStateFileTest : public EmuTest {
protected:
    void SetUp() override {
        EmuTest::SetUp();
        dir.Enter();
        std::strcpy(EmuHW.StateFileName, "machine.emu");
        std::strcpy(EmuHW.ShortName, "stou_l1");
        // Maker 1 and variant 6 give the id 1 * 256 + 6 = 0x0106, which the images here must carry
        // to be accepted.
        EmuHW.MakerId = 1;
        EmuHW.BoardVariant = 6;
        EmuHW.SaveBoardState = SaveBoard;
        EmuHW.LoadBoardState = LoadBoard;
        for (int i = 0; i < 64; ++i) gBoardRam[i] = static_cast<uint8_t>(0x80 + i);
        gBoardSaveFails = 0;
        gBoardLoads = 0;
    }

    // The machine as it runs before a load.
    void SetRunningMachine() {
        for (size_t i = 0; i < sizeof(EMUIO); ++i)
            reinterpret_cast<uint8_t*>(&EMUIO)[i] = static_cast<uint8_t>(i);
        Emu_StateReservedByte = 0x42;
        EmuHW.MachineGameOver = 1;
        EmuHW.StateByteSwapped = 0;
        for (int i = 0; i < 64; ++i) gBoardRam[i] = static_cast<uint8_t>(0x80 + i);
        // The copy is taken after EMUIO is filled and is what ExpectMachineUnchanged compares
        // with, so that check means something only after this call.
        std::memcpy(&runningEmuio, &EMUIO, sizeof(EMUIO));
    }
    // Covers the block, the reserved byte, two flags and the board RAM, because a refused load
    // must not leave even one of them half changed. The text names the failing case, since many
    // cases share this check.
    void ExpectMachineUnchanged(const std::string& what) {
        EXPECT_EQ(std::memcmp(&EMUIO, &runningEmuio, sizeof(EMUIO)), 0) << what;
        EXPECT_EQ(Emu_StateReservedByte, 0x42) << what;
        EXPECT_EQ(EmuHW.MachineGameOver, 1) << what;
        EXPECT_EQ(EmuHW.StateByteSwapped, 0) << what;
        for (int i = 0; i < 64; ++i) ASSERT_EQ(gBoardRam[i], 0x80 + i) << what;
    }

    TempDir dir;
    EmuIOBlock runningEmuio;
    uint8_t savedBoard[64];
};

TEST_F(EmuStateFileTest, SavedFileHasTheVersion10Layout) {
    EMUIO = Pattern();
    Emu_StateReservedByte = 0x5C;
    TraceCapture trace;
    ASSERT_EQ(Emu_SaveState(), 1);
    EXPECT_NE(trace.Text().find("Emulation state saved \n"), std::string::npos);
    const Bytes file = ReadFile(dir.File("machine.emu"));
    // The tags, id and block come to 8 + 6 + 8492 + 1 + 4 = 8511 bytes. The board's 64 and the end
    // tag's 6 bring the file to 8581.
    ASSERT_EQ(file.size(), 8511u + 64 + 6);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'E', 'M', 'U', 'P', 'I', 'N', 10, 0}));
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 14), (Bytes{'C', 'S', 'I', 'D', 6, 1}));
    // Compared with EMUIO as it stands after the save and not with Pattern(), because a saved
    // state has the machine's name in its Reserved bytes.
    EXPECT_EQ(std::memcmp(&file[14], &EMUIO, sizeof(EMUIO)), 0);
    EXPECT_EQ(file[8506], 0x5C);
    EXPECT_EQ(Bytes(file.begin() + 8507, file.begin() + 8511), (Bytes{'H', 'W', 'I', 'D'}));
    EXPECT_EQ(std::memcmp(&file[8511], gBoardRam, 64), 0);
    EXPECT_EQ(Bytes(file.end() - 6, file.end()), (Bytes{'E', 'N', 'D', 'E', 'M', 'U'}));
    // No temporary file may stay behind once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.File("machine.emu.tmp")));
}

TEST_F(EmuStateFileTest, SaveAndLoadRoundTripsByteForByte) {
    const EmuIOBlock pattern = Pattern();
    EMUIO = pattern;
    Emu_StateReservedByte = 0x77;
    ASSERT_EQ(Emu_SaveState(), 1);
    const Bytes first = ReadFile(dir.File("machine.emu"));

    SetRunningMachine();
    // Set so that the load has something to clear. SetRunningMachine does the same with
    // MachineGameOver.
    EmuHW.MachineEnterInitials = 1;
    EmuHW.Reset = nullptr;
    TraceCapture trace;
    ASSERT_EQ(Emu_LoadState(), 1);
    const EmuIOBlock named = Named(pattern, "stou_l1");
    EXPECT_EQ(std::memcmp(&EMUIO, &named, sizeof(EMUIO)), 0) << "the state names its machine";
    EXPECT_EQ(Emu_StateReservedByte, 0x77);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    EXPECT_EQ(gBoardRam[0], 0x80);
    EXPECT_EQ(EmuState_HeaderVersion, 10);
    EXPECT_EQ(trace.Text(), "Emulation state loaded \nEmulation state loaded \n");

    // The block already holds the name by now, so saving again must not change a single byte.
    ASSERT_EQ(Emu_SaveState(), 1);
    EXPECT_EQ(ReadFile(dir.File("machine.emu")), first);
}

TEST_F(EmuStateFileTest, EveryVersionInBothByteOrdersLoadsAndSavesBackIdentically) {
    const EmuIOBlock pattern = Pattern();
    uint8_t board[64];
    // Runs down from 200 while the running board's bytes run up from 128, so a board section that
    // was not loaded shows.
    for (int i = 0; i < 64; ++i) board[i] = static_cast<uint8_t>(200 - i);
    for (int version = 0; version <= 10; ++version) {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "version " << version << (swapped ? " swapped" : ""));
            // Serves both as the source of the image and as the expected result. SetRunningMachine
            // fills EMUIO with other data before the load, so fields the version lacks must be
            // cleared by the loader and not just left alone.
            const EmuIOBlock expected = KeptBy(pattern, version);
            const Bytes image = Image(expected, version, swapped, 0x0106, 0x3A, board);
            SetRunningMachine();
            ASSERT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 1);
            EXPECT_EQ(std::memcmp(&EMUIO, &expected, sizeof(EMUIO)), 0);
            EXPECT_EQ(Emu_StateReservedByte, 0x3A);
            EXPECT_EQ(EmuHW.StateByteSwapped, swapped ? 1 : 0);
            EXPECT_EQ(EmuState_HeaderVersion, version);
            EXPECT_EQ(std::memcmp(gBoardRam, board, 64), 0);

            // Saved back, the state is the native version-10 image of what was loaded.
            EmuHW.StateByteSwapped = 0;
            // A swapped image leaves StateByteSwapped at 1, so the flag is reset before the save
            // and both passes expect the same native file.
            ASSERT_EQ(Emu_SaveState(), 1);
            EXPECT_EQ(ReadFile(dir.File("machine.emu")),
                      Image(Named(expected, "stou_l1"), 10, false, 0x0106, 0x3A, board));
        }
    }
}

TEST_F(EmuStateFileTest, Version6KeepsTheLampsAndTimersItHas) {
    EmuIOBlock io{};
    std::memset(io.Lamps, 0xFF, sizeof(io.Lamps));
    for (int i = 0; i < 96; ++i) io.SwitchCloseTimer[i] = i + 1;
    io.HighScores[0].Low = 5;
    const Bytes image = Image(KeptBy(io, 6), 6, false, 0x0106, 0, gBoardRam);
    ASSERT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 1);
    // Version 6 has 12 lamp bytes, which is 12 * 8 = 96 lamps counted from 1. Lamp 96 is the last
    // one kept and 97 the first one cleared.
    EXPECT_EQ(Emu_GetLamp(96), 1);
    for (int n = 97; n <= 192; ++n) ASSERT_EQ(Emu_GetLamp(n), 0) << n;
    EXPECT_EQ(EMUIO.SwitchCloseTimer[95], 96);
    // High scores are not among the fields taken from version 6, so the 5 set above is gone.
    EXPECT_EQ(EMUIO.HighScores[0].Low, 0u);
}

TEST_F(EmuStateFileTest, SwappedImageReversesIdScoresAndTimers) {
    EmuIOBlock io{};
    io.PlayerScores[0].Set(12345678901ull);
    // Its four bytes all differ, so a timer left unswapped would come out as 0x04030201 and fail
    // the test.
    io.SwitchOpenTimer[3] = 0x01020304;
    io.AlphaSegments[19][2] = 0xA1B2;
    const Bytes image = Image(io, 10, true, 0x0106, 1, gBoardRam);
    // Version 10 is stored as 00 0A and the id as 01 06, both high byte first, which shows that
    // the image really is swapped before the loader gets it.
    EXPECT_EQ(image[6], 0x00);
    EXPECT_EQ(image[7], 0x0A);
    EXPECT_EQ(image[12], 0x01);
    EXPECT_EQ(image[13], 0x06);
    ASSERT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 1);
    EXPECT_EQ(EMUIO.PlayerScores[0].High, 2u);
    EXPECT_EQ(EMUIO.PlayerScores[0].Low, 3755744309u);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[3], 0x01020304);
    EXPECT_EQ(EMUIO.AlphaSegments[19][2], 0xA1B2);
}

TEST_F(EmuStateFileTest, BadImagesAreRefusedAndLeaveTheMachineAsItWas) {
    const EmuIOBlock pattern = Pattern();
    uint8_t board[64];
    // 0x11 does not occur in the running board's RAM, so each byte that leaks in from a refused
    // image is seen.
    std::memset(board, 0x11, sizeof(board));
    const Bytes good = Image(pattern, 10, false, 0x0106, 9, board);

    std::vector<std::pair<std::string, Bytes>> cases;
    // The cuts fall inside the parts and on their borders: 8 ends the header, 14 the id, 8506 the
    // block and 8511 the HWID tag. 8505 is one byte short of the block, and the last cut lacks one
    // byte of the end tag.
    for (size_t cut : {size_t(0), size_t(5), size_t(8), size_t(13), size_t(14), size_t(3000), size_t(8505),
                       size_t(8506), size_t(8510), size_t(8511), size_t(8511 + 40), good.size() - 1})
        cases.emplace_back("cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut));
    // Each case changes one byte of a fresh copy of the good image, so a refusal can have only
    // that cause.
    auto corrupt = [&](const char* what, size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        cases.emplace_back(what, b);
    };
    corrupt("header tag", 0, 'X');
    corrupt("zero inside the header tag", 3, 0);
    corrupt("version 11", 6, 11);
    corrupt("CSID tag", 9, 'X');
    corrupt("other machine", 12, 7);
    corrupt("HWID tag", 8508, 'x');
    corrupt("end tag", good.size() - 1, 'u');
    // Odd versions are built swapped, so both byte orders are covered. Board RAM and the two tags
    // take 74 bytes, so cutting 80 removes 6 more: part of the 16-byte record in versions 0 and 1,
    // and in later ones the reserved byte and the last 5 bytes of the section.
    for (int v = 0; v <= 9; ++v) {
        const Bytes old = Image(KeptBy(pattern, v), v, v % 2 == 1, 0x0106, 1, board);
        cases.emplace_back("version " + std::to_string(v) + " cut short",
                           Bytes(old.begin(), old.begin() + static_cast<ptrdiff_t>(old.size() - 80)));
    }

    TraceCapture trace;
    for (const auto& [what, image] : cases) {
        SetRunningMachine();
        // The trace is compared as a whole, so text from the case before must be gone.
        trace.Clear();
        EXPECT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 0) << what;
        EXPECT_EQ(trace.Text(), "Failed to load Emulation state\n") << what;
        ExpectMachineUnchanged(what);
    }
    EXPECT_EQ(Emu_LoadStateFromBuffer(nullptr, 100), 0);
}

// Why an image was refused and where it stopped, for the player's reason (another machine's, cut
// short in a section, a tag that is not there, no state at all); nothing after an image it took.
TEST_F(EmuStateFileTest, ARefusedImageSaysWhyAndWhereItStopped) {
    uint8_t board[64];
    std::memset(board, 0x11, sizeof(board));
    // This image names its machine, so it can be set against one from a different machine on the
    // same board.
    const Bytes good = Image(Named(Pattern(), "stou_l1"), 10, false, 0x0106, 9, board);
    Bytes longer = good;
    longer.insert(longer.end(), 10, 0);
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + ptrdiff_t(n)); };
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // The fault tells the kind of refusal and the section tells where reading stopped. A missing
    // reserved byte still counts as EMUIO. Version 11 is taken as newer, while 0xAF in the high
    // byte makes 44810 and is taken as junk.
    const struct {
        const char* what;
        Bytes image;
        EmuStateFault fault;
        const char* section;
    } cases[] = {
        {"no bytes", Bytes(), EmuStateFault::Empty, "header"},
        {"half a header tag", cut(5), EmuStateFault::CutShort, "header"},
        {"the header alone", cut(8), EmuStateFault::CutShort, "CSID"},
        {"half a machine id", cut(13), EmuStateFault::CutShort, "CSID"},
        {"in its EMUIO block", cut(3000), EmuStateFault::CutShort, "EMUIO"},
        {"before its reserved byte", cut(8506), EmuStateFault::CutShort, "EMUIO"},
        {"in its HWID tag", cut(8510), EmuStateFault::CutShort, "HWID"},
        {"in its board's section", cut(8511 + 40), EmuStateFault::CutShort, "board"},
        {"in its end tag", cut(good.size() - 1), EmuStateFault::CutShort, "end"},
        {"no header tag", with(0, 'X'), EmuStateFault::NotAState, "header"},
        {"version 11", with(6, 11), EmuStateFault::NewerVersion, "header"},
        {"junk as its version", with(7, 0xAF), EmuStateFault::BadVersion, "header"},
        {"no CSID tag", with(9, 'X'), EmuStateFault::BadTag, "CSID"},
        {"another machine", with(12, 7), EmuStateFault::OtherMachine, "CSID"},
        {"another machine of the same board", Image(Named(Pattern(), "umbe_l1"), 10, false, 0x0106, 9, board),
         EmuStateFault::OtherMachine, "CSID"},
        {"bytes after its end tag", longer, EmuStateFault::TooLong, "end"},
        {"no HWID tag", with(8508, 'x'), EmuStateFault::BadTag, "HWID"},
        {"no end tag", with(good.size() - 1, 'u'), EmuStateFault::NoEndTag, "end"},
        {"a tagless image without the WPC board", Bytes(EMU_STATE_LEGACY_SIZE, 0),
         EmuStateFault::NoLegacyBoard, "header"},
    };
    for (const auto& c : cases) {
        SetRunningMachine();
        EXPECT_EQ(Emu_LoadStateFromBuffer(c.image.data(), static_cast<uint32_t>(c.image.size())), 0)
            << c.what;
        EXPECT_EQ(int(Emu_LastStateRefusal().fault), int(c.fault)) << c.what;
        EXPECT_STREQ(Emu_LastStateRefusal().section, c.section) << c.what;
    }
    SetRunningMachine();
    // The changed copy lives until the call has returned, and its length is that of the good
    // image. Byte 12 is the low byte of the id, hence 0x0107 below.
    ASSERT_EQ(Emu_LoadStateFromBuffer(with(12, 7).data(), uint32_t(good.size())), 0);
    EXPECT_EQ(Emu_LastStateRefusal().machineFound, 0x0107);
    EXPECT_EQ(Emu_LastStateRefusal().machineWanted, 0x0106);
    const Bytes umbe = Image(Named(Pattern(), "umbe_l1"), 10, false, 0x0106, 9, board);
    // The board id matches here, so only the name in the Reserved bytes can tell the two machines
    // apart.
    ASSERT_EQ(Emu_LoadStateFromBuffer(umbe.data(), uint32_t(umbe.size())), 0);
    EXPECT_STREQ(Emu_LastStateRefusal().nameFound, "umbe_l1");
    EXPECT_STREQ(Emu_LastStateRefusal().nameWanted, "stou_l1");
    ASSERT_EQ(Emu_LoadStateFromBuffer(longer.data(), uint32_t(longer.size())), 0);
    EXPECT_EQ(Emu_LastStateRefusal().extraBytes, 10u);
    // A state saved before states named their machine is taken on its board's id.
    const Bytes unnamed = Image(Pattern(), 10, false, 0x0106, 9, board);
    EXPECT_EQ(Emu_LoadStateFromBuffer(unnamed.data(), uint32_t(unnamed.size())), 1);
    ASSERT_EQ(Emu_LoadStateFromBuffer(good.data(), uint32_t(good.size())), 1);
    // A load that succeeds must clear the fault of the refusal before it.
    EXPECT_EQ(int(Emu_LastStateRefusal().fault), int(EmuStateFault::None));

    // The image Emu_SaveState writes, in memory.
    Bytes image;
    // The good image was loaded just above, so block, reserved byte and board RAM now hold its
    // contents and the save must give exactly those bytes again.
    ASSERT_EQ(Emu_SaveStateImage(&image), 1);
    EXPECT_EQ(image, good);
    gBoardSaveFails = 1;
    EXPECT_EQ(Emu_SaveStateImage(&image), 0);
    // The vector still held the good image, so a failed save has to empty it and not leave old
    // bytes that look like a result.
    EXPECT_TRUE(image.empty());
    gBoardSaveFails = 0;
}

TEST_F(EmuStateFileTest, FileSizeLimitAndReadFailures) {
    TraceCapture trace;
    SetRunningMachine();
    // No file has been written yet. A missing file and an empty one are both refused, but with
    // different messages.
    EXPECT_EQ(Emu_LoadState(), 0);
    EXPECT_EQ(trace.Text(), "Failed to open machine.emu state file!\n");

    WriteFile(dir.File("machine.emu"), Bytes());
    trace.Clear();
    EXPECT_EQ(Emu_LoadState(), 0);
    EXPECT_EQ(trace.Text(), "Failed to copy the Emu State File into memory!\n");

    // A good image is read; padded to the limit it is too long (a state is exactly as long as its
    // machine writes it); one byte more than the limit is not read at all.
    Bytes image = Image(Pattern(), 10, false, 0x0106, 2, gBoardRam);
    WriteFile(dir.File("machine.emu"), image);
    ASSERT_EQ(Emu_LoadState(), 1);
    EXPECT_EQ(Emu_StateReservedByte, 2);
    // Exactly at the limit the file is still read, so the refusal comes from the parser as
    // TooLong.
    image.resize(EMU_STATE_MAX_SIZE, 0);
    WriteFile(dir.File("machine.emu"), image);
    SetRunningMachine();
    EXPECT_EQ(Emu_LoadState(), 0);
    EXPECT_EQ(int(Emu_LastStateRefusal().fault), int(EmuStateFault::TooLong));
    ExpectMachineUnchanged("padded");

    // With 524289 bytes the size check refuses the file, which shows in the message about the size
    // instead of the general one.
    image.push_back(0);
    WriteFile(dir.File("machine.emu"), image);
    SetRunningMachine();
    trace.Clear();
    EXPECT_EQ(Emu_LoadState(), 0);
    EXPECT_EQ(trace.Text(), "Emu State File Size (524289) is larger than buffer capactity of (524288)\n");
    ExpectMachineUnchanged("oversized");
}

TEST_F(EmuStateFileTest, BoardSectionThatFailsHalfwayIsPutBack) {
    uint8_t board[64];
    std::memset(board, 0x11, sizeof(board));
    const Bytes good = Image(Pattern(), 10, false, 0x0106, 9, board);
    // Of the 40 board bytes the first 32 are read and overwrite half the RAM. The 8 that remain
    // are too few for the second read, so LoadBoard fails with the RAM half changed.
    const Bytes cut(good.begin(), good.begin() + 8511 + 40);
    SetRunningMachine();
    gBoardLoads = 0;
    EXPECT_EQ(Emu_LoadStateFromBuffer(cut.data(), static_cast<uint32_t>(cut.size())), 0);
    EXPECT_EQ(gBoardLoads, 2); // the failed section, then the board's own state read back
    ExpectMachineUnchanged("board cut");
}

TEST_F(EmuStateFileTest, FailedSaveKeepsThePreviousFile) {
    EMUIO = Pattern();
    ASSERT_EQ(Emu_SaveState(), 1);
    const Bytes previous = ReadFile(dir.File("machine.emu"));

    // Changes the state so that a file written in spite of the failure would differ from the
    // previous one.
    EMUIO.Lamps[0] ^= 0xFF;
    gBoardSaveFails = 1;
    TraceCapture trace;
    EXPECT_EQ(Emu_SaveState(), 0);
    EXPECT_EQ(trace.Text(), "Failed to save Emulation state\n");
    EXPECT_EQ(ReadFile(dir.File("machine.emu")), previous);
    EXPECT_FALSE(std::filesystem::exists(dir.File("machine.emu.tmp")));

    // The folder does not exist, so the save fails at creating the file and gives a different
    // message from a failing board.
    std::strcpy(EmuHW.StateFileName, "no_such_folder/machine.emu");
    trace.Clear();
    EXPECT_EQ(Emu_SaveState(), 0);
    EXPECT_EQ(trace.Text(), "Failed to create no_such_folder/machine.emu state file!\n");
}

TEST_F(EmuStateFileTest, LegacyImageFillsTheWpcBoard) {
    // Points the loader at the globals above, which it fills itself, and at LoadWpc for the rest
    // of the board.
    EmuLegacyWpcBoard wpc{&gWpcControl, &gWpcResult, &gWpcTick, gWpcMemory, &gWpcCpu, LoadWpc};
    Bytes image;
    image.push_back(0xC1); // control byte
    image.push_back(0xC2); // step result
    // Mixing in the high byte makes each 256-byte page differ, so memory loaded at the wrong page
    // shows. Address 0x1234 holds 0x34 ^ 0x12 = 0x26.
    for (int i = 0; i < 0x10000; ++i) image.push_back(static_cast<uint8_t>(i ^ (i >> 8)));
    uint8_t record[16] = {};
    // Byte 4 is the reserved byte, as in the early EMUIO versions. The tick starts at byte 8, low
    // byte first, so 0x21 and 0x43 give 0x4321.
    record[4] = 0x99;
    record[8] = 0x21;
    record[9] = 0x43;
    Put(image, record, 16);
    uint8_t cpu[M6809_STATE_SIZE] = {};
    cpu[14] = 0x34; // PC, low byte first
    cpu[15] = 0x12;
    Put(image, cpu, sizeof(cpu));
    EmuIOBlock io{};
    io.Lamps[0] = 0x5A;
    io.SwitchCloseTimer[63] = 77;
    // The block is laid out as in version 1, which has 64 timers, so entry 63 set above is the
    // last one it can carry.
    const Bytes section = Section(KeptBy(io, 1), 1, false);
    image.insert(image.end(), section.begin(), section.end());
    image.resize(EMU_STATE_LEGACY_SIZE, 0xEE);
    // Marks the first byte that LoadWpc is to read. It arrives in gWpcRest[0] only if the loader
    // has consumed exactly the bytes before it.
    image[67934] = 'W';

    // Without the WPC board a legacy image is refused.
    SetRunningMachine();
    EXPECT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 0);
    ExpectMachineUnchanged("no WPC board");

    Emu_SetLegacyWpcBoard(&wpc);
    EXPECT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 1);
    EXPECT_EQ(gWpcControl, 0xC1);
    EXPECT_EQ(gWpcResult, 0xC2);
    EXPECT_EQ(gWpcTick, 0x4321u);
    EXPECT_EQ(gWpcMemory[0x1234], 0x34 ^ 0x12);
    EXPECT_EQ(gWpcCpu.PC(), 0x1234);
    EXPECT_EQ(gWpcVersion, 1);
    EXPECT_EQ(gWpcRest[0], 'W');
    EXPECT_EQ(Emu_StateReservedByte, 0x99);
    EXPECT_EQ(EMUIO.Lamps[0], 0x5A);
    EXPECT_EQ(EMUIO.SwitchCloseTimer[63], 77);

    // An EMUPIN header of a version above 10 on an image of the legacy size is read as legacy.
    Bytes tagged = image;
    // These eight bytes replace the control byte, the step result and the first six bytes of
    // memory.
    std::memcpy(tagged.data(), "EMUPIN\x0B\x00", 8);
    gWpcControl = 0;
    EXPECT_EQ(Emu_LoadStateFromBuffer(tagged.data(), static_cast<uint32_t>(tagged.size())), 1);
    // The 'E' of the tag has ended up as the control byte, which proves that the image was read
    // from its first byte as legacy data.
    EXPECT_EQ(gWpcControl, 'E');

    // A failing board reader puts everything back.
    gWpcMemory[5] = 0x55;
    gWpcControl = 3;
    const uint8_t memory5 = gWpcMemory[5];
    SetRunningMachine();
    Bytes shorter = image;
    // One byte less is no longer the legacy size, and without a header tag the image cannot be
    // taken as a newer one either.
    shorter.resize(EMU_STATE_LEGACY_SIZE - 1);
    EXPECT_EQ(Emu_LoadStateFromBuffer(shorter.data(), static_cast<uint32_t>(shorter.size())), 0);
    // Fails without reading, so the loader has to undo what it may have stored by then. The image
    // holds 5 at address 5 and 0xC1 as control byte, which differ from the 0x55 and 3 set above.
    wpc.LoadBoardState = [](EmuStateCursor*, int) { return 0; };
    Emu_SetLegacyWpcBoard(&wpc);
    EXPECT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 0);
    ExpectMachineUnchanged("failing WPC reader");
    EXPECT_EQ(gWpcMemory[5], memory5);
    EXPECT_EQ(gWpcControl, 3);
}

TEST_F(EmuStateFileTest, ResourceImagesLoadThroughTheirRecord) {
    ASSERT_EQ(InitResourceTables(), 1);
    Bytes image = Image(Pattern(), 10, false, 0x0106, 4, gBoardRam);
    ResourceRecord* record = nullptr;
    ASSERT_EQ(LookupResource(77, &record), 1);
    // The record exists but is not marked as loaded, so there is no image to read yet.
    EXPECT_EQ(Emu_LoadStateFromResource(77), 0); // not loaded
    record->data = image.data();
    record->unpackedSize = static_cast<uint32_t>(image.size());
    record->loaded = 1;
    EXPECT_EQ(Emu_LoadStateFromResource(77), 1);
    EXPECT_EQ(Emu_StateReservedByte, 4);
    // The bytes belong to the local vector, so the record must let go of them before the tables
    // are freed.
    record->data = nullptr;
    FreeResourceTables();
}

TEST_F(EmuStateFileTest, LoadingStopsTheSoundChannels) {
    StartMachine();
    sounds.SetRow(5, 1000);
    Emu_CopySoundCommandTable();
    ASSERT_EQ(Emu_PlaySoundCmd(5, 2, 31), 1);
    // A value other than 0, so the reset by the accepted load can be seen at the end.
    Emu_SoundEndWatch.Command = -1;
    const Bytes image = Image(Pattern(), 10, false, 0x0106, 4, gBoardRam);
    Bytes bad = image;
    // Turns the id into 0x0109. A refused image must leave the sound playing, so channels may be
    // stopped only once the image has been accepted.
    bad[12] = 9;
    EXPECT_EQ(Emu_LoadStateFromBuffer(bad.data(), static_cast<uint32_t>(bad.size())), 0);
    EXPECT_EQ(Emu_IsChannelBusy(2), 1);
    EXPECT_EQ(Emu_LoadStateFromBuffer(image.data(), static_cast<uint32_t>(image.size())), 1);
    EXPECT_EQ(Emu_IsChannelBusy(2), 0);
    EXPECT_FALSE(VoiceOf(2).playing);
    EXPECT_EQ(Emu_SoundEndWatch.Command, 0);
    Emu_StopAllSounds();
}

} // namespace emu_state_file_test
