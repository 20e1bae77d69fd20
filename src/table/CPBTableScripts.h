#pragma once

#include "engine/CObject.h"
#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <cstddef>
#include <cstdint>

struct VoiceRecord;

// The table's light and sound scripts: a compiled script blob (one resource named by the
// definition's "TableScript" key) and up to 100 running instances stepped once per frame.
//
// Script blob (little-endian, offsets from the blob's start): a header of fourteen 32-bit words,
// then 36-byte steps. The blob stays as stored: offsets are checked when the blob is loaded and
// resolved at each use; the lamp offset and the numbering of group members are applied on use.

constexpr uint32_t kScriptHeaderSize = 56;
constexpr uint32_t kScriptStepSize = 36;
constexpr int kScriptInstances = 100;
constexpr int kScriptLamps = 128;
constexpr int kScriptChannels = 10;
constexpr int kScriptSoundSources = 15;

// Header words.
enum : int {
    kScriptGroupCount = 0,
    kScriptGroupFirst = 1,
    kScriptGroupSize = 2,
    kScriptMembers = 3,
    kScriptCount = 4,
    kScriptFirstStep = 5,
    kScriptStepCount = 6,
    kScriptSteps = 7,
    kScriptNameCount2 = 8,
    kScriptNames = 12,
    kScriptNames2 = 13,
};

// One step, read from its 36 stored bytes.
struct PBScriptStep {
    uint32_t time;
    int32_t value;
    uint32_t extra;
    uint16_t target;
    uint8_t kind;
    uint8_t flag;
    CVector3 position;
    float nearDistance;
    float farDistance;
};
// Reads step bytes (36 of them) into a step.
PBScriptStep PBScriptStep_Read(const uint8_t* bytes);

// Step kinds.
enum : uint8_t {
    kScriptStepEnd = 0,
    kScriptStepLamp = 1,
    kScriptStepGroup = 2,
    kScriptStepBlink = 3,
    kScriptStepBlinkGroup = 4,
    kScriptStepSound = 5,
    kScriptStepStart = 6,
    kScriptStepStop = 7,
    kScriptStepCallback = 8,
    kScriptStepAmbient = 17,
    kScriptStepPositional = 18,
    kScriptStepChannelVolume = 21,
};

using PBScriptFinish = int (*)(void* context, int value);
using PBScriptCallback = int (*)(void* context, int value);

struct PBScriptInstance {
    int32_t id;
    int32_t script;
    uint32_t step;
    int32_t passes; // 1: this pass is the last; 0 and -1: endless
    int32_t time;
    int32_t parent;
    void* finishContext;
    PBScriptFinish finish;
    int32_t isProtected;
    uint8_t lampStates[kScriptLamps]; // 0 not driven, 1 on, 2 off, 3 blink
};

struct PBScriptSoundSource {
    VoiceRecord* voice;
    CVector3 position;
    uint16_t nearVolume;
    uint16_t farVolume;
    float nearDistance;
    float farDistance;
    int32_t instance;
    uint8_t channel;
    uint8_t started;
};

class CPBTableScripts : public CObject {
public:
    CPBTableScripts();
    ~CPBTableScripts() override;
    CPBTableScripts(const CPBTableScripts&) = delete;
    CPBTableScripts& operator=(const CPBTableScripts&) = delete;

    const char* GetClassName() const override { return "CPBTableScripts"; }
    int GetClassId() const override { return 55; }

    // Takes the blob of the resource and checks it; false (no blob kept) when it is missing, too
    // short, its step-table word is not 56 or an offset or count lies outside it.
    bool Load(RSID rsid, int lampOffset);
    // The same over bytes in memory (kept, not copied).
    bool LoadFromMemory(const uint8_t* blob, uint32_t size, int lampOffset);
    void Unload();
    bool HasBlob() const { return mBlob != nullptr; }

    bool ScriptExists(const char* name) const;
    int FindScript(const char* name) const;
    bool IsRunning(const char* name) const;

    // Starts an instance; its record, or null when 100 run or the script does not exist.
    PBScriptInstance* Start(int script, int passes, int stopFirst, void* finishContext, PBScriptFinish finish,
                            int afterId);
    bool StartByName(const char* name, int passes, int ignored, void* finishContext, PBScriptFinish finish);
    bool Stop(int script);
    bool StopByName(const char* name);
    void StopInstance(int position);
    void StopChildren(int id);
    void StopUnprotected();
    bool IsProtected(int position) const;
    bool IsDescendant(int ancestorId, int id) const;
    // The position of the instance with that id; -1 when none runs.
    int FindInstance(int id) const;

    void Update();

    void RefreshLamp(int lamp);
    void ReleaseInstanceLamps(int position);

    int InstanceCount() const { return mCount; }
    const PBScriptInstance& Instance(int position) const { return mInstances[position]; }
    PBScriptInstance& Instance(int position) { return mInstances[position]; }
    int ScriptCount() const;
    int GroupCount() const;

    // ---- Settings of the table modules ----
    int32_t mSpeed = 100;
    PBScriptCallback mCallback = nullptr;
    void* mCallbackContext = nullptr;
    int32_t mSoundBank = 0;
    RSID mPositionalSoundBase = 0;
    int32_t mChannelVolumes[kScriptChannels] = {};

    uint32_t mClock = 0;
    int32_t mNextId = 1;

private:
    uint32_t Word(int index) const;
    // The stored word at a byte offset of the blob (0 when outside).
    uint32_t WordAt(uint64_t offset) const;
    PBScriptStep StepOf(int script, uint32_t step) const;
    uint32_t StepCountOf(int script) const;
    uint32_t LastStepTime(int script) const;
    // Lamp number of a lamp step's target; -1 when outside the 128 lamps.
    int LampOf(uint32_t target) const;
    // Member i of lamp group g counted from 0; -1 when the member is 0 or beyond the lamps.
    int GroupMember(int group, uint32_t member, uint32_t* count) const;
    bool NameMatches(int script, const char* upperName) const;

    void RunStep(int* position, const PBScriptStep& step);
    void SetLampState(int position, int lamp, int state, const PBScriptStep* blink);
    bool LaterInstanceDrives(int position, int lamp) const;
    void AddSoundSource(int position, const PBScriptStep& step, bool ambient);
    void UpdateSoundSources();

    const uint8_t* mBlob = nullptr;
    uint32_t mBlobSize = 0;
    uint32_t mTotalSteps = 0;
    int32_t mLampOffset = 0;
    PBScriptInstance mInstances[kScriptInstances] = {};
    int32_t mCount = 0;
    int32_t mTimeRemainder = 0;
    PBScriptSoundSource mSources[kScriptSoundSources] = {};
    int32_t mSourceCount = 0;
};
