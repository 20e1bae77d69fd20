#pragma once

#include "engine/CObject.h"

#include <cstdint>

// The scripting host: wrappers of Lua 5.1 states for the playfield objects and table classes
// that run script functions, a line-by-line debugger armed for one function name, and the
// registry of enum-name tables that start-up fills.

struct lua_State;
struct lua_Debug;

constexpr int LUA_POOL_SIZE = 1024;
constexpr int LUA_TRACE_NAME_SIZE = 4168; // 4,167 characters and the zero
constexpr int LUA_TRACE_MAX_FRAMES = 24;
constexpr int LUA_TRACE_FRAME_NAME_SIZE = 64;
constexpr int LUA_TRACE_MAX_LOCALS = 16;
constexpr int LUA_TRACE_LOCAL_SIZE = 128;

// One Lua state as the engine sees it. The state is not owned by the wrapper. Each attached state
// carries two engine pointers of its own (kept in its registry): the scripted object that owns it
// and its wrapper, which the line hook reads.
class CLua : public CObject {
public:
    CLua();
    ~CLua() override = default;

    const char* GetClassName() const override { return "CLua"; }
    int GetClassId() const override { return 13; }

    // Calls the global function functionName with one argument per character of types, taken
    // from the variable arguments: "b" a boolean (an int), "f" a float (passed as a double),
    // "i" an int, "n" nil (takes no argument), "p" a light userdata (a pointer), "s" a string;
    // any other character takes no argument and passes nil. Returns the result rounded to the
    // nearest int when it is a number or a numeric string, else 0. An error inside the call is
    // logged and gives 0; the program goes on. A wrapper without a state answers 0.
    int CallFunction(const char* functionName, const char* types, ...);

    // Attaches a state (and records the owner and this wrapper in it); Detach forgets it.
    void Attach(lua_State* state, void* owner);
    void Detach();
    lua_State* GetState() const { return mState; }

    // The wrapper and the owner recorded in a state; null when none.
    static CLua* GetWrapper(lua_State* state);
    static void* GetOwner(lua_State* state);

    // The debugger's hook, installed for every line of the traced function.
    static void LineHook(lua_State* state, lua_Debug* ar);
    // Records the call stack and the locals of the running function, then holds the game (still
    // drawing frames) until the A button is released or B is held.
    void TraceLine(lua_State* state, lua_Debug* ar);

    lua_State* mState;
    char mTraceName[LUA_TRACE_NAME_SIZE];
};

// What the debugger recorded at the line it holds on.
struct LuaTraceRecord {
    int32_t active;
    int32_t frameCount;
    int32_t lines[LUA_TRACE_MAX_FRAMES];
    char names[LUA_TRACE_MAX_FRAMES][LUA_TRACE_FRAME_NAME_SIZE];
    lua_State* state;
    char locals[LUA_TRACE_MAX_LOCALS][LUA_TRACE_LOCAL_SIZE]; // of the first recorded frame
    int32_t localCount;
};

class CLuaManager : public CObject {
public:
    // The one manager, constructed on first use and destroyed at process exit.
    static CLuaManager* Instance();

    CLuaManager();
    ~CLuaManager() override = default;
    CLuaManager(const CLuaManager&) = delete;
    CLuaManager& operator=(const CLuaManager&) = delete;

    const char* GetClassName() const override { return "CLuaManager"; }
    int GetClassId() const override { return 13; }

    // Appends one frame to the trace record (at most 24); the first frame after the record was
    // inactive restarts it and stores the state and the locals.
    void RecordTraceFrame(lua_State* state, int line, const char* name,
                          const char (*locals)[LUA_TRACE_LOCAL_SIZE], int localCount);

    CLua mPool[LUA_POOL_SIZE];
    int32_t mCount; // leading pool entries that hold a state
    LuaTraceRecord mTrace;
};

void CLuaManager_EnsureInstance();

// The debugger is armed for the function of this name (compared without regard to case); an
// empty name arms nothing. Longer names are cut to 4,167 characters.
void Lua_SetTraceFunction(const char* name);
const char* Lua_GetTraceFunction();

// What the debugger's hold needs of the platform. Without a poll hook the hold ends at once.
struct LuaDebugHooks {
    int (*poll)();                // polls the input (or only requests a poll while a load waits)
    void (*renderFrame)();        // draws one frame of the application
    uint32_t (*buttonsDown)();    // buttons down in the merged controller
    uint32_t (*buttonsChanged)(); // buttons that changed at the last poll
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Lua_SetDebugHooks(const LuaDebugHooks* hooks);

// ---- Enum-name tables ----

struct EnumName {
    int32_t value;
    const char* name;
};
constexpr int32_t ENUM_NAME_END = -1000; // value of the entry that ends a table
constexpr int ENUM_NAME_TABLE_MAX = 256;

struct EnumNameTableEntry {
    int32_t id;
    const EnumName* table;
};

// Appends (id, table) while fewer than 256 entries exist and the table is not null. Returns 1
// when no earlier entry had the id; 0 when one had (the entry is added all the same) or when
// nothing was added.
int RegisterEnumNameTable(int id, const EnumName* table);
extern EnumNameTableEntry gEnumNameTables[ENUM_NAME_TABLE_MAX];
extern int gEnumNameTableCount;

// The tables start-up registers: id 0 (empty) and id 1 (the ball events, values 0 to 8).
extern const EnumName gEnumNamesEmpty[];
extern const EnumName gEnumNamesBallEvents[];
