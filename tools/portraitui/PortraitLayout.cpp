#include "PortraitLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

namespace portrait_layout {

constexpr float kLandW = 1920.0f, kLandH = 1080.0f;
constexpr float kPortW = 1080.0f, kPortH = 1920.0f;
constexpr float kMargin = 20.0f; // kept free at each side of the portrait layout
constexpr float kGap = 40.0f;    // between two stacked groups

// The keys the UI reader scales, by kind.
enum Kind { kOther, kXPos, kYPos, kWidth, kHeight };

Kind KindOf(const std::string& key) {
    static const char* const xs[] = {"mX",    "mStart", "mEnd",      "mLowRightArrowX", "mLowLeftArrowX",
                                     "mMinX", "mMaxX",  "mOpenPosX", "mClosePosX"};
    static const char* const ys[] = {"mY",    "mScreenPos", "mLowRightArrowY", "mLowLeftArrowY",
                                     "mMinY", "mMaxY",      "mOpenPosY",       "mClosePosY"};
    // Offsets and steps move with nothing: they only take the scale.
    static const char* const ws[] = {"mWidth",
                                     "mTextWidth",
                                     "mPanWidth",
                                     "mMinWidth",
                                     "mMaxWidth",
                                     "mDeltaWidth",
                                     "mTextX",
                                     "mLabelInset",
                                     "mTextHltOffsetX",
                                     "mDeltaX",
                                     "mControllerGraphicOffsetX"};
    static const char* const hs[] = {
        "mHeight",      "mTextHeight", "mPanHeight",      "mMinHeight", "mMaxHeight",
        "mDeltaHeight", "mTextY",      "mTextHltOffsetY", "mDeltaY",    "mControllerGraphicOffsetY"};
    for (const char* k : xs)
        if (key == k) return kXPos;
    for (const char* k : ys)
        if (key == k) return kYPos;
    for (const char* k : ws)
        if (key == k) return kWidth;
    for (const char* k : hs)
        if (key == k) return kHeight;
    return kOther;
}

// One line of the file: a value element (key, attributes, value), the start of an element whose
// children follow, or anything else (kept as written).
struct Node;
struct Line {
    std::string text; // as written (verbatim lines, and the open and close tags)
    std::string indent, key, attributes, value;
    bool isValue = false;
    std::unique_ptr<Node> child; // an element with children
};

struct Node {
    std::string tag;
    std::string closeText;
    std::vector<Line> lines;

