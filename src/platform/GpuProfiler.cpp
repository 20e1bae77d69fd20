/*
 * Times named stretches of GPU work and logs them once per frame. BeginSection and EndSection
 * issue queries into the ring slot chosen by frameIndex; EndFrame advances that index, reads the
 * slot it lands on and uses the timer to measure how long the reads blocked. A section must
 * therefore begin and end under the same name before EndFrame is called. Failures to create a
 * query, and a missing device or context, surface as DXException.
 */
#include "platform/GpuProfiler.h"

#include "engine/Log.h"
#include "platform/Direct3DBase.h"

#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>

// While this is 0 the section and frame methods return before their device check, so they need no
// device and create no queries.
int32_t gProfilerOn = 0;

namespace {

const char* ResultText(int32_t r) {
    switch (r) {
    case kGpuErrFail:
        return "E_FAIL";
    case kGpuErrPointer:
        return "E_POINTER";
    case kGpuErrInvalidArg:
        return "E_INVALIDARG";
    case kGpuErrOutOfMemory:
        return "E_OUTOFMEMORY";
    case kGpuErrUnsupported:
        return "DXGI_ERROR_UNSUPPORTED";
    case kGpuErrDeviceRemoved:
        return "DXGI_ERROR_DEVICE_REMOVED";
    default:
        return "n/a";
    }
}

} // namespace

// A code without a known text reads "n/a" in the message, but Code() still returns the number.
DXException::DXException(int32_t result)
    : Exception(std::string("DirectX Error: ") + ResultText(result), result) {}

Win32Exception::Win32Exception(int32_t error)
    : Exception(std::string("Win32 Error: ") + std::string(std::strerror(error)).substr(0, 260), error) {}

// A finite value with eight decimals already has at least ten characters, so the width of 3 adds
// no padding. The failure thrown here is a standard exception, which a handler for Exception does
// not catch.
std::string ToStringFixed8(float value) {
    std::ostringstream s;
    s << std::setw(3) << std::fixed << std::setprecision(8) << value;
    if (!s) throw std::runtime_error("Error converting value to string");
    return s.str();
}

// The monotonic clock is the same on every processor, so the timer keeps its thread where it is.
HighResTimer::HighResTimer() {
    frequency = Platform_QueryPerformanceFrequency();
    // Checked before anything else, since Update divides by the frequency.
    if (frequency <= 0) throw Win32Exception(EINVAL);
    frequencyD = static_cast<double>(frequency);
    startCount = Platform_QueryPerformanceCounter();
}

// Measures from the start count each time, so rounding does not build up over calls. The interval
// must be taken before totalTicks is overwritten. At 1,000,000 ticks per second, 2,500,000 ticks
// give 2 whole seconds, 2.5 seconds and 2500 milliseconds.
void HighResTimer::Update() {
    const int64_t now = Platform_QueryPerformanceCounter();
    const int64_t total = now - startCount;
    intervalTicks = total - totalTicks;
    totalTicks = total;
    auto derive = [this](int64_t ticks, int64_t& whole, double& s, float& sf, int64_t& ms, float& msf,
                         double& msd, int64_t& us, float& usf, double& usd) {
        whole = ticks / frequency;
        s = static_cast<double>(ticks) / frequencyD;
        sf = static_cast<float>(s);
        msd = s * 1000.0;
        ms = static_cast<int64_t>(msd);
        msf = static_cast<float>(msd);
        usd = msd * 1000.0;
        us = static_cast<int64_t>(usd);
        usf = static_cast<float>(usd);
    };
    derive(totalTicks, totalWholeSeconds, totalSeconds, totalSecondsF, totalMs, totalMsF, totalMsD, totalUs,
           totalUsF, totalUsD);
    derive(intervalTicks, intervalWholeSeconds, intervalSeconds, intervalSecondsF, intervalMs, intervalMsF,
           intervalMsD, intervalUs, intervalUsF, intervalUsD);
    totalTicksF = static_cast<float>(totalTicks);
}

GpuProfiler& GpuProfiler::Get() {
    static GpuProfiler profiler;
    return profiler;
}

