// Parameter tracks flattened into point lists, the parameters they write
// into a node, and the walk that keeps a node per visible track.
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequencePlayers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/ChannelIntegral.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceGraphicTrack.h"
#include "Files/Sequence/SequenceGraphicTrackStep.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTextTrack.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceWalkPlan.h"
#include "Files/Sequence/TrackEvalNode.h"

namespace {

// The list for channels the track's cache has no room for, reused so that
// evaluating allocates nothing once it has grown to the longest channel.
std::vector<ChannelPoint>& PointBuffer() {
    static std::vector<ChannelPoint> points;
    return points;
}

CTrackKeyBase* FirstChannelKey(const Keyframe* key) {
    const KeyChannelMap* map = key->channels;
    if (map == nullptr) return nullptr;
    for (int32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash != 0 && map->entries[i].value) return map->entries[i].value;
    return nullptr;
}

CTrackKeyBase* ChannelKey(const Keyframe* key, int32_t channel) {
    if (key->channels == nullptr) return nullptr;
    const int32_t at = key->channels->Find(channel);
    return at >= 0 ? key->channels->entries[at].value : nullptr;
}

bool IsCurveKey(const CCurveTrackKey* data) { return data->curveIndex != -1 || data->embeddedCurve != nullptr; }

// A colour key's value for a channel: 0 alpha, 1 red, 2 green, 3 blue.
float ColourByte(uint32_t colour, int32_t channel) {
    static constexpr int kShift[] = {24, 0, 8, 16};
    return channel >= 0 && channel < 4 ? static_cast<float>((colour >> kShift[channel]) & 0xFF) / 255.0f : 0;
}

// The channel's points: a value key holds its value over its span (a
// colour one frame less), a curve key lays its curve's samples over it.
void BuildChannelPoints(const CKeyFrameStore* store, bool colour, int32_t channel, float length,
                        std::vector<ChannelPoint>& out) {
    out.clear();
    if (store == nullptr) return;
    const float end = length + 1;
    const float holdShorter = colour ? 1.0f : 0.0f;
    for (int32_t i = 0; i < store->count; ++i) {
        const Keyframe* k = store->keys[i];
        const Keyframe* next = i + 1 < store->count ? store->keys[i + 1] : nullptr;
        auto* data = static_cast<CCurveTrackKey*>(ChannelKey(k, channel));
        if (data == nullptr) {
            data = static_cast<CCurveTrackKey*>(FirstChannelKey(k));
            if (data == nullptr || (!colour && !IsCurveKey(data))) continue;
        }
        if (!IsCurveKey(data)) {
            const float value = colour ? ColourByte(data->colour, channel) : data->value;
            out.push_back({k->frame, value});
            if (!k->stretch && k->length > 1) out.push_back({k->frame + k->length - holdShorter, value});
            else if (k->stretch && next != nullptr && k->frame + 1 < next->frame)
                out.push_back({next->frame - holdShorter, value});
            else if (k->stretch && next == nullptr && end - k->frame > 1) out.push_back({end, value});
            continue;
        }
        float span = std::trunc(k->length);
        if (k->stretch) {
            if (next == nullptr) {
                if (!(end > 0)) continue;
                span = std::trunc(end - k->frame);
            } else if (next->frame > k->frame) {
                span = std::trunc(next->frame - k->frame);
            }
        }
        CAnimCurve* curve = data->Curve();
        if (curve == nullptr) {
            g_RunnerConsole->Output("Could not find anim curve.\n");
            continue;
        }
        const int32_t curveChannel = channel < curve->channelCount - 1 ? channel : curve->channelCount - 1;
        if (curveChannel < 0 || curve->channels[curveChannel] == nullptr) continue;
        CAnimCurveChannel* samples = curve->channels[curveChannel];
        samples->UpdateSamples();
        const float yScale = colour ? 1.0f / 255.0f : 1.0f;
        for (int32_t s = 0; s < samples->sampleCount; ++s)
            out.push_back({samples->samples[s].x * span + k->frame, samples->samples[s].y * yScale});
    }
}

// Lays the channel's points out again into the track's cache (or, for a
// channel the cache has no room for, into the shared buffer).
[[gnu::noinline]] const std::vector<ChannelPoint>& RebuildChannelPoints(CSequenceParameterTrack* track,
                                                                        CKeyFrameStore* store, int32_t channel,
                                                                        float length) {
    const bool colour = track->type == TRACK_COLOUR;
    if (channel < 0 || channel >= ChannelPointCache::kChannels || store == nullptr) {
        std::vector<ChannelPoint>& points = PointBuffer();
        BuildChannelPoints(store, colour, channel, length, points);
        return points;
    }
    ChannelPoints& cached = track->pointCache.channels[channel];
    // Stamps taken while building (a curve laying out its samples) come
    // after this one: the next lookup rebuilds once and then holds.
    cached.builtAfter = SequenceChangeCounter - 1;
    ++ChannelPointRebuilds;
    BuildChannelPoints(store, colour, channel, length, cached.points);
    cached.store = store;
    cached.length = length;
    cached.curveTableEdits = AnimCurveTableEdits;
    cached.built = true;
    return cached.points;
}

// The channel's points, from the track's cache while nothing they were
// built from changed. Inline: every parameter track asks once or twice a
// step, and the answer is nearly always the cache.
const std::vector<ChannelPoint>& ChannelPointsOf(CSequenceParameterTrack* track, CKeyFrameStore* store,
                                                 int32_t channel, float length) {
    if (channel >= 0 && channel < ChannelPointCache::kChannels && store != nullptr) [[likely]] {
        ChannelPoints& cached = track->pointCache.channels[channel];
        if (cached.built && cached.store == store && cached.length == length &&
            cached.curveTableEdits == AnimCurveTableEdits && !store->HasChangedSince(cached.builtAfter))
            return cached.points;
    }
    return RebuildChannelPoints(track, store, channel, length);
}

bool LookUp(const ChannelPoint* points, int32_t n, int32_t interpolation, float head, float* out) {
    if (n == 0) return false;
    if (points[0].x > head) {
        *out = points[0].y;
        return true;
    }
    if (head > points[n - 1].x) {
        *out = points[n - 1].y;
        return true;
    }
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (points[mid].x > head) hi = mid;
        else lo = mid;
        mid = (lo + hi) / 2;
    }
    if (lo == n - 1 || interpolation == 0) {
        *out = points[lo].y;
        return true;
    }
    const ChannelPoint a = points[lo], b = points[lo + 1];
    const float t = b.x - a.x > 0 ? (head - a.x) / (b.x - a.x) : 0;
    *out = (1 - t) * a.y + t * b.y;
    return true;
}

