#pragma once

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "scene/RenderServices.h"

#include <cstdint>

// A colour with alpha, one byte each.
struct SColor {
    uint8_t r, g, b, a;
};

// Bits of the flag word of a visible object.
enum : uint32_t {
    kVisTinted = 0x2,
    kVisTranslucent = 0x4,
    kVisNoDepthWrite = 0x8,
    kVisNoDepthTest = 0x10,
    kVisTransparentMaterial = 0x20,
    kVisCastsShadow = 0x40,
    kVisNoBackCull = 0x100,
    kVisAlphaTest = 0x200,
    kVisDrawMode2 = 0x400,
    kVisPlainDraw = 0x800,
};

constexpr int kMaxDetailLevels = 10;

// Everything the scene draws: a visibility switch, a tint, an alpha, a blend mode and the flag
// word that the actor's draw turns into render-state calls.
class CVisibleObject {
public:
    CVisibleObject() = default;
    virtual ~CVisibleObject() = default;

    virtual float GetRadius() const { return 0.0f; }
    virtual float GetRadiusScaled() const { return 0.0f; }
    virtual const CVector3* GetScale() const;
    virtual IModel* GetModel() const { return nullptr; }
    virtual int GetModelListCount() const { return 0; }
    virtual int GetModelListGroup() const { return 0; }
    virtual int TestFlags(uint32_t mask) const { return (mFlags & mask) != 0 ? 1 : 0; }
    virtual int IsVisible() const { return mVisible; }
    virtual int IsLight() const { return 0; }
    virtual void SetAlpha(uint8_t alpha);
    virtual void SetAnisotropic(int on) { SetFlags(kVisDrawMode2, on); }
    virtual void SetFlags(uint32_t mask, int on);
    virtual void SetRadius(float radius) {}
    virtual void SetTint(uint8_t r, uint8_t g, uint8_t b);
    virtual void SetVisible(int visible) { mVisible = visible; }
    virtual void SetScale(CVector3 scale) {}
    virtual void SetModelRSID(int32_t group, int32_t index) {}
    virtual void SetModel(MeshHeader* mesh) {}
    virtual void SetShadowCastOn(int on) {}
    virtual void SetDepthMode(int mode) {}
    virtual void SetTexture(RSID rsid) {}
    virtual void SetModelList(int count, int startLevel, const float* distances, int32_t group) {}
    virtual void SetBackCull(int on) {}
    virtual void SetAlphaTest(int on) {}
    virtual void SetAlphaTestLevel(float level) {}

    int32_t mBlendMode = 0;
    int32_t mVisible = 0;
    SColor mColour = {128, 128, 128, 255}; // the tint and the alpha
    uint32_t mFlags = 0;
};

// A visible object with a model (owned), a secondary model (owned, not drawn), detail levels,
// an alpha-test level and a per-axis scale.
class CVisibleModelObject : public CVisibleObject {
public:
    CVisibleModelObject() = default;
    ~CVisibleModelObject() override;
    CVisibleModelObject(const CVisibleModelObject&) = delete;
    CVisibleModelObject& operator=(const CVisibleModelObject&) = delete;

    const CVector3* GetScale() const override { return &mScale; }
    IModel* GetModel() const override { return mModel; }
    int GetModelListCount() const override { return mDetailCount; }
    int GetModelListGroup() const override { return mDetailLevel; }
    void SetScale(CVector3 scale) override { mScale = scale; }
    void SetModelRSID(int32_t group, int32_t index) override;
    void SetModel(MeshHeader* mesh) override;
    void SetShadowCastOn(int on) override { SetFlags(kVisCastsShadow, on); }
    void SetDepthMode(int mode) override;
    void SetTexture(RSID rsid) override;
    void SetModelList(int count, int startLevel, const float* distances, int32_t group) override;
    void SetBackCull(int on) override { SetFlags(kVisNoBackCull, on ? 0 : 1); }
    void SetAlphaTest(int on) override { SetFlags(kVisAlphaTest, on); }
    void SetAlphaTestLevel(float level) override { mAlphaTestLevel = level; }

    virtual int IsTransparentMaterial(MeshHeader* mesh) { return 0; }
    virtual IModel* GetSecondaryModel() const { return mSecondaryModel; }
    virtual int32_t GetModelGroup() const { return mModelGroup; }
    virtual float GetAlphaTestLevel() const { return mAlphaTestLevel; }
    virtual void SetSecondaryModel(MeshHeader* mesh);
    // Normalises the mesh header's placement record in place: zero scales become 1, Euler
    // angles (rotation w exactly 0) become a quaternion. Returns 1.
    virtual int PrepareModelResource(MeshHeader* mesh);
    virtual int OnModelLoaded() { return 1; }
    virtual int UpdateModel() { return 1; }

    // Copies what an actor copy takes of the visible part: a model of its own made from the
    // same mesh, the detail list, alpha-test level, scale, visibility, tint, alpha and flags.
    void CopyVisibleFrom(const CVisibleModelObject& other);

    IModel* mModel = nullptr;
    IModel* mSecondaryModel = nullptr;
    int32_t mModelGroup = 0;
    int32_t mModelIndex = 0;
    float mDetailDistances[kMaxDetailLevels] = {};
    int32_t mDetailCount = 0;
    int32_t mDetailLevel = 0;
    float mAlphaTestLevel = 0.0f;
    int32_t mHoldWord = 0;
    CVector3 mScale = {1.0f, 1.0f, 1.0f};

protected:
    // Steps 2 to 5 of SetModel with a non-null mesh.
    void AttachMesh(MeshHeader* mesh);
};

// The visible part of a light actor: a radius, and it answers that it is a light.
class CEmissiveModelObject : public CVisibleModelObject {
public:
    float GetRadius() const override { return mRadius; }
    float GetRadiusScaled() const override { return mRadius * 39.78f; }
    int IsLight() const override { return 1; }
    void SetRadius(float radius) override { mRadius = radius; }

    float mRadius = 1.0f;
};

// The RSID of a model group and index: the group itself for a negative index, else entry index
// of the package whose global index is the group.
RSID ModelRsid(int32_t group, int32_t index);
