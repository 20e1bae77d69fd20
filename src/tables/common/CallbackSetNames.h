/*
 * Holds the string keys that tie a toy of a table definition to the callbacks a table module
 * registers for it. Both sides have to carry the same characters, so the text of a string is the
 * contract, while a constant's own name matters only to the code that includes it. The strings do
 * not follow the constants letter for letter: some tables appear in a short form, and a few
 * endings differ. No two constants hold the same string, and none depends on another, so their
 * order has no effect.
 */
#pragma once

// The names under which the table modules register their toys' callback sets ("CPB", the table's
// short form, the toy's name, "SetCB"); the toys of a table definition name them.

// Brisvane.
inline constexpr const char kCBBrisvaneDancer[] = "CPBBrisvaneDancerSetCB";
// This key and the dancer's share their first 17 characters, CPBBrisvaneDancer, and part only at
// the next one, L against S. A match therefore has to compare whole strings; a test on the
// beginning alone could take one toy for the other.
inline constexpr const char kCBBrisvaneDancerLeg[] = "CPBBrisvaneDancerLegSetCB";
// The constants are arrays, not pointers, so sizeof counts the closing null as well: 21 here, for
// a text of 20 characters. Passed to a function that takes a const char*, the array turns into a
// pointer and the size is lost.
inline constexpr const char kCBBrisvaneBell[] = "CPBBrisvaneBellSetCB";
inline constexpr const char kCBBrisvaneCannon[] = "CPBBrisvaneCannonSetCB";
inline constexpr const char kCBBrisvaneDiverter[] = "CPBBrisvaneDiverterSetCB";
// Kelvarn has a LowerDrain key too. The table part in the middle is what keeps the two apart, so
// it is needed even where a toy's name looks unique.
inline constexpr const char kCBBrisvaneLowerDrain[] = "CPBBrisvaneLowerDrainSetCB";
inline constexpr const char kCBBrisvaneFireButton[] = "CPBBrisvaneFireButtonSetCB";
// Because the constants are inline, the source files that include this header share one object for
// each, with no separate definition to keep in step. Being constexpr, they are ready before any
// start-up code runs, so a registration made during static initialization can already read them.
inline constexpr const char kCBBrisvaneHorns[] = "CPBBrisvaneHornsSetCB";

// Ormsdale.
inline constexpr const char kCBOrmsdaleKestrinSlider[] = "CPBOrmsdaleKestrinSliderSetCB";
// Ormsdale's two sliders have a key each, and the word before Slider tells them apart. Two toys
// that named the same key would ask for the same set of callbacks.
inline constexpr const char kCBOrmsdaleRamSlider[] = "CPBOrmsdaleRamSliderSetCB";

// Cadwellin.
inline constexpr const char kCBCadwellinMoviePlane[] = "CPBCDWLMoviePlaneSetCB";
// The table part is CDW from here to the end of the group, while the movie plane above has CDWL. A
// filter on CPBCDW catches both spellings; a filter on CPBCDWL finds the plane alone.
inline constexpr const char kCBCadwellinCaptiveBall[] = "CPBCDWCaptiveBallSetCB";
inline constexpr const char kCBCadwellinCaptiveBumper[] = "CPBCDWCaptiveBumperSetCB";
// The Multi pair stands beside the plain pair and does not replace it. CaptiveBall and
// CaptiveMultiBall are both valid keys of this table, so a definition that names the wrong one
// does not show up as an unknown name.
inline constexpr const char kCBCadwellinCaptiveMultiBall[] = "CPBCDWCaptiveMultiBallSetCB";
inline constexpr const char kCBCadwellinCaptiveMultiBumper[] = "CPBCDWCaptiveMultiBumperSetCB";
inline constexpr const char kCBCadwellinVennet[] = "CPBCDWVennetSetCB";
inline constexpr const char kCBCadwellinVennetArm[] = "CPBCDWVennetArmSetCB";
inline constexpr const char kCBCadwellinTobrick[] = "CPBCDWTobrickSetCB";

// The score-reel tables.
inline constexpr const char kCBEstrovelScoreWheel[] = "CPBEstrovelScoreWheelSetCB";
// Toy keys go straight from CPB to the table part. The class name of the same table in the
// catalogue, CPBTableEstrovel, has Table in between, so neither string can be made by adding to
// the end of the other.
inline constexpr const char kCBEstrovelThermometer[] = "CPBEstrovelThermometerSetCB";
// Each table of this group has a ScoreWheel key of its own instead of one key for all. One table's
// wheel can so be given other callbacks without a change to the definitions of the rest.
inline constexpr const char kCBPellaquinScoreWheel[] = "CPBPellaquinScoreWheelSetCB";
inline constexpr const char kCBAbermossCaptiveBall[] = "CPBAbermossCaptiveBallSetCB";
inline constexpr const char kCBAbermossCaptiveBumper[] = "CPBAbermossCaptiveBumperSetCB";
inline constexpr const char kCBAbermossScoreWheel[] = "CPBAbermossScoreWheelSetCB";
inline constexpr const char kCBAbermossSoundTrigger[] = "CPBAbermossSoundTriggerSetCB";
inline constexpr const char kCBPenhallowScoreWheel[] = "CPBPenhallowScoreWheelSetCB";
inline constexpr const char kCBFerrowickScoreWheel[] = "CPBFerrowickScoreWheelSetCB";
// Galdrun's other key, the monkey's, is in a section of its own below this group, so a change that
// concerns the whole table has to reach both places.
inline constexpr const char kCBGaldrunScoreWheel[] = "CPBGaldrunScoreWheelSetCB";
inline constexpr const char kCBFallowmereScoreWheel[] = "CPBFallowmereScoreWheelSetCB";
inline constexpr const char kCBGrantholmeScoreWheel[] = "CPBGrantholmeScoreWheelSetCB";

