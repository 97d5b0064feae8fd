#pragma once
// Chained hash map keyed by integers: a fixed power-of-two number of buckets,
// each a doubly linked list in insertion order. The map owns its values and
// destroys them with itself. Duplicate keys are not detected: callers remove
// an old entry first. The map does not lock.
#include "Platform/MemoryManager.h"
#include <type_traits>

template <typename K, typename V>
class CHash {
    static_assert(std::is_integral_v<K> && std::is_pointer_v<V>, "integer keys, owned object pointers");

public:
    struct Node {
        Node* previous;
        Node* next;
        K key;
        V value;
    };
    struct Bucket {
        Node* head;
        Node* tail;
    };

    // bucketCount is rounded up to a power of two.
    explicit CHash(int32_t bucketCount) {
        int32_t size = 1;
        while (size < bucketCount && size < (1 << 30)) size <<= 1;
        buckets = static_cast<Bucket*>(MemoryManager::Alloc(uint64_t(size) * sizeof(Bucket), __FILE__, __LINE__, true));
        if (buckets != nullptr) mask = size - 1;
    }

    // Empties the buckets from the last to the first, destroying every value.
    ~CHash() {
        if (buckets == nullptr) return;
        for (int32_t b = mask; b >= 0; --b) {
            Node* node = buckets[b].head;
            while (node != nullptr) {
                Node* next = node->next;
                delete node->value;
                MemoryManager::Free(node);
                --count;
                node = next;
            }
            buckets[b] = {nullptr, nullptr};
        }
        MemoryManager::Free(buckets);
    }

    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;

    // Appends a node at the tail of the key's bucket.
    void Insert(K key, V value) {
        if (buckets == nullptr) return;
        Node* node = static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), __FILE__, __LINE__, true));
        if (node == nullptr) return;
        node->key = key;
        node->value = value;
        Bucket& bucket = BucketOf(key);
        node->previous = bucket.tail;
        if (bucket.tail != nullptr) bucket.tail->next = node;
        else bucket.head = node;
        bucket.tail = node;
        ++count;
    }

    // The oldest node with the key, or null.
    Node* FindNode(K key) const {
        if (buckets == nullptr) return nullptr;
        for (Node* node = BucketOf(key).head; node != nullptr; node = node->next)
            if (node->key == key) return node;
        return nullptr;
    }

    V Find(K key) const {
        Node* node = FindNode(key);
        return node != nullptr ? node->value : nullptr;
    }

    // Unlinks and releases the oldest node with the key; the value is left alone.
    void Delete(K key) {
        Node* node = FindNode(key);
        if (node == nullptr) return;
        Bucket& bucket = BucketOf(key);
        if (node->previous != nullptr) node->previous->next = node->next;
        else bucket.head = node->next;
        if (node->next != nullptr) node->next->previous = node->previous;
        else bucket.tail = node->previous;
        MemoryManager::Free(node);
        --count;
    }

    Bucket* buckets = nullptr;
    int32_t mask = -1;
    int32_t count = 0;

private:
    Bucket& BucketOf(K key) const { return buckets[static_cast<int32_t>(key) & mask]; }
};
