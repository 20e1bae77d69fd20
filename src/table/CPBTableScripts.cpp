/*
 * Plays timed scripts stored in one binary blob: each running instance walks its list of steps and
 * drives lamps, sounds, child scripts and a callback. Loading checks the offsets and counts that
 * the step, lamp group and name readers depend on, so it has to succeed before a script can start.
 * Update then runs once per frame: it runs the steps that are due, advances the instances' times
 * and drops finished sounds. Instances sit in an ordered array in which a later one wins a
 * contested lamp. Starting and stopping shift that array, so an instance is tracked by id, not by
 * position.
 */
#include "table/CPBTableScripts.h"

#include "engine/Log.h"
#include "engine/Str.h"
#include "platform/AudioVoices.h"
#include "platform/FrameTiming.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cmath>
#include <cstring>

namespace pb_table_scripts {

// Builds the word byte by byte, low byte first, so p needs no alignment and the host byte order
// does not matter: 10 27 00 00 gives 0x2710, or 10000.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float ReadFloat(const uint8_t* p) {
    const uint32_t bits = Read32(p);
    float f;
    // Copying the bits avoids reading an integer through a float pointer, which the aliasing rules
    // forbid.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The lamp object of a scripted lamp number: the lamp of the first lamp set that has one.
CPBLampBase* LampObject(int lamp) {
    CPBTable* table = gCurrentTable;
    if (!table || lamp < 0 || lamp >= kPBLampSetLamps) return nullptr;
    for (CPBLampSetBase* set : table->mLampGroups)
        if (set && set->lamps[lamp]) return set->lamps[lamp];
    return nullptr;
}

// Largest number of steps one instance may run in one update (a step table whose end step has a
// tiny time and a large script time otherwise loops for long).
constexpr int kMaxStepsPerUpdate = 10000;

} // namespace pb_table_scripts

// Decodes one record of 36 bytes without a bounds check; the caller must know that the whole
// record is readable.
PBScriptStep PBScriptStep_Read(const uint8_t* b) {
    using pb_table_scripts::Read32;
    using pb_table_scripts::ReadFloat;
    PBScriptStep s;
    s.time = Read32(b);
    s.value = static_cast<int32_t>(Read32(b + 4));
    s.extra = Read32(b + 8);
    s.target = static_cast<uint16_t>(b[12] | b[13] << 8);
    s.kind = b[14];
    s.flag = b[15];
    s.position = {ReadFloat(b + 16), ReadFloat(b + 20), ReadFloat(b + 24)};
    s.nearDistance = ReadFloat(b + 28);
    s.farDistance = ReadFloat(b + 32);
    return s;
}

CPBTableScripts::CPBTableScripts() {
    // Channel volumes are percentages, so 100 leaves a sound unscaled.
    for (int32_t& v : mChannelVolumes) v = 100;
}

CPBTableScripts::~CPBTableScripts() {
    mBlob = nullptr;
    mCount = 0;
    mSourceCount = 0;
}

// ---------------------------------------------------------------------------------------------
// The blob
// ---------------------------------------------------------------------------------------------

uint32_t CPBTableScripts::WordAt(uint64_t offset) const {
    // Testing offset > mBlobSize first keeps the subtraction from wrapping. A word that is not
    // wholly inside the blob reads as 0, just like a stored 0.
    if (!mBlob || offset > mBlobSize || mBlobSize - offset < 4) return 0;
    return pb_table_scripts::Read32(mBlob + offset);
}

uint32_t CPBTableScripts::Word(int index) const {
    return WordAt(uint64_t(index) * 4);
}

int CPBTableScripts::ScriptCount() const {
    return mBlob ? static_cast<int>(Word(kScriptCount)) : 0;
}

int CPBTableScripts::GroupCount() const {
    return mBlob ? static_cast<int>(Word(kScriptGroupCount)) : 0;
}

