#pragma once
// What every property accessor of the sequence classes shares: the array
// index of an access, the refusal of an index on a plain property, arrays
// built from objects, and the texts of the messages several classes give.
#include <cstdint>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/ZZObjectBase.h"

inline constexpr const char* kSeqNotAnArray = "trying to index a property which is not an array";
inline constexpr const char* kSeqIndexOutside = "trying to access index %d from an array with %d elements";

// The array index of an access, NO_INDEX for a plain one.
inline int32_t SeqAccessIndex(const RValue* index) {
    return RValue_Kind(index) == KIND_INT64 ? static_cast<int32_t>(index->v64) : RValue_ToInt32(index);
}

// A plain property accessed with an index: reported, and true.
inline bool SeqRefusedIndex(const RValue* index) {
    if (SeqAccessIndex(index) == NO_INDEX) return false;
    ErrorHook_Report("%s", kSeqNotAnArray);
    return true;
}

template <class T>
T* SeqSelf(CInstance* self) {
    return static_cast<T*>(ObjectOf(self));
}

// A new array of the objects (null entries give undefined).
void Seq_ObjectArray(RValue* result, ZZObjectBase* const* objects, int32_t count);
// An indexed read of a list of objects, or the whole list as a new array;
// an index outside the list reports `outsideMessage` with it and the count.
void Seq_ReadObjectList(RValue* result, const RValue* indexValue, ZZObjectBase* const* objects, int32_t count,
                        const char* outsideMessage = kSeqIndexOutside);
// The elements of an array value for a whole-array replacement: false when
// the value is not an array (nothing to do, nothing reported); `items` null
// with a length above 0 when the array holds no element storage.
bool Seq_ArrayItems(const RValue* value, RValue** items, int32_t* length);
