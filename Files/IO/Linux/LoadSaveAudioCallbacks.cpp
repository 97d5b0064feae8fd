#include "Files/IO/Linux/LoadSaveAudioCallbacks.h"
#include <cstdio>

namespace {

FILE* AsFile(void* stream) { return static_cast<FILE*>(stream); }

void Open(const char* path, void* user, void (*onOpen)(void*, void*), void (*onFailure)(void*)) {
    FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (file != nullptr) {
        if (onOpen != nullptr) onOpen(file, user);
    } else if (onFailure != nullptr) {
        onFailure(user);
    }
}

void Close(void* stream) {
    if (stream != nullptr) std::fclose(AsFile(stream));
}

size_t Read(void* buffer, size_t size, size_t count, void* stream) { return std::fread(buffer, size, count, AsFile(stream)); }

int Seek(void* stream, long offset, int origin) { return std::fseek(AsFile(stream), offset, origin); }

long Tell(void* stream) { return std::ftell(AsFile(stream)); }

}  // namespace

void Audio_FileCallbacks_Init(AudioFileCallbacks* table) {
    if (table == nullptr) return;
    table->open = Open;
    table->close = Close;
    table->read = Read;
    table->seek = Seek;
    table->tell = Tell;
}
