#include "support/tables/GamePrograms.h"

#include "boards/AlvinG.h"
#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "fixtures/roms/WpcGameRom.h"
#include "support/TestRomBuilder.h"
#include "table/TableRoms.h"

#include <algorithm>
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

bool FixedTop(const std::vector<uint8_t>& image, uint32_t size, std::string* bytes);

// WPC: the fixed top of the ROM with the table's data file in place; without one, the WPC game
// ROM (which reads none) in the size of the table's ROM set.
bool WpcRom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size, std::string* bytes) {
    if (target.data != &Wpc_CpuRom.Data) return false;
    if (!image.empty()) return FixedTop(image, size, bytes);
    const std::vector<uint8_t> rom = wpc_game_rom::Build(size);
    bytes->assign(rom.begin(), rom.end());
    return true;
}

// System 11: 16 KiB from 0x4000 and 32 KiB from 0x8000.
bool Sys11Rom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
              std::string* bytes) {
    if (target.data == &Sys11_RomPieces[0].Data) return Slice(image, 0x4000, size, bytes);
    if (target.data == &Sys11_RomPieces[1].Data) return Slice(image, 0x8000, size, bytes);
    return false;
}

// System 7: piece 3 (the data block) from 0xD800, piece 0 from 0xE000, piece 2 from 0xE800 and
// the 4 KiB piece 1 from 0xF000.
bool Sys7Rom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
             std::string* bytes) {
    static constexpr uint32_t kFrom[4] = {0xE000, 0xF000, 0xE800, 0xD800};
    for (int i = 0; i < 4; ++i)
        if (target.data == &Sys7_RomPieces[i].Data) return Slice(image, kFrom[i], size, bytes);
    return false;
}

// System 9: the later sets' 16 KiB piece from 0xC000; the first ones' 4 KiB piece from 0xD000 and
// 8 KiB piece from 0xE000.
bool Sys9Rom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
             std::string* bytes) {
    if (target.data == &Sys9_RomPieces[0].Data)
        return Slice(image, size == 0x4000 ? 0xC000 : 0xD000, size, bytes);
    if (target.data == &Sys9_RomPieces[1].Data) return Slice(image, 0xE000, size, bytes);
    return false;
}

// The boards that map $1000-$17FF (the data block) and $5000-$5FFF (the program): a 2 KiB piece
// of each, or the 4 KiB pieces that the MPU-35 maps in halves (the low half at $1000 or $1800,
// the high one at $5000 or $5800).
bool DigitBoardRom(const std::vector<uint8_t>& image, uint32_t low, uint32_t high, uint32_t size,
                   std::string* bytes) {
    if (size == 0x800) return Slice(image, low != 0 ? low : high, size, bytes);
    std::string upper;
    Slice(image, low, 0x800, bytes);
    Slice(image, high, 0x800, &upper);
    *bytes += upper;
    return true;
}

// MPU-35: piece 0 (2 KiB) at 0x1000, piece 1 at 0x1000 and 0x5000 (4 KiB) or 0x5000 (2 KiB with a
// piece 0), piece 3 at 0x1800 and 0x5800 (4 KiB) or 0x5800 (2 KiB).
bool Mpu35Rom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
              std::string* bytes) {
    if (target.data == &Mpu35_RomPieces[0].Data) return DigitBoardRom(image, 0x1000, 0, size, bytes);
    if (target.data == &Mpu35_RomPieces[1].Data)
        return DigitBoardRom(image, size == 0x800 ? 0 : 0x1000, 0x5000, size, bytes);
    if (target.data == &Mpu35_RomPieces[3].Data)
        return DigitBoardRom(image, size == 0x800 ? 0 : 0x1800, 0x5800, size, bytes);
    return false;
}

// Ravelmark: parts 0 to 3 at 0x1000, 0x5000, 0x1800 and 0x5800.
bool RavelmarkRom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
                  std::string* bytes) {
    static constexpr uint32_t kFrom[4] = {0x1000, 0x5000, 0x1800, 0x5800};
    for (int i = 0; i < 4; ++i)
        if (target.data == &Ravelmark_RomPieces[i].Data) return Slice(image, kFrom[i], size, bytes);
    return false;
}

// A banked ROM of `size` bytes whose last 32 KiB the board copies to 0x8000: a 6809 or 65C02
// program's 0x8000-0xFFFF there, the banks below it unwritten.
bool FixedTop(const std::vector<uint8_t>& image, uint32_t size, std::string* bytes) {
    if (image.size() != 0x10000 || size < 0x8000) return false;
    bytes->assign(size, '\xFF');
    std::copy(image.begin() + 0x8000, image.end(), bytes->end() - 0x8000);
    return true;
}

// The even (first 0) or odd (1) bytes of a 68000 program, `size` of them.
bool Interleaved(const std::vector<uint8_t>& image, int odd, uint32_t size, std::string* bytes) {
    if (image.empty()) return false;
    bytes->assign(size, '\0');
    for (uint32_t i = 0; i < size && 2 * i + uint32_t(odd) < image.size(); ++i)
        (*bytes)[i] = char(image[2 * i + uint32_t(odd)]);
    return true;
}

