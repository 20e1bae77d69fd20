#pragma once

// The look of a demo table, made from its layout: the colours, the places that the playfield's
// paint and the parts' shapes share (inserts, shot arrows, slingshot plastics), and the painted
// pictures (playfield, apron, inserts lit and dark, plastics, rails, the backglass and the
// heads-up display's pictures, the room the table stands in).

#include "TableLayout.h"
#include "TableResources.h"

#include <string>
#include <vector>

namespace table_art {

using table_layout::Lamp;
using table_layout::Layout;
using table_layout::Object;
using table_layout::Point;
using table_resources::Canvas;
using table_resources::TextPainter;

struct Rgb {
    uint8_t c[3];
    operator const uint8_t*() const { return c; }
};

// The table's colours: its floor and accent colours and shades of them.
struct Palette {
    Rgb floor, deep, light, accent, accentDeep, accentLight, ink, paper;
};
Palette PaletteOf(const Layout& layout);
Rgb Mix(const uint8_t a[3], const uint8_t b[3], float t);
Rgb Scale(const uint8_t a[3], float k);

// Where the flippers' hinges meet: the point the shots are aimed from.
Point FlipperCentre(const Layout& layout);

// A lamp's insert in the playfield: a round insert, or an arrow pointing at the shot beside it.
struct Insert {
    Point at;
    bool arrow = false;
    float angle = 0.0f; // degrees, the direction an arrow points (0 along +x)
    float size = 40.0f; // a round insert's radius; an arrow's half length
};
Insert InsertOf(const Layout& layout, const Lamp& lamp);
// The insert's outline on the playfield, counter-clockwise (x, y pairs).
std::vector<Point> InsertOutline(const Insert& insert);
// The square the insert's picture covers (its glow reaches that far), centred on the insert.
float InsertPictureHalfSize(const Insert& insert);
// The picture of an insert, lit or dark: the insert's shape in its colour, and when lit a glow
// around it that fades out; transparent elsewhere. Pixel (0, 0) is the square's corner at the
// smallest x and largest y.
Canvas PaintInsert(const Insert& insert, const Lamp& lamp, bool lit);

// The corner of a slingshot's plastic that lies away from the playfield, with the kicking side
// a, b.
Point SlingCorner(const Object& sling, const Layout& layout);

// An arrow painted on the playfield toward a shot (targets, a bank of them, a hole, a lane).
struct ShotArrow {
    Point at;     // its middle
    float angle;  // degrees
    float length; // units
};
std::vector<ShotArrow> ShotArrows(const Layout& layout);

// The playfield's paint, w x h pixels over the whole playfield (row 0 at the far end).
Canvas PaintPlayfield(const Layout& layout, TextPainter& text, int w, int h);
// The apron below the flippers: the table's title between two instruction cards.
Canvas PaintApron(const Layout& layout, TextPainter& text, int w, int h);
// Small pictures of the parts.
Canvas PaintWood(int w, int h);
Canvas PaintPlastic(const Palette& palette, int w, int h);
Canvas PaintBumperCap(const Rgb& colour, const Rgb& star, bool lit);
Canvas PaintTargetFace(const Rgb& colour);
// The room around the table as a cube map: six square faces one above the other (+x, -x, +y,
// -y, +z, -z), lamps overhead, dark walls and the table's glow below.
Canvas PaintEnvironment(int size);
// The pictures the table classes draw (backglass, reels, plates, ball numbers and the like), by
// the picture's style word. A backglass leaves its reel windows clear for the heads-up display's
// reels behind it; forPanel paints the reels in them instead (the backbox on the table).
Canvas PaintPicture(const table_layout::Picture& picture, const Layout& layout, TextPainter& text,
                    bool forPanel = false);

} // namespace table_art
