#include "boards/WpcFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace rom = wpc_test_rom;

namespace {

// What a command sequence leaves behind: channels playing a command, channels stopped, and a
// text in the debugger output.
struct SequenceCase {
    const char* name;
    std::vector<uint8_t> bytes; // written to the sound data port, in order
    std::vector<std::pair<int, int>> playing;
    std::vector<int> stopped;
    const char* trace;
};

int gFilterCalls;
int gLastFiltered;
int FilterPlusNothing(int command) {
    ++gFilterCalls;
    gLastFiltered = command;
    return command == 0x44 ? -1 : command; // the table drops command 0x44
}

std::vector<std::tuple<int, int, int>> gVolumeCalls;
int RecordVolume(int channel, int level, int command) {
    gVolumeCalls.emplace_back(channel, level, command);
    return 1;
}

int gVetoChannel;
int VetoOneChannel(int channel) {
    return channel == gVetoChannel ? 0 : 1;
}

} // namespace

class WpcSoundTest : public WpcTest {
protected:
    void SetUp() override {
        WpcTest::SetUp();
        gFilterCalls = 0;
        gLastFiltered = -1;
        gVolumeCalls.clear();
        gVetoChannel = -2;
        gBoardTableLink.FilterSoundCommand = FilterPlusNothing;
        // Rows: 0x10..0x16 on channels 0..6; 0x30 a duplicate of 0x37 (channel 2); 0x31 on
        // channel -1; 0x32 on channel 4 with ducking; 0x123 extended on channel 1; 0x44 on
        // channel 2; the newer board's 0x310 on channel 2 and 0x330 the music on channel 3.
        for (int c = 0; c <= 6; ++c) sounds.SetRow(0x10 + c, 100 + c, 0, c);
        sounds.SetRow(0x30, 0, 0, 0, 0, 0, 0x37);
        sounds.SetRow(0x37, 137, 0, 2);
        sounds.SetRow(0x31, 131, 0, -1);
        sounds.SetRow(0x32, 132, 0, 4, 0, 50);
        sounds.SetRow(0x44, 144, 0, 2);
        sounds.SetRow(0x123, 223, 0, 1);
        sounds.SetRow(0x310, 310, 0, 2);
        sounds.SetRow(0x330, 330, 0, 3, -1);
    }

    static void WriteData(uint8_t b) { Wpc_WriteByte(0x3FDC, b); }
    static uint8_t Status() { return Wpc_ReadByte(0x3FDD); }
    static uint8_t Data() { return Wpc_ReadByte(0x3FDC); }

    // Reads the status port until it reports a reply (at most limit reads): the number of reads,
    // or -1.
    static int ReadsUntilReady(uint8_t readyBit, int limit = 100) {
        for (int n = 1; n <= limit; ++n)
            if (Status() & readyBit) return n;
        return -1;
    }

    static bool Playing(int channel, int command) {
        return !Emu_SoundChannels[channel].Stopped && Emu_SoundChannels[channel].Command == command;
    }

    void PlayOnChannels0To6() {
        for (int c = 0; c <= 6; ++c) ASSERT_EQ(Emu_PlaySoundCmd(0x10 + c, c, 31), 1);
    }

    void RunCases(int tableId, const std::vector<SequenceCase>& cases) {
        for (const SequenceCase& k : cases) {
            SCOPED_TRACE(k.name);
            StartTableWithSounds(tableId);
            PlayOnChannels0To6();
            TraceCapture trace;
            for (uint8_t b : k.bytes) WriteData(b);
            for (auto [channel, command] : k.playing)
                EXPECT_TRUE(Playing(channel, command)) << "channel " << channel;
            for (int channel : k.stopped)
                EXPECT_TRUE(Emu_SoundChannels[channel].Stopped) << "channel " << channel;
            if (k.trace) {
                EXPECT_NE(trace.Text().find(k.trace), std::string::npos) << trace.Text();
            }
        }
    }
};

