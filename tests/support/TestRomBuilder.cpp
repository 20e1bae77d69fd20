/*
 * Assembles a ROM source by running command-line tools in a temporary folder and turns what they
 * write into a byte image. BuildTestRom chooses the tool chain by CPU, Run starts each tool and
 * adds its output to the log, and a chain stops at the first tool that fails. crasm's S-records
 * and sdld's Intel HEX are decoded onto a 64 KiB array of 0xFF, while the 6502 and 68000 chains
 * give a flat binary that is taken as it is.
 */
#include "support/TestRomBuilder.h"

#include "support/ChildWait.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace test_rom_builder {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program (found in PATH, no shell; in runDir when one is given) with its output going to
// log; true on exit status 0.
bool Run(const std::vector<std::string>& argv, const std::string& workDir, std::string& log,
         const std::string& runDir = "") {
    const std::string logPath = workDir + "/tool.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Descriptor 2 copies descriptor 1, so this must follow the open above; the tools' errors then
    // land in the same log file as their output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!runDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, runDir.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        log += "cannot start " + argv[0] + " (is it installed? scripts/setup.sh installs it)\n";
        return false;
    }
    const int code = child_wait::ExitCodeWithin(pid, 300);
    // Read only after the wait, and before the next tool, whose O_TRUNC open empties the same
    // file.
    log += ReadFile(logPath);
    if (code < 0) log += argv[0] + " did not end within five minutes\n";
    return code == 0;
}

std::vector<uint8_t> BytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

int Hex(const std::string& s, size_t at, size_t n) {
    return static_cast<int>(std::stoul(s.substr(at, n), nullptr, 16));
}

} // namespace test_rom_builder

bool TestRom_FromSRecords(const std::string& text, std::vector<uint8_t>& image) {
    using test_rom_builder::Hex;
    image.assign(0x10000, 0xFF);
    std::istringstream in(text);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        // The shortest record kept has ten characters: S1, two of count, four of address and two
        // of checksum. Header and end records such as S0 and S9 are passed over.
        if (line.size() < 10 || line[0] != 'S' || line[1] != '1') continue;
        const int count = Hex(line, 2, 2);
        if (line.size() < static_cast<size_t>(4 + 2 * count)) return false;
        // Count, address, data and checksum bytes must add up to 0xFF in the low byte. For
        // S1051000AABB85 that is 05+10+00+AA+BB+85 = 0x1FF, so it passes.
        int sum = count;
        for (int i = 0; i < count; i++) sum += Hex(line, 4 + 2 * i, 2);
        if ((sum & 0xFF) != 0xFF) return false;
        const int address = Hex(line, 4, 4);
        // The count includes two address bytes and one checksum byte, hence the minus three: a
        // count of 5 leaves 2 data bytes, at 0x1000 and 0x1001 in that example.
        for (int i = 0; i < count - 3; i++)
            image[(address + i) & 0xFFFF] = static_cast<uint8_t>(Hex(line, 8 + 2 * i, 2));
        any = true;
    }
    return any;
}

namespace test_rom_builder {

// Intel HEX (type 0 data records) into a 64 KiB image.
bool FromIntelHex(const std::string& text, std::vector<uint8_t>& image) {
    image.assign(0x10000, 0xFF);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != ':') continue;
        const int count = Hex(line, 1, 2);
        const int address = Hex(line, 3, 4);
        const int type = Hex(line, 7, 2);
        // Type 1 ends the file; the other non-data types are skipped.
        if (type == 1) break;
        if (type != 0) continue;
        for (int i = 0; i < count; ++i)
            image[(address + i) & 0xFFFF] = static_cast<uint8_t>(Hex(line, 9 + 2 * i, 2));
    }
    return true;
}

} // namespace test_rom_builder

TestRom BuildTestRom(TestRomCpu cpu, const std::string& sourcePath,
                     const std::vector<std::pair<std::string, uint32_t>>& segments) {
    using namespace test_rom_builder;
    TestRom rom;
    TempDir dir;
    const std::string& src = sourcePath;
    const std::string d = dir.Path();
    bool ok = false;
    switch (cpu) {
    case TestRomCpu::M6800: {
        const size_t slash = src.find_last_of('/');
        ok = Run({"crasm", "-l", "-x", "-o", d + "/rom.s19", src.substr(slash + 1)}, d, rom.log,
                 src.substr(0, slash)) &&
             TestRom_FromSRecords(dir.Read("rom.s19"), rom.image);
        break;
    }
    case TestRomCpu::M6502:
    case TestRomCpu::M65C02: {
        // ld65 lays the segments of one memory area out in address order.
        std::vector<std::pair<std::string, uint32_t>> ordered = segments;
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        std::ostringstream cfg;
        // One area covers the whole address space and is filled out, so an offset in rom.bin
        // equals the CPU address. A segment CODE at 0x8000 gives start = $8000; optional lets a
        // program leave a listed segment out.
        cfg << "MEMORY { M: start = $0000, size = $10000, fill = yes, fillval = $FF, file = %O; }\nSEGMENTS "
               "{\n";
        for (const auto& [name, start] : ordered)
            cfg << "  " << name << ": load = M, type = rw, start = $" << std::hex << start << std::dec
                << ", optional = yes;\n";
        cfg << "}\n";
        dir.Write("rom.cfg", cfg.str());
        const std::string includeDir = src.substr(0, src.find_last_of('/'));
        std::vector<std::string> as = {"ca65", "-I", includeDir, "-o", d + "/rom.o", src};
        if (cpu == TestRomCpu::M65C02) as.insert(as.begin() + 1, {"--cpu", "65C02"});
        ok = Run(as, d, rom.log) &&
             Run({"ld65", "-C", d + "/rom.cfg", "-o", d + "/rom.bin", d + "/rom.o"}, d, rom.log);
        if (ok) rom.image = BytesOf(dir.Read("rom.bin"));
        break;
    }
    case TestRomCpu::I8051:
        ok = Run({"sdas8051", "-o", d + "/rom.rel", src}, d, rom.log) &&
             Run({"sdld", "-i", d + "/rom.ihx", d + "/rom.rel"}, d, rom.log) &&
             FromIntelHex(dir.Read("rom.ihx"), rom.image);
        break;
    case TestRomCpu::M68000:
        // Linked at 0 and stripped of its ELF wrapping, so an image offset equals the address.
        ok = Run({"m68k-linux-gnu-as", "-m68000", "-o", d + "/rom.o", src}, d, rom.log) &&
             Run({"m68k-linux-gnu-ld", "-Ttext=0", "--entry=0", "-o", d + "/rom.elf", d + "/rom.o"}, d,
                 rom.log) &&
             Run({"m68k-linux-gnu-objcopy", "-O", "binary", d + "/rom.elf", d + "/rom.bin"}, d, rom.log);
        if (ok) rom.image = BytesOf(dir.Read("rom.bin"));
        break;
    }
    // A decoder may have filled the image before failing, and callers tell failure by an empty
    // one.
    if (!ok) rom.image.clear();
    return rom;
}

std::vector<uint8_t> TestRomSlice(const std::vector<uint8_t>& image, uint32_t from, uint32_t size) {
    std::vector<uint8_t> out(size, 0xFF);
    // With a 0x10000-byte image, from 0xFFFE and size 4 copy two bytes and leave two at 0xFF.
    for (uint32_t i = 0; i < size && from + i < image.size(); ++i) out[i] = image[from + i];
    return out;
}
