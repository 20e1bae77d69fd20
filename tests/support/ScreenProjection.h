#pragma once

// A table point through the view and projection the scene camera last handed the renderer: x and
// y in the screen's -1 to 1 range (y up), the depth (0 to 1 between the far and the near plane)
// and w (positive in front of the eye). Header only.

#include "engine/Vector.h"
#include "scene/SceneCamera.h"

namespace screen_projection {

struct ScreenPoint {
    float x, y, depth, w;
    // Pixel column and row on a target of the given size (row 0 at the top).
    float Column(float width) const { return (x + 1.0f) * 0.5f * width; }
    float Row(float height) const { return (1.0f - y) * 0.5f * height; }
};

inline ScreenPoint Project(const CVector3& p) {
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float view[4], clip[4];
    const CMatrix4& v = gSceneProjection.view;
    const CMatrix4& m = gSceneProjection.projection;
    for (int c = 0; c < 4; ++c)
        view[c] = in[0] * v.m[c] + in[1] * v.m[4 + c] + in[2] * v.m[8 + c] + in[3] * v.m[12 + c];
    for (int c = 0; c < 4; ++c)
        clip[c] = view[0] * m.m[c] + view[1] * m.m[4 + c] + view[2] * m.m[8 + c] + view[3] * m.m[12 + c];
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3], clip[3]};
}

} // namespace screen_projection
