// The texture load manager's state machines: page requests read the page
// file (save area first, then the bundle), hand it to a decode job and make
// the texture on the main thread; group requests start one page request per
// page and wait until the group is loaded (and fetched, when asked).
#include "Files/Graphics/TextureLoadManager.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Platform/ImageDecodeJobs.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

TextureLoadManager* g_TextureLoadManager = nullptr;
// Above 0, MakeTexture writes a console line for each texture it makes.
int32_t TextureDebugLevel = 0;

namespace {

// Size of the file name buffers, terminator included; snprintf cuts a longer name short.
constexpr int kFileNameLength = 260;

// Holds the mutex for the length of a scope, and does nothing when the mutex is null. Several
// methods take it again while their caller already holds it (Update, then OnFileRead, then
// FindTextureRequest), so the code relies on a mutex that one thread can lock repeatedly.
class Locked {
public:
    explicit Locked(Mutex* m) : m_mutex(m) {
        if (m_mutex != nullptr) m_mutex->Lock();
    }
    ~Locked() {
        if (m_mutex != nullptr) m_mutex->Unlock();
    }
    // A copy would unlock the same mutex a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Mutex* m_mutex;
};

// A page showing the placeholder has a texture pointer too, but still counts as not loaded.
bool PageOwnsTexture(const TexturePage* page) { return page->texture != nullptr && !page->usesPlaceholder; }

// Returns the counter's present value and moves it on: a counter at 7 gives 7 and then holds 8.
// The RequestIdFor lookups use -1 for "no request", so an id must not be negative.
int NextId(int32_t* counter) {
    const int id = *counter;
    *counter = id + 1 < 0 ? 0 : id + 1;
    return id;
}

// "%s/%s_%d%s" (or "%s_%d%s" without a directory) for a page of a group,
// "texture_%d.zztex" for any other page.
void PageFileName(const TexturePage* page, char* out) {
    const TextureGroup* group = TextureGroup_Get(page->group);
    if (group != nullptr) {
        if (group->directory[0] != '\0') {
            // Directory "tex", name "level", page 2 and extension ".png" give "tex/level_2.png".
            // The extension brings its own dot.
            std::snprintf(out, kFileNameLength, "%s/%s_%d%s", group->directory, group->name, page->pageInGroup,
                          group->extension);
        } else {
            std::snprintf(out, kFileNameLength, "%s_%d%s", group->name, page->pageInGroup, group->extension);
        }
    } else {
        std::snprintf(out, kFileNameLength, "texture_%d.zztex", page->fileIndex);
    }
}

// The decoder a page file's first bytes ask for (0: none, handed over as is).
int DetectFormat(const uint8_t* data, int size) {
    // Too short for the four-byte comparisons below.
    if (size < 4) return 0;
    uint32_t word;
    // Copied because the file bytes need not be aligned for a 32-bit read; the word is in the
    // machine's byte order.
    std::memcpy(&word, data, 4);
    if (std::memcmp(data, "GIF8", 4) == 0) return 3;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return 1;
    if (word == 0x716F6966u || word == 0x716F7A32u) return 2;
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return 4;
    return 0;
}

// Runs when a decode job ends. The user value carries the request's id and not its address, so a
// request deleted in the meantime is simply not found and its pixels are freed.
void OnDecoded(unsigned char* pixels, int width, int height, void* user) {
    if (g_TextureLoadManager == nullptr) {
        MemoryManager::Free(pixels);
        return;
    }
    g_TextureLoadManager->OnImageDecoded(pixels, width, height, static_cast<int>(reinterpret_cast<intptr_t>(user)));
}

void FreeData(TextureLoadRequest* r) {
    // Taking the pointer out with exchange leaves null behind, so the same buffer is not freed
    // twice when a request is dropped and later deleted.
    MemoryManager::Free(r->data.exchange(nullptr));
    r->size.store(0);
}

void FreePixels(TextureLoadRequest* r) { MemoryManager::Free(r->pixels.exchange(nullptr)); }

// Any nonzero value counts as failed; GR_Texture_EnsureLoaded reads it to avoid trying the file
// again.
void MarkFailed(TexturePage* page) {
    if (page != nullptr) page->loadFailed = -1;
}

}  // namespace

