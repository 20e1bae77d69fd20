#pragma once

#include "engine/CPCHeapManager.h"
#include "gui/GUIControlBase.h"

#include <vector>

class GUIControlSpecification;

// A control that owns an ordered list of children and passes input, update, search and movement
// on to them. A plain container does not draw its children: each derived class decides how.
// While the GUI manager reports that its UI stack changed, every pass stops at once with 2, so
// no control deleted by a callback is touched.
class GUIContainer : public GUIControlBase {
public:
    using ChildList = std::vector<GUIControlBase*, StlHeapAllocator<GUIControlBase*>>;

    GUIContainer(GUIControlBase* parent, int type);
    // The copy owns copies of the source's children (each made with its Clone); the selection
    // follows to the copy of the selected child.
    GUIContainer(const GUIContainer& other);
    GUIContainer& operator=(const GUIContainer&) = delete;
    ~GUIContainer() override;

    GUIControlBase* FindControlByName(const char* name) override;
    GUIControlBase* FindControl(int type, const char* name) override;
    int IsContainer() override;
    void SetX(float x) override;
    void SetY(float y) override;
    int LoadResources() override;
    int HandleInput(SGUIEvent* event) override;
    int Update() override;

    virtual int RenderChildren();
    virtual int UpdateChildren();
    virtual int GetChildCount();
    // Null when the index is outside the list.
    virtual GUIControlBase* GetChild(int index);
    virtual void ClearSelection() = 0;
    virtual void SetSelection(GUIControlBase* control) = 0;
    // Deletes a child and answers null (a removed selected child clears the selection); a control
    // that is not a child is answered back untouched.
    virtual GUIControlBase* RemoveChild(GUIControlBase* control);
    // Appends the control and makes this container its parent; answers it (null for null).
    virtual GUIControlBase* AddChild(GUIControlBase* control);
    // Reads the element of that name from a UI file through its *Specification object and adds the
    // control it builds; answers that control (null when none was built).
    virtual GUIControlBase* AddChildFromFile(GUIControlSpecification* spec, const char* name,
                                             const char* fileName);

    // Deletes every child in order, empties the list and drops the selection.
    void DeleteAllChildren();

    int32_t mHasSelection;
    GUIControlBase* mSelected; // also a child; not owned separately
    ChildList mChildren;
};
