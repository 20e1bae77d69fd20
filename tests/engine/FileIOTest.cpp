/*
 * Exercises the file layer on real files in a temporary folder: plain streams, path mapping, text
 * loading into a heap, queued reads and a table of numeric file ids. The fixture installs wait
 * hooks that count into the running test's counters, so a test can see how a wait went and make it
 * fail. Queued reads are finished inside WaitPendingIO; FileExists, FileClose and FileGetSize fail
 * when that wait fails. The id table has to be switched on with SysFile_SetStarted before it opens
 * a file.
 */
#include "engine/FileIO.h"
#include "engine/MemManager.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace file_io_test {

// Besides the counts, two fields steer a wait: pollResult is what the input poll answers, 0
// failing the wait, and a nonzero paused makes the wait raise pause requests instead of polling.
struct HookCounts {
    int polls = 0;
    int audio = 0;
    int streams = 0;
    int timing = 0;
    int pauses = 0;
    int pollResult = 1;
    int paused = 0;
};
// The hooks are lambdas without captures, so they can reach the counters of the running test only
// through a global. It points into the fixture and is null outside SetUp and TearDown.
HookCounts* gCounts = nullptr;

FileWaitHooks CountingHooks() {
    FileWaitHooks h{};
    h.overlayPaused = [] { return gCounts->paused; };
    h.raisePauseRequest = [] { ++gCounts->pauses; };
    h.inputPoll = [] {
        ++gCounts->polls;
        return gCounts->pollResult;
    };
    // Both audio hooks answer a fixed 1, so inputPoll is the only hook through which a test can
    // report failure.
    h.audioUpdate = [] {
        ++gCounts->audio;
        return 1;
    };
    h.audioUpdateStreams = [] {
        ++gCounts->streams;
        return 1;
    };
    h.updateFrameTiming = [] { ++gCounts->timing; };
    return h;
}

// A working folder of its own, a heap of 256 KiB as the current heap, and counting wait hooks.
class FileIOTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        MemManager_ResetStackForTests();
        // 32768 words of 8 bytes make 262144 bytes. The heap hands out addresses inside this
        // vector, so it must not be resized once the heap is set up.
        mRegion.assign(32768, 0);
        ASSERT_EQ(MemManager_InitHeap(&mHeap, mRegion.data(), mRegion.data() + mRegion.size(), 256, 1), 1);
        gCounts = &mCounts;
        const FileWaitHooks h = CountingHooks();
        FileIO_SetWaitHooks(&h);
    }
    void TearDown() override {
        // A test may have left the poll answering 0, so it is put back before the clean-up.
        mCounts.pollResult = 1;
        AsyncIO_FreePool();
        // The hooks have to go before gCounts is cleared, because each of them dereferences it.
        FileIO_SetWaitHooks(nullptr);
        SysFile_SetStarted(0);
        gCounts = nullptr;
        MemManager_ResetStackForTests();
    }

    MemHeapStats Stats() const {
        MemHeapStats s;
        MemManager_GetStats(&mHeap, &s);
        return s;
    }

    TempDir mDir;
    std::vector<uint64_t> mRegion;
    MemHeap mHeap;
    HookCounts mCounts;
};

