/*
 * Hands each text to the installed sink or else to standard error, never both; the user pointer is
 * stored beside the sink and passed back on every call.
 */
#include "host/DebugOutput.h"

#include <cstdio>

namespace {
DebugOutputSink gSink = nullptr;
void* gSinkUser = nullptr;
} // namespace

void Host_OutputDebugString(const char* text) {
    if (!text) return;
    if (gSink) {
        gSink(text, gSinkUser);
        return;
    }
    std::fputs(text, stderr);
}

void Host_SetDebugOutputSink(DebugOutputSink sink, void* user) {
    gSink = sink;
    gSinkUser = user;
}

void Host_GetDebugOutputSink(DebugOutputSink* sink, void** user) {
    if (sink) *sink = gSink;
    if (user) *user = gSinkUser;
}
