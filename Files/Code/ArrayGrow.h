#pragma once
// Growth of an array's element storage to exactly a new length. The storage
// is resized through the memory manager, which keeps spare room behind a block
// that grows, so filling an array one element at a time costs amortised
// constant time per element.
#include <cstdint>

struct RValue;
struct RValueArray;

// Longest array the runtime makes; an index at or beyond it fails like a
// negative one instead of asking for gigabytes.
constexpr int32_t ARRAY_MAX_LENGTH = 1 << 26;
// The longest array the runtime makes: ARRAY_MAX_LENGTH, which tests lower
// to reach the limit without gigabytes.
extern int32_t g_ArrayLengthLimit;

// The record's storage made to hold capacity values, its first length
// values kept: resized through the memory manager, or, for items kept in
// the holder's own block (which cannot resize), copied into a new block.
// Null, with the storage unchanged, when the memory is not there.
RValue* Array_ResizeStorage(RValueArray* record, int64_t capacity);
// Grows the storage to length elements (new ones the number 0); false when
// the length is too large or the memory is not there.
bool Array_GrowTo(RValueArray* record, int64_t length);
// Array_GrowTo to at least length items; when that many cannot be held,
// reports "<running built-in> :: cannot make an array of <length> items"
// and answers false.
bool Array_GrowOrReport(RValueArray* record, int64_t length);
