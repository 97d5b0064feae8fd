// [particle_emitter NAME] and [particle_system NAME]: the game's emitter
// assets (PSEM), each with the particle type it emits, and its particle
// system assets (PSYS), each a list of emitter assets. Both are numbered in
// the order of their sections; `[particle_emitter none]` and
// `[particle_system none]` write an empty slot (an offset of 0).
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <array>
#include <map>
#include <optional>

namespace gamebuild {

namespace {

// Turns emitter and system sections into two tables of the game file. Each handler reads its
// section into a definition that starts at defaults, appends it to the ParticleModel kept in the
// game's state, and registers WriteParticles as a finish step, which writes the collected lists as
// the PSEM and PSYS chunks. A position in a list is the asset's index, so empty slots are kept as
// entries without a value. Emitter names are resolved while a system's lines are read, so an
// emitter's section must come before the system that names it.
struct EmitterDefinition {
    std::string name;
    uint32_t enabled = 1;
    int32_t mode = 0;
    float number = 1;
    uint32_t relative = 0;
    float delay[2] = {0, 0};
    // Units are numbered by the word order in Unit: 0 is seconds and 1 is frames, so both timings
    // count in frames unless told otherwise.
    int32_t delayUnit = 1;
    float interval[2] = {0, 0};
    int32_t intervalUnit = 1;
    int32_t distribution = 0, shape = 0;
    float region[4] = {0, 0, 0, 0};  // centre x, centre y, width, height
    int32_t sprite = -1, particleShape = 0;
    float frame = 0;
    uint32_t animate = 1, stretch = 0, random = 0;
    uint32_t colours[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t additive = 0;
    float life[2] = {100, 100};
    float scale[2] = {1, 1};
    float size[4] = {1, 1, 1, 1};
    float sizeChange[4] = {0, 0, 0, 0};  // x and y increment, x and y wiggle
    float speed[4] = {0, 0, 0, 0};
    float gravity[2] = {0, 270};
    float direction[4] = {0, 0, 0, 0};
    float orientation[4] = {0, 0, 0, 0};
    uint32_t orientationRelative = 0;
    int32_t death[2] = {0, 0};  // type, number
    int32_t step[2] = {0, 0};
};

// Emitters are kept as indices, in the order listed. An index given as a number is not checked
// against the emitter list.
struct SystemDefinition {
    std::string name;
    int32_t origin[2] = {0, 0};
    int32_t drawOrder = 0;
    uint32_t globalSpace = 0;
    std::vector<int32_t> emitters;
};

// Entries must stay in section order, and an empty slot must not be dropped, because the vector
// position is the index that gets written. With [particle_emitter none] followed by
// [particle_emitter fire], emitterIndex maps fire to 1.
struct ParticleModel {
    std::vector<std::optional<EmitterDefinition>> emitters;
    std::map<std::string, int32_t> emitterIndex;
    std::vector<std::optional<SystemDefinition>> systems;
};

// The offset table of a chunk, then each record at its label.
template <typename T, typename WriteRecord>
void WriteTable(Game& g, const char* tag, const std::vector<std::optional<T>>& items, WriteRecord write) {
    Chunk& chunk = g.ChunkFor(tag);
    chunk.U32(1);
    chunk.U32(static_cast<uint32_t>(items.size()));
    std::vector<LabelId> records;
    for (const std::optional<T>& item : items) {
        // Each item gets a table entry, so the entry's position equals the asset index. Three
        // items with the second one empty give three entries but two records.
        records.push_back(item ? g.NewLabel() : kNoLabel);
        chunk.OffsetOf(records.back());
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // records runs parallel to items, so the same i finds the label. An empty slot has no
        // label to bind and no record.
        if (!items[i]) continue;
        chunk.Bind(records[i]);
        write(chunk, *items[i]);
    }
}

// The record carries no field tags, so the order and width of these calls are the layout. A new or
// moved field shifts everything after it.
void WriteEmitter(Chunk& c, const EmitterDefinition& e) {
    c.StringRef(e.name);
    c.U32(e.enabled);
    c.I32(e.mode);
    c.F32(e.number);
    c.U32(e.relative);
    c.F32(e.delay[0]), c.F32(e.delay[1]), c.I32(e.delayUnit);
    c.F32(e.interval[0]), c.F32(e.interval[1]), c.I32(e.intervalUnit);
    c.I32(e.distribution), c.I32(e.shape);
    for (float v : e.region) c.F32(v);
    // No field of the definition feeds this word, but it holds a place: without it the sprite and
    // all later values would move up by four bytes.
    c.U32(0);
    c.I32(e.sprite), c.I32(e.particleShape), c.F32(e.frame);
    c.U32(e.animate), c.U32(e.stretch), c.U32(e.random);
    for (uint32_t v : e.colours) c.U32(v);
    c.U32(e.additive);
    c.F32(e.life[0]), c.F32(e.life[1]);
    c.F32(e.scale[0]), c.F32(e.scale[1]);
    for (float v : e.size) c.F32(v);
    for (float v : e.sizeChange) c.F32(v);
    for (float v : e.speed) c.F32(v);
    c.F32(e.gravity[0]), c.F32(e.gravity[1]);
    for (float v : e.direction) c.F32(v);
    for (float v : e.orientation) c.F32(v);
    c.U32(e.orientationRelative);
    c.I32(e.death[0]), c.I32(e.death[1]), c.I32(e.step[0]), c.I32(e.step[1]);
}

void WriteSystem(Chunk& c, const SystemDefinition& s) {
    if (s.name.empty()) c.U32(0);
    else c.StringRef(s.name);
    c.I32(s.origin[0]), c.I32(s.origin[1]);
    c.I32(s.drawOrder);
    c.U32(s.globalSpace);
    c.U32(static_cast<uint32_t>(s.emitters.size()));
    for (int32_t index : s.emitters) c.I32(index);
}

// Both tables are written even if the game has sections of one kind only; the other chunk then
// holds a count of 0.
void WriteParticles(Game& g) {
    ParticleModel& m = g.State<ParticleModel>();
    WriteTable(g, "PSEM", m.emitters, WriteEmitter);
    WriteTable(g, "PSYS", m.systems, WriteSystem);
}

// N numbers of the line into `out`.
template <typename T, size_t N>
void Numbers(const Line& line, T (&out)[N]) {
    const std::vector<Token>& values = line.Values();
    // N is deduced from the array passed in, so the size of the field sets how many values the
    // line must have: region takes exactly 4, death exactly 2.
    if (values.size() != N) line.Fail("expected " + std::to_string(N) + " values after " + line.Key());
    for (size_t i = 0; i < N; ++i) {
        // The integer range spans signed and unsigned 32-bit values, since colours are unsigned
        // while origin, death and step are signed. The cast keeps the low 32 bits, so -1 given as
        // a colour is stored as 0xFFFFFFFF.
        if constexpr (std::is_same_v<T, float>) out[i] = static_cast<float>(ToDouble(values[i], line));
        else out[i] = static_cast<T>(ToInt(values[i], line, INT32_MIN, UINT32_MAX));
    }
}

// The position of a word in the list is its value, so the order of names at each call matters: for
// mode, stream gives 0 and burst gives 1. A token that matches no name is read as a number, which
// is not limited to the listed choices.
int32_t Named(const Line& line, const Token& value, std::initializer_list<const char*> names) {
    int32_t index = 0;
    for (const char* name : names) {
        if (value.IsWord(name)) return index;
        ++index;
    }
    return static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX));
}

int32_t Unit(const Line& line, const Token& value) { return Named(line, value, {"seconds", "frames"}); }

// MIN MAX [UNIT]
void Timing(const Line& line, float (&range)[2], int32_t& unit) {
    const std::vector<Token>& values = line.Values();
    if (values.size() != 2 && values.size() != 3) line.Fail("expected " + line.Key() + " = MIN MAX [seconds/frames]");
    range[0] = static_cast<float>(ToDouble(values[0], line));
    range[1] = static_cast<float>(ToDouble(values[1], line));
    // Without a third value the unit keeps what it had. "delay = 5 10" stays in frames by default,
    // while "delay = 0.5 2 seconds" sets the unit to 0.
    if (values.size() == 3) unit = Unit(line, values[2]);
}

uint32_t Switch(const Line& line) { return ToBool(SingleValue(line), line) ? 1 : 0; }

// Keys may come in any order. A repeated key overwrites the earlier value, and a key that is left
// out keeps the default from EmitterDefinition. A new key belongs both in this chain and in the
// list in the error text.
void ReadEmitterLine(const Line& line, EmitterDefinition& e) {
    const std::string key = line.Key();
    if (key == "enabled") e.enabled = Switch(line);
    else if (key == "mode") e.mode = Named(line, SingleValue(line), {"stream", "burst"});
    else if (key == "number") e.number = static_cast<float>(ToDouble(SingleValue(line), line));
    else if (key == "relative") e.relative = Switch(line);
    else if (key == "delay") Timing(line, e.delay, e.delayUnit);
    else if (key == "interval") Timing(line, e.interval, e.intervalUnit);
    else if (key == "distribution") e.distribution = Named(line, SingleValue(line), {"linear", "gaussian", "inverse_gaussian"});
    else if (key == "shape") e.shape = Named(line, SingleValue(line), {"rectangle", "ellipse", "diamond", "line"});
    else if (key == "region") Numbers(line, e.region);
    else if (key == "sprite") e.sprite = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, INT32_MAX));
    else if (key == "particle_shape") e.particleShape = static_cast<int32_t>(ToInt(SingleValue(line), line, INT32_MIN, INT32_MAX));
    else if (key == "frame") e.frame = static_cast<float>(ToDouble(SingleValue(line), line));
    else if (key == "animate") e.animate = Switch(line);
    else if (key == "stretch") e.stretch = Switch(line);
    else if (key == "random_frame") e.random = Switch(line);
    else if (key == "colours") Numbers(line, e.colours);
    else if (key == "additive") e.additive = Switch(line);
    else if (key == "life") Numbers(line, e.life);
    else if (key == "scale") Numbers(line, e.scale);
    else if (key == "size") Numbers(line, e.size);
    else if (key == "size_change") Numbers(line, e.sizeChange);
    else if (key == "speed") Numbers(line, e.speed);
    else if (key == "gravity") Numbers(line, e.gravity);
    else if (key == "direction") Numbers(line, e.direction);
    else if (key == "orientation") Numbers(line, e.orientation);
    else if (key == "orientation_relative") e.orientationRelative = Switch(line);
    else if (key == "death") Numbers(line, e.death);
    else if (key == "step") Numbers(line, e.step);
    else
        line.Fail("unknown particle_emitter line \"" + key +
                  "\" (enabled mode number relative delay interval distribution shape region sprite particle_shape "
                  "frame animate stretch random_frame colours additive life scale size size_change speed gravity "
                  "direction orientation orientation_relative death step)");
}

