/*
 * Runs a screen whose behaviour comes from its components, and moves the focus from one nested
 * screen to the next. BuildFromSpecification fills the screen from a description, LoadResources
 * then calls Init on the components, and after that input, update and drawing pass through both
 * components and children. For navigation, NavigateFrom measures this screen,
 * GUIComponentScreen_FindNearestScreen searches from the outermost parent, and
 * GUIComponentScreen_FocusNearestButton picks a button in the screen found. These steps share
 * gFocusedComponentScreen, which the destructor clears when its own screen goes.
 */
#include "menus/components/GUIComponentScreen.h"

#include "engine/CResourceManager.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUITextLabel.h"
#include "menus/MenuPlatform.h"
#include "menus/components/GUIComponentSpecification.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

GUIComponentScreen* gFocusedComponentScreen = nullptr;

GUIComponentScreen::GUIComponentScreen() : GUIComponentScreen(0) {}

GUIComponentScreen::GUIComponentScreen(RSID backgroundRSID) : GUIUserInterface(nullptr) {
    mType = kGUIComponentScreen;
    mBackgroundRSID = backgroundRSID;
}

// mSelectionComponent is not copied, because the other screen owns the component it points to. It
// stays null unless CloneComponentsFrom finds the matching clone.
GUIComponentScreen::GUIComponentScreen(const GUIComponentScreen& other)
    : GUIUserInterface(other), mControllerAction(other.mControllerAction), mIsOverlay(other.mIsOverlay),
      mScreenGroup(other.mScreenGroup), mDoNotClip(other.mDoNotClip), mShiftable(other.mShiftable) {
    mType = kGUIComponentScreen;
    if (other.mBackground) mBackground = other.mBackground->Clone();
    CloneComponentsFrom(other);
}

GUIComponentScreen::~GUIComponentScreen() {
    // The components go while the children still exist, since a component's destructor may look at
    // its controls (GUIBallSelectComponent's does).
    for (IGUIComponent* c : mComponents) delete c;
    mComponents.clear();
    mSelectionComponent = nullptr;
    if (gFocusedComponentScreen == this) gFocusedComponentScreen = nullptr;
    delete mBackground;
    mBackground = nullptr;
}

GUIControlBase* GUIComponentScreen::Clone() {
    return new GUIComponentScreen(*this);
}

// Moves the parts of a temporary description into this screen. Each pointer taken is cleared in
// the description, whose destructor deletes what it still holds.
int GUIComponentScreen::BuildFromSpecification(const char* fileName, RSID rsid) {
    // The tables are opened before the description is parsed and closed after its last value has
    // been read.
    if (!GUIEnums_Open()) return 0;
    GUIComponentScreenSpecification spec(fileName, rsid);

    const RSID background = RSID(spec.GetInt("mBackgroundRSID"));
    // Only the old picture is released here; the new one is loaded by LoadResources.
    if (mBackgroundRSID != 0 && mBackgroundRSID != background) {
        CResourceManager::Instance()->UnloadResource(mBackgroundRSID);
        mBackgroundRSID = background;
    }
    const float y = spec.GetFloat("mY"), x = spec.GetFloat("mX");
    SetWidth(spec.GetFloat("mWidth"));
    SetHeight(spec.GetFloat("mHeight"));
    SetPosition(CVector2{x, y});
    mSelectionComponent = spec.mSelectionComponent;
    spec.mSelectionComponent = nullptr;
    // A creational runs once and is then deleted. It adds to the screen before the description's
    // own controls are added below.
    for (IGUICreational* creational : spec.mCreationals) {
        creational->Create(this);
        delete creational;
    }
    spec.mCreationals.clear();
    // The screen's own components (none for a fresh screen) give way to the description's.
    for (IGUIComponent* c : mComponents) delete c;
    // The selection component taken above is one of these, so the list must move along with it.
    // The clear makes sure that the description's destructor finds nothing to delete.
    mComponents = std::move(spec.mComponents);
    spec.mComponents.clear();
    delete mBackground;
    mBackground = spec.mBackground;
    spec.mBackground = nullptr;
    for (GUIControlBase* c : spec.mCreatedControls)
        if (c) AddChild(c);
    mIsOverlay = GUISpec_ReadNumber(&spec, "mIsOverlay", 0) != 0;
    mShiftable = GUISpec_ReadNumber(&spec, "mIsShiftableFromAspectRatio", 0) != 0;
    spec.ApplyBaseSettings(this);
    // Marks the created controls as the screen's, now that AddChild has given them to it.
    spec.mControlsHandedOver = 1;
    GUIEnums_Close();
    return 1;
}

