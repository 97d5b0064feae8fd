// The properties of curve points ("CurvePoint"), channels
// ("AnimationCurveChannel") and curves ("AnimationCurve"). Every change
// takes a stamp, so that what was sampled from a curve is sampled again.
#include "Files/Base/AssetNames.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/SharedString.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Platform/MemoryManager.h"

namespace {

// Exposes the fields of points, channels and curves to scripts through getters and setters listed
// in three accessor tables. A getter finds the array index in args[0]; a setter finds the new
// value in args[0] and the index in args[1]. Single-valued properties refuse an index, while the
// two list properties can be read by element but only replaced whole. Setters store first and call
// Touch last, so that cached samples are seen to be out of date. The constructors attach the
// tables through the three setup functions at the end.
constexpr const char* kEntryOutside = "Trying to access entry %d in an array with %d elements";

// These start out null and are passed by address to NativeClass_Setup, one for each kind of
// object.
ZZObjectBase* s_pointPrototype = nullptr;
ZZObjectBase* s_channelPrototype = nullptr;
ZZObjectBase* s_curvePrototype = nullptr;

template <float CCurvePoint::*Field>
void GetPointField(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<CCurvePoint>(self)->*Field);
}

template <float CCurvePoint::*Field>
void SetPointField(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    CCurvePoint* point = SeqSelf<CCurvePoint>(self);
    // The script's real is narrowed to single precision, so 0.1 reads back as roughly
    // 0.1000000015.
    point->*Field = static_cast<float>(RValue_ToReal(args[0]));
    // A point has no link to the channels that hold it. Its new stamp is how they learn, at their
    // next evaluation, that their samples are old.
    point->Touch();
}

void GetChannelName(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const char* name = SeqSelf<CAnimCurveChannel>(self)->name;
    // A name that was never set is null and reads as an empty string.
    RValue_InitString(result, name ? name : "");
}

void SetChannelName(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    CAnimCurveChannel* channel = SeqSelf<CAnimCurveChannel>(self);
    channel->SetName(Arg_GetString(args[0], 0));
    // Pending point changes must be sampled before the channel takes its new stamp. If the channel
    // stands at 5 and a point at 7, a Touch giving 8 would make that point look already sampled.
    channel->UpdateSamples();
    channel->Touch();
}

template <int32_t CAnimCurveChannel::*Field>
void GetChannelInt(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SeqSelf<CAnimCurveChannel>(self)->*Field);
}

template <int32_t CAnimCurveChannel::*Field>
void SetChannelInt(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    CAnimCurveChannel* channel = SeqSelf<CAnimCurveChannel>(self);
    // The number is stored unchecked: a type other than Catmull-Rom or Bezier is sampled as
    // linear, and iterations below 1 leave a curved channel with just its last point's sample.
    channel->*Field = RValue_ToInt32(args[0]);
    // Type and iterations shape the samples, yet no point's stamp tells of the change, so the list
    // is emptied to force a rebuild.
    channel->sampleCount = 0;
    channel->Touch();
}

void GetPoints(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const CAnimCurveChannel* channel = SeqSelf<CAnimCurveChannel>(self);
    // The cast relies on ZZObjectBase sitting at the very start of CCurvePoint; another base class
    // placed before it would break the read.
    Seq_ReadObjectList(result, args[0], reinterpret_cast<ZZObjectBase* const*>(channel->points), channel->pointCount,
                       kEntryOutside);
}

// A list of objects of one kind copied out of an array value; null (with
// the count message reported) when an element is of another kind.
template <class T>
T** CheckedObjectList(const RValue* value, int32_t kind, const char* entryMessage, int32_t* count, bool* ok) {
    *ok = false;
    RValue* items;
    int32_t length = 0;
    if (!Seq_ArrayItems(value, &items, &length)) return nullptr;
    // Every element is checked before memory is taken, so one wrong entry leaves the property as
    // it was.
    for (int32_t i = 0; i < length; ++i) {
        if (items == nullptr || !Sequence_ObjectOfKind(&items[i], kind)) {
            ErrorHook_Report(entryMessage, i);
            return nullptr;
        }
    }
    // An empty array is a success that also returns null, which is why callers test ok and not the
    // pointer.
    T** list = nullptr;
    if (length > 0) {
        list = static_cast<T**>(MemoryManager::Alloc(sizeof(T*) * static_cast<uint64_t>(length), __FILE__, __LINE__, true));
        if (list == nullptr) return nullptr;
        // Only pointers are copied: the script's array and the new list refer to the same objects,
        // so later edits through either are shared.
        for (int32_t i = 0; i < length; ++i) list[i] = static_cast<T*>(items[i].obj);
    }
    *count = length;
    *ok = true;
    return list;
}

