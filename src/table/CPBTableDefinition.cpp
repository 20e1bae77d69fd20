// The "PBTable" block of a table definition, with its render and display-colour keys.

#include "boards/BoardFlipperCoils.h"
#include "emu/core/EmuDebug.h"
#include "emu/core/EmuHooks.h"
#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Str.h"
#include "platform/CPCApp.h"
#include "platform/CPCRenderInterface.h"
#include "platform/ILighting.h"
#include "platform/PostFx.h"
#include "table/CPBTable.h"
#include "table/PBDefinitionReader.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace pb_table_block {

// Words accepted as keys and ignored: the lighting rows that the lighting reader left, and the
// maker of a table of someone's own, which only the table select's facts read.
const char* const kIgnoredKeys[] = {"Numeric",   "None",         "Alpha",    "EndLightingData",
                                    "LightLamp", "LightFlasher", "LightGI1", "LightGI2",
                                    "LightGI3",  "LightGI4",     "LightGI5", "Maker"};

// Runs as the last test in ReadTableRow, after the handled keys have failed to match. A word on
// the list makes the row a no-op, while a word missing from it raises kPBReadUnknownKey and ends
// the reading of the block. Case does not matter.
bool IsIgnored(const char* key) {
    for (const char* word : kIgnoredKeys)
        if (StrEqualNoCase(key, word)) return true;
    return false;
}

// The flipper names of "Controls" and "FlipperSolenoids": 0 left, 1 right, 2 second left, 3
// second right; -1 for another word.
int FlipperIndex(const char* name) {
    if (StrEqualNoCase(name, "FlipperLeft")) return 0;
    if (StrEqualNoCase(name, "FlipperRight")) return 1;
    if (StrEqualNoCase(name, "FlipperLeft2")) return 2;
    if (StrEqualNoCase(name, "FlipperRight2")) return 3;
    return -1;
}

// The caller must pass an array of at least count floats, since nothing here checks the size. The
// numbers are taken in row order from the file's current position.
void ReadFloats(CSettingsFile* file, float* values, int count) {
    for (int i = 0; i < count; ++i) pb_definition_read::Float(file, &values[i]);
}

} // namespace pb_table_block

// The next word of a sub-key list; false at the end of the row or at "End".
bool CPBTable::ReadSubKeyWord(CSettingsFile* file, char* word, int size) {
    // Callers loop on this and read a key's values themselves before asking for the next word. A
    // key that a caller does not recognise is passed over alone, so whatever follows it is then
    // taken as the next key.
    if (!pb_definition_read::Word(file, word, size)) return false;
    return !StrEqualNoCase(word, "End");
}

// The value of a name in the table's enum file (a "plain value"); 0 with the resource message
// when the file lacks it.
namespace pb_table_block {

// The result 0 can be a real value or a missing name, and only the resolved flag tells them apart.
// Callers that can live with 0 pass nullptr for it.
RSID PlainValue(const CPBTable& table, const char* name, bool* resolved) {
    const int value = KeyedFile_GetValueById(name, table.mEnumFile);
    if (value < 0) {
        DebugTraceReason(
            "RSID |%s| does not exist in rez file. The table's enum file names no such resource.", name);
        if (resolved) *resolved = false;
        return 0;
    }
    if (resolved) *resolved = true;
    return value;
}

} // namespace pb_table_block

// The return is 1 and the error 0 on every path, also when the block cannot be opened, so a
// definition without this block still loads. When a row stops the loop, the rows before it stay
// applied and the ones after it are not read.
int CPBTable::ReadTableSection(CSettingsFile* file, const char* blockName, int* error) {
    int e = 0;
    if (!file->OpenTable(blockName, &e)) {
        if (error) *error = 0;
        return 1;
    }
    const int rows = file->GetTableRowCount(&e);
    for (int i = 0; i < rows; ++i) {
        // Cleared for each row because ReadTableRow returns *error == 0. A value left by
        // GetTableRowCount or an earlier row would otherwise end the loop after a good row.
        e = 0;
        if (!ReadTableRow(file, &e)) break;
    }
    if (error) *error = 0;
    return 1;
}