TEST_F(FileIOTest, StreamsWriteSeekReadAndMeasure) {
    FILE* f = nullptr;
    // The last argument selects the direction: 1 creates the file for writing, 0 opens it for
    // reading.
    ASSERT_EQ(FileOpen("data.bin", &f, 1), 1);
    uint32_t written = 0;
    EXPECT_EQ(FileWrite(f, "0123456789", 10, &written), 1);
    EXPECT_EQ(written, 10u);
    // Writing no bytes counts as failure, yet the count is still stored: it drops from the earlier
    // 10 to 0.
    EXPECT_EQ(FileWrite(f, "x", 0, &written), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(FileClose(f), 1);

    ASSERT_EQ(FileOpen("data.bin", &f, 0), 1);
    uint32_t size = 0;
    EXPECT_EQ(FileGetSize(f, &size), 1);
    EXPECT_EQ(size, 10u);
    // Position 4 of 10 leaves exactly 6 bytes, so the next read ends flush with the file and the
    // one after it finds nothing.
    EXPECT_EQ(FileSeek(f, 4), 1);
    char buf[8] = {};
    EXPECT_EQ(FileRead(f, buf, 6), 1);
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(FileRead(f, buf, 1), 0); // at the end: fewer bytes than asked
    EXPECT_EQ(FileClose(f), 1);
    EXPECT_EQ(FileClose(nullptr), 1);
}

TEST_F(FileIOTest, FileReadRefusesLowDestinations) {
    FILE* f = nullptr;
    mDir.Write("a.bin", "abc");
    ASSERT_EQ(FileOpen("a.bin", &f, 0), 1);
    testing::internal::CaptureStdout();
    // The destination is checked even when no bytes are asked for: this call succeeds but still
    // prints its line, which is why three lines are expected from two failures.
    EXPECT_EQ(FileRead(f, nullptr, 0), 1);
    EXPECT_EQ(FileRead(f, nullptr, 10), 0);
    EXPECT_EQ(FileRead(f, reinterpret_cast<void*>(0x1000), 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "problem\nproblem\nproblem\n");
    FileClose(f);
}

TEST_F(FileIOTest, MissingFileExistsButDoesNotOpen) {
    // The answer does not depend on the disk. It is 1 here for a missing file, and 0 in the
    // failed-poll test for a file that is there, because it follows the outcome of the wait.
    EXPECT_EQ(FileExists("nothing.here"), 1);
    // A marker that is never dereferenced; it shows that a failed open leaves the caller's pointer
    // as it was.
    FILE* f = reinterpret_cast<FILE*>(0x1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(FileOpen("nothing.here", &f, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CreatFile failed, returning 2 -2147024894\n");
    EXPECT_EQ(f, reinterpret_cast<FILE*>(0x1));
}

TEST_F(FileIOTest, PathsUseBackslashesAndMatchCaseInsensitively) {
    mDir.Write("pc11/resource/Table.rez", "rez");
    FILE* f = nullptr;
    // Folder names and file name all differ in case from what was written to disk, so each part of
    // the path has to be matched.
    ASSERT_EQ(FileOpen("PC11\\Resource\\TABLE.REZ", &f, 0), 1);
    char buf[3];
    EXPECT_EQ(FileRead(f, buf, 3), 1);
    FileClose(f);

    // A new file goes into the folder that matches without regard to case.
    ASSERT_EQ(FileOpen("PC11\\RESOURCE\\new.txt", &f, 1), 1);
    FileClose(f);
    EXPECT_EQ(mDir.Read("pc11/resource/new.txt"), "");

    char mapped[256];
    // Parts that exist take the spelling found on disk, giving pc11/resource; from the first
    // missing part on, the text is kept as given and only the separators change.
    ASSERT_EQ(FileIO_MapPath("Pc11\\ReSource\\missing\\x.bin", mapped, sizeof mapped), 1);
    EXPECT_STREQ(mapped, "pc11/resource/missing/x.bin");
    // An absolute path is mapped by the same rules.
    ASSERT_EQ(FileIO_MapPath((mDir.Path() + "/PC11/Resource/table.rez").c_str(), mapped, sizeof mapped), 1);
    EXPECT_EQ(std::string(mapped), mDir.Path() + "/pc11/resource/Table.rez");
    // The mapped path has 23 characters and a terminator, so 10 bytes cannot hold it and the call
    // fails.
    EXPECT_EQ(FileIO_MapPath("pc11\\resource\\Table.rez", mapped, 10), 0);
}

TEST_F(FileIOTest, LoadTextFileTakesItsBufferFromTheLowEnd) {
    mDir.Write("t.txt", "hello\nworld");
    char* text = nullptr;
    ASSERT_EQ(LoadTextFile("t.txt", &text), 1);
    EXPECT_STREQ(text, "hello\nworld");
    // The buffer starts at the very first byte of the region. The allocation mode must read high
    // again afterwards, or later allocations would also come from the low end.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(text), reinterpret_cast<uint8_t*>(mRegion.data()));
    EXPECT_EQ(mHeap.allocMode, uint32_t(kMemAllocHigh));
    const CurrentTextFile current = FileIO_GetCurrentTextFile();
    EXPECT_STREQ(current.path, "t.txt");
    EXPECT_EQ(current.buffer, text);
    // 5 + 1 + 5 characters; the terminator that EXPECT_STREQ relies on is not counted.
    EXPECT_EQ(current.size, 11u);

    // Freeing clears both the caller's pointer and the record of the current file, so the second
    // call below finds a null pointer and answers 0.
    EXPECT_EQ(FreeTextFile(&text), 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(FileIO_GetCurrentTextFile().buffer, nullptr);
    EXPECT_EQ(Stats().allocatedBlocks, 0u);
    EXPECT_EQ(FreeTextFile(&text), 0);
}

TEST_F(FileIOTest, LoadTextFileOfAnEmptyFileGivesOneZeroByte) {
    mDir.Write("empty.txt", "");
    char* text = nullptr;
    ASSERT_EQ(LoadTextFile("empty.txt", &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);
    // No file bytes plus one terminator give a block of size 1.
    EXPECT_EQ(mHeap.allocHead->size, 1u);
    FreeTextFile(&text);
}

TEST_F(FileIOTest, LoadTextFileFailures) {
    char* text = reinterpret_cast<char*>(0x1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadTextFile("missing.txt", &text), 0);
    // The text is fetched only to end the capture and keep the message of the failed open out of
    // the test log.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, reinterpret_cast<char*>(0x1));

    // Larger than the heap: refused, nothing left allocated.
    mDir.Write("big.txt", std::string(300000, 'b'));
    // 300000 bytes against a heap of 262144.
    EXPECT_EQ(LoadTextFile("big.txt", &text), 0);
    EXPECT_EQ(Stats().allocatedBlocks, 0u);
}

// Filled by RecordCompletion without a bounds check; 40 places are enough for the 32 reads the
// pool can hold. The count outlives a test, so it has to be zeroed before reads are queued.
int gCompleted[40];
int gCompletedCount = 0;

// The user pointer carries the read's index rather than an address. Answering 1 matters, since a
// callback that answers 0 makes the wait fail.
int RecordCompletion(AsyncIORecord* r) {
    gCompleted[gCompletedCount++] = int(reinterpret_cast<intptr_t>(r->user));
    return 1;
}

TEST_F(FileIOTest, PendingOperationsAreReadAndCompletedInOrder) {
    std::string bytes;
    // Chunks start 100 bytes apart, so their first values step by 700 mod 256 = 188, which repeats
    // only after 64 chunks. All 32 chunks therefore begin differently, and data landing in the
    // wrong buffer would show.
    for (int i = 0; i < 4096; ++i) bytes += char(i * 7);
    mDir.Write("stream.bin", bytes);
    FILE* f = nullptr;
    ASSERT_EQ(FileOpen("stream.bin", &f, 0), 1);
    ASSERT_EQ(AsyncIO_InitPool(), 1);
    // A second call with the pool already there succeeds too.
    EXPECT_EQ(AsyncIO_InitPool(), 1);

    // The stream's own position is not disturbed by the queued reads.
    FileSeek(f, 100);
    // One 64-byte place for each read. The data arrives during the wait, so the buffer has to live
    // until then.
    std::vector<char> chunks(kAsyncIORecordCount * 64);
    gCompletedCount = 0;
    for (int i = 0; i < kAsyncIORecordCount; ++i)
        ASSERT_EQ(AsyncIO_Queue(f, &chunks[size_t(i) * 64], uint32_t(i * 100), 64, RecordCompletion,
                                reinterpret_cast<void*>(intptr_t(i))),
                  1);
    EXPECT_EQ(AsyncIO_Queue(f, chunks.data(), 0, 1, RecordCompletion, nullptr), 0); // 33rd
    EXPECT_EQ(AsyncIO_PendingCount(), kAsyncIORecordCount);

    EXPECT_EQ(WaitPendingIO(), 1);
    EXPECT_EQ(AsyncIO_PendingCount(), 0);
    ASSERT_EQ(gCompletedCount, kAsyncIORecordCount);
    for (int i = 0; i < kAsyncIORecordCount; ++i) {
        EXPECT_EQ(gCompleted[i], i);
        EXPECT_EQ(std::memcmp(&chunks[size_t(i) * 64], &bytes[size_t(i) * 100], 64), 0) << i;
    }
    EXPECT_GE(mCounts.polls, 1);
    // Each pass of the wait that polls input also runs both audio hooks once. The number of passes
    // is left open, so only the ratio is checked.
    EXPECT_EQ(mCounts.audio, mCounts.polls);
    EXPECT_EQ(mCounts.streams, mCounts.polls);

    char buf[4];
    // The four bytes come from position 100, where the seek above left the stream, although the
    // queued reads went as far as 3164.
    EXPECT_EQ(FileRead(f, buf, 4), 1);
    EXPECT_EQ(std::memcmp(buf, &bytes[100], 4), 0);
    FileClose(f);
}

TEST_F(FileIOTest, WaitWithNothingPendingPollsNothing) {
    EXPECT_EQ(WaitPendingIO(), 1);
    // FileExists waits as well, so the zero counts below cover both calls.
    EXPECT_EQ(FileExists("x"), 1);
    EXPECT_EQ(mCounts.polls, 0);
    EXPECT_EQ(mCounts.timing, 0);
}

TEST_F(FileIOTest, AFailedPollFailsTheWaitAndTheCallsThatWait) {
    mDir.Write("s.bin", std::string(64, 's'));
    FILE* f = nullptr;
    ASSERT_EQ(FileOpen("s.bin", &f, 0), 1);
    ASSERT_EQ(AsyncIO_InitPool(), 1);
    char buf[8];
    ASSERT_EQ(AsyncIO_Queue(f, buf, 0, 8, nullptr, nullptr), 1);
    mCounts.pollResult = 0;
    // The read stays queued after the failed wait. That is what makes the next three calls fail:
    // with nothing pending they would not poll at all.
    EXPECT_EQ(WaitPendingIO(), 0);
    EXPECT_EQ(FileExists("s.bin"), 0);
    EXPECT_EQ(FileClose(f), 0); // the stream stays open
    uint32_t size = 0;
    EXPECT_EQ(FileGetSize(f, &size), 0);
    mCounts.pollResult = 1;
    // With the poll answering 1 again, the close gets through its wait. This also finishes the
    // read while buf is still in scope.
    EXPECT_EQ(FileClose(f), 1);
}

TEST_F(FileIOTest, OverlayPauseRaisesThePauseRequestInsteadOfPolling) {
    mDir.Write("s.bin", std::string(64, 's'));
    FILE* f = nullptr;
    ASSERT_EQ(FileOpen("s.bin", &f, 0), 1);
    ASSERT_EQ(AsyncIO_InitPool(), 1);
    char buf[8];
    ASSERT_EQ(AsyncIO_Queue(f, buf, 0, 8, nullptr, nullptr), 1);
    mCounts.paused = 1;
    EXPECT_EQ(WaitPendingIO(), 1);
    EXPECT_EQ(mCounts.polls, 0);
    EXPECT_GE(mCounts.pauses, 1);
    // Every paused pass raises one request and updates the frame timing once, and the read still
    // completes.
    EXPECT_EQ(mCounts.timing, mCounts.pauses);
    FileClose(f);
}

TEST_F(FileIOTest, ACallbackAnsweringZeroFailsTheService) {
    mDir.Write("s.bin", std::string(64, 's'));
    FILE* f = nullptr;
    ASSERT_EQ(FileOpen("s.bin", &f, 0), 1);
    ASSERT_EQ(AsyncIO_InitPool(), 1);
    char buf[8];
    ASSERT_EQ(AsyncIO_Queue(
                  f, buf, 0, 8, [](AsyncIORecord*) { return 0; }, nullptr),
              1);
    EXPECT_EQ(WaitPendingIO(), 0);
    // The record is released although its callback answered 0, so one bad callback does not block
    // the pool.
    EXPECT_EQ(AsyncIO_PendingCount(), 0);
    // A read past the end completes too, marked as failed.
    static int failedFlag = -1;
    // Only 4 of the 8 bytes exist, as the file ends at 64. The wait still answers 1: a failed read
    // is reported through the record's status alone.
    ASSERT_EQ(AsyncIO_Queue(
                  f, buf, 60, 8,
                  [](AsyncIORecord* r) {
                      failedFlag = r->status[0];
                      return 1;
                  },
                  nullptr),
              1);
    EXPECT_EQ(WaitPendingIO(), 1);
    EXPECT_EQ(failedFlag, 1);
    FileClose(f);
}

TEST_F(FileIOTest, FileIdTableNeedsStarting) {
    mDir.Write("f.bin", "x");
    // A marker value that each refused open below must leave in place.
    uint32_t id = 99;
    EXPECT_EQ(SysFile_Open("f.bin", 0, &id), 0);
    SysFile_SetStarted(1);
    EXPECT_EQ(SysFile_Open("f.bin", 2, &id), 0);
    EXPECT_EQ(SysFile_Open(nullptr, 0, &id), 0);
    EXPECT_EQ(SysFile_Open("f.bin", 0, nullptr), 0);
    EXPECT_EQ(SysFile_Open("missing.bin", 0, &id), 0);
    EXPECT_EQ(id, 99u);
}

TEST_F(FileIOTest, FileIdTableHolds256AndMovesTheLastEntryIntoAFreedPlace) {
    SysFile_SetStarted(1);
    mDir.Write("f.bin", "x");
    std::vector<uint32_t> ids;
    for (int i = 0; i < kSysFileMax; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(SysFile_Open("f.bin", 0, &id), 1) << i;
        ids.push_back(id);
    }
    uint32_t id = 0;
    // All 256 places are taken, so one more open is refused rather than growing the table.
    EXPECT_EQ(SysFile_Open("f.bin", 0, &id), 0);

    ASSERT_EQ(SysFile_Close(ids[0]), 1);
    uint16_t slot = 0;
    // The last entry has moved into place 0 and keeps its id. Ids therefore stay valid across a
    // close, but a slot number must be looked up afresh.
    EXPECT_EQ(SysFile_FindSlot(ids.back(), &slot), 1);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(SysFile_FindSlot(ids[0], &slot), 0);
    // A failed lookup overwrites the output with a no-slot value instead of leaving the old 0,
    // which would look like a real slot.
    EXPECT_EQ(slot, 0xFFFF);
    SysFileHandle h = 0;
    EXPECT_EQ(SysFile_GetHandle(ids[0], &h), 0);
    EXPECT_EQ(h, kSysFileNoHandle);
    EXPECT_EQ(SysFile_Close(ids[0]), 0);

    ASSERT_EQ(SysFile_Open("f.bin", 0, &id), 1);
    ids[0] = id;
    // Closing in opening order moves entries around all the time, so this also checks that each id
    // is still found after its entry has moved.
    for (uint32_t i : ids) ASSERT_EQ(SysFile_Close(i), 1);
    EXPECT_EQ(SysFile_Count(), 0);
}

TEST_F(FileIOTest, IdsWrapAfter65535SkippingIdsInUse) {
    SysFile_SetStarted(1);
    mDir.Write("f.bin", "x");
    uint32_t keep = 0, id = 0;
    ASSERT_EQ(SysFile_Open("f.bin", 0, &keep), 1); // holds its id across the wrap
    // Each file is closed at once, so the table never fills while the ids run up to 65535.
    do {
        ASSERT_EQ(SysFile_Open("f.bin", 0, &id), 1);
        ASSERT_EQ(SysFile_Close(id), 1);
    } while (id != 0xFFFF);
    ASSERT_EQ(SysFile_Open("f.bin", 0, &id), 1);
    // The next id after 65535 is 0, unless keep holds it: with keep at 0 the answer is 1, with
    // keep at 5 it is 0.
    EXPECT_EQ(id, keep == 0 ? 1u : 0u);
    SysFile_Close(id);
    SysFile_Close(keep);
}

TEST_F(FileIOTest, WholeFileWritesReplaceTheOldFileOrLeaveIt) {
    SysFile_SetStarted(1);
    mDir.Write("a.txt", "old");
    EXPECT_EQ(SysFile_WriteWhole("a.txt", "replaced", 8), 1);
    EXPECT_EQ(mDir.Read("a.txt"), "replaced");
    // Null data is accepted when the length is 0, and an empty file is still created.
    EXPECT_EQ(SysFile_WriteWhole("empty.txt", nullptr, 0), 1);
    EXPECT_EQ(mDir.Read("empty.txt"), "");
    {
        // A write cut short by a full disk keeps the old file.
        FileSizeLimit limit(4);
        EXPECT_EQ(SysFile_WriteWhole("a.txt", "longer than four", 16), 0);
    }
    EXPECT_EQ(mDir.Read("a.txt"), "replaced");
    EXPECT_EQ(SysFile_WriteWhole("no/such/folder.txt", "x", 1), 0);
    // Neither the successful nor the failed writes leave an id open.
    EXPECT_EQ(SysFile_Count(), 0);
    // No temporary file left behind; the replaced "old" is kept as the previous generation.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) files += entry.is_regular_file();
    // These are a.txt, a.txt.prev and empty.txt. The last had no earlier content, so it has no
    // previous generation.
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(mDir.Read("a.txt.prev"), "old");
}

TEST_F(FileIOTest, SaveWritesReplaceTheOldFileOnlyWhenClosed) {
    SysFile_SetStarted(1);
    mDir.Write("save.bin", "old");
    uint32_t id = 0;
    ASSERT_EQ(SysFile_Open("save.bin", 1, &id), 1);
    uint32_t written = 0;
    EXPECT_EQ(SysFile_Write(id, "newer", 5, &written), 1);
    EXPECT_EQ(written, 5u);
    // What was written is not visible under the real name until the close, so an unfinished save
    // leaves the old one readable.
    EXPECT_EQ(mDir.Read("save.bin"), "old");
    ASSERT_EQ(SysFile_Close(id), 1);
    EXPECT_EQ(mDir.Read("save.bin"), "newer");

    ASSERT_EQ(SysFile_Open("save.bin", 0, &id), 1);
    char buf[16];
    uint32_t got = 0;
    // Asking for 16 bytes and getting 5 is a success here, unlike FileRead, which fails on a short
    // read. Only a read that yields nothing answers 0.
    EXPECT_EQ(SysFile_Read(id, buf, sizeof buf, &got), 1);
    EXPECT_EQ(std::string(buf, got), "newer");
    EXPECT_EQ(SysFile_Read(id, buf, sizeof buf, &got), 0); // nothing more
    ASSERT_EQ(SysFile_Close(id), 1);

    // Nothing but the save itself and the file it replaced, its previous generation, is left in
    // the folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(mDir.Path()))
        entries += e.path().filename() != "f";
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(mDir.Read("save.bin.prev"), "old");
}

} // namespace file_io_test
