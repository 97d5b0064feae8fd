// The properties of key data: "channel" for every kind, then each kind's
// own, with their conversions and messages. Each kind has a prototype of
// its own, so that two kinds never share a property list.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Files/Sequence/TrackKeys.h"
#include "Platform/MemoryManager.h"

namespace {

void GetKeyChannel(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<CTrackKeyBase>(self)->channel);
}

// The layout the other setters here follow: Touch first, then the index test, then the store.
// Touch therefore runs even when the write is refused, and a new setter should keep this order to
// behave like the rest.
void SetKeyChannel(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    SeqSelf<CTrackKeyBase>(self)->channel = RValue_ToInt32(args[0]);
}

// The int32 field of an index key (sprite, object, particle system, frame).
void GetKeyIndex(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    // The accessor works on CIndexTrackKey, so it belongs only in tables whose key kind has that
    // layout. Four tables use it under different property names, all reading the same field.
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<CIndexTrackKey>(self)->index);
}

void SetKeyIndex(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    SeqSelf<CIndexTrackKey>(self)->index = RValue_ToInt32(args[0]);
}

// The class and field are fixed by the table entry that names the template. K must be the class of
// the keys that table is given to, since self is treated as a K.
template <class K, int32_t K::*Field>
void GetIntField(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<K>(self)->*Field);
}

template <class K, int32_t K::*Field>
void SetIntField(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    SeqSelf<K>(self)->*Field = RValue_ToInt32(args[0]);
}

template <class K, bool K::*Field>
void GetBoolField(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    // Scripts receive the number 1 or 0.
    RValue_InitReal(result, SeqSelf<K>(self)->*Field ? 1 : 0);
}

template <class K, bool K::*Field>
void SetBoolField(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    SeqSelf<K>(self)->*Field = RValue_ToBool(args[0]);
}

template <class K, char* K::*Field>
void GetTextField(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const char* text = SeqSelf<K>(self)->*Field;
    // A key whose text was never set holds null; the script then sees an empty string, so it need
    // not handle a missing value.
    RValue_InitString(result, text ? text : "");
}

template <class K, char* K::*Field>
void SetTextField(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    K* key = SeqSelf<K>(self);
    // The key owns a duplicate of its text. The duplicate is made before the old block is freed,
    // so the argument is still readable even if its text should lie in that very block.
    char* copy = MemoryManager_StrDup(Arg_GetString(args[0], 0));
    MemoryManager::Free(key->*Field);
    key->*Field = copy;
}

// Both alignments share one integer: horizontal in the low byte, vertical above it. For 0x0201
// this returns 1 and GetAlignmentV returns 2.
void GetAlignmentH(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitInt32(result, SeqSelf<CTextTrackKey>(self)->alignment & 0xFF);
}

void SetAlignmentH(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CTextTrackKey* key = SeqSelf<CTextTrackKey>(self);
    // Only the low byte is replaced: 0x0201 set to 2 becomes 0x0202. The mask on the new value
    // keeps a larger number, such as 258, from spilling into the vertical part; it is stored as 2.
    key->alignment = (key->alignment & ~0xFF) | (RValue_ToInt32(args[0]) & 0xFF);
}

void GetAlignmentV(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitInt32(result, SeqSelf<CTextTrackKey>(self)->alignment >> 8);
}

void SetAlignmentV(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CTextTrackKey* key = SeqSelf<CTextTrackKey>(self);
    // The mirror of SetAlignmentH: 0x0202 set to 1 becomes 0x0102. Anything above the low 16 bits
    // is dropped, as only the low byte of the old word is kept.
    key->alignment = ((RValue_ToInt32(args[0]) & 0xFF) << 8) | (key->alignment & 0xFF);
}

void GetKeySequence(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    // The key stores a sequence index and no pointer, so the object is looked up on each read. An
    // index that finds no sequence gives -1.
    if (CSequence* sequence = SequenceManager_GetSequence(SeqSelf<CIndexTrackKey>(self)->index))
        Sequence_StoreObject(result, sequence);
    else RValue_InitReal(result, -1);
}