// Reads one row by matching its key against the branches below, which take their values in order
// from the shared file position and write them straight into members, globals or the render
// objects. The helpers' return values are not used: only *error decides whether the block goes on,
// so error must not be null. A repeated key usually overwrites what the earlier row set, which
// makes row order matter for some keys.
bool CPBTable::ReadTableRow(CSettingsFile* file, int* error) {
    using namespace pb_definition_read;
    using namespace pb_table_block;
    char key[512];
    const char* row = nullptr;
    // A negative kind ends the block, zero is a row with nothing to dispatch, and a positive one
    // leaves the key in the buffer.
    const int kind = pb_definition_read::ReadRowKey(file, key, sizeof key, error, &row);
    if (kind < 0) return false;
    if (kind == 0) return true;

    auto is = [&](const char* name) { return StrEqualNoCase(key, name); };

    if (is("Balls")) {
        // Starts from the present count because a failed read skips the range test and lands in
        // the else branch, which stores count.
        int32_t count = mBallCount;
        if (Int(file, &count) && (count < 0 || count > kPBTableBalls)) {
            // A refused count drops the whole row, so the solenoid, start position, speed limit
            // and size keep their earlier values. A count equal to kPBTableBalls is accepted.
            Refuse(key, "ball count", count, kPBTableBalls);
        } else {
            mBallCount = count;
            Int(file, &mBallsPerGame);
            Int(file, &mTroughEjectSolenoid);
            Vector(file, &mBallStart);
            Vector(file, &mBallStartVelocity);
            Float(file, &mBallSpeedLimit);
            Float(file, &mBallSizeFactor);
        }
    } else if (is("PowerBall")) {
        Float(file, &mPowerBallSpeedLimit);
        Float(file, &mPowerBallValue);
    } else if (is("BallRollSound")) {
        Float(file, &mBallRollSound);
    } else if (is("BackglassCam")) {
        ReadFloats(file, mBackglassCam, 8);
    } else if (is("BackglassCam2")) {
        ReadFloats(file, mBackglassCam2, 8);
    } else if (is("PlayfieldCam")) {
        ReadFloats(file, mPlayfieldCam, 8);
    } else if (is("Version")) {
        Int(file, &mDefinitionVersion);
    } else if (is("Dil")) {
        mDilRsid = ReadResourceRef(file, 0, 1);
    } else if (is("Dils")) {
        mDilRsid = ReadResourceRef(file, 0, 1);
        mDil2Rsid = ReadResourceRef(file, 0, 1);
    } else if (is("Lamp")) {
        ReadLampRow(file, error, 0);
    } else if (is("LampCombo")) {
        ReadLampRow(file, error, 1);
    } else if (is("Resources")) {
        ReadResourceRange(file, error);
    } else if (is("Controls")) {
        ReadControls(file, error);
    } else if (is("FlipperSolenoids")) {
        ReadFlipperSolenoids(file, error);
    } else if (is("BallTrough")) {
        ReadBallTrough(file, error);
    } else if (is("LightingData")) {
        // The lighting reader's status stays in this local and is not copied to *error, so trouble
        // reported there does not stop the remaining rows of the block.
        int status = 0;
        mLighting.Load(file, &status);
    } else if (is("InvertedFlashers") || is("InvertedLamps")) {
        const bool flashers = is("InvertedFlashers");
        uint8_t* marks = flashers ? mInvertedFlashers : mInvertedLamps;
        const int limit = flashers ? kPBInvertedFlashers : kPBInvertedLamps;
        int32_t count = 0;
        Int(file, &count);
        // One buffer serves both keys, so its size comes from the lamp limit. Numbers wait here
        // until the row has been read through, so that a refused row can leave the marks
        // untouched.
        int32_t numbers[kPBInvertedLamps];
        int n = 0;
        bool refused = false;
        // Ends at the stated count or at the end of the row, whichever comes first: a count of 5
        // followed by three numbers gives three.
        for (int i = 0; i < count && Has(file); ++i) {
            int32_t number = IntOr0(file);
            if (number < 0 || number >= limit) {
                // Refuse's answer decides the row's fate. If it returns false, nothing from the
                // row is marked; if it returns true, the numbers before the bad one still are.
                refused = !Refuse(key, flashers ? "flasher" : "lamp", number, limit - 1);
                break;
            }
            if (n < kPBInvertedLamps) numbers[n++] = number;
        }
        // Marks are only set here and not cleared first, so several rows add up and a number given
        // twice does no harm.
        if (!refused)
            for (int i = 0; i < n; ++i) marks[numbers[i]] = 1;
    } else if (is("VibrateEject")) {
        ReadVibrateEject(file, error);
    } else if (is("BallRender")) {
        ReadBallRender(file, error);
    } else if (is("EmuSoundFadeRestore")) {
        Int(file, &mEmuSoundFadeRestore);
    } else if (is("Gravity")) {
        Vector(file, &mGravity.gravity);
        Vector(file, &mGravity.gravity2);
        Float(file, &mGravity.slopeDegrees);
        Float(file, &mGravity.blendRange);
    } else if (is("DefaultPhysics")) {
        ReadFloats(file, mDefaultPhysics, 4);
    } else if (is("Dimensions")) {
        Int(file, &mDimensions[0]);
        Int(file, &mDimensions[1]);
    } else if (is("OrthoCamera")) {
        ReadFloats(file, mOrthoCamera, 2);
    } else if (is("OrthoCameraBG")) {
        ReadFloats(file, mOrthoCameraBG, 2);
    } else if (is("OrthoCameraBG2")) {
        ReadFloats(file, mOrthoCameraBG2, 2);
    } else if (is("HeadTracking")) {
        int32_t preset = 0;
        Int(file, &preset);
        // The preset is clamped rather than refused, since it indexes mHeadTracking directly: -1
        // becomes 0, and anything too large becomes the last preset. The two vectors after it are
        // read either way.
        if (preset < 0) preset = 0;
        if (preset > kPBHeadTrackPresets - 1) preset = kPBHeadTrackPresets - 1;
        Vector(file, &mHeadTracking[preset].first);
        Vector(file, &mHeadTracking[preset].second);
    } else if (is("Display")) {
        char word[128];
        Word(file, word, sizeof word);
        if (StrEqualNoCase(word, "LCDMixed")) {
            ReadMixedDisplays(file, error);
        } else if (StrEqualNoCase(word, "LCD")) {
            char font[128];
            Word(file, font, sizeof font);
            int32_t count = mDisplayCount;
            // Looked up before the count is known to be good, but stored only in the accepting
            // branch. A refused count therefore leaves the display type, font and count as they
            // were.
            const RSID fontValue = KeyedFile_GetValueById(font, mEnumFile);
            if (Int(file, &count) && (count < 0 || count > kPBDisplays)) {
                Refuse(key, "display count", count, kPBDisplays);
            } else {
                mDisplayType = kPBDisplayLcd;
                mDisplayFont = fontValue < 0 ? 0 : fontValue;
                mDisplayCount = count;
                for (int i = 0; i < count; ++i) {
                    Int(file, &mDisplayX[i]);
                    Int(file, &mDisplayY[i]);
                }
                char unused[128];
                Word(file, unused, sizeof unused);
            }
        } else if (StrEqualNoCase(word, "Dot")) {
            mDisplayType = kPBDisplayDot;
            // Cleared before the read so that a mixed flag from an earlier row does not survive a
            // row that gives no value.
            mMixedDisplay = 0;
            Bool(file, &mMixedDisplay);
        }
    } else if (is("CoinDoor")) {
        char word[64];
        Word(file, word, sizeof word);
        // The position in this list is the stored type, so "UpDown" gives 2. Reordering the words
        // changes the meaning of mCoinDoorType; an unlisted word leaves it alone.
        static const char* const kKinds[] = {"4Button", "3Button", "UpDown", "DipSwitch"};
        for (int i = 0; i < 4; ++i)
            if (StrEqualNoCase(word, kKinds[i])) mCoinDoorType = i;
    } else if (is("Emulated")) {
        // Turns high-score emulation on as well, so an "EmulateHighScore" row that switches it off
        // has to come after this one. Placed before, it would be overwritten.
        mEmulated = 1;
        mEmulateHighScore = 1;
    } else if (is("EmulateHighScore")) {
        Bool(file, &mEmulateHighScore);
    } else if (is("PlungeOnFlipper")) {
        // The key's presence is the setting. No value is read, and nothing in the row can turn it
        // off, which also holds for the two keys that follow.
        mPlungeOnFlipper = 1;
    } else if (is("FlipOnlyOnSwitches")) {
        mFlipOnlyOnSwitches = 1;
    } else if (is("PlungeOnlyOnBall")) {
        mPlungeOnlyOnBall = 1;
    } else if (is("MipBias")) {
        Float(file, &mMipBias);
    } else if (is("MipBias_PS3")) {
    } else if (is("TiltSwitch")) {
        Int(file, &mTiltSwitch);
    } else if (is("ReflectionAlpha")) {
        // Read through a 32-bit local because the reader writes an int32_t and the member is a
        // byte. Only the low eight bits are kept: 255 stays 255, and 256 becomes 0.
        int32_t alpha = mReflectionAlpha;
        Int(file, &alpha);
        mReflectionAlpha = static_cast<uint8_t>(alpha);
    } else if (is("FlipperSteps")) {
        Int(file, &mFlipperSteps);
    } else if (is("SkillShotTime")) {
        Int(file, &mSkillShotTime);
    } else if (is("FlipperCradlePerc")) {
        Float(file, &mFlipperCradlePerc);
    } else if (is("KnockerSolenoid")) {
        Int(file, &mKnockerSolenoid);
    } else if (is("KnockerSound")) {
        char group[128];
        Word(file, group, sizeof group);
        bool resolved = false;
        const RSID value = PlainValue(*this, group, &resolved);
        int32_t item = 0;
        const bool hasItem = Int(file, &item);
        // A resource id holds the group in its upper 16 bits and the item in the lower 16. Group 5
        // with item 3 gives 327680 + 3 = 327683. Without an item the group's plain value is
        // stored, and an unknown group leaves the previous sound in place.
        if (resolved) mKnockerSound = hasItem ? (value << 16) + item : value;
    } else if (is("FloorLocations")) {
        // These are globals and not members of the table, so they keep their values after this
        // object is gone, until something writes them again.
        ReadFloats(file, gBallFloorLocations, 4);
        gBallBuiltInFloor = 0;
    } else if (is("TableNum")) {
        Int(file, &mTableNum);
    } else if (is("TableScript")) {
        char name[128];
        Word(file, name, sizeof name);
        mTableScriptRsid = PlainValue(*this, name, nullptr);
        Int(file, &mTableScriptLampOffset);
    } else if (is("SoundTriggerSol")) {
        ReadSoundTriggerList(file, error, 0);
    } else if (is("SoundTriggerSw")) {
        ReadSoundTriggerList(file, error, 1);
    } else if (is("FreeCam")) {
        ReadFreeCam(file, error);
    } else if (is("Light_Adjustments")) {
        ReadLightAdjustments(file, error);
    } else if (is("PBR_Adjustments")) {
        ReadPbrAdjustments(file, error);
    } else if (is("HDR")) {
        ReadHdr(file, error);
    } else if (is("HDR_PS3")) {
    } else if (is("SPU_FX")) {
        ReadSpuFx(file, error);
    } else if (is("ToneMapG")) {
        ReadToneMapG(file, error);
    } else if (is("DMDColor")) {
        ReadDmdColor(file, error);
    } else if (is("MiniDMDColor")) {
        ReadMiniDmdColor(file, error);
    } else if (is("LightsFile")) {
        // The first word is read only to step past it; the resource name is the second.
        char unused[256], name[128];
        Word(file, unused, sizeof unused);
        Word(file, name, sizeof name);
        const RSID rsid = PlainValue(*this, name, nullptr);
        // The light sets load at once, while the definition is still being read. With no lighting
        // object the row has no effect.
        if (ILighting* lighting = Table_GetLighting()) lighting->LoadLightSetsFrom(rsid, "", 0);
    } else if (is("Variations")) {
        // A lone number is the low end, with 1 as the high end; two numbers give both ends. The
        // pick is stored in mVariation, which a "LightsFiles" row uses, so this row must come
        // before that one.
        int32_t low = 0, high = 1;
        if (Int(file, &low)) {
            if (!Int(file, &high)) high = 1;
        }
        mVariation = RandomRange(low, high);
    } else if (is("LuaFlags")) {
        ReadLuaFlags(file, error);
    } else if (is("Lua")) {
        ReadLuaScript(file, error);
    } else if (is("EmuIDs")) {
        ReadEmuIds(file, error);
    } else if (is("DMDDisplayList")) {
        LoadDmdDisplayList(file, row);
    } else if (is("LightsFiles")) {
        int32_t count = 0;
        Int(file, &count);
        char name[128];
        Word(file, name, sizeof name);
        const RSID value = PlainValue(*this, name, nullptr);
        char unused[256];
        // The listed names are not used, and the loop only moves past them. The file is chosen by
        // number on the next step.
        for (int i = 0; i < count && Word(file, unused, sizeof unused); ++i) {
        }
        // The id is the group in the upper 16 bits plus the variation picked earlier: group 7 with
        // variation 2 gives 458752 + 2 = 458754. A "Variations" row that comes later does not
        // change what was loaded here.
        if (ILighting* lighting = Table_GetLighting())
            lighting->LoadLightSetsFrom((value << 16) + mVariation, "", 0);
    } else if (is("Friction")) {
        Float(file, &mBallFriction);
    } else if (is("CamerasFile")) {
        char unused[256], name[128];
        Word(file, unused, sizeof unused);
        Word(file, name, sizeof name);
        const RSID rsid = PlainValue(*this, name, nullptr);
        // The camera object has to exist before the definition is read; otherwise the name is
        // looked up and the row does nothing more.
        if (mGameCamera) mGameCamera->LoadCameraFile(rsid);
    } else if (is("UserSwitch")) {
        char word[64];
        // "Left" and "Right" may come in either order, and a side that is not named keeps its
        // switch.
        while (ReadSubKeyWord(file, word, sizeof word)) {
            if (StrEqualNoCase(word, "Left"))
                Int(file, &mUserSwitchLeft);
            else if (StrEqualNoCase(word, "Right"))
                Int(file, &mUserSwitchRight);
        }
    } else if (!IsIgnored(key)) {
        *error = kPBReadUnknownKey;
    }
    // Drops whatever the branch left unread, such as the rest of a refused row or extra values, so
    // that the next row key is not taken from the middle of this line.
    file->SkipToLineEnd();
    return *error == 0;
}

