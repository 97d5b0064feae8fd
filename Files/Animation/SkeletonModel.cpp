// Loading skeleton models from files, their page textures and the sprite
// level name queries.
#include "Files/Animation/SkeletonModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "Files/Animation/SkelScramble.h"
#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// One counter serves all models and is raised before it is copied, so the first load gets 1 and
// the 0 of a model that was never loaded stays distinct.
uint32_t g_generation = 0;
constexpr size_t kMaxPageName = 255;

// A whole file from the save area when it is there, else from the bundle;
// null when it is in neither.
uint8_t* ReadWhole(const std::string& path, uint32_t* size) {
    *size = 0;
    // Whichever reader answers, the buffer belongs to the caller, which gives it back with
    // MemoryManager::Free.
    if (LoadSave_SaveFileExists(path.c_str())) return LoadSave_ReadSaveFile(path.c_str(), size);
    return LoadSave_ReadBundleFile(path.c_str(), size);
}

// Puts the number together byte by byte, lowest first, so neither the alignment of p nor the byte
// order of the machine matters. Bytes 10 01 00 00 (hex) give 0x110, that is 272. The caller must
// have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The page image beside the atlas decoded to RGBA; left empty when it is
// missing, refused or cannot be decoded (the page then draws with nothing).
void DecodeSkeletonPage(const Skel::AtlasPage& page, const std::string& directory, SkeletonPageImage& image,
                std::string& notes) {
    char line[400];
    // The name comes out of the atlas text, so it is tested before it is joined to the directory.
    // A refusal leaves a note and an empty image, and the rest of the load goes on; snprintf cuts
    // a very long name to the buffer.
    if (!Skeleton_PageNameAllowed(page.name)) {
        std::snprintf(line, sizeof line, "Skeleton: refused atlas page name \"%s\"\n", page.name.c_str());
        notes += line;
        return;
    }
    uint32_t size = 0;
    uint8_t* bytes = ReadWhole(directory + page.name, &size);
    if (bytes == nullptr) return;
    // The layout read here is a four-byte tag, width at 4, height at 8 and RGBA pixels from 16;
    // bytes 12 to 15 are not looked at.
    if (size >= 16 && std::memcmp(bytes, "RAW ", 4) == 0) {
        const uint64_t w = ReadU32(bytes + 4), h = ReadU32(bytes + 8);
        // The size is computed in 64 bits and compared with the bytes really read before any pixel
        // is copied: a 2 x 2 image needs 16 + 16 = 32 bytes, and more is accepted. The 16384 limit
        // holds the pixels to 1 GiB, which still fits the int length CreatePageTextures passes on.
        if (w > 0 && h > 0 && w <= 16384 && h <= 16384 && 16 + w * h * 4 <= size) {
            image.width = static_cast<int32_t>(w), image.height = static_cast<int32_t>(h);
            image.pixels.assign(bytes + 16, bytes + 16 + w * h * 4);
        }
    } else if (size >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0) {
        int width = 0, height = 0;
        unsigned char* pixels = DecodePNG(bytes, static_cast<int>(size), &width, &height, false);
        if (pixels != nullptr && width > 0 && height > 0) {
            image.width = width, image.height = height;
            image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        }
        // The decoder's buffer has its own release call, apart from that of the file bytes, and
        // must be released even when the reported size was rejected.
        if (pixels != nullptr) FreeDecodedPNG(pixels);
    } else if (size >= 4 && ReadU32(bytes) == 0x5CA1AB13u) {
        // Compressed blocks have no pixel size the texture upload could use.
        std::snprintf(line, sizeof line, "Skeleton: ASTC atlas page \"%s\" is not supported\n", page.name.c_str());
        notes += line;
    }
    // Every branch after a successful read ends here, so a new format must not return early or the
    // file bytes leak.
    MemoryManager::Free(bytes);
}

void AddString(CDS_List* list, const std::string& text) {
    RValue v;
    RValue_InitString(&v, text.c_str());
    list->Add(&v);
    RValue_Free(&v);
}

