// Parsing, printing and looking up controller mapping lines, and reading a
// standard input's value through a mapping.
#include "Files/IO/GamepadMapping.h"

#include "Files/Base/Console.h"
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_set>

// Turns lines of the form "guid,name,key:value,..." into mappings kept in one linked list, and
// works out an input's value from raw axes, buttons and hats. A key's position in this table is
// also the index of its entry in a mapping, so parsing, printing and reading values all depend on
// the order here. New mappings go to the head of the list, so a lookup meets the latest one first.
// GamepadMapping_TakeList detaches the whole list, and GamepadMapping_PutBackScriptMappings merges
// such a list back behind whatever has been loaded since.
const char* const GAMEPAD_MAPPING_KEYS[GAMEPAD_MAPPING_INPUTS] = {
    "a",        "b",        "x",       "y",       "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",    "start",    "leftstick", "rightstick", "dpup",     "dpdown",        "dpleft",      "dpright",
    "leftx",    "+leftx",   "-leftx",  "lefty",   "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx",  "righty",   "+righty", "-righty", "back",         "misc1",         "misc2",       "misc3",
    "misc4",    "paddle1",  "paddle2", "paddle3", "paddle4",      "touchpad",      "misc5",       "misc6",
};

namespace {

GamepadMapping* s_mappingHead = nullptr;

int FindMappingKey(const std::string& key) {
    for (int i = 0; i < GAMEPAD_MAPPING_INPUTS; ++i)
        if (strcasecmp(key.c_str(), GAMEPAD_MAPPING_KEYS[i]) == 0) return i;
    return -1;
}

int32_t PlatformFromName(const std::string& value) {
    if (strcasecmp(value.c_str(), "windows") == 0) return GAMEPAD_PLATFORM_WINDOWS;
    if (strcasecmp(value.c_str(), "mac os x") == 0) return GAMEPAD_PLATFORM_MACOSX;
    if (strcasecmp(value.c_str(), "linux") == 0) return GAMEPAD_PLATFORM_LINUX;
    if (strcasecmp(value.c_str(), "android") == 0) return GAMEPAD_PLATFORM_ANDROID;
    // An unknown platform name counts as Windows and is not reported.
    return GAMEPAD_PLATFORM_WINDOWS;
}

// Each name printed here is one PlatformFromName reads back to the same platform, since it ignores
// case.
const char* PlatformName(int32_t platform) {
    switch (platform) {
    case GAMEPAD_PLATFORM_MACOSX: return "Mac OS X";
    case GAMEPAD_PLATFORM_ANDROID: return "android";
    case GAMEPAD_PLATFORM_LINUX: return "linux";
    default: return "Windows";
    }
}

// A decimal number as atoi reads it, but one too large for an int32 is
// clamped instead of overflowing.
int32_t ReadDecimal(const char* text) {
    // strtol stops at the first character that is no digit, which the value parser relies on: "2~"
    // reads as 2 and "0.4" as 0. Text without digits gives 0.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

// The character `offset` places into a text, or NUL once the text has ended,
// so that a short value is never read past its end.
char CharAt(const char* text, size_t offset) { return strnlen(text, offset + 1) > offset ? text[offset] : '\0'; }

// Normalised position (0 to 1) of one mapping entry and whether it applies.
// `low` is the bottom of the target range: 0 for a one-sided target (a
// button, a trigger, a +half key), -1 for a whole stick axis or a -half key.
struct EntryReading {
    float position;
    // False sends getMappedPadValueForMappingInput on to its next candidate key.
    bool valid;
};

EntryReading ReadAxisEntry(const GamepadMappingEntry& e, float low, const float* axes, int axisCount) {
    if (axes == nullptr || e.index < 0 || e.index >= axisCount) return {0.0f, true};
    float v = axes[e.index];
    // Inversion comes before the half checks, so these see the flipped value: a raw 0.6 becomes
    // -0.6 and belongs to the negative half.
    if (e.modifiers & GAMEPAD_MOD_INVERTED) v = -v;
    if (e.modifiers & GAMEPAD_MOD_POSITIVE) return {v, v >= 0.0f};
    if (e.modifiers & GAMEPAD_MOD_NEGATIVE) {
        // A one-sided target driven by the negative half rests at 0 and
        // grows with the deflection, as the positive half does.
        if (low == 0.0f) return {-v, v <= 0.0f};
        // Shifted so that the caller's scaling restores the deflection: for a -half key with range
        // -1 to 0, v = -0.25 gives position 0.75, and -1 + 1 * 0.75 is -0.25 again.
        return {v + 1.0f, v <= 0.0f};
    }
    // The full travel maps to 0 to 1: v = -0.5 gives 0.25, which a whole stick axis scales back to
    // -1 + 2 * 0.25 = -0.5, while a trigger reads 0.25.
    return {(v + 1.0f) / 2.0f, true};
}

void MarkEntries(const GamepadMapping* mapping, int32_t kind, uint8_t* used, int length) {
    if (used == nullptr || length <= 0) return;
    // Cleared before the mapping is checked, so a null mapping still leaves a zeroed array.
    std::memset(used, 0, static_cast<size_t>(length));
    if (mapping == nullptr) return;
    for (const GamepadMappingEntry& e : mapping->entries)
        if (e.kind == kind && e.index >= 0 && e.index < length) used[e.index] = 1;
}

}  // namespace

int32_t GamepadMapping_RunningPlatform() { return GAMEPAD_PLATFORM_LINUX; }

GamepadMapping* GamepadMapping_Create(const char* guid, const char* name) {
    GamepadMapping* mapping = new GamepadMapping;
    mapping->guid = guid ? guid : "";
    mapping->name = name ? name : "";
    mapping->platform = GamepadMapping_RunningPlatform();
    return mapping;
}

// Mappings in the list are left alone here; GamepadMapping_FreeAll deletes those.
void GamepadMapping_FreeUnowned(GamepadMapping* mapping) {
    if (mapping != nullptr && !mapping->ownedByDatabase) delete mapping;
}

// Reads an optional sign, a kind letter and a number: "-a2~" becomes axis 2 with the negative and
// inverted modifiers. An unknown letter is reported and leaves kind and index as they were, though
// the modifiers have been reset by then.
void GamepadMapping_ParseValue(GamepadMappingEntry* entry, const char* value) {
    if (entry == nullptr || value == nullptr) return;
    const char* p = value;
    entry->modifiers = 0;
    if (*p == '+') {
        entry->modifiers = GAMEPAD_MOD_POSITIVE;
        ++p;
    } else if (*p == '-') {
        entry->modifiers = GAMEPAD_MOD_NEGATIVE;
        ++p;
    }
    const char letter = *p;
    const int32_t number = letter != '\0' ? ReadDecimal(p + 1) : 0;
    switch (letter) {
    case 'h':
        entry->kind = GAMEPAD_ENTRY_HAT;
        // In "h0.4" the number stops at the dot, giving hat 0, and the mask 4 is read from the
        // fourth character.
        entry->index = number;
        // The mask follows "h<digit>."; a longer hat number leaves it unread.
        entry->hatMask = CharAt(p, 3) != '\0' ? ReadDecimal(p + 3) : 0;
        break;
    case 'b':
        entry->kind = GAMEPAD_ENTRY_BUTTON;
        entry->index = number;
        break;
    case 'a':
        entry->kind = GAMEPAD_ENTRY_AXIS;
        entry->index = number;
        if (CharAt(p, 2) == '~') entry->modifiers |= GAMEPAD_MOD_INVERTED;
        break;
    default: g_RunnerConsole->Output("Unable to parse gamepad mapping value - %s", value); break;
    }
}

// Returns null unless the line has at least two commas, which close the GUID and the name. The new
// mapping is not in the list yet, so the caller has to add it or free it.
GamepadMapping* GamepadMapping_Parse(const char* line) {
    if (line == nullptr) return nullptr;
    const std::string text(line);
    const size_t firstComma = text.find(',');
    if (firstComma == std::string::npos) return nullptr;
    const size_t secondComma = text.find(',', firstComma + 1);
    if (secondComma == std::string::npos) return nullptr;
    GamepadMapping* mapping = GamepadMapping_Create(text.substr(0, firstComma).c_str(),
                                                    text.substr(firstComma + 1, secondComma - firstComma - 1).c_str());
    size_t start = secondComma + 1;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string field = text.substr(start, end - start);
        const size_t colon = field.find(':');
        // A field without a colon ends the parse but keeps what was read so far. The empty field
        // after a trailing comma ends it this way.
        if (colon == std::string::npos) break;
        const std::string key = field.substr(0, colon);
        const std::string value = field.substr(colon + 1);
        // Moved on before the `continue` statements below, which would otherwise read the same
        // field forever.
        start = end + 1;
        if (strcasecmp(key.c_str(), "platform") == 0) {
            mapping->platform = PlatformFromName(value);
            continue;
        }
        // An empty value leaves the input as it was, without the parser's error message.
        if (value.empty()) continue;
        const int input = FindMappingKey(key);
        if (input < 0) continue;
        GamepadMapping_ParseValue(&mapping->entries[input], value.c_str());
    }
    return mapping;
}

