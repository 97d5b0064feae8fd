// Sequence playback benchmark (not a test). Rows, each the least CPU time
// of interleaved rounds per stepped frame and its ratio to the row it is set
// beside:
// - 1,000 looping instances of three graphic tracks, each moved by a linear
//   "position" track, stepped (head advance, wrap, evaluation, matrices),
//   beside a plain loop that advances and wraps the same heads and finds
//   the same positions by bisection and lerp and keeps them for drawing, as
//   a user's loop does (target 2), and again beside the same loop building
//   a translation matrix of each and dropping it (the compiler then keeps
//   only the positions' sum);
// - 200 instances of 30 keyed real tracks, beside the same plain loop over
//   their keys (target 2), and again with one keyframe edit per frame,
//   which makes every store copy its keyframe times again (target 3);
// and the memory cells the steps kept after their first frame (target 0);
// with an X display, also
// - 1,000 sequence elements of the same three graphic tracks, stepped and
//   drawn as a room draws them, beside the same plain loop followed by
//   3,000 draws of the sprite as draw_sprite_ext makes them (target 1.5);
//   both of GL's draw calls are only counted, so rasterisation is not timed
//   (the batch draws its quads through the indexed one: made, the software
//   rasteriser's scenes were flushed in whichever side's frames they filled
//   up, so each side paid a varying share of the other's pixels), and no
//   sprite is culled; then the same frames again with every draw made and
//   finished within each side's own frames (no target);
// - 100 elements of a clip mask whose mask and subject are each a graphic
//   track moved by a "position" track, stepped and drawn, beside the plain
//   loop followed by the same stencil passes made by hand around the same
//   sprite draws (target 2), the draws counted as above.
//
// usage: bench_sequences   (the drawn row needs an X display: scripts/xvfb.sh gives one)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchTiming.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kRounds = 7;
constexpr int kFrames = 20;
constexpr float kLength = 60;

int64_t CellsInUse() {
    MemoryPoolFigures figures[kMemoryPoolCount];
    MemoryManager_GetPoolFigures(figures);
    int64_t cells = 0;
    for (const MemoryPoolFigures& pool : figures) cells += pool.cellsInUse;
    return cells;
}

volatile float g_sink = 0;

void Row(const std::string& shape, double ns, double base, const char* target) {
    std::printf("%-60s %12.1f %8.2f %8s\n", shape.c_str(), ns, ns / base, target);
}

// A real track of the parameter with keys (frame, x, y), linear.
CSequenceParameterTrack* RealTrack(int32_t parameter, const std::vector<std::vector<float>>& keys) {
    auto* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_New(TRACK_REAL));
    track->interpolation = 1;
    track->subType = parameter;
    for (const std::vector<float>& k : keys) {
        auto* map = new KeyChannelMap(2);
        for (int32_t c = 0; c < 2; ++c) {
            auto* key = new CCurveTrackKey(KEY_REAL);
            key->channel = c;
            key->value = k[static_cast<size_t>(c) + 1];
            map->Insert(c, key);
        }
        track->keyframes->AddKeyframe(false, false, map, k[0], 1);
    }
    return track;
}

CSequence* LoopingSequence() {
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackMode = 1;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    sequence->length = kLength;
    return sequence;
}

std::vector<CSequenceInstance*> Instances(CSequence* sequence, int count) {
    std::vector<CSequenceInstance*> made;
    for (int i = 0; i < count; ++i) {
        CSequenceInstance* instance = SequenceManager_CreateInstance();
        instance->sequenceIndex = sequence->index;
        instance->headPosition = static_cast<float>(i % 60);
        made.push_back(instance);
    }
    return made;
}

// What a plain loop keeps per track: its keys' frames and values.
struct PlainTrack {
    std::vector<float> frames, xs, ys;
};

float PlainLerp(const PlainTrack& t, const std::vector<float>& values, float head) {
    const float* at = std::upper_bound(t.frames.data(), t.frames.data() + t.frames.size(), head);
    const size_t i = static_cast<size_t>(at - t.frames.data());
    if (i == 0) return values.front();
    if (i >= t.frames.size()) return values.back();
    const float f = (head - t.frames[i - 1]) / (t.frames[i] - t.frames[i - 1]);
    return values[i - 1] + (values[i] - values[i - 1]) * f;
}

