#pragma once

#include "gui/GUIControlSpecification.h"
#include "gui/GUIUserInterface.h"

// The UI over the playfield while a table is played: a container laid over the safe area of the
// screen, named "CurrTableHUD", that the table core fills with its score, segment and dot-matrix
// display controls and that table UI files can fill with further controls.
class GUIHeadsUpDisplay : public GUIUserInterface {
public:
    // Called when a display is deleted: the table core clears its record that its score display
    // was added to a display, so that the next display receives the score controls again.
    static void (*sOnDestroyed)();

    GUIHeadsUpDisplay();
    // Copies of the children; the copy has not loaded the background.
    GUIHeadsUpDisplay(const GUIHeadsUpDisplay& other);
    ~GUIHeadsUpDisplay() override;

    GUIControlBase* Clone() override;
    // The background (0 when it cannot be loaded), then every child's resources.
    int LoadResources() override;
    int Render() override;
    int WriteXML(FILE* file, int indent) override;
    int Activate() override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    int32_t mBackgroundLoaded;
};

// The element GUIHeadsUpDisplay: only the settings every control reads, and its controls.
class GUIHUDSpecification : public GUIControlSpecification {
public:
    GUIHUDSpecification() = default;
    explicit GUIHUDSpecification(const XmlElement* element) : GUIControlSpecification(element) {}

    const char* GetClassName() const override { return "GUIHUDSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
