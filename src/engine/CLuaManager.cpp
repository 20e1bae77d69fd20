/*
 * Calls global Lua functions by name through CLua wrappers and can stop at the lines of one chosen
 * function. CallFunction pushes the arguments, makes a protected call and turns the result into an
 * int; if the name matches the trace name, it first installs LineHook. The hook finds the wrapper
 * through the state's registry, and TraceLine copies the stack into the single manager's trace
 * record before holding the game. The trace name and debug hooks are shared by all wrappers. A
 * separate fixed array collects enum-name tables.
 */
#include "engine/CLuaManager.h"

#include "engine/Log.h"
#include "engine/Str.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace {

// Registry keys of the two engine pointers a state carries.
char gWrapperKey;
char gOwnerKey;

char gTraceFunctionName[LUA_TRACE_NAME_SIZE];

void NoRender() {}
uint32_t NoButtons() {
    return 0;
}

// With poll null, TraceLine skips its hold; the other three are stubs, so the loop can call them
// without null checks.
LuaDebugHooks gDebugHooks = {nullptr, NoRender, NoButtons, NoButtons};

constexpr uint32_t kButtonA = 0x0004;
constexpr uint32_t kButtonB = 0x0002;

// The key is the address of a static char, so it can't collide with string keys in the registry.
// An absent entry reads as nil, which gives null.
void* RegistryPointer(lua_State* L, void* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* p = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return p;
}

void SetRegistryPointer(lua_State* L, void* key, void* value) {
    lua_pushlightuserdata(L, key);
    if (value)
        lua_pushlightuserdata(L, value);
    else
        lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void CopyName(char* destination, int size, const char* source) {
    int n = 0;
    // Stops one short of size to leave room for the zero: size 64 copies at most 63 characters.
    for (; source && source[n] && n < size - 1; ++n) destination[n] = source[n];
    destination[n] = '\0';
}

// Rounds a script's number to the nearest int, keeping it inside the int range.
int RoundToInt(lua_Number v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
    // checks above keep the narrowing to int in range.
    return static_cast<int>(std::lrint(v));
}

// Formats the local on the top of the stack; false for types that give no line.
bool FormatLocal(lua_State* L, const char* name, char* line) {
    const int size = LUA_TRACE_LOCAL_SIZE;
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        StrPrintf(line, size, "(val)%s = nil", name);
        return true;
    case LUA_TBOOLEAN:
        StrPrintf(line, size, lua_toboolean(L, -1) ? "(bool)%s = true" : "(bool)%s = false", name);
        return true;
    case LUA_TLIGHTUSERDATA:
        // Only the low 32 bits of the address are shown: 0x7f0012345678 prints as 0x12345678.
        StrPrintf(line, size, "(ltusr)%s = 0x%x", name,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1))));
        return true;
    case LUA_TNUMBER:
        StrPrintf(line, size, "(num)%s = %f", name, static_cast<double>(lua_tonumber(L, -1)));
        return true;
    case LUA_TSTRING:
        StrPrintf(line, size, "(str)%s = \"%s\"", name, lua_tostring(L, -1));
        return true;
    case LUA_TFUNCTION:
        StrPrintf(line, size, "(func)%s = 0x%x", name,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(lua_topointer(L, -1))));
        return true;
    case LUA_TUSERDATA:
        StrPrintf(line, size, "(usr)%s = 0x%x", name,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1))));
        return true;
    default: // tables and threads
        return false;
    }
}

} // namespace

// ---- CLua ----

CLua::CLua() : mState(nullptr) {
    mTraceName[0] = '\0';
}

void CLua::Attach(lua_State* state, void* owner) {
    mState = state;
    if (!state) return;
    SetRegistryPointer(state, &gWrapperKey, this);
    SetRegistryPointer(state, &gOwnerKey, owner);
}

void CLua::Detach() {
    // The entries are cleared through the state itself, so it must still be open here.
    if (mState) {
        SetRegistryPointer(mState, &gWrapperKey, nullptr);
        SetRegistryPointer(mState, &gOwnerKey, nullptr);
    }
    mState = nullptr;
}

CLua* CLua::GetWrapper(lua_State* state) {
    return state ? static_cast<CLua*>(RegistryPointer(state, &gWrapperKey)) : nullptr;
}

