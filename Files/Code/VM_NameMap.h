#pragma once
// An open-addressing map from a name to an integer, hashed with MurmurHash3
// (seed 0, 31 bits). Robin Hood probing over a power-of-two table that grows
// past a load of 0.6. The map owns copies of the names it holds unless it is
// made to keep the callers' texts (names that live as long as the program).
#include <cstdint>

class VMNameMap {
public:
    explicit VMNameMap(bool ownsNames, uint32_t capacity = 8);
    ~VMNameMap();
    VMNameMap(const VMNameMap&) = delete;
    VMNameMap& operator=(const VMNameMap&) = delete;

    static uint32_t HashOf(const char* name);
    // The value of an entry whose name equals the name; -1 when none.
    int32_t Find(const char* name) const;
    // The value of the first entry met whose stored hash equals the name's
    // (the texts are not compared); -1 when none.
    int32_t FindByHash(const char* name) const;
    void Insert(const char* name, int32_t value);
    uint32_t Count() const { return m_count; }

private:
    struct Entry {
        const char* name;
        int32_t value;
        uint32_t hash;  // 0 = empty
    };
    int32_t Lookup(const char* name, bool compareTexts) const;
    void Place(const char* name, int32_t value, uint32_t hash);
    void Grow();

    Entry* m_entries;
    uint32_t m_capacity;
    uint32_t m_count = 0;
    bool m_ownsNames;
};
