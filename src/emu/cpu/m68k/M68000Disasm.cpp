// 68000-family disassembler: one line of assembler text per instruction, for the 68000 to 68040
// (with the 68020/68030 coprocessor forms); forms the selected processor lacks show as illegal.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "emu/cpu/m68k/M68000.h"

namespace {

// State shared by the handlers for the one instruction being decoded. M68K_Disassemble fills it,
// calls a handler that takes no arguments, then reads the text back out. Since there is a single
// instance and the text helpers return static buffers, one call must finish before the next
// begins.
struct M68KDasmState {
    // Address of the next unread byte. Read16 and Read32 advance it, so its distance from the
    // start address is the instruction length that M68K_Disassemble returns.
    uint32_t dasmPc;
    // The first instruction word. Handlers take registers, conditions and addressing modes from
    // it; it stays unchanged while the extension words are read.
    uint32_t dasmIr;
    // Processor being disassembled for, as one bit that is tested against the group masks below.
    uint32_t dasmCpuBits;
    char dasmText[100];
    // Trailing note with the resolved address of a PC-relative operand. It is empty unless
    // M68K_DasmEaText meets that mode, and is appended after the main text.
    char dasmHelperText[100];
};

M68KDasmState gDasm;

typedef void (*DasmHandler)();

// One instruction form. It matches an opcode when (opcode & mask) == match and EaFits accepts the
// addressing mode. The number of set bits in mask also acts as the priority when several rows
// match.
struct DasmRow {
    DasmHandler handler;
    uint32_t mask;
    uint32_t match;
    // Permitted addressing modes, one bit each: 0x800 Dn, 0x400 An, 0x200 (An), 0x100 (An)+, 0x080
    // -(An), 0x040 (d16,An), 0x020 indexed, 0x010 absolute word, 0x008 absolute long, 0x004
    // immediate, 0x002 (d16,PC), 0x001 PC indexed. For example, 0x3F8 is memory that can be
    // altered. Zero means the form has no field to check.
    uint32_t eaMask;
};

// Processor groups.
constexpr uint32_t kCpu010Plus = 0x1E;
// The union of the 68020, 68030 and 68040 bits (0x04, 0x08 and 0x10), so a form tagged with it is
// accepted for each of the three.
constexpr uint32_t kCpu020Plus = 0x1C;
constexpr uint32_t kCpu020Only = 0x04;
constexpr uint32_t kCpu040 = 0x10;

// Indexed by opcode bits 11-8, so the order is fixed by the instruction encoding. For branches,
// the first two slots are taken by bra and bsr, whose table rows are more specific than the
// conditional ones.
const char* const kConditions[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                     "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
// Indexed by a six-bit coprocessor condition. Entries 32 to 63 are placeholders, which lets a
// masked value of 0 to 63 be used as an index without a range check.
const char* const kCpConditions[64] = {
    "f",   "eq",  "ogt", "oge", "olt", "ole", "ogl", "or", "un", "ueq", "ugt", "uge",  "ult",
    "ule", "ne",  "t",   "sf",  "seq", "gt",  "ge",  "lt", "le", "gl",  "gle", "ngle", "ngl",
    "nle", "nlt", "nge", "ngt", "sne", "st",  "?",   "?",  "?",  "?",   "?",   "?",    "?",
    "?",   "?",   "?",   "?",   "?",   "?",   "?",   "?",  "?",  "?",   "?",   "?",    "?",
    "?",   "?",   "?",   "?",   "?",   "?",   "?",   "?",  "?",  "?",   "?",   "?"};
// Three-bit immediate counts, where an encoded 0 stands for 8. Used by addq, subq and the shifts
// with an immediate count.
const int kQuick[8] = {8, 1, 2, 3, 4, 5, 6, 7};

// ---------------------------------------------------------------------------------------------
// Reading and formatting
// ---------------------------------------------------------------------------------------------

uint32_t Read16() {
    // The mask keeps the result within 16 bits, which M68K_Disassemble relies on when it uses the
    // first word as an index into the 65536-entry handler table.
    const uint32_t v = M68KBus.Read16(gDasm.dasmPc) & 0xFFFF;
    gDasm.dasmPc += 2;
    return v;
}

// Consumes four bytes as one value. Handlers must read extension words in instruction order,
// because each read moves the shared position.
uint32_t Read32() {
    const uint32_t v = M68KBus.Read32(gDasm.dasmPc);
    gDasm.dasmPc += 4;
    return v;
}

// The attribute makes the compiler check the arguments of each call against its format string.
void Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the whole instruction text; it does not append. Output longer than the buffer is cut
// off and still terminated.
void Text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(gDasm.dasmText, sizeof(gDasm.dasmText), format, args);
    va_end(args);
}

// Register number in bits 11-9, the second register or count field in most two-operand forms.
inline uint32_t FieldX() {
    return (gDasm.dasmIr >> 9) & 7;
}
// Register number in bits 2-0. In forms with an effective address these same bits are the register
// part of that address.
inline uint32_t FieldY() {
    return gDasm.dasmIr & 7;
}
inline const char* Cond() {
    return kConditions[(gDasm.dasmIr >> 8) & 15];
}

// True when the selected processor's bit is in the group. Unlike Require, it leaves the text
// alone.
bool Allowed(uint32_t group) {
    return (gDasm.dasmCpuBits & group) != 0;
}

// Writes the illegal text and answers false when the selected processor lacks the form.
bool Require(uint32_t group);

} // namespace

// Widens a 16-bit displacement to 32 bits with its sign, so that a plain unsigned addition also
// goes backwards: 0xFFFE becomes 0xFFFFFFFE, and adding that to 0x1002 wraps to 0x1000.
uint32_t M68K_DasmSignExtend16(uint32_t value) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value & 0xFFFF)));
}

// Formats the low byte as a signed value, so 0xFE gives -$2 and 0x10 gives $10. Higher bits are
// ignored, which lets callers pass a whole opcode or extension word. The result lives in a static
// buffer until the next call of this function.
const char* M68K_DasmSignedHex8(uint32_t value) {
    static char buffer[20];
    value &= 0xFF;
    // The most negative value needs its own case: negating 0x80 and masking with 0x7F would leave
    // 0 and print -$0.
    if (value == 0x80)
        snprintf(buffer, sizeof(buffer), "-$80");
    else if (value & 0x80)
        snprintf(buffer, sizeof(buffer), "-$%x", (0u - value) & 0x7F);
    else
        snprintf(buffer, sizeof(buffer), "$%x", value & 0x7F);
    return buffer;
}

// The 16-bit counterpart, with its own static buffer: 0xFFF0 gives -$10. Bits above 15 are
// dropped, so sign-extended words can be passed as they are.
const char* M68K_DasmSignedHex16(uint32_t value) {
    static char buffer[20];
    value &= 0xFFFF;
    // Same reason as in the byte version: 0x8000 negated under the 0x7FFF mask would be 0.
    if (value == 0x8000)
        snprintf(buffer, sizeof(buffer), "-$8000");
    else if (value & 0x8000)
        snprintf(buffer, sizeof(buffer), "-$%x", (0u - value) & 0x7FFF);
    else
        snprintf(buffer, sizeof(buffer), "$%x", value & 0x7FFF);
    return buffer;
}

// The 32-bit counterpart: 0xFFFFFFFF gives -$1. The lowest value is again a separate case, as its
// magnitude does not fit in 31 bits.
const char* M68K_DasmSignedHex32(uint32_t value) {
    static char buffer[20];
    if (value == 0x80000000u)
        snprintf(buffer, sizeof(buffer), "-$80000000");
    else if (value & 0x80000000u)
        snprintf(buffer, sizeof(buffer), "-$%x", (0u - value) & 0x7FFFFFFF);
    else
        snprintf(buffer, sizeof(buffer), "$%x", value & 0x7FFFFFFF);
    return buffer;
}

// Reads an immediate operand from the instruction stream and formats it unsigned. It advances the
// read position, so it must be called exactly once per operand and in encoding order. The text is
// in a static buffer that the next call overwrites.
const char* M68K_DasmImmediate(int size) {
    static char buffer[20];
    uint32_t v;
    // A byte immediate still occupies a full extension word, with the value in the low half. The
    // whole word is consumed, otherwise the following operands would be read from the wrong place.
    if (size == 0)
        v = Read16() & 0xFF;
    else if (size == 1)
        v = Read16();
    else
        v = Read32();
    snprintf(buffer, sizeof(buffer), "#$%x", v);
    return buffer;
}