// Steps every head one frame (loop mode) and evaluates each of the tracks.
template <typename Track>
double PlainStep(std::vector<float>& heads, const std::vector<Track>& tracks, size_t tracksPerInstance) {
    float sum = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < heads.size(); ++i) {
            float h = heads[i] + 1;
            if (h >= kLength) h = std::fmod(h, kLength);
            heads[i] = h;
            for (size_t t = 0; t < tracksPerInstance; ++t) {
                const Track& track = tracks[t];
                float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                matrix[12] = PlainLerp(track, track.xs, h);
                matrix[13] = PlainLerp(track, track.ys, h);
                sum += matrix[12] + matrix[13];
            }
        }
    }
    g_sink = sum;
    return 0;
}

// The same steps as a user's loop writes them when the positions are drawn
// afterwards: each track's x and y kept per instance, no matrix.
void PlainStepKeeping(std::vector<float>& heads, const std::vector<PlainTrack>& tracks, size_t tracksPerInstance,
                      std::vector<float>& kept) {
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < heads.size(); ++i) {
            float h = heads[i] + 1;
            if (h >= kLength) h = std::fmod(h, kLength);
            heads[i] = h;
            float* at = kept.data() + i * tracksPerInstance * 2;
            for (size_t t = 0; t < tracksPerInstance; ++t) {
                const PlainTrack& track = tracks[t];
                at[2 * t] = PlainLerp(track, track.xs, h);
                at[2 * t + 1] = PlainLerp(track, track.ys, h);
            }
        }
    }
}

void StepAll(const std::vector<CSequenceInstance*>& instances) {
    for (int f = 0; f < kFrames; ++f)
        for (CSequenceInstance* instance : instances) SequenceInstance_Update(instance, false, false, 60);
}

// A graphic track showing the sprite over the whole sequence, moved by a
// linear "position" track from (0, 0) to (far, far / 2).
CSequenceBaseTrack* MovedGraphic(int32_t sprite, float far) {
    CSequenceBaseTrack* graphic = SequenceTrack_New(TRACK_GRAPHIC);
    auto* key = new KeyChannelMap(1);
    auto* data = static_cast<CIndexTrackKey*>(TrackKey_New(KEY_GRAPHIC));
    data->channel = 0;
    data->index = sprite;
    key->Insert(0, data);
    graphic->GetKeyframeStore()->AddKeyframe(false, false, key, 0, kLength);
    TrackList_PushFront(TrackList_Of(graphic), graphic, RealTrack(14, {{0, 0, 0}, {kLength, far, far / 2}}), graphic);
    return graphic;
}

// A looping sequence of three graphic tracks showing the sprite, each moved
// by a linear "position" track, and the plain loop's copy of the positions.
CSequence* GraphicSequence(int32_t sprite, std::vector<PlainTrack>* plain) {
    CSequence* sequence = LoopingSequence();
    TrackList list{&sequence->firstTrack, &sequence->lastTrack};
    for (int g = 0; g < 3; ++g) {
        const float far = 100.0f * static_cast<float>(g + 1);
        TrackList_PushFront(list, sequence, MovedGraphic(sprite, far), nullptr);
        plain->push_back({{0, kLength}, {0, far}, {0, far / 2}});
    }
    return sequence;
}

void GraphicShape() {
    std::vector<PlainTrack> plain;
    CSequence* sequence = GraphicSequence(-1, &plain);
    const std::vector<CSequenceInstance*> instances = Instances(sequence, 1000);
    std::vector<float> heads(instances.size()), keptHeads(instances.size());
    for (size_t i = 0; i < heads.size(); ++i) heads[i] = keptHeads[i] = static_cast<float>(i % 60);
    std::vector<float> positions(instances.size() * 3 * 2);
    StepAll(instances);  // the nodes exist from here on
    const int64_t before = CellsInUse();
    const std::vector<double> least = Bench_LeastOfInterleaved(
        kRounds, {[&] { return PlainStep(heads, plain, 3) == 0; }, [&] { return StepAll(instances), true; },
                  [&] { return PlainStepKeeping(keptHeads, plain, 3, positions), true; }});
    const int64_t kept = CellsInUse() - before;
    g_sink = positions[positions.size() - 1];
    const double per = 1.0 / kFrames;
    // The first loop drops its positions, so the compiler keeps only their
    // sum of its matrix; a user's loop keeps them for drawing, as the second.
    Row("plain loop, 1,000 x 3 positions by bisection and lerp", least[0] * per, least[0] * per, "");
    Row("plain loop, as above keeping the positions for drawing", least[2] * per, least[2] * per, "");
    Row("step, 1,000 instances of 3 graphic tracks", least[1] * per, least[2] * per, "2");
    Row("step, as above beside the loop that drops its positions", least[1] * per, least[0] * per, "");
    std::printf("%-60s %12lld\n", "cells kept by the graphic steps", static_cast<long long>(kept));
    for (CSequenceInstance* instance : instances) SequenceManager_DestroyInstance(instance);
}

