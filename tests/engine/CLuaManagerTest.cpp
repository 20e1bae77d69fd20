/*
 * Checks the Lua wrapper against a real Lua state: calls by function name with a format string,
 * conversion of results to int, error reports, and the line debugger. CallFunction drives most of
 * it; with a trace function armed, the lines it runs are recorded in the mTrace of the CLuaManager
 * singleton while scripted hooks play the debugger's buttons. The trace name, the hooks, gHold and
 * the enum name registry outlive a single test, so fixtures or the tests themselves reset them.
 * The last tests work on a manager and on the registry directly, without a Lua state.
 */
#include "engine/CLuaManager.h"
#include "engine/CPCHeapManager.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

namespace c_lua_manager_test {

// Collects debug output for as long as it lives. The sink holds the address of this object, so it
// must not be moved or copied while active. The destructor clears the sink instead of restoring an
// earlier one, so captures cannot be nested.
struct DebugOutputCapture {
    std::string text;
    DebugOutputCapture() {
        Host_SetDebugOutputSink(
            [](const char* t, void* u) { static_cast<DebugOutputCapture*>(u)->text += t; }, this);
    }
    ~DebugOutputCapture() { Host_SetDebugOutputSink(nullptr, nullptr); }
};

// A state with the standard libraries, attached to a wrapper of its own.
class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        lua.Attach(L, &owner);
    }
    // The trace name and the hooks are program-wide and would reach the next test. Detach comes
    // before lua_close because it clears what GetWrapper and GetOwner find through the state,
    // which must still exist.
    void TearDown() override {
        Lua_SetTraceFunction("");
        Lua_SetDebugHooks(nullptr);
        lua.Detach();
        lua_close(L);
    }
    // A failed assertion leaves only this helper, not the test that called it; the test goes on
    // and later checks fail as well.
    void Run(const char* chunk) { ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1); }
    // Gives 0 for a global that is missing or not a number. The pop keeps the stack level, which
    // several tests compare with 0.
    double Global(const char* name) {
        lua_getglobal(L, name);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    lua_State* L = nullptr;
    CLua lua;
    // Only the address matters: it identifies the owner and serves as a userdata argument.
    int owner = 0;
};

// Debugger hold: counts polls and frames; releases A at the given poll, or holds B throughout.
struct HoldScript {
    int polls = 0;
    int frames = 0;
    // Divisor of the poll count, so it must not be zero. With 2, A is down at polls 1, 3, 5 and
    // released at 2, 4, 6.
    int releaseAtPoll = 2;
    bool holdB = false;
} gHold;

// Counts the poll and returns 1 through the comma operator.
int HoldPoll() {
    return ++gHold.polls, 1;
}
void HoldRender() {
    ++gHold.frames;
}
// Bit 0x0002 is B and bit 0x0004 is A. B, when held, hides the state of A.
uint32_t HoldDown() {
    return gHold.holdB ? 0x0002u : (gHold.polls % gHold.releaseAtPoll ? 0x0004u : 0u);
}
// Reports a change of A at the same poll where HoldDown gives it as up; the two together mean a
// release.
uint32_t HoldChanged() {
    return gHold.polls % gHold.releaseAtPoll == 0 ? 0x0004u : 0u;
}

