#include "gui/GUIControllerInterface.h"

#include "gui/GUIButtonBase.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHighlightButton.h"
#include "gui/GUISlider.h"
#include "gui/GUITextLabel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int16_t kDefaultIncButton = 0x4000; // down
constexpr int16_t kDefaultDecButton = 0x2000; // up
constexpr uint32_t kVerticalBits = BUTTON_UP | BUTTON_DOWN;
constexpr uint32_t kHorizontalBits = BUTTON_LEFT | BUTTON_RIGHT;

GUIButtonBase* AsButton(GUIControlBase* control) {
    return control && control->mType == kGUIButton ? static_cast<GUIButtonBase*>(control) : nullptr;
}

// A child's centre along the steps (down a column when they are vertical) and across them.
float CentreAlong(const GUIControlBase* c, bool vertical) {
    return (vertical ? c->mTop + c->mBottom : c->mLeft + c->mRight) * 0.5f;
}
float CentreAcross(const GUIControlBase* c, bool vertical) {
    return (vertical ? c->mLeft + c->mRight : c->mTop + c->mBottom) * 0.5f;
}

// Whether two children's extents across the steps overlap (one is drawn over or under the other,
// when the steps are vertical), and along them (they stand level, in line across the steps).
bool OverlapAcross(const GUIControlBase* a, const GUIControlBase* b, bool vertical) {
    return vertical ? a->mLeft < b->mRight && b->mLeft < a->mRight : a->mTop < b->mBottom && b->mTop < a->mBottom;
}
bool OverlapAlong(const GUIControlBase* a, const GUIControlBase* b, bool vertical) {
    return OverlapAcross(a, b, !vertical);
}

} // namespace

GUIControllerInterface::GUIControllerInterface(int)
    : GUIUserInterface(nullptr), mTextHltOffsetX(0.0f), mTextHltOffsetY(0.0f), mTextHltOnTop(0),
      mTextHighlightGraphic(nullptr), mControllerGraphic(nullptr), mControllerGraphicHltRSID(0),
      mIncButton(kDefaultIncButton), mDecButton(kDefaultDecButton), mWrapControls(1) {
    mType = kGUIControllerInterface;
}

GUIControllerInterface::GUIControllerInterface(float x, float y, float width, float height,
                                               const ControlList& buttons, RSID controllerGraphicRSID,
                                               GUIControlBase* parent)
    : GUIUserInterface(parent), mTextHltOffsetX(0.0f), mTextHltOffsetY(0.0f), mTextHltOnTop(0),
      mTextHighlightGraphic(nullptr), mControllerGraphic(nullptr), mControllerGraphicHltRSID(0),
      mIncButton(kDefaultIncButton), mDecButton(kDefaultDecButton), mWrapControls(1) {
    mType = kGUIControllerInterface;
    Setup(x, y, width, height, buttons, controllerGraphicRSID);
}

GUIControllerInterface::GUIControllerInterface(const GUIControllerInterface& other)
    : GUIUserInterface(other), mTextHltOffsetX(other.mTextHltOffsetX), mTextHltOffsetY(other.mTextHltOffsetY),
      mTextHltOnTop(other.mTextHltOnTop), mTextHighlightGraphic(nullptr), mControllerGraphic(nullptr),
      mControllerGraphicHltRSID(other.mControllerGraphicHltRSID), mIncButton(other.mIncButton),
      mDecButton(other.mDecButton), mWrapControls(other.mWrapControls) {
    mType = other.mType;
    if (other.mControllerGraphic) {
        mControllerGraphic = new GUIGraphic(*other.mControllerGraphic);
        if (mControllerGraphic) mControllerGraphic->mParent = this;
    }
    if (other.mTextHighlightGraphic) {
        mTextHighlightGraphic = new GUIGraphic(*other.mTextHighlightGraphic);
        if (mTextHighlightGraphic) mTextHighlightGraphic->mParent = this;
    }
}

GUIControllerInterface::~GUIControllerInterface() {
    delete mControllerGraphic;
    mControllerGraphic = nullptr;
    delete mTextHighlightGraphic;
    mTextHighlightGraphic = nullptr;
}

GUIControlBase* GUIControllerInterface::Clone() {
    return new GUIControllerInterface(*this);
}

