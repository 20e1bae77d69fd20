#pragma once

#include "engine/ResourceArchive.h"
#include "table/PBObjectDef.h"

#include <cstdint>

class CSoundManager;
struct VoiceRecord;

// The voice of an outside-library table's sound (the sound pause fades only it on those tables).
extern VoiceRecord* gTableLibraryVoice;

// Sounds of the playfield objects, the table and the table modules that the emulated machine does
// not make: scaled table sounds, impact sounds that follow the ball's speed, two callback channels
// on the sound manager's effect voice and a sequence player on its ambient channel.

// Table sounds: resource 0x970000 + index (package 151).
constexpr RSID kTableSoundBase = 0x970000;
constexpr int kTableSoundSequenceMax = 10;

// A finish function and its context (pointer-sized, so a table module can pass an object).
using TableSoundFinish = int (*)(void* context);

// The sound manager the table sounds use: the application's unless one was set (tests).
CSoundManager* TableSound_GetManager();
void TableSound_SetManager(CSoundManager* manager);
// The effects volume in percent (100 without a sound manager).
int TableSound_EffectsVolume();
// Plays a resource once at a volume in percent on a voice that frees itself; 0 on failure.
// Goes to PlaySoundResource unless a player was set (tests).
int TableSound_PlayResource(RSID rsid, uint32_t percent);
using TableSoundPlayFn = int (*)(RSID rsid, uint32_t percent);
void TableSound_SetResourcePlayer(TableSoundPlayFn player);

int TableSound_PlayScaled(int index, float factor);
int TableSound_PlayImpact(const PBSoundDef* sound, float speed);
int TableSound_PlayWithCallback(RSID rsid, void* context, TableSoundFinish finish);
int TableSound_PlayOnSecondChannel(RSID rsid, void* context, TableSoundFinish finish);
int TableSound_OnReelSoundDone(int32_t argument);
int TableSound_OnSecondChannelDone(int32_t argument);
// The first channel's pending finish function runs now (with its context) and is cleared.
int TableSound_FireDone();
// Sets (or, with null, clears) the first channel's pending finish function without running the
// one it replaces (table modules that play on the effect voice themselves).
void TableSound_SetPendingDone(void* context, TableSoundFinish finish);
int TableSound_PlaySequence(int count, ...);
// The sequence forgotten and the ambient channel stopped without its end callback.
void TableSound_StopSequence();
int TableSound_OnSequenceStepDone(int32_t argument);
// Forgets the channels and the sequence (tests).
void TableSound_Reset();