// ---------------------------------------------------------------------------------------------
// Lamp rows
// ---------------------------------------------------------------------------------------------

bool CPBTable::ReadLampRow(CSettingsFile* file, int* error, int combo) {
    using namespace pb_definition_read;
    const char* key = combo ? "LampCombo" : "Lamp";
    // A bad set number or a full group refuses the row but still returns true and leaves *error to
    // Refuse.
    const int32_t set = IntOr0(file);
    if (set < 0 || set >= kPBLampGroups) return Refuse(key, "lamp set", set, kPBLampGroups - 1), true;
    PBLampGroupDefs& group = mLampDefs[set];
    if (group.count >= kPBLampsPerGroup)
        return Refuse(key, "lamp entry", group.count + 1, kPBLampsPerGroup), true;

    // Built in a local and appended only at the end, so the group does not hold a half-read lamp.
    // Zeroing it also gives the defaults: group 0, kind 0 ("Scripted") and no smoothing where the
    // row names nothing known.
    PBLampDef lamp = {};
    // The order of the numbers depends on the row. A combo has lamp, second lamp, first item,
    // combo item, second item. A plain lamp has lamp, first item, second item, with a substitute
    // directly after an item that is -1. So 14 -1 8 5 reads as lamp 14, first item -1 with
    // substitute 8, and second item 5.
    lamp.lamp = IntOr0(file);
    if (combo) lamp.secondLamp = IntOr0(file);
    lamp.firstItem = IntOr0(file);
    if (combo)
        lamp.comboItem = IntOr0(file);
    else if (lamp.firstItem == -1)
        lamp.substituteFirst = IntOr0(file);
    lamp.secondItem = IntOr0(file);
    if (!combo && lamp.secondItem == -1) lamp.substituteSecond = IntOr0(file);

    char word[128];
    Word(file, word, sizeof word);
    // An empty name is accepted silently. An unknown one is only traced, and the lamp is still
    // added with group 0.
    if (word[0]) {
        const int value = KeyedFile_GetValueById(word, mEnumFile);
        if (value < 0)
            DebugTrace("RSID |%s| does not exist in rez file.", word);
        else
            lamp.group = value;
    }
    Word(file, word, sizeof word);
    // The position in this list is stored as the lamp's kind and is compared with kPBLampEmuGI
    // below, so the order must agree with the kPBLamp constants.
    static const char* const kKinds[] = {"Scripted",   "MultiLamp", "EmuLamp",
                                         "EmuFlasher", "EmuCombo",  "EmuGI"};
    for (int i = 0; i < 6; ++i)
        if (StrEqualNoCase(word, kKinds[i])) lamp.kind = static_cast<uint8_t>(i);
    // "GIActiveLevel" is looked for only after "Smoothing" and its number, and only for an "EmuGI"
    // lamp. On other kinds it stays unread and is dropped with the rest of the line.
    if (Word(file, word, sizeof word) && StrEqualNoCase(word, "Smoothing")) {
        lamp.smoothing = static_cast<uint8_t>(IntOr0(file));
        if (lamp.kind == kPBLampEmuGI && Word(file, word, sizeof word) &&
            StrEqualNoCase(word, "GIActiveLevel"))
            lamp.giLevel = static_cast<uint8_t>(IntOr0(file));
    }
    // The count was checked against kPBLampsPerGroup before parsing, so this index lies inside the
    // array.
    group.lamps[group.count++] = lamp;
    return *error == 0;
}

