// A sequence's top-level tracks walked down its walk plan and by the tree
// walk must leave the same nodes, bit for bit, for random sequences (flat
// graphic and group tracks beside graphic tracks with tracks below, nested
// sequences, disabled and top-level parameter tracks, keys of different
// lengths) edited between steps through the script setters and from C++,
// the length changing now and then and scripts setting node values (its
// matrix and transform among them, through the node's properties), with a
// second element of the sequence at a head of its own, destroyed and made
// again now and then; and the matrix of every node a step evaluates must be
// the one its values make.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceWalkPlan.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Platform/MemoryManager.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

using WalkRandom = std::mt19937;

int WalkPick(WalkRandom& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

float WalkUniform(WalkRandom& random, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
}

ZZObjectBase* WalkMade(const char* builtin, std::vector<RValue> args) {
    RValue made = CallBuiltinNamed(builtin, args);
    EXPECT_TRUE(RValue_IsObject(&made)) << builtin;
    return RValue_IsObject(&made) ? made.obj : nullptr;
}

RValue WalkObject(ZZObjectBase* object) {
    RValue v;
    Sequence_StoreObject(&v, object);
    return v;
}

void WalkSetList(ZZObjectBase* owner, const char* name, const std::vector<ZZObjectBase*>& objects) {
    std::vector<RValue> items;
    for (ZZObjectBase* object : objects) items.push_back(WalkObject(object));
    Write(owner, name, ArrayOf(items));
}

// The parameters a plan holds, then some it does not (a colour blend is
// made from a colour track below).
const char* const kWalkNames[] = {"position", "scale", "origin", "rotation", "image_index", "gain",
                                  "blend_multiply", "image_speed", "lineSpacing"};

struct WalkFixture {
    std::vector<ZZObjectBase*> keys, keyframes, parameters, graphics;
    std::vector<ZZObjectBase*> graphicKeyframes;  // the graphic tracks' keyframes (in `keyframes` too)
    std::vector<ZZObjectBase*> top;  // the sequence's tracks as last set
    CAnimCurve* curve = nullptr;
    int32_t sprites[3] = {-1, -1, -1};
};

ZZObjectBase* WalkKeyframe(WalkRandom& random, WalkFixture& f, int32_t kind, int32_t channels) {
    std::vector<RValue> keys;
    // A keyframe of one channel holds the first or the second, so a pair's
    // two lists may lie over different frames.
    const int32_t firstChannel = channels == 1 && kind == KEY_REAL ? WalkPick(random, 2) : 0;
    for (int32_t c = firstChannel; c < firstChannel + channels; ++c) {
        ZZObjectBase* key = WalkMade("sequence_keyframedata_new", {Real(kind)});
        Write(key, "channel", Real(c));
        if (kind == KEY_REAL) {
            Write(key, "value", Real(WalkUniform(random, -40, 40)));
            if (WalkPick(random, 4) == 0) Write(key, "curve", WalkObject(f.curve));
            f.keys.push_back(key);
        } else if (kind == KEY_GRAPHIC) {
            // The test's two sprites, or none there.
            Write(key, "spriteIndex", Real(f.sprites[WalkPick(random, 3)]));
        }
        keys.push_back(WalkObject(key));
    }
    ZZObjectBase* keyframe = WalkMade("sequence_keyframe_new", {Real(kind)});
    Write(keyframe, "frame", Real(WalkPick(random, 3) == 0 ? WalkUniform(random, 0, 40) : WalkPick(random, 40)));
    Write(keyframe, "length", Real(1 + WalkPick(random, 12)));
    Write(keyframe, "stretch", Real(WalkPick(random, 4) == 0));
    Write(keyframe, "channels", ArrayOf(keys));
    f.keyframes.push_back(keyframe);
    return keyframe;
}

// A parameter track of 0 to 5 keyframes (so lists of one, two or many
// points), linear or held, its channels at the same frames or not.
ZZObjectBase* WalkParameter(WalkRandom& random, WalkFixture& f) {
    const char* name = kWalkNames[WalkPick(random, 5) != 0 ? WalkPick(random, 6) : 6 + WalkPick(random, 3)];
    const bool colour = std::string(name) == "blend_multiply" && WalkPick(random, 2) == 0;
    const int32_t kind = colour ? KEY_COLOUR : KEY_REAL;
    ZZObjectBase* track = WalkMade("sequence_track_new", {Real(colour ? TRACK_COLOUR : TRACK_REAL)});
    Write(track, "name", Str(name));
    Write(track, "interpolation", Real(WalkPick(random, 4) != 0));
    std::vector<ZZObjectBase*> keyframes;
    for (int k = WalkPick(random, 6); k > 0; --k) keyframes.push_back(WalkKeyframe(random, f, kind, 1 + WalkPick(random, 2)));
    WalkSetList(track, "keyframes", keyframes);
    if (WalkPick(random, 12) == 0) Write(track, "enabled", Real(0));
    f.parameters.push_back(track);
    return track;
}

ZZObjectBase* WalkGraphic(WalkRandom& random, WalkFixture& f, int32_t type, bool below) {
    ZZObjectBase* track = WalkMade("sequence_track_new", {Real(type)});
    std::vector<ZZObjectBase*> children;
    for (int c = WalkPick(random, 4); c > 0; --c) children.push_back(WalkParameter(random, f));
    if (below) children.push_back(WalkGraphic(random, f, TRACK_GRAPHIC, false));
    WalkSetList(track, "tracks", children);
    if (type == TRACK_GRAPHIC) {
        std::vector<ZZObjectBase*> keyframes;
        for (int k = WalkPick(random, 3); k > 0; --k) keyframes.push_back(WalkKeyframe(random, f, KEY_GRAPHIC, 1));
        WalkSetList(track, "keyframes", keyframes);
        f.graphicKeyframes.insert(f.graphicKeyframes.end(), keyframes.begin(), keyframes.end());
    }
    f.graphics.push_back(track);
    return track;
}

// A sequence track showing the nested sequence over most of the parent's span.
ZZObjectBase* WalkNestedTrack(WalkRandom& random, WalkFixture& f, CSequence* nested) {
    ZZObjectBase* track = WalkMade("sequence_track_new", {Real(TRACK_SEQUENCE)});
    ZZObjectBase* key = WalkMade("sequence_keyframedata_new", {Real(KEY_SEQUENCE)});
    Write(key, "channel", Real(0));
    Write(key, "sequence", WalkObject(nested));
    ZZObjectBase* keyframe = WalkMade("sequence_keyframe_new", {Real(KEY_SEQUENCE)});
    Write(keyframe, "frame", Real(WalkPick(random, 5)));
    Write(keyframe, "length", Real(30 + WalkPick(random, 20)));
    Write(keyframe, "channels", ArrayOf({WalkObject(key)}));
    Write(track, "keyframes", ArrayOf({WalkObject(keyframe)}));
    std::vector<ZZObjectBase*> children;
    for (int c = WalkPick(random, 2); c > 0; --c) children.push_back(WalkParameter(random, f));
    WalkSetList(track, "tracks", children);
    return track;
}

// One of the shapes a sequence's top level holds: mostly tracks the plan
// steps flat, then the general code's.
ZZObjectBase* WalkTopTrack(WalkRandom& random, WalkFixture& f, CSequence* nested) {
    switch (WalkPick(random, 10)) {
    case 0: return WalkGraphic(random, f, TRACK_GRAPHIC, true);
    case 1: return WalkNestedTrack(random, f, nested);
    case 2: return WalkParameter(random, f);
    case 3: return WalkGraphic(random, f, TRACK_GROUP, WalkPick(random, 2) == 0);
    default: return WalkGraphic(random, f, TRACK_GRAPHIC, false);
    }
}

void WalkSetTop(WalkRandom& random, WalkFixture& f, CSequence* sequence, CSequence* nested) {
    f.top.clear();
    for (int t = 1 + WalkPick(random, 5); t > 0; --t) f.top.push_back(WalkTopTrack(random, f, nested));
    WalkSetList(sequence, "tracks", f.top);
}

// One random edit through a script setter or from C++, a read that lays
// parameter points out again, or nothing.
void WalkEdit(WalkRandom& random, WalkFixture& f, CSequence* sequence, CSequence* nested) {
    auto any = [&](const std::vector<ZZObjectBase*>& from) { return from[WalkPick(random, from.size())]; };
    switch (WalkPick(random, 16)) {
    case 0:
        if (!f.keys.empty()) Write(any(f.keys), "value", Real(WalkUniform(random, -40, 40)));
        break;
    case 1:
        if (!f.keyframes.empty()) Write(any(f.keyframes), "frame", Real(WalkPick(random, 40)));
        break;
    case 2:
        if (!f.keyframes.empty()) Write(any(f.keyframes), "length", Real(1 + WalkPick(random, 12)));
        break;
    case 3:
        if (!f.parameters.empty()) Write(any(f.parameters), "interpolation", Real(WalkPick(random, 2)));
        break;
    case 4:
        if (!f.parameters.empty()) Write(any(f.parameters), "name", Str(kWalkNames[WalkPick(random, 9)]));
        break;
    case 5:
        if (!f.top.empty()) Write(any(f.top), "enabled", Real(WalkPick(random, 2)));
        break;
    case 6: {  // the top level again, tracks left out and in another order
        std::vector<ZZObjectBase*> top;
        for (ZZObjectBase* t : f.top)
            if (WalkPick(random, 4) != 0) top.insert(top.begin() + WalkPick(random, top.size() + 1), t);
        f.top = top;
        WalkSetList(sequence, "tracks", f.top);
        break;
    }
    case 7:
        if (!f.graphics.empty()) {  // a graphic's parameters replaced
            std::vector<ZZObjectBase*> children;
            for (int c = WalkPick(random, 3); c > 0; --c) children.push_back(WalkParameter(random, f));
            WalkSetList(any(f.graphics), "tracks", children);
        }
        break;
    case 8: Write(f.curve->channels[0]->points[1], "value", Real(WalkUniform(random, -20, 20))); break;
    case 9: {  // reads at another length lay the parameters' points out again
        float out = 0;
        for (ZZObjectBase* track : f.parameters)
            ParameterTrack_GetValue(static_cast<CSequenceParameterTrack*>(track), 0, &out, 3, 77);
        break;
    }
    case 10:  // a length set from C++, as the script setter does: no stamp
        sequence->length = sequence->length == 45 ? 30 : 45;
        break;
    case 11:  // a track put in front from C++, as the loader does: no stamp
        f.top.insert(f.top.begin(), WalkTopTrack(random, f, nested));
        TrackList_PushFront({&sequence->firstTrack, &sequence->lastTrack}, sequence,
                            static_cast<CSequenceBaseTrack*>(f.top.front()), nullptr);
        break;
    case 12:
        if (!f.parameters.empty()) Write(any(f.parameters), "keyframes", ArrayOf({WalkObject(WalkKeyframe(random, f, KEY_REAL, 2))}));
        break;
    case 13:  // a graphic keyframe moved from C++: the time edit raised, no stamp
        if (!f.graphicKeyframes.empty()) {
            static_cast<Keyframe*>(any(f.graphicKeyframes))->frame = static_cast<float>(WalkPick(random, 40));
            ++KeyframeTimeEdits;
        }
        break;
    case 14:  // a graphic track's keyframes replaced through the setter: a stamp, no time edit
        if (!f.graphics.empty()) {
            ZZObjectBase* graphic = any(f.graphics);
            if (static_cast<CSequenceBaseTrack*>(graphic)->type != TRACK_GRAPHIC) break;
            std::vector<ZZObjectBase*> keyframes;
            for (int k = WalkPick(random, 3); k > 0; --k) keyframes.push_back(WalkKeyframe(random, f, KEY_GRAPHIC, 1));
            WalkSetList(graphic, "keyframes", keyframes);
            f.graphicKeyframes.insert(f.graphicKeyframes.end(), keyframes.begin(), keyframes.end());
        }
        break;
    default: break;
    }
}

// The nodes below a slot as numbers: shape, tracks, the values the walk
// writes (floats by their bits) and the matrix.
void WalkNodes(const TrackEvalNode* node, std::vector<uint64_t>* out) {
    for (; node != nullptr; node = node->next) {
        const TrackEvalValues& v = node->values;
        out->push_back(reinterpret_cast<uintptr_t>(node->track));
        out->push_back(node->parent != nullptr);
        out->insert(out->end(), {v.setFlags, v.overrideFlags, v.holdMask, static_cast<uint64_t>(v.spriteIndex),
                                 static_cast<uint64_t>(v.nestedSequenceId)});
        for (float x : {v.lastHead, v.posx, v.posy, v.rotation, v.scalex, v.scaley, v.xorigin, v.yorigin,
                        v.imageIndex, v.imageSpeed, v.speedFrames, v.gain, v.pitch, v.nestedHead})
            out->push_back(std::bit_cast<uint32_t>(x));
        for (int i = 0; i < 4; ++i) {
            out->push_back(std::bit_cast<uint32_t>(v.colourMultiply[i]));
            out->push_back(std::bit_cast<uint32_t>(v.colourAdd[i]));
        }
        for (float m : v.matrix.m) out->push_back(std::bit_cast<uint32_t>(m));
        out->push_back(0xC0FFEE);  // the children's list begins
        WalkNodes(node->firstChild, out);
        out->push_back(0xDECAF);
    }
}

std::vector<uint64_t> WalkNodesOf(const CSequenceInstance* instance) {
    std::vector<uint64_t> out;
    WalkNodes(instance->firstNode, &out);
    return out;
}

// How many top-level tracks the sequence's current plan steps flat.
int WalkFlatCount(const CSequence* sequence) {
    int flat = 0;
    if (sequence->walkPlan != nullptr && sequence->walkPlan->stamps.made)
        for (const SequenceWalkEntry& e : sequence->walkPlan->entries) flat += e.flat;
    return flat;
}

TEST(SequenceWalkPlan, PlanAndTreeWalkLeaveTheSameNodesAcrossEdits) {
    RegisterBuiltinsOnce();
    WalkRandom random(190);
    // Two sprites whose origins join their graphic tracks' nodes.
    int32_t sprites[2];
    for (int i = 0; i < 2; ++i) {
        sprites[i] = Sprite_New();
        Sprite_Get(sprites[i])->xOrigin = 3 + i;
        Sprite_Get(sprites[i])->yOrigin = -7 * i;
    }
    int flatTracks = 0, steps = 0;
    for (int round = 0; round < 300; ++round) {
        WalkFixture f;
        f.sprites[0] = sprites[0];
        f.sprites[1] = sprites[1];
        f.sprites[2] = sprites[1] + 1;  // no sprite
        f.curve = RampCurve();
        auto* sequence = static_cast<CSequence*>(WalkMade("sequence_create", {}));
        auto* nested = static_cast<CSequence*>(WalkMade("sequence_create", {}));
        Write(sequence, "length", Real(45));
        Write(nested, "length", Real(20));
        WalkSetList(nested, "tracks", {WalkGraphic(random, f, TRACK_GRAPHIC, false)});
        WalkSetTop(random, f, sequence, nested);
        // Two instances of the sequence: one walked down the plan, the
        // other by the tree walk, at the same heads.
        CSequenceInstance* planned = SequenceManager_CreateInstance();
        CSequenceInstance* general = SequenceManager_CreateInstance();
        planned->sequenceIndex = general->sequenceIndex = sequence->index;
        float head = WalkUniform(random, -2, 46), previous = head;
        // A second element of the sequence, walked down the plan beside a
        // tree-walked twin of its own, at its own head and drawn from its own
        // numbers (the first pair's draws stay as they were).
        WalkRandom otherRandom(1000 + round);
        CSequenceInstance* otherPlanned = nullptr;
        CSequenceInstance* otherGeneral = nullptr;
        float otherHead = WalkUniform(otherRandom, -2, 46), otherPrevious = otherHead;
        for (int step = 0; step < 30; ++step) {
            switch (WalkPick(random, 6)) {
            case 0: break;  // the head stands: nothing is evaluated again
            case 1: head = WalkUniform(random, -3, 48); break;
            default: head += 1; break;
            }
            SequenceWalk walk;
            walk.previousHead = previous;
            walk.instance = planned;
            SequenceWalk generalWalk = walk;
            generalWalk.instance = general;
            // Which of the planned instance's top-level nodes this step evaluates again.
            std::vector<bool> evaluates;
            for (const TrackEvalNode* n = planned->firstNode; n != nullptr; n = n->next)
                evaluates.push_back(!(n->values.lastHead == head));
            // The plan first: a stale plan would differ from the tree walk,
            // which asks every track afresh.
            Sequence_EvaluateSequenceTracks(sequence, &planned->firstNode, planned, head, &walk);
            flatTracks += WalkFlatCount(sequence);
            Sequence_EvaluateTrackTree(sequence, &general->firstNode, general, nullptr, sequence->firstTrack, head,
                                       false, &generalWalk);
            ASSERT_EQ(WalkNodesOf(planned), WalkNodesOf(general)) << "round " << round << " step " << step;
            // An evaluated top-level node's matrix is the one its values make,
            // made whole: nothing a script wrote into it before is kept. (Nodes
            // past the visible tracks are left as they were: not at the head.)
            size_t at = 0;
            for (const TrackEvalNode* n = planned->firstNode; n != nullptr; n = n->next, ++at) {
                const TrackEvalValues& v = n->values;
                if ((at < evaluates.size() && !evaluates[at]) || !(v.lastHead == head)) continue;
                Matrix44 whole;
                Matrix_SetTransform2D(&whole, v.posx, v.posy, v.scalex, v.scaley, v.rotation, v.xorigin, v.yorigin);
                for (int e = 0; e < 16; ++e)
                    ASSERT_EQ(std::bit_cast<uint32_t>(v.matrix.m[e]), std::bit_cast<uint32_t>(whole.m[e]))
                        << "round " << round << " step " << step << " node " << at << " element " << e;
            }
            ++steps;
            previous = head;
            WalkEdit(random, f, sequence, nested);
            // The second element steps after the edit, so it meets each new
            // plan (and key generation) before the first: the plan and the
            // caches its walk marks are shared by every element of the
            // sequence. Its head stands, jumps, runs back or on at half speed,
            // and now and then the element is destroyed and made again.
            if (otherPlanned == nullptr || WalkPick(otherRandom, 10) == 0) {
                if (otherPlanned != nullptr) {
                    SequenceManager_DestroyInstance(otherPlanned);
                    SequenceManager_DestroyInstance(otherGeneral);
                }
                otherPlanned = SequenceManager_CreateInstance();
                otherGeneral = SequenceManager_CreateInstance();
                otherPlanned->sequenceIndex = otherGeneral->sequenceIndex = sequence->index;
            }
            switch (WalkPick(otherRandom, 5)) {
            case 0: break;
            case 1: otherHead = WalkUniform(otherRandom, -3, 48); break;
            case 2: otherHead -= 1; break;
            default: otherHead += 0.5f; break;
            }
            SequenceWalk otherWalk;
            otherWalk.previousHead = otherPrevious;
            otherWalk.instance = otherPlanned;
            SequenceWalk otherGeneralWalk = otherWalk;
            otherGeneralWalk.instance = otherGeneral;
            Sequence_EvaluateSequenceTracks(sequence, &otherPlanned->firstNode, otherPlanned, otherHead, &otherWalk);
            Sequence_EvaluateTrackTree(sequence, &otherGeneral->firstNode, otherGeneral, nullptr, sequence->firstTrack,
                                       otherHead, false, &otherGeneralWalk);
            ASSERT_EQ(WalkNodesOf(otherPlanned), WalkNodesOf(otherGeneral))
                << "round " << round << " step " << step << ", the second element";
            otherPrevious = otherHead;
            if (WalkPick(random, 5) == 0 && planned->firstNode != nullptr) {
                // A script sets node values, kept where no parameter writes them.
                const float x = WalkUniform(random, -9, 9);
                const bool again = WalkPick(random, 3) == 0;  // and asks for it to be evaluated again
                for (CSequenceInstance* instance : {planned, general}) {
                    TrackEvalValues& v = instance->firstNode->values;
                    v.posx = v.scalex = x;
                    v.rotation = v.gain = -x;
                    // and colours, which a blend child without a colour track fixes again
                    v.colourMultiply[0] = v.colourAdd[3] = x;
                    if (again) v.lastHead = -1;
                }
            }
            if (WalkPick(random, 4) == 0 && planned->firstNode != nullptr) {
                // A script writes the first node's matrix, one element of it,
                // or one of its transform values through the node's properties.
                static const char* const kTransforms[] = {"posx", "scalex", "scaley", "rotation", "xorigin", "yorigin"};
                const int which = WalkPick(random, 3);
                const float x = WalkUniform(random, -9, 9);
                const int element = WalkPick(random, 16);
                const char* transform = kTransforms[WalkPick(random, 6)];
                for (CSequenceInstance* instance : {planned, general}) {
                    ZZObjectBase* node = instance->firstNode;
                    if (which == 0) {
                        std::vector<RValue> items;
                        for (int e = 0; e < 16; ++e) items.push_back(Real(x + static_cast<float>(e)));
                        Write(node, "matrix", ArrayOf(items));
                    } else if (which == 1) {
                        Write(node, "matrix", Real(x), element);
                    } else {
                        Write(node, transform, Real(x));
                    }
                }
            }
        }
        SequenceManager_DestroyInstance(planned);
        SequenceManager_DestroyInstance(general);
        SequenceManager_DestroyInstance(otherPlanned);
        SequenceManager_DestroyInstance(otherGeneral);
    }
    // Enough tracks must have been stepped flat for the comparison to say something.
    EXPECT_GT(flatTracks, steps / 2) << flatTracks << " flat tracks over " << steps << " steps";
    Sequence_FreeAll();
    Sprite_GiveUpNew(sprites[1]);
    Sprite_GiveUpNew(sprites[0]);
}

// An instance track walked before the graphic track at the sequence's top
// level, with the player hook given (the hooks as they were are back when
// this goes), and two instances of the sequence: one walked down the plan,
// the other by the tree walk (both gone with this).
struct WalkPlayerFirst {
    ZZObjectBase* player = WalkMade("sequence_track_new", {Real(TRACK_INSTANCE)});
    const SequencePlayerHooks saved = g_SequencePlayerHooks;
    CSequenceInstance* planned = nullptr;
    CSequenceInstance* general = nullptr;

    WalkPlayerFirst(CSequence* sequence, ZZObjectBase* graphic,
                    void (*hook)(const SequenceWalk&, CSequence*, TrackEvalValues*, CSequenceBaseTrack*, float)) {
        WalkSetList(sequence, "tracks", {graphic, player});  // the list holds them newest first
        g_SequencePlayerHooks.updateInstanceTrack = hook;
        planned = SequenceManager_CreateInstance();
        general = SequenceManager_CreateInstance();
        planned->sequenceIndex = general->sequenceIndex = sequence->index;
    }
    ~WalkPlayerFirst() {
        g_SequencePlayerHooks = saved;
        SequenceManager_DestroyInstance(planned);
        SequenceManager_DestroyInstance(general);
    }
};

// The key a player's script edits in the middle of a walk, and the value it gives.
ZZObjectBase* g_walkEditedKey = nullptr;
float g_walkEditedValue = 0;

void WalkEditingPlayer(const SequenceWalk&, CSequence*, TrackEvalValues*, CSequenceBaseTrack*, float) {
    Write(g_walkEditedKey, "value", Real(g_walkEditedValue));
}

// An instance track whose player's script sets the key of the graphic track
// walked after it: the graphic track shows the value set, flat or not.
TEST(SequenceWalkPlan, AnEditByAPlayerMidWalkReachesTheTracksAfterIt) {
    RegisterBuiltinsOnce();
    WalkRandom random(191);
    WalkFixture f;
    auto* sequence = static_cast<CSequence*>(WalkMade("sequence_create", {}));
    Write(sequence, "length", Real(30));
    ZZObjectBase* position = WalkMade("sequence_track_new", {Real(TRACK_REAL)});
    Write(position, "name", Str("position"));
    Write(position, "interpolation", Real(1));
    ZZObjectBase* first = WalkKeyframe(random, f, KEY_REAL, 2);
    ZZObjectBase* second = WalkKeyframe(random, f, KEY_REAL, 2);
    Write(first, "frame", Real(0));
    Write(first, "length", Real(1));
    Write(second, "frame", Real(10));
    Write(second, "length", Real(1));
    Write(position, "keyframes", ArrayOf({WalkObject(first), WalkObject(second)}));
    g_walkEditedKey = Objects(Read(first, "channels"))[0];
    ZZObjectBase* graphic = WalkMade("sequence_track_new", {Real(TRACK_GRAPHIC)});
    WalkSetList(graphic, "tracks", {position});
    {
        const WalkPlayerFirst set(sequence, graphic, WalkEditingPlayer);
        CSequenceInstance* const planned = set.planned;
        CSequenceInstance* const general = set.general;
        ASSERT_EQ(sequence->firstTrack, static_cast<CSequenceBaseTrack*>(set.player)) << "the player is walked first";
        for (int step = 0; step < 4; ++step) {
            g_walkEditedValue = 3.0f * static_cast<float>(step + 1);
            // At head 0 the position is the first key's value, x and y.
            SequenceWalk walk;
            walk.instance = planned;
            Sequence_EvaluateSequenceTracks(sequence, &planned->firstNode, planned, static_cast<float>(step % 2), &walk);
            walk.instance = general;
            Sequence_EvaluateTrackTree(sequence, &general->firstNode, general, nullptr, sequence->firstTrack,
                                       static_cast<float>(step % 2), false, &walk);
            if (step % 2 != 0) continue;
            for (CSequenceInstance* instance : {planned, general}) {
                ASSERT_NE(instance->firstNode, nullptr);
                ASSERT_NE(instance->firstNode->next, nullptr);
                EXPECT_EQ(instance->firstNode->next->values.posx, g_walkEditedValue)
                    << "step " << step << (instance == planned ? " down the plan" : " by the tree walk");
            }
    }
    }
    Sequence_FreeAll();
}

// The graphic keyframe a player moves from C++ in the middle of a walk (the
// time edit raised, no stamp), and the frame it moves it to.
Keyframe* g_walkMovedKeyframe = nullptr;
float g_walkMovedFrame = 0;

void WalkMovingPlayer(const SequenceWalk&, CSequence*, TrackEvalValues*, CSequenceBaseTrack*, float) {
    if (g_walkMovedKeyframe->frame == g_walkMovedFrame) return;
    g_walkMovedKeyframe->frame = g_walkMovedFrame;
    ++KeyframeTimeEdits;
}

ZZObjectBase* WalkSpriteKeyframe(int32_t sprite, float frame, float length) {
    ZZObjectBase* key = WalkMade("sequence_keyframedata_new", {Real(KEY_GRAPHIC)});
    Write(key, "channel", Real(0));
    Write(key, "spriteIndex", Real(sprite));
    ZZObjectBase* keyframe = WalkMade("sequence_keyframe_new", {Real(KEY_GRAPHIC)});
    Write(keyframe, "frame", Real(frame));
    Write(keyframe, "length", Real(length));
    Write(keyframe, "channels", ArrayOf({WalkObject(key)}));
    return keyframe;
}

// A player walked before a graphic track moves the track's second keyframe
// from C++ now and then, the steps between editing nothing, at the same
// head 4: at frame 3 (for 5 frames) it holds the head and shows its sprite,
// at frame 12 no keyframe holds the head (the first ends at 2) and none
// shows, flat or not.
TEST(SequenceWalkPlan, AKeyframeMovedByAPlayerMidWalkReachesTheGraphicTrackAfterIt) {
    RegisterBuiltinsOnce();
    int32_t sprites[2];
    for (int32_t& sprite : sprites) sprite = Sprite_New();
    auto* sequence = static_cast<CSequence*>(WalkMade("sequence_create", {}));
    Write(sequence, "length", Real(30));
    ZZObjectBase* graphic = WalkMade("sequence_track_new", {Real(TRACK_GRAPHIC)});
    ZZObjectBase* moved = WalkSpriteKeyframe(sprites[1], 3, 5);
    WalkSetList(graphic, "keyframes", {WalkSpriteKeyframe(sprites[0], 0, 2), moved});
    g_walkMovedKeyframe = static_cast<Keyframe*>(moved);
    {
        const WalkPlayerFirst set(sequence, graphic, WalkMovingPlayer);
        CSequenceInstance* const planned = set.planned;
        CSequenceInstance* const general = set.general;
        ASSERT_EQ(sequence->firstTrack, static_cast<CSequenceBaseTrack*>(set.player)) << "the player is walked first";
        const float kFrames[] = {3, 3, 3, 12, 12, 3, 3, 12};
        for (int step = 0; step < 8; ++step) {
            const bool holds = kFrames[step] == 3;
            g_walkMovedFrame = kFrames[step];
            SequenceWalk walk;
            walk.instance = planned;
            Sequence_EvaluateSequenceTracks(sequence, &planned->firstNode, planned, 4, &walk);
            walk.instance = general;
            Sequence_EvaluateTrackTree(sequence, &general->firstNode, general, nullptr, sequence->firstTrack, 4, false,
                                       &walk);
            for (CSequenceInstance* instance : {planned, general}) {
                ASSERT_NE(instance->firstNode, nullptr);
                ASSERT_NE(instance->firstNode->next, nullptr);
                EXPECT_EQ(instance->firstNode->next->values.spriteIndex, holds ? sprites[1] : -1)
                    << "step " << step << (instance == planned ? " down the plan" : " by the tree walk");
            }
    }
    EXPECT_GT(WalkFlatCount(sequence), 0) << "the graphic track is stepped flat";
    }
    Sequence_FreeAll();
    Sprite_GiveUpNew(sprites[1]);
    Sprite_GiveUpNew(sprites[0]);
}

// A graphic track moved by a "position" whose x holds 5 from frame 0 and
// then follows a ramp curve from 0 to 10 stretched from frame 10 to the
// sequence's end (its length 45 plus one): at head 28 the ramp is half way,
// x = 5. Reading the track at length 77 between two steps lays the list out
// again over 10..78, with no stamp; the next step at 45 must not read that
// list (it would give 10 x 18 / 68), down the plan or by the tree walk.
TEST(SequenceWalkPlan, APointListLaidOutAtAnotherLengthIsNotReadByAPlanMadeBefore) {
    RegisterBuiltinsOnce();
    auto* sequence = static_cast<CSequence*>(WalkMade("sequence_create", {}));
    Write(sequence, "length", Real(45));
    auto keyframe = [](float frame, bool stretch, ZZObjectBase* data) {
        ZZObjectBase* made = WalkMade("sequence_keyframe_new", {Real(KEY_REAL)});
        Write(made, "frame", Real(frame));
        Write(made, "length", Real(1));
        Write(made, "stretch", Real(stretch));
        Write(made, "channels", ArrayOf({WalkObject(data)}));
        return made;
    };
    ZZObjectBase* held = WalkMade("sequence_keyframedata_new", {Real(KEY_REAL)});
    Write(held, "channel", Real(0));
    Write(held, "value", Real(5));
    ZZObjectBase* ramp = WalkMade("sequence_keyframedata_new", {Real(KEY_REAL)});
    Write(ramp, "channel", Real(0));
    Write(ramp, "curve", WalkObject(RampCurve()));
    ZZObjectBase* position = WalkMade("sequence_track_new", {Real(TRACK_REAL)});
    Write(position, "name", Str("position"));
    Write(position, "interpolation", Real(1));
    Write(position, "keyframes", ArrayOf({WalkObject(keyframe(0, false, held)), WalkObject(keyframe(10, true, ramp))}));
    ZZObjectBase* graphic = WalkMade("sequence_track_new", {Real(TRACK_GRAPHIC)});
    WalkSetList(graphic, "tracks", {position});
    WalkSetList(sequence, "tracks", {graphic});
    CSequenceInstance* planned = SequenceManager_CreateInstance();
    CSequenceInstance* general = SequenceManager_CreateInstance();
    planned->sequenceIndex = general->sequenceIndex = sequence->index;
    const struct {
        float head;
        bool readAtAnotherLength;  // before the step
        float x;
        // The plan made at the step before (its making laid the list out,
        // so it is trusted from the step after) steps the track flat.
        bool flat;
    } kSteps[] = {{26, false, 10 * 16.0f / 36, false},
                  {27, false, 10 * 17.0f / 36, true},
                  {28, true, 5, false},
                  {29, true, 10 * 19.0f / 36, false}};
    for (const auto& step : kSteps) {
        if (step.readAtAnotherLength) {
            float out = 0;
            ParameterTrack_GetValue(static_cast<CSequenceParameterTrack*>(position), 0, &out, 3, 77);
        }
        SequenceWalk walk;
        walk.instance = planned;
        Sequence_EvaluateSequenceTracks(sequence, &planned->firstNode, planned, step.head, &walk);
        walk.instance = general;
        Sequence_EvaluateTrackTree(sequence, &general->firstNode, general, nullptr, sequence->firstTrack, step.head,
                                   false, &walk);
        for (CSequenceInstance* instance : {planned, general}) {
            ASSERT_NE(instance->firstNode, nullptr);
            EXPECT_FLOAT_EQ(instance->firstNode->values.posx, step.x)
                << "head " << step.head << (instance == planned ? " down the plan" : " by the tree walk");
        }
        if (step.flat) {
            EXPECT_GT(WalkFlatCount(sequence), 0) << "the graphic track is stepped flat at head " << step.head;
        }
    }
    SequenceManager_DestroyInstance(planned);
    SequenceManager_DestroyInstance(general);
    Sequence_FreeAll();
}

}  // namespace
}  // namespace sequence_test