// An 8 x 8 white sprite of one frame in the sprite table.
int32_t DrawnSprite(TPE* frame) {
    std::vector<uint32_t> pixels(8 * 8, 0xFFFFFFFFu);
    const int page = GR_Texture_CreateFromData(8, 8, pixels.data(), 8 * 8 * 4, 6, 0);
    *frame = TPE{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    const int32_t index = Sprite_New();
    CSprite* sprite = Sprite_Get(index);
    sprite->width = sprite->height = 8;
    sprite->frameCount = 1;
    sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, false));
    sprite->pageEntries[0] = frame;
    return index;
}

// A looping sequence of one clip mask: its mask and its subject each a
// moved graphic track; the plain loop's copy of their positions (mask first).
CSequence* MaskedSequence(int32_t sprite, std::vector<PlainTrack>* plain) {
    CSequence* sequence = LoopingSequence();
    CSequenceBaseTrack* clip = SequenceTrack_New(TRACK_CLIPMASK);
    CSequenceBaseTrack* mask = SequenceTrack_New(TRACK_CLIPMASK_MASK);
    CSequenceBaseTrack* subject = SequenceTrack_New(TRACK_CLIPMASK_SUBJECT);
    TrackList_PushFront(TrackList_Of(mask), mask, MovedGraphic(sprite, 100), mask);
    TrackList_PushFront(TrackList_Of(subject), subject, MovedGraphic(sprite, 104), subject);
    TrackList_PushFront(TrackList_Of(clip), clip, subject, clip);
    TrackList_PushFront(TrackList_Of(clip), clip, mask, clip);
    TrackList_PushFront({&sequence->firstTrack, &sequence->lastTrack}, sequence, clip, nullptr);
    plain->push_back({{0, kLength}, {0, 100}, {0, 50}});
    plain->push_back({{0, kLength}, {0, 104}, {0, 52}});
    return sequence;
}

// The mask drawn into the stencil only: where it shows the stencil takes
// the operation (7 raise, 8 lower) at the reference.
void HandMaskPass(CSprite* sprite, float x, float y, uint32_t ref, uint32_t op) {
    RenderStateManager& states = g_RenderStateManager;
    states.SetRenderState(rs::ALPHATESTENABLE, 1);
    states.SetRenderState(rs::ALPHATESTREF, 0);
    states.SetRenderState(rs::ALPHATESTFUNC, 5);
    states.SetRenderState(rs::STENCILENABLE, 1);
    states.SetRenderState(rs::STENCILFUNC, 3);
    states.SetRenderState(rs::COLORWRITEENABLE, 0);
    states.SetRenderState(rs::ZWRITEENABLE, 0);
    states.SetRenderState(rs::STENCILREF, ref);
    states.SetRenderState(rs::STENCILPASS, op);
    sprite->Draw(0xFFFFFF, 0, x, y, 1, 1, 0, 1);
}

// One masked draw by hand: the mask raises the stencil, the subject draws
// where it was raised, the mask lowers it again.
void HandMasked(CSprite* sprite, float mx, float my, float sx, float sy) {
    RenderStateManager& states = g_RenderStateManager;
    states.PushState();
    const uint32_t colourWrite = states.GetRenderState(rs::COLORWRITEENABLE);
    const uint32_t zWrite = states.GetRenderState(rs::ZWRITEENABLE);
    const uint32_t alphaTest = states.GetRenderState(rs::ALPHATESTENABLE);
    const uint32_t alphaRef = states.GetRenderState(rs::ALPHATESTREF);
    const uint32_t alphaFunc = states.GetRenderState(rs::ALPHATESTFUNC);
    HandMaskPass(sprite, mx, my, 0, 7);
    states.SetRenderState(rs::COLORWRITEENABLE, colourWrite);
    states.SetRenderState(rs::ZWRITEENABLE, zWrite);
    states.SetRenderState(rs::ALPHATESTENABLE, alphaTest);
    states.SetRenderState(rs::ALPHATESTREF, alphaRef);
    states.SetRenderState(rs::ALPHATESTFUNC, alphaFunc);
    states.SetRenderState(rs::STENCILREF, 1);
    states.SetRenderState(rs::STENCILPASS, 1);
    sprite->Draw(0xFFFFFF, 0, sx, sy, 1, 1, 0, 1);
    HandMaskPass(sprite, mx, my, 1, 8);
    states.PopState(false);
}