// Gives -1 whenever a link in the chain is absent: the manager, the sprite index, the sprite, or
// its first frame.
int TextureLoadManager_FallbackTextureId() {
    if (g_TextureLoadManager == nullptr || g_TextureLoadManager->fallbackSprite < 0) return -1;
    const CSprite* sprite = Sprite_Get(g_TextureLoadManager->fallbackSprite);
    if (sprite == nullptr) return -1;
    const TPE* first = sprite->GetFrameTPE(0);
    return first != nullptr ? first->textureId : -1;
}

TextureLoadManager::TextureLoadManager() = default;

// Each request is unlinked before it is deleted, since Remove reads its links. No lock is taken
// here, so nothing else may be using the lists by now.
TextureLoadManager::~TextureLoadManager() {
    DeleteSpriteRequests();
    while (textureHead != nullptr) {
        TextureLoadRequest* r = textureHead;
        Remove(r);
        DeleteTextureRequest(r);
    }
    while (groupHead != nullptr) {
        TextureGroupLoadRequest* r = groupHead;
        Remove(r);
        delete r;
    }
    delete mutex;
}

void TextureLoadManager::Init() {
    // A second call keeps the existing mutex.
    if (mutex == nullptr) mutex = new Mutex("TextureLoadMutex");
}

int TextureLoadManager::NextTextureRequestId() { return NextId(&textureIds); }
int TextureLoadManager::NextGroupRequestId() { return NextId(&groupIds); }

// Adds at the tail; in an empty list the request becomes the head too. The caller holds the lock.
void TextureLoadManager::Append(TextureLoadRequest* r) {
    r->prev = textureTail;
    r->next = nullptr;
    (textureTail != nullptr ? textureTail->next : textureHead) = r;
    textureTail = r;
    ++textureCount;
}

void TextureLoadManager::Append(TextureGroupLoadRequest* r) {
    r->prev = groupTail;
    r->next = nullptr;
    (groupTail != nullptr ? groupTail->next : groupHead) = r;
    groupTail = r;
    ++groupCount;
}

// Joins the two neighbours, or moves the head or tail when the request sits at an end. It clears
// the request's own links, so a loop must fetch next beforehand, as Update does.
void TextureLoadManager::Remove(TextureLoadRequest* r) {
    (r->prev != nullptr ? r->prev->next : textureHead) = r->next;
    (r->next != nullptr ? r->next->prev : textureTail) = r->prev;
    r->next = r->prev = nullptr;
    --textureCount;
}

void TextureLoadManager::Remove(TextureGroupLoadRequest* r) {
    (r->prev != nullptr ? r->prev->next : groupHead) = r->next;
    (r->next != nullptr ? r->next->prev : groupTail) = r->prev;
    r->next = r->prev = nullptr;
    --groupCount;
}

// The request belongs to no list yet. Processing it with step set links it, and Update deletes it
// later; otherwise the caller must delete it.
TextureLoadRequest* TextureLoadManager::NewTextureRequest(int textureId, bool upload) {
    auto* r = new TextureLoadRequest();
    r->id = NextTextureRequestId();
    r->textureId = textureId;
    r->upload = upload;
    r->fileName = nullptr;
    r->data.store(nullptr);
    r->size.store(0);
    r->pixels.store(nullptr);
    r->width.store(0);
    r->height.store(0);
    r->format = -1;
    r->state.store(TEXREQ_NEW);
    r->cancel = false;
    // Looked up by the first step, not here.
    r->page = nullptr;
    r->succeeded = false;
    r->next = r->prev = nullptr;
    return r;
}

