/*
 * Keeps the scene's actors in fixed pools, one for each kind, and updates, sorts and draws them. A
 * Create method takes the next free slot of its pool and registers the actor in the render list
 * and the name map; AddActor does the same for an actor made elsewhere, which the manager does not
 * own. Each frame needs Update before RenderActors, because the drawing relies on the order that
 * the sort leaves. Slots are not given back one by one: only Reset frees them, by rebuilding all
 * the pools, so pointers to pooled actors do not outlive it.
 */
#include "scene/CActorManager.h"

#include "engine/MemManager.h"
#include "scene/CAnimatedActor.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CEnvironmentActor.h"
#include "scene/CLightActor.h"
#include "scene/CMovingActor.h"
#include "scene/CSkeletalActor.h"
#include "scene/CStaticActor.h"
#include "scene/RenderServices.h"
#include "scene/SceneGame.h"
#include "scene/ViewFrustum.h"

#include <algorithm>

namespace {

// The memory comes raw from the object heap and each actor is constructed in place, so a pool must
// be released through DeletePool with the same count, not with delete[]. Answers null when the
// heap has no room.
template <class T> T* NewPool(int count) {
    T* pool = static_cast<T*>(ObjectHeap_New(sizeof(T) * size_t(count)));
    if (!pool) return nullptr;
    for (int i = 0; i < count; ++i) new (&pool[i]) T();
    return pool;
}

template <class T> void DeletePool(T*& pool, int count) {
    if (!pool) return;
    for (int i = 0; i < count; ++i) pool[i].~T();
    // The destructors run in either case, but memory is not handed back to a heap manager that is
    // already gone. The pointer is then cleared, so a second call does nothing.
    if (!gHeapManagerDestroyed) ObjectHeap_Delete(pool);
    pool = nullptr;
}

// The render order: opaque before transparent; within a group higher priority first; then
// opaque nearest first and transparent farthest first. Null entries go last.
bool DrawsBefore(const CActor* a, const CActor* b) {
    // Two null entries answer false both ways and count as equal, which the sort needs to come to
    // an end.
    if (!a) return false;
    if (!b) return true;
    const bool aTransparent = a->mTransparent != 0, bTransparent = b->mTransparent != 0;
    if (aTransparent != bTransparent) return !aTransparent;
    if (a->mDrawPriority != b->mDrawPriority) return a->mDrawPriority > b->mDrawPriority;
    // Near opaque actors first lets the depth test reject what they cover; transparent ones need
    // what lies behind them drawn already. Only the order counts, so squared distances serve as
    // well.
    if (!aTransparent) return a->mCameraDistance < b->mCameraDistance;
    return a->mCameraDistance > b->mCameraDistance;
}

// The used count only grows, so the slots in use are always the first ones, and Update can walk
// them without a mark on each. A full or missing pool answers 0 and leaves *out null.
template <class T> int HandOut(T* pool, int size, int32_t* used, T** out) {
    if (out) *out = nullptr;
    if (!pool || *used >= size) return 0;
    T* actor = &pool[(*used)++];
    if (out) *out = actor;
    return 1;
}

} // namespace

CActorManager* CActorManager::GetInstance() {
    static CActorManager instance;
    return &instance;
}

CActorManager::CActorManager() {
    // The volume manager outlives the actors, whose destructors unregister their volumes.
    CBoundingVolumeManager::GetInstance();
    mActorList.reserve(kActorListSize);
    mRenderList.reserve(kActorListSize);
    mShadowCasters.reserve(50);
    BuildPools();
    // The list takes addresses inside the pools, so they must be built first.
    FillActorList();
    Matrix4Identity(&mWorldMatrix);
}

CActorManager::~CActorManager() {
    // Actors given to AddActor are not destroyed here; they stay with whoever made them.
    DestroyPools();
}

void CActorManager::BuildPools() {
    mStaticPool = NewPool<CStaticActor>(kStaticPool);
    mMovingPool = NewPool<CMovingActor>(kMovingPool);
    mEnvironmentPool = NewPool<CEnvironmentActor>(kEnvironmentPool);
    mAnimatedPool = NewPool<CAnimatedActor>(kAnimatedPool);
    mSkeletalPool = NewPool<CSkeletalActor>(kSkeletalPool);
    mLightPool = NewPool<CLightActor>(kLightPool);
}

void CActorManager::DestroyPools() {
    DeletePool(mStaticPool, kStaticPool);
    DeletePool(mMovingPool, kMovingPool);
    DeletePool(mEnvironmentPool, kEnvironmentPool);
    DeletePool(mAnimatedPool, kAnimatedPool);
    DeletePool(mSkeletalPool, kSkeletalPool);
    DeletePool(mLightPool, kLightPool);
}

