// Timelines applied to a skeleton, and the animation state: tracks whose
// entries advance in seconds, mix from the entry before them and fire the
// user events their time passes over.
#include <algorithm>
#include <cmath>

#include "Files/Animation/SkelRuntime.h"

namespace Skel {

namespace {

// The values of a timeline at a time: the key before and the fraction
// towards the next one (linear, or held for a stepped key).
void Sample(const Timeline& t, float time, float* out, int count) {
    // The key list must hold at least one key, in rising time order: the first key is read
    // straight away, and the search below stops at the first key later than the time.
    // ApplyAnimation checks for an empty list before it calls.
    const std::vector<Key>& k = t.keys;
    if (time <= k.front().time) {
        for (int v = 0; v < count; ++v) out[v] = k.front().value[v];
        return;
    }
    // Ends on the last key at or before the time, so of several keys sharing one time the last of
    // them counts.
    size_t i = 0;
    while (i + 1 < k.size() && k[i + 1].time <= time) ++i;
    if (i + 1 >= k.size() || k[i].curve == 1) {
        for (int v = 0; v < count; ++v) out[v] = k[i].value[v];
        return;
    }
    // With keys of 10 at time 1 and 20 at time 3, time 1.5 gives f = 0.5 / 2 = 0.25 and the value
    // 12.5.
    const float span = k[i + 1].time - k[i].time;
    const float f = span > 0 ? (time - k[i].time) / span : 0;
    for (int v = 0; v < count; ++v) out[v] = k[i].value[v] + (k[i + 1].value[v] - k[i].value[v]) * f;
}

float Mix(float from, float to, float alpha) { return from + (to - from) * alpha; }

// The key a stepped or whole-value timeline holds at a time (-1 before the
// first), and with `fraction` the way towards the next one (0 when stepped
// or past the last).
int KeyAt(const Timeline& t, float time, float* fraction) {
    const std::vector<Key>& k = t.keys;
    *fraction = 0;
    // The fraction is already 0 here, so a caller that raises -1 to key 0 holds the first key
    // unblended.
    if (k.empty() || time < k.front().time) return -1;
    size_t i = 0;
    while (i + 1 < k.size() && k[i + 1].time <= time) ++i;
    if (i + 1 < k.size() && k[i].curve != 1) {
        const float span = k[i + 1].time - k[i].time;
        *fraction = span > 0 ? (time - k[i].time) / span : 0;
    }
    return static_cast<int>(i);
}

// The shortest turn from one angle to another, in (-180, 180].
float Turn(float from, float to) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
    // enough. From 170 to -170 the difference of -340 becomes a turn of 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// It has no timelines, so applying it would change nothing. AnimationState::Apply recognises it by
// its address and moves the bones itself.
const Animation kEmpty{"<empty>", 0, {}, false};

}  // namespace

const Animation* EmptyAnimation() { return &kEmpty; }

// Each timeline blends from what the skeleton holds now towards its own value by alpha, so the
// order of calls matters: a later call builds on the pose an earlier one left, and alpha 1
// replaces it.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float time, float alpha) {
    for (const Timeline& t : animation.timelines) {
        float v[4] = {};
        switch (t.kind) {
        case TL_ROTATE: {
            if (t.keys.empty()) break;
            Sample(t, time, v, 1);
            Bone& b = skeleton.bones[t.target];
            const float target = skeleton.data->bones[t.target].rotation + v[0];
            // The key is an offset from the setup rotation, and the blend takes the shorter way
            // round. A bone at 170 with a target of -170 and alpha 0.5 goes to 180 and not back
            // through 0.
            b.rotation += Turn(b.rotation, target) * alpha;
            break;
        }
        case TL_TRANSLATE:
        case TL_SCALE:
        case TL_SHEAR: {
            if (t.keys.empty()) break;
            Sample(t, time, v, 2);
            Bone& b = skeleton.bones[t.target];
            const BoneData& s = skeleton.data->bones[t.target];
            if (t.kind == TL_TRANSLATE) {
                b.x = Mix(b.x, s.x + v[0], alpha);
                b.y = Mix(b.y, s.y + v[1], alpha);
            } else if (t.kind == TL_SCALE) {
                // Scale keys multiply the setup value, while translate and shear keys are added to
                // it: a setup scale of 2 with a key of 1.5 aims at 3.
                b.scaleX = Mix(b.scaleX, s.scaleX * v[0], alpha);
                b.scaleY = Mix(b.scaleY, s.scaleY * v[1], alpha);
            } else {
                b.shearX = Mix(b.shearX, s.shearX + v[0], alpha);
                b.shearY = Mix(b.shearY, s.shearY + v[1], alpha);
            }
            break;
        }
        case TL_ATTACHMENT: {
            // An attachment cannot be blended, so an incoming animation takes the slot over once
            // its mix is at least half done.
            if (t.keys.empty() || alpha < 0.5f) break;
            size_t i = 0;
            if (time < t.keys.front().time) break;
            while (i + 1 < t.keys.size() && t.keys[i + 1].time <= time) ++i;
            // The names run parallel to the keys. An empty name is a key that clears the slot.
            const std::string& name = t.names[i];
            skeleton.slots[t.target].attachment = name.empty() ? nullptr : skeleton.GetAttachment(t.target, name);
            break;
        }
        case TL_COLOUR: {
            if (t.keys.empty()) break;
            Sample(t, time, v, 4);
            Colour& c = skeleton.slots[t.target].colour;
            // Colour keys are whole colours and do not build on the setup colour.
            c = {Mix(c.r, v[0], alpha), Mix(c.g, v[1], alpha), Mix(c.b, v[2], alpha), Mix(c.a, v[3], alpha)};
            break;
        }
        case TL_COLOUR2: {
            // One dark colour is needed for each key, because the key index is used on both lists
            // below.
            if (t.keys.empty() || t.darks.size() != t.keys.size()) break;
            Sample(t, time, v, 4);
            float f;
            // KeyAt writes f on every path, and a time before the first key becomes key 0 with f =
            // 0.
            const int i = std::max(0, KeyAt(t, time, &f));
            const Colour& a = t.darks[i];
            // At the last key the index is held inside the list; f is 0 there, so the second
            // colour has no weight.
            const Colour& b = t.darks[std::min(static_cast<size_t>(i) + 1, t.darks.size() - 1)];
            Slot& slot = skeleton.slots[t.target];
            Colour& c = slot.colour;
            c = {Mix(c.r, v[0], alpha), Mix(c.g, v[1], alpha), Mix(c.b, v[2], alpha), Mix(c.a, v[3], alpha)};
            // The dark colour's alpha is left as it is.
            slot.dark.r = Mix(slot.dark.r, Mix(a.r, b.r, f), alpha);
            slot.dark.g = Mix(slot.dark.g, Mix(a.g, b.g, f), alpha);
            slot.dark.b = Mix(slot.dark.b, Mix(a.b, b.b, f), alpha);
            break;
        }
        case TL_DRAW_ORDER: {
            // Held like attachments: the side of a mix past its middle wins.
            if (t.keys.empty() || alpha < 0.5f) break;
            float f;
            const int i = KeyAt(t, time, &f);
            std::vector<int>& order = skeleton.drawOrder;
            // Before the first key, or at a key without an order of its own, the slots go back to
            // their own order 0, 1, 2 and so on.
            if (i < 0 || t.orders[i].empty()) {
                for (size_t s = 0; s < order.size(); ++s) order[s] = static_cast<int>(s);
            } else if (t.orders[i].size() == order.size()) {
                order = t.orders[i];
            }
            break;
        }
        case TL_DEFORM: {
            Slot& slot = skeleton.slots[t.target];
            // The keys fit one attachment's vertices only, so the timeline rests while the slot
            // shows another one.
            if (t.keys.empty() || slot.attachment != t.attachment || t.attachment == nullptr) break;
            float f;
            const int i = std::max(0, KeyAt(t, time, &f));
            const std::vector<float>& a = t.vertices[i];
            const std::vector<float>& b = t.vertices[std::min(static_cast<size_t>(i) + 1, t.vertices.size() - 1)];
            const std::vector<float>& setup = t.attachment->vertices;
            if (a.size() != setup.size() || b.size() != setup.size()) break;
            // The first deform of this attachment starts from its setup vertices. Further ones in
            // the same pass find deformFor set and blend over that result.
            if (slot.deformFor != t.attachment || slot.deform.size() != setup.size()) {
                slot.deform = setup;
                slot.deformFor = t.attachment;
            }
            for (size_t k = 0; k < setup.size(); ++k) slot.deform[k] = Mix(slot.deform[k], Mix(a[k], b[k], f), alpha);
            break;
        }
        case TL_EVENT:
            break;
        }
    }
}