bool LookUp(const std::vector<ChannelPoint>& points, int32_t interpolation, float head, float* out) {
    return LookUp(points.data(), static_cast<int32_t>(points.size()), interpolation, head, out);
}

// The store a usable track reads (its link chain resolved once), or null.
CKeyFrameStore* UsableStore(CSequenceParameterTrack* track) {
    if (track->HasTag(TAG_DISABLE)) return nullptr;
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    return store != nullptr && store->count > 0 ? store : nullptr;
}

CSequenceParameterTrack* LinkEnd(CSequenceBaseTrack* child) {
    // Without tags there is no link to follow: most tracks.
    return static_cast<CSequenceParameterTrack*>(child->tags == nullptr ? child : CSequenceBaseTrack_GetLinkEnd(child));
}

bool IsParameterType(int32_t type) {
    return type == TRACK_REAL || type == TRACK_COLOUR || type == TRACK_BOOL || type == TRACK_STRING ||
           type == TRACK_AUDIOEFFECT;
}

void ColourToFloats(uint32_t colour, float* rgba) {
    rgba[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
}

// Reads channels 0 and 1 of a pair parameter from one resolution of the
// track's store.
void ReadPair(CSequenceParameterTrack* track, float* a, float* b, float head, float length) {
    CKeyFrameStore* store = track != nullptr ? UsableStore(track) : nullptr;
    if (store == nullptr) return;
    LookUp(ChannelPointsOf(track, store, 0, length), track->interpolation, head, a);
    LookUp(ChannelPointsOf(track, store, 1, length), track->interpolation, head, b);
}

// The parameters a node takes over from its parent's node and how they combine.
void InheritFromParent(TrackEvalValues* node, const TrackEvalValues* parent) {
    const uint64_t p = parent->setFlags, n = node->setFlags;
    node->setFlags = p | n;
    auto combine = [&](int bit, float* mine, const float* theirs, int count, bool multiply) {
        const uint64_t b = 1ull << bit;
        if (((p | n) & b) == 0) return;
        for (int i = 0; i < count; ++i) {
            if ((p & b) && !(n & b)) mine[i] = theirs[i];
            else mine[i] = multiply ? theirs[i] * mine[i] : theirs[i] + mine[i];
        }
    };
    combine(10, node->colourMultiply, parent->colourMultiply, 4, true);
    combine(9, node->colourAdd, parent->colourAdd, 4, false);
    combine(5, &node->gain, &parent->gain, 1, true);
    combine(6, &node->pitch, &parent->pitch, 1, true);
    combine(7, &node->falloffRef, &parent->falloffRef, 1, true);
    combine(7, &node->falloffMax, &parent->falloffMax, 1, true);
    combine(7, &node->falloffFactor, &parent->falloffFactor, 1, true);
    combine(17, &node->imageSpeed, &parent->imageSpeed, 1, true);
    combine(18, &node->imageIndex, &parent->imageIndex, 1, false);
}

// How far the image speed track has moved the sprite since the start of
// the track's keyframe at the head (its integral from there); -1 where no
// keyframe holds the head or the speed track gives no value.
float SpeedFramesSinceKey(CSequenceBaseTrack* track, CSequenceParameterTrack* speed, float head, float length) {
    const CKeyFrameStore* keys = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    const int32_t at = keys != nullptr ? keys->FindKeyIndex(head, length) : -1;
    float frames = -1;
    if (at >= 0) ParameterTrack_IntegrateChannel(speed, 0, &frames, keys->keys[at]->frame, head, length);
    return frames;
}

}  // namespace

bool ParameterTrack_IntegrateChannel(CSequenceParameterTrack* track, int32_t channel, float* out, float start,
                                     float head, float length) {
    if (out == nullptr || track == nullptr) return false;
    CKeyFrameStore* store = UsableStore(track);
    if (store == nullptr) return false;
    const std::vector<ChannelPoint>& points = ChannelPointsOf(track, store, channel, length);
    if (points.empty()) return false;
    *out = ChannelPoints_Integrate(points, track->interpolation, start, head);
    return true;
}