// Galdrun's monkey.
inline constexpr const char kCBGaldrunMonkey[] = "CPBGaldrunMonkeySetCB";

// Westeray.
inline constexpr const char kCBWesterayCaptiveBall[] = "CPBWesterayCaptiveBallSetCB";
inline constexpr const char kCBWesterayCaptiveBumper[] = "CPBWesterayCaptiveBumperSetCB";
// CarPlatform and CarMechanical both begin with CPBWesterayCar and are not neighbours in the list.
// A search for that beginning finds both; the word after Car decides which toy is meant.
inline constexpr const char kCBWesterayCarPlatform[] = "CPBWesterayCarPlatformSetCB";
// Brisvane and Orrisford have a FireButton key as well. A misspelt constant stops the build, but a
// constant borrowed from another table, or a misspelt literal, compiles without complaint and
// shows up only when the program runs.
inline constexpr const char kCBWesterayFireButton[] = "CPBWesterayFireButtonSetCB";
inline constexpr const char kCBWesterayCarMechanical[] = "CPBWesterayCarMechanicalSetCB";
inline constexpr const char kCBWesterayDiverter[] = "CPBWesterayDiverterSetCB";

// Orrisford.
inline constexpr const char kCBOrrisfordShip[] = "CPBOrrisfordShipSetCB";
inline constexpr const char kCBOrrisfordKicker[] = "CPBOrrisfordKickerSetCB";
inline constexpr const char kCBOrrisfordScoop[] = "CPBOrrisfordScoopSetCB";
inline constexpr const char kCBOrrisfordFireButton[] = "CPBOrrisfordFireButtonSetCB";
// The ship and its lamps are keyed apart, so the lamps' set can be registered or changed without
// the ship's. The text up to CPBOrrisfordShip is common to both.
inline constexpr const char kCBOrrisfordShipLamps[] = "CPBOrrisfordShipLampsSetCB";
inline constexpr const char kCBOrrisfordLaserShow[] = "CPBOrrisfordLaserShowSetCB";
// Threnby has a TrenchCol key too. With the table part in the string, both modules can register a
// toy of this name in one program without a clash.
inline constexpr const char kCBOrrisfordTrenchCol[] = "CPBOrrisfordTrenchColSetCB";

// The WPC tables Larkspindle, Threnby, Velmour, Marrowdeep and Gravenholt.
inline constexpr const char kCBLarkspindleMagnet[] = "CPBLarkspindleMagnetSetCB";
inline constexpr const char kCBLarkspindlePlungerLever[] = "CPBLarkspindlePlungerLeverSetCB";
// Threnby, Stourvale and Qualmbury have a VanishRamp key too. The shared VanishRamp callbacks
// leave the decision to hide the ramp to a table's own update, so a single set under a single key
// could not serve tables whose updates differ.
inline constexpr const char kCBLarkspindleVanishRamp[] = "CPBLarkspindleVanishRampSetCB";
// Only the last word separates this key from the ramp's above. They are two toys of one table, and
// a definition has to name the right one for each.
inline constexpr const char kCBLarkspindleVanishTrigger[] = "CPBLarkspindleVanishTriggerSetCB";
inline constexpr const char kCBLarkspindleToggleRamp[] = "CPBLarkspindleToggleRampSetCB";
inline constexpr const char kCBLarkspindleSoundTrigger[] = "CPBLarkspindleSoundTriggerSetCB";
inline constexpr const char kCBLarkspindleLoopTrigger[] = "CPBLarkspindleLoopTriggerSetCB";
inline constexpr const char kCBThrenbyCannonDoor[] = "CPBThrenbyCannonDoorSetCB";
// The shorter name follows the longer one here, the reverse of Brisvane's dancer and its leg. A
// lookup that stopped at the first key beginning with CPBThrenbyCannon would find the door.
inline constexpr const char kCBThrenbyCannon[] = "CPBThrenbyCannonSetCB";
inline constexpr const char kCBThrenbyTrenchCol[] = "CPBThrenbyTrenchColSetCB";
inline constexpr const char kCBThrenbyVanishRamp[] = "CPBThrenbyVanishRampSetCB";
// VLM stands for the table in Velmour's three strings, while Larkspindle and Threnby in the same
// group are written in full. The spelling goes by table, not by group, so the heading above says
// nothing about it.
inline constexpr const char kCBVelmourBookShelf[] = "CPBVLMBookShelfSetCB";
inline constexpr const char kCBVelmourSkitter[] = "CPBVLMSkitterSetCB";
inline constexpr const char kCBVelmourSoundTrigger[] = "CPBVLMSoundTriggerSetCB";
inline constexpr const char kCBMarrowdeepWheel[] = "CPBMarrowdeepWheelSetCB";
// BG comes before Wheel, so a search for CPBMarrowdeepWheel finds the other wheel and not this
// one. Arkenfell has the same two toys, with the same order of words.
inline constexpr const char kCBMarrowdeepBGWheel[] = "CPBMarrowdeepBGWheelSetCB";
inline constexpr const char kCBMarrowdeepSoundTrigger[] = "CPBMarrowdeepSoundTriggerSetCB";
// Halvercross has a Skyrnell and a trap door too. The constants differ by the whole table name,
// but the strings only by three letters, CPBGRVSkyrnellSetCB against CPBHVCSkyrnellSetCB, which is
// easy to misread in a table definition.
inline constexpr const char kCBGravenholtSkyrnell[] = "CPBGRVSkyrnellSetCB";
inline constexpr const char kCBGravenholtFlapTarget[] = "CPBGRVFlapTargetSetCB";
inline constexpr const char kCBGravenholtTrapDoor[] = "CPBGRVTrapDoorSetCB";

