/*
 * Holds an ini text as a table of sections, each with its own table of keys, and turns it back
 * into text. Parse fills the tables from a file or a string, the Read, Write and Delete methods
 * work on them in memory, and Flush writes them out. Each table lists its records by creation,
 * which sets the written order, and by name, which serves the index lookups. The tables own their
 * records and the records own their strings. Changes reach the file only through Flush; destroying
 * the object drops whatever was not flushed.
 */
#include "Files/Support/Support_IniFile.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_IniParse.h"
#include "Files/Support/Support_IniTable.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// IniTable works on untyped records, so each call on a table must pass the getter that matches its
// record type.
const char* SectionName(const void* record) { return static_cast<const IniSection*>(record)->name; }
const char* KeyName(const void* record) { return static_cast<const IniKey*>(record)->key; }

void FreeKey(IniKey* key) {
    MemoryManager::Free(key->key);
    MemoryManager::Free(key->value);
    MemoryManager::Free(key);
}

// The table's list is needed to reach the keys, so it is released only after they are freed. A
// section that stays in use must be taken out of m_sections before this call.
void FreeSection(IniSection* section) {
    for (int i = 0; i < section->keys.count; ++i) FreeKey(static_cast<IniKey*>(section->keys.byCreation[i]));
    IniTable_Release(&section->keys);
    MemoryManager::Free(section->name);
    MemoryManager::Free(section);
}

// Takes ownership of name; null when the record cannot be made.
IniSection* NewSection(char* name, int id) {
    // Only name and id are set below; the key table and nextKeyId rely on this memory arriving
    // zeroed.
    auto* section = static_cast<IniSection*>(MemoryManager::Alloc(sizeof(IniSection), __FILE__, __LINE__, true));
    if (section == nullptr) {
        MemoryManager::Free(name);
        return nullptr;
    }
    section->name = name;
    section->id = id;
    return section;
}

// Takes ownership of name and value.
IniKey* NewKey(char* name, char* value, int id) {
    auto* key = static_cast<IniKey*>(MemoryManager::Alloc(sizeof(IniKey), __FILE__, __LINE__, true));
    if (key == nullptr) {
        MemoryManager::Free(name);
        MemoryManager::Free(value);
        return nullptr;
    }
    key->key = name;
    key->value = value;
    key->id = id;
    return key;
}

// Adds the section under its name; the first of a name wins, so a duplicate
// is dropped and null answered.
IniSection* AddSection(IniTable* sections, char* name, int id) {
    IniSection* section = NewSection(name, id);
    if (section == nullptr) return nullptr;
    if (!IniTable_Insert(sections, section, SectionName)) {
        FreeSection(section);
        return nullptr;
    }
    return section;
}

// Takes ownership of name and value whatever the result, so callers must not free them after a
// false. A repeated key keeps its first value but still uses up an id: a, a, b leaves a with id 0
// and b with id 2.
bool AddKey(IniSection* section, char* name, char* value) {
    IniKey* key = NewKey(name, value, section->nextKeyId++);
    if (key == nullptr) return false;
    if (!IniTable_Insert(&section->keys, key, KeyName)) {
        FreeKey(key);
        return false;
    }
    return true;
}

// Whether the reader takes the value back whole when it is written bare: it
// reads a bare value to the first comment character or line break and drops
// trailing blanks, and the skip before a value passes blanks and comments.
bool ReadsBackBare(const std::string& value) {
    if (value.empty() || value.find_first_of("#;\r\n") != std::string::npos) return false;
    // A leading quote would be read as the start of a quoted value, while one further in is
    // harmless.
    const char first = value.front();
    const char last = value.back();
    return first != ' ' && first != '\t' && first != '"' && first != '\'' && last != ' ' && last != '\t';
}