TextureGroupLoadRequest* TextureLoadManager::NewGroupRequest(int group, bool upload) {
    auto* r = new TextureGroupLoadRequest();
    r->id = NextGroupRequestId();
    r->group = group;
    r->upload = upload;
    r->state = GROUPREQ_NEW;
    r->cancel = false;
    r->succeeded = false;
    r->next = r->prev = nullptr;
    return r;
}

// Frees the request and the buffers it still holds. A queued request must be taken off the list
// first.
void TextureLoadManager::DeleteTextureRequest(TextureLoadRequest* r) {
    // A decode job still running owns the data until it calls back.
    if (r->state.load() != TEXREQ_DECODING) FreeData(r);
    FreePixels(r);
    MemoryManager::Free(r->fileName);
    delete r;
}

// Finds and reads the page's file, then picks the next state. With step set, the request must
// already be in the list, because the bundle path hands its data to OnFileRead, which looks the
// request up by id.
bool TextureLoadManager::StartRead(TextureLoadRequest* r, bool step) {
    char name[kFileNameLength];
    PageFileName(r->page, name);
    MemoryManager::Free(r->fileName);
    r->fileName = MemoryManager_StrDup(name);
    uint32_t size = 0;
    uint8_t* data;
    // A file in the save area wins over one of the same name in the bundle.
    if (LoadSave_SaveFileExists(name)) {
        data = LoadSave_ReadSaveFile(name, &size);
    } else {
        // The bundle is read at once on this platform; a queued request
        // passes through the waiting state as a later read would.
        if (step) r->state.store(TEXREQ_READING);
        data = LoadSave_ReadBundleFile(name, &size);
        if (step) {
            // OnFileRead accepts data only in the reading state, so that state has to be stored
            // before this call. It also takes over the data, which is why nothing here frees it.
            OnFileRead(data, static_cast<int>(size), r->id);
            if (data == nullptr) MarkFailed(r->page);
            return true;
        }
    }
    if (data == nullptr) {
        MarkFailed(r->page);
        r->state.store(TEXREQ_READ_FAILED);
        return false;
    }
    r->data.store(data);
    r->size.store(static_cast<int32_t>(size));
    // Only a queued request that wants an upload goes through a decode job; the others make the
    // texture directly from the encoded data.
    r->state.store(!step || !r->upload ? TEXREQ_MAKE_FROM_DATA : TEXREQ_READ);
    return true;
}

// Makes the page's texture from the encoded file data and fills in the page's sizes. Expects a
// page and data, both of which StepTexture checks first. The group's status is not touched here;
// the closing step of the request does that.
void TextureLoadManager::MakeTexture(TextureLoadRequest* r) {
    TexturePage* page = r->page;
    // Taken out of the request, so that deleting the request later does not free these bytes.
    uint8_t* data = r->data.exchange(nullptr);
    const int size = r->size.exchange(0);
    if (TextureDebugLevel > 0) {
        g_RunnerConsole->Output("Loaded texture - %s - %d(%08x)\n", r->fileName != nullptr ? r->fileName : "", size,
                                static_cast<unsigned>(size));
    }
    TextureSizeFormat info = {};
    GraphicsTexture* texture = Graphics::CreateTextureFromImage(data, size, &info, 6, 1);
    Graphics::SetTextureOwnsImage(texture);
    Graphics::SetTexturePage(texture, r->textureId);
    if (page->mipSetting != 0) Graphics::RequestMipmaps(texture);
    page->texture = texture;
    // With the texture set and this flag cleared, PageOwnsTexture becomes true, and other requests
    // for the page stop reading it.
    page->usesPlaceholder = 0;
    page->imageWidth = static_cast<uint16_t>(info.width);
    page->imageHeight = static_cast<uint16_t>(info.height);
    page->textureWidth = static_cast<uint16_t>(info.width);
    page->textureHeight = static_cast<uint16_t>(info.height);
    // A width of 1024 gives 1/1024; a width of zero gives 1 and so avoids a division by zero.
    page->invTextureWidth = info.width > 0 ? 1.0f / static_cast<float>(info.width) : 1.0f;
    page->invTextureHeight = info.height > 0 ? 1.0f / static_cast<float>(info.height) : 1.0f;
}

