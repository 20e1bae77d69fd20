// The 6809 assembler of tools/asm6809: the hand-encoded WPC ROMs of the board and table tests
// assembled from their sources, every addressing mode run on the project's 6809 core, and the
// assembler's expressions, directives, passes, listing, errors and image layout.

#include "Assembler.h"

#include "support/TempDir.h"

#include "emu/cpu/M6809.h"
#include "fixtures/roms/WpcGameRom.h"
#include "fixtures/roms/WpcTestRom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace asm6809_test {

std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(PB_SOURCE_DIR) + "/tests/fixtures/roms/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixed top 32 KiB of an assembled source against the same range of a hand-encoded image.
void ExpectTopMatches(const std::string& source, const std::vector<uint8_t>& image) {
    const asm6809::Program program = asm6809::Assemble(ReadSource(source));
    ASSERT_TRUE(program.Ok()) << program.ErrorText(source);
    ASSERT_EQ(image.size(), 0x10000u);
    int differences = 0;
    for (uint32_t a = 0x8000; a < 0x10000; ++a) {
        if (program.memory[a] == image[a]) continue;
        if (++differences <= 8)
            ADD_FAILURE() << source << " at $" << std::hex << a << ": assembled " << int(program.memory[a])
                          << ", hand-encoded " << int(image[a]);
    }
    EXPECT_EQ(differences, 0);
}

TEST(Asm6809, TheHandEncodedWpcRomsAssembleFromTheirSources) {
    ExpectTopMatches("wpc_test.asm", wpc_test_rom::Build(0x10000));
    ExpectTopMatches("wpc_game.asm", wpc_game_rom::Build(0x10000));
}

// ---- Every addressing mode, assembled and run for one instruction on the 6809 core ----

uint8_t gMemory[0x10000];

uint8_t Read8(uint16_t a) {
    return gMemory[a];
}
uint16_t Read16(uint16_t a) {
    return uint16_t(gMemory[a] << 8 | gMemory[uint16_t(a + 1)]);
}
void Write8(uint16_t a, uint8_t v) {
    gMemory[a] = v;
}
void Write16(uint16_t a, uint16_t v) {
    gMemory[a] = uint8_t(v >> 8);
    gMemory[uint16_t(a + 1)] = uint8_t(v);
}

// What memory holds before each instruction: a byte that names its address, so a load shows
// which address the operand reached.
uint8_t Pattern(uint32_t a) {
    return uint8_t((a * 7u) ^ (a >> 8) ^ 0x5Au);
}
uint16_t PatternWord(uint32_t a) {
    return uint16_t(Pattern(a) << 8 | Pattern(a + 1));
}

constexpr uint16_t kOrg = 0x8000;
constexpr uint16_t kTarget = 0x6000; // where every pointer of an indirect operand points
constexpr int32_t kLoaded = -1;      // the expected value is what the effective address holds

struct AddressingCase {
    const char* line;
    int length;           // bytes the assembler emits
    char reg;             // register the instruction sets: A B D X Y U S, P (PC), C (CC), p (DP)
    int32_t value;        // its value, or kLoaded
    uint16_t ea = 0;      // the effective address (for kLoaded, and for a store)
    uint16_t pointer = 0; // an indirect operand's pointer lies here (the effective address is kTarget)
    char reg2 = 0;        // a second register the instruction changes (auto increment)
    uint16_t value2 = 0;
};

