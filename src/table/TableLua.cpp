/*
 * Runs a table's script in a Lua state of its own and hands that state to the manager's second
 * pool entry. TableLua_OpenShared closes the previous script, makes sure the first entry has a
 * state, then loads and runs the new chunk; the state is attached only after the chunk has run
 * without error. mCount follows along: 1 with the base state alone, 2 with a script attached.
 */
#include "table/TableLua.h"

#include "engine/CLuaManager.h"
#include "engine/Log.h"

#include <lua5.1/lua.hpp>

#include <initializer_list>

namespace table_lua {

// A state with the safe libraries only.
lua_State* NewSandbox() {
    lua_State* state = luaL_newstate();
    if (!state) return nullptr;
    const lua_CFunction libraries[] = {luaopen_base, luaopen_string, luaopen_table, luaopen_math};
    for (lua_CFunction open : libraries) {
        // Each opener registers its functions itself, so its results are dropped and the stack
        // stays empty.
        lua_pushcfunction(state, open);
        lua_call(state, 0, 0);
    }
    // The base library opens the coroutine library along with itself; files stay out of reach.
    for (const char* name : {"dofile", "loadfile", "require", "module", "load", "loadstring"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    return state;
}

// The base state of the host (the first pool entry), created once.
void EnsureBaseState(CLuaManager* manager) {
    if (manager->mCount >= 1 && manager->mPool[0].GetState()) return;
    manager->mPool[0].Attach(NewSandbox(), nullptr);
    if (manager->mCount < 1) manager->mCount = 1;
}

} // namespace table_lua

CLua* TableLua_OpenShared(RSID script, const char* name, void* owner) {
    using namespace table_lua;
    CLuaManager* manager = CLuaManager::Instance();
    if (!manager) return nullptr;
    // Closing comes before the new script is looked at, so a failed open leaves no shared instance
    // rather than the old script's.
    TableLua_CloseShared();
    EnsureBaseState(manager);

    ResourceRecord* record = nullptr;
    const char* text = static_cast<const char*>(LoadResource(script));
    if (!text || !LookupResource(script, &record) || !record) {
        DebugTrace("Lua script %x of the table could not be loaded\n", unsigned(script));
        return nullptr;
    }
    size_t size = record->unpackedSize;
    while (size > 0 && text[size - 1] == 0) --size;
    // luaL_loadbuffer takes source text and binary chunks alike and tells them apart by this first
    // byte, so the test has to come before it.
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        DebugTrace("Lua script %x of the table is a precompiled chunk: not run\n", unsigned(script));
        return nullptr;
    }
    lua_State* state = NewSandbox();
    if (!state) return nullptr;
    const char* chunk = name && name[0] ? name : "table script";
    if (luaL_loadbuffer(state, text, size, chunk) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
        DebugTrace("Lua script |%s|: %s\n", chunk,
                   lua_tostring(state, -1) ? lua_tostring(state, -1) : "error");
        // The error message lives in the state, so it is logged before the state is closed.
        lua_close(state);
        return nullptr;
    }
    CLua* shared = &manager->mPool[1];
    shared->Attach(state, owner);
    if (manager->mCount < 2) manager->mCount = 2;
    return shared;
}

void TableLua_CloseShared() {
    CLuaManager* manager = CLuaManager::Instance();
    if (!manager) return;
    CLua& shared = manager->mPool[1];
    // The pointer is taken before Detach because lua_close needs it afterwards.
    lua_State* state = shared.GetState();
    if (!state) return;
    shared.Detach();
    lua_close(state);
    if (manager->mCount > 1) manager->mCount = 1;
}