void ReadSystemLine(const Line& line, SystemDefinition& s, const ParticleModel& m) {
    const std::string key = line.Key();
    if (key == "origin") {
        Numbers(line, s.origin);
    } else if (key == "draw_order") {
        s.drawOrder = Named(line, SingleValue(line), {"old_to_new", "new_to_old"});
    } else if (key == "global_space") {
        s.globalSpace = Switch(line);
    } else if (key == "emitters") {
        for (const Token& value : line.Values()) {
            // A word is looked up among the emitters read so far; a number, or a word not found,
            // goes on to ToInt. Several emitters lines add to one list instead of replacing it.
            const auto found = value.kind == Token::Kind::Word ? m.emitterIndex.find(value.text) : m.emitterIndex.end();
            if (found != m.emitterIndex.end()) s.emitters.push_back(found->second);
            else s.emitters.push_back(static_cast<int32_t>(ToInt(value, line, INT32_MIN, INT32_MAX)));
        }
    } else {
        line.Fail("unknown particle_system line \"" + key + "\" (origin draw_order global_space emitters)");
    }
}

// [KIND none] is an empty slot; [KIND NAME] a record.
bool EmptySlot(const Section& section, const char* kind) {
    // After a return of false there is exactly one argument, which is what lets the handlers read
    // args[0] without a check of their own.
    if (section.args.size() == 1 && section.args[0].IsWord("none")) {
        if (!section.lines.empty()) section.Fail(std::string("an empty ") + kind + " slot has no lines");
        return true;
    }
    if (section.args.size() != 1) section.Fail(std::string("expected [") + kind + " NAME]");
    return false;
}