    Line* Value(const char* key) {
        for (Line& l : lines)
            if (l.isValue && l.key == key) return &l;
        return nullptr;
    }
    bool Number(const char* key, float* out) {
        Line* l = Value(key);
        if (!l || l->attributes.find_first_not_of(" \t") != std::string::npos) return false;
        char* end = nullptr;
        const float v = std::strtof(l->value.c_str(), &end);
        if (end == l->value.c_str()) return false;
        *out = v;
        return true;
    }
};

bool Parse(const std::string& text, Node* root, std::string* error) {
    static const std::regex value(R"(^(\s*)<(\w+)([^>]*)>(.*)</(\w+)>\s*$)");
    static const std::regex open(R"(^\s*<(\w+)[^>/]*>\s*$)");
    static const std::regex close(R"(^\s*</(\w+)>\s*$)");
    std::vector<Node*> stack = {root};
    std::istringstream in(text);
    std::string line;
    bool inComment = false;
    bool started = false;
    while (std::getline(in, line)) {
        Line l;
        l.text = line;
        std::smatch m;
        if (inComment) {
            inComment = line.find("-->") == std::string::npos;
        } else if (line.find("<!--") != std::string::npos) {
            inComment = line.find("-->", line.find("<!--")) == std::string::npos;
        } else if (std::regex_match(line, m, value)) {
            if (m[2] != m[5]) {
                *error = "the element " + m[2].str() + " closes as " + m[5].str();
                return false;
            }
            l.isValue = true;
            l.indent = m[1];
            l.key = m[2];
            l.attributes = m[3];
            l.value = m[4];
        } else if (std::regex_match(line, m, open)) {
            if (!started) {
                // The screen's own element: the root.
                started = true;
                root->tag = m[1];
                root->lines.push_back(std::move(l));
                continue;
            }
            l.child = std::make_unique<Node>();
            l.child->tag = m[1];
            Node* child = l.child.get();
            stack.back()->lines.push_back(std::move(l));
            stack.push_back(child);
            continue;
        } else if (std::regex_match(line, m, close)) {
            Node* top = stack.back();
            if (m[1] != top->tag) {
                *error = "the element " + top->tag + " closes as " + m[1].str();
                return false;
            }
            top->closeText = line;
            if (stack.size() == 1) {
                started = false; // the root closed: what follows is kept as written
                root->lines.push_back(Line{line, {}, {}, {}, {}, false, nullptr});
                root->closeText.clear();
            } else {
                stack.pop_back();
            }
            continue;
        }
        stack.back()->lines.push_back(std::move(l));
    }
    if (stack.size() != 1 || root->tag.empty() || started) {
        *error = "the element " + stack.back()->tag + " is left open";
        return false;
    }
    return true;
}

void Write(const Node& n, std::string* out) {
    for (const Line& l : n.lines) {
        if (l.child) {
            *out += l.text + "\n";
            Write(*l.child, out);
            *out += l.child->closeText + "\n";
        } else if (l.isValue) {
            *out += l.indent + "<" + l.key + l.attributes + ">" + l.value + "</" + l.key + ">\n";
        } else {
            *out += l.text + "\n";
        }
    }
}

std::string Fmt(float v) {
    char b[32];
    const float r = std::round(v);
    if (std::fabs(v - r) < 0.005f)
        std::snprintf(b, sizeof b, "%d", int(r));
    else
        std::snprintf(b, sizeof b, "%.2f", double(v));
    return b;
}

// Where a control shows in the landscape layout: a centred text label stands centred on its x.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float W() const { return x1 - x0; }
    float H() const { return y1 - y0; }
};

bool RectOf(Node& n, Rect* r) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!n.Number("mX", &x) || !n.Number("mWidth", &w)) return false;
    n.Number("mY", &y);
    n.Number("mHeight", &h);
    if (w <= 0.0f && h <= 0.0f) return false;
    Line* align = n.Value("mAlignX");
    const bool centred = n.tag == "GUITextLabel" && align && align->value.rfind("CENTER", 0) == 0;
    *r = {centred ? x - w / 2 : x, y, centred ? x + w / 2 : x + w, y + h};
    return true;
}

bool FillsTheLayout(const Rect& r) {
    return r.W() >= kLandW - 20.0f && r.H() >= kLandH - 80.0f;
}

// x' = x f + dx, y' = y f + dy for the element and all it holds. A control held at (0, 0) is a
// component's template, which the component places at run time: it only takes the scale.
void Place(Node& n, float f, float dx, float dy, bool nested = false) {
    float x = -1.0f, y = -1.0f;
    if (nested && n.Number("mX", &x) && n.Number("mY", &y) && x == 0.0f && y == 0.0f) dx = dy = 0.0f;
    for (Line& l : n.lines) {
        if (l.child) {
            Place(*l.child, f, dx, dy, true);
            continue;
        }
        if (!l.isValue) continue;
        const Kind k = KindOf(l.key);
        if (k == kOther || l.attributes.find("noScale") != std::string::npos ||
            l.attributes.find("setToScreen") != std::string::npos)
            continue;
        char* end = nullptr;
        const float v = std::strtof(l.value.c_str(), &end);
        if (end == l.value.c_str()) continue;
        const float moved = k == kXPos ? v * f + dx : k == kYPos ? v * f + dy : v * f;
        l.value = Fmt(moved);
    }
}

void SetRect(Node& n, const Rect& r) {
    const std::pair<const char*, float> values[] = {
        {"mX", r.x0}, {"mY", r.y0}, {"mWidth", r.W()}, {"mHeight", r.H()}};
    for (const auto& [key, v] : values)
        if (Line* l = n.Value(key)) l->value = Fmt(v);
}

