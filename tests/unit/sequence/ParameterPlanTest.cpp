// A track's parameter children evaluated through its plan of lookups and
// child by child must write the same node values, bit for bit, for random
// tracks (nested graphic and group tracks, apply-once and disabled children, colour
// and unplanned parameters, overlapping, stretched and curve keys) edited
// through the script setters between steps, the length changing now and then.
// Likewise a graphic track's keyframe from its node's cache and from the
// store's search.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceGraphicTrack.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Platform/MemoryManager.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

using PlanRandom = std::mt19937;

ZZObjectBase* PlanMade(const char* builtin, int32_t kind) {
    RValue made = CallBuiltinNamed(builtin, {Real(kind)});
    EXPECT_TRUE(RValue_IsObject(&made)) << builtin;
    return RValue_IsObject(&made) ? made.obj : nullptr;
}

RValue PlanObject(ZZObjectBase* object) {
    RValue v;
    Sequence_StoreObject(&v, object);
    return v;
}

float PlanUniform(PlanRandom& random, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
}

int PlanPick(PlanRandom& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

// Parameters a plan holds (image speed only below a group, the blends
// only from a real track, the mask and the audio effect write nothing),
// then those evaluated child by child: text parameters and an unknown name.
const char* const kPlanNames[] = {"position",  "scale",          "origin",   "rotation",         "gain",
                                  "pitch",     "image_index",    "falloff",  "image_speed",      "blend_add",
                                  "blend_multiply", "mask",      "audioEffect_gain", "frameSize", "lineSpacing",
                                  "nothing"};
constexpr int kPlannedNames = 13;

// Three times in four a planned parameter.
const char* PlanName(PlanRandom& random) {
    return kPlanNames[PlanPick(random, 4) != 0 ? PlanPick(random, kPlannedNames)
                                               : kPlannedNames + PlanPick(random, std::size(kPlanNames) - kPlannedNames)];
}

struct PlanFixture {
    std::vector<ZZObjectBase*> keys, keyframes;
    std::vector<ZZObjectBase*> tracks;  // parameter tracks
    CAnimCurve* curve = nullptr;
};

ZZObjectBase* PlanKeyframe(PlanRandom& random, PlanFixture& f, int32_t kind) {
    std::vector<RValue> channels;
    const int count = kind == 4 ? 1 : 1 + PlanPick(random, 2);
    // A real keyframe of one channel holds the first or the second, so the
    // two lists of a pair may lie over different frames.
    const int first = kind == 3 && count == 1 ? PlanPick(random, 2) : 0;
    for (int c = first; c < first + count; ++c) {
        ZZObjectBase* key = PlanMade("sequence_keyframedata_new", kind);
        Write(key, "channel", Real(c));
        if (kind == 3) Write(key, "value", Real(PlanUniform(random, -50, 50)));
        if (kind == 3 && PlanPick(random, 3) == 0) Write(key, "curve", PlanObject(f.curve));
        if (kind == 3) f.keys.push_back(key);
        channels.push_back(PlanObject(key));
    }
    ZZObjectBase* keyframe = PlanMade("sequence_keyframe_new", kind);
    // Whole and fractional frames, often landing on each other's spans.
    Write(keyframe, "frame", Real(PlanPick(random, 3) == 0 ? PlanUniform(random, 0, 40) : PlanPick(random, 40)));
    Write(keyframe, "length", Real(1 + PlanPick(random, 8)));
    Write(keyframe, "stretch", Real(PlanPick(random, 3) == 0));
    Write(keyframe, "channels", ArrayOf(channels));
    f.keyframes.push_back(keyframe);
    return keyframe;
}

ZZObjectBase* PlanParameterTrack(PlanRandom& random, PlanFixture& f) {
    const char* name = PlanName(random);
    const bool blend = std::string(name).rfind("blend_", 0) == 0;
    const int32_t kind = blend && PlanPick(random, 2) == 0 ? 4 : 3;
    ZZObjectBase* track = PlanMade("sequence_track_new", kind);
    Write(track, "name", Str(name));
    Write(track, "interpolation", Real(PlanPick(random, 2)));
    std::vector<RValue> keyframes;
    for (int k = PlanPick(random, 5); k > 0; --k) keyframes.push_back(PlanObject(PlanKeyframe(random, f, kind)));
    Write(track, "keyframes", ArrayOf(keyframes));
    // Set as a loaded game sets it, before any evaluation.
    static_cast<CSequenceBaseTrack*>(track)->applyOnce = PlanPick(random, 10) == 0;
    if (PlanPick(random, 10) == 0) Write(track, "enabled", Real(0));
    f.tracks.push_back(track);
    return track;
}

void PlanSetChildren(ZZObjectBase* parent, const std::vector<ZZObjectBase*>& children) {
    std::vector<RValue> items;
    for (ZZObjectBase* child : children) items.push_back(PlanObject(child));
    Write(parent, "tracks", ArrayOf(items));
}

// One random edit through a script setter, a read that lays a child's
// points out again, or nothing.
void PlanEdit(PlanRandom& random, PlanFixture& f, ZZObjectBase* parent, ZZObjectBase* nested) {
    switch (PlanPick(random, 12)) {
    case 0:
        if (!f.keys.empty()) Write(f.keys[PlanPick(random, f.keys.size())], "value", Real(PlanUniform(random, -50, 50)));
        break;
    case 1:
        if (!f.keyframes.empty())
            Write(f.keyframes[PlanPick(random, f.keyframes.size())], "frame", Real(PlanPick(random, 40)));
        break;
    case 2:
        if (!f.keyframes.empty())
            Write(f.keyframes[PlanPick(random, f.keyframes.size())], "length", Real(1 + PlanPick(random, 8)));
        break;
    case 3: Write(f.tracks[PlanPick(random, f.tracks.size())], "interpolation", Real(PlanPick(random, 2))); break;
    case 4:
        Write(f.tracks[PlanPick(random, f.tracks.size())], "name",
              Str(PlanName(random)));
        break;
    case 5: Write(f.tracks[PlanPick(random, f.tracks.size())], "enabled", Real(PlanPick(random, 2))); break;
    case 6: {  // the children again, some left out, in another order
        std::vector<ZZObjectBase*> children;
        for (ZZObjectBase* t : f.tracks)
            if (PlanPick(random, 3) != 0) children.insert(children.begin() + PlanPick(random, children.size() + 1), t);
        children.push_back(nested);
        PlanSetChildren(parent, children);
        break;
    }
    case 7: {
        ZZObjectBase* track = f.tracks[PlanPick(random, f.tracks.size())];
        if (static_cast<CSequenceBaseTrack*>(track)->type == TRACK_REAL)
            Write(track, "keyframes",
                  ArrayOf({PlanObject(PlanKeyframe(random, f, 3)), PlanObject(PlanKeyframe(random, f, 3))}));
        break;
    }
    case 9: Write(f.curve->channels[0]->points[1], "value", Real(PlanUniform(random, -20, 20))); break;
    case 8: {  // reads at another length lay the children's lists out again
        float out = 0;
        for (ZZObjectBase* track : f.tracks)
            for (int32_t channel = 0; channel < 2; ++channel)
                ParameterTrack_GetValue(static_cast<CSequenceParameterTrack*>(track), channel, &out, 3, 60);
        break;
    }
    default: break;
    }
}

// The node values the evaluation writes, floats by their bits.
std::vector<uint64_t> PlanWritten(const TrackEvalValues& v) {
    std::vector<uint64_t> out = {v.setFlags, v.overrideFlags, v.holdMask};
    for (float x : {v.posx, v.posy, v.rotation, v.scalex, v.scaley, v.xorigin, v.yorigin, v.imageIndex, v.imageSpeed,
                    v.speedFrames, v.gain, v.pitch, v.falloffRef, v.falloffMax, v.falloffFactor, v.frameSizeX,
                    v.frameSizeY})
        out.push_back(std::bit_cast<uint32_t>(x));
    for (int i = 0; i < 4; ++i) {
        out.push_back(std::bit_cast<uint32_t>(v.colourMultiply[i]));
        out.push_back(std::bit_cast<uint32_t>(v.colourAdd[i]));
    }
    return out;
}

TEST(SequenceParameterPlan, PlanAndChildByChildWriteTheSameValuesAcrossEdits) {
    RegisterBuiltinsOnce();
    PlanRandom random(90);
    int planned = 0, compared = 0;
    for (int round = 0; round < 500; ++round) {
        PlanFixture f;
        f.curve = RampCurve();  // some keys lay it out over their span, which a stretched last key ties to the length
        ZZObjectBase* parent = PlanMade("sequence_track_new", TRACK_GRAPHIC);
        ZZObjectBase* nested = PlanMade("sequence_track_new", PlanPick(random, 2) == 0 ? TRACK_GROUP : TRACK_GRAPHIC);
        std::vector<ZZObjectBase*> children, nestedChildren;
        for (int c = 1 + PlanPick(random, 4); c > 0; --c) children.push_back(PlanParameterTrack(random, f));
        for (int c = PlanPick(random, 3); c > 0; --c) nestedChildren.push_back(PlanParameterTrack(random, f));
        PlanSetChildren(nested, nestedChildren);
        children.push_back(nested);
        PlanSetChildren(parent, children);
        float length = PlanPick(random, 4) == 0 ? 30.0f : 45.0f;
        // What each track's node holds from the step before, in both forms.
        TrackEvalValues planParent, plainParent, planNested, plainNested;
        planParent.holdMask = plainParent.holdMask = random();
        for (int step = 0; step < 12; ++step) {
            const float head = PlanPick(random, 2) == 0 ? PlanPick(random, 48) - 2.0f : PlanUniform(random, -3, 48);
            if (PlanPick(random, 6) == 0) length = 75 - length;  // the sequence's length set anew
            const uint32_t mask = PlanPick(random, 3) == 0 ? static_cast<uint32_t>(random()) : 0xFFFFFFFFu;
            auto* p = static_cast<CSequenceBaseTrack*>(parent);
            auto* n = static_cast<CSequenceBaseTrack*>(nested);
            // The plan first: a stale plan would differ from the child-by-child
            // form, which reads every store afresh.
            Sequence_EvaluateTrackParameters(p, &planParent, mask, head, length);
            Sequence_EvaluateTrackParametersPlain(p, &plainParent, mask, head, length);
            ASSERT_EQ(PlanWritten(planParent), PlanWritten(plainParent)) << "round " << round << " step " << step;
            // The nested track takes what its parent lets through, as the walk passes it.
            const uint32_t below = static_cast<uint32_t>(~plainParent.setFlags | plainParent.holdMask);
            Sequence_EvaluateTrackParameters(n, &planNested, below, head, length);
            Sequence_EvaluateTrackParametersPlain(n, &plainNested, below, head, length);
            ASSERT_EQ(PlanWritten(planNested), PlanWritten(plainNested)) << "round " << round << " step " << step;
            for (CSequenceBaseTrack* t : {p, n}) {
                planned += t->parameterPlan != nullptr && t->parameterPlan->stamps.made && t->parameterPlan->plain;
                ++compared;
            }
            PlanEdit(random, f, parent, nested);
            if (PlanPick(random, 4) == 0) {  // a script sets node values, kept where no child writes them
                const float x = PlanUniform(random, -9, 9);
                planParent.posx = plainParent.posx = planNested.gain = plainNested.gain = x;
                planParent.rotation = plainParent.rotation = planNested.xorigin = plainNested.xorigin = -x;
                // and colours, which a blend child without a colour track fixes again
                planParent.colourAdd[0] = plainParent.colourAdd[0] = planParent.colourMultiply[3] =
                    plainParent.colourMultiply[3] = x;
            }
        }
    }
    // Enough steps must have gone through a plan, or the comparison says nothing.
    EXPECT_GT(planned, compared / 8) << planned << " of " << compared;
    Sequence_FreeAll();
}

// A keyframe of the given channels' values, one frame long.
ZZObjectBase* PairKeyframe(float frame, std::vector<std::pair<int32_t, float>> values) {
    std::vector<RValue> channels;
    for (auto [channel, value] : values) {
        ZZObjectBase* key = PlanMade("sequence_keyframedata_new", KEY_REAL);
        Write(key, "channel", Real(channel));
        Write(key, "value", Real(value));
        channels.push_back(PlanObject(key));
    }
    ZZObjectBase* keyframe = PlanMade("sequence_keyframe_new", KEY_REAL);
    Write(keyframe, "frame", Real(frame));
    Write(keyframe, "length", Real(1));
    Write(keyframe, "channels", ArrayOf(channels));
    return keyframe;
}

// A position whose x and y each run over two keys, but not the same two:
// x from (0, 0) to (10, 10), y from (0, 0) to (20, 20). Each channel keeps
// its own frames, though both lists hold two points.
TEST(SequenceParameterPlan, PairOverDifferentFramesKeepsEachChannelsOwn) {
    RegisterBuiltinsOnce();
    ZZObjectBase* position = PlanMade("sequence_track_new", TRACK_REAL);
    Write(position, "name", Str("position"));
    Write(position, "interpolation", Real(1));
    Write(position, "keyframes", ArrayOf({PlanObject(PairKeyframe(0, {{0, 0}, {1, 0}})),
                                          PlanObject(PairKeyframe(10, {{0, 10}})),
                                          PlanObject(PairKeyframe(20, {{1, 20}}))}));
    ZZObjectBase* graphic = PlanMade("sequence_track_new", TRACK_GRAPHIC);
    PlanSetChildren(graphic, {position});
    struct Case {
        float head, x, y;
    };
    for (const Case& c : {Case{5, 5, 5}, Case{15, 10, 15}, Case{25, 10, 20}, Case{-1, 0, 0}}) {
        TrackEvalValues values;
        // Twice: the first evaluation makes the plan, the second walks it.
        for (int pass = 0; pass < 2; ++pass)
            Sequence_EvaluateTrackParameters(static_cast<CSequenceBaseTrack*>(graphic), &values, 0xFFFFFFFFu, c.head, 30);
        EXPECT_EQ(values.posx, c.x) << "head " << c.head;
        EXPECT_EQ(values.posy, c.y) << "head " << c.head;
    }
    Sequence_FreeAll();
}

// A position ramp beside a blend given by a real track, not a colour track:
// the blend is fixed (add gives nothing, multiply keeps the colour, i.e.
// multiplies by white), so whatever a script left in the node's colour is
// replaced at each evaluation, whichever of the two a track holds.
TEST(SequenceParameterPlan, ABlendWithoutAColourTrackBesideOneRampIsFixedAgain) {
    RegisterBuiltinsOnce();
    struct Case {
        const char* blend;
        bool add;       // which of the node's colours the blend fixes
        float fixedTo;  // each of its four parts
    };
    for (const Case& c : {Case{"blend_add", true, 0}, Case{"blend_multiply", false, 1}}) {
        ZZObjectBase* position = PlanMade("sequence_track_new", TRACK_REAL);
        Write(position, "name", Str("position"));
        Write(position, "interpolation", Real(1));
        Write(position, "keyframes", ArrayOf({PlanObject(PairKeyframe(0, {{0, 0}, {1, 0}})),
                                              PlanObject(PairKeyframe(10, {{0, 10}, {1, 20}}))}));
        ZZObjectBase* blend = PlanMade("sequence_track_new", TRACK_REAL);
        Write(blend, "name", Str(c.blend));
        ZZObjectBase* graphic = PlanMade("sequence_track_new", TRACK_GRAPHIC);
        PlanSetChildren(graphic, {position, blend});
        TrackEvalValues values;
        // Three times: the first evaluation makes the plan, the others walk it.
        for (int pass = 0; pass < 3; ++pass) {
            float* colour = c.add ? values.colourAdd : values.colourMultiply;
            for (int i = 0; i < 4; ++i) colour[i] = 5;
            Sequence_EvaluateTrackParameters(static_cast<CSequenceBaseTrack*>(graphic), &values, 0xFFFFFFFFu, 5, 30);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], c.fixedTo) << c.blend << " pass " << pass << " part " << i;
            EXPECT_EQ(values.posx, 5) << c.blend;
            EXPECT_EQ(values.posy, 10) << c.blend;
        }
        Sequence_FreeAll();
    }
}