void SetKeySequence(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CIndexTrackKey* key = SeqSelf<CIndexTrackKey>(self);
    // A sequence object is accepted as well as a number, and only its index is kept.
    if (auto* sequence = static_cast<CSequence*>(Sequence_ObjectOfKind(args[0], OBJKIND_SEQUENCE))) {
        key->index = sequence->index;
        return;
    }
    // The number is looked up before it is stored, so one that finds no sequence is reported and
    // the key keeps its earlier index.
    CSequence* sequence = SequenceManager_GetSequence(RValue_ToInt32(args[0]));
    if (sequence == nullptr) {
        ErrorHook_Report("Invalid sequence passed to sequence property of keyframe channel");
        return;
    }
    key->index = sequence->index;
}

void GetRealValue(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<CCurveTrackKey>(self)->value);
}

void SetRealValue(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CCurveTrackKey* key = SeqSelf<CCurveTrackKey>(self);
    key->value = static_cast<float>(RValue_ToReal(args[0]));
    // A plain value takes the place of a curve: SetRealValue and SetColour both end with
    // ClearCurve, and a script that wants value and curve must set the curve last.
    key->ClearCurve();
}

// The word has alpha in its top byte and red in its lowest, while scripts count alpha as 0. The
// shift table joins the two: for 0x800040FF, which 0 gives 128/255, 1 gives 1, 2 gives 64/255 and
// 3 gives 0. The caller must keep which within 0 to 3.
float ColourComponent(uint32_t colour, int32_t which) {
    // Alpha, red, green, blue.
    static constexpr int kShift[4] = {24, 0, 8, 16};
    return static_cast<float>((colour >> kShift[which]) & 0xFFu) / 255.0f;
}

void GetColour(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const uint32_t colour = SeqSelf<CCurveTrackKey>(self)->colour;
    const int32_t index = SeqAccessIndex(args[0]);
    if (index != NO_INDEX) {
        if (index < 0 || index > 3) {
            ErrorHook_Report(kSeqIndexOutside, index, 4);
            return;
        }
        RValue_InitReal(result, ColourComponent(colour, index));
        return;
    }
    // If no array can be made the result stays as it was. Otherwise it is filled first and handed
    // to the result last, so a script cannot receive a half-filled one.
    RValueArray* list = Array_Create();
    if (list == nullptr) return;
    Array_Resize(list, 4);
    // The second condition covers a resize that did not reach four elements; the loop then stops
    // at the real length.
    for (int32_t i = 0; i < 4 && i < list->length; ++i) RValue_InitReal(list->ElementAt(i), ColourComponent(colour, i));
    RValue_InitArray(result, list);
}

// Truncates and keeps the low byte, so out-of-range input wraps instead of clamping: 0.5 gives
// 127, 1.0 gives 255, 1.5 gives 382 and thus 126, and -0.1 gives -25 and thus 231.
uint32_t ColourByte(RValue* component) {
    return static_cast<uint32_t>(Double_TruncToInt64(RValue_ToReal(component) * 255.0)) & 0xFFu;
}

// Reading accepts a component index, but writing takes the whole colour only. A number is stored
// unchanged, so its lowest byte is red: 0xFF0000FF reads back as alpha 1, red 1, green 0 and blue
// 0. An array is [alpha, red, green, blue] and goes through ColourByte.
void SetColour(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CCurveTrackKey* key = SeqSelf<CCurveTrackKey>(self);
    const RValue* value = args[0];
    if (RValue_IsArray(value)) {
        RValue* items;
        int32_t length = 0;
        if (!Seq_ArrayItems(value, &items, &length) || length != 4 || items == nullptr) {
            ErrorHook_Report("Invalid array passed to color property");
            return;
        }
        // Element 0, the alpha, goes to the top byte and elements 1 to 3 fill the word from the
        // bottom: [1, 1, 0.5, 0] is stored as 0xFF007FFF.
        key->colour = ColourByte(&items[1]) | ColourByte(&items[2]) << 8 | ColourByte(&items[3]) << 16 |
                      ColourByte(&items[0]) << 24;
    } else {
        // Through 64 bits: a word with the top bit set keeps it.
        key->colour = static_cast<uint32_t>(RValue_ToInt64(value));
    }
    key->ClearCurve();
}