bool CPBTable::ReadBumperLampRow(CSettingsFile* file, int* error, int gi) {
    using namespace pb_definition_read;
    // The gi flag only selects which lamp number is stored. Both forms write the same
    // bumperLampItems, so the row read last sets the items.
    Int(file, gi ? &mObjectDef.bumperGI : &mObjectDef.bumperLamp);
    int32_t items[2] = {};
    Int(file, &items[0]);
    Int(file, &items[1]);
    char group[128];
    Word(file, group, sizeof group);
    const int value = KeyedFile_GetValueById(group, mEnumFile);
    if (value < 0) DebugTrace("RSID |%s| does not exist in rez file.", group);
    // A known group is packed above the item, so group 3 with item 1 gives 196608 + 1 = 196609.
    // With an unknown group the bare item number is kept.
    for (int i = 0; i < 2; ++i)
        mObjectDef.bumperLampItems[i] = value < 0 ? items[i] : (value << 16) + items[i];
    return *error == 0;
}

bool CPBTable::ReadObjectLampRow(CSettingsFile* file, int* error, int flasher) {
    // Lamp and flasher rows store their numbers apart but share the two textures, so the later
    // row's textures stand.
    pb_definition_read::Int(file, flasher ? &mObjectDef.objectFlasher : &mObjectDef.objectLamp);
    mObjectDef.objectLampTextures[0] = ReadResourceRef(file, 0, 1);
    mObjectDef.objectLampTextures[1] = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

// ---------------------------------------------------------------------------------------------
// Other rows
// ---------------------------------------------------------------------------------------------

bool CPBTable::ReadResourceRange(CSettingsFile* file, int* error) {
    char first[128], last[128];
    pb_definition_read::Word(file, first, sizeof first);
    pb_definition_read::Word(file, last, sizeof last);
    bool resolved[2] = {};
    mResourceRange.first = pb_table_block::PlainValue(*this, first, &resolved[0]);
    mResourceRange.last = pb_table_block::PlainValue(*this, last, &resolved[1]);
    // The row the range comes from, for the load's check of it (a later row replaces an earlier).
    mResourcesRow.present = 1;
    for (int i = 0; i < 2; ++i) {
        // The flags and names are kept because a 0 in mResourceRange does not show whether the
        // name was missing.
        mResourcesRow.resolved[i] = resolved[i] ? 1 : 0;
        StrPrintf(mResourcesRow.names[i], int(sizeof mResourcesRow.names[i]), "%s", i == 0 ? first : last);
    }
    CResourceManager* manager = CResourceManager::Instance();
    // The group has to be current before the range is loaded. With an empty group name, the
    // manager's present group is left as it is.
    if (mResourceGroup[0]) manager->SetCurrentGroup(mResourceGroup);
    // The load starts one past the first id, so names with the values 100 and 140 ask for 101 to
    // 140. The first name marks where the range begins and is not itself requested.
    manager->LoadResourceRange(mResourceRange.first + 1, mResourceRange.last);
    return *error == 0;
}

bool CPBTable::ReadControls(CSettingsFile* file, int* error) {
    // Up to four pairs of flipper name and switch number, in any order. A row with fewer pairs
    // ends early, and the flippers it leaves out keep their switches.
    for (int i = 0; i < 4; ++i) {
        char name[64];
        if (!pb_definition_read::Word(file, name, sizeof name)) break;
        const int flipper = pb_table_block::FlipperIndex(name);
        if (flipper >= 0) pb_definition_read::Int(file, &mFlipperButtonSwitches[flipper]);
    }
    // The globals are copied from the members after the loop, including flippers this row did not
    // name, so the two stay in step.
    ButtonIdLeftFlipper = mFlipperButtonSwitches[0];
    ButtonIdRightFlipper = mFlipperButtonSwitches[1];
    ButtonIdExtra1 = mFlipperButtonSwitches[2];
    ButtonIdExtra2 = mFlipperButtonSwitches[3];
    return *error == 0;
}

// Both tables are cleared together because ReadFlipperSolenoids writes the same coils to each. It
// also starts from the numbers already there, so without this call a flipper that a new definition
// does not name would keep its old coils. The sizeof form relies on both being true arrays, not
// pointers.
void PBTableDefinition_ClearFlipperCoils() {
    std::memset(gFlipperSolenoids, 0, sizeof gFlipperSolenoids);
    std::memset(Board_FlipperCoils, 0, sizeof Board_FlipperCoils);
}

bool CPBTable::ReadFlipperSolenoids(CSettingsFile* file, int* error) {
    for (int i = 0; i < 4; ++i) {
        char name[64];
        if (!pb_definition_read::Word(file, name, sizeof name)) break;
        const int flipper = pb_table_block::FlipperIndex(name);
        if (flipper < 0) continue;
        // Each flipper has two coils side by side in the flat array, at 2 * flipper + k. The
        // second right flipper, index 3, therefore uses entries 6 and 7.
        for (int k = 0; k < 2; ++k) {
            int32_t coil = gFlipperSolenoids[2 * flipper + k];
            pb_definition_read::Int(file, &coil);
            // Coils are stored as signed bytes, so only -128 to 127 survives the cast. The board
            // table is filled from the stored byte and not from the number read, which keeps the
            // two equal.
            gFlipperSolenoids[2 * flipper + k] = static_cast<int8_t>(coil);
            // The boards that move the flippers with the machine's coils read them there.
            Board_FlipperCoils[flipper][k] = gFlipperSolenoids[2 * flipper + k];
        }
    }
    return *error == 0;
}

bool CPBTable::ReadMixedDisplays(CSettingsFile* file, int* error) {
    using namespace pb_definition_read;
    char font[128];
    Word(file, font, sizeof font);
    const int fontValue = KeyedFile_GetValueById(font, mEnumFile);
    int32_t count = mDisplayCount;
    // Returns before any display member is written, so a refused row leaves the previous display
    // setup whole.
    if (Int(file, &count) && (count < 0 || count > kPBDisplays))
        return Refuse("Display", "display count", count, kPBDisplays), true;
    mDisplayType = kPBDisplayLcd;
    mDisplayFont = fontValue < 0 ? 0 : fontValue;
    mDisplayCount = count;
    // Displays come in index order, each as a kind word and then its position. With a count of 3,
    // the words Alpha 10 20 None Numeric 30 40 put display 0 at 10, 20 and display 2 at 30, 40.
    for (int i = 0; i < count; ++i) {
        char word[64];
        Word(file, word, sizeof word);
        if (StrEqualNoCase(word, "Alpha"))
            mDisplayKinds[i] = kPBSegmentAlpha;
        else if (StrEqualNoCase(word, "Numeric"))
            mDisplayKinds[i] = kPBSegmentNumeric;
        else if (StrEqualNoCase(word, "None"))
            mDisplayKinds[i] = kPBSegmentNone;
        // A "None" display has no position in the row, and reading one would swallow the next
        // display's words. The test uses the stored kind, so an unrecognised word acts as the kind
        // that display already had.
        if (mDisplayKinds[i] == kPBSegmentNone) continue;
        Int(file, &mDisplayX[i]);
        Int(file, &mDisplayY[i]);
    }
    return *error == 0;
}

bool CPBTable::ReadSoundTriggerList(CSettingsFile* file, int* error, int switches) {
    using namespace pb_definition_read;
    const char* key = switches ? "SoundTriggerSw" : "SoundTriggerSol";
    // The limit must match the array chosen below, since the two kinds of list have different
    // sizes. Valid numbers run from 0 to lists - 1.
    const int lists = switches ? kPBSoundTriggerSwitches : kPBSoundTriggerSolenoids;
    int32_t number = 0;
    if (!Int(file, &number)) return *error == 0;
    if (number < 0 || number >= lists)
        return Refuse(key, switches ? "switch" : "solenoid", number, lists - 1), true;
    PBSoundTriggerList& list = switches ? mSwitchSoundTriggers[number] : mSolenoidSoundTriggers[number];
    int32_t count = list.count;
    if (!Int(file, &count)) return *error == 0;
    if (count < 0 || count > kPBSoundTriggerObjects)
        return Refuse(key, "count", count, kPBSoundTriggerObjects), true;
    // The row replaces the list from its first entry. Entries beyond a smaller new count stay in
    // the array but fall outside it, and a count of 0 empties the list.
    list.count = count;
    for (int i = 0; i < count; ++i) list.sounds[i] = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadFreeCam(CSettingsFile* file, int* error) {
    float v[8] = {};
    for (float& value : v) {
        value = 0.0f;
        pb_definition_read::Float(file, &value);
    }
    // The first six numbers are a low and a high end for x, y and z. For x from -10 to 30 the half
    // size is (30 + 10) / 2 = 20 and the centre is -10 + 20 = 10. The centre is worked out from
    // the half size, so this step comes first.
    mFreeCam.halfSize = {(v[1] - v[0]) / 2.0f, (v[3] - v[2]) / 2.0f, (v[5] - v[4]) / 2.0f};
    mFreeCam.centre = {v[0] + mFreeCam.halfSize.x, v[2] + mFreeCam.halfSize.y, v[4] + mFreeCam.halfSize.z};
    mFreeCam.rangeStart = v[6];
    // The last two numbers are a start and an end, but the end is kept as a distance: 2 and 5 give
    // a start of 2 and a span of 3.
    mFreeCam.rangeSpan = v[7] - v[6];
    return *error == 0;
}

bool CPBTable::ReadBallTrough(CSettingsFile* file, int* error) {
    using namespace pb_definition_read;
    int32_t count = 0;
    if (!Int(file, &count)) return *error == 0;
    if (count < 0) count = 0;
    if (count > kPBTroughSwitches) {
        DebugTrace("Definition row \"BallTrough\": %d switches, the first %d kept\n", count,
                   kPBTroughSwitches);
    }
    // The stored count is capped at the array size, while the loop still walks the longer row and
    // drops the numbers past the cap.
    mTroughSwitchCount = count > kPBTroughSwitches ? kPBTroughSwitches : count;
    for (int i = 0; i < count && Has(file); ++i) {
        const int32_t number = IntOr0(file);
        if (i < kPBTroughSwitches) mTroughSwitches[i] = number;
    }
    return *error == 0;
}

bool CPBTable::ReadVibrateEject(CSettingsFile* file, int* error) {
    pb_definition_read::Float(file, &mEjectVibration[0]);
    pb_definition_read::Float(file, &mEjectVibration[1]);
    pb_definition_read::Int(file, &mEjectVibrationOn);
    return *error == 0;
}

bool CPBTable::ReadEmuIds(CSettingsFile* file, int* error) {
    char word[64];
    pb_definition_read::Word(file, word, sizeof word);
    static const char* const kGenerations[] = {"WPC", "Corvexa", "System6", "System9", "System11"};
    // The stored generation is the list position plus one, so "WPC" gives 1 and "System6" gives 3.
    // An unlisted word leaves the member unchanged.
    for (int i = 0; i < 5; ++i)
        if (StrEqualNoCase(word, kGenerations[i])) mMachineGeneration = i + 1;
    // The order of this array is the order of the references in the row, and both must change
    // together.
    RSID* targets[5] = {&mCpuRomRsid, &mDmdRomRsid, &mThirdRomRsid, &mEmuSamplesRsid, &mFifthEmuRsid};
    for (RSID* target : targets) *target = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadLuaScript(CSettingsFile* file, int* error) {
    pb_definition_read::Word(file, mLuaScript, sizeof mLuaScript);
    mLuaScriptRsid = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadLuaFlags(CSettingsFile* file, int* error) {
    static const char* const kWords[] = {"Init", "Update",        "Solenoid",      "Collision",       "Reset",
                                         "Exit", "CheckForGoals", "CheckEmuState", "EMUSoundSelected"};
    // Starts from zero, so a second "LuaFlags" row replaces the first instead of adding to it.
    mLuaFlags = 0;
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        // A word's position in kWords is its bit: "Init" is 1, "Update" 2, "Solenoid" 4 and the
        // last word 256, so a row with Init and Solenoid gives 5. Moving a word changes the bit
        // that readers of mLuaFlags see. Unknown words set nothing.
        for (int i = 0; i < 9; ++i)
            if (StrEqualNoCase(word, kWords[i])) mLuaFlags |= 1 << i;
    }
    return *error == 0;
}

// ---------------------------------------------------------------------------------------------
// Render and display-colour keys
// ---------------------------------------------------------------------------------------------

bool CPBTable::ReadSpuFx(CSettingsFile* file, int* error) {
    using namespace pb_definition_read;
    // A brightness key that the row omits is sent as 0.5 and not as its earlier value, since the
    // six are always passed on together.
    float source0 = 0.5f, bright0 = 0.5f, sourceLow0 = 0.5f, brightLow0 = 0.5f, sourceHigh0 = 0.5f,
          brightHigh0 = 0.5f;
    struct Param {
        const char* name;
        int index;
    };
    // The index is written beside each name, so the entries may stand in any order. It is the
    // parameter number that PostFx_SetParam receives.
    static const Param kParams[] = {{"GScale0", 0},    {"Bright3", 3}, {"ThresholdR", 4}, {"ThresholdG", 5},
                                    {"ThresholdB", 6}, {"TintR", 7},   {"TintG", 8},      {"TintB", 9},
                                    {"BaseR", 10},     {"BaseG", 11},  {"BaseB", 12}};
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        float value = 0.0f;
        if (StrEqualNoCase(word, "Source0"))
            Float(file, &source0);
        else if (StrEqualNoCase(word, "Bright0"))
            Float(file, &bright0);
        else if (StrEqualNoCase(word, "SourceLow0"))
            Float(file, &sourceLow0);
        else if (StrEqualNoCase(word, "BrightLow0"))
            Float(file, &brightLow0);
        else if (StrEqualNoCase(word, "SourceHigh0"))
            Float(file, &sourceHigh0);
        else if (StrEqualNoCase(word, "BrightHigh0"))
            Float(file, &brightHigh0);
        else
            for (const Param& p : kParams)
                if (StrEqualNoCase(word, p.name)) {
                    Float(file, &value);
                    // These go out as soon as they are read, so one left out of the row keeps its
                    // present setting, unlike the brightness values held back for the single call
                    // below.
                    PostFx_SetParam(p.index, value);
                    break;
                }
    }
    // Runs even when the row names no brightness key, and then sets all six to 0.5. Setup has to
    // come before Apply so that the new values are the ones applied.
    DisplayBrightness_Setup(source0, bright0, sourceLow0, brightLow0, sourceHigh0, brightHigh0);
    DisplayBrightness_Apply();
    return *error == 0;
}

bool CPBTable::ReadToneMapG(CSettingsFile* file, int* error) {
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        // The number is read only to move past it, so that the loop finds the next key. Nothing is
        // stored.
        float unused = 0.0f;
        if (StrEqualNoCase(word, "GMin") || StrEqualNoCase(word, "GMax"))
            pb_definition_read::Float(file, &unused);
    }
    return *error == 0;
}

bool CPBTable::ReadLightAdjustments(CSettingsFile* file, int* error) {
    // A scale missing from the row goes back to 1, whatever an earlier row set.
    float tableLight = 1.0f, dynamicLight = 1.0f;
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        if (StrEqualNoCase(word, "TLScale"))
            pb_definition_read::Float(file, &tableLight);
        else if (StrEqualNoCase(word, "DLScale"))
            pb_definition_read::Float(file, &dynamicLight);
    }
    mTableLightScale = tableLight;
    // Both parameters are set before the apply call, so that it works with the new pair.
    PostFx_SetParam(13, tableLight);
    PostFx_SetParam(14, dynamicLight);
    PostFx_ApplyLightAdjust();
    return *error == 0;
}

