// The room chunk (ROOM): [room NAME] sections give a room's settings, its
// creation code and the instances placed in it. Rooms are numbered in the
// order of their sections unless `index =` places one elsewhere. Without a
// `room_order` in the header the rooms are played in index order. Instances
// without an id get the ids after the header's last instance id, which then
// covers them.
#include <cstdlib>
#include <optional>

#include "tools/gamebuild/HeaderSection.h"
#include "tools/gamebuild/ObjectSection.h"
#include "tools/gamebuild/RoomLayers.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild {

namespace {

struct InstanceDefinition {
    // PlaceRooms leaves this text alone. WriteRooms turns it into an index once the object
    // sections have been read.
    std::string object;  // a name, or a number as text
    int32_t x = 0;
    int32_t y = 0;
    // Empty until PlaceRooms fills it. WriteRooms dereferences it without a check, so every
    // instance must have passed through PlaceRooms first.
    std::optional<int32_t> id;
    std::string code;  // creation code unit; empty: none
    // A position in the room's own `layers` vector, not the layer's id, which may not be known
    // until AssignLayerIds has run.
    int32_t layer = -1;  // the instances layer it stands on; -1 none
    // Kept so that a name that fails to resolve at finish time can still be reported at its source
    // line.
    Line line;
};

struct RoomDefinition {
    std::string name;
    // -1 means that no `index =` was given. PlaceRooms replaces it, and WriteRooms uses it as a
    // slot number, so it must not be negative by then.
    int32_t index = -1;
    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    bool viewsEnabled = false;
    std::string code;  // creation code unit; empty: none
    bool clearViewBackground = false;
    bool clearDisplay = true;
    bool physics = false;
    float gravityX = 0;
    float gravityY = 0;
    float pixelsToMetres = 0.1f;
    std::optional<int32_t> level;  // record level; default 2 with layers, else 0
    std::vector<InstanceDefinition> instances;
    std::vector<ViewDefinition> views;
    std::vector<LayerDefinition> layers;
    Line line;
};

struct RoomModel {
    std::vector<RoomDefinition> rooms;
    bool placed = false;
};

// Base 0 lets strtol accept decimal, 0x hexadecimal and leading-0 octal, and the text counts only
// if it is consumed to its end: "12" and "0x10" are numbers, "12a" is not. Empty text needs its
// own test, because strtol would stop at the terminator and make it look like a number.
bool IsNumberText(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 0);
    return *end == '\0';
}

// The code index of a named code unit.
int32_t CodeIndexOf(Game& game, const std::string& name, const Line& line) {
    // No name is a valid case and gives -1, while a name that matches no unit is an error. The
    // result is the unit's position in the code model, so the units must be complete and in final
    // order when this runs.
    if (name.empty()) return -1;
    const asm_::CodeModel& code = game.State<asm_::CodeModel>();
    for (size_t i = 0; i < code.units.size(); ++i)
        if (code.units[i].name == name) return static_cast<int32_t>(i);
    line.Fail("no code unit named '" + name + "'");
}

// instance = OBJECT X Y [id N] [code UNIT]
InstanceDefinition ReadInstance(const Line& line) {
    std::vector<Token> values = line.Values();
    // Settings come as word and value pairs, so only 3, 5, 7... values pass. This is what makes
    // `values[i + 1]` in the loop below valid without a further check.
    if (values.size() < 3 || (values.size() - 3) % 2 != 0)
        line.Fail("expected instance = OBJECT X Y [id N] [code UNIT]");
    InstanceDefinition instance;
    instance.line = line;
    instance.object = values[0].text;
    instance.x = static_cast<int32_t>(ToInt(values[1], line, INT32_MIN, INT32_MAX));
    instance.y = static_cast<int32_t>(ToInt(values[2], line, INT32_MIN, INT32_MAX));
    for (size_t i = 3; i < values.size(); i += 2) {
        if (values[i].IsWord("id")) instance.id = static_cast<int32_t>(ToInt(values[i + 1], line, INT32_MIN, INT32_MAX));
        else if (values[i].IsWord("code")) instance.code = values[i + 1].text;
        else line.Fail("unknown instance setting '" + values[i].text + "'");
    }
    return instance;
}

