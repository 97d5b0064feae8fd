#pragma once
// The settings that steer value conversion while a JSON built-in runs: the
// replacer of json_stringify, the reviver and the keep-'@'-strings flag of
// json_parse. They are process-wide (main thread only); each built-in that
// sets one puts the previous settings back on every way out, so a replacer
// or reviver may itself call the JSON built-ins.
struct RValue;

struct JsonSettings {
    const RValue* replacer = nullptr;
    const RValue* reviver = nullptr;
    // While set, strings are never decoded into special values.
    bool keepAtStrings = false;
};
extern JsonSettings g_JsonSettings;

// Saves the settings on entry and restores them when it goes out of scope,
// also when a script exception unwinds through it.
class JsonSettingsScope {
public:
    JsonSettingsScope() : m_saved(g_JsonSettings) {}
    ~JsonSettingsScope() { g_JsonSettings = m_saved; }
    JsonSettingsScope(const JsonSettingsScope&) = delete;
    JsonSettingsScope& operator=(const JsonSettingsScope&) = delete;

private:
    JsonSettings m_saved;
};

// Calls a replacer or reviver with the global object as self and other:
// (key, copy of value) -> out. A function id is called as its function.
// Out is undefined when the callable returns nothing.
void JSON_CallConverter(const RValue* callable, const char* key, const RValue* value, RValue* out);
