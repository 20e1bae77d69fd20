// The DIP-switch options of the seven machines with a DIP-switch menu. Texts are stored in the
// Windows-1252 code page that the text renderer draws; a leading "*" marks the machine's factory
// setting and is part of the text. Texts that a machine's own card prints are the same in every
// language.

#include "menus/screens/DipOptionTables.h"

#include "engine/Str.h"
#include "table/CPBTable.h"

#include <iterator>

namespace dip_option_tables {

// Describes the DIP-switch options of seven machines as constant data and reads, shows and steps
// them on a running table. Each option has a name in five languages and a kind: a single switch, a
// pair of switches, or the ball count coded on switches 31 and 32. The kind decides how
// DipOption_ValueText picks one of up to four value texts and how DipOption_Step changes the
// switches. The current state is read from the table each time and never stored here, so a label
// has to be formatted again after a step.
constexpr MenuText5 Same(const char* text) {
    return MenuText5{{text, text, text, text, text}};
}

// ---- Values shared by several machines ----
constexpr MenuText5 kOnStar = {{"*On", "*Activ\xE9", "*Attivo", "*An", "*Activado"}};
// The five texts stand in the order English, French, Italian, German, Spanish, and each MenuText5
// below must keep it. The star is part of the text, so a starred and a plain value need separate
// constants.
constexpr MenuText5 kOn = {{"On", "Activ\xE9", "Attivo", "An", "Activado"}};
constexpr MenuText5 kOffStar = {{"*Off", "*D\xE9sactiv\xE9", "*Disattivo", "*Aus", "*Desactivado"}};
constexpr MenuText5 kOff = {{"Off", "D\xE9sactiv\xE9", "Disattivo", "Aus", "Desactivado"}};
// Same in all five languages; the fixed On and Off are used by table 46, while the other machines
// take the translated pair.
constexpr MenuText5 kOnStarFixed = Same("*On");
constexpr MenuText5 kOffFixed = Same("Off");
constexpr MenuText5 kYes = {{"Yes", "Oui", "S\xEC", "Ja", "S\xED"}};
constexpr MenuText5 kYesStar = {{"*Yes", "*Oui", "*S\xEC", "*Ja", "*S\xED"}};
// An on switch need not read as yes: on table 88, switch 23 shows "No" when on and "*Yes" when
// off.
constexpr MenuText5 kNo = {{"No", "Non", "No", "Nein", "No"}};
constexpr MenuText5 kNoStar = {{"*No", "*Non", "*No", "*Nein", "*No"}};
// The literal is split after \xFC because a hex escape takes in every hex digit that follows, and
// the c of "ckgesetzt" is one. The same split is needed wherever an accented letter is followed by
// a to f or a digit.
constexpr MenuText5 kReset = {{"Reset", "Remise \xE0 z\xE9ro", "Azzerato", "Zur\xFC" "ckgesetzt", "Se reinicia"}};
constexpr MenuText5 kResetStar = {{"*Reset", "*Remise \xE0 z\xE9ro", "*Azzerato", "*Zur\xFC" "ckgesetzt", "*Se reinicia"}};
constexpr MenuText5 kRetained = {{"Retained", "Conserv\xE9", "Mantenuto", "Behalten", "Se mantiene"}};
constexpr MenuText5 kRetainedStar = {{"*Retained", "*Conserv\xE9", "*Mantenuto", "*Behalten", "*Se mantiene"}};
constexpr MenuText5 kExtraBall = {{"Extra Ball", "Bille suppl\xE9mentaire", "Biglia extra", "Extraball", "Bola extra"}};
constexpr MenuText5 kExtraBallStar = {
    {"*Extra Ball", "*Bille suppl\xE9mentaire", "*Biglia extra", "*Extraball", "*Bola extra"}};
constexpr MenuText5 kReplay = {{"Replay", "Partie gratuite", "Partita gratuita", "Freispiel", "Partida gratis"}};
constexpr MenuText5 kReplayStar = {
    {"*Replay", "*Partie gratuite", "*Partita gratuita", "*Freispiel", "*Partida gratis"}};
constexpr MenuText5 kSpecial = {{"Special", "Sp\xE9" "cial", "Speciale", "Spezial", "Especial"}};
constexpr MenuText5 kNovelty = {{"Novelty", "Nouveaut\xE9", "Novit\xE0", "Neuheit", "Novedad"}};
constexpr MenuText5 kNormalStar = {{"*Normal", "*Normal", "*Normale", "*Normal", "*Normal"}};
// Tables 74 and 94 both show this for switch 28 when it is on, with the starred normal value for
// off.
constexpr MenuText5 kScore500k = {{"Score 500k in place of EB/Special", "500k au lieu de BS/Sp\xE9" "cial",
                                   "500k al posto di BE/Speciale", "500k statt EB/Spezial",
                                   "500k en lugar de BE/Especial"}};
// On table 46 this is the on text of switch 30 and the off text of switch 22. The star marks the
// factory value, whichever position of the switch that is.
constexpr MenuText5 kLeaveAfterDrainStar = {{"*Leave after Drain", "*Conserv\xE9 apr\xE8s perte",
                                             "*Mantenuto dopo la perdita", "*Bleibt nach Ballverlust",
                                             "*Se mantiene tras perder"}};
constexpr MenuText5 kOncePerBall = {{"1 per Ball", "1 par bille", "1 per biglia", "1 pro Kugel", "1 por bola"}};
constexpr MenuText5 kUnlimitedStar = {{"*Unlimited", "*Illimit\xE9", "*Illimitato", "*Unbegrenzt", "*Ilimitado"}};
// The factory count of three balls can be either position: switch on for tables 74 and 94 (switch
// 25), switch off for table 46 (switch 7) and table 106 (switch 16).
constexpr MenuText5 kThreeStar = Same("*3");
constexpr MenuText5 kTwo = Same("2");
constexpr MenuText5 kFour = Same("4");
constexpr MenuText5 kFive = Same("5");

// ---- Names shared by several machines ----
constexpr MenuText5 kBallsPerGame = {{"Balls Per Game", "Billes par partie", "Biglie per partita", "Kugeln pro Spiel",
                                      "Bolas por partida"}};
constexpr MenuText5 kMatchFeature = {{"Match Feature", "Fonction match", "Funzione match", "Match-Funktion",
                                      "Funci\xF3n de coincidencia"}};
constexpr MenuText5 kMatch = {{"Match", "Match", "Match", "Match", "Coincidencia"}};
constexpr MenuText5 kPlayfieldSpecial = {{"Playfield Special", "Sp\xE9" "cial du plateau", "Speciale del piano",
                                          "Spielfeld-Spezial", "Especial del tablero"}};
// One label for different kinds of option: tables 74 and 94 put it on the single switch 29, table
// 106 on the pair 14 and 15.
constexpr MenuText5 kGameMode = {{"Game Mode", "Mode de jeu", "Modalit\xE0 di gioco", "Spielmodus", "Modo de juego"}};

// Option builders.
constexpr DipOption Switch(MenuText5 name, int sw, MenuText5 on, MenuText5 off) {
    // Value slot 0 is the text for on and slot 1 the text for off, the reverse of the 0 and 1 that
    // Read returns. Slots 2 and 3 stay empty, and the last 0 means that no linked switch alters
    // the text.
    return DipOption{name, kDipSwitchOption, uint8_t(sw), 0, {on, off, {}, {}}, {0, 0, 0, 0}, 0};
}
// The texts and the next states in the order (off, off), (off, on), (on, off), (on, on) of (first,
// second).
struct PairTexts {
    // The index is first * 2 + second, as PairState computes it. A text in the wrong place would
    // show a value that the switches do not have.
    MenuText5 text[4];
};
// The next array holds, for each state, the state that a step leads to, in the same coding. The
// order in which the player sees the values is thus independent of the switch coding, and two
// states may lead to the same one.
constexpr DipOption Pair(MenuText5 name, int first, int second, PairTexts texts, const uint8_t (&next)[4]) {
    return DipOption{name,
                     kDipPairOption,
                     uint8_t(first),
                     uint8_t(second),
                     {texts.text[0], texts.text[1], texts.text[2], texts.text[3]},
                     {next[0], next[1], next[2], next[3]},
                     0};
}
constexpr DipOption Balls() {
    // The texts run from 2 to 5 balls, so the slot is the count minus 2. DipOption_ValueText and
    // DipOption_Step use switches 31 and 32 directly for this kind, so the numbers given here do
    // not steer them.
    return DipOption{kBallsPerGame, kDipBallsOption, 31, 32, {kTwo, kThreeStar, kFour, kFive}, {0, 0, 0, 0}, 0};
}

// ---------------------------------------------------------------------------------------------
// Table 46
// ---------------------------------------------------------------------------------------------
constexpr MenuText5 kNone46 = Same("None");
constexpr MenuText5 k100K46 = Same("100K");
// With switches 31 and 32 both off the award is none, with only 32 on it is the extra ball, with
// only 31 on 100K, and with both on the replay. The factory value is therefore state 1.
constexpr PairTexts kSpecialAward46 = {{kNone46, kExtraBallStar, k100K46, kReplay}};
// Shown in slot 2 of the add-a-ball memory option, when its own switch 5 and the linked switch 8
// are both on.
constexpr MenuText5 kFivePlusStar = Same("*5");
constexpr MenuText5 kOneOnly = Same("1 Only");

// The first option steps through its states in plain order, 0, 1, 2, 3 and back to 0. The last one
// depends on another option: with switch 5 on it shows "*3" while switch 8 is off and "*5" while
// it is on, and with switch 5 off it shows "1 Only" either way. A step of the option on switch 8
// can therefore change the label of the memory option too, and both need a new label.
constexpr DipOption kLumbreck[] = {
    Pair({{"Special Award", "Prix sp\xE9" "cial", "Premio speciale", "Spezialpreis", "Premio especial"}}, 31, 32,
         kSpecialAward46, {1, 2, 3, 0}),
    Switch({{"Multiplier", "Multiplicateur", "Moltiplicatore", "Multiplikator", "Multiplicador"}}, 30,
           kLeaveAfterDrainStar, kReset),
    Switch({{"Specials", "Sp\xE9" "ciaux", "Speciali", "Spezials", "Especiales"}}, 29,
           {{"*1 Per Game", "*1 par partie", "*1 per partita", "*1 pro Spiel", "*1 por partida"}},
           {{"1 Per Ball", "1 par bille", "1 per biglia", "1 pro Kugel", "1 por bola"}}),
    Switch({{"Right Spinner", "Spinner droit", "Spinner destro", "Rechter Spinner", "Spinner derecho"}}, 22, kReset,
           kLeaveAfterDrainStar),
    Switch(kMatchFeature, 21, kOnStarFixed, kOffFixed),
    Switch({{"Talking Feature", "Fonction parole", "Funzione parlata", "Sprachfunktion", "Funci\xF3n de voz"}}, 17,
           kOnStarFixed, kOffFixed),
    Switch({{"Background Sound", "Son de fond", "Suono di sottofondo", "Hintergrundton", "Sonido de fondo"}}, 14,
           kOnStarFixed, kOffFixed),
    Switch({{"Spot 1 or 2 F's in \"OFF\"", "Rep\xE8re 1 ou 2 F dans \"OFF\"", "Segna 1 o 2 F in \"OFF\"",
             "Markiert 1 oder 2 F in \"OFF\"", "Marca 1 o 2 F en \"OFF\""}},
           13, Same("*2 F's"), Same("1 F")),
    Switch({{"Maximum Add-A-Balls", "Add-A-Balls maximum", "Add-A-Ball massimi", "Maximale Add-A-Balls",
             "M\xE1ximo de Add-A-Balls"}},
           8, kFive, kThreeStar),
    Switch(kBallsPerGame, 7, kFive, kThreeStar),
    Switch({{"High Score Feature", "Fonction meilleur score", "Funzione punteggio record", "Highscore-Funktion",
             "Funci\xF3n de r\xE9" "cord"}},
           6, kReplay, kExtraBallStar),
    // The on text follows switch 8 (the maximum of add-a-balls).
    DipOption{{{"Add-A-Ball Memory", "M\xE9moire Add-A-Ball", "Memoria Add-A-Ball", "Add-A-Ball-Speicher",
                "Memoria Add-A-Ball"}},
              kDipSwitchOption,
              5,
              0,
              {kThreeStar, kOneOnly, kFivePlusStar, {}},
              {0, 0, 0, 0},
              8},
};

// ---------------------------------------------------------------------------------------------
// Table 67
// ---------------------------------------------------------------------------------------------
constexpr MenuText5 kNoAdv67 = {{"5k No Adv", "5k sans avance", "5k senza avanz.", "5k kein Fortschr.", "5k sin avance"}};
constexpr MenuText5 kOneAdv67 = {{"10k 1 Adv", "10k 1 avance", "10k 1 avanz.", "10k 1 Fortschr.", "10k 1 avance"}};
constexpr MenuText5 kTwoAdv67 = {{"*10k 2 Adv", "*10k 2 avances", "*10k 2 avanz.", "*10k 2 Fortschr.", "*10k 2 avances"}};
// States 0 and 1 share one text, because without switch 15 the value does not depend on switch 16.
// Only switch 15 tells the first two slots from the last two.
constexpr PairTexts kBonusAdv67 = {{kNoAdv67, kNoAdv67, kOneAdv67, kTwoAdv67}};
// By state: both off is 3 balls, only 32 on is 5, only 31 on is 4, both on is 2. The shared ball
// code has 4 and 5 the other way round, so this machine needs a pair option instead of Balls().
constexpr PairTexts kBalls67 = {{kThreeStar, kFive, kFour, kTwo}};

// The bonus option steps 0, 2, 3 and back to 0; state 1 lies outside that cycle, and a step from
// it joins the cycle at 0. The ball count uses {2, 3, 1, 0}: from state 0 (3 balls) to 2 (4
// balls), to 1 (5 balls), to 3 (2 balls) and back to 0, so the player sees the numbers rise and
// then wrap.
constexpr DipOption kKingsvarrow[] = {
    Switch({{"Drop Target 2X Lit", "Cibles tombantes 2X allum\xE9", "Bersagli 2X accesi", "Fallziele 2X an",
             "Dianas abatibles 2X encendido"}},
           6, kOnStar, kOff),
    Switch({{"Drop Target Advance", "Avance des cibles tombantes", "Avanzamento bersagli", "Fallziel-Fortschritt",
             "Avance de dianas abatibles"}},
           7, kOn, kOffStar),
    Switch({{"Drop Target Special Light", "Lampe sp\xE9" "ciale des cibles", "Luce speciale dei bersagli",
             "Fallziel-Speziallampe", "Luz especial de dianas"}},
           8, {{"Stay Lit", "Reste allum\xE9" "e", "Resta accesa", "Bleibt an", "Sigue encendida"}},
           {{"*Step to 25k", "*Passe \xE0 25k", "*Avanza a 25k", "*Schritt zu 25k", "*Avanza a 25k"}}),
    Switch({{"Outlane Lights", "Lampes des couloirs ext\xE9rieurs", "Luci delle corsie esterne",
             "Au\xDF" "enbahn-Lampen", "Luces de calles exteriores"}},
           14, {{"*Both Light", "*Les deux allum\xE9" "es", "*Entrambe accese", "*Beide an", "*Ambas encendidas"}},
           {{"1 Light/Alternate", "1 lampe/altern\xE9" "e", "1 luce/alternata", "1 Lampe/wechselnd", "1 luz/alterna"}}),
    Pair({{"Kingsvarrow Bonus Adv", "Avance bonus Kingsvarrow", "Avanz. bonus Kingsvarrow",
           "Kingsvarrow-Bonusfortschritt", "Avance de bonus Kingsvarrow"}},
         15, 16, kBonusAdv67, {2, 0, 3, 0}),
    Switch({{"Tube Special Light", "Lampe sp\xE9" "ciale du tube", "Luce speciale del tubo", "Speziallampe der R\xF6hre",
             "Luz especial del tubo"}},
           21, {{"*Alternates", "*Alterne", "*Alterna", "*Wechselt", "*Alterna"}},
           {{"Once", "Une fois", "Una volta", "Einmal", "Una vez"}}),
    Switch({{"Tube Bonus", "Bonus du tube", "Bonus del tubo", "R\xF6hrenbonus", "Bonus del tubo"}}, 22, kRetainedStar,
           kReset),
    Switch({{"Tube Advance", "Avance du tube", "Avanzamento del tubo", "R\xF6hrenfortschritt", "Avance del tubo"}}, 23,
           {{"*2 Advances", "*2 avances", "*2 avanzamenti", "*2 Fortschritte", "*2 avances"}},
           {{"1 Advance", "1 avance", "1 avanzamento", "1 Fortschritt", "1 avance"}}),
    Switch({{"Tube Maximum", "Maximum du tube", "Massimo del tubo", "R\xF6hrenmaximum", "M\xE1ximo del tubo"}}, 24,
           Same("*90k"), Same("50k")),
    Switch({{"Credits Displayed", "Cr\xE9" "dits affich\xE9s", "Crediti visualizzati", "Credits angezeigt",
             "Cr\xE9" "ditos mostrados"}},
           27, kOnStar, kOff),
    Switch(kMatchFeature, 28, kOnStar, kOff),
    Switch({{"Attract VO", "Voix d'attraction", "Voce di attrazione", "Attract-Stimme", "Voz de atracci\xF3n"}}, 29,
           kOnStar, kOff),
    Switch({{"Tube Captured Ball Lights", "Lampes de bille captur\xE9" "e", "Luci biglia catturata",
             "Lampen gefangene Kugel", "Luces de bola capturada"}},
           30, {{"*In Memory", "*En m\xE9moire", "*In memoria", "*Gespeichert", "*En memoria"}},
           {{"Not In Memory", "Pas en m\xE9moire", "Non in memoria", "Nicht gespeichert", "No en memoria"}}),
    // Switch 31 alone gives four balls here, unlike the ball-count code of the other machines.
    Pair(kBallsPerGame, 31, 32, kBalls67, {2, 3, 1, 0}),
};

// ---------------------------------------------------------------------------------------------
// Table 74
// ---------------------------------------------------------------------------------------------
constexpr DipOption kAshvenna[] = {
    Switch(kPlayfieldSpecial, 22, kOn, kOffStar),
    Switch(kBallsPerGame, 25, kThreeStar, kFive),
    Switch({{"Replay Limit", "Limite de parties gratuites", "Limite partite gratuite", "Freispiel-Limit",
             "L\xED" "mite de partidas gratis"}},
           27, Same("*1"), {{"No Limit", "Sans limite", "Nessun limite", "Kein Limit", "Sin l\xEDmite"}}),
    Switch(kNovelty, 28, kScore500k, kNormalStar),
    Switch(kGameMode, 29, kExtraBallStar, kReplay),
    Switch({{"Light Special Banks Completed", "Sp\xE9" "cial allum\xE9 apr\xE8s banques", "Speciale acceso dopo serie",
             "Spezial an nach Zielb\xE4nken", "Especial encendido tras bancos"}},
           31, {{"2 Times", "2 fois", "2 volte", "2 Mal", "2 veces"}},
           {{"*3 Times", "*3 fois", "*3 volte", "*3 Mal", "*3 veces"}}),
    Switch({{"Energy Level Ball to Ball", "Niveau d'\xE9nergie de bille en bille", "Livello energia tra biglie",
             "Energiestand von Kugel zu Kugel", "Nivel de energ\xED" "a entre bolas"}},
           32, kRetained, kResetStar),
};

// ---------------------------------------------------------------------------------------------
// Table 88
// ---------------------------------------------------------------------------------------------
constexpr DipOption kStrevenna[] = {
    Switch({{"Making C or D Lane", "Couloir C ou D fait", "Corsia C o D fatta", "C- oder D-Bahn gemacht",
             "Calle C o D hecha"}},
           7, {{"Both Lights Out", "Les deux lampes \xE9teintes", "Entrambe le luci spente", "Beide Lampen aus",
                "Ambas luces apagadas"}},
           {{"*Single Light Out", "*Une lampe \xE9teinte", "*Una luce spenta", "*Eine Lampe aus", "*Una luz apagada"}}),
    Switch({{"Completing ABCD ", "ABCD compl\xE9t\xE9 ", "ABCD completato ", "ABCD komplett ", "ABCD completado "}}, 8,
           {{"Drops 2 Targets", "Abaisse 2 cibles", "Abbatte 2 bersagli", "Senkt 2 Ziele", "Baja 2 dianas"}},
           {{"*Drops 1 Target", "*Abaisse 1 cible", "*Abbatte 1 bersaglio", "*Senkt 1 Ziel", "*Baja 1 diana"}}),
    Switch({{"Left Lane Special", "Sp\xE9" "cial couloir gauche", "Speciale corsia sinistra", "Spezial linke Bahn",
             "Especial calle izquierda"}},
           14, {{"*First Sequence", "*Premi\xE8re s\xE9quence", "*Prima sequenza", "*Erste Folge", "*Primera secuencia"}},
           {{"Next Sequence", "S\xE9quence suivante", "Sequenza successiva", "N\xE4" "chste Folge",
             "Siguiente secuencia"}}),
    Switch({{"Completing Vellis Special", "Sp\xE9" "cial Vellis compl\xE9t\xE9", "Speciale Vellis completato",
             "Vellis-Spezial komplett", "Especial Vellis completado"}},
           15, {{"2nd and 3rd Time", "2e et 3e fois", "2a e 3a volta", "2. und 3. Mal", "2a y 3a vez"}},
           {{"*3rd Time", "*3e fois", "*3a volta", "*3. Mal", "*3a vez"}}),
    Switch({{"Saucer Scores", "Points de la coupelle", "Punti della coppa", "Schalen-Punkte", "Puntos del platillo"}},
           16, {{"*Bonus with Multiplier", "*Bonus avec multiplicateur", "*Bonus con moltiplicatore",
                 "*Bonus mit Multiplikator", "*Bonus con multiplicador"}},
           {{"Rack and Bonus", "Rack et bonus", "Rack e bonus", "Rack und Bonus", "Rack y bonus"}}),
    Switch({{"TORVIK lite Remembered after Vellis", "Lampe TORVIK gard\xE9" "e apr\xE8s Vellis",
             "Luce TORVIK ricordata dopo Vellis", "TORVIK-Lampe bleibt nach Vellis", "Luz TORVIK recordada tras Vellis"}},
           21, kYes, kNoStar),
    Switch({{"Playfield TORVIK Advance Backbox", "TORVIK du plateau avance le fronton",
             "TORVIK del piano avanza la testata", "Spielfeld-TORVIK r\xFC" "ckt Backbox vor",
             "TORVIK del tablero avanza el cabezal"}},
           22, {{"*Always", "*Toujours", "*Sempre", "*Immer", "*Siempre"}},
           {{"When Specials Lit", "Si sp\xE9" "ciaux allum\xE9s", "Se speciali accesi", "Wenn Spezial an",
             "Con especiales encendidos"}}),
    Switch({{"TORVIK Reset Drop Targets", "TORVIK rel\xE8ve les cibles", "TORVIK azzera i bersagli",
             "TORVIK setzt Fallziele zur\xFC" "ck", "TORVIK reinicia las dianas"}},
           23, kNo, kYesStar),
    Switch({{"50K and Special Lites ", "Lampes 50K et sp\xE9" "cial ", "Luci 50K e speciale ", "50K- und Spezial-Lampen ",
             "Luces 50K y especial "}},
           6, {{"*Alternate", "*Altern\xE9", "*Alternato", "*Abwechselnd", "*Alterno"}},
           {{"One Special Per Ball", "Un sp\xE9" "cial par bille", "Uno speciale per biglia", "Ein Spezial pro Kugel",
             "Un especial por bola"}}),
    Switch({{"TORVIK 50K or Special", "TORVIK 50K ou sp\xE9" "cial", "TORVIK 50K o speciale", "TORVIK 50K oder Spezial",
             "TORVIK 50K o especial"}},
           24, kSpecial, Same("*50k")),
    Switch(kMatch, 28, kOn, kOffStar),
    Balls(),
};

// ---------------------------------------------------------------------------------------------
// Table 94
// ---------------------------------------------------------------------------------------------
constexpr DipOption kWynholm[] = {
    Switch({{"Attract Mode Sound", "Son du mode attraction", "Suono modalit\xE0 attrazione", "Attract-Modus-Ton",
             "Sonido del modo atracci\xF3n"}},
           7, kOn, kOffStar),
    Switch(kPlayfieldSpecial, 22, kExtraBallStar, kSpecial),
    Switch(kBallsPerGame, 25, kThreeStar, kFive),
    Switch(kMatch, 26, kOnStar, kOff),
    Switch(kNovelty, 28, kScore500k, kNormalStar),
    Switch(kGameMode, 29, kExtraBallStar, kReplay),
    Switch({{"Extra Ball/Special Timing", "Dur\xE9" "e bille suppl./sp\xE9" "cial", "Durata biglia extra/speciale",
             "Dauer Extraball/Spezial", "Duraci\xF3n bola extra/especial"}},
           31, {{"*Longer", "*Plus long", "*Pi\xF9 lungo", "*L\xE4nger", "*M\xE1s largo"}},
           {{"Shorter", "Plus court", "Pi\xF9 breve", "K\xFCrzer", "M\xE1s corto"}}),
    Switch({{"Bonus Ball Feature", "Fonction bille bonus", "Funzione biglia bonus", "Bonuskugel-Funktion",
             "Funci\xF3n bola bonus"}},
           32, kOnStar, kOff),
};

// ---------------------------------------------------------------------------------------------
// Table 106
// ---------------------------------------------------------------------------------------------
constexpr PairTexts kGameMode106 = {{kNovelty, kExtraBall, kExtraBall, kReplayStar}};

// The game mode shows "Extra Ball" for both states 1 and 2, and a step from either leads to 3.
// Starting at 0 the cycle is novelty, extra ball, replay and back to novelty; state 2 is not
// reached by stepping, yet it has a text and a way on in case the switches already stand that way.
constexpr DipOption kAbbotsreach[] = {
    Pair(kGameMode, 14, 15, kGameMode106, {1, 3, 3, 0}),
    Switch({{"Balls/Game", "Billes/partie", "Biglie/partita", "Kugeln/Spiel", "Bolas/partida"}}, 16, kFive,
           kThreeStar),
    Switch(kMatch, 21, kOnStar, kOff),
    Switch({{"Target Spot Abbotsreach", "Cible rep\xE8re Abbotsreach", "Bersaglio segna Abbotsreach",
             "Ziel markiert Abbotsreach", "Diana marca Abbotsreach"}},
           22, kOn, kOffStar),
    Switch({{"Saucer Bonus", "Bonus de la coupelle", "Bonus della coppa", "Schalenbonus", "Bonus del platillo"}}, 23,
           {{"3000 Points and 3 Bonus", "3000 points et 3 bonus", "3000 punti e 3 bonus", "3000 Punkte und 3 Bonus",
             "3000 puntos y 3 bonus"}},
           {{"*500 Points and 1 Bonus", "*500 points et 1 bonus", "*500 punti e 1 bonus", "*500 Punkte und 1 Bonus",
             "*500 puntos y 1 bonus"}}),
    Switch({{"Saucer Scanning", "Balayage de la coupelle", "Scansione della coppa", "Schalen-Abtastung",
             "Exploraci\xF3n del platillo"}},
           24, {{"Don't Scan", "Pas de balayage", "Non scansionare", "Nicht abtasten", "No explorar"}},
           {{"*Keep Scanning", "*Balayage continu", "*Continua scansione", "*Weiter abtasten", "*Seguir explorando"}}),
    Switch({{"Waterfall Lane", "Couloir cascade", "Corsia cascata", "Wasserfallbahn", "Calle cascada"}}, 29,
           {{"*5000 Lit At Start", "*5000 allum\xE9 au d\xE9part", "*5000 acceso all'inizio", "*5000 am Start an",
             "*5000 encendido al inicio"}},
           {{"5000 Not Lit At Start", "5000 \xE9teint au d\xE9part", "5000 spento all'inizio", "5000 am Start aus",
             "5000 apagado al inicio"}}),
    Switch({{"In Line Target", "Cibles en ligne", "Bersagli in linea", "Ziele in Reihe", "Dianas en l\xEDnea"}}, 30,
           {{"3000 Points and 2 Bonus", "3000 points et 2 bonus", "3000 punti e 2 bonus", "3000 Punkte und 2 Bonus",
             "3000 puntos y 2 bonus"}},
           {{"1000 Points and 1 Bonus", "1000 points et 1 bonus", "1000 punti e 1 bonus", "1000 Punkte und 1 Bonus",
             "1000 puntos y 1 bonus"}}),
    Switch({{"Waterfall Drop Target Special", "Sp\xE9" "cial cibles cascade", "Speciale bersagli cascata",
             "Wasserfall-Fallziel-Spezial", "Especial dianas cascada"}},
           31, {{"*Once", "*Une fois", "*Una volta", "*Einmal", "*Una vez"}},
           {{"Unlimted", "Illimit\xE9", "Illimitato", "Unbegrenzt", "Ilimitado"}}),
};

// ---------------------------------------------------------------------------------------------
// Table 108
// ---------------------------------------------------------------------------------------------
constexpr MenuText5 kLitHeld = {{"Lit are Held ", "Allum\xE9" "es gard\xE9" "es ", "Accese mantenute ",
                                 "Leuchtende bleiben ", "Encendidas se mantienen "}};
// Used with kLitHeld for two separate switches of table 108, 23 and 24, so a change to the wording
// shows in both options.
constexpr MenuText5 kLitResetStar = {{"*Lit are Reset", "*Allum\xE9" "es remises \xE0 z\xE9ro", "*Accese azzerate",
                                      "*Leuchtende zur\xFC" "ckgesetzt", "*Encendidas se reinician"}};

// The last option takes switches 31 and 32 for the ball count, so no other option of this machine
// may use them. The single switches here stop at 30.
constexpr DipOption kVorlisse[] = {
    Switch({{"End of Game", "Fin de partie", "Fine partita", "Spielende", "Fin de partida"}}, 6,
           {{"Locks Held", "Verrous gard\xE9s", "Blocchi mantenuti", "Sperren gehalten", "Bloqueos retenidos"}},
           {{"*Locks Released", "*Verrous lib\xE9r\xE9s", "*Blocchi rilasciati", "*Sperren gel\xF6st",
             "*Bloqueos liberados"}}),
    Switch({{"Bonus Special", "Sp\xE9" "cial bonus", "Speciale bonus", "Bonus-Spezial", "Especial de bonus"}}, 7,
           {{"*Lit on Blue or Green 55", "*Allum\xE9 sur bleu ou vert 55", "*Accesa su blu o verde 55",
             "*An bei Blau oder Gr\xFCn 55", "*Encendido con azul o verde 55"}},
           {{"Lit on Blue and Green 55", "Allum\xE9 sur bleu et vert 55", "Accesa su blu e verde 55",
             "An bei Blau und Gr\xFCn 55", "Encendido con azul y verde 55"}}),
    Switch({{"Extra Ball Time", "Temps bille suppl.", "Tempo biglia extra", "Extraball-Zeit", "Tiempo de bola extra"}}, 8,
           {{"*10 sec ", "*10 s ", "*10 sec ", "*10 Sek. ", "*10 seg "}}, {{"6 sec", "6 s", "6 sec", "6 Sek.", "6 seg"}}),
    Switch({{"ABC Special", "Sp\xE9" "cial ABC", "Speciale ABC", "ABC-Spezial", "Especial ABC"}}, 16, kUnlimitedStar,
           kOncePerBall),
    Switch({{"Inline Drop Targets", "Cibles tombantes en ligne", "Bersagli in linea", "Fallziele in Reihe",
             "Dianas abatibles en l\xEDnea"}},
           22, {{"Dropped are Held", "Abaiss\xE9" "es gard\xE9" "es", "Abbattuti mantenuti", "Gesenkte bleiben",
                 "Bajadas se mantienen"}},
           {{"*Dropped are Reset", "*Abaiss\xE9" "es relev\xE9" "es", "*Abbattuti azzerati", "*Gesenkte zur\xFC" "ckgesetzt",
             "*Bajadas se reinician"}}),
    Switch({{"1-10 Bonus Recall", "Rappel bonus 1-10", "Richiamo bonus 1-10", "1-10 Bonus-Erinnerung",
             "Recuerdo de bonus 1-10"}},
           23, kLitHeld, kLitResetStar),
    Switch({{"ABC Recall", "Rappel ABC", "Richiamo ABC", "ABC-Erinnerung", "Recuerdo ABC"}}, 24, kLitHeld,
           kLitResetStar),
    Switch(kMatch, 27, kOnStar, kOff),
    Switch({{"Credits Display", "Affichage des cr\xE9" "dits", "Visualizzazione crediti", "Credit-Anzeige",
             "Pantalla de cr\xE9" "ditos"}},
           28, kOn, kOffStar),
    Switch({{"Replays per game", "Parties gratuites par partie", "Partite gratuite per partita", "Freispiele pro Spiel",
             "Partidas gratis por partida"}},
           29, kUnlimitedStar, kOncePerBall),
    Switch({{"Attract Mode", "Mode attraction", "Modalit\xE0 attrazione", "Attract-Modus", "Modo atracci\xF3n"}}, 30,
           kOnStar, kOff),
    Balls(),
};

// The option counts come from the arrays themselves, so an option can be added without changing a
// number here. The same switch number has a different meaning on each machine: 31 is part of the
// special award on table 46, part of the ball count on table 88 and the waterfall special on table
// 106. A table's options must therefore be applied to that table only.
constexpr DipOptionTable kTables[] = {
    {46, kLumbreck, int32_t(std::size(kLumbreck))},       {67, kKingsvarrow, int32_t(std::size(kKingsvarrow))},
    {74, kAshvenna, int32_t(std::size(kAshvenna))},       {88, kStrevenna, int32_t(std::size(kStrevenna))},
    {94, kWynholm, int32_t(std::size(kWynholm))},         {106, kAbbotsreach, int32_t(std::size(kAbbotsreach))},
    {108, kVorlisse, int32_t(std::size(kVorlisse))},
};

// Brings any nonzero answer down to exactly 1, because PairState does arithmetic with it. A
// missing table or a switch number of 0 or less counts as off.
int Read(CPBTable* table, int sw) {
    return table && sw > 0 && table->GetDipSwitch(sw) != 0 ? 1 : 0;
}

// Gives 0 to 3, with the first switch as the high bit: first on and second off is 2. The result
// indexes both the texts and the next states.
int PairState(CPBTable* table, const DipOption& option) {
    return Read(table, option.first) * 2 + Read(table, option.second);
}

} // namespace dip_option_tables

