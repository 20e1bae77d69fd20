/*
 * Keeps the registered volumes and finds the contacts of one sphere at a time. Update refreshes
 * world positions, GatherCandidates narrows the active volumes to two arrays, one for partners
 * that are balls and one for the rest, and TestContacts runs the exact tests on one of them. A hit
 * travels through the single mLastContact record, so it must be handed on before the next test.
 * BuildFaceGrid sorts mesh faces into cells, so that a sphere can be tested against nearby faces
 * only. The volumes in mAllVolumes are owned here and deleted by Clear or RemoveVolume.
 */
#include "scene/CBoundingVolumeManager.h"

#include "engine/MemManager.h"
#include "scene/CActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/SceneGame.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kExcludedPairSlots = 16;
constexpr int kFlipperObjectType = 9;

// Does nothing when the volume is not in the list, so callers need not know where it was
// registered. It takes out one entry, which relies on a volume being listed at most once.
void RemoveFirst(CBoundingVolumeManager::VolumeList& list, CBoundingVolume* volume) {
    auto it = std::find(list.begin(), list.end(), volume);
    if (it != list.end()) list.erase(it);
}

float Coordinate(const CVector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Whether a coordinate lies on the accepted side of an axis limit.
bool OnAcceptedSide(int mode, float coordinate, float limit) {
    // Mode 1 is a lower limit and mode 2 an upper one, both inclusive. Other modes answer false,
    // so the callers sort those out themselves.
    return (mode == 1 && coordinate >= limit) || (mode == 2 && coordinate <= limit);
}

// The axis limits of a playfield object's collision filter.
bool AxisLimitsAccept(const SCollisionFilter& filter, const CVector3& c) {
    // Without anyAxis, every limit of mode 1 or 2 must hold and other modes are ignored, so a
    // filter with no limits accepts. A mode 1 limit of 5 on x rejects a centre at x = 4.
    if (!filter.anyAxis) {
        for (int axis = 0; axis < 3; ++axis) {
            const int mode = filter.limitMode[axis];
            if ((mode == 1 || mode == 2) &&
                !OnAcceptedSide(mode, Coordinate(c, axis), filter.limitValue[axis]))
                return false;
        }
        return true;
    }
    // With anyAxis, one satisfied axis is enough. Axes of mode 0 are skipped, so a filter with all
    // three at 0 accepts nothing, the opposite of the case above.
    for (int axis = 0; axis < 3; ++axis) {
        const int mode = filter.limitMode[axis];
        if (mode == 0) continue;
        if ((mode != 1 && mode != 2) || OnAcceptedSide(mode, Coordinate(c, axis), filter.limitValue[axis]))
            return true;
    }
    return false;
}

} // namespace

CBoundingVolumeManager* CBoundingVolumeManager::GetInstance() {
    static CBoundingVolumeManager instance;
    return &instance;
}

CBoundingVolumeManager::CBoundingVolumeManager() {
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    // The table must come from the object heap, because the destructor gives it back with
    // ObjectHeap_Delete. The pop depends on the push having worked, which keeps the heap stack
    // balanced.
    const int pushed = heaps->PushHeap(kHeapObject);
    void* pairs = nullptr;
    if (MemManager_Alloc(&pairs, sizeof(ExcludedPair) * kExcludedPairSlots) && pairs) {
        std::memset(pairs, 0, sizeof(ExcludedPair) * kExcludedPairSlots);
        mExcludedPairs = static_cast<ExcludedPair*>(pairs);
        mExcludedCapacity = kExcludedPairSlots;
    }
    if (pushed) heaps->PopHeap();
}

CBoundingVolumeManager::~CBoundingVolumeManager() {
    Clear();
    // The manager is a static object destroyed at program exit, when the heaps may already be
    // gone; the flag then skips the release.
    if (mExcludedPairs && !gHeapManagerDestroyed) ObjectHeap_Delete(mExcludedPairs);
    mExcludedPairs = nullptr;
}

void CBoundingVolumeManager::Clear() {
    for (CBoundingVolume* volume : mAllVolumes) {
        if (!volume) continue;
        // The owner's pointer is cleared before the delete so that it does not dangle, but only if
        // it still refers to this volume.
        if (volume->mOwner && volume->mOwner->mBoundingVolume == volume)
            volume->mOwner->mBoundingVolume = nullptr;
        delete volume;
    }
    // The active and ball lists hold the same pointers without owning them, so they must be
    // emptied together with this one.
    mAllVolumes.clear();
    mActiveVolumes.clear();
    mBallVolumes.clear();
    if (mExcludedPairs) std::memset(mExcludedPairs, 0, sizeof(ExcludedPair) * size_t(mExcludedCapacity));
    mExcludedCount = 0;
    mCandidateCount = 0;
    mBallCandidateCount = 0;
}