// Each region's corners on its page, from the page's size once it is known
// (a page of no size leaves them as the atlas text gave them).
void SkelModelSetRegionCorners(Skel::Atlas* atlas) {
    for (Skel::AtlasRegion& r : atlas->regions) {
        // Relies on the parser having given each region the index of an existing page.
        const Skel::AtlasPage& p = atlas->pages[r.page];
        // A rotated region lies on its side on the page, so its width and height change places. A
        // 100 x 40 region at (10, 20) on a 200 x 200 page covers 40 x 100 there: u 0.05 to 0.25, v
        // 0.1 to 0.6.
        const int w = r.rotate ? r.height : r.width, h = r.rotate ? r.width : r.height;
        if (p.width > 0 && p.height > 0) {
            r.u = static_cast<float>(r.x) / p.width, r.v = static_cast<float>(r.y) / p.height;
            r.u2 = static_cast<float>(r.x + w) / p.width, r.v2 = static_cast<float>(r.y + h) / p.height;
        }
    }
}

}  // namespace

// Walks back from the end, so the first '.' met is the last one and the walk stops at the
// separator before it can reach a '.' in a directory. "a.b/hero.v2.json" gives "a.b/" and
// "hero.v2"; a null path gives two empty strings.
void Skeleton_SplitPath(const char* path, std::string& directory, std::string& base) {
    const std::string p = path != nullptr ? path : "";
    size_t extension = std::string::npos, separator = std::string::npos;
    // The test comes before the decrement, so index 0 is still visited and the unsigned counter is
    // never used after it wraps.
    for (size_t i = p.size(); i-- > 0;) {
        if (p[i] == '/' || p[i] == '\\') {
            separator = i;
            break;
        }
        if (p[i] == '.' && extension == std::string::npos) extension = i;
    }
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    directory = p.substr(0, start);
    base = p.substr(start, (extension == std::string::npos ? p.size() : extension) - start);
}

bool Skeleton_PageNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > kMaxPageName || name[0] == '/' || name[0] == '\\') return false;
    // Refuses drive prefixes such as "C:", which would not be relative to the atlas directory.
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    // Compares whole parts between separators of either kind, so "a/../b.png" is refused while
    // "a..b.png" passes. With <=, a trailing separator yields one last empty part; start then
    // moves past the size and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Expects a model without an atlas, since the pointer is overwritten and not deleted; LoadFromFile
// calls Free first. On failure the partly read atlas stays in the model until the caller frees it.
bool CSkeletonModel::ReadAtlasText(const uint8_t* text, size_t size, const std::string& directory,
                                   std::vector<SkeletonPageImage>& pages, std::string& notes, std::string& error) {
    atlas = new Skel::Atlas();
    if (!Skel::ParseAtlas(reinterpret_cast<const char*>(text), size, *atlas, error)) return false;
    pages.assign(atlas->pages.size(), SkeletonPageImage());
    for (size_t i = 0; i < atlas->pages.size(); ++i) {
        Skel::AtlasPage& page = atlas->pages[i];
        DecodeSkeletonPage(page, directory, pages[i], notes);
        // The decoded size replaces the one in the atlas text; a page without an image keeps the
        // text's size. This has to come before the region corners are worked out, as they are
        // divided by it.
        if (!pages[i].pixels.empty()) page.width = pages[i].width, page.height = pages[i].height;
    }
    SkelModelSetRegionCorners(atlas);
    return true;
}

bool CSkeletonModel::ReadSkeletonText(const uint8_t* text, size_t size, std::string& notes, std::string& error) {
    // Needs ReadAtlasText to have run, because the JSON is resolved against its atlas. This early
    // exit leaves `error` as it was.
    if (atlas == nullptr) return false;
    std::string warnings;
    skeletonData = Skel::ReadSkeletonJson(reinterpret_cast<const char*>(text), size, *atlas, error, warnings);
    // Warnings are passed on even when the read failed.
    notes += warnings;
    return skeletonData != nullptr;
}

void CSkeletonModel::CreatePageTextures(std::vector<SkeletonPageImage>& pages) {
    for (size_t i = 0; atlas != nullptr && i < atlas->pages.size() && i < pages.size(); ++i) {
        SkeletonPageImage& image = pages[i];
        // A page without pixels gets no texture record, and its texture is later reported as -1.
        if (image.pixels.empty()) continue;
        const int id = GR_Texture_CreateFromData(image.width, image.height, image.pixels.data(),
                                                 image.width * image.height * 4, 6, 0);
        // Swapping with an empty vector gives the memory back at once, where clear() would keep
        // it. Done page by page, also when the upload failed, so the decoded images do not pile up
        // beside their textures.
        std::vector<uint8_t>().swap(image.pixels);
        if (id < 0) continue;
        auto* record = new SkeletonPageTexture();
        record->textureId = id;
        // The record is reachable from two places: the page, for looking up its texture, and
        // pageTextures_, which owns it and through which Free deletes it.
        atlas->pages[i].rendererObject = record;
        pageTextures_.push_back(record);
    }
}

