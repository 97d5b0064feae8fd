// The gain fader and the engine's list of active fades.
#include "ZZAL/src/AudioFader.h"
#include "ZZAL/src/AudioClock.h"

namespace {

// The node owns neither the fader nor its memory, so a fader must stay at its address while it is
// listed.
struct FadeNode {
    AudioFader* fader;
    FadeNode* next;
};

// Newest first.
FadeNode* g_activeFades = nullptr;

}  // namespace

AudioFader::~AudioFader() {
    // Otherwise the next tick would advance a destroyed fader.
    if (fading) AudioFader_Unlink(this);
}

// A set while a fade runs leaves the list first; a set at once reads no clock.
void AudioFader::SetOutOfLine(int32_t timeMs, float value) {
    if (fading) AudioFader_Unlink(this);
    if (timeMs <= 0) {
        current = target = value;
        return;
    }
    int64_t now = AudioClock_Now();
    // Starting from the current value lets a new fade take over from an interrupted one without a
    // jump.
    start = current;
    target = value;
    delta = value - start;
    startTimeNs = now;
    int64_t durationNs = static_cast<int64_t>(timeMs) * 1000000;
    endTimeNs = now + durationNs;
    reciprocalNs = static_cast<float>(1.0 / static_cast<double>(durationNs));
    g_activeFades = new FadeNode{this, g_activeFades};
    fading = true;
}

bool AudioFader::Advance(int64_t nowNs) {
    if (nowNs >= endTimeNs) {
        current = target;
        return true;
    }
    // Fading from 1 to 0 over 250 ms, 100 ms in: t = 0.4 and current = 1 - 0.4 = 0.6.
    float t = static_cast<float>(nowNs - startTimeNs) * reciprocalNs;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    current = start + delta * t;
    return false;
}

void AudioFader_AdvanceAll() {
    // One reading serves the whole pass, so fades with equal times stay in step.
    int64_t now = AudioClock_Now();
    // link is the address of the pointer that leads to the node, so the head needs no special
    // case; after a removal it stays put and already leads to the next node.
    for (FadeNode** link = &g_activeFades; *link;) {
        FadeNode* node = *link;
        if (node->fader->Advance(now)) {
            // The flag must match list membership, since Set and the destructor decide by it
            // whether to unlink.
            node->fader->fading = false;
            *link = node->next;
            delete node;
        } else {
            link = &node->next;
        }
    }
}

void AudioFader_Unlink(AudioFader* fader) {
    fader->fading = false;
    for (FadeNode** link = &g_activeFades; *link;) {
        FadeNode* node = *link;
        if (node->fader == fader) {
            *link = node->next;
            delete node;
        } else {
            link = &node->next;
        }
    }
}