namespace {

// Signed immediate of the size, "#" and the signed hex text.
const char* SignedImmediate(int size) {
    static char buffer[24];
    const char* t;
    if (size == 0)
        t = M68K_DasmSignedHex8(Read16());
    else if (size == 1)
        t = M68K_DasmSignedHex16(Read16());
    else
        t = M68K_DasmSignedHex32(Read32());
    snprintf(buffer, sizeof(buffer), "#%s", t);
    return buffer;
}

// "%c%d.%c" of an index word, with "*%d" for a scale.
void IndexText(char* out, size_t size, uint32_t ext) {
    const uint32_t scale = (ext >> 9) & 3;
    if (scale != 0)
        snprintf(out, size, "%c%u.%c*%d", (ext & 0x8000) ? 'A' : 'D', (ext >> 12) & 7,
                 (ext & 0x800) ? 'l' : 'w', 1 << scale);
    else
        snprintf(out, size, "%c%u.%c", (ext & 0x8000) ? 'A' : 'D', (ext >> 12) & 7,
                 (ext & 0x800) ? 'l' : 'w');
}

// Indexed forms, base "A%d" or "PC".
void IndexedEa(char* out, size_t size, const char* base) {
    const uint32_t ext = Read16();
    char index[16];
    IndexText(index, sizeof(index), ext);
    // Brief form. With base A0, the word 0x1C04 gives ($4,A0,D1.l*4); a displacement of zero is
    // omitted from the text.
    if ((ext & 0x100) == 0) {
        if ((ext & 0xFF) == 0)
            snprintf(out, size, "(%s,%s)", base, index);
        else
            snprintf(out, size, "(%s,%s,%s)", M68K_DasmSignedHex8(ext), base, index);
        return;
    }
    // Base and index are both suppressed here and the base displacement is null. In the second
    // test the outer displacement is null too, so no part of the address remains: 0x01D0 & 0xE2 is
    // 0xC0 and prints 0.
    if ((ext & 0xE4) == 0xC4 || (ext & 0xE2) == 0xC0) {
        snprintf(out, size, "0");
        return;
    }
    uint32_t bd = 0;
    // Size codes 0 and 1 carry no base displacement, so nothing is read for them; 2 is a word and
    // 3 a long. These bytes come before the outer displacement, so the two reads must stay in this
    // order.
    const uint32_t bdSize = (ext >> 4) & 3;
    if (bdSize == 2)
        bd = M68K_DasmSignExtend16(Read16());
    else if (bdSize == 3)
        bd = Read32();
    uint32_t od = 0;
    const uint32_t odSize = ext & 3;
    // An outer displacement follows only for size codes 2 (word) and 3 (long). A masked value of
    // 0x44 to 0x47 means the index is suppressed while bit 2 is set, a combination for which no
    // displacement is consumed.
    if (!(odSize < 2 || (ext & 0x47) > 0x43)) od = odSize == 2 ? M68K_DasmSignExtend16(Read16()) : Read32();
    const bool hasBase = (ext & 0x80) == 0;
    const bool hasIndex = (ext & 0x40) == 0;
    // Selects the indirection: 0 is none, 1 to 3 put the index inside the brackets, 5 to 7 put it
    // after them. The value 4 gets no brackets.
    const uint32_t iis = ext & 7;
    const bool pre = iis >= 1 && iis <= 3;
    const bool post = iis > 4;

    char text[80];
    size_t n = 0;
    bool any = false;
    // Appends raw text. A piece that would not leave space for the terminator is dropped whole, so
    // n stays below the buffer size.
    auto put = [&](const char* s) {
        const size_t l = strlen(s);
        if (n + l < sizeof(text)) {
            memcpy(text + n, s, l);
            n += l;
        }
        text[n] = '\0';
    };
    // Appends an operand part, with a comma before each one but the first. Brackets go through put
    // directly so that they do not count as parts.
    auto piece = [&](const char* s) {
        if (any) put(",");
        put(s);
        any = true;
    };
    // The order of these steps produces the syntax. With base A0 and words 0x1926, 0x0010, 0x0004
    // the result is ([$10,A0],D1.l,$4); with 0x1922 as the first word the index moves inside:
    // ([$10,A0,D1.l],$4).
    put("(");
    if (pre || post) put("[");
    if (bd != 0) piece(M68K_DasmSignedHex16(bd));
    if (hasBase) piece(base);
    if (post) put("]");
    if (hasIndex) piece(index);
    if (pre) put("]");
    if (od != 0) piece(M68K_DasmSignedHex16(od));
    put(")");
    snprintf(out, size, "%s", text);
}

} // namespace

// Turns a six-bit mode and register field into operand text, reading the extension words that the
// mode needs. Only the low six bits of the opcode count, so a caller can also pass a field it has
// built itself. The size matters just for immediates, where it decides how many bytes are
// consumed.
const char* M68K_DasmEaText(uint32_t opcode, int size) {
    // Two buffers used in turn, so the results of two consecutive calls can be held at once. A
    // third call overwrites the first result.
    static char buffers[2][80];
    static int which = 0;
    which ^= 1;
    char* out = buffers[which];
    const size_t cap = sizeof(buffers[0]);
    const uint32_t field = opcode & 0x3F;
    const uint32_t reg = opcode & 7;
    // Modes 0 to 6 use the low three bits as a register number. Mode 7 falls through to the second
    // switch, where those bits select the mode itself.
    switch (field >> 3) {
    case 0:
        snprintf(out, cap, "D%u", reg);
        return out;
    case 1:
        snprintf(out, cap, "A%u", reg);
        return out;
    case 2:
        snprintf(out, cap, "(A%u)", reg);
        return out;
    case 3:
        snprintf(out, cap, "(A%u)+", reg);
        return out;
    case 4:
        snprintf(out, cap, "-(A%u)", reg);
        return out;
    case 5:
        snprintf(out, cap, "(%s,A%u)", M68K_DasmSignedHex16(Read16()), reg);
        return out;
    case 6: {
        char base[4];
        snprintf(base, sizeof(base), "A%u", reg);
        IndexedEa(out, cap, base);
        return out;
    }
    default:
        break;
    }
    switch (field) {
    case 56:
        snprintf(out, cap, "$%x.w", Read16());
        break;
    case 57:
        snprintf(out, cap, "$%x.l", Read32());
        break;
    case 58: {
        // The base of a PC-relative address is the address of the extension word, so it must be
        // captured before Read16 moves on. For an instruction at $1000 whose displacement word at
        // $1002 is $10, the operand is ($10,PC) and the note shows $1012.
        const uint32_t at = gDasm.dasmPc;
        const uint32_t w = Read16();
        snprintf(out, cap, "(%s,PC)", M68K_DasmSignedHex16(w));
        snprintf(gDasm.dasmHelperText, sizeof(gDasm.dasmHelperText), "; ($%x)",
                 at + M68K_DasmSignExtend16(w));
        break;
    }
    case 59:
        IndexedEa(out, cap, "PC");
        break;
    case 60:
        snprintf(out, cap, "%s", M68K_DasmImmediate(size));
        break;
    // Mode 7 with register 5, 6 or 7 names no addressing mode. Nothing is read for it.
    default:
        snprintf(out, cap, "INVALID %x", field);
        break;
    }
    return out;
}

// Shows the opcode word as data. It serves as the handler for opcodes that match no row, for the
// ILLEGAL instruction itself, and as the result of a failed Require.
void M68K_DasmIllegal() {
    Text("dc.w $%04x; ILLEGAL", gDasm.dasmIr);
}

