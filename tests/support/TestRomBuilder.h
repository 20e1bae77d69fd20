#pragma once

// Builds the test ROMs of the board tests from their sources (tests/fixtures/roms/) with the
// Debian assemblers that scripts/setup.sh installs: crasm (6800), ca65 and ld65 (6502, 65C02),
// sdas8051 and sdld (8051), m68k-linux-gnu-as, -ld and -objcopy (68000). The result is a 64 KiB
// image of the CPU's address space (bytes the program leaves are 0xFF), or for the 68000 the flat
// image from address 0.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class TestRomCpu { M6800, M6502, M65C02, I8051, M68000 };

struct TestRom {
    std::vector<uint8_t> image; // empty when the build failed
    std::string log;            // what the tools said
};

// segments: for the 6502 family, ld65 segment names and their start addresses (other CPUs place
// code with their own origin directives and ignore it). The 6800 programs include files beside
// them: crasm runs in their folder.
TestRom BuildTestRom(TestRomCpu cpu, const std::string& sourcePath,
                     const std::vector<std::pair<std::string, uint32_t>>& segments = {});

// The S1 records of a Motorola S-record file (crasm's output) into a 64 KiB image whose other
// bytes are 0xFF; false for a record with a bad checksum or a file without records.
bool TestRom_FromSRecords(const std::string& text, std::vector<uint8_t>& image);

// The bytes [from, from + size) of an image, 0xFF past its end.
std::vector<uint8_t> TestRomSlice(const std::vector<uint8_t>& image, uint32_t from, uint32_t size);
