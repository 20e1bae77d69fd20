/*
 * Opens the start-up resource archives group by group and, between the first two groups, reads the
 * rows of screen numbers into a map kept for the run. Required archives go through a path that
 * explains a failure to the player, while optional ones are tried and their result dropped. The
 * geometry readers share two pieces of state, the map and the current key, which are combined only
 * when a value is asked for, so the key may be set before or after the rows are loaded.
 */
#include "platform/ResourcePackages.h"

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/CSettingsFile.h"
#include "engine/ResourceArchive.h"
#include "engine/ResourceJobs.h"
#include "engine/FileIO.h"
#include "engine/Str.h"
#include "platform/CrashHandlers.h"
#include "platform/ProgramEnd.h"
#include "platform/PlayerNotices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr RSID kTableScreenGeometryRsid = 241;
constexpr int kPackageGeometryValues = 26;
// A line holds the key and 26 values, so 512 characters leave about 18 for each number with its
// separator.
constexpr int kGeometryLineSize = 512;

using GeometryRow = std::array<float, kPackageGeometryValues>;
using GeometryMap =
    std::map<int, GeometryRow, std::less<int>, StlHeapAllocator<std::pair<const int, GeometryRow>>>;

// Built on first use, so the map's heap allocator is not needed during static initialisation.
GeometryMap& Geometry() {
    static GeometryMap map;
    return map;
}

int gGeometryKey = 0;

// The table packages, "T" + a short form of the table's title + ".rez", one per table module.
// The first four are required; a missing optional one leaves that table's resources undescribed.
// Each table module adds its package here.
const char* const kRequiredTablePackages[] = {nullptr};
const char* const kOptionalTablePackages[] = {nullptr};

// A request to end that comes while the archives load (the longest part of the start) stops the
// loading at the next archive: the start gives way, and the program ends in its order.
bool OpenAll(const char* const* names) {
    // The end request is tested inside the loop, so an empty list returns true even when an end
    // was noticed. False can therefore mean an end request, with no failure reported, or an
    // archive that did not open.
    for (; *names; ++names)
        if (ProgramEnd_Noticed() || !OpenRequiredPackage(*names)) return false;
    return true;
}

// Neither a failed open nor an end request stops this loop; the next OpenAll notices the request.
void OpenAny(const char* const* names) {
    for (; *names; ++names) OpenResourcePackage(*names);
}

} // namespace

int OpenResourcePackage(const char* name) {
    char path[255];
    StrPrintf(path, sizeof path, "PC11\\Resource\\%s", name ? name : "");
    return CResourceManager::Instance()->OpenRezFile(path) != nullptr;
}

int OpenRequiredPackage(const char* name) {
    // The cause is looked for only after the open has failed, by testing the file itself.
    if (OpenResourcePackage(name)) return 1;
    char path[255];
    StrPrintf(path, sizeof path, "PC11\\Resource\\%s", name ? name : "");
    char mapped[1024];
    if (!FileIO_MapPath(path, mapped, sizeof mapped)) std::snprintf(mapped, sizeof mapped, "%s", path);
    // Done before stat and access, so that errno still holds their own error when the message is
    // built.
    char here[1024];
    if (!getcwd(here, sizeof here)) std::snprintf(here, sizeof here, ".");
    struct stat info;
    if (stat(mapped, &info) != 0) {
        StartFailure_Report(
            "The game's data file %s is missing from %s/PC11/Resource (%s). Start the game in its "
            "data folder (the folder that holds PC11), or install its data again.",
            name, here, std::strerror(errno));
    } else if (access(mapped, R_OK) != 0) {
        StartFailure_Report(
            "The game's data file %s/%s cannot be read (%s). Make it readable, or install the "
            "game's data again.",
            here, mapped, std::strerror(errno));
    } else {
        // Reached by exclusion: the file exists and can be read, yet the resource manager gave no
        // archive for it.
        StartFailure_Report("The game's data file %s/%s is damaged. Install the game's data again.", here,
                            mapped);
    }
    return 0;
}

