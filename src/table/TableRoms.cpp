// The ROM slots of every board family and the resources of the table that fill them.

#include "table/TableRoms.h"

#include "boards/AlvinG.h"
#include "boards/BoardCommon.h"
#include "boards/BoardRom.h"
#include "boards/Corvexa.h"
#include "boards/DataEast.h"
#include "boards/DataEastDmd.h"
#include "boards/EmuTableSetup.h"
#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "boards/Sys11Board.h"
#include "boards/Sys6Board.h"
#include "boards/Sys7Board.h"
#include "boards/Sys9Board.h"
#include "boards/Wpc.h"

#include <initializer_list>

namespace table_roms {

// Wraps the caller's array while TableRoms_Routes fills it. The count never passes max: with max 8
// a ninth route is dropped and the count stays 8, with nothing to tell the caller. Entries 0 to
// count - 1 are the valid ones.
struct RouteList {
    PBRomRoute* out;
    int max;
    int count;

    void Add(int8_t source, int8_t item, bool required, PBRomTarget target) {
        if (count < max) out[count++] = PBRomRoute{source, item, uint8_t(required ? 1 : 0), target};
    }
    // Items first, first + 1, ... of the source's package into the pieces in order.
    void AddPieces(int8_t source, int8_t first, BoardRomPiece* pieces, int n, bool required) {
        // With first 0 and n 4, items 0 to 3 go to pieces[0] to pieces[3], so n must not exceed
        // the length of the array.
        for (int i = 0; i < n; ++i) Add(source, int8_t(first + i), required, PBRomTarget_Of(pieces[i]));
    }
};

bool IdIn(int id, std::initializer_list<int> ids) {
    for (int v : ids)
        if (v == id) return true;
    return false;
}

// The MPU35 tables keep their images in other places of the board's four: which image each item
// of the CPU ROM's package fills.
void AddMpu35(RouteList& list, int tableId) {
    // For these two ids items 0, 1 and 2 go to pieces 0, 1 and 3; piece 2 gets no route.
    if (IdIn(tableId, {67, 106})) {
        const int images[] = {0, 1, 3};
        for (int item = 0; item < 3; ++item)
            list.Add(kPBRomSourceCpu, int8_t(item), true, PBRomTarget_Of(Mpu35_RomPieces[images[item]]));
        return;
    }
    // The other ids have two images, for pieces 1 and 3, so pieces 0 and 2 get no route.
    list.Add(kPBRomSourceCpu, 0, true, PBRomTarget_Of(Mpu35_RomPieces[1]));
    list.Add(kPBRomSourceCpu, 1, true, PBRomTarget_Of(Mpu35_RomPieces[3]));
}

} // namespace table_roms