// Fetches the resource data, loading it if it is not yet in memory, and hands it to
// LoadFromMemory. The old script is unloaded first, so a failed load leaves none active.
bool CPBTableScripts::Load(RSID rsid, int lampOffset) {
    Unload();
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record) {
        DebugTrace("Table script %x does not exist\n", static_cast<unsigned>(rsid));
        return false;
    }
    if (!record->data) LoadResource(rsid);
    if (!record->data) {
        DebugTrace("Table script %x could not be loaded\n", static_cast<unsigned>(rsid));
        return false;
    }
    return LoadFromMemory(static_cast<const uint8_t*>(record->data), record->unpackedSize, lampOffset);
}

// Keeps the pointer and copies nothing, so the memory must outlive the loaded script. Everything
// is checked here because StepOf and NameMatches later read the blob directly.
bool CPBTableScripts::LoadFromMemory(const uint8_t* blob, uint32_t size, int lampOffset) {
    Unload();
    auto refuse = [&](const char* why) {
        DebugTrace("Table script refused: %s\n", why);
        mBlob = nullptr;
        mBlobSize = 0;
        return false;
    };
    if (!blob || size < kScriptHeaderSize) return refuse("shorter than its header");
    // The blob is set before the checks because Word and WordAt read through it; refuse clears it
    // again.
    mBlob = blob;
    mBlobSize = size;
    // StepOf computes step addresses from the end of the header, so no other place for the step
    // table can work.
    if (Word(kScriptSteps) != kScriptHeaderSize) return refuse("its step table does not follow the header");

    // An array of count entries of width bytes at offset lies inside the blob.
    auto fits = [&](uint64_t offset, uint64_t count, uint64_t width) {
        // Dividing the space left avoids an overflowing product. With size 100, offset 40 and
        // width 4, 60 / 4 allows 15 entries and refuses 16.
        return offset <= size && count <= (size - offset) / width;
    };
    const uint64_t groups = Word(kScriptGroupCount);
    if (!fits(Word(kScriptGroupFirst), groups, 4) || !fits(Word(kScriptGroupSize), groups, 4))
        return refuse("its lamp groups lie outside it");
    uint64_t members = 0;
    for (uint64_t g = 0; g < groups; ++g) {
        // The member table has no count of its own, so its length is taken from the group that
        // reaches furthest: groups 0+3 and 3+5 need 8 members. The 64-bit sum cannot wrap.
        const uint64_t end = uint64_t(WordAt(Word(kScriptGroupFirst) + 4 * g)) + WordAt(Word(kScriptGroupSize) + 4 * g);
        if (end > members) members = end;
    }
    if (!fits(Word(kScriptMembers), members, 2)) return refuse("its lamp group members lie outside it");

    const uint64_t scripts = Word(kScriptCount);
    if (!fits(Word(kScriptFirstStep), scripts, 4) || !fits(Word(kScriptStepCount), scripts, 4) ||
        !fits(Word(kScriptNames), scripts, 4))
        return refuse("its script tables lie outside it");
    uint64_t steps = 0;
    for (uint64_t s = 0; s < scripts; ++s) {
        // The number of steps is found the same way, as the furthest end of any script's range.
        const uint64_t end = uint64_t(WordAt(Word(kScriptFirstStep) + 4 * s)) + WordAt(Word(kScriptStepCount) + 4 * s);
        if (end > steps) steps = end;
        const uint64_t name = WordAt(Word(kScriptNames) + 4 * s);
        // The terminating zero must lie inside the blob too, since NameMatches runs strcmp on the
        // name in place.
        if (name >= size || std::memchr(blob + name, 0, size - name) == nullptr)
            return refuse("a script name lies outside it");
    }
    if (!fits(kScriptHeaderSize, steps, kScriptStepSize)) return refuse("its steps lie outside it");
    if (!fits(Word(kScriptNames2), Word(kScriptNameCount2), 4) || Word(9) > size || Word(11) > size)
        return refuse("a name table lies outside it");

    mTotalSteps = static_cast<uint32_t>(steps);
    mLampOffset = lampOffset;
    mCount = 0;
    mClock = 0;
    for (int32_t& v : mChannelVolumes) v = 100;
    return true;
}