void* CLua::GetOwner(lua_State* state) {
    return state ? RegistryPointer(state, &gOwnerKey) : nullptr;
}

int CLua::CallFunction(const char* functionName, const char* types, ...) {
    lua_State* L = mState;
    if (!L || !functionName) return 0;
    if (!types) types = "";
    const int argumentCount = static_cast<int>(std::strlen(types));
    // One slot per argument, one for the function and one spare: "iif" asks for 5.
    if (!lua_checkstack(L, argumentCount + 2)) {
        DebugLog("Lua: too many arguments (%d) for %s", argumentCount, functionName);
        return 0;
    }

    if (gTraceFunctionName[0] != '\0' && StrEqualNoCase(functionName, gTraceFunctionName)) {
        CopyName(mTraceName, LUA_TRACE_NAME_SIZE, functionName);
        // The hook belongs to the state, not the function, so lines of Lua functions it calls also
        // stop.
        lua_sethook(L, &CLua::LineHook, LUA_MASKLINE, 1);
    }

    // Taken before the function is pushed, so lua_settop below drops the result or the error
    // message alike.
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, functionName);

    va_list ap;
    va_start(ap, types);
    for (const char* t = types; *t; ++t) {
        switch (*t) {
        case 'b':
            lua_pushboolean(L, va_arg(ap, int) != 0);
            break;
        case 'f':
            // Varargs promote a float to double; the cast restores float precision, so 0.1 reaches
            // the script as about 0.100000001.
            lua_pushnumber(L, static_cast<float>(va_arg(ap, double)));
            break;
        case 'i':
            lua_pushnumber(L, va_arg(ap, int));
            break;
        case 'n':
            lua_pushnil(L);
            break;
        case 'p':
            lua_pushlightuserdata(L, va_arg(ap, void*));
            break;
        case 's':
            lua_pushstring(L, va_arg(ap, const char*));
            break;
        default:
            // Still one argument of the call: it arrives as nil.
            lua_pushnil(L);
            break;
        }
    }
    va_end(ap);

    int result = 0;
    if (lua_pcall(L, argumentCount, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        DebugLog("Lua error in %s: %s", functionName, message ? message : "(no message)");
    } else if (lua_isnumber(L, -1)) {
        result = RoundToInt(lua_tonumber(L, -1));
    }
    lua_settop(L, top);
    // Reached after a failed call too, so the hook doesn't outlive this call.
    lua_sethook(L, nullptr, 0, 0);
    return result;
}

void CLua::LineHook(lua_State* state, lua_Debug* ar) {
    CLua* wrapper = GetWrapper(state);
    if (wrapper) {
        wrapper->TraceLine(state, ar);
    } else {
        static CLua sUnattached; // a state hooked without a wrapper still gets traced
        sUnattached.TraceLine(state, ar);
    }
}

void CLua::TraceLine(lua_State* L, lua_Debug* ar) {
    CLuaManager* manager = CLuaManager::Instance();
    lua_Debug frame;
    for (int level = 0; level < LUA_TRACE_MAX_FRAMES && lua_getstack(L, level, &frame); ++level) {
        lua_getinfo(L, "nSl", &frame);
        // Lua finds no name for a function called from C, so the traced name stands in.
        const char* name = frame.name ? frame.name : mTraceName;

        char locals[LUA_TRACE_MAX_LOCALS][LUA_TRACE_LOCAL_SIZE] = {};
        int localCount = 0;
        // n stops at 15, so at most 15 of the 16 lines fill. Tables and threads take no line: a
        // nil, a table and a number leave localCount at 2.
        for (int n = 1; n < LUA_TRACE_MAX_LOCALS; ++n) {
            const char* localName = lua_getlocal(L, &frame, n);
            if (!localName) break;
            // The value of this unnamed slot is already pushed, so it must be popped before
            // leaving.
            if (StrEqualNoCase(localName, "(*temporary)")) {
                lua_pop(L, 1);
                break;
            }
            if (FormatLocal(L, localName, locals[localCount])) ++localCount;
            lua_pop(L, 1);
        }
        manager->RecordTraceFrame(L, frame.currentline, name, locals, localCount);
    }

    // Hold the game, still drawing frames, until A is released or B is held.
    if (gDebugHooks.poll) {
        for (;;) {
            gDebugHooks.poll();
            gDebugHooks.renderFrame();
            const uint32_t down = gDebugHooks.buttonsDown();
            const uint32_t changed = gDebugHooks.buttonsChanged();
            // Releasing A shows as changed 0x0004 with down 0x0000; the press itself has the bit
            // in both and keeps holding. B needs no change, so keeping it down passes one line per
            // frame.
            if (((changed & kButtonA) && !(down & kButtonA)) || (down & kButtonB)) break;
        }
    }

    // Cleared only after the hold, so renderFrame runs while the record is active. The next line's
    // first frame then restarts the record instead of appending to it.
    manager->mTrace.active = 0;
    if (ar && ar->event != LUA_HOOKLINE) lua_yield(L, 0);
}

