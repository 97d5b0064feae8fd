// The object chunk (OBJT): [object NAME] sections give an object's settings,
// [event OBJECT TYPE [SUBTYPE]] sections one event handler as assembler code
// (a code unit of its own). Objects are numbered in the order of their
// sections unless `index =` places one elsewhere; names in `parent =` and in
// collision subtypes may refer to objects defined later.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "tools/gamebuild/ObjectSection.h"

#include "tools/gamebuild/HeaderSection.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/CodeLayout.h"
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild {

// Declared ahead of the unnamed namespace because ReadObject passes it to AtFinish before its
// definition. A declaration inside that namespace would name a different function.
void WriteObjects(Game& game);

namespace {

// One handler of an object. A non-empty subtypeObject takes precedence over subtype when the event
// is written; line is kept so that an unknown collision target can still be reported at the
// section that named it.
struct EventDefinition {
    int32_t type = 0;
    int32_t subtype = 0;
    std::string subtypeObject;  // a collision target by name, resolved at the end
    int32_t codeIndex = -1;
    Line line;
};

// The body an object's instances get in a room with a physics world.
struct PhysicsSettings {
    // This switch does not decide what is written: from version 6 on, the physics fields go into
    // the record even when it is false.
    bool enabled = false;
    bool sensor = false;
    int32_t shape = 0;  // 0 circle, 1 box, 2 polygon: the outline of `points`
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<std::pair<float, float>> points;
};

struct ObjectDefinition {
    std::string name;
    // -1 means that no place was asked for. WriteObjects replaces it with the slot the object ends
    // up in.
    int32_t index = -1;
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    std::string parentName;  // empty: `parent` holds the number
    int32_t parent = -1;
    int32_t mask = -1;
    PhysicsSettings physics;
    std::vector<EventDefinition> events;
    // Position of the section's opening line, for failures found only at the end: an index clash
    // or an unknown parent.
    Line line;
};

// State shared by the sections: ReadObject appends objects, ReadEvent attaches events to them, and
// WriteObjects numbers and writes them. The vector's order is the order of the sections, which
// decides the automatic numbering.
struct ObjectModel {
    std::vector<ObjectDefinition> objects;
};

// Names are unique because ReadObject refuses a second definition, so the first match is the only
// one. The pointer leads into the vector and is good only until another object is added.
ObjectDefinition* FindObject(ObjectModel& model, const std::string& name) {
    for (ObjectDefinition& object : model.objects)
        if (object.name == name) return &object;
    return nullptr;
}

// The numbers are also positions in the per-object table of event lists. Type 11 has no name here
// and can be given only as a number.
const std::map<std::string, int32_t> kEventTypes = {
    {"create", 0},  {"destroy", 1},   {"alarm", 2},   {"step", 3},      {"collision", 4},
    {"keyboard", 5}, {"mouse", 6},    {"other", 7},   {"draw", 8},      {"keypress", 9},
    {"keyrelease", 10}, {"cleanup", 12}, {"gesture", 13}, {"precreate", 14},
};

const std::map<std::string, int32_t> kStepSubtypes = {{"normal", 0}, {"begin", 1}, {"end", 2}};

const std::map<std::string, int32_t> kDrawSubtypes = {
    {"draw", 0}, {"gui", 64}, {"begin", 72}, {"end", 73}, {"gui_begin", 74}, {"gui_end", 75}, {"pre", 76}, {"post", 77},
};

// Adds the sixteen user events to the fixed names: user0 is 10 and user15 is 25.
std::map<std::string, int32_t> OtherSubtypes() {
    std::map<std::string, int32_t> names = {
        {"outside_room", 0}, {"boundary", 1},     {"game_start", 2},    {"game_end", 3},      {"room_start", 4},
        {"room_end", 5},     {"no_more_lives", 6}, {"animation_end", 7}, {"end_of_path", 8},  {"no_more_health", 9},
    };
    for (int32_t n = 0; n < 16; ++n) names["user" + std::to_string(n)] = 10 + n;
    return names;
}

// True only when strtol consumes the whole text, so "12a" is a name. Base 0 also accepts forms
// such as 0x1F, and reads a leading 0 as octal. Empty text needs its own test, since strtol would
// stop at once on the terminating zero and look successful.
bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 0);
    return *end == '\0';
}