int GUIComponentScreen::LoadResources() {
    if (mBackgroundRSID != 0) {
        CResourceManager* rm = CResourceManager::Instance();
        // A background that fails to load ends the call before any child is loaded or any
        // component gets its Init.
        if (!rm->IsLoaded(mBackgroundRSID) && !rm->LoadResource(mBackgroundRSID)) return 0;
    }
    GUIContainer::LoadResources();
    // Init comes after the children's resources and again at each further call, so a component's
    // Init must bear being repeated.
    for (IGUIComponent* c : mComponents) c->Init(this);
    return 1;
}

int GUIComponentScreen::HandleInput(SGUIEvent* event) {
    if (!mActive || !mVisible) return 1;
    // Only the answer 2 stops the event; with any other answer it goes on to the next component
    // and at last to the children.
    for (IGUIComponent* c : mComponents)
        if (c->HandleInput(event) == 2) return 2;
    return GUIContainer::HandleInput(event);
}

int GUIComponentScreen::Render() {
    if (!mVisible) return 1;
    if (mBackground) mBackground->Render();
    const int r = RenderChildren();
    for (IGUIComponent* c : mComponents) c->Render(this);
    return r;
}

int GUIComponentScreen::RenderChildren() {
    const MenuPlatformHooks& platform = MenuPlatform();
    if (!mDoNotClip) platform.setScissorRect(int32_t(mLeft), int32_t(mTop), int32_t(mRight), int32_t(mBottom));
    int r = 1;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        r = mChildren[i]->Render();
        // Leaving the loop early still reaches the clearing of the clip below, so the clip does
        // not outlast the children.
        if (r == 2) break;
    }
    if (!mDoNotClip) platform.clearScissorRect();
    return r;
}

int GUIComponentScreen::Update() {
    if (!mActive) return 1;
    const int r = UpdateChildren();
    if (r == 2) return 2;
    for (IGUIComponent* c : mComponents) c->Update(this);
    return r;
}

int GUIComponentScreen::Activate() {
    // Nested screens are activated first, so this screen's components find them already active.
    for (GUIControlBase* child : mChildren)
        if (child && child->mType == kGUIComponentScreen) static_cast<GUIComponentScreen*>(child)->Activate();
    for (IGUIComponent* c : mComponents) c->Activate(this);
    return 1;
}

GUIControlBase* GUIComponentScreen::FindControlByName(const char* name) {
    if (name && std::strcmp(mName, name) == 0) return this;
    return GUIContainer::FindControlByName(name);
}

GUIControlBase* GUIComponentScreen::FindControl(int type, const char* name) {
    if (type == kGUIComponentScreen && name && std::strcmp(mName, name) == 0) return this;
    return GUIContainer::FindControl(type, name);
}

// SetActive reaches the ordinary controls and the components at every depth, but it is not called
// on the screens themselves.
void GUIComponentScreen::SetActiveAll(int active) {
    for (GUIControlBase* child : mChildren) {
        if (!child) continue;
        if (child->mType == kGUIComponentScreen)
            static_cast<GUIComponentScreen*>(child)->SetActiveAll(active);
        else
            child->SetActive(active);
    }
    for (IGUIComponent* c : mComponents) c->SetActive(active);
}

// Works in two passes: the clones are appended first, then the selection component is looked up
// among them by name. A source named "TableSelect_SelectionIcon" is matched by
// "TableSelect_SelectionIcon_copy"; without that copy the selection becomes null. When the source
// has no component of that name, the selection is left as it was.
int GUIComponentScreen::CloneComponentsFrom(const GUIComponentScreen& other) {
    for (IGUIComponent* c : other.mComponents) {
        if (!c->CanClone()) continue;
        if (IGUIComponent* copy = c->Clone()) mComponents.push_back(copy);
    }
    for (IGUIComponent* c : other.mComponents) {
        if (std::strcmp(c->GetName(), "TableSelect_SelectionIcon") != 0) continue;
        mSelectionComponent = nullptr;
        for (IGUIComponent* mine : mComponents)
            if (std::strcmp(mine->GetName(), "TableSelect_SelectionIcon_copy") == 0) {
                mSelectionComponent = mine;
                break;
            }
        break;
    }
    return int(mComponents.size());
}

