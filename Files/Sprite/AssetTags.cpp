/*
 * Keeps two views of the tags in step: each asset's list of tags, and for each tag the keys of the
 * assets that carry it, split by kind. The TAGS chunk fills both at load; later AddTags,
 * RemoveTags and ClearTags change an asset's list and call Post or Unpost to match it in the other
 * view. Names passed in by callers are first turned into canonical pointers through names_, since
 * the other tables compare tags by address. Queries then start from the asset (HasTags) or from
 * the tag (AssetIdsOf, GetAssetIds).
 */
#include "Files/Sprite/AssetTags.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"

namespace {

constexpr int32_t TAGS_VERSION = 1;
constexpr int32_t INITIAL_CAPACITY = 8;
constexpr int32_t EVERY_KIND = -1;

// The shift is unsigned, so a top byte of 0xFF gives 255 and not -1, which would be taken for
// EVERY_KIND.
int32_t KindOf(int32_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key) >> 24); }

bool ReadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    if (AssetTags().Load(data, size)) return true;
    // Another version has printed its line and leaves the tags empty;
    // anything else is damage.
    if (size < 4 || ReadI32LE(data) == TAGS_VERSION) GameFile_ReportDamage("TAGS chunk is damaged");
    return true;
}

ChunkReaderRegistration s_chunk("TAGS", ChunkPass::Main, ReadChunk);

}  // namespace

void AssetTagList::Add(const char* tag) {
    tags.push_back(tag);
    carried_.Insert(tag, true);
}

bool AssetTagList::Remove(const char* tag) {
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i] != tag) continue;
        // The order is not kept: taking A out of A, B, C leaves C, B.
        tags[i] = tags.back();
        tags.pop_back();
        carried_.Remove(tag);
        return true;
    }
    return false;
}

void AssetTagList::Clear() {
    tags.clear();
    // An entry of hash 0 is empty: no tombstones to keep.
    for (int32_t i = 0; i < carried_.capacity; ++i) carried_.entries[i].hash = 0;
    carried_.count = 0;
}

// Built on the first call, so it is ready even if that call comes from another static object's
// constructor.
TagManager& AssetTags() {
    static TagManager manager;
    return manager;
}

TagManager::TagManager() { Clear(); }

TagManager::~TagManager() { Clear(); }

void TagManager::Clear() {
    // Null only when the constructor calls. The map holds plain pointers to lists the manager
    // owns, so they are deleted here, before the map that leads to them is replaced.
    if (assets_ != nullptr) {
        for (int32_t i = 0; i < assets_->capacity; ++i)
            if (assets_->entries[i].hash != 0) delete assets_->entries[i].value;
    }
    names_ = std::make_unique<OpenHashMap<const char*, const char*>>(INITIAL_CAPACITY);
    assets_ = std::make_unique<OpenHashMap<int32_t, AssetTagList*>>(INITIAL_CAPACITY);
    tags_ = std::make_unique<OpenHashMap<const void*, Tag*>>(INITIAL_CAPACITY);
    tagStore_.clear();
    interned_.clear();
    // The remembered names must go with the tables: CanonicalOf reads the canonical text of a
    // matching slot, which may lie in the interned storage just freed.
    recent_.fill(RecentName{nullptr, nullptr});
}

bool TagManager::Load(const uint8_t* data, uint32_t size) {
    Clear();
    const ByteRange chunk{data, data + size};
    int32_t version = 0;
    if (!chunk.I32(0, &version)) return false;
    if (version != TAGS_VERSION) {
        g_RunnerConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", version, TAGS_VERSION);
        return false;
    }
    if (LoadRecords(data, size)) return true;
    // A failure can come after some records were taken in, so the half-built tables are dropped.
    Clear();
    return false;
}

