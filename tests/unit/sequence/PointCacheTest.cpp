// A parameter track read, edited through each script setter that can move
// its points, and read again: the second reading sees the edit, never the
// point list laid out for the first.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Platform/MemoryManager.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

ZZObjectBase* CachedMadeBy(const char* builtin, int32_t kind) {
    RValue made = CallBuiltinNamed(builtin, {Real(kind)});
    EXPECT_TRUE(RValue_IsObject(&made)) << builtin;
    return RValue_IsObject(&made) ? made.obj : nullptr;
}

RValue CachedObjectValue(ZZObjectBase* object) {
    RValue v;
    Sequence_StoreObject(&v, object);
    return v;
}

ZZObjectBase* CachedRealKey(double value) {
    ZZObjectBase* key = CachedMadeBy("sequence_keyframedata_new", 3);
    Write(key, "channel", Real(0));
    Write(key, "value", Real(value));
    return key;
}

ZZObjectBase* CachedKeyframeAt(double frame, ZZObjectBase* key) {
    ZZObjectBase* keyframe = CachedMadeBy("sequence_keyframe_new", 3);
    Write(keyframe, "frame", Real(frame));
    Write(keyframe, "length", Real(1));
    Write(keyframe, "channels", ArrayOf({CachedObjectValue(key)}));
    return keyframe;
}

struct CachedFixture {
    CSequenceParameterTrack* track;
    ZZObjectBase *first, *second, *secondKey;
};

// Keys (0, 0) and (10, 10), linear: 5 at head 5.
CachedFixture CachedLinearTrack() {
    CachedFixture f;
    f.track = static_cast<CSequenceParameterTrack*>(CachedMadeBy("sequence_track_new", 3));
    f.first = CachedKeyframeAt(0, CachedRealKey(0));
    f.secondKey = CachedRealKey(10);
    f.second = CachedKeyframeAt(10, f.secondKey);
    Write(f.track, "interpolation", Real(1));
    Write(f.track, "keyframes", ArrayOf({CachedObjectValue(f.first), CachedObjectValue(f.second)}));
    return f;
}

float CachedValueAt(CSequenceParameterTrack* track, float head) {
    float out = -99;
    EXPECT_TRUE(ParameterTrack_GetValue(track, 0, &out, head, 100));
    return out;
}

TEST(SequencePointCache, EveryEditBetweenTwoReadingsIsSeen) {
    RegisterBuiltinsOnce();
    struct Case {
        const char* edit;
        std::function<void(CachedFixture&)> apply;
        float head, want;
    };
    const Case cases[] = {
        // (0,0) (10,20): halfway is 10.
        {"key value", [](CachedFixture& f) { Write(f.secondKey, "value", Real(20)); }, 5, 10},
        // (0,0) (20,10): a quarter of the way.
        {"keyframe frame", [](CachedFixture& f) { Write(f.second, "frame", Real(20)); }, 5, 2.5f},
        // The first key holds 0 up to frame 5, then (5,0) to (10,10).
        {"keyframe length", [](CachedFixture& f) { Write(f.first, "length", Real(5)); }, 7.5f, 5},
        // A stretched first key holds 0 up to the next key's frame.
        {"keyframe stretch", [](CachedFixture& f) { Write(f.first, "stretch", Real(1)); }, 5, 0},
        {"keyframe channels",
         [](CachedFixture& f) { Write(f.second, "channels", ArrayOf({CachedObjectValue(CachedRealKey(30))})); }, 5, 15},
        {"store keyframes",
         [](CachedFixture& f) {
             Write(f.track, "keyframes", ArrayOf({CachedObjectValue(f.first), CachedObjectValue(CachedKeyframeAt(10, CachedRealKey(40)))}));
         },
         5, 20},
        {"track interpolation", [](CachedFixture& f) { Write(f.track, "interpolation", Real(0)); }, 5, 0},
    };
    for (const Case& c : cases) {
        CachedFixture f = CachedLinearTrack();
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, 5), 5) << c.edit;
        c.apply(f);
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, c.head), c.want) << c.edit;
        // A second reading after the edit holds the same value.
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, c.head), c.want) << c.edit;
    }
    Sequence_FreeAll();
}

// The second key (frame 10, length 1) laid out by the ramp: 0 at 10, 10 at
// 11, so 5 at head 10.5 (the first key holds 0 up to 10).
TEST(SequencePointCache, CurveEditsBetweenTwoReadingsAreSeen) {
    RegisterBuiltinsOnce();
    struct Case {
        const char* edit;
        std::function<void(CAnimCurve*)> apply;
        float want;
    };
    const Case cases[] = {
        {"curve point value", [](CAnimCurve* c) { Write(c->channels[0]->points[1], "value", Real(20)); }, 10},
        {"curve point position", [](CAnimCurve* c) { Write(c->channels[0]->points[1], "posx", Real(0.5)); }, 10},
        {"channel points",
         [](CAnimCurve* c) {
             auto* flat = new CCurvePoint();
             flat->value = 10;
             RValue point;
             Sequence_StoreObject(&point, flat);
             Write(c->channels[0], "points", ArrayOf({point}));
         },
         10},
        // The key names the curve by its slot: once it leaves the table the
        // key has no curve and only the first key's 0 is left.
        {"curve taken from the table", [](CAnimCurve* c) { AnimCurve_Destroy(c); }, 0},
    };
    for (const Case& c : cases) {
        CachedFixture f = CachedLinearTrack();
        CAnimCurve* curve = RampCurve();
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, 10.5f), 10) << "before the key takes the curve: " << c.edit;
        RValue value;
        Sequence_StoreObject(&value, curve);
        Write(f.secondKey, "curve", value);
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, 10.5f), 5) << "key curve: " << c.edit;
        RunnerConsoleCapture capture;
        c.apply(curve);
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, 10.5f), c.want) << c.edit;
        if (c.want == 0) {
            EXPECT_NE(capture.text.find("Could not find anim curve."), std::string::npos) << c.edit;
        }
        EXPECT_FLOAT_EQ(CachedValueAt(f.track, 10.5f), c.want) << c.edit;
    }
    Sequence_FreeAll();
}

}  // namespace
}  // namespace sequence_test