namespace {

// Handlers call this before reading any extension word. A rejected form therefore consumes just
// the opcode, and the next disassembly starts two bytes on.
bool Require(uint32_t group) {
    if (Allowed(group)) return true;
    M68K_DasmIllegal();
    return false;
}

// Operand text for the address field of the current opcode. It may consume extension words, so any
// word that precedes the operand in the encoding must have been read already.
const char* Ea(int size) {
    return M68K_DasmEaText(gDasm.dasmIr, size);
}
const char* SizeName(int size) {
    return size == 0 ? "b" : (size == 1 ? "w" : "l");
}
// Declared here because d_movec uses it ahead of its definition.
const char* CpuNote(uint32_t code);

// ---------------------------------------------------------------------------------------------
// Handlers. Sizes: 0 byte, 1 word, 2 long.
// ---------------------------------------------------------------------------------------------

void d_1010() {
    Text("dc.w    $%04x; opcode 1010", gDasm.dasmIr);
}
void d_1111() {
    Text("dc.w    $%04x; opcode 1111", gDasm.dasmIr);
}
void d_abcd_rr() {
    Text("abcd    D%u, D%u", FieldY(), FieldX());
}
void d_abcd_mm() {
    Text("abcd    -(A%u), -(A%u)", FieldY(), FieldX());
}
void d_sbcd_rr() {
    Text("sbcd    D%u, D%u", FieldY(), FieldX());
}
void d_sbcd_mm() {
    Text("sbcd    -(A%u), -(A%u)", FieldY(), FieldX());
}

// Extended and decimal arithmetic has two forms, told apart by opcode bit 3: data registers or
// predecremented memory. The source is the low register field and the destination the one in bits
// 11-9.
template <int Size> void d_addx_rr() {
    Text("addx.%s  D%u, D%u", SizeName(Size), FieldY(), FieldX());
}
template <int Size> void d_addx_mm() {
    Text("addx.%s  -(A%u), -(A%u)", SizeName(Size), FieldY(), FieldX());
}
template <int Size> void d_subx_rr() {
    Text("subx.%s  D%u, D%u", SizeName(Size), FieldY(), FieldX());
}
template <int Size> void d_subx_mm() {
    Text("subx.%s  -(A%u), -(A%u)", SizeName(Size), FieldY(), FieldX());
}
template <int Size> void d_cmpm() {
    Text("cmpm.%s  (A%u)+, (A%u)+", SizeName(Size), FieldY(), FieldX());
}

// "<name>.<size> <ea>, D<x>" with the name padded to 8 columns.
void EaToReg(const char* name, int size, char reg) {
    char head[16];
    snprintf(head, sizeof(head), "%s.%s", name, SizeName(size));
    Text("%-8s%s, %c%u", head, Ea(size), reg, FieldX());
}
// The reverse direction, with the data register as the source. Rows that use it for add, sub, and,
// or allow just alterable memory modes; the register modes of those opcodes belong to addx, subx,
// abcd, sbcd, exg, pack and unpk.
void RegToEa(const char* name, int size) {
    char head[16];
    snprintf(head, sizeof(head), "%s.%s", name, SizeName(size));
    const uint32_t x = FieldX();
    Text("%-8sD%u, %s", head, x, Ea(size));
}

template <int Size> void d_add_er() {
    EaToReg("add", Size, 'D');
}
template <int Size> void d_add_re() {
    RegToEa("add", Size);
}
template <int Size> void d_and_er() {
    EaToReg("and", Size, 'D');
}
template <int Size> void d_and_re() {
    RegToEa("and", Size);
}
template <int Size> void d_or_er() {
    EaToReg("or", Size, 'D');
}
template <int Size> void d_or_re() {
    RegToEa("or", Size);
}
template <int Size> void d_sub_er() {
    EaToReg("sub", Size, 'D');
}
template <int Size> void d_sub_re() {
    RegToEa("sub", Size);
}
template <int Size> void d_eor() {
    RegToEa("eor", Size);
}
template <int Size> void d_cmp() {
    EaToReg("cmp", Size, 'D');
}
// Forms with an address register as destination exist for word and long only, so the table has no
// byte rows for them.
template <int Size> void d_adda() {
    EaToReg("adda", Size, 'A');
}
template <int Size> void d_suba() {
    EaToReg("suba", Size, 'A');
}
template <int Size> void d_cmpa() {
    EaToReg("cmpa", Size, 'A');
}
template <int Size> void d_movea() {
    EaToReg("movea", Size, 'A');
}
void d_chk_16() {
    EaToReg("chk", 1, 'D');
}
void d_divs() {
    EaToReg("divs", 1, 'D');
}
void d_divu() {
    EaToReg("divu", 1, 'D');
}
void d_muls() {
    EaToReg("muls", 1, 'D');
}
void d_mulu() {
    EaToReg("mulu", 1, 'D');
}
// The size passed is without effect: the row's mask 0x27B excludes immediates, the one mode that
// looks at it. The same holds for jmp, jsr and pea.
void d_lea() {
    Text("lea     %s, A%u", Ea(2), FieldX());
}

// Bit operations with the bit number in a data register. Byte size matters only to btst, whose
// mask 0xBFF also admits an immediate operand.
void d_bchg_r() {
    Text("bchg    D%u, %s", FieldX(), Ea(0));
}
void d_bclr_r() {
    Text("bclr    D%u, %s", FieldX(), Ea(0));
}
void d_bset_r() {
    Text("bset    D%u, %s", FieldX(), Ea(0));
}
void d_btst_r() {
    Text("btst    D%u, %s", FieldX(), Ea(0));
}

// Immediate to effective address: signed (addi, subi, cmpi) or unsigned (andi, eori, ori).
void ImmSigned(const char* name, int size) {
    char head[16], imm[24];
    snprintf(head, sizeof(head), "%s.%s", name, SizeName(size));
    // The immediate is formatted in a statement of its own because its words precede those of the
    // address operand. As two arguments of one call the order of the reads would be unspecified in
    // C++.
    snprintf(imm, sizeof(imm), "%s", SignedImmediate(size));
    Text("%-8s%s, %s", head, imm, Ea(size));
}
void ImmUnsigned(const char* name, int size) {
    char head[16], imm[24];
    snprintf(head, sizeof(head), "%s.%s", name, SizeName(size));
    // Copying matters twice here: it fixes the read order, and it saves the text from the static
    // buffer that an immediate operand in Ea would reuse.
    snprintf(imm, sizeof(imm), "%s", M68K_DasmImmediate(size));
    Text("%-8s%s, %s", head, imm, Ea(size));
}
template <int Size> void d_addi() {
    ImmSigned("addi", Size);
}
template <int Size> void d_subi() {
    ImmSigned("subi", Size);
}
template <int Size> void d_cmpi() {
    ImmSigned("cmpi", Size);
}
// Compare with a PC-relative operand, which needs a 68020 or later. These opcodes have their own
// full-mask rows, as the general cmpi rows exclude the PC modes.
template <int Size> void d_cmpi_pc() {
    if (!Require(kCpu020Plus)) return;
    char head[16], imm[24];
    snprintf(head, sizeof(head), "cmpi.%s", SizeName(Size));
    snprintf(imm, sizeof(imm), "%s", SignedImmediate(Size));
    Text("%-8s%s, %s; (2+)", head, imm, Ea(Size));
}
template <int Size> void d_andi() {
    ImmUnsigned("andi", Size);
}
template <int Size> void d_eori() {
    ImmUnsigned("eori", Size);
}
template <int Size> void d_ori() {
    ImmUnsigned("ori", Size);
}
// The logical operations on CCR and SR have the bit pattern of an immediate destination.
// Fixed-opcode rows catch them, and the general rows leave that mode out of their masks.
void d_andi_ccr() {
    Text("andi    %s, CCR", M68K_DasmImmediate(0));
}
void d_eori_ccr() {
    Text("eori    %s, CCR", M68K_DasmImmediate(0));
}
void d_ori_ccr() {
    Text("ori     %s, CCR", M68K_DasmImmediate(0));
}
void d_andi_sr() {
    Text("andi    %s, SR", M68K_DasmImmediate(1));
}
void d_eori_sr() {
    Text("eori    %s, SR", M68K_DasmImmediate(1));
}
void d_ori_sr() {
    Text("ori     %s, SR", M68K_DasmImmediate(1));
}

// The bit number is an extension word ahead of the operand's own words, so it is read and copied
// first.
void StaticBit(const char* name) {
    char imm[24];
    snprintf(imm, sizeof(imm), "%s", M68K_DasmImmediate(0));
    Text("%-8s%s, %s", name, imm, Ea(0));
}
void d_bchg_s() {
    StaticBit("bchg");
}
void d_bclr_s() {
    StaticBit("bclr");
}
void d_bset_s() {
    StaticBit("bset");
}
void d_btst_s() {
    StaticBit("btst");
}

// The count sits in the opcode, so only the address operand can consume further words. For 0x5040
// the field is 0 and the text is addq.w  #8, D0.
template <int Size> void d_addq() {
    Text("addq.%s  #%d, %s", SizeName(Size), kQuick[FieldX()], Ea(Size));
}
template <int Size> void d_subq() {
    Text("subq.%s  #%d, %s", SizeName(Size), kQuick[FieldX()], Ea(Size));
}

// Register shifts and rotates: name index, size; immediate or register count.
const char* const kShiftNames[8] = {"asr", "asl", "lsr", "lsl", "roxr", "roxl", "ror", "rol"};
// Immediate count in bits 11-9, with 0 meaning 8. The register being shifted is in bits 2-0.
template <int Kind, int Size> void d_shift_s() {
    char head[16];
    snprintf(head, sizeof(head), "%s.%s", kShiftNames[Kind], SizeName(Size));
    Text("%-8s#%d, D%u", head, kQuick[FieldX()], FieldY());
}
// Same layout as d_shift_s, but bits 11-9 name the data register that holds the count.
template <int Kind, int Size> void d_shift_r() {
    char head[16];
    snprintf(head, sizeof(head), "%s.%s", kShiftNames[Kind], SizeName(Size));
    Text("%-8sD%u, D%u", head, FieldX(), FieldY());
}
// Memory shifts work on a word and show no count. The size handed to Ea does not affect the text,
// because the rows' mask 0x3F8 admits no immediate.
template <int Kind> void d_shift_ea() {
    char head[16];
    snprintf(head, sizeof(head), "%s.w", kShiftNames[Kind]);
    Text("%-8s%s", head, Ea(Kind < 2 ? 1 : 2));
}

// Common form for instructions with a single sized operand, with the mnemonic padded to eight
// columns.
void OneEa(const char* name, int size) {
    char head[16];
    snprintf(head, sizeof(head), "%s.%s", name, SizeName(size));
    Text("%-8s%s", head, Ea(size));
}
template <int Size> void d_clr() {
    OneEa("clr", Size);
}
template <int Size> void d_neg() {
    OneEa("neg", Size);
}
template <int Size> void d_negx() {
    OneEa("negx", Size);
}
template <int Size> void d_not() {
    OneEa("not", Size);
}
template <int Size> void d_tst() {
    OneEa("tst", Size);
}
// Covers the operands tst gained with the 68020: PC-relative, immediate, and address registers for
// word and long. The plain tst rows exclude these modes, so older processors show them as illegal.
template <int Size> void d_tst_020() {
    if (!Require(kCpu020Plus)) return;
    char head[16];
    snprintf(head, sizeof(head), "tst.%s", SizeName(Size));
    Text("%-8s%s; (2+)", head, Ea(Size));
}
void d_nbcd() {
    Text("nbcd    %s", Ea(0));
}
void d_tas() {
    Text("tas     %s", Ea(0));
}
void d_jmp() {
    Text("jmp     %s", Ea(2));
}
void d_jsr() {
    Text("jsr     %s", Ea(2));
}
void d_pea() {
    Text("pea     %s", Ea(2));
}

template <int Size> void d_move() {
    char src[80];
    // The source's extension words come before the destination's, so the source is decoded first
    // and kept in a local copy.
    snprintf(src, sizeof(src), "%s", Ea(Size));
    // MOVE stores its destination with register and mode swapped relative to the source field, so
    // they are rearranged into the usual order. For 0x2340 bits 11-9 give register 1 and bits 8-6
    // give mode 5, making 0x29, which is (d16,A1).
    const uint32_t dest = ((gDasm.dasmIr >> 9) & 7) | ((gDasm.dasmIr >> 3) & 0x38);
    Text("move.%s  %s, %s", SizeName(Size), src, M68K_DasmEaText(dest, Size));
}
void d_move_to_ccr() {
    Text("move    %s, CCR", Ea(0));
}
void d_move_to_sr() {
    Text("move    %s, SR", Ea(1));
}
void d_move_fr_sr() {
    Text("move    SR, %s", Ea(1));
}
void d_move_fr_ccr() {
    if (Require(kCpu010Plus)) Text("move    CCR, %s; (1+)", Ea(0));
}
void d_move_to_usp() {
    Text("move    A%u, USP", FieldY());
}
void d_move_fr_usp() {
    Text("move    USP, A%u", FieldY());
}
void d_swap() {
    Text("swap    D%u", FieldY());
}
void d_ext_16() {
    Text("ext.w   D%u", FieldY());
}
void d_ext_32() {
    Text("ext.l   D%u", FieldY());
}
void d_unlk() {
    Text("unlk    A%u", FieldY());
}
void d_exg_dd() {
    Text("exg     D%u, D%u", FieldX(), FieldY());
}
void d_exg_aa() {
    Text("exg     A%u, A%u", FieldX(), FieldY());
}
void d_exg_da() {
    Text("exg     D%u, A%u", FieldX(), FieldY());
}
// The data is the low byte of the opcode itself, shown signed: 0x70FF gives moveq   #-$1, D0.
void d_moveq() {
    Text("moveq   #%s, D%u", M68K_DasmSignedHex8(gDasm.dasmIr), FieldX());
}
void d_link_16() {
    const uint32_t y = FieldY();
    Text("link    A%u, %s", y, SignedImmediate(1));
}
void d_link_32() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t y = FieldY();
    Text("link    A%u, %s; (2+)", y, SignedImmediate(2));
}
// The operand is the new status register value, formatted as a signed word like the link
// displacement.
void d_stop() {
    Text("stop    %s", SignedImmediate(1));
}
void d_rtd() {
    if (Require(kCpu010Plus)) Text("rtd     %s; (1+)", SignedImmediate(1));
}
void d_trap() {
    Text("trap    #$%x", gDasm.dasmIr & 0xF);
}
void d_bkpt() {
    if (Require(kCpu010Plus)) Text("bkpt #%u; (1+)", FieldY());
}
void d_movep_re_16() {
    Text("movep.w D%u, ($%x,A%u)", FieldX(), Read16(), FieldY());
}
void d_movep_re_32() {
    Text("movep.l D%u, ($%x,A%u)", FieldX(), Read16(), FieldY());
}
void d_movep_er_16() {
    const uint32_t d = Read16();
    Text("movep.w ($%x,A%u), D%u", d, FieldY(), FieldX());
}
void d_movep_er_32() {
    const uint32_t d = Read16();
    Text("movep.l ($%x,A%u), D%u", d, FieldY(), FieldX());
}
void d_nop() {
    Text("nop");
}
void d_reset() {
    Text("reset");
}
void d_rte() {
    Text("rte");
}
void d_rtr() {
    Text("rtr");
}
void d_rts() {
    Text("rts");
}
void d_trapv() {
    Text("trapv");
}