// Before the header is written: every instance gets its id and the header's
// last id covers them; an empty room order becomes every room in order.
void PlaceRooms(Game& game) {
    // Works in two passes so that explicit indexes win: rooms with an index claim their slots
    // first, then the others fill the lowest free ones. With sections A, B (`index = 0`) and C, B
    // takes slot 0, A gets 1 and C gets 2. The slots point into `model.rooms`, which must not grow
    // while they are in use.
    RoomModel& model = game.State<RoomModel>();
    HeaderSettings& header = game.State<HeaderSettings>();
    std::vector<RoomDefinition*> slots;
    for (RoomDefinition& room : model.rooms) {
        if (room.index < 0) continue;
        if (slots.size() <= static_cast<size_t>(room.index)) slots.resize(room.index + 1, nullptr);
        if (slots[room.index] != nullptr) room.line.Fail("two rooms at index " + std::to_string(room.index));
        slots[room.index] = &room;
    }
    // `next` only moves forward. Slots behind it are taken already, so the search need not start
    // again for each room.
    size_t next = 0;
    for (RoomDefinition& room : model.rooms) {
        if (room.index >= 0) continue;
        while (next < slots.size() && slots[next] != nullptr) ++next;
        if (next == slots.size()) slots.push_back(nullptr);
        // The room just stored here makes the slot non-null, which is what pushes `next` past it
        // on the following turn.
        slots[next] = &room;
        room.index = static_cast<int32_t>(next);
    }
    // Ids are given in slot order, not section order. If the header says 100, an instance without
    // an id gets 101, a following one with `id 105` raises the mark to 105, and the next without
    // an id gets 106. Ids of zero or below are kept but do not move the mark.
    uint32_t lastId = header.lastInstanceId;
    for (RoomDefinition* room : slots) {
        if (room == nullptr) continue;
        for (InstanceDefinition& instance : room->instances) {
            if (!instance.id) instance.id = static_cast<int32_t>(++lastId);
            else if (*instance.id > 0 && static_cast<uint32_t>(*instance.id) > lastId) lastId = *instance.id;
        }
    }
    header.lastInstanceId = lastId;
    // Layer ids are unique in the file; unnumbered layers come after the
    // highest number given.
    std::vector<LayerDefinition*> layers;
    // Pointers to the layers of all rooms are collected first, because the numbering has to see
    // the highest id of the whole file before it hands out a new one.
    for (RoomDefinition* room : slots)
        if (room != nullptr)
            for (LayerDefinition& layer : room->layers) layers.push_back(&layer);
    AssignLayerIds(layers);
    // Has to follow the id loop, since a layer lists its members by instance id. WriteLayers later
    // gets the layers with these lists filled in.
    for (RoomDefinition* room : slots) {
        if (room == nullptr) continue;
        for (const InstanceDefinition& instance : room->instances)
            if (instance.layer >= 0) room->layers[instance.layer].members.push_back(*instance.id);
    }
    // An order given in the header is left as it is. Otherwise the rooms are listed by index and
    // empty slots are left out: rooms at 0 and 3 give the order 0, 3.
    if (header.roomOrder.empty())
        for (RoomDefinition* room : slots)
            if (room != nullptr) header.roomOrder.push_back(static_cast<uint32_t>(room->index));
}

void WriteRooms(Game& game) {
    RoomModel& model = game.State<RoomModel>();
    std::vector<RoomDefinition*> slots;
    for (RoomDefinition& room : model.rooms) {
        // Depends on PlaceRooms having run: an index still at -1 would become a huge size here.
        if (slots.size() <= static_cast<size_t>(room.index)) slots.resize(room.index + 1, nullptr);
        slots[room.index] = &room;
    }
    Chunk& chunk = game.ChunkFor("ROOM");
    chunk.U32(static_cast<uint32_t>(slots.size()));
    std::vector<LabelId> records;
    for (RoomDefinition* room : slots) {
        // An index without a room still gets an entry in the offset table, so the rooms after it
        // keep their numbers.
        LabelId label = room != nullptr ? game.NewLabel() : kNoLabel;
        records.push_back(label);
        chunk.OffsetOf(label);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        RoomDefinition* room = slots[i];
        if (room == nullptr) continue;
        // The record refers to lists that are written after it, so their labels are made first and
        // bound later. `empty` serves the three lists that have no content here: each offset leads
        // to the same single zero count.
        LabelId empty = game.NewLabel();
        LabelId instances = game.NewLabel();
        LabelId views = game.NewLabel();
        LabelId layers = game.NewLabel();
        // `record_level` wins even when it disagrees with the layers. Without it, a room with
        // layers gets 2 and one without gets 0.
        const int32_t level = room->level.value_or(room->layers.empty() ? 0 : 2);
        chunk.Bind(records[i]);
        chunk.StringRef(room->name);
        chunk.StringRef(room->caption);
        chunk.I32(room->width);
        chunk.I32(room->height);
        chunk.I32(room->speed);
        chunk.U32(room->persistent);
        chunk.U32(room->colour);
        chunk.U32(room->showColour);
        chunk.I32(CodeIndexOf(game, room->code, room->line));
        // The level sits in the upper half of the flag word, and its reader's limit of 0x7FFF
        // keeps it within those 16 bits. Bit 2 is inverted: it is set when `clear_display` is off.
        // A room with views enabled, default clearing and level 2 gives 0x20001.
        chunk.U32((room->viewsEnabled ? 1u : 0u) | (room->clearViewBackground ? 2u : 0u) |
                  (room->clearDisplay ? 0u : 4u) | static_cast<uint32_t>(level) << 16);
        chunk.OffsetOf(empty);                   // legacy backgrounds
        chunk.OffsetOf(views);
        chunk.OffsetOf(instances);
        chunk.OffsetOf(empty);                   // legacy tiles
        chunk.U32(room->physics);                // physics world
        for (int r = 0; r < 4; ++r) chunk.U32(0);
        chunk.F32(room->gravityX);
        chunk.F32(room->gravityY);
        chunk.F32(room->pixelsToMetres);
        chunk.OffsetOf(layers);
        chunk.OffsetOf(empty);                   // sequences
        chunk.Bind(empty);
        chunk.U32(0);
        WriteViews(game, chunk, views, room->views);
        WriteLayers(game, chunk, layers, room->layers);
        chunk.Bind(instances);
        chunk.U32(static_cast<uint32_t>(room->instances.size()));
        // The whole offset table is written before the first instance, so all labels must exist
        // before any is bound.
        std::vector<LabelId> instanceLabels;
        for (size_t n = 0; n < room->instances.size(); ++n) {
            instanceLabels.push_back(game.NewLabel());
            chunk.OffsetOf(instanceLabels.back());
        }
        for (size_t n = 0; n < room->instances.size(); ++n) {
            const InstanceDefinition& instance = room->instances[n];
            chunk.Bind(instanceLabels[n]);
            chunk.I32(instance.x);
            chunk.I32(instance.y);
            // A number is taken as the object index directly, without a lookup, so an object whose
            // name reads as a number cannot be reached by that name.
            chunk.I32(IsNumberText(instance.object)
                          ? static_cast<int32_t>(std::strtol(instance.object.c_str(), nullptr, 0))
                          : ObjectIndexByName(game, instance.object, instance.line));
            chunk.I32(*instance.id);
            chunk.I32(CodeIndexOf(game, instance.code, instance.line));
            chunk.F32(1.0f);         // scale x
            chunk.F32(1.0f);         // scale y
            chunk.F32(1.0f);         // image speed
            chunk.I32(0);            // image index
            chunk.U32(0xFFFFFFFFu);  // colour
            chunk.F32(0);            // rotation
            chunk.I32(-1);           // pre-create code
        }
    }
}