// Answers null for a table that has no entry, so the caller must check. The result points to
// constant data that lasts for the whole run and is not freed.
const DipOptionTable* DipOptionTable_Find(int tableId) {
    for (const DipOptionTable& t : dip_option_tables::kTables)
        if (t.tableId == tableId) return &t;
    return nullptr;
}

// Gives a count from 2 to 5 for any input: both off is 3, only 32 on is 4, only 31 on is 5, both
// on is 2. DipOption_ValueText relies on that range when it subtracts 2 to get a slot.
int DecodeDipBallsPerGame(int switch31, int switch32) {
    if (!switch31) return switch32 ? 4 : 3;
    return switch32 ? 2 : 5;
}

// The inverse of DecodeDipBallsPerGame; the two must change together, or a step would write
// switches that read back as another count.
void EncodeDipBallsPerGame(int value, int* switch31, int* switch32) {
    switch (value) {
    case 2:
        *switch31 = 1;
        *switch32 = 1;
        break;
    case 3:
        *switch31 = 0;
        *switch32 = 0;
        break;
    case 4:
        *switch31 = 0;
        *switch32 = 1;
        break;
    case 5:
        *switch31 = 1;
        *switch32 = 0;
        break;
    // A count outside 2 to 5 leaves both outputs as they were, so the caller has to give them a
    // value beforehand.
    default:
        break;
    }
}