// Frees the voices still held by sound sources and drops all instances without calling their
// finish functions. The blob memory itself is not released here.
void CPBTableScripts::Unload() {
    for (int i = 0; i < mSourceCount; ++i)
        if (mSources[i].voice) Audio_FreeVoice(&mSources[i].voice);
    mSourceCount = 0;
    mCount = 0;
    mBlob = nullptr;
    mBlobSize = 0;
    mTotalSteps = 0;
}

// An unknown script counts as having 0 steps, so callers that compare against this count never go
// on to StepOf.
uint32_t CPBTableScripts::StepCountOf(int script) const {
    if (!mBlob || script < 0 || uint32_t(script) >= Word(kScriptCount)) return 0;
    return WordAt(Word(kScriptStepCount) + 4ull * uint32_t(script));
}

// Step numbers are relative to the script: with a first step of 40, step 2 is record 42 of the
// table. There is no range check, so step must be below StepCountOf(script).
PBScriptStep CPBTableScripts::StepOf(int script, uint32_t step) const {
    const uint64_t index = uint64_t(WordAt(Word(kScriptFirstStep) + 4ull * uint32_t(script))) + step;
    return PBScriptStep_Read(mBlob + kScriptHeaderSize + index * kScriptStepSize);
}

// The last step's time serves as the length of one pass; Start uses it to place a looping script
// in its cycle.
uint32_t CPBTableScripts::LastStepTime(int script) const {
    const uint32_t steps = StepCountOf(script);
    return steps ? StepOf(script, steps - 1).time : 0;
}

// Adds the load-time offset in 64 bits so that a negative offset cannot wrap. With offset -1,
// target 1 is lamp 0 and target 0 gives -1, which SetLampState ignores.
int CPBTableScripts::LampOf(uint32_t target) const {
    const int64_t lamp = int64_t(target) + mLampOffset;
    return lamp >= 0 && lamp < kScriptLamps ? static_cast<int>(lamp) : -1;
}

int CPBTableScripts::GroupMember(int group, uint32_t member, uint32_t* count) const {
    *count = 0;
    if (!mBlob || group < 0 || uint32_t(group) >= Word(kScriptGroupCount)) return -1;
    *count = WordAt(Word(kScriptGroupSize) + 4ull * uint32_t(group));
    // The count is already written by now, so a caller can ask for member 0 just to learn the
    // group size.
    if (member >= *count) return -1;
    const uint64_t at =
        uint64_t(Word(kScriptMembers)) + 2 * (uint64_t(WordAt(Word(kScriptGroupFirst) + 4ull * uint32_t(group))) + member);
    if (at + 2 > mBlobSize) return -1;
    const int value = mBlob[at] | mBlob[at + 1] << 8;
    // Members are stored from 1 up, so a stored 5 is lamp 4, and 0 gives -1. Unlike LampOf, this
    // does not add mLampOffset.
    return value >= 1 && value <= kScriptLamps ? value - 1 : -1;
}

bool CPBTableScripts::NameMatches(int script, const char* upperName) const {
    const uint32_t offset = WordAt(Word(kScriptNames) + 4ull * uint32_t(script));
    if (offset >= mBlobSize) return false;
    const char* name = reinterpret_cast<const char*>(mBlob + offset);
    // The comparison is exact and FindScript passes an upper-case name, so only names stored in
    // upper case can match.
    return std::strcmp(name, upperName) == 0;
}

