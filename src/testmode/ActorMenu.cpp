/*
 * Edits live scene actors through a column of text lines. The constructor fills the list of actor
 * names and takes a snapshot of positions, rotations and scales; these four lists share one index
 * and have to grow together. ActorLabel::AdjustValue then does the work: it acts on the selected
 * actor and reprints its own line. Changes that affect other lines set mRefreshLines, which
 * ActorMenu::Update turns into a refresh of the menu after moving the marker. The shared state is
 * the global ActorTestState, which outlives the menu, so the lists, the marker and the chosen axes
 * are still there when the menu opens again.
 */
#include "testmode/ActorMenu.h"

#include "engine/KeyedFile.h"
#include "engine/ResourceArchive.h"
#include "engine/Str.h"
#include "platform/ControllerState.h"
#include "platform/ILighting.h"
#include "scene/CActor.h"
#include "scene/CAnimatedActor.h"
#include "scene/CEnvironmentActor.h"
#include "scene/CLightActor.h"
#include "scene/CMovingActor.h"
#include "scene/CSimObject.h"
#include "scene/CSkeletalActor.h"
#include "scene/CStaticActor.h"
#include "scene/RenderServices.h"
#include "table/CPBTable.h"
#include "table/CPBTableObject.h"
#include "table/TableGlobals.h"
#include "testmode/CameraMenu.h"
#include "testmode/StickEdit.h"
#include "testmode/TestModeState.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// The values are positional and must follow the member order of ActorTestStateBlock. At start
// rotation steps Z (2), scale steps all axes (3), the add line offers environment actors (3) and
// no keyed file is open (-1).
ActorTestStateBlock ActorTestState = {nullptr, 0, nullptr, nullptr, {}, 0, 2, 3, 0, {}, nullptr, nullptr,
                                      nullptr, 3, 0,       0,       0,  0, 0, 0, 0, 0,  0,       -1};

