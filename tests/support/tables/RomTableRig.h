#pragma once

// The fixture of the tests of single ROM table classes on the timeline rig: the class loaded on its
// fixture package with the machine's step replaced, a game of its first ball in play, display texts
// written where the class reads them, and a table's goals forgotten between the cases of one test
// (one load per test).
//
//   class MytableTest : public rom_table_rig::RomRigTest<CPBTableMytable> {};
//   TEST_F(MytableTest, ...) {
//       Play();
//       Show(timeline.Frame(), "JACKPOT");
//       Frames(1);
//       EXPECT_TRUE(HasGoal(0));
//   }

#include "table/TimelineRig.h"

#include "support/tables/TableVoices.h"

#include "boards/Wpc.h"
#include "emu/core/SoundChannels.h"
#include "tables/common/DotPictures.h"
#include "table/CPBSaveData.h"

#include <gtest/gtest.h>

#include <string>

namespace rom_table_rig {

using FadeVoices = table_voices::TableVoices;

template <class Table> class RomRigTest : public table_rig::RigTest<Table> {
protected:
    // Loads the class (with the definition rows given), replaces the machine's step and starts a
    // game of that many players. The goal test option is on (wizard goals count at once) unless
    // testGoals is false.
    void Play(int players = 1, const std::string& rows = "") {
        gTestGoals = testGoals ? 1 : 0;
        ASSERT_EQ(this->LoadClass(rows), 1) << this->mTrace.Text();
        this->UseTimeline();
        this->StartGame(players);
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
    // A sound channel plays the command (0: the channel is stopped).
    static void SetChannel(int channel, int command) {
        Emu_SoundChannels[channel] = {};
        Emu_SoundChannels[channel].Command = command;
        Emu_SoundChannels[channel].Stopped = command == 0 ? 1 : 0;
    }
    // The table's goals forgotten (its mask, flags, windows and counters) for the next case.
    void ForgetGoals() {
        if (uint32_t* goals = CPBSaveData::Goals(this->mTable->mTableId)) *goals = 0;
        this->mTable->RefreshGoalFlags();
        this->mTable->ResetGoalState();
        gFiveGoalsThisGame = 0;
        gTenGoalsThisGame = 0;
    }

    bool testGoals = true;
};

} // namespace rom_table_rig