// Before each case: X $1200, Y $2200, U $3200, S $4200, A $05, B $80 (D $0580), DP $20, CC 0.
const AddressingCase kAddressing[] = {
    {"LDA #$5A", 2, 'A', 0x5A},
    {"LDX #$1234", 3, 'X', 0x1234},
    {"CMPD #$0580", 4, 'C', 0x04},
    {"LDA $2030", 2, 'A', kLoaded, 0x2030},  // direct (SETDP $20)
    {"LDA >$2030", 3, 'A', kLoaded, 0x2030}, // extended by force
    {"LDA <$30", 2, 'A', kLoaded, 0x2030},   // direct by force
    {"LDA $1234", 3, 'A', kLoaded, 0x1234},  // extended
    {"LDA ,X", 2, 'A', kLoaded, 0x1200},     // no offset
    {"LDA 0,X", 2, 'A', kLoaded, 0x1200},    // a zero offset takes none
    {"LDA 5,Y", 2, 'A', kLoaded, 0x2205},    // 5-bit offset
    {"LDA -16,U", 2, 'A', kLoaded, 0x31F0},  // 5-bit, negative
    {"LDA 100,S", 3, 'A', kLoaded, 0x4264},  // 8-bit
    {"LDA -128,X", 3, 'A', kLoaded, 0x1180}, // 8-bit, negative
    {"LDA $300,X", 4, 'A', kLoaded, 0x1500}, // 16-bit
    {"LDA <3,X", 3, 'A', kLoaded, 0x1203},   // 8-bit by force
    {"LDA >3,X", 4, 'A', kLoaded, 0x1203},   // 16-bit by force
    {"LDA A,X", 2, 'A', kLoaded, 0x1205},    // accumulator offsets
    {"LDA B,Y", 2, 'A', kLoaded, 0x2180},    // B is signed
    {"LDA D,U", 2, 'A', kLoaded, 0x3780},
    {"LDA ,X+", 2, 'A', kLoaded, 0x1200, 0, 'X', 0x1201}, // auto increment, decrement
    {"LDA ,Y++", 2, 'A', kLoaded, 0x2200, 0, 'Y', 0x2202},
    {"LDA ,-U", 2, 'A', kLoaded, 0x31FF, 0, 'U', 0x31FF},
    {"LDA ,--S", 2, 'A', kLoaded, 0x41FE, 0, 'S', 0x41FE},
    {"LDA $8040,PCR", 3, 'A', kLoaded, 0x8040},      // PC-relative, 8 bits
    {"LDA $9000,PCR", 4, 'A', kLoaded, 0x9000},      // PC-relative, 16 bits
    {"LDA 10,PC", 3, 'A', kLoaded, 0x800D},          // a plain PC offset
    {"LDA [,X]", 2, 'A', kLoaded, kTarget, 0x1200},  // indirect
    {"LDA [5,Y]", 3, 'A', kLoaded, kTarget, 0x2205}, // no 5-bit indirect
    {"LDA [$300,U]", 4, 'A', kLoaded, kTarget, 0x3500},
    {"LDA [A,S]", 2, 'A', kLoaded, kTarget, 0x4205},
    {"LDA [D,X]", 2, 'A', kLoaded, kTarget, 0x1780},
    {"LDA [,Y++]", 2, 'A', kLoaded, kTarget, 0x2200, 'Y', 0x2202},
    {"LDA [,--U]", 2, 'A', kLoaded, kTarget, 0x31FE, 'U', 0x31FE},
    {"LDA [$5000]", 4, 'A', kLoaded, kTarget, 0x5000}, // extended indirect
    {"LDA [$8040,PCR]", 3, 'A', kLoaded, kTarget, 0x8040},
    {"LDY 2,X", 3, 'Y', kLoaded, 0x1202}, // page 2, 16-bit load
    {"LDS [$5000]", 5, 'S', kLoaded, kTarget, 0x5000},
    {"LDU -2,S", 2, 'U', kLoaded, 0x41FE},
    {"CMPU #$3200", 4, 'C', 0x04},          // page 3
    {"CMPS <$30", 3, 'C', 0x09, 0, 0x2030}, // $4200 - $6000: N and C
    {"LEAX 10,Y", 2, 'X', 0x220A},
    {"LEAU [,S]", 2, 'U', kTarget, 0, 0x4200},
    {"LEAS -1,S", 2, 'S', 0x41FF},
    {"STB $2040", 2, 0, 0, 0x2040}, // stores: B ($80) at the address
    {"STB [$5000]", 4, 0, 0, kTarget, 0x5000},
    {"STB ,U+", 2, 'U', 0x3201, 0x3200},
    {"CLR 7,X", 2, 0, 0, 0x1207}, // read-modify-write: the byte is 0
    {"JMP [$5000]", 4, 'P', kTarget, 0, 0x5000},
    {"JSR ,X", 2, 'P', 0x1200},
    {"BNE $8010", 2, 'P', 0x8010},
    {"BRA *", 2, 'P', 0x8000},
    {"BSR $7F90", 2, 'P', 0x7F90},
    {"LBRA $9000", 3, 'P', 0x9000},
    {"LBNE $7000", 4, 'P', 0x7000},
    {"LBSR $1000", 3, 'P', 0x1000},
    {"TFR X,Y", 2, 'Y', 0x1200},
    {"EXG A,B", 2, 'D', 0x8005},
    {"TFR A,DP", 2, 'p', 0x05},
    {"PSHS A,B,X", 2, 'S', 0x41FC},
    {"PULS D", 2, 'D', kLoaded, 0x4200},
    {"PULU Y,PC", 2, 'P', kLoaded, 0x3202},
    {"ORCC #$50", 2, 'C', 0x50},
    {"INCA", 1, 'A', 0x06},
    {"SWI", 1, 'P', 0xA000},
};

