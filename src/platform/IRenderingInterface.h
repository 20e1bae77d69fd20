#pragma once

#include <cstdint>

struct BitmapQuad;
struct MeshHeader;

// The rendering interface the game, scene and GUI code draw through: scene resolve, bitmap
// quads, mesh hierarchies and single meshes, flat triangles. The operations are in their fixed
// order; the reserved ones keep that order and answer a constant on the PC.
class IRenderingInterface {
public:
    IRenderingInterface() = default;
    virtual ~IRenderingInterface();

    virtual int32_t Reserved1() = 0;
    virtual int32_t Reserved2();
    virtual int32_t ResolveScene() = 0;
    virtual int32_t Reserved4() = 0;
    virtual int32_t Reserved5(int32_t) = 0;
    virtual int32_t Reserved6(int32_t, int32_t) = 0;
    virtual int32_t DrawBitmapQuad(BitmapQuad* quad) = 0;
    virtual int32_t DrawBitmapQuadRotated(BitmapQuad* quad, float degrees) = 0;
    virtual int32_t Reserved9(int32_t, int32_t, int32_t) = 0;
    virtual void Reserved10(int32_t, int32_t) = 0;
    virtual int32_t DrawMeshHierarchy(MeshHeader* mesh) = 0;
    virtual int32_t DrawMesh(MeshHeader* mesh) = 0;
    virtual int32_t Reserved13(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = 0;
    // One flat triangle in the current colour: three points x, y, z.
    virtual int32_t DrawTriangle(const float points[9]) = 0;
    virtual int32_t Reserved15(int32_t) = 0;
    virtual int32_t Reserved16(int32_t) = 0;
    // Called before and between the two runs of the actor render list.
    virtual int32_t Reserved17() = 0;
    virtual int32_t Reserved18() = 0;
};
