#pragma once

// The debugger output of the original platform. Text goes to standard error unless a sink
// is installed (tests install one to see what was written).
using DebugOutputSink = void (*)(const char* text, void* user);

void Host_OutputDebugString(const char* text);
void Host_SetDebugOutputSink(DebugOutputSink sink, void* user);
// The sink installed now (null: standard error), so that a caller can put it back.
void Host_GetDebugOutputSink(DebugOutputSink* sink, void** user);
