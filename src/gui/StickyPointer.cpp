/*
 * Runs a pointer that sticks to a button and selects it by hovering. HandleInput turns pointer or
 * stick input into a position or a pending move and publishes the hot spot in the event; StickTo
 * and ReleaseFrom attach and detach a button. Update applies the move, advances the timers,
 * presses the button once the select time is reached and releases it after the selected phase.
 * mLeft and mTop hold the position that input controls, while mStickX and mStickY hold the resting
 * point of the image, so the image can be drawn away from the control.
 */
#include "gui/StickyPointer.h"

#include "engine/ResourceArchive.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUITextLabel.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Pointer
// ---------------------------------------------------------------------------------------------

Pointer::Pointer(GUIControlBase* parent)
    : GUIControlBase(parent, kGUIPointer), mPointerKind(0), mMoveX(0.0f), mMoveY(0.0f), mPointerImage(),
      mHotSpotX(0.0f), mHotSpotY(0.0f) {}

// The image starts empty instead of being copied; the copy constructor of StickyPointer treats its
// progress image the same way, though it does copy mPointerRSID.
Pointer::Pointer(const Pointer& other)
    : GUIControlBase(other), mPointerKind(other.mPointerKind), mMoveX(other.mMoveX), mMoveY(other.mMoveY),
      mPointerImage(), mHotSpotX(other.mHotSpotX), mHotSpotY(other.mHotSpotY) {}

// ---------------------------------------------------------------------------------------------
// StickyPointer
// ---------------------------------------------------------------------------------------------

namespace {

// Indexed by alignment minus 1, so the order must match the numbers that GetHotspotAlign returns,
// from 1 for the upper left to 5 for the centre.
const char* const kHotspotWords[] = {"UPPER_LEFT", "UPPER_RIGHT", "LOWER_LEFT", "LOWER_RIGHT", "CENTER"};

// Both sizes of an image and its placement by its own alignment.
void SizeImage(CScreenPoly& image, float width, float height) {
    image.mDrawWidth = image.mQuad.dstW = width;
    image.mDrawHeight = image.mQuad.dstH = height;
    image.SetAlignment(image.mAlignH, image.mAlignV);
}

} // namespace

StickyPointer::StickyPointer(RSID rsid, float width, float height, float hotSpotX, float hotSpotY,
                             int selectTime, GUIControlBase* parent, float x, float y)
    : Pointer(parent), mStuck(0), mSelected(0), mSelectedTimer(0), mSelectedDuration(kSelectedDuration),
      mHoverTimer(0), mReturnTimer(0), mSelectTime(selectTime), mStuckButton(nullptr), mStickX(0.0f),
      mStickY(0.0f), mPointerRSID(0), mProgressImage(), mMode(1) {
    mPointerKind = 1;
    Init(rsid, width, height, hotSpotX, hotSpotY, selectTime, x, y);
}

// A size of zero makes Init load the images without a given size, and the rectangle then follows
// the loaded image.
StickyPointer::StickyPointer(RSID rsid, float x, float y)
    : StickyPointer(rsid, 0.0f, 0.0f, 0.0f, 0.0f, kDefaultSelectTime, nullptr, x, y) {}

StickyPointer::StickyPointer(const StickyPointer& other)
    : Pointer(other), mStuck(other.mStuck), mSelected(other.mSelected), mSelectedTimer(other.mSelectedTimer),
      mSelectedDuration(other.mSelectedDuration), mHoverTimer(other.mHoverTimer),
      mReturnTimer(other.mReturnTimer), mSelectTime(other.mSelectTime), mStuckButton(other.mStuckButton),
      mStickX(other.mStickX), mStickY(other.mStickY), mPointerRSID(other.mPointerRSID), mProgressImage(),
      mMode(other.mMode) {}

StickyPointer::~StickyPointer() = default;

