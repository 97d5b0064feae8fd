/*
 * Gives access to a single open INI file held in one global pointer. Opening a file or a text
 * first closes the current one, closing flushes it and hands back the resulting text, and the
 * read, write and delete calls work on whatever is open, reporting an error when nothing is.
 */
#include "Files/Buffer/File_Ini.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Support/Support_IniFile.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <cstring>

namespace {

IniFile* g_Current = nullptr;

IniFile* CurrentOrReport(const char* message) {
    // The message goes in as an argument and not as the format, so a percent sign in it would
    // print as it stands.
    if (g_Current == nullptr) ErrorHook_Report("%s", message);
    return g_Current;
}

constexpr const char* kReadMessage = "Trying to read from undefined INI file";
constexpr const char* kWriteMessage = "Trying to write to undefined INI file";
constexpr const char* kChangeMessage = "Trying to change undefined INI file";

}  // namespace

char* Ini_Close() {
    if (g_Current == nullptr) return nullptr;
    // The text must be taken before the object is deleted; the caller then owns it and frees it
    // through the memory manager.
    char* text = g_Current->Flush();
    delete g_Current;
    g_Current = nullptr;
    return text;
}

void Ini_Open(const char* name) {
    // An empty name is ignored before anything is closed, so the current file stays open.
    if (name == nullptr || name[0] == '\0') return;
    MemoryManager::Free(Ini_Close());
    g_Current = new IniFile(name, true);
}

void Ini_OpenFromString(const char* text) {
    MemoryManager::Free(Ini_Close());
    g_Current = new IniFile();
    // A null text opens an empty INI, which reads and writes like any other.
    g_Current->FromText(text != nullptr ? text : "");
}

IniLookup Ini_ReadValue(const char* section, const char* key, const char** value) {
    IniFile* ini = CurrentOrReport(kReadMessage);
    if (ini == nullptr) return INI_NOT_OPEN;
    // The value is handed out as a pointer into the key, not a copy, so use it before the key is
    // changed or the file closed. It is set only for INI_FOUND.
    const IniKey* found = ini->FindKey(section, key);
    if (found == nullptr) return INI_ABSENT;
    *value = found->value;
    return INI_FOUND;
}

void Ini_WriteString(const char* section, const char* key, const char* value) {
    IniFile* ini = CurrentOrReport(kWriteMessage);
    if (ini == nullptr || section == nullptr || key == nullptr) return;
    // The command section holds no settings: its one command flushes.
    if (std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (std::strcmp(key, "INI_FILE_FLUSH") == 0 && value != nullptr && std::strcmp(value, "NOW") == 0)
            ini->WriteString(section, key, value);
        // Anything else written to this section is dropped without an error.
        return;
    }
    ini->WriteString(section, key, value);
}

void Ini_WriteReal(const char* section, const char* key, double value) {
    // Large enough for every double: the biggest takes 309 digits, a sign, a point and 6 decimals.
    // The fixed 6 decimals turn 0.1 into 0.100000 and 0.0000001 into 0.000000.
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    Ini_WriteString(section, key, text);
}

IniLookup Ini_FindKey(const char* section, const char* key) {
    IniFile* ini = CurrentOrReport(kReadMessage);
    if (ini == nullptr) return INI_NOT_OPEN;
    return ini->FindKey(section, key) != nullptr ? INI_FOUND : INI_ABSENT;
}

IniLookup Ini_FindSection(const char* section) {
    IniFile* ini = CurrentOrReport(kReadMessage);
    if (ini == nullptr) return INI_NOT_OPEN;
    return ini->FindSection(section) != nullptr ? INI_FOUND : INI_ABSENT;
}

void Ini_DeleteKey(const char* section, const char* key) {
    if (IniFile* ini = CurrentOrReport(kChangeMessage)) ini->DeleteKey(section, key);
}

void Ini_DeleteSection(const char* section) {
    if (IniFile* ini = CurrentOrReport(kChangeMessage)) ini->DeleteSection(section);
}