void SetPoints(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqAccessIndex(args[1]) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the points property");
        return;
    }
    int32_t count = 0;
    bool ok;
    CCurvePoint** list = CheckedObjectList<CCurvePoint>(
        args[0], OBJKIND_CURVEPOINT, "Entry %d in array passed to points property is not a point", &count, &ok);
    if (!ok) return;
    CAnimCurveChannel* channel = SeqSelf<CAnimCurveChannel>(self);
    // The channel now owns the list, so it is not freed here, and its samples are emptied by the
    // same call.
    channel->SetPoints(list, count);
    channel->Touch();
}

void GetCurveName(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const char* name = SeqSelf<CAnimCurve>(self)->name;
    RValue_InitString(result, name ? name : "");
}

void SetCurveName(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    CAnimCurve* curve = SeqSelf<CAnimCurve>(self);
    curve->SetName(Arg_GetString(args[0], 0));
    curve->HasChangedSince(curve->changeStamp);
    curve->Touch();
    // Renaming a curve that holds no slot leaves the asset names alone.
    if (AnimCurve_InTable(curve)) AssetNames_Changed();
}

void GetCurveChannels(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const CAnimCurve* curve = SeqSelf<CAnimCurve>(self);
    Seq_ReadObjectList(result, args[0], reinterpret_cast<ZZObjectBase* const*>(curve->channels), curve->channelCount,
                       kEntryOutside);
}

void SetCurveChannels(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqAccessIndex(args[1]) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the channels property");
        return;
    }
    int32_t count = 0;
    bool ok;
    CAnimCurveChannel** list = CheckedObjectList<CAnimCurveChannel>(
        args[0], OBJKIND_ANIMCURVECHANNEL, "Entry %d in array passed to channels property is not an animation curve channel",
        &count, &ok);
    if (!ok) return;
    CAnimCurve* curve = SeqSelf<CAnimCurve>(self);
    // The curve takes over the list. Channels keep their own samples, so one that was already
    // evaluated need not be sampled again for being moved.
    curve->SetChannels(list, count);
    curve->HasChangedSince(curve->changeStamp);
    curve->Touch();
}

// The Bezier handles have no entry, so this table gives scripts no way to read or change them.
constexpr NativeAccessor kPointAccessors[] = {
    {"posx", GetPointField<&CCurvePoint::posx>, SetPointField<&CCurvePoint::posx>},
    {"value", GetPointField<&CCurvePoint::value>, SetPointField<&CCurvePoint::value>},
};
// Type and iterations share one setter template because both require the samples to be dropped,
// while name and points need steps of their own.
constexpr NativeAccessor kChannelAccessors[] = {
    {"name", GetChannelName, SetChannelName},
    {"type", GetChannelInt<&CAnimCurveChannel::type>, SetChannelInt<&CAnimCurveChannel::type>},
    {"iterations", GetChannelInt<&CAnimCurveChannel::iterations>, SetChannelInt<&CAnimCurveChannel::iterations>},
    {"points", GetPoints, SetPoints},
};
constexpr NativeAccessor kCurveAccessors[] = {
    {"name", GetCurveName, SetCurveName},
    {"channels", GetCurveChannels, SetCurveChannels},
};

}  // namespace

// Runs inside the CCurvePoint constructor, so a point has its properties as soon as it exists.
void CurvePoint_InitScriptInterface(CCurvePoint* point) {
    NativeClass_Setup(point, &s_pointPrototype, "CurvePoint", "CurvePointPrototype", kPointAccessors);
}

void AnimCurveChannel_InitScriptInterface(CAnimCurveChannel* channel) {
    NativeClass_Setup(channel, &s_channelPrototype, "AnimationCurveChannel", "AnimationCurveChannelPrototype",
                      kChannelAccessors);
}

void AnimCurve_InitScriptInterface(CAnimCurve* curve) {
    NativeClass_Setup(curve, &s_curvePrototype, "AnimationCurve", "AnimationCurvePrototype", kCurveAccessors);
}
