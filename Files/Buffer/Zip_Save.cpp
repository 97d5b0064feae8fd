// zip_save: every file is loaded by an asynchronous buffer load; once all
// are in, a job on a worker builds the archive in memory and writes it, and
// its result becomes the one Save-Load event of the save.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_AsyncResult.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Buffer/ZZZipFile.h"
#include "Files/Buffer/Zip_Jobs.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <zip.h>

namespace {

// Has no destructor, so moving or copying one duplicates the pointer without freeing it; the bytes
// belong to the ArchiveJob that lists the file.
struct ArchiveFile {
    std::string name;
    uint8_t* bytes = nullptr;
    size_t size = 0;
};

// Holds copies of all the worker needs, so that neither the zip object nor the script's buffers
// are read off the main thread. Must not be copied, since each copy's destructor would free the
// same blocks.
struct ArchiveJob {
    ZZZipFile* zip;  // only touched again on the main thread, by Finish
    int32_t id;
    std::string output;
    std::vector<ArchiveFile> files;

    ~ArchiveJob() {
        for (ArchiveFile& file : files) MemoryManager::Free(file.bytes);
    }
};

// Main thread, as the save's event is delivered.
void Finish(void* owner, int32_t) {
    // Undoes what ZipFile_Save set up: the object accepts changes again and the root container no
    // longer keeps it alive.
    auto* zip = static_cast<ZZZipFile*>(owner);
    zip->saving = false;
    GCRootContainer_Remove(zip);
}

void ReleaseEntryBuffers(ZZZipFile* zip) {
    for (ZipFileEntry& entry : zip->entries) {
        if (entry.buffer >= 0) Buffer_Free(entry.buffer);
        // The reset lets this run again without freeing a buffer twice, as happens in OnFileLoaded
        // when the job can't be queued.
        entry.buffer = -1;
    }
}

// The archive built in memory: its bytes in a new block, null on failure.
uint8_t* BuildArchive(ArchiveJob* job, size_t* size) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip* archive = nullptr;
    if (memory != nullptr) {
        // The opened archive takes over one reference to the source and drops it when closed. The
        // extra one keeps the finished bytes readable after zip_close.
        zip_source_keep(memory);
        archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    }
    zip_error_fini(&error);
    if (archive == nullptr) {
        g_RunnerConsole->Output("Couldn't start creation of zip: %s\n", job->output.c_str());
        if (memory != nullptr) zip_source_free(memory);
        return nullptr;
    }
    bool added = true;
    // Without an overwrite flag libzip refuses a name that is already in the archive, so two
    // entries with the same name make the whole save fail.
    for (const ArchiveFile& file : job->files) {
        // The final 0 means libzip neither copies nor frees the bytes. They are read during
        // zip_close, so the job must live until then.
        zip_source_t* source = zip_source_buffer(archive, file.bytes, file.size, 0);
        if (source == nullptr || zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it is
            // still ours to free.
            if (source != nullptr) zip_source_free(source);
            added = false;
        }
    }
    uint8_t* bytes = nullptr;
    if (!added || zip_close(archive) < 0) {
        if (added) g_RunnerConsole->Output("Couldn't finish creation of zip: %s\n", job->output.c_str());
        // A failed zip_close leaves the archive open, so it has to be discarded in that case too.
        zip_discard(archive);
    } else if (zip_source_open(memory) == 0) {
        // Seeking to the end and asking for the position gives the archive's length, which sizes
        // the block.
        zip_source_seek(memory, 0, SEEK_END);
        const zip_int64_t length = zip_source_tell(memory);
        zip_source_seek(memory, 0, SEEK_SET);
        if (length > 0) bytes = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(length), __FILE__, __LINE__, false));
        // A short read counts as failure, so a truncated archive is never written out.
        if (bytes != nullptr && zip_source_read(memory, bytes, static_cast<zip_uint64_t>(length)) != length) {
            MemoryManager::Free(bytes);
            bytes = nullptr;
        }
        *size = bytes != nullptr ? static_cast<size_t>(length) : 0;
        zip_source_close(memory);
    }
    // Gives back the reference kept above; the archive's own went with zip_close or zip_discard.
    zip_source_free(memory);
    return bytes;
}

// Runs on a worker. Whether building or writing fails, or both succeed, it posts one result, 0 or
// -1, because without it Finish would not run and the zip object would stay locked.
void WriteArchive(void* argument) {
    auto* job = static_cast<ArchiveJob*>(argument);
    size_t size = 0;
    uint8_t* bytes = BuildArchive(job, &size);
    int32_t status = -1;
    if (bytes != nullptr) {
        if (LoadSave_WriteFile(job->output.c_str(), bytes, size)) {
            status = 0;
        } else {
            g_RunnerConsole->Output("Couldn't write file: %s\n", job->output.c_str());
        }
        MemoryManager::Free(bytes);
    }
    AsyncResult_Post(job->id, status, Finish, job->zip);
    delete job;
}

// The workers were shut down first: the root container goes with the rest.
void DropArchive(void* argument) { delete static_cast<ArchiveJob*>(argument); }

