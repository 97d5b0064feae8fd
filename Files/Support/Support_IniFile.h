#pragma once
// Ini text: [section] headers holding key=value pairs. A file is read whole
// and parsed into maps; edits mark it dirty; Flush writes it back (CR LF,
// values in double quotes, or in single ones when they hold a double quote,
// sections and keys in creation order).

struct IniKey {
    char* key;
    char* value;
    int id;  // creation number within its section
};

// Key and section records kept by name (byte-wise order) and in creation order.
struct IniTable {
    void** byName;
    void** byCreation;
    int count;
    int capacity;
};

struct IniSection {
    char* name;
    int nextKeyId;
    int id;  // creation number
    IniTable keys;
};

class IniFile {
public:
    IniFile();
    // Reads the file from the save area when it is there, else from the
    // bundle, and parses it. Loaded() tells whether parsing ran; the object
    // keeps the name either way. The load flag does not change the outcome.
    // Text that must not come from the save area (the options file, whose
    // keys name libraries to load) is read with LoadSave_ReadBundleFile and
    // handed to FromText instead.
    IniFile(const char* fileName, bool load);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    bool Loaded() const { return m_loaded; }
    // Parses text into an empty object; such an object has no file name, so
    // flushing it writes nothing.
    bool FromText(const char* text);
    void Clear();

    IniSection* FindSection(const char* section) const;
    IniKey* FindKey(const char* section, const char* key) const;
    int ReadInt(const char* section, const char* key, int defaultValue) const;
    // Sets the pair, creating the section and key when absent. The pair
    // ("SYSTEM_COMMAND", "INI_FILE_FLUSH") with the value "NOW" flushes at
    // once instead. False for a null section or key.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The written form (a new text the caller frees); written to the file in
    // the save area when the object is dirty and named. When that write fails
    // it is reported on the console and the dirty flag stays set, so a later
    // flush tries again. A value the format cannot hold (a line break, or
    // both quote characters where it cannot go bare) is reported and written
    // only as far as it reads back.
    char* Flush();

    const char* GetFileName() const { return m_fileName; }
    bool IsDirty() const { return m_dirty; }
    // Sections in name order, as the map holds them.
    int GetSectionCount() const { return m_sections.count; }
    IniSection* GetSection(int index) const;
    // Keys of a section in name order.
    static int GetKeyCount(const IniSection* section) { return section->keys.count; }
    static IniKey* GetKey(const IniSection* section, int index);

private:
    void Parse(const char* text, int size);

    char* m_fileName = nullptr;
    IniTable m_sections{};
    int m_nextSectionId = 0;
    bool m_dirty = false;
    bool m_loaded = false;
};