struct Block {
    Node* node;
    Rect r;
};

// A control kept off the screen (a hidden key's button): it is not drawn.
bool OffTheScreen(const Rect& r) {
    return r.x1 <= 0.0f || r.y1 <= 0.0f || r.x0 >= kLandW || r.y0 >= kLandH;
}

// Grows r by what the element's own controls cover where they stand outside it (a panel that
// does not clip its controls, a list whose last button stands apart); a component's template at
// (0, 0), a control without a size and one kept off the screen take no room.
void CoverControls(Node& n, Rect* r) {
    for (Line& l : n.lines) {
        if (!l.child) continue;
        Node& c = *l.child;
        float x = -1.0f, y = -1.0f;
        if (c.Number("mX", &x) && c.Number("mY", &y) && x == 0.0f && y == 0.0f) continue;
        Rect cr;
        if (RectOf(c, &cr)) {
            if (OffTheScreen(cr)) continue;
            r->x0 = std::min(r->x0, cr.x0), r->y0 = std::min(r->y0, cr.y0);
            r->x1 = std::max(r->x1, cr.x1), r->y1 = std::max(r->y1, cr.y1);
        }
        CoverControls(c, r);
    }
}

// A container taken control by control: its own rectangle becomes what its controls cover.
struct Container {
    Node* node;
    std::vector<Node*> controls;
};

// The controls that move as one each: the root's children, with the full-layout ones, wide
// button lists and components without a place of their own opened up.
void Collect(Node& parent, std::vector<Block>* blocks, std::vector<Node*>* fillers,
             std::vector<Container>* containers) {
    for (Line& l : parent.lines) {
        if (!l.child) continue;
        Node& n = *l.child;
        Rect r;
        if (!RectOf(n, &r)) {
            // A component without a place of its own: its controls move each on their own.
            Collect(n, blocks, fillers, containers);
            continue;
        }
        // A control kept off the screen stays off it.
        if (OffTheScreen(r)) continue;
        if (!FillsTheLayout(r)) CoverControls(n, &r);
        if (FillsTheLayout(r)) {
            fillers->push_back(&n);
            Collect(n, blocks, fillers, containers);
            continue;
        }
        if (n.tag == "GUIControllerInterface" && r.W() > kPortW - 2 * kMargin) {
            const size_t first = blocks->size();
            Collect(n, blocks, fillers, containers);
            if (blocks->size() - first >= 2) {
                Container c{&n, {}};
                for (size_t i = first; i < blocks->size(); ++i) c.controls.push_back((*blocks)[i].node);
                containers->push_back(c);
                continue;
            }
            blocks->resize(first);
        }
        blocks->push_back({&n, r});
    }
}

Rect Cover(const std::vector<Block>& blocks) {
    Rect c{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Block& b : blocks) {
        c.x0 = std::min(c.x0, b.r.x0), c.y0 = std::min(c.y0, b.r.y0);
        c.x1 = std::max(c.x1, b.r.x1), c.y1 = std::max(c.y1, b.r.y1);
    }
    return c;
}

// The band at the top of a landscape layout that holds the screen's title and logo.
constexpr float kTitleBand = 220.0f;

