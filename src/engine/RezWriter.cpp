/*
 * Builds .rez archives, either from entries in memory or from a text manifest. For a manifest,
 * ReadManifest parses the statements into Resource records, ReadResource loads their files, and
 * the result goes as a RezWriterArchive to RezWriter_Image. That lays out the stored bytes first,
 * then the directory, then the trailer, and reads the finished image back with the reader's own
 * checks before accepting it. RezWriter_WriteFile puts it on disk. Offsets are taken from the
 * image's size as it grows, so bytes must be appended in the order in which their entries are
 * filled.
 */
#include "engine/RezWriter.h"

#include "engine/Lz.h"
#include "engine/RezFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rez_writer {

// Appends one resource's stored bytes to the image and fills its entry.
bool Store(const RezWriterEntry& r, std::vector<uint8_t>* image, RezDirEntry* entry, std::string* why) {
    // Checked before the casts below, which would otherwise cut a longer size down to 32 bits.
    if (r.bytes.size() > 0xFFFFFFF0u) {
        *why = "too large";
        return false;
    }
    *entry = RezDirEntry{};
    // Counted from the start of the image, for package members too. An offset past 32 bits would
    // be cut here, but the image only grows, so RezWriter_Image then refuses the whole archive at
    // its 4 GiB test.
    entry->offset = uint32_t(image->size());
    entry->unpackedSize = uint32_t(r.bytes.size());
    entry->type = r.type;
    entry->flags = r.flags;
    if (r.flags & kRezFlagCompressed) {
        std::vector<uint8_t> packed(LzCompressBound(uint32_t(r.bytes.size())));
        const uint32_t n =
            LzCompress(r.bytes.data(), uint32_t(r.bytes.size()), packed.data(), uint32_t(packed.size()));
        if (n == 0) {
            *why = "compression failed";
            return false;
        }
        // The buffer was sized for the worst case; only the n bytes really produced may reach the
        // image, since storedSize says n.
        packed.resize(n);
        entry->storedSize = n;
        image->insert(image->end(), packed.begin(), packed.end());
        return true;
    }
    entry->storedSize = uint32_t(r.bytes.size());
    image->insert(image->end(), r.bytes.begin(), r.bytes.end());
    return true;
}

// One 'entry' or 'package' statement. A package has members and no file; its type is set by the
// parser, and its flags stay 0 because RezWriter_Image works them out.
struct Resource {
    uint16_t type = 0;
    uint16_t flags = 0;
    bool compress = false;
    std::string file; // empty: no bytes
    std::vector<Resource> members;
    bool isPackage = false;
    // Kept so that ReadResource can name the manifest line when a file fails to read, long after
    // parsing.
    int line = 0;
};

struct Manifest {
    bool haveFirst = false;
    // Held in 64 bits so that adding the number of entries in the range check cannot overflow.
    int64_t first = 0;
    uint32_t value0 = 0;
    uint64_t value1 = 0;
    uint64_t value2 = 0;
    std::vector<Resource> entries;
};

