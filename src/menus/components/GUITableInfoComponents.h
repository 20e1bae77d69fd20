#pragma once

#include "engine/ResourceArchive.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIControlBase;

namespace table_info {

// The table the facts are about: the one of the tile the grid's highlight stands on while the keys
// lead it (wherever the tiles' order has put that tile), else the chosen one.
int32_t TableToShow();

} // namespace table_info

// The facts of the current table (the global table id) shown by one control each: filled when
// the screen loads, refilled when the screen becomes current and in every update in which the
// current table id changed. The three display components hand their label to the screen; the
// other three own their control and draw it after the screen's children.
class GUITableInfoComponent : public GUINamedComponent {
public:
    ~GUITableInfoComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen* screen) override;
    int Update(GUIComponentScreen* screen) override;
    int Render(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent*) override { return mInputAnswer; }

    // Puts the facts of the table into the control.
    virtual void Fill(int tableId) = 0;

    GUIControlBase* mControl = nullptr;
    int32_t mShownTable = -1;
    int32_t mOwnsControl = 0; // 1: drawn and deleted by the component, never a child of the screen
    int32_t mInputAnswer = 1;

protected:
    void Show();
};

// The entry of a table text array ("mTextArray": "TableNames", "tableLegalText" or
// "tableHistoryText") in the interface language; another name leaves the label's own text.
class GUIDisplayTableTextComponent : public GUITableInfoComponent {
public:
    void Fill(int tableId) override;
    char mTextArray[32] = {};
    float mTextScale = 0.0f; // the label's own text scale (0: not read yet)
};

// The maker's name.
class GUIDisplayTableManufacturerComponent : public GUITableInfoComponent {
public:
    void Fill(int tableId) override;
};

// The release year.
class GUIDisplayTableYearComponent : public GUITableInfoComponent {
public:
    void Fill(int tableId) override;
};

// The hall-of-fame value (0 to 1000).
class GUITableHOFScoreComponent : public GUITableInfoComponent {
public:
    GUITableHOFScoreComponent() { mOwnsControl = 1; }
    void Fill(int tableId) override;
};

// The grand-champion score with a comma between groups of three digits.
class GUITableTopScoreComponent : public GUITableInfoComponent {
public:
    GUITableTopScoreComponent() { mOwnsControl = 1; }
    void Fill(int tableId) override;
    char mScoreText[32] = {};
};

// A picture of the table: the graphic's own RSID is the base, the table's picture index is added.
class GUITableNumSelectionComponent : public GUITableInfoComponent {
public:
    GUITableNumSelectionComponent() {
        mOwnsControl = 1;
        mInputAnswer = 3;
    }
    void Fill(int tableId) override;
    RSID mBaseRsid = 0;
};

// The maker names by maker code (0 to 5); "" for other codes.
const char* TableInfo_ManufacturerName(int makerCode);
// The decimal text of the score with "," before each group of three digits from the right.
void TableInfo_FormatScore(uint64_t score, char* out, int outSize);

// One control record serves the six components: the component class and the control type it
// needs (exactly one control of that type among the element's controls).
class GUITableInfoComponentSpecification : public GUIComponentSpecification {
public:
    enum Kind { kText, kManufacturer, kYear, kHallOfFame, kTopScore, kNumSelection };
    GUITableInfoComponentSpecification(const XmlElement* element, Kind kind)
        : GUIComponentSpecification(element), mKind(kind) {}
    const char* GetClassName() const override { return "GUITableInfoComponentSpecification"; }
    IGUIComponent* CreateComponent() override;

    Kind mKind;
};