// An entry owns the one it mixes from, so code that frees mixingFrom early must also set it to
// null.
TrackEntry::~TrackEntry() { delete mixingFrom; }

float TrackEntry::AnimationTime() const {
    const float duration = animation->duration;
    if (loop && duration > 0) {
        // With a duration of 2, a track time of 5 gives 1 and one of -0.5 gives 1.5.
        const float t = std::fmod(trackTime, duration);
        return t < 0 ? t + duration : t;
    }
    // Without a loop the time stops at the end, which holds the last pose.
    return std::min(trackTime, duration);
}

AnimationState::AnimationState(const SkeletonData* d) : data(d) {}

AnimationState::~AnimationState() {
    for (TrackEntry* e : tracks) delete e;
}

void AnimationState::SetMix(const Animation* from, const Animation* to, float duration) {
    // The pair has a direction: a mix set from one animation to another says nothing about the way
    // back.
    for (auto& m : mixes)
        if (m.first.first == from && m.first.second == to) {
            m.second = duration;
            return;
        }
    mixes.push_back({{from, to}, duration});
}

float AnimationState::GetMix(const Animation* from, const Animation* to) const {
    for (const auto& m : mixes)
        if (m.first.first == from && m.first.second == to) return m.second;
    return 0;
}

TrackEntry* AnimationState::Current(int track) const {
    return track >= 0 && static_cast<size_t>(track) < tracks.size() ? tracks[track] : nullptr;
}

