#pragma once
// The path of the playback walk: the sequence objects from the root
// sequence down to the one being processed (tracks, and below a nested
// sequence track its keyframe, key and sequence; at the bottom a keyframe
// and its key). The players key what they start by a copy of the path, so
// the same key reached through two nested keyframes has two states. Keys
// compare element by element.
#include <cstddef>
#include <cstdint>
#include <vector>

using SequenceKeyPath = std::vector<const void*>;

struct SequenceKeyPathHash {
    size_t operator()(const SequenceKeyPath& path) const {
        uint64_t h = 1469598103934665603ull;
        for (const void* p : path) {
            h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

// The walk's stack; it keeps its storage, so a walk allocates only while
// the deepest path it has seen grows. A plain global, not a function's
// static: every track of every step pushes and pops it, and a function's
// static is asked whether it was made yet on each use.
extern SequenceKeyPath g_SequenceEvalPath;
inline SequenceKeyPath& SequenceEvalPath() { return g_SequenceEvalPath; }
inline void SequenceEvalPath_Push(const void* object) { g_SequenceEvalPath.push_back(object); }
inline void SequenceEvalPath_Pop() {
    if (!g_SequenceEvalPath.empty()) g_SequenceEvalPath.pop_back();
}

// Nested sequence tracks are followed at most this deep: a sequence that
// holds itself, directly or through others, stops there with a message.
constexpr int32_t kSequenceMaxNesting = 16;
// Prints the message once per process for a sequence found nesting too deep.
void Sequence_ReportNestingTooDeep(const char* sequenceName);
