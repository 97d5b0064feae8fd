// Effect type definitions: the JSON text a definition is read from, the
// manager's map of them, the FEDS chunk, and the definitions made on demand
// from a "<name>_info" global or from the name alone.
#include <json-c/json.h>

#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/SharedString.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

// Reads effect and filter definitions from JSON and keeps them by name in g_EffectsManager. They
// arrive in two ways: the FEDS chunk reader stores a batch through LoadDefinitions, and
// GetDefinition makes a missing one on request. Both parse JSON through
// EffectDefinition_ParseJSON, which fills the parameters with ReadParameter and ReadBlock, and
// both store through StoreDefinition, after which the manager owns the definition. The element
// size given here decides how large a value block is, and a size of 0 means no block is made.
int32_t EffectParam_ElementSize(int32_t type) {
    switch (type) {
    case EFFECT_PARAM_FLOAT:
    case EFFECT_PARAM_INT: return 4;
    case EFFECT_PARAM_BOOL: return 1;
    case EFFECT_PARAM_SAMPLER: return static_cast<int32_t>(sizeof(char*));
    default: return 0;
    }
}

namespace {

// Only the defaults of a sampler hold strings of their own. Its min and max are read with
// numbersOnly set, which stores no strings, so freeing those blocks is enough.
void FreeParameter(EffectParameterDef& p) {
    if (p.type == EFFECT_PARAM_SAMPLER && p.defaults != nullptr) {
        char** names = static_cast<char**>(p.defaults);
        for (int32_t i = 0; i < p.ValueCount(); ++i) MemoryManager::Free(names[i]);
    }
    MemoryManager::Free(p.name);
    MemoryManager::Free(p.displayName);
    MemoryManager::Free(p.defaults);
    MemoryManager::Free(p.min);
    MemoryManager::Free(p.max);
}

char* CopyOf(const std::string& text) { return MemoryManager_StrDup(text.c_str()); }

// The result is borrowed from the tree and dies with it. A key that is missing and a key holding
// JSON null both give null.
json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// Gives a copy the caller must free, so it outlives the JSON tree. A number under the key yields
// null instead of its text.
char* StringMember(json_object* object, const char* key) {
    json_object* value = Member(object, key);
    return value != nullptr && json_object_is_type(value, json_type_string)
               ? MemoryManager_StrDup(json_object_get_string(value))
               : nullptr;
}

// Stores one JSON value at `slot` of a block of the type. Numbers and
// bools read as numbers; a sampler keeps a copy of a string.
void StoreValue(void* block, int32_t slot, int32_t type, json_object* value, bool numbersOnly) {
    switch (type) {
    case EFFECT_PARAM_FLOAT:
        static_cast<float*>(block)[slot] = static_cast<float>(json_object_get_double(value));
        break;
    case EFFECT_PARAM_INT:
        // Goes through double, which holds every int32 exactly; a fraction is cut off, so 2.9 is
        // stored as 2.
        static_cast<int32_t*>(block)[slot] = static_cast<int32_t>(json_object_get_double(value));
        break;
    case EFFECT_PARAM_BOOL:
        if (!numbersOnly) static_cast<uint8_t*>(block)[slot] = json_object_get_boolean(value) ? 1 : 0;
        break;
    case EFFECT_PARAM_SAMPLER:
        // An entry that is not a string leaves its slot as the allocation set it.
        if (!numbersOnly && json_object_is_type(value, json_type_string))
            static_cast<char**>(block)[slot] = MemoryManager_StrDup(json_object_get_string(value));
        break;
    default: break;
    }
}

// A value block from the first key that holds an array, or a single value
// when the parameter has one; null when neither is there.
void* ReadBlock(const EffectParameterDef& p, json_object* item, const char* arrayKey, const char* singleKey,
                bool numbersOnly) {
    const int32_t count = p.ValueCount();
    const int32_t size = EffectParam_ElementSize(p.type);
    json_object* list = Member(item, arrayKey);
    // Either key may hold the array, with arrayKey tried first. A plain number under "defaults"
    // therefore doesn't hide an array under "default".
    if (list == nullptr || !json_object_is_type(list, json_type_array)) list = Member(item, singleKey);
    if (list != nullptr && json_object_is_type(list, json_type_array)) {
        if (count <= 0 || size <= 0) return nullptr;
        void* block = MemoryManager::Alloc(static_cast<uint64_t>(count) * size, __FILE__, __LINE__, true);
        if (block == nullptr) return nullptr;
        // The block has ValueCount() slots whatever the list's length. With 3 slots, a list of 2
        // fills slots 0 and 1, and a list of 5 has its last two entries ignored.
        const int32_t n = std::min(static_cast<int32_t>(json_object_array_length(list)), count);
        for (int32_t i = 0; i < n; ++i) StoreValue(block, i, p.type, json_object_array_get_idx(list, i), numbersOnly);
        return block;
    }
    // A lone value is taken only for a parameter with one element and no array size. A missing
    // "elements" reads as 0, so such a parameter gets no block from a single value.
    if (p.elements != 1 || p.arraySize != 0 || size <= 0) return nullptr;
    json_object* single = Member(item, singleKey);
    if (single == nullptr) single = Member(item, arrayKey);
    if (single == nullptr) return nullptr;
    void* block = MemoryManager::Alloc(static_cast<uint64_t>(size), __FILE__, __LINE__, true);
    if (block != nullptr) StoreValue(block, 0, p.type, single, numbersOnly);
    return block;
}

// The match is exact, case included. Any other name gives EFFECT_PARAM_NONE, for which ReadBlock
// makes no blocks.
int32_t ParamType(const char* name) {
    if (name == nullptr) return EFFECT_PARAM_NONE;
    if (std::strcmp(name, "float") == 0) return EFFECT_PARAM_FLOAT;
    if (std::strcmp(name, "int") == 0) return EFFECT_PARAM_INT;
    if (std::strcmp(name, "bool") == 0) return EFFECT_PARAM_BOOL;
    if (std::strcmp(name, "sampler") == 0) return EFFECT_PARAM_SAMPLER;
    return EFFECT_PARAM_NONE;
}

int32_t IntMember(json_object* item, const char* key) {
    json_object* value = Member(item, key);
    return value != nullptr ? static_cast<int32_t>(json_object_get_double(value)) : 0;
}

void ReadOptions(EffectParameterDef& p, json_object* item) {
    json_object* options = Member(item, "options");
    if (p.type != EFFECT_PARAM_SAMPLER || options == nullptr || !json_object_is_type(options, json_type_string)) return;
    std::string text = json_object_get_string(options);
    size_t start = 0;
    // The loop runs while start is at most the size, and the last token moves it one past. For
    // "repeat|filter", of 13 characters, the tokens start at 0 and 7, then start becomes 14 and
    // the loop ends. Tokens must match exactly, so a space beside the bar makes a token unknown,
    // and unknown tokens are skipped.
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(start, end - start);
        if (token == "repeat") p.repeat = true;
        if (token == "filter") p.filter = true;
        start = end + 1;
    }
}

