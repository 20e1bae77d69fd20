// What the tables need from their packages, from the table classes' profiles, and the list of it
// in docs/tables.md.

#include "boards/EmuTableSetup.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/TableClassFactory.h"
#include "engine/RezIndex.h"
#include "platform/ResourcePackages.h"
#include "tables/TableClasses.h"
#include "tables/common/DotPictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace table_list_test {

std::string CommittedList() {
    std::ifstream in(std::string(PB_SOURCE_DIR) + "/docs/tables.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TableListTest : public testing::Test {
protected:
    void SetUp() override { RegisterTableClasses(); }
    void TearDown() override { TableFactory_ClearClasses(); }
};

TEST_F(TableListTest, EveryRegisteredClassIsInTheCommittedList) {
    const std::string list = CommittedList();
    ASSERT_FALSE(list.empty()) << "docs/tables.md is missing";
    for (int i = 0; i < TableClasses_Count(); ++i) {
        const char* name = TableClasses_Entry(i)->className;
        EXPECT_NE(list.find(std::string("`") + name + "`"), std::string::npos)
            << name << " is not in docs/tables.md";
    }
}

TEST_F(TableListTest, TheCommittedListIsTheOneTheProfilesMake) {
    EXPECT_TRUE(CommittedList() == TableCheck_Markdown())
        << "docs/tables.md is out of date: cmake --build build --target tables_doc writes it again";
}

// Every resource a table needs lies in its own package file (the global indices from its package
// number up to the next table's), a machine's ROM images come in the sizes its board wants, and
// the pictures of a profile are items of the table's own package from item 16 on.
TEST_F(TableListTest, WhatEachTableNeedsLiesInItsOwnPackageFile) {
    std::set<int32_t> packages;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id)
        if (GetTablePackageNumber(id) > 0) packages.insert(GetTablePackageNumber(id));
    int machines = 0;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        const int32_t own = GetTablePackageNumber(id);
        if (own <= 0 || !TableFactory_FindClass(id, nullptr)) continue;
        SCOPED_TRACE(id);
        const auto next = packages.upper_bound(own);
        const int32_t end = next == packages.end() ? 10000 : *next;
        TableNeed needs[kTableNeedsMax];
        const int count = TableFactory_ClassNeeds(id, needs, 0, kTableNeedsMax);
        ASSERT_LT(count, kTableNeedsMax) << "the list is full: a need may be lost";
        bool rom = false;
        for (int i = 0; i < count; ++i) {
            const TableNeed& n = needs[i];
            if (n.kind == TableNeedKind::Object) continue; // in the definition, by its name
            const int32_t index =
                (uint32_t(n.rsid) >> 16) != 0 ? int32_t(uint32_t(n.rsid) >> 16) : int32_t(n.rsid);
            EXPECT_GE(index, own) << TableNeed_What(n.kind);
            EXPECT_LT(index, end) << TableNeed_What(n.kind);
            if (n.kind == TableNeedKind::CpuRom && n.required) {
                rom = true;
                const EmuFamily family = EmuSetup_FamilyOf(id);
                if (family != EmuFamily::None) {
                    EXPECT_GT(n.size, 0u) << "the board's size is known";
                }
            }
            if (n.kind == TableNeedKind::ReferencePicture || n.kind == TableNeedKind::DisplayPage) {
                EXPECT_EQ(int32_t(uint32_t(n.rsid) >> 16), own) << n.name;
                EXPECT_GE(uint32_t(n.rsid) & 0xFFFFu, kTablePictureFirstItem) << n.name;
                EXPECT_EQ(n.required, 0) << "our drawing stands in";
            }
        }
        machines += rom ? 1 : 0;
    }
    EXPECT_GE(machines, 80) << "the machine tables name their ROM images";
}

