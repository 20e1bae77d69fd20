// rezpack: builds a .rez resource archive from a manifest, and lists an archive's directory.

#include "engine/Lz.h"
#include "engine/RezFormat.h"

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

struct Resource {
    uint16_t type = 0;
    uint16_t flags = 0;
    bool compress = false;
    std::string file; // empty: no bytes
    std::vector<Resource> members;
    bool isPackage = false;
    int line = 0;
};

struct Manifest {
    bool haveFirst = false;
    int64_t first = 0;
    uint32_t value0 = 0;
    uint64_t value1 = 0;
    uint64_t value2 = 0;
    std::vector<Resource> entries;
};

bool ParseNumber(const std::string& word, uint64_t max, uint64_t* out) {
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

bool Fail(const std::string& where, int line, const std::string& what) {
    std::fprintf(stderr, "rezpack: %s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

bool ParseEntry(const std::vector<std::string>& w, const std::string& path, int line, Resource* r) {
    if (w.size() != 4 && w.size() != 5) return Fail(path, line, "expected: entry TYPE FLAGS FILE [lz]");
    uint64_t type = 0, flags = 0;
    if (!ParseNumber(w[1], 0xFFFF, &type)) return Fail(path, line, "bad type '" + w[1] + "'");
    if (!ParseNumber(w[2], 0xFFFF, &flags)) return Fail(path, line, "bad flags '" + w[2] + "'");
    if (type == kRezTypePackage) return Fail(path, line, "type 19 is a package: use 'package' ... 'end'");
    if (w.size() == 5 && w[4] != "lz") return Fail(path, line, "unknown option '" + w[4] + "'");
    r->type = uint16_t(type);
    r->flags = uint16_t(flags);
    r->compress = w.size() == 5;
    if (r->compress) r->flags |= kRezFlagCompressed;
    r->file = w[3] == "-" ? std::string() : w[3];
    r->line = line;
    return true;
}

bool ReadManifest(const std::string& path, Manifest* m) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "rezpack: cannot open manifest %s\n", path.c_str());
        return false;
    }
    std::string text;
    int line = 0;
    Resource* package = nullptr;
    while (std::getline(in, text)) {
        ++line;
        std::istringstream words(text);
        std::vector<std::string> w;
        // A word that starts with '#' begins a comment, at the start of a line or after a statement.
        for (std::string word; words >> word && word[0] != '#';) w.push_back(word);
        if (w.empty()) continue;
        const std::string& op = w[0];
        if (op == "first") {
            uint64_t v = 0;
            if (w.size() != 2 || !ParseNumber(w[1], kResourceTableSize - 1, &v))
                return Fail(path, line, "expected: first INDEX (0 to 9999)");
            if (m->haveFirst) return Fail(path, line, "'first' given twice");
            m->first = int64_t(v);
            m->haveFirst = true;
        } else if (op == "values") {
            uint64_t a = 0, b = 0, c = 0;
            if (w.size() != 4 || !ParseNumber(w[1], 0xFFFFFFFFu, &a) || !ParseNumber(w[2], UINT64_MAX, &b) ||
                !ParseNumber(w[3], UINT64_MAX, &c))
                return Fail(path, line, "expected: values A B C");
            m->value0 = uint32_t(a);
            m->value1 = b;
            m->value2 = c;
        } else if (op == "entry") {
            if (!m->haveFirst) return Fail(path, line, "'first' must come before the entries");
            Resource r;
            if (!ParseEntry(w, path, line, &r)) return false;
            if (package)
                package->members.push_back(r);
            else
                m->entries.push_back(r);
        } else if (op == "package") {
            if (!m->haveFirst) return Fail(path, line, "'first' must come before the entries");
            if (package) return Fail(path, line, "packages do not nest");
            if (w.size() != 1) return Fail(path, line, "expected: package");
            Resource r;
            r.type = kRezTypePackage;
            r.isPackage = true;
            r.line = line;
            m->entries.push_back(r);
            package = &m->entries.back();
        } else if (op == "end") {
            if (!package) return Fail(path, line, "'end' without 'package'");
            package = nullptr;
        } else {
            return Fail(path, line, "unknown statement '" + op + "'");
        }
    }
    if (package) return Fail(path, line, "package not ended");
    if (!m->haveFirst) return Fail(path, line, "no 'first' statement");
    if (m->first + int64_t(m->entries.size()) > kResourceTableSize)
        return Fail(path, line, "the entries run past global index 9999");
    return true;
}

