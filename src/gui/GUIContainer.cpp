/*
 * Holds child controls in insertion order and walks them front to back for loading, searching,
 * input, updating and drawing, so that order decides who sees an event first. Each entry is owned:
 * RemoveChild deletes one, and DeleteAllChildren, also run by the destructor, deletes the rest.
 * Positions are absolute, so SetX and SetY shift the children by the same distance as the
 * container itself.
 */
#include "gui/GUIContainer.h"

#include "gui/GUIControlSpecification.h"
#include "gui/GUIManager.h"

namespace {

bool StacksChanged() {
    return GUIManager::Instance()->mStacksChanged != 0;
}

} // namespace

GUIContainer::GUIContainer(GUIControlBase* parent, int type)
    : GUIControlBase(parent, type), mHasSelection(0), mSelected(nullptr) {}

// A child whose Clone yields null is left out, and if it was the selected one the copy starts with
// no selection.
GUIContainer::GUIContainer(const GUIContainer& other)
    : GUIControlBase(other), mHasSelection(0), mSelected(nullptr) {
    mChildren.reserve(other.mChildren.size());
    for (GUIControlBase* child : other.mChildren) {
        GUIControlBase* copy = child ? child->Clone() : nullptr;
        if (!copy) continue;
        // A clone made through the base copy constructor still names the source container as its
        // parent, so it is moved over here.
        copy->SetParent(this);
        mChildren.push_back(copy);
        if (child == other.mSelected) {
            mSelected = copy;
            mHasSelection = other.mHasSelection;
        }
    }
}

GUIContainer::~GUIContainer() {
    DeleteAllChildren();
}

GUIControlBase* GUIContainer::FindControlByName(const char* name) {
    if (GUIControlBase* self = GUIControlBase::FindControlByName(name)) return self;
    for (GUIControlBase* child : mChildren)
        if (GUIControlBase* found = child->FindControlByName(name)) return found;
    return nullptr;
}

GUIControlBase* GUIContainer::FindControl(int type, const char* name) {
    if (GUIControlBase* self = GUIControlBase::FindControl(type, name)) return self;
    for (GUIControlBase* child : mChildren)
        if (GUIControlBase* found = child->FindControl(type, name)) return found;
    return nullptr;
}

int GUIContainer::IsContainer() {
    return 1;
}

void GUIContainer::SetX(float x) {
    // The distance must be taken before the base call overwrites mLeft. Moving from 100 to 130
    // gives 30, so a child at 110 goes to 140; as the container has already moved, the child's own
    // SetX finds its offset unchanged at 10.
    const float d = x - mLeft;
    GUIControlBase::SetX(x);
    for (GUIControlBase* child : mChildren) child->SetX(child->mLeft + d);
}

void GUIContainer::SetY(float y) {
    const float d = y - mTop;
    GUIControlBase::SetY(y);
    for (GUIControlBase* child : mChildren) child->SetY(child->mTop + d);
}

int GUIContainer::LoadResources() {
    for (GUIControlBase* child : mChildren)
        if (!child->LoadResources()) return 0;
    return 1;
}

int GUIContainer::HandleInput(SGUIEvent* event) {
    if (!mVisible || !mActive) return 1;
    if (StacksChanged()) return 2;
    int r = 3;
    // A callback may change the list: every step re-reads its size.
    for (size_t i = 0; i < mChildren.size(); ++i) {
        r = mChildren[i]->HandleInput(event);
        // The manager is asked before the loop condition runs again, because a callback may have
        // deleted this container and mChildren with it.
        if (StacksChanged() || r == 2) return 2;
    }
    return r;
}

int GUIContainer::Update() {
    return UpdateChildren();
}

// Relies on a child answering 2 to stop, without asking the manager; otherwise the last child's
// answer is returned, or 1 for an empty list.
int GUIContainer::RenderChildren() {
    int r = 1;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        r = mChildren[i]->Render();
        if (r == 2) return 2;
    }
    return r;
}

int GUIContainer::UpdateChildren() {
    if (StacksChanged()) return 2;
    int r = 1;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        r = mChildren[i]->Update();
        if (StacksChanged() || r == 2) return 2;
    }
    return r;
}

int GUIContainer::GetChildCount() {
    return int(mChildren.size());
}

GUIControlBase* GUIContainer::GetChild(int index) {
    if (index < 0 || index >= int(mChildren.size())) return nullptr;
    return mChildren[size_t(index)];
}

GUIControlBase* GUIContainer::RemoveChild(GUIControlBase* control) {
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i] != control) continue;
        if (mSelected == control) {
            mSelected = nullptr;
            mHasSelection = 0;
        }
        mChildren.erase(mChildren.begin() + long(i));
        delete control;
        return nullptr;
    }
    return control;
}

// The control must not already sit in a container's list, since a list deletes each of its
// entries.
GUIControlBase* GUIContainer::AddChild(GUIControlBase* control) {
    if (!control) return nullptr;
    mChildren.push_back(control);
    control->SetParent(this);
    return control;
}

GUIControlBase* GUIContainer::AddChildFromFile(GUIControlSpecification* spec, const char* name,
                                               const char* fileName) {
    if (!spec || !name) return nullptr;
    spec->mName = name;
    if (!spec->ParseDocument(fileName, 0)) return nullptr;
    if (!spec->Load()) return nullptr;
    return AddChild(spec->CreateControl(this));
}

void GUIContainer::DeleteAllChildren() {
    // Take the list first, so a child's destructor never sees a half-deleted list.
    ChildList children;
    children.swap(mChildren);
    mSelected = nullptr;
    mHasSelection = 0;
    for (GUIControlBase* child : children) delete child;
}
