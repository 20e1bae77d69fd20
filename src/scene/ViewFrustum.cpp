#include "scene/ViewFrustum.h"

#include <cmath>

namespace {

ViewFrustum gStandIn{};
ViewFrustumSource gSource = nullptr;

FrustumPlane Column(const CMatrix4& v, int c) {
    return {v.m[0 * 4 + c], v.m[1 * 4 + c], v.m[2 * 4 + c], v.m[3 * 4 + c]};
}

FrustumPlane AddVectors(const FrustumPlane& a, const FrustumPlane& b, float sign) {
    FrustumPlane p{a.nx + sign * b.nx, a.ny + sign * b.ny, a.nz + sign * b.nz, a.d + sign * b.d};
    CVector3 n{p.nx, p.ny, p.nz};
    n.Normalize();
    p.nx = n.x, p.ny = n.y, p.nz = n.z;
    return p;
}

} // namespace

void ViewFrustum::Update(const SCameraParams& camera, const CMatrix4& view) {
    eye[0] = camera.x, eye[1] = camera.y, eye[2] = camera.z, eye[3] = 0.0f;

    const float hx = camera.angleX * 0.017453292f * 0.5f;
    const float hy = camera.angleY * 0.017453292f * 0.5f;
    const float hz = camera.angleZ * 0.017453292f * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // The scalar part comes last: angleX 90 with the other angles 0 gives about (0.707, 0, 0,
    // 0.707).
    orientation = {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                   cx * cy * cz + sx * sy * sz};

    // A row vector times the matrix has component c equal to its dot product with column c, so the
    // bound z >= -w becomes c3 + c2 >= 0 and the normals point inward.
    const FrustumPlane c0 = Column(view, 0), c1 = Column(view, 1), c2 = Column(view, 2), c3 = Column(view, 3);
    planes[0] = AddVectors(c3, c2, 1.0f);
    planes[1] = AddVectors(c3, c2, -1.0f);
    planes[2] = AddVectors(c3, c1, -1.0f);
    planes[3] = AddVectors(c3, c1, 1.0f);
    planes[4] = AddVectors(c3, c0, 1.0f);
    planes[5] = AddVectors(c3, c0, -1.0f);

    // Needs planes[0] built above: the eye starts at the pivot and backs away against that normal.
    eye[0] -= planes[0].nx * camera.distance;
    eye[1] -= planes[0].ny * camera.distance;
    eye[2] -= planes[0].nz * camera.distance;
    eye[3] += 1.0f;
}

void Scene_SetViewFrustumSource(ViewFrustumSource source) {
    gSource = source;
}

ViewFrustumSource Scene_GetViewFrustumSource() {
    return gSource;
}

ViewFrustum* Scene_GetViewFrustum() {
    ViewFrustum* f = gSource ? gSource() : nullptr;
    return f ? f : &gStandIn;
}

CVector3 Scene_GetViewEye() {
    const ViewFrustum* f = Scene_GetViewFrustum();
    return {f->eye[0], f->eye[1], f->eye[2]};
}
