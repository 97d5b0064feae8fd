#include "Files/Support/Support_DSMap.h"

#include <atomic>
#include <cstring>

#include "Files/Code/RValueConvert.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_CRC32.h"
#include "Files/Support/Support_DSCompare.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_DSText.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr uint32_t kInitialIndexCapacity = 16;

// The key hashes are CRC registers, linear in the key's bytes: keys that
// differ only in a few characters share many low bits. The index spreads them
// by a multiplicative mix before probing.
inline uint32_t IndexHome(uint32_t hash, uint32_t mask) {
    return static_cast<uint32_t>((uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool SetAcceptsKey(uint32_t kind) {
    switch (kind) {
    case KIND_NUMBER: case KIND_STRING: case KIND_ARRAY: case KIND_PTR: case KIND_UNDEFINED:
    case KIND_OBJECT: case KIND_INT32: case KIND_INT64: case KIND_BOOL: case KIND_REF: return true;
    default: return false;
    }
}

DsMapNode* NewNode() {
    return static_cast<DsMapNode*>(MemoryManager::Alloc(sizeof(DsMapNode), __FILE__, __LINE__, true));
}

void FreeNode(DsMapNode* node) {
    RValue_Free(&node->key);
    RValue_Free(&node->value);
    MemoryManager::Free(node);
}
}  // namespace

uint32_t CDS_Map::HashKey(const RValue* key) {
    switch (key->kind & KIND_MASK) {
    case KIND_ARRAY: case KIND_PTR: case KIND_VEC3: case KIND_OBJECT:
    case KIND_VEC4: case KIND_VEC44: case KIND_ACCESSOR: return CRC32_Buffer(&key->v64, 8);
    case KIND_STRING: return CRC32_StringOrNull(key->str ? key->str->text : nullptr);
    case KIND_UNDEFINED:
    case KIND_UNSET: return 0;
    case KIND_NUMBER: return CRC32_Buffer(&key->real, 8);
    default: {
        const double real = RValue_ToReal(key);
        return CRC32_Buffer(&real, 8);
    }
    }
}

namespace {
std::atomic<uint64_t> g_NextMapSerial{1};
}  // namespace

CDS_Map::CDS_Map(int32_t bucketCount) : serial(g_NextMapSerial.fetch_add(1, std::memory_order_relaxed)) {
    CRC32_BuildTable();
    if (bucketCount < 1) bucketCount = 1;
    m_buckets = static_cast<Bucket*>(
        MemoryManager::Alloc(sizeof(Bucket) * uint64_t(bucketCount), __FILE__, __LINE__, true));
    if (!m_buckets) {
        // A bucket count the memory cannot hold: one bucket still keeps every
        // entry reachable and in insertion order.
        bucketCount = 1;
        m_buckets = static_cast<Bucket*>(MemoryManager::Alloc(sizeof(Bucket), __FILE__, __LINE__, true));
    }
    m_mask = bucketCount - 1;
}

CDS_Map::~CDS_Map() {
    Clear();
    MemoryManager::Free(m_buckets);
    MemoryManager::Free(m_index);
}

DsMapNode* CDS_Map::FirstFromBucket(int32_t bucket) const {
    for (int32_t b = bucket; b <= m_mask; ++b)
        if (m_buckets[b].head) return m_buckets[b].head;
    return nullptr;
}

DsMapNode* CDS_Map::FindLast() const {
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].tail) return m_buckets[b].tail;
    return nullptr;
}

CDS_Map::IndexSlot* CDS_Map::IndexFind(uint32_t hash) const {
    if (!m_index) return nullptr;
    const uint32_t mask = m_indexCapacity - 1;
    for (uint32_t i = IndexHome(hash, mask);; i = (i + 1) & mask) {
        IndexSlot* slot = &m_index[i];
        if (!*slot) return nullptr;
        if ((*slot)->hash == hash) return slot;
    }
}

