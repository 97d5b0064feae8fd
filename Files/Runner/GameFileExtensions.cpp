// The EXTN chunk reader: the extension packages with their files, functions
// and options, read in the prepass, after which the native libraries they
// name are opened. Records and texts are found by file offset; every one is
// checked to lie inside the file before it is read, and a chunk that points
// outside fails the load.
#include "Files/Extension/ExtensionPackages.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"
#include "Files/Runner/GameImage.h"

namespace {

constexpr uint64_t PACKAGE_RECORD_SIZE = 6 * 4;
constexpr uint64_t FILE_RECORD_HEAD = 5 * 4;
constexpr uint64_t FUNCTION_RECORD_HEAD = 6 * 4;
constexpr uint64_t OPTION_RECORD_SIZE = 3 * 4;

// A record of `size` bytes at a file offset.
bool Record(uint32_t offset, uint64_t size, const char* what, const uint8_t** out) {
    uint8_t* p = nullptr;
    if (!GameImage_Pointer(offset, size, &p) || p == nullptr) {
        GameFile_ReportDamage("EXTN %s at %u lies outside the file", what, offset);
        return false;
    }
    *out = p;
    return true;
}

// The text a word of a record refers to (0: none), copied into slot.
bool Text(const uint8_t* word, const char* what, char** slot) {
    const char* text = nullptr;
    if (!GameImage_Text(ReadU32LE(word), &text)) {
        GameFile_ReportDamage("EXTN %s: text reference %u outside the file", what, ReadU32LE(word));
        return false;
    }
    ExtensionText_Set(slot, text);
    return true;
}

// A list at a file offset: its count and where its entries start (0: empty).
bool List(uint32_t offset, uint64_t entrySize, const char* what, uint32_t* count, const uint8_t** entries) {
    *count = 0;
    *entries = nullptr;
    if (offset == 0) return true;
    const uint8_t* head;
    if (!Record(offset, 4, what, &head)) return false;
    const uint32_t n = ReadU32LE(head);
    if (!Record(offset, 4 + entrySize * n, what, &head)) return false;
    *count = n;
    *entries = head + 4;
    return true;
}

bool ReadFunction(uint32_t offset, CExtensionFunction& function) {
    const uint8_t* r;
    if (!Record(offset, FUNCTION_RECORD_HEAD, "function record", &r)) return false;
    if (!Text(r, "function name", &function.name)) return false;
    function.id = ReadI32LE(r + 4);
    function.callingKind = ReadI32LE(r + 8);
    function.returnType = ReadI32LE(r + 12);
    if (!Text(r + 16, "external name", &function.externalName)) return false;
    function.argCount = ReadI32LE(r + 20);
    const uint64_t words = function.argCount > 0 ? static_cast<uint64_t>(function.argCount) : 0;
    if (!Record(offset, FUNCTION_RECORD_HEAD + 4 * words, "function argument types", &r)) return false;
    for (uint64_t i = 0; i < words && i < EXTENSION_MAX_ARG_TYPES; ++i)
        function.argTypes[i] = ReadI32LE(r + FUNCTION_RECORD_HEAD + 4 * i);
    return true;
}

bool ReadFile(uint32_t offset, CExtensionFile& file) {
    const uint8_t* r;
    if (!Record(offset, FILE_RECORD_HEAD, "file record", &r)) return false;
    if (!Text(r, "file name", &file.fileName) || !Text(r + 4, "finalisation name", &file.finalFunction) ||
        !Text(r + 8, "initialisation name", &file.initFunction))
        return false;
    file.kind = ReadI32LE(r + 12);
    const uint32_t count = ReadU32LE(r + 16);
    if (!Record(offset, FILE_RECORD_HEAD + 4ull * count, "function list", &r)) return false;
    ExtensionFunctions_Resize(file.functions, count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t entry = ReadU32LE(r + FILE_RECORD_HEAD + 4ull * k);
        // A function the list leaves out keeps its defaults.
        if (entry != 0 && !ReadFunction(entry, *file.functions[k])) return false;
    }
    return true;
}

bool ReadOption(uint32_t offset, CExtensionOption& option) {
    const uint8_t* r;
    if (!Record(offset, OPTION_RECORD_SIZE, "option record", &r)) return false;
    if (!Text(r, "option name", &option.name) || !Text(r + 4, "option value", &option.value)) return false;
    option.kind = ReadI32LE(r + 8);
    return true;
}

bool ReadPackage(uint32_t offset, CExtensionPackage& package) {
    const uint8_t* r;
    if (!Record(offset, PACKAGE_RECORD_SIZE, "package record", &r)) return false;
    if (!Text(r, "package tag", &package.tag) || !Text(r + 4, "package name", &package.name) ||
        !Text(r + 8, "package version", &package.version) || !Text(r + 12, "package text", &package.fourth))
        return false;
    uint32_t count;
    const uint8_t* entries;
    if (!List(ReadU32LE(r + 16), 4, "file list", &count, &entries)) return false;
    ExtensionFiles_Resize(package.files, count);
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t entry = ReadU32LE(entries + 4ull * j);
        if (entry != 0 && !ReadFile(entry, *package.files[j])) return false;
    }
    if (!List(ReadU32LE(r + 20), 4, "option list", &count, &entries)) return false;
    ExtensionOptions_Resize(package.options, count);
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t entry = ReadU32LE(entries + 4ull * j);
        if (entry != 0 && !ReadOption(entry, *package.options[j])) return false;
    }
    return true;
}

}  // namespace

bool GameFile_ReadExtensions(uint8_t* data, uint32_t size, uint8_t*) {
    const ByteRange chunk{data, data + size};
    uint32_t count = 0;
    if (size != 0 && (!chunk.U32(0, &count) || !chunk.Holds(4, 4ull * count))) {
        GameFile_ReportDamage("EXTN chunk of %u bytes cannot hold its list", size);
        return false;
    }
    ExtensionPackages_Reset(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        if (offset == 0) continue;
        if (!ReadPackage(offset, *ExtensionPackages_Create(static_cast<int32_t>(i)))) {
            // Nothing half-read stays behind for the queries.
            ExtensionPackages_Reset(0);
            return false;
        }
    }
    Extension_LoadNativeLibraries();
    return true;
}
