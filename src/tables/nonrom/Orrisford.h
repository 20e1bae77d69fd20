#pragma once

// Orrisford (table ids 85 and 91): its machine runs in the outside library
// "HalvardOrrisford.dll". The class adds the lamps and lights coloured by the library, the RGB
// lamp made of lamp outputs 65, 66 and 67 (its colour indicator, its light and its light level),
// lamps lit by a colour channel, its held-flipper sound, its flipper coils and seven toys.

#include "tables/common/ExtLibraryTable.h"

namespace orrisford {

constexpr uint16_t kLibraryPackage = 4959;
constexpr uint16_t kLampPackage = 4953;
constexpr uint16_t kIndicatorPackage = 4954; // its last eight entries
constexpr uint16_t kSoundPackage = 4962;     // 3 the held-flipper sound
constexpr int kColouredLights = 128;
constexpr int kLampModes = 127;

extern const ExtBridgeProfile kBridge;
// The colour channel that also lights each lamp (0 red, 1 green, 2 blue), set by Init.
extern uint8_t gLampColourModes[kLampModes];

} // namespace orrisford

// The colour index of the RGB lamp: lamp 65 lit + 2 x lamp 66 lit + 4 x lamp 67 lit.
int Orrisford_ColourIndex();

class CPBTableOrrisford : public CPBFadingLibraryTable {
public:
    explicit CPBTableOrrisford(int tableId = 85);

    void RefreshLamps() override;
    int Init() override;
    int DrawHudExtras() override;
    int DrawHud() override;
    int ResetBalls(int value) override;
    int UpdateLightLevels() override;
    int CanResetCamera() override;

    int StartTable();
    // The library table's lights: those of the lighting data lit by a lamp, with their colour as
    // given.
    void CollectColouredLights();
    void ColourLights() override;
    // The indicator picture of colour index k: entry (entry count - 8 + k) of the package.
    static RSID IndicatorPicture(int k);
};

int Orrisford_Ready(int tableId, char* reason, int reasonSize);