// The value as a line of the written form shows it. The reader ends a quoted
// value at the first closing quote and every value at a line break, so a
// value holding a double quote is put in single quotes, and one holding both
// kinds bare when it reads back so. What the format cannot hold (a line
// break, or both quotes where a bare value would be cut) is reported, and
// only what reads back is written: the rest of the file stays intact.
std::string WrittenValue(const IniFile& ini, const IniSection& section, const IniKey& key) {
    std::string value = key.value;
    const char* lost = nullptr;
    const size_t lineBreak = value.find_first_of("\r\n");
    if (lineBreak != std::string::npos) {
        // Cut before the quotes are looked for, so that a quote after the line break does not
        // affect the choice below.
        value.erase(lineBreak);
        lost = "a line break";
    }
    const bool doubleQuote = value.find('"') != std::string::npos;
    const bool singleQuote = value.find('\'') != std::string::npos;
    std::string written;
    if (!doubleQuote) {
        written = "\"" + value + "\"";
    } else if (!singleQuote) {
        written = "'" + value + "'";
    } else if (ReadsBackBare(value)) {
        written = value;
    } else {
        // Everything from the first double quote on is dropped, so the rest fits in double quotes:
        // it's "x" #1 keeps only it's and the blank after it.
        value.erase(value.find('"'));
        written = "\"" + value + "\"";
        if (lost == nullptr) lost = "both kinds of quote";
    }
    if (lost != nullptr) {
        const char* file = ini.GetFileName();
        g_RunnerConsole->Output("Ini %s%s: the value of key \"%s\" in section \"%s\" holds %s, which an ini file "
                                "cannot keep; only \"%s\" is written\n",
                                file != nullptr ? "file " : "text", file != nullptr ? file : "", key.key, section.name,
                                lost, value.c_str());
    }
    return written;
}

}  // namespace

IniFile::IniFile() = default;

// The bundled file is tried only when no save file exists; a save file that cannot be read does
// not fall back to it. The name is kept even when nothing was loaded, so a later Flush can still
// create the file.
IniFile::IniFile(const char* fileName, bool /*load*/) {
    if (fileName == nullptr) return;
    m_fileName = MemoryManager_StrDup(fileName);
    uint32_t size = 0;
    uint8_t* text = nullptr;
    if (LoadSave_SaveFileExists(fileName)) {
        text = LoadSave_ReadSaveFile(fileName, &size);
    } else if (LoadSave_BundleFileExists(fileName)) {
        text = LoadSave_ReadBundleFile(fileName, &size);
    }
    if (text == nullptr) return;
    Parse(reinterpret_cast<const char*>(text), static_cast<int>(size));
    MemoryManager::Free(text);
    m_loaded = true;
}

IniFile::~IniFile() { Clear(); }

// Adds to the sections already held, where existing names win. No file name is set here, so an
// object filled only this way has nowhere to write and Flush just returns the text.
bool IniFile::FromText(const char* text) {
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    // Parse takes its size as an int, so longer texts are refused before the cast.
    if (length > 0x7FFFFFFF) return false;
    Parse(text, static_cast<int>(length));
    m_loaded = true;
    return true;
}

// Forgets the file name as well, so Flush no longer writes a file afterwards. Unsaved changes are
// lost.
void IniFile::Clear() {
    MemoryManager::Free(m_fileName);
    m_fileName = nullptr;
    for (int i = 0; i < m_sections.count; ++i) FreeSection(static_cast<IniSection*>(m_sections.byCreation[i]));
    IniTable_Release(&m_sections);
    m_nextSectionId = 0;
    m_dirty = false;
    m_loaded = false;
}

void IniFile::Parse(const char* text, int size) {
    IniScanner scanner{text, size, 0, 0};
    scanner.SkipByteOrderMark();
    // While current is null, pairs are read and thrown away. That covers pairs before the first
    // header, after an unreadable header and under a repeated section: in [a] x=1 [a] y=2, y is
    // dropped.
    IniSection* current = nullptr;
    if (char* name = scanner.ReadSectionHeader()) current = AddSection(&m_sections, name, m_nextSectionId++);
    while (!scanner.AtEnd()) {
        char* key;
        char* value;
        // When this fails anywhere but at a '[', nothing else in the loop moves the scanner, so
        // ReadPair must itself consume input for the loop to end.
        if (scanner.ReadPair(&key, &value)) {
            if (current != nullptr) {
                AddKey(current, key, value);
            } else {
                MemoryManager::Free(key);
                MemoryManager::Free(value);
            }
        } else if (scanner.At('[')) {
            char* name = scanner.ReadSectionHeader();
            current = name != nullptr ? AddSection(&m_sections, name, m_nextSectionId++) : nullptr;
        }
    }
}

IniSection* IniFile::FindSection(const char* section) const {
    if (section == nullptr) return nullptr;
    return static_cast<IniSection*>(IniTable_Find(&m_sections, section, SectionName));
}

IniKey* IniFile::FindKey(const char* section, const char* key) const {
    IniSection* found = FindSection(section);
    if (found == nullptr || key == nullptr) return nullptr;
    return static_cast<IniKey*>(IniTable_Find(&found->keys, key, KeyName));
}