int GUIControllerInterface::Activate() {
    return 1;
}

int GUIControllerInterface::SetRSID(RSID) {
    return 0;
}

void GUIControllerInterface::SetX(float x) {
    const float d = x - mLeft;
    GUIContainer::SetX(x);
    if (mControllerGraphic) mControllerGraphic->SetX(mControllerGraphic->mLeft + d);
    if (mTextHighlightGraphic) mTextHighlightGraphic->SetX(mTextHighlightGraphic->mLeft + d);
}

void GUIControllerInterface::SetY(float y) {
    const float d = y - mTop;
    GUIContainer::SetY(y);
    if (mControllerGraphic) mControllerGraphic->SetY(mControllerGraphic->mTop + d);
    if (mTextHighlightGraphic) mTextHighlightGraphic->SetY(mTextHighlightGraphic->mTop + d);
}

void GUIControllerInterface::SetHighlighted(int on) {
    if (on) {
        if (!mChildren.empty()) SetSelection(mChildren[0]);
        mActive = 1;
    } else {
        ClearSelection();
        mActive = 0;
    }
}

int GUIControllerInterface::Setup(float x, float y, float width, float height, const ControlList& buttons,
                                  RSID controllerGraphicRSID) {
    mLeft = x;
    mTop = y;
    const bool sized = width != 0.0f || height != 0.0f;
    if (sized) {
        mRight = x + width;
        mBottom = y + height;
    }
    GUIControlBase* first = nullptr;
    for (GUIControlBase* button : buttons) {
        if (!button) continue;
        AddChild(button);
        if (!first) first = button;
        if (!sized) {
            if (button->mRight > mRight) mRight = button->mRight;
            if (button->mBottom > mBottom) mBottom = button->mBottom;
        }
    }
    SetSelection(first);
    delete mControllerGraphic;
    mControllerGraphic = nullptr;
    if (controllerGraphicRSID != 0) {
        CVector2 at{x, y};
        if (GUIButtonBase* b = AsButton(first)) b->GetControllerGraphicPosition(&at);
        mControllerGraphic = new GUIGraphic(controllerGraphicRSID, this, at.x, at.y);
    }
    return 1;
}

bool GUIControllerInterface::TextHighlightPosition(CVector2* out) {
    GUIButtonBase* button = AsButton(mSelected);
    if (!button || !button->mLabel) return false;
    button->GetLabelPosition(out);
    out->x += mTextHltOffsetX;
    out->y += mTextHltOffsetY;
    return true;
}

void GUIControllerInterface::SetTextHighlightGraphic(RSID rsid) {
    CVector2 at{0.0f, 0.0f};
    const bool hasLabel = TextHighlightPosition(&at);
    if (mTextHighlightGraphic) {
        mTextHighlightGraphic->SetRSID(rsid);
        if (hasLabel) mTextHighlightGraphic->SetPosition(at);
    } else {
        mTextHighlightGraphic = new GUIGraphic(rsid, this, at.x, at.y);
    }
}

void GUIControllerInterface::SetSelection(GUIControlBase* control) {
    // A plain button shows the focus by its hover look (KeepFocus): it leaves it with the focus.
    GUIButtonBase* before = AsButton(mSelected);
    GUIUserInterface::SetSelection(control);
    if (before && before != mSelected && before->mHighlightKind != GUIButtonBase::kHighlightKind)
        if (auto* plain = dynamic_cast<GUIButtonGeneric*>(before)) plain->LeaveFocus();
    if (mSelected) mLastSelected = mSelected;
    if (!mSelected || !mTextHighlightGraphic || !mTextHighlightGraphic->mActive) return;
    CVector2 at{};
    if (TextHighlightPosition(&at)) {
        mTextHighlightGraphic->SetVisible(1);
        mTextHighlightGraphic->SetPosition(at);
    } else {
        mTextHighlightGraphic->SetVisible(0);
    }
}

int GUIControllerInterface::IndexOfSelected() const {
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i] == mSelected) return int(i);
    return -1;
}