// The WPC tables Jesmondale, Rilmoore, Ysolvane, Quarrendon and Halvercross.
inline constexpr const char kCBJesmondaleHammer[] = "CPBJesmondaleHammerSetCB";
inline constexpr const char kCBJesmondalePost[] = "CPBJesmondalePostSetCB";
inline constexpr const char kCBJesmondaleTrap[] = "CPBJesmondaleTrapSetCB";
inline constexpr const char kCBJesmondaleLock[] = "CPBJesmondaleLockSetCB";
// Lock and LockDrop are two sets. If the drop named the shorter key, it would ask for the lock's
// callbacks, and nothing in the spelling would give the mistake away.
inline constexpr const char kCBJesmondaleLockDrop[] = "CPBJesmondaleLockDropSetCB";
inline constexpr const char kCBJesmondaleCoin[] = "CPBJesmondaleCoinSetCB";
inline constexpr const char kCBJesmondaleSoundTrigger[] = "CPBJesmondaleSoundTriggerSetCB";
inline constexpr const char kCBJesmondaleRopeLight[] = "CPBJesmondaleRopeLightSetCB";
inline constexpr const char kCBRilmooreCar[] = "CPBRilmooreCarSetCB";
inline constexpr const char kCBRilmooreCrane[] = "CPBRilmooreCraneSetCB";
inline constexpr const char kCBRilmooreBall[] = "CPBRilmooreBallSetCB";
inline constexpr const char kCBRilmooreDog[] = "CPBRilmooreDogSetCB";
// This name ends in RampSound, where Jesmondale and Ysolvane in the same group have SoundTrigger.
// A search for the SoundTrigger keys therefore does not turn it up.
inline constexpr const char kCBRilmooreRampSound[] = "CPBRilmooreRampSoundSetCB";
inline constexpr const char kCBYsolvaneJaw[] = "CPBYsolvaneJawSetCB";
inline constexpr const char kCBYsolvaneMagnet[] = "CPBYsolvaneMagnetSetCB";
// The boost is a toy beside the magnet, not a mode of it: each has its own key, and a definition
// that wants both has to name both.
inline constexpr const char kCBYsolvaneMagnetBoost[] = "CPBYsolvaneMagnetBoostSetCB";
inline constexpr const char kCBYsolvaneSoundTrigger[] = "CPBYsolvaneSoundTriggerSetCB";
inline constexpr const char kCBQuarrendonCaptiveBall[] = "CPBQRDCaptiveBallSetCB";
inline constexpr const char kCBQuarrendonCaptiveBumper[] = "CPBQRDCaptiveBumperSetCB";
inline constexpr const char kCBQuarrendonMorlith[] = "CPBQRDMorlithSetCB";
inline constexpr const char kCBQuarrendonMorlithLock[] = "CPBQRDMorlithLockSetCB";
inline constexpr const char kCBQuarrendonCrane[] = "CPBQRDCraneSetCB";
inline constexpr const char kCBQuarrendonComboLamp[] = "CPBQRDComboLampSetCB";
// HVC is the table part from here to the pop bumper. Searching the strings for Halvercross finds
// none of them; the constants are the place to search by the table's full name.
inline constexpr const char kCBHalvercrossSkyrnell[] = "CPBHVCSkyrnellSetCB";
inline constexpr const char kCBHalvercrossVostrel[] = "CPBHVCVostrelSetCB";
inline constexpr const char kCBHalvercrossBossTarget[] = "CPBHVCBossTargetSetCB";
inline constexpr const char kCBHalvercrossController[] = "CPBHVCControllerSetCB";
inline constexpr const char kCBHalvercrossTrapDoor[] = "CPBHVCTrapDoorSetCB";
inline constexpr const char kCBHalvercrossMagnetOpto[] = "CPBHVCMagnetOptoSetCB";
inline constexpr const char kCBHalvercrossOmbrelDoor[] = "CPBHVCOmbrelDoorSetCB";
inline constexpr const char kCBHalvercrossSoundTrigger[] = "CPBHVCSoundTriggerSetCB";
inline constexpr const char kCBHalvercrossPopBumper[] = "CPBHVCPopBumperSetCB";

