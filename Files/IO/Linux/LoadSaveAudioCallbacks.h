#pragma once
// The file callbacks handed to the audio engine at its start-up. They take
// paths as given: the runner forms them itself (audio group files).
#include <cstddef>

struct AudioFileCallbacks {
    void (*open)(const char* path, void* user, void (*onOpen)(void* stream, void* user), void (*onFailure)(void* user));
    void (*close)(void* stream);
    size_t (*read)(void* buffer, size_t size, size_t count, void* stream);
    int (*seek)(void* stream, long offset, int origin);
    long (*tell)(void* stream);
};

void Audio_FileCallbacks_Init(AudioFileCallbacks* table);
