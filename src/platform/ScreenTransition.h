#pragma once

#include <cstdint>

struct BitmapHeader;

// Full-screen transition effects drawn over the frame for a progress t from 0 to 1, in a form
// that takes a bitmap and one that takes a resource id (0: no image). Effect numbers 1 to 12, in
// the order below, are the numbers the camera cut transitions use. Each answers 1 after drawing
// and 0 when a quad draw fails or the effect draws nothing without an image. Rectangles (the
// forms without an image) are drawn in the 2D fill colour at the 2D alpha. Main thread only;
// the effects change the global 2D draw state.

// 1
int ScreenTransition_FadeWhite(const BitmapHeader* bitmap, float t);
int ScreenTransition_FadeWhiteRsid(int32_t rsid, float t);
// 2
int ScreenTransition_FadeBlack(const BitmapHeader* bitmap, float t);
int ScreenTransition_FadeBlackRsid(int32_t rsid, float t);
// 3 to 6: the bitmap forms wipe with a soft edge 63 texels wide.
int ScreenTransition_WipeFromLeft(const BitmapHeader* bitmap, float t);
int ScreenTransition_WipeFromLeftRsid(int32_t rsid, float t);
int ScreenTransition_WipeFromRight(const BitmapHeader* bitmap, float t);
int ScreenTransition_WipeFromRightRsid(int32_t rsid, float t);
int ScreenTransition_WipeFromBottom(const BitmapHeader* bitmap, float t);
int ScreenTransition_WipeFromBottomRsid(int32_t rsid, float t);
int ScreenTransition_WipeFromTop(const BitmapHeader* bitmap, float t);
int ScreenTransition_WipeFromTopRsid(int32_t rsid, float t);
// 7
int ScreenTransition_Zoom(const BitmapHeader* bitmap, float t);
int ScreenTransition_ZoomRsid(int32_t rsid, float t);
// 8
int ScreenTransition_Split(const BitmapHeader* bitmap, float t);
int ScreenTransition_SplitRsid(int32_t rsid, float t);
// 9, 10
int ScreenTransition_BlindsVertical(const BitmapHeader* bitmap, float t);
int ScreenTransition_BlindsVerticalRsid(int32_t rsid, float t);
int ScreenTransition_BlindsHorizontal(const BitmapHeader* bitmap, float t);
int ScreenTransition_BlindsHorizontalRsid(int32_t rsid, float t);
// 11
int ScreenTransition_Columns(const BitmapHeader* bitmap, float t);
int ScreenTransition_ColumnsRsid(int32_t rsid, float t);
// 12: columns of the image slide in at random speeds (30 columns for the bitmap form, 40 for
// the resource form). t exactly 0 or 1 starts a new melt; every call advances the columns.
int ScreenTransition_Melt(const BitmapHeader* bitmap, float t);
int ScreenTransition_MeltRsid(int32_t rsid, float t);

// The id a resource form loads: a packaged id keeps its package and the low 8 bits of its
// index; a global index is used unchanged.
int32_t ScreenTransition_ResourceId(int32_t rsid);
