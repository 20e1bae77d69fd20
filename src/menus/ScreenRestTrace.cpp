#include "menus/ScreenRestTrace.h"

#include "gui/GUIContainer.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "platform/DrawRecord.h"
#include "platform/FrameTiming.h"
#include "platform/InputMoments.h"
#include "platform/KeyboardMouse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace screen_rest_trace {

bool Said() {
    static const bool said = [] {
        const char* value = std::getenv("PINBALL_SCREEN_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return said;
}
bool gFollowed = false;
bool Enabled() {
    return gFollowed || Said();
}

// FNV-1a over the values that make up a frame's drawing.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void Add(const void* bytes, size_t n) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    void Add(int64_t v) { Add(&v, sizeof v); }
    void Add(float v) { Add(int64_t(std::lround(double(v) * 4.0))); } // quarter pixels
    void Add(const char* text) {
        if (text) Add(text, std::strlen(text) + 1);
    }
};

// A quad the frame drew: its place, its part of its texture, its colour and, for a glyph, its
// text's words and style.
void AddQuad(Digest& d, const DrawRecord& record, const DrawnQuad& q) {
    d.Add(q.vx0), d.Add(q.vy0), d.Add(q.vx1), d.Add(q.vy1);
    for (float uv : {q.u0, q.v0, q.u1, q.v1}) d.Add(int64_t(std::lround(double(uv) * 4096.0)));
    for (float c : q.colour) d.Add(int64_t(std::lround(double(c) * 255.0)));
    if (q.text >= 0 && size_t(q.text) < record.texts.size()) {
        d.Add(record.texts[size_t(q.text)].text.c_str());
        d.Add(int64_t(record.texts[size_t(q.text)].style));
    }
}

// A control and its children. A control that pans moves in every frame it is drawn: its place is
// left out where `panning` is given, and the largest move a panning step at `nowUs` would make
// is kept there instead.
struct Panning {
    int64_t nowUs = 0;
    float move = 0.0f;
};

void AddControl(Digest& d, GUIControlBase* control, int depth, Panning* panning = nullptr) {
    if (!control || depth > 32) return;
    d.Add(int64_t(control->mType));
    d.Add(int64_t(control->mVisible));
    if (!control->mVisible) return;
    d.Add(int64_t(control->mActive));
    d.Add(int64_t(control->mHighlighted));
    if (panning && control->mPanning)
        panning->move = std::max(panning->move, control->PanMoveAt(panning->nowUs));
    else
        d.Add(control->mLeft), d.Add(control->mTop), d.Add(control->mRight), d.Add(control->mBottom);
    d.Add(int64_t(control->GetRSID()));
    d.Add(control->GetText());
    if (auto* container = dynamic_cast<GUIContainer*>(control))
        for (GUIControlBase* child : container->mChildren) AddControl(d, child, depth + 1, panning);
}

// The screens' controls as they stand, their panning left out (see AddControl).
uint64_t ControlsDigest(Panning* panning) {
    GUIManager* gui = GUIManager::Instance();
    Digest d;
    for (int i = 0; i < gui->mUICount && i < GUIManager::kMaxUIs; ++i) AddControl(d, gui->mUIStack[i], 0, panning);
    return d.value;
}

// The record this trace reads the frames' texts from: the one a tool attached, else its own.
DrawRecord gOwnRecord;

struct State {
    size_t guiBegins = 0;  // where the screens' drawing begins in the frame's record
    uint64_t last = 0;     // the digest of the last frame drawn
    int lastMenu = -1;
    bool said = false;     // its rest is said
    int64_t lastTaken = -1; // the input the last frame drew
    int32_t pointer[2] = {0, 0}; // where the pointer stood at the last update (the frame draws it)
    int32_t lastPointer[2] = {-1, -1}; // where it stood for the last frame
    int toSay = -1;        // the menu to say once the frame has gone out
    bool changed = false;  // the screen left the rest said last: to say too
    int restingMenu = -1;  // the menu the last frame drawn showed at rest, or -1
    // For the frames that need not be drawn: the controls when the last frame was drawn and when
    // it was drawn; what the frame numbered drawnFrame drew over the background, and whether the
    // frame before it drew the same.
    uint64_t controls = 0;
    int64_t drawnFrame = -1;
    int64_t drawnUs = 0;
    uint64_t over = 0;
    bool overSteady = false;
};
State gState;

// What the last frame drew over the background, from where the screens began to its end (the
// record keeps it until the next frame begins), against the frame before it: read once for every
// frame drawn, after it went out.
void ReadFrameOver(const DrawRecord& record) {
    State& s = gState;
    if (s.drawnFrame == gDrawnFrames) return;
    Digest d;
    for (size_t i = std::min(s.guiBegins, record.quads.size()); i < record.quads.size(); ++i) {
        d.Add(int64_t(record.quads[i].texture));
        AddQuad(d, record, record.quads[i]);
    }
    s.overSteady = s.drawnFrame >= 0 && s.drawnFrame == gDrawnFrames - 1 && d.value == s.over;
    s.over = d.value;
    s.drawnFrame = gDrawnFrames;
}

} // namespace screen_rest_trace