// Into groups: when the whole is too wide for the portrait layout, the titles over everything,
// then the controls left and right of the clearest upright line.
std::vector<std::vector<Block>> Groups(const std::vector<Block>& blocks) {
    const Rect all = Cover(blocks);
    if (all.W() <= kPortW - 2 * kMargin) return {blocks};
    std::vector<Block> header, body;
    for (const Block& b : blocks) (b.r.y1 <= kTitleBand ? header : body).push_back(b);
    std::vector<std::vector<Block>> groups;
    if (!header.empty()) groups.push_back(header);
    if (body.empty()) return groups;
    const Rect rest = Cover(body);
    if (rest.W() <= kPortW - 2 * kMargin) {
        groups.push_back(body);
        return groups;
    }
    const float middle = (rest.x0 + rest.x1) / 2;
    float best = middle;
    int bestCrossing = 1 << 30;
    float bestDistance = 1e9f;
    for (const Block& b : body)
        for (float s : {b.r.x0, b.r.x1}) {
            int crossing = 0;
            bool left = false, right = false;
            for (const Block& o : body) {
                if (o.r.x0 < s && s < o.r.x1)
                    ++crossing;
                else if (o.r.x1 <= s)
                    left = true;
                else
                    right = true;
            }
            const float distance = std::fabs(s - middle);
            if (!left || !right) continue;
            if (crossing < bestCrossing || (crossing == bestCrossing && distance < bestDistance))
                best = s, bestCrossing = crossing, bestDistance = distance;
        }
    std::vector<Block> left, right;
    for (const Block& b : body) ((b.r.x0 + b.r.x1) / 2 < best ? left : right).push_back(b);
    for (auto* g : {&left, &right})
        if (!g->empty()) groups.push_back(*g);
    return groups;
}

void LayOutMenu(Node& root) {
    std::vector<Block> blocks;
    std::vector<Node*> fillers;
    std::vector<Container> containers;
    Collect(root, &blocks, &fillers, &containers);
    if (!blocks.empty()) {
        const auto groups = Groups(blocks);
        std::vector<float> scales;
        float total = 0.0f;
        for (const auto& g : groups) {
            const Rect c = Cover(g);
            const float f = std::min(1.0f, (kPortW - 2 * kMargin) / std::max(c.W(), 1.0f));
            scales.push_back(f);
            total += c.H() * f;
        }
        total += kGap * float(groups.size() - 1);
        const float fit = std::min(1.0f, (kPortH - 2 * kMargin) / std::max(total, 1.0f));
        float top = (kPortH - total * fit) / 2;
        for (size_t i = 0; i < groups.size(); ++i) {
            const Rect c = Cover(groups[i]);
            const float f = scales[i] * fit;
            const float dx = kPortW / 2 - f * (c.x0 + c.x1) / 2, dy = top - f * c.y0;
            for (const Block& b : groups[i]) Place(*b.node, f, dx, dy);
            top += c.H() * f + kGap * fit;
        }
    }
    // A container taken apart covers what its controls cover now.
    for (const Container& c : containers) {
        std::vector<Block> placed;
        for (Node* n : c.controls) {
            Rect r;
            if (RectOf(*n, &r)) placed.push_back({n, r});
        }
        if (!placed.empty()) SetRect(*c.node, Cover(placed));
    }
    for (Node* n : fillers) SetRect(*n, {0, 0, kPortW, kPortH});
}

// A heads-up display: every control keeps its distance from the nearer side and from the nearer
// of top and bottom.
void LayOutHud(Node& n) {
    for (Line& l : n.lines) {
        if (!l.child) continue;
        Node& c = *l.child;
        Rect r;
        if (RectOf(c, &r)) {
            const float dx = (r.x0 + r.x1) / 2 < kLandW / 2 ? 0.0f : kPortW - kLandW;
            const float dy = (r.y0 + r.y1) / 2 < kLandH / 2 ? 0.0f : kPortH - kLandH;
            Place(c, 1.0f, dx, dy);
        } else {
            LayOutHud(c);
        }
    }
}

} // namespace portrait_layout

bool PortraitLayout(const std::string& landscape, std::string* portrait, std::string* error) {
    using namespace portrait_layout;
    Node root;
    std::string why;
    if (!Parse(landscape, &root, &why)) {
        if (error) *error = why;
        return false;
    }
    if (root.tag == "GUIHeadsUpDisplay") {
        LayOutHud(root);
    } else {
        LayOutMenu(root);
        float w = 0, h = 0;
        if (root.Number("mWidth", &w) && root.Number("mHeight", &h) && FillsTheLayout({0, 0, w, h}))
            SetRect(root, {0, 0, kPortW, kPortH});
    }
    portrait->clear();
    Write(root, portrait);
    return true;
}
