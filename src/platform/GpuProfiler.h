#pragma once

#include "host/Gpu.h"

#include <cstdint>
#include <map>
#include <string>

// Named stretches of GPU work measured with timestamp queries over a ring of five query sets
// (results are read five frames late, so reading rarely waits), the high-resolution timer that
// measures the waiting, and the exceptions raised when a GPU or system call fails at this edge.
// Everything is off while the profiling switch is 0, as it always is in this system.

// The profiling switch (0 at start; device creation clears it again).
extern int32_t gProfilerOn;

class Exception {
public:
    Exception(std::string message, int32_t code) : mMessage(std::move(message)), mCode(code) {}
    virtual ~Exception() = default;
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    const std::string& Message() const { return mMessage; }
    int32_t Code() const { return mCode; }

private:
    std::string mMessage;
    int32_t mCode;
};

// "DirectX Error: " and the description of the result code ("n/a" for codes not known).
class DXException : public Exception {
public:
    explicit DXException(int32_t result);
};

// "Win32 Error: " and the system's text for the error number.
class Win32Exception : public Exception {
public:
    explicit Win32Exception(int32_t error);
};

// The value with at least 3 characters, fixed notation and 8 decimals ("1.50000000").
std::string ToStringFixed8(float value);

class HighResTimer {
public:
    HighResTimer();
    void Update();

    int64_t startCount = 0;
    int64_t frequency = 0;
    double frequencyD = 0;
    int64_t totalTicks = 0;
    int64_t intervalTicks = 0;
    int64_t totalWholeSeconds = 0, intervalWholeSeconds = 0;
    double totalSeconds = 0, intervalSeconds = 0;
    float totalSecondsF = 0, intervalSecondsF = 0;
    int64_t totalMs = 0, intervalMs = 0;
    float totalMsF = 0, intervalMsF = 0;
    double totalMsD = 0, intervalMsD = 0;
    int64_t totalUs = 0, intervalUs = 0;
    float totalUsF = 0, intervalUsF = 0;
    double totalUsD = 0, intervalUsD = 0;
    float totalTicksF = 0;
};

struct ProfilerSection {
    GpuRef<GpuQuery> disjoint[5];
    GpuRef<GpuQuery> start[5];
    GpuRef<GpuQuery> end[5];
    int32_t open = 0;
    int32_t hasResult = 0;
};

class GpuProfiler {
public:
    static GpuProfiler& Get();
    // Replaces the device and context it measures with (null: none).
    void SetDevice(GpuDevice* device, GpuContext* context);
    void BeginSection(const char* name);
    void EndSection(const char* name);
    // Reads the oldest ring slot and logs each section's time and the time spent waiting.
    void EndFrame();

    std::map<std::string, ProfilerSection> sections;
    uint64_t frameIndex = 0;
    GpuRef<GpuDevice> device;
    GpuRef<GpuContext> context;
    HighResTimer timer;
};