void GUIControllerInterface::PlaceGraphics() {
    GUIButtonBase* button = AsButton(mSelected);
    if (mControllerGraphic && button) {
        CVector2 at{};
        button->GetControllerGraphicPosition(&at);
        mControllerGraphic->SetPosition(at);
    }
    CVector2 at{};
    if (mTextHighlightGraphic && TextHighlightPosition(&at)) mTextHighlightGraphic->SetPosition(at);
}

int GUIControllerInterface::StepAxis() const {
    const uint32_t steps = uint32_t(uint16_t(mIncButton)) | uint32_t(uint16_t(mDecButton));
    return (steps & kVerticalBits) ? kStepsVertical : (steps & kHorizontalBits) ? kStepsHorizontal : 0;
}

std::vector<bool> GUIControllerInterface::SelectedColumn() const {
    return ColumnOf(IndexOfSelected());
}

std::vector<bool> GUIControllerInterface::ColumnOf(int i, bool spanned) const {
    const size_t n = mChildren.size();
    const int axis = StepAxis();
    // Steps on other buttons than the directions walk all the children.
    std::vector<bool> in(n, axis == 0);
    if (i < 0 || size_t(i) >= n || axis == 0) return in;
    const bool vertical = axis == kStepsVertical;
    auto low = [&](const GUIControlBase* c) { return vertical ? c->mLeft : c->mTop; };
    auto high = [&](const GUIControlBase* c) { return vertical ? c->mRight : c->mBottom; };
    auto within = [&](const GUIControlBase* c, const GUIControlBase* span) {
        const float middle = CentreAcross(c, vertical);
        return low(span) < middle && middle < high(span);
    };
    // Grown from the child through every child whose extent overlaps one already in; spanned, only
    // where one is drawn over or under the other's middle.
    in[size_t(i)] = true;
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t a = 0; a < n; ++a) {
            if (in[a]) continue;
            for (size_t b = 0; b < n && !in[a]; ++b)
                if (in[b] && OverlapAcross(mChildren[a], mChildren[b], vertical) &&
                    (!spanned || within(mChildren[a], mChildren[b]) || within(mChildren[b], mChildren[a])))
                    in[a] = grown = true;
        }
    }
    return in;
}

int GUIControllerInterface::SelectAcross(int side) {
    const int i = IndexOfSelected();
    const int axis = StepAxis();
    if (i < 0 || axis == 0) return 1;
    const bool vertical = axis == kStepsVertical;
    auto across = [&](const GUIControlBase* c) { return CentreAcross(c, vertical); };
    auto along = [&](const GUIControlBase* c) { return CentreAlong(c, vertical); };
    const GUIControlBase* from = mChildren[size_t(i)];
    // Whether the child stands in line with the selected one: their extents along the steps overlap.
    auto inLine = [&](const GUIControlBase* c) { return OverlapAlong(c, from, vertical); };
    // Whether the child is drawn over or under the selected one: their extents across overlap. (A
    // wide button over several, a tab over a cross of four, links them into one column of the
    // steps; it does not make the cross's sides the column of its top.)
    auto overOrUnder = [&](const GUIControlBase* c) { return OverlapAcross(c, from, vertical); };
    GUIControlBase* best = nullptr;
    float bestAcross = 0.0f, bestAlong = 0.0f;
    bool bestInLine = false;
    for (size_t c = 0; c < mChildren.size(); ++c) {
        GUIControlBase* child = mChildren[c];
        // A button in line beside the selected one is the next column's, even where a button that
        // spans both (a Back under them) links them into one.
        if ((overOrUnder(child) && !inLine(child)) || !child->mActive || !AsButton(child)) continue;
        const float offset = across(child) - across(from);
        if (offset * float(side) <= 0.0f) continue;
        const float distance = std::fabs(offset), level = std::fabs(along(child) - along(from));
        const bool line = inLine(child);
        // A button drawn in line with the selected one first (the nearest), as the player reads the
        // row: a wider button of the next column whose middle lies nearer is not the one beside it.
        // Else the nearest column, then the button level with the selected one.
        if (best && bestInLine != line) {
            if (!line) continue;
        } else if (best &&
                   !(distance < bestAcross - 0.5f || (distance < bestAcross + 0.5f && level < bestAlong))) {
            continue;
        }
        best = child;
        bestAcross = distance;
        bestAlong = level;
        bestInLine = line;
    }
    if (best) SetSelection(best);
    PlaceGraphics();
    return 1;
}

