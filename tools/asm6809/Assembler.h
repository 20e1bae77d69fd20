#pragma once

// A two-pass assembler for the 6809. The first pass sizes every statement and gives the labels
// their addresses; the second encodes with the final values. An operand whose value the first
// pass cannot know yet (a forward reference) takes the widest form it may need, and the second
// pass keeps the form the first one chose, so both passes agree on every address.
//
// Source: one statement per line, `[label[:]] [operation [operand]] [; comment]`. A label starts
// in the first column; a line whose first character is '*' or ';' is a comment. Operations are
// the 6809's mnemonics (any case) and the directives ORG, EQU (or =), FCB, FDB, FCC, RMB, SETDP,
// END and the conditions IFEQ, IFNE, IFGT, IFGE, IFLT, IFLE value ... [ELSE ...] ENDC (the value
// against 0, known where it stands); a source read from a file may also INCLUDE another file (its
// name, quoted or not, relative to the including file's folder), whose lines stand in its place,
// or INCLUDE6800 a 6800 source in crasm's dialect, whose statements become the 6809's that do the
// same (see From6800 in Assembler.cpp). Expressions take numbers
// (decimal, $hex, 0xhex, %binary, @octal, 'c'), symbols, '*' (the statement's address), parentheses, unary -
// + ~ and the binary operators * / % + - << >> & ^ |, with C's precedence. A '<' before an operand forces the
// direct (or 8-bit offset) form, a '>' the extended (or 16-bit offset) form.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace asm6809 {

struct Diagnostic {
    int line = 0; // 1-based source line
    std::string message;
    std::string file; // the included file the line is in (empty: the source itself)
};

struct Program {
    std::vector<uint8_t> memory = std::vector<uint8_t>(0x10000, 0);  // the 64 KiB address space
    std::vector<uint8_t> written = std::vector<uint8_t>(0x10000, 0); // 1 where a byte was emitted
    uint32_t low = 0x10000, high = 0; // the emitted range [low, high); empty when low >= high
    std::map<std::string, int32_t> symbols;
    std::string listing; // the source with the address and bytes of each statement, then the symbols
    std::vector<Diagnostic> errors;

    bool Ok() const { return errors.empty(); }
    // "name:line: message" lines, one per error.
    std::string ErrorText(const std::string& name) const;
};

// Assembles the text of a source file.
Program Assemble(const std::string& source);
// Assembles a source file with the files it includes (INCLUDE); a file that cannot be read, or an
// include nested deeper than eight files, is an error of the line that names it.
Program AssembleFile(const std::string& path);

// The bytes of the addresses [from, to) placed at the end of an image of size bytes (at least
// to - from), the rest filled with fill: a banked ROM whose fixed top the range is. With size 0
// the image is the range alone.
std::vector<uint8_t> Image(const Program& program, uint32_t from, uint32_t to, uint32_t size, uint8_t fill);

} // namespace asm6809