void GetCurve(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    if (CAnimCurve* curve = SeqSelf<CCurveTrackKey>(self)->Curve()) Sequence_StoreObject(result, curve);
    else RValue_InitReal(result, -1);
}

// Takes a curve object or a curve number. The curve is found before anything on the key's curve
// changes, so an invalid value is reported and the earlier curve stays.
void SetCurve(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CCurveTrackKey* key = SeqSelf<CCurveTrackKey>(self);
    auto* curve = static_cast<CAnimCurve*>(Sequence_ObjectOfKind(args[0], OBJKIND_ANIMCURVE));
    if (curve == nullptr) {
        curve = AnimCurve_Get(RValue_ToInt32(args[0]));
        if (curve == nullptr) {
            ErrorHook_Report("Invalid curve passed to curve property of keyframe channel");
            return;
        }
    }
    // This has to come before the stores below, which set the fields that say which curve the key
    // has; called after them it would undo the new setting.
    key->ClearCurve();
    // A curve in the table is remembered by its index. One outside it has no index to find it by,
    // so the key keeps the pointer itself, without copying the curve, and marks it as embedded.
    if (AnimCurve_InTable(curve)) {
        key->curveIndex = curve->index;
    } else {
        key->embeddedCurve = curve;
        key->curveIsEmbedded = 1;
    }
    // Tells the garbage collector that the key now refers to the curve. It comes after the store
    // and runs for both cases; without it the collector could miss a reference from an older key
    // to a newer curve.
    GC_WriteBarrier(key, curve);
}

void GetEvents(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const CMessageEventKey* key = SeqSelf<CMessageEventKey>(self);
    const int32_t index = SeqAccessIndex(args[0]);
    if (index != NO_INDEX) {
        // With no messages the count is 0, so each index is reported, 0 included. The result is
        // left untouched in that case.
        if (index < 0 || index >= key->messageCount) {
            ErrorHook_Report("Trying to access entry %d in an array with %d elements", index, key->messageCount);
            return;
        }
        RValue_InitString(result, key->messages[index] ? key->messages[index] : "");
        return;
    }
    RValueArray* list = Array_Create();
    if (list == nullptr) return;
    // The resize is skipped for a key without messages, which then reads as an empty array and not
    // as an undefined value.
    if (key->messageCount > 0) Array_Resize(list, key->messageCount);
    for (int32_t i = 0; i < key->messageCount && i < list->length; ++i)
        RValue_InitString(list->ElementAt(i), key->messages[i] ? key->messages[i] : "");
    RValue_InitArray(result, list);
}

// Replaces the whole list or nothing. All entries are checked before memory is taken or the key's
// messages change, so one bad entry leaves the earlier events in place.
void SetEvents(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CTrackKeyBase>(self)->Touch();
    if (SeqAccessIndex(args[1]) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the events property");
        return;
    }
    RValue* items;
    int32_t length = 0;
    if (!Seq_ArrayItems(args[0], &items, &length)) return;
    if (length > 0 && items == nullptr) {
        ErrorHook_Report("Invalid array passed to events property");
        return;
    }
    for (int32_t i = 0; i < length; ++i) {
        // The first entry that is not a string stops the check, and its position, counted from 0,
        // goes into the report. A string value without text behind it is refused too, because the
        // copy below reads that text.
        if (!RValue_IsString(&items[i]) || items[i].str == nullptr) {
            ErrorHook_Report("Entry %d in array passed to events property is not a string", i);
            return;
        }
    }
    // An empty array is valid input: it reaches SetMessages as null with a length of 0.
    char** list = nullptr;
    if (length > 0) {
        list = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * static_cast<uint64_t>(length), __FILE__, __LINE__, true));
        if (list == nullptr) return;
        // Each text is duplicated, so the key's messages do not depend on the strings in the
        // script's array, which may change or go away later.
        for (int32_t i = 0; i < length; ++i) list[i] = MemoryManager_StrDup(SharedString_Text(items[i].str));
    }
    // The list and its texts are handed over here and not freed afterwards, so this function must
    // not touch them once the call is made.
    SeqSelf<CMessageEventKey>(self)->SetMessages(list, length);
}

