/*
 * Moves and resizes a graphic from held buttons and pointer drags, keeping position and size
 * within limits. CreateControl reads those limits and the step sizes from the element, replacing
 * the constructor's zeros. HandleInput then turns each event into move and resize calls, which
 * clamp their results. Resizing also shifts the lower position limits, so the range of movement
 * follows the current size.
 */
#include "gui/GUIUserControlledGraphic.h"

#include "gui/GUIUserGraphicSpecification.h"

GUIUserControlledGraphic::GUIUserControlledGraphic(RSID rsid, float width, float height,
                                                   GUIControlBase* parent, float x, float y)
    : GUIGraphic(rsid, width, height, parent, x, y), mMinX(0), mMaxX(0), mDeltaX(0), mMinY(0), mMaxY(0),
      mDeltaY(0), mMinWidth(0), mMaxWidth(0), mDeltaWidth(0), mMinHeight(0), mMaxHeight(0), mDeltaHeight(0),
      mDragStart(1), mLastPointerX(0), mLastPointerY(0) {}

GUIUserControlledGraphic::~GUIUserControlledGraphic() = default;

void GUIUserControlledGraphic::MoveX(float d) {
    // A step outward from a limit already reached does nothing; other steps are clamped. With
    // mMinX -100, a step of -10 from -95 stops at -100.
    if ((d < 0.0f && mMinX >= mLeft) || (d > 0.0f && mLeft >= mMaxX)) return;
    float n = mLeft + d;
    if (n > mMaxX)
        n = mMaxX;
    else if (n < mMinX)
        n = mMinX;
    SetX(n);
}

void GUIUserControlledGraphic::MoveY(float d) {
    if ((d < 0.0f && mMinY >= mTop) || (d > 0.0f && mTop >= mMaxY)) return;
    float n = mTop + d;
    if (n > mMaxY)
        n = mMaxY;
    else if (n < mMinY)
        n = mMinY;
    SetY(n);
}

int GUIUserControlledGraphic::ResizeWidth(float delta) {
    const float w = mRight - mLeft;
    if ((delta < 0.0f && mMinWidth >= w) || (delta > 0.0f && w >= mMaxWidth)) return 0;
    float n = w + delta;
    if (n > mMaxWidth)
        n = mMaxWidth;
    else if (n < mMinWidth)
        n = mMinWidth;
    // A graphic that grew may move further left by as much as it grew.
    mMinX -= n - w;
    // The lower limit has just moved by the clamped change, not by delta, so the position must be
    // checked again. Shrinking from 200 to 180 turns an mMinX of -100 into -80; a graphic at -100
    // moves to -80 and its right edge stays at 100.
    float x = mLeft;
    if (x > mMaxX)
        x = mMaxX;
    else if (x < mMinX)
        x = mMinX;
    SetX(x);
    SetWidth(n);
    return 1;
}

int GUIUserControlledGraphic::ResizeHeight(float delta) {
    const float h = mBottom - mTop;
    if ((delta < 0.0f && mMinHeight >= h) || (delta > 0.0f && h >= mMaxHeight)) return 0;
    float n = h + delta;
    if (n > mMaxHeight)
        n = mMaxHeight;
    else if (n < mMinHeight)
        n = mMinHeight;
    mMinY -= n - h;
    float y = mTop;
    if (y > mMaxY)
        y = mMaxY;
    else if (y < mMinY)
        y = mMinY;
    SetY(y);
    SetHeight(n);
    return 1;
}

int GUIUserControlledGraphic::HandleInput(SGUIEvent* event) {
    if (!event) return 3;
    // The rectangle is taken before the buttons act, so the drag test below ignores this event's
    // own moves.
    const float x0 = mLeft, y0 = mTop, x1 = mRight, y1 = mBottom;
    const uint32_t held = event->mButtonsHeld;
    if (held & 0x1000)
        MoveX(-mDeltaX);
    else if (held & 0x0800)
        MoveX(mDeltaX);
    if (held & 0x4000)
        MoveY(-mDeltaY);
    else if (held & 0x2000)
        MoveY(mDeltaY);
    if (held & 0x0040) {
        ResizeWidth(-mDeltaWidth);
        ResizeHeight(-mDeltaHeight);
    } else if (held & 0x0080) {
        ResizeWidth(mDeltaWidth);
        ResizeHeight(mDeltaHeight);
    }

    const float px = event->mPointerPos[0].x, py = event->mPointerPos[0].y;
    const bool dragging = event->mPointerState[0] != 0 && x0 < px && px < x1 && y0 < py && py < y1;
    if (!dragging) {
        mDragStart = 1;
        return 3;
    }
    // The first event of a drag only records the pointer, or the graphic would jump by the
    // distance from an old position. Going from 300 to 312 then moves it by 12.
    if (!mDragStart) {
        MoveX(px - mLastPointerX);
        MoveY(py - mLastPointerY);
    }
    mDragStart = 0;
    // Stored even when a limit stopped the move, so reversing the pointer takes effect at once.
    mLastPointerX = px;
    mLastPointerY = py;
    return 3;
}

GUIControlBase* GUIUserGraphicSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    GUIUserControlledGraphic* g = new GUIUserControlledGraphic(rsid, width, height, parent, x, y);
    if (!g) return nullptr;
    g->mMinX = GetFloat("mMinX");
    g->mMaxX = GetFloat("mMaxX");
    g->mDeltaX = GetFloat("mDeltaX");
    g->mMinY = GetFloat("mMinY");
    g->mMaxY = GetFloat("mMaxY");
    g->mDeltaY = GetFloat("mDeltaY");
    g->mMinWidth = GetFloat("mMinWidth");
    g->mMaxWidth = GetFloat("mMaxWidth");
    g->mDeltaWidth = GetFloat("mDeltaWidth");
    g->mMinHeight = GetFloat("mMinHeight");
    g->mMaxHeight = GetFloat("mMaxHeight");
    g->mDeltaHeight = GetFloat("mDeltaHeight");
    ApplyBaseSettings(g);
    return g;
}
