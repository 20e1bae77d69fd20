#include "TableArt.h"

#include <algorithm>
#include <cmath>

namespace table_art {

using table_layout::Kind;

namespace {

constexpr float kPi = 3.1415927f;
const uint8_t kInk[3] = {16, 14, 22}, kWhite[3] = {250, 248, 240}, kBlack[3] = {0, 0, 0};

float Distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

float Degrees(float radians) {
    return radians * 180.0f / kPi;
}

Point Along(Point p, float angleDegrees, float distance) {
    const float a = angleDegrees * kPi / 180.0f;
    return {p.x + std::cos(a) * distance, p.y + std::sin(a) * distance};
}

bool IsShot(Kind k) {
    return k == Kind::Target || k == Kind::DropTile || k == Kind::Kickout;
}

// The side of a target or drop tile that faces the play: of the two faces across its angle, the
// one toward the flippers.
float FacingAngle(const Object& o, Point from) {
    const float a = o.angle + 90.0f; // the normal of the face (angle 0: the face looks along y)
    const Point n = Along({0, 0}, a, 1.0f);
    const float toward = n.x * (from.x - o.at.x) + n.y * (from.y - o.at.y);
    return toward >= 0.0f ? a : a + 180.0f;
}

// World units to the pixels of a picture that covers the playfield (row 0 at the far end).
struct FieldMap {
    float hw, hl, sx, sy;
    FieldMap(const Layout& l, int w, int h)
        : hw(l.width * 0.5f), hl(l.length * 0.5f), sx(float(w) / l.width), sy(float(h) / l.length) {}
    float X(float x) const { return (x + hw) * sx; }
    float Y(float y) const { return (hl - y) * sy; }
    float R(float r) const { return r * sx; }
    std::vector<float> Poly(const std::vector<Point>& pts) const {
        std::vector<float> xy;
        for (const Point& p : pts) xy.insert(xy.end(), {X(p.x), Y(p.y)});
        return xy;
    }
};

// An arrow pointing along +x from its middle, length long, turned and moved into place.
std::vector<Point> ArrowShape(Point at, float angle, float length, float width) {
    const float l = length * 0.5f, w = width * 0.5f, neck = length * 0.12f;
    const Point local[7] = {{-l, -w * 0.45f}, {neck, -w * 0.45f}, {neck, -w},     {l, 0.0f},
                            {neck, w},        {neck, w * 0.45f},  {-l, w * 0.45f}};
    const float a = angle * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    std::vector<Point> out;
    for (const Point& p : local) out.push_back({at.x + p.x * c - p.y * s, at.y + p.x * s + p.y * c});
    return out;
}

std::vector<Point> CirclePoints(Point at, float r, int n) {
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) out.push_back(Along(at, 360.0f * float(i) / float(n), r));
    return out;
}

// The nearest distance from p to any other placed lamp of the layout.
float NearestLamp(const Layout& l, const Lamp& lamp) {
    float best = 1e9f;
    for (const Lamp& other : l.lamps)
        if (&other != &lamp && other.placed) best = std::min(best, Distance(other.at, lamp.at));
    return best;
}

// The parts of the layout that stand on the playfield, as footprints for their shadows: round
// ones, and bars from a to b of a width.
struct Footprint {
    Point a, b;
    float width = 0.0f; // 0: a circle of the radius around a
    float radius = 0.0f;
};

std::vector<Footprint> Footprints(const Layout& l) {
    std::vector<Footprint> out;
    for (const Object& o : l.objects) {
        switch (o.kind) {
        case Kind::Wall:
            for (size_t i = 0; i + 1 < o.points.size(); ++i)
                out.push_back({o.points[i], o.points[i + 1], 40.0f});
            break;
        case Kind::Post:
        case Kind::Rubber:
            out.push_back({o.at, o.at, 0.0f, o.radius});
            break;
        case Kind::Bumper:
            out.push_back({o.at, o.at, 0.0f, o.radius * 1.2f});
            break;
        case Kind::Slingshot:
            if (o.points.size() >= 2) out.push_back({o.points[0], o.points[1], 50.0f});
            break;
        case Kind::Target:
        case Kind::DropTile:
            out.push_back({Along(o.at, o.angle, -60.0f), Along(o.at, o.angle, 60.0f), 24.0f});
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Colours and places
// ---------------------------------------------------------------------------------------------

Rgb Mix(const uint8_t a[3], const uint8_t b[3], float t) {
    Rgb r;
    for (int i = 0; i < 3; ++i) r.c[i] = uint8_t(std::lround(float(a[i]) + (float(b[i]) - float(a[i])) * t));
    return r;
}

Rgb Scale(const uint8_t a[3], float k) {
    Rgb r;
    for (int i = 0; i < 3; ++i) r.c[i] = uint8_t(std::lround(std::clamp(float(a[i]) * k, 0.0f, 255.0f)));
    return r;
}

Palette PaletteOf(const Layout& l) {
    Palette p;
    std::copy(l.floorColour, l.floorColour + 3, p.floor.c);
    std::copy(l.accentColour, l.accentColour + 3, p.accent.c);
    p.deep = Scale(l.floorColour, 0.45f);
    p.light = Mix(l.floorColour, kWhite, 0.35f);
    p.accentDeep = Scale(l.accentColour, 0.55f);
    p.accentLight = Mix(l.accentColour, kWhite, 0.5f);
    std::copy(kInk, kInk + 3, p.ink.c);
    std::copy(kWhite, kWhite + 3, p.paper.c);
    return p;
}

Point FlipperCentre(const Layout& l) {
    Point sum;
    int n = 0;
    for (const Object& o : l.objects)
        if (o.kind == Kind::Flipper) sum.x += o.at.x, sum.y += o.at.y, ++n;
    if (n == 0) return {0.0f, -l.length * 0.35f};
    return {sum.x / float(n), sum.y / float(n)};
}

Insert InsertOf(const Layout& l, const Lamp& lamp) {
    Insert in;
    in.at = lamp.at;
    const float room = NearestLamp(l, lamp);
    // A shot close beside the lamp, in front of it as the player sees it, turns the insert into
    // an arrow that points at the shot.
    const Object* shot = nullptr;
    float best = 360.0f;
    for (const Object& o : l.objects) {
        if (!IsShot(o.kind) && o.kind != Kind::Rollover) continue;
        const float d = Distance(o.at, lamp.at);
        if (d < best && d > 40.0f) best = d, shot = &o;
    }
    if (shot) {
        in.arrow = true;
        in.angle = Degrees(std::atan2(shot->at.y - lamp.at.y, shot->at.x - lamp.at.x));
        in.size = std::clamp(room * 0.62f, 30.0f, 62.0f);
    } else {
        in.size = std::clamp(room * 0.42f, 22.0f, 44.0f);
    }
    return in;
}

std::vector<Point> InsertOutline(const Insert& in) {
    if (in.arrow) return ArrowShape(in.at, in.angle, in.size * 2.0f, in.size * 1.3f);
    return CirclePoints(in.at, in.size, 20);
}

float InsertPictureHalfSize(const Insert& in) {
    return in.size * 2.0f;
}

Canvas PaintInsert(const Insert& in, const Lamp& lamp, bool lit) {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize);
    const float half = InsertPictureHalfSize(in), k = float(kSize) / (2.0f * half);
    // The picture's pixels around the insert's place on the playfield.
    std::vector<float> xy;
    for (const Point& p : InsertOutline(in))
        xy.insert(xy.end(), {(p.x - in.at.x + half) * k, (in.at.y - p.y + half) * k});
    const Rgb colour = {{lamp.colour[0], lamp.colour[1], lamp.colour[2]}};
    const float cx = float(kSize) * 0.5f;
    if (lit) {
        // The glow on the playfield around it, then the insert: its colour, white-hot inside.
        c.Glow(cx, cx, in.size * k * 0.8f, half * k, Mix(colour, kWhite, 0.25f), 150);
        c.Polygon(xy, Mix(colour, kWhite, 0.15f));
        Canvas core(kSize, kSize);
        core.Glow(cx, cx, in.size * k * 0.25f, in.size * k * 0.95f, Mix(colour, kWhite, 0.85f));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* p = &core.px[(size_t(y) * kSize + size_t(x)) * 4];
                const uint8_t* under = &c.px[(size_t(y) * kSize + size_t(x)) * 4];
                if (under[3] > 200 && p[3] > 0) c.Blend(x, y, p, float(p[3]) / 255.0f);
            }
    } else {
        // Dark coloured plastic, its colour still to be seen.
        c.Polygon(xy, Scale(colour, 0.3f));
        Canvas rim(kSize, kSize);
        rim.Glow(cx, cx, 0.0f, in.size * k * 0.9f, Scale(colour, 0.5f));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* p = &rim.px[(size_t(y) * kSize + size_t(x)) * 4];
                const uint8_t* under = &c.px[(size_t(y) * kSize + size_t(x)) * 4];
                if (under[3] > 200 && p[3] > 0) c.Blend(x, y, p, float(p[3]) / 255.0f * 0.7f);
            }
    }
    return c;
}

Point SlingCorner(const Object& o, const Layout& l) {
    const Point a = o.points[0], b = o.points[1];
    const Point centre = {0.0f, (a.y + b.y) * 0.5f};
    auto side = [&](Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const Point c1 = {a.x, b.y}, c2 = {b.x, a.y};
    (void)l;
    // The corner on the far side of the kicking rubber from the middle of the playfield.
    return side(c1) * side(centre) < 0.0f ? c1 : c2;
}

std::vector<ShotArrow> ShotArrows(const Layout& l) {
    const Point from = FlipperCentre(l);
    std::vector<ShotArrow> out;
    std::vector<bool> used(l.objects.size(), false);
    for (size_t i = 0; i < l.objects.size(); ++i) {
        const Object& o = l.objects[i];
        if (used[i] || !IsShot(o.kind)) continue;
        // A bank: the shots of the same kind close by, facing the same way.
        const float facing = o.kind == Kind::Kickout ? 0.0f : FacingAngle(o, from);
        Point sum = o.at;
        int n = 1;
        used[i] = true;
        for (size_t j = i + 1; j < l.objects.size(); ++j) {
            const Object& p = l.objects[j];
            if (used[j] || p.kind != o.kind || o.kind == Kind::Kickout || Distance(p.at, o.at) > 520.0f)
                continue;
            if (std::fabs(std::remainder(FacingAngle(p, from) - facing, 360.0f)) > 1.0f) continue;
            used[j] = true;
            sum.x += p.at.x, sum.y += p.at.y, ++n;
        }
        const Point target = {sum.x / float(n), sum.y / float(n)};
        float angle;
        if (o.kind == Kind::Kickout) {
            angle = Degrees(std::atan2(target.y - from.y, target.x - from.x));
        } else {
            angle = facing + 180.0f; // pointing into the face
        }
        // In front of the shot, clear of the inserts that usually stand right before it.
        const float gap = o.kind == Kind::DropTile ? 330.0f : 300.0f;
        const float length = 240.0f;
        const Point at = Along(target, angle + 180.0f, gap + length * 0.5f);
        if (std::fabs(at.x) > l.width * 0.5f - 120.0f || std::fabs(at.y) > l.length * 0.5f - 120.0f) continue;
        out.push_back({at, angle, length});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The playfield
// ---------------------------------------------------------------------------------------------

Canvas PaintPlayfield(const Layout& l, TextPainter& text, int w, int h) {
    const Palette pal = PaletteOf(l);
    const FieldMap m(l, w, h);
    Canvas c(w, h);
    const Point centre = FlipperCentre(l);

    // The base: the table's colour, a little lighter toward the player.
    for (int y = 0; y < h; ++y) {
        const Rgb row = Mix(pal.deep, pal.floor, 0.55f + 0.45f * float(y) / float(h - 1));
        for (int x = 0; x < w; ++x) c.Put(x, y, row);
    }
    // Rays from above the flippers, fading with distance.
    const Point sun = {centre.x, centre.y + l.length * 0.15f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float wx = float(x) / m.sx - m.hw, wy = m.hl - float(y) / m.sy;
            const float a = std::atan2(wy - sun.y, wx - sun.x), d = std::hypot(wx - sun.x, wy - sun.y);
            const bool bright = int(std::floor(a / (2.0f * kPi) * 28.0f + 28.0f)) % 2 == 0;
            const float fade = std::clamp(1.0f - d / (l.length * 0.75f), 0.0f, 1.0f);
            c.Blend(x, y, bright ? pal.light : pal.deep, 0.22f * fade);
        }
    // A glow behind the middle of the playfield.
    c.Glow(m.X(0.0f), m.Y(l.length * 0.1f), 0.0f, m.R(l.width * 0.55f), pal.light, 70);

    // The frame: a dark edge under the side walls and a line of the accent colour inside it.
    const float inset = 55.0f;
    const std::vector<Point> frame = {{-m.hw + inset, -m.hl + inset},
                                      {m.hw - inset, -m.hl + inset},
                                      {m.hw - inset, m.hl - inset},
                                      {-m.hw + inset, m.hl - inset}};
    for (size_t i = 0; i < frame.size(); ++i) {
        const Point a = frame[i], b = frame[(i + 1) % frame.size()];
        c.Line(m.X(a.x), m.Y(a.y), m.X(b.x), m.Y(b.y), m.R(14.0f), pal.accent, 200);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float wx = float(x) / m.sx - m.hw, wy = m.hl - float(y) / m.sy;
            const float edge = std::min({wx + m.hw, m.hw - wx, wy + m.hl, m.hl - wy});
            if (edge < 60.0f) c.Blend(x, y, kInk, 0.45f * (1.0f - edge / 60.0f));
        }

    // Under the pop bumpers: a star of the accent colour.
    for (const Object& o : l.objects) {
        if (o.kind != Kind::Bumper) continue;
        std::vector<Point> star;
        for (int i = 0; i < 24; ++i)
            star.push_back(Along(o.at, 90.0f + 15.0f * float(i), i % 2 ? o.radius * 1.45f : o.radius * 2.6f));
        c.Polygon(m.Poly(star), pal.accentDeep, 230);
        c.Ring(m.X(o.at.x), m.Y(o.at.y), m.R(o.radius * 1.3f), m.R(o.radius * 1.45f), pal.accentLight);
    }
    // The slingshots' triangles, under their plastics.
    for (const Object& o : l.objects) {
        if (o.kind != Kind::Slingshot || o.points.size() < 2) continue;
        const std::vector<Point> tri = {o.points[0], o.points[1], SlingCorner(o, l)};
        c.Polygon(m.Poly(tri), pal.accentDeep);
        for (int i = 0; i < 3; ++i)
            c.Line(m.X(tri[i].x), m.Y(tri[i].y), m.X(tri[(i + 1) % 3].x), m.Y(tri[(i + 1) % 3].y), m.R(10.0f),
                   pal.accentLight);
    }
    // The lanes of the rollovers, with a chevron along the way the ball runs through them.
    for (const Object& o : l.objects) {
        if (o.kind != Kind::Rollover) continue;
        const bool up = o.at.y > centre.y + l.length * 0.3f;
        const float hw = 62.0f, hl = 190.0f;
        c.Polygon(m.Poly({{o.at.x - hw, o.at.y - hl},
                          {o.at.x + hw, o.at.y - hl},
                          {o.at.x + hw, o.at.y + hl},
                          {o.at.x - hw, o.at.y + hl}}),
                  pal.deep, 210);
        for (float side : {-hw, hw})
            c.Line(m.X(o.at.x + side), m.Y(o.at.y - hl), m.X(o.at.x + side), m.Y(o.at.y + hl), m.R(8.0f),
                   pal.accentLight, 220);
        const float dir = up ? 1.0f : -1.0f;
        for (float k : {-120.0f, 120.0f}) {
            if (std::fabs(k) < 1.0f) continue;
            const Point tip = {o.at.x, o.at.y + k + dir * 28.0f};
            c.Line(m.X(tip.x - 34.0f), m.Y(tip.y - dir * 30.0f), m.X(tip.x), m.Y(tip.y), m.R(12.0f),
                   pal.paper, 200);
            c.Line(m.X(tip.x + 34.0f), m.Y(tip.y - dir * 30.0f), m.X(tip.x), m.Y(tip.y), m.R(12.0f),
                   pal.paper, 200);
        }
    }
    // The slots the drop tiles fall into.
    for (const Object& o : l.objects) {
        if (o.kind != Kind::DropTile) continue;
        const float a = o.angle * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a);
        std::vector<Point> slot;
        for (const Point& k : std::initializer_list<Point>{{-70, -20}, {70, -20}, {70, 20}, {-70, 20}})
            slot.push_back({o.at.x + k.x * cs - k.y * sn, o.at.y + k.x * sn + k.y * cs});
        c.Polygon(m.Poly(slot), kInk);
    }
    // Arrows toward the shots.
    for (const ShotArrow& s : ShotArrows(l)) {
        c.Polygon(m.Poly(ArrowShape(s.at, s.angle, s.length + 40.0f, 200.0f)), kInk, 220);
        c.Polygon(m.Poly(ArrowShape(s.at, s.angle, s.length, 150.0f)), pal.accent);
        c.Polygon(m.Poly(ArrowShape(Along(s.at, s.angle, 10.0f), s.angle, s.length * 0.55f, 80.0f)),
                  pal.accentLight);
    }
    // The parts' shadows on the paint, cast back and to the right by the lamps above.
    const float sx = 12.0f, sy = 18.0f;
    for (const Footprint& f : Footprints(l)) {
        if (f.width <= 0.0f) {
            c.Glow(m.X(f.a.x + sx), m.Y(f.a.y + sy), m.R(f.radius), m.R(f.radius + 45.0f), kInk, 150);
            continue;
        }
        for (const float grow : {46.0f, 22.0f}) {
            const float w = f.width + grow;
            c.Line(m.X(f.a.x + sx), m.Y(f.a.y + sy), m.X(f.b.x + sx), m.Y(f.b.y + sy), m.R(w), kInk, 55);
            for (const Point& end : {f.a, f.b})
                c.Glow(m.X(end.x + sx), m.Y(end.y + sy), 0.0f, m.R(w * 0.5f), kInk, 55);
        }
    }
    // The inserts' rims: each lamp sits in a dark cut-out with a thin light edge.
    for (const Lamp& lamp : l.lamps) {
        if (!lamp.placed) continue;
        const Insert in = InsertOf(l, lamp);
        std::vector<Point> outline = InsertOutline(in), rim;
        for (const Point& p : outline) {
            const float dx = p.x - in.at.x, dy = p.y - in.at.y, d = std::max(1e-3f, std::hypot(dx, dy));
            rim.push_back({p.x + dx / d * 12.0f, p.y + dy / d * 12.0f});
        }
        c.Polygon(m.Poly(rim), pal.paper, 200);
        std::vector<Point> inner;
        for (const Point& p : outline) {
            const float dx = p.x - in.at.x, dy = p.y - in.at.y, d = std::max(1e-3f, std::hypot(dx, dy));
            inner.push_back({p.x + dx / d * 6.0f, p.y + dy / d * 6.0f});
        }
        c.Polygon(m.Poly(inner), kInk);
    }

    // The title, on a plate in the emptiest band across the middle of the playfield.
    std::vector<Point> taken;
    for (const Object& o : l.objects)
        if (o.kind != Kind::Wall && o.kind != Kind::Drain && o.kind != Kind::Backglass) taken.push_back(o.at);
    for (const Lamp& lamp : l.lamps)
        if (lamp.placed) taken.push_back(lamp.at);
    for (const ShotArrow& s : ShotArrows(l)) taken.push_back(s.at);
    const float bandHalf = 150.0f, plateHalf = std::min(620.0f, m.hw - 260.0f);
    float bestY = 0.0f, bestScore = 1e9f;
    for (float y = centre.y + 700.0f; y < m.hl - 500.0f; y += 25.0f) {
        float score = std::fabs(y - (centre.y + l.length * 0.3f)) * 0.002f;
        for (const Point& p : taken)
            if (std::fabs(p.y - y) < bandHalf + 60.0f && std::fabs(p.x - centre.x) < plateHalf + 60.0f)
                score += 1.0f;
        if (score < bestScore) bestScore = score, bestY = y;
    }
    std::vector<Point> plate;
    for (int i = 0; i < 40; ++i) {
        // A rounded plate: a stretched circle.
        const float a = 2.0f * kPi * float(i) / 40.0f;
        const float px = std::cos(a), py = std::sin(a);
        const float sx = std::copysign(std::pow(std::fabs(px), 0.35f), px),
                    sy = std::copysign(std::pow(std::fabs(py), 0.35f), py);
        plate.push_back({centre.x + sx * plateHalf, bestY + sy * bandHalf});
    }
    c.Polygon(m.Poly(plate), kInk, 200);
    std::vector<Point> inner;
    for (const Point& p : plate)
        inner.push_back({centre.x + (p.x - centre.x) * 0.97f, bestY + (p.y - bestY) * 0.88f});
    c.Polygon(m.Poly(inner), pal.accentDeep, 235);
    for (size_t i = 0; i < inner.size(); ++i) {
        const Point a = inner[i], b = inner[(i + 1) % inner.size()];
        c.Line(m.X(a.x), m.Y(a.y), m.X(b.x), m.Y(b.y), m.R(9.0f), pal.accentLight);
    }
    const int size = int(m.R(bandHalf * 1.35f));
    std::string title = l.title;
    for (char& ch : title) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (text.Ready())
        text.Centred(c, title, size, int(m.X(centre.x)), int(m.Y(bestY) + float(size) * 0.36f),
                     int(m.R(plateHalf * 1.75f)), pal.accentLight, std::max(1, size / 14), kInk);
    else
        c.Text(int(m.X(centre.x)) - Canvas::TextWidth(title, 3) / 2, int(m.Y(bestY)) - 10, 3, title,
               pal.accentLight);
    return c;
}

Canvas PaintApron(const Layout& l, TextPainter& text, int w, int h) {
    const Palette pal = PaletteOf(l);
    Canvas c(w, h);
    c.Gradient(pal.accentDeep, Scale(pal.accentDeep, 0.6f));
    // A stripe near the flippers' side and the two instruction cards.
    c.Box(0, 0, w, h / 14, pal.accent);
    const int cardW = w * 22 / 100, cardH = h * 62 / 100, top = h * 22 / 100;
    const std::string lines[2][2] = {{std::to_string(l.ballsPerGame) + " BALLS", "PER GAME"},
                                     {"REPLAY AT", std::to_string(l.highScores[2])}};
    for (int k = 0; k < 2; ++k) {
        const int x0 = k == 0 ? w * 4 / 100 : w - w * 4 / 100 - cardW;
        c.Box(x0 - 3, top - 3, x0 + cardW + 3, top + cardH + 3, kInk);
        c.Box(x0, top, x0 + cardW, top + cardH, kWhite);
        for (int i = 0; i < 2; ++i)
            text.Centred(c, lines[k][i], cardH * 34 / 100, x0 + cardW / 2, top + cardH * (42 + 40 * i) / 100,
                         cardW - 12, kInk);
    }
    std::string title = l.title;
    for (char& ch : title) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    text.Centred(c, title, h * 55 / 100, w / 2, h * 74 / 100, w * 40 / 100, pal.accentLight,
                 std::max(1, h / 40), kInk);
    return c;
}

Canvas PaintWood(int w, int h) {
    Canvas c(w, h);
    const Rgb dark = {{70, 38, 18}}, light = {{150, 92, 48}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Grain along x: bands that wander.
            const float v = float(y) + 3.0f * std::sin(float(x) * 0.05f + float(y) * 0.21f);
            const float g = 0.5f + 0.5f * std::sin(v * 0.9f) * std::sin(v * 0.13f + 1.3f);
            c.Put(x, y, Mix(dark, light, 0.35f + 0.5f * g));
        }
    return c;
}

Canvas PaintPlastic(const Palette& pal, int w, int h) {
    Canvas c(w, h);
    c.Gradient(pal.accentLight, pal.accent);
    c.Glow(float(w) * 0.5f, float(h) * 0.5f, 0.0f, float(w) * 0.45f, kWhite, 90);
    // A printed star.
    std::vector<float> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2.0f + float(i) * kPi / 5.0f, r = (i % 2 ? 0.16f : 0.38f) * float(w);
        star.insert(star.end(), {float(w) * 0.5f + r * std::cos(a), float(h) * 0.5f + r * std::sin(a)});
    }
    c.Polygon(star, pal.accentDeep);
    return c;
}

Canvas PaintBumperCap(const Rgb& colour, const Rgb& starColour, bool lit) {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize);
    const float mid = kSize * 0.5f;
    c.Fill(lit ? Mix(colour, kWhite, 0.45f) : Scale(colour, 0.8f));
    if (lit) c.Glow(mid, mid, 0.0f, mid, kWhite, 200);
    std::vector<float> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2.0f + float(i) * kPi / 5.0f, r = (i % 2 ? 0.17f : 0.42f) * float(kSize);
        star.insert(star.end(), {mid + r * std::cos(a), mid + r * std::sin(a)});
    }
    c.Polygon(star, lit ? Mix(starColour, kWhite, 0.6f) : starColour);
    c.Ring(mid, mid, mid * 0.9f, mid, lit ? kWhite : Scale(colour, 0.5f));
    return c;
}

