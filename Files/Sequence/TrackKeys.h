#pragma once
// Key data: what one channel of one keyframe holds, one class per kind of
// track (and two for a sequence's message and moment events). Each is a
// script struct of its own class whose prototype holds the kind's
// properties. Keys own their strings; the curves and sequences they name
// are the collector's, kept alive by marking.
#include <cstdint>

#include "Files/Sequence/SequenceBase.h"

class CAnimCurve;

// The key kinds, numbered as the track types whose keyframes hold them;
// 15 and 16 are the event kinds.
enum SequenceKeyKind : int32_t {
    KEY_GRAPHIC = 1,
    KEY_AUDIO = 2,
    KEY_REAL = 3,
    KEY_COLOUR = 4,
    KEY_BOOL = 5,
    KEY_STRING = 6,
    KEY_SEQUENCE = 7,
    KEY_SPRITEFRAMES = 13,
    KEY_INSTANCE = 14,
    KEY_MESSAGE = 15,
    KEY_MOMENT = 16,
    KEY_TEXT = 17,
    KEY_PARTICLE = 18,
    KEY_AUDIOEFFECT = 19,
};

class CTrackKeyBase : public CSequenceBaseClass {
public:
    explicit CTrackKeyBase(int32_t kind);
    // The kind's class name, prototype and properties.
    virtual void InitScriptInterface() = 0;

    const int32_t keyKind;
    int32_t channel = -1;
};

// One int32 field after the channel (graphic, instance, particle, sequence,
// sprite frames): the asset index or frame number.
class CIndexTrackKey : public CTrackKeyBase {
public:
    explicit CIndexTrackKey(int32_t kind);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void InitScriptInterface() override;

    int32_t index;
};

class CAudioTrackKey : public CTrackKeyBase {
public:
    CAudioTrackKey();
    void InitScriptInterface() override;

    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
};

class CTextTrackKey : public CTrackKeyBase {
public:
    CTextTrackKey();
    ~CTextTrackKey() override;
    void InitScriptInterface() override;

    char* text = nullptr;
    bool wrap = false;
    int32_t alignment = 0;  // bits 0-7 horizontal, 8-15 vertical
    int32_t fontIndex = -1;
};

class CBoolTrackKey : public CTrackKeyBase {
public:
    CBoolTrackKey();
    void InitScriptInterface() override;

    bool value = false;
};

class CStringTrackKey : public CTrackKeyBase {
public:
    CStringTrackKey();
    ~CStringTrackKey() override;
    void InitScriptInterface() override;

    char* value = nullptr;
};

// Real, colour and audio-effect keys: a constant or a curve that supplies it.
class CCurveTrackKey : public CTrackKeyBase {
public:
    explicit CCurveTrackKey(int32_t kind);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void InitScriptInterface() override;

    // The curve the key names: the embedded one, else the table's at curveIndex; null for none.
    CAnimCurve* Curve() const;
    void ClearCurve() {
        curveIsEmbedded = 0;
        curveIndex = -1;
        embeddedCurve = nullptr;
    }

    float value = 0;            // real and audio-effect keys
    uint32_t colour = 0xFFFFFFFFu;  // colour keys
    int32_t curveIsEmbedded = 0;
    int32_t curveIndex = -1;
    CAnimCurve* embeddedCurve = nullptr;
};

class CMessageEventKey : public CTrackKeyBase {
public:
    CMessageEventKey();
    ~CMessageEventKey() override;
    void InitScriptInterface() override;
    // Takes the array and its strings.
    void SetMessages(char** messages, int32_t count);

    int32_t messageCount = 0;
    char** messages = nullptr;
};

class CMomentEventKey : public CTrackKeyBase {
public:
    CMomentEventKey();
    ~CMomentEventKey() override;
    void InitScriptInterface() override;

    // The script to call, kept until the sequences are prepared.
    char* eventName = nullptr;
};

// A new key of the kind; null for a number that names no kind.
CTrackKeyBase* TrackKey_New(int32_t kind);
// Whether the kind's keys name curves (real, colour, audio effect).
inline bool TrackKey_KindHasCurve(int32_t kind) {
    return kind == KEY_REAL || kind == KEY_COLOUR || kind == KEY_AUDIOEFFECT;
}
