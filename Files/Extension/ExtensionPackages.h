#pragma once
// The extension packages a game file describes: each package has files
// (native libraries, or script files the compiler already turned into
// scripts) with the functions they add, and options whose values the game
// reads while it runs. The game file's EXTN reader fills the table once per
// load; nothing changes it afterwards, and a restart fills it anew.
//
// Texts are memory-manager copies owned by their object (null when the file
// gave none). Children are owned by their parent.
#include <cstdint>
#include <vector>

class CExtensionPackage;

// Declared argument and result types.
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_REAL = 2;
// A function keeps the types of its first 16 arguments.
constexpr int32_t EXTENSION_MAX_ARG_TYPES = 16;
// The calling kind that selects native calling kind 0 (every other is 1).
constexpr int32_t EXTENSION_CALLING_KIND_ZERO = 12;
// Packages of the engine itself: their files are never opened as libraries.
constexpr const char* EXTENSION_ENGINE_TAG = "Ziziworks";

class CExtensionFunction {
public:
    CExtensionFunction() = default;
    virtual ~CExtensionFunction();
    CExtensionFunction(const CExtensionFunction&) = delete;
    CExtensionFunction& operator=(const CExtensionFunction&) = delete;

    // Type of argument i; arguments past the 16 kept read as real.
    int32_t ArgType(int32_t i) const {
        return i >= 0 && i < EXTENSION_MAX_ARG_TYPES ? argTypes[i] : EXTENSION_TYPE_REAL;
    }

    char* name = nullptr;          // what scripts call
    char* externalName = nullptr;  // the library's symbol
    int32_t callingKind = 2;
    int32_t id = 0;                // scripts reach it as 500000 + id
    int32_t argCount = -1;
    int32_t argTypes[EXTENSION_MAX_ARG_TYPES] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t returnType = 2;
    CExtensionPackage* package = nullptr;  // not owned; set when libraries load
};

class CExtensionFile {
public:
    CExtensionFile() = default;
    virtual ~CExtensionFile();
    CExtensionFile(const CExtensionFile&) = delete;
    CExtensionFile& operator=(const CExtensionFile&) = delete;

    char* fileName = nullptr;
    int32_t kind = 0;
    char* initFunction = nullptr;   // empty or null: none
    char* finalFunction = nullptr;  // empty or null: none
    std::vector<CExtensionFunction*> functions;
};

class CExtensionOption {
public:
    CExtensionOption() = default;
    virtual ~CExtensionOption();
    CExtensionOption(const CExtensionOption&) = delete;
    CExtensionOption& operator=(const CExtensionOption&) = delete;

    char* name = nullptr;
    char* value = nullptr;  // base64 of what the user set
    int32_t kind = 0;       // 0 bool, 1 real, 2 string
};

class CExtensionPackage {
public:
    CExtensionPackage() = default;
    virtual ~CExtensionPackage();
    CExtensionPackage(const CExtensionPackage&) = delete;
    CExtensionPackage& operator=(const CExtensionPackage&) = delete;

    bool IsEngineOwn() const;

    char* name = nullptr;
    char* version = nullptr;
    char* tag = nullptr;
    char* fourth = nullptr;  // kept, never read
    std::vector<CExtensionFile*> files;
    std::vector<CExtensionOption*> options;
};

// Resizing a child list deletes the children past the new count and appends
// fresh ones (null texts, default numbers) up to it.
void ExtensionFiles_Resize(std::vector<CExtensionFile*>& files, uint32_t count);
void ExtensionFunctions_Resize(std::vector<CExtensionFunction*>& functions, uint32_t count);
void ExtensionOptions_Resize(std::vector<CExtensionOption*>& options, uint32_t count);
// Replaces an owned text with a copy of text (null stays null).
void ExtensionText_Set(char** slot, const char* text);

// The package table: one slot per entry of the chunk's list; a slot the
// chunk left empty is null.
int32_t ExtensionPackages_Count();
CExtensionPackage* ExtensionPackages_Get(int32_t index);  // null for an empty slot or outside
// Deletes every package and makes count empty slots.
void ExtensionPackages_Reset(int32_t count);
// Stores a new package in slot index (which must be empty) and returns it.
CExtensionPackage* ExtensionPackages_Create(int32_t index);
