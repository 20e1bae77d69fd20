/*
 * Adds debugging lines to a test menu and holds what they select. The custom lines split into an
 * apply function, which turns an action into a change of the globals, and a show function, which
 * prints the caption from them. The volume line also copies its choice to the bounding volume
 * manager, while the object and lamp lines act on the current table and so depend on
 * gCurrentTable. The flipper line sets a switch that TestDebugViews_FlipperReadout tests before it
 * copies the last recorded hit.
 */
#include "testmode/TestDebugViews.h"

#include "objects/CPBPlunger.h"
#include "objects/PBObjectGlobals.h"
#include "platform/GameLayers.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTable.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"
#include "testmode/TestLines.h"
#include "testmode/TestModeState.h"

#include <cstdio>

float gTestMipmapBias = 0.0f;
int32_t gDebugVolumesOn = 0;
int32_t gDebugVolumeIndex = 0;
int32_t gFaceGridOn = 0;
int32_t gFaceGridCell = 0;
int32_t gTestObjectIndex = -1;
int32_t gTestObjectOrder = -1;
int32_t gTestLightIndex = -1;
int32_t gTestAllLightsOn = 0;

namespace test_debug_views {

constexpr int kFaceGridCells = CBoundingVolumeManager::kGridColumns * CBoundingVolumeManager::kGridRows;

// ---- Bounding volumes ----

int ApplyVolumes(int action) {
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    const int count = int(manager->mAllVolumes.size());
    if (action == kTestRight) {
        if (!gDebugVolumesOn) {
            gDebugVolumesOn = 1;
            gDebugVolumeIndex = 0;
        } else {
            ++gDebugVolumeIndex;
        }
    } else if (action == kTestLeft) {
        if (--gDebugVolumeIndex < 0) gDebugVolumesOn = gDebugVolumeIndex = 0;
    } else if (action == kTestAccept) {
        gDebugVolumesOn = !gDebugVolumesOn;
        gDebugVolumeIndex = gDebugVolumesOn ? -1 : 0;
    }
    // With no volumes at all, count - 1 is -1, so the selection becomes "all" and never points at
    // a missing entry.
    if (gDebugVolumeIndex >= count) gDebugVolumeIndex = count - 1;
    // The manager is updated on every action, even one that changes nothing, so it agrees with the
    // globals after each call.
    manager->mShowSelected = gDebugVolumesOn;
    manager->mSelectedIndex = gDebugVolumeIndex;
    return 1;
}

void ShowVolumes(GUITestModeItem& line) {
    if (!gDebugVolumesOn) return line.Printf("Debug Volumes: NO");
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    const int index = gDebugVolumeIndex;
    // The range is tested again here because the list may have become shorter since the index was
    // chosen.
    if (index < 0 || index >= int(manager->mAllVolumes.size())) return line.Printf("Debug Volumes: All");
    const CActor* owner = manager->mAllVolumes[size_t(index)]->mOwner;
    const char* name = owner ? owner->mName : "";
    // The object name is added only when the actor's owner really is a PBActorOwner with an
    // object; the cast gives null for any other kind.
    const auto* object = owner ? dynamic_cast<const PBActorOwner*>(owner->mOwner) : nullptr;
    if (object && object->mObject)
        line.Printf("Debug Volumes: %s (%s)", name, object->mObject->GetName());
    else
        line.Printf("Debug Volumes: %s", name);
}

// ---- Face grid ----

int ApplyFaceGrid(int action) {
    if (action == kTestRight) {
        if (gFaceGridOn) {
            ++gFaceGridCell;
        } else {
            gFaceGridOn = 1;
            gFaceGridCell = 0;
        }
    } else if (action == kTestLeft) {
        if (--gFaceGridCell < 0) gFaceGridOn = gFaceGridCell = 0;
    } else if (action == kTestAccept) {
        gFaceGridOn = !gFaceGridOn;
        gFaceGridCell = gFaceGridOn ? -1 : 0;
    }
    if (gFaceGridCell > kFaceGridCells - 1) gFaceGridCell = kFaceGridCells - 1;
    return 1;
}

void ShowFaceGrid(GUITestModeItem& line) {
    if (!gFaceGridOn) return line.Printf("Face-grid Volumes: NO");
    if (gFaceGridCell < 0) return line.Printf("Face-grid Volumes: Ball");
    const int columns = CBoundingVolumeManager::kGridColumns;
    // Cells are numbered row by row, and the pair shows column, then row. If a row had 10 columns,
    // cell 23 would read (3, 2).
    line.Printf("Face-grid Volumes: %i (%i, %i)", gFaceGridCell, gFaceGridCell % columns,
                gFaceGridCell / columns);
}

// ---- One object alone ----

const char* ObjectName(int index) {
    static char text[160];
    if (index < 0) return "All";
    CPBTableObject* object = gCurrentTable ? gCurrentTable->mObjects[index] : nullptr;
    if (object)
        std::snprintf(text, sizeof text, "%s  (%s)", object->GetClassName(), object->GetName());
    else
        std::snprintf(text, sizeof text, "%s  (%s)", " ", "ALL");
    return text;
}

int ObjectCount() {
    if (!gCurrentTable) return 0;
    // The table's own count is limited to 0 through kPBTableObjects, which bounds the loops and
    // choices that index mObjects.
    const int count = gCurrentTable->mObjectCount;
    return count < 0 ? 0 : count > kPBTableObjects ? kPBTableObjects : count;
}

// ---- Lamps ----

void SwitchLamp(CPBLampBase* lamp, int on) {
    if (!lamp) return;
    lamp->state = on ? kPBLampOn : kPBLampOff;
    lamp->blinkPhase = 0;
    lamp->blinkTimer = 0;
    lamp->holdLeft = 0;
    lamp->value = on ? 1 : 0;
    lamp->ApplyState();
}

// Lamp and flasher number of every lamp set.
void SwitchNumber(int number, int on) {
    if (number < 0 || number >= kPBLampSetLamps) return;
    for (CPBLampSetBase* set : gCurrentTable->mLampGroups) {
        if (!set) continue;
        SwitchLamp(set->lamps[number], on);
        SwitchLamp(set->flashers[number], on);
    }
}

int ApplyLights(int action) {
    if (!gCurrentTable || action == kTestShow) return 1;
    if ((action == kTestRight || action == kTestLeft) && gTestLightIndex == -1) {
        gTestLightIndex = 0;
        if (CPBLampSetBase* first = gCurrentTable->mLampGroups[0]) {
            SwitchLamp(first->lamps[0], 1);
            SwitchLamp(first->flashers[0], 1);
        }
    } else if (action == kTestRight && gTestLightIndex >= 0 && gTestLightIndex < kPBLampSetLamps - 1) {
        // The old number goes off before the index moves and the new one goes on: a step right
        // from 5 switches 5 off and 6 on. At either end no branch matches, so the lamp stays lit.
        SwitchNumber(gTestLightIndex, 0);
        SwitchNumber(++gTestLightIndex, 1);
    } else if (action == kTestLeft && gTestLightIndex >= 1 && gTestLightIndex < kPBLampSetLamps) {
        SwitchNumber(gTestLightIndex, 0);
        SwitchNumber(--gTestLightIndex, 1);
    } else if (action == kTestAccept) {
        gTestAllLightsOn = !gTestAllLightsOn;
        // Dropping the single selection makes ShowLights report the state of all lamps again.
        gTestLightIndex = -1;
        for (int n = 0; n < kPBLampSetLamps; ++n) SwitchNumber(n, gTestAllLightsOn);
    }
    return 1;
}

void ShowLights(GUITestModeItem& line) {
    if (gTestLightIndex == -1)
        line.Printf("%s", gTestAllLightsOn ? "All Lights On" : "All Lights Off");
    else
        line.Printf("Light: %d on", gTestLightIndex);
}

} // namespace test_debug_views