// One state of a page request.
void TextureLoadManager::StepTexture(TextureLoadRequest* r, bool step) {
    // Does the work of the present state and stores the next one. A failure is a state too, so
    // every route passes through a closing state that updates the group and ends in
    // TEXREQ_FINISHED. The page stays null until the TEXREQ_NEW step has run.
    TexturePage* page = r->page;
    const int state = r->state.load();
    // The states after the read share their first checks.
    if (state == TEXREQ_READ || state == TEXREQ_MAKE_FROM_DATA || state == TEXREQ_DECODED) {
        // Cancelling only sets a flag, so a request whose file was read or decoded meanwhile drops
        // its buffers here.
        if (r->cancel) {
            FreeData(r);
            FreePixels(r);
            r->state.store(TEXREQ_CANCELLED);
            return;
        }
        if (page == nullptr) {
            r->state.store(TEXREQ_NO_PAGE);
            return;
        }
        // Another request may have loaded the page since this one started, for example a
        // synchronous one. The buffers are then surplus, and the existing texture is kept.
        if (PageOwnsTexture(page)) {
            FreeData(r);
            FreePixels(r);
            r->state.store(state != TEXREQ_DECODED && r->upload ? TEXREQ_UPLOAD : TEXREQ_DONE);
            return;
        }
        if (r->data.load() == nullptr) {
            MarkFailed(page);
            r->state.store(TEXREQ_READ_FAILED);
            return;
        }
    }
    switch (state) {
        case TEXREQ_NEW:
            r->page = GR_Texture_GetEntry(r->textureId);
            r->state.store(r->page != nullptr ? TEXREQ_START : TEXREQ_NO_PAGE);
            return;
        case TEXREQ_START:
            if (r->cancel) {
                r->state.store(TEXREQ_CANCELLED);
            } else if (page == nullptr) {
                r->state.store(TEXREQ_NO_PAGE);
            } else if (PageOwnsTexture(page)) {
                r->state.store(r->upload ? TEXREQ_UPLOAD : TEXREQ_DONE);
            } else {
                StartRead(r, step);
            }
            return;
        case TEXREQ_READ: {
            const uint8_t* data = r->data.load();
            const int size = r->size.load();
            // A file starting FF D8 FF gives 4, which the default case below sends to the JPEG
            // decoder.
            r->format = DetectFormat(data, size);
            bool submitted = false;
            const auto user = reinterpret_cast<void*>(static_cast<intptr_t>(r->id));
            if (r->format != 0) {
                // Stored before the job is submitted, because the callback may store the decoded
                // state from another thread, and a later store here would overwrite it.
                r->state.store(TEXREQ_DECODING);
                switch (r->format) {
                    case 1: submitted = DecodePNGAsync(data, size, OnDecoded, user, -1, true); break;
                    case 2: submitted = DecodeQOIFAsync(data, size, OnDecoded, user, -1, true); break;
                    case 3: submitted = DecodeGIFAsync(data, size, OnDecoded, user, -1, true); break;
                    default: submitted = DecodeJPEGAsync(data, size, OnDecoded, user, -1, true); break;
                }
            } else {
                uint32_t word = 0;
                if (size >= 4) std::memcpy(&word, data, 4);
                if (word == 0x5CA1AB13u) r->format = 5;
            }
            // Reached when no decoder matched or the job was refused; the encoded data then goes
            // to MakeTexture as it is.
            if (!submitted) r->state.store(TEXREQ_MAKE_FROM_DATA);
            return;
        }
        case TEXREQ_MAKE_FROM_DATA:
            MakeTexture(r);
            r->state.store(r->upload ? TEXREQ_UPLOAD : TEXREQ_DONE);
            return;
        case TEXREQ_DECODED: {
            const int width = r->width.load(), height = r->height.load();
            // The texture is made from the encoded data first, since the decoded pixels need an
            // existing texture to be written into.
            MakeTexture(r);
            uint8_t* pixels = r->pixels.exchange(nullptr);
            if (pixels != nullptr) {
                Graphics::UpdateTexturePixels(page->texture, pixels, width, height);
                MemoryManager::Free(pixels);
            }
            r->state.store(TEXREQ_DONE);
            return;
        }
        case TEXREQ_UPLOAD:
            // Cancelling this late skips the upload, but the texture already made stays on the
            // page.
            if (r->cancel) {
                r->state.store(TEXREQ_CANCELLED);
                return;
            }
            if (page != nullptr && PageOwnsTexture(page)) Graphics::EnsureTextureUploaded(page->texture);
            r->state.store(TEXREQ_DONE);
            return;
        case TEXREQ_DONE:
        case TEXREQ_CANCELLED:
            // Refreshes the group's flags, which a waiting group request reads to learn that its
            // pages have arrived.
            if (page != nullptr) TextureGroup_UpdateStatus(page->group);
            // A cancelled request also counts as succeeded, provided its page was found.
            r->succeeded = page != nullptr;
            r->state.store(TEXREQ_FINISHED);
            return;
        case TEXREQ_NO_PAGE:
        case TEXREQ_READ_FAILED:
        case TEXREQ_DECODE_FAILED:
            if (page != nullptr) TextureGroup_UpdateStatus(page->group);
            r->succeeded = false;
            r->state.store(TEXREQ_FINISHED);
            return;
        default:  // reading or decoding: waiting for the callback
            return;
    }
}