// Data East: the main board's 6800 program as its pieces (16 KiB from 0x4000 and 32 KiB from
// 0x8000 on the alphanumeric board, the whole 64 KiB on the dot-matrix ones), the display
// board's program (dmd6809 at the top of the 128 x 32 board's ROM; dmd68000 on the 192 x 64
// board, its even bytes the display ROM and its odd ones piece A).
bool DataEastRom(int tableId, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
                 std::string* bytes) {
    EmuHW_ClearFromInitialized();
    EmuSetup_RunFamilySetup(tableId);
    const DataEastKind kind = DataEast_KindOf(EmuHW.BoardVariant);
    EmuHW_ClearFromInitialized();
    const bool dots = kind >= DATAEAST_DMD_128X32;
    if (target.data == &DataEast_PieceA.Data) {
        if (kind == DATAEAST_DMD_192X64)
            return Interleaved(GameProgram_ImageNamed("dmd68000"), 1, size, bytes);
        return !dots && Slice(image, 0x4000, size, bytes);
    }
    if (target.data == &DataEast_PieceB.Data) return Slice(image, dots ? 0 : 0x8000, size, bytes);
    if (target.data == &DataEastDmd_Rom.Data) {
        if (kind == DATAEAST_DMD_192X64)
            return Interleaved(GameProgram_ImageNamed("dmd68000"), 0, size, bytes);
        return kind == DATAEAST_DMD_128X32 && FixedTop(GameProgram_ImageNamed("dmd6809"), size, bytes);
    }
    return false;
}

// System 80: the 2 KiB from 0x1000 (the data block) and the 8 KiB from 0x2000 (the program) as
// the table's set cuts them: pieces of 2, 0, 4 and 4 KiB from 0x1000, -, 0x2000 and 0x3000, or
// of 8 KiB from 0x2000 and 2 KiB from 0x1000 (4 KiB: its upper half is the CPU's 0x9000).
bool GSys80Rom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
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
bool GSys3Rom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
              std::string* bytes) {
    if (target.data == &GSys3_MainRom.Data) return Slice(image, 0, size, bytes);
    return target.data == &GSys3_DmdRom.Data && FixedTop(GameProgram_ImageNamed("gsys3_dmd_game"), size, bytes);
}

// Alvin G: the main ROM is the image; the display board's first piece holds the display program
// in both halves (the board reads its upper half from code address 0).
bool AlvinGRom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
               std::string* bytes) {
    if (target.data == &AlvinG_MainRom.Data) return Slice(image, 0, size, bytes);
    const std::vector<uint8_t>& display = GameProgram_ImageNamed("alving_dmd_game");
    if (target.data != &AlvinG_DisplayPieces[0].Data || size != 0x10000 || display.empty()) return false;
    Slice(display, 0, 0x8000, bytes);
    *bytes += *bytes;
    return true;
}

// Corvexa: the fixed top of both banked ROMs, the game's on the main board and dmd6809 on the
// display board.
bool CorvexaRom(int, const std::vector<uint8_t>& image, const PBRomTarget& target, uint32_t size,
                std::string* bytes) {
    if (target.data == &Corvexa_MainRom.Data) return FixedTop(image, size, bytes);
    return target.data == &Corvexa_DmdRom.Data && FixedTop(GameProgram_ImageNamed("dmd6809"), size, bytes);
}

const GameProgram kPrograms[] = {
    {EmuFamily::Wpc, "wpc_data_game", WpcRom, true},
    {EmuFamily::Sys7, "sys7_game", Sys7Rom},
    {EmuFamily::Sys9, "sys9_game", Sys9Rom},
    {EmuFamily::Sys11, "sys11_game", Sys11Rom},
    {EmuFamily::Mpu35, "mpu35_game", Mpu35Rom},
    {EmuFamily::Ravelmark, "ravelmark_game", RavelmarkRom},
    {EmuFamily::GSys80, "gsys80_game", GSys80Rom},
    {EmuFamily::GSys3, "gsys3_game", GSys3Rom},
    {EmuFamily::DataEast, "dataeast_game", DataEastRom},
    {EmuFamily::AlvinG, "alving_game", AlvinGRom},
    {EmuFamily::Corvexa, "corvexa_game", CorvexaRom},
};

} // namespace game_programs

const GameProgram* GameProgram_Of(EmuFamily family) {
    for (const GameProgram& p : game_programs::kPrograms)
        if (p.family == family) return &p;
    return nullptr;
}

const std::vector<uint8_t>& GameProgram_Image(const GameProgram& program, std::string* error) {
    const std::vector<uint8_t>& image = GameProgram_ImageNamed(program.name);
    if (image.empty() && error)
        *error = std::string("the game program ") + program.name + " was not built (" + PB_GAME_PROGRAMS_DIR +
                 "/" + program.name + ".s19 or .bin; tests/CMakeLists.txt assembles it)";
    return image;
}

const std::vector<uint8_t>& GameProgram_ImageNamed(const std::string& name) {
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
    return it->second;
}

std::map<RSID, std::string> GameProgram_Roms(int tableId, RSID cpu, RSID cpu2, RSID dmd,
                                             const std::vector<uint8_t>* program) {
    std::map<RSID, std::string> roms;
    EmuHW_ClearFromInitialized();
    const RSID sources[3] = {cpu, cpu2, dmd};
    PBRomRoute routes[kPBRomRoutesMax];
    const int count = TableRoms_Routes(tableId, routes, kPBRomRoutesMax);
    const GameProgram* game = GameProgram_Of(EmuSetup_FamilyOf(tableId));
    const std::vector<uint8_t> none;
    for (int i = 0; i < count; ++i) {
        const RSID rsid = TableRoms_RouteRsid(routes[i], sources[routes[i].source]);
        // The size the board wants there, as the catalogue's check knows it before any set-up.
        const uint32_t size = EmuSetup_RomSize(tableId, routes[i].target.data);
        if (rsid == 0 || size == 0) continue;
        std::string bytes;
        const bool fromProgram = game && (program || game->playsWithoutDataFile);
        if (!fromProgram || !game->rom(tableId, program ? *program : none, routes[i].target, size, &bytes))
            bytes.assign(size, '\0');
        roms[rsid] = bytes;
    }
    return roms;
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
