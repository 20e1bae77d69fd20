#include "scene/HeadTrack.h"

#include <algorithm>
#include <cmath>

CMatrix4 gHeadTrackCameraMatrix = {};

namespace {

// a x b in the usual sense (a point goes through a, then b).
CMatrix4 Mul(const CMatrix4& a, const CMatrix4& b) {
    CMatrix4 out;
    Matrix4Multiply(&b, &a, &out);
    return out;
}

CMatrix4 Inverse(const CMatrix4& m) {
    CMatrix4 out;
    Matrix4Inverse(&m, &out);
    return out;
}

CMatrix4 LookAt(const CVector3& eye, const CVector3& target, const CVector3& up) {
    CMatrix4 out;
    Matrix4LookAt(&eye, &target, &up, &out);
    return out;
}

CVector3 Transform(const CVector3& p, const CMatrix4& m) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
            p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

CVector3 Normalised(CVector3 v) {
    v.Normalize();
    return v;
}

} // namespace

int HeadTrack_BuildOffAxisView(const CVector3* eye, CMatrix4* viewOut, CMatrix4* projectionOut, float tilt,
                               float ZS) {
    const DisplayGeometry& g = gDisplayGeometry;

    // Display and table frames.
    const CVector3 e1 = g.S[1] - g.S[0];
    const CVector3 e2 = g.S[2] - g.S[0];
    const CVector3 nS = Normalised(e2.Cross(e1));
    const CVector3 cS = (g.S[1] + g.S[2]) * 0.5f;
    const CVector3 nR = Normalised((g.R[2] - g.R[0]).Cross(g.R[1] - g.R[0]));
    const CVector3 cR = (g.R[1] + g.R[2]) * 0.5f;
    const CVector3 uR = g.R[2] - g.R[0];

    // Depth squash along the display normal, about the display plane.
    const CMatrix4 L1 = LookAt(cS, cS + nS, e2);
    CMatrix4 squash = {};
    squash.m[0] = 1.0f, squash.m[5] = 1.0f, squash.m[10] = 0.5625f, squash.m[15] = 1.0f;
    const CMatrix4 Q = Mul(Mul(L1, squash), Inverse(L1));

    // The eye carried from the table display's frame to the display's.
    const CVector3 pS = cS - nS * ZS;
    const CVector3 pR = cR - nR * ZS;
    const CMatrix4 L3 = LookAt(pS, pS + nS, e2);
    const CMatrix4 L5 = LookAt(pR, pR + nR, uR);
    const CVector3 eR = Transform(*eye, L5);
    const CVector3 eW = Transform(eR, Inverse(L3));

    // View direction: the display normal turned about X by the tilt.
    const float a = tilt * 0.017453292f;
    const CVector3 dir =
        Normalised({nS.x, nS.y * std::cos(a) - nS.z * std::sin(a), nS.y * std::sin(a) + nS.z * std::cos(a)});

    const CMatrix4 L6 = LookAt(eW, eW + dir, e2);
    const CMatrix4 V = Mul(Q, L6);

    // The display's outline seen from the eye, on the plane of its nearest corner.
    const CVector3 corners[4] = {Transform(g.S[0], L6), Transform(g.S[1], L6), Transform(g.S[2], L6),
                                 Transform(g.S[1] + e2, L6)};
    float zmin = corners[0].z, zmax = corners[0].z;
    for (const CVector3& p : corners) zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
    float l = 0.0f, r = 0.0f, b = 0.0f, t = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i].x * zmin / corners[i].z;
        const float y = corners[i].y * zmin / corners[i].z;
        if (i == 0 || x < l) l = x;
        if (i == 0 || x > r) r = x;
        if (i == 0 || y < b) b = y;
        if (i == 0 || y > t) t = y;
    }

    const float n = zmin, f = zmax + 40000.0f;
    CMatrix4 P = {};
    P.m[0] = 2.0f * n / (r - l);
    P.m[5] = -2.0f * n / (t - b);
    P.m[8] = -(r + l) / (r - l);
    P.m[9] = (t + b) / (t - b);
    P.m[10] = n / (n - f);
    P.m[11] = 1.0f;
    P.m[14] = -f * n / (n - f);

    Matrix4Transpose(&V, viewOut);
    Matrix4Transpose(&P, projectionOut);
    gHeadTrackCameraMatrix = Inverse(Q);
    return 1;
}