namespace actor_menu {

// Where the menu looks for the table's enum file.
constexpr const char* kEnumFolder = "PC11\\Resource\\Tables";
// Indexed by the number GetActorType returns; 0 doubles as "no actor", which is what TypeOf gives
// for null.
const char* const kTypeNames[7] = {"NONE", "STATIC", "MOVING", "ENV", "ANIM", "SKELETAL", "LIGHT"};
// Indexed by mRotateAxis and mScaleAxis, in the axis order AxisStep uses.
const char* const kAxisNames[4] = {"_X", "_Y", "_Z", "_ALL"};
// Same order as the pointer array in the kTexCoords case, so the two must be changed together.
const char* const kTexNames[4] = {"U_Value", "U_Delta", "V_Value", "V_Delta"};

ActorTestStateBlock& S() {
    return ActorTestState;
}

CActorManager* Actors() {
    return CActorManager::GetInstance();
}

// Null gives 0, so the range checks on the type (1 to 6, or 1 to 5) also reject a missing actor.
int TypeOf(const CActor* a) {
    return a ? a->GetActorType() : 0;
}

// The list holds names, not pointers, so the actor is looked up again at each call. A missing list
// or an index outside it gives null.
CActor* ActorAt(int index) {
    if (!S().mActorNames || index < 0 || index >= int(S().mActorNames->size())) return nullptr;
    return Actors()->FindActorByString((*S().mActorNames)[size_t(index)]);
}

// The pointer belongs to the string in the list, so it must not be kept across an insertion or a
// clear. CopyName copies the part it needs for this reason.
const char* NameAt(int index) {
    if (!S().mActorNames || index < 0 || index >= int(S().mActorNames->size())) return "";
    return (*S().mActorNames)[size_t(index)].c_str();
}

// Does nothing until both the marker and a selected actor exist, so it can be called at any stage
// of building the menu.
void MoveMarker() {
    if (S().mMarker && S().mSelectedActor) S().mMarker->SetPosition(S().mSelectedActor->GetPosition());
}

// Lights and actors without a transform report zero rotation. ActorTest_ResetTransform skips the
// rotation of the same actors, so the placeholder is not written back to them.
CVector3 RotationOf(CActor* a) {
    CSimObject* sim = a && TypeOf(a) != kActorLight ? a->GetTransform() : nullptr;
    return sim ? *sim->GetRotation() : CVector3{0.0f, 0.0f, 0.0f};
}

// Without a visible object the scale reads as 1, the neutral value, which only fills the slot in
// the saved list.
CVector3 ScaleOf(CActor* a) {
    CVisibleModelObject* v = a ? a->GetVisible() : nullptr;
    return v ? *v->GetScale() : CVector3{1.0f, 1.0f, 1.0f};
}

// Inserts one entry at the same place in all three saved lists. A null actor still gets an entry
// (zero position and rotation, scale 1), because skipping it would shift the later actors away
// from their names.
void SaveTransform(CActor* a, int at) {
    const CVector3 p = a ? a->GetPosition() : CVector3{0.0f, 0.0f, 0.0f};
    // The index is worked out once, before the first insertion changes the size it is clamped to.
    const size_t i = size_t(std::min<int>(at, int(S().mSavedPositions->size())));
    S().mSavedPositions->insert(S().mSavedPositions->begin() + long(i), p);
    S().mSavedRotations->insert(S().mSavedRotations->begin() + long(i), RotationOf(a));
    S().mSavedScales->insert(S().mSavedScales->begin() + long(i), ScaleOf(a));
}

// The entry count of a model package; the largest count when the package is not there.
uint32_t PackageCount(int32_t package) {
    if (package == 0) return 0;
    // Accepts the package number either in the low half or already in the high half: 0x3 and
    // 0x30000 both become 0x30000.
    const RSID rsid = RSID(uint32_t(package) & 0xFFFF0000u ? uint32_t(package) >> 16 : uint32_t(package))
                      << 16;
    ResourceRecord* record = nullptr;
    void* data = LoadResource(rsid);
    // With the largest count as the answer, the "index + 1 < count" tests in Add keep stepping
    // upward instead of being held at entry 0.
    if (!LookupResource(rsid, &record) || !record || !data) return 0xFFFFFFFFu;
    uint32_t count;
    // The count is the first four bytes of the resource; memcpy reads them without asking for an
    // aligned pointer.
    std::memcpy(&count, data, sizeof count);
    return count;
}

// The text is emptied first, so without an open enum file the caller prints an empty name rather
// than an uninitialised buffer.
void EntryName(int32_t package, uint32_t index, char* out, int size) {
    out[0] = 0;
    if (S().mEnumSlot >= 0) KeyedFile_GetOffsetNameById(package, int(index), S().mEnumSlot, out, size);
}

// Axis 3 passes all three tests and moves x, y and z by the same step.
bool AxisStep(CVector3& v, uint32_t axis, float d) {
    if (axis == 0 || axis == 3) v.x += d;
    if (axis == 1 || axis == 3) v.y += d;
    if (axis == 2 || axis == 3) v.z += d;
    return true;
}

// Brings an angle into 0 to 360 by whole turns: 360.5 becomes 0.5 and -1 becomes 359. The loops
// run once per turn, which suits the one-degree steps of the rotation line.
float Wrap360(float a) {
    while (a >= 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    return a;
}

// One bit of the visible object's flag word: the mask and whether "TRUE" means the bit set.
struct FlagLine {
    int kind;
    uint32_t bit;
    // False for bits that switch something off: with 0x10 set, Z_WRITE reads "FALSE".
    bool trueWhenSet;
    const char* format;
};
// These kinds have no case of their own in AdjustValue; its default branch finds them here, so
// another single-bit line needs an entry here and a line in the constructor.
const FlagLine kFlags[] = {
    {ActorMenu::kShadowLight, 0x40, true, "Shadow Cast On: %s"},
    {ActorMenu::kZWrite, 0x10, false, "Z_WRITE: %s"},
    {ActorMenu::kZTest, 0x8, false, "Z_TEST: %s"},
    {ActorMenu::kNoBackCull, 0x100, true, "NO_BACK_CULL: %s"},
    {ActorMenu::kAnisotropic, 0x400, true, "ANISOTROPIC: %s"},
};

// The copy name of the selected actor: "base.n" with the first free n from 1 to 19; false when
// the base is too long or every number is taken.
bool CopyName(char* out, int size, char* base) {
    const char* name = NameAt(S().mSelectedIndex);
    int n = 0;
    while (name[n] && name[n] != '.') {
        // The base may hold 124 characters: with ".19" and the closing zero that makes 128, the
        // size of both buffers in Copy.
        if (n >= 124) return false;
        base[n] = name[n];
        ++n;
    }
    // Cutting at the first dot means a copy of "post.1" is again based on "post" and becomes
    // "post.2", not "post.1.1".
    base[n] = 0;
    for (int k = 1; k <= 19; ++k) {
        StrPrintf(out, size, "%s.%d", base, k);
        if (!Actors()->FindActorByString(CActorManager::String(out))) return true;
    }
    return false;
}

// Creates a registered actor of type T through the given manager method, then assigns the source's
// members to it. The static_cast is unchecked, so T must be the real class of the source;
// CopyActor ensures this by choosing T from the type number.
template <class T, int (CActorManager::*Create)(T**, const char*)>
CActor* CopyAs(CActor* from, const char* name) {
    T* copy = nullptr;
    if (!(Actors()->*Create)(&copy, name) || !copy) return nullptr;
    *copy = *static_cast<T*>(from);
    return copy;
}

// The case numbers are those of kTypeNames. Null and unknown types end in the default and give
// null, which Copy takes as a failure.
CActor* CopyActor(CActor* from, const char* name) {
    switch (TypeOf(from)) {
    case 1:
        return CopyAs<CStaticActor, &CActorManager::CreateStaticActor>(from, name);
    case 2:
        return CopyAs<CMovingActor, &CActorManager::CreateMovingActor>(from, name);
    case 3:
        return CopyAs<CEnvironmentActor, &CActorManager::CreateEnvironmentActor>(from, name);
    case 4:
        return CopyAs<CAnimatedActor, &CActorManager::CreateAnimatedActor>(from, name);
    case 5:
        return CopyAs<CSkeletalActor, &CActorManager::CreateSkeletalActor>(from, name);
    case 6:
        return CopyAs<CLightActor, &CActorManager::CreateLightActor>(from, name);
    default:
        return nullptr;
    }
}

// One class serves all the lines; mKind picks the case. Cases that do not apply to the selected
// actor return without printing, some with 0 and some with 1, so the line keeps its earlier text.
class ActorLabel : public GUITestModeItem {
public:
    ActorLabel(GUIControlBase* menu, const char* text, int kind) : GUITestModeItem(menu, text), mKind(kind) {}

    int AdjustValue(int action) override {
        CActor* a = S().mSelectedActor;
        const int type = TypeOf(a);
        // Two groups of actions: right and left change a value, while a switch such as Visible
        // also reacts to accept.
        const bool adjust = action == kTestRight || action == kTestLeft;
        const bool toggle = adjust || action == kTestAccept;
        CVisibleModelObject* vis = a ? a->GetVisible() : nullptr;
        switch (mKind) {
        case ActorMenu::kName:
            if (adjust) Walk(action);
            {
                // The playfield object that owns the actor names it; "(NULL)" without one.
                auto* owner = a ? dynamic_cast<PBActorOwner*>(a->mOwner) : nullptr;
                const char* name = owner && owner->mObject ? owner->mObject->mName : nullptr;
                Printf("%s Actor Name: %s", kTypeNames[type >= 0 && type < 7 ? type : 0],
                       name ? name : "(NULL)");
            }
            return 1;
        case ActorMenu::kCopy:
            return Copy(action);
        // Accept moves the actor with the sticks, and right puts it back at mUndoPosition. The
        // marker follows in either case.
        case ActorMenu::kPosition: {
            if (!a) return 1;
            CVector3 p = a->GetPosition();
            if (action == kTestRight) {
                a->SetPosition(S().mUndoPosition);
                p = S().mUndoPosition;
            } else if (action == kTestAccept) {
                // The undo position is taken only on the call where A has just gone down and
                // before the stick movement is added, so right undoes the whole drag and not just
                // its last step.
                if ((gMergedController.mButtons & BUTTON_A) && (gMergedController.mChanged & BUTTON_A))
                    S().mUndoPosition = p;
                p = StickEdit_Move(p, StickEdit_Factor(BUTTON_LT, 2.0f, BUTTON_RT, 0.3f, 0.05f));
                a->SetPosition(p);
            }
            MoveMarker();
            Printf("Position: x = %0.2f y = %0.2f z = %0.2f", p.x, p.y, p.z);
            return 1;
        }
        case ActorMenu::kRotation: {
            // Type 6, the light, is left out here although it can be scaled and hidden; RotationOf
            // and ActorTest_ResetTransform treat lights the same way.
            if (type < 1 || type > 5 || !a->GetTransform()) return 0;
            CVector3 r = *a->GetTransform()->GetRotation();
            if (adjust) AxisStep(r, S().mRotateAxis, action == kTestRight ? 1.0f : -1.0f);
            if (action == kTestAccept) S().mRotateAxis = (S().mRotateAxis + 1) % 4;
            // The wrapped angles are written back even if nothing was stepped, so merely showing
            // the line brings the actor's rotation into 0 to 360.
            r = {Wrap360(r.x), Wrap360(r.y), Wrap360(r.z)};
            a->GetTransform()->SetRotation(r);
            Printf("Rotation%s: x = %0.2f y = %0.2f z = %0.2f", kAxisNames[S().mRotateAxis % 4], r.x, r.y,
                   r.z);
            return 1;
        }
        case ActorMenu::kScale: {
            if (type < 1 || type > 6 || !vis) return 0;
            CVector3 s = *vis->GetScale();
            if (adjust) AxisStep(s, S().mScaleAxis, action == kTestRight ? 0.1f : -0.1f);
            // Accept goes round X, Y, Z and all three; from the initial 3 the next axis is 0, X.
            if (action == kTestAccept) S().mScaleAxis = (S().mScaleAxis + 1) % 4;
            vis->SetScale(s);
            Printf("Scale%s: x = %0.2f y = %0.2f z = %0.2f", kAxisNames[S().mScaleAxis % 4], s.x, s.y, s.z);
            return 1;
        }
        case ActorMenu::kVisible: {
            if (type < 1 || type > 6 || !vis) return 0;
            int on = vis->IsVisible();
            if (toggle) on = !on;
            vis->SetVisible(on);
            Printf("Visible: %s", on ? "TRUE" : "FALSE");
            return 1;
        }
        case ActorMenu::kLightNum: {
            if (!a) return 1;
            ILighting* lighting = Scene_Services().lighting;
            // A missing lighting service counts as zero sets, which the clamp below turns into
            // index -1.
            const int count = lighting ? lighting->GetLightSetCount() : 0;
            // Right and left wrap: with 4 sets, right goes from 3 to 0 and left from 0 to 3.
            if (action == kTestRight) a->mLightSet = a->mLightSet + 1 >= count ? 0 : a->mLightSet + 1;
            if (action == kTestLeft) a->mLightSet = a->mLightSet - 1 < 0 ? count - 1 : a->mLightSet - 1;
            // Without light sets the index stays at "none".
            if (a->mLightSet >= count) a->mLightSet = count - 1;
            LightSet* set = a->mLightSet >= 0 && lighting ? lighting->GetLightSet(a->mLightSet) : nullptr;
            if (set)
                Printf("Light Num %d: %s", a->mLightSet, set->name);
            else
                Printf("No Light Set");
            return 1;
        }
        case ActorMenu::kPriority:
            if (!a) return 1;
            if (action == kTestRight) ++a->mDrawPriority;
            // Priority stops at 0 going down; there is no upper stop here.
            if (action == kTestLeft && a->mDrawPriority > 0) --a->mDrawPriority;
            Printf("DrawPriority: %d", int(a->mDrawPriority));
            return 1;
        case ActorMenu::kCastShadow: {
            if (!a) return 1;
            auto& casters = Actors()->mShadowCasters;
            // The list itself is the state, so it is searched each time. An actor is added only
            // when the search did not find it, which keeps it from being entered twice.
            bool in = std::find(casters.begin(), casters.end(), a) != casters.end();
            if (toggle) {
                if (in)
                    Actors()->RemoveShadowCaster(a);
                else
                    casters.push_back(a);
                in = !in;
            }
            Printf("Cast Shadow: %s", in ? "TRUE" : "FALSE");
            return 1;
        }
        case ActorMenu::kAlphaTest: {
            if (type < 1 || type > 6 || !vis) return 0;
            if (action == kTestAccept) vis->SetFlags(0x200, !vis->TestFlags(0x200));
            // Right and left change the level only while the test is on, in steps of 1 between 0
            // and 255; accept is the way to switch it on.
            if (adjust && vis->TestFlags(0x200)) {
                float level = vis->GetAlphaTestLevel() + (action == kTestRight ? 1.0f : -1.0f);
                level = level > 255.0f ? 255.0f : level < 0.0f ? 0.0f : level;
                vis->SetAlphaTestLevel(level);
                vis->SetFlags(0x200, 1);
            }
            if (vis->TestFlags(0x200))
                Printf("ALPHA_TEST Level: %0.2f", vis->GetAlphaTestLevel());
            else
                Printf("ALPHA_TEST: %s", "FALSE");
            return 1;
        }
        case ActorMenu::kTexCoords: {
            if (!a) return 1;
            // Pointers into the actor, so the steps below take effect at once. The order matches
            // kTexNames.
            float* values[4] = {&a->mUVOffsetU, &a->mUVSpeedU, &a->mUVOffsetV, &a->mUVSpeedV};
            const int item = S().mTexCoordItem & 3;
            float& v = *values[item];
            // Stepping past one end jumps to the other: right from 1.0 gives -1.0.
            if (action == kTestRight) v = v + 0.001f > 1.0f ? -1.0f : v + 0.001f;
            if (action == kTestLeft) v = v - 0.001f < -1.0f ? 1.0f : v - 0.001f;
            // Returns without printing; the refresh request gets the newly chosen value shown.
            if (action == kTestAccept) {
                S().mTexCoordItem = (item + 1) & 3;
                S().mRefreshLines = 1;
                return 1;
            }
            Printf("%s: %0.4f", kTexNames[item], v);
            return 1;
        }
        case ActorMenu::kAddActor:
            return Add(action);
        case ActorMenu::kReset:
            if (adjust) S().mResetAll = !S().mResetAll;
            // Accept works only with B held as well, so a single press does not throw the edits
            // away. Right and left choose between one actor and all.
            if (action == kTestAccept && (gMergedController.mButtons & BUTTON_B)) {
                if (!S().mResetAll) {
                    ActorTest_ResetTransform(a, S().mSelectedIndex);
                } else if (S().mActorNames) {
                    // The loop index serves both the names and the saved transforms. A name that
                    // finds no actor gives null, which ActorTest_ResetTransform ignores.
                    for (int k = 0; k < int(S().mActorNames->size()); ++k)
                        ActorTest_ResetTransform(ActorAt(k), k);
                }
                S().mRefreshLines = 1;
            }
            Printf("%s", S().mResetAll ? "Reset ALL pos,rot,scale" : "Reset Actor pos,rot,scale");
            return 1;
        default:
            for (const FlagLine& f : kFlags) {
                if (f.kind != mKind) continue;
                if (type < 1 || type > 6 || !vis) return 0;
                if (toggle) vis->SetFlags(f.bit, !vis->TestFlags(f.bit));
                const bool set = vis->TestFlags(f.bit) != 0;
                // The line reads "TRUE" when the bit agrees with trueWhenSet: Z_TEST with 0x8
                // clear is false == false, so "TRUE".
                Printf(f.format, set == f.trueWhenSet ? "TRUE" : "FALSE");
                return 1;
            }
            return 1;
        }
    }

    // Right and left walk the actor list without wrapping.
    static void Walk(int action) {
        // Without a list the last index is -1, so right cannot move. The actor is looked up afresh
        // even when the index stays at an end.
        const int last = S().mActorNames ? int(S().mActorNames->size()) - 1 : -1;
        if (action == kTestRight && S().mSelectedIndex < last) ++S().mSelectedIndex;
        if (action == kTestLeft && S().mSelectedIndex > 0) --S().mSelectedIndex;
        S().mSelectedActor = ActorAt(S().mSelectedIndex);
        S().mRefreshLines = 1;
    }

    // Right and left choose the source, and accept makes the copy, selects it and lists it beside
    // its base.
    int Copy(int action) {
        char name[128], base[128];
        // The free name is worked out on every call, so the line shows in advance what accept
        // would create.
        if (!CopyName(name, sizeof name, base)) return 0;
        if (action == kTestRight || action == kTestLeft) {
            Walk(action);
        } else if (action == kTestAccept) {
            CActor* from = S().mSelectedActor;
            const int type = TypeOf(from);
            if (type < 1 || type > 6) return 0;
            CActor* copy = CopyActor(from, name);
            if (!copy) return 0;
            S().mSelectedActor = copy;
            // Reads the number back out of the finished name by skipping the base and the dot:
            // "post.2" gives 2.
            const int n = std::atoi(name + std::strlen(base) + 1);
            for (int i = 0; S().mActorNames && i < int(S().mActorNames->size()); ++i) {
                if ((*S().mActorNames)[size_t(i)] != base) continue;
                // Places copies after their base in number order: with the base at 4, "post.1"
                // goes to 5 and "post.2" to 6. The clamp keeps the position within the list when
                // it is shorter.
                const int at = std::min<int>(i + n, int(S().mActorNames->size()));
                S().mActorNames->insert(S().mActorNames->begin() + at, CActorManager::String(name));
                // Must use the same position as the name insertion above; otherwise a later reset
                // would give actors each other's transforms.
                SaveTransform(copy, at);
                S().mSelectedIndex = at;
                break;
            }
            S().mRefreshLines = 1;
        }
        Printf("Copy Actor: %s", name);
        return 1;
    }

    // Right steps the model, left steps the animation, accept changes the kind, and accept with B
    // held adds the actor. Adding is done for environment actors only; the other kinds are just
    // displayed.
    int Add(int action) {
        ActorTestStateBlock& s = S();
        const bool env = s.mAddKind == 3;
        const int32_t models = env               ? s.mEnvModelPackage
                               : s.mAddKind == 4 ? s.mAnimModelPackage
                                                 : s.mSkelModelPackage;
        // Package 0 makes PackageCount return 0, so for environment actors left leaves the
        // animation index at 0.
        const int32_t anims = env ? 0 : s.mAddKind == 4 ? s.mAnimPackage : s.mSkelAnimPackage;
        if (action == kTestRight)
            s.mModelIndex = s.mModelIndex + 1 < PackageCount(models) ? s.mModelIndex + 1 : 0;
        if (action == kTestLeft) s.mAnimIndex = s.mAnimIndex + 1 < PackageCount(anims) ? s.mAnimIndex + 1 : 0;
        if (action == kTestAccept) {
            if (gMergedController.mButtons & BUTTON_B) {
                if (env && s.mEnvModelPackage != 0) ActorTest_AddEnvironmentActor();
            } else {
                // Goes 3, 4, 5 and back to 3, and also brings a value outside that range to 3. The
                // indices restart because they belong to the previous kind's packages.
                s.mAddKind = s.mAddKind >= 5 || s.mAddKind < 3 ? 3 : s.mAddKind + 1;
                s.mModelIndex = s.mAnimIndex = 0;
            }
        }
        // A plain show must not ask for a refresh, or redrawing the line could request the next
        // redraw without end.
        if (action != kTestShow) s.mRefreshLines = 1;
        char model[512], anim[512];
        // Environment and animated kinds without a model package fall through to "Bad Dim"; the
        // skeletal kind is shown by number and needs no names.
        if (s.mAddKind == 3 && s.mEnvModelPackage) {
            EntryName(s.mEnvModelPackage, s.mModelIndex, model, sizeof model);
            Printf("Add ENV Actor: DIM %s", model);
        } else if (s.mAddKind == 4 && s.mAnimModelPackage) {
            EntryName(s.mAnimModelPackage, s.mModelIndex, model, sizeof model);
            EntryName(s.mAnimPackage, s.mAnimIndex, anim, sizeof anim);
            Printf("Add ANIM Actor: DIM %s, Anim %s", model, anim);
        } else if (s.mAddKind == 5) {
            Printf("Add SKELETAL Actor: DIM %d, Anim %d", int(s.mModelIndex), int(s.mAnimIndex));
        } else {
            Printf("Bad Dim");
        }
        return 1;
    }

    int mKind;
};

} // namespace actor_menu

int ActorTest_PrepareFileName() {
    char* name = ActorTestState.mEnumFileName;
    StrPrintf(name, sizeof ActorTestState.mEnumFileName, "%s",
              gCurrentTable ? gCurrentTable->mEnumFileName : "");
    // Looks at the last dot only, and in either letter case, so "a.b.CSV" becomes "a.b" while
    // "a.b" stays whole. The constructor can then append ".csv" exactly once.
    const char* dot = std::strrchr(name, '.');
    if (dot && strcasecmp(dot + 1, "csv") == 0) name[std::strlen(name) - 4] = 0;
    return 1;
}

// Creates an environment actor from the chosen model and selects it. The name and saved-transform
// lists must exist, so an ActorMenu has to have been built first.
void ActorTest_AddEnvironmentActor() {
    using namespace actor_menu;
    ActorTestStateBlock& s = S();
    char name[128];
    // The counter goes up before the creation, so a failed attempt uses up its number too. It is
    // not reset when the menu closes, which keeps later names different: newEnvActor1,
    // newEnvActor2 and so on.
    StrPrintf(name, sizeof name, "newEnvActor%d", ++s.mEnvironmentCount);
    CEnvironmentActor* actor = nullptr;
    if (!Actors()->CreateEnvironmentActor(&actor, name) || !actor) return;
    actor->SetModelRSID(s.mEnvModelPackage, int32_t(s.mModelIndex));
    actor->SetVisible(1);
    // Draws with the priority of the actor selected until now, so this has to come before the
    // selection changes below.
    if (s.mSelectedActor) actor->mDrawPriority = s.mSelectedActor->mDrawPriority;
    s.mActorNames->push_back(CActorManager::String(name));
    // The name was just appended, so size - 1 is its index and the saved transform lands in the
    // matching slot.
    SaveTransform(actor, int(s.mActorNames->size()) - 1);
    s.mSelectedIndex = int(s.mActorNames->size()) - 1;
    s.mSelectedActor = actor;
    MoveMarker();
}

// Puts one actor back to its saved position, rotation and scale. The index must be that of the
// actor's name in mActorNames.
void ActorTest_ResetTransform(CActor* actor, int index) {
    using namespace actor_menu;
    const int type = TypeOf(actor);
    // Type 0 covers a null actor. Checking the size of one saved list is enough because
    // SaveTransform lengthens all three together.
    if (type < 1 || type > 6 || index < 0 || index >= int(S().mSavedPositions->size())) return;
    actor->SetPosition((*S().mSavedPositions)[size_t(index)]);
    if (type != kActorLight && actor->GetTransform())
        actor->GetTransform()->SetRotation((*S().mSavedRotations)[size_t(index)]);
    if (actor->GetVisible()) actor->GetVisible()->SetScale((*S().mSavedScales)[size_t(index)]);
}

ActorMenu::ActorMenu() {
    using namespace actor_menu;
    ActorTestStateBlock& s = S();
    WayPointActor_LoadModels();
    ActorTest_PrepareFileName();
    // The four lists are allocated once and reused; the test on mActorNames stands for all of
    // them. Later openings clear and refill them.
    if (!s.mActorNames) {
        s.mActorNames = new CActorManager::StringList();
        s.mSavedPositions = new std::vector<CVector3>();
        s.mSavedRotations = new std::vector<CVector3>();
        s.mSavedScales = new std::vector<CVector3>();
    }
    s.mActorNames->clear();
    Actors()->GetActorNames(s.mActorNames);
    s.mSelectedIndex = 0;
    s.mSelectedActor = ActorAt(0);
    // Without a table the package is 0, which makes the add line show "Bad Dim" and blocks adding.
    s.mEnvModelPackage = gCurrentTable ? gCurrentTable->mResourceRange.first + 3 : 0;
    s.mAnimModelPackage = s.mSkelModelPackage = 0;
    s.mSavedPositions->clear();
    s.mSavedRotations->clear();
    s.mSavedScales->clear();
    // Runs after the names are in and the old snapshots are cleared, so entry k belongs to name k.
    // Reset therefore returns to the state at this opening, not to the start of the run.
    for (int k = 0; k < int(s.mActorNames->size()); ++k) SaveTransform(ActorAt(k), k);
    char file[1280];
    StrPrintf(file, sizeof file, "%s.csv", s.mEnumFileName);
    // With no file name nothing is opened, and -1 makes EntryName leave names empty.
    s.mEnumSlot = s.mEnumFileName[0] ? KeyedFile_Open(file, kEnumFolder) : -1;
    // The marker is created and registered once; later openings only make it visible again.
    if (!s.mMarker) {
        s.mMarker = new WayPointActor();
        Actors()->AddActor(s.mMarker, "EnvTestActor");
        s.mMarker->SetScale({2.0f, 2.0f, 2.0f});
    }
    s.mMarker->SetVisible(1);
    MoveMarker();

    const struct {
        const char* text;
        int kind;
    } lines[] = {
        {"Actor Name:", kName},           {"Copy Actor:", kCopy},      {"Position:", kPosition},
        {"Rotation:", kRotation},         {"Scale:", kScale},          {"Visible:", kVisible},
        {"LightNum:", kLightNum},         {"Priority:", kPriority},    {"Cast Shadow On:", kCastShadow},
        {"Shadow Light :", kShadowLight}, {"Z_WRITE:", kZWrite},       {"Z_TEST:", kZTest},
        {"NO_BACK_CULL:", kNoBackCull},   {"ALPHA_TEST:", kAlphaTest}, {"ANISOTROPIC:", kAnisotropic},
        {"TEXT_COORDS:", kTexCoords},     {"Add Actor:", kAddActor},   {"Reset Actor pos,rot,scale", kReset}};
    // Lines appear in table order. The kind is passed along separately because it is not always
    // the line's index: kPriority is 8 but sits at index 7.
    for (const auto& l : lines) Add<ActorLabel>(l.text, l.kind);
    Finish();
}

// The marker is hidden rather than deleted, as the next menu reuses it. Camera flight is switched
// back on in case the menu closes on the position line.
ActorMenu::~ActorMenu() {
    if (ActorTestState.mMarker) ActorTestState.mMarker->SetVisible(0);
    gTestCameraFlyEnabled = 1;
    if (ActorTestState.mEnumSlot >= 0) KeyedFile_CloseSlot(ActorTestState.mEnumSlot);
    // Marks the slot as closed so that it is neither read nor closed a second time.
    ActorTestState.mEnumSlot = -1;
}

// The flag is cleared before the refresh is requested, so a request made while the lines redraw is
// kept for the next update.
int ActorMenu::Update() {
    if (ActorTestState.mRefreshLines) {
        ActorTestState.mRefreshLines = 0;
        actor_menu::MoveMarker();
        mRefresh = 1;
    }
    return TestMenu::Update();
}

int ActorMenu::OnSelectionChanged(int direction) {
    // Index 2 is the position line. There the sticks move the actor, so they must not fly the
    // camera as well, and the position on arrival becomes the one that right restores.
    if (mSelectedIndex == 2) {
        gTestCameraFlyEnabled = 0;
        if (ActorTestState.mSelectedActor)
            ActorTestState.mUndoPosition = ActorTestState.mSelectedActor->GetPosition();
    } else {
        gTestCameraFlyEnabled = 1;
    }
    return TestMenu::OnSelectionChanged(direction);
}
