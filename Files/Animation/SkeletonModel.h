#pragma once
// A skeleton sprite's model: the atlas and skeleton data read from a pair of
// files (".atlas" and ".json" of one base name), and the textures of the
// atlas pages. Every player of the sprite poses from the one skeleton data.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Animation/SkelRuntime.h"

class CDS_List;

struct TPE;

// The renderer object of an atlas page: the page's texture, freed with the
// model unless it is borrowed, or a game page's texture-page entry, whose
// texture is looked up when asked (the loader assigns entries their
// textures after the sprites are read).
struct SkeletonPageTexture {
    int32_t textureId = -1;
    bool borrowed = false;
    const TPE* entry = nullptr;
    int32_t Texture() const;
};

// An atlas page's image decoded to RGBA, waiting for its texture; empty when
// the image is missing, refused or undecodable.
struct SkeletonPageImage {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};

class CSkeletonModel {
public:
    CSkeletonModel() = default;
    ~CSkeletonModel() { Free(); }
    CSkeletonModel(const CSkeletonModel&) = delete;
    CSkeletonModel& operator=(const CSkeletonModel&) = delete;

    bool IsValid() const { return atlas != nullptr && skeletonData != nullptr; }
    // Loads now from a path whose extension (if any) is dropped: the atlas
    // and JSON of that base name beside it, each from the save area when
    // there, else from the bundle. False, with the model empty, on failure.
    bool LoadFromFile(const char* path);
    // The two halves of a file load that need no graphics, so that a job
    // worker can run them: the atlas read from its text with every page
    // image beside it (in `directory`) read and decoded into `pages`, one
    // per atlas page; then the skeleton data read from the JSON text.
    // Console lines (refused pages, skipped parts) are added to `notes`;
    // false with the reason in `error`.
    bool ReadAtlasText(const uint8_t* text, size_t size, const std::string& directory,
                       std::vector<SkeletonPageImage>& pages, std::string& notes, std::string& error);
    bool ReadSkeletonText(const uint8_t* text, size_t size, std::string& notes, std::string& error);
    // On the main thread: each decoded page becomes its page's texture,
    // owned by the model; the pixels are released.
    void CreatePageTextures(std::vector<SkeletonPageImage>& pages);
    // Marks the model as a new load (on the main thread), so that players
    // of an earlier load are known to be stale.
    void NewGeneration();
    // Loads from the scrambled texts a game file embeds; atlas page i is the
    // texture of `pageEntries[i]` (borrowed from the game's pages, sized
    // `pageSizes[2i]` x `pageSizes[2i + 1]`; later pages reuse the last).
    // The texts are unscrambled in copies. False, with the model empty, on
    // failure, the reason in `error`.
    bool LoadFromGameData(const uint8_t* json, size_t jsonSize, const uint8_t* atlasText, size_t atlasSize,
                          const std::vector<const TPE*>& pageEntries, const std::vector<int32_t>& pageSizes,
                          std::string& error);
    // Frees the skeleton data, the atlas and the page textures made here.
    void Free();

    int32_t GetNumAtlasPages() const;
    // Texture of page n; n outside the pages gives the first; -1 when none.
    int32_t GetAtlasPageTexture(int32_t n) const;
    bool IsPremultiplied() const { return premultiplied; }
    // Names of every attachment any skin has for the slot, sorted byte-wise.
    std::vector<std::string> GetSlotAttachmentNames(const char* slot) const;
    void ListAnimations(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    void ListBones(CDS_List* list) const;
    void ListSlots(CDS_List* list) const;
    // One ds map per slot ("name", "bone", "attachment"), its index appended.
    void ListSlotData(CDS_List* list) const;

    Skel::Atlas* atlas = nullptr;
    Skel::SkeletonData* skeletonData = nullptr;
    bool premultiplied = false;
    // Changes with every load, so players made from an earlier load are
    // known to be stale.
    uint32_t generation = 0;

private:
    std::vector<SkeletonPageTexture*> pageTextures_;
};

// Splits a path into its directory (up to and including the last '/' or '\')
// and base name (without the extension after its last '.'); a '.' inside a
// directory name is never taken for the extension.
void Skeleton_SplitPath(const char* path, std::string& directory, std::string& base);
// Whether an atlas page name may be read beside its atlas: not empty, not
// absolute, no ".." part and no longer than a file name may be.
bool Skeleton_PageNameAllowed(const std::string& name);
