/*
 * Draws one frame of a full-screen transition for a progress t by laying textured quads or filled
 * rectangles over the target. Each public function hands over to an effect body in the unnamed
 * namespace; the resource forms first turn their id into a bitmap with LoadImage, and null means
 * no image. The bodies take the sizes from ScreenOf, because a quad needs its source in texels and
 * its destination in pixels. Nothing is remembered between calls except the column state of the
 * two melts.
 */
#include "platform/ScreenTransition.h"

#include "engine/Random.h"
#include "engine/ResourceArchive.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/LumenorRenderer.h"

#include <cstring>

namespace {

// One melt: per-column offsets and speeds and a direction, shared by every caller of the form.
template <int N> struct MeltState {
    // How far a column runs ahead of t (direction 1) or behind it (direction -1), as a fraction of
    // the full height.
    float offset[N] = {};
    // Added to the offset once a call, not per second, so the melt spreads faster when it is drawn
    // more often.
    float speed[N] = {};
    // 1 for a melt begun at t = 0, -1 for one begun at t = 1.
    float direction = 1.0f;
};
// Each form has its own state, so a bitmap melt and a resource melt can run at once; two melts of
// the same form would advance the same columns.
MeltState<30> gBitmapMelt;
MeltState<40> gResourceMelt;

struct Screen {
    float W, H; // the current target
    float w, h; // the bitmap's texture size (0 without one)
};

// The target size is read afresh at each call. Without a bitmap w and h stay 0, so an effect that
// divides by them, as the soft wipes do, needs a bitmap.
Screen ScreenOf(const BitmapHeader* b) {
    Screen s{static_cast<float>(gScreenSize[0]), static_cast<float>(gScreenSize[1]), 0.0f, 0.0f};
    if (b) {
        s.w = static_cast<float>(b->width);
        s.h = static_cast<float>(b->height);
    }
    return s;
}

// The clamps come before the cast because converting an out-of-range float to a byte is undefined.
// The negated test also turns a NaN into 0. t = 0.5 gives 127.5, cut to 127.
uint8_t AlphaOf(float t) {
    const float a = t * 255.0f;
    if (!(a > 0.0f)) return 0;
    if (a >= 255.0f) return 255;
    return static_cast<uint8_t>(a);
}

// The alpha is held in four places, three as bytes and one as a float, and they must agree. The
// factor is 1/255, so 255 becomes 1.0.
void Restore() {
    const uint8_t a = gDraw2D.previousAlpha;
    gDraw2D.alpha = a;
    gDraw2D.colourBytes[3] = a;
    gDraw2D.fillColour[3] = a;
    gDraw2D.colour[3] = static_cast<float>(a) * 0.003921569f;
}

// A quad of the bitmap: source (u, v, width, height) in texels to destination (x, y, width,
// height) in pixels.
bool Quad(const BitmapHeader* b, float u, float v, float sw, float sh, float x, float y, float dw, float dh) {
    BitmapQuad q{const_cast<BitmapHeader*>(b), u, v, sw, sh, x, y, dw, dh, 0};
    return DrawBitmapQuad(&q) != 0;
}

// The bytes are stored blue first. The fourth, the alpha, is left as it is.
void SetFill(uint8_t r, uint8_t g, uint8_t b) {
    gDraw2D.fillColour[0] = b;
    gDraw2D.fillColour[1] = g;
    gDraw2D.fillColour[2] = r;
}

bool Rect(float x, float y, float w, float h) {
    return DrawScreenRectInFill(x, y, w, h) != 0;
}

// Id 0 never reaches the loader. A load that yields null ends up the same way: the effect takes
// its branch without an image.
const BitmapHeader* LoadImage(int32_t rsid) {
    if (rsid == 0) return nullptr;
    return static_cast<const BitmapHeader*>(LoadResource(ScreenTransition_ResourceId(rsid)));
}

// Stretches the image over the whole target at alpha t. The fill value counts only without an
// image, where it is used for all three channels of a grey rectangle.
int Fade(const BitmapHeader* b, float t, uint8_t fill) {
    const Screen s = ScreenOf(b);
    SetDrawAlpha(AlphaOf(t));
    if (b) {
        if (!Quad(b, 0, 0, s.w, s.h, 0, 0, s.W, s.H)) return 0;
    } else {
        SetFill(fill, fill, fill);
        if (!Rect(0, 0, s.W, s.H)) return 0;
    }
    Restore();
    return 1;
}

// The soft-edge wipes from the left (vertical = false) and from the top (vertical = true).
int SoftWipeIn(const BitmapHeader* b, float t, bool vertical) {
    const Screen s = ScreenOf(b);
    const float texels = vertical ? s.h : s.w, pixels = vertical ? s.H : s.W;
    // Pixels per texel along the wipe axis: a strip one texel wide covers this many pixels.
    const float scale = pixels / texels;
    // The solid part stops 63 short of the front to leave room for the soft edge. With 1024 texels
    // on 1024 pixels and t = 0.5 it is 449 wide, and the strips fill 449 to 511.
    const float solidTexels = texels * t - 63.0f, solidPixels = pixels * t - 63.0f;
    if (solidTexels > 0.0f && solidPixels > 0.0f) {
        const bool ok = vertical ? Quad(b, 0, 0, s.w, solidTexels, 0, 0, s.W, solidPixels)
                                 : Quad(b, 0, 0, solidTexels, s.h, 0, 0, solidPixels, s.H);
        if (!ok) return 0;
    }
    for (int k = 0; k < 63; ++k) {
        const float source = texels * t - 63.0f + static_cast<float>(k);
        const float screen = pixels * t - 63.0f + static_cast<float>(k) * scale;
        // Early in the wipe part of the soft edge would start before the image. With the front at
        // 32, strips 0 to 30 are skipped and strip 31 starts at 0.
        if (source < 0.0f || screen < 0.0f) continue;
        // Falls from 251 beside the solid part to 3 at the front.
        SetDrawAlpha(static_cast<uint8_t>(251 - 4 * k));
        const bool ok = vertical ? Quad(b, 0, source, s.w, 1, 0, screen, s.W, scale)
                                 : Quad(b, source, 0, 1, s.h, screen, 0, scale, s.H);
        if (!ok) return 0;
    }
    SetDrawAlpha(255);
    return 1;
}

// The soft-edge wipes from the right (vertical = false) and from the bottom (vertical = true).
int SoftWipeOut(const BitmapHeader* b, float t, bool vertical) {
    const Screen s = ScreenOf(b);
    const float texels = vertical ? s.h : s.w, pixels = vertical ? s.H : s.W;
    const float scale = pixels / texels;
    // source and screen mark the leading edge, and the two Left values tell how much of the
    // revealed part is still to be drawn. With 1024 texels and t = 0.25 the edge is at 768 with
    // 256 left; after 64 strips it is at 832 with 192 left for the solid quad.
    float source = texels - texels * t, screen = pixels - pixels * t;
    float sourceLeft = texels * t, screenLeft = pixels * t;
    for (int k = 0; k < 64; ++k) {
        // A revealed part narrower than the soft edge ends here, before the strips run past the
        // far side.
        if (sourceLeft <= 0.0f || screenLeft <= 0.0f) break;
        // Rises from 0 at the leading edge to 252 beside the solid part, the reverse of
        // SoftWipeIn.
        SetDrawAlpha(static_cast<uint8_t>(4 * k));
        const bool ok = vertical ? Quad(b, 0, source, s.w, 1, 0, screen, s.W, scale)
                                 : Quad(b, source, 0, 1, s.h, screen, 0, scale, s.H);
        if (!ok) return 0;
        source += 1.0f;
        screen += scale;
        sourceLeft -= 1.0f;
        screenLeft -= scale;
    }
    SetDrawAlpha(255);
    if (sourceLeft > 0.0f && screenLeft > 0.0f) {
        const bool ok = vertical ? Quad(b, 0, source, s.w, sourceLeft, 0, screen, s.W, screenLeft)
                                 : Quad(b, source, 0, sourceLeft, s.h, screen, 0, screenLeft, s.H);
        if (!ok) return 0;
    }
    return 1;
}

// The hard wipes of the resource forms and the rectangles without an image. side: 0 left,
// 1 right, 2 bottom, 3 top.
int HardWipe(const BitmapHeader* b, float t, int side) {
    const Screen s = ScreenOf(b);
    // Starts from the full image on the full target; each case then crops source and destination
    // by the same t, so the picture is uncovered in place rather than squeezed.
    float su = 0, sv = 0, sw = s.w, sh = s.h, x = 0, y = 0, dw = s.W, dh = s.H;
    switch (side) {
    case 0:
        sw = s.w * t, dw = s.W * t;
        break;
    case 1:
        // On a target 1000 pixels wide, t = 0.25 gives x = 750 and a width of 250.
        su = s.w - s.w * t, sw = s.w * t, x = s.W - s.W * t, dw = s.W * t;
        break;
    case 2:
        sv = s.h - s.h * t, sh = s.h * t, y = s.H - s.H * t, dh = s.H * t;
        break;
    default:
        sh = s.h * t, dh = s.H * t;
        break;
    }
    // The image is drawn at whatever alpha is current; only the rectangle sets its own.
    if (b) return Quad(b, su, sv, sw, sh, x, y, dw, dh) ? 1 : 0;
    SetDrawAlpha(255);
    SetFill(0, 0, 0);
    return Rect(x, y, dw, dh) ? 1 : 0;
}

// Shrinks the whole image to t of the target and centres it: on 1920 pixels, t = 0.5 gives a width
// of 960 starting at 480.
int Zoom(const BitmapHeader* b, float t) {
    const Screen s = ScreenOf(b);
    const float x = (s.W - s.W * t) / 2.0f, y = (s.H - s.H * t) / 2.0f, dw = s.W * t, dh = s.H * t;
    if (b) return Quad(b, 0, 0, s.w, s.h, x, y, dw, dh) ? 1 : 0;
    SetDrawAlpha(255);
    SetFill(0, 0, 0);
    return Rect(x, y, dw, dh) ? 1 : 0;
}

// The two halves slide in from the sides and meet in the middle. With image and target both 1000
// wide and t = 0.5, texels 250 to 500 land at 0 to 250 and texels 500 to 750 at 750 to 1000.
int Split(const BitmapHeader* b, float t, bool rectanglesWithoutImage) {
    const Screen s = ScreenOf(b);
    const float half = s.W * t / 2.0f;
    if (b) {
        if (!Quad(b, s.w * (1.0f - t) / 2.0f, 0, s.w * t / 2.0f, s.h, 0, 0, half, s.H)) return 0;
        return Quad(b, s.w / 2.0f, 0, s.w * t / 2.0f, s.h, s.W - half, 0, half, s.H) ? 1 : 0;
    }
    if (!rectanglesWithoutImage) return 0;
    SetDrawAlpha(255);
    SetFill(0, 0, 0);
    if (!Rect(0, 0, half, s.H)) return 0;
    return Rect(s.W - half, 0, half, s.H) ? 1 : 0;
}

// Each slat squeezes a full eighth of the image into t of its own width or height: on 1600 pixels
// at t = 0.5 the vertical slats start 200 apart and are 100 wide.
int Blinds(const BitmapHeader* b, float t, bool vertical) {
    if (!b) return 0;
    const Screen s = ScreenOf(b);
    for (int i = 0; i <= 8; ++i) {
        const float k = static_cast<float>(i);
        const bool ok =
            vertical ? Quad(b, k * s.w / 8.0f, 0, s.w / 8.0f, s.h, k * s.W / 8.0f, 0, s.W * t / 8.0f, s.H)
                     : Quad(b, 0, k * s.h / 8.0f, s.w, s.h / 8.0f, 0, k * s.H / 8.0f, s.W, s.H * t / 8.0f);
        if (!ok) return 0;
    }
    return 1;
}

int Columns(const BitmapHeader* b, float t) {
    if (!b) return 0;
    const Screen s = ScreenOf(b);
    int n = 0;
    // Counts down so that the first match is the largest number of whole twentieths reached: t =
    // 0.27 gives 5.
    for (int c = 20; c >= 1; --c)
        if (t >= static_cast<float>(c) / 20.0f) {
            n = c;
            break;
        }
    // Before t = 0.05 there is nothing to draw, which still counts as success.
    if (n == 0) return 1;
    const float cw = s.w / 20.0f, cW = s.W / 20.0f;
    if (n > 1 && !Quad(b, 0, 0, static_cast<float>(n) * cw, s.h, 0, 0, static_cast<float>(n) * cW, s.H))
        return 0;
    // The fill of the first partial column; each further one is 0.05 narrower. t = 0.27 gives
    // 0.54, then 0.49 and so on to 0.04 at k = 10, and k = 11 turns negative and ends the loop.
    const float f = t < 0.5f ? 2.0f * t : 1.0f;
    for (int k = 0; k <= 20; ++k) {
        const float part = f - 0.05f * static_cast<float>(k);
        if (part < 0.0f) break;
        const float column = static_cast<float>(n + k);
        if (!Quad(b, column * cw, 0, part * cw, s.h, column * cW, 0, part * cW, s.H)) return 0;
    }
    return 1;
}

template <int N> int Melt(MeltState<N>& m, const BitmapHeader* b, float t) {
    if (!b) return 0;
    // Each call at exactly 0 or 1 clears the offsets and draws new speeds, so a caller that holds
    // t there keeps restarting the melt.
    if (t == 0.0f || t == 1.0f) {
        for (int i = 0; i < N; ++i) {
            m.offset[i] = 0.0f;
            m.speed[i] = static_cast<float>(RandomNext()) * 0.05f / 32767.0f;
        }
        m.direction = t == 0.0f ? 1.0f : -1.0f;
    }
    const Screen s = ScreenOf(b);
    const float n = static_cast<float>(N);
    for (int i = 0; i < N; ++i) {
        // With t = 0.4 and an offset of 0.1 the column shows half the height in direction 1 and
        // 0.3 of it in direction -1.
        float sh = s.h * t + m.offset[i] * s.h * m.direction;
        float dh = s.H * t + m.offset[i] * s.H * m.direction;
        // Both heights are capped together, so a full column still maps the whole image height to
        // the whole target.
        if (sh > s.h || dh > s.H) {
            sh = s.h;
            dh = s.H;
        }
        const float k = static_cast<float>(i);
        if (!Quad(b, k * s.w / n, 0, s.w / n, sh, k * s.W / n, 0, s.W / n, dh)) return 0;
        // Advanced after the draw, so the first call of a melt shows the columns level at t.
        m.offset[i] += m.speed[i];
    }
    return 1;
}

} // namespace