TEST_F(LuaTest, CallsAFunctionByNameWithTypedArguments) {
    Run("function f(a, b) ga, gb = a, b; return 2.6 end");
    // The result 2.6 is rounded to 3, not cut to 2.
    EXPECT_EQ(lua.CallFunction("f", "if", 3, 0.5), 3);
    EXPECT_EQ(Global("ga"), 3.0);
    EXPECT_EQ(Global("gb"), 0.5);
    EXPECT_EQ(lua_gettop(L), 0); // the result is popped

    Run("function kinds(b, n, p, s) "
        "  return (b == true and 1 or 0) + (n == nil and 10 or 0) + "
        "         (type(p) == 'userdata' and 100 or 0) + (s == 'txt' and 1000 or 0) + select('#', b, n, p, "
        "s) * 10000 "
        "end");
    // Each kind that arrives correctly adds its own digit: 1 + 10 + 100 + 1000, plus 4 arguments *
    // 10000 = 41111. The letter n pushes nil and takes no C argument, so only three values follow
    // the format.
    EXPECT_EQ(lua.CallFunction("kinds", "bnps", 7, &owner, "txt"), 41111);
    // Any other letter still counts as an argument (it arrives as nil) and takes nothing.
    Run("function count(...) return select('#', ...) * 100 + (select(1, ...) or 0) end");
    // Three letters give 3 * 100, plus the first argument 5. The value 6 belongs to the last
    // letter, since x takes none.
    EXPECT_EQ(lua.CallFunction("count", "ixi", 5, 6), 305);
    EXPECT_EQ(lua.CallFunction("count", ""), 0);
}