class Asm6809Modes : public testing::TestWithParam<AddressingCase> {};

TEST_P(Asm6809Modes, TheCoreRunsWhatTheAssemblerEncodes) {
    const AddressingCase& k = GetParam();
    const std::string source = "        SETDP $20\n        ORG $8000\n        " + std::string(k.line) + "\n";
    const asm6809::Program program = asm6809::Assemble(source);
    ASSERT_TRUE(program.Ok()) << program.ErrorText(k.line);
    ASSERT_EQ(program.high - program.low, uint32_t(k.length)) << k.line;

    for (uint32_t a = 0; a < 0x10000; ++a) gMemory[a] = Pattern(a);
    for (uint32_t a = program.low; a < program.high; ++a) gMemory[a] = program.memory[a];
    if (k.pointer) Write16(k.pointer, kTarget);
    Write16(0xFFF8, 0xA000); // the core takes SWI through the IRQ entry
    Write16(0xFFFA, 0xA000);

    M6809Context c{};
    M6809_Init(&c);
    c.Read8 = Read8;
    c.Read16 = Read16;
    c.Write8 = Write8;
    c.Write16 = Write16;
    c.SetPC(kOrg);
    c.SetX(0x1200);
    c.SetY(0x2200);
    c.SetU(0x3200);
    c.SetS(0x4200);
    c.SetD(0x0580);
    c.SetDP(0x20);
    c.SetCCR(0);
    uint8_t cycles = 0;
    ASSERT_EQ(M6809_Execute(&c, &cycles), 0) << k.line << ": the core does not know the opcode";

    const bool wide = k.reg != 0 && std::strchr("DXYUSP", k.reg) != nullptr;
    const uint32_t loaded = wide ? PatternWord(k.ea) : Pattern(k.ea);
    const uint32_t expected = k.value == kLoaded ? loaded : uint32_t(k.value);
    uint32_t actual = 0;
    switch (k.reg) {
    case 'A':
        actual = c.A();
        break;
    case 'D':
        actual = c.D();
        break;
    case 'X':
        actual = c.X();
        break;
    case 'Y':
        actual = c.Y();
        break;
    case 'U':
        actual = c.U();
        break;
    case 'S':
        actual = c.S();
        break;
    case 'P':
        actual = c.PC();
        break;
    case 'C':
        actual = c.CCR();
        break;
    case 'p':
        actual = c.DP();
        break;
    default:
        actual = expected;
        break;
    }
    EXPECT_EQ(actual, expected) << k.line << ": register " << k.reg;
    // Instructions that do not jump end right after the bytes the assembler emitted.
    if (k.reg != 'P') {
        EXPECT_EQ(c.PC(), kOrg + k.length) << k.line;
    }
    if (k.reg2) {
        const uint16_t second = k.reg2 == 'X' ? c.X() : k.reg2 == 'Y' ? c.Y() : k.reg2 == 'U' ? c.U() : c.S();
        EXPECT_EQ(second, k.value2) << k.line << ": register " << k.reg2;
    }
    // Stores and read-modify-writes: the byte at the effective address.
    if (std::strncmp(k.line, "STB", 3) == 0) {
        EXPECT_EQ(gMemory[k.ea], 0x80) << k.line;
    }
    if (std::strncmp(k.line, "CLR", 3) == 0) {
        EXPECT_EQ(gMemory[k.ea], 0) << k.line;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Asm6809Modes, testing::ValuesIn(kAddressing));

// ---- The language ----

TEST(Asm6809, ExpressionsDirectivesAndForwardReferences) {
    const asm6809::Program p = asm6809::Assemble(R"(
* a comment line
WIDTH   EQU 16
HEIGHT  =   WIDTH*2            ; 32
        ORG $1000
start:  FCB 1,-1,'A,'B',%1010,@17,$1F,0x20
        FDB later,start,WIDTH<<8|HEIGHT
        FCC "AB;C"             ; a ';' inside the text
        FCC /x y/
        FCB "hi",0
        RMB 3
here    FDB *,here-start,(7+1)*2-1,-(3),~0&$FF,17/5,17%5,6^3,$F0>>4
        LDA later              ; a forward reference to page 0 keeps the extended form
        JMP later
        ORG $0010
later   NOP
        END
        FCB $EE                ; after END: not assembled
)");
    ASSERT_TRUE(p.Ok()) << p.ErrorText("source");
    EXPECT_EQ(p.symbols.at("HEIGHT"), 32);
    EXPECT_EQ(p.symbols.at("here"), 0x1000 + 8 + 6 + 4 + 3 + 3 + 3);
    const std::vector<uint8_t> expected = {
        1,    0xFF, 'A',  'B',  0x0A, 0x0F, 0x1F, 0x20,                   // FCB
        0x00, 0x10, 0x10, 0x00, 0x10, 0x20,                               // FDB
        'A',  'B',  ';',  'C',  'x',  ' ',  'y',  'h',  'i',  0,          // FCC, FCB text
        0,    0,    0,                                                    // RMB (nothing written)
        0x10, 0x1B, 0x00, 0x1B, 0x00, 0x0F, 0xFF, 0xFD, 0x00, 0xFF,       // FDB expressions
        0x00, 0x03, 0x00, 0x02, 0x00, 0x05, 0x00, 0x0F, 0xB6, 0x00, 0x10, // LDA later: extended
        0x7E, 0x00, 0x10};                                                // JMP later
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(p.memory[0x1000 + i], expected[i]) << "byte " << i;
    EXPECT_FALSE(p.written[0x1000 + 24]) << "RMB reserves without writing";
    EXPECT_EQ(p.memory[0x0010], 0x12);
    EXPECT_EQ(p.high, 0x1000u + uint32_t(expected.size()));
    EXPECT_EQ(p.low, 0x0010u);
}

TEST(Asm6809, ErrorsNameTheirLinesAndEveryErrorIsReported) {
    const asm6809::Program p = asm6809::Assemble("        ORG $8000\n"
                                                 "one     NOP\n"
                                                 "one     NOP\n"         // 3: twice
                                                 "        LDA missing\n" // 4: undefined
                                                 "        BRA far\n"     // 5: out of reach
                                                 "        FOO\n"         // 6: unknown operation
                                                 "        LDA [,X+]\n"   // 7: no indirect single increment
                                                 "        STA #1\n"      // 8: no immediate store
                                                 "        LDA #300\n"    // 9: not a byte
                                                 "        TFR A,X\n"     // 10: sizes differ
                                                 "        PSHS S\n"      // 11: S is not in the list of PSHS
                                                 "        ORG $9000\n"
                                                 "far     NOP\n"
                                                 "        ORG $9000\n"
                                                 "        NOP\n"); // 15: written twice
    EXPECT_FALSE(p.Ok());
    std::vector<int> lines;
    for (const asm6809::Diagnostic& d : p.errors) lines.push_back(d.line);
    // Line 4 is found by the second pass, which runs only after a clean first one: the first pass
    // stops at its own errors.
    EXPECT_EQ(lines, (std::vector<int>{3, 6, 7, 8, 10, 11})) << p.ErrorText("s");

    // A statement that fails in the second pass keeps its size: the labels after it stay put.
    const asm6809::Program second =
        asm6809::Assemble("        ORG $8000\n        LDA missing\n        BRA far\n        LDA #300\n"
                          "        ORG $9000\nfar     NOP\n        ORG $9000\n        NOP\n");
    lines.clear();
    for (const asm6809::Diagnostic& d : second.errors) lines.push_back(d.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 8})) << second.ErrorText("s");
    EXPECT_NE(second.ErrorText("game.asm").find("game.asm:2: undefined symbol missing"), std::string::npos);
}

