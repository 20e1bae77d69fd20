// Sound resources (type 143): the fuzzed sound is resource 100 of an archive; it is loaded and
// played on a voice (once, from an offset and looping), mixed by hand, and played as a stream read
// from the archive in chunks.
// Input: the sound resource's bytes.

#include "FuzzSupport.h"

#include "engine/FileIO.h"
#include "engine/ResourceArchive.h"
#include "host/Audio.h"
#include "platform/AudioVoices.h"
#include "platform/FrameTiming.h"
#include "support/SoundResource.h"

#include <thread>

namespace fuzz_sound_resource {

// The buffer holds 4096 frames of two floats, so no caller may ask for more; the largest request
// here is 700 frames.
void Mix(uint32_t frames) {
    static float out[2 * 4096];
    Host_AudioMix(out, frames);
}

// Lets pending reads finish before the update, so that the streams find their chunks. The spin
// limit keeps a read that never completes from hanging the run; the updates then go ahead without
// it. False when servicing or either update fails, which ends the caller's loop.
bool ServiceFrame() {
    for (int spins = 0; AsyncIO_PendingCount() > 0 && spins < 100000; ++spins) {
        if (!AsyncIO_Service()) return false;
        std::this_thread::yield();
    }
    return Audio_Update() == 1 && Audio_UpdateStreams() == 1;
}

} // namespace fuzz_sound_resource

void FuzzTarget_Init() {
    AsyncIO_InitPool();
    Audio_UseManualMixing(8000);
    gFrameTimeMs = 16;
    gFrameScale = 0.5f;
    Audio_Init();
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    SoundSpec mono;
    mono.samples = SoundRamp(400);
    SoundSpec stereo;
    stereo.samples = SoundRamp(600, 7);
    stereo.channels = 2;
    stereo.rate = 22050;
    // Copied from the mono sound, so only the loop flag and the samples differ from it.
    SoundSpec loop = mono;
    loop.loops = true;
    loop.samples = SoundRamp(3000, 5);
    for (const SoundSpec& s : {mono, stereo, loop}) {
        const std::string b = SoundBytes(s);
        seeds->push_back(FuzzBytes(b.begin(), b.end()));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz_sound_resource::Mix;
    if (size > (1u << 20)) return 0;
    // Only the sound's own bytes are fuzzed; the archive around them is well formed. The object
    // outlives every voice and stream below, and its destructor frees the resource tables on
    // return.
    FuzzArchive archive("sounds.rez",
                        Fuzz_MakeRez(100, {{kSoundResourceType, false, FuzzBytes(data, data + size)}}));
    if (!archive.Open()) return 0;
    if (LoadResource(100)) {
        PlaySoundResource(100, 80);
        VoiceRecord* voice = nullptr;
        if (Audio_AllocVoice(&voice)) {
            Audio_PlayOnVoiceFrom(voice, 100, 0.01f);
            Mix(512);
            Audio_PlayOnVoice(voice, 100);
            Audio_FadeVolume(voice, 20, 50);
            for (int i = 0; i < 4; ++i) {
                Mix(700);
                Audio_Update();
            }
            Audio_FreeVoice(&voice);
        }
        // Comes before the unload: PlaySoundResource gave back no voice to free, and its sound may
        // still be playing from the resource.
        Audio_StopAllVoices();
        UnloadResource(100);
    }
    // Runs even when the load above failed, since a stream reads the archive itself.
    StreamRecord* stream = nullptr;
    if (Audio_CreateStream(&stream)) {
        if (Audio_PlayStream(stream, 100))
            for (int frame = 0; frame < 8; ++frame) {
                if (!fuzz_sound_resource::ServiceFrame()) break;
                Mix(400);
            }
        Audio_DestroyStream(&stream);
    }
    Audio_StopAllVoices();
    return 0;
}
