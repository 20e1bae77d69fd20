#pragma once

#include <cstddef>

// Outside libraries loaded at run time. A library is named as the game names it, without folder
// ("LumenorFaceTrackerKV2", a trailing ".dll" is dropped); it is opened by absolute path as
// lib<name>.so from the library folder, which is the program's own folder unless set otherwise,
// and is never searched for. Entry points keep their names.

struct DynLib;

// Sets the folder libraries are opened from; null or empty restores the program's folder.
void DynLib_SetFolder(const char* folder);
// The absolute path lib<name>.so in the library folder; 0 when the name is not a plain library
// name (empty, with a folder separator, starting with ".", other characters than letters,
// digits, "_", "-" and ".") or the path does not fit.
int DynLib_PathOf(const char* name, char* buffer, size_t size);
// The opened library, or null (with a debugger trace of the reason) when the name is refused or
// the library cannot be loaded.
DynLib* DynLib_Open(const char* name);
// An entry point by name; null when the library has none.
void* DynLib_Symbol(DynLib* library, const char* entry);
void DynLib_Close(DynLib* library);
