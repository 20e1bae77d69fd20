#include "boards/BoardTestSupport.h"

#include "boards/Board6800.h"
#include "boards/BoardTableLink.h"
#include "emu/chips/M6821.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace board_test_support {

int Hex(const std::string& line, size_t pos) {
    return std::stoi(line.substr(pos, 2), nullptr, 16);
}

// The S1 records of a Motorola S-record file; a record with a bad checksum fails the image.
bool ReadSRecords(const std::string& path, std::vector<uint8_t>& image) {
    std::ifstream in(path);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        if (line.size() < 10 || line[0] != 'S' || line[1] != '1') continue;
        const int count = Hex(line, 2);
        if (line.size() < static_cast<size_t>(4 + 2 * count)) return false;
        int sum = count;
        for (int i = 0; i < count; i++) sum += Hex(line, 4 + 2 * i);
        if ((sum & 0xFF) != 0xFF) return false;
        const int address = (Hex(line, 4) << 8) | Hex(line, 6);
        for (int i = 0; i < count - 3; i++)
            image[(address + i) & 0xFFFF] = static_cast<uint8_t>(Hex(line, 8 + 2 * i));
        any = true;
    }
    return any;
}

RomImage Assemble(const std::string& name) {
    RomImage rom;
    rom.Bytes.assign(0x10000, 0xFF);
    TempDir dir;
    // Includes are found beside the program: crasm runs in the fixtures folder.
    const std::string folder = std::string(PB_SOURCE_DIR) + "/tests/fixtures/roms";
    const std::string output = dir.File("rom.s19");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const char* argv[] = {"crasm", "-l", "-x", "-o", output.c_str(), name.c_str(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "crasm", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return rom;
    rom.Ok = ReadSRecords(output, rom.Bytes);
    return rom;
}

} // namespace board_test_support

const RomImage& AssembleRom(const std::string& name) {
    static std::map<std::string, RomImage> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, board_test_support::Assemble(name)).first;
    return it->second;
}

BoardRomPiece RomPiece(const RomImage& rom, uint32_t address, uint32_t size) {
    return BoardRomPiece{rom.At(address), size, size};
}

void BoardTest::SetUp() {
    EmuTest::SetUp();
    std::memset(M6821Chips, 0, sizeof(M6821Chips));
    M6821_ClearHandlers();
    Board6800_TableHooks = {};
    gBoardTableLink = {};
}

void BoardTest::TearDown() {
    M6821_ClearHandlers();
    EmuTest::TearDown();
}

void BoardTest::StartTable(int (*setup)(int), int tableId) {
    EmuHW.SoundCommandTable = sounds.Data();
    ASSERT_EQ(setup(tableId), 1);
    ASSERT_EQ(Emu_Init(), 1);
    ASSERT_NE(EmuHW.Step, nullptr);
}

bool BoardTest::Played(int command) const {
    for (int i = 0; i < Emu_SoundHistory.Count; i++)
        if (Emu_SoundHistory.Commands[i] == command) return true;
    return false;
}

std::vector<uint8_t> BoardTest::SaveSection(int (*save)(FILE*, bool), bool byteSwapped) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(save(f, byteSwapped), 1);
    std::fclose(f);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

int BoardTest::LoadSection(const std::vector<uint8_t>& bytes, bool byteSwapped, int version) {
    EmuHW.StateByteSwapped = byteSwapped ? 1 : 0;
    EmuStateCursor cursor{bytes.data(), bytes.data() + bytes.size()};
    const int ok = EmuHW.LoadBoardState(&cursor, version);
    if (ok) {
        EXPECT_EQ(cursor.Pos, bytes.data() + bytes.size());
    }
    EmuHW.StateByteSwapped = 0;
    return ok;
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture() {
    Text();
}

std::string StdoutCapture::Text() {
    if (!mDone) {
        std::fflush(stdout);
        mText = testing::internal::GetCapturedStdout();
        mDone = true;
    }
    return mText;
}
