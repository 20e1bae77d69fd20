/*
 * Draws a planar reflection by rendering hidden copies of parts, and the balls, through a
 * reflection matrix and then the mirror surface over them. TableMirror_Init has to run first: it
 * finds and hides the objects, builds the matrix and sets surfaceActor last, which is what
 * switches the pass on. TableMirror_Draw then shows, places, renders and hides each part in turn.
 * The pass changes the global gMirroredView, the culling and the depth state, and puts the view
 * flag back from savedMirroredView, which the caller must keep current.
 */
#include "tables/common/TableMirror.h"

#include "engine/Log.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectGlobals.h"
#include "platform/IModel.h"
#include "platform/LumenorRenderer.h"
#include "platform/RendererApi.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"

#include <cmath>
#include <cstring>

namespace table_mirror {

constexpr int kMirroredBalls = 10;

CMatrix4 Identity() {
    CMatrix4 m;
    Matrix4Identity(&m);
    return m;
}

void ShowActor(CActor* actor, int visible) {
    if (CVisibleModelObject* v = actor ? actor->GetVisible() : nullptr) v->SetVisible(visible);
}

void Place(CActor* actor, const CMatrix4& m) {
    if (CSimObject* sim = actor ? actor->GetTransform() : nullptr) sim->SetWorldMatrix(m);
}

void DepthWriteOn() {
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    if (!renderer || renderer->mDepthWrite) return;
    renderer->mDepthWrite = 1;
    renderer->ApplyDepthState();
}

// The first three vertex positions of the actor's model.
bool FirstVertices(CActor* actor, CVector3* out) {
    CVisibleModelObject* visible = actor ? actor->GetVisible() : nullptr;
    IModel* model = visible ? visible->GetModel() : nullptr;
    // Each position is read as three floats at the start of a vertex, so a shorter stride cannot
    // hold one. The copy by memcpy needs no alignment of the vertex data.
    if (!model || model->GetVertexCount() < 3 || model->GetVertexStride() < int32_t(3 * sizeof(float))) return false;
    const auto* bytes = static_cast<const uint8_t*>(model->GetVertexData());
    if (!bytes) return false;
    for (int i = 0; i < 3; ++i) std::memcpy(&out[i], bytes + size_t(i) * size_t(model->GetVertexStride()), sizeof(CVector3));
    return true;
}

void DrawBalls(const TableMirror& mirror, const CPBTable& table) {
    for (int k = 0; k < kMirroredBalls && k < table.mBallCount; ++k) {
        auto* ball = dynamic_cast<CPBBall*>(table.mBalls[k]);
        if (!ball) continue;
        CMatrix4 kept[kPBBallActorSlots];
        for (int i = 0; i < kPBBallActorSlots; ++i) {
            CSimObject* sim = ball->mActors[i] ? ball->mActors[i]->GetTransform() : nullptr;
            if (!sim) continue;
            sim->GetWorldMatrix(&kept[i]);
            CMatrix4 reflected;
            // With row vectors the left matrix acts first: the ball is placed in the world and
            // then reflected.
            Matrix4MultiplySIMD(&reflected, &kept[i], &mirror.reflection);
            sim->SetWorldMatrix(reflected);
        }
        ball->RenderActors();
        // The same test as in the loop above, so only matrices that were saved are put back.
        // Without this step the balls would stay at their reflected places after the pass.
        for (int i = 0; i < kPBBallActorSlots; ++i)
            if (CSimObject* sim = ball->mActors[i] ? ball->mActors[i]->GetTransform() : nullptr)
                sim->SetWorldMatrix(kept[i]);
    }
}

} // namespace table_mirror