// Each kind has its own index range in the list. A pool that could not be made leaves its range
// null, and the external range starts out null until AddActor fills it, so a reader of the list
// must expect null entries.
void CActorManager::FillActorList() {
    mActorList.assign(kActorListSize, nullptr);
    for (int k = 0; k < kEnvironmentPool && mEnvironmentPool; ++k)
        mActorList[kEnvironmentStart + k] = &mEnvironmentPool[k];
    for (int k = 0; k < kMovingPool && mMovingPool; ++k) mActorList[kMovingStart + k] = &mMovingPool[k];
    for (int k = 0; k < kStaticPool && mStaticPool; ++k) mActorList[kStaticStart + k] = &mStaticPool[k];
    for (int k = 0; k < kAnimatedPool && mAnimatedPool; ++k)
        mActorList[kAnimatedStart + k] = &mAnimatedPool[k];
    for (int k = 0; k < kSkeletalPool && mSkeletalPool; ++k)
        mActorList[kSkeletalStart + k] = &mSkeletalPool[k];
    for (int k = 0; k < kLightPool && mLightPool; ++k) mActorList[kLightStart + k] = &mLightPool[k];
}

void CActorManager::Register(CActor* actor, const char* name, bool copyName) {
    mRenderList.push_back(actor);
    if (copyName) actor->SetName(name);
    const String key(name ? name : "");
    // The first actor with a name keeps it. If two are created as "door", both are drawn, but a
    // search finds only the first.
    if (mNameMap.find(key) == mNameMap.end()) mNameMap.emplace(key, actor);
}

int CActorManager::CreateEnvironmentActor(CEnvironmentActor** out, const char* name) {
    CEnvironmentActor* actor = nullptr;
    // When the pool is used up nothing is registered, and the caller gets null and 0. The other
    // Create methods below work the same way on their own pools.
    if (!HandOut(mEnvironmentPool, kEnvironmentPool, &mUsedEnvironment, &actor))
        return out ? (*out = nullptr, 0) : 0;
    Register(actor, name, true);
    if (out) *out = actor;
    return 1;
}

int CActorManager::CreateStaticActor(CStaticActor** out, const char* name) {
    CStaticActor* actor = nullptr;
    if (!HandOut(mStaticPool, kStaticPool, &mUsedStatic, &actor)) return out ? (*out = nullptr, 0) : 0;
    Register(actor, name, true);
    if (out) *out = actor;
    return 1;
}

int CActorManager::CreateMovingActor(CMovingActor** out, const char* name) {
    CMovingActor* actor = nullptr;
    if (!HandOut(mMovingPool, kMovingPool, &mUsedMoving, &actor)) return out ? (*out = nullptr, 0) : 0;
    Register(actor, name, true);
    if (out) *out = actor;
    return 1;
}

int CActorManager::CreateAnimatedActor(CAnimatedActor** out, const char* name) {
    CAnimatedActor* actor = nullptr;
    if (!HandOut(mAnimatedPool, kAnimatedPool, &mUsedAnimated, &actor)) return out ? (*out = nullptr, 0) : 0;
    Register(actor, name, true);
    if (out) *out = actor;
    return 1;
}

int CActorManager::CreateSkeletalActor(CSkeletalActor** out, const char* name) {
    CSkeletalActor* actor = nullptr;
    if (!HandOut(mSkeletalPool, kSkeletalPool, &mUsedSkeletal, &actor)) return out ? (*out = nullptr, 0) : 0;
    Register(actor, name, true);
    if (out) *out = actor;
    return 1;
}

int CActorManager::CreateLightActor(CLightActor** out, const char* name) {
    CLightActor* actor = nullptr;
    if (!HandOut(mLightPool, kLightPool, &mUsedLight, &actor)) return out ? (*out = nullptr, 0) : 0;
    // Lights join the render list too, so they are sorted and have Render called like the other
    // kinds.
    Register(actor, name, true);
    if (out) *out = actor;
    return 1;
}

// The actor must stay alive until Reset, as the lists keep its bare pointer. Update below walks
// only the pools, so it sorts this actor but does not update it. Its own mName is left alone; the
// name given here serves only for the search.
int CActorManager::AddActor(CActor* actor, const char* name) {
    if (!actor || mUsedExternal >= kExternalPool) return 0;
    mActorList[size_t(kExternalStart + mUsedExternal++)] = actor;
    Register(actor, name, false);
    return 1;
}