// Image 0 of the group is the pointer and image 1 the progress mark. Position, hot spot, timers
// and id are written before loading, so on a failed load, which returns 0, they are already the
// new ones while mRight and mBottom are not yet set from the image.
int StickyPointer::Init(RSID rsid, float width, float height, float hotSpotX, float hotSpotY, int selectTime,
                        float x, float y) {
    mSelectTime = selectTime;
    mLeft = x;
    mTop = y;
    mStuck = 0;
    mSelected = 0;
    mHoverTimer = 0;
    mSelectedTimer = 0;
    mStuckButton = nullptr;
    mSelectedDuration = kSelectedDuration;
    mHotSpotX = hotSpotX;
    mHotSpotY = hotSpotY;
    mPointerRSID = uint32_t(rsid);
    const int group = int(rsid);
    // Both sizes must be nonzero to count: a width of 32 with a height of 0 is ignored like no
    // size at all.
    if (width != 0.0f && height != 0.0f) {
        if (!mProgressImage.InitFromGroupSized(group, 1, x, y, width, height)) return 0;
        if (!mPointerImage.InitFromGroupSized(group, 0, x, y, width, height)) return 0;
    } else {
        if (!mProgressImage.InitFromGroup(group, 1, x, y)) return 0;
        if (!mPointerImage.InitFromGroup(group, 0, x, y)) return 0;
    }
    // Needs the loaded image: x 100 with a draw width of 32 gives a right edge of 132.
    mRight = x + mPointerImage.mDrawWidth;
    mBottom = y + mPointerImage.mDrawHeight;
    return 1;
}

// Reports the hot spot and not the corner: a left edge of 100 with a hot spot offset of 16 gives
// 116.
CVector2* StickyPointer::GetPosition(CVector2* out) {
    out->x = mLeft + mHotSpotX;
    out->y = mTop + mHotSpotY;
    return out;
}

RSID StickyPointer::GetRSID() {
    return RSID(mPointerRSID);
}

GUIControlBase* StickyPointer::Clone() {
    return new StickyPointer(*this);
}

// Moves only the picture and leaves mLeft and mTop alone, which lets Update hold the image on a
// button or glide it while input moves the control.
void StickyPointer::PlaceImage(float x, float y) {
    mPointerImage.mPosX = x;
    mPointerImage.mPosY = y;
    mPointerImage.SetAlignment(mPointerImage.mAlignH, mPointerImage.mAlignV);
}

// ---------------------------------------------------------------------------------------------
// Resizing and the hot spot
// ---------------------------------------------------------------------------------------------

void StickyPointer::ResizeImages(float width, float height, int align) {
    SizeImage(mPointerImage, width, height);
    SizeImage(mProgressImage, width, height);
    SetHotspotAlign(align);
}

void StickyPointer::SetWidth(float width) {
    // Read before the resize, because the alignment is found by comparing the hot spot with the
    // image size: an offset of 32 on a 32 wide image means the right edge, but no longer does once
    // the width is 64. SetHeight, SetSize and SetRect keep the same order.
    const int align = GetHotspotAlign();
    GUIControlBase::SetWidth(width);
    ResizeImages(width, mPointerImage.mDrawHeight, align);
}

void StickyPointer::SetHeight(float height) {
    const int align = GetHotspotAlign();
    GUIControlBase::SetHeight(height);
    ResizeImages(mPointerImage.mDrawWidth, height, align);
}

void StickyPointer::SetSize(const CVector2& size) {
    const int align = GetHotspotAlign();
    GUIControlBase::SetSize(size);
    ResizeImages(size.x, size.y, align);
}

void StickyPointer::SetRect(const GUIRect& rect) {
    const int align = GetHotspotAlign();
    GUIControlBase::SetRect(rect);
    // Only the pointer image is given a new position; DrawSelectProgress places the progress mark
    // relative to it.
    mPointerImage.mPosX = rect.left;
    mPointerImage.mPosY = rect.top;
    ResizeImages(rect.right - rect.left, rect.bottom - rect.top, align);
}

