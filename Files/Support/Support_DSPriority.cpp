#include "Files/Support/Support_DSPriority.h"

#include "Files/Support/Support_DSCompare.h"
#include "Files/Support/Support_DSText.h"

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
    if (count >= valuesCapacity) {
        if (!DS_ResizeValues(values, valuesCapacity, count + 16)) return;
        valuesCapacity = count + 16;
        if (!DS_ResizeValues(priorities, prioritiesCapacity, count + 16)) return;
        prioritiesCapacity = count + 16;
    }
    DS_NeedProxy(proxy, DSKIND_PRIORITY, this, value, priority);
    DS_StoreValue(proxy, &values[count], value, false);
    DS_StoreValue(proxy, &priorities[count], priority, false);
    ++count;
}

int32_t CDS_Priority::IndexOfValue(const RValue* value) const {
    for (int32_t i = 0; i < count; ++i)
        if (RValue_Compare(&values[i], value, false, g_DsPrecision) == 0) return i;
    return -1;
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority) {
    const int32_t i = IndexOfValue(value);
    if (i < 0) return;
    DS_NeedProxy(proxy, DSKIND_PRIORITY, this, value, priority);
    RValue_Free(&priorities[i]);
    DS_StoreValue(proxy, &priorities[i], priority, false);
}

RValue* CDS_Priority::FindPriority(const RValue* value) {
    const int32_t i = IndexOfValue(value);
    return i >= 0 ? &priorities[i] : nullptr;
}

int32_t CDS_Priority::ScanExtreme(int direction) const {
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        const int c = RValue_Compare(&priorities[i], &priorities[best], false, g_DsPrecision);
        if (direction < 0 ? c < 0 : c > 0) best = i;
    }
    return best;
}

void CDS_Priority::RemoveAt(int32_t index) {
    RValue_Free(&values[index]);
    RValue_Free(&priorities[index]);
    const int32_t last = count - 1;
    if (index != last) {
        values[index] = values[last];
        priorities[index] = priorities[last];
    }
    RValue_InitReal(&values[last], 0.0);
    RValue_InitReal(&priorities[last], 0.0);
    --count;
}

void CDS_Priority::DeleteValue(const RValue* value) {
    const int32_t i = IndexOfValue(value);
    if (i >= 0) RemoveAt(i);
}

void CDS_Priority::DeleteExtreme(RValue* out, int direction) {
    RValue_Free(out);
    RValue_InitReal(out, 0.0);
    if (count <= 0) return;
    const int32_t i = ScanExtreme(direction);
    RValue_CopyInto(out, &values[i]);
    RemoveAt(i);
}

void CDS_Priority::Clear() {
    for (int32_t i = 0; i < valuesCapacity; ++i) RValue_Free(&values[i]);
    for (int32_t i = 0; i < prioritiesCapacity; ++i) RValue_Free(&priorities[i]);
    count = 0;
    DS_ResizeValues(values, valuesCapacity, 0);
    DS_ResizeValues(priorities, prioritiesCapacity, 0);
    valuesCapacity = prioritiesCapacity = 0;
    DS_DetachProxy(proxy);
}

void CDS_Priority::CopyFrom(const CDS_Priority* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    Clear();
    if (source->proxy) proxy = new DS_GCProxy(DSKIND_PRIORITY, this);
    if (!DS_ResizeValues(values, 0, source->valuesCapacity)) return;
    valuesCapacity = source->valuesCapacity;
    if (!DS_ResizeValues(priorities, 0, source->prioritiesCapacity)) return;
    prioritiesCapacity = source->prioritiesCapacity;
    for (int32_t i = 0; i < source->count; ++i) {
        DS_StoreValue(proxy, &values[i], &source->values[i], false);
        DS_StoreValue(proxy, &priorities[i], &source->priorities[i], false);
    }
    count = source->count;
}

char* CDS_Priority::WriteToString() const {
    CStream stream;
    stream.WriteInteger(DS_VERSION_PRIORITY + 3);
    stream.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) WriteValue(&stream, &priorities[i]);
    for (int32_t i = 0; i < count; ++i) WriteValue(&stream, &values[i]);
    return DS_StreamToText(stream);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy) {
    CStream stream;
    int32_t mode = 0;
    if (!DS_OpenText(text, stream, DS_VERSION_PRIORITY, legacy, &mode)) return false;
    const int32_t stored = static_cast<int32_t>(stream.ReadInteger());
    if (!DS_CountPlausible(stream, stored)) return false;
    Clear();
    if (stored <= 0) return true;
    if (!DS_ResizeValues(priorities, 0, stored) || !DS_ResizeValues(values, 0, stored)) return false;
    valuesCapacity = prioritiesCapacity = stored;
    for (int32_t i = 0; i < stored; ++i) DS_ReadStore(proxy, DSKIND_PRIORITY, this, &priorities[i], stream, mode);
    for (int32_t i = 0; i < stored; ++i) DS_ReadStore(proxy, DSKIND_PRIORITY, this, &values[i], stream, mode);
    count = stored;
    return true;
}
