#pragma once

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"
#include "platform/ControllerButtonMask.h"
#include "platform/SGUIEvent.h"
#include "gui/GuiPlatformServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The root of every GUI control and user interface. A control has a type number, visibility and
// activity flags, a parent (not owned), a name, a rectangle in screen pixels (its four edges)
// with its offset from the parent, an alignment, the source of a localised text and an optional
// panning motion. Containers, user interfaces and the GUI manager drive it through the virtual
// operations below.
//
// Controls live on the OBJECT heap, zero-filled: a field no constructor sets starts at zero. A
// control has exactly one owner: its container, the specification that built it until it hands
// it over, or the GUI manager's stack.
//
// Answers. HandleInput: 2 the input is consumed or the UI stack changed (nobody after may see
// it), 3 nothing handled, 1 took no part (hidden, inactive, nothing selected), 0 an action
// failed. Render and Update: 1 done, 2 the UI stack changed (stop at once), 0 failed.
// HandleGUIEvent: 3 not handled, 2 handled (offer it no further), 0 refused.

// Control type numbers.
enum GUIControlType : int32_t {
    kGUIStickyInterface = 1,
    kGUIHeadsUpDisplay = 3,
    kGUILeftRightScroll = 4,
    kGUISelectableList = 8,
    kGUIControllerSelectList = 9,
    kGUIScreen = 10,
    kGUIOverlay = 11,
    kGUIControllerInterface = 12,
    kGUIComponentScreen = 13,
    kGUIUserInterface = 14,
    kGUIFrame = 15,
    kGUIRadioButtonList = 16,
    kGUIDropDownList = 17,
    kGUIButton = 19,
    kGUISlider = 22,
    kGUITextLabel = 24,
    kGUICheckBox = 27,
    kGUIGraphic = 28,
    kGUIBubble = 29,
    kGUIHorizontalTicker = 30,
    kGUIPointer = 31,
    kGUILCDDisplay = 32,
    kGUIDotDisplay = 33,
    kGUITextField = 34,
};

// True for the type numbers of user interfaces (GUIUserInterface and everything derived).
inline bool GUIIsUserInterfaceType(int type) {
    return type >= 1 && type <= 14;
}

// A rectangle record: left, right, top, bottom.
struct GUIRect {
    float left, right, top, bottom;
};

// A named GUI message (GUIManager::SendGUIEvent).
struct GUIMessage {
    int32_t mId;
    int32_t mKind;
    uint32_t mFlags;
};

constexpr int kGUINameLength = 64; // 63 characters and the zero
// The deepest indent of an XML dump.
constexpr int kGUIMaxDumpIndent = 20;

class GUIControlBase {
public:
    // Zero-filled blocks of the OBJECT heap; a failed allocation yields null (no constructor runs).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    GUIControlBase(GUIControlBase* parent, int type);
    // Copies all but mHighlighted (0), mFlags (0) and mIntData (0).
    GUIControlBase(const GUIControlBase& other);
    // Copies everything from mType to mAnchorY, the event record, the rectangle, offsets and the
    // panning; keeps the name, the text source and mIntData.
    GUIControlBase& operator=(const GUIControlBase& other);

