/*
 * Builds smooth curves through control points and finds points on them by distance. SetVertices
 * copies the points and has ComputeLengths measure the segments by calling the virtual Evaluate
 * with chord-scaled tangents, since the segment lengths are not known yet. GetPointAtDistance then
 * uses the measured lengths to pick the segment and calls Evaluate with length-scaled tangents, so
 * the curve handed out may differ slightly from the one measured.
 */
#include "engine/Spline.h"

#include "engine/Log.h"
#include "engine/MemManager.h"

#include <cmath>
#include <cstring>

namespace {

const char kSplineSource[] = "..\\..\\..\\..\\Libraries\\SourceCPP\\Game_API\\Types\\Spline";

int WrapIndex(int index, int count) {
    // The second remainder brings negative indices into range: -1 of 5 points gives (-1 + 5) % 5 =
    // 4.
    return count > 0 ? ((index % count) + count) % count : 0;
}

// The OBJECT heap rounds sizes to single bytes only: whole 16-byte units keep the blocks carved
// after these arrays aligned.
size_t RoundedSize(size_t n) {
    return (n + 15) & ~static_cast<size_t>(15);
}

} // namespace

// ---- CSpline ----

CSpline::~CSpline() {
    Clear();
}

void CSpline::Clear() {
    if (!mVertices && !mDistances && !mSegmentLengths) return;
    if (mVertices) ObjectHeap_Delete(mVertices);
    if (mDistances) ObjectHeap_Delete(mDistances);
    if (mSegmentLengths) ObjectHeap_Delete(mSegmentLengths);
    mVertices = nullptr;
    mDistances = nullptr;
    mSegmentLengths = nullptr;
    mVertexCount = 0;
    mTotalLength = 0.0f;
    mLoop = 0;
}

void CSpline::SetVertices(int count, const CVector3* points, uint32_t loop) {
    if (count < 1 || !points) return;
    // The old arrays go first, so points must not lie in this spline's own mVertices.
    Clear();
    const size_t n = static_cast<size_t>(count);
    mVertices = static_cast<CVector3*>(ObjectHeap_New(RoundedSize(sizeof(CVector3) * n)));
    mDistances = static_cast<float*>(ObjectHeap_New(RoundedSize(sizeof(float) * n)));
    mSegmentLengths = static_cast<float*>(ObjectHeap_New(RoundedSize(sizeof(float) * n)));
    if (!mVertices || !mDistances || !mSegmentLengths) {
        DebugLog("CSpline: no room for %d control points", count);
        // Clear frees whatever did arrive.
        Clear();
        return;
    }
    std::memcpy(mVertices, points, sizeof(CVector3) * count);
    mVertexCount = count;
    mLoop = loop;
    if (count > 1) ComputeLengths();
}

const CVector3& CSpline::Point(int index) const {
    return mVertices[WrapIndex(index, mVertexCount)];
}

int CSpline::GetVertex(int index, CVector3* out) const {
    static int sAssertSwitch = 0;
    // One count is added before the remainder, so of 5 points -1 gives 4, while -6 stays at -1 and
    // fails the assertion.
    int w = mVertexCount > 0 ? (index + mVertexCount) % mVertexCount : -1;
    if (w < 0 || w >= mVertexCount) {
        AssertFailed(kSplineSource, 213, &sAssertSwitch, "Assert(index>=0 && index<mVertexCount) failed");
        return 0;
    }
    if (out) *out = mVertices[w];
    return 1;
}

float CSpline::GetDistanceAtVertex(int index) const {
    static int sAssertSwitch = 0;
    if (index < 0 || index >= mVertexCount) {
        AssertFailed(kSplineSource, 201, &sAssertSwitch, "Assert(vertex>=0 && vertex<mVertexCount) failed");
        return 0.0f;
    }
    return mDistances[index];
}

float CSpline::GetSegmentLength(int index) const {
    static int sAssertSwitch = 0;
    int w = mVertexCount > 0 ? (index + mVertexCount) % mVertexCount : -1;
    bool valid = mLoop ? (w >= 0 && w < mVertexCount) : (w >= 1 && w < mVertexCount - 1);
    if (!valid) {
        AssertFailed(kSplineSource, 227, &sAssertSwitch,
                     "Assert((mLoop && index>=0 && index<mVertexCount) || (!mLoop && index>=1 && "
                     "index<mVertexCount-1)) failed");
        return 0.0f;
    }
    return mSegmentLengths[w];
}

void CSpline::ComputeLengths() {
    for (int i = 0; i < mVertexCount; ++i) mSegmentLengths[i] = 0.0f;
    mTotalLength = 0.0f;
    // An open spline needs four points to have a measured segment; with three the range is 1 to 0
    // and the total stays 0.
    for (int i = FirstMeasuredSegment(); i <= LastMeasuredSegment(); ++i) {
        CVector3 prev, next;
        if (!Evaluate(0.0f, i, &prev, 0)) continue;
        float length = 0.0f;
        // Sums about 1,000 short chords. The step to t = 1 follows the loop separately, because
        // adding 0.001f repeatedly does not land on 1 exactly.
        for (float t = 0.001f; t < 1.0f; t += 0.001f) {
            Evaluate(t, i, &next, 0);
            length += (next - prev).Length();
            prev = next;
        }
        Evaluate(1.0f, i, &next, 0);
        length += (next - prev).Length();
        mSegmentLengths[i] = length;
        mTotalLength += length;
        mDistances[i] = mTotalLength;
    }
}