bool ParameterTrack_GetValue(CSequenceParameterTrack* track, int32_t channel, float* out, float head, float length) {
    if (out == nullptr || track == nullptr) return false;
    CKeyFrameStore* store = UsableStore(track);
    return store != nullptr && LookUp(ChannelPointsOf(track, store, channel, length), track->interpolation, head, out);
}

bool ParameterTrack_GetColour(CSequenceParameterTrack* track, uint32_t* out, float head, float length) {
    if (track == nullptr || UsableStore(track) == nullptr) return false;
    static constexpr int kShift[] = {24, 0, 8, 16};  // alpha, red, green, blue
    uint32_t colour = 0;
    for (int32_t c = 0; c < 4; ++c) {
        float value;
        if (!ParameterTrack_GetValue(track, c, &value, head, length)) return false;
        float byte = std::trunc(value * 255.0f);
        byte = byte < 0 ? 0 : (byte > 255 ? 255 : byte);
        colour |= static_cast<uint32_t>(byte) << kShift[c];
    }
    *out = colour;
    return true;
}

void Sequence_EvaluateTrackParametersPlain(CSequenceBaseTrack* track, TrackEvalValues* values, uint32_t incomingMask,
                                           float head, float length) {
    const uint64_t allowed = static_cast<uint64_t>(incomingMask) & ~(1ull << 16);
    values->xorigin = values->yorigin = 0;
    values->setFlags = 0;
    values->overrideFlags = 0;
    uint64_t hold = values->holdMask & allowed;
    for (CSequenceBaseTrack* child = track->firstChild; child != nullptr; child = child->nextSibling) {
        if (!IsParameterType(child->type) || child->HasTag(TAG_DISABLE)) continue;
        const int32_t n = child->subType;
        const uint64_t bit = 1ull << (static_cast<uint32_t>(n) % 64);
        bool once = false;
        if (!child->applyOnce) {
            hold &= ~bit;
        } else {
            if (hold & bit) continue;
            if (!(values->setFlags & bit)) hold |= bit;
            once = true;
        }
        if (n < 5 || n > 45) continue;
        if (once && (values->setFlags & bit)) continue;
        CSequenceParameterTrack* source = LinkEnd(child);
        bool wrote = true;
        switch (n) {
        case 5:
        case 6:
            if (child->type != TRACK_REAL) { wrote = false; break; }
            ParameterTrack_GetValue(source, 0, n == 5 ? &values->gain : &values->pitch, head, length);
            break;
        case 7:
            if (child->type != TRACK_REAL) { wrote = false; break; }
            ReadPair(source, &values->falloffRef, &values->falloffMax, head, length);
            ParameterTrack_GetValue(source, 2, &values->falloffFactor, head, length);
            break;
        case 8: ParameterTrack_GetValue(source, 0, &values->rotation, head, length); break;
        case 9:
        case 10: {
            // Without a value, add gives nothing and multiply leaves the colour as it is.
            uint32_t colour = n == 9 ? 0 : 0xFFFFFFFFu;
            if (child->type == TRACK_COLOUR) ParameterTrack_GetColour(source, &colour, head, length);
            ColourToFloats(colour, n == 9 ? values->colourAdd : values->colourMultiply);
            break;
        }
        case 14: ReadPair(source, &values->posx, &values->posy, head, length); break;
        case 15: ReadPair(source, &values->scalex, &values->scaley, head, length); break;
        case 16: ReadPair(source, &values->xorigin, &values->yorigin, head, length); break;
        case 17:
            if (child->type != TRACK_REAL) { wrote = false; break; }
            ParameterTrack_GetValue(source, 0, &values->imageSpeed, head, length);
            values->overrideFlags |= kNodeImageSpeedSet;
            if (track->type == TRACK_INSTANCE || track->type == TRACK_GRAPHIC)
                values->speedFrames = SpeedFramesSinceKey(track, source, head, length);
            break;
        case 18:
            if (child->type != TRACK_REAL) { wrote = false; break; }
            ParameterTrack_GetValue(source, 0, &values->imageIndex, head, length);
            values->overrideFlags |= kNodeImageIndexSet;
            break;
        default:  // the audio bus and effect parameters are their players'
            wrote = Sequence_EvaluateTextParameter(n, child->type, source, values, head, length);
            break;
        }
        if (wrote) values->setFlags |= bit;
    }
    values->holdMask = hold & allowed;
}