CMatrix4 TableMirror_Reflection(const CVector3& a, const CVector3& b, const CVector3& c) {
    const CVector3 u = c - a, v = b - a;
    CVector3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float lengthSq = n.x * n.x + n.y * n.y + n.z * n.z;
    // Three points on one line give a zero normal; it is left at zero, and the matrix below then
    // becomes the identity.
    if (lengthSq != 0.0f) n = n * (1.0f / std::sqrt(lengthSq));
    const float d = n.x * a.x + n.y * a.y + n.z * a.z;
    const float k[3] = {n.x, n.y, n.z};
    CMatrix4 m = {};
    for (int r = 0; r < 3; ++r) {
        // The normal enters every term twice, so its sign, and with it the order of the three
        // points, does not matter. For the plane z = 5, m(2, 2) is -1 and m(3, 2) is 10, so a
        // point at z = 8 lands at z = 2.
        for (int col = 0; col < 3; ++col) m(r, col) = (r == col ? 1.0f : 0.0f) - 2.0f * k[r] * k[col];
        m(3, r) = 2.0f * d * k[r];
    }
    m(3, 3) = 1.0f;
    return m;
}

int TableMirror_Init(TableMirror* mirror, const CPBTable& table, const TableObjectNeed* objects, int count,
                     int ballSlot) {
    using namespace table_mirror;
    *mirror = {};
    CPBTableObject* object = objects && count > 0 ? table.NeededObject(objects[0]) : nullptr;
    CActor* actor = object ? object->GetActor() : nullptr;
    if (!actor) return 0;
    object->SetVisible(0);
    // The first entry is the surface, so 4 objects mean 3 parts; more than kTableMirrorParts are
    // cut off to fit the array.
    count = count - 1; // the parts
    if (count < 0 || count > kTableMirrorParts) count = count < 0 ? 0 : kTableMirrorParts;
    for (int i = 0; i < count; ++i) {
        CPBTableObject* part = table.NeededObject(objects[i + 1]);
        CActor* partActor = part ? part->GetActor() : nullptr;
        // Leaves surfaceActor null, so the pass stays off; the surface and the parts found so far
        // remain hidden.
        if (!partActor) return 0;
        mirror->parts[size_t(i)] = partActor;
        ShowActor(partActor, 0);
    }
    mirror->surface = object;
    mirror->partCount = count;
    mirror->ballSlot = ballSlot;
    CVector3 v[3];
    if (!FirstVertices(actor, v)) {
        DebugLog("Mirror: the surface \"%s\" has no plane; no reflection is drawn", objects[0].name);
        return 1;
    }
    mirror->reflection = TableMirror_Reflection(v[0], v[1], v[2]);
    mirror->surfaceActor = actor;
    return 1;
}

void TableMirror_Draw(TableMirror& mirror, const CPBTable& table) {
    using namespace table_mirror;
    if (!mirror.surfaceActor || !LumenorRenderer::Instance()) return;
    if (mirror.surface) mirror.surface->SetVisible(1);
    // Inverted from the saved value, not from the global itself, so the result does not depend on
    // what the global holds on entry.
    gMirroredView = mirror.savedMirroredView ? 0 : 1;
    DepthWriteOn();
    // A reflection reverses the winding of triangles, so back-face culling would drop the faces
    // that should be seen.
    Renderer_SetCullNone();
    const CMatrix4 identity = Identity();
    for (int i = 0; i < mirror.partCount && i < kTableMirrorParts; ++i) {
        CActor* part = mirror.parts[size_t(i)];
        if (!part) continue;
        ShowActor(part, 1);
        Place(part, mirror.reflection);
        part->Render();
        Place(part, identity);
        ShowActor(part, 0);
        // The balls are drawn at this point in the part order; a ballSlot of -1 or past the last
        // part draws none.
        if (i == mirror.ballSlot) DrawBalls(mirror, table);
    }
    Renderer_SetCullBack();
    gMirroredView = mirror.savedMirroredView;
    DepthWriteOn();
    // Drops the depth of the reflected parts, so the surface drawn next is not rejected against
    // it, while their colours stay beneath it.
    Renderer_ClearDepth();
    mirror.surfaceActor->Render();
    if (mirror.surface) mirror.surface->SetVisible(0);
}