void CountedIndexedDraw(GLenum, GLsizei, GLenum, const void*) {}

// Least wall-clock time of interleaved rounds of the plain and the
// sequence frame, in nanoseconds per frame, and the blocks the sequence
// frames kept. With `madeDraws` every draw reaches GL and is finished
// inside the frames it was made in; otherwise listed and indexed draws
// alike are counted, not made.
void DrawnRows(const std::function<void()>& plainFrame, const std::function<void()>& sequenceFrame, bool madeDraws,
               double* plainNs, double* sequenceNs, int64_t* blocks) {
    const auto realDrawElements = g_GL.DrawElements;
    if (!madeDraws) g_GL.DrawElements = CountedIndexedDraw;
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < kRounds; ++round) {
        const BenchFrames p = BenchFrames_Run(kFrames, madeDraws, plainFrame);
        const BenchFrames d = BenchFrames_Run(kFrames, madeDraws, sequenceFrame);
        best[0] = std::min(best[0], p.ms);
        best[1] = std::min(best[1], d.ms);
        *blocks = d.newBlocks;
    }
    g_GL.DrawElements = realDrawElements;
    *plainNs = best[0] * 1e6 / kFrames;
    *sequenceNs = best[1] * 1e6 / kFrames;
}

void MaskedShape(int32_t spriteIndex) {
    CSprite* sprite = Sprite_Get(spriteIndex);
    std::vector<PlainTrack> plain;
    CSequence* sequence = MaskedSequence(spriteIndex, &plain);
    const std::vector<CSequenceInstance*> instances = Instances(sequence, 100);
    CLayer layer;
    std::vector<CLayerSequenceElement> elements(instances.size());
    std::vector<float> heads(instances.size());
    for (size_t i = 0; i < instances.size(); ++i) {
        elements[i].m_instanceId = instances[i]->id;
        heads[i] = instances[i]->headPosition;
    }
    const auto sequenceFrame = [&] {
        for (CSequenceInstance* instance : instances) SequenceInstance_Update(instance, false, false, 60);
        for (CLayerSequenceElement& element : elements) Layer_DrawSequence(&layer, &element);
        Graphics::Flush();
    };
    const auto plainFrame = [&] {
        for (size_t i = 0; i < heads.size(); ++i) {
            float h = heads[i] + 1;
            if (h >= kLength) h = std::fmod(h, kLength);
            heads[i] = h;
            const PlainTrack& m = plain[0];
            const PlainTrack& t = plain[1];
            HandMasked(sprite, PlainLerp(m, m.xs, h), PlainLerp(m, m.ys, h), PlainLerp(t, t.xs, h),
                       PlainLerp(t, t.ys, h));
        }
        Graphics::Flush();
    };
    double plainNs = 0, sequenceNs = 0;
    int64_t blocks = 0;
    DrawnRows(plainFrame, sequenceFrame, false, &plainNs, &sequenceNs, &blocks);
    Row("plain loop and 100 masked draws with the stencil by hand", plainNs, plainNs, "");
    Row("step and draw, 100 elements of a clip mask", sequenceNs, plainNs, "2");
    std::printf("%-60s %12lld\n", "blocks kept by the masked frames", static_cast<long long>(blocks));
    for (CSequenceInstance* instance : instances) SequenceManager_DestroyInstance(instance);
}