namespace {

// The node values a plan's lookups write, by their field number. The
// fields of one child's channels must lie side by side in the node (see
// WriteSharedPair).
float TrackEvalValues::* const kPlanFields[] = {
    &TrackEvalValues::gain,    &TrackEvalValues::pitch,  &TrackEvalValues::rotation, &TrackEvalValues::posx,
    &TrackEvalValues::posy,    &TrackEvalValues::scalex, &TrackEvalValues::scaley,   &TrackEvalValues::xorigin,
    &TrackEvalValues::yorigin, &TrackEvalValues::imageIndex, &TrackEvalValues::falloffRef,
    &TrackEvalValues::falloffMax, &TrackEvalValues::falloffFactor, &TrackEvalValues::imageSpeed};

// Adds the lookups of one child's channels, in the order the child-by-child
// evaluation makes them; a child without a usable store adds none.
void PlanChildLookups(TrackParameterPlan* plan, CSequenceParameterTrack* child, std::initializer_list<int32_t> fields,
                      float length) {
    CKeyFrameStore* store = UsableStore(child);
    if (store == nullptr) return;
    const size_t start = plan->lookups.size();
    int32_t channel = 0;
    for (int32_t field : fields) {
        const std::vector<ChannelPoint>& points = ChannelPointsOf(child, store, channel++, length);
        ParameterLookup lookup{points.data(), static_cast<int32_t>(points.size()), child->interpolation,
                               kPlanFields[field]};
        if (points.size() == 2) lookup.first = points[0], lookup.second = points[1];
        plan->lookups.push_back(lookup);
    }
    // Channels of one child over the same two frames (to the bit, so every
    // comparison and the division come out the same) share one search.
    auto sameFrames = [](const ParameterLookup& a, const ParameterLookup& b) {
        return a.count == 2 && b.count == 2 && std::bit_cast<uint32_t>(a.first.x) == std::bit_cast<uint32_t>(b.first.x) &&
               std::bit_cast<uint32_t>(a.second.x) == std::bit_cast<uint32_t>(b.second.x);
    };
    for (size_t i = start; i + 1 < plan->lookups.size(); ++i) {
        if (!sameFrames(plan->lookups[i], plan->lookups[i + 1])) continue;
        plan->lookups[i].sharesNext = true;
        ++i;
    }
}

// The hold bits an evaluation letting every parameter through keeps before
// its children release theirs: the origin's is never held.
constexpr uint64_t kEveryParameterHoldKept = static_cast<uint64_t>(0xFFFFFFFFu) & ~(1ull << 16);

// Lays the track's parameter children out as lookups; false when a child
// has a shape the plan does not hold.
bool MakeParameterPlan(CSequenceBaseTrack* track, TrackParameterPlan* plan, float length) {
    plan->lookups.clear();
    plan->setBits = plan->holdClear = 0;
    plan->overrideSet = 0;
    plan->fixedAdd = plan->fixedMultiply = false;
    // Under these the image speed child also integrates the speed, which a plan does not hold.
    const bool integratesSpeed = track->type == TRACK_INSTANCE || track->type == TRACK_GRAPHIC;
    for (CSequenceBaseTrack* child = track->firstChild; child != nullptr; child = child->nextSibling) {
        if (!IsParameterType(child->type)) continue;
        if (child->tags != nullptr || child->applyOnce) return false;
        const int32_t n = child->subType;
        const uint64_t bit = 1ull << (static_cast<uint32_t>(n) % 64);
        plan->holdClear |= bit;
        if (n < 5 || n > 45) continue;
        auto* source = static_cast<CSequenceParameterTrack*>(child);
        switch (n) {
        case 5:
        case 6:
        case 18:
            if (child->type != TRACK_REAL) continue;  // writes nothing and marks nothing
            PlanChildLookups(plan, source, {n == 5 ? 0 : n == 6 ? 1 : 9}, length);
            if (n == 18) plan->overrideSet |= kNodeImageIndexSet;
            break;
        case 7:
            if (child->type != TRACK_REAL) continue;
            PlanChildLookups(plan, source, {10, 11, 12}, length);
            break;
        case 17:
            if (integratesSpeed) return false;
            if (child->type != TRACK_REAL) continue;
            PlanChildLookups(plan, source, {13}, length);
            plan->overrideSet |= kNodeImageSpeedSet;
            break;
        case 9:
        case 10:
            // Without a colour track the value is fixed: add gives nothing, multiply keeps the colour.
            if (child->type == TRACK_COLOUR) return false;
            (n == 9 ? plan->fixedAdd : plan->fixedMultiply) = true;
            break;
        case 8: PlanChildLookups(plan, source, {2}, length); break;
        case 14: PlanChildLookups(plan, source, {3, 4}, length); break;
        case 15: PlanChildLookups(plan, source, {5, 6}, length); break;
        case 16: PlanChildLookups(plan, source, {7, 8}, length); break;
        default:
            // The text parameters are their players'; the other ids (the
            // audio bus and effects, mask, subject) write nothing here.
            if (n >= 20 && n <= 33) return false;
            continue;
        }
        plan->setBits |= bit;
    }
    plan->holdKeptAll = kEveryParameterHoldKept & ~plan->holdClear;
    plan->onePair = plan->lookups.size() == 2 && plan->lookups[0].sharesNext && !plan->fixedAdd && !plan->fixedMultiply;
    return true;
}

// LookUp over a lookup's two copied points: the same answers as its tests
// and its bisection over two points (so a NaN head also ends on the second;
// a head past the second is not before it either, so one test serves both),
// and the same lerp.
[[gnu::always_inline]] inline void LookUpTwoPoints(const ParameterLookup& l, float head, float* out) {
    const ChannelPoint a = l.first, b = l.second;
    if (a.x > head) {
        *out = a.y;
    } else if (!(b.x > head)) {
        *out = b.y;
    } else if (l.interpolation == 0) {
        *out = a.y;
    } else {
        const float t = b.x - a.x > 0 ? (head - a.x) / (b.x - a.x) : 0;
        *out = (1 - t) * a.y + t * b.y;
    }
}

// LookUpTwoPoints over two lookups at the same frames, the first's value
// into `out`, the second's into `outNext`.
[[gnu::always_inline]] inline void LookUpTwoPointsShared(const ParameterLookup& l, const ParameterLookup& m, float head,
                                                        float* out, float* outNext) {
    const ChannelPoint a = l.first, b = l.second;
    if (a.x > head) {
        *out = a.y;
        *outNext = m.first.y;
    } else if (!(b.x > head)) {
        *out = b.y;
        *outNext = m.second.y;
    } else if (l.interpolation == 0) {
        *out = a.y;
        *outNext = m.first.y;
    } else {
        const float t = b.x - a.x > 0 ? (head - a.x) / (b.x - a.x) : 0;
        *out = (1 - t) * a.y + t * b.y;
        *outNext = (1 - t) * m.first.y + t * m.second.y;
    }
}

// LookUpTwoPointsShared into the node's two values the lookups write, in
// one store: the matrix's making reads a position, scale or origin back at
// once, and a read of two separate stores still in flight waits for both to
// reach the cache. Only channels of one child share a search, and each
// child's channels write values that lie side by side.
static_assert(offsetof(TrackEvalValues, posy) == offsetof(TrackEvalValues, posx) + sizeof(float) &&
                  offsetof(TrackEvalValues, scaley) == offsetof(TrackEvalValues, scalex) + sizeof(float) &&
                  offsetof(TrackEvalValues, yorigin) == offsetof(TrackEvalValues, xorigin) + sizeof(float) &&
                  offsetof(TrackEvalValues, falloffMax) == offsetof(TrackEvalValues, falloffRef) + sizeof(float) &&
                  offsetof(TrackEvalValues, falloffFactor) == offsetof(TrackEvalValues, falloffMax) + sizeof(float),
              "a child's channels write values side by side");
[[gnu::always_inline]] inline void WriteSharedPair(const ParameterLookup& l, const ParameterLookup& m, float head,
                                                   TrackEvalValues* values) {
    float pair[2];
    LookUpTwoPointsShared(l, m, head, &pair[0], &pair[1]);
    std::memcpy(&(values->*l.field), pair, sizeof pair);
}

// The plan's lookups and fixed values written into the node.
[[gnu::always_inline]] inline void ApplyParameterPlan(const TrackParameterPlan* plan, TrackEvalValues* values, uint32_t incomingMask,
                               float head) {
    const uint64_t allowed = static_cast<uint64_t>(incomingMask) & ~(1ull << 16);
    values->xorigin = values->yorigin = 0;
    const ParameterLookup* at = plan->lookups.data();
    if (plan->onePair) [[likely]] {
        WriteSharedPair(at[0], at[1], head, values);
    } else {
        const ParameterLookup* const end = at + plan->lookups.size();
        for (; at != end; ++at) {
            const ParameterLookup& l = *at;
            float* out = &(values->*l.field);
            if (l.count != 2) {
                LookUp(l.points, l.count, l.interpolation, head, out);
            } else if (!l.sharesNext) {
                LookUpTwoPoints(l, head, out);
            } else {
                WriteSharedPair(l, at[1], head, values);
                ++at;
            }
        }
        if (plan->fixedAdd) ColourToFloats(0, values->colourAdd);
        if (plan->fixedMultiply) ColourToFloats(0xFFFFFFFFu, values->colourMultiply);
    }
    values->setFlags = plan->setBits;
    values->overrideFlags = plan->overrideSet;
    // Inlined into the flat walk, which lets everything through, the mask
    // is the plan's own.
    values->holdMask &= incomingMask == 0xFFFFFFFFu ? plan->holdKeptAll : allowed & ~plan->holdClear;
}

// Inline: every step of every instance asks it once, and again after each
// track the general code walks.
[[gnu::always_inline]] inline bool PlanIsCurrent(const SequencePlanStamps& stamps, float length) {
    return stamps.made && SequenceEditCounters_Unchanged(stamps.counters) && stamps.length == length;
}

// Stamps a plan just made, from the two counters read before its making: a
// making that took a stamp or laid a list out again leaves it untrusted.
void StampPlan(SequencePlanStamps* stamps, int32_t counterBefore, uint32_t rebuildsBefore, float length) {
    stamps->made = counterBefore == SequenceChangeCounter && rebuildsBefore == ChannelPointRebuilds;
    stamps->counters = {counterBefore, AnimCurveTableEdits, SequenceTrackShapeEdits, rebuildsBefore};
    stamps->length = length;
}

// The track's plan when one holds it now (made again after any change),
// else null. A plan whose making took a stamp or laid a list out again is
// not trusted until it is made again with nothing changing.
const TrackParameterPlan* CurrentParameterPlan(CSequenceBaseTrack* track, float length) {
    TrackParameterPlan* plan = track->parameterPlan;
    if (plan != nullptr && PlanIsCurrent(plan->stamps, length)) [[likely]]
        return plan->plain ? plan : nullptr;
    if (plan == nullptr) plan = track->parameterPlan = new TrackParameterPlan();
    const int32_t counter = SequenceChangeCounter;
    const uint32_t rebuilds = ChannelPointRebuilds;
    plan->plain = MakeParameterPlan(track, plan, length);
    StampPlan(&plan->stamps, counter, rebuilds, length);
    return plan->stamps.made && plan->plain ? plan : nullptr;
}

}  // namespace