// Branches: targets are absolute.
void d_bcc_8() {
    const uint32_t target =
        gDasm.dasmPc + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(gDasm.dasmIr & 0xFF)));
    Text("b%-2s     %x", Cond(), target);
}
void d_bcc_16() {
    // Captured before the displacement is read, since the base is the address of the displacement
    // word and not the end of the instruction. The longer forms below do the same.
    const uint32_t at = gDasm.dasmPc;
    Text("b%-2s     %x", Cond(), at + M68K_DasmSignExtend16(Read16()));
}
void d_bcc_32() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t at = gDasm.dasmPc;
    Text("b%-2s     %x; (2+)", Cond(), at + Read32());
}
// Unconditional branches and calls, with form 0 for a displacement in the opcode, 1 for a word and
// 2 for a long. The table picks the form: a low opcode byte of 0x00 selects the word and 0xFF the
// long.
void Branch(const char* name, int form) {
    if (form == 0) {
        const uint32_t target =
            gDasm.dasmPc +
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(gDasm.dasmIr & 0xFF)));
        Text("%s     %x", name, target);
        return;
    }
    const uint32_t at = gDasm.dasmPc;
    if (form == 1) {
        Text("%s     %x", name, at + M68K_DasmSignExtend16(Read16()));
        return;
    }
    // Only the long form depends on the processor, so the check comes after the shorter forms have
    // returned and before the displacement is read.
    if (!Require(kCpu020Plus)) return;
    Text("%s     %x; (2+)", name, at + Read32());
}
void d_bra_8() {
    Branch("bra", 0);
}
void d_bra_16() {
    Branch("bra", 1);
}
void d_bra_32() {
    Branch("bra", 2);
}
void d_bsr_8() {
    Branch("bsr", 0);
}
void d_bsr_16() {
    Branch("bsr", 1);
}
void d_bsr_32() {
    Branch("bsr", 2);
}
// The usual name for the decrement-and-branch whose condition is false. Its row has 13 mask bits
// against 9 for d_dbcc, so it wins for opcodes 0x51C8 to 0x51CF.
void d_dbra() {
    const uint32_t at = gDasm.dasmPc;
    Text("dbra    D%u, %x", FieldY(), at + M68K_DasmSignExtend16(Read16()));
}
void d_dbcc() {
    const uint32_t at = gDasm.dasmPc;
    Text("db%-2s    D%u, %x", Cond(), FieldY(), at + M68K_DasmSignExtend16(Read16()));
}
// Address register mode is missing from this row's mask because those opcodes are the DBcc family,
// and mode 7 codes 2 to 4 are the trapcc forms.
void d_scc() {
    Text("s%-2s     %s", Cond(), Ea(0));
}
// The three trapcc forms differ in whether no operand, a word or a long follows. The operand must
// be consumed even though it is plain data, or the reported length would be short.
void d_trapcc_0() {
    if (Require(kCpu020Plus)) Text("trap%-2s; (2+)", Cond());
}
void d_trapcc_16() {
    if (!Require(kCpu020Plus)) return;
    char imm[24];
    snprintf(imm, sizeof(imm), "#$%x", Read16());
    Text("trap%-2s  %s; (2+)", Cond(), imm);
}
void d_trapcc_32() {
    if (!Require(kCpu020Plus)) return;
    char imm[24];
    snprintf(imm, sizeof(imm), "#$%x", Read32());
    Text("trap%-2s  %s; (2+)", Cond(), imm);
}

// MOVEM register lists.
void RegisterList(char* out, size_t size, uint32_t mask, bool predecrement) {
    out[0] = '\0';
    size_t n = 0;
    auto bit = [&](int reg) { // reg 0..15 = D0..A7
        // With a predecrement destination the mask is stored in reverse, with D0 in bit 15 and A7
        // in bit 0. So 0xC002 reads as D0-D1/A6 there, while in the normal order bit 0 is D0.
        const int b = predecrement ? 15 - reg : reg;
        return ((mask >> b) & 1) != 0;
    };
    for (int kind = 0; kind < 2; ++kind) {
        const char letter = kind == 0 ? 'D' : 'A';
        int i = 0;
        while (i < 8) {
            if (!bit(kind * 8 + i)) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < 8 && bit(kind * 8 + j + 1)) ++j;
            char run[32];
            if (j > i)
                snprintf(run, sizeof(run), "%s%c%d-%c%d", n ? "/" : "", letter, i, letter, j);
            else
                snprintf(run, sizeof(run), "%s%c%d", n ? "/" : "", letter, i);
            const size_t l = strlen(run);
            // Copies the run with its terminator only if it fits. The longest list, three pairs of
            // each kind, takes 35 characters, so the callers' 64-byte buffers hold every mask.
            if (n + l < size) {
                memcpy(out + n, run, l + 1);
                n += l;
            }
            i = j + 1;
        }
    }
}
template <int Size> void d_movem_re() {
    // The register mask is the first extension word, ahead of any words of the address operand.
    const uint32_t mask = Read16();
    char list[64];
    // Mode 4 is -(An), the one mode that uses the reversed mask order.
    RegisterList(list, sizeof(list), mask, ((gDasm.dasmIr >> 3) & 7) == 4);
    Text("movem.%s %s, %s", SizeName(Size), list, Ea(Size));
}
template <int Size> void d_movem_er() {
    const uint32_t mask = Read16();
    char list[64];
    // Loading from memory has no predecrement mode in its rows, so the mask is always in normal
    // order.
    RegisterList(list, sizeof(list), mask, false);
    const char* ea = Ea(Size);
    Text("movem.%s %s, %s", SizeName(Size), ea, list);
}

// ---- 68010 ----
void d_moves() {
    if (!Require(kCpu010Plus)) return;
    // Matches the 0, 1, 2 size codes used elsewhere. The value 3 cannot occur because the table
    // has rows for the first three encodings only.
    const int size = (gDasm.dasmIr >> 6) & 3;
    const uint32_t ext = Read16();
    const char reg = (ext & 0x8000) ? 'A' : 'D';
    const uint32_t n = (ext >> 12) & 7;
    // Bit 11 of the extension word gives the direction: set means register to memory.
    if (ext & 0x800)
        Text("moves.%s %c%u, %s; (1+)", SizeName(size), reg, n, Ea(size));
    else
        Text("moves.%s %s, %c%u; (1+)", SizeName(size), Ea(size), reg, n);
}
// Moves to or from a control register. The extension word holds the general register in its top
// four bits and the control register code in the low twelve. The processor check covers the
// instruction as such; which processors have the particular register is only noted in the text.
void d_movec() {
    if (!Require(kCpu010Plus)) return;
    const uint32_t ext = Read16();
    const char reg = (ext & 0x8000) ? 'A' : 'D';
    const uint32_t n = (ext >> 12) & 7;
    const uint32_t code = ext & 0xFFF;
    const char* name = nullptr;
    switch (code) {
    case 0x000:
        name = "SFC";
        break;
    case 0x001:
        name = "DFC";
        break;
    case 0x002:
        name = "CACR";
        break;
    case 0x003:
        name = "TC";
        break;
    case 0x004:
        name = "ITT0";
        break;
    case 0x005:
        name = "ITT1";
        break;
    case 0x006:
        name = "DTT0";
        break;
    case 0x007:
        name = "DTT1";
        break;
    case 0x800:
        name = "USP";
        break;
    case 0x801:
        name = "VBR";
        break;
    case 0x802:
        name = "CAAR";
        break;
    case 0x803:
        name = "MSP";
        break;
    case 0x804:
        name = "ISP";
        break;
    case 0x805:
        name = "MMUSR";
        break;
    case 0x806:
        name = "URP";
        break;
    case 0x807:
        name = "SRP";
        break;
    default:
        break;
    }
    char control[24];
    // Codes without a name are shown as a number. They are at most 0xFFF, so the signed formatter
    // does not print a minus sign for them.
    snprintf(control, sizeof(control), "%s", name ? name : M68K_DasmSignedHex16(code));
    // The lowest opcode bit gives the direction: 0x4E7B writes the control register, 0x4E7A reads
    // it.
    if (gDasm.dasmIr & 1)
        Text("movec %c%u, %s; (%s)", reg, n, control, CpuNote(code));
    else
        Text("movec %s, %c%u; (%s)", control, reg, n, CpuNote(code));
}