// The whole file, read in large pieces (the table packages hold megabytes of meshes and textures).
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    uint8_t piece[1 << 16];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) out->insert(out->end(), piece, piece + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Appends one resource's stored bytes to the archive image and fills its entry.
bool StoreResource(const Resource& r, const std::string& folder, const std::string& manifest,
                   std::vector<uint8_t>* image, RezDirEntry* entry) {
    std::vector<uint8_t> bytes;
    const std::string path = r.file[0] == '/' ? r.file : folder + r.file;
    if (!r.file.empty() && !ReadFile(path, &bytes)) return Fail(manifest, r.line, "cannot read " + path);
    if (bytes.size() > 0xFFFFFFF0u) return Fail(manifest, r.line, r.file + " is too large");
    *entry = RezDirEntry{};
    entry->offset = uint32_t(image->size());
    entry->unpackedSize = uint32_t(bytes.size());
    entry->type = r.type;
    entry->flags = r.flags;
    if (r.compress) {
        std::vector<uint8_t> packed(LzCompressBound(uint32_t(bytes.size())));
        uint32_t n = LzCompress(bytes.data(), uint32_t(bytes.size()), packed.data(), uint32_t(packed.size()));
        if (n == 0) return Fail(manifest, r.line, "compression failed");
        packed.resize(n);
        bytes.swap(packed);
    }
    entry->storedSize = uint32_t(bytes.size());
    image->insert(image->end(), bytes.begin(), bytes.end());
    return true;
}

int Pack(const std::string& manifestPath, const std::string& archivePath) {
    Manifest m;
    if (!ReadManifest(manifestPath, &m)) return 1;
    const std::string folder = FolderOf(manifestPath);

    std::vector<uint8_t> image;
    std::vector<RezDirEntry> directory;
    for (const Resource& r : m.entries) {
        RezDirEntry entry{};
        if (!r.isPackage) {
            if (!StoreResource(r, folder, manifestPath, &image, &entry)) return 1;
            directory.push_back(entry);
            continue;
        }
        // A package: its members' stored bytes, then its own directory, make its stored bytes.
        const uint64_t dirSize = kRezPackageHeaderSize + uint64_t(kRezEntrySize) * r.members.size();
        if (dirSize > 0xFFFF) {
            Fail(manifestPath, r.line, "too many members for one package (at most 2730)");
            return 1;
        }
        const uint32_t start = uint32_t(image.size());
        std::vector<RezDirEntry> members;
        for (const Resource& member : r.members) {
            RezDirEntry e{};
            if (!StoreResource(member, folder, manifestPath, &image, &e)) return 1;
            members.push_back(e);
        }
        std::vector<uint8_t> dir(dirSize, 0);
        RezPackageHeader ph{};
        ph.memberCount = uint32_t(members.size());
        RezPackageHeader_Write(ph, dir.data());
        for (size_t i = 0; i < members.size(); ++i)
            RezDirEntry_Write(members[i], dir.data() + kRezPackageHeaderSize + kRezEntrySize * i);
        image.insert(image.end(), dir.begin(), dir.end());
        entry.offset = start;
        entry.storedSize = uint32_t(image.size() - start);
        entry.unpackedSize = entry.storedSize;
        entry.type = kRezTypePackage;
        entry.flags = uint16_t(dirSize);
        directory.push_back(entry);
    }

    const uint64_t dirBytes = RoundUpTo2048(uint64_t(kRezEntrySize) * directory.size());
    if (image.size() + dirBytes + kRezTrailerSize > 0xFFFFFFFFu) {
        std::fprintf(stderr, "rezpack: %s: the archive would exceed 4 GiB\n", manifestPath.c_str());
        return 1;
    }
    const size_t dirStart = image.size();
    image.resize(dirStart + dirBytes + kRezTrailerSize, 0);
    for (size_t i = 0; i < directory.size(); ++i)
        RezDirEntry_Write(directory[i], image.data() + dirStart + kRezEntrySize * i);
    RezHeader header{};
    header.firstIndex = int32_t(m.first);
    header.count = int32_t(directory.size());
    header.value0 = m.value0;
    header.value1 = m.value1;
    header.value2 = m.value2;
    RezHeader_Write(header, image.data() + dirStart + dirBytes);

    const std::string temp = archivePath + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "rezpack: cannot write %s\n", temp.c_str());
        return 1;
    }
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), archivePath.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "rezpack: cannot write %s\n", archivePath.c_str());
        return 1;
    }
    return 0;
}