// With step set, runs one state and links a new request so that Update carries it on; the result
// stays false until the request has finished. Without step, runs the request to its end and never
// links it.
bool TextureLoadManager::ProcessTextureRequest(TextureLoadRequest* r, bool step) {
    if (step) {
        const bool isNew = r->state.load() == TEXREQ_NEW;
        // The first step runs before linking, so Update never meets a request in the TEXREQ_NEW
        // state.
        StepTexture(r, true);
        if (isNew) {
            Locked lock(mutex);
            Append(r);
        }
        return r->succeeded;
    }
    // Synchronously the read goes straight to making the texture from the
    // encoded data, so no state waits for a job.
    while (r->state.load() != TEXREQ_FINISHED) StepTexture(r, false);
    return r->succeeded;
}

// Runs a group request for one state when step is set, or to its end otherwise. It does not load
// anything itself: it starts the page requests, then judges by the group's flags. A stepped call
// returns true while the request is still under way.
bool TextureLoadManager::ProcessGroupRequest(TextureGroupLoadRequest* r, bool step) {
    for (;;) {
        TextureGroup* group = TextureGroup_Get(r->group);
        switch (r->state) {
            case GROUPREQ_NEW:
                if (group == nullptr) {
                    r->state = GROUPREQ_INVALID;
                    break;
                }
                for (int32_t k = 0; k < group->textureCount; ++k) {
                    const int32_t id = group->textures[k];
                    // An id outside the texture table is passed over and gets no page request.
                    if (id < 0 || id >= g_TextureCount) continue;
                    // Pages that already have a texture get a request as well; it skips the read
                    // and only uploads if asked.
                    TextureLoadRequest* page = NewTextureRequest(id, r->upload);
                    if (step) {
                        ProcessTextureRequest(page, true);
                    } else {
                        ProcessTextureRequest(page, false);
                        DeleteTextureRequest(page);
                    }
                }
                r->state = GROUPREQ_WAITING;
                if (step) {
                    // Linked after its pages were queued; from here on Update steps it.
                    Locked lock(mutex);
                    Append(r);
                    return true;
                }
                break;
            case GROUPREQ_WAITING:
                // The order decides the outcome: a cancelled request ends as succeeded even if a
                // page has failed.
                if (r->cancel) {
                    r->state = GROUPREQ_CANCELLED;
                } else if (group == nullptr) {
                    r->state = GROUPREQ_INVALID;
                } else if (group->hasFailed) {
                    r->state = GROUPREQ_FAILED;
                } else if (group->loaded && (!r->upload || group->fetched)) {
                    r->state = GROUPREQ_LOADED;
                } else if (!step) {
                    // Every page request has run to its end: nothing more will come.
                    r->state = GROUPREQ_FAILED;
                }
                break;
            case GROUPREQ_LOADED:
            case GROUPREQ_CANCELLED:
                r->succeeded = true;
                r->state = GROUPREQ_FINISHED;
                break;
            case GROUPREQ_INVALID:
            case GROUPREQ_FAILED:
                r->succeeded = false;
                r->state = GROUPREQ_FINISHED;
                break;
            default:
                return r->succeeded;
        }
        // For example, a synchronous request passes through new, waiting and loaded in this loop
        // before it returns true.
        if (step || r->state == GROUPREQ_FINISHED) return r->state == GROUPREQ_FINISHED ? r->succeeded : true;
    }
}