Canvas PaintTargetFace(const Rgb& colour) {
    Canvas c(32, 32);
    c.Fill(colour);
    c.Box(0, 13, 32, 19, kWhite);
    return c;
}

// ---------------------------------------------------------------------------------------------
// The room around the table
// ---------------------------------------------------------------------------------------------

namespace {

// The light that reaches the table from a direction (z up): lamps overhead, a dark room, the
// cabinet's sides and the lit playfield below.
Rgb RoomLight(float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    x /= len, y /= len, z /= len;
    float r, g, b;
    if (z > 0.0f) {
        // A light ceiling, and two long lamps over the table along its length.
        const float base = 95.0f + 85.0f * z;
        r = base, g = base, b = base * 1.06f;
        const float u = x / std::max(z, 0.05f), v = y / std::max(z, 0.05f);
        for (float at : {-0.5f, 0.5f}) {
            const float d = std::fabs(u - at);
            if (d < 0.2f && std::fabs(v) < 1.8f) {
                const float k = std::sqrt(1.0f - d / 0.2f);
                r += 160.0f * k, g += 158.0f * k, b += 150.0f * k;
            }
        }
        // A lamp behind the player, above: the highlight the player sees on the ball.
        const float dx = x - 0.2f, dy = y + 0.6f, dz = z - 0.77f;
        const float spot = std::exp(-(dx * dx + dy * dy + dz * dz) / 0.03f);
        r += 255.0f * spot, g += 250.0f * spot, b += 240.0f * spot;
    } else {
        // Below: the playfield, lit, its colour neutral.
        const float k = std::min(1.0f, -z * 2.0f);
        r = 70.0f + 40.0f * k, g = 72.0f + 42.0f * k, b = 84.0f + 46.0f * k;
    }
    // The cabinet's dark sides around the horizon: the ball's edge.
    const float side = std::exp(-(z + 0.02f) * (z + 0.02f) / 0.02f);
    r = r * (1.0f - side) + 40.0f * side, g = g * (1.0f - side) + 28.0f * side,
    b = b * (1.0f - side) + 24.0f * side;
    return {{uint8_t(std::min(255.0f, r)), uint8_t(std::min(255.0f, g)), uint8_t(std::min(255.0f, b))}};
}

} // namespace