// Each table repeats "channel" because a key gets exactly one table and nothing is inherited from
// another. A property meant for all kinds has to be added to each of them.
constexpr NativeAccessor kChannelOnly[] = {{"channel", GetKeyChannel, SetKeyChannel}};
constexpr NativeAccessor kGraphic[] = {{"channel", GetKeyChannel, SetKeyChannel}, {"spriteIndex", GetKeyIndex, SetKeyIndex}};
constexpr NativeAccessor kInstance[] = {{"channel", GetKeyChannel, SetKeyChannel}, {"objectIndex", GetKeyIndex, SetKeyIndex}};
constexpr NativeAccessor kParticle[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                        {"particleSystemIndex", GetKeyIndex, SetKeyIndex}};
constexpr NativeAccessor kSpriteFrames[] = {{"channel", GetKeyChannel, SetKeyChannel}, {"imageIndex", GetKeyIndex, SetKeyIndex}};
constexpr NativeAccessor kSequence[] = {{"channel", GetKeyChannel, SetKeyChannel}, {"sequence", GetKeySequence, SetKeySequence}};
// These fields belong to CAudioTrackKey, so the table must stay with the audio kind; the template
// arguments name the class twice and both must match.
constexpr NativeAccessor kAudio[] = {
    {"channel", GetKeyChannel, SetKeyChannel},
    {"soundIndex", GetIntField<CAudioTrackKey, &CAudioTrackKey::soundIndex>,
     SetIntField<CAudioTrackKey, &CAudioTrackKey::soundIndex>},
    {"emitterIndex", GetIntField<CAudioTrackKey, &CAudioTrackKey::emitterIndex>,
     SetIntField<CAudioTrackKey, &CAudioTrackKey::emitterIndex>},
    {"playbackMode", GetIntField<CAudioTrackKey, &CAudioTrackKey::playbackMode>,
     SetIntField<CAudioTrackKey, &CAudioTrackKey::playbackMode>},
};
constexpr NativeAccessor kText[] = {
    {"channel", GetKeyChannel, SetKeyChannel},
    {"text", GetTextField<CTextTrackKey, &CTextTrackKey::text>, SetTextField<CTextTrackKey, &CTextTrackKey::text>},
    {"wrap", GetBoolField<CTextTrackKey, &CTextTrackKey::wrap>, SetBoolField<CTextTrackKey, &CTextTrackKey::wrap>},
    {"alignmentV", GetAlignmentV, SetAlignmentV},
    {"alignmentH", GetAlignmentH, SetAlignmentH},
    {"fontIndex", GetIntField<CTextTrackKey, &CTextTrackKey::fontIndex>,
     SetIntField<CTextTrackKey, &CTextTrackKey::fontIndex>},
};
constexpr NativeAccessor kBool[] = {
    {"channel", GetKeyChannel, SetKeyChannel},
    {"value", GetBoolField<CBoolTrackKey, &CBoolTrackKey::value>, SetBoolField<CBoolTrackKey, &CBoolTrackKey::value>},
};
constexpr NativeAccessor kString[] = {
    {"channel", GetKeyChannel, SetKeyChannel},
    {"value", GetTextField<CStringTrackKey, &CStringTrackKey::value>,
     SetTextField<CStringTrackKey, &CStringTrackKey::value>},
};
// Both spellings lead to the same pair of functions, so a key has one colour whichever name a
// script uses.
constexpr NativeAccessor kColour[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                      {"color", GetColour, SetColour},
                                      {"colour", GetColour, SetColour},
                                      {"curve", GetCurve, SetCurve}};