// Every count is checked against the chunk, every offset against the game
// file, before anything is read through it.
bool TagManager::LoadRecords(const uint8_t* data, uint32_t size) {
    const ByteRange chunk{data, data + size};
    uint32_t nameCount = 0;
    // The version is at 0, the name count at 4 and the name offsets from 8. The product is 64-bit
    // because a count of 0x40000000 would wrap to 0 in 32 bits and pass the check.
    if (!chunk.U32(4, &nameCount) || !chunk.Holds(8, 4ull * nameCount)) return false;
    for (uint32_t i = 0; i < nameCount; ++i) {
        const char* name = nullptr;
        if (!GameImage_Text(ReadU32LE(data + 8 + 4ull * i), &name)) return false;
        if (name != nullptr) names_->Insert(name, name);
    }
    // With 3 names this is 20: the entry count is there and the record offsets start at 24.
    const uint64_t entriesAt = 8 + 4ull * nameCount;
    uint32_t entryCount = 0;
    if (!chunk.U32(entriesAt, &entryCount) || !chunk.Holds(entriesAt + 4, 4ull * entryCount)) return false;
    for (uint32_t i = 0; i < entryCount; ++i) {
        uint8_t* record = nullptr;
        // A record starts with 8 bytes, the asset's key and its tag count; the tag offsets follow
        // and are checked separately once the count is known.
        if (!GameImage_Pointer(ReadU32LE(data + entriesAt + 4 + 4ull * i), 8, &record) || record == nullptr)
            return false;
        const int32_t key = ReadI32LE(record);
        const uint32_t tagCount = ReadU32LE(record + 4);
        uint8_t* tagOffsets = nullptr;
        if (!GameImage_Pointer(ReadU32LE(data + entriesAt + 4 + 4ull * i) + 8, 4ull * tagCount, &tagOffsets))
            return false;
        // Owned here until the map takes it, so a bad tag offset further on frees the unfinished
        // list.
        auto list = std::make_unique<AssetTagList>();
        list->tags.reserve(tagCount);
        for (uint32_t k = 0; k < tagCount; ++k) {
            const char* tag = nullptr;
            if (!GameImage_Text(ReadU32LE(tagOffsets + 4ull * k), &tag) || tag == nullptr) return false;
            list->Add(tag);
        }
        // A later record of the same asset replaces the earlier one.
        ClearTags(key & 0xFFFFFF, KindOf(key));
        if (AssetTagList* old = ListOf(key)) delete old;
        // Posted only after the old list was cleared; the other way round, ClearTags would take
        // the key out again for each tag that both records name.
        for (const char* tag : list->tags) Post(tag, key);
        assets_->Insert(key, list.release());
    }
    return true;
}

AssetTagList* TagManager::ListOf(int32_t key) const {
    const int32_t at = assets_->Find(key);
    return at >= 0 ? assets_->entries[at].value : nullptr;
}

TagManager::Postings* TagManager::Tag::Of(int32_t kind) {
    for (Postings& p : byKind)
        if (p.kind == kind) return &p;
    return nullptr;
}

// Adding a kind can move the vector's elements, so a Postings reference taken earlier for this tag
// may no longer hold.
TagManager::Postings& TagManager::Tag::OfOrAdd(int32_t kind) {
    for (Postings& p : byKind)
        if (p.kind == kind) return p;
    return byKind.emplace_back(Postings{kind, {}, {}});
}

const char* TagManager::CanonicalOf(const char* text) const {
    // The slot comes from the address without its low 4 bits: 0x1230 gives 0x123 % 16 = 3. Texts
    // that share a slot replace each other, which costs only another lookup by text.
    RecentName& recent = recent_[(reinterpret_cast<uintptr_t>(text) >> 4) % RECENT_NAMES];
    if (recent.text == text && std::strcmp(text, recent.canonical) == 0) return recent.canonical;
    const int32_t at = names_->Find(text);
    if (at < 0) return nullptr;
    recent = RecentName{text, names_->entries[at].value};
    return recent.canonical;
}

