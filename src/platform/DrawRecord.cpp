/*
 * Fills the caller's record with the quads and texts of a main-screen frame, taking them only
 * between the two DrawRecord_MainFrame calls and marking quads drawn inside a text with its index.
 */
#include "platform/DrawRecord.h"

#include <algorithm>

namespace {

DrawRecord* gRecord = nullptr;
bool gTaking = false;
int32_t gText = -1;

} // namespace

void DrawRecord_Attach(DrawRecord* record) {
    gRecord = record;
    gTaking = false;
    gText = -1;
}

DrawRecord* DrawRecord_Attached() {
    return gRecord;
}

void DrawRecord_MainFrame(bool begins) {
    if (!gRecord) return;
    gTaking = begins;
    gText = -1;
    if (begins) {
        gRecord->quads.clear();
        gRecord->texts.clear();
    }
}

void DrawRecord_Quad(int32_t texture, const float x[4], const float y[4], const float u[4], const float v[4],
                     const float colour[4], const int32_t* scissor) {
    if (!gRecord || !gTaking) return;
    DrawnQuad q{};
    q.texture = texture;
    q.x0 = *std::min_element(x, x + 4), q.x1 = *std::max_element(x, x + 4);
    q.y0 = *std::min_element(y, y + 4), q.y1 = *std::max_element(y, y + 4);
    q.u0 = *std::min_element(u, u + 4), q.u1 = *std::max_element(u, u + 4);
    q.v0 = *std::min_element(v, v + 4), q.v1 = *std::max_element(v, v + 4);
    q.vx0 = q.x0, q.vy0 = q.y0, q.vx1 = q.x1, q.vy1 = q.y1;
    if (scissor) {
        q.vx0 = std::max(q.vx0, float(scissor[0])), q.vy0 = std::max(q.vy0, float(scissor[1]));
        q.vx1 = std::min(q.vx1, float(scissor[2])), q.vy1 = std::min(q.vy1, float(scissor[3]));
        // The two boxes may not overlap: a quad from x 10 to 50 under a scissor from 60 to 90
        // gives vx0 = 60 and vx1 = 50, which is stored as an all-zero box.
        if (q.vx1 <= q.vx0 || q.vy1 <= q.vy0) q.vx0 = q.vx1 = q.vy0 = q.vy1 = 0.0f;
    }
    std::copy(colour, colour + 4, q.colour);
    q.text = gText;
    gRecord->quads.push_back(q);
}

void DrawRecord_BeginText(const char* text, int32_t style, float size) {
    if (!gRecord || !gTaking) return;
    gRecord->texts.push_back({text ? text : "", style, size});
    // gText is an index, not a pointer, so it stays valid when the vector grows; the first text
    // gets 0.
    gText = int32_t(gRecord->texts.size()) - 1;
}

void DrawRecord_EndText() {
    gText = -1;
}
