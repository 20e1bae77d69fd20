#pragma once

#include <cstdint>

// The one reader of a sound resource's header (type 143): the start of its 2,048 bytes holds the
// 76-byte sound header (platform/AudioVoices.h lays it out), its audio data follows at the offset
// its data field gives (2,048 once the resource is loaded). The load refuses a sound whose header
// does not hold up (FinalizeResource), and a voice refuses it again before it plays, in the same
// words, so that the table check, which runs the load, and the game agree.

constexpr uint32_t kSoundFormatHeaderBytes = 2048;

// What is wrong with a loaded sound's bytes (its data field set), in words ("its header names no
// sound format the game plays ..."); null when nothing.
const char* SoundFormat_Problem(const void* data, uint32_t size);
// Whether a sound header (its 76 bytes) names a sample format the game plays: a stream's header,
// read before its data, is held to this.
bool SoundFormat_Playable(const void* header);