void EmitterSectionHandler(const Section& section, Game& game) {
    ParticleModel& model = game.State<ParticleModel>();
    game.AtFinish("particles", 1, WriteParticles);
    if (EmptySlot(section, "particle_emitter")) {
        model.emitters.emplace_back();
        return;
    }
    EmitterDefinition emitter;
    emitter.name = section.args[0].text;
    for (const Line& line : section.lines) ReadEmitterLine(line, emitter);
    // The size before the push is the index the emitter is about to get, and the name must be read
    // before the emitter is moved away. If a name is used twice, both records stay and later
    // systems resolve to the second.
    model.emitterIndex[emitter.name] = static_cast<int32_t>(model.emitters.size());
    model.emitters.push_back(std::move(emitter));
}

void SystemSectionHandler(const Section& section, Game& game) {
    ParticleModel& model = game.State<ParticleModel>();
    game.AtFinish("particles", 1, WriteParticles);
    if (EmptySlot(section, "particle_system")) {
        model.systems.emplace_back();
        return;
    }
    SystemDefinition system;
    system.name = section.args[0].text;
    for (const Line& line : section.lines) ReadSystemLine(line, system, model);
    model.systems.push_back(std::move(system));
}

// The constructors of these two objects register the handlers. Nothing else refers to the objects,
// but removing one would take its section kind away.
SectionRegistration s_emitter("particle_emitter", EmitterSectionHandler);
SectionRegistration s_system("particle_system", SystemSectionHandler);

}  // namespace

}  // namespace gamebuild
