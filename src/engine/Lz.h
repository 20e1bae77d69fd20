#pragma once

#include <cstdint>

// The engine's LZ scheme for compressed resources.
//
// Stream: a 32-bit little-endian unpacked length L, then tokens until L bytes are produced.
// A token starts with a control byte c, n = c & 0x7F:
//   c <  0x80  back-reference: a 16-bit little-endian distance d follows; n bytes are copied one
//              by one from d bytes behind the current output end (d < n repeats a pattern);
//   c >= 0x80  literal run: the next n bytes are copied as they stand.

constexpr uint32_t kLzHeaderSize = 4;
constexpr uint32_t kLzMaxRun = 0x7F;
constexpr uint32_t kLzMaxDistance = 0xFFFF;

// Reads the unpacked length L at the start of a stream; 0 when the stream is shorter than it.
int LzReadUnpackedLength(const void* source, uint32_t sourceSize, uint32_t* length);

// Decodes a whole stream into destination. Fails (0) on a damaged stream: input running out,
// a distance of 0 or reaching before the output start, output beyond L, or L above
// destinationSize. When L is below destinationSize the rest of the destination is zeroed.
int RezDecompress(const void* source, uint32_t sourceSize, void* destination, uint32_t destinationSize);

// A resource's stream, which must unpack to exactly destinationSize bytes (the size its directory
// claims): a stream claiming another length is damaged, never zero-filled or cut. The archive's load
// and the table check both read a resource's bytes through it.
int RezDecompressExact(const void* source, uint32_t sourceSize, void* destination, uint32_t destinationSize);

// The most bytes a stream of storedSize bytes can unpack to (a 3-byte back-reference gives at most
// 127): a length a stream claims beyond it cannot be true.
uint64_t LzUnpackedBound(uint32_t storedSize);

// The largest stream LzCompress can produce for size input bytes.
uint32_t LzCompressBound(uint32_t size);

// Encodes size bytes into a stream (header included). Returns the stream's length, or 0 when
// capacity is below LzCompressBound(size).
uint32_t LzCompress(const void* source, uint32_t size, void* destination, uint32_t capacity);
