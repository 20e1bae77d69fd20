/*
 * Ties the folder's life to the object: the constructor makes it, Write and Read take names below
 * it, and the destructor steps out of it before deleting it.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir() {
    char templ[] = "/tmp/pbtest.XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    mPath = templ;
}

TempDir::~TempDir() {
    if (!mOldCwd.empty()) {
        if (chdir(mOldCwd.c_str()) != 0) { /* nothing more to do */ }
    }
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

void TempDir::Enter() {
    // Recorded on the first call alone; a second Enter would otherwise save the test folder itself
    // as the place to return to.
    if (mOldCwd.empty()) mOldCwd = std::filesystem::current_path().string();
    std::filesystem::current_path(mPath);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(std::filesystem::path(mPath) / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
