// portraitui: writes the portrait form of menu UI files (PortraitLayout.h), for the data build.
//
//   portraitui IN.xml OUT.xml [IN.xml OUT.xml ...]
//
// A file this step cannot read is named with the reason and the program answers 1; the others
// are still written.

#include "PortraitLayout.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: portraitui IN.xml OUT.xml [IN.xml OUT.xml ...]\n");
        return 2;
    }
    int result = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string portrait, error;
        if (!in || !PortraitLayout(text.str(), &portrait, &error)) {
            std::fprintf(stderr, "portraitui: %s: %s\n", argv[i], in ? error.c_str() : "cannot be read");
            result = 1;
            continue;
        }
        const std::filesystem::path out(argv[i + 1]);
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        std::ofstream o(out, std::ios::binary);
        o << portrait;
        if (!o.flush()) {
            std::fprintf(stderr, "portraitui: cannot write %s\n", argv[i + 1]);
            result = 1;
        }
    }
    return result;
}