void Sequence_EvaluateTrackParameters(CSequenceBaseTrack* track, TrackEvalValues* values, uint32_t incomingMask,
                                      float head, float length) {
    const TrackParameterPlan* plan = CurrentParameterPlan(track, length);
    if (plan == nullptr) {
        Sequence_EvaluateTrackParametersPlain(track, values, incomingMask, head, length);
        return;
    }
    ApplyParameterPlan(plan, values, incomingMask, head);
}

namespace {

// How deep the walk is inside nested sequence tracks.
int32_t s_evalNesting = 0;

// A nested sequence track at the head: before the node's matrix (phase 0)
// the shown sequence's origin joins the node's; after it (phase 1) the
// shown sequence's tracks are walked at their own head below the node.
void SeqEvalNestedTrack(CSequence* sequence, TrackEvalNode* node, CSequenceBaseTrack* track, float head,
                        SequenceWalk* walk, int32_t phase, bool evaluated) {
    TrackEvalValues& v = node->values;
    if (phase == 1) {
        v.nestedSequence = nullptr;
        v.nestedSequenceId = -1;
    }
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr) return;
    const float previous = walk != nullptr ? walk->previousHead : head;
    const float direction = walk != nullptr ? walk->direction : 1;
    float speed = sequence->playbackSpeed;
    float travel = direction;
    if (speed < 0) {
        travel = -direction;
        speed = -speed;
    }
    int32_t first[2], last[2];
    if (!store->FindKeyframesCrossed(sequence->playbackMode, first, last, false, false, speed, sequence->length,
                                     previous, head, travel))
        return;
    const int32_t ranges = first[1] != -1 ? 2 : 1;
    const float h = std::trunc(head);
    for (int32_t r = first[0] == -1 ? 1 : 0; r < ranges; ++r) {
        for (int32_t j = first[r]; j >= 0 && j <= last[r] && j < store->count; ++j) {
            Keyframe* k = store->keys[j];
            const auto* key = static_cast<const CIndexTrackKey*>(FirstChannelKey(k));
            CSequence* nested = key != nullptr ? SequenceManager_GetSequence(key->index) : nullptr;
            if (nested == nullptr) continue;
            const float span = k->stretch ? (j + 1 < store->count ? store->keys[j + 1]->frame : sequence->length) -
                                                k->frame
                                          : k->length;
            if (!(k->frame <= h && h < k->frame + span)) continue;
            if (phase == 0) {
                if (!(v.overrideFlags & kNodeXOriginSet)) v.xorigin += nested->xOrigin;
                if (!(v.overrideFlags & kNodeYOriginSet)) v.yorigin += nested->yOrigin;
                continue;
            }
            if (s_evalNesting + 1 >= kSequenceMaxNesting) {
                Sequence_ReportNestingTooDeep(nested->name);
                continue;
            }
            SequenceEvalPath_Push(k);
            SequenceEvalPath_Push(key);
            SequenceEvalPath_Push(nested);
            v.nestedSequence = nested;
            v.nestedSequenceId = nested->index;
            GC_WriteBarrier(node, nested);
            float rate = 1;
            if (sequence->playbackSpeed != 0) {
                rate = nested->playbackSpeed;
                if (sequence->playbackSpeedType == 0) rate /= sequence->playbackSpeed;
            }
            const float end = k->frame + span;
            float local = (std::min(std::max(head, k->frame), end) - k->frame) * rate;
            float localDirection = previous > head ? -1.0f : 1.0f;
            const float localLength = nested->length;
            if (nested->playbackMode == 0) {
                local = std::min(std::max(local, 0.0f), localLength);
            } else if (nested->playbackMode == 1) {
                if (local < 0 || local >= localLength) local = Sequence_FloatWrap(local, localLength);
            } else if (nested->playbackMode == 2 && (local < 0 || local >= localLength)) {
                bool finished = false, wrapped = false;
                float bounceDirection = localDirection;
                Sequence_WrapHeadPosition(nested, &local, &bounceDirection, &finished, &wrapped);
                localDirection = bounceDirection;
            }
            const float localPrevious = (std::min(std::max(previous, k->frame), end) - k->frame) * rate;
            v.nestedHead = local;
            SequenceWalk inner;
            // The root matrix is made here, before any player below runs a
            // script, so the walk's later tracks are placed by the same one.
            if (walk != nullptr) {
                SequenceWalk_RootWorld(walk);
                inner = *walk;
            }
            inner.previousHead = localPrevious;
            inner.direction = localDirection;
            ++s_evalNesting;
            Sequence_EvaluateTrackTree(nested, &node->firstChild, node, track, nested->firstTrack, local, evaluated,
                                       walk != nullptr ? &inner : nullptr);
            --s_evalNesting;
            SequenceEvalPath_Pop();
            SequenceEvalPath_Pop();
            SequenceEvalPath_Pop();
        }
    }
}

