#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <cstdint>

// What the scene draws through. The application holds one render state, one rendering
// interface, one lighting service and one factory of model objects; the scene reaches them
// through Scene_Services(). Only the operations the scene calls are declared here, with their
// platform names; the PC classes implement them.

// The fixed-up root node of a mesh resource. Its bytes keep the stored node layout.
struct MeshHeader;

class IDrawable {
public:
    virtual ~IDrawable() = default;
};

// A drawable model made by the factory from a mesh resource. Allocated on the OBJECT heap and
// deleted by whoever owns it.
class IModel : public CObject, public IDrawable {
public:
    const char* GetClassName() const override { return "IModel"; }
    int GetClassId() const override { return 54; }

    // Positions are the first three floats of every vertex.
    virtual const void* GetVertexData() = 0;
    virtual int GetVertexCount() = 0;
    virtual int GetVertexStride() = 0;
    virtual MeshHeader* SetMeshHeader(MeshHeader* header) = 0;
    // Called with the actor before a skinned draw.
    virtual int Reserved7(void* actor) = 0;
    // Draws with the current world matrix; 1 on success.
    virtual int Draw(void* actor) = 0;
    // Once per frame from the actor updates and draws.
    virtual int Reserved10() = 0;
    // The mesh header the model was pointed at; null for none.
    virtual MeshHeader* GetMeshHeader() = 0;
    // The model's texture record: an RSID and its loaded resource.
    virtual void SetTexture(RSID rsid, void* resource) = 0;
};

class IFactory : public CObject {
public:
    const char* GetClassName() const override { return "IFactory"; }
    int GetClassId() const override { return 48; }

    // A new model pointed at the mesh; null when none can be made.
    virtual IModel* CreateModel(MeshHeader* mesh) = 0;
    // The emissive model of a light actor; null where the platform offers none.
    virtual IModel* Reserved4(MeshHeader* mesh) = 0;
};

// The application's render state. Colours are floats on the 0..255 scale (128 neutral).
class IRenderState {
public:
    virtual ~IRenderState() = default;
    virtual int SetAlpha(uint8_t alpha) = 0;
    virtual int SetAlphaFloat(float alpha) = 0;
    virtual int RestoreAlpha() = 0;
    virtual int SetColour(float r, float g, float b) = 0;
    virtual int EnableDepthWrite() = 0;
    virtual int DisableDepthWrite() = 0;
    virtual int DisableDepthTest() = 0;
    virtual int EnableDepthTest() = 0;
    // 0 when the matrix is refused.
    virtual int SetWorldMatrix(const CMatrix4* matrix) = 0;
    virtual int SetCullNone() = 0;
    virtual int SetCullBack() = 0;
    virtual int SetBlendMode(int mode) = 0;
    virtual int SetAuxMatrix(const CMatrix4* matrix) = 0;
    virtual int ResetUVOffset() = 0;
    virtual int SetUVOffset(float u, float v) = 0;
    // The alpha-test reference.
    virtual int SetObjectParam(float value) = 0;
};

class IRenderingInterface {
public:
    virtual ~IRenderingInterface() = default;
    // One flat triangle in the current colour: three points x, y, z.
    virtual int DrawTriangle(const float points[9]) = 0;
    // Called before and between the two runs of the actor render list.
    virtual int Reserved17() = 0;
};

class ILighting {
public:
    virtual ~ILighting() = default;
    // Both answer 0 on failure.
    virtual int ApplyLightSet(int set) = 0;
    virtual int BlendLightSets(int set, int secondSet, float weight) = 0;
};

struct SceneServices {
    IRenderState* renderState;
    IRenderingInterface* renderInterface;
    ILighting* lighting;
    IFactory* factory;
};

// The application installs its services once they exist; all four are null before.
void Scene_SetServices(const SceneServices& services);
const SceneServices& Scene_Services();

// The renderer's free functions and globals that the scene uses. Null members keep a default
// that does nothing (and answers 1), except where said.
struct SceneRendererHooks {
    // The frame step in units of 1/30 s; the default reads 0.5 (the fixed 16 ms frame).
    const float* frameTimeScale;
    // The renderer's actor draw mode: 2 while an actor model is drawn, 0 for a plain draw, 1 else.
    void (*setActorDrawMode)(int mode);
    // The current diffuse-lighting set (a texture handle); default 0.
    int (*getDiffuseLightingSet)();
    void (*setDiffuseLightingSet)(int set);
    // The texture handle of a loaded bitmap resource; default 0.
    int (*textureOfBitmap)(void* bitmap);
    // The 2D draw colour to neutral with the given alpha.
    int (*resetDrawColour)(int ignored, uint8_t alpha);
    // The renderer's world matrix, null for identity.
    int (*setWorldMatrix)(const CMatrix4* matrix);
    // Picks the current frame of each animated texture of the node; 0 when a frame is missing.
    int (*updateMeshTextureAnimation)(MeshHeader* node);
    // Draws one mesh node with its materials.
    int (*drawMeshHierarchy)(MeshHeader* node);
    // Spherical blend taking the shorter arc; the default computes it directly.
    void (*quaternionSlerp)(const CQuaternion* q0, const CQuaternion* q1, CQuaternion* out, float t);
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Scene_SetRendererHooks(const SceneRendererHooks* hooks);
const SceneRendererHooks& Scene_Renderer();

// Shortcuts over the hooks.
float Scene_FrameTimeScale();
void Scene_SetActorDrawMode(int mode);
void Scene_QuaternionSlerp(const CQuaternion* q0, const CQuaternion* q1, CQuaternion* out, float t);