int GUIControllerInterface::FindBeyondColumn(int i, int side) const {
    const int axis = StepAxis();
    if (i < 0 || axis == 0) return -1;
    const bool vertical = axis == kStepsVertical;
    auto along = [&](const GUIControlBase* c) { return CentreAlong(c, vertical); };
    auto across = [&](const GUIControlBase* c) { return CentreAcross(c, vertical); };
    const GUIControlBase* from = mChildren[size_t(i)];
    // Whether the child is drawn level with the selected one: their extents along the steps overlap.
    auto level = [&](const GUIControlBase* c) { return OverlapAlong(c, from, vertical); };
    // The nearest active button drawn further that way in a column that does not run beside this
    // one: a row below the columns (a Back), not the next button of a column beside that runs on
    // further, nor of this one's own column where it goes on out of line (under a wide tab).
    int best = -1;
    float bestAlong = 0.0f, bestAcross = 0.0f;
    for (size_t c = 0; c < mChildren.size(); ++c) {
        GUIControlBase* child = mChildren[c];
        if (!child->mActive || !AsButton(child)) continue;
        const float offset = (along(child) - along(from)) * float(side);
        if (offset < 1.0f) continue;
        const std::vector<bool> theirs = ColumnOf(int(c), kSpanned);
        bool beside = false;
        for (size_t o = 0; o < mChildren.size() && !beside; ++o)
            beside = theirs[o] && mChildren[o]->mActive && level(mChildren[o]);
        if (beside) continue;
        const float distance = std::fabs(across(child) - across(from));
        if (best >= 0 && !(offset < bestAlong - 0.5f || (offset < bestAlong + 0.5f && distance < bestAcross)))
            continue;
        best = int(c);
        bestAlong = offset;
        bestAcross = distance;
    }
    return best;
}

int GUIControllerInterface::FindInLine(int i, int side) const {
    const int axis = StepAxis();
    if (i < 0 || axis == 0) return -1;
    const bool vertical = axis == kStepsVertical;
    auto along = [&](const GUIControlBase* c) { return CentreAlong(c, vertical); };
    auto across = [&](const GUIControlBase* c) { return CentreAcross(c, vertical); };
    const GUIControlBase* from = mChildren[size_t(i)];
    auto inLine = [&](const GUIControlBase* c) { return OverlapAcross(c, from, vertical); };
    // The children's order alone is not the column as drawn: a button that spans two columns (a
    // Back under both) links them into one, whose order in the file runs down one and then the other.
    int best = -1;
    float bestAlong = 0.0f, bestAcross = 0.0f;
    for (size_t c = 0; c < mChildren.size(); ++c) {
        GUIControlBase* child = mChildren[c];
        if (child == from || !child->mActive || !AsButton(child) || !inLine(child)) continue;
        const float offset = (along(child) - along(from)) * float(side);
        if (offset < 1.0f) continue;
        const float level = std::fabs(across(child) - across(from));
        if (best >= 0 && !(offset < bestAlong - 0.5f || (offset < bestAlong + 0.5f && level < bestAcross)))
            continue;
        best = int(c);
        bestAlong = offset;
        bestAcross = level;
    }
    return best;
}

int GUIControllerInterface::StepFrom(int i, int side) const {
    const int next = FindInLine(i, side);
    return next >= 0 ? next : FindBeyondColumn(i, side);
}

int GUIControllerInterface::WrapFrom(int i, int side) const {
    // Where the steps the other way end, pressed on and on from here.
    std::vector<bool> passed(mChildren.size(), false);
    for (int at = i;;) {
        passed[size_t(at)] = true;
        const int next = StepFrom(at, -side);
        if (next < 0 || passed[size_t(next)]) return at;
        at = next;
    }
}

void GUIControllerInterface::Step(int side) {
    const int i = IndexOfSelected();
    if (i < 0 || StepAxis() == 0) {
        if (side > 0)
            SelectNext();
        else
            SelectPrevious();
        return;
    }
    // Past the last button drawn that way a wrap goes round to the first, where the steps the
    // other way end, as on every screen; without a wrap the selection stays. (By the children's
    // order a wrap stopped at a Back set apart below the columns, or went on from it into the
    // column it overlaps.)
    int to = StepFrom(i, side);
    if (to < 0 && mWrapControls) to = WrapFrom(i, side);
    if (to >= 0 && to != i) SetSelection(mChildren[size_t(to)]);
    PlaceGraphics();
}