// The world matrix of the node's track: each node's matrix multiplied onto
// the product of those above it, from the walk's root matrix down, as the
// walk goes down the tree. Worked out only when a player reads it, since
// most tracks (graphic tracks above all) never need it.
Matrix44 SeqEvalNodeWorld(const TrackEvalNode* node, const Matrix44& root) {
    const Matrix44 above = node->parent != nullptr ? SeqEvalNodeWorld(node->parent, root) : root;
    Matrix44 world;
    Matrix_Multiply(&world, &node->values.matrix, &above);
    return world;
}

}  // namespace

namespace {

// One visible track of a walk: its node reused from `slot` or made, brought
// up to date, its players run and the tracks below it walked. Gives the
// slot of the next sibling's node.
TrackEvalNode** SeqEvalVisitTrack(CSequence* sequence, TrackEvalNode** slot, ZZObjectBase* owner,
                                  CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* t, float head, bool force,
                                  SequenceWalk* walk) {
    SequenceEvalPath_Push(t);
    TrackEvalNode* node = *slot;
    if (node == nullptr) {
        node = new TrackEvalNode();
        if (owner->objectKind == OBJKIND_TRACKEVALNODE) node->parent = static_cast<TrackEvalNode*>(owner);
        GC_WriteBarrier(owner, node);
        *slot = node;
    }
    node->track = t;
    TrackEvalValues& v = node->values;
    bool evaluated = false;
    if (force || !(v.lastHead == head)) {
        uint32_t mask = 0xFFFFFFFFu;
        if (node->parent != nullptr)
            mask = static_cast<uint32_t>(~node->parent->values.setFlags | node->parent->values.holdMask);
        Sequence_EvaluateTrackParameters(t, &v, mask, head, sequence->length);
        v.lastHead = head;
        evaluated = true;
    }
    // Only onto an origin the evaluation has just reset: adding at every
    // walk would pile the nested origin up while the head stands.
    if (t->type == TRACK_SEQUENCE && evaluated) SeqEvalNestedTrack(sequence, node, t, head, walk, 0, evaluated);
    if (t->type == TRACK_GRAPHIC) Sequence_UpdateGraphicTrack(walk, sequence, &v, t, head, evaluated);
    if (evaluated) {
        TrackEvalValues_MakeMatrix(&v);
        if (node->parent != nullptr) {
            const TrackEvalValues& pv = node->parent->values;
            if (parentTrack != nullptr && (parentTrack->traits & 1) == 0) {
                Matrix44 shift, product;
                Matrix_Identity(&shift);
                shift.m[12] = pv.xorigin;
                shift.m[13] = pv.yorigin;
                Matrix_Multiply(&product, &v.matrix, &shift);
                v.matrix = product;
                v.matrixPart.known = false;  // the next making is whole
            }
            InheritFromParent(&v, &pv);
        }
    }
    if (t->type == TRACK_SEQUENCE) SeqEvalNestedTrack(sequence, node, t, head, walk, 1, evaluated);
    if (walk != nullptr) {
        // Only these players read the track's world matrix.
        const bool placed = t->type == TRACK_AUDIO || t->type == TRACK_INSTANCE || t->type == TRACK_PARTICLE;
        if (placed) {
            const Matrix44 root = SequenceWalk_RootWorld(walk);
            walk->world = SeqEvalNodeWorld(node, root);
            if (t->type == TRACK_AUDIO) Sequence_UpdateAudioTrack(sequence, *walk, &v, t, head);
            else if (t->type == TRACK_INSTANCE && g_SequencePlayerHooks.updateInstanceTrack != nullptr)
                g_SequencePlayerHooks.updateInstanceTrack(*walk, sequence, &v, t, head);
            else if (t->type == TRACK_PARTICLE && g_SequencePlayerHooks.updateParticleTrack != nullptr)
                g_SequencePlayerHooks.updateParticleTrack(*walk, sequence, t, head);
            walk->world = root;
        } else if (t->type == TRACK_TEXT) {
            Sequence_UpdateTextTrack(&v, t, head, sequence->length);
        }
    }
    // The walk below passes parameter tracks by; most tracks have only
    // those (their position, scale, colour), and then it is not entered.
    CSequenceBaseTrack* below = t->firstChild;
    while (below != nullptr && IsParameterType(below->type)) below = below->nextSibling;
    if (below != nullptr)
        Sequence_EvaluateTrackTree(sequence, &node->firstChild, node, t, below, head, evaluated, walk);
    SequenceEvalPath_Pop();
    return &node->next;
}

}  // namespace