TEST_F(WpcSoundTest, OlderBoardTurnsCommandSequencesIntoPlays) {
    RunCases(
        20,
        {
            {"a command plays on its row's channel", {0x13}, {{3, 0x13}}, {}, nullptr},
            {"a duplicate plays its root", {0x30}, {{2, 0x37}}, {}, nullptr},
            {"channel -1 is channel 7", {0x31}, {{7, 0x31}}, {}, nullptr},
            {"channel 4 with ducking is channel 5", {0x32}, {{5, 0x32}, {4, 0x14}}, {}, nullptr},
            {"0x7A announces an extended command", {0x7A, 0x23}, {{1, 0x123}}, {}, nullptr},
            {"0x79 announces a volume word", {0x79, 0x05, 0xFA, 0x13}, {{3, 0x13}}, {}, nullptr},
            {"a volume word outside the levels", {0x79, 0x12, 0x34}, {}, {}, "illegal volume value: 1234"},
            {"0x7D stops channel 2", {0x7D}, {{1, 0x11}, {3, 0x13}}, {2}, nullptr},
            {"0x7E stops channel 3", {0x7E}, {{2, 0x12}}, {3}, nullptr},
            {"0x7F stops channels 4, 0, 1, 5 and 6",
             {0x7F},
             {{2, 0x12}, {3, 0x13}},
             {0, 1, 4, 5, 6},
             nullptr},
            {"0x00 stops everything", {0x00}, {}, {0, 1, 2, 3, 4, 5, 6}, nullptr},
            {"0x7B without a handler", {0x7B}, {}, {}, "Received Unknown Command 007b"},
            {"the table's filter drops a command", {0x44}, {{2, 0x12}}, {}, nullptr},
        });
}

TEST_F(WpcSoundTest, OlderBoardVolumeStepsAndVetoes) {
    StartTableWithSounds(20);
    EmuHW.OnSoundVolume = RecordVolume;
    for (uint8_t b : {0x2F, 0x60, 0x6E, 0x20}) WriteData(b);
    const std::vector<std::tuple<int, int, int>> levels = {
        {3, 0, 0x2F}, {3, 31, 0x60}, {3, 3, 0x6E}, {3, 31, 0x20}};
    EXPECT_EQ(gVolumeCalls, levels);

    // The table's filter hears command 0 although nothing is played.
    WriteData(0x00);
    EXPECT_EQ(gLastFiltered, 0);

    // A veto on channel 4 keeps 0x7F from stopping anything at all; one on -1 keeps 0x00 from it.
    gVetoChannel = 4;
    EmuHW.AllowChannelStop = VetoOneChannel;
    PlayOnChannels0To6();
    WriteData(0x7F);
    for (int c = 0; c <= 6; ++c) EXPECT_TRUE(Playing(c, 0x10 + c)) << c;
    gVetoChannel = -1;
    WriteData(0x00);
    for (int c = 0; c <= 6; ++c) EXPECT_TRUE(Playing(c, 0x10 + c)) << c;
}

TEST_F(WpcSoundTest, OlderBoardRepliesAfterTheirDelay) {
    struct ReplyCase {
        int tableId;
        std::vector<uint8_t> bytes; // sent after the boot reply was read
        int reads;                  // status reads until the reply is ready
        int reply;
    };
    const ReplyCase cases[] = {
        {20, {0x5F}, 10, 1}, // the board revision
        {4, {0x5F}, 10, 3},  // revision 3
        {34, {0x7B}, 10, 1}, // 0x7B answers like 0x5F on this table
        {40, {0x7B}, 10, 1},
    };
    for (const ReplyCase& k : cases) {
        SCOPED_TRACE(k.tableId);
        StartTableWithSounds(k.tableId);
        ASSERT_EQ(ReadsUntilReady(1), 1); // the boot reply
        EXPECT_EQ(Data(), 1);
        for (uint8_t b : k.bytes) WriteData(b);
        EXPECT_EQ(ReadsUntilReady(1), k.reads);
        EXPECT_EQ(Data(), k.reply);
        EXPECT_EQ(ReadsUntilReady(1, 50), -1); // nothing more
    }

    // Tables with a slower boot reply.
    for (auto [tableId, delay] : {std::pair{22, 50}, std::pair{58, 3}}) {
        SCOPED_TRACE(tableId);
        StartTableWithSounds(tableId);
        EXPECT_EQ(ReadsUntilReady(1), delay);
        EXPECT_EQ(Data(), 1);
    }
}