int GUIControllerInterface::SelectNext() {
    const int n = int(mChildren.size());
    const int i = IndexOfSelected();
    const std::vector<bool> column = SelectedColumn();
    if (i >= 0) {
        if (i == n - 1 && !mWrapControls) return 1;
        int c = i + 1;
        if (i == n - 1) c = 0;
        while (c != i) {
            if (c > n - 1) {
                if (!mWrapControls || i == 0) break;
                c = 0;
                if (c == i) break;
            }
            if (mChildren[size_t(c)]->mActive && column[size_t(c)]) {
                SetSelection(mChildren[size_t(c)]);
                break;
            }
            ++c;
        }
    }
    PlaceGraphics();
    return 1;
}

int GUIControllerInterface::SelectPrevious() {
    const int n = int(mChildren.size());
    const int i = IndexOfSelected();
    const std::vector<bool> column = SelectedColumn();
    if (i >= 0) {
        if (i == 0 && !mWrapControls) return 1;
        int c = i - 1;
        if (i == 0) c = n - 1;
        while (c != i) {
            if (c < 0) {
                if (!mWrapControls || i == n - 1) break;
                c = n - 1;
                if (c == i) break;
            }
            if (mChildren[size_t(c)]->mActive && column[size_t(c)]) {
                SetSelection(mChildren[size_t(c)]);
                break;
            }
            --c;
        }
    }
    PlaceGraphics();
    return 1;
}

void GUIControllerInterface::KeepFocus() {
    if (!mVisible || !mActive || mChildren.empty()) return;
    // A selection made inactive (a screen that dims the buttons it cannot offer, such as the
    // challenges the demo data cannot play) moves to a button that can be pressed: the focus stood
    // on a dimmed button, where Enter did nothing.
    if (mSelected && !mSelected->mActive) ClearSelection();
    if (!mSelected) {
        GUIControlBase* target = nullptr;
        for (GUIControlBase* child : mChildren)
            if (child == mLastSelected && child->mActive) target = child;
        for (size_t i = 0; !target && i < mChildren.size(); ++i)
            if (mChildren[i]->mActive && AsButton(mChildren[i])) target = mChildren[i];
        if (!target) return;
        SetSelection(target);
        PlaceGraphics();
        return;
    }
    // A highlight button that lost its highlight (not while it is pressed) shows it again; a plain
    // button its hover look (the pointer leaving it took the menu's focus off it, and a list of plain
    // buttons, such as a table's goals, showed no focus at all).
    GUIButtonBase* button = AsButton(mSelected);
    if (!button || button->mState != GUIButtonBase::kIdle || !button->mActive) return;
    if (button->mHighlightKind == GUIButtonBase::kHighlightKind) {
        if (static_cast<GUIHighlightButton*>(button)->mHighlightEnabled) button->SetHighlighted(1);
    } else if (auto* plain = dynamic_cast<GUIButtonGeneric*>(button)) {
        plain->HoverOn();
    }
}

GUIControlBase* GUIControllerInterface::FocusedChild() const {
    if (mSelected) return mSelected;
    for (GUIControlBase* child : mChildren)
        if (child == mLastSelected) return child;
    return nullptr;
}

int GUIControllerInterface::Update() {
    KeepFocus();
    return GUIContainer::Update();
}

void GUIControllerInterface::Move(uint32_t keys, uint32_t steps, uint32_t across) {
    if (keys & uint32_t(uint16_t(mDecButton))) {
        Step(-1);
    } else if (keys & uint32_t(uint16_t(mIncButton))) {
        Step(1);
    } else if (keys & across & ~steps) {
        SelectAcross(keys & (BUTTON_LEFT | BUTTON_UP) ? -1 : 1);
    }
}