constexpr NativeAccessor kReal[] = {
    {"channel", GetKeyChannel, SetKeyChannel}, {"value", GetRealValue, SetRealValue}, {"curve", GetCurve, SetCurve}};
constexpr NativeAccessor kMessage[] = {{"channel", GetKeyChannel, SetKeyChannel}, {"events", GetEvents, SetEvents}};

// One row per key kind: what to search for, what to call the class and which properties it has.
// The rows are not const because the prototype slot is filled in place.
struct KeyClass {
    int32_t kind;
    const char* className;
    const char* prototypeName;
    const NativeAccessor* table;
    size_t count;
    // Null at first. Its address is passed to NativeClass_Setup for each key of the kind, so all
    // keys of one kind share this slot.
    ZZObjectBase* prototype;
};

// The name must be a string literal, since "Prototype" is joined to it by the compiler. The table
// must be a real array and not a pointer, or the division would give a wrong count; kAudio gives
// 4.
#define QX_KEY_CLASS(kind, name, table) {kind, name, name "Prototype", table, sizeof(table) / sizeof(table[0]), nullptr}
// The real and audio-effect kinds use the same property table but have separate rows, and so
// separate class names and prototypes.
KeyClass s_keyClasses[] = {
    QX_KEY_CLASS(KEY_GRAPHIC, "SequenceGraphicKeyframeData", kGraphic),
    QX_KEY_CLASS(KEY_AUDIO, "SequenceAudioKeyframeData", kAudio),
    QX_KEY_CLASS(KEY_REAL, "SequenceRealKeyframeData", kReal),
    QX_KEY_CLASS(KEY_COLOUR, "SequenceColourKeyframeData", kColour),
    QX_KEY_CLASS(KEY_BOOL, "SequenceBoolKeyframeData", kBool),
    QX_KEY_CLASS(KEY_STRING, "SequenceStringKeyframeData", kString),
    QX_KEY_CLASS(KEY_SEQUENCE, "SequenceSequenceKeyframeData", kSequence),
    QX_KEY_CLASS(KEY_SPRITEFRAMES, "SequenceSpriteFramesKeyframeData", kSpriteFrames),
    QX_KEY_CLASS(KEY_INSTANCE, "SequenceInstanceKeyframeData", kInstance),
    QX_KEY_CLASS(KEY_MESSAGE, "SequenceMessageEventKeyframeData", kMessage),
    QX_KEY_CLASS(KEY_MOMENT, "SequenceKeyframeData", kChannelOnly),
    QX_KEY_CLASS(KEY_TEXT, "SequenceTextKeyframeData", kText),
    QX_KEY_CLASS(KEY_PARTICLE, "SequenceParticleKeyframeData", kParticle),
    QX_KEY_CLASS(KEY_AUDIOEFFECT, "SequenceAudioEffectKeyframeData", kReal),
};
#undef QX_KEY_CLASS

}  // namespace

// Finds the row by keyKind, so the kind has to be set on the key before this call. A kind with no
// row falls out of the loop and the key gets no script properties, without a report.
void TrackKey_InitScriptInterface(CTrackKeyBase* key) {
    // The row is taken by reference: with a copy, &c.prototype would point at a local that is gone
    // after the loop, and the shared slot would stay null.
    for (KeyClass& c : s_keyClasses) {
        if (c.kind != key->keyKind) continue;
        NativeClass_Setup(key, &c.prototype, c.className, c.prototypeName, c.table, c.count);
        return;
    }
}