// ---- CLuaManager ----

CLuaManager* CLuaManager::Instance() {
    static CLuaManager sInstance;
    return &sInstance;
}

void CLuaManager_EnsureInstance() {
    CLuaManager::Instance();
}

CLuaManager::CLuaManager() : mCount(0) {
    std::memset(&mTrace, 0, sizeof mTrace);
}

void CLuaManager::RecordTraceFrame(lua_State* state, int line, const char* name,
                                   const char (*locals)[LUA_TRACE_LOCAL_SIZE], int localCount) {
    if (!mTrace.active) {
        mTrace.frameCount = 0;
    }
    if (mTrace.frameCount >= LUA_TRACE_MAX_FRAMES) return;
    if (mTrace.frameCount == 0) {
        mTrace.state = state;
        if (localCount < 0) localCount = 0;
        if (localCount > LUA_TRACE_MAX_LOCALS) localCount = LUA_TRACE_MAX_LOCALS;
        // Clears lines left by an earlier stop, since the copy below fills only localCount of
        // them.
        std::memset(mTrace.locals, 0, sizeof mTrace.locals);
        if (locals)
            std::memcpy(mTrace.locals, locals, sizeof(mTrace.locals[0]) * static_cast<size_t>(localCount));
        mTrace.localCount = localCount;
    }
    mTrace.lines[mTrace.frameCount] = line;
    CopyName(mTrace.names[mTrace.frameCount], LUA_TRACE_FRAME_NAME_SIZE, name);
    ++mTrace.frameCount;
    mTrace.active = 1;
}

// ---- Debugger settings ----

void Lua_SetTraceFunction(const char* name) {
    CopyName(gTraceFunctionName, LUA_TRACE_NAME_SIZE, name);
}

const char* Lua_GetTraceFunction() {
    return gTraceFunctionName;
}

void Lua_SetDebugHooks(const LuaDebugHooks* hooks) {
    if (!hooks) {
        gDebugHooks = {nullptr, NoRender, NoButtons, NoButtons};
        return;
    }
    // A null member leaves the current hook in place, even one set by an earlier call.
    if (hooks->poll) gDebugHooks.poll = hooks->poll;
    if (hooks->renderFrame) gDebugHooks.renderFrame = hooks->renderFrame;
    if (hooks->buttonsDown) gDebugHooks.buttonsDown = hooks->buttonsDown;
    if (hooks->buttonsChanged) gDebugHooks.buttonsChanged = hooks->buttonsChanged;
}

// ---- Enum-name tables ----

EnumNameTableEntry gEnumNameTables[ENUM_NAME_TABLE_MAX];
int gEnumNameTableCount = 0;

const EnumName gEnumNamesEmpty[] = {{ENUM_NAME_END, nullptr}};

const EnumName gEnumNamesBallEvents[] = {
    {0, "HitBall"},        {1, "HitBall_Serve"},     {2, "HitBall_Overhand"}, {3, "HitBall_Dig"},
    {4, "HitBall_Tip"},    {5, "HitBall_Bump"},      {6, "HitBall_Set"},      {7, "HitBall_Spike"},
    {8, "BallHitsGround"}, {ENUM_NAME_END, nullptr},
};

int RegisterEnumNameTable(int id, const EnumName* table) {
    if (!table || gEnumNameTableCount >= ENUM_NAME_TABLE_MAX) return 0;
    int result = 1;
    for (int i = 0; i < gEnumNameTableCount; ++i)
        if (gEnumNameTables[i].id == id) result = 0;
    // Only the pointer is stored, so the table must outlive its entry. The duplicate scan comes
    // first, or it would match this new entry.
    gEnumNameTables[gEnumNameTableCount++] = {id, table};
    return result;
}
