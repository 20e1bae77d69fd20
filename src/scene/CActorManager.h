#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"
#include "engine/Vector.h"
#include "scene/CActor.h"

#include <map>
#include <string>
#include <vector>

class CAnimatedActor;
class CEnvironmentActor;
class CLightActor;
class CMovingActor;
class CSkeletalActor;
class CStaticActor;

// The registry of all actors: six fixed pools, one per kind, handed out by name; the list of
// all actors by index, the name map, the render list sorted each frame and the shadow casters.
// It runs the per-frame update and draw of every actor in use. Main thread only.
class CActorManager : public CObject {
public:
    using String = std::basic_string<char, std::char_traits<char>, StlHeapAllocator<char>>;
    using ActorList = std::vector<CActor*, StlHeapAllocator<CActor*>>;
    using NameMap =
        std::map<String, CActor*, std::less<String>, StlHeapAllocator<std::pair<const String, CActor*>>>;
    using StringList = std::vector<String, StlHeapAllocator<String>>;

    // Pool sizes and the ranges of the actor list.
    static constexpr int kEnvironmentPool = 250, kEnvironmentStart = 0;
    static constexpr int kMovingPool = 50, kMovingStart = 250;
    static constexpr int kStaticPool = 418, kStaticStart = 300;
    static constexpr int kAnimatedPool = 50, kAnimatedStart = 718;
    static constexpr int kSkeletalPool = 55, kSkeletalStart = 768;
    static constexpr int kLightPool = 32, kLightStart = 823;
    static constexpr int kExternalPool = 45, kExternalStart = 855;
    static constexpr int kActorListSize = 900;

    static CActorManager* GetInstance();

    const char* GetClassName() const override { return "CActorManager"; }
    int GetClassId() const override { return 1; }

    // Each hands out the next free actor of its pool under the name: 1, or 0 (and a null
    // actor) when the pool is used up.
    int CreateEnvironmentActor(CEnvironmentActor** out, const char* name);
    int CreateStaticActor(CStaticActor** out, const char* name);
    int CreateMovingActor(CMovingActor** out, const char* name);
    int CreateAnimatedActor(CAnimatedActor** out, const char* name);
    int CreateSkeletalActor(CSkeletalActor** out, const char* name);
    int CreateLightActor(CLightActor** out, const char* name);
    // Registers an actor made elsewhere in the external range: 1, or 0 when the range is full.
    int AddActor(CActor* actor, const char* name);

    // The static actor registered under the name; null for an unknown name or another kind.
    CStaticActor* FindActor(const char* name) const;
    CActor* FindActorByString(const String& name) const;
    // The first name of the actor in map order; empty when it has none.
    void GetActorName(String* out, const CActor* actor) const;
    void GetActorNames(StringList* out) const;
    void GetWorldMatrix(CMatrix4* out) const { *out = mWorldMatrix; }
    // 1 when the actor was a shadow caster and is no longer one, else 0.
    int RemoveShadowCaster(CActor* actor);

    // Updates every actor in use and sorts the render list.
    void Update();
    // Draws the opaque actors, then the transparent ones.
    void RenderActors();
    // Rebuilds every pool: all actors are released and the lists emptied.
    void Reset();

    NameMap mNameMap;
    ActorList mActorList;
    ActorList mRenderList;
    ActorList mShadowCasters;
    int32_t mUsedEnvironment = 0, mUsedMoving = 0, mUsedStatic = 0, mUsedAnimated = 0, mUsedSkeletal = 0,
            mUsedLight = 0, mUsedExternal = 0;
    int32_t mOpaqueCount = 0;
    CStaticActor* mStaticPool = nullptr;
    CMovingActor* mMovingPool = nullptr;
    CEnvironmentActor* mEnvironmentPool = nullptr;
    CAnimatedActor* mAnimatedPool = nullptr;
    CSkeletalActor* mSkeletalPool = nullptr;
    CLightActor* mLightPool = nullptr;
    CMatrix4 mWorldMatrix;

private:
    CActorManager();
    ~CActorManager() override;
    CActorManager(const CActorManager&) = delete;
    CActorManager& operator=(const CActorManager&) = delete;

    void BuildPools();
    void DestroyPools();
    void FillActorList();
    void Register(CActor* actor, const char* name, bool copyName);
};