int GUIControllerInterface::HandleInput(SGUIEvent* event) {
    if (!mVisible || !mActive) return 1;
    if (!event) return 1;
    KeepFocus();
    // The directions across the steps: left and right beside steps up and down, and the reverse.
    const int axis = StepAxis();
    uint32_t across = 0;
    if (axis == kStepsVertical) across = kHorizontalBits;
    if (axis == kStepsHorizontal) across = kVerticalBits;
    const uint32_t steps = uint32_t(uint16_t(mDecButton)) | uint32_t(uint16_t(mIncButton));
    // A move at the press of its key, and again at each repeat of the key held on (the input's own,
    // by the events' times): one press is one step however the program's passes fall. A press that a
    // control before it took (a table list beside the buttons that scrolls on left and right) never
    // reaches the menu.
    // The arrows along a slider that the focused button carries (a volume's row) are the slider's:
    // they step it, and the focus stays on its row.
    GUIButtonBase* focused = AsButton(mSelected);
    uint32_t moves = event->mButtonsPressed & (steps | across);
    if (focused && focused->mSlider && focused->mSlider->mVisible && focused->mSlider->mActive)
        moves &= ~(focused->mSlider->mHorizontal ? kHorizontalBits : kVerticalBits);
    Move(moves, steps, across);
    GUIButtonBase* button = AsButton(mSelected);
    if (!mSelected) return 3;
    if (button && (event->mButtonsReleased & uint32_t(uint16_t(button->mControllerButtons)))) {
        if (mControllerGraphicHltRSID != 0 && mControllerGraphic)
            mControllerGraphic->SetRSID(mControllerGraphicHltRSID);
        SetSelection(mSelected);
    }
    // A press that moved the focus is spent: the button it moved to does not take it as well (the
    // slider of the row it came to stepped at once).
    if (mSelected != focused && moves) {
        SGUIEvent rest = *event;
        rest.mButtonsPressed &= ~moves;
        return GUIContainer::HandleInput(&rest);
    }
    return GUIContainer::HandleInput(event);
}

int GUIControllerInterface::Render() {
    if (!mVisible) return 1;
    if (!mTextHltOnTop && mTextHighlightGraphic) mTextHighlightGraphic->Render();
    int r = RenderChildren();
    if (r == 1 && mControllerGraphic) r = mControllerGraphic->Render();
    if (mTextHltOnTop && mTextHighlightGraphic) r = mTextHighlightGraphic->Render();
    return r;
}

void GUIControllerInterface::CloseUpColumns() {
    const int axis = StepAxis();
    if (axis == 0) return;
    const bool vertical = axis == kStepsVertical;
    auto nearEdge = [&](const GUIControlBase* c) { return vertical ? c->mTop : c->mLeft; };
    if (mPlaces.empty())
        for (GUIControlBase* child : mChildren)
            if (AsButton(child)) mPlaces.push_back({child, nearEdge(child) - nearEdge(this)});
    // By column (the buttons whose edge across the steps is one, of whatever size): the children
    // still here, in the order of their places.
    std::map<long, std::vector<std::pair<float, GUIControlBase*>>> columns;
    for (const auto& [child, place] : mPlaces) {
        if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) continue;
        columns[std::lround(vertical ? child->mLeft : child->mTop)].push_back({place, child});
    }
    auto moveBy = [&](GUIControlBase* c, float d) {
        if (vertical)
            c->SetY(c->mTop + d);
        else
            c->SetX(c->mLeft + d);
    };
    for (auto& [at, column] : columns) {
        std::stable_sort(column.begin(), column.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each hidden button after the first shown one takes its pitch (the way to the next place)
        // out of the places of the buttons after it; a button shown at the hidden one's place (one
        // of two that share it) keeps the pitch.
        auto shownAt = [&](float place) {
            for (const auto& [other, child] : column)
                if (child->mVisible && std::fabs(other - place) < 0.5f) return true;
            return false;
        };
        float shift = 0.0f, taken = -1.0e9f; // the pitch taken out, and the place it was taken at
        bool seenShown = false;
        for (size_t k = 0; k < column.size(); ++k) {
            const auto& [place, child] = column[k];
            float want = place;
            if (child->mVisible) {
                want = place - shift;
                seenShown = true;
            } else if (seenShown && !shownAt(place) && std::fabs(place - taken) >= 0.5f) {
                taken = place;
                for (size_t n = k + 1; n < column.size(); ++n)
                    if (column[n].first > place + 0.5f) {
                        shift += column[n].first - place;
                        break;
                    }
            }
            const float d = nearEdge(this) + want - nearEdge(child);
            if (std::fabs(d) < 0.5f) continue;
            moveBy(child, d);
            if (GUIButtonBase* b = AsButton(child); b && b->mSlider) {
                moveBy(b->mSlider, d);
                if (b->mSlider->mLabel) moveBy(b->mSlider->mLabel, d);
            }
        }
    }
    PlaceGraphics();
}