// Main thread, async pass: one file of the save has been loaded (or not).
int OnFileLoaded(HTTP_REQ_CONTEXT* base, void*, int32_t* asyncMapIndex) {
    // Called for each load that was queued. A failed load only marks the save as failed; the
    // others are still waited for, as their buffers are in use until they report. The last one
    // either starts the archive job or ends the save itself.
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    auto* zip = static_cast<ZZZipFile*>(request->m_pFiles->extra);
    const int32_t index = request->m_pFiles->bufferIndex;
    IBuffer* buffer = Buffer_Get(index);
    if (buffer != nullptr && --buffer->m_InUse < 0) g_RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
    if (request->m_Status == 0 || buffer == nullptr) {
        if (request->m_Status == 0)
            g_RunnerConsole->Output("Couldn't load file: %s to add to zip: %s\n", request->m_pFiles->fileName,
                                    zip->outputPath.c_str());
        if (buffer == nullptr)
            g_RunnerConsole->Output("Couldn't load file: %s, as buffer %d no longer exists\n", request->m_pFiles->fileName, index);
        zip->status = -1;
    }
    // With 3 loads pending the count goes 2, 1, 0, and only the third call gets past here. The
    // earlier ones return 0, for no event.
    if (--zip->pendingLoads > 0) return 0;

    if (zip->status >= 0) {
        auto* job = new ArchiveJob{zip, zip->id, zip->outputPath, {}};
        for (const ZipFileEntry& entry : zip->entries) {
            IBuffer* loaded = Buffer_Get(entry.buffer);
            if (loaded == nullptr) continue;
            // Takes the used size, since a grow buffer is usually larger than its contents. An
            // empty file keeps null bytes and size 0 and is still added to the archive.
            ArchiveFile file{entry.name, nullptr, static_cast<size_t>(loaded->m_UsedSize > 0 ? loaded->m_UsedSize : 0)};
            if (file.size > 0) {
                file.bytes = static_cast<uint8_t*>(MemoryManager::Alloc(file.size, __FILE__, __LINE__, false));
                // Only marks the failure; the status is tested again before the job is queued.
                if (file.bytes == nullptr) zip->status = -1;
                else std::memcpy(file.bytes, loaded->m_pData, file.size);
            }
            job->files.push_back(std::move(file));
        }
        ReleaseEntryBuffers(zip);
        // Once queued, the job belongs to the worker and may already be deleted, so nothing here
        // touches it afterwards.
        if (zip->status >= 0 && ZipJob_Queue(WriteArchive, DropArchive, job)) return 0;
        g_RunnerConsole->Output("Unable to start job to write zip file %s\n", zip->outputPath.c_str());
        delete job;
    }
    ReleaseEntryBuffers(zip);
    // No worker will post a result on this path, so the save is ended directly and its event is
    // returned from here.
    Finish(zip, -1);
    *asyncMapIndex = AsyncResult_Map(zip->id, -1);
    return ASYNC_EVENT_SAVE_LOAD;
}

}  // namespace

// Only stores the names, so a missing source file isn't noticed until the save. Both strings must
// be non-null, as they are copied into std::string.
int32_t ZipFile_Add(ZZZipFile* zip, const char* name, const char* source, int32_t level) {
    if (zip->saving) {
        ErrorHook_Report("zip_add_file() - can't add new file as specified zip file is currently being saved");
        return -1;
    }
    zip->entries.push_back(ZipFileEntry{name, source, level, -1});
    return 0;
}

int32_t ZipFile_Save(ZZZipFile* zip, const char* output) {
    if (zip->saving) {
        ErrorHook_Report("zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
        return -1;
    }
    // The script may drop its last reference while loads are running, and their callbacks hold a
    // plain pointer to the object.
    GCRootContainer_Add(zip);
    zip->outputPath = output;
    zip->saving = true;
    // Every save starts afresh: an earlier failure is not this save's.
    zip->status = 0;
    zip->id = -1;
    ReleaseEntryBuffers(zip);
    // Starts at the full count and drops by one for each load that can't be queued: with 3 entries
    // and one refused, the second callback completes the save.
    zip->pendingLoads = static_cast<int32_t>(zip->entries.size());
    for (ZipFileEntry& entry : zip->entries) {
        entry.buffer = Buffer_Create(1, BUFFER_GROW, 1);
        const int32_t id = entry.buffer < 0 ? -1
                                             : AsyncLoad_Queue(entry.buffer, entry.source.c_str(), 0, -1, OnFileLoaded,
                                                               zip, nullptr, false, "");
        if (id < 0) {
            --zip->pendingLoads;
            if (entry.buffer >= 0) Buffer_Free(entry.buffer);
            entry.buffer = -1;
            // One refused file fails the whole save, but loads already queued go on, and the last
            // of them reports the failure through the event.
            zip->status = -1;
        } else if (zip->id < 0) {
            // The first queued load lends its id to the whole save.
            zip->id = id;
        }
    }
    // With no load queued, or no entries at all, no callback will come to end the save, so it is
    // undone here.
    if (zip->id >= 0) return zip->id;
    zip->saving = false;
    GCRootContainer_Remove(zip);
    return -1;
}
