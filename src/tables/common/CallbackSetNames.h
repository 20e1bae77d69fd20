#pragma once

// The names under which the table modules register their toys' callback sets ("CPB", the table's
// short form, the toy's name, "SetCB"); the toys of a table definition name them.

// Brisvane.
inline constexpr const char kCBBrisvaneDancer[] = "CPBBrisvaneDancerSetCB";
inline constexpr const char kCBBrisvaneDancerLeg[] = "CPBBrisvaneDancerLegSetCB";
inline constexpr const char kCBBrisvaneBell[] = "CPBBrisvaneBellSetCB";
inline constexpr const char kCBBrisvaneCannon[] = "CPBBrisvaneCannonSetCB";
inline constexpr const char kCBBrisvaneDiverter[] = "CPBBrisvaneDiverterSetCB";
inline constexpr const char kCBBrisvaneLowerDrain[] = "CPBBrisvaneLowerDrainSetCB";
inline constexpr const char kCBBrisvaneFireButton[] = "CPBBrisvaneFireButtonSetCB";
inline constexpr const char kCBBrisvaneHorns[] = "CPBBrisvaneHornsSetCB";

// Ormsdale.
inline constexpr const char kCBOrmsdaleKestrinSlider[] = "CPBOrmsdaleKestrinSliderSetCB";
inline constexpr const char kCBOrmsdaleRamSlider[] = "CPBOrmsdaleRamSliderSetCB";

// Cadwellin.
inline constexpr const char kCBCadwellinMoviePlane[] = "CPBCDWLMoviePlaneSetCB";
inline constexpr const char kCBCadwellinCaptiveBall[] = "CPBCDWCaptiveBallSetCB";
inline constexpr const char kCBCadwellinCaptiveBumper[] = "CPBCDWCaptiveBumperSetCB";
inline constexpr const char kCBCadwellinCaptiveMultiBall[] = "CPBCDWCaptiveMultiBallSetCB";
inline constexpr const char kCBCadwellinCaptiveMultiBumper[] = "CPBCDWCaptiveMultiBumperSetCB";
inline constexpr const char kCBCadwellinVennet[] = "CPBCDWVennetSetCB";
inline constexpr const char kCBCadwellinVennetArm[] = "CPBCDWVennetArmSetCB";
inline constexpr const char kCBCadwellinTobrick[] = "CPBCDWTobrickSetCB";

// The score-reel tables.
inline constexpr const char kCBEstrovelScoreWheel[] = "CPBEstrovelScoreWheelSetCB";
inline constexpr const char kCBEstrovelThermometer[] = "CPBEstrovelThermometerSetCB";
inline constexpr const char kCBPellaquinScoreWheel[] = "CPBPellaquinScoreWheelSetCB";
inline constexpr const char kCBAbermossCaptiveBall[] = "CPBAbermossCaptiveBallSetCB";
inline constexpr const char kCBAbermossCaptiveBumper[] = "CPBAbermossCaptiveBumperSetCB";
inline constexpr const char kCBAbermossScoreWheel[] = "CPBAbermossScoreWheelSetCB";
inline constexpr const char kCBAbermossSoundTrigger[] = "CPBAbermossSoundTriggerSetCB";
inline constexpr const char kCBPenhallowScoreWheel[] = "CPBPenhallowScoreWheelSetCB";
inline constexpr const char kCBFerrowickScoreWheel[] = "CPBFerrowickScoreWheelSetCB";
inline constexpr const char kCBGaldrunScoreWheel[] = "CPBGaldrunScoreWheelSetCB";
inline constexpr const char kCBFallowmereScoreWheel[] = "CPBFallowmereScoreWheelSetCB";
inline constexpr const char kCBGrantholmeScoreWheel[] = "CPBGrantholmeScoreWheelSetCB";

// Galdrun's monkey.
inline constexpr const char kCBGaldrunMonkey[] = "CPBGaldrunMonkeySetCB";