bool CPBTable::ReadPbrAdjustments(CSettingsFile* file, int* error) {
    static const char* const kKeys[] = {"BloomFactorSource0", "BloomFactorSource01", "BloomFactorSource1",
                                        "Env0Adj", "Env1Adj"};
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        // Known keys take one number each, which is read and discarded to keep the loop lined up
        // on key words.
        for (const char* k : kKeys)
            if (StrEqualNoCase(word, k)) {
                float unused = 0.0f;
                pb_definition_read::Float(file, &unused);
                break;
            }
    }
    return *error == 0;
}

bool CPBTable::ReadHdr(CSettingsFile* file, int* error) {
    using namespace pb_definition_read;
    CPCHDRLighting scratch;
    // Without an app or a render interface the row is parsed into a throwaway object. The field
    // pointers below stay valid and the words are consumed in the same way.
    CPCHDRLighting* hdr = gApp && gApp->mRenderInterface ? &gApp->mRenderInterface->mHdrLighting : &scratch;
    struct FloatKey {
        const char* name;
        float* field;
    };
    // Must not be made static like the other key lists: it holds addresses inside the object
    // chosen for this call, which may be the local scratch. The key spellings have to match the
    // definition files, including "BrightnessThreshhold".
    const FloatKey floats[] = {{"MiddleGrayKey", &hdr->mMiddleGreyKeyValue},
                               {"BloomScale", &hdr->mBloomScale},
                               {"TightDeviation", &hdr->mTightDeviation},
                               {"BroadDeviation", &hdr->mBroadDeviation},
                               {"TightBrightness", &hdr->mTightBrightness},
                               {"BroadBrightness", &hdr->mBroadBrightness},
                               {"StarScale", &hdr->mStarScale},
                               {"AdaptLuminanceRate", &hdr->mAdaptiveLuminanceRate},
                               {"BrightnessThreshhold", &hdr->mPostProcess.mBrightPassThreshold},
                               {"BrightPassOffset", &hdr->mPostProcess.mBrightPassOffset}};
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        bool done = false;
        for (const FloatKey& k : floats)
            if (StrEqualNoCase(word, k.name)) {
                Float(file, k.field);
                done = true;
                break;
            }
        if (done) continue;
        if (StrEqualNoCase(word, "RenderStar")) {
            Bool(file, &hdr->mRenderStar);
        } else if (StrEqualNoCase(word, "BlueShift")) {
            Bool(file, &hdr->mBlueShift);
        } else if (StrEqualNoCase(word, "GlareDefType")) {
            // The glare type is consumed so that it is not taken for a key, and is then dropped.
            char unused[64];
            Word(file, unused, sizeof unused);
        }
    }
    return *error == 0;
}