// The demo tables are the program's own, in the catalogue's places of machines: their facts name
// their own maker (their definitions' Maker row) and none of the machine's history, while a
// catalogue table keeps the machine's.
TEST_F(TableListTest, TheDemoTablesFactsSayTheyAreOurs) {
    char here[1024];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir((std::string(PB_BINARY_DIR) + "/data").c_str()), 0);
    int demos = 0;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        const char* title = GetTableTitle(id);
        if (!title || (std::strcmp(title, "Belvardine") && std::strcmp(title, "Estrovel") &&
                       std::strcmp(title, "Penhallow")))
            continue;
        ++demos;
        EXPECT_STREQ(TableCheck_OwnMaker(id), "Silverdrome") << title;
        const std::string history = GetTableHistoryText(id);
        EXPECT_NE(history.find("Silverdrome"), std::string::npos) << title << ": " << history;
        EXPECT_EQ(history.find_first_of("0123456789"), std::string::npos) << title << ": " << history;
    }
    EXPECT_EQ(demos, 3);
    EXPECT_STREQ(TableCheck_OwnMaker(80), "") << "a table without its package has the machine's facts";
    ASSERT_EQ(chdir(here), 0);
}

// The game opens all its own archives at its start and a table's package when the table loads: an
// archive whose global indices overlap one already open is not opened. No archive of the demo
// data takes an index of any table's package (from its package number to the last index its class
// needs), and the demo tables' packages take none of another's.
TEST_F(TableListTest, NoArchiveOfTheDemoDataSharesAGlobalIndexWithATablesPackage) {
    struct Range {
        std::string what;
        int32_t first, last;
    };
    std::vector<Range> tables;
    for (int id = kFirstMachineId; id <= kLastMachineId; ++id) {
        const int32_t own = GetTablePackageNumber(id);
        if (own <= 0 || !TableFactory_FindClass(id, nullptr)) continue;
        TableNeed needs[kTableNeedsMax];
        const int count = TableFactory_ClassNeeds(id, needs, 0, kTableNeedsMax);
        int32_t last = own;
        for (int i = 0; i < count; ++i) {
            const int32_t high = int32_t(uint32_t(needs[i].rsid) >> 16);
            last = std::max(last, high != 0 ? high : int32_t(needs[i].rsid));
        }
        tables.push_back({"table " + std::to_string(id) + " " + GetTableTitle(id), own, last});
    }
    ASSERT_GE(tables.size(), 80u);
    std::vector<Range> archives;
    const std::string folder = std::string(PB_BINARY_DIR) + "/data/PC11/Resource/";
    for (const char* const* name = GameArchiveNames(); *name; ++name) {
        RezIndex index;
        if (!index.Open((folder + *name).c_str(), nullptr, 0)) {
            EXPECT_STREQ(*name, "GUI2_DLC.rez") << "every archive the game needs is in the demo data";
            continue;
        }
        if (index.Count() > 0) archives.push_back({*name, index.First(), index.First() + index.Count() - 1});
    }
    ASSERT_GE(archives.size(), 10u);
    for (const char* demo : {"TBelvardine.rez", "TEstrovel.rez", "TPenhallow.rez"}) {
        RezIndex index;
        ASSERT_EQ(index.Open((folder + demo).c_str(), nullptr, 0), 1) << demo;
        for (const Range& a : archives)
            EXPECT_TRUE(a.last < index.First() || a.first >= index.First() + index.Count())
                << demo << " and " << a.what;
        archives.push_back({demo, index.First(), index.First() + index.Count() - 1});
    }
    for (const Range& a : archives)
        for (const Range& t : tables) {
            const std::string own = " " + a.what.substr(1, a.what.size() - 5); // "TBelvardine.rez": its own
            if (a.what[0] == 'T' && t.what.size() > own.size() &&
                t.what.compare(t.what.size() - own.size(), own.size(), own) == 0)
                continue;
            EXPECT_TRUE(a.last < t.first || a.first > t.last)
                << a.what << " (" << a.first << " to " << a.last << ") overlaps the package of " << t.what
                << " (" << t.first << " to " << t.last << ")";
        }
}

} // namespace table_list_test
