/*
 * Writes a file so that a failed save does not replace the old one. TestFile_Save opens a writer,
 * lets the body write through it and commits at the end; leaving early makes the destructor
 * discard the file.
 */
#include "testmode/TestFile.h"

#include "engine/FileIO.h"
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

TestFileWriter::TestFileWriter(const char* path) {
    mOpen = SysFile_Open(path, 1, &mId) != 0;
    if (!mOpen) DebugLog("Test mode: cannot create \"%s\"", path ? path : "");
}

TestFileWriter::~TestFileWriter() {
    if (mOpen) SysFile_Discard(mId);
}

bool TestFileWriter::Write(const void* data, uint32_t size) {
    if (!Ok()) return false;
    if (size == 0) return true;
    uint32_t written = 0;
    // A short write counts as a failure too, and the flag makes Commit discard the file.
    if (!SysFile_Write(mId, data, size, &written) || written != size) mFailed = true;
    return Ok();
}

bool TestFileWriter::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // real formatting.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    if (length < 0) mFailed = true;
    return Write(text.data(), uint32_t(text.size()));
}

bool TestFileWriter::Commit() {
    if (!mOpen) return false;
    // Cleared first so that the destructor does not discard a file already closed or discarded
    // here.
    mOpen = false;
    if (mFailed) {
        SysFile_Discard(mId);
        return false;
    }
    return SysFile_Close(mId) != 0;
}

int TestFile_Save(const char* path, const std::function<bool(TestFileWriter& file)>& body) {
    TestFileWriter file(path);
    if (!file.Ok()) return 0;
    if (!body(file) || !file.Ok()) {
        DebugLog("Test mode: writing \"%s\" failed; the old file is kept", path);
        return 0;
    }
    if (!file.Commit()) {
        DebugLog("Test mode: writing \"%s\" failed; the old file is kept", path);
        return 0;
    }
    return 1;
}