// Note on the processors that have a control register, using the last digit group of the family
// name: 2,3 means 68020 and 68030. Its cases must be kept in step with the names in d_movec, or a
// named register would be marked with a question mark.
const char* CpuNote(uint32_t code) {
    switch (code) {
    case 0x000:
    case 0x001:
    case 0x800:
    case 0x801:
        return "1+";
    case 0x002:
    case 0x803:
    case 0x804:
        return "2+";
    case 0x802:
        return "2,3";
    case 0x003:
    case 0x004:
    case 0x005:
    case 0x006:
    case 0x007:
    case 0x805:
    case 0x806:
    case 0x807:
        return "4+";
    default:
        return "?";
    }
}

// ---- 68020 ----
void BitFieldOperands(uint32_t ext, char* offset, char* width) {
    if (ext & 0x800)
        snprintf(offset, 8, "D%u", (ext >> 6) & 7);
    else
        snprintf(offset, 8, "%u", (ext >> 6) & 31);
    if (ext & 0x20)
        snprintf(width, 8, "D%u", ext & 7);
    else
        snprintf(width, 8, "%u", (ext & 31) == 0 ? 32u : (ext & 31));
}
// Common to the eight bit field instructions. withReg is 0 for none, 1 for a destination register
// after the field and 2 for a source register before it; the register is in bits 14-12 of the
// extension word.
void BitField(const char* name, int withReg) {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    char offset[8], width[8];
    BitFieldOperands(ext, offset, width);
    // Decoded after the field description, whose word comes first in the encoding.
    const char* ea = Ea(0);
    if (withReg == 0)
        Text("%-8s%s {%s:%s}; (2+)", name, ea, offset, width);
    else if (withReg == 1)
        Text("%-8s%s {%s:%s}, D%u; (2+)", name, ea, offset, width, (ext >> 12) & 7);
    else
        Text("%-8sD%u, %s {%s:%s}; (2+)", name, (ext >> 12) & 7, ea, offset, width);
}
void d_bfchg() {
    BitField("bfchg", 0);
}
void d_bfclr() {
    BitField("bfclr", 0);
}
void d_bfset() {
    BitField("bfset", 0);
}
void d_bftst() {
    BitField("bftst", 0);
}
void d_bfexts() {
    BitField("bfexts", 1);
}
void d_bfextu() {
    BitField("bfextu", 1);
}
void d_bfffo() {
    BitField("bfffo", 1);
}
void d_bfins() {
    BitField("bfins", 2);
}

template <int Size> void d_cas() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    // Prints the compare register, then the update register, then the operand.
    Text("cas.%s   D%u, D%u, %s; (2+)", SizeName(Size), ext & 7, (ext >> 6) & 7, Ea(Size));
}
template <int Size> void d_cas2() {
    if (!Require(kCpu020Plus)) return;
    // Both extension words are read as one long, so the first operand set is in the upper half and
    // the same fields for the second set lie 16 bits lower.
    const uint32_t ext = Read32();
    Text("cas2.%s  D%u:D%u, D%u:D%u, (%c%u):(%c%u); (2+)", SizeName(Size), (ext >> 16) & 7, ext & 7,
         (ext >> 22) & 7, (ext >> 6) & 7, (ext & 0x80000000u) ? 'A' : 'D', (ext >> 28) & 7,
         (ext & 0x8000) ? 'A' : 'D', (ext >> 12) & 7);
}
void d_chk_32() {
    if (Require(kCpu020Plus)) Text("chk.l   %s, D%u; (2+)", Ea(2), FieldX());
}
template <int Size> void d_chk2_cmp2() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    // One opcode serves both instructions; bit 11 of the extension word tells chk2 from cmp2, and
    // bit 15 an address from a data register.
    Text("%s.%s  %s, %c%u; (2+)", (ext & 0x800) ? "chk2" : "cmp2", SizeName(Size), Ea(Size),
         (ext & 0x8000) ? 'A' : 'D', (ext >> 12) & 7);
}
void d_divl() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    const char sign = (ext & 0x800) ? 's' : 'u';
    const uint32_t dq = (ext >> 12) & 7, dr = ext & 7;
    const char* ea = Ea(2);
    // Bit 10 means a 64-bit dividend held in two registers. Otherwise the dividend is 32 bits, and
    // the long mnemonic is used only when the remainder goes to its own register: 0x1001 gives
    // divu.l with D1, 0x1000 gives divul.l with D0:D1.
    if (ext & 0x400)
        Text("div%c.l  %s, D%u:D%u; (2+)", sign, ea, dr, dq);
    else if (dr == dq)
        Text("div%c.l  %s, D%u; (2+)", sign, ea, dq);
    else
        Text("div%cl.l %s, D%u:D%u; (2+)", sign, ea, dr, dq);
}
void d_mull() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    const char sign = (ext & 0x800) ? 's' : 'u';
    const char* ea = Ea(2);
    // Bit 10 asks for the 64-bit product, shown as high:low register pair. Without it only the low
    // register is named.
    if (ext & 0x400)
        Text("mul%c.l %s, D%u:D%u; (2+)", sign, ea, ext & 7, (ext >> 12) & 7);
    else
        Text("mul%c.l  %s, D%u; (2+)", sign, ea, (ext >> 12) & 7);
}
void d_extb_32() {
    if (Require(kCpu020Plus)) Text("extb.l  D%u; (2+)", FieldY());
}
// The adjustment word is read first but printed last. Neither operand form has further extension
// words.
void PackUnpk(const char* name, bool memory) {
    if (!Require(kCpu020Plus)) return;
    const uint32_t adj = Read16();
    if (memory)
        Text("%-8s-(A%u), -(A%u), #$%x; (2+)", name, FieldY(), FieldX(), adj);
    else
        Text("%-8sD%u, D%u, #$%x; (2+)", name, FieldY(), FieldX(), adj);
}
void d_pack_rr() {
    PackUnpk("pack", false);
}
void d_pack_mm() {
    PackUnpk("pack", true);
}
void d_unpk_rr() {
    PackUnpk("unpk", false);
}
void d_unpk_mm() {
    PackUnpk("unpk", true);
}
// Accepted for the 68020 alone, like rtm. The two share opcode base 0x06C0: rtm takes the register
// modes, callm the memory modes its mask allows.
void d_callm() {
    if (!Require(kCpu020Only)) return;
    char imm[24];
    snprintf(imm, sizeof(imm), "%s", M68K_DasmImmediate(0));
    Text("callm   %s, %s; (2)", imm, Ea(0));
}
void d_rtm() {
    if (Require(kCpu020Only)) Text("rtm     %c%u; (2+)", (gDasm.dasmIr & 8) ? 'A' : 'D', FieldY());
}

// Coprocessor forms of the 68020 and 68030.
void d_cpbcc_16() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    const uint32_t disp = M68K_DasmSignExtend16(Read16());
    // Two words have been read since the opcode, so subtracting 4 returns to the address right
    // after it. For an instruction at $1000 with displacement $10 the target is $1002 + $10 =
    // $1012.
    const uint32_t target = (gDasm.dasmPc - 4) + disp;
    Text("%ub%-4s  #%s; %x (extension = %x) (2-3)", FieldX(), kCpConditions[gDasm.dasmIr & 0x3F],
         M68K_DasmSignedHex16(disp), target, ext);
}
void d_cpbcc_32() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext = Read16();
    const uint32_t disp = Read32();
    // Here a word and a long have been read, so 6 is subtracted to reach the same base as in the
    // word form.
    const uint32_t target = (gDasm.dasmPc - 6) + disp;
    Text("%ub%-4s  #%s; %x (extension = %x) (2-3)", FieldX(), kCpConditions[gDasm.dasmIr & 0x3F],
         M68K_DasmSignedHex32(disp), target, ext);
}
void d_cpdbcc() {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext1 = Read16();
    const uint32_t ext2 = Read16();
    const uint32_t disp = M68K_DasmSignExtend16(Read16());
    const uint32_t target = (gDasm.dasmPc - 4) + disp;
    // The condition comes from the first extension word, because the low opcode bits hold the
    // counter register. In the branch forms above it is in the opcode.
    Text("%udb%-4s D%u,#%s; %x (extension = %x) (2-3)", FieldX(), kCpConditions[ext1 & 0x3F], FieldY(),
         M68K_DasmSignedHex16(disp), target, ext2);
}
void d_cpgen() {
    if (Require(kCpu020Plus)) Text("%ugen    #$%x; (2-3)", FieldX(), Read32());
}
void d_cprestore() {
    if (Require(kCpu020Plus)) Text("%urestore %s; (2-3)", FieldX(), Ea(0));
}
void d_cpsave() {
    if (Require(kCpu020Plus)) Text("%usave   %s; (2-3)", FieldX(), Ea(0));
}
void d_cpscc() {
    if (!Require(kCpu020Plus)) return;
    // Both words are consumed before Ea runs, since the operand's own extension words follow them.
    const uint32_t ext1 = Read16();
    const uint32_t ext2 = Read16();
    Text("%us%-4s  %s; (extension = %x) (2-3)", FieldX(), kCpConditions[ext1 & 0x3F], Ea(0), ext2);
}
// The operand argument is 0 for none, 1 for a word and 2 for a long, read after the two extension
// words that all three forms share.
void CpTrap(int operand) {
    if (!Require(kCpu020Plus)) return;
    const uint32_t ext1 = Read16();
    const uint32_t ext2 = Read16();
    if (operand == 0) {
        Text("%utrap%-4s; (extension = %x) (2-3)", FieldX(), kCpConditions[ext1 & 0x3F], ext2);
        return;
    }
    char imm[24];
    snprintf(imm, sizeof(imm), "#$%x", operand == 1 ? Read16() : Read32());
    Text("%utrap%-4s %s; (extension = %x) (2-3)", FieldX(), kCpConditions[ext1 & 0x3F], imm, ext2);
}
void d_cptrapcc_0() {
    CpTrap(0);
}
void d_cptrapcc_16() {
    CpTrap(1);
}
void d_cptrapcc_32() {
    CpTrap(2);
}

