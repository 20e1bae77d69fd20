// asm6809: assembles a 6809 source file (see Assembler.h for the language) into a binary image
// and, on request, a listing. The source may include further files (INCLUDE).
//
//   asm6809 [-o IMAGE] [-l LISTING] [--from ADDR] [--to ADDR] [--size BYTES] [--fill BYTE] SOURCE
//
// The image holds the addresses [--from, --to) (by default the range the source emits into); with
// --size it is that many bytes long and the range lies at its end, the rest filled with --fill
// (default $FF): the image of a banked ROM whose fixed top the range is. Numbers are decimal,
// 0x hex or $hex. Errors go to stderr as "SOURCE:LINE: message"; the exit code is then 1.

#include "Assembler.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace asm6809_main {

bool Number(const char* text, uint32_t max, uint32_t* out) {
    std::string s = text;
    int base = 10;
    if (s.size() > 1 && s[0] == '$')
        s = s.substr(1), base = 16;
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s = s.substr(2), base = 16;
    if (s.empty()) return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, base);
    if (!end || *end != 0 || v > max) return false;
    *out = uint32_t(v);
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

int Usage() {
    std::fprintf(stderr, "usage: asm6809 [-o IMAGE] [-l LISTING] [--from ADDR] [--to ADDR] [--size BYTES] "
                         "[--fill BYTE] SOURCE\n");
    return 2;
}

} // namespace asm6809_main

int main(int argc, char** argv) {
    using namespace asm6809_main;
    std::string source, image, listing;
    uint32_t from = 0, to = 0, size = 0, fill = 0xFF;
    bool haveFrom = false, haveTo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "-o" && more) {
            image = argv[++i];
        } else if (a == "-l" && more) {
            listing = argv[++i];
        } else if (a == "--from" && more) {
            if (!Number(argv[++i], 0xFFFF, &from)) return Usage();
            haveFrom = true;
        } else if (a == "--to" && more) {
            if (!Number(argv[++i], 0x10000, &to)) return Usage();
            haveTo = true;
        } else if (a == "--size" && more) {
            if (!Number(argv[++i], 64u << 20, &size)) return Usage();
        } else if (a == "--fill" && more) {
            if (!Number(argv[++i], 0xFF, &fill)) return Usage();
        } else if (!a.empty() && a[0] != '-' && source.empty()) {
            source = a;
        } else {
            return Usage();
        }
    }
    if (source.empty()) return Usage();
    if (!std::ifstream(source, std::ios::binary)) {
        std::fprintf(stderr, "asm6809: %s cannot be read\n", source.c_str());
        return 1;
    }
    const asm6809::Program program = asm6809::AssembleFile(source);
    if (!program.Ok()) {
        std::fputs(program.ErrorText(source).c_str(), stderr);
        return 1;
    }
    if (!haveFrom) from = program.low < program.high ? program.low : 0;
    if (!haveTo) to = program.low < program.high ? program.high : 0;
    if (to < from || (size != 0 && size < to - from)) {
        std::fprintf(stderr, "asm6809: the range $%04X-$%04X does not fit %u bytes\n", from, to, size);
        return 1;
    }
    if (!image.empty()) {
        const std::vector<uint8_t> bytes = asm6809::Image(program, from, to, size, uint8_t(fill));
        if (!WriteFile(image, std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "asm6809: %s cannot be written\n", image.c_str());
            return 1;
        }
    }
    if (!listing.empty() && !WriteFile(listing, program.listing)) {
        std::fprintf(stderr, "asm6809: %s cannot be written\n", listing.c_str());
        return 1;
    }
    return 0;
}