TEST_F(LuaTest, NumericResults) {
    struct Case {
        const char* body;
        int expected;
    };
    // Numbers round to the nearest int and are clamped to the int range. Strings that Lua can read
    // as numbers count, hexadecimal and surrounding spaces included. NaN, other types and a
    // missing result give 0.
    const Case cases[] = {
        {"return 2.6", 3},        {"return -2.6", -3},       {"return '7'", 7}, {"return ' 0x10 '", 16},
        {"return nil", 0},        {"return 'seven'", 0},     {"return {}", 0},  {"return true", 0},
        {"return 1e20", INT_MAX}, {"return -1e20", INT_MIN}, {"return 0/0", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        Run((std::string("function r() ") + c.body + " end").c_str());
        EXPECT_EQ(lua.CallFunction("r", ""), c.expected) << c.body;
    }
}

TEST_F(LuaTest, ErrorsAreReportedAndTheProgramGoesOn) {
    Run("function boom() error('boom here') end function fine() return 4 end");
    DebugOutputCapture log;
    EXPECT_EQ(lua.CallFunction("boom", ""), 0);
    EXPECT_NE(log.text.find("Lua error in boom: "), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("boom here"), std::string::npos) << log.text;
    EXPECT_EQ(lua.CallFunction("missing", "i", 1), 0);
    EXPECT_NE(log.text.find("Lua error in missing: attempt to call a nil value"), std::string::npos)
        << log.text;
    // Both failures must also remove their error message, or the stack would grow with each
    // failing call.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(lua.CallFunction("fine", ""), 4);

    CLua unattached;
    // Without a state the call returns 0, the same value as a failed call.
    EXPECT_EQ(unattached.CallFunction("fine", ""), 0);
}

TEST_F(LuaTest, StateCarriesItsOwnerAndWrapper) {
    EXPECT_EQ(CLua::GetWrapper(L), &lua);
    EXPECT_EQ(CLua::GetOwner(L), &owner);
    EXPECT_EQ(lua.GetState(), L);
    lua.Detach();
    EXPECT_EQ(CLua::GetWrapper(L), nullptr);
    EXPECT_EQ(CLua::GetOwner(L), nullptr);
    EXPECT_EQ(lua.GetState(), nullptr);
    // Attached again so that TearDown finds the wrapper as SetUp left it.
    lua.Attach(L, &owner);
}

TEST_F(LuaTest, LineDebuggerRecordsFramesAndLocalsAndHolds) {
    Run("function helper(v)\n"
        "  return v + 1\n"
        "end\n"
        "function Traced(x)\n"
        "  local y = x * 2\n"
        "  local s = 'hi'\n"
        "  local flag = true\n"
        "  local t = {}\n"
        "  local z = helper(y)\n"
        "  return z\n"
        "end\n");
    gHold = HoldScript{};
    LuaDebugHooks hooks = {HoldPoll, HoldRender, HoldDown, HoldChanged};
    Lua_SetDebugHooks(&hooks);
    Lua_SetTraceFunction("traced"); // compared without regard to case

    // With x = 3, y is 6 and helper returns 7.
    EXPECT_EQ(lua.CallFunction("Traced", "i", 3), 7);
    // The stored name is spelled as in the call, not as it was armed.
    EXPECT_STREQ(lua.mTraceName, "Traced");
    EXPECT_EQ(lua_gethook(L), nullptr); // removed after the call
    EXPECT_EQ(lua_gettop(L), 0);

    // Eight lines ran (five in Traced, one in helper, return, end) and each held until A was
    // released at every second poll, drawing a frame per poll.
    EXPECT_GE(gHold.polls, 2 * 7);
    // A hold ends only at an even poll, so an odd total would mean that one ended without a
    // release.
    EXPECT_EQ(gHold.polls % 2, 0);
    EXPECT_EQ(gHold.frames, gHold.polls);

    // The record holds the last line: "return z" of Traced, called from C (no name of its own).
    const LuaTraceRecord& trace = CLuaManager::Instance()->mTrace;
    EXPECT_EQ(trace.active, 0);
    EXPECT_EQ(trace.state, L);
    ASSERT_GE(trace.frameCount, 1);
    EXPECT_STREQ(trace.names[0], "Traced");
    EXPECT_EQ(trace.lines[0], 10);
    // Traced has six locals at that point, x, y, s, flag, t and z; t is the table that is left
    // out.
    ASSERT_EQ(trace.localCount, 5); // the table gives no line
    EXPECT_STREQ(trace.locals[0], "(num)x = 3.000000");
    EXPECT_STREQ(trace.locals[1], "(num)y = 6.000000");
    EXPECT_STREQ(trace.locals[2], "(str)s = \"hi\"");
    EXPECT_STREQ(trace.locals[3], "(bool)flag = true");
    EXPECT_STREQ(trace.locals[4], "(num)z = 7.000000");

    // B held ends each hold after one poll.
    gHold = HoldScript{};
    gHold.holdB = true;
    EXPECT_EQ(lua.CallFunction("Traced", "i", 1), 3);
    EXPECT_GT(gHold.polls, 0);
    EXPECT_EQ(gHold.polls, gHold.frames);
}

TEST_F(LuaTest, DebuggerRecordsCallersAndIsArmedOnlyByName) {
    Run("function inner(a)\n"
        "  local b = a\n"
        "  return b\n"
        "end\n"
        "function outer(a) return inner(a) * 2 end\n");
    gHold = HoldScript{};
    LuaDebugHooks hooks = {HoldPoll, HoldRender, HoldDown, HoldChanged};
    Lua_SetDebugHooks(&hooks);

    EXPECT_EQ(lua.CallFunction("outer", "i", 4), 8);
    // Installed hooks alone do not start the debugger; a function name has to be armed as well.
    EXPECT_EQ(gHold.polls, 0); // nothing armed

    Lua_SetTraceFunction("outer");
    Lua_SetDebugHooks(nullptr); // without the platform's hooks the hold ends at once
    EXPECT_EQ(lua.CallFunction("outer", "i", 4), 8);
    const LuaTraceRecord& trace = CLuaManager::Instance()->mTrace;
    // The last line ran inside inner: inner, then outer below it.
    ASSERT_EQ(trace.frameCount, 2);
    EXPECT_STREQ(trace.names[0], "inner");
    EXPECT_EQ(trace.lines[0], 3);
    EXPECT_STREQ(trace.names[1], "outer");
    EXPECT_EQ(trace.lines[1], 5);
    EXPECT_STREQ(trace.locals[0], "(num)a = 4.000000");
}

TEST(LuaManager, SingletonAndClassIdentity) {
    CLuaManager* m = CLuaManager::Instance();
    CLuaManager_EnsureInstance();
    EXPECT_EQ(CLuaManager::Instance(), m);
    EXPECT_STREQ(m->GetClassName(), "CLuaManager");
    EXPECT_EQ(m->GetClassId(), 13);
    EXPECT_STREQ(m->mPool[0].GetClassName(), "CLua");
    // The pool entries and the manager share class id 13 and differ only in the class name.
    EXPECT_EQ(m->mPool[LUA_POOL_SIZE - 1].GetClassId(), 13);
    EXPECT_EQ(m->mPool[5].GetState(), nullptr);
}

TEST(LuaManager, TraceRecordKeepsAtMost24Frames) {
    CPCHeapManager::GetInstance();
    CLuaManager* manager = new CLuaManager; // too large for the stack
    ASSERT_NE(manager, nullptr);
    CLuaManager& m = *manager;
    char locals[LUA_TRACE_MAX_LOCALS][LUA_TRACE_LOCAL_SIZE] = {"(num)a = 1.000000"};
    const std::string longName(100, 'n');
    for (int i = 0; i < 30; ++i) m.RecordTraceFrame(nullptr, i, longName.c_str(), locals, 1);
    EXPECT_EQ(m.mTrace.frameCount, 24);
    EXPECT_EQ(m.mTrace.lines[23], 23);
    EXPECT_EQ(std::string(m.mTrace.names[0]), std::string(63, 'n'));
    EXPECT_EQ(m.mTrace.localCount, 1);
    // Clearing active makes the next call begin a new record at index 0 instead of adding to the
    // full one.
    m.mTrace.active = 0; // the next line starts over
    m.RecordTraceFrame(nullptr, 99, "x", locals, 0);
    EXPECT_EQ(m.mTrace.frameCount, 1);
    EXPECT_EQ(m.mTrace.lines[0], 99);
    delete manager;
}

// The registry is the program's: the test puts back what it found.
class EnumNameTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole array is saved, not just the entries in use, because the test fills it to the
        // limit.
        std::copy(std::begin(gEnumNameTables), std::end(gEnumNameTables), mSaved);
        mSavedCount = gEnumNameTableCount;
    }
    void TearDown() override {
        std::copy(std::begin(mSaved), std::end(mSaved), gEnumNameTables);
        gEnumNameTableCount = mSavedCount;
    }
    EnumNameTableEntry mSaved[ENUM_NAME_TABLE_MAX] = {};
    int mSavedCount = 0;
};