// Numbers are tried before names and are not checked against the map, so a subtype without a name
// can still be used: for a draw event, 0x48 gives the same 72 as begin. With an empty map only
// numbers are accepted.
int32_t Named(const std::map<std::string, int32_t>& names, const Token& token, const Section& section,
              const char* what) {
    if (IsNumber(token.text)) return static_cast<int32_t>(std::strtol(token.text.c_str(), nullptr, 0));
    auto found = names.find(token.text);
    if (found == names.end()) section.Fail(std::string("unknown ") + what + " '" + token.text + "'");
    return found->second;
}

// The physics_* settings of an object; false for any other key.
bool ReadPhysicsSetting(const std::string& key, const Token& value, const Line& line, PhysicsSettings& physics) {
    // Converts only when called, so values such as box or polygon are never parsed as a number.
    auto real = [&]() { return static_cast<float>(ToDouble(value, line)); };
    if (key == "physics") physics.enabled = ToBool(value, line);
    else if (key == "physics_sensor") physics.sensor = ToBool(value, line);
    else if (key == "physics_shape") {
        if (value.IsWord("circle")) physics.shape = 0;
        else if (value.IsWord("box")) physics.shape = 1;
        else if (value.IsWord("polygon")) physics.shape = 2;
        else line.Fail("expected physics_shape = circle, box or polygon");
    } else if (key == "physics_density") physics.density = real();
    else if (key == "physics_restitution") physics.restitution = real();
    else if (key == "physics_group") physics.group = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
    else if (key == "physics_linear_damping") physics.linearDamping = real();
    else if (key == "physics_angular_damping") physics.angularDamping = real();
    else if (key == "physics_friction") physics.friction = real();
    else if (key == "physics_awake") physics.awake = ToBool(value, line);
    else if (key == "physics_kinematic") physics.kinematic = ToBool(value, line);
    else return false;
    return true;
}

// Builds the object locally and adds it to the model once every line has been read. Parent names
// are only stored here, because the parent's section may come later.
void ReadObject(const Section& section, Game& game) {
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("needs an object name");
    ObjectModel& model = game.State<ObjectModel>();
    if (FindObject(model, section.args[0].text) != nullptr) section.Fail("object '" + section.args[0].text + "' is defined twice");
    ObjectDefinition object;
    object.name = section.args[0].text;
    object.line = Line{section.file, section.number, ""};
    for (const Line& line : section.lines) {
        std::string key = line.Key();
        // Must come before SingleValue below, since this key takes a whole list of values.
        if (key == "physics_points") {
            // physics_points = X Y X Y ...: a circle's centre then a point on its
            // rim, or a box's or polygon's corners clockwise on screen
            const std::vector<Token>& values = line.Values();
            // The loop reads values[i + 1], so an odd count would run past the end.
            if (values.size() % 2 != 0) line.Fail("expected physics_points = X Y X Y ...");
            object.physics.points.clear();
            for (size_t i = 0; i < values.size(); i += 2)
                object.physics.points.emplace_back(static_cast<float>(ToDouble(values[i], line)),
                                                   static_cast<float>(ToDouble(values[i + 1], line)));
            continue;
        }
        const Token value = SingleValue(line);
        if (ReadPhysicsSetting(key, value, line, object.physics)) continue;
        // The upper limit, 1048576, bounds the slot table, which WriteObjects grows to the highest
        // index plus one. The wider range for sprite lets -1 also be written as 4294967295, which
        // the cast turns into -1.
        if (key == "index") object.index = static_cast<int32_t>(ToInt(value, line, 0, 1 << 20));
        else if (key == "sprite") object.sprite = static_cast<int32_t>(ToInt(value, line, INT32_MIN, UINT32_MAX));
        else if (key == "visible") object.visible = ToBool(value, line);
        else if (key == "managed") object.managed = ToBool(value, line);
        else if (key == "solid") object.solid = ToBool(value, line);
        else if (key == "persistent") object.persistent = ToBool(value, line);
        else if (key == "depth") object.depth = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key == "mask") object.mask = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key == "parent") {
            // The word none and numbers are tried before names, so an object whose name reads as a
            // number can be a parent only through its index.
            if (value.IsWord("none")) object.parent = -1;
            else if (IsNumber(value.text)) object.parent = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
            else object.parentName = value.text;
        } else {
            line.Fail("unknown object setting '" + key + "'");
        }
    }
    model.objects.push_back(object);
    // Every object section queues the step under the same name. WriteObjects handles the whole
    // model, so it has to run once, not once per object.
    game.AtFinish("objects", 60, WriteObjects);
}