// A graphic keyframe on a whole or fractional frame, often on another's
// span; with a slot (0 and up), on the slot's own nine frames.
ZZObjectBase* GraphicKeyframe(PlanRandom& random, std::vector<ZZObjectBase*>* keys, int slot) {
    ZZObjectBase* key = PlanMade("sequence_keyframedata_new", KEY_GRAPHIC);
    Write(key, "channel", Real(0));
    Write(key, "spriteIndex", Real(PlanPick(random, 5)));
    keys->push_back(key);
    ZZObjectBase* keyframe = PlanMade("sequence_keyframe_new", KEY_GRAPHIC);
    if (slot >= 0) {
        Write(keyframe, "frame", Real(slot * 9 + PlanPick(random, 2) * 0.5));
        Write(keyframe, "length", Real(4 + PlanPick(random, 6)));
    } else {
        Write(keyframe, "frame", Real(PlanPick(random, 3) == 0 ? PlanUniform(random, 0, 40) : PlanPick(random, 40)));
        Write(keyframe, "length", Real(PlanPick(random, 4) == 0 ? PlanUniform(random, 0, 9) : 1 + PlanPick(random, 8)));
    }
    Write(keyframe, "stretch", Real(PlanPick(random, 3) == 0));
    Write(keyframe, "channels", ArrayOf({PlanObject(key)}));
    return keyframe;
}

