#pragma once

#include <cstddef>
#include <cstdint>

// Display clips: resources of grey-level dot frames that a table module plays on the machine's
// dot-matrix display. A clip is a sequence of frames, each an 8-byte header and its data, all
// numbers little-endian:
//
//   0  u16  w   width in dots; 0 ends the clip
//   2  u16  h   height in dots
//   4  u16  s   non-zero when the frame carries pixel data; 0 repeats the previous picture
//   6  u16  r   length of run-length data; 0 when the data is raw
//   8       the data
//
// When w x h is 65,536 or more the data length is r + 65,536 x (low byte of s) and the
// pixel-data indicator is the high byte of s; whether the data is raw is decided by r alone.
// Raw data holds w x h pixels packed at 2, 4 or 8 bits (high bits first); run-length data is a
// list of (count, value) byte pairs that expands to the same packed data. Rows are stored bottom
// row first.
//
// The decoder refuses, with a log line, a frame whose header or data runs past the end of the
// clip, whose size exceeds kDmdClipMaxDots in either direction, or whose pixel count is no
// multiple of the pixels per byte; a refused frame ends the clip like the end marker.

constexpr int kDmdClipHeaderSize = 8;
constexpr int kDmdClipMaxDots = 512; // per direction

// The next frame of a clip and the end of the clip's bytes. A null frame means no clip.
struct DmdClipCursor {
    const uint8_t* frame;
    const uint8_t* end;
};

// Decodes the frame at the cursor with the tint (four factors over 256 for red, green, blue and
// alpha) at 2, 4 or 8 bits per pixel, and moves the cursor past it. Answers the picture (w x h
// texels of 4 bytes, red first, in the stored row order) and its size, or null with the cursor's
// frame cleared: at the end marker, for a refused frame or a buffer that cannot be made. A frame
// without pixel data answers the previous picture. The picture belongs to the decoder: it stays
// valid until the next call of a different size or DmdClip_FreeBuffers.
uint8_t* DmdClip_DecodeFrame(DmdClipCursor* cursor, const int tint[4], int bitsPerPixel, int* width,
                             int* height);
// Releases the decoder's program-wide buffers.
void DmdClip_FreeBuffers();
