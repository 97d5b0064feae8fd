#include "Files/Support/Linux/NativeLibrary.h"
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

static char s_lastError[1024];

void* Extension_DLOpen(const char* path) {
    void* handle = dlopen(path, RTLD_LAZY);
    if (!handle) {
        const char* error = dlerror();
        snprintf(s_lastError, sizeof s_lastError, "%s", error ? error : "");
    }
    return handle;
}

void Extension_DLClose(void* handle) {
    if (handle) dlclose(handle);
}

void* Extension_DLSym(void* handle, const char* name, int* callKind) {
    if (!name) return nullptr;
    if (void* address = dlsym(handle, name)) return address;
    // The mangled name of "void name(RValue&, CInstance*, CInstance*, int, RValue*)".
    char mangled[1100];
    int length = snprintf(mangled, sizeof mangled, "_Z%zu%sR6RValueP9CInstanceS2_iPS_", strlen(name), name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof mangled) return nullptr;
    void* address = dlsym(handle, mangled);
    if (address && callKind) *callKind = 2;
    return address;
}

const char* Extension_DLError() { return s_lastError; }
