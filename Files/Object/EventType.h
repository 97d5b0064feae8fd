#pragma once
// Event codes: an event is a (type, subtype) pair; an object's handler for
// it is found under the 64-bit key (type << 32) | subtype.
#include <cstdint>

enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};

// Types 0 to 14 (11 is unused); subtypes of the per-event object lists 0 to 255.
constexpr int32_t EVENT_TYPE_COUNT = 15;
constexpr int32_t EVENT_SUBTYPE_COUNT = 256;
// Timeline moments run under this pseudo-type; no handler is stored under it.
constexpr int32_t EVENT_TIMELINE_MOMENT = 100000;
constexpr int32_t EVENT_ALARM_COUNT = 12;

// Step subtypes.
constexpr int32_t EVENT_STEP_NORMAL = 0;
constexpr int32_t EVENT_STEP_BEGIN = 1;
constexpr int32_t EVENT_STEP_END = 2;

// Other subtypes.
constexpr int32_t EVENT_OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t EVENT_OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t EVENT_OTHER_GAME_START = 2;
constexpr int32_t EVENT_OTHER_GAME_END = 3;
constexpr int32_t EVENT_OTHER_ROOM_START = 4;
constexpr int32_t EVENT_OTHER_ROOM_END = 5;
constexpr int32_t EVENT_OTHER_NO_MORE_LIVES = 6;
constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
constexpr int32_t EVENT_OTHER_END_OF_PATH = 8;
constexpr int32_t EVENT_OTHER_NO_MORE_HEALTH = 9;
constexpr int32_t EVENT_OTHER_USER0 = 10;
// Outside View and Boundary View of views 0 to 7 follow these.
constexpr int32_t EVENT_OTHER_OUTSIDE_VIEW0 = 40;
constexpr int32_t EVENT_OTHER_BOUNDARY_VIEW0 = 50;

// Draw subtypes.
constexpr int32_t EVENT_DRAW_NORMAL = 0;
constexpr int32_t EVENT_DRAW_GUI = 64;
constexpr int32_t EVENT_DRAW_BEGIN = 72;
constexpr int32_t EVENT_DRAW_END = 73;
constexpr int32_t EVENT_DRAW_GUI_BEGIN = 74;
constexpr int32_t EVENT_DRAW_GUI_END = 75;
constexpr int32_t EVENT_DRAW_PRE = 76;
constexpr int32_t EVENT_DRAW_POST = 77;

inline constexpr int64_t Event_Key(int32_t type, int32_t subtype) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
                                static_cast<uint32_t>(subtype));
}
// The type and the subtype an event key was made of.
inline constexpr int32_t Event_TypeOfKey(int64_t key) {
    return static_cast<int32_t>(static_cast<uint64_t>(key) >> 32);
}
inline constexpr int32_t Event_SubtypeOfKey(int64_t key) {
    return static_cast<int32_t>(static_cast<uint64_t>(key) & 0xFFFFFFFFu);
}
