// Localised strings: the language the store names ("store.txt") chooses the language slot, and
// text references of UI files ("array,index", as a text element with an attribute holds them)
// are looked up in the localised arrays, directly and through a text label.
// Input: the language name, a new line, then text references, one a line.

#include "FuzzSupport.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUITextLabel.h"
#include "host/Store.h"
#include "platform/StoreAchievements.h"

#include <cstdlib>
#include <cstring>
#include <string>

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    seeds->push_back(Fuzz_Text("english\n1,3\n0,0\n33,2\n36,1\n"));
    seeds->push_back(Fuzz_Text("french\n1,19\n-1,2\n37,0\n5,99999\n"));
    seeds->push_back(Fuzz_Text("german\n2,1\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t eol = text.find('\n');
    const std::string language = text.substr(0, eol);
    const std::string store = "language " + language + "\n";
    Fuzz_WriteFile("store/store.txt", store.data(), store.size());
    if (Store_Init("store")) {
        SelectLanguageFromStore();
        Store_Shutdown();
    }
    GUITextLabel* label = new GUITextLabel();
    size_t at = eol == std::string::npos ? text.size() : eol + 1;
    for (int n = 0; n < 64 && at < text.size(); ++n) {
        const char* line = text.c_str() + at;
        char* end = nullptr;
        const long array = std::strtol(line, &end, 10);
        const long index = (end && *end == ',') ? std::strtol(end + 1, nullptr, 10) : 0;
        const int a = int(array < -1000000 ? -1000000 : array > 1000000 ? 1000000 : array);
        const int i = int(index < -1000000 ? -1000000 : index > 1000000 ? 1000000 : index);
        if (const char* s = GetStringArray(a, i)) (void)std::strlen(s);
        GetStringArraySize(a);
        GUISpec_TextArrayName(a);
        label->SetTextFromArray(uint32_t(a), i);
        const size_t next = text.find('\n', at);
        at = next == std::string::npos ? text.size() : next + 1;
    }
    delete label;
    gLanguageIndex = 0;
    return 0;
}