TEST(Asm6809, TheListingShowsAddressesBytesAndSymbols) {
    const asm6809::Program p = asm6809::Assemble("VALUE   EQU $1234\n        ORG $C000\nentry   LDX #VALUE\n"
                                                 "        FCC \"ABCDEFG\"\n");
    ASSERT_TRUE(p.Ok());
    EXPECT_NE(p.listing.find("=1234"), std::string::npos) << p.listing;
    EXPECT_NE(p.listing.find(" C000  8E1234      entry   LDX #VALUE"), std::string::npos) << p.listing;
    EXPECT_NE(p.listing.find("C003  4142434445"), std::string::npos) << p.listing;
    EXPECT_NE(p.listing.find("C008  4647"), std::string::npos) << p.listing;
    EXPECT_NE(p.listing.find("entry                    $C000"), std::string::npos) << p.listing;
}

TEST(Asm6809, AnImageHoldsItsRangeAtItsEnd) {
    const asm6809::Program p = asm6809::Assemble("        ORG $FFFE\n        FDB $8000\n        ORG $8000\n"
                                                 "        NOP\n");
    ASSERT_TRUE(p.Ok());
    const std::vector<uint8_t> image = asm6809::Image(p, 0x8000, 0x10000, 0x40000, 0xFF);
    ASSERT_EQ(image.size(), 0x40000u);
    EXPECT_EQ(image[0], 0xFF) << "the banks below the range are filled";
    EXPECT_EQ(image[0x38000], 0x12) << "$8000 lies 32 KiB before the end";
    EXPECT_EQ(image[0x38001], 0xFF) << "unwritten addresses in the range are filled too";
    EXPECT_EQ(image[0x3FFE], 0xFF);
    EXPECT_EQ(image[0x3FFFE], 0x80);
    EXPECT_EQ(image[0x3FFFF], 0x00);
    EXPECT_EQ(asm6809::Image(p, 0x8000, 0x8001, 0, 0).size(), 1u);
}