// Recovers the alignment from the offsets by exact comparison, which works because SetHotspotAlign
// writes the same expressions. On a 32 x 32 image (16, 16) gives 5, while (10, 16) gives 0, a free
// hot spot.
int StickyPointer::GetHotspotAlign() {
    const float w = mPointerImage.mDrawWidth, h = mPointerImage.mDrawHeight;
    const float x = mHotSpotX, y = mHotSpotY;
    if (x == 0.0f && y == 0.0f) return 1;
    if (x == w && y == h) return 4;
    if (x == w && y == 0.0f) return 2;
    // The top and bottom corners are handled above, so here y lies elsewhere on the right edge and
    // the hot spot is free.
    if (x == w) return 0;
    if (x == 0.0f && y == h) return 3;
    if (x == w * 0.5f && y == h * 0.5f) return 5;
    return 0;
}

void StickyPointer::SetHotspotAlign(int align) {
    // An alignment of 0 also ends here, so a resize keeps the offsets of a free hot spot. Without
    // an image there is no size to align to.
    if (align < 1 || align > 5 || mPointerRSID == 0 || !mPointerImage.mQuad.bitmap) return;
    const float w = mPointerImage.mDrawWidth, h = mPointerImage.mDrawHeight;
    switch (align) {
    case 1:
        mHotSpotX = 0.0f, mHotSpotY = 0.0f;
        break;
    case 2:
        mHotSpotX = w, mHotSpotY = 0.0f;
        break;
    case 3:
        mHotSpotX = 0.0f, mHotSpotY = h;
        break;
    case 4:
        mHotSpotX = w, mHotSpotY = h;
        break;
    default:
        mHotSpotX = w * 0.5f, mHotSpotY = h * 0.5f;
        break;
    }
}

