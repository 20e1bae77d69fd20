#pragma once

// Writing a .rez resource archive: the resources of consecutive global indices (packages with
// their members among them), their stored bytes, the directory and the trailer, from a manifest
// (rezpack's, whose --help tells its statements) or from bytes in memory. rezpack packs with it;
// tests pack their fixtures with it in their own process.

#include <cstdint>
#include <string>
#include <vector>

struct RezWriterEntry {
    uint16_t type = 0;
    uint16_t flags = 0;         // kRezFlagCompressed set: the bytes are stored compressed
    std::vector<uint8_t> bytes; // none: a place without bytes
    bool isPackage = false;     // a package (type 19) of the members below
    std::vector<RezWriterEntry> members;
};

struct RezWriterArchive {
    int32_t first = 0; // the global index of the first entry
    uint32_t value0 = 0;
    uint64_t value1 = 0, value2 = 0; // the trailer's three values
    std::vector<RezWriterEntry> entries;
};

// The whole archive as a file holds it; false with why (which entry, what) when it cannot be made.
bool RezWriter_Image(const RezWriterArchive& archive, std::vector<uint8_t>* image, std::string* why);
// Writes the image beside path and renames it over path, so that a failed write keeps the file
// before; false when it cannot.
bool RezWriter_WriteFile(const std::vector<uint8_t>& image, const std::string& path);

// The whole file; false when it does not read.
bool RezWriter_ReadFile(const std::string& path, std::vector<uint8_t>* out);
// Packs the archive a manifest describes (files relative to the manifest's folder) and writes it
// to archivePath; false, with the manifest's line and what is wrong on the standard error ("rezpack:
// MANIFEST:LINE: ..."), when it cannot.
bool RezWriter_PackManifest(const std::string& manifestPath, const std::string& archivePath);