TrackEntry* AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
    // A negative mix asks Start to look the duration up with GetMix.
    return Start(track, animation, loop, -1);
}

TrackEntry* AnimationState::Start(int track, const Animation* animation, bool loop, float mix) {
    if (track < 0 || animation == nullptr) return nullptr;
    // Tracks skipped over stay null, which is why the loops over tracks test each entry.
    if (static_cast<size_t>(track) >= tracks.size()) tracks.resize(track + 1, nullptr);
    auto* entry = new TrackEntry();
    entry->animation = animation;
    entry->track = track;
    entry->loop = loop;
    TrackEntry* previous = tracks[track];
    if (previous != nullptr) {
        // A duration of 0, also the answer for a pair that was never set, swaps the animations at
        // once and frees the old entry.
        entry->mixDuration = mix >= 0 ? mix : GetMix(previous->animation, animation);
        if (entry->mixDuration > 0) {
            // Only the latest entry mixes out; older ones are let go.
            delete previous->mixingFrom;
            previous->mixingFrom = nullptr;
            entry->mixingFrom = previous;
        } else {
            delete previous;
        }
    }
    tracks[track] = entry;
    return entry;
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    // A bad or negative duration becomes 0 and not -1, so the mix table is never asked here.
    return Start(track, EmptyAnimation(), false, std::isfinite(mixDuration) && mixDuration > 0 ? mixDuration : 0);
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return;
    delete tracks[track];
    tracks[track] = nullptr;
}