void GpuProfiler::SetDevice(GpuDevice* d, GpuContext* c) {
    device.Share(d);
    context.Share(c);
}

void GpuProfiler::BeginSection(const char* name) {
    if (!gProfilerOn) return;
    if (!device || !context) throw DXException(kGpuErrPointer);
    ProfilerSection& s = sections[name ? name : ""];
    const size_t slot = static_cast<size_t>(frameIndex % 5);
    // Queries are made on the first use of a slot and reused each time the ring returns to it.
    if (!s.disjoint[slot]) {
        s.disjoint[slot] = nullptr;
        s.start[slot] = nullptr;
        s.end[slot] = nullptr;
        GpuResult r = device->CreateQuery(kGpuQueryTimestampDisjoint, s.disjoint[slot].Put());
        if (r < 0) throw DXException(r);
        r = device->CreateQuery(kGpuQueryTimestamp, s.start[slot].Put());
        if (r < 0) throw DXException(r);
        r = device->CreateQuery(kGpuQueryTimestamp, s.end[slot].Put());
        if (r < 0) throw DXException(r);
    }
    // The disjoint query must enclose both timestamps, because it supplies their tick frequency
    // and tells whether they can be compared. A timestamp query has no beginning: End records the
    // time.
    context->Begin(s.disjoint[slot].Get());
    context->End(s.start[slot].Get());
    s.open = 1;
}

void GpuProfiler::EndSection(const char* name) {
    if (!gProfilerOn) return;
    if (!device || !context) throw DXException(kGpuErrPointer);
    ProfilerSection& s = sections[name ? name : ""];
    const size_t slot = static_cast<size_t>(frameIndex % 5);
    context->End(s.end[slot].Get());
    context->End(s.disjoint[slot].Get());
    s.open = 0;
    // Marks the section for the next EndFrame, which clears the mark; a section not ended in a
    // frame is left out of that frame's log.
    s.hasResult = 1;
}

void GpuProfiler::EndFrame() {
    if (!gProfilerOn) return;
    if (!device || !context) throw DXException(kGpuErrPointer);
    // Advancing first lands on the oldest slot, just before the next frame reuses it: slot 0,
    // filled in frame 0, is read at the end of frame 4.
    frameIndex = (frameIndex + 1) % 5;
    const size_t slot = static_cast<size_t>(frameIndex);
    int32_t waitMs = 0;
    for (auto& [name, s] : sections) {
        if (!s.hasResult) continue;
        s.hasResult = 0;
        if (!s.disjoint[slot]) continue;
        // Restarts the interval, so that the Update after the three loops measures only the
        // waiting.
        timer.Update();
        uint64_t start = 0, end = 0;
        GpuTimestampDisjoint dj{};
        while (context->GetData(s.start[slot].Get(), &start, sizeof start, 0) == kGpuFalse) {
        }
        while (context->GetData(s.end[slot].Get(), &end, sizeof end, 0) == kGpuFalse) {
        }
        while (context->GetData(s.disjoint[slot].Get(), &dj, sizeof dj, 0) == kGpuFalse) {
        }
        timer.Update();
        // The running sum is cut to whole milliseconds after each section: two waits of 1.7 give
        // 1, then 2.
        waitMs = static_cast<int32_t>(static_cast<float>(waitMs) + timer.intervalMsF);
        float ms = 0.0f;
        // Ticks are subtracted as integers before the conversion to float, which keeps small
        // differences between large counters. A difference of 50,000 at 25,000,000 ticks per
        // second is 2 ms; a disjoint or zero-frequency result logs 0.
        if (!dj.disjoint && dj.frequency)
            ms = static_cast<float>(end - start) / static_cast<float>(dj.frequency) * 1000.0f;
        DebugLog("%s ", (name + ": " + ToStringFixed8(ms) + "ms").c_str());
    }
    DebugLog(
        "%s ",
        ("Time spent waiting for queries: " + ToStringFixed8(static_cast<float>(waitMs)) + "ms").c_str());
}
