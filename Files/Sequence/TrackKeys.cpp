// The key classes: defaults, owned strings and what each marks.
#include "Files/Sequence/TrackKeys.h"

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Platform/MemoryManager.h"

// Builds the key object for a track kind and manages what it holds. TrackKey_New picks the class,
// whose constructor passes the kind down to CTrackKeyBase and then runs its own
// InitScriptInterface. During collection the two Mark overrides queue the sequences and curves a
// key refers to, and the destructors of the text, string, message and moment keys free their
// strings.
CTrackKeyBase::CTrackKeyBase(int32_t kind) : CSequenceBaseClass(OBJKIND_TRACKKEY), keyKind(kind) {}

// A sprite-frames key starts at frame 0, the other kinds at -1. InitScriptInterface is pure
// virtual in the base, so it is called from this constructor's body and not from CTrackKeyBase's.
CIndexTrackKey::CIndexTrackKey(int32_t kind) : CTrackKeyBase(kind), index(kind == KEY_SPRITEFRAMES ? 0 : -1) {
    InitScriptInterface();
}

bool CIndexTrackKey::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // Index is looked up as a sequence for this kind alone; in the other kinds the same number
    // means something else.
    if (keyKind == KEY_SEQUENCE)
        if (CSequence* sequence = SequenceManager_GetSequence(index)) QueueMark(sequence, this, false);
    return true;
}

void CIndexTrackKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CAudioTrackKey::CAudioTrackKey() : CTrackKeyBase(KEY_AUDIO) { InitScriptInterface(); }
void CAudioTrackKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CTextTrackKey::CTextTrackKey() : CTrackKeyBase(KEY_TEXT) { InitScriptInterface(); }
CTextTrackKey::~CTextTrackKey() { MemoryManager::Free(text); }
void CTextTrackKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CBoolTrackKey::CBoolTrackKey() : CTrackKeyBase(KEY_BOOL) { InitScriptInterface(); }
void CBoolTrackKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CStringTrackKey::CStringTrackKey() : CTrackKeyBase(KEY_STRING) { InitScriptInterface(); }
CStringTrackKey::~CStringTrackKey() { MemoryManager::Free(value); }
void CStringTrackKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CCurveTrackKey::CCurveTrackKey(int32_t kind) : CTrackKeyBase(kind) { InitScriptInterface(); }

CAnimCurve* CCurveTrackKey::Curve() const {
    // Needs both the flag and the pointer: with curveIsEmbedded 1 but a null embeddedCurve, the
    // table's curve at curveIndex is returned.
    if (curveIsEmbedded != 0 && embeddedCurve != nullptr) return embeddedCurve;
    return AnimCurve_Get(curveIndex);
}

bool CCurveTrackKey::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // Queues both curves whatever curveIsEmbedded says, so the one Curve() is not using now stays
    // alive too.
    if (CAnimCurve* curve = AnimCurve_Get(curveIndex)) QueueMark(curve, this, false);
    if (embeddedCurve) QueueMark(embeddedCurve, this, false);
    return true;
}

void CCurveTrackKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CMessageEventKey::CMessageEventKey() : CTrackKeyBase(KEY_MESSAGE) { InitScriptInterface(); }

CMessageEventKey::~CMessageEventKey() { SetMessages(nullptr, 0); }

// Frees the old strings and array before adopting the new ones, so list must not be the array
// already held. The destructor passes null to release everything.
void CMessageEventKey::SetMessages(char** list, int32_t count) {
    for (int32_t i = 0; i < messageCount; ++i) MemoryManager::Free(messages[i]);
    MemoryManager::Free(messages);
    messages = list;
    // A null list forces the count to 0, so the loop above never walks a null array.
    messageCount = list ? count : 0;
}

void CMessageEventKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(KEY_MOMENT) {
    InitScriptInterface();
    AddReal("event", -1);
}

CMomentEventKey::~CMomentEventKey() { MemoryManager::Free(eventName); }
void CMomentEventKey::InitScriptInterface() { TrackKey_InitScriptInterface(this); }

CTrackKeyBase* TrackKey_New(int32_t kind) {
    switch (kind) {
    case KEY_GRAPHIC:
    case KEY_SEQUENCE:
    case KEY_SPRITEFRAMES:
    case KEY_INSTANCE:
    case KEY_PARTICLE: return new CIndexTrackKey(kind);
    case KEY_AUDIO: return new CAudioTrackKey();
    case KEY_REAL:
    case KEY_COLOUR:
    case KEY_AUDIOEFFECT: return new CCurveTrackKey(kind);
    case KEY_BOOL: return new CBoolTrackKey();
    case KEY_STRING: return new CStringTrackKey();
    case KEY_MESSAGE: return new CMessageEventKey();
    case KEY_MOMENT: return new CMomentEventKey();
    case KEY_TEXT: return new CTextTrackKey();
    default: return nullptr;
    }
}
