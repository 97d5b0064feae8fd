// The properties of keyframes ("SequenceKeyframe") and the "keyframes"
// member of every store: frame, length, flags, the channel map as an array
// sorted by channel, and whole-array replacements.
#include "Files/Code/NativeClass.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceInterfaces.h"

namespace {

// One pointer serves all keyframes: Keyframe_InitScriptInterface passes its address to
// NativeClass_Setup for each of them.
ZZObjectBase* s_keyframePrototype = nullptr;

// The field is a template argument, so frame and length share one body. Getters find the index in
// args[0], and a refused index leaves result unwritten.
template <float Keyframe::*Field>
void GetKeyframeFloat(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<Keyframe>(self)->*Field);
}

// Setters take the value in args[0] and the index in args[1]. Touch and the edit count follow the
// write, so a refused access counts as no edit.
template <float Keyframe::*Field>
void SetKeyframeFloat(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    SeqSelf<Keyframe>(self)->*Field = static_cast<float>(RValue_ToReal(args[0]));
    SeqSelf<Keyframe>(self)->Touch();
    ++KeyframeTimeEdits;
}

template <bool Keyframe::*Field>
void GetFlag(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<Keyframe>(self)->*Field ? 1 : 0);
}

template <bool Keyframe::*Field>
void SetFlag(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    SeqSelf<Keyframe>(self)->*Field = RValue_ToBool(args[0]);
    SeqSelf<Keyframe>(self)->Touch();
    ++KeyframeTimeEdits;
}

// An indexed read walks the hash map in slot order, while a whole read builds a new array sorted
// by channel. Index 0 and element 0 of that array can therefore be different channels.
void GetKeyframeChannels(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const KeyChannelMap* map = SeqSelf<Keyframe>(self)->channels;
    const int32_t index = SeqAccessIndex(args[0]);
    if (index != NO_INDEX) {
        // The index-th occupied entry in the map's own order.
        if (index >= 0 && index < map->count) {
            int32_t seen = 0;
            for (int32_t i = 0; i < map->capacity; ++i) {
                if (map->entries[i].hash == 0) continue;
                // Counts occupied slots up to the wanted one. With slots 1 and 3 in use and index
                // 1, slot 1 compares 0 and is passed over, then slot 3 compares 1 and is taken.
                if (seen++ != index) continue;
                if (map->entries[i].value) Sequence_StoreObject(result, map->entries[i].value);
                return;
            }
        }
        ErrorHook_Report(kSeqIndexOutside, index, map->count);
        return;
    }
    RValueArray* list = Array_Create();
    if (list == nullptr) return;
    if (map->count > 0) Array_Resize(list, map->count);
    // Entries without a value are skipped, so n can end below map->count. The sort covers just the
    // first n elements and the resize after it drops the unused tail.
    int32_t n = 0;
    for (int32_t i = 0; i < map->capacity && n < list->length; ++i)
        if (map->entries[i].hash != 0 && map->entries[i].value) Sequence_StoreObject(list->ElementAt(n++), map->entries[i].value);
    // Adjacent exchanges until a pass makes none.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < n; ++i) {
            RValue* a = list->ElementAt(i);
            RValue* b = list->ElementAt(i + 1);
            // The comparison must stay strict: exchanging equal channels would make every pass
            // report a swap and the loop would not end. Channels 3, 1, 2 become 1, 2, 3 in one
            // pass, and a second pass finds nothing to do.
            if (static_cast<CTrackKeyBase*>(a->obj)->channel > static_cast<CTrackKeyBase*>(b->obj)->channel) {
                const RValue held = *a;
                *a = *b;
                *b = held;
                swapped = true;
            }
        }
    }
    if (n < list->length) Array_Resize(list, n);
    RValue_InitArray(result, list);
}