void Sequence_EvaluateTrackTree(CSequence* sequence, TrackEvalNode** slot, ZZObjectBase* owner,
                                CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* firstTrack, float head,
                                bool force, SequenceWalk* walk) {
    for (CSequenceBaseTrack* t = firstTrack; t != nullptr; t = t->nextSibling) {
        if (IsParameterType(t->type) || t->HasTag(TAG_DISABLE)) continue;
        slot = SeqEvalVisitTrack(sequence, slot, owner, parentTrack, t, head, force, walk);
    }
}

namespace {

// The plan a top-level track is stepped with flat, or null when the general
// code walks it: a track without tags whose children are all parameter
// tracks that have a plan, and which is a graphic track or one of the kinds
// the walk does nothing more for (a group, a clip mask's part, ...): no
// nested sequence, no player, no text.
const TrackParameterPlan* SeqWalkFlatTrackPlan(CSequenceBaseTrack* track, float length) {
    const int32_t type = track->type;
    if (type == TRACK_SEQUENCE || type == TRACK_AUDIO || type == TRACK_INSTANCE || type == TRACK_PARTICLE ||
        type == TRACK_TEXT || track->tags != nullptr)
        return nullptr;
    for (CSequenceBaseTrack* child = track->firstChild; child != nullptr; child = child->nextSibling)
        if (!IsParameterType(child->type)) return nullptr;
    return CurrentParameterPlan(track, length);
}

SequenceWalkEntry SeqWalkEntryOf(CSequenceBaseTrack* track, float length) {
    SequenceWalkEntry entry;
    entry.track = track;
    if (const TrackParameterPlan* parameters = SeqWalkFlatTrackPlan(track, length)) {
        entry.flat = true;
        entry.graphic = track->type == TRACK_GRAPHIC;
        entry.parameters = *parameters;
    }
    return entry;
}

// The plans' key generations so far: each making of a plan, and each
// keyframe time edit seen by a current one, takes the next.
uint64_t s_walkKeyGenerations = 0;

void SeqGiveKeyGeneration(SequenceWalkPlan* plan) {
    plan->keyGeneration = ++s_walkKeyGenerations;
    plan->keyTimeEdits = KeyframeTimeEdits;
}

// The sequence's walk plan when one holds now (made again after any
// change), else null. As for a track's plan, one whose making took a stamp
// or laid a list out again is not trusted until it is made again.
const SequenceWalkPlan* SeqCurrentWalkPlan(CSequence* sequence) {
    const float length = sequence->length;
    SequenceWalkPlan* plan = sequence->walkPlan;
    if (plan != nullptr && PlanIsCurrent(plan->stamps, length)) [[likely]] {
        if (plan->keyTimeEdits != KeyframeTimeEdits) [[unlikely]]
            SeqGiveKeyGeneration(plan);
        return plan;
    }
    if (plan == nullptr) plan = sequence->walkPlan = new SequenceWalkPlan();
    SeqGiveKeyGeneration(plan);
    const int32_t counter = SequenceChangeCounter;
    const uint32_t rebuilds = ChannelPointRebuilds;
    plan->entries.clear();
    for (CSequenceBaseTrack* t = sequence->firstTrack; t != nullptr; t = t->nextSibling) {
        if (IsParameterType(t->type) || t->HasTag(TAG_DISABLE)) continue;
        plan->entries.push_back(SeqWalkEntryOf(t, length));
    }
    StampPlan(&plan->stamps, counter, rebuilds, length);
    return plan->stamps.made ? plan : nullptr;
}

// The walk of the top-level tracks down the plan. A flat track does what
// the general code does for it at the top (no parent node: every parameter
// let through, nothing inherited; a graphic track's sprite; no tracks
// below to walk, so no scan for them) with the plan the list holds; a reading of the sprite and its key
// takes no stamp and lays no list out, so the list stays good across it.
void SeqEvalWalkPlan(const SequenceWalkPlan* plan, CSequence* sequence, TrackEvalNode** slot, ZZObjectBase* owner,
                     float head, SequenceWalk* walk) {
    uint64_t generation = plan->keyGeneration;
    for (const SequenceWalkEntry& e : plan->entries) {
        CSequenceBaseTrack* t = e.track;
        TrackEvalNode* node = *slot;
        if (!e.flat || node == nullptr) [[unlikely]] {
            slot = SeqEvalVisitTrack(sequence, slot, owner, nullptr, t, head, false, walk);
            // A player's script may have edited the tracks: the general code
            // then goes on from where the list would have.
            if (!PlanIsCurrent(plan->stamps, sequence->length)) {
                Sequence_EvaluateTrackTree(sequence, slot, owner, nullptr, t->nextSibling, head, false, walk);
                return;
            }
            // A keyframe time it edited leaves the marked caches to their full test.
            if (plan->keyTimeEdits != KeyframeTimeEdits) generation = kGraphicKeyUnmarked;
            continue;
        }
        // Nothing a flat track runs reads the walk's path (the audio and
        // instance players and the drawing key their states by it), so the
        // track is not pushed onto it.
        node->track = t;
        TrackEvalValues& v = node->values;
        const bool evaluated = !(v.lastHead == head);
        if (evaluated) {
            ApplyParameterPlan(&e.parameters, &v, 0xFFFFFFFFu, head);
            v.lastHead = head;
        }
        if (e.graphic) Sequence_UpdateGraphicTrack(walk, sequence, &v, t, head, evaluated, true, generation);
        if (evaluated) TrackEvalValues_MakeMatrix(&v);
        slot = &node->next;
    }
}

}  // namespace

void Sequence_EvaluateSequenceTracks(CSequence* sequence, TrackEvalNode** slot, ZZObjectBase* owner, float head,
                                     SequenceWalk* walk) {
    // The nodes of a top-level list have no parent node: the walk gives a
    // node its owner as parent only when the owner is a node itself.
    const SequenceWalkPlan* plan = owner->objectKind != OBJKIND_TRACKEVALNODE ? SeqCurrentWalkPlan(sequence) : nullptr;
    if (plan != nullptr) {
        SeqEvalWalkPlan(plan, sequence, slot, owner, head, walk);
        return;
    }
    Sequence_EvaluateTrackTree(sequence, slot, owner, nullptr, sequence->firstTrack, head, false, walk);
}
