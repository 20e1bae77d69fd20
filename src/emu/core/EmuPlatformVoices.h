#pragma once

// Connects the emulated sound board's channels to the platform's sound voices.
class IEmuVoiceLayer;

IEmuVoiceLayer* Emu_PlatformVoiceLayer();
// Installs the platform's voices as the layer the sound channels play through.
void Emu_UsePlatformVoices();
