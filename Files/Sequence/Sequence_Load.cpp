// The "SEQN" chunk: sequence records with their event keyframes, tracks
// (tags, embedded curves, sub-tracks, keyframe stores) and event scripts.
#include <cstdint>
#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurve_Load.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceReader.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/Sequence_Load.h"
#include "Platform/MemoryManager.h"

namespace {

// Turns the chunk's bytes into live sequences. Sequence_LoadChunk reads a table of offsets, makes
// a sequence for each and sends the reader to its record; Sequence_LoadRecord then fills it in
// record order: plain fields, message events, tracks, event scripts, moments. Tracks recurse
// through SequenceTrack_LoadRecord, which reads tags, curves, sub-tracks and keyframes. One
// SeqReader is passed through it all: its cursor means a field read out of order shifts everything
// after it, and its ok flag ends the loops once a read has failed.
constexpr uint64_t kKeyframeHeaderBytes = 20;
// Eight fields of four bytes open a track record: two texts, the sub-type, the traits, the
// apply-once flag and three counts, 8 x 4 = 32.
constexpr uint64_t kTrackHeaderBytes = 32;

struct TrackTypeName {
    const char* name;
    int32_t type;
};
constexpr TrackTypeName kTrackTypeNames[] = {
    {"RealTrack", TRACK_REAL},           {"GraphicTrack", TRACK_GRAPHIC},
    {"InstanceTrack", TRACK_INSTANCE},   {"ParticleTrack", TRACK_PARTICLE},
    {"ColourTrack", TRACK_COLOUR},       {"SpriteFramesTrack", TRACK_SPRITEFRAMES},
    {"SequenceTrack", TRACK_SEQUENCE},   {"AudioTrack", TRACK_AUDIO},
    {"TextTrack", TRACK_TEXT},           {"GroupTrack", TRACK_GROUP},
    {"ClipMaskTrack", TRACK_CLIPMASK},   {"ClipMask_Mask", TRACK_CLIPMASK_MASK},
    {"ClipMask_Subject", TRACK_CLIPMASK_SUBJECT}, {"StringTrack", TRACK_STRING},
    {"BoolTrack", TRACK_BOOL},           {"AudioEffectTrack", TRACK_AUDIOEFFECT},
};

// The type of a stored name: two prefix characters, then the table's name; 0 for none.
int32_t TrackTypeOfName(const char* stored) {
    // Both prefix characters must be there before stored + 2 may be read. Their values are not
    // compared: "abRealTrack" gives TRACK_REAL, while a two-character name compares as empty text
    // and gives 0.
    if (stored == nullptr || stored[0] == '\0' || stored[1] == '\0') return 0;
    for (const TrackTypeName& entry : kTrackTypeNames)
        if (std::strcmp(stored + 2, entry.name) == 0) return entry.type;
    return 0;
}

// Bytes of one channel entry of a track's key data, before any curve.
uint64_t KeyEntryBytes(int32_t type) {
    // The sizes mirror what ReadTrackKey reads, channel included, and must change with it. An
    // audio key is the channel and three integers, 4 x 4 = 16; a text key is the channel, text,
    // wrap, alignment and font, 5 x 4 = 20.
    switch (type) {
    case TRACK_AUDIO:
    case TRACK_REAL:
    case TRACK_COLOUR:
    case TRACK_AUDIOEFFECT: return 16;
    case TRACK_TEXT: return 20;
    default: return 8;
    }
}

// Text kept on a key must come from the memory manager: Sequence_Prepare hands a moment's
// eventName to MemoryManager::Free.
char* CopyText(const char* text) { return MemoryManager_StrDup(text); }

// A keyframe header, checked: frame, length, flags and the entry count.
struct KeyframeHeader {
    // Points into the file image, not at a copy, which is how ReadEventKeyframes writes the
    // snapped frame back.
    uint8_t* bytes;
    float frame;
    float length;
    bool stretch;
    bool disabled;
    int32_t entries;
};

bool ReadKeyframeHeader(SeqReader& r, uint64_t entryBytes, KeyframeHeader* h) {
    h->bytes = r.Take(16);
    if (!h->bytes) return false;
    h->frame = ReadF32LE(h->bytes);
    h->length = ReadF32LE(h->bytes + 4);
    h->stretch = ReadI32LE(h->bytes + 8) != 0;
    h->disabled = ReadI32LE(h->bytes + 12) != 0;
    if (!Seq_ValidTime(h->frame) || !Seq_ValidTime(h->length)) {
        r.Fail("keyframe at frame %g with length %g", h->frame, h->length);
        return false;
    }
    // The 16 bytes taken above and this four-byte count make up kKeyframeHeaderBytes.
    h->entries = r.Count(entryBytes);
    return r.ok;
}

CTrackKeyBase* ReadMessageEntry(SeqReader& r) {
    auto* key = new CMessageEventKey();
    key->channel = r.I32();
    const int32_t count = r.Count(4);
    if (!r.ok) return nullptr;
    char** messages = count > 0 ? static_cast<char**>(MemoryManager::Alloc(
                                      sizeof(char*) * static_cast<uint64_t>(count), __FILE__, __LINE__, true))
                                : nullptr;
    for (int32_t i = 0; i < count && messages; ++i) messages[i] = CopyText(r.Text());
    // Without an array the count passed is 0, so the key never claims messages it has no pointers
    // for.
    key->SetMessages(messages, messages ? count : 0);
    return r.ok ? key : nullptr;
}

CTrackKeyBase* ReadMomentEntry(SeqReader& r) {
    auto* key = new CMomentEventKey();
    key->channel = r.I32();
    // The number says whether a name follows; at 0 or below no text is read, and the cursor
    // already stands on the next entry.
    if (r.I32() > 0) key->eventName = CopyText(r.Text());
    return r.ok ? key : nullptr;
}

// Message-event or moment keyframes: frames just under the end snap to it
// and lengths become 0, in the image too.
bool ReadEventKeyframes(SeqReader& r, CKeyFrameStore* store, float sequenceLength, bool moments) {
    const int32_t count = r.Count(kKeyframeHeaderBytes);
    for (int32_t i = 0; i < count && r.ok; ++i) {
        KeyframeHeader h;
        if (!ReadKeyframeHeader(r, 8, &h)) return false;
        float frame = h.frame;
        // With a length of 60, a frame of 59.9999 becomes 60, while 59.9995 stays. Frames at or
        // past the end are left alone.
        if (frame > sequenceLength - 0.0002f && frame < sequenceLength) frame = sequenceLength;
        uint32_t bits;
        std::memcpy(&bits, &frame, sizeof bits);
        // Written byte by byte, lowest first, to match ReadF32LE whatever the machine's own byte
        // order.
        for (int b = 0; b < 4; ++b) h.bytes[b] = static_cast<uint8_t>(bits >> (8 * b));
        std::memset(h.bytes + 4, 0, 4);
        auto* map = new KeyChannelMap(1);
        for (int32_t e = 0; e < h.entries; ++e) {
            CTrackKeyBase* key = moments ? ReadMomentEntry(r) : ReadMessageEntry(r);
            if (!key) {
                delete map;
                return false;
            }
            map->Insert(key->channel, key);
        }
        // The store keeps the map when it accepts the keyframe; a refused map is still ours to
        // delete.
        if (!store->AddKeyframe(h.stretch, h.disabled, map, frame, 0)) delete map;
    }
    return r.ok;
}

CTrackKeyBase* ReadTrackKey(SeqReader& r, int32_t type) {
    CTrackKeyBase* key = TrackKey_New(type);
    key->channel = r.I32();
    switch (type) {
    case TRACK_AUDIO: {
        auto* audio = static_cast<CAudioTrackKey*>(key);
        audio->soundIndex = r.I32();
        audio->emitterIndex = r.I32();
        audio->playbackMode = r.I32();
        break;
    }
    case TRACK_TEXT: {
        auto* text = static_cast<CTextTrackKey*>(key);
        text->text = CopyText(r.Text());
        text->wrap = r.I32() == 1;
        text->alignment = r.I32();
        text->fontIndex = r.I32();
        break;
    }
    case TRACK_BOOL: {
        // All four bytes are consumed to keep the cursor in step, but the first alone decides the
        // value.
        const uint8_t* bytes = r.Take(4);
        static_cast<CBoolTrackKey*>(key)->value = bytes && bytes[0] != 0;
        break;
    }
    case TRACK_STRING: static_cast<CStringTrackKey*>(key)->value = CopyText(r.Text()); break;
    case TRACK_REAL:
    case TRACK_COLOUR:
    case TRACK_AUDIOEFFECT: {
        auto* curveKey = static_cast<CCurveTrackKey*>(key);
        // Both kinds fill the same four bytes, read as a packed colour or as a float.
        if (type == TRACK_COLOUR) curveKey->colour = r.U32();
        else curveKey->value = r.F32();
        const bool embedded = r.I32() != 0;
        curveKey->curveIndex = r.I32();
        // The curve record lies after curveIndex, so the index is read even when a curve is
        // embedded.
        if (embedded && r.ok) {
            curveKey->embeddedCurve = AnimCurve_LoadRecord(r, false);
            curveKey->curveIsEmbedded = curveKey->embeddedCurve ? 1 : 0;
        }
        break;
    }
    default: static_cast<CIndexTrackKey*>(key)->index = r.I32(); break;
    }
    return r.ok ? key : nullptr;
}

// The keyframe store record of a track: into the store at the end of its
// link chain (a link to a track not read yet resolves later).
bool ReadTrackKeyframes(SeqReader& r, CSequenceBaseTrack* track) {
    r.AlignToFile();
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    const int32_t type = track->type;
    // These three track types store an interpolation mode ahead of the count; reading it for
    // another type would take the count in its place.
    if (type == TRACK_REAL || type == TRACK_COLOUR || type == TRACK_AUDIOEFFECT)
        static_cast<CSequenceParameterTrack*>(track)->interpolation = r.I32();
    const int32_t count = r.Count(kKeyframeHeaderBytes);
    const uint64_t entryBytes = KeyEntryBytes(type);
    for (int32_t i = 0; i < count && r.ok; ++i) {
        KeyframeHeader h;
        if (!ReadKeyframeHeader(r, entryBytes, &h)) return false;
        auto* map = new KeyChannelMap(1);
        for (int32_t e = 0; e < h.entries; ++e) {
            CTrackKeyBase* key = ReadTrackKey(r, type);
            if (!key) {
                delete map;
                return false;
            }
            map->Insert(key->channel, key);
        }
        // With no store yet, the keys have still been read, because the cursor must pass them to
        // reach the next record; the map is then dropped.
        if (!store || !store->AddKeyframe(h.stretch, h.disabled, map, h.frame, h.length)) delete map;
    }
    return r.ok;
}

bool ReadTags(SeqReader& r, CSequenceBaseTrack* track, int32_t count) {
    if (count > 0) track->EnsureTagMap();
    for (int32_t i = 0; i < count && r.ok; ++i) {
        const int32_t kind = r.I32();
        // A link carries one more integer, the other kinds nothing. An unknown kind adds no tag
        // and consumes nothing beyond its own number.
        if (kind == TAG_LINK) track->AddTag(new TagLink(r.I32()));
        else if (kind == TAG_INVISIBLE || kind == TAG_DISABLE) track->AddTag(new TrackTag(kind));
    }
    return r.ok;
}

bool ReadEmbeddedCurves(SeqReader& r, CSequenceBaseTrack* track, int32_t count) {
    for (int32_t i = 0; i < count && r.ok; ++i) {
        const char* marker = r.Text();
        // An entry without the marker is skipped with just its text consumed, whereas a marked
        // curve that cannot be read fails the whole track.
        if (marker == nullptr || std::strcmp(marker, "QXAnimCurve") != 0) continue;
        CAnimCurve* curve = AnimCurve_LoadRecord(r, true);
        if (!curve) return false;
        track->AddEmbeddedCurve(curve);
    }
    return r.ok;
}

bool ReadEventScripts(SeqReader& r, CSequence* sequence) {
    sequence->eventEntryCount = 0;
    const int32_t count = r.Count(8);
    for (int32_t i = 0; i < count && r.ok; ++i) {
        const int32_t event = r.I32();
        const char* name = r.Text();
        if (name == nullptr || name[0] == '\0') continue;
        int32_t id;
        if (event != -1 && Code_FindFunctionId(name, &id)) sequence->eventScripts->Insert(event, id);
        // Counts every named entry, even one whose script is not found or whose event is -1. A
        // blank name, an unknown script and a known one for event 0 give a count of 2 but a single
        // map entry.
        ++sequence->eventEntryCount;
    }
    return r.ok;
}

bool Sequence_LoadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    SeqReader r{data, data + size, data, "SEQN"};
    // The value is unused; the read moves the cursor on to the count.
    r.U32();
    const int32_t count = r.Count(4);
    // The whole table is taken before the first Seek, which moves the cursor away from it.
    const uint8_t* list = r.Take(4ull * static_cast<uint64_t>(count));
    for (int32_t i = 0; i < count && r.ok; ++i) {
        CSequence* sequence = SequenceManager_NewSequence();
        if (!sequence) return false;
        sequence->fromFile = true;
        const uint32_t offset = ReadU32LE(list + 4ull * i);
        // The sequence was made before this test, so an empty entry still yields one: offsets {A,
        // 0, B} make three sequences, the middle one without a record.
        if (offset == 0) continue;
        if (!r.Seek(offset) || !Sequence_LoadRecord(sequence, r)) return false;
    }
    return r.ok;
}