// ---- 68040 ----
void Cache(const char* name) {
    if (!Require(kCpu040)) return;
    const uint32_t caches = (gDasm.dasmIr >> 6) & 3;
    switch ((gDasm.dasmIr >> 3) & 3) {
    case 0:
        Text("%s (illegal scope); (4)", name);
        break;
    case 1:
        Text("%sl   %u, (A%u); (4)", name, caches, FieldY());
        break;
    case 2:
        Text("%sp   %u, (A%u); (4)", name, caches, FieldY());
        break;
    default:
        Text("%sa   %u; (4)", name, caches);
        break;
    }
}
void d_cinv() {
    Cache("cinv");
}
void d_cpush() {
    Cache("cpush");
}
void d_move16_pi_pi() {
    // The second register is not in the opcode but in bits 14-12 of an extension word. The other
    // move16 forms carry a 32-bit absolute address instead.
    if (Require(kCpu040)) Text("move16  (A%u)+, (A%u)+; (4)", FieldY(), (Read16() >> 12) & 7);
}
void d_move16_pi_al() {
    if (Require(kCpu040)) Text("move16  (A%u)+, #$%x; (4)", FieldY(), Read32());
}
void d_move16_al_pi() {
    if (Require(kCpu040)) Text("move16  #$%x, (A%u)+; (4)", Read32(), FieldY());
}
void d_move16_ai_al() {
    if (Require(kCpu040)) Text("move16  (A%u), #$%x; (4)", FieldY(), Read32());
}
void d_move16_al_ai() {
    if (Require(kCpu040)) Text("move16  #$%x, (A%u); (4)", Read32(), FieldY());
}

// ---------------------------------------------------------------------------------------------
// Table of forms
// ---------------------------------------------------------------------------------------------