TEST_F(WpcSoundTest, ReplyQueuesKeepTheirCapacityAndAnswerNewestFirst) {
    // The older board keeps four replies: a fifth is dropped without being stored.
    StartTableWithSounds(20);
    EXPECT_EQ(Data(), 1);
    for (uint8_t v : {11, 12, 13, 14, 15}) PreDcsSim_QueueReply(v, 1);
    EXPECT_EQ(PreDcsSim.ReplyCount, 4u);
    for (int v : {14, 13, 12, 11}) EXPECT_EQ(Data(), v);
    EXPECT_EQ(PreDcsSim.Pending, 0u);
    EXPECT_EQ(Data(), 0); // empty

    // The newer board keeps three.
    StartTableWithSounds(11);
    while (DcsSim.ReplyCount) Data();
    for (uint8_t v : {21, 22, 23, 24}) DcsSim_QueueReply(v, 2);
    EXPECT_EQ(DcsSim.ReplyCount, 3u);
    EXPECT_EQ(ReadsUntilReady(0x80), 2);
    for (int v : {23, 22, 21}) EXPECT_EQ(Data(), v);

    // Table modules queue on the simulator of the board variant.
    WpcSnd_QueueReply(0x42);
    EXPECT_EQ(DcsSim.ReplyCount, 1u);
    EXPECT_EQ(ReadsUntilReady(0x80), 1);
    EXPECT_EQ(Data(), 0x42);
}

TEST_F(WpcSoundTest, NewerBoardTurnsCommandPairsIntoPlaysAndReplies) {
    struct PairCase {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<int, int>> playing;
        std::vector<int> stopped;
        int reads; // status reads until a reply, 0 for none
        int reply;
    };
    const PairCase cases[] = {
        {"a command pair", {0x03, 0x10}, {{2, 0x310}}, {}, 0, 0},
        {"a pair 0x55 0xB1 drops the next pair", {0x55, 0xB1, 0x03, 0x10}, {{2, 0x12}}, {}, 0, 0},
        {"command 999: the sound-board revision", {0x03, 0xE7}, {}, {}, 8, 17},
        {"command 979", {0x03, 0xD3}, {}, {}, 4, 30},
        {"command 1000 stops channel 3", {0x03, 0xE8}, {{2, 0x12}}, {3}, 1, 0},
        {"commands 992..998 stop channels 0..6", {0x03, 0xE0, 0x03, 0xE6}, {{1, 0x11}}, {0, 6}, 0, 0},
        {"command 0 stops everything", {0x00, 0x00}, {}, {0, 1, 2, 3, 4, 5, 6}, 0, 0},
        {"a filtered command plays nothing", {0x00, 0x44}, {{2, 0x12}}, {}, 0, 0},
    };
    for (const PairCase& k : cases) {
        SCOPED_TRACE(k.name);
        StartTableWithSounds(11);
        while (DcsSim.ReplyCount) Data(); // the boot replies
        PlayOnChannels0To6();
        for (uint8_t b : k.bytes) WriteData(b);
        for (auto [channel, command] : k.playing)
            EXPECT_TRUE(Playing(channel, command)) << "channel " << channel;
        for (int channel : k.stopped)
            EXPECT_TRUE(Emu_SoundChannels[channel].Stopped) << "channel " << channel;
        if (k.reads) {
            EXPECT_EQ(ReadsUntilReady(0x80), k.reads);
            EXPECT_EQ(Data(), k.reply);
        } else {
            EXPECT_EQ(DcsSim.ReplyCount, 0u);
        }
    }
}

TEST_F(WpcSoundTest, NewerBoardChannelVolumes) {
    struct VolumeCase {
        std::vector<uint8_t> bytes;
        int channel;
        int level; // -1: unchanged
    };
    const VolumeCase cases[] = {
        {{0x55, 0xAB, 0x17, 0xE8}, 3, 2}, {{0x55, 0xAC, 0xFF, 0x00}, 4, 31}, {{0x55, 0xB0, 0x00, 0xFF}, 2, 0},
        {{0x55, 0xAF, 0x0F, 0xF0}, 1, 1}, {{0x55, 0xAA, 0x17, 0xE8}, 3, -1}, {{0x55, 0xAD, 0x12, 0x34}, 5, 0},
    };
    for (const VolumeCase& k : cases) {
        StartTableWithSounds(11);
        Emu_MusicChannel = 11; // channel 3 takes levels as any other channel
        PlayOnChannels0To6();
        const int before = Emu_SoundChannels[k.channel].Volume;
        for (uint8_t b : k.bytes) WriteData(b);
        EXPECT_EQ(Emu_SoundChannels[k.channel].Volume, k.level < 0 ? before : k.level) << int(k.bytes[1]);
        // The next pair is a command again.
        WriteData(0x03);
        WriteData(0x10);
        EXPECT_TRUE(Playing(2, 0x310));
    }
}

