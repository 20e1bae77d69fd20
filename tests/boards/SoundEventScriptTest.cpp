#include "boards/BoardTestSupport.h"

#include "boards/SoundEventScript.h"

#include <memory>
#include <utility>
#include <vector>

namespace sound_event_script_test {

// What the script's callbacks saw.
std::vector<int> gBytes;
std::vector<std::pair<int, float>> gArms;
std::vector<int> gStops;
int gEnds;
int gChannel;

void Action(uint8_t v) {
    gBytes.push_back(v);
}
void Arm(int slot, float time, CSoundEventScript*) {
    gArms.emplace_back(slot, time);
}
void Stop(int slot) {
    gStops.push_back(slot);
}
int ChannelOf(int) {
    return gChannel;
}
void End() {
    ++gEnds;
}

constexpr int A = 0x11, B = 0x22, C = 0x33, D = 0x44;

// clang-format off
const SoundEventStep kSteps[] = {
    {3, 0x55, 0.0f},                                               // an immediate reply
    {5, A, 1.0f}, {5, B, 2.0f}, {5, C, 3.0f}, {5, 0x100, -2.0f},   // replays B and C
    {6, A, 1.0f}, {6, B, 2.0f}, {6, 0x100, 0.0f},                  // replays the whole list
    {7, A, 1.0f}, {7, B, 2.0f}, {7, 0x150, 2.5f}, {7, C, 0.0f},    // a value above a byte, then the end
    {8, A, 1.0f}, {8, 0x201, 0.0f}, {8, C, 3.0f}, {8, 0x100, -2.0f}, {8, D, 4.0f},
    {9, 0x140, 0.0f},
    {0, 0, 0.0f},
};
// clang-format on

class SoundEventScriptTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        gBytes.clear();
        gArms.clear();
        gStops.clear();
        gEnds = 0;
        gChannel = 4;
        index.assign(4096, 0);
        script = std::make_unique<CSoundEventScript>(kSteps, static_cast<int32_t>(std::size(kSteps)), 4096,
                                                     Action, Arm, Stop, ChannelOf);
        script->mIndex = index.data();
        ASSERT_EQ(script->BuildIndex(), 1);
        script->mSlots[4].EndHook = End;
    }

    // Runs the slot until it ends or the count runs out; the results in order.
    std::vector<int> Run(int slot, int count) {
        std::vector<int> results;
        for (int i = 0; i < count; i++) {
            results.push_back(script->Advance(slot));
            if (results.back() == 0) break;
        }
        return results;
    }

    std::vector<int32_t> index;
    std::unique_ptr<CSoundEventScript> script;
};

TEST_F(SoundEventScriptTest, IndexAndSteps) {
    EXPECT_EQ(index[5], 1);
    EXPECT_EQ(index[4], -1);
    EXPECT_EQ(script->FindStep(5, 3)->Value, 0x100);
    EXPECT_EQ(script->FindStep(5, 4), nullptr); // the next key's step
    EXPECT_EQ(script->FindStep(4096, 0), nullptr);
    EXPECT_EQ(script->FindStep(5, -1), nullptr);
    CSoundEventScript noIndex(kSteps, 2, 4096, Action, Arm, Stop, ChannelOf);
    EXPECT_EQ(noIndex.BuildIndex(), 0);
}

TEST_F(SoundEventScriptTest, AnImmediateStepOnlySendsItsByte) {
    script->Start(3);
    EXPECT_EQ(gBytes, std::vector<int>{0x55});
    EXPECT_TRUE(gArms.empty());
    EXPECT_EQ(script->mSlots[4].Key, 0);
    script->Start(9); // a control value is never sent
    EXPECT_EQ(gBytes.size(), 1u);
}