void DrawnShape() {
    if (!BenchWindow_Open("bench_sequences")) {
        std::printf("%-60s\n", "drawn rows: no display");
        return;
    }
    // Nothing is culled: both rows submit every sprite.
    GR_SpriteCull = false;
    static TPE frame;
    const int32_t spriteIndex = DrawnSprite(&frame);
    CSprite* sprite = Sprite_Get(spriteIndex);
    std::vector<PlainTrack> plain;
    CSequence* sequence = GraphicSequence(spriteIndex, &plain);
    const std::vector<CSequenceInstance*> instances = Instances(sequence, 1000);
    CLayer layer;
    std::vector<CLayerSequenceElement> elements(instances.size());
    std::vector<float> heads(instances.size());
    for (size_t i = 0; i < instances.size(); ++i) {
        elements[i].m_instanceId = instances[i]->id;
        heads[i] = instances[i]->headPosition;
    }
    const auto drawnFrame = [&] {
        for (size_t i = 0; i < instances.size(); ++i) SequenceInstance_Update(instances[i], false, false, 60);
        for (CLayerSequenceElement& element : elements) Layer_DrawSequence(&layer, &element);
        Graphics::Flush();
    };
    const auto plainFrame = [&] {
        for (size_t i = 0; i < heads.size(); ++i) {
            float h = heads[i] + 1;
            if (h >= kLength) h = std::fmod(h, kLength);
            heads[i] = h;
            for (const PlainTrack& t : plain)
                sprite->Draw(0xFFFFFF, 0, PlainLerp(t, t.xs, h), PlainLerp(t, t.ys, h), 1, 1, 0, 1);
        }
        Graphics::Flush();
    };
    double plainNs = 0, sequenceNs = 0;
    int64_t blocks = 0;
    DrawnRows(plainFrame, drawnFrame, false, &plainNs, &sequenceNs, &blocks);
    Row("plain loop and 3,000 sprite draws", plainNs, plainNs, "");
    Row("step and draw, 1,000 elements of 3 graphic tracks", sequenceNs, plainNs, "1.5");
    std::printf("%-60s %12lld\n", "blocks kept by the drawn frames", static_cast<long long>(blocks));
    DrawnRows(plainFrame, drawnFrame, true, &plainNs, &sequenceNs, &blocks);
    Row("plain loop and 3,000 sprite draws, rasterised", plainNs, plainNs, "");
    Row("step and draw, as above rasterised", sequenceNs, plainNs, "");
    for (CSequenceInstance* instance : instances) SequenceManager_DestroyInstance(instance);
    MaskedShape(spriteIndex);
    BenchWindow_Close();
}

void KeyedShape() {
    CSequence* sequence = LoopingSequence();
    CSequenceBaseTrack* group = SequenceTrack_New(TRACK_GROUP);
    TrackList_PushFront({&sequence->firstTrack, &sequence->lastTrack}, sequence, group, nullptr);
    std::vector<PlainTrack> plain;
    std::vector<Keyframe*> editable;
    for (int t = 0; t < 30; ++t) {
        const float v = static_cast<float>(t);
        CSequenceParameterTrack* real =
            RealTrack(5 + t % 14, {{0, v, 0}, {15, v + 4, 1}, {30, v, 2}, {45, v - 4, 3}, {kLength, v, 0}});
        TrackList_PushFront(TrackList_Of(group), group, real, group);
        editable.push_back(real->keyframes->keys[1]);
        plain.push_back({{0, 15, 30, 45, kLength}, {v, v + 4, v, v - 4, v}, {0, 1, 2, 3, 0}});
    }
    const std::vector<CSequenceInstance*> instances = Instances(sequence, 200);
    std::vector<float> heads(instances.size());
    for (size_t i = 0; i < heads.size(); ++i) heads[i] = static_cast<float>(i % 60);
    StepAll(instances);
    int edits = 0;
    const int64_t before = CellsInUse();
    const std::vector<double> least = Bench_LeastOfInterleaved(
        kRounds, {[&] { return PlainStep(heads, plain, 30) == 0; }, [&] { return StepAll(instances), true; },
                  [&] {
                      for (int f = 0; f < kFrames; ++f) {
                          // A script's edit of one keyframe's length: every
                          // store copies its times again at its next search.
                          Keyframe* k = editable[static_cast<size_t>(edits++ % 30)];
                          k->length = k->length == 1 ? 1.5f : 1;
                          k->Touch();
                          ++KeyframeTimeEdits;
                          for (CSequenceInstance* instance : instances) SequenceInstance_Update(instance, false, false, 60);
                      }
                      return true;
                  }});
    const int64_t kept = CellsInUse() - before;
    const double per = 1.0 / kFrames;
    Row("plain loop, 200 x 30 keyed values by bisection and lerp", least[0] * per, least[0] * per, "");
    Row("step, 200 instances of 30 keyed real tracks", least[1] * per, least[0] * per, "2");
    Row("step, as above with one keyframe edit per frame", least[2] * per, least[0] * per, "3");
    std::printf("%-60s %12lld\n", "cells kept by the keyed steps", static_cast<long long>(kept));
    for (CSequenceInstance* instance : instances) SequenceManager_DestroyInstance(instance);
}

}  // namespace

int main() {
    BenchGame_Start();
    std::printf("%-60s %12s %8s %8s\n", "shape (per stepped frame)", "ns", "ratio", "target");
    GraphicShape();
    KeyedShape();
    DrawnShape();
    return 0;
}