TEST_F(WpcSoundTest, NewerBoardResetHandshake) {
    StartTableWithSounds(11);
    // 0x79 after 20 status reads and 1 after 20 more.
    EXPECT_EQ(ReadsUntilReady(0x80), 20);
    EXPECT_EQ(Data(), 0x79);
    EXPECT_EQ(ReadsUntilReady(0x80), 20);
    EXPECT_EQ(Data(), 1);

    // A write of 0 to the control port resets the board and drops the next data byte.
    Wpc_WriteByte(0x3FDD, 0);
    EXPECT_EQ(DcsSim.ReplyCount, 2u);
    for (uint8_t b : {0x99, 0x03, 0x10}) WriteData(b);
    EXPECT_TRUE(Playing(2, 0x310));
    // A nonzero write in between keeps the next byte.
    Wpc_WriteByte(0x3FDD, 0);
    Wpc_WriteByte(0x3FDD, 1);
    Emu_StopSoundChannel(2);
    for (uint8_t b : {0x03, 0x10}) WriteData(b);
    EXPECT_TRUE(Playing(2, 0x310));
}

TEST_F(WpcSoundTest, NewerBoardStatusReport) {
    StartTableWithSounds(11); // a table with the status report
    while (DcsSim.ReplyCount) Data();
    WriteData(0x03);
    WriteData(0x30); // the music on channel 3
    ASSERT_TRUE(Playing(3, 0x330));
    EXPECT_EQ(ReadsUntilReady(0x80), 1);
    EXPECT_EQ(Data(), 0x30 | 0x80);
    // While the music plays the report repeats every 25 reads; once it stops the report ends.
    EXPECT_EQ(ReadsUntilReady(0x80), 26);
    EXPECT_EQ(Data(), 0xB0);
    Emu_StopSoundChannel(3);
    EXPECT_EQ(ReadsUntilReady(0x80, 60), -1);
    EXPECT_EQ(DcsSim.ReportActive, 0u);

    // Mode 3 counts its reports; mode 1 answers its value when the music stops.
    DcsSim_StartStatusReport(0x11, 3, 2, 0);
    std::vector<int> got;
    for (int n = 0; n < 100; ++n)
        if (Status() & 0x80) got.push_back(Data());
    EXPECT_EQ(got, (std::vector<int>{0x91, 0x91, 0x91}));
    DcsSim_StartStatusReport(0x12, 1, 0, 0x66);
    EXPECT_EQ(ReadsUntilReady(0x80), 1);
    EXPECT_EQ(Data(), 0x92);
    EXPECT_EQ(ReadsUntilReady(0x80), 2); // channel 3 is stopped: the value, then the end
    EXPECT_EQ(Data(), 0x66);
    EXPECT_EQ(DcsSim.ReportActive, 0u);
}

TEST_F(WpcSoundTest, ReplyScriptsAnswerInTimeAndStopWithTheirChannel) {
    // Command 0x310: reply 0x21 at 40 ms, 0x22 at 0 ms, then restart with 100 ms added to the
    // first time.
    static const EmuSoundReplyScript kScripts[] = {
        {0x310, {40, 0x21, 0, 0x22, -2, 100, -1, -1}},
        {0, {}},
    };
    BoardModuleHooks hooks = {};
    hooks.ReplyScripts = kScripts;
    Board_SetModuleHooks(13, &hooks);
    StartTableWithSounds(13);
    ASSERT_EQ(EmuHW.SoundReplyScripts, kScripts);
    while (DcsSim.ReplyCount) Data();
    WriteData(0x03);
    WriteData(0x10);
    ASSERT_EQ(DcsSim.RunningScripts, 1u);

    // 40 ms = 2 reads of waiting, the reply on the third; the next pair waits 1 read.
    EXPECT_EQ(ReadsUntilReady(0x80), 4);
    EXPECT_EQ(Data(), 0x21);
    EXPECT_EQ(ReadsUntilReady(0x80), 2);
    EXPECT_EQ(Data(), 0x22);
    // Restarted: (40 + 100) ms = 7 reads of waiting.
    EXPECT_EQ(ReadsUntilReady(0x80), 9);
    EXPECT_EQ(Data(), 0x21);

    // Another command on the channel ends the script at the next status read.
    Emu_PlaySoundCmd(0x12, 2, 31);
    Status();
    EXPECT_EQ(DcsSim.RunningScripts, 0u);
    EXPECT_EQ(ReadsUntilReady(0x80, 50), -1);
}