const DasmRow kDasmTable[] = {
    {d_1010, 0xF000, 0xA000, 0},
    {d_1111, 0xF000, 0xF000, 0},
    {d_abcd_rr, 0xF1F8, 0xC100, 0},
    {d_abcd_mm, 0xF1F8, 0xC108, 0},
    {d_add_er<0>, 0xF1C0, 0xD000, 0xBFF},
    {d_add_er<1>, 0xF1C0, 0xD040, 0xFFF},
    {d_add_er<2>, 0xF1C0, 0xD080, 0xFFF},
    {d_add_re<0>, 0xF1C0, 0xD100, 0x3F8},
    {d_add_re<1>, 0xF1C0, 0xD140, 0x3F8},
    {d_add_re<2>, 0xF1C0, 0xD180, 0x3F8},
    {d_adda<1>, 0xF1C0, 0xD0C0, 0xFFF},
    {d_adda<2>, 0xF1C0, 0xD1C0, 0xFFF},
    {d_addi<0>, 0xFFC0, 0x0600, 0xBF8},
    {d_addi<1>, 0xFFC0, 0x0640, 0xBF8},
    {d_addi<2>, 0xFFC0, 0x0680, 0xBF8},
    {d_addq<0>, 0xF1C0, 0x5000, 0xBF8},
    {d_addq<1>, 0xF1C0, 0x5040, 0xFF8},
    {d_addq<2>, 0xF1C0, 0x5080, 0xFF8},
    {d_addx_rr<0>, 0xF1F8, 0xD100, 0},
    {d_addx_rr<1>, 0xF1F8, 0xD140, 0},
    {d_addx_rr<2>, 0xF1F8, 0xD180, 0},
    {d_addx_mm<0>, 0xF1F8, 0xD108, 0},
    {d_addx_mm<1>, 0xF1F8, 0xD148, 0},
    {d_addx_mm<2>, 0xF1F8, 0xD188, 0},
    {d_and_er<0>, 0xF1C0, 0xC000, 0xBFF},
    {d_and_er<1>, 0xF1C0, 0xC040, 0xBFF},
    {d_and_er<2>, 0xF1C0, 0xC080, 0xBFF},
    {d_and_re<0>, 0xF1C0, 0xC100, 0x3F8},
    {d_and_re<1>, 0xF1C0, 0xC140, 0x3F8},
    {d_and_re<2>, 0xF1C0, 0xC180, 0x3F8},
    {d_andi_ccr, 0xFFFF, 0x023C, 0},
    {d_andi_sr, 0xFFFF, 0x027C, 0},
    {d_andi<0>, 0xFFC0, 0x0200, 0xBF8},
    {d_andi<1>, 0xFFC0, 0x0240, 0xBF8},
    {d_andi<2>, 0xFFC0, 0x0280, 0xBF8},
    {d_bcc_8, 0xF000, 0x6000, 0},
    {d_bcc_16, 0xF0FF, 0x6000, 0},
    {d_bcc_32, 0xF0FF, 0x60FF, 0},
    {d_bchg_r, 0xF1C0, 0x0140, 0xBF8},
    {d_bchg_s, 0xFFC0, 0x0840, 0xBF8},
    {d_bclr_r, 0xF1C0, 0x0180, 0xBF8},
    {d_bclr_s, 0xFFC0, 0x0880, 0xBF8},
    {d_bfchg, 0xFFC0, 0xEAC0, 0xA78},
    {d_bfclr, 0xFFC0, 0xECC0, 0xA78},
    {d_bfexts, 0xFFC0, 0xEBC0, 0xA7B},
    {d_bfextu, 0xFFC0, 0xE9C0, 0xA7B},
    {d_bfffo, 0xFFC0, 0xEDC0, 0xA7B},
    {d_bfins, 0xFFC0, 0xEFC0, 0xA78},
    {d_bfset, 0xFFC0, 0xEEC0, 0xA78},
    {d_bftst, 0xFFC0, 0xE8C0, 0xA7B},
    {d_bkpt, 0xFFF8, 0x4848, 0},
    {d_bra_8, 0xFF00, 0x6000, 0},
    {d_bra_16, 0xFFFF, 0x6000, 0},
    {d_bra_32, 0xFFFF, 0x60FF, 0},
    {d_bset_r, 0xF1C0, 0x01C0, 0xBF8},
    {d_bset_s, 0xFFC0, 0x08C0, 0xBF8},
    {d_bsr_8, 0xFF00, 0x6100, 0},
    {d_bsr_16, 0xFFFF, 0x6100, 0},
    {d_bsr_32, 0xFFFF, 0x61FF, 0},
    {d_btst_r, 0xF1C0, 0x0100, 0xBFF},
    {d_btst_s, 0xFFC0, 0x0800, 0xBFB},
    {d_callm, 0xFFC0, 0x06C0, 0x27B},
    {d_cas<0>, 0xFFC0, 0x0AC0, 0x3F8},
    {d_cas<1>, 0xFFC0, 0x0CC0, 0x3F8},
    {d_cas<2>, 0xFFC0, 0x0EC0, 0x3F8},
    {d_cas2<1>, 0xFFFF, 0x0CFC, 0},
    {d_cas2<2>, 0xFFFF, 0x0EFC, 0},
    {d_chk_16, 0xF1C0, 0x4180, 0xBFF},
    {d_chk_32, 0xF1C0, 0x4100, 0xBFF},
    {d_chk2_cmp2<0>, 0xFFC0, 0x00C0, 0x27B},
    {d_chk2_cmp2<1>, 0xFFC0, 0x02C0, 0x27B},
    {d_chk2_cmp2<2>, 0xFFC0, 0x04C0, 0x27B},
    {d_cinv, 0xFF20, 0xF400, 0},
    {d_clr<0>, 0xFFC0, 0x4200, 0xBF8},
    {d_clr<1>, 0xFFC0, 0x4240, 0xBF8},
    {d_clr<2>, 0xFFC0, 0x4280, 0xBF8},
    {d_cmp<0>, 0xF1C0, 0xB000, 0xBFF},
    {d_cmp<1>, 0xF1C0, 0xB040, 0xFFF},
    {d_cmp<2>, 0xF1C0, 0xB080, 0xFFF},
    {d_cmpa<1>, 0xF1C0, 0xB0C0, 0xFFF},
    {d_cmpa<2>, 0xF1C0, 0xB1C0, 0xFFF},
    {d_cmpi<0>, 0xFFC0, 0x0C00, 0xBF8},
    {d_cmpi_pc<0>, 0xFFFF, 0x0C3A, 0},
    {d_cmpi_pc<0>, 0xFFFF, 0x0C3B, 0},
    {d_cmpi<1>, 0xFFC0, 0x0C40, 0xBF8},
    {d_cmpi_pc<1>, 0xFFFF, 0x0C7A, 0},
    {d_cmpi_pc<1>, 0xFFFF, 0x0C7B, 0},
    {d_cmpi<2>, 0xFFC0, 0x0C80, 0xBF8},
    {d_cmpi_pc<2>, 0xFFFF, 0x0CBA, 0},
    {d_cmpi_pc<2>, 0xFFFF, 0x0CBB, 0},
    {d_cmpm<0>, 0xF1F8, 0xB108, 0},
    {d_cmpm<1>, 0xF1F8, 0xB148, 0},
    {d_cmpm<2>, 0xF1F8, 0xB188, 0},
    {d_cpbcc_16, 0xF1C0, 0xF080, 0},
    {d_cpbcc_32, 0xF1C0, 0xF0C0, 0},
    {d_cpdbcc, 0xF1F8, 0xF048, 0},
    {d_cpgen, 0xF1C0, 0xF000, 0},
    {d_cprestore, 0xF1C0, 0xF140, 0x37F},
    {d_cpsave, 0xF1C0, 0xF100, 0x2F8},
    {d_cpscc, 0xF1C0, 0xF040, 0xBF8},
    {d_cptrapcc_0, 0xF1FF, 0xF07C, 0},
    {d_cptrapcc_16, 0xF1FF, 0xF07A, 0},
    {d_cptrapcc_32, 0xF1FF, 0xF07B, 0},
    {d_cpush, 0xFF20, 0xF420, 0},
    {d_dbra, 0xFFF8, 0x51C8, 0},
    {d_dbcc, 0xF0F8, 0x50C8, 0},
    {d_divs, 0xF1C0, 0x81C0, 0xBFF},
    {d_divu, 0xF1C0, 0x80C0, 0xBFF},
    {d_divl, 0xFFC0, 0x4C40, 0xBFF},
    {d_eor<0>, 0xF1C0, 0xB100, 0xBF8},
    {d_eor<1>, 0xF1C0, 0xB140, 0xBF8},
    {d_eor<2>, 0xF1C0, 0xB180, 0xBF8},
    {d_eori_ccr, 0xFFFF, 0x0A3C, 0},
    {d_eori_sr, 0xFFFF, 0x0A7C, 0},
    {d_eori<0>, 0xFFC0, 0x0A00, 0xBF8},
    {d_eori<1>, 0xFFC0, 0x0A40, 0xBF8},
    {d_eori<2>, 0xFFC0, 0x0A80, 0xBF8},
    {d_exg_dd, 0xF1F8, 0xC140, 0},
    {d_exg_aa, 0xF1F8, 0xC148, 0},
    {d_exg_da, 0xF1F8, 0xC188, 0},
    {d_ext_16, 0xFFF8, 0x4880, 0},
    {d_ext_32, 0xFFF8, 0x48C0, 0},
    {d_extb_32, 0xFFF8, 0x49C0, 0},
    {M68K_DasmIllegal, 0xFFFF, 0x4AFC, 0},
    {d_jmp, 0xFFC0, 0x4EC0, 0x27B},
    {d_jsr, 0xFFC0, 0x4E80, 0x27B},
    {d_lea, 0xF1C0, 0x41C0, 0x27B},
    {d_link_16, 0xFFF8, 0x4E50, 0},
    {d_link_32, 0xFFF8, 0x4808, 0},
    {d_move<0>, 0xF000, 0x1000, 0xBFF},
    {d_move<1>, 0xF000, 0x3000, 0xFFF},
    {d_move<2>, 0xF000, 0x2000, 0xFFF},
    {d_movea<1>, 0xF1C0, 0x3040, 0xFFF},
    {d_movea<2>, 0xF1C0, 0x2040, 0xFFF},
    {d_move_to_ccr, 0xFFC0, 0x44C0, 0xBFF},
    {d_move_fr_ccr, 0xFFC0, 0x42C0, 0xBF8},
    {d_move_to_sr, 0xFFC0, 0x46C0, 0xBFF},
    {d_move_fr_sr, 0xFFC0, 0x40C0, 0xBF8},
    {d_move_to_usp, 0xFFF8, 0x4E60, 0},
    {d_move_fr_usp, 0xFFF8, 0x4E68, 0},
    {d_movec, 0xFFFE, 0x4E7A, 0},
    {d_movem_re<1>, 0xFFC0, 0x4880, 0x2F8},
    {d_movem_re<2>, 0xFFC0, 0x48C0, 0x2F8},
    {d_movem_er<1>, 0xFFC0, 0x4C80, 0x37B},
    {d_movem_er<2>, 0xFFC0, 0x4CC0, 0x37B},
    {d_movep_er_16, 0xF1F8, 0x0108, 0},
    {d_movep_er_32, 0xF1F8, 0x0148, 0},
    {d_movep_re_16, 0xF1F8, 0x0188, 0},
    {d_movep_re_32, 0xF1F8, 0x01C8, 0},
    {d_moves, 0xFFC0, 0x0E00, 0x3F8},
    {d_moves, 0xFFC0, 0x0E40, 0x3F8},
    {d_moves, 0xFFC0, 0x0E80, 0x3F8},
    {d_moveq, 0xF100, 0x7000, 0},
    {d_move16_pi_pi, 0xFFF8, 0xF620, 0},
    {d_move16_pi_al, 0xFFF8, 0xF600, 0},
    {d_move16_al_pi, 0xFFF8, 0xF608, 0},
    {d_move16_ai_al, 0xFFF8, 0xF610, 0},
    {d_move16_al_ai, 0xFFF8, 0xF618, 0},
    {d_muls, 0xF1C0, 0xC1C0, 0xBFF},
    {d_mulu, 0xF1C0, 0xC0C0, 0xBFF},
    {d_mull, 0xFFC0, 0x4C00, 0xBFF},
    {d_nbcd, 0xFFC0, 0x4800, 0xBF8},
    {d_neg<0>, 0xFFC0, 0x4400, 0xBF8},
    {d_neg<1>, 0xFFC0, 0x4440, 0xBF8},
    {d_neg<2>, 0xFFC0, 0x4480, 0xBF8},
    {d_negx<0>, 0xFFC0, 0x4000, 0xBF8},
    {d_negx<1>, 0xFFC0, 0x4040, 0xBF8},
    {d_negx<2>, 0xFFC0, 0x4080, 0xBF8},
    {d_nop, 0xFFFF, 0x4E71, 0},
    {d_not<0>, 0xFFC0, 0x4600, 0xBF8},
    {d_not<1>, 0xFFC0, 0x4640, 0xBF8},
    {d_not<2>, 0xFFC0, 0x4680, 0xBF8},
    {d_or_er<0>, 0xF1C0, 0x8000, 0xBFF},
    {d_or_er<1>, 0xF1C0, 0x8040, 0xBFF},
    {d_or_er<2>, 0xF1C0, 0x8080, 0xBFF},
    {d_or_re<0>, 0xF1C0, 0x8100, 0x3F8},
    {d_or_re<1>, 0xF1C0, 0x8140, 0x3F8},
    {d_or_re<2>, 0xF1C0, 0x8180, 0x3F8},
    {d_ori_ccr, 0xFFFF, 0x003C, 0},
    {d_ori_sr, 0xFFFF, 0x007C, 0},
    {d_ori<0>, 0xFFC0, 0x0000, 0xBF8},
    {d_ori<1>, 0xFFC0, 0x0040, 0xBF8},
    {d_ori<2>, 0xFFC0, 0x0080, 0xBF8},
    {d_pack_rr, 0xF1F8, 0x8140, 0},
    {d_pack_mm, 0xF1F8, 0x8148, 0},
    {d_pea, 0xFFC0, 0x4840, 0x27B},
    {d_reset, 0xFFFF, 0x4E70, 0},
    {d_shift_s<6, 0>, 0xF1F8, 0xE018, 0},
    {d_shift_s<6, 1>, 0xF1F8, 0xE058, 0},
    {d_shift_s<6, 2>, 0xF1F8, 0xE098, 0},
    {d_shift_r<6, 0>, 0xF1F8, 0xE038, 0},
    {d_shift_r<6, 1>, 0xF1F8, 0xE078, 0},
    {d_shift_r<6, 2>, 0xF1F8, 0xE0B8, 0},
    {d_shift_ea<6>, 0xFFC0, 0xE6C0, 0x3F8},
    {d_shift_s<7, 0>, 0xF1F8, 0xE118, 0},
    {d_shift_s<7, 1>, 0xF1F8, 0xE158, 0},
    {d_shift_s<7, 2>, 0xF1F8, 0xE198, 0},
    {d_shift_r<7, 0>, 0xF1F8, 0xE138, 0},
    {d_shift_r<7, 1>, 0xF1F8, 0xE178, 0},
    {d_shift_r<7, 2>, 0xF1F8, 0xE1B8, 0},
    {d_shift_ea<7>, 0xFFC0, 0xE7C0, 0x3F8},
    {d_shift_s<4, 0>, 0xF1F8, 0xE010, 0},
    {d_shift_s<4, 1>, 0xF1F8, 0xE050, 0},
    {d_shift_s<4, 2>, 0xF1F8, 0xE090, 0},
    {d_shift_r<4, 0>, 0xF1F8, 0xE030, 0},
    {d_shift_r<4, 1>, 0xF1F8, 0xE070, 0},
    {d_shift_r<4, 2>, 0xF1F8, 0xE0B0, 0},
    {d_shift_ea<4>, 0xFFC0, 0xE4C0, 0x3F8},
    {d_shift_s<5, 0>, 0xF1F8, 0xE110, 0},
    {d_shift_s<5, 1>, 0xF1F8, 0xE150, 0},
    {d_shift_s<5, 2>, 0xF1F8, 0xE190, 0},
    {d_shift_r<5, 0>, 0xF1F8, 0xE130, 0},
    {d_shift_r<5, 1>, 0xF1F8, 0xE170, 0},
    {d_shift_r<5, 2>, 0xF1F8, 0xE1B0, 0},
    {d_shift_ea<5>, 0xFFC0, 0xE5C0, 0x3F8},
    {d_shift_s<0, 0>, 0xF1F8, 0xE000, 0},
    {d_shift_s<0, 1>, 0xF1F8, 0xE040, 0},
    {d_shift_s<0, 2>, 0xF1F8, 0xE080, 0},
    {d_shift_r<0, 0>, 0xF1F8, 0xE020, 0},
    {d_shift_r<0, 1>, 0xF1F8, 0xE060, 0},
    {d_shift_r<0, 2>, 0xF1F8, 0xE0A0, 0},
    {d_shift_ea<0>, 0xFFC0, 0xE0C0, 0x3F8},
    {d_shift_s<1, 0>, 0xF1F8, 0xE100, 0},
    {d_shift_s<1, 1>, 0xF1F8, 0xE140, 0},
    {d_shift_s<1, 2>, 0xF1F8, 0xE180, 0},
    {d_shift_r<1, 0>, 0xF1F8, 0xE120, 0},
    {d_shift_r<1, 1>, 0xF1F8, 0xE160, 0},
    {d_shift_r<1, 2>, 0xF1F8, 0xE1A0, 0},
    {d_shift_ea<1>, 0xFFC0, 0xE1C0, 0x3F8},
    {d_shift_s<2, 0>, 0xF1F8, 0xE008, 0},
    {d_shift_s<2, 1>, 0xF1F8, 0xE048, 0},
    {d_shift_s<2, 2>, 0xF1F8, 0xE088, 0},
    {d_shift_r<2, 0>, 0xF1F8, 0xE028, 0},
    {d_shift_r<2, 1>, 0xF1F8, 0xE068, 0},
    {d_shift_r<2, 2>, 0xF1F8, 0xE0A8, 0},
    {d_shift_ea<2>, 0xFFC0, 0xE2C0, 0x3F8},
    {d_shift_s<3, 0>, 0xF1F8, 0xE108, 0},
    {d_shift_s<3, 1>, 0xF1F8, 0xE148, 0},
    {d_shift_s<3, 2>, 0xF1F8, 0xE188, 0},
    {d_shift_r<3, 0>, 0xF1F8, 0xE128, 0},
    {d_shift_r<3, 1>, 0xF1F8, 0xE168, 0},
    {d_shift_r<3, 2>, 0xF1F8, 0xE1A8, 0},
    {d_shift_ea<3>, 0xFFC0, 0xE3C0, 0x3F8},
    {d_rtd, 0xFFFF, 0x4E74, 0},
    {d_rte, 0xFFFF, 0x4E73, 0},
    {d_rtm, 0xFFF0, 0x06C0, 0},
    {d_rtr, 0xFFFF, 0x4E77, 0},
    {d_rts, 0xFFFF, 0x4E75, 0},
    {d_sbcd_rr, 0xF1F8, 0x8100, 0},
    {d_sbcd_mm, 0xF1F8, 0x8108, 0},
    {d_scc, 0xF0C0, 0x50C0, 0xBF8},
    {d_stop, 0xFFFF, 0x4E72, 0},
    {d_sub_er<0>, 0xF1C0, 0x9000, 0xBFF},
    {d_sub_er<1>, 0xF1C0, 0x9040, 0xFFF},
    {d_sub_er<2>, 0xF1C0, 0x9080, 0xFFF},
    {d_sub_re<0>, 0xF1C0, 0x9100, 0x3F8},
    {d_sub_re<1>, 0xF1C0, 0x9140, 0x3F8},
    {d_sub_re<2>, 0xF1C0, 0x9180, 0x3F8},
    {d_suba<1>, 0xF1C0, 0x90C0, 0xFFF},
    {d_suba<2>, 0xF1C0, 0x91C0, 0xFFF},
    {d_subi<0>, 0xFFC0, 0x0400, 0xBF8},
    {d_subi<1>, 0xFFC0, 0x0440, 0xBF8},
    {d_subi<2>, 0xFFC0, 0x0480, 0xBF8},
    {d_subq<0>, 0xF1C0, 0x5100, 0xBF8},
    {d_subq<1>, 0xF1C0, 0x5140, 0xFF8},
    {d_subq<2>, 0xF1C0, 0x5180, 0xFF8},
    {d_subx_rr<0>, 0xF1F8, 0x9100, 0},
    {d_subx_rr<1>, 0xF1F8, 0x9140, 0},
    {d_subx_rr<2>, 0xF1F8, 0x9180, 0},
    {d_subx_mm<0>, 0xF1F8, 0x9108, 0},
    {d_subx_mm<1>, 0xF1F8, 0x9148, 0},
    {d_subx_mm<2>, 0xF1F8, 0x9188, 0},
    {d_swap, 0xFFF8, 0x4840, 0},
    {d_tas, 0xFFC0, 0x4AC0, 0xBF8},
    {d_trap, 0xFFF0, 0x4E40, 0},
    {d_trapcc_0, 0xF0FF, 0x50FC, 0},
    {d_trapcc_16, 0xF0FF, 0x50FA, 0},
    {d_trapcc_32, 0xF0FF, 0x50FB, 0},
    {d_trapv, 0xFFFF, 0x4E76, 0},
    {d_tst<0>, 0xFFC0, 0x4A00, 0xBF8},
    {d_tst_020<0>, 0xFFFF, 0x4A3A, 0},
    {d_tst_020<0>, 0xFFFF, 0x4A3B, 0},
    {d_tst_020<0>, 0xFFFF, 0x4A3C, 0},
    {d_tst<1>, 0xFFC0, 0x4A40, 0xBF8},
    {d_tst_020<1>, 0xFFF8, 0x4A48, 0},
    {d_tst_020<1>, 0xFFFF, 0x4A7A, 0},
    {d_tst_020<1>, 0xFFFF, 0x4A7B, 0},
    {d_tst_020<1>, 0xFFFF, 0x4A7C, 0},
    {d_tst<2>, 0xFFC0, 0x4A80, 0xBF8},
    {d_tst_020<2>, 0xFFF8, 0x4A88, 0},
    {d_tst_020<2>, 0xFFFF, 0x4ABA, 0},
    {d_tst_020<2>, 0xFFFF, 0x4ABB, 0},
    {d_tst_020<2>, 0xFFFF, 0x4ABC, 0},
    {d_unlk, 0xFFF8, 0x4E58, 0},
    {d_unpk_rr, 0xF1F8, 0x8180, 0},
    {d_unpk_mm, 0xF1F8, 0x8188, 0},
    {nullptr, 0, 0, 0},
};

