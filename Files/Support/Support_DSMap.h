#pragma once
// The map container behind ds_map handles and every async_load map. Keys are
// hashed into a fixed number of buckets (256 unless given); within a bucket
// entries keep insertion order, and the iteration order is buckets ascending,
// each from head to tail. Key equality is the value comparison under the ds
// precision, tested only between keys of equal hash.
//
// A side index from each hash to its first entry keeps lookups short however
// long the chains grow; it changes no order, since entries of equal hash
// share one bucket and are linked in the same order there.
#include <cstdint>

#include "Files/Support/Support_DSStore.h"

struct DsMapNode {
    DsMapNode* prev;
    DsMapNode* next;
    DsMapNode* sameHashNext;  // next entry of the same hash, in bucket order
    uint32_t hash;
    RValue key;
    RValue value;
};

class CDS_Map {
public:
    // Set while the map is being cleared or destroyed (see CDS_List::clearing).
    bool clearing = false;
    DS_GCProxy* proxy = nullptr;
    // No other map of the process has had this number: a holder of a map's
    // index tells its map from a later one in the same slot (at the same
    // address, too).
    const uint64_t serial;

    CDS_Map() : CDS_Map(256) {}
    // bucketCount below 1 gives one bucket.
    explicit CDS_Map(int32_t bucketCount);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    DsMapNode* Find(const RValue* key) const;
    // False (no change) when the key is present.
    bool Add(const RValue* key, const RValue* value);
    // Adds or replaces; the stored key takes the given key's kind. oldValue,
    // when given, receives the previous value (the new one for a new key).
    void Set(const RValue* key, const RValue* value, RValue* oldValue);
    bool AddValue(const char* keyText, const char* text, double number);
    // True when the key was present and its value replaced; else adds it.
    bool Replace(const RValue* key, const RValue* value);
    void Delete(const RValue* key);
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    DsMapNode* FindFirst() const { return FirstFromBucket(0); }
    DsMapNode* FindLast() const;
    DsMapNode* FindNext(const RValue* key) const;
    DsMapNode* FindPrevious(const RValue* key) const;
    // The entry after node in iteration order, or null.
    DsMapNode* Next(const DsMapNode* node) const {
        return node->next ? node->next : FirstFromBucket(static_cast<int32_t>(node->hash & m_mask) + 1);
    }
    void Clear();
    void CopyFrom(const CDS_Map* source);
    char* WriteToString() const;
    bool ReadFromString(const char* text);

    template <typename F>
    void ForEachValue(F f) const {
        for (DsMapNode* n = FindFirst(); n; n = Next(n)) {
            f(&n->key);
            f(&n->value);
        }
    }

    static uint32_t HashKey(const RValue* key);

private:
    struct Bucket {
        DsMapNode* head;
        DsMapNode* tail;
    };
    // The first entry of one hash (its hash is the node's); null: empty slot.
    using IndexSlot = DsMapNode*;

    DsMapNode* FirstFromBucket(int32_t bucket) const;
    DsMapNode* FindHashed(const RValue* key, uint32_t hash) const;
    // Appends a node holding copies of key and value (marks kept) to its bucket.
    DsMapNode* Append(const RValue* key, const RValue* value, uint32_t hash);
    void Unlink(DsMapNode* node);
    void FreeNodes();

    IndexSlot* IndexFind(uint32_t hash) const;
    void IndexInsert(DsMapNode* node);
    void IndexRemove(DsMapNode* node);
    bool IndexGrow();

    Bucket* m_buckets = nullptr;
    int32_t m_mask = 0;
    int32_t m_count = 0;
    IndexSlot* m_index = nullptr;
    uint32_t m_indexCapacity = 0;  // a power of two
    uint32_t m_indexUsed = 0;
};