// The third group of WPC tables (by table id).
inline constexpr const char kCBVantelmoorTurret[] = "VNTTurretSetCB";
// Neither Vantelmoor key begins with CPB, and nor do the Pemberlow keys further down. Code that
// picked out toy sets by that beginning would pass these tables by.
inline constexpr const char kCBVantelmoorBallCradle[] = "VNTBallCradleSetCB";
inline constexpr const char kCBJorvanelReel[] = "CPBJorvanelReelSetCB";
inline constexpr const char kCBJorvanelReelSlot[] = "CPBJorvanelReelSlotSetCB";
inline constexpr const char kCBColvenhurstReel[] = "CPBColvenhurstReelSetCB";
// Ilvesmark has a BallSpeedChange key as well. A definition that moves such a toy from one table
// to the other has to change the table part of the key along with it.
inline constexpr const char kCBColvenhurstBallSpeedChange[] = "CPBColvenhurstBallSpeedChangeSetCB";
inline constexpr const char kCBIlvesmarkMagnetLamps[] = "CPBIlvesmarkMagnetLampsSetCB";
// Three Ilvesmark keys begin with CPBIlvesmarkMagnet: the lamps, this one and the opto. Only here
// does SetCB follow at once, so the magnet itself is found by the full string and not by its
// beginning.
inline constexpr const char kCBIlvesmarkMagnet[] = "CPBIlvesmarkMagnetSetCB";
inline constexpr const char kCBIlvesmarkGate[] = "CPBIlvesmarkGateSetCB";
// This string ends in CB without Set, as do those of Wethercote's plunge exit, Zephrymoor's ramp
// shadow and Glimmerholt's sound trigger init. A check for SetCB at the end would turn these four
// down, while a check for CB passes the whole list.
inline constexpr const char kCBIlvesmarkHabitCollision[] = "CPBIlvesmarkHabitCollisionCB";
inline constexpr const char kCBIlvesmarkSoundTrigger[] = "CPBIlvesmarkSoundTriggerSetCB";
inline constexpr const char kCBIlvesmarkBallSpeedChange[] = "CPBIlvesmarkBallSpeedChangeSetCB";
inline constexpr const char kCBIlvesmarkMagnetOpto[] = "CPBIlvesmarkMagnetOptoSetCB";
inline constexpr const char kCBBelvardineHead[] = "CPBBLVHeadSetCB";
inline constexpr const char kCBBelvardineComicMouth[] = "CPBBLVComicMouthSetCB";
inline constexpr const char kCBBelvardineDummy[] = "CPBBLVDummySetCB";
// Quarrendon and Samvrey have a ComboLamp key too, and the three show both spellings of the table
// part: QRD and BLV are short forms, while Samvrey is written out.
inline constexpr const char kCBBelvardineComboLamp[] = "CPBBLVComboLampSetCB";
inline constexpr const char kCBOskadaleVisor[] = "CPBOskadaleVisorSetCB";
inline constexpr const char kCBOskadaleSoundTrigger[] = "CPBOskadaleSoundTriggerSetCB";
inline constexpr const char kCBInglevarreEyes[] = "CPBInglevarreEyesSetCB";
// Eyes and Eyelids are alike as far as Eye and are listed together, so a slip from one line to the
// next still gives a valid key of the same table.
inline constexpr const char kCBInglevarreEyelids[] = "CPBInglevarreEyelidsSetCB";
inline constexpr const char kCBInglevarreChin[] = "CPBInglevarreChinSetCB";
inline constexpr const char kCBInglevarreDozer[] = "CPBInglevarreDozerSetCB";
inline constexpr const char kCBInglevarreFlipperCatch[] = "CPBInglevarreFlipperCatchSetCB";
inline constexpr const char kCBInglevarreLamps[] = "CPBInglevarreLampsSetCB";
inline constexpr const char kCBInglevarreSoundTrigger[] = "CPBInglevarreSoundTriggerSetCB";
inline constexpr const char kCBNorrvassetTurboWheel[] = "CPBNorrvassetTurboWheelSetCB";
inline constexpr const char kCBNorrvassetRaceCar[] = "CPBNorrvassetRaceCarSetCB";
inline constexpr const char kCBNorrvassetSoundTrigger[] = "CPBNorrvassetSoundTriggerSetCB";
// The wheel's own key is three lines up, with the race car and the sound trigger in between. A
// change to the wheel has to take in both keys, though they are not neighbours.
inline constexpr const char kCBNorrvassetTurboWheelCol[] = "CPBNorrvassetTurboWheelColSetCB";
inline constexpr const char kCBNorrvassetHole[] = "CPBNorrvassetHoleSetCB";
inline constexpr const char kCBIronvaleGoalie[] = "CPBIronvaleGoalieSetCB";
inline constexpr const char kCBIronvaleSoccerBall[] = "CPBIronvaleSoccerBallSetCB";
// SoccerBall and SoccerBallCol are two toys with two sets. Naming the shorter key for both would
// give both the same callbacks and leave the set registered under this one without a toy.
inline constexpr const char kCBIronvaleSoccerBallCol[] = "CPBIronvaleSoccerBallColSetCB";

// The fourth group of WPC tables (by table id).
inline constexpr const char kCBPalsenorHeadLamps[] = "CPBPalsenorHeadLampsSetCB";
inline constexpr const char kCBPalsenorSpecialCamExit[] = "CPBPalsenorSpecialCamExitSetCB";
inline constexpr const char kCBPalsenorHeadGate[] = "CPBPalsenorHeadGateSetCB";
inline constexpr const char kCBFelmarchRingMaster[] = "CPBFelmarchRingMasterSetCB";
inline constexpr const char kCBFelmarchPopBumper[] = "CPBFelmarchPopBumperSetCB";
inline constexpr const char kCBFelmarchTrappedBall[] = "CPBFelmarchTrappedBallSetCB";
inline constexpr const char kCBFelmarchNeonLight[] = "CPBFelmarchNeonLightSetCB";
inline constexpr const char kCBFelmarchBackglassBall[] = "CPBFelmarchBackglassBallSetCB";
// Ringmaster has a small m here, in the constant and in the string, against RingMaster in the
// first Felmarch key. A plain string comparison tells the cases apart, so the two spellings cannot
// be swapped.
inline constexpr const char kCBFelmarchRingmasterCamTrigger[] = "CPBFelmarchRingmasterCamTriggerSetCB";
inline constexpr const char kCBFelmarchHighWire[] = "CPBFelmarchHighWireSetCB";
inline constexpr const char kCBNethrecombChaserLamps[] = "CPBNHBChaserLampsSetCB";
inline constexpr const char kCBNethrecombHologram[] = "CPBNHBHologramSetCB";
inline constexpr const char kCBDraxholtAlien[] = "CPBDRXAlienSetCB";
// The constant writes Ufo and the string UFO. Only the string has to agree with the table
// definition, so the capitals there are the ones that count.
inline constexpr const char kCBDraxholtMainUfo[] = "CPBDRXMainUFOSetCB";
inline constexpr const char kCBDraxholtSoundTrigger[] = "CPBDRXSoundTriggerSetCB";
inline constexpr const char kCBLindqvorCowboy[] = "CPBLQVCowboySetCB";
inline constexpr const char kCBLindqvorCowboyBase[] = "CPBLQVCowboyBaseSetCB";
inline constexpr const char kCBLindqvorCowboyHat[] = "CPBLQVCowboyHatSetCB";
inline constexpr const char kCBLindqvorMine[] = "CPBLQVMineSetCB";
inline constexpr const char kCBLindqvorTrain[] = "CPBLQVTrainSetCB";
inline constexpr const char kCBRothwynJumpRopeGravity[] = "CPBRTWJumpRopeGravitySetCB";
// Four Rothwyn keys begin with CPBRTWJumpRope, and this one adds nothing before SetCB. Gravity,
// trap and magnet are toys of their own, each with its own line in the list.
inline constexpr const char kCBRothwynJumpRope[] = "CPBRTWJumpRopeSetCB";
inline constexpr const char kCBRothwynJumpRopeTrap[] = "CPBRTWJumpRopeTrapSetCB";
inline constexpr const char kCBRothwynJumpRopeMagnet[] = "CPBRTWJumpRopeMagnetSetCB";
inline constexpr const char kCBRothwynFists[] = "CPBRTWFistsSetCB";
inline constexpr const char kCBRothwynJabScoop[] = "CPBRTWJabScoopSetCB";
inline constexpr const char kCBRothwynFighter[] = "CPBRTWFighterSetCB";
inline constexpr const char kCBRothwynFighterHead[] = "CPBRTWFighterHeadSetCB";
inline constexpr const char kCBRothwynFighterArm[] = "CPBRTWFighterArmSetCB";
inline constexpr const char kCBRothwynPunchingBag[] = "CPBRTWPunchingBagSetCB";
// The fighter's fourth key stands after the punching bag, apart from the body, head and arm above.
// Work on the fighter's sets has to include it.
inline constexpr const char kCBRothwynFighterBase[] = "CPBRTWFighterBaseSetCB";
// SHW is drawn from the middle of the constant's table name and does not start with its first
// letter. Ivorstane's VST and Ulverwick's LVR are the same, so strings sorted by the alphabet fall
// in another order than the constants.
inline constexpr const char kCBEasthollowYetiHead[] = "CPBSHWYetiHeadSetCB";
inline constexpr const char kCBEasthollowYetiArm[] = "CPBSHWYetiArmSetCB";

