// Every WPC table class on its real board (RomTableOnBoard.h): six hundred frames of random play
// with the toys and objects the class names, on our WPC game ROM; and the class's shows of its
// states, played on the timeline, reach its follower. Whole games on the alphanumeric boards,
// whose display our program drives digit by digit.

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "support/tables/HalvercrossFrames.h"
#include "support/tables/RomTableOnBoard.h"
#include "tables/common/WpcTable.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace ironvale_test {
// The definition is compiled in another test source, so this one links only together with it.
// Namespace, name and parameters have to agree with that definition.
std::map<RSID, std::string> BlankingPictures(); // IronvaleTest.cpp
}

namespace wpc_on_board {

using rom_table_on_board::Case;
using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Each entry starts with the class name and a function that builds the rows, which is called when
// a test loads the table and not when the array is set up. The fields are positional and the
// trailing ones may be left out, so a new field belongs at the end of Case. The tables of the
// second and third group smoke tests have the same rows written out there, and a changed toy must
// be changed in both places.
const Case kCases[] = {
    {"CPBTableOutrell", [] { return SmokeObject("Turret", "PB_OBJECTTYPE_TRAP", "Solenoid, 2\n"); }},
    {"CPBTableElmsworth", [] { return SmokeObject("Turret", "PB_OBJECTTYPE_TRAP", "Solenoid, 2\n"); }},
    {"CPBTableThrenby",
     [] {
         // Two ways of giving a number stand side by side: the TRAP object gets a Solenoid line as
         // text, while the toys pass theirs as the argument after the names, 20 for CannonDoor and
         // 9 for Cannon.
         return SmokeToy("CannonDoor", "CPBThrenbyCannonDoorSetCB", {3}, {}, 20) +
                SmokeToy("FrontCannonPos", "") +
                SmokeObject("TrenchBallDrain", "PB_OBJECTTYPE_TRAP", "Solenoid, 8\n") +
                SmokeToy("Cannon", "CPBThrenbyCannonSetCB", {2, 12, 0, 30, 5}, {}, 9) +
                SmokeToy("Trench", "CPBThrenbyTrenchColSetCB") +
                SmokeToy("VanishRamp", "CPBThrenbyVanishRampSetCB", {40, 20});
     }},
    {"CPBTableGravenholt",
     [] {
         std::string rows;
         // The three flap targets have the same callback and the same numbers, so only the name
         // changes from row to row.
         for (const char* flap : {"FlapTargetA", "FlapTargetB", "FlapTargetC"})
             rows += SmokeToy(flap, "CPBGRVFlapTargetSetCB", {0.5f, 60, 1});
         // These objects get a name and nothing more. None of the rows below lists them, so a
         // misspelt name would not show up as a broken reference in this text.
         for (const char* name : {"OrbTargetA", "OrbTargetB", "OrbTargetC", "OrbTargetD", "OrbTargetE",
                                  "RoundTarget", "Col1stFloorFloor", "Col2ndFloorTargetWall",
                                  "Col3rdFloorScoopA", "LightCutouts2", "SkyrnellVisual", "SkyrnellLamps"})
             rows += SmokeToy(name, "");
         // The traps need a line each, because they answer to different solenoids, 6 and 7. The \n
         // belongs to the text that is passed.
         rows += SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") +
                 SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 7\n");
         // The return adds the last two toys to a copy of rows. TrapDoor has an empty list of
         // names only so that 12 can follow it.
         return rows + SmokeToy("Skyrnell", "CPBGRVSkyrnellSetCB", {12, 300}) +
                SmokeToy("TrapDoor", "CPBGRVTrapDoorSetCB", {5, 45, 47}, {}, 12);
     },
     // (The tower's cam is switch 32: the trough lies on 81 and 82.)
     nullptr, nullptr, nullptr, 0, 1, 81},
    {"CPBTableVelmour",
     [] {
         std::string rows;
         // The loop covers the bookcase's targets and the loose pieces around it alike, since all
         // ten rows have the same form.
         for (const char* name : {"Bookcase_TargetA", "Bookcase_TargetB", "Bookcase_TargetC",
                                  "Bookcase_TargetD", "VisibleBookcasePins", "VisiblePinkBoxTop",
                                  "SkitterMagnetLoc", "Popbumpers", "PopbumpersGold", "VorelLamps2"})
             rows += SmokeToy(name, "");
         // The two traps take solenoids 21 and 22 from their own text, apart from the 27 and 25
         // which the toys below pass as arguments.
         rows += SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 21\n") +
                 SmokeObject("UndertableTrapC", "PB_OBJECTTYPE_TRAP", "Solenoid, 22\n");
         // VisibleSkitter takes eleven numbers, and their order is all that identifies them. One
         // left out in the middle would shift those after it without a compile error.
         return rows + SmokeToy("VisibleBookcase", "CPBVLMBookShelfSetCB", {40, 12, 30, 5}, {}, 27) +
                SmokeToy("VisibleSkitter", "CPBVLMSkitterSetCB", {60, 10, 50, 5, 40, 20, 7, 8, 9, 80, 0.5f},
                         {}, 25) +
                SmokeToy("Trigger", "CPBVLMSoundTriggerSetCB");
     }},
    {"CPBTableLarkspindle",
     [] {
         // LoopStart and LoopEnd share a callback and are told apart by their single number, 1 for
         // the start and 0 for the end.
         return SmokeToy("ColMetalRamp", "") + SmokeToy("ColMetalRampHole", "") +
                SmokeToy("Magnet", "CPBLarkspindleMagnetSetCB", {100, 200}, {}, 7) +
                SmokeToy("PlungerLever", "CPBLarkspindlePlungerLeverSetCB", {48, 20, 5}) +
                SmokeToy("VanishTrigger", "CPBLarkspindleVanishTriggerSetCB", {30, 160}) +
                SmokeToy("VanishRampA", "CPBLarkspindleVanishRampSetCB", {10, 5}) +
                SmokeToy("Toggle", "CPBLarkspindleToggleRampSetCB", {30, 4}) +
                SmokeToy("Trigger", "CPBLarkspindleSoundTriggerSetCB", {3}) +
                SmokeToy("LoopStart", "CPBLarkspindleLoopTriggerSetCB", {1}) +
                SmokeToy("LoopEnd", "CPBLarkspindleLoopTriggerSetCB", {0});
     }},
    {"CPBTableMarrowdeep",
     [] {
         // Wheel and BackglassWheel have separate callbacks and separate numbers after the names,
         // 15 and 16, so neither row can stand in for the other.
         return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
                SmokeToy("Wheel", "CPBMarrowdeepWheelSetCB", {0, 1, 3}, {}, 15) +
                SmokeToy("BackglassWheel", "CPBMarrowdeepBGWheelSetCB", {1}, {}, 16) +
                SmokeToy("Trigger", "CPBMarrowdeepSoundTriggerSetCB");
     }},
    {"CPBTableYsolvane",
     [] {
         std::string rows = SmokeObject("RightScoopTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
                            SmokeObject("Trap", "PB_OBJECTTYPE_TRAP") +
                            SmokeToy("Jaw", "CPBYsolvaneJawSetCB", {3, 30}, {}, 7);
         // The names run from Magnet0 to Magnet2, and the second number is 0, 1 and 0 for them,
         // the low bit of mode. Both values need the cast to float, since a braced list does not
         // narrow a run-time int.
         for (int mode = 0; mode < 3; ++mode)
             rows += SmokeToy("Magnet" + std::to_string(mode), "CPBYsolvaneMagnetSetCB",
                              {float(mode), float(mode & 1), 10, 200, 0.9f, 500, 0, 5, 0, 1});
         return rows + SmokeToy("Boost", "CPBYsolvaneMagnetBoostSetCB") +
                SmokeToy("Trigger", "CPBYsolvaneSoundTriggerSetCB");
     }},
    {"CPBTableRilmoore",
     [] {
         std::string rows = SmokeObject("Trap", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
                            SmokeObject("DiverterRamp", "PB_OBJECTTYPE_DIVERTER_ONOFF", "Solenoid, 11\n") +
                            SmokeToy("Crane", "CPBRilmooreCraneSetCB", {3}, {}, 5);
         for (const char* chain : {"ChainA", "ChainB", "ChainC", "ChainD", "ChainE", "ChainF"})
             rows += SmokeToy(chain, "");
         // Each car takes its letter and its last argument from the same counter: car 0 is CarA
         // with 61 and car 4 is CarE with 65. The -1 before it only fills the fifth place.
         for (int car = 0; car < 5; ++car)
             rows +=
                 SmokeToy(std::string("Car") + char('A' + car), "CPBRilmooreCarSetCB", {}, {}, -1, 61 + car);
         // WreckingBall is described by eighteen numbers in a fixed order, with negative values
         // among them, so a sign dropped here changes the toy without any error.
         return rows +
                SmokeToy("WreckingBall", "CPBRilmooreBallSetCB",
                         {1, 3, 400, 0.1f, 2, -9.8f, 0.05f, 100, 0.2f, 2, -4, 4, 0, 30, 1, 3, 0.5f, 0.016f}) +
                SmokeToy("Dog", "CPBRilmooreDogSetCB", {5, 30, 2}, {}, 9) +
                SmokeToy("RampSound", "CPBRilmooreRampSoundSetCB");
     }},
    {"CPBTableQuarrendon",
     [] {
         // The ball refers to its rest, and the bumper refers to the ball. The rows stand in that
         // order, so each name is already written when another row uses it.
         std::string rows =
             SmokeObject("PlungerB", "PB_OBJECTTYPE_PLUNGERBUTTON") + SmokeToy("CaptiveRest", "") +
             SmokeToy("CaptiveBall", "CPBQRDCaptiveBallSetCB", {100, 0, 50, 0, 1}, {"CaptiveRest"}) +
             SmokeToy("CaptiveBumper", "CPBQRDCaptiveBumperSetCB", {}, {"CaptiveBall"});
         for (const char* name : {"Inner", "Gate", "Pickup"}) rows += SmokeToy(name, "");
         // LockA to LockC get a callback, which sets them apart from the three plain rows before.
         // Planet then lists them by the same spelling.
         for (const char* lock : {"LockA", "LockB", "LockC"})
             rows += SmokeToy(lock, "CPBQRDMorlithLockSetCB");
         // Crane depends on Planet, and Planet on Inner, the locks and Gate, which makes this the
         // deepest chain of names in the entry.
         return rows +
                SmokeToy("Planet", "CPBQRDMorlithSetCB", {6}, {"Inner", "LockA", "LockB", "LockC", "Gate"},
                         7) +
                SmokeToy("Crane", "CPBQRDCraneSetCB", {40, 4, 5, 50, 1}, {"Planet", "Pickup"}, 4) +
                SmokeToy("Combo", "CPBQRDComboLampSetCB", {10, 11, 12, 13, 20});
     }},
    {"CPBTableJesmondale",
     [] {
         std::string rows;
         for (const char* name : {"SpinnerBase", "RampLockPost", "CoinStart", "CoinEnd"})
             rows += SmokeToy(name, "");
         // The numbers 3, 6, 7, 8 and 9 after the empty lists of names belong to Hammer, Trap,
         // Lock, LockDrop and Coin in turn, and no two of these toys share one.
         return rows +
                SmokeToy("Hammer", "CPBJesmondaleHammerSetCB",
                         {1, 5, 10, 15, 20, 25, 4, 12, 0.3f, 0.9f, 2, 0.5f, 20}, {}, 3) +
                SmokeToy("Post", "CPBJesmondalePostSetCB") +
                SmokeToy("Trap", "CPBJesmondaleTrapSetCB", {0, 0, 10, 0, -20, 5, 10, -10, 5, 300, 8}, {}, 6) +
                SmokeToy("Lock", "CPBJesmondaleLockSetCB", {}, {}, 7) +
                SmokeToy("LockDrop", "CPBJesmondaleLockDropSetCB", {0.1f, 30, 20}, {}, 8) +
                SmokeToy("Coin", "CPBJesmondaleCoinSetCB", {2, 0.2f, 8, 0.1f, 3}, {}, 9) +
                SmokeToy("Trigger", "CPBJesmondaleSoundTriggerSetCB") +
                SmokeToy("RopeLight", "CPBJesmondaleRopeLightSetCB");
     }},
    {"CPBTableHalvercross",
     [] {
         // Of the four traps only TroughTrap has a Solenoid line; the others are made without
         // extra text.
         std::string rows = SmokeObject("TroughTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n") +
                            SmokeObject("PopperTrap", "PB_OBJECTTYPE_TRAP") +
                            SmokeObject("UpKicker", "PB_OBJECTTYPE_TRAP") +
                            SmokeObject("TroughTrapB", "PB_OBJECTTYPE_TRAP") +
                            SmokeToy("Skyrnell", "CPBHVCSkyrnellSetCB", {20, 100});
         const char* boss[9] = {"KetrionA",  "KetrionB", "KetrionC", "TiberlakA", "TiberlakB",
                                "TiberlakC", "TeomraA",  "TeomraB",  "TeomraC"};
         // The last argument repeats within each group of three: i = 0, 3 and 6 give 38, i = 1, 4
         // and 7 give 68, and i = 2, 5 and 8 give 98. Reordering the names therefore changes which
         // targets share a number.
         for (int i = 0; i < 9; ++i)
             rows += SmokeToy(boss[i], "CPBHVCBossTargetSetCB", {40, 8}, {}, -1, 38 + 30 * (i % 3));
         for (const char* name : {"ColTroughA", "ColTroughB", "ColTroughC", "Magnet"})
             rows += SmokeToy(name, "");
         // Magnet has to be among the plain rows above, since both optos list it. The doors are a
         // mirrored pair, with 0 or 1 first and the other three numbers equal.
         rows += SmokeToy("MagnetOptoA", "CPBHVCMagnetOptoSetCB", {61, 300}, {"Magnet"}) +
                 SmokeToy("ForceFieldMagnetOpto", "CPBHVCMagnetOptoSetCB", {0, 300}, {"Magnet"}) +
                 SmokeToy("OmbrelDoor_Left", "CPBHVCOmbrelDoorSetCB", {0, 60, -0.1f, 0.8f}) +
                 SmokeToy("OmbrelDoor_Right", "CPBHVCOmbrelDoorSetCB", {1, 60, -0.1f, 0.8f}) +
                 SmokeToy("StandUpController", "CPBHVCControllerSetCB", {500}) +
                 SmokeToy("TrapDoorA", "CPBHVCTrapDoorSetCB", {10, 5, 30}) +
                 SmokeToy("Vostrel", "CPBHVCVostrelSetCB", {45, 57}, {}, 20) +
                 SmokeToy("PopBumperArmA", "CPBHVCPopBumperSetCB", {0, 20, -0.2f, 0.7f}, {}, 11);
         // These five triggers pass no numbers at all; the plunge loop's trigger is kept out of
         // the loop because it passes 4.
         for (const char* name : {"SoundTriggerOmbrel", "SoundTriggerLeftInlane", "SoundTriggerTargetC",
                                  "SoundTriggerRiver", "SoundTriggerUpKicker"})
             rows += SmokeToy(name, "CPBHVCSoundTriggerSetCB");
         return rows + SmokeToy("SoundTriggerPlungeLoop", "CPBHVCSoundTriggerSetCB", {4});
     },
     // (The tower's cam is switch 32: the trough lies on 81 and 82.)
     nullptr, [] { return halvercross_frames::Resources(); }, nullptr, 0, 1, 81},
    {"CPBTableVantelmoor",
     [] {
         // Turret is the one row here that uses all six arguments: eleven numbers, no names, then
         // 9 and 73.
         return SmokeObject("TrapTurretWall", "PB_OBJECTTYPE_TRAP") +
                SmokeToy("Turret", "VNTTurretSetCB", {40, 2, 1, 20, 71, 72, 2, 50, 150, 0, 50}, {}, 9, 73) +
                SmokeToy("Cradle", "VNTBallCradleSetCB");
     }},
    {"CPBTableJorvanel",
     [] {
         return SmokeToy("Reel", "CPBJorvanelReelSetCB", {}, {}, 25) +
                SmokeToy("ReelSlot", "CPBJorvanelReelSlotSetCB");
     }},
    {"CPBTableOskadale",
     [] {
         // The object's text holds two entries, each closed by its own \n. Its numbers are
         // characters and not floats, so 0.5 has no f suffix.
         return SmokeObject("TargetBank", "PB_OBJECTTYPE_OBJBANK",
                            "Vars, 7, 21, 22, 10, 50, 0, 0.5, 2\nSolenoid, 5\n") +
                SmokeToy("Visor", "CPBOskadaleVisorSetCB", {30}) +
                SmokeToy("Trigger", "CPBOskadaleSoundTriggerSetCB");
     }},
    {"CPBTableNorrvasset",
     [] {
         return SmokeToy("TurboWheel", "CPBNorrvassetTurboWheelSetCB", {0, 0, 80, 10, 5, 0, 1, 0}) +
                SmokeToy("Entry", "CPBNorrvassetTurboWheelColSetCB") +
                SmokeToy("RaceCar", "CPBNorrvassetRaceCarSetCB", {10, 0.9f}, {}, 20) +
                SmokeToy("Trigger", "CPBNorrvassetSoundTriggerSetCB", {1}) +
                SmokeToy("Hole", "CPBNorrvassetHoleSetCB", {0, 0, 30});
     }},
    {"CPBTableInglevarre",
     [] {
         return SmokeToy("Eyes", "CPBInglevarreEyesSetCB", {0, -10, 10, 2, 0, 5}, {}, 5) +
                SmokeToy("Lids", "CPBInglevarreEyelidsSetCB", {1, -10, 10, 2, 0, 6}, {}, 6) +
                SmokeToy("Chin", "CPBInglevarreChinSetCB", {0, -20, 3}) +
                SmokeToy("Dozer", "CPBInglevarreDozerSetCB", {15, 2, 45, 46}) +
                SmokeToy("Catch", "CPBInglevarreFlipperCatchSetCB") +
                SmokeToy("Lamps", "CPBInglevarreLampsSetCB", {250}) +
                SmokeToy("Trigger", "CPBInglevarreSoundTriggerSetCB");
     }},
    {"CPBTableColvenhurst",
     [] {
         // The reels must stay distinct: the second number runs 44, 45, 46, the third 0, 1, 2 and
         // the seventh 20, 21, 22, while the others are equal.
         return SmokeToy("SlotReelA", "CPBColvenhurstReelSetCB", {30, 44, 0, 0, 10, 11, 20}) +
                SmokeToy("SlotReelB", "CPBColvenhurstReelSetCB", {30, 45, 1, 0, 10, 11, 21}) +
                SmokeToy("SlotReelC", "CPBColvenhurstReelSetCB", {30, 46, 2, 0, 10, 11, 22}) +
                SmokeToy("Limit", "CPBColvenhurstBallSpeedChangeSetCB", {5}) +
                SmokeObject("TroughTrap", "PB_OBJECTTYPE_TRAP");
     }},
    {"CPBTableIlvesmark",
     [] {
         // Magnet finds its two end points by name, so MagnetHome and MagnetFar need rows of their
         // own. Opto has no fifth value and passes -1 there, so that 55 can be the sixth.
         return SmokeToy("MagnetLamps", "CPBIlvesmarkMagnetLampsSetCB") + SmokeToy("MagnetHome", "") +
                SmokeToy("MagnetFar", "") +
                SmokeToy("Magnet", "CPBIlvesmarkMagnetSetCB", {1400, 100, 50}, {"MagnetHome", "MagnetFar"},
                         27) +
                SmokeToy("Gate", "CPBIlvesmarkGateSetCB", {10, 25}, {}, 9) +
                SmokeToy("Habit", "CPBIlvesmarkHabitCollisionCB") +
                SmokeToy("Trigger", "CPBIlvesmarkSoundTriggerSetCB") +
                SmokeToy("Limit", "CPBIlvesmarkBallSpeedChangeSetCB", {5}) +
                SmokeToy("Opto", "CPBIlvesmarkMagnetOptoSetCB", {}, {}, -1, 55);
     }},
    {"CPBTableIronvale",
     [] {
         // SoccerBallCol passes no numbers and refers to SoccerBall instead, whose row comes
         // first. The entry also supplies pictures through its fourth field, with nullptr holding
         // the third place.
         return SmokeToy("Goalie", "CPBIronvaleGoalieSetCB", {10, -20, 20, 0.1f, 0.9f}) +
                SmokeToy("SoccerBall", "CPBIronvaleSoccerBallSetCB", {4, 0.9f, 2}) +
                SmokeToy("SoccerBallCol", "CPBIronvaleSoccerBallColSetCB", {}, {"SoccerBall"}) +
                SmokeObject("MagnetA", "PB_OBJECTTYPE_MAGNET");
     },
     nullptr, [] { return ironvale_test::BlankingPictures(); }},
    {"CPBTableBelvardine",
     [] {
         std::string rows;
         // The seven body parts have a loop of their own, because DJHead, ComicMouth, Dummy and
         // Combo each need different numbers.
         for (const char* part :
              {"DummyBody", "DummyLArm", "DummyRArm", "DummyLLeg", "DummyRLeg", "DummyLFoot", "DummyRFoot"})
             rows += SmokeToy(part, "");
         return rows + SmokeToy("DJHead", "CPBBLVHeadSetCB", {2}, {}, 7) +
                SmokeToy("ComicMouth", "CPBBLVComicMouthSetCB", {10, 30}, {}, 4) +
                SmokeToy("Dummy", "CPBBLVDummySetCB", {10, 25, 4, 20, 6, 8, 0, 40}, {}, 9) +
                SmokeToy("Combo", "CPBBLVComboLampSetCB", {12, 13, 4});
     }},
    {"CPBTablePalsenor",
     [] {
         // The glyph test below loads this entry too, finding it by the string CPBTablePalsenor,
         // so renaming the entry or changing its rows affects both tests.
         return SmokeObject("LeftEyeTrap", "PB_OBJECTTYPE_TRAP") +
                SmokeObject("RightEyeTrap", "PB_OBJECTTYPE_TRAP") +
                SmokeToy("HeadLamps", "CPBPalsenorHeadLampsSetCB") +
                SmokeToy("CamExit", "CPBPalsenorSpecialCamExitSetCB") +
                SmokeToy("Gate", "CPBPalsenorHeadGateSetCB", {}, {}, -1, 45);
     }},
    {"CPBTableNethrecomb",
     [] {
         return SmokeToy("Chaser", "CPBNHBChaserLampsSetCB") +
                SmokeToy("Hologram", "CPBNHBHologramSetCB", {3, 0.1f, 500}, {}, 9);
     }},
    {"CPBTableDraxholt",
     [] {
         // Alien refers to EchoA and EchoB, and Saucer to SaucerTop; these three exist in the text
         // only to be referred to.
         return SmokeToy("EchoA", "") + SmokeToy("EchoB", "") +
                SmokeToy("Alien", "CPBDRXAlienSetCB", {40, 4, 0, 2, 2, 3}, {"EchoA", "EchoB"}, 5) +
                SmokeToy("SaucerTop", "") +
                SmokeToy("Saucer", "CPBDRXMainUFOSetCB", {0.9f, 0.1f, 0.02f, 0.5f}, {"SaucerTop"}, 6) +
                SmokeToy("Trigger", "CPBDRXSoundTriggerSetCB");
     }},
    {"CPBTableLindqvor",
     [] {
         // Cowboy has -1 where CowboyHat and Base have 3 and 4, and passes 40 as a sixth argument
         // instead.
         return SmokeToy("CowboyHat", "CPBLQVCowboyHatSetCB", {10, 2, 30}, {}, 3) +
                SmokeToy("Cowboy", "CPBLQVCowboySetCB", {5, 2, 15}, {}, -1, 40) +
                SmokeToy("Base", "CPBLQVCowboyBaseSetCB", {6, 18}, {}, 4) + SmokeToy("KeepOut_Sign", "") +
                SmokeToy("Mine", "CPBLQVMineSetCB", {0, 20, 61, 62}) +
                SmokeToy("Train", "CPBLQVTrainSetCB", {0.05f, 71, 72});
     }},
    {"CPBTableEasthollow",
     [] {
         return SmokeToy("Head", "CPBSHWYetiHeadSetCB", {1, 3}) +
                SmokeToy("Arm", "CPBSHWYetiArmSetCB", {1, 2, 3, 1}, {}, 4);
     }},
    {"CPBTableFelmarch",
     [] {
         // The two backglass objects are of the COLLISION type and come from SmokeObject, while
         // BackglassBall, which has a callback and numbers, is a toy.
         return SmokeObject("HeadTrap", "PB_OBJECTTYPE_TRAP") +
                SmokeObject("LeftTrap", "PB_OBJECTTYPE_TRAP") + SmokeToy("RingmasterMagnet", "") +
                SmokeToy("BoomBumper_MetalB", "") + SmokeToy("VisibleRampB", "") +
                SmokeObject("BackglassPins", "PB_OBJECTTYPE_COLLISION") +
                SmokeObject("BackglassCollisionFloor", "PB_OBJECTTYPE_COLLISION") +
                SmokeToy("Ringmaster", "CPBFelmarchRingMasterSetCB", {0, 100, 145, 0, 0.9f, 0.1f, 2, 10, 3}) +
                SmokeToy("Pop", "CPBFelmarchPopBumperSetCB", {30, 10}, {}, 7) +
                SmokeToy("Trapped", "CPBFelmarchTrappedBallSetCB",
                         {10, 26, 0.1f, 0.5f, 0.25f, 0.01f, 0.1f, 0.5f}) +
                SmokeToy("Neon", "CPBFelmarchNeonLightSetCB", {0.1f}, {}, 20) +
                SmokeToy("BackglassBall", "CPBFelmarchBackglassBallSetCB", {12, -10, 1, 0.9f, 20}, {}, 12) +
                SmokeToy("CamTrigger", "CPBFelmarchRingmasterCamTriggerSetCB") +
                SmokeToy("HighWireTrap", "CPBFelmarchHighWireSetCB", {100}, {}, 9);
     }},
    {"CPBTableRothwyn",
     [] {
         // The two arms have identical numbers and differ only in name and in the value after the
         // names, 13 for the left and 14 for the right.
         return SmokeObject("Stopper", "PB_OBJECTTYPE_COLLISION") +
                SmokeToy("Gravity", "CPBRTWJumpRopeGravitySetCB") +
                SmokeToy("Rope", "CPBRTWJumpRopeSetCB", {4}) +
                SmokeToy("RopeTrap", "CPBRTWJumpRopeTrapSetCB", {0, 10, 5, 200}, {}, 5) +
                SmokeToy("RopeMagnet", "CPBRTWJumpRopeMagnetSetCB", {}, {}, 6) +
                SmokeToy("FistLeft", "CPBRTWFistsSetCB", {30, 10, 5}, {}, 35) +
                SmokeToy("Scoop", "CPBRTWJabScoopSetCB", {3, 2, 20, 30, 0.5f, 55}, {}, 3) +
                SmokeToy("Fighter", "CPBRTWFighterSetCB", {1, 20, 10, 0.5f}) +
                SmokeToy("FighterHead", "CPBRTWFighterHeadSetCB", {1, 20, 10, 0.5f}) +
                SmokeToy("PunchingBag", "CPBRTWPunchingBagSetCB", {1, 20, 10, 0.5f}) +
                SmokeToy("FighterLeftArm", "CPBRTWFighterArmSetCB", {10, 25, 2}, {}, 13) +
                SmokeToy("FighterRightArm", "CPBRTWFighterArmSetCB", {10, 25, 2}, {}, 14) +
                SmokeToy("FighterBase", "CPBRTWFighterBaseSetCB", {1});
     }},
    {"CPBTableKettlewick",
     [] {
         // FrogTarget passes no numbers and refers to Frog by name, so Frog's row comes before it;
         // its own value, 45, sits behind a -1.
         return SmokeObject("Scoop_Trap", "PB_OBJECTTYPE_TRAP") +
                SmokeToy("Coffin", "CPBKTWCoffinSetCB", {5, 40, 30}, {}, 5) +
                SmokeToy("CoffinGate", "CPBKTWCoffinGateSetCB", {3, 20, 4, 60, 0.5f}, {}, 6) +
                SmokeToy("CrateGate", "CPBKTWCrateGateSetCB", {60, -0.05f, 0.9f}, {}, 7) +
                SmokeToy("Frog", "CPBKTWFrogSetCB", {0.5f, 8, 1, 20}) +
                SmokeToy("FrogTarget", "CPBKTWFrogTargetSetCB", {}, {"Frog"}, -1, 45) +
                SmokeToy("Diverter", "CPBKTWDiverterTrapSetCB", {0, -500, 30}) +
                SmokeToy("SpiderWheel", "CPBKTWSpiderWheelSetCB") +
                SmokeToy("Crate", "CPBKTWCrateLampsSetCB");
     }},
    {"CPBTableWethercote",
     [] {
         std::string rows = SmokeToy("Mirror", "");
         // Mirror itself is written first, and each of these parts gets a plain row under its own
         // full name. The prefix is part of the literal and is not added by the loop.
         for (const char* part : {"MirrorFloor", "MirrorVisibleLights", "MirrorPop_Bumpers",
                                  "MirrorMetal_Pieces", "MirrorMetal_Walls", "MirrorPlastic_Posts",
                                  "MirrorRubbers", "MirrorPlastics", "MirrorLeft_Ramp", "MirrorFlashers"})
             rows += SmokeToy(part, "");
         return rows + SmokeToy("Chest", "CPBWethercoteChestSetCB") +
                SmokeToy("ChestMagnet", "CPBWethercoteChestMagnetSetCB", {}, {}, 20, 45) +
                SmokeToy("Ring", "CPBWethercoteRingMagnetSetCB", {}, {}, 8) +
                SmokeToy("TrapDoor", "CPBWethercoteTrapDoorSetCB", {3, 25}, {}, 3) +
                SmokeToy("PlungeExit", "CPBWethercotePlungeExitCB");
     }},
    {"CPBTableTrevanick",
     [] {
         // The whole-game test below looks this entry up by its class name, so the toys listed
         // here also take part in that game.
         return SmokeToy("Eyes", "CPBTrevanickZeboEyesSetCB", {-10, 10, 2, 0}, {}, 25) +
                SmokeToy("Eyelids", "CPBTrevanickZeboEyelidsSetCB", {-6, 6, 1, 1}, {}, 26) +
                SmokeToy("Chin", "CPBTrevanickZeboChinSetCB", {-9, 1.5f}) +
                SmokeToy("TrapDoor", "CPBTrevanickTrapDoorSetCB", {-30, -3, 44}, {}, 5);
     }},
    // The trough is filled one place short: the second ball is left for the gumball machine, which
    // loads balls 3 to 5 only (none in a two-ball run).
    {"CPBTableZennorvale",
     [] {
         // The third field of this entry is a function that takes the table and returns 1, which
         // is the one place short described above. No other entry sets this field to anything but
         // nullptr.
         return SmokeObject("MultiballTrap", "PB_OBJECTTYPE_TRAP") +
                SmokeObject("Scoop_Trap", "PB_OBJECTTYPE_TRAP") + SmokeToy("Clock_Little_Hand", "") +
                SmokeToy("Clock_Big_Hand", "") + SmokeToy("Clock", "CPBZennorvaleClockSetCB") +
                SmokeToy("Gumball_Spinner", "") +
                SmokeToy("GumballFloor", "CPBZNVGumballFloorSetCB", {0.1f}) +
                SmokeToy("Gumball", "CPBZNVGumballMachineSetCB", {47, 0, 0, 40, 0.2f}, {}, 9) +
                SmokeToy("Diverter", "CPBZNVDumpDiverterSetCB", {5, 40, 20}, {}, 12) +
                SmokeToy("Catch", "CPBZNVFlipperCatchSetCB", {}, {}, 4);
     },
     [](const CPBTable&) { return 1; }},
    {"CPBTableZephrymoor",
     [] {
         // Ramp is used twice, by Molkin and by Shadow, and Wheel once, by WheelDrive, so both
         // stand at the top.
         return SmokeObject("Ramp", "PB_OBJECTTYPE_RAMP") + SmokeToy("Wheel", "") +
                SmokeToy("WheelDrive", "CPBZPHWheelSetCB", {}, {"Wheel"}) +
                SmokeToy("Molkin", "CPBZPHMolkinSetCB", {17, 33, 4, 10, 3, 0.5f}, {"Ramp"}, 17) +
                SmokeToy("MainTrap", "CPBZPHMainTrapSetCB", {0, 0, 0, 0, 10, 0, 30, 0, 0, 1, 0, -400, 40}, {},
                         24, 45) +
                SmokeToy("Shadow", "CPBZPHRampShadowCB", {50, 100}, {"Ramp"});
     }},
    // The class opens switch 31 at every new game (as its machine's set-up does): a ball resting on
    // it would go unseen by the machine, so the trough starts at 32.
    {"CPBTableUmberlyn",
     [] {
         // The order of the remaining fields matters at the end of this entry: three nullptr fill
         // the function fields, then come 0 and 1, and the last number, 32, is the trough's first
         // switch.
         return SmokeToy("Troll", "CPBUmberlynTrollSetCB", {0, 61, 0.5f, 16, 100}, {}, 17) +
                SmokeToy("Gate", "CPBUmberlynCastleGateSetCB", {4, 10}, {}, 18, 62) +
                SmokeToy("Bridge", "CPBUmberlynCastleDrawbridgeSetCB", {30}, {}, 19) +
                SmokeToy("Moat", "CPBUmberlynMoatFlasherSetCB", {0.25f}, {}, 20) +
                SmokeToy("Dragon", "CPBUmberlynDragonFlasherSetCB", {}, {}, 21) +
                SmokeToy("Tower", "CPBUmberlynCastleTowerSetCB",
                         {0, 0, 20, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 0}, {}, 22);
     },
     nullptr, nullptr, nullptr, 0, 1, 32},
    {"CPBTablePemberlow",
     [] {
         // The turrets are two rows of one callback with different inputs: 60, 61 and 45 on the
         // left, 62, 63 and 46 on the right. Their last three numbers differ as well, 10, 20, 30
         // against 20, 10, 300.
         return SmokeObject("Left_Scoop_Trap", "PB_OBJECTTYPE_TRAP") +
                SmokeObject("Left_Turret_Trap", "PB_OBJECTTYPE_TRAP") + SmokeToy("PlaceA", "") +
                SmokeToy("PlaceB", "") +
                SmokeToy("Diverter", "PMBLTroughDiverterSetCB", {}, {"PlaceA", "PlaceB"}, 9) +
                SmokeToy("TurretLeft", "PMBLTurretSetCB", {40, 1, 5, 35, 60, 61, 1, 10, 20, 30}, {}, 1, 45) +
                SmokeToy("TurretRight", "PMBLTurretSetCB", {40, 1, 5, 35, 62, 63, 1, 20, 10, 300}, {}, 2,
                         46) +
                SmokeToy("Thrusters", "PMBLThrusterGISetCB") + SmokeToy("Trigger", "PMBLSoundTriggerSetCB") +
                SmokeToy("Target", "PMBLKessarinTargetSetCB", {0.9f, 0.2f, 6, 0}, {}, -1, 47) +
                SmokeToy("Ship", "PMBLMainShipSetCB");
     }},
    // As Umberlyn, the class opens switch 31 at every new game: the trough starts at 32.
    {"CPBTableStourvale",
     [] {
         // The magnets and the ring each have a callback of their own and take the consecutive
         // values 10 to 13, so a further magnet cannot be made by copying a row and changing its
         // name.
         return SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP") + SmokeToy("GenericR", "") +
                SmokeToy("Lamp", "CPBStourvaleLampSetCB") +
                SmokeToy("Figure", "CPBStourvaleZalemburgSetCB", {}, {}, 27, 48) +
                SmokeToy("MagnetA", "CPBStourvaleMagnetASetCB", {1, 2, 0, 0.9f, 30}, {}, 10) +
                SmokeToy("DropMagnet", "CPBStourvaleDropMagnetSetCB", {}, {}, 11) +
                SmokeToy("Ring", "CPBStourvaleRingMagnetSetCB", {}, {}, 12) +
                SmokeToy("MagnetC", "CPBStourvaleMagnetCSetCB", {}, {}, 13) +
                SmokeToy("Ramp", "CPBStourvaleVanishRampSetCB", {40, 20});
     },
     nullptr, nullptr, nullptr, 0, 1, 32},
    {"CPBTableVarnhollow",
     [] {
         // Rotator's numbers 61 to 66 and Bracket's 71 to 73 do not overlap, which keeps the two
         // toys apart although they belong to the same table.
         return SmokeToy("Owlsmere_Bracket", "") + SmokeToy("Owlsmere_Arms", "") +
                SmokeToy("VisibleScientist", "") + SmokeToy("VisiblePalsenor", "") +
                SmokeToy("VisibleOrvik", "") +
                SmokeToy("Rotator", "CPBVarnhollowIlvesmarkSetCB",
                         {0, 0, 10, 20, 30, 40, 61, 62, 63, 64, 65, 66, 1}) +
                SmokeToy("Bracket", "CPBVarnhollowOwlsmereSetCB", {71, 72, 73, 20, 5, 2, 10, 30, 10, 0}, {},
                         8) +
                SmokeToy("Lift", "CPBVarnhollowPalsenorSetCB", {4, 10, 0.5f, 0.25f}, {}, 2) +
                SmokeToy("Coffin", "CPBVarnhollowCoffinSetCB", {10, 30, 5}, {}, 7);
     }},
};

bool OfWpc(EmuFamily family) {
    // The function is handed to the macro below by name, so its signature, one EmuFamily in and a
    // bool out, is fixed by that use.
    return family == EmuFamily::Wpc;
}

// Nothing above defines WpcOnBoard, so this line has to come before the TEST_P that uses it as its
// fixture. The macro expands to the definitions themselves, which is why no semicolon follows.
ROM_TABLES_ON_BOARD(WpcOnBoard, kCases, OfWpc)

// What the class says its machine shows of the tilt, the initials entry and the game over
// (StateShow), played on the timeline as the machine would (its texts into the RAM, its sounds
// through the board's path, its lamps), reaches the class's follower in a game of one ball: it
// sees each, and the game ends once.
TEST_P(WpcOnBoard, ItsStateShowsReachItsFollower) {
    const Case& c = GetParam();
    // A null result means that the name in kCases is not registered, and the assertion ends the
    // test before the pointer is used.
    CPBTable* made = rom_table_on_board::MakeClass(c.className);
    ASSERT_NE(made, nullptr) << c.className << " is not a registered table class";
    // Zero in the case means that it does not set a count, and two balls are used then. This and
    // the next two lines fill the fixture's members before the table is loaded, so that the load
    // can work from them.
    balls = c.balls ? c.balls : 2;
    ejectSolenoid = c.ejectSolenoid;
    troughSwitch = c.troughSwitch;
    // Most entries have no resources function, and calling an empty one would be an error, hence
    // the check.
    if (c.resources) extraResources = c.resources();
    PBObjects_Register();
    // A result of 1 is success. On failure the trace is printed with the message, and the test
    // stops, because everything after this line needs a loaded table.
    ASSERT_EQ(LoadMade(made, c.rows ? c.rows() : ""), 1) << mTrace.Text();
    UseTimeline();
    CPBRomTable* t = T();
    RomStateShow shows[3];
    bool shown[3];
    // The kinds 0 to 2 are used as indexes, and kRomStateTilt, kRomStateInitials and
    // kRomStateGameOver index the same arrays later. A result of 0 means that the class has no
    // show of that kind; its entry in shows is then never read.
    for (int kind = 0; kind < 3; ++kind) shown[kind] = t->StateShow(kind, &shows[kind]) != 0;
    // The show's steps from the timeline's next frame on, its waits between them.
    auto play = [&](const RomStateShow& show) {
        // The whole show is put on the timeline at once, before another frame runs. With the
        // timeline at frame 100, the steps sound, wait 5, lamp put the sound at 100 and the lamp
        // at 105.
        int frame = timeline.Frame();
        for (int i = 0; i < show.count; ++i) {
            const RomShowStep& step = show.steps[i];
            // A failed assertion inside the lambda returns from the lambda only, so the test
            // records the failure and goes on without the rest of the show. The lambda must return
            // void for these macros to compile.
            ASSERT_NE(step.kind, kShowRow) << "a WPC machine shows no segment rows";
            ASSERT_EQ(step.cpu, kShowMainCpu);
            // Only a wait moves the frame, so the steps between two waits all fall on the same
            // one. It is tested first, but a wait step matches none of the conditions below.
            if (step.kind == kShowWait) frame += step.value;
            if (step.kind == kShowMemory)
                timeline.Ram(frame, WpcAddressSpace, step.address, {step.bytes, step.bytes + step.count});
            // Sounds and lamps use the step's value as their number. Lamps are only switched on
            // here; the show has no step that this lambda turns into switching one off.
            if (step.kind == kShowSound) timeline.Sound(frame, step.value);
            if (step.kind == kShowLamp) timeline.Lamp(frame, step.value, true);
        }
    };

    // One player is enough, since the test needs a game that ends with its first ball. The globals
    // are set before StartNewGame so that the start can read them.
    gNumPlayers = 1;
    gGameMode = 1;
    ASSERT_EQ(t->StartNewGame(1), 1);
    // The watch begins before any ball is served, so an end that came too early would be counted
    // too and ExpectGameOverOnce could notice it.
    WatchGameEnds();
    Frames(10);
    // The eject solenoid is pulsed, on and then off, the way a machine fires its coil. The test
    // does this itself and then waits up to 60 frames for a ball to count as in play.
    t->OnSolenoid(t->mTroughEjectSolenoid, 1);
    t->OnSolenoid(t->mTroughEjectSolenoid, 0);
    ASSERT_TRUE(FramesUntil([&] { return t->CountBallsInPlay() > 0; }, 60)) << "the trough served no ball";
    Frames(10);
    // The tilt comes while the ball is still in play, before DrainBall. A class without this show
    // skips the block, and the test goes on to the next state.
    if (shown[kRomStateTilt]) {
        play(shows[kRomStateTilt]);
        // The limit grows with the show: its waits are added to 60 frames, so a show that waits 90
        // frames in all gets 150 before the test gives up.
        EXPECT_TRUE(FramesUntil([] { return gTilted != 0; }, 60 + ShowWaits(shows[kRomStateTilt])))
            << "the follower did not see the tilt";
    }
    // The ball must be gone before the next two shows, because the initials entry and the game
    // over belong to the end of the game.
    DrainBall();
    if (shown[kRomStateInitials]) {
        // The show is placed from the frame reached after the drain, as play asks the timeline for
        // its current frame at each call.
        play(shows[kRomStateInitials]);
        EXPECT_TRUE(FramesUntil([] { return EmuHW.MachineEnterInitials != 0; },
                                60 + ShowWaits(shows[kRomStateInitials])))
            << "the follower did not see the initials entry";
    }
    if (shown[kRomStateGameOver]) {
        // The game over is checked with the watch set up earlier and not with a simple flag, since
        // a second end would also be wrong.
        play(shows[kRomStateGameOver]);
        ExpectGameOverOnce(60, ShowWaits(shows[kRomStateGameOver]));
    }
}

// This fixture adds nothing to the rig; it exists so that the tests below run once each with
// TEST_F and not once for every entry of kCases.
class WpcFullGame : public rom_table_on_board::OnBoardRig {};

// A row of the alphanumeric display, as the board decodes its digits' segments, shows the text
// from position `first` on (a blank is a dark digit).
bool AlphaRowShows(int row, size_t first, const std::string& text) {
    // The array is indexed by position first and row second. The text is compared by its segments,
    // so two characters that light the same segments count as equal. The caller has to keep first
    // plus the text's length within the display's sixteen positions.
    for (size_t i = 0; i < text.size(); ++i)
        if (EMUIO.AlphaSegments[first + i][row] != WpcAlpha_Segments(text[i])) return false;
    return true;
}

// Row 0 ends with the score's digits after a blank; row 1 begins with the ball ("BALL").
bool AlphaShowsScore(uint64_t score) {
    const std::string digits = std::to_string(score);
    // The blank and the digits together end at position 15. For a score of 1250 the start is 15 -
    // 4 = 11: the blank lies at 11 and the digits at 12 to 15. The blank keeps 51250 from passing
    // as 1250. The subtraction is unsigned, so the score may have at most fifteen digits.
    return AlphaRowShows(0, 15 - digits.size(), " " + digits) && AlphaRowShows(1, 0, "BALL");
}

TEST_F(WpcFullGame, AnAlphanumericBoardPlaysAWholeGameThroughTrevanick) {
    // AlphaShowsScore is passed as a function, which lets the rig play the game without knowing
    // how this kind of display shows its score.
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableTrevanick"), AlphaShowsScore);
}

// Every glyph of the display image (blank, 0-9 and A-Z; a byte beyond them shows blank) on both
// rows of the alphanumeric display as the board decodes it. The image is found in the machine's
// RAM by the ball's text of row 1 while a ball is played (two bytes a cell, the glyph first): the
// game's variables lie below the board's, which keep a copy of what the digits show.
TEST_F(WpcFullGame, TheAlphanumericDisplayShowsEveryGlyphOfTheImage) {
    const Case& c = rom_table_on_board::CaseOf(kCases, "CPBTablePalsenor");
    CPBTable* made = rom_table_on_board::MakeClass(c.className);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(LoadOnBoard(made, c, 3, 3), 1) << mTrace.Text();
    gNumPlayers = 1;
    gGameMode = 1;
    ASSERT_EQ(T()->StartNewGame(1), 1);
    // The machine's own program must have written the ball's text before the search below, which
    // looks for just that text in the RAM. The wait is limited to 240 frames.
    ASSERT_TRUE(FramesUntil([] { return AlphaRowShows(1, 0, "BALL 1"); }, 240))
        << "the display shows the ball";
    // With glyphChar's numbering, 12, 11, 22 and 22 are B, A, L and L, and the zeros between them
    // are the second byte of each cell.
    static constexpr uint8_t kBallText[] = {12, 0, 11, 0, 22, 0, 22, 0};
    // A row is sixteen cells of two bytes, 32 bytes in all.
    constexpr int kRow = 32;
    uint8_t* image = nullptr;
    // Here a is the start of row 0, while the text is on row 1, so the comparison is made 32 bytes
    // further on. The bound leaves room for both rows, 64 bytes, below 0x3000. The loop stops at
    // the first match, which is the lowest address; going on would end at a later copy.
    for (int a = 0x2000; a < 0x3000 - kRow * 2 && !image; ++a)
        if (std::memcmp(WpcAddressSpace + a + kRow, kBallText, sizeof kBallText) == 0)
            image = WpcAddressSpace + a;
    // This has to be an assertion that stops the test, because the loops below write through the
    // pointer.
    ASSERT_NE(image, nullptr) << "the display image holds the ball's text";
    // The mapping runs 0 to blank, 1 to '0', 10 to '9', 11 to 'A' and 36 to 'Z'. It is called only
    // for values below 37.
    auto glyphChar = [](int g) { return g == 0 ? ' ' : g <= 10 ? char('0' + g - 1) : char('A' + g - 11); };
    // One pass fills both rows with 32 different values. The first covers 0 to 31; the second
    // covers 32 to 63, of which 32 to 36 are V to Z and the rest lie beyond the glyphs.
    for (int first : {0, 32}) {
        // Only the first byte of each cell is written and the second keeps what the machine put
        // there. In the second pass, row 1 and position 3 get 32 + 16 + 3 = 51 at offset 32 + 6 =
        // 38.
        for (int row = 0; row < 2; ++row)
            for (int p = 0; p < 16; ++p) image[row * kRow + 2 * p] = uint8_t(first + 16 * row + p);
        Frames(2); // (the board shows the digits strobed since the first one came round)
        for (int row = 0; row < 2; ++row)
            for (int p = 0; p < 16; ++p) {
                // This is the same sum as in the writing loop, and the two must stay alike, or
                // each position would be compared with the wrong glyph.
                const int g = first + 16 * row + p;
                // From 37 on a dark digit, 0, is expected. An expectation and not an assertion is
                // used, so one run reports all the glyphs that differ.
                EXPECT_EQ(EMUIO.AlphaSegments[p][row], g < 37 ? WpcAlpha_Segments(glyphChar(g)) : 0)
                    << "glyph " << g << " at row " << row << ", position " << p;
            }
    }
}

} // namespace wpc_on_board