// Moves each queued request on by one state. A queued PNG with upload is read in one call and
// submitted in a later one; once decoded, it takes one call to make the texture, one to finish and
// one to be deleted.
void TextureLoadManager::Update() {
    {
        Locked lock(mutex);
        for (TextureLoadRequest* r = textureHead; r != nullptr;) {
            // Fetched first, because the request may be deleted below.
            TextureLoadRequest* next = r->next;
            if (r->state.load() == TEXREQ_FINISHED) {
                Remove(r);
                DeleteTextureRequest(r);
            } else {
                StepTexture(r, true);
            }
            r = next;
        }
    }
    {
        // Groups come after pages, so a group request sees in the same call the flags that a
        // finishing page has just updated.
        Locked lock(mutex);
        for (TextureGroupLoadRequest* r = groupHead; r != nullptr;) {
            TextureGroupLoadRequest* next = r->next;
            if (r->state == GROUPREQ_FINISHED) {
                Remove(r);
                delete r;
            } else {
                ProcessGroupRequest(r, true);
            }
            r = next;
        }
    }
    UpdateSprites();
}

// Takes over the data in every case: it is kept by the request or freed here.
void TextureLoadManager::OnFileRead(uint8_t* data, int size, int requestId) {
    Locked lock(mutex);
    TextureLoadRequest* r = FindTextureRequest(requestId);
    if (r == nullptr || r->state.load() != TEXREQ_READING) {
        MemoryManager::Free(data);
        return;
    }
    // An empty file counts as a failed read.
    if (data != nullptr && size > 0) {
        r->data.store(data);
        r->size.store(size);
        r->state.store(r->upload ? TEXREQ_READ : TEXREQ_MAKE_FROM_DATA);
    } else {
        MemoryManager::Free(data);
        // A page whose file cannot be read is marked failed so that a group
        // request waiting for it ends instead of loading for ever.
        MarkFailed(r->page);
        r->state.store(TEXREQ_READ_FAILED);
    }
}

// Takes over the pixels. The request is looked up by id because it may have been deleted while the
// job ran.
void TextureLoadManager::OnImageDecoded(uint8_t* pixels, int width, int height, int requestId) {
    Locked lock(mutex);
    TextureLoadRequest* r = FindTextureRequest(requestId);
    if (r == nullptr) {
        MemoryManager::Free(pixels);
        return;
    }
    if (pixels != nullptr) {
        r->pixels.store(pixels);
        r->width.store(width);
        r->height.store(height);
        // Stored last, so that whoever sees the decoded state also finds the pixels and their
        // size.
        r->state.store(TEXREQ_DECODED);
    } else {
        MarkFailed(r->page);
        r->state.store(TEXREQ_DECODE_FAILED);
    }
}

// The pointer stays good only while the caller holds the lock, as Update deletes finished
// requests.
TextureLoadRequest* TextureLoadManager::FindTextureRequest(int requestId) {
    Locked lock(mutex);
    for (TextureLoadRequest* r = textureHead; r != nullptr; r = r->next) {
        if (r->id == requestId) return r;
    }
    return nullptr;
}