bool CDS_Map::IndexGrow() {
    const uint32_t capacity = m_indexCapacity ? m_indexCapacity * 2 : kInitialIndexCapacity;
    auto* grown = static_cast<IndexSlot*>(
        MemoryManager::Alloc(sizeof(IndexSlot) * uint64_t(capacity), __FILE__, __LINE__, true));
    if (!grown) return false;
    IndexSlot* old = m_index;
    const uint32_t oldCapacity = m_indexCapacity;
    m_index = grown;
    m_indexCapacity = capacity;
    const uint32_t mask = capacity - 1;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (!old[i]) continue;
        uint32_t j = IndexHome(old[i]->hash, mask);
        while (m_index[j]) j = (j + 1) & mask;
        m_index[j] = old[i];
    }
    MemoryManager::Free(old);
    return true;
}

void CDS_Map::IndexInsert(DsMapNode* node) {
    if (IndexSlot* slot = IndexFind(node->hash)) {
        DsMapNode* last = *slot;
        while (last->sameHashNext) last = last->sameHashNext;
        last->sameHashNext = node;
        return;
    }
    if (2 * (m_indexUsed + 1) > m_indexCapacity && !IndexGrow()) return;
    const uint32_t mask = m_indexCapacity - 1;
    uint32_t i = IndexHome(node->hash, mask);
    while (m_index[i]) i = (i + 1) & mask;
    m_index[i] = node;
    ++m_indexUsed;
}

// Linear probing with backward-shift deletion: no tombstones, so probes stop
// at the first empty slot.
void CDS_Map::IndexRemove(DsMapNode* node) {
    IndexSlot* slot = IndexFind(node->hash);
    if (!slot) return;
    if (*slot != node) {
        DsMapNode* before = *slot;
        while (before->sameHashNext && before->sameHashNext != node) before = before->sameHashNext;
        if (before->sameHashNext == node) before->sameHashNext = node->sameHashNext;
        return;
    }
    if (node->sameHashNext) {
        *slot = node->sameHashNext;
        return;
    }
    const uint32_t mask = m_indexCapacity - 1;
    uint32_t hole = static_cast<uint32_t>(slot - m_index);
    for (uint32_t i = (hole + 1) & mask; m_index[i]; i = (i + 1) & mask) {
        const uint32_t home = IndexHome(m_index[i]->hash, mask);
        // The entry may move into the hole when its home is not inside (hole, i].
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_index[hole] = m_index[i];
            hole = i;
        }
    }
    m_index[hole] = nullptr;
    --m_indexUsed;
}

DsMapNode* CDS_Map::FindHashed(const RValue* key, uint32_t hash) const {
    const IndexSlot* slot = IndexFind(hash);
    for (DsMapNode* n = slot ? *slot : nullptr; n; n = n->sameHashNext)
        if (RValue_Compare(&n->key, key, false, g_DsPrecision) == 0) return n;
    return nullptr;
}

DsMapNode* CDS_Map::Find(const RValue* key) const { return FindHashed(key, HashKey(key)); }

DsMapNode* CDS_Map::Append(const RValue* key, const RValue* value, uint32_t hash) {
    DsMapNode* node = NewNode();
    if (!node) return nullptr;
    node->hash = hash;
    DS_StoreValue(proxy, &node->key, key, false);
    DS_StoreValue(proxy, &node->value, value, false);
    Bucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    node->prev = bucket.tail;
    if (bucket.tail)
        bucket.tail->next = node;
    else
        bucket.head = node;
    bucket.tail = node;
    IndexInsert(node);
    ++m_count;
    return node;
}

void CDS_Map::Unlink(DsMapNode* node) {
    Bucket& bucket = m_buckets[node->hash & static_cast<uint32_t>(m_mask)];
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    if (bucket.head == node) bucket.head = node->next;
    if (bucket.tail == node) bucket.tail = node->prev;
    IndexRemove(node);
    --m_count;
}