bool CSkeletonModel::LoadFromFile(const char* path) {
    // Must come first: the read steps overwrite the atlas and data pointers.
    Free();
    std::string directory, base;
    Skeleton_SplitPath(path, directory, base);
    uint32_t atlasSize = 0, jsonSize = 0;
    uint8_t* atlasText = ReadWhole(directory + base + ".atlas", &atlasSize);
    uint8_t* jsonText = ReadWhole(directory + base + ".json", &jsonSize);
    bool loaded = false;
    if (atlasText != nullptr && jsonText != nullptr) {
        std::string error, notes;
        std::vector<SkeletonPageImage> pages;
        const bool atlasRead = ReadAtlasText(atlasText, atlasSize, directory, pages, notes, error);
        if (!notes.empty()) g_RunnerConsole->Output("%s", notes.c_str());
        // Emptied so that the second stage does not print the atlas notes again.
        notes.clear();
        if (!atlasRead) {
            g_RunnerConsole->Output("Error: %s\n", error.c_str());
        } else {
            // Textures are made before the JSON is known to be good; if it then fails, the Free at
            // the end releases them with the rest.
            CreatePageTextures(pages);
            if (!atlas->regions.empty()) {
                const Skel::AtlasRegion& r = atlas->regions.front();
                g_RunnerConsole->Output("First region name: %s, x: %d, y: %d\n", r.name.c_str(), r.x, r.y);
            }
            if (!atlas->pages.empty()) {
                const Skel::AtlasPage& p = atlas->pages.front();
                g_RunnerConsole->Output("First page name: %s, size: %d, %d\n", p.name.c_str(), p.width, p.height);
            }
            loaded = ReadSkeletonText(jsonText, jsonSize, notes, error);
            if (!notes.empty()) g_RunnerConsole->Output("%s", notes.c_str());
            if (!loaded) {
                g_RunnerConsole->Output("Error: %s\n", error.c_str());
            } else {
                g_RunnerConsole->Output("Default skin name: %s\n",
                                        skeletonData->defaultSkin != nullptr ? skeletonData->defaultSkin->name.c_str()
                                                                             : "");
            }
        }
    }
    MemoryManager::Free(atlasText);
    MemoryManager::Free(jsonText);
    premultiplied = false;
    // Raised on failure too, because the old data is gone either way and players made from it must
    // count as stale.
    generation = ++g_generation;
    if (!loaded) Free();
    return loaded;
}

// For a load run through the separate read steps, which do not touch the generation themselves.
void CSkeletonModel::NewGeneration() { generation = ++g_generation; }

int32_t SkeletonPageTexture::Texture() const { return entry != nullptr ? entry->textureId : textureId; }

bool CSkeletonModel::LoadFromGameData(const uint8_t* json, size_t jsonSize, const uint8_t* atlasText,
                                      size_t atlasSize, const std::vector<const TPE*>& pageEntries,
                                      const std::vector<int32_t>& pageSizes, std::string& error) {
    Free();
    generation = ++g_generation;
    // Skeleton_Scramble changes its buffer in place, so it gets copies and the game data stays as
    // it was. Building the strings with a length keeps any zero bytes in the scrambled text.
    std::string jsonCopy(reinterpret_cast<const char*>(json), jsonSize);
    std::string atlasCopy(reinterpret_cast<const char*>(atlasText), atlasSize);
    Skeleton_Scramble(reinterpret_cast<uint8_t*>(jsonCopy.data()), jsonCopy.size());
    Skeleton_Scramble(reinterpret_cast<uint8_t*>(atlasCopy.data()), atlasCopy.size());
    atlas = new Skel::Atlas();
    std::string warnings;
    if (!Skel::ParseAtlas(atlasCopy.data(), atlasCopy.size(), *atlas, error)) {
        Free();
        return false;
    }
    for (size_t i = 0; i < atlas->pages.size() && !pageEntries.empty(); ++i) {
        // With three pages and two entries, pages 0, 1 and 2 use entries 0, 1 and 1. With no
        // entries the loop does not run, and the pages keep the sizes of the atlas text and get no
        // record.
        const size_t entry = std::min(i, pageEntries.size() - 1);
        auto* record = new SkeletonPageTexture();
        record->entry = pageEntries[entry];
        record->borrowed = true;
        pageTextures_.push_back(record);
        Skel::AtlasPage& page = atlas->pages[i];
        page.rendererObject = record;
        // Sizes are stored in pairs, so entry 1 needs indices 2 and 3. A missing or non-positive
        // pair leaves the size from the atlas text.
        if (2 * entry + 1 < pageSizes.size() && pageSizes[2 * entry] > 0 && pageSizes[2 * entry + 1] > 0)
            page.width = pageSizes[2 * entry], page.height = pageSizes[2 * entry + 1];
    }
    // Has to follow the loop above, which may have replaced the page sizes the corners are divided
    // by.
    SkelModelSetRegionCorners(atlas);
    skeletonData = Skel::ReadSkeletonJson(jsonCopy.data(), jsonCopy.size(), *atlas, error, warnings);
    if (!warnings.empty()) g_RunnerConsole->Output("%s", warnings.c_str());
    if (skeletonData == nullptr) {
        Free();
        return false;
    }
    return true;
}

