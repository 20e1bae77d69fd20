#pragma once

#include <cstdint>

// The per-user key store of the original platform: keys named by a path ("Software\X\Y") hold
// named, typed values. Everything lives in one small file, "registry.txt" in
// $XDG_CONFIG_HOME/Silverdrome/ (or $HOME/.config/Silverdrome/), rewritten whole on each change
// through a temporary file so a crash never leaves it half written.

enum : uint32_t {
    kRegNone = 0,
    kRegString = 1, // zero-terminated text, the size includes the zero
    kRegDword = 4,  // 32-bit little-endian number
};

struct HostRegKey;

// Opens the key, creating it when missing; *created tells which. 0 when the store cannot be
// written.
int Host_RegCreateKey(const char* keyPath, HostRegKey** out, int* created);
int Host_RegCloseKey(HostRegKey* key);
// Reads a value. With data null only *type and *size are given. When the value does not fit
// *size, 0 is returned and *size holds the size needed. 0 when the value is missing.
int Host_RegQueryValue(HostRegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size);
// Stores a value and writes the store. 0 when it cannot be written.
int Host_RegSetValue(HostRegKey* key, const char* name, uint32_t type, const void* data, uint32_t size);
int Host_RegDeleteValue(HostRegKey* key, const char* name);

// The folder of the store ($XDG_CONFIG_HOME/Silverdrome or $HOME/.config/Silverdrome, no
// trailing "/"); 0 when neither variable is set.
int Host_RegStoreFolder(char* out, int size);
// The user's data folder of the program ($XDG_DATA_HOME/Silverdrome or
// $HOME/.local/share/Silverdrome, no trailing "/"); 0 when neither variable is set.
int Host_UserDataFolder(char* out, int size);
// The program's cache folder: $XDG_CACHE_HOME/Silverdrome (an absolute XDG_CACHE_HOME), else
// $HOME/.cache/Silverdrome. What it holds can be made again: nothing of a player's data lives there.
int Host_UserCacheFolder(char* out, int size);