TagManager::Tag* TagManager::TagOf(const char* tag) const {
    const int32_t at = tags_->Find(tag);
    return at >= 0 ? tags_->entries[at].value : nullptr;
}

TagManager::Tag& TagManager::TagOrAdd(const char* tag) {
    if (Tag* known = TagOf(tag)) return *known;
    // Each Tag has its own allocation, so the pointer kept in tags_ stays good while tagStore_
    // grows.
    Tag* added = tagStore_.emplace_back(std::make_unique<Tag>()).get();
    tags_->Insert(tag, added);
    return *added;
}

void TagManager::Post(const char* tag, int32_t key) {
    Tag& lists = TagOrAdd(tag);
    for (int32_t kind : {KindOf(key), EVERY_KIND}) {
        Postings& p = lists.OfOrAdd(kind);
        // The place is the current size, the index push_back is about to fill. A key already
        // posted is not inserted again, which keeps each key once in the list.
        if (p.at.emplace(key, p.keys.size()).second) p.keys.push_back(key);
    }
}

void TagManager::Unpost(const char* canonical, int32_t key) {
    Tag* tag = TagOf(canonical);
    if (tag == nullptr) return;
    for (int32_t kind : {KindOf(key), EVERY_KIND}) {
        Postings* found = tag->Of(kind);
        if (found == nullptr) continue;
        Postings& p = *found;
        auto place = p.at.find(key);
        if (place == p.at.end()) continue;
        const size_t hole = place->second;
        p.at.erase(place);
        // The last key fills the hole so that nothing shifts: removing A from A, B, C gives C, B,
        // with C's place now 0. If the key was itself last this is skipped, as writing its place
        // would bring back the entry just erased.
        if (hole + 1 != p.keys.size()) {
            p.keys[hole] = p.keys.back();
            p.at[p.keys[hole]] = hole;
        }
        p.keys.pop_back();
    }
}

int32_t TagManager::FindTags(const char** names, int32_t count, bool intern) {
    // Never ahead of i, so writing the results over the input does not destroy a name still to be
    // read. Repeated names stay repeated.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* text = names[i];
        if (text == nullptr) continue;
        // The lookup is written out: this loop runs once per tag a query names.
        const int32_t at = names_->Find(text);
        if (at >= 0) {
            names[kept++] = names_->entries[at].value;
        } else if (intern && text[0] != '\0') {
            // Counts the terminator, so the copy is a complete string. The copy has its own
            // allocation and does not move when interned_ grows, so the map can keep it as key and
            // value.
            const size_t length = std::strlen(text) + 1;
            interned_.push_back(std::make_unique<char[]>(length));
            char* copy = interned_.back().get();
            std::memcpy(copy, text, length);
            names_->Insert(copy, copy);
            names[kept++] = copy;
        }
    }
    return kept;
}

std::span<const int32_t> TagManager::AssetIdsOf(const char** names, int32_t count, int32_t kind,
                                                std::vector<int32_t>& scratch) {
    // One name, the common query, is answered from its tag's own list,
    // nothing copied.
    if (count == 1 && names[0] != nullptr) {
        const char* canonical = CanonicalOf(names[0]);
        Tag* tag = canonical != nullptr ? TagOf(canonical) : nullptr;
        const Postings* p = tag != nullptr ? tag->Of(kind) : nullptr;
        // An unknown name, or a tag with no asset of this kind, gives an empty span, and scratch
        // is left as it was.
        return p != nullptr ? std::span<const int32_t>(p->keys) : std::span<const int32_t>();
    }
    scratch.clear();
    GetAssetIds(names, count, kind, scratch);
    return scratch;
}

