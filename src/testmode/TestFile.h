#pragma once

// The files the test-mode editors write (paths, light sets, instructions, cabinet files) go
// through the engine's save files: the bytes go to a temporary file beside the old one, which
// is renamed over it only when every write succeeded. A failed save leaves the old file as it
// was.

#include <cstdint>
#include <functional>

class TestFileWriter {
public:
    // Opens the temporary file of the path (written as the Parts write paths: '\' separators
    // allowed, relative to the working folder).
    explicit TestFileWriter(const char* path);
    // A writer that was not committed throws its temporary file away.
    ~TestFileWriter();
    TestFileWriter(const TestFileWriter&) = delete;
    TestFileWriter& operator=(const TestFileWriter&) = delete;

    // True while the file is open and every write so far succeeded.
    bool Ok() const { return mOpen && !mFailed; }
    bool Write(const void* data, uint32_t size);
    // One formatted line or piece of text (no length limit).
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the file and puts it in place of the old one; false (the old file kept) when the
    // file could not be opened, a write failed or the rename failed.
    bool Commit();

private:
    uint32_t mId = 0;
    bool mOpen = false;
    bool mFailed = false;
};

// Writes a whole file with body; 1 when it was written and put in place, 0 when not (the old
// file kept). A body that answers false abandons the file.
int TestFile_Save(const char* path, const std::function<bool(TestFileWriter& file)>& body);