// A file of a source folder includes another beside it: its lines stand in its place, and an error
// in it names that file and its own line.
TEST(Asm6809, AnIncludedFileStandsInItsPlaceAndItsErrorsNameIt) {
    TempDir dir;
    dir.Write("main.asm",
              "VALUE   EQU $42\n        ORG $8000\n        INCLUDE \"part.inc\"\n        LDB #2\n");
    dir.Write("part.inc", "        LDA #VALUE\npart    NOP\n");
    const asm6809::Program p = asm6809::AssembleFile(dir.File("main.asm"));
    ASSERT_TRUE(p.Ok()) << p.ErrorText("main.asm");
    const std::vector<uint8_t> code = {0x86, 0x42, 0x12, 0xC6, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(p.memory.begin() + 0x8000, p.memory.begin() + 0x8005), code);
    EXPECT_EQ(p.symbols.at("part"), 0x8002);

    dir.Write("part.inc", "        NOP\n        LDA missing\n");
    const asm6809::Program broken = asm6809::AssembleFile(dir.File("main.asm"));
    EXPECT_EQ(broken.ErrorText("main.asm"), "part.inc:2: undefined symbol missing\n");
    dir.Write("main.asm", "        NOP\n        INCLUDE gone.inc\n");
    EXPECT_EQ(asm6809::AssembleFile(dir.File("main.asm")).ErrorText("main.asm"),
              "main.asm:2: gone.inc cannot be read\n");
    // A file that includes itself ends at the nesting limit.
    dir.Write("main.asm", "        INCLUDE main.asm\n");
    EXPECT_NE(asm6809::AssembleFile(dir.File("main.asm")).ErrorText("main.asm").find("nested too deep"),
              std::string::npos);
}

} // namespace asm6809_test

