// Collision meshes: the fuzzed resource (12) becomes a bounding mesh that is moved, copied and
// tested against a sphere, a swept sphere, a segment and a ray.
// Input: the collision mesh resource's bytes.

#include "FuzzSupport.h"

#include "engine/CResourceManager.h"
#include "engine/ResourceArchive.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "support/CollisionMeshBytes.h"

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    using collision_mesh_bytes::CollisionMeshBytes;
    seeds->push_back(CollisionMeshBytes({{{-10, -10, 0}, {-10, 10, 0}, {10, -10, 0}}}));
    seeds->push_back(CollisionMeshBytes({{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
                                         {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}},
                                         {{5, 5, 0}, {5, 6, 2}, {6, 5, 1}}},
                                        {0.3f, 0.3f, 0}, 4.0f));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    FuzzArchive archive("collision.rez", Fuzz_MakeRez(12, {{44, false, FuzzBytes(data, data + size)}}));
    if (!archive.Open()) return 0;
    {
        CBoundingMesh mesh(12);
        mesh.Update();
        mesh.TransformFaces();
        CBoundingMesh copy(mesh);
        CBoundingSphere sphere;
        sphere.SetCenter(0.25f, 0.25f, 0.5f);
        sphere.mRadius = sphere.mLocalRadius = 1.0f;
        mesh.Intersects(&sphere);
        sphere.Intersects(&copy);
        mesh.OverlapsSphere(0.0f, 0.0f, 0.0f, 2.0f);
        float t = 0.0f;
        mesh.IntersectsSegment({-5, 0.2f, 0.1f}, {5, 0.2f, 0.1f}, &t);
        copy.RayCast({0.3f, 0.3f, 5}, {0.3f, 0.3f, -5}, &t);
    }
    UnloadResource(12);
    CResourceManager::Instance();
    return 0;
}
