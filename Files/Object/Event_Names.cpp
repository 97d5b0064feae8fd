// Display names of events and keys, as runtime error reports show them.
#include <cstdio>

#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"

namespace {

constexpr char kUnknown[] = "<unknown>";

// Indexed directly by mouse subtype, so the null entries hold the gaps open: dropping one would
// shift every later name. Counting them, "Glob Left Button" sits at 50 and "Mouse Wheel Down" at
// 61.
const char* const kMouseNames[62] = {
    "Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave",
    nullptr, nullptr, nullptr, nullptr,
    "Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down", nullptr,
    "Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
    "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8",
    nullptr, nullptr,
    "Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", nullptr,
    "Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4",
    "Joystick 2 Button 5", "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Glob Left Button", "Glob Right Button", "Glob Middle Button", "Glob Left Pressed", "Glob Right Pressed",
    "Glob Middle Pressed", "Glob Left Released", "Glob Right Released", "Glob Middle Released", nullptr,
    "Mouse Wheel Up", "Mouse Wheel Down",
};

// Positions are the subtypes of EventType.h: user events start at 10, outside views at 40 and
// boundary views at 50. Subtype 59 lies just past the end and reads as unknown.
const char* const kOtherNames[59] = {
    "Outside Room", "Intersect Boundary", "Game Start", "Game End", "Room Start", "Room End",
    "No More Lives", "Animation End", "End Of Path", "No More Health",
    "User Defined 0", "User Defined 1", "User Defined 2", "User Defined 3", "User Defined 4",
    "User Defined 5", "User Defined 6", "User Defined 7", "User Defined 8", "User Defined 9",
    "User Defined 10", "User Defined 11", "User Defined 12", "User Defined 13", "User Defined 14",
    "User Defined 15", nullptr, nullptr, nullptr, nullptr,
    "Close Button", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Outside View 0", "Outside View 1", "Outside View 2", "Outside View 3", "Outside View 4",
    "Outside View 5", "Outside View 6", "Outside View 7", nullptr, nullptr,
    "Boundary View 0", "Boundary View 1", "Boundary View 2", "Boundary View 3", "Boundary View 4",
    "Boundary View 5", "Boundary View 6", "Boundary View 7", "Animation Update",
};

// Asynchronous kinds 60 to 80.
const char* const kAsyncNames[21] = {
    "Image Loaded", "Sound Loaded", "HTTP", "Dialog", nullptr, nullptr, "IAP", "Cloud", "Networking", "Steam",
    "Social", "Push", "Save-Load", "Audio Recording", "Audio Playback", "System Event", nullptr, nullptr, nullptr,
    nullptr, "Audio Playback Ended",
};

// The size is passed by hand because the table arrives as a bare pointer, so a caller's number
// must change along with its array. The range is tested before the entry is read, and a gap gives
// the same text as an index outside the table; the result is never null.
const char* FromTable(const char* const* table, int32_t size, int32_t index) {
    if (index < 0 || index >= size || table[index] == nullptr) return kUnknown;
    return table[index];
}

// Overwritten by the next display name that needs formatting, so a caller that keeps one must copy
// it first.
char s_displayName[512];
// Separate from s_displayName because a key's name is formatted into the display name: with one
// shared buffer, snprintf would read and write the same memory.
char s_keyName[64];

} // namespace

const char* Event_GetMouseName(int32_t subtype) { return FromTable(kMouseNames, 62, subtype); }
const char* Event_GetOtherName(int32_t subtype) { return FromTable(kOtherNames, 59, subtype); }
// The table starts at subtype 60, hence the shift: 68 becomes index 8, "Networking".
const char* Event_GetAsyncName(int32_t subtype) { return FromTable(kAsyncNames, 21, subtype - 60); }

// The normal step, like any unknown subtype, gives an empty string rather than the unknown text.
const char* Event_GetStepName(int32_t subtype) {
    if (subtype == EVENT_STEP_BEGIN) return "Begin";
    if (subtype == EVENT_STEP_END) return "End";
    return "";
}

// Fixed names come back as literals, while the ranges below are written into s_keyName and last
// only until the next such call.
const char* Event_GetKeyName(int32_t code) {
    switch (code) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
    }
    // Digits and capital letters have key codes equal to their characters, so 65 prints as
    // "A-key". Lower-case character values do not belong here: 97 is a keypad key.
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        std::snprintf(s_keyName, sizeof s_keyName, "%c-key", static_cast<char>(code));
    } else if (code >= 96 && code <= 105) {
        // 96 is keypad 0, so 101 gives "Keypad-5".
        std::snprintf(s_keyName, sizeof s_keyName, "Keypad-%d", code - 96);
    } else if (code >= 112 && code <= 123) {
        // Function keys count from 1, so 111 is subtracted: 112 gives "F1" and 123 gives "F12".
        std::snprintf(s_keyName, sizeof s_keyName, "F%d", code - 111);
    } else {
        return kUnknown;
    }
    return s_keyName;
}

// Types whose text does not depend on the subtype return a literal; the others format into the
// shared buffer, where snprintf cuts an overlong object name to fit and still ends the string.
const char* Event_GetDisplayName(int32_t type, int32_t subtype) {
    char* out = s_displayName;
    const size_t size = sizeof s_displayName;
    switch (type) {
    case EVENT_CREATE: return "Create Event";
    case EVENT_DESTROY: return "Destroy Event";
    case EVENT_ALARM: std::snprintf(out, size, "Alarm Event for alarm %d", subtype); break;
    case EVENT_STEP: std::snprintf(out, size, " Step Event%d", subtype); break;
    case EVENT_COLLISION: std::snprintf(out, size, " Step Event%s", Object_GetName(subtype)); break;
    case EVENT_KEYBOARD: std::snprintf(out, size, "Keyboard Event for %s Key", Event_GetKeyName(subtype)); break;
    case EVENT_MOUSE: std::snprintf(out, size, "Mouse Event for %s", Event_GetMouseName(subtype)); break;
    case EVENT_OTHER:
        // Both groups share one event type, and the subtype alone separates them: 58 gives "Other
        // Event: Animation Update", 60 gives "Async Event: Image Loaded".
        if (subtype > 59)
            std::snprintf(out, size, "Async Event: %s", Event_GetAsyncName(subtype));
        else
            std::snprintf(out, size, "Other Event: %s", Event_GetOtherName(subtype));
        break;
    case EVENT_DRAW: return "Draw Event";
    case EVENT_KEYPRESS: std::snprintf(out, size, "Key Press Event for %s Key", Event_GetKeyName(subtype)); break;
    case EVENT_KEYRELEASE: std::snprintf(out, size, "Key Release Event for %s Key", Event_GetKeyName(subtype)); break;
    case EVENT_PRECREATE: return "PreCreate Event";
    // A timeline moment's pseudo-type also ends here; Event_GetErrorContext supplies the
    // timeline's name separately.
    default: return "<Unknown Event>";
    }
    return out;
}