namespace asm6809_test {

// A 6800 source of crasm's dialect (the shared 6800 game) included into a 6809 one: each statement
// becomes the 6809's that do the same (TAB with its flags, TST clearing C as the 6800's does),
// each CODE scope keeps its own local labels, crasm's IF picks its lines and DB is FCB.
TEST(Asm6809, A6800SourceBecomesThe6809StatementsThatDoTheSame) {
    TempDir dir;
    dir.Write("main.asm", "WIDE    EQU 2\n        ORG $8000\n        INCLUDE6800 part.inc\n        NOP\n");
    dir.Write("part.inc", "        code\n"
                          "first   ldaa #1\n"
                          ".l      inx\n"
                          "        bne .l\n"
                          "        tab\n"
                          "        IF WIDE=2\n"
                          "        pshb\n"
                          "        ELSE\n"
                          "        pula\n"
                          "        ENDC\n"
                          "        code\n"
                          ".l      tst 0,x\n"
                          "        bra .l\n"
                          "        db 'A'-54,$FF\n");
    const asm6809::Program p = asm6809::AssembleFile(dir.File("main.asm"));
    ASSERT_TRUE(p.Ok()) << p.ErrorText("main.asm");
    const std::vector<uint8_t> code = {0x86, 0x01, 0x30, 0x01, 0x26, 0xFC, 0x1F, 0x89, 0x5D, 0x34,
                                       0x04, 0x6D, 0x84, 0x1C, 0xFE, 0x20, 0xFA, 0x0B, 0xFF, 0x12};
    EXPECT_EQ(std::vector<uint8_t>(p.memory.begin() + 0x8000, p.memory.begin() + 0x8000 + long(code.size())),
              code);
    EXPECT_EQ(p.symbols.at("first"), 0x8000);

    // An error in the 6800 file names its own line.
    dir.Write("part.inc", "        ldaa #1\n        staa missing\n");
    EXPECT_EQ(asm6809::AssembleFile(dir.File("main.asm")).ErrorText("main.asm"),
              "part.inc:2: undefined symbol missing\n");
}

// The conditions, nested: only the lines of the parts that hold are assembled; a condition must be
// known where it stands and closed.
TEST(Asm6809, ConditionsAssembleOnlyThePartsThatHold) {
    const asm6809::Program p = asm6809::Assemble("        ORG $8000\n"
                                                 "        IFGT 3\n"
                                                 "        IFEQ 1\n"
                                                 "skipped NOP\n"
                                                 "        ELSE\n"
                                                 "        LDA #1\n"
                                                 "        ENDC\n"
                                                 "        ELSE\n"
                                                 "        IFNE 1\n"
                                                 "        LDA #2\n"
                                                 "        ELSE\n"
                                                 "        LDA #3\n"
                                                 "        ENDC\n"
                                                 "        ENDC\n"
                                                 "        IFLE -1\n"
                                                 "        CLRA\n"
                                                 "        ENDC\n");
    ASSERT_TRUE(p.Ok()) << p.ErrorText("conditions");
    const std::vector<uint8_t> code = {0x86, 0x01, 0x4F};
    EXPECT_EQ(std::vector<uint8_t>(p.memory.begin() + 0x8000, p.memory.begin() + 0x8003), code);
    EXPECT_EQ(p.high, 0x8003u);
    EXPECT_EQ(p.symbols.count("skipped"), 0u);

    const struct {
        const char* source;
        const char* error;
    } kBroken[] = {
        {"        ENDC\n", "x:1: ENDC without a condition\n"},
        {"        IFEQ 0\n        NOP\n", "x:2: a condition without its ENDC\n"},
        {"        IFEQ later\n        ENDC\nlater   NOP\n",
         "x:1: IFEQ needs a value known where it stands\n"},
        {"        IFEQ 0\n        ELSE\n        ELSE\n        ENDC\n",
         "x:3: a second ELSE for one condition\n"},
    };
    for (const auto& k : kBroken) EXPECT_EQ(asm6809::Assemble(k.source).ErrorText("x"), k.error) << k.source;
}

} // namespace asm6809_test
