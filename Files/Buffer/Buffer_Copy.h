#pragma once
// Copying memory into buffers under the grow and wrap rules shared by loads,
// base64 decoding, buffer-to-buffer copies, vertex data and native code.
#include <cstdint>

class IBuffer;

// Copies length bytes (negative: all of the source) from source + source
// offset to the destination offset. A source that wraps reads its offset
// modulo its length and runs round its end; one that does not is clipped.
// With grow on a grow buffer the destination is resized to exactly fit;
// otherwise a wrapping destination runs round its end and any other is
// clipped to its size. The destination's used size rises over every byte.
// Answers the destination offset after the last byte (reduced modulo the
// size when the destination wrapped), or -1 when nothing could be placed.
int Buffer_CopyMemoryIn(IBuffer* destination, const uint8_t* source, int sourceLength, int sourceOffset, int length,
                        int destinationOffset, bool grow, bool wrapDestination, bool wrapSource);
// The same region rules between two plain blocks: no growth, no used size.
int CopyMemoryWrapped(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength,
                      int sourceOffset, int length, int destinationOffset, bool wrapDestination, bool wrapSource);
// Copies count items of itemSize bytes, moving each side's offset by its
// stride after every item; every byte wraps (wrap buffers) or ends the copy
// (others) on its own. Negative offsets count back from the end. The caller
// has refused negative sizes and counts and the same buffer on both sides.
void Buffer_CopyStride(IBuffer* source, int sourceOffset, int itemSize, int sourceStride, int count,
                       IBuffer* destination, int destinationOffset, int destinationStride);