bool CDS_Map::Add(const RValue* key, const RValue* value) {
    const uint32_t hash = HashKey(key);
    if (FindHashed(key, hash)) return false;
    DS_NeedProxy(proxy, DSKIND_MAP, this, key, value);
    return Append(key, value, hash) != nullptr;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* oldValue) {
    if (!SetAcceptsKey(key->kind & KIND_MASK)) ErrorHook_Report("Illegal key type for ds_map");
    DS_NeedProxy(proxy, DSKIND_MAP, this, key, value);
    const uint32_t hash = HashKey(key);
    if (DsMapNode* node = FindHashed(key, hash)) {
        if (oldValue) {
            RValue_Free(oldValue);
            RValue_CopyInto(oldValue, &node->value);
        }
        DS_StoreValue(proxy, &node->key, key, true);
        DS_StoreValue(proxy, &node->value, value, true);
        return;
    }
    if (oldValue) {
        RValue_Free(oldValue);
        RValue_CopyInto(oldValue, value);
    }
    Append(key, value, hash);
}

bool CDS_Map::AddValue(const char* keyText, const char* text, double number) {
    RValue key;
    RValue value;
    DS_InitString(&key, keyText);
    if (text)
        DS_InitString(&value, text);
    else
        RValue_InitReal(&value, number);
    const bool added = Add(&key, &value);
    RValue_Free(&key);
    RValue_Free(&value);
    return added;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value) {
    DsMapNode* node = Find(key);
    if (!node) {
        Add(key, value);
        return false;
    }
    DS_NeedProxy(proxy, DSKIND_MAP, this, value);
    DS_StoreValue(proxy, &node->value, value, true);
    return true;
}

void CDS_Map::Delete(const RValue* key) {
    DsMapNode* node = Find(key);
    if (!node) return;
    Unlink(node);
    FreeNode(node);
}

// Matching needs an equal hash as well as an equal key, so the match is the
// one Find gives, and the walk can start at its bucket.
DsMapNode* CDS_Map::FindNext(const RValue* key) const {
    const RValue* probe = key;
    const DsMapNode* node = Find(probe);
    return node ? Next(node) : nullptr;
}

DsMapNode* CDS_Map::FindPrevious(const RValue* key) const {
    DsMapNode* previous = nullptr;
    for (DsMapNode* n = FindFirst(); n; n = Next(n)) {
        if (RValue_Compare(key, &n->key, false, g_DsPrecision) == 0) return previous;
        previous = n;
    }
    return nullptr;
}

void CDS_Map::FreeNodes() {
    for (int32_t b = m_mask; b >= 0; --b) {
        DsMapNode* n = m_buckets[b].head;
        while (n) {
            DsMapNode* next = n->next;
            FreeNode(n);
            n = next;
        }
        m_buckets[b] = Bucket{nullptr, nullptr};
    }
    m_count = 0;
    if (m_index) std::memset(m_index, 0, sizeof(IndexSlot) * uint64_t(m_indexCapacity));
    m_indexUsed = 0;
}

void CDS_Map::Clear() {
    DsLockScope lock;
    const bool wasClearing = clearing;
    clearing = true;
    for (DsMapNode* n = FindFirst(); n; n = Next(n)) {
        if (n->value.kind & DS_MARKS) DS_DestroyMarked(&n->value);
        n->value.kind &= KIND_MASK;
        RValue_Free(&n->key);
        RValue_Free(&n->value);
    }
    FreeNodes();
    DS_DetachProxy(proxy);
    clearing = wasClearing;
}

void CDS_Map::CopyFrom(const CDS_Map* source) {
    if (!source || source == this) return;
    FreeNodes();
    if (source->proxy && !proxy) proxy = new DS_GCProxy(DSKIND_MAP, this);
    for (DsMapNode* n = source->FindFirst(); n; n = source->Next(n)) Append(&n->key, &n->value, n->hash);
}

char* CDS_Map::WriteToString() const {
    CStream stream;
    stream.WriteInteger(DS_VERSION_MAP + 3);
    stream.WriteInteger(m_count);
    for (DsMapNode* n = FindFirst(); n; n = Next(n)) {
        WriteValue(&stream, &n->key);
        WriteValue(&stream, &n->value);
    }
    return DS_StreamToText(stream);
}
