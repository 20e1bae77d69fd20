// rezpack: builds a .rez resource archive from a manifest, and lists an archive's directory.

#include "engine/RezFormat.h"
#include "engine/RezWriter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Command-line front end for .rez archives: main either hands a manifest to RezWriter_PackManifest
// or lets List print an archive's directory. List loads the whole file and works back from its
// end: the trailer gives the header, header and file size give the layout, and the layout locates
// the directory entries. Packages are opened one level deep to print their members. A file that
// cannot be read or laid out ends the listing at once, while a problem in an entry is printed in
// parentheses and the listing goes on.
const char kUsage[] =
    "usage: rezpack pack MANIFEST ARCHIVE.rez   build an archive from a manifest\n"
    "       rezpack list ARCHIVE.rez            print an archive's directory\n"
    "\n"
    "Manifest: one statement per line, words separated by blanks; a line whose first word\n"
    "starts with '#' is a comment, as is the rest of a line from a word that starts with '#';\n"
    "blank lines are skipped. Numbers are decimal or 0x hex.\n"
    "\n"
    "  first INDEX                  first global index of the archive (required, before entries)\n"
    "  values A B C                 optional: the three trailer values (32, 64 and 64 bits)\n"
    "  entry TYPE FLAGS FILE [lz]   the resource at the next global index; FILE is an absolute\n"
    "                               path or one relative to the manifest's folder ('-' for a\n"
    "                               resource without bytes);\n"
    "                               'lz' stores it compressed with the engine's LZ scheme and\n"
    "                               sets bit 0 of FLAGS\n"
    "  package                      starts a package (type 19) at the next global index; the\n"
    "                               entry lines up to 'end' are its members, numbered from 0\n"
    "  end                          ends the package\n"
    "\n"
    "Resources take consecutive global indices in manifest order; a member of the package at\n"
    "global index P is named by the RSID (P << 16) | member. File names hold no blanks.\n"
    "\n"
    "A table's package from your own files (its ROM images, sound table, definition): README.md,\n"
    "\"Adding a table\", tells where the package goes and how its manifest is written; docs/tables.md\n"
    "lists what each table's package must hold and at which ids. Check it with\n"
    "\"../pinball --check-tables\" run in the data folder.\n";

void PrintEntry(const char* name, const RezDirEntry& e) {
    // A package never gets the " lz" mark: its flags field holds the byte length of its member
    // directory, so bit 0 says nothing about compression there.
    std::printf("%-12s offset=%u stored=%u unpacked=%u type=%u flags=0x%04x%s\n", name, e.offset,
                e.storedSize, e.unpackedSize, e.type, e.flags,
                e.type != kRezTypePackage && (e.flags & kRezFlagCompressed) ? " lz" : "");
}

// The archive's directory as the game reads it: what the reader refuses is printed where it stands.
int List(const std::string& archivePath) {
    std::vector<uint8_t> image;
    if (!RezWriter_ReadFile(archivePath, &image)) {
        std::fprintf(stderr, "rezpack: cannot read %s\n", archivePath.c_str());
        return 1;
    }
    const uint64_t size = image.size();
    RezLayout layout;
    // A file shorter than the trailer gets a default header, because subtracting the trailer size
    // would point before the buffer; RezLayout_Read then judges it by its size.
    const RezHeader h =
        size >= kRezTrailerSize ? RezHeader_Read(image.data() + size - kRezTrailerSize) : RezHeader{};
    const std::string damage = RezLayout_Read(size, h, &layout);
    if (!damage.empty()) {
        std::fprintf(stderr, "rezpack: %s: %s\n", archivePath.c_str(), damage.c_str());
        return 1;
    }
    std::printf("archive %s first=%d count=%d values=%u,%llu,%llu\n", archivePath.c_str(), h.firstIndex,
                h.count, h.value0, (unsigned long long)h.value1, (unsigned long long)h.value2);
    // Once set to 1 it stays so: the rest of the directory is still printed, and the exit status
    // tells that something was wrong.
    int result = 0;
    std::vector<RezDirEntry> entries;
    for (int32_t i = 0; i < layout.count; ++i) {
        // Entries lie back to back from dataEnd, so entry 3 starts at dataEnd + 3 * kRezEntrySize;
        // the cast makes the product 64 bits wide.
        const RezDirEntry e = RezDirEntry_Read(image.data() + layout.dataEnd + uint64_t(kRezEntrySize) * i);
        // Stored before it is checked, so that position i in the list keeps matching global index
        // layout.first + i for the check after the loop.
        entries.push_back(e);
        char name[32];
        std::snprintf(name, sizeof name, "%d", layout.first + i);
        PrintEntry(name, e);
        const std::string problem = RezEntry_Problem(e, layout.dataEnd, false);
        if (!problem.empty()) {
            std::printf("  (%s)\n", problem.c_str());
            result = 1;
            // A refused package must not be opened: the member directory's address below is
            // computed from its offset, stored size and flags.
            continue;
        }
        if (e.type != kRezTypePackage) continue;
        std::vector<RezDirEntry> members;
        // The member directory is the last e.flags bytes of the package. With offset 1000, stored
        // size 500 and flags 64 it starts at 1436 and ends at 1500.
        const std::string membersProblem = RezPackage_ReadMembers(
            image.data() + e.offset + e.storedSize - e.flags, e.flags, layout.dataEnd, &members);
        // Members that were read are listed even when membersProblem is set; the reason follows
        // them.
        for (size_t k = 0; k < members.size(); ++k) {
            std::snprintf(name, sizeof name, "  %d:%zu", layout.first + i, k);
            PrintEntry(name, members[k]);
        }
        if (!membersProblem.empty()) {
            std::printf("  (%s)\n", membersProblem.c_str());
            result = 1;
        }
    }
    // Needs the complete list, so it runs after the loop, and its message belongs to no single
    // entry.
    if (const std::string shared =
            RezEntries_Problem(entries, "entries at global indices", layout.first, UINT64_MAX);
        !shared.empty()) {
        std::printf("(%s)\n", shared.c_str());
        result = 1;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0)
        return RezWriter_PackManifest(argv[2], argv[3]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    // Help that was asked for goes to stdout with status 0; a wrong call gets the same text on
    // stderr with status 2, apart from the 1 of a failed pack or list.
    std::fputs(kUsage, argc > 1 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
}