namespace resource_packages {

const char* const kFirst[] = {"Debugging.rez", "TestFX.rez", "BallObject.rez", "CameraOverrides.rez",
                              nullptr};
const char* const kGui[] = {"GUI2_Vantor.rez", "GUI2MenuDefinesVantor2.rez", "GUI2_SND.rez", "Fonts_UTF8.rez",
                            nullptr};
const char* const kEnvironment[] = {"GUI_LCD.rez", "GenericEnv.rez", nullptr};
const char* const kLast[] = {"Objects.rez", "Overlays.rez", "Sound.rez", "GenTableSounds.rez", nullptr};
// Every one of them, with the definitions' archive the application opens first.
const char* const kAll[] = {"TableDefines.rez",
                            "Debugging.rez",
                            "TestFX.rez",
                            "BallObject.rez",
                            "CameraOverrides.rez",
                            "GUI2_Vantor.rez",
                            "GUI2MenuDefinesVantor2.rez",
                            "GUI2_SND.rez",
                            "Fonts_UTF8.rez",
                            "GUI2_DLC.rez",
                            "GUI_LCD.rez",
                            "GenericEnv.rez",
                            "Objects.rez",
                            "Overlays.rez",
                            "Sound.rez",
                            "GenTableSounds.rez",
                            "Adverts.rez",
                            nullptr};

} // namespace resource_packages

// This list is separate from the groups LoadResourcePackages walks, so an archive added to a group
// must be added to kAll too.
const char* const* GameArchiveNames() {
    return resource_packages::kAll;
}

int LoadResourcePackages(int (*registerTextStyles)()) {
    using namespace resource_packages;

    if (!OpenAll(kFirst)) return 0;
    // The result is ignored because it is 1 on every path, a missing resource included.
    LoadTableScreenGeometry();
    if (!OpenAll(kGui)) return 0;
    // Runs once the GUI archives, the fonts' among them, are open. A hook that returns 0 ends the
    // load without a report from here.
    if (registerTextStyles && !registerTextStyles()) return 0;
    OpenResourcePackage("GUI2_DLC.rez");
    if (!OpenAll(kEnvironment) || !OpenAll(kRequiredTablePackages)) return 0;
    OpenAny(kOptionalTablePackages);
    if (!OpenAll(kLast)) return 0;
    return OpenRequiredPackage("Adverts.rez");
}

int LoadTableScreenGeometry() {
    if (!LoadResource(kTableScreenGeometryRsid)) return 1;
    FileBuffer text;
    if (text.Load(kTableScreenGeometryRsid, nullptr)) {
        char line[kGeometryLineSize];
        const char* cursor = text.mCursor;
        while (text.ReadLine(&cursor, line, kGeometryLineSize, nullptr)) {
            // Blank lines, and below those that do not start with a key, are skipped without
            // ending the read.
            if (line[0] == 0) continue;
            const char* p = line;
            int key = 0;
            if (!ParseReadInt(&p, &key)) continue;
            // Starts as 26 zeros, so no value is left uninitialised.
            GeometryRow row{};
            for (float& value : row) ParseReadFloat(&p, &value);
            // A key that appears twice keeps its last row.
            Geometry()[key] = row;
        }
    }
    // The rows are copied into the map by now, so nothing there points into the text when the
    // resource is unloaded.
    MT_WaitLoadQueueEmpty();
    UnloadResource(kTableScreenGeometryRsid);
    MT_WaitLoadQueueEmpty();
    text.FreeText();
    return 1;
}

void SetTableScreenGeometryKey(int key) {
    gGeometryKey = key;
}

float GetTableScreenGeometry(int index) {
    if (index < 0 || index >= kPackageGeometryValues) return 0.0f;
    // Looked up with find, as operator[] would add an empty row for each unknown key.
    const GeometryMap& map = Geometry();
    const auto row = map.find(gGeometryKey);
    return row == map.end() ? 0.0f : row->second[index];
}