// Westeray.
inline constexpr const char kCBWesterayCaptiveBall[] = "CPBWesterayCaptiveBallSetCB";
inline constexpr const char kCBWesterayCaptiveBumper[] = "CPBWesterayCaptiveBumperSetCB";
inline constexpr const char kCBWesterayCarPlatform[] = "CPBWesterayCarPlatformSetCB";
inline constexpr const char kCBWesterayFireButton[] = "CPBWesterayFireButtonSetCB";
inline constexpr const char kCBWesterayCarMechanical[] = "CPBWesterayCarMechanicalSetCB";
inline constexpr const char kCBWesterayDiverter[] = "CPBWesterayDiverterSetCB";

// Orrisford.
inline constexpr const char kCBOrrisfordShip[] = "CPBOrrisfordShipSetCB";
inline constexpr const char kCBOrrisfordKicker[] = "CPBOrrisfordKickerSetCB";
inline constexpr const char kCBOrrisfordScoop[] = "CPBOrrisfordScoopSetCB";
inline constexpr const char kCBOrrisfordFireButton[] = "CPBOrrisfordFireButtonSetCB";
inline constexpr const char kCBOrrisfordShipLamps[] = "CPBOrrisfordShipLampsSetCB";
inline constexpr const char kCBOrrisfordLaserShow[] = "CPBOrrisfordLaserShowSetCB";
inline constexpr const char kCBOrrisfordTrenchCol[] = "CPBOrrisfordTrenchColSetCB";

// The WPC tables Larkspindle, Threnby, Velmour, Marrowdeep and Gravenholt.
inline constexpr const char kCBLarkspindleMagnet[] = "CPBLarkspindleMagnetSetCB";
inline constexpr const char kCBLarkspindlePlungerLever[] = "CPBLarkspindlePlungerLeverSetCB";
inline constexpr const char kCBLarkspindleVanishRamp[] = "CPBLarkspindleVanishRampSetCB";
inline constexpr const char kCBLarkspindleVanishTrigger[] = "CPBLarkspindleVanishTriggerSetCB";
inline constexpr const char kCBLarkspindleToggleRamp[] = "CPBLarkspindleToggleRampSetCB";
inline constexpr const char kCBLarkspindleSoundTrigger[] = "CPBLarkspindleSoundTriggerSetCB";
inline constexpr const char kCBLarkspindleLoopTrigger[] = "CPBLarkspindleLoopTriggerSetCB";
inline constexpr const char kCBThrenbyCannonDoor[] = "CPBThrenbyCannonDoorSetCB";
inline constexpr const char kCBThrenbyCannon[] = "CPBThrenbyCannonSetCB";
inline constexpr const char kCBThrenbyTrenchCol[] = "CPBThrenbyTrenchColSetCB";
inline constexpr const char kCBThrenbyVanishRamp[] = "CPBThrenbyVanishRampSetCB";
inline constexpr const char kCBVelmourBookShelf[] = "CPBVLMBookShelfSetCB";
inline constexpr const char kCBVelmourSkitter[] = "CPBVLMSkitterSetCB";
inline constexpr const char kCBVelmourSoundTrigger[] = "CPBVLMSoundTriggerSetCB";
inline constexpr const char kCBMarrowdeepWheel[] = "CPBMarrowdeepWheelSetCB";
inline constexpr const char kCBMarrowdeepBGWheel[] = "CPBMarrowdeepBGWheelSetCB";
inline constexpr const char kCBMarrowdeepSoundTrigger[] = "CPBMarrowdeepSoundTriggerSetCB";
inline constexpr const char kCBGravenholtSkyrnell[] = "CPBGRVSkyrnellSetCB";
inline constexpr const char kCBGravenholtFlapTarget[] = "CPBGRVFlapTargetSetCB";
inline constexpr const char kCBGravenholtTrapDoor[] = "CPBGRVTrapDoorSetCB";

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
inline constexpr const char kCBFoxendaleGateFront[] = "CPBFoxendaleGateFrontSetCB";
inline constexpr const char kCBFoxendaleDiverterGate[] = "CPBFoxendaleDiverterGateSetCB";
