#include "Platform/HashFunctions.h"
#include "Files/Support/Support_Murmur.h"

uint32_t CStringHash(const char* text) {
    return MurmurHash3_x86_32(text, static_cast<int>(std::strlen(text)), 0);
}
