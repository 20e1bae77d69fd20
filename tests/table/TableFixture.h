#pragma once

// Fixtures of the table core's tests: the doubles, and a settings-file reader over a text.

#include "TableDoubles.h"
#include "engine/CResourceManager.h"
#include "engine/RezFixture.h"
#include "engine/SaveFolder.h"
#include "platform/SaveFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace table_test {

// The archives of the global resources a table load takes (table sounds, generic environment,
// default high scores), packed once for the test program.
inline const std::vector<std::string>& GlobalArchivePaths() {
    static TempDir dir;
    static std::vector<std::string> paths;
    if (paths.empty()) {
        for (const auto& [name, bytes] : GlobalFiles()) dir.Write(name, bytes);
        for (const ArchiveSpec& a : GlobalArchives()) {
            EXPECT_TRUE(PackArchive(dir, a.name, a.manifest));
            paths.push_back(dir.File(a.name));
        }
    }
    return paths;
}

// The end of a test that loaded a table: the table goes, then the archives it opened, the
// resource tables, the keyed files, the object registry and the resource heap pushed at its start.
template <class Table> void ReleaseTableAndResources(Table*& table, const std::vector<std::string>& opened) {
    delete table;
    table = nullptr;
    CResourceManager* rm = CResourceManager::Instance();
    for (const std::string& path : opened) rm->CloseRezFile(path.c_str());
    rm->SetCurrentGroup("Unnamed");
    FreeResourceTables();
    KeyedFile_CloseAll();
    PBObjects_ClearRegistry();
    CPCHeapManager::GetInstance()->PopHeap();
}

// A save folder of the test's own for its life: HOME, the registry's folder and the data folder
// (the save folder is its "Silverdrome") inside the folder given, the engine's save files in the platform's save folder; the environment is put
// back afterwards.
class SaveFolderScope {
public:
    explicit SaveFolderScope(const TempDir& dir) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            mSaved.emplace_back(name, value ? value : "");
        }
        setenv("HOME", dir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        Registry_CloseAppKey();
        opened = Registry_OpenAppKey() == 1;
        SaveFolder_SetDirectoryFn(GetSaveDirectory);
    }
    ~SaveFolderScope() {
        SaveFolder_SetDirectoryFn(nullptr);
        Registry_CloseAppKey();
        for (const auto& [name, value] : mSaved) setenv(name.c_str(), value.c_str(), 1);
    }
    SaveFolderScope(const SaveFolderScope&) = delete;
    SaveFolderScope& operator=(const SaveFolderScope&) = delete;
    bool opened = false;

private:
    std::vector<std::pair<std::string, std::string>> mSaved;
};

// ---------------------------------------------------------------------------------------------
// A reader over a text
// ---------------------------------------------------------------------------------------------

// Writes the text and opens it; the OBJECT heap holds the text.
class TextReader {
public:
    TextReader(const TempDir& dir, const std::string& text) {
        dir.Write("definition.txt", text);
        file = new CSettingsFile;
        opened = file->Open(dir.File("definition.txt").c_str(), 0);
    }
    ~TextReader() { delete file; }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    CSettingsFile* file = nullptr;
    bool opened = false;
};

} // namespace table_test