// The fifth group of WPC tables, second half: Pemberlow (32), Stourvale (11), Varnhollow (21).
inline constexpr const char kCBPemberlowTroughDiverter[] = "PMBLTroughDiverterSetCB";
// Vantelmoor has a Turret too, and both strings lack CPB: VNTTurretSetCB and PMBLTurretSetCB.
// Without the table part in front, the two would be one key.
inline constexpr const char kCBPemberlowTurret[] = "PMBLTurretSetCB";
inline constexpr const char kCBPemberlowThrusterGI[] = "PMBLThrusterGISetCB";
inline constexpr const char kCBPemberlowSoundTrigger[] = "PMBLSoundTriggerSetCB";
inline constexpr const char kCBPemberlowKessarinTarget[] = "PMBLKessarinTargetSetCB";
inline constexpr const char kCBPemberlowMainShip[] = "PMBLMainShipSetCB";
inline constexpr const char kCBStourvaleLamp[] = "CPBStourvaleLampSetCB";
inline constexpr const char kCBStourvaleZalemburg[] = "CPBStourvaleZalemburgSetCB";
inline constexpr const char kCBStourvaleDropMagnet[] = "CPBStourvaleDropMagnetSetCB";
inline constexpr const char kCBStourvaleMagnetA[] = "CPBStourvaleMagnetASetCB";
inline constexpr const char kCBStourvaleRingMagnet[] = "CPBStourvaleRingMagnetSetCB";
// Stourvale has a key for each of four magnets: DropMagnet, MagnetA, RingMagnet and MagnetC. The
// letters do not run on, as the ring magnet stands between A and C, so a loop over letters would
// not reach them all.
inline constexpr const char kCBStourvaleMagnetC[] = "CPBStourvaleMagnetCSetCB";
inline constexpr const char kCBStourvaleVanishRamp[] = "CPBStourvaleVanishRampSetCB";
// Ilvesmark, Owlsmere and Palsenor are toys here and tables elsewhere in the list. The name
// straight after CPB is the table, so CPBVarnhollowIlvesmarkSetCB belongs to Varnhollow, and a
// search for Ilvesmark alone mixes the two uses.
inline constexpr const char kCBVarnhollowIlvesmark[] = "CPBVarnhollowIlvesmarkSetCB";
inline constexpr const char kCBVarnhollowOwlsmere[] = "CPBVarnhollowOwlsmereSetCB";
inline constexpr const char kCBVarnhollowPalsenor[] = "CPBVarnhollowPalsenorSetCB";
inline constexpr const char kCBVarnhollowCoffin[] = "CPBVarnhollowCoffinSetCB";

