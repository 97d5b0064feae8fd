#pragma once
// A track's parameter children laid out once as a list of point lookups, so
// a step evaluates the track by walking the list instead of its children
// (no per-child dispatch, link or store resolution, or point-cache checks).
// A plan is good while nothing it was made from can have changed: no
// sequence object took a stamp, no curve table edit, no track list, tag,
// name or interpolation edit, no point list laid out again anywhere (its
// lookups point into the children's point caches), and the same sequence
// length. Only the plain shapes get a plan (no apply-once child, no child
// with tags, no colour or text parameter track, no image speed under a
// graphic or instance track); every other track is evaluated child by child.
#include <cstdint>
#include <vector>

#include "Files/Sequence/ChannelPointCache.h"
#include "Files/Sequence/SequenceEditCounters.h"

struct TrackEvalValues;


struct ParameterLookup {
    const ChannelPoint* points;
    int32_t count;
    int32_t interpolation;
    float TrackEvalValues::* field;  // the node's value it writes
    // A list of exactly two points (a ramp between two keys, the common
    // case) copied beside the lookup, read without going through `points`:
    // the plan is dropped whenever a list is laid out again, so the copy
    // stays the list's.
    ChannelPoint first{}, second{};
    // This and the next lookup are two channels of one child over two
    // points at the same frames (a position, scale or origin ramp): one
    // search and one division serve both.
    bool sharesNext = false;
};

// When a kept plan was made, as the edit counters read then: it holds
// while none of them has moved and the sequence length is the same.
struct SequencePlanStamps {
    SequenceEditCounters counters{0, 0, 0, 0};
    float length = 0;
    bool made = false;  // the making took no stamp and laid no list out again
};

struct TrackParameterPlan {
    std::vector<ParameterLookup> lookups;
    uint64_t setBits = 0;    // the parameters marked set
    uint64_t holdClear = 0;  // the parameters whose hold the children release
    // The hold bits kept by an evaluation that lets every parameter through
    // (a top-level track's): the incoming mask's and `holdClear`'s share
    // worked out once, as a step would every time.
    uint64_t holdKeptAll = 0;
    uint32_t overrideSet = 0;
    SequencePlanStamps stamps;
    bool fixedAdd = false, fixedMultiply = false;  // a blend child without a colour track
    // The lookups are one pair sharing its search (a single position, scale
    // or origin ramp) and no colour is fixed: the commonest plan, applied
    // without walking the list.
    bool onePair = false;
    bool plain = false;  // the children have a shape a plan can hold
};
