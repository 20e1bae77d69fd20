/*
 * Exercises the resource manager against small archives that each test packs into its own
 * temporary folder. The fixture sets up a heap and the resource tables, and a helper writes a
 * manifest, packs it and opens the result. The tests then load and unload by id, range or group,
 * and compare the manager's own records (singles, ranges, groups) with what the free functions
 * report from the resource tables. Because that state outlives a test, teardown empties it in the
 * reverse order of setup.
 */
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace resource_manager_test {

// The resource manager is a process-wide singleton: every test leaves it as it found it.
class ResourceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        // The heap is pushed before the tables are initialised and popped after they are freed, so
        // the two calls stay nested.
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        mRm = CResourceManager::Instance();
    }
    void TearDown() override {
        // UnloadResource returns 1 even for an id without an entry, so its result cannot show
        // progress. Comparing the sizes does, and ends the loop if an entry refuses to go.
        while (!mRm->Singles().empty()) {
            const size_t before = mRm->Singles().size();
            mRm->UnloadResource(mRm->Singles().front().rsid);
            if (mRm->Singles().size() == before) break;
        }
        while (!mRm->Ranges().empty())
            mRm->UnloadResourceRange(mRm->Ranges().front().first, mRm->Ranges().front().last);
        // Archives close only after the resources loaded from them are unloaded. The list can also
        // hold names that were refused or already closed by the test.
        for (const std::string& name : mOpened) mRm->CloseRezFile(mDir.File(name).c_str());
        EXPECT_TRUE(mRm->Singles().empty());
        mRm->SetCurrentGroup("Unnamed");
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Packs and opens an archive of count type-1 resources from first (index first + packageAt
    // holds a package of three members instead, when packageAt is not negative).
    RezArchive* OpenArchive(const std::string& name, int first, int count, int packageAt = -1, int type = 1) {
        // The manifest gives the first global index, and each entry or package after it takes the
        // next one.
        std::string manifest = "first " + std::to_string(first) + "\n";
        for (int i = 0; i < count; ++i) {
            const std::string file = name + std::to_string(i);
            mDir.Write(file, "data " + std::to_string(first + i));
            // A package uses one index however many members it has: first 100, count 3 and
            // packageAt 1 give a plain entry at 100, the package at 101 and a plain entry at 102.
            if (i == packageAt) {
                mDir.Write(file + "b", std::string(76, '\xFF')); // a bitmap is at least its header
                manifest += "package\n entry 1 0 " + file + "\n entry 141 0 " + file + "b \n entry 142 0 " +
                            file + " lz\nend\n";
            } else {
                manifest += "entry " + std::to_string(type) + " 0 " + file + "\n";
            }
        }
        if (!PackArchive(mDir, name, manifest)) return nullptr;
        // Recorded before the open is tried, so teardown covers the name whatever the result.
        mOpened.push_back(name);
        return mRm->OpenRezFile(mDir.File(name).c_str());
    }

    TempDir mDir;
    CResourceManager* mRm = nullptr;
    std::vector<std::string> mOpened;
};

TEST_F(ResourceManagerTest, AnArchiveOpensOnceAndFailuresAreLogged) {
    LogCapture log;
    RezArchive* a = OpenArchive("a.rez", 100, 3);
    ASSERT_NE(a, nullptr);
    const std::string path = mDir.File("a.rez");
    EXPECT_EQ(mRm->OpenRezFile(path.c_str()), a);
    // The exact match also proves that the second open logged nothing.
    EXPECT_EQ(log.Text(), "Open File .rez :" + path + " Success\n");
    EXPECT_EQ(mRm->IsRezFileOpen(path.c_str()), 1);

    // Overlapping and truncated archives are refused: the manager logs the failure.
    log.Clear();
    // The first archive covers 100 to 102, so this one, holding only 102, collides on a single
    // shared index.
    EXPECT_EQ(OpenArchive("b.rez", 102, 1), nullptr);
    // The archive layer says why, between the manager's words.
    EXPECT_EQ(log.Text(), "Open File .rez :" + mDir.File("b.rez") + " Rez archive " + mDir.File("b.rez") +
                              " is not opened: its global indices 102 to 102 overlap those of " + path +
                              " (100 to 102)Failed\n");
    ASSERT_NE(OpenArchive("c.rez", 200, 3), nullptr);
    // Closed first, so that the later open has to read the shortened file instead of returning the
    // archive already open.
    mRm->CloseRezFile(mDir.File("c.rez").c_str());
    std::string bytes = mDir.Read("c.rez");
    mDir.Write("c.rez", bytes.substr(0, 1000));
    log.Clear();
    EXPECT_EQ(mRm->OpenRezFile(mDir.File("c.rez").c_str()), nullptr);
    EXPECT_NE(log.Text().find("shorter than an archive's trailer"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().substr(log.Text().size() - 7), "Failed\n");
    EXPECT_EQ(mRm->IsRezFileOpen(mDir.File("c.rez").c_str()), 0);
    EXPECT_EQ(mRm->OpenRezFile(nullptr), nullptr);

    mRm->CloseRezFile(path.c_str());
    EXPECT_EQ(mRm->IsRezFileOpen(path.c_str()), 0);
    EXPECT_EQ(LoadResource(100), nullptr);
    mRm->CloseRezFile("never opened");
}

TEST_F(ResourceManagerTest, LoadsRegisterUnderTheCurrentGroupOnce) {
    ASSERT_NE(OpenArchive("a.rez", 100, 30), nullptr);
    EXPECT_EQ(mRm->LoadResource(101, "Fonts"), 1);
    // A group passed to a load applies to that load only; the current group is unchanged, so 102
    // below lands in "Unnamed".
    EXPECT_STREQ(mRm->GetCurrentGroup(), "Unnamed");
    EXPECT_EQ(mRm->LoadResource(102), 1);
    EXPECT_EQ(mRm->LoadResource(101, "Other"), 1); // already loaded: no second entry
    // Id 0 counts as a success but adds no entry, which is why the size below is 2.
    EXPECT_EQ(mRm->LoadResource(0), 1);
    ASSERT_EQ(mRm->Singles().size(), 2u);
    EXPECT_EQ(mRm->Singles()[0].group, "Fonts");
    EXPECT_EQ(mRm->Singles()[1].group, "Unnamed");
    EXPECT_EQ(IsResourceLoaded(101), 1);

    // A range registers even where its loads fail, and then counts as loaded.
    EXPECT_EQ(mRm->LoadResourceRange(110, 120, "Menus"), 1);
    EXPECT_EQ(mRm->IsLoaded(115), 1);
    EXPECT_EQ(IsResourceLoaded(115), 1);
    // The archive ends at index 129, so nothing in this range exists. The manager answers from its
    // registered range, while the free function reports the actual load state.
    EXPECT_EQ(mRm->LoadResourceRange(9990, 10005, "Broken"), 1);
    EXPECT_EQ(mRm->IsLoaded(9995), 1);
    EXPECT_EQ(IsResourceLoaded(9995), 0);
    EXPECT_EQ(mRm->UnloadGroup("Broken"), 1);
    EXPECT_EQ(mRm->IsLoaded(9995), 0);

    EXPECT_EQ(mRm->UnloadGroup("Menus"), 1);
    EXPECT_EQ(mRm->IsLoaded(115), 0);
    EXPECT_EQ(IsResourceLoaded(115), 0);

    // One call per entry of a group.
    EXPECT_EQ(mRm->LoadResource(103, "Fonts"), 1);
    // Entries leave in load order, so the first call removes 101 and the second removes 103.
    EXPECT_EQ(mRm->UnloadGroup("Fonts"), 1);
    EXPECT_EQ(mRm->IsLoaded(101), 0);
    EXPECT_EQ(mRm->IsLoaded(103), 1);
    EXPECT_EQ(mRm->UnloadGroup("Fonts"), 1);
    EXPECT_EQ(mRm->IsLoaded(103), 0);
    EXPECT_EQ(mRm->UnloadResource(102), 1);
    EXPECT_EQ(IsResourceLoaded(102), 0);
    EXPECT_EQ(mRm->UnloadResource(102), 1); // no entry any more
}

TEST_F(ResourceManagerTest, FailedLoadsAreNotRegisteredAndStayUnloaded) {
    ASSERT_NE(OpenArchive("a.rez", 100, 2, -1, 3), nullptr); // type 3 does not finalize
    // The second attempt shows that a failed load leaves nothing behind that would make a retry
    // look loaded.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(mRm->LoadResource(100, "G"), 0) << attempt;
        EXPECT_EQ(mRm->IsLoaded(100), 0);
        EXPECT_EQ(IsResourceLoaded(100), 0);
    }
    EXPECT_TRUE(mRm->Singles().empty());
    EXPECT_EQ(mRm->LoadResource(500), 0);           // names no resource of an archive
    EXPECT_EQ(mRm->LoadResource((7 << 16) | 1), 0); // index 7 is no package
}

TEST_F(ResourceManagerTest, PackageMembersKeepTheirPackageWhileReferenced) {
    ASSERT_NE(OpenArchive("a.rez", 100, 3, 1), nullptr);
    // A member id holds the package's index in the high 16 bits and the member's position in the
    // low 16: (101 << 16) | 1 is 6619137.
    const RSID m0 = (101 << 16) | 0, m1 = (101 << 16) | 1, m2 = (101 << 16) | 2;
    ASSERT_EQ(mRm->LoadResource(m0, "Table"), 1);
    ASSERT_EQ(mRm->LoadResource(m2, "Table"), 1);
    // Loading two members does not load the one between them.
    EXPECT_EQ(IsResourceLoaded(m1), 0);
    EXPECT_EQ(mRm->IsLoaded(m2), 1);
    EXPECT_EQ(mRm->IsPackageReferenced(101), 1);
    // The answer follows the member's type, not its load state: m1 is the type 141 entry and was
    // never loaded.
    EXPECT_EQ(mRm->IsImageResource(m1), 1);
    EXPECT_EQ(mRm->IsImageResource(m2), 0);
    EXPECT_EQ(mRm->IsImageResource(12345), 0);

    EXPECT_EQ(mRm->UnloadResource(m0), 1);
    // m2 still refers to the package, so its three members remain known. Once the last reference
    // goes, the count becomes -1.
    EXPECT_EQ(GetPackageResourceCount(101), 3);
    EXPECT_EQ(mRm->UnloadGroup("Table"), 1);
    EXPECT_EQ(mRm->IsPackageReferenced(101), 0);
    EXPECT_EQ(GetPackageResourceCount(101), -1);

    // A whole package as one single entry.
    ASSERT_EQ(mRm->LoadResource(101, "MainMenuResources"), 1);
    EXPECT_EQ(mRm->IsMainMenuGroupLoaded(), 1);
    // Loading the bare index 101 loads the members too, although only one single entry is
    // registered.
    EXPECT_EQ(IsResourceLoaded(m2), 1);
    EXPECT_EQ(mRm->UnloadResource(101), 1);
    EXPECT_EQ(GetPackageResourceCount(101), -1);
    EXPECT_EQ(mRm->IsMainMenuGroupLoaded(), 0);
}

} // namespace resource_manager_test
