#pragma once

// Westeray (table ids 89 and 105): its machine runs in the outside library "HalvardWesteray.dll".
// The class adds the lamps and lights coloured by the library, the colour indicator and fire
// button that show lamp 140's colour, the solenoid-18 sound, its held-flipper sound and six toys;
// the table's last ball belongs to the captive ball and is left out of the counts, the resets and
// the camera's tracking.

#include "tables/common/ExtLibraryTable.h"

namespace westeray {

constexpr uint16_t kLibraryPackage = 5084;
constexpr uint16_t kLampPackage = 5078;      // lamp textures; fire-button textures 250..258
constexpr uint16_t kIndicatorPackage = 5079; // indicator pictures 51..59
constexpr uint16_t kSoundPackage = 5087;     // 0 the held-flipper sound, 17 the solenoid-18 sound
constexpr int kColouredLights = 256;
constexpr int kFirstColouredLight = 108;

extern const ExtBridgeProfile kBridge;

} // namespace westeray

// The colour index of lamp 140: 0 while it is off; else bit 0 red, bit 1 green, bit 2 blue (each
// above 0), and 8 for red and green without blue with red the stronger.
int Westeray_ColourIndex();

class CPBTableWesteray : public CPBFadingLibraryTable {
public:
    explicit CPBTableWesteray(int tableId = 89);

    void RefreshLamps() override;
    int Init() override;
    int DrawHudExtras() override;
    int DrawHud() override;
    int OnSolenoid(int solenoid, int state) override;
    int GetTrackedBall() override;
    int CanResetCamera() override;
    int StartFlipperHoldSound() override;

    // What Init does once the table core's Init succeeded.
    int StartTable();
    // The library table's lights: those of the lighting data from index 108 on, with their colour
    // as given.
    void CollectColouredLights();
    void ColourLights() override;

    static int32_t sTrackedBall; // the ball the camera last tracked (-1 at the start)
};

int Westeray_Ready(int tableId, char* reason, int reasonSize);