// 0x00020134 becomes 0x00020034, while 0x1234 is returned as it is. The comparison is unsigned, so
// a negative id counts as packaged.
int32_t ScreenTransition_ResourceId(int32_t rsid) {
    const uint32_t id = static_cast<uint32_t>(rsid);
    if (id >= 0x10000u) return static_cast<int32_t>((id & 0xFFFF0000u) + (id & 0xFFu));
    return rsid;
}

int ScreenTransition_FadeWhite(const BitmapHeader* bitmap, float t) {
    return Fade(bitmap, t, 250);
}
int ScreenTransition_FadeWhiteRsid(int32_t rsid, float t) {
    return Fade(LoadImage(rsid), t, 250);
}
int ScreenTransition_FadeBlack(const BitmapHeader* bitmap, float t) {
    return Fade(bitmap, t, 0);
}
int ScreenTransition_FadeBlackRsid(int32_t rsid, float t) {
    return Fade(LoadImage(rsid), t, 0);
}

// SoftWipeIn divides by the bitmap's size, so null has to go to the hard wipe.
int ScreenTransition_WipeFromLeft(const BitmapHeader* bitmap, float t) {
    return bitmap ? SoftWipeIn(bitmap, t, false) : HardWipe(nullptr, t, 0);
}
// The resource form has a hard edge even when it has an image.
int ScreenTransition_WipeFromLeftRsid(int32_t rsid, float t) {
    return HardWipe(LoadImage(rsid), t, 0);
}
// SoftWipeOut serves right and bottom, where the soft edge lies before the solid part along the
// axis.
int ScreenTransition_WipeFromRight(const BitmapHeader* bitmap, float t) {
    return bitmap ? SoftWipeOut(bitmap, t, false) : HardWipe(nullptr, t, 1);
}
int ScreenTransition_WipeFromRightRsid(int32_t rsid, float t) {
    return HardWipe(LoadImage(rsid), t, 1);
}
int ScreenTransition_WipeFromBottom(const BitmapHeader* bitmap, float t) {
    return bitmap ? SoftWipeOut(bitmap, t, true) : HardWipe(nullptr, t, 2);
}
int ScreenTransition_WipeFromBottomRsid(int32_t rsid, float t) {
    return HardWipe(LoadImage(rsid), t, 2);
}
int ScreenTransition_WipeFromTop(const BitmapHeader* bitmap, float t) {
    return bitmap ? SoftWipeIn(bitmap, t, true) : HardWipe(nullptr, t, 3);
}
int ScreenTransition_WipeFromTopRsid(int32_t rsid, float t) {
    return HardWipe(LoadImage(rsid), t, 3);
}