void ReadParameter(EffectParameterDef& p, json_object* item) {
    p.name = StringMember(item, "name");
    p.displayName = StringMember(item, "displayname");
    json_object* period = Member(item, "convertValueToTimeModulated");
    p.period = period != nullptr ? static_cast<float>(json_object_get_double(period)) : 0.0f;
    json_object* type = Member(item, "type");
    // Type, elements and arraySize must be set before the ReadBlock calls, which use them to size
    // the blocks and to decide whether a single value will do.
    p.type = type != nullptr && json_object_is_type(type, json_type_string) ? ParamType(json_object_get_string(type))
                                                                           : EFFECT_PARAM_NONE;
    p.elements = IntMember(item, "elements");
    p.arraySize = IntMember(item, "arraysize");
    p.defaults = ReadBlock(p, item, "defaults", "default", false);
    p.min = ReadBlock(p, item, "min", "min", true);
    p.max = ReadBlock(p, item, "max", "max", true);
    ReadOptions(p, item);
}

}  // namespace

EffectDefinition::~EffectDefinition() {
    // Walks paramCount, not the array's allocated length, which can be larger when malformed items
    // were skipped.
    for (int32_t i = 0; i < paramCount; ++i) FreeParameter(params[i]);
    delete[] params;
    MemoryManager::Free(name);
    MemoryManager::Free(displayName);
    MemoryManager::Free(shaderName);
}