TEST_F(SoundEventScriptTest, StepsRunInTurnAndTheScriptEnds) {
    script->Start(7);
    EXPECT_EQ(gArms, (std::vector<std::pair<int, float>>{{4, 1.0f}}));
    EXPECT_EQ(Run(4, 10), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(gBytes, (std::vector<int>{A, B})); // 0x150 never reaches the action
    EXPECT_EQ(gArms.back().second, 2.5f);
    EXPECT_EQ(gEnds, 1);
    EXPECT_EQ(script->mSlots[4].Key, 0);
}

TEST_F(SoundEventScriptTest, JumpsBackReplaySteps) {
    script->Start(5);
    const std::vector<int> results = Run(4, 7);
    EXPECT_EQ(gBytes, (std::vector<int>{A, B, C, B, C, B, C}));
    // The jump answers -1 (the voice waits until it is armed again) and arms B's time.
    EXPECT_EQ(results, (std::vector<int>{1, 1, -1, 1, -1, 1, -1}));
    EXPECT_EQ(gArms[3].second, 2.0f);

    gBytes.clear();
    script->Start(6);
    Run(4, 4);
    EXPECT_EQ(gBytes, (std::vector<int>{A, B, A, B}));
}

TEST_F(SoundEventScriptTest, MarkersSetTheTimeBase) {
    // Starting at position 2 skips the marker; the jump back lands on it.
    script->mSlots[4].StartPosition = 2;
    script->Start(8);
    EXPECT_EQ(script->Advance(4), 1);  // A sent, C armed at 3.0
    EXPECT_EQ(script->Advance(4), -1); // C sent, back to the marker
    EXPECT_EQ(script->mSlots[4].TimeBase, 1.0f);
    EXPECT_EQ(script->mSlots[4].LoopMark, 2);
    EXPECT_EQ(script->Advance(4), 1); // the marker sends nothing; C again, 3.0 - 1.0
    EXPECT_EQ(gArms.back().second, 2.0f);
    EXPECT_EQ(gBytes, (std::vector<int>{A, C}));
    EXPECT_EQ(script->mSlots[4].StartPosition, 0);
}

TEST_F(SoundEventScriptTest, StartingOverAndStopping) {
    script->Start(5);
    script->Advance(4);
    script->Start(4); // no steps: the running slot on the channel stops
    EXPECT_EQ(script->mSlots[4].Key, 0);
    EXPECT_EQ(gStops.back(), 4);
    script->Start(5);
    script->Start(5); // restarts from its first step
    EXPECT_EQ(script->mSlots[4].Position, 1);

    gArms.clear();
    for (int channel : {-999, 12}) {
        gChannel = channel; // no slot: nothing starts
        script->Start(5);
    }
    EXPECT_TRUE(gArms.empty());
    script->mSlots[4].Substitute = 1;
    script->mSlots[4].From = A;
    script->mSlots[4].To = D;
    gChannel = 4;
    script->Start(5);
    script->Advance(4);
    EXPECT_EQ(gBytes.back(), D);
    script->Reset();
    EXPECT_EQ(gStops.size() >= 12, true);
    EXPECT_EQ(script->mSlots[4].To, 0);
}

TEST_F(SoundEventScriptTest, SlotsOutsideTheTwelveAreRefused) {
    script->Start(5);
    for (int slot : {12, 13, -1}) EXPECT_EQ(script->Advance(slot), 0);
    SoundEventScript_BindChannel(40, 1.0f, script.get());
    EXPECT_EQ(SoundEventScript_Advance(12), 0);
    EXPECT_TRUE(gBytes.empty());
}

// A voice layer that keeps the armed position watches.
class WatchingVoices : public FakeVoiceLayer {
public:
    struct Watch {
        float Seconds = -1;
        EmuVoiceCallback Callback = nullptr;
        int Argument = -1;
    };
    Watch Watches[kVoices];
    void ArmPositionWatch(VoiceRecord* voice, float seconds, EmuVoiceCallback callback,
                          int argument) override {
        Watches[F(voice) - voices] = {seconds, callback, argument};
    }
    void ClearPositionWatch(VoiceRecord* voice, int argument) override {
        Watches[F(voice) - voices] = {-1, nullptr, argument};
        FakeVoiceLayer::ClearPositionWatch(voice, argument);
    }
    Watch& Of(int channel) { return Watches[F(Emu_SoundChannels[channel].Voice) - voices]; }
};

TEST_F(SoundEventScriptTest, ChannelVoicesCallTheBoundScriptUntilItGoes) {
    WatchingVoices layer;
    Emu_SetVoiceLayer(&layer);
    StartMachine();
    sounds.SetRow(5, 0x900, 0, 4);
    auto bound = std::make_unique<CSoundEventScript>(kSteps, static_cast<int32_t>(std::size(kSteps)), 4096,
                                                     Action, SoundEventScript_BindChannel,
                                                     SoundEventScript_UnbindChannel, [](int) { return 4; });
    std::vector<int32_t> boundIndex(4096);
    bound->mIndex = boundIndex.data();
    bound->BuildIndex();
    bound->Start(5);
    EXPECT_EQ(SoundEventScript_Bound(), bound.get());
    ASSERT_NE(layer.Of(4).Callback, nullptr);
    EXPECT_EQ(layer.Of(4).Seconds, 1.0f);
    EXPECT_EQ(layer.Of(4).Argument, 4);

    EXPECT_EQ(layer.Of(4).Callback(4), 1); // the voice reached the step's time
    EXPECT_EQ(gBytes, std::vector<int>{A});
    EXPECT_EQ(layer.Of(4).Seconds, 2.0f);

    const EmuVoiceCallback callback = layer.Of(4).Callback;
    bound.reset(); // the script goes: its watches and the binding with it
    EXPECT_EQ(SoundEventScript_Bound(), nullptr);
    EXPECT_EQ(layer.Of(4).Callback, nullptr);
    EXPECT_EQ(callback(4), 0);
    EXPECT_EQ(gBytes.size(), 1u);
    Emu_StopAllSounds();
    Emu_SetVoiceLayer(nullptr);
}

} // namespace sound_event_script_test
