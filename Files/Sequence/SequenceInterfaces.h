#pragma once
// The script interfaces of the sequence classes: each gives an object its
// native class name, its class's shared prototype and the class's
// properties. The constructors call them; the accessors live beside them.
class CCurvePoint;
class CAnimCurveChannel;
class CAnimCurve;
class CTrackKeyBase;
class Keyframe;
class CKeyFrameStore;
class CSequenceBaseTrack;
class CSequence;

void CurvePoint_InitScriptInterface(CCurvePoint* point);
void AnimCurveChannel_InitScriptInterface(CAnimCurveChannel* channel);
void AnimCurve_InitScriptInterface(CAnimCurve* curve);
void TrackKey_InitScriptInterface(CTrackKeyBase* key);
void Keyframe_InitScriptInterface(Keyframe* keyframe);
// A plain extensible struct of class "SequenceKeyframeStore" with its
// "keyframes" member.
void KeyframeStore_InitScriptInterface(CKeyFrameStore* store);
void SequenceTrack_InitScriptInterface(CSequenceBaseTrack* track);
void Sequence_InitScriptInterface(CSequence* sequence);
