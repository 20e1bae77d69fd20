#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the 2D drawing of one main-screen frame put on the screen, in the order it was drawn, for
// the tools and tests that look at the screens as a player sees them (which text stands where and
// how large, which picture covers what). Nothing is recorded while no record is attached; an
// attached record is emptied when the main screen's frame begins and holds that frame's quads
// until the next one begins. Main thread only.

// One quad of the 2D quad ring: its box in the target's layout, as given and as the scissor
// rectangle leaves it (an empty box when the scissor hides it all).
struct DrawnQuad {
    int32_t texture;      // texture handle; 0 for a flat colour
    float x0, y0, x1, y1; // the whole quad
    float vx0, vy0, vx1, vy1; // the part left visible by the scissor rectangle
    float u0, v0, u1, v1; // the texture region
    float colour[4];      // the vertices' colour (r, g, b, a)
    int32_t text;         // index into DrawRecord::texts of the text it draws a glyph of, or -1
};

// One text the text renderer drew (one Font_DrawString): its glyphs are the quads naming it.
struct DrawnText {
    std::string text;
    int32_t style; // the text style's slot
    float size;    // the style's pixel size
};

struct DrawRecord {
    std::vector<DrawnQuad> quads;
    std::vector<DrawnText> texts;
};

// Attaches a record (null detaches it).
void DrawRecord_Attach(DrawRecord* record);
DrawRecord* DrawRecord_Attached();
// The main screen's frame begins (the record is emptied and takes its quads) or another target's
// does or the frame ends (the record takes nothing until the main screen's next frame).
void DrawRecord_MainFrame(bool begins);
// A quad of the ring, with the scissor rectangle in force (null: none).
void DrawRecord_Quad(int32_t texture, const float x[4], const float y[4], const float u[4], const float v[4],
                     const float colour[4], const int32_t* scissor);
// The text renderer's glyphs of one text are drawn between these two calls.
void DrawRecord_BeginText(const char* text, int32_t style, float size);
void DrawRecord_EndText();
