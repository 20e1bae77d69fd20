// tabledocs: writes docs/tables.md, the list of the tables and of what their packages hold, from
// the table classes' profiles (the lists the catalogue checks and --check-tables prints).

#include "menus/TableCheck.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char kUsage[] =
    "usage: tabledocs FILE           write the table list to FILE (docs/tables.md)\n"
    "       tabledocs --check FILE   exit 1 when FILE differs from the list the program would write\n";

} // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    // A lone argument starting with a dash is refused, so "--check" without a file prints the
    // usage instead of writing a file of that name.
    if (!(argc == 2 && argv[1][0] != '-') && !check) {
        // Requested help goes to stdout with exit 0; a bad command line exits 2, which keeps 1 for
        // a differing list or a failed write.
        std::fputs(kUsage, argc > 1 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    const std::string text = TableCheck_Markdown();
    const char* path = argv[argc - 1];
    if (check) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream held;
        held << in.rdbuf();
        // A file that cannot be opened leaves the stream failed and counts as different.
        if (in && held.str() == text) return 0;
        std::fprintf(stderr,
                     "tabledocs: %s is not the list the table classes' profiles make: run "
                     "cmake --build build --target tables_doc\n",
                     path);
        return 1;
    }
    // The old list stays untouched until the rename, so a short write cannot truncate it.
    const std::string temp = std::string(path) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose flushes buffered bytes, so a full disk may show only here; it comes before ok so that
    // the file is closed even after a short write.
    ok = f && std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "tabledocs: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