// The first pass shows everything for -1 and hides everything otherwise; the second then brings
// back the selected object. Empty slots are skipped in both.
void TestDebugViews_ShowSelectedObject() {
    if (!gCurrentTable) return;
    const int count = test_debug_views::ObjectCount();
    for (int i = 0; i < count; ++i)
        if (CPBTableObject* object = gCurrentTable->mObjects[i])
            object->SetVisible(gTestObjectIndex == -1 ? 1 : 0);
    if (gTestObjectIndex >= 0 && gTestObjectIndex < count && gCurrentTable->mObjects[gTestObjectIndex])
        gCurrentTable->mObjects[gTestObjectIndex]->SetVisible(1);
}

void TestDebugViews_AddLines(TestMenu& menu) {
    using namespace test_debug_views;
    TestFloatLine::Spec bias{"Mipmap bias: %.2f",
                             [] { return gTestMipmapBias; },
                             [](float v) { gTestMipmapBias = v; },
                             0.01f,
                             -10.0f,
                             10.0f};
    bias.resettable = true;
    menu.Add<TestFloatLine>(bias);
    menu.Add<TestCustomLine>(TestCustomLine::Spec{"Debug Volumes: NO", ApplyVolumes, ShowVolumes});

    TestChoiceLine::Spec object{"Object: %s",
                                [] { return gTestObjectIndex; },
                                [](int v) {
                                    // The index is stored first because the function called next
                                    // reads it from the global.
                                    gTestObjectIndex = v;
                                    TestDebugViews_ShowSelectedObject();
                                },
                                ObjectCount,
                                ObjectName,
                                TestRange::kClamp,
                                -1};
    object.available = [] { return gCurrentTable != nullptr; };
    object.text = "Object: All";
    menu.Add<TestChoiceLine>(object);

    menu.Add<TestCustomLine>(TestCustomLine::Spec{"DrawOrder: All",
                                                  [](int action) {
                                                      // Without a table the action is refused with 0. The
                                                      // counter stops at -1 going down and has no upper
                                                      // limit here.
                                                      if (!gCurrentTable) return 0;
                                                      if (action == kTestRight) ++gTestObjectOrder;
                                                      if (action == kTestLeft && gTestObjectOrder > -1)
                                                          --gTestObjectOrder;
                                                      return 1;
                                                  },
                                                  [](GUITestModeItem& line) {
                                                      if (gTestObjectOrder == -1)
                                                          line.Printf("ObjectOrder: All");
                                                      else
                                                          line.Printf("ObjectOrder: %d", gTestObjectOrder);
                                                  }});
    menu.Add<TestCustomLine>(TestCustomLine::Spec{"Lights: All", ApplyLights, ShowLights});

    TestToggleLine::Spec flipper{"Flipper Info: %s", [] { return gTestModeState.flipperInfoOn; },
                                 [](int v) { gTestModeState.flipperInfoOn = v; }};
    flipper.acceptSwitches = false;
    menu.Add<TestToggleLine>(flipper);
    menu.Add<TestCustomLine>(TestCustomLine::Spec{"Face-grid Volumes: NO", ApplyFaceGrid, ShowFaceGrid});
}

// A return of 0 leaves the output untouched. Otherwise it is reset first, so the plunger value
// keeps its default when there is no table or its first plunger is not a CPBPlunger.
int TestDebugViews_FlipperReadout(CollisionDebug* out) {
    if (!gTestModeState.flipperInfoOn || !out) return 0;
    const PBFlipperHitRecord& hit = gPBLastFlipperHit;
    *out = CollisionDebug{};
    if (gCurrentTable)
        if (const auto* plunger = dynamic_cast<const CPBPlunger*>(gCurrentTable->mPlungers[0]))
            out->plungerPercent = plunger->mDebugPercent;
    out->type = hit.kind;
    out->percent = hit.percent;
    out->distance = hit.distance;
    out->transferAngle = hit.transferAngle;
    out->transferSpeed = hit.transferSpeed;
    out->transferVel[0] = hit.kick[0];
    out->transferVel[1] = hit.kick[1];
    out->finalVel[0] = hit.finalVelocity[0];
    out->finalVel[1] = hit.finalVelocity[1];
    return 1;
}