    virtual ~GUIControlBase();
    virtual float GetWidth();
    virtual float GetHeight();
    virtual CVector2* GetPosition(CVector2* out);
    virtual RSID GetRSID();
    virtual int GetFont();
    virtual const char* GetText();
    virtual GUIRect* GetRect(GUIRect* out);
    virtual GUIControlBase* FindControlByName(const char* name);
    virtual GUIControlBase* FindControl(int type, const char* name);
    virtual void Reserved10(int a, int b, int c);
    virtual int IsContainer();
    // A copy of the control on the OBJECT heap.
    virtual GUIControlBase* Clone() = 0;
    virtual void SetActive(int on);
    virtual void SetActiveAndVisible(int on);
    virtual void SetRect(const GUIRect& rect);
    virtual void SetSize(const CVector2& size);
    virtual void SetFlags(uint32_t mask, int on);
    virtual void SetHeight(float height);
    virtual void SetX(float x);
    virtual void SetName(const char* name);
    virtual void SetPosition(const CVector2& position);
    virtual void SetOffsetFromParent(float dx, float dy);
    virtual void SetY(float y);
    virtual void SetScale(float scale);
    virtual void SetVisible(int on);
    virtual void SetAlwaysVisible(int on);
    virtual void SetWidth(float width);
    virtual void SetParent(GUIControlBase* parent);
    virtual void SetHighlighted(int on);
    virtual void SetAlignX(int align);
    virtual void SetAlignY(int align);
    virtual int SetRSID(RSID rsid);
    virtual void SetFont(int font);
    virtual void SetSelectedFont(int font);
    virtual void SetText(const char* text);
    virtual int HandleGUIEvent(const GUIMessage* message, const void* data);
    virtual int LoadResources();
    virtual int OnShow();
    virtual int AdjustValue(int action);
    // The event is the manager's copy of this pass; controls may rewrite it for those after them.
    virtual int HandleInput(SGUIEvent* event);
    virtual int Render();
    virtual int Update();
    virtual void OnHide();
    virtual void ResetState();
    virtual int WriteXML(FILE* file, int indent);

    // Panning on or off; width and height (both non-negative) replace the panning limits.
    void SetPanning(int on, float width, float height);
    // Sets the text to entry index of a localised text array; null (and no change) when the index
    // is outside the array.
    const char* SetTextFromArray(uint32_t arrayId, int index);

    // The line prefix of an XML dump: a line feed and indent tabs.
    static void MakeDumpPrefix(char* out, int indent);
    // Formats one dump line into 512 bytes and writes it; 1 when it was written whole.
    static int WriteDumpLine(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

    uint32_t mTextArrayId;
    int32_t mTextIndex;
    int32_t mType;
    int32_t mVisible;
    int32_t mAlwaysVisible;
    int32_t mActive;
    int32_t mHighlighted;
    uint32_t mFlags;
    GUIControlBase* mParent;
    int32_t mAlignX;
    int32_t mAlignY;
    int32_t mAnchorX;
    int32_t mAnchorY;
    SGUIEvent mEventRecord;
    char mName[kGUINameLength];
    float mLeft, mTop, mRight, mBottom;
    float mOffsetX, mOffsetY;
    float mPanWidth, mPanHeight;
    float mPanRadius;
    float mPanDrift0, mPanDrift1;
    float mPanAngle0, mPanAngle1;
    float mPanBaseX, mPanBaseY;
    int32_t mIntData;
    int32_t mPanning;
    // When the panning last stepped (FrameTiming_NowUs), 0 before its first step.
    int64_t mPanSteppedUs;

    // How far, in the layout's pixels along each axis, a panning step taken at `nowUs` would move
    // the control from where the last one put it (0 for a control that does not pan).
    float PanMoveAt(int64_t nowUs) const;

protected:
    // One panning step: a square 1.4 times the longer screen side circling around the base
    // position, never leaving the panning limits uncovered. The angles drift by their rates per
    // 60th of a second of wall time since the last step, however often the control is drawn.
    int PanStep();

private:
    // The angles a step taken at `nowUs` reaches, the place a w x h square takes at two angles,
    // and the side of the square.
    void PanAnglesAt(int64_t nowUs, float* angle0, float* angle1) const;
    void PanPlace(float angle0, float angle1, float w, float h, float* x, float* y) const;
    static float PanSide();
};

// Helpers over a BitmapQuad. The first clears the quad for rsid 0, else fetches the bitmap and
// sets source and destination to its whole size; the second sets the destination. Both report a
// missing quad or bitmap to the assertion handler and answer 0.
int BitmapQuad_InitFromRSID(BitmapQuad* quad, RSID rsid);
int BitmapQuad_SetDestination(BitmapQuad* quad, float x, float y, float width, float height);