TEST(SequenceParameterPlan, GraphicKeyFromTheNodesCacheIsTheSearchsAcrossEdits) {
    RegisterBuiltinsOnce();
    PlanRandom random(91);
    int trusted = 0, compared = 0;
    for (int round = 0; round < 400; ++round) {
        ZZObjectBase* graphic = PlanMade("sequence_track_new", TRACK_GRAPHIC);
        auto* track = static_cast<CSequenceBaseTrack*>(graphic);
        std::vector<ZZObjectBase*> keys, keyframes;
        // Half the rounds lay their keyframes apart, the case the cache holds.
        const bool apart = round % 2 == 0;
        auto setKeyframes = [&] {
            std::vector<RValue> items;
            keyframes.clear();
            const int count = apart ? 1 + PlanPick(random, 5) : PlanPick(random, 6);
            for (int k = 0; k < count; ++k) {
                keyframes.push_back(GraphicKeyframe(random, &keys, apart ? k : -1));
                items.push_back(PlanObject(keyframes.back()));
            }
            Write(graphic, "keyframes", ArrayOf(items));
        };
        setKeyframes();
        float length = PlanPick(random, 4) == 0 ? 30.0f : 45.0f;
        float head = PlanUniform(random, -2, 10);
        GraphicKeyCache cache;
        for (int step = 0; step < 60; ++step) {
            // Mostly a small move on, as a playing head makes; now and then
            // a jump, a head on a keyframe's start or end, or NaN.
            switch (PlanPick(random, 10)) {
            case 0: head = PlanUniform(random, -3, 48); break;
            case 1:
            case 2:
                if (!keyframes.empty()) {
                    ZZObjectBase* k = keyframes[PlanPick(random, keyframes.size())];
                    head = static_cast<float>(Number(Read(k, "frame")) + (PlanPick(random, 2) ? Number(Read(k, "length")) : 0));
                }
                break;
            case 3: head = PlanPick(random, 20) == 0 ? std::nanf("") : length; break;
            default:
                head += PlanPick(random, 2) ? 1.0f : PlanUniform(random, 0, 1.5f);
                if (head > 48) head -= 50;  // round again, as a looping head does
                break;
            }
            if (std::isnan(head) && PlanPick(random, 2)) head = 0;
            trusted += cache.track == track;
            const CIndexTrackKey* cachedKey = nullptr;
            const CIndexTrackKey* plainKey = nullptr;
            // The cache first: a stale one would differ from the search made afresh.
            const int32_t cachedAt = Sequence_GraphicTrackKey(&cache, track, head, length, &cachedKey);
            const int32_t plainAt = Sequence_GraphicTrackKeyPlain(track, head, length, &plainKey);
            ASSERT_EQ(cachedAt, plainAt) << "round " << round << " step " << step << " head " << head;
            ASSERT_EQ(cachedKey, plainKey) << "round " << round << " step " << step;
            ++compared;
            // An edit every few steps, so the cache lives a while in between.
            if (PlanPick(random, 4) != 0) continue;
            switch (PlanPick(random, 7)) {
            case 0:
                if (!keyframes.empty())
                    Write(keyframes[PlanPick(random, keyframes.size())], "frame", Real(PlanPick(random, 40)));
                break;
            case 1:
                if (!keyframes.empty())
                    Write(keyframes[PlanPick(random, keyframes.size())], "length", Real(PlanUniform(random, 0, 9)));
                break;
            case 2:
                if (!keyframes.empty())
                    Write(keyframes[PlanPick(random, keyframes.size())], "stretch", Real(PlanPick(random, 2)));
                break;
            case 3:
                if (!keyframes.empty())
                    Write(keyframes[PlanPick(random, keyframes.size())], "channels",
                          ArrayOf({PlanObject(PlanMade("sequence_keyframedata_new", KEY_GRAPHIC))}));
                break;
            case 4:
                if (!keys.empty()) Write(keys[PlanPick(random, keys.size())], "spriteIndex", Real(PlanPick(random, 5)));
                break;
            case 5: setKeyframes(); break;
            default: length = 75 - length; break;
            }
        }
    }
    // The cache must have answered often enough for the comparison to say something.
    EXPECT_GT(trusted, compared / 4) << trusted << " of " << compared;
    Sequence_FreeAll();
}

}  // namespace
}  // namespace sequence_test
