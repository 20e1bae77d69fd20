#pragma once

// What the tests of single ROM table classes add to the timeline rig (its Play, ForgetGoals and
// spies): the goal test option on, and display texts, dot pictures and sound channels written
// where the class reads them.
//
//   class MytableTest : public rom_table_rig::RomRigTest<CPBTableMytable> {};
//   TEST_F(MytableTest, ...) {
//       Play();
//       Show(timeline.Frame(), "JACKPOT");
//       Frames(1);
//       EXPECT_TRUE(HasGoal(0));
//   }

#include "table/TimelineRig.h"

#include "boards/Wpc.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "objects/PBObjects.h"
#include "support/tables/TableVoices.h"
#include "table/CPBSaveData.h"
#include "tables/common/DotPictures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace rom_table_rig {

using FadeVoices = table_voices::TableVoices;

template <class Table> class RomRigTest : public table_rig::RigTest<Table> {
protected:
    // The goal test option on: wizard goals count at once (a test that wants it off sets
    // gTestGoals before its Play).
    void SetUp() override {
        table_rig::RigTest<Table>::SetUp();
        gTestGoals = 1;
    }
    // The class loaded on the playfield's own object classes and balls (traps that hold a ball,
    // toys that move one), `count` balls in its trough; the answer of the load.
    int LoadWithRealBalls(int count, const std::string& definitionRows) {
        PBObjects_Register();
        PBObjectServices services = PBObjects_GetServices();
        services.createBall = PBObjects_CreateBall;
        PBObjects_SetServices(services);
        this->balls = count;
        return this->LoadClass(definitionRows);
    }
    // A WPC display text at the address from that frame on, padded with spaces.
    void ShowAt(int frame, uint16_t address, const std::string& text, int width = 20) {
        std::string padded = text;
        if (int(padded.size()) < width) padded += std::string(size_t(width) - padded.size(), ' ');
        this->timeline.Text(frame, WpcAddressSpace, address, padded);
    }
    // A dot picture on the display from that frame on, or the display dark.
    void ShowPicture(int frame, const DotPicture& picture) {
        this->timeline.Dots(frame, std::vector<uint8_t>(picture.begin(), picture.end()));
    }
    void DarkDisplay(int frame) { this->timeline.Dots(frame, std::vector<uint8_t>(DMD_REFERENCE_SIZE, 0)); }
    // The sound-command history holds these commands, the last the newest.
    static void SetSoundHistory(std::initializer_list<int> commands) {
        Emu_SoundHistory = {};
        for (int c : commands) Emu_RecordSoundCmd(c);
    }
    // A sound channel plays the command (0: the channel is stopped).
    static void SetChannel(int channel, int command) {
        Emu_SoundChannels[channel] = {};
        Emu_SoundChannels[channel].Command = command;
        Emu_SoundChannels[channel].Stopped = command == 0 ? 1 : 0;
    }
};

} // namespace rom_table_rig