int ScreenTransition_Zoom(const BitmapHeader* bitmap, float t) {
    return Zoom(bitmap, t);
}
int ScreenTransition_ZoomRsid(int32_t rsid, float t) {
    return Zoom(LoadImage(rsid), t);
}
// Without a bitmap this form draws nothing and answers 0, whereas the resource form draws two
// black rectangles.
int ScreenTransition_Split(const BitmapHeader* bitmap, float t) {
    return Split(bitmap, t, false);
}
int ScreenTransition_SplitRsid(int32_t rsid, float t) {
    return Split(LoadImage(rsid), t, true);
}
int ScreenTransition_BlindsVertical(const BitmapHeader* bitmap, float t) {
    return Blinds(bitmap, t, true);
}
int ScreenTransition_BlindsVerticalRsid(int32_t rsid, float t) {
    return Blinds(LoadImage(rsid), t, true);
}
int ScreenTransition_BlindsHorizontal(const BitmapHeader* bitmap, float t) {
    return Blinds(bitmap, t, false);
}
int ScreenTransition_BlindsHorizontalRsid(int32_t rsid, float t) {
    return Blinds(LoadImage(rsid), t, false);
}
int ScreenTransition_Columns(const BitmapHeader* bitmap, float t) {
    return Columns(bitmap, t);
}
int ScreenTransition_ColumnsRsid(int32_t rsid, float t) {
    return Columns(LoadImage(rsid), t);
}
int ScreenTransition_Melt(const BitmapHeader* bitmap, float t) {
    return Melt(gBitmapMelt, bitmap, t);
}
int ScreenTransition_MeltRsid(int32_t rsid, float t) {
    return Melt(gResourceMelt, LoadImage(rsid), t);
}