int CSpline::GetPointAtDistance(CVector3* out, float d) {
    static int sAssertSwitch = 0;
    // Nothing measured (too few points): there is no curve to place a point on.
    if (!(mTotalLength > 0.0f) || !std::isfinite(d)) return 0;
    if (mLoop) {
        // fmod keeps the sign of d: with a total of 10, -1 becomes 9. A tiny negative d can round
        // up to the total itself, which is the start again.
        d = std::fmod(d, mTotalLength);
        if (d < 0.0f) d += mTotalLength;
        if (d >= mTotalLength) d = 0.0f;
    } else if (d < 0.0f || d > mTotalLength) {
        return 0;
    }
    int i = FirstMeasuredSegment();
    const int last = LastMeasuredSegment();
    // Walks through the segments, taking each length off d. With lengths 4 and 6 on a closed
    // spline, d 7 leaves 3 in segment 1, and t is 3 / 6 = 0.5.
    while (d > mSegmentLengths[i]) {
        if (i >= last) {
            // The rounding of the running total may leave a hair's breadth beyond the last
            // segment; anything more is a search past the end.
            if (!mLoop && d - mSegmentLengths[i] > 1e-4f * (1.0f + mTotalLength)) {
                AssertFailed(kSplineSource, 286, &sAssertSwitch,
                             "Assert(mLoop || index < mVertexCount-2) failed");
            }
            d = mSegmentLengths[i];
            break;
        }
        d -= mSegmentLengths[i];
        ++i;
    }
    float t = mSegmentLengths[i] > 0.0f ? d / mSegmentLengths[i] : 0.0f;
    if (t > 1.0f) t = 1.0f;
    return Evaluate(t, i, out, 1);
}

int CSpline::GetPointAndDirectionAtDistance(CVector3* point, CVector3* direction, float d) {
    if (d < 0.0f || mVertexCount <= 0) return 0;
    int result = 1;
    // h is a twenty-fifth of the mean length per point: total 1,000 and 10 points give 4. Samples
    // at d - 3.9 and d + 3.9 then form the direction, and the first of them is the point handed
    // back. On a closed spline a sample may lie beyond an end, where GetPointAtDistance wraps it.
    float h = mTotalLength / static_cast<float>(mVertexCount) / 12.5f * 0.5f;
    if (!mLoop) {
        // Near an end of an open spline the window is moved inside; the outputs are still written,
        // and only the result tells of the shift.
        if (d - h < 0.0f) {
            d = d + h;
            result = 0;
        }
        if (d + h >= mTotalLength) {
            d = mTotalLength - h;
            result = 0;
        }
    }
    CVector3 a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, 0.0f};
    if (!GetPointAtDistance(&a, d - h + 0.1f)) result = 0;
    if (!GetPointAtDistance(&b, d + h - 0.1f)) result = 0;
    if (point) *point = a;
    if (direction) {
        *direction = b - a;
        direction->Normalize();
    }
    return result;
}

// ---- CCardinalSpline ----

void CCardinalSpline::Reset() {
    mTension = 0.0f;
    Clear();
}

void CCardinalSpline::SetVertices(int count, const CVector3* points, uint32_t loop, float tension) {
    if (count <= 0 || !points || !(tension >= 0.0f && tension <= 1.0f)) return;
    mTension = tension;
    CSpline::SetVertices(count, points, loop);
}

bool CCardinalSpline::GetTangent(int index, CVector3* out) const {
    if (mVertexCount <= 0) return false;
    int w = (index + mVertexCount) % mVertexCount;
    bool valid = mLoop ? (w >= 0 && w < mVertexCount) : (w >= 1 && w <= mVertexCount - 2);
    if (!valid) return false;
    *out = (Point(w + 1) - Point(w - 1)) * 0.5f;
    return true;
}

int CCardinalSpline::Evaluate(float t, int i, CVector3* out, int lengthScaled) {
    if (!out || !(t >= 0.0f && t <= 1.0f)) return 0;
    bool valid = mLoop ? (i >= 0 && i < mVertexCount) : (i >= 1 && i <= mVertexCount - 2);
    if (!valid) return 0;

    const CVector3 p0 = Point(i);
    const CVector3 p1 = Point(i + 1);
    // On an open spline point count - 1 has no tangent, so for segment count - 2 GetTangent fails
    // and the zero set here remains.
    CVector3 t0 = {0.0f, 0.0f, 0.0f}, t1 = {0.0f, 0.0f, 0.0f};
    GetTangent(i, &t0);
    GetTangent(i + 1, &t1);

    if (!lengthScaled) {
        float chord = (p1 - p0).Length();
        t0.Normalize();
        t1.Normalize();
        t0 *= chord;
        t1 *= chord;
    } else {
        float seg = mSegmentLengths[i];
        // GetTangent's result is half the span long, so the factor below makes it as long as the
        // segment: a span of 8 and a segment of 5 give 4 * 1.25 = 5.
        float span0 = (Point(i + 1) - Point(i - 1)).Length();
        float span1 = (Point(i + 2) - Point(i)).Length();
        // A zero span means a zero tangent, which no scale changes.
        if (span0 != 0.0f) t0 *= 2.0f * seg / span0;
        if (span1 != 0.0f) t1 *= 2.0f * seg / span1;
    }

    // Cubic Hermite weights: t 0 gives p0 alone and t 1 gives p1 alone, so neighbouring segments
    // meet at their shared point; at 0.5 the points weigh 0.5 each and the tangents 0.125 and
    // -0.125.
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    float h01 = 3.0f * t2 - 2.0f * t3;
    float h10 = t3 - 2.0f * t2 + t;
    float h11 = t3 - t2;
    *out = p0 * h00 + t0 * h10 + p1 * h01 + t1 * h11;
    return 1;
}