bool ParseNumber(const std::string& word, uint64_t max, uint64_t* out) {
    // strtoull accepts a sign and turns "-1" into the largest 64-bit value, so signed words are
    // refused before it sees them.
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "16" and "0x10" both give 16, while "010" is octal and gives
    // 8.
    unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    // The end test refuses trailing characters, as in "12x", and also a word without digits.
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

// Returns false in every case, so that a parser can report and leave in one statement.
bool Fail(const std::string& where, int line, const std::string& what) {
    std::fprintf(stderr, "rezpack: %s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

bool ParseEntry(const std::vector<std::string>& w, const std::string& path, int line, Resource* r) {
    if (w.size() != 4 && w.size() != 5) return Fail(path, line, "expected: entry TYPE FLAGS FILE [lz]");
    uint64_t type = 0, flags = 0;
    if (!ParseNumber(w[1], 0xFFFF, &type)) return Fail(path, line, "bad type '" + w[1] + "'");
    if (!ParseNumber(w[2], 0xFFFF, &flags)) return Fail(path, line, "bad flags '" + w[2] + "'");
    // A package's stored bytes and flags depend on its members' layout, so they cannot come from a
    // plain file.
    if (type == kRezTypePackage) return Fail(path, line, "type 19 is a package: use 'package' ... 'end'");
    if (w.size() == 5 && w[4] != "lz") return Fail(path, line, "unknown option '" + w[4] + "'");
    r->type = uint16_t(type);
    r->flags = uint16_t(flags);
    r->compress = w.size() == 5;
    // Store looks only at this flag, so a FLAGS number that already has the bit set compresses the
    // file without "lz" too.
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
    // Points at the last element of m->entries while a package is open. Nothing is added to
    // m->entries in that time, as entries go to the package's members and a nested package is
    // refused, so the vector cannot reallocate and leave the pointer dangling.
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
            // The statement may stand anywhere and be repeated; the last one counts, and without
            // it the three values stay 0.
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
    // At this point line is the number of the last line read, so these closing errors point at the
    // end of the manifest.
    if (package) return Fail(path, line, "package not ended");
    if (!m->haveFirst) return Fail(path, line, "no 'first' statement");
    // The sum is one past the last index used: first 9998 with two entries gives 10000 and fits,
    // with three it is refused.
    if (m->first + int64_t(m->entries.size()) > kResourceTableSize)
        return Fail(path, line, "the entries run past global index 9999");
    return true;
}

} // namespace rez_writer

// The whole file, read in large pieces (the table packages hold megabytes of meshes and textures).
bool RezWriter_ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only after the file has opened, so a missing file leaves out untouched; a read error
    // later leaves the bytes read so far.
    out->clear();
    uint8_t piece[1 << 16];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) out->insert(out->end(), piece, piece + n);
    // fread returns 0 both at the end and on an error. Only ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace rez_writer {

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "data/list.txt" gives
    // "data/", and "list.txt" gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A manifest's resource with the bytes of its file.
bool ReadResource(const Resource& r, const std::string& folder, const std::string& manifest,
                  RezWriterEntry* out) {
    out->type = r.type;
    out->flags = r.flags;
    // A path starting with '/' is used as it stands. An empty one is a "-" entry, which skips the
    // read and keeps its bytes empty.
    const std::string path = r.file.empty() || r.file[0] == '/' ? r.file : folder + r.file;
    if (!r.file.empty() && !RezWriter_ReadFile(path, &out->bytes))
        return Fail(manifest, r.line, "cannot read " + path);
    // Store has the same limit, but here the manifest line can still be named.
    if (out->bytes.size() > 0xFFFFFFF0u) return Fail(manifest, r.line, r.file + " is too large");
    return true;
}

// What the game's reader says of a whole image: its layout, every entry and every package's members
// (empty when it reads). An archive the writer makes is read back through it before it is kept,
// so that what rezpack makes, the check and the load take.
std::string ReadBack(const std::vector<uint8_t>& image) {
    RezLayout layout;
    // An image too short for a trailer gets a zeroed header, so nothing is read from before its
    // start.
    const RezHeader header = image.size() >= kRezTrailerSize
                                 ? RezHeader_Read(image.data() + image.size() - kRezTrailerSize)
                                 : RezHeader{};
    std::string problem = RezLayout_Read(image.size(), header, &layout);
    std::vector<RezDirEntry> entries;
    for (int32_t i = 0; problem.empty() && i < layout.count; ++i) {
        const RezDirEntry e =
            RezDirEntry_Read(image.data() + layout.dataEnd + size_t(kRezEntrySize) * size_t(i));
        entries.push_back(e);
        // Must pass before the package's directory is located, because that address is built from
        // the entry's own offset, storedSize and flags.
        problem = RezEntry_Problem(e, layout.dataEnd, false);
        std::vector<RezDirEntry> members;
        if (problem.empty() && e.type == kRezTypePackage)
            problem = RezPackage_ReadMembers(image.data() + e.offset + e.storedSize - e.flags, e.flags,
                                             layout.dataEnd, &members);
        if (!problem.empty()) problem = "global index " + std::to_string(layout.first + i) + ": " + problem;
    }
    // Compares the entries with one another, so it waits until each has passed by itself.
    if (problem.empty())
        problem = RezEntries_Problem(entries, "entries at global indices", layout.first, UINT64_MAX);
    return problem;
}

} // namespace rez_writer

