#pragma once
// Where an instance's playhead stands inside the sequence its sprite carries,
// and the image index that playhead shows: the frame a sprite-frames track
// gives at a time (blended between its keyframes), and the playhead that an
// image index set from a script stands for. The instance's own animation
// (Files/Instance/CInstanceAnimation.cpp) moves the playhead with these.
#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CKeyFrameStore;

// The sprite-frames track a sprite's sequence shows its frames by (its first
// track, when that is one), or null.
CSequenceBaseTrack* Sequence_SpriteFramesTrack(const CSequence* spriteSequence);
// The store of that track at the end of its link chain; null without one.
CKeyFrameStore* Sequence_SpriteFramesStore(const CSequence* spriteSequence);

// The frame a sprite-frames track shows at the head, as a real number: the
// frame of the keyframe holding the head, moved towards the next keyframe's
// frame as far as the head is between their starts; past the last keyframe
// one frame further over its span. -1 where no keyframe holds the head,
// except that a head standing exactly on the end of the last keyframe, which
// is also `endFrame` (the sequence's end), shows that keyframe's frame: a
// one-shot sprite keeps its last frame once it has run out, and a ping-pong
// one shows it as it turns.
float Sequence_EvaluateRealLinear(CSequenceBaseTrack* track, float head, float endFrame);

// The playhead that shows image index x of a sprite of `imageNumber` frames:
// the image index's place among the frames taken to the same place among
// the track's keyframes (a fraction within `epsilon` of the next keyframe
// counts as that keyframe's start). x itself when the sequence has no
// sprite-frames track with keyframes.
float Sequence_PlayheadForImageIndex(const CSequence* spriteSequence, float x, int32_t imageNumber, double epsilon);

// The playhead an image index names directly, keyframe by keyframe: the
// index wrapped into the keyframe count, its whole part the keyframe, its
// fraction how far into that keyframe's length. False (nothing written)
// without a sprite-frames track with keyframes, or for an index that is not
// a finite number.
bool Sequence_PlayheadOfKeyframeIndex(const CSequence* spriteSequence, float v, float* playhead);