// Attaches one handler to an object that must already be defined, unlike a parent or a collision
// target, because the event is stored inside the object right away.
void ReadEvent(const Section& section, Game& game) {
    const std::vector<Token>& args = section.args;
    // Counts the tokens before the first attribute, which is recognised by the "=" after its name.
    // In [event player step begin code = none] the token at index 3 is followed by "=", so
    // positional is 3; without attributes all tokens count.
    size_t positional = 0;
    while (positional < args.size() && !(positional + 1 < args.size() && args[positional + 1].IsWord("="))) ++positional;
    if (positional < 2 || positional > 3) section.Fail("expected [event OBJECT TYPE [SUBTYPE] attributes...]");
    ObjectModel& model = game.State<ObjectModel>();
    ObjectDefinition* object = FindObject(model, args[0].text);
    if (object == nullptr) section.Fail("object '" + args[0].text + "' is not defined before its events");
    EventDefinition event;
    event.line = Line{section.file, section.number, ""};
    auto type = kEventTypes.find(args[1].text);
    if (type != kEventTypes.end()) event.type = type->second;
    else if (IsNumber(args[1].text)) event.type = static_cast<int32_t>(std::strtol(args[1].text.c_str(), nullptr, 0));
    else section.Fail("unknown event type '" + args[1].text + "'");
    // The type decides which names are valid. A collision target given by name is kept as text for
    // WriteObjects, while one given as a number falls through to the last branch. Types without
    // names of their own take numbers only, and with no third word the subtype stays 0.
    if (positional == 3) {
        const Token& sub = args[2];
        if (event.type == 3) event.subtype = Named(kStepSubtypes, sub, section, "step kind");
        else if (event.type == 8) event.subtype = Named(kDrawSubtypes, sub, section, "draw kind");
        else if (event.type == 7) event.subtype = Named(OtherSubtypes(), sub, section, "other event");
        else if (event.type == 4 && !IsNumber(sub.text)) event.subtypeObject = sub.text;
        else event.subtype = Named({}, sub, section, "subtype");
    }

    // `code = none` writes a handler without code; other attributes are the unit's.
    const std::string name = "qxn_Object_" + object->name + "_" + args[1].text + (positional == 3 ? "_" + args[2].text : "");
    // The unit's name uses the words as written: player, step and begin give
    // qxn_Object_player_step_begin, while 3 in place of step gives another name for the same event
    // type.
    event.codeIndex = asm_::AddHandlerCode(game, section, positional, name, "event");
    object->events.push_back(event);
}

SectionRegistration s_object("object", ReadObject);
SectionRegistration s_event("event", ReadEvent);

} // namespace