int CBoundingVolumeManager::RemoveVolume(CBoundingVolume* volume) {
    if (!volume) return 0;
    auto it = std::find(mAllVolumes.begin(), mAllVolumes.end(), volume);
    // A volume that is not registered is neither deleted nor touched.
    if (it == mAllVolumes.end()) return 0;
    mAllVolumes.erase(it);
    RemoveFirst(mActiveVolumes, volume);
    RemoveFirst(mBallVolumes, volume);
    // The candidate arrays of the last gathering must not keep the deleted volume.
    for (int i = 0; i < mCandidateCount;) {
        if (mCandidates[i] == volume) {
            // The later entries move down one place, so i stays put to look at the one that moved
            // in. Removing index 1 of 5 moves 3 entries.
            std::memmove(&mCandidates[i], &mCandidates[i + 1],
                         sizeof mCandidates[0] * size_t(mCandidateCount - i - 1));
            --mCandidateCount;
        } else {
            ++i;
        }
    }
    for (int i = 0; i < mBallCandidateCount;) {
        if (mBallCandidates[i] == volume) {
            std::memmove(&mBallCandidates[i], &mBallCandidates[i + 1],
                         sizeof mBallCandidates[0] * size_t(mBallCandidateCount - i - 1));
            --mBallCandidateCount;
        } else {
            ++i;
        }
    }
    delete volume;
    return 1;
}

void CBoundingVolumeManager::AddExcludedPair(CActor* a, CActor* b) {
    // A pair already present in either order is not added again. One slot stays unused, so 16
    // slots hold 15 pairs, and further pairs are dropped silently.
    if (!mExcludedPairs || IsPairExcluded(a, b) || mExcludedCount >= mExcludedCapacity - 1) return;
    mExcludedPairs[mExcludedCount++] = {a, b};
}

bool CBoundingVolumeManager::IsPairExcluded(const CActor* a, const CActor* b) const {
    for (int i = 0; i < mExcludedCount; ++i) {
        const ExcludedPair& p = mExcludedPairs[i];
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) return true;
    }
    return false;
}

int CBoundingVolumeManager::Update() {
    for (size_t i = 0; i < mActiveVolumes.size(); ++i) {
        CBoundingVolume* volume = mActiveVolumes[i];
        IActorOwner* object = Volume_GameObject(volume->mOwner);
        // Volumes of type 1 objects are not refreshed by this pass; volumes without a game object
        // still are.
        if (object && object->GetObjectType() == 1) continue;
        volume->Update();
    }
    return 1;
}

int CBoundingVolumeManager::GatherCandidates(CBoundingSphere* sphere) {
    // Reset before the early return, so a null or disabled sphere leaves both arrays empty and
    // TestContacts finds nothing to do.
    mCandidateCount = 0;
    mBallCandidateCount = 0;
    if (!sphere || !sphere->mEnabled) return 1;
    const CVector3 c = sphere->mCenter;
    const float r = sphere->mRadius;
    CActor* self = sphere->mOwner;
    IActorOwner* ball = Volume_GameObject(self);
    const SBallCollision* ballState = ball ? ball->GetBallCollision() : nullptr;
    const SceneGameHooks& game = Scene_Game();

    for (CBoundingVolume* volume : mActiveVolumes) {
        if (volume->mOwner == self || !volume->mEnabled || IsPairExcluded(self, volume->mOwner)) continue;
        IActorOwner* object = Volume_GameObject(volume->mOwner);
        if (!object) continue;
        if (object->GetObjectType() == 1) {
            const SBallCollision* other = object->GetBallCollision();
            // A ball without collision state still counts as a partner. Once the array is full,
            // further partners are left out silently.
            if ((!other || !other->skipAsPartner) && mBallCandidateCount < kMaxBallCandidates)
                mBallCandidates[mBallCandidateCount++] = volume;
            continue;
        }
        // A flipper's meshes hold its rest pose whatever its angle: the flipper tests the ball
        // against them itself, turned into that pose.
        if (object->GetObjectType() == kFlipperObjectType) continue;
        const SCollisionFilter* filter = object->GetCollisionFilter();
        bool ok = filter ? AxisLimitsAccept(*filter, c) : true;
        if (ballState && ballState->ignoreVolumes) ok = false;
        // This assigns rather than narrows: the named ball passes even if the axis limits or
        // ignoreVolumes said no, and other balls fail. A value of -1 leaves the earlier answer
        // alone.
        if (filter && filter->onlyBall != -1) ok = game.getTableBall(filter->onlyBall) == ball;
        if (filter && filter->excludedBall != -1 && game.getTableBall(filter->excludedBall) == ball) continue;
        // The filters come first, so the overlap test runs only for volumes that passed them.
        if (ok && volume->OverlapsSphere(c.x, c.y, c.z, r) && mCandidateCount < kMaxCandidates)
            mCandidates[mCandidateCount++] = volume;
    }
    return 1;
}

