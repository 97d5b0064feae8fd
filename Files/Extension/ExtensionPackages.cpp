/*
 * Keeps the table of extension packages and the ownership rules of the tree below it. Deleting a
 * package deletes its files and options, and each file deletes its functions, so resetting the
 * table releases the whole tree. Pointers handed out by the table stay valid only until their slot
 * is created again or the table is reset.
 */
#include "Files/Extension/ExtensionPackages.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

std::vector<CExtensionPackage*> s_packages;

template <typename T>
void ResizeOwned(std::vector<T*>& children, uint32_t count) {
    // Children below the new count keep their address and contents: going from 3 to 1 deletes the
    // last two.
    while (children.size() > count) {
        delete children.back();
        children.pop_back();
    }
    children.reserve(count);
    while (children.size() < count) children.push_back(new T());
}

template <typename T>
void DeleteAll(std::vector<T*>& children) {
    // Empty package slots are null, which delete ignores.
    for (T* child : children) delete child;
    children.clear();
}

void FreeText(char*& text) {
    MemoryManager::Free(text);
    text = nullptr;
}

}  // namespace

CExtensionFunction::~CExtensionFunction() {
    FreeText(name);
    FreeText(externalName);
}

CExtensionFile::~CExtensionFile() {
    FreeText(fileName);
    FreeText(initFunction);
    FreeText(finalFunction);
    DeleteAll(functions);
}

CExtensionOption::~CExtensionOption() {
    FreeText(name);
    FreeText(value);
}

CExtensionPackage::~CExtensionPackage() {
    FreeText(name);
    FreeText(version);
    FreeText(tag);
    FreeText(fourth);
    DeleteAll(files);
    DeleteAll(options);
}

bool CExtensionPackage::IsEngineOwn() const { return tag != nullptr && std::strcmp(tag, EXTENSION_ENGINE_TAG) == 0; }

void ExtensionFiles_Resize(std::vector<CExtensionFile*>& files, uint32_t count) { ResizeOwned(files, count); }
void ExtensionFunctions_Resize(std::vector<CExtensionFunction*>& functions, uint32_t count) {
    ResizeOwned(functions, count);
}
void ExtensionOptions_Resize(std::vector<CExtensionOption*>& options, uint32_t count) { ResizeOwned(options, count); }

void ExtensionText_Set(char** slot, const char* text) {
    // The old text is freed before the copy is made, so text must not point into it.
    MemoryManager::Free(*slot);
    *slot = MemoryManager_StrDup(text);
}

int32_t ExtensionPackages_Count() { return static_cast<int32_t>(s_packages.size()); }

CExtensionPackage* ExtensionPackages_Get(int32_t index) {
    if (index < 0 || index >= ExtensionPackages_Count()) return nullptr;
    return s_packages[index];
}

void ExtensionPackages_Reset(int32_t count) {
    DeleteAll(s_packages);
    // A negative count becomes 0, as the cast alone would turn it into a huge size.
    s_packages.assign(count > 0 ? static_cast<size_t>(count) : 0, nullptr);
}

CExtensionPackage* ExtensionPackages_Create(int32_t index) {
    if (index < 0 || index >= ExtensionPackages_Count()) return nullptr;
    delete s_packages[index];
    s_packages[index] = new CExtensionPackage();
    return s_packages[index];
}