void TagManager::GetAssetIds(const char** names, int32_t count, int32_t kind, std::vector<int32_t>& keys) {
    std::vector<const Postings*> found;
    size_t total = 0;
    for (int32_t n = 0; n < count; ++n) {
        const char* canonical = names[n] != nullptr ? CanonicalOf(names[n]) : nullptr;
        Tag* tag = canonical != nullptr ? TagOf(canonical) : nullptr;
        const Postings* p = tag != nullptr ? tag->Of(kind) : nullptr;
        if (p == nullptr) continue;
        found.push_back(p);
        total += p->keys.size();
    }
    // One tag's list already holds each key once, so it is appended without the set. What the
    // caller had in keys is not compared in either case.
    if (found.size() == 1) {
        keys.insert(keys.end(), found[0]->keys.begin(), found[0]->keys.end());
        return;
    }
    keys.reserve(keys.size() + total);
    // Sized once for every key the tags could give: no rehash, no node per key.
    OpenHashMap<int32_t, bool> seen;
    seen.Reserve(static_cast<int32_t>(total));
    for (const Postings* p : found) {
        for (int32_t key : p->keys) {
            if (seen.Find(key) >= 0) continue;
            seen.Insert(key, true);
            keys.push_back(key);
        }
    }
}

const AssetTagList* TagManager::GetTags(int32_t index, int32_t kind) const {
    return ListOf(AssetTags_Key(index, kind));
}

bool TagManager::HasTags(int32_t index, int32_t kind, const char** names, int32_t count, bool all) {
    const int32_t key = AssetTags_Key(index, kind);
    const AssetTagList* list = ListOf(key);
    if (list == nullptr) return false;
    const int32_t found = FindTags(names, count, false);
    // Dropped names count as missing: if 3 are asked for and one is unknown or null, the asset
    // cannot have them all.
    if (found < count && all) return false;
    // Reached with all set only when count is 0: a test for no names holds, provided the asset has
    // a list. With any wanted, nothing known means no match.
    if (found == 0) return all;
    if (list->tags.empty()) return false;
    for (int32_t n = 0; n < found; ++n) {
        const bool has = list->Has(names[n]);
        if (all && !has) return false;
        if (!all && has) return true;
    }
    return all;
}

bool TagManager::AddTags(int32_t index, int32_t kind, const char** names, int32_t count) {
    // The key keeps only 24 bits of the index, so -1 would become asset 0xFFFFFF; negative indices
    // are refused before that.
    if (index < 0) return false;
    const int32_t key = AssetTags_Key(index, kind);
    AssetTagList* list = ListOf(key);
    // The list is made before the names are looked at, so an asset can end up with an empty one.
    if (list == nullptr) {
        list = new AssetTagList();
        assets_->Insert(key, list);
    }
    const int32_t found = FindTags(names, count, true);
    const size_t before = list->tags.size();
    list->tags.reserve(before + static_cast<size_t>(found));
    for (int32_t n = 0; n < found; ++n) {
        // Also catches a name given twice in one call, since the first copy is in the set by then.
        if (list->Has(names[n])) continue;
        list->Add(names[n]);
        Post(names[n], key);
    }
    return list->tags.size() > before;
}

bool TagManager::RemoveTags(int32_t index, int32_t kind, const char** names, int32_t count) {
    if (index < 0) return false;
    const int32_t key = AssetTags_Key(index, kind);
    AssetTagList* list = ListOf(key);
    if (list == nullptr) return false;
    // Nothing is interned here: a text that names_ does not know cannot be on the asset.
    const int32_t found = FindTags(names, count, false);
    bool removed = false;
    for (int32_t n = 0; n < found; ++n) {
        if (!list->Remove(names[n])) continue;
        // Unposted only when the list held the tag, so both views change together.
        Unpost(names[n], key);
        removed = true;
    }
    return removed;
}

bool TagManager::ClearTags(int32_t index, int32_t kind) {
    if (index < 0) return false;
    const int32_t key = AssetTags_Key(index, kind);
    AssetTagList* list = ListOf(key);
    if (list == nullptr) return false;
    // Must come before the list is cleared, as the list is what tells which tags hold this key.
    // The emptied list stays in the map for later use.
    for (const char* tag : list->tags) Unpost(tag, key);
    list->Clear();
    return true;
}