// The list owns the mapping from here on. It must not be in the list already, because overwriting
// its `next` would break the chain or make it loop. Duplicates are not looked for; the newer one
// simply hides the older from GamepadMapping_FindByGUID.
void GamepadMapping_AddToDatabase(GamepadMapping* mapping) {
    if (mapping == nullptr) return;
    mapping->ownedByDatabase = true;
    mapping->next = s_mappingHead;
    s_mappingHead = mapping;
}

GamepadMapping* GamepadMapping_Head() { return s_mappingHead; }

// The mappings keep their links and their ownedByDatabase mark, so GamepadMapping_FreeUnowned will
// not delete them until GamepadMapping_PutBackScriptMappings has released them.
GamepadMapping* GamepadMapping_TakeList() {
    GamepadMapping* list = s_mappingHead;
    s_mappingHead = nullptr;
    return list;
}

namespace {

// What a lookup compares: the GUID ignoring case, and the platform.
std::string LookupKey(const GamepadMapping* mapping) {
    std::string key = mapping->guid;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key + "/" + std::to_string(mapping->platform);
}

}  // namespace

// Call this once the startup sources are loaded again and before scripts add more, because
// everything in the list at this point is marked as coming from them. The mappings returned are
// out of the list and no longer owned by it, so the caller must see to freeing them.
std::vector<GamepadMapping*> GamepadMapping_PutBackScriptMappings(GamepadMapping* earlier) {
    std::unordered_set<std::string> found;
    // Ends up at the last null link, or at the head itself if the list is empty, so appending
    // works the same in both cases.
    GamepadMapping** tail = &s_mappingHead;
    for (; *tail != nullptr; tail = &(*tail)->next) {
        (*tail)->fromStartupSources = true;
        found.insert(LookupKey(*tail));
    }
    std::vector<GamepadMapping*> released;
    while (earlier != nullptr) {
        GamepadMapping* mapping = earlier;
        earlier = earlier->next;
        mapping->next = nullptr;
        // The order of the tests matters: an old startup mapping must not enter its key, or it
        // would shut out a script mapping with the same key further on. Of two script mappings
        // with equal keys the first in the chain stays, the one a lookup would have found.
        if (!mapping->fromStartupSources && found.insert(LookupKey(mapping)).second) {
            *tail = mapping;
            tail = &mapping->next;
        } else {
            mapping->ownedByDatabase = false;
            released.push_back(mapping);
        }
    }
    return released;
}