void AnimationState::Update(float delta) {
    // Written this way round so that NaN also counts as no step.
    if (!(delta > 0)) delta = 0;
    for (TrackEntry* e : tracks) {
        if (e == nullptr) continue;
        const float step = delta * e->timeScale;
        const float before = e->trackTime, after = before + step;
        const float duration = e->animation->duration;
        for (const Timeline& t : e->animation->timelines) {
            if (!e->animation->hasEvents || listener == nullptr) break;
            if (t.kind != TL_EVENT) continue;
            // Events strictly after the last time and up to the new one, lap by lap.
            for (const EventKey& k : t.events) {
                bool fired;
                if (e->loop && duration > 0) {
                    // Counts how often the event's time is crossed. With duration 2 and an event
                    // at 0.5, a step from 0.4 to 0.6 gives 0 - (-1) = 1. A step over several laps
                    // still fires the event once.
                    const float laps = std::floor((after - k.time) / duration) - std::floor((before - k.time) / duration);
                    // An event at time 0 is not strictly after the start, so the first update from
                    // 0 lets it through. Setting lastTime below keeps it from firing again.
                    fired = laps >= 1 || (before == 0 && e->lastTime < 0 && k.time == 0);
                } else {
                    fired = (k.time > before || (before == 0 && e->lastTime < 0 && k.time == 0)) && k.time <= after;
                }
                // The entry's times have not moved yet when the listener runs.
                if (fired) listener(listenerContext, {e->track, &k});
            }
        }
        e->lastTime = before;
        e->trackTime = after;
        if (e->mixingFrom != nullptr) {
            // The outgoing entry keeps moving at its own speed but fires no events. The mix itself
            // runs on the plain delta, whatever the time scales are.
            e->mixingFrom->trackTime += delta * e->mixingFrom->timeScale;
            e->mixTime += delta;
            if (e->mixTime >= e->mixDuration) {
                delete e->mixingFrom;
                e->mixingFrom = nullptr;
            }
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) {
    skeleton.SetBonesToSetupPose();
    // Deformed vertices start from the setup ones each time, as bones do.
    for (Slot& slot : skeleton.slots) slot.deformFor = nullptr;
    for (TrackEntry* e : tracks) {
        if (e == nullptr) continue;
        float alpha = 1;
        if (e->mixingFrom != nullptr) {
            // The outgoing animation is laid down at full strength first, then the new one is
            // blended over it.
            ApplyAnimation(*e->mixingFrom->animation, skeleton, e->mixingFrom->AnimationTime(), 1);
            alpha = e->mixDuration > 0 ? std::min(1.0f, e->mixTime / e->mixDuration) : 1;
        }
        if (e->animation == EmptyAnimation()) {
            // Towards the setup pose.
            for (size_t i = 0; i < skeleton.bones.size(); ++i) {
                Bone& b = skeleton.bones[i];
                const BoneData& s = skeleton.data->bones[i];
                // With a setup x of 10, a posed x of 30 and alpha 0.25, x becomes 25. Without a
                // mix alpha is 1 and the bones land on the setup pose, also over what lower tracks
                // did.
                b.rotation += Turn(b.rotation, s.rotation) * alpha;
                b.x = Mix(b.x, s.x, alpha), b.y = Mix(b.y, s.y, alpha);
                b.scaleX = Mix(b.scaleX, s.scaleX, alpha), b.scaleY = Mix(b.scaleY, s.scaleY, alpha);
                b.shearX = Mix(b.shearX, s.shearX, alpha), b.shearY = Mix(b.shearY, s.shearY, alpha);
            }
            continue;
        }
        ApplyAnimation(*e->animation, skeleton, e->AnimationTime(), alpha);
    }
}

}  // namespace Skel