// Expects a fresh definition, because the owned pointers are assigned without freeing earlier
// ones. On a parse error or a root that isn't an object it returns with the definition as it was.
void EffectDefinition_ParseJSON(EffectDefinition* definition, const char* text) {
    if (definition == nullptr) return;
    json_tokener_error error = json_tokener_success;
    json_object* root = json_tokener_parse_verbose(text != nullptr ? text : "", &error);
    if (root == nullptr || error != json_tokener_success) {
        ErrorHook_Report("JSON parse error");
        if (root != nullptr) json_object_put(root);
        return;
    }
    if (!json_object_is_type(root, json_type_object)) {
        json_object_put(root);
        return;
    }
    definition->name = StringMember(root, "name");
    definition->displayName = StringMember(root, "displayname");
    // A definition without a name builds its shader name from an empty one.
    const std::string name = definition->name != nullptr ? definition->name : "";
    json_object* type = Member(root, "type");
    const char* kind = type != nullptr && json_object_is_type(type, json_type_string) ? json_object_get_string(type) : "";
    // Any other type leaves the kind as it was constructed.
    if (std::strcmp(kind, "filter") == 0) definition->kind = EFFECT_KIND_FILTER;
    else if (std::strcmp(kind, "effect") == 0) definition->kind = EFFECT_KIND_SCRIPT;
    // A script effect uses its name unchanged, while others get a suffix: "blur" becomes
    // "blur_shader".
    definition->shaderName = CopyOf(definition->kind == EFFECT_KIND_SCRIPT ? name : name + "_shader");

    json_object* parameters = Member(root, "parameters");
    if (parameters != nullptr && json_object_is_type(parameters, json_type_array)) {
        const int32_t count = static_cast<int32_t>(json_object_array_length(parameters));
        definition->params = new EffectParameterDef[count > 0 ? count : 1];
        for (int32_t i = 0; i < count; ++i) {
            json_object* item = json_object_array_get_idx(parameters, i);
            if (item == nullptr || !json_object_is_type(item, json_type_object)) {
                g_RunnerConsole->Output("Malformed parameter in filter/effect %s\n", name.c_str());
                continue;
            }
            // The count grows only for well-formed items, so the filled entries stay packed. Three
            // items with a bad second one fill entries 0 and 1 and leave paramCount at 2.
            ReadParameter(definition->params[definition->paramCount++], item);
        }
    }
    // Releases the whole tree, including each member borrowed from it. Everything the definition
    // keeps was copied before this point.
    json_object_put(root);
}

// ---- The manager's map ----

namespace {

// The map's keys are duplicates made in StoreDefinition, so they are freed together with the
// definition.
void FreeEntry(const char** key, EffectDefinition** value) {
    MemoryManager::Free(const_cast<char*>(*key));
    delete *value;
}

// The lengths 7 and 8 are those of the prefixes, underscores included: "effect_rain" matches,
// "effects" does not.
bool NamesScriptEffect(const char* name) {
    return std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "_effect_", 8) == 0;
}

// The text of the global "<name>_info" when it holds a string.
const char* InfoString(const char* name) {
    if (GlobalObject == nullptr) return nullptr;
    const int32_t id = Variable_FindSlotId((std::string(name) + "_info").c_str());
    if (id < 0) return nullptr;
    const RValue* value = GlobalObject->FindMemberById(id);
    if (value == nullptr || !RValue_IsString(value)) return nullptr;
    return SharedString_Text(value->str);
}

}  // namespace

EffectsManager g_EffectsManager;

EffectsManager::EffectsManager() { m_definitions.onRemove = FreeEntry; }

