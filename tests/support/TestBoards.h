#pragma once

// Our own test ROMs (tests/fixtures/roms/) laid out as each board family's table set-up expects
// its ROM images, and a family's machine started on them for a table id as the table set-up
// does it: for the board tests and the fuzz targets. The programs are built once per process
// (with the assemblers of support/TestRomBuilder.h); a family whose program cannot be built has
// no ROMs.

#include <cstdint>
#include <vector>

enum class TestBoard {
    Wpc,
    Corvexa,
    Ravelmark,
    Sys6,
    Sys7,
    Sys9,
    Sys11,
    Mpu35,
    GSys80,
    GSys3,
    DataEast,
    AlvinG
};

struct TestBoardFamily {
    TestBoard board;
    const char* name;
    int (*setup)(int tableId);
    std::vector<int> tables; // the family's tables our ROMs run on
};
// Every family, in the order of the enumeration.
const std::vector<TestBoardFamily>& TestBoard_Families();

// Places the family's ROMs for the table id. Every family but the WPC board runs it after its
// set-up, which chose the sizes of the pieces; the WPC ROM (its size from the table's row) is in
// place before the set-up, which checks it. false when the family's program could not be built.
bool TestBoard_PlaceRoms(TestBoard board, int tableId);

// The machine of a table id: EmuHW and the ROM slots cleared (as a table's load clears them), the
// chips powered on, the WPC ROM, the family's set-up, the other ROMs, the sound-command table (may
// be null) and the boards' sound forwarders, then Emu_Init. 1 when all succeeded.
int TestBoard_Start(TestBoard board, int tableId, const void* soundCommandTable);

// The display 6809 program of the Corvexa and Data East 128x32 boards (the same latch at 0x3003
// and status at 0x4000), for the last 32 KiB of a display ROM of `size` bytes whose 16 KiB banks
// each hold their number at offset 0x100:
//   8000 10 CE 2F FF      LDS #$2FFF
//   8004 1C AF            ANDCC #$AF     IRQ and FIRQ in
//   8006 7C 00 10 loop    INC $0010
//   8009 20 FB            BRA loop
//   800B B6 30 03 irq     LDA $3003      the command; busy off
//   800E B7 00 11         STA $0011
//   8011 B7 40 00         STA $4000      status = command
//   8014 7C 00 12         INC $0012
//   8017 3B               RTI
//   8018 7C 00 13 firq    INC $0013
//   801B 3B               RTI
// with FIRQ at 0x8018, IRQ at 0x800B and reset at 0x8000.
std::vector<uint8_t> Display6809Rom(uint32_t size);

// The main 6809 monitor of the Corvexa board in its 256 KiB ROM (commands of 4 bytes: op,
// address high, address low, value; the count at 0x80, the commands at 0x100):
//   8000 10 CE 1F FF         LDS #$1FFF
//   8004 1C AF               ANDCC #$AF       IRQ and FIRQ in
//   8006 7C 00 84    main    INC $0084
//   8009 B6 00 80            LDA $0080        commands waiting
//   800C 27 F8               BEQ main
//   800E 8E 01 00            LDX #$0100
//   8011 A6 84       next    LDA ,X           op
//   8013 E6 03               LDB 3,X          value
//   8015 10 AE 01            LDY 1,X          address
//   8018 81 01               CMPA #1
//   801A 26 04               BNE notpoke
//   801C E7 A4               STB ,Y
//   801E 20 08               BRA done
//   8020 81 02       notpoke CMPA #2
//   8022 26 04               BNE done
//   8024 E6 A4               LDB ,Y
//   8026 E7 03               STB 3,X
//   8028 30 04       done    LEAX 4,X
//   802A 7A 00 80            DEC $0080
//   802D 26 E2               BNE next
//   802F 20 D5               BRA main
//   8031 7C 00 85    firq    INC $0085
//   8034 3B                  RTI
//   8035 7C 00 86    irq     INC $0086
//   8038 3B                  RTI
// Each 16 KiB bank holds 0xB0 + its number at offset 0x100.
std::vector<uint8_t> CorvexaMonitorRom();