int StickyPointer::SetRSID(RSID rsid) {
    // When the upper 16 bits are not zero they name the resource to check: 0x00120003 looks up
    // 0x12, while 0x12 looks up itself. The whole id still goes to the image loads.
    const uint32_t high = uint32_t(rsid) >> 16;
    const RSID key = high != 0 ? RSID(high) : rsid;
    ResourceRecord* record = nullptr;
    if (!LookupResource(key, &record) || !record || record->type != 19 || !record->data) return 0;
    // The record tests come before any member changes, so an id rejected by them leaves the
    // pointer as it was.
    if (*static_cast<const uint32_t*>(record->data) != 3) return 0;
    if (uint32_t(rsid) == mPointerRSID) return 1;
    mPointerRSID = uint32_t(rsid);
    // The new images take the control's present size and not their own, so the hot spot offsets
    // still fit.
    const float w = GetWidth(), h = GetHeight();
    if (!mProgressImage.InitFromGroupSized(rsid, 1, mLeft, mTop, w, h)) return 0;
    if (!mPointerImage.InitFromGroupSized(rsid, 0, mLeft, mTop, w, h)) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Input and movement
// ---------------------------------------------------------------------------------------------

int StickyPointer::HandleInput(SGUIEvent* event) {
    if (!mActive || !event) return 3;
    // During the selected phase input does not move the pointer.
    if (!mSelected) {
        const CVector2& p = event->mPointerPos[0];
        // A position of exactly (0, 0) counts as no pointer. The sticks are read only then, and
        // the right one only when the left is at rest.
        if (p.x != 0.0f || p.y != 0.0f) {
            // The hot spot goes under the pointer, so the corner is set back by its offset: a
            // pointer at 200 with an offset of 16 puts the left edge at 184. The pending move is
            // cleared, or Update would shift the result.
            SetX(p.x - mHotSpotX);
            SetY(p.y - mHotSpotY);
            mMoveX = mMoveY = 0.0f;
        } else if (event->mLeftStickX != 0.0f || event->mLeftStickY != 0.0f) {
            // A stick gives a move for Update to add, not a position: a deflection of 0.5 becomes
            // 7.5.
            mMoveX = event->mLeftStickX * 15.0f;
            mMoveY = event->mLeftStickY * 15.0f;
        } else if (event->mRightStickX != 0.0f || event->mRightStickY != 0.0f) {
            mMoveX = event->mRightStickX * 15.0f;
            mMoveY = event->mRightStickY * 15.0f;
        }
    }
    // The controls after the pointer see its hot spot as pointer 0.
    event->mPointerPos[0].x = std::trunc(mMoveX) + mLeft + mHotSpotX;
    // Anticipates the move that Update has yet to apply, with its fraction cut off: a move of 7.5,
    // an edge of 100 and an offset of 16 give 123.
    event->mPointerPos[0].y = std::trunc(mMoveY) + mTop + mHotSpotY;
    return 3;
}

int StickyPointer::Update() {
    if (!mActive) return 1;
    const int frame = GuiPlatform::FrameTimeMs();
    // A tenth of the select time is the length of the glide to or from a button: 2000 gives 200. A
    // very short select time, such as 5, makes span 0; the comparisons with span then fail before
    // anything is divided by it.
    const int span = int(float(mSelectTime) * 0.1f);

    if (mSelected) {
        mSelectedTimer += frame;
        if (mSelectedTimer > mSelectedDuration) {
            mSelected = 0;
            mSelectedTimer = 0;
            // The local pointer is needed because ReleaseFrom clears mStuckButton before
            // ReleaseNow is called.
            if (GUIStickyButton* button = mStuckButton) {
                // Everything of the pointer is done before the release: its callback may delete
                // the UI that holds the pointer.
                ReleaseFrom(button);
                // The control takes over the place where the image was held, so movement continues
                // from the button.
                SetX(mStickX);
                SetY(mStickY);
                // Brings back image 0 in place of image 2, which was shown for the selected phase.
                mPointerImage.InitFromGroupSized(int(mPointerRSID), 0, mLeft, mTop, mPointerImage.mDrawWidth,
                                                 mPointerImage.mDrawHeight);
                button->ReleaseNow();
            }
        }
        return 1;
    }

    // The move is applied before the position is read, so the glides below use this frame's
    // position. This also happens while stuck.
    SetX(mLeft + mMoveX);
    SetY(mTop + mMoveY);
    const float curX = mLeft, curY = mTop;
    if (!mStuck) {
        // A return timer of 0 means that no glide is running and the image follows the control
        // directly.
        if (mReturnTimer == 0) {
            mStickX = curX;
            mStickY = curY;
            PlaceImage(curX, curY);
        } else if (mReturnTimer < span) {
            // Glides from the button back to the control: with span 200 and the timer at 50, r is
            // 0.25, so between 100 and 180 the image is drawn at 120.
            const float r = float(mReturnTimer) / float(span);
            PlaceImage(mStickX + (curX - mStickX) * r, mStickY + (curY - mStickY) * r);
            mReturnTimer += frame;
        } else {
            mStickX = curX;
            mStickY = curY;
            mReturnTimer = 0;
            PlaceImage(curX, curY);
        }
    } else {
        // The glide uses the time before this frame, so its first step has r 0 and starts at the
        // control's own position without a jump.
        const int before = mHoverTimer;
        mHoverTimer += frame;
        if (mHoverTimer >= mSelectTime) {
            // Image 2 shows the selection; it is loaded at the present draw size, so an earlier
            // resize is kept.
            mPointerImage.InitFromGroupSized(int(mPointerRSID), 2, mStickX, mStickY, mPointerImage.mDrawWidth,
                                             mPointerImage.mDrawHeight);
            mSelected = 1;
            mSelectedTimer = 0;
            mHoverTimer = 0;
            // The press comes last: its callback may delete the UI that holds the pointer.
            if (mStuckButton) mStuckButton->PressNow();
            return 1;
        }
        if (mHoverTimer < span) {
            const float r = float(before) / float(span);
            PlaceImage(curX + (mStickX - curX) * r, curY + (mStickY - curY) * r);
        } else {
            // After the glide the image rests on the button, although mLeft and mTop still follow
            // the input.
            PlaceImage(mStickX, mStickY);
        }
    }
    // The move is used up; without new stick input the pointer stands still in the next frame.
    mMoveX = mMoveY = 0.0f;
    return 1;
}

int StickyPointer::StickTo(GUIStickyButton* button) {
    // The first button keeps the pointer: another one is refused with 0 until the pointer has been
    // released or reset.
    if (mStuck) return 0;
    mStuck = 1;
    mHoverTimer = 0;
    mReturnTimer = 0;
    mStuckButton = button;
    CVector2 hot{};
    if (button) button->GetHotspot(&hot);
    // The stored point is a corner that puts both hot spots on top of each other: a button's at
    // 300 with an own offset of 16 gives 284. A null button counts as (0, 0).
    mStickX = hot.x - mHotSpotX;
    mStickY = hot.y - mHotSpotY;
    return 1;
}

int StickyPointer::ReleaseFrom(GUIStickyButton* button) {
    // Only the button that holds the pointer can release it, so a late call from another one
    // changes nothing.
    if (button != mStuckButton) return 0;
    // Starts at one frame's time and not at 0, because Update takes 0 as no glide.
    mReturnTimer = GuiPlatform::FrameTimeMs();
    mStuck = 0;
    mHoverTimer = 0;
    mStuckButton = nullptr;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

int StickyPointer::Render() {
    if (!mVisible) return 1;
    DrawSelectProgress();
    return 1;
}

int StickyPointer::DrawSelectProgress() {
    if (mPointerRSID == 0) return 1;
    mPointerImage.Draw();
    if (mHoverTimer > 0 && mProgressImage.mQuad.bitmap) {
        // Works on a copy, so the move below does not alter the stored progress image.
        BitmapQuad quad = mProgressImage.mQuad;
        quad.dstX = mPointerImage.mQuad.dstX + quad.dstW * 0.5f;
        quad.dstY = mPointerImage.mQuad.dstY + quad.dstH * 0.5f;
        // One mark every 5 degrees of the part of the select time that has passed.
        float limit = mSelectTime > 0 ? float(mHoverTimer) / float(mSelectTime) * 360.0f : 360.0f;
        // A hover of 500 out of 2000 gives a limit of 90 and marks from 0 to 85 degrees, 18 in
        // all. The cap ends the ring at 72 marks, which is also what a select time of 0 or less
        // draws.
        if (limit > 360.0f) limit = 360.0f;
        for (int angle = 0; float(angle) < limit; angle += 5)
            GuiPlatform::DrawBitmapQuadRotated(&quad, float(angle));
    }
    return 1;
}

int StickyPointer::WriteXML(FILE* file, int indent) {
    const int align = GetHotspotAlign();
    // Must precede MakeDumpPrefix, since prefix only has room for kGUIMaxDumpIndent.
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<StickyPointer>", prefix)) return 0;
    GUIControlBase::WriteXML(file, indent + 1);
    char name[256];
    if (GUIDump_ResourceName(RSID(mPointerRSID), name, sizeof name))
        WriteDumpLine(file, "%s\t<mPointerRSID>%s</mPointerRSID>", prefix, name);
    // Either the alignment word or the two offsets are written, not both. The offsets lose their
    // fraction.
    if (align != 0) {
        WriteDumpLine(file, "%s\t<mHotspotAlign>%s</mHotspotAlign>", prefix, kHotspotWords[align - 1]);
    } else {
        WriteDumpLine(file, "%s\t<mHotSpotX>%d</mHotSpotX>", prefix, int(mHotSpotX));
        WriteDumpLine(file, "%s\t<mHotSpotY>%d</mHotSpotY>", prefix, int(mHotSpotY));
    }
    WriteDumpLine(file, "%s\t<mSelectTime>%d</mSelectTime>", prefix, mSelectTime);
    WriteDumpLine(file, "%s</StickyPointer>", prefix);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Small operations
// ---------------------------------------------------------------------------------------------

int StickyPointer::SetPointerImage(RSID rsid, float width, float height, float hotSpotX, float hotSpotY,
                                   int) {
    // mPointerRSID stays as it is, so the image shown after the next selection comes from that id
    // again.
    mPointerImage.InitFromGroupSized(int(rsid), 0, mLeft, mTop, width, height);
    mHotSpotX = hotSpotX;
    mHotSpotY = hotSpotY;
    return 1;
}

int StickyPointer::GetMode() {
    return mMode;
}

// Position, images and return timer are kept, but with the id at 0 DrawSelectProgress draws
// nothing until Init or SetRSID sets one.
int StickyPointer::Reset() {
    mStuck = 0;
    mSelected = 0;
    mHoverTimer = 0;
    mSelectedTimer = 0;
    mStuckButton = nullptr;
    mHotSpotX = mHotSpotY = 0.0f;
    mPointerRSID = 0;
    mSelectTime = kDefaultSelectTime;
    mSelectedDuration = kSelectedDuration;
    return 1;
}

int StickyPointer::Refresh() {
    // This is a full step, so calling it in addition to Update in one frame advances the timers
    // twice.
    Update();
    return 1;
}

int StickyPointer::SetEnabled(int value) {
    return value;
}

int StickyPointer::Reserved52(int) {
    return 1;
}

float StickyPointer::DistanceTo(int x, int y) {
    // Measured from the hot spot: with it at (116, 116), the point (119, 120) is 5 away.
    const double dx = double(x) - double(mLeft + mHotSpotX);
    const double dy = double(y) - double(mTop + mHotSpotY);
    return float(std::sqrt(dx * dx + dy * dy));
}

int StickyPointer::Reserved56(int) {
    return 1;
}

int StickyPointer::ResetSelectTimer() {
    // The pointer stays stuck; the wait starts over, and the image glides to the button again.
    mHoverTimer = 0;
    return 1;
}

int StickyPointer::GetSelectTimer() {
    return mHoverTimer;
}

int StickyPointer::IsHotspotInside(int x, int y, int width, int height) {
    const float hx = mLeft + mHotSpotX, hy = mTop + mHotSpotY;
    // The edges are outside: x 100 with width 50 accepts 100.5 but neither 100 nor 150, and an
    // empty rectangle contains nothing.
    return float(x) < hx && hx < float(x + width) && float(y) < hy && hy < float(y + height) ? 1 : 0;
}

int StickyPointer::Reserved60(int) {
    return 1;
}

// ---------------------------------------------------------------------------------------------
// GUIStickyPointerSpecification
// ---------------------------------------------------------------------------------------------

GUIControlBase* GUIStickyPointerSpecification::CreateControl(GUIControlBase* parent) {
    const RSID rsid = GetInt("mPointerRSID");
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int selectTime = GetInt("mSelectTime");
    const int hotX = GetInt("mHotSpotX");
    const int hotY = GetInt("mHotSpotY");
    const int align = GetInt("mHotspotAlign");
    StickyPointer* pointer =
        new StickyPointer(rsid, width, height, float(hotX), float(hotY), selectTime, parent, x, y);
    if (!pointer) return nullptr;
    // Comes after construction because it needs the size of the loaded image. A valid alignment
    // then replaces the offsets passed above; without a bitmap they stay.
    if (align != 0) pointer->SetHotspotAlign(align);
    ApplyBaseSettings(pointer);
    return pointer;
}