// The fifth group of WPC tables: Kettlewick (31), Wethercote (18), Zennorvale (22), Trevanick (4).
inline constexpr const char kCBKettlewickCoffin[] = "CPBKTWCoffinSetCB";
// Coffin, CoffinGate and CrateGate are three toys. Gate ends two of the names and Coffin begins
// two, so neither word on its own picks out a single key.
inline constexpr const char kCBKettlewickCoffinGate[] = "CPBKTWCoffinGateSetCB";
inline constexpr const char kCBKettlewickCrateGate[] = "CPBKTWCrateGateSetCB";
inline constexpr const char kCBKettlewickFrog[] = "CPBKTWFrogSetCB";
inline constexpr const char kCBKettlewickFrogTarget[] = "CPBKTWFrogTargetSetCB";
inline constexpr const char kCBKettlewickDiverterTrap[] = "CPBKTWDiverterTrapSetCB";
inline constexpr const char kCBKettlewickSpiderWheel[] = "CPBKTWSpiderWheelSetCB";
inline constexpr const char kCBKettlewickCrateLamps[] = "CPBKTWCrateLampsSetCB";
inline constexpr const char kCBWethercoteChest[] = "CPBWethercoteChestSetCB";
inline constexpr const char kCBWethercoteChestMagnet[] = "CPBWethercoteChestMagnetSetCB";
inline constexpr const char kCBWethercoteRingMagnet[] = "CPBWethercoteRingMagnetSetCB";
inline constexpr const char kCBWethercoteTrapDoor[] = "CPBWethercoteTrapDoorSetCB";
inline constexpr const char kCBWethercotePlungeExit[] = "CPBWethercotePlungeExitCB";
// Trevanick's keys come before Zennorvale's, though the heading names them the other way round.
// Three of them carry Zebo between the table and the part, where Inglevarre has Eyes, Eyelids and
// Chin directly after the table.
inline constexpr const char kCBTrevanickZeboEyes[] = "CPBTrevanickZeboEyesSetCB";
inline constexpr const char kCBTrevanickZeboEyelids[] = "CPBTrevanickZeboEyelidsSetCB";
inline constexpr const char kCBTrevanickZeboChin[] = "CPBTrevanickZeboChinSetCB";
inline constexpr const char kCBTrevanickTrapDoor[] = "CPBTrevanickTrapDoorSetCB";
inline constexpr const char kCBZennorvaleClock[] = "CPBZennorvaleClockSetCB";
// From here on the table part is ZNV, while the clock just above has Zennorvale in full. Both
// forms belong to one table, so a filter on either string form misses some of its toys.
inline constexpr const char kCBZennorvaleGumballMachine[] = "CPBZNVGumballMachineSetCB";
inline constexpr const char kCBZennorvaleGumballFloor[] = "CPBZNVGumballFloorSetCB";
inline constexpr const char kCBZennorvaleDumpDiverter[] = "CPBZNVDumpDiverterSetCB";
inline constexpr const char kCBZennorvaleFlipperCatch[] = "CPBZNVFlipperCatchSetCB";
// Zephrymoor (13).
inline constexpr const char kCBZephrymoorWheel[] = "CPBZPHWheelSetCB";
inline constexpr const char kCBZephrymoorMolkin[] = "CPBZPHMolkinSetCB";
inline constexpr const char kCBZephrymoorMainTrap[] = "CPBZPHMainTrapSetCB";
inline constexpr const char kCBZephrymoorRampShadow[] = "CPBZPHRampShadowCB";
// Umberlyn (12).
inline constexpr const char kCBUmberlynTroll[] = "CPBUmberlynTrollSetCB";
inline constexpr const char kCBUmberlynCastleGate[] = "CPBUmberlynCastleGateSetCB";
// The string has Castle before Drawbridge and the constant does not. In the strings the gate, the
// drawbridge and the tower so share the beginning CPBUmberlynCastle; among the constants only the
// gate and the tower do.
inline constexpr const char kCBUmberlynDrawbridge[] = "CPBUmberlynCastleDrawbridgeSetCB";
inline constexpr const char kCBUmberlynMoatFlasher[] = "CPBUmberlynMoatFlasherSetCB";
inline constexpr const char kCBUmberlynDragonFlasher[] = "CPBUmberlynDragonFlasherSetCB";
inline constexpr const char kCBUmberlynCastleTower[] = "CPBUmberlynCastleTowerSetCB";

// The Gottlieb tables (by table id).
inline constexpr const char kCBBrackenfoldRunwayLamps[] = "CPBBrackenfoldRunwayLampsSetCB";
inline constexpr const char kCBIvorstaneTubeGravity[] = "CPBVSTTubeGravitySetCB";
inline constexpr const char kCBIvorstaneTrapDoor[] = "CPBVSTTrapDoorSetCB";
inline constexpr const char kCBIvorstaneTargetTrapDoor[] = "CPBVSTTargetTrapDoorSetCB";
inline constexpr const char kCBIvorstaneScoreDisplay[] = "CPBVSTScoreDisplaySetCB";
inline constexpr const char kCBIvorstaneSoundTrigger[] = "CPBVSTSoundTriggerSetCB";
inline constexpr const char kCBAshvennaFlipperCatch[] = "CPBAshvennaFlipperCatchSetCB";
inline constexpr const char kCBAshvennaRampLamps[] = "CPBAshvennaRampLampsSetCB";
inline constexpr const char kCBWynholmCaptiveBall[] = "CPBWynholmCaptiveBallSetCB";
inline constexpr const char kCBWynholmCaptiveBumper[] = "CPBWynholmCaptiveBumperSetCB";
inline constexpr const char kCBHeskarraHole[] = "CPBHeskarraHoleSetCB";
inline constexpr const char kCBHeskarraVoskel[] = "CPBHeskarraVoskelSetCB";
inline constexpr const char kCBHeskarraPopBumperVoskel[] = "CPBHeskarraPopBumperVoskelSetCB";
inline constexpr const char kCBUlverwickWheelSlot[] = "CPBLVRWheelSlotSetCB";
inline constexpr const char kCBUlverwickGopherWheel[] = "CPBLVRGopherWheelSetCB";
inline constexpr const char kCBUlverwickCaptiveBall[] = "CPBLVRCaptiveBallSetCB";
inline constexpr const char kCBUlverwickCaptiveBumper[] = "CPBLVRCaptiveBumperSetCB";
// The digits are part of the toy's name and are compared as characters like the rest of the key.
// Nothing here reads 1314 as a number.
inline constexpr const char kCBUlverwickFlasher1314[] = "CPBLVRFlasher1314SetCB";
inline constexpr const char kCBPlimvarrPoolStick[] = "CPBPLMPoolStickSetCB";
inline constexpr const char kCBPlimvarrPoolStickPlastic[] = "CPBPLMPoolStickPlasticSetCB";
inline constexpr const char kCBGlimmerholtCaptiveBall[] = "CPBGlimmerholtCaptiveBallSetCB";
inline constexpr const char kCBGlimmerholtCaptiveBumper[] = "CPBGlimmerholtCaptiveBumperSetCB";
inline constexpr const char kCBGlimmerholtRotor[] = "CPBGlimmerholtRotorSetCB";
inline constexpr const char kCBGlimmerholtHelicopter[] = "CPBGlimmerholtHelicopterSetCB";
inline constexpr const char kCBGlimmerholtArm[] = "CPBGlimmerholtArmSetCB";
// HeliPost cuts short the word that the helicopter's key spells out. A search for Helicopter
// misses the post; one for Heli finds both.
inline constexpr const char kCBGlimmerholtHeliPost[] = "CPBGlimmerholtHeliPostSetCB";
inline constexpr const char kCBGlimmerholtSoundTriggerInit[] = "CPBGlimmerholtSoundTriggerInitCB";
inline constexpr const char kCBGlimmerholtFlipperCatch[] = "CPBGlimmerholtFlipperCatchSetCB";
// The first five Brenfallow toys, down to the sound trigger, have the same names as the five of
// Ivorstane, and only BRN against VST differs. A definition carried over from one table to the
// other still names valid keys, but those of the wrong table.
inline constexpr const char kCBBrenfallowTubeGravity[] = "CPBBRNTubeGravitySetCB";
inline constexpr const char kCBBrenfallowTrapDoor[] = "CPBBRNTrapDoorSetCB";
inline constexpr const char kCBBrenfallowTargetTrapDoor[] = "CPBBRNTargetTrapDoorSetCB";
inline constexpr const char kCBBrenfallowScoreDisplay[] = "CPBBRNScoreDisplaySetCB";
inline constexpr const char kCBBrenfallowSoundTrigger[] = "CPBBRNSoundTriggerSetCB";
inline constexpr const char kCBBrenfallowMardle[] = "CPBBRNMardleSetCB";
inline constexpr const char kCBBrenfallowWorvel[] = "CPBBRNWorvelSetCB";
inline constexpr const char kCBBrenfallowLid[] = "CPBBRNLidSetCB";
inline constexpr const char kCBBrenfallowCounterDisplay[] = "CPBBRNCounterDisplaySetCB";
inline constexpr const char kCBBrenfallowTrapSlow[] = "CPBBRNTrapSlowSetCB";