void GamepadMapping_FreeAll() {
    while (s_mappingHead != nullptr) {
        GamepadMapping* mapping = s_mappingHead;
        s_mappingHead = mapping->next;
        delete mapping;
    }
}

int GamepadMapping_AddText(const char* text, size_t length) {
    if (text == nullptr) return 0;
    // Stops at a NUL or at `length`, whichever comes first, so the text needs no terminator if the
    // length is right.
    const std::string copy(text, strnlen(text, length));
    int added = 0;
    size_t pos = 0;
    while (pos < copy.size()) {
        size_t end = copy.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = copy.size();
        const std::string line = copy.substr(pos, end - pos);
        // Skips the whole run of line ends, so "\r\n" counts as one break and blank lines between
        // mappings vanish.
        pos = copy.find_first_not_of("\r\n", end);
        if (pos == std::string::npos) pos = copy.size();
        if (!line.empty() && line[0] == '#') continue;
        GamepadMapping* mapping = GamepadMapping_Parse(line.c_str());
        if (mapping == nullptr) {
            g_RunnerConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
            continue;
        }
        GamepadMapping_AddToDatabase(mapping);
        ++added;
    }
    return added;
}

std::string GamepadMapping_FormatGUID(const uint8_t guid[16]) {
    // 32 digits and a terminator. Each snprintf writes two digits and a NUL, which the next one
    // overwrites.
    char digits[33];
    for (int i = 0; i < 16; ++i) std::snprintf(digits + 2 * i, 3, "%02x", guid[i]);
    return std::string(digits, 32);
}