CStaticActor* CActorManager::FindActor(const char* name) const {
    CActor* actor = FindActorByString(String(name ? name : ""));
    // Null also when the name belongs to an actor of another kind; FindActorByString finds any
    // kind.
    return dynamic_cast<CStaticActor*>(actor);
}

CActor* CActorManager::FindActorByString(const String& name) const {
    auto it = mNameMap.find(name);
    return it == mNameMap.end() ? nullptr : it->second;
}

// Searches the whole map by actor and gives the name it was registered under, which may differ
// from mName. The result is empty for an actor whose name was already taken, since it has no entry
// of its own.
void CActorManager::GetActorName(String* out, const CActor* actor) const {
    out->clear();
    for (const auto& entry : mNameMap) {
        if (entry.second == actor) {
            *out = entry.first;
            return;
        }
    }
}

void CActorManager::GetActorNames(StringList* out) const {
    out->clear();
    for (const auto& entry : mNameMap) out->push_back(entry.first);
}

int CActorManager::RemoveShadowCaster(CActor* actor) {
    auto it = std::find(mShadowCasters.begin(), mShadowCasters.end(), actor);
    if (it == mShadowCasters.end()) return 0;
    mShadowCasters.erase(it);
    return 1;
}

void CActorManager::Update() {
    // A skipped update also skips the sort, so drawing goes on in the last order.
    if (Scene_Game().appReserved12()) return;
    Scene_GetViewFrustum(); // the view camera exists before the actors measure against it
    for (int i = 0; i < mUsedMoving; ++i) mMovingPool[i].Update();
    for (int i = 0; i < mUsedStatic; ++i) mStaticPool[i].Update();
    for (int i = 0; i < mUsedEnvironment; ++i) mEnvironmentPool[i].Update();
    for (int i = 0; i < mUsedAnimated; ++i) mAnimatedPool[i].Update();
    for (int i = 0; i < mUsedSkeletal; ++i) mSkeletalPool[i].Update();
    for (int i = 0; i < mUsedLight; ++i) mLightPool[i].Update();

    // A stable insertion sort: the list is nearly in order from the last frame, and sorting in
    // place needs no memory.
    for (size_t i = 1; i < mRenderList.size(); ++i) {
        CActor* actor = mRenderList[i];
        size_t j = i;
        // The test is strict, so equal actors keep their order and do not swap from frame to
        // frame. Opaque actors at distances 5, 9, 7: the 7 moves past the 9, stops at the 5, and
        // the list reads 5, 7, 9.
        while (j > 0 && DrawsBefore(actor, mRenderList[j - 1])) {
            mRenderList[j] = mRenderList[j - 1];
            --j;
        }
        mRenderList[j] = actor;
    }
    // After the sort the opaque actors stand at the front, so the count can stop at the first
    // transparent or null entry.
    int opaque = 0;
    while (size_t(opaque) < mRenderList.size() && mRenderList[size_t(opaque)] &&
           mRenderList[size_t(opaque)]->mTransparent == 0)
        ++opaque;
    mOpaqueCount = opaque;
}

void CActorManager::RenderActors() {
    const SceneServices& services = Scene_Services();
    // Starts from the same neutral colour that Actor_DrawModel sets back after a tinted draw.
    if (services.renderState) services.renderState->SetColour(128.0f, 128.0f, 128.0f);
    if (services.renderInterface) services.renderInterface->Reserved17();
    size_t i = 0;
    for (; i < mRenderList.size(); ++i) {
        CActor* actor = mRenderList[i];
        if (!actor) continue;
        if (actor->mTransparent != 0) break;
        actor->Render();
    }
    if (services.renderInterface) services.renderInterface->Reserved17();
    // The index carries on from the first loop. An actor registered since the last sort stands at
    // the end of the list, so an opaque one may be drawn in this pass until the next Update.
    for (; i < mRenderList.size(); ++i)
        if (mRenderList[i]) mRenderList[i]->Render();
}

void CActorManager::Reset() {
    // Destroying the pools leaves the render list, the shadow casters and the name map with dead
    // pointers, so all three are emptied before the actor list is filled from the new pools.
    // External actors are dropped from the lists without being deleted and must be added again.
    DestroyPools();
    BuildPools();
    mRenderList.clear();
    mShadowCasters.clear();
    mNameMap.clear();
    FillActorList();
    // With the counts at zero, the next Create call of each kind starts again at slot 0.
    mUsedEnvironment = mUsedMoving = mUsedStatic = mUsedAnimated = mUsedSkeletal = mUsedLight =
        mUsedExternal = 0;
    mOpaqueCount = 0;
}