int TableRoms_Routes(int tableId, PBRomRoute* out, int max) {
    using namespace table_roms;
    RouteList list{out, max, 0};
    // There is no default case: a family that has no case here yields no routes and a count of 0.
    switch (EmuSetup_FamilyOf(tableId)) {
    case EmuFamily::Wpc:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(Wpc_CpuRom));
        break;
    case EmuFamily::Corvexa:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(Corvexa_MainRom));
        list.Add(kPBRomSourceDmd, -1, true, PBRomTarget_Of(Corvexa_DmdRom));
        break;
    case EmuFamily::Ravelmark:
        list.AddPieces(kPBRomSourceCpu, 0, Ravelmark_RomPieces, 4, true);
        break;
    case EmuFamily::Sys6:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(Sys6_RomPiece));
        break;
    case EmuFamily::Sys7:
        list.AddPieces(kPBRomSourceCpu, 0, Sys7_RomPieces, 4, true);
        break;
    case EmuFamily::Sys9:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(Sys9_RomPieces[0]));
        list.Add(kPBRomSourceCpu2, -1, true, PBRomTarget_Of(Sys9_RomPieces[1]));
        break;
    case EmuFamily::Sys11:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(Sys11_RomPieces[0]));
        list.Add(kPBRomSourceCpu2, -1, true, PBRomTarget_Of(Sys11_RomPieces[1]));
        break;
    case EmuFamily::Mpu35:
        AddMpu35(list, tableId);
        break;
    case EmuFamily::GSys80: {
        // The System 80 and 80A sets are three pieces, for images 0, 2 and 3; the 80B sets two,
        // for images 0 and 1. The table needs every piece of its set.
        const bool threePieces = IdIn(tableId, {17, 37, 38, 39, 63});
        // The bool picks the row and the item picks the column. Table 17 uses row 1, so its items
        // 0, 1 and 2 fill images 0, 2 and 3. An id outside the list uses row 0, where the -1 ends
        // the loop after two items.
        const int images[2][3] = {{0, 1, -1}, {0, 2, 3}};
        // The item < 3 test has to come first, because the second row has no -1 to stop the loop
        // before the end of the row.
        for (int item = 0; item < 3 && images[threePieces][item] >= 0; ++item)
            list.Add(kPBRomSourceCpu, int8_t(item), true,
                     PBRomTarget_Of(GSys80_RomPieces.Image[images[threePieces][item]]));
        break;
    }
    case EmuFamily::GSys3:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(GSys3_MainRom));
        list.Add(kPBRomSourceDmd, -1, true, PBRomTarget_Of(GSys3_DmdRom));
        break;
    case EmuFamily::DataEast:
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(DataEast_PieceA));
        list.Add(kPBRomSourceCpu2, -1, true, PBRomTarget_Of(DataEast_PieceB));
        list.Add(kPBRomSourceDmd, -1, true, PBRomTarget_Of(DataEastDmd_Rom));
        break;
    case EmuFamily::AlvinG:
        // The same source serves two ways: the resource itself is the main ROM, and its package
        // also supplies the optional display pieces below.
        list.Add(kPBRomSourceCpu, -1, true, PBRomTarget_Of(AlvinG_MainRom));
        // The dot-matrix machines keep the display board's three pieces in items 1 to 3 of the
        // CPU ROM's package; the alphanumeric ones have none.
        for (int i = 0; i < 3; ++i)
            list.Add(kPBRomSourceCpu, int8_t(i + 1), false, PBRomTarget_Of(AlvinG_DisplayPieces[i]));
        break;
    case EmuFamily::None:
    case EmuFamily::OutsideLibrary:
        break;
    }
    return list.count;
}

RSID TableRoms_RouteRsid(const PBRomRoute& route, RSID source) {
    // Without this test a missing source with item 2 would turn into resource id 2.
    if (source == 0) return 0;
    // Item -1 must not reach the sum below: for source 0x970000 it would wrap to 0x96FFFF, an id
    // in another package.
    if (route.item < 0) return source;
    // The item replaces the low 16 bits and is not added to them: source 0x970005 with item 2
    // gives 0x970002.
    return RSID((uint32_t(source) & 0xFFFF0000u) + uint32_t(route.item));
}

// Clears the slots of all families whatever table is loaded, so it needs no table id. A slot that
// TableRoms_Routes can fill has to be listed here too, or it would keep pointing at the previous
// table's image.
void TableRoms_ClearSlots() {
    for (BoardRomSlot* slot :
         {&Wpc_CpuRom, &Corvexa_MainRom, &Corvexa_DmdRom, &GSys3_MainRom, &GSys3_DmdRom, &DataEast_PieceA,
          &DataEast_PieceB, &DataEastDmd_Rom, &AlvinG_MainRom, &AlvinG_DisplayPieces[0],
          &AlvinG_DisplayPieces[1], &AlvinG_DisplayPieces[2], &GSys80_RomPieces.Image[0],
          &GSys80_RomPieces.Image[1], &GSys80_RomPieces.Image[2], &GSys80_RomPieces.Image[3]})
        *slot = BoardRomSlot{};
    // Resets just the image pointer and its size; anything else a piece holds is kept.
    auto clear = [](BoardRomPiece* pieces, int n) {
        for (int i = 0; i < n; ++i) {
            pieces[i].Data = nullptr;
            pieces[i].DataSize = 0;
        }
    };
    clear(Ravelmark_RomPieces, 4);
    clear(&Sys6_RomPiece, 1);
    clear(Sys7_RomPieces, 4);
    clear(Sys9_RomPieces, 2);
    clear(Sys11_RomPieces, 2);
    clear(Mpu35_RomPieces, 4);
}
