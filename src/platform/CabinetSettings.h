#pragma once

#include <cstdint>

struct DynLib;

// The arcade cabinet: the vendor's library "VantorDLL.dll" (opened as libVantorDLL.so from the
// program's folder when it is there) that drives the cabinet's own solenoids, lamps and screens,
// and the cabinet settings: which cabinet outputs each table event drives and where the three
// screens sit, kept in two files under "Dev\".

// Map entries: 0 to 63 stand for the table's solenoids 1 to 64, then three events.
constexpr int kCabinetMapEntries = 67;
enum : int {
    kCabinetEventFreeBall = 64,
    kCabinetEventMultiBall = 65,
    kCabinetEventFreeGame = 66,
};
constexpr uint32_t kCabinetTableMapSize = 2144; // 67 x 12 + 67 x 20
constexpr uint32_t kCabinetWindowsSize = 48;

struct SolenoidMapEntry {
    uint32_t mask; // the cabinet's ten solenoids, bit 0 = solenoid 1
    uint32_t durationMs;
    float power;
};

// Lamp styles.
enum : uint32_t {
    kLampStyleFull = 0,
    kLampStyleRunning = 1,
    kLampStyleStrobe = 2,
    kLampStyleFullToOff = 3,
    kLampStyleOffToFull = 4,
    kLampStyleRandom = 5,
};

struct LampMapEntry {
    uint32_t mask; // the cabinet's ten lamps, bit 0 = lamp 1
    uint32_t durationMs;
    float power;
    uint32_t colour;
    uint32_t style;
};

class CabinetSettings {
public:
    static CabinetSettings* Instance();

    CabinetSettings();

    // Read or write the rectangle file "Dev\VantorWindows.dat" and the map file of the current
    // table id "Dev\VantorTable%d.dat". A file that cannot be opened leaves the settings as they
    // were. They return 1 in every case. Loading the rectangles hands them to the renderer's
    // window placement when the file was there (else the placement follows the displays).
    int LoadWindows();
    int SaveWindows();
    int LoadTableMap();
    int SaveTableMap();

    SolenoidMapEntry mSolenoids[kCabinetMapEntries];
    LampMapEntry mLamps[kCabinetMapEntries];
    float mScreens[3][4]; // x, y, width, height: playfield, backglass, dot-matrix display
};

// The vendor library and its five entry points (C calling convention, results not used), each
// null while the library or that entry point is missing. Every caller tests the pointer first.
struct CabinetVendorLibrary {
    DynLib* handle;
    void (*solenoidEvent)(int32_t tableId, int32_t solenoid, int32_t state);
    void (*lampEvent)(int32_t tableId, int32_t lamp, int32_t state);
    void (*switchEvent)(int32_t tableId, int32_t switchNumber, int32_t state);
    void (*tableLoadedEvent)(int32_t tableId);
    void (*tableUnloadedEvent)(int32_t tableId);
};
extern CabinetVendorLibrary gCabinetLibrary;

constexpr const char* kCabinetLibraryName = "VantorDLL.dll";

// Loads the library and takes its entry points; 1 when it was loaded.
int LoadVendorLibrary();
// Frees the library and clears its handle and entry points.
void FreeVendorLibrary();
