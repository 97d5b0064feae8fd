#pragma once
// Asset tags: free texts the editor gives assets, read from the TAGS chunk
// and changed by scripts. Every tag text is held once (its canonical
// pointer), so tags are compared by identity; a text that no tag carries
// matches nothing. Besides each asset's list of tags the manager keeps, for
// every tag and kind, the assets that carry it, so that a query costs in
// proportion to what it finds, not to how many assets are tagged.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "Platform/OpenHashMap.h"

// An asset's key: its kind in the top 8 bits, its index in the low 24.
inline int32_t AssetTags_Key(int32_t index, int32_t kind) {
    return static_cast<int32_t>((static_cast<uint32_t>(kind) << 24) | (static_cast<uint32_t>(index) & 0xFFFFFFu));
}

// One asset's tags, with a set of them beside the list, so that testing
// one costs the same however many the asset carries.
class AssetTagList {
public:
    std::vector<const char*> tags;  // canonical pointers, in the order given

    // Whether the tag was added and not removed since.
    bool Has(const char* tag) const { return carried_.Find(tag) >= 0; }
    // Appends the tag, which the list may already hold (a chunk's record
    // can name one twice).
    void Add(const char* tag);
    // Takes the first copy of the tag out of the list (the last tag moves
    // into its place) and the tag out of the set; false when the list lacks it.
    bool Remove(const char* tag);
    void Clear();

private:
    OpenHashMap<const void*, bool> carried_;
};

class TagManager {
public:
    TagManager();
    ~TagManager();
    TagManager(const TagManager&) = delete;
    TagManager& operator=(const TagManager&) = delete;

    // Builds the tables anew from the chunk data (after tag and size). False,
    // with empty tables, for a version other than 1 (after its line) or for
    // counts and offsets that leave the chunk or the game file.
    bool Load(const uint8_t* data, uint32_t size);
    void Clear();

    // Replaces, in place and in order, the texts by their canonical pointers
    // and answers how many there are: unknown texts are dropped, or with
    // `intern` added (empty texts are always dropped).
    int32_t FindTags(const char** names, int32_t count, bool intern);
    // The keys of the assets of the kind (-1: any kind) that carry any of
    // the names, each once: one tag's own list when one name is known, else
    // `scratch` filled with them. Valid until tags change.
    std::span<const int32_t> AssetIdsOf(const char** names, int32_t count, int32_t kind,
                                        std::vector<int32_t>& scratch);
    // The same keys, appended to `keys`.
    void GetAssetIds(const char** names, int32_t count, int32_t kind, std::vector<int32_t>& keys);
    const AssetTagList* GetTags(int32_t index, int32_t kind) const;
    bool HasTags(int32_t index, int32_t kind, const char** names, int32_t count, bool all);
    bool AddTags(int32_t index, int32_t kind, const char** names, int32_t count);
    bool RemoveTags(int32_t index, int32_t kind, const char** names, int32_t count);
    bool ClearTags(int32_t index, int32_t kind);

private:
    // The assets of one kind (the key's top byte, or -1 for every kind) that
    // carry one tag.
    struct Postings {
        int32_t kind;
        std::vector<int32_t> keys;
        std::unordered_map<int32_t, size_t> at;  // key -> place in keys
    };
    // The assets that carry one tag, by kind: a tag is on few kinds.
    struct Tag {
        std::vector<Postings> byKind;

        Postings* Of(int32_t kind);
        Postings& OfOrAdd(int32_t kind);
    };

    AssetTagList* ListOf(int32_t key) const;
    const char* CanonicalOf(const char* text) const;
    // The tag of a canonical pointer: null when no asset was given it, or
    // made then.
    Tag* TagOf(const char* tag) const;
    Tag& TagOrAdd(const char* tag);
    void Post(const char* tag, int32_t key);
    void Unpost(const char* tag, int32_t key);
    bool LoadRecords(const uint8_t* data, uint32_t size);

    // Texts resolved lately, by the text's address: a script that passes
    // the same string again (a literal in a loop, a variable) finds its
    // canonical pointer without hashing the text. A hit is confirmed by
    // comparing the text with the canonical one, so a text freed and
    // another made at the same address cannot take the old one's tag.
    struct RecentName {
        const char* text;
        const char* canonical;
    };
    static constexpr size_t RECENT_NAMES = 16;
    mutable std::array<RecentName, RECENT_NAMES> recent_{};

    std::unique_ptr<OpenHashMap<const char*, const char*>> names_;
    std::unique_ptr<OpenHashMap<int32_t, AssetTagList*>> assets_;
    // By canonical pointer, hashed as a pointer: no text is read again.
    std::unique_ptr<OpenHashMap<const void*, Tag*>> tags_;
    std::vector<std::unique_ptr<Tag>> tagStore_;
    std::vector<std::unique_ptr<char[]>> interned_;  // tag texts added at run time
};

// The one manager, filled by the TAGS chunk.
TagManager& AssetTags();
