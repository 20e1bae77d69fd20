#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"
#include "scene/CBoundingVolume.h"
#include "scene/CVisibleObject.h"

#include <cstdint>
#include <vector>

class CBoundingSphere;

// The registry of all bounding volumes. It owns them, updates the non-ball volumes each frame,
// gathers the volumes a ball's sphere can touch, tests them and fires the owners' callbacks, and
// builds the face grid of the collision meshes at table load. Main thread only; the candidate
// arrays and the last-contact record are reused, so nothing here is re-entrant.
class CBoundingVolumeManager : public CObject {
public:
    using VolumeList = std::vector<CBoundingVolume*, StlHeapAllocator<CBoundingVolume*>>;

    struct ExcludedPair {
        CActor* a;
        CActor* b;
    };

    static constexpr int kMaxCandidates = 128;
    static constexpr int kMaxBallCandidates = 10;
    static constexpr int kGridColumns = 20;
    static constexpr int kGridRows = 40;

    static CBoundingVolumeManager* GetInstance();

    const char* GetClassName() const override { return "Bounding Volume Manager"; }
    int GetClassId() const override { return 20; }

    // Deletes every volume (their owners lose their pointers) and empties the lists and pairs.
    void Clear();
    // Unregisters and deletes a registered volume; 0 (nothing deleted) for any other.
    int RemoveVolume(CBoundingVolume* volume);
    // At most 15 pairs; further pairs and repeats are ignored.
    void AddExcludedPair(CActor* a, CActor* b);
    bool IsPairExcluded(const CActor* a, const CActor* b) const;
    // Runs Update of every active volume not owned by a ball. Answers 1.
    int Update();
    // Fills the candidate arrays for a ball's sphere. Answers 1.
    int GatherCandidates(CBoundingSphere* sphere);
    // Tests the gathered candidates: ball mode runs the ball-to-ball response (answers -1); else
    // the object type of the last hit volume whose object reports contacts, or -1.
    int TestContacts(CBoundingSphere* sphere, int ballMode);
    // Fires both owners' callbacks of the last contact and clears it. Answers 1.
    int DispatchContact();
    // Lists every face of the active meshes in the grid cells it comes near. Answers 1.
    int BuildFaceGrid();
    // The volume the test mode selected for display, or null.
    CBoundingVolume* GetSelectedVolume() const;

    VolumeList mAllVolumes;
    VolumeList mActiveVolumes;
    VolumeList mBallVolumes;
    SContactInfo mLastContact = {};
    ExcludedPair* mExcludedPairs = nullptr;
    int32_t mExcludedCount = 0;
    int32_t mExcludedCapacity = 0;
    int32_t mShowSelected = 0;
    int32_t mSelectedIndex = 0;
    SColor mDebugColour = {255, 255, 255, 128};
    CBoundingVolume* mCandidates[kMaxCandidates] = {};
    int32_t mCandidateCount = 0;
    CBoundingVolume* mBallCandidates[kMaxBallCandidates] = {};
    int32_t mBallCandidateCount = 0;
    float mGridOriginX = 0.0f;
    float mGridOriginY = 0.0f;
    float mCellWidth = 0.0f;
    float mCellHeight = 0.0f;

private:
    CBoundingVolumeManager();
    ~CBoundingVolumeManager() override;
    CBoundingVolumeManager(const CBoundingVolumeManager&) = delete;
    CBoundingVolumeManager& operator=(const CBoundingVolumeManager&) = delete;
};