void PrintEntry(const char* name, const RezDirEntry& e) {
    std::printf("%-12s offset=%u stored=%u unpacked=%u type=%u flags=0x%04x%s\n", name, e.offset,
                e.storedSize, e.unpackedSize, e.type, e.flags,
                e.type != kRezTypePackage && (e.flags & kRezFlagCompressed) ? " lz" : "");
}

int List(const std::string& archivePath) {
    std::vector<uint8_t> image;
    if (!ReadFile(archivePath, &image)) {
        std::fprintf(stderr, "rezpack: cannot read %s\n", archivePath.c_str());
        return 1;
    }
    const uint64_t size = image.size();
    if (size < kRezTrailerSize) {
        std::fprintf(stderr, "rezpack: %s: shorter than the 2048-byte trailer\n", archivePath.c_str());
        return 1;
    }
    const RezHeader h = RezHeader_Read(image.data() + size - kRezTrailerSize);
    if (h.count < 0 || h.firstIndex < 0 || int64_t(h.firstIndex) + h.count > kResourceTableSize) {
        std::fprintf(stderr, "rezpack: %s: bad header (first %d, count %d)\n", archivePath.c_str(),
                     h.firstIndex, h.count);
        return 1;
    }
    const uint64_t dirBytes = RoundUpTo2048(uint64_t(kRezEntrySize) * uint64_t(h.count));
    if (dirBytes + kRezTrailerSize > size) {
        std::fprintf(stderr, "rezpack: %s: the directory runs before the file start\n", archivePath.c_str());
        return 1;
    }
    const uint64_t dirStart = size - kRezTrailerSize - dirBytes;
    std::printf("archive %s first=%d count=%d values=%u,%llu,%llu\n", archivePath.c_str(), h.firstIndex,
                h.count, h.value0, (unsigned long long)h.value1, (unsigned long long)h.value2);
    int result = 0;
    for (int32_t i = 0; i < h.count; ++i) {
        const RezDirEntry e = RezDirEntry_Read(image.data() + dirStart + uint64_t(kRezEntrySize) * i);
        char name[32];
        std::snprintf(name, sizeof name, "%d", h.firstIndex + i);
        PrintEntry(name, e);
        if (uint64_t(e.offset) + e.storedSize > dirStart) {
            std::printf("  (stored bytes run into the directory)\n");
            result = 1;
            continue;
        }
        if (e.type != kRezTypePackage) continue;
        if (e.flags < kRezPackageHeaderSize || e.flags > e.storedSize) {
            std::printf("  (bad package directory size)\n");
            result = 1;
            continue;
        }
        const uint8_t* dir = image.data() + e.offset + e.storedSize - e.flags;
        const RezPackageHeader ph = RezPackageHeader_Read(dir);
        if (kRezPackageHeaderSize + uint64_t(kRezEntrySize) * ph.memberCount > e.flags) {
            std::printf("  (bad package member count %u)\n", ph.memberCount);
            result = 1;
            continue;
        }
        for (uint32_t k = 0; k < ph.memberCount; ++k) {
            const RezDirEntry me =
                RezDirEntry_Read(dir + kRezPackageHeaderSize + uint64_t(kRezEntrySize) * k);
            std::snprintf(name, sizeof name, "  %d:%u", h.firstIndex + i, k);
            PrintEntry(name, me);
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0) return Pack(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    std::fputs(kUsage, argc > 1 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
}