ChunkReaderRegistration s_sequenceChunk("SEQN", ChunkPass::Main, Sequence_LoadChunk);

}  // namespace

CSequenceBaseTrack* SequenceTrack_LoadRecord(SeqReader& r, int32_t depth) {
    // Top-level tracks come in at depth 0, so depths 0 to 63 load and 64 is refused. This bounds
    // the recursion however the data nests.
    if (depth >= kMaxTrackNesting) {
        r.Fail("tracks nested deeper than %d", kMaxTrackNesting);
        return nullptr;
    }
    const char* typeName = r.Text();
    const char* name = r.Text();
    // Leaving here keeps a failed read from being reported as an unknown track type as well.
    if (!r.ok) return nullptr;
    const int32_t type = TrackTypeOfName(typeName);
    if (type == 0) {
        r.Fail("unknown track type \"%s\"", typeName ? typeName : "");
        return nullptr;
    }
    CSequenceBaseTrack* track = SequenceTrack_New(type);
    track->SetName(name);
    track->subType = r.I32();
    track->traits = r.I32();
    track->applyOnce = r.I32() != 0;
    const int32_t tags = r.Count(4);
    const int32_t curves = r.Count(4);
    const int32_t children = r.Count(kTrackHeaderBytes);
    // Tags come first in the record and are needed first: the link among them decides which store
    // ReadTrackKeyframes fills.
    if (!r.ok || !ReadTags(r, track, tags) || !ReadEmbeddedCurves(r, track, curves)) return nullptr;
    for (int32_t i = 0; i < children; ++i) {
        CSequenceBaseTrack* child = SequenceTrack_LoadRecord(r, depth + 1);
        if (!child) return nullptr;
        CSequenceBaseTrack_AddSubTrack(track, child);
    }
    // A track type without a store slot has no keyframe record, so nothing is read for it.
    if (track->GetKeyframeStoreSlot() != nullptr && !ReadTrackKeyframes(r, track)) return nullptr;
    return track;
}

