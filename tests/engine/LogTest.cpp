#include "engine/Log.h"
#include "host/DebugOutput.h"

#include <gtest/gtest.h>
#include <string>

TEST(Log, DebugLogWithoutLogFileGoesToDebuggerOutput) {
    std::string seen;
    Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &seen);
    DebugLog("value %d", 42);
    Host_SetDebugOutputSink(nullptr, nullptr);
    EXPECT_EQ(seen, "value 42");
}