TextureGroupLoadRequest* TextureLoadManager::FindGroupRequest(int requestId) {
    Locked lock(mutex);
    for (TextureGroupLoadRequest* r = groupHead; r != nullptr; r = r->next) {
        if (r->id == requestId) return r;
    }
    return nullptr;
}

// With uploadOnly set, a request that does not upload is ignored, since it would end without
// putting the page on the GPU.
int TextureLoadManager::RequestIdForTexture(int textureId, bool uploadOnly) {
    Locked lock(mutex);
    for (TextureLoadRequest* r = textureHead; r != nullptr; r = r->next) {
        if (r->textureId == textureId && (!uploadOnly || r->upload)) return r->id;
    }
    return -1;
}

int TextureLoadManager::RequestIdForGroup(int group, bool uploadOnly) {
    Locked lock(mutex);
    for (TextureGroupLoadRequest* r = groupHead; r != nullptr; r = r->next) {
        if (r->group == group && (!uploadOnly || r->upload)) return r->id;
    }
    return -1;
}

// Takes no lock itself, so callers must hold it. The page is null for a request whose texture id
// had no entry.
void TextureLoadManager::CancelGroupsOfPage(const TexturePage* page) {
    if (page == nullptr) return;
    for (TextureGroupLoadRequest* g = groupHead; g != nullptr; g = g->next) {
        if (g->group == page->group) g->cancel = true;
    }
}

// Sets flags only; the requests stay in their lists until later Update calls end and delete them.
void TextureLoadManager::CancelAll() {
    Locked lock(mutex);
    for (TextureLoadRequest* r = textureHead; r != nullptr; r = r->next) {
        r->cancel = true;
        CancelGroupsOfPage(r->page);
    }
    for (TextureGroupLoadRequest* g = groupHead; g != nullptr; g = g->next) CancelGroupRequest(g, true);
}

void TextureLoadManager::CancelGroupRequest(TextureGroupLoadRequest* request, bool alsoPages) {
    Locked lock(mutex);
    request->cancel = true;
    const TextureGroup* group = TextureGroup_Get(request->group);
    if (!alsoPages || group == nullptr) return;
    // Page requests keep no link to the group request that started them, so they are matched by
    // texture id. This also cancels a page that was asked for on its own.
    for (TextureLoadRequest* r = textureHead; r != nullptr; r = r->next) {
        for (int32_t k = 0; k < group->textureCount; ++k) {
            if (group->textures[k] == r->textureId) r->cancel = true;
        }
    }
}

void TextureLoadManager::CancelTexture(int id, bool alsoGroup) {
    Locked lock(mutex);
    // Goes through the whole list, because several requests can name the same page.
    for (TextureLoadRequest* r = textureHead; r != nullptr; r = r->next) {
        if (r->textureId == id) CancelTextureRequest(r, alsoGroup);
    }
}

void TextureLoadManager::CancelGroup(int index, bool alsoPages) {
    Locked lock(mutex);
    for (TextureGroupLoadRequest* g = groupHead; g != nullptr; g = g->next) {
        if (g->group == index) CancelGroupRequest(g, alsoPages);
    }
}

void TextureLoadManager::CancelTextureRequest(TextureLoadRequest* request, bool alsoGroup) {
    Locked lock(mutex);
    request->cancel = true;
    if (alsoGroup) CancelGroupsOfPage(request->page);
}