// The default stands in only for a missing key. Text that is not a number gives 0, and "12abc"
// gives 12.
int IniFile::ReadInt(const char* section, const char* key, int defaultValue) const {
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? static_cast<int>(std::strtol(found->value, nullptr, 10)) : defaultValue;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr) return false;
    if (value == nullptr) value = "";
    // This exact triple is a command, not data: it flushes and stores nothing. The answer is true
    // even if the file could not be written; m_dirty then stays set.
    if (std::strcmp(section, "SYSTEM_COMMAND") == 0 && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) {
        MemoryManager::Free(Flush());
        return true;
    }
    // Set before anything can fail and without comparing values, so a failed or identical write
    // also makes the next Flush write the file.
    m_dirty = true;
    IniSection* target = FindSection(section);
    if (target == nullptr) {
        char* name = MemoryManager_StrDup(section);
        if (name == nullptr) return false;
        target = AddSection(&m_sections, name, m_nextSectionId++);
        if (target == nullptr) return false;
    }
    // Copied before the old value is freed: a failed copy leaves the old value in place, and value
    // may point at the stored text itself.
    char* copy = MemoryManager_StrDup(value);
    if (copy == nullptr) return false;
    if (auto* existing = static_cast<IniKey*>(IniTable_Find(&target->keys, key, KeyName))) {
        MemoryManager::Free(existing->value);
        existing->value = copy;
        return true;
    }
    char* name = MemoryManager_StrDup(key);
    if (name == nullptr) {
        MemoryManager::Free(copy);
        return false;
    }
    return AddKey(target, name, copy);
}

// The key is detached from the table before it is freed. A section that loses its last key stays,
// and Flush still writes its header.
bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* found = FindSection(section);
    if (found == nullptr || key == nullptr) return false;
    auto* removed = static_cast<IniKey*>(IniTable_Remove(&found->keys, key, KeyName));
    if (removed == nullptr) return false;
    m_dirty = true;
    FreeKey(removed);
    return true;
}

bool IniFile::DeleteSection(const char* section) {
    if (section == nullptr) return false;
    auto* removed = static_cast<IniSection*>(IniTable_Remove(&m_sections, section, SectionName));
    if (removed == nullptr) return false;
    m_dirty = true;
    FreeSection(removed);
    return true;
}

// Builds the whole text even when nothing changed, because the caller receives it and must free
// it. A key x with value 1 in section a gives [a] and x="1", each ended by CR LF.
char* IniFile::Flush() {
    std::string out;
    for (int s = 0; s < m_sections.count; ++s) {
        const auto* section = static_cast<const IniSection*>(m_sections.byCreation[s]);
        out += "[";
        out += section->name;
        out += "]\r\n";
        for (int k = 0; k < section->keys.count; ++k) {
            const auto* key = static_cast<const IniKey*>(section->keys.byCreation[k]);
            out += key->key;
            out += "=";
            out += WrittenValue(*this, *section, *key);
            out += "\r\n";
        }
    }
    auto* text = static_cast<char*>(MemoryManager::Alloc(out.size() + 1, __FILE__, __LINE__, true));
    if (text == nullptr) return nullptr;
    // The copy includes the terminating zero, but the file below gets only out.size() bytes,
    // without it.
    std::memcpy(text, out.c_str(), out.size() + 1);
    // The file is touched only when there are changes and a name to write to. A failed allocation
    // has already returned above, leaving m_dirty set for the next try.
    if (m_dirty && m_fileName != nullptr) {
        m_dirty = !LoadSave_WriteFile(m_fileName, text, out.size());
        // Kept dirty, so a later flush tries again; the caller still gets the text.
        if (m_dirty) g_RunnerConsole->Output("Unable to write the ini file %s\n", m_fileName);
    } else {
        m_dirty = false;
    }
    return text;
}

// Indexes follow the by-name list, not the order Flush writes, and may shift when a section is
// added or removed. Out of range gives null.
IniSection* IniFile::GetSection(int index) const {
    if (index < 0 || index >= m_sections.count) return nullptr;
    return static_cast<IniSection*>(m_sections.byName[index]);
}

IniKey* IniFile::GetKey(const IniSection* section, int index) {
    if (section == nullptr || index < 0 || index >= section->keys.count) return nullptr;
    return static_cast<IniKey*>(section->keys.byName[index]);
}