void GUIComponentScreen::MoveTo(const CVector2& position) {
    // The offset is taken before the edges change. A screen moved from (100, 50) to (130, 40) has
    // the offset (30, -10), so a child at (110, 60) goes to (140, 50).
    const float dx = position.x - mLeft, dy = position.y - mTop;
    mLeft += dx;
    mRight += dx;
    mTop += dy;
    mBottom += dy;
    for (GUIControlBase* child : mChildren) {
        if (!child) continue;
        CVector2 at{};
        child->GetPosition(&at);
        const CVector2 to{at.x + dx, at.y + dy};
        // Buttons, labels and nested screens bring their own parts along through their own move
        // methods, and the continue then skips the plain SetPosition. A control whose class does
        // not match its type number falls through to SetPosition.
        switch (child->mType) {
        case kGUIButton:
            if (auto* button = dynamic_cast<GUIButtonGeneric*>(child)) {
                button->MoveTo(to);
                continue;
            }
            break;
        case kGUITextLabel:
            if (auto* label = dynamic_cast<GUITextLabel*>(child)) {
                label->MoveWithSubLabels(to);
                continue;
            }
            break;
        case kGUIComponentScreen:
            static_cast<GUIComponentScreen*>(child)->MoveTo(to);
            continue;
        default:
            break;
        }
        child->SetPosition(to);
    }
}

void GUIComponentScreen::NotifyComponents(int direction) {
    for (IGUIComponent* c : mComponents) c->OnNavigate(direction);
}

