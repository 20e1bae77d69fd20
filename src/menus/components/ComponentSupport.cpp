/*
 * Helper functions shared by the menu components: they read values from a control's specification,
 * load resources, find and move controls, and convert points between layout and window. The
 * conversions rest on one letterbox calculation, which takes the client and back-buffer sizes from
 * the menu platform's hooks at each call, so a resized window needs no update here.
 * Component_SnapCursor chains the layout conversion with the platform's screen conversion to place
 * the mouse.
 */
#include "menus/components/ComponentSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUITextLabel.h"
#include "menus/MenuPlatform.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUIComponentSpecification.h"

#include "engine/CResourceManager.h"
#include "engine/Str.h"

#include <cmath>
#include <cstring>

// The difference is measured against the larger magnitude: 100 and 101 differ by about 0.0099,
// which is equal at a tolerance of 0.02. Two zeros are answered first to avoid dividing by zero;
// zero against any other finite value gives 1, however small that value is.
bool FloatNearlyEqual(float a, float b, float tolerance) {
    const float larger = std::fmax(std::fabs(a), std::fabs(b));
    if (larger == 0.0f) return true;
    return std::fabs(a - b) / larger < tolerance;
}

void Component_ReadName(GUIControlSpecification* spec, GUINamedComponent* component) {
    char name[kGUIComponentNameSize * 2] = {};
    spec->GetString("mName", name, int(sizeof name));
    component->SetComponentName(name);
}

void Component_ReadString(GUIControlSpecification* spec, const char* key, char* out, int outSize) {
    if (!out || outSize <= 0) return;
    out[0] = '\0';
    spec->GetString(key, out, outSize);
}

int Component_ReadInt(GUIControlSpecification* spec, const char* key, int fallback) {
    return GUISpec_ReadNumber(spec, key, fallback);
}

float Component_ReadFloat(GUIControlSpecification* spec, const char* key, float fallback) {
    const DatabaseValue* v = spec->Find(key);
    if (!v) return fallback;
    switch (v->type) {
    case kDatabaseFloat: {
        float f = 0.0f;
        // The payload holds the float's bytes, and memcpy reads them without breaking the
        // alignment or aliasing rules.
        std::memcpy(&f, v->payload, sizeof f);
        return f;
    }
    case kDatabaseString: {
        const char* cursor = reinterpret_cast<const char*>(v->payload);
        float f = 0.0f;
        return ParseReadDecimal(&cursor, &f) ? f : fallback;
    }
    default:
        return float(GUISpec_ReadNumber(spec, key, int(fallback)));
    }
}

GUIButtonGeneric* Component_AsButton(GUIControlBase* control) {
    if (!control || control->mType != kGUIButton) return nullptr;
    return dynamic_cast<GUIButtonGeneric*>(control);
}

int Component_ChildIndex(const GUIComponentScreen* screen, const GUIControlBase* control) {
    if (!screen) return -1;
    for (size_t i = 0; i < screen->mChildren.size(); ++i)
        if (screen->mChildren[i] == control) return int(i);
    return -1;
}

void Component_ReloadResource(RSID rsid) {
    CResourceManager* rm = CResourceManager::Instance();
    if (rm->IsLoaded(rsid)) rm->UnloadResource(rsid);
    rm->LoadResource(rsid);
}

// True only when this call did the loading: a resource that was already loaded gives false, as
// does id 0.
bool Component_LoadResource(RSID rsid) {
    CResourceManager* rm = CResourceManager::Instance();
    return rsid != 0 && !rm->IsLoaded(rsid) && rm->LoadResource(rsid) && rm->IsLoaded(rsid);
}

CVector2 Component_Centre(const GUIControlBase* c) {
    return CVector2{(c->mLeft + c->mRight) * 0.5f, (c->mTop + c->mBottom) * 0.5f};
}

void Component_MoveBy(GUIControlBase* control, float dx, float dy) {
    if (!control) return;
    CVector2 at{};
    control->GetPosition(&at);
    const CVector2 to{at.x + dx, at.y + dy};
    // Buttons and text labels have moves of their own, the label's taking its sub-labels along;
    // other controls just get the new position.
    if (GUIButtonGeneric* button = Component_AsButton(control)) {
        button->MoveTo(to);
        return;
    }
    if (control->mType == kGUITextLabel)
        if (auto* label = dynamic_cast<GUITextLabel*>(control)) {
            label->MoveWithSubLabels(to);
            return;
        }
    control->SetPosition(to);
}

namespace component_support {

// The letterbox scale and the window's client size against the back buffer's.
struct Letterbox {
    float w, h; // client size
    float W, H; // back-buffer size
    // Back-buffer pixels times s give client pixels, the same factor in both directions.
    float s;
    bool byWidth; // the width fills the window (bars above and below)
};

bool ReadLetterbox(Letterbox* out) {
    const MenuPlatformHooks& platform = MenuPlatform();
    int32_t w = 0, h = 0, bw = 0, bh = 0;
    if (!platform.clientSize(&w, &h)) return false;
    platform.backBufferSize(&bw, &bh);
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return false;
    out->w = float(w);
    out->h = float(h);
    out->W = float(bw);
    out->H = float(bh);
    // The smaller ratio wins, so the whole picture fits. A client of 1920 by 1200 and a back
    // buffer of 1280 by 720 give 1.5 and about 1.67: s is 1.5, the picture is 1080 high and each
    // bar is 60.
    const float sx = out->w / out->W, sy = out->h / out->H;
    out->byWidth = sy >= sx;
    out->s = out->byWidth ? sx : sy;
    return true;
}

} // namespace component_support

// With those sizes a layout y of 100 becomes 60 + 150 = 210. On 0 the point is left unchanged.
int Component_LayoutToClient(int32_t* x, int32_t* y) {
    component_support::Letterbox b{};
    if (!component_support::ReadLetterbox(&b)) return 0;
    const int32_t cx = *x, cy = *y;
    if (b.byWidth) {
        *x = int32_t(float(cx) * b.s);
        *y = int32_t((b.h - b.H * b.s) * 0.5f + float(int32_t(float(cy) * b.s)));
    } else {
        *y = int32_t(float(cy) * b.s);
        *x = int32_t((b.w - b.W * b.s) * 0.5f + float(int32_t(float(cx) * b.s)));
    }
    return 1;
}

// The inverse takes the bar off before dividing: (210 - 60) / 1.5 = 100.
int Component_ClientToLayout(float* x, float* y) {
    component_support::Letterbox b{};
    if (!component_support::ReadLetterbox(&b) || b.s <= 0.0f) return 0;
    if (b.byWidth) {
        *x = *x / b.s;
        *y = (*y - (b.h - b.H * b.s) * 0.5f) / b.s;
    } else {
        *x = (*x - (b.w - b.W * b.s) * 0.5f) / b.s;
        *y = *y / b.s;
    }
    return 1;
}

CVector2 Component_SnapCursor(int32_t cx, int32_t cy) {
    int32_t px = cx, py = cy;
    const MenuPlatformHooks& platform = MenuPlatform();
    // The cursor moves only if both conversions succeed; the layout point is returned either way.
    if (Component_LayoutToClient(&px, &py) && platform.clientToScreen(&px, &py))
        platform.setCursorPos(px, py);
    return CVector2{float(cx), float(cy)};
}