Canvas PaintEnvironment(int size) {
    Canvas c(size, size * 6);
    for (int face = 0; face < 6; ++face)
        for (int t = 0; t < size; ++t)
            for (int s = 0; s < size; ++s) {
                const float sc = (float(s) + 0.5f) / float(size) * 2.0f - 1.0f;
                const float tc = (float(t) + 0.5f) / float(size) * 2.0f - 1.0f;
                // The direction of a texel of each face, in the order and orientation of a cube
                // map's faces.
                float d[3];
                switch (face) {
                case 0:
                    d[0] = 1, d[1] = -tc, d[2] = -sc;
                    break;
                case 1:
                    d[0] = -1, d[1] = -tc, d[2] = sc;
                    break;
                case 2:
                    d[0] = sc, d[1] = 1, d[2] = tc;
                    break;
                case 3:
                    d[0] = sc, d[1] = -1, d[2] = -tc;
                    break;
                case 4:
                    d[0] = sc, d[1] = -tc, d[2] = 1;
                    break;
                default:
                    d[0] = -sc, d[1] = -tc, d[2] = -1;
                    break;
                }
                c.Put(s, face * size + t, RoomLight(d[0], d[1], d[2]));
            }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Pictures of the table classes
// ---------------------------------------------------------------------------------------------

Canvas PaintPicture(const table_layout::Picture& p, const Layout& l, TextPainter& text, bool forPanel) {
    const Palette pal = PaletteOf(l);
    Canvas c(p.width, p.height);
    const std::string& s = p.style;
    std::string title = l.title;
    for (char& ch : title) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (s == "backglass" || s == "flyer") {
        // Title art: a sky of the table's colour, a sunburst, the title across the top.
        c.Gradient(pal.deep, pal.floor);
        const float cx = float(c.w) * 0.5f, cy = float(c.h) * (s == "flyer" ? 0.62f : 0.95f);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const float a = std::atan2(float(y) - cy, float(x) - cx);
                if (int(std::floor(a / (2.0f * kPi) * 36.0f + 36.0f)) % 2 == 0)
                    c.Blend(x, y, pal.accent, 0.18f);
            }
        c.Glow(cx, cy, 0.0f, float(c.h) * 0.6f, pal.accentLight, 120);
        // Stars.
        for (int i = 0; i < 28; ++i) {
            const float x = float((i * 131 + 17) % c.w), y = float((i * 71 + 5) % std::max(1, c.h * 6 / 10));
            c.Glow(x, y, 0.0f, 2.5f + float(i % 3), kWhite, 220);
        }
        const int border = std::max(3, c.w / 100);
        c.Frame(border, pal.accent);
        if (s == "backglass") {
            // The windows the score reels show through: those of the layout, else five in a row.
            std::vector<table_layout::Picture::Window> windows = p.reels;
            if (windows.empty())
                for (int k = 0; k < 5; ++k)
                    windows.push_back(
                        {c.w * (28 + 14 * k) / 100, c.h * 16 / 100, c.w * 8 / 100, c.h * 24 / 100});
            int top = c.h, bottom = 0, left = c.w, right = 0;
            for (const auto& win : windows) {
                top = std::min(top, win.y), bottom = std::max(bottom, win.y + win.h);
                left = std::min(left, win.x), right = std::max(right, win.x + win.w);
            }
            // The title in its box, else above the reels when there is room, else below them.
            const table_layout::Picture::Window& box = p.title;
            const bool above = top > c.h * 30 / 100;
            const int titleSize = std::max(12, box.w > 0 ? box.h * 80 / 100
                                               : above   ? top * 70 / 100
                                                         : (c.h - bottom) * 62 / 100);
            const int baseline = box.w > 0 ? box.y + box.h * 86 / 100
                                 : above   ? top - top * 22 / 100
                                           : bottom + (c.h - bottom) * 72 / 100;
            const int centre = box.w > 0 ? box.x + box.w / 2 : c.w / 2;
            const int width = box.w > 0 ? box.w : c.w - 8 * border;
            text.Centred(c, title, titleSize, centre, baseline, width, pal.accentLight,
                         std::max(1, titleSize / 14), kInk);
            // The reels' bezel, the windows themselves (clear, or the reels at zero on a picture
            // that stands for the backbox), and "SCORE" beside them.
            c.Box(left - 6, top - 6, right + 6, bottom + 6, pal.ink);
            c.Box(left - 3, top - 3, right + 3, bottom + 3, pal.accentDeep);
            for (const auto& win : windows) {
                if (forPanel) {
                    c.Box(win.x, win.y, win.x + win.w, win.y + win.h, kWhite);
                    text.Centred(c, "0", win.h * 80 / 100, win.x + win.w / 2, win.y + win.h * 82 / 100, win.w,
                                 kInk);
                } else {
                    c.Box(win.x, win.y, win.x + win.w, win.y + win.h, kBlack, 0);
                }
            }
            if (left > c.w * 15 / 100)
                text.Centred(c, "SCORE", (bottom - top) * 40 / 100, left / 2,
                             (top + bottom) / 2 + (bottom - top) / 7, left - 2 * border - 8, pal.paper, 1,
                             kInk);
        } else {
            text.Centred(c, title, c.h * 14 / 100, c.w / 2, c.h * 20 / 100, c.w - 6 * border, pal.accentLight,
                         std::max(1, c.h / 80), kInk);
        }
    } else if (s == "reels") {
        // Digits 0 to 9 and a second 0 down the strip, 45.5 texels apart from row 5.
        c.Gradient(kWhite, Rgb{{222, 218, 205}});
        for (int d = 0; d <= 10; ++d) {
            const std::string digit(1, char('0' + d % 10));
            const int baseline = 5 + d * 455 / 10 + 38;
            if (text.Ready())
                text.Centred(c, digit, 40, c.w / 2, baseline, c.w - 8, kInk);
            else
                c.Text(c.w / 2 - 15, 5 + d * 455 / 10 + 4, 6, digit, kInk);
        }
    } else if (s.rfind("ball", 0) == 0) {
        c.Fill(kBlack, 0);
        c.Glow(float(c.w) / 2, float(c.h) / 2, float(std::min(c.w, c.h)) / 2 - 2.0f,
               float(std::min(c.w, c.h)) / 2, pal.accent);
        text.Centred(c, s.substr(4), c.h * 7 / 10, c.w / 2, c.h * 78 / 100, c.w, kInk);
    } else if (s == "plate") {
        c.Fill(pal.accent);
        c.Frame(2, pal.ink);
        text.Centred(c, "100,000", c.h * 7 / 10, c.w / 2, c.h * 76 / 100, c.w - 8, kInk);
    } else if (s == "special") {
        c.Fill(Rgb{{200, 30, 30}});
        c.Frame(2, kWhite);
        text.Centred(c, "SPECIAL", c.h * 4 / 10, c.w / 2, c.h * 64 / 100, c.w - 6, kWhite);
    } else if (s == "strip") {
        // A thermometer's glass beside the playfield: the column (12 wide, up to 282 high, its foot
        // 375 down at x 31) fills it, with a mark every 12 texels and a bulb at its foot.
        const float k = float(c.w) / 64.0f;
        auto at = [k](int v) { return int(float(v) * k); };
        c.Gradient(pal.deep, pal.floor);
        c.Frame(std::max(2, at(3)), pal.accent);
        text.Centred(c, "SPECIAL", at(13), c.w / 2, at(50), c.w - at(10), pal.accentLight);
        c.Box(at(27), at(89), at(47), at(379), kWhite, 110);
        c.Box(at(30), at(92), at(44), at(376), kInk);
        for (int m = 0; m <= 23; ++m) {
            const float y = float(at(375 - 12 * m));
            c.Line(float(at(m % 4 == 0 ? 14 : 19)), y, float(at(26)), y, std::max(1.0f, k), pal.paper);
        }
        c.Disc(float(at(37)), float(at(394)), float(at(15)), kWhite, 110);
        c.Disc(float(at(37)), float(at(394)), float(at(12)), Rgb{{210, 35, 35}});
    } else if (s == "column") {
        c.Gradient(Rgb{{230, 40, 40}}, Rgb{{120, 10, 10}});
    } else {
        c.Gradient(pal.accent, pal.floor);
        c.Frame(2, kWhite);
    }
    return c;
}

} // namespace table_art