// Only mappings for the running platform count, even if the GUID matches.
GamepadMapping* GamepadMapping_FindByGUID(const uint8_t guid[16]) {
    const std::string digits = GamepadMapping_FormatGUID(guid);
    const int32_t platform = GamepadMapping_RunningPlatform();
    for (GamepadMapping* m = s_mappingHead; m != nullptr; m = m->next)
        if (m->platform == platform && strcasecmp(m->guid.c_str(), digits.c_str()) == 0) return m;
    return nullptr;
}

std::string GamepadMapping_ToString(const GamepadMapping* mapping) {
    if (mapping == nullptr) return {};
    // The text ends in a comma, which GamepadMapping_Parse accepts.
    std::string out = mapping->guid + "," + mapping->name + ",platform:" + PlatformName(mapping->platform) + ",";
    for (int i = 0; i < GAMEPAD_MAPPING_INPUTS; ++i) {
        const GamepadMappingEntry& e = mapping->entries[i];
        if (e.kind == GAMEPAD_ENTRY_NONE) continue;
        out += GAMEPAD_MAPPING_KEYS[i];
        out += ':';
        if (e.kind == GAMEPAD_ENTRY_HAT) {
            out += "h" + std::to_string(e.index) + "." + std::to_string(e.hatMask);
        } else if (e.kind == GAMEPAD_ENTRY_BUTTON) {
            out += "b" + std::to_string(e.index);
        } else {
            out += "a" + std::to_string(e.index);
        }
        out += ',';
    }
    return out;
}

float getMappedPadValueForMappingInput(const GamepadMapping* mapping, int input, const float* axes, int axisCount,
                                       const float* buttons, int buttonCount, const int32_t* hats, int hatCount) {
    if (mapping == nullptr || input < 0 || input >= GAMEPAD_MAPPING_INPUTS) return 0.0f;
    // Keys to try in order, with -1 for an unused slot. Input 16 (leftx) tries 17 (+leftx), 18
    // (-leftx) and then 16 itself.
    int candidates[3] = {input, -1, -1};
    if (input == 16 || input == 19 || input == 22 || input == 25) {
        // The two half keys of a stick axis come before the whole axis.
        candidates[0] = input + 1;
        candidates[1] = input + 2;
        candidates[2] = input;
    }
    for (int c : candidates) {
        if (c < 0) continue;
        float low = 0.0f;
        float high = 1.0f;
        // Whole stick axes span -1 to 1, -half keys -1 to 0, and the rest 0 to 1.
        if (c == 16 || c == 19 || c == 22 || c == 25) {
            low = -1.0f;
        } else if (c == 18 || c == 21 || c == 24 || c == 27) {
            low = -1.0f;
            high = 0.0f;
        }
        const GamepadMappingEntry& e = mapping->entries[c];
        EntryReading reading{0.0f, true};
        switch (e.kind) {
        // Inside the switch, `continue` moves the loop on to the next candidate.
        case GAMEPAD_ENTRY_NONE: continue;
        case GAMEPAD_ENTRY_AXIS: reading = ReadAxisEntry(e, low, axes, axisCount); break;
        case GAMEPAD_ENTRY_BUTTON:
            reading.position = buttons != nullptr && e.index >= 0 && e.index < buttonCount ? buttons[e.index] : 0.0f;
            break;
        case GAMEPAD_ENTRY_HAT:
            // One shared bit is enough: mask 4 matches a hat value of 6.
            reading.position = hats != nullptr && e.index >= 0 && e.index < hatCount && (e.hatMask & hats[e.index]) != 0
                                   ? 1.0f
                                   : 0.0f;
            break;
        default:
            g_RunnerConsole->Output("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", e.kind);
            continue;
        }
        // With +leftx on "+a0", -leftx on "-a0" and axis 0 at -0.25, the first reading is not
        // valid, so the second one supplies -0.25.
        if (reading.valid) return low + (high - low) * reading.position;
    }
    return 0.0f;
}

// Writes 1 at each axis index that an entry reads and 0 elsewhere; indices beyond `length` are
// skipped.
void GamepadMapping_MarkAxes(const GamepadMapping* mapping, uint8_t* used, int length) {
    MarkEntries(mapping, GAMEPAD_ENTRY_AXIS, used, length);
}

void GamepadMapping_MarkButtons(const GamepadMapping* mapping, uint8_t* used, int length) {
    MarkEntries(mapping, GAMEPAD_ENTRY_BUTTON, used, length);
}