bool Sequence_LoadRecord(CSequence* sequence, SeqReader& r) {
    sequence->SetName(r.Text());
    sequence->playbackMode = r.I32();
    sequence->playbackSpeed = r.F32();
    sequence->playbackSpeedType = r.I32();
    sequence->length = r.F32();
    sequence->xOrigin = static_cast<float>(r.I32());
    sequence->yOrigin = static_cast<float>(r.I32());
    sequence->volume = r.F32();
    if (!r.ok) return false;
    // Checked before the events are read, since ReadEventKeyframes snaps frames against this
    // length.
    if (!Seq_ValidTime(sequence->length)) {
        r.Fail("sequence \"%s\" has length %g", sequence->name ? sequence->name : "", sequence->length);
        return false;
    }
    if (!ReadEventKeyframes(r, sequence->messageEvents, sequence->length, false)) return false;
    const int32_t tracks = r.Count(kTrackHeaderBytes);
    const TrackList list{&sequence->firstTrack, &sequence->lastTrack};
    for (int32_t i = 0; i < tracks; ++i) {
        CSequenceBaseTrack* track = SequenceTrack_LoadRecord(r, 0);
        if (!track) return false;
        TrackList_PushFront(list, sequence, track, nullptr);
    }
    return r.ok && ReadEventScripts(r, sequence) && ReadEventKeyframes(r, sequence->moments, sequence->length, true);
}
