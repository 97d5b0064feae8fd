/*
 * Serves the audio engine's file access from C stdio. The opaque stream pointer is the FILE* that
 * Open hands to its success continuation, and Read, Seek, Tell and Close expect that same pointer
 * back. Nothing is kept here between calls.
 */
#include "Files/IO/Linux/LoadSaveAudioCallbacks.h"
#include <cstdio>

namespace {

FILE* AsFile(void* stream) { return static_cast<FILE*>(stream); }

// Calls one of the two continuations before it returns.
void Open(const char* path, void* user, void (*onOpen)(void*, void*), void (*onFailure)(void*)) {
    FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (file != nullptr) {
        if (onOpen != nullptr) onOpen(file, user);
    } else if (onFailure != nullptr) {
        onFailure(user);
    }
}

// A null stream counts as closed; the other callbacks need a stream that Open delivered.
int Close(void* stream) { return stream != nullptr ? std::fclose(AsFile(stream)) : 0; }

size_t Read(void* buffer, size_t size, size_t count, void* stream) { return std::fread(buffer, size, count, AsFile(stream)); }

int Seek(void* stream, int64_t offset, int origin) { return std::fseek(AsFile(stream), static_cast<long>(offset), origin); }

int64_t Tell(void* stream) { return std::ftell(AsFile(stream)); }

}  // namespace

void Audio_FileCallbacks_Init(ZZAL_FileSystemFunctions* table) {
    if (table == nullptr) return;
    table->open = Open;
    table->close = Close;
    table->read = Read;
    table->seek = Seek;
    table->tell = Tell;
}