void ReadRoom(const Section& section, Game& game) {
    if (section.args.size() != 1 || section.args[0].kind != Token::Kind::Word) section.Fail("needs a room name");
    RoomModel& model = game.State<RoomModel>();
    for (const RoomDefinition& other : model.rooms)
        if (other.name == section.args[0].text) section.Fail("room '" + other.name + "' is defined twice");
    RoomDefinition room;
    room.name = section.args[0].text;
    room.caption = "";
    // Errors about the room as a whole, such as an index clash or an unknown creation code, are
    // reported at the section's header line.
    room.line = Line{section.file, section.number, ""};
    for (const Line& line : section.lines) {
        std::string key = line.Key();
        if (key == "instance") {
            room.instances.push_back(ReadInstance(line));
            // An instance placed after an instances layer stands on it.
            if (!room.layers.empty() && room.layers.back().type == 2)
                room.instances.back().layer = static_cast<int32_t>(room.layers.size() - 1);
            continue;
        }
        if (ReadRoomLayerLine(line, room.views, room.layers)) continue;
        // Takes four values, so it has to be handled before the SingleValue call that the
        // remaining settings share.
        if (key == "physics") {
            // physics = on/off GRAVITY_X GRAVITY_Y PIXELS_TO_METRES
            std::vector<Token> values = line.Values();
            if (values.size() != 4) line.Fail("expected physics = on/off GRAVITY_X GRAVITY_Y PIXELS_TO_METRES");
            room.physics = ToBool(values[0], line);
            room.gravityX = static_cast<float>(ToDouble(values[1], line));
            room.gravityY = static_cast<float>(ToDouble(values[2], line));
            room.pixelsToMetres = static_cast<float>(ToDouble(values[3], line));
            continue;
        }
        const Token value = SingleValue(line);
        // The lower bound keeps -1 free as the mark for "not given", and the upper bound limits
        // the slot table to 1048577 entries.
        if (key == "index") room.index = static_cast<int32_t>(ToInt(value, line, 0, 1 << 20));
        else if (key == "caption") room.caption = value.text;
        else if (key == "width") room.width = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key == "height") room.height = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key == "speed") room.speed = static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
        else if (key == "persistent") room.persistent = ToBool(value, line);
        else if (key == "colour") room.colour = static_cast<uint32_t>(ToInt(value, line, 0, UINT32_MAX));
        else if (key == "show_colour") room.showColour = ToBool(value, line);
        else if (key == "views_enabled") room.viewsEnabled = ToBool(value, line);
        else if (key == "clear_view_background") room.clearViewBackground = ToBool(value, line);
        else if (key == "clear_display") room.clearDisplay = ToBool(value, line);
        else if (key == "record_level") room.level = static_cast<int32_t>(ToInt(value, line, 0, 0x7FFF));
        else if (key == "code") room.code = value.IsWord("none") ? "" : value.text;
        else line.Fail("unknown room setting '" + key + "'");
    }
    // Added only after every line was read, so the model never holds a half-read room.
    model.rooms.push_back(room);
    // Ids need all rooms, and the header must see the final last id and room order, hence the
    // early step. The records are written in the later one.
    game.AtFinish("room-ids", -1, PlaceRooms);
    game.AtFinish("rooms", 70, WriteRooms);
}

SectionRegistration s_room("room", ReadRoom);

} // namespace

} // namespace gamebuild