void GUIControllerInterface::DisableHighlights() {
    if (mControllerGraphic) mControllerGraphic->SetActiveAndVisible(0);
    if (mTextHighlightGraphic) mTextHighlightGraphic->SetActiveAndVisible(0);
    for (GUIControlBase* child : mChildren) {
        if (child->mType == kGUITextLabel) {
            GUITextLabel* label = static_cast<GUITextLabel*>(child);
            label->SetUseSelectedFont(0);
            for (GUITextLabel* sub : label->mAttachedLabels)
                if (sub) sub->SetUseSelectedFont(0);
        } else if (GUIButtonBase* b = AsButton(child)) {
            if (b->mHighlightKind == GUIButtonBase::kHighlightKind)
                static_cast<GUIHighlightButton*>(b)->DisableHighlight();
        }
    }
}

int GUIControllerInterface::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    GUIControllerUISpec spec;
    if (spec.ParseDocument(fileName, rsid)) spec.LoadValueFromElement(&spec.mParser.mRoot);
    GUIEnums_Close();
    const float width = spec.GetFloat("mWidth");
    const float height = spec.GetFloat("mHeight");
    const float x = spec.GetFloat("mX");
    const float y = spec.GetFloat("mY");
    const int inc = spec.GetInt("mIncButton");
    const int dec = spec.GetInt("mDecButton");
    const RSID graphic = spec.GetInt("mControllerGraphicRSID");
    const RSID graphicHlt = spec.GetInt("mControllerGraphicHltRSID");
    mTextHltOffsetX = spec.GetFloat("mTextHltOffsetX");
    mTextHltOffsetY = spec.GetFloat("mTextHltOffsetY");
    const RSID textHlt = spec.GetInt("mTextHltGraphicRSID");
    mTextHltOnTop = uint32_t(spec.GetBool("mTextHltOnTop"));
    mWrapControls = uint32_t(spec.GetBool("mWrapControls"));
    Setup(x, y, width, height, spec.mCreatedControls, graphic);
    if (graphicHlt != 0) mControllerGraphicHltRSID = graphicHlt;
    if (inc != 0 && dec != 0) {
        mIncButton = int16_t(inc);
        mDecButton = int16_t(dec);
    }
    if (textHlt != 0) SetTextHighlightGraphic(textHlt);
    spec.ApplyBaseSettings(this);
    spec.mControlsHandedOver = 1;
    return 1;
}

GUIControlBase* GUIControllerUISpec::CreateControl(GUIControlBase* parent) {
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int inc = GetInt("mIncButton");
    const int dec = GetInt("mDecButton");
    const RSID graphic = GetInt("mControllerGraphicRSID");
    const RSID graphicHlt = GetInt("mControllerGraphicHltRSID");
    const RSID textHlt = GetInt("mTextHltGraphicRSID");
    GUIControllerInterface* ui =
        new GUIControllerInterface(x, y, width, height, mCreatedControls, graphic, parent);
    if (!ui) return nullptr;
    if (graphicHlt != 0) ui->mControllerGraphicHltRSID = graphicHlt;
    if (inc != 0 && dec != 0) {
        ui->mIncButton = int16_t(inc);
        ui->mDecButton = int16_t(dec);
    }
    ui->mTextHltOffsetX = GetFloat("mTextHltOffsetX");
    ui->mTextHltOffsetY = GetFloat("mTextHltOffsetY");
    if (textHlt != 0) ui->SetTextHighlightGraphic(textHlt);
    ui->mTextHltOnTop = uint32_t(GetBool("mTextHltOnTop"));
    ui->mWrapControls = uint32_t(GetBool("mWrapControls"));
    ApplyBaseSettings(ui);
    mControlsHandedOver = 1;
    return ui;
}