// The Gottlieb tables of the third group: Yarrowind (47), Thistlegate (56), Samvrey (87),
// Drosselmay (97), Heatherwick (110).
inline constexpr const char kCBYarrowindTeeth[] = "CPBYRWTeethSetCB";
inline constexpr const char kCBYarrowindHeart[] = "CPBYRWHeartSetCB";
inline constexpr const char kCBThistlegateRotatingPlayfield[] = "CPBTSGRotatingPlayfieldSetCB";
// Thistlegate's TSG spans two words of meaning in a row here: TrapPlate is the toy, and the table
// part ends before Trap. No separator marks the border, so a key cannot be split by rule.
inline constexpr const char kCBThistlegateTrapPlate[] = "CPBTSGTrapPlateSetCB";
inline constexpr const char kCBThistlegateGun[] = "CPBTSGGunSetCB";
inline constexpr const char kCBThistlegateHole[] = "CPBTSGHoleSetCB";
inline constexpr const char kCBSamvreyGlove[] = "CPBSamvreyGloveSetCB";
inline constexpr const char kCBSamvreyComboLamp[] = "CPBSamvreyComboLampSetCB";
inline constexpr const char kCBDrosselmayArm[] = "CPBDrosselmayArmSetCB";
inline constexpr const char kCBHeatherwickConveyor[] = "CPBHeatherwickConveyorSetCB";
inline constexpr const char kCBHeatherwickSlalom[] = "CPBHeatherwickSlalomSetCB";

// The other-board tables: Jasperholm (55), Owlsmere (64), Hobbrenna (109), Foxendale (113).
inline constexpr const char kCBJasperholmCoinRamp[] = "CPBJSPCoinRampSetCB";
inline constexpr const char kCBJasperholmRouletteWheel[] = "CPBJSPRouletteWheelSetCB";
inline constexpr const char kCBJasperholmSlotHandle[] = "CPBJSPSlotHandleSetCB";
inline constexpr const char kCBJasperholmSoundTrigger[] = "CPBJSPSoundTriggerSetCB";
inline constexpr const char kCBOwlsmereArms[] = "CPBOwlsmereArmsSetCB";
inline constexpr const char kCBOwlsmereDiverterGate[] = "CPBOwlsmereDiverterGateSetCB";
inline constexpr const char kCBOwlsmereSoundTrigger[] = "CPBOwlsmereSoundTriggerSetCB";
inline constexpr const char kCBOwlsmereLever[] = "CPBOwlsmereLeverSetCB";
inline constexpr const char kCBOwlsmereHead[] = "CPBOwlsmereHeadSetCB";
inline constexpr const char kCBHobbrennaGateFront[] = "CPBHobbrennaGateFrontSetCB";
inline constexpr const char kCBHobbrennaDiverterGate[] = "CPBHobbrennaDiverterGateSetCB";
// GateFront and DiverterGate come as a pair on Hobbrenna, Foxendale and Lambrecourt. Owlsmere has
// a DiverterGate without a GateFront, so the one does not imply the other.
inline constexpr const char kCBFoxendaleGateFront[] = "CPBFoxendaleGateFrontSetCB";
inline constexpr const char kCBFoxendaleDiverterGate[] = "CPBFoxendaleDiverterGateSetCB";

// The other-board tables of the second group: Lambrecourt (9), Morvane (36).
inline constexpr const char kCBLambrecourtGateFront[] = "CPBLambrecourtGateFrontSetCB";
inline constexpr const char kCBLambrecourtDiverterGate[] = "CPBLambrecourtDiverterGateSetCB";
inline constexpr const char kCBLambrecourtFlasher1[] = "CPBLambrecourtFlasher1SetCB";
inline constexpr const char kCBMorvaneMetalPlate[] = "CPBMorvaneMetalPlateSetCB";
inline constexpr const char kCBMorvaneCaptiveBall[] = "CPBMorvaneCaptiveBallSetCB";
inline constexpr const char kCBMorvaneCaptiveBumper[] = "CPBMorvaneCaptiveBumperSetCB";
inline constexpr const char kCBMorvaneLightSequence[] = "CPBMorvaneLightSequenceSetCB";

