#pragma once

#include "engine/CObject.h"
#include "engine/Vector.h"

#include <cstdint>

// A curve through a list of control points, parameterised by distance along it. Segment i runs
// from control point i to point i + 1. A closed spline (mLoop set) measures segments 0 to
// count - 1, wrapping to point 0; an open spline uses its first and last points only to shape
// the ends and measures segments 1 to count - 3, so its curve runs from point 1 to point
// count - 2. The three arrays always come from and go back to the OBJECT heap.
class CSpline : public CObject {
public:
    CSpline() = default;
    ~CSpline() override;
    CSpline(const CSpline&) = delete;
    CSpline& operator=(const CSpline&) = delete;

    const char* GetClassName() const override { return "CSpline"; }
    int GetClassId() const override { return -1; }

    // Point at parameter t in [0, 1] of a segment. lengthScaled 0 scales the tangents by the
    // chord, nonzero by the measured segment length. 1 on success, 0 for an invalid segment, a t
    // outside [0, 1] or a null out.
    virtual int Evaluate(float t, int segment, CVector3* out, int lengthScaled) = 0;

    // Ignored unless count >= 1 and points are given. Copies the points and measures the
    // segments when there is more than one point.
    void SetVertices(int count, const CVector3* points, uint32_t loop);
    // Frees the arrays; count, total length and loop flag become 0.
    void Clear();

    // Copies point (index + count) mod count; 1, or 0 (after an assertion) when that index is
    // still outside the points.
    int GetVertex(int index, CVector3* out) const;
    // Length from the curve's start to the end of segment index; 0 after an assertion.
    float GetDistanceAtVertex(int index) const;
    // Length of segment (index + count) mod count; 0 after an assertion.
    float GetSegmentLength(int index) const;
    float GetTotalLength() const { return mTotalLength; }
    int GetVertexCount() const { return mVertexCount; }
    uint32_t IsLoop() const { return mLoop; }

    // 1 on success; 0 for a distance outside [0, total] on an open spline, or when the spline has
    // no measured length.
    int GetPointAtDistance(CVector3* out, float distance);
    // Point and travel direction (unit length) at a distance, either out may be null. 0 when the
    // distance is negative or the sampling window had to be clamped at an end of an open spline.
    int GetPointAndDirectionAtDistance(CVector3* point, CVector3* direction, float distance);

protected:
    void ComputeLengths();
    int FirstMeasuredSegment() const { return mLoop ? 0 : 1; }
    int LastMeasuredSegment() const { return mLoop ? mVertexCount - 1 : mVertexCount - 3; }
    const CVector3& Point(int index) const;

public:
    CVector3* mVertices = nullptr;
    float* mDistances = nullptr;
    float* mSegmentLengths = nullptr;
    int32_t mVertexCount = 0;
    float mTotalLength = 0.0f;
    uint32_t mLoop = 0;
};

// Piecewise cubic Hermite curve with Catmull-Rom tangents.
class CCardinalSpline : public CSpline {
public:
    CCardinalSpline() = default;

    int Evaluate(float t, int segment, CVector3* out, int lengthScaled) override;
    // Tension 0, then Clear.
    virtual void Reset();

    // Ignored unless count > 0, points are given and 0 <= tension <= 1. The tension is kept but
    // does not shape the curve.
    void SetVertices(int count, const CVector3* points, uint32_t loop, float tension);

    // Tangent at a control point: (next - previous) / 2, neighbours wrapping. False without
    // writing when the index is not a tangent index (closed: 0 to count - 1; open: 1 to
    // count - 2).
    bool GetTangent(int index, CVector3* out) const;

    float mTension = 0.0f;
};