EffectsManager::~EffectsManager() { FreeDefinitions(); }

void EffectsManager::StoreDefinition(const char* name, EffectDefinition* definition) {
    m_definitions.Insert(MemoryManager_StrDup(name != nullptr ? name : ""), definition);
}

void EffectsManager::FreeDefinitions() {
    // Entries lie scattered over the table, so the walk covers its capacity and skips those with
    // hash 0. Clearing the hash after freeing lets the call be repeated without freeing an entry
    // twice.
    for (int32_t i = 0; i < m_definitions.capacity; ++i) {
        auto& entry = m_definitions.entries[i];
        if (entry.hash == 0) continue;
        FreeEntry(&entry.key, &entry.value);
        entry.hash = 0;
    }
    m_definitions.count = 0;
}

// Never returns null. The manager keeps ownership, and the pointer is good until the entry is
// removed or FreeDefinitions runs.
EffectDefinition* EffectsManager::GetDefinition(const char* name) {
    if (name == nullptr) name = "";
    const int32_t found = m_definitions.Find(name);
    if (found >= 0) return m_definitions.entries[found].value;
    auto* definition = new EffectDefinition();
    if (const char* info = InfoString(name)) {
        g_RunnerConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name, info);
        const std::string text = info;  // the report may run code that changes the global
        EffectDefinition_ParseJSON(definition, text.c_str());
    } else {
        definition->name = MemoryManager_StrDup(name);
        definition->displayName = MemoryManager_StrDup(name);
        const bool script = NamesScriptEffect(name);
        definition->kind = script ? EFFECT_KIND_SCRIPT : EFFECT_KIND_FILTER;
        definition->shaderName = CopyOf(script ? std::string(name) : std::string(name) + "_shader");
    }
    // Stored even when the info text failed to parse, so later requests find this entry and don't
    // read the global again.
    StoreDefinition(name, definition);
    return definition;
}

// The chunk holds a count at byte 4 and then 4-byte file offsets from byte 8, so a count of 3
// needs 20 bytes. Damage is reported and the result is still true; definitions stored before a bad
// entry stay in the map.
bool EffectsManager::LoadDefinitions(uint8_t* data, uint32_t size) {
    const ByteRange chunk{data, data + size};
    int32_t count = 0;
    // A negative count is rejected before the cast to unsigned, and the product is taken in 64
    // bits so that a huge count can't wrap to a small size.
    if (!chunk.I32(4, &count) || count < 0 || !chunk.Holds(8, 4ull * static_cast<uint32_t>(count))) {
        GameFile_ReportDamage("FEDS chunk of %u bytes cannot hold its list", size);
        return true;
    }
    const ByteRange image = GameImage_Range();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = ReadU32LE(data + 8 + 4ull * static_cast<uint32_t>(i));
        uint32_t nameOffset = 0, textOffset = 0;
        const char* name = nullptr;
        const char* text = nullptr;
        // Each entry is a pair of file offsets, name first and JSON text 4 bytes on. The second
        // position is added in 64 bits so an entry near the top of the 32-bit range doesn't wrap
        // to the file's start.
        if (!image.U32(entry, &nameOffset) || !image.U32(uint64_t(entry) + 4, &textOffset) ||
            !GameImage_Text(nameOffset, &name) || !GameImage_Text(textOffset, &text)) {
            GameFile_ReportDamage("FEDS entry %d lies outside the file", i);
            return true;
        }
        auto* definition = new EffectDefinition();
        EffectDefinition_ParseJSON(definition, text);
        // The key is the name from the chunk entry, which need not equal the "name" inside the
        // JSON.
        StoreDefinition(name, definition);
    }
    return true;
}

static bool ReadFEDS(uint8_t* data, uint32_t size, uint8_t*) { return g_EffectsManager.LoadDefinitions(data, size); }

// Constructed during static initialisation, after g_EffectsManager because that is defined earlier
// in the same file.
static ChunkReaderRegistration s_effectsChunk("FEDS", ChunkPass::Main, ReadFEDS);