// Turns the present switch state into a slot of the option's values and returns that text in the
// menu language. For a single switch on means slot 0, for a pair the slot is the state, and for
// the ball count it is the count minus 2.
const char* DipOption_ValueText(CPBTable* table, const DipOption& option) {
    using namespace dip_option_tables;
    if (!table) return "";
    int slot = 0;
    switch (option.kind) {
    case kDipSwitchOption:
        // An off switch shows slot 1 whatever the linked switch says; the link only chooses
        // between slots 0 and 2 while the switch is on.
        if (!Read(table, option.first))
            slot = 1;
        else
            slot = option.linkedSwitch && Read(table, option.linkedSwitch) ? 2 : 0;
        break;
    case kDipPairOption:
        slot = PairState(table, option);
        break;
    case kDipBallsOption:
        // With switch 31 off and 32 on the count is 4, so slot 2 with the text "4" is taken.
        slot = DecodeDipBallsPerGame(Read(table, 31), Read(table, 32)) - 2;
        break;
    }
    return MenuText(option.values[slot]);
}

// Moves the option to its next value and writes the switches to the table at once. Answers 1 when
// switches were set and 0 without a table or for an unknown kind.
int DipOption_Step(CPBTable* table, const DipOption& option) {
    using namespace dip_option_tables;
    if (!table) return 0;
    switch (option.kind) {
    case kDipSwitchOption:
        table->SetDipSwitch(option.first, Read(table, option.first) ? 0 : 1);
        return 1;
    case kDipPairOption: {
        // The whole state is read before either switch is written; reading the second one after
        // the first write would mix old and new.
        const int next = option.next[PairState(table, option)];
        // Splits the state back into its switches: 2 becomes first on and second off, 3 sets both.
        // For the ball count of table 67, a step from state 0 gives state 2, so switch 31 goes on,
        // 32 stays off and the text changes from "*3" to "4".
        table->SetDipSwitch(option.first, next >> 1);
        table->SetDipSwitch(option.second, next & 1);
        return 1;
    }
    case kDipBallsOption: {
        int value = DecodeDipBallsPerGame(Read(table, 31), Read(table, 32)) + 1;
        // After 5 comes 2. The count therefore stays within the range that EncodeDipBallsPerGame
        // accepts, and both outputs below are set on each step.
        if (value > 5) value = 2;
        int s31 = 0, s32 = 0;
        EncodeDipBallsPerGame(value, &s31, &s32);
        // From 3 balls (both off) the new count is 4, written as 31 off and 32 on. The next step
        // to 5 turns 31 on and 32 off, so a single step can change both switches.
        table->SetDipSwitch(31, s31);
        table->SetDipSwitch(32, s32);
        return 1;
    }
    }
    return 0;
}

// Joins name and value, for example "Match: *On" for table 94 with switch 26 on; the star is kept
// as part of the value. Without a table the value is empty and only the name with its colon and
// space remains.
void DipOption_FormatLabel(CPBTable* table, const DipOption& option, char* out, int outSize) {
    StrPrintf(out, outSize, "%s: %s", MenuText(option.name), DipOption_ValueText(table, option));
}
