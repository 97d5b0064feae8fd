#pragma once
// Graphic tracks while a sequence plays: the sprite their keyframe at the
// head shows, whose origin joins the node's, and, for a sprite that carries
// its own sequence, where that sequence stands: the frame its sprite-frames
// track gives and the broadcast messages its frames passed.
#include <cstdint>

class CKeyFrameStore;
class CSequence;
class CSequenceBaseTrack;
class CSprite;
struct SequenceWalk;
struct GraphicKeyCache;
class CIndexTrackKey;
struct TrackEvalValues;

// The time into keyframe `at` of the store for the head, in the sprite's
// frames: the head's distance from the keyframe's start (the head held to
// the keyframe's span), or the node's integrated image speed when a track
// gives the speed, scaled from the sequence's speed to the sprite's.
float Sequence_GraphicKeyTime(const CSprite* sprite, const CSequence* sequence, const CKeyFrameStore* store, int32_t at,
                              const TrackEvalValues& values, float head);
// A time within a sprite's own sequence brought inside it by its loop mode:
// held to 0..length, wrapped, or reflected back and forth.
float Sequence_SpriteSequenceTime(const CSequence* spriteSequence, float t);
// The frame the sprite sequence's sprite-frames track (its first track)
// gives at the time; -1 when it has none there.
int32_t Sequence_SpriteSequenceFrame(const CSequence* spriteSequence, float t);

// The keyframe the graphic track shows at the head (-1 for none) and, in
// *key, that keyframe's first key: the store's search, made afresh.
int32_t Sequence_GraphicTrackKeyPlain(CSequenceBaseTrack* track, float head, float length, const CIndexTrackKey** key);
// The same answer, from the node's cache while the head stays within the
// span the cached keyframe was found for and nothing changed (heads move a
// little each frame, nearly always within one keyframe).
int32_t Sequence_GraphicTrackKey(GraphicKeyCache* cache, CSequenceBaseTrack* track, float head, float length,
                                 const CIndexTrackKey** key);

// The graphic track's part of a playback step: SequenceGraphicTrackStep.h.