int CPBTableScripts::FindScript(const char* name) const {
    if (!mBlob || !name) return -1;
    char upper[256];
    PBCopyName(upper, sizeof upper, name);
    StrToUpper(upper);
    const int scripts = ScriptCount();
    // If two scripts share a name, the lower index is found.
    for (int s = 0; s < scripts; ++s)
        if (NameMatches(s, upper)) return s;
    return -1;
}

bool CPBTableScripts::ScriptExists(const char* name) const {
    return FindScript(name) >= 0;
}

bool CPBTableScripts::IsRunning(const char* name) const {
    const int script = FindScript(name);
    if (script < 0) return false;
    for (int i = 0; i < mCount; ++i)
        if (mInstances[i].script == script) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------------------------

int CPBTableScripts::FindInstance(int id) const {
    // An id stays with its instance while positions shift; -1 means that the instance is gone.
    for (int i = 0; i < mCount; ++i)
        if (mInstances[i].id == id) return i;
    return -1;
}

// Climbs the parent links from id. If 7 has parent 5 and 5 has parent 3, then 7 descends from 3.
// An instance is not its own descendant, and a missing parent ends the climb with false. The guard
// bounds the loop even if links formed a ring.
bool CPBTableScripts::IsDescendant(int ancestorId, int id) const {
    int current = id;
    for (int guard = 0; guard <= kScriptInstances; ++guard) {
        const int position = FindInstance(current);
        if (position < 0) return false;
        const int parent = mInstances[position].parent;
        if (parent == 0) return false;
        if (parent == ancestorId) return true;
        current = parent;
    }
    return false;
}

bool CPBTableScripts::IsProtected(int position) const {
    return position >= 0 && position < mCount && mInstances[position].isProtected != 0;
}

// Returns null for a bad script or a full list. The pointer leads into the instance array and is
// good only until the next start or stop moves entries. A passes value of 0 or -1 repeats without
// end, other values count down to 1.
PBScriptInstance* CPBTableScripts::Start(int script, int passes, int stopFirst, void* finishContext,
                                         PBScriptFinish finish, int afterId) {
    if (!mBlob || script < 0 || script >= ScriptCount()) return nullptr;
    // Stopping comes before the capacity check, so restarting a script works even when the list
    // was full.
    if (stopFirst) Stop(script);
    if (mCount >= kScriptInstances) return nullptr;
    int position = mCount;
    if (afterId != 0) {
        const int after = FindInstance(afterId);
        if (after >= 0) {
            // A child goes behind its parent and the parent's present descendants: in A, A1, B a
            // new child of A lands between A1 and B. Being later, it overrides its parent's lamps.
            // If the parent is gone, the position stays at the end.
            position = after + 1;
            while (position < mCount && IsDescendant(afterId, mInstances[position].id)) ++position;
        }
    }
    // Moves entries from the end downwards so that none is overwritten before it is copied.
    for (int i = mCount; i > position; --i) mInstances[i] = mInstances[i - 1];
    PBScriptInstance& r = mInstances[position];
    std::memset(&r, 0, sizeof r);
    r.id = mNextId;
    // The unsigned addition avoids signed overflow. Id 0 is skipped because a parent of 0 means
    // there is no parent.
    mNextId = static_cast<int32_t>(static_cast<uint32_t>(mNextId) + 1u);
    if (mNextId == 0) mNextId = 1;
    r.script = script;
    r.passes = passes;
    r.parent = afterId;
    r.finishContext = finishContext;
    r.finish = finish;
    ++mCount;
    if (passes == 0) {
        // An endless script joins its cycle at the point given by the shared clock: with a clock
        // of 2500 and a length of 1000 it starts at 500. The length test prevents a modulo by
        // zero.
        const uint32_t length = LastStepTime(script);
        if (length > 0) r.time = static_cast<int32_t>(mClock % length);
    }
    return &r;
}

// The unnamed third argument is ignored. The result tells whether the name is known, not whether
// Start found room.
bool CPBTableScripts::StartByName(const char* name, int passes, int, void* finishContext, PBScriptFinish finish) {
    const int script = FindScript(name);
    if (script < 0) return false;
    Start(script, passes, 1, finishContext, finish, 0);
    return true;
}

// Stops just one instance, the last in the array, even if several run the same script.
bool CPBTableScripts::Stop(int script) {
    for (int i = mCount - 1; i >= 0; --i)
        if (mInstances[i].script == script) {
            StopInstance(i);
            return true;
        }
    return false;
}

bool CPBTableScripts::StopByName(const char* name) {
    const int script = FindScript(name);
    return script >= 0 && Stop(script);
}

// Releases the lamps, removes the entry, then stops the children, which recurse into their own.
// Several entries may vanish in one call, so positions held by a caller are stale afterwards. The
// finish function is not called from here.
void CPBTableScripts::StopInstance(int position) {
    if (position < 0 || position >= mCount) return;
    ReleaseInstanceLamps(position);
    // The id is saved because the shift below overwrites this entry and StopChildren still needs
    // it.
    const int id = mInstances[position].id;
    for (int i = position; i + 1 < mCount; ++i) mInstances[i] = mInstances[i + 1];
    --mCount;
    StopChildren(id);
    // With no instance left, the lamps of all sets are released, whereas RefreshLamp reaches only
    // the first set that has the lamp.
    if (mCount == 0 && gCurrentTable) {
        for (CPBLampSetBase* set : gCurrentTable->mLampGroups) {
            if (!set) continue;
            for (CPBLampBase* lamp : set->lamps)
                if (lamp) {
                    lamp->override = kPBLampScriptNone;
                    lamp->Refresh();
                }
        }
    }
}

void CPBTableScripts::StopChildren(int id) {
    // After a stop the index stays put, since the next instance has moved into its place.
    for (int i = 0; i < mCount;) {
        if (mInstances[i].parent == id)
            StopInstance(i);
        else
            ++i;
    }
}

void CPBTableScripts::StopUnprotected() {
    for (int i = 0; i < mCount;) {
        bool keep = mInstances[i].isProtected != 0;
        // An unprotected instance is kept as well if it descends from a protected one.
        for (int k = 0; !keep && k < mCount; ++k)
            if (mInstances[k].isProtected && IsDescendant(mInstances[k].id, mInstances[i].id)) keep = true;
        if (keep)
            ++i;
        else
            StopInstance(i);
    }
}

// ---------------------------------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------------------------------

bool CPBTableScripts::LaterInstanceDrives(int position, int lamp) const {
    for (int i = position + 1; i < mCount; ++i)
        if (mInstances[i].lampStates[lamp] != 0) return true;
    return false;
}

void CPBTableScripts::RefreshLamp(int lamp) {
    if (lamp < 0 || lamp >= kScriptLamps) return;
    CPBLampBase* object = pb_table_scripts::LampObject(lamp);
    if (!object) return;
    uint8_t state = 0;
    // Searches from the end, so the last instance with a non-zero state decides. If there is none,
    // state 0 is applied.
    for (int i = mCount - 1; i >= 0; --i)
        if (mInstances[i].lampStates[lamp] != 0) {
            state = mInstances[i].lampStates[lamp];
            break;
        }
    if (state >= 4) return;
    object->override = state;
    object->Refresh();
}

void CPBTableScripts::ReleaseInstanceLamps(int position) {
    if (position < 0 || position >= mCount) return;
    PBScriptInstance& instance = mInstances[position];
    for (int lamp = 0; lamp < kScriptLamps; ++lamp) {
        if (instance.lampStates[lamp] == 0) continue;
        // The state must be cleared before RefreshLamp, which would otherwise find this instance
        // still driving the lamp.
        instance.lampStates[lamp] = 0;
        RefreshLamp(lamp);
    }
}

// Records the instance's wish for the lamp, where 0 lets go of it and 3 blinks. The state is
// stored even when a later instance hides it, so RefreshLamp can bring it back once that one lets
// go.
void CPBTableScripts::SetLampState(int position, int lamp, int state, const PBScriptStep* blink) {
    if (lamp < 0) return;
    PBScriptInstance& instance = mInstances[position];
    if (state == 0) {
        instance.lampStates[lamp] = 0;
        RefreshLamp(lamp);
        return;
    }
    instance.lampStates[lamp] = static_cast<uint8_t>(state);
    if (LaterInstanceDrives(position, lamp)) return;
    CPBLampBase* object = pb_table_scripts::LampObject(lamp);
    if (!object) return;
    if (blink) {
        // One duration serves both halves of the blink: an extra of 250 gives 250 on and 250 off.
        object->onTime = static_cast<int32_t>(blink->extra);
        object->offTime = static_cast<int32_t>(blink->extra);
        object->value = blink->value;
        object->blinkPhase = blink->flag != 0 ? 1 : 0;
    }
    object->override = static_cast<uint8_t>(state);
    object->Refresh();
}

// ---------------------------------------------------------------------------------------------
// The frame step
// ---------------------------------------------------------------------------------------------

void CPBTableScripts::RunStep(int* position, const PBScriptStep& step) {
    // A start, stop or callback step can shift or remove this instance, so Update looks it up by
    // id afterwards.
    const int pos = *position;
    switch (step.kind) {
    case kScriptStepLamp: {
        const int lamp = LampOf(step.target);
        // A value of -1 releases the lamp, 0 sets state 2 and anything else sets state 1.
        SetLampState(pos, lamp, step.value == -1 ? 0 : (step.value == 0 ? 2 : 1), nullptr);
        break;
    }
    case kScriptStepGroup:
    case kScriptStepBlinkGroup: {
        uint32_t count = 0;
        GroupMember(step.target, 0, &count);
        for (uint32_t m = 0; m < count; ++m) {
            const int lamp = GroupMember(step.target, m, &count);
            if (step.kind == kScriptStepGroup)
                SetLampState(pos, lamp, step.value == -1 ? 0 : (step.value == 0 ? 2 : 1), nullptr);
            else
                SetLampState(pos, lamp, 3, &step);
        }
        break;
    }
    case kScriptStepBlink:
        SetLampState(pos, LampOf(step.target), 3, &step);
        break;
    case kScriptStepSound:
        if (step.target == 0) break;
        if (step.target == 36) DebugTrace("play 36 sound\n");
        if (gCurrentTable) gCurrentTable->PlaySound(step.value, step.target, mSoundBank);
        break;
    case kScriptStepStart: {
        const int32_t parentTime = mInstances[pos].time;
        // The child takes over the parent's lateness: a step due at 1000 and run at 1030 starts it
        // at 30. This replaces any clock position Start chose. Since the child stands after its
        // parent, the same Update still reaches it.
        if (PBScriptInstance* child = Start(step.target, step.value, 0, nullptr, nullptr, mInstances[pos].id))
            child->time = parentTime - static_cast<int32_t>(step.time);
        break;
    }
    case kScriptStepStop:
        Stop(step.target);
        break;
    case kScriptStepCallback:
        if (mCallback) mCallback(mCallbackContext, step.target);
        break;
    case kScriptStepAmbient:
        AddSoundSource(pos, step, true);
        break;
    case kScriptStepPositional:
        AddSoundSource(pos, step, false);
        break;
    case kScriptStepChannelVolume:
        // Clamped to 0 to 100. AddSoundSource reads the channel volume once, so sounds already
        // playing keep theirs.
        if (step.flag < kScriptChannels)
            mChannelVolumes[step.flag] = step.value < 0 ? 0 : (step.value > 100 ? 100 : step.value);
        break;
    default:
        break;
    }
}

// Runs due steps first and advances time afterwards, so a new instance gets its time 0 steps
// before its time moves on. A pause returns before the clock changes, which freezes scripts and
// source cleanup alike, but only with a table id of 1 or more.
void CPBTableScripts::Update() {
    if (gGamePaused && gCurrentTableId >= 1) return;
    mClock += static_cast<uint32_t>(gFrameTimeMs);
    for (int pos = 0; pos < mCount;) {
        const int id = mInstances[pos].id;
        bool stopped = false;
        // Steps beyond the budget wait for the next update.
        for (int budget = 0; budget < pb_table_scripts::kMaxStepsPerUpdate; ++budget) {
            PBScriptInstance& in = mInstances[pos];
            // An instance that has run out of steps without an end step stays in the list and
            // keeps its lamps until it is stopped.
            if (in.step >= StepCountOf(in.script)) break;
            const PBScriptStep step = StepOf(in.script, in.step);
            if (static_cast<int64_t>(step.time) > in.time) break;
            if (step.kind == kScriptStepEnd) {
                // Restarting here would never use up any time, so the instance rests on this step
                // instead.
                if (step.time == 0) break; // a hold
                if (in.passes == 1) {
                    // Both are copied out because StopInstance overwrites the entry. Calling
                    // finish last lets it start scripts with this instance already gone.
                    void* context = in.finishContext;
                    const PBScriptFinish finish = in.finish;
                    StopInstance(pos);
                    if (finish) finish(context, 0);
                    stopped = true;
                    break;
                }
                ReleaseInstanceLamps(pos);
                StopChildren(id);
                // Stopping children can move entries, so the position is looked up again.
                pos = FindInstance(id);
                PBScriptInstance& again = mInstances[pos];
                // Subtracting the length keeps the overshoot: 1030 at an end of 1000 goes on at
                // 30, so loops do not drift.
                again.time -= static_cast<int32_t>(step.time);
                again.step = 0;
                // With 3 passes the count goes 3, 2, 1, and the third end step takes the finishing
                // branch above.
                if (again.passes != 0 && again.passes != -1) --again.passes;
                continue;
            }
            int at = pos;
            RunStep(&at, step);
            const int now = FindInstance(id);
            if (now < 0) {
                stopped = true;
                break;
            }
            pos = now;
            ++mInstances[pos].step;
        }
        if (stopped) {
            // The instance that now holds this place runs next.
            continue;
        }
        ++pos;
    }

    // The speed is a percentage and the remainder is kept in hundredths: 15 ms at speed 50 is 750,
    // which adds 7 and carries 50 into the next frame.
    mTimeRemainder += gFrameTimeMs * mSpeed;
    const int32_t whole = mTimeRemainder / 100;
    mTimeRemainder -= whole * 100;
    for (int i = 0; i < mCount; ++i) mInstances[i].time += whole;

    UpdateSoundSources();
}

// ---------------------------------------------------------------------------------------------
// Positional sounds
// ---------------------------------------------------------------------------------------------

void CPBTableScripts::AddSoundSource(int position, const PBScriptStep& step, bool ambient) {
    // When the limit is reached, the new sound is dropped and no playing one is replaced.
    const int limit = gCurrentTableId >= 1 ? 6 : kScriptSoundSources;
    if (mSourceCount >= limit) return;
    const int effects = TableSound_EffectsVolume();
    PBScriptSoundSource s = {};
    s.instance = mInstances[position].id;
    s.channel = step.flag;
    if (ambient) {
        // Caps the value at 100, then scales it by the effects volume: 80 at 50 percent gives 40.
        const int v = (step.value < 100 ? step.value : 100) * effects / 100;
        s.position = {0.0f, 0.0f, 0.0f};
        s.nearVolume = static_cast<uint16_t>(v < 0 ? 0 : v);
        // Equal near and far volumes make the distance irrelevant to the loudness.
        s.farVolume = s.nearVolume;
        s.nearDistance = 100000.0f;
        s.farDistance = 200000.0f;
    } else {
        s.position = step.position;
        s.nearVolume = static_cast<uint16_t>((static_cast<uint32_t>(step.value) & 0xFFFF) * uint32_t(effects) / 100);
        s.farVolume = static_cast<uint16_t>((step.extra & 0xFFFF) * uint32_t(effects) / 100);
        s.nearDistance = step.nearDistance;
        s.farDistance = step.farDistance;
    }

    const CVector3 listener = {gViewCamera.x, gViewCamera.y, gViewCamera.z};
    const CVector3 to = s.position - listener;
    const float d = to.Length();
    float volume;
    if (d <= s.nearDistance) {
        volume = s.nearVolume;
    } else if (d >= s.farDistance || s.farDistance <= s.nearDistance) {
        volume = s.farVolume;
    } else {
        float t = (d - s.nearDistance) / (s.farDistance - s.nearDistance);
        // If the far volume is at most half the near one, the fade starts halfway. From 100 to 20
        // over distances 10 to 30, a source at 20 has t 0.5 raised to 0.75 and volume 40; just
        // past 10 it is already about 60.
        if (s.farVolume * 2 <= s.nearVolume) t = 0.5f + t / 2.0f;
        volume = float(s.nearVolume) - float(s.nearVolume - s.farVolume) * t;
    }
    const float channel = s.channel < kScriptChannels ? float(mChannelVolumes[s.channel]) : 100.0f;
    volume = volume * channel / 100.0f;
    volume = volume < 0.0f ? 0.0f : (volume > 100.0f ? 100.0f : volume);

    // Shares by the angle between the view direction and the direction to the source.
    float left = 1.0f, right = 1.0f;
    // A source directly above, below or at the listener has no heading, so both shares stay full.
    if (to.x != 0.0f || to.y != 0.0f) {
        // The loops below bring the difference into -180 to 180, so 370 becomes 10.
        float a = to.GetHeadingDegrees() - gViewCamera.angleZ;
        while (a > 180.0f) a -= 360.0f;
        while (a < -180.0f) a += 360.0f;
        if (std::fabs(a) > 90.0f) {
            left = right = 0.5f;
        } else {
            // At 60 degrees one side drops to 0.5 while the other keeps 1; the sign of the angle
            // picks the side.
            const float side = std::cos(a * kDegToRad);
            if (a > 0.0f) left = side;
            if (a < 0.0f) right = side;
        }
    }
    left *= volume;
    right *= volume;
    // A silent sound takes up neither a voice nor a source slot.
    if (left <= 0.0f && right <= 0.0f) return;

    VoiceRecord* voice = nullptr;
    if (!Audio_AllocVoice(&voice) || !voice) return;
    if (!Audio_PlayOnVoice(voice, mPositionalSoundBase + step.target)) {
        Audio_FreeVoice(&voice);
        return;
    }
    // The two shares end up as one averaged volume: 80 at 60 degrees gives 40 and 80, so 60 is
    // set.
    Audio_SetVoiceVolume(voice, static_cast<int32_t>((left + right) / 2.0f));
    s.voice = voice;
    // Stays 0 until UpdateSoundSources has seen the voice playing, so a sound that has not begun
    // yet is not mistaken for a finished one.
    s.started = 0;
    mSources[mSourceCount++] = s;
}

void CPBTableScripts::UpdateSoundSources() {
    // Going backwards lets an entry be removed without skipping the one that moves into its place.
    for (int i = mSourceCount - 1; i >= 0; --i) {
        PBScriptSoundSource& s = mSources[i];
        if (s.voice && s.voice->mPlaying) {
            s.started = 1;
        } else if (s.started) {
            // The voice is freed before the shift overwrites the entry that holds it.
            if (s.voice) Audio_FreeVoice(&s.voice);
            for (int k = i; k + 1 < mSourceCount; ++k) mSources[k] = mSources[k + 1];
            --mSourceCount;
        }
    }
}
