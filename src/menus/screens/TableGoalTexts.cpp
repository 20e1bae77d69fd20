// The goal texts: what each of a table's ten goals asks of the player, in the five interface
// languages, as the goals screens and the goal notification in play show them. A table with texts
// of its own says what its goal checks detect; the others share one set.

#include "menus/screens/InstructionScreens.h"
#include "menus/screens/MenuText.h"

#include "engine/Str.h"

namespace table_goal_texts {

// The goals every table without texts of its own shares.
const MenuText5 kSharedTexts[10] = {
    {{"Lock a ball", "Verrouiller une bille", "Blocca una biglia", "Eine Kugel sperren", "Bloquea una bola"}},
    {{"Light the extra ball", "Allumer la bille suppl\xE9mentaire", "Accendi la biglia extra",
      "Den Extraball anmachen", "Enciende la bola extra"}},
    {{"Complete a bank of targets", "Compl\xE9ter une rang\xE9" "e de cibles", "Completa una fila di bersagli",
      "Eine Zielbank abr\xE4umen", "Completa un banco de dianas"}},
    {{"Start multiball", "Lancer le multibille", "Avvia il multiball", "Multiball starten", "Inicia el multibola"}},
    {{"Beat the fourth high score", "Battre le quatri\xE8me record", "Batti il quarto record",
      "Den vierten Highscore schlagen", "Supera el cuarto r\xE9" "cord"}},
    {{"Score a replay", "Gagner une partie gratuite", "Vinci una partita gratuita", "Ein Freispiel erzielen",
      "Consigue una partida gratis"}},
    {{"Collect an extra ball", "Obtenir une bille suppl\xE9mentaire", "Ottieni una biglia extra",
      "Einen Extraball holen", "Consigue una bola extra"}},
    {{"Complete every mode", "Terminer tous les modes", "Completa tutte le modalit\xE0", "Alle Modi abschlie\xDF" "en",
      "Completa todos los modos"}},
    {{"Start the wizard mode", "Lancer le mode ultime", "Avvia la modalit\xE0 finale", "Den Meistermodus starten",
      "Inicia el modo final"}},
    {{"Beat the grand champion", "Battre le grand champion", "Batti il gran campione", "Den Gro\xDF" "meister schlagen",
      "Supera al gran campe\xF3n"}},
};

// Table 95: collect lanes at the top, side targets lit by them, patterns of drop tiles.
const MenuText5 kPenhallow[10] = {
    {{"Collect the third top lane", "Valider le 3e couloir du haut", "Prendi la terza corsia in alto",
      "Die dritte obere Bahn holen", "Recoge el tercer carril alto"}},
    {{"Hit a lit lower side target", "Toucher une cible basse allum\xE9" "e", "Centra un bersaglio basso acceso",
      "Ein helles unteres Ziel treffen", "Golpea una diana baja encendida"}},
    {{"Complete the first pattern", "Terminer le premier motif", "Completa il primo schema",
      "Das erste Muster abr\xE4umen", "Completa el primer patr\xF3n"}},
    {{"Score 20,000 on one ball", "Marquer 20 000 en une bille", "Fai 20.000 con una biglia",
      "20.000 mit einer Kugel erzielen", "Consigue 20.000 con una bola"}},
    {{"Score 80,000", "Marquer 80 000", "Fai 80.000 punti", "80.000 Punkte erzielen", "Consigue 80.000 puntos"}},
    {{"Collect all four top lanes", "Valider les 4 couloirs du haut", "Prendi le quattro corsie in alto",
      "Alle vier oberen Bahnen holen", "Recoge los cuatro carriles altos"}},
    {{"Hit a lit upper side target", "Toucher une cible haute allum\xE9" "e", "Centra un bersaglio alto acceso",
      "Ein helles oberes Ziel treffen", "Golpea una diana alta encendida"}},
    {{"Complete the last pattern", "Terminer le dernier motif", "Completa l'ultimo schema",
      "Das letzte Muster abr\xE4umen", "Completa el \xFAltimo patr\xF3n"}},
    {{"Score 70,000 on one ball", "Marquer 70 000 en une bille", "Fai 70.000 con una biglia",
      "70.000 mit einer Kugel erzielen", "Consigue 70.000 con una bola"}},
    {{"Score 199,990", "Marquer 199 990", "Fai 199.990 punti", "199.990 Punkte erzielen", "Consigue 199.990 puntos"}},
};

// Table 96: top lanes, corner targets, return lanes and the kick-out hole.
const MenuText5 kEstrovel[10] = {
    {{"Collect the left top lane", "Valider le couloir haut gauche", "Prendi la corsia alta sinistra",
      "Die linke obere Bahn holen", "Recoge el carril alto izquierdo"}},
    {{"Hit a lit corner target", "Toucher une cible de coin allum\xE9" "e", "Colpisci un angolo acceso",
      "Ein leuchtendes Eckziel treffen", "Acierta una esquina encendida"}},
    {{"Light the return lane doubler", "Allumer le doubleur au retour", "Accendi il raddoppio al ritorno",
      "Verdoppler am R\xFC" "cklauf anmachen", "Enciende el doblador del retorno"}},
    {{"Score 25,000 on one ball", "Marquer 25 000 en une bille", "Fai 25.000 con una biglia",
      "25.000 mit einer Kugel erzielen", "Consigue 25.000 con una bola"}},
    {{"Score 100,000", "Marquer 100 000", "Fai 100.000 punti", "100.000 Punkte erzielen", "Consigue 100.000 puntos"}},
    {{"Collect all four top lanes", "Valider les 4 couloirs du haut", "Prendi le quattro corsie in alto",
      "Alle vier oberen Bahnen holen", "Recoge los cuatro carriles altos"}},
    {{"Score 5,000 at the kick-out hole", "Marquer 5 000 au trou", "Fai 5.000 nella buca",
      "5.000 im Auswurfloch erzielen", "Consigue 5.000 en el agujero"}},
    {{"Kick-out hole with special lit", "Trou avec le sp\xE9" "cial allum\xE9", "Buca con lo speciale acceso",
      "Auswurfloch bei hellem Spezial", "Agujero con el especial encendido"}},
    {{"Score 80,000 on one ball", "Marquer 80 000 en une bille", "Fai 80.000 con una biglia",
      "80.000 mit einer Kugel erzielen", "Consigue 80.000 con una bola"}},
    {{"Score 199,990", "Marquer 199 990", "Fai 199.990 punti", "199.990 Punkte erzielen", "Consigue 199.990 puntos"}},
};

// Table 61: what its machine's display shows after the goal's switch, or a sound the machine
// plays (the goals name the sound's number: the machine's program gives them no other name).
const MenuText5 kBelvardine[10] = {
    {{"Win the door prize", "Gagner le prix de la porte", "Vinci il premio della porta", "Den T\xFCrpreis gewinnen",
      "Gana el premio de la puerta"}},
    {{"Win 250,000 at request time", "Gagner 250 000 sur demande", "Vinci 250.000 a richiesta",
      "250.000 auf Wunsch gewinnen", "Gana 250.000 a petici\xF3n"}},
    {{"Set off sound 294", "D\xE9" "clencher le son 294", "Fai suonare il suono 294", "Klang 294 ausl\xF6sen",
      "Activa el sonido 294"}},
    {{"Set off sound 49", "D\xE9" "clencher le son 49", "Fai suonare il suono 49", "Klang 49 ausl\xF6sen",
      "Activa el sonido 49"}},
    {{"Score the end zone bonus", "Marquer le bonus d'en-but", "Fai il bonus di meta", "Den Endzonenbonus holen",
      "Consigue el bonus de zona final"}},
    {{"Set off sound 191", "D\xE9" "clencher le son 191", "Fai suonare il suono 191", "Klang 191 ausl\xF6sen",
      "Activa el sonido 191"}},
    {{"Show the title in large letters", "Afficher le titre en grand", "Mostra il titolo in grande",
      "Den Titel gro\xDF zeigen", "Muestra el t\xEDtulo en grande"}},
    {{"Set off sound 311", "D\xE9" "clencher le son 311", "Fai suonare il suono 311", "Klang 311 ausl\xF6sen",
      "Activa el sonido 311"}},
    {{"Win the extra ball", "Gagner la bille suppl\xE9mentaire", "Vinci la biglia extra", "Den Extraball gewinnen",
      "Gana la bola extra"}},
    {{"Set off sound 201, then 293", "D\xE9" "clencher le son 201 puis 293", "Fai suonare il 201 poi il 293",
      "Klang 201, dann 293 ausl\xF6sen", "Activa el sonido 201 y luego 293"}},
};

// Links a table to its own set of goal texts. A table that has no entry of this kind gets the
// shared set, so a new table needs nothing here until its goals ask for something different.
struct OwnTexts {
    // Compared directly with the id passed to TableGoals_Text. Each id should stand in the list
    // once, because the search stops at the first match and a second entry would never be reached.
    int tableId;
    // Points to the first of ten entries, one per goal, in the order of the goal numbers 0 to 9.
    // The pointer carries no length, so a shorter array would be read past its end. Some literals
    // in these arrays are split after a hex escape because C++ takes every hex digit that follows
    // into the escape: "\xE9" "e" is two characters, while the same text in one piece would be a
    // single escape too large for a char.
    const MenuText5* texts;
};
// The goal notification's title, with the goal's number.
const MenuText5 kTitle = {{"Goal %d Complete", "Objectif %d atteint", "Obiettivo %d completato", "Ziel %d erreicht",
                           "Objetivo %d completado"}};

// The order of the entries does not matter, as the list is searched from front to back. An id
// listed here must also pass the range check in TableGoals_Text, which turns away 118 and above
// before the search begins. The arrays have static storage, so their addresses can be used in a
// constexpr list although their contents are only const.
constexpr OwnTexts kOwn[] = {{95, kPenhallow}, {96, kEstrovel}, {61, kBelvardine}};

} // namespace table_goal_texts