// Whether the opcode's effective-address field names a mode in the mask.
bool EaFits(uint32_t opcode, uint32_t eaMask) {
    // Rows without a mask accept whatever is in the low six bits, as those bits have another
    // meaning there or are fixed by the row's match value.
    if (eaMask == 0) return true;
    const uint32_t mode = (opcode >> 3) & 7;
    const uint32_t reg = opcode & 7;
    static const uint32_t kModeBit[7] = {0x800, 0x400, 0x200, 0x100, 0x080, 0x040, 0x020};
    if (mode < 7) return (eaMask & kModeBit[mode]) != 0;
    // Mode 7 by register number: absolute word, absolute long, (d16,PC), PC indexed, immediate.
    // The bits are not in descending order, as the immediate's 0x004 lies above the two PC modes.
    // Registers 5 to 7 are refused.
    static const uint32_t kSpecialBit[5] = {0x010, 0x008, 0x002, 0x001, 0x004};
    return reg < 5 && (eaMask & kSpecialBit[reg]) != 0;
}

// Counts set bits by clearing the lowest one on each pass, so it loops once per set bit and gives
// 0 for 0.
int BitCount(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

// One handler for each possible first word, filled by BuildDasmTable. It does not depend on the
// selected processor; handlers check that themselves, so the processor can change between calls
// without a rebuild.
DasmHandler gDasmHandlers[65536];
bool gDasmBuilt = false;

// Expands the rows into the direct lookup table. For each opcode the matching row with the most
// mask bits wins, so specific forms can overlap general ones regardless of their order in the
// table. Opcode 0x6000 matches d_bcc_8 with 4 bits, d_bra_8 with 8, d_bcc_16 with 12 and d_bra_16
// with 16, and gets d_bra_16.
void BuildDasmTable() {
    for (uint32_t op = 0; op < 65536; ++op) {
        DasmHandler best = M68K_DasmIllegal;
        int bestBits = -1;
        // Runs until the row with a null handler, so that row must stay last.
        for (const DasmRow* r = kDasmTable; r->handler != nullptr; ++r) {
            if ((op & r->mask) != r->match || !EaFits(op, r->eaMask)) continue;
            const int bits = BitCount(r->mask);
            // Strictly greater, so of two rows with equally many bits the earlier one is kept.
            // Starting from -1 lets any matching row replace the illegal handler.
            if (bits > bestBits) {
                best = r->handler;
                bestBits = bits;
            }
        }
        gDasmHandlers[op] = best;
    }
    gDasmBuilt = true;
}

} // namespace

// Disassembles the instruction at the address and returns its length in bytes, opcode and
// extension words included, so a caller can step to the next one. The text may be null or have
// size zero if just the length is wanted; longer text is cut to the given size.
uint32_t M68K_Disassemble(uint32_t address, uint32_t cpuBits, char* text, size_t textSize) {
    // The lookup table is built on the first call and kept from then on.
    if (!gDasmBuilt) BuildDasmTable();
    gDasm.dasmPc = address;
    gDasm.dasmCpuBits = cpuBits;
    gDasm.dasmText[0] = '\0';
    // Must be cleared for every instruction, since most handlers do not touch it and an old
    // address note would otherwise be appended again.
    gDasm.dasmHelperText[0] = '\0';
    // Needs dasmPc to be set already, and leaves it just past the opcode, which is where the
    // handlers expect to find their extension words.
    gDasm.dasmIr = Read16();
    gDasmHandlers[gDasm.dasmIr]();
    if (text != nullptr && textSize > 0) {
        if (gDasm.dasmHelperText[0] != '\0')
            snprintf(text, textSize, "%s %s", gDasm.dasmText, gDasm.dasmHelperText);
        else
            snprintf(text, textSize, "%s", gDasm.dasmText);
    }
    return gDasm.dasmPc - address;
}