void ScreenRestTrace_GuiDrawn() {
    using namespace screen_rest_trace;
    if (!Enabled()) return;
    DrawRecord* record = DrawRecord_Attached();
    if (!record) {
        DrawRecord_Attach(&gOwnRecord); // from the next frame on
        return;
    }
    CMenuManager* menus = CMenuManager::Instance();
    GUIManager* gui = GUIManager::Instance();
    Digest d;
    // What the screens drew (not the table, its particles or the menus' moving background before
    // them, nor the frame counter and the version text after them): each picture and glyph with
    // its place, its part of its texture and its colour, each text by its words. Which texture a
    // picture shows is told by the controls' pictures below: a machine's display shows the
    // machine's own frames through textures it takes turns with.
    State& s = gState;
    const size_t from = std::min(s.guiBegins, record->quads.size());
    for (size_t i = from; i < record->quads.size(); ++i) AddQuad(d, *record, record->quads[i]);
    for (int i = 0; i < gui->mUICount && i < GUIManager::kMaxUIs; ++i) AddControl(d, gui->mUIStack[i], 0);
    const int menu = menus->mCurrentState;
    const bool settled = menus->mCurrentUI && menus->mNextState == menu && !menus->mTransitionActive &&
                         !menus->mPlayTableSoundPhase && record->quads.size() > from;
    // The input taken before this frame is drawn in it (see InputMoments), the wheel's turns and
    // the pointer's place at the last update too: a frame that draws more of it than the one
    // before is no rest, changed or not, so that a rest said after an input shows its effect (the
    // screens may take it a step later).
    const int64_t taken = InputMoments_Taken() + Pointer_WheelsTaken();
    const bool sameInput =
        taken == s.lastTaken && s.pointer[0] == s.lastPointer[0] && s.pointer[1] == s.lastPointer[1];
    const bool rest = settled && menu == s.lastMenu && d.value == s.last && sameInput;
    s.restingMenu = rest ? menu : -1;
    if (!rest && s.said) s.changed = true; // the rest said is over
    if (!rest) s.said = false;
    s.last = d.value;
    s.lastMenu = menu;
    s.lastTaken = taken;
    s.lastPointer[0] = s.pointer[0], s.lastPointer[1] = s.pointer[1];
    Panning panning;
    s.controls = ControlsDigest(&panning);
    s.drawnUs = FrameTiming_NowUs();
    if (rest && !s.said) {
        s.toSay = menu;
        s.said = true;
    }
}

void ScreenRestTrace_GuiBegins() {
    using namespace screen_rest_trace;
    if (!Enabled()) return;
    DrawRecord* record = DrawRecord_Attached();
    gState.guiBegins = record ? record->quads.size() : 0;
}

void ScreenRestTrace_FrameShown() {
    using namespace screen_rest_trace;
    State& s = gState;
    if (Enabled())
        if (const DrawRecord* record = DrawRecord_Attached()) ReadFrameOver(*record);
    // The screens' update of this step follows the pointer to here (its input is polled first).
    s.pointer[0] = gPointerPos[0], s.pointer[1] = gPointerPos[1];
    if (!Said()) s.toSay = -1, s.changed = false;
    if (s.toSay < 0 && !s.changed) return;
    if (s.changed) std::printf("Screen changed\n");
    if (s.toSay >= 0) std::printf("Screen drawn: %d\n", s.toSay);
    std::fflush(stdout);
    s.toSay = -1;
    s.changed = false;
}

void ScreenRestTrace_Follow() {
    screen_rest_trace::gFollowed = true;
}

int ScreenRestTrace_MenuAtRest() {
    return screen_rest_trace::gState.restingMenu;
}

bool ScreenRestTrace_FrameWouldRepeat(int64_t nowUs, float panMove, float panTolerance, int64_t longestQuietUs) {
    using namespace screen_rest_trace;
    ScreenRestTrace_Follow();
    State& s = gState;
    const DrawRecord* record = DrawRecord_Attached();
    CMenuManager* menus = CMenuManager::Instance();
    if (!record) return false;
    ReadFrameOver(*record);
    if (s.restingMenu < 0 || s.restingMenu != menus->mCurrentState) return false;
    if (!s.overSteady || nowUs - s.drawnUs >= longestQuietUs) return false;
    const int64_t taken = InputMoments_Taken() + Pointer_WheelsTaken();
    if (taken != s.lastTaken || gPointerPos[0] != s.lastPointer[0] || gPointerPos[1] != s.lastPointer[1])
        return false;
    Panning panning;
    panning.nowUs = nowUs;
    panning.move = panMove;
    return ControlsDigest(&panning) == s.controls && panning.move < panTolerance;
}