// The result is a string literal in the current interface language, so callers neither free it nor
// need to copy it, but they have to ask again after a change of language.
// TableGoals_ShowGoalInstruction recognises the chosen goal by comparing such texts. The ten texts
// of a set must therefore differ from each other in every language; of two equal ones, the lower
// goal number would always be taken.
const char* TableGoals_Text(int tableId, int goal) {
    using namespace table_goal_texts;
    // Goals count from 0, so 9 is the last valid one and 10 already gives the empty string. The
    // check comes before any indexing, and the answer is never null, so it can go straight to
    // SetText or a string comparison.
    if (tableId < 0 || tableId >= 118 || goal < 0 || goal >= 10) return "";
    // In English, table 95 with goal 3 finds its own entry and gives "Score 20,000 on one ball".
    // Table 40 matches nothing here and goal 3 falls through to the shared "Start multiball".
    for (const OwnTexts& own : kOwn)
        if (own.tableId == tableId) return MenuText(own.texts[goal]);
    return MenuText(kSharedTexts[goal]);
}

// Prints the number as it is given: 3 makes "Goal 3 Complete" in English. Goal numbers elsewhere
// in this code count from 0, so a caller that wants the first goal shown as 1 has to add the 1
// itself.
const char* TableGoals_Title(int number) {
    // One buffer serves all calls, so the next call overwrites the title an earlier one returned;
    // use or copy it first, and do not call this from two threads at once. The longest title, the
    // Italian one, has 21 characters besides the number, and an int adds at most 11, so 64 leaves
    // ample room.
    static char title[64];
    // The translated title is itself the format string. Each language must therefore keep exactly
    // one %d and no other conversion, since a single int is passed.
    StrPrintf(title, sizeof title, MenuText(table_goal_texts::kTitle), number);
    return title;
}
