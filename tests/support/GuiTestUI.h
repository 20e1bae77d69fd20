#pragma once

// A plain user interface built from a UI file, for the GUI tests and the UI file fuzz target.

#include "gui/GUIControlSpecification.h"
#include "gui/GUIUserInterface.h"

// The element record of a plain UI: every child control of its element.
class TestUISpecification : public GUIControlSpecification {
public:
    using GUIControlSpecification::GUIControlSpecification;
    GUIControlBase* CreateControl(GUIControlBase*) override { return nullptr; }
};

// A plain UI that draws its background and children and builds itself from a UI file.
class TestUI : public GUIUserInterface {
public:
    TestUI() : GUIUserInterface(nullptr) {}
    GUIControlBase* Clone() override { return new TestUI(*this); }
    int Activate() override { return ReloadOnActivate(); }
    int Render() override { return RenderBackgroundAndChildren(); }
    int Update() override {
        ++mUpdates;
        if (mUpdateAnswer != 1) return mUpdateAnswer;
        return GUIUserInterface::Update();
    }
    int BuildFromSpecification(const char* fileName, RSID rsid) override {
        if (!GUIEnums_Open()) return 0;
        TestUISpecification spec(fileName, rsid);
        GUIEnums_Close();
        if (!spec.HasDocument()) return 0;
        for (GUIControlBase* c : spec.mCreatedControls) AddChild(c);
        spec.mControlsHandedOver = 1;
        spec.ApplyBaseSettings(this);
        return 1;
    }
    ~TestUI() override {
        if (mDeleted) ++*mDeleted;
    }

    int mUpdates = 0;
    int mUpdateAnswer = 1;
    int* mDeleted = nullptr;
};
