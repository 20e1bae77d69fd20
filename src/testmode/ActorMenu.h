#pragma once

#include "scene/CActorManager.h"
#include "testmode/TestMenu.h"

#include <cstdint>
#include <vector>

class CActor;
class WayPointActor;

// The actor test menu: picks any registered actor and changes it in place (position with the
// sticks, rotation and scale per axis, visibility, light set, draw priority, render flags,
// texture-coordinate scrolling), adds environment actors from the table's models, copies actors
// under numbered names and puts actors back where they were. Nothing is saved. A marker actor
// ("EnvTestActor") sits on the selected actor.

struct ActorTestStateBlock {
    CActor* mSelectedActor;
    int32_t mSelectedIndex;
    CActorManager::StringList* mActorNames;
    WayPointActor* mMarker;
    CVector3 mUndoPosition;
    int32_t mRefreshLines;
    uint32_t mRotateAxis; // 0 X, 1 Y, 2 Z, 3 all three
    uint32_t mScaleAxis;
    int32_t mTexCoordItem; // 0 U value, 1 U delta, 2 V value, 3 V delta
    char mEnumFileName[256];
    // Adding, copying and resetting.
    std::vector<CVector3>* mSavedPositions;
    std::vector<CVector3>* mSavedRotations;
    std::vector<CVector3>* mSavedScales;
    int32_t mAddKind; // 3 environment, 4 animated, 5 skeletal
    uint32_t mModelIndex;
    uint32_t mAnimIndex;
    int32_t mEnvModelPackage;
    int32_t mAnimModelPackage, mSkelModelPackage, mAnimPackage, mSkelAnimPackage;
    int32_t mEnvironmentCount; // environment actors added in the run
    int32_t mResetAll;
    int32_t mEnumSlot; // the keyed file opened for the menu; below 0 none
};
extern ActorTestStateBlock ActorTestState;

class ActorMenu : public TestMenu {
public:
    enum Row : int {
        kName = 0,
        kCopy = 1,
        kPosition = 2,
        kRotation = 3,
        kScale = 4,
        kVisible = 5,
        kLightNum = 6,
        kPriority = 8,
        kCastShadow = 9,
        kShadowLight = 10,
        kZWrite = 11,
        kZTest = 12,
        kNoBackCull = 13,
        kAlphaTest = 14,
        kAnisotropic = 15,
        kTexCoords = 16,
        kAddActor = 17,
        kReset = 18,
    };
    ActorMenu();
    ~ActorMenu() override;
    int Update() override;
    int OnSelectionChanged(int direction) override;
};

// The table's enum file name without ".csv" into the state; 1.
int ActorTest_PrepareFileName();
void ActorTest_AddEnvironmentActor();
void ActorTest_ResetTransform(CActor* actor, int index);