bool RezWriter_Image(const RezWriterArchive& archive, std::vector<uint8_t>* image, std::string* why) {
    std::string ignored;
    // Lets the code below write *why without testing it when the caller passes null.
    if (!why) why = &ignored;
    image->clear();
    std::vector<RezDirEntry> directory;
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const RezWriterEntry& r = archive.entries[i];
        const std::string where = "global index " + std::to_string(archive.first + int64_t(i)) + ": ";
        RezDirEntry entry{};
        if (!r.isPackage) {
            if (!rez_writer::Store(r, image, &entry, why)) {
                *why = where + *why;
                return false;
            }
            directory.push_back(entry);
            continue;
        }
        // A package: its members' stored bytes, then its own directory, make its stored bytes.
        const uint64_t dirSize = kRezPackageHeaderSize + uint64_t(kRezEntrySize) * r.members.size();
        // The directory's size is stored in the package entry's 16-bit flags, so a larger one
        // could not be recorded.
        if (dirSize > 0xFFFF) {
            *why = where + "too many members for one package (at most 2730)";
            return false;
        }
        // Taken before the members are stored, because the package's range begins with its first
        // member's bytes.
        const uint32_t start = uint32_t(image->size());
        std::vector<RezDirEntry> members;
        for (size_t k = 0; k < r.members.size(); ++k) {
            RezDirEntry e{};
            if (!rez_writer::Store(r.members[k], image, &e, why)) {
                *why = where + "member " + std::to_string(k) + ": " + *why;
                return false;
            }
            members.push_back(e);
        }
        std::vector<uint8_t> dir(dirSize, 0);
        RezPackageHeader ph{};
        ph.memberCount = uint32_t(members.size());
        RezPackageHeader_Write(ph, dir.data());
        for (size_t k = 0; k < members.size(); ++k)
            RezDirEntry_Write(members[k], dir.data() + kRezPackageHeaderSize + kRezEntrySize * k);
        image->insert(image->end(), dir.begin(), dir.end());
        // Members of 300 and 200 bytes stored from 1000 with a 56-byte directory give offset 1000,
        // storedSize 556 and flags 56. The reader subtracts flags from the end, 1556, and finds
        // the directory at 1500.
        entry.offset = start;
        entry.storedSize = uint32_t(image->size() - start);
        entry.unpackedSize = entry.storedSize;
        entry.type = kRezTypePackage;
        entry.flags = uint16_t(dirSize);
        directory.push_back(entry);
    }
    const uint64_t dirBytes = RoundUpTo2048(uint64_t(kRezEntrySize) * directory.size());
    if (image->size() + dirBytes + kRezTrailerSize > 0xFFFFFFFFu) {
        *why = "the archive would exceed 4 GiB";
        return false;
    }
    const size_t dirStart = image->size();
    // Zero fill makes the padding after the last directory entry and the rest of the trailer
    // behind the header.
    image->resize(dirStart + dirBytes + kRezTrailerSize, 0);
    for (size_t i = 0; i < directory.size(); ++i)
        RezDirEntry_Write(directory[i], image->data() + dirStart + kRezEntrySize * i);
    RezHeader header{};
    header.firstIndex = archive.first;
    header.count = int32_t(directory.size());
    header.value0 = archive.value0;
    header.value1 = archive.value1;
    header.value2 = archive.value2;
    RezHeader_Write(header, image->data() + dirStart + dirBytes);
    const std::string problem = rez_writer::ReadBack(*image);
    if (!problem.empty()) {
        *why = problem;
        // An image that its own reader refuses is emptied, so that a caller cannot write it by
        // mistake.
        image->clear();
        return false;
    }
    return true;
}

bool RezWriter_WriteFile(const std::vector<uint8_t>& image, const std::string& path) {
    // Beside the target, so that the rename stays within one folder and path is not touched until
    // the new file is complete.
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered bytes may fail to reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool RezWriter_PackManifest(const std::string& manifestPath, const std::string& archivePath) {
    using namespace rez_writer;
    Manifest m;
    if (!ReadManifest(manifestPath, &m)) return false;
    const std::string folder = FolderOf(manifestPath);
    RezWriterArchive archive;
    // Fits, since ReadManifest limits it to the resource table's indices.
    archive.first = int32_t(m.first);
    archive.value0 = m.value0;
    archive.value1 = m.value1;
    archive.value2 = m.value2;
    for (const Resource& r : m.entries) {
        RezWriterEntry entry;
        if (r.isPackage) {
            // Type and flags are left at 0 here; RezWriter_Image fills them in the directory entry
            // for a package.
            entry.isPackage = true;
            for (const Resource& member : r.members) {
                // The member is added first and filled in place, which saves copying its bytes.
                entry.members.emplace_back();
                if (!ReadResource(member, folder, manifestPath, &entry.members.back())) return false;
            }
        } else if (!ReadResource(r, folder, manifestPath, &entry)) {
            return false;
        }
        archive.entries.push_back(std::move(entry));
    }
    std::vector<uint8_t> image;
    std::string why;
    if (!RezWriter_Image(archive, &image, &why)) {
        std::fprintf(stderr, "rezpack: %s: %s\n", manifestPath.c_str(), why.c_str());
        return false;
    }
    if (!RezWriter_WriteFile(image, archivePath)) {
        std::fprintf(stderr, "rezpack: cannot write %s\n", archivePath.c_str());
        return false;
    }
    return true;
}