// Works in two stages. First each object gets its slot, and the result is stored in object.index,
// which ObjectIndexByName reads later. Then the chunk is written: the slot table, and for each
// object its fields, its table of event lists and the events themselves. Names are resolved in the
// second stage, so numbering must be complete before it.
void WriteObjects(Game& game) {
    ObjectModel& model = game.State<ObjectModel>();
    // Read at the finish step, so a [header] section applies even if it stands after the objects.
    int version = game.State<HeaderSettings>().bytecodeVersion;
    // Places: explicit indices first, the others in order into the free slots.
    std::vector<ObjectDefinition*> slots;
    // Explicit indices go first so that automatic numbering cannot take their places. With A, then
    // B at index 1, then C, the slots start as empty, B; A then gets 0 and C is appended as 2.
    for (ObjectDefinition& object : model.objects) {
        if (object.index < 0) continue;
        if (slots.size() <= static_cast<size_t>(object.index)) slots.resize(object.index + 1, nullptr);
        if (slots[object.index] != nullptr) object.line.Fail("two objects at index " + std::to_string(object.index));
        slots[object.index] = &object;
    }
    // Moves only forward, because every slot behind it is already taken.
    size_t next = 0;
    for (ObjectDefinition& object : model.objects) {
        if (object.index >= 0) continue;
        while (next < slots.size() && slots[next] != nullptr) ++next;
        if (next == slots.size()) slots.push_back(nullptr);
        slots[next] = &object;
        object.index = static_cast<int32_t>(next);
    }
    // Valid only after the loops above. The caller passes the line to blame, so the failure points
    // at the section that used the name.
    auto indexOf = [&](const std::string& name, const Line& line) {
        ObjectDefinition* found = FindObject(model, name);
        if (found == nullptr) line.Fail("no object named '" + name + "'");
        return found->index;
    };

    Chunk& chunk = game.ChunkFor("OBJT");
    // Empty slots are counted too, because an object's number is its position in this table.
    chunk.U32(static_cast<uint32_t>(slots.size()));
    std::vector<LabelId> records;
    for (ObjectDefinition* object : slots) {
        // An empty slot gets kNoLabel and no record, which keeps the numbers of later objects
        // unchanged. For the others the offset is requested now and settled by Bind when the
        // record is reached.
        LabelId label = object != nullptr ? game.NewLabel() : kNoLabel;
        records.push_back(label);
        chunk.OffsetOf(label);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        ObjectDefinition* object = slots[i];
        if (object == nullptr) continue;
        // Has to come directly before the record's first field, as it marks the current position
        // as the target of the table entry.
        chunk.Bind(records[i]);
        chunk.StringRef(object->name);
        chunk.I32(object->sprite);
        chunk.U32(object->visible);
        chunk.U32(object->managed);
        chunk.U32(object->solid);
        chunk.I32(object->depth);
        chunk.U32(object->persistent);
        chunk.I32(object->parentName.empty() ? object->parent : indexOf(object->parentName, object->line));
        chunk.I32(object->mask);
        // Below version 6 the record has no physics part; versions 6 to 8 have it without
        // friction, awake and kinematic. The point count stands before those three fields and the
        // points after them, so the count cannot be moved next to its list.
        if (version >= 6) {
            const PhysicsSettings& physics = object->physics;
            chunk.U32(physics.enabled);
            chunk.U32(physics.sensor);
            chunk.I32(physics.shape);
            chunk.F32(physics.density);
            chunk.F32(physics.restitution);
            chunk.I32(physics.group);
            chunk.F32(physics.linearDamping);
            chunk.F32(physics.angularDamping);
            chunk.I32(static_cast<int32_t>(physics.points.size()));
            if (version >= 9) {
                chunk.F32(physics.friction);
                chunk.U32(physics.awake);
                chunk.U32(physics.kinematic);
            }
            for (const auto& [x, y] : physics.points) {
                chunk.F32(x);
                chunk.F32(y);
            }
        }
        // At least 15 entries, for types 0 to 14, are written even for an object without events. A
        // type of 20 raises the count to 21.
        int32_t typeCount = 15;
        for (const EventDefinition& event : object->events) typeCount = std::max(typeCount, event.type + 1);
        chunk.U32(static_cast<uint32_t>(typeCount));
        // One label per type in use, however many events share it; types without events keep
        // kNoLabel and get no list.
        std::vector<LabelId> lists(typeCount, kNoLabel);
        for (const EventDefinition& event : object->events)
            if (event.type >= 0 && lists[event.type] == kNoLabel) lists[event.type] = game.NewLabel();
        for (LabelId list : lists) chunk.OffsetOf(list);
        for (int32_t type = 0; type < typeCount; ++type) {
            if (lists[type] == kNoLabel) continue;
            chunk.Bind(lists[type]);
            // Gathers the events of one type in section order. Two alarm events thus share one
            // list with a count of 2 and two offsets. The pointers stay valid because
            // object->events does not change here.
            std::vector<const EventDefinition*> ofType;
            for (const EventDefinition& event : object->events)
                if (event.type == type) ofType.push_back(&event);
            chunk.U32(static_cast<uint32_t>(ofType.size()));
            std::vector<LabelId> eventLabels;
            // All offsets come before the first event, so the labels are made in one pass and
            // bound in the next.
            for (size_t e = 0; e < ofType.size(); ++e) {
                eventLabels.push_back(game.NewLabel());
                chunk.OffsetOf(eventLabels.back());
            }
            for (size_t e = 0; e < ofType.size(); ++e) {
                const EventDefinition& event = *ofType[e];
                chunk.Bind(eventLabels[e]);
                // A collision with an object placed in slot 4 is written as subtype 4.
                int32_t subtype = event.subtypeObject.empty() ? event.subtype : indexOf(event.subtypeObject, event.line);
                chunk.I32(subtype);
                chunk.U32(1);  // one action
                // The action follows its own offset immediately, so the label is bound right after
                // it is requested.
                LabelId action = game.NewLabel();
                chunk.OffsetOf(action);
                chunk.Bind(action);
                // Puts the code index at byte 32 of the action.
                chunk.Zero(32);
                chunk.I32(event.codeIndex);
            }
        }
    }
}

// A number is returned as read, without a lookup. For a name, an object that has no explicit index
// still holds -1 until WriteObjects has placed it.
int32_t ObjectIndexByName(Game& game, const std::string& name, const Line& line) {
    if (IsNumber(name)) return static_cast<int32_t>(std::strtol(name.c_str(), nullptr, 0));
    ObjectDefinition* object = FindObject(game.State<ObjectModel>(), name);
    if (object == nullptr) line.Fail("no object named '" + name + "'");
    return object->index;
}

} // namespace gamebuild