// May be called repeatedly, as the pointers are nulled and the list emptied; a failed load and the
// destructor rely on that. Players keep a pointer to the data deleted here, and the generation is
// what tells them apart from players of a later load.
void CSkeletonModel::Free() {
    delete skeletonData;
    skeletonData = nullptr;
    for (SkeletonPageTexture* record : pageTextures_) {
        // Records made from game pages keep textureId at -1 and are marked borrowed, so the game's
        // own textures are left alone.
        if (record->textureId != -1 && !record->borrowed) GR_Texture_Free(record->textureId);
        delete record;
    }
    pageTextures_.clear();
    delete atlas;
    atlas = nullptr;
}

int32_t CSkeletonModel::GetNumAtlasPages() const {
    return atlas != nullptr ? static_cast<int32_t>(atlas->pages.size()) : 0;
}

int32_t CSkeletonModel::GetAtlasPageTexture(int32_t n) const {
    if (atlas == nullptr || atlas->pages.empty()) return -1;
    if (n <= 0 || n >= static_cast<int32_t>(atlas->pages.size())) n = 0;
    // A page whose image was missing or could not be uploaded has no record and also gives -1.
    const auto* record = static_cast<const SkeletonPageTexture*>(atlas->pages[n].rendererObject);
    return record != nullptr ? record->Texture() : -1;
}

std::vector<std::string> CSkeletonModel::GetSlotAttachmentNames(const char* slot) const {
    // The set merges a name that several skins share into one and supplies the sorted order.
    std::set<std::string> names;
    if (skeletonData != nullptr && slot != nullptr) {
        const int index = skeletonData->FindSlot(slot);
        if (index >= 0)
            for (const Skel::Skin* skin : skeletonData->skins)
                for (const Skel::SkinEntry& e : skin->entries)
                    if (e.slot == index) names.insert(e.attachment->name);
    }
    return {names.begin(), names.end()};
}

// Appends in the order of the skeleton data, without clearing the list first. An unloaded model or
// a null list does nothing, as in the list methods below.
void CSkeletonModel::ListAnimations(CDS_List* list) const {
    if (skeletonData == nullptr || list == nullptr) return;
    for (const Skel::Animation& a : skeletonData->animations) AddString(list, a.name);
}

void CSkeletonModel::ListSkins(CDS_List* list) const {
    if (skeletonData == nullptr || list == nullptr) return;
    for (const Skel::Skin* s : skeletonData->skins) AddString(list, s->name);
}

void CSkeletonModel::ListBones(CDS_List* list) const {
    if (skeletonData == nullptr || list == nullptr) return;
    for (const Skel::BoneData& b : skeletonData->bones) AddString(list, b.name);
}

void CSkeletonModel::ListSlots(CDS_List* list) const {
    if (skeletonData == nullptr || list == nullptr) return;
    for (const Skel::SlotData& s : skeletonData->slots) AddString(list, s.name);
}

void CSkeletonModel::ListSlotData(CDS_List* list) const {
    if (skeletonData == nullptr || list == nullptr) return;
    for (const Skel::SlotData& s : skeletonData->slots) {
        // Each pair is a key, a number and a text, the text being the one used here. The map
        // outlives this call, since the list receives just its index as a plain number.
        const int32_t map = DS_CreateMapWithPairs(3, "name", 0.0, s.name.c_str(), "bone", 0.0,
                                                  skeletonData->bones[s.bone].name.c_str(), "attachment", 0.0,
                                                  s.attachment.empty() ? "(none)" : s.attachment.c_str());
        RValue v{};
        v.kind = KIND_NUMBER;
        v.real = map;
        list->Add(&v);
    }
}