// For a queued load, true means that the request was started, not that the group is ready. For a
// synchronous one, the result tells whether the group is now loaded, and fetched if upload was
// asked.
bool TextureLoadManager::LoadGroup(int index, bool upload, bool queued) {
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) {
        g_RunnerConsole->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == 0) {
        g_RunnerConsole->Output(
            "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - \"%s\" is "
            "of type Default\n",
            group->name);
        // A Default group's pages are in the game file, so this is reported but not treated as a
        // failure.
        return true;
    }
    // A group that is loaded but not fetched returns here only if no upload was asked; with upload
    // it goes on to a new request.
    if (group->loaded && (!upload || group->fetched)) return true;
    // A fitting request is already queued, so no second one is started, and false says the group
    // is not ready yet.
    if (RequestIdForGroup(index, upload) >= 0) return false;
    TextureGroupLoadRequest* r = NewGroupRequest(index, upload);
    if (queued) {
        ProcessGroupRequest(r, true);
        return true;
    }
    ProcessGroupRequest(r, false);
    // A synchronous request was never linked, so it can be deleted without Remove.
    delete r;
    return group->loaded && (!upload || group->fetched);
}

bool TextureLoadManager::LoadGroup(const char* name, bool upload, bool queued) {
    const int index = TextureGroup_FindByName(name);
    if (index < 0) {
        g_RunnerConsole->Output("TextureLoadManager::LoadGroup(): Texture group %s not found\n", name ? name : "");
        return false;
    }
    return LoadGroup(index, upload, queued);
}

bool TextureLoadManager::UnloadGroup(int index) {
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) {
        g_RunnerConsole->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == 0) {
        g_RunnerConsole->Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                                group->name);
        return false;
    }
    // Cancelled first, so that requests still in the queue do not load the pages again after they
    // are freed.
    CancelGroup(index, true);
    // Comes before the textures are freed, since drawing still pending may use them.
    Graphics::Flush();
    for (int32_t k = 0; k < group->textureCount; ++k) {
        if (GR_Texture_GetEntry(group->textures[k]) != nullptr) GR_Texture_Free(group->textures[k]);
    }
    // Recomputed once the pages are gone, so the group does not go on counting as loaded.
    TextureGroup_UpdateStatus(index);
    return true;
}

bool TextureLoadManager::UnloadGroup(const char* name) {
    const int index = TextureGroup_FindByName(name);
    if (index < 0) {
        g_RunnerConsole->Output("TextureLoadManager::UnloadGroup(): Texture group %s not found\n", name ? name : "");
        return false;
    }
    return UnloadGroup(index);
}

// Makes sure a page is loaded, starting a request if loading is allowed. The result tells whether
// the page has its own texture now; existsIsEnough turns a "not yet" into true for any valid id.
bool GR_Texture_EnsureLoaded(int id, bool existsIsEnough, bool force, bool noQueue, bool wholeGroup) {
    TexturePage* page = GR_Texture_GetEntry(id);
    if (page == nullptr) return false;
    const bool resident = PageOwnsTexture(page);
    TextureLoadManager* m = g_TextureLoadManager;
    // Pages of internal groups may always be loaded; others need force or automatic loading.
    if (m == nullptr || !(page->internalGroup || force || m->automaticLoading)) return resident || existsIsEnough;
    const TextureGroup* group = TextureGroup_Get(page->group);
    const bool queued = !noQueue && m->queuedLoading;
    if (wholeGroup && group != nullptr && group->loadType == 1) {
        if (group->loaded) return true;
        // A group request already waiting is left to finish, so repeated calls do not pile up
        // requests.
        if (m->RequestIdForGroup(page->group, true) < 0) {
            TextureGroupLoadRequest* r = m->NewGroupRequest(page->group, true);
            m->ProcessGroupRequest(r, queued);
            // A queued request now belongs to the list and Update deletes it; a synchronous one is
            // still owned here.
            if (!queued) delete r;
        }
    } else {
        if (resident) return true;
        // A page that failed once is not read again at every draw.
        if (page->loadFailed != 0 && !force) return existsIsEnough;
        if (m->RequestIdForTexture(id, true) < 0) {
            TextureLoadRequest* r = m->NewTextureRequest(id, true);
            m->ProcessTextureRequest(r, queued);
            if (!queued) TextureLoadManager::DeleteTextureRequest(r);
        }
    }
    // A request queued just now has not made its texture yet, so without existsIsEnough the answer
    // is false until a later Update has done so.
    return PageOwnsTexture(page) || existsIsEnough;
}
