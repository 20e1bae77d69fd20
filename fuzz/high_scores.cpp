// High-score files: the default high scores and challenge values (resource 1601,
// "Dev\HighScores.csv") read into the saved records, the default entries of single tables
// looked up as the score display and the operator menus do, the best scores refreshed and the
// hall-of-fame values worked out.
// Input: the file.

#include "FuzzSupport.h"

#include "engine/CResourceManager.h"
#include "table/HighScores.h"

#include <string>

namespace fuzz_high_scores {

// The table numbers whose entries are looked up one by one: the ends of the records, a demo
// table, and the first table the file filled.
int FirstFilledTable() {
    for (int t = 0; t < kHighScoreTables; ++t)
        if (HighScores_Records()[t].entries[0].score != 0) return t;
    return 1;
}

} // namespace fuzz_high_scores

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    // The defaults the table builder writes for the demo tables.
    const FuzzBytes demo = Fuzz_DemoFile("data_stage/_gen/HighScores.csv");
    if (!demo.empty()) seeds->push_back(demo);
    seeds->push_back(Fuzz_Text("Table = ChallengeScoreTable:Values\n"
                               "11, 6240\n14, 2000\n96, 60\n254, 1\n"
                               "TableEnd = ChallengeScoreTable:Values\n"
                               "Table = HighScoreTable:T11\n"
                               "TableNum, 11, GC, 5000000, AB, 4000000, CDE, , FGH, 2000000, IJK, 1000000\n"
                               "TableEnd = HighScoreTable:T11\n"
                               "Table = HighScoreTable:T14\n"
                               "TableNum, 14, ABC, 900000000000\n"
                               "TableEnd = HighScoreTable:T14\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64u << 10)) return 0;
    FuzzArchive archive("highscores.rez",
                        Fuzz_MakeRez(kHighScoreDefaultsRsid, {{1, false, FuzzBytes(data, data + size)}}));
    if (!archive.Open()) return 0;
    HighScores_LoadDefaults(1);
    for (int table : {0, 96, kHighScoreTables - 1, fuzz_high_scores::FirstFilledTable()}) {
        uint64_t first = 0, last = 0, scores[kHighScoreEntries] = {};
        HighScores_LoadTableDefinition(table, &first, &last);
        HighScores_LoadTableScores(table, scores);
        PBHighScoreRecord record = {};
        HighScores_ReadTableEntries(table, &record);
    }
    SaveData_RefreshBestScores();
    for (int table = 0; table < 118; ++table) HighScores_GetHallOfFameValue(table);
    CResourceManager::Instance()->SetCurrentGroup("Unnamed");
    return 0;
}