// Replaces the whole map in two stages: every entry is checked first, then the old entries go and
// the new ones are inserted. A bad entry thus leaves the old channels in place, and an empty array
// clears them.
void SetKeyframeChannels(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqAccessIndex(args[1]) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the channels property");
        return;
    }
    RValue* items;
    int32_t length = 0;
    if (!Seq_ArrayItems(args[0], &items, &length)) return;
    if (length > 0 && items == nullptr) {
        ErrorHook_Report("Invalid array passed to channels property");
        return;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (!Sequence_ObjectOfKind(&items[i], OBJKIND_TRACKKEY)) {
            ErrorHook_Report("Entry %d in array passed to channels property is not an keyframe channel", i);
            return;
        }
    }
    Keyframe* keyframe = SeqSelf<Keyframe>(self);
    KeyChannelMap* map = keyframe->channels;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->entries[i].hash == 0) continue;
        // The callback gets the key and value while the slot still counts as occupied; a hash of 0
        // then marks it empty. Capacity is kept, and count is reset by hand because the slots are
        // cleared directly.
        if (map->onRemove) map->onRemove(&map->entries[i].key, &map->entries[i].value);
        map->entries[i].hash = 0;
    }
    map->count = 0;
    for (int32_t i = 0; i < length; ++i) {
        auto* key = static_cast<CTrackKeyBase*>(items[i].obj);
        // The key's own channel number decides where it is filed, not its position in the script's
        // array.
        map->Insert(key->channel, key);
        GC_WriteBarrier(keyframe, key);
    }
    keyframe->Touch();
}

constexpr NativeAccessor kKeyframeAccessors[] = {
    {"frame", GetKeyframeFloat<&Keyframe::frame>, SetKeyframeFloat<&Keyframe::frame>},
    {"length", GetKeyframeFloat<&Keyframe::length>, SetKeyframeFloat<&Keyframe::length>},
    {"stretch", GetFlag<&Keyframe::stretch>, SetFlag<&Keyframe::stretch>},
    {"disabled", GetFlag<&Keyframe::disabled>, SetFlag<&Keyframe::disabled>},
    {"channels", GetKeyframeChannels, SetKeyframeChannels},
};

void GetStoreKeyframes(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    KeyframeStore_ReadKeyframes(result, args[0], SeqSelf<CKeyFrameStore>(self));
}

void SetStoreKeyframes(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    KeyframeStore_ReplaceFromValue(SeqSelf<CKeyFrameStore>(self), args[0], args[1]);
}

}  // namespace

void Keyframe_InitScriptInterface(Keyframe* keyframe) {
    NativeClass_Setup(keyframe, &s_keyframePrototype, "SequenceKeyframe", "SequenceKeyframePrototype",
                      kKeyframeAccessors);
}

void KeyframeStore_InitScriptInterface(CKeyFrameStore* store) {
    ZZObjectBase* object = store;
    Struct_InitObject(&object);
    store->className = "SequenceKeyframeStore";
    RValue property;
    Property_CreateValue(&property, store, GetStoreKeyframes, SetStoreKeyframes);
    // Without a property object the store simply has no "keyframes" member.
    if (property.obj) store->AddValue("keyframes", &property, 0);
}

// The cast reads Keyframe pointers as base pointers without adjusting them, so ZZObjectBase has to
// stay at the very start of Keyframe.
void KeyframeStore_ReadKeyframes(RValue* result, const RValue* indexValue, const CKeyFrameStore* store) {
    Seq_ReadObjectList(result, indexValue, reinterpret_cast<ZZObjectBase* const*>(store->keys), store->count);
}

// Shared by the store's own property and the event properties of a sequence. The keys keep the
// order of the array; nothing here sorts them by frame.
void KeyframeStore_ReplaceFromValue(CKeyFrameStore* store, const RValue* value, const RValue* indexValue) {
    if (SeqAccessIndex(indexValue) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the keyframes property");
        return;
    }
    RValue* items;
    int32_t length = 0;
    if (!Seq_ArrayItems(value, &items, &length)) return;
    if (length > 0 && items == nullptr) return;
    for (int32_t i = 0; i < length; ++i) {
        if (!Sequence_ObjectOfKind(&items[i], OBJKIND_KEYFRAME)) {
            ErrorHook_Report("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
    }
    // Room is secured before anything changes, so a failed Reserve leaves the old count standing.
    if (!store->Reserve(length)) return;
    store->InvalidateTimes();
    store->Touch();
    store->count = length;
    for (int32_t i = 0; i < length; ++i) {
        store->keys[i] = static_cast<Keyframe*>(items[i].obj);
        GC_WriteBarrier(store, store->keys[i]);
    }
}