// The System 11 group: Rossendrel (101), Dunmarrow (2), Dapplemere (7), Wendlebury (6).
inline constexpr const char kCBRossendrelGate[] = "CPBRossendrelGateSetCB";
inline constexpr const char kCBDunmarrowVisor[] = "CPBDunmarrowVisorSetCB";
inline constexpr const char kCBDapplemereLightSequence[] = "CPBDapplemereLightSequenceSetCB";
inline constexpr const char kCBWendleburyTrapTrigger[] = "CPBWendleburyTrapTriggerSetCB";

// The System 11 group: Kestrabel (28), Corvallen (51), Kelvarn (114).
inline constexpr const char kCBKestrabelTurnTable[] = "CPBKestrabelTurnTableSetCB";
// The post's key continues the turntable's, and T is a capital in the middle of TurnTable in both.
// Writing Turntable would make a different string.
inline constexpr const char kCBKestrabelTurnTablePost[] = "CPBKestrabelTurnTablePostSetCB";
inline constexpr const char kCBKestrabelCharacter[] = "CPBKestrabelCharacterSetCB";
// CRV here has three letters, and CRSW for Cresswater below has four. The length of the table part
// is not fixed, so code cannot cut it out of a key by counting characters.
inline constexpr const char kCBCorvallenTeleport[] = "CPBCRVTeleportSetCB";
inline constexpr const char kCBKelvarnMagnet[] = "CPBKelvarnMagnetSetCB";
inline constexpr const char kCBKelvarnCaptiveBall[] = "CPBKelvarnCaptiveBallSetCB";
inline constexpr const char kCBKelvarnCaptiveBumper[] = "CPBKelvarnCaptiveBumperSetCB";
inline constexpr const char kCBKelvarnLowerDrain[] = "CPBKelvarnLowerDrainSetCB";

// The System 11 group: Sarnhollow (29), Tessmoor (57), Qualmbury (60), Arkenfell (65).
inline constexpr const char kCBSarnhollowFlipTarget[] = "CPBSRHFlipTargetSetCB";
// Target is also the ending of FlipTarget above. A test on the end of the string would accept
// both; with CPBSRH in front, they differ from the seventh character, F against T.
inline constexpr const char kCBSarnhollowTarget[] = "CPBSRHTargetSetCB";
inline constexpr const char kCBSarnhollowHole[] = "CPBSRHHoleSetCB";
inline constexpr const char kCBSarnhollowThrummock[] = "CPBSRHThrummockSetCB";
inline constexpr const char kCBTessmoorMetalPlate[] = "CPBTessmoorMetalPlateSetCB";
inline constexpr const char kCBTessmoorClock[] = "CPBTessmoorClockSetCB";
inline constexpr const char kCBTessmoorSoundTrigger[] = "CPBTessmoorSoundTriggerSetCB";
inline constexpr const char kCBQualmburyFault[] = "CPBQualmburyFaultSetCB";
inline constexpr const char kCBQualmburyVanishRamp[] = "CPBQualmburyVanishRampSetCB";
inline constexpr const char kCBQualmburySoundTrigger[] = "CPBQualmburySoundTriggerSetCB";
inline constexpr const char kCBArkenfellWheel[] = "CPBArkenfellWheelSetCB";
inline constexpr const char kCBArkenfellTrap[] = "CPBArkenfellTrapSetCB";
inline constexpr const char kCBArkenfellBGWheel[] = "CPBArkenfellBGWheelSetCB";
inline constexpr const char kCBArkenfellSoundTrigger[] = "CPBArkenfellSoundTriggerSetCB";

// The Data East, Corvexa and Alvin G tables: Salvington (80).
inline constexpr const char kCBSalvingtonCrane[] = "CPBSalvingtonCraneSetCB";
inline constexpr const char kCBSalvingtonCaptiveBall[] = "CPBSalvingtonCaptiveBallSetCB";
inline constexpr const char kCBSalvingtonCaptiveBumper[] = "CPBSalvingtonCaptiveBumperSetCB";
inline constexpr const char kCBSalvingtonSoundTrigger[] = "CPBSalvingtonSoundTriggerSetCB";
// Cresswater (41).
inline constexpr const char kCBCresswaterRamp[] = "CPBCRSWQuennickRampSetCB";
inline constexpr const char kCBCresswaterSoundTrigger[] = "CPBCRSWSoundTriggerSetCB";
// The ramp's string above has Quennick between CRSW and Ramp, which its constant leaves out.
// Searching the strings for CPBCRSWRamp therefore finds these lights and not the ramp itself.
inline constexpr const char kCBCresswaterRampLights[] = "CPBCRSWRampLightsSetCB";
// Hollistrand (16).
inline constexpr const char kCBHollistrandHammer[] = "CPBHollistrandHammerSetCB";
inline constexpr const char kCBHollistrandDiverterA[] = "CPBHollistrandDiverterASetCB";
// Quillmere (62).
inline constexpr const char kCBQuillmereVellox[] = "CPBQuillmereVelloxSetCB";
inline constexpr const char kCBQuillmereTarget[] = "CPBQuillmereTargetSetCB";
inline constexpr const char kCBQuillmereCord[] = "CPBQuillmereCordSetCB";
inline constexpr const char kCBQuillmereSoundTrigger[] = "CPBQuillmereSoundTriggerSetCB";
// Gilmorrow (15).
inline constexpr const char kCBGilmorrowBike[] = "CPBGilmorrowBikeSetCB";
// A constant in this list registers nothing by itself. A toy gets its callbacks when a module
// registers a set under the string and the table definition names the same string, so a new key
// needs both besides its line here.
inline constexpr const char kCBGilmorrowTrap[] = "CPBGilmorrowTrapSetCB";