// Needs GatherCandidates to have run for the same sphere. Ball mode hands its contacts to the game
// hook and answers -1 whether or not there was a hit.
int CBoundingVolumeManager::TestContacts(CBoundingSphere* sphere, int ballMode) {
    if (!sphere) return 0;
    if (ballMode) {
        for (int i = 0; i < mBallCandidateCount; ++i)
            if (sphere->Intersects(mBallCandidates[i])) Scene_Game().ballBallCollide(&mLastContact);
        return -1;
    }
    int result = -1;
    for (int i = 0; i < mCandidateCount; ++i) {
        CBoundingVolume* volume = mCandidates[i];
        IActorOwner* object = Volume_GameObject(volume->mOwner);
        const int type = object ? object->GetObjectType() : -1;
        if (!sphere->Intersects(volume)) continue;
        const SCollisionFilter* filter = object ? object->GetCollisionFilter() : nullptr;
        // The last reporting hit wins: hits on types 4 and 7 answer 7, but if the second filter
        // has reportContacts off, the answer stays 4. The contact is dispatched either way.
        if (!filter || filter->reportContacts) result = type;
        DispatchContact();
    }
    return result;
}

int CBoundingVolumeManager::DispatchContact() {
    CActor* a = mLastContact.ownerA;
    CActor* b = mLastContact.ownerB;
    if (!a || !b) return 1;
    // The testing owner's mContactOrder decides which side hears of the contact first.
    if (a->mContactOrder) {
        a->FireCallback(&mLastContact);
        b->FireCallback(&mLastContact);
    } else {
        b->FireCallback(&mLastContact);
        a->FireCallback(&mLastContact);
    }
    // With the owners back at null, a further call without a new contact stops at the check above.
    mLastContact = SContactInfo{};
    return 1;
}

int CBoundingVolumeManager::BuildFaceGrid() {
    // Starting from zero means that the bounds always include the origin, even if all the faces
    // lie to one side of it.
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (CBoundingVolume* volume : mActiveVolumes) {
        if (volume->mType != kVolumeMesh) continue;
        const CCollisionModel& model = static_cast<CBoundingMesh*>(volume)->mModel;
        for (int f = 0; f < model.faceCount; ++f)
            for (const CVector3& v : model.faces[f].vertices) {
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            }
    }
    // Leaves a margin of 100 on each side: faces from x = -200 to 300 give a grid from -300 to
    // 400.
    minX -= 100.0f;
    minY -= 100.0f;
    mGridOriginX = minX;
    mGridOriginY = minY;
    mCellWidth = ((maxX + 100.0f) - minX) / float(kGridColumns);
    mCellHeight = ((maxY + 100.0f) - minY) / float(kGridRows);
    const float halfW = mCellWidth / 2.0f, halfH = mCellHeight / 2.0f;
    // A squared distance: half the cell diagonal squared plus a fixed allowance. For a cell of 80
    // by 60 it is 1600 + 900 + 20736 = 23236, a reach of about 152 from the cell centre, so
    // neighbouring cells share faces.
    const float limit = halfW * halfW + halfH * halfH + 20736.0f;

    for (CBoundingVolume* volume : mActiveVolumes) {
        if (volume->mType != kVolumeMesh) continue;
        IActorOwner* object = Volume_GameObject(volume->mOwner);
        // Meshes of type 41 objects widen the bounds above but get no cell lists.
        if (object && object->GetObjectType() == 41) continue;
        CCollisionModel& model = static_cast<CBoundingMesh*>(volume)->mModel;
        for (int i = 0; i < kGridColumns; ++i) {
            for (int j = 0; j < kGridRows; ++j) {
                const CVector3 centre = {minX + float(i) * mCellWidth + halfW,
                                         minY + float(j) * mCellHeight + halfH, 0.0f};
                for (int k = 0; k < model.faceCount; ++k) {
                    CColFace& face = model.faces[k];
                    // Heights are shrunk almost to nothing, a z of 1000 becoming 0.0001, so the
                    // closest point is in effect sought in the x-y plane.
                    CVector3 flat[3];
                    for (int n = 0; n < 3; ++n)
                        flat[n] = {face.vertices[n].x, face.vertices[n].y, face.vertices[n].z * 0.0000001f};
                    const CVector3 p = ClosestPtPointTriangle(centre, flat[0], flat[1], flat[2]);
                    const float dx = p.x - centre.x, dy = p.y - centre.y;
                    if (dx * dx + dy * dy < limit) {
                        // The same fact is stored twice: as bit i of row j in the face, and as an
                        // entry in the model's cell list, where column 2, row 5 is index 85. Both
                        // only ever add, so the lists must be empty before the build or faces
                        // would appear twice.
                        face.cellMask[j] |= 1u << i;
                        model.cells[j + 40 * i].push_back(k);
                    }
                }
            }
        }
    }
    return 1;
}

CBoundingVolume* CBoundingVolumeManager::GetSelectedVolume() const {
    // The index is checked on each call because the list can shrink. It names a position, so after
    // a removal it may select a different volume.
    if (!mShowSelected || mSelectedIndex < 0 || size_t(mSelectedIndex) >= mAllVolumes.size()) return nullptr;
    return mAllVolumes[size_t(mSelectedIndex)];
}
