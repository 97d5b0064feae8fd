/*
 * Turns native object lists into script values and opens script arrays for the property setters.
 * Seq_ReadObjectList returns one element or passes the whole list to Seq_ObjectArray, and null
 * entries read as undefined either way. Seq_ArrayItems hands out a pointer to the array's own
 * elements, not a copy, so it is valid only as long as that storage is.
 */
#include "Files/Sequence/SequenceAccess.h"

#include "Files/Sequence/SequenceBase.h"

void Seq_ObjectArray(RValue* result, ZZObjectBase* const* objects, int32_t count) {
    RValueArray* list = Array_Create();
    if (list == nullptr) return;
    if (count > 0) Array_Resize(list, count);
    for (int32_t i = 0; i < count && i < list->length; ++i) {
        if (objects[i]) Sequence_StoreObject(list->ElementAt(i), objects[i]);
        else RValue_InitUndefined(list->ElementAt(i));
    }
    RValue_InitArray(result, list);
}

void Seq_ReadObjectList(RValue* result, const RValue* indexValue, ZZObjectBase* const* objects, int32_t count,
                        const char* outsideMessage) {
    const int32_t index = SeqAccessIndex(indexValue);
    if (index == NO_INDEX) {
        Seq_ObjectArray(result, objects, count);
        return;
    }
    if (index < 0 || index >= count) {
        ErrorHook_Report(outsideMessage, index, count);
        return;
    }
    if (objects[index]) Sequence_StoreObject(result, objects[index]);
    else RValue_InitUndefined(result);
}

bool Seq_ArrayItems(const RValue* value, RValue** items, int32_t* length) {
    if (!RValue_IsArray(value) || value->arr == nullptr) return false;
    *length = value->arr->length;
    *items = value->arr->items;
    return true;
}
