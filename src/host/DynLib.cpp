/*
 * Turns a bare library name into one absolute path and gives that to the dynamic loader, so no
 * search path takes part. DynLib_Open relies on DynLib_PathOf for the checks and returns the
 * dlopen handle itself as an opaque DynLib pointer, which DynLib_Symbol and DynLib_Close cast
 * back.
 */
#include "host/DynLib.h"

#include "host/DebugOutput.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string gFolder; // empty: the program's folder

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    // readlink adds no terminator; the size - 1 above keeps room for it.
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (!slash) return std::string();
    *slash = 0;
    return std::string(path);
}

bool PlainName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 200) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

void Trace(const std::string& text) {
    Host_OutputDebugString(text.c_str());
}

} // namespace

void DynLib_SetFolder(const char* folder) {
    gFolder = folder ? folder : "";
}

int DynLib_PathOf(const char* name, char* buffer, size_t size) {
    if (!name || !buffer || size == 0) return 0;
    std::string base = name;
    // "Foo.DLL" becomes "Foo". A bare ".dll" is not longer than four characters, so it stays whole
    // and PlainName refuses it for its leading dot.
    if (base.size() > 4) {
        std::string ext = base.substr(base.size() - 4);
        for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".dll") base.resize(base.size() - 4);
    }
    if (!PlainName(base)) return 0;
    std::string folder = gFolder.empty() ? ProgramFolder() : gFolder;
    // Empty when the program's own path could not be read; a relative folder set by the caller is
    // refused too.
    if (folder.empty() || folder[0] != '/') return 0;
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + "lib" + base + ".so";
    // The extra one is the terminator: "/opt/x" and "Foo" give "/opt/x/libFoo.so", 16 characters,
    // which needs a buffer of 17.
    if (path.size() + 1 > size) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

DynLib* DynLib_Open(const char* name) {
    char path[PATH_MAX];
    if (!DynLib_PathOf(name, path, sizeof path)) {
        Trace(std::string("DynLib: refused library name \"") + (name ? name : "") + "\"\n");
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Trace(std::string("DynLib: cannot load ") + path + ": " + (why ? why : "") + "\n");
        return nullptr;
    }
    return static_cast<DynLib*>(handle);
}

void* DynLib_Symbol(DynLib* library, const char* entry) {
    if (!library || !entry) return nullptr;
    return dlsym(static_cast<void*>(library), entry);
}

void DynLib_Close(DynLib* library) {
    if (library) dlclose(static_cast<void*>(library));
}