bool CPBTable::ReadBallRender(CSettingsFile* file, int* error) {
    // "Main" and "Reflection" take no value. They switch which pair of blend modes the following
    // keys write, and a row that names neither writes the main pair. "EnvironmentBlend" is a
    // single value that ignores the switch.
    bool reflection = false;
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        if (StrEqualNoCase(word, "Main")) {
            reflection = false;
        } else if (StrEqualNoCase(word, "Reflection")) {
            reflection = true;
        } else if (StrEqualNoCase(word, "EnvironmentBlend")) {
            pb_definition_read::Float(file, &mBallRender.environmentBlend);
        } else if (StrEqualNoCase(word, "BlendMode") || StrEqualNoCase(word, "EnvBlendMode")) {
            const bool env = StrEqualNoCase(word, "EnvBlendMode");
            char mode[64];
            pb_definition_read::Word(file, mode, sizeof mode);
            const int value = pb_definition_read::BlendModeOf(mode);
            // The mode word has already been consumed, so an unknown mode keeps the old setting
            // and the loop goes on with the next key.
            if (value < 0) continue;
            int32_t* target =
                reflection ? (env ? &mBallRender.reflectionEnvBlendMode : &mBallRender.reflectionBlendMode)
                           : (env ? &mBallRender.mainEnvBlendMode : &mBallRender.mainBlendMode);
            *target = value;
        }
    }
    return *error == 0;
}

bool CPBTable::ReadDmdColor(CSettingsFile* file, int* error) {
    // Twelve numbers are stepped over without being stored, so this row changes no colour.
    for (int i = 0; i < 12; ++i) {
        int32_t unused = 0;
        pb_definition_read::Int(file, &unused);
    }
    return *error == 0;
}

bool CPBTable::ReadMiniDmdColor(CSettingsFile* file, int* error) {
    for (int i = 0; i < 4; ++i) {
        int32_t rgb[3] = {};
        for (int32_t& c : rgb) {
            pb_definition_read::Int(file, &c);
            // Clamped because the channels are packed side by side: 300 in green would carry a bit
            // into red.
            c = c < 0 ? 0 : (c > 255 ? 255 : c);
        }
        // Packed as opaque alpha, red, green, blue from the top byte down. The numbers 255, 128, 0
        // give 0xFFFF8000.
        mMiniDmdColors[i] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
    }
    mMiniDmdColorsGiven = 1;
    // Called once the four colours and the flag are in place, so it does not see a partly read
    // row.
    ApplyMiniDmdColors();
    return *error == 0;
}
