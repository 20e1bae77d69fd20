#include "support/tables/GamePrograms.h"

#include "boards/AlvinG.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Sys11Board.h"
#include "boards/Wpc.h"
#include "fixtures/roms/WpcGameRom.h"
#include "support/TestRomBuilder.h"

#include <fstream>
#include <map>
#include <sstream>

namespace game_programs {

// The bytes [from, from + size) of the image.
bool Slice(const std::vector<uint8_t>& image, uint32_t from, uint32_t size, std::string* bytes) {
    const std::vector<uint8_t> slice = TestRomSlice(image, from, size);
    bytes->assign(slice.begin(), slice.end());
    return true;
}

// The WPC game ROM in the size of the table's ROM set (it takes no data file).
bool WpcRom(const std::vector<uint8_t>&, const PBRomTarget& target, uint32_t size, std::string* bytes) {
    if (target.data != &Wpc_CpuRom.Data) return false;
    const std::vector<uint8_t> rom = wpc_game_rom::Build(size);
    bytes->assign(rom.begin(), rom.end());
    return true;
}

// System 11: 16 KiB from 0x4000 and 32 KiB from 0x8000.
bool Sys11Rom(const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
              std::string* bytes) {
    if (target.data == &Sys11_RomPieces[0].Data) return Slice(image, 0x4000, size, bytes);
    if (target.data == &Sys11_RomPieces[1].Data) return Slice(image, 0x8000, size, bytes);
    return false;
}

// The image of a display board's program (the same for every table of its family).
bool DisplayImage(const char* name, std::vector<uint8_t>* image) {
    *image = GameProgram_File(name, nullptr);
    return !image->empty();
}

// System 80: the 2 KiB from 0x1000 (the data block) and the 8 KiB from 0x2000 (the program) as
// the table's set cuts them: pieces of 2, 0, 4 and 4 KiB from 0x1000, -, 0x2000 and 0x3000, or
// of 8 KiB from 0x2000 and 2 KiB from 0x1000 (4 KiB: its upper half is the CPU's 0x9000).
bool GSys80Rom(const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
               std::string* bytes) {
    const uint8_t* const* slot = target.data;
    if (slot == &GSys80_RomPieces.Image[0].Data) return Slice(image, size == 0x800 ? 0x1000 : 0x2000, size, bytes);
    if (slot == &GSys80_RomPieces.Image[1].Data) {
        Slice(image, 0x1000, 0x800, bytes);
        if (size > 0x800) {
            std::string upper;
            Slice(image, 0x9000, size - 0x800, &upper);
            *bytes += upper;
        }
        return true;
    }
    if (slot == &GSys80_RomPieces.Image[2].Data) return Slice(image, 0x2000, size, bytes);
    if (slot == &GSys80_RomPieces.Image[3].Data) return Slice(image, 0x3000, size, bytes);
    return false;
}

// System 3: the main ROM is the image; the display ROM's last 32 KiB hold the display program.
bool GSys3Rom(const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size, std::string* bytes) {
    if (target.data == &GSys3_MainRom.Data) return Slice(image, 0, size, bytes);
    std::vector<uint8_t> display;
    if (target.data != &GSys3_DmdRom.Data || size < 0x8000 || !DisplayImage("gsys3_dmd_game", &display))
        return false;
    bytes->assign(size - 0x8000, '\0');
    std::string program;
    Slice(display, 0x8000, 0x8000, &program);
    *bytes += program;
    return true;
}

// Alvin G: the main ROM is the image; the display board's first piece holds the display program
// in both halves (the board reads its upper half from code address 0).
bool AlvinGRom(const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
               std::string* bytes) {
    if (target.data == &AlvinG_MainRom.Data) return Slice(image, 0, size, bytes);
    std::vector<uint8_t> display;
    if (target.data != &AlvinG_DisplayPieces[0].Data || size != 0x10000 || !DisplayImage("alving_dmd_game", &display))
        return false;
    Slice(display, 0, 0x8000, bytes);
    *bytes += *bytes;
    return true;
}

const GameProgram kPrograms[] = {
    {EmuFamily::Wpc, "wpc_game", false, WpcRom},
    {EmuFamily::Sys11, "sys11_game", true, Sys11Rom},
    {EmuFamily::GSys80, "gsys80_game", true, GSys80Rom},
    {EmuFamily::GSys3, "gsys3_game", true, GSys3Rom},
    {EmuFamily::AlvinG, "alving_game", true, AlvinGRom},
};

} // namespace game_programs

const GameProgram* GameProgram_Of(EmuFamily family) {
    for (const GameProgram& p : game_programs::kPrograms)
        if (p.family == family) return &p;
    return nullptr;
}

const std::vector<uint8_t>& GameProgram_File(const char* name, std::string* error) {
    static std::map<std::string, std::vector<uint8_t>> images;
    auto it = images.find(name);
    if (it == images.end()) {
        // S-records into a 64 KiB image, or a plain image as it stands.
        const std::string base = std::string(PB_GAME_PROGRAMS_DIR) + "/" + name;
        std::vector<uint8_t> image;
        std::ifstream records(base + ".s19");
        std::ifstream plain(base + ".bin", std::ios::binary);
        std::ostringstream text;
        if (records) {
            text << records.rdbuf();
            if (!TestRom_FromSRecords(text.str(), image)) image.clear();
        } else if (plain) {
            text << plain.rdbuf();
            const std::string bytes = text.str();
            image.assign(bytes.begin(), bytes.end());
        }
        it = images.emplace(name, std::move(image)).first;
    }
    if (it->second.empty() && error)
        *error = std::string("the game program ") + name + " was not built (" + PB_GAME_PROGRAMS_DIR + "/" + name +
                 ".s19 or .bin; tests/CMakeLists.txt assembles it)";
    return it->second;
}

const std::vector<uint8_t>& GameProgram_Image(const GameProgram& program, std::string* error) {
    static const std::vector<uint8_t> kNone;
    if (!program.takesDataFile) return kNone;
    return GameProgram_File(program.name, error);
}

const std::vector<EmuFamily>& GameProgram_BoardFamilies() {
    static const std::vector<EmuFamily> families = {
        EmuFamily::Wpc,    EmuFamily::Corvexa, EmuFamily::Ravelmark, EmuFamily::Sys6,
        EmuFamily::Sys7,   EmuFamily::Sys9,    EmuFamily::Sys11,     EmuFamily::Mpu35,
        EmuFamily::GSys80, EmuFamily::GSys3,   EmuFamily::DataEast,  EmuFamily::AlvinG};
    return families;
}

const char* GameProgram_FamilyName(EmuFamily family) {
    switch (family) {
    case EmuFamily::None:
        return "no board";
    case EmuFamily::OutsideLibrary:
        return "an outside library";
    case EmuFamily::Wpc:
        return "WPC";
    case EmuFamily::Corvexa:
        return "Corvexa";
    case EmuFamily::Ravelmark:
        return "Ravelmark";
    case EmuFamily::Sys6:
        return "System 6";
    case EmuFamily::Sys7:
        return "System 7";
    case EmuFamily::Sys9:
        return "System 9";
    case EmuFamily::Sys11:
        return "System 11";
    case EmuFamily::Mpu35:
        return "MPU-35";
    case EmuFamily::GSys80:
        return "System 80";
    case EmuFamily::GSys3:
        return "System 3";
    case EmuFamily::DataEast:
        return "Data East";
    case EmuFamily::AlvinG:
        return "Alvin G";
    }
    return "?";
}