TEST_F(EnumNameTableTest, Registry) {
    const int start = gEnumNameTableCount;
    EXPECT_EQ(RegisterEnumNameTable(-500, gEnumNamesEmpty), 1);
    // A result of 0 does not always mean that nothing was added: a repeated id gives 0 but still
    // takes an entry, while a null table gives 0 and takes none.
    EXPECT_EQ(RegisterEnumNameTable(-500, gEnumNamesBallEvents), 0); // same id: added all the same
    ASSERT_EQ(gEnumNameTableCount, start + 2);
    EXPECT_EQ(gEnumNameTables[start + 1].table, gEnumNamesBallEvents);
    EXPECT_EQ(RegisterEnumNameTable(-501, nullptr), 0);
    EXPECT_EQ(gEnumNameTableCount, start + 2);

    EXPECT_STREQ(gEnumNamesBallEvents[8].name, "BallHitsGround");
    EXPECT_EQ(gEnumNamesBallEvents[9].value, ENUM_NAME_END);
    EXPECT_EQ(gEnumNamesEmpty[0].value, ENUM_NAME_END);

    // The id is derived from the count, so each one is new. The loop ends only because every
    // registration adds an entry.
    while (gEnumNameTableCount < ENUM_NAME_TABLE_MAX)
        RegisterEnumNameTable(-1000 - gEnumNameTableCount, gEnumNamesEmpty);
    EXPECT_EQ(RegisterEnumNameTable(-9999, gEnumNamesEmpty), 0); // the 257th adds nothing
    EXPECT_EQ(gEnumNameTableCount, ENUM_NAME_TABLE_MAX);
}

} // namespace c_lua_manager_test