IGUIComponent* GUIComponentScreen::FindComponent(const char* name) {
    if (!name) return nullptr;
    for (IGUIComponent* c : mComponents)
        if (std::strcmp(c->GetName(), name) == 0) return c;
    for (GUIControlBase* child : mChildren)
        if (child && child->mType == kGUIComponentScreen)
            if (IGUIComponent* found = static_cast<GUIComponentScreen*>(child)->FindComponent(name)) return found;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Directional navigation
// ---------------------------------------------------------------------------------------------

void GUIComponentScreen_GetEdge(GUIControlBase* c, int direction, float* edge, float* low, float* high) {
    *edge = 0.0f;
    *low = 0.0f;
    *high = -1.0f;
    // The span set above runs from 0 to -1; a low end above the high end is how callers recognise
    // an empty span, and an unknown direction leaves it so.
    switch (direction) {
    case 0:
        *edge = c->mTop;
        break;
    case 1:
        *edge = c->mBottom;
        break;
    case 2:
        *edge = c->mLeft;
        break;
    case 3:
        *edge = c->mRight;
        break;
    default:
        return;
    }
    if (direction <= 1) {
        *low = c->mLeft;
        *high = c->mRight;
    } else {
        *low = c->mTop;
        *high = c->mBottom;
    }
}

namespace {
// A span across the direction cut to the part of it the group shows.
void ClampToGroup(GUIControlBase* group, int direction, float* low, float* high) {
    // Spans that do not meet come out empty: 300 to 400 cut to a group showing 0 to 250 gives 300
    // to 250.
    if (*low > *high) return;
    float groupEdge = 0.0f, groupLow = 0.0f, groupHigh = 0.0f;
    GUIComponentScreen_GetEdge(group, direction, &groupEdge, &groupLow, &groupHigh);
    if (groupLow > groupHigh) return;
    *low = std::max(*low, groupLow);
    *high = std::min(*high, groupHigh);
}
} // namespace

// Looks at the direct child screens of the container and goes deeper only into screen groups. The
// best candidate so far is written straight to gFocusedComponentScreen, so when nothing fits the
// old focus stays.
int GUIComponentScreen_FindNearestScreen(GUIControlBase* container, int direction, float low, float high,
                                        float edge, float best) {
    int answer = 1;
    auto* parent = dynamic_cast<GUIContainer*>(container);
    if (!parent) return answer;
    for (size_t i = 0; i < parent->mChildren.size(); ++i) {
        GUIControlBase* child = parent->mChildren[i];
        if (!child || child->mType != kGUIComponentScreen) continue;
        auto* screen = static_cast<GUIComponentScreen*>(child);
        if (screen->mChildren.empty()) continue;
        if (screen->mScreenGroup) {
            // A group is never a candidate itself. The search inside it starts with a fresh limit,
            // and a hit there ends the whole search, whatever distance was found before.
            if (GUIComponentScreen_FindNearestScreen(screen, direction, low, high, edge, FLT_MAX) == 0) return 0;
            continue;
        }
        if (!screen->mSelectionComponent) continue;
        float e = 0.0f, l = 0.0f, h = 0.0f;
        GUIComponentScreen_GetEdge(screen, direction, &e, &l, &h);
        // A screen of a group lies beside a screen only where the group shows it (as a direction
        // out of it looks, in NavigateFrom): Left from Back, beside the grid's rows scrolled out of
        // sight, went into the grid and not to the sort buttons beside it.
        if (static_cast<GUIComponentScreen*>(container)->mScreenGroup && l <= h) {
            ClampToGroup(container, direction, &l, &h);
            if (l > h) continue; // wholly out of sight
        }
        // The distance runs between edges on the same side. Going right from a right edge at 200,
        // a screen whose right edge is at 450 is 250 away.
        const float d = (direction == 0 || direction == 2) ? edge - e : e - edge;
        // The starting screen has distance 0 and drops out here, as does one whose edge is level
        // with it or behind it. Spans that only touch still count as side by side.
        if (d - 0.0001f < 0.0f || low > h || l > high) continue;
        // With equal distances the earlier child wins.
        if (d < best) {
            best = d;
            gFocusedComponentScreen = screen;
            answer = 0;
        }
    }
    return answer;
}

int GUIComponentScreen_FocusNearestButton(int direction, GUIControlBase* from) {
    GUIComponentScreen* focused = gFocusedComponentScreen;
    if (!focused || !focused->mSelectionComponent) return 0;
    GUIControlBase* target = nullptr;
    // Without a starting control no button is chosen, and the selection component is given a null
    // target.
    if (from) {
        CVector2 at{};
        from->GetPosition(&at);
        const float cx = at.x + (from->mRight - at.x) / 2.0f;
        const float cy = at.y + (from->mBottom - at.y) / 2.0f;
        float bestDistance = FLT_MAX;
        for (GUIControlBase* child : focused->mChildren) {
            if (!child || child->mType != kGUIButton) continue;
            const float bx = (child->mLeft + child->mRight) / 2.0f - cx;
            const float by = (child->mTop + child->mBottom) / 2.0f - cy;
            // The squared distance is enough for comparing: offsets of (30, 40) give 2500 and beat
            // (60, 0) with 3600.
            const float d = bx * bx + by * by;
            if (d < bestDistance) {
                bestDistance = d;
                target = child;
            }
        }
    }
    // IGUINavigationTarget is a separate interface, so it takes a dynamic_cast to reach it. A
    // selection component without it is not told, yet the answer is still 1.
    if (auto* navigation = dynamic_cast<IGUINavigationTarget*>(focused->mSelectionComponent))
        navigation->SetCurrentFromNavigation(direction, target, 1);
    return 1;
}

int GUIComponentScreen::NavigateFrom(int direction, GUIControlBase* from) {
    // A screen that is not nested in another component screen has no neighbours to move to.
    if (!mParent || mParent->mType != kGUIComponentScreen) return 1;
    float edge = 0.0f, low = 0.0f, high = 0.0f;
    GUIComponentScreen_GetEdge(this, direction, &edge, &low, &high);
    // A screen of a group (a category of the table grid) reaches past the group's rectangle, where
    // its rows are scrolled out of sight: only the span the group shows counts, else a screen
    // beside the hidden rows (the sort buttons below the grid) would be taken for one beside it.
    if (static_cast<GUIComponentScreen*>(mParent)->mScreenGroup) ClampToGroup(mParent, direction, &low, &high);
    GUIControlBase* outermost = this;
    while (outermost->mParent) outermost = outermost->mParent;
    const int found = GUIComponentScreen_FindNearestScreen(outermost, direction, low, high, edge, FLT_MAX);
    // This also runs when no screen was found: the focused screen is then still the earlier one,
    // and its nearest button is passed to its selection component again while the answer stays 1.
    if (gFocusedComponentScreen) {
        if (!GUIComponentScreen_FocusNearestButton(direction, from)) return 1;
    }
    return found;
}