TEST_F(WpcSoundTest, OurRomCompletesTheBootHandshakeAndReadsReplies) {
    struct RomCase {
        int tableId;
        std::initializer_list<uint8_t> send;
        std::vector<int> log;
    };
    const RomCase cases[] = {
        {20, {0x5F}, {1, 1}},              // boot reply, then the revision
        {22, {0x5F}, {1, 2}},              // a boot reply 50 reads late; revision 2
        {11, {0x03, 0xE7}, {0x79, 1, 17}}, // the newer board's two boot replies, then 999
        {18, {0x03, 0xD3}, {0x79, 1, 30}},
    };
    for (const RomCase& k : cases) {
        SCOPED_TRACE(k.tableId);
        StartTableWithSounds(k.tableId);
        Steps(3);
        Send(k.send);
        Steps(3);
        EXPECT_EQ(WpcAddressSpace[rom::kSendCount], 0);
        EXPECT_EQ(LoggedReplies(), k.log);
    }
}

TEST_F(WpcSoundTest, SampleNamesFollowTheBoard) {
    char name[32];
    StartTableWithSounds(20);
    EmuHW.FormatSampleName(0x32, name);
    EXPECT_STREQ(name, "S0032_C5"); // the older board's channel rule
    StartTableWithSounds(11);
    EmuHW.FormatSampleName(0x31, name);
    EXPECT_STREQ(name, "S0031_C7");
    EmuHW.FormatSampleName(0x32, name);
    EXPECT_STREQ(name, "S0032_C4");
}

TEST_F(WpcSoundTest, SoundCommanderStepsThroughPlayableCommands) {
    StartTableWithSounds(11);
    SoundCommander_OnInput(0, 1); // +1 from 0: the first command with a sample
    EXPECT_EQ(SoundCommander.Current, 0x10);
    EXPECT_TRUE(Playing(0, 0x10));
    SoundCommander_OnInput(0, 2); // -1 wraps to the last one
    EXPECT_EQ(SoundCommander.Current, 0x330);
    SoundCommander_OnInput(0x20, 4);
    EXPECT_EQ(SoundCommander.Current, 0x310);
    // Duplicates count once the option is on.
    SoundCommander.Current = 0x2F;
    SoundCommander_OnInput(0, 1);
    EXPECT_EQ(SoundCommander.Current, 0x31);
    SoundCommander_OnInput(0, 6);
    SoundCommander.Current = 0x2F;
    SoundCommander_OnInput(0, 1);
    EXPECT_EQ(SoundCommander.Current, 0x30);
    EXPECT_TRUE(Playing(2, 0x37)); // played as its root
    SoundCommander_OnInput(0, 0);
    EXPECT_EQ(SoundCommander.Current, 0);

    // Without a command table nothing is found.
    TraceCapture trace;
    Emu_SoundCommands = nullptr;
    SoundCommander_OnInput(0, 5);
    EXPECT_NE(trace.Text().find("Failed to find any valid sound commands to play"), std::string::npos);
}

TEST_F(WpcSoundTest, AReplyScriptWithoutAnEndStopsAfterItsLastPair) {
    static EmuSoundReplyScript scripts[2] = {};
    scripts[0].Command = 0x310;
    for (int p = 0; p < DCS_SCRIPT_PAIRS; ++p) {
        scripts[0].Script[2 * p] = 0;
        scripts[0].Script[2 * p + 1] = 0x40 + p;
    }
    BoardModuleHooks hooks = {};
    hooks.ReplyScripts = scripts;
    Board_SetModuleHooks(13, &hooks);
    StartTableWithSounds(13);
    while (DcsSim.ReplyCount) Data();
    WriteData(0x03);
    WriteData(0x10);
    std::vector<int> got;
    for (int n = 0; n < 200; ++n)
        if (Status() & 0x80) got.push_back(Data());
    ASSERT_EQ(got.size(), static_cast<size_t>(DCS_SCRIPT_PAIRS));
    EXPECT_EQ(got.back(), 0x40 + DCS_SCRIPT_PAIRS - 1);
    EXPECT_EQ(DcsSim.RunningScripts, 0u);
}
